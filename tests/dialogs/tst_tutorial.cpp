/*
 * Checks the tutorial window: its text letter for letter, its layout, that the text can be copied
 * but not changed, which actions close it and where it opens. Tests of the text alone build the
 * window without running it and read the RCH_Tutorial edit directly. The others call exec(), which
 * blocks until the window closes, so they register a ModalResponder callback beforehand and do
 * their work inside it. What the callback sees is kept in local variables and compared after
 * exec() returns.
 */
#include "dialogs/UNT_Tutorial.h"
#include "support/ModalResponder.h"
#include "support/WidgetTestMain.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

namespace {

// The tutorial as the user reads it, one paragraph per line; several lines end in a blank.
const char* const ExpectedLines[] = {"VELQRegistraPropostas: Programa para digitação de ",
                                     "propostas para Cotação de Preços ou Processos ",
                                     "Licitatórios.",
                                     "",
                                     "Sequência operacional",
                                     "",
                                     "1. Selecionar a finalidade para as propostas: Cotação de ",
                                     "Preços ou Processo Licitatótio.",
                                     "2. Selecionar a identificação ( natureza jurídica ) do ",
                                     "Fornecedor: CNPJ para as Pessoas Jurídicas ou CNPF ",
                                     "para as Pessoas Físicas.",
                                     "3. Digitar o número do CNPJ ou do CNPF do Fornecedor.",
                                     "4. Digitar o Nome ou a Razão Social do Fornecedor.",
                                     "5. Clicar o botão Confirmar para a confirmação dos dados ",
                                     "informados.",
                                     "6. Clicar o botão Limpar para reiniciar a operação: voltar ao ",
                                     "item 1.",
                                     "7. Clicar o botão Abrir Cotação ou Abrir Processo para ",
                                     "selecionar e abrir o arquivo com os itens da Cotação de ",
                                     "Preços ou do Processo Licitatório. O nome do arquivo tem ",
                                     "a seguinte composição: PL_000001_2010.KRD, onde:",
                                     "- PL ou CP: identifica se o arquivo pertence a um Processo ",
                                     "Licitatório ou Cotação de Preços;",
                                     "- 000001: identifica o número do Processo Licitatório ou da ",
                                     "Cotação de Preços;",
                                     "- 2010: identifica o ano do exercício do Processo Licitatório ",
                                     "ou da Cotação de Preços;",
                                     "- KRD: extensão do nome do arquivo.",
                                     "8. Selecionar os itens através do grid.",
                                     "9. Digitar a Marca do produto descrito.",
                                     "10. Digitar a Quantidade proposta para o item.",
                                     "11. Digitar o Valor Unitário proposto para o item.",
                                     "12. Clicar o botão Gravar para confirmar os dados digitados ",
                                     "para o item.",
                                     "13. Repetir os itens 8, 9, 10, 11 e 12 deste tutorial para ",
                                     "todos os itens da Cotação de Preços ou do Processo ",
                                     "Licitatório.",
                                     "14. Clicar o botão Relatório para emitir um relatório para ",
                                     "controle e conferências das propostas digitadas.",
                                     "15. Clicar o botão Abrir Propostas para abrir um arquivo já ",
                                     "começado de propostas de uma Cotação de Preços ou de ",
                                     "uma Processo Licitatório e dar continuidade à digitação. O ",
                                     "nome do arquivo tem a seguinte composição: PL_000001_",
                                     "2010_12123123000199.PRO, onde",
                                     "- PL ou CP: identifica se o arquivo pertence a um Processo ",
                                     "Licitatório ou Cotação de Preços;",
                                     "- 000001: identifica o número do Processo Licitatório ou da ",
                                     "Cotação de Preços;",
                                     "- 2010: identifica o ano do exercício do Processo Licitatório ",
                                     "ou da Cotação de Preços;",
                                     "- 12123123000199: identifica o número do CNPJ ou do ",
                                     "CNPF do Fornecedor;",
                                     "- PRO: extensão do nome do arquivo.",
                                     "16. Clicar o botão Encerrar para finalizar a digitação das ",
                                     "propostas e gravar o arquivo que deverá ser enviado para o ",
                                     "órgão público solicitante. O arquivo será gravado na ",
                                     "mesma pasta aonde se encontra o programa ",
                                     "VELQRegistraProposta.exe e o nome tem a mesma ",
                                     "composição descrita no item 15 deste tutorial.",
                                     ""};

// Gives one entry for each paragraph of the document, not for each line on screen, so word wrap
// and font do not change the result. An empty paragraph gives an empty string, including the one
// after a final line feed, which is why ExpectedLines ends with "".
QStringList paragraphs(const QTextEdit* edit)
{
    QStringList result;
    // Stepping past the last block gives an invalid one, which ends the loop.
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
        result << block.text();
    return result;
}

} // namespace

class TestTutorial : public QObject
{
    Q_OBJECT

private slots:
    // The first and third of these tests never show the window; the rest run it modally.
    void showsTheTextLetterForLetter();
    void looksAsTheFormSays();
    void textIsReadOnlyButCopyable();
    void closesOnlyByFechar_data();
    void closesOnlyByFechar();
    void everyOpeningStartsAtTheTop();
};

void TestTutorial::showsTheTextLetterForLetter()
{
    QStringList expected;
    // The literals hold UTF-8 bytes, so the accented letters have to be decoded as such before
    // they are compared.
    for (const char* line : ExpectedLines)
        expected << QString::fromUtf8(line);
    // Guards the table itself: a comma lost between two literals would join them silently into one
    // entry, and the count would drop to 59.
    QCOMPARE(expected.size(), 60);

    TFRM_Tutorial window;
    auto* text = window.findChild<QTextEdit*>("RCH_Tutorial");
    // Stops here if the edit was renamed or removed, before the pointer is used.
    QVERIFY(text);
    const QStringList shown = paragraphs(text);
    // The sizes must agree first, because shown.at(i) below is valid only for indexes the list
    // has.
    QCOMPARE(shown.size(), expected.size());
    // Comparing one paragraph at a time makes a failure show the paragraph that differs instead of
    // the whole tutorial.
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(shown.at(i), expected.at(i));
    // toPlainText() puts a line feed between paragraphs, so 60 entries are joined by 59 feeds, and
    // the empty last entry makes the text end with one.
    QCOMPARE(text->toPlainText(), expected.join(u'\n'));
}

void TestTutorial::looksAsTheFormSays()
{
    ModalResponder responder;
    // The checks run while the window is open, and the order matters near the end: the starting
    // focus and scroll position are read before Tab moves on, and the click on Fechar comes last
    // because it ends exec().
    responder.expect([](QWidget* window) {
        QCOMPARE(window->objectName(), QStringLiteral("FRM_Tutorial"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Tutorial"));
        QCOMPARE(window->size(), QSize(360, 547));
        // Equal limits mean that the user cannot resize the window.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QVERIFY(!(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(window->font().pixelSize(), 11);

        QCOMPARE(window->findChild<QWidget*>("PNL_Tutorial")->geometry(), QRect(0, 0, 360, 512));
        // The two panels share the height without gap or overlap: 512 + 35 = 547, the height of
        // the window.
        QCOMPARE(window->findChild<QWidget*>("PNL_Botoes")->geometry(), QRect(0, 512, 360, 35));
        auto* text = window->findChild<QTextEdit*>("RCH_Tutorial");
        // Geometry is relative to the parent widget. Across, 5 + 350 leaves a margin of 5 in the
        // 360 wide panel; down, 5 + 501 = 506 leaves 6 of its 512.
        QCOMPARE(text->geometry(), QRect(5, 5, 350, 501));
        QCOMPARE(text->font().family(), QStringLiteral("Arial"));
        QCOMPARE(text->font().pixelSize(), 12);
        QCOMPARE(text->palette().color(QPalette::Text), QColor(0x80, 0x00, 0x00));
        // The background is compared with the application's palette and not with a fixed colour,
        // since the tooltip colour depends on the style and platform in use.
        QCOMPARE(text->palette().color(QPalette::Base), QApplication::palette().color(QPalette::ToolTipBase));
        QCOMPARE(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // Lines wrap at the width of the edit, so nothing needs scrolling sideways and the
        // horizontal bar can stay off.
        QCOMPARE(text->lineWrapMode(), QTextEdit::WidgetWidth);
        auto* close = window->findChild<QPushButton*>("BBT_Fechar");
        QCOMPARE(close->geometry(), QRect(130, 5, 75, 25));
        // The ampersand makes F the button's mnemonic; the "Alt+F" row of closesOnlyByFechar
        // depends on it.
        QCOMPARE(close->text(), QStringLiteral("&Fechar"));
        QVERIFY(!close->icon().isNull());

        // The focus starts in the text, at its start; Tab goes on to the button.
        QCOMPARE(window->focusWidget(), text);
        QCOMPARE(text->textCursor().position(), 0);
        QCOMPARE(text->verticalScrollBar()->value(), 0);
        // Tab has to leave the text; an edit that kept the key for itself would trap keyboard
        // users there.
        QTest::keyClick(text, Qt::Key_Tab);
        QCOMPARE(window->focusWidget(), close);
        close->click();
    });
    TFRM_Tutorial window;
    window.exec();
    QVERIFY(!responder.pending());
}

void TestTutorial::textIsReadOnlyButCopyable()
{
    TFRM_Tutorial window;
    auto* text = window.findChild<QTextEdit*>("RCH_Tutorial");
    // Taken before any key is sent, and used twice: to show that typing changed nothing and as the
    // text that the copy must produce.
    const QString before = text->toPlainText();
    // The keys go straight to the edit and cover typing, deleting and breaking a line.
    QTest::keyClicks(text, QStringLiteral("abc"));
    QTest::keyClick(text, Qt::Key_Delete);
    QTest::keyClick(text, Qt::Key_Backspace);
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(text->toPlainText(), before);

    // Emptied first, so that text left from an earlier copy cannot make the last comparison pass.
    QApplication::clipboard()->clear();
    // Selects from the cursor to the end. The cursor still stands at the start, so this is the
    // whole text; had a key above moved it, the copy would be shorter and the comparison would
    // fail. It also needs selection by keyboard to stay enabled in read-only text.
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), before);
}

void TestTutorial::closesOnlyByFechar_data()
{
    QTest::addColumn<QString>("action");
    // Whether the window is gone once the steps of the action are done.
    QTest::addColumn<bool>("closes");

    QTest::newRow("Esc") << "esc" << false;
    // Enter pressed in the text must not set off Fechar as a default button; the "tab enter" row
    // shows that it does once the button has the focus.
    QTest::newRow("Enter in the text") << "enter" << false;
    QTest::newRow("F1") << "f1" << false;
    QTest::newRow("Alt+F") << "alt+f" << true;
    QTest::newRow("click Fechar") << "click" << true;
    QTest::newRow("Enter on Fechar") << "tab enter" << true;
    QTest::newRow("close button") << "close" << true;
}

void TestTutorial::closesOnlyByFechar()
{
    QFETCH(QString, action);
    QFETCH(bool, closes);

    bool closedByAction = false;
    ModalResponder responder;
    responder.expect([&](QWidget* window) {
        for (const QString& step : action.split(' ')) {
            // Looked up again for each step because a step can move the focus: in "tab enter" the
            // Tab goes to the text and the Enter to Fechar.
            QWidget* focused = window->focusWidget();
            if (step == "esc")
                QTest::keyClick(focused, Qt::Key_Escape);
            else if (step == "enter")
                QTest::keyClick(focused, Qt::Key_Return);
            else if (step == "f1")
                QTest::keyClick(focused, Qt::Key_F1);
            else if (step == "tab")
                QTest::keyClick(focused, Qt::Key_Tab);
            else if (step == "alt+f")
                QTest::keyClick(focused, Qt::Key_F, Qt::AltModifier);
            else if (step == "click")
                window->findChild<QPushButton*>("BBT_Fechar")->click();
            else if (step == "close")
                window->close();
        }
        // A shortcut presses its button with a short animation.
        if (closes)
            QTRY_VERIFY(!window->isVisible());
        // Recorded here because after exec() returns the window is closed whatever the action did,
        // and the rows could no longer be told apart.
        closedByAction = !window->isVisible();
    });
    TFRM_Tutorial window;
    window.exec();
    QVERIFY(!responder.pending());
    QCOMPARE(closedByAction, closes);
}

void TestTutorial::everyOpeningStartsAtTheTop()
{
    // The second round, with a new window, would show a scroll position carried over from the
    // first, which was left at the end of the text.
    for (int opening = 0; opening < 2; ++opening) {
        // No scroll position of the text is -1, so the comparison with 0 fails if the callback
        // never stored one.
        int firstValue = -1;
        ModalResponder responder;
        responder.expect([&](QWidget* window) {
            auto* text = window->findChild<QTextEdit*>("RCH_Tutorial");
            firstValue = text->verticalScrollBar()->value();
            // Moves the view away from the top before closing. The check that follows proves that
            // the text is longer than the edit; otherwise the bar would stay at 0 and starting at
            // the top would mean nothing.
            QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
            QVERIFY(text->verticalScrollBar()->value() > 0);
            window->close();
        });
        TFRM_Tutorial window;
        window.exec();
        QVERIFY(!responder.pending());
        QCOMPARE(firstValue, 0);
    }
}

VELQ_WIDGET_TEST_MAIN(TestTutorial)
#include "tst_tutorial.moc"
