#pragma once

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class Command;
class QTextStream;

// velq-pacote: picks the command named by the first argument and runs it; answers --help,
// "help COMANDO" and --version itself.
class PacoteTool
{
public:
    // relatorio is the report command to offer: RelatorioProgramCommand in velq-pacote, RelatorioPdfCommand where
    // Qt Gui is linked (the report program, tests). The tool's other commands are its own.
    explicit PacoteTool(std::unique_ptr<Command> relatorio);
    ~PacoteTool();

    // arguments without the program name; returns the exit status.
    int run(const QStringList& arguments, QTextStream& out, QTextStream& err);
    // Runs a command's body at the tool's edge: memory that runs out (a file far larger than any real one) ends it
    // with a Portuguese message on err and exit status 2, never with an abort.
    static int runGuarded(const std::function<int()>& body, QTextStream& err);

    Command* command(const QString& name) const; // nullptr when unknown
    QString help() const;

private:
    std::vector<std::unique_ptr<Command>> m_commands;
};
