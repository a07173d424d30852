#pragma once

#include "cli/Command.h"

// info ARQUIVO: the packet's form, its fields with their types, attributes and params,
// the dataset params and the record count.
class InfoCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("info"); }
    QString synopsis() const override { return QStringLiteral("ARQUIVO"); }
    QString summary() const override;
    QString description() const override;

protected:
    int minimumPositionals() const override { return 1; }
    int maximumPositionals() const override { return 1; }
    int run(const CommandArguments& arguments, QTextStream& out, QTextStream& err) override;
};
