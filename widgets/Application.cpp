#include "widgets/Application.h"

#include "widgets/SystemMessageBox.h"

#include <new>
#include <stdexcept>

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
    // Memory that ran out (a file far larger than any real one) says so in Portuguese, not "std::bad_alloc".
    if (dynamic_cast<const std::bad_alloc*>(&error) || dynamic_cast<const std::length_error*>(&error))
        return outOfMemoryText();
    QString text = QString::fromUtf8(error.what());
    // A sentence gets a full stop only when it does not already end in punctuation; the test is
    // "last character after '.' in code order", so a letter or a digit gets one and '.', '!' or ')' do not.
    if (!text.isEmpty() && text.back() > u'.')
        text += u'.';
    return text;
}

QString Application::outOfMemoryText()
{
    return QStringLiteral("Não há memória suficiente para concluir a operação. Se um arquivo estava sendo aberto, "
                          "ele é grande demais ou está danificado.");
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
