#pragma once

#include "cli/Command.h"

// planilha ARQUIVO SAIDA.xlsx|SAIDA.csv: the items of a process or proposal file as a spreadsheet to fill in.
class PlanilhaCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("planilha"); }
    QString synopsis() const override { return QStringLiteral("ARQUIVO SAIDA.xlsx|SAIDA.csv"); }
    QString summary() const override;
    QString description() const override;

protected:
    int minimumPositionals() const override { return 2; }
    int maximumPositionals() const override { return 2; }
    int run(const CommandArguments& arguments, QTextStream& out, QTextStream& err) override;
};
