/*
 * Lists the recovery journals, or rebuilds one proposal file from a journal and its process file.
 * The rebuild runs as a chain of checks: read the journal, judge the opening, compare file and
 * supplier with the journal's origin, replay the entries into the dataset, then close and save it.
 * Each step returns its own exit status on failure, and the journal is deleted only after the
 * proposal file is saved. Listing changes no file here.
 */
#include "cli/RecuperarCommand.h"

#include "cli/CommandArguments.h"
#include "cli/ExitStatus.h"
#include "cli/ProposalWriting.h"
#include "data/ClientDataSet.h"
#include "platform/DataSetError.h"
#include "platform/DateFormat.h"
#include "proposal/OpeningJudgement.h"
#include "proposal/RecoveryJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace PR = ProcessRecord;
namespace Abertura = OpeningJudgement;
namespace Diario = RecoveryJournal;

QString RecuperarCommand::summary() const
{
    return QStringLiteral("lista os diários de recuperação ou grava as propostas de um deles");
}

QString RecuperarCommand::description() const
{
    return QStringLiteral(
        "Sem argumentos, lista os diários de recuperação deste usuário: as propostas digitadas no programa e\n"
        "ainda não gravadas com \"Encerrar\", guardadas na pasta de dados do usuário a cada \"Gravar\".\n\n"
        "Com DIARIO e PROCESSO, grava o arquivo de propostas a partir do diário, sem a janela: abre o\n"
        "arquivo de processo (ou o arquivo de propostas de onde a digitação partiu), que deve ser o mesmo,\n"
        "byte a byte, em que as propostas foram digitadas, para o fornecedor do diário; grava cada proposta\n"
        "com as regras do botão \"Gravar\" e encerra como \"Encerrar\" (ou como \"velq-pacote propor\"): um\n"
        "lote proposto só em parte recusa; itens sem proposta na apuração por item pedem --confirmar. O\n"
        "arquivo é gravado na pasta do PROCESSO (ou em --pasta), e o diário é então apagado.\n\n"
        "Situação de saída: 0 arquivo gravado (ou lista mostrada), 1 recusado pelas regras, 2 entrada\n"
        "inutilizável ou falha de gravação.\n\n"
        "Opções:\n"
        "  --pasta PASTA    onde gravar o arquivo de propostas\n"
        "  --confirmar      responde Ok à pergunta sobre itens sem proposta");
}

// The declared limits of 0 to 2 positionals let a single one through, so the count of exactly two
// is checked here: none lists, one is refused, two write.
int RecuperarCommand::run(const CommandArguments& arguments, QTextStream& out, QTextStream& err)
{
    if (arguments.positionals().isEmpty())
        return list(out);
    if (arguments.positionals().size() != 2) {
        printError(err, QStringLiteral("dê o diário e o arquivo de processo (ou nenhum, para listar os diários)."));
        return ExitStatus::Unusable;
    }
    return write(arguments, out, err);
}

int RecuperarCommand::list(QTextStream& out)
{
    const QStringList journals = Diario::journals();
    if (journals.isEmpty()) {
        out << "Nenhum diário de recuperação em " << QDir::toNativeSeparators(Diario::folder()) << ".\n";
        return ExitStatus::Ok;
    }
    out << "Diários de recuperação em " << QDir::toNativeSeparators(Diario::folder()) << ":\n";
    for (const QString& path : journals) {
        // The label depends on the file name alone: the suffix ".guardado" marks a journal set
        // aside, another ending one that is offered on reopening.
        out << "\n"
            << QFileInfo(path).fileName()
            << (path.endsWith(QStringLiteral(".guardado")) ? " (guardado de lado)\n" : " (oferecido ao reabrir)\n");
        // Declared inside the loop, so nothing read from one journal shows up under the next.
        Diario::Contents contents;
        QString error;
        // One unreadable journal gets its error printed in its place in the list; the others are
        // still shown and the command still ends with Ok.
        if (!Diario::read(path, contents, error)) {
            out << "  " << error << '\n';
            continue;
        }
        const Diario::Origin& o = contents.origin;
        out << "  Arquivo: " << QDir::toNativeSeparators(o.file) << " ("
            << (o.purpose == PR::Purpose::Cotacao ? "Cotação de Preços" : "Processo Licitatório")
            << (o.proposalFile ? ", arquivo de propostas" : ", arquivo de processo") << ")\n";
        out << "  Fornecedor: " << o.supplierNumber << " - " << o.supplierName << '\n';
        out << "  Propostas: " << contents.entries.size();
        // lastRecorded() is asked only when there is an entry to date; an empty journal shows just
        // the count 0.
        if (!contents.entries.isEmpty())
            out << ", a última em "
                << formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), contents.lastRecorded().toLocalTime());
        // A damaged journal that could still be read is listed with what was kept, so the count
        // above covers only the surviving entries.
        if (contents.damaged)
            out << " (o fim do diário estava danificado e foi descartado)";
        out << '\n';
    }
    return ExitStatus::Ok;
}

// Nothing on disk changes until writeProposalFile, so an earlier return leaves both the journal
// and the folder as they were and the command can be run again.
int RecuperarCommand::write(const CommandArguments& arguments, QTextStream& out, QTextStream& err)
{
    const QString journal = arguments.positionals().at(0);
    const QString processFile = arguments.positionals().at(1);
    Diario::Contents contents;
    QString error;
    if (!Diario::read(journal, contents, error)) {
        printError(err, error);
        return ExitStatus::Unusable;
    }
    const Diario::Origin& origin = contents.origin;

    ClientDataSet processo;
    Abertura::Opening opening;
    try {
        // Purpose and supplier come from the journal, not from the command line. If typing began
        // on a proposal file, the supplier is taken from that file; on a process file, which is
        // opened for a supplier confirmed beforehand, the journal's number and name stand for that
        // confirmation.
        opening = Abertura::judgeOpening(
            processFile, origin.purpose,
            origin.proposalFile ? Abertura::Supplier::fromFile()
                                : Abertura::Supplier::confirmed(origin.supplierNumber, origin.supplierName));
        if (!opening.accepted()) {
            printError(err, opening.refusal.text);
            return ExitStatus::Unusable;
        }
        // The same bytes the proposals were typed on, and the same supplier.
        Diario::Origin opened = origin;
        // opened starts as a copy of the journal's origin and only what the file at hand decides
        // is replaced, so a difference found below comes from this file or its supplier. stampFile
        // gets nothing but opened, so file must be set before it.
        opened.file = processFile;
        opened.supplierNumber = opening.header.supplierNumber;
        Diario::stampFile(opened);
        if (!Diario::fileHash(processFile, opened.fileHash, error)) {
            printError(err, error);
            return ExitStatus::Unusable;
        }
        // A mismatch with the journal is a Finding, while a file that cannot be opened or hashed
        // is Unusable.
        if (const ProposalRules::Message refused = Diario::refusal(contents, opened); !refused.isEmpty()) {
            printError(err, refused.text);
            return ExitStatus::Finding;
        }
        processo.setIndexFieldNames(PR::INDEX_PROCESSO);
        // The packet is moved out of opening; after this only opening.header may be used, as the
        // closing below does.
        processo.openPacket(std::move(opening.packet));
    } catch (const DataSetError& e) {
        printError(err, e.message());
        return ExitStatus::Unusable;
    }

    // The entries go into processo, not to disk, so when a problem stops the command here the
    // added "Nada foi gravado" is true.
    const Diario::Replay replayed = Diario::replay(processo, contents.entries);
    if (const QString problem = Diario::replayProblem(replayed, int(contents.entries.size())); !problem.isEmpty()) {
        printError(err, problem + QStringLiteral(" Nada foi gravado."));
        return ExitStatus::Finding;
    }
    // Without --pasta the file goes beside the process file: for "/dados/x.dat" the folder is
    // "/dados".
    const QString folder = arguments.isSet(QStringLiteral("--pasta")) ? arguments.value(QStringLiteral("--pasta"))
                                                                      : QFileInfo(processFile).absolutePath();
    QString target;
    // A refused closing or failed save returns here with the journal kept, so the user can repeat
    // the command, for example with --confirmar.
    if (const int status = writeProposalFile(processo, opening.header, folder,
                                             arguments.isSet(QStringLiteral("--confirmar")), target, err);
        status != ExitStatus::Ok)
        return status;
    // The work is in the proposal file, as after "Encerrar".
    QFile::remove(journal);
    out << "Gravado " << QDir::toNativeSeparators(target) << " (" << replayed.recovered
        << (replayed.recovered == 1 ? " proposta recuperada).\n" : " propostas recuperadas).\n");
    if (const QString note = Diario::contentNotChecked(contents); !note.isEmpty())
        out << note << '\n';
    return ExitStatus::Ok;
}
