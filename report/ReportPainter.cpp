/*
 * Draws laid-out pages on a painter, turning millimetres into device dots with one factor per
 * device. Both the paged output and the page image end in paintPage(), which draws the items in
 * their stored order and leaves the painter's state as it found it. Writing a PDF to a file name
 * wraps the device overload in a SaveFile, which is committed only after painting succeeded and
 * cancelled when it did not.
 */
#include "report/ReportPainter.h"

#include "data/SaveFile.h"
#include "platform/NativePath.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

namespace {

constexpr double MillimetresPerInch = 25.4;
constexpr double ThinLine = 0.2; // mm

QRectF scaled(const QRectF& rect, double factor)
{
    return {rect.left() * factor, rect.top() * factor, rect.width() * factor, rect.height() * factor};
}

void paintText(QPainter& painter, const PageItem& item, double factor)
{
    if (item.lines.isEmpty()) {
        return;
    }
    // The font is sized in points, which Qt resolves through the device's own resolution, so
    // factor must match that resolution or the text would not fit its box.
    painter.setFont(item.font.toQFont());
    const Qt::Alignment horizontal = item.alignment & Qt::AlignHorizontal_Mask;
    // The layout has already broken the text, so each line is drawn as a single one, and
    // unclipped, so that glyphs reaching past the box are not cut off.
    const int flags = static_cast<int>(horizontal | Qt::AlignTop) | Qt::TextDontClip | Qt::TextSingleLine;
    for (qsizetype i = 0; i < item.lines.size(); ++i) {
        // Lines are stacked from the top of the box: with top 20 mm and line height 4 mm, the
        // third line starts at 28 mm.
        const QRectF line(item.rect.left(), item.rect.top() + static_cast<double>(i) * item.lineHeight,
                          item.rect.width(), item.lineHeight);
        painter.drawText(scaled(line, factor), flags, item.lines.at(i));
    }
}

} // namespace

void ReportPainter::paintPage(QPainter& painter, const ReportPage& page, double dotsPerMillimetre)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const double factor = dotsPerMillimetre;
    QPen pen(Qt::black);
    // The width follows the resolution: 0.2 mm at 1200 dpi is about 9.4 dots.
    pen.setWidthF(ThinLine * factor);
    pen.setCapStyle(Qt::FlatCap);
    for (const PageItem& item : page.items) {
        switch (item.kind) {
        case PageItemKind::Text:
            painter.setPen(Qt::black);
            paintText(painter, item, factor);
            break;
        case PageItemKind::Line:
        case PageItemKind::DottedLine: {
            pen.setStyle(item.kind == PageItemKind::Line ? Qt::SolidLine : Qt::DotLine);
            painter.setPen(pen);
            const double y = (item.rect.top() + item.rect.height() / 2) * factor;
            painter.drawLine(QPointF(item.rect.left() * factor, y), QPointF(item.rect.right() * factor, y));
            break;
        }
        case PageItemKind::Rectangle:
            pen.setStyle(Qt::SolidLine);
            painter.setPen(pen);
            // A brush already set on the caller's painter would otherwise fill the box and cover
            // what was drawn beneath it.
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(scaled(item.rect, factor));
            break;
        }
    }
    painter.restore();
}

void ReportPainter::paintPages(QPainter& painter, QPagedPaintDevice& device, const ReportDocument& document,
                               int firstPage, int lastPage, int copies)
{
    const int count = document.pageCount();
    // Page numbers are one-based and zero or less leaves that end open: in a document of 10 pages,
    // 4 to 99 paints 4 to 10, and 0 to 0 paints them all.
    const int first = firstPage > 0 ? std::min(firstPage, count) : 1;
    const int last = lastPage > 0 ? std::min(lastPage, count) : count;
    const double factor = device.logicalDpiX() / MillimetresPerInch;
    bool started = false;
    // Copies come out collated, 1 2 3 1 2 3, and a count below one still paints one copy.
    for (int copy = 0; copy < std::max(copies, 1); ++copy) {
        for (int number = first; number <= last; ++number) {
            // The device already has its first page when painting begins; a new page before it
            // would leave a blank sheet in front.
            if (started) {
                device.newPage();
            }
            started = true;
            paintPage(painter, document.pages.at(static_cast<size_t>(number - 1)), factor);
        }
    }
}

bool ReportPainter::writePdf(const ReportDocument& document, QIODevice& device, QString* errorString)
{
    QPdfWriter writer(&device);
    writer.setResolution(1200);
    // Without margins the painter's origin is the corner of the paper, from which the items are
    // measured.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                     QPageLayout::Millimeter));
    writer.setCreator(QStringLiteral("VELQRegistraPropostas"));
    writer.setTitle(QStringLiteral("Propostas de Preços"));
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (errorString) {
            *errorString = QStringLiteral("Não foi possível gerar o PDF.");
        }
        return false;
    }
    paintPages(painter, writer, document);
    // Ended explicitly, so that the PDF is finished before the caller commits the file and a
    // failure can still be reported.
    if (!painter.end()) {
        if (errorString) {
            *errorString = QStringLiteral("Não foi possível gerar o PDF.");
        }
        return false;
    }
    return true;
}

bool ReportPainter::writePdf(const ReportDocument& document, const QString& fileName, QString* errorString)
{
    // Every write and the final rename checked: a failed PDF never replaces an existing one.
    SaveFile file(fileName);
    const auto fail = [&](const QString& reason) {
        if (errorString) {
            *errorString = QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(nativePath(fileName), reason);
        }
        return false;
    };
    if (!file.create()) {
        return fail(file.errorString());
    }
    QString reason;
    if (!writePdf(document, file, &reason)) {
        file.cancel();
        return fail(reason);
    }
    if (!file.commit()) {
        return fail(file.errorString());
    }
    return true;
}

// pageIndex is zero-based, unlike the page numbers of paintPages(); at() throws when it is out of
// range.
QImage ReportPainter::pageImage(const ReportDocument& document, int pageIndex, int dotsPerInch)
{
    const double factor = dotsPerInch / MillimetresPerInch;
    QImage image(qRound(document.paperSize.width() * factor), qRound(document.paperSize.height() * factor),
                 QImage::Format_RGB32);
    // Set before the painter opens, so that point-sized fonts scale with the boxes: 96 dpi gives
    // about 3.78 dots per millimetre, hence 3780 per metre.
    const int dotsPerMetre = qRound(factor * 1000.0);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    // A new QImage holds uninitialised pixels, and the page items do not paint the paper.
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, document.pages.at(static_cast<size_t>(pageIndex)), factor);
    return image;
}
