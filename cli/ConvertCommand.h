#pragma once

#include "cli/Command.h"

// convert ENTRADA SAIDA [--xml]: rewrites a packet in the binary form, or in the XML form,
// keeping every field descriptor, field attribute and dataset param. SAIDA is replaced atomically.
class ConvertCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("convert"); }
    QString synopsis() const override { return QStringLiteral("ENTRADA SAIDA [--xml] [--limpo]"); }
    QString summary() const override;
    QString description() const override;

protected:
    QStringList flags() const override { return {QStringLiteral("--xml"), QStringLiteral("--limpo")}; }
    int minimumPositionals() const override { return 2; }
    int maximumPositionals() const override { return 2; }
    int run(const CommandArguments& arguments, QTextStream& out, QTextStream& err) override;
};
