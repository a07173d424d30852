/*
 * Finds a page's items and bands by name, in print order, as pointers into the page's own vectors,
 * which stay valid only while those vectors are unchanged.
 */
#include "report/ReportPage.h"

const PageItem* ReportPage::findItem(const QString& name, int occurrence) const
{
    for (const PageItem& item : items) {
        // The count drops only on a name match, so occurrence 1 is the second match.
        if (item.name == name && occurrence-- == 0) {
            return &item;
        }
    }
    return nullptr;
}

std::vector<const PageItem*> ReportPage::itemsNamed(const QString& name) const
{
    std::vector<const PageItem*> found;
    for (const PageItem& item : items) {
        if (item.name == name) {
            found.push_back(&item);
        }
    }
    return found;
}

std::vector<const PlacedBand*> ReportPage::bandsNamed(const QString& name) const
{
    std::vector<const PlacedBand*> found;
    for (const PlacedBand& band : bands) {
        if (band.name == name) {
            found.push_back(&band);
        }
    }
    return found;
}
