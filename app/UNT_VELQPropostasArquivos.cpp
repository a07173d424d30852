// Opening a process or proposal file and closing the work into the proposal file.

#include "app/UNT_VELQPropostas.h"

#include "ui_UNT_VELQPropostas.h"

#include "data/ClientDataSet.h"
#include "data/ProcessRecord.h"
#include "platform/NumberFormat.h"
#include "platform/Trim.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace PR = ProcessRecord;

namespace {

QString filtroArquivo(bool processo, bool licitacao)
{
    if (processo)
        return licitacao ? QStringLiteral("Processo Licitatório (PL_*.KRD)")
                         : QStringLiteral("Cotação de Preços (CP_*.KRD)");
    return licitacao ? QStringLiteral("Processo Licitatório - Propostas (PL_*.PRO)")
                     : QStringLiteral("Cotação de Preços - Propostas (CP_*.PRO)");
}

// Every field the window reads from an opened file, besides the item grid's own.
QStringList camposLidos(PR::Purpose finalidade)
{
    QStringList campos {PR::DES_TIPOENTIDADE, PR::DES_MUNICIPIO,    PR::NRO_CGC,    PR::ANO_EXERCICIO,
                        PR::IDT_TIPOAPURACAO, PR::DES_TIPOAPURACAO, PR::DES_OBJETO, PR::NRO_FORNECEDOR,
                        PR::DES_NOME,         PR::NRO_LOTE,         PR::DES_LOTE,   PR::DES_ESPECIFICACAO,
                        PR::DES_MARCA};
    if (finalidade == PR::Purpose::Licitacao)
        campos << PR::NRO_PROCESSO << PR::DAT_PROCESSO << PR::DES_MODALIDADE << PR::SEQ_MODALIDADELICITACAO
               << PR::DAT_ABERTURAPROP;
    else
        campos << PR::NRO_COTACAO << PR::DAT_COTACAO;
    return campos;
}

} // namespace

bool TFRM_VELQPropostas::fornecedorArmazenavel(const QString& numero)
{
    if (PR::isValidSupplierNumber(numero))
        return true;
    ExibeMensagem(QStringLiteral("O número do fornecedor \"%1\" não é válido: deve ter somente dígitos.").arg(numero),
                  false, QStringLiteral("ERR"));
    return false;
}

void TFRM_VELQPropostas::BBT_ArquivoClick(QObject* sender)
{
    const bool processo = sender->property("Tag").toInt() == 1;
    const bool licitacao = ui->CMB_Finalidade->currentIndex() == 1;
    const PR::Purpose finalidade = licitacao ? PR::Purpose::Licitacao : PR::Purpose::Cotacao;

    OPG_Arquivo->setNameFilter(filtroArquivo(processo, licitacao));
    const bool aceito = OPG_Arquivo->exec() == QDialog::Accepted && !OPG_Arquivo->selectedFiles().isEmpty();
    retomaAtivacao();
    if (!aceito)
        return;
    const QString arquivo = OPG_Arquivo->selectedFiles().constFirst();
    // The proposal file is written into the folder of the file opened last.
    QDir::setCurrent(QFileInfo(arquivo).absolutePath());

    // The file is read and judged aside first: a file that cannot be used changes nothing on
    // screen, and the file open until now stays open with its typed proposals.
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
        for (const QString& campo : camposLidos(finalidade))
            exame.fieldByName(campo);
        if (!processo && !exame.isEmpty()
            && !fornecedorArmazenavel(trimBlanks(exame.fieldByName(PR::NRO_FORNECEDOR).asString())))
            return;
    }

    // Nothing of the file open until now may stay: its lots, its filter, its supplier.
    CDS_Processo->close();
    CDS_Processo->setFiltered(false);
    CDS_Processo->setFilter(QString());
    CDS_Lote->close();
    LoteAtivo = false;
    ItemAtivo = false;

    CDS_Processo->loadFromFile(arquivo);

    CDS_Processo->fieldByName(PR::NRO_ITEM).setDisplayFormat(QStringLiteral("0000"));
    CDS_Processo->fieldByName(PR::COD_PRODUTO).setDisplayFormat(QStringLiteral("000000"));
    CDS_Processo->fieldByName(PR::DES_PRODUTO).setDisplayWidth(60);
    CDS_Processo->fieldByName(PR::DES_UNIDADEMEDIDA).setDisplayWidth(10);
    for (const char* campo : {PR::QTD_PRODUTO, PR::QTD_PROPOSTA, PR::VLR_PROPOSTA})
        CDS_Processo->fieldByName(campo).setDisplayFormat(QStringLiteral("#,##0.0000"));
    CDS_Processo->fieldByName(PR::VLR_TOTALPROPOSTA).setDisplayFormat(QStringLiteral("#,##0.00"));

    ui->LBL_NomeEntidade->setText(CDS_Processo->fieldByName(PR::DES_TIPOENTIDADE).asString());
    ui->LBL_NomeMunicipio->setText(CDS_Processo->fieldByName(PR::DES_MUNICIPIO).asString());

    if (!processo) {
        const QString fornecedor = CDS_Processo->fieldByName(PR::NRO_FORNECEDOR).asString();
        ui->CMB_Identificacao->setCurrentIndex(trimBlanks(fornecedor).size() == 11 ? 0 : 1);
        CMB_IdentificacaoClick();
        ui->MSK_CodigoNacional->setMaskedText(fornecedor);
        ui->EDT_NomeFornecedor->setText(CDS_Processo->fieldByName(PR::DES_NOME).asString());
        ui->BBT_Relatorio->setEnabled(true);
        ui->BBT_Encerrar->setEnabled(true);
        ui->BBT_GravarFornecedor->setEnabled(false);
    }

    const QString cgc = CDS_Processo->fieldByName(PR::NRO_CGC).asString();
    if (!trimBlanks(cgc).isEmpty())
        ui->LBL_NumeroCNPJ->setText(cgc.mid(0, 2) + u'.' + cgc.mid(2, 3) + u'.' + cgc.mid(5, 3) + u'/' + cgc.mid(8, 4)
                                    + u'-' + cgc.mid(12, 2));

    ui->PNL_AnoExercicioProcesso->setText(
        formatFloat(QStringLiteral("0000"), CDS_Processo->fieldByName(PR::ANO_EXERCICIO).asInteger()));
    ui->PNL_TipoApuracao->setText(u' ' + CDS_Processo->fieldByName(PR::DES_TIPOAPURACAO).asString());
    ui->RCH_Objeto->setPlainText(u' ' + CDS_Processo->fieldByName(PR::DES_OBJETO).asString());

    if (licitacao) {
        ui->PNL_NumeroProcesso->setText(
            formatFloat(QStringLiteral("000000"), CDS_Processo->fieldByName(PR::NRO_PROCESSO).asInteger()));
        ui->PNL_DataProcesso->setText(
            formatDateTime(QStringLiteral("dd/mm/yyyy"), CDS_Processo->fieldByName(PR::DAT_PROCESSO).asDateTime()));
        ui->PNL_Modalidade->setText(u' ' + CDS_Processo->fieldByName(PR::DES_MODALIDADE).asString());
        ui->PNL_Sequencial->setText(u' '
                                    + formatFloat(QStringLiteral("000000"),
                                                  CDS_Processo->fieldByName(PR::SEQ_MODALIDADELICITACAO).asInteger()));
        const Field& abertura = CDS_Processo->fieldByName(PR::DAT_ABERTURAPROP);
        ui->PNL_DataAberturaProposta->setText(
            abertura.isNull() ? QString()
                              : u' ' + formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), abertura.asDateTime()));
    } else {
        ui->PNL_NumeroProcesso->setText(
            formatFloat(QStringLiteral("000000"), CDS_Processo->fieldByName(PR::NRO_COTACAO).asInteger()));
        ui->PNL_DataProcesso->setText(
            formatDateTime(QStringLiteral("dd/mm/yyyy"), CDS_Processo->fieldByName(PR::DAT_COTACAO).asDateTime()));
    }

    CDS_Processo->disableControls();
    PR::buildLotDataSet(*CDS_Processo, *CDS_Lote);
    if (processo) {
        const QString numero = ui->MSK_CodigoNacional->maskedText();
        const QString nome = trimBlanks(ui->EDT_NomeFornecedor->text());
        Field& nroFornecedor = CDS_Processo->fieldByName(PR::NRO_FORNECEDOR);
        Field& desNome = CDS_Processo->fieldByName(PR::DES_NOME);
        for (CDS_Processo->first(); !CDS_Processo->eof(); CDS_Processo->next()) {
            CDS_Processo->edit();
            nroFornecedor.setAsString(numero);
            desNome.setAsString(nome);
            CDS_Processo->post();
        }
    }
    CDS_Processo->enableControls();

    CDS_Lote->first();
    CDS_Processo->first();
    for (QFrame* painel : {ui->PNL_Processo, ui->PNL_ObjetoGeral, ui->PNL_Lote, ui->PNL_Item, ui->PNL_Grid})
        HabilitaPainel(painel, true);
    ui->BBT_Gravar->setEnabled(false);

    const QString apuracao
        = CDS_Processo->isEmpty() ? QString() : CDS_Processo->fieldByName(PR::IDT_TIPOAPURACAO).asString();
    const bool modoLote = PR::isLotMode(finalidade, apuracao);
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

void TFRM_VELQPropostas::BBT_EncerrarClick()
{
    bool grava = true;
    ItemAtivo = false;
    LoteAtivo = false;
    CDS_Processo->disableControls();
    const QString filtro = CDS_Processo->filter();
    const bool filtrado = CDS_Processo->filtered();
    CDS_Processo->setFiltered(false);

    if (!ui->PNL_Lote->isHidden()) {
        QString lista;
        int contagem = 0;
        const Field& nroLote = CDS_Processo->fieldByName(PR::NRO_LOTE);
        const Field& vlrProposta = CDS_Processo->fieldByName(PR::VLR_PROPOSTA);
        CDS_Processo->first();
        while (!CDS_Processo->eof()) {
            const qint64 lote = nroLote.asInteger();
            bool comProposta = false;
            bool semProposta = false;
            while (!CDS_Processo->eof() && nroLote.asInteger() == lote) {
                if (vlrProposta.asFloat() > 0)
                    comProposta = true;
                else
                    semProposta = true;
                CDS_Processo->next();
            }
            if (comProposta && semProposta && !lista.contains(formatFloat(QStringLiteral("0000"), lote))) {
                lista += formatFloat(QStringLiteral("0000-"), lote);
                ++contagem;
            }
        }
        if (!lista.trimmed().isEmpty()) {
            ExibeMensagem(QStringLiteral("Atenção! Existem itens ")
                              + (contagem <= 1 ? QStringLiteral("no lote -") : QStringLiteral("nos lotes -")) + lista
                              + QStringLiteral(" sem propostas e o encerramento não será realizado."),
                          false, QStringLiteral("ADV"));
            grava = false;
        }
    } else {
        bool faltaProposta = false;
        const Field& vlrProposta = CDS_Processo->fieldByName(PR::VLR_PROPOSTA);
        for (CDS_Processo->first(); !CDS_Processo->eof(); CDS_Processo->next()) {
            if (!(vlrProposta.asFloat() > 0))
                faltaProposta = true;
        }
        if (faltaProposta)
            grava = ExibeMensagem(QStringLiteral("Atenção! Existem itens sem propostas. Confirma o encerramento?."),
                                  true, QStringLiteral("CON"));
    }

    CDS_Processo->setFilter(filtro);
    CDS_Processo->setFiltered(filtrado);
    CDS_Processo->enableControls();
    ItemAtivo = true;
    LoteAtivo = true;
    CDS_Processo->first();

    if (!grava)
        return;

    // The name is judged again here: after a proposal file was reopened the key panel stays
    // editable, and nothing but digits may come from the supplier's number into a path.
    const QString fornecedor = ui->MSK_CodigoNacional->maskedText();
    if (!fornecedorArmazenavel(fornecedor))
        return;
    const QString nome
        = PR::proposalFileName(ui->CMB_Finalidade->currentIndex() == 1 ? PR::Purpose::Licitacao : PR::Purpose::Cotacao,
                               strToInt(ui->PNL_NumeroProcesso->text().trimmed()),
                               strToInt(ui->PNL_AnoExercicioProcesso->text().trimmed()), fornecedor);

    CDS_Processo->saveToFile(QDir::current().filePath(nome), PacketFormat::Binary);

    ExibeMensagem(QStringLiteral("O arquivo\n%1\nfoi gravado com êxito.\nO programa será encerrado.").arg(nome), false,
                  QStringLiteral("INF"));
    close();
}
