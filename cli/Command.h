#pragma once

#include <QString>
#include <QStringList>

class CommandArguments;
class DataPacket;
class PacketReader;
class QTextStream;

// One command of velq-pacote. execute() parses the arguments, answers --help, and runs the command,
// writing results to out and messages to err; it returns the exit status (ExitStatus.h), so that
// tests run commands in-process.
class Command
{
public:
    virtual ~Command() = default;

    virtual QString name() const = 0;
    virtual QString synopsis() const = 0; // arguments after the name: "ARQUIVO [--csv]"
    virtual QString summary() const = 0; // one line for the tool's help
    virtual QString description() const = 0; // the rest of the command's own help

    QString help() const;
    // Every option the command takes, flags and options with a value; its synopsis names each.
    QStringList options() const { return flags() + valueOptions(); }
    int execute(const QStringList& arguments, QTextStream& out, QTextStream& err);

protected:
    virtual QStringList flags() const { return {}; }
    virtual QStringList valueOptions() const { return {}; }
    virtual int minimumPositionals() const = 0;
    virtual int maximumPositionals() const = 0;
    virtual int run(const CommandArguments& arguments, QTextStream& out, QTextStream& err) = 0;

    // Reads fileName in either form; on failure writes the reader's message to err and returns false.
    static bool readPacket(const QString& fileName, DataPacket& packet, PacketReader& reader, QTextStream& err);
    static void printError(QTextStream& err, const QString& message);
};
