/*
 * Runs one report from loading to closing; the process must be loaded before prepare builds the
 * document that the preview takes.
 */
#include "preview/ProposalReportPreview.h"

#include "preview/ReportPreview.h"
#include "report/UNT_QRP_Propostas.h"

#include "data/ClientDataSet.h"

#include <QWidget>

#include <memory>

void previewProposalReport(QWidget* window, ClientDataSet& processo, const ProposalReportHeader& header)
{
    const auto QRP_Propostas = std::make_unique<TQRP_Propostas>(window);
    QRP_Propostas->loadProcess(processo, header);
    {
        // The inner scope destroys the preview before the dataset closes.
        ReportPreview preview(QRP_Propostas->prepare(), window);
        preview.exec();
    }
    QRP_Propostas->CDS_Relatorio->close();
}
