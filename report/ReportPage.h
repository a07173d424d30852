#pragma once

#include "report/ReportFont.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

// The laid-out report: pages of positioned items, every measure in millimetres from the paper's
// top left corner. Painting reads only this model, so the preview, the printer and the PDF show
// the same pages.

enum class PageItemKind
{
    Text,
    Line, // horizontal line through the middle of its box
    DottedLine,
    Rectangle // outlined box (the signature line)
};

struct PageItem
{
    PageItemKind kind = PageItemKind::Text;
    QString name; // the element's name, e.g. "QRT_NRO_Item"
    QString band; // the band that printed it
    QRectF rect; // mm on the page; a stretched text's box covers all its lines
    QStringList lines; // text already broken into lines
    ReportFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    double lineHeight = 0.0; // mm between two lines of text

    QString text() const { return lines.join(QLatin1Char('\n')); }
};

struct PlacedBand
{
    QString name;
    double top = 0.0; // mm on the page
    double height = 0.0; // mm, after stretching
    bool continued = false; // the rest of a band that did not fit on the previous page
};

struct ReportPage
{
    int number = 0; // one-based
    std::vector<PlacedBand> bands;
    std::vector<PageItem> items;

    const PageItem* findItem(const QString& name, int occurrence = 0) const;
    std::vector<const PageItem*> itemsNamed(const QString& name) const;
    std::vector<const PlacedBand*> bandsNamed(const QString& name) const;
};

struct ReportDocument
{
    QSizeF paperSize; // mm
    std::vector<ReportPage> pages;

    int pageCount() const { return static_cast<int>(pages.size()); }
};
