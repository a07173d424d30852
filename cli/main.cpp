#include "cli/PacoteTool.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    // The report only draws text into a PDF: no display is ever needed. Windows' own platform needs none
    // either and is the one that finds the system's fonts there.
    std::unique_ptr<QCoreApplication> application;
    if (PacoteTool::needsGui(arguments)) {
#ifndef Q_OS_WIN
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
#ifdef Q_OS_WIN
    // argv holds the ANSI code page's bytes there: the wide command line keeps every character of a path.
    arguments = QCoreApplication::arguments().mid(1);
    // The console shows what we print as UTF-8 (QTextStream's encoding).
    SetConsoleOutputCP(CP_UTF8);
#endif
    QCoreApplication::setApplicationName(QStringLiteral("velq-pacote"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));

    QTextStream out(stdout);
    QTextStream err(stderr);
    return PacoteTool().run(arguments, out, err);
}
