// "Encerrar" and closing the main window: the closing check, reopened proposal files written back with their
// history, failed writes that keep the file and the work, unwritten proposals never dropped silently.

#include "WindowTest.h"

#include "support/FullDisk.h"

#include <QFile>
#include <QLineEdit>

using ProcessFiles::Proposal;

class TestWindowClosing : public WindowTest
{
    Q_OBJECT

private slots:
    void incompleteLotsRefuseTheClosing();
    void reopenedCnpfProposalFileIsWrittenBack();
    void reopenedProposalWithIncompleteLot();
    void reopenedProposalKeepsItsHistory();
    void failedWriteKeepsTheWork();
    void fullDiskKeepsTheFileAndTheWork();
    void unwrittenProposalsAreNotDroppedSilently();
};

void TestWindowClosing::incompleteLotsRefuseTheClosing()
{
    const QString processo
        = ProcessFiles::withLots(m_pasta->path(), {2, 3, 5, 12}, QStringLiteral("CP_000125_2026.KRD"));
    abreProcesso(0, processo);
    m_respostas->takeLog();
    ClientDataSet* itens = dataSet("CDS_Processo");
    const QString nome = QDir(m_pasta->path()).filePath(QStringLiteral("CP_000125_2026_") + CnpjValido + ".PRO");

    auto gravaPrimeiroDoLote = [&](int linhaLote) {
        m_driver->clickRow(grade("DBG_Lote"), linhaLote);
        m_driver->clickRow(grade("DBG_Item"), 0);
        m_driver->recordItem(QStringLiteral("Marca"), QString(), QStringLiteral("1"));
    };

    gravaPrimeiroDoLote(1);
    m_respostas->expect(ModalResponder::ok());
    m_driver->click(botao("BBT_Encerrar"));
    QCOMPARE(m_respostas->takeLog(), QStringList {Adv + lotesIncompletos(QStringLiteral("0003-"), false)});
    QVERIFY(!QFile::exists(nome));
    // The check covered every lot; the items are filtered to the same lot again, from its first item.
    QCOMPARE(itens->filter(), QStringLiteral("NRO_LOTE = 3"));
    QVERIFY(itens->filtered());
    QCOMPARE(itens->recNo(), 1);
    QCOMPARE(controle<QLineEdit>("EDT_Marca")->text(), QStringLiteral("Marca"));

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

void TestWindowClosing::reopenedCnpfProposalFileIsWrittenBack()
{
    const QString arquivo
        = ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("propostas/CP_000124_2026_52998224725.PRO"));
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
    QCOMPARE(controle<QLineEdit>("EDT_Marca")->text(), dataSet("CDS_Processo")->fieldByName("DES_MARCA").asString());

    // Every item proposed: written back under the same name, in its folder, without a question.
    m_respostas->expect(ModalResponder::ok());
    m_driver->click(botao("BBT_Encerrar"));
    QCOMPARE(m_respostas->takeLog(), QStringList {Inf + gravado(QStringLiteral("CP_000124_2026_52998224725.PRO"))});
    QTRY_VERIFY(!janela()->isVisible());

    ClientDataSet original;
    original.loadFromFile(arquivo + QStringLiteral(".original"));
    original.first();
    const QString diferenca = ProcessFiles::compareProposalFile(
        arquivo, arquivo + QStringLiteral(".original"), QStringLiteral("52998224725"),
        original.fieldByName(QStringLiteral("DES_NOME")).asString(), {});
    QVERIFY2(diferenca.isEmpty(), qPrintable(diferenca));
    // Nothing was edited: the file is written back as it was, byte for byte.
    QFile escrito(arquivo);
    QFile anterior(arquivo + QStringLiteral(".original"));
    QVERIFY(escrito.open(QIODevice::ReadOnly) && anterior.open(QIODevice::ReadOnly));
    QCOMPARE(escrito.readAll(), anterior.readAll());
}

void TestWindowClosing::reopenedProposalWithIncompleteLot()
{
    // The fixture's supplier number fails the CNPJ check digits and would be refused: a valid one is put in.
    const QString arquivo
        = ProcessFiles::withText(m_pasta->path(), QStringLiteral("propostas/PL_000045_2026_12123123000199.PRO"),
                                 QStringLiteral("NRO_FORNECEDOR"), CnpjValido, false,
                                 QStringLiteral("PL_000045_2026_") + CnpjValido + QStringLiteral(".PRO"));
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
    QCOMPARE(m_respostas->takeLog(),
             (QStringList {Dialogo + "Processo Licitatório - Propostas (PL_*.PRO)",
                           Adv + lotesIncompletos(QStringLiteral("0002-"), false)}));
    QVERIFY(antes.open(QIODevice::ReadOnly));
    QCOMPARE(antes.readAll(), bytes);
}

// A proposal file with a change log, reopened, completed and closed: its 10 stored rows and 5 log entries stay
// as they were, and the two items proposed now follow as new versions of their latest ones.
void TestWindowClosing::reopenedProposalKeepsItsHistory()
{
    // The fixture's supplier fails its check digits: a copy names a valid one, rows and log untouched.
    const QString nome = QStringLiteral("PL_000045_2026_") + CnpjValido + QStringLiteral(".PRO");
    const QString arquivo = ProcessFiles::withStoredSupplier(
        m_pasta->path(), QStringLiteral("propostas/PL_000045_2026_12123123000199.PRO"), CnpjValido, nome);
    const QString original = arquivo + QStringLiteral(".original");
    QVERIFY(QFile::copy(arquivo, original));
    QCOMPARE(ProcessFiles::compareStoredHistory(
                 original, QStringLiteral(TEST_FIXTURES_DIR "/propostas/PL_000045_2026_12123123000199.PRO"), {})
                 .section(u',', 1),
             QStringLiteral(" NRO_FORNECEDOR: \"%1\" instead of \"12123123000199\" as loaded").arg(CnpjValido));

    m_driver->choose(controle<QComboBox>("CMB_Finalidade"), 1);
    m_driver->open(botao("BBT_Proposta"), arquivo);
    m_respostas->takeLog();
    ClientDataSet* itens = dataSet("CDS_Processo");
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
    QVERIFY(lido.locate(QStringLiteral("NRO_ITEM"), 5));
    QCOMPARE(lido.fieldByName(QStringLiteral("DES_MARCA")).asString(), QStringLiteral("Marca 5"));
    QCOMPARE(lido.fieldByName(QStringLiteral("VLR_PROPOSTA")).asFloat(), 1.25);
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

void TestWindowClosing::failedWriteKeepsTheWork()
{
    const QString processo = ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/CP_000124_2026.KRD"));
    abreProcesso(0, processo);
    QHash<int, Proposal> propostas;
    for (int item = 1; item <= 5; ++item) {
        m_driver->recordItem(QStringLiteral("M%1").arg(item), QStringLiteral("1"), QStringLiteral("%1").arg(item));
        propostas.insert(item, {QStringLiteral("M%1").arg(item), 1, double(item), double(item)});
    }
    m_respostas->takeLog();

    // A folder in the way of the proposal file: the write fails, the error is shown, nothing is lost.
    const QString nome = QStringLiteral("CP_000124_2026_") + CnpjValido + QStringLiteral(".PRO");
    QVERIFY(QDir(m_pasta->path()).mkdir(nome));
    m_respostas->expect(ModalResponder::acknowledge());
    m_driver->click(botao("BBT_Encerrar"));
    const QStringList log = m_respostas->takeLog();
    QCOMPARE(log.size(), 1);
    QVERIFY2(log.first().startsWith(QStringLiteral("VELQRegistraPropostas | ")), qPrintable(log.first()));
    QVERIFY(janela()->isVisible());
    QVERIFY(QFileInfo(QDir(m_pasta->path()).filePath(nome)).isDir());
    QCOMPARE(QDir(m_pasta->path()).entryList(QDir::Files).size(), 1);
    // After the last item the items of the last lot are in view: 4,00 + 5,00.
    QCOMPARE(rotulo("PNL_ValorTotal")->text(), QStringLiteral("9,00 "));

    QVERIFY(QDir(m_pasta->path()).rmdir(nome));
    m_respostas->expect(ModalResponder::ok());
    m_driver->click(botao("BBT_Encerrar"));
    QCOMPARE(m_respostas->takeLog(), QStringList {Inf + gravado(nome)});
    confereGravado(nome, processo, propostas);
}

// On a full disk the small proposal file cannot be written: the error is shown, the file on disk keeps
// every byte, and the work stays in the window for another "Encerrar" once there is room.
void TestWindowClosing::fullDiskKeepsTheFileAndTheWork()
{
    FullDisk disco;
    if (!disco.skipReason().isEmpty())
        QSKIP(qPrintable(disco.skipReason()));
    const QString nome = QStringLiteral("CP_000124_2026_52998224725.PRO");
    const QString arquivo = ProcessFiles::copyFixture(disco.path(), QStringLiteral("propostas/") + nome);
    QFile lido(arquivo);
    QVERIFY(lido.open(QIODevice::ReadOnly));
    const QByteArray antes = lido.readAll();
    lido.close();

    m_driver->choose(controle<QComboBox>("CMB_Finalidade"), 0);
    m_driver->open(botao("BBT_Proposta"), arquivo);
    m_driver->clickRow(grade("DBG_Item"), 0);
    m_driver->recordItem(QStringLiteral("Nova"), QStringLiteral("1"), QStringLiteral("7"));
    m_respostas->takeLog();
    const QString total = rotulo("PNL_ValorTotal")->text();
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
    QCOMPARE(QDir(disco.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList {QStringLiteral("CP_000124_2026_52998224725.PRO"), QStringLiteral("ENCHIMENTO")}));
    QVERIFY(janela()->isVisible());
    QVERIFY(botao("BBT_Encerrar")->isEnabled());
    QVERIFY(dataSet("CDS_Processo")->locate(QStringLiteral("DES_MARCA"), QStringLiteral("Nova")));
    QCOMPARE(rotulo("PNL_ValorTotal")->text(), total);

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
void TestWindowClosing::unwrittenProposalsAreNotDroppedSilently()
{
    const QString processo = ProcessFiles::copyFixture(m_pasta->path(), QStringLiteral("processos/CP_000124_2026.KRD"));
    abreProcesso(0, processo);
    m_respostas->takeLog();
    m_driver->click(botao("BBT_Limpar"));
    QVERIFY(m_respostas->log().isEmpty());
    QVERIFY(!dataSet("CDS_Processo")->isActive());

    abreProcesso(0, processo);
    m_driver->recordItem(QStringLiteral("Marca"), QStringLiteral("1"), QStringLiteral("1"));
    m_respostas->takeLog();
    const QString pasta = QDir::current().canonicalPath();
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
    QCOMPARE(antes.at(1), QStringLiteral("1,00 "));

    m_respostas->expect(ModalResponder::cancelar());
    m_driver->click(botao("BBT_Limpar"));
    QCOMPARE(m_respostas->takeLog(), QStringList {Descartar});
    QCOMPARE(estado(), antes);
    QVERIFY(!controle<QWidget>("PNL_Chave1")->isEnabled());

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
    QCOMPARE(QDir(m_pasta->path()).entryList(QDir::Files), QStringList {QStringLiteral("CP_000124_2026.KRD")});
}

VELQ_WINDOW_TEST_MAIN(TestWindowClosing)

#include "tst_windowclosing.moc"
