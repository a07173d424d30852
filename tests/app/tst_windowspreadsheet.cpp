// Prices from a spreadsheet in the main window: the exported items, an import equal to typing (and to
// velq-pacote propor), refused rows.

#include "WindowTest.h"

#include "cli/PacoteTool.h"
#include "cli/RelatorioPdfCommand.h"
#include "proposal/SpreadsheetText.h"

#include <QAction>
#include <QFile>
#include <QTextStream>

// The first test takes the same five proposals along three paths, typing, import and the command
// line tool, each in its own folder, and compares the resulting files byte by byte. The second
// exports the items, overwrites that sheet with one good and one refused row, and imports it
// twice, first cancelling and then accepting. Dialog answers are queued in m_respostas before the
// key press or click that opens the dialogs, in the order they appear, and the log is checked
// afterwards.
class TestWindowSpreadsheet : public WindowTest
{
    Q_OBJECT

private slots:
    void spreadsheetImportEqualsTyping();
    void spreadsheetExportAndRefusedRows();

private:
    QByteArray encerra(const QString& nome);
};

// "Encerrar" with every item proposed: the proposal file is written at once; returns its bytes.
QByteArray TestWindowSpreadsheet::encerra(const QString& nome)
{
    // Closing may log just the message that the file was written. With any other log the text of
    // the log is returned in place of the bytes, so a failing comparison shows what the window
    // said.
    const QStringList log = m_driver->close();
    if (log != QStringList {Inf + gravado(nome)})
        return "log: " + log.join(u'\n').toUtf8();
    // The name is resolved against the current directory at the time of the call, so that
    // directory has to be the folder of the run being read.
    QFile arquivo(QDir::current().filePath(nome));
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray("missing");
}

// The same proposals typed item by item and imported from a spreadsheet give the same proposal file,
// change log included, and the window shows them alike.
void TestWindowSpreadsheet::spreadsheetImportEqualsTyping()
{
    const QString nome = QStringLiteral("CP_000124_2026_") + CnpjValido + QStringLiteral(".PRO");
    // These values tell rounding per item from rounding the sum. 3 x 0,335 = 1,005 becomes 1,01
    // and 10,125 becomes 10,13, while 7 x 0,0001 becomes 0,00, which gives 308.735,14. The
    // unrounded products add up to 308.735,1307, which would show as 308.735,13.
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

    QDir::setCurrent(m_pastaInicial);
    // All runs produce a file of the same name, so each needs its own folder or it would overwrite
    // the result of another.
    const QDir digitada(m_pasta->filePath(QStringLiteral("digitada")));
    const QDir importada(m_pasta->filePath(QStringLiteral("importada")));
    QVERIFY(digitada.mkpath(QStringLiteral(".")) && importada.mkpath(QStringLiteral(".")));

    abreProcesso(0, ProcessFiles::copyFixture(digitada.path(), QStringLiteral("processos/CP_000124_2026.KRD")));
    m_respostas->takeLog();
    // Typing may start only when the grid has the focus; QTRY_COMPARE keeps the event loop running
    // until it does.
    QTRY_COMPARE(QApplication::focusWidget(), grade("DBG_Item"));
    // No row is clicked between the items, so the loop relies on the window moving to the next
    // item after each record, in the order of linhas.
    for (const Linha& linha : linhas)
        m_driver->recordItem(linha.marca, linha.quantidade, linha.valor);
    const QByteArray arquivoDigitado = encerra(nome);

    // The import starts in a new window, so nothing typed in the first run can reach the second
    // file.
    QVERIFY(m_driver->showNewWindow());
    abreProcesso(0, ProcessFiles::copyFixture(importada.path(), QStringLiteral("processos/CP_000124_2026.KRD")));
    m_respostas->takeLog();
    QList<QStringList> planilha {{QStringLiteral("Lote"), QStringLiteral("Item"), QStringLiteral("Marca"),
                                  QStringLiteral("Quantidade proposta"), QStringLiteral("Valor unitário")}};
    // The sheet gets the very strings that were typed. "Bic; azul" contains a semicolon, which
    // must survive as part of its cell through writing and reading.
    for (const Linha& linha : linhas)
        planilha.append(
            {QString::number(linha.lote), QString::number(linha.item), linha.marca, linha.quantidade, linha.valor});
    const QString csv = m_pasta->filePath(QStringLiteral("precos.csv"));
    QFile arquivo(csv);
    QVERIFY(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(SpreadsheetText::write(planilha));
    // Closing flushes the buffered text, which the window needs before it opens the same file.
    arquivo.close();

    // The first answer is for the file dialog and the second for the closing message, so their
    // order matters.
    m_respostas->expect(ModalResponder::openFile(csv));
    m_respostas->expect(ModalResponder::ok());
    QTest::keyClick(grade("DBG_Item"), Qt::Key_I, Qt::ControlModifier);
    // The parentheses around the list keep the commas inside its braces from being taken as
    // separate macro arguments.
    QCOMPARE(m_respostas->takeLog(),
             (QStringList {QStringLiteral("OPG_Planilha | Planilha (*.csv *.txt)"),
                           Inf + "As 5 propostas da planilha foram gravadas."}));
    // Item mode with every item in view: 1,01 + 308.625,00 + 10,13 + 0,00 + 99,00.
    QCOMPARE(rotulo("PNL_ValorTotal")->text(), QStringLiteral("308.735,14 "));
    QVERIFY(botao("BBT_Encerrar")->isEnabled());
    // Row 1, column 6 is the unit price of the second item: 1234,5 is shown with a thousands point
    // and four decimals.
    QCOMPARE(grade("DBG_Item")->model()->index(1, 6).data().toString(), QStringLiteral("1.234,5000"));
    QCOMPARE(encerra(nome), arquivoDigitado);

    // velq-pacote propor with the same spreadsheet and supplier writes the same file too.
    const QDir ferramenta(m_pasta->filePath(QStringLiteral("ferramenta")));
    QVERIFY(ferramenta.mkpath(QStringLiteral(".")));
    QString saida;
    QString erros;
    QTextStream out(&saida);
    QTextStream err(&erros);
    // The tool runs inside the test process, takes ownership of the command object and writes to
    // the two string streams. It must return 0.
    QCOMPARE(PacoteTool(std::make_unique<RelatorioPdfCommand>())
                 .run({QStringLiteral("propor"),
                       ProcessFiles::copyFixture(ferramenta.path(), QStringLiteral("processos/CP_000124_2026.KRD")),
                       csv, QStringLiteral("--fornecedor"), CnpjValido, QStringLiteral("--nome"), NomeFornecedor},
                      out, err),
             0);
    // The tool's result is looked for beside the process file it was given, under the same name
    // the window uses.
    QFile pelaFerramenta(ferramenta.filePath(nome));
    QVERIFY(pelaFerramenta.open(QIODevice::ReadOnly));
    QCOMPARE(pelaFerramenta.readAll(), arquivoDigitado);
}

void TestWindowSpreadsheet::spreadsheetExportAndRefusedRows()
{
    auto* exportar = janela()->findChild<QAction*>(QStringLiteral("ACT_ExportarPlanilha"));
    auto* importar = janela()->findChild<QAction*>(QStringLiteral("ACT_ImportarPlanilha"));
    QVERIFY(exportar && importar);
    // Neither action is usable before a process file is open; opening one below enables both.
    QVERIFY(!exportar->isEnabled() && !importar->isEnabled());
    // actions() keeps the order of insertion, so export has to be added before import.
    QCOMPARE(grade("DBG_Item")->actions(), (QList<QAction*> {exportar, importar}));
    QCOMPARE(exportar->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));

    abreProcesso(0, ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/CP_000123_2026.KRD")));
    m_respostas->takeLog();
    QVERIFY(exportar->isEnabled() && importar->isEnabled());

    const QString csv = m_pasta->filePath(QStringLiteral("itens.csv"));
    m_respostas->expect(ModalResponder::openFile(csv));
    m_respostas->expect(ModalResponder::ok());
    // The key goes to the window and not to the grid, so the shortcut has to work without the grid
    // being addressed.
    QTest::keyClick(janela(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(m_respostas->takeLog().last(),
             Inf + "A planilha\n" + QDir::toNativeSeparators(csv) + "\nfoi gravada com os 6 itens do arquivo.");
    QFile arquivo(csv);
    QVERIFY(arquivo.open(QIODevice::ReadOnly));
    QList<SpreadsheetText::Row> linhas;
    QVERIFY(SpreadsheetText::read(arquivo.readAll(), linhas, nullptr));
    QCOMPARE(linhas.size(), 7); // the header and every item, whatever lot is shown
    // Row 0 is the header, so row 6 is the sixth item: item 6 of lot 12, which is not the first
    // lot.
    QCOMPARE(linhas.at(6).cells.mid(0, 2), (QStringList {QStringLiteral("12"), QStringLiteral("6")}));

    // Lot mode: one row refused; Cancelar records nothing, Ok records the other rows.
    arquivo.close();
    // The file had to be closed before it can be opened in another mode, and Truncate drops the
    // exported rows.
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
    QVERIFY(!botao("BBT_Encerrar")->isEnabled());

    // The same file is imported again and must raise the same question; this time Ok records the
    // row of lot 1, which enables "Encerrar".
    m_respostas->expect(ModalResponder::openFile(csv));
    m_respostas->expect(ModalResponder::ok());
    QTest::keyClick(janela(), Qt::Key_I, Qt::ControlModifier);
    QCOMPARE(m_respostas->takeLog().last(), recusa);
    QVERIFY(botao("BBT_Encerrar")->isEnabled());
    // Lot 1 is partly proposed now: "Encerrar" refuses, as after typing.
    m_respostas->expect(ModalResponder::ok());
    m_driver->click(botao("BBT_Encerrar"));
    // The warning is the whole log, so no message about a written file came with it.
    QCOMPARE(m_respostas->takeLog(), QStringList {Adv + lotesIncompletos(QStringLiteral("0001-"), false)});
}

VELQ_WINDOW_TEST_MAIN(TestWindowSpreadsheet)

#include "tst_windowspreadsheet.moc"
