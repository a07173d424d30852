/*
 * Runs the planilha and propor commands inside the test process and checks the exit status, the
 * printed text and the files they leave. init() gives each test function and data row a fresh
 * temporary folder with a copy of one process file, and tool() runs PacoteTool on it with both
 * output streams captured in a Run. One test takes an exported spreadsheet through filling, propor
 * and check. The other feeds small spreadsheets from a table and expects the whole refusal text
 * and no proposal file.
 */
#include "cli/PacoteTool.h"
#include "cli/RelatorioPdfCommand.h"
#include "data/ClientDataSet.h"
#include "proposal/ProcessRecord.h"
#include "proposal/SpreadsheetText.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

// velq-pacote planilha and propor: a process's items out to a spreadsheet, a filled spreadsheet
// back as the proposal file, with the window's checks and messages.
class TestPropor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void exportThenPropose();
    void refusals_data();
    void refusals();

private:
    struct Run
    {
        // Starts at -1, so that a run that never got its exit status is not taken for a success.
        int status = -1;
        QString out;
        QString err;
    };
    Run tool(const QStringList& arguments);
    QString write(const QString& name, const QByteArray& bytes);

    // Held by pointer so that init() can replace it: assigning a new folder deletes the old one
    // with its files, and no proposal file of an earlier data row is left to be found by the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_process;
};

TestPropor::Run TestPropor::tool(const QStringList& arguments)
{
    Run run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.status = PacoteTool(std::make_unique<RelatorioPdfCommand>()).run(arguments, out, err);
    return run;
}

QString TestPropor::write(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    // A short write counts as a failure too. qFatal is used because QVERIFY returns without a
    // value and so cannot stand in a function that returns a QString.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestPropor::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_process = m_dir->filePath(QStringLiteral("CP_000124_2026.KRD"));
    // Without --pasta the proposal file is expected beside the process file, so the commands work
    // on a copy and the fixture folder stays as it is.
    QVERIFY(QFile::copy(fixturePath(QStringLiteral("processos/CP_000124_2026.KRD")), m_process));
}

void TestPropor::exportThenPropose()
{
    const QString sheet = m_dir->filePath(QStringLiteral("itens.csv"));
    Run run = tool({QStringLiteral("planilha"), m_process, sheet});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QStringLiteral("Gravado %1 (5 itens).\n").arg(QDir::toNativeSeparators(sheet)));

    // The exported spreadsheet, filled in as a user would: brand and price, quantity left to the default.
    QFile file(sheet);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray exported = file.readAll();
    QVERIFY(exported.startsWith("\xEF\xBB\xBF"));
    QList<SpreadsheetText::Row> rows;
    QVERIFY(SpreadsheetText::read(exported, rows, nullptr));
    QList<QStringList> filled;
    for (const SpreadsheetText::Row& row : rows) {
        filled << row.cells;
        // The size is taken after the append, so it is 1 for the heading row, which stays as
        // exported. The first item row gets "Marca 2" and, with 5 items, the last gets "Marca 6".
        if (filled.size() > 1) {
            // Cells are addressed by position from 0: brand is 7 and unit price is 9. A change in
            // the exported column order must be followed here.
            filled.last()[7] = QStringLiteral("Marca %1").arg(filled.size());
            filled.last()[9] = QStringLiteral("2,5");
        }
    }
    write(QStringLiteral("preenchida.csv"), SpreadsheetText::write(filled));

    // The number is given with its punctuation and the name with blanks around it. The file name
    // and the records checked below must hold the bare digits and the trimmed name.
    run = tool({QStringLiteral("propor"), m_process, m_dir->filePath(QStringLiteral("preenchida.csv")),
                QStringLiteral("--fornecedor"), QStringLiteral("529.982.247-25"), QStringLiteral("--nome"),
                QStringLiteral(" Fulano de Tal ")});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QString proposal = m_dir->filePath(QStringLiteral("CP_000124_2026_52998224725.PRO"));
    QCOMPARE(run.out, QStringLiteral("Gravado %1 (5 propostas).\n").arg(QDir::toNativeSeparators(proposal)));

    ClientDataSet written;
    written.loadFromFile(proposal);
    written.setIndexFieldNames(ProcessRecord::INDEX_PROCESSO);
    for (written.first(); !written.eof(); written.next()) {
        QCOMPARE(written.fieldByName(QStringLiteral("NRO_FORNECEDOR")).asString(), QStringLiteral("52998224725"));
        QCOMPARE(written.fieldByName(QStringLiteral("DES_NOME")).asString(), QStringLiteral("Fulano de Tal"));
        QCOMPARE(written.fieldByName(QStringLiteral("VLR_PROPOSTA")).asFloat(), 2.5);
        QCOMPARE(written.fieldByName(QStringLiteral("QTD_PROPOSTA")).asFloat(),
                 written.fieldByName(QStringLiteral("QTD_PRODUTO")).asFloat());
    }
    run = tool({QStringLiteral("check"), proposal});
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.contains(QStringLiteral("Nenhum problema encontrado.")));
}

void TestPropor::refusals_data()
{
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");
    // Five columns and no byte order mark, unlike the exported sheet, where the brand stands in
    // cell 7.
    const QByteArray header = "Lote;Item;Marca;Quantidade proposta;Valor unitário\n";
    const QStringList cnpf {"--fornecedor", "52998224725", "--nome", "Fulano"};
    QTest::newRow("invalid CNPF") << header + "1;1;A;1;1\n"
                                  << QStringList {"--fornecedor", "52998224726", "--nome", "F"} << 1
                                  << "velq-pacote: Número do CNPF inválido\n";
    QTest::newRow("invalid CNPJ") << header + "1;1;A;1;1\n"
                                  << QStringList {"--fornecedor", "11222333000182", "--nome", "F"} << 1
                                  << "velq-pacote: Número do CNPJ inválido\n";
    QTest::newRow("no number") << header + "1;1;A;1;1\n"
                               << QStringList {"--nome", "F"} << 1
                               << "velq-pacote: O número do CNPJ deve ser informado.\n";
    QTest::newRow("no name") << header + "1;1;A;1;1\n"
                             << QStringList {"--fornecedor", "52998224725"} << 1
                             << "velq-pacote: O nome / razão social do fornecedor deve ser informado.\n";
    // Item 1 of lot 1 gets a proposal and the other four items of the file do not, which raises
    // the question.
    QTest::newRow("items without proposal need --confirmar")
        << header + "1;1;A;1;1\n"
        << cnpf << 1
        << "velq-pacote: Atenção! Existem itens sem propostas. Confirma o encerramento?.\n"
           "(--confirmar responde Ok a esta pergunta.)\n";
    QTest::newRow("rows refused, nothing written")
        << header + "1;1;A;11;1\n9;9;B;1;1\n1;2;C;1;1\n"
        << cnpf + QStringList {"--confirmar"} << 1
        << "velq-pacote: A planilha planilha.csv tem 2 linhas recusadas e nada foi gravado:\n"
           "Linha 2: A quantidade proposta não pode ser maior do que a quantidade licitada.\n"
           "Linha 3: o arquivo não tem o item 9 do lote 9.\n";
    // The explicit QByteArray matters: QtTest stores a plain literal as a QString, which would not
    // match the type of the sheet column.
    QTest::newRow("unreadable spreadsheet") << QByteArray("Lote;Item;Valor unitário\n1;1;\"2\n") << cnpf << 1
                                            << "velq-pacote: A planilha planilha.csv tem 1 linha recusada e nada foi "
                                               "gravado:\nLinha 2: as aspas abertas nesta linha não se fecham até o "
                                               "fim do arquivo.\n";
}

void TestPropor::refusals()
{
    QFETCH(QByteArray, sheet);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QString, err);
    // The expected messages quote the name planilha.csv, so the sheet must be written under it.
    const Run run = tool(QStringList {QStringLiteral("propor"), m_process, write(QStringLiteral("planilha.csv"), sheet)}
                         + options);
    QCOMPARE(run.err, err);
    QCOMPARE(run.status, status);
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("CP_000124_2026_52998224725.PRO"))));
}

QTEST_GUILESS_MAIN(TestPropor)
#include "tst_propor.moc"
