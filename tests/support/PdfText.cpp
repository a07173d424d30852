/*
 * Runs the external pdftotext tool on a PDF and turns its standard output into page texts or word
 * boxes. pages and words each start a process of their own and block until it ends; a tool that
 * cannot start, overruns 60 seconds or exits with an error code gives an empty list.
 */
#include "support/PdfText.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace PdfText {

bool available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

QStringList pages(const QString& pdfFile)
{
    QProcess process;
    process.start(
        QStringLiteral("pdftotext"),
        {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdfFile, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        return {};
    }
    // pdftotext ends each page with a form feed, so "A\fB\f" splits into "A", "B" and an empty
    // tail. Only the last part is removed; an empty page before it keeps its place.
    QStringList result = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!result.isEmpty() && result.constLast().trimmed().isEmpty()) {
        result.removeLast();
    }
    return result;
}

QList<Word> words(const QString& pdfFile)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfFile, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        return {};
    }
    // One <page> element per page, one <word xMin= yMin= xMax= yMax=>text</word> per word.
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                       "yMax=\"[0-9.]+\">([^<]*)</word>"));
    QList<Word> result;
    // Starts at -1 so that the first page tag makes it 0.
    int page = -1;
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    for (auto match = tag.globalMatch(html); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        if (found.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        QString text = found.captured(4);
        // The ampersand goes last, or "&amp;lt;" would end up as "<" instead of "&lt;".
        text.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        // The groups are xMin, yMin, xMax, while Word takes left, right, top, hence the order 1,
        // 3, 2.
        result.append(
            {page, text, found.captured(1).toDouble(), found.captured(3).toDouble(), found.captured(2).toDouble()});
    }
    return result;
}

QString simplifiedLines(const QString& pageText)
{
    QStringList lines;
    // Blank lines are dropped as well: "a   b\n\n c" becomes "a b\nc".
    for (const QString& line : pageText.split(QLatin1Char('\n'))) {
        const QString simple = line.simplified();
        if (!simple.isEmpty()) {
            lines << simple;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace PdfText
