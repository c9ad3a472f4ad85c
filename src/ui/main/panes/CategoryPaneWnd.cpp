#include "ui/main/panes/CategoryPaneWnd.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "core/DebugOutput.h"
#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "core/Stopwatch.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/BrowserPath.h"
#include "library/organise/CollectCategoryValues.h"
#include "library/root/HVDB.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/log/LogScope.h"
#include "ui/main/editors/UniversalFieldEdit.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/menus/MenuSectionMakers.h"
#include "ui/main/panes/PaneHeaderMenuSection.h"
#include "ui/main/panes/PaneSearchEdit.h"
#include "ui/main/panes/PanesWnd.h"
#include "ui/main/transfer/DragSource.h"
#include "ui/main/uicore/MainUIServices.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/views/ViewTab.h"

namespace {

constexpr int kIdealWidthSamples = 200;
constexpr double kIdealWidthFraction = 0.95;
constexpr int kIdealWidthExtra = 24;
constexpr int kExpandableMinimumHeight = 400;
constexpr int kTopLevelAllThreshold = -1;

bool IsAllRow(const CBrowserCategoryValue* pValue)
{
    return pValue && IsSpecialOfClass(pValue, kValueClassAll);
}

// Ordinary values and kind-6 rows ("no value") take part in check states and selections.
bool IsOrdinary(const CBrowserCategoryValue* pValue)
{
    return pValue && (!pValue->IsSpecial() || pValue->GetClass() == kValueClassNoValue);
}

// Whether the active view tab re-shows a place it had (its current history entry).
bool ActiveTabHasCurrentEntry()
{
    CHVViewTab* pTab = GetActiveViewTab();
    return pTab && CHVViewTabView::Of(*pTab).GetCurrentSerial() != 0;
}

} // namespace

CCategoryPanePtr MakeCategoryPaneWnd(HVDB* pDatabase)
{
    return CCategoryPanePtr(new CCategoryPaneWnd(pDatabase));
}

CCategoryPaneWnd::CCategoryPaneWnd(HVDB* pDatabase) : CCategoryPaneBase(pDatabase)
{
}

CCategoryPaneWnd::~CCategoryPaneWnd() = default;

void CCategoryPaneWnd::ReleasePane()
{
    if (IsWindow())
        Destroy();
    VXMessageWnd::DeleteWhenIdle(this);
}

int CCategoryPaneWnd::Initialize(CPanesWnd* pPanes, const CBrowserCategory& category, int nIndex,
                                 CHVViewInfo* pViewInfo)
{
    m_pPanes = pPanes;
    m_pViewInfo = pViewInfo;
    SetCategory(category);
    m_strBasePath = m_spCategory->GetBasePath(false);
    m_nIndex = nIndex;
    LoadState();
    if (!pPanes || !pPanes->GetHwnd())
        return 1;
    if (!Create(VXWndRef::FromWnd(pPanes), VXRect(), static_cast<UINT>(1000 + nIndex)))
        return 0;
    editable = 1;
    clickToEdit = 0;
    // Long values are cut at the pane's edge rather than scrolled to.
    horizontalBarMode = 3;
    // Snapshots name the pane by its caption, as the user finds it.
    AddSnapshotPart(GetHwnd(), [this] { return u"Category Pane - " + GetPaneCaption(false, false); });
    return 1;
}

bool CCategoryPaneWnd::IsTree() const
{
    return m_spCategory->IsHierarchical();
}

bool CCategoryPaneWnd::IsEditableCategory() const
{
    return m_spCategory->CanEdit(nullptr, false);
}

// ---- State

CWString CCategoryPaneWnd::StateSection() const
{
    const CWString strName = m_pPanes ? m_pPanes->GetStateName() : CWString(kPanesStateType);
    return CWString::FormatNew(u"%s (%d)", strName.GetString(), m_nIndex);
}

void CCategoryPaneWnd::LoadState()
{
    LoadSavedState(ActiveTabHasCurrentEntry());
}

void CCategoryPaneWnd::LoadSavedState(bool bSelection)
{
    if (!m_pViewInfo)
        return;
    const CWString strSection = StateSection();
    if (bSelection) {
        m_selection.SetFromText(*m_spCategory, m_pViewInfo->GetViewState(strSection, u"Selection"));
        const CWString strScroll = m_pViewInfo->GetViewState(strSection, u"Scroll Y");
        m_nSavedScroll = strScroll.IsEmpty() ? -1 : TextToInt64(strScroll);
    }
    if (!m_aExpansion.LoadCounted(m_pViewInfo->GetViewState(strSection, u"Pane Expansion")))
        m_aExpansion.RemoveAll();
    m_bScrollPending = true;
}

void CCategoryPaneWnd::LogShownRows()
{
    CWString strRows;
    for (VXViewItem* pItem = GetFirstItem(); pItem; pItem = NextItem(pItem, 1, 0)) {
        const VXItemRect rcItem = GetItemRect(pItem, 1, 1, 0);
        POINT pt{static_cast<int>(rcItem.left), static_cast<int>(rcItem.top)};
        ::ClientToScreen(GetHwnd(), &pt);
        strRows += CWString::FormatNew(u"%s%s at %d,%d %dx%d", strRows.IsEmpty() ? u"" : u" | ",
                                       pItem->m_strText.GetString(), pt.x, pt.y, static_cast<int>(rcItem.Width()),
                                       static_cast<int>(rcItem.Height()));
    }
    LogLine(eLogGeneral, u"CCategoryPaneWnd", u"Pane %d shows: %s", m_nIndex, strRows.GetString());
}

void CCategoryPaneWnd::ResetToState()
{
    VXItemViewUpdate update(*this);
    // The rows go, so that the next fill keeps the saved selection rather than the shown one.
    DeleteAllItems();
    m_mapChecks.clear();
    m_aspChildValues.clear();
    m_aValues.Clear(true);
    // The host has just written the state: its selection holds whatever the tab's history.
    LoadSavedState(true);
    m_bFillPending = true;
    m_bSearchDirty = true;
}

void CCategoryPaneWnd::SaveState()
{
    if (!m_pViewInfo)
        return;
    if (GetItemCount() > 0 && !m_bFillPending)
        CollectSelection();
    const CWString strSection = StateSection();
    m_pViewInfo->SetViewState(strSection, u"Selection", m_selection.GetText());
    m_pViewInfo->SetViewState(strSection, u"Scroll Y", CWString::FormatNew(u"%d", static_cast<int>(GetScrollY())));
    m_pViewInfo->SetViewState(strSection, u"Pane Expansion", m_aExpansion.SaveCounted());
}

void CCategoryPaneWnd::OnDestroying()
{
    ::KillTimer(GetHwnd(), kPaneSelectionTimer);
    RemoveSnapshotPart(GetHwnd());
    SaveState();
    m_spSearchEdit.reset();
    CKeyedTreeListCtrl::OnDestroying();
}

void CCategoryPaneWnd::RestoreScroll()
{
    if (!m_bScrollPending || !IsWindow())
        return;
    m_bScrollPending = false;
    if (m_nSavedScroll < 0) {
        VXItemList items;
        GetSelectedItems(items);
        if (!items.empty())
            EnsureItemVisible(items.front(), 0, 0);
        else
            SetScrollPosition(-1, 0);
        return;
    }
    SetScrollPosition(-1, m_nSavedScroll);
    m_nSavedScroll = -1;
}

// ---- Filling

void CCategoryPaneWnd::Fill(const CMediaInfoArray& files, const CWStringArray& aSearches, bool bKeepSelection,
                            bool bEarlierSelection, bool bDefer)
{
    VXItemViewUpdate update(*this);
    m_bFilling = true;
    const bool bBoxHadFocus = m_spSearchEdit && ::GetFocus() == m_spSearchEdit->GetHwnd();
    if (!bKeepSelection) {
        m_selection.Clear();
        m_nSavedScroll = -1;
    } else if (!m_bFillPending && GetItemCount() > 0) {
        CollectSelection();
        m_nSavedScroll = GetScrollY();
    }
    DeleteAllItems();
    m_mapChecks.clear();
    m_aspChildValues.clear();
    m_aValues.Clear(true);
    m_bHasExpandable = false;
    if (m_spSearchEdit)
        m_spSearchEdit->SetText(CWString(), 0);
    m_aSearchWords.RemoveAll();

    m_aFillSearches = aSearches;
    m_bNoExtraSearch = bEarlierSelection;
    if (bDefer) {
        m_bStale = true;
        m_bFillPending = true;
    } else {
        BuildLevel(nullptr, files);
        m_bStale = false;
        m_bFillPending = false;
    }
    if (m_pPanes && m_pPanes->GetTaggingMode() && m_pPanes->GetFilesToTag())
        RefreshCheckStates();
    ExpandRemembered();
    RestoreSelection();
    m_bSearchDirty = true;
    CWStringArray aIgnored;
    bool bIgnored = false;
    GetSearch(aIgnored, bIgnored);
    m_strApplied = m_strSearch;
    if (bBoxHadFocus && m_spSearchEdit)
        ::SetFocus(m_spSearchEdit->GetHwnd());
    m_bFilling = false;
}

void CCategoryPaneWnd::BuildLevel(VXViewItem* pParent, const CMediaInfoArray& files)
{
    CStopwatch stopwatch;
    const char16_t chSeparator = m_spCategory->GetLevelSeparator();
    CWString strPath = m_strBasePath;
    if (pParent) {
        strPath += GetItemPath(pParent, CWString(chSeparator));
        strPath.EnsureTrailingBackslash(chSeparator);
    }
    m_spCategory->SetBasePath(strPath, false);

    CBrowserCategoryValueArray* pValues = &m_aValues;
    if (pParent) {
        m_aspChildValues.push_back(std::make_unique<CBrowserCategoryValueArray>());
        pValues = m_aspChildValues.back().get();
    }
    // The files already passed every pane's search: the values are collected over them as
    // they are, with no name filter; a host that supplies an extra search narrows them first.
    const CWString strExtra = GetExtraSearch();
    std::unique_ptr<CMediaInfoArray> spNarrowed;
    if (!strExtra.IsEmpty()) {
        spNarrowed = std::make_unique<CMediaInfoArray>(files);
        spNarrowed->FilterBySearch(strExtra, -1, nullptr);
    }
    CollectValues(*m_spCategory, *pValues, spNarrowed ? *spNarrowed : files, false,
                  pParent ? kNoAllRow : kTopLevelAllThreshold, CWString(), true);
    m_spCategory->SetBasePath(m_strBasePath, false);
    stopwatch.TraceElapsed(u"Build item array: ");

    const std::span<const CBrowserCategoryValue* const> apValues(pValues->begin(), size_t(pValues->GetCount()));
    std::vector<CWString> astrTexts = m_spCategory->GetValueDisplayTexts(apValues);
    VXItemList items;
    items.reserve(apValues.size());
    for (size_t i = 0; i < apValues.size(); ++i) {
        const CBrowserCategoryValue* pValue = apValues[i];
        VXViewItem* pItem = NewItem(pParent);
        if (!pItem)
            break;
        pItem->m_strText = std::move(astrTexts[i]);
        pItem->m_nData = reinterpret_cast<VXItemData>(pValue);
        if (pValue->HasSubLevels() && IsTree()) {
            pItem->m_nFlags |= kItemExpandable;
            m_bHasExpandable = true;
        }
        items.push_back(pItem);
    }
    stopwatch.TraceElapsed(u"Build tree items: ");
    InsertItems(items, pParent);
    stopwatch.TraceElapsed(u"Insert items: ");
    if (const CBrowserValuePool* pPool = pValues->GetPool())
        OutputDebugText(
            CWString::FormatNew(u"MB used: %.3f\n", static_cast<double>(pPool->GetBytesHeld()) / 1048576.0));
}

CWString CCategoryPaneWnd::GetExtraSearch() const
{
    IPanesListener* pHost = m_pPanes ? m_pPanes->GetOptions().pListener : nullptr;
    if (!pHost || m_pPanes->GetOptions().nViewSearch != 2 || m_bNoExtraSearch)
        return CWString();
    return pHost->GetPaneExtraSearch();
}

void CCategoryPaneWnd::CollectSelection()
{
    m_selection.Clear();
    VXItemList items;
    GetSelectedItems(items);
    for (const VXViewItem* pItem : items)
        if (const CBrowserCategoryValue* pValue = CCategoryPaneItem::ValueOf(pItem))
            m_selection.Add(*m_spCategory, pValue);
}

void CCategoryPaneWnd::RestoreSelection()
{
    if (m_selection.IsEmpty()) {
        SelectDefault();
        return;
    }
    VXItemList items;
    for (VXViewItem* pItem = GetFirstItem(); pItem; pItem = NextItem(pItem, 1, 0))
        if (m_selection.Matches(*m_spCategory, CCategoryPaneItem::ValueOf(pItem)))
            items.push_back(pItem);
    if (items.empty())
        SelectDefault();
    else
        SetSelection(items, 0, 1, 0, 0);
}

void CCategoryPaneWnd::SelectDefault()
{
    VXItemList items;
    for (VXViewItem* pItem = GetFirstItem(); pItem; pItem = NextItem(pItem, 0, 0)) {
        const CBrowserCategoryValue* pValue = CCategoryPaneItem::ValueOf(pItem);
        if (IsAllRow(pValue)) {
            items.assign(1, pItem);
            break;
        }
        if (IsOrdinary(pValue) && pItem->m_pParent == GetRoot())
            items.push_back(pItem);
    }
    SetSelection(items, 0, 1, 0, 0);
}

void CCategoryPaneWnd::ExpandRemembered()
{
    if (!m_bHasExpandable)
        return;
    ExpandAll(0);
    for (const CWString& strPath : m_aExpansion)
        if (VXViewItem* pItem = FindItemByPath(strPath, u'\\'))
            ExpandItem(pItem, 1, 0);
}

void CCategoryPaneWnd::Reload()
{
    if (m_bFillPending && m_pPanes) {
        CMediaInfoArray files(GetCategory().GetDatabase());
        const CWStringArray aSearches = m_aFillSearches;
        m_pPanes->GetPaneFiles(m_nIndex, files, kPaneFilesBefore, &aSearches);
        Fill(files, aSearches, true, m_bNoExtraSearch, false);
    }
    if (m_spSearchEdit)
        m_spSearchEdit->SetText(CWString(), 0);
}

void CCategoryPaneWnd::SelectByFiles(const CMediaInfoArray& files)
{
    Reload();
    std::unordered_set<std::u16string> setNames;
    for (int i = 0; i < files.GetCount(); ++i) {
        CWString strName = files.GetFieldByNameAt(i, u"Name");
        strName.MakeLower();
        setNames.insert(std::u16string(strName.View()));
    }
    VXItemList items;
    for (VXViewItem* pItem = GetFirstItem(); pItem; pItem = NextItem(pItem, 1, 0)) {
        const CBrowserCategoryValue* pValue = CCategoryPaneItem::ValueOf(pItem);
        if (pValue && setNames.contains(CCategoryValueSet::FoldedKey(*m_spCategory, pValue)))
            items.push_back(pItem);
    }
    SetSelection(items, 0, 1, 0, 0);
    CollectSelection();
}

void CCategoryPaneWnd::ClearPane(bool bReset)
{
    VXItemViewUpdate update(*this);
    const bool bWasFilling = m_bFilling;
    m_bFilling = true;
    if (bReset) {
        m_selection.Clear();
        SelectDefault();
        m_bSearchDirty = true;
    }
    SetScrollPosition(-1, 0);
    m_bFilling = bWasFilling;
}

// ---- Search and selection

void CCategoryPaneWnd::GetSearch(CWStringArray& aSearches, bool& bHasSelection)
{
    if (m_bSearchDirty) {
        if (GetItemCount() > 0 && !m_bFilling && !m_bFillPending)
            CollectSelection();
        m_strSearch = BuildValueSearch(*m_spCategory, m_selection.GetValues(), false);
        m_bSearchDirty = false;
    }
    aSearches.Add(m_strSearch);
    bHasSelection = m_strSearch.CompareNoCase(GetBaseSearch().View()) != 0;
}

int CCategoryPaneWnd::OnSelectionChanged()
{
    CKeyedTreeListCtrl::OnSelectionChanged();
    if (m_bFilling || m_bMenuShowing || !m_pPanes || m_pPanes->IsBusy())
        return 1;
    m_bSearchDirty = true;
    m_pPanes->SetClickedPane(m_nIndex);
    m_bTimerPending = true;
    ::SetTimer(GetHwnd(), kPaneSelectionTimer,
               m_pPanes->GetAlignment() == 3 ? kPaneDropDownSelectionDelay : kPaneSelectionDelay, nullptr);
    return 1;
}

void CCategoryPaneWnd::OnTimer(UINT_PTR nId)
{
    if (nId == kPaneSelectionTimer)
        OnSelectionTimer();
    else
        CKeyedTreeListCtrl::OnTimer(nId);
}

void CCategoryPaneWnd::OnSelectionTimer()
{
    if (GetHwnd())
        ::KillTimer(GetHwnd(), kPaneSelectionTimer);
    m_bTimerPending = false;
    CWStringArray aIgnored;
    bool bIgnored = false;
    GetSearch(aIgnored, bIgnored);
    if (m_strSearch.CompareNoCase(m_strApplied.View()) == 0)
        return;
    m_strApplied = m_strSearch;
    if (m_pPanes && !m_pPanes->IsBusy())
        m_pPanes->UpdatePanes(m_nIndex, true, true, true);
}

CWString CCategoryPaneWnd::GetPaneCaption(bool bWithValues, bool bBold)
{
    const int nFlags = m_pPanes && m_pPanes->GetSingleArtistCaption() ? kCategoryNameArtistForAlbumArtist : 0;
    const CWString strName = m_spCategory->GetDisplayName(CWString(), nFlags);
    if (!bWithValues)
        return strName;
    CWStringArray aTexts;
    if (m_bFillPending) {
        // No rows yet (a drop-down fills when it opens): the values it will select.
        for (const CBrowserCategoryValue* pValue : m_selection.GetValues()) {
            if (IsAllRow(pValue))
                return strName;
            aTexts.Add(pValue->GetName());
        }
    }
    VXItemList items;
    if (!m_bFillPending)
        GetSelectedItems(items);
    for (const VXViewItem* pItem : items) {
        if (IsAllRow(CCategoryPaneItem::ValueOf(pItem)))
            return strName;
        aTexts.Add(pItem->m_strText);
    }
    if (aTexts.IsEmpty())
        return strName;
    const CWString strValues = aTexts.Join(u", ");
    return bBold ? u"<b>" + strValues + u"</b>" : strValues;
}

int CCategoryPaneWnd::GetIdealWidth()
{
    // Sampled from the items' own widths and indents: a full layout of every value is left to
    // the paint that follows the placement.
    const int nStep = std::max(1, GetItemCount() / kIdealWidthSamples);
    std::vector<int> anWidths;
    int i = 0;
    for (VXViewItem* pItem = GetFirstItem(); pItem; pItem = NextItem(pItem, 1, 0), ++i) {
        if (i % nStep != 0)
            continue;
        int nIndent = 0;
        for (const VXViewItem* pLevel = pItem; pLevel->m_pParent && pLevel->m_pParent->m_pParent;
             pLevel = pLevel->m_pParent)
            nIndent += pLevel->GetIndent(this);
        anWidths.push_back(nIndent + pItem->GetIndent(this) + pItem->GetDesiredWidth(true, false));
    }
    if (anWidths.empty())
        return kIdealWidthExtra;
    std::sort(anWidths.begin(), anWidths.end());
    const int nLast = static_cast<int>(anWidths.size()) - 1;
    const int nAt = std::clamp(static_cast<int>(std::lround(nLast * kIdealWidthFraction)), 0, nLast);
    // The margin of the last layout (no layout is forced for it).
    return anWidths[static_cast<size_t>(nAt)] + m_rcItemsArea.left + kIdealWidthExtra;
}

int CCategoryPaneWnd::GetIdealHeight()
{
    if (IsWindow())
        RecalcLayout(0);
    int nHeight = static_cast<int>(std::max<int64_t>(0, GetContentHeight()));
    if (m_spSearchEdit)
        nHeight += GetPaneSearchBoxHeight();
    if (m_bHasExpandable && nHeight <= kExpandableMinimumHeight)
        nHeight = kExpandableMinimumHeight;
    return nHeight;
}

void CCategoryPaneWnd::FocusPane()
{
    if (m_spSearchEdit && m_spSearchEdit->IsWindow())
        ::SetFocus(m_spSearchEdit->GetHwnd());
    else if (IsWindow())
        ::SetFocus(GetHwnd());
}

// ---- Expansion

int CCategoryPaneWnd::OnItemExpanded(VXViewItem* pItem, int bExpand)
{
    if (!pItem || m_bFilling)
        return CKeyedTreeListCtrl::OnItemExpanded(pItem, bExpand);
    if (bExpand && pItem->GetChildCount() == 0 && m_pPanes) {
        CMediaInfoArray files(GetCategory().GetDatabase());
        m_pPanes->GetPaneFiles(m_nIndex, files, kPaneFilesBefore);
        const bool bWasFilling = m_bFilling;
        m_bFilling = true;
        BuildLevel(pItem, files);
        RefreshCheckStates();
        m_bFilling = bWasFilling;
    }
    const CWString strPath = GetItemPath(pItem, u"\\");
    const int nAt = [&] {
        for (int i = 0; i < m_aExpansion.GetCount(); ++i)
            if (m_aExpansion[i].CompareNoCase(strPath.View()) == 0)
                return i;
        return -1;
    }();
    if (bExpand && nAt < 0)
        m_aExpansion.Add(strPath);
    else if (!bExpand && nAt >= 0)
        m_aExpansion.RemoveAt(nAt);
    return CKeyedTreeListCtrl::OnItemExpanded(pItem, bExpand);
}

// ---- Keys, clicks and the menu

int CCategoryPaneWnd::HandleKey(UINT nKey, int bIsChar)
{
    if (!bIsChar && (nKey == VK_LEFT || nKey == VK_RIGHT) && m_pPanes && ::GetFocus() == GetHwnd()) {
        m_pPanes->FocusNeighbour(m_nIndex, nKey == VK_LEFT ? -1 : 1);
        return 1;
    }
    // Shown as a drop-down, the pane closes on Escape as any drop-down does.
    if (!bIsChar && nKey == VK_ESCAPE && m_pPanes && m_pPanes->CloseDropdown(m_nIndex))
        return 1;
    return CKeyedTreeListCtrl::HandleKey(nKey, bIsChar);
}

int CCategoryPaneWnd::OnItemClick(VXViewItem* pItem, VXPoint pt)
{
    const int nResult = CKeyedTreeListCtrl::OnItemClick(pItem, pt);
    if (m_pPanes && CCategoryPaneItem::ValueOf(pItem)) {
        m_pPanes->SetClickedPane(m_nIndex);
        if (m_pPanes->GetTaggingMode())
            ToggleTag(pItem);
        ::InvalidateRect(GetHwnd(), nullptr, FALSE);
    }
    return nResult;
}

int CCategoryPaneWnd::OnItemActivate(VXViewItem* pItem, VXPoint pt)
{
    if (m_pPanes && CCategoryPaneItem::ValueOf(pItem)) {
        OnSelectionTimer();
        m_pPanes->PlayPaneFiles(m_nIndex);
        return 1;
    }
    return CKeyedTreeListCtrl::OnItemActivate(pItem, pt);
}

int CCategoryPaneWnd::ShowItemMenu(const VXItemList& items, POINT ptScreen)
{
    if (!m_pPanes)
        return 1;
    if (!items.empty())
        SetSelection(items, 0, 1, 0, 0);
    OnSelectionTimer();
    m_pPanes->SetClickedPane(m_nIndex);
    m_bMenuShowing = true;
    {
        CHVMenu menu(1, 1, VXWndRef::FromWnd(this));
        FillItemMenu(menu);
        menu.TrackAtPoint(1, ptScreen.x, ptScreen.y);
    }
    m_bMenuShowing = false;
    return 1;
}

void CCategoryPaneWnd::FillItemMenu(CHVMenu& menu)
{
    if (!m_pPanes)
        return;
    CMediaInfoArray files(GetCategory().GetDatabase());
    if (m_pPanes->GetTaggingMode() && SelectionFiles(files))
        (void)AddFileCommandsSection(menu, files);
    menu.AddSection(CWString(),
                    std::make_unique<CPaneHeaderMenuSection>(*m_pPanes, m_nIndex, !m_pPanes->IsConfigurable()));
}

int CCategoryPaneWnd::BeginDrag(const VXItemList& items)
{
    if (!m_pPanes || items.empty() || !CCategoryPaneItem::ValueOf(items.front()))
        return 0;
    SetSelection(items, 0, 1, 0, 0);
    OnSelectionTimer();
    CMediaInfoArray files(GetCategory().GetDatabase());
    if (!SelectionFiles(files))
        return 0;
    if (CDragDropService* pService = GetDragPayload())
        BeginFilesDrag(VXSkinWnd::GetHwnd(), files, {}, 0, *pService, nullptr);
    return 1;
}

// ---- Commands: rename and delete of values (tagging)

int CCategoryPaneWnd::SelectionFiles(CMediaInfoArray& files)
{
    return m_pPanes ? m_pPanes->GetPaneFiles(m_nIndex, files, kPaneFilesThrough) : 0;
}

LRESULT CCategoryPaneWnd::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    const int nCode = static_cast<int>(wParam);
    const bool bTagging = m_pPanes && m_pPanes->GetTaggingMode();
    switch (nCode) {
    case -kHVCPaneRename: {
        VXItemList items;
        GetSelectedItems(items);
        bool bEditable = bTagging && !items.empty();
        for (const VXViewItem* pItem : items) {
            const CBrowserCategoryValue* pValue = CCategoryPaneItem::ValueOf(pItem);
            bEditable = bEditable && !IsAllRow(pValue) && m_spCategory->CanEdit(pValue, false);
        }
        return bEditable ? kHVQueryEnabled : kHVQueryDisabled;
    }
    case -kHVCPaneDelete:
    case -kHVCPaneDeleteQuery:
        return bTagging ? kHVQueryEnabled : kHVQueryDisabled;
    case kHVCPaneRename: {
        VXItemList items;
        GetSelectedItems(items);
        return bTagging && !items.empty() ? BeginEditItem(items.front(), 0, 0) : 0;
    }
    case kHVCPaneDelete:
        return bTagging ? DeleteSelectedFiles() : 0;
    default:
        return CKeyedTreeListCtrl::OnHVCommand(wParam, lParam);
    }
}

VXWndPtr<VXEditFrame> CCategoryPaneWnd::CreateEditor(const VXItemList& items, int /*nColumn*/)
{
    if (items.empty())
        return nullptr;
    CLibraryField* pField = nullptr;
    if (m_spCategory->GetKind() == BROWSER_CATEGORY_FIELD) {
        HVDB* pDatabase = m_spCategory->GetDatabase();
        CScopedLock lock(pDatabase->GetLock());
        pField = pDatabase->GetFieldArray()->FindField(m_spCategory->GetField());
    }
    auto spEditor = MakeVXWnd<VXEditFrame>(false);
    StartUniversalEdit(*spEditor, VXWndRef::FromWnd(this), nullptr, pField, items.front()->m_strText,
                       ECheckedList::Refused);
    if (!spEditor->GetHwnd())
        return nullptr;
    return spEditor;
}

int CCategoryPaneWnd::CommitEdit(const VXItemList& /*items*/, int /*nColumn*/, const CWString& strText)
{
    return RenameSelected(strText);
}

int CCategoryPaneWnd::RenameSelected(const CWString& strText)
{
    CMediaInfoArray files(GetCategory().GetDatabase());
    if (strText.IsEmpty() || !SelectionFiles(files) || !ApplyValue(files, strText, CATEGORY_EDIT_ASSIGN))
        return 0;
    if (!m_pPanes)
        return 1;
    // The old value is gone from this pane too: every pane refreshes, and the new value is
    // selected in place of the old.
    m_pPanes->UpdatePanes(-1, true, true, true);
    if (VXViewItem* pRenamed = FindChildByText(GetRoot(), strText)) {
        SelectItem(pRenamed, 0, 1, 1);
        OnSelectionTimer();
    }
    return 1;
}

int CCategoryPaneWnd::DeleteSelectedFiles()
{
    CMediaInfoArray files(GetCategory().GetDatabase());
    CHVToolsCore* pTools = GetToolsCore();
    if (!SelectionFiles(files) || !pTools ||
        !pTools->DeleteFiles(files, GetHwnd(), true, false, true, CWString(), kDeleteFilesAsk))
        return 0;
    // Values whose files went leave this pane too.
    if (m_pPanes)
        m_pPanes->UpdatePanes(-1, true, true, true);
    return 1;
}
