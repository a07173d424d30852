#include "app/UNT_VELQPropostas.h"

#include "ui_UNT_VELQPropostas.h"

#include "app/FimDeSessao.h"
#include "app/TrabalhoGuardado.h"
#include "controls/Cp1252Validator.h"
#include "data/ClientDataSet.h"
#include "dialogs/UNT_Mensagem1.h"
#include "dialogs/UNT_Tutorial.h"
#include "platform/CheckDigits.h"
#include "platform/Trim.h"
#include "preview/ProposalReportPreview.h"
#include "proposal/ProcessRecord.h"
#include "proposal/ProposalRules.h"
#include "widgets/Application.h"
#include "widgets/DBGrid.h"
#include "widgets/FocusEvents.h"
#include "widgets/OpenFileDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif
#include <QShortcut>
#include <QShowEvent>
#include <QStyle>

#include <utility>

namespace PR = ProcessRecord;
namespace Regras = ProposalRules;

namespace {

#if QT_CONFIG(sessionmanager)
// The system's session manager as the window's end of session.
class SessaoDoSistema final : public FimDeSessao
{
public:
    explicit SessaoDoSistema(QSessionManager& gerente)
        : m_gerente(gerente)
    {
    }
    bool permitePerguntar() override { return m_gerente.allowsInteraction(); }
    void cancela() override { m_gerente.cancel(); }

private:
    QSessionManager& m_gerente;
};
#endif

} // namespace

TFRM_VELQPropostas::TFRM_VELQPropostas(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TFRM_VELQPropostas>())
    , CDS_Processo(new ClientDataSet(this))
    , DST_Processo(nullptr)
    , CDS_Lote(new ClientDataSet(this))
    , DST_Lote(nullptr)
    , OPG_Arquivo(new OpenFileDialog(this))
    , Trabalho(std::make_unique<TrabalhoGuardado>())
{
    ui->setupUi(this);
#if QT_CONFIG(sessionmanager)
    connect(
        qApp, &QGuiApplication::commitDataRequest, this,
        [this](QSessionManager& gerente) {
            SessaoDoSistema sessao(gerente);
            Application::guarded([&] { FimDaSessao(sessao); })();
            gerente.release();
        },
        Qt::DirectConnection);
#endif

    // A fixed-size window with minimize but no maximize, as the supplier always saw it.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(1009, 646);
    if (const QScreen* tela = screen())
        move(tela->availableGeometry().center() - rect().center());

    CDS_Processo->setObjectName(QStringLiteral("CDS_Processo"));
    CDS_Processo->setIndexFieldNames(PR::INDEX_PROCESSO);
    CDS_Lote->setObjectName(QStringLiteral("CDS_Lote"));
    PR::defineLotFields(*CDS_Lote);
    CDS_Lote->setIndexFieldNames(PR::INDEX_LOTE);

    ui->DBG_Lote->setDataSet(CDS_Lote);
    DST_Lote = ui->DBG_Lote->dataSetModel();
    DST_Lote->setObjectName(QStringLiteral("DST_Lote"));
    ui->DBG_Lote->setColumns({
        {PR::NRO_LOTE, QStringLiteral("Número"), Qt::AlignCenter, 55},
        {PR::DES_LOTE, QStringLiteral("Descrição do Lote"), Qt::AlignLeft, 922},
    });
    ui->DBG_Item->setDataSet(CDS_Processo);
    DST_Processo = ui->DBG_Item->dataSetModel();
    DST_Processo->setObjectName(QStringLiteral("DST_Processo"));
    // Column positions matter: the display formats of an opened file are set per column.
    ui->DBG_Item->setColumns({
        {PR::NRO_ITEM, QStringLiteral("Item"), Qt::AlignRight, 39},
        {PR::COD_PRODUTO, QStringLiteral("Código"), Qt::AlignRight, 41},
        {PR::DES_PRODUTO, QStringLiteral("Descrição"), Qt::AlignLeft, 450},
        {PR::DES_UNIDADEMEDIDA, QStringLiteral("Unid Med"), Qt::AlignLeft, 60},
        {PR::QTD_PRODUTO, QStringLiteral("Quantidade"), Qt::AlignRight, 90},
        {PR::QTD_PROPOSTA, QStringLiteral("Proposta"), Qt::AlignRight, 90},
        {PR::VLR_PROPOSTA, QStringLiteral("Valor Unitário"), Qt::AlignRight, 100},
        {PR::VLR_TOTALPROPOSTA, QStringLiteral("Valor Total"), Qt::AlignRight, 100},
    });

    OPG_Arquivo->setObjectName(QStringLiteral("OPG_Arquivo"));
    OPG_Arquivo->setFileMode(QFileDialog::ExistingFile);
    OPG_Arquivo->setAcceptMode(QFileDialog::AcceptOpen);
    OPG_Arquivo->setDefaultSuffix(QStringLiteral("KRD"));
    // Qt's own dialog everywhere: the same look, translated, on every system.
    OPG_Arquivo->setOption(QFileDialog::DontUseNativeDialog);

    auto* marca = new Cp1252Validator(this);
    ui->EDT_Marca->setValidator(marca);
    ui->EDT_NomeFornecedor->setValidator(marca);

    ajustaAparencia();
    nomeiaControles();
    conectaEventos();
    criaAcoesPlanilha();
}

TFRM_VELQPropostas::~TFRM_VELQPropostas() = default;

namespace {

// The icon as a disabled button shows it: grey and faded. The style's own disabled form keeps a
// black drawing almost black, so a disabled "Relatorio" would look usable beside the others.
QIcon comFormaDesabilitada(const QIcon& icone)
{
    QIcon resultado;
    for (const QSize& tamanho : icone.availableSizes()) {
        const QPixmap normal = icone.pixmap(tamanho);
        resultado.addPixmap(normal, QIcon::Normal);
        QImage cinza = normal.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < cinza.height(); ++y) {
            auto* linha = reinterpret_cast<QRgb*>(cinza.scanLine(y));
            for (int x = 0; x < cinza.width(); ++x) {
                // Grey of the same brightness, brought two thirds of the way towards white.
                const int claro = 255 - (255 - qGray(linha[x])) / 3;
                linha[x] = qRgba(claro, claro, claro, qAlpha(linha[x]) * 2 / 3);
            }
        }
        resultado.addPixmap(QPixmap::fromImage(cinza), QIcon::Disabled);
    }
    return resultado;
}

// The window's boxes are fixed in pixels, so its fonts are too (8 points were 11 pixels, 9 were 12),
// whatever the screen's resolution setting.
void fontesEmPixels(QWidget* janela)
{
    QList<QWidget*> controles = janela->findChildren<QWidget*>();
    controles.prepend(janela);
    for (QWidget* controle : std::as_const(controles)) {
        QFont fonte = controle->font();
        if (fonte.pixelSize() > 0)
            continue;
        fonte.setPixelSize(qRound(fonte.pointSizeF() * 96.0 / 72.0));
        controle->setFont(fonte);
    }
}

} // namespace

void TFRM_VELQPropostas::ajustaAparencia()
{
    fontesEmPixels(this);
    for (QLabel* rotulo : {ui->LBL_Entidade, ui->LBL_Municipio, ui->LBL_CNPJ})
        rotulo->adjustSize();

    // Every button greys its icon out the same way when it is disabled.
    const QStyle* estilo = style();
    ui->BBT_GravarFornecedor->setIcon(comFormaDesabilitada(estilo->standardIcon(QStyle::SP_DialogOkButton)));
    ui->BBT_Gravar->setIcon(comFormaDesabilitada(estilo->standardIcon(QStyle::SP_DialogApplyButton)));
    ui->BBT_Limpar->setIcon(comFormaDesabilitada(estilo->standardIcon(QStyle::SP_DialogResetButton)));
    ui->BBT_Arquivo->setIcon(comFormaDesabilitada(estilo->standardIcon(QStyle::SP_DialogOpenButton)));
    ui->BBT_Proposta->setIcon(comFormaDesabilitada(estilo->standardIcon(QStyle::SP_DirOpenIcon)));
    ui->BBT_Relatorio->setIcon(comFormaDesabilitada(estilo->standardIcon(QStyle::SP_FileDialogDetailedView)));
    ui->BBT_Encerrar->setIcon(comFormaDesabilitada(estilo->standardIcon(QStyle::SP_DialogSaveButton)));
    ui->SPB_Tutorial->setIcon(estilo->standardIcon(QStyle::SP_DialogHelpButton));

    // The rich edits take the background of their panel, as read-only texts on the form.
    for (QTextEdit* texto : {ui->RCH_Objeto, ui->RCH_Especificacao}) {
        QPalette paleta = texto->palette();
        paleta.setColor(QPalette::Base, paleta.color(QPalette::Window));
        texto->setPalette(paleta);
    }
}

void TFRM_VELQPropostas::conectaEventos()
{
    ui->PNL_Grid->installEventFilter(this);
    FocusEvents::watch(ui->PNL_Chave1, {}, [this] { PNL_Chave1Exit(); });

    connect(ui->CMB_Finalidade, &QComboBox::activated, this, Application::guarded([this] { CMB_FinalidadeClick(); }));
    connect(ui->CMB_Identificacao, &QComboBox::activated, this,
            Application::guarded([this] { CMB_IdentificacaoClick(); }));
    connect(ui->BBT_Limpar, &QPushButton::clicked, this, Application::guarded([this] { BBT_LimparClick(); }));
    connect(ui->BBT_Arquivo, &QPushButton::clicked, this,
            Application::guarded([this] { BBT_ArquivoClick(ui->BBT_Arquivo); }));
    connect(ui->BBT_Proposta, &QPushButton::clicked, this,
            Application::guarded([this] { BBT_ArquivoClick(ui->BBT_Proposta); }));
    connect(ui->BBT_Encerrar, &QPushButton::clicked, this, Application::guarded([this] { BBT_EncerrarClick(); }));
    connect(ui->BBT_GravarFornecedor, &QPushButton::clicked, this,
            Application::guarded([this] { BBT_GravarFornecedorClick(); }));
    connect(ui->MED_Quantidade, &TMemoEdit::exited, this, Application::guarded([this] { MED_QuantidadeExit(); }));
    connect(ui->BBT_Gravar, &QPushButton::clicked, this, Application::guarded([this] { BBT_GravarClick(); }));
    connect(ui->BBT_Relatorio, &QPushButton::clicked, this, Application::guarded([this] { BBT_RelatorioClick(); }));
    connect(ui->SPB_Tutorial, &QToolButton::clicked, this, Application::guarded([this] { SPB_TutorialClick(); }));
    // The button's caption names the key: F1 opens the tutorial from any control of the window.
    auto* teclaTutorial = new QShortcut(QKeySequence(Qt::Key_F1), this);
    teclaTutorial->setContext(Qt::WindowShortcut);
    connect(teclaTutorial, &QShortcut::activated, this, Application::guarded([this] { SPB_TutorialClick(); }));
    connect(ui->DBG_Lote, &DBGrid::drawColumnCell, this,
            [this](const DBGrid::DrawCell& celula) { DBG_LoteDrawColumnCell(celula); });
    connect(ui->DBG_Lote, &DBGrid::entered, this, Application::guarded([this] { DBG_LoteEnter(); }));
    connect(ui->DBG_Lote, &DBGrid::exited, this, Application::guarded([this] { DBG_LoteExit(); }));
    connect(ui->DBG_Lote, &DBGrid::keyDown, this,
            [this](int& key, Qt::KeyboardModifiers shift) { DBG_LoteKeyDown(key, shift); });
    connect(ui->DBG_Item, &DBGrid::drawColumnCell, this,
            [this](const DBGrid::DrawCell& celula) { DBG_ItemDrawColumnCell(celula); });
    connect(ui->DBG_Item, &DBGrid::entered, this, Application::guarded([this] { DBG_ItemEnter(); }));
    connect(ui->DBG_Item, &DBGrid::exited, this, Application::guarded([this] { DBG_ItemExit(); }));
    connect(ui->DBG_Item, &DBGrid::keyDown, this,
            [this](int& key, Qt::KeyboardModifiers shift) { DBG_ItemKeyDown(key, shift); });
    connect(CDS_Lote, &ClientDataSet::afterScroll, this, Application::guarded([this] { CDS_LoteAfterScroll(); }));
    connect(CDS_Processo, &ClientDataSet::afterScroll, this,
            Application::guarded([this] { CDS_ProcessoAfterScroll(); }));
}

void TFRM_VELQPropostas::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A restore from the task bar is spontaneous and is no new showing of the window.
    if (!event->spontaneous())
        Application::guarded([this] { FormShow(); })();
}

void TFRM_VELQPropostas::closeEvent(QCloseEvent* event)
{
    // Recorded proposals that "Encerrar" has not written are not dropped without a question.
    bool fecha = true;
    if (!(SessaoTerminando && Trabalho->guardaTudo()))
        Application::guarded([&] { fecha = descartaPropostas(); })();
    if (!fecha) {
        event->ignore();
        return;
    }
    Application::guarded([this] { FormClose(); })();
    event->accept();
}

void TFRM_VELQPropostas::FimDaSessao(FimDeSessao& sessao)
{
    // In the journal: nothing asked, nothing removed, and the close that may follow asks nothing either.
    if (!PropostasPendentes || Trabalho->guardaTudo()) {
        SessaoTerminando = true;
        return;
    }
    // Only in the window: asked now, while the session waits for the answer. Windows ends the program once the
    // session ends, without closing the window, so a question at closing would never be answered. Where no question
    // is allowed the session is asked to stay all the same: ending it would lose the proposals without a word.
    if (sessao.permitePerguntar() && descartaPropostas())
        SessaoTerminando = true;
    else
        sessao.cancela();
}

bool TFRM_VELQPropostas::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->PNL_Grid && event->type() == QEvent::Resize)
        Application::guarded([this] { PNL_GridResize(); })();
    return QWidget::eventFilter(watched, event);
}

void TFRM_VELQPropostas::FormShow()
{
    BBT_LimparClick();
}

void TFRM_VELQPropostas::FormClose()
{
    CDS_Lote->close();
}

void TFRM_VELQPropostas::PNL_GridResize()
{
    QRect caixa = ui->DBG_Item->geometry();
    caixa.setHeight(ui->PNL_Grid->height() - 10);
    ui->DBG_Item->setGeometry(caixa);
}

bool TFRM_VELQPropostas::ExibeMensagem(const QString& texto, bool cancelar, const QString& tipo)
{
    const bool ok = TFRM_Mensagem1::exibe(texto, cancelar, tipo, this);
    retomaAtivacao();
    return ok;
}

void TFRM_VELQPropostas::retomaAtivacao()
{
    // When a modal box closes, the window system gives the activation back later, or (offscreen)
    // never; the handler that showed the box goes on moving the focus at once, and each move must
    // reach the controls' enter and exit handlers at once, which FocusEvents does only in an active window.
    if (isVisible() && QApplication::activeWindow() != this)
        QApplication::setActiveWindow(this);
}

bool TFRM_VELQPropostas::ValidaCNPF(const QString& numero) const
{
    return validaCNPF(numero);
}

bool TFRM_VELQPropostas::ValidaCNPJ(const QString& numero) const
{
    return validaCNPJ(numero);
}

void TFRM_VELQPropostas::HabilitaPainel(QWidget* painel, bool habilita)
{
    // A disabled panel drops the focus to the window, entering no other control on the way.
    if (!habilita)
        FocusEvents::releaseFocusFrom(painel);
    const QObjectList filhos = painel->children();
    for (QObject* filho : filhos) {
        if (filho->isWidgetType())
            static_cast<QWidget*>(filho)->setEnabled(habilita);
    }
    painel->setEnabled(habilita);
}

void TFRM_VELQPropostas::CMB_FinalidadeClick()
{
    const int indice = ui->CMB_Finalidade->currentIndex();
    if (indice == 0 || indice == 1) {
        const bool processo = indice == 1;
        ui->BBT_Arquivo->setText(processo ? QStringLiteral("Abrir Processo") : QStringLiteral("Abrir Cotação"));
        ui->STT_NumeroProcesso->setText(processo ? QStringLiteral(" Processo") : QStringLiteral(" Cotação"));
        for (QWidget* controle :
             {static_cast<QWidget*>(ui->STT_Modalidade), static_cast<QWidget*>(ui->PNL_Modalidade),
              static_cast<QWidget*>(ui->PNL_Sequencial), static_cast<QWidget*>(ui->STT_Sequencial),
              static_cast<QWidget*>(ui->STT_DataAberturaProposta), static_cast<QWidget*>(ui->PNL_DataAberturaProposta)})
            controle->setVisible(processo);
    }
    ui->BBT_GravarFornecedor->setEnabled(true);
    ui->BBT_Proposta->setEnabled(true);
}

void TFRM_VELQPropostas::CMB_IdentificacaoClick()
{
    if (ui->CMB_Identificacao->currentIndex() == 0) {
        ui->STT_CodigoNacional->setText(QStringLiteral(" C N P F"));
        ui->MSK_CodigoNacional->setEditMask(QStringLiteral("999.999.999-99;0; "));
        ui->STT_NomeFornecedor->setText(QStringLiteral(" Nome"));
    } else {
        ui->STT_CodigoNacional->setText(QStringLiteral(" C N P J"));
        ui->MSK_CodigoNacional->setEditMask(QStringLiteral("99.999.999/9999-99;0; "));
        ui->STT_NomeFornecedor->setText(QStringLiteral(" Razão Social"));
    }
    nomeiaControles();
}

void TFRM_VELQPropostas::BBT_LimparClick()
{
    if (!descartaPropostas())
        return;
    PropostasPendentes = false;
    Trabalho->solta();
    ArquivoPendente.clear();
    CDS_Processo->close();
    CDS_Processo->setFiltered(false);
    CDS_Processo->setFilter(QString());
    CDS_Lote->close();

    ui->MSK_CodigoNacional->clear();
    ui->EDT_NomeFornecedor->clear();

    for (QLabel* valor : {ui->PNL_AnoExercicioProcesso, ui->PNL_NumeroProcesso, ui->PNL_DataProcesso,
                          ui->PNL_TipoApuracao, ui->PNL_Modalidade, ui->PNL_Sequencial, ui->PNL_DataAberturaProposta})
        valor->clear();

    ui->RCH_Objeto->clear();
    ui->RCH_Especificacao->clear();
    ui->EDT_Marca->clear();
    ui->MED_Quantidade->clear();

    ui->PNL_Quantidade->hide();
    ui->MED_Quantidade->show();
    ui->MED_ValorUnitario->clear();

    ui->PNL_ValorTotal->setText(QStringLiteral("0,00 "));
    ui->LBL_NomeEntidade->clear();
    ui->LBL_NomeMunicipio->clear();
    ui->LBL_NumeroCNPJ->clear();

    ui->PNL_Lote->hide();

    for (QPushButton* botao : {ui->BBT_Gravar, ui->BBT_Arquivo, ui->BBT_Proposta, ui->BBT_Relatorio, ui->BBT_Encerrar,
                               ui->BBT_GravarFornecedor})
        botao->setEnabled(false);

    for (QFrame* painel : {ui->PNL_Processo, ui->PNL_ObjetoGeral, ui->PNL_Lote, ui->PNL_Item, ui->PNL_Grid})
        HabilitaPainel(painel, false);

    ui->CMB_Finalidade->setCurrentIndex(-1);
    ui->CMB_Identificacao->setCurrentIndex(1);
    CMB_IdentificacaoClick();

    FocusEvents::releaseFocusFrom(ui->BBT_Limpar);
    ui->BBT_Limpar->setEnabled(false);
    ui->PNL_Chave1->setEnabled(true);
    LoteAtivo = false;

    ui->CMB_Finalidade->setFocus(Qt::OtherFocusReason);
}

void TFRM_VELQPropostas::PNL_Chave1Exit()
{
    ui->BBT_Limpar->setEnabled(true);
}

void TFRM_VELQPropostas::BBT_GravarFornecedorClick()
{
    const bool cnpf = ui->CMB_Identificacao->currentIndex() == 0;
    const Regras::SupplierJudgement fornecedor
        = Regras::judgeSupplier(cnpf, ui->MSK_CodigoNacional->maskedText(), ui->EDT_NomeFornecedor->text());
    if (fornecedor.input != Regras::SupplierJudgement::Input::None) {
        ExibeMensagem(fornecedor.message.text, fornecedor.message.question, fornecedor.message.kind);
        if (fornecedor.input == Regras::SupplierJudgement::Input::Name)
            ui->EDT_NomeFornecedor->setFocus(Qt::OtherFocusReason);
        else
            ui->MSK_CodigoNacional->setFocus(Qt::OtherFocusReason);
        return;
    }

    ui->BBT_Arquivo->setEnabled(true);
    // The focus moves before the panel is locked, so that leaving the panel is seen as such
    // (a disabled panel would only drop the focus) and "Limpar" becomes usable.
    ui->BBT_Arquivo->setFocus(Qt::OtherFocusReason);
    ui->PNL_Chave1->setEnabled(false);

    // The process file given at the start opens now, unless the purpose was changed since.
    const QString pendente = std::exchange(ArquivoPendente, QString());
    if (!pendente.isEmpty() && FinalidadePendente == ui->CMB_Finalidade->currentIndex())
        AbreArquivo(pendente, true);
}

void TFRM_VELQPropostas::BBT_RelatorioClick()
{
    ProposalReportHeader cabecalho;
    cabecalho.finalidade = ui->CMB_Finalidade->currentIndex();
    cabecalho.nomeEntidade = ui->LBL_NomeEntidade->text();
    cabecalho.nomeMunicipio = ui->LBL_NomeMunicipio->text();
    cabecalho.numeroCnpj = ui->LBL_NumeroCNPJ->text();
    cabecalho.tipoApuracao = ui->PNL_TipoApuracao->text();
    previewProposalReport(this, *CDS_Processo, cabecalho);
    retomaAtivacao();
}

void TFRM_VELQPropostas::SPB_TutorialClick()
{
    TFRM_Tutorial FRM_Tutorial(this);
    FRM_Tutorial.exec();
    retomaAtivacao();
}
