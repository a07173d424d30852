#include "fuzz/FuzzRoundTrip.h"

#include <QDir>
#include <QFile>
#include <QTest>

// Replays every input the fuzzers ever found a fault with, and their seed corpus, through the fuzzers' own
// read-write-read check; run under the sanitizer build it also catches what ASan and UBSan caught.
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
    const QStringList folders {QStringLiteral(TEST_FIXTURES_DIR "/crashes"),
                               QStringLiteral(FUZZ_CORPUS_DIR "/binary_reader"),
                               QStringLiteral(FUZZ_CORPUS_DIR "/xml_reader")};
    int rows = 0;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            QTest::newRow(qPrintable(dir.dirName() + u'/' + name)) << dir.filePath(name);
            ++rows;
        }
    }
    QVERIFY(rows > 0);
}

void TestFuzzReplay::replay()
{
    QFETCH(QString, fileName);
    QFile file(fileName);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    const QString problem = FuzzRoundTrip::problem(file.readAll());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

QTEST_GUILESS_MAIN(TestFuzzReplay)
#include "tst_fuzzreplay.moc"
