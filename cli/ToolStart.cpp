/*
 * Sets the application's identity and collects the arguments as QString, by a different route on
 * Windows.
 */
#include "cli/ToolStart.h"

#include <QCoreApplication>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

QStringList startTool(int argc, char* argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("velq-pacote"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    SetConsoleOutputCP(CP_UTF8);
    // mid(1) drops the program's name, as starting at 1 does in the loop below.
    return QCoreApplication::arguments().mid(1);
#else
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
#endif
}
