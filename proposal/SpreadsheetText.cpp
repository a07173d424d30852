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
    const char16_t sep = separator.unicode();
    const char16_t* const begin = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = begin + text.size();

    int line = 1;
    Row row;
    row.line = 1;
    const char16_t* p = begin;
    const auto isBreak = [](char16_t c) { return c == u'\r' || c == u'\n'; };
    // After a line end at p: skips its LF after a CR, counts the line.
    const auto endLine = [&] {
        if (*p == u'\r' && p + 1 < end && p[1] == u'\n')
            ++p;
        ++p;
        ++line;
    };
    bool rowOpen = false; // something of the current row was read
    while (p < end) {
        rowOpen = true;
        // Blanks before a quote that opens a cell are dropped.
        const char16_t* start = p;
        while (p < end && (*p == u' ' || (*p == u'\t' && sep != u'\t')))
            ++p;
        QString cell;
        if (p < end && *p == u'"') {
            const int quoteLine = line;
            ++p;
            for (;;) {
                const char16_t* run = p;
                while (p < end && *p != u'"') {
                    if (*p == u'\n' || (*p == u'\r' && !(p + 1 < end && p[1] == u'\n')))
                        ++line;
                    ++p;
                }
                cell.append(QStringView(run, p));
                if (p == end) {
                    if (error)
                        *error = QStringLiteral("Linha %1: as aspas abertas nesta linha não se fecham até o fim do "
                                                "arquivo.")
                                     .arg(quoteLine);
                    rows.clear();
                    return false;
                }
                if (p + 1 < end && p[1] == u'"') {
                    cell.append(u'"');
                    p += 2;
                    continue;
                }
                ++p; // the closing quote
                break;
            }
            // Text after the closing quote belongs to the cell, as spreadsheets read it.
            const char16_t* rest = p;
            while (p < end && *p != sep && !isBreak(*p))
                ++p;
            cell.append(QStringView(rest, p));
        } else {
            p = start;
            while (p < end && *p != sep && !isBreak(*p))
                ++p;
            cell = QStringView(start, p).toString();
        }
        row.cells.append(cell);
        if (p == end)
            break;
        if (*p == sep) {
            ++p;
            if (p == end)
                row.cells.append(QString());
            continue;
        }
        endLine();
        rows.append(std::move(row));
        row = Row();
        row.line = line;
        rowOpen = false;
    }
    if (rowOpen)
        rows.append(std::move(row));
    return true;
}

} // namespace SpreadsheetText
