/*
 * Turns rows of cells into separated text and back. Writing builds the whole text in memory,
 * guarding each cell against formulas and then quoting it where needed; reading wraps the bytes in
 * a buffer and leaves the parsing to CsvRowSource.
 */
#include "proposal/SpreadsheetText.h"

#include "proposal/CsvRowSource.h"

#include <QBuffer>

namespace SpreadsheetText {

namespace {

bool needsQuotes(const QString& cell)
{
    if (cell.isEmpty())
        return false;
    if (cell.front().isSpace() || cell.back().isSpace())
        return true;
    for (const QChar c : cell) {
        if (c == u';' || c == u'"' || c == u'\n' || c == u'\r' || c == u'\t')
            return true;
    }
    return false;
}

bool startsLikeFormula(QStringView cell)
{
    if (cell.isEmpty())
        return false;
    const QChar c = cell.front();
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

} // namespace

QString neutralised(const QString& cell)
{
    return startsLikeFormula(cell) ? u'\'' + cell : cell;
}

// Drops the apostrophe only when a formula character follows: "'=1" becomes "=1", while "'abc" and
// a lone "'" stay.
QString unneutralised(const QString& cell)
{
    return cell.startsWith(u'\'') && startsLikeFormula(QStringView(cell).sliced(1)) ? cell.mid(1) : cell;
}

QByteArray write(const QList<QStringList>& rows)
{
    QString text;
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i)
                text += u';';
            // Guarded before quoting, so the apostrophe lands inside the quotes: =A;B is written
            // as "'=A;B".
            const QString cell = neutralised(row.at(i));
            if (needsQuotes(cell)) {
                QString quoted = cell;
                quoted.replace(u'"', QStringLiteral("\"\""));
                text += u'"' + quoted + u'"';
            } else {
                text += cell;
            }
        }
        text += QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool read(const QByteArray& bytes, QList<Row>& rows, QString* error)
{
    rows.clear();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CsvRowSource source(buffer);
    Row row;
    while (source.next(row))
        rows.append(row);
    // next() returns false both at the end and on failure; only the error text tells them apart.
    if (source.errorString().isEmpty())
        return true;
    if (error)
        *error = source.errorString();
    // Rows read before the failure are dropped, so no caller gets a partial list.
    rows.clear();
    return false;
}

} // namespace SpreadsheetText
