#pragma once

#include "report/ReportBand.h"

#include <QDateTime>
#include <QSizeF>
#include <QVariant>

#include <functional>
#include <memory>

class ClientDataSet;

// A banded report over one dataset: page header, column header, one group (header and footer
// on an expression), detail, summary, each with its chain of child bands. Letter paper,
// portrait, one column; every measure in millimetres. ReportLayout turns it into pages.
class BandReport
{
public:
    using BeforePrint = std::function<void()>;
    using GroupExpression = std::function<QVariant(const ClientDataSet&)>;

    BandReport();
    virtual ~BandReport();
    BandReport(const BandReport&) = delete;
    BandReport& operator=(const BandReport&) = delete;

    static constexpr double LetterWidth = 215.9;
    static constexpr double LetterHeight = 279.4;

    QSizeF paperSize() const { return {LetterWidth, LetterHeight}; }
    double leftMargin() const { return m_margin; }
    double topMargin() const { return m_margin; }
    double bottomMargin() const { return m_margin; }
    double contentWidth() const { return LetterWidth - 2 * m_margin; }
    void setMargins(double millimetres) { m_margin = millimetres; }

    ClientDataSet* dataSet() const { return m_dataSet; }
    void setDataSet(ClientDataSet* dataSet) { m_dataSet = dataSet; }

    // The record the page and column headers print while the report's dataset has none, so that
    // a report without any detail still names what it is about; none when unset.
    ClientDataSet* headerDataSet() const { return m_headerDataSet; }
    void setHeaderDataSet(ClientDataSet* dataSet) { m_headerDataSet = dataSet; }

    ReportBand& createBand(ReportBand::Kind kind, const QString& name, double height);
    ReportBand* band(ReportBand::Kind kind) const; // nullptr when the report has none of that kind

    void setGroupExpression(GroupExpression expression) { m_groupExpression = std::move(expression); }
    const GroupExpression& groupExpression() const { return m_groupExpression; }

    // Called before every run of the report, before any band.
    void setBeforePrint(BeforePrint handler) { m_beforePrint = std::move(handler); }
    void runBeforePrint();

    // The date and time printed by the run; when unset, the Clock's time when the run starts.
    void setRunDateTime(const QDateTime& when) { m_runDateTime = when; }
    const QDateTime& runDateTime() const { return m_runDateTime; }

private:
    double m_margin = 10.0;
    ClientDataSet* m_dataSet = nullptr;
    ClientDataSet* m_headerDataSet = nullptr;
    std::unique_ptr<ReportBand> m_bands[6];
    GroupExpression m_groupExpression;
    BeforePrint m_beforePrint;
    QDateTime m_runDateTime;
};
