#pragma once

#include "cli/Command.h"

// dump ARQUIVO [--csv]: every record of the packet as JSON (an array of objects) or as CSV, in UTF-8.
class DumpCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("dump"); }
    QString synopsis() const override { return QStringLiteral("ARQUIVO [--csv] [--linhas-gravadas]"); }
    QString summary() const override;
    QString description() const override;

protected:
    QStringList flags() const override { return {QStringLiteral("--csv"), QStringLiteral("--linhas-gravadas")}; }
    int minimumPositionals() const override { return 1; }
    int maximumPositionals() const override { return 1; }
    int run(const CommandArguments& arguments, QTextStream& out, QTextStream& err) override;
};
