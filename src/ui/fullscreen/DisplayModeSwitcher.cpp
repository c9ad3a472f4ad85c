/*
 * Changes a monitor's resolution through the window backend and holds the screen saver off,
 * keeping what is needed to put both back. SetMode remembers the mode it found before a change,
 * and RestoreMode, reached directly, through a zero size or from the destructor, applies it to the
 * remembered monitor. A mode change that fails is reported in a message box.
 */
#include "ui/fullscreen/DisplayModeSwitcher.h"

#include <algorithm>

#include "platform/window/WindowManager.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"

namespace {

void ShowModeMessage(const char16_t* pszText)
{
    ShowMessageBox(Translate(pszText), Translate(u"Information"));
}

} // namespace

CDisplayModeSwitcher::CDisplayModeSwitcher(IWindowBackend* pBackend) : m_pBackend(pBackend)
{
}

CDisplayModeSwitcher::~CDisplayModeSwitcher()
{
    (void)RestoreMode();
}

IWindowBackend& CDisplayModeSwitcher::Backend() const
{
    return m_pBackend ? *m_pBackend : CWindowManager::Get().Backend();
}

int CDisplayModeSwitcher::SetMode(int nWidth, int nHeight, int nBitsPerPixel, int nMonitor, int bAllowScreenSaver)
{
    int nResult = 0;
    if (nWidth != 0 && nHeight != 0 && nBitsPerPixel != 0) {
        // Another monitor's change must be undone before m_saved and m_nMonitor are overwritten
        // below.
        const bool bOtherRestored = m_nMonitor == -1 || m_nMonitor == nMonitor || RestoreMode();
        if (bOtherRestored) {
            SDisplayModeDesc current;
            const bool bHaveCurrent = Backend().GetCurrentDisplayMode(nMonitor, current);
            // While a change stands the current mode is the switcher's own: going from 1920x1080
            // to 1280x720 and then to 800x600 still restores 1920x1080.
            if (!m_bChanged)
                m_saved = current;
            m_nMonitor = nMonitor;
            const std::vector<SDisplayModeDesc> aModes = Backend().GetDisplayModes(nMonitor);
            const SDisplayModeDesc wanted{nWidth, nHeight, nBitsPerPixel, current.nRefreshRate};
            const bool bListed = bHaveCurrent && std::find(aModes.begin(), aModes.end(), wanted) != aModes.end();
            if (bListed && Backend().SetDisplayMode(nMonitor, wanted)) {
                m_bChanged = true;
                nResult = 1;
            } else {
                CLogScope(eLogGeneral, u"CDisplayModeSwitcher::SetMode")
                    .Log(u"No mode %dx%dx%d at %d Hz on monitor %d", nWidth, nHeight, nBitsPerPixel,
                         current.nRefreshRate, nMonitor);
                ShowModeMessage(u"Failed to set new screen resolution. (unknown error)");
            }
        }
    } else {
        (void)RestoreMode();
    }
    // Comes last because RestoreMode, which may have run above, lets the screen saver go.
    if (bAllowScreenSaver)
        RestoreScreenSaver();
    else
        SuppressScreenSaver();
    return nResult;
}

int CDisplayModeSwitcher::RestoreMode()
{
    RestoreScreenSaver();
    if (!m_bChanged)
        return 1;
    // On failure m_bChanged stays set, so a later call tries the same saved mode again.
    if (!Backend().SetDisplayMode(m_nMonitor, m_saved)) {
        ShowModeMessage(u"Failed to restore original screen resolution. (unknown error)");
        return 0;
    }
    m_bChanged = false;
    return 1;
}

void CDisplayModeSwitcher::SuppressScreenSaver()
{
    // -1 means no hold is recorded; a repeated call must not overwrite the recorded result.
    if (m_nScreenSaverSaved != -1)
        return;
    m_nScreenSaverSaved = Backend().InhibitScreenSaver(true) ? 1 : 0;
}

void CDisplayModeSwitcher::RestoreScreenSaver()
{
    // Only a hold the backend granted (1) is released; 0 records a refused one.
    if (m_nScreenSaverSaved == 1)
        (void)Backend().InhibitScreenSaver(false);
    m_nScreenSaverSaved = -1;
}
