#pragma once

#include "report/ProposalReportHeader.h"
#include "report/ReportPage.h"

#include <QString>

// The proposal report of a process or proposal file on its own, as the main window would print it
// for that file: the purpose from the purpose fields the file holds (NRO_COTACAO: price
// quotation, else NRO_PROCESSO: bidding process), the header captions from the first record.
// Needs a QGuiApplication for the text metrics.
class ProposalFileReport
{
public:
    // Renders packetFile's report into pdfFile; false with errorString() on any failure, and then
    // pdfFile is left as it was.
    [[nodiscard]] bool writePdf(const QString& packetFile, const QString& pdfFile);
    // Lays the report of packetFile out without writing anything; false with errorString().
    [[nodiscard]] bool layout(const QString& packetFile, ReportDocument& document);
    QString errorString() const { return m_errorString; }
    // The items the last report listed (those with a proposed quantity); 0 before any.
    int itemCount() const { return m_itemCount; }

private:
    QString m_errorString;
    int m_itemCount = 0;
};
