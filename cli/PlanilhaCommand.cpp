#include "cli/PlanilhaCommand.h"

#include "cli/CommandArguments.h"
#include "cli/ExitStatus.h"
#include "data/ClientDataSet.h"
#include "platform/DataSetError.h"
#include "platform/NativePath.h"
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
        "Grava em SAIDA.csv os itens do arquivo de processo ou de propostas, na ordem de lote e item, numa\n"
        "planilha que o Excel e o LibreOffice em português abrem direto (UTF-8, \";\" entre as colunas,\n"
        "vírgula decimal): lote, item, código do produto, produto, unidade, quantidade licitada,\n"
        "especificação, marca, quantidade proposta, valor unitário e descrição do lote. Preenchida, ela\n"
        "volta com \"velq-pacote propor\" ou com \"Importar planilha...\" no programa. Numa falha, SAIDA.csv\n"
        "fica como estava.");
}

int PlanilhaCommand::run(const CommandArguments& arguments, QTextStream& out, QTextStream& err)
{
    const QString input = arguments.positionals().at(0);
    const QString output = arguments.positionals().at(1);
    ClientDataSet items;
    try {
        items.loadFromFile(input);
        items.setIndexFieldNames(QString::fromLatin1(ProcessRecord::INDEX_PROCESSO));
        if (const QString missing = ProcessRecord::checkItemGridFields(items); !missing.isEmpty()) {
            printError(
                err,
                QStringLiteral("O arquivo %1 não tem os itens de um processo.\n%2").arg(nativePath(input), missing));
            return ExitStatus::Unusable;
        }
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
