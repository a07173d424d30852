/*
 * Opens the modal message box through TFRM_Mensagem1::exibe and checks its look, its yes or no
 * answer and how it treats text that does not fit. exibe returns once the box is closed, so each
 * test first hands a ModalResponder a callback that examines the box and then ends it with a
 * click, a key or close(). Findings leave the callback through variables captured by reference,
 * and the answer is the boolean that exibe returns. After each call pending() must be false.
 */
#include "dialogs/UNT_Mensagem1.h"
#include "support/ModalResponder.h"
#include "support/WidgetTestMain.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Object names of the picture labels. showsTheKind walks the whole list and wants just the one
// named in its row visible, so a row with an empty name demands that none is.
const QStringList Pictures = {"IMG_Confirmacao", "IMG_Informacao", "IMG_Erro", "IMG_Advertencia"};

// The key goes where a user's key goes: to the widget with the focus.
void pressKey(QWidget* box, Qt::Key key)
{
    // focusWidget() is null while no child has been given the focus; the key then goes to the box
    // itself.
    QWidget* target = box->focusWidget() ? box->focusWidget() : box;
    QTest::keyClick(target, key);
}

} // namespace

class TestMensagem1 : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a _data() slot first and then calls the slot of the same name once for each
    // row.
    void showsTheKind_data();
    void showsTheKind();
    void answers_data();
    void answers();
    void keepsItsSizeForAnyText();
    void textStaysCentredWhenTooTall();
};

void TestMensagem1::showsTheKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("cancelar");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("picture");
    // Left edge of Ok in a panel 362 wide. Alone, the 80 wide button is centred: (362 - 80) / 2 =
    // 141. With Cancelar at 186 the pair is centred: Ok covers 96 to 176, a gap of 10 follows, and
    // Cancelar ends at 266, leaving 96 on the right as well.
    QTest::addColumn<int>("okLeft");
    QTest::addColumn<QString>("focused");

    QTest::newRow("confirmation") << "CON" << true << "Confirmação . . ."
                                  << "IMG_Confirmacao" << 96 << "BBT_Cancelar";
    QTest::newRow("warning") << "ADV" << false << "Advertência . . ."
                             << "IMG_Advertencia" << 141 << "BBT_Ok";
    QTest::newRow("error") << "ERR" << false << "Erro . . ."
                           << "IMG_Erro" << 141 << "BBT_Ok";
    QTest::newRow("information") << "INF" << false << "Informação . . ."
                                 << "IMG_Informacao" << 141 << "BBT_Ok";
    // The kind is matched with its case: "adv" is not "ADV", so the box opens with no caption and
    // no picture, but still with a working Ok.
    QTest::newRow("lower-case kind") << "adv" << false << ""
                                     << "" << 141 << "BBT_Ok";
    // The buttons and the focus follow the cancelar argument, not the kind, so they are right even
    // for a kind the box does not know.
    QTest::newRow("unknown kind with Cancelar") << "XYZ" << true << ""
                                                << "" << 96 << "BBT_Cancelar";
}

void TestMensagem1::showsTheKind()
{
    QFETCH(QString, kind);
    QFETCH(bool, cancelar);
    QFETCH(QString, caption);
    QFETCH(QString, picture);
    QFETCH(int, okLeft);
    QFETCH(QString, focused);

    const QString text = QStringLiteral("O número do CNPJ deve ser informado.");
    ModalResponder responder;
    // The checks need the box on screen, because isVisible() is false for any child of a hidden
    // window. A failing QCOMPARE in here returns from the lambda, not from the test function.
    responder.expect([&](QWidget* box) {
        QCOMPARE(box->objectName(), QStringLiteral("FRM_Mensagem1"));
        QCOMPARE(box->windowTitle(), caption);
        QCOMPARE(box->size(), QSize(362, 106));
        // Equal limits mean that the user cannot resize the box.
        QCOMPARE(box->minimumSize(), box->maximumSize());
        QVERIFY(!(box->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

        for (const QString& name : Pictures) {
            auto* image = box->findChild<QLabel*>(name);
            QVERIFY2(image, qPrintable(name));
            QCOMPARE(image->isVisible(), name == picture);
            QCOMPARE(image->pos(), QPoint(5, 5));
            // The picture fills its label exactly, neither cut nor surrounded by empty space.
            QCOMPARE(image->pixmap().size(), image->size());
        }

        auto* label = box->findChild<QLabel*>("LBL_Mensagem");
        QCOMPARE(label->text(), text);
        QCOMPARE(label->geometry(), QRect(50, 0, 307, 71));
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::red));
        QCOMPARE(label->font().family(), QStringLiteral("Arial"));
        QCOMPARE(label->font().pixelSize(), 12);
        QCOMPARE(label->alignment(), Qt::AlignCenter);
        QVERIFY(label->wordWrap());
        QCOMPARE(box->font().pixelSize(), 11);
        QCOMPARE(box->palette().color(QPalette::Window), QColor(Qt::white));

        auto* ok = box->findChild<QPushButton*>("BBT_Ok");
        auto* cancel = box->findChild<QPushButton*>("BBT_Cancelar");
        QCOMPARE(ok->text(), QStringLiteral("Ok"));
        QCOMPARE(cancel->text(), QStringLiteral("Cancelar"));
        QCOMPARE(ok->geometry(), QRect(okLeft, 5, 80, 25));
        QCOMPARE(cancel->geometry(), QRect(186, 5, 80, 25));
        QVERIFY(!ok->icon().isNull());
        QVERIFY(!cancel->icon().isNull());
        QVERIFY(ok->isVisible());
        // A hidden Cancelar still exists with its text, icon and place, which is why the checks
        // above hold for every row and only its visibility varies.
        QCOMPARE(cancel->isVisible(), cancelar);
        QCOMPARE(box->findChild<QWidget*>("PNL_Botoes")->geometry(), QRect(0, 71, 362, 35));
        QCOMPARE(box->focusWidget()->objectName(), focused);

        ok->click();
    });
    QCOMPARE(TFRM_Mensagem1::exibe(text, cancelar, kind), true);
    QVERIFY(!responder.pending());
}

void TestMensagem1::answers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("cancelar");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("result");

    // Enter presses the focused button, which is Cancelar whenever it is shown.
    QTest::newRow("CON Enter") << "CON" << true << "enter" << false;
    QTest::newRow("CON Esc") << "CON" << true << "esc" << false;
    QTest::newRow("CON click Ok") << "CON" << true << "ok" << true;
    QTest::newRow("CON click Cancelar") << "CON" << true << "cancelar" << false;
    // The focus starts on Cancelar, so one Tab has to reach Ok for Enter to answer yes.
    QTest::newRow("CON Tab to Ok, Enter") << "CON" << true << "tab enter" << true;
    QTest::newRow("CON close button") << "CON" << true << "close" << false;
    QTest::newRow("ADV Enter") << "ADV" << false << "enter" << true;
    QTest::newRow("ERR keypad Enter") << "ERR" << false << "keypad enter" << true;
    QTest::newRow("INF Space") << "INF" << false << "space" << true;
    // Without Cancelar, Esc leaves the box open; only the close button then says no.
    QTest::newRow("ADV Esc, then close button") << "ADV" << false << "esc close" << false;
}

void TestMensagem1::answers()
{
    QFETCH(QString, kind);
    QFETCH(bool, cancelar);
    QFETCH(QString, action);
    QFETCH(bool, result);

    bool stillOpenAfterEsc = false;
    ModalResponder responder;
    responder.expect([&](QWidget* box) {
        const QStringList steps = action.split(' ');
        // Handled as a whole phrase: split into steps, "keypad" would match no branch and "enter"
        // would send Key_Return instead of the keypad's Key_Enter.
        if (action == "keypad enter") {
            QTest::keyClick(box->focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
            return;
        }
        for (const QString& step : steps) {
            if (step == "enter")
                pressKey(box, Qt::Key_Return);
            else if (step == "space")
                pressKey(box, Qt::Key_Space);
            else if (step == "tab")
                pressKey(box, Qt::Key_Tab);
            else if (step == "esc") {
                pressKey(box, Qt::Key_Escape);
                // Read between the two steps of "esc close", since the close that follows hides
                // the box in any case.
                stillOpenAfterEsc = box->isVisible();
            } else if (step == "ok")
                box->findChild<QPushButton*>("BBT_Ok")->click();
            else if (step == "cancelar")
                box->findChild<QPushButton*>("BBT_Cancelar")->click();
            else if (step == "close")
                box->close();
        }
    });
    QCOMPARE(TFRM_Mensagem1::exibe(QStringLiteral("Atenção! Existem itens sem propostas. Confirma o encerramento?."),
                                   cancelar, kind),
             result);
    QVERIFY(!responder.pending());
    QVERIFY(!QApplication::activeModalWidget());
    if (action == "esc close")
        QVERIFY(stillOpenAfterEsc);
}

void TestMensagem1::keepsItsSizeForAnyText()
{
    // Line feeds break lines; a text taller than the label is cut, the box does not grow.
    const QString lines = QStringLiteral("O arquivo\nCP_000001_2010_12345678000195.PRO\nfoi gravado com êxito.\n"
                                         "O programa será encerrado.");
    // 200 times 8 characters, 1600 in all, far more than the 307 by 71 label can show.
    const QString tall = QString(QStringLiteral("palavra ")).repeated(200);
    for (const QString& text : {lines, tall}) {
        ModalResponder responder;
        responder.expect([&](QWidget* box) {
            auto* label = box->findChild<QLabel*>("LBL_Mensagem");
            QCOMPARE(label->text(), text);
            QCOMPARE(label->geometry(), QRect(50, 0, 307, 71));
            QCOMPARE(box->size(), QSize(362, 106));
            // Plain text: a name with markup characters shows as typed.
            QCOMPARE(label->textFormat(), Qt::PlainText);
            box->findChild<QPushButton*>("BBT_Ok")->click();
        });
        QVERIFY(TFRM_Mensagem1::exibe(text, false, "INF"));
        QVERIFY(!responder.pending());
    }
}

namespace {

// Rows of the label that hold red text, first and last; -1 when none.
std::pair<int, int> inkedRows(QWidget* label)
{
    const QImage image = label->grab().toImage();
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Pure red text (255, 0, 0) passes and the white background fails on green and blue.
            // Smoothed edges count when they are mostly red: a half covered pixel, about (255,
            // 128, 128), is still left out.
            if (c.red() > 150 && c.green() < 120 && c.blue() < 120) {
                if (first < 0)
                    first = y;
                last = y;
                // One red pixel is enough to count the row.
                break;
            }
        }
    }
    return {first, last};
}

} // namespace

void TestMensagem1::textStaysCentredWhenTooTall()
{
    // A short text sits in the middle of the label.
    std::pair<int, int> shortText;
    // Twelve lines, the first and the last with text: both fall outside the label, so nothing red shows.
    std::pair<int, int> tallText;
    // One, ten and one more line feed would be easy to miscount: 10 + 1 = 11 feeds make twelve
    // lines. Even at 12 pixels a line that is 144 against a height of 71, so centring pushes more
    // than 36 pixels out at the top and at the bottom, enough to hide both words.
    const QString tall = QStringLiteral("Primeira") + QString(10, u'\n') + QStringLiteral("\nÚltima");
    for (auto [text, rows] :
         {std::pair {QStringLiteral("Número do CNPJ inválido"), &shortText}, std::pair {tall, &tallText}}) {
        ModalResponder responder;
        // A structured binding cannot be captured directly in C++17, so the lambda gets its own
        // copy of the pointer, under the same name.
        responder.expect([&, rows = rows](QWidget* box) {
            *rows = inkedRows(box->findChild<QLabel*>("LBL_Mensagem"));
            box->findChild<QPushButton*>("BBT_Ok")->click();
        });
        TFRM_Mensagem1::exibe(text, false, "ERR");
        QVERIFY(!responder.pending());
    }
    // This also rejects the -1 that inkedRows gives when it finds no red at all.
    QVERIFY(shortText.first > 0);
    // The label's rows run from 0 to 70, so 70 - second is the space below the text. With red in
    // rows 30 to 42 the spaces are 30 and 28, a difference of 2; up to 3 is allowed because
    // letters do not fill their line evenly.
    QVERIFY(qAbs(shortText.first - (70 - shortText.second)) <= 3);
    QCOMPARE(tallText, std::make_pair(-1, -1));
}

VELQ_WIDGET_TEST_MAIN(TestMensagem1)
#include "tst_mensagem1.moc"
