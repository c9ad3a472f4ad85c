/*
 * Shows the values of one library category as items to select and open, and holds the file list
 * that sits below them. Fill collects the values into m_aValues and gives each row its index in
 * that array as item data. Selection, search, activation and stack drawing find the value again
 * through that index, so rows and array have to change together. Activating hands the selected
 * values to the library view, while a changed selection only updates the caption of the files. The
 * files pane lays out its header and list again whenever either is set.
 */
#include "ui/main/libraryview/CategoryStackList.h"

#include <cwctype>

#include "library/organise/CollectCategoryValues.h"
#include "ui/main/libraryview/LibraryView.h"
#include "ui/main/libraryview/LibraryViewHeaderWnd.h"
#include "ui/main/libraryview/LibraryViewLayout.h"
#include "ui/main/views/FileView.h"
#include "ui/main/viewsettings/ViewSettings.h"

namespace {

constexpr int kNameColumnWidth = 400;

// The first and last character of a "[Name]=A-C" search ("0-9" for digits); false otherwise.
bool ParseNameRange(const CWString& strSearch, char16_t& chFirst, char16_t& chLast)
{
    constexpr std::u16string_view svPrefix = u"[Name]=";
    const std::u16string_view sv = strSearch.View();
    // The length must be exact: "[Name]=" has 7 characters, so "[Name]=A-C" has 10, with the first
    // letter at 7, the dash at 8 and the last letter at 9. A search with longer bounds, such as
    // "[Name]=AB-C", is refused.
    if (sv.size() != svPrefix.size() + 3 || sv.substr(0, svPrefix.size()) != svPrefix ||
        sv[svPrefix.size() + 1] != u'-')
        return false;
    chFirst = static_cast<char16_t>(std::towupper(sv[svPrefix.size()]));
    chLast = static_cast<char16_t>(std::towupper(sv[svPrefix.size() + 2]));
    return true;
}

} // namespace

// ---- CCategoryStackList

CCategoryStackList::CCategoryStackList(HVDB* pLibrary, CLibraryView* pView, CLibraryViewLayoutBase& layout)
    : m_pLibrary(pLibrary),
      m_pView(pView),
      m_layout(layout),
      m_spItemDrawer(std::make_unique<CStackItemDrawer>(*this, *this, pLibrary))
{
}

CCategoryStackList::~CCategoryStackList() = default;

bool CCategoryStackList::CreateList(const VXWndRef& refParent)
{
    if (!CreateWithStyle(refParent, WS_CHILD | WS_VISIBLE, VXRect(), 0))
        return false;
    InsertColumn(u"Name", 0, 0, kNameColumnWidth);
    // The mode starts at 0, so the list shows stacks unless SetCategoryListMode chose the details
    // mode before the window was made.
    m_spItemDrawer->ShowStacks(m_nListMode != kListModeDetails);
    return true;
}

void CCategoryStackList::SetCategoryListMode(int nMode)
{
    m_nListMode = nMode;
    m_spItemDrawer->ShowStacks(nMode != kListModeDetails);
}

void CCategoryStackList::ApplyStyles()
{
    VXTextListCtrl::ApplyStyles();
    if (!m_spItemDrawer || !m_spItemDrawer->IsShowingStacks())
        return;
    // Only the list type bits give way to LVS_ICON; the other styles set by the text list stay.
    // They are then applied at the VXListCtrl level, so the text list's own step does not run
    // again over the icon type.
    m_dwListStyle = (m_dwListStyle & ~DWORD(LVS_TYPEMASK)) | LVS_ICON;
    VXListCtrl::ApplyStyles();
}

int CCategoryStackList::DrawItem(int nPass, VXViewItem* pItem, VXListPaintContext& paint)
{
    // A bound tile draws the stack; the list level would draw a row.
    if (presentersEnabled && GetPresenter(pItem))
        return VXListWnd::DrawItem(nPass, pItem, paint);
    return VXTextListCtrl::DrawItem(nPass, pItem, paint);
}

int CCategoryStackList::GetMinItemWidth()
{
    return m_spItemDrawer && m_spItemDrawer->IsShowingStacks() ? -1 : VXTextListCtrl::GetMinItemWidth();
}

const CMediaInfoArray* CCategoryStackList::GetStackFiles(const VXViewItem* pItem) const
{
    // A null item becomes index -1 and fails the same range test as an index beyond the values.
    const auto nIndex = pItem ? static_cast<int>(pItem->m_nData) : -1;
    return nIndex >= 0 && nIndex < m_aValues.GetCount() ? m_aValues.GetAt(nIndex)->m_pFiles : nullptr;
}

bool CCategoryStackList::ShowFannedStacks() const
{
    return !m_pView || m_pView->ShowFannedThumbnails();
}

void CCategoryStackList::Fill(CBrowserCategory& category, const CMediaInfoArray& files)
{
    // The rows go before the values, because their item data are indexes into the array cleared
    // next.
    DeleteAllItems();
    m_aValues.Clear(true);
    // Each stack shows its own files; detail rows show none, and collect faster without them.
    CollectValues(category, m_aValues, files, m_spItemDrawer->IsShowingStacks(), kNoAllRow, CWString(), true);
    // Row i carries i as its data. Rows are added without a relayout of their own, and the one
    // Refresh after the loop covers them together.
    for (int i = 0; i < m_aValues.GetCount(); ++i)
        AddRow(category.GetValueDisplayText(m_aValues.GetAt(i)), static_cast<VXItemData>(i), CWString(),
               ETextListRelayout::No);
    Refresh(true);
}

// Hands out pointers to the list's own values. Fill clears those values, so a caller must be done
// with the pointers before the list is filled again.
void CCategoryStackList::GetSelectedValues(std::vector<const CBrowserCategoryValue*>& apValues) const
{
    apValues.clear();
    VXItemList items;
    GetSelectedItems(items);
    for (const VXViewItem* pItem : items) {
        const auto nIndex = static_cast<int>(pItem->m_nData);
        if (nIndex >= 0 && nIndex < m_aValues.GetCount())
            apValues.push_back(m_aValues.GetAt(nIndex));
    }
}

int CCategoryStackList::GetLastItemState() const
{
    // An empty list gives 0, the same as a last value without sub-levels, and Update in the
    // library view then treats it as a point to show the files.
    if (m_aValues.GetCount() == 0)
        return 0;
    return m_aValues.GetAt(m_aValues.GetCount() - 1)->HasSubLevels() ? 1 : 0;
}

int CCategoryStackList::FindNext(const CWString& strSearch)
{
    char16_t chFirst = 0;
    char16_t chLast = 0;
    const int nCount = m_aValues.GetCount();
    if (!ParseNameRange(strSearch, chFirst, chLast) || nCount == 0)
        return 0;
    std::vector<const CBrowserCategoryValue*> apSelected;
    GetSelectedValues(apSelected);
    int nStart = 0;
    // Only the first selected value sets the start. If it is the last of 5, nStart becomes 5 and
    // the modulo below brings the search back to row 0.
    for (int i = 0; i < nCount && !apSelected.empty(); ++i) {
        if (m_aValues.GetAt(i) == apSelected.front())
            nStart = i + 1;
    }
    // Tries every row once, the selected one last: with 5 rows and row 3 selected the order is 4,
    // 0, 1, 2, 3. If no other name fits, the current row can therefore be found again.
    for (int k = 0; k < nCount; ++k) {
        const int i = (nStart + k) % nCount;
        const CWString strName = m_aValues.GetAt(i)->GetName();
        // An empty name counts as character 0, which lies below a range of letters or digits and
        // so is passed over.
        const char16_t ch = strName.IsEmpty() ? 0 : static_cast<char16_t>(std::towupper(strName.View().front()));
        if (ch < chFirst || ch > chLast)
            continue;
        if (VXViewItem* pItem = FindTopLevelItemByData(static_cast<VXItemData>(i)))
            SelectItem(pItem, 0, 1, 1);
        return 1;
    }
    return 0;
}

int CCategoryStackList::OnItemActivate(VXViewItem* pItem, VXPoint)
{
    if (!m_pView || !pItem)
        return 0;
    std::vector<const CBrowserCategoryValue*> apItems;
    // The whole selection is opened, not just the activated item; that item serves only when
    // nothing is selected. The null choice lets the view take the first one it offers.
    GetSelectedValues(apItems);
    if (apItems.empty()) {
        const auto nIndex = static_cast<int>(pItem->m_nData);
        if (nIndex < 0 || nIndex >= m_aValues.GetCount())
            return 0;
        apItems.push_back(m_aValues.GetAt(nIndex));
    }
    return m_pView->OpenItems(apItems, nullptr);
}

int CCategoryStackList::OnSelectionChanged()
{
    m_layout.UpdateFilesCaption();
    return 1;
}

// ---- CLibraryFilesPane

CLibraryFilesPane::~CLibraryFilesPane()
{
    // The window may already be gone, for example destroyed along with its parent, so the handle
    // is checked before Destroy. The object is released only after its window.
    if (m_spList && m_spList->GetHwnd() && ::IsWindow(m_spList->GetHwnd()))
        m_spList->Destroy();
    m_spList.reset();
}

bool CLibraryFilesPane::CreatePane(const VXWndRef& refParent)
{
    return CreateChildWindow(this, CWString(), CWString(u"Vantrel Owner Draw Class"),
                             WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, VXRect(), refParent);
}

void CLibraryFilesPane::SetList(VXWndPtr<CFileViewListCtrl> spList)
{
    m_spList = std::move(spList);
    RecalcLayout(true);
}

void CLibraryFilesPane::SetHeader(CLibraryViewHeaderWnd* pHeader)
{
    m_pHeader = pHeader;
    RecalcLayout(true);
}

void CLibraryFilesPane::LayoutChildren(VXLayoutRect& area)
{
    // The header takes its ideal height off the top first, and the list gets what remains. Without
    // a header window the list fills the whole area.
    if (m_pHeader && m_pHeader->GetHwnd()) {
        const VXLayoutRect band = area.CutTop(m_pHeader->GetIdealSize().cy, 0, true);
        VXWndRef::FromWnd(m_pHeader).SetRect(band.GetArea(1));
    }
    if (m_spList && m_spList->GetHwnd())
        VXWndRef::FromWnd(m_spList.get()).SetRect(area.GetArea(1));
}
