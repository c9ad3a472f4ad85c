/*
 * Makes the one main UI window for the main frame, keeps the pointer to it and writes snapshots of
 * its parts. InstallMainUIWindowMaker hands the frame a service object; the frame creates and lays
 * out the window through it, and GetMainUIWnd then gives the window to other code. The pointer is
 * set after a successful Create and cleared in OnNcDestroy, so the services test it before use. A
 * snapshot joins the layout's last placement with the windows registered through AddSnapshotPart.
 */
#include "ui/main/uicore/MainUIServices.h"

#include <filesystem>
#include <fstream>
#include <map>

#include "app/core/HVCore.h"
#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "app/frame/FrameServices.h"
#include "platform/window/Compositor.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/menus/MenuSectionMakers.h"
#include "ui/main/uicore/HVMainUIHelper.h"
#include "ui/main/uicore/MainUIWnd.h"
#include "ui/main/uicore/TrayIconWnd.h"

namespace {

CMainUIWnd* g_pMainUIWnd = nullptr;

std::map<HWND, std::function<CWString()>>& SnapshotParts()
{
    static std::map<HWND, std::function<CWString()>> s_mapParts;
    return s_mapParts;
}

// The main UI window that releases itself when its window is destroyed with the frame.
class CFrameMainUIWnd final : public CMainUIWnd {
protected:
    // The pointer is cleared before the object goes, so GetMainUIWnd does not return a dying
    // window; the test leaves a newer window's pointer in place. Deletion waits for idle because a
    // method of this object is still running here.
    void OnNcDestroy() override
    {
        CMainUIWnd::OnNcDestroy();
        if (g_pMainUIWnd == this)
            g_pMainUIWnd = nullptr;
        DeleteWhenIdle(this);
    }
};

class CMainUIFrameServices final : public IMainFrameServices {
public:
    HWND CreateMainUIWindow(HWND hFrame) override
    {
        auto* pWnd = new CFrameMainUIWnd;
        if (!pWnd->Create(true, VXWndRef::FromHwnd(hFrame))) {
            VXMessageWnd::DeleteWhenIdle(pWnd);
            return nullptr;
        }
        // Set only now, so code that runs inside Create does not find this window through
        // GetMainUIWnd yet.
        g_pMainUIWnd = pWnd;
        return pWnd->GetHwnd();
    }
    void LayoutMainUIWindow(HWND /*hFrame*/, HWND hMainUI) override
    {
        // A handle other than the live window's is ignored.
        if (g_pMainUIWnd && g_pMainUIWnd->GetHwnd() == hMainUI)
            g_pMainUIWnd->RequestLayout();
    }
    CWString GetStatusText() override { return g_pMainUIWnd ? g_pMainUIWnd->GetStatusText() : CWString(); }
    void SetStatusText(const CWString& strText) override
    {
        CHVMainUIHelper* pHelper = g_pMainUIWnd ? g_pMainUIWnd->GetHelper() : nullptr;
        if (!pHelper)
            return;
        pHelper->SetStatusText(strText, false);
        // The caller keeps the UI thread busy next: what it says must be on screen first.
        RedrawWindow(g_pMainUIWnd->GetHwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    bool IsServerModeOn() override
    {
        CHVToolsCore* pTools = GetToolsCore();
        CServerModeHelper* pServerMode = pTools ? pTools->GetServerModeHelper(false) : nullptr;
        return pServerMode && pServerMode->IsEnabled();
    }
    void EnumerateHandheldDevices() override
    {
        CHVToolsCore* pTools = GetToolsCore();
        if (CHHManagerMap* pDevices = pTools ? pTools->GetHandheldEngine(false) : nullptr)
            pDevices->OnDeviceNodesChanged();
    }
    std::unique_ptr<CTrayIcon> CreateTrayIcon() override { return std::make_unique<CTrayIconWnd>(); }
    void ShowTrayMenu(POINT ptScreen) override
    {
        CHVMenu menu(1, 1, VXWndRef());
        if (menu.AddSection(CWString(), MakeTraySection()))
            (void)menu.TrackAtPoint(1, ptScreen.x, ptScreen.y);
    }
};

} // namespace

void InstallMainUIWindowMaker()
{
    static CMainUIFrameServices s_services;
    SetMainFrameServices(&s_services);
}

void AddSnapshotPart(HWND hWnd, std::function<CWString()> fnName)
{
    // The map is keyed by window, so adding a window again replaces its name function.
    if (hWnd && fnName)
        SnapshotParts()[hWnd] = std::move(fnName);
}

void RemoveSnapshotPart(HWND hWnd)
{
    SnapshotParts().erase(hWnd);
}

CMainUIWnd* GetMainUIWnd()
{
    return g_pMainUIWnd;
}

bool WriteMainUISnapshot(const std::string& strPngPath)
{
    CMainUIWnd* pWnd = GetMainUIWnd();
    const CMainLayout* pLayout = pWnd ? pWnd->GetLayoutIfAny() : nullptr;
    if (!pLayout)
        return false;
    // What waits to be painted is painted first: the snapshot shows the windows as they stand.
    RedrawWindow(nullptr, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (!CCompositor::Get().SaveDesktopPng(strPngPath))
        return false;
    // Written beside and renamed into place, so that a reader never sees half of it.
    const std::string strLayoutPath = strPngPath + ".layout";
    std::ofstream out(strLayoutPath + ".part", std::ios::trunc);
    // Writes one line, such as "Library", a tab and "200 100 900 700"; a window that is gone is
    // skipped.
    const auto WritePart = [&out](const CWString& strName, HWND hWnd) {
        RECT rcScreen{};
        if (!IsWindow(hWnd) || !GetWindowRect(hWnd, &rcScreen))
            return;
        out << strName.ToUtf8() << '\t' << rcScreen.left << ' ' << rcScreen.top << ' ' << rcScreen.right << ' '
            << rcScreen.bottom << '\n';
    };
    for (const auto& [hWnd, rc] : pLayout->GetLastPlacement()) {
        if (const SPaneNode* pNode = pLayout->GetModel().FindTarget(hWnd))
            WritePart(pNode->strName, hWnd);
    }
    // A registered window that is hidden at this moment is left out, and its name is not asked
    // for.
    for (const auto& [hWnd, fnName] : SnapshotParts()) {
        if (IsWindowVisible(hWnd))
            WritePart(fnName(), hWnd);
    }
    // Closing flushes the file, and a failed flush marks the stream, so the test of out in the
    // return value covers late write errors as well as earlier ones.
    out.close();
    std::error_code error;
    std::filesystem::rename(strLayoutPath + ".part", strLayoutPath, error);
    return out && !error;
}
