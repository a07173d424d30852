#include "report/ReportLayout.h"

#include "report/BandReport.h"
#include "report/TextMeasure.h"

#include "data/ClientDataSet.h"
#include "platform/Clock.h"
#include "platform/DateFormat.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace {

// Measures of the layout are rounded to thousandths of a millimetre in comparisons, so that
// sums of band heights do not push a band that fits exactly to the next page.
constexpr double Tolerance = 0.0005;

struct MeasuredElement
{
    const ReportElement* element = nullptr;
    QStringList lines;
    double lineHeight = 0.0;
    double top = 0.0; // relative to the band
    double height = 0.0; // after stretching
};

struct MeasuredBand
{
    const ReportBand* band = nullptr;
    double height = 0.0;
    bool continued = false;
    std::vector<MeasuredElement> elements;
};

PageItemKind itemKind(ReportElement::Kind kind)
{
    switch (kind) {
    case ReportElement::Kind::Line:
        return PageItemKind::Line;
    case ReportElement::Kind::DottedLine:
        return PageItemKind::DottedLine;
    case ReportElement::Kind::Rectangle:
        return PageItemKind::Rectangle;
    default:
        return PageItemKind::Text;
    }
}

class Run
{
public:
    Run(BandReport& report, TextMeasure& measure)
        : m_report(report)
        , m_measure(measure)
        , m_dataSet(report.dataSet())
    {
        m_document.paperSize = report.paperSize();
        m_pageBottom = report.paperSize().height() - report.bottomMargin();
    }

    ReportDocument execute()
    {
        m_report.runBeforePrint();
        const QDateTime when = m_report.runDateTime().isValid() ? m_report.runDateTime() : Clock::currentDateTime();
        m_runDateTime = formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), when);

        newPage();
        if (m_dataSet && m_dataSet->isActive()) {
            printRecords();
        }
        printChain(m_report.band(ReportBand::Kind::Summary));
        return std::move(m_document);
    }

private:
    void printRecords()
    {
        ReportBand* groupHeader = m_report.band(ReportBand::Kind::GroupHeader);
        ReportBand* groupFooter = m_report.band(ReportBand::Kind::GroupFooter);
        const auto& groupExpression = m_report.groupExpression();
        const bool grouped = groupHeader && groupHeader->isEnabled() && groupExpression;

        ClientDataSet& dataSet = *m_dataSet;
        dataSet.first();
        bool firstRecord = true;
        QVariant groupValue;
        while (!dataSet.eof()) {
            if (grouped) {
                const QVariant value = groupExpression(dataSet);
                if (firstRecord || value != groupValue) {
                    groupValue = value;
                    printChain(groupHeader);
                }
            }
            printChain(m_report.band(ReportBand::Kind::Detail));
            firstRecord = false;
            dataSet.next();
            if (grouped) {
                const bool atEnd = dataSet.eof();
                if (atEnd || groupExpression(dataSet) != groupValue) {
                    // The footer belongs to the group that ends: print it on that group's last record.
                    if (!atEnd) {
                        dataSet.prior();
                    }
                    printChain(groupFooter);
                    if (!atEnd) {
                        dataSet.next();
                    }
                }
            }
        }
    }

    // Prints the chain of a page or column header; true when a text printed whole runs on to the
    // next page, which then goes on with it.
    bool printHeaderChain(ReportBand* band)
    {
        for (; band; band = band->child()) {
            if (m_headerRest && m_headerRest->band == band) {
                MeasuredBand rest = std::move(*m_headerRest);
                m_headerRest.reset();
                if (putWholeText(std::move(rest))) {
                    return true;
                }
                continue;
            }
            // Headers open the page; whatever they need, they get, except a text too long to be
            // repeated on every page (see ReportElement::setShortenedMark).
            if (!band->isEnabled() || !band->runBeforePrint()) {
                continue;
            }
            MeasuredBand measured = measure(*band);
            if (!hasShortenedText(*band)) {
                put(measured, m_y);
                continue;
            }
            const auto [found, firstTime] = m_longTexts.try_emplace(band);
            LongText& text = found->second;
            if (firstTime) {
                text.firstPage = m_document.pageCount();
                text.shortHeight = shortened(measured, text.firstPage).height;
                const double room = m_pageBottom - m_y - chainHeight(m_report.band(ReportBand::Kind::ColumnHeader));
                text.isLong = text.shortHeight < measured.height - Tolerance && measured.height > room / 2 + Tolerance;
                if (text.isLong) {
                    if (putWholeText(std::move(measured))) {
                        return true;
                    }
                    continue;
                }
            }
            put(text.isLong ? shortened(measured, text.firstPage) : measured, m_y);
        }
        return false;
    }

    // Puts a header band that holds a text printed whole, as much of it as the page holds; true
    // when the rest is left for the next page.
    bool putWholeText(MeasuredBand band)
    {
        const double room = m_pageBottom - m_y;
        MeasuredBand rest;
        const bool runsOn = band.height > room + Tolerance && split(band, room, rest);
        put(band, m_y);
        m_headerExcess += std::max(0.0, band.height - m_longTexts.at(band.band).shortHeight);
        if (runsOn) {
            m_headerRest = std::move(rest);
        }
        return runsOn;
    }

    static bool hasShortenedText(const ReportBand& band)
    {
        return std::any_of(band.elements().begin(), band.elements().end(), [](const auto& element) {
            return element->stretches() && !element->shortenedMark().isEmpty();
        });
    }

    // The band as later pages show it: each text with a shortened mark cut to its first line.
    MeasuredBand shortened(MeasuredBand band, int firstPage)
    {
        for (MeasuredElement& element : band.elements) {
            const ReportElement& source = *element.element;
            if (!source.stretches() || source.shortenedMark().isEmpty() || element.lines.size() <= 1) {
                continue;
            }
            QString line;
            for (const QString& candidate : std::as_const(element.lines)) {
                if (!candidate.trimmed().isEmpty()) {
                    line = candidate;
                    break;
                }
            }
            const QString mark = source.shortenedMark().arg(firstPage);
            const double width = source.geometry().width();
            // Whole words go first, so that the line ends on a word where it can.
            while (!line.isEmpty() && m_measure.width(source.font(), line + mark) > width) {
                const qsizetype blank = line.lastIndexOf(QLatin1Char(' '));
                if (blank > 0 && !line.left(blank).trimmed().isEmpty()) {
                    line.truncate(blank);
                } else {
                    line.chop(1);
                }
                while (line.endsWith(QLatin1Char(' '))) {
                    line.chop(1);
                }
            }
            element.lines = QStringList {line + mark};
            element.height = std::max(source.geometry().height(), element.lineHeight);
        }
        band.height = band.band->height() + growthOf(band);
        return band;
    }

    static double growthOf(const MeasuredBand& band)
    {
        double growth = 0.0;
        for (const MeasuredElement& element : band.elements) {
            if (element.element->stretches()) {
                growth = std::max(growth, element.height - element.element->geometry().height());
            }
        }
        return growth;
    }

    // The design height of a chain: its enabled bands, not stretched.
    static double chainHeight(const ReportBand* band)
    {
        double height = 0.0;
        for (; band; band = band->child()) {
            height += band->isEnabled() ? band->height() : 0.0;
        }
        return height;
    }

    // What a page must leave under its headers for the body to begin there: the tallest chain
    // of the body at its design height.
    double minimumBody() const
    {
        double height = 0.0;
        for (const auto kind : {ReportBand::Kind::GroupHeader, ReportBand::Kind::Detail, ReportBand::Kind::GroupFooter,
                                ReportBand::Kind::Summary}) {
            height = std::max(height, chainHeight(m_report.band(kind)));
        }
        return height;
    }

    // The room under the headers of a later page; more than on this page when this one also
    // holds a text printed whole.
    double freshPageRoom() const { return m_pageBottom - m_headerBottom + m_headerExcess; }

    // This page holds a whole text that later pages shorten: a band may leave its body empty
    // and start on the next page.
    bool bodyMayMove() const { return m_bodyStarted || m_headerExcess > 0.0; }

    void printChain(ReportBand* band)
    {
        // A band and its children (an item with its brand and "Especificação") start a new page
        // together rather than leave the parent alone at the foot of a page, when they fit on one.
        std::vector<MeasuredBand> chain;
        double height = 0.0;
        for (; band; band = band->child()) {
            if (band->isEnabled() && band->runBeforePrint()) {
                chain.push_back(measure(*band));
                height += chain.back().height;
            }
        }
        if (chain.size() > 1 && bodyMayMove() && height > m_pageBottom - m_y + Tolerance
            && height <= freshPageRoom() + Tolerance) {
            newPage();
            for (MeasuredBand& measured : chain) {
                measured = measure(*measured.band);
            }
        }
        for (MeasuredBand& measured : chain) {
            place(std::move(measured));
        }
    }

    void place(MeasuredBand pending)
    {
        for (;;) {
            const double available = m_pageBottom - m_y;
            if (pending.height <= available + Tolerance) {
                put(pending, m_y);
                m_bodyStarted = true;
                return;
            }
            if (bodyMayMove() && pending.height <= freshPageRoom() + Tolerance) {
                newPage();
                if (!pending.continued) {
                    pending = measure(*pending.band); // the page number may have changed
                }
                continue;
            }
            MeasuredBand rest;
            if (split(pending, available, rest)) {
                put(pending, m_y);
                newPage();
                pending = std::move(rest);
                continue;
            }
            if (bodyMayMove()) {
                newPage();
                continue;
            }
            // Not even a part of the band fits under the headers: print it as it is rather than
            // loop over empty pages.
            put(pending, m_y);
            m_bodyStarted = true;
            return;
        }
    }

    // Cuts band to the lines of its stretching elements that fit in height; the lines left over
    // go to rest. False when no line would fit, or the band's fixed part does not.
    static bool split(MeasuredBand& band, double height, MeasuredBand& rest)
    {
        const double designHeight = band.band->height();
        if (designHeight > height + Tolerance) {
            return false;
        }
        rest = MeasuredBand {band.band, 0.0, true, {}};
        bool progress = false;
        double fragmentHeight = designHeight;
        for (MeasuredElement& element : band.elements) {
            if (!element.element->stretches() || element.lines.size() <= 1) {
                continue;
            }
            const double room = height - element.top;
            const double below = std::max(0.0, designHeight - element.element->geometry().bottom());
            int fitting = std::clamp(static_cast<int>(std::floor((room + Tolerance) / element.lineHeight)), 0,
                                     static_cast<int>(element.lines.size()));
            if (fitting == element.lines.size()) {
                if (element.top + element.height + below <= height + Tolerance) {
                    continue;
                }
                // Every line fits but the band's margin under them does not: the last line goes on.
                --fitting;
            }
            progress = progress || fitting > 0;
            MeasuredElement tail = element;
            tail.lines = element.lines.mid(fitting);
            tail.height = std::max(element.element->geometry().height(), tail.lines.size() * element.lineHeight);
            rest.height = std::max(rest.height, tail.top + tail.height + below);
            rest.elements.push_back(std::move(tail));

            element.lines = element.lines.first(fitting);
            element.height = std::max(element.element->geometry().height(), fitting * element.lineHeight);
            fragmentHeight = std::max(fragmentHeight, element.top + element.height);
        }
        if (!progress) {
            return false;
        }
        band.height = std::min(height, fragmentHeight);
        return true;
    }

    MeasuredBand measure(const ReportBand& band)
    {
        MeasuredBand measured {&band, band.height(), false, {}};
        const int pageNumber = static_cast<int>(m_document.pages.size());
        const ClientDataSet* record = m_dataSet;
        if (m_inHeaders && m_report.headerDataSet() && (!m_dataSet || !m_dataSet->isActive() || m_dataSet->isEmpty())) {
            record = m_report.headerDataSet();
        }
        for (const auto& element : band.elements()) {
            const QRectF& box = element->geometry();
            MeasuredElement item {element.get(), {}, 0.0, box.top(), box.height()};
            if (element->isText()) {
                const QString text = element->text(record, pageNumber, m_runDateTime);
                item.lineHeight = m_measure.lineHeight(element->font());
                if (element->stretches()) {
                    item.lines = m_measure.wrap(element->font(), text, box.width());
                    item.height = std::max(box.height(), item.lines.size() * item.lineHeight);
                } else if (!text.isEmpty()) {
                    item.lines << QString(text)
                                      .replace(QLatin1String("\r\n"), QLatin1String(" "))
                                      .replace(QLatin1Char('\r'), QLatin1Char(' '))
                                      .replace(QLatin1Char('\n'), QLatin1Char(' '));
                }
            }
            measured.elements.push_back(std::move(item));
        }
        measured.height += growthOf(measured);
        return measured;
    }

    void put(const MeasuredBand& band, double top)
    {
        ReportPage& page = m_document.pages.back();
        page.bands.push_back(PlacedBand {band.band->name(), top, band.height, band.continued});
        const double left = m_report.leftMargin();
        for (const MeasuredElement& element : band.elements) {
            const ReportElement& source = *element.element;
            PageItem item;
            item.kind = itemKind(source.kind());
            item.name = source.name();
            item.band = band.band->name();
            item.rect
                = QRectF(left + source.geometry().left(), top + element.top, source.geometry().width(), element.height);
            item.lines = element.lines;
            item.font = source.font();
            item.alignment = source.alignment();
            item.lineHeight = element.lineHeight;
            page.items.push_back(std::move(item));
        }
        m_y = top + band.height;
    }

    void newPage()
    {
        m_inHeaders = true;
        for (;;) {
            ReportPage page;
            page.number = static_cast<int>(m_document.pages.size()) + 1;
            m_document.pages.push_back(std::move(page));
            m_y = m_report.topMargin();
            m_headerExcess = 0.0;
            if (printHeaderChain(m_report.band(ReportBand::Kind::PageHeader))) {
                continue; // a text printed whole goes on on the next page
            }
            // The column header opens the body: it waits for a later page when a whole text
            // ends too low to leave room for any body under it.
            if (m_headerExcess > 0.0
                && chainHeight(m_report.band(ReportBand::Kind::ColumnHeader)) + minimumBody()
                    > m_pageBottom - m_y + Tolerance) {
                continue;
            }
            printHeaderChain(m_report.band(ReportBand::Kind::ColumnHeader));
            break;
        }
        m_inHeaders = false;
        m_headerBottom = m_y;
        m_bodyStarted = false;
    }

    BandReport& m_report;
    TextMeasure& m_measure;
    ClientDataSet* m_dataSet;
    ReportDocument m_document;
    QString m_runDateTime;
    double m_pageBottom = 0.0;
    double m_y = 0.0;
    double m_headerBottom = 0.0;
    // How much taller this page's headers are than a later page's, for a text printed whole.
    double m_headerExcess = 0.0;
    struct LongText
    {
        bool isLong = false;
        int firstPage = 0;
        double shortHeight = 0.0;
    };
    std::map<const ReportBand*, LongText> m_longTexts; // decided on the first page
    std::optional<MeasuredBand> m_headerRest; // the part of a whole text left for the next page
    bool m_inHeaders = false;
    bool m_bodyStarted = false;
};

} // namespace

ReportLayout::ReportLayout(TextMeasure* measure)
    : m_ownMeasure(measure ? nullptr : std::make_unique<TextMeasure>())
    , m_measure(measure ? measure : m_ownMeasure.get())
{
}

ReportLayout::~ReportLayout() = default;

ReportDocument ReportLayout::layout(BandReport& report)
{
    return Run(report, *m_measure).execute();
}
