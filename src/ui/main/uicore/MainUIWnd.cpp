/*
 * Runs the main UI window: it owns the layout of the panes, the views in the tabs and the displays
 * of the player zones. Layout requests go through RequestLayout, which drops them while the window
 * is busy, puts them off while drawing is locked and otherwise runs UpdateLayout; that hands out
 * the displays, rebuilds the pane model and resizes. SetHVView swaps a tab's view under the same
 * busy flag and lock. The list of attached display windows is ordered, and its first entry is the
 * one that gets the current zone's display. Destroy tears all this down once.
 */
#include "ui/main/uicore/MainUIWnd.h"

#include <algorithm>
#include <utility>

#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "app/core/RecentCommands.h"
#include "app/core/Router.h"
#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "app/core/UICore.h"
#include "app/frame/MainFrame.h"
#include "app/startup/Shutdown.h"
#include "core/NumberText.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/base/Time.h"
#include "platform/base/WorkingSet.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/SysColors.h"
#include "platform/window/Cursor.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/modules/IToolsSkinning.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsHelper.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Skinning.h"
#include "system/tools/Translation.h"
#include "ui/frame/LogoWnd.h"
#include "ui/main/frame/SkinnedMainFrame.h"
#include "ui/main/uicore/UICoreWindows.h"
#include "ui/main/uicore/ViewTabs.h"

namespace {

constexpr int kHVCRefresh = 22007;
constexpr int kHVCViewShown = 34001;
constexpr int kHVCViewNotify1 = 34039;
constexpr int kHVCViewNotify2 = 34040;
constexpr int kHVCUIModeChanged = 34010;
constexpr int kHVCSkinChanged = 34043;
constexpr int kHVCDisplayWindowChanged = 34038;
// Every bit of a positive 32-bit value except 0x40.
constexpr intptr_t kUpdateAllViewsMask = 0x7fffffbf;
constexpr int kSettingAutoSizeTree = 38;
constexpr int kModeDivantaBase = 3;
constexpr const char16_t* kMUIKey = u"Properties\\MUI";
constexpr const char16_t* kLoadingViewText = u"Loading view...";
constexpr int kProductOptionSplitViews = 7;

// The view area's stand-in until the library views exist.
class CStandInViewInfo final : public IMainUIViewInfo {
public:
    explicit CStandInViewInfo(std::vector<VXWndPtr<VXWnd>>& aspViews) : m_aspViews(aspViews) {}
    CWString GetName() const override { return u"Library"; }
    HWND CreateView(HWND hParent, int /*nTabId*/) override
    {
        auto spView = MakeVXWnd<CMainUIPartWnd>(Translate(u"Library"), kMainUIViewColor, VXSize(-1, -1));
        if (!spView->CreatePart(VXWndRef::FromHwnd(hParent)))
            return nullptr;
        const HWND hView = spView->GetHwnd();
        // The list owns the view and belongs to the main UI window, so the view outlives this
        // maker, which CreateDefaultView builds on its stack.
        m_aspViews.push_back(VXWndPtr<VXWnd>(spView.release()));
        return hView;
    }

private:
    std::vector<VXWndPtr<VXWnd>>& m_aspViews;
};

FMainUIDefaultView g_fnDefaultView;
SMainUIActionWindowHooks g_actionWindowHooks;
FMainUIStartupView g_fnStartupView;
FTabSearchSync g_fnTabSearchSync;

int g_nMainUICreations = 0;
int g_nMainUICreationInProgress = 0;

// The frame's size rules and inner area come from the main UI window that fills it.
class CMainUIFrameHost final : public ISkinnedFrameHost {
public:
    explicit CMainUIFrameHost(CMainUIWnd& wnd) : m_wnd(wnd) {}
    bool HasFixedWidth() override { return m_wnd.HasFixedWidth(); }
    bool HasFixedHeight() override { return m_wnd.HasFixedHeight(); }
    RECT GetInnerRect(const RECT& rcClient) override { return m_wnd.GetFrameInnerRect(rcClient); }

private:
    CMainUIWnd& m_wnd;
};

// After a library or language switch: the recent commands are saved without the ones that no
// longer run, and the last send-to destination is forgotten.
void ResetRecentCommands()
{
    CHVToolsCore* pTools = GetToolsCore();
    if (!pTools)
        return;
    if (CMRUCommandHelper* pRecent = pTools->GetMRUCommandHelper())
        pRecent->Compact();
    if (CMRUSendToInfo* pLast = pTools->GetMRUSendToInfo())
        pLast->SetText(CWString());
}

} // namespace

int GetMainUICreationInProgress()
{
    return g_nMainUICreationInProgress;
}

// Numbers each creation and remembers the one it is nested in. The first gets 1; one started
// inside it gets 2, and when that ends the value is 1 again, then 0. The next gets 3, since the
// counter is never set back.
CMainUICreation::CMainUICreation() : m_nOuter(g_nMainUICreationInProgress)
{
    g_nMainUICreationInProgress = ++g_nMainUICreations;
}

CMainUICreation::~CMainUICreation()
{
    g_nMainUICreationInProgress = m_nOuter;
}

void SetMainUIDefaultView(FMainUIDefaultView fnDefaultView)
{
    g_fnDefaultView = std::move(fnDefaultView);
}

void SetMainUIStartupView(FMainUIStartupView fnStartupView)
{
    g_fnStartupView = std::move(fnStartupView);
}

void SetMainUIActionWindowHooks(SMainUIActionWindowHooks hooks)
{
    g_actionWindowHooks = std::move(hooks);
}

void SetTabSearchSync(FTabSearchSync fnSync)
{
    g_fnTabSearchSync = std::move(fnSync);
}

void CMainUIWnd::SyncSearchWithTab(int nTabId)
{
    if (g_fnTabSearchSync)
        g_fnTabSearchSync(nTabId);
}

void CMainUIWnd::SetCarriedSearch(const CWString& strText, const CWString& strScope)
{
    m_strCarriedSearch = strText;
    m_strCarriedScope = strScope;
    // A separate flag, so that a carried search with empty text differs from no carried search.
    m_bSearchCarried = true;
}

bool CMainUIWnd::GetCarriedSearch(CWString& strText, CWString& strScope) const
{
    if (!m_bSearchCarried)
        return false;
    strText = m_strCarriedSearch;
    strScope = m_strCarriedScope;
    return true;
}

// The current view of a hidden tab is only marked, and its update waits. Another window, be it a
// shown view or one that is no tab's current view, gets the three commands at once. A mask of -1
// is sent as 16. The result is 1 on each path.
int NotifyViewChanged(HWND hView, int nMask)
{
    if (!hView)
        return 1;
    const CHVUICore* pUICore = GetUICore();
    if (CHVViewTab* pTab = pUICore ? pUICore->FindViewTabOfWindow(hView) : nullptr;
        pTab && !pTab->IsShown() && pTab->GetCurrentViewWindow() == hView) {
        pTab->MarkForUpdate();
        return 1;
    }
    SendHVCommandArgs(HVC_UPDATE_VIEW, nMask == -1 ? 16 : nMask, -1, hView);
    SendHVCommandArgs(kHVCViewNotify1, 0, -1, hView);
    SendHVCommandArgs(kHVCViewNotify2, 0, -1, hView);
    return 1;
}

CMainUIWnd::CMainUIWnd()
{
    idealSize = VXSize(-1, -1);
    m_spHelper = std::make_unique<CHVMainUIHelper>(*this);
    if (CHVFactory* pFactory = GetFactory())
        m_spAppHelper.reset(pFactory->CreateMainUIHelper(*this));
}

CMainUIWnd::~CMainUIWnd()
{
    Destroy(true);
    // The application's helper drops its own windows, which are children of this one.
    m_spAppHelper.reset();
}

int CMainUIWnd::Create(bool bShow, const VXWndRef& refParent)
{
    if (GetHwnd())
        return 1;
    if (!CreateChildWindow(this, CWString(), c_pszClassName, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, VXRect(),
                           refParent))
        return 0;
    // Held to the end of Create, so that what is made below, the startup views included, sees this
    // creation's number.
    const CMainUICreation creation;
    // Parts may ask for a layout while they are being made; RequestLayout drops that while this is
    // set.
    m_bBusy = true;
    if (CHVRouter* pRouter = GetRouter()) {
        pRouter->RegisterWindow(GetHwnd());
        m_bRegistered = true;
    }
    if (CHVPlayerCore* pPlayer = GetPlayerCore())
        pPlayer->SetStandInDisplays([this](int nZone) { return GetZoneDisplay(nZone); });
    m_spHelper->CreateParts();
    m_bBusy = false;
    m_spFrameHost = std::make_unique<CMainUIFrameHost>(*this);
    SetSkinnedFrameHost(m_spFrameHost.get());
    LoadSplitViews();
    if (bShow) {
        // The lock gathers the refresh and the layout into one redraw: the pending layout runs
        // inside UnlockRedraw, after the refresh has been sent, and drawing resumes after it.
        LockRedraw();
        SendHVCommandArgs(kHVCRefresh);
        m_bLayoutPending = true;
        UnlockRedraw();
    }
    return 1;
}

void CMainUIWnd::LoadSplitViews()
{
    CHVUICore* pUICore = GetUICore();
    if (!pUICore)
        return;
    CHVViewTabs(*pUICore).LoadSplitViews(GetProductOption(kProductOptionSplitViews));
    // The ids are copied and each tab is looked up again, so a tab list that changes while a view
    // is being shown does not break the loop. Tabs that already have a view are left alone.
    std::vector<int> anTabIds;
    for (const auto& spTab : pUICore->GetViewTabs())
        anTabIds.push_back(spTab->GetId());
    for (const int nTabId : anTabIds) {
        const CHVViewTab* pTab = pUICore->FindViewTab(nTabId);
        if (pTab && !pTab->GetCurrentViewWindow())
            ShowStartupView(nTabId);
    }
}

int CMainUIWnd::ShowStartupView(int nTabId)
{
    std::unique_ptr<IMainUIViewInfo> spStartup = g_fnStartupView ? g_fnStartupView(nTabId) : nullptr;
    if (!spStartup)
        return ShowDefaultView(nTabId);
    return SetHVView(spStartup.get(), nTabId, false);
}

int CMainUIWnd::ShowDefaultView(int nTabId)
{
    std::unique_ptr<IMainUIViewInfo> spDefault = g_fnDefaultView ? g_fnDefaultView() : nullptr;
    return SetHVView(spDefault.get(), nTabId, false);
}

HWND CMainUIWnd::CreateDefaultView(int nTabId)
{
    if (std::unique_ptr<IMainUIViewInfo> spDefault = g_fnDefaultView ? g_fnDefaultView() : nullptr) {
        if (const HWND hView = spDefault->CreateView(GetHwnd(), nTabId))
            return hView;
    }
    CStandInViewInfo standIn(m_aspStandInViews);
    return standIn.CreateView(GetHwnd(), nTabId);
}

// The flag makes the teardown run once, though the destructor and OnDestroying both come here; a
// later call can still destroy the window itself.
void CMainUIWnd::Destroy(bool bDestroyWindow)
{
    if (!m_bDestroyed) {
        m_bDestroyed = true;
        // Another host may have been set since, so only this window's own is taken out. That must
        // happen while the object still exists, as it refers back to this window.
        if (m_spFrameHost && &GetSkinnedFrameHost() == m_spFrameHost.get())
            SetSkinnedFrameHost(nullptr);
        if (m_bRegistered) {
            if (CHVRouter* pRouter = GetRouter())
                pRouter->UnregisterWindow(GetHwnd());
            m_bRegistered = false;
        }
        m_spLayout.reset();
        if (CHVUICore* pUICore = GetUICore()) {
            // Each tab's last view, for a start in the "Last Location".
            for (const auto& spTab : pUICore->GetViewTabs())
                (void)CHVViewTabs(*pUICore).SaveTabLastView(spTab->GetId(), nullptr);
            // A separate loop, so that each tab's last view is saved while the views of all tabs
            // still exist.
            for (const auto& spTab : pUICore->GetViewTabs()) {
                if (IHVViewTabPart* pPart = spTab->GetPart())
                    pPart->ReleaseView();
                spTab->SetCurrentViewWindow(nullptr);
            }
        }
        m_aspStandInViews.clear();
        m_spHelper->Destroy();
        m_aDisplayWindows.clear();
        // The player core holds a function that captures this window, so it is taken back before
        // the displays are destroyed.
        if (CHVPlayerCore* pPlayer = GetPlayerCore())
            pPlayer->SetStandInDisplays(nullptr);
        for (VXWndPtr<CZoneDisplayWnd>& spDisplay : m_aspZoneDisplays) {
            if (spDisplay && spDisplay->GetHwnd() && ::IsWindow(spDisplay->GetHwnd()))
                (void)spDisplay->Destroy();
        }
        m_aspZoneDisplays.clear();
    }
    if (bDestroyWindow && GetHwnd() && ::IsWindow(GetHwnd()))
        VXWnd::Destroy();
}

void CMainUIWnd::OnDestroying()
{
    Destroy(false);
    VXLayoutWnd::OnDestroying();
}

// A request made while busy is dropped, not kept: the code that is busy lays out by itself
// afterwards, as SetHVView does. A result of 1 means that the layout ran or waits for
// UnlockRedraw.
int CMainUIWnd::RequestLayout()
{
    if (m_bBusy)
        return 0;
    if (m_nRedrawLock > 0)
        m_bLayoutPending = true;
    else
        UpdateLayout();
    return 1;
}

// Locks nest: only the outermost one turns drawing off, and only its matching UnlockRedraw turns
// it on again.
void CMainUIWnd::LockRedraw()
{
    if (++m_nRedrawLock != 1 || !GetHwnd())
        return;
    // Drawing stops without hiding: a hidden window would take the focus from the child that
    // has it, and an edit in progress there would end half-typed.
    ::SendMessageW(GetHwnd(), WM_SETREDRAW, FALSE, 0);
}

void CMainUIWnd::UnlockRedraw()
{
    if (m_nRedrawLock == 0)
        return;
    if (--m_nRedrawLock > 0)
        return;
    if (m_bLayoutPending) {
        // The count is held at 1 while the layout runs. UpdateLayout raises it to 2 and takes it
        // back to 1, so its own UnlockRedraw does not come through here again and drawing stays
        // off until the layout is done.
        m_nRedrawLock = 1;
        UpdateLayout();
        m_nRedrawLock = 0;
    }
    if (!GetHwnd())
        return;
    ::SendMessageW(GetHwnd(), WM_SETREDRAW, TRUE, 0);
    ::RedrawWindow(GetHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

int CMainUIWnd::UpdateLayout()
{
    m_bLayoutPending = false;
    // A layout started from within a layout returns here, and as the pending mark is already
    // cleared it is not run later either.
    if (!GetHwnd() || !::IsWindow(GetHwnd()) || m_bInLayout)
        return 0;
    m_bInLayout = true;
    // Moving and showing panes can take the focus away, so it is put back at the end if its window
    // still exists.
    const HWND hFocus = ::GetFocus();
    LockRedraw();
    // Handing out displays sends messages to other windows; layout requests they make in answer
    // are dropped, since a layout is already under way.
    m_bBusy = true;
    ReattachDisplayWindows();
    m_bBusy = false;
    RebuildLayout();
    RECT rcParent{};
    if (const HWND hParent = ::GetParent(GetHwnd()))
        ::GetClientRect(hParent, &rcParent);
    // A parent without an area, such as a minimised frame, leaves the panes built but not sized.
    if (rcParent.right > rcParent.left && rcParent.bottom > rcParent.top)
        Resize();
    UnlockRedraw();
    // A layout asked for while this one ran is not run again.
    m_bLayoutPending = false;
    if (hFocus && ::IsWindow(hFocus) && ::GetFocus() != hFocus)
        ::SetFocus(hFocus);
    m_bInLayout = false;
    return 1;
}

// The model is built from nothing each time, by the application's helper when there is one and
// otherwise by the main helper. The application's helper can still reach the standard layout
// through BuildBaseLayout.
void CMainUIWnd::RebuildLayout()
{
    CMainLayout* pLayout = GetLayout();
    pLayout->Clear();
    pLayout->SetHost(GetHwnd());
    if (m_spAppHelper)
        m_spAppHelper->BuildLayout(pLayout->GetModel());
    else
        m_spHelper->Layout(pLayout->GetModel());
    pLayout->ShowAll(true);
}

void CMainUIWnd::Resize()
{
    // The SetWindowPos calls below can bring size messages back to this window; the flag stops a
    // second Resize inside the first.
    if (m_bInResize)
        return;
    CLogScope scope(eLogGeneral, u"CMainUIWnd::Resize");
    const HWND hParent = ::GetParent(GetHwnd());
    if (!m_spLayout || !hParent || !::IsWindow(hParent) || ::IsIconic(hParent))
        return;
    m_bInResize = true;
    LockRedraw();
    RECT rcParent{};
    ::GetClientRect(hParent, &rcParent);
    ::SetWindowPos(GetHwnd(), nullptr, 0, 0, rcParent.right, rcParent.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(hParent, m_spHelper->StaysOnTop() ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    RECT rcClient{};
    ::GetClientRect(GetHwnd(), &rcClient);
    m_spLayout->Layout(&rcClient, nullptr, 0);
    UnlockRedraw();
    m_bInResize = false;
}

CMainLayout* CMainUIWnd::GetLayout()
{
    // Made on first use and again after a skin change, which resets the pointer; each new layout
    // writes the splitter lock mode as 0.
    if (!m_spLayout) {
        m_spLayout = std::make_unique<CMainLayout>();
        g_PreferencesKey.WriteInt(u"Splitter - Lock Mode (Main Frame - Right View)", 0);
    }
    return m_spLayout.get();
}

// Replaces the view of one tab; a null pViewInfo gives the default view. The old window goes
// first, then the new one is made and its data loaded, and only then is it laid out and drawn,
// since drawing is locked and layout requests are dropped until then. Returns 0 only when the tab
// is not found.
int CMainUIWnd::SetHVView(IMainUIViewInfo* pViewInfo, int nTabId, bool bUpdateAll)
{
    CLogScope scope(eLogGeneral, u"CMainUIWnd::SetHVView");
    scope.Log(u"View info name: %s", pViewInfo ? pViewInfo->GetName() : CWString(u"null"));
    if (!m_bFirstViewShown) {
        m_bFirstViewShown = true;
        bUpdateAll = true;
    }
    if (pViewInfo && pViewInfo->CreatesNoView())
        return 1;
    CHVUICore* pUICore = GetUICore();
    CHVViewTab* pTab = pUICore ? pUICore->FindViewTab(nTabId) : nullptr;
    if (!pTab)
        return 0;
    nTabId = pTab->GetId();
    const bool bActive = pTab == pUICore->GetActiveViewTab();
    m_bBusy = true;
    LockRedraw();
    // A new view reads its smartlists afresh.
    if (HVDB* pDB = GetHVDB(); pDB && pDB->GetPLDB())
        (void)pDB->GetPLDB()->InvalidateSmartlists();
    const HCURSOR hPreviousCursor = ::SetCursor(::LoadCursorW(nullptr, IDC_APPSTARTING));
    const ULONGLONG nStart = GetTickCount64();
    m_spHelper->SetStatusText(kLoadingViewText, false);

    scope.Log(u"Destroying old view");
    if (IHVViewTabPart* pPart = pTab->GetPart())
        pPart->ReleaseView();
    if (const HWND hOld = pTab->GetCurrentViewWindow()) {
        pTab->SetCurrentViewWindow(nullptr);
        const auto itStandIn = std::find_if(m_aspStandInViews.begin(), m_aspStandInViews.end(),
                                            [hOld](const auto& spView) { return spView->GetHwnd() == hOld; });
        if (itStandIn != m_aspStandInViews.end())
            m_aspStandInViews.erase(itStandIn);
        else if (::IsWindow(hOld))
            ::DestroyWindow(hOld);
    }

    // Reset so that bSet tells below whether loading the view has set a status; if not, an empty
    // file list is used for it.
    if (bActive)
        pUICore->GetViewStatus() = CHVUICore::SViewStatus();

    scope.Log(u"Creating new view");
    HWND hView = pViewInfo ? pViewInfo->CreateView(GetHwnd(), nTabId) : nullptr;
    if (!hView)
        hView = CreateDefaultView(nTabId);
    pTab->SetCurrentViewWindow(hView);
    m_spHelper->OnViewCreated();

    scope.Log(u"Loading view");
    SendHVCommandArgs(HVC_UPDATE_VIEW, kUpdateAllViewsMask, -1, bUpdateAll ? nullptr : hView);
    scope.Log(u"Finishing view creation");
    if (bActive && !pUICore->GetViewStatus().bSet) {
        const CMediaInfoArray emptyFiles(GetHVDB());
        (void)CHVViewTabs(*pUICore).SetViewStatus(&emptyFiles, hView, CWString());
    }
    // Changed only if the loading text is still there, so a message set meanwhile by the new view
    // stays.
    if (GetStatusText() == kLoadingViewText)
        m_spHelper->SetStatusText(Translate(u"Ready"), false);
    SendHVCommandArgs(kHVCViewNotify1, 0, -1, hView);
    const ULONGLONG nShown = GetTickCount64();
    scope.Log(u"View creation time: %d", static_cast<int>(nShown - nStart));

    m_bBusy = false;
    // The lock is still held, so RequestLayout would only mark the layout as pending. Calling
    // UpdateLayout directly puts the view in its place before the commands that follow are sent.
    UpdateLayout();
    SendHVCommandArgs(kHVCViewNotify2, 0, -1, hView);
    SendHVCommandArgs(kHVCViewShown);
    (void)TrimProcessWorkingSet();
    UnlockRedraw();
    ::SetCursor(hPreviousCursor);
    if (bActive && m_spHelper->GetTree())
        ::SetFocus(m_spHelper->GetTree());
    scope.Log(u"View show / update time: %d", static_cast<int>(GetTickCount64() - nShown));
    return 1;
}

void CMainUIWnd::AttachDisplayWindow(HWND hFirst, HWND hSecond, bool bReplace)
{
    // In mode 2 a display that is not to replace the first goes behind it and is not sent the
    // zone's display now. Otherwise it goes in front: with A attached, attaching B gives A, B in
    // the first case and B, A in the second.
    const bool bBehind = !bReplace && NormalizeUIMode(GetUIMode()) == 2 && !m_aDisplayWindows.empty();
    m_aDisplayWindows.insert(m_aDisplayWindows.begin() + (bBehind ? 1 : 0), std::make_pair(hFirst, hSecond));
    const CHVPlayerCore* pPlayer = GetPlayerCore();
    CPlayerZone* pZone = pPlayer ? pPlayer->GetZone(pPlayer->GetCurrentZone()) : nullptr;
    if (!pZone || bBehind)
        return;
    pZone->GetPlaybackEngine(true);
    const HWND hEngine = pPlayer->GetZoneEngineWindow(pPlayer->GetCurrentZone(), 0);
    if (!hEngine)
        return;
    ::SendMessageW(hEngine, kDisplayTake, reinterpret_cast<WPARAM>(hFirst), reinterpret_cast<LPARAM>(hSecond));
    UpdatePlaybackDisplayPage();
    PostHVCommandArgs(kHVCDisplayWindowChanged, reinterpret_cast<intptr_t>(hFirst));
}

// Goes from the back, so erasing does not move entries still to be visited, and index 0 comes
// last. Entries whose window no longer exists are removed too. The display is handed out anew only
// if the first entry went, because later entries do not hold it.
void CMainUIWnd::DetachDisplayWindow(HWND hWindow)
{
    bool bFirstGone = false;
    for (size_t i = m_aDisplayWindows.size(); i-- > 0;) {
        const HWND hFirst = m_aDisplayWindows[i].first;
        if (hFirst == hWindow || !::IsWindow(hFirst)) {
            m_aDisplayWindows.erase(m_aDisplayWindows.begin() + static_cast<std::ptrdiff_t>(i));
            bFirstGone = bFirstGone || i == 0;
        }
    }
    if (bFirstGone)
        ReattachDisplayWindows();
}

// Displays are made on demand, one slot per zone: asking for zone 2 with an empty list makes three
// slots and fills only the last. Once Destroy has started the answer is null, so no display is
// made during the teardown.
HWND CMainUIWnd::GetZoneDisplay(int nZone)
{
    if (nZone < 0 || !GetHwnd() || m_bDestroyed)
        return nullptr;
    if (size_t(nZone) >= m_aspZoneDisplays.size())
        m_aspZoneDisplays.resize(size_t(nZone) + 1);
    VXWndPtr<CZoneDisplayWnd>& spDisplay = m_aspZoneDisplays[size_t(nZone)];
    // A window that held it and went took it along.
    if (spDisplay && !::IsWindow(spDisplay->GetHwnd()))
        spDisplay.reset();
    if (!spDisplay) {
        spDisplay = MakeVXWnd<CZoneDisplayWnd>(nZone);
        if (!spDisplay->CreateParked(GetHwnd())) {
            spDisplay.reset();
            return nullptr;
        }
    }
    return spDisplay->GetHwnd();
}

// The current zone's display goes to the first attached window. The displays of the other zones,
// and the current one too when the list is empty, are sent a release and so return to their
// parking window.
void CMainUIWnd::ReattachDisplayWindows()
{
    const CHVPlayerCore* pPlayer = GetPlayerCore();
    if (!pPlayer)
        return;
    const int nCurrent = pPlayer->GetCurrentZone();
    for (int nZone = 0; nZone < pPlayer->GetZoneCount(); ++nZone) {
        const HWND hEngine = pPlayer->GetZoneEngineWindow(nZone, 0);
        if (!hEngine)
            continue;
        if (nZone == nCurrent && !m_aDisplayWindows.empty()) {
            ::SendMessageW(hEngine, kDisplayTake, reinterpret_cast<WPARAM>(m_aDisplayWindows[0].first),
                           reinterpret_cast<LPARAM>(m_aDisplayWindows[0].second));
        } else {
            ::SendMessageW(hEngine, kDisplayRelease, 0, 0);
        }
        if (nZone == nCurrent) {
            UpdatePlaybackDisplayPage();
            PostHVCommandArgs(kHVCDisplayWindowChanged,
                              m_aDisplayWindows.empty() ? 0 : reinterpret_cast<intptr_t>(m_aDisplayWindows[0].first));
        }
    }
}

// Keeps the display page in step with playback. If the zone is active and the page is the first
// display window, it stays; if the zone is active and nothing is attached, the page is opened.
// Otherwise, with an inactive zone or another window in front, the page is removed. A result of 0
// means that shutdown has begun, or that the action window or the hook that finds the page is
// missing.
int CMainUIWnd::UpdatePlaybackDisplayPage()
{
    const SMainUIActionWindowHooks& hooks = g_actionWindowHooks;
    if (CHVShutdownHelper::IsShuttingDown() || !GetActionWindows() || !hooks.fnFindDisplayPage)
        return 0;
    const HWND hPage = hooks.fnFindDisplayPage();
    const CHVPlayerCore* pPlayer = GetPlayerCore();
    const CPlayerZone* pZone = pPlayer ? pPlayer->GetZone(pPlayer->GetCurrentZone()) : nullptr;
    if (pZone && pZone->IsActive()) {
        if (hPage && !m_aDisplayWindows.empty() && m_aDisplayWindows[0].first == hPage)
            return 1;
        if (m_aDisplayWindows.empty()) {
            if (hooks.fnShowDisplayPage)
                hooks.fnShowDisplayPage();
            return 1;
        }
    }
    if (hPage && hooks.fnRemoveDisplayPage)
        hooks.fnRemoveDisplayPage();
    return 1;
}

void CMainUIWnd::RefreshActionWindow()
{
    if (GetActionWindows() && g_actionWindowHooks.fnRefresh)
        g_actionWindowHooks.fnRefresh();
}

SMainUISplitViews CMainUIWnd::GetSplitViews() const
{
    if (m_fnSplitViews)
        return m_fnSplitViews();
    SMainUISplitViews views;
    const CHVUICore* pUICore = GetUICore();
    if (!pUICore)
        return views;
    for (const auto& spTab : pUICore->GetViewTabs())
        views.ahAllViews.push_back(spTab->GetCurrentViewWindow());
    const std::vector<CHVSplitGroup>& aGroups = pUICore->GetSplitGroups();
    // Without split groups each view is a group of its own: views A and B give the groups {A} and
    // {B}, both with current index 0.
    if (aGroups.empty()) {
        views.ahGroupViews = views.ahAllViews;
        for (const HWND hView : views.ahAllViews) {
            views.aahGroupTabs.push_back({hView});
            views.anGroupCurrent.push_back(0);
        }
        return views;
    }
    views.bSideBySide = pUICore->GetSplitOrientation() == 1;
    for (const CHVSplitGroup& group : aGroups) {
        // A current index outside the group gives a null view and -1: with three tabs, 0 to 2 are
        // valid and 3 is not.
        const bool bHasCurrent = group.nCurrent >= 0 && group.nCurrent < static_cast<int>(group.aTabIds.size());
        const CHVViewTab* pTab = bHasCurrent ? pUICore->FindViewTab(group.aTabIds[static_cast<size_t>(group.nCurrent)])
                                             : nullptr;
        views.ahGroupViews.push_back(pTab ? pTab->GetCurrentViewWindow() : nullptr);
        std::vector<HWND> ahTabs;
        for (const int nId : group.aTabIds) {
            const CHVViewTab* pGroupTab = pUICore->FindViewTab(nId);
            ahTabs.push_back(pGroupTab ? pGroupTab->GetCurrentViewWindow() : nullptr);
        }
        views.aahGroupTabs.push_back(std::move(ahTabs));
        views.anGroupCurrent.push_back(bHasCurrent ? group.nCurrent : -1);
    }
    return views;
}

// A value of -1 marks a free direction, so 300 by -1 is fixed in width alone and still counts as a
// fixed size here.
bool CMainUIWnd::HasFixedSize()
{
    const SIZE size = m_spHelper ? m_spHelper->GetFixedSize() : SIZE{-1, -1};
    return size.cx != -1 || size.cy != -1;
}

bool CMainUIWnd::HasFixedWidth()
{
    return m_spHelper && m_spHelper->GetFixedSize().cx != -1;
}

bool CMainUIWnd::HasFixedHeight()
{
    return m_spHelper && m_spHelper->GetFixedSize().cy != -1;
}

RECT CMainUIWnd::GetFrameInnerRect(const RECT& rcClient)
{
    return m_spHelper ? m_spHelper->GetFrameInsets(rcClient) : RECT{};
}

// One free direction is enough, so a frame of fixed width can still be resized in height. A
// maximised frame cannot be resized, nor can any frame in the mode kModeDivantaBase.
bool CMainUIWnd::CanResizeFrame()
{
    const HWND hParent = GetHwnd() ? ::GetParent(GetHwnd()) : nullptr;
    const bool bFree = !HasFixedWidth() || !HasFixedHeight();
    return bFree && !(hParent && ::IsZoomed(hParent)) && NormalizeUIMode(GetUIMode()) != kModeDivantaBase;
}

CWString CMainUIWnd::ReadMUIString(const CWString& strName, const CWString& strDefault)
{
    CSettingsKey key;
    OpenSettingsKey(kMUIKey, key);
    return key.ReadString(strName, strDefault);
}

// The default goes through text and back: with no stored value, a default of 5 is read as "5" and
// parsed to 5.
int CMainUIWnd::ReadMUIInt(const CWString& strName, int nDefault)
{
    return ParseLeadingInt(ReadMUIString(strName, IntToText(nDefault)).View());
}

void CMainUIWnd::WriteMUIString(const CWString& strName, const CWString& strValue, bool bRelayout)
{
    CSettingsKey key;
    OpenSettingsKey(kMUIKey, key, kSettingsCreate);
    // Writing an unchanged value does nothing, so no layout follows. The existence test is needed
    // because reading a missing value gives the empty default, which would look equal to an empty
    // new value.
    if (key.ValueExists(strName) >= 0 && key.ReadString(strName, CWString()) == strValue)
        return;
    key.WriteString(strName, strValue);
    if (bRelayout)
        RequestLayout();
}

void CMainUIWnd::WriteMUIInt(const CWString& strName, int nValue, bool bRelayout)
{
    WriteMUIString(strName, IntToText(nValue), bRelayout);
}

CWString CMainUIWnd::GetStatusText() const
{
    const IMainUIStatusText* pStatus = m_spHelper ? m_spHelper->GetStatusBarText() : nullptr;
    return pStatus ? pStatus->GetStatusText() : CWString();
}

int CMainUIWnd::GetUIMode()
{
    const CHVUICore* pUICore = GetUICore();
    return pUICore ? pUICore->GetMode() : kUIModeUnset;
}

CWString CMainUIWnd::GetSkinFamily()
{
    const CVXSkinning* pSkinning = GetSkinning(false);
    return pSkinning ? CWString(pSkinning->GetFamilyName()) : CWString();
}

HWND CMainUIWnd::GetTree()
{
    return m_spHelper->GetTree();
}

HWND CMainUIWnd::GetActionWindows()
{
    return m_spHelper->GetActionWindows();
}

HWND CMainUIWnd::GetPlayerBar()
{
    return m_spHelper->GetPlayerBar();
}

HWND CMainUIWnd::GetLeftBorder()
{
    return m_spHelper->GetLeftBorder();
}

HWND CMainUIWnd::GetRightBorder()
{
    return m_spHelper->GetRightBorder();
}

HWND CMainUIWnd::GetStatusBar()
{
    return m_spHelper->GetStatusBar();
}

HWND CMainUIWnd::GetFullScreenContainer()
{
    return GetUIModeWindows().GetFullScreenContainer(GetHwnd());
}

HWND CMainUIWnd::GetPlaybackDisplay()
{
    return m_spHelper->GetPlaybackDisplay();
}

// A null handle, or a window without a registered object, gives 0 by 0.
SIZE CMainUIWnd::GetIdealSize(HWND hWnd)
{
    VXBasicWnd* pWnd = hWnd ? VXWndRef::FromHwnd(hWnd).GetRegisteredWnd() : nullptr;
    if (!pWnd)
        return SIZE{0, 0};
    const VXSize size = pWnd->GetIdealSize();
    return SIZE{size.cx, size.cy};
}

int CMainUIWnd::GetActionWindowsPreferredHeight()
{
    return GetIdealSize(GetActionWindows()).cy;
}

SIZE CMainUIWnd::GetSkinItemSize(const CWString& strSection, const CWString& strItem)
{
    const CVXSkinning* pSkinning = GetSkinning(false);
    const CVXSkinItem* pItem = pSkinning ? pSkinning->GetItem(strSection.View(), strItem.View()) : nullptr;
    return pItem ? pItem->GetSize() : SIZE{0, 0};
}

bool CMainUIWnd::AreFramePartsShown()
{
    return m_spHelper->IsPlayerBarShown();
}

CPaneLayout* CMainUIWnd::CreateViewArea(CPaneLayout& root)
{
    return m_spHelper->LayoutViews(root);
}

void CMainUIWnd::AddFramePanes(CPaneLayout& root, RECT& rcInsets)
{
    m_spHelper->LayoutFrameParts(root, rcInsets);
}

void CMainUIWnd::ComputeFrameInsets(RECT& rcInsets)
{
    m_spHelper->GetFrameSizes(rcInsets);
}

int CMainUIWnd::BuildBaseLayout(CPaneLayout& root)
{
    return m_spHelper->Layout(root);
}

namespace {

FFamilyWindowMaker& FamilyWindowMaker()
{
    static FFamilyWindowMaker s_fnMaker;
    return s_fnMaker;
}

} // namespace

void SetFamilyWindowMaker(FFamilyWindowMaker fnMaker)
{
    FamilyWindowMaker() = std::move(fnMaker);
}

// Returns a bare handle while the object stays with this window: in m_aspFamilyWindows, or for the
// logo in m_spLogo, which keeps one at a time, so a new logo replaces the old. Null means that
// there is no maker or that the window could not be made.
HWND CMainUIWnd::CreateFamilyWindow(EFamilyWindow eWindow)
{
    if (eWindow != EFamilyWindow::Logo) {
        const FFamilyWindowMaker& fnMaker = FamilyWindowMaker();
        VXWndPtr<VXWnd> spWindow = fnMaker ? fnMaker(eWindow, VXWndRef::FromHwnd(GetHwnd()),
                                                     m_spHelper ? m_spHelper->GetMenuBarWnd() : nullptr)
                                           : nullptr;
        if (!spWindow)
            return nullptr;
        // Windows the helper dropped are gone; their objects go with the next one made.
        std::erase_if(m_aspFamilyWindows, [](const VXWndPtr<VXWnd>& sp) { return !sp->GetHwnd(); });
        const HWND hWindow = spWindow->GetHwnd();
        m_aspFamilyWindows.push_back(std::move(spWindow));
        return hWindow;
    }
    auto spLogo = MakeVXWnd<CLogoWnd>();
    if (!spLogo->CreateLogo(VXWndRef::FromHwnd(GetHwnd())))
        return nullptr;
    const HWND hLogo = spLogo->GetHwnd();
    m_spLogo.reset(spLogo.release());
    return hLogo;
}

bool CMainUIWnd::IsAutoSizeTree()
{
    return GetSettingsHelper().GetInt(kSettingAutoSizeTree) != 0;
}

void CMainUIWnd::OnTimer(UINT_PTR nId)
{
    if (nId == kMainUIFullScreenTimer && m_spHelper)
        m_spHelper->OnFullScreenTimer(false);
    VXLayoutWnd::OnTimer(nId);
}

void CMainUIWnd::OnPaintDC(PAINTSTRUCT* pPaint)
{
    if (!m_spLayout)
        return;
    RECT rc{};
    ::GetClientRect(GetHwnd(), &rc);
    // The window's background under the layout: what the panes leave (the splitters between
    // them) shows the window's face.
    FillRect(pPaint->hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    m_spLayout->Paint(pPaint->hdc, rc);
}

LRESULT CMainUIWnd::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    switch (static_cast<int>(wParam)) {
    case HVC_NOTIFY_PLAYER: {
        // Bit 0 of the notice: the player's state changed.
        const CHVPlayerCore* pPlayer = GetPlayerCore();
        // Only the lowest bit counts: 5 passes and 4 does not.
        if ((lParam & 0x00FFFFFF & 1) && pPlayer && pPlayer->GetZone(pPlayer->GetCurrentZone()))
            UpdatePlaybackDisplayPage();
        return 0;
    }
    case kHVCUIModeChanged:
        // The panes are hidden before the model is cleared, while the layout still lists them.
        if (m_spLayout) {
            m_spLayout->ShowAll(false);
            m_spLayout->Clear();
            m_spLayout->SetHost(GetHwnd());
        }
        m_spHelper->OnModeChanged();
        return 1;
    case kHVCSkinChanged:
        // The next GetLayout makes a fresh layout; until then OnPaintDC returns without painting.
        m_spLayout.reset();
        m_spHelper->OnSkinChanged();
        if (m_spAppHelper)
            m_spAppHelper->RecreateBars();
        return 1;
    case HVC_RELOAD_UI:
        // The main frame is the window's parent.
        if (!GetHwnd() || !::GetParent(GetHwnd()))
            return 1;
        // The lock joins the skin change, the layout and the size notice in one redraw.
        // RequestLayout only marks the layout as pending here; it runs in UnlockRedraw at the
        // latest, and the refresh is sent once the panes are in place.
        LockRedraw();
        ResetRecentCommands();
        SendHVCommandArgs(kHVCSkinChanged);
        RequestLayout();
        if (CSkinnedMainFrame* pFrame = GetSkinnedMainFrame())
            pFrame->SendSizeNotice();
        UnlockRedraw();
        SendHVCommandArgs(kHVCRefresh);
        return 1;
    default:
        return 0;
    }
}
