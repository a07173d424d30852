// The items' spreadsheet: exporting the open file's items and importing a filled spreadsheet as if
// each row had been typed and recorded with "Gravar".

#include "app/UNT_VELQPropostas.h"

#include "ui_UNT_VELQPropostas.h"

#include "data/ClientDataSet.h"
#include "data/DataSetGuards.h"
#include "proposal/ProposalImport.h"
#include "proposal/SpreadsheetFile.h"
#include "widgets/Application.h"
#include "widgets/OpenFileDialog.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

// The report of refused rows is cut to what the message box can show.
constexpr int linhasMostradas = 12;

QString relatorioLinhas(const QList<ProposalSheet::Problem>& problemas)
{
    QString texto = ProposalImport::report(problemas.mid(0, linhasMostradas));
    if (problemas.size() > linhasMostradas)
        texto += QStringLiteral("\n... e mais %1.").arg(problemas.size() - linhasMostradas);
    return texto;
}

QFileDialog* dialogoPlanilha(QWidget* janela, QFileDialog::AcceptMode modo)
{
    auto* dialogo = new OpenFileDialog(janela);
    dialogo->setObjectName(QStringLiteral("OPG_Planilha"));
    dialogo->setOption(QFileDialog::DontUseNativeDialog);
    dialogo->setAcceptMode(modo);
    dialogo->setFileMode(modo == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialogo->setNameFilter(QStringLiteral("Planilha (*.csv *.txt)"));
    dialogo->setDefaultSuffix(QStringLiteral("csv"));
    dialogo->setDirectory(QDir::current());
    dialogo->setWindowTitle(modo == QFileDialog::AcceptSave ? QStringLiteral("Exportar planilha")
                                                            : QStringLiteral("Importar planilha"));
    return dialogo;
}

} // namespace

void TFRM_VELQPropostas::criaAcoesPlanilha()
{
    ACT_ExportarPlanilha = new QAction(QStringLiteral("Exportar planilha..."), this);
    ACT_ExportarPlanilha->setObjectName(QStringLiteral("ACT_ExportarPlanilha"));
    ACT_ExportarPlanilha->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    ACT_ImportarPlanilha = new QAction(QStringLiteral("Importar planilha..."), this);
    ACT_ImportarPlanilha->setObjectName(QStringLiteral("ACT_ImportarPlanilha"));
    ACT_ImportarPlanilha->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    for (QAction* acao : {ACT_ExportarPlanilha, ACT_ImportarPlanilha}) {
        acao->setShortcutContext(Qt::WindowShortcut);
        acao->setEnabled(false);
        // On the window for the shortcut, on the item grid for its context menu.
        addAction(acao);
    }
    ui->DBG_Item->setContextMenuPolicy(Qt::ActionsContextMenu);
    ui->DBG_Item->addActions({ACT_ExportarPlanilha, ACT_ImportarPlanilha});
    connect(ACT_ExportarPlanilha, &QAction::triggered, this, Application::guarded([this] { exportaPlanilha(); }));
    connect(ACT_ImportarPlanilha, &QAction::triggered, this, Application::guarded([this] { importaPlanilha(); }));
    // A file is open (and so the supplier known) exactly while the process dataset is.
    connect(CDS_Processo, &ClientDataSet::layoutChanged, this, [this] {
        ACT_ExportarPlanilha->setEnabled(CDS_Processo->isActive());
        ACT_ImportarPlanilha->setEnabled(CDS_Processo->isActive());
    });
}

void TFRM_VELQPropostas::percorreTodosOsItens(const std::function<void()>& trabalho)
{
    // Every item whatever the lot shown, without the entry panel or the lot grid following the moves;
    // afterwards the same lot and item are current again.
    const auto paineisDeVolta = qScopeGuard([this, itemAtivo = ItemAtivo, loteAtivo = LoteAtivo] {
        ItemAtivo = itemAtivo;
        LoteAtivo = loteAtivo;
    });
    ItemAtivo = false;
    LoteAtivo = false;
    const ControlsDisabled gradeParada(*CDS_Processo);
    const RecordKept marca(*CDS_Processo);
    const FilterLifted todosOsItens(*CDS_Processo);
    trabalho();
}

void TFRM_VELQPropostas::exportaPlanilha()
{
    if (!CDS_Processo->isActive())
        return;
    std::unique_ptr<QFileDialog> dialogo(dialogoPlanilha(this, QFileDialog::AcceptSave));
    dialogo->selectFile(QFileInfo(arquivoAberto).completeBaseName() + QStringLiteral(".csv"));
    const bool aceito = dialogo->exec() == QDialog::Accepted && !dialogo->selectedFiles().isEmpty();
    retomaAtivacao();
    if (!aceito)
        return;
    const QString arquivo = dialogo->selectedFiles().constFirst();
    bool gravado = false;
    int itens = 0;
    QString erro;
    percorreTodosOsItens([&] {
        itens = CDS_Processo->recordCount();
        gravado = SpreadsheetFile::exportItems(*CDS_Processo, arquivo, &erro);
    });
    if (!gravado) {
        ExibeMensagem(erro, false, QStringLiteral("ERR"));
        return;
    }
    ExibeMensagem(QStringLiteral("A planilha\n%1\nfoi gravada com os %2 itens do arquivo.")
                      .arg(QDir::toNativeSeparators(arquivo))
                      .arg(itens),
                  false, QStringLiteral("INF"));
}

void TFRM_VELQPropostas::importaPlanilha()
{
    if (!CDS_Processo->isActive())
        return;
    std::unique_ptr<QFileDialog> dialogo(dialogoPlanilha(this, QFileDialog::AcceptOpen));
    const bool aceito = dialogo->exec() == QDialog::Accepted && !dialogo->selectedFiles().isEmpty();
    retomaAtivacao();
    if (!aceito)
        return;
    const QString arquivo = dialogo->selectedFiles().constFirst();

    QList<ProposalSheet::Entry> linhas;
    QList<ProposalSheet::Problem> problemas;
    QString erro;
    if (!SpreadsheetFile::read(arquivo, linhas, problemas, &erro)) {
        ExibeMensagem(erro, false, QStringLiteral("ERR"));
        return;
    }

    int gravadas = 0;
    percorreTodosOsItens([&] {
        const ProposalImport::Plan plano = ProposalImport::plan(*CDS_Processo, !ui->PNL_Lote->isHidden(), linhas);
        problemas += plano.problems;
        std::stable_sort(problemas.begin(), problemas.end(),
                         [](const auto& a, const auto& b) { return a.line < b.line; });
        bool grava = !plano.proposals.isEmpty();
        if (!problemas.isEmpty()) {
            const QString cabecalho = problemas.size() == 1
                ? QStringLiteral("Uma linha da planilha foi recusada:")
                : QStringLiteral("%1 linhas da planilha foram recusadas:").arg(problemas.size());
            if (plano.proposals.isEmpty()) {
                ExibeMensagem(cabecalho + u'\n' + relatorioLinhas(problemas) + QStringLiteral("\nNada foi gravado."),
                              false, QStringLiteral("ERR"));
                grava = false;
            } else {
                grava = ExibeMensagem(
                    cabecalho + u'\n' + relatorioLinhas(problemas)
                        + QStringLiteral("\nGrava as propostas das outras %1 linhas?").arg(plano.proposals.size()),
                    true, QStringLiteral("CON"));
            }
        }
        if (grava) {
            ProposalImport::apply(*CDS_Processo, plano);
            gravadas = int(plano.proposals.size());
        }
    });
    if (!gravadas)
        return;

    // As after "Gravar": the total of the items in view, "Encerrar" usable, the entry panel showing
    // the current item as it now stands.
    PropostasPendentes = true;
    TotalizaPropostas();
    ui->BBT_Encerrar->setEnabled(true);
    if (ui->BBT_Gravar->isEnabled()) {
        const bool itemAtivo = ItemAtivo;
        ItemAtivo = true;
        ExibeItem(*CDS_Processo);
        ItemAtivo = itemAtivo;
    }
    if (problemas.isEmpty())
        ExibeMensagem(gravadas == 1 ? QStringLiteral("A proposta da planilha foi gravada.")
                                    : QStringLiteral("As %1 propostas da planilha foram gravadas.").arg(gravadas),
                      false, QStringLiteral("INF"));
}
