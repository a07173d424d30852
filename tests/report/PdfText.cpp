/*
 * Runs the external pdftotext tool on a PDF and turns its output into strings that tests can
 * compare, page by page or as lines with collapsed blanks.
 */
#include "PdfText.h"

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
    QStringList result = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    // pdftotext ends each page with a form feed, so the split leaves a blank string behind the
    // last page; dropping it keeps the list size equal to the page count.
    if (!result.isEmpty() && result.constLast().trimmed().isEmpty()) {
        result.removeLast();
    }
    return result;
}

QString simplifiedLines(const QString& pageText)
{
    QStringList lines;
    for (const QString& line : pageText.split(QLatin1Char('\n'))) {
        const QString simple = line.simplified();
        if (!simple.isEmpty()) {
            lines << simple;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace PdfText
