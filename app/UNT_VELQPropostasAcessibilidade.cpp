// What a screen reader says of the window's controls: the caption the user sees above each input, the grids'
// names, and what each input accepts. Buttons are named by their captions already (those of the file buttons
// change with the purpose), so they get descriptions only.

#include "app/UNT_VELQPropostas.h"

#include "ui_UNT_VELQPropostas.h"

#include <QLabel>

#include <algorithm>
#include <utility>

namespace {

// The caption of a title as a name: without the leading blank the form draws, and a word spelt out letter by
// letter (" C N P J") as the word itself ("CNPJ"), which a reader would otherwise read as four words.
QString nomeDoTitulo(const QString& titulo)
{
    const QString texto = titulo.trimmed();
    const QStringList partes = texto.split(u' ', Qt::SkipEmptyParts);
    const bool soLetras = partes.size() > 1
        && std::all_of(partes.cbegin(), partes.cend(), [](const QString& parte) { return parte.size() == 1; });
    return soLetras ? partes.join(QString()) : texto;
}

// The title labels the control: its name, and the relation a reader follows from one to the other.
void nomeia(QWidget* controle, QLabel* titulo, const QString& descricao = {})
{
    titulo->setBuddy(controle);
    controle->setAccessibleName(nomeDoTitulo(titulo->text()));
    controle->setAccessibleDescription(descricao);
}

} // namespace

void TFRM_VELQPropostas::nomeiaControles()
{
    const bool cnpf = ui->CMB_Identificacao->currentIndex() == 0;
    nomeia(ui->CMB_Finalidade, ui->STT_Finalidade, QStringLiteral("Cotação de Preços ou Processo Licitatório"));
    nomeia(ui->CMB_Identificacao, ui->STT_Identificacao,
           QStringLiteral("CNPF para pessoa física, CNPJ para pessoa jurídica"));
    nomeia(ui->MSK_CodigoNacional, ui->STT_CodigoNacional,
           cnpf ? QStringLiteral("Os 11 dígitos do CNPF do fornecedor, com os dígitos verificadores")
                : QStringLiteral("Os 14 dígitos do CNPJ do fornecedor, com os dígitos verificadores"));
    nomeia(ui->EDT_NomeFornecedor, ui->STT_NomeFornecedor, QStringLiteral("Até 100 caracteres"));

    nomeia(ui->RCH_Objeto, ui->STT_Objeto);
    nomeia(ui->RCH_Especificacao, ui->STT_Especificacao);
    nomeia(ui->EDT_Marca, ui->STT_Marca, QStringLiteral("Marca do produto proposto, até 100 caracteres"));
    nomeia(ui->MED_Quantidade, ui->STT_Quantidade,
           QStringLiteral("Quantidade proposta, maior que zero e não acima da quantidade licitada, "
                          "com até 4 casas decimais"));
    nomeia(ui->MED_ValorUnitario, ui->STT_ValorUnitario,
           QStringLiteral("Preço de uma unidade, com até 4 casas decimais; 0 anula a proposta do item"));

    // The value panels show their values as text: the titles label them without renaming them.
    const std::pair<QLabel*, QLabel*> valores[] = {
        {ui->STT_AnoExercicioProcesso, ui->PNL_AnoExercicioProcesso},
        {ui->STT_NumeroProcesso, ui->PNL_NumeroProcesso},
        {ui->STT_DataProcesso, ui->PNL_DataProcesso},
        {ui->STT_TipoApuracao, ui->PNL_TipoApuracao},
        {ui->STT_Modalidade, ui->PNL_Modalidade},
        {ui->STT_Sequencial, ui->PNL_Sequencial},
        {ui->STT_DataAberturaProposta, ui->PNL_DataAberturaProposta},
        {ui->STT_ValorTotal, ui->PNL_ValorTotal},
    };
    for (const auto& [titulo, valor] : valores)
        titulo->setBuddy(valor);
    // The fixed quantity of the lot mode stands where the typed one stands in the item mode, under the same title.
    ui->PNL_Quantidade->setAccessibleDescription(nomeDoTitulo(ui->STT_Quantidade->text()));

    ui->DBG_Lote->setAccessibleName(QStringLiteral("Lotes"));
    ui->DBG_Lote->setAccessibleDescription(QStringLiteral("O lote escolhido mostra os seus itens na grade de itens"));
    ui->DBG_Item->setAccessibleName(QStringLiteral("Itens"));
    ui->DBG_Item->setAccessibleDescription(
        QStringLiteral("O item escolhido aparece abaixo, para digitar marca, quantidade e valor unitário; "
                       "Ctrl+E exporta e Ctrl+I importa a planilha dos itens"));

    ui->BBT_GravarFornecedor->setAccessibleDescription(
        QStringLiteral("Confere o fornecedor e libera a abertura do arquivo"));
    ui->BBT_Gravar->setAccessibleDescription(QStringLiteral("Grava a proposta do item e passa ao próximo"));
    ui->BBT_Limpar->setAccessibleDescription(QStringLiteral("Volta ao início, para outro fornecedor ou arquivo"));
    ui->BBT_Arquivo->setAccessibleDescription(QStringLiteral("Abre o arquivo do processo ou da cotação (.KRD)"));
    ui->BBT_Proposta->setAccessibleDescription(
        QStringLiteral("Reabre um arquivo de propostas (.PRO) para continuar a digitação"));
    ui->BBT_Relatorio->setAccessibleDescription(
        QStringLiteral("Mostra o relatório de conferência, para imprimir ou salvar em PDF"));
    ui->BBT_Encerrar->setAccessibleDescription(
        QStringLiteral("Confere as propostas, grava o arquivo de propostas (.PRO) e encerra o programa"));
    ui->SPB_Tutorial->setAccessibleDescription(QStringLiteral("Abre o tutorial; a tecla F1 também o abre"));
}
