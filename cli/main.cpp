#include "cli/PacoteTool.h"
#include "cli/RelatorioProgramCommand.h"
#include "cli/ToolStart.h"

#include <QCoreApplication>
#include <QTextStream>

#include <memory>

// velq-pacote links Qt Core alone: it starts fast for every command, and "relatorio" runs the report program beside it.
int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = startTool(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return PacoteTool(std::make_unique<RelatorioProgramCommand>()).run(arguments, out, err);
}
