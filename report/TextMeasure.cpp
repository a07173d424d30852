/*
 * Measures text and breaks it into lines in millimetres, working inside in dots at
 * TextMeasure::Resolution. Every public method gets its font metrics through metricsFor, which
 * builds them once for each distinct font against a tiny image that stands in for the printer.
 * wrap converts its limit to dots once and compares in dots, while lineHeight and width convert
 * their results back to millimetres.
 */
#include "report/TextMeasure.h"

#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>

#include <vector>

namespace {

constexpr double MillimetresPerInch = 25.4;

double toMillimetres(double dots)
{
    return dots * MillimetresPerInch / TextMeasure::Resolution;
}

} // namespace

struct TextMeasure::Private
{
    // Never drawn on: it only gives the metrics their resolution, so it must be set up before the
    // first metricsFor call.
    QImage device;
    // The metrics sit behind pointers, so a reference returned by metricsFor stays valid when a
    // later font makes the vector grow.
    std::vector<std::pair<ReportFont, std::unique_ptr<QFontMetricsF>>> metrics;

    Private()
        : device(1, 1, QImage::Format_ARGB32)
    {
        // Qt takes image resolution in whole dots per metre: 1200 / 25.4 * 1000 rounds to 47244.
        const int dotsPerMetre = qRound(Resolution / MillimetresPerInch * 1000.0);
        device.setDotsPerMeterX(dotsPerMetre);
        device.setDotsPerMeterY(dotsPerMetre);
    }

    const QFontMetricsF& metricsFor(const ReportFont& font)
    {
        for (const auto& [known, fm] : metrics) {
            if (known == font) {
                return *fm;
            }
        }
        metrics.emplace_back(font, std::make_unique<QFontMetricsF>(font.toQFont(), &device));
        return *metrics.back().second;
    }
};

TextMeasure::TextMeasure()
    : d(std::make_unique<Private>())
{
}

TextMeasure::~TextMeasure() = default;

double TextMeasure::lineHeight(const ReportFont& font)
{
    return toMillimetres(d->metricsFor(font).lineSpacing());
}

double TextMeasure::width(const ReportFont& font, const QString& text)
{
    return toMillimetres(d->metricsFor(font).horizontalAdvance(text));
}

QStringList TextMeasure::wrap(const ReportFont& font, const QString& text, double width)
{
    const QFontMetricsF& fm = d->metricsFor(font);
    // A width of 25.4 mm gives a limit of 1200 dots.
    const double limit = width * Resolution / MillimetresPerInch;
    const auto fits = [&](const QString& candidate) { return fm.horizontalAdvance(candidate) <= limit; };

    QStringList lines;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList paragraphs = text.split(lineBreak);
    for (const QString& paragraph : paragraphs) {
        if (fits(paragraph)) {
            lines << paragraph;
            continue;
        }
        // A line takes as many words as fit, with the blanks before and between them as they are
        // stored (a brand or an "Especificação" may be laid out with them); the blanks where the
        // line breaks are not printed.
        QString line;
        const qsizetype size = paragraph.size();
        qsizetype position = 0;
        while (position < size) {
            qsizetype wordStart = position;
            while (wordStart < size && paragraph.at(wordStart) == QLatin1Char(' ')) {
                ++wordStart;
            }
            // Only blanks are left, so they are dropped.
            if (wordStart == size) {
                break;
            }
            qsizetype wordEnd = wordStart;
            while (wordEnd < size && paragraph.at(wordEnd) != QLatin1Char(' ')) {
                ++wordEnd;
            }
            QString word = paragraph.mid(wordStart, wordEnd - wordStart);
            // The blanks in front of the word count towards the width; if the candidate does not
            // fit, they are dropped with the break.
            const QString candidate = line + paragraph.mid(position, wordStart - position) + word;
            position = wordEnd;
            if (fits(candidate)) {
                line = candidate;
                continue;
            }
            // Empty when the paragraph's first word already fails to fit; adding it then would
            // print a stray blank line.
            if (!line.isEmpty()) {
                lines << line;
                line.clear();
            }
            // A word wider than the whole line is cut where the line is full.
            while (!fits(word)) {
                // At least one character is taken even if it is too wide, so the loop always moves
                // on.
                int count = 1;
                while (count < word.size() && fits(word.left(count + 1))) {
                    ++count;
                }
                lines << word.left(count);
                word.remove(0, count);
            }
            line = word;
        }
        // A paragraph of blanks too wide for the line ends here as one empty line, keeping its
        // place between its neighbours.
        lines << line;
    }
    // Empty text therefore gives an empty list, not one blank line.
    while (!lines.isEmpty() && lines.constLast().trimmed().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}
