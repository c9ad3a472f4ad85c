/*
 * Draws and serves the header of a library view, and the small header over its files pane. Every
 * update rebuilds the trail from the view's level names and makes or drops the alphabet bar, and
 * the height and layout overrides then make room for that bar. State travels through item names:
 * the trail writes the number of steps back into each name, and a click reads it out again and
 * posts it as a back command. Letter clicks go to the category list as searches, and pane buttons
 * go to the layout's panes. Clicks that match nothing here fall through to the base class.
 */
#include "ui/main/libraryview/LibraryViewHeaderWnd.h"

#include "core/NumberText.h"
#include "core/WStringArray.h"
#include "library/organise/BrowserPath.h"
#include "system/commands/HVCommand.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/LayoutRect.h"
#include "ui/main/libraryview/CategoryStackList.h"
#include "ui/main/libraryview/LibraryView.h"
#include "ui/main/libraryview/LibraryViewLayout.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/menus/MenuSectionMakers.h"
#include "ui/main/views/Splitter.h"
#include "ui/main/viewsettings/LibraryViewInfo.h"

namespace {

constexpr const char16_t* kRightViewSplitter = u"Main Frame - Right View";
constexpr const char16_t* kNavigationPrefix = u"Navigation";
// Must stay the length of kNavigationPrefix: OnLinkClicked compares this many characters and reads
// the number one place further on, past the space.
constexpr int kNavigationPrefixLength = 10;
constexpr int kAlphabetTextScale = 90;
constexpr int kCloseTextScale = 100;
constexpr int kEntryPadding = 4;
constexpr int kBarGap = 2;

// The host creates the item and hands it back through the first argument; callers keep a plain
// pointer to it. The underline shows only under the mouse.
CSkinTextItem* MakeLinkItem(VXItemHostWnd& host, const CWString& strText, int nScale, COLORREF crText,
                            COLORREF crHighlight)
{
    CSkinTextItem* pItem = nullptr;
    host.AddTextItem(pItem, true, strText, false, 0, crText, crHighlight, nScale, 100, true);
    pItem->SetInt(u"Text Underline", 0);
    pItem->SetInt(u"Text Underline On Mouse Over", 1);
    return pItem;
}

} // namespace

// ---- CAlphabetBar

CAlphabetBar::CAlphabetBar(VXItemHostWnd& header) : m_header(header)
{
    // The letters come from the translated text, so a language can bring its own alphabet. Each
    // letter becomes a range of one: "B" searches for "[Name]=B-B".
    CWStringArray aLetters;
    aLetters.Split(Translate(u"A|B|C|D|E|F|G|H|I|J|K|L|M|N|O|P|Q|R|S|T|U|V|W|X|Y|Z").View(), u"|", false,
                   ESplitEmpty::DropAll);
    for (const CWString& strLetter : aLetters)
        m_aEntries.push_back({strLetter, u"[Name]=" + strLetter + u"-" + strLetter, nullptr});
    m_aEntries.push_back({Translate(u"0-9"), CWString(u"[Name]=0-9"), nullptr});
    const auto crText = static_cast<COLORREF>(GetProductInfoInt(10));
    const auto crHover = static_cast<COLORREF>(GetProductInfoInt(12));
    for (CAlphabetEntry& entry : m_aEntries) {
        entry.pItem = MakeLinkItem(m_header, entry.Label, kAlphabetTextScale, crText, crHover);
        // The labels were translated above, so the item must not translate them again.
        entry.pItem->SetInt(u"Translate", 0);
    }
}

// The items live in the header, so they have to be taken out of it here, or the letters would stay
// there after the bar is dropped.
CAlphabetBar::~CAlphabetBar()
{
    for (const CAlphabetEntry& entry : m_aEntries)
        m_header.RemoveItemChild(entry.pItem);
}

const CAlphabetEntry* CAlphabetBar::FindEntry(const VXSkinItem* pItem) const
{
    for (const CAlphabetEntry& entry : m_aEntries) {
        if (entry.pItem == pItem)
            return &entry;
    }
    return nullptr;
}

void CAlphabetBar::Layout(const VXRect& rcRow)
{
    int x = rcRow.left;
    for (const CAlphabetEntry& entry : m_aEntries) {
        const int nIdeal = entry.pItem->GetSize().cx;
        // An entry is its text width plus 4: at x = 10 a 12 wide letter covers 10 to 26 and the
        // next starts at 26. One that measures no width takes the rest of the row.
        const int nWidth = nIdeal > 0 ? nIdeal + kEntryPadding : std::max(rcRow.right - x, 0);
        entry.pItem->SetRect(VXRect(x, rcRow.top, x + nWidth, rcRow.bottom));
        x += nWidth;
    }
}

int CAlphabetBar::MeasureHeight()
{
    // The probe belongs to no window, so the height can be asked without a bar. GetContentHeight
    // and LayoutContent both use it and so reserve and cut the same height.
    CSkinTextItem probe(CWString(u"AyWI"), false, true, 0, 0, 0, kCloseTextScale, 100);
    return probe.GetSize().cy;
}

// ---- CLibraryViewHeaderWnd

CLibraryViewHeaderWnd::CLibraryViewHeaderWnd(CLibraryView& view, int nRole) : m_view(view), m_nRole(nRole)
{
    // The trail sits in the top row; nothing below it but the alphabet.
    m_nExpanded = 0;
    m_nShowDescription = 0;
}

// The alphabet bar is destroyed before the base class part, so its destructor can still remove
// items from this window.
CLibraryViewHeaderWnd::~CLibraryViewHeaderWnd() = default;

int CLibraryViewHeaderWnd::Initialize(CHVViewInfo* pViewInfo, CZNFileListCtrl* pListWnd)
{
    CViewHeaderWnd::Initialize(pViewInfo, pListWnd);
    m_pCloseItem = MakeLinkItem(*this, Translate(u"Close"), kCloseTextScale, GetTextColor(), GetTextColor());
    // The link is made in both roles and merely hidden in the header role, where LayoutTitleBar
    // gives it no room.
    if (m_nRole != kLibraryFilesHeaderRole)
        m_pCloseItem->SetInt(u"Visible", 0);
    UpdateUI();
    return 1;
}

void CLibraryViewHeaderWnd::SetCaption(const CWString& strCaption)
{
    // Kept as well as shown, because RebuildTrail empties the bar and fills it again from this
    // copy.
    m_strCaption = strCaption;
    if (m_nRole == kLibraryFilesHeaderRole && GetTitleBar())
        GetTitleBar()->SetFirstItemText(strCaption);
}

CAlphabetBar* CLibraryViewHeaderWnd::EnsureAlphabetBar()
{
    // A bar that is still wanted is kept, so its items are not made anew on each update; resetting
    // it removes them.
    if (m_nRole != kLibraryHeaderRole || !m_view.ShowAlphabet())
        m_spAlphabet.reset();
    else if (!m_spAlphabet)
        m_spAlphabet = std::make_unique<CAlphabetBar>(*this);
    return m_spAlphabet.get();
}

void CLibraryViewHeaderWnd::RebuildTrail()
{
    CHVBarWnd* pBar = GetTitleBar();
    if (!pBar)
        return;
    pBar->ClearItems();
    if (m_nRole == kLibraryFilesHeaderRole) {
        pBar->AddItem(CWString(u"Title"), m_strCaption, 0, false);
        return;
    }
    if (CHVSplitter::GetLockModeSetting(kRightViewSplitter) == 1 && GetViewInfo())
        pBar->AddItem(CWString(u"View Scheme"), GetViewInfo()->GetDisplayName(), 0, true);
    CWStringArray aNames;
    m_view.GetLevelNames(aNames);
    const int n = aNames.GetCount();
    for (int i = 0; i < n; ++i) {
        // With three levels the items are "Title" (2 back), "Navigation 1" and "Navigation 0". The
        // last is the current level and no link; a single level gives a plain "Title".
        const int nBack = n - i - 1;
        const CWString strName = i == 0 ? CWString(u"Title") : CWString(kNavigationPrefix) + u" " + IntToText(nBack);
        const bool bLink = nBack > 0 || (i == 0 && n > 1);
        pBar->AddItem(strName, aNames[i], bLink ? kBarItemLink : 0, false);
    }
    const CLibraryViewLayout* pLayout = m_view.GetLayout();
    ILibraryPanes* pPanes = pLayout ? pLayout->GetPanes() : nullptr;
    if (pPanes && m_view.IsPanesMode()) {
        // With alignment 3 the panes are reached through buttons in this bar; their clicks come
        // back through OnBarItemMenu.
        if (pLayout->GetPaneAlignment() == 3)
            pPanes->AddDropdownButtons(*this);
        if (pPanes->HasSelection())
            pBar->AddItem(CWString(u"Reset Panes"), Translate(u"Reset Selection"), kBarItemLink, false);
    }
}

int CLibraryViewHeaderWnd::InternalUpdateUI(int nFlag)
{
    RebuildTrail();
    // GetContentHeight and LayoutContent test m_spAlphabet, so the bar is settled before the base
    // update runs.
    EnsureAlphabetBar();
    if (CHVBarWnd* pBar = GetTitleBar())
        pBar->MarkForLayout();
    return CViewHeaderWnd::InternalUpdateUI(nFlag);
}

int CLibraryViewHeaderWnd::GetContentHeight()
{
    const int nBase = CViewHeaderWnd::GetContentHeight();
    return m_spAlphabet ? nBase + CAlphabetBar::MeasureHeight() + kBarGap : nBase;
}

int CLibraryViewHeaderWnd::LayoutContent(VXLayoutRect& area)
{
    if (m_spAlphabet) {
        const VXLayoutRect row = area.CutTop(CAlphabetBar::MeasureHeight(), kBarGap, true);
        m_spAlphabet->Layout(row.GetArea(1));
    }
    return CViewHeaderWnd::LayoutContent(area);
}

int CLibraryViewHeaderWnd::LayoutTitleBar(VXLayoutRect& row)
{
    if (m_nRole == kLibraryFilesHeaderRole && m_pCloseItem) {
        const VXRect& rcRow = row.GetArea(1);
        // The link sits at the right end: in a row from 0 to 300 a 40 wide link covers 260 to 300,
        // and the title loses 44 with the padding. A link wider than the row is cut to it.
        const int nIdeal = m_pCloseItem->GetSize().cx;
        const int nWidth = nIdeal > 0 ? std::min(nIdeal, rcRow.Width()) : rcRow.Width();
        m_pCloseItem->SetRect(VXRect(rcRow.right - nWidth, rcRow.top, rcRow.right, rcRow.bottom));
        row.InsetRight(nWidth + kEntryPadding);
    }
    return CViewHeaderWnd::LayoutTitleBar(row);
}

int CLibraryViewHeaderWnd::IsSplitViewTabsEnabled()
{
    return m_nRole == kLibraryFilesHeaderRole ? 0 : CViewHeaderWnd::IsSplitViewTabsEnabled();
}

int CLibraryViewHeaderWnd::FillItemMenu(CHVMenu& menu, const CWString& strItem)
{
    if (strItem == u"View Scheme" && GetViewInfo()) {
        // The schemes to move to, then the place's own commands.
        const auto* pPlace = dynamic_cast<const CHVLibraryViewInfo*>(GetViewInfo());
        (void)menu.AddSection(
            CWString(), MakeSchemeTreeSection(pPlace ? pPlace->GetBrowserPath().GetSchemeNodeID() : 0, GetHwnd()));
        return GetViewInfo()->FillMenu(menu, nullptr, 0, VXWndRef::FromWnd(this));
    }
    return CViewHeaderWnd::FillItemMenu(menu, strItem);
}

int CLibraryViewHeaderWnd::OnLinkClicked(const CWString& strItem)
{
    int nBack = 0;
    if (strItem == u"Reset Panes") {
        const CLibraryViewLayout* pLayout = m_view.GetLayout();
        if (ILibraryPanes* pPanes = pLayout ? pLayout->GetPanes() : nullptr)
            pPanes->ResetSelection();
        return 1;
    }
    if (strItem.Left(kNavigationPrefixLength) == kNavigationPrefix)
        nBack = ParseLeadingInt(strItem.Mid(kNavigationPrefixLength + 1, strItem.GetLength()).View());
    else if (strItem == u"Title")
        nBack = m_view.GetLayout() ? static_cast<int>(m_view.GetLayout()->GetLevels().size()) - 1 : 0;
    else
        return 0;
    // Posted rather than done here, since a change of level can make the layout replace this
    // header while it is still handling the click. Zero steps still count as handled.
    if (nBack != 0)
        PostHVCommandArgs(HVC_VIEW_BACK, nBack);
    return 1;
}

int CLibraryViewHeaderWnd::OnBarItemChosen(CHVBarWnd* pBar, const CWString& strItem, int nFlags)
{
    if (pBar != GetTitleBar())
        return CViewHeaderWnd::OnBarItemChosen(pBar, strItem, nFlags);
    for (int i = 0; i < pBar->GetItemCount(); ++i) {
        const CHVBarItem* pItem = pBar->GetItem(i);
        // The flags must equal kBarItemLink exactly; plain trail items and the scheme item go on
        // to the base class.
        if (pItem->GetString(u"Name") == strItem && pItem->GetInt(u"Flags", 0) == kBarItemLink)
            return OnLinkClicked(strItem);
    }
    return CViewHeaderWnd::OnBarItemChosen(pBar, strItem, nFlags);
}

int CLibraryViewHeaderWnd::OnAlphabetClicked(const CAlphabetEntry& entry)
{
    const CLibraryViewLayout* pLayout = m_view.GetLayout();
    if (!m_spAlphabet || !pLayout || entry.Search.IsEmpty())
        return 0;
    CCategoryStackList* pList = pLayout->GetCategoryList();
    // The layout has no category list to search in the Panes mode, and the click then reports 0.
    return pList ? pList->FindNext(entry.Search) : 0;
}

int CLibraryViewHeaderWnd::OnCloseClicked()
{
    if (!m_view.AreFilesAtBottom())
        return 0;
    // The setting is stored first, so that the rebuild that follows lays the panes out with it.
    CHVSplitter::SetLockModeSetting(kLibraryPaneFilesList, 2);
    m_view.RebuildLayout();
    return 1;
}

void CLibraryViewHeaderWnd::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    if (const CAlphabetEntry* pEntry = m_spAlphabet ? m_spAlphabet->FindEntry(pItem) : nullptr) {
        OnAlphabetClicked(*pEntry);
        return;
    }
    // The null test keeps a click without an item from matching a close link that is not made yet.
    if (pItem && pItem == m_pCloseItem) {
        OnCloseClicked();
        return;
    }
    CViewHeaderWnd::OnItemClicked(nIndex, pItem);
}

int CLibraryViewHeaderWnd::OnBarItemMenu(CHVBarWnd* pBar, const CWString& strItem, const VXRect& rcScreen, int nFlags)
{
    const CLibraryViewLayout* pLayout = m_view.GetLayout();
    // The panes get the first look, for their own drop-down buttons; what they refuse, such as
    // "View Scheme", gets the base menu.
    if (ILibraryPanes* pPanes = pLayout ? pLayout->GetPanes() : nullptr) {
        if (pPanes->OnHeaderItemClicked(*this, strItem, rcScreen))
            return 1;
    }
    return CViewHeaderWnd::OnBarItemMenu(pBar, strItem, rcScreen, nFlags);
}
