// Lot and item browsing, recording an item's proposal and the running total.

#include "app/UNT_VELQPropostas.h"

#include "ui_UNT_VELQPropostas.h"

#include "data/ClientDataSet.h"
#include "data/DataSetGuards.h"
#include "platform/FixedPoint.h"
#include "platform/NumberFormat.h"
#include "platform/NumberParse.h"
#include "platform/Trim.h"
#include "proposal/ProcessRecord.h"
#include "proposal/ProposalRules.h"

#include <QPainter>
#include <QScopeGuard>

namespace PR = ProcessRecord;
namespace Regras = ProposalRules;

namespace {
// Pale green of the even rows (red 218, green 248, blue 226).
const QColor CorListra(218, 248, 226);
} // namespace

void TFRM_VELQPropostas::pintaListra(const DBGrid& grade, const DBGrid::DrawCell& celula) const
{
    if (celula.recNo % 2 != 0 || celula.selected)
        return;
    celula.painter->fillRect(celula.rect, CorListra);
    grade.defaultDrawColumnCell(celula);
}

void TFRM_VELQPropostas::recusaExclusao(int& key, Qt::KeyboardModifiers shift)
{
    // Ctrl+Delete is the grid's delete command: neither a lot nor an item may be deleted.
    if (key == Qt::Key_Delete && shift.testFlag(Qt::ControlModifier))
        key = 0;
}

void TFRM_VELQPropostas::DBG_LoteDrawColumnCell(const DBGrid::DrawCell& celula)
{
    pintaListra(*ui->DBG_Lote, celula);
}

void TFRM_VELQPropostas::DBG_LoteKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    recusaExclusao(key, shift);
}

void TFRM_VELQPropostas::DBG_ItemDrawColumnCell(const DBGrid::DrawCell& celula)
{
    pintaListra(*ui->DBG_Item, celula);
}

void TFRM_VELQPropostas::DBG_ItemKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    recusaExclusao(key, shift);
}

void TFRM_VELQPropostas::DBG_LoteEnter()
{
    ui->RCH_Especificacao->clear();
    ui->EDT_Marca->clear();
    ui->MED_Quantidade->clear();
    ui->MED_Quantidade->ValueText = QStringLiteral("0");
    ui->PNL_Quantidade->clear();
    ui->MED_ValorUnitario->clear();
    ui->MED_ValorUnitario->ValueText = QStringLiteral("0");
    ui->PNL_ValorTotal->clear();
    ui->BBT_Gravar->setEnabled(false);
    if (!CDS_Lote->isActive() || CDS_Lote->isEmpty())
        return;
    LoteAtivo = true;
    filtraLoteAtual();
}

void TFRM_VELQPropostas::DBG_LoteExit()
{
    LoteAtivo = false;
}

void TFRM_VELQPropostas::CDS_LoteAfterScroll()
{
    if (!LoteAtivo || CDS_Lote->isEmpty())
        return;
    filtraLoteAtual();
}

void TFRM_VELQPropostas::filtraLoteAtual()
{
    CDS_Processo->setFiltered(false);
    CDS_Processo->setFilter(QStringLiteral("NRO_LOTE = ") + CDS_Lote->fieldByName(PR::NRO_LOTE).asString());
    CDS_Processo->setFiltered(true);
    TotalizaPropostas();
}

void TFRM_VELQPropostas::DBG_ItemEnter()
{
    if (!CDS_Processo->isActive() || CDS_Processo->isEmpty())
        return;
    ItemAtivo = true;
    ui->BBT_Gravar->setEnabled(true);
    ExibeItem(*CDS_Processo);
}

void TFRM_VELQPropostas::DBG_ItemExit()
{
    ItemAtivo = false;
}

void TFRM_VELQPropostas::CDS_ProcessoAfterScroll()
{
    ExibeItem(*CDS_Processo);
}

void TFRM_VELQPropostas::ExibeItem(ClientDataSet& dataSet)
{
    if (!ItemAtivo || !CDS_Processo->isActive() || CDS_Processo->isEmpty())
        return;
    ui->RCH_Especificacao->setPlainText(dataSet.fieldByName(PR::DES_ESPECIFICACAO).asString());
    ui->EDT_Marca->setText(dataSet.fieldByName(PR::DES_MARCA).asString());
    const double quantidade = Regras::offeredQuantity(dataSet);
    ui->MED_Quantidade->setText(formatFloat(QStringLiteral("#,##0.0000"), quantidade));
    ui->PNL_Quantidade->setText(formatFloat(QStringLiteral("#,##0.0000 "), quantidade));
    ui->MED_ValorUnitario->setText(
        formatFloat(QStringLiteral("#,##0.0000"), dataSet.fieldByName(PR::VLR_PROPOSTA).asFloat()));
}

void TFRM_VELQPropostas::TotalizaPropostas()
{
    qint64 total = 0;
    if (CDS_Processo->isActive() && !CDS_Processo->isEmpty()) {
        // The pass ends on the record it started from and nothing repaints in between, so the grid
        // need not follow each move: with 100,000 items that would cost a selection change per record.
        // The scroll events still fire.
        const ControlsDisabled gradeParada(*CDS_Processo);
        const RecordKept marca(*CDS_Processo);
        // After an opening in item mode the item grid has the focus, so every move of the pass would
        // copy that item into the entry panel. Only the last move, back to the bookmark, is seen: it
        // alone refreshes the panel, as it did after the whole pass.
        const auto itemDeVolta = qScopeGuard([this, itemAtivo = ItemAtivo] { ItemAtivo = itemAtivo; });
        ItemAtivo = false;
        total = Regras::runningTotal(*CDS_Processo);
    }
    ui->PNL_ValorTotal->setText(formatFloat(QStringLiteral("#,##0.00 "), fromFixedPoint(total)));
    ui->BBT_Relatorio->setEnabled(total > 0);
}

void TFRM_VELQPropostas::MED_QuantidadeExit()
{
    const double licitada = CDS_Processo->fieldByName(PR::QTD_PRODUTO).asFloat();
    if (!Regras::exceedsRequestedQuantity(strToFloat(ui->MED_Quantidade->ValueText), licitada))
        return;
    const Regras::Message acima = Regras::quantityAboveRequested();
    ExibeMensagem(acima.text, acima.question, acima.kind);
    ui->MED_Quantidade->setText(formatFloat(QStringLiteral("#,##0.0000"), licitada));
    ui->PNL_Quantidade->setText(formatFloat(QStringLiteral("#,##0.0000 "), licitada));
    ui->MED_Quantidade->setFocus(Qt::OtherFocusReason);
    ui->MED_Quantidade->selectAll();
    // The field is still being left when this runs, and leaving a line edit drops its selection:
    // select again once that is done.
    QMetaObject::invokeMethod(ui->MED_Quantidade, &QLineEdit::selectAll, Qt::QueuedConnection);
}

void TFRM_VELQPropostas::BBT_GravarClick()
{
    if (trimBlanks(ui->MSK_CodigoNacional->maskedText()).isEmpty()) {
        const Regras::Message falta = Regras::supplierNumberMissing(ui->CMB_Identificacao->currentIndex() == 0);
        ExibeMensagem(falta.text, falta.question, falta.kind);
        ui->MSK_CodigoNacional->setFocus(Qt::OtherFocusReason);
        return;
    }
    const Regras::Judgement juizo
        = Regras::judgeEntry({ui->EDT_Marca->text(), strToFloat(ui->MED_Quantidade->ValueText),
                              strToFloat(ui->MED_ValorUnitario->ValueText)});
    if (juizo.verdict == Regras::Judgement::Verdict::Refuse) {
        ExibeMensagem(juizo.message.text, juizo.message.question, juizo.message.kind);
        // In lot mode the quantity cannot be typed: the price is the one field left to correct.
        if (ui->MED_Quantidade->isHidden())
            ui->MED_ValorUnitario->setFocus(Qt::OtherFocusReason);
        else
            ui->MED_Quantidade->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (juizo.verdict == Regras::Judgement::Verdict::Confirm
        && !ExibeMensagem(juizo.message.text, juizo.message.question, juizo.message.kind)) {
        ui->MED_ValorUnitario->setFocus(Qt::OtherFocusReason);
        return;
    }

    Regras::recordProposal(*CDS_Processo, juizo.values);
    PropostasPendentes = true;

    ItemAtivo = true;
    CDS_Processo->next();
    if (CDS_Processo->eof()) {
        CDS_Processo->first();
        LoteAtivo = true;
        CDS_Lote->next();
        if (CDS_Lote->eof())
            CDS_Lote->first();
        LoteAtivo = false;
    }
    ItemAtivo = false;

    TotalizaPropostas();
    ui->BBT_Encerrar->setEnabled(true);
    ui->EDT_Marca->setFocus(Qt::OtherFocusReason);
}
