/*
 * Hosts the playback engine's window in an action-window page and paints a picture behind it.
 * While it exists the page can be attached to the main window as a display window; notices about
 * zones or displays make it lay out again. Each layout asks the engine whether it draws into this
 * page and moves the engine's window only if it does. Painting does not depend on that answer: it
 * draws the playing file's cover or, failing that, the logo, both kept between paints.
 */
#include "ui/main/actionwindow/ActionWindowPageDisplay.h"

#include "app/core/HVCore.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "system/commands/HVCommand.h"
#include "system/folders/Folders.h"
#include "system/modules/IPlaybackEngine.h"
#include "system/tools/Image.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/ThumbnailImageItem.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/mainbar/MainBarCatalogue.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/menus/MenuSectionMakers.h"
#include "ui/main/uicore/MainUIServices.h"
#include "ui/main/uicore/MainUIWnd.h"

namespace {

constexpr int kNotifyDisplayWindowsChanged = 34038;
constexpr int kNotifyZoneChanged = 34010;
constexpr int kNotifyDisplayChanged = 34037;
constexpr char16_t kVisualizationsVisible[] = u"Visualizations Visible";

CPlayerZone* CurrentZone()
{
    CHVPlayerCore* pCore = GetPlayerCore();
    return pCore ? pCore->GetZone(pCore->GetCurrentZone()) : nullptr;
}

// The engine's display window, or the main window's stand-in for it (as the main window hands
// the display windows over).
HWND EngineWindow()
{
    const CHVPlayerCore* pCore = GetPlayerCore();
    return pCore ? pCore->GetZoneEngineWindow(pCore->GetCurrentZone(), 0) : nullptr;
}

} // namespace

int DisplayPageHeight(HWND hEngineWindow)
{
    // Without a window to ask, the page takes the tall height.
    if (!hEngineWindow || !::IsWindow(hEngineWindow))
        return kDisplayPageTall;
    // The engine's window writes its answer through the pointer while SendMessage waits. If it
    // does not handle the message, the first value stays 0 and the page is short.
    int anState[2] = {0, 1};
    ::SendMessageW(hEngineWindow, kEngineDisplayState, reinterpret_cast<WPARAM>(anState), 0);
    return anState[0] == 1 ? kDisplayPageTall : kDisplayPageShort;
}

CActionWindowPageDisplay::CActionWindowPageDisplay(CActionWindowPane& pane) : CActionWindowPageBase(pane)
{
}

CActionWindowPageDisplay::~CActionWindowPageDisplay() = default;

HWND CActionWindowPageDisplay::Create(const VXWndRef& refParent)
{
    HWND hWnd = CActionWindowPageBase::Create(refParent);
    CMainUIWnd* pMainUI = GetMainUIWnd();
    // The page is attached only if the setting is on at this moment; a later change of the setting
    // is not picked up here.
    if (hWnd && pMainUI && pMainUI->ReadMUIInt(kVisualizationsVisible, 0) != 0)
        pMainUI->AttachDisplayWindow(hWnd, nullptr, false);
    return hWnd;
}

bool CActionWindowPageDisplay::Destroy()
{
    // The setting is not asked again, since it may have changed since Create. Detaching comes
    // before the base class destroys the page, while its window handle can still name it.
    if (CMainUIWnd* pMainUI = GetMainUIWnd(); pMainUI && GetHwnd())
        pMainUI->DetachDisplayWindow(GetHwnd());
    return CActionWindowPageBase::Destroy();
}

int CActionWindowPageDisplay::Update(int /*nReason*/)
{
    const int nHeight = GetPreferredHeight();
    // The height is either 185 or 64, so the pane is laid out again only when the engine's state
    // switches it. The start value of -1 makes the first update count as a change.
    if (nHeight != m_nLastHeight) {
        GetPane().RelayoutIfExpanded();
        m_nLastHeight = nHeight;
    }
    return 1;
}

int CActionWindowPageDisplay::FillMenu(CHVMenu& menu)
{
    (void)menu.AddSection(CWString(), MakeBarMenuSection(kMainMenuPlayer));
    return 1;
}

int CActionWindowPageDisplay::GetPreferredHeight()
{
    return DisplayPageHeight(EngineWindow());
}

void CActionWindowPageDisplay::GetTitle(CWString& strTitle)
{
    strTitle = Translate(u"Display");
}

void CActionWindowPageDisplay::LayoutChildren(VXLayoutRect& area)
{
    ++m_nLayouts;
    const HWND hEngine = EngineWindow();
    // An answer of 0 means that the engine does not draw here, and its window is left where it is.
    // The window is tested once more after the message, as it could have been destroyed while
    // handling it.
    if (!hEngine || !GetHwnd() ||
        ::SendMessageW(hEngine, kEngineDrawsInto, reinterpret_cast<WPARAM>(GetHwnd()), 0) == 0 || !::IsWindow(hEngine))
        return;
    // The display is parked hidden until the window that lays it out shows it.
    const VXRect rc = area.GetArea(0);
    ::SetWindowPos(hEngine, nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                   SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CActionWindowPageDisplay::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor)
{
    CActionWindowPageBase::PaintContent(dc, rcClient, ptCursor);
    // Nothing is loaded for an area that cannot show it.
    if (rcClient.IsRectEmpty())
        return true;
    CPlayerZone* pZone = CurrentZone();
    CMediaFile* pFile = pZone ? pZone->GetNowPlayingFile(false) : nullptr;
    const int nKey = pFile ? pFile->GetKey() : -1;
    // The cover is loaded once per file key, not at every paint. When playback ends the key goes
    // to -1, and the load with an empty file array replaces the old cover. A new picture for the
    // same key is not noticed until another key has come between.
    if (nKey != m_nCoverKey) {
        m_nCoverKey = nKey;
        CMediaInfoArray files(GetHVDB());
        if (pFile)
            files.Append(nKey);
        m_cover = LoadFileImage(files);
    }
    if (m_cover.spImage) {
        DrawThumbnailImage(dc.GetDC(), *m_cover.spImage, rcClient, 255, 1);
        return true;
    }
    if (!m_bLogoTried) {
        // Set before the search, so a missing or unreadable logo is not looked for again at every
        // paint.
        m_bLogoTried = true;
        const CWString strLogo = FindDataFile(u"image:Logo");
        m_spLogo = strLogo.IsEmpty() ? nullptr : CreateVXImage();
        // An image that fails to load or is not valid is dropped, so the drawing below needs only
        // a null test.
        if (m_spLogo &&
            (!m_spLogo->LoadFile(strLogo.View(), kImagePageDecodeBox, kImagePageDecodeBox) || !m_spLogo->IsValid()))
            m_spLogo.reset();
    }
    if (m_spLogo)
        DrawThumbnailImage(dc.GetDC(), *m_spLogo, rcClient, 255, 1);
    return true;
}

LRESULT CActionWindowPageDisplay::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    const int nCode = static_cast<int>(wParam);
    if (nCode == kNotifyDisplayWindowsChanged) {
        // Its own attachment needs no new layout until the display has pictures to show in the
        // page: then the display tells its holder again, and the page takes it in.
        const HWND hEngine = EngineWindow();
        const bool bDrawsHere = hEngine &&
                                ::SendMessageW(hEngine, kEngineDrawsInto, reinterpret_cast<WPARAM>(GetHwnd()), 0) != 0;
        // A notice about another window always leads to a new layout. One about this page does so
        // only if the engine already draws here, but it counts as handled either way.
        if (reinterpret_cast<HWND>(lParam) != GetHwnd() || bDrawsHere)
            RecalcLayout(true);
        return 1;
    }
    if (nCode == kNotifyZoneChanged || nCode == kNotifyDisplayChanged) {
        // The current zone may now have another engine window, so the layout has to ask again
        // which window draws here.
        RecalcLayout(true);
        return 1;
    }
    return CActionWindowPageBase::OnHVCommand(wParam, lParam);
}
