/*
 * Connects the main frame with the parts around it through replaceable hooks and a services object
 * whose base class supplies working defaults. Code ranking above the frame installs handlers; the
 * Run functions, the automation getters and the skin maker copy a handler under the mutex and call
 * it after releasing it. The other defaults look up the tools core, UI core, player core or
 * database at the moment of the call and fall back to a neutral answer when it is absent. The
 * services, shortcuts and standby hooks are kept without a lock, so install them before the frame
 * starts asking.
 */
#include "app/frame/FrameServices.h"

#include <mutex>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "app/core/UICore.h"
#include "library/expressions/Expression.h"
#include "library/organise/LibraryServerClient.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/gdi/SysColors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "system/log/LogScope.h"
#include "system/tools/Skinning.h"

namespace {

constexpr const char16_t* kFrameMainUIClass = u"Halvora Main UI";

// The hooks that share one mutex. It protects the stored functions, not the calls made through
// them.
struct SFrameHooks {
    std::mutex mutex;
    FrameShutdownHandler fnShutdown;
    std::function<void()> fnShutdownSettings;
    FrameMessageFilter fnMessageFilter;
    MainFrameSkinMaker fnSkinMaker;
    std::function<int()> fnAutomationCount;
    std::function<LRESULT()> fnAutomationInterface;
};

SFrameHooks& FrameHooks()
{
    // Built on first use, so a hook can be installed even while other static objects are still
    // being initialised.
    static SFrameHooks s_hooks;
    return s_hooks;
}

// Answers whenever no other services object is installed. The two pointers below are borrowed:
// their owner must set them back to null before destroying the object.
IMainFrameServices g_frameDefaultServices;
IMainFrameServices* g_pFrameServices = nullptr;
IHVKeyboardShortcuts* g_pKeyboardShortcuts = nullptr;

CHotKeyHelper* FrameHotKeyHelper()
{
    CHVToolsCore* pTools = GetToolsCore();
    return pTools ? pTools->GetHotKeyHelper() : nullptr;
}

} // namespace

void SetFrameShutdownHandler(FrameShutdownHandler fnHandler)
{
    std::lock_guard lock(FrameHooks().mutex);
    FrameHooks().fnShutdown = std::move(fnHandler);
}

void RunFrameShutdown(const CWString& strReason, bool bEndSession, int nPowerAction)
{
    // The handler runs on a copy with the mutex released. The shutdown normally does not return,
    // so calling it under the lock would leave the mutex held, and a handler that installed or ran
    // another hook would block on it.
    FrameShutdownHandler fnHandler;
    {
        std::lock_guard lock(FrameHooks().mutex);
        fnHandler = FrameHooks().fnShutdown;
    }
    if (!fnHandler) {
        LogLine(eLogGeneral, u"RunFrameShutdown", u"No shutdown installed: %s", strReason);
        return;
    }
    fnHandler(strReason, bEndSession, nPowerAction);
}

void SetFrameShutdownSettingsHandler(std::function<void()> fnHandler)
{
    std::lock_guard lock(FrameHooks().mutex);
    FrameHooks().fnShutdownSettings = std::move(fnHandler);
}

void RunFrameShutdownSettings()
{
    std::function<void()> fnHandler;
    {
        std::lock_guard lock(FrameHooks().mutex);
        fnHandler = FrameHooks().fnShutdownSettings;
    }
    if (fnHandler)
        fnHandler();
}

void SetFrameMessageFilter(FrameMessageFilter fnFilter)
{
    std::lock_guard lock(FrameHooks().mutex);
    FrameHooks().fnMessageFilter = std::move(fnFilter);
}

bool RunFrameMessageFilter(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult)
{
    FrameMessageFilter fnFilter;
    {
        std::lock_guard lock(FrameHooks().mutex);
        fnFilter = FrameHooks().fnMessageFilter;
    }
    // Without a filter the answer is false and nResult keeps the caller's value.
    return fnFilter && fnFilter(hWnd, nMessage, wParam, lParam, nResult);
}

void SetFrameAutomationHooks(std::function<int()> fnObjectCount, std::function<LRESULT()> fnInterface)
{
    // Both hooks change under one lock, and the two getters below each copy just the one they
    // need.
    std::lock_guard lock(FrameHooks().mutex);
    FrameHooks().fnAutomationCount = std::move(fnObjectCount);
    FrameHooks().fnAutomationInterface = std::move(fnInterface);
}

int IMainFrameServices::GetAutomationObjectCount()
{
    std::function<int()> fnCount;
    {
        std::lock_guard lock(FrameHooks().mutex);
        fnCount = FrameHooks().fnAutomationCount;
    }
    return fnCount ? fnCount() : 0;
}

LRESULT IMainFrameServices::GetAutomationInterface()
{
    std::function<LRESULT()> fnInterface;
    {
        std::lock_guard lock(FrameHooks().mutex);
        fnInterface = FrameHooks().fnAutomationInterface;
    }
    return fnInterface ? fnInterface() : 0;
}

bool IMainFrameServices::StopToolsForExit(bool bAsk)
{
    CHVToolsCore* pTools = GetToolsCore();
    // Without a tools core there is nothing to stop, so the exit may go on.
    return !pTools || pTools->StopTools(kStopToolsExit, bAsk);
}

HWND IMainFrameServices::CreateMainUIWindow(HWND hFrame)
{
    WNDCLASSW wc{};
    // The window class is registered on the first call; later calls find it and go straight to
    // creating the window.
    if (!GetClassInfoW(nullptr, kFrameMainUIClass, &wc)) {
        wc.lpfnWndProc = DefWindowProcW;
        // A system colour given as a class brush is its index plus one, which keeps index 0
        // distinct from a null brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
        wc.lpszClassName = kFrameMainUIClass;
        if (!RegisterClassW(&wc))
            return nullptr;
    }
    RECT rc{};
    GetClientRect(hFrame, &rc);
    // A client rectangle starts at 0,0, so its right and bottom serve directly as width and
    // height.
    return CreateWindowExW(0, kFrameMainUIClass, u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, rc.right,
                           rc.bottom, hFrame, nullptr, nullptr, nullptr);
}

void IMainFrameServices::LayoutMainUIWindow(HWND hFrame, HWND hMainUI)
{
    RECT rc{};
    GetClientRect(hFrame, &rc);
    MoveWindow(hMainUI, 0, 0, rc.right, rc.bottom, TRUE);
}

void SetKeyboardShortcuts(IHVKeyboardShortcuts* pShortcuts)
{
    g_pKeyboardShortcuts = pShortcuts;
}

IHVKeyboardShortcuts* GetKeyboardShortcuts()
{
    return g_pKeyboardShortcuts;
}

bool IMainFrameServices::IsModalPopupShowing()
{
    return g_pKeyboardShortcuts && g_pKeyboardShortcuts->IsModalPopupShowing();
}

bool IMainFrameServices::IsFocusInEditField()
{
    return g_pKeyboardShortcuts && g_pKeyboardShortcuts->IsTextInputFocused();
}

bool IMainFrameServices::IsFocusInForeignControl()
{
    return g_pKeyboardShortcuts && g_pKeyboardShortcuts->IsForeignControlFocused();
}

bool IMainFrameServices::RunHotKey(int nId)
{
    CHotKeyHelper* pHelper = FrameHotKeyHelper();
    return pHelper && pHelper->ProcessHotKey(nId);
}

bool IMainFrameServices::RunGlobalShortcut(int nIndex)
{
    return g_pKeyboardShortcuts && g_pKeyboardShortcuts->RunGlobalShortcut(nIndex);
}

LRESULT IMainFrameServices::MapAppCommand(LPARAM lParam)
{
    CHotKeyHelper* pHelper = FrameHotKeyHelper();
    // The tests run in this order so that no command is processed while app commands are off. The
    // result is 1 only when the helper exists, is on and handled the command.
    return pHelper && pHelper->AreAppCommandsOn() && pHelper->ProcessAppCommand(lParam) ? 1 : 0;
}

void IMainFrameServices::ExecuteSkinCommand(const CWString& strCommand)
{
    CHVUICore* pUICore = GetUICore();
    // The UI core and its skin mini player can each be missing; in both cases the command is
    // dropped silently.
    if (IHVSkinMiniPlayer* pPlayer = pUICore ? pUICore->GetSkinMiniPlayer() : nullptr)
        pPlayer->ExecuteSkinCommand(strCommand);
}

void IMainFrameServices::LeaveSkinMode()
{
    CHVUICore* pUICore = GetUICore();
    if (IHVSkinMiniPlayer* pPlayer = pUICore ? pUICore->GetSkinMiniPlayer() : nullptr)
        pPlayer->LeaveSkinMode();
}

void IMainFrameServices::RefreshZoneColors()
{
    // The zones take their colours from the skin; without one there is nothing new to take.
    CHVPlayerCore* pPlayer = GetPlayerCore();
    if (pPlayer && GetSkinning(false))
        (void)pPlayer->UpdateZoneDisplays();
}

bool IMainFrameServices::GetNowPlayingTip(CWString& strTip)
{
    CHVPlayerCore* pPlayer = GetPlayerCore();
    // No player core leaves the zone null, so the single test below covers a missing player as
    // well as a missing zone.
    CPlayerZone* pZone = pPlayer ? pPlayer->GetZone(pPlayer->GetCurrentZone()) : nullptr;
    HVDB* pDatabase = GetHVDB();
    if (!pZone || !pDatabase)
        return false;
    CNowPlayingState& nowPlaying = pZone->GetNowPlaying();
    CMediaFile* pFile = nowPlaying.GetAudibleRecord(true);
    if (!pFile)
        return false;
    // The bracketed fields are filled from the file, with the zone's status text appended: a file
    // with artist A, album B and name C, while the status is S, gives "A - B - C - S". On the
    // false returns strTip is left unchanged.
    CExpression expression(pDatabase, u"[Artist] - [Album] - [Name] - " + nowPlaying.statusText);
    strTip = expression.Evaluate(pFile);
    return true;
}

CWString IMainFrameServices::GetLibraryServerName()
{
    HVDB* pDatabase = GetHVDB();
    // The client is fetched only after IsServerClient has confirmed there is one, as its result is
    // used without a null test.
    if (!pDatabase || !pDatabase->IsServerClient())
        return CWString();
    return pDatabase->GetServerClient()->GetServerAddress();
}

bool IMainFrameServices::IsPartyModeOn()
{
    HVDB* pDatabase = GetHVDB();
    // Rights are asked of a loaded library only; before that the answer is false.
    return pDatabase && pDatabase->IsLoaded() && pDatabase->IsPartyMode();
}

CWString IMainFrameServices::GetCurrentLibraryName()
{
    HVDB* pDatabase = GetHVDB();
    return pDatabase && pDatabase->IsLoaded() ? pDatabase->GetLibraryName() : CWString();
}

namespace {

SStandbyHooks& StandbyHooks()
{
    static SStandbyHooks s_hooks;
    return s_hooks;
}

} // namespace

void SetStandbyHooks(SStandbyHooks hooks)
{
    // Replaces both hooks together, so a default-constructed SStandbyHooks brings back the answers
    // -1 and 0.
    StandbyHooks() = std::move(hooks);
}

int64_t IMainFrameServices::GetMsUntilNextRecording()
{
    // -1 rather than 0 marks the absence of an answer, since 0 would mean a recording due now.
    return StandbyHooks().fnMsUntilNextRecording ? StandbyHooks().fnMsUntilNextRecording() : -1;
}

int IMainFrameServices::SetWakeTimer(int64_t nMs)
{
    return StandbyHooks().fnSetWakeTimer ? StandbyHooks().fnSetWakeTimer(nMs) : 0;
}

void SetMainFrameServices(IMainFrameServices* pServices)
{
    g_pFrameServices = pServices;
}

IMainFrameServices& GetMainFrameServices()
{
    // Looked up on each call, so a reference kept by a caller does not follow a later
    // SetMainFrameServices.
    return g_pFrameServices ? *g_pFrameServices : g_frameDefaultServices;
}

void IMainFrameSkin::ShowFrame(HWND hFrame, int nShowCmd, const CWString& /*strPlacement*/, bool bUpdate, int /*cx*/,
                               int /*cy*/)
{
    ShowWindow(hFrame, nShowCmd);
    // Paints the invalid area at once instead of waiting for the message loop to reach it.
    if (bUpdate)
        UpdateWindow(hFrame);
}

void SetMainFrameSkinMaker(MainFrameSkinMaker fnMaker)
{
    std::lock_guard lock(FrameHooks().mutex);
    FrameHooks().fnSkinMaker = std::move(fnMaker);
}

std::unique_ptr<IMainFrameSkin> MakeMainFrameSkin()
{
    MainFrameSkinMaker fnMaker;
    {
        std::lock_guard lock(FrameHooks().mutex);
        fnMaker = FrameHooks().fnSkinMaker;
    }
    std::unique_ptr<IMainFrameSkin> spSkin = fnMaker ? fnMaker() : nullptr;
    // A maker that returns null is treated like no maker, so the caller always gets an object. The
    // explicit move is needed because a conditional expression does not move a local by itself.
    return spSkin ? std::move(spSkin) : std::make_unique<IMainFrameSkin>();
}
