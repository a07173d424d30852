#include "report/ProposalFileReport.h"

#include "report/ReportPainter.h"
#include "report/UNT_QRP_Propostas.h"

#include "data/ClientDataSet.h"
#include "platform/DataSetError.h"
#include "proposal/ProcessRecord.h"
#include "proposal/ProcessValues.h"

#include <QFileInfo>

int ProposalFileReport::purposeOf(const ClientDataSet& processo)
{
    const std::optional<ProcessRecord::Purpose> purpose = ProcessRecord::purposeFromNumberField(processo);
    if (!purpose) {
        return -1;
    }
    return *purpose == ProcessRecord::Purpose::Cotacao ? 0 : 1;
}

ProposalReportHeader ProposalFileReport::headerFromRecord(const ClientDataSet& processo, int finalidade)
{
    const auto text = [&](const char* name) { return processo.fieldByName(QLatin1String(name)).asString(); };
    ProposalReportHeader header;
    header.finalidade = finalidade;
    header.nomeEntidade = text(ProcessRecord::DES_TIPOENTIDADE);
    header.nomeMunicipio = text(ProcessRecord::DES_MUNICIPIO);
    header.numeroCnpj = ProcessRecord::shownCnpj(text(ProcessRecord::NRO_CGC));
    header.tipoApuracao = QLatin1Char(' ') + text(ProcessRecord::DES_TIPOAPURACAO);
    return header;
}

bool ProposalFileReport::layout(const QString& packetFile, ReportDocument& document)
{
    m_errorString.clear();
    m_itemCount = 0;
    try {
        ClientDataSet processo;
        processo.setIndexFieldNames(QLatin1String(ProcessRecord::INDEX_PROCESSO));
        processo.loadFromFile(packetFile);
        const int finalidade = purposeOf(processo);
        if (finalidade < 0) {
            m_errorString = QStringLiteral("O arquivo %1 não traz o número da cotação (NRO_COTACAO) nem o do "
                                           "processo (NRO_PROCESSO).")
                                .arg(QFileInfo(packetFile).fileName());
            return false;
        }
        if (const QString values = ProcessValues::problem(processo); !values.isEmpty()) {
            m_errorString
                = QStringLiteral("O arquivo %1 não pode ser aberto.\n%2").arg(QFileInfo(packetFile).fileName(), values);
            return false;
        }
        processo.first();
        TQRP_Propostas report;
        report.loadProcess(processo, headerFromRecord(processo, finalidade));
        m_itemCount = report.CDS_Relatorio->recordCount();
        document = report.prepare();
        report.CDS_Relatorio->close();
        return true;
    } catch (const DataSetError& error) {
        m_errorString = error.message();
    }
    return false;
}

bool ProposalFileReport::writePdf(const QString& packetFile, const QString& pdfFile)
{
    ReportDocument document;
    if (!layout(packetFile, document)) {
        return false;
    }
    return ReportPainter::writePdf(document, pdfFile, &m_errorString);
}
