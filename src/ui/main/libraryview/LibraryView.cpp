/*
 * Runs a library view: picks its mode, keeps the trail of levels the user has opened, and works
 * out which files belong to the current one. The levels live in the layout object, with the last
 * one current, and each new level carries the searches of those before it. Switching mode and
 * opening items change the levels and then call Update, which stores them in the view information,
 * applies the layout and refills the category list. Initialize must succeed first, since without a
 * layout object most methods return early or give an empty result.
 */
#include "ui/main/libraryview/LibraryView.h"

#include <algorithm>

#include "app/core/UICore.h"
#include "core/NumberText.h"
#include "core/RefCounted.h"
#include "library/organise/BrowserPath.h"
#include "library/organise/BrowserScheme.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/main/libraryview/CategoryStackList.h"
#include "ui/main/libraryview/LibraryViewLayout.h"
#include "ui/main/uicore/MainUIWnd.h"
#include "ui/main/uicore/UICoreWindows.h"
#include "ui/main/viewinfo/ViewInfoState.h"
#include "ui/main/views/Splitter.h"
#include "ui/main/views/ViewTab.h"
#include "ui/main/viewsettings/LibraryViewInfo.h"

namespace {

// The library settings of a view, in its view state (group "Library View").
constexpr const char16_t* kShowAlphabetSetting = u"Library View Show Navigation Alphabet";
constexpr const char16_t* kAlwaysFilesAtBottomSetting = u"Library View Always Show Files At Bottom";
constexpr const char16_t* kFannedThumbnailsSetting = u"Library View Show Fanned Thumbnails";
// The fewest values of a category list that get the alphabet bar.
constexpr int kAlphabetMinimumItems = 10;

CHVViewTabView* ActiveTabView()
{
    CHVViewTab* pTab = GetActiveViewTab();
    return pTab ? dynamic_cast<CHVViewTabView*>(pTab->GetPart()) : nullptr;
}

// The main UI window's redraw lock for the length of a scope.
class CRedrawLock {
public:
    CRedrawLock() { GetMainUIWindowHost().LockRedraw(); }
    ~CRedrawLock() { GetMainUIWindowHost().UnlockRedraw(); }
    CRedrawLock(const CRedrawLock&) = delete;
    CRedrawLock& operator=(const CRedrawLock&) = delete;
};

// A scheme's position: the last item of the path is a scheme item.
bool EndsAtSchemeItem(const CBrowserPath& path)
{
    const CBrowserCategoryValueArray& aChain = path.GetChain();
    if (aChain.GetCount() == 0)
        return false;
    const CBrowserCategoryValue* pLast = aChain.GetAt(aChain.GetCount() - 1);
    return pLast && (pLast->m_nFlags & kValueHasSubLevels) != 0 && (pLast->m_nOwner & kOwnerScheme) != 0;
}

} // namespace

CLibraryView::CLibraryView() = default;

CLibraryView::~CLibraryView()
{
    // The layout object holds a reference to this view, so it is released while the view's own
    // members still exist.
    m_spLayout.reset();
}

// ---- Settings

int CLibraryView::ReadSettingInt(const char16_t* pszName, int nDefault) const
{
    const CHVViewInfo* pViewInfo = GetViewInfo();
    if (!pViewInfo)
        return nDefault;
    const CWString strValue = pViewInfo->GetViewState(kLibraryViewGroupName, pszName);
    // Only an empty text counts as not set. A stored "0" is a real value and turns off a setting
    // whose default is 1.
    return strValue.IsEmpty() ? nDefault : ParseLeadingInt(strValue.View());
}

bool CLibraryView::AlwaysShowFilesAtBottom() const
{
    return ReadSettingInt(kAlwaysFilesAtBottomSetting, 0) != 0;
}

bool CLibraryView::ShowFannedThumbnails() const
{
    return ReadSettingInt(kFannedThumbnailsSetting, 1) != 0;
}

bool CLibraryView::IsBidirectionalFiltering() const
{
    // Filtering works both ways unless the scheme says otherwise: no scheme and a missing property
    // both give true.
    if (!m_spScheme || !*m_spScheme)
        return true;
    return (*m_spScheme)->GetProperties().GetInt(kSchemeBidirectionalFiltering, 1) == 1;
}

bool CLibraryView::IsAlphabetSettingOn() const
{
    return ReadSettingInt(kShowAlphabetSetting, 0) != 0;
}

bool CLibraryView::ShowAlphabet() const
{
    if (!IsAlphabetSettingOn() || IsPanesMode() || !m_spLayout)
        return false;
    // A short list is read at a glance; a view without a list (3D) keeps the bar.
    const CCategoryStackList* pList = m_spLayout->GetCategoryList();
    // With 9 rows the bar stays hidden, with 10 it shows. The rows now in the list are counted, so
    // the answer can change each time the list is filled.
    return !pList || pList->GetItemCount() >= kAlphabetMinimumItems;
}

bool CLibraryView::AreFilesAtBottom() const
{
    // There is no flag for this state. It is read from the splitter settings under the pane's
    // name, and the files count as hidden when the lock mode is 2 or the position is not above 0.
    return CHVSplitter::GetLockModeSetting(kLibraryPaneFilesList) != 2 &&
           CHVSplitter::GetPositionSetting(kLibraryPaneFilesList) > 0;
}

void CLibraryView::SetFilesAtBottom(bool bOn, bool bRebuild)
{
    if (AreFilesAtBottom() == bOn)
        return;
    if (bOn) {
        CHVSplitter::ResetLockMode(kLibraryPaneFilesList);
        // A stored position of 0 would still count as hidden after the lock mode is reset, so a
        // position that is too small is raised to the minimum.
        if (CHVSplitter::GetPositionSetting(kLibraryPaneFilesList) < kFilesAtBottomMinimum)
            CHVSplitter::SetPositionSetting(kLibraryPaneFilesList, kFilesAtBottomMinimum);
    } else {
        // Hiding changes just the lock mode. The position stays stored, so showing the files again
        // can return to the same size.
        CHVSplitter::SetLockModeSetting(kLibraryPaneFilesList, 2);
    }
    // Callers pass false when they rebuild the layout themselves or are still setting up the view.
    if (bRebuild)
        RebuildLayout();
}

// ---- Modes and levels

std::vector<CLibraryViewMode> CLibraryView::BuildModes() const
{
    std::vector<CLibraryViewMode> aModes;
    if (ArePanesEnabled() && m_spScheme && *m_spScheme) {
        bool bSingle = true;
        aModes = BuildLibraryViewModes((*m_spScheme)->GetCategories(), IsBidirectionalFiltering(), bSingle);
        // Kept as a side effect for the level captions, so BuildModes has to run before a caption
        // is made for a new scheme. The branch without panes leaves the earlier value alone.
        m_bSingleArtistCaption = bSingle;
    } else {
        aModes.emplace_back(eLibraryModePanes);
    }
    return aModes;
}

int CLibraryView::GetModeIndex(std::vector<CLibraryViewMode>& aModes) const
{
    aModes = BuildModes();
    const CHVViewInfo* pViewInfo = GetViewInfo();
    const CWString strStored = pViewInfo ? pViewInfo->GetViewState(kLibraryViewGroupName, kLibraryViewModeIndex)
                                         : CWString();
    if (strStored.IsEmpty() || aModes.empty())
        return 0;
    // The stored index may not fit the modes the scheme gives now: 5 with three modes becomes 2,
    // and a negative number becomes 0.
    return std::clamp(ParseLeadingInt(strStored.View()), 0, static_cast<int>(aModes.size()) - 1);
}

void CLibraryView::PushLevelOfMode(const CLibraryViewMode& mode)
{
    // The level that starts a mode has neither value nor search, so it covers all the files of the
    // view.
    m_spLayout->GetLevels().emplace_back(mode, CWString(), mode.GetCaption(m_bSingleArtistCaption, mode.ShownCategory),
                                         CWString());
}

bool CLibraryView::IsPanesMode() const
{
    return m_spLayout && m_spLayout->GetCurrentKind() == eLibraryModePanes;
}

void CLibraryView::GetLevelNames(CWStringArray& aNames) const
{
    aNames.RemoveAll();
    if (!m_spLayout)
        return;
    for (const CLibraryViewLevel& level : m_spLayout->GetLevels())
        aNames.Add(level.Title);
}

CBrowserCategory* CLibraryView::GetCurrentCategory() const
{
    const CLibraryViewLevel* pLevel = m_spLayout ? m_spLayout->GetCurrentLevel() : nullptr;
    return pLevel ? pLevel->Mode.GetCategory(pLevel->ShownCategory) : nullptr;
}

bool CLibraryView::IsInRestoredTab() const
{
    const CHVViewTabView* pView = ActiveTabView();
    return pView && pView->TopState() != 0;
}

void CLibraryView::RestoreLevels()
{
    const CWString strLevels = GetViewInfo()->GetString(kLibraryViewFilters);
    CWStringArray aParts;
    const char16_t szSeparator[] = {kLibraryLevelSeparator, 0};
    aParts.Split(strLevels.View(), szSeparator, false, ESplitEmpty::DropAll);
    // The levels are added in the order StoreLevels wrote them, so the last one saved is current
    // again. Empty parts are dropped, and an empty text restores no level.
    for (const CWString& strPart : aParts) {
        if (strPart.IsNotEmpty())
            m_spLayout->GetLevels().emplace_back(strPart, m_spLayout->GetLibrary());
    }
}

void CLibraryView::StoreLevels()
{
    CHVViewInfo* pViewInfo = GetViewInfo();
    CWString strLevels;
    for (const CLibraryViewLevel& level : m_spLayout->GetLevels()) {
        if (strLevels.IsNotEmpty())
            strLevels += kLibraryLevelSeparator;
        strLevels += level.ToText();
    }
    pViewInfo->SetString(kLibraryViewFilters, strLevels);
    // The header text is the view's name plus the current level's title: a view "Library" at the
    // level "Jazz Album" gives "Library: Jazz Album".
    CWString strHeader = pViewInfo->GetDisplayName();
    if (const CLibraryViewLevel* pLevel = m_spLayout->GetCurrentLevel())
        strHeader += u": " + pLevel->Title;
    pViewInfo->SetString(kViewInfoHeaderText, strHeader);
    // Saved with the levels so that a restored tab gets back its own state; Initialize uses the
    // general setting only when this value is missing.
    pViewInfo->SetInt(kLibraryViewShowFilesAtBottom, AreFilesAtBottom() ? 1 : 0);
}

// ---- CHVViewContainerWnd

int CLibraryView::Initialize(intptr_t)
{
    CLogScope scope(eLogGeneral, u"CLibraryView::Initialize");
    auto* pViewInfo = dynamic_cast<CHVLibraryViewInfo*>(GetViewInfo());
    if (!pViewInfo || pViewInfo->GetKind() != eViewKindLibrary)
        return 0;
    CBrowserPath& path = pViewInfo->GetBrowserPath();
    m_spScheme = std::make_unique<CRefPtr<CBrowserScheme>>(path.GetSchemeNode());
    m_bSingleItemPath = path.GetChain().GetCount() == 1;
    HVDB* pLibrary = path.GetDatabase() ? path.GetDatabase() : GetHVDB();
    // A path of a single item may come without a scheme; the library's first scheme then stands
    // in. If there is still none, Initialize fails before a layout object is made.
    if (!*m_spScheme && m_bSingleItemPath && pLibrary && pLibrary->GetBSDB())
        *m_spScheme = pLibrary->GetBSDB()->GetFirstScheme();
    if (!*m_spScheme)
        return 0;
    m_bRootPosition = EndsAtSchemeItem(path);
    m_spLayout = std::make_unique<CLibraryViewLayout>(*this, pViewInfo, pLibrary);

    // A new view starts with one level of its stored mode and follows the files setting. A
    // restored tab takes back its saved levels and its saved files state instead.
    if (!IsInRestoredTab()) {
        std::vector<CLibraryViewMode> aModes;
        const int nIndex = GetModeIndex(aModes);
        PushLevelOfMode(aModes[static_cast<size_t>(nIndex)]);
        SetFilesAtBottom(AlwaysShowFilesAtBottom(), false);
    } else {
        RestoreLevels();
        const int nDefault = AlwaysShowFilesAtBottom() ? 1 : 0;
        SetFilesAtBottom(pViewInfo->GetInt(kLibraryViewShowFilesAtBottom, nDefault) != 0, false);
    }
    Update(false, false, false);
    return 1;
}

int CLibraryView::DestroyChildren()
{
    m_spLayout.reset();
    return 1;
}

int CLibraryView::BuildLayout()
{
    CHVViewContainerWnd::BuildLayout();
    // The base class runs first, and the pane layout is looked up only after it.
    if (m_spLayout && GetPaneLayout())
        m_spLayout->BuildLayout(*GetPaneLayout());
    return 1;
}

// ---- Update

int CLibraryView::Update(bool bResetLevels, bool bPushHistory, bool bRevealFiles)
{
    // The steps depend on their order: levels are reset first, then stored in the view
    // information, and the list is filled only after the layout has been applied.
    if (!m_spLayout)
        return 0;
    CRedrawLock lock;
    std::vector<CLibraryViewLevel>& aLevels = m_spLayout->GetLevels();
    if (bResetLevels) {
        // Clears the selections in all panes but leaves the view alone, because the rest of this
        // method updates it.
        if (ILibraryPanes* pPanes = m_spLayout->GetPanes())
            pPanes->UpdatePanes(-1, 0, 0, 1);
        // Only the current level is kept and then put back to the start of its mode. From three
        // levels the third remains, showing its mode's first choice of category with no value and
        // no search, just as PushLevelOfMode would make it.
        if (aLevels.size() > 1)
            aLevels.erase(aLevels.begin(), aLevels.end() - 1);
        if (!aLevels.empty()) {
            CLibraryViewLevel& level = aLevels.back();
            level.ShownCategory = level.Mode.ShownCategory;
            level.Title = level.Mode.GetCaption(m_bSingleArtistCaption, level.ShownCategory);
            level.Value.Empty();
            level.Search.Empty();
        }
    }
    if (ILibraryPanes* pPanes = m_spLayout->GetPanes())
        pPanes->RefreshPanes();
    StoreLevels();
    m_spLayout->Apply();
    if (CCategoryStackList* pList = m_spLayout->GetCategoryList(); pList && GetCurrentCategory()) {
        // The values are collected from the level's files without regard to the selection. Filling
        // replaces the rows, so the caption that follows the selection is worked out again
        // afterwards.
        CMediaInfoArray files(m_spLayout->GetLibrary());
        GetLevelFiles(files);
        pList->Fill(*GetCurrentCategory(), files);
        m_spLayout->UpdateFilesCaption();
    }
    if (bPushHistory) {
        // StoreLevels has already run, so the view information recorded in the history holds the
        // new levels.
        if (CHVViewTabView* pTab = ActiveTabView())
            pTab->RecordHistoryOf(*GetViewInfo());
        RebuildLayout();
        GetMainUIWindowHost().RefreshActionWindow();
        NotifyViewChanged(GetHwnd(), 0x50);
    }
    // The list is fetched again because the layout may have been rebuilt since it was filled.
    const CCategoryStackList* pList = m_spLayout->GetCategoryList();
    // The files are brought up only where the drill-down ends: the last value has no sub-levels,
    // or the list is empty. Nothing happens when the files already show or the view is in panes
    // mode.
    if (bRevealFiles && !IsPanesMode() && pList && pList->GetLastItemState() == 0 && !AreFilesAtBottom()) {
        SetFilesAtBottom(true, false);
        RebuildLayout();
    }
    return 1;
}

int CLibraryView::SwitchMode(int nIndex)
{
    if (!m_spLayout)
        return 0;
    const std::vector<CLibraryViewMode> aModes = BuildModes();
    if (nIndex < 0 || nIndex >= static_cast<int>(aModes.size()))
        return 0;
    const CLibraryViewMode& mode = aModes[static_cast<size_t>(nIndex)];
    // The index and the 3D wall are checked before anything changes, so a refused switch leaves
    // levels and stored mode as they were.
    if (mode.Kind == eLibraryMode3D && !Can3DShowWall())
        return 0;
    m_spLayout->GetLevels().clear();
    PushLevelOfMode(mode);
    // GetModeIndex reads this value back, so it has to match the level just pushed; otherwise the
    // next applied view settings would switch the mode again.
    GetViewInfo()->SetViewState(kLibraryViewGroupName, kLibraryViewModeIndex, IntToText(nIndex));
    SetFilesAtBottom(AlwaysShowFilesAtBottom(), false);
    return Update(true, true, false);
}

// ---- Choices and drilling down

int CLibraryView::BuildChoices(std::vector<CLibraryViewChoice>& aChoices, const CBrowserCategoryValue* pItem,
                               bool bIncludeFiles) const
{
    // The order of the choices matters, because OpenItems takes the first one when the caller
    // gives none: going into the item, then another category, then the files.
    aChoices.clear();
    if (pItem && (pItem->m_nFlags & kValueHasSubLevels) != 0)
        aChoices.push_back({eLibraryChoiceIn, Translate(u"In"), -1});
    const CLibraryViewFilter* pLevel = m_spLayout ? m_spLayout->GetCurrentLevel() : nullptr;
    if (pLevel) {
        const bool bBidirectional = IsBidirectionalFiltering();
        for (int c = 0; c < pLevel->Mode.GetCategoryCount(); ++c) {
            // With one-way filtering only later categories are offered: of three with number 1
            // shown, just number 2.
            bool bOffer = c > pLevel->ShownCategory;
            if (bBidirectional) {
                // With filtering both ways, each category not yet shown by a level of the same
                // mode is offered, earlier ones too: if the levels have shown 0 and 2, only 1 is
                // left.
                bOffer = std::none_of(m_spLayout->GetLevels().begin(), m_spLayout->GetLevels().end(),
                                      [&](const CLibraryViewFilter& level) {
                                          return level.Mode == pLevel->Mode && level.ShownCategory == c;
                                      });
            }
            if (bOffer)
                aChoices.push_back({eLibraryChoiceCategory, pLevel->Mode.GetCaption(m_bSingleArtistCaption, c), c});
        }
    }
    // OpenItems asks for this choice even when the files already show, so that opening an item at
    // the deepest level still has something to fall back on.
    if (bIncludeFiles || !AreFilesAtBottom())
        aChoices.push_back({eLibraryChoiceFile, Translate(u"File"), -1});
    return 1;
}

int CLibraryView::OpenItems(const std::vector<const CBrowserCategoryValue*>& apItems, const CLibraryViewChoice* pChoice)
{
    CLibraryViewFilter* pLevel = m_spLayout ? m_spLayout->GetCurrentLevel() : nullptr;
    if (!pLevel || apItems.empty())
        return 0;
    CLibraryViewChoice choice;
    if (pChoice) {
        choice = *pChoice;
    } else {
        std::vector<CLibraryViewChoice> aChoices;
        BuildChoices(aChoices, apItems.front(), true);
        if (aChoices.empty())
            return 0;
        choice = aChoices.front();
    }
    // Choosing the files adds no level; it only makes sure they show, and reports success if they
    // already did.
    if (choice.Kind == eLibraryChoiceFile) {
        if (!AreFilesAtBottom())
            SetFilesAtBottom(true, true);
        return 1;
    }
    CBrowserCategory* pCategory = pLevel->Mode.GetCategory(pLevel->ShownCategory);
    if (!pCategory)
        return 0;
    // The new level starts as a copy of the current one, so it keeps the mode and the search so
    // far. Going into an item also keeps the shown category; only a category choice changes it.
    CLibraryViewFilter level = *pLevel;
    if (choice.Kind == eLibraryChoiceCategory)
        level.ShownCategory = choice.CategoryIndex;
    CBrowserCategoryValueArray aValues;
    for (const CBrowserCategoryValue* pItem : apItems)
        aValues.Append(
            aValues.NewValue(pItem->GetName(), pItem->GetExtra(), pItem->m_nFlags, pItem->m_nOwner, nullptr));
    // The search is built with the category the items came from, not with the one shown next.
    // Value holds this step alone.
    level.Value = BuildValueSearch(*pCategory, aValues, false);
    // Search joins all steps with spaces: a current search X and a new value Y give "X Y", which
    // narrows the files further at each level.
    level.Search = pLevel->Search.IsEmpty() ? level.Value : pLevel->Search + u" " + level.Value;
    // One item lends its name to the title, as in "Jazz Album"; several items share the word
    // "Selected".
    const CWString strName = apItems.size() == 1 ? apItems.front()->GetName() : Translate(u"Selected");
    level.Title = strName + u" " + level.Mode.GetCaption(m_bSingleArtistCaption, level.ShownCategory);
    // True when the last category of the mode is reached: with three categories, index 2. Update
    // then decides whether the files need to be shown.
    const bool bReveal = level.ShownCategory == level.Mode.GetCategoryCount() - 1;
    // Adding a level can move the others in memory, so pLevel must not be used from here on. The
    // Update that follows refills the list, after which the pointers in apItems may no longer be
    // valid either.
    m_spLayout->GetLevels().push_back(std::move(level));
    Update(false, true, bReveal);
    return 1;
}

CWString CLibraryView::GetLevelSearch() const
{
    const CLibraryViewFilter* pLevel = m_spLayout ? m_spLayout->GetCurrentLevel() : nullptr;
    CWString strSearch = pLevel ? pLevel->Search : CWString();
    const CCategoryStackList* pList = m_spLayout ? m_spLayout->GetCategoryList() : nullptr;
    CBrowserCategory* pCategory = GetCurrentCategory();
    if (!pList || !pCategory)
        return strSearch;
    std::vector<const CBrowserCategoryValue*> apSelected;
    pList->GetSelectedValues(apSelected);
    if (apSelected.empty())
        return strSearch;
    CBrowserCategoryValueArray aValues;
    for (const CBrowserCategoryValue* pValue : apSelected)
        aValues.Append(
            aValues.NewValue(pValue->GetName(), pValue->GetExtra(), pValue->m_nFlags, pValue->m_nOwner, nullptr));
    // Joined in the same way as in OpenItems, so selecting values gives the same narrowing as
    // opening them would.
    const CWString strSelection = BuildValueSearch(*pCategory, aValues, false);
    return strSearch.IsEmpty() ? strSelection : strSearch + u" " + strSelection;
}

void CLibraryView::GetLevelFiles(CMediaInfoArray& files) const
{
    files.Clear();
    CHVViewInfo* pViewInfo = GetViewInfo();
    const CLibraryViewFilter* pLevel = m_spLayout ? m_spLayout->GetCurrentLevel() : nullptr;
    if (!pViewInfo)
        return;
    // Starts from the view's own files and applies the level's search only. Taking in the
    // selection here would shrink the list to the selected values when Update fills it.
    pViewInfo->GetFiles(files, nullptr, -1);
    if (pLevel && pLevel->Search.IsNotEmpty())
        files.FilterBySearch(pLevel->Search, 1, nullptr);
}

void CLibraryView::SaveLevelFiles()
{
    CHVViewInfo* pViewInfo = GetViewInfo();
    // A layout with panes is left out, so this method saves files only for the modes that work
    // through levels.
    if (!pViewInfo || !m_spLayout || m_spLayout->GetPanes())
        return;
    const CWString strSearch = GetLevelSearch();
    // Without a level search or a selection nothing is narrowed, so the saved state is dropped
    // rather than filled with the view's whole file list.
    if (strSearch.IsEmpty()) {
        pViewInfo->ClearSavedState();
        return;
    }
    CMediaInfoArray files(m_spLayout->GetLibrary());
    pViewInfo->GetFiles(files, nullptr, -1);
    // Uses the search with the selection included, unlike GetLevelFiles, so the saved files are
    // those of the selected values.
    files.FilterBySearch(strSearch, 1, nullptr);
    if (CViewInfoState* pState = pViewInfo->GetSavedState(true))
        pViewInfo->SaveViewFiles(*pState, &files, 1, 1);
}

int CLibraryView::RebuildLayout()
{
    CHVViewContainerWnd::RebuildLayout();
    if (m_spLayout)
        m_spLayout->UpdateFilesCaptionIfDeferred();
    return 1;
}

// ---- Notifications

int CLibraryView::OnViewNotify(int nCode, intptr_t nParam)
{
    switch (nCode) {
    case HVC_UPDATE_VIEW:
        // The narrowed files are saved before the base class handles the notice, so the saved
        // state is already up to date when it runs.
        if ((nParam & kViewUpdateContent) != 0)
            SaveLevelFiles();
        return CHVViewContainerWnd::OnViewNotify(nCode, nParam);
    case HVC_VIEW_SETTINGS_APPLIED: {
        std::vector<CLibraryViewMode> aModes;
        const int nIndex = GetModeIndex(aModes);
        const CLibraryViewFilter* pLevel = m_spLayout ? m_spLayout->GetCurrentLevel() : nullptr;
        // The levels are given up only when the stored mode really differs from the current one;
        // other changed settings keep the user's place and just rebuild the layout.
        if (pLevel && nIndex < static_cast<int>(aModes.size()) && aModes[static_cast<size_t>(nIndex)] != pLevel->Mode) {
            SwitchMode(nIndex);
            return 1;
        }
        // Turning "Always Show Files At Bottom" on shows the files (not hides them).
        if (AlwaysShowFilesAtBottom())
            SetFilesAtBottom(true, false);
        RebuildLayout();
        return 1;
    }
    case HVC_PANES_REFRESH:
        // Without panes the view itself goes back to the start of its mode and records that in the
        // history. With panes the notice is left to the base class.
        if (m_spLayout && !m_spLayout->GetPanes()) {
            Update(true, true, false);
            return 1;
        }
        return CHVViewContainerWnd::OnViewNotify(nCode, nParam);
    default:
        return CHVViewContainerWnd::OnViewNotify(nCode, nParam);
    }
}

// ---- Start-up

void InstallLibraryView()
{
    SHVViewInfoWindowMakers makers;
    makers.fnLibraryView = [] { return std::make_unique<CLibraryView>(); };
    InstallViewInfoWindowMakers(std::move(makers));
    // Has to be installed before the first library view opens, since a layout made without a panes
    // maker shows no panes.
    InstallLibraryPanesMaker(&MakeFilterPanes);
}
