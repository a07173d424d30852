/*
 * Tests validaCNPF and validaCNPJ with tables of accepted and refused texts, and validaCNPF also
 * with 20000 generated numbers. The generated numbers get their check digits from the separate
 * calculation in namespace published, so the two formulations are compared with each other. A last
 * table covers texts of the full length that hold a stray character, where a DataSetError with an
 * exact message is expected instead of a false result.
 */
#include "platform/CheckDigits.h"
#include "platform/DataSetError.h"

#include <QRandomGenerator>
#include <QTest>

// The published rules, written the way the tax authority states them, to check the
// program's formulation against.
namespace published {

// Weights fall by one per digit and end at 2, so nine digits start at 10 and ten digits at 11. For
// 529982247 the sum is 295, the remainder 9 and the digit 2.
int cpfDigit(const QString& digits, int firstWeight)
{
    int sum = 0;
    for (int k = 0; k < digits.size(); ++k)
        sum += (firstWeight - k) * digits.at(k).digitValue();
    const int r = sum % 11;
    // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become 0.
    return r < 2 ? 0 : 11 - r;
}

QString cpf(const QString& nine)
{
    const int d10 = cpfDigit(nine, 10);
    // The first check digit takes part in the second: 5299822472 sums to 347, remainder 6, digit
    // 5.
    const int d11 = cpfDigit(nine + QString::number(d10), 11);
    return nine + QString::number(d10) + QString::number(d11);
}

} // namespace published

class TestCheckDigits : public QObject
{
    Q_OBJECT

private slots:
    void cnpf_data();
    void cnpf();
    void cnpfAgreesWithThePublishedRule();
    void cnpj_data();
    void cnpj();
    void strayCharactersRaiseTheConversionError_data();
    void strayCharactersRaiseTheConversionError();
};

void TestCheckDigits::cnpf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    QTest::newRow("valid digits") << "52998224725" << true;
    QTest::newRow("valid with punctuation") << "529.982.247-25" << true;
    QTest::newRow("another valid") << "11144477735" << true;
    // The weighted sum of 123456789 is 210, which leaves 1 modulo 11, so the first check digit is
    // 0; ten times that sum leaves 10.
    QTest::newRow("first remainder 10") << "12345678909" << true; // the correction term is in play
    QTest::newRow("first remainder 10, second digit changed") << "12345678900" << false;
    QTest::newRow("last digit changed") << "52998224726" << false;
    QTest::newRow("first check digit changed") << "52998224735" << false;
    // Zeros satisfy the check-digit arithmetic, so this refusal has to come from a rule of its
    // own.
    QTest::newRow("eleven zeros") << "00000000000" << false;
    QTest::newRow("eleven zeros punctuated") << "000.000.000-00" << false;
    // Repeated ones satisfy the arithmetic too (54 and 65 both leave 10, giving digit 1) and are
    // expected to pass, unlike the zeros.
    QTest::newRow("eleven ones") << "11111111111" << true;
    QTest::newRow("eleven nines") << "99999999999" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("blanks only") << "   " << true;
    QTest::newRow("too short") << "5299822472" << false;
    // The trailing blank counts towards the length, so the result is false and not a conversion
    // error.
    QTest::newRow("trailing blank makes 12") << "52998224725 " << false;
    QTest::newRow("a CNPJ is too long") << "11222333000181" << false;
}

void TestCheckDigits::cnpf()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(validaCNPF(text), valid);
}

void TestCheckDigits::cnpfAgreesWithThePublishedRule()
{
    // The fixed seed repeats the same numbers on each run, so a failure can be reproduced.
    QRandomGenerator random(20240611);
    for (int i = 0; i < 20000; ++i) {
        // Padding keeps leading zeros: 42 becomes "000000042".
        const QString nine = QStringLiteral("%1").arg(random.bounded(1000000000), 9, 10, QLatin1Char('0'));
        const QString number = published::cpf(nine);
        // Nine zeros produce the one number that fits the rule and is still refused.
        if (number == QLatin1String("00000000000"))
            continue;
        QVERIFY2(validaCNPF(number), qPrintable(number));
        QString wrong = number;
        // Moves the digit to the next one, with 9 wrapping to 0, so it is sure to differ from the
        // right one.
        wrong[10] = QChar(u'0' + (number.at(10).digitValue() + 1) % 10);
        QVERIFY2(!validaCNPF(wrong), qPrintable(wrong));
        // Starts again from the valid number, so that just the first check digit is wrong.
        wrong = number;
        wrong[9] = QChar(u'0' + (number.at(9).digitValue() + 1) % 10);
        QVERIFY2(!validaCNPF(wrong), qPrintable(wrong));
    }
}

void TestCheckDigits::cnpj_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    QTest::newRow("valid digits") << "11222333000181" << true;
    QTest::newRow("valid with dots and hyphen") << "11.222.333 0001-81" << true;
    QTest::newRow("valid with blanks") << "11 222 333 0001 81" << true;
    QTest::newRow("another valid") << "11444777000161" << true;
    QTest::newRow("not valid") << "12123123000199" << false;
    QTest::newRow("last digit changed") << "11222333000182" << false;
    QTest::newRow("first check digit changed") << "11222333000191" << false;
    // The slash stays in and makes 15 characters, so the length alone refuses the text.
    QTest::newRow("slash is not removed") << "11.222.333/0001-81" << false;
    QTest::newRow("fourteen zeros") << "00000000000000" << false;
    // Ones fail the arithmetic here: the weights add up to 58, remainder 3, so the first check
    // digit would have to be 8.
    QTest::newRow("fourteen ones") << "11111111111111" << false;
    QTest::newRow("fourteen nines") << "99999999999999" << false;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("blanks only") << "    " << true;
    QTest::newRow("too short") << "1122233300018" << false;
}

void TestCheckDigits::cnpj()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(validaCNPJ(text), valid);
}

void TestCheckDigits::strayCharactersRaiseTheConversionError_data()
{
    QTest::addColumn<bool>("cnpj");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("CNPF blank inside") << false << "5299822 725"
                                       << "' ' is not a valid integer value";
    QTest::newRow("CNPF letter") << false << "5299822472X"
                                 << "'X' is not a valid integer value";
    // Every character is read before the check digits are compared.
    QTest::newRow("CNPF letter after a wrong digit") << false << "1299822472X"
                                                     << "'X' is not a valid integer value";
    QTest::newRow("CNPJ letter") << true << "1122233300018A"
                                 << "'A' is not a valid integer value";
    // With one digit fewer the slash brings the text to exactly 14 characters, so it passes the
    // length check and reaches the conversion.
    QTest::newRow("CNPJ slash with a digit missing") << true << "11222333/00018"
                                                     << "'/' is not a valid integer value";
}

void TestCheckDigits::strayCharactersRaiseTheConversionError()
{
    QFETCH(bool, cnpj);
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        (void)(cnpj ? validaCNPJ(text) : validaCNPF(text));
        // Reached when the validator returns normally, whatever its result.
        QFAIL("no DataSetError");
    } catch (const DataSetError& e) {
        QCOMPARE(e.message(), message);
    }
}

QTEST_GUILESS_MAIN(TestCheckDigits)
#include "tst_checkdigits.moc"
