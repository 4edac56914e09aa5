/*
 * Trims and upper-cases text by fixed character codes, independent of locale.
 */
#include "TextRules.h"

QString TrimControls(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    // A text of only such characters leaves begin == end, so this loop stops at once and the
    // result is empty.
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    if (begin == 0 && end == text.size())
        return text; // shares the data, no copy
    return text.mid(begin, end - begin);
}

QString UpperAsciiLetters(QString text)
{
    for (QChar &c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(char16_t(c.unicode() - u'a' + u'A'));
    }
    return text;
}
