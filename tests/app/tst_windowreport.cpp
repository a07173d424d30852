// The report from the main window: what its preview receives from the window.

#include "WindowTest.h"

#include "preview/ReportPreview.h"
#include "report/ReportBand.h"
#include "report/ReportElement.h"
#include "report/UNT_QRP_Propostas.h"

#include <QFrame>
#include <QLineEdit>

// Both tests drive the main window until BBT_Relatorio is enabled, register a handler with
// m_respostas and only then click the button. The handler runs while the preview is open, copies
// what the test needs into local variables and closes the window. The comparisons follow once the
// click has returned. The first test reads the finished pages from ReportPreview. The second, run
// once per data row, reads the captions, band states and data set of TQRP_Propostas, then checks
// the state in which the window's own items come back.
class TestWindowReport : public WindowTest
{
    Q_OBJECT

private slots:
    void reportOfAFileWithoutProposalsHasItsHeader();
    void reportReceivesTheWindowsHeader_data();
    void reportReceivesTheWindowsHeader();
};

void TestWindowReport::reportOfAFileWithoutProposalsHasItsHeader()
{
    // A proposal file whose items keep their totals but have no proposed quantity: the button
    // follows the running total, while the report lists only items with a quantity.
    ClientDataSet dados;
    dados.loadFromFile(QStringLiteral(TEST_FIXTURES_DIR "/propostas/CP_000124_2026_52998224725.PRO"));
    for (dados.first(); !dados.eof(); dados.next()) {
        dados.edit();
        dados.fieldByName(QStringLiteral("QTD_PROPOSTA")).clear();
        dados.post();
    }
    // The changed copy goes to the test's own folder under the fixture's file name, so the fixture
    // itself stays untouched.
    const QString arquivo = QDir(m_pasta->path()).filePath(QStringLiteral("CP_000124_2026_52998224725.PRO"));
    dados.saveToFile(arquivo);

    m_driver->choose(controle<QComboBox>("CMB_Finalidade"), 0);
    m_driver->open(botao("BBT_Proposta"), arquivo);
    QVERIFY(botao("BBT_Relatorio")->isEnabled());
    ReportDocument relatorio;
    // The lambda fills relatorio by reference, so the document outlives the preview window. If no
    // ReportPreview is found, relatorio stays as constructed and the page checks below have to
    // notice it.
    m_respostas->expect([&](QWidget* janela) {
        if (const auto* previa = m_driver->window()->findChild<ReportPreview*>())
            relatorio = previa->document();
        // closeWindow() returns a handler, which is called at once on this window, so reading and
        // closing happen in one step.
        ModalResponder::closeWindow()(janela);
    });
    m_driver->click(botao("BBT_Relatorio"));
    // Nothing pending means the handler really ran, so relatorio was not simply left unfilled
    // because no window opened.
    QVERIFY(!m_respostas->pending());

    // The page count comes first because front() needs at least one page; a failed QCOMPARE leaves
    // the test before that call.
    QCOMPARE(relatorio.pageCount(), 1);
    const ReportPage& pagina = relatorio.pages.front();
    // Every quantity was cleared above, so no item line may be printed and the total must read
    // 0,00, although the button was enabled.
    QVERIFY(pagina.itemsNamed(QStringLiteral("QRT_NRO_Item")).empty());
    QCOMPARE(pagina.findItem(QStringLiteral("QRL_ValorTotalProposta"))->text(), QStringLiteral("0,00"));
    // The headers show the file's process and supplier, as the window does.
    QCOMPARE(pagina.findItem(QStringLiteral("QRT_DES_TipoEntidade"))->text(),
             rotulo("LBL_NomeEntidade")->text().trimmed());
    QCOMPARE(pagina.findItem(QStringLiteral("QRT_NRO_CGC"))->text(), QStringLiteral("46.523.015/0001-35"));
    QCOMPARE(pagina.findItem(QStringLiteral("QRE_NRO_Processo"))->text(), QStringLiteral("000124 / 2026"));
    QCOMPARE(pagina.findItem(QStringLiteral("QRT_DAT_Processo"))->text(), QStringLiteral("10/02/2026"));
    QCOMPARE(pagina.findItem(QStringLiteral("QRT_DES_TipoApuracao"))->text(), QStringLiteral("POR ITEM"));
    QVERIFY(
        pagina.findItem(QStringLiteral("QRT_DES_Objeto"))->text().startsWith(QStringLiteral("Aquisição de material")));
    // The supplier's number is printed as bare digits, the same 52998224725 that ends the file
    // name, while the entity's number above has its punctuation.
    QCOMPARE(pagina.findItem(QStringLiteral("QRT_COD_Fornecedor"))->text(), QStringLiteral("52998224725"));
    QCOMPARE(pagina.findItem(QStringLiteral("QRT_DES_Fornecedor"))->text(),
             controle<QLineEdit>("EDT_NomeFornecedor")->text());
}

void TestWindowReport::reportReceivesTheWindowsHeader_data()
{
    // The names and types here must match the QFETCH lines of the test, and each row must stream
    // its values in this column order.
    QTest::addColumn<int>("finalidade");
    QTest::addColumn<QString>("arquivo");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("quantidade"); // caption of the process quantity's column
    QTest::addColumn<bool>("porLote"); // lot headers and totals
    QTest::addColumn<bool>("dadosProcesso"); // modality band

    // In this row the lot bands are on and the modality band is off, which the test later compares
    // as "1", "1" and "0".
    QTest::newRow("quotation by lot") << 0 << "processos/CP_000123_2026.KRD"
                                      << "COTAÇÃO DE PREÇOS"
                                      << "da Cotação" << true << false;
    QTest::newRow("quotation by item") << 0 << "processos/CP_000124_2026.KRD"
                                       << "COTAÇÃO DE PREÇOS"
                                       << "da Cotação" << false << false;
    QTest::newRow("bidding by lot") << 1 << "processos/PL_000045_2026.KRD"
                                    << "PROCESSO LICITATÓRIO"
                                    << "do Processo" << true << true;
    // Lot mode in the window (code 5), but the report lists the items without lots.
    QTest::newRow("bidding, code 5") << 1 << "processos/PL_000046_2026.KRD"
                                     << "PROCESSO LICITATÓRIO"
                                     << "do Processo" << false << true;
}

void TestWindowReport::reportReceivesTheWindowsHeader()
{
    QFETCH(int, finalidade);
    QFETCH(QString, arquivo);
    QFETCH(QString, titulo);
    QFETCH(QString, quantidade);
    QFETCH(bool, porLote);
    QFETCH(bool, dadosProcesso);

    abreProcesso(finalidade, ProcessFiles::copyFixture(m_pasta->path(), arquivo));
    // The mode is read from the window and not from porLote, because the two differ for code 5:
    // the window shows lots there while the report has no lot bands.
    const bool modoLote = !controle<QFrame>("PNL_Lote")->isHidden();
    if (modoLote)
        m_driver->clickRow(grade("DBG_Lote"), 0);
    m_driver->clickRow(grade("DBG_Item"), 0);
    // In lot mode the quantity is left empty and only brand and price are given. This one recorded
    // item is why the report's data set must hold exactly one record.
    m_driver->recordItem(QStringLiteral("Marca"), modoLote ? QString() : QStringLiteral("1"), QStringLiteral("5"));
    // The messages from opening and recording are taken out here, so the log checked after the
    // click holds the preview alone.
    m_respostas->takeLog();
    QVERIFY(botao("BBT_Relatorio")->isEnabled());

    // What the report holds while its preview is open.
    QStringList recebido;
    // The report object is searched for while the preview is open, and its values are copied as
    // text. If it is not found, recebido stays empty and cannot equal the 13 expected entries.
    m_respostas->expect([&](QWidget* janela) {
        if (auto* relatorio = m_driver->window()->findChild<TQRP_Propostas*>()) {
            ClientDataSet* dados = relatorio->CDS_Relatorio;
            recebido << relatorio->QRL_Titulo1->caption() << relatorio->QRL_QuantidadeProduto->caption()
                     << QString::number(relatorio->QRG_Lote->isEnabled())
                     << QString::number(relatorio->QRB_RodapeLote->isEnabled())
                     << QString::number(relatorio->CHB_DadosProcesso->isEnabled())
                     << QString::number(dados->recordCount());
            dados->first();
            for (const char* campo : {"DES_TIPOENTIDADE", "DES_MUNICIPIO", "NRO_CGC", "DES_TIPOAPURACAO",
                                      "COD_FORNECEDOR", "DES_FORNECEDOR", "DES_MARCA"})
                recebido << dados->fieldByName(QLatin1String(campo)).asString();
        }
        janela->close();
    });
    m_driver->click(botao("BBT_Relatorio"));
    QCOMPARE(m_respostas->takeLog(), QStringList {QStringLiteral("QRP_Preview")});

    // The entries follow the order in which the handler appended them: two captions, three band
    // states, the record count, then the seven fields. A new value has to be added at the same
    // place in both lists.
    const QStringList esperado {titulo,
                                quantidade,
                                QString::number(porLote),
                                QString::number(porLote),
                                QString::number(dadosProcesso),
                                QStringLiteral("1"),
                                rotulo("LBL_NomeEntidade")->text().trimmed(),
                                rotulo("LBL_NomeMunicipio")->text().trimmed(),
                                rotulo("LBL_NumeroCNPJ")->text().trimmed(),
                                rotulo("PNL_TipoApuracao")->text().trimmed(),
                                CnpjValido,
                                NomeFornecedor,
                                QStringLiteral("Marca")};
    QCOMPARE(recebido, esperado);
    // Two empty texts would compare equal, so the entity's name (index 6) and the type of apuração
    // (index 9) must also hold something.
    QVERIFY(!esperado.at(6).isEmpty());
    QVERIFY(!esperado.at(9).isEmpty());

    // The report reads every lot and gives the items back filtered to the lot in view.
    ClientDataSet* itens = dataSet("CDS_Processo");
    if (modoLote) {
        // The lot number is the part of the first lot's text before its first space, and the
        // filter must name that lot, the one clicked above.
        QCOMPARE(itens->filter(), QStringLiteral("NRO_LOTE = ") + lotes().first().section(u' ', 0, 0));
        QVERIFY(itens->filtered());
    }
    // The current record must again be the first one, the row clicked before the report ran.
    QCOMPARE(itens->recNo(), 1);
}

VELQ_WINDOW_TEST_MAIN(TestWindowReport)

#include "tst_windowreport.moc"
