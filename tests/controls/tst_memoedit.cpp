/*
 * Drives a numeric edit control through real key presses, focus changes and pastes, and compares
 * its visible text, its ValueText, the signals it sends and the message boxes it raises. Each
 * test, or each row of a data table, starts with a fresh window holding the control and a plain
 * line edit, and Tab moves between the two. Entering turns the formatted text into an editable
 * form, typing passes a key filter, and leaving validates and formats again. Boxes are answered by
 * a ModalResponder, which has to exist before the step that may open one.
 */
#include "support/HostWindow.h"
#include "support/ModalResponder.h"
#include "support/WidgetTestMain.h"

#include "controls/MemoEdit.h"
#include "platform/DataSetError.h"
#include "widgets/SystemMessageBox.h"

#include <QClipboard>
#include <QPointer>
#include <QTest>

namespace {
// Thirteen places before the point and four after it, which the limits in keyFilter_data() rest
// on. The point in the mask appears as a comma in the text. With the flag 0 after the semicolon,
// ValueText has no thousands dots.
const QString MainMask = QStringLiteral("###,###,###,###0.0000;0");
// Marks a table row that calls clear() instead of assigning text, since the two leave different
// states.
const QString Clear = QStringLiteral("<clear>");
} // namespace

// The control as the main window uses it, followed by a plain edit to leave it for.
class TestMemoEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void newControl();
    // Qt Test runs a slot ending in _data first, then the slot of the same name once per row, with
    // init() and cleanup() around every row.
    void mainWindowField_data();
    void mainWindowField();
    void keyFilter_data();
    void keyFilter();
    void commaTypedInsideTheDigits();
    void controlCharacters();
    void integerMode();
    void commaWithoutDigits();
    void zeroOnLeaving_data();
    void zeroOnLeaving();
    void zeroProperties();
    void writingTheMask();
    void pasteIsNotFiltered_data();
    void pasteIsNotFiltered();
    void eventsSeeTheFilteredState();
    void messageBoxDoesNotLeaveTheField();
    void strToValue_data();
    void strToValue();
    void textHelpers();

private:
    // These helpers must stay outside the private slots section, because Qt Test would run a slot
    // without parameters as a test of its own.
    void makeControl(const QString& mask);
    void enterField();
    void leaveField();

    HostWindow* m_window = nullptr;
    // The control belongs to the window and dies with it in cleanup(). QPointer turns null at that
    // moment, so the delete in makeControl() does nothing in the next init() instead of freeing
    // the control twice.
    QPointer<TMemoEdit> m_med;
    QLineEdit* m_next = nullptr;
    int m_enters = 0;
    int m_exits = 0;
};

void TestMemoEdit::init()
{
    // One test object serves all tests and rows, so the counters keep their values unless they are
    // reset here.
    m_enters = 0;
    m_exits = 0;
    m_window = new HostWindow;
    m_next = new QLineEdit(m_window);
    m_window->add(m_next);
    QVERIFY(m_window->showActive());
    // The focus starts outside the control under test, so that enterField() causes a real entry
    // and m_enters starts from zero.
    m_next->setFocus(Qt::OtherFocusReason);
    makeControl(MainMask);
}

void TestMemoEdit::cleanup()
{
    delete m_window;
}

// As the main window's form builds it: default control, then the mask and MaxLength 20.
void TestMemoEdit::makeControl(const QString& mask)
{
    // Tests call this again to change the mask, so the control made by init() goes first, and its
    // signal connections go with it.
    delete m_med;
    m_med = new TMemoEdit(m_window);
    m_window->add(m_med.data(), 0);
    // The default mask skips this branch, leaving the control exactly as its constructor made it;
    // newControl() depends on that. The length is set after the mask because writing a mask can
    // change it, as writingTheMask() shows.
    if (mask != m_med->Mascara()) {
        m_med->SetMascara(mask);
        m_med->setMaxLength(20);
    }
    QWidget::setTabOrder(m_med, m_next);
    // The window is already visible by now, and Qt does not show a child by itself when it is
    // added to a visible parent.
    m_med->show();
    connect(m_med, &EditControl::entered, this, [this] { ++m_enters; });
    connect(m_med, &EditControl::exited, this, [this] { ++m_exits; });
}

void TestMemoEdit::enterField()
{
    // The line edit comes after the control in the tab order, so Tab wraps round from it to the
    // control.
    QTest::keyClick(m_next, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_med);
}

void TestMemoEdit::leaveField()
{
    // The resulting focus is not checked here, because a refused value brings it back to the
    // control. Tests that care compare the focus themselves.
    QTest::keyClick(m_med, Qt::Key_Tab);
    // A message box shown on the way gives the activation back when it closes.
    QCOMPARE(QApplication::activeWindow(), m_window);
}

void TestMemoEdit::newControl()
{
    makeControl(QStringLiteral("00000;0"));
    QCOMPARE(m_med->text(), QStringLiteral("00000"));
    QCOMPARE(m_med->maxLength(), 5);
    QCOMPARE(m_med->ValueText, QString());
    QCOMPARE(m_med->Mascara(), QStringLiteral("00000;0"));
    QVERIFY(m_med->alignment() & Qt::AlignRight);
}

// Columns run from the steps to the expected results. Zero rows expect no exit even without a
// message, because the exited signal is held back for zero unless AcceptZero is set.
void TestMemoEdit::mainWindowField_data()
{
    QTest::addColumn<QString>("assigned");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("leave");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("valueText");
    QTest::addColumn<int>("exits");
    QTest::addColumn<QStringList>("messages");

    const QStringList none;
    // The null QString means that nothing is assigned. The test checks isNull(), so an empty but
    // non-null string would be written with setText() instead.
    QTest::newRow("after the form is loaded") << QString() << false << "" << false << "0,0000"
                                              << "0,0000" << 0 << none;
    QTest::newRow("after Clear") << Clear << false << "" << false << ""
                                 << "0" << 0 << none;
    QTest::newRow("program assigns") << "1.234,5000" << false << "" << false << "1.234,5000"
                                     << "1234,5000" << 0 << none;
    QTest::newRow("user enters") << "1.234,5000" << true << "" << false << "1234,5000"
                                 << "1234,5000" << 0 << none;
    // Entering a cleared field shows a short zero with two decimals, while ValueText already
    // follows the mask with four.
    QTest::newRow("user enters blank") << Clear << true << "" << false << "0,00"
                                       << "0,0000" << 0 << none;
    QTest::newRow("types 1234,5") << Clear << true << "1234,5" << true << "1.234,5000"
                                  << "1234,5000" << 1 << none;
    // The typed point becomes the decimal comma, giving "1,"; then "234" follows, the real comma
    // is refused as a second one, and "5" fills the fourth decimal: "1,2345", not 1234,5.
    QTest::newRow("types 1.234,5") << Clear << true << "1.234,5" << true << "1,2345"
                                   << "1,2345" << 1 << none;
    QTest::newRow("types -7") << Clear << true << "-7" << true << "-7,0000"
                              << "-7,0000" << 1 << none;
    // The "\b" is sent as Backspace. Entering has selected the whole text, so one press empties
    // the field.
    QTest::newRow("leaves blank") << "5,0000" << true << "\b" << true << ""
                                  << "0,0000" << 0 << none;
    QTest::newRow("leaves 0") << Clear << true << "0" << true << ""
                              << "0,0000" << 0 << none;
    QTest::newRow("leaves ,") << Clear << true << "," << true << ""
                              << "0,0000" << 0 << none;
    // A lone minus passes the key filter as the start of a negative number and is only rejected on
    // leaving. The text stays for correction and ValueText keeps the last good value.
    QTest::newRow("leaves -") << Clear << true << "-" << true << "-"
                              << "0,0000" << 0 << QStringList {QStringLiteral("Valor inválido.")};
}

void TestMemoEdit::mainWindowField()
{
    QFETCH(QString, assigned);
    QFETCH(bool, enter);
    QFETCH(QString, typed);
    QFETCH(bool, leave);
    QFETCH(QString, text);
    QFETCH(QString, valueText);
    QFETCH(int, exits);
    QFETCH(QStringList, messages);

    ModalResponder answer(ModalResponder::firstButton());
    if (assigned == Clear)
        m_med->clear();
    else if (!assigned.isNull())
        m_med->setText(assigned);
    if (enter)
        enterField();
    QTest::keyClicks(m_med, typed);
    if (leave)
        leaveField();

    QCOMPARE(m_med->text(), text);
    QCOMPARE(m_med->ValueText, valueText);
    QCOMPARE(m_exits, exits);
    QCOMPARE(answer.texts(), messages);
    // Entering selects everything, so the first key typed replaces the old value. This is checked
    // only for rows that stay in the field.
    if (enter && !leave)
        QCOMPARE(m_med->selectedText(), text);
    if (!messages.isEmpty()) {
        QCOMPARE(answer.boxes().first().title, QStringLiteral("VELQRegistraPropostas"));
        QCOMPARE(answer.boxes().first().icon, QMessageBox::Critical);
        // The field keeps the focus and was never left: it is not entered a second time.
        QCOMPARE(QApplication::focusWidget(), m_med);
        QCOMPARE(m_enters, 1);
    }
}

void TestMemoEdit::keyFilter_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");

    QTest::newRow("13 integer digits") << MainMask << "12345678901234"
                                       << "1234567890123";
    QTest::newRow("comma after 13 digits") << MainMask << "1234567890123,45"
                                           << "1234567890123,45";
    QTest::newRow("4 decimals") << MainMask << "1,23456"
                                << "1,2345";
    QTest::newRow("point becomes the comma") << MainMask << "1.5"
                                             << "1,5";
    QTest::newRow("second comma") << MainMask << "1,2,3"
                                  << "1,23";
    QTest::newRow("minus only first") << MainMask << "1-2"
                                      << "12";
    QTest::newRow("minus only once") << MainMask << "--1"
                                     << "-1";
    // Fourteen digits after the sign are cut to thirteen, the same as without it.
    QTest::newRow("minus not counted") << MainMask << "-12345678901234"
                                       << "-1234567890123";
    QTest::newRow("letters and blanks") << MainMask << "1a b2"
                                        << "12";
    QTest::newRow("integer mode point and comma") << "00000;0"
                                                  << "1.2,3"
                                                  << "123";
    // integerMode() finds a maxLength of 6 in an entered field, so the stop after five digits
    // comes from counting digits and not from the length. The sixth place is room for a sign, used
    // in the next row.
    QTest::newRow("integer mode length") << "00000;0"
                                         << "1234567"
                                         << "12345";
    QTest::newRow("sign takes the last place") << "00000;0"
                                               << "-123456"
                                               << "-12345";
}

void TestMemoEdit::keyFilter()
{
    QFETCH(QString, mask);
    QFETCH(QString, typed);
    QFETCH(QString, text);

    makeControl(mask);
    enterField();
    QTest::keyClicks(m_med, typed);
    QCOMPARE(m_med->text(), text);
}

void TestMemoEdit::commaTypedInsideTheDigits()
{
    enterField();
    QTest::keyClicks(m_med, QStringLiteral("1234567"));
    // Five steps back from the end of seven digits put the cursor after "12", so the comma leaves
    // five decimals behind it, one more than the mask has.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(m_med, Qt::Key_Left);
    QTest::keyClick(m_med, Qt::Key_Comma);
    QCOMPARE(m_med->text(), QStringLiteral("12,34567"));
    // More decimals than four are there already: typing in them is not refused.
    QTest::keyClick(m_med, Qt::Key_End);
    QTest::keyClick(m_med, Qt::Key_8);
    QCOMPARE(m_med->text(), QStringLiteral("12,345678"));
    // Leaving rounds to the four decimals of the mask: 12,345678 becomes 12,3457 in both the text
    // and ValueText.
    leaveField();
    QCOMPARE(m_med->text(), QStringLiteral("12,3457"));
    QCOMPARE(m_med->ValueText, QStringLiteral("12,3457"));
}

void TestMemoEdit::controlCharacters()
{
    enterField();
    QTest::keyClicks(m_med, QStringLiteral("1,2345"));
    // Return and the line feed must leave the text alone. All four decimals are filled here, which
    // also sets up the Backspace check below.
    QTest::keyClick(m_med, Qt::Key_Return);
    QTest::keyClick(m_med, Qt::Key_J, Qt::ControlModifier); // line feed
    QCOMPARE(m_med->text(), QStringLiteral("1,2345"));
    // Backspace is never refused, not even at the decimal limit.
    QTest::keyClick(m_med, Qt::Key_Backspace);
    QCOMPARE(m_med->text(), QStringLiteral("1,234"));
}

void TestMemoEdit::integerMode()
{
    makeControl(QStringLiteral("00000;0"));
    m_med->setText(QStringLiteral("00042"));
    // Entering strips the padding zeros and leaving puts them back up to the five places of the
    // mask: 00042, 42, 00042.
    enterField();
    QCOMPARE(m_med->text(), QStringLiteral("42"));
    QCOMPARE(m_med->maxLength(), 6);
    leaveField();
    QCOMPARE(m_med->text(), QStringLiteral("00042"));
    QCOMPARE(m_med->ValueText, QStringLiteral("00042"));
    QCOMPARE(m_exits, 1);
}

void TestMemoEdit::commaWithoutDigits()
{
    // ValueText follows setText() at once, without the field being entered or left. A comma
    // lacking digits on either side is read as if zeros stood there.
    m_med->setText(QStringLiteral("1,"));
    QCOMPARE(m_med->ValueText, QStringLiteral("1,0000"));
    m_med->setText(QStringLiteral(","));
    QCOMPARE(m_med->ValueText, QStringLiteral("0,0000"));
}

void TestMemoEdit::zeroOnLeaving_data()
{
    QTest::addColumn<bool>("showZero");
    QTest::addColumn<bool>("acceptZero");
    QTest::addColumn<QString>("errorMessage");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("exits");
    QTest::addColumn<bool>("refused");

    QTest::newRow("zero hidden, no exit") << false << false << ""
                                          << "0"
                                          << "" << 0 << false;
    // A blank field counts as zero, so ShowZero fills in the formatted zero. It affects only the
    // text; the exited signal still depends on AcceptZero.
    QTest::newRow("ShowZero") << true << false << ""
                              << "\b"
                              << "0,0000" << 0 << false;
    QTest::newRow("AcceptZero") << false << true << ""
                                << "0"
                                << "" << 1 << false;
    // The field keeps the focus without being entered again: the text stays as leaving made it.
    QTest::newRow("zero refused with a message") << false << true << "Informe o valor."
                                                 << "0"
                                                 << "" << 0 << true;
    QTest::newRow("other values always exit") << false << false << ""
                                              << "5"
                                              << "5,0000" << 1 << false;
}

void TestMemoEdit::zeroOnLeaving()
{
    QFETCH(bool, showZero);
    QFETCH(bool, acceptZero);
    QFETCH(QString, errorMessage);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(int, exits);
    QFETCH(bool, refused);

    m_med->SetShowZero(showZero);
    m_med->SetAcceptZero(acceptZero);
    m_med->SetErrorMessageZero(errorMessage);
    ModalResponder answer(ModalResponder::firstButton());
    enterField();
    QTest::keyClicks(m_med, typed);
    leaveField();
    QCOMPARE(m_med->text(), text);
    QCOMPARE(m_exits, exits);
    QCOMPARE(answer.texts(), refused ? QStringList {errorMessage} : QStringList());
    QCOMPARE(QApplication::focusWidget(), refused ? static_cast<QWidget*>(m_med) : m_next);
    QCOMPARE(m_enters, 1);
}

void TestMemoEdit::zeroProperties()
{
    m_med->SetErrorMessageZero(QStringLiteral("Informe."));
    QVERIFY(m_med->AcceptZero());
    m_med->SetAcceptZero(false);
    QCOMPARE(m_med->ErrorMessageZero(), QString());
    m_med->SetErrorMessageZero(QStringLiteral("   "));
    QVERIFY(!m_med->AcceptZero());
    QCOMPARE(m_med->ErrorMessageZero(), QStringLiteral("   "));
}

void TestMemoEdit::writingTheMask()
{
    m_med->setText(QStringLiteral("12,5"));
    m_med->SetMascara(MainMask);
    QCOMPARE(m_med->text(), QStringLiteral("12,5"));
    QCOMPARE(m_med->maxLength(), 20);

    ModalResponder answer(ModalResponder::firstButton());
    m_med->SetMascara(QStringLiteral("  "));
    QCOMPARE(answer.texts(), QStringList {QStringLiteral("Máscara inválida.")});
    QCOMPARE(m_med->Mascara(), QStringLiteral("00000;0"));
    QCOMPARE(m_med->text(), QStringLiteral("00000"));
    QCOMPARE(m_med->ValueText, QStringLiteral("00000"));
    QCOMPARE(m_med->maxLength(), 7);

    // Thousands separators stay in ValueText for flag "1".
    m_med->SetMascara(QStringLiteral("#,##0.00;1"));
    m_med->setText(QStringLiteral("1234,5"));
    QCOMPARE(m_med->ValueText, QStringLiteral("1.234,50"));
}

void TestMemoEdit::pasteIsNotFiltered_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("valueText");

    QTest::newRow("decimal mode keeps the last value") << MainMask << "0,0000";
    QTest::newRow("integer mode reads 0") << "00000;0"
                                          << "0";
}

void TestMemoEdit::pasteIsNotFiltered()
{
    QFETCH(QString, mask);
    QFETCH(QString, valueText);

    makeControl(mask);
    ModalResponder answer(ModalResponder::firstButton());
    enterField();
    QGuiApplication::clipboard()->setText(QStringLiteral("12abc"));
    QTest::keyClick(m_med, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_med->text(), QStringLiteral("12abc"));
    QCOMPARE(m_med->ValueText, valueText);
    leaveField();
    QCOMPARE(answer.texts(), QStringList {QStringLiteral("Valor inválido.")});
    QCOMPARE(m_med->text(), QStringLiteral("12abc"));
    QCOMPARE(m_exits, 0);
}

void TestMemoEdit::eventsSeeTheFilteredState()
{
    QList<QChar> keys;
    m_med->setOnKeyPress([&keys](QChar& key) {
        keys << key;
        if (key == u'5')
            key = u'6';
    });
    QStringList values;
    connect(m_med, &EditControl::changed, this, [&] { values << m_med->ValueText; });
    enterField();
    values.clear();
    QTest::keyClicks(m_med, QStringLiteral("1.5x"));
    QCOMPARE(keys, (QList<QChar> {u'1', u',', u'5', QChar()}));
    QCOMPARE(m_med->text(), QStringLiteral("1,6"));
    QCOMPARE(values, (QStringList {"1,0000", "1,0000", "1,6000"}));
}

void TestMemoEdit::messageBoxDoesNotLeaveTheField()
{
    enterField();
    QTest::keyClicks(m_med, QStringLiteral("12"));
    {
        ModalResponder answer(ModalResponder::firstButton());
        SystemMessageBox::show(QStringLiteral("aviso"));
    }
    QCOMPARE(QApplication::activeWindow(), m_window);
    QCOMPARE(QApplication::focusWidget(), m_med);
    QCOMPARE(m_med->text(), QStringLiteral("12"));
    QCOMPARE(m_exits, 0);
}

void TestMemoEdit::strToValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");

    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("thousands dots dropped") << "1.234,5" << 1234.5;
    QTest::newRow("percent dropped") << "12,5%" << 12.5;
    QTest::newRow("comma alone") << "," << 0.0;
    QTest::newRow("comma after digits") << "1," << 1.0;
    QTest::newRow("blanks around") << " 7 " << 7.0;
}

void TestMemoEdit::strToValue()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(double(StrToValue(text)), value);
    QVERIFY_THROWS_EXCEPTION(DataSetError, StrToValue(QStringLiteral("-")));
}

void TestMemoEdit::textHelpers()
{
    QCOMPARE(TMemoEdit::StrZero(QStringLiteral("42"), 5), QStringLiteral("00042"));
    QCOMPARE(TMemoEdit::StrZero(QStringLiteral(" 42 "), 5), QStringLiteral("000 42 ")); // blanks stay, uncounted
    QCOMPARE(TMemoEdit::StrZero(QStringLiteral("123456"), 5), QStringLiteral("123456"));
    QCOMPARE(TMemoEdit::StrZero(QString(), 3), QStringLiteral("000"));
    QCOMPARE(TMemoEdit::Conta_Num_Valido(QStringLiteral("###,###0.00")), 10);
    QCOMPARE(TMemoEdit::Retira_Virgula(QStringLiteral("#,##0.00")), QStringLiteral("###0.00"));
    QVERIFY(TMemoEdit::IsNumeric(QString()));
    QVERIFY(TMemoEdit::IsNumeric(QStringLiteral("-1,5 %")));
    QVERIFY(!TMemoEdit::IsNumeric(QStringLiteral("1e5")));
    QVERIFY(!TMemoEdit::IsNumeric(QStringLiteral("1\n")));
}

VELQ_WIDGET_TEST_MAIN(TestMemoEdit)
#include "tst_memoedit.moc"
