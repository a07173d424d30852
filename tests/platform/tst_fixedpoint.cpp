#include "platform/FixedPoint.h"
#include "platform/NumberFormat.h"
#include "platform/NumberParse.h"

#include <QTest>

#include <stdexcept>

class TestFixedPoint : public QObject
{
    Q_OBJECT

private slots:
    void toFixedPoint_data();
    void toFixedPoint();
    void fromFixedPoint_data();
    void fromFixedPoint();
    void toFixedPointOutOfRange();
    void sumsAreExact();
    void extendedDecidesTheTie();
};

void TestFixedPoint::toFixedPoint_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("whole") << 100.0 << qint64(1000000);
    QTest::newRow("cents") << 1.01 << qint64(10100);
    QTest::newRow("ten-thousandth") << 0.0007 << qint64(7);
    QTest::newRow("negative") << -20.25 << qint64(-202500);
    // The binary value of 0.00005 lies just above the half, of 0.00015 just below.
    QTest::newRow("near half above") << 0.00005 << qint64(1);
    QTest::newRow("near half below") << 0.00015 << qint64(1);
    // Exact halves only arise where the extended product has a step of 0,5 (from 2^61 on);
    // they go to the even neighbour.
    QTest::newRow("exact half to even, down") << 230584300921369.53125 << qint64(2305843009213695312);
    QTest::newRow("exact half to even, up") << 230584300921369.59375 << qint64(2305843009213695938);
    QTest::newRow("negative half to even") << -230584300921369.59375 << qint64(-2305843009213695938);
}

void TestFixedPoint::toFixedPoint()
{
    QFETCH(double, value);
    QFETCH(qint64, expected);
    QCOMPARE(::toFixedPoint(value), expected);
}

void TestFixedPoint::fromFixedPoint_data()
{
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<double>("expected"); // the double nearest to the amount's decimal value

    QTest::newRow("zero") << qint64(0) << 0.0;
    QTest::newRow("one") << qint64(10000) << 1.0;
    QTest::newRow("cents") << qint64(10100) << 1.01;
    QTest::newRow("total of a sum") << qint64(212600) << 21.26;
    QTest::newRow("negative") << qint64(-202500) << -20.25;
    QTest::newRow("ten-thousandth") << qint64(1) << 0.0001;
    // Multiplied by the double nearest to 0,0001 these two would be one step off.
    QTest::newRow("three ten-thousandths") << qint64(3) << 0.0003;
    QTest::newRow("large") << qint64(2305843009213695312) << 230584300921369.5312;
    QTest::newRow("large negative") << qint64(-2305843009213695938) << -230584300921369.5938;
    QTest::newRow("all four decimals") << qint64(123456789) << 12345.6789;
}

void TestFixedPoint::fromFixedPoint()
{
    QFETCH(qint64, amount);
    QFETCH(double, expected);
    // Exactly: QCOMPARE would let doubles a few steps apart pass as equal.
    const double actual = ::fromFixedPoint(amount);
    QVERIFY2(actual == expected,
             qPrintable(QStringLiteral("%1, expected %2").arg(actual, 0, 'g', 17).arg(expected, 0, 'g', 17)));
}

void TestFixedPoint::toFixedPointOutOfRange()
{
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, ::toFixedPoint(1e16));
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, ::toFixedPoint(std::numeric_limits<double>::quiet_NaN()));
}

void TestFixedPoint::sumsAreExact()
{
    // Summed as doubles, 0,10 ten times is not 1; as fixed-point amounts it is.
    qint64 total = 0;
    for (int i = 0; i < 10; ++i)
        total += ::toFixedPoint(0.1);
    QCOMPARE(total, qint64(10000));
    QCOMPARE(::formatFloat(QStringLiteral("#,##0.00 "), ::fromFixedPoint(total)), QStringLiteral("1,00 "));
}

void TestFixedPoint::extendedDecidesTheTie()
{
    // Read from text in extended precision, 1,005 keeps its half and rounds up; the double
    // nearest to 1,005 lies below it. This is why prices must reach the product unnarrowed.
    QCOMPARE(::formatFloat(QStringLiteral("0.00"), ::strToFloat(QStringLiteral("1,005"))), QStringLiteral("1,01"));
    QCOMPARE(::formatFloat(QStringLiteral("0.00"), 1.005), QStringLiteral("1,00"));
}

QTEST_GUILESS_MAIN(TestFixedPoint)
#include "tst_fixedpoint.moc"
