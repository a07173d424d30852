/*
 * Loads one packet, opens it as a data set, runs ProcessCheck over it and writes a report in
 * Portuguese. Control goes through run() in a fixed order: purpose option, packet, data set,
 * check, opening judgement, report. A failure in one of the first three steps ends with Unusable
 * before anything is written to out. The print helpers only read the finished check, and each
 * leaves out what the check could not establish. Whether the findings list is empty then decides
 * between Ok and Finding.
 */
#include "cli/CheckCommand.h"

#include "cli/CommandArguments.h"
#include "cli/ExitStatus.h"
#include "cli/ProcessCheck.h"
#include "cli/PurposeOption.h"
#include "data/ClientDataSet.h"
#include "data/DataPacket.h"
#include "data/PacketReader.h"
#include "platform/DataSetError.h"
#include "platform/FixedPoint.h"
#include "platform/NumberFormat.h"
#include "proposal/OpeningJudgement.h"

#include <QFileInfo>
#include <QTextStream>

namespace PR = ProcessRecord;

namespace {

// Amounts stay scaled integers up to this point and turn into floating point for display only,
// with grouped thousands and two decimals.
QString money(qint64 amount)
{
    return formatFloat(QStringLiteral("#,##0.00"), fromFixedPoint(amount));
}

void printSummary(const ProcessCheck& check, QTextStream& out)
{
    // The purpose is optional, and the dereference below needs a value. Without one, the purpose,
    // the number and the mode line at the end are all left out.
    if (check.purpose()) {
        const bool cotacao = *check.purpose() == PR::Purpose::Cotacao;
        out << "Finalidade: " << (cotacao ? "Cotação de Preços" : "Processo Licitatório")
            << (check.purposeFromFile() ? " (pelos campos do arquivo)" : "") << '\n';
        // Zeros pad the number to six digits and the year to four, so number 123 of 2010 prints as
        // 000123/2010.
        if (check.headerRead() && check.hasNumber())
            out << (cotacao ? "Cotação: " : "Processo: ") << formatFloat(QStringLiteral("000000"), check.number())
                << '/' << formatFloat(QStringLiteral("0000"), check.year()) << '\n';
    }
    // The supplier and tallying lines depend on the header, so the summary stops here when it was
    // not read.
    if (!check.headerRead())
        return;
    // An empty supplier number is what marks a process file; openingRefusal() makes the same test
    // to choose the supplier it judges with.
    if (check.supplierNumber().isEmpty()) {
        out << "Fornecedor: nenhum (arquivo de processo)\n";
    } else {
        out << "Fornecedor: " << check.supplierNumber()
            << (PR::isCnpfNumber(check.supplierNumber()) ? " (CNPF)" : " (CNPJ)");
        if (!check.supplierName().isEmpty())
            out << " - " << check.supplierName();
        out << '\n';
    }
    out << "Apuração: \"" << check.tallyingCode() << '"';
    // A description made only of blanks counts as none, which avoids a dangling dash after the
    // code.
    if (!check.tallyingDescription().trimmed().isEmpty())
        out << " - " << check.tallyingDescription().trimmed();
    out << '\n';
    if (check.purpose())
        out << "Modo: " << (check.lotMode() ? "por lote" : "por item")
            << (check.reportGroupsByLot() ? ", relatório agrupado por lote" : ", relatório sem agrupamento por lote")
            << '\n';
}

void printItems(const ProcessCheck& check, QTextStream& out)
{
    if (!check.itemsRead())
        return;
    const int items = check.itemCount();
    // Items without a proposal are derived, not counted: 10 items with 7 proposed give 3. The lot
    // rows below use the same subtraction.
    out << "Itens: " << items << " em " << check.lots().size() << (check.lots().size() == 1 ? " lote" : " lotes")
        << ", " << check.proposedCount() << " com proposta, " << items - check.proposedCount() << " sem proposta\n";
    // The widths 6, 7, 13, 13 and 20 are repeated in the row format below; change both together or
    // the headings no longer stand over their columns.
    out << QStringLiteral("  %1 %2 %3 %4 %5\n")
               .arg(QStringLiteral("Lote"), 6)
               .arg(QStringLiteral("Itens"), 7)
               .arg(QStringLiteral("Com proposta"), 13)
               .arg(QStringLiteral("Sem proposta"), 13)
               .arg(QStringLiteral("Total"), 20);
    for (const ProcessCheck::Lot& lot : check.lots()) {
        out << QStringLiteral("  %1 %2 %3 %4 %5\n")
                   .arg(formatFloat(QStringLiteral("0000"), lot.number), 6)
                   .arg(lot.items, 7)
                   .arg(lot.proposed, 13)
                   .arg(lot.items - lot.proposed, 13)
                   .arg(money(lot.total), 20);
    }
    // The sum is shown only if the check vouches for it; otherwise the line is omitted rather than
    // showing a partial figure.
    if (check.totalValid())
        out << "Total das propostas: " << money(check.total()) << '\n';
}

// What the window says when the file is opened for its purpose: with its own supplier when it names one ("Abrir
// Propostas"), read as a process file otherwise. Empty when it opens.
QString openingRefusal(const QString& fileName, const ProcessCheck& check)
{
    // A DataSetError thrown while judging becomes the refusal text, so it shows in the report and
    // leads to Finding, unlike the one caught in run(), which ends with Unusable.
    try {
        const OpeningJudgement::Opening opening
            = OpeningJudgement::judgeOpening(fileName, check.purpose(),
                                             check.supplierNumber().isEmpty() ? OpeningJudgement::Supplier::asStored()
                                                                              : OpeningJudgement::Supplier::fromFile());
        return opening.refusal.text;
    } catch (const DataSetError& error) {
        return error.message();
    }
}

void printClosing(const ProcessCheck& check, QTextStream& out)
{
    if (!check.itemsRead() || !check.purpose())
        return;
    // The order of the tests matters: a refusal carries a message too, so it must be ruled out
    // before a message can be taken for a question. No message at all means that closing asks
    // nothing.
    if (check.closingRefused())
        out << "Encerrar: recusado - " << check.closingMessage() << '\n';
    else if (!check.closingMessage().isEmpty())
        out << "Encerrar: pergunta \"" << check.closingMessage() << "\"\n";
    else
        out << "Encerrar: grava o arquivo sem perguntar\n";
    if (!check.proposalFileName().isEmpty())
        out << "Arquivo de propostas: " << check.proposalFileName() << '\n';
}

} // namespace

QString CheckCommand::summary() const
{
    return QStringLiteral("confere um arquivo de processo ou de propostas");
}

QString CheckCommand::description() const
{
    return QStringLiteral(
        "Confere um arquivo de processo (.KRD) ou de propostas (.PRO) como o programa o usaria:\n"
        "  - campos que faltam e campos de tipo errado (inclusive as colunas da grade de itens);\n"
        "  - o modo de trabalho, por lote ou por item, pela finalidade e por IDT_TIPOAPURACAO;\n"
        "  - por lote, os itens com e sem proposta; no modo por lote, os lotes propostos só em\n"
        "    parte, que impedem o \"Encerrar\", com a mesma lista de lotes que o programa mostra;\n"
        "  - o total das propostas, somado em ponto fixo como o programa o soma;\n"
        "  - num arquivo de propostas, o fornecedor (um CNPF ou CNPJ válido, o mesmo em todos os itens) e\n"
        "    o nome do arquivo que o \"Encerrar\" gravaria, que deve ser o do próprio arquivo;\n"
        "  - se o programa abre o arquivo (\"Abertura:\"), e a mensagem com que o recusaria.\n\n"
        "A finalidade vem dos campos do arquivo (NRO_COTACAO: cotação; NRO_PROCESSO: processo\n"
        "licitatório), a menos que --finalidade a escolha, como o usuário a escolhe no programa.\n\n"
        "Situação de saída: 0 nada a apontar, 1 algum problema encontrado, 2 arquivo ilegível ou\n"
        "danificado.\n\n"
        "Opções:\n"
        "  --finalidade cotacao|licitacao   confere o arquivo para essa finalidade");
}

int CheckCommand::run(const CommandArguments& arguments, QTextStream& out, QTextStream& err)
{
    std::optional<PR::Purpose> purpose;
    // A bad option value is reported before the file is touched.
    if (QString error; !readPurposeOption(arguments, purpose, error)) {
        printError(err, error);
        return ExitStatus::Unusable;
    }

    // execute() has already enforced exactly one positional, so the list cannot be empty here.
    const QString fileName = arguments.positionals().constFirst();
    DataPacket packet;
    PacketReader reader;
    if (!readPacket(fileName, packet, reader, err))
        return ExitStatus::Unusable;
    ClientDataSet dataSet;
    try {
        // The packet is moved into the data set; nothing after this line may rely on its contents.
        dataSet.openPacket(std::move(packet));
    } catch (const DataSetError& error) {
        printError(err, error.message());
        return ExitStatus::Unusable;
    }

    ProcessCheck check(dataSet, purpose);
    // The check gets only the base name, while openingRefusal() gets the path as typed. The name
    // is set before run(), and the results are read only after it.
    check.setFileName(QFileInfo(fileName).fileName());
    check.run();
    // This is a copy, so appending the refusal below changes the report and the exit status but
    // not the check itself.
    QStringList findings = check.findings();
    const QString refusal = openingRefusal(fileName, check);
    // The refusal is a finding of its own when nothing found above explains it.
    if (!refusal.isEmpty() && findings.isEmpty())
        findings.append(refusal);

    out << "Arquivo: " << QFileInfo(fileName).fileName() << '\n';
    printSummary(check, out);
    printItems(check, out);
    printClosing(check, out);
    // This line appears whatever the findings are. With two findings and a refusal, the refusal is
    // shown here and the count below stays at two.
    out << (refusal.isEmpty() ? QStringLiteral("Abertura: o programa abre o arquivo\n")
                              : QStringLiteral("Abertura: recusada - %1\n").arg(refusal));
    if (findings.isEmpty()) {
        out << "Nenhum problema encontrado.\n";
        return ExitStatus::Ok;
    }
    out << "Problemas encontrados: " << findings.size() << '\n';
    for (const QString& finding : findings)
        out << "  - " << finding << '\n';
    return ExitStatus::Finding;
}
