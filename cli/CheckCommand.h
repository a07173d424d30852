#pragma once

#include "cli/Command.h"

// check ARQUIVO [--finalidade cotacao|licitacao]: a process or proposal file against the process
// record rules; exit status 1 when the program would refuse the file or its closing.
class CheckCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("check"); }
    QString synopsis() const override { return QStringLiteral("ARQUIVO [--finalidade cotacao|licitacao]"); }
    QString summary() const override;
    QString description() const override;

protected:
    QStringList valueOptions() const override { return {QStringLiteral("--finalidade")}; }
    int minimumPositionals() const override { return 1; }
    int maximumPositionals() const override { return 1; }
    int run(const CommandArguments& arguments, QTextStream& out, QTextStream& err) override;
};
