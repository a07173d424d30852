#include "cli/ProporCommand.h"

#include "cli/CommandArguments.h"
#include "cli/ExitStatus.h"
#include "cli/ProcessCheck.h"
#include "cli/PurposeOption.h"
#include "data/ClientDataSet.h"
#include "platform/DataSetError.h"
#include "platform/Trim.h"
#include "proposal/ProcessRecord.h"
#include "proposal/ProcessValues.h"
#include "proposal/ProposalImport.h"
#include "proposal/ProposalRules.h"
#include "proposal/SpreadsheetFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace PR = ProcessRecord;
namespace Regras = ProposalRules;

namespace {

// The number as the window's masked field gives it: the digits, without the mask's separators.
QString supplierDigits(const QString& typed)
{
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

int ProporCommand::run(const CommandArguments& arguments, QTextStream& out, QTextStream& err)
{
    const QString processFile = arguments.positionals().at(0);
    const QString sheetFile = arguments.positionals().at(1);
    std::optional<PR::Purpose> purpose;
    if (arguments.isSet(QStringLiteral("--finalidade"))) {
        purpose = parsePurposeOption(arguments.value(QStringLiteral("--finalidade")));
        if (!purpose) {
            printError(err, unknownPurpose(arguments.value(QStringLiteral("--finalidade"))));
            return ExitStatus::Unusable;
        }
    }

    // Confirmar
    const QString number = supplierDigits(arguments.value(QStringLiteral("--fornecedor")));
    const QString name = trimBlanks(arguments.value(QStringLiteral("--nome")));
    const bool cnpf = number.size() == 11;
    try {
        const Regras::SupplierJudgement supplier = Regras::judgeSupplier(cnpf, number, name);
        if (supplier.input != Regras::SupplierJudgement::Input::None) {
            printError(err, supplier.message.text);
            return ExitStatus::Finding;
        }
    } catch (const DataSetError& e) {
        printError(err, e.message());
        return ExitStatus::Finding;
    }
    if (const QString problem = PR::storableTextProblem(QStringLiteral("O nome do fornecedor"), name);
        !problem.isEmpty()) {
        printError(err, problem);
        return ExitStatus::Finding;
    }

    // Abrir
    ClientDataSet processo;
    std::optional<ProcessCheck> check;
    try {
        processo.loadFromFile(processFile);
        processo.setIndexFieldNames(QString::fromLatin1(PR::INDEX_PROCESSO));
        QString problem = PR::checkItemGridFields(processo);
        if (problem.isEmpty())
            problem = ProcessValues::problem(processo);
        if (!problem.isEmpty()) {
            printError(err,
                       QStringLiteral("O arquivo %1 não pode ser aberto.\n%2")
                           .arg(QFileInfo(processFile).fileName(), problem));
            return ExitStatus::Unusable;
        }
        check.emplace(processo, purpose);
        check->run();
        if (!check->purpose() || !check->headerRead() || !check->hasNumber()) {
            printError(err,
                       QStringLiteral("O arquivo %1 não pode ser aberto.\n%2")
                           .arg(QFileInfo(processFile).fileName(), check->findings().join(u'\n')));
            return ExitStatus::Unusable;
        }
        processo.setIndexFieldNames(QString::fromLatin1(PR::INDEX_PROCESSO));
        processo.first();
        if (const QString numbers
            = processo.isEmpty() ? QString() : PR::checkProcessNumbers(processo, *check->purpose());
            !numbers.isEmpty()) {
            printError(err,
                       QStringLiteral("O arquivo %1 não pode ser aberto.\n%2")
                           .arg(QFileInfo(processFile).fileName(), numbers));
            return ExitStatus::Unusable;
        }
        PR::writeSupplier(processo, number, name);
    } catch (const DataSetError& e) {
        printError(err, e.message());
        return ExitStatus::Unusable;
    }

    // Gravar, row by row
    QList<ProposalSheet::Entry> entries;
    QList<ProposalSheet::Problem> problems;
    QString error;
    if (!SpreadsheetFile::read(sheetFile, processo.recordCount(), entries, problems, &error)) {
        printError(err, error);
        return ExitStatus::Unusable;
    }
    const ProposalImport::Plan plan = ProposalImport::plan(processo, check->lotMode(), entries);
    problems += plan.problems;
    if (!problems.isEmpty()) {
        std::stable_sort(problems.begin(), problems.end(),
                         [](const auto& a, const auto& b) { return a.line < b.line; });
        printError(err,
                   QStringLiteral("A planilha %1 tem %2 e nada foi gravado:\n%3")
                       .arg(QFileInfo(sheetFile).fileName(),
                            problems.size() == 1 ? QStringLiteral("1 linha recusada")
                                                 : QStringLiteral("%1 linhas recusadas").arg(problems.size()),
                            ProposalImport::report(problems)));
        return ExitStatus::Finding;
    }
    ProposalImport::apply(processo, plan);

    // Encerrar
    const Regras::Closing closing = Regras::judgeClosing(Regras::tally(processo), check->lotMode());
    if (closing.verdict == Regras::Closing::Verdict::Refuse
        || (closing.verdict == Regras::Closing::Verdict::Ask && !arguments.isSet(QStringLiteral("--confirmar")))) {
        printError(err, closing.message.text);
        if (closing.verdict == Regras::Closing::Verdict::Ask)
            err << "(--confirmar responde Ok a esta pergunta.)\n";
        return ExitStatus::Finding;
    }
    const QString folder = arguments.isSet(QStringLiteral("--pasta")) ? arguments.value(QStringLiteral("--pasta"))
                                                                      : QFileInfo(processFile).absolutePath();
    try {
        const QString fileName = PR::proposalFileName(*check->purpose(), check->number(), check->year(), number);
        const QString target = QDir(folder).filePath(fileName);
        processo.saveToFile(target, PacketFormat::Binary);
        const int offers = plan.offerCount();
        out << "Gravado " << QDir::toNativeSeparators(target) << " (" << offers
            << (offers == 1 ? " proposta" : " propostas");
        if (plan.withoutPrice)
            out << ", " << plan.withoutPrice << (plan.withoutPrice == 1 ? " linha" : " linhas") << " sem valor";
        out << ").\n";
        if (const QString withdrawn = plan.withdrawalSummary(); !withdrawn.isEmpty())
            out << withdrawn << '\n';
    } catch (const DataSetError& e) {
        printError(err, e.message());
        return ExitStatus::Unusable;
    }
    return ExitStatus::Ok;
}
