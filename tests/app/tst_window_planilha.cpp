// The window's prices as the supplier means them: a price typed with thousands dots, proposals withdrawn by
// a spreadsheet as by typing 0, an import cancelled while the sheet is read, a process file whose values are
// no amounts.

#include "WindowTest.h"
#include "support/ModalResponder.h"
#include "support/ProcessFileBuilder.h"
#include "support/ProcessFiles.h"
#include "support/WindowDriver.h"

#include "cli/PacoteTool.h"
#include "cli/RelatorioPdfCommand.h"
#include "controls/MemoEdit.h"
#include "data/ClientDataSet.h"
#include "proposal/SpreadsheetText.h"
#include "widgets/Application.h"
#include "widgets/DBGrid.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <limits>
#include <memory>

namespace {

// A file that cannot be opened yields the text "missing", so it never compares equal to an empty
// file or to real contents.
QByteArray readFile(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
}

} // namespace

// The tests act on the window through m_driver and queue an answer in m_respostas before the
// action that opens the box, since the box appears while that action is still running. takeLog()
// also empties the log, so a call whose result is dropped clears earlier messages out of the next
// comparison.
class TestWindowPlanilha : public WindowTest
{
    Q_OBJECT

private slots:
    void typedThousandsSeparator();
    void sheetWithdrawsAsTypingZero();
    void cancelledImportLeavesEverything();
    void valuesThatAreNoAmountRefusedAtOpening();

private:
    // The label's text carries a trailing space, which expected values must include, as in
    // "12.345,60 ".
    QString valorTotal() const { return controle<QLabel>("PNL_ValorTotal")->text(); }
    // The items' grid as text, row by row: "lot item brand quantity price".
    QStringList itens() const;
    // "Abrir Propostas" with a copy of the quotation's proposal file in folder.
    QString abrePropostas(const QString& pasta);
};

// Cells are read from the grid's model as display text, so the result has the formatting the user
// sees. The bar between cells lets a test match a whole inner cell by searching for "|value|".
QStringList TestWindowPlanilha::itens() const
{
    QStringList linhas;
    const QAbstractItemModel* modelo = controle<DBGrid>("DBG_Item")->model();
    for (int linha = 0; linha < modelo->rowCount(); ++linha) {
        QStringList celulas;
        for (int coluna = 0; coluna < modelo->columnCount(); ++coluna)
            celulas << modelo->index(linha, coluna).data().toString();
        linhas << celulas.join(u'|');
    }
    return linhas;
}

// Each caller passes a folder of its own because closing the window writes the proposal file there
// under the same name. The log is emptied at the end, so messages of the opening do not reach the
// caller's checks.
QString TestWindowPlanilha::abrePropostas(const QString& pasta)
{
    QDir().mkpath(pasta);
    const QString arquivo
        = ProcessFiles::copyFixture(pasta, QStringLiteral("propostas/CP_000124_2026_52998224725.PRO"));
    m_driver->choose(controle<QComboBox>("CMB_Finalidade"), 0);
    m_driver->open(m_driver->button("BBT_Proposta"), arquivo);
    m_respostas->takeLog();
    return arquivo;
}

// "1.234,56" typed in "Valor Unitário" is one thousand two hundred and thirty-four reais: the "." that the key
// first made a decimal comma becomes the thousands dot when the "," follows (before, 1,2345).
void TestWindowPlanilha::typedThousandsSeparator()
{
    m_driver->openProcess(0, ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/CP_000124_2026.KRD")),
                          CnpjValido, NomeFornecedor);
    m_respostas->takeLog();
    TMemoEdit* valor = controle<TMemoEdit>("MED_ValorUnitario");
    m_driver->fillItem(QStringLiteral("Chamex"), QStringLiteral("10"), QStringLiteral("1.234,56"));
    QCOMPARE(valor->text(), QStringLiteral("1.234,56"));
    m_driver->click(m_driver->button("BBT_Gravar"));
    QCOMPARE(m_respostas->takeLog(), QStringList());
    // The grid shows the price with four decimals, hence 1.234,5600 for a typed 1.234,56. The
    // total below is 10 x 1.234,56 = 12.345,60; a price misread as 1,2345 would fail both checks.
    QVERIFY(itens().first().contains(QStringLiteral("|1.234,5600|")));
    QCOMPARE(valorTotal(), QStringLiteral("12.345,60 "));
}

// The proposal file reopened: items 1 and 2 typed with 0 (and Ok to the question) and the same items withdrawn
// by the exported spreadsheet with 0 and an empty price write the same proposal file, byte for byte.
void TestWindowPlanilha::sheetWithdrawsAsTypingZero()
{
    const QString nome = QStringLiteral("CP_000124_2026_52998224725.PRO");
    const QString digitada = m_pasta->filePath(QStringLiteral("digitada"));
    abrePropostas(digitada);
    // Grid rows count from 0, so rows 0 and 1 are items 1 and 2 of lot 1. Each zero price raises
    // its own question, and so needs its own queued Ok.
    for (const int linha : {0, 1}) {
        m_driver->clickRow(controle<DBGrid>("DBG_Item"), linha);
        m_driver->type(controle<TMemoEdit>("MED_ValorUnitario"), QStringLiteral("0"));
        m_respostas->expect(ModalResponder::ok());
        m_driver->click(m_driver->button("BBT_Gravar"));
        QCOMPARE(m_respostas->takeLog(), QStringList {Con + ZeroConfirma});
    }
    // Taken before the window closes, as the state that the spreadsheet import further down must
    // reproduce.
    const QStringList digitados = itens();
    QCOMPARE(m_driver->close(2),
             (QStringList {Con + SemPropostas,
                           Inf
                               + QStringLiteral("O arquivo\n%1\nfoi gravado com êxito.\nO programa "
                                                "será encerrado.")
                                     .arg(nome)}));
    // These bytes are the reference for the import, which starts from a fresh copy of the same
    // fixture in another folder.
    const QByteArray arquivoDigitado = readFile(QDir(digitada).filePath(nome));

    QVERIFY(m_driver->showNewWindow());
    const QString importada = m_pasta->filePath(QStringLiteral("importada"));
    abrePropostas(importada);
    const QString antes = valorTotal();
    const QString csv = m_pasta->filePath(QStringLiteral("itens.csv"));
    // Ctrl+E exports the items and opens two boxes: the file choice and one answered with Ok.
    m_respostas->expect(ModalResponder::openFile(csv));
    m_respostas->expect(ModalResponder::ok());
    QTest::keyClick(m_driver->window(), Qt::Key_E, Qt::ControlModifier);
    m_respostas->takeLog();
    QList<SpreadsheetText::Row> linhas;
    QVERIFY(SpreadsheetText::read(readFile(csv), linhas, nullptr));
    // Row 0 is the header and rows 1 and 2 are the first two items. Any further item is left out
    // of the sheet, so the later comparison with the typed grid also shows that an absent item
    // keeps its proposal.
    QList<QStringList> planilha {linhas.at(0).cells, linhas.at(1).cells, linhas.at(2).cells};
    // Cell 9 holds the unit price. One item gets "0" and the other an empty cell, to show that
    // both forms withdraw a proposal.
    planilha[1][9] = QStringLiteral("0");
    planilha[2][9].clear();
    QFile arquivo(csv);
    QVERIFY(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    arquivo.write(SpreadsheetText::write(planilha));
    arquivo.close();

    // Cancelar to the question records nothing.
    const QString pergunta
        = Con
        + QStringLiteral(
              "2 itens ficarão sem proposta: lote 1 item 1, lote 1 item 2.\nGrava as propostas da planilha?");
    m_respostas->expect(ModalResponder::openFile(csv));
    m_respostas->expect(ModalResponder::cancelar());
    QTest::keyClick(m_driver->window(), Qt::Key_I, Qt::ControlModifier);
    // The file choice is logged too, so the question is the last entry.
    QCOMPARE(m_respostas->takeLog().last(), pergunta);
    QCOMPARE(valorTotal(), antes);

    m_respostas->expect(ModalResponder::openFile(csv));
    m_respostas->expect(ModalResponder::ok());
    QTest::keyClick(m_driver->window(), Qt::Key_I, Qt::ControlModifier);
    // The same question, naming both items, comes again because the cancelled import left their
    // proposals in place.
    QCOMPARE(m_respostas->takeLog().last(), pergunta);
    QCOMPARE(itens(), digitados);
    m_driver->close(2);
    QCOMPARE(readFile(QDir(importada).filePath(nome)), arquivoDigitado);

    // velq-pacote propor with the same sheet names the same items.
    QString saida;
    QString erros;
    QTextStream out(&saida);
    QTextStream err(&erros);
    // The tool gets an untouched copy of the fixture, in which both items still have proposals to
    // withdraw. The copies used by the windows have already been rewritten without them.
    const QString ferramenta = m_pasta->filePath(QStringLiteral("ferramenta"));
    QDir().mkpath(ferramenta);
    QCOMPARE(
        PacoteTool(std::make_unique<RelatorioPdfCommand>())
            .run({QStringLiteral("propor"),
                  ProcessFiles::copyFixture(ferramenta, QStringLiteral("propostas/CP_000124_2026_52998224725.PRO")),
                  csv, QStringLiteral("--fornecedor"), QStringLiteral("52998224725"), QStringLiteral("--nome"),
                  NomeFornecedor, QStringLiteral("--confirmar")},
                 out, err),
        0);
    out.flush();
    QVERIFY2(saida.endsWith(QStringLiteral("2 itens ficarão sem proposta: lote 1 item 1, lote 1 item 2.\n")),
             qPrintable(saida + erros));
}

// A long sheet read behind the progress dialog; Cancelar leaves the open file, its typed proposal and the
// window as they were, without a message.
void TestWindowPlanilha::cancelledImportLeavesEverything()
{
    m_driver->openProcess(0, ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/CP_000124_2026.KRD")),
                          CnpjValido, NomeFornecedor);
    m_respostas->takeLog();
    // Gives the cancelled import a recorded proposal that it could damage.
    m_driver->recordItem(QStringLiteral("Chamex"), QStringLiteral("10"), QStringLiteral("2,5"));
    const QStringList antes = itens();
    const QString totalAntes = valorTotal();

    const QString csv = m_pasta->filePath(QStringLiteral("longa.csv"));
    QFile arquivo(csv);
    QVERIFY(arquivo.open(QIODevice::WriteOnly));
    // The bytes C3 A1 are "á" in UTF-8. The escape ends there because the "r" that follows is not
    // a hexadecimal digit.
    arquivo.write("Lote;Item;Valor unit\xC3\xA1rio\r\n");
    // Six blocks of 8 MiB make 48 MiB of blank lines, enough reading for the progress dialog to
    // appear and be cancelled.
    const QByteArray brancas(8 * 1024 * 1024, '\n');
    for (int i = 0; i < 6; ++i)
        arquivo.write(brancas);
    // The sheet's one price, 9 for item 2 of lot 1, comes after the blank lines. Had the import
    // gone through, the grid and the total compared below would have changed.
    arquivo.write("1;2;9\r\n");
    arquivo.close();

    m_respostas->expect(ModalResponder::openFile(csv));
    // The cast to QProgressDialog relies on the class name given with this answer.
    m_respostas->expect(
        [](QWidget* janela) {
            auto* progresso = static_cast<QProgressDialog*>(janela);
            QCOMPARE(progresso->windowTitle(), QStringLiteral("Importar planilha"));
            QCOMPARE(progresso->labelText(), QStringLiteral("Lendo a planilha longa.csv..."));
            QPushButton* cancelar = progresso->findChild<QPushButton*>();
            QVERIFY(cancelar);
            QCOMPARE(cancelar->text(), QStringLiteral("Cancelar"));
            QTest::mouseClick(cancelar, Qt::LeftButton);
        },
        "QProgressDialog");
    QTest::keyClick(m_driver->window(), Qt::Key_I, Qt::ControlModifier);
    // The whole log is compared, so any message box shown after the cancellation would fail the
    // test.
    QCOMPARE(
        m_respostas->takeLog(),
        (QStringList {QStringLiteral("OPG_Planilha | Planilha (*.xlsx *.csv *.txt)"), QStringLiteral("PRG_Planilha")}));
    QCOMPARE(itens(), antes);
    QCOMPARE(valorTotal(), totalAntes);
    // "Encerrar" still enabled means the typed proposal can still be written.
    QVERIFY(m_driver->button("BBT_Encerrar")->isEnabled());
}

// One bad value refuses the whole file: item 1 is valid, yet nothing is loaded. The message must
// name the field, the item and the lot, so that the user can tell which value is wrong.
void TestWindowPlanilha::valuesThatAreNoAmountRefusedAtOpening()
{
    ProcessFileBuilder::Item primeiro;
    primeiro.quantity = 5;
    // Copied from the first item, so the two differ just in item number and quantity, and the
    // refusal can come from the NaN alone.
    ProcessFileBuilder::Item segundo = primeiro;
    segundo.item = 2;
    segundo.quantity = std::numeric_limits<double>::quiet_NaN();
    ProcessFileBuilder construtor {ProcessFileBuilder::Header {}};
    construtor.addItem(primeiro);
    construtor.addItem(segundo);
    const QString arquivo = m_pasta->filePath(QStringLiteral("PL_000045_2026.KRD"));
    QString erro;
    QVERIFY2(construtor.write(arquivo, PacketFormat::Binary, &erro), qPrintable(erro));

    m_driver->choose(controle<QComboBox>("CMB_Finalidade"), 1);
    m_driver->confirmSupplier(1, CnpjValido, NomeFornecedor);
    m_respostas->expect(ModalResponder::openFile(arquivo));
    // Answers the error box, whose text is then the last entry of the log.
    m_respostas->expect(ModalResponder::ok());
    m_driver->click(m_driver->button("BBT_Arquivo"));
    QCOMPARE(m_respostas->takeLog().last(),
             Err
                 + "O arquivo PL_000045_2026.KRD não pode ser aberto.\nO campo QTD_PRODUTO (quantidade licitada) do "
                   "item 2 do lote 1 não é um número (NaN).");
    // An inactive dataset shows that the refused file left no partly loaded process behind.
    QVERIFY(!controle<ClientDataSet>("CDS_Processo")->isActive());
}

// The .moc file is included after this line because the Q_OBJECT class is declared in a .cpp file,
// and its meta-object code needs that declaration in the same translation unit.
VELQ_WINDOW_TEST_MAIN(TestWindowPlanilha)
#include "tst_window_planilha.moc"
