/*
 * Drives a masked edit field with simulated keys, clicks, pasting and focus changes, and compares
 * what it shows with the text it hands back. A new window and field are made before each test
 * function and each data row, so no mask, text or length limit carries over. Table-driven tests
 * take their rows from the _data function of the same name. The shown text has the mask's
 * punctuation and blanks; the returned text depends on the mask's second part.
 */
#include "support/HostWindow.h"

#include "widgets/MaskedEdit.h"

#include "support/WidgetTestMain.h"

#include <QClipboard>
#include <QLineEdit>
#include <QTest>

namespace {
// The parts between semicolons are the places and punctuation, whether punctuation stays in the
// returned text (0 drops it, 1 keeps it), and the character shown in an empty place.
const QString CnpfMask = QStringLiteral("999.999.999-99;0; ");
const QString CnpjMask = QStringLiteral("99.999.999/9999-99;0; ");
} // namespace

class TestMaskedEdit : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name and runs init and cleanup around each data row, not just
    // once for each function.
    void init();
    void cleanup();
    void typedDigits_data();
    void typedDigits();
    void untypedPlacesInsideReadAsBlanks();
    void programTextFillsTheInputPositions();
    void keptLiteralsAndBlanks();
    void switchingMaskKeepsTheDigits();
    void maxLengthLimitsTypingAndPasteNotTheProgram();
    void typingGoesOnWhereTheTypedPartEnds_data();
    void typingGoesOnWhereTheTypedPartEnds();
    void clickInsideTheTypedPartStaysThere();

private:
    // Owns the field and whatever else a test adds; both pointers hold only between init and
    // cleanup.
    HostWindow* m_window = nullptr;
    MaskedEdit* m_edit = nullptr;
};

// The window must be active before the field is focused, since keyboard focus takes effect only in
// an active window. If the check fails, the test function is not run.
void TestMaskedEdit::init()
{
    m_window = new HostWindow;
    m_edit = new MaskedEdit(m_window);
    m_window->add(m_edit);
    QVERIFY(m_window->showActive());
    m_edit->setFocus(Qt::TabFocusReason);
}

void TestMaskedEdit::cleanup()
{
    // Takes the field with it as its child, so m_edit needs no delete of its own.
    delete m_window;
}

void TestMaskedEdit::typedDigits_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("text");

    QTest::newRow("CNPJ complete") << CnpjMask << "11222333000181"
                                   << "11.222.333/0001-81"
                                   << "11222333000181";
    QTest::newRow("CNPF complete") << CnpfMask << "52998224725"
                                   << "529.982.247-25"
                                   << "52998224725";
    // Empty places at the end are shown but not returned: three digits give "123", not "123" and
    // eight blanks.
    QTest::newRow("CNPF partial") << CnpfMask << "123"
                                  << "123.   .   -  "
                                  << "123";
    // The refused letter uses up no place, so the 3 lands directly after the 2.
    QTest::newRow("letters do not fit digit places") << CnpfMask << "12a3"
                                                     << "123.   .   -  "
                                                     << "123";
    QTest::newRow("typed punctuation is skipped") << CnpjMask << "11.222"
                                                  << "11.222.   /    -  "
                                                  << "11222";
    QTest::newRow("nothing typed") << CnpjMask << ""
                                   << "  .   .   /    -  "
                                   << "";
    // With 1 in the second part the colon comes back too, although only four digits were typed.
    QTest::newRow("time keeps its colon") << "99:99;1; "
                                          << "0830"
                                          << "08:30"
                                          << "08:30";
}

void TestMaskedEdit::typedDigits()
{
    QFETCH(QString, mask);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, text);

    m_edit->setEditMask(mask);
    m_edit->setCursorPosition(0);
    QTest::keyClicks(m_edit, typed);
    QCOMPARE(m_edit->displayText(), shown);
    QCOMPARE(m_edit->maskedText(), text);
}

void TestMaskedEdit::untypedPlacesInsideReadAsBlanks()
{
    m_edit->setEditMask(CnpfMask);
    m_edit->setCursorPosition(0);
    QTest::keyClicks(m_edit, QStringLiteral("1234567"));
    // The field shows "123.456.7" at this point, so position 4 is just before the 4.
    m_edit->setCursorPosition(4); // the first digit after the first dot
    QTest::keyClick(m_edit, Qt::Key_Delete);
    // Delete empties the place without pulling later digits left. A blank between digits is
    // returned, while the four empty places after the 7 are not.
    QCOMPARE(m_edit->maskedText(), QStringLiteral("123 567"));
    QCOMPARE(m_edit->maskedText().size(), 7);
}

void TestMaskedEdit::programTextFillsTheInputPositions()
{
    m_edit->setEditMask(CnpjMask);
    m_edit->setMaskedText(QStringLiteral("11222333000181"));
    QCOMPARE(m_edit->displayText(), QStringLiteral("11.222.333/0001-81"));
    QCOMPARE(m_edit->maskedText(), QStringLiteral("11222333000181"));

    // Clearing removes the digits but leaves the mask in force.
    m_edit->clear();
    QCOMPARE(m_edit->maskedText(), QString());
    QCOMPARE(m_edit->displayText(), QStringLiteral("  .   .   /    -  "));
}

void TestMaskedEdit::keptLiteralsAndBlanks()
{
    m_edit->setEditMask(QStringLiteral("99:99;1; "));
    // When punctuation is kept, even an empty field returns its full five characters, and end
    // blanks are not cut.
    QCOMPARE(m_edit->maskedText(), QStringLiteral("  :  "));
    m_edit->setMaskedText(QStringLiteral("1 :5 "));
    QCOMPARE(m_edit->maskedText(), QStringLiteral("1 :5 "));

    // Another blank character shows in the field but reads as a blank.
    m_edit->setEditMask(QStringLiteral("99:99;1;_"));
    QCOMPARE(m_edit->displayText(), QStringLiteral("1_:5_"));
    QCOMPARE(m_edit->maskedText(), QStringLiteral("1 :5 "));
}

void TestMaskedEdit::switchingMaskKeepsTheDigits()
{
    m_edit->setEditMask(CnpjMask);
    m_edit->setMaskedText(QStringLiteral("52998224725"));
    // The eleven digits lay in the fourteen-place mask as 52.998.224/725; the new mask spreads the
    // same digits over its own groups.
    m_edit->setEditMask(CnpfMask);
    QCOMPARE(m_edit->displayText(), QStringLiteral("529.982.247-25"));
    QCOMPARE(m_edit->maskedText(), QStringLiteral("52998224725"));

    // An empty mask turns the field into a plain one, and the digits stay without punctuation.
    m_edit->setEditMask(QString());
    QCOMPARE(m_edit->text(), QStringLiteral("52998224725"));
}

void TestMaskedEdit::maxLengthLimitsTypingAndPasteNotTheProgram()
{
    m_edit->setMaxLength(5);
    QTest::keyClicks(m_edit, QStringLiteral("1234567"));
    QCOMPARE(m_edit->text(), QStringLiteral("12345"));

    m_edit->clear();
    QTest::keyClicks(m_edit, QStringLiteral("12"));
    QGuiApplication::clipboard()->setText(QStringLiteral("abcdef"));
    // Two characters are present and the limit is five, so three of the six pasted ones fit,
    // between the 1 and the 2.
    m_edit->setCursorPosition(1);
    QTest::keyClick(m_edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_edit->text(), QStringLiteral("1abc2")); // only what fits is pasted

    m_edit->setText(QStringLiteral("123456789"));
    QCOMPARE(m_edit->text(), QStringLiteral("123456789"));
    // Text the program set beyond the limit is not cut, but it leaves no room for typing; deleting
    // still works, even while the length stays above five.
    QTest::keyClick(m_edit, Qt::Key_0);
    QCOMPARE(m_edit->text(), QStringLiteral("123456789"));
    QTest::keyClick(m_edit, Qt::Key_Backspace);
    QCOMPARE(m_edit->text(), QStringLiteral("12345678"));
}

void TestMaskedEdit::typingGoesOnWhereTheTypedPartEnds_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("before"); // typed first, from the start
    QTest::addColumn<QString>("how"); // how the cursor got beyond the typed part
    QTest::addColumn<int>("cursor"); // where it is put back
    QTest::addColumn<QString>("after"); // typed then
    QTest::addColumn<QString>("text");

    // Each starting state is tried with all three ways of moving the cursor. The expected position
    // lies past any punctuation after the typed part: "11.222." is seven characters long, so the
    // next digit goes in at 7.
    for (const char* how : {"click", "end", "focus"}) {
        QTest::addRow("empty CNPJ, %s", how) << CnpjMask << "" << how << 0 << "11222333000181"
                                             << "11222333000181";
        // "11.222.|   /    -  "
        QTest::addRow("CNPJ typed in part, %s", how) << CnpjMask << "11222" << how << 7 << "333000181"
                                                     << "11222333000181";
        // "529.|   .   -  "
        QTest::addRow("CNPF typed up to a dot, %s", how) << CnpfMask << "529" << how << 4 << "98224725"
                                                         << "52998224725";
    }
    QTest::newRow("time, click") << "99:99;1; "
                                 << "08"
                                 << "click" << 3 << "30"
                                 << "08:30";
}

void TestMaskedEdit::typingGoesOnWhereTheTypedPartEnds()
{
    QFETCH(QString, mask);
    QFETCH(QString, before);
    QFETCH(QString, how);
    QFETCH(int, cursor);
    QFETCH(QString, after);
    QFETCH(QString, text);

    // A second control in the same window gives the focus somewhere to go; the window deletes it
    // in cleanup.
    auto* other = new QLineEdit(m_window);
    m_window->add(other);
    m_edit->setEditMask(mask);
    m_edit->setCursorPosition(0);
    QTest::keyClicks(m_edit, before);

    if (how == QLatin1String("click")) {
        // Right of the typed part, near the field's right edge.
        QTest::mouseClick(m_edit, Qt::LeftButton, {}, QPoint(m_edit->width() - 4, m_edit->height() / 2));
    } else if (how == QLatin1String("end")) {
        QTest::keyClick(m_edit, Qt::Key_End);
    } else {
        // A message box took the focus and gives it back to the field, whose cursor was at its far end.
        m_edit->setCursorPosition(int(m_edit->displayText().size()));
        other->setFocus(Qt::OtherFocusReason);
        // Focus changes may arrive through the event loop, so each one is waited for before the
        // next step.
        QTRY_VERIFY(other->hasFocus());
        m_edit->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(m_edit->hasFocus());
    }
    // The position after End is not checked; for that key only the typing below shows that digits
    // continue in the right place.
    if (how != QLatin1String("end"))
        QCOMPARE(m_edit->cursorPosition(), cursor);

    QTest::keyClicks(m_edit, after);
    QCOMPARE(m_edit->maskedText(), text);
}

void TestMaskedEdit::clickInsideTheTypedPartStaysThere()
{
    m_edit->setEditMask(CnpjMask);
    m_edit->setMaskedText(QStringLiteral("11222333000181"));
    // On the second digit after the first dot.
    const int position = 4;
    QPoint click(0, m_edit->height() / 2);
    // Searches pixel by pixel for the first point that maps to the position, so the test does not
    // depend on the font's digit width.
    while (click.x() < m_edit->width() && m_edit->cursorPositionAt(click) != position)
        click.rx()++;
    // One more pixel moves the click off the boundary with the position before it.
    click.rx()++;
    QTest::mouseClick(m_edit, Qt::LeftButton, {}, click);
    QCOMPARE(m_edit->cursorPosition(), position);
    // The key replaces the digit after the cursor instead of inserting: the fourth digit, 2,
    // becomes 9 and the length stays fourteen.
    QTest::keyClick(m_edit, Qt::Key_9);
    QCOMPARE(m_edit->maskedText(), QStringLiteral("11292333000181"));
}

VELQ_WIDGET_TEST_MAIN(TestMaskedEdit)
#include "tst_maskededit.moc"
