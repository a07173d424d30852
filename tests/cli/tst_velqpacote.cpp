/*
 * Tests the velq-pacote commands through exit status, printed text and files written. Most tests
 * call PacoteTool inside the test process through runTool(), while relatorioThroughTheTool() and
 * valuesThatAreNoAmount() start the built program. initTestCase() fixes the clock and generates
 * the input files that later tests read from the shared folder m_dir, so it has to run first. The
 * commands() table covers usage errors, info, dump and check by text fragments; the convert tests
 * compare bytes, visible records or stored rows, depending on what a form can keep.
 */
#include "cli/PacoteTool.h"
#include "cli/RelatorioPdfCommand.h"
#include "data/DataPacket.h"
#include "data/PacketReader.h"
#include "platform/Clock.h"
#include "support/FullDisk.h"
#include "support/ProcessFileBuilder.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <limits>
#include <new>

namespace PR = ProcessRecord;

namespace {

struct Run
{
    // Stays at -1 when a started program times out or crashes, which differs from the statuses 0,
    // 1 and 2 that the tests expect.
    int status = -1;
    QString out;
    QString err;
};

// Runs one command line inside the test process. The streams write into the strings of run, which
// is declared before them and so outlives them.
Run runTool(const QStringList& arguments)
{
    Run run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.status = PacoteTool(std::make_unique<RelatorioPdfCommand>()).run(arguments, out, err);
    return run;
}

// An unreadable file gives an empty array instead of an error, so a missing output shows up as a
// difference from the expected bytes.
QByteArray readAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Items of one lot: each entry is the unit price of an item (0: no proposal), quantity 2.
QList<ProcessFileBuilder::Item> lot(qint64 number, const QList<double>& prices)
{
    QList<ProcessFileBuilder::Item> items;
    for (qsizetype i = 0; i < prices.size(); ++i) {
        ProcessFileBuilder::Item item;
        item.lot = number;
        item.lotDescription = QStringLiteral("LOTE %1").arg(number);
        // Numbers items by lot: the third price of lot 2 becomes item 203. Numbers stay distinct
        // between lots as long as a lot has fewer than 100 items.
        item.item = number * 100 + i + 1;
        item.quantity = 2;
        item.unitPrice = prices.at(i);
        // A price of 0 also leaves the proposed quantity and total at 0 and the brand empty. For
        // lot(2, {5, 0, 7}) the totals are 10, 0 and 14, and the middle item counts as not
        // proposed.
        item.proposedQuantity = prices.at(i) > 0 ? 2 : 0;
        item.total = prices.at(i) * item.proposedQuantity;
        item.brand = prices.at(i) > 0 ? QStringLiteral("MARCA") : QString();
        items.append(item);
    }
    return items;
}

// Stops the test program when the packet cannot be read, since the function returns a packet and
// cannot use QVERIFY. Callers can rely on a packet that was read in full.
DataPacket readPacket(const QString& fileName)
{
    PacketReader reader;
    DataPacket packet;
    if (!reader.read(fileName, packet))
        qFatal("%s", qPrintable(reader.errorString()));
    return packet;
}

// The stored rows of two packets, as the change log sees them: states, CHANGE_LOG, and per field the stored
// status and the value (as the XML form writes it, which both forms agree on). Empty when equal.
// blankAsValue: a "not changed" status of b may be the value it stands for in a (the XML form has no such status).
QString storedDifference(const DataPacket& a, const DataPacket& b, bool blankAsValue = false)
{
    // The row count, and below it the field count, are compared before the loops, because the
    // loops index both packets with the limits of the first.
    if (a.records().rowCount() != b.records().rowCount())
        return QStringLiteral("stored rows %1 / %2").arg(a.records().rowCount()).arg(b.records().rowCount());
    if (a.rowStates() != b.rowStates())
        return QStringLiteral("row states differ");
    if (a.changeLog() != b.changeLog())
        return QStringLiteral("CHANGE_LOG differs");
    if (a.recordRows() != b.recordRows())
        return QStringLiteral("records differ");
    if (a.fields().size() != b.fields().size())
        return QStringLiteral("fields differ");
    for (int r = 0; r < a.records().rowCount(); ++r) {
        for (int c = 0; c < a.fields().size(); ++c) {
            if (a.fields()[c].isPseudo())
                continue;
            // Relaxes the status check in one direction only: the blank may stand in b, never in
            // a. The value is still compared below, so a blank that stands for a different value
            // is reported.
            const bool blank = blankAsValue && b.records().storedStatus(r, c) == RecordStore::Status::Blank;
            if (!blank && a.records().storedStatus(r, c) != b.records().storedStatus(r, c))
                return QStringLiteral("row %1 field %2: status").arg(r + 1).arg(c + 1);
            // The marker keeps a null apart from an empty text, which would otherwise give the
            // same bytes.
            const QByteArray x = a.records().isNull(r, c) ? QByteArray("<null>") : a.xmlText(r, c);
            const QByteArray y = b.records().isNull(r, c) ? QByteArray("<null>") : b.xmlText(r, c);
            if (x != y)
                return QStringLiteral("row %1 field %2: %3 / %4")
                    .arg(r + 1)
                    .arg(c + 1)
                    .arg(QString::fromLatin1(x.left(60)), QString::fromLatin1(y.left(60)));
        }
    }
    return {};
}

} // namespace

class TestVelqPacote : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void commands_data();
    void commands();
    void convertRoundTrip_data();
    void convertRoundTrip();
    void convertKeepsChangeLog_data();
    void convertKeepsChangeLog();
    void convertClean();
    void infoAndDumpOfStoredRows();
    void convertFailureKeepsTarget();
    void convertOnAFullDiskKeepsTarget();
    void dumpJsonValues();
    void dumpCsvQuoting();
    void relatorioWritesPdf();
    void relatorioThroughTheTool();
    void outOfMemoryEndsWithAMessage();
    void generalHelpNamesEveryOption();
    void valuesThatAreNoAmount_data();
    void valuesThatAreNoAmount();

private:
    QString path(QString text) const;
    void generate(const QString& name, const ProcessFileBuilder::Header& header,
                  const QList<QList<ProcessFileBuilder::Item>>& lots, PacketFormat format = PacketFormat::Binary);

    // One folder for all tests of the class. Output names reused by several data rows, such as
    // convertido.xml, are simply written over.
    QTemporaryDir m_dir;
};

// Turns the markers @fixtures, @conformance and @tmp into real folders. This lets the data tables
// use short fixed texts although the temporary folder gets its name at run time.
QString TestVelqPacote::path(QString text) const
{
    text.replace(QStringLiteral("@fixtures"), QStringLiteral(TEST_FIXTURES_DIR));
    text.replace(QStringLiteral("@conformance"), QStringLiteral(CONFORMANCE_DIR));
    text.replace(QStringLiteral("@tmp"), m_dir.path());
    return text;
}

// Writes a process or proposal file into m_dir with the items of all given lots in the order
// given. An empty list of lots gives a file without records.
void TestVelqPacote::generate(const QString& name, const ProcessFileBuilder::Header& header,
                              const QList<QList<ProcessFileBuilder::Item>>& lots, PacketFormat format)
{
    ProcessFileBuilder builder(header);
    for (const auto& items : lots) {
        for (const auto& item : items)
            builder.addItem(item);
    }
    QString error;
    QVERIFY2(builder.write(m_dir.filePath(name), format, &error), qPrintable(error));
}

void TestVelqPacote::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Commands run inside the test process see this moment as the present. The programs started
    // with QProcess are separate processes and are not affected.
    Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(14, 5, 9)));

    ProcessFileBuilder::Header licitacao;
    licitacao.supplierNumber = QStringLiteral("11222333000181");
    licitacao.supplierName = QStringLiteral("FORNECEDOR DE TESTE LTDA");
    // Lots 1 and 13 are fully proposed, lot 3 not at all, and lots 2, 5 and 12 in part. Of the 13
    // items in 6 lots, check must therefore name exactly -0002-0005-0012-.
    generate(QStringLiteral("lotes.PRO"), licitacao,
             {lot(1, {10, 20}), lot(2, {5, 0, 7}), lot(3, {0, 0}), lot(5, {0, 1}), lot(12, {3, 0}), lot(13, {1, 1})});
    generate(QStringLiteral("lotes.xml"), licitacao, {lot(2, {5, 0})}, PacketFormat::Xml);

    ProcessFileBuilder::Header cotacao;
    cotacao.purpose = PR::Purpose::Cotacao;
    // Seven digits, one more than the six to which shorter numbers are padded in file names: the
    // expected name is CP_1234567_2026_52998224725.PRO, with nothing cut.
    cotacao.number = 1234567;
    // In a quotation "2" means lot mode, while the fixture PL_1234567_2026.KRD shows a bidding
    // process with 2 working by item.
    cotacao.tallyingCode = QStringLiteral("2");
    cotacao.supplierNumber = QStringLiteral("52998224725");
    cotacao.supplierName = QStringLiteral("MARIA DAS GRAÇAS");
    // Lot 1 is complete, lot 4 has no proposal and lot 3 has one of three, so lot 3 alone is
    // reported.
    generate(QStringLiteral("lote3.PRO"), cotacao, {lot(1, {1, 1}), lot(3, {0, 2, 0}), lot(4, {0})});

    // Totals in cents, summed per lot and overall.
    cotacao.tallyingCode = QStringLiteral("1");
    auto cents = lot(1, {0.505, 10.125, 0.05, 0.15});
    // The totals are set by hand and add up to 1.01 + 20.25 + 0.10 + 0.20 = 21.56. The last one is
    // not price times quantity, which would be 0.30 and give 21.66, so the expected 21,56 shows
    // that check adds the stored totals.
    cents[0].total = 1.01;
    cents[1].total = 20.25;
    cents[2].total = 0.1;
    cents[3].total = 0.2;
    // Lot 2 adds 617283.94 * 2 = 1234567.88, which brings the whole file to 1.234.589,44. Its
    // second item has no proposal, so closing is expected to ask a question.
    generate(QStringLiteral("centavos.PRO"), cotacao, {cents, lot(2, {617283.94, 0})});

    // "4" means lot mode only in a bidding process.
    cotacao.tallyingCode = QStringLiteral("4");
    // One of two items is proposed. In lot mode this would be refused as a partly proposed lot, so
    // an exit status of 0 shows that item mode was chosen.
    generate(QStringLiteral("cotacao4.PRO"), cotacao, {lot(7, {1, 0})});
    generate(QStringLiteral("vazio.KRD"), cotacao, {});

    // A proposal file renamed after another supplier.
    QVERIFY(QFile::copy(fixturePath(QStringLiteral("propostas/CP_000124_2026_52998224725.PRO")),
                        m_dir.filePath(QStringLiteral("CP_000124_2026_11222333000181.PRO"))));

    // A proposal file whose last item names another supplier.
    ClientDataSet misturado;
    misturado.loadFromFile(fixturePath(QStringLiteral("propostas/CP_000124_2026_52998224725.PRO")));
    // The index fixes the record order before last() is called. The altered record is then number
    // 5, the one the expected message names, with the first record keeping the original supplier.
    misturado.setIndexFieldNames(PR::INDEX_PROCESSO);
    misturado.last();
    misturado.edit();
    misturado.fieldByName(PR::NRO_FORNECEDOR).setAsString(QStringLiteral("11222333000181"));
    misturado.post();
    misturado.saveToFile(m_dir.filePath(QStringLiteral("misturado.PRO")));

    // Without DES_MARCA, a field of every file.
    generate(QStringLiteral("sem-marca.xml"), cotacao, {lot(1, {1})}, PacketFormat::Xml);
    QFile semMarca(m_dir.filePath(QStringLiteral("sem-marca.xml")));
    QVERIFY(semMarca.open(QIODevice::ReadWrite));
    QString xml = QString::fromLatin1(semMarca.readAll()); // byte for byte
    // The pattern has two halves: the declaration of the field in the metadata and the attribute
    // in each row. Both must go, or rows would carry a value for an undeclared field.
    xml.remove(QRegularExpression(QStringLiteral("<FIELD attrname=\"DES_MARCA\"[^>]*/>| DES_MARCA=\"[^\"]*\"")));
    QVERIFY(!xml.contains(u"DES_MARCA"));
    // Reading has left the position at the end. Cutting the file to nothing also moves the
    // position back to the start, so the shorter text is written from there with no rest of the
    // old one behind it.
    semMarca.resize(0);
    semMarca.write(xml.toLatin1());
    semMarca.close();
}

void TestVelqPacote::cleanupTestCase()
{
    // The fixed time holds for the whole process until it is reset here.
    Clock::resetToSystem();
}

void TestVelqPacote::commands_data()
{
    // Each row is one command line with its expected status and text fragments. An empty err list
    // is a stricter demand: commands() then requires that standard error is empty.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("out"); // fragments expected on standard output, in any order
    QTest::addColumn<QStringList>("err"); // fragments expected on standard error

    const QString processos = QStringLiteral("@fixtures/processos/");
    const QString propostas = QStringLiteral("@fixtures/propostas/");
    const QString invalidos = QStringLiteral("@fixtures/invalidos/");
    const QString conformance = QStringLiteral("@conformance/");

    // The tool and its arguments
    QTest::newRow("no arguments") << QStringList {} << 2 << QStringList {} << QStringList {"Uso: velq-pacote COMANDO"};
    QTest::newRow("--help") << QStringList {"--help"} << 0
                            << QStringList {"Comandos:",
                                            "info ARQUIVO",
                                            "dump ARQUIVO [--csv] [--linhas-gravadas]",
                                            "convert ENTRADA SAIDA [--xml] [--limpo]",
                                            "relatorio ARQUIVO SAIDA.pdf",
                                            "Situação de saída: 0 sucesso"}
                            << QStringList {};
    // The last fragment includes the line break and the four blanks after it, so a change to the
    // wrapping or indentation of the help text fails this row.
    QTest::newRow("command help") << QStringList {"check", "--help"} << 0
                                  << QStringList {"Uso: velq-pacote check ARQUIVO", "--finalidade",
                                                  "lotes propostos só em\n    parte"}
                                  << QStringList {};
    QTest::newRow("help COMMAND") << QStringList {"help", "dump"} << 0 << QStringList {"--csv", "base64"}
                                  << QStringList {};
    QTest::newRow("unknown command") << QStringList {"listar", "x"} << 2 << QStringList {}
                                     << QStringList {"comando desconhecido: listar"};
    // Both the complaint and the usage line of that one command must appear, not the general help.
    QTest::newRow("unknown option") << QStringList {"info", "--tudo", "x"} << 2 << QStringList {}
                                    << QStringList {"Opção desconhecida: --tudo", "Uso: velq-pacote info ARQUIVO"};
    QTest::newRow("missing argument") << QStringList {"convert", "x"} << 2 << QStringList {}
                                      << QStringList {"Faltam argumentos."};
    QTest::newRow("extra argument") << QStringList {"info", "a", "b"} << 2 << QStringList {}
                                    << QStringList {"Argumentos demais: b"};
    // The option stands last, so no argument is left to serve as its value.
    QTest::newRow("option without value") << QStringList {"check", "x", "--finalidade"} << 2 << QStringList {}
                                          << QStringList {"A opção --finalidade precisa de um valor."};
    // An option that takes no value must refuse one instead of dropping it, since the user would
    // think "sim" had been read.
    QTest::newRow("flag with a value") << QStringList {"dump", "--csv=sim", "x"} << 2 << QStringList {}
                                       << QStringList {"A opção --csv não aceita valor."};

    // info
    QTest::newRow("info binary") << QStringList {"info", processos + "CP_000123_2026.KRD"} << 0
                                 << QStringList {"Forma: binária",
                                                 "Versão: 1.0",
                                                 "Página de código: 1252",
                                                 "Registros: 6",
                                                 "Campos: 24",
                                                 "NRO_LOTE",
                                                 "bin.hex (Text)",
                                                 "DES_PRODUTO              string",
                                                 "WIDTH=100",
                                                 "r8               8 bytes",
                                                 "Parâmetros do pacote: 2",
                                                 "DEFAULT_ORDER=12 14",
                                                 "LCID=1046"}
                                 << QStringList {};
    QTest::newRow("info xml") << QStringList {"info", processos + "CP_000124_2026.KRD"} << 0
                              << QStringList {"Forma: XML", "Registros: 5", "LCID=1046"} << QStringList {};
    // Registros counts the 5 visible records. The same file stores 10 rows because of its change
    // log, as infoAndDumpOfStoredRows() shows.
    QTest::newRow("info change log") << QStringList {"info", propostas + "PL_000045_2026_12123123000199.PRO"} << 0
                                     << QStringList {"Registros: 5", "Log de alterações: 5 entradas"} << QStringList {};
    QTest::newRow("info money and i2")
        << QStringList {"info", processos + "PL_000046_2026.KRD"} << 0
        << QStringList {"NRO_LOTE                 i2               2 bytes",
                        "VLR_PROPOSTA             r8 (Money)       8 bytes; SUBTYPE=Money"}
        << QStringList {};
    QTest::newRow("info adt") << QStringList {"info", conformance + "extra/md7-adtdemo.cds"} << 0
                              << QStringList {"Versão: 2.0", "ADT", "parte de"} << QStringList {};
    QTest::newRow("info attributes") << QStringList {"info", conformance + "Embarcadero+RADStudio10.4Demos/orders.cds"}
                                     << 0 << QStringList {"obrigatório", "r8 (Money)", "LCID=1033"} << QStringList {};
    QTest::newRow("info missing file") << QStringList {"info", "@tmp/nao-existe.KRD"} << 2 << QStringList {}
                                       << QStringList {"nao-existe.KRD"};
    QTest::newRow("info truncated") << QStringList {"info", invalidos + "PL_000049_2026.KRD"} << 2 << QStringList {}
                                    << QStringList {"PL_000049_2026.KRD", "byte"};

    // dump
    QTest::newRow("dump change log as current view")
        << QStringList {"dump", propostas + "PL_000045_2026_12123123000199.PRO"} << 0
        << QStringList {"\"VLR_TOTALPROPOSTA\":778.8", "\"DAT_ABERTURAPROP\":null",
                        "\"DES_NOME\":\"COMERCIAL DE ALIMENTOS SAPUCAÍ LTDA\"",
                        "\"DAT_ENTREGA\":\"2026-03-04T17:00:00\""}
        << QStringList {};
    // The option comes before the file name here and after it in other rows, so both orders must
    // be accepted.
    QTest::newRow("dump damaged") << QStringList {"dump", "--csv", invalidos + "PL_000049_2026.KRD"} << 2
                                  << QStringList {} << QStringList {"PL_000049_2026.KRD"};

    // check: fixtures
    QTest::newRow("check process, lot mode") << QStringList {"check", processos + "CP_000123_2026.KRD"} << 0
                                             << QStringList {"Finalidade: Cotação de Preços",
                                                             "Cotação: 000123/2026",
                                                             "Fornecedor: nenhum",
                                                             "Modo: por lote, relatório agrupado por lote",
                                                             "Itens: 6 em 3 lotes",
                                                             "0012",
                                                             "Total das propostas: 0,00",
                                                             "Nenhum problema encontrado."}
                                             << QStringList {};
    QTest::newRow("check tallying 5") << QStringList {"check", processos + "PL_000046_2026.KRD"} << 0
                                      << QStringList {"Modo: por lote, relatório sem agrupamento por lote"}
                                      << QStringList {};
    QTest::newRow("check bidding process with tallying 2")
        << QStringList {"check", processos + "PL_1234567_2026.KRD"} << 0
        << QStringList {"Processo: 1234567/2026", "Modo: por item"} << QStringList {};
    // Two separate problems: lot 2 has items without a proposal, and the supplier number fails its
    // check digits. The number is still labelled CNPJ, so the label does not depend on its being
    // valid.
    QTest::newRow("check partly proposed lot")
        << QStringList {"check", propostas + "PL_000045_2026_12123123000199.PRO"} << 1
        << QStringList {"Fornecedor: 12123123000199 (CNPJ) - COMERCIAL DE ALIMENTOS SAPUCAÍ LTDA",
                        "Itens: 5 em 2 lotes, 3 com proposta, 2 sem proposta",
                        "Total das propostas: 10.649,55",
                        "Atenção! Existem itens no lote -0002- sem propostas e o encerramento não será realizado.",
                        "Arquivo de propostas: PL_000045_2026_12123123000199.PRO",
                        "Problemas encontrados: 2",
                        "\"12123123000199\", não é um CNPF nem um CNPJ válido"}
        << QStringList {};
    QTest::newRow("check complete proposal") << QStringList {"check", propostas + "CP_000124_2026_52998224725.PRO"} << 0
                                             << QStringList {"Fornecedor: 52998224725 (CNPF)",
                                                             "Modo: por item",
                                                             "Total das propostas: 1.659,45",
                                                             "Encerrar: grava o arquivo sem perguntar",
                                                             "Arquivo de propostas: CP_000124_2026_52998224725.PRO",
                                                             "Abertura: o programa abre o arquivo\n"}
                                             << QStringList {};
    // The name the file should have is built from its records. They still hold 52998224725, so the
    // new name does not match although the content is unchanged.
    QTest::newRow("check proposal file named for another supplier")
        << QStringList {"check", "@tmp/CP_000124_2026_11222333000181.PRO"} << 1
        << QStringList {"Arquivo de propostas: CP_000124_2026_52998224725.PRO", "Problemas encontrados: 1",
                        "O nome do arquivo não corresponde aos seus registros: com o fornecedor 52998224725 e o "
                        "processo que contém, o arquivo se chamaria CP_000124_2026_52998224725.PRO."}
        << QStringList {};
    QTest::newRow("check items of two suppliers")
        << QStringList {"check", "@tmp/misturado.PRO"} << 1
        << QStringList {"Problemas encontrados: 1",
                        "Os registros não são todos do mesmo fornecedor: o registro 5 tem "
                        "\"11222333000181\" e o primeiro \"52998224725\"."}
        << QStringList {};
    // In item mode missing proposals lead to a question and status 0. In lot mode a partly
    // proposed lot is a refusal and status 1.
    QTest::newRow("check item mode without proposals")
        << QStringList {"check", processos + "CP_000124_2026.KRD"} << 0
        << QStringList {"Encerrar: pergunta \"Atenção! Existem itens sem propostas. Confirma o encerramento?.\""}
        << QStringList {};
    QTest::newRow("check string quantity") << QStringList {"check", invalidos + "PL_000047_2026.KRD"} << 1
                                           << QStringList {"QTD_PRODUTO", "Problemas encontrados: 1"} << QStringList {};
    QTest::newRow("check missing purpose field")
        << QStringList {"check", invalidos + "CP_000048_2026.KRD"} << 1
        << QStringList {"Falta o campo NRO_COTACAO, da finalidade Cotação de Preços."} << QStringList {};
    // The supplier number becomes part of the proposal file name, so characters that form a path
    // must be refused both by the field check and at opening.
    QTest::newRow("check supplier number with a path")
        << QStringList {"check", invalidos + "CP_000124_2026_x.PRO"} << 1
        << QStringList {"\"../../tmp/x\", deve conter apenas dígitos",
                        "Abertura: recusada - O número do fornecedor \"../../tmp/x\" não é válido: deve ter somente "
                        "dígitos.\n"}
        << QStringList {};
    // The count of 23 covers each missing field and follows from the field lists of the program.
    // Adding or removing a required field changes it.
    QTest::newRow("check a packet of another layout")
        << QStringList {"check", conformance + "Embarcadero+RADStudio10.4Demos/country.cds"} << 1
        << QStringList {"O arquivo não tem os campos de nenhuma finalidade", "  - Falta o campo NRO_LOTE.\n",
                        "  - O arquivo não tem o campo VLR_TOTALPROPOSTA, que a grade de itens exige.\n",
                        "Problemas encontrados: 23"}
        << QStringList {};
    QTest::newRow("check damaged") << QStringList {"check", invalidos + "PL_000049_2026.KRD"} << 2 << QStringList {}
                                   << QStringList {"PL_000049_2026.KRD"};
    QTest::newRow("check nested table") << QStringList {"check", conformance + "Starina123+AllDelphiSource/CUSTTREE"}
                                        << 2 << QStringList {} << QStringList {"velq-pacote: "};
    // The option overrules the purpose the file itself shows. The same file is checked by lot as a
    // quotation, but as a bidding process it lacks that purpose's fields and is read by item.
    QTest::newRow("check for the other purpose")
        << QStringList {"check", processos + "CP_000123_2026.KRD", "--finalidade=licitacao"} << 1
        << QStringList {"Finalidade: Processo Licitatório\n",
                        "Falta o campo NRO_PROCESSO, da finalidade Processo Licitatório.",
                        "Falta o campo DAT_ABERTURAPROP", "Modo: por item"}
        << QStringList {};
    // An unknown value is a usage error with status 2, not a finding about the file, which would
    // give status 1.
    QTest::newRow("check unknown purpose")
        << QStringList {"check", processos + "CP_000123_2026.KRD", "--finalidade", "x"} << 2 << QStringList {}
        << QStringList {"Finalidade desconhecida: \"x\""};

    // check: generated files
    QTest::newRow("check three partly proposed lots")
        << QStringList {"check", "@tmp/lotes.PRO"} << 1
        << QStringList {"Itens: 13 em 6 lotes",
                        "Encerrar: recusado - Atenção! Existem itens nos lotes -0002-0005-0012- sem propostas e o "
                        "encerramento não será realizado.",
                        "Arquivo de propostas: PL_000045_2026_11222333000181.PRO"}
        << QStringList {};
    QTest::newRow("check partly proposed lot in xml") << QStringList {"check", "@tmp/lotes.xml"} << 1
                                                      << QStringList {"no lote -0002- sem propostas"} << QStringList {};
    QTest::newRow("check quotation lot mode") << QStringList {"check", "@tmp/lote3.PRO"} << 1
                                              << QStringList {"Modo: por lote", "no lote -0003- sem propostas",
                                                              "Arquivo de propostas: CP_1234567_2026_52998224725.PRO"}
                                              << QStringList {};
    // The columns after the lot number are items, with proposal, without proposal and total. The
    // blanks between them are part of the fragment, so the column widths are checked too.
    QTest::newRow("check totals") << QStringList {"check", "@tmp/centavos.PRO"} << 0
                                  << QStringList {"0001       4             4             0                21,56",
                                                  "Total das propostas: 1.234.589,44", "Encerrar: pergunta"}
                                  << QStringList {};
    QTest::newRow("check tallying 4 in a quotation")
        << QStringList {"check", "@tmp/cotacao4.PRO"} << 0 << QStringList {"Modo: por item", "Encerrar: pergunta"}
        << QStringList {};
    // The dash, the line breaks and the count of 1 together show that a field missing for more
    // than one reason is reported a single time.
    QTest::newRow("check missing field of every file, named once")
        << QStringList {"check", "@tmp/sem-marca.xml"} << 1
        << QStringList {"  - Falta o campo DES_MARCA.\n", "Problemas encontrados: 1"} << QStringList {};
    QTest::newRow("check empty file") << QStringList {"check", "@tmp/vazio.KRD"} << 1
                                      << QStringList {"O arquivo não tem nenhum registro."} << QStringList {};
}

void TestVelqPacote::commands()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QStringList, out);
    QFETCH(QStringList, err);

    // The marker has to be looked for before path() replaces it with a real folder name below.
    if (arguments.join(u' ').contains(u"@conformance"))
        SKIP_WITHOUT_CONFORMANCE();
    for (QString& argument : arguments)
        argument = path(argument);
    const Run run = runTool(arguments);
    QVERIFY2(run.status == status, qPrintable(QStringLiteral("status %1\n%2%3").arg(run.status).arg(run.out, run.err)));
    for (const QString& fragment : out)
        QVERIFY2(run.out.contains(fragment), qPrintable(fragment + QStringLiteral(" not in:\n") + run.out));
    for (const QString& fragment : err)
        QVERIFY2(run.err.contains(fragment), qPrintable(fragment + QStringLiteral(" not in:\n") + run.err));
    // A row that expects no error text also fails on an unexpected warning, which a test for
    // fragments alone would miss.
    if (err.isEmpty())
        QCOMPARE(run.err, QString());
}

// Binary -> XML -> binary gives back the same bytes for clean packets, and the same records for every packet.
void TestVelqPacote::convertRoundTrip_data()
{
    QTest::addColumn<QString>("input");
    // False where the file has a change log: its "not changed" statuses have no XML form and come
    // back as values, so the bytes may differ while the visible records stay the same.
    QTest::addColumn<bool>("sameBytes");
    QTest::newRow("process file") << "@fixtures/processos/CP_000123_2026.KRD" << true;
    QTest::newRow("money and i2") << "@fixtures/processos/PL_000046_2026.KRD" << true;
    QTest::newRow("nulls") << "@conformance/Embarcadero+RADStudio10.4Demos/reservat.cds" << true;
    QTest::newRow("change log") << "@fixtures/propostas/PL_000045_2026_12123123000199.PRO" << false;
    QTest::newRow("generated") << "@tmp/lotes.PRO" << true;
}

void TestVelqPacote::convertRoundTrip()
{
    QFETCH(QString, input);
    if (input.startsWith(u"@conformance"))
        SKIP_WITHOUT_CONFORMANCE();
    QFETCH(bool, sameBytes);
    input = path(input);
    const QString xml = m_dir.filePath(QStringLiteral("convertido.xml"));
    const QString binary = m_dir.filePath(QStringLiteral("convertido.cds"));

    // The first step goes to XML and the second reads that XML alone, so whatever the XML form
    // lost would be missing from the binary result.
    Run run = runTool({QStringLiteral("convert"), input, xml, QStringLiteral("--xml")});
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.contains(QStringLiteral("forma XML")));
    QVERIFY(readAll(xml).startsWith("<?xml"));
    run = runTool({QStringLiteral("convert"), xml, binary});
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.contains(QStringLiteral("forma binária")));
    if (sameBytes)
        QCOMPARE(readAll(binary), readAll(input));

    // Comparing the dumps covers the rows for which the bytes are not compared. The input is
    // dumped by the same command, so no expected text has to be kept here.
    const Run before = runTool({QStringLiteral("dump"), input});
    const Run after = runTool({QStringLiteral("dump"), binary});
    QCOMPARE(after.status, 0);
    QCOMPARE(after.out, before.out);
}

void TestVelqPacote::convertKeepsChangeLog_data()
{
    QTest::addColumn<QString>("input");
    if (!haveConformance()) {
        // A row is added even without the files, so that the test function still starts once and
        // can report the skip itself.
        QTest::newRow("no conformance set") << QString();
        return;
    }
    QDirIterator it(conformancePath(QString()), QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext()) {
        const QString file = it.next();
        // The .md files are left out because a text about the format may mention CHANGE_LOG
        // without being a packet.
        if (!file.endsWith(u".md") && readAll(file).contains("CHANGE_LOG"))
            files.append(file);
    }
    // The iterator promises no order. Sorting keeps the rows in the same order on each machine.
    files.sort();
    // Guards against files dropping out of the test unnoticed. A change to the set of files needs
    // a new number here.
    QCOMPARE(files.size(), 17);
    for (const QString& file : files)
        QTest::newRow(qPrintable(file.section(u'/', -2))) << file;
}

// Every conformance file with a change log goes through convert with its history: a binary file comes back byte for
// byte; the other form holds the same stored rows, states, statuses and CHANGE_LOG.
void TestVelqPacote::convertKeepsChangeLog()
{
    // Comes before the input is used, because the placeholder row carries an empty file name.
    SKIP_WITHOUT_CONFORMANCE();
    QFETCH(QString, input);
    const QByteArray original = readAll(input);
    // The first four bytes tell the binary form from XML. They decide whether the bytes can be
    // compared with the input and which file feeds the XML step.
    const bool binaryInput = original.startsWith("\x96\x19\xE0\xBD");
    const QString binary = m_dir.filePath(QStringLiteral("log.cds"));
    const QString xml = m_dir.filePath(QStringLiteral("log.xml"));
    const DataPacket source = readPacket(input);
    QVERIFY(source.hasChangeLog());

    Run run = runTool({QStringLiteral("convert"), input, binary});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.contains(QStringLiteral("O log de alterações foi mantido")), qPrintable(run.out));
    if (binaryInput)
        QCOMPARE(readAll(binary), original);
    const DataPacket asBinary = readPacket(binary);
    // Strict comparison, with no allowance for blanks: going to the binary form must keep the
    // stored status of each field.
    QString difference = storedDifference(asBinary, source);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    // The XML is made from a binary file in either case. An XML input takes the copy converted
    // just before, so it travels from XML to binary and back to XML.
    run = runTool({QStringLiteral("convert"), binaryInput ? input : binary, xml, QStringLiteral("--xml")});
    QCOMPARE(run.status, 0);
    const DataPacket asXml = readPacket(xml);
    // The argument order matters: source is the side whose blanks may appear as values in the XML.
    difference = storedDifference(asXml, source, true);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    // Back to binary from that XML: the same stored rows again.
    run = runTool({QStringLiteral("convert"), xml, binary});
    QCOMPARE(run.status, 0);
    const DataPacket again = readPacket(binary);
    // Field statuses are not compared after the way back, because the XML step may have turned
    // blanks into values. States, log and record positions have to survive.
    QCOMPARE(again.rowStates(), source.rowStates());
    QCOMPARE(again.changeLog(), source.changeLog());
    QCOMPARE(again.recordRows(), source.recordRows());
}

// --limpo writes the records alone: no log, every row state 0, the same view.
void TestVelqPacote::convertClean()
{
    const QString input = fixturePath(QStringLiteral("propostas/PL_000045_2026_12123123000199.PRO"));
    const QString output = m_dir.filePath(QStringLiteral("limpo.PRO"));
    const Run run = runTool({QStringLiteral("convert"), input, output, QStringLiteral("--limpo")});
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.contains(QStringLiteral("foi resolvido")));
    const DataPacket clean = readPacket(output);
    QVERIFY(!clean.hasChangeLog());
    // The stored rows must now equal the visible records. The input has 10 stored rows for its 5
    // records, so the 5 superseded ones must be gone.
    QCOMPARE(clean.records().rowCount(), 5);
    QCOMPARE(clean.recordCount(), 5);
    for (quint8 state : clean.rowStates())
        QCOMPARE(state, quint8(0));
    // Removing the history must not alter the view: both files have to give the same dump text.
    QCOMPARE(runTool({QStringLiteral("dump"), output}).out, runTool({QStringLiteral("dump"), input}).out);
}

void TestVelqPacote::infoAndDumpOfStoredRows()
{
    const QString input = fixturePath(QStringLiteral("propostas/PL_000045_2026_12123123000199.PRO"));
    const Run info = runTool({QStringLiteral("info"), input});
    QCOMPARE(info.status, 0);
    // The five original rows have state 1 and the five changed versions state 8. The log takes
    // three numbers an entry, so 6 1 8 says that stored row 6 is the changed version of row 1, and
    // 7 2 8 the same for rows 7 and 2.
    for (const char* fragment :
         {"Registros: 5\n", "Linhas gravadas: 10 (estado 1: 5; estado 8: 5)",
          "Log de alterações: 5 entradas (0 inclusões, 5 alterações, 0 exclusões)", "CHANGE_LOG=6 1 8 7 2 8"})
        QVERIFY2(info.out.contains(QString::fromUtf8(fragment)), qPrintable(info.out));

    QCOMPARE(QJsonDocument::fromJson(runTool({QStringLiteral("dump"), input}).out.toUtf8()).array().size(), 5);
    const Run stored
        = runTool({QStringLiteral("dump"), input, QStringLiteral("--csv"), QStringLiteral("--linhas-gravadas")});
    QCOMPARE(stored.status, 0);
    QVERIFY(stored.out.startsWith(QStringLiteral("#linha,#estado,DES_TIPOENTIDADE")));
    // Rows are numbered from 1 and the changed versions follow the originals: row 1 has state 1,
    // and row 6, the first changed one, has state 8.
    QVERIFY(stored.out.contains(QStringLiteral("\n1,1,")));
    QVERIFY(stored.out.contains(QStringLiteral("\n6,8,")));
    const QJsonArray json
        = QJsonDocument::fromJson(
              runTool({QStringLiteral("dump"), input, QStringLiteral("--linhas-gravadas")}).out.toUtf8())
              .array();
    QCOMPARE(json.size(), 10);
    // Index 9 is stored row 10, the last of the changed versions.
    QCOMPARE(json.at(9).toObject().value(QStringLiteral("#estado")).toInt(), 8);
}

void TestVelqPacote::convertFailureKeepsTarget()
{
    // The steps share this target and depend on their order: two failures must leave the old text
    // in place before the last conversion replaces it.
    const QString target = m_dir.filePath(QStringLiteral("existente.KRD"));
    {
        // The block closes the file, so the old content is on disk before the tool runs.
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("conteúdo anterior");
    }
    // A damaged input: nothing is written.
    Run run
        = runTool({QStringLiteral("convert"), path(QStringLiteral("@fixtures/invalidos/PL_000049_2026.KRD")), target});
    QCOMPARE(run.status, 2);
    QCOMPARE(readAll(target), QByteArray("conteúdo anterior"));

    // A folder that does not exist: the writer's error, exit status 2.
    run = runTool({QStringLiteral("convert"), path(QStringLiteral("@fixtures/processos/CP_000123_2026.KRD")),
                   m_dir.filePath(QStringLiteral("nao/existe/saida.KRD"))});
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(QStringLiteral("saida.KRD")), qPrintable(run.err));

    // A good input replaces the file.
    run = runTool({QStringLiteral("convert"), path(QStringLiteral("@fixtures/processos/CP_000123_2026.KRD")), target});
    QCOMPARE(run.status, 0);
    QCOMPARE(readAll(target), readAll(path(QStringLiteral("@fixtures/processos/CP_000123_2026.KRD"))));
}

// A proposal file is a few KB: on a full disk its whole content is still waiting to be written when
// the file is closed, and only a save that checks every step notices it.
void TestVelqPacote::convertOnAFullDiskKeepsTarget()
{
    FullDisk disco;
    // The test needs a small volume that it can fill. Where none can be set up, it is skipped with
    // the reason given.
    if (!disco.skipReason().isEmpty())
        QSKIP(qPrintable(disco.skipReason()));
    const QString alvo = disco.filePath(QStringLiteral("CP_000124_2026_52998224725.PRO"));
    QVERIFY(QFile::copy(path(QStringLiteral("@fixtures/propostas/CP_000124_2026_52998224725.PRO")), alvo));
    // The old content is read while there is still room, as the reference for each failed attempt
    // below.
    const QByteArray antes = readAll(alvo);
    const QString pdf = disco.filePath(QStringLiteral("relatorio.pdf"));
    {
        QFile anterior(pdf);
        // The text has 8 bytes, and a shorter write means that the starting state is not there.
        // The block closes the file before the disk is filled.
        QVERIFY(anterior.open(QIODevice::WriteOnly) && anterior.write("anterior") == 8);
    }
    QVERIFY(disco.fill());

    // The report's PDF is kept as it was too.
    const Run relatorio = runTool(
        {QStringLiteral("relatorio"), path(QStringLiteral("@fixtures/propostas/CP_000124_2026_52998224725.PRO")), pdf});
    QCOMPARE(relatorio.status, 2);
    QVERIFY2(relatorio.err.contains(QStringLiteral("não há espaço livre no disco")), qPrintable(relatorio.err));
    QCOMPARE(readAll(pdf), QByteArray("anterior"));

    // Both forms are tried, the binary one by default and then XML, since each has to notice the
    // full disk and leave the target alone.
    for (const QStringList& forma : {QStringList {}, QStringList {QStringLiteral("--xml")}}) {
        const Run run = runTool(QStringList {QStringLiteral("convert"),
                                             path(QStringLiteral("@fixtures/processos/CP_000123_2026.KRD")), alvo}
                                + forma);
        QCOMPARE(run.status, 2);
        // No success message may have been printed before the failure was noticed.
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.contains(QStringLiteral("não há espaço livre no disco")), qPrintable(run.err));
        QCOMPARE(readAll(alvo), antes);
        // Hidden files are listed as well, so a half-written temporary file left beside the target
        // would show. Names come back sorted, which the expected list relies on.
        QCOMPARE(QDir(disco.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList {QStringLiteral("CP_000124_2026_52998224725.PRO"), QStringLiteral("ENCHIMENTO"),
                               QStringLiteral("relatorio.pdf")}));
    }

    // With room again, the same command replaces the file.
    QVERIFY(QFile::remove(disco.filePath(QStringLiteral("ENCHIMENTO"))));
    const Run run
        = runTool({QStringLiteral("convert"), path(QStringLiteral("@fixtures/processos/CP_000123_2026.KRD")), alvo});
    QCOMPARE(run.status, 0);
    QCOMPARE(readAll(alvo), readAll(path(QStringLiteral("@fixtures/processos/CP_000123_2026.KRD"))));
}

void TestVelqPacote::dumpJsonValues()
{
    const Run run
        = runTool({QStringLiteral("dump"), path(QStringLiteral("@fixtures/propostas/CP_000124_2026_52998224725.PRO"))});
    QCOMPARE(run.status, 0);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray records = document.array();
    QCOMPARE(records.size(), 5);
    const QJsonObject first = records.at(0).toObject();
    // The number must be a JSON number: toInteger() would give its default of 0 for a text.
    QCOMPARE(first.value(QStringLiteral("NRO_COTACAO")).toInteger(), 124);
    QCOMPARE(first.value(QStringLiteral("DES_NOME")).toString(), QStringLiteral("MARIA DAS GRAÇAS PEREIRA"));
    QCOMPARE(first.value(QStringLiteral("DAT_COTACAO")).toString(), QStringLiteral("2026-02-10T00:00:00"));
    bool blanksKept = false;
    // The brand is searched for in all records, so the test does not depend on which item has it.
    // The blanks at both ends belong to the stored value and must not be trimmed.
    for (const QJsonValue& record : records)
        blanksKept |= record.toObject().value(QStringLiteral("DES_MARCA")).toString() == QStringLiteral(" Jocar ");
    QVERIFY(blanksKept);

    // The file without records was made in initTestCase(). It must still give a valid JSON
    // document, not an empty output.
    const Run empty = runTool({QStringLiteral("dump"), m_dir.filePath(QStringLiteral("vazio.KRD"))});
    QCOMPARE(empty.out, QStringLiteral("[]\n"));
}

void TestVelqPacote::dumpCsvQuoting()
{
    const Run run = runTool({QStringLiteral("dump"), QStringLiteral("--csv"),
                             path(QStringLiteral("@fixtures/processos/PL_000045_2026.KRD"))});
    QCOMPARE(run.status, 0);
    const QStringList lines = run.out.split(u'\n');
    // Only the heading line is taken from the split. Splitting at line breaks would cut a record
    // whose memo holds one, so the other checks search the whole text.
    QVERIFY(lines.constFirst().startsWith(QStringLiteral("DES_TIPOENTIDADE,DES_MUNICIPIO,NRO_CGC,ANO_EXERCICIO,")));
    // The object memo holds a comma and a CR LF: it is quoted whole, line break included.
    QVERIFY(
        run.out.contains(QStringLiteral(",\"Registro de preços para futura e eventual aquisição de gêneros "
                                        "alimentícios destinados à merenda escolar da rede municipal de ensino,\r\n")));
    // The two commas at the end show a field without a value: nothing is written between them, not
    // even quotes.
    QVERIFY(run.out.contains(QStringLiteral(",PREGÃO PRESENCIAL,17,2026-03-04T17:00:00,2026-03-05T09:00:00,,")));
}

// velq-pacote itself, as a user runs it: "relatorio" runs the report program beside it, whose output, warnings and
// exit status come through; a file name that starts with a hyphen stays one; without that program the tool says what
// is missing.
void TestVelqPacote::relatorioThroughTheTool()
{
    // Runs a real program and collects its output like runTool(). A program that fails to start or
    // needs more than two minutes keeps the status -1, and so does one that crashes.
    const auto runProgram = [](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        Run run;
        if (!process.waitForFinished(120000))
            return run;
        run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    };
    const QString tool = QStringLiteral(VELQ_PACOTE_PROGRAM);
    const QString pdf = m_dir.filePath(QStringLiteral("pela-ferramenta.pdf"));
    const QString hyphen = m_dir.filePath(QStringLiteral("-proposta.PRO"));
    QVERIFY(QFile::copy(path(QStringLiteral("@fixtures/propostas/PL_000045_2026_12123123000199.PRO")), hyphen));
    // The double hyphen ends the options, so what follows is taken as file names whatever it
    // begins with.
    Run run = runProgram(tool, {QStringLiteral("relatorio"), QStringLiteral("--"), hyphen, pdf});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.contains(QStringLiteral("Gravado")), qPrintable(run.out + run.err));
    QVERIFY(readAll(pdf).startsWith("%PDF"));

    // A report without proposals is a success with a warning: the exit status stays 0 and the text
    // arrives on standard error through the tool.
    run = runProgram(tool,
                     {QStringLiteral("relatorio"), path(QStringLiteral("@fixtures/processos/PL_000045_2026.KRD")),
                      m_dir.filePath(QStringLiteral("sem-propostas.pdf"))});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.contains(QStringLiteral("velq-pacote: aviso: nenhum item do arquivo PL_000045_2026.KRD")),
             qPrintable(run.err));

    run = runProgram(tool,
                     {QStringLiteral("relatorio"), path(QStringLiteral("@fixtures/invalidos/PL_000049_2026.KRD")),
                      m_dir.filePath(QStringLiteral("danificado.pdf"))});
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(QStringLiteral("PL_000049_2026.KRD")), qPrintable(run.err));

    // The tool is copied into a folder where the report program is not beside it. The folder is
    // created first because QFile::copy does not make one.
    const QString alone = m_dir.filePath(QStringLiteral("sozinho/") + QFileInfo(tool).fileName());
    QVERIFY(QDir().mkpath(QFileInfo(alone).path()));
    QVERIFY(QFile::copy(tool, alone));
    run = runProgram(alone, {QStringLiteral("relatorio"), hyphen, pdf});
    // The input is the same valid file that worked above, so the failure can come only from the
    // missing report program.
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(QStringLiteral("o programa do relatório, velq-pacote-relatorio, não está na pasta")),
             qPrintable(run.err));
}

void TestVelqPacote::relatorioWritesPdf()
{
    const QString pdf = m_dir.filePath(QStringLiteral("relatorio.pdf"));
    Run run = runTool({QStringLiteral("relatorio"),
                       path(QStringLiteral("@fixtures/propostas/PL_000045_2026_12123123000199.PRO")), pdf});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    QVERIFY(readAll(pdf).startsWith("%PDF"));

    // A file without proposals still gives its report, headed by the file's process, with a warning.
    const QString semPropostas = m_dir.filePath(QStringLiteral("sem_propostas.pdf"));
    run = runTool(
        {QStringLiteral("relatorio"), path(QStringLiteral("@fixtures/processos/PL_000045_2026.KRD")), semPropostas});
    QCOMPARE(run.status, 0);
    // The whole text is compared, not a fragment, so this also shows that nothing else was written
    // to standard error.
    QCOMPARE(run.err,
             QStringLiteral("velq-pacote: aviso: nenhum item do arquivo PL_000045_2026.KRD tem proposta; o "
                            "relatório traz só o cabeçalho e o total 0,00.\n"));
    QVERIFY(readAll(semPropostas).startsWith("%PDF"));
    // The text of the PDF is checked only where pdftotext is installed; elsewhere the test ends
    // with the check of the first bytes.
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {semPropostas, QStringLiteral("-")});
        QVERIFY(pdftotext.waitForFinished(60000));
        // Runs of blanks and line breaks become single blanks, so the expected texts do not depend
        // on how the page is laid out.
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
        for (const char* expected : {"PREFEITURA MUNICIPAL DE SANTA RITA DO SAPUCAÍ", "46.523.015/0001-35",
                                     "000045 / 2026", "PREGÃO PRESENCIAL", "Registro de preços", "0,00"}) {
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        }
    }

    run = runTool({QStringLiteral("relatorio"), path(QStringLiteral("@fixtures/invalidos/PL_000049_2026.KRD")),
                   m_dir.filePath(QStringLiteral("outro.pdf"))});
    QCOMPARE(run.status, 2);
    QVERIFY(run.err.contains(QStringLiteral("PL_000049_2026.KRD")));
    // A damaged input must be refused before the output is created, so that no empty or partial
    // PDF is left.
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("outro.pdf"))));
}

// A file whose quantity or value is NaN, infinite or past the fixed-point range: every command that
// computes with them refuses it at opening, naming field, item and lot, and the real programs end with
// 1 or 2 (never std::terminate, never a PDF, a spreadsheet or a proposal file).
void TestVelqPacote::valuesThatAreNoAmount_data()
{
    QTest::addColumn<QString>("field");
    // The value is put into one field of the second item. The four rows use a different field
    // each, so each of the amount fields is tested.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("quantity NaN") << "QTD_PRODUTO" << std::numeric_limits<double>::quiet_NaN()
                                  << "O campo QTD_PRODUTO (quantidade licitada) do item 2 do lote 1 não é um número "
                                     "(NaN).";
    QTest::newRow("price INF") << "VLR_PROPOSTA" << std::numeric_limits<double>::infinity()
                               << "O campo VLR_PROPOSTA (valor unitário) do item 2 do lote 1 é infinito (INF).";
    QTest::newRow("total -INF") << "VLR_TOTALPROPOSTA" << -std::numeric_limits<double>::infinity()
                                << "O campo VLR_TOTALPROPOSTA (valor total) do item 2 do lote 1 é infinito (-INF).";
    QTest::newRow("proposed quantity 1e300")
        << "QTD_PROPOSTA" << 1e300
        << "O campo QTD_PROPOSTA (quantidade proposta) do item 2 do lote 1 está fora do que o programa calcula "
           "(1E+300).";
}

void TestVelqPacote::valuesThatAreNoAmount()
{
    QFETCH(QString, field);
    QFETCH(double, value);
    QFETCH(QString, message);
    ProcessFileBuilder::Header header;
    ProcessFileBuilder::Item first;
    first.quantity = 5;
    // A copy of the first item with another number. The first keeps ordinary values, so the
    // message has to find item 2 and not just the first item of the file.
    ProcessFileBuilder::Item second = first;
    second.item = 2;
    if (field == u"QTD_PRODUTO")
        second.quantity = value;
    else if (field == u"QTD_PROPOSTA")
        second.proposedQuantity = value;
    else if (field == u"VLR_PROPOSTA")
        second.unitPrice = value;
    else
        second.total = value;
    const QString file = QStringLiteral("PL_000045_2026.KRD");
    // The file is written over for each data row, so it holds just the bad value of that row.
    generate(file, header, {{first, second}});
    const QString sheet = m_dir.filePath(QStringLiteral("valores.csv"));
    QFile csv(sheet);
    QVERIFY(csv.open(QIODevice::WriteOnly));
    // Gives a price for both items, so the sheet itself leaves no item open and the refusal has to
    // come from the process file. The two escaped bytes are the UTF-8 form of the accented letter
    // in the heading.
    csv.write("Lote;Item;Valor unit\xC3\xA1rio\r\n1;1;2\r\n1;2;3\r\n");
    csv.close();
    // planilha and relatorio both write to this one name. It is removed first so that its absence
    // can be checked after each command.
    const QString output = m_dir.filePath(QStringLiteral("saida"));
    QFile::remove(output);

    const QList<QStringList> commands {{QStringLiteral("check"), m_dir.filePath(file)},
                                       {QStringLiteral("planilha"), m_dir.filePath(file), output},
                                       {QStringLiteral("relatorio"), m_dir.filePath(file), output},
                                       {QStringLiteral("propor"), m_dir.filePath(file), sheet,
                                        QStringLiteral("--fornecedor"), QStringLiteral("11222333000181"),
                                        QStringLiteral("--nome"), QStringLiteral("Teste"), QStringLiteral("--pasta"),
                                        m_dir.filePath(QStringLiteral("propostas"))}};
    // The folder has to exist before propor is started: a missing one could be refused for that
    // reason and hide the one being tested.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("propostas"))));
    for (const QStringList& arguments : commands) {
        QProcess process;
        process.start(QStringLiteral(VELQ_PACOTE_PROGRAM), arguments);
        QVERIFY(process.waitForFinished(120000));
        // The streams are joined because check reports problems on standard output while refusals
        // of the other commands go to standard error.
        const QString said = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
        QVERIFY2(process.exitStatus() == QProcess::NormalExit, qPrintable(arguments.first() + u' ' + said));
        // check finishes its work and reports the value as a problem, which is status 1. The
        // others cannot work with the file and end with 2.
        const int expected = arguments.first() == u"check" ? 1 : 2;
        QVERIFY2(process.exitCode() == expected, qPrintable(arguments.first() + u' ' + said));
        QVERIFY2(said.contains(message), qPrintable(arguments.first() + u' ' + said));
        QVERIFY(!QFile::exists(output));
    }
    // Looks for any file at all, so a proposal under an unexpected name would be noticed too.
    QVERIFY(QDir(m_dir.filePath(QStringLiteral("propostas"))).isEmpty());
}

// Uses the full application object, unlike a test without a user interface, because relatorio
// draws its PDF inside this process and drawing text needs the fonts of a GUI application.
QTEST_MAIN(TestVelqPacote)
// Memory that runs out inside a command (a file far larger than any real one) ends the tool with a Portuguese message
// and status 2, not with an abort.
// The tool's help names every option of each command on that command's line, so that none (propor's
// --confirmar) is found only by asking the command itself.
void TestVelqPacote::generalHelpNamesEveryOption()
{
    const PacoteTool tool(std::make_unique<RelatorioPdfCommand>());
    const QString help = tool.help();
    // Takes the text between the heading and the next empty line, which is the list of commands
    // without the notes after it.
    const QString commands = help.section(QStringLiteral("Comandos:\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
    QStringList seen;
    for (const QString& line : commands.split(u'\n')) {
        if (line.startsWith(QStringLiteral("   ")))
            continue; // a summary below a long usage line
        // Command lines begin with two blanks. Splitting "  info ARQUIVO" at each blank gives two
        // empty parts and then "info", hence part 2.
        const QString name = line.section(u' ', 2, 2);
        const Command* command = tool.command(name);
        QVERIFY2(command, qPrintable(line));
        for (const QString& option : command->options()) {
            // The option must have a blank or bracket before it and a blank, a bracket or the line
            // end after it. This accepts "[--csv]" and "[--pasta PASTA]", but a longer option that
            // merely begins the same way does not count.
            const QRegularExpression named(QStringLiteral("[ \\[]%1[ \\]]|[ \\[]%1$").arg(option));
            QVERIFY2(line.contains(named), qPrintable(QStringLiteral("%1: %2").arg(name, option)));
        }
        seen << name;
    }
    // Makes sure that the loop saw all commands. If the heading or the indentation changed, it
    // could otherwise pass without checking a single one. A new command raises the number.
    QCOMPARE(seen.size(), 8);
    QVERIFY(help.contains(QStringLiteral("[--pasta PASTA] [--finalidade cotacao|licitacao] [--confirmar]\n")));
}

void TestVelqPacote::outOfMemoryEndsWithAMessage()
{
    QString text;
    QTextStream err(&text);
    // The return type is spelled out because the body only throws and would otherwise be taken as
    // returning nothing.
    const int status = PacoteTool::runGuarded([]() -> int { throw std::bad_alloc(); }, err);
    QCOMPARE(status, 2);
    QVERIFY2(text.startsWith(u"velq-pacote: não há memória suficiente para concluir a operação"), qPrintable(text));
    // A function that ends normally has its own status passed on, here 1, so the guard does not
    // turn findings into errors.
    QCOMPARE(PacoteTool::runGuarded([] { return 1; }, err), 1);
}

#include "tst_velqpacote.moc"
