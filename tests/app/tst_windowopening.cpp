// Opening process and proposal files in the main window: the open dialog, the header and the mode a file
// brings, files refused with nothing changed, a second opening, the supplier a proposal file locks, a file given
// at the start.

#include "WindowTest.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTextEdit>

// Drives the main window through its widgets and checks what it shows after a file is opened,
// refused or replaced. The tests share the base class's temporary folder, driver and queue of
// scripted answers. Answers must be queued before the click or call that raises the dialogs and in
// the order these appear, because control comes back only once they are answered; takeLog() then
// returns the messages seen and empties the log. Slots ending in _data supply the rows with which
// Qt Test runs the slot of the same name, once per row. The refusal tests record the window's
// state, try the bad file and compare the state again.
class TestWindowOpening : public WindowTest
{
    Q_OBJECT

private slots:
    void tallyingCodeChoosesTheMode_data();
    void tallyingCodeChoosesTheMode();
    void headerOfABiddingProcess();
    void unusableFileChangesNothing_data();
    void unusableFileChangesNothing();
    void negativeNumberOrYearRefusedAtOpening_data();
    void negativeNumberOrYearRefusedAtOpening();
    void secondOpeningLeavesNothingOfTheFirst();
    void failedOpeningKeepsTheOpenFile_data();
    void failedOpeningKeepsTheOpenFile();
    void proposalFileLocksItsSupplier_data();
    void proposalFileLocksItsSupplier();
    void completionListClosesWithTheDialog();
    void openDialogListsInPortuguese();
    void fileGivenAtTheStart();
};

// The mode depends on purpose and code together, so the same code appears under both purposes:
// code 2 means lots for a quotation but items for a bidding, and code 4 the reverse. Code 5 gives
// lots for both.
void TestWindowOpening::tallyingCodeChoosesTheMode_data()
{
    QTest::addColumn<QString>("arquivo");
    QTest::addColumn<QString>("codigo"); // empty: the fixture as it is
    QTest::addColumn<int>("finalidade");
    QTest::addColumn<bool>("modoLote");

    QTest::newRow("quotation, code 2") << "processos/CP_000123_2026.KRD"
                                       << "" << 0 << true;
    QTest::newRow("quotation, code 1") << "processos/CP_000124_2026.KRD"
                                       << "" << 0 << false;
    // This row and the next put another code into the same file, so the different mode can come
    // only from the code.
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
    // The same file opens by lot with the code "4". With a blank in front it must open by item, so
    // the code has to be compared as text, neither trimmed nor turned into a number.
    QTest::newRow("bidding, code \" 4\" is not 4") << "processos/PL_000045_2026.KRD"
                                                   << " 4" << 1 << false;
}

void TestWindowOpening::tallyingCodeChoosesTheMode()
{
    QFETCH(QString, arquivo);
    QFETCH(QString, codigo);
    QFETCH(int, finalidade);
    QFETCH(bool, modoLote);

    // An empty code copies the fixture untouched. Otherwise the code is written into a copy that
    // keeps the bare file name: section() with -1 takes what follows the last slash, so
    // "processos/CP_000124_2026.KRD" gives "CP_000124_2026.KRD", which still fits the dialog's
    // filter.
    const QString caminho = codigo.isEmpty()
        ? ProcessFiles::copyFixture(m_pasta->path(), arquivo)
        : ProcessFiles::withTallyingCode(m_pasta->path(), arquivo, codigo, arquivo.section(u'/', -1));
    abreProcesso(finalidade, caminho);

    // The log must hold the file dialog and nothing else: a valid file opens without a message.
    // The title and filter follow the purpose, CP_ for index 0 and PL_ for index 1.
    QCOMPARE(m_respostas->takeLog(),
             QStringList {Dialogo
                          + (finalidade == 0 ? QStringLiteral("Cotação de Preços (CP_*.KRD)")
                                             : QStringLiteral("Processo Licitatório (PL_*.KRD)"))});
    // Opening also moves the program's current folder to that of the file. The tests of failed
    // openings rely on this when they compare the current folder before and after.
    QCOMPARE(QDir::currentPath(), QFileInfo(caminho).absolutePath());
    // isHidden() tells whether the widget itself was hidden, whatever the state of its parents, so
    // it suits a check of the mode. The quantity has two widgets that swap: PNL_Quantidade shows
    // in lot mode, MED_Quantidade in item mode.
    QCOMPARE(!controle<QFrame>("PNL_Lote")->isHidden(), modoLote);
    QCOMPARE(!rotulo("PNL_Quantidade")->isHidden(), modoLote);
    QCOMPARE(memo("MED_Quantidade")->isHidden(), modoLote);
    QCOMPARE(grade("DBG_Item")->height(), modoLote ? 227 : 313);
    // Focus may arrive only after further events are processed, so this comparison is retried for
    // a while instead of being made once.
    QTRY_COMPARE(QApplication::focusWidget(), modoLote ? grade("DBG_Lote") : grade("DBG_Item"));
    // In lot mode nothing can be recorded right after opening, which is why the other tests click
    // a row of DBG_Item before they call recordItem(). In item mode recording works at once.
    QCOMPARE(botao("BBT_Gravar")->isEnabled(), !modoLote);
    QCOMPARE(dataSet("CDS_Processo")->filtered(), modoLote);
    // The entries of lotes() start with the lot number, so the part before the first blank is the
    // number: "1 LOTE ÚNICO" gives the filter "NRO_LOTE = 1". The first lot is the one selected on
    // opening.
    if (modoLote)
        QCOMPARE(dataSet("CDS_Processo")->filter(),
                 QStringLiteral("NRO_LOTE = ") + lotes().first().section(u' ', 0, 0));
    // A process file holds no proposals yet, so there is nothing to write or report and the total
    // starts at zero.
    QVERIFY(!botao("BBT_Encerrar")->isEnabled());
    QVERIFY(!botao("BBT_Relatorio")->isEnabled());
    QCOMPARE(rotulo("PNL_ValorTotal")->text(), QStringLiteral("0,00 "));
    for (const char* nome : {"PNL_Processo", "PNL_ObjetoGeral", "PNL_Lote", "PNL_Item", "PNL_Grid"})
        QVERIFY2(controle<QWidget>(nome)->isEnabled(), nome);
}

// The expected texts come from a second, separate reading of the same file, so the labels are
// checked against the data and not against copies of it typed here. Only the year, the process
// number and the empty texts are literals.
void TestWindowOpening::headerOfABiddingProcess()
{
    abreProcesso(1, ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/PL_000045_2026.KRD")));
    m_respostas->takeLog();

    ClientDataSet arquivo;
    arquivo.loadFromFile(QDir(m_pasta->path()).filePath(QStringLiteral("PL_000045_2026.KRD")));
    // With this order first() lands on the lowest lot and, within it, the lowest item, whatever
    // the order of the stored rows. The index has to be set before first() is called.
    arquivo.setIndexFieldNames(QStringLiteral("NRO_LOTE; NRO_ITEM"));
    arquivo.first();
    const QString cgc = arquivo.fieldByName(QStringLiteral("NRO_CGC")).asString();

    QCOMPARE(rotulo("LBL_NomeEntidade")->text(), arquivo.fieldByName(QStringLiteral("DES_TIPOENTIDADE")).asString());
    QCOMPARE(rotulo("LBL_NomeMunicipio")->text(), arquivo.fieldByName(QStringLiteral("DES_MUNICIPIO")).asString());
    // The 14 digits are cut into groups of 2, 3, 3, 4 and 2. Digits such as 12123123000199 would
    // read 12.123.123/0001-99.
    QCOMPARE(rotulo("LBL_NumeroCNPJ")->text(),
             QStringLiteral("%1.%2.%3/%4-%5")
                 .arg(cgc.mid(0, 2), cgc.mid(2, 3), cgc.mid(5, 3), cgc.mid(8, 4), cgc.mid(12, 2)));
    QCOMPARE(rotulo("PNL_AnoExercicioProcesso")->text(), QStringLiteral("2026"));
    QCOMPARE(rotulo("PNL_NumeroProcesso")->text(), QStringLiteral("000045"));
    QCOMPARE(rotulo("PNL_DataProcesso")->text(),
             arquivo.fieldByName(QStringLiteral("DAT_PROCESSO")).asDateTime().toString(QStringLiteral("dd/MM/yyyy")));
    // The blank in front is part of the label's text. The same holds for the modality, the
    // sequence number and the object text below, but not for the number, year and date above.
    QCOMPARE(rotulo("PNL_TipoApuracao")->text(),
             u' ' + arquivo.fieldByName(QStringLiteral("DES_TIPOAPURACAO")).asString());
    QCOMPARE(rotulo("PNL_Modalidade")->text(), u' ' + arquivo.fieldByName(QStringLiteral("DES_MODALIDADE")).asString());
    // The sequence number is padded with zeros to six digits after the blank, so 7 would show as "
    // 000007".
    QCOMPARE(rotulo("PNL_Sequencial")->text(),
             u' '
                 + QString::number(arquivo.fieldByName(QStringLiteral("SEQ_MODALIDADELICITACAO")).asInteger())
                       .rightJustified(6, u'0'));
    // This guards the next check: an empty label means something only if the fixture really has no
    // opening date. A null date must show as no text, not as some default day.
    QVERIFY(arquivo.fieldByName(QStringLiteral("DAT_ABERTURAPROP")).isNull());
    QCOMPARE(rotulo("PNL_DataAberturaProposta")->text(), QString());
    // The file separates lines with CR LF while toPlainText() returns a plain line feed, so the
    // stored text is converted before the two are compared.
    QCOMPARE(controle<QTextEdit>("RCH_Objeto")->toPlainText(),
             u' '
                 + arquivo.fieldByName(QStringLiteral("DES_OBJETO"))
                       .asString()
                       .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    // A blank CNPJ of the body leaves the label as it was; a seven-digit number is shown whole.
    m_driver->click(botao("BBT_Limpar"));
    // Nothing was recorded, so "Limpar" asks nothing and no answer is queued. It must also have
    // emptied the CNPJ label: the blank number of this file does not overwrite it, and the first
    // file's number would otherwise still show below.
    abreProcesso(1, ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/PL_000046_2026.KRD")));
    QCOMPARE(rotulo("LBL_NumeroCNPJ")->text(), QString());
    m_driver->click(botao("BBT_Limpar"));
    abreProcesso(1, ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/PL_1234567_2026.KRD")));
    QCOMPARE(rotulo("PNL_NumeroProcesso")->text(), QStringLiteral("1234567"));
    m_respostas->takeLog();
}

// Each row names a good file to open first, the bad one to try on top of it and the start of the
// expected message. That start also decides the kind of answer: texts beginning with Err are
// answered with ok(), the "VELQRegistraPropostas | " ones with acknowledge().
void TestWindowOpening::unusableFileChangesNothing_data()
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
    // The proposal file's name carries the supplier number, so slashes in it would lead the write
    // to another folder. The number must be refused at opening, and the test also checks that no
    // such file appeared in /tmp.
    QTest::newRow("supplier number that is a path")
        << 0 << "processos/CP_000123_2026.KRD" << true << "invalidos/CP_000124_2026_x.PRO"
        << Err + "O número do fornecedor \"../../tmp/x\" não é válido";
}

void TestWindowOpening::unusableFileChangesNothing()
{
    QFETCH(int, finalidade);
    QFETCH(QString, valido);
    QFETCH(bool, proposta);
    QFETCH(QString, invalido);
    QFETCH(QString, mensagem);

    abreProcesso(finalidade, ProcessFiles::copyFixture(m_pasta->path(), valido));
    m_driver->clickRow(grade("DBG_Item"), 0);
    // Recording a price makes the total differ from zero and moves the window away from its
    // freshly opened state. A refused file that reset the window would then show up in the
    // comparisons below.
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
    // The second answer must match the kind of message the row expects. The file dialog comes
    // first, so its answer is queued first.
    m_respostas->expect(mensagem.startsWith(Err) ? ModalResponder::ok() : ModalResponder::acknowledge());
    m_driver->click(botao(proposta ? "BBT_Proposta" : "BBT_Arquivo"));
    const QStringList log = m_respostas->takeLog();
    // Exactly two entries, the file dialog and the refusal: although an item is recorded and
    // unwritten, the question about discarding it must not appear, because the bad file is refused
    // before that point. A good file in the same situation does raise it, as
    // secondOpeningLeavesNothingOfTheFirst() shows.
    QCOMPARE(log.size(), 2);
    QVERIFY2(log.at(1).startsWith(mensagem), qPrintable(log.at(1)));

    QCOMPARE(lotes(), lotesAntes);
    QCOMPARE(itens->filter(), filtro);
    QCOMPARE(itens->recordCount(), registros);
    QCOMPARE(itens->recNo(), atual);
    QStringList telaDepois;
    for (const char* nome :
         {"LBL_NomeEntidade", "LBL_NumeroCNPJ", "PNL_NumeroProcesso", "PNL_TipoApuracao", "PNL_ValorTotal"})
        telaDepois << rotulo(nome)->text();
    QCOMPARE(telaDepois, telaAntes);
    // This counts most for the proposal row, since an accepted proposal file would have replaced
    // the confirmed supplier with its own.
    QCOMPARE(controle<MaskedEdit>("MSK_CodigoNacional")->maskedText(), CnpjValido);
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/x.PRO")));
}

void TestWindowOpening::negativeNumberOrYearRefusedAtOpening_data()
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
void TestWindowOpening::negativeNumberOrYearRefusedAtOpening()
{
    QFETCH(QString, campo);
    QFETCH(int, valor);
    QFETCH(QString, mensagem);
    ClientDataSet dados;
    dados.loadFromFile(QStringLiteral(TEST_FIXTURES_DIR "/processos/CP_000124_2026.KRD"));
    // Every record gets the bad value, so the result does not depend on which of them the window
    // reads the number or year from. The data is changed in memory and saved under a new name,
    // which leaves the shared fixture alone.
    for (dados.first(); !dados.eof(); dados.next()) {
        dados.edit();
        dados.fieldByName(campo).setAsInteger(valor);
        dados.post();
    }
    // The name says 000999 while the data says 124 or -124. The refusal must therefore take the
    // file name from the path and the offending value from the field.
    const QString negativo = QDir(m_pasta->path()).filePath(QStringLiteral("CP_000999_2026.KRD"));
    dados.saveToFile(negativo);

    abreProcesso(0, ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/CP_000123_2026.KRD")));
    m_respostas->takeLog();
    const QString numero = rotulo("PNL_NumeroProcesso")->text();
    const QString ano = rotulo("PNL_AnoExercicioProcesso")->text();
    const int registros = dataSet("CDS_Processo")->recordCount();

    m_respostas->expect(ModalResponder::openFile(negativo));
    m_respostas->expect(ModalResponder::ok());
    m_driver->click(botao("BBT_Arquivo"));
    const QStringList log = m_respostas->takeLog();
    // Nothing was recorded in the open file, so the two entries can only be the file dialog and
    // the refusal.
    QCOMPARE(log.size(), 2);
    QVERIFY2(
        log.at(1).startsWith(Err + QStringLiteral("O arquivo CP_000999_2026.KRD não pode ser aberto.\n") + mensagem),
        qPrintable(log.at(1)));
    QCOMPARE(rotulo("PNL_NumeroProcesso")->text(), numero);
    QCOMPARE(rotulo("PNL_AnoExercicioProcesso")->text(), ano);
    QCOMPARE(dataSet("CDS_Processo")->recordCount(), registros);
}

void TestWindowOpening::secondOpeningLeavesNothingOfTheFirst()
{
    abreProcesso(0, ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/CP_000123_2026.KRD")));
    // Picking the third lot leaves a filter, and the item recorded below leaves a total and a
    // brand. The second file opens by item, so each of these has to disappear.
    m_driver->clickRow(grade("DBG_Lote"), 2);
    m_driver->clickRow(grade("DBG_Item"), 0);
    m_driver->recordItem(QStringLiteral("Marca"), QString(), QStringLiteral("5"));
    m_respostas->takeLog();

    const QString segundo = ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/CP_000124_2026.KRD"));
    m_respostas->expect(ModalResponder::openFile(segundo));
    // This accepts the question about discarding the recorded item. It follows the file dialog,
    // because the question comes only after a file has been chosen.
    m_respostas->expect(ModalResponder::ok());
    m_driver->click(botao("BBT_Arquivo"));
    QCOMPARE(m_respostas->takeLog(), (QStringList {Dialogo + "Cotação de Preços (CP_*.KRD)", Descartar}));
    ClientDataSet* itens = dataSet("CDS_Processo");
    // A filter left over from the first file would hide part of the five records, so both the
    // switch and the text are checked.
    QVERIFY(!itens->filtered());
    QCOMPARE(itens->filter(), QString());
    QCOMPARE(itens->recordCount(), 5);
    QCOMPARE(lotes(), (QStringList {QStringLiteral("1 LOTE ÚNICO"), QStringLiteral("2 SEGUNDO LOTE")}));
    QVERIFY(controle<QFrame>("PNL_Lote")->isHidden());
    QCOMPARE(rotulo("PNL_NumeroProcesso")->text(), QStringLiteral("000124"));
    QCOMPARE(rotulo("PNL_ValorTotal")->text(), QStringLiteral("0,00 "));
    // Record numbers start at 1, hence linha + 1. The supplier confirmed before the first opening
    // stays valid for the second and must stand in each record, while the price of 5 recorded
    // earlier must be in none.
    for (int linha = 0; linha < itens->recordCount(); ++linha) {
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
    // Both the field on screen and the record must change: the confirmed CNPJ gives way to the
    // file's own 11-digit number.
    QCOMPARE(itens->fieldByName(QStringLiteral("NRO_FORNECEDOR")).asString(), QStringLiteral("52998224725"));
    m_respostas->takeLog();
}

void TestWindowOpening::failedOpeningKeepsTheOpenFile_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<bool>("ultimo");

    QTest::newRow("year that is not a number") << "ANO_EXERCICIO"
                                               << "abc" << false;
    // Only the last record is spoilt here, so the earlier ones read well and the failure comes
    // late. The window must have changed nothing by then, or must put it all back.
    QTest::newRow("last lot number that is not a number") << "NRO_LOTE"
                                                          << "x" << true;
    QTest::newRow("quotation number that is not a number") << "NRO_COTACAO"
                                                           << "12a" << false;
}

// A file refused halfway through its opening leaves the open one as it was, down to the folder and
// name that "Encerrar" then writes.
void TestWindowOpening::failedOpeningKeepsTheOpenFile()
{
    QFETCH(QString, campo);
    QFETCH(QString, valor);
    QFETCH(bool, ultimo);

    const QString processo = ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/CP_000123_2026.KRD"));
    abreProcesso(0, processo);
    QVERIFY(!controle<QFrame>("PNL_Lote")->isHidden());
    // The second lot is chosen so that filter, record position and total differ from what a fresh
    // opening would give. A window that merely reopened the first file would fail the comparison.
    m_driver->clickRow(grade("DBG_Lote"), 1);
    m_driver->clickRow(grade("DBG_Item"), 0);
    m_driver->recordItem(QStringLiteral("Marca"), QString(), QStringLiteral("5"));
    m_respostas->takeLog();

    ClientDataSet* itens = dataSet("CDS_Processo");
    // Gathers in one list what the user sees together with the filter, record count, position and
    // current folder. It reads the window anew on each call, so the same lambda serves before and
    // after the failed opening.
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

    // The bad file sits in a folder of its own. If the failed opening had moved the current
    // folder, the path in estado() would differ, and "Encerrar" might write to the wrong place.
    QVERIFY(QDir(m_pasta->path()).mkdir(QStringLiteral("outra")));
    const QString ruim = ProcessFiles::withText(QDir(m_pasta->path()).filePath(QStringLiteral("outra")),
                                                QStringLiteral("processos/CP_000124_2026.KRD"), campo, valor, ultimo,
                                                QStringLiteral("CP_000124_2026.KRD"));
    m_respostas->expect(ModalResponder::openFile(ruim));
    m_respostas->expect(ModalResponder::acknowledge());
    m_driver->click(botao("BBT_Arquivo"));
    const QStringList log = m_respostas->takeLog();
    // Two entries again: the failure is reported without first asking to discard the recorded
    // item. The message must also quote the offending text, such as "12a".
    QCOMPARE(log.size(), 2);
    QVERIFY2(log.at(1).startsWith(QStringLiteral("VELQRegistraPropostas | ")) && log.at(1).contains(valor),
             qPrintable(log.at(1)));
    QCOMPARE(estado(), antes);

    // The lot grid still filters, recording still works, and "Encerrar" writes the first file, in its folder.
    m_driver->clickRow(grade("DBG_Lote"), 0);
    QCOMPARE(itens->filter(), QStringLiteral("NRO_LOTE = 1"));
    m_driver->clickRow(grade("DBG_Lote"), 1);
    m_driver->clickRow(grade("DBG_Item"), 0);
    // This records the same item a second time, so "Outra" at 6 must replace "Marca" at 5. The
    // file read back below shows it as item 4.
    m_driver->recordItem(QStringLiteral("Outra"), QString(), QStringLiteral("6"));
    QVERIFY(m_respostas->log().isEmpty());
    m_respostas->expect(ModalResponder::ok());
    // A single answer is enough: the lot that was begun is complete, and lots without proposals do
    // not hold back the closing check.
    m_driver->click(botao("BBT_Encerrar"));
    const QString nome = QStringLiteral("CP_000123_2026_") + CnpjValido + QStringLiteral(".PRO");
    QCOMPARE(m_respostas->takeLog(), QStringList {Inf + gravado(nome)});
    QVERIFY(!QFile::exists(QDir(m_pasta->path()).filePath(QStringLiteral("outra/") + nome)));
    ClientDataSet escrito;
    escrito.loadFromFile(QDir(m_pasta->path()).filePath(nome));
    // All six items are written although only one has a proposal.
    QCOMPARE(escrito.recordCount(), 6);
    QVERIFY(escrito.locate(QStringLiteral("NRO_ITEM"), 4));
    QCOMPARE(escrito.fieldByName(QStringLiteral("DES_MARCA")).asString(), QStringLiteral("Outra"));
    QCOMPARE(escrito.fieldByName(QStringLiteral("VLR_PROPOSTA")).asFloat(), 6.0);
    QCOMPARE(escrito.fieldByName(QStringLiteral("NRO_FORNECEDOR")).asString(), CnpjValido);
    // One row of the data puts "abc" into this field of the bad file; the year of the first file
    // must have survived that.
    QCOMPARE(escrito.fieldByName(QStringLiteral("ANO_EXERCICIO")).asInteger(), 2026);
}

// An empty refusal text marks the row that must be accepted. Each other row fails for one reason,
// so its message shows which check caught it.
void TestWindowOpening::proposalFileLocksItsSupplier_data()
{
    QTest::addColumn<QString>("fornecedor");
    QTest::addColumn<bool>("soUltimo"); // only the last item holds that number
    QTest::addColumn<QString>("recusa"); // empty: accepted

    // Blanks around the number are dropped, and the 11 digits left are valid.
    QTest::newRow("blanks around a CNPF") << " 52998224725 " << false << "";
    QTest::newRow("too short") << "123" << false << "O número do fornecedor \"123\" não é um CNPF nem um CNPJ válido.";
    QTest::newRow("longer than a CNPJ") << "112223330001810" << false
                                        << "O número do fornecedor \"112223330001810\" não é um CNPF nem um CNPJ "
                                           "válido.";
    // The length is right and only the last digit differs from the fixture's valid 52998224725, so
    // the check digits alone cause the refusal.
    QTest::newRow("CNPF check digit") << "52998224724" << false
                                      << "O número do fornecedor \"52998224724\" não é um CNPF nem um CNPJ válido.";
    // Eleven characters again, but one is a letter. This has its own message, different from that
    // of a number failing its length or check digits.
    QTest::newRow("not only digits") << "5299822472x" << false
                                     << "O número do fornecedor \"5299822472x\" não é válido: deve ter somente "
                                        "dígitos.";
    QTest::newRow("no supplier") << "" << false
                                 << "O arquivo CP_000124_2026_52998224725.PRO não pode ser aberto: não tem o número "
                                    "do fornecedor.";
    // The last item gets the CNPJ while the others keep the fixture's number. Both are valid, so
    // only the mixture can be the reason to refuse.
    QTest::newRow("items of two suppliers") << CnpjValido << true
                                            << "O arquivo CP_000124_2026_52998224725.PRO não pode ser aberto: os "
                                               "seus itens não são todos do mesmo fornecedor.";
}

// A reopened proposal file brings its supplier, locked as after "Confirmar": the name written by
// "Encerrar" and the records never name different suppliers, and a number failing its check digits is
// refused before it could name a file.
void TestWindowOpening::proposalFileLocksItsSupplier()
{
    QFETCH(QString, fornecedor);
    QFETCH(bool, soUltimo);
    QFETCH(QString, recusa);

    // The file name stays the same whatever number is put into the records, so a refusal or a
    // trimmed number shows that the records are read and not the name.
    const QString arquivo = ProcessFiles::withText(
        m_pasta->path(), QStringLiteral("propostas/CP_000124_2026_52998224725.PRO"), QStringLiteral("NRO_FORNECEDOR"),
        fornecedor, soUltimo, QStringLiteral("CP_000124_2026_52998224725.PRO"));
    m_driver->choose(controle<QComboBox>("CMB_Finalidade"), 0);
    m_respostas->expect(ModalResponder::openFile(arquivo));
    // An answer for a message is queued only when a refusal is expected; an accepted file must
    // show nothing after the dialog.
    if (!recusa.isEmpty())
        m_respostas->expect(ModalResponder::ok());
    m_driver->click(botao("BBT_Proposta"));
    const QStringList log = m_respostas->takeLog();
    auto* numero = controle<MaskedEdit>("MSK_CodigoNacional");

    if (!recusa.isEmpty()) {
        QCOMPARE(log, (QStringList {Dialogo + "Cotação de Preços - Propostas (CP_*.PRO)", Err + recusa}));
        // No file was open before, so a refusal leaves the window as at its start: no data, the
        // identification still free to fill in and nothing to close.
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
    QTest::keyClicks(numero, QStringLiteral("123"));
    // The click on the locked field need not give it the focus, so the keys are also sent to
    // whichever widget has it. Neither way may change the number.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("123"));
    QCOMPARE(numero->maskedText(), fornecedor.trimmed());

    m_respostas->expect(ModalResponder::ok());
    m_driver->click(botao("BBT_Encerrar"));
    QCOMPARE(m_respostas->takeLog(), QStringList {Inf + gravado(QStringLiteral("CP_000124_2026_52998224725.PRO"))});
    // In the accepted row the stored number has blanks around it. One file in the folder means
    // that the name was built from the trimmed number and the opened file was overwritten, not
    // joined by a second one.
    QCOMPARE(QDir(m_pasta->path()).entryList(QDir::Files),
             QStringList {QStringLiteral("CP_000124_2026_52998224725.PRO")});
}

void TestWindowOpening::completionListClosesWithTheDialog()
{
    const QString processo = ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/CP_000124_2026.KRD"));
    m_driver->choose(controle<QComboBox>("CMB_Finalidade"), 0);
    m_driver->confirmSupplier(1, CnpjValido, NomeFornecedor);

    // The name typed letter by letter, the completion list open under it, Enter accepts the file.
    bool listaAberta = false;
    // A QPointer turns null if the list is destroyed. The checks after the dialog can therefore
    // tell a list that still exists but is closed from one that is gone.
    QPointer<QAbstractItemView> lista;
    // This runs while the dialog is open, inside the click below, and writes to locals of the
    // test, which outlive that click.
    m_respostas->expect([&](QWidget* janela) {
        auto* nome = janela->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // Without Qt's own name field or its completer the test cannot go on. The dialog is closed
        // so that the click returns, and listaAberta, still false, fails the test.
        if (!nome || !nome->completer()) {
            janela->close();
            return;
        }
        lista = nome->completer()->popup();
        nome->setFocus();
        // The folder's entries are read in the background: the list opens at the first letter typed after.
        QTest::keyClicks(nome, processo.chopped(8));
        const bool lido = QTest::qWaitFor([&] { return nome->completer()->completionCount() > 0; }, 5000);
        QTest::keyClicks(nome, processo.chopped(5).right(3));
        listaAberta = lido && QTest::qWaitFor([&] { return lista->isVisible(); }, 5000);
        QTest::keyClicks(nome, processo.right(5));
        // An open completion list is a popup and receives the keyboard in place of the field, so
        // Enter goes to it if there is one and to the name field otherwise.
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
    QVERIFY(!lista->isVisible());
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
}

void TestWindowOpening::openDialogListsInPortuguese()
{
    // The subfolder provides a second kind of row, one with no size and the kind "Pasta".
    QVERIFY(QDir(m_pasta->path()).mkdir(QStringLiteral("Anteriores")));
    const QString processo = ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/CP_000124_2026.KRD"));
    QFile arquivo(processo);
    QVERIFY(arquivo.open(QIODevice::ReadWrite));
    // A fixed time makes the date column predictable for the file. setFileTime() works only on an
    // open file, hence the open() before it. The folder's own date is not set, so it is matched
    // only by its shape.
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
            auto linha = [&](int row) {
                QStringList celulas;
                for (int coluna = 0; coluna < 4; ++coluna)
                    celulas << modelo->index(row, coluna, vista->rootIndex()).data().toString();
                return celulas.join(QStringLiteral(" | "));
            };
            // The model fills in the background. The wait ends when there are two rows and neither
            // ends in "| ", which is how a row with an empty date cell looks.
            if (QTest::qWaitFor(
                    [&] {
                        return modelo->rowCount(vista->rootIndex()) == 2 && !linha(0).endsWith(QLatin1String("| "))
                            && !linha(1).endsWith(QLatin1String("| "));
                    },
                    5000)) {
                for (int row = 0; row < 2; ++row)
                    linhas << linha(row);
            }
        }
        // Escape is sent whether or not the rows were read, so the click below always gets control
        // back. If they were not, linhas is empty and its size check fails.
        QTest::keyClick(janela, Qt::Key_Escape);
    });
    m_driver->click(botao("BBT_Arquivo"));
    m_respostas->takeLog();
    // The order of the rows in the view does not matter here: sorting puts "Anteriores" before
    // "CP_", as the two patterns expect.
    linhas.sort();
    QCOMPARE(linhas.size(), 2);
    QVERIFY2(QRegularExpression(QStringLiteral("^Anteriores \\|  \\| Pasta \\| \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$"))
                 .match(linhas.at(0))
                 .hasMatch(),
             qPrintable(linhas.at(0)));
    // The size may be whole or have one decimal after a comma, in bytes or kB, so the fixture can
    // change in size without breaking the test.
    QVERIFY2(QRegularExpression(QStringLiteral("^CP_000124_2026\\.KRD \\| \\d+(,\\d)? (bytes|kB) \\| Arquivo KRD \\| "
                                               "16/02/2026 09:05$"))
                 .match(linhas.at(1))
                 .hasMatch(),
             qPrintable(linhas.at(1)));
}

// A file from the command line or the file association, in a folder with accents and blanks: a process file
// waits for the supplier and then opens as "Abrir" opens it, the proposal file goes beside it; a proposal file
// opens at once; a change of purpose in between drops the waiting file, another kind of file is refused.
void TestWindowOpening::fileGivenAtTheStart()
{
    const QString pasta = QDir(m_pasta->path()).filePath(QStringLiteral("Licitações e cotações 2026"));
    QVERIFY(QDir().mkpath(pasta));
    const QString processo = ProcessFiles::copyFixture(pasta, QStringLiteral("processos/CP_000124_2026.KRD"));

    // A process file has no supplier, so the window tells the user to enter one and needs an
    // answer queued before the call.
    m_respostas->expect(ModalResponder::ok());
    janela()->AbreArquivoInicial(processo);
    QCOMPARE(m_respostas->takeLog(),
             QStringList {Inf
                          + "Informe o fornecedor e clique em \"Confirmar\" para "
                            "abrir o arquivo CP_000124_2026.KRD."});
    // The purpose was set from the file without the user choosing it. The data is not loaded yet:
    // that waits for confirmSupplier().
    QCOMPARE(controle<QComboBox>("CMB_Finalidade")->currentIndex(), 0);
    QVERIFY(botao("BBT_GravarFornecedor")->isEnabled());
    QVERIFY(!dataSet("CDS_Processo")->isActive());
    m_driver->confirmSupplier(1, CnpjValido, NomeFornecedor);
    // Confirming the supplier opens the waiting file by itself, with no dialog and no message.
    QVERIFY(m_respostas->log().isEmpty());
    QVERIFY(dataSet("CDS_Processo")->isActive());
    QCOMPARE(rotulo("PNL_NumeroProcesso")->text(), QStringLiteral("000124"));
    QTRY_COMPARE(QApplication::focusWidget(), grade("DBG_Item"));
    m_driver->recordItem(QStringLiteral("Chamex"), QStringLiteral("3"), QStringLiteral("0,335"));

    const QString nome = QStringLiteral("CP_000124_2026_") + CnpjValido + QStringLiteral(".PRO");
    // Two answers in this order: first the question raised because only one of the five items has
    // a proposal, then the notice that the file was written.
    m_respostas->expect(ModalResponder::ok());
    m_respostas->expect(ModalResponder::ok());
    m_driver->click(botao("BBT_Encerrar"));
    QCOMPARE(m_respostas->takeLog(), (QStringList {Con + SemPropostas, Inf + gravado(nome)}));
    const QString proposta = QDir(pasta).filePath(nome);
    // Only item 1 differs from the process file. Its total is 3 x 0.335 = 1.005, which must be
    // stored as 1.01, the half cent rounded up.
    const QString diferenca = ProcessFiles::compareProposalFile(proposta, processo, CnpjValido, NomeFornecedor,
                                                                {{1, {QStringLiteral("Chamex"), 3, 0.335, 1.01}}});
    QVERIFY2(diferenca.isEmpty(), qPrintable(diferenca));

    // The proposal file just written, given at the start of a new window: open at once with its supplier.
    QVERIFY(m_driver->showNewWindow());
    janela()->AbreArquivoInicial(proposta);
    // No answer was queued, since a proposal file brings its own supplier and nothing has to be
    // asked.
    QVERIFY(m_respostas->log().isEmpty());
    QCOMPARE(controle<MaskedEdit>("MSK_CodigoNacional")->maskedText(), CnpjValido);
    QCOMPARE(controle<QLineEdit>("EDT_Marca")->text(), QStringLiteral("Chamex"));
    QVERIFY(botao("BBT_Encerrar")->isEnabled());

    // A purpose changed while the process file waited: the supplier no longer opens it.
    QVERIFY(m_driver->showNewWindow());
    m_respostas->expect(ModalResponder::ok());
    janela()->AbreArquivoInicial(processo);
    m_respostas->takeLog();
    // The waiting file is a quotation, so it no longer fits once the purpose is bidding. The same
    // confirmSupplier() call that opened it above must now leave the data closed.
    m_driver->choose(controle<QComboBox>("CMB_Finalidade"), 1);
    m_driver->confirmSupplier(1, CnpjValido, NomeFornecedor);
    QVERIFY(!dataSet("CDS_Processo")->isActive());

    m_respostas->expect(ModalResponder::ok());
    // The test never creates this file: the refusal depends on the extension alone.
    janela()->AbreArquivoInicial(QDir(pasta).filePath(QStringLiteral("leia-me.txt")));
    QCOMPARE(m_respostas->takeLog(),
             QStringList {Err + "O arquivo leia-me.txt não é um processo (.KRD) nem uma proposta (.PRO)."});
}

VELQ_WINDOW_TEST_MAIN(TestWindowOpening)

#include "tst_windowopening.moc"
