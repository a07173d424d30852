/*
 * Exports the items of a process or proposal file to a spreadsheet. run() has the input judged
 * first, moves the accepted packet into a local dataset indexed by lot and item, and hands that
 * dataset to the exporter. A refused file, a dataset error or a failed export prints its text to
 * err and ends with Unusable; the line on out appears only after the export succeeded.
 */
#include "cli/PlanilhaCommand.h"

#include "cli/CommandArguments.h"
#include "cli/ExitStatus.h"
#include "data/ClientDataSet.h"
#include "platform/DataSetError.h"
#include "platform/NativePath.h"
#include "proposal/OpeningJudgement.h"
#include "proposal/ProcessRecord.h"
#include "proposal/SpreadsheetFile.h"

#include <QTextStream>

QString PlanilhaCommand::summary() const
{
    return QStringLiteral("planilha dos itens para preencher as propostas");
}

QString PlanilhaCommand::description() const
{
    return QStringLiteral(
        "Grava em SAIDA os itens do arquivo de processo ou de propostas, na ordem de lote e item, numa\n"
        "planilha para preencher: lote, item, código do produto, produto, unidade, quantidade licitada,\n"
        "especificação, marca, quantidade proposta, valor unitário e descrição do lote.\n\n"
        "SAIDA.xlsx: pasta de trabalho do Excel com células de texto e de número (marcas e códigos como\n"
        "\"0800\" não viram números nem datas), só marca, quantidade proposta e valor unitário editáveis,\n"
        "os valores conferidos na digitação, e a folha \"Processo\" com o cabeçalho do processo.\n"
        "SAIDA.csv (ou outro nome): texto que o Excel e o LibreOffice em português abrem direto (UTF-8,\n"
        "\";\" entre as colunas, vírgula decimal).\n\n"
        "Preenchida, ela volta com \"velq-pacote propor\" ou com \"Importar planilha...\" no programa.\n"
        "Numa falha, SAIDA fica como estava.");
}

int PlanilhaCommand::run(const CommandArguments& arguments, QTextStream& out, QTextStream& err)
{
    // The fixed indexes rely on this command declaring two positionals as both its minimum and its
    // maximum.
    const QString input = arguments.positionals().at(0);
    const QString output = arguments.positionals().at(1);
    ClientDataSet items;
    try {
        // The items of a file the window would open, for its purpose, as they are stored.
        OpeningJudgement::Opening opening
            = OpeningJudgement::judgeOpening(input, std::nullopt, OpeningJudgement::Supplier::asStored());
        // A refusal comes back as a value carrying its text, while dataset errors arrive as
        // exceptions; both end with the same status.
        if (!opening.accepted()) {
            printError(err, opening.refusal.text);
            return ExitStatus::Unusable;
        }
        items.setIndexFieldNames(ProcessRecord::INDEX_PROCESSO);
        // The packet is moved out here, so opening.packet must not be used afterwards; the record
        // count below is taken from items.
        items.openPacket(std::move(opening.packet));
    } catch (const DataSetError& e) {
        printError(err, e.message());
        return ExitStatus::Unusable;
    }
    QString error;
    if (!SpreadsheetFile::exportItems(items, output, &error)) {
        printError(err, error);
        return ExitStatus::Unusable;
    }
    out << "Gravado " << nativePath(output) << " (" << items.recordCount()
        << (items.recordCount() == 1 ? " item).\n" : " itens).\n");
    return ExitStatus::Ok;
}
