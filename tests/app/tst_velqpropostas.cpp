// The main window driven as a supplier drives it: purpose, supplier, the open dialog, the grids,
// typing and recording proposals, the message boxes and "Encerrar"; the written proposal file is
// read back with the data engine.

#include "support/ModalResponder.h"
#include "support/ProcessFiles.h"
#include "support/WindowDriver.h"

#include "app/UNT_VELQPropostas.h"
#include "cli/PacoteTool.h"
#include "cli/RelatorioPdfCommand.h"
#include "controls/MemoEdit.h"
#include "data/ClientDataSet.h"
#include "preview/ReportPreview.h"
#include "proposal/SpreadsheetText.h"
#include "report/ReportBand.h"
#include "report/ReportElement.h"
#include "report/UNT_QRP_Propostas.h"
#include "support/FullDisk.h"
#include "widgets/Application.h"
#include "widgets/DBGrid.h"
#include "widgets/FontSetup.h"
#include "widgets/MaskedEdit.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTextStream>
#include <QToolButton>

#include <memory>

using ProcessFiles::Proposal;

namespace {

// Passes the CNPJ check digits, which the accepted cases need. The last one comes from the
// thirteen digits before it: their weighted sum is 120, 120 mod 11 is 10, and 11 - 10 = 1. With 0
// in its place the number becomes the refused one of supplierConfirmation_data().
const QString CnpjValido = QStringLiteral("11222333000181");
const QString NomeFornecedor = QStringLiteral("Papelaria Sapucaí Ltda");

// ModalResponder::describe() logs a message as caption, " | " and text, so one of these prefixes
// plus the text makes a whole log entry that can be compared for equality.
const QString Adv = QStringLiteral("Advertência . . . | ");
const QString Err = QStringLiteral("Erro . . . | ");
const QString Inf = QStringLiteral("Informação . . . | ");
const QString Con = QStringLiteral("Confirmação . . . | ");
const QString Dialogo = QStringLiteral("OPG_Arquivo | ");

// The bare text, to which a test puts Con in front; Descartar below already carries that prefix
// and is compared as it stands.
const QString ZeroConfirma = QStringLiteral("O valor unitário deve ser maior que 0 ( zero )\n"
                                            "Um valor igual a 0 anulará a proposta do item. Confirma?");
const QString Descartar = Con
    + QStringLiteral("As propostas registradas ainda não foram gravadas.\n"
                     "Para gravá-las, escolha Cancelar e use \"Encerrar\".\n"
                     "Deseja descartá-las?");
const QString SemPropostas = QStringLiteral("Atenção! Existem itens sem propostas. Confirma o encerramento?.");

// Takes the bare file name, without its folder, because that is what the message shows. The line
// breaks are part of the comparison.
QString gravado(const QString& nome)
{
    return QStringLiteral("O arquivo\n%1\nfoi gravado com êxito.\nO programa será encerrado.").arg(nome);
}

// The Delete keys that reach a widget: a key its child refused never does.
class KeySpy : public QObject
{
public:
    // In order of arrival, each with its modifiers, so that a plain Delete can be told from
    // Ctrl+Delete.
    QList<QKeyCombination> keys;

protected:
    // Works when installed on the parent of the widget under test: Qt passes a key press on to the
    // parent when the child leaves it unaccepted, so what is recorded here is what the child did
    // not consume. Nothing is filtered out, and the parent still gets the event.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete)
                keys << static_cast<QKeyEvent*>(event)->keyCombination();
        return QObject::eventFilter(watched, event);
    }
};

// Opaque pixels of a pixmap that are dark enough to look like a usable button's drawing.
double darkShare(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage();
    int opaque = 0;
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor cor = image.pixelColor(x, y);
            // Transparent and faint pixels are left out of both counts, otherwise the empty margin
            // of an icon would lower the share and a dark drawing could pass for a grey one.
            if (cor.alpha() < 100)
                continue;
            ++opaque;
            dark += cor.lightness() < 120 ? 1 : 0;
        }
    }
    // A pixmap with no opaque pixel gives 0 and not a division by zero. It therefore counts as
    // "not dark", which is why the caller checks separately that the icon is not null.
    return opaque == 0 ? 0.0 : double(dark) / opaque;
}

// The list is passed with a dash after each lot and the opening dash belongs to the text here:
// "0002-0005-" with varios gives "nos lotes -0002-0005- sem propostas". Both arguments go into one
// arg() call, so the text put in for %1 is not searched for markers again.
QString lotesIncompletos(const QString& lotes, bool varios)
{
    return QStringLiteral("Atenção! Existem itens %1%2 sem propostas e o encerramento não será realizado.")
        .arg(varios ? QStringLiteral("nos lotes -") : QStringLiteral("no lote -"), lotes);
}

} // namespace

// Every test function, and every data row of one, runs between its own init() and cleanup(), so no
// window, folder or queued answer is carried from one to the next. A test queues its answers
// first, acts through the driver, then compares the log and the state of the controls. Functions
// ending in _data fill the table from which the function of the same name is run once a row.
class TestVELQPropostas : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsInItsStartingState();
    void purposeSwitchesCaptionsAndControls();
    void supplierConfirmation_data();
    void supplierConfirmation();
    void tallyingCodeChoosesTheMode_data();
    void tallyingCodeChoosesTheMode();
    void headerOfABiddingProcess();
    void itemModeFromProcessToProposalFile();
    void quantityIsCappedByTheProcess();
    void clickAnsweredByAWarningIsDropped();
    void lotModeRecordsLotByLot();
    void incompleteLotsRefuseTheClosing();
    void reopenedCnpfProposalFileIsWrittenBack();
    void reopenedProposalWithIncompleteLot();
    void reportOfAFileWithoutProposalsHasItsHeader();
    void reopenedProposalKeepsItsHistory();
    void unusableFileChangesNothing_data();
    void unusableFileChangesNothing();
    void negativeNumberOrYearRefusedAtOpening_data();
    void negativeNumberOrYearRefusedAtOpening();
    void secondOpeningLeavesNothingOfTheFirst();
    void failedOpeningKeepsTheOpenFile_data();
    void failedOpeningKeepsTheOpenFile();
    void proposalFileLocksItsSupplier_data();
    void proposalFileLocksItsSupplier();
    void failedWriteKeepsTheWork();
    void fullDiskKeepsTheFileAndTheWork();
    void unwrittenProposalsAreNotDroppedSilently();
    void gridsAreStripedAndRefuseDeletion();
    void tutorialOpensFromItsButtonAndF1();
    void reportReceivesTheWindowsHeader_data();
    void reportReceivesTheWindowsHeader();
    void numberTypedAfterAWarningOrAClickIsKept();
    void disabledButtonsGreyTheirIcons();
    void completionListClosesWithTheDialog();
    void openDialogListsInPortuguese();
    void pastedTabsAndLineBreaksSeparateWords();
    void fileGivenAtTheStart();
    void spreadsheetImportEqualsTyping();
    void spreadsheetExportAndRefusedRows();

private:
    // Asked from the driver at each use, because a test may call showNewWindow() again and go on
    // with another window; a pointer kept from before would still mean the earlier one.
    TFRM_VELQPropostas* janela() const { return m_driver->window(); }
    template<typename T>
    T* controle(const char* nome) const
    {
        // Looks a control up by object name and type. The callers use the result without a null
        // check, so the name and the type have to match a control of the window.
        return m_driver->find<T>(nome);
    }
    QPushButton* botao(const char* nome) const { return controle<QPushButton>(nome); }
    QLabel* rotulo(const char* nome) const { return controle<QLabel>(nome); }
    TMemoEdit* memo(const char* nome) const { return controle<TMemoEdit>(nome); }
    DBGrid* grade(const char* nome) const { return controle<DBGrid>(nome); }
    ClientDataSet* dataSet(const char* nome) const { return controle<ClientDataSet>(nome); }

    // Chooses the purpose, confirms the supplier and opens the file in one step. It leaves the
    // open dialog's entry in the responder's log, so a test that compares the log afterwards
    // either expects that entry or drops it first with takeLog().
    void abreProcesso(int finalidade, const QString& caminho, const QString& numero = CnpjValido)
    {
        m_driver->openProcess(finalidade, caminho, numero, NomeFornecedor);
    }
    QStringList lotes();
    QByteArray encerra(const QString& nome);

    // The driver is built on a reference to the responder, so the responder is created first and
    // cleanup() releases the driver before it.
    std::unique_ptr<ModalResponder> m_respostas;
    std::unique_ptr<WindowDriver> m_driver;
    std::unique_ptr<QTemporaryDir> m_pasta;
    QString m_pastaInicial;
};

// A failed check here ends init(), and Qt Test then skips the test function, so the tests can
// count on a shown window and an existing folder. The current directory is noted because opening a
// file in the window changes it for the whole process.
void TestVELQPropostas::init()
{
    m_pastaInicial = QDir::currentPath();
    m_pasta = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pasta->isValid());
    m_respostas = std::make_unique<ModalResponder>();
    m_driver = std::make_unique<WindowDriver>(*m_respostas);
    QVERIFY(m_driver->showNewWindow());
}

void TestVELQPropostas::cleanup()
{
    // The window goes first, while the responder is still there to log and close a dialog that its
    // end might open.
    m_driver.reset();
    if (m_respostas) {
        // An answer left in the queue means that a dialog did not appear, which the test itself
        // may not have noticed, since its own log comparison could have come earlier.
        QVERIFY2(!m_respostas->pending(), "a dialog the test expected never opened");
        // The "!" marks a window that came when the queue was empty. Entries a test has already
        // taken with takeLog() are no longer in the log, so this covers what came after the last
        // take.
        const QStringList inesperados = m_respostas->log().filter(QRegularExpression(QStringLiteral("^! ")));
        QVERIFY2(inesperados.isEmpty(), qPrintable(inesperados.join(u'\n')));
    }
    m_respostas.reset();
    // Done before the folder is removed: the process would otherwise stand in a deleted directory,
    // and on Windows the current directory cannot be removed at all.
    QDir::setCurrent(m_pastaInicial);
    m_pasta.reset();
}

// One "number description" text for each lot, in the order of the data set, such as "1 LOTE
// ÚNICO". Callers cut the number off at the first blank to build the expected filter. A closed
// data set gives an empty list, so the function can be called before any file is open.
QStringList TestVELQPropostas::lotes()
{
    QStringList lista;
    ClientDataSet* lote = dataSet("CDS_Lote");
    if (!lote->isActive())
        return lista;
    for (int linha = 0; linha < lote->recordCount(); ++linha)
        lista << lote->valueAt(linha, 0).toString() + u' ' + lote->valueAt(linha, 1).toString();
    return lista;
}

// Pins down what a supplier sees before doing anything: no purpose chosen, CNPJ preselected, empty
// header, and no button usable until a purpose is set. The later tests measure their changes
// against this state.
void TestVELQPropostas::startsInItsStartingState()
{
    QCOMPARE(janela()->windowTitle(), QStringLiteral("Ardesca - Registro de Propostas"));
    QCOMPARE(janela()->size(), QSize(1009, 646));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(janela()->minimumSize(), janela()->maximumSize());
    QVERIFY(!janela()->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(janela()->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));

    QCOMPARE(controle<QComboBox>("CMB_Finalidade")->currentIndex(), -1);
    QCOMPARE(controle<QComboBox>("CMB_Identificacao")->currentText(), QStringLiteral("C N P J"));
    QCOMPARE(rotulo("STT_CodigoNacional")->text(), QStringLiteral(" C N P J"));
    QCOMPARE(rotulo("STT_NomeFornecedor")->text(), QStringLiteral(" Razão Social"));
    // The punctuation belongs to the mask and not to the value: elsewhere maskedText() is compared
    // with the bare fourteen digits.
    QCOMPARE(controle<MaskedEdit>("MSK_CodigoNacional")->editMask(), QStringLiteral("99.999.999/9999-99;0; "));
    QCOMPARE(rotulo("PNL_ValorTotal")->text(), QStringLiteral("0,00 "));
    for (const char* nome : {"LBL_NomeEntidade", "LBL_NomeMunicipio", "LBL_NumeroCNPJ", "PNL_NumeroProcesso",
                             "PNL_AnoExercicioProcesso", "PNL_DataProcesso", "PNL_TipoApuracao"})
        QVERIFY2(rotulo(nome)->text().isEmpty(), nome);
    // The window starts in item mode: the lot panel and the read-only quantity are hidden, the
    // editable quantity is visible, and the item grid has its full height of 313. In lot mode
    // these are reversed and the grid shrinks to 227.
    QVERIFY(controle<QFrame>("PNL_Lote")->isHidden());
    QVERIFY(rotulo("PNL_Quantidade")->isHidden());
    QVERIFY(memo("MED_Quantidade")->isVisible());
    QCOMPARE(grade("DBG_Item")->height(), 313);
    for (const char* nome : {"PNL_Processo", "PNL_ObjetoGeral", "PNL_Lote", "PNL_Item", "PNL_Grid"})
        QVERIFY2(!controle<QWidget>(nome)->isEnabled(), nome);
    for (const char* nome : {"BBT_GravarFornecedor", "BBT_Gravar", "BBT_Limpar", "BBT_Arquivo", "BBT_Proposta",
                             "BBT_Relatorio", "BBT_Encerrar"})
        QVERIFY2(!botao(nome)->isEnabled(), nome);
    QVERIFY(controle<QToolButton>("SPB_Tutorial")->isEnabled());
    QCOMPARE(QApplication::focusWidget(), controle<QComboBox>("CMB_Finalidade"));
}

// Index 0 is a quotation and index 1 a bidding process. The choice sets the captions and decides
// whether the six modality controls are there; it makes the supplier's confirmation and the
// opening of a proposal file available, but not yet the opening of a process file.
void TestVELQPropostas::purposeSwitchesCaptionsAndControls()
{
    auto* finalidade = controle<QComboBox>("CMB_Finalidade");
    // The controls that belong to a bidding process alone. They are checked with isHidden(), which
    // tells whether the control itself was hidden, while isVisible() would also depend on its
    // parents.
    const QList<QWidget*> licitacao {
        controle<QWidget>("STT_Modalidade"),           controle<QWidget>("PNL_Modalidade"),
        controle<QWidget>("STT_Sequencial"),           controle<QWidget>("PNL_Sequencial"),
        controle<QWidget>("STT_DataAberturaProposta"), controle<QWidget>("PNL_DataAberturaProposta")};

    m_driver->choose(finalidade, 0);
    QCOMPARE(botao("BBT_Arquivo")->text(), QStringLiteral("Abrir Cotação"));
    QCOMPARE(rotulo("STT_NumeroProcesso")->text(), QStringLiteral(" Cotação"));
    for (QWidget* controleLicitacao : licitacao)
        QVERIFY(controleLicitacao->isHidden());
    QVERIFY(botao("BBT_GravarFornecedor")->isEnabled());
    QVERIFY(botao("BBT_Proposta")->isEnabled());
    QVERIFY(!botao("BBT_Arquivo")->isEnabled());
    QVERIFY(!botao("BBT_Limpar")->isEnabled());

    m_driver->choose(finalidade, 1);
    QCOMPARE(botao("BBT_Arquivo")->text(), QStringLiteral("Abrir Processo"));
    QCOMPARE(rotulo("STT_NumeroProcesso")->text(), QStringLiteral(" Processo"));
    for (QWidget* controleLicitacao : licitacao)
        QVERIFY(!controleLicitacao->isHidden());

    // "Limpar" is usable once the focus has left the key panel; it keeps the last purpose's captions.
    m_driver->choose(finalidade, 0);
    // The path of a keyboard user: from the name, two Tabs reach BBT_Proposta, which is outside
    // the key panel. Straight after the choice "Limpar" was disabled; leaving the panel is what
    // enables it.
    m_driver->click(controle<QLineEdit>("EDT_NomeFornecedor"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), botao("BBT_Proposta"));
    QVERIFY(botao("BBT_Limpar")->isEnabled());
    m_driver->click(botao("BBT_Limpar"));
    // Clearing takes the choice back to none, and with it the buttons that a purpose enables, and
    // returns the focus to where the work starts. The captions and the hidden modality controls
    // stay as index 0 left them.
    QCOMPARE(finalidade->currentIndex(), -1);
    QCOMPARE(botao("BBT_Arquivo")->text(), QStringLiteral("Abrir Cotação"));
    QVERIFY(licitacao.first()->isHidden());
    QVERIFY(!botao("BBT_Limpar")->isEnabled());
    QVERIFY(!botao("BBT_Proposta")->isEnabled());
    QCOMPARE(QApplication::focusWidget(), finalidade);
}

// An empty mensagem marks a supplier that is accepted. The type index is 1 for a CNPJ and 0 for a
// CNPF, and foco is the control that should have the focus afterwards: the field at fault, or the
// button for the next step.
void TestVELQPropostas::supplierConfirmation_data()
{
    QTest::addColumn<int>("identificacao");
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QString>("foco");

    QTest::newRow("CNPJ missing, name not looked at") << 1 << ""
                                                      << "" << Adv + "O número do CNPJ deve ser informado."
                                                      << "MSK_CodigoNacional";
    QTest::newRow("CNPF missing") << 0 << "" << NomeFornecedor << Adv + "O número do CNPF deve ser informado."
                                  << "MSK_CodigoNacional";
    // Both the number and the name are unusable here, and the message is about the number.
    // Together with the first row this fixes the order of the checks: the number is judged,
    // missing or invalid, before the name is looked at.
    QTest::newRow("CNPJ invalid, empty name") << 1 << "11222333000180"
                                              << "" << Err + "Número do CNPJ inválido"
                                              << "MSK_CodigoNacional";
    // One less in the last digit than the accepted 52998224725. The weighted sum of the first ten
    // digits is 347, 347 mod 11 is 6, and 11 - 6 = 5, so a final 4 cannot be right.
    QTest::newRow("CNPF invalid") << 0 << "52998224724" << NomeFornecedor << Err + "Número do CNPF inválido"
                                  << "MSK_CodigoNacional";
    // Blanks alone count as no name, so the check cannot be a plain test for an empty text.
    QTest::newRow("name of blanks") << 1 << CnpjValido << "   "
                                    << Adv + "O nome / razão social do fornecedor deve ser informado."
                                    << "EDT_NomeFornecedor";
    QTest::newRow("CNPJ accepted") << 1 << CnpjValido << NomeFornecedor << ""
                                   << "BBT_Arquivo";
    QTest::newRow("CNPF accepted") << 0 << "52998224725"
                                   << "Maria da Silva"
                                   << ""
                                   << "BBT_Arquivo";
}

void TestVELQPropostas::supplierConfirmation()
{
    QFETCH(int, identificacao);
    QFETCH(QString, numero);
    QFETCH(QString, nome);
    QFETCH(QString, mensagem);
    QFETCH(QString, foco);

    m_driver->choose(controle<QComboBox>("CMB_Finalidade"), 1);
    // The box has to be answered from inside the confirmation, so its answer is queued first. For
    // an accepted supplier nothing is queued, and a box that opened all the same would show up in
    // the log with a "!".
    if (!mensagem.isEmpty())
        m_respostas->expect(ModalResponder::ok());
    m_driver->confirmSupplier(identificacao, numero, nome);

    QCOMPARE(m_respostas->takeLog(), mensagem.isEmpty() ? QStringList() : QStringList {mensagem});
    // The focus moves once the message box has gone and the window is active again, so it is
    // waited for. There may be no focus widget in between, which the empty text covers.
    QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), foco);
    // Acceptance turns three things over together: the key panel locks, and the buttons for
    // opening a file and for clearing become usable. After a refusal the panel stays open for
    // correction and both buttons stay off.
    const bool confirmado = mensagem.isEmpty();
    QCOMPARE(controle<QWidget>("PNL_Chave1")->isEnabled(), !confirmado);
    QCOMPARE(botao("BBT_Arquivo")->isEnabled(), confirmado);
    QCOMPARE(botao("BBT_Limpar")->isEnabled(), confirmado);
    if (confirmado) {
        // The key panel is locked: nothing typed reaches it until "Limpar".
        m_driver->click(controle<QLineEdit>("EDT_NomeFornecedor"));
        QTest::keyClicks(controle<QLineEdit>("EDT_NomeFornecedor"), QStringLiteral("x"));
        QCOMPARE(controle<QLineEdit>("EDT_NomeFornecedor")->text(), nome);
    }
}

// The code alone does not decide the mode; the purpose counts too. Code 4 means items for a
// quotation but lots for a bidding process, code 2 means lots for a quotation but items for a
// bidding process, and code 5 means lots for both. Rows with a codigo put that code into a copy of
// the fixture.
void TestVELQPropostas::tallyingCodeChoosesTheMode_data()
{
    QTest::addColumn<QString>("arquivo");
    QTest::addColumn<QString>("codigo"); // empty: the fixture as it is
    QTest::addColumn<int>("finalidade");
    QTest::addColumn<bool>("modoLote");

    QTest::newRow("quotation, code 2") << "processos/CP_000123_2026.KRD"
                                       << "" << 0 << true;
    QTest::newRow("quotation, code 1") << "processos/CP_000124_2026.KRD"
                                       << "" << 0 << false;
    QTest::newRow("quotation, code 4") << "processos/CP_000124_2026.KRD"
                                       << "4" << 0 << false;
    QTest::newRow("quotation, code 5") << "processos/CP_000124_2026.KRD"
                                       << "5" << 0 << true;
    QTest::newRow("bidding, code 4") << "processos/PL_000045_2026.KRD"
                                     << "" << 1 << true;
    QTest::newRow("bidding, code 5") << "processos/PL_000046_2026.KRD"
                                     << "" << 1 << true;
    QTest::newRow("bidding, code 2") << "processos/PL_1234567_2026.KRD"
                                     << "" << 1 << false;
    QTest::newRow("sample quotation by item") << "examples/CP_000201_2026.KRD"
                                              << "" << 0 << false;
    QTest::newRow("sample quotation by lot") << "examples/CP_000202_2026.KRD"
                                             << "" << 0 << true;
    QTest::newRow("sample bidding by lot") << "examples/PL_000301_2026.KRD"
                                           << "" << 1 << true;
    QTest::newRow("sample bidding by item") << "examples/PL_000302_2026.KRD"
                                            << "" << 1 << false;
    // The comparison is made on the exact text: with a blank in front the code matches none of the
    // lot codes, and the same file that opens by lot as "4" opens by item.
    QTest::newRow("bidding, code \" 4\" is not 4") << "processos/PL_000045_2026.KRD"
                                                   << " 4" << 1 << false;
}

void TestVELQPropostas::tallyingCodeChoosesTheMode()
{
    QFETCH(QString, arquivo);
    QFETCH(QString, codigo);
    QFETCH(int, finalidade);
    QFETCH(bool, modoLote);

    // section(u'/', -1) takes what follows the last slash, so the altered copy keeps the fixture's
    // file name, for example CP_000124_2026.KRD.
    const QString caminho = codigo.isEmpty()
        ? ProcessFiles::copyFixture(m_pasta->path(), arquivo)
        : ProcessFiles::withTallyingCode(m_pasta->path(), arquivo, codigo, arquivo.section(u'/', -1));
    abreProcesso(finalidade, caminho);

    // The filter in the log shows that the purpose chose the kind of file offered, CP_ for index 0
    // and PL_ for index 1, and that the opening showed nothing but the dialog.
    QCOMPARE(m_respostas->takeLog(),
             QStringList {Dialogo
                          + (finalidade == 0 ? QStringLiteral("Cotação de Preços (CP_*.KRD)")
                                             : QStringLiteral("Processo Licitatório (PL_*.KRD)"))});
    // Opening a file moves the process into the file's folder. encerra() relies on this when it
    // looks for the written proposal file under the current directory.
    QCOMPARE(QDir::currentPath(), QFileInfo(caminho).absolutePath());
    QCOMPARE(!controle<QFrame>("PNL_Lote")->isHidden(), modoLote);
    QCOMPARE(!rotulo("PNL_Quantidade")->isHidden(), modoLote);
    QCOMPARE(memo("MED_Quantidade")->isHidden(), modoLote);
    // The lot panel takes its room from the item grid, 313 - 227 = 86 pixels.
    QCOMPARE(grade("DBG_Item")->height(), modoLote ? 227 : 313);
    QTRY_COMPARE(QApplication::focusWidget(), modoLote ? grade("DBG_Lote") : grade("DBG_Item"));
    // By item the first item is ready to be recorded at once. By lot the focus starts in the lot
    // grid, and recording waits until an item has been entered.
    QCOMPARE(botao("BBT_Gravar")->isEnabled(), !modoLote);
    QCOMPARE(dataSet("CDS_Processo")->filtered(), modoLote);
    // The first lot is in view from the start: "1 LOTE ÚNICO" cut at its first blank gives the
    // filter "NRO_LOTE = 1".
    if (modoLote)
        QCOMPARE(dataSet("CDS_Processo")->filter(),
                 QStringLiteral("NRO_LOTE = ") + lotes().first().section(u' ', 0, 0));
    // A process file just opened holds no proposal of this supplier yet, so there is nothing to
    // write or to print.
    QVERIFY(!botao("BBT_Encerrar")->isEnabled());
    QVERIFY(!botao("BBT_Relatorio")->isEnabled());
    QCOMPARE(rotulo("PNL_ValorTotal")->text(), QStringLiteral("0,00 "));
    for (const char* nome : {"PNL_Processo", "PNL_ObjetoGeral", "PNL_Lote", "PNL_Item", "PNL_Grid"})
        QVERIFY2(controle<QWidget>(nome)->isEnabled(), nome);
}

// Reads the same file apart from the window with a data set of its own and compares the labels
// with its fields, so the expected texts follow the fixture and the test pins down the formatting.
void TestVELQPropostas::headerOfABiddingProcess()
{
    abreProcesso(1, ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/PL_000045_2026.KRD")));
    m_respostas->takeLog();

    ClientDataSet arquivo;
    arquivo.loadFromFile(QDir(m_pasta->path()).filePath(QStringLiteral("PL_000045_2026.KRD")));
    // The order by lot and then item puts the first item of the lowest lot first. The header
    // fields are taken from that record.
    arquivo.setIndexFieldNames(QStringLiteral("NRO_LOTE; NRO_ITEM"));
    arquivo.first();
    const QString cgc = arquivo.fieldByName(QStringLiteral("NRO_CGC")).asString();

    QCOMPARE(rotulo("LBL_NomeEntidade")->text(), arquivo.fieldByName(QStringLiteral("DES_TIPOENTIDADE")).asString());
    QCOMPARE(rotulo("LBL_NomeMunicipio")->text(), arquivo.fieldByName(QStringLiteral("DES_MUNICIPIO")).asString());
    // The digits are cut in groups of 2, 3, 3, 4 and 2, so 11222333000181 would read
    // 11.222.333/0001-81.
    QCOMPARE(rotulo("LBL_NumeroCNPJ")->text(),
             QStringLiteral("%1.%2.%3/%4-%5")
                 .arg(cgc.mid(0, 2), cgc.mid(2, 3), cgc.mid(5, 3), cgc.mid(8, 4), cgc.mid(12, 2)));
    QCOMPARE(rotulo("PNL_AnoExercicioProcesso")->text(), QStringLiteral("2026"));
    QCOMPARE(rotulo("PNL_NumeroProcesso")->text(), QStringLiteral("000045"));
    QCOMPARE(rotulo("PNL_DataProcesso")->text(),
             arquivo.fieldByName(QStringLiteral("DAT_PROCESSO")).asDateTime().toString(QStringLiteral("dd/MM/yyyy")));
    QCOMPARE(rotulo("PNL_TipoApuracao")->text(),
             u' ' + arquivo.fieldByName(QStringLiteral("DES_TIPOAPURACAO")).asString());
    QCOMPARE(rotulo("PNL_Modalidade")->text(), u' ' + arquivo.fieldByName(QStringLiteral("DES_MODALIDADE")).asString());
    // Filled up with zeros to six places behind one leading blank: 7 would show as " 000007".
    QCOMPARE(rotulo("PNL_Sequencial")->text(),
             u' '
                 + QString::number(arquivo.fieldByName(QStringLiteral("SEQ_MODALIDADELICITACAO")).asInteger())
                       .rightJustified(6, u'0'));
    // Makes sure the fixture really has no opening date; without this the empty label on the next
    // line would prove nothing about a null date.
    QVERIFY(arquivo.fieldByName(QStringLiteral("DAT_ABERTURAPROP")).isNull());
    QCOMPARE(rotulo("PNL_DataAberturaProposta")->text(), QString());
    // The file stores its line breaks as CR LF while the text control gives back LF alone, so the
    // stored text is converted before it is compared.
    QCOMPARE(controle<QTextEdit>("RCH_Objeto")->toPlainText(),
             u' '
                 + arquivo.fieldByName(QStringLiteral("DES_OBJETO"))
                       .asString()
                       .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    // A blank CNPJ of the body leaves the label as it was; a seven-digit number is shown whole.
    m_driver->click(botao("BBT_Limpar"));
    abreProcesso(1, ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/PL_000046_2026.KRD")));
    QCOMPARE(rotulo("LBL_NumeroCNPJ")->text(), QString());
    // Nothing has been recorded in the open file, so clearing asks no question and no answer is
    // queued for it.
    m_driver->click(botao("BBT_Limpar"));
    abreProcesso(1, ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/PL_1234567_2026.KRD")));
    QCOMPARE(rotulo("PNL_NumeroProcesso")->text(), QStringLiteral("1234567"));
    m_respostas->takeLog();
}

// Takes one quotation from opening to the written file, with a different edge of recording at each
// item: rounding, a quantity over the cap, a price of zero, a total too small to show, and an item
// left out. What was typed is collected again in the table at the end and compared with the file.
void TestVELQPropostas::itemModeFromProcessToProposalFile()
{
    const QString processo = ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/CP_000124_2026.KRD"));
    abreProcesso(0, processo);
    m_respostas->takeLog();
    QTRY_COMPARE(QApplication::focusWidget(), grade("DBG_Item"));

    // The first item is shown with the whole quantity asked for.
    QCOMPARE(controle<QTextEdit>("RCH_Especificacao")->toPlainText(),
             QStringLiteral("Papel alcalino, branco, 210 x 297 mm."));
    QCOMPARE(memo("MED_Quantidade")->text(), QStringLiteral("10,0000"));
    QCOMPARE(memo("MED_ValorUnitario")->text(), QStringLiteral("0,0000"));

    // Item 1: 3 x 0,335 = 1,005, rounded half away from zero; the brand is stored without the blanks
    // around it, while a no-break space is no blank and stays.
    m_driver->recordItem(QStringLiteral("  Chamex\u00A0 "), QStringLiteral("3"), QStringLiteral("0,335"));
    // The total is rounded to cents for each item before it is summed, so the 1,005 already stands
    // as 1,01.
    QCOMPARE(rotulo("PNL_ValorTotal")->text(), QStringLiteral("1,01 "));
    QVERIFY(botao("BBT_Encerrar")->isEnabled());
    QVERIFY(botao("BBT_Relatorio")->isEnabled());
    // Recording moves on by itself: the next item is loaded with its whole quantity of 250 and the
    // focus is in its first field, ready for typing.
    QCOMPARE(QApplication::focusWidget(), controle<QLineEdit>("EDT_Marca"));
    QCOMPARE(memo("MED_Quantidade")->text(), QStringLiteral("250,0000"));

    // Item 2: a quantity above the 250 asked for is taken back, then 2 x 10,125 = 20,25.
    // The brand field drops what Windows-1252 cannot store.
    m_driver->type(controle<QLineEdit>("EDT_Marca"), QStringLiteral("Bic €漢"));
    QCOMPARE(controle<QLineEdit>("EDT_Marca")->text(), QStringLiteral("Bic €"));
    // Leaving the quantity field is what opens the warning, so the answer has to be waiting before
    // the Tab is sent.
    m_respostas->expect(ModalResponder::ok());
    m_driver->type(memo("MED_Quantidade"), QStringLiteral("300"));
    QTest::keyClick(memo("MED_Quantidade"), Qt::Key_Tab);
    QCOMPARE(m_respostas->takeLog(),
             QStringList {Adv + "A quantidade proposta não pode ser maior do que a quantidade licitada."});
    QCOMPARE(memo("MED_Quantidade")->text(), QStringLiteral("250,0000"));
    // The field takes the focus back and selects its whole text after the box has closed. Both are
    // waited for, because the "2" typed next has to replace the selected 250,0000; without the
    // selection it would be added to it.
    QTRY_COMPARE(QApplication::focusWidget(), memo("MED_Quantidade"));
    QTRY_COMPARE(memo("MED_Quantidade")->selectedText(), QStringLiteral("250,0000"));
    QTest::keyClicks(memo("MED_Quantidade"), QStringLiteral("2"));
    m_driver->type(memo("MED_ValorUnitario"), QStringLiteral("10,125"));
    m_driver->click(botao("BBT_Gravar"));
    // 1,01 from the first item and 20,25 from this one.
    QCOMPARE(rotulo("PNL_ValorTotal")->text(), QStringLiteral("21,26 "));

    // Item 3: a zero price asks; Cancelar records nothing, Ok records the price and a zero total.
    m_respostas->expect(ModalResponder::cancelar());
    // Cancelar leaves the record on item 3 with the focus in the price, and the typed values stay
    // in the fields. That is why the second try just clicks BBT_Gravar without typing anything
    // again.
    m_driver->recordItem(QStringLiteral("HP"), QStringLiteral("1"), QStringLiteral("0"));
    QCOMPARE(m_respostas->takeLog(), QStringList {Con + ZeroConfirma});
    QCOMPARE(QApplication::focusWidget(), memo("MED_ValorUnitario"));
    QCOMPARE(dataSet("CDS_Processo")->fieldByName(QStringLiteral("NRO_ITEM")).asInteger(), 3);
    m_respostas->expect(ModalResponder::ok());
    m_driver->click(botao("BBT_Gravar"));
    QCOMPARE(m_respostas->takeLog(), QStringList {Con + ZeroConfirma});
    QCOMPARE(dataSet("CDS_Processo")->fieldByName(QStringLiteral("NRO_ITEM")).asInteger(), 4);

    // Item 4: a zero quantity is refused; 7 x 0,0001 = 0,0007 is recorded as 0,00.
    m_respostas->expect(ModalResponder::ok());
    // The refusal keeps item 4 current, and the next recordItem() types all its fields anew. The
    // third call of expect() in this part is for the refusal alone; the accepted values open no
    // box.
    m_driver->recordItem(QStringLiteral("Tilibra"), QStringLiteral("0"), QStringLiteral("1"));
    QCOMPARE(m_respostas->takeLog().last(), Err + "A quantidade deve ser maior que 0 ( zero ).");
    m_driver->recordItem(QStringLiteral("Tilibra"), QStringLiteral("7"), QStringLiteral("0,0001"));

    // Item 5 stays without a proposal: "Encerrar" asks; Cancelar writes nothing.
    const QString nome = QStringLiteral("CP_000124_2026_") + CnpjValido + QStringLiteral(".PRO");
    const QString proposta = QDir(m_pasta->path()).filePath(nome);
    // A missing item is a question in item mode and not a refusal: Cancelar goes back to the
    // window with no file written, and Ok below goes on to write.
    m_respostas->expect(ModalResponder::cancelar());
    m_driver->click(botao("BBT_Encerrar"));
    QCOMPARE(m_respostas->takeLog(), QStringList {Con + SemPropostas});
    QVERIFY(!QFile::exists(proposta));
    QVERIFY(janela()->isVisible());

    // Two boxes follow one click, first the question about the item without a proposal and then
    // the message that the file was written. The answers are used in the order they are queued.
    m_respostas->expect(ModalResponder::ok());
    m_respostas->expect(ModalResponder::ok());
    m_driver->click(botao("BBT_Encerrar"));
    QCOMPARE(m_respostas->takeLog(), (QStringList {Con + SemPropostas, Inf + gravado(nome)}));
    QTRY_VERIFY(!janela()->isVisible());

    // Item number to brand, quantity, unit price and rounded total. Item 3 is a recorded proposal
    // with price and total zero, while item 5 is left out of the table because it has no proposal.
    const QHash<int, Proposal> propostas {
        {1, {QStringLiteral("Chamex\u00A0"), 3, 0.335, 1.01}},
        {2, {QStringLiteral("Bic €"), 2, 10.125, 20.25}},
        {3, {QStringLiteral("HP"), 1, 0, 0}},
        {4, {QStringLiteral("Tilibra"), 7, 0.0001, 0}},
    };
    // The comparison describes a difference in words, so an empty text is the success and the text
    // itself becomes the failure message.
    const QString diferenca
        = ProcessFiles::compareProposalFile(proposta, processo, CnpjValido, NomeFornecedor, propostas);
    QVERIFY2(diferenca.isEmpty(), qPrintable(diferenca));
    const QString historia
        = ProcessFiles::compareStoredHistory(proposta, processo, ProcessFiles::rowsInItemOrder(processo));
    QVERIFY2(historia.isEmpty(), qPrintable(historia));
    // The same steps give the same bytes on every system the program runs on (the Windows build's tests too).
    QFile esperado(QStringLiteral(TEST_FIXTURES_DIR "/gravados/") + nome);
    QVERIFY(esperado.open(QIODevice::ReadOnly));
    QFile escrito(proposta);
    QVERIFY(escrito.open(QIODevice::ReadOnly));
    QVERIFY(escrito.readAll() == esperado.readAll());
}

// Tries the cap at its exact edge. The field works with four decimals, so 10,0001 is the smallest
// step above the 10 asked for.
void TestVELQPropostas::quantityIsCappedByTheProcess()
{
    abreProcesso(0, ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/CP_000124_2026.KRD")));
    m_respostas->takeLog();
    auto* quantidade = memo("MED_Quantidade");

    // Equal to the 10 asked for: accepted silently.
    m_driver->type(quantidade, QStringLiteral("10"));
    QTest::keyClick(quantidade, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), memo("MED_ValorUnitario"));
    QVERIFY(m_respostas->log().isEmpty());

    // One ten-thousandth more: warned, shown as the quantity asked for, wholly selected.
    m_respostas->expect(ModalResponder::ok());
    m_driver->type(quantidade, QStringLiteral("10,0001"));
    QTest::keyClick(quantidade, Qt::Key_Tab);
    QCOMPARE(m_respostas->takeLog(),
             QStringList {Adv + "A quantidade proposta não pode ser maior do que a quantidade licitada."});
    QCOMPARE(quantidade->text(), QStringLiteral("10,0000"));
    QTRY_COMPARE(QApplication::focusWidget(), quantidade);
    QTRY_COMPARE(quantidade->selectedText(), quantidade->text());
    // The property is compared as well as the text shown, so that the value behind the field is
    // known to be back at the cap too.
    QCOMPARE(quantidade->ValueText, QStringLiteral("10,0000"));
}

// The press on "Gravar" moves the focus out of an over-cap quantity, and the warning opens before the press
// reaches the button: the user answers the box in between, so the click is lost and the button is not left
// held down, waiting for a release that would record.
void TestVELQPropostas::clickAnsweredByAWarningIsDropped()
{
    abreProcesso(0, ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/CP_000124_2026.KRD")));
    m_respostas->takeLog();
    auto* quantidade = memo("MED_Quantidade");
    QPushButton* gravar = botao("BBT_Gravar");

    // The price is typed first on purpose of order: the quantity must be the last field entered,
    // so that the focus leaves it at the click on BBT_Gravar.
    m_driver->type(memo("MED_ValorUnitario"), QStringLiteral("1"));
    m_driver->type(quantidade, QStringLiteral("11"));
    m_respostas->expect(ModalResponder::ok());
    m_driver->click(gravar);
    QCOMPARE(m_respostas->takeLog(),
             QStringList {Adv + "A quantidade proposta não pode ser maior do que a quantidade licitada."});
    // Besides the state of the button itself, the disabled BBT_Encerrar shows that nothing was
    // recorded, since the first recorded proposal enables it.
    QVERIFY(!gravar->isDown());
    QVERIFY(!botao("BBT_Encerrar")->isEnabled());
    QTRY_COMPARE(QApplication::focusWidget(), quantidade);
    QCOMPARE(quantidade->text(), QStringLiteral("10,0000"));

    // The next click is an ordinary one and records.
    m_driver->click(gravar);
    QVERIFY(!gravar->isDown());
    QVERIFY(botao("BBT_Encerrar")->isEnabled());
    // The capped quantity is what gets recorded, 10 x 1,00, and not the 11 that was typed.
    QCOMPARE(rotulo("PNL_ValorTotal")->text(), QStringLiteral("10,00 "));
}

// Starts in the last lot so that the way round the end is seen: from lot 12 the view passes to lot
// 1, then to lot 2, and back to lot 12. The total and the item grid follow the lot in view, while
// the proposals of all lots go into one file.
void TestVELQPropostas::lotModeRecordsLotByLot()
{
    const QString processo = ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/CP_000123_2026.KRD"));
    abreProcesso(0, processo);
    m_respostas->takeLog();
    ClientDataSet* itens = dataSet("CDS_Processo");

    // Lot 12 is described by its item 5, the lower of its two items.
    QCOMPARE(lotes().size(), 3);
    QVERIFY(lotes().at(2).startsWith(QStringLiteral("12 ")));
    QTRY_COMPARE(QApplication::focusWidget(), grade("DBG_Lote"));
    QCOMPARE(itens->filter(), QStringLiteral("NRO_LOTE = 1"));
    QCOMPARE(itens->recordCount(), 3);

    // The grid row counts from 0, so row 2 is lot 12. Choosing a lot changes the filter of the
    // items but does not yet enter one, and BBT_Gravar stays disabled.
    m_driver->clickRow(grade("DBG_Lote"), 2);
    QCOMPARE(itens->filter(), QStringLiteral("NRO_LOTE = 12"));
    QCOMPARE(itens->recordCount(), 2);
    QVERIFY(!botao("BBT_Gravar")->isEnabled());

    // Entering the item grid fills the panel; the quantity is the one asked for, read-only.
    m_driver->clickRow(grade("DBG_Item"), 0);
    QVERIFY(botao("BBT_Gravar")->isEnabled());
    // Read before recording, because recordItem() leaves the next item current. By lot the
    // quantity cannot be typed, so a null text is passed for it and the amount asked for is what
    // the file should hold.
    const double pedida5 = itens->fieldByName(QStringLiteral("QTD_PRODUTO")).asFloat();
    QCOMPARE(rotulo("PNL_Quantidade")->text().back(), u' ');
    m_driver->recordItem(QStringLiteral("Marca 5"), QString(), QStringLiteral("2"));
    QCOMPARE(itens->fieldByName(QStringLiteral("NRO_ITEM")).asInteger(), 6);
    const double pedida6 = itens->fieldByName(QStringLiteral("QTD_PRODUTO")).asFloat();
    m_driver->recordItem(QStringLiteral("Marca 6"), QString(), QStringLiteral("3"));

    // After the last item of the last lot, the first lot comes in view, with its own total.
    QCOMPARE(itens->filter(), QStringLiteral("NRO_LOTE = 1"));
    QCOMPARE(itens->recNo(), 1);
    // The buttons follow different things here: the report depends on the total of the lot in
    // view, which is zero again, while BBT_Encerrar stays usable as long as something was recorded
    // in any lot.
    QCOMPARE(rotulo("PNL_ValorTotal")->text(), QStringLiteral("0,00 "));
    QVERIFY(!botao("BBT_Relatorio")->isEnabled());
    QVERIFY(botao("BBT_Encerrar")->isEnabled());

    QHash<int, Proposal> propostas {
        {5, {QStringLiteral("Marca 5"), pedida5, 2, pedida5 * 2}},
        {6, {QStringLiteral("Marca 6"), pedida6, 3, pedida6 * 3}},
    };
    // Lot 1 (three items), then lot 2 (one item) follow by themselves.
    for (int i = 0; i < 4; ++i) {
        // Number and quantity are taken from the current record before each recording moves it on.
        // Three passes finish lot 1 and the fourth lot 2, without a click on a grid in between.
        const int item = static_cast<int>(itens->fieldByName(QStringLiteral("NRO_ITEM")).asInteger());
        const double pedida = itens->fieldByName(QStringLiteral("QTD_PRODUTO")).asFloat();
        m_driver->recordItem(QStringLiteral("Marca %1").arg(item), QString(), QStringLiteral("1,5"));
        propostas.insert(item, {QStringLiteral("Marca %1").arg(item), pedida, 1.5, pedida * 1.5});
    }
    QCOMPARE(itens->filter(), QStringLiteral("NRO_LOTE = 12"));

    // Every lot complete: written without a question.
    const QString nome = QStringLiteral("CP_000123_2026_") + CnpjValido + QStringLiteral(".PRO");
    // The one answer is for the message that the file was written; a question about missing items
    // would use it up and the log would differ.
    m_respostas->expect(ModalResponder::ok());
    m_driver->click(botao("BBT_Encerrar"));
    QCOMPARE(m_respostas->takeLog(), QStringList {Inf + gravado(nome)});
    QTRY_VERIFY(!janela()->isVisible());
    const QString diferenca = ProcessFiles::compareProposalFile(QDir(m_pasta->path()).filePath(nome), processo,
                                                                CnpjValido, NomeFornecedor, propostas);
    QVERIFY2(diferenca.isEmpty(), qPrintable(diferenca));
    // As stored: the process file's rows as loaded, each replaced once by the supplier's pass in item order; the
    // proposals went into those versions.
    const QString historia = ProcessFiles::compareStoredHistory(QDir(m_pasta->path()).filePath(nome), processo,
                                                                ProcessFiles::rowsInItemOrder(processo));
    QVERIFY2(historia.isEmpty(), qPrintable(historia));
}

// By lot a proposal has to cover a lot entirely or not at all. The test records one item of a lot,
// then completes that lot and begins the other three, and checks which lots the refusal names each
// time.
void TestVELQPropostas::incompleteLotsRefuseTheClosing()
{
    const QString processo
        = ProcessFiles::withLots(m_pasta->path(), {2, 3, 5, 12}, QStringLiteral("CP_000125_2026.KRD"));
    abreProcesso(0, processo);
    m_respostas->takeLog();
    ClientDataSet* itens = dataSet("CDS_Processo");
    const QString nome = QDir(m_pasta->path()).filePath(QStringLiteral("CP_000125_2026_") + CnpjValido + ".PRO");

    // Enters a lot by its grid row and then its first item, which is needed because BBT_Gravar is
    // off until the item grid has been entered.
    auto gravaPrimeiroDoLote = [&](int linhaLote) {
        m_driver->clickRow(grade("DBG_Lote"), linhaLote);
        m_driver->clickRow(grade("DBG_Item"), 0);
        m_driver->recordItem(QStringLiteral("Marca"), QString(), QStringLiteral("1"));
    };

    // Row 1 is lot 3. The refusal names this lot alone, although lots 2, 5 and 12 have no
    // proposals either: a lot that was not begun is no obstacle.
    gravaPrimeiroDoLote(1);
    m_respostas->expect(ModalResponder::ok());
    m_driver->click(botao("BBT_Encerrar"));
    // Lots are named with four digits, 3 as "0003-", and one lot takes the singular wording.
    QCOMPARE(m_respostas->takeLog(), QStringList {Adv + lotesIncompletos(QStringLiteral("0003-"), false)});
    QVERIFY(!QFile::exists(nome));
    // The check covered every lot; the items are filtered to the same lot again, from its first item.
    QCOMPARE(itens->filter(), QStringLiteral("NRO_LOTE = 3"));
    QVERIFY(itens->filtered());
    QCOMPARE(itens->recNo(), 1);
    QCOMPARE(controle<QLineEdit>("EDT_Marca")->text(), QStringLiteral("Marca"));

    // Completes lot 3, which then drops out of the message. The first items of lots 2, 5 and 12
    // leave those three begun and unfinished, so the plural wording lists them in ascending order.
    m_driver->clickRow(grade("DBG_Item"), 1);
    m_driver->recordItem(QStringLiteral("Marca"), QString(), QStringLiteral("1"));
    gravaPrimeiroDoLote(0);
    gravaPrimeiroDoLote(2);
    gravaPrimeiroDoLote(3);
    m_respostas->expect(ModalResponder::ok());
    m_driver->click(botao("BBT_Encerrar"));
    QCOMPARE(m_respostas->takeLog(), QStringList {Adv + lotesIncompletos(QStringLiteral("0002-0005-0012-"), true)});
    QVERIFY(!QFile::exists(nome));
    QVERIFY(janela()->isVisible());
}

void TestVELQPropostas::reopenedCnpfProposalFileIsWrittenBack()
{
    const QString arquivo
        = ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("propostas/CP_000124_2026_52998224725.PRO"));
    // The program writes back over the file it opened, so the state to compare with has to be set
    // aside beforehand.
    QFile::copy(arquivo, arquivo + QStringLiteral(".original"));

    // "Abrir Propostas" needs only a purpose: the supplier comes from the file.
    m_driver->choose(controle<QComboBox>("CMB_Finalidade"), 0);
    m_driver->open(botao("BBT_Proposta"), arquivo);
    QCOMPARE(m_respostas->takeLog(), QStringList {Dialogo + "Cotação de Preços - Propostas (CP_*.PRO)"});
    QCOMPARE(controle<QComboBox>("CMB_Identificacao")->currentIndex(), 0);
    QCOMPARE(rotulo("STT_CodigoNacional")->text(), QStringLiteral(" C N P F"));
    QCOMPARE(rotulo("STT_NomeFornecedor")->text(), QStringLiteral(" Nome"));
    QCOMPARE(controle<MaskedEdit>("MSK_CodigoNacional")->maskedText(), QStringLiteral("52998224725"));
    QVERIFY(!controle<QLineEdit>("EDT_NomeFornecedor")->text().isEmpty());
    QVERIFY(botao("BBT_Relatorio")->isEnabled());
    QVERIFY(botao("BBT_Encerrar")->isEnabled());
    QVERIFY(!botao("BBT_GravarFornecedor")->isEnabled());
    // The supplier is the file's: locked as after "Confirmar".
    QVERIFY(!controle<QWidget>("PNL_Chave1")->isEnabled());
    // The first record's stored brand is in its field at once, so the file's proposals can be
    // changed like ones just typed.
    QCOMPARE(controle<QLineEdit>("EDT_Marca")->text(), dataSet("CDS_Processo")->fieldByName("DES_MARCA").asString());

    // Every item proposed: written back under the same name, in its folder, without a question.
    m_respostas->expect(ModalResponder::ok());
    m_driver->click(botao("BBT_Encerrar"));
    QCOMPARE(m_respostas->takeLog(), QStringList {Inf + gravado(QStringLiteral("CP_000124_2026_52998224725.PRO"))});
    QTRY_VERIFY(!janela()->isVisible());

    ClientDataSet original;
    original.loadFromFile(arquivo + QStringLiteral(".original"));
    original.first();
    // The copy set aside stands in for the process file and the table of typed proposals is empty,
    // so the written file is expected to hold what the copy holds.
    const QString diferenca = ProcessFiles::compareProposalFile(
        arquivo, arquivo + QStringLiteral(".original"), QStringLiteral("52998224725"),
        original.fieldByName(QStringLiteral("DES_NOME")).asString(), {});
    QVERIFY2(diferenca.isEmpty(), qPrintable(diferenca));
    // Nothing was edited: the file is written back as it was, byte for byte.
    QFile escrito(arquivo);
    // Stricter than the comparison of fields above: a reopened file that nobody edited gets no new
    // record versions, not even when BBT_Encerrar writes it.
    QFile anterior(arquivo + QStringLiteral(".original"));
    QVERIFY(escrito.open(QIODevice::ReadOnly) && anterior.open(QIODevice::ReadOnly));
    QCOMPARE(escrito.readAll(), anterior.readAll());
}

void TestVELQPropostas::reopenedProposalWithIncompleteLot()
{
    // The fixture's supplier number fails the CNPJ check digits and would be refused: a valid one is put in.
    const QString arquivo
        = ProcessFiles::withText(m_pasta->path(), QStringLiteral("propostas/PL_000045_2026_12123123000199.PRO"),
                                 QStringLiteral("NRO_FORNECEDOR"), CnpjValido, false,
                                 QStringLiteral("PL_000045_2026_") + CnpjValido + QStringLiteral(".PRO"));
    // Read and closed before the window opens the file; the same QFile is opened again at the end
    // to show that the refused closing wrote nothing.
    QFile antes(arquivo);
    QVERIFY(antes.open(QIODevice::ReadOnly));
    const QByteArray bytes = antes.readAll();
    antes.close();

    m_driver->choose(controle<QComboBox>("CMB_Finalidade"), 1);
    m_driver->open(botao("BBT_Proposta"), arquivo);
    QCOMPARE(controle<QComboBox>("CMB_Identificacao")->currentIndex(), 1);
    // Lot 1 is fully proposed: 6570,00 + 3300,75.
    QCOMPARE(rotulo("PNL_ValorTotal")->text(), QStringLiteral("9.870,75 "));
    m_respostas->expect(ModalResponder::ok());
    m_driver->click(botao("BBT_Encerrar"));
    // The opening's entry was not taken from the log, so both entries are compared together. Lot 2
    // has some proposals but not all, and the fixture alone is enough to bring the refusal,
    // without anything being recorded in the test.
    QCOMPARE(m_respostas->takeLog(),
             (QStringList {Dialogo + "Processo Licitatório - Propostas (PL_*.PRO)",
                           Adv + lotesIncompletos(QStringLiteral("0002-"), false)}));
    QVERIFY(antes.open(QIODevice::ReadOnly));
    QCOMPARE(antes.readAll(), bytes);
}

void TestVELQPropostas::reportOfAFileWithoutProposalsHasItsHeader()
{
    // A proposal file whose items keep their totals but have no proposed quantity: the button
    // follows the running total, while the report lists only items with a quantity.
    ClientDataSet dados;
    dados.loadFromFile(QStringLiteral(TEST_FIXTURES_DIR "/propostas/CP_000124_2026_52998224725.PRO"));
    // Each record is changed and posted on its own. The totals are left in place, which is what
    // keeps the report button enabled while the report has no item to list.
    for (dados.first(); !dados.eof(); dados.next()) {
        dados.edit();
        dados.fieldByName(QStringLiteral("QTD_PROPOSTA")).clear();
        dados.post();
    }
    const QString arquivo = QDir(m_pasta->path()).filePath(QStringLiteral("CP_000124_2026_52998224725.PRO"));
    dados.saveToFile(arquivo);

    m_driver->choose(controle<QComboBox>("CMB_Finalidade"), 0);
    m_driver->open(botao("BBT_Proposta"), arquivo);
    QVERIFY(botao("BBT_Relatorio")->isEnabled());
    ReportDocument relatorio;
    // The parameter janela hides the member function of that name, so the main window is reached
    // through m_driver. The document is copied while the preview is open, because the checks run
    // after it has been closed.
    m_respostas->expect([&](QWidget* janela) {
        if (const auto* previa = m_driver->window()->findChild<ReportPreview*>())
            relatorio = previa->document();
        ModalResponder::closeWindow()(janela);
    });
    m_driver->click(botao("BBT_Relatorio"));
    // Shows that the preview did open. Had it not, the document would have stayed empty, and the
    // page checked next would not exist.
    QVERIFY(!m_respostas->pending());

    QCOMPARE(relatorio.pageCount(), 1);
    const ReportPage& pagina = relatorio.pages.front();
    // No item line and a total of 0,00, although the file still has totals: the report adds up the
    // items it lists.
    QVERIFY(pagina.itemsNamed(QStringLiteral("QRT_NRO_Item")).empty());
    QCOMPARE(pagina.findItem(QStringLiteral("QRL_ValorTotalProposta"))->text(), QStringLiteral("0,00"));
    // The headers show the file's process and supplier, as the window does.
    QCOMPARE(pagina.findItem(QStringLiteral("QRT_DES_TipoEntidade"))->text(),
             rotulo("LBL_NomeEntidade")->text().trimmed());
    QCOMPARE(pagina.findItem(QStringLiteral("QRT_NRO_CGC"))->text(), QStringLiteral("46.523.015/0001-35"));
    QCOMPARE(pagina.findItem(QStringLiteral("QRE_NRO_Processo"))->text(), QStringLiteral("000124 / 2026"));
    QCOMPARE(pagina.findItem(QStringLiteral("QRT_DAT_Processo"))->text(), QStringLiteral("10/02/2026"));
    QCOMPARE(pagina.findItem(QStringLiteral("QRT_DES_TipoApuracao"))->text(), QStringLiteral("POR ITEM"));
    QVERIFY(
        pagina.findItem(QStringLiteral("QRT_DES_Objeto"))->text().startsWith(QStringLiteral("Aquisição de material")));
    QCOMPARE(pagina.findItem(QStringLiteral("QRT_COD_Fornecedor"))->text(), QStringLiteral("52998224725"));
    QCOMPARE(pagina.findItem(QStringLiteral("QRT_DES_Fornecedor"))->text(),
             controle<QLineEdit>("EDT_NomeFornecedor")->text());
}

// A proposal file with a change log, reopened, completed and closed: its 10 stored rows and 5 log entries stay
// as they were, and the two items proposed now follow as new versions of their latest ones.
void TestVELQPropostas::reopenedProposalKeepsItsHistory()
{
    // The fixture's supplier fails its check digits: a copy names a valid one, rows and log untouched.
    const QString nome = QStringLiteral("PL_000045_2026_") + CnpjValido + QStringLiteral(".PRO");
    const QString arquivo = ProcessFiles::withStoredSupplier(
        m_pasta->path(), QStringLiteral("propostas/PL_000045_2026_12123123000199.PRO"), CnpjValido, nome);
    const QString original = arquivo + QStringLiteral(".original");
    QVERIFY(QFile::copy(arquivo, original));
    // Checks the preparation itself: compared with the fixture, the copy should differ in the
    // supplier number. The part of the text before the first comma is cut off, so the place of the
    // difference is not compared.
    QCOMPARE(ProcessFiles::compareStoredHistory(
                 original, QStringLiteral(TEST_FIXTURES_DIR "/propostas/PL_000045_2026_12123123000199.PRO"), {})
                 .section(u',', 1),
             QStringLiteral(" NRO_FORNECEDOR: \"%1\" instead of \"12123123000199\" as loaded").arg(CnpjValido));

    m_driver->choose(controle<QComboBox>("CMB_Finalidade"), 1);
    m_driver->open(botao("BBT_Proposta"), arquivo);
    m_respostas->takeLog();
    ClientDataSet* itens = dataSet("CDS_Processo");
    // Rows count from 0: lot row 1 is lot 2 and item row 1 is item 4. After item 4 is recorded,
    // item 5 comes by itself and completes the lot, so the closing is not refused.
    m_driver->clickRow(grade("DBG_Lote"), 1);
    QCOMPARE(itens->filter(), QStringLiteral("NRO_LOTE = 2"));
    m_driver->clickRow(grade("DBG_Item"), 1);
    QCOMPARE(itens->fieldByName(QStringLiteral("NRO_ITEM")).asInteger(), 4);
    m_driver->recordItem(QStringLiteral("Marca 4"), QString(), QStringLiteral("2,5"));
    QCOMPARE(itens->fieldByName(QStringLiteral("NRO_ITEM")).asInteger(), 5);
    m_driver->recordItem(QStringLiteral("Marca 5"), QString(), QStringLiteral("1,25"));

    m_respostas->expect(ModalResponder::ok());
    m_driver->click(botao("BBT_Encerrar"));
    QCOMPARE(m_respostas->takeLog(), QStringList {Inf + gravado(nome)});
    QTRY_VERIFY(!janela()->isVisible());

    // Item 4 is stored row 7, item 5 row 10 (the versions the file made): replaced by rows 11 and 12.
    const QString historia = ProcessFiles::compareStoredHistory(arquivo, original, {7, 10});
    QVERIFY2(historia.isEmpty(), qPrintable(historia));
    ClientDataSet lido;
    lido.loadFromFile(arquivo);
    // The data set shows the latest version of each item, so locate() finds the row just recorded
    // and not the older versions that are still in the file.
    QVERIFY(lido.locate(QStringLiteral("NRO_ITEM"), 5));
    QCOMPARE(lido.fieldByName(QStringLiteral("DES_MARCA")).asString(), QStringLiteral("Marca 5"));
    QCOMPARE(lido.fieldByName(QStringLiteral("VLR_PROPOSTA")).asFloat(), 1.25);
    // No quantity was typed, since lot mode takes the one asked for, and 80 is that quantity for
    // item 5.
    QCOMPARE(lido.fieldByName(QStringLiteral("QTD_PROPOSTA")).asFloat(), 80.0);
    QCOMPARE(lido.fieldByName(QStringLiteral("NRO_FORNECEDOR")).asString(), CnpjValido);
    // The especificação, stored as "not changed", reads as the version it replaces.
    ClientDataSet antes;
    antes.loadFromFile(original);
    QVERIFY(antes.locate(QStringLiteral("NRO_ITEM"), 5));
    QVERIFY(!antes.fieldByName(QStringLiteral("DES_ESPECIFICACAO")).asString().isEmpty());
    QCOMPARE(lido.fieldByName(QStringLiteral("DES_ESPECIFICACAO")).asString(),
             antes.fieldByName(QStringLiteral("DES_ESPECIFICACAO")).asString());
}

// Two kinds of failure are told apart by the start of mensagem: Err marks the program's own
// message dialog, and "VELQRegistraPropostas | " the message box that shows an exception. The
// start is enough, because the rest of an exception text is not pinned down here.
void TestVELQPropostas::unusableFileChangesNothing_data()
{
    QTest::addColumn<int>("finalidade");
    QTest::addColumn<QString>("valido");
    QTest::addColumn<bool>("proposta");
    QTest::addColumn<QString>("invalido");
    QTest::addColumn<QString>("mensagem"); // start of the message shown

    QTest::newRow("item grid field of the wrong kind")
        << 1 << "processos/PL_000045_2026.KRD" << false << "invalidos/PL_000047_2026.KRD"
        << Err + "O arquivo PL_000047_2026.KRD não pode ser aberto.";
    QTest::newRow("field of the purpose missing")
        << 0 << "processos/CP_000123_2026.KRD" << false << "invalidos/CP_000048_2026.KRD"
        << "VELQRegistraPropostas | ";
    QTest::newRow("cut file") << 1 << "processos/PL_000045_2026.KRD" << false << "invalidos/PL_000049_2026.KRD"
                              << "VELQRegistraPropostas | ";
    // The supplier number becomes part of the name under which a proposal file is written, so one
    // that holds a path has to be refused at the opening. The test also looks for the file such a
    // name would lead to.
    QTest::newRow("supplier number that is a path")
        << 0 << "processos/CP_000123_2026.KRD" << true << "invalidos/CP_000124_2026_x.PRO"
        << Err + "O número do fornecedor \"../../tmp/x\" não é válido";
}

// Opens a usable file, records a price so that there is work to lose, and takes the state of the
// data and labels before and after the failed opening.
void TestVELQPropostas::unusableFileChangesNothing()
{
    QFETCH(int, finalidade);
    QFETCH(QString, valido);
    QFETCH(bool, proposta);
    QFETCH(QString, invalido);
    QFETCH(QString, mensagem);

    abreProcesso(finalidade, ProcessFiles::copyFixture(m_pasta->path(), valido));
    // Enters the item grid first, which a file opened by lot needs before it can record, and which
    // does no harm by item.
    m_driver->clickRow(grade("DBG_Item"), 0);
    m_driver->recordItem(QStringLiteral("Marca"), QString(), QStringLiteral("12,5"));
    m_respostas->takeLog();

    ClientDataSet* itens = dataSet("CDS_Processo");
    const QStringList lotesAntes = lotes();
    const QString filtro = itens->filter();
    const int registros = itens->recordCount();
    const int atual = itens->recNo();
    QStringList telaAntes;
    for (const char* nome :
         {"LBL_NomeEntidade", "LBL_NumeroCNPJ", "PNL_NumeroProcesso", "PNL_TipoApuracao", "PNL_ValorTotal"})
        telaAntes << rotulo(nome)->text();

    const QString caminho = ProcessFiles::copyFixture(m_pasta->path(), invalido);
    m_respostas->expect(ModalResponder::openFile(caminho));
    // Each kind of message has its own button to press: ok() looks for the button of the program's
    // dialog, acknowledge() for the Ok of a QMessageBox. With the wrong one the window would just
    // be closed.
    m_respostas->expect(mensagem.startsWith(Err) ? ModalResponder::ok() : ModalResponder::acknowledge());
    m_driver->click(botao(proposta ? "BBT_Proposta" : "BBT_Arquivo"));
    const QStringList log = m_respostas->takeLog();
    // The dialog and the error, and no question about discarding in between, although a proposal
    // was recorded: a file that cannot be opened is refused before the user is asked to give
    // anything up.
    QCOMPARE(log.size(), 2);
    QVERIFY2(log.at(1).startsWith(mensagem), qPrintable(log.at(1)));

    // Filter, count and position are compared besides the lots, since an opening that failed
    // halfway could leave the right records with another lot or item in view.
    QCOMPARE(lotes(), lotesAntes);
    QCOMPARE(itens->filter(), filtro);
    QCOMPARE(itens->recordCount(), registros);
    QCOMPARE(itens->recNo(), atual);
    QStringList telaDepois;
    for (const char* nome :
         {"LBL_NomeEntidade", "LBL_NumeroCNPJ", "PNL_NumeroProcesso", "PNL_TipoApuracao", "PNL_ValorTotal"})
        telaDepois << rotulo(nome)->text();
    QCOMPARE(telaDepois, telaAntes);
    QCOMPARE(controle<MaskedEdit>("MSK_CodigoNacional")->maskedText(), CnpjValido);
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/x.PRO")));
}

// The values are the fixture's own number and year with a minus sign, so the field still holds a
// proper integer and the sign is the sole reason for the refusal.
void TestVELQPropostas::negativeNumberOrYearRefusedAtOpening_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<int>("valor");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("quotation number") << "NRO_COTACAO" << -124
                                      << "O número do processo (NRO_COTACAO = -124) é negativo";
    QTest::newRow("year") << "ANO_EXERCICIO" << -2026 << "O ano do exercício (ANO_EXERCICIO = -2026) é negativo";
}

// No proposal file can be named after a negative number or year: the file is refused when it is opened, with the
// file open until then kept as it was, and not after every proposal was typed, at "Encerrar".
void TestVELQPropostas::negativeNumberOrYearRefusedAtOpening()
{
    QFETCH(QString, campo);
    QFETCH(int, valor);
    QFETCH(QString, mensagem);
    ClientDataSet dados;
    dados.loadFromFile(QStringLiteral(TEST_FIXTURES_DIR "/processos/CP_000124_2026.KRD"));
    // The field is changed in every record, so the refusal does not depend on which record is read
    // for the header.
    for (dados.first(); !dados.eof(); dados.next()) {
        dados.edit();
        dados.fieldByName(campo).setAsInteger(valor);
        dados.post();
    }
    // Saved under a number of its own, 000999, so the name in the message shows which file it
    // speaks of.
    const QString negativo = QDir(m_pasta->path()).filePath(QStringLiteral("CP_000999_2026.KRD"));
    dados.saveToFile(negativo);

    // A good file is opened first, because the rule under test has two sides: the bad one is
    // refused, and the number, year and items of the good one stay on show.
    abreProcesso(0, ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/CP_000123_2026.KRD")));
    m_respostas->takeLog();
    const QString numero = rotulo("PNL_NumeroProcesso")->text();
    const QString ano = rotulo("PNL_AnoExercicioProcesso")->text();
    const int registros = dataSet("CDS_Processo")->recordCount();

    m_respostas->expect(ModalResponder::openFile(negativo));
    m_respostas->expect(ModalResponder::ok());
    m_driver->click(botao("BBT_Arquivo"));
    const QStringList log = m_respostas->takeLog();
    QCOMPARE(log.size(), 2);
    // The message has a first line common to such refusals and a second with the field and its
    // value. The comparison ends at the reason and leaves open what may follow it.
    QVERIFY2(
        log.at(1).startsWith(Err + QStringLiteral("O arquivo CP_000999_2026.KRD não pode ser aberto.\n") + mensagem),
        qPrintable(log.at(1)));
    QCOMPARE(rotulo("PNL_NumeroProcesso")->text(), numero);
    QCOMPARE(rotulo("PNL_AnoExercicioProcesso")->text(), ano);
    QCOMPARE(dataSet("CDS_Processo")->recordCount(), registros);
}

// Goes from a file by lot, with a lot chosen and a price recorded, to one by item, and then to a
// proposal file. Filter, lot list, panel, total and supplier each have to come from the file
// opened last.
void TestVELQPropostas::secondOpeningLeavesNothingOfTheFirst()
{
    abreProcesso(0, ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/CP_000123_2026.KRD")));
    m_driver->clickRow(grade("DBG_Lote"), 2);
    m_driver->clickRow(grade("DBG_Item"), 0);
    m_driver->recordItem(QStringLiteral("Marca"), QString(), QStringLiteral("5"));
    m_respostas->takeLog();

    const QString segundo = ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/CP_000124_2026.KRD"));
    m_respostas->expect(ModalResponder::openFile(segundo));
    // The question comes after the file has been chosen and not at the click on the button, which
    // is why it is second in the queue and in the log.
    m_respostas->expect(ModalResponder::ok());
    m_driver->click(botao("BBT_Arquivo"));
    QCOMPARE(m_respostas->takeLog(), (QStringList {Dialogo + "Cotação de Preços (CP_*.KRD)", Descartar}));
    ClientDataSet* itens = dataSet("CDS_Processo");
    // The first file left the filter on lot 12. If it had stayed on, items of the second file
    // would be missing from the count of 5.
    QVERIFY(!itens->filtered());
    QCOMPARE(itens->filter(), QString());
    QCOMPARE(itens->recordCount(), 5);
    QCOMPARE(lotes(), (QStringList {QStringLiteral("1 LOTE ÚNICO"), QStringLiteral("2 SEGUNDO LOTE")}));
    QVERIFY(controle<QFrame>("PNL_Lote")->isHidden());
    QCOMPARE(rotulo("PNL_NumeroProcesso")->text(), QStringLiteral("000124"));
    QCOMPARE(rotulo("PNL_ValorTotal")->text(), QStringLiteral("0,00 "));
    for (int linha = 0; linha < itens->recordCount(); ++linha) {
        // Record numbers start at 1 and the loop at 0. Each record is visited because the supplier
        // is stored in every one of them, and a price left over from the first file could be in
        // any.
        itens->setRecNo(linha + 1);
        QCOMPARE(itens->fieldByName(QStringLiteral("NRO_FORNECEDOR")).asString(), CnpjValido);
        QCOMPARE(itens->fieldByName(QStringLiteral("DES_NOME")).asString(), NomeFornecedor);
        QCOMPARE(itens->fieldByName(QStringLiteral("VLR_PROPOSTA")).asFloat(), 0.0);
    }

    // A proposal file opened on top takes its own supplier.
    m_driver->open(
        botao("BBT_Proposta"),
        ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("propostas/CP_000124_2026_52998224725.PRO")));
    QCOMPARE(controle<MaskedEdit>("MSK_CodigoNacional")->maskedText(), QStringLiteral("52998224725"));
    QCOMPARE(itens->fieldByName(QStringLiteral("NRO_FORNECEDOR")).asString(), QStringLiteral("52998224725"));
    m_respostas->takeLog();
}

void TestVELQPropostas::failedOpeningKeepsTheOpenFile_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<bool>("ultimo");

    QTest::newRow("year that is not a number") << "ANO_EXERCICIO"
                                               << "abc" << false;
    // The last column puts the bad text into the last record alone, so the records before it are
    // read without trouble and the failure comes late in the opening.
    QTest::newRow("last lot number that is not a number") << "NRO_LOTE"
                                                          << "x" << true;
    QTest::newRow("quotation number that is not a number") << "NRO_COTACAO"
                                                           << "12a" << false;
}

// A file refused halfway through its opening leaves the open one as it was, down to the folder and
// name that "Encerrar" then writes.
void TestVELQPropostas::failedOpeningKeepsTheOpenFile()
{
    QFETCH(QString, campo);
    QFETCH(QString, valor);
    QFETCH(bool, ultimo);

    const QString processo = ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/CP_000123_2026.KRD"));
    abreProcesso(0, processo);
    // The open file is by lot, while the file that will be refused is derived from one by item. A
    // switch of mode made too early would show up as a hidden lot panel.
    QVERIFY(!controle<QFrame>("PNL_Lote")->isHidden());
    m_driver->clickRow(grade("DBG_Lote"), 1);
    m_driver->clickRow(grade("DBG_Item"), 0);
    m_driver->recordItem(QStringLiteral("Marca"), QString(), QStringLiteral("5"));
    m_respostas->takeLog();

    ClientDataSet* itens = dataSet("CDS_Processo");
    // Puts everything the user could notice into one list: lots, header, total, object, filter,
    // count, position, lot panel, current folder and supplier. Comparing two such lists checks
    // them all at once, and a later addition is needed in this one place.
    auto estado = [&] {
        QStringList tela = lotes();
        for (const char* nome : {"LBL_NomeEntidade", "LBL_NomeMunicipio", "LBL_NumeroCNPJ", "PNL_NumeroProcesso",
                                 "PNL_AnoExercicioProcesso", "PNL_DataProcesso", "PNL_TipoApuracao", "PNL_ValorTotal"})
            tela << rotulo(nome)->text();
        tela << controle<QTextEdit>("RCH_Objeto")->toPlainText() << itens->filter()
             << QString::number(itens->recordCount()) << QString::number(itens->recNo())
             << QString::number(controle<QFrame>("PNL_Lote")->isHidden()) << QDir::current().canonicalPath()
             << controle<MaskedEdit>("MSK_CodigoNacional")->maskedText();
        return tela;
    };
    const QStringList antes = estado();

    // The bad file lies in another folder, so that a current directory changed too early would be
    // seen, both in the state and in where the proposal file is written.
    QVERIFY(QDir(m_pasta->path()).mkdir(QStringLiteral("outra")));
    const QString ruim = ProcessFiles::withText(QDir(m_pasta->path()).filePath(QStringLiteral("outra")),
                                                QStringLiteral("processos/CP_000124_2026.KRD"), campo, valor, ultimo,
                                                QStringLiteral("CP_000124_2026.KRD"));
    m_respostas->expect(ModalResponder::openFile(ruim));
    m_respostas->expect(ModalResponder::acknowledge());
    m_driver->click(botao("BBT_Arquivo"));
    const QStringList log = m_respostas->takeLog();
    QCOMPARE(log.size(), 2);
    // The exception text names the value that could not be converted, which shows that the opening
    // failed for the reason intended and not for another.
    QVERIFY2(log.at(1).startsWith(QStringLiteral("VELQRegistraPropostas | ")) && log.at(1).contains(valor),
             qPrintable(log.at(1)));
    QCOMPARE(estado(), antes);

    // The lot grid still filters, recording still works, and "Encerrar" writes the first file, in its folder.
    m_driver->clickRow(grade("DBG_Lote"), 0);
    QCOMPARE(itens->filter(), QStringLiteral("NRO_LOTE = 1"));
    // Lot row 1 is lot 2, whose first item is item 4. Recording it again puts "Outra" and 6 over
    // the first "Marca" and 5.
    m_driver->clickRow(grade("DBG_Lote"), 1);
    m_driver->clickRow(grade("DBG_Item"), 0);
    m_driver->recordItem(QStringLiteral("Outra"), QString(), QStringLiteral("6"));
    QVERIFY(m_respostas->log().isEmpty());
    // One answer is enough: lot 2 has its single item proposed, and lots 1 and 12 were not begun,
    // so the closing neither refuses nor asks.
    m_respostas->expect(ModalResponder::ok());
    m_driver->click(botao("BBT_Encerrar"));
    const QString nome = QStringLiteral("CP_000123_2026_") + CnpjValido + QStringLiteral(".PRO");
    QCOMPARE(m_respostas->takeLog(), QStringList {Inf + gravado(nome)});
    QVERIFY(!QFile::exists(QDir(m_pasta->path()).filePath(QStringLiteral("outra/") + nome)));
    ClientDataSet escrito;
    escrito.loadFromFile(QDir(m_pasta->path()).filePath(nome));
    // All six items are in the file although three lots were never in view together: what is
    // written is not limited by the lot filter.
    QCOMPARE(escrito.recordCount(), 6);
    QVERIFY(escrito.locate(QStringLiteral("NRO_ITEM"), 4));
    QCOMPARE(escrito.fieldByName(QStringLiteral("DES_MARCA")).asString(), QStringLiteral("Outra"));
    QCOMPARE(escrito.fieldByName(QStringLiteral("VLR_PROPOSTA")).asFloat(), 6.0);
    QCOMPARE(escrito.fieldByName(QStringLiteral("NRO_FORNECEDOR")).asString(), CnpjValido);
    QCOMPARE(escrito.fieldByName(QStringLiteral("ANO_EXERCICIO")).asInteger(), 2026);
}

void TestVELQPropostas::proposalFileLocksItsSupplier_data()
{
    QTest::addColumn<QString>("fornecedor");
    QTest::addColumn<bool>("soUltimo"); // only the last item holds that number
    QTest::addColumn<QString>("recusa"); // empty: accepted

    // The number is valid once the blanks are gone, so this is the one accepted row. The field
    // shows it trimmed and the file keeps its plain name.
    QTest::newRow("blanks around a CNPF") << " 52998224725 " << false << "";
    QTest::newRow("too short") << "123" << false << "O número do fornecedor \"123\" não é um CNPF nem um CNPJ válido.";
    QTest::newRow("longer than a CNPJ") << "112223330001810" << false
                                        << "O número do fornecedor \"112223330001810\" não é um CNPF nem um CNPJ "
                                           "válido.";
    // The right length and digits alone, so the check digit is what is left to fail; the two rows
    // before it fail by length and the next one by its letter, which has a message of its own.
    QTest::newRow("CNPF check digit") << "52998224724" << false
                                      << "O número do fornecedor \"52998224724\" não é um CNPF nem um CNPJ válido.";
    QTest::newRow("not only digits") << "5299822472x" << false
                                     << "O número do fornecedor \"5299822472x\" não é válido: deve ter somente "
                                        "dígitos.";
    QTest::newRow("no supplier") << "" << false
                                 << "O arquivo CP_000124_2026_52998224725.PRO não pode ser aberto: não tem o número "
                                    "do fornecedor.";
    // The last item gets the valid CNPJ and the others keep the CNPF of the fixture. Each number
    // would be accepted alone; it is the mixture that is refused.
    QTest::newRow("items of two suppliers") << CnpjValido << true
                                            << "O arquivo CP_000124_2026_52998224725.PRO não pode ser aberto: os "
                                               "seus itens não são todos do mesmo fornecedor.";
}

// A reopened proposal file brings its supplier, locked as after "Confirmar": the name written by
// "Encerrar" and the records never name different suppliers, and a number failing its check digits is
// refused before it could name a file.
void TestVELQPropostas::proposalFileLocksItsSupplier()
{
    QFETCH(QString, fornecedor);
    QFETCH(bool, soUltimo);
    QFETCH(QString, recusa);

    const QString arquivo = ProcessFiles::withText(
        m_pasta->path(), QStringLiteral("propostas/CP_000124_2026_52998224725.PRO"), QStringLiteral("NRO_FORNECEDOR"),
        fornecedor, soUltimo, QStringLiteral("CP_000124_2026_52998224725.PRO"));
    m_driver->choose(controle<QComboBox>("CMB_Finalidade"), 0);
    m_respostas->expect(ModalResponder::openFile(arquivo));
    // A refusal brings a second box after the dialog; an accepted file brings none, and an answer
    // queued for nothing would be taken by the next box.
    if (!recusa.isEmpty())
        m_respostas->expect(ModalResponder::ok());
    m_driver->click(botao("BBT_Proposta"));
    const QStringList log = m_respostas->takeLog();
    auto* numero = controle<MaskedEdit>("MSK_CodigoNacional");

    if (!recusa.isEmpty()) {
        QCOMPARE(log, (QStringList {Dialogo + "Cotação de Preços - Propostas (CP_*.PRO)", Err + recusa}));
        // A refused file leaves the window as it was before the opening: no data, an empty number,
        // and the key panel open so that the user can go on.
        QVERIFY(!dataSet("CDS_Processo")->isActive());
        QVERIFY(controle<QWidget>("PNL_Chave1")->isEnabled());
        QCOMPARE(numero->maskedText(), QString());
        QVERIFY(!botao("BBT_Encerrar")->isEnabled());
        return;
    }

    QCOMPARE(numero->maskedText(), fornecedor.trimmed());
    QCOMPARE(controle<QComboBox>("CMB_Identificacao")->currentIndex(), 0);
    QVERIFY(!controle<QWidget>("PNL_Chave1")->isEnabled());
    // Nothing typed reaches the identification.
    m_driver->click(numero);
    // Typed once straight at the field and once at whatever control has the focus after the click,
    // since a click on a locked field need not move the focus to it.
    QTest::keyClicks(numero, QStringLiteral("123"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("123"));
    QCOMPARE(numero->maskedText(), fornecedor.trimmed());

    m_respostas->expect(ModalResponder::ok());
    m_driver->click(botao("BBT_Encerrar"));
    QCOMPARE(m_respostas->takeLog(), QStringList {Inf + gravado(QStringLiteral("CP_000124_2026_52998224725.PRO"))});
    // One file in the folder shows that the name was built from the trimmed number: with the
    // blanks in it a second file would stand beside the first.
    QCOMPARE(QDir(m_pasta->path()).entryList(QDir::Files),
             QStringList {QStringLiteral("CP_000124_2026_52998224725.PRO")});
}

void TestVELQPropostas::failedWriteKeepsTheWork()
{
    const QString processo = ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/CP_000124_2026.KRD"));
    abreProcesso(0, processo);
    QHash<int, Proposal> propostas;
    // Each item gets the quantity 1 and its own number as price, so item 4 has the total 4,00 and
    // a mixed-up record would be seen from its values.
    for (int item = 1; item <= 5; ++item) {
        m_driver->recordItem(QStringLiteral("M%1").arg(item), QStringLiteral("1"), QStringLiteral("%1").arg(item));
        propostas.insert(item, {QStringLiteral("M%1").arg(item), 1, double(item), double(item)});
    }
    m_respostas->takeLog();

    // A folder in the way of the proposal file: the write fails, the error is shown, nothing is lost.
    const QString nome = QStringLiteral("CP_000124_2026_") + CnpjValido + QStringLiteral(".PRO");
    // A folder with the very name of the proposal file cannot be replaced by a file, which makes
    // the write fail on any system without touching permissions.
    QVERIFY(QDir(m_pasta->path()).mkdir(nome));
    m_respostas->expect(ModalResponder::acknowledge());
    m_driver->click(botao("BBT_Encerrar"));
    const QStringList log = m_respostas->takeLog();
    QCOMPARE(log.size(), 1);
    QVERIFY2(log.first().startsWith(QStringLiteral("VELQRegistraPropostas | ")), qPrintable(log.first()));
    QVERIFY(janela()->isVisible());
    QVERIFY(QFileInfo(QDir(m_pasta->path()).filePath(nome)).isDir());
    // The process file is the one file left: the failed write leaves no temporary or partial file
    // behind.
    QCOMPARE(QDir(m_pasta->path()).entryList(QDir::Files).size(), 1);
    // After the last item the items of the last lot are in view: 4,00 + 5,00.
    QCOMPARE(rotulo("PNL_ValorTotal")->text(), QStringLiteral("9,00 "));

    // With the obstacle gone the same click succeeds, and the file is compared with everything
    // typed before the failure, so the failed attempt cannot have changed or lost a record.
    QVERIFY(QDir(m_pasta->path()).rmdir(nome));
    m_respostas->expect(ModalResponder::ok());
    m_driver->click(botao("BBT_Encerrar"));
    QCOMPARE(m_respostas->takeLog(), QStringList {Inf + gravado(nome)});
    const QString diferenca = ProcessFiles::compareProposalFile(QDir(m_pasta->path()).filePath(nome), processo,
                                                                CnpjValido, NomeFornecedor, propostas);
    QVERIFY2(diferenca.isEmpty(), qPrintable(diferenca));
    // As stored: the process file's rows as loaded, each replaced once by the supplier's pass in item order; the
    // proposals went into those versions.
    const QString historia = ProcessFiles::compareStoredHistory(QDir(m_pasta->path()).filePath(nome), processo,
                                                                ProcessFiles::rowsInItemOrder(processo));
    QVERIFY2(historia.isEmpty(), qPrintable(historia));
}

// On a full disk the small proposal file cannot be written: the error is shown, the file on disk keeps
// every byte, and the work stays in the window for another "Encerrar" once there is room.
void TestVELQPropostas::fullDiskKeepsTheFileAndTheWork()
{
    FullDisk disco;
    // Needs a small disk that can really be filled. Where the machine cannot provide one, the test
    // is reported as skipped with the reason and not as passed.
    if (!disco.skipReason().isEmpty())
        QSKIP(qPrintable(disco.skipReason()));
    const QString nome = QStringLiteral("CP_000124_2026_52998224725.PRO");
    const QString arquivo = ProcessFiles::copyFixture(disco.path(), QStringLiteral("propostas/") + nome);
    QFile lido(arquivo);
    QVERIFY(lido.open(QIODevice::ReadOnly));
    const QByteArray antes = lido.readAll();
    // Closed before the window works with the file, and opened again later through the same object
    // to compare the bytes.
    lido.close();

    m_driver->choose(controle<QComboBox>("CMB_Finalidade"), 0);
    m_driver->open(botao("BBT_Proposta"), arquivo);
    m_driver->clickRow(grade("DBG_Item"), 0);
    m_driver->recordItem(QStringLiteral("Nova"), QStringLiteral("1"), QStringLiteral("7"));
    m_respostas->takeLog();
    const QString total = rotulo("PNL_ValorTotal")->text();
    // Filled after the opening and the recording, so that the write at the closing is the first
    // step to find no room.
    QVERIFY(disco.fill());

    m_respostas->expect(ModalResponder::acknowledge());
    m_driver->click(botao("BBT_Encerrar"));
    const QStringList log = m_respostas->takeLog();
    QCOMPARE(log.size(), 1);
    QVERIFY2(log.first().startsWith(QStringLiteral("VELQRegistraPropostas | "))
                 && log.first().contains(QStringLiteral("não há espaço livre no disco")),
             qPrintable(log.first()));
    QVERIFY(lido.open(QIODevice::ReadOnly));
    QCOMPARE(lido.readAll(), antes);
    lido.close();
    // Hidden files are listed too, because a temporary file could have such a name. The proposal
    // file and the one that fills the disk are all that may be there.
    QCOMPARE(QDir(disco.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList {QStringLiteral("CP_000124_2026_52998224725.PRO"), QStringLiteral("ENCHIMENTO")}));
    QVERIFY(janela()->isVisible());
    QVERIFY(botao("BBT_Encerrar")->isEnabled());
    QVERIFY(dataSet("CDS_Processo")->locate(QStringLiteral("DES_MARCA"), QStringLiteral("Nova")));
    QCOMPARE(rotulo("PNL_ValorTotal")->text(), total);

    // Removing the filling file gives the room back, and the same window then writes the work it
    // kept, the price of 7 for "Nova" included.
    QVERIFY(QFile::remove(disco.filePath(QStringLiteral("ENCHIMENTO"))));
    m_respostas->expect(ModalResponder::ok());
    m_driver->click(botao("BBT_Encerrar"));
    QCOMPARE(m_respostas->takeLog(), QStringList {Inf + gravado(nome)});
    QTRY_VERIFY(!janela()->isVisible());
    ClientDataSet escrito;
    escrito.loadFromFile(arquivo);
    QVERIFY(escrito.locate(QStringLiteral("DES_MARCA"), QStringLiteral("Nova")));
    QCOMPARE(escrito.fieldByName(QStringLiteral("VLR_PROPOSTA")).asFloat(), 7.0);
}

// Nothing is asked while nothing recorded would be lost; with recorded proposals that "Encerrar" has
// not written, "Limpar", another opening and closing the window ask first, and Cancelar keeps all.
void TestVELQPropostas::unwrittenProposalsAreNotDroppedSilently()
{
    const QString processo = ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/CP_000124_2026.KRD"));
    abreProcesso(0, processo);
    m_respostas->takeLog();
    // No answer is queued for this click: with nothing recorded the clearing goes straight
    // through, and an unexpected question would be in the log with a "!".
    m_driver->click(botao("BBT_Limpar"));
    QVERIFY(m_respostas->log().isEmpty());
    QVERIFY(!dataSet("CDS_Processo")->isActive());

    abreProcesso(0, processo);
    m_driver->recordItem(QStringLiteral("Marca"), QStringLiteral("1"), QStringLiteral("1"));
    m_respostas->takeLog();
    const QString pasta = QDir::current().canonicalPath();
    // The state that Cancelar has to keep, collected in one list: header, total, supplier, folder,
    // record count, position and filter. The canonical path is used so that a temporary folder
    // reached through a link compares equal.
    auto estado = [&] {
        QStringList tela;
        for (const char* nome : {"PNL_NumeroProcesso", "PNL_ValorTotal", "LBL_NomeEntidade"})
            tela << rotulo(nome)->text();
        tela << controle<MaskedEdit>("MSK_CodigoNacional")->maskedText()
             << controle<QLineEdit>("EDT_NomeFornecedor")->text() << QDir::current().canonicalPath()
             << QString::number(dataSet("CDS_Processo")->recordCount())
             << QString::number(dataSet("CDS_Processo")->recNo()) << dataSet("CDS_Processo")->filter();
        return tela;
    };
    const QStringList antes = estado();
    // Element 1 is the total, 1 x 1. It makes sure there is a recorded proposal to lose before the
    // three ways of losing it are tried.
    QCOMPARE(antes.at(1), QStringLiteral("1,00 "));

    m_respostas->expect(ModalResponder::cancelar());
    m_driver->click(botao("BBT_Limpar"));
    QCOMPARE(m_respostas->takeLog(), QStringList {Descartar});
    QCOMPARE(estado(), antes);
    QVERIFY(!controle<QWidget>("PNL_Chave1")->isEnabled());

    // The other file is in a folder of its own, because opening changes the current directory and
    // Cancelar has to leave that unchanged as well.
    QVERIFY(QDir(m_pasta->path()).mkdir(QStringLiteral("outra")));
    const QString outro = ProcessFiles::copyFixture(QDir(m_pasta->path()).filePath(QStringLiteral("outra")),
                                                    QStringLiteral("processos/CP_000123_2026.KRD"));
    m_respostas->expect(ModalResponder::openFile(outro));
    m_respostas->expect(ModalResponder::cancelar());
    m_driver->click(botao("BBT_Arquivo"));
    QCOMPARE(m_respostas->takeLog(), (QStringList {Dialogo + "Cotação de Preços (CP_*.KRD)", Descartar}));
    QCOMPARE(estado(), antes);
    QCOMPARE(QDir::current().canonicalPath(), pasta);

    m_respostas->expect(ModalResponder::cancelar());
    // QWidget::close() returns false when the window refuses to close, here after Cancelar. The
    // call returns after the question has been answered, so its answer is queued before it.
    QVERIFY(!janela()->close());
    QCOMPARE(m_respostas->takeLog(), QStringList {Descartar});
    QVERIFY(janela()->isVisible());
    QCOMPARE(estado(), antes);

    // The recorded item is still there to be written.
    m_respostas->expect(ModalResponder::ok());
    m_driver->click(botao("BBT_Limpar"));
    QCOMPARE(m_respostas->takeLog(), QStringList {Descartar});
    QVERIFY(!dataSet("CDS_Processo")->isActive());
    QCOMPARE(controle<MaskedEdit>("MSK_CodigoNacional")->maskedText(), QString());
    QCOMPARE(QApplication::focusWidget(), controle<QComboBox>("CMB_Finalidade"));

    // Discarded once: closing now asks nothing, and nothing was written.
    QVERIFY(janela()->close());
    QVERIFY(m_respostas->log().isEmpty());
    // The process file is the only one in the folder, so none of the questions, whatever the
    // answer, wrote a proposal file.
    QCOMPARE(QDir(m_pasta->path()).entryList(QDir::Files), QStringList {QStringLiteral("CP_000124_2026.KRD")});
}

void TestVELQPropostas::gridsAreStripedAndRefuseDeletion()
{
    abreProcesso(0, ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/CP_000123_2026.KRD")));
    m_respostas->takeLog();
    DBGrid* itens = grade("DBG_Item");
    m_driver->clickRow(itens, 0);

    const QImage imagem = itens->viewport()->grab().toImage();
    // Takes one pixel of the cell in column 3, two pixels in from the right edge and at half
    // height, where the background shows beside the text.
    auto fundo = [&](int linha) {
        const QRect caixa = itens->visualRect(itens->model()->index(linha, 3));
        return imagem.pixelColor(caixa.right() - 2, caixa.center().y());
    };
    // Row 1 has the stripe, row 2 the normal background, and row 0 the selection colour because it
    // was clicked just before, so the selection covers the striping.
    QCOMPARE(fundo(1), QColor(218, 248, 226));
    QCOMPARE(fundo(2), itens->palette().color(QPalette::Base));
    QCOMPARE(fundo(0), itens->palette().color(QPalette::Highlight));

    // Ctrl+Delete, the grid's delete command, is refused by the window's handler before the grid
    // acts on it: it goes nowhere, while a key the grid does not use goes on to the panel.
    for (DBGrid* grid : {itens, grade("DBG_Lote")}) {
        m_driver->clickRow(grid, 0);
        const int antes = grid->dataSet()->recordCount();
        // Made anew for each grid and placed on the grid's parent, where the keys the grid leaves
        // unused arrive. Being local, it is removed with the end of the pass.
        KeySpy painel;
        grid->parentWidget()->installEventFilter(&painel);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(grid, Qt::Key_Delete);
        // Of the three keys sent, the two with Ctrl are swallowed and the plain Delete passes
        // through. This list and the unchanged record count together show that nothing was deleted
        // by any of them.
        QCOMPARE(painel.keys, QList<QKeyCombination> {QKeyCombination(Qt::Key_Delete)});
        QCOMPARE(grid->dataSet()->recordCount(), antes);
    }
    QVERIFY(m_respostas->log().isEmpty());
}

void TestVELQPropostas::tutorialOpensFromItsButtonAndF1()
{
    QCOMPARE(controle<QToolButton>("SPB_Tutorial")->text(), QStringLiteral("F1 - Tutorial"));
    m_respostas->expect(ModalResponder::closeWindow());
    m_driver->click(controle<QToolButton>("SPB_Tutorial"));
    QCOMPARE(m_respostas->takeLog(), QStringList {QStringLiteral("FRM_Tutorial")});

    // The key the caption names opens it from whatever control has the focus; the focus stays there.
    auto f1Em = [&](QWidget* alvo) {
        QTRY_COMPARE(QApplication::focusWidget(), alvo);
        m_respostas->expect(ModalResponder::closeWindow());
        QTest::keyClick(alvo, Qt::Key_F1);
        QCOMPARE(m_respostas->takeLog(), QStringList {QStringLiteral("FRM_Tutorial")});
        QTRY_COMPARE(QApplication::focusWidget(), alvo);
    };
    f1Em(controle<QComboBox>("CMB_Finalidade"));
    m_driver->choose(controle<QComboBox>("CMB_Finalidade"), 0);
    m_driver->click(controle<MaskedEdit>("MSK_CodigoNacional"));
    f1Em(controle<MaskedEdit>("MSK_CodigoNacional"));

    // Opening the file by lot puts the focus in the lot grid; the clicks that follow take it to
    // the item grid and to the price, so both grids and a text field are tried.
    abreProcesso(0, ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/CP_000123_2026.KRD")));
    m_respostas->takeLog();
    f1Em(grade("DBG_Lote"));
    m_driver->clickRow(grade("DBG_Item"), 0);
    f1Em(grade("DBG_Item"));
    m_driver->click(memo("MED_ValorUnitario"));
    f1Em(memo("MED_ValorUnitario"));
}

// The title and the column caption follow the purpose, and the modality band belongs to a bidding
// process. Whether lots are printed follows the tallying code, which need not agree with the mode
// of the window.
void TestVELQPropostas::reportReceivesTheWindowsHeader_data()
{
    QTest::addColumn<int>("finalidade");
    QTest::addColumn<QString>("arquivo");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("quantidade"); // caption of the process quantity's column
    QTest::addColumn<bool>("porLote"); // lot headers and totals
    QTest::addColumn<bool>("dadosProcesso"); // modality band

    QTest::newRow("quotation by lot") << 0 << "processos/CP_000123_2026.KRD"
                                      << "COTAÇÃO DE PREÇOS"
                                      << "da Cotação" << true << false;
    QTest::newRow("quotation by item") << 0 << "processos/CP_000124_2026.KRD"
                                       << "COTAÇÃO DE PREÇOS"
                                       << "da Cotação" << false << false;
    QTest::newRow("bidding by lot") << 1 << "processos/PL_000045_2026.KRD"
                                    << "PROCESSO LICITATÓRIO"
                                    << "do Processo" << true << true;
    // Lot mode in the window (code 5), but the report lists the items without lots.
    QTest::newRow("bidding, code 5") << 1 << "processos/PL_000046_2026.KRD"
                                     << "PROCESSO LICITATÓRIO"
                                     << "do Processo" << false << true;
}

void TestVELQPropostas::reportReceivesTheWindowsHeader()
{
    QFETCH(int, finalidade);
    QFETCH(QString, arquivo);
    QFETCH(QString, titulo);
    QFETCH(QString, quantidade);
    QFETCH(bool, porLote);
    QFETCH(bool, dadosProcesso);

    abreProcesso(finalidade, ProcessFiles::copyFixture(m_pasta->path(), arquivo));
    const bool modoLote = !controle<QFrame>("PNL_Lote")->isHidden();
    // The same recording for both modes: by lot a lot is entered first and no quantity is passed,
    // by item the quantity is 1.
    if (modoLote)
        m_driver->clickRow(grade("DBG_Lote"), 0);
    m_driver->clickRow(grade("DBG_Item"), 0);
    m_driver->recordItem(QStringLiteral("Marca"), modoLote ? QString() : QStringLiteral("1"), QStringLiteral("5"));
    m_respostas->takeLog();
    QVERIFY(botao("BBT_Relatorio")->isEnabled());

    // What the report holds while its preview is open.
    QStringList recebido;
    // The report object is read while its preview is open. If it is not found, recebido stays
    // empty and the comparison below fails, so no separate check is made here.
    m_respostas->expect([&](QWidget* janela) {
        if (auto* relatorio = m_driver->window()->findChild<TQRP_Propostas*>()) {
            ClientDataSet* dados = relatorio->CDS_Relatorio;
            // The order of these values and of the fields read after them has to match the list
            // esperado, which is compared element by element.
            recebido << relatorio->QRL_Titulo1->caption() << relatorio->QRL_QuantidadeProduto->caption()
                     << QString::number(relatorio->QRG_Lote->isEnabled())
                     << QString::number(relatorio->QRB_RodapeLote->isEnabled())
                     << QString::number(relatorio->CHB_DadosProcesso->isEnabled())
                     << QString::number(dados->recordCount());
            dados->first();
            for (const char* campo : {"DES_TIPOENTIDADE", "DES_MUNICIPIO", "NRO_CGC", "DES_TIPOAPURACAO",
                                      "COD_FORNECEDOR", "DES_FORNECEDOR", "DES_MARCA"})
                recebido << dados->fieldByName(QLatin1String(campo)).asString();
        }
        janela->close();
    });
    m_driver->click(botao("BBT_Relatorio"));
    QCOMPARE(m_respostas->takeLog(), QStringList {QStringLiteral("QRP_Preview")});

    // The "1" is the number of records in the report: one item was recorded, and the others of the
    // file have no proposal to print. The labels are trimmed because the window puts blanks around
    // some of them.
    const QStringList esperado {titulo,
                                quantidade,
                                QString::number(porLote),
                                QString::number(porLote),
                                QString::number(dadosProcesso),
                                QStringLiteral("1"),
                                rotulo("LBL_NomeEntidade")->text().trimmed(),
                                rotulo("LBL_NomeMunicipio")->text().trimmed(),
                                rotulo("LBL_NumeroCNPJ")->text().trimmed(),
                                rotulo("PNL_TipoApuracao")->text().trimmed(),
                                CnpjValido,
                                NomeFornecedor,
                                QStringLiteral("Marca")};
    QCOMPARE(recebido, esperado);
    // Elements 6 and 9 are the entity's name and the tallying type. They are checked for content,
    // since an empty label and an empty report field would otherwise agree.
    QVERIFY(!esperado.at(6).isEmpty());
    QVERIFY(!esperado.at(9).isEmpty());

    // The report reads every lot and gives the items back filtered to the lot in view.
    ClientDataSet* itens = dataSet("CDS_Processo");
    if (modoLote) {
        QCOMPARE(itens->filter(), QStringLiteral("NRO_LOTE = ") + lotes().first().section(u' ', 0, 0));
        QVERIFY(itens->filtered());
    }
    // Going through all the items for the report must not move the window's own place in them.
    QCOMPARE(itens->recNo(), 1);
}

void TestVELQPropostas::numberTypedAfterAWarningOrAClickIsKept()
{
    auto* numero = controle<MaskedEdit>("MSK_CodigoNacional");
    m_driver->choose(controle<QComboBox>("CMB_Finalidade"), 1);

    // "Confirmar" on an empty number: the warning gives the focus back to the field, whose
    // cursor was never placed, and the digits typed then are all kept.
    m_respostas->expect(ModalResponder::ok());
    m_driver->click(botao("BBT_GravarFornecedor"));
    QCOMPARE(m_respostas->takeLog(), QStringList {Adv + "O número do CNPJ deve ser informado."});
    QTRY_COMPARE(QApplication::focusWidget(), numero);
    QTest::keyClicks(numero, CnpjValido);
    QCOMPARE(numero->maskedText(), CnpjValido);

    // A click right of the digits typed so far; then into the empty CNPF field, right of its start.
    QTest::keyClick(numero, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(numero, Qt::Key_Delete);
    // Five digits, then a click close to the right edge, beyond them, then the other nine. They
    // are kept in sequence if the click puts the cursor after the fifth digit and not in a later,
    // still empty place of the mask.
    QTest::keyClicks(numero, CnpjValido.left(5));
    QTest::mouseClick(numero, Qt::LeftButton, {}, QPoint(numero->width() - 5, numero->height() / 2));
    QTest::keyClicks(numero, CnpjValido.mid(5));
    QCOMPARE(numero->maskedText(), CnpjValido);

    m_driver->choose(controle<QComboBox>("CMB_Identificacao"), 0);
    QTest::keyClick(numero, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(numero, Qt::Key_Delete);
    // In an empty field a click in the middle has to put the cursor at 0; typed from there, the
    // eleven digits of the CNPF all find a place.
    QTest::mouseClick(numero, Qt::LeftButton, {}, QPoint(numero->width() / 2, numero->height() / 2));
    QCOMPARE(numero->cursorPosition(), 0);
    QTest::keyClicks(numero, QStringLiteral("52998224725"));
    QCOMPARE(numero->maskedText(), QStringLiteral("52998224725"));

    m_driver->type(controle<QLineEdit>("EDT_NomeFornecedor"), NomeFornecedor);
    m_driver->click(botao("BBT_GravarFornecedor"));
    // The confirmation accepts the number, so the value behind the field is complete and not just
    // its display.
    QVERIFY(botao("BBT_Arquivo")->isEnabled());
}

void TestVELQPropostas::disabledButtonsGreyTheirIcons()
{
    // At the start every bitmap button is disabled: none may look usable.
    const QList<QPushButton*> botoes
        = janela()->findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^BBT_")));
    // The same seven buttons that are listed one by one in the test of the starting state. The
    // count keeps the loop from passing over a search that found nothing.
    QCOMPARE(botoes.size(), 7);
    for (QPushButton* botao : botoes) {
        QVERIFY2(!botao->isEnabled(), qPrintable(botao->objectName()));
        QVERIFY2(!botao->icon().isNull(), qPrintable(botao->objectName()));
        // Asks the icon for the pixmap it shows when disabled. Less than 2 of 100 opaque pixels
        // may be dark, while the enabled icon checked after the loop has to have more than 10 of
        // 100, so the measure does tell the two apart.
        const double escuro = darkShare(botao->icon().pixmap(botao->iconSize(), QIcon::Disabled));
        QVERIFY2(escuro < 0.02, qPrintable(QStringLiteral("%1: %2").arg(botao->objectName()).arg(escuro)));
    }
    // Enabled, the report's icon keeps its dark drawing.
    QVERIFY(darkShare(botao("BBT_Relatorio")->icon().pixmap(botao("BBT_Relatorio")->iconSize())) > 0.1);
}

void TestVELQPropostas::completionListClosesWithTheDialog()
{
    const QString processo = ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/CP_000124_2026.KRD"));
    m_driver->choose(controle<QComboBox>("CMB_Finalidade"), 0);
    m_driver->confirmSupplier(1, CnpjValido, NomeFornecedor);

    // The name typed letter by letter, the completion list open under it, Enter accepts the file.
    bool listaAberta = false;
    // Becomes null if the list is deleted along with the dialog, so the check after the opening
    // does not touch a freed object.
    QPointer<QAbstractItemView> lista;
    m_respostas->expect([&](QWidget* janela) {
        auto* nome = janela->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!nome || !nome->completer()) {
            janela->close();
            return;
        }
        lista = nome->completer()->popup();
        nome->setFocus();
        // The folder's entries are read in the background: the list opens at the first letter typed after.
        QTest::keyClicks(nome, processo.chopped(8));
        // The result is kept and joined with the next wait, so listaAberta is true when entries
        // were found and the list was then really visible; each wait gives up after five seconds.
        const bool lido = QTest::qWaitFor([&] { return nome->completer()->completionCount() > 0; }, 5000);
        QTest::keyClicks(nome, processo.chopped(5).right(3));
        listaAberta = lido && QTest::qWaitFor([&] { return lista->isVisible(); }, 5000);
        QTest::keyClicks(nome, processo.right(5));
        // While a popup is open Qt gives it the keyboard, so the Enter is sent there, and to the
        // name field if the list has closed again.
        QWidget* teclado = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : nome;
        QTest::keyClick(teclado, Qt::Key_Return);
        // A dialog that did not take the name is closed, so that the test goes on to fail.
        if (!QTest::qWaitFor([&] { return !janela->isVisible(); }, 2000))
            janela->close();
    });
    m_driver->click(botao("BBT_Arquivo"));
    QCOMPARE(m_respostas->takeLog(), QStringList {Dialogo + "Cotação de Preços (CP_*.KRD)"});
    QVERIFY(listaAberta);
    QCOMPARE(rotulo("PNL_NumeroProcesso")->text(), QStringLiteral("000124"));
    QVERIFY(lista);
    // The name was accepted with the list open, so the list has to close with the dialog; left
    // open, it would lie over the main window and go on taking its keys.
    QVERIFY(!lista->isVisible());
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
}

void TestVELQPropostas::openDialogListsInPortuguese()
{
    // One folder and one file give the two rows that are waited for, one for each kind of entry.
    QVERIFY(QDir(m_pasta->path()).mkdir(QStringLiteral("Anteriores")));
    const QString processo = ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/CP_000124_2026.KRD"));
    QFile arquivo(processo);
    QVERIFY(arquivo.open(QIODevice::ReadWrite));
    // A fixed time makes the date column predictable for the file; the folder keeps the time of
    // its creation and is matched by pattern alone.
    QVERIFY(arquivo.setFileTime(QDateTime(QDate(2026, 2, 16), QTime(9, 5)), QFileDevice::FileModificationTime));
    arquivo.close();
    m_driver->choose(controle<QComboBox>("CMB_Finalidade"), 0);
    m_driver->confirmSupplier(1, CnpjValido, NomeFornecedor);

    // The detail view of the folder, as the user reads it: name, size, kind, date.
    QStringList linhas;
    m_respostas->expect([&](QWidget* janela) {
        auto* dialogo = qobject_cast<QFileDialog*>(janela);
        auto* vista = janela->findChild<QAbstractItemView*>(QStringLiteral("treeView"));
        if (dialogo && vista) {
            dialogo->setDirectory(m_pasta->path());
            const QAbstractItemModel* modelo = vista->model();
            // Joins the four columns of one row. An empty last column makes the text end in "| ",
            // which the wait below uses to see that the date has not been read yet.
            auto linha = [&](int row) {
                QStringList celulas;
                for (int coluna = 0; coluna < 4; ++coluna)
                    celulas << modelo->index(row, coluna, vista->rootIndex()).data().toString();
                return celulas.join(QStringLiteral(" | "));
            };
            if (QTest::qWaitFor(
                    [&] {
                        // The entries are read in the background, so the wait goes on until there
                        // are two rows and both have their date. If that takes more than five
                        // seconds, linhas stays empty and the size check fails.
                        return modelo->rowCount(vista->rootIndex()) == 2 && !linha(0).endsWith(QLatin1String("| "))
                            && !linha(1).endsWith(QLatin1String("| "));
                    },
                    5000)) {
                for (int row = 0; row < 2; ++row)
                    linhas << linha(row);
            }
        }
        QTest::keyClick(janela, Qt::Key_Escape);
    });
    m_driver->click(botao("BBT_Arquivo"));
    m_respostas->takeLog();
    // Sorted by text so that the order in the view does not matter: "Anteriores" comes before
    // "CP_000124_2026.KRD".
    linhas.sort();
    QCOMPARE(linhas.size(), 2);
    QVERIFY2(QRegularExpression(QStringLiteral("^Anteriores \\|  \\| Pasta \\| \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$"))
                 .match(linhas.at(0))
                 .hasMatch(),
             qPrintable(linhas.at(0)));
    // The size may have one decimal behind a comma and either unit, so the pattern does not depend
    // on the exact size of the fixture, while the kind and the date are fixed.
    QVERIFY2(QRegularExpression(QStringLiteral("^CP_000124_2026\\.KRD \\| \\d+(,\\d)? (bytes|kB) \\| Arquivo KRD \\| "
                                               "16/02/2026 09:05$"))
                 .match(linhas.at(1))
                 .hasMatch(),
             qPrintable(linhas.at(1)));
}

void TestVELQPropostas::pastedTabsAndLineBreaksSeparateWords()
{
    // Pastes as a user does: click, select all, Ctrl+V. The old content is replaced and the result
    // is what the field made of the pasted text.
    auto cola = [&](QLineEdit* campo, const QString& texto) {
        QGuiApplication::clipboard()->setText(texto);
        m_driver->click(campo);
        QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(campo, Qt::Key_V, Qt::ControlModifier);
        return campo->text();
    };
    m_driver->choose(controle<QComboBox>("CMB_Finalidade"), 0);
    auto* nome = controle<QLineEdit>("EDT_NomeFornecedor");
    // The tab becomes a blank, and the CR LF pair becomes one blank and not two, which gives
    // exactly the supplier's usual name.
    QCOMPARE(cola(nome, QStringLiteral("Papelaria\tSapucaí\r\nLtda")), NomeFornecedor);
    // The line break separates the words; the control character and the Greek letter, which
    // Windows-1252 does not have, are dropped without leaving a blank.
    QCOMPARE(cola(nome, QStringLiteral("Linha\nOutra\x01Ω")), QStringLiteral("Linha Outra"));

    abreProcesso(0, ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/CP_000124_2026.KRD")));
    m_respostas->takeLog();
    m_driver->clickRow(grade("DBG_Item"), 0);
    // Tabs are replaced one for one: the two in a row leave two blanks and are not drawn together.
    QCOMPARE(cola(controle<QLineEdit>("EDT_Marca"), QStringLiteral("Marca\tModelo\t\tX")),
             QStringLiteral("Marca Modelo  X"));
}

// A file from the command line or the file association, in a folder with accents and blanks: a process file
// waits for the supplier and then opens as "Abrir" opens it, the proposal file goes beside it; a proposal file
// opens at once; a change of purpose in between drops the waiting file, another kind of file is refused.
void TestVELQPropostas::fileGivenAtTheStart()
{
    const QString pasta = QDir(m_pasta->path()).filePath(QStringLiteral("Licitações e cotações 2026"));
    QVERIFY(QDir().mkpath(pasta));
    const QString processo = ProcessFiles::copyFixture(pasta, QStringLiteral("processos/CP_000124_2026.KRD"));

    // The message opens inside the call, so its answer is queued before the file is handed to the
    // window.
    m_respostas->expect(ModalResponder::ok());
    janela()->AbreArquivoInicial(processo);
    QCOMPARE(m_respostas->takeLog(),
             QStringList {Inf
                          + "Informe o fornecedor e clique em \"Confirmar\" para "
                            "abrir o arquivo CP_000124_2026.KRD."});
    // The purpose is set from the given file, which leaves the supplier to be typed. No data is
    // loaded while the file waits.
    QCOMPARE(controle<QComboBox>("CMB_Finalidade")->currentIndex(), 0);
    QVERIFY(botao("BBT_GravarFornecedor")->isEnabled());
    QVERIFY(!dataSet("CDS_Processo")->isActive());
    // Confirming the supplier is what opens the waiting file. The log stays empty because the open
    // dialog is not shown on this way.
    m_driver->confirmSupplier(1, CnpjValido, NomeFornecedor);
    QVERIFY(m_respostas->log().isEmpty());
    QVERIFY(dataSet("CDS_Processo")->isActive());
    QCOMPARE(rotulo("PNL_NumeroProcesso")->text(), QStringLiteral("000124"));
    QTRY_COMPARE(QApplication::focusWidget(), grade("DBG_Item"));
    m_driver->recordItem(QStringLiteral("Chamex"), QStringLiteral("3"), QStringLiteral("0,335"));

    const QString nome = QStringLiteral("CP_000124_2026_") + CnpjValido + QStringLiteral(".PRO");
    // Four of the five items have no proposal, so the question comes before the message about the
    // written file.
    m_respostas->expect(ModalResponder::ok());
    m_respostas->expect(ModalResponder::ok());
    m_driver->click(botao("BBT_Encerrar"));
    QCOMPARE(m_respostas->takeLog(), (QStringList {Con + SemPropostas, Inf + gravado(nome)}));
    const QString proposta = QDir(pasta).filePath(nome);
    const QString diferenca = ProcessFiles::compareProposalFile(proposta, processo, CnpjValido, NomeFornecedor,
                                                                {{1, {QStringLiteral("Chamex"), 3, 0.335, 1.01}}});
    QVERIFY2(diferenca.isEmpty(), qPrintable(diferenca));

    // The proposal file just written, given at the start of a new window: open at once with its supplier.
    QVERIFY(m_driver->showNewWindow());
    janela()->AbreArquivoInicial(proposta);
    QVERIFY(m_respostas->log().isEmpty());
    QCOMPARE(controle<MaskedEdit>("MSK_CodigoNacional")->maskedText(), CnpjValido);
    QCOMPARE(controle<QLineEdit>("EDT_Marca")->text(), QStringLiteral("Chamex"));
    QVERIFY(botao("BBT_Encerrar")->isEnabled());

    // A purpose changed while the process file waited: the supplier no longer opens it.
    QVERIFY(m_driver->showNewWindow());
    m_respostas->expect(ModalResponder::ok());
    janela()->AbreArquivoInicial(processo);
    m_respostas->takeLog();
    // The waiting file is a quotation and the purpose is changed to a bidding process. The
    // supplier is then confirmed as usual, and the closed data set shows that the file was
    // dropped.
    m_driver->choose(controle<QComboBox>("CMB_Finalidade"), 1);
    m_driver->confirmSupplier(1, CnpjValido, NomeFornecedor);
    QVERIFY(!dataSet("CDS_Processo")->isActive());

    m_respostas->expect(ModalResponder::ok());
    // No file of this name was put in the folder, so the refusal goes by the name and does not
    // depend on reading any content.
    janela()->AbreArquivoInicial(QDir(pasta).filePath(QStringLiteral("leia-me.txt")));
    QCOMPARE(m_respostas->takeLog(),
             QStringList {Err + "O arquivo leia-me.txt não é um processo (.KRD) nem uma proposta (.PRO)."});
}

// "Encerrar" with every item proposed: the proposal file is written at once; returns its bytes.
QByteArray TestVELQPropostas::encerra(const QString& nome)
{
    // The driver's log is compared first. If the closing showed anything else, that log is
    // returned as the bytes, so the caller's comparison fails with the messages in its output and
    // not just with a missing file.
    const QStringList log = m_driver->close();
    if (log != QStringList {Inf + gravado(nome)})
        return "log: " + log.join(u'\n').toUtf8();
    // Found through the current directory, which the opening set to the folder of the process
    // file. It has to be called before another file is opened or the directory is changed.
    QFile arquivo(QDir::current().filePath(nome));
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray("missing");
}

// The same proposals typed item by item and imported from a spreadsheet give the same proposal file,
// change log included, and the window shows them alike.
void TestVELQPropostas::spreadsheetImportEqualsTyping()
{
    const QString nome = QStringLiteral("CP_000124_2026_") + CnpjValido + QStringLiteral(".PRO");
    // One proposal for both ways of entering it: the same texts are typed into the fields and
    // written into the cells. The second brand holds a semicolon, which the spreadsheet has to
    // carry inside a cell.
    struct Linha
    {
        int lote, item;
        QString marca, quantidade, valor;
        QString naPlanilha = {}; // the price as a spreadsheet shows it
    };
    // CP_000124 in index order: lot 1 items 1, 2, 3; lot 2 items 4, 5.
    const QList<Linha> linhas {{1, 1, QStringLiteral("Chamex Ação"), QStringLiteral("3"), QStringLiteral("0,335")},
                               {1, 2, QStringLiteral("Bic; azul"), QStringLiteral("250"), QStringLiteral("1234,5"),
                                QStringLiteral("R$ 1.234,50")},
                               {1, 3, QStringLiteral("HP"), QStringLiteral("1"), QStringLiteral("10,125")},
                               {2, 4, QStringLiteral("Tilibra"), QStringLiteral("7"), QStringLiteral("0,0001")},
                               {2, 5, QString(), QStringLiteral("1"), QStringLiteral("99")}};

    // Each way gets its own folder, since all of them write a file of the same name and would
    // otherwise overwrite one another.
    QDir::setCurrent(m_pastaInicial);
    const QDir digitada(m_pasta->filePath(QStringLiteral("digitada")));
    const QDir importada(m_pasta->filePath(QStringLiteral("importada")));
    QVERIFY(digitada.mkpath(QStringLiteral(".")) && importada.mkpath(QStringLiteral(".")));

    abreProcesso(0, ProcessFiles::copyFixture(digitada.path(), QStringLiteral("processos/CP_000124_2026.KRD")));
    m_respostas->takeLog();
    QTRY_COMPARE(QApplication::focusWidget(), grade("DBG_Item"));
    // The list has to follow the order in which the window moves from item to item, because
    // recordItem() does not choose the item; it records the current one and goes on.
    for (const Linha& linha : linhas)
        m_driver->recordItem(linha.marca, linha.quantidade, linha.valor);
    const QByteArray arquivoDigitado = encerra(nome);

    QVERIFY(m_driver->showNewWindow());
    abreProcesso(0, ProcessFiles::copyFixture(importada.path(), QStringLiteral("processos/CP_000124_2026.KRD")));
    m_respostas->takeLog();
    // The header row names the columns; the rows after it hold the lot and item that say where
    // each proposal belongs, which typing does not need.
    QList<QStringList> planilha {{QStringLiteral("Lote"), QStringLiteral("Item"), QStringLiteral("Marca"),
                                  QStringLiteral("Quantidade proposta"), QStringLiteral("Valor unitário")}};
    for (const Linha& linha : linhas)
        planilha.append(
            {QString::number(linha.lote), QString::number(linha.item), linha.marca, linha.quantidade, linha.valor});
    const QString csv = m_pasta->filePath(QStringLiteral("precos.csv"));
    QFile arquivo(csv);
    QVERIFY(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(SpreadsheetText::write(planilha));
    arquivo.close();

    m_respostas->expect(ModalResponder::openFile(csv));
    // For the message after the import. All five rows are usable, so there is no question about
    // refused ones.
    m_respostas->expect(ModalResponder::ok());
    QTest::keyClick(grade("DBG_Item"), Qt::Key_I, Qt::ControlModifier);
    QCOMPARE(m_respostas->takeLog(),
             (QStringList {QStringLiteral("OPG_Planilha | Planilha (*.csv *.txt)"),
                           Inf + "As 5 propostas da planilha foram gravadas."}));
    // Item mode with every item in view: 1,01 + 308.625,00 + 10,13 + 0,00 + 99,00.
    QCOMPARE(rotulo("PNL_ValorTotal")->text(), QStringLiteral("308.735,14 "));
    QVERIFY(botao("BBT_Encerrar")->isEnabled());
    // Row 1 is item 2 and column 6 shows its unit price: the grid has to show imported values as
    // it shows typed ones, with four decimals.
    QCOMPARE(grade("DBG_Item")->model()->index(1, 6).data().toString(), QStringLiteral("1.234,5000"));
    // The bytes are compared and not only the fields, so the import has to record the items in the
    // same order and make the same versions as typing did.
    QCOMPARE(encerra(nome), arquivoDigitado);

    // velq-pacote propor with the same spreadsheet and supplier writes the same file too.
    const QDir ferramenta(m_pasta->filePath(QStringLiteral("ferramenta")));
    QVERIFY(ferramenta.mkpath(QStringLiteral(".")));
    QString saida;
    QString erros;
    QTextStream out(&saida);
    QTextStream err(&erros);
    // A third way to the same result, without a window: exit code 0 and a file equal to the typed
    // one, byte for byte. The streams write into strings, so its output stays out of the test's
    // own.
    QCOMPARE(PacoteTool(std::make_unique<RelatorioPdfCommand>())
                 .run({QStringLiteral("propor"),
                       ProcessFiles::copyFixture(ferramenta.path(), QStringLiteral("processos/CP_000124_2026.KRD")),
                       csv, QStringLiteral("--fornecedor"), CnpjValido, QStringLiteral("--nome"), NomeFornecedor},
                      out, err),
             0);
    QFile pelaFerramenta(ferramenta.filePath(nome));
    QVERIFY(pelaFerramenta.open(QIODevice::ReadOnly));
    QCOMPARE(pelaFerramenta.readAll(), arquivoDigitado);
}

void TestVELQPropostas::spreadsheetExportAndRefusedRows()
{
    auto* exportar = janela()->findChild<QAction*>(QStringLiteral("ACT_ExportarPlanilha"));
    auto* importar = janela()->findChild<QAction*>(QStringLiteral("ACT_ImportarPlanilha"));
    QVERIFY(exportar && importar);
    // Without an open file there is nothing to export or to import into; both actions become
    // enabled with the opening below.
    QVERIFY(!exportar->isEnabled() && !importar->isEnabled());
    // The grid holds the very same action objects, in this order, so their enabled state and
    // shortcuts are the same from the grid as from the window.
    QCOMPARE(grade("DBG_Item")->actions(), (QList<QAction*> {exportar, importar}));
    QCOMPARE(exportar->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));

    abreProcesso(0, ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/CP_000123_2026.KRD")));
    m_respostas->takeLog();
    QVERIFY(exportar->isEnabled() && importar->isEnabled());

    const QString csv = m_pasta->filePath(QStringLiteral("itens.csv"));
    m_respostas->expect(ModalResponder::openFile(csv));
    m_respostas->expect(ModalResponder::ok());
    QTest::keyClick(janela(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(m_respostas->takeLog().last(),
             Inf + "A planilha\n" + QDir::toNativeSeparators(csv) + "\nfoi gravada com os 6 itens do arquivo.");
    QFile arquivo(csv);
    QVERIFY(arquivo.open(QIODevice::ReadOnly));
    QList<SpreadsheetText::Row> linhas;
    QVERIFY(SpreadsheetText::read(arquivo.readAll(), linhas, nullptr));
    QCOMPARE(linhas.size(), 7); // the header and every item, whatever lot is shown
    // Row 6 is the last item, number 6 of lot 12, although lot 1 is the one in view. The export is
    // not limited by the filter of the grid.
    QCOMPARE(linhas.at(6).cells.mid(0, 2), (QStringList {QStringLiteral("12"), QStringLiteral("6")}));

    // Lot mode: one row refused; Cancelar records nothing, Ok records the other rows.
    arquivo.close();
    QVERIFY(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    arquivo.write("Lote;Item;Marca;Quantidade proposta;Valor unit\xC3\xA1rio\r\n"
                  "1;1;A;;2\r\n"
                  "12;6;B;5;3\r\n");
    arquivo.close();
    const QString recusa = Con
        + "Uma linha da planilha foi recusada:\nLinha 3: na apuração por lote a quantidade proposta é a licitada "
          "(100,5000).\nGrava as propostas das outras 1 linhas?";
    m_respostas->expect(ModalResponder::openFile(csv));
    m_respostas->expect(ModalResponder::cancelar());
    QTest::keyClick(janela(), Qt::Key_I, Qt::ControlModifier);
    QCOMPARE(m_respostas->takeLog().last(), recusa);
    // BBT_Encerrar would be enabled by a single recorded proposal, so after Cancelar not even the
    // good row has been taken.
    QVERIFY(!botao("BBT_Encerrar")->isEnabled());

    m_respostas->expect(ModalResponder::openFile(csv));
    m_respostas->expect(ModalResponder::ok());
    QTest::keyClick(janela(), Qt::Key_I, Qt::ControlModifier);
    QCOMPARE(m_respostas->takeLog().last(), recusa);
    QVERIFY(botao("BBT_Encerrar")->isEnabled());
    // Lot 1 is partly proposed now: "Encerrar" refuses, as after typing.
    m_respostas->expect(ModalResponder::ok());
    m_driver->click(botao("BBT_Encerrar"));
    QCOMPARE(m_respostas->takeLog(), QStringList {Adv + lotesIncompletos(QStringLiteral("0001-"), false)});
}

int main(int argc, char** argv)
{
    // The application object comes before the fonts and before any widget, as Qt requires, and
    // lives until the tests have ended.
    Application application(argc, argv);
    FontSetup::apply();
    // Many tests end with the window closed and some go on with a new one. Without this line the
    // closing of the last window would ask the application to quit while tests are still to run.
    Application::setQuitOnLastWindowClosed(false);
    TestVELQPropostas test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_velqpropostas.moc"
