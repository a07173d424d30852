/*
 * Holds the help texts of relatorio, shared by the classes that derive from this one and do the
 * work.
 */
#include "cli/RelatorioCommand.h"

QString RelatorioCommand::summary() const
{
    return QStringLiteral("relatório de propostas em PDF");
}

// The last sentence promises that a failure leaves SAIDA.pdf untouched; the code writing the PDF
// must keep to it.
QString RelatorioCommand::description() const
{
    return QStringLiteral(
        "Grava em SAIDA.pdf o relatório de propostas do arquivo de processo ou de propostas, como o\n"
        "programa o imprime: a finalidade vem dos campos do arquivo (NRO_COTACAO: cotação;\n"
        "NRO_PROCESSO: processo licitatório) e o cabeçalho, do primeiro item. Só os itens com\n"
        "quantidade proposta entram no relatório; sem nenhum, o relatório traz o cabeçalho e o total\n"
        "0,00, com um aviso. Numa falha, SAIDA.pdf fica como estava.");
}
