#pragma once

#include "cli/RelatorioCommand.h"

// relatorio, in velq-pacote: runs the report program in velq-pacote's own folder (never one found elsewhere) with the
// same arguments, its output and errors going straight to ours, and ends with its exit status. velq-pacote then
// loads no Qt Gui, which only the report needs.
class RelatorioProgramCommand : public RelatorioCommand
{
public:
    static QString programName() { return QStringLiteral("velq-pacote-relatorio"); }

protected:
    int run(const CommandArguments& arguments, QTextStream& out, QTextStream& err) override;
};
