#include "fuzz/FuzzRoundTrip.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTest>

// Replays every input the fuzzers ever found a fault with, and their seed corpus, through the fuzzers' own
// read-write-read check; run under the sanitizer build it also catches what ASan and UBSan caught.
// crashes/pending.txt names the reproducers whose fault is not fixed yet: they are expected to fail.
class TestFuzzReplay : public QObject
{
    Q_OBJECT

private slots:
    void replay_data();
    void replay();
};

void TestFuzzReplay::replay_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("pending"); // why it still fails, or empty
    QHash<QString, QString> pending;
    QFile list(QStringLiteral(TEST_FIXTURES_DIR "/crashes/pending.txt"));
    if (list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QByteArray& line : list.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split('\t');
            if (parts.size() == 2 && !line.startsWith('#'))
                pending.insert(QString::fromUtf8(parts.at(0)), QString::fromUtf8(parts.at(1)));
        }
    }
    const QStringList folders {QStringLiteral(TEST_FIXTURES_DIR "/crashes"),
                               QStringLiteral(FUZZ_CORPUS_DIR "/binary_reader"),
                               QStringLiteral(FUZZ_CORPUS_DIR "/xml_reader")};
    int rows = 0;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            if (name == u"pending.txt")
                continue;
            QTest::newRow(qPrintable(dir.dirName() + u'/' + name)) << dir.filePath(name) << pending.value(name);
            ++rows;
        }
    }
    QVERIFY(rows > 0);
}

void TestFuzzReplay::replay()
{
    QFETCH(QString, fileName);
    QFETCH(QString, pending);
    QFile file(fileName);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    const QString problem = FuzzRoundTrip::problem(file.readAll());
    if (!pending.isEmpty())
        QEXPECT_FAIL("", qPrintable(pending), Continue);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

QTEST_GUILESS_MAIN(TestFuzzReplay)
#include "tst_fuzzreplay.moc"
