// The items' spreadsheet as a workbook in the window: "Exportar planilha..." offers the workbook first
// and writes it; "Importar planilha..." records the proposals of a workbook as if they were typed.

#include "WindowTest.h"
#include "support/ModalResponder.h"
#include "support/ProcessFiles.h"
#include "support/TestPaths.h"
#include "support/WindowDriver.h"

#include "data/ClientDataSet.h"
#include "proposal/ProcessRecord.h"
#include "proposal/SpreadsheetFile.h"
#include "widgets/DBGrid.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Fornecedor = QStringLiteral("11222333000181");
const QString Nome = QStringLiteral("Papelaria Sapucaí Ltda");

// Refuses a window's closing: the window goes when its owner ends it.
class KeepOpen : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Close; }
};

} // namespace

class TestPlanilhaXlsx : public WindowTest
{
    Q_OBJECT

private slots:
    void init();
    void exportOffersTheWorkbookFirst();
    void importWorkbook();
};

void TestPlanilhaXlsx::init()
{
    preparaJanela();
    if (QTest::currentTestFailed())
        return;
    m_driver->openProcess(1, ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/PL_000045_2026.KRD")),
                          Fornecedor, Nome);
    m_respostas->takeLog();
}

void TestPlanilhaXlsx::exportOffersTheWorkbookFirst()
{
    QStringList filtros;
    QString nomeSugerido;
    const QString arquivo = m_pasta->filePath(QStringLiteral("itens.xlsx"));
    m_respostas->expect([&](QWidget* janela) {
        auto* dialogo = qobject_cast<QFileDialog*>(janela);
        QVERIFY(dialogo);
        filtros = dialogo->nameFilters();
        if (auto* nome = dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            nomeSugerido = nome->text();
        ModalResponder::openFile(arquivo)(janela);
    });
    m_respostas->expect(ModalResponder::ok());
    QTest::keyClick(m_driver->window(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(filtros, (QStringList {"Pasta de trabalho do Excel (*.xlsx)", "Planilha em texto CSV (*.csv *.txt)"}));
    QCOMPARE(nomeSugerido, QStringLiteral("PL_000045_2026.xlsx"));
    const QStringList log = m_respostas->takeLog();
    QCOMPARE(log.first(), QStringLiteral("OPG_Planilha | Pasta de trabalho do Excel (*.xlsx)"));
    QVERIFY2(log.last().endsWith(QStringLiteral("\nfoi gravada com os 5 itens do arquivo.")), qPrintable(log.last()));

    // A workbook, whatever shows it: every item read back from it.
    QFile bytes(arquivo);
    QVERIFY(bytes.open(QIODevice::ReadOnly));
    QCOMPARE(bytes.read(4), QByteArray("PK\x03\x04"));
    QList<ProposalSheet::Entry> linhas;
    QList<ProposalSheet::Problem> problemas;
    QString erro;
    QVERIFY2(SpreadsheetFile::read(arquivo, 5, linhas, problemas, &erro), qPrintable(erro));
    QCOMPARE(linhas.size(), 5);
    QVERIFY(problemas.isEmpty());
}

// The proposals of a proposal file, exported as a workbook, imported into its process: the same total.
void TestPlanilhaXlsx::importWorkbook()
{
    ClientDataSet propostas;
    propostas.loadFromFile(fixturePath(QStringLiteral("propostas/PL_000045_2026_12123123000199.PRO")));
    propostas.setIndexFieldNames(ProcessRecord::INDEX_PROCESSO);
    const QString arquivo = m_pasta->filePath(QStringLiteral("precos.xlsx"));
    QString erro;
    QVERIFY2(SpreadsheetFile::exportItems(propostas, arquivo, &erro), qPrintable(erro));
    int comPreco = 0;
    for (propostas.first(); !propostas.eof(); propostas.next())
        comPreco += propostas.fieldByName(QStringLiteral("VLR_PROPOSTA")).asFloat() > 0;
    QVERIFY(comPreco > 0);

    m_respostas->expect(ModalResponder::openFile(arquivo));
    // The reading's progress window shows only when the reading takes long (a loaded machine). A user lets it be
    // until the reading ends: it is kept from being closed (which would cancel the reading), and the message
    // after it gets the Ok.
    m_respostas->expect([this](QWidget* janela) {
        if (janela->objectName() != QLatin1String("PRG_Planilha")) {
            ModalResponder::ok()(janela);
            return;
        }
        janela->installEventFilter(new KeepOpen(janela));
        m_respostas->expect(ModalResponder::ok());
    });
    QTest::keyClick(m_driver->window(), Qt::Key_I, Qt::ControlModifier);
    QStringList log = m_respostas->takeLog();
    log.removeIf([](const QString& linha) { return linha.startsWith(QLatin1String("PRG_Planilha")); });
    QCOMPARE(
        log,
        (QStringList {QStringLiteral("OPG_Planilha | Planilha (*.xlsx *.csv *.txt)"),
                      QStringLiteral("Informação . . . | As %1 propostas da planilha foram gravadas.").arg(comPreco)}));
    QVERIFY(m_driver->button("BBT_Encerrar")->isEnabled());
}

VELQ_WINDOW_TEST_MAIN(TestPlanilhaXlsx)
#include "tst_planilhaxlsx.moc"
