/*
 * Writes recovery journals directly with RecoveryJournal::Writer, as if a session had been cut
 * off, and runs the recuperar command on them inside the test process. The data folder is
 * redirected once for the whole run, while init() empties the journal folder and makes a new copy
 * of the process file before each test. The tests compare a recovered proposal file with the one
 * propor writes, check the weaker match of a journal without a hash, and expect refusals to keep
 * the journal and write nothing.
 */
#include "cli/PacoteTool.h"
#include "cli/RelatorioPdfCommand.h"
#include "data/ClientDataSet.h"
#include "proposal/RecoveryJournal.h"
#include "support/OwnDataFolder.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using namespace RecoveryJournal;

// velq-pacote recuperar: the journals listed, and the proposal file written from one with the rules of propor.
class TestRecuperar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void writesWhatProporWrites();
    void journalWithoutTheFileHash();
    void refusals_data();
    void refusals();

private:
    // One data folder for the whole run, handed over in initTestCase() before the first journal is
    // written. The work folder m_dir is replaced before each test instead.
    QTemporaryDir m_dados;
    struct Run
    {
        int status = -1;
        QString out;
        QString err;
    };
    static Run tool(const QStringList& arguments);
    // Returns the path of the journal written. With withHash false the origin keeps an empty file
    // hash, and the size and time stamp are what is left to compare.
    QString journal(const QString& process, const QList<Entry>& entries, bool withHash = true);
    static QByteArray bytes(const QString& path);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_process;
};

TestRecuperar::Run TestRecuperar::tool(const QStringList& arguments)
{
    Run run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.status = PacoteTool(std::make_unique<RelatorioPdfCommand>()).run(arguments, out, err);
    return run;
}

// Gives an empty array for a file that cannot be opened, so a caller that compares two files must
// also check that one of them is not empty.
QByteArray TestRecuperar::bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestRecuperar::initTestCase()
{
    useOwnDataFolder(m_dados.path());
}

void TestRecuperar::init()
{
    // Refused recoveries leave their journal behind. Clearing the folder keeps them out of the
    // listing that a later test reads.
    QDir(folder()).removeRecursively();
    m_dir = std::make_unique<QTemporaryDir>();
    m_process = m_dir->filePath(QStringLiteral("CP_000124_2026.KRD"));
    QVERIFY(QFile::copy(fixturePath(QStringLiteral("processos/CP_000124_2026.KRD")), m_process));
}

QString TestRecuperar::journal(const QString& process, const QList<Entry>& entries, bool withHash)
{
    Origin origin;
    // The file name must be set before stampFile and fileHash look at the file, and the whole
    // origin must be filled before journalPath and Writer::start receive it.
    origin.file = process;
    stampFile(origin);
    QString error;
    if (withHash && !fileHash(process, origin.fileHash, error))
        qFatal("%s", qPrintable(error));
    origin.supplierNumber = QStringLiteral("52998224725");
    origin.supplierName = QStringLiteral("Fulano de Tal");
    const QString path = journalPath(origin);
    Writer writer;
    if (!writer.start(path, origin))
        qFatal("%s", qPrintable(writer.errorString()));
    for (const Entry& entry : entries) {
        if (!writer.append(entry))
            qFatal("%s", qPrintable(writer.errorString()));
    }
    return path;
}

namespace {

Entry entry(qint64 lot, qint64 item, const QString& brand, double quantity, double price)
{
    Entry e;
    e.lot = lot;
    e.item = item;
    // The order is brand, quantity, unit price and total: entry(1, 1, "Marca A", 10, 2.5) stores a
    // total of 25.
    e.values = {brand, quantity, price, quantity * price};
    // A fixed time, which the listing and the refusals are expected to show as 04/03/2026 17:05.
    e.recordedAt = QDateTime(QDate(2026, 3, 4), QTime(17, 5), Qt::UTC);
    return e;
}

} // namespace

// The proposals of a journal come out in the proposal file exactly as propor writes the same proposals from a
// spreadsheet: the same records, the same change log, byte for byte.
void TestRecuperar::writesWhatProporWrites()
{
    const QString path = journal(
        m_process, {entry(1, 1, QStringLiteral("Marca A"), 10, 2.5), entry(2, 4, QStringLiteral("Marca B"), 1, 4)});
    Run run = tool({QStringLiteral("recuperar")});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.contains(QStringLiteral("  Arquivo: %1 (Cotação de Preços, arquivo de processo)\n"
                                             "  Fornecedor: 52998224725 - Fulano de Tal\n"
                                             "  Propostas: 2, a última em 04/03/2026 17:05\n")
                                  .arg(QDir::toNativeSeparators(m_process))),
             qPrintable(run.out));

    // Both commands give the proposal file the same name, so the recovered one goes to a folder of
    // its own and is still there to compare when propor has written beside the process file.
    const QString pasta = m_dir->filePath(QStringLiteral("recuperado"));
    QVERIFY(QDir().mkpath(pasta));
    run = tool({QStringLiteral("recuperar"), path, m_process, QStringLiteral("--pasta"), pasta,
                QStringLiteral("--confirmar")});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QString written = QDir(pasta).filePath(QStringLiteral("CP_000124_2026_52998224725.PRO"));
    QCOMPARE(run.out, QStringLiteral("Gravado %1 (2 propostas recuperadas).\n").arg(QDir::toNativeSeparators(written)));
    // The journal is removed once its proposals are in the file; after a refusal it has to stay.
    QVERIFY(!QFile::exists(path));

    QFile sheet(m_dir->filePath(QStringLiteral("planilha.csv")));
    QVERIFY(sheet.open(QIODevice::WriteOnly));
    sheet.write("Lote;Item;Marca;Quantidade proposta;Valor unitário\n1;1;Marca A;10;2,5\n2;4;Marca B;1;4\n");
    sheet.close();
    run = tool({QStringLiteral("propor"), m_process, sheet.fileName(), QStringLiteral("--fornecedor"),
                QStringLiteral("52998224725"), QStringLiteral("--nome"), QStringLiteral("Fulano de Tal"),
                QStringLiteral("--confirmar")});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QByteArray proposed = bytes(m_dir->filePath(QStringLiteral("CP_000124_2026_52998224725.PRO")));
    // Two unreadable files would compare as equal empty arrays, so this rules that case out first.
    QVERIFY(!proposed.isEmpty());
    QCOMPARE(bytes(written), proposed);
}

// A journal whose file's hash never reached the disk is written for a file of the same size and last change, and the
// tool says how the file was checked.
void TestRecuperar::journalWithoutTheFileHash()
{
    const QString path = journal(m_process, {entry(2, 4, QStringLiteral("Marca B"), 1, 4)}, false);
    const Run run = tool({QStringLiteral("recuperar"), path, m_process, QStringLiteral("--confirmar")});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY2(run.out.endsWith(
                 QStringLiteral("(1 proposta recuperada).\nDo arquivo, só o tamanho e a data foram conferidos.\n")),
             qPrintable(run.out));
}

void TestRecuperar::refusals_data()
{
    // The words of this column are read by refusals(): "file" alters the process file, "item"
    // names item 99, "journal" swaps the journal for another file, and an empty text changes
    // nothing.
    QTest::addColumn<QString>("change"); // what differs from the journal's work
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");
    QTest::newRow("process file changed since")
        << "file" << 1
        << "velq-pacote: O arquivo CP_000124_2026.KRD mudou depois que as propostas foram digitadas (em 04/03/2026 "
           "17:05): a proposta digitada não é recuperada, para que nenhum preço vá para um item que pode ter mudado.\n"
           "O diário de recuperação foi mantido.\n";
    QTest::newRow("process file changed since, journal without its hash")
        << "file, no hash" << 1
        << "velq-pacote: O arquivo CP_000124_2026.KRD mudou depois que as propostas foram digitadas (em 04/03/2026 "
           "17:05): a proposta digitada não é recuperada, para que nenhum preço vá para um item que pode ter mudado.\n"
           "O diário de recuperação foi mantido.\n";
    QTest::newRow("item not in the file") << "item" << 1
                                          << "velq-pacote: 1 de 1 propostas do diário de recuperação não correspondem "
                                             "aos itens do arquivo e não foram recuperadas. Nada foi gravado.\n";
    QTest::newRow("items without proposal ask without --confirmar")
        << "" << 1
        << "velq-pacote: Atenção! Existem itens sem propostas. Confirma o encerramento?.\n"
           "(--confirmar responde Ok a esta pergunta.)\n";
    // The @ stands for the path of the false journal, which is known only once the temporary
    // folder exists.
    QTest::newRow("not a journal") << "journal" << 2
                                   << "velq-pacote: O arquivo @ não é um diário de recuperação do "
                                      "programa.\n";
}

void TestRecuperar::refusals()
{
    QFETCH(QString, change);
    QFETCH(int, status);
    QFETCH(QString, err);
    // The journal is written before the process file is altered, so it carries the stamp and hash
    // of the old content. The other order would make both agree.
    QString path = journal(m_process, {entry(1, change == u"item" ? 99 : 1, QStringLiteral("A"), 1, 2)},
                           change != u"file, no hash");
    if (change.startsWith(u"file")) {
        QFile file(m_process);
        QVERIFY(file.open(QIODevice::Append));
        // One byte more changes the size as well as the hash, so the journal without a hash is
        // refused too. The file is closed at the end of the block, before the tool reads it.
        file.write(" ");
    } else if (change == u"journal") {
        path = m_dir->filePath(QStringLiteral("planilha.diario"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Lote;Item\n");
    }
    // No row passes --confirmar. The altered file and the unknown item are therefore reported
    // ahead of the question about items without proposals, which would apply to those journals as
    // well.
    const Run run = tool({QStringLiteral("recuperar"), path, m_process});
    QCOMPARE(run.err, QString(err).replace(u'@', QDir::toNativeSeparators(path)));
    QCOMPARE(run.status, status);
    QVERIFY(QFile::exists(path));
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("CP_000124_2026_52998224725.PRO"))));
}

QTEST_GUILESS_MAIN(TestRecuperar)
#include "tst_recuperar.moc"
