/*
 * Drives a TTimeMaskEdit in an active host window with real key presses and focus changes, and
 * checks the text, the focus and the message boxes that result. Before each test init() builds a
 * window with the time field and a plain line edit after it, and puts the focus on the time field,
 * so that one Tab through leaveField() is the exit on which the time is judged. Counters fed by
 * the entered and exited signals show how often the field took those moves as real ones.
 */
#include "support/HostWindow.h"
#include "support/ModalResponder.h"
#include "support/WidgetTestMain.h"

#include "controls/TimeMask.h"

#include <QClipboard>
#include <QPointer>
#include <QTest>

namespace {
// Compared with the whole list of box texts, so a second box would fail the test as well as a
// wrong one.
const QString Refused = QStringLiteral("Hora inválida");
} // namespace

class TestTimeMask : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void newControl();
    void leavingChecksTheTime_data();
    void leavingChecksTheTime();
    void onlyDigitsAreTyped();
    void erasingKeysStillWork();
    void enteringRestoresTheMask();
    void alignmentIsApplied();

private:
    void leaveField();

    HostWindow* m_window = nullptr;
    // The window is the parent and deletes the field; the QPointer then turns null by itself.
    QPointer<TTimeMaskEdit> m_time;
    QLineEdit* m_next = nullptr;
    int m_enters = 0;
    int m_exits = 0;
};

void TestTimeMask::init()
{
    m_enters = 0;
    m_exits = 0;
    m_window = new HostWindow;
    m_time = new TTimeMaskEdit(m_window);
    m_next = new QLineEdit(m_window);
    m_window->add(m_time.data());
    m_window->add(m_next);
    // Connected before the focus is given, so the entry made by init() is counted: a test starts
    // with m_enters at 1.
    connect(m_time, &EditControl::entered, this, [this] { ++m_enters; });
    connect(m_time, &EditControl::exited, this, [this] { ++m_exits; });
    QVERIFY(m_window->showActive());
    m_time->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), m_time.data());
}

void TestTimeMask::cleanup()
{
    delete m_window;
}

// Ends with the host window active again, also when a message box took the activation in between.
void TestTimeMask::leaveField()
{
    QTest::keyClick(m_time, Qt::Key_Tab);
    QCOMPARE(QApplication::activeWindow(), m_window);
}

void TestTimeMask::newControl()
{
    const TTimeMaskEdit fresh;
    QCOMPARE(fresh.editMask(), QStringLiteral("99:99;1; "));
    QCOMPARE(fresh.maskedText(), QStringLiteral("  :  "));
    QCOMPARE(fresh.width(), 49);
    QVERIFY(fresh.AceitaNulo());
    QCOMPARE(fresh.Alignment(), TTimeMaskEdit::taLeftJustify);
}

// Each text has all five places of the mask, a blank standing for a place not typed.
void TestTimeMask::leavingChecksTheTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("aceitaNulo");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("empty") << "  :  " << true << true;
    // Differs from the row above in aceitaNulo alone, the flag that decides whether a wholly blank
    // time may be left.
    QTest::newRow("empty refused") << "  :  " << false << false;
    QTest::newRow("08:30") << "08:30" << true << true;
    QTest::newRow("23:59") << "23:59" << true << true;
    QTest::newRow("00:00") << "00:00" << true << true;
    QTest::newRow("blank before hour") << " 8:30" << true << true;
    QTest::newRow("blank after hour") << "8 :30" << true << true;
    QTest::newRow("blank before minute") << "08: 5" << true << true;
    QTest::newRow("blank after minute") << "08:5 " << true << true;
    // One digit on each side of the colon is enough, in either place of its pair.
    QTest::newRow("1 hour 5 minutes") << "1 :5 " << true << true;
    QTest::newRow("24:00") << "24:00" << true << false;
    QTest::newRow("12:60") << "12:60" << true << false;
    QTest::newRow("25:10") << "25:10" << true << false;
    // Half a time is not an empty one: it is refused although aceitaNulo is true.
    QTest::newRow("no hours") << "  :30" << true << false;
    QTest::newRow("no minutes") << "12:  " << true << false;
    QTest::newRow("half an hour typed") << "1 :  " << true << false;
}

void TestTimeMask::leavingChecksTheTime()
{
    QFETCH(QString, text);
    QFETCH(bool, aceitaNulo);
    QFETCH(bool, accepted);

    m_time->SetAceitaNulo(aceitaNulo);
    m_time->setMaskedText(text);
    // Must exist before the Tab, since the refusal opens its modal box during that key press.
    ModalResponder answer(ModalResponder::firstButton());
    leaveField();

    QCOMPARE(m_time->maskedText(), text);
    QCOMPARE(m_exits, 1); // raised whether the time was valid or not
    if (accepted) {
        QCOMPARE(answer.texts(), QStringList());
        QCOMPARE(QApplication::focusWidget(), m_next);
    } else {
        QCOMPARE(answer.texts(), QStringList {Refused});
        QCOMPARE(answer.boxes().first().title, QStringLiteral("VELQRegistraPropostas"));
        QCOMPARE(answer.boxes().first().icon, QMessageBox::Critical);
        QCOMPARE(QApplication::focusWidget(), m_time.data());
        QCOMPARE(m_time->selectedText(), m_time->displayText());
        QCOMPARE(m_enters, 1); // taking the focus back is no new entry
    }
}

void TestTimeMask::onlyDigitsAreTyped()
{
    QList<QChar> pressed;
    m_time->setOnKeyPress([&pressed](QChar& key) { pressed << key; });
    m_time->setCursorPosition(0);
    // The space is refused too, and the 3 lands behind the colon without the colon being typed.
    QTest::keyClicks(m_time, QStringLiteral("a1+-2 3x4"));
    QCOMPARE(m_time->maskedText(), QStringLiteral("12:34"));
    QCOMPARE(pressed, (QList<QChar> {u'1', u'2', u'3', u'4'}));

    // The clipboard keys arrive as control characters and are dropped as well.
    QGuiApplication::clipboard()->setText(QStringLiteral("09:15"));
    // With everything selected, a cut that worked would blank the time and a paste would make it
    // 09:15.
    m_time->selectAll();
    QTest::keyClick(m_time, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(m_time, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_time->maskedText(), QStringLiteral("12:34"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("09:15"));
}

void TestTimeMask::erasingKeysStillWork()
{
    m_time->setMaskedText(QStringLiteral("12:34"));
    m_time->setCursorPosition(5);
    QTest::keyClick(m_time, Qt::Key_Backspace);
    // The place is blanked and nothing moves up, so the text keeps its five characters.
    QCOMPARE(m_time->maskedText(), QStringLiteral("12:3 "));
    m_time->setCursorPosition(0);
    QTest::keyClick(m_time, Qt::Key_Delete);
    QCOMPARE(m_time->maskedText(), QStringLiteral(" 2:3 "));
}

void TestTimeMask::enteringRestoresTheMask()
{
    m_next->setFocus(Qt::TabFocusReason);
    m_time->setEditMask(QStringLiteral("99/99;1;_"));
    // The window has two fields, so Tab from the second wraps round to the time field.
    QTest::keyClick(m_next, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_time.data());
    QCOMPARE(m_time->editMask(), QStringLiteral("99:99;1; "));
    QCOMPARE(m_time->selectedText(), QStringLiteral("  :  "));
}

void TestTimeMask::alignmentIsApplied()
{
    m_time->SetAlignment(TTimeMaskEdit::taCenter);
    // Tested as a bit, because alignment() also carries the vertical flags.
    QVERIFY(m_time->alignment() & Qt::AlignHCenter);
    m_time->SetAlignment(TTimeMaskEdit::taRightJustify);
    QVERIFY(m_time->alignment() & Qt::AlignRight);
}

VELQ_WIDGET_TEST_MAIN(TestTimeMask)
#include "tst_timemask.moc"
