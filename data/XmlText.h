#pragma once

#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <charconv>

// The small text helpers the XML tokenizer and the XML reader share: views that clamp instead of asserting, XML's
// blanks, a name or value shown in a message, and whole-text integers.
namespace XmlText {

inline QByteArrayView midView(QByteArrayView v, qsizetype pos, qsizetype n = -1)
{
    pos = std::clamp<qsizetype>(pos, 0, v.size());
    if (n < 0 || pos + n > v.size())
        n = v.size() - pos;
    return v.sliced(pos, n);
}

inline QByteArrayView leftView(QByteArrayView v, qsizetype n)
{
    return v.first(std::clamp<qsizetype>(n, 0, v.size()));
}

inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// At most 60 bytes, for a message.
inline QString shown(QByteArrayView bytes)
{
    return QString::fromUtf8(leftView(bytes, 60));
}

// The whole text is the number, with an optional leading "+".
template<typename Integer>
bool parseWhole(QByteArrayView text, Integer& value)
{
    const char* b = text.data();
    const char* e = b + text.size();
    if (b != e && *b == '+')
        ++b;
    const auto result = std::from_chars(b, e, value);
    return b != e && result.ec == std::errc() && result.ptr == e;
}

inline bool parseInt(QByteArrayView text, qint64& value)
{
    return parseWhole(text, value);
}

inline bool parseUInt(QByteArrayView text, quint64& value)
{
    return parseWhole(text, value);
}

} // namespace XmlText
