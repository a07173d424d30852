// The proposal's rules on their own, without the window: recording an item's proposal (quantity
// cap, zero price, the rounded total), the running total and the closing check of "Encerrar".

#include "data/ClientDataSet.h"
#include "platform/FixedPoint.h"
#include "platform/NumberFormat.h"
#include "platform/NumberParse.h"
#include "proposal/ProcessRecord.h"
#include "proposal/ProposalRules.h"

#include <QTest>

#include <stdexcept>

namespace PR = ProcessRecord;
using namespace ProposalRules;

namespace {

// The expected texts are written out here rather than taken from the rules, so a changed message
// makes a test fail. Comparing with them also tells one refusal from another.
const QString Cap = QStringLiteral("A quantidade proposta não pode ser maior do que a quantidade licitada.");
const QString QuantityNotPositive = QStringLiteral("A quantidade deve ser maior que 0 ( zero ).");
const QString ZeroPrice = QStringLiteral("O valor unitário deve ser maior que 0 ( zero )\n"
                                         "Um valor igual a 0 anulará a proposta do item. Confirma?");

// Items as (lot, unit price, total) in index order, in a dataset with the fields the rules read.
struct Item
{
    // The item number is not given here: fill() assigns it.
    int lot;
    double price; // NaN: the field stays empty
    double total;
};

// Defines the fields, creates the dataset and appends one record per item. DES_MARCA, QTD_PRODUTO
// and QTD_PROPOSTA stay empty, so a test that needs a requested quantity has to set it. The cursor
// isn't moved back afterwards; tests that work on the first item call first().
void fill(ClientDataSet& ds, const QList<Item>& items)
{
    ds.addFieldDef(PR::NRO_LOTE, FieldType::SmallInt);
    ds.addFieldDef(PR::NRO_ITEM, FieldType::Integer);
    ds.addFieldDef(PR::DES_MARCA, FieldType::String, 100);
    for (QLatin1StringView name : {PR::QTD_PRODUTO, PR::QTD_PROPOSTA, PR::VLR_PROPOSTA, PR::VLR_TOTALPROPOSTA})
        ds.addFieldDef(name, FieldType::Currency);
    ds.setIndexFieldNames(PR::INDEX_PROCESSO);
    ds.createDataSet();
    int number = 0;
    for (const Item& item : items) {
        ds.append();
        ds.fieldByName(PR::NRO_LOTE).setAsInteger(item.lot);
        // Numbers run on across lots: with lots 1, 2, 2 the items are 1, 2 and 3, not 1, 1 and 2.
        ds.fieldByName(PR::NRO_ITEM).setAsInteger(++number);
        // Leaves the field empty instead of storing 0, so that both forms of a missing price can
        // be tested.
        if (!qIsNaN(item.price))
            ds.fieldByName(PR::VLR_PROPOSTA).setAsFloat(item.price);
        // Stored as given, not worked out from the price, so a test can pair any price with any
        // total.
        ds.fieldByName(PR::VLR_TOTALPROPOSTA).setAsFloat(item.total);
        ds.post();
    }
}

} // namespace

// The tests either pass plain values to the rules or build a small dataset with fill(). Several
// slots bear the name of the function they test and hide it inside the class, which is why those
// calls are written with ProposalRules:: in front.
class TestProposalRules : public QObject
{
    Q_OBJECT

private slots:
    void roundedTotal_data();
    void roundedTotal();
    void quantityCap_data();
    void quantityCap();
    void judgeEntry_data();
    void judgeEntry();
    void recordProposalStoresTheValues();
    void aRecordWithoutTheWindow();
    void runningTotal();
    void runningTotalOutOfRange();
    void closing_data();
    void closing();
    void tallyPerLot();
    void fileWrittenMessage();
};

// Quantities and prices are text with four decimals and a decimal comma, converted by strToFloat()
// in the test. Written as double literals they would already have lost precision before reaching
// the rule.
void TestProposalRules::roundedTotal_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("unitPrice");
    QTest::addColumn<QString>("expected");

    // The double nearest to 1,005 lies slightly below it, so a calculation in plain doubles could
    // give 1,00. Rounding half to even would give 1,00 as well.
    QTest::newRow("1,005 rounds up") << "1,0000"
                                     << "1,0050"
                                     << "1,01";
    // The tie appears only in the product: 3 x 0,335 = 1,005.
    QTest::newRow("3 x 0,335") << "3,0000"
                               << "0,3350"
                               << "1,01";
    // 20,25 already has two decimals, so nothing is rounded.
    QTest::newRow("2 x 10,1250") << "2,0000"
                                 << "10,1250"
                                 << "20,25";
    // 0,0007 is far below half a cent; a positive price can therefore give a total of 0,00.
    QTest::newRow("7 x 0,0001") << "7,0000"
                                << "0,0001"
                                << "0,00";
    QTest::newRow("0,0007") << "1,0000"
                            << "0,0007"
                            << "0,00";
    // Exactly half a cent, the smallest product that still gives a cent.
    QTest::newRow("0,005 up") << "1,0000"
                              << "0,0050"
                              << "0,01";
    // 3 x 0,345 = 1,035, a tie that goes up.
    QTest::newRow("3 x 0,345 tie") << "3,0000"
                                   << "0,3450"
                                   << "1,04";
    // Must be rounded in a single step: rounding to four decimals first would give 0,0050, and
    // then 0,01.
    QTest::newRow("just below a tie") << "0,9999"
                                      << "0,0050"
                                      << "0,00"; // 0,0049995
    QTest::newRow("zero price") << "5,0000"
                                << "0,0000"
                                << "0,00";
    // -0,005 goes to -0,01, so ties move away from zero and not simply upwards.
    QTest::newRow("negative tie away from zero") << "-1,0000"
                                                 << "0,0050"
                                                 << "-0,01";
    // 123456789,1234 x 0,0005 = 61728,3945617: 12 significant digits, no tie.
    QTest::newRow("many digits") << "123456789,1234"
                                 << "0,0005"
                                 << "61728,39";
    // 9999999,9999 x 1,2345 = 12344999,99987655: 16 significant digits, rounds up across the point.
    QTest::newRow("carry into integer part") << "9999999,9999"
                                             << "1,2345"
                                             << "12345000,00";
    // 12345678901,2345 x 1,0005 = 12351851740,68511725: 18 significant digits, the extended limit.
    QTest::newRow("18 significant digits") << "12345678901,2345"
                                           << "1,0005"
                                           << "12351851740,69";
    // 3658508,7985 x 27669,3067 = 101228402010,34499995: taken to 18 significant digits first it
    // is 101228402010,345000, a half, which goes up; the exact product would give ,34.
    QTest::newRow("18 significant digits make a half") << "3658508,7985"
                                                       << "27669,3067"
                                                       << "101228402010,35";
}

void TestProposalRules::roundedTotal()
{
    QFETCH(QString, quantity);
    QFETCH(QString, unitPrice);
    QFETCH(QString, expected);
    const double total = ProposalRules::roundedTotal(::strToFloat(quantity), ::strToFloat(unitPrice));
    // Checks the cents as they would be displayed.
    QCOMPARE(::formatFloat(QStringLiteral("0.00"), total), expected);
    // Checks that the value itself is rounded, not just its display: an unrounded 1,005 could be
    // shown as 1,01 but isn't equal to it.
    QCOMPARE(total, double(::strToFloat(expected)));
}

// The typed quantity is text with four decimals; the requested one is a double, as a field returns
// it.
void TestProposalRules::quantityCap_data()
{
    QTest::addColumn<double>("requested");
    QTest::addColumn<QString>("typed"); // ValueText
    QTest::addColumn<bool>("exceeds");
    QTest::newRow("equal") << 100.0 << "100,0000" << false;
    // 0,0001 is the smallest step of the typed value, so this is the first quantity beyond the
    // cap.
    QTest::newRow("a ten-thousandth above") << 100.0 << "100,0001" << true;
    QTest::newRow("below") << 100.0 << "99,9999" << false;
    // 0.1 + 0.2 is not exactly 0.3 in binary; at four decimals the two are the same amount, and
    // the difference must not count as exceeding.
    QTest::newRow("binary fraction equal as fixed point") << 0.1 + 0.2 << "0,3000" << false;
    QTest::newRow("above a fraction") << 2.5 << "2,5001" << true;
    // A request of 0 is a real cap, not a sign that there is no limit.
    QTest::newRow("requested 0") << 0.0 << "0,0001" << true;
    // The cap looks only upwards; a negative quantity is refused by another check.
    QTest::newRow("negative typed") << 1.0 << "-5,0000" << false;
}

// Tests the cap twice, as a function of its own and as part of judgeEntry().
void TestProposalRules::quantityCap()
{
    QFETCH(double, requested);
    QFETCH(QString, typed);
    QFETCH(bool, exceeds);
    QCOMPARE(exceedsRequestedQuantity(strToFloat(typed), requested), exceeds);
    QCOMPARE(quantityAboveRequested().text, Cap);
    QCOMPARE(quantityAboveRequested().kind, QStringLiteral("ADV"));
    QVERIFY(!quantityAboveRequested().question);

    // Without the window the cap is one of the checks of the entry.
    const Judgement judgement = ProposalRules::judgeEntry({QString(), strToFloat(typed), 1}, requested);
    // The unit price of 1 keeps the zero price question out of the result, so in the exceeding
    // rows only the cap can be the reason.
    if (exceeds) {
        QCOMPARE(int(judgement.verdict), int(Judgement::Verdict::Refuse));
        QCOMPARE(int(judgement.input), int(Judgement::Input::Quantity));
        QCOMPARE(judgement.message.text, Cap);
    } else {
        // Asks only for a message other than the cap's, because the negative row is still refused
        // for not being above 0.
        QVERIFY(judgement.message.text != Cap);
    }
}

// Covers the verdicts and the order of the checks: quantity above 0, then the cap if there is one,
// then the price. Rows with two faults at once fix that order.
void TestProposalRules::judgeEntry_data()
{
    QTest::addColumn<QString>("brand");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<double>("requested"); // NaN: the window's checks, without the cap
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("storedBrand");
    QTest::addColumn<double>("total");

    // NaN marks the rows judged without a requested quantity. 0 couldn't serve, as it is a valid
    // cap.
    const double none = qQNaN();
    const int record = int(Judgement::Verdict::Record);
    const int refuse = int(Judgement::Verdict::Refuse);
    const int confirm = int(Judgement::Verdict::Confirm);
    QTest::newRow("recorded, brand trimmed") << "  Chamex\t "
                                             << "3,0000"
                                             << "0,3350" << none << record << ""
                                             << "Chamex" << 1.01;
    QTest::newRow("empty brand") << ""
                                 << "2,0000"
                                 << "10,1250" << none << record << ""
                                 << "" << 20.25;
    // A total of 0,00 doesn't lead to the question; the price itself decides, and 0,0001 is above
    // 0.
    QTest::newRow("total rounds to 0,00") << "x"
                                          << "7,0000"
                                          << "0,0001" << none << record << ""
                                          << "x" << 0.0;
    QTest::newRow("quantity 0") << "x"
                                << "0,0000"
                                << "1,0000" << none << refuse << QuantityNotPositive << "" << 0.0;
    QTest::newRow("negative quantity") << "x"
                                       << "-1,0000"
                                       << "1,0000" << none << refuse << QuantityNotPositive << "" << 0.0;
    // Both values are 0, and the refusal of the quantity comes before the question about the
    // price.
    QTest::newRow("quantity checked before the price")
        << "x"
        << "0,0000"
        << "0,0000" << none << refuse << QuantityNotPositive << "" << 0.0;
    QTest::newRow("zero price asks, total 0") << " y "
                                              << "5,0000"
                                              << "0,0000" << none << confirm << ZeroPrice << "y" << 0.0;
    // A negative price gets the same question as 0, but is not turned into 0: the values keep -1,5
    // and the total is 2 x -1,5 = -3.
    QTest::newRow("negative price asks, recorded as typed") << "y"
                                                            << "2,0000"
                                                            << "-1,5000" << none << confirm << ZeroPrice << "y" << -3.0;
    QTest::newRow("with the cap: within") << "z"
                                          << "100,0000"
                                          << "1,0000" << 100.0 << record << ""
                                          << "z" << 100.0;
    // The quantity is over the cap and the price is 0: the user is not asked to confirm an entry
    // that can't be recorded.
    QTest::newRow("with the cap: above, before the price question") << "z"
                                                                    << "100,0001"
                                                                    << "0,0000" << 100.0 << refuse << Cap << "" << 0.0;
    // 0 is within the cap of 100, so the refusal has to come from the other quantity check.
    QTest::newRow("with the cap: quantity 0 first") << "z"
                                                    << "0,0000"
                                                    << "1,0000" << 100.0 << refuse << QuantityNotPositive << "" << 0.0;
    QTest::newRow("with the cap: zero price asks") << "z"
                                                   << "50,0000"
                                                   << "0,0000" << 100.0 << confirm << ZeroPrice << "z" << 0.0;
}

void TestProposalRules::judgeEntry()
{
    QFETCH(QString, brand);
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(double, requested);
    QFETCH(int, verdict);
    QFETCH(QString, message);
    QFETCH(QString, storedBrand);
    QFETCH(double, total);

    const Entry entry {brand, strToFloat(quantity), strToFloat(price)};
    // The overload without a requested quantity makes the same checks except for the cap.
    const Judgement judgement
        = qIsNaN(requested) ? ProposalRules::judgeEntry(entry) : ProposalRules::judgeEntry(entry, requested);
    QCOMPARE(int(judgement.verdict), verdict);
    QCOMPARE(judgement.message.text, message);
    if (judgement.verdict == Judgement::Verdict::Record) {
        // With nothing to correct, no input is singled out.
        QCOMPARE(int(judgement.input), int(Judgement::Input::None));
        return;
    }
    if (judgement.verdict == Judgement::Verdict::Refuse) {
        // The two refusals differ in kind as well as in text: exceeding the cap is "ADV", a
        // quantity not above 0 is "ERR".
        QCOMPARE(judgement.message.kind, message == Cap ? QStringLiteral("ADV") : QStringLiteral("ERR"));
        QVERIFY(!judgement.message.question);
        QCOMPARE(int(judgement.input), int(Judgement::Input::Quantity));
        return;
    }
    // Only Confirm gets this far. Its message is a question, and its values are already complete,
    // so they can be recorded as they are once the user agrees.
    QCOMPARE(judgement.message.kind, QStringLiteral("CON"));
    QVERIFY(judgement.message.question);
    QCOMPARE(int(judgement.input), int(Judgement::Input::UnitPrice));
    QCOMPARE(judgement.values.brand, storedBrand);
    QCOMPARE(judgement.values.quantity, double(strToFloat(quantity)));
    QCOMPARE(judgement.values.unitPrice, double(strToFloat(price)));
    QCOMPARE(judgement.values.total, total);
}

// Judges an entry and records it, then checks that the current item alone was changed.
void TestProposalRules::recordProposalStoresTheValues()
{
    ClientDataSet ds;
    fill(ds, {{1, 0, 0}, {1, 0, 0}});
    // recordProposal() writes to the current record, so the cursor must be on the intended item
    // first.
    ds.first();
    const Judgement judgement = ProposalRules::judgeEntry(
        {QStringLiteral(" Faber "), strToFloat(QStringLiteral("3")), strToFloat(QStringLiteral("0,335"))});
    recordProposal(ds, judgement.values);
    // recNo() counts from 1: the cursor is still on the first item after recording.
    QCOMPARE(ds.recNo(), 1);
    // Back in Browse, the change has been posted and no edit is left open.
    QCOMPARE(int(ds.state()), int(ClientDataSet::State::Browse));
    QCOMPARE(ds.fieldByName(PR::DES_MARCA).asString(), QStringLiteral("Faber"));
    QCOMPARE(ds.fieldByName(PR::QTD_PROPOSTA).asFloat(), 3.0);
    QCOMPARE(ds.fieldByName(PR::VLR_PROPOSTA).asFloat(), 0.335);
    // 3 x 0,335 = 1,005, stored as 1,01.
    QCOMPARE(ds.fieldByName(PR::VLR_TOTALPROPOSTA).asFloat(), 1.01);
    ds.next();
    // The second item keeps the total that fill() gave it.
    QCOMPARE(ds.fieldByName(PR::VLR_TOTALPROPOSTA).asFloat(), 0.0);
}

// What a tool needs to record into an item of a file: the quantity offered when none is typed, and
// the checks with the item's QTD_PRODUTO as the cap.
void TestProposalRules::aRecordWithoutTheWindow()
{
    ClientDataSet ds;
    fill(ds, {{1, 0, 0}, {1, 0, 0}});
    ds.first();
    // fill() leaves the requested quantity empty, so it is set here to give the item a cap of 100.
    ds.edit();
    ds.fieldByName(PR::QTD_PRODUTO).setAsFloat(100);
    ds.post();
    // QTD_PROPOSTA is still empty, so the requested quantity is offered.
    QCOMPARE(offeredQuantity(ds), 100.0);

    // This overload takes the dataset in place of a number and uses the current item's requested
    // quantity as the cap.
    const Judgement above
        = ProposalRules::judgeEntry({QStringLiteral("x"), strToFloat(QStringLiteral("100,0001")), 1}, ds);
    QCOMPARE(int(above.verdict), int(Judgement::Verdict::Refuse));
    QCOMPARE(above.message.text, Cap);

    const Judgement within = ProposalRules::judgeEntry({QStringLiteral("x"), offeredQuantity(ds), 2.5}, ds);
    QCOMPARE(int(within.verdict), int(Judgement::Verdict::Record));
    recordProposal(ds, within.values);
    // The offered 100 equals the cap and is accepted: 100 x 2,5 = 250.
    QCOMPARE(ds.fieldByName(PR::VLR_TOTALPROPOSTA).asFloat(), 250.0);

    // Once recorded, the proposed quantity is the one offered; 0 or less falls back to the requested one.
    ds.edit();
    // Recording stored 100, the same as the request. A different value is needed to see which of
    // the two fields is offered.
    ds.fieldByName(PR::QTD_PROPOSTA).setAsFloat(40);
    ds.post();
    QCOMPARE(offeredQuantity(ds), 40.0);
    // The overload with two numbers takes the proposed quantity first and the requested one
    // second.
    QCOMPARE(offeredQuantity(-1, 7), 7.0);
    QCOMPARE(offeredQuantity(0, 7), 7.0);
}

// The sum is a qint64 in ten-thousandths, so 214600 stands for 21,46. Adding the same amounts as
// doubles could leave a small binary remainder.
void TestProposalRules::runningTotal()
{
    ClientDataSet ds;
    fill(ds,
         {{1, 0.335, ProposalRules::roundedTotal(3, 0.335L)},
          {1, 10.125, ProposalRules::roundedTotal(2, 10.125L)},
          {2, 0, 0},
          {2, 0.1, 0.1},
          {2, 0.1, 0.1}});
    // Summed as fixed-point amounts, 1,01 + 20,25 + 0,10 + 0,10 is 21,46 exactly.
    QCOMPARE(ProposalRules::runningTotal(ds), qint64(214600));
    // The sum walks the dataset and leaves the cursor at the end; code that still needs the
    // current item has to go back to it.
    QVERIFY(ds.eof());

    // With the lot filter on, only the lot's items count.
    ds.setFilter(QStringLiteral("NRO_LOTE = 1"));
    // The filter text takes effect only once filtering is switched on. Lot 1 then gives 1,01 +
    // 20,25 = 21,26.
    ds.setFiltered(true);
    const qint64 lot = ProposalRules::runningTotal(ds);
    QCOMPARE(lot, qint64(212600));
    QCOMPARE(formatFloat(QStringLiteral("#,##0.00 "), fromFixedPoint(lot)), QStringLiteral("21,26 "));
    // Filtering is still on, so the new text applies at once. No item has lot 3, and the sum of
    // nothing is 0, not an error.
    ds.setFilter(QStringLiteral("NRO_LOTE = 3"));
    QCOMPARE(ProposalRules::runningTotal(ds), qint64(0));
}

// With four decimals a qint64 reaches about 9,22e14. One amount of 9e14 fits, but two make 1,8e15,
// which has to raise an error instead of wrapping round to a wrong total.
void TestProposalRules::runningTotalOutOfRange()
{
    ClientDataSet ds;
    fill(ds, {{1, 1, 9e14}, {1, 1, 9e14}});
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, ProposalRules::runningTotal(ds));
    qint64 sum = 0;
    // 1e16 doesn't fit even by itself, so this fails although the sum so far is 0.
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, addAmount(sum, 1e16));

    // The tally marks where the sum left the range and keeps counting the items.
    ClientDataSet three;
    // 1 + 9e14 still fits; the third record, the second one of lot 2, takes the sum out of range.
    fill(three, {{1, 1, 1}, {2, 1, 9e14}, {2, 1, 9e14}, {2, 0, 0}});
    const Tally items = tally(three);
    QVERIFY(!items.totalValid);
    QCOMPARE(items.overflowLot, qint64(2));
    // That record's NRO_ITEM is 3, so overflowItem is not the item number.
    QCOMPARE(items.overflowItem, 2);
    // The item after the overflow is still counted, unlike in runningTotal(), which stops with an
    // exception.
    QCOMPARE(items.itemCount(), 4);
    // Three of the four have a price above 0; the last one has 0.
    QCOMPARE(items.proposedCount(), 3);
}

// In lot mode a lot must be proposed whole or left out whole, and a lot proposed in part refuses
// the closing. In item mode a missing proposal only leads to a question. The lists of lots and
// prices run in parallel, one entry per item.
void TestProposalRules::closing_data()
{
    QTest::addColumn<bool>("lotMode");
    QTest::addColumn<QList<int>>("lots");
    QTest::addColumn<QList<double>>("prices"); // NaN: empty
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("message");

    const int write = int(Closing::Verdict::Write);
    const int refuse = int(Closing::Verdict::Refuse);
    const int ask = int(Closing::Verdict::Ask);
    const double empty = qQNaN();
    // %1 takes the lots, with "no lote" for one and "nos lotes" for several.
    const QString refused
        = QStringLiteral("Atenção! Existem itens %1 sem propostas e o encerramento não será realizado.");
    const QString asked = QStringLiteral("Atenção! Existem itens sem propostas. Confirma o encerramento?.");

    QTest::newRow("lot mode, every item proposed")
        << true << QList<int> {1, 1, 2} << QList<double> {1, 2, 3} << write << "";
    // 0 and an empty price both mean no proposal, so lot 2 is left out whole and doesn't block the
    // closing.
    QTest::newRow("lot mode, lot 1 whole, lot 2 without any")
        << true << QList<int> {1, 1, 2, 2} << QList<double> {1, 2, 0, empty} << write << "";
    // Even a file without a single proposal can be closed in lot mode, since no lot is incomplete.
    QTest::newRow("lot mode, no proposal at all") << true << QList<int> {1, 2} << QList<double> {0, 0} << write << "";
    // Only lot 3 is named, padded to four digits; lots 1 and 4 are whole.
    QTest::newRow("lot mode, lot 3 partly") << true << QList<int> {1, 3, 3, 4} << QList<double> {1, 1, 0, 1} << refuse
                                            << refused.arg(QStringLiteral("no lote -0003-"));
    // Lot 2 lacks its second item, lot 5 has only its middle one, and in lot 12 the -1 counts as
    // none. Lot 7 has a single item without a price, so it is left out whole and is not named.
    QTest::newRow("lot mode, lots 2, 5, 12 partly")
        << true << QList<int> {1, 2, 2, 5, 5, 5, 7, 12, 12} << QList<double> {1, 1, empty, 0, 2, 0, 0, -1, 4} << refuse
        << refused.arg(QStringLiteral("nos lotes -0002-0005-0012-"));
    QTest::newRow("lot mode, negative price counts as none") << true << QList<int> {9, 9} << QList<double> {-1, 1}
                                                             << refuse << refused.arg(QStringLiteral("no lote -0009-"));
    // Four digits are the minimum width; longer lot numbers are not cut.
    QTest::newRow("lot mode, five-digit lot") << true << QList<int> {12345, 12345} << QList<double> {1, 0} << refuse
                                              << refused.arg(QStringLiteral("no lote -12345-"));
    QTest::newRow("item mode, every item proposed")
        << false << QList<int> {1, 2} << QList<double> {1, 1} << write << "";
    QTest::newRow("item mode, one at 0") << false << QList<int> {1, 2} << QList<double> {1, 0} << ask << asked;
    QTest::newRow("item mode, one empty") << false << QList<int> {1, 1} << QList<double> {empty, 1} << ask << asked;
    // The same pattern of prices would refuse the closing in lot mode.
    QTest::newRow("item mode, partly proposed lot only asks")
        << false << QList<int> {3, 3} << QList<double> {1, 0} << ask << asked;
}

void TestProposalRules::closing()
{
    QFETCH(bool, lotMode);
    QFETCH(QList<int>, lots);
    QFETCH(QList<double>, prices);
    QFETCH(int, verdict);
    QFETCH(QString, message);

    QList<Item> items;
    // The totals are 0 even for items with a price, so the verdict must come from the price, not
    // from the total.
    for (int i = 0; i < lots.size(); ++i)
        items.append({lots.at(i), prices.at(i), 0});
    ClientDataSet ds;
    fill(ds, items);
    // The decision uses only the tally and the mode; the dataset is read once, by tally().
    const Closing closing = judgeClosing(tally(ds), lotMode);
    QCOMPARE(int(closing.verdict), verdict);
    QCOMPARE(closing.message.text, message);
    // The refusal of lot mode is a statement, the message of item mode a question to be answered.
    if (closing.verdict != Closing::Verdict::Write) {
        QCOMPARE(closing.message.kind, lotMode ? QStringLiteral("ADV") : QStringLiteral("CON"));
        QCOMPARE(closing.message.question, !lotMode);
    }
}

// Checks the figures per lot and the overall ones from the same pass over the items.
void TestProposalRules::tallyPerLot()
{
    ClientDataSet ds;
    fill(ds, {{1, 6570, 6570}, {1, 1100.25, 3300.75}, {2, 0, 0}, {2, 25.96, 778.8}, {2, qQNaN(), 0}});
    const Tally items = tally(ds);
    QCOMPARE(items.lots.size(), 2);
    QCOMPARE(items.lots.at(0).number, qint64(1));
    QCOMPARE(items.lots.at(0).items, 2);
    QCOMPARE(items.lots.at(0).proposed, 2);
    // 6570 + 3300,75 = 9870,75, in ten-thousandths. The totals stored in the records are added;
    // they are not worked out again from price and quantity.
    QCOMPARE(items.lots.at(0).total, qint64(98707500));
    QCOMPARE(items.lots.at(1).number, qint64(2));
    QCOMPARE(items.lots.at(1).items, 3);
    // Of the prices 0, 25,96 and empty, only 25,96 counts as a proposal; all three items are
    // counted.
    QCOMPARE(items.lots.at(1).proposed, 1);
    QCOMPARE(items.lots.at(1).total, qint64(7788000));
    QVERIFY(items.totalValid);
    // 9870,75 + 778,80 = 10649,55, the sum of both lots.
    QCOMPARE(items.total, qint64(106495500));
    QCOMPARE(items.itemCount(), 5);
    QCOMPARE(items.proposedCount(), 3);
}

void TestProposalRules::fileWrittenMessage()
{
    // The file name stands on its own line in the message, exactly as passed in.
    const Message written = proposalFileWritten(QStringLiteral("PL_000001_2010_12123123000199.PRO"));
    QCOMPARE(written.text,
             QStringLiteral("O arquivo\nPL_000001_2010_12123123000199.PRO\nfoi gravado com êxito.\n"
                            "O programa será encerrado."));
    QCOMPARE(written.kind, QStringLiteral("INF"));
    QVERIFY(!written.question);
    // The flag chooses which number the message asks for: true gives CNPF, false CNPJ.
    QCOMPARE(supplierNumberMissing(true).text, QStringLiteral("O número do CNPF deve ser informado."));
    QCOMPARE(supplierNumberMissing(false).text, QStringLiteral("O número do CNPJ deve ser informado."));
}

// The rules need no window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestProposalRules)
#include "tst_proposalrules.moc"
