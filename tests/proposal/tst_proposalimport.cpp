/*
 * Feeds supplier spreadsheets to the proposal import and checks both the problem lines it reports
 * and the values that end up in the item records. The path is the same throughout: Loaded opens a
 * fixture, planFor() turns the bytes into entries and the entries into a plan, and apply() writes
 * the plan into the dataset. Planning and applying are separate steps, so a test can look at the
 * records in between. Each test, and each data row, loads its own dataset, so what one changes is
 * not seen by the next. The last test also sends the same edits through ProposalRules and expects
 * an identical file.
 */
#include "data/ClientDataSet.h"
#include "data/CodePage.h"
#include "data/Field.h"
#include "proposal/ProcessRecord.h"
#include "proposal/ProposalImport.h"
#include "proposal/ProposalRules.h"
#include "proposal/ProposalSheet.h"
#include "proposal/SpreadsheetText.h"
#include "support/TestPaths.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace PR = ProcessRecord;

// Spreadsheet rows as suppliers produce them, judged against the quotation CP_000124 (item mode;
// lot 1: items 1, 2, 3 asking 10, 250 and 3; lot 2: items 4 and 5 asking 7 and 1) and CP_000123
// (lot mode; lot 1 items 1, 2, 3; lot 2 item 4; lot 12 items 5, 6).
class TestProposalImport : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls rows() once for each row that rows_data() adds; the two are paired by the
    // _data suffix alone.
    void rows_data();
    void rows();
    void nothingRecordedUntilApplied();
    void windows1252Spreadsheet();
    void priceZeroOrEmptyWithdraws();
};

namespace {

const QByteArray header = "Lote;Item;Marca;Quantidade proposta;Valor unitário\r\n";

// A fixture file in memory, with its index set. apply() changes only this dataset, not the fixture
// on disk.
struct Loaded
{
    ClientDataSet items;
    explicit Loaded(const QString& fixture)
    {
        items.loadFromFile(fixturePath(fixture));
        items.setIndexFieldNames(PR::INDEX_PROCESSO);
    }
    // "brand|quantity|price|total" of lot/item, as the record holds it.
    QString proposal(qint64 lot, qint64 item)
    {
        // The search moves the dataset's cursor and leaves it on the item found, or at the end.
        // The numbers go through QString::arg(), which keeps six significant digits: 1234.5678
        // comes out as 1234.57 and 3703.70 as 3703.7.
        for (items.first(); !items.eof(); items.next()) {
            if (items.fieldByName(QStringLiteral("NRO_LOTE")).asInteger() == lot
                && items.fieldByName(QStringLiteral("NRO_ITEM")).asInteger() == item)
                return QStringLiteral("%1|%2|%3|%4")
                    .arg(items.fieldByName(QStringLiteral("DES_MARCA")).asString())
                    .arg(items.fieldByName(QStringLiteral("QTD_PROPOSTA")).asFloat())
                    .arg(items.fieldByName(QStringLiteral("VLR_PROPOSTA")).asFloat())
                    .arg(items.fieldByName(QStringLiteral("VLR_TOTALPROPOSTA")).asFloat());
        }
        // Contains no bars, so it can't equal the expected text of a recorded item.
        return QStringLiteral("sem item");
    }
};

// Reads the bytes and plans the import without applying it. Problems met while reading are handed
// over only through readProblems; plan.problems holds those that plan() itself returned.
ProposalImport::Plan planFor(ClientDataSet& items, bool lotMode, const QByteArray& bytes,
                             QList<ProposalSheet::Problem>* readProblems = nullptr)
{
    QList<ProposalSheet::Entry> entries;
    QList<ProposalSheet::Problem> problems;
    ProposalSheet::read(bytes, entries, problems);
    if (readProblems)
        *readProblems = problems;
    return ProposalImport::plan(items, lotMode, entries);
}

} // namespace

// A row expects either a recorded proposal, or a problem, or neither when the price is zero or
// empty.
void TestProposalImport::rows_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("lotMode");
    QTest::addColumn<QByteArray>("row"); // one row after the header, on line 2
    QTest::addColumn<QString>("recorded"); // "lot item brand|quantity|price|total", or empty
    QTest::addColumn<QString>("problem"); // "Linha 2: ..." or empty

    const QString cp124 = QStringLiteral("processos/CP_000124_2026.KRD");
    const QString cp123 = QStringLiteral("processos/CP_000123_2026.KRD");
    // 5 x 2,50 = 12,50, with a brand outside ASCII.
    QTest::newRow("accents") << cp124 << false << QByteArray("1;1;Papelaria Ação;5;2,50")
                             << "1 1 Papelaria Ação|5|2.5|12.5"
                             << "";
    // The quotes keep the semicolon inside the brand instead of starting a new column. The empty
    // quantity becomes the 250 requested, and 250 x 0,335 = 83,75.
    QTest::newRow("quoted ; and the requested quantity")
        << cp124 << false << QByteArray("1;2;\"Bic; azul\";;0,335") << "1 2 Bic; azul|250|0.335|83.75"
        << "";
    // The dot groups thousands, so the price is 1234,5678 and not 1,234. The total is 3 x
    // 1234,5678 = 3703,7034, stored as 3703,70.
    QTest::newRow("thousands dots, decimal comma")
        << cp124 << false << QByteArray("1;3;;3;R$ 1.234,5678") << "1 3 |3|1234.57|3703.7"
        << "";
    // 7 x 0,335 = 2,345, a tie that goes up to 2,35. The blanks around the brand are dropped.
    QTest::newRow("three decimals, half away from zero")
        << cp124 << false << QByteArray("2;4; Acme ;7;0,335") << "2 4 Acme|7|0.335|2.35"
        << "";
    // Item 5 asks for 1, and a quantity equal to the request is accepted.
    QTest::newRow("quantity at the cap") << cp124 << false << QByteArray("2;5;X;1,0000;10") << "2 5 X|1|10|10"
                                         << "";
    // One ten-thousandth above the request is already too much.
    QTest::newRow("over the cap") << cp124 << false << QByteArray("2;5;X;1,0001;10") << ""
                                  << "Linha 2: A quantidade proposta não pode ser maior do que a quantidade licitada.";
    // A written 0 is refused, unlike an empty quantity, which stands for the requested one.
    QTest::newRow("quantity 0") << cp124 << false << QByteArray("2;5;X;0;10") << ""
                                << "Linha 2: A quantidade deve ser maior que 0 ( zero ).";
    // A price of 0 is not a problem to report: the row simply yields no proposal.
    QTest::newRow("zero price: left without proposal") << cp124 << false << QByteArray("2;5;X;1;0") << ""
                                                       << "";
    QTest::newRow("empty price: left without proposal") << cp124 << false << QByteArray("2;5;X;1;") << ""
                                                        << "";
    QTest::newRow("unknown item") << cp124 << false << QByteArray("3;9;X;1;1") << ""
                                  << "Linha 2: o arquivo não tem o item 9 do lote 3.";
    // Item 1 exists, but in lot 1: the lot and the item must match together.
    QTest::newRow("item in another lot") << cp124 << false << QByteArray("2;1;X;1;1") << ""
                                         << "Linha 2: o arquivo não tem o item 1 do lote 2.";
    QTest::newRow("brand too long") << cp124 << false << QByteArray("1;1;" + QByteArray(101, 'M') + ";1;1") << ""
                                    << "Linha 2: a marca tem 101 caracteres; cabem 100.";
    // The quoted field has 103 characters, 2 + 100 + 1; it fits because the blanks are removed
    // before the length is measured.
    QTest::newRow("brand of 100 between blanks")
        << cp124 << false << QByteArray("1;1;\"  " + QByteArray(100, 'M') + " \";1;1")
        << "1 1 " + QString(100, u'M') + "|1|1|1"
        << "";
    // The three escaped bytes are the UTF-8 form of the arrow. The row is refused as a whole; the
    // character is not replaced by another.
    QTest::newRow("character the file cannot hold") << cp124 << false << QByteArray("1;1;Seta \xE2\x86\x92;1;1") << ""
                                                    << "Linha 2: a marca tem o caractere \"→\", que o arquivo de "
                                                       "propostas não guarda.";
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows,
    // and B is one.
    QTest::newRow("control character in the brand")
        << cp124 << false
        << QByteArray("1;1;A\x01"
                      "B;1;1")
        << ""
        << "Linha 2: a marca tem um caractere de controle (código 1), que o arquivo de propostas não guarda.";
    // The explicit length of 11 is needed: without it QByteArray would stop at the NUL and the row
    // would end after "A".
    QTest::newRow("NUL in the brand") << cp124 << false << QByteArray("1;1;A\0B;1;1", 11) << ""
                                      << "Linha 2: a marca tem um caractere de controle (código 0), que o arquivo "
                                         "de propostas não guarda.";
    // In lot mode an empty quantity also means the requested one: 100,5 x 2 = 201.
    QTest::newRow("lot mode: the requested quantity")
        << cp123 << true << QByteArray("12;6;Z;;2") << "12 6 Z|100.5|2|201"
        << "";
    QTest::newRow("lot mode: same quantity written")
        << cp123 << true << QByteArray("12;6;Z;100,5;2") << "12 6 Z|100.5|2|201"
        << "";
    // 50 is below the 100,5 requested and would pass a mere cap; lot mode demands the exact
    // quantity.
    QTest::newRow("lot mode: another quantity") << cp123 << true << QByteArray("12;6;Z;50;2") << ""
                                                << "Linha 2: na apuração por lote a quantidade proposta é a licitada "
                                                   "(100,5000).";
}

void TestProposalImport::rows()
{
    QFETCH(QString, fixture);
    QFETCH(bool, lotMode);
    QFETCH(QByteArray, row);
    QFETCH(QString, recorded);
    QFETCH(QString, problem);
    Loaded file(fixture);
    const ProposalImport::Plan plan = planFor(file.items, lotMode, header + row + "\r\n");
    // A plan without problems reports an empty text, which is what the successful rows expect.
    QCOMPARE(ProposalImport::report(plan.problems), problem);
    QCOMPARE(plan.proposals.size(), recorded.isEmpty() ? 0 : 1);
    // Also runs for plans without proposals, which it has to accept.
    ProposalImport::apply(file.items, plan);
    if (!recorded.isEmpty()) {
        const qint64 lot = recorded.section(u' ', 0, 0).toLongLong();
        const qint64 item = recorded.section(u' ', 1, 1).toLongLong();
        // Everything after the second blank is taken, so brands that contain blanks stay whole.
        QCOMPARE(file.proposal(lot, item), recorded.section(u' ', 2));
    }
}

// Problems and proposals of one spreadsheet together; the records change only with apply().
void TestProposalImport::nothingRecordedUntilApplied()
{
    Loaded file(QStringLiteral("processos/CP_000124_2026.KRD"));
    const ProposalImport::Plan plan = planFor(file.items, false,
                                              header
                                                  + "1;1;A;2;3\r\n"
                                                    "1;1;B;2;3\r\n"
                                                    "\r\n"
                                                    "2;4;C;;0\r\n"
                                                    "2;5;D;1;4,5\r\n");
    QCOMPARE(ProposalImport::report(plan.problems), QStringLiteral("Linha 3: o item 1 do lote 1 já está na linha 2."));
    // The first row for item 1 (brand A) and the row for item 5; the repeated row B is left out
    // and doesn't replace A.
    QCOMPARE(plan.proposals.size(), 2);
    QCOMPARE(plan.withoutPrice, 1);
    // The plan exists but the record still holds its old values.
    QCOMPARE(file.proposal(1, 1), QStringLiteral("|0|0|0"));
    ProposalImport::apply(file.items, plan);
    QCOMPARE(file.proposal(1, 1), QStringLiteral("A|2|3|6"));
    // The row without a price leaves even its brand C unrecorded.
    QCOMPARE(file.proposal(2, 4), QStringLiteral("|0|0|0"));
    QCOMPARE(file.proposal(2, 5), QStringLiteral("D|1|4.5|4.5"));
}

void TestProposalImport::windows1252Spreadsheet()
{
    Loaded file(QStringLiteral("processos/CP_000124_2026.KRD"));
    QByteArray bytes;
    // In code page 1252 the accented letters and the euro sign are single bytes that don't form
    // valid UTF-8, so the reader has to recognise the encoding. The sheet also lacks the quantity
    // column, which puts the price fourth: columns are found by title, and the quantity falls back
    // to the requested 250.
    QVERIFY(
        CodePage::encode(1252, QStringLiteral("Lote;Item;Marca;Valor unitário\r\n1;2;Caneta Ação €;1,5\r\n"), bytes));
    const ProposalImport::Plan plan = planFor(file.items, false, bytes);
    QVERIFY(plan.problems.isEmpty());
    ProposalImport::apply(file.items, plan);
    QCOMPARE(file.proposal(1, 2), QStringLiteral("Caneta Ação €|250|1.5|375"));
}

// The proposal file reopened and its spreadsheet exported: item 1's price set to 0 and item 2's cleared
// withdraw their proposals exactly as "Gravar" with 0 does once confirmed; a row left out of the sheet
// changes nothing.
void TestProposalImport::priceZeroOrEmptyWithdraws()
{
    const QString fixture = QStringLiteral("propostas/CP_000124_2026_52998224725.PRO");
    Loaded imported(fixture);
    QCOMPARE(imported.proposal(1, 1).section(u'|', 2, 2), QStringLiteral("23.5"));
    QCOMPARE(imported.proposal(1, 2).section(u'|', 2, 2), QStringLiteral("0.335"));
    const QString before3 = imported.proposal(1, 3);
    const QString before4 = imported.proposal(2, 4);
    // Row 0 is the header, so rows 1 and 2 are items 1 and 2 of lot 1. Index 9 is the unit price
    // column.
    QList<QStringList> sheet = ProposalSheet::rows(imported.items);
    QCOMPARE(sheet.at(1).mid(0, 2), (QStringList {"1", "1"}));
    sheet[1][9] = QStringLiteral("0");
    sheet[2][9].clear();
    // Keeps the header and the two edited rows.
    sheet.resize(3); // items 3 to 5 left out
    const ProposalImport::Plan plan = planFor(imported.items, false, SpreadsheetText::write(sheet));
    QVERIFY(plan.problems.isEmpty());
    QCOMPARE(plan.withdrawalCount(), 2);
    QCOMPARE(plan.withdrawalSummary(), QStringLiteral("2 itens ficarão sem proposta: lote 1 item 1, lote 1 item 2."));
    // The argument limits how many items are named; the rest are only counted.
    QCOMPARE(plan.withdrawalSummary(1), QStringLiteral("2 itens ficarão sem proposta: lote 1 item 1, e mais 1."));
    ProposalImport::apply(imported.items, plan);

    // The same items typed: brand and quantity as the panel shows them, 0 as the price, Ok to the question.
    Loaded typed(fixture);
    for (const int item : {1, 2}) {
        // The loop has no end check: it relies on the fixture having items 1 and 2, and on item
        // numbers not repeating across lots.
        for (typed.items.first(); typed.items.fieldByName(QStringLiteral("NRO_ITEM")).asInteger() != item;)
            typed.items.next();
        // The unit price is not assigned, so the entry's default has to count as zero for the
        // Confirm verdict below.
        ProposalRules::Entry entry;
        entry.brand = typed.items.fieldByName(QStringLiteral("DES_MARCA")).asString();
        entry.quantity = ProposalRules::offeredQuantity(typed.items);
        const ProposalRules::Judgement judgement = ProposalRules::judgeEntry(entry, typed.items);
        QCOMPARE(judgement.verdict, ProposalRules::Judgement::Verdict::Confirm);
        // Recording the judged values straight away stands for answering Ok.
        ProposalRules::recordProposal(typed.items, judgement.values);
    }
    for (const int item : {1, 2, 3, 4, 5}) {
        // Items 1 to 3 belong to lot 1, items 4 and 5 to lot 2.
        const qint64 lot = item <= 3 ? 1 : 2;
        QCOMPARE(imported.proposal(lot, item), typed.proposal(lot, item));
    }
    QCOMPARE(imported.proposal(1, 1).section(u'|', 2), QStringLiteral("0|0"));
    QCOMPARE(imported.proposal(1, 3), before3);
    QCOMPARE(imported.proposal(2, 4), before4);
    // Byte for byte the same proposal file, change log included.
    QTemporaryDir folder;
    // Both files go into a temporary folder that is deleted with the QTemporaryDir. It is declared
    // before the QFile objects, so they are destroyed, and closed, first.
    imported.items.saveToFile(folder.filePath(QStringLiteral("importado.PRO")), PacketFormat::Binary);
    typed.items.saveToFile(folder.filePath(QStringLiteral("digitado.PRO")), PacketFormat::Binary);
    QFile a(folder.filePath(QStringLiteral("importado.PRO")));
    QFile b(folder.filePath(QStringLiteral("digitado.PRO")));
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // Covers what proposal() can't show: two datasets with equal values but different logged
    // changes would differ here.
    QCOMPARE(a.readAll(), b.readAll());
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestProposalImport)
#include "tst_proposalimport.moc"
