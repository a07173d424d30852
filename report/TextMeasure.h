#pragma once

#include "report/ReportFont.h"

#include <QString>
#include <QStringList>

#include <memory>

// Text metrics in millimetres, taken at print resolution so that the layout does not depend on
// the screen. Needs a QGuiApplication (any platform plugin, offscreen included).
class TextMeasure
{
public:
    static constexpr int Resolution = 1200; // dots per inch the metrics are taken at

    TextMeasure();
    ~TextMeasure();
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;

    double lineHeight(const ReportFont& font);
    double width(const ReportFont& font, const QString& text);

    // Breaks text into lines no wider than width: at blanks where possible, inside a word that
    // is wider than the line by itself, and at every line break of the text (CR LF, CR or LF).
    // Blanks are kept as the text has them, except those where a line breaks; blank lines at
    // the end are dropped.
    QStringList wrap(const ReportFont& font, const QString& text, double width);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
