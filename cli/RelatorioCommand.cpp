#include "cli/RelatorioCommand.h"

#include "cli/CommandArguments.h"
#include "cli/ExitStatus.h"
#include "report/ProposalFileReport.h"

#include <QDir>
#include <QTextStream>

QString RelatorioCommand::summary() const
{
    return QStringLiteral("relatório de propostas em PDF");
}

QString RelatorioCommand::description() const
{
    return QStringLiteral("Grava em SAIDA.pdf o relatório de propostas do arquivo de processo ou de propostas, como o\n"
                          "programa o imprime: a finalidade vem dos campos do arquivo (NRO_COTACAO: cotação;\n"
                          "NRO_PROCESSO: processo licitatório) e o cabeçalho, do primeiro item. Só os itens com\n"
                          "quantidade proposta entram no relatório. Numa falha, SAIDA.pdf fica como estava.");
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
    out << "Gravado " << QDir::toNativeSeparators(output) << ".\n";
    return ExitStatus::Ok;
}
