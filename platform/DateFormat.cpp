/*
 * Turns a date pattern into text by walking it once from left to right and appending to a single
 * output string. At each position formatInto measures the run of equal letters, and the length of
 * that run chooses the form: number, padded number, short name or long name. Named forms such as
 * "c" or "ddddd" call formatInto again with one of the fixed patterns. What is no pattern letter
 * is copied as it stands.
 */
#include "platform/DateFormat.h"

namespace {

const char* const ShortMonthNames[]
    = {"jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"};
const char* const LongMonthNames[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                      "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
const char* const ShortDayNames[] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
const char* const LongDayNames[]
    = {"domingo", "segunda-feira", "terça-feira", "quarta-feira", "quinta-feira", "sexta-feira", "sábado"};

// Brazilian regional forms.
const QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
// The quotes keep the "d" of " de " from being read as a day. 1 March 2024 gives "sexta-feira, 1
// de março de 2024".
const QString LongDateFormat = QStringLiteral("dddd, d' de 'mmmm' de 'yyyy");
const QString ShortTimeFormat = QStringLiteral("hh:nn");
const QString LongTimeFormat = QStringLiteral("hh:nn:ss");

// The width is a minimum: 7 at width 2 gives "07", while a longer number is never cut.
QString pad(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// Qt numbers weekdays 1 (Monday) to 7 (Sunday); the name tables start on Sunday.
int dayIndex(const QDate& date)
{
    // Sunday: 7 % 7 = 0, "dom". Monday to Saturday keep 1 to 6.
    return date.dayOfWeek() % 7;
}

void formatInto(QString& out, const QString& pattern, const QDateTime& value, int depth);

// Counts without regard to case, so "Dd" is a run of 2. The position must lie inside the pattern;
// the result is then at least 1, which keeps the caller moving forward.
int runLength(const QString& pattern, qsizetype i)
{
    const QChar c = pattern.at(i).toLower();
    qsizetype j = i;
    while (j < pattern.size() && pattern.at(j).toLower() == c)
        ++j;
    return int(j - i);
}

void formatInto(QString& out, const QString& pattern, const QDateTime& value, int depth)
{
    // Nested named forms ("c" holds "ddddd") cannot recurse further than this.
    if (depth > 2)
        return;
    const QDate date = value.date();
    const QTime time = value.time();
    // Decides what "m" means. Literals and quoted text leave it alone, so in "hh:mm" the colon
    // does not break the link and "mm" is minutes; in "dd/mm" no hour came before and it is the
    // month.
    bool lastWasHour = false;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        const QChar lower = c.toLower();
        if (c == u'\'' || c == u'"') {
            const qsizetype close = pattern.indexOf(c, i + 1);
            // A quote that is never closed takes the rest of the pattern, and the index then
            // passes the end and stops the loop.
            const qsizetype end = close < 0 ? pattern.size() : close;
            out += pattern.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        const int run = runLength(pattern, i);
        if (lower == u'c') {
            formatInto(out, ShortDateFormat, value, depth + 1);
            // At exactly midnight "c" gives the date alone.
            if (time != QTime(0, 0)) {
                out += u' ';
                formatInto(out, LongTimeFormat, value, depth + 1);
            }
            i += 1;
        } else if (lower == u'd') {
            // Letters beyond the longest form start a new run on the next pass: seven "d" give the
            // long date followed by the plain day number.
            const int n = qMin(run, 6);
            if (n == 1)
                out += QString::number(date.day());
            else if (n == 2)
                out += pad(date.day(), 2);
            else if (n == 3)
                out += QString::fromUtf8(ShortDayNames[dayIndex(date)]);
            else if (n == 4)
                out += QString::fromUtf8(LongDayNames[dayIndex(date)]);
            else
                formatInto(out, n == 5 ? ShortDateFormat : LongDateFormat, value, depth + 1);
            i += n;
            lastWasHour = false;
        } else if (lower == u'm') {
            const int n = qMin(run, 4);
            // Only one or two letters can be minutes; "mmm" after an hour is still the month's
            // name.
            if (lastWasHour && n <= 2)
                out += n == 1 ? QString::number(time.minute()) : pad(time.minute(), 2);
            else if (n == 1)
                out += QString::number(date.month());
            else if (n == 2)
                out += pad(date.month(), 2);
            else if (n == 3)
                out += QString::fromUtf8(ShortMonthNames[date.month() - 1]);
            else
                out += QString::fromUtf8(LongMonthNames[date.month() - 1]);
            i += n;
            lastWasHour = false;
        } else if (lower == u'y') {
            // The whole run is used up here, whatever its length. For 2024, "yy" gives 24 % 100 =
            // "24", and three or more letters give "2024".
            out += run <= 2 ? pad(date.year() % 100, 2) : pad(date.year(), 4);
            i += run;
            lastWasHour = false;
        } else if (lower == u'h') {
            out += run == 1 ? QString::number(time.hour()) : pad(time.hour(), 2);
            i += qMin(run, 2);
            lastWasHour = true;
        } else if (lower == u'n') {
            out += run == 1 ? QString::number(time.minute()) : pad(time.minute(), 2);
            i += qMin(run, 2);
            lastWasHour = false;
        } else if (lower == u's') {
            out += run == 1 ? QString::number(time.second()) : pad(time.second(), 2);
            i += qMin(run, 2);
            lastWasHour = false;
        } else if (lower == u'z') {
            // 7 ms is "007" for "zzz" but "7" for "z"; "zz" is taken as two single letters and
            // gives "77".
            out += run >= 3 ? pad(time.msec(), 3) : QString::number(time.msec());
            i += run >= 3 ? 3 : 1;
            lastWasHour = false;
        } else if (lower == u't') {
            formatInto(out, run >= 2 ? LongTimeFormat : ShortTimeFormat, value, depth + 1);
            i += qMin(run, 2);
        } else {
            out += c; // '/' and ':' are the Brazilian separators themselves
            i += 1;
        }
    }
}

} // namespace

QString formatDateTime(const QString& pattern, const QDateTime& value)
{
    // An invalid value gives an empty text. The check also protects the name tables, since an
    // invalid date has month 0 and would index them at -1.
    if (!value.isValid())
        return {};
    QString out;
    formatInto(out, pattern, value, 0);
    return out;
}
