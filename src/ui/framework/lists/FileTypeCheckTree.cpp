/*
 * Fills a two-level check tree, with media-type groups on top and file-type entries below, and
 * turns its ticks into a list of extensions. Entries come from a replaceable source, which
 * FillItems reloads before AddGroup filters, sorts and inserts them group by group. Ticks start
 * from the source's association state in association mode, otherwise from the selected extensions.
 * No extension list is stored with an item: refreshing and reading ticks parse the text of column
 * 0 again, so that text must remain a valid entry string.
 */
#include "ui/framework/lists/FileTypeCheckTree.h"

#include "system/associations/DesktopAssociations.h"
#include "system/associations/FileAssociations.h"
#include "system/tools/Translation.h"

namespace {

// The group of each media type 1..6, in the order they are added.
constexpr const char16_t* kFileTypeTreeCaptions[] = {u"Audio", u"Image", u"Video", u"Data", u"Playlists", u"Other"};
// Media type 6 ("Unknown") has no input handler.
constexpr int kFileTypeTreeLastReadable = 5;

// Table and association check are created on first use if Reload has not run; Reload replaces both
// together.
class CFileTypeTreeTableSource : public IVXFileTypeSource {
public:
    void Reload() override
    {
        m_spTable = GetFileAssociationTable();
        m_spCheck = std::make_unique<CAssociationCheck>();
    }
    CWStringArray GetEntriesOfMediaType(int nMediaType) override { return Table().GetEntriesOfMediaType(nMediaType); }
    CWStringArray GetSupportedEntries() override
    {
        CWStringArray aEntries;
        // Type 6 is left out, so the supported-only filter drops its entries unless types 1 to 5
        // list them too.
        for (int nType = 1; nType <= kFileTypeTreeLastReadable; ++nType)
            aEntries.Append(Table().GetEntriesOfMediaType(nType));
        return aEntries;
    }
    bool IsExtensionAssociated(const CWString& strExtension) override
    {
        if (!m_spCheck)
            Reload();
        return m_spCheck->IsExtensionAssociated(strExtension);
    }

private:
    // The reference lasts only as long as the held table, so don't keep it across a Reload.
    const CFileAssociationTable& Table()
    {
        if (!m_spTable)
            Reload();
        return *m_spTable;
    }

    std::shared_ptr<const CFileAssociationTable> m_spTable;
    std::unique_ptr<CAssociationCheck> m_spCheck;
};

bool FileTypeTreeAnyIn(const CWStringArray& aExtensions, const CWStringArray& aList)
{
    for (const CWString& strExtension : aExtensions) {
        if (aList.ContainsNoCase(strExtension))
            return true;
    }
    return false;
}

} // namespace

std::unique_ptr<IVXFileTypeSource> MakeDefaultFileTypeSource(const CWString&)
{
    return std::make_unique<CFileTypeTreeTableSource>();
}

VXFileTypeTree::VXFileTypeTree() : m_spSource(MakeDefaultFileTypeSource(m_strContext))
{
    SetShowChecks(1);
    treeLook = 1;
}

VXFileTypeTree::~VXFileTypeTree() = default;

// Null brings back the default source. Items already shown stay as they are until the tree is
// filled or refreshed.
void VXFileTypeTree::SetSource(std::unique_ptr<IVXFileTypeSource> spSource)
{
    m_spSource = spSource ? std::move(spSource) : MakeDefaultFileTypeSource(m_strContext);
}

int VXFileTypeTree::FillItems()
{
    m_aGroupCaptions.RemoveAll();
    m_spSource->Reload();
    // Types count from 1 and captions from 0: type 1 takes "Audio", type 6 "Other". A higher
    // kMediaTypeCount needs more captions.
    for (int nType = 1; nType <= kMediaTypeCount; ++nType)
        AddGroup(nType, Translate(kFileTypeTreeCaptions[nType - 1]));
    return 1;
}

// Filters before inserting, so a type with nothing left returns 0 and adds neither a group nor a
// caption.
int VXFileTypeTree::AddGroup(int nMediaType, const CWString& strCaption)
{
    CWStringArray aEntries = m_spSource->GetEntriesOfMediaType(nMediaType);
    if (m_bSupportedOnly) {
        const CWStringArray aSupported = m_spSource->GetSupportedEntries();
        CWStringArray aKept;
        for (const CWString& strEntry : aEntries) {
            if (aSupported.ContainsNoCase(strEntry))
                aKept.Add(strEntry);
        }
        aEntries = aKept;
    }
    CWStringArray aShown;
    for (const CWString& strEntry : aEntries) {
        CWStringArray aExtensions;
        GetExtensionsOfEntry(strEntry, aExtensions);
        // One excluded extension hides the whole entry, even if its others are allowed.
        if (!FileTypeTreeAnyIn(aExtensions, m_aExcludedExtensions))
            aShown.Add(strEntry);
    }
    if (aShown.IsEmpty())
        return 0;
    if (aShown.GetCount() >= 2)
        SortStringArray(aShown);

    VXItemViewUpdate update(*this);
    VXViewItem* pGroup = InsertItemWithText(nullptr, strCaption);
    m_aGroupCaptions.Add(strCaption);
    for (const CWString& strEntry : aShown) {
        VXViewItem* pEntry = InsertItemWithText(pGroup, strEntry);
        CWStringArray aExtensions;
        GetExtensionsOfEntry(strEntry, aExtensions);
        // One matching extension is enough to tick the entry.
        const bool bTicked = m_bAssociationMode ? AnyAssociated(aExtensions)
                                                : FileTypeTreeAnyIn(aExtensions, m_aSelectedExtensions);
        SetItemCheck(pEntry, bTicked ? 1 : 0);
    }
    MarkDirty(kDirtyChecks);
    return 1;
}

bool VXFileTypeTree::AnyAssociated(const CWStringArray& aExtensions)
{
    for (const CWString& strExtension : aExtensions) {
        if (m_spSource->IsExtensionAssociated(strExtension))
            return true;
    }
    return false;
}

// Groups hang directly from the root, so an entry is an item whose parent is not the root.
bool VXFileTypeTree::IsEntryItem(const VXViewItem* pItem) const
{
    return pItem && pItem->m_pParent && pItem->m_pParent != GetRoot();
}

// Updates ticks in place; entries the reloaded table adds or drops appear only after a new fill.
void VXFileTypeTree::RefreshAssociationTicks()
{
    m_spSource->Reload();
    VXItemViewUpdate update(*this);
    for (VXViewItem* pItem = NextItem(nullptr, 1, 0); pItem; pItem = NextItem(pItem, 1, 0)) {
        if (!IsEntryItem(pItem))
            continue;
        CWStringArray aExtensions;
        GetExtensionsOfEntry(pItem->GetText(0), aExtensions);
        SetItemCheck(pItem, AnyAssociated(aExtensions) ? 1 : 0);
    }
    MarkDirty(kDirtyChecks);
}

// States 1 and 2 both contribute extensions, but only 1 counts as fully ticked: states 1, 2, 0
// give the first two entries' extensions and bAllTicked 0. With no entries the list is empty and
// bAllTicked stays 1.
int VXFileTypeTree::GetTickedExtensions(CWStringArray& aExtensions, int& bAllTicked)
{
    aExtensions.RemoveAll();
    bAllTicked = 1;
    for (VXViewItem* pItem = NextItem(nullptr, 1, 0); pItem; pItem = NextItem(pItem, 1, 0)) {
        if (!IsEntryItem(pItem))
            continue;
        const int nState = pItem->GetCheckBits();
        if (nState == 1 || nState == 2) {
            CWStringArray aOfEntry;
            GetExtensionsOfEntry(pItem->GetText(0), aOfEntry);
            aExtensions.Append(aOfEntry);
        }
        if (nState != 1)
            bAllTicked = 0;
    }
    // Different entries can share an extension.
    aExtensions.RemoveDuplicates();
    return 1;
}

int VXFileTypeTree::OnItemClick(VXViewItem* pItem, VXPoint pt)
{
    // State 1 becomes 0; 0 and 2 become 1. Groups go straight to the base class.
    if (IsEntryItem(pItem))
        SetCheckState(pItem, pItem->GetCheckBits() == 1 ? 0 : 1);
    return VXReportCtrl::OnItemClick(pItem, pt);
}

int VXFileTypeTree::GetItemCheck(VXViewItem* pItem, int& bAggregate)
{
    const int nState = VXReportCtrl::GetItemCheck(pItem, bAggregate);
    // Set after the base call so that its value can't override this one for groups.
    if (pItem && pItem->m_pParent == GetRoot())
        bAggregate = 1;
    return nState;
}
