#pragma once

#include <QStringList>

#include <memory>
#include <vector>

class Command;
class QTextStream;

// velq-pacote: picks the command named by the first argument and runs it; answers --help,
// "help COMANDO" and --version itself.
class PacoteTool
{
public:
    PacoteTool();
    ~PacoteTool();

    // arguments without the program name; returns the exit status.
    int run(const QStringList& arguments, QTextStream& out, QTextStream& err);
    // Whether these arguments run a command that draws text (and so needs a QGuiApplication).
    static bool needsGui(const QStringList& arguments);

    Command* command(const QString& name) const; // nullptr when unknown
    QString help() const;

private:
    std::vector<std::unique_ptr<Command>> m_commands;
};
