/*
 * Checks how Application deals with exceptions at each place where one can surface: a slot wrapped
 * by guarded, an event handler reached through notify, and start-up code run by runGuarded. Each
 * of these must end in a message box, whose wording comes under the full stop rule tested through
 * exceptionText. A ModalResponder created before the failing step presses the box's first button
 * and records what was shown, so the tests run unattended. main builds the Application these tests
 * depend on.
 */
#include "support/HostWindow.h"
#include "support/ModalResponder.h"

#include "platform/DataSetError.h"
#include "platform/NumberParse.h"
#include "widgets/Application.h"
#include "widgets/FocusEvents.h"
#include "widgets/FontSetup.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <new>
#include <stdexcept>

// Qt Test runs the private slots in the order declared and pairs fullStopRule with
// fullStopRule_data by the name's suffix.
class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    void handlerExceptionIsShownAndTheWindowStays();
    void windowIsActiveAgainAfterTheDisplay();
    void notifyCatchesWhatReachesIt();
    void fullStopRule_data();
    void fullStopRule();
    void exceptionEscapingStartUp();
    void outOfMemoryShownInPortuguese();
};

void TestApplication::handlerExceptionIsShownAndTheWindowStays()
{
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Confirmar"), &window);
    int clicks = 0;
    // The count goes up before strToInt throws, so it shows that the handler ran even though it
    // did not finish.
    QObject::connect(button, &QPushButton::clicked, Application::guarded([&clicks] {
                         ++clicks;
                         (void)strToInt(QStringLiteral("x"));
                     }));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Must exist before the click, or nothing would close the modal box.
    ModalResponder answer(ModalResponder::firstButton());
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(answer.boxes().size(), 1);
    const ModalResponder::Box box = answer.boxes().first();
    QCOMPARE(box.text, QStringLiteral("'x' is not a valid integer value."));
    QCOMPARE(box.title, QStringLiteral("VELQRegistraPropostas"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(window.isVisible());

    // The program goes on: the next click runs the handler again.
    QTest::mouseClick(button, Qt::LeftButton);
    // The responder's list of boxes grows over the test, so the second failure makes it 2.
    QTRY_COMPARE(answer.boxes().size(), 2);
    QCOMPARE(clicks, 2);
}

// A closed message box must give activation back before the click returns. A handler that then
// moves the focus relies on it, because a control gets its focus event only in an active window.
void TestApplication::windowIsActiveAgainAfterTheDisplay()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton(QStringLiteral("Confirmar"), &window);
    auto* edit = new QLineEdit(&window);
    layout->addWidget(button);
    layout->addWidget(edit);
    int enters = 0;
    FocusEvents::watch(edit, [&enters] { ++enters; }, {});
    // The handler goes on to an input control after the failed step, as the window's handlers do.
    QObject::connect(button, &QPushButton::clicked, Application::guarded([] { (void)strToInt(QStringLiteral("x")); }));
    QVERIFY(showActive(&window));

    ModalResponder answer(ModalResponder::firstButton());
    QTest::mouseClick(button, Qt::LeftButton);
    // Compared without waiting: the box has been shown and answered by the time mouseClick
    // returns.
    QCOMPARE(answer.texts(), QStringList {QStringLiteral("'x' is not a valid integer value.")});
    QCOMPARE(QApplication::activeWindow(), &window);
    edit->setFocus(Qt::OtherFocusReason);
    // Also compared at once, so a window that became active a little later would fail here.
    QCOMPARE(enters, 1);
}

// An event handler that throws (not a signal handler) reaches notify.
class ThrowingObject : public QObject
{
public:
    // Throws for QEvent::User alone; other events are handled as usual, so the object can be
    // created and destroyed normally.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("Registro não encontrado");
        return QObject::event(event);
    }
};

void TestApplication::notifyCatchesWhatReachesIt()
{
    ThrowingObject object;
    ModalResponder answer(ModalResponder::firstButton());
    QEvent event(QEvent::User);
    // sendEvent passes through Application's notify, which must catch the exception, show it and
    // return false for the event. The accent in the expected text also checks that what() is read
    // as UTF-8.
    QVERIFY(!QCoreApplication::sendEvent(&object, &event));
    QCOMPARE(answer.texts(), QStringList {QStringLiteral("Registro não encontrado.")});
}

// A message ending in a letter, accented or not, or in a digit gains a full stop; one ending in
// other punctuation stays as it is. So "linha 12" becomes "linha 12.", while "Erro!" and "Erro
// (interno)" do not change.
void TestApplication::fullStopRule_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    QTest::newRow("letter") << "Arquivo inexistente"
                            << "Arquivo inexistente.";
    QTest::newRow("quote") << "'a' is not a valid integer value"
                           << "'a' is not a valid integer value.";
    QTest::newRow("digit") << "linha 12"
                           << "linha 12.";
    QTest::newRow("already a full stop") << "Fim."
                                         << "Fim.";
    QTest::newRow("exclamation") << "Erro!"
                                 << "Erro!";
    QTest::newRow("closing parenthesis") << "Erro (interno)"
                                         << "Erro (interno)";
    QTest::newRow("accented letter") << "Operação inválida"
                                     << "Operação inválida.";
    QTest::newRow("empty") << ""
                           << "";
}

void TestApplication::fullStopRule()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(Application::exceptionText(DataSetError(message)), shown);
}

void TestApplication::exceptionEscapingStartUp()
{
    ModalResponder answer(ModalResponder::firstButton());
    // The return type is spelled out because a body that only throws would be deduced as void. The
    // escaping exception is shown and becomes exit code 1.
    const int code = Application::runGuarded([]() -> int { throw std::runtime_error("Falha na carga"); });
    QCOMPARE(code, 1);
    QCOMPARE(answer.texts(), QStringList({"Falha na carga."}));
    // Without an exception, the function's own result is passed through.
    QCOMPARE(Application::runGuarded([] { return 0; }), 0);
}

// Written out in place of QTEST_MAIN, which would create a plain QApplication without the notify
// under test. The application object comes first, since fonts and widgets need it.
int main(int argc, char** argv)
{
    Application app(argc, argv);
    FontSetup::apply();
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

// A file far larger than memory ends its opening with std::bad_alloc: shown in Portuguese, never as "std::bad_alloc".
void TestApplication::outOfMemoryShownInPortuguese()
{
    // std::bad_array_new_length derives from std::bad_alloc and must get the same message, though
    // its what() text may differ.
    for (const QString& text :
         {Application::exceptionText(std::bad_alloc()), Application::exceptionText(std::bad_array_new_length())}) {
        // Only the beginning is fixed, so the message may carry more text after this sentence.
        QVERIFY2(text.startsWith(u"Não há memória suficiente para concluir a operação."), qPrintable(text));
        QVERIFY2(!text.contains(u"alloc"), qPrintable(text));
    }
}

#include "tst_application.moc"
