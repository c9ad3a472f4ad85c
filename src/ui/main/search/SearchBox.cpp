/*
 * Implements the main window's search box: it shows the search of the current view, takes typed or
 * wizard-made text, and passes it on as a view search, a store search or a search command. Typing
 * reaches OnChanged, which feeds the search-as-you-type popup, and after a delay NotifyChanged,
 * which applies the search. Text set by code goes through SetSearchString, which raises
 * m_bSettingText so that it is not taken for typing. m_bTyped marks text not yet applied, and
 * SyncWithView leaves the box alone while it is set. When another view is shown the popup is
 * dropped, because its categories belong to the old view.
 */
#include "ui/main/search/SearchBox.h"

#include <algorithm>

#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "app/core/UICore.h"
#include "core/Encoding.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/search/SearchHelper.h"
#include "library/search/SearchTextUtilities.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Monitors.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/net/HelpTopics.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/commands/CommandHandles.h"
#include "ui/main/uicore/HVMainUIHelper.h"
#include "ui/main/uicore/MainUIServices.h"
#include "ui/main/uicore/MainUIWnd.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/viewinfo/StoreViewInfo.h"
#include "ui/main/views/ViewContainerWnd.h"
#include "ui/main/views/ViewTab.h"

namespace {

constexpr int kViewKindStart = 0;
constexpr int kViewKindStore = 30;
constexpr int kHVCViewShown = 34001;
constexpr int kHVCSearchBoxLaidOut = 34061;
constexpr int kHVCPlayViewFiles = 33006;
constexpr int kSearchBoxHelpTopic = 33;

// Not owned, and null until SetSearchBoxStore is called, so each use tests it first.
ISearchBoxStore* g_pStore = nullptr;

FSearchWizard& Wizard()
{
    // A local static is built on first use, so the wizard can be set without depending on the
    // order in which globals are initialised.
    static FSearchWizard s_fnWizard;
    return s_fnWizard;
}

int GetLibraryFileCount()
{
    HVDB* pDatabase = GetHVDB();
    CMediaDatabase* pFiles = pDatabase ? pDatabase->GetMFDB() : nullptr;
    return pFiles ? pFiles->CountFiles(kSavedInLibrary) : 0;
}

bool IsShiftDown()
{
    // The high bit of GetKeyState tells whether the key is down; the low bit is only the toggle
    // state.
    return (GetKeyState(VK_SHIFT) & 0x8000) != 0;
}

} // namespace

// The delay in milliseconds before typed text is searched; it grows by 40 for each full thousand
// files above 7500. For 20000 files 12500 / 1000 is 12, so 250 + 480 = 730. Smaller libraries stay
// at 250, and from 51500 files on the result is held at 2000.
int SearchChangeDelay(int nLibraryFiles)
{
    return std::clamp(250 + 40 * ((nLibraryFiles - 7500) / 1000), 250, 2000);
}

// Replaces only the first %s and leaves every other percent sign alone, which a format function
// would not do. The text must already be encoded: q=%s with a%20b gives q=a%20b. A template
// without %s comes back unchanged.
CWString ExpandStoreSearchTemplate(const CWString& strTemplate, const CWString& strEncodedText)
{
    std::u16string str(strTemplate.View());
    const size_t nAt = str.find(u"%s");
    if (nAt != std::u16string::npos)
        str.replace(nAt, 2, strEncodedText.View());
    return CWString(std::u16string_view(str));
}

void SetSearchBoxStore(ISearchBoxStore* pStore)
{
    g_pStore = pStore;
}

ISearchBoxStore* GetSearchBoxStore()
{
    return g_pStore;
}

void SetSearchWizard(FSearchWizard fnWizard)
{
    Wizard() = std::move(fnWizard);
}

void InstallSearchBox()
{
    SetSearchBoxMaker([](const VXWndRef& refParent) -> VXWndPtr<VXWnd> {
        auto spBox = MakeVXWnd<CSearchBoxCtrl>();
        // The box made here acts on the current view, has no placeholder control to replace, and
        // is editable only where the view supports searching.
        if (!spBox->Create(refParent, 1, -1, 0))
            return nullptr;
        return spBox;
    });
    SetTabSearchSync(SyncTabSearch);
}

void SyncTabSearch(int nTabId)
{
    CHVUICore* pUICore = GetUICore();
    // An id of -1 stands for the active tab; any other id is looked up and may give none.
    CHVViewTab* pTab = !pUICore ? nullptr : nTabId == -1 ? pUICore->GetActiveViewTab() : pUICore->FindViewTab(nTabId);
    auto* pView = pTab ? dynamic_cast<CHVViewTabView*>(pTab->GetPart()) : nullptr;
    CHVViewInfo* pViewInfo = pView ? pView->GetViewInfo() : nullptr;
    if (!pViewInfo)
        return;
    CMainUIWnd* pMain = GetMainUIWnd();
    CWString strText;
    CWString strScope;
    // A search carried by the main window takes precedence; only without one is the view's own
    // search read.
    if (!pMain || !pMain->GetCarriedSearch(strText, strScope))
        pViewInfo->GetSearch(&strText, &strScope);
    pViewInfo->SetSearch(strText, strScope);
    // A tab in the background has its view's search set but must not change the box, which shows
    // the active tab.
    if (pTab != pUICore->GetActiveViewTab())
        return;
    auto* pBox = pMain && pMain->GetHelper() ? dynamic_cast<CSearchBox*>(pMain->GetHelper()->GetSearchBoxWnd())
                                             : nullptr;
    if (pBox && pBox->IsWindow())
        pBox->SyncWithView(pViewInfo);
}

void ClearViewSearch(CHVViewInfo* pViewInfo)
{
    if (pViewInfo)
        pViewInfo->SetSearch(CWString(), CWString());
    CMainUIWnd* pMain = GetMainUIWnd();
    auto* pBox = pMain && pMain->GetHelper() ? dynamic_cast<CSearchBox*>(pMain->GetHelper()->GetSearchBoxWnd())
                                             : nullptr;
    // The view's search was already cleared above, so the box is emptied without a notice and
    // starts no search of its own.
    if (pBox && pBox->IsWindow())
        pBox->SetSearchString(CWString(), kVXEditNotifyNone, CWString());
}

CSearchBox::CSearchBox()
{
    frameStyle = kVXEditFrameSearch;
    menuButtonVisible = 1;
    clearButtonOn = 1;
}

CSearchBox::~CSearchBox()
{
    if (IsWindow())
        Destroy();
}

bool CSearchBox::Create(const VXWndRef& refParent, int bActsOnView, int nPlaceholderId, int bAlwaysEditable)
{
    if (!refParent.GetHwnd())
        return false;
    // -1 means that there is no placeholder; any other value is the id handed to VXEdit::Create
    // for creation in place.
    const bool bInPlace = nPlaceholderId != -1;
    if (!VXEdit::Create(this, refParent, bInPlace, bInPlace ? static_cast<UINT>(nPlaceholderId) : 0,
                        CWString(kSearchBoxClassName)))
        return false;
    // Paired with UnregisterWindow in OnDestroy.
    if (CHVRouter* pRouter = GetRouter())
        pRouter->RegisterWindow(m_hWnd);
    m_bActsOnView = bActsOnView;
    m_bAlwaysEditable = bAlwaysEditable;
    return true;
}

void CSearchBox::SetCueText(const CWString& strText, int nDrawFlags)
{
    m_strCue = strText;
    cueFormat = nDrawFlags;
    SetSearchString(m_strSearch, kVXEditNotifyNone, CWString());
    // SetSearchString returns early when text and scope are the same, so the new cue needs a
    // layout of its own.
    Relayout();
}

HWND CSearchBox::GetParentWnd() const
{
    return m_hWnd ? ::GetParent(m_hWnd) : nullptr;
}

void CSearchBox::SetParentWnd(HWND hParent)
{
    if (m_hWnd)
        ::SetParent(m_hWnd, hParent);
}

CWString CSearchBox::GetSearchString(int bSelectedOnly) const
{
    // Every field shows one token, so joining the tokens is the token's text.
    const CWString strText = GetText(bSelectedOnly);
    // With a field set, the result is a search for the text in that field, not the text as
    // displayed.
    if (m_strScope.IsEmpty())
        return strText;
    return BuildFieldSearch(m_strScope, strText);
}

void CSearchBox::SetSearchString(const CWString& strText, int nNoticeMode, const CWString& strScope)
{
    // Cleared even if the call returns early below: text given by code is not typing that has to
    // be protected from SyncWithView.
    m_bTyped = 0;
    // Only a silent call may be skipped. With a notice the caller wants the search to run, even
    // for the same text.
    if (nNoticeMode == kVXEditNotifyNone && strScope == m_strScope && strText == GetSearchString(0))
        return;
    // While this is set OnChanged does nothing; otherwise it would clear the new scope and open
    // the popup for text that nobody typed.
    m_bSettingText = 1;
    m_strScope = strScope;
    m_strSearch = strText;
    RebuildTokens();
    CommitChange(0, nNoticeMode);
    m_bSettingText = 0;
}

void CSearchBox::Relayout()
{
    if (IsWindow())
        RecalcLayout(false);
}

void CSearchBox::BindView(CHVViewInfo* pViewInfo)
{
    const bool bShown = !pViewInfo || pViewInfo->GetKind() != kViewKindStore;
    SetMenuButtonVisible(bShown);
}

int CSearchBox::RunSearch()
{
    ApplySearch(true);
    return 1;
}

void CSearchBox::SetWizardMode(bool bOn)
{
    if ((m_bWizardMode != 0) == bOn)
        return;
    if (bOn) {
        // Entering wizard mode with an empty box would be undone at once by RebuildTokens; this
        // flag holds the mode until the tokens are rebuilt and committed.
        m_bSwitchingMode = 1;
        m_bWizardMode = 1;
        scrollX = 0;
        RebuildTokens();
        CommitChange(0, kVXEditNotifyNow);
        m_bSwitchingMode = 0;
    } else {
        m_bWizardMode = 0;
        RebuildTokens();
        CommitChange(0, kVXEditNotifyNow);
    }
}

// Puts the whole search into a single token, editable in typing mode and locked in wizard mode. It
// has to run after m_strSearch or the mode has changed.
void CSearchBox::RebuildTokens()
{
    RemoveAllItems();
    // Wizard mode has nothing to show for an empty text, so clearing the box returns it to typing.
    if (m_bWizardMode && m_strSearch.IsEmpty() && !m_bSwitchingMode)
        m_bWizardMode = 0;
    auto spItem = std::make_unique<VXEditItem>(this, m_strSearch);
    if (m_bWizardMode && m_strSearch.IsNotEmpty()) {
        spItem->label = Translate(u"Wizard");
        // A locked token is not edited in place; a click on it arrives in OnLockedItemClick and
        // opens the wizard.
        spItem->locked = 1;
        if (HVDB* pDatabase = GetHVDB()) {
            CZNSearchHelper helper(pDatabase, m_strSearch);
            spItem->description = DescribeSearch(helper, true);
        }
    }
    InsertItem(0, std::move(spItem));
    // The selection may still refer to the token that was removed.
    ValidateSelection();
}

// ---- Text-model hooks

CWString CSearchBox::GetCueText()
{
    // The cue is chosen in this order: the one set by SetCueText, the caption of the store's
    // current search type, the general label for stores, the label for the library.
    if (m_strCue.IsNotEmpty())
        return m_strCue;
    if (CurrentStoreName().IsNotEmpty()) {
        SSearchBoxStoreType type;
        if (GetCurrentStoreType(type) && type.strCaption.IsNotEmpty())
            return type.strCaption;
        return GetFlavorOrBase().GetSearchLabel(kViewKindStore);
    }
    return GetFlavorOrBase().GetSearchLabel(0);
}

int CSearchBox::IsEnabled()
{
    if (!VXEdit::IsEnabled())
        return 0;
    if (m_bAlwaysEditable)
        return 1;
    const CHVViewInfo* pViewInfo = GetCurrentViewInfo();
    // Having no view does not disable the box; only a view that does not support searching does.
    return !pViewInfo || pViewInfo->SupportsSearchBox() ? 1 : 0;
}

int CSearchBox::ShowsGoButton()
{
    const CHVViewInfo* pViewInfo = GetCurrentViewInfo();
    return pViewInfo && pViewInfo->GetKind() == kViewKindStart ? 1 : 0;
}

int CSearchBox::GetNotifyDelay()
{
    return SearchChangeDelay(GetLibraryFileCount());
}

int CSearchBox::OnCommit(const CWString& strText)
{
    m_strSearch = strText;
    // Rebuilding after the text is stored lets an emptied box leave wizard mode.
    RebuildTokens();
    return 1;
}

int CSearchBox::OnEnter()
{
    ApplySearch(true);
    // Shift+Enter gets here even with the popup open, because CQuickSearch::HandleKey declines it.
    // The search is applied first, so that the new results are played.
    if (m_bActsOnView && IsShiftDown())
        PlayResults();
    return 1;
}

int CSearchBox::OnLockedItemClick(int /*nItem*/, VXPoint /*pt*/)
{
    OpenWizard();
    return 1;
}

int CSearchBox::OnKeyDown(UINT nKey, int bCtrl, int bShift)
{
    // The popup sees each key first, so while it is open the arrows, Enter and Esc act on its list
    // and not on the text.
    if (m_spQuickSearch && m_spQuickSearch->HandleKey(nKey, bShift != 0))
        return 1;
    if (bCtrl && nKey == 'W') {
        OpenWizard();
        return 1;
    }
    if (bCtrl && nKey == 'Q') {
        SwitchToTyping();
        return 1;
    }
    return VXEditModel::OnKeyDown(nKey, bCtrl, bShift);
}

int CSearchBox::OnGoButton()
{
    ApplySearch(true);
    return 1;
}

int CSearchBox::OnChanged()
{
    if (m_bSettingText)
        return 1;
    m_bTyped = 1;
    // The scope came with an earlier value picked for a field; text the user has since changed is
    // a new search over no particular field.
    m_strScope.Empty();
    // Made at the first typed change, with the view current at that time. It must therefore be
    // reset when another view is shown, which OnHVCommand does.
    if (m_bActsOnView && !m_spQuickSearch)
        m_spQuickSearch = std::make_unique<CSearchAsYouTypePopup>(GetCurrentViewInfo(), *this);
    if (m_spQuickSearch && !m_bWizardMode)
        m_spQuickSearch->Show(GetSearchString(0));
    return 1;
}

int CSearchBox::NotifyChanged()
{
    // Not forced: in the start view this only shows or hides the go button.
    ApplySearch(false);
    return VXEdit::NotifyChanged();
}

int CSearchBox::OnLayoutDone()
{
    PostHVCommandArgs(kHVCSearchBoxLaidOut, 0, -1);
    return 1;
}

void CSearchBox::ShowContextMenu(VXPoint ptScreen)
{
    if (!IsEnabled() || !IsWindow())
        return;
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromWnd(this), nullptr);
    POINT ptClient = ptScreen.ToPOINT();
    ::ScreenToClient(m_hWnd, &ptClient);
    const VXEditItem* pToken = GetItem(HitTest(VXPoint(ptClient.x, ptClient.y), false).item);
    const CWString strStore = CurrentStoreName();
    // There are three menus: for a locked token, for a store's search types, and the general one.
    // The locked token comes first, so it gets its own menu in a store view too.
    if (pToken && pToken->locked) {
        pRoot->AddItem(kSearchMenuTokenWizard, Translate(u"Edit (with wizard)\tCtrl+W"));
        pRoot->AddItem(kSearchMenuTokenTyping, Translate(u"Edit (by typing)\tCtrl+Q"));
    } else if (strStore.IsNotEmpty()) {
        std::vector<SSearchBoxStoreType> aTypes;
        // The position in aTypes serves as the menu id and is turned back into a type by
        // ChooseStoreSearchType.
        const int nCurrent = g_pStore ? g_pStore->GetSearchTypes(strStore, aTypes) : -1;
        for (size_t i = 0; i < aTypes.size(); ++i)
            pRoot->AddItem(static_cast<int>(i), Translate(aTypes[i].strName.GetString()),
                           static_cast<int>(i) == nCurrent ? kVXMenuChecked : 0);
        if (aTypes.empty())
            return;
    } else {
        FillMainMenu(*pRoot);
    }
    VXMenuResult result;
    menu.TrackAt(result, ptScreen.x, ptScreen.y);
    // The box may have been destroyed while the menu was open.
    if (!IsWindow())
        return;
    // Repeats the condition under which the store menu was built. Its ids are positions from 0 up
    // and must not reach RunMenuChoice, where the numbers have other meanings.
    if (strStore.IsNotEmpty() && !(pToken && pToken->locked)) {
        if (result.m_nId >= 0)
            ChooseStoreSearchType(result.m_nId);
        return;
    }
    RunMenuChoice(result.m_nId);
}

void CSearchBox::FillMainMenu(VXMenuLevel& root) const
{
    root.AddItem(kSearchMenuWizard, Translate(u"Wizard") + u"...\tCtrl+W", m_bWizardMode ? kVXMenuChecked : 0);
    root.AddItem(kSearchMenuTyping, Translate(u"Text\tCtrl+Q"), m_bWizardMode ? 0 : kVXMenuChecked);
    root.AddSeparator();
    root.AddItem(kSearchMenuPlayResults, Translate(u"Play Results\tShift+Enter"));
    root.AddItem(kSearchMenuClear, Translate(u"Clear\tShift+Esc"));
    VXMenuLevel* pEdit = root.AddSubmenu(Translate(u"Edit"));
    // These entries keep the edit control's own command numbers, which the default case of
    // RunMenuChoice passes back to it; a command of 0 marks a separator.
    for (const SVXEditMenuEntry& entry : BuildContextMenu()) {
        if (entry.nCommand == 0)
            pEdit->AddSeparator();
        else
            pEdit->AddItem(entry.nCommand, entry.strText, entry.bEnabled ? 0 : kVXMenuDisabled);
    }
    root.AddSeparator();
    root.AddItem(kSearchMenuHelp, Translate(u"Help..."));
}

void CSearchBox::ChooseStoreSearchType(int nType)
{
    const CWString strStore = CurrentStoreName();
    std::vector<SSearchBoxStoreType> aTypes;
    if (!g_pStore || strStore.IsEmpty())
        return;
    (void)g_pStore->GetSearchTypes(strStore, aTypes);
    // The types are read afresh after the menu closed, so the chosen position is checked against
    // the new list.
    if (nType < 0 || static_cast<size_t>(nType) >= aTypes.size())
        return;
    const SSearchBoxStoreType& type = aTypes[static_cast<size_t>(nType)];
    // A page type is opened at once with no text and does not become the current search type; the
    // box is emptied silently so that no search follows.
    if (type.bPage) {
        SetSearchString(CWString(), kVXEditNotifyNone, CWString());
        g_pStore->OpenStoreSearch(strStore, ExpandStoreSearchTemplate(type.strTemplate, CWString()));
        return;
    }
    // Only the type changes here; text already in the box is not searched again.
    g_pStore->SetSearchType(strStore, type.strName);
    // The cue names the new type.
    Relayout();
    Redraw(0);
}

void CSearchBox::RunMenuChoice(int nId)
{
    switch (nId) {
    case kSearchMenuTokenWizard:
    case kSearchMenuWizard:
        OpenWizard();
        break;
    case kSearchMenuTokenTyping:
    case kSearchMenuTyping:
        SwitchToTyping();
        break;
    case kSearchMenuPlayResults:
        PlayResults();
        break;
    case kSearchMenuClear:
        // Clearing notifies at once, so the view drops its search too.
        SetSearchString(CWString(), kVXEditNotifyNow, CWString());
        break;
    case kSearchMenuHelp:
        if (!OpenHelpTopic(kSearchBoxHelpTopic))
            LogLine(eLogGeneral, u"CSearchBox", u"Help topic %d could not be opened", kSearchBoxHelpTopic);
        break;
    default:
        // Other ids, such as that of a menu closed without a choice, do nothing.
        if (nId >= kVXEditCmdCut && nId <= kVXEditCmdSelectAll)
            RunMenuCommand(nId);
        break;
    }
}

// ---- Searching

bool CSearchBox::ApplySearch(bool bForced)
{
    if (!m_bActsOnView || !IsEnabled())
        return false;
    const CWString strText = GetSearchString(0);
    const CHVViewInfo* pViewInfo = GetCurrentViewInfo();
    // Typing in the start view does not search. It only shows the go button while there is text;
    // Enter or that button then calls with bForced.
    if (!bForced && pViewInfo && pViewInfo->GetKind() == kViewKindStart) {
        if (goButton) {
            goButton->SetInt(u"Visible", strText.IsNotEmpty() ? 1 : 0);
            Redraw(0);
        }
        return false;
    }
    DoSearch(strText);
    return true;
}

void CSearchBox::DoSearch(const CWString& strText)
{
    CHVViewInfo* pViewInfo = GetCurrentViewInfo();
    if (!pViewInfo)
        return;
    // If the store does not take the search, it goes on below as an ordinary search of the view.
    if (pViewInfo->GetKind() == kViewKindStore && SearchStore(*pViewInfo, strText))
        return;
    if (pViewInfo->GetKind() == kViewKindStart) {
        PostSearchCommand(strText);
        return;
    }
    // The text has now been applied, so SyncWithView may replace it with the view's search again.
    m_bTyped = 0;
    LogLine(eLogGeneral, u"CSearchBox", u"The view searches for %s", GetSearchString(0).GetString());
    // The field is already part of what GetSearchString returns, so the scope is passed empty and
    // not applied twice.
    pViewInfo->SetSearch(GetSearchString(0), CWString());
    // Sent after SetSearch, so that those who handle the command find the new search in the view.
    SendHVCommandArgs(kHVCSearchChanged, 0, -1);
}

bool CSearchBox::SearchStore(CHVViewInfo& viewInfo, const CWString& strText)
{
    const CWString strStore = viewInfo.GetString(kViewInfoStoreName);
    if (!g_pStore || strStore.IsEmpty())
        return false;
    SSearchBoxStoreType type;
    // A page type takes no text, so with such a type, or with none, the store's catalog is
    // searched instead.
    if (GetCurrentStoreType(type) && !type.bPage) {
        LogLine(eLogGeneral, u"CSearchBox", u"%s searched by %s", strStore.GetString(), type.strName.GetString());
        // The text becomes part of a URL here and has to be encoded; SearchCatalog gets it as
        // typed.
        g_pStore->OpenStoreSearch(strStore, ExpandStoreSearchTemplate(type.strTemplate, UrlEncodeUtf8(strText)));
    } else if (!g_pStore->SearchCatalog(strStore, strText)) {
        return false;
    }
    m_bTyped = 0;
    return true;
}

CWString CSearchBox::CurrentStoreName() const
{
    const CHVViewInfo* pViewInfo = m_bActsOnView ? GetCurrentViewInfo() : nullptr;
    if (!pViewInfo || pViewInfo->GetKind() != kViewKindStore)
        return CWString();
    return pViewInfo->GetString(kViewInfoStoreName);
}

bool CSearchBox::GetCurrentStoreType(SSearchBoxStoreType& type) const
{
    const CWString strStore = CurrentStoreName();
    if (!g_pStore || strStore.IsEmpty())
        return false;
    std::vector<SSearchBoxStoreType> aTypes;
    const int nCurrent = g_pStore->GetSearchTypes(strStore, aTypes);
    // A negative or too large position means that there is no current type; type is then left
    // unchanged.
    if (nCurrent < 0 || static_cast<size_t>(nCurrent) >= aTypes.size())
        return false;
    type = aTypes[static_cast<size_t>(nCurrent)];
    return true;
}

void CSearchBox::PlayResults()
{
    // The order matters: the popup closes, a running edit ends, and the commit applies the search
    // at once. The play command is posted last, so it is handled after the view has its new
    // search.
    ResetQuickSearch();
    if (editing)
        EndEdit(1);
    CommitChange(0, kVXEditNotifyNow);
    PostHVCommandArgs(kHVCPlayViewFiles, 0, -1);
}

void CSearchBox::OpenWizard()
{
    // Wizard mode comes first, so that a result is shown as a locked token as soon as it is set.
    SetWizardMode(true);
    CWString strResult;
    // Without a wizard, or when it returns false, the text stays as it was.
    if (Wizard() && Wizard()(m_hWnd, GetSearchString(0), strResult))
        SetSearchString(strResult, kVXEditNotifyNow, CWString());
    // With no text there is no token to show, so the box goes back to typing.
    if (m_strSearch.IsEmpty())
        SwitchToTyping();
}

void CSearchBox::SwitchToTyping()
{
    SetWizardMode(false);
    // The end is taken after the mode change, which rebuilds the tokens and so alters the
    // positions.
    const VXEditPos end = GetTextEnd();
    SetSelectionPos(end, kVXEditMoveBoth);
    if (!editing && IsWindow())
        BeginEdit(end, 0);
}

// ---- Window

LRESULT CSearchBox::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    switch (static_cast<int>(wParam)) {
    case kHVCViewShown:
        // The popup's categories hold the files of the view shown before; the next typed change
        // makes new ones.
        ResetQuickSearch();
        if (m_bActsOnView)
            ShowViewSearch();
        return 1;
    case HVC_NOTIFY_SKIN_CHANGED:
        RecalcLayout(false);
        return 1;
    // Skipped while a result is being carried out, because FilesChanged would stop the categories
    // and change their files in the middle of it.
    case HVC_UPDATE_VIEW:
        // The view's files changed (some may have gone): the popup's values are read again.
        if ((lParam & kViewUpdateContent) && m_spQuickSearch && !m_spQuickSearch->IsActivating())
            m_spQuickSearch->FilesChanged(GetCurrentViewInfo());
        return 0;
    default:
        return 0;
    }
}

// Drops the popup object. During an activation its own method is still on the call stack, so it
// cannot be deleted directly.
void CSearchBox::ResetQuickSearch()
{
    if (!m_spQuickSearch)
        return;
    if (!m_spQuickSearch->IsActivating()) {
        m_spQuickSearch.reset();
        return;
    }
    // Ownership passes to a function posted to the UI thread, and the object lives until that
    // function is released. The member is null from here on, so typing can create a new popup
    // object.
    std::shared_ptr<CQuickSearch> spBusy(m_spQuickSearch.release());
    PostToUiThread([spBusy] {});
}

void CSearchBox::SetBoxSearch(const CWString& strText, const CWString& strField, bool bSearch)
{
    // A search wanted by the popup is run by the notice; without one the text changes silently.
    SetSearchString(strText, bSearch ? kVXEditNotifyNow : kVXEditNotifyNone, strField);
}

void CSearchBox::ShowViewSearch()
{
    // A browser posts the same notice when its page moves on, which may come while the user
    // types: only another view takes what was typed for the one before.
    const HWND hView = GetActiveViewWindow().GetHwnd();
    // For the same view window typed text is kept; for another one m_bTyped is cleared, so
    // SyncWithView replaces the text with the new view's search.
    if (hView != m_hShownView) {
        m_hShownView = hView;
        m_bTyped = 0;
    }
    SyncWithView(GetCurrentViewInfo());
}

void CSearchBox::SyncWithView(CHVViewInfo* pViewInfo)
{
    BindView(pViewInfo);
    if (m_bTyped)
        return;
    CWString strText;
    CWString strScope;
    if (pViewInfo)
        pViewInfo->GetSearch(&strText, &strScope);
    // Silent, because the view already has this search. Without a view the box becomes empty.
    SetSearchString(strText, kVXEditNotifyNone, strScope);
}

void CSearchBox::OnDestroy()
{
    // Done before the base class handles the destruction, while m_hWnd still names the registered
    // window.
    if (CHVRouter* pRouter = GetRouter())
        pRouter->UnregisterWindow(m_hWnd);
    VXEdit::OnDestroy();
}

void CSearchBox::OnSetFocus(const VXWndRef& refLosing)
{
    if (CHVRouter* pRouter = GetRouter())
        pRouter->SetGlobalFocusedWindow(m_hWnd, false);
    VXEdit::OnSetFocus(refLosing);
}

void CSearchBox::OnKillFocus(const VXWndRef& refReceiving)
{
    // Closes the popup at once when the focus goes elsewhere, without waiting for its timer; a
    // move into the popup leaves it open.
    if (m_spQuickSearch)
        m_spQuickSearch->CheckFocus(refReceiving.GetHwnd());
    VXEdit::OnKillFocus(refReceiving);
}
