#pragma once

#include "cli/RelatorioCommand.h"

// relatorio, done here: lays the report out and writes the PDF. Needs a QGuiApplication (the report program,
// velq-pacote-relatorio, starts one).
class RelatorioPdfCommand : public RelatorioCommand
{
protected:
    int run(const CommandArguments& arguments, QTextStream& out, QTextStream& err) override;
};
