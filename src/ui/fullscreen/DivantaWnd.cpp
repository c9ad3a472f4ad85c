/*
 * Hosts the full-screen interface in one child window: it owns the theme with its screens, the 3D
 * engine, the video frame and the cached background. Keys, mouse, timers and player notices become
 * numbered actions, which go to a modal screen first, then to the window's own commands and then
 * to the active or pointed-at screen. Painting is on demand: whatever changes something asks for a
 * frame, and OnPaintDC composes the engine's picture, the skin and the lists, then decides whether
 * another frame must follow. The theme is made in OnCreate and dropped in OnDestroy, and nearly
 * everything here works through it, so those two bound the time in which the other methods can be
 * used.
 */
#include "ui/fullscreen/DivantaWnd.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/root/BrowserDB.h"
#include "library/storage/MediaFile.h"
#include "platform/base/Time.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/media/SoundPlayer.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/window/WindowGeometry.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/VideoFrameWnd.h"
#include "ui/fullscreen/DivantaActions.h"
#include "ui/fullscreen/DivantaButtons.h"
#include "ui/fullscreen/DivantaChoiceScreen.h"
#include "ui/fullscreen/DivantaDetailsScreen.h"
#include "ui/fullscreen/DivantaKeyboard.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaNavigationRoller.h"
#include "ui/fullscreen/DivantaOptionsPage.h"
#include "ui/fullscreen/DivantaPipObject.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaStatusBar.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/fullscreen/DivantaViewTree.h"
#include "ui/fullscreen/DivantaWallScreen.h"
#include "ui/main/uicore/MainUIServices.h"
#include "ui/main/uicore/MainUIWnd.h"
#include "ui/render3d/DXTextureObject.h"

namespace {

// GDI may still hold batched drawing for the bitmap, so it is flushed before the pixels are read
// directly. One pixel with an alpha below 255 is enough for false, and so is an image without
// bits.
bool IsOpaque(const VXPaintImage& image)
{
    (void)GdiFlush();
    const uint32_t* pBits = image.GetBits();
    if (!pBits)
        return false;
    const size_t nCount = size_t(image.GetWidth()) * size_t(image.GetHeight());
    return std::all_of(pBits, pBits + nCount, [](uint32_t nPixel) { return (nPixel >> 24) == 0xFF; });
}

constexpr UINT_PTR kFocusKeeperTimer = 1;
constexpr UINT_PTR kForegroundTimer = 2;
constexpr UINT_PTR kRefreshTimer = 3;
constexpr UINT_PTR kBackTimer = 4;
constexpr UINT_PTR kFrameDueTimer = 5;
constexpr UINT_PTR kSecondTimer = 6;
constexpr UINT kSecondMs = 1000;
// Frames drawn after each request: what a change starts shows itself moving by then.
constexpr int kSettleFrames = 3;
constexpr UINT kFocusKeeperMs = 250;
constexpr UINT kRefreshMs = 5;
constexpr int kHVCBack = 22005;
constexpr int kHVCForward = 22006;
constexpr int kHVCNotifyPlayer = 34004;
constexpr int kHVCDeferredRefresh = 34037;
constexpr int kZonePauseCommand = 10022;
constexpr int kEngineStatePlaying = 2;
constexpr int kEngineStatePaused = 1;
constexpr int kActionLeave = 0;
constexpr int kActionBack = 15;
constexpr int kActionTypedKey = 22;
constexpr int kActionPlay = 13;
constexpr int kActionAdd = 14;
constexpr int kActionNavigationRoller = 16;
constexpr int kActionHome = 21;
constexpr int kActionSavePlaylist = 23;
constexpr int kActionChooseView = 28;
constexpr int kActionDisplayMode = 20;
constexpr int kActionOpenEntry = 17;
constexpr int kActionPlayingNow = 29;
constexpr int kActionDeletePlaylist = 31;
constexpr int kEscapeParam = -999;
constexpr int kDefaultTextureSize = 512;
constexpr int kHighQualityLevel = 16;
constexpr float kIntroDelayMs = 500.0F;
constexpr float kIntroFadeMs = 2000.0F;
constexpr double kZoomIn = 1.05;
constexpr double kZoomOut = 0.95;
constexpr char16_t kMainFrameClass[] = u"ZNFrame";
constexpr char16_t kContainerClass[] = u"Vantrel Divanta Container Class";
constexpr char16_t kMenuClass[] = u"Vantrel Menu Class";

// Null without a player or without a current zone; the callers test for it.
CPlayerZone* CurrentZone()
{
    const CHVPlayerCore* pPlayer = GetPlayerCore();
    return pPlayer ? pPlayer->GetZone(pPlayer->GetCurrentZone()) : nullptr;
}

// The engine's media kinds that are video.
bool IsVideoKind(int nKind)
{
    return nKind == 3 || nKind == 4 || nKind == 5 || nKind == 6 || nKind == 10 || nKind == 11;
}

// Packs a point into one decimal number, since events carry a single text parameter: (300, 200)
// becomes 200 * 65536 + 300 = 13107500. SendToScreenAt parses the text back into that number.
CWString PointText(POINT pt)
{
    return IntToText(pt.y * 65536 + pt.x);
}

CWString ClassOf(HWND hWnd)
{
    // The zeroed buffer makes a failed query yield an empty class name, which equals none of the
    // names compared with it.
    WCHAR szClass[128] = {};
    GetClassNameW(hWnd, szClass, 128);
    return CWString(szClass);
}

} // namespace

CDivantaWnd::CDivantaWnd(CDivantaContainerWnd* pContainer) : m_pContainer(pContainer)
{
    m_engine.SetScene(kDXBackgroundScene);
    m_engine.SetOverlayTextByWindow(true);
}

CDivantaWnd::~CDivantaWnd()
{
    // Done here while this class's overrides and members still exist; in a base destructor,
    // virtual calls would no longer reach them.
    Destroy();
}

bool CDivantaWnd::Create(const VXWndRef& refParent)
{
    return VXWnd::Create(this, 0, kDivantaWndClass, CWString(), WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                         nullptr, true, true, VXRect(), refParent);
}

CDivantaOptionsPage& CDivantaWnd::GetOptions()
{
    // Goes through the theme, so it can be called only between the theme's creation in OnCreate
    // and its release in OnDestroy.
    return m_spTheme->GetOptions();
}

bool CDivantaWnd::OnCreate(CREATESTRUCTW* pCreate)
{
    if (!CDisplayHostWnd::OnCreate(pCreate))
        return false;
    // The theme has to exist before CheckSkin, which takes both the options and the skin from it.
    // Without a loadable skin the window is not created.
    m_spTheme = std::make_unique<CDivantaTheme>(this);
    if (!CheckSkin())
        return false;
    InstallDivantaChoiceHost(this);
    const int nZone = GetOptions().GetSwitchToZone();
    // The option counts zones from 1 and the player from 0, so 3 selects zone index 2; a value
    // below 1 keeps the current zone. The switch comes before PauseVideoOnEntry, which acts on the
    // zone that is current by then.
    if (CHVPlayerCore* pPlayer = GetPlayerCore(); pPlayer && nZone >= 1)
        (void)pPlayer->SetCurrentZone(nZone - 1);
    PauseVideoOnEntry();
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    if (CMainUIWnd* pMainUI = GetMainUIWnd())
        pMainUI->AttachDisplayWindow(m_hWnd, nullptr, false);
    ::SetTimer(m_hWnd, kForegroundTimer, 1, nullptr);
    ::SetTimer(m_hWnd, kSecondTimer, kSecondMs, nullptr);
    GetDivantaStateHolder().GetCurrent().BindWindow(m_spTheme.get());
    m_bButtonDown = false;
    m_bDragging = false;
    m_ptDown = POINT{-1, -1};
    if (CHVRouter* pRouter = GetRouter())
        (void)pRouter->RegisterWindow(m_hWnd);
    POINT ptCursor{};
    ::GetCursorPos(&ptCursor);
    ::ScreenToClient(m_hWnd, &ptCursor);
    // Starting from the real pointer position lets OnMouseMove ignore a move message that reports
    // no movement, so a resting pointer does not hover over anything on entry.
    m_ptLastMouse = ptCursor;
    return true;
}

void CDivantaWnd::OnDestroy()
{
    CLogScope scope(eLogGeneral, u"CDivantaWnd::OnDestroy");
    // The next entry comes back to the same place in the level.
    (void)GetDivantaCurrentItem().SaveListState(true);
    RemoveDivantaChoiceHost(this);
    m_spTheme->SetClosing();
    (void)m_engine.StopFrameTimer();
    if (CMainUIWnd* pMainUI = GetMainUIWnd())
        pMainUI->DetachDisplayWindow(m_hWnd);
    if (CHVRouter* pRouter = GetRouter())
        (void)pRouter->UnregisterWindow(m_hWnd);
    StopSoundFileAsync();
    // The view tree is reached through the options and thus through the theme, so unsaved changes
    // are written before the theme goes.
    if (CDivantaViewTree* pViews = GetOptions().GetViewTree(); pViews && pViews->GetDatabase().IsDirty())
        (void)pViews->Save();
    // The sky is detached through the engine's root, so this precedes the engine's end.
    RemoveBackgroundSky();
    if (m_spVideo)
        (void)m_spVideo->Destroy();
    m_spVideo.reset();
    (void)m_engine.Terminate();
    // The state outlives the window: the next window binds it again.
    GetDivantaStateHolder().GetCurrent().BindWindow(nullptr);
    m_spTheme.reset();
    // Needs only the zone and the flag set on entry, not the options, so it can follow the release
    // of the theme.
    ResumeVideoOnExit();
    CDisplayHostWnd::OnDestroy();
}

// Stores where the video belongs and whether it is hidden, then applies both. Either argument may
// be left out: without a rectangle the last one stays in force, and without a hide change the
// count stays as it is.
void CDivantaWnd::PlaceDisplayWindow(std::optional<bool> bHideChange, const VXRect* pRect)
{
    if (pRect && *pRect == m_rcDisplay)
        return;
    if (pRect)
        m_rcDisplay = *pRect;
    RequestFrame();
    // Hiding is counted, not switched: two callers that hide bring the count to 2, and the video
    // returns only after both have shown it again and the count is back at 0.
    if (bHideChange)
        m_nDisplayHideCount += *bHideChange ? 1 : -1;
    const bool bShow = m_nDisplayHideCount == 0 && !m_rcDisplay.IsRectEmpty();
    // The video window is made the first time there is something to show, so an interface without
    // video does without it. If creation fails the pointer is cleared and the next call that would
    // show video tries again.
    if (!m_spVideo) {
        if (!bShow)
            return;
        // The zone and its engine are looked up at each call instead of being captured, so the
        // frame source follows a change of zone and copes with an engine that has gone.
        m_spVideo = MakeVXWnd<CVideoFrameWnd>([]() -> std::shared_ptr<const SEngineVideoFrame> {
            CPlayerZone* pZone = CurrentZone();
            VXPlaybackEngine* pEngine = pZone ? pZone->GetPlaybackEngine(false) : nullptr;
            return pEngine ? pEngine->GetVideoFrame() : nullptr;
        });
        // Disabled, so the pointer's clicks and wheel go through to the interface below.
        if (!m_spVideo->Create(VXWndRef::FromHwnd(m_hWnd), WS_DISABLED)) {
            m_spVideo.reset();
            return;
        }
    }
    CLogScope scope(eLogGeneral, u"CDivantaWnd::PlaceDisplayWindow");
    scope.Log(u"Video at %d,%d,%d,%d (hidden %d)", m_rcDisplay.left, m_rcDisplay.top, m_rcDisplay.right,
              m_rcDisplay.bottom, m_nDisplayHideCount);
    // An empty rectangle is how the video is hidden; the window itself stays for the next time.
    m_spVideo->Place(bShow ? m_rcDisplay : VXRect());
}

bool CDivantaWnd::ZoneShowsVideoOf(int nFileKey)
{
    CPlayerZone* pZone = CurrentZone();
    const CMediaFile* pPlaying = pZone ? pZone->GetNowPlayingFile(false) : nullptr;
    // A negative key stands for no file and matches nothing. A non-null pPlaying implies a
    // non-null pZone, which is why the zone is used here without its own test.
    return nFileKey >= 0 && pPlaying && pPlaying->GetKey() == nFileKey &&
           IsEngineInfoSet(pZone->GetPlaybackEngine(false), eEngineInfoShowsVideo);
}

void CDivantaWnd::PauseVideoOnEntry()
{
    CPlayerZone* pZone = CurrentZone();
    if (!pZone || !GetOptions().GetPauseVideo())
        return;
    // Either sign of playing is enough, the zone's own or the engine's state.
    const bool bPlaying = pZone->IsInPlay() || pZone->GetEngineState() == kEngineStatePlaying;
    VXPlaybackEngine* pEngine = pZone->GetPlaybackEngine(false);
    // Only the video kinds are paused; music goes on while the interface opens.
    if (!bPlaying || !pEngine || !IsVideoKind(ParseLeadingInt(pEngine->GetInfo(kEngineInfoKind).View())))
        return;
    (void)PostHVCommandArgs(kZonePauseCommand, 1, pZone->GetZoneIndex());
    // Remembers that the pause came from this window, so that ResumeVideoOnExit does not start
    // something that was already paused before.
    m_bPausedOnEntry = true;
}

void CDivantaWnd::ResumeVideoOnExit()
{
    CPlayerZone* pZone = CurrentZone();
    // Playback resumes only if this window paused it and the zone still stands paused; a zone
    // stopped or restarted in the meantime is left as it is.
    if (!m_bPausedOnEntry || !pZone || pZone->IsInPlay() || pZone->GetEngineState() != kEngineStatePaused)
        return;
    m_bPausedOnEntry = false;
    (void)PostHVCommandArgs(kZonePauseCommand, 0, pZone->GetZoneIndex());
}

// Makes the loaded skin match the option; 1 when a skin is in use, 0 when none could be loaded.
// Refresh calls it each time, so the usual case must return early and cheaply.
int CDivantaWnd::CheckSkin()
{
    CDivantaOptionsPage& options = GetOptions();
    CDivantaSkin& skin = m_spTheme->GetSkin();
    const CWString strWanted = options.GetSkinPath();
    // A wanted skin that failed before counts as settled too. Otherwise each Refresh would try it
    // again and show the message box again.
    if (skin.GetSkinPath().IsNotEmpty() && (strWanted == skin.GetSkinPath() || strWanted == m_strSkinFallbackFor))
        return 1;
    // Pictures, scaled background and sky come from the outgoing skin and are dropped before the
    // new one loads. Clearing m_spBackground also makes PrepareBackground draw anew although the
    // window's size is unchanged.
    m_spTheme->ReleasePictures();
    m_spBackground.reset();
    RemoveBackgroundSky();
    if (!skin.Load(strWanted, true)) {
        CWStringArray astrSkins;
        int nCurrent = -1;
        (void)options.ListSkins(astrSkins, nCurrent);
        CWString strLoaded;
        // The first listed skin that loads replaces the wanted one.
        for (const CWString& strName : astrSkins)
            if (skin.Load(CDivantaOptionsPage::GetSkinFilePath(strName), true)) {
                strLoaded = strName;
                break;
            }
        const CWString strProgram = GetProductText(3);
        if (strLoaded.IsEmpty()) {
            ShowInformationBox(u"%s could not find any Divanta skins. Please reinstall the latest version of %s.",
                               strProgram, GetProductDisplayName());
            return 0;
        }
        // Has to be set before RecalcLayout below: the first layout goes through Refresh back into
        // CheckSkin, which must find the matter settled.
        m_strSkinFallbackFor = strWanted;
        ShowInformationBox(u"%s could not load the desired skin. It has loaded '%s' instead.", strProgram, strLoaded);
    } else {
        m_strSkinFallbackFor.Empty();
    }
    AddBackgroundSky();
    (void)RecalcLayout();
    return 1;
}

// Only modes 1 and 2 with a background picture use the sky; otherwise PrepareBackground draws the
// background as a flat picture.
bool CDivantaWnd::UsesBackgroundSky() const
{
    const CDivantaSkin& skin = m_spTheme->GetSkin();
    const int nMode = skin.GetBackgroundMode();
    return (nMode == 1 || nMode == 2) && !skin.GetBackground().IsEmpty();
}

// Skins of background mode 1 (a box) or 2 (a sphere) put the background picture on a sky
// around the eye, a texture the engine draws in its first pass, instead of a picture drawn
// over each frame.
void CDivantaWnd::AddBackgroundSky()
{
    // Called both after a skin change and after the engine's start, because either may come last.
    // It does nothing until engine, scene root and a fitting skin are there, nor when a sky
    // already stands.
    if (m_sky.Get() || !m_engine.IsInitialized() || !m_engine.GetRoot() || !UsesBackgroundSky())
        return;
    const CDivantaSkin& skin = m_spTheme->GetSkin();
    auto* pSky = new CDXSkySphere(&m_engine, -1.0F, false, skin.GetBackgroundMode() == 2);
    // An unreadable picture is only logged; the sky is added all the same, so RemoveBackgroundSky
    // has the same work in both cases.
    if (!pSky->GetTexture()->LoadImageFile(skin.GetBackground().strBitmap, 1.0F)) {
        CLogScope scope(eLogGeneral, u"CDivantaWnd::AddBackgroundSky");
        scope.Log(u"The skin's background '%s' could not be read", skin.GetBackground().strBitmap);
    }
    (void)m_engine.GetRoot()->AddChild(pSky);
    m_sky.Set(pSky);
}

void CDivantaWnd::RemoveBackgroundSky()
{
    // The sky leaves the scene before the reference is dropped, since the root needs the object to
    // find it.
    if (m_sky.Get() && m_engine.GetRoot())
        (void)m_engine.GetRoot()->RemoveChild(m_sky.Get());
    m_sky.Reset();
}

int CDivantaWnd::RecalcLayout()
{
    RECT rc{};
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &rc);
    // Without a window or with an empty client area there is nothing to lay out, and the
    // first-time flag below stays unset for a later call with a real size.
    if (rc.right <= rc.left || rc.bottom <= rc.top)
        return 0;
    RequestFrame();
    if (!m_bLayoutStarted) {
        // Set before Refresh, which runs CheckSkin and may come back here through a skin change;
        // that inner call must take the ordinary path below instead of starting over.
        m_bLayoutStarted = true;
        return Refresh(0);
    }
    if (EnsureEngine()) {
        (void)m_engine.Resize(rc.right - rc.left, rc.bottom - rc.top);
        m_engine.ResetStatistics();
    }
    (void)m_spTheme->GetLayout().Recalc();
    return 1;
}

// Rebuilds the current level, with the skin checked first so that the redraw uses the right one.
// Killing the timer makes a posted refresh run once, as a window timer otherwise repeats, and a
// direct call also absorbs one still pending.
int CDivantaWnd::Refresh(int bSaveState)
{
    ::KillTimer(m_hWnd, kRefreshTimer);
    RequestFrame();
    (void)CheckSkin();
    return GetDivantaStateHolder().GetCurrent().Redraw(bSaveState, 1, 1);
}

int CDivantaWnd::ShowBusyText(const CWString& strText)
{
    // Keys and clicks given while a long operation ran are not carried out after it.
    if (m_hWnd) {
        MSG msg;
        while (::PeekMessageW(&msg, m_hWnd, WM_KEYFIRST, WM_UNICHAR, PM_REMOVE)) {
        }
        while (::PeekMessageW(&msg, m_hWnd, WM_MOUSEFIRST, WM_XBUTTONDBLCLK, PM_REMOVE)) {
        }
    }
    m_strBusyText = strText;
    return 1;
}

int CDivantaWnd::SendActionToScreen(int nAction, int nParam)
{
    // A main screen without an object list takes no such action, and nothing is saved or restored.
    IDivantaObjectList* pList = m_spTheme->GetMainScreenObjectList();
    if (!pList)
        return 0;
    // The list keeps its place through what the action rebuilds (a display mode's layout).
    CDivantaMenuItem& item = GetDivantaCurrentItem();
    (void)item.SaveListState(false);
    const int nResult = pList->HandleAction(nAction, nParam);
    // Only an action that was carried out can have changed the views or rebuilt the list, so only
    // then are the remembered children forgotten and the list's place restored.
    if (nResult) {
        if (CDivantaViewTree* pViews = GetOptions().GetViewTree())
            pViews->ForgetChildren();
        (void)item.RestoreListState();
    }
    return nResult;
}

// Setting a timer that is already running restarts it, so a burst of requests ends in a single
// Refresh shortly after the last of them.
int CDivantaWnd::PostDeferredRefresh()
{
    ::SetTimer(m_hWnd, kRefreshTimer, kRefreshMs, nullptr);
    return 1;
}

int CDivantaWnd::EnsureEngine()
{
    // The flag is set before the attempt, so a failed start is tried once and not again at each
    // paint; later calls just report the outcome.
    if (!m_bEngineStarted) {
        m_bEngineStarted = true;
        CLogScope scope(eLogGeneral, u"CDivantaWnd::EnsureEngine");
        (void)m_engine.SetScene(kDXBackgroundScene);
        // One option drives both settings: level 16 when high quality is on, otherwise 0. They are
        // applied before Initialize, and only where they differ from what the engine has.
        const int nQuality = GetOptions().GetHighQualityDrawing() ? kHighQualityLevel : 0;
        if (nQuality != m_engine.GetAnisotropy())
            m_engine.SetAnisotropyLevel(nQuality);
        if (nQuality != m_engine.GetAntiAliasing()) {
            m_engine.SetAntiAliasingLevel(nQuality);
            m_engine.ApplyDeviceSettings();
        }
        // The menus and the skin are drawn over each frame: the next frame waits for them.
        m_engine.SetFramePaintedByWindow(true);
        m_engine.SetFramesOnDemand(true);
        if (m_engine.Initialize(m_hWnd)) {
            m_engine.SetTargetFrameRate(float(GetOptions().GetFramerate()));
            (void)m_engine.UpdateFrameTiming();
            AddBackgroundSky();
        } else {
            scope.Log(u"%s", m_engine.GetLastErrorText());
        }
    }
    return m_engine.IsInitialized() ? 1 : 0;
}

// Paints one frame in a fixed order: the moving parts advance, the background is prepared, the
// engine renders, and the interface is drawn over its picture from back to front. At the end it
// settles whether a further frame is needed.
void CDivantaWnd::OnPaintDC(PAINTSTRUCT* pPaint)
{
    (void)EnsureEngine();
    if (!m_bIntroShown) {
        m_bIntroShown = true;
        m_introTime.Restart();
        // Keys the user presses on seeing the first frame are the interface's, whether or not
        // the foreground timer has run yet.
        if (::GetFocus() != m_hWnd && !IsForeignWindowActive())
            ::SetFocus(m_hWnd);
    }
    m_spTheme->GetNavigationRoller().OnFrame();
    m_spTheme->GetMenuList().OnFrame();
    m_spTheme->OnListsFrame();
    m_spTheme->GetRootRoller().OnFrame();
    m_spTheme->GetSearchKeyboard().OnFrame();
    m_spTheme->GetButtonBar().OnFrame();
    if (m_spVideo)
        m_spVideo->OnFrame();
    // Must precede the next line: BackgroundCoversFrame reads the flags set here, and the engine
    // is told before rendering whether its picture would be seen.
    PrepareBackground();
    m_engine.SetFrameCovered(BackgroundCoversFrame());
    if (m_engine.Render() && CopyEngineFrame(pPaint->hdc)) {
        // Later calls cover earlier ones, so the order is the stacking: background, skin pictures
        // and texts, lists, rollers, keyboard and controls, then choice screens, then the intro's
        // black, which therefore fades over them all.
        DrawBackground(pPaint->hdc);
        CDivantaSkinItemPainter& skinItems = m_spTheme->GetSkinItems();
        skinItems.DrawPictures(pPaint->hdc, 1);
        skinItems.DrawPictures(pPaint->hdc, 0);
        skinItems.DrawTexts(pPaint->hdc);
        m_spTheme->GetMenuList().Draw(pPaint->hdc);
        m_spTheme->DrawLists(pPaint->hdc);
        m_spTheme->GetNavigationRoller().Draw(pPaint->hdc);
        m_spTheme->GetRootRoller().Draw(pPaint->hdc);
        m_spTheme->GetSearchKeyboard().Draw(pPaint->hdc);
        m_spTheme->GetButtonBar().Draw(pPaint->hdc);
        m_spTheme->GetPlayerControls().Draw(pPaint->hdc);
        m_spTheme->GetStatusBar().Draw(pPaint->hdc);
        DrawDivantaChoiceScreens(this, pPaint->hdc);
        DrawIntroFade(pPaint->hdc);
        // The engine's messages and statistics lie over everything else.
        m_spTheme->DrawCaptions(pPaint->hdc);
        m_engine.DrawOverlayTextTo(pPaint->hdc);
    } else {
        (void)m_engine.RenderError(pPaint->hdc);
    }
    // A frame whose time was held (a level change) moved nothing that the next one may move.
    const bool bTimeHeld = m_engine.GetSpeedFactor() != 1.0F;
    // Time runs normally again once no work is counted as busy. The held state was read
    // beforehand, because after this line it can no longer be told.
    if (m_engine.BusyCounter().load() == 0)
        m_engine.SetSpeedFactor(1.0F);
    // IsAnimating stands first so that it runs on each frame: it takes the scene's note and counts
    // the settle frames down, and behind bTimeHeld it could be skipped.
    if (IsAnimating() || bTimeHeld)
        m_engine.RequestFrame();
    // The engine was told that the window paints over its frames, and this call reports that the
    // painting is done, for which the next frame waits.
    m_engine.FramePainted();
}

// For changes that may set something moving: besides the frame itself, a fresh count of settle
// frames keeps the drawing going. Calling the engine's RequestFrame alone does not touch that
// count, as the clock tick does.
void CDivantaWnd::RequestFrame()
{
    m_nSettleFrames = kSettleFrames;
    m_engine.RequestFrame();
}

void CDivantaWnd::RequestFrameIn(uint64_t nMs)
{
    // One timer serves all requests and keeps the earliest due time. With 1000 pending at tick
    // 900, a request for 200 ms (1100) changes nothing, while one for 50 ms (950) replaces it. A
    // due tick of 0 means that none is pending.
    const uint64_t nDue = GetTickCount64() + nMs;
    if (m_nFrameDueTick != 0 && m_nFrameDueTick <= nDue)
        return;
    m_nFrameDueTick = nDue;
    ::SetTimer(m_hWnd, kFrameDueTimer, UINT(std::max<uint64_t>(nMs, 1)), nullptr);
}

bool CDivantaWnd::IsAnimating()
{
    // The scenes' note is taken each frame, so that it tells of this frame alone.
    bool bMoving = m_engine.TakeSceneMoving();
    // With the count at 3, this paint and the next two each ask for another, so three frames
    // follow the first one even if nothing reports movement.
    if (m_nSettleFrames > 0) {
        --m_nSettleFrames;
        bMoving = true;
    }
    // The engine's message lines go after a while; its frame rate changes with each frame; the
    // eye wanders over the sky.
    if (const uint64_t nLinesLeft = m_engine.GetMessageLinesLeftMs())
        RequestFrameIn(nLinesLeft);
    const bool bFrameRate = m_engine.GetStatisticsMode() == 1;
    // The intro keeps frames coming for 500 ms of black plus 2000 ms of fading, 2500 ms from the
    // first paint.
    const bool bIntro = !m_bIntroDone && m_introTime.ElapsedMs() < double(kIntroDelayMs + kIntroFadeMs);
    // A sky hidden behind an opaque background does not count as movement, so it costs no frames.
    return bMoving || bIntro || bFrameRate || (m_sky.Get() && !BackgroundCoversFrame());
}

void CDivantaWnd::OnSecondTick()
{
    // While nothing plays, only a change of the minute asks for a frame, so most ticks of the
    // one-second timer draw nothing. While a song plays each tick draws one.
    const int64_t nMinute = int64_t(std::time(nullptr) / 60);
    const CPlayerZone* pZone = CurrentZone();
    const bool bPlaying = pZone && pZone->GetEngineState() == kEngineStatePlaying;
    if (nMinute != m_nShownMinute || bPlaying) {
        m_nShownMinute = nMinute;
        m_engine.RequestFrame();
    }
}

const CDivantaPipObject* CDivantaWnd::ShownPip() const
{
    const CDivantaDetailsScreen* pDetails = m_spTheme->GetMenuList().GetDetails();
    return pDetails ? pDetails->GetPip() : nullptr;
}

// The part of the window where the engine's own picture must stay visible: the details' picture if
// there is one, otherwise the showroom wall. Empty means that the background may cover everything.
VXRect CDivantaWnd::EngineShownRect() const
{
    if (const CDivantaPipObject* pPip = ShownPip())
        return pPip->GetPictureRect();
    if (const CDivantaWallScreen* pWall = m_spTheme->GetWallScreen())
        return pWall->GetRect();
    return VXRect();
}

// Only while no picture of the details and no showroom wall stands in the engine's frame.
bool CDivantaWnd::BackgroundCoversFrame() const
{
    // In sky mode the flat background is not drawn, so this is false and the engine's frame with
    // the sky is shown.
    return m_bBackgroundDrawn && m_bBackgroundOpaque && EngineShownRect().IsRectEmpty();
}

// Brings the engine's picture into the window's context. True also when nothing had to be copied;
// false makes the caller paint the engine's error instead.
bool CDivantaWnd::CopyEngineFrame(HDC hdc)
{
    // An opaque background covers the whole frame: the engine's picture would not be seen
    // (the engine was told so and drew none).
    if (BackgroundCoversFrame())
        return true;
    // The frame read back last is shown without waiting for the one just handed over; only
    // the first frame waits, and a frame that let the last one stand waits for it.
    if (!m_engine.DrewLastFrame())
        return m_engine.CopyFrameTo(hdc, 0, 0);
    // The second copy is reached only when no earlier frame can be shown yet.
    return m_engine.CopyPresentedFrameTo(hdc, 0, 0) || m_engine.CopyFrameTo(hdc, 0, 0);
}

void CDivantaWnd::PrepareBackground()
{
    RECT rc{};
    ::GetClientRect(m_hWnd, &rc);
    // The picture is scaled once for the window's size; each frame copies it.
    if (m_spBackground && m_spBackground->GetWidth() == rc.right && m_spBackground->GetHeight() == rc.bottom)
        return;
    m_spBackground = std::make_unique<VXPaintImage>();
    // Both flags are cleared before the early returns, so a failed allocation and sky mode alike
    // leave the background marked as not drawn.
    m_bBackgroundDrawn = false;
    m_bBackgroundOpaque = false;
    if (!m_spBackground->SetSize(rc.right, rc.bottom)) {
        m_spBackground.reset();
        return;
    }
    // The sky draws the background in the engine's frame.
    if (UsesBackgroundSky())
        return;
    m_spBackground->Clear();
    m_bBackgroundDrawn = m_spTheme->DrawSkinItem(m_spBackground->GetDC(), m_spTheme->GetSkin().GetBackground(), rc, 0);
    // Looking through all pixels is costly, so it is done once for each prepared picture and the
    // answer is kept for the frames that copy it.
    m_bBackgroundOpaque = m_bBackgroundDrawn && IsOpaque(*m_spBackground);
}

void CDivantaWnd::DrawBackground(HDC hdc)
{
    PrepareBackground();
    // Also guards the accesses below: when the image could not be made, m_spBackground is null and
    // this flag is false.
    if (!m_bBackgroundDrawn)
        return;
    const int nWidth = m_spBackground->GetWidth();
    const int nHeight = m_spBackground->GetHeight();
    // The details' picture or the showroom's wall stands in the engine's frame: the background
    // leaves it uncovered.
    const int nSaved = SaveDC(hdc);
    // The excluded area must not affect what is drawn afterwards, hence the saved context, which
    // brings back the old clipping at the end.
    if (const VXRect rcShown = EngineShownRect(); !rcShown.IsRectEmpty())
        (void)ExcludeClipRect(hdc, rcShown.left, rcShown.top, rcShown.right, rcShown.bottom);
    // An opaque picture is copied: blending it would give the same pixels at several times the cost.
    if (m_bBackgroundOpaque) {
        (void)BitBlt(hdc, 0, 0, nWidth, nHeight, m_spBackground->GetDC(), 0, 0, SRCCOPY);
    } else {
        // The picture's own alpha decides, with the constant alpha at 255 adding nothing; the
        // engine's frame shows through where the skin is transparent.
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(hdc, 0, 0, nWidth, nHeight, m_spBackground->GetDC(), 0, 0, nWidth, nHeight, blend);
    }
    (void)RestoreDC(hdc, nSaved);
}

void CDivantaWnd::DrawIntroFade(HDC hdc)
{
    if (m_bIntroDone)
        return;
    const float fAge = float(m_introTime.ElapsedMs()) - kIntroDelayMs;
    // Fully black up to 500 ms, then linear: at 1500 ms the age is 1000, the opacity 1 - 1000 /
    // 2000 = 0.5 and the alpha below lround(127.5) = 128.
    const float fOpacity = fAge <= 0.0F ? 1.0F : std::max(0.0F, 1.0F - fAge / kIntroFadeMs);
    if (fOpacity <= 0.0F) {
        // Ends the fade for good, so later frames leave at the first test without reading the
        // time.
        m_bIntroDone = true;
        return;
    }
    RECT rc{};
    ::GetClientRect(m_hWnd, &rc);
    // A single opaque black pixel stretched over the window is enough; the constant alpha alone
    // sets how dark it appears.
    VXPaintImage black;
    if (!black.SetSize(1, 1))
        return;
    black.GetBits()[0] = 0xFF000000;
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, BYTE(std::lround(fOpacity * 255.0F)), AC_SRC_ALPHA};
    AlphaBlend(hdc, 0, 0, rc.right, rc.bottom, black.GetDC(), 0, 0, 1, 1, blend);
}

LRESULT CDivantaWnd::OnEraseBackground(HDC /*hDC*/)
{
    // Reports the background as erased. OnPaintDC fills the window itself, and an erase before it
    // would flicker.
    return 1;
}

LRESULT CDivantaWnd::OnGetDlgCode()
{
    // Claims arrows, Tab, Enter and characters, which a dialog-style message loop would otherwise
    // use for moving between controls.
    return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTCHARS;
}

void CDivantaWnd::OnTimer(UINT_PTR nId)
{
    switch (nId) {
    case kFocusKeeperTimer:
        KeepFocus();
        break;
    // Runs once, just after creation: it brings the window to the front, takes the focus and then
    // starts the repeating timer that keeps it.
    case kForegroundTimer:
        ::KillTimer(m_hWnd, kForegroundTimer);
        ForceForegroundWindow(m_hWnd);
        ::SetFocus(m_hWnd);
        ::SetTimer(m_hWnd, kFocusKeeperTimer, kFocusKeeperMs, nullptr);
        break;
    case kRefreshTimer:
        (void)Refresh(1);
        RequestFrame();
        break;
    case kBackTimer:
        ::KillTimer(m_hWnd, kBackTimer);
        (void)ExecuteMenuAction(kActionBack, 0);
        RequestFrame();
        break;
    case kFrameDueTimer:
        ::KillTimer(m_hWnd, kFrameDueTimer);
        // Without this reset the old tick, now in the past, would look like an earlier pending
        // request and RequestFrameIn would turn down each later one.
        m_nFrameDueTick = 0;
        m_engine.RequestFrame();
        break;
    case kSecondTimer:
        OnSecondTick();
        break;
    default:
        CDisplayHostWnd::OnTimer(nId);
        break;
    }
}

// Runs about four times a second and takes the focus back when it has strayed. It holds off while
// the main frame is minimised, a menu is open, a popup of another class has the focus or a web
// page is shown, since those need the keys themselves.
void CDivantaWnd::KeepFocus()
{
    const HWND hFrame = ::FindWindowW(kMainFrameClass, nullptr);
    if (hFrame && ::IsIconic(hFrame))
        return;
    // An open menu tracks the keys itself.
    if (const HWND hMenu = ::FindWindowW(kMenuClass, nullptr); hMenu && ::IsWindowVisible(hMenu))
        return;
    const bool bWebPage = GetDivantaCurrentItem().GetKind() == eDivantaItemWebPage;
    const HWND hFocus = ::GetFocus();
    if (hFocus != m_hWnd && !IsForeignWindowActive() && !bWebPage) {
        ::SetFocus(m_hWnd);
        ForceForegroundWindow(m_hWnd);
    }
    if (!bWebPage)
        KeepDialogsOnTop();
}

// Walks from the focused window up through its parents and looks for a popup that is neither the
// main frame nor this interface's container, such as a dialog. With no focus in this thread the
// loop does not start and the answer is false.
bool CDivantaWnd::IsForeignWindowActive() const
{
    for (HWND hWnd = ::GetFocus(); hWnd; hWnd = ::GetParent(hWnd)) {
        if (hWnd == m_hWnd || !(::GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_POPUP))
            continue;
        const CWString strClass = ClassOf(hWnd);
        if (strClass != CWString(kMainFrameClass) && strClass != CWString(kContainerClass))
            return true;
    }
    return false;
}

// The common entry for keys, commands and the back timer. It returns nonzero when something took
// the action, which OnKeyDown uses to choose a fallback.
int CDivantaWnd::ExecuteMenuAction(int nAction, int nParam)
{
    RequestFrame();
    CDivantaScreenStack& screens = m_spTheme->GetScreens();
    // A modal screen takes every action.
    if (screens.GetFloor() > 0)
        return screens.HandleAction(nAction, nParam);
    // Copied to a local because the action may destroy the window. When the handle turns out dead,
    // the method returns without touching members or the screen stack, which belongs to the theme.
    const HWND hSelf = m_hWnd;
    const int nResult = RunMenuAction(nAction, nParam);
    // The action may have closed the interface, or taken the focus from a screen that went.
    if (!::IsWindow(hSelf))
        return 0;
    // A level that starts without a focused screen gets one from its layout pass.
    if (screens.GetActive())
        (void)screens.Step(0);
    return nResult;
}

int CDivantaWnd::OpenNavigationRoller()
{
    // A layout without the roller's place goes back a level instead.
    if (m_spTheme->GetLayout().GetItemRect(u"NavigationRoller").IsRectEmpty())
        return GetDivantaStateHolder().GetCurrent().ExitLevel();
    CDivantaNavigationRoller& roller = m_spTheme->GetNavigationRoller();
    // Standard navigation opens a sub-roller directly; otherwise the roller is activated as a
    // screen.
    if (m_spTheme->GetOptions().UsesStandardNavigation())
        (void)roller.OpenSubRoller(1);
    else
        (void)roller.ActivateScreen();
    return 1;
}

// Window-level commands are carried out here and return at once. Other actions go to the screen
// stack, and an arrow nobody took moves the focus between screens.
int CDivantaWnd::RunMenuAction(int nAction, int nParam)
{
    CDivantaState& state = GetDivantaStateHolder().GetCurrent();
    CDivantaMenuList& list = m_spTheme->GetMenuList();
    switch (nAction) {
    case kActionLeave:
        return DivantaLeave(*this, nParam);
    case kActionPlay:
        // The parameter carries two independent bits: 1 sets the second argument and 2 is passed
        // through as the third, so 3 gives true and 2.
        return list.PlayOrAddFiles(false, (nParam & 1) != 0, nParam & 2);
    case kActionAdd:
        return list.PlayOrAddFiles(true, false, 0);
    case kActionBack:
        return state.ExitLevel();
    case kActionNavigationRoller:
        return OpenNavigationRoller();
    case kActionHome:
        return state.JumpToView(1);
    case kActionSavePlaylist:
        return DivantaSavePlaylist(*m_spTheme);
    case kActionChooseView:
        return DivantaChooseView(*m_spTheme);
    case kActionDisplayMode:
        return SendActionToScreen(kActionDisplayMode, nParam);
    case kActionOpenEntry:
        return state.OpenEntry(nParam);
    case kActionPlayingNow:
        return state.GoToPlayingNow();
    case kActionDeletePlaylist:
        return DivantaDeletePlaylist();
    default:
        break;
    }
    CDivantaScreenStack& screens = m_spTheme->GetScreens();
    // Kept from before the action, so that the test below can see whether the action itself
    // already changed the active screen.
    const IDivantaScreen* pActive = screens.GetActive();
    if (screens.HandleAction(nAction, nParam))
        return 1;
    // An arrow the active screen did not take moves the focus to the screen that way, unless
    // the screen gave the focus away itself (a list left at its left edge opens the roller).
    static constexpr POINT kDirections[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    // Actions 1 to 4 are left, right, up and down, in the order of kDirections: action 4 takes
    // entry 3, (0, 1). The active screen supplies the point it is left from, which
    // ActivateInDirection receives with the direction.
    if (nAction >= 1 && nAction <= 4 && screens.GetActive() == pActive) {
        const POINT direction = kDirections[nAction - 1];
        return screens.ActivateInDirection(
            direction.x, direction.y, pActive ? pActive->GetLeavingPoint(direction.x, direction.y) : POINT{-1, -1});
    }
    return 0;
}

void CDivantaWnd::OnKeyDown(UINT nKey, UINT nRepeat, UINT nFlags)
{
    // Every key draws a frame, whatever it does.
    RequestFrame();
    CDisplayHostWnd::OnKeyDown(nKey, nRepeat, nFlags);
    struct SKeyAction {
        UINT nKey;
        int nAction;
        int nParam;
    };
    // Keys with a fixed meaning, each with its action number and parameter. The numbers must agree
    // with the handlers: 1 to 4 are the arrows in RunMenuAction, and 0 with kEscapeParam ends in
    // DivantaLeave.
    static constexpr SKeyAction kKeys[] = {
        {VK_LEFT, 1, 0},  {VK_RIGHT, 2, 0}, {VK_UP, 3, 0},    {VK_DOWN, 4, 0}, {VK_RETURN, 5, 0},
        {VK_PRIOR, 6, 0}, {VK_NEXT, 7, 0},  {VK_HOME, 10, 0}, {VK_END, 11, 0}, {VK_ESCAPE, 0, kEscapeParam},
        {VK_APPS, 8, -1},
    };
    for (const SKeyAction& key : kKeys)
        if (key.nKey == nKey) {
            (void)ExecuteMenuAction(key.nAction, key.nParam);
            // Returns without touching members, as the action may have closed the window.
            return;
        }
    switch (nKey) {
    case VK_SPACE:
        // A screen that takes typing gets the space first; only when none wants it does the key
        // start playback.
        if (!ExecuteMenuAction(kActionTypedKey, VK_SPACE))
            (void)ExecuteMenuAction(kActionPlay, 0);
        return;
    case VK_BACK:
        // Backspace likewise deletes in a screen that takes typing and otherwise goes back. The
        // command is posted, so it runs from the message queue and not inside this key handler.
        if (!ExecuteMenuAction(kActionTypedKey, VK_BACK))
            (void)PostHVCommandArgs(kHVCBack, 0, -1);
        return;
    case VK_TAB:
        (void)m_spTheme->GetScreens().Step(1);
        return;
    case VK_PAUSE:
        (void)m_engine.CycleStatistics();
        return;
    default:
        (void)ExecuteMenuAction(kActionTypedKey, int(nKey));
        return;
    }
}

void CDivantaWnd::OnSize(UINT nType, int cx, int cy)
{
    CDisplayHostWnd::OnSize(nType, cx, cy);
    // A size of zero in either direction, as when minimised, keeps the last layout.
    if (cx != 0 && cy != 0)
        (void)RecalcLayout();
}

// Sends an event to the screen under a point, whichever screen has the focus; 0 when there is none
// there or it did not take the event.
int CDivantaWnd::SendToScreenAt(POINT pt, int nEvent, const CWString& strParam)
{
    IDivantaScreen* pScreen = m_spTheme->GetScreens().GetAt(m_spTheme->GetScreens().HitTest(pt));
    return pScreen ? pScreen->HandleAction(nEvent, ParseLeadingInt(strParam.View())) : 0;
}

void CDivantaWnd::OnMouseMove(VXPoint pt)
{
    CDisplayHostWnd::OnMouseMove(pt);
    const POINT ptNow{pt.x, pt.y};
    // Windows also sends move messages without movement, for instance when windows change under
    // the pointer. Dropping them saves frames and keeps the hover from overriding a selection made
    // by key.
    if (ptNow.x == m_ptLastMouse.x && ptNow.y == m_ptLastMouse.y)
        return;
    m_ptLastMouse = ptNow;
    RequestFrame();
    if (::FindWindowW(kMenuClass, nullptr))
        return;
    if (!m_bButtonDown) {
        (void)SendToScreenAt(ptNow, eDivantaEventHover, PointText(ptNow));
        return;
    }
    if (!m_bDragging) {
        // A press becomes a drag only beyond kDivantaDragDistance in a straight line, so a slight
        // tremble still ends as a click. Once dragging, the distance is not tested again, even if
        // the pointer returns.
        const double fDistance = std::hypot(double(ptNow.x - m_ptDown.x), double(ptNow.y - m_ptDown.y));
        if (fDistance <= double(kDivantaDragDistance))
            return;
        m_bDragging = true;
        (void)SendToScreenAt(m_ptDown, eDivantaEventDragStart, PointText(ptNow));
    }
    (void)SendToScreenAt(m_ptDown, eDivantaEventDrag, PointText(ptNow));
}

void CDivantaWnd::OnLButtonDown(VXPoint pt)
{
    RequestFrame();
    CDisplayHostWnd::OnLButtonDown(pt);
    ::SetFocus(m_hWnd);
    ::SetCapture(m_hWnd);
    m_bButtonDown = true;
    // The press point decides which screen receives the whole drag, even when the pointer moves
    // over another. The capture taken above brings the moves and the release here from outside the
    // window too.
    m_ptDown = POINT{pt.x, pt.y};
    m_bDragging = false;
}

void CDivantaWnd::OnLButtonUp(VXPoint pt)
{
    RequestFrame();
    ::ReleaseCapture();
    CDisplayHostWnd::OnLButtonUp(pt);
    // A release whose press went elsewhere, for example to a popup that has closed since, must not
    // count as a click.
    if (!m_bButtonDown)
        return;
    const POINT ptNow{pt.x, pt.y};
    if (m_bDragging) {
        (void)SendToScreenAt(m_ptDown, eDivantaEventDrag, PointText(ptNow));
        (void)SendToScreenAt(m_ptDown, eDivantaEventDragEnd, PointText(ptNow));
    } else {
        (void)SendToScreenAt(ptNow, eDivantaEventClick, PointText(ptNow));
    }
    m_ptDown = POINT{-1, -1};
    m_bButtonDown = false;
    m_bDragging = false;
}

void CDivantaWnd::OnRButtonUp(VXPoint pt)
{
    RequestFrame();
    CDisplayHostWnd::OnRButtonUp(pt);
    const POINT ptNow{pt.x, pt.y};
    (void)SendToScreenAt(ptNow, eDivantaEventContextMenu, PointText(ptNow));
}

void CDivantaWnd::OnMouseWheel(UINT nDelta, VXPoint ptClient)
{
    RequestFrame();
    CDisplayHostWnd::OnMouseWheel(nDelta, ptClient);
    // The distance is a signed 16-bit value in an unsigned parameter: 0xFF88 is 65416 unsigned and
    // -120 once narrowed, one notch towards the user.
    const int nWheel = int(int16_t(uint16_t(nDelta)));
    if (GetKeyState(VK_CONTROL) < 0) {
        // With Ctrl held the wheel changes the layout's size instead of scrolling: towards the
        // user multiplies by 1.05, away from the user by 0.95.
        ZoomSize(nWheel <= 0 ? kZoomIn : kZoomOut);
        return;
    }
    (void)SendToScreenAt(POINT{ptClient.x, ptClient.y}, eDivantaEventWheel, IntToText(nWheel));
}

void CDivantaWnd::ZoomSize(double fFactor)
{
    (void)m_spTheme->GetLayout().ZoomSize(fFactor);
}

void CDivantaWnd::OnSetFocus(const VXWndRef& refLosing)
{
    RequestFrame();
    CDisplayHostWnd::OnSetFocus(refLosing);
    // Tells the router which window has the focus now.
    if (CHVRouter* pRouter = GetRouter())
        pRouter->SetGlobalFocusedWindow(m_hWnd, false);
}

// Answers commands sent to the window: 1 for those it knows, 0 for the rest. Back and forward run
// through the same path as the keys, forward being action 5, the one Enter gives.
LRESULT CDivantaWnd::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    switch (int(wParam)) {
    case kHVCBack:
        (void)ExecuteMenuAction(kActionBack, 0);
        return 1;
    case kHVCForward:
        (void)ExecuteMenuAction(5, 0);
        return 1;
    // The negated identifiers are answered as known but trigger nothing.
    case -kHVCBack:
    case -kHVCForward:
        return 1;
    case kHVCNotifyPlayer:
        if (OnPlayerNotice(intptr_t(lParam)))
            RequestFrame();
        return 1;
    case kHVCDeferredRefresh:
        (void)PostDeferredRefresh();
        return 1;
    default:
        return 0;
    }
}

bool CDivantaWnd::OnPlayerNotice(intptr_t nParam)
{
    // The low 24 bits are the change bits; the zone byte above them is not ours to read.
    const int nBits = int(uint32_t(nParam) & 0xFFFFFFU);
    CDivantaMenuList& menuList = m_spTheme->GetMenuList();
    // The list of the level shown has changed, so the level is rebuilt and the playing entry
    // selected again. That redraws everything, and the finer steps below can be left out.
    if ((nBits & 0x08) && GetDivantaCurrentItem().IsPlayingNowView()) {
        (void)Refresh(1);
        (void)menuList.SelectPlayingEntry();
        return true;
    }
    bool bChanged = false;
    // The play/pause captions follow the zone's state.
    if (nBits & 0x01) {
        (void)::InvalidateRect(m_hWnd, nullptr, FALSE);
        bChanged = true;
    }
    // The order of the test matters: IsNewAudibleEntry stores what it saw, so it is asked only for
    // this kind of notice and at most once for each.
    if ((nBits & 0x40) && IsNewAudibleEntry()) {
        menuList.RedrawAll();
        (void)menuList.SelectPlayingEntry();
        menuList.UpdateDetails(-1);
        bChanged = true;
    }
    return bChanged;
}

// The position notice comes twice a second while a song plays; the track it names changes
// far less often.
bool CDivantaWnd::IsNewAudibleEntry()
{
    CPlayerZone* pZone = CurrentZone();
    CCurPlaylistDB* pList = pZone ? pZone->GetCPLDB() : nullptr;
    const CMediaFile* pFile = pZone ? pZone->GetNowPlayingFile(false) : nullptr;
    const int nEntry = pList ? pList->GetList().GetCurrent() : -1;
    const int nFileKey = pFile ? pFile->GetKey() : -1;
    // Both the entry and the file are compared, as the same file may stand in the list twice and
    // an entry may come to hold another file. -1 stands for none, so the end of playback counts as
    // a change once.
    if (nEntry == m_nNoticedEntry && nFileKey == m_nNoticedFileKey)
        return false;
    m_nNoticedEntry = nEntry;
    m_nNoticedFileKey = nFileKey;
    return true;
}

void CDivantaWnd::PlayUISound(const CWString& strPath)
{
    // The theme is tested before the options are read through it, as it is null before creation
    // and after destruction.
    if (strPath.IsNotEmpty() && m_spTheme && GetOptions().GetPlaySounds())
        (void)PlaySoundFileAsync(strPath);
}
