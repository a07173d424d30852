#pragma once

#include "report/ReportPage.h"

#include <memory>

class BandReport;
class TextMeasure;

// Runs a BandReport over its dataset and lays the bands out on pages; paints nothing.
// Moves the dataset and calls the report's BeforePrint, then each band's, in print order (the
// handlers of a band and its children run before that chain is placed). A band that does not fit
// in what is left of a page goes to the next one, under that page's page header and column
// header, and takes its child bands along when they fit there together; a band taller than a
// whole page is split between the lines of its stretching elements. A header text too long to
// repeat on every page is printed whole once and shortened on the later pages
// (ReportElement::setShortenedMark); the column header and the body follow where it ends.
class ReportLayout
{
public:
    explicit ReportLayout(TextMeasure* measure = nullptr);
    ~ReportLayout();
    ReportLayout(const ReportLayout&) = delete;
    ReportLayout& operator=(const ReportLayout&) = delete;

    ReportDocument layout(BandReport& report);

private:
    std::unique_ptr<TextMeasure> m_ownMeasure;
    TextMeasure* m_measure;
};
