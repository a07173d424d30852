/*
 * Passes process and proposal files to judgeOpening and checks the Opening that comes back. An
 * accepted one has a header and a packet of records that a ClientDataSet can take over; a refused
 * one has a message for the user and an empty packet. The files are copied to a temporary
 * directory first, where a row of the refusal table can also have one field replaced. The Supplier
 * argument tells whether the supplier number is given by the caller, read from the file or left as
 * stored.
 */
#include "support/ProcessFiles.h"
#include "support/TestPaths.h"

#include "data/ClientDataSet.h"
#include "proposal/OpeningJudgement.h"

#include <QTemporaryDir>
#include <QTest>

using namespace OpeningJudgement;
namespace PR = ProcessRecord;

// The one judgement of an opening, as the window, the tool and the recovery meet it: what opens, with which
// header, and the refusal a user reads.
class TestOpeningJudgement : public QObject
{
    Q_OBJECT

private slots:
    void refusals_data();
    void refusals();
    void processFileTakesTheConfirmedSupplier();
    void proposalFileBringsItsSupplier();

private:
    // Holds the copies that are opened, and is deleted together with the test object.
    QTemporaryDir m_dir;
};

void TestOpeningJudgement::refusals_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("field"); // made a text field holding value (empty: the fixture as it is)
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("lastOnly");
    QTest::addColumn<int>("source"); // 0 confirmed, 1 from the file, 2 as stored
    QTest::addColumn<QString>("refusal");

    const QString proposal = QStringLiteral("propostas/CP_000124_2026_52998224725.PRO");
    // This fixture is wrong as it stands, so no field is replaced and the copy keeps its own name.
    // The rows that change a field expect X.PRO in the message instead.
    QTest::newRow("item grid field of the wrong kind")
        << "invalidos/PL_000047_2026.KRD"
        << ""
        << "" << false << 0
        << "O arquivo PL_000047_2026.KRD não pode ser aberto.\nO campo QTD_PRODUTO do arquivo é do tipo texto, "
           "mas a grade de itens exige um campo numérico de ponto flutuante.";
    // The confirmed supplier is a valid one here, so the year alone causes the refusal.
    QTest::newRow("negative year") << "processos/CP_000124_2026.KRD"
                                   << "ANO_EXERCICIO"
                                   << "-2026" << false << 0
                                   << "O arquivo X.PRO não pode ser aberto.\nO ano do exercício (ANO_EXERCICIO = "
                                      "-2026) é negativo: com ele não se forma o nome do arquivo de propostas.";
    // Source 1 takes the number from the file alone, so an empty field leaves nothing to fall back
    // on.
    QTest::newRow("no supplier") << proposal << "NRO_FORNECEDOR"
                                 << "" << false << 1
                                 << "O arquivo X.PRO não pode ser aberto: não tem o número do fornecedor.";
    // A no-break space is no blank: the number is refused, never mended, wherever it is opened.
    QTest::newRow("no-break space after the number")
        << proposal << "NRO_FORNECEDOR" << QStringLiteral("52998224725\u00A0") << false << 1
        << QStringLiteral("O número do fornecedor \"52998224725\u00A0\" não é válido: deve ter somente dígitos.");
    // Only the last digit differs from the fixture's own number, 5 turned into 4, so the length
    // and the digits pass and the check digits decide.
    QTest::newRow("check digits") << proposal << "NRO_FORNECEDOR"
                                  << "52998224724" << false << 1
                                  << "O número do fornecedor \"52998224724\" não é um CNPF nem um CNPJ válido.";
    // Only the last record gets the other number. That number is valid in itself, so the refusal
    // can come only from comparing the records with each other.
    QTest::newRow("two suppliers") << proposal << "NRO_FORNECEDOR"
                                   << "11222333000181" << true << 1
                                   << "O arquivo X.PRO não pode ser aberto: os seus itens não são todos do mesmo "
                                      "fornecedor.";
    // Ordinary blanks and tabs at the ends are dropped before the number is judged; compare the
    // no-break space above.
    QTest::newRow("blanks around the number") << proposal << "NRO_FORNECEDOR"
                                              << " 52998224725\t" << false << 1 << "";
    QTest::newRow("a process file only read") << "processos/CP_000123_2026.KRD"
                                              << ""
                                              << "" << false << 2 << "";
}

void TestOpeningJudgement::refusals()
{
    QFETCH(QString, fixture);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, lastOnly);
    QFETCH(int, source);
    QFETCH(QString, refusal);

    // A changed copy is written under the fixed name X.PRO, which the expected messages quote.
    const QString path = field.isEmpty()
        ? ProcessFiles::copyFixture(m_dir.path(), fixture)
        : ProcessFiles::withText(m_dir.path(), fixture, field, value, lastOnly, QStringLiteral("X.PRO"));
    const Supplier supplier = source == 0 ? Supplier::confirmed(QStringLiteral("11222333000181"), QStringLiteral("F"))
        : source == 1                     ? Supplier::fromFile()
                                          : Supplier::asStored();
    // No purpose is given, so the judgement has to manage without the caller's word on it.
    const Opening opening = judgeOpening(path, std::nullopt, supplier);
    // Compared for accepted rows too: there the text must be empty, and that also picks the branch
    // below.
    QCOMPARE(opening.refusal.text, refusal);
    if (!refusal.isEmpty()) {
        QCOMPARE(opening.refusal.kind, QStringLiteral("ERR"));
        // A refused file hands out no records, so a caller can't go on to show them.
        QCOMPARE(opening.packet.recordCount(), 0);
    } else {
        QVERIFY(opening.packet.recordCount() > 0);
    }
}

void TestOpeningJudgement::processFileTakesTheConfirmedSupplier()
{
    const QString path = ProcessFiles::copyFixture(m_dir.path(), QStringLiteral("processos/PL_000045_2026.KRD"));
    // Not const, because the packet is moved out of it further down.
    Opening opening = judgeOpening(path, PR::Purpose::Licitacao,
                                   Supplier::confirmed(QStringLiteral("11222333000181"), QStringLiteral("Fornecedor")));
    QVERIFY(opening.accepted());
    const Header& h = opening.header;
    // The header holds the number twice: as text filled to six places for showing, and as the
    // plain integer 45.
    QCOMPARE(h.number, QStringLiteral("000045"));
    QCOMPARE(h.year, QStringLiteral("2026"));
    QCOMPARE(h.processNumber, 45);
    QCOMPARE(h.cnpj, QStringLiteral("46.523.015/0001-35"));
    QCOMPARE(h.proposalOpening, QString()); // null DAT_ABERTURAPROP
    QVERIFY(h.lotMode);
    QCOMPARE(h.supplierNumber, QStringLiteral("11222333000181"));

    ClientDataSet opened;
    // The dataset takes the packet over, so opening.packet is not to be read after this.
    opened.openPacket(std::move(opening.packet));
    // The confirmed supplier has to be written into each record, not just the first.
    for (opened.first(); !opened.eof(); opened.next()) {
        QCOMPARE(opened.fieldByName(QStringLiteral("NRO_FORNECEDOR")).asString(), QStringLiteral("11222333000181"));
        QCOMPARE(opened.fieldByName(QStringLiteral("DES_NOME")).asString(), QStringLiteral("Fornecedor"));
    }
}

void TestOpeningJudgement::proposalFileBringsItsSupplier()
{
    const QString path
        = ProcessFiles::copyFixture(m_dir.path(), QStringLiteral("propostas/CP_000124_2026_52998224725.PRO"));
    // No supplier is given by the caller; the number in the header can only come from the file's
    // records.
    const Opening opening = judgeOpening(path, PR::Purpose::Cotacao, Supplier::fromFile());
    QVERIFY(opening.accepted());
    QCOMPARE(opening.header.supplierNumber, QStringLiteral("52998224725"));
    QVERIFY(!opening.header.lotMode);
    // The other purpose lacks the fields the opening reads: the dataset's error, not a refusal.
    QVERIFY_THROWS_EXCEPTION(std::exception, judgeOpening(path, PR::Purpose::Licitacao, Supplier::fromFile()));
}

QTEST_GUILESS_MAIN(TestOpeningJudgement)
#include "tst_openingjudgement.moc"
