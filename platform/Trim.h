#pragma once

#include <QString>

// Our trim rule: removes blanks and control characters (codes up to 32) at both ends.
// QString::trimmed would also remove other Unicode spaces.
inline QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= u' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= u' ')
        --end;
    return text.mid(begin, end - begin);
}
