/*
 * A band owns its elements and at most one child band; longer chains grow by adding a child to the
 * child.
 */
#include "report/ReportBand.h"

ReportBand::ReportBand(Kind kind, QString name, double height)
    : m_kind(kind)
    , m_name(std::move(name))
    , m_height(height)
{
}

ReportElement& ReportBand::addElement(ReportElement::Kind kind, const QString& name, const QRectF& geometry)
{
    // Each element has its own allocation, so references handed out earlier survive the list's
    // growth.
    m_elements.push_back(std::make_unique<ReportElement>(kind, name, geometry));
    return *m_elements.back();
}

ReportElement* ReportBand::findElement(const QString& name) const
{
    for (const auto& element : m_elements) {
        if (element->name() == name) {
            return element.get();
        }
    }
    return nullptr;
}

ReportBand& ReportBand::addChild(const QString& name, double height)
{
    Q_ASSERT(!m_child);
    m_child = std::make_unique<ReportBand>(Kind::Child, name, height);
    return *m_child;
}

bool ReportBand::runBeforePrint()
{
    // Prints unless the handler, which gets this flag by reference, clears it.
    bool printBand = true;
    if (m_beforePrint) {
        m_beforePrint(*this, printBand);
    }
    return printBand;
}
