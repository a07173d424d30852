/*
 * Reads a time with a small scanner that moves left to right through the text. Its methods share
 * one position, so strToTime has to call them in the order the parts are written; the && chain
 * stops at the first part that fails, and a single check then covers failures, leftover text and
 * ranges.
 */
#include "platform/TimeParse.h"

#include "platform/DataSetError.h"

namespace {

class TimeScanner
{
public:
    explicit TimeScanner(const QString& text)
        : m_text(text)
    {
    }

    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos) == u' ')
            ++m_pos;
    }

    bool number(int& value)
    {
        skipBlanks();
        const qsizetype start = m_pos;
        value = 0;
        while (m_pos < m_text.size() && m_text.at(m_pos) >= u'0' && m_text.at(m_pos) <= u'9') {
            // Keeps value at 99999 or less, so the int cannot overflow.
            if (value > 9999)
                return false;
            value = value * 10 + (m_text.at(m_pos).unicode() - u'0');
            ++m_pos;
        }
        return m_pos > start;
    }

    bool separator()
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text.at(m_pos) == u':') {
            ++m_pos;
            return true;
        }
        return false;
    }

    bool atEnd()
    {
        skipBlanks();
        return m_pos == m_text.size();
    }

private:
    // Held by reference: the text must outlive the scanner.
    const QString& m_text;
    qsizetype m_pos = 0;
};

} // namespace

QTime strToTime(const QString& text)
{
    TimeScanner scan(text);
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    bool ok = scan.number(hours) && scan.separator() && scan.number(minutes);
    // Without a second colon the seconds stay 0; with one they are required, so "14:30:" is
    // refused.
    if (ok && scan.separator())
        ok = scan.number(seconds);
    ok = ok && scan.atEnd() && hours < 24 && minutes < 60 && seconds < 60;
    if (!ok)
        throw DataSetError(QStringLiteral("'%1' is not a valid time").arg(text));
    return QTime(hours, minutes, seconds);
}
