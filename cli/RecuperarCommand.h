#pragma once

#include "cli/Command.h"

// recuperar [DIARIO PROCESSO [--pasta PASTA] [--confirmar]]: lists the recovery journals of this user, or writes
// the proposal file from one, replayed on its process file and closed as "Encerrar" closes (the rules of propor),
// where the window cannot run.
class RecuperarCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("recuperar"); }
    QString synopsis() const override { return QStringLiteral("[DIARIO PROCESSO [--pasta PASTA] [--confirmar]]"); }
    QString summary() const override;
    QString description() const override;

protected:
    QStringList flags() const override { return {QStringLiteral("--confirmar")}; }
    QStringList valueOptions() const override { return {QStringLiteral("--pasta")}; }
    int minimumPositionals() const override { return 0; }
    int maximumPositionals() const override { return 2; }
    int run(const CommandArguments& arguments, QTextStream& out, QTextStream& err) override;

private:
    int list(QTextStream& out);
    int write(const CommandArguments& arguments, QTextStream& out, QTextStream& err);
};
