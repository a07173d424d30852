#pragma once

#include <QString>
#include <QStringList>

// The text of a PDF file as `pdftotext -layout` extracts it, one string per page; empty when the
// tool is missing or fails (available() tells which).
namespace PdfText {

bool available();
QStringList pages(const QString& pdfFile);
// Collapses runs of blanks, so that tests do not depend on the column spacing of the layout.
QString simplifiedLines(const QString& pageText);

} // namespace PdfText
