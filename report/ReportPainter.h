#pragma once

#include "report/ReportPage.h"

#include <QImage>
#include <QString>

class QIODevice;
class QPagedPaintDevice;
class QPainter;

// Draws laid-out pages. The one drawing routine behind the preview, the printer, the PDF file
// and page images: every path shows the same pages.
class ReportPainter
{
public:
    // Paints page with the painter's origin at the paper's top left corner, at dotsPerMillimetre.
    static void paintPage(QPainter& painter, const ReportPage& page, double dotsPerMillimetre);

    // Paints the pages firstPage..lastPage (one-based, inclusive; 0 for all) on a device opened
    // with Letter paper and no margins, copies times; the painter must be active on device.
    static void paintPages(QPainter& painter, QPagedPaintDevice& device, const ReportDocument& document,
                           int firstPage = 0, int lastPage = 0, int copies = 1);

    // Writes the whole report as PDF; the file is replaced only once it has been written whole.
    [[nodiscard]] static bool writePdf(const ReportDocument& document, const QString& fileName,
                                       QString* errorString = nullptr);
    [[nodiscard]] static bool writePdf(const ReportDocument& document, QIODevice& device,
                                       QString* errorString = nullptr);

    static QImage pageImage(const ReportDocument& document, int pageIndex, int dotsPerInch);
};
