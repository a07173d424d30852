/*
 * Fills a process file's items with the proposals of a spreadsheet and has the proposal file
 * written. run() is a row of gates: purpose option, supplier, process file, spreadsheet, writing.
 * The first gate that fails prints its message and returns, so later steps can count on the
 * earlier ones. The rows are applied to a local dataset, and only when none was refused, before
 * writeProposalFile() is called. A supplier or row refused by the rules gives Finding, while input
 * that cannot be opened or read gives Unusable.
 */
#include "cli/ProporCommand.h"

#include "cli/CommandArguments.h"
#include "cli/ExitStatus.h"
#include "cli/ProposalWriting.h"
#include "cli/PurposeOption.h"
#include "data/ClientDataSet.h"
#include "platform/DataSetError.h"
#include "platform/NativePath.h"
#include "platform/Trim.h"
#include "proposal/OpeningJudgement.h"
#include "proposal/ProcessRecord.h"
#include "proposal/ProposalImport.h"
#include "proposal/ProposalRules.h"
#include "proposal/SpreadsheetFile.h"

#include <QFileInfo>
#include <QTextStream>

namespace PR = ProcessRecord;
namespace Regras = ProposalRules;
namespace Abertura = OpeningJudgement;

namespace {

// The number as the window's masked field gives it: the digits, without the mask's separators.
QString supplierDigits(const QString& typed)
{
    // For example, " 12.345/6-7 " becomes "1234567". Letters and other signs are left in place, so
    // a mistyped number reaches the supplier check as typed and is not silently shortened.
    QString digits = trimBlanks(typed);
    digits.remove(u'.').remove(u'/').remove(u'-').remove(u' ');
    return digits;
}

} // namespace

QString ProporCommand::summary() const
{
    return QStringLiteral("grava o arquivo de propostas de uma planilha preenchida");
}

QString ProporCommand::description() const
{
    return QStringLiteral(
        "Faz o que o fornecedor faz no programa: confirma o fornecedor (o CNPF tem 11 dígitos, o CNPJ\n"
        "14; os dígitos verificadores são conferidos), abre o arquivo de processo, grava a proposta de\n"
        "cada linha da planilha (como a de \"velq-pacote planilha\", pasta de trabalho .xlsx ou texto .csv,\n"
        "reconhecida pelo conteúdo; cada linha achada pelo lote e pelo item) com as\n"
        "mesmas regras do botão \"Gravar\", e encerra como o botão \"Encerrar\": o arquivo de propostas\n"
        "CP_|PL_ + número + _ + ano + _ + fornecedor + .PRO é gravado na pasta do arquivo de processo\n"
        "(ou em --pasta). Linhas com valor unitário vazio ou 0 ficam sem proposta: a proposta que o item\n"
        "tinha é anulada como pelo \"Gravar\" com 0, e a saída diz quantos itens ficarão sem proposta.\n\n"
        "Nada é gravado quando uma linha da planilha é recusada (todas são listadas com o número da\n"
        "linha), quando um lote fica proposto só em parte na apuração por lote, ou quando há itens sem\n"
        "proposta na apuração por item e --confirmar não foi dado.\n\n"
        "Situação de saída: 0 arquivo gravado, 1 recusado pelas regras, 2 entrada inutilizável ou falha\n"
        "de gravação.\n\n"
        "Opções:\n"
        "  --fornecedor NUMERO              CNPF ou CNPJ do fornecedor, com ou sem pontuação\n"
        "  --nome NOME                      nome ou razão social do fornecedor\n"
        "  --pasta PASTA                    onde gravar o arquivo de propostas\n"
        "  --finalidade cotacao|licitacao   a finalidade, se não a dos campos do arquivo\n"
        "  --confirmar                      responde Ok à pergunta sobre itens sem proposta");
}

namespace {

// "Confirmar": the number's check digits, the name present and storable; the refusal, or empty.
QString confirmSupplier(const QString& number, const QString& name)
{
    // The result is a text and not a flag: empty means accepted. Input::None stands for no input
    // at fault, and a DataSetError is turned into text too, so the caller has a single thing to
    // test.
    try {
        const Regras::SupplierJudgement supplier = Regras::judgeSupplier(PR::isCnpfNumber(number), number, name);
        if (supplier.input != Regras::SupplierJudgement::Input::None)
            return supplier.message.text;
    } catch (const DataSetError& e) {
        return e.message();
    }
    // Reached only when the supplier judgement passed, so the user sees one complaint at a time.
    return PR::storableTextProblem(QStringLiteral("O nome do fornecedor"), name);
}

// "Gravar" for every row of the spreadsheet, or for none when one is refused.
int recordSheet(const QString& sheetFile, ClientDataSet& processo, bool lotMode, ProposalImport::Plan& plan,
                QString& error)
{
    QList<ProposalSheet::Entry> entries;
    QList<ProposalSheet::Problem> problems;
    // This exit is for a sheet that could not be read as a whole. Faults in single rows come back
    // in problems and are reported further down.
    if (!SpreadsheetFile::read(sheetFile, processo.recordCount(), entries, problems, &error))
        return ExitStatus::Unusable;
    // Planning goes ahead even if reading already found faulty rows, so that one report lists the
    // problems of both stages.
    plan = ProposalImport::plan(processo, lotMode, entries);
    problems += plan.problems;
    if (!problems.isEmpty()) {
        std::stable_sort(problems.begin(), problems.end(),
                         [](const auto& a, const auto& b) { return a.line < b.line; });
        error = QStringLiteral("A planilha %1 tem %2 e nada foi gravado:\n%3")
                    .arg(QFileInfo(sheetFile).fileName(),
                         problems.size() == 1 ? QStringLiteral("1 linha recusada")
                                              : QStringLiteral("%1 linhas recusadas").arg(problems.size()),
                         ProposalImport::report(problems));
        return ExitStatus::Finding;
    }
    // Nothing is applied before this point, which is what makes the sheet all or nothing. The
    // caller also gets the plan back, for the counts in its closing message.
    ProposalImport::apply(processo, plan);
    return ExitStatus::Ok;
}

} // namespace

int ProporCommand::run(const CommandArguments& arguments, QTextStream& out, QTextStream& err)
{
    const QString processFile = arguments.positionals().at(0);
    const QString sheetFile = arguments.positionals().at(1);
    std::optional<PR::Purpose> purpose;
    QString error;
    if (!readPurposeOption(arguments, purpose, error)) {
        printError(err, error);
        return ExitStatus::Unusable;
    }

    const QString number = supplierDigits(arguments.value(QStringLiteral("--fornecedor")));
    const QString name = trimBlanks(arguments.value(QStringLiteral("--nome")));
    // Done before any file is opened, because the number and name confirmed here are handed to
    // judgeOpening() as the supplier. The text is empty on success, which leaves error clear for
    // recordSheet().
    if (error = confirmSupplier(number, name); !error.isEmpty()) {
        printError(err, error);
        return ExitStatus::Finding;
    }

    ClientDataSet processo;
    // Declared outside the try block because its header is still needed after the packet has been
    // moved into processo: for the lot mode and for writing the file.
    Abertura::Opening opening;
    try {
        opening = Abertura::judgeOpening(processFile, purpose, Abertura::Supplier::confirmed(number, name));
        if (!opening.accepted()) {
            printError(err, opening.refusal.text);
            return ExitStatus::Unusable;
        }
        processo.setIndexFieldNames(PR::INDEX_PROCESSO);
        processo.openPacket(std::move(opening.packet));
    } catch (const DataSetError& e) {
        printError(err, e.message());
        return ExitStatus::Unusable;
    }

    ProposalImport::Plan plan;
    // The status is passed on unchanged, since recordSheet() has already told an unreadable sheet
    // (Unusable) from refused rows (Finding).
    if (const int status = recordSheet(sheetFile, processo, opening.header.lotMode, plan, error);
        status != ExitStatus::Ok) {
        printError(err, error);
        return status;
    }

    // The default is the process file's own folder as an absolute path, not the current directory.
    const QString folder = arguments.isSet(QStringLiteral("--pasta")) ? arguments.value(QStringLiteral("--pasta"))
                                                                      : QFileInfo(processFile).absolutePath();
    QString target;
    // This call receives err itself, so on failure only the status is returned here. On success
    // target holds the path named in the message.
    const int status = writeProposalFile(processo, opening.header, folder,
                                         arguments.isSet(QStringLiteral("--confirmar")), target, err);
    if (status != ExitStatus::Ok)
        return status;
    const int offers = plan.offerCount();
    out << "Gravado " << nativePath(target) << " (" << offers << (offers == 1 ? " proposta" : " propostas");
    // The part about rows without a price is left out when there are none: 3 offers and 1 such row
    // print "(3 propostas, 1 linha sem valor).", 3 offers alone print "(3 propostas).".
    if (plan.withoutPrice)
        out << ", " << plan.withoutPrice << (plan.withoutPrice == 1 ? " linha" : " linhas") << " sem valor";
    out << ").\n";
    if (const QString withdrawn = plan.withdrawalSummary(); !withdrawn.isEmpty())
        out << withdrawn << '\n';
    return ExitStatus::Ok;
}
