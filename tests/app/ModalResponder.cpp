/*
 * Answers modal windows from inside the event loop they block. An application-wide event filter
 * notes each top-level widget when it is shown, and a timer poll takes the active modal window if
 * it is noted and not yet answered. The poll logs a description, then hands the window to the
 * answer at the front of the queue, or closes it when the queue is empty. The code that opens a
 * dialog stays blocked until it is answered, so expect() has to be called before the action that
 * opens it.
 */
#include "ModalResponder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

ModalResponder::ModalResponder(QObject* parent)
    : QObject(parent)
{
    // A zero interval fires whenever the event loop has nothing else to do, the nested loops of
    // modal dialogs included.
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &ModalResponder::poll);
    m_timer.start();
    QApplication::instance()->installEventFilter(this);
}

bool ModalResponder::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
        m_shown.append(static_cast<QWidget*>(watched));
    return false;
}

void ModalResponder::expect(Answer answer)
{
    m_answers.push_back(std::move(answer));
}

QStringList ModalResponder::takeLog()
{
    QStringList log;
    log.swap(m_log);
    return log;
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
    if (!window || !window->isVisible() || !m_shown.contains(window))
        return;
    // Forgotten before the answer runs, since an answer may spin the event loop and bring poll()
    // back while the same window is still open.
    m_shown.removeAll(window);
    if (m_answers.empty()) {
        m_log << QStringLiteral("! ") + describe(window);
        window->close();
        return;
    }
    m_log << describe(window);
    // Moved out and popped before the call, because an answer may queue another one with expect()
    // or let poll() run again.
    const Answer answer = std::move(m_answers.front());
    m_answers.pop_front();
    answer(window);
}

namespace {

ModalResponder::Answer clickButton(const char* name)
{
    // The lambda keeps the pointer itself, so name has to outlive the answer; the callers pass
    // string literals.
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

ModalResponder::Answer ModalResponder::closeWindow()
{
    return [](QWidget* window) { window->close(); };
}
