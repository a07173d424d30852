#pragma once

#include <QApplication>

#include <exception>
#include <functional>

// The application object. Its notify is the one place where exceptions thrown by handlers
// (conversion errors, dataset errors) are caught: the message goes to the system message box
// and the program goes on with the window open.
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

    // For main(): runs start-up and the event loop; an exception escaping them is shown and
    // the program ends with exit code 1.
    static int runGuarded(const std::function<int()>& body);
};
