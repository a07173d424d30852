// Recording proposals in the main window: typing brand, quantity and price, "Gravar" item by item and lot by
// lot, the quantity's cap, the grids.

#include "WindowTest.h"

#include <QClipboard>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextEdit>

using ProcessFiles::Proposal;

namespace {

// The Delete keys that reach a widget: a key its child refused never does.
class KeySpy : public QObject
{
public:
    QList<QKeyCombination> keys;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete)
                keys << static_cast<QKeyEvent*>(event)->keyCombination();
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class TestWindowRecording : public WindowTest
{
    Q_OBJECT

private slots:
    void itemModeFromProcessToProposalFile();
    void quantityIsCappedByTheProcess();
    void clickAnsweredByAWarningIsDropped();
    void lotModeRecordsLotByLot();
    void itemModeGoesOnLotByLotAfterTheLastItem();
    void gridsAreStripedAndRefuseDeletion();
    void pastedTabsAndLineBreaksSeparateWords();
};

void TestWindowRecording::itemModeFromProcessToProposalFile()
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
    QCOMPARE(rotulo("PNL_ValorTotal")->text(), QStringLiteral("1,01 "));
    QVERIFY(botao("BBT_Encerrar")->isEnabled());
    QVERIFY(botao("BBT_Relatorio")->isEnabled());
    QCOMPARE(QApplication::focusWidget(), controle<QLineEdit>("EDT_Marca"));
    QCOMPARE(memo("MED_Quantidade")->text(), QStringLiteral("250,0000"));

    // Item 2: a quantity above the 250 asked for is taken back, then 2 x 10,125 = 20,25.
    // The brand field drops what Windows-1252 cannot store.
    m_driver->type(controle<QLineEdit>("EDT_Marca"), QStringLiteral("Bic €漢"));
    QCOMPARE(controle<QLineEdit>("EDT_Marca")->text(), QStringLiteral("Bic €"));
    m_respostas->expect(ModalResponder::ok());
    m_driver->type(memo("MED_Quantidade"), QStringLiteral("300"));
    QTest::keyClick(memo("MED_Quantidade"), Qt::Key_Tab);
    QCOMPARE(m_respostas->takeLog(),
             QStringList {Adv + "A quantidade proposta não pode ser maior do que a quantidade licitada."});
    QCOMPARE(memo("MED_Quantidade")->text(), QStringLiteral("250,0000"));
    QTRY_COMPARE(QApplication::focusWidget(), memo("MED_Quantidade"));
    QTRY_COMPARE(memo("MED_Quantidade")->selectedText(), QStringLiteral("250,0000"));
    QTest::keyClicks(memo("MED_Quantidade"), QStringLiteral("2"));
    m_driver->type(memo("MED_ValorUnitario"), QStringLiteral("10,125"));
    m_driver->click(botao("BBT_Gravar"));
    QCOMPARE(rotulo("PNL_ValorTotal")->text(), QStringLiteral("21,26 "));

    // Item 3: a zero price asks; Cancelar records nothing, Ok records the price and a zero total.
    m_respostas->expect(ModalResponder::cancelar());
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
    m_driver->recordItem(QStringLiteral("Tilibra"), QStringLiteral("0"), QStringLiteral("1"));
    QCOMPARE(m_respostas->takeLog().last(), Err + "A quantidade deve ser maior que 0 ( zero ).");
    m_driver->recordItem(QStringLiteral("Tilibra"), QStringLiteral("7"), QStringLiteral("0,0001"));

    // Item 5 stays without a proposal: "Encerrar" asks; Cancelar writes nothing.
    const QString nome = QStringLiteral("CP_000124_2026_") + CnpjValido + QStringLiteral(".PRO");
    const QString proposta = QDir(m_pasta->path()).filePath(nome);
    m_respostas->expect(ModalResponder::cancelar());
    m_driver->click(botao("BBT_Encerrar"));
    QCOMPARE(m_respostas->takeLog(), QStringList {Con + SemPropostas});
    QVERIFY(!QFile::exists(proposta));
    QVERIFY(janela()->isVisible());

    m_respostas->expect(ModalResponder::ok());
    m_respostas->expect(ModalResponder::ok());
    m_driver->click(botao("BBT_Encerrar"));
    QCOMPARE(m_respostas->takeLog(), (QStringList {Con + SemPropostas, Inf + gravado(nome)}));
    QTRY_VERIFY(!janela()->isVisible());

    const QHash<int, Proposal> propostas {
        {1, {QStringLiteral("Chamex\u00A0"), 3, 0.335, 1.01}},
        {2, {QStringLiteral("Bic €"), 2, 10.125, 20.25}},
        {3, {QStringLiteral("HP"), 1, 0, 0}},
        {4, {QStringLiteral("Tilibra"), 7, 0.0001, 0}},
    };
    confereGravado(nome, processo, propostas);
    if (QTest::currentTestFailed())
        return;
    // The same steps give the same bytes on every system the program runs on (the Windows build's tests too).
    QFile esperado(QStringLiteral(TEST_FIXTURES_DIR "/gravados/") + nome);
    QVERIFY(esperado.open(QIODevice::ReadOnly));
    QFile escrito(proposta);
    QVERIFY(escrito.open(QIODevice::ReadOnly));
    QVERIFY(escrito.readAll() == esperado.readAll());
}

void TestWindowRecording::quantityIsCappedByTheProcess()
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
    QCOMPARE(quantidade->ValueText, QStringLiteral("10,0000"));
}

// The press on "Gravar" moves the focus out of an over-cap quantity, and the warning opens before the press
// reaches the button: the user answers the box in between, so the click is lost and the button is not left
// held down, waiting for a release that would record.
void TestWindowRecording::clickAnsweredByAWarningIsDropped()
{
    abreProcesso(0, ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/CP_000124_2026.KRD")));
    m_respostas->takeLog();
    auto* quantidade = memo("MED_Quantidade");
    QPushButton* gravar = botao("BBT_Gravar");

    m_driver->type(memo("MED_ValorUnitario"), QStringLiteral("1"));
    m_driver->type(quantidade, QStringLiteral("11"));
    m_respostas->expect(ModalResponder::ok());
    m_driver->click(gravar);
    QCOMPARE(m_respostas->takeLog(),
             QStringList {Adv + "A quantidade proposta não pode ser maior do que a quantidade licitada."});
    QVERIFY(!gravar->isDown());
    QVERIFY(!botao("BBT_Encerrar")->isEnabled());
    QTRY_COMPARE(QApplication::focusWidget(), quantidade);
    QCOMPARE(quantidade->text(), QStringLiteral("10,0000"));

    // The next click is an ordinary one and records.
    m_driver->click(gravar);
    QVERIFY(!gravar->isDown());
    QVERIFY(botao("BBT_Encerrar")->isEnabled());
    QCOMPARE(rotulo("PNL_ValorTotal")->text(), QStringLiteral("10,00 "));
}

void TestWindowRecording::lotModeRecordsLotByLot()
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

    m_driver->clickRow(grade("DBG_Lote"), 2);
    QCOMPARE(itens->filter(), QStringLiteral("NRO_LOTE = 12"));
    QCOMPARE(itens->recordCount(), 2);
    QVERIFY(!botao("BBT_Gravar")->isEnabled());

    // Entering the item grid fills the panel; the quantity is the one asked for, read-only.
    m_driver->clickRow(grade("DBG_Item"), 0);
    QVERIFY(botao("BBT_Gravar")->isEnabled());
    const double pedida5 = itens->fieldByName(QStringLiteral("QTD_PRODUTO")).asFloat();
    QCOMPARE(rotulo("PNL_Quantidade")->text().back(), u' ');
    m_driver->recordItem(QStringLiteral("Marca 5"), QString(), QStringLiteral("2"));
    QCOMPARE(itens->fieldByName(QStringLiteral("NRO_ITEM")).asInteger(), 6);
    const double pedida6 = itens->fieldByName(QStringLiteral("QTD_PRODUTO")).asFloat();
    m_driver->recordItem(QStringLiteral("Marca 6"), QString(), QStringLiteral("3"));

    // After the last item of the last lot, the first lot comes in view, with its own total.
    QCOMPARE(itens->filter(), QStringLiteral("NRO_LOTE = 1"));
    QCOMPARE(itens->recNo(), 1);
    QCOMPARE(rotulo("PNL_ValorTotal")->text(), QStringLiteral("0,00 "));
    QVERIFY(!botao("BBT_Relatorio")->isEnabled());
    QVERIFY(botao("BBT_Encerrar")->isEnabled());

    QHash<int, Proposal> propostas {
        {5, {QStringLiteral("Marca 5"), pedida5, 2, pedida5 * 2}},
        {6, {QStringLiteral("Marca 6"), pedida6, 3, pedida6 * 3}},
    };
    // Lot 1 (three items), then lot 2 (one item) follow by themselves.
    for (int i = 0; i < 4; ++i) {
        const int item = static_cast<int>(itens->fieldByName(QStringLiteral("NRO_ITEM")).asInteger());
        const double pedida = itens->fieldByName(QStringLiteral("QTD_PRODUTO")).asFloat();
        m_driver->recordItem(QStringLiteral("Marca %1").arg(item), QString(), QStringLiteral("1,5"));
        propostas.insert(item, {QStringLiteral("Marca %1").arg(item), pedida, 1.5, pedida * 1.5});
    }
    QCOMPARE(itens->filter(), QStringLiteral("NRO_LOTE = 12"));

    // Every lot complete: written without a question.
    const QString nome = QStringLiteral("CP_000123_2026_") + CnpjValido + QStringLiteral(".PRO");
    m_respostas->expect(ModalResponder::ok());
    m_driver->click(botao("BBT_Encerrar"));
    QCOMPARE(m_respostas->takeLog(), QStringList {Inf + gravado(nome)});
    QTRY_VERIFY(!janela()->isVisible());
    confereGravado(nome, processo, propostas);
}

// Item mode lists every item until the last one is recorded; then, as in lot mode, the grid goes on to the next
// lot and lists one lot at a time, each with its own total, the first lot again after the last (the lot grid
// stays hidden). The sample quotation has items 1-3 in lot 1, 4-5 in lot 2, 6 in lot 3.
void TestWindowRecording::itemModeGoesOnLotByLotAfterTheLastItem()
{
    abreProcesso(0, ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("examples/CP_000201_2026.KRD")));
    m_respostas->takeLog();
    QTRY_COMPARE(QApplication::focusWidget(), grade("DBG_Item"));
    ClientDataSet* itens = dataSet("CDS_Processo");
    QCOMPARE(grade("DBG_Item")->model()->rowCount(), 6);
    for (int item = 1; item <= 6; ++item)
        m_driver->recordItem(QStringLiteral("M%1").arg(item), QStringLiteral("1"), QString::number(item));
    QVERIFY(controle<QFrame>("PNL_Lote")->isHidden());

    struct Passo
    {
        int itens; // rows the item grid lists
        int item; // the current item
        QString total;
    };
    for (const Passo& passo : {Passo {2, 4, QStringLiteral("9,00 ")}, Passo {1, 6, QStringLiteral("6,00 ")},
                               Passo {3, 1, QStringLiteral("6,00 ")}}) {
        QCOMPARE(grade("DBG_Item")->model()->rowCount(), passo.itens);
        QCOMPARE(itens->fieldByName(QStringLiteral("NRO_ITEM")).asInteger(), passo.item);
        QCOMPARE(rotulo("PNL_ValorTotal")->text(), passo.total);
        // The lot in view recorded again, item by item, as typed before.
        for (int linha = 0; linha < passo.itens; ++linha) {
            const int item = itens->fieldByName(QStringLiteral("NRO_ITEM")).asInteger();
            m_driver->recordItem(QStringLiteral("M%1").arg(item), QStringLiteral("1"), QString::number(item));
        }
    }
    QCOMPARE(grade("DBG_Item")->model()->rowCount(), 2);
    QVERIFY(m_respostas->log().isEmpty());
}

void TestWindowRecording::gridsAreStripedAndRefuseDeletion()
{
    abreProcesso(0, ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/CP_000123_2026.KRD")));
    m_respostas->takeLog();
    DBGrid* itens = grade("DBG_Item");
    m_driver->clickRow(itens, 0);

    const QImage imagem = itens->viewport()->grab().toImage();
    auto fundo = [&](int linha) {
        const QRect caixa = itens->visualRect(itens->model()->index(linha, 3));
        return imagem.pixelColor(caixa.right() - 2, caixa.center().y());
    };
    QCOMPARE(fundo(1), QColor(218, 248, 226));
    QCOMPARE(fundo(2), itens->palette().color(QPalette::Base));
    QCOMPARE(fundo(0), itens->palette().color(QPalette::Highlight));

    // Ctrl+Delete, the grid's delete command, is refused by the window's handler before the grid
    // acts on it: it goes nowhere, while a key the grid does not use goes on to the panel.
    for (DBGrid* grid : {itens, grade("DBG_Lote")}) {
        m_driver->clickRow(grid, 0);
        const int antes = grid->dataSet()->recordCount();
        KeySpy painel;
        grid->parentWidget()->installEventFilter(&painel);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(painel.keys, QList<QKeyCombination> {QKeyCombination(Qt::Key_Delete)});
        QCOMPARE(grid->dataSet()->recordCount(), antes);
    }
    QVERIFY(m_respostas->log().isEmpty());
}

void TestWindowRecording::pastedTabsAndLineBreaksSeparateWords()
{
    auto cola = [&](QLineEdit* campo, const QString& texto) {
        QGuiApplication::clipboard()->setText(texto);
        m_driver->click(campo);
        QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(campo, Qt::Key_V, Qt::ControlModifier);
        return campo->text();
    };
    m_driver->choose(controle<QComboBox>("CMB_Finalidade"), 0);
    auto* nome = controle<QLineEdit>("EDT_NomeFornecedor");
    QCOMPARE(cola(nome, QStringLiteral("Papelaria\tSapucaí\r\nLtda")), NomeFornecedor);
    QCOMPARE(cola(nome, QStringLiteral("Linha\nOutra\x01Ω")), QStringLiteral("Linha Outra"));

    abreProcesso(0, ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/CP_000124_2026.KRD")));
    m_respostas->takeLog();
    m_driver->clickRow(grade("DBG_Item"), 0);
    QCOMPARE(cola(controle<QLineEdit>("EDT_Marca"), QStringLiteral("Marca\tModelo\t\tX")),
             QStringLiteral("Marca Modelo  X"));
}

VELQ_WINDOW_TEST_MAIN(TestWindowRecording)

#include "tst_windowrecording.moc"
