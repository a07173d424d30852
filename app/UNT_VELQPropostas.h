#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "app/TravaDoArquivo.h"
#include "widgets/DBGrid.h"

class ClientDataSet;
class DataSetModel;
class FimDeSessao;
class QAction;
class QFileDialog;
class TrabalhoGuardado;

namespace OpeningJudgement {
struct Header;
}
namespace ProposalRules {
struct Values;
}
namespace RecoveryJournal {
struct Contents;
struct Origin;
} // namespace RecoveryJournal

namespace Ui {
class TFRM_VELQPropostas;
}
namespace ProposalSheet {
struct Entry;
struct Problem;
} // namespace ProposalSheet

// The program's one window: the supplier is identified, a process or proposal file is opened,
// proposals are typed item by item and "Encerrar" writes the proposal file.
// Every control, dataset and handler carries the name the rest of the program and the tests use.
class TFRM_VELQPropostas : public QWidget
{
    Q_OBJECT

public:
    explicit TFRM_VELQPropostas(QWidget* parent = nullptr);
    ~TFRM_VELQPropostas() override;

    // Shows one message in the message dialog; true exactly when the user chose Ok.
    bool ExibeMensagem(const QString& texto, bool cancelar, const QString& tipo);
    // Enables or disables every control placed directly on the panel, then the panel itself.
    void HabilitaPainel(QWidget* painel, bool habilita);
    bool ValidaCNPF(const QString& numero) const;
    bool ValidaCNPJ(const QString& numero) const;
    // Copies the current item of dataSet into the entry panel while the item grid is active.
    void ExibeItem(ClientDataSet& dataSet);
    // Sums the proposals of the items in view into PNL_ValorTotal; "Relatorio" follows the sum.
    void TotalizaPropostas();
    // A file given on the command line or by the file association, once the window is shown. Its name
    // (CP_/PL_, .KRD/.PRO) chooses the purpose; a proposal file opens at once, a process file as soon as
    // "Confirmar" has accepted the supplier, both through the same path as the open dialog.
    void AbreArquivoInicial(const QString& arquivo);
    // At start-up with no file given: when typed work waits in recovery journals, one line in the object's box
    // says so and how to get it back.
    void AvisaRecuperacao();
    // The user's session ends (log-off, shutdown: QGuiApplication::commitDataRequest). Proposals the recovery journal
    // holds do not hold it up, as the next opening of the file offers them back; proposals only in the window are
    // asked about as at closing, and keeping them keeps the session.
    void FimDaSessao(FimDeSessao& sessao);

protected:
    friend class RoteiroDeTestePassos; // the test-only script driver (RoteiroDeTeste)

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Window
    void FormShow();
    void FormClose();
    void PNL_GridResize();

    // Work modes and reset
    void CMB_FinalidadeClick();
    void CMB_IdentificacaoClick();
    void BBT_LimparClick();
    void PNL_Chave1Exit();

    // Supplier
    void BBT_GravarFornecedorClick();

    // Files
    void BBT_ArquivoClick(QObject* sender);
    void AbreArquivo(const QString& arquivo, bool processo);
    void formataColunas();
    void exibeCabecalho(const OpeningJudgement::Header& cabecalho, bool processo);
    void liberaDigitacao(bool modoLote);
    void BBT_EncerrarClick();
    void BBT_RelatorioClick();
    void SPB_TutorialClick();

    // Lots and items
    void DBG_LoteDrawColumnCell(const DBGrid::DrawCell& celula);
    void DBG_LoteKeyDown(int& key, Qt::KeyboardModifiers shift);
    void DBG_LoteEnter();
    void DBG_LoteExit();
    void DBG_ItemDrawColumnCell(const DBGrid::DrawCell& celula);
    void DBG_ItemKeyDown(int& key, Qt::KeyboardModifiers shift);
    void DBG_ItemEnter();
    void DBG_ItemExit();
    void CDS_LoteAfterScroll();
    void CDS_ProcessoAfterScroll();
    void MED_QuantidadeExit();
    void BBT_GravarClick();

    // The items' spreadsheet
    void criaAcoesPlanilha();
    void exportaPlanilha();
    void importaPlanilha();
    void MostraPropostasRegistradas();
    // Reads the spreadsheet off the interface thread behind a progress dialog; false when cancelled
    // or unreadable (then said).
    bool lePlanilha(const QString& arquivo, QList<ProposalSheet::Entry>& linhas,
                    QList<ProposalSheet::Problem>& problemas);
    void percorreTodosOsItens(const std::function<void()>& trabalho);

    void conectaEventos();
    // Names and descriptions for screen readers; again whenever the titles change.
    void nomeiaControles();
    void retomaAtivacao();
    void ajustaAparencia();
    void filtraLoteAtual();
    void pintaListra(const DBGrid& grade, const DBGrid::DrawCell& celula) const;
    static void recusaExclusao(int& key, Qt::KeyboardModifiers shift);
    bool descartaPropostas();

    // The typed work kept outside the window
    bool reservaArquivo(const QString& arquivo, bool processo, const QString& fornecedor, const QString& nome,
                        bool modoLote, RecoveryJournal::Origin& origem, TravaDoArquivo& trava);
    void registraNoDiario(const ProposalRules::Values& valores);
    void ofereceRecuperacao();
    void recuperaPropostas(const RecoveryJournal::Contents& conteudo);
    static QString avisoDeRecuperacao();

    std::unique_ptr<Ui::TFRM_VELQPropostas> ui;

    ClientDataSet* CDS_Processo;
    DataSetModel* DST_Processo;
    ClientDataSet* CDS_Lote;
    DataSetModel* DST_Lote;
    QFileDialog* OPG_Arquivo;

    QAction* ACT_ExportarPlanilha = nullptr;
    QAction* ACT_ImportarPlanilha = nullptr;

    bool ItemAtivo = false;
    bool LoteAtivo = false;
    // A proposal was recorded since the last opening and not yet written by "Encerrar".
    bool PropostasPendentes = false;
    // The process file from the command line, waiting for the supplier, and the purpose it was given for.
    QString ArquivoPendente;
    int FinalidadePendente = -1;
    QString arquivoAberto; // the file opened last, as chosen
    std::unique_ptr<TrabalhoGuardado> Trabalho;
    // The session is ending (log-off, shutdown): the window closes without asking when the journal holds the work.
    bool SessaoTerminando = false;
};
