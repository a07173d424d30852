// Opening a process or proposal file and closing the work into the proposal file.

#include "app/UNT_VELQPropostas.h"

#include "ui_UNT_VELQPropostas.h"

#include "app/TrabalhoGuardado.h"
#include "data/ClientDataSet.h"
#include "data/DataSetGuards.h"
#include "platform/NumberParse.h"
#include "platform/Trim.h"
#include "proposal/OpeningJudgement.h"
#include "proposal/ProcessRecord.h"
#include "proposal/ProposalRules.h"
#include "widgets/FocusEvents.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLockFile>
#include <QScopeGuard>

namespace PR = ProcessRecord;
namespace Regras = ProposalRules;
namespace Abertura = OpeningJudgement;

namespace {

QString filtroArquivo(bool processo, bool licitacao)
{
    if (processo)
        return licitacao ? QStringLiteral("Processo Licitatório (PL_*.KRD)")
                         : QStringLiteral("Cotação de Preços (CP_*.KRD)");
    return licitacao ? QStringLiteral("Processo Licitatório - Propostas (PL_*.PRO)")
                     : QStringLiteral("Cotação de Preços - Propostas (CP_*.PRO)");
}

} // namespace

void TFRM_VELQPropostas::BBT_ArquivoClick(QObject* sender)
{
    const bool processo = sender->property("Tag").toInt() == 1;
    const bool licitacao = ui->CMB_Finalidade->currentIndex() == 1;

    OPG_Arquivo->setNameFilter(filtroArquivo(processo, licitacao));
    const bool aceito = OPG_Arquivo->exec() == QDialog::Accepted && !OPG_Arquivo->selectedFiles().isEmpty();
    retomaAtivacao();
    if (!aceito)
        return;
    AbreArquivo(OPG_Arquivo->selectedFiles().constFirst(), processo);
}

void TFRM_VELQPropostas::AbreArquivoInicial(const QString& arquivo)
{
    const QFileInfo info(arquivo);
    const QString nome = info.fileName();
    const QString extensao = info.suffix().toUpper();
    const bool processo = extensao == QLatin1String("KRD");
    if (!processo && extensao != QLatin1String("PRO")) {
        ExibeMensagem(QStringLiteral("O arquivo %1 não é um processo (.KRD) nem uma proposta (.PRO).").arg(nome), false,
                      QStringLiteral("ERR"));
        return;
    }
    // Whatever happens next, the open dialog starts at this file.
    OPG_Arquivo->setDirectory(info.absolutePath());
    OPG_Arquivo->selectFile(info.absoluteFilePath());

    const QString prefixo = nome.left(3).toUpper();
    const int finalidade = prefixo == QLatin1String("CP_") ? 0 : prefixo == QLatin1String("PL_") ? 1 : -1;
    if (finalidade < 0) {
        ExibeMensagem(QStringLiteral("Escolha a finalidade e abra o arquivo %1 com \"Abrir Cotação\", \"Abrir "
                                     "Processo\" ou \"Abrir Propostas\".")
                          .arg(nome),
                      false, QStringLiteral("INF"));
        return;
    }
    ui->CMB_Finalidade->setCurrentIndex(finalidade);
    CMB_FinalidadeClick();
    if (!processo) {
        // A proposal file names its supplier itself.
        AbreArquivo(info.absoluteFilePath(), false);
        return;
    }
    ArquivoPendente = info.absoluteFilePath();
    FinalidadePendente = finalidade;
    ExibeMensagem(QStringLiteral("Informe o fornecedor e clique em \"Confirmar\" para abrir o arquivo %1.").arg(nome),
                  false, QStringLiteral("INF"));
    // As if reached with Tab: the field's content is selected and the first digit typed starts the number.
    ui->MSK_CodigoNacional->setFocus(Qt::TabFocusReason);
}

void TFRM_VELQPropostas::AbreArquivo(const QString& arquivo, bool processo)
{
    const PR::Purpose finalidade
        = ui->CMB_Finalidade->currentIndex() == 1 ? PR::Purpose::Licitacao : PR::Purpose::Cotacao;
    // The file is read, converted and tried aside first: a file that cannot be used changes nothing, and the file
    // open until now stays open with its typed proposals, in its folder.
    Abertura::Opening abertura
        = Abertura::judgeOpening(arquivo, finalidade,
                                 processo ? Abertura::Supplier::confirmed(ui->MSK_CodigoNacional->maskedText(),
                                                                          trimBlanks(ui->EDT_NomeFornecedor->text()))
                                          : Abertura::Supplier::fromFile());
    if (!abertura.accepted()) {
        ExibeMensagem(abertura.refusal.text, abertura.refusal.question, abertura.refusal.kind);
        return;
    }
    RecoveryJournal::Origin origem;
    TravaDoArquivo trava;
    if (!reservaArquivo(arquivo, processo, abertura.header.supplierNumber, abertura.header.supplierName,
                        abertura.header.lotMode, origem, trava))
        return;
    if (!descartaPropostas())
        return;
    // The proposal file is written into the folder of the file opened last, and only of one accepted.
    const QString pasta = QFileInfo(arquivo).absolutePath();
    if (!QDir::setCurrent(pasta)) {
        ExibeMensagem(QStringLiteral("A pasta %1 não pode ser usada.").arg(QDir::toNativeSeparators(pasta)), false,
                      QStringLiteral("ERR"));
        return;
    }

    // Nothing of the file open until now may stay: its lots, its filter, its supplier.
    CDS_Processo->close();
    CDS_Processo->setFiltered(false);
    CDS_Processo->setFilter(QString());
    CDS_Lote->close();
    LoteAtivo = false;
    ItemAtivo = false;
    PropostasPendentes = false;

    CDS_Processo->openPacket(std::move(abertura.packet));
    arquivoAberto = arquivo;
    Trabalho->comeca(origem, std::move(trava));
    formataColunas();
    exibeCabecalho(abertura.header, processo);
    PR::buildLotDataSet(*CDS_Processo, *CDS_Lote);
    liberaDigitacao(abertura.header.lotMode);
    ofereceRecuperacao();
}

// The item grid's columns, by the fields bound to them.
void TFRM_VELQPropostas::formataColunas()
{
    CDS_Processo->fieldByName(PR::NRO_ITEM).setDisplayFormat(QStringLiteral("0000"));
    CDS_Processo->fieldByName(PR::COD_PRODUTO).setDisplayFormat(QStringLiteral("000000"));
    CDS_Processo->fieldByName(PR::DES_PRODUTO).setDisplayWidth(60);
    CDS_Processo->fieldByName(PR::DES_UNIDADEMEDIDA).setDisplayWidth(10);
    for (QLatin1StringView campo : {PR::QTD_PRODUTO, PR::QTD_PROPOSTA, PR::VLR_PROPOSTA})
        CDS_Processo->fieldByName(campo).setDisplayFormat(QStringLiteral("#,##0.0000"));
    CDS_Processo->fieldByName(PR::VLR_TOTALPROPOSTA).setDisplayFormat(QStringLiteral("#,##0.00"));
}

void TFRM_VELQPropostas::exibeCabecalho(const Abertura::Header& cabecalho, bool processo)
{
    ui->LBL_NomeEntidade->setText(cabecalho.entity);
    ui->LBL_NomeMunicipio->setText(cabecalho.municipality);
    if (!processo) {
        // The supplier is the file's: the identification is locked as after "Confirmar", so that the
        // proposal file's name and its records always name the same supplier.
        ui->CMB_Identificacao->setCurrentIndex(PR::isCnpfNumber(cabecalho.supplierNumber) ? 0 : 1);
        CMB_IdentificacaoClick();
        ui->MSK_CodigoNacional->setMaskedText(cabecalho.supplierNumber);
        ui->EDT_NomeFornecedor->setText(cabecalho.supplierName);
        ui->BBT_Relatorio->setEnabled(true);
        ui->BBT_Encerrar->setEnabled(true);
        ui->BBT_GravarFornecedor->setEnabled(false);
        FocusEvents::releaseFocusFrom(ui->PNL_Chave1);
        ui->PNL_Chave1->setEnabled(false);
    }
    if (!cabecalho.cnpj.isEmpty())
        ui->LBL_NumeroCNPJ->setText(cabecalho.cnpj);
    ui->PNL_AnoExercicioProcesso->setText(cabecalho.year);
    ui->PNL_TipoApuracao->setText(cabecalho.tallying);
    ui->RCH_Objeto->setPlainText(cabecalho.object);
    ui->PNL_NumeroProcesso->setText(cabecalho.number);
    ui->PNL_DataProcesso->setText(cabecalho.date);
    if (cabecalho.purpose == PR::Purpose::Licitacao) {
        ui->PNL_Modalidade->setText(cabecalho.modality);
        ui->PNL_Sequencial->setText(cabecalho.sequential);
        ui->PNL_DataAberturaProposta->setText(cabecalho.proposalOpening);
    }
}

// The work panels released on the first lot and item, the focus given by the mode.
void TFRM_VELQPropostas::liberaDigitacao(bool modoLote)
{
    CDS_Lote->first();
    CDS_Processo->first();
    for (QFrame* painel : {ui->PNL_Processo, ui->PNL_ObjetoGeral, ui->PNL_Lote, ui->PNL_Item, ui->PNL_Grid})
        HabilitaPainel(painel, true);
    ui->BBT_Gravar->setEnabled(false);
    ui->PNL_Lote->setVisible(modoLote);
    ui->PNL_Quantidade->setVisible(modoLote);
    ui->MED_Quantidade->setVisible(!modoLote);
    if (modoLote) {
        ui->DBG_Lote->setFocus(Qt::OtherFocusReason);
    } else {
        ui->DBG_Item->setFocus(Qt::OtherFocusReason);
        TotalizaPropostas();
    }
}

// True when no recorded proposal would be lost, or when the user agrees to lose them.
bool TFRM_VELQPropostas::descartaPropostas()
{
    if (!PropostasPendentes)
        return true;
    if (!ExibeMensagem(QStringLiteral("As propostas registradas ainda não foram gravadas.\n"
                                      "Para gravá-las, escolha Cancelar e use \"Encerrar\".\n"
                                      "Deseja descartá-las?"),
                       true, QStringLiteral("CON")))
        return false;
    Trabalho->remove();
    return true;
}

void TFRM_VELQPropostas::BBT_EncerrarClick()
{
    bool grava = true;
    {
        const auto paineisAtivos = qScopeGuard([this] {
            ItemAtivo = true;
            LoteAtivo = true;
        });
        ItemAtivo = false;
        LoteAtivo = false;
        const ControlsDisabled gradeParada(*CDS_Processo);
        const FilterLifted todosOsItens(*CDS_Processo);

        const Regras::Closing encerramento
            = Regras::judgeClosing(Regras::tally(*CDS_Processo), !ui->PNL_Lote->isHidden());
        if (encerramento.verdict != Regras::Closing::Verdict::Write)
            grava = ExibeMensagem(encerramento.message.text, encerramento.message.question, encerramento.message.kind)
                && encerramento.verdict == Regras::Closing::Verdict::Ask;
    }
    CDS_Processo->first();

    if (!grava)
        return;

    // The name is judged again here: nothing but the digits of a valid CNPF or CNPJ may come from the
    // supplier's number into a path.
    const QString fornecedor = ui->MSK_CodigoNacional->maskedText();
    if (const Regras::Message recusa = Regras::storableSupplierNumber(fornecedor); !recusa.isEmpty()) {
        ExibeMensagem(recusa.text, recusa.question, recusa.kind);
        return;
    }
    const QString nome
        = PR::proposalFileName(ui->CMB_Finalidade->currentIndex() == 1 ? PR::Purpose::Licitacao : PR::Purpose::Cotacao,
                               strToInt(ui->PNL_NumeroProcesso->text().trimmed()),
                               strToInt(ui->PNL_AnoExercicioProcesso->text().trimmed()), fornecedor);

    CDS_Processo->saveToFile(QDir::current().filePath(nome), PacketFormat::Binary);
    PropostasPendentes = false;
    // The work is in the proposal file: its journal is no longer needed.
    Trabalho->remove();

    const Regras::Message gravado = Regras::proposalFileWritten(nome);
    ExibeMensagem(gravado.text, gravado.question, gravado.kind);
    close();
}
