#pragma once

#include "cli/Command.h"

// propor PROCESSO PLANILHA --fornecedor NUMERO --nome NOME [--pasta PASTA] [--finalidade F] [--confirmar]:
// what a supplier does in the window, without it: confirm the supplier, open the process file,
// record every row of the spreadsheet, "Encerrar" with its checks, and write the proposal file.
class ProporCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("propor"); }
    QString synopsis() const override
    {
        return QStringLiteral("PROCESSO PLANILHA.csv --fornecedor NUMERO --nome NOME [--pasta PASTA] "
                              "[--finalidade cotacao|licitacao] [--confirmar]");
    }
    QString summary() const override;
    QString description() const override;

protected:
    QStringList flags() const override { return {QStringLiteral("--confirmar")}; }
    QStringList valueOptions() const override
    {
        return {QStringLiteral("--fornecedor"), QStringLiteral("--nome"), QStringLiteral("--pasta"),
                QStringLiteral("--finalidade")};
    }
    int minimumPositionals() const override { return 2; }
    int maximumPositionals() const override { return 2; }
    int run(const CommandArguments& arguments, QTextStream& out, QTextStream& err) override;
};
