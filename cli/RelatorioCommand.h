#pragma once

#include "cli/Command.h"

// relatorio ARQUIVO SAIDA.pdf: the proposal report of a process or proposal file, as the program
// prints it, written to a PDF file. Needs a QGuiApplication (velq-pacote starts one for it).
class RelatorioCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("relatorio"); }
    QString synopsis() const override { return QStringLiteral("ARQUIVO SAIDA.pdf"); }
    QString summary() const override;
    QString description() const override;

protected:
    int minimumPositionals() const override { return 2; }
    int maximumPositionals() const override { return 2; }
    int run(const CommandArguments& arguments, QTextStream& out, QTextStream& err) override;
};
