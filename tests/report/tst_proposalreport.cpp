/*
 * Lays out the proposal report from processes built in memory and from fixture files, then checks
 * the resulting page model: texts, band order, positions, page breaks and totals. Most tests make
 * a list of items, have ProcessFixture turn it into a dataset, pass that through TQRP_Propostas
 * (loadProcess, then prepare) and read bands and items back by name. Some go on to paint the
 * document as an image or as a PDF, whose extracted text is checked only where pdftotext is
 * installed. The fixed clock set in initTestCase is the one state the tests share.
 */
#include "support/PdfText.h"
#include "support/ProcessFixture.h"

#include "report/ProposalFileReport.h"
#include "report/ReportPainter.h"
#include "report/TextMeasure.h"
#include "report/UNT_QRP_Propostas.h"

#include "data/ClientDataSet.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using ProcessFixture::Item;
using ProcessFixture::Purpose;

// pdfText_data passes whole item lists as a data column, and QTest stores and fetches column
// values by their meta type.
Q_DECLARE_METATYPE(QList<Item>)

namespace {

// Lowest position a band or item may reach, in millimetres from the top of the page: 279.4 of page
// height less a margin of 10 gives 269.4. The checks add 1e-6 because band positions are sums of
// doubles.
constexpr double PageBottom = 279.4 - 10.0;

// The callers pass 0 for a Cotacao and 1 for a Licitacao. Two captions carry outer blanks on
// purpose: purpose() expects them without, so removing the blanks here would leave the trimming
// untested.
ProposalReportHeader headerFor(int finalidade)
{
    // Captions as the window shows them; the report trims them.
    return {finalidade, QStringLiteral(" Prefeitura Municipal de Vale Verde "), QStringLiteral("Vale Verde"),
            QStringLiteral("12.345.678/0001-95"), QStringLiteral(" Menor preço por lote")};
}

// Takes a dataset that the caller may have changed first, as longObjectLosesNothing does with a
// long object. loadProcess has to come before prepare, which lays out what was loaded.
ReportDocument runReport(ClientDataSet& processo, int finalidade)
{
    TQRP_Propostas report;
    report.loadProcess(processo, headerFor(finalidade));
    return report.prepare();
}

// Builds the dataset from the items and derives the header's finalidade from the purpose, so that
// the two cannot disagree. The dataset ends with this call; a test that needs it afterwards has to
// make its own.
ReportDocument runReport(Purpose purpose, const QString& tipoApuracao, const QList<Item>& items)
{
    const auto processo = ProcessFixture::make(purpose, tipoApuracao, items);
    return runReport(*processo, purpose == Purpose::Cotacao ? 0 : 1);
}

// Collects the texts page by page. An item that is repeated on several pages gives one entry for
// each, and a name that was not printed gives an empty list, so comparing with an empty list
// checks for absence.
QStringList texts(const ReportDocument& document, const QString& name)
{
    QStringList result;
    for (const ReportPage& page : document.pages) {
        for (const PageItem* item : page.itemsNamed(name)) {
            result << item->text();
        }
    }
    return result;
}

// Counts placements, not distinct bands: a band that is printed again on each of three pages
// counts three times. Comparing with 0 therefore proves that the band appears nowhere in the
// document.
int bandCount(const ReportDocument& document, const QString& name)
{
    int count = 0;
    for (const ReportPage& page : document.pages) {
        count += static_cast<int>(page.bandsNamed(name).size());
    }
    return count;
}

// Positions come from adding band heights, and a sum such as 10.0 + 32.8 need not equal 42.8 to
// the last bit. The tolerance is absolute, which suits values of at most a few hundred
// millimetres.
bool near(double a, double b)
{
    return qAbs(a - b) < 1e-6;
}

// Gives the failure message of COMPARE_RECT the four values in the order in which its arguments
// are written, so that a measured rectangle can be compared with the expected one at a glance.
QString rectText(const QRectF& r)
{
    return QStringLiteral("%1, %2, %3, %4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

// A macro and not a function, because QVERIFY2 returns from the function it stands in and reports
// its own line: this way a mismatch ends the test itself and names the failing call. The first
// argument is evaluated several times, so it must have no side effects.
#define COMPARE_RECT(actual, l, t, w, h)                                                                               \
    QVERIFY2(near((actual).left(), l) && near((actual).top(), t) && near((actual).width(), w)                          \
                 && near((actual).height(), h),                                                                        \
             qPrintable(rectText(actual)))

// Marks the quantity as null, which is a different case from a quantity of 0;
// zeroPriceAndItemsWithoutQuantity uses both. The item is taken by value, so the caller's one
// stays unchanged.
Item withoutQuantity(Item item)
{
    item.quantidadeNula = true;
    return item;
}

Item described(Item item, const QString& description)
{
    item.descricao = description;
    return item;
}

// The arguments are lot, item number, quantity and unit price. Lot 1 comes to 10 x 2,50 + 3 x 1,10
// = 28,30 and lot 2 to 1 x 100,00 + 4 x 0,25 = 101,00, together 129,30. lotGrouping, pdfText and
// processDataSetIsLeftAsItWas rely on these numbers.
QList<Item> twoLots()
{
    return {ProcessFixture::item(1, 1, 10, 2.5), ProcessFixture::item(1, 2, 3, 1.1), ProcessFixture::item(2, 3, 1, 100),
            ProcessFixture::item(2, 4, 4, 0.25)};
}

// An object of numbered clauses, cut to about size characters.
QString objectText(int size)
{
    // The clause numbers make the stretches of text differ, so that a lost, repeated or swapped
    // piece shows when the printed lines are compared with the whole.
    QString text;
    for (int i = 1; text.size() < size; ++i) {
        text += QStringLiteral("Cláusula %1: aquisição de gêneros alimentícios, material de limpeza e de expediente "
                               "para as escolas da rede municipal de ensino. ")
                    .arg(i);
    }
    // The cut may fall inside a word. When it falls right after a blank, trimming makes the result
    // one character shorter than size.
    return text.left(size).trimmed();
}

// Three lots of eight items; item i proposes 2 at i,00: lot totals 72,00, 200,00 and 328,00.
QList<Item> threeLots()
{
    QList<Item> items;
    for (int i = 1; i <= 24; ++i) {
        // Integer division assigns the lots: item 8 gives 1 + 7 / 8 = 1 and item 9 gives 1 + 8 / 8
        // = 2.
        items.append(ProcessFixture::item(1 + (i - 1) / 8, i, 2, i));
    }
    return items;
}

// The file lives in the caller's temporary directory and goes away with it, so dir must outlast
// every use of the returned path. A failed write gives an empty path, with the reason in the test
// log.
QString pdfOf(const ReportDocument& document, const QTemporaryDir& dir)
{
    const QString file = dir.filePath(QStringLiteral("relatorio.pdf"));
    QString error;
    if (!ReportPainter::writePdf(document, file, &error)) {
        qWarning() << error;
        return {};
    }
    return file;
}

} // namespace

// Holds no data of its own: each test builds its document anew and can run alone. A slot whose
// name ends in _data fills the table for the slot of the same name without that ending, which
// QTest then runs once per row.
class TestProposalReport : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this once before the first test. The report prints the time of its run, so
    // without a fixed clock the exact QRS_Data text in positionsInMillimetres could not be
    // compared.
    void initTestCase() { Clock::setFixed(ProcessFixture::RunDateTime); }

    // The two purposes differ in title, in the caption over the process quantity, in number, in
    // whether the date carries a time, and in whether the band with the process data is printed at
    // all.
    void purpose_data()
    {
        QTest::addColumn<int>("purpose");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("quantityCaption");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("processBand");
        QTest::newRow("cotacao") << int(Purpose::Cotacao) << "COTAÇÃO DE PREÇOS"
                                 << "da Cotação"
                                 << "000123 / 2026"
                                 << "10/03/2026" << false;
        QTest::newRow("licitacao") << int(Purpose::Licitacao) << "PROCESSO LICITATÓRIO"
                                   << "do Processo"
                                   << "000045 / 2026"
                                   << "10/03/2026 14:30:00" << true;
    }

    // Compares the header and item texts for both purposes, using three items of one lot. They
    // must fit on one page, since the header checks look at the first page only.
    void purpose()
    {
        QFETCH(int, purpose);
        QFETCH(QString, title);
        QFETCH(QString, quantityCaption);
        QFETCH(QString, number);
        QFETCH(QString, date);
        QFETCH(bool, processBand);
        // The second item has a proposed quantity of 0 and must be left out, while the third keeps
        // its own number 00003 instead of moving up to 00002.
        const ReportDocument document = runReport(
            Purpose(purpose), QStringLiteral("1"),
            {ProcessFixture::item(1, 1, 10, 2.5), ProcessFixture::item(1, 2, 0, 0), ProcessFixture::item(1, 3, 2, 7)});

        QCOMPARE(document.pageCount(), 1);
        const ReportPage& page = document.pages.front();
        QCOMPARE(page.findItem("QRL_Titulo1")->text(), title);
        QCOMPARE(page.findItem("QRL_Titulo2")->text(), QStringLiteral("Propostas de Preços"));
        QCOMPARE(page.findItem("QRL_QuantidadeProduto1")->text(), QStringLiteral("Quantidade"));
        QCOMPARE(page.findItem("QRL_QuantidadeProduto")->text(), quantityCaption);
        QCOMPARE(page.findItem("QRE_NRO_Processo")->text(), number);
        QCOMPARE(page.findItem("QRT_DAT_Processo")->text(), date);
        QCOMPARE(page.findItem("QRT_DES_TipoEntidade")->text(), QStringLiteral("Prefeitura Municipal de Vale Verde"));
        QCOMPARE(page.findItem("QRT_NRO_CGC")->text(), QStringLiteral("12.345.678/0001-95"));
        QCOMPARE(page.findItem("QRT_DES_TipoApuracao")->text(), QStringLiteral("Menor preço por lote"));
        QCOMPARE(page.findItem("QRT_DES_Objeto")->text(),
                 QStringLiteral("Aquisição de material de expediente para as escolas municipais."));
        QCOMPARE(page.findItem("QRT_DES_Fornecedor")->text(), QStringLiteral("Papelaria Central Ltda"));
        QCOMPARE(page.findItem("QRT_COD_Fornecedor")->text(), QStringLiteral("11222333000181"));
        // CHB_DadosProcesso belongs to the Licitacao alone, so its fields are looked up only when
        // the row expects the band. The object band is printed for both purposes.
        QCOMPARE(page.bandsNamed("CHB_DadosProcesso").size(), size_t(processBand ? 1 : 0));
        QCOMPARE(page.bandsNamed("CHB_Objeto").size(), size_t(1));
        if (processBand) {
            QCOMPARE(page.findItem("QRT_DES_Modalidade")->text(), QStringLiteral("Pregão Presencial"));
            QCOMPARE(page.findItem("QRT_SEQ_Modalidade")->text(), QStringLiteral("000007"));
            QCOMPARE(page.findItem("QRT_DAT_Entrega")->text(), QStringLiteral("01/04/2026 09:00"));
            QCOMPARE(page.findItem("QRT_DAT_AberturaDoc")->text(), QStringLiteral("02/04/2026 10:15"));
            // The item has to be placed even though it has no date to show; its text is then
            // empty.
            QCOMPARE(page.findItem("QRT_DAT_AberturaProp")->text(), QString());
        }
        // Only the items with a proposed quantity are listed.
        QCOMPARE(texts(document, "QRT_NRO_Item"), QStringList({"00001", "00003"}));
        QCOMPARE(texts(document, "QRT_COD_Produto"), QStringList({"004001", "004003"}));
        QCOMPARE(texts(document, "QRT_QTD_Produto"), QStringList({"1.000,0000", "1.000,0000"}));
        // Quantities and unit prices are printed with four decimals, totals with two, with a comma
        // before them: 10 x 2,5 = 25,00 and 2 x 7 = 14,00 make the 39,00 at the end.
        QCOMPARE(texts(document, "QRT_QTD_Proposta"), QStringList({"10,0000", "2,0000"}));
        QCOMPARE(texts(document, "QRT_VLR_Proposta"), QStringList({"2,5000", "7,0000"}));
        QCOMPARE(texts(document, "QRT_VLR_TotalProposta"), QStringList({"25,00", "14,00"}));
        QCOMPARE(texts(document, "QRT_DES_Marca"), QStringList({"Escrevix", "Escrevix"}));
        QCOMPARE(texts(document, "QRL_ValorTotalProposta"), QStringList({"39,00"}));
    }

    // Grouping depends on purpose and code together: 2 groups a Cotacao but not a Licitacao, and 4
    // the other way round. The last row shows that the code is compared as it stands, since " 4"
    // with a leading blank does not group.
    void lotGrouping_data()
    {
        QTest::addColumn<int>("purpose");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("grouped");
        QTest::newRow("cotacao 2") << int(Purpose::Cotacao) << "2" << true;
        QTest::newRow("cotacao 4") << int(Purpose::Cotacao) << "4" << false;
        QTest::newRow("cotacao 5") << int(Purpose::Cotacao) << "5" << false;
        QTest::newRow("licitacao 4") << int(Purpose::Licitacao) << "4" << true;
        QTest::newRow("licitacao 2") << int(Purpose::Licitacao) << "2" << false;
        QTest::newRow("licitacao 5") << int(Purpose::Licitacao) << "5" << false;
        QTest::newRow("licitacao blank 4") << int(Purpose::Licitacao) << " 4" << false;
    }

    // Prints the same two lots with and without grouping. The four detail bands and the final
    // total must come out the same in both cases; only the lot header and footer differ.
    void lotGrouping()
    {
        QFETCH(int, purpose);
        QFETCH(QString, code);
        QFETCH(bool, grouped);
        const ReportDocument document = runReport(Purpose(purpose), code, twoLots());

        QCOMPARE(bandCount(document, "DTB_Propostas"), 4);
        if (grouped) {
            QCOMPARE(texts(document, "QRE_Lote"), QStringList({"0001 - Lote 1", "0002 - Lote 2"}));
            QCOMPARE(texts(document, "QRL_Lote"), QStringList({"Lote:", "Lote:"}));
            QCOMPARE(texts(document, "QRL_TotalLote"), QStringList({"Total do Lote:", "Total do Lote:"}));
            QCOMPARE(texts(document, "QRL_ValorTotalLote"), QStringList({"28,30", "101,00"}));
        } else {
            // Both bands are checked, since a footer could still be placed after its header was
            // suppressed.
            QCOMPARE(bandCount(document, "QRG_Lote"), 0);
            QCOMPARE(bandCount(document, "QRB_RodapeLote"), 0);
        }
        QCOMPARE(texts(document, "QRL_ValorTotalProposta"), QStringList({"129,30"}));
    }

    // Lot 1 adds ten times 0,10 and 1.234.567,89 to 1.234.568,89, lot 2 adds 1,01 and 20,25 to
    // 21,26, and lot 3 stays at 0,00. Together that is 1.234.590,15. Code 2 groups a Cotacao,
    // which makes the lot totals visible.
    void totalsExactToTheCent()
    {
        // Totals as recording rounds them: 3 x 0,335 = 1,01, 2 x 10,125 = 20,25, 7 x 0,0001 = 0,00.
        QList<Item> items;
        // Added up as doubles, ten times 0.1 comes to slightly less than 1; the lot total still
        // has to show exactly 1,00 for these items.
        for (int i = 1; i <= 10; ++i) {
            items.append(ProcessFixture::item(1, i, 1, 0.1));
        }
        items.append(ProcessFixture::item(1, 11, 1, 1234567.89));
        // 3 x 0.335 is 1.005, right on the border between two cents, and a double holds such a
        // value only approximately. The expected 1,01 requires that it is rounded up all the same.
        items.append(ProcessFixture::item(2, 12, 3, 0.335));
        items.append(ProcessFixture::item(2, 13, 2, 10.125));
        items.append(ProcessFixture::item(3, 14, 7, 0.0001));
        const auto processo = ProcessFixture::make(Purpose::Cotacao, QStringLiteral("2"), items);
        TQRP_Propostas report;
        report.loadProcess(*processo, headerFor(0));

        // A second run (printing after previewing) starts its sums from zero again.
        for (int run = 0; run < 2; ++run) {
            const ReportDocument document = report.prepare();
            QCOMPARE(texts(document, "QRL_ValorTotalLote"), QStringList({"1.234.568,89", "21,26", "0,00"}));
            QCOMPARE(texts(document, "QRL_ValorTotalProposta"), QStringList({"1.234.590,15"}));
            const QStringList totals = texts(document, "QRT_VLR_TotalProposta");
            // The first ten entries are the 0,10 items, so mid(10) starts at item 11. Index 11 in
            // the next check is item 12, whose unit price keeps the decimals that its total loses.
            QCOMPARE(totals.mid(10), QStringList({"1.234.567,89", "1,01", "20,25", "0,00"}));
            QCOMPARE(texts(document, "QRT_VLR_Proposta").at(11), QStringLiteral("0,3350"));
        }
    }

    // A price of 0 counts as a proposal, a missing quantity does not. Item 1 is listed with 0,00,
    // item 2 is dropped for its quantity of 0 in spite of its price, item 3 for its null quantity,
    // and item 4 gives 2,5 x 3,3333 = 8,33325, printed as 8,33.
    void zeroPriceAndItemsWithoutQuantity()
    {
        const ReportDocument document
            = runReport(Purpose::Licitacao, QStringLiteral("1"),
                        {ProcessFixture::item(1, 1, 5, 0), ProcessFixture::item(1, 2, 0, 9),
                         withoutQuantity(ProcessFixture::item(1, 3)), ProcessFixture::item(1, 4, 2.5, 3.3333)});

        QCOMPARE(texts(document, "QRT_NRO_Item"), QStringList({"00001", "00004"}));
        QCOMPARE(texts(document, "QRT_QTD_Proposta"), QStringList({"5,0000", "2,5000"}));
        QCOMPARE(texts(document, "QRT_VLR_Proposta"), QStringList({"0,0000", "3,3333"}));
        QCOMPARE(texts(document, "QRT_VLR_TotalProposta"), QStringList({"0,00", "8,33"}));
        QCOMPARE(texts(document, "QRL_ValorTotalProposta"), QStringList({"8,33"}));
    }

    // Neither item is given a quantity or price, so nothing is listed. Code 4 would group a
    // Licitacao by lot, yet no lot band may appear either: a lot without listed items prints
    // neither header nor footer.
    void noItemPrintsHeadersAndZero()
    {
        const ReportDocument document = runReport(Purpose::Licitacao, QStringLiteral("4"),
                                                  {ProcessFixture::item(1, 1), ProcessFixture::item(2, 2)});

        QCOMPARE(document.pageCount(), 1);
        QStringList bands;
        for (const PlacedBand& band : document.pages.front().bands) {
            bands << band.name;
        }
        // Comparing the complete list of names checks order and absence at once, so a stray
        // detail, lot or marca band would fail here.
        QCOMPARE(bands,
                 QStringList({"PHB_Propostas", "CHB_DadosProcesso", "CHB_Objeto", "CHB_Propostas", "SUB_Propostas"}));
        const ReportPage& page = document.pages.front();
        QCOMPARE(page.findItem("QRL_Titulo1")->text(), QStringLiteral("PROCESSO LICITATÓRIO"));
        QCOMPARE(page.findItem("QRL_ValorTotalProposta")->text(), QStringLiteral("0,00"));
        QCOMPARE(page.findItem("QRL_AssinaturaResponsavel")->text(), QStringLiteral("Assinatura do responsável:"));
        // Without any proposal the headers still name the process and the supplier.
        const QList<std::pair<const char*, QString>> header
            = {{"QRT_DES_TipoEntidade", QStringLiteral("Prefeitura Municipal de Vale Verde")},
               {"QRT_DES_Municipio", QStringLiteral("Vale Verde")},
               {"QRT_NRO_CGC", QStringLiteral("12.345.678/0001-95")},
               {"QRE_NRO_Processo", QStringLiteral("000045 / 2026")},
               {"QRT_DAT_Processo", QStringLiteral("10/03/2026 14:30:00")},
               {"QRT_DES_TipoApuracao", QStringLiteral("Menor preço por lote")},
               {"QRT_DES_Modalidade", QStringLiteral("Pregão Presencial")},
               {"QRT_SEQ_Modalidade", QStringLiteral("000007")},
               {"QRT_DAT_Entrega", QStringLiteral("01/04/2026 09:00")},
               {"QRT_DES_Objeto", QStringLiteral("Aquisição de material de expediente para as escolas municipais.")},
               {"QRT_DES_Fornecedor", QStringLiteral("Papelaria Central Ltda")},
               {"QRT_COD_Fornecedor", QStringLiteral("11222333000181")}};
        for (const auto& [name, text] : header) {
            QCOMPARE(page.findItem(name)->text(), text);
        }
    }

    // Pins the layout down to the tenth of a millimetre. One item of a Licitacao grouped by lot is
    // the smallest input that places each of the bands in the table below exactly once on a single
    // page.
    void positionsInMillimetres()
    {
        const ReportDocument document
            = runReport(Purpose::Licitacao, QStringLiteral("4"), {ProcessFixture::item(1, 7, 1, 2)});
        QCOMPARE(document.pageCount(), 1);
        const ReportPage& page = document.pages.front();
        QCOMPARE(page.number, 1);

        // Name, top and height. Each band starts where the one before it ends: 10.0 + 32.8 = 42.8,
        // then 42.8 + 10.3 = 53.1, and so on. Changing one height therefore moves the tops of all
        // bands below it, and the item rectangles further down with them.
        const QList<std::tuple<QString, double, double>> bands
            = {{"PHB_Propostas", 10.0, 32.8}, {"CHB_DadosProcesso", 42.8, 10.3}, {"CHB_Objeto", 53.1, 5.3},
               {"CHB_Propostas", 58.4, 15.6}, {"QRG_Lote", 74.0, 5.6},           {"DTB_Propostas", 79.6, 4.8},
               {"CHB_Marca", 84.4, 4.8},      {"CHB_Especificacao", 89.2, 4.8},  {"ChildBand1", 94.0, 0.8},
               {"QRB_RodapeLote", 94.8, 6.9}, {"SUB_Propostas", 101.7, 21.4}};
        QCOMPARE(page.bands.size(), size_t(bands.size()));
        for (qsizetype i = 0; i < bands.size(); ++i) {
            const auto& [name, top, height] = bands.at(i);
            QCOMPARE(page.bands.at(size_t(i)).name, name);
            QVERIFY2(near(page.bands.at(size_t(i)).top, top) && near(page.bands.at(size_t(i)).height, height),
                     qPrintable(name));
        }

        // Left, top, width and height, measured from the corner of the page and not from the band:
        // QRT_NRO_Item at 80.1 stands 0.5 below the top of its band at 79.6.
        COMPARE_RECT(page.findItem("QRL_Entidade")->rect, 11.3, 10.3, 14.0, 4.2);
        COMPARE_RECT(page.findItem("QRS_Pagina")->rect, 170.1, 10.3, 35.2, 4.2);
        COMPARE_RECT(page.findItem("QRH_Cabecalho1")->rect, 10.0, 25.3, 195.8, 0.8);
        COMPARE_RECT(page.findItem("QRE_NRO_Processo")->rect, 25.9, 37.8, 23.8, 4.2);
        COMPARE_RECT(page.findItem("QRT_DAT_AberturaProp")->rect, 174.3, 48.1, 30.4, 4.2);
        COMPARE_RECT(page.findItem("QRT_DES_Objeto")->rect, 22.7, 53.6, 182.0, 4.2);
        COMPARE_RECT(page.findItem("QRL_QuantidadeProduto")->rect, 117.4, 69.0, 21.2, 4.0);
        COMPARE_RECT(page.findItem("QRE_Lote")->rect, 20.6, 74.5, 184.2, 4.2);
        COMPARE_RECT(page.findItem("QRT_NRO_Item")->rect, 11.3, 80.1, 9.3, 4.0);
        COMPARE_RECT(page.findItem("QRT_VLR_TotalProposta")->rect, 184.1, 80.1, 21.2, 4.0);
        COMPARE_RECT(page.findItem("QRT_DES_Especificacao")->rect, 34.3, 89.7, 169.3, 4.0);
        COMPARE_RECT(page.findItem("QRH_Especificacao")->rect, 10.0, 94.0, 195.8, 0.8);
        COMPARE_RECT(page.findItem("QRL_ValorTotalLote")->rect, 172.5, 95.9, 32.8, 4.5);
        COMPARE_RECT(page.findItem("QRH_Assinatura")->rect, 54.5, 121.8, 86.3, 0.3);

        QCOMPARE(page.findItem("QRS_Pagina")->text(), QStringLiteral("Página: 1"));
        // This is the time to which initTestCase fixed the clock.
        QCOMPARE(page.findItem("QRS_Data")->text(), QStringLiteral("17/12/2026 14:05:09"));
        QCOMPARE(page.findItem("QRH_Cabecalho")->kind, PageItemKind::DottedLine);
        QCOMPARE(page.findItem("QRH_Especificacao")->kind, PageItemKind::DottedLine);
        QCOMPARE(page.findItem("QRH_Assinatura")->kind, PageItemKind::Rectangle);
        QCOMPARE(page.findItem("QRH_Proposta")->kind, PageItemKind::Line);

        // Name, point size, bold and horizontal alignment; the family is Arial for all of them.
        // The alignment is compared as a whole, so an additional vertical flag on an item would
        // fail the check.
        const QList<std::tuple<QString, double, bool, Qt::Alignment>> fonts
            = {{"QRL_Titulo1", 9.0, true, Qt::AlignHCenter},
               {"QRL_Titulo2", 8.0, true, Qt::AlignHCenter},
               {"QRS_Data", 8.0, false, Qt::AlignRight},
               {"QRL_Municipio", 9.0, false, Qt::AlignLeft},
               {"QRL_Proposta", 8.0, false, Qt::AlignHCenter},
               {"QRT_NRO_Item", 8.0, false, Qt::AlignHCenter},
               {"QRT_QTD_Produto", 8.0, false, Qt::AlignRight},
               {"QRL_Marca", 9.0, false, Qt::AlignLeft},
               {"QRT_DES_Marca", 8.0, false, Qt::AlignLeft},
               {"QRL_TotalLote", 10.0, true, Qt::AlignRight},
               {"QRL_AssinaturaResponsavel", 10.0, false, Qt::AlignLeft}};
        for (const auto& [name, size, bold, alignment] : fonts) {
            const PageItem* item = page.findItem(name);
            QVERIFY2(item->font.family == "Arial" && item->font.pointSize == size && item->font.bold == bold
                         && item->alignment == alignment,
                     qPrintable(name));
        }
        QCOMPARE(page.findItem("QRL_Municipio")->text(), QStringLiteral("Municipío:"));
        QCOMPARE(page.findItem("QRL_Proposta")->text(), QStringLiteral("P R O P O S T A"));
    }

    // Covers two ways of growing: thirty descriptions that wrap to two lines and raise their
    // detail bands, and one specification of 120 lines that has to be split between pages.
    void longTextsStretchOverPageBreaks()
    {
        TextMeasure measure;
        const ReportFont font {QStringLiteral("Arial"), 8.0, false};
        const QString description = QStringLiteral("Papel sulfite branco formato A4 gramatura 75 g/m2 caixa com "
                                                   "dez resmas de quinhentas folhas cada");
        QStringList specLines;
        for (int i = 1; i <= 120; ++i) {
            specLines << QStringLiteral("%1. Requisito técnico número %1 do item.").arg(i);
        }
        QList<Item> items;
        for (int i = 1; i <= 30; ++i) {
            // Items 1 to 15 give 1 + i / 16 = 1 and items 16 to 30 give 2, hence the two lot
            // headers expected below.
            items.append(ProcessFixture::item(1 + i / 16, i, 1, 1));
            items.back().descricao = description;
        }
        // Index 20 is item 21, in the middle of the second lot, so the long text has other items
        // before and after it. The lines are joined with CR LF but must be printed without either
        // character.
        items[20].especificacao = specLines.join(QStringLiteral("\r\n"));
        const ReportDocument document = runReport(Purpose::Licitacao, QStringLiteral("4"), items);

        QVERIFY(document.pageCount() >= 3);
        // Measures the description as the report should wrap it, at a width of 81.8 mm. The check
        // for exactly two lines makes sure that the stretching is really put to the test.
        const int descriptionLines = static_cast<int>(measure.wrap(font, description, 81.8).size());
        QCOMPARE(descriptionLines, 2);
        QStringList printedSpec;
        int lotHeaders = 0;
        for (const ReportPage& page : document.pages) {
            QCOMPARE(page.bands.at(0).name, QStringLiteral("PHB_Propostas"));
            QVERIFY(near(page.bands.at(0).top, 10.0));
            // On each page of a Licitacao the page header, the process data and the object come
            // first, which puts the column titles at index 3. They have to be repeated after every
            // page break.
            QCOMPARE(page.bands.at(3).name, QStringLiteral("CHB_Propostas"));
            const PlacedBand& last = page.bands.back();
            QVERIFY(last.top + last.height <= PageBottom + 1e-6);
            for (const PlacedBand* detail : page.bandsNamed("DTB_Propostas")) {
                // The unstretched band is 4.8 high around a text of 4.0, so it keeps 0.8 of
                // spacing and replaces the 4.0 by the height of the wrapped lines.
                QVERIFY(near(detail->height, 4.8 + descriptionLines * measure.lineHeight(font) - 4.0));
            }
            for (const PageItem* spec : page.itemsNamed("QRT_DES_Especificacao")) {
                // The specification items of the other products have the same name, so the wording
                // picks out the pieces of the long one. They are collected in page order; each
                // requirement fits on one printed line, which allows the comparison with
                // specLines.
                if (spec->text().contains("Requisito")) {
                    printedSpec << spec->lines;
                }
            }
            // Counted over all pages: a lot that runs on over a page break must not print its
            // header again.
            lotHeaders += static_cast<int>(page.bandsNamed("QRG_Lote").size());
        }
        // The "Especificação" text runs on over the page break, every line once and in order.
        QCOMPARE(printedSpec, specLines);
        QCOMPARE(lotHeaders, 2);
        QCOMPARE(bandCount(document, "DTB_Propostas"), 30);
        QCOMPARE(texts(document, "QRL_ValorTotalProposta"), QStringList({"30,00"}));
        QCOMPARE(texts(document, "QRS_Pagina").constLast(), QStringLiteral("Página: %1").arg(document.pageCount()));
    }

    // Compares the painted image with the positions in the model: ink where items are placed, none
    // in the margins or below the last band.
    void paintsWhereTheModelSays()
    {
        const ReportDocument document
            = runReport(Purpose::Cotacao, QStringLiteral("1"), {ProcessFixture::item(1, 1, 1, 2)});
        const int dpi = 150;
        const QImage image = ReportPainter::pageImage(document, 0, dpi);
        // 215.9 x 279.4 mm are 8.5 x 11 inches, so at 150 dpi the image has 1275 x 1650 pixels.
        QCOMPARE(image.size(), QSize(qRound(215.9 / 25.4 * dpi), qRound(279.4 / 25.4 * dpi)));
        const auto px = [&](double mm) { return qRound(mm / 25.4 * dpi); };
        // Counts the pixels darker than middle grey in a rectangle given in millimetres, both
        // edges included. The right and bottom ends are limited to the image because the full page
        // width maps to pixel 1275, one past the last column. The left and top ends are not
        // limited, so they must not be negative.
        const auto darkIn = [&](const QRectF& mm) {
            int dark = 0;
            for (int y = px(mm.top()); y <= std::min(px(mm.bottom()), image.height() - 1); ++y) {
                for (int x = px(mm.left()); x <= std::min(px(mm.right()), image.width() - 1); ++x) {
                    dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
                }
            }
            return dark;
        };
        const ReportPage& page = document.pages.front();
        // The line under the page header runs across the whole band; the margins stay blank.
        const QRectF line = page.findItem("QRH_Cabecalho1")->rect;
        // Two samples of one millimetre, close to either end, are enough to show that the line is
        // drawn over its whole width and not just begun.
        QVERIFY(darkIn(QRectF(line.left() + 1, line.top(), 1, line.height())) > 0);
        QVERIFY(darkIn(QRectF(line.right() - 2, line.top(), 1, line.height())) > 0);
        QVERIFY(darkIn(page.findItem("QRL_Titulo1")->rect) > 0);
        // Stops at 9.5, half a millimetre short of the 10 mm margin, so that pixels at the very
        // edge of the content do not count as ink in the margin.
        QCOMPARE(darkIn(QRectF(0, 0, 215.9, 9.5)), 0);
        QCOMPARE(darkIn(QRectF(0, 0, 9.5, 279.4)), 0);
        const PlacedBand& last = page.bands.back();
        // Leaves one millimetre free below the last band and one above the end of the page, hence
        // the 2 taken off the height.
        QCOMPARE(darkIn(QRectF(0, last.top + last.height + 1, 215.9, 279.4 - last.top - last.height - 2)), 0);
    }

    // Rows on both sides of the point where the object gets too long to be repeated: 2000
    // characters are printed whole on each page, 6000 and more are printed once. The largest size
    // is used with both purposes.
    void longObjectLosesNothing_data()
    {
        QTest::addColumn<int>("purpose");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("repeated"); // whole on every page, as any ordinary object
        QTest::newRow("licitacao 2000") << int(Purpose::Licitacao) << 2000 << true;
        QTest::newRow("licitacao 6000") << int(Purpose::Licitacao) << 6000 << false;
        QTest::newRow("licitacao 7200") << int(Purpose::Licitacao) << 7200 << false;
        QTest::newRow("licitacao 20000") << int(Purpose::Licitacao) << 20000 << false;
        QTest::newRow("cotacao 7200") << int(Purpose::Cotacao) << 7200 << false;
        QTest::newRow("cotacao 20000") << int(Purpose::Cotacao) << 20000 << false;
    }

    // An object may be printed in two ways. A moderate one appears whole on each page; a very long
    // one runs over the first pages once and is then cut to a single line that points back to page
    // 1. Either way, no line of it and no item may be lost.
    void longObjectLosesNothing()
    {
        QFETCH(int, purpose);
        QFETCH(int, size);
        QFETCH(bool, repeated);
        const QString objeto = objectText(size);
        // Each purpose gets the code that groups it by lot, so that the three lot totals can be
        // checked in both cases.
        const auto processo = ProcessFixture::make(
            Purpose(purpose), purpose == int(Purpose::Cotacao) ? QStringLiteral("2") : QStringLiteral("4"),
            threeLots());
        // Has to happen before runReport, which loads the dataset into the report.
        ProcessFixture::setObject(*processo, objeto);
        const ReportDocument document = runReport(*processo, purpose == int(Purpose::Cotacao) ? 0 : 1);

        TextMeasure measure;
        // The reference for all comparisons below: the object wrapped with the same measuring
        // class in 9 point Arial at 182.0 mm, the width that positionsInMillimetres expects for
        // QRT_DES_Objeto. Another font or width here would break the lines elsewhere.
        const QStringList whole = measure.wrap({QStringLiteral("Arial"), 9.0, false}, objeto, 182.0);
        const QString mark = QStringLiteral(" … (texto completo na página 1)");
        QStringList printedWhole;
        int shortenedPages = 0;
        for (const ReportPage& page : document.pages) {
            const QString where = QStringLiteral("page %1").arg(page.number);
            // Nothing is printed below the bottom margin.
            for (const PlacedBand& band : page.bands) {
                QVERIFY2(band.top + band.height <= PageBottom + 1e-6, qPrintable(where + ' ' + band.name));
            }
            // Items are checked apart from their bands, since a text could reach further down than
            // the band that holds it.
            for (const PageItem& item : page.items) {
                QVERIFY2(item.rect.bottom() <= PageBottom + 1e-6, qPrintable(where + ' ' + item.name));
            }
            QCOMPARE(page.bands.front().name, QStringLiteral("PHB_Propostas"));
            QCOMPARE(page.findItem("QRS_Pagina")->text(), QStringLiteral("Página: %1").arg(page.number));
            // The column titles head every page that lists something, and no other.
            const bool body = !page.bandsNamed("DTB_Propostas").empty() || !page.bandsNamed("SUB_Propostas").empty();
            QCOMPARE(!page.bandsNamed("CHB_Propostas").empty(), body);

            const auto objectBands = page.bandsNamed("CHB_Objeto");
            QCOMPARE(objectBands.size(), size_t(1));
            const QStringList lines = page.findItem("QRT_DES_Objeto")->lines;
            if (repeated) {
                QCOMPARE(lines, whole);
            } else if (page.number == 1 || objectBands.front()->continued) {
                printedWhole << lines;
            } else {
                // Later pages name the object in one line and say where it is whole.
                ++shortenedPages;
                QCOMPARE(lines.size(), 1);
                QVERIFY2(lines.front().endsWith(mark), qPrintable(lines.front()));
                // Without the mark, what is left must be the beginning of the object's first
                // wrapped line, so the shortened text is a true extract and still recognizable.
                QVERIFY(whole.front().startsWith(lines.front().chopped(mark.size())));
                // 5.3 is the height of the object band with a single line, the same as in
                // positionsInMillimetres.
                QVERIFY(near(objectBands.front()->height, 5.3));
            }
        }
        if (!repeated) {
            QCOMPARE(printedWhole, whole);
            // Makes sure that the branch for shortened pages was reached at all; otherwise its
            // checks would pass without having run.
            QVERIFY(shortenedPages > 0);
        }

        QStringList numbers;
        for (int i = 1; i <= 24; ++i) {
            // Pads with zeros to five digits, as the report prints item numbers: 7 becomes 00007.
            numbers << QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
        }
        QCOMPARE(texts(document, "QRT_NRO_Item"), numbers);
        QCOMPARE(texts(document, "QRL_ValorTotalLote"), QStringList({"72,00", "200,00", "328,00"}));
        QCOMPARE(texts(document, "QRL_ValorTotalProposta"), QStringList({"600,00"}));

        // Returns instead of skipping: the checks on the page model have already passed by now,
        // and QSKIP would report the whole row as skipped.
        if (!PdfText::available()) {
            return;
        }
        QTemporaryDir dir;
        const QStringList pages = PdfText::pages(pdfOf(document, dir));
        QCOMPARE(pages.size(), document.pageCount());
        const QString text = PdfText::simplifiedLines(pages.join('\n'));
        const QStringList pdfLines = text.split('\n');
        for (int i = 1; i <= 24; ++i) {
            // Number, product code, description, process quantity, proposed quantity, unit price
            // and total. Item 7 reads 00007 004007 and ends in 2,0000 7,0000 14,00. Comparing full
            // lines also proves that the columns of one item stand on the same line of the PDF.
            const QString line = QStringLiteral("%1 %2 Caneta esferográfica azul 1.000,0000 2,0000 %3,0000 %4,00")
                                     .arg(numbers.at(i - 1))
                                     .arg(4000 + i, 6, 10, QLatin1Char('0'))
                                     .arg(i)
                                     .arg(2 * i);
            QVERIFY2(pdfLines.contains(line), qPrintable(line));
        }
        for (const char* total : {"Total do Lote: 72,00", "Total do Lote: 200,00", "Total do Lote: 328,00",
                                  "Total da Proposta: 600,00", "Assinatura do responsável:"}) {
            QVERIFY2(pdfLines.contains(total), qPrintable(total));
        }
        // Every line of the object is printed.
        for (const QString& line : whole) {
            // Searched for inside the text and not as a complete line, because other text may
            // stand beside the object. The line is simplified first, as the extracted text was.
            QVERIFY2(text.contains(line.simplified()), qPrintable(line));
        }
        QCOMPARE(text.contains(QStringLiteral("(texto completo na página 1)")), !repeated);
    }

    // With nothing to list, the object is the only long content: it fills page after page, and the
    // document ends on the page where the object ends. No page is left on which it would have to
    // be shortened.
    void longObjectWithoutProposals()
    {
        const auto processo = ProcessFixture::make(Purpose::Licitacao, QStringLiteral("4"),
                                                   {ProcessFixture::item(1, 1), ProcessFixture::item(2, 2)});
        const QString objeto = objectText(20000);
        ProcessFixture::setObject(*processo, objeto);
        const ReportDocument document = runReport(*processo, 1);

        TextMeasure measure;
        QStringList printed;
        for (const ReportPage& page : document.pages) {
            const PlacedBand& last = page.bands.back();
            QVERIFY(last.top + last.height <= PageBottom + 1e-6);
            QCOMPARE(page.findItem("QRE_NRO_Processo")->text(), QStringLiteral("000045 / 2026"));
            // Taken from each page without exception, unlike in longObjectLosesNothing. A
            // shortened or repeated object on any page would make the comparison with the wrapped
            // whole fail.
            printed << page.findItem("QRT_DES_Objeto")->lines;
        }
        QVERIFY(document.pageCount() >= 3);
        // The object whole once, then the column titles and the total on the page where it ends.
        QCOMPARE(printed, measure.wrap({QStringLiteral("Arial"), 9.0, false}, objeto, 182.0));
        QCOMPARE(bandCount(document, "CHB_Propostas"), 1);
        // Together with the count of 1 before it, this shows that the titles are missing on the
        // pages that hold only object text.
        QCOMPARE(document.pages.back().bandsNamed("CHB_Propostas").size(), size_t(1));
        QCOMPARE(texts(document, "QRL_ValorTotalProposta"), QStringList({"0,00"}));
    }

    // Leading and repeated blanks must survive both in the model and on paper. simplifiedLines
    // would hide any loss, so the PDF part measures distances between words instead.
    void blanksPrintedAsStored()
    {
        Item item = ProcessFixture::item(1, 1, 1, 1);
        item.marca = QStringLiteral("  ACME  Indústria   Ltda");
        item.descricao = QStringLiteral("Caneta   azul");
        item.especificacao = QStringLiteral("   Recuo de três\r\nDuas  linhas");
        const ReportDocument document = runReport(Purpose::Cotacao, QStringLiteral("1"), {item});
        QCOMPARE(texts(document, "QRT_DES_Marca"), QStringList({item.marca}));
        QCOMPARE(texts(document, "QRT_DES_Produto"), QStringList({item.descricao}));
        // The blanks stay as they are; only the CR LF between the two lines becomes a plain line
        // feed.
        QCOMPARE(texts(document, "QRT_DES_Especificacao"), QStringList({"   Recuo de três\nDuas  linhas"}));

        if (!PdfText::available()) {
            QSKIP("pdftotext is not installed");
        }
        // In the PDF each word stands as far from the column or the word before it as its blanks.
        QTemporaryDir dir;
        const QList<PdfText::Word> words = PdfText::words(pdfOf(document, dir));
        // The first word so written, on the line of the word beside when one is given.
        const auto word = [&](const QString& text, const PdfText::Word& beside = {}) {
            for (const PdfText::Word& found : words) {
                if (found.text == text && (beside.text.isEmpty() || qAbs(found.top - beside.top) < 1.0)) {
                    return found;
                }
            }
            return PdfText::Word {};
        };
        const PdfText::Word acme = word("ACME");
        TextMeasure measure;
        // Width of the given number of blanks in the 8 point font of the item texts, converted
        // from millimetres to the points in which the words are measured.
        const auto blanks = [&](int count) {
            return measure.width({QStringLiteral("Arial"), 8.0, false}, QString(count, ' ')) * 72.0 / 25.4;
        };
        // Left edge of the text column: the 10.0 margin plus 24.3 gives 34.3 mm, where
        // positionsInMillimetres expects QRT_DES_Especificacao, or about 97.2 points.
        const double column = (10.0 + 24.3) * 72.0 / 25.4;
        // Measured gap, expected gap and a name for the message. Leading blanks are measured from
        // the column edge, inner ones from the right end of the word before.
        const QList<std::tuple<double, double, const char*>> gaps
            = {{acme.left - column, blanks(2), "ACME"},
               {word("Indústria", acme).left - acme.right, blanks(2), "Indústria"},
               {word("Ltda", acme).left - word("Indústria", acme).right, blanks(3), "Ltda"},
               {word("Recuo").left - column, blanks(3), "Recuo"},
               {word("azul").left - word("Caneta").right, blanks(3), "azul"},
               {word("linhas").left - word("Duas").right, blanks(2), "linhas"}};
        for (const auto& [gap, expected, name] : gaps) {
            // A blank in 8 point Arial is more than 2 points wide, so a tolerance of 0.6 absorbs
            // rounding but still notices a single missing blank.
            QVERIFY2(qAbs(gap - expected) < 0.6,
                     qPrintable(
                         QStringLiteral("%1: %2 pt, expected %3 pt").arg(QLatin1String(name)).arg(gap).arg(expected)));
        }
    }

    // loadProcess reads a dataset that others keep using, so it has to work around an active
    // filter and put it back afterwards.
    void processDataSetIsLeftAsItWas()
    {
        auto processo = ProcessFixture::make(Purpose::Cotacao, QStringLiteral("2"), twoLots());
        // Limits the dataset to items 3 and 4 and moves the cursor, so that the report starts from
        // a state it must both ignore and restore.
        processo->setFilter(QStringLiteral("NRO_LOTE = 2"));
        processo->setFiltered(true);
        processo->last();

        TQRP_Propostas report;
        report.loadProcess(*processo, headerFor(0));

        // Every lot went into the report, whatever lot the item grid was limited to.
        QCOMPARE(report.CDS_Relatorio->recordCount(), 4);
        QVERIFY(processo->filtered());
        QCOMPARE(processo->filter(), QStringLiteral("NRO_LOTE = 2"));
        // Two records mean that the filter is in force again and not merely stored as text. Of the
        // visible items 3 and 4, the cursor is expected on item 3, whose total is 1 x 100 = 100.
        QCOMPARE(processo->recordCount(), 2);
        QCOMPARE(processo->recNo(), 1);
        QCOMPARE(processo->fieldByName("NRO_ITEM").asInteger(), 3);
        // Controls that stayed disabled would no longer follow the dataset after a report had been
        // loaded.
        QVERIFY(!processo->controlsDisabled());
        QCOMPARE(processo->fieldByName("VLR_TOTALPROPOSTA").asFloat(), 100.0);
    }

    // The entries in expected must match complete lines of the PDF, while those in absent may not
    // occur even as part of one. The absent captions belong to bands that the row must not print:
    // process data for a Cotacao, lot bands without grouping, lot and marca bands without items.
    void pdfText_data()
    {
        QTest::addColumn<int>("purpose");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QList<Item>>("items");
        QTest::addColumn<QStringList>("expected"); // lines, blanks collapsed
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("cotacao por lote")
            << int(Purpose::Cotacao) << "2" << twoLots()
            << QStringList({"COTAÇÃO DE PREÇOS", "Propostas de Preços",
                            "Item Código Descrição da Cotação Quantidade Vlr Unitário Valor Total",
                            "Entidade: Prefeitura Municipal de Vale Verde Página: 1", "CNPJ: 12.345.678/0001-95",
                            "Número: 000123 / 2026 Data: 10/03/2026 Tipo de Apuração: Menor preço por lote",
                            "Lote: 0001 - Lote 1", "Total do Lote: 28,30", "Lote: 0002 - Lote 2",
                            "Total do Lote: 101,00", "Total da Proposta: 129,30", "Assinatura do responsável:"})
            << QStringList({"Modalidade:", "Entrega:"});
        QTest::newRow("licitacao sem lote") << int(Purpose::Licitacao) << "5" << twoLots()
                                            << QStringList({"PROCESSO LICITATÓRIO", "Total da Proposta: 129,30"})
                                            << QStringList({"Lote:", "Total do Lote:"});
        QTest::newRow("sem itens") << int(Purpose::Licitacao) << "4" << QList<Item> {ProcessFixture::item(1, 1)}
                                   << QStringList({"PROCESSO LICITATÓRIO",
                                                   "Entidade: Prefeitura Municipal de Vale Verde Página: 1",
                                                   "Modalidade: Pregão Presencial Sequencial: 000007",
                                                   "Nome: Papelaria Central Ltda CNPJ: 11222333000181",
                                                   "Total da Proposta: 0,00", "Assinatura do responsável:"})
                                   << QStringList({"Lote:", "Marca:"});
        // An item with a quantity but a price of 0 has to reach the paper like any other, with its
        // zeros written out.
        QTest::newRow("preco zero") << int(Purpose::Cotacao) << "1"
                                    << QList<Item> {described(ProcessFixture::item(1, 9, 5, 0), "Borracha")}
                                    << QStringList({"00009 004009 Borracha 1.000,0000 5,0000 0,0000 0,00",
                                                    "Total da Proposta: 0,00"})
                                    << QStringList();
    }

    // Follows the report all the way to the PDF and reads it back, which also covers the painting
    // that the model checks leave out.
    void pdfText()
    {
        if (!PdfText::available()) {
            QSKIP("pdftotext is not installed");
        }
        QFETCH(int, purpose);
        QFETCH(QString, code);
        QFETCH(QList<Item>, items);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        QTemporaryDir dir;
        const ReportDocument document = runReport(Purpose(purpose), code, items);
        const QStringList pages = PdfText::pages(pdfOf(document, dir));
        // Also catches a failed extraction, which gives no pages at all, before the search for
        // lines starts.
        QCOMPARE(pages.size(), document.pageCount());
        const QStringList lines = PdfText::simplifiedLines(pages.join('\n')).split('\n');
        for (const QString& line : expected) {
            // The message adds the complete extracted text, because the missing line alone would
            // not show what was printed in its place.
            QVERIFY2(lines.contains(line), qPrintable(line + "\n---\n" + lines.join('\n')));
        }
        // The lines are joined again to search the whole document at once. The search is
        // case-sensitive, so "por lote" in the header does not count as the caption "Lote:".
        for (const QString& text : absent) {
            QVERIFY2(!lines.join('\n').contains(text), qPrintable(text));
        }
    }

    // The lot totals of the first row add up to its final total: 9.870,75 + 778,80 = 10.649,55.
    // The row without a total leaves that check out, and an empty list of lot totals demands that
    // none is printed.
    void fromFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("lotTotals");
        QTest::addColumn<QString>("total");
        QTest::addColumn<int>("items");
        QTest::newRow("licitacao por lote")
            << "propostas/PL_000045_2026_12123123000199.PRO"
            << "PROCESSO LICITATÓRIO" << QStringList({"9.870,75", "778,80"}) << "10.649,55" << 3;
        QTest::newRow("cotacao por item") << "propostas/CP_000124_2026_52998224725.PRO"
                                          << "COTAÇÃO DE PREÇOS" << QStringList() << QString() << 5;
        QTest::newRow("processo sem propostas") << "processos/PL_000046_2026.KRD"
                                                << "PROCESSO LICITATÓRIO" << QStringList() << "0,00" << 0;
    }

    // Goes through ProposalFileReport, which reads the file itself, instead of a dataset made by
    // ProcessFixture. A failed layout ends the test with the report's own error text.
    void fromFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, title);
        QFETCH(QStringList, lotTotals);
        QFETCH(QString, total);
        QFETCH(int, items);
        ProposalFileReport report;
        ReportDocument document;
        QVERIFY2(report.layout(QStringLiteral(TEST_FIXTURES_DIR "/") + file, document),
                 qPrintable(report.errorString()));
        // The title is there once per page, so only the first one is compared.
        QCOMPARE(texts(document, "QRL_Titulo1").constFirst(), title);
        QCOMPARE(texts(document, "QRL_ValorTotalLote"), lotTotals);
        QCOMPARE(texts(document, "QRT_NRO_Item").size(), items);
        if (!total.isEmpty()) {
            QCOMPARE(texts(document, "QRL_ValorTotalProposta"), QStringList({total}));
        }
    }

    // One file with proposals and one without. The second has no items and no supplier, but both
    // must give the same entity, process number and modality.
    void fileHeaderAsTheWindowShowsIt_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("supplier");
        QTest::newRow("propostas") << "propostas/PL_000045_2026_12123123000199.PRO" << 3 << "000045 / 2026"
                                   << "12123123000199";
        // A file without any proposal keeps its header.
        QTest::newRow("processo sem propostas") << "processos/PL_000045_2026.KRD" << 0 << "000045 / 2026"
                                                << "";
    }

    // The header texts are read from the first page, so a file without items must still produce a
    // page with the process band on it.
    void fileHeaderAsTheWindowShowsIt()
    {
        QFETCH(QString, file);
        QFETCH(int, items);
        QFETCH(QString, number);
        QFETCH(QString, supplier);
        ProposalFileReport report;
        ReportDocument document;
        QVERIFY2(report.layout(QStringLiteral(TEST_FIXTURES_DIR "/") + file, document),
                 qPrintable(report.errorString()));
        QCOMPARE(report.itemCount(), items);
        const ReportPage& page = document.pages.front();
        QCOMPARE(page.findItem("QRT_DES_TipoEntidade")->text(),
                 QStringLiteral("PREFEITURA MUNICIPAL DE SANTA RITA DO SAPUCAÍ"));
        QCOMPARE(page.findItem("QRT_NRO_CGC")->text(), QStringLiteral("46.523.015/0001-35"));
        QCOMPARE(page.findItem("QRE_NRO_Processo")->text(), number);
        QCOMPARE(page.findItem("QRT_DES_Modalidade")->text(), QStringLiteral("PREGÃO PRESENCIAL"));
        QVERIFY(page.findItem("QRT_DES_Objeto")->text().startsWith(QStringLiteral("Registro de preços")));
        QCOMPARE(page.findItem("QRT_COD_Fornecedor")->text(), supplier);
        QCOMPARE(page.bandsNamed("CHB_DadosProcesso").size(), size_t(1));
    }

    // A row without a message only requires that some error is reported; the first row fixes the
    // exact wording, which names the file without its folder.
    void fileErrorsLeaveNoPdf_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("sem numero") << TEST_FIXTURES_DIR "/invalidos/CP_000048_2026.KRD"
                                    << "O arquivo CP_000048_2026.KRD não traz o número da cotação (NRO_COTACAO) nem "
                                       "o do processo (NRO_PROCESSO).";
        QTest::newRow("cortado") << TEST_FIXTURES_DIR "/invalidos/PL_000049_2026.KRD" << QString();
        QTest::newRow("inexistente") << TEST_FIXTURES_DIR "/nao_existe.KRD" << QString();
    }

    // For unusable input, writePdf has to return false, explain why, and leave nothing at the
    // target path that could be taken for a finished report.
    void fileErrorsLeaveNoPdf()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("saida.pdf");
        ProposalFileReport report;
        QVERIFY(!report.writePdf(file, pdf));
        QVERIFY(!report.errorString().isEmpty());
        if (!message.isEmpty()) {
            QCOMPARE(report.errorString(), message);
        }
        QVERIFY(!QFile::exists(pdf));
    }

    // A folder with the name of the target makes the write fail whatever rights the user running
    // the tests has, which a read-only file would not ensure.
    void unwritablePdfIsReported()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("saida.pdf");
        QVERIFY(QDir().mkpath(folder));
        ProposalFileReport report;
        QVERIFY(
            !report.writePdf(QStringLiteral(TEST_FIXTURES_DIR "/propostas/CP_000124_2026_52998224725.PRO"), folder));
        QVERIFY2(report.errorString().startsWith(
                     QStringLiteral("Não foi possível gravar o arquivo %1").arg(QDir::toNativeSeparators(folder))),
                 qPrintable(report.errorString()));
        // The failed attempt must not have removed or replaced what was at the target path.
        QVERIFY(QFileInfo(folder).isDir());
    }

    // The complete way from proposal file to PDF text. It uses the same file as the first row of
    // fromFiles, so the totals on paper have to agree with those in the page model.
    void pdfFromFile()
    {
        if (!PdfText::available()) {
            QSKIP("pdftotext is not installed");
        }
        QTemporaryDir dir;
        const QString pdf = dir.filePath("PL_000045.pdf");
        ProposalFileReport report;
        QVERIFY2(report.writePdf(QStringLiteral(TEST_FIXTURES_DIR "/propostas/PL_000045_2026_12123123000199.PRO"), pdf),
                 qPrintable(report.errorString()));
        const QString text = PdfText::simplifiedLines(PdfText::pages(pdf).join('\n'));
        QVERIFY2(text.contains("Total da Proposta: 10.649,55"), qPrintable(text));
        QVERIFY(text.contains("Total do Lote: 778,80"));
    }
};

// Supplies main() with the Qt application object that fonts and painting need. The moc output is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestProposalReport)
#include "tst_proposalreport.moc"
