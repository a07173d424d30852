#pragma once

#include "cli/Command.h"

// relatorio ARQUIVO SAIDA.pdf: the proposal report of a process or proposal file, as the program prints it, written
// to a PDF file. Its name, arguments and help; the work is done by RelatorioPdfCommand, which needs Qt Gui, in the
// report program beside velq-pacote (RelatorioProgramCommand runs it), so that the other commands start without Gui.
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
};
