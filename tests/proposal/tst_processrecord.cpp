/*
 * Checks the rules that draw meaning from a process or proposal file: whether it works by lots,
 * which purpose it has, which fields it lacks, who the supplier is and what the proposal file is
 * called. Rules about plain values are tested from tables. Rules about records load a fixture into
 * a ClientDataSet first, and those that depend on record order go through openProcess. A broken
 * rule shows in one of three ways: an empty or false result, a message or list for the caller, or
 * a DataSetError.
 */
#include "support/TestPaths.h"

#include "data/ClientDataSet.h"
#include "platform/DataSetError.h"
#include "platform/FixedPoint.h"
#include "proposal/ProcessRecord.h"

#include <QSignalSpy>
#include <QTest>

using namespace ProcessRecord;

class TestProcessRecord : public QObject
{
    Q_OBJECT

private slots:
    void lotMode_data();
    void lotMode();
    void proposalFileName_data();
    void proposalFileName();
    void supplierFromFileNeverReachesAPath();
    void lotDataSet_data();
    void lotDataSet();
    void itemGridFields_data();
    void itemGridFields();
    void missingFieldsOfThePurpose_data();
    void missingFieldsOfThePurpose();
    void proposalTotalsAfterChangeLog();
    void purposeFromTheNumberField();
    void shownCnpj_data();
    void shownCnpj();
    void supplierOfAProposalFile();
};

namespace {

void openProcess(ClientDataSet& ds, const QString& fixture)
{
    // The index is set before loading, so the records are met in its order. Lot order and the
    // record numbers compared below depend on that; tests that only look at the fields load
    // without it.
    ds.setIndexFieldNames(INDEX_PROCESSO);
    ds.loadFromFile(fixturePath(fixture));
}

} // namespace

void TestProcessRecord::lotMode_data()
{
    QTest::addColumn<int>("purpose");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("lotMode");
    QTest::addColumn<bool>("grouping");
    // The purposes travel through the table as int, which QTest can store without further
    // registration, and are cast back in the test.
    const int cotacao = int(Purpose::Cotacao);
    const int licitacao = int(Purpose::Licitacao);
    // The same code means different things by purpose: 2 is by lots in a quotation and 4 in a
    // bidding process, and swapped over, as two rows further down, neither is.
    QTest::newRow("quotation, 2") << cotacao << "2" << true << true;
    QTest::newRow("bidding process, 4") << licitacao << "4" << true << true;
    QTest::newRow("quotation, 4") << cotacao << "4" << false << false;
    QTest::newRow("bidding process, 2") << licitacao << "2" << false << false;
    // Code 5 works by lots for both purposes but doesn't group the report, so neither flag can be
    // derived from the other.
    QTest::newRow("quotation, 5") << cotacao << "5" << true << false;
    QTest::newRow("bidding process, 5") << licitacao << "5" << true << false;
    QTest::newRow("quotation, 1") << cotacao << "1" << false << false;
    // The code is compared exactly as stored; a single blank beside it turns lot mode off.
    QTest::newRow("blank before the code is not trimmed") << cotacao << " 2" << false << false;
    QTest::newRow("blank after the code is not trimmed") << licitacao << "5 " << false << false;
    QTest::newRow("empty") << licitacao << "" << false << false;
}

void TestProcessRecord::lotMode()
{
    QFETCH(int, purpose);
    QFETCH(QString, code);
    QFETCH(bool, lotMode);
    QFETCH(bool, grouping);
    QCOMPARE(isLotMode(Purpose(purpose), code), lotMode);
    QCOMPARE(reportGroupsByLot(Purpose(purpose), code), grouping);
}

void TestProcessRecord::proposalFileName_data()
{
    QTest::addColumn<int>("purpose");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<qint64>("year");
    QTest::addColumn<QString>("supplier");
    QTest::addColumn<QString>("expected"); // empty: refused
    const int cotacao = int(Purpose::Cotacao);
    const int licitacao = int(Purpose::Licitacao);
    // The name is made of PL or CP for the purpose, the number filled to six places, the year
    // filled to four, and the supplier number.
    QTest::newRow("bidding process, CNPJ") << licitacao << 45LL << 2026LL << "12123123000199"
                                           << "PL_000045_2026_12123123000199.PRO";
    QTest::newRow("quotation, CNPF") << cotacao << 124LL << 2026LL << "52998224725"
                                     << "CP_000124_2026_52998224725.PRO";
    // Six places are the least, not the most: cutting 1234567 down would give two processes the
    // same file name.
    QTest::newRow("seven-digit number kept whole") << licitacao << 1234567LL << 2026LL << "11222333000181"
                                                   << "PL_1234567_2026_11222333000181.PRO";
    QTest::newRow("short year padded") << cotacao << 0LL << 26LL << "52998224725"
                                       << "CP_000000_0026_52998224725.PRO";
    QTest::newRow("blanks around the number") << cotacao << 1LL << 2026LL << " 52998224725 "
                                              << "CP_000001_2026_52998224725.PRO";
    // Joined to a folder, this name would lead out of it, so the number is refused before a name
    // is formed.
    QTest::newRow("path in the supplier number") << cotacao << 124LL << 2026LL << "../../tmp/x"
                                                 << "";
    // Punctuation isn't stripped to rescue the number; the slash in it would also split the path.
    QTest::newRow("punctuated CNPJ") << licitacao << 45LL << 2026LL << "12.123.123/0001-99"
                                     << "";
    // Blanks are dropped at the ends only. One in the middle is refused, not closed up.
    QTest::newRow("blank inside") << licitacao << 45LL << 2026LL << "1212312 3000199"
                                  << "";
    QTest::newRow("empty") << licitacao << 45LL << 2026LL << ""
                           << "";
    // Unicode calls these characters digits too, so a general digit test would let them into the
    // name.
    QTest::newRow("digits of another script") << licitacao << 45LL << 2026LL << QString::fromUtf8("١٢٣") << "";
    QTest::newRow("negative number") << licitacao << -45LL << 2026LL << "12123123000199"
                                     << "";
}

void TestProcessRecord::proposalFileName()
{
    QFETCH(int, purpose);
    QFETCH(qint64, number);
    QFETCH(qint64, year);
    QFETCH(QString, supplier);
    QFETCH(QString, expected);
    try {
        QCOMPARE(ProcessRecord::proposalFileName(Purpose(purpose), number, year, supplier), expected);
        // Catches a row marked as refused for which the function returned an empty name instead of
        // throwing.
        QVERIFY(!expected.isEmpty());
    } catch (const DataSetError& e) {
        // An exception is right only for the refused rows; for the others this fails and shows the
        // message.
        QVERIFY2(expected.isEmpty(), qPrintable(e.message()));
        QVERIFY(e.message().contains(u"nome do arquivo de propostas"));
    }
}

void TestProcessRecord::supplierFromFileNeverReachesAPath()
{
    ClientDataSet ds;
    openProcess(ds, QStringLiteral("invalidos/CP_000124_2026_x.PRO"));
    const QString supplier = ds.fieldByName(NRO_FORNECEDOR).asString();
    // Makes sure the fixture still holds the path; with another value the refusal below would be
    // tested on the wrong thing.
    QCOMPARE(supplier, QStringLiteral("../../tmp/x"));
    QVERIFY(!isValidSupplierNumber(supplier));
    try {
        (void)ProcessRecord::proposalFileName(Purpose::Cotacao, 124, 2026, supplier);
        QFAIL("a supplier number with a path was accepted");
    } catch (const DataSetError& e) {
        QCOMPARE(e.message(),
                 QStringLiteral("O número do fornecedor \"../../tmp/x\" não pode formar o nome do arquivo de "
                                "propostas: ele deve conter apenas dígitos."));
    }
}

void TestProcessRecord::lotDataSet_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QList<int>>("lots");
    QTest::addColumn<QStringList>("descriptions");
    // The lots come out in ascending order and once each, however many items they have; gaps in
    // the numbering, such as 2 to 12, stay.
    QTest::newRow("lots 1, 2, 12; lot 12 takes item 5's description")
        << "processos/CP_000123_2026.KRD" << QList<int> {1, 2, 12}
        << QStringList {"MATERIAL DE EXPEDIENTE", "SUPRIMENTOS DE INFORMÁTICA", "ARMAZENAMENTO"};
    QTest::newRow("XML process") << "processos/CP_000124_2026.KRD" << QList<int> {1, 2}
                                 << QStringList {"LOTE ÚNICO", "SEGUNDO LOTE"};
    QTest::newRow("lot number as i2") << "processos/PL_000046_2026.KRD" << QList<int> {3, 7}
                                      << QStringList {"LOTE TRÊS", "LOTE SETE"};
}

void TestProcessRecord::lotDataSet()
{
    QFETCH(QString, fixture);
    QFETCH(QList<int>, lots);
    QFETCH(QStringList, descriptions);
    ClientDataSet processo;
    ClientDataSet lote;
    openProcess(processo, fixture);
    for (int opening = 0; opening < 2; ++opening) { // a second opening starts afresh
        // A new spy for each pass counts that pass alone. Exactly one signal means the controls
        // were disabled while the lots were built and released once at the end.
        QSignalSpy enabled(&processo, &ClientDataSet::controlsEnabled);
        buildLotDataSet(processo, lote);
        QCOMPARE(enabled.count(), 1);
        QVERIFY(!processo.controlsDisabled());
        QCOMPARE(lote.indexFieldNames(), QStringLiteral("NRO_LOTE"));
        // Both datasets must be left on their first record, although building the lots has to walk
        // through the process.
        QCOMPARE(lote.recNo(), 1);
        QCOMPARE(processo.recNo(), 1);
        QList<int> seenLots;
        QStringList seenDescriptions;
        for (lote.first(); !lote.eof(); lote.next()) {
            seenLots.append(int(lote.fieldByName(QStringLiteral("NRO_LOTE")).asInteger()));
            seenDescriptions.append(lote.fieldByName(QStringLiteral("DES_LOTE")).asString());
        }
        QCOMPARE(seenLots, lots);
        QCOMPARE(seenDescriptions, descriptions);
    }
    lote.last();
    Field& number = lote.fieldByName(QStringLiteral("NRO_LOTE"));
    QCOMPARE(number.dataType(), FieldType::SmallInt);
    // The number is shown filled to four places, so lot 12 reads 0012 and lot 7 reads 0007.
    QCOMPARE(number.displayText(), QStringLiteral("%1").arg(lots.last(), 4, 10, QLatin1Char('0')));
    QCOMPARE(number.alignment(), Qt::AlignHCenter);
    QCOMPARE(lote.fieldByName(QStringLiteral("DES_LOTE")).size(), 100);
}

void TestProcessRecord::itemGridFields_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("message");
    // These files have the fields the grid needs, so the check must return an empty message; the
    // path doubles as the row name.
    for (const char* f :
         {"processos/CP_000123_2026.KRD", "processos/CP_000124_2026.KRD", "processos/PL_000045_2026.KRD",
          "processos/PL_000046_2026.KRD", "processos/PL_1234567_2026.KRD",
          "propostas/PL_000045_2026_12123123000199.PRO", "propostas/CP_000124_2026_52998224725.PRO"})
        QTest::newRow(f) << QString::fromLatin1(f) << QString();
    QTest::newRow("QTD_PRODUTO as text")
        << "invalidos/PL_000047_2026.KRD"
        << "O campo QTD_PRODUTO do arquivo é do tipo texto, mas a grade de itens exige um "
           "campo numérico de ponto flutuante.";
    // Missing fields are gathered into one message, a line for each, so the user learns of all
    // eight at once.
    QTest::newRow("engine demo file") << "@conformance/Embarcadero+RADStudio10.4Demos/items.cds"
                                      << "O arquivo não tem o campo NRO_ITEM, que a grade de itens exige.\n"
                                         "O arquivo não tem o campo COD_PRODUTO, que a grade de itens exige.\n"
                                         "O arquivo não tem o campo DES_PRODUTO, que a grade de itens exige.\n"
                                         "O arquivo não tem o campo DES_UNIDADEMEDIDA, que a grade de itens exige.\n"
                                         "O arquivo não tem o campo QTD_PRODUTO, que a grade de itens exige.\n"
                                         "O arquivo não tem o campo QTD_PROPOSTA, que a grade de itens exige.\n"
                                         "O arquivo não tem o campo VLR_PROPOSTA, que a grade de itens exige.\n"
                                         "O arquivo não tem o campo VLR_TOTALPROPOSTA, que a grade de itens exige.";
}

void TestProcessRecord::itemGridFields()
{
    QFETCH(QString, fixture);
    QFETCH(QString, message);
    // These files are not part of the fixtures; where they are absent the row is skipped, not
    // failed.
    if (fixture.startsWith(u"@conformance/"))
        SKIP_WITHOUT_CONFORMANCE();
    ClientDataSet ds;
    // mid(13) cuts off "@conformance/", which is 13 characters long.
    ds.loadFromFile(fixture.startsWith(u"@conformance/") ? conformancePath(fixture.mid(13)) : fixturePath(fixture));
    QCOMPARE(checkItemGridFields(ds), message);
}

void TestProcessRecord::missingFieldsOfThePurpose_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("purpose");
    QTest::addColumn<QStringList>("missing");
    QTest::newRow("quotation without NRO_COTACAO")
        << "invalidos/CP_000048_2026.KRD" << int(Purpose::Cotacao) << QStringList {"NRO_COTACAO"};
    QTest::newRow("quotation") << "processos/CP_000123_2026.KRD" << int(Purpose::Cotacao) << QStringList();
    QTest::newRow("bidding process") << "processos/PL_000045_2026.KRD" << int(Purpose::Licitacao) << QStringList();
    // A quotation has its own number field but none of those a bidding process needs. The order of
    // the names is compared as well.
    QTest::newRow("quotation file opened as a bidding process")
        << "processos/CP_000123_2026.KRD" << int(Purpose::Licitacao)
        << QStringList {"NRO_PROCESSO", "DAT_PROCESSO",    "DES_MODALIDADE",  "SEQ_MODALIDADELICITACAO",
                        "DAT_ENTREGA",  "DAT_ABERTURADOC", "DAT_ABERTURAPROP"};
}

void TestProcessRecord::missingFieldsOfThePurpose()
{
    QFETCH(QString, fixture);
    QFETCH(int, purpose);
    QFETCH(QStringList, missing);
    ClientDataSet ds;
    ds.loadFromFile(fixturePath(fixture));
    QCOMPARE(missingPurposeFields(ds, Purpose(purpose)), missing);
}

// The proposal file keeps its edits in a change log; read as the current view, lot 1 is fully proposed
// (6570,00 + 3300,75) and lot 2 only in item 3 (778,80).
void TestProcessRecord::proposalTotalsAfterChangeLog()
{
    ClientDataSet ds;
    openProcess(ds, QStringLiteral("propostas/PL_000045_2026_12123123000199.PRO"));
    QMap<qint64, qint64> totals;
    QMap<qint64, int> priced;
    for (ds.first(); !ds.eof(); ds.next()) {
        const qint64 lot = ds.fieldByName(NRO_LOTE).asInteger();
        // Each amount is turned into a whole number of ten-thousandths before it is added, so the
        // sums are exact and can be compared with ==.
        totals[lot] += toFixedPoint(ds.fieldByName(VLR_TOTALPROPOSTA).asFloat());
        priced[lot] += ds.fieldByName(VLR_PROPOSTA).asFloat() > 0 ? 1 : 0;
    }
    // 6570,00 + 3300,75 = 9870,75, which times 10000 is 98707500; for lot 2, 778,80 gives 7788000.
    QCOMPARE(totals.value(1), 98707500);
    QCOMPARE(totals.value(2), 7788000);
    QCOMPARE(priced.value(1), 2);
    QCOMPARE(priced.value(2), 1);
    ds.first();
    QCOMPARE(ds.fieldByName(NRO_FORNECEDOR).asString(), QStringLiteral("12123123000199"));
    // A date that was never filled in reads as null and as empty text, not as some default date.
    QVERIFY(ds.fieldByName(DAT_ABERTURAPROP).isNull());
    QCOMPARE(ds.fieldByName(DAT_ABERTURAPROP).asString(), QString());
}

void TestProcessRecord::purposeFromTheNumberField()
{
    const QList<std::pair<QString, std::optional<Purpose>>> cases {
        {QStringLiteral("processos/CP_000123_2026.KRD"), Purpose::Cotacao},
        {QStringLiteral("processos/PL_000045_2026.KRD"), Purpose::Licitacao},
        {QStringLiteral("invalidos/CP_000048_2026.KRD"), std::nullopt}, // a quotation without NRO_COTACAO
    };
    // The purpose is told by which number field the file has. With neither there is no answer, and
    // nullopt is returned rather than a guess.
    for (const auto& [fixture, purpose] : cases) {
        ClientDataSet ds;
        ds.loadFromFile(fixturePath(fixture));
        QCOMPARE(purposeFromNumberField(ds), purpose);
    }
}

void TestProcessRecord::shownCnpj_data()
{
    QTest::addColumn<QString>("cgc");
    QTest::addColumn<QString>("shown");
    QTest::newRow("14 digits") << "46523015000135"
                               << "46.523.015/0001-35";
    // Fourteen blanks have the right length, but must not bring out the bare punctuation of the
    // mask.
    QTest::newRow("blank") << "              "
                           << "";
    QTest::newRow("empty") << ""
                           << "";
    // The digits fill the mask 00.000.000/0000-00 from the left and the fixed signs stay, so seven
    // digits give 12.345.67 followed by the slash and the dash.
    QTest::newRow("short: the positions there are") << "1234567"
                                                    << "12.345.67/-";
}

void TestProcessRecord::shownCnpj()
{
    QFETCH(QString, cgc);
    QFETCH(QString, shown);
    QCOMPARE(ProcessRecord::shownCnpj(cgc), shown);
}

void TestProcessRecord::supplierOfAProposalFile()
{
    // The two kinds of number are told apart by length: 11 digits for a CNPF, 14 for a CNPJ.
    QVERIFY(isCnpfNumber(QStringLiteral("52998224725")));
    QVERIFY(!isCnpfNumber(QStringLiteral("11222333000181")));
    // The last digit follows from the ten before it: weighted from 11 down to 2 they add up to
    // 347, and 3470 leaves 5 when divided by 11. With 4 in its place, as in the next check, the
    // number fails.
    QVERIFY(supplierCheckDigitsHold(QStringLiteral("52998224725")));
    QVERIFY(!supplierCheckDigitsHold(QStringLiteral("52998224724")));
    QVERIFY(supplierCheckDigitsHold(QStringLiteral("11222333000181")));
    QVERIFY(!supplierCheckDigitsHold(QStringLiteral("12123123000199"))); // the fixture's, typed by hand

    ClientDataSet ds;
    openProcess(ds, QStringLiteral("propostas/CP_000124_2026_52998224725.PRO"));
    // Zero means that no record has another supplier; otherwise the result is the number of the
    // first record that has one, counted from 1.
    QCOMPARE(recordOfAnotherSupplier(ds, QStringLiteral("52998224725")), 0);
    QCOMPARE(recordOfAnotherSupplier(ds, QStringLiteral("11222333000181")), 1);
    ds.last();
    ds.edit();
    // The blanks make sure the number is compared without them and still found to differ; the
    // change enters the record only with post().
    ds.fieldByName(NRO_FORNECEDOR).setAsString(QStringLiteral(" 11222333000181 "));
    ds.post();
    const int last = ds.recordCount();
    QCOMPARE(recordOfAnotherSupplier(ds, QStringLiteral("52998224725")), last);
    // The search stops on the record it reports, so a caller finds the dataset already standing
    // there.
    QCOMPARE(ds.recNo(), last);
}

QTEST_GUILESS_MAIN(TestProcessRecord)
#include "tst_processrecord.moc"
