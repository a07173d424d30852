/*
 * Shows a finished report document in Qt's print preview dialog and lets the user save it as PDF.
 * The constructor ties one printer, the dialog and the save action together; exec then runs the
 * dialog, which asks for pages through paintRequested, and paintOn answers by drawing the stored
 * document. Saving takes another path, from savePdf through savePdfAs to ReportPainter::writePdf,
 * which works from the same document without the preview's printer.
 */
#include "preview/ReportPreview.h"

#include "report/ReportPainter.h"

#include "widgets/SystemMessageBox.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>

ReportPreview::ReportPreview(ReportDocument document, QWidget* parent)
    : QObject(parent)
    , m_document(std::move(document))
    , m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
    , m_suggestedPdfName(QStringLiteral("Propostas.pdf"))
{
    m_printer->setPageSize(QPageSize(QPageSize::Letter));
    m_printer->setPageOrientation(QPageLayout::Portrait);
    // Puts the origin at the paper's corner instead of the printable area's.
    m_printer->setFullPage(true);
    m_printer->setCopyCount(1);
    m_printer->setPrintRange(QPrinter::AllPages);
    m_printer->setDocName(QStringLiteral("Propostas de Preços"));

    // The dialog does not own the printer, which must outlive it.
    m_dialog = std::make_unique<QPrintPreviewDialog>(m_printer.get(), parent);
    m_dialog->setObjectName(QStringLiteral("QRP_Preview"));
    connect(m_dialog.get(), &QPrintPreviewDialog::paintRequested, this, &ReportPreview::paintOn);

    m_savePdf = new QAction(QStringLiteral("Salvar PDF"), m_dialog.get());
    m_savePdf->setObjectName(QStringLiteral("ACT_SalvarPDF"));
    connect(m_savePdf, &QAction::triggered, this, &ReportPreview::savePdf);
    // Large enough for a whole page and the full tool bar, but a normal window, not maximised.
    const QRect screen = m_dialog->screen()->availableGeometry();
    // On an available area of 1024 by 768 this gives 921 by 691.
    m_dialog->resize(std::min(1000, screen.width() * 9 / 10), std::min(900, screen.height() * 9 / 10));

    // The dialog has no accessor for its tool bar, so it is searched for among the children;
    // without one the action still belongs to the dialog.
    if (auto* toolBar = m_dialog->findChild<QToolBar*>()) {
        toolBar->addSeparator();
        toolBar->addAction(m_savePdf);
    } else {
        m_dialog->addAction(m_savePdf);
    }
}

ReportPreview::~ReportPreview() = default;

int ReportPreview::exec()
{
    // Clears these states before each run, so the dialog opens as a normal window.
    m_dialog->setWindowState(m_dialog->windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    return m_dialog->exec();
}

void ReportPreview::paintOn(QPrinter* printer) const
{
    QPainter painter;
    if (!painter.begin(printer)) {
        return;
    }
    // Both stay 0 unless a page range was chosen.
    int first = 0;
    int last = 0;
    if (printer->printRange() == QPrinter::PageRange) {
        first = printer->fromPage();
        last = printer->toPage();
    }
    // A printer that repeats pages itself gets one pass; drawing three copies for it as well would
    // give nine.
    const int copies = printer->supportsMultipleCopies() ? 1 : printer->copyCount();
    ReportPainter::paintPages(painter, *printer, m_document, first, last, copies);
    painter.end();
}

void ReportPreview::savePdf()
{
    QString fileName = QFileDialog::getSaveFileName(m_dialog.get(), QStringLiteral("Salvar PDF"),
                                                    QDir::current().filePath(m_suggestedPdfName),
                                                    QStringLiteral("Documento PDF (*.pdf)"));
    // An empty name means the user cancelled.
    if (fileName.isEmpty()) {
        return;
    }
    // "Lote1" becomes "Lote1.pdf"; "Lote1.PDF" stays as typed.
    if (!fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        fileName += QLatin1String(".pdf");
    }
    savePdfAs(fileName);
}

void ReportPreview::savePdfAs(const QString& fileName)
{
    QString error;
    if (!ReportPainter::writePdf(m_document, fileName, &error)) {
        SystemMessageBox::show(error, m_dialog.get());
    }
}
