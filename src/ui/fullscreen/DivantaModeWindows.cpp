/*
 * Connects the full-screen interface to the rest of the program: it creates and destroys the
 * container window, switches the display resolution, and routes program commands and playback zone
 * requests into the interface. One CDivantaModeWindows object owns the container and the
 * resolution switcher. The command host and the zone callbacks keep only a reference to that
 * object and look the window up on each call, so they do nothing, or report false, while no
 * container exists. InstallDivanta wires all of this together.
 */
#include "ui/fullscreen/DivantaModeWindows.h"

#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "playback/zones/PlaybackUsage.h"
#include "playback/zones/ZoneServices.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/ProductInfo.h"
#include "ui/fullscreen/ControlSiteManager.h"
#include "ui/fullscreen/DisplayModeSwitcher.h"
#include "ui/fullscreen/DivantaContainerWnd.h"
#include "ui/fullscreen/DivantaOptionsPage.h"
#include "ui/fullscreen/DivantaScreenObjectList.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaWnd.h"
#include "ui/main/commands/GeneralCommandServices.h"

namespace {

constexpr int kModeWindowsApplyUIMode = 22009;
constexpr int kModeWindowsPlayCommand = 10001;
constexpr int kModeWindowsPlayAction = 13;
constexpr int kModeWindowsPlayingNowAction = 29;

// The commands' way into the interface the mode windows show.
class CDivantaCommandHost final : public IDivantaCommandHost {
public:
    explicit CDivantaCommandHost(CDivantaModeWindows& windows) : m_windows(windows) {}
    bool HasContainer() override { return Window() != nullptr; }
    // The locations are the fixed views of the navigation state (1 home, 11 the current level).
    void ShowLocation(int nLocation) override
    {
        if (CDivantaContainerWnd* pContainer = m_windows.GetContainer())
            (void)pContainer->ShowView(nLocation);
    }
    bool CurrentHasOpenedLevels() override { return !GetDivantaCurrentItem().GetPath().IsEmpty(); }
    bool TryOther(bool bKeep) override { return GetDivantaStateHolder().TryOther(Theme(), bKeep ? 1 : 0) != 0; }
    void SwitchToOther() override { (void)GetDivantaStateHolder().SwitchTo(Theme(), true); }
    // The list and button positions it keeps come with the menu list and the buttons.
    void StorePositions() override {}
    // True means that a television level was showing and the action was handed on, not that a
    // recording was planned, since the action's result is dropped.
    bool RecordOnTelevisionLevel() override
    {
        if (!Window() || !GetDivantaCurrentItem().IsTelevisionItem())
            return false;
        (void)Window()->ExecuteMenuAction(eDivantaActionRecord, 0);
        return true;
    }

private:
    // Fetched anew each time and not to be kept, because DestroyDivanta can end the container
    // between two calls.
    CDivantaWnd* Window() const
    {
        CDivantaContainerWnd* pContainer = m_windows.GetContainer();
        return pContainer ? pContainer->GetDivantaWnd() : nullptr;
    }
    CDivantaTheme* Theme() const { return Window() ? &Window()->GetTheme() : nullptr; }

    CDivantaModeWindows& m_windows;
};

// The zones' ways into the interface while it shows: Play acts on its list, and a play that
// jumps to Playing Now goes to its Playing Now view.
void InstallDivantaZoneServices(CDivantaModeWindows& windows)
{
    // Captures the object by reference inside callbacks that are stored for later, so windows has
    // to outlive the installed services.
    auto fnWindow = [&windows]() -> CDivantaWnd* {
        CDivantaContainerWnd* pContainer = windows.GetContainer();
        return pContainer ? pContainer->GetDivantaWnd() : nullptr;
    };
    SPlayerZoneServices zoneServices;
    // The handler in force until now is copied into the lambda before the new one is added, which
    // forms a chain: code 10001 becomes menu action 13 here, while any other code, say 10002, goes
    // on to the earlier handler unchanged.
    zoneServices.fnRunInterfaceCommand = [fnWindow, fnBefore = GetPlayerZoneServices().fnRunInterfaceCommand](
                                             CPlayerZone* pZone, int nCode, intptr_t nParam) {
        if (nCode != kModeWindowsPlayCommand)
            return fnBefore(pZone, nCode, nParam);
        CDivantaWnd* pWindow = fnWindow();
        if (!pWindow)
            return false;
        (void)pWindow->ExecuteMenuAction(kModeWindowsPlayAction, 0);
        return true;
    };
    AddPlayerZoneServices(std::move(zoneServices));
    SPlaybackUsageServices usageServices;
    usageServices.fnFullScreenShowsPlayingNow = [] { return GetDivantaCurrentItem().IsPlayingNowView(); };
    usageServices.fnShowFullScreenPlayingNow = [fnWindow] {
        if (CDivantaWnd* pWindow = fnWindow())
            (void)pWindow->ExecuteMenuAction(kModeWindowsPlayingNowAction, 0);
    };
    AddPlaybackUsageServices(std::move(usageServices));
}

} // namespace

CDivantaModeWindows::CDivantaModeWindows() = default;

CDivantaModeWindows::~CDivantaModeWindows() = default;

// Returns the existing container whatever hMainUI is, and creates one only when there is none. A
// null hMainUI therefore merely asks whether a container exists.
HWND CDivantaModeWindows::GetFullScreenContainer(HWND hMainUI)
{
    if (m_spContainer && m_spContainer->GetHwnd())
        return m_spContainer->GetHwnd();
    if (!hMainUI)
        return nullptr;
    CLogScope scope(eLogGeneral, u"CDivantaModeWindows::GetFullScreenContainer");
    // Read before the container is created, since creation can move the focus; DestroyDivanta
    // gives it back.
    m_hFocusBefore = ::GetFocus();
    m_spContainer = MakeVXWnd<CDivantaContainerWnd>();
    if (!m_spContainer->Create(VXWndRef::FromHwnd(hMainUI))) {
        scope.Log(u"The full-screen interface could not be created");
        m_spContainer.reset();
        (void)PostHVCommandArgs(kModeWindowsApplyUIMode, 0);
        return nullptr;
    }
    return m_spContainer->GetHwnd();
}

void CDivantaModeWindows::DestroyDivanta()
{
    // Both handles are read before the reset below, after which the container can no longer be
    // asked.
    const HWND hContainer = m_spContainer ? m_spContainer->GetHwnd() : nullptr;
    const HWND hFocus = ::GetFocus();
    // IsChild is false for a window compared with itself, hence the separate test for the
    // container.
    const bool bFocusInside = hContainer && hFocus && (hFocus == hContainer || ::IsChild(hContainer, hFocus));
    m_spContainer.reset();
    // Focus that has meanwhile gone to another window of this thread is left there. The stored
    // handle may belong to a window since destroyed or hidden, so it is checked before use.
    if (hContainer && (bFocusInside || !::GetFocus()) && m_hFocusBefore && ::IsWindow(m_hFocusBefore) &&
        ::IsWindowVisible(m_hFocusBefore))
        (void)::SetFocus(m_hFocusBefore);
    if (hContainer)
        m_hFocusBefore = nullptr;
}

// True at the images view of the library and anywhere below it. A path of the library entry alone
// has one element and gives false; the count is tested first so that both indexes exist.
bool CDivantaModeWindows::DivantaShowsPictures()
{
    const CWStringArray& astrPath = GetDivantaCurrentItem().GetPath();
    return astrPath.GetCount() >= 2 && astrPath[0] == GetProductText(kDivantaLibraryText) &&
           astrPath[1] == GetProductText(kDivantaImagesText);
}

// The first switch creates the switcher and later ones reuse it until RestoreResolution drops it.
void CDivantaModeWindows::SwitchResolution(int nWidth, int nHeight, int nDepth, int nMonitor, bool bWindowed)
{
    if (!m_spSwitcher)
        m_spSwitcher = std::make_unique<CDisplayModeSwitcher>();
    (void)m_spSwitcher->SetMode(nWidth, nHeight, nDepth, nMonitor, bWindowed ? 1 : 0);
}

void CDivantaModeWindows::RestoreResolution()
{
    m_spSwitcher.reset();
}

// The statics live until the program ends, as the registered pointers and callbacks require. The
// host is built after the object it refers to and so is destroyed before it. Meant to run once: a
// second call would register the zone services again, on top of the first.
void InstallDivanta()
{
    static CDivantaModeWindows windows;
    SetUIModeWindows(&windows);
    static CDivantaCommandHost host(windows);
    SetProgramDivantaHost(&host);
    InstallDivantaZoneServices(windows);
    InstallDivantaOptionsPage();
    InstallControlSiteManager();
}
