/*
 * Moves the UI core from one mode to another and keeps the frame's size, the screen resolution and
 * the detached displays in step. SetMode turns a request into a concrete mode, saves the placement
 * of the mode being left and runs EnterTarget under the redraw lock. EnterTarget stores the new
 * mode before it calls ApplyMode or ApplyWindowState, because these read the mode from the core.
 * Several switches pass through the standard mode by calling SetMode again, so SetMode must stay
 * re-entrant. The m_bResolutionSwitched flag links entering a full-screen mode with the restoring
 * work on the way out.
 */
#include "ui/main/uicore/UIModes.h"

#include <algorithm>
#include <vector>

#include "app/core/HVCore.h"
#include "app/frame/FramePlacement.h"
#include "core/NumberText.h"
#include "library/storage/MediaFile.h"
#include "platform/base/Time.h"
#include "platform/window/Message.h"
#include "platform/window/Placement.h"
#include "platform/window/Window.h"
#include "playback/zones/PlaybackUsage.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/ZoneServices.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/modules/IPlaybackEngine.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "system/window/MonitorList.h"
#include "ui/main/uicore/UICoreWindows.h"
#include "ui/main/uicore/ViewTabs.h"
#include "ui/skins/selection/SkinSelection.h"

namespace {

constexpr char16_t kLastUIModeName[] = u"Last UI Mode";
constexpr char16_t kDisplayViewWindowedName[] = u"UI Core - Display View Windowed";
constexpr char16_t kDetachedDisplayWindowedName[] = u"UI Core - Detached Display Windowed";
constexpr int kRestoreWindowCommand = 30004;
constexpr int kUIModeChangedNotice = 34010;
constexpr int kFocusViewCommand = 33003;
constexpr int kStopZoneCommand = 10039;
constexpr int kApplyUIModeCommand = 22009;
// Messages to a zone's detached display; the two-word block's address goes in wParam.
constexpr UINT kDisplayQueryState = WM_USER + 5;
constexpr UINT kDisplaySetState = WM_USER + 4;

HWND FrameWindow()
{
    return GetCommandFrameWindow();
}

// A negative zone number means the current zone. The result is null while there is no player.
CPlayerZone* FindZone(int nZone)
{
    CHVPlayerCore* pPlayer = GetPlayerCore();
    if (!pPlayer)
        return nullptr;
    return pPlayer->GetZone(nZone < 0 ? pPlayer->GetCurrentZone() : nZone);
}

// A gap anywhere in the chain of zone, engine and window gives null, and so does a handle whose
// window is already destroyed. Callers need to test only the result.
HWND ZoneDisplayWindow(int nZone)
{
    CPlayerZone* pZone = FindZone(nZone);
    VXPlaybackEngine* pEngine = pZone ? pZone->GetPlaybackEngine(false) : nullptr;
    const HWND hWnd = pEngine ? pEngine->GetWindow(0) : nullptr;
    return hWnd && IsWindow(hWnd) ? hWnd : nullptr;
}

// The chosen mini-view skin; the built-in "Slim" is the slim view.
CWString MiniViewSkin()
{
    return GetCurrentSkinPath(eSkinKindMini);
}

int NextBaseMode(int nCurrent)
{
    const int nBase = NormalizeUIMode(nCurrent);
    // Steps 0, 1, 2, 3 and back to 0; a mode outside the four bases also goes to 0.
    return nBase >= 0 && nBase < 3 ? nBase + 1 : 0;
}

} // namespace

CDisplayOptions ReadDisplayOptions(int nZone)
{
    if (nZone < 0) {
        const CHVPlayerCore* pPlayer = GetPlayerCore();
        // A player whose current zone is negative reads zone 0's values.
        nZone = pPlayer ? std::max(pPlayer->GetCurrentZone(), 0) : 0;
    }
    CDisplayOptions options;
    options.nZone = nZone;
    options.strFullScreenResolution = Translate(u"Desktop Resolution");
    CSettingsKey key;
    if (!OpenSettingsKey(u"Playback Engine\\Display Options", key))
        return options;
    // Each zone keeps its own copy of the values (the first zone the plain names).
    options.nFullScreenMonitor = key.ReadInt(u"Full Screen Monitor (1)", -1, 0, nZone);
    options.nWindowedAlwaysOnTop = key.ReadInt(u"Windowed Always On Top", 1, 0, nZone);
    options.strFullScreenResolution = key.ReadString(u"Full Screen Resolution", options.strFullScreenResolution, 0,
                                                     nZone);
    return options;
}

CWString GetUIModeName(int nMode)
{
    const int nBase = NormalizeUIMode(nMode);
    if (nBase < 0 || nBase > 3)
        return Translate(u"Unknown UI Mode");
    return GetProductText(nBase, true);
}

int GetZoneDisplayState(int nZone, int* pFullScreen)
{
    if (pFullScreen)
        *pFullScreen = 0;
    const HWND hDisplay = ZoneDisplayWindow(nZone);
    if (!hDisplay)
        return 0;
    // The display answers by writing into this block, so the message has to be sent, not posted,
    // while the array is on the stack. A first word of 3 means full screen, 1 means not shown, and
    // any other value counts as shown in a window.
    int32_t aBlock[2] = {0, 1};
    SendMessageW(hDisplay, kDisplayQueryState, reinterpret_cast<WPARAM>(aBlock), 0);
    if (pFullScreen)
        *pFullScreen = aBlock[0] == 3 ? 1 : 0;
    return aBlock[0] != 1 ? 1 : 0;
}

// Returns the display's answer when a detached display took the request, 1 when the mode already
// held, and otherwise EnterTarget's result. pChanged is left untouched in the first case. It is 1
// after any attempted switch, even when the skin player failed to open and the result is 0.
int CHVUIModes::SetMode(CHVUICore& core, int nMode, int* pChanged, int nToggle, int nNoRefresh, int nZone)
{
    CLogScope scope(eLogGeneral, u"CHVUICore::SetMode");
    scope.Log(u"Setting UI mode: %d", nMode);
    const int nCurrent = core.GetMode();
    int nTarget = nMode;
    LRESULT nDisplayAnswer = 0;
    if (!ResolveTarget(core, nMode, nToggle, nZone, nTarget, nDisplayAnswer))
        return static_cast<int>(nDisplayAnswer);
    if (nTarget == kUIModeDivanta && !GetUIModeWindows().OffersDivanta()) {
        // Without the full-screen interface the request stays where it was, or starts standard.
        const CWString strText = CWString::FormatNew(Translate(u"%s is not built yet").GetString(),
                                                     GetUIModeName(3).GetString());
        scope.Log(u"%s", strText.GetString());
        GetMainUIWindowHost().SetStatusText(strText);
        // Keeping the current mode leads into the unchanged branch below. From the unset mode or
        // Divanta there is nothing to stay in, so the standard mode is entered.
        nTarget = nCurrent == kUIModeUnset || nCurrent == kUIModeDivanta ? kUIModeStandard : nCurrent;
    }

    if (nTarget == nCurrent) {
        if (pChanged)
            *pChanged = 0;
        // Asking for the current mode still applies the resolution and frame rectangle again, so
        // display options read there take effect.
        ApplyWindowState(core, true);
        return 1;
    }
    // The placement name is made from the core's mode, so this has to run before EnterTarget
    // stores the new one. Otherwise the old mode's frame would be saved under the new mode's name.
    SavePlacement(core);
    // A nested switch to standard at the start of EnterTarget still sees the old mode and stores
    // the same value here. Going from the slim view to the skin player thus leaves the slim view
    // as the previous mode.
    core.StorePreviousMode(nCurrent);
    core.StoreModeChangeTick(GetTickCount64());

    IMainUIWindowHost& host = GetMainUIWindowHost();
    // Nested SetMode calls lock again inside this lock, so the window stays hidden and is laid out
    // once, at this outermost unlock.
    host.LockRedraw();
    const int nResult = EnterTarget(core, nTarget, nCurrent, nNoRefresh);
    // Runs after EnterTarget because the check for a picture still on show reads the new mode from
    // the core.
    StopPicturesLeftBehind(core, nTarget, nCurrent);
    host.UnlockRedraw();
    if (pChanged)
        *pChanged = 1;
    return nResult;
}

// Turns a request into a concrete mode: negative numbers are relative requests, 0 to 3 are base
// modes, and other values stand for themselves. Returns false when a detached display handled the
// request instead; nResult then holds its answer and the mode must not change.
bool CHVUIModes::ResolveTarget(CHVUICore& core, int nMode, int nToggle, int nZone, int& nTarget, LRESULT& nResult)
{
    const int nCurrent = core.GetMode();
    switch (nMode) {
    case -3:
        nTarget = nCurrent;
        break;
    case -1:
        nTarget = NextBaseMode(nCurrent);
        break;
    case -4:
        nTarget = g_PreferencesKey.ReadInt(kLastUIModeName, kUIModeStandard);
        // Starting in a stored hidden mode would leave the user without a frame, so hidden and
        // unset become standard.
        if (nTarget == kUIModeHidden || nTarget == kUIModeUnset)
            nTarget = kUIModeStandard;
        break;
    case -2:
    case -5:
    case -6:
    case -7: {
        int nFullScreen = 0;
        if (GetZoneDisplayState(nZone, &nFullScreen)) {
            // For a detached display, -2 only leaves full screen: a windowed one is sent its state
            // without a change. The other three requests flip between windowed and full screen.
            nResult = nMode == -2 ? ToggleZoneDisplay(core, nZone, 0, nFullScreen != 0)
                                  : ToggleZoneDisplay(core, nZone, nFullScreen ? 0 : 1, true);
            return false;
        }
        // From the display view, -6 goes to standard, -5 to Divanta, and -2 and -7 to the last
        // layout mode. A display view opened from the slim view therefore returns to the slim view
        // on -7.
        if (nCurrent == kUIModeDisplayWindowed || nCurrent == kUIModeDisplayFullScreen)
            nTarget = nMode == -6 ? kUIModeStandard : nMode == -5 ? kUIModeDivanta : core.GetLastLayoutMode();
        else if (nCurrent == kUIModeDivanta)
            nTarget = nMode == -7 ? 2 : kUIModeStandard;
        else
            nTarget = nMode == -2 ? nCurrent : 2;
        break;
    }
    default:
        nTarget = nMode;
        break;
    }
    nTarget = ResolveBaseMode(nTarget, nCurrent);
    // Asking again for the mode in use goes back to the previous one. Two mini views in a row
    // would only swap with each other, so that pair leads to standard; standard itself does not
    // toggle.
    if (nToggle && nTarget != kUIModeStandard && nTarget == nCurrent) {
        const int nPrevious = core.GetPreviousMode();
        const bool bBetweenMiniViews = (nTarget == kUIModeSlimView && nPrevious == kUIModeSkinPlayer) ||
                                       (nTarget == kUIModeSkinPlayer && nPrevious == kUIModeSlimView);
        nTarget = bBetweenMiniViews ? kUIModeStandard : nPrevious;
    }
    return true;
}

int CHVUIModes::ResolveBaseMode(int nTarget, int nCurrent)
{
    switch (nTarget) {
    case 0:
        return kUIModeStandard;
    case 1:
        return MiniViewSkin().CompareNoCase(kSlimSkinPath) == 0 ? kUIModeSlimView : kUIModeSkinPlayer;
    case 2: {
        int nWindowed = g_PreferencesKey.ReadInt(kDisplayViewWindowedName, 1);
        const HWND hFrame = FrameWindow();
        // A maximised frame turns the stored windowed choice into full screen. Coming from Divanta
        // or the full-screen display view, the stored choice stands.
        if (hFrame && IsZoomed(hFrame) && nCurrent != kUIModeDivanta && nCurrent != kUIModeDisplayFullScreen)
            nWindowed = 0;
        return nWindowed ? kUIModeDisplayWindowed : kUIModeDisplayFullScreen;
    }
    case 3:
        return kUIModeDivanta;
    default:
        return nTarget;
    }
}

int CHVUIModes::EnterTarget(CHVUICore& core, int nTarget, int nCurrent, int nNoRefresh)
{
    const HWND hFrame = FrameWindow();
    const bool bFromStandard = nCurrent == kUIModeStandard || nCurrent == kUIModeUnset;
    switch (nTarget) {
    case kUIModeSkinPlayer: {
        if (!bFromStandard)
            SetMode(core, kUIModeStandard, nullptr, 0, nNoRefresh, -1);
        // Stored before the skin is opened, so that the way back after a failure sees a real
        // change of mode. If the core still said standard, the nested SetMode would take its
        // unchanged branch and skip ApplyMode.
        core.StoreMode(nTarget);
        core.StoreLastLayoutMode(nTarget);
        if (hFrame)
            ShowWindow(hFrame, SW_MINIMIZE);
        if (GetUIModeWindows().OpenSkinPlayer()) {
            if (hFrame)
                SendMessageW(hFrame, WM_HVCOMMAND, kRestoreWindowCommand, 0);
            SendHVCommandArgs(kUIModeChangedNotice, nTarget);
            return 1;
        }
        if (hFrame)
            ShowWindow(hFrame, SW_RESTORE);
        SetMode(core, kUIModeStandard, nullptr, 0, 0, -1);
        return 0;
    }
    case kUIModeSlimView:
        if (!bFromStandard)
            SetMode(core, kUIModeStandard, nullptr, 0, nNoRefresh, -1);
        core.StoreMode(nTarget);
        core.StoreLastLayoutMode(nTarget);
        ApplyMode(core, nNoRefresh);
        return 1;
    case kUIModeDisplayWindowed:
    case kUIModeDisplayFullScreen:
    case kUIModeDivanta:
        // This branch does not call ApplyMode, which is what closes the skin player, so leaving
        // the skin player goes through standard first. The slim view can switch directly.
        if (nCurrent == kUIModeSkinPlayer || nCurrent == kUIModeUnset)
            SetMode(core, kUIModeStandard, nullptr, 0, nNoRefresh, -1);
        core.StoreMode(nTarget);
        // The display view is not recorded as a layout mode, so the last layout still names the
        // mode to return to. Only its windowed or full-screen choice is kept, for the next request
        // for base mode 2.
        if (nTarget == kUIModeDivanta)
            core.StoreLastLayoutMode(nTarget);
        else
            g_PreferencesKey.WriteInt(kDisplayViewWindowedName, nTarget == kUIModeDisplayWindowed ? 1 : 0);
        SendHVCommandArgs(kRestoreWindowCommand, 0);
        SendHVCommandArgs(kUIModeChangedNotice, nTarget);
        UpdateFixedSizePlacement(core);
        ApplyWindowState(core, true);
        GetMainUIWindowHost().RequestLayout();
        return 1;
    case kUIModeHidden:
        if (!bFromStandard)
            SetMode(core, kUIModeStandard, nullptr, 0, nNoRefresh, -1);
        core.StoreMode(nTarget);
        if (hFrame)
            ShowWindow(hFrame, SW_HIDE);
        GetUIModeWindows().RefreshFrameIconAndCaption();
        SendHVCommandArgs(kStopZoneCommand);
        return 1;
    default:
        core.StoreMode(nTarget);
        core.StoreLastLayoutMode(nTarget);
        ApplyMode(core, nNoRefresh);
        return 1;
    }
}

void CHVUIModes::StopPicturesLeftBehind(const CHVUICore& core, int nTarget, int nCurrent)
{
    // Only a switch from the display view to standard or Divanta can leave a picture playing with
    // nothing to show it.
    if ((nTarget != kUIModeStandard && nTarget != kUIModeDivanta) ||
        (nCurrent != kUIModeDisplayWindowed && nCurrent != kUIModeDisplayFullScreen))
        return;
    CPlayerZone* pZone = FindZone(-1);
    CMediaFile* pFile = pZone && pZone->IsActive() ? pZone->GetNowPlayingFile(false) : nullptr;
    if (pFile && pFile->GetString(u"Media Type") == u"Image" && !KeepsPicturesShown(core))
        SendHVCommandArgs(kStopZoneCommand);
}

bool CHVUIModes::KeepsPicturesShown(const CHVUICore& core)
{
    if (core.GetMode() == kUIModeDivanta)
        return GetUIModeWindows().DivantaShowsPictures();
    // Outside Divanta, a view holding exactly one file counts as showing the picture, and so does
    // a detached display of the current zone.
    return GetMainUIWindowHost().GetCurrentViewFileCount() == 1 || GetZoneDisplayState(-1, nullptr) != 0;
}

LRESULT CHVUIModes::ToggleZoneDisplay(CHVUICore& core, int nZone, int nFullScreen, bool bChange)
{
    const HWND hDisplay = ZoneDisplayWindow(nZone);
    if (!hDisplay)
        return 0;
    // The first word carries the request: 1 asks for no change, 2 for a window and 3 for full
    // screen. An nFullScreen of -1 takes the stored choice.
    int32_t aBlock[2] = {1, 1};
    if (nFullScreen == -1)
        nFullScreen = g_PreferencesKey.ReadInt(kDetachedDisplayWindowedName, 1) ? 0 : 1;
    if (bChange) {
        aBlock[0] = nFullScreen ? 3 : 2;
        g_PreferencesKey.WriteInt(kDetachedDisplayWindowedName, nFullScreen ? 0 : 1);
    }
    if (CPlayerZone* pZone = FindZone(nZone))
        pZone->ApplyColors(bChange ? 1 : 0);
    const LRESULT nAnswer = SendMessageW(hDisplay, kDisplaySetState, reinterpret_cast<WPARAM>(aBlock), 0);
    // The block is read again after the message, so a value the display wrote into it counts too.
    // When the display is in use, the main window leaves its own display view for standard.
    if (aBlock[0] != 1 && NormalizeUIMode(core.GetMode()) == 2)
        SetMode(core, 0, nullptr, 0, 0, -1);
    GetMainUIWindowHost().RefreshActionWindow();
    return nAnswer;
}

void CHVUIModes::ApplyMode(CHVUICore& core, int nNoRefresh)
{
    IUIModeWindows& windows = GetUIModeWindows();
    // The skin player and Divanta are taken down before the frame is sized, since the modes that
    // come here use the plain frame. The core must already hold the new mode, which the calls
    // below read.
    windows.CloseSkinPlayer();
    windows.DestroyDivanta();
    UpdateFixedSizePlacement(core);
    ApplyWindowState(core, true);
    const CHVViewTab* pActive = core.GetActiveViewTab();
    if (!nNoRefresh && (!pActive || !pActive->GetCurrentViewWindow()))
        windows.ShowStartView();
    windows.RefreshFrameIconAndCaption();
    const HWND hFrame = FrameWindow();
    // Runs once, in the first call that finds a frame. Later changes of placement come from
    // UpdateFixedSizePlacement and ApplyWindowState.
    if (!core.IsPlacementRestored() && hFrame) {
        core.StorePlacementRestored();
        windows.ShowFrame(hFrame, SW_SHOWNORMAL, GetFramePlacementName(core.GetMode()), true, SIZE{-1, -1});
    }
    if (nNoRefresh)
        return;
    SendHVCommandArgs(kRestoreWindowCommand, 0);
    SendHVCommandArgs(kUIModeChangedNotice, core.GetMode());
    SendHVCommandArgs(HVC_UPDATE_VIEW, 0);
    GetMainUIWindowHost().RequestLayout();
    // Fetched again because the start view and the commands sent above may have changed the active
    // tab.
    pActive = core.GetActiveViewTab();
    HVCommand focus;
    focus.code = kFocusViewCommand;
    focus.withinWindow = pActive ? pActive->GetCurrentViewWindow() : nullptr;
    // Posted, not sent: SetMode still holds the redraw lock at this point, and a hidden window
    // cannot take the focus.
    PostHVCommand(focus);
}

void CHVUIModes::ApplyWindowState(CHVUICore& core, bool bMove)
{
    const int nMode = core.GetMode();
    int nDisplayFullScreen = 0;
    GetZoneDisplayState(-1, &nDisplayFullScreen);
    const bool bWindowed = nMode != kUIModeDisplayFullScreen && !nDisplayFullScreen;
    const HWND hFrame = FrameWindow();
    IUIModeWindows& windows = GetUIModeWindows();
    if (IsFullScreenMode(nMode)) {
        // Set even when the options keep the desktop resolution, because the frame's own placement
        // also has to come back when the mode is left.
        m_bResolutionSwitched = true;
        const CDisplayOptions options = ReadDisplayOptions(-1);
        CMonitorList monitors;
        int nMonitor = options.nFullScreenMonitor;
        // The default of -1, or the index of a monitor since unplugged, falls back to the monitor
        // nearest the frame. Without a frame, the empty rectangle at the origin decides.
        if (nMonitor < 0 || nMonitor >= monitors.GetCount()) {
            RECT rcFrame{};
            if (hFrame)
                GetWindowRect(hFrame, &rcFrame);
            nMonitor = monitors.FindNearest(rcFrame);
        }
        std::vector<int> aParts;
        ParseIntList(aParts, options.strFullScreenResolution, u'x');
        // Only a text of three numbers switches: 1920x1080x32 gives width 1920, height 1080 and
        // depth 32. Other texts pass zeros, which keep the present resolution.
        const bool bThree = aParts.size() == 3;
        windows.SwitchResolution(bThree ? aParts[0] : 0, bThree ? aParts[1] : 0, bThree ? aParts[2] : 0, nMonitor,
                                 bWindowed);
        if (bMove && hFrame && nMonitor >= 0)
            windows.SetFullScreenRect(hFrame, monitors.GetRect(nMonitor, CMonitorList::EArea::Monitor));
        return;
    }
    const bool bWasSwitched = m_bResolutionSwitched;
    if (bWasSwitched) {
        m_bResolutionSwitched = false;
        windows.RestoreResolution();
    }
    // A switch between two modes that are not full screen ends here, so the frame keeps the place
    // the user gave it.
    if (!bWasSwitched || !bMove || !hFrame)
        return;
    SetWindowLongPtrW(hFrame, GWL_STYLE, GetWindowLongPtrW(hFrame, GWL_STYLE) | WS_MAXIMIZEBOX);
    if (nMode == kUIModeDisplayWindowed && IsZoomed(hFrame)) {
        ShowWindow(hFrame, SW_RESTORE);
        return;
    }
    WINDOWPLACEMENT placement{};
    if (!ReadFramePlacement(GetFramePlacementName(nMode), placement))
        return;
    windows.UpdateWindowRegion(hFrame);
    SetWindowPlacement(hFrame, &placement);
    if (IsZoomed(hFrame)) {
        RECT rcFrame{};
        GetWindowRect(hFrame, &rcFrame);
        const POINT& ptMax = placement.ptMaxPosition;
        // A position of (-1, -1) means that none was recorded. A frame stored at (1920, 0) but
        // maximised at (0, 0) is moved to (1920, 0), so it returns to its own monitor.
        if ((ptMax.x != -1 || ptMax.y != -1) && (ptMax.x != rcFrame.left || ptMax.y != rcFrame.top))
            SetWindowPos(hFrame, nullptr, ptMax.x, ptMax.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        windows.ResizeToIdealMaximize(hFrame);
    }
}

void CHVUIModes::UpdateFixedSizePlacement(CHVUICore& core)
{
    const HWND hFrame = FrameWindow();
    if (!hFrame)
        return;
    const int nMode = core.GetMode();
    const SIZE size = GetMainUIWindowHost().GetFixedSize(nMode);
    // A dimension of -1 is free. With (-1, 100) and a client area of 800x600 only the height
    // differs, and ShowFrame gets the size. The flag then tells a later mode without a fixed size
    // to bring back its stored placement, once.
    const bool bFixed = size.cx != -1 || size.cy != -1;
    if (bFixed) {
        RECT rcClient{};
        GetClientRect(hFrame, &rcClient);
        const bool bDiffers = (size.cx != -1 && size.cx != rcClient.right - rcClient.left) ||
                              (size.cy != -1 && size.cy != rcClient.bottom - rcClient.top);
        if (bDiffers) {
            core.StoreFixedSizePlacement(true);
            GetUIModeWindows().ShowFrame(hFrame, SW_SHOWNORMAL, GetFramePlacementName(nMode), false, size);
        }
    } else if (core.HasFixedSizePlacement()) {
        core.StoreFixedSizePlacement(false);
        GetUIModeWindows().ShowFrame(hFrame, SW_SHOWNORMAL, GetFramePlacementName(nMode), false, SIZE{-1, -1});
    }
}

void CHVUIModes::SavePlacement(CHVUICore& core)
{
    const HWND hFrame = FrameWindow();
    if (hFrame)
        (void)SaveFramePlacement(hFrame, GetFramePlacementName(core.GetMode()));
}

bool CHVUIModes::AllowScreenSaver(CHVUICore& core, bool bRecent)
{
    int nDisplayFullScreen = 0;
    GetZoneDisplayState(-1, &nDisplayFullScreen);
    if (core.GetMode() == kUIModeDisplayFullScreen || nDisplayFullScreen)
        return false;
    // With bRecent the screen saver is held back for the first minute after a mode change: 45,000
    // ms is 0.75 minutes and refuses, 90,000 ms is 1.5 and allows.
    const double dMinutes = static_cast<double>(GetTickCount64() - core.GetModeChangeTick()) / 60000.0;
    return !(bRecent && dMinutes <= 1.0);
}

void CHVUIModes::ActivateViewTabOfWindow(CHVUICore& core, HWND hWnd)
{
    CHVViewTabs(core).ActivateViewTabOfWindow(hWnd);
}

void CHVUIModes::ActivateViewTabAtPoint(CHVUICore& core, POINT ptScreen)
{
    CHVViewTabs(core).ActivateViewTabAtPoint(ptScreen);
}

void InstallUICoreOperations()
{
    // Static because the core is given its address, and because the switched-resolution flag has
    // to last from one mode change to the next.
    static CHVUIModes s_modes;
    SetUICoreOperations(&s_modes);
    // A zone's engine takes display colours while the UI shows its display.
    SPlayerZoneServices zoneServices;
    zoneServices.fnIsZoneDisplayShown = [](int nZone) { return GetZoneDisplayState(nZone, nullptr) != 0; };
    AddPlayerZoneServices(std::move(zoneServices));
    // Jumping to the display view after a play starts is not needed while it shows.
    SPlaybackUsageServices usageServices;
    // Asks the core at each call, so the answer follows the mode; without a core the display view
    // counts as not shown.
    usageServices.fnIsDisplayViewShown = [] {
        const CHVUICore* pCore = GetUICore();
        return pCore && NormalizeUIMode(pCore->GetMode()) == kDisplayViewUIMode;
    };
    AddPlaybackUsageServices(std::move(usageServices));
}
