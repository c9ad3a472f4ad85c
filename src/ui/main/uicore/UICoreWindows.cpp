/*
 * Supplies the working defaults behind the main-window and mode interfaces. The frame host looks
 * up the current CMainUIWnd on each call; window, redraw and layout requests fall back to the
 * CMainFrame, and the others are dropped or answered with an empty value. Two file-level pointers
 * name the implementations in use and start at static defaults, so the getters can return
 * references without a null check. The skin player is one heap object holding a zone and its
 * window, registered with the UI core while open and unregistered before it is deleted.
 */
#include "ui/main/uicore/UICoreWindows.h"

#include <map>
#include <memory>

#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "app/frame/FramePlacement.h"
#include "app/frame/MainFrame.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Placement.h"
#include "platform/window/Window.h"
#include "playback/zones/ZoneServices.h"
#include "ui/framework/WndRef.h"
#include "ui/main/drop/DropTargetHost.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/menus/MenuSectionMakers.h"
#include "ui/main/uicore/HVMainUIHelper.h"
#include "ui/main/uicore/MainUIServices.h"
#include "ui/main/uicore/MainUIWnd.h"
#include "ui/skins/engine/TessarkItems.h"
#include "ui/skins/mini/ClassicWindowGroup.h"
#include "ui/skins/mini/MiniPlayerZone.h"
#include "ui/skins/mini/SkinnedPlayerWnd.h"

namespace {

// The mini player whose skin asks for its menu: the mini player's menu section in the skin's
// menu colours and font. Media dropped on the skin, or on a classic skin's windows, plays, joins
// what plays or is imported.
class CMainSkinnedPlayerWnd final : public CSkinnedPlayerWnd {
public:
    explicit CMainSkinnedPlayerWnd(IMiniPlayerZone& zone) : CSkinnedPlayerWnd(zone)
    {
        // The handler captures this object, so the destructor has to clear it before the drop
        // hosts go.
        SetClassicDropHandler([this](HWND hWnd, bool bAccept) { AcceptClassicDrop(hWnd, bAccept); });
    }
    ~CMainSkinnedPlayerWnd() override
    {
        // Clearing the handler comes first: the base class is destroyed after this class's
        // members, and a late call from it would reach a map that no longer exists. The drop
        // registrations are then withdrawn while their hosts still exist.
        SetClassicDropHandler({});
        AcceptDrops(nullptr);
        for (auto& [hWnd, spDrop] : m_mapClassicDrops)
            (void)spDrop->EnableDrop(hWnd, false, nullptr);
    }

protected:
    void AcceptDrops(HWND hWnd) override
    {
        // One host serves the skin window, so it leaves its old window before it takes a new one.
        // A null window only ends the registration.
        if (m_drop.IsDropEnabled())
            (void)m_drop.EnableDrop(m_drop.GetDropWindow(), false, nullptr);
        if (hWnd)
            (void)m_drop.EnableDrop(hWnd, true, nullptr);
    }

    void AcceptClassicDrop(HWND hWnd, bool bAccept)
    {
        // Any earlier registration of the window is withdrawn first, for accepting as well as
        // refusing. A repeated accept therefore replaces the host, whereas emplace alone would
        // keep the old entry and drop the new one.
        auto it = m_mapClassicDrops.find(hWnd);
        if (it != m_mapClassicDrops.end()) {
            (void)it->second->EnableDrop(hWnd, false, nullptr);
            m_mapClassicDrops.erase(it);
        }
        if (!bAccept || !hWnd)
            return;
        auto spDrop = std::make_unique<CMediaDropTargetHost>();
        // Only a host that registered is kept; on failure it is deleted as the function ends, and
        // the window has no entry.
        if (spDrop->EnableDrop(hWnd, true, nullptr))
            m_mapClassicDrops.emplace(hWnd, std::move(spDrop));
    }

    void ShowSkinMenu(POINT ptScreen, const CTessarkStyle* pStyle) override
    {
        CHVMenu menu(1, 1, VXWndRef());
        if (!menu.AddSection(CWString(), MakeMiniPlayerSection()))
            return;
        HFONT hFont = nullptr;
        if (pStyle) {
            const auto Color = [pStyle](int nIndex) { return static_cast<COLORREF>(pStyle->m_anColors[nIndex]); };
            menu.GetKitMenu().SetColors(Color(eTessarkText), Color(eTessarkBackground),
                                        Color(eTessarkHighlightBackground), Color(eTessarkHighlightText),
                                        Color(eTessarkDisabled), Color(eTessarkFrame), Color(eTessarkFrame));
            // The font belongs to this function. When none could be made, the menu keeps its own.
            hFont = CreateTessarkStyleFont(*pStyle);
            if (hFont)
                menu.GetKitMenu().SetFont(hFont);
        }
        (void)menu.TrackAtPoint(1, ptScreen.x, ptScreen.y);
        // Deleted only after TrackAtPoint returns, so the handle stays valid for as long as the
        // menu is tracked.
        if (hFont)
            DeleteObject(hFont);
    }

private:
    CMediaDropTargetHost m_drop;
    std::map<HWND, std::unique_ptr<CMediaDropTargetHost>> m_mapClassicDrops;
};

// The current zone, whose display windows are the main window's.
class CMainZoneMiniPlayer final : public CCurrentZoneMiniPlayer {
public:
    void AttachDisplayWindow(HWND hWindow) override
    {
        if (CMainUIWnd* pWnd = GetMainUIWnd())
            pWnd->AttachDisplayWindow(hWindow, nullptr, false);
    }
    void DetachDisplayWindow(HWND hWindow) override
    {
        if (CMainUIWnd* pWnd = GetMainUIWnd())
            pWnd->DetachDisplayWindow(hWindow);
    }
};

// The skinned mini player of the skin-player mode, with the zone it plays in.
struct SSkinPlayer {
    // Declared before the player, which holds a reference to it: members are destroyed in reverse
    // order, so the player goes while its zone still exists.
    CMainZoneMiniPlayer zone;
    CMainSkinnedPlayerWnd player{zone};
};
std::unique_ptr<SSkinPlayer> g_spSkinPlayer;

// The main UI window of the frame; while there is none, the frame's child under the frame's lock.
class CFrameMainUIWindowHost final : public IMainUIWindowHost {
public:
    HWND GetMainUIWindow() override
    {
        if (CMainUIWnd* pWnd = GetMainUIWnd())
            return pWnd->GetHwnd();
        CMainFrame* pFrame = GetMainFrame();
        return pFrame ? pFrame->GetMainUIWindow() : nullptr;
    }
    void LockRedraw() override
    {
        if (CMainUIWnd* pWnd = GetMainUIWnd())
            pWnd->LockRedraw();
        else if (CMainFrame* pFrame = GetMainFrame())
            pFrame->LockMainUIRedraw();
    }
    void UnlockRedraw() override
    {
        // The target is looked up afresh, not remembered from LockRedraw. A lock and its unlock
        // balance only when the same window or frame answers both.
        if (CMainUIWnd* pWnd = GetMainUIWnd())
            pWnd->UnlockRedraw();
        else if (CMainFrame* pFrame = GetMainFrame())
            pFrame->UnlockMainUIRedraw();
    }
    void RequestLayout() override
    {
        if (CMainUIWnd* pWnd = GetMainUIWnd())
            pWnd->RequestLayout();
        else if (CMainFrame* pFrame = GetMainFrame())
            pFrame->RequestMainUILayout();
    }
    // The helper answers for the mode it lays out, which is the UI core's current one.
    SIZE GetFixedSize(int /*nMode*/) override
    {
        const CMainUIWnd* pWnd = GetMainUIWnd();
        // The size comes from the helper, so without a window or a helper nothing is fixed.
        IHVMainUIHelper* pHelper = pWnd ? pWnd->GetHelper() : nullptr;
        return pHelper ? pHelper->GetFixedSize() : SIZE{-1, -1};
    }
    bool ShowStartViewInTab(int nTabId) override
    {
        CMainUIWnd* pWnd = GetMainUIWnd();
        return pWnd && pWnd->ShowStartupView(nTabId) != 0;
    }
    void ShowHomeViewInTab(int nTabId) override
    {
        if (CMainUIWnd* pWnd = GetMainUIWnd())
            (void)pWnd->ShowDefaultView(nTabId);
    }
    CWString GetTabViewKey(int nTabId) override
    {
        CHVUICore* pUICore = GetUICore();
        const CHVViewTab* pTab = pUICore ? pUICore->FindViewTab(nTabId) : nullptr;
        const IHVViewTabPart* pPart = pTab ? pTab->GetPart() : nullptr;
        return pPart ? pPart->GetViewKey() : CWString();
    }
    void SetStatusText(const CWString& strText) override
    {
        const CMainUIWnd* pWnd = GetMainUIWnd();
        if (IHVMainUIHelper* pHelper = pWnd ? pWnd->GetHelper() : nullptr)
            pHelper->SetStatusText(strText, false);
    }
    // The views answer through the zones' services, which they install.
    int GetCurrentViewFileCount() override { return GetPlayerZoneServices().fnGetViewFileCount(); }
    void RefreshActionWindow() override
    {
        if (CMainUIWnd* pWnd = GetMainUIWnd())
            pWnd->RefreshActionWindow();
    }
};

// The defaults are defined ahead of the pointers that hold their addresses; these pointers change
// only through the setters below, which turn null back into a default.
CFrameMainUIWindowHost g_frameHost;
IMainUIWindowHost* g_pMainUIWindowHost = &g_frameHost;
IUIModeWindows g_defaultModeWindows;
IUIModeWindows* g_pUIModeWindows = &g_defaultModeWindows;

} // namespace

void IUIModeWindows::ShowFrame(HWND hFrame, int nShowCmd, const CWString& strPlacementName, bool bUpdate, SIZE size)
{
    if (!hFrame || !IsWindow(hFrame))
        return;
    // The program's frame shows itself by its own rules; a plain frame takes the stored record.
    CMainFrame* pFrame = GetMainFrame();
    if (pFrame && pFrame->GetSafeHwnd() == hFrame) {
        pFrame->ShowFrame(nShowCmd, strPlacementName, bUpdate, size.cx, size.cy);
        return;
    }
    WINDOWPLACEMENT placement{};
    const bool bStored = ReadFramePlacement(strPlacementName, placement);
    if (bStored) {
        // Maximised wins from either side: a record stored as maximised stays so even when
        // SW_SHOWNORMAL is asked for. Everything else becomes normal, so a record stored as
        // minimised does not bring the frame up minimised.
        placement.showCmd = nShowCmd == SW_SHOWMAXIMIZED || placement.showCmd == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED
                                                                                                  : SW_SHOWNORMAL;
        SetWindowPlacement(hFrame, &placement);
    }
    // The wanted size is a client size while SetWindowPos takes the outer one, so the difference
    // is added to the window. With a window of 816x639, a client area of 800x600 and a size of
    // (-1, 100), the width stays 816 and the height becomes 639 + 100 - 600 = 139.
    if (size.cx >= 0 || size.cy >= 0) {
        RECT rcClient{};
        RECT rcWindow{};
        GetClientRect(hFrame, &rcClient);
        GetWindowRect(hFrame, &rcWindow);
        const int nWidth = (rcWindow.right - rcWindow.left) +
                           (size.cx >= 0 ? size.cx - (rcClient.right - rcClient.left) : 0);
        const int nHeight = (rcWindow.bottom - rcWindow.top) +
                            (size.cy >= 0 ? size.cy - (rcClient.bottom - rcClient.top) : 0);
        SetWindowPos(hFrame, nullptr, 0, 0, nWidth, nHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // SetWindowPlacement has already applied a show command when there was a record. Without one,
    // only a visible frame takes the command, so a hidden frame stays hidden.
    if (!bStored && IsWindowVisible(hFrame))
        ShowWindow(hFrame, nShowCmd);
}

bool IUIModeWindows::OpenSkinPlayer()
{
    // The old player is closed before a new one is built, so a failed open leaves no skin player
    // at all. The new one stays in a local owner until its skin has opened, and only then does the
    // core get a pointer to it.
    CloseSkinPlayer();
    auto spSkinPlayer = std::make_unique<SSkinPlayer>();
    if (!spSkinPlayer->player.OpenSkin())
        return false;
    g_spSkinPlayer = std::move(spSkinPlayer);
    if (CHVUICore* pUICore = GetUICore())
        pUICore->SetSkinMiniPlayer(&g_spSkinPlayer->player);
    return true;
}

void IUIModeWindows::CloseSkinPlayer()
{
    if (!g_spSkinPlayer)
        return;
    // The core holds a plain pointer to the player, so it is taken back before the object is
    // deleted. A pointer to some other player is left alone.
    CHVUICore* pUICore = GetUICore();
    if (pUICore && pUICore->GetSkinMiniPlayer() == &g_spSkinPlayer->player)
        pUICore->SetSkinMiniPlayer(nullptr);
    g_spSkinPlayer.reset();
}

void IUIModeWindows::SetFullScreenRect(HWND hFrame, const RECT& rc)
{
    if (hFrame && IsWindow(hFrame))
        SetWindowPos(hFrame, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

void IUIModeWindows::RefreshFrameIconAndCaption()
{
    if (CMainFrame* pFrame = GetMainFrame()) {
        pFrame->UpdateTrayIcon();
        pFrame->UpdateTitle();
    }
}

void IUIModeWindows::ShowStartView()
{
    if (CHVFlavor* pFlavor = GetFlavor())
        (void)pFlavor->ShowStartupViews();
}

// The object is not owned here and is used until it is replaced, so its owner has to pass null or
// another host before deleting it. The same holds for SetUIModeWindows.
void SetMainUIWindowHost(IMainUIWindowHost* pHost)
{
    g_pMainUIWindowHost = pHost ? pHost : &g_frameHost;
}

IMainUIWindowHost& GetMainUIWindowHost()
{
    return *g_pMainUIWindowHost;
}

void SetUIModeWindows(IUIModeWindows* pWindows)
{
    g_pUIModeWindows = pWindows ? pWindows : &g_defaultModeWindows;
}

IUIModeWindows& GetUIModeWindows()
{
    return *g_pUIModeWindows;
}
