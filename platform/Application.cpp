#include "platform/Application.h"

#include "platform/SystemMessageBox.h"

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(SystemMessageBox::applicationTitle());
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showException(error);
    } catch (...) {
        SystemMessageBox::show(QStringLiteral("Erro inesperado."));
    }
    return false;
}

QString Application::exceptionText(const std::exception& error)
{
    QString text = QString::fromUtf8(error.what());
    // A sentence gets a full stop only when it does not already end in punctuation; the test is
    // "last character after '.' in code order", so a letter or a digit gets one and '.', '!' or ')' do not.
    if (!text.isEmpty() && text.back() > u'.')
        text += u'.';
    return text;
}

void Application::showException(const std::exception& error)
{
    SystemMessageBox::show(exceptionText(error));
}

std::function<void()> Application::guarded(std::function<void()> handler)
{
    return [handler = std::move(handler)] {
        try {
            handler();
        } catch (const std::exception& error) {
            showException(error);
        }
    };
}

int Application::runGuarded(const std::function<int()>& body)
{
    try {
        return body();
    } catch (const std::exception& error) {
        showException(error);
    } catch (...) {
        SystemMessageBox::show(QStringLiteral("Erro inesperado."));
    }
    return 1;
}
