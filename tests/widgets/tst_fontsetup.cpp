// The forms' family renamed in the fonts the widgets set for themselves, as FontSetup does where that family
// exists only as a bitmap font (Windows, wine): when a widget is first shown and whenever its font changes, with
// the size, weight and style kept; widgets that inherit their font follow, other families stay.

#include "support/HostWindow.h"
#include "support/WidgetTestMain.h"

#include "widgets/FontSetup.h"

#include <QDialog>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QTest>

namespace {

const QString Forms = QStringLiteral("MS Sans Serif");
// The outline family every run of the tests has, also under wine (where the headless platform reads one folder).
const QString Outline = QStringLiteral("Liberation Sans");

QFont pixelFont(const QString& family, int pixels, bool bold = false)
{
    QFont font;
    font.setFamilies({family});
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

class TestFontSetup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void formsFamilyIsRenamedWhereverItIsSet();
};

void TestFontSetup::initTestCase()
{
    FontSetup::renameFamily(Forms, Outline);
}

void TestFontSetup::formsFamilyIsRenamedWhereverItIsSet()
{
    HostWindow janela;
    auto* painel = janela.add(new QFrame);
    painel->setFont(pixelFont(Forms, 11));
    auto* herdado = new QLabel(QStringLiteral("CANETA ESFEROGRÁFICA AZUL"), painel);
    auto* negrito = janela.add(new QLabel(QStringLiteral("1.659,45")));
    negrito->setFont(pixelFont(QStringLiteral("ms sans serif"), 11, true));
    auto* outra = janela.add(new QLabel(QStringLiteral("Entidade:")));
    outra->setFont(pixelFont(QStringLiteral("Liberation Mono"), 12));
    QVERIFY(janela.showActive());

    QCOMPARE(painel->font().family(), Outline);
    QCOMPARE(herdado->font().family(), Outline);
    QCOMPARE(QFontInfo(herdado->font()).family(), Outline);
    QCOMPARE(negrito->font().family(), Outline);
    QCOMPARE(negrito->font().pixelSize(), 11);
    QVERIFY(negrito->font().bold());
    QCOMPARE(outra->font().family(), QStringLiteral("Liberation Mono"));

    // A font set once the window is shown, as the code of a form does at run time.
    negrito->setFont(pixelFont(Forms, 12, true));
    QCOMPARE(negrito->font().family(), Outline);
    QCOMPARE(negrito->font().pixelSize(), 12);

    // A dialog sets its own font after it is made, before it is shown.
    QDialog dialogo(&janela);
    auto* texto = new QLabel(QStringLiteral("O número do CNPJ deve ser informado."), &dialogo);
    dialogo.setFont(pixelFont(Forms, 11));
    dialogo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialogo));
    QCOMPARE(dialogo.font().family(), Outline);
    QCOMPARE(texto->font().family(), Outline);
}

VELQ_WIDGET_TEST_MAIN(TestFontSetup)
#include "tst_fontsetup.moc"
