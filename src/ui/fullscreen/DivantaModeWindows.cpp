#include "ui/fullscreen/DivantaModeWindows.h"

#include "app/core/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/ProductInfo.h"
#include "ui/fullscreen/DisplayModeSwitcher.h"
#include "ui/fullscreen/DivantaContainerWnd.h"
#include "ui/fullscreen/DivantaOptionsPage.h"
#include "ui/fullscreen/DivantaState.h"

namespace {

constexpr int kModeWindowsApplyUIMode = 22009;

} // namespace

CDivantaModeWindows::CDivantaModeWindows() = default;

CDivantaModeWindows::~CDivantaModeWindows() = default;

HWND CDivantaModeWindows::GetFullScreenContainer(HWND hMainUI)
{
    if (m_spContainer && m_spContainer->GetHwnd())
        return m_spContainer->GetHwnd();
    if (!hMainUI)
        return nullptr;
    CLogScope scope(eLogGeneral, u"CDivantaModeWindows::GetFullScreenContainer");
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
    m_spContainer.reset();
}

bool CDivantaModeWindows::DivantaShowsPictures()
{
    const CWStringArray& astrPath = GetDivantaCurrentItem().GetPath();
    return astrPath.GetCount() >= 2 && astrPath[0] == GetProductText(kDivantaLibraryText) &&
           astrPath[1] == GetProductText(kDivantaImagesText);
}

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

void InstallDivanta()
{
    static CDivantaModeWindows windows;
    SetUIModeWindows(&windows);
    InstallDivantaOptionsPage();
}
