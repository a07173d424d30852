#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Enter and exit notifications for the forms' handlers: they fire when the focus
// moves into or out of a widget (a control, or a panel with everything inside it) within the
// program, never when a message box, a popup or another window takes or gives back the focus.
// A move the program makes while its window is inactive is delivered when the window is active
// again. Exits fire innermost first, then enters outermost first. An exit handler that takes the
// focus back refuses the move: its control stays entered (no second enter), the panels around it
// are not left, and the control the move was heading to is not entered.
// When a handler shows a modal box during a focus move made by a mouse press, that press is
// dropped: the user answered the box in between, and no button is left held down.
// An exception from a handler goes to the standard exception display (Application).
// The object lives as long as the widget.
class FocusEvents : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void()>;

    // Either handler may be empty. Returns the watcher, owned by widget.
    static FocusEvents* watch(QWidget* widget, Handler onEnter, Handler onExit);

    // True for focus changes caused by windows and popups rather than by moving between controls.
    static bool isWindowReason(Qt::FocusReason reason);

    // Moves the focus out of container to its window, without entering any other control, so that
    // disabling a control with the focus runs no other control's handlers. Call it before
    // disabling a panel that may hold the focus; Qt would otherwise move the focus on to the
    // next control in the tab chain and run its enter handler.
    static void releaseFocusFrom(QWidget* container);

    QWidget* widget() const { return m_widget; }
    bool holdsFocus() const { return m_inside; }

    ~FocusEvents() override;

private:
    FocusEvents(QWidget* widget, Handler onEnter, Handler onExit);

    friend class FocusEventsDispatcher;
    QPointer<QWidget> m_widget;
    Handler m_onEnter;
    Handler m_onExit;
    bool m_inside = false;
};
