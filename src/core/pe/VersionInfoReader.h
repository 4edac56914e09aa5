#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

class QIODevice;
class QLocale;

// The steps below GetVersionString, open to the tests and the fuzzer so that a
// file and an in-memory image go through the same code. Every read is a
// bounds-checked small range; damaged input makes a step fail, nothing more.

// The version resource (type RT_VERSION, id 1) of the PE image on a
// random-access device, in the language Windows' loader would choose for a
// user whose language is userLanguage (a Windows language id). False when the
// device holds no well-formed PE image or no such resource. The block is cut
// at maxVersionBlockSize; the block's own lengths cannot reach further.
constexpr qsizetype maxVersionBlockSize = 128 * 1024;
bool readVersionResource(QIODevice &device, quint16 userLanguage, QByteArray *block);

// The ten item values of a version block, queried through the first
// translation entry; an empty list when the block has no translation table.
QStringList versionBlockItems(QByteArrayView block);

// The Windows language id of a locale; English (United States) when the
// locale names no language the table knows.
quint16 windowsLanguageId(const QLocale &locale);
