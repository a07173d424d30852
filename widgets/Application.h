#pragma once

#include <QApplication>

#include <exception>
#include <functional>

// The application object with the standard exception display: an exception thrown by a handler
// (a conversion error, a dataset error) is shown in the system message box and the program goes
// on with the window open. notify catches whatever reaches it; handlers connected with
// guarded() (and the focus and edit events of FocusEvents and EditControl) are caught at their
// own boundary instead, so the exception never unwinds through Qt's frames, which are built
// without exception support and would leak or skip their clean-up.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The standard exception display: the message, with a full stop added when it ends in a
    // letter or digit, in the system message box.
    static void showException(const std::exception& error);
    static QString exceptionText(const std::exception& error);
    static QString outOfMemoryText(); // shown for std::bad_alloc

    // Wraps a handler for a signal connection:
    //   connect(button, &QPushButton::clicked, this, Application::guarded([this] { BBT_GravarClick(); }));
    static std::function<void()> guarded(std::function<void()> handler);

    // For main(): runs start-up and the event loop; an exception escaping them is shown and
    // the program ends with exit code 1.
    static int runGuarded(const std::function<int()>& body);
};
