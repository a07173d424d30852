#include "cli/RelatorioCommand.h"

#include "cli/CommandArguments.h"
#include "cli/ExitStatus.h"
#include "report/ProposalFileReport.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

QString RelatorioCommand::summary() const
{
    return QStringLiteral("relatório de propostas em PDF");
}

QString RelatorioCommand::description() const
{
    return QStringLiteral(
        "Grava em SAIDA.pdf o relatório de propostas do arquivo de processo ou de propostas, como o\n"
        "programa o imprime: a finalidade vem dos campos do arquivo (NRO_COTACAO: cotação;\n"
        "NRO_PROCESSO: processo licitatório) e o cabeçalho, do primeiro item. Só os itens com\n"
        "quantidade proposta entram no relatório; sem nenhum, o relatório traz o cabeçalho e o total\n"
        "0,00, com um aviso. Numa falha, SAIDA.pdf fica como estava.");
}

int RelatorioCommand::run(const CommandArguments& arguments, QTextStream& out, QTextStream& err)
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
    out << "Gravado " << QDir::toNativeSeparators(output) << ".\n";
    return ExitStatus::Ok;
}
