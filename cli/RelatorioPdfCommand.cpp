#include "cli/RelatorioPdfCommand.h"

#include "cli/CommandArguments.h"
#include "cli/ExitStatus.h"
#include "platform/NativePath.h"
#include "report/ProposalFileReport.h"

#include <QFileInfo>
#include <QTextStream>

int RelatorioPdfCommand::run(const CommandArguments& arguments, QTextStream& out, QTextStream& err)
{
    const QString input = arguments.positionals().at(0);
    const QString output = arguments.positionals().at(1);
    ProposalFileReport report;
    if (!report.writePdf(input, output)) {
        printError(err, report.errorString());
        return ExitStatus::Unusable;
    }
    // The report of a file without proposals is still a true report of it (headers and a total of
    // 0,00, as the program prints it), so the PDF is kept and the run succeeds; the warning says
    // why it lists no item.
    if (report.itemCount() == 0) {
        err << "velq-pacote: aviso: nenhum item do arquivo " << QFileInfo(input).fileName()
            << " tem proposta; o relatório traz só o cabeçalho e o total 0,00.\n";
    }
    out << "Gravado " << nativePath(output) << ".\n";
    return ExitStatus::Ok;
}
