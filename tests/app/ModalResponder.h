#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

class QWidget;

// Answers the modal windows that the program opens, in the order the test expects them, from a
// zero-delay timer that finds QApplication::activeModalWidget(). Each window is described in log()
// before it is answered ("<caption> | <text>" for message boxes, "<dialog> | <filter>" for the open
// dialog); a window nobody expected is logged with a "!" in front and closed, so a test never hangs.
class ModalResponder : public QObject
{
    Q_OBJECT

public:
    using Answer = std::function<void(QWidget*)>;

    explicit ModalResponder(QObject* parent = nullptr);

    void expect(Answer answer);
    bool pending() const { return !m_answers.empty(); }
    const QStringList& log() const { return m_log; }
    QStringList takeLog();

    static QString describe(QWidget* window);

    // Answers for the program's message dialog (TFRM_Mensagem1).
    static Answer ok();
    static Answer cancelar();
    // Types the path into the open dialog's file name and presses Enter; cancels it instead when empty.
    static Answer openFile(const QString& path);
    // Presses OK in the system message box (the standard exception display).
    static Answer acknowledge();
    // Closes whatever window it is (a preview, the tutorial) with its close button or Esc.
    static Answer closeWindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void poll();

    QTimer m_timer;
    std::deque<Answer> m_answers;
    // Windows shown and not answered yet: the open dialog is one object, shown again at each opening.
    QList<QPointer<QWidget>> m_shown;
    QStringList m_log;
};
