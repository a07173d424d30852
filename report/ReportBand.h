#pragma once

#include "report/ReportElement.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

// A horizontal strip of the report with its elements. Child bands print right after their
// parent band, whether the parent is enabled or not; a disabled band prints nothing and does not
// call its BeforePrint handler.
class ReportBand
{
public:
    enum class Kind
    {
        PageHeader,
        ColumnHeader,
        GroupHeader,
        Detail,
        GroupFooter,
        Summary,
        Child
    };

    // Called before the band prints; clearing printBand leaves the band out this time.
    using BeforePrint = std::function<void(ReportBand& band, bool& printBand)>;

    ReportBand(Kind kind, QString name, double height);
    ReportBand(const ReportBand&) = delete;
    ReportBand& operator=(const ReportBand&) = delete;

    Kind kind() const { return m_kind; }
    const QString& name() const { return m_name; }
    double height() const { return m_height; }

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    ReportElement& addElement(ReportElement::Kind kind, const QString& name, const QRectF& geometry);
    const std::vector<std::unique_ptr<ReportElement>>& elements() const { return m_elements; }
    ReportElement* findElement(const QString& name) const;

    // A child band is created by its parent and prints after it (and after its own children).
    ReportBand& addChild(const QString& name, double height);
    ReportBand* child() const { return m_child.get(); }

    void setBeforePrint(BeforePrint handler) { m_beforePrint = std::move(handler); }
    bool hasBeforePrint() const { return static_cast<bool>(m_beforePrint); }
    // Runs the handler; true when the band is to print.
    bool runBeforePrint();

private:
    Kind m_kind;
    QString m_name;
    double m_height;
    bool m_enabled = true;
    std::vector<std::unique_ptr<ReportElement>> m_elements;
    std::unique_ptr<ReportBand> m_child;
    BeforePrint m_beforePrint;
};
