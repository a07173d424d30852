/*
 * Dispatches a command line to one of a fixed list of command objects that the tool owns. run()
 * answers help and version requests itself, looks up any other first argument by name, and runs
 * the command it finds through runGuarded() with the remaining arguments. Requested text goes to
 * out, complaints go to err, and the returned int is the exit status. The help text is built from
 * the same list, so a command added in the constructor becomes both runnable and listed.
 */
#include "cli/PacoteTool.h"

#include "cli/CheckCommand.h"
#include "cli/ConvertCommand.h"
#include "cli/DumpCommand.h"
#include "cli/ExitStatus.h"
#include "cli/InfoCommand.h"
#include "cli/PlanilhaCommand.h"
#include "cli/ProporCommand.h"

#include <QCoreApplication>
#include <QTextStream>

#include <new>
#include <stdexcept>
#include <utility>

// The order of insertion is the order shown in the help. Ownership of relatorio passes to the
// tool, and it must not be null, because command() and help() dereference each entry they visit.
PacoteTool::PacoteTool(std::unique_ptr<Command> relatorio)
{
    m_commands.push_back(std::make_unique<InfoCommand>());
    m_commands.push_back(std::make_unique<DumpCommand>());
    m_commands.push_back(std::make_unique<ConvertCommand>());
    m_commands.push_back(std::make_unique<CheckCommand>());
    m_commands.push_back(std::move(relatorio));
    m_commands.push_back(std::make_unique<PlanilhaCommand>());
    m_commands.push_back(std::make_unique<ProporCommand>());
}

// Defined here because the header only forward declares Command, and unique_ptr needs the complete
// type to delete its objects.
PacoteTool::~PacoteTool() = default;

// The match is exact and case-sensitive. The pointer returned stays owned by the tool and must not
// be deleted or outlive it.
Command* PacoteTool::command(const QString& name) const
{
    for (const auto& command : m_commands) {
        if (command->name() == name)
            return command.get();
    }
    return nullptr;
}

QString PacoteTool::help() const
{
    QString text
        = QStringLiteral("Uso: velq-pacote COMANDO [OPÇÕES] ARGUMENTOS\n\n"
                         "Ferramenta para os arquivos de processo (.KRD) e de propostas (.PRO): pacotes de dados nas\n"
                         "formas binária e XML, reconhecidas pelo conteúdo do arquivo, nunca pelo nome.\n\n"
                         "Comandos:\n");
    // The summaries in one column; a longer usage line puts its summary below, in that column.
    constexpr int UsageWidth = 46;
    for (const auto& command : m_commands) {
        const QString usage = command->name() + u' ' + command->synopsis();
        // The negative width pads on the right: a usage of 40 characters gets 6 blanks, and one of
        // exactly 46 still shares its line with the summary.
        if (usage.size() <= UsageWidth)
            text += QStringLiteral("  %1 %2\n").arg(usage, -UsageWidth).arg(command->summary());
        else
            text += QStringLiteral("  %1\n  %2 %3\n").arg(usage, QString(UsageWidth, u' '), command->summary());
    }
    text
        += QStringLiteral("\nOpções:\n"
                          "  -h, --help      mostra esta ajuda; \"velq-pacote COMANDO --help\" mostra a de um comando\n"
                          "  --version       mostra a versão\n\n"
                          "Situação de saída: 0 sucesso, 1 problema encontrado (check) ou recusa das regras (propor),\n"
                          "2 entrada inutilizável (arquivo ilegível ou danificado, argumentos inválidos, falha de\n"
                          "gravação).\n");
    return text;
}

int PacoteTool::run(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    const auto finish = [&](int status) {
        out.flush();
        err.flush();
        return status;
    };
    // Calling without arguments counts as misuse, so the help goes to err with Unusable, while
    // help that was asked for goes to out with Ok.
    if (arguments.isEmpty()) {
        err << help();
        return finish(ExitStatus::Unusable);
    }
    const QString& first = arguments.constFirst();
    if (first == u"-h" || first == u"--help") {
        out << help();
        return finish(ExitStatus::Ok);
    }
    if (first == u"--version") {
        out << "velq-pacote " << QCoreApplication::applicationVersion() << '\n';
        return finish(ExitStatus::Ok);
    }
    if (first == u"help") {
        if (arguments.size() == 1) {
            out << help();
            return finish(ExitStatus::Ok);
        }
        if (Command* command = this->command(arguments.at(1))) {
            out << command->help();
            return finish(ExitStatus::Ok);
        }
        err << "velq-pacote: comando desconhecido: " << arguments.at(1) << '\n';
        return finish(ExitStatus::Unusable);
    }
    Command* command = this->command(first);
    if (!command) {
        err << "velq-pacote: comando desconhecido: " << first << '\n' << "Veja \"velq-pacote --help\".\n";
        return finish(ExitStatus::Unusable);
    }
    return runGuarded([&] { return command->execute(arguments.mid(1), out, err); }, err);
}

int PacoteTool::runGuarded(const std::function<int()>& body, QTextStream& err)
{
    // Both handlers are empty, so control falls through to the shared message below. length_error
    // is caught as well because standard containers throw it when asked for more than their
    // maximum size. Other exceptions pass on to the caller.
    try {
        return body();
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    err << "velq-pacote: não há memória suficiente para concluir a operação; o arquivo é grande demais ou está "
           "danificado.\n";
    err.flush();
    return ExitStatus::Unusable;
}
