/*
 * Lays out one sample banded report under different record sets and checks where bands, items and
 * text lines land on the pages, in millimetres. A test builds the report, sometimes switches a
 * band or flag before the layout runs, and then inspects the returned document by band and item
 * name. Handlers set on the report write to its log and counter while the layout runs, so the
 * tests can also check what was called and in which order. The expected positions are sums of the
 * sample's band heights, so changing one height there shifts page counts and tops in several
 * tests. The last tests exercise the text measuring alone, without a report.
 */
#include "report/BandReport.h"
#include "report/ReportLayout.h"
#include "report/TextMeasure.h"

#include "data/ClientDataSet.h"

#include <QTest>

#include <cmath>

namespace {

// Lowest position a band may reach: a 279.4 mm page less a 10 mm margin gives 269.4. With headers
// ending at 45 mm, 224.4 mm remain for the flow, the figure that the tests below work from.
constexpr double PageBottom = 279.4 - 10.0;

// A report over (GRUPO, TEXTO) records: page header 20 mm with a disabled child (5 mm) and its
// enabled child (5 mm), column header 10 mm, group header 5 mm, detail 10 mm with TEXTO
// word-wrapped and stretching, group footer 6 mm, summary 15 mm. Handlers log what they see.
class TestReport : public BandReport
{
public:
    // Fills the data set first, then builds the bands. The handlers capture this and read the
    // members when the layout runs, so a test can still change skipDetails or disable a band after
    // construction, and the object has to stay in place until the layout is done.
    explicit TestReport(const QList<QPair<int, QString>>& records)
    {
        data.addFieldDef(QStringLiteral("GRUPO"), FieldType::Integer);
        data.addFieldDef(QStringLiteral("TEXTO"), FieldType::Memo);
        // Group changes are found by comparing successive records, so equal GRUPO values have to
        // be adjacent; the index keeps them so.
        data.setIndexFieldNames(QStringLiteral("GRUPO"));
        data.createDataSet();
        for (const auto& [group, text] : records) {
            data.append();
            data.fieldByName(QStringLiteral("GRUPO")).setAsInteger(group);
            data.fieldByName(QStringLiteral("TEXTO")).setAsString(text);
            data.post();
        }
        setDataSet(&data);
        // A fixed run time makes the printed date predictable; with the current time the check on
        // "Data" could not compare against a constant.
        setRunDateTime(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));

        ReportBand& header = createBand(ReportBand::Kind::PageHeader, QStringLiteral("PH"), 20.0);
        header.addElement(ReportElement::Kind::PageNumber, QStringLiteral("Pagina"), {150, 0, 40, 4})
            .setAlignment(Qt::AlignRight)
            .setCaption(QStringLiteral("Página: "));
        header.addElement(ReportElement::Kind::DateTime, QStringLiteral("Data"), {150, 5, 40, 4});
        // Chains a disabled band between two enabled ones, to show that switching a band off drops
        // its own 5 mm and its handler but not the child hanging from it.
        ReportBand& off = header.addChild(QStringLiteral("OFF"), 5.0);
        off.setEnabled(false);
        off.setBeforePrint([this](ReportBand&, bool&) { log << QStringLiteral("OFF"); });
        ReportBand& afterOff = off.addChild(QStringLiteral("AFTER_OFF"), 5.0);
        afterOff.addElement(ReportElement::Kind::Label, QStringLiteral("Rotulo"), {0, 0, 50, 4})
            .setCaption(QStringLiteral("Filho"));
        createBand(ReportBand::Kind::ColumnHeader, QStringLiteral("COL"), 10.0)
            .addElement(ReportElement::Kind::Line, QStringLiteral("Linha"), {0, 9, 195.8, 0.8});

        createBand(ReportBand::Kind::GroupHeader, QStringLiteral("GH"), 5.0)
            .addElement(ReportElement::Kind::Field, QStringLiteral("Grupo"), {0, 0, 20, 4})
            .setFieldName(QStringLiteral("GRUPO"))
            .setMask(QStringLiteral("0000"));
        setGroupExpression(
            [](const ClientDataSet& ds) { return QVariant(ds.fieldByName(QStringLiteral("GRUPO")).asInteger()); });

        ReportBand& detail = createBand(ReportBand::Kind::Detail, QStringLiteral("DT"), 10.0);
        // The box starts 1 mm down and is 4 mm high in a 10 mm band, which leaves 5 mm under the
        // text. Stretching keeps that gap, so a text of height h makes the band 10 + (h - 4) mm
        // high.
        detail.addElement(ReportElement::Kind::Field, QStringLiteral("Texto"), {20, 1, 100, 4})
            .setFieldName(QStringLiteral("TEXTO"))
            .setStretches(true)
            .setFont(ReportFont {QStringLiteral("Arial"), 8.0, false});
        // Counts before deciding, so detailsSeen includes the records whose band is then left out.
        detail.setBeforePrint([this](ReportBand&, bool& print) {
            ++detailsSeen;
            print = !skipDetails;
        });
        // Adds 1 mm under each detail, so an unstretched record takes 11 mm in the tests' sums.
        detail.addChild(QStringLiteral("DT_CHILD"), 1.0);

        ReportBand& footer = createBand(ReportBand::Kind::GroupFooter, QStringLiteral("GF"), 6.0);
        // Logs the group of the record that is current at that moment. If the data set had already
        // moved on, the log would show the next group's number instead.
        footer.setBeforePrint([this](ReportBand&, bool&) {
            log << QStringLiteral("GF %1").arg(data.fieldByName(QStringLiteral("GRUPO")).asInteger());
        });
        createBand(ReportBand::Kind::Summary, QStringLiteral("SUM"), 15.0);
        setBeforePrint([this] { log << QStringLiteral("REPORT"); });
    }

    ClientDataSet data;
    // Calls in the order in which they happened. It is not cleared between layouts, so a second
    // run on the same report appends to it.
    QStringList log;
    int detailsSeen = 0;
    bool skipDetails = false;
};

// Numbers the groups from 1 and emits them in ascending order, giving groups x perGroup records
// that share one text. A count of zero gives an empty list.
QList<QPair<int, QString>> records(int groups, int perGroup, const QString& text = QStringLiteral("x"))
{
    QList<QPair<int, QString>> result;
    for (int g = 1; g <= groups; ++g) {
        for (int i = 0; i < perGroup; ++i) {
            result.append({g, text});
        }
    }
    return result;
}

QStringList bandNames(const ReportPage& page)
{
    QStringList names;
    for (const PlacedBand& band : page.bands) {
        names << band.name;
    }
    return names;
}

// Looks at the last band alone, which is enough because bands are stacked downwards in the order
// they are stored. A page without bands gives 0.0, which passes any check against the page bottom.
double bottomOf(const ReportPage& page)
{
    return page.bands.empty() ? 0.0 : page.bands.back().top + page.bands.back().height;
}

} // namespace

// QTest runs the private slots as tests, except that wrapping_data is called to supply the rows
// for wrapping, a pairing made by name. A failed QCOMPARE or QVERIFY leaves the slot at once, so
// later lines may rely on page counts checked earlier.
class TestReportLayout : public QObject
{
    Q_OBJECT

private slots:
    void headersOpenEveryPage()
    {
        TestReport report(records(1, 55));
        // Without the 5 mm group header the details start at 45 mm. The log expected at the end
        // holds no "GF 1", so the group footer stays out together with its header.
        report.band(ReportBand::Kind::GroupHeader)->setEnabled(false);
        const ReportDocument document = ReportLayout().layout(report);

        // Headers take 20 + 5 + 10 mm; each detail 10 + 1 mm: 20 records fit in 224.4 mm.
        QCOMPARE(document.pageCount(), 3);
        for (const ReportPage& page : document.pages) {
            const QStringList names = bandNames(page);
            QCOMPARE(names.mid(0, 3), QStringList({"PH", "AFTER_OFF", "COL"}));
            QCOMPARE(page.bands.at(0).top, 10.0);
            QCOMPARE(page.bands.at(1).top, 30.0);
            QCOMPARE(page.bands.at(2).top, 35.0);
            QCOMPARE(page.bands.at(3).top, 45.0);
            QVERIFY(!names.contains("OFF"));
            // The tiny tolerance absorbs rounding in the sums of doubles, so a band that ends
            // exactly at the margin still passes.
            QVERIFY(bottomOf(page) <= PageBottom + 1e-9);
            QCOMPARE(page.findItem("Pagina")->text(), QStringLiteral("Página: %1").arg(page.number));
            QCOMPARE(page.findItem("Data")->text(), QStringLiteral("02/01/2026 03:04:05"));
        }
        QCOMPARE(document.pages.at(0).bandsNamed("DT").size(), size_t(20));
        // 55 records less two full pages of 20 leave 15. They end at 45 + 15 x 11 = 210 mm, so the
        // 15 mm summary still fits on the third page.
        QCOMPARE(document.pages.at(2).bandsNamed("DT").size(), size_t(15));
        QCOMPARE(bandNames(document.pages.at(2)).constLast(), QStringLiteral("SUM"));
        // The disabled band's handler never ran; the report's ran once, first.
        QCOMPARE(report.log, QStringList({"REPORT"}));
        // Element positions are relative to their band: the 10 mm left margin plus 0, and the
        // column header's top at 35 mm plus 9, give 10 and 44.
        QCOMPARE(document.pages.at(0).findItem("Linha")->rect, QRectF(10.0, 44.0, 195.8, 0.8));
    }

    // Page 1 holds group 1 up to 221 mm, then the second header and three details up to 259 mm.
    // Page 2 takes the other 12 records, their footer, the third header and seven details up to
    // 265 mm, which leaves eight records and the last footer for page 3.
    void groupHeaderOnlyWhereTheGroupChanges()
    {
        TestReport report(records(3, 15));
        const ReportDocument document = ReportLayout().layout(report);

        QStringList flow;
        for (const ReportPage& page : document.pages) {
            for (const PlacedBand& band : page.bands) {
                if (band.name == "GH" || band.name == "GF") {
                    flow << QStringLiteral("%1 p%2").arg(band.name).arg(page.number);
                }
            }
        }
        // 15 records of 11 mm after a 5 mm header: the second group starts on page 1 and goes on
        // on page 2 without a repeated header there.
        QCOMPARE(flow, QStringList({"GH p1", "GF p1", "GH p1", "GF p2", "GH p2", "GF p3"}));
        QCOMPARE(bandNames(document.pages.at(1)).at(3), QStringLiteral("DT"));
        // A detail and its child band start a page together.
        for (const ReportPage& page : document.pages) {
            QCOMPARE(page.bandsNamed("DT_CHILD").size(), page.bandsNamed("DT").size());
        }
        const auto headers = document.pages.at(0).itemsNamed("Grupo");
        // The mask "0000" pads group 2 with zeros, so this checks both the formatting and that the
        // second header shows its own group's value.
        QCOMPARE(headers.at(1)->text(), QStringLiteral("0002"));
        // Each footer prints while its own group's last record is current.
        QCOMPARE(report.log, QStringList({"REPORT", "GF 1", "GF 2", "GF 3"}));
    }

    // Covers a band that has grown but still fits on a page of its own: it is moved, not split.
    // The test and the layout share one TextMeasure, so the expected height comes from the same
    // metrics that the layout uses.
    void stretchingBandGrowsAndMovesWhole()
    {
        TextMeasure measure;
        const ReportFont font {QStringLiteral("Arial"), 8.0, false};
        const QString longText = QStringLiteral("palavra ").repeated(120).trimmed();
        const int lines = static_cast<int>(measure.wrap(font, longText, 100.0).size());
        // Guards the test data: the text has to wrap to several lines, or the band would not
        // outgrow its design height.
        QVERIFY(lines > 5);

        QList<QPair<int, QString>> data = records(1, 17);
        data.append({1, longText});
        TestReport report(data);
        const ReportDocument document = ReportLayout(&measure).layout(report);

        // The text box grows from 4 mm to the height of all its lines, and the band grows by the
        // same difference.
        const double grown = 10.0 + (lines * measure.lineHeight(font) - 4.0);
        QCOMPARE(document.pageCount(), 2);
        // 17 details and the group header fill page 1 up to 237.0 mm; the grown band does not fit
        // under them and goes whole to page 2.
        QCOMPARE(document.pages.at(0).bandsNamed("DT").size(), size_t(17));
        const PlacedBand* moved = document.pages.at(1).bandsNamed("DT").at(0);
        QVERIFY(!moved->continued);
        QCOMPARE(moved->top, 45.0);
        QVERIFY(qAbs(moved->height - grown) < 1e-9);
        const PageItem* text = document.pages.at(1).findItem("Texto");
        QCOMPARE(text->lines.size(), lines);
        QVERIFY(qAbs(text->rect.height() - lines * measure.lineHeight(font)) < 1e-9);
        // Wrapping drops the single blank at each line break, so joining the lines with one blank
        // has to restore the stored text, with no word lost or repeated.
        QCOMPARE(text->lines.join(' '), longText);
    }

    // A band that no page could hold is cut between lines instead of moved. Short records before
    // and after it show that the flow goes on normally on both sides.
    void bandTallerThanAPageIsSplit()
    {
        TextMeasure measure;
        const ReportFont font {QStringLiteral("Arial"), 8.0, false};
        QStringList paragraphs;
        for (int i = 1; i <= 150; ++i) {
            paragraphs << QStringLiteral("Linha %1 da especificação").arg(i);
        }
        const QString text = paragraphs.join("\r\n");
        TestReport report({{1, QStringLiteral("curto")}, {1, text}, {1, QStringLiteral("depois")}});
        const ReportDocument document = ReportLayout(&measure).layout(report);

        QStringList printed;
        int fragments = 0;
        for (const ReportPage& page : document.pages) {
            QVERIFY(bottomOf(page) <= PageBottom + 1e-9);
            for (const PageItem* item : page.itemsNamed("Texto")) {
                printed << item->lines;
            }
            for (const PlacedBand* band : page.bandsNamed("DT")) {
                // Counts the pieces that carry on from an earlier page. One band spread over three
                // pages has two of them, because its first piece is not marked as continued.
                fragments += band->continued ? 1 : 0;
            }
        }
        // 150 lines of 3.2 mm need three pages; the long band starts right under the first record.
        QCOMPARE(document.pageCount(), 3);
        QCOMPARE(fragments, 2);
        // Comparing the whole sequence catches a line lost, doubled or out of order at either cut.
        QCOMPARE(printed, QStringList() << "curto" << paragraphs << "depois");
        // Headers end at 45 mm, then come the group header with 5 and the first record with 11, so
        // the long band starts at 61 mm. Moving it to a fresh page first would not have avoided
        // the split.
        QCOMPARE(document.pages.at(0).bandsNamed("DT").at(1)->top, 45.0 + 5.0 + 11.0);
        QCOMPARE(document.pages.at(1).bandsNamed("DT").at(0)->top, 45.0);
    }

    void bandWhoseMarginDoesNotFitIsSplit()
    {
        // The first detail of a page, its lines filling the 224.4 mm under the headers but for
        // the 5 mm the band keeps below its text: it is split rather than printed past the margin.
        TextMeasure measure;
        const double lineHeight = measure.lineHeight(ReportFont {QStringLiteral("Arial"), 8.0, false});
        // Takes as many whole lines as fit under the 1 mm above the text. The check that follows
        // makes sure that the lines plus the 5 mm below them exceed the space; otherwise the band
        // would fit and the case would not be tested.
        const int count = static_cast<int>(std::floor((224.4 - 1.0) / lineHeight));
        QVERIFY(1.0 + count * lineHeight + 5.0 > 224.4);
        QStringList paragraphs;
        for (int i = 1; i <= count; ++i) {
            paragraphs << QStringLiteral("Linha %1").arg(i);
        }
        TestReport report({{1, paragraphs.join("\r\n")}});
        // Leaves the full 224.4 mm to the detail; a group header would take 5 mm of it and shift
        // the limit being tested.
        report.band(ReportBand::Kind::GroupHeader)->setEnabled(false);
        const ReportDocument document = ReportLayout(&measure).layout(report);

        QStringList printed;
        for (const ReportPage& page : document.pages) {
            QVERIFY(bottomOf(page) <= PageBottom + 1e-9);
            for (const PageItem* item : page.itemsNamed("Texto")) {
                printed << item->lines;
            }
        }
        QCOMPARE(printed, paragraphs);
        QCOMPARE(document.pages.at(1).bandsNamed("DT").size(), size_t(1));
        QVERIFY(document.pages.at(1).bandsNamed("DT").front()->continued);
    }

    // A handler that clears its print flag suppresses that band alone, and it is still called for
    // the next record: 2 groups of 3 records give 6 calls.
    void beforePrintCanLeaveABandOut()
    {
        TestReport report(records(2, 3));
        report.skipDetails = true;
        const ReportDocument document = ReportLayout().layout(report);

        QCOMPARE(report.detailsSeen, 6);
        QVERIFY(document.pages.at(0).bandsNamed("DT").empty());
        // The child band follows its parent's place in the order even when the parent stays out.
        QCOMPARE(document.pages.at(0).bandsNamed("DT_CHILD").size(), size_t(6));
    }

    // With no records there is no group to open or close, so neither the group header nor the
    // footer appears and the footer's handler is not called. The report's own handler still runs.
    void emptyDataSetPrintsHeadersAndSummary()
    {
        TestReport report({});
        const ReportDocument document = ReportLayout().layout(report);

        QCOMPARE(document.pageCount(), 1);
        QCOMPARE(bandNames(document.pages.at(0)), QStringList({"PH", "AFTER_OFF", "COL", "SUM"}));
        QCOMPARE(report.log, QStringList({"REPORT"}));
    }

    // The page opened for the summary alone gets the full set of page and column headers, and its
    // number goes on from the page before.
    void summaryGoesToANewPageWhenFull()
    {
        // 45 + 5 + 19 x 11 + 6 = 265.0 mm: 4.4 mm left, too little for the 15 mm summary.
        TestReport report(records(1, 19));
        const ReportDocument document = ReportLayout().layout(report);

        QCOMPARE(document.pageCount(), 2);
        QCOMPARE(bandNames(document.pages.at(0)).constLast(), QStringLiteral("GF"));
        QCOMPARE(bandNames(document.pages.at(1)), QStringList({"PH", "AFTER_OFF", "COL", "SUM"}));
        QCOMPARE(document.pages.at(1).findItem("Pagina")->text(), QStringLiteral("Página: 2"));
    }

    // Neither the report nor the ReportLayout object may carry state from one run into the next:
    // the second run has to begin at the first record again, although the first run went through
    // them all.
    void runsAgainToTheSamePages()
    {
        TestReport report(records(2, 30));
        ReportLayout layout;
        const ReportDocument first = layout.layout(report);
        const ReportDocument second = layout.layout(report);
        QCOMPARE(second.pageCount(), first.pageCount());
        for (int p = 0; p < first.pageCount(); ++p) {
            QCOMPARE(bandNames(second.pages.at(p)), bandNames(first.pages.at(p)));
        }
    }

    // At 8 pt, four "a" or "b" take about 6.3 mm and a blank about 0.8. So "aaaa bbbb" is about
    // 13.3 mm and fits in 14, while two more blanks bring it to about 14.9 and force a break.
    void wrapping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("fits") << "Caneta azul" << 100.0 << QStringList({"Caneta azul"});
        QTest::newRow("at blanks") << "aaaa bbbb cccc" << 14.0 << QStringList({"aaaa bbbb", "cccc"});
        QTest::newRow("line breaks") << "um\r\ndois\ntrês\rquatro" << 100.0
                                     << QStringList({"um", "dois", "três", "quatro"});
        QTest::newRow("empty line kept") << "um\r\n\r\ndois" << 100.0 << QStringList({"um", "", "dois"});
        // An "m" is about 2.35 mm wide, so four take 9.4 mm and a fifth would pass 10. A word with
        // no blank to break at is cut there.
        QTest::newRow("long word cut") << "mmmmmmmmmmmm" << 10.0 << QStringList({"mmmm", "mmmm", "mmmm"});
        // An empty text gives no lines at all, not one empty line, whereas an empty line between
        // two others is kept.
        QTest::newRow("empty") << "" << 100.0 << QStringList();
        // Blanks stay as stored, except where a line breaks.
        QTest::newRow("leading blanks") << "  Caneta" << 100.0 << QStringList({"  Caneta"});
        QTest::newRow("runs of blanks") << "a   b\r\n c" << 100.0 << QStringList({"a   b", " c"});
        QTest::newRow("leading blanks wrapped") << "  aaaa bbbb cccc" << 14.0 << QStringList({"  aaaa", "bbbb cccc"});
        QTest::newRow("blanks at a break") << "aaaa   bbbb cccc" << 14.0 << QStringList({"aaaa", "bbbb cccc"});
        // A trailing line that holds nothing but blanks is dropped like an empty one, so it adds
        // no height to a stretching band.
        QTest::newRow("blank lines at the end") << "um\r\n   \r\n" << 100.0 << QStringList({"um"});
    }

    void wrapping()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(QStringList, lines);
        TextMeasure measure;
        const ReportFont font {QStringLiteral("Arial"), 8.0, false};
        QCOMPARE(measure.wrap(font, text, width), lines);
    }

    void arialHasItsMetrics()
    {
        // Liberation Sans stands in for Arial with the same widths: 8 pt "0" is 0.556 em wide.
        TextMeasure measure;
        // Ten digits make the rounding of a single glyph less visible. The expected width is 10 x
        // 0.556 x 8 pt, turned into millimetres by 25.4 / 72, about 15.69 mm; on failure the
        // measured value is printed.
        const double digit
            = measure.width(ReportFont {QStringLiteral("Arial"), 8.0, false}, QStringLiteral("0000000000"));
        QVERIFY2(qAbs(digit - 10 * 0.556 * 8.0 * 25.4 / 72.0) < 0.05, qPrintable(QString::number(digit)));
    }
};

// The test class is declared in a .cpp file, so the moc output included after this line has to be
// compiled into the same unit, or its meta-object would be undefined at link time.
QTEST_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"
