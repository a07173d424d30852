/*
 * Tests the preview of the proposal report: the dialog itself, printing from it, saving it as PDF,
 * and the call that runs it for a process dataset. Fixture items are laid out into a
 * ReportDocument, and what the preview prints or saves from it is compared, as text, with a PDF
 * written directly from the same document. The dialogs block their caller, so the reactions are
 * queued on a ModalResponder before the call that opens them; pending() afterwards shows whether
 * one was never used.
 */
#include "support/PdfText.h"
#include "support/ProcessFixture.h"

#include "preview/ProposalReportPreview.h"
#include "preview/ReportPreview.h"
#include "report/ReportPainter.h"
#include "report/UNT_QRP_Propostas.h"

#include "data/ClientDataSet.h"
#include "platform/Clock.h"
#include "support/ModalResponder.h"
#include "support/WidgetTestMain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

using ProcessFixture::Item;
using ProcessFixture::Purpose;

namespace {

ProposalReportHeader header()
{
    return {1, QStringLiteral("Prefeitura Municipal de Vale Verde"), QStringLiteral("Vale Verde"),
            QStringLiteral("12.345.678/0001-95"), QStringLiteral(" Menor preço por lote")};
}

QList<Item> manyItems()
{
    QList<Item> items;
    // i / 21 is 0 up to item 20 and 1 from item 21 on, so lot 1 gets items 1 to 20 and lot 2 items
    // 21 to 40. Later checks count on 21 being the first item of lot 2, and on more than one page.
    for (int i = 1; i <= 40; ++i) {
        items.append(ProcessFixture::item(1 + i / 21, i, 2, 1.25 * i));
    }
    return items;
}

// The dataset and the report end with this function, so the document handed back has to stand
// without them.
ReportDocument layoutOf(const QList<Item>& items)
{
    auto processo = ProcessFixture::make(Purpose::Licitacao, QStringLiteral("4"), items);
    TQRP_Propostas report;
    report.loadProcess(*processo, header());
    return report.prepare();
}

// The form feed between pages makes a shifted page break show up as a difference in the text.
QString pdfText(const QString& file)
{
    return PdfText::pages(file).join(QLatin1Char('\f'));
}

} // namespace

class TestReportPreview : public QObject
{
    Q_OBJECT

private slots:
    // With the clock held still, two layouts made at different moments can't differ by the time
    // they were made.
    void initTestCase() { Clock::setFixed(ProcessFixture::RunDateTime); }

    void previewIsModalNormalSizedAndPrintsOneCopyOfAll()
    {
        const ReportDocument document = layoutOf(manyItems());
        QVERIFY(document.pageCount() >= 2);
        ReportPreview preview(document);

        QCOMPARE(preview.printer()->copyCount(), 1);
        QCOMPARE(preview.printer()->printRange(), QPrinter::AllPages);
        QCOMPARE(preview.printer()->pageLayout().pageSize().id(), QPageSize::Letter);
        QCOMPARE(preview.printer()->pageLayout().orientation(), QPageLayout::Portrait);

        // Shows that the callback really ran: a failing check inside it leaves only the lambda,
        // not the test.
        bool seen = false;
        ModalResponder responder;
        // Queued first, because exec() doesn't return until the dialog closes; the callback runs
        // while exec() is still waiting.
        responder.expect(
            [&](QWidget* modal) {
                seen = true;
                QVERIFY(modal->isModal());
                QVERIFY(!(modal->windowState() & Qt::WindowMaximized));
                auto* view = modal->findChild<QPrintPreviewWidget*>();
                QVERIFY(view);
                // The preview builds its pages in the event loop, so the count is tried again
                // until it matches or the time is up.
                QTRY_COMPARE(view->pageCount(), document.pageCount());
                auto* toolBar = modal->findChild<QToolBar*>();
                QVERIFY(toolBar);
                QVERIFY(toolBar->actions().contains(preview.savePdfAction()));
                QCOMPARE(preview.savePdfAction()->text(), QStringLiteral("Salvar PDF"));
            },
            "QPrintPreviewDialog");
        preview.exec();
        QVERIFY(!responder.pending());
        QVERIFY(seen);
    }

    void printingGivesThePagesOfThePreview()
    {
        if (!PdfText::available()) {
            QSKIP("pdftotext is not installed");
        }
        QTemporaryDir dir;
        const ReportDocument document = layoutOf(manyItems());
        ReportPreview preview(document);

        // What the preview's print button sends to the printer goes through paintRequested, as
        // the preview's own pages do.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("impresso.pdf"));
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setFullPage(true);
        // Emitting the signal by hand gives the preview a printer that writes to a file, with no
        // print dialog and no real printer.
        emit preview.dialog()->paintRequested(&printer);

        QVERIFY(ReportPainter::writePdf(document, dir.filePath("arquivo.pdf")));
        const QString printed = pdfText(dir.filePath("impresso.pdf"));
        QCOMPARE(PdfText::pages(dir.filePath("impresso.pdf")).size(), document.pageCount());
        // Two empty texts would also compare equal, so a phrase of the report must be there first.
        QVERIFY(printed.contains("Total da Proposta:"));
        QCOMPARE(printed, pdfText(dir.filePath("arquivo.pdf")));

        // A page range prints only those pages.
        printer.setOutputFileName(dir.filePath("pagina2.pdf"));
        // The printer counts pages from 1 and the list from 0, so fromTo(2, 2) is compared with
        // at(1).
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 2);
        emit preview.dialog()->paintRequested(&printer);
        const QStringList pages = PdfText::pages(dir.filePath("pagina2.pdf"));
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.constFirst(), PdfText::pages(dir.filePath("arquivo.pdf")).at(1));
    }

    void savePdfWritesTheSamePages()
    {
        if (!PdfText::available()) {
            QSKIP("pdftotext is not installed");
        }
        QTemporaryDir dir;
        const ReportDocument document = layoutOf(manyItems());
        ReportPreview preview(document);
        const QString target = dir.filePath("propostas");

        ModalResponder responder;
        // The two answers are used in the order in which the dialogs open: the preview first, then
        // the file dialog that its save action brings up while the preview is still open.
        responder.expect([&](QWidget*) { preview.savePdfAction()->trigger(); }, "QPrintPreviewDialog");
        // The name typed as a user types it, without the extension.
        responder.expect(ModalResponder::openFile(target), "QFileDialog");
        preview.exec();
        QVERIFY(!responder.pending());

        QVERIFY(QFile::exists(target + ".pdf"));
        QVERIFY(ReportPainter::writePdf(document, dir.filePath("direto.pdf")));
        QCOMPARE(pdfText(target + ".pdf"), pdfText(dir.filePath("direto.pdf")));
    }

    void savePdfFailureIsShown()
    {
        QTemporaryDir dir;
        // A folder already standing under the target name makes the write fail, without depending
        // on file permissions.
        const QString folder = dir.filePath("ocupado.pdf");
        QVERIFY(QDir().mkpath(folder));
        ReportPreview preview(layoutOf(manyItems()));
        QString shown;

        ModalResponder responder;
        responder.expect(
            [&](QWidget* box) {
                // The cast relies on the class name given to expect() below.
                shown = static_cast<QMessageBox*>(box)->text();
                static_cast<QMessageBox*>(box)->accept();
            },
            "QMessageBox");
        preview.savePdfAs(folder);
        QVERIFY(!responder.pending());

        QVERIFY2(shown.startsWith(
                     QStringLiteral("Não foi possível gravar o arquivo %1").arg(QDir::toNativeSeparators(folder))),
                 qPrintable(shown));
        // The failed save must leave what was there under that name.
        QVERIFY(QFileInfo(folder).isDir());
    }

    void reportButtonRunsAndCleansUp()
    {
        QWidget window;
        auto processo = ProcessFixture::make(Purpose::Licitacao, QStringLiteral("4"), manyItems());
        // Leaves the dataset filtered to lot 2 and on its last record, so the report starts from a
        // dataset that shows 20 of its 40 items.
        processo->setFilter(QStringLiteral("NRO_LOTE = 2"));
        processo->setFiltered(true);
        processo->last();

        int pages = 0;
        bool owned = false;
        ModalResponder responder;
        responder.expect(
            [&](QWidget* modal) {
                // Looked up while the dialog is open, as the report belongs to the window only
                // that long; the check after the call finds it gone.
                owned = window.findChild<TQRP_Propostas*>() != nullptr;
                auto* view = modal->findChild<QPrintPreviewWidget*>();
                QTRY_VERIFY(view->pageCount() > 0);
                pages = view->pageCount();
            },
            "QPrintPreviewDialog");
        previewProposalReport(&window, *processo, header());
        QVERIFY(!responder.pending());

        QVERIFY(owned);
        // Compared with a layout of the unfiltered items: the report covers both lots in spite of
        // the filter.
        QCOMPARE(pages, layoutOf(manyItems()).pageCount());
        QVERIFY(window.findChildren<TQRP_Propostas*>().isEmpty());
        QVERIFY(processo->filtered());
        QCOMPARE(processo->filter(), QStringLiteral("NRO_LOTE = 2"));
        // The filter comes back but the position doesn't: the dataset was on item 40 and now
        // stands on the first record of lot 2, item 21.
        QCOMPARE(processo->recNo(), 1);
        QCOMPARE(processo->fieldByName("NRO_ITEM").asInteger(), 21);
    }
};

VELQ_WIDGET_TEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
