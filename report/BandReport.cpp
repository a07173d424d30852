/*
 * Keeps a report's top-level bands in six slots, one for each kind; createBand() fills a slot,
 * band() looks it up, and both go through slotOf().
 */
#include "report/BandReport.h"

namespace {

int slotOf(ReportBand::Kind kind)
{
    switch (kind) {
    case ReportBand::Kind::PageHeader:
        return 0;
    case ReportBand::Kind::ColumnHeader:
        return 1;
    case ReportBand::Kind::GroupHeader:
        return 2;
    case ReportBand::Kind::Detail:
        return 3;
    case ReportBand::Kind::GroupFooter:
        return 4;
    case ReportBand::Kind::Summary:
        return 5;
    // Child bands hang from their parent and have no slot: the -1 makes band() answer nullptr for
    // them.
    case ReportBand::Kind::Child:
        break;
    }
    return -1;
}

} // namespace

BandReport::BandReport() = default;
BandReport::~BandReport() = default;

ReportBand& BandReport::createBand(ReportBand::Kind kind, const QString& name, double height)
{
    const int slot = slotOf(kind);
    Q_ASSERT_X(slot >= 0, "BandReport::createBand", "child bands are created by their parent");
    Q_ASSERT(!m_bands[slot]);
    // The slot owns the band, so the reference returned stays valid as long as the report.
    m_bands[slot] = std::make_unique<ReportBand>(kind, name, height);
    return *m_bands[slot];
}

ReportBand* BandReport::band(ReportBand::Kind kind) const
{
    const int slot = slotOf(kind);
    return slot < 0 ? nullptr : m_bands[slot].get();
}

void BandReport::runBeforePrint()
{
    if (m_beforePrint) {
        m_beforePrint();
    }
}
