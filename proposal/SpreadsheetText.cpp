#include "proposal/SpreadsheetText.h"

#include "data/CodePage.h"

#include <QStringDecoder>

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

QString decodeText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(QByteArrayView(bytes).sliced(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(QByteArrayView(bytes).sliced(2));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Not UTF-8: a spreadsheet saved as "CSV" on a Portuguese Windows writes its ANSI code page.
    return CodePage::decode(1252, bytes);
}

// The separator of the first non-blank line: the one it uses more outside quotes; ";" on a tie.
QChar detectSeparator(const QString& text)
{
    int semicolons = 0;
    int tabs = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r')) {
            if (semicolons || tabs)
                break;
        } else if (!quoted && c == u';')
            ++semicolons;
        else if (!quoted && c == u'\t')
            ++tabs;
    }
    return tabs > semicolons ? QChar(u'\t') : QChar(u';');
}

} // namespace

QByteArray write(const QList<QStringList>& rows)
{
    QString text;
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i)
                text += u';';
            const QString& cell = row.at(i);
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
    const QString text = decodeText(bytes);
    const QChar separator = detectSeparator(text);

    int line = 1;
    Row row;
    row.line = 1;
    QString cell;
    bool quoted = false; // inside a quoted cell
    int quoteLine = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text.at(i + 1) == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == u'\n' || (c == u'\r' && !(i + 1 < n && text.at(i + 1) == u'\n')))
                    ++line;
                cell += c;
            }
            continue;
        }
        if (c == u'"' && cell.trimmed().isEmpty()) {
            // A quote opens a quoted cell only at the cell's start; blanks before it are dropped.
            cell.clear();
            quoted = true;
            quoteLine = line;
        } else if (c == separator) {
            row.cells.append(cell);
            cell.clear();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            row.cells.append(cell);
            cell.clear();
            rows.append(row);
            row = Row();
            row.line = ++line;
        } else {
            cell += c;
        }
    }
    if (quoted) {
        if (error)
            *error = QStringLiteral("Linha %1: as aspas abertas nesta linha não se fecham até o fim do arquivo.")
                         .arg(quoteLine);
        rows.clear();
        return false;
    }
    if (!cell.isEmpty() || !row.cells.isEmpty()) {
        row.cells.append(cell);
        rows.append(row);
    }
    return true;
}

} // namespace SpreadsheetText
