#include "cli/PacoteTool.h"
#include "cli/RelatorioPdfCommand.h"
#include "cli/ToolStart.h"

#include <QGuiApplication>
#include <QTextStream>

// velq-pacote-relatorio ARQUIVO SAIDA.pdf: the report program that "velq-pacote relatorio" runs, the one part of the
// tool that needs Qt Gui (the report lays text out with the system's fonts).
int main(int argc, char* argv[])
{
    // The report only draws text into a PDF: no display is ever needed. Windows' own platform needs none either and
    // is the one that finds the system's fonts there.
#ifndef Q_OS_WIN
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    QGuiApplication application(argc, argv);
    const QStringList arguments = startTool(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    RelatorioPdfCommand command;
    return PacoteTool::runGuarded([&] { return command.execute(arguments, out, err); }, err);
}
