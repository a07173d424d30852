#pragma once

#include "report/BandReport.h"
#include "report/ProposalReportHeader.h"
#include "report/ReportPage.h"

#include <QObject>

class ClientDataSet;

// The supplier's proposal report: one line per item with a proposed quantity, its brand and
// "Especificação" beneath, lot totals when the process is judged by lot, the grand total and a
// signature line. Created for one run and destroyed after it; reads the process dataset only
// through loadProcess(), which leaves that dataset's records as they were.
class TQRP_Propostas : public QObject, public BandReport
{
    Q_OBJECT

public:
    explicit TQRP_Propostas(QObject* owner = nullptr);
    ~TQRP_Propostas() override;

    // Steps 2 to 7 of the report button: titles and lot grouping from the purpose and
    // IDT_TIPOAPURACAO of the current process record, a fresh CDS_Relatorio filled with the items
    // whose QTD_PROPOSTA is above 0 (all lots, index order), the process dataset's filter switched
    // back on and its first record current, and the modality band for a bidding process only.
    void loadProcess(ClientDataSet& processo, const ProposalReportHeader& header);

    // Runs the report (QuickRepBeforePrint first) and returns its pages.
    ReportDocument prepare();

    // Creates CDS_Relatorio and CDS_Cabecalho empty with their fields; closes them first if open.
    void createReportDataSet();

    ClientDataSet* CDS_Relatorio;
    // The process and supplier of the report, from the first record of the process, whatever the
    // proposals: what the headers show when CDS_Relatorio has no item.
    ClientDataSet* CDS_Cabecalho;

    ReportBand* PHB_Propostas;
    ReportBand* CHB_DadosProcesso;
    ReportBand* CHB_Objeto;
    ReportBand* CHB_Propostas;
    ReportBand* QRG_Lote;
    ReportBand* DTB_Propostas;
    ReportBand* CHB_Marca;
    ReportBand* CHB_Especificacao;
    ReportBand* ChildBand1;
    ReportBand* QRB_RodapeLote;
    ReportBand* SUB_Propostas;

    ReportElement* QRL_Titulo1;
    ReportElement* QRL_QuantidadeProduto;
    ReportElement* QRL_ValorTotalLote;
    ReportElement* QRL_ValorTotalProposta;

private:
    void createBands();
    void copyRecord(ClientDataSet& processo, const ProposalReportHeader& header, ClientDataSet& report);

    void QuickRepBeforePrint();
    void DTB_PropostasBeforePrint(ReportBand& sender, bool& printBand);
    void QRB_RodapeLoteBeforePrint(ReportBand& sender, bool& printBand);
    void SUB_PropostasBeforePrint(ReportBand& sender, bool& printBand);

    qint64 SomaProposta = 0;
    qint64 SomaLote = 0;
};
