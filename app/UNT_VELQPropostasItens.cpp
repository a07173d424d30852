// Lot and item browsing, recording an item's proposal and the running total.

#include "app/UNT_VELQPropostas.h"

#include "ui_UNT_VELQPropostas.h"

#include "data/ClientDataSet.h"
#include "data/ProcessRecord.h"
#include "platform/FixedPoint.h"
#include "platform/NumberFormat.h"
#include "platform/Trim.h"

#include <QPainter>

namespace PR = ProcessRecord;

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
    double quantidade = dataSet.fieldByName(PR::QTD_PROPOSTA).asFloat();
    if (!(quantidade > 0))
        quantidade = dataSet.fieldByName(PR::QTD_PRODUTO).asFloat();
    ui->MED_Quantidade->setText(formatFloat(QStringLiteral("#,##0.0000"), quantidade));
    ui->PNL_Quantidade->setText(formatFloat(QStringLiteral("#,##0.0000 "), quantidade));
    ui->MED_ValorUnitario->setText(
        formatFloat(QStringLiteral("#,##0.0000"), dataSet.fieldByName(PR::VLR_PROPOSTA).asFloat()));
}

void TFRM_VELQPropostas::TotalizaPropostas()
{
    qint64 total = 0;
    if (CDS_Processo->isActive() && !CDS_Processo->isEmpty()) {
        const ClientDataSet::Bookmark marca = CDS_Processo->getBookmark();
        const Field& valorTotal = CDS_Processo->fieldByName(PR::VLR_TOTALPROPOSTA);
        // The pass ends on the record it started from and nothing repaints in between, so the grid
        // need not follow each move: with 100,000 items that would cost a selection change per record.
        // The scroll events still fire.
        CDS_Processo->disableControls();
        // After an opening in item mode the item grid has the focus, so every move of the pass would
        // copy that item into the entry panel. Only the last move, back to the bookmark, is seen: it
        // alone refreshes the panel, as it did after the whole pass.
        const bool itemAtivo = ItemAtivo;
        ItemAtivo = false;
        for (CDS_Processo->first(); !CDS_Processo->eof(); CDS_Processo->next())
            total += toFixedPoint(valorTotal.asFloat());
        ItemAtivo = itemAtivo;
        CDS_Processo->gotoBookmark(marca);
        CDS_Processo->enableControls();
        CDS_Processo->freeBookmark(marca);
    }
    ui->PNL_ValorTotal->setText(formatFloat(QStringLiteral("#,##0.00 "), fromFixedPoint(total)));
    ui->BBT_Relatorio->setEnabled(total > 0);
}

void TFRM_VELQPropostas::MED_QuantidadeExit()
{
    const double digitada = static_cast<double>(strToFloat(ui->MED_Quantidade->ValueText));
    const double licitada = CDS_Processo->fieldByName(PR::QTD_PRODUTO).asFloat();
    if (!(toFixedPoint(digitada) > toFixedPoint(licitada)))
        return;
    ExibeMensagem(QStringLiteral("A quantidade proposta não pode ser maior do que a quantidade licitada."), false,
                  QStringLiteral("ADV"));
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
        ExibeMensagem(ui->CMB_Identificacao->currentIndex() == 0
                          ? QStringLiteral("O número do CNPF deve ser informado.")
                          : QStringLiteral("O número do CNPJ deve ser informado."),
                      false, QStringLiteral("ADV"));
        ui->MSK_CodigoNacional->setFocus(Qt::OtherFocusReason);
        return;
    }
    const long double quantidade = strToFloat(ui->MED_Quantidade->ValueText);
    if (!(quantidade > 0)) {
        ExibeMensagem(QStringLiteral("A quantidade deve ser maior que 0 ( zero )."), false, QStringLiteral("ERR"));
        // In lot mode the quantity cannot be typed: the price is the one field left to correct.
        if (ui->MED_Quantidade->isHidden())
            ui->MED_ValorUnitario->setFocus(Qt::OtherFocusReason);
        else
            ui->MED_Quantidade->setFocus(Qt::OtherFocusReason);
        return;
    }
    const long double valorUnitario = strToFloat(ui->MED_ValorUnitario->ValueText);
    if (!(valorUnitario > 0)
        && !ExibeMensagem(QStringLiteral("O valor unitário deve ser maior que 0 ( zero )\n"
                                         "Um valor igual a 0 anulará a proposta do item. Confirma?"),
                          true, QStringLiteral("CON"))) {
        ui->MED_ValorUnitario->setFocus(Qt::OtherFocusReason);
        return;
    }

    CDS_Processo->edit();
    CDS_Processo->fieldByName(PR::DES_MARCA).setAsString(trimBlanks(ui->EDT_Marca->text()));
    CDS_Processo->fieldByName(PR::QTD_PROPOSTA).setAsFloat(static_cast<double>(quantidade));
    CDS_Processo->fieldByName(PR::VLR_PROPOSTA).setAsFloat(static_cast<double>(valorUnitario));
    CDS_Processo->fieldByName(PR::VLR_TOTALPROPOSTA).setAsFloat(roundedTotal(quantidade, valorUnitario));
    CDS_Processo->post();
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
