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
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <atomic>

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

// The workbook first: its cells keep their types, so no spreadsheet program guesses brands or codes
// as numbers or dates; text (.csv) second.
const QString filtroPasta = QStringLiteral("Pasta de trabalho do Excel (*.xlsx)");
const QString filtroTexto = QStringLiteral("Planilha em texto CSV (*.csv *.txt)");

QFileDialog* dialogoPlanilha(QWidget* janela, QFileDialog::AcceptMode modo, const QString& nomeBase)
{
    auto* dialogo = new OpenFileDialog(janela);
    dialogo->setObjectName(QStringLiteral("OPG_Planilha"));
    dialogo->setOption(QFileDialog::DontUseNativeDialog);
    dialogo->setAcceptMode(modo);
    dialogo->setDirectory(QDir::current());
    if (modo == QFileDialog::AcceptSave) {
        dialogo->setFileMode(QFileDialog::AnyFile);
        dialogo->setNameFilters({filtroPasta, filtroTexto});
        dialogo->setDefaultSuffix(QStringLiteral("xlsx"));
        dialogo->selectFile(nomeBase + QStringLiteral(".xlsx"));
        // The name follows the chosen type.
        QObject::connect(dialogo, &QFileDialog::filterSelected, dialogo, [dialogo, nomeBase](const QString& filtro) {
            const QString sufixo = filtro == filtroTexto ? QStringLiteral("csv") : QStringLiteral("xlsx");
            dialogo->setDefaultSuffix(sufixo);
            dialogo->selectFile(nomeBase + u'.' + sufixo);
        });
        dialogo->setWindowTitle(QStringLiteral("Exportar planilha"));
    } else {
        dialogo->setFileMode(QFileDialog::ExistingFile);
        // A workbook is known by its content, whatever its name.
        dialogo->setNameFilters({QStringLiteral("Planilha (*.xlsx *.csv *.txt)"), filtroPasta, filtroTexto,
                                 QStringLiteral("Todos os arquivos (*)")});
        dialogo->setWindowTitle(QStringLiteral("Importar planilha"));
    }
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
    std::unique_ptr<QFileDialog> dialogo(
        dialogoPlanilha(this, QFileDialog::AcceptSave, QFileInfo(arquivoAberto).completeBaseName()));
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

bool TFRM_VELQPropostas::lePlanilha(const QString& arquivo, QList<ProposalSheet::Entry>& linhas,
                                    QList<ProposalSheet::Problem>& problemas)
{
    // The file is read on a thread of its own while a progress dialog keeps the window painted and offers
    // Cancelar; nothing of the open file is touched until the reading ends, so a cancelled import leaves
    // everything as it was.
    std::atomic<qint64> lidos {0};
    std::atomic<qint64> total {0};
    std::atomic<bool> cancelado {false};
    bool lido = false;
    QString erro;
    // A workbook is read within limits that follow the number of items of the open file.
    int itens = 0;
    percorreTodosOsItens([&] { itens = CDS_Processo->recordCount(); });
    std::unique_ptr<QThread> leitura(QThread::create([&] {
        lido = SpreadsheetFile::read(arquivo, itens, linhas, problemas, &erro, [&](qint64 feito, qint64 tamanho) {
            lidos.store(feito, std::memory_order_relaxed);
            total.store(tamanho, std::memory_order_relaxed);
            return !cancelado.load(std::memory_order_relaxed);
        });
    }));
    QProgressDialog progresso(QStringLiteral("Lendo a planilha %1...").arg(QFileInfo(arquivo).fileName()),
                              QStringLiteral("Cancelar"), 0, 1000, this);
    progresso.setObjectName(QStringLiteral("PRG_Planilha"));
    progresso.setWindowTitle(QStringLiteral("Importar planilha"));
    progresso.setWindowModality(Qt::WindowModal);
    progresso.setAutoReset(false);
    progresso.setAutoClose(false);
    progresso.setMinimumDuration(500);
    progresso.setValue(0);
    connect(&progresso, &QProgressDialog::canceled, this, [&] { cancelado = true; });
    QTimer passo;
    connect(&passo, &QTimer::timeout, this, [&] {
        const qint64 tamanho = total.load(std::memory_order_relaxed);
        if (tamanho > 0 && !progresso.wasCanceled())
            progresso.setValue(int(1000 * lidos.load(std::memory_order_relaxed) / tamanho));
    });
    QEventLoop espera;
    connect(leitura.get(), &QThread::finished, &espera, &QEventLoop::quit);
    leitura->start();
    passo.start(50);
    espera.exec();
    leitura->wait();
    passo.stop();
    const bool cancelou = cancelado;
    // Closing the dialog would report Cancelar: the reading is over, the answer already taken.
    progresso.disconnect(this);
    progresso.close();
    retomaAtivacao();
    if (cancelou)
        return false;
    if (!lido) {
        ExibeMensagem(erro, false, QStringLiteral("ERR"));
        return false;
    }
    return true;
}

// As after "Gravar", for proposals recorded at once (a spreadsheet, a recovery): the total of the items in view,
// "Encerrar" usable, the entry panel showing the current item as it now stands.
void TFRM_VELQPropostas::MostraPropostasRegistradas()
{
    PropostasPendentes = true;
    TotalizaPropostas();
    ui->BBT_Encerrar->setEnabled(true);
    if (ui->BBT_Gravar->isEnabled()) {
        const bool itemAtivo = ItemAtivo;
        ItemAtivo = true;
        ExibeItem(*CDS_Processo);
        ItemAtivo = itemAtivo;
    }
}

void TFRM_VELQPropostas::importaPlanilha()
{
    if (!CDS_Processo->isActive())
        return;
    std::unique_ptr<QFileDialog> dialogo(dialogoPlanilha(this, QFileDialog::AcceptOpen, QString()));
    const bool aceito = dialogo->exec() == QDialog::Accepted && !dialogo->selectedFiles().isEmpty();
    retomaAtivacao();
    if (!aceito)
        return;
    const QString arquivo = dialogo->selectedFiles().constFirst();

    QList<ProposalSheet::Entry> linhas;
    QList<ProposalSheet::Problem> problemas;
    if (!lePlanilha(arquivo, linhas, problemas))
        return;

    int gravadas = 0;
    int anuladas = 0;
    percorreTodosOsItens([&] {
        const ProposalImport::Plan plano = ProposalImport::plan(*CDS_Processo, !ui->PNL_Lote->isHidden(), linhas);
        problemas += plano.problems;
        std::stable_sort(problemas.begin(), problemas.end(),
                         [](const auto& a, const auto& b) { return a.line < b.line; });
        const QString semProposta = plano.withdrawalSummary(linhasMostradas);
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
                        + (semProposta.isEmpty() ? QString() : u'\n' + semProposta)
                        + QStringLiteral("\nGrava as propostas das outras %1 linhas?").arg(plano.proposals.size()),
                    true, QStringLiteral("CON"));
            }
        } else if (!semProposta.isEmpty()) {
            // A price of 0 annuls a proposal only once confirmed, as with "Gravar".
            grava = ExibeMensagem(semProposta + QStringLiteral("\nGrava as propostas da planilha?"), true,
                                  QStringLiteral("CON"));
        }
        if (grava) {
            ProposalImport::apply(*CDS_Processo, plano);
            gravadas = plano.offerCount();
            anuladas = plano.withdrawalCount();
            // Withdrawals too: the journal replays what the sheet recorded, as typing 0 with its question would.
            for (const ProposalImport::Proposal& proposta : plano.proposals) {
                CDS_Processo->setRecNo(proposta.recNo);
                registraNoDiario(proposta.values);
            }
        }
    });
    if (!gravadas && !anuladas)
        return;

    MostraPropostasRegistradas();
    if (problemas.isEmpty() && !anuladas)
        ExibeMensagem(gravadas == 1 ? QStringLiteral("A proposta da planilha foi gravada.")
                                    : QStringLiteral("As %1 propostas da planilha foram gravadas.").arg(gravadas),
                      false, QStringLiteral("INF"));
}
