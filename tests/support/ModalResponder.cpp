/*
 * Finds modal windows as they open during a test and drives them with queued answers. The event
 * filter notes each top-level widget that is shown, poll looks up the current modal window among
 * those and waits for it to become active, respond logs it and chooses the answer, and run
 * executes that answer on a later turn of the event loop. A window's entry in m_shown is dropped
 * before it is answered, so one showing gets one answer. The static methods only build answers to
 * pass to expect or the constructor.
 */
#include "support/ModalResponder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace {

// How long a shown window may take to become active, as QTest::qWaitForWindowActive waits.
constexpr qint64 ActivationTimeout = 5000;

bool isActive(QWidget* window)
{
    return window->windowHandle() && window->windowHandle()->isActive();
}

} // namespace

ModalResponder::ModalResponder(QObject* parent)
    : QObject(parent)
{
    // An interval of 0 fires on each pass of the event loop, including the nested loop a modal
    // window runs while its opener is blocked.
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &ModalResponder::poll);
    m_timer.start();
    // A filter on the application sees the events of all objects in the main thread, so windows
    // need no registration. The application must exist before a responder is made.
    QApplication::instance()->installEventFilter(this);
}

ModalResponder::ModalResponder(Answer rest, QObject* parent)
    : ModalResponder(parent)
{
    m_rest = std::move(rest);
}

bool ModalResponder::eventFilter(QObject* watched, QEvent* event)
{
    // The isWidgetType check makes the cast valid, as a QWindow gets Show events too.
    if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
        Shown shown {static_cast<QWidget*>(watched), {}};
        shown.since.start();
        m_shown.append(shown);
    }
    return false;
}

void ModalResponder::expect(Answer answer, const char* className)
{
    m_answers.push_back({std::move(answer), className});
}

QStringList ModalResponder::takeLog()
{
    QStringList log;
    log.swap(m_log);
    return log;
}

QStringList ModalResponder::texts() const
{
    QStringList result;
    for (const Box& box : m_boxes)
        result << box.text;
    return result;
}

QString ModalResponder::describe(QWidget* window)
{
    if (window->objectName() == QLatin1String("FRM_Mensagem1")) {
        const auto* texto = window->findChild<QLabel*>(QStringLiteral("LBL_Mensagem"));
        return window->windowTitle() + QStringLiteral(" | ") + (texto ? texto->text() : QString());
    }
    if (auto* dialogo = qobject_cast<QFileDialog*>(window))
        return dialogo->objectName() + QStringLiteral(" | ") + dialogo->selectedNameFilter();
    if (auto* caixa = qobject_cast<QMessageBox*>(window))
        return caixa->windowTitle() + QStringLiteral(" | ") + caixa->text();
    return window->objectName();
}

void ModalResponder::poll()
{
    QWidget* window = QApplication::activeModalWidget();
    if (!window || !window->isVisible())
        return;
    m_shown.removeIf([](const Shown& shown) { return shown.window.isNull(); });
    const auto shown
        = std::find_if(m_shown.begin(), m_shown.end(), [window](const Shown& entry) { return entry.window == window; });
    // No entry means that this showing was already answered, or that the window was shown before
    // the filter was installed.
    if (shown == m_shown.end())
        return;
    // Keys and shortcuts reach only the active window: a user answers a window once it is active.
    if (!isActive(window) && shown->since.elapsed() < ActivationTimeout)
        return;
    // All entries of the window go, since one hidden and shown again before its answer has
    // several. From here only a new Show event brings it back.
    m_shown.removeIf([window](const Shown& entry) { return entry.window == window; });
    // Reached only after 5000 ms without activation: the running test fails, or a warning is
    // printed outside a test function, and the window is still answered so that its loop can end.
    if (!isActive(window)) {
        const QString problem = QStringLiteral("the modal window %1 never became active").arg(describe(window));
        if (QTest::currentTestFunction())
            QTest::qVerify(false, "isActive(window)", qPrintable(problem), __FILE__, __LINE__);
        else
            qWarning("%s", qPrintable(problem));
    }
    respond(window);
}

void ModalResponder::respond(QWidget* window)
{
    if (auto* caixa = qobject_cast<QMessageBox*>(window))
        m_boxes.append({caixa->windowTitle(), caixa->text(), caixa->icon(), caixa->standardButtons()});

    // m_rest serves only when the queue is empty. A front answer meant for another class stays
    // queued, and the window falls through to the "!" entry and is closed, even if m_rest is set.
    if (!m_answers.empty()) {
        if (!m_answers.front().className || window->inherits(m_answers.front().className)) {
            m_log << describe(window);
            // Moved out before pop_front destroys the entry; run copies it into the queued call.
            const Answer answer = std::move(m_answers.front().answer);
            m_answers.pop_front();
            run(window, answer);
            return;
        }
    } else if (m_rest) {
        m_log << describe(window);
        run(window, m_rest);
        return;
    }
    m_log << QStringLiteral("! ") + describe(window);
    window->close();
}

void ModalResponder::run(const QPointer<QWidget>& window, const Answer& answer)
{
    // From the event loop rather than from the timer, so that this responder goes on answering the windows
    // that the answer itself opens.
    QMetaObject::invokeMethod(
        this,
        [window, answer] {
            // The window may be destroyed between queuing and running, or by the answer itself,
            // hence the QPointer test both before and after.
            if (!window)
                return;
            answer(window);
            if (window && window->isVisible())
                window->close();
        },
        Qt::QueuedConnection);
}

namespace {

ModalResponder::Answer clickButton(const char* name)
{
    // The lambda keeps the bare pointer, so name must outlive the answer; the callers pass
    // literals.
    return [name](QWidget* window) {
        auto* botao = window->findChild<QPushButton*>(QLatin1String(name));
        if (botao && botao->isVisible())
            QTest::mouseClick(botao, Qt::LeftButton);
        else
            window->close();
    };
}

} // namespace

ModalResponder::Answer ModalResponder::ok()
{
    return clickButton("BBT_Ok");
}

ModalResponder::Answer ModalResponder::cancelar()
{
    return clickButton("BBT_Cancelar");
}

ModalResponder::Answer ModalResponder::openFile(const QString& path)
{
    return [path](QWidget* window) {
        auto* nome = window->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!nome || path.isEmpty()) {
            QTest::keyClick(window, Qt::Key_Escape);
            return;
        }
        // What typing does to the dialog: the file chosen at the last opening is no longer chosen.
        for (auto* vista : window->findChildren<QAbstractItemView*>()) {
            if (vista->objectName() == QLatin1String("listView") || vista->objectName() == QLatin1String("treeView"))
                vista->clearSelection();
        }
        nome->setFocus();
        nome->setText(path);
        QTest::keyClick(nome, Qt::Key_Return);
    };
}

ModalResponder::Answer ModalResponder::acknowledge()
{
    return [](QWidget* window) {
        if (auto* caixa = qobject_cast<QMessageBox*>(window); caixa && caixa->button(QMessageBox::Ok))
            QTest::mouseClick(caixa->button(QMessageBox::Ok), Qt::LeftButton);
        else
            window->close();
    };
}

ModalResponder::Answer ModalResponder::firstButton()
{
    return [](QWidget* window) {
        auto* caixa = qobject_cast<QMessageBox*>(window);
        if (!caixa) {
            window->close();
            return;
        }
        const QList<QAbstractButton*> botoes = caixa->buttons();
        if (botoes.isEmpty())
            caixa->reject();
        else
            botoes.first()->click();
    };
}

ModalResponder::Answer ModalResponder::closeWindow()
{
    return [](QWidget* window) { window->close(); };
}
