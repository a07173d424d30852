/*
 * Checks how numbers and dates are written and read in the Brazilian conventions: a comma before
 * the decimals, a dot between thousands, day before month. A slot ending in _data fills a table,
 * and the slot of the same name then runs once for each of its rows. The locale tests change state
 * shared by the whole process, so they set it back before the next slot. Calls are written with a
 * leading :: because the slots bear the names of the functions they test and would hide them.
 */
#include "platform/DataSetError.h"
#include "platform/DateFormat.h"
#include "platform/NumberFormat.h"
#include "platform/NumberParse.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <cmath>

class TestNumberFormat : public QObject
{
    Q_OBJECT

private slots:
    void formatFloat_data();
    void formatFloat();
    void formatFloatRoundsThroughEighteenDigits();
    void formatFloatIgnoresMachineLocale();
    void formatFloatIgnoresMultiByteDecimalPoint();
    void floatToStr_data();
    void floatToStr();
    void strToFloat_data();
    void strToFloat();
    void strToFloatRefuses_data();
    void strToFloatRefuses();
    void strToInt_data();
    void strToInt();
    void strToIntRefuses_data();
    void strToIntRefuses();
    void formatDateTime_data();
    void formatDateTime();
};

void TestNumberFormat::formatFloat_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("0000 pads") << "0000" << 7.0 << "0007";
    // The zeros set a least width and never cut: 123456 keeps its six digits under a pattern of
    // four.
    QTest::newRow("0000 wider value") << "0000" << 123456.0 << "123456";
    QTest::newRow("00000 item") << "00000" << 42.0 << "00042";
    QTest::newRow("000000 product") << "000000" << 1234.0 << "001234";
    QTest::newRow("0000- trailing literal") << "0000-" << 12.0 << "0012-";
    QTest::newRow("0000 - lot") << "0000 - " << 3.0 << "0003 - ";
    QTest::newRow("000000 / process") << "000000 / " << 815.0 << "000815 / ";
    QTest::newRow("0.00 binary value below the half") << "0.00" << 2.675 << "2,67"; // the double is 2.67499999...
    QTest::newRow("0.00 keeps zero") << "0.00" << 0.0 << "0,00";
    QTest::newRow("0.00 no grouping") << "0.00" << 1234567.891 << "1234567,89";
    QTest::newRow("#,##0.00 grouping") << "#,##0.00" << 1234567.891 << "1.234.567,89";
    QTest::newRow("#,##0.00 small") << "#,##0.00" << 0.5 << "0,50";
    // Rounding comes before grouping: 999.999 becomes 1000.00 at two decimals, and only then is it
    // seen to need a thousands dot.
    QTest::newRow("#,##0.00 three digits") << "#,##0.00" << 999.999 << "1.000,00";
    QTest::newRow("#,##0.00 blank") << "#,##0.00 " << 1234.5 << "1.234,50 ";
    QTest::newRow("#,##0.00 negative") << "#,##0.00" << -1234.5 << "-1.234,50";
    // The sign is decided on the rounded value: -0.004 rounds to 0.00 and so loses its minus.
    QTest::newRow("negative rounding to zero has no sign") << "#,##0.00" << -0.004 << "0,00";
    QTest::newRow("#,##0.0000") << "#,##0.0000" << 100.0 << "100,0000";
    QTest::newRow("#,##0.0000 blank") << "#,##0.0000 " << 1234.5 << "1.234,5000 ";
    // A comma in the pattern only switches grouping on; where it stands doesn't matter. The last
    // group of this mask has four places, yet 1234.5 is still split by threes into 1.234.
    QTest::newRow("memo mask") << "###,###,###,###0.0000" << 1234.5 << "1.234,5000";
    QTest::newRow("memo mask zero") << "###,###,###,###0.0000" << 0.0 << "0,0000";
    QTest::newRow("memo mask negative") << "###,###,###,###0.0000" << -7.0 << "-7,0000";
    QTest::newRow("memo mask 13 digits") // the double holds 1234567890123,456787...
        << "###,###,###,###0.0000" << 1234567890123.4567 << "1.234.567.890.123,4568";
    // 16 integer digits leave no decimal within 18 significant digits; the zeros still show.
    QTest::newRow("decimal zeros past 18 digits") << "#,##0.0000" << 1e15 << "1.000.000.000.000.000,0000";
    QTest::newRow("memo mask without separators") << "###########0.0000" << 1234.5 << "1234,5000";
    QTest::newRow("memo mask rounds to 4") << "###########0.0000" << 1.23456 << "1,2346";
    QTest::newRow("integer mask") << "00000" << 0.0 << "00000";
    // A # place shows a digit only where one is needed, so 1.50 ends as 1,5. When no decimal is
    // left, the comma goes too.
    QTest::newRow("optional decimals trimmed") << "0.##" << 1.5 << "1,5";
    QTest::newRow("optional decimals and point dropped") << "0.##" << 1.0 << "1";
    QTest::newRow("hash only for zero is empty") << "#" << 0.0 << "";
    QTest::newRow("quoted literal") << "'R$ '#,##0.00" << 12.0 << "R$ 12,00";
    QTest::newRow("half away from zero") << "0" << 2.5 << "3";
    QTest::newRow("half away from zero negative") << "0" << -2.5 << "-3";
    // 1e20 has 21 integer digits. The pattern is then dropped altogether, decimals included, and
    // the exponent form appears.
    QTest::newRow("beyond 18 digits falls back to general") << "0.00" << 1e20 << "1E20";
}

void TestNumberFormat::formatFloat()
{
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(::formatFloat(pattern, value), expected);
}

void TestNumberFormat::formatFloatRoundsThroughEighteenDigits()
{
    const QString pattern = QStringLiteral("0.00");
    // An exact half goes away from zero.
    QCOMPARE(::formatFloat(pattern, 0.125L), QStringLiteral("0,13"));
    QCOMPARE(::formatFloat(pattern, -0.125L), QStringLiteral("-0,13"));
    // Two steps of extended precision below the half: 0,124999999999999999986 has 18 significant
    // digits 0,125000000000000000, a half again, so it rounds up too.
    const long double belowHalf = std::nextafter(std::nextafter(0.125L, 0.0L), 0.0L);
    // Makes sure the two steps gave a different number; if they were lost, the next check would
    // only repeat the first one.
    QVERIFY(belowHalf < 0.125L);
    QCOMPARE(::formatFloat(pattern, belowHalf), QStringLiteral("0,13"));
    // Far enough below to show within 18 digits: it rounds down.
    QCOMPARE(::formatFloat(pattern, 0.12499999999999999L), QStringLiteral("0,12"));
    // 18 significant digits survive intact.
    QCOMPARE(::formatFloat(QStringLiteral("0.0000"), 12345678901234.5678L), QStringLiteral("12345678901234,5678"));
}

void TestNumberFormat::formatFloatIgnoresMachineLocale()
{
    // The C library's printf and strtod follow LC_NUMERIC; a German machine writes "1,5" and an
    // American one reads "1,5" as 1. Neither may leak into the Brazilian conventions.
    int tried = 0;
    for (const char* name : {"de_DE.UTF-8", "en_US.UTF-8", "pt_BR.UTF-8"}) {
        // setlocale returns null for a locale that isn't installed and leaves the current one in
        // force, so the name is passed over.
        if (!std::setlocale(LC_ALL, name))
            continue;
        ++tried;
        // Qt keeps its own default locale apart from the C library's, so both are switched. The
        // section call cuts "de_DE.UTF-8" down to "de_DE".
        QLocale::setDefault(QLocale(QString::fromLatin1(name).section(u'.', 0, 0)));
        QCOMPARE(::formatFloat(QStringLiteral("#,##0.00"), 1234.5L), QStringLiteral("1.234,50"));
        QCOMPARE(::strToFloat(QStringLiteral("1234,5")), 1234.5L);
        QCOMPARE(::floatToStr(0.25L), QStringLiteral("0,25"));
    }
    // Both settings hold for the whole process and would otherwise reach the slots that run after
    // this one.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
    // One installed locale is enough for the test to count; it is skipped only when none of the
    // three could be set.
    if (tried == 0)
        QSKIP("no other locale is installed on this machine");
}

void TestNumberFormat::formatFloatIgnoresMultiByteDecimalPoint()
{
    // Pashto writes the Arabic decimal separator, two bytes in UTF-8. Few machines have the
    // locale installed; build it from the system's locale sources when they are there.
    const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
    if (localedef.isEmpty())
        QSKIP("localedef is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Waits for localedef to end and gives its exit code, or a negative number if it couldn't be
    // run. Anything but zero leads to the skip.
    const int built = QProcess::execute(localedef,
                                        {QStringLiteral("-i"), QStringLiteral("ps_AF"), QStringLiteral("-f"),
                                         QStringLiteral("UTF-8"), dir.filePath(QStringLiteral("ps_AF.UTF-8"))});
    if (built != 0)
        QSKIP("the ps_AF locale sources are not installed");
    // A null array means the variable wasn't set, which is not the same as set but empty; the
    // restoring code below needs the difference.
    const QByteArray oldPath = qgetenv("LOCPATH");
    // The C library looks for locales in this directory, so the variable must be in place before
    // setlocale is called.
    qputenv("LOCPATH", QFile::encodeName(dir.path()));
    // Results are only stored here and compared after the locale and LOCPATH are restored. A
    // failing check leaves the function at once and would skip the restoring.
    const bool set = std::setlocale(LC_ALL, "ps_AF.UTF-8") != nullptr;
    const QString grouped = ::formatFloat(QStringLiteral("#,##0.00"), 1234.5L);
    const QString general = ::floatToStr(0.25L);
    std::setlocale(LC_ALL, "C");
    if (oldPath.isNull())
        qunsetenv("LOCPATH");
    else
        qputenv("LOCPATH", oldPath);
    // Had the locale not been set, the two comparisons below would pass without proving anything.
    QVERIFY(set);
    QCOMPARE(grouped, QStringLiteral("1.234,50"));
    QCOMPARE(general, QStringLiteral("0,25"));
}

void TestNumberFormat::floatToStr_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("integer") << 1234.0 << "1234";
    QTest::newRow("decimal comma") << 1234.5 << "1234,5";
    // The sum is 0.30000000000000004 as a double; rounded to 15 significant digits it is 0.3.
    QTest::newRow("15 digits hide binary noise") << 0.1 + 0.2 << "0,3";
    QTest::newRow("negative") << -0.0001 << "-0,0001";
    // 0.00001 is the last power of ten written in full; the next one down, 0.000001, takes an
    // exponent.
    QTest::newRow("smallest fixed") << 0.00001 << "0,00001";
    QTest::newRow("below fixed range") << 0.000001 << "1E-6";
    QTest::newRow("15 integer digits") << 123456789012345.0 << "123456789012345";
    // Sixteen integer digits are one too many for 15 significant digits, so the value is rounded
    // to 1,23456789012346 and gets an exponent.
    QTest::newRow("16 integer digits") << 1234567890123456.0 << "1,23456789012346E15";
}

void TestNumberFormat::floatToStr()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(::floatToStr(value), expected);
}

void TestNumberFormat::strToFloat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    QTest::newRow("decimal comma") << "1234,5000" << 1234.5;
    QTest::newRow("blanks around") << "  12,5  " << 12.5;
    QTest::newRow("sign") << "-0,25" << -0.25;
    QTest::newRow("plus") << "+3" << 3.0;
    QTest::newRow("comma without decimals") << "1," << 1.0;
    // A missing part on either side of the comma counts as zero, even when both are missing.
    QTest::newRow("comma alone") << "," << 0.0;
    QTest::newRow("comma first") << ",5" << 0.5;
    QTest::newRow("exponent") << "1,5E3" << 1500.0;
    QTest::newRow("negative exponent") << "25e-2" << 0.25;
}

void TestNumberFormat::strToFloat()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    // The cast brings the long double result to the type of the expected column, as QCOMPARE wants
    // both sides alike.
    QCOMPARE(double(::strToFloat(text)), expected);
}

void TestNumberFormat::strToFloatRefuses_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    QTest::newRow("blank") << " ";
    QTest::newRow("sign only") << "-";
    QTest::newRow("decimal point") << "1.5";
    // A dot is refused even between thousands, so "1.234,50" as formatFloat writes it under a
    // grouping pattern can't be read back here.
    QTest::newRow("thousands dot") << "1.234,5";
    QTest::newRow("two commas") << "1,2,3";
    QTest::newRow("letters") << "12a";
    QTest::newRow("exponent without digits") << "1E";
    // A value too large to hold is an error, not infinity.
    QTest::newRow("overflow") << "1E99999";
}

void TestNumberFormat::strToFloatRefuses()
{
    QFETCH(QString, text);
    try {
        (void)::strToFloat(text);
        QFAIL("no DataSetError");
    } catch (const DataSetError& e) {
        // The message quotes the text exactly as it came in, blanks included.
        QCOMPARE(e.message(), QStringLiteral("'%1' is not a valid floating point value").arg(text));
    }
}

void TestNumberFormat::strToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("digit") << "7" << qint64(7);
    QTest::newRow("leading zeros") << "00042" << qint64(42);
    QTest::newRow("leading blanks") << "  42" << qint64(42);
    QTest::newRow("negative") << "-15" << qint64(-15);
    // A dollar sign and 0x both announce hexadecimal digits: 1F is 16 + 15 = 31.
    QTest::newRow("hex dollar") << "$1F" << qint64(31);
    QTest::newRow("hex 0x") << "0x10" << qint64(16);
    QTest::newRow("largest") << "9223372036854775807" << std::numeric_limits<qint64>::max();
    // The smallest value has a magnitude one above the largest, so its digits don't fit a positive
    // qint64 that is negated afterwards.
    QTest::newRow("smallest") << "-9223372036854775808" << std::numeric_limits<qint64>::min();
}

void TestNumberFormat::strToInt()
{
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    QCOMPARE(::strToInt(text), expected);
}

void TestNumberFormat::strToIntRefuses_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    QTest::newRow("blank") << " ";
    // Blanks are accepted before an integer but not after it, unlike strToFloat, which takes both.
    QTest::newRow("trailing blank") << "42 ";
    QTest::newRow("letter") << "a";
    // The slash is the character just before '0', so a digit check that starts one too low would
    // let it in.
    QTest::newRow("slash") << "/";
    QTest::newRow("decimal") << "1,5";
    QTest::newRow("sign only") << "-";
    QTest::newRow("overflow") << "9223372036854775808";
    // Unicode counts this character as a digit, with the value three; only 0 to 9 are taken here.
    QTest::newRow("arabic-indic digit") << QString(QChar(0x0663));
}

void TestNumberFormat::strToIntRefuses()
{
    QFETCH(QString, text);
    try {
        (void)::strToInt(text);
        QFAIL("no DataSetError");
    } catch (const DataSetError& e) {
        QCOMPARE(e.message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
}

void TestNumberFormat::formatDateTime_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("expected");

    const QDateTime afternoon(QDate(2024, 3, 5), QTime(14, 7, 9));
    const QDateTime midnight(QDate(2024, 12, 31), QTime(0, 0));
    QTest::newRow("date") << "dd/mm/yyyy" << afternoon << "05/03/2024";
    QTest::newRow("date and time") << "dd/mm/yyyy hh:nn" << afternoon << "05/03/2024 14:07";
    QTest::newRow("m after h is minutes") << "hh:mm" << afternoon << "14:07";
    QTest::newRow("long time") << "hh:nn:ss" << afternoon << "14:07:09";
    // The c pattern stands for the date followed by the long time, and leaves the time out when it
    // is exactly midnight. The tt pattern two rows down prints it even then.
    QTest::newRow("c with time") << "c" << afternoon << "05/03/2024 14:07:09";
    QTest::newRow("c at midnight drops the time") << "c" << midnight << "31/12/2024";
    QTest::newRow("short date and long time") << "ddddd tt" << midnight << "31/12/2024 00:00:00";
    // The quotes keep "de" as it is; unquoted, its d would be read as a day.
    QTest::newRow("names") << "dddd, d 'de' mmmm" << afternoon << "terça-feira, 5 de março";
    QTest::newRow("invalid prints nothing") << "dd/mm/yyyy" << QDateTime() << "";
}

void TestNumberFormat::formatDateTime()
{
    QFETCH(QString, pattern);
    QFETCH(QDateTime, value);
    QFETCH(QString, expected);
    QCOMPARE(::formatDateTime(pattern, value), expected);
}

QTEST_GUILESS_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
