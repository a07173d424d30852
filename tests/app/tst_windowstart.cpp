// The main window at its start and before any file: its starting state and look, the purpose, the supplier's
// confirmation, the tutorial.

#include "WindowTest.h"

#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>

namespace {

// Opaque pixels of a pixmap that are dark enough to look like a usable button's drawing.
double darkShare(const QPixmap& pixmap)
{
    // A QPixmap gives no access to single pixels, so the drawing is converted to an image first.
    const QImage image = pixmap.toImage();
    int opaque = 0;
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor cor = image.pixelColor(x, y);
            // Pixels with alpha below 100 of 255 are left out of both counts, so faint edges and
            // the transparent background do not dilute the share.
            if (cor.alpha() < 100)
                continue;
            ++opaque;
            // Lightness runs from 0 to 255 and anything under 120 counts as dark. With 12 opaque
            // pixels of which 3 are dark, the result is 0.25.
            dark += cor.lightness() < 120 ? 1 : 0;
        }
    }
    // A null or fully transparent pixmap has no opaque pixel; it gives 0.0 and avoids a division
    // by zero.
    return opaque == 0 ? 0.0 : double(dark) / opaque;
}

} // namespace

// The tests follow the steps a user takes before any item can be priced: choosing the purpose
// unlocks the supplier's confirmation, and an accepted supplier unlocks the process file. Most
// checks therefore look at which controls are enabled, hidden or focused after a step. Warnings
// need an answer queued in m_respostas before the click that raises them.
class TestWindowStart : public WindowTest
{
    Q_OBJECT

private slots:
    void startsInItsStartingState();
    void purposeSwitchesCaptionsAndControls();
    void supplierConfirmation_data();
    void supplierConfirmation();
    void numberTypedAfterAWarningOrAClickIsKept();
    void disabledButtonsGreyTheirIcons();
    void tutorialOpensFromItsButtonAndF1();
};

void TestWindowStart::startsInItsStartingState()
{
    QCOMPARE(janela()->windowTitle(), QStringLiteral("Ardesca - Registro de Propostas"));
    QCOMPARE(janela()->size(), QSize(1009, 646));
    // Equal minimum and maximum sizes are what keeps the window from being resized.
    QCOMPARE(janela()->minimumSize(), janela()->maximumSize());
    QVERIFY(!janela()->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(janela()->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));

    // Index -1 means that no purpose is chosen yet, and this is what keeps the supplier's buttons
    // disabled.
    QCOMPARE(controle<QComboBox>("CMB_Finalidade")->currentIndex(), -1);
    QCOMPARE(controle<QComboBox>("CMB_Identificacao")->currentText(), QStringLiteral("C N P J"));
    QCOMPARE(rotulo("STT_CodigoNacional")->text(), QStringLiteral(" C N P J"));
    QCOMPARE(rotulo("STT_NomeFornecedor")->text(), QStringLiteral(" Razão Social"));
    QCOMPARE(controle<MaskedEdit>("MSK_CodigoNacional")->editMask(), QStringLiteral("99.999.999/9999-99;0; "));
    QCOMPARE(rotulo("PNL_ValorTotal")->text(), QStringLiteral("0,00 "));
    // The control's name is passed as the failure message, since the line number alone would not
    // tell which turn of the loop failed.
    for (const char* nome : {"LBL_NomeEntidade", "LBL_NomeMunicipio", "LBL_NumeroCNPJ", "PNL_NumeroProcesso",
                             "PNL_AnoExercicioProcesso", "PNL_DataProcesso", "PNL_TipoApuracao"})
        QVERIFY2(rotulo(nome)->text().isEmpty(), nome);
    // isHidden() looks at the control's own state, whereas isVisible() would also be false because
    // of a hidden parent.
    QVERIFY(controle<QFrame>("PNL_Lote")->isHidden());
    QVERIFY(rotulo("PNL_Quantidade")->isHidden());
    QVERIFY(memo("MED_Quantidade")->isVisible());
    QCOMPARE(grade("DBG_Item")->height(), 313);
    // In Qt a disabled parent disables its children, so these five panels also block the grids and
    // fields inside them.
    for (const char* nome : {"PNL_Processo", "PNL_ObjetoGeral", "PNL_Lote", "PNL_Item", "PNL_Grid"})
        QVERIFY2(!controle<QWidget>(nome)->isEnabled(), nome);
    for (const char* nome : {"BBT_GravarFornecedor", "BBT_Gravar", "BBT_Limpar", "BBT_Arquivo", "BBT_Proposta",
                             "BBT_Relatorio", "BBT_Encerrar"})
        QVERIFY2(!botao(nome)->isEnabled(), nome);
    QVERIFY(controle<QToolButton>("SPB_Tutorial")->isEnabled());
    QCOMPARE(QApplication::focusWidget(), controle<QComboBox>("CMB_Finalidade"));
}

void TestWindowStart::purposeSwitchesCaptionsAndControls()
{
    auto* finalidade = controle<QComboBox>("CMB_Finalidade");
    // Three pairs of caption and panel that belong to the bidding purpose only; they are hidden
    // for index 0 and shown for index 1.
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
    // Choosing a purpose is not enough to open a process file; that button waits for a confirmed
    // supplier, as supplierConfirmation checks.
    QVERIFY(!botao("BBT_Arquivo")->isEnabled());
    QVERIFY(!botao("BBT_Limpar")->isEnabled());

    m_driver->choose(finalidade, 1);
    QCOMPARE(botao("BBT_Arquivo")->text(), QStringLiteral("Abrir Processo"));
    QCOMPARE(rotulo("STT_NumeroProcesso")->text(), QStringLiteral(" Processo"));
    for (QWidget* controleLicitacao : licitacao)
        QVERIFY(!controleLicitacao->isHidden());

    // "Limpar" is usable once the focus has left the key panel; it keeps the last purpose's captions.
    m_driver->choose(finalidade, 0);
    // From the name field two Tab presses lead to BBT_Proposta. The focused widget is asked for
    // anew before each press, because the first press moves the focus.
    m_driver->click(controle<QLineEdit>("EDT_NomeFornecedor"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), botao("BBT_Proposta"));
    QVERIFY(botao("BBT_Limpar")->isEnabled());
    m_driver->click(botao("BBT_Limpar"));
    QCOMPARE(finalidade->currentIndex(), -1);
    // The purpose is empty again, yet the caption stays that of index 0, the last one chosen, and
    // the bidding controls stay hidden.
    QCOMPARE(botao("BBT_Arquivo")->text(), QStringLiteral("Abrir Cotação"));
    QVERIFY(licitacao.first()->isHidden());
    QVERIFY(!botao("BBT_Limpar")->isEnabled());
    QVERIFY(!botao("BBT_Proposta")->isEnabled());
    QCOMPARE(QApplication::focusWidget(), finalidade);
}

void TestWindowStart::supplierConfirmation_data()
{
    // identificacao is the index in the combo box, 1 for CNPJ and 0 for CNPF. An empty mensagem
    // marks an accepted supplier, and foco is the object name of the control that must have the
    // focus at the end.
    QTest::addColumn<int>("identificacao");
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QString>("foco");

    // Number and name are both empty here, but only the number is reported, so the number is
    // checked before the name.
    QTest::newRow("CNPJ missing, name not looked at") << 1 << ""
                                                      << "" << Adv + "O número do CNPJ deve ser informado."
                                                      << "MSK_CodigoNacional";
    QTest::newRow("CNPF missing") << 0 << "" << NomeFornecedor << Adv + "O número do CNPF deve ser informado."
                                  << "MSK_CodigoNacional";
    // The check digits computed for 112223330001 are 81, so an ending of 80 is wrong in the second
    // digit. The empty name is again not reported.
    QTest::newRow("CNPJ invalid, empty name") << 1 << "11222333000180"
                                              << "" << Err + "Número do CNPJ inválido"
                                              << "MSK_CodigoNacional";
    // Only the last digit differs from the valid 52998224725 used below.
    QTest::newRow("CNPF invalid") << 0 << "52998224724" << NomeFornecedor << Err + "Número do CNPF inválido"
                                  << "MSK_CodigoNacional";
    // A name made of blanks counts as missing, and the focus goes to the name field because the
    // number was accepted.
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

void TestWindowStart::supplierConfirmation()
{
    QFETCH(int, identificacao);
    QFETCH(QString, numero);
    QFETCH(QString, nome);
    QFETCH(QString, mensagem);
    QFETCH(QString, foco);

    // The purpose comes first because the confirming button is disabled without one.
    m_driver->choose(controle<QComboBox>("CMB_Finalidade"), 1);
    // An answer is queued only when a message is due; otherwise it would be left waiting for a
    // window that never opens.
    if (!mensagem.isEmpty())
        m_respostas->expect(ModalResponder::ok());
    m_driver->confirmSupplier(identificacao, numero, nome);

    QCOMPARE(m_respostas->takeLog(), mensagem.isEmpty() ? QStringList() : QStringList {mensagem});
    // The focus may settle only after the message has closed, so the check is retried. With no
    // focused widget an empty name is compared, which avoids a null pointer.
    QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), foco);
    const bool confirmado = mensagem.isEmpty();
    // Acceptance locks the key panel and enables the file button and "Limpar"; after a refusal all
    // three stay as they were.
    QCOMPARE(controle<QWidget>("PNL_Chave1")->isEnabled(), !confirmado);
    QCOMPARE(botao("BBT_Arquivo")->isEnabled(), confirmado);
    QCOMPARE(botao("BBT_Limpar")->isEnabled(), confirmado);
    if (confirmado) {
        // The key panel is locked: nothing typed reaches it until "Limpar".
        m_driver->click(controle<QLineEdit>("EDT_NomeFornecedor"));
        QTest::keyClicks(controle<QLineEdit>("EDT_NomeFornecedor"), QStringLiteral("x"));
        // The typed "x" must not appear, so the field still holds exactly the name that was
        // confirmed.
        QCOMPARE(controle<QLineEdit>("EDT_NomeFornecedor")->text(), nome);
    }
}

void TestWindowStart::numberTypedAfterAWarningOrAClickIsKept()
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
    // maskedText() returns the 14 digits without the punctuation of the mask, so it can be
    // compared with the bare number.
    QCOMPARE(numero->maskedText(), CnpjValido);

    // A click right of the digits typed so far; then into the empty CNPF field, right of its start.
    QTest::keyClick(numero, Qt::Key_A, Qt::ControlModifier);
    // With everything selected, Delete empties the field, so the next digits start from nothing.
    QTest::keyClick(numero, Qt::Key_Delete);
    QTest::keyClicks(numero, CnpjValido.left(5));
    // The click lands 5 pixels from the right edge, beyond the five digits typed. The cursor has
    // to come back to the first free place, or the remaining nine digits would not join up with
    // them.
    QTest::mouseClick(numero, Qt::LeftButton, {}, QPoint(numero->width() - 5, numero->height() / 2));
    QTest::keyClicks(numero, CnpjValido.mid(5));
    QCOMPARE(numero->maskedText(), CnpjValido);

    // Index 0 switches the field to CNPF, whose number has 11 digits.
    m_driver->choose(controle<QComboBox>("CMB_Identificacao"), 0);
    QTest::keyClick(numero, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(numero, Qt::Key_Delete);
    QTest::mouseClick(numero, Qt::LeftButton, {}, QPoint(numero->width() / 2, numero->height() / 2));
    // In an empty field a click in the middle must put the cursor at the start.
    QCOMPARE(numero->cursorPosition(), 0);
    QTest::keyClicks(numero, QStringLiteral("52998224725"));
    QCOMPARE(numero->maskedText(), QStringLiteral("52998224725"));

    m_driver->type(controle<QLineEdit>("EDT_NomeFornecedor"), NomeFornecedor);
    m_driver->click(botao("BBT_GravarFornecedor"));
    // The button is enabled only for an accepted supplier, so the number typed after these clicks
    // also passes the confirmation.
    QVERIFY(botao("BBT_Arquivo")->isEnabled());
}

void TestWindowStart::disabledButtonsGreyTheirIcons()
{
    // At the start every bitmap button is disabled: none may look usable.
    const QList<QPushButton*> botoes
        = janela()->findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^BBT_")));
    // The count keeps the loop from passing on an empty or shortened search; a new BBT_ button has
    // to be counted here.
    QCOMPARE(botoes.size(), 7);
    // The loop variable hides the helper botao() inside the loop; after it the name means the
    // helper again.
    for (QPushButton* botao : botoes) {
        QVERIFY2(!botao->isEnabled(), qPrintable(botao->objectName()));
        QVERIFY2(!botao->icon().isNull(), qPrintable(botao->objectName()));
        // The pixmap is requested in Disabled mode, which is how the button draws it now, and
        // fewer than 2 in 100 opaque pixels may be dark.
        const double escuro = darkShare(botao->icon().pixmap(botao->iconSize(), QIcon::Disabled));
        QVERIFY2(escuro < 0.02, qPrintable(QStringLiteral("%1: %2").arg(botao->objectName()).arg(escuro)));
    }
    // Enabled, the report's icon keeps its dark drawing.
    QVERIFY(darkShare(botao("BBT_Relatorio")->icon().pixmap(botao("BBT_Relatorio")->iconSize())) > 0.1);
}

void TestWindowStart::tutorialOpensFromItsButtonAndF1()
{
    QCOMPARE(controle<QToolButton>("SPB_Tutorial")->text(), QStringLiteral("F1 - Tutorial"));
    // The answer is queued before the click, so that the tutorial window is closed as soon as it
    // shows up.
    m_respostas->expect(ModalResponder::closeWindow());
    m_driver->click(controle<QToolButton>("SPB_Tutorial"));
    QCOMPARE(m_respostas->takeLog(), QStringList {QStringLiteral("FRM_Tutorial")});

    // The key the caption names opens it from whatever control has the focus; the focus stays there.
    auto f1Em = [&](QWidget* alvo) {
        // A failed check returns from the lambda only: the test is marked as failed but goes on
        // with the next control.
        QTRY_COMPARE(QApplication::focusWidget(), alvo);
        m_respostas->expect(ModalResponder::closeWindow());
        QTest::keyClick(alvo, Qt::Key_F1);
        QCOMPARE(m_respostas->takeLog(), QStringList {QStringLiteral("FRM_Tutorial")});
        // Closing the tutorial must give the focus back to the same control, which may take a few
        // turns of the event loop.
        QTRY_COMPARE(QApplication::focusWidget(), alvo);
    };
    f1Em(controle<QComboBox>("CMB_Finalidade"));
    m_driver->choose(controle<QComboBox>("CMB_Finalidade"), 0);
    // f1Em does not set the focus itself, so it is moved to the control beforehand, here by a
    // click.
    m_driver->click(controle<MaskedEdit>("MSK_CodigoNacional"));
    f1Em(controle<MaskedEdit>("MSK_CodigoNacional"));

    // The grids and the price field sit in panels that are disabled until a process is open. This
    // one is in lot mode and starts with the focus in DBG_Lote, so no click is needed before the
    // next check.
    abreProcesso(0, ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/CP_000123_2026.KRD")));
    m_respostas->takeLog();
    f1Em(grade("DBG_Lote"));
    m_driver->clickRow(grade("DBG_Item"), 0);
    f1Em(grade("DBG_Item"));
    m_driver->click(memo("MED_ValorUnitario"));
    f1Em(memo("MED_ValorUnitario"));
}

VELQ_WINDOW_TEST_MAIN(TestWindowStart)

#include "tst_windowstart.moc"
