#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The text of a PDF file as `pdftotext -layout` extracts it, one string per page; empty when the
// tool is missing or fails (available() tells which).
namespace PdfText {

bool available();
QStringList pages(const QString& pdfFile);
struct Word
{
    int page = 0; // zero-based
    QString text;
    double left = 0.0; // points from the page's left edge
    double right = 0.0;
    double top = 0.0; // points from the page's top edge
};

// The words of a PDF file with their boxes, as `pdftotext -bbox` finds them.
QList<Word> words(const QString& pdfFile);

// Collapses runs of blanks, so that tests do not depend on the column spacing of the layout.
QString simplifiedLines(const QString& pageText);

} // namespace PdfText
