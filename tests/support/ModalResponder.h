#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

class QWidget;

// Answers the modal windows a test makes the program open, as a user would. A zero-delay timer finds
// QApplication::activeModalWidget() once it has been shown and is active (keys and shortcuts reach only the
// active window), notes what it shows and, from the event loop, runs the next expected answer on it. Because
// the answer runs from the event loop, a window that an answer opens (the file dialog of a preview) is
// answered too. A window that an answer leaves open is closed, so that a failed check inside an answer cannot
// hang the test. A window nobody expected is logged with "!" in front and closed, unless the responder was
// made with an answer for those.
//
// Each window is described in log() before it is answered: "<caption> | <text>" for the message dialog and
// message boxes, "<dialog> | <filter>" for the open dialog, the object name otherwise. Message boxes are
// kept whole in boxes().
class ModalResponder : public QObject
{
    Q_OBJECT

public:
    using Answer = std::function<void(QWidget*)>;

    // What a message box showed.
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
    };

    explicit ModalResponder(QObject* parent = nullptr);
    // Gives rest to every window that no expected answer is waiting for; such windows count as expected.
    explicit ModalResponder(Answer rest, QObject* parent = nullptr);

    // The next window gets answer. With className it must be a window of that class (QObject::inherits): a
    // window of another class is logged with "!" and closed, and the answer waits for the next one.
    void expect(Answer answer, const char* className = nullptr);

    bool pending() const { return !m_answers.empty(); }
    const QStringList& log() const { return m_log; }
    QStringList takeLog();
    const QList<Box>& boxes() const { return m_boxes; }
    QStringList texts() const; // the texts of boxes()

    static QString describe(QWidget* window);

    // Answers for the program's message dialog (TFRM_Mensagem1).
    static Answer ok();
    static Answer cancelar();
    // Types the path into a file dialog's file name (to open or to save) and presses Enter; cancels the dialog
    // instead when the path is empty.
    static Answer openFile(const QString& path);
    // Presses OK in the system message box (the standard exception display).
    static Answer acknowledge();
    // Presses a message box's first button, or rejects a box without buttons; closes any other window.
    static Answer firstButton();
    // Closes whatever window it is (a preview, the tutorial) with its close button or Esc.
    static Answer closeWindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Expected
    {
        Answer answer;
        const char* className = nullptr;
    };
    struct Shown
    {
        QPointer<QWidget> window;
        QElapsedTimer since;
    };

    void poll();
    void respond(QWidget* window);
    void run(const QPointer<QWidget>& window, const Answer& answer);

    QTimer m_timer;
    std::deque<Expected> m_answers;
    Answer m_rest;
    // Windows shown and not answered yet: the open dialog is one object, shown again at each opening.
    QList<Shown> m_shown;
    QStringList m_log;
    QList<Box> m_boxes;
};
