/*
 * Changes dialog templates before their dialogs are made, giving them the program's font at a
 * point size worked out from the screen resolution. It takes effect once InstallControlSiteManager
 * has registered the manager.
 */
#include "ui/fullscreen/ControlSiteManager.h"

#include <cstdlib>

#include "platform/dialogs/DialogTemplate.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/WinGdi.h"
#include "platform/window/WindowDC.h"
#include "system/tools/Image.h"

namespace {

constexpr int kPointsPerInch = 72;
constexpr int kDefaultPixelsPerInch = 96;

int ScreenPixelsPerInch()
{
    HDC hdc = ::GetDC(nullptr);
    const int nPixels = hdc ? ::GetDeviceCaps(hdc, LOGPIXELSY) : 0;
    if (hdc)
        ::ReleaseDC(nullptr, hdc);
    return nPixels > 0 ? nPixels : kDefaultPixelsPerInch;
}

} // namespace

std::unique_ptr<CDialogTemplate> CHVControlSiteManager::PreCreateDialog(const CDialogTemplate& dialogTemplate)
{
    // A template already changed by the base class is returned as it is, without the font.
    if (std::unique_ptr<CDialogTemplate> spChanged = COccManager::PreCreateDialog(dialogTemplate))
        return spChanged;
    const FontDesc font = GetDefaultFontDesc();
    auto spTemplate = std::make_unique<CDialogTemplate>(dialogTemplate);
    spTemplate->m_strFontName = font.m_strFace;
    const int nPixelsPerInch = ScreenPixelsPerInch();
    // Adding half the divisor rounds to the nearest point: height -13 at 96 pixels per inch gives
    // (936 + 48) / 96 = 10.
    spTemplate->m_nPointSize = (std::abs(font.m_nHeight) * kPointsPerInch + nPixelsPerInch / 2) / nPixelsPerInch;
    return spTemplate;
}

void InstallControlSiteManager()
{
    static CHVControlSiteManager manager;
    AfxEnableControlContainer(&manager);
}
