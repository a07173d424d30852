/*
 * Runs the report as a child process that shares this program's console streams, and hands its
 * exit code back as the command's own.
 */
#include "cli/RelatorioProgramCommand.h"

#include "cli/CommandArguments.h"
#include "cli/ExitStatus.h"
#include "platform/NativePath.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

int RelatorioProgramCommand::run(const CommandArguments& arguments, QTextStream& out, QTextStream& err)
{
    const QString folder = QCoreApplication::applicationDirPath();
    // With a folder list given, findExecutable does not search PATH; it returns an empty string
    // when the program is missing.
    const QString program = QStandardPaths::findExecutable(programName(), {folder});
    if (program.isEmpty()) {
        printError(err,
                   QStringLiteral("o programa do relatório, %1, não está na pasta de velq-pacote (%2); "
                                  "instale a ferramenta de novo.")
                       .arg(programName(), nativePath(folder)));
        return ExitStatus::Unusable;
    }
    // Text still buffered here would otherwise appear after what the child writes to the same
    // streams.
    out.flush();
    err.flush();
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    // After "--": a file name that starts with a hyphen stays a file name there too.
    process.start(program, QStringList {QStringLiteral("--")} + arguments.positionals());
    // -1 waits without a time limit, since a report may take long; a child that failed to start or
    // crashed has no exit code worth returning.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit) {
        printError(err,
                   QStringLiteral("o programa do relatório, %1, não terminou normalmente (%2).")
                       .arg(nativePath(program), process.errorString()));
        return ExitStatus::Unusable;
    }
    return process.exitCode();
}
