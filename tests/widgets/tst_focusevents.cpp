#include "support/HostWindow.h"
#include "support/ModalResponder.h"
#include "support/WidgetTestMain.h"

#include "widgets/FocusEvents.h"
#include "widgets/SystemMessageBox.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

// A window with a panel holding two edits, and an edit and a button outside it.
class TestFocusEvents : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void movesBetweenControls();
    void panelExitOnlyWhenFocusLeavesIt();
    void innermostExitFirstOutermostEnterFirst();
    void messageBoxDoesNotRunHandlers();
    void moveWhileInactiveIsDeliveredOnReturn();
    void popupDoesNotRunHandlers();
    void handlerMovingTheFocusBack_data();
    void handlerMovingTheFocusBack();
    void pressAnsweredByABoxIsDropped_data();
    void pressAnsweredByABoxIsDropped();
    void releaseBeforeDisablingEntersNothing();
    void handlerExceptionIsShown();

private:
    void tab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }
    FocusEvents* record(QWidget* widget, const QString& name)
    {
        return FocusEvents::watch(
            widget, [this, name] { m_log << name + u'+'; }, [this, name] { m_log << name + u'-'; });
    }

    HostWindow* m_window = nullptr;
    QWidget* m_panel = nullptr;
    QLineEdit* m_inner1 = nullptr;
    QLineEdit* m_inner2 = nullptr;
    QLineEdit* m_outer = nullptr;
    QStringList m_log;
};

void TestFocusEvents::init()
{
    m_log.clear();
    m_window = new HostWindow;
    m_panel = new QWidget(m_window);
    auto* panelLayout = new QVBoxLayout(m_panel);
    m_inner1 = new QLineEdit(m_panel);
    m_inner2 = new QLineEdit(m_panel);
    panelLayout->addWidget(m_inner1);
    panelLayout->addWidget(m_inner2);
    m_outer = new QLineEdit(m_window);
    m_window->add(m_panel);
    m_window->add(m_outer);
    QVERIFY(m_window->showActive());
    m_outer->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), m_outer);
}

void TestFocusEvents::cleanup()
{
    delete m_window;
}

void TestFocusEvents::movesBetweenControls()
{
    record(m_inner1, QStringLiteral("inner1"));
    record(m_outer, QStringLiteral("outer"));
    tab(); // wraps around to inner1
    QCOMPARE(QApplication::focusWidget(), m_inner1);
    m_outer->setFocus(Qt::MouseFocusReason);
    QCOMPARE(m_log, QStringList({"outer-", "inner1+", "inner1-", "outer+"}));
}

void TestFocusEvents::panelExitOnlyWhenFocusLeavesIt()
{
    record(m_panel, QStringLiteral("panel"));
    m_inner1->setFocus(Qt::MouseFocusReason);
    tab(); // inner1 -> inner2, still inside
    QCOMPARE(m_log, QStringList({"panel+"}));
    tab(); // inner2 -> outer
    QCOMPARE(m_log, QStringList({"panel+", "panel-"}));
}

void TestFocusEvents::innermostExitFirstOutermostEnterFirst()
{
    record(m_panel, QStringLiteral("panel"));
    record(m_inner2, QStringLiteral("inner2"));
    m_inner2->setFocus(Qt::MouseFocusReason);
    m_outer->setFocus(Qt::MouseFocusReason);
    QCOMPARE(m_log, QStringList({"panel+", "inner2+", "inner2-", "panel-"}));
}

void TestFocusEvents::messageBoxDoesNotRunHandlers()
{
    record(m_outer, QStringLiteral("outer"));
    ModalResponder answer(ModalResponder::firstButton());
    SystemMessageBox::show(QStringLiteral("aviso"));
    QCOMPARE(answer.texts(), QStringList({"aviso"}));
    // The box hands the activation back as it closes, not some time later.
    QCOMPARE(QApplication::activeWindow(), m_window);
    QCOMPARE(QApplication::focusWidget(), m_outer);
    QCOMPARE(m_log, QStringList());
}

void TestFocusEvents::moveWhileInactiveIsDeliveredOnReturn()
{
    record(m_outer, QStringLiteral("outer"));
    record(m_inner1, QStringLiteral("inner1"));
    QWidget other;
    QVERIFY(showActive(&other));
    // A move the program makes while another window is active is only recorded...
    m_inner1->setFocus(Qt::OtherFocusReason);
    QCOMPARE(m_log, QStringList());
    // ... and delivered when the window is active again.
    m_window->activateWindow();
    QTRY_COMPARE(QApplication::focusWidget(), m_inner1);
    QCOMPARE(m_log, QStringList({"outer-", "inner1+"}));
}

void TestFocusEvents::popupDoesNotRunHandlers()
{
    record(m_outer, QStringLiteral("outer"));
    QMenu menu(m_window);
    menu.addAction(QStringLiteral("item"));
    menu.popup(m_outer->mapToGlobal(QPoint(0, 0)));
    QTRY_VERIFY(menu.isVisible());
    menu.close();
    QTRY_VERIFY(!menu.isVisible());
    QCOMPARE(m_log, QStringList());
}

void TestFocusEvents::handlerMovingTheFocusBack_data()
{
    QTest::addColumn<bool>("withBox");
    QTest::newRow("directly") << false;
    QTest::newRow("after a message box") << true;
}

void TestFocusEvents::handlerMovingTheFocusBack()
{
    // An exit handler that refuses the move, as an input control with a bad value does: the
    // control keeps the focus without being entered again, the panel around it is not left, and
    // the control the move was heading to neither enters nor exits, even when the window gets
    // its activation back from a box while the move is under way.
    QFETCH(bool, withBox);
    record(m_panel, QStringLiteral("panel"));
    FocusEvents::watch(
        m_inner1, [this] { m_log << QStringLiteral("inner1+"); },
        [this, withBox] {
            m_log << QStringLiteral("inner1-");
            if (withBox)
                SystemMessageBox::show(QStringLiteral("Valor inválido."));
            m_inner1->setFocus(Qt::OtherFocusReason);
        });
    record(m_outer, QStringLiteral("outer"));
    m_inner1->setFocus(Qt::OtherFocusReason);
    // A line edit drops its selection on a late reaction to the window's activation in init().
    QCoreApplication::processEvents();
    m_inner1->setText(QStringLiteral("12"));
    m_inner1->selectAll();
    m_log.clear();

    ModalResponder answer(ModalResponder::firstButton());
    m_outer->setFocus(Qt::MouseFocusReason);
    QCOMPARE(answer.texts(), withBox ? QStringList {QStringLiteral("Valor inválido.")} : QStringList());
    QCOMPARE(QApplication::activeWindow(), m_window);
    QCOMPARE(QApplication::focusWidget(), m_inner1);
    QCOMPARE(m_log, QStringList({"inner1-"}));
    // Still in the control as far as the line edit knows: its selection stays.
    QCOMPARE(m_inner1->selectedText(), QStringLiteral("12"));
}

void TestFocusEvents::pressAnsweredByABoxIsDropped_data()
{
    QTest::addColumn<bool>("withBox");
    QTest::newRow("no box") << false;
    QTest::newRow("exit handler shows a box") << true;
}

void TestFocusEvents::pressAnsweredByABoxIsDropped()
{
    // Qt moves the focus before it delivers the press that moved it. A box shown meanwhile was answered,
    // and the button let go of, before the press arrives: the press is dropped, no button stays held down
    // and the release that follows clicks nothing. Without a box the click goes through as usual.
    QFETCH(bool, withBox);
    auto* button = new QPushButton(QStringLiteral("Gravar"), m_window);
    m_window->add(button);
    button->show();
    int clicks = 0;
    connect(button, &QPushButton::clicked, this, [&clicks] { ++clicks; });
    FocusEvents::watch(m_outer, {}, [withBox] {
        if (withBox)
            SystemMessageBox::show(QStringLiteral("Valor inválido."));
    });

    ModalResponder answer(ModalResponder::firstButton());
    QTest::mousePress(button, Qt::LeftButton);
    QCOMPARE(answer.texts().size(), withBox ? 1 : 0);
    QCOMPARE(QApplication::focusWidget(), button);
    QCOMPARE(button->isDown(), !withBox);
    QTest::mouseRelease(button, Qt::LeftButton);
    QCOMPARE(clicks, withBox ? 0 : 1);

    // Only that one press: the next click, with no box in between, goes through.
    QCoreApplication::processEvents();
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks, withBox ? 1 : 2);
}

void TestFocusEvents::releaseBeforeDisablingEntersNothing()
{
    record(m_panel, QStringLiteral("panel"));
    record(m_outer, QStringLiteral("outer"));
    m_inner1->setFocus(Qt::MouseFocusReason);
    m_log.clear();
    FocusEvents::releaseFocusFrom(m_panel);
    m_panel->setEnabled(false);
    QCOMPARE(m_log, QStringList({"panel-"}));
    QCOMPARE(QApplication::focusWidget(), m_window);
}

void TestFocusEvents::handlerExceptionIsShown()
{
    FocusEvents::watch(m_outer, {}, [] { throw std::runtime_error("Campo obrigatório"); });
    record(m_inner1, QStringLiteral("inner1"));
    ModalResponder answer(ModalResponder::firstButton());
    m_inner1->setFocus(Qt::MouseFocusReason);
    QCOMPARE(answer.texts(), QStringList {QStringLiteral("Campo obrigatório.")});
    // The move goes on after the display, with the window active again.
    QCOMPARE(QApplication::activeWindow(), m_window);
    QCOMPARE(QApplication::focusWidget(), m_inner1);
    QCOMPARE(m_log, QStringList {QStringLiteral("inner1+")});
}

VELQ_WIDGET_TEST_MAIN(TestFocusEvents)
#include "tst_focusevents.moc"
