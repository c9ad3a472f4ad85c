/*
 * Builds roller items from the entries a derived class supplies and hands an activated item's
 * entry back to it.
 */
#include "ui/fullscreen/ItemRoller.h"

#include <algorithm>

void CDivantaItemRoller::FillItems(CDivantaRollerItems& aItems, int& nCurrent)
{
    std::vector<CDivantaEntry> aEntries;
    nCurrent = 0;
    GetEntries(aEntries, nCurrent);
    for (const CDivantaEntry& entry : aEntries)
        aItems.push_back(std::make_unique<CDivantaItemRollerItem>(entry));
    // With 3 entries, 7 becomes 2; none is handled apart because clamp's upper bound would be -1,
    // below its lower.
    nCurrent = aEntries.empty() ? 0 : std::clamp(nCurrent, 0, static_cast<int>(aEntries.size()) - 1);
}

void CDivantaItemRoller::ActivateItem(const CDivantaRollerItem& item)
{
    // The cast below relies on this check.
    if (std::u16string_view(item.GetClassName()) != u"CDivantaItemRollerItem")
        return;
    const auto& rollerItem = static_cast<const CDivantaItemRollerItem&>(item);
    OnEntry(rollerItem.GetEntry(), rollerItem.m_rect);
}

int CDivantaEntry::ToggleMark()
{
    if (!IsMarkable())
        return 0;
    // Flips the mark bit alone: flags 1 become 3, then 1 again.
    m_nFlags ^= kDivantaEntryMarked;
    return 1;
}
