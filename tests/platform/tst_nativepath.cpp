// Paths in messages as the user's system writes them.

#include "platform/NativePath.h"

#include <QDir>
#include <QTest>

class TestNativePath : public QObject
{
    Q_OBJECT

private slots:
    void bothSystems_data();
    void bothSystems();
    void thisSystem();
};

void TestNativePath::bothSystems_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("windows");

    // The last column is the text expected for a backslash separator; spaces and accented letters
    // must come through untouched.
    QTest::newRow("drive") << u"Z:/Propostas São Paulo/CP_000123_2024_12123123000199.PRO"_qs
                           << u"Z:\\Propostas São Paulo\\CP_000123_2024_12123123000199.PRO"_qs;
    // Both leading slashes turn as well, which gives the double backslash that starts a network
    // path on Windows.
    QTest::newRow("network share") << u"//servidor/compras/PL_1.KRD"_qs << u"\\\\servidor\\compras\\PL_1.KRD"_qs;
    QTest::newRow("already native") << u"C:\\Dados\\a.PRO"_qs << u"C:\\Dados\\a.PRO"_qs;
    QTest::newRow("name alone") << u"a.PRO"_qs << u"a.PRO"_qs;
}

void TestNativePath::bothSystems()
{
    QFETCH(QString, path);
    QFETCH(QString, windows);
    QCOMPARE(nativePath(path, u'\\'), windows);
    // A slash separator changes nothing, not even the backslashes of the "already native" row.
    QCOMPARE(nativePath(path, u'/'), path);
}

void TestNativePath::thisSystem()
{
    const QString path = u"pasta/sub/a.PRO"_qs;
#ifdef Q_OS_WIN
    // Without a second argument the separator is that of the system the test is built for.
    QCOMPARE(nativePath(path), u"pasta\\sub\\a.PRO"_qs);
#else
    QCOMPARE(nativePath(path), path);
#endif
}

QTEST_GUILESS_MAIN(TestNativePath)
#include "tst_nativepath.moc"
