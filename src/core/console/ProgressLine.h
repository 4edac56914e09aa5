#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

// The one line on a terminal that shows how far a run is: entry (or
// post-copy operation) n of m, files and bytes so far, the file or program in
// hand. It gives the bytes that draw it in place (carriage return, erase to
// the end of the line), at most ten times a second and cut to the terminal's
// width so that it never wraps, and the bytes that erase it again before
// other output.
class ProgressLine
{
public:
    void entryStarted(int number, int count);
    void postRunStarted(int number, int count, const QString &program);
    void fileStarted(const QString &source);
    void fileFinished(qint64 bytes);

    // The line as it stands, without cutting.
    QString text() const;
    // True when the line changed and was not drawn in the last 100 ms.
    bool due() const;
    // Draws the line anew, cut to columns.
    QByteArray draw(int columns);
    // Erases the line if it is shown; otherwise nothing.
    QByteArray clear();

private:
    QString head() const;

    QString m_step; // "Eintrag 2 von 5"
    QString m_current;
    qint64 m_files = 0;
    qint64 m_bytes = 0;
    bool m_changed = false;
    bool m_shown = false;
    QElapsedTimer m_sinceDraw;
};
