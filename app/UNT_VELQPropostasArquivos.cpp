// Opening a process or proposal file and closing the work into the proposal file.

#include "app/UNT_VELQPropostas.h"

#include "ui_UNT_VELQPropostas.h"

#include "data/ClientDataSet.h"
#include "data/DataPacket.h"
#include "data/DataSetGuards.h"
#include "platform/DateFormat.h"
#include "platform/NumberFormat.h"
#include "platform/NumberParse.h"
#include "platform/Trim.h"
#include "proposal/ProcessRecord.h"
#include "proposal/ProposalRules.h"
#include "widgets/FocusEvents.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopeGuard>

namespace PR = ProcessRecord;
namespace Regras = ProposalRules;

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

// A supplier number that may name a proposal file: digits only, and a CNPF or CNPJ whose check
// digits hold, so that the name and the records always name one real supplier.
bool TFRM_VELQPropostas::fornecedorArmazenavel(const QString& numero)
{
    if (!PR::isValidSupplierNumber(numero)) {
        ExibeMensagem(
            QStringLiteral("O número do fornecedor \"%1\" não é válido: deve ter somente dígitos.").arg(numero), false,
            QStringLiteral("ERR"));
        return false;
    }
    if (!PR::supplierCheckDigitsHold(numero)) {
        ExibeMensagem(QStringLiteral("O número do fornecedor \"%1\" não é um CNPF nem um CNPJ válido.").arg(numero),
                      false, QStringLiteral("ERR"));
        return false;
    }
    return true;
}

// A proposal file names one supplier, whose number may name the file "Encerrar" writes.
bool TFRM_VELQPropostas::fornecedorDoArquivo(ClientDataSet& dataSet, const QString& arquivo, const QString& numero)
{
    const QString nomeArquivo = QFileInfo(arquivo).fileName();
    if (numero.isEmpty()) {
        ExibeMensagem(
            QStringLiteral("O arquivo %1 não pode ser aberto: não tem o número do fornecedor.").arg(nomeArquivo), false,
            QStringLiteral("ERR"));
        return false;
    }
    if (!fornecedorArmazenavel(numero))
        return false;
    if (PR::recordOfAnotherSupplier(dataSet, numero) != 0) {
        ExibeMensagem(QStringLiteral("O arquivo %1 não pode ser aberto: os seus itens não são todos do mesmo "
                                     "fornecedor.")
                          .arg(nomeArquivo),
                      false, QStringLiteral("ERR"));
        return false;
    }
    return true;
}

namespace {

// Everything an opening shows, read and converted from the chosen file before anything on screen or
// in the datasets changes.
struct Abertura
{
    QString entidade;
    QString municipio;
    QString cnpj; // empty: the label keeps its text
    QString ano;
    QString tipoApuracao;
    QString objeto;
    QString numero;
    QString data;
    QString modalidade;
    QString sequencial;
    QString dataAbertura;
    QString apuracao; // IDT_TIPOAPURACAO of the first item: lot or item mode
    QString fornecedor; // proposal file: the supplier the file holds, trimmed
    QString nome;
};

// Reads the header from the first item of dataSet; a value that does not convert throws, as the
// dataset does.
Abertura leCabecalho(ClientDataSet& dataSet, bool licitacao)
{
    Abertura a;
    dataSet.first();
    const auto texto = [&](const char* campo) { return dataSet.fieldByName(campo).asString(); };
    const auto inteiro = [&](const char* campo) { return dataSet.fieldByName(campo).asInteger(); };
    const auto dia = [&](const char* campo) {
        return formatDateTime(QStringLiteral("dd/mm/yyyy"), dataSet.fieldByName(campo).asDateTime());
    };
    a.entidade = texto(PR::DES_TIPOENTIDADE);
    a.municipio = texto(PR::DES_MUNICIPIO);
    a.cnpj = PR::shownCnpj(texto(PR::NRO_CGC));
    a.ano = formatFloat(QStringLiteral("0000"), inteiro(PR::ANO_EXERCICIO));
    a.tipoApuracao = u' ' + texto(PR::DES_TIPOAPURACAO);
    a.objeto = u' ' + texto(PR::DES_OBJETO);
    if (licitacao) {
        a.numero = formatFloat(QStringLiteral("000000"), inteiro(PR::NRO_PROCESSO));
        a.data = dia(PR::DAT_PROCESSO);
        a.modalidade = u' ' + texto(PR::DES_MODALIDADE);
        a.sequencial = u' ' + formatFloat(QStringLiteral("000000"), inteiro(PR::SEQ_MODALIDADELICITACAO));
        const Field& abertura = dataSet.fieldByName(PR::DAT_ABERTURAPROP);
        if (!abertura.isNull())
            a.dataAbertura = u' ' + formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), abertura.asDateTime());
    } else {
        a.numero = formatFloat(QStringLiteral("000000"), inteiro(PR::NRO_COTACAO));
        a.data = dia(PR::DAT_COTACAO);
    }
    a.apuracao = dataSet.isEmpty() ? QString() : texto(PR::IDT_TIPOAPURACAO);
    a.fornecedor = trimBlanks(texto(PR::NRO_FORNECEDOR));
    a.nome = texto(PR::DES_NOME);
    return a;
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
    const bool licitacao = ui->CMB_Finalidade->currentIndex() == 1;
    const PR::Purpose finalidade = licitacao ? PR::Purpose::Licitacao : PR::Purpose::Cotacao;
    const QString numero = ui->MSK_CodigoNacional->maskedText();
    const QString nome = trimBlanks(ui->EDT_NomeFornecedor->text());

    // The file is read, converted and tried aside first, every header value, lot number and supplier
    // write included: a file that cannot be used changes nothing, and the file open until now stays
    // open with its typed proposals, in its folder.
    DataPacket lido;
    Abertura abertura;
    {
        ClientDataSet exame;
        exame.setIndexFieldNames(QString::fromLatin1(PR::INDEX_PROCESSO));
        exame.loadFromFile(arquivo);
        const QString campos = PR::checkItemGridFields(exame);
        if (!campos.isEmpty()) {
            ExibeMensagem(
                QStringLiteral("O arquivo %1 não pode ser aberto.\n%2").arg(QFileInfo(arquivo).fileName(), campos),
                false, QStringLiteral("ERR"));
            return;
        }
        for (const QString& campo :
             PR::fieldNames(finalidade, [](const PR::FieldRule& regra) { return regra.readOnOpening; }))
            exame.fieldByName(campo);
        abertura = leCabecalho(exame, licitacao);
        const QString numeros = exame.isEmpty() ? QString() : PR::checkProcessNumbers(exame, finalidade);
        if (!numeros.isEmpty()) {
            ExibeMensagem(
                QStringLiteral("O arquivo %1 não pode ser aberto.\n%2").arg(QFileInfo(arquivo).fileName(), numeros),
                false, QStringLiteral("ERR"));
            return;
        }
        if (!processo && !fornecedorDoArquivo(exame, arquivo, abertura.fornecedor))
            return;
        ClientDataSet lotes;
        PR::buildLotDataSet(exame, lotes);
        if (processo && !exame.isEmpty()) {
            // Every item takes the same supplier: when the first item takes it, they all do. Tried only: the
            // supplier is written into the packet that opens, below.
            exame.first();
            exame.edit();
            exame.fieldByName(PR::NRO_FORNECEDOR).setAsString(numero);
            exame.fieldByName(PR::DES_NOME).setAsString(nome);
            exame.cancel();
        }
        // The packet as read goes to CDS_Processo: the file is read once, and what was judged is what opens.
        lido = exame.takePacket();
    }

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

    CDS_Processo->openPacket(std::move(lido));
    arquivoAberto = arquivo;

    CDS_Processo->fieldByName(PR::NRO_ITEM).setDisplayFormat(QStringLiteral("0000"));
    CDS_Processo->fieldByName(PR::COD_PRODUTO).setDisplayFormat(QStringLiteral("000000"));
    CDS_Processo->fieldByName(PR::DES_PRODUTO).setDisplayWidth(60);
    CDS_Processo->fieldByName(PR::DES_UNIDADEMEDIDA).setDisplayWidth(10);
    for (const char* campo : {PR::QTD_PRODUTO, PR::QTD_PROPOSTA, PR::VLR_PROPOSTA})
        CDS_Processo->fieldByName(campo).setDisplayFormat(QStringLiteral("#,##0.0000"));
    CDS_Processo->fieldByName(PR::VLR_TOTALPROPOSTA).setDisplayFormat(QStringLiteral("#,##0.00"));

    ui->LBL_NomeEntidade->setText(abertura.entidade);
    ui->LBL_NomeMunicipio->setText(abertura.municipio);

    if (!processo) {
        // The supplier is the file's: the identification is locked as after "Confirmar", so that the
        // proposal file's name and its records always name the same supplier.
        ui->CMB_Identificacao->setCurrentIndex(PR::isCnpfNumber(abertura.fornecedor) ? 0 : 1);
        CMB_IdentificacaoClick();
        ui->MSK_CodigoNacional->setMaskedText(abertura.fornecedor);
        ui->EDT_NomeFornecedor->setText(abertura.nome);
        ui->BBT_Relatorio->setEnabled(true);
        ui->BBT_Encerrar->setEnabled(true);
        ui->BBT_GravarFornecedor->setEnabled(false);
        FocusEvents::releaseFocusFrom(ui->PNL_Chave1);
        ui->PNL_Chave1->setEnabled(false);
    }

    if (!abertura.cnpj.isEmpty())
        ui->LBL_NumeroCNPJ->setText(abertura.cnpj);
    ui->PNL_AnoExercicioProcesso->setText(abertura.ano);
    ui->PNL_TipoApuracao->setText(abertura.tipoApuracao);
    ui->RCH_Objeto->setPlainText(abertura.objeto);
    ui->PNL_NumeroProcesso->setText(abertura.numero);
    ui->PNL_DataProcesso->setText(abertura.data);
    if (licitacao) {
        ui->PNL_Modalidade->setText(abertura.modalidade);
        ui->PNL_Sequencial->setText(abertura.sequencial);
        ui->PNL_DataAberturaProposta->setText(abertura.dataAbertura);
    }

    {
        const ControlsDisabled gradeParada(*CDS_Processo);
        PR::buildLotDataSet(*CDS_Processo, *CDS_Lote);
        if (processo)
            PR::writeSupplier(*CDS_Processo, numero, nome);
    }

    CDS_Lote->first();
    CDS_Processo->first();
    for (QFrame* painel : {ui->PNL_Processo, ui->PNL_ObjetoGeral, ui->PNL_Lote, ui->PNL_Item, ui->PNL_Grid})
        HabilitaPainel(painel, true);
    ui->BBT_Gravar->setEnabled(false);

    const bool modoLote = PR::isLotMode(finalidade, abertura.apuracao);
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
    return ExibeMensagem(QStringLiteral("As propostas registradas ainda não foram gravadas.\n"
                                        "Para gravá-las, escolha Cancelar e use \"Encerrar\".\n"
                                        "Deseja descartá-las?"),
                         true, QStringLiteral("CON"));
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
    if (!fornecedorArmazenavel(fornecedor))
        return;
    const QString nome
        = PR::proposalFileName(ui->CMB_Finalidade->currentIndex() == 1 ? PR::Purpose::Licitacao : PR::Purpose::Cotacao,
                               strToInt(ui->PNL_NumeroProcesso->text().trimmed()),
                               strToInt(ui->PNL_AnoExercicioProcesso->text().trimmed()), fornecedor);

    CDS_Processo->saveToFile(QDir::current().filePath(nome), PacketFormat::Binary);
    PropostasPendentes = false;

    const Regras::Message gravado = Regras::proposalFileWritten(nome);
    ExibeMensagem(gravado.text, gravado.question, gravado.kind);
    close();
}
