#pragma once

#include "report/ReportPage.h"

#include <QObject>

#include <memory>

class QAction;
class QPrintPreviewDialog;
class QPrinter;
class QWidget;

// The preview window of a laid-out report: pages, zoom and printing from the standard preview
// dialog (Letter, one copy of all pages by default), plus "Salvar PDF". The preview, the printer
// and the PDF draw the same pages through ReportPainter.
class ReportPreview : public QObject
{
    Q_OBJECT

public:
    // A child of parent while it lives; its dialog is a window of parent.
    explicit ReportPreview(ReportDocument document, QWidget* parent = nullptr);
    ~ReportPreview() override;

    // Shows the preview modally, in its normal size, until the user closes it.
    int exec();

    QPrintPreviewDialog* dialog() const { return m_dialog.get(); }
    QPrinter* printer() const { return m_printer.get(); }
    QAction* savePdfAction() const { return m_savePdf; }
    const ReportDocument& document() const { return m_document; }

    // The file name the "Salvar PDF" dialog proposes, in the current folder.
    void setSuggestedPdfName(const QString& fileName) { m_suggestedPdfName = fileName; }

    // Writes the PDF to fileName; a failure is shown in the system message box. The action asks
    // for the name first.
    void savePdfAs(const QString& fileName);

    // Paints the pages the printer asks for (its page range, or all), and as many copies as it
    // asks for when the device does not make them itself.
    void paintOn(QPrinter* printer) const;

private:
    void savePdf();

    ReportDocument m_document;
    std::unique_ptr<QPrinter> m_printer; // outlives the dialog that points to it
    std::unique_ptr<QPrintPreviewDialog> m_dialog;
    QAction* m_savePdf = nullptr;
    QString m_suggestedPdfName;
};
