/*
 * Turns a packet file into a laid-out report and, through writePdf(), into a PDF: the file is
 * judged first, its packet is loaded into a dataset, and TQRP_Propostas makes the pages from that
 * and the header captions.
 */
#include "report/ProposalFileReport.h"

#include "report/ReportPainter.h"
#include "report/UNT_QRP_Propostas.h"

#include "data/ClientDataSet.h"
#include "platform/DataSetError.h"
#include "proposal/OpeningJudgement.h"
#include "proposal/ProcessRecord.h"

bool ProposalFileReport::layout(const QString& packetFile, ReportDocument& document)
{
    // Cleared first, so that a failed run does not show the results of the one before.
    m_errorString.clear();
    m_itemCount = 0;
    try {
        // The report of a file the window would open, for the purpose of the number field it holds.
        OpeningJudgement::Opening opening
            = OpeningJudgement::judgeOpening(packetFile, std::nullopt, OpeningJudgement::Supplier::asStored());
        if (!opening.accepted()) {
            m_errorString = opening.refusal.text;
            return false;
        }
        ClientDataSet processo;
        processo.setIndexFieldNames(ProcessRecord::INDEX_PROCESSO);
        processo.openPacket(std::move(opening.packet));
        processo.first();
        // Refers into opening, which outlives it; only the packet was moved out above.
        const OpeningJudgement::Header& cabecalho = opening.header;
        ProposalReportHeader header;
        header.finalidade = cabecalho.purpose == ProcessRecord::Purpose::Cotacao ? 0 : 1;
        header.nomeEntidade = cabecalho.entity;
        header.nomeMunicipio = cabecalho.municipality;
        header.numeroCnpj = cabecalho.cnpj;
        header.tipoApuracao = cabecalho.tallying;
        TQRP_Propostas report;
        report.loadProcess(processo, header);
        // Counted after loadProcess() and before the dataset is closed below.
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
    // Reached only with a finished layout, so a refused file never touches pdfFile.
    return ReportPainter::writePdf(document, pdfFile, &m_errorString);
}
