#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Text from files and child programs: valid UTF-8 is taken as it is, anything
// else is read as Windows-1252, so that no byte is lost and umlauts written on
// Windows stay umlauts.
QString DecodeUtf8OrWindows1252(QByteArrayView bytes);
QString DecodeWindows1252(QByteArrayView bytes);
// The text of bytes that are valid UTF-8; nullopt for any others.
std::optional<QString> DecodeValidUtf8(QByteArrayView bytes);
