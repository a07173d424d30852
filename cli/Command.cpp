/*
 * Gives the commands a common frame: execute() parses the arguments, answers help, checks the
 * number of positionals and only then calls the virtual run(). A derived command supplies its
 * options and limits through virtual methods, so its run() may index positionals within those
 * limits without testing the count.
 */
#include "cli/Command.h"

#include "cli/CommandArguments.h"
#include "cli/ExitStatus.h"
#include "data/PacketReader.h"

#include <QTextStream>

QString Command::help() const
{
    return QStringLiteral("Uso: velq-pacote %1 %2\n\n%3\n").arg(name(), synopsis(), description());
}

int Command::execute(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    const CommandArguments parsed(arguments, flags(), valueOptions());
    // Help comes before the count test, so --help works without a file name. An unknown option
    // beside it still takes the error path.
    if (parsed.helpRequested() && parsed.isValid()) {
        out << help();
        out.flush();
        return ExitStatus::Ok;
    }
    QString problem = parsed.errorString();
    if (problem.isEmpty()) {
        const auto count = parsed.positionals().size();
        // Only the surplus is quoted: with a maximum of 1, the positionals a b c give "b c".
        if (count < minimumPositionals())
            problem = QStringLiteral("Faltam argumentos.");
        else if (count > maximumPositionals())
            problem = QStringLiteral("Argumentos demais: %1")
                          .arg(parsed.positionals().mid(maximumPositionals()).join(u' '));
    }
    if (!problem.isEmpty()) {
        printError(err, problem);
        err << "Uso: velq-pacote " << name() << ' ' << synopsis() << '\n'
            << "Veja \"velq-pacote " << name() << " --help\".\n";
        err.flush();
        return ExitStatus::Unusable;
    }
    const int status = run(parsed, out, err);
    out.flush();
    err.flush();
    return status;
}

bool Command::readPacket(const QString& fileName, DataPacket& packet, PacketReader& reader, QTextStream& err)
{
    if (reader.read(fileName, packet))
        return true;
    printError(err, reader.errorString());
    return false;
}

void Command::printError(QTextStream& err, const QString& message)
{
    err << "velq-pacote: " << message << '\n';
}
