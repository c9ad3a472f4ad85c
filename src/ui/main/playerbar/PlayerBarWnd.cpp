/*
 * Runs the player bar window: its items and sliders, its reactions to player notifications, and
 * its painting. Layout drops the cached background and stops the analysers; the next paint
 * rebuilds the background, copies the clipped part to the screen and draws buttons, analysers,
 * sliders and picture over it. Playback state is read from the bar's zone at each paint, and a
 * missing zone or engine counts as stopped or unavailable. Each paint also notes the texts it has
 * put on screen.
 */
#include "ui/main/playerbar/PlayerBarWnd.h"

#include <algorithm>
#include <cmath>

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "app/core/UICore.h"
#include "library/databases/CurPlaylistDB.h"
#include "platform/base/Time.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/ThreadQueue.h"
#include "platform/window/Window.h"
#include "playback/zones/NowPlayingState.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "system/commands/HVCommand.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/modules/IToolsImage.h"
#include "system/modules/IToolsSkinning.h"
#include "system/settings/Preferences.h"
#include "system/tools/Image.h"
#include "system/tools/Skinning.h"
#include "ui/framework/filelist/ThumbnailImageItem.h"
#include "ui/framework/kit/ToolbarWnd.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinItem.h"
#include "ui/framework/TextScroller.h"
#include "ui/main/frame/FrameSkinMetrics.h"
#include "ui/main/playerbar/DisplayVisualizationThread.h"

namespace {

// Shared edges count as inside, so a rectangle covers itself.
bool Covers(const VXRect& rcOuter, const VXRect& rcInner)
{
    return rcInner.left >= rcOuter.left && rcInner.top >= rcOuter.top && rcInner.right <= rcOuter.right &&
           rcInner.bottom <= rcOuter.bottom;
}

constexpr const char16_t* kPlayerBarSkin = u"PlayerBar";
constexpr const char16_t* kFrameSkin = u"MainFrame";
constexpr const char16_t* kItemNameProperty = u"Tessark Item Name";

struct SItemName {
    const char16_t* pszWindow;
    const char16_t* pszItem;
};

// In the order of CPlayerBarWnd::EItem.
constexpr SItemName kItemNames[CPlayerBarWnd::c_nItemCount] = {
    {kPlayerBarSkin, u"PlayButton"}, {kPlayerBarSkin, u"StopButton"},          {kPlayerBarSkin, u"PreviousButton"},
    {kPlayerBarSkin, u"NextButton"}, {kPlayerBarSkin, u"ContinuousOffButton"}, {kPlayerBarSkin, u"ShuffleButton"},
    {kPlayerBarSkin, u"DSPButton"},  {kFrameSkin, u"MinimizeButton"},          {kFrameSkin, u"MaximizeButton"},
    {kFrameSkin, u"CloseButton"},    {kPlayerBarSkin, u"MuteButton"},          {kPlayerBarSkin, u"Logo"},
};

// Null means either no skinning or no such item in the skin; callers use that to pick a fallback.
const CVXSkinItem* FindSkinItem(const char16_t* pszWindow, const CWString& strItem)
{
    const CVXSkinning* pSkinning = GetSkinning();
    return pSkinning ? pSkinning->GetItem(pszWindow, strItem.View()) : nullptr;
}

void DrawSkinItem(HDC hDC, const char16_t* pszWindow, const CWString& strItem, const VXRect& rc)
{
    if (rc.IsRectEmpty())
        return;
    if (const CVXSkinItem* pItem = FindSkinItem(pszWindow, strItem))
        pItem->Draw(hDC, rc.ToRECT(), 0, 255);
}

std::unique_ptr<VXSliderModel> MakeSlider(const char16_t* pszBack, const char16_t* pszFront, const char16_t* pszThumb)
{
    auto spSlider = std::make_unique<VXSliderModel>(GetSkinning());
    spSlider->SetNames(kPlayerBarSkin, pszBack, kPlayerBarSkin, pszFront, kPlayerBarSkin, pszThumb);
    return spSlider;
}

} // namespace

// The index is stored plus one in the top byte of 32 bits, so that 0 can mean "no particular
// zone": -1 gives 0, zone 0 gives 0x01000000 and zone 1 gives 0x02000000. Indexes above 254 do not
// fit.
intptr_t PlayerBarZoneParam(int nZoneIndex)
{
    return nZoneIndex == -1 ? 0 : intptr_t(uint32_t(nZoneIndex + 1) << 24);
}

// The step doubles with every second held and is cut to a whole number: 1 at the start, 2 after
// 1.5 seconds, 8 after 3 seconds. From about 4.3 seconds on it stays at 20.
int HoldSeekStep(double dHeldMs)
{
    return int(std::min(std::pow(2.0, dHeldMs / 1000.0), 20.0));
}

CPlayerBarWnd::CPlayerBarWnd()
{
    // Files dropped on the bar are played, added or imported.
    SetDropHost(std::make_unique<CMediaDropTargetHost>());
    LoadTemplates();
}

CPlayerBarWnd::~CPlayerBarWnd() = default;

void CPlayerBarWnd::OnDestroy()
{
    // Mode 0 never keeps the thread. It was created with this window's handle and has to end,
    // along with its timer, while the handle is still valid.
    UpdateVisualizationThread(nullptr, 0);
    // While the handle still names this window: the router must not keep it.
    if (CHVRouter* pRouter = GetRouter())
        pRouter->UnregisterWindow(m_hWnd);
    CSkinBarWnd::OnDestroy();
}

bool CPlayerBarWnd::Create(const VXWndRef& refParent)
{
    // WS_CLIPCHILDREN keeps the bar's painting off its child windows, such as a hosted search box.
    // The rectangle starts empty, so the bar has no size until it is laid out.
    return VXWnd::Create(this, 0, u"Vantrel Owner Draw Class", CWString(), WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                         nullptr, true, true, VXRect(), refParent);
}

// Looked up anew on each call and null without a player core, so callers must test the result.
CPlayerZone* CPlayerBarWnd::GetZone() const
{
    CHVPlayerCore* pCore = GetPlayerCore();
    return pCore ? pCore->GetZone(m_nZoneIndex) : nullptr;
}

int CPlayerBarWnd::GetZoneState() const
{
    const CPlayerZone* pZone = GetZone();
    if (!pZone)
        return 0;
    // A zone in play counts as playing whatever its engine reports, and the play button then shows
    // the pause image.
    return pZone->IsInPlay() ? eEnginePlaying : pZone->GetEngineState();
}

// Needs a valid m_hWnd, since the router, the scroller and the drop host are all given it. The
// router registration is undone in OnDestroy.
void CPlayerBarWnd::OnCreateChildren()
{
    if (CHVRouter* pRouter = GetRouter())
        pRouter->RegisterWindow(m_hWnd);
    EnsureToolTip(4000);
    m_spTextScroller = std::make_unique<VXTextScroller>(m_hWnd);
    CreateItems();
    SetDisplayFont(nullptr, true);
    GetDropHost().EnableDrop(m_hWnd, true, nullptr);
}

void CPlayerBarWnd::CreateItems()
{
    // The index serves both arrays, so a new EItem value needs its row in kItemNames at the same
    // position.
    for (int i = 0; i < c_nItemCount; ++i)
        AddImageItem(m_apItems[i], CWString(), kItemNames[i].pszWindow, kItemNames[i].pszItem);
    m_apItems[Previous]->SetInt(u"Repond To Hold Down", 1);
    m_apItems[Next]->SetInt(u"Repond To Hold Down", 1);
    m_spPositionSlider = MakeSlider(u"PositionSlider", u"PositionSliderFront", u"PositionSliderThumb");
    m_spVolumeSlider = MakeSlider(u"VolumeSlider", u"VolumeSliderFront", u"VolumeSliderThumb");
    // The engine's volume is a ratio, where 1.0 is 100%; a range of 1000 gives the thumb steps of
    // a tenth of a percent.
    m_spVolumeSlider->SetRange(0, 1000);
}

// The height is that of the frame's top border item, which is also painted as the bar's
// background. Without the item the height is -1, like the width.
VXSize CPlayerBarWnd::GetIdealSize()
{
    const CVXSkinItem* pItem = FindSkinItem(kFrameSkin, GetTopBorderItemName());
    return VXSize(-1, pItem ? int(pItem->GetSize().cy) : -1);
}

// The font passed in is ignored; the call only asks for a repaint, and is harmless before the
// window exists.
int CPlayerBarWnd::SetDisplayFont(HFONT /*hFont*/, bool /*bRepaint*/)
{
    // The tooltip keeps the kit's font; the display's items take theirs when they draw.
    if (m_hWnd)
        InvalidateRect(nullptr, false);
    return 1;
}

// Stores the choice in the member and in the preferences but does not repaint; that is left to the
// caller.
void CPlayerBarWnd::SetAlternateDisplay(bool bOn)
{
    m_bAlternateDisplay = bOn ? 1 : 0;
    g_PreferencesKey.WriteInt(kAlternateDisplaySetting, m_bAlternateDisplay);
    LogLine(eLogGeneral, u"CPlayerBarWnd::SetAlternateDisplay", u"Alternate display text: %d", m_bAlternateDisplay);
}

// The box is made a child first and the layout runs afterwards, so the layout already finds it in
// the bar. Null ends the hosting, and the layout runs for that too.
void CPlayerBarWnd::HostSearchBox(VXWnd* pSearchBox)
{
    m_pSearchBox = pSearchBox;
    if (m_pSearchBox && m_pSearchBox->GetHwnd() && m_hWnd)
        ::SetParent(m_pSearchBox->GetHwnd(), m_hWnd);
    if (IsWindow())
        RecalcLayout(true);
}

// Asks Windows for the current parent because the stored pointer alone proves nothing: another
// window may have taken the box over since HostSearchBox.
bool CPlayerBarWnd::IsHostingSearchBox() const
{
    return m_pSearchBox && m_pSearchBox->GetHwnd() && m_hWnd && ::GetParent(m_pSearchBox->GetHwnd()) == m_hWnd;
}

bool CPlayerBarWnd::IsHostingMenuBar() const
{
    return m_pMenuBar && m_pMenuBar->GetHwnd() && m_hWnd && ::GetParent(m_pMenuBar->GetHwnd()) == m_hWnd;
}

void CPlayerBarWnd::RunHostedSearch()
{
    // The search is started by sending the box a Return key press and release, which it handles
    // before this call returns. A box that now sits elsewhere is left alone.
    if (!IsHostingSearchBox())
        return;
    ::SendMessageW(m_pSearchBox->GetHwnd(), WM_KEYDOWN, VK_RETURN, 0);
    ::SendMessageW(m_pSearchBox->GetHwnd(), WM_KEYUP, VK_RETURN, 0);
}

void CPlayerBarWnd::LayoutChildren(VXLayoutRect& area)
{
    m_rcClient = area.GetArea(0);
    // The analysers' backgrounds come from the old paint buffer; the next paint starts anew.
    UpdateVisualizationThread(nullptr, 0);
    if (m_spTextScroller)
        m_spTextScroller->Tick(true);
    // Releasing the buffer makes the next PaintContent call PaintBackground, which creates it at
    // the new size. The thread must be stopped before this, as it was built from this buffer.
    m_paintBuffer.Release();
    Layout();
    m_bRatingShown = GetShowRatings();
}

LRESULT CPlayerBarWnd::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    return OnNotification(int(wParam), intptr_t(lParam));
}

// Returns 1 for the codes the bar knows, even when there was nothing to do, and 0 for all others.
int CPlayerBarWnd::OnNotification(int nCode, intptr_t nParam)
{
    switch (nCode) {
    case HVC_NOTIFY_FONT_CHANGED:
    case HVC_NOTIFY_SKIN_CHANGED:
        SetDisplayFont(nullptr, false);
        RecalcLayout(true);
        return 1;
    case HVC_NOTIFY_PLAYER:
        // A hidden bar skips player updates, as a paint reads the current state from the zone
        // anyway.
        if (!IsWindowVisible(m_hWnd))
            return 1;
        // The engine's values change every update; what the display shows, once a second.
        if (nParam != kNotifyEngineValues)
            InvalidateRect(nullptr, false);
        else
            InvalidateChangedDisplay();
        return 1;
    case HVC_NOTIFY_ZONE_CHANGED:
        InvalidateRect(nullptr, false);
        return 1;
    case HVC_MAIN_WINDOW_HIDDEN:
        // A hidden window gets no paints, and it is the paint that would otherwise notice that the
        // analysers are no longer seen.
        UpdateVisualizationThread(nullptr, 0);
        return 1;
    case HVC_NOTIFY_OPTIONS_CHANGED:
    case HVC_UI_MODE_CHANGED:
        RecalcLayout(false);
        return 1;
    case HVC_UPDATE_VIEW:
        // nParam is tested as a bit mask here, so other bits may be set along with 2.
        if (nParam & 2)
            CheckNowPlayingChanged(true);
        return 1;
    default:
        return 0;
    }
}

// Marks just the text and the position slider. PaintContent copies and draws by the clip
// rectangle, which keeps such a repaint small.
void CPlayerBarWnd::InvalidateDisplay()
{
    if (!m_hWnd)
        return;
    InvalidateRect(&m_rcDisplayText, false);
    const VXRect rcSlider = PositionSliderPaintRect();
    InvalidateRect(&rcSlider, false);
}

int CPlayerBarWnd::RefreshDisplay()
{
    if (m_spTextScroller)
        m_spTextScroller->Tick(true);
    if (m_hWnd)
        InvalidateRect(nullptr, false);
    return 1;
}

// Returns 0 when there is no item or the scroller does not exist yet, that is, before
// OnCreateChildren.
int CPlayerBarWnd::StartTextScroll(VXSkinItem* pItem)
{
    if (!pItem || !m_spTextScroller)
        return 0;
    return m_spTextScroller->Start(pItem, GetTickCount64()) ? 1 : 0;
}

bool CPlayerBarWnd::IsPointOnDisplay(int x, int y)
{
    return VXRect::PtInRect(&m_rcDisplayText, x, y);
}

// ---- Painting

int CPlayerBarWnd::PaintBackground()
{
    // On failure the buffer is released, so its flag stays unset and the next paint tries again.
    if (!m_paintBuffer.CreateForSize(m_rcClient.Width(), m_rcClient.Height())) {
        m_paintBuffer.Release();
        return 0;
    }
    // Without the frame's item the kit's background keeps the bar readable.
    if (FindSkinItem(kFrameSkin, GetTopBorderItemName()))
        DrawSkinItem(m_paintBuffer.GetDC(), kFrameSkin, GetTopBorderItemName(), m_rcClient);
    else
        DrawBackground(m_paintBuffer, m_rcClient);
    DrawSkinItem(m_paintBuffer.GetDC(), kPlayerBarSkin, u"Display", m_rcDisplayBackground);
    return 1;
}

void CPlayerBarWnd::RefreshVolumeState()
{
    CPlayerZone* pZone = GetZone();
    VXPlaybackEngine* pEngine = pZone ? pZone->GetPlaybackEngine(false) : nullptr;
    // -1 marks a missing engine, and any negative volume counts as unavailable. With no engine the
    // result is volume -1, not muted, unavailable.
    m_fVolume = pEngine ? float(pEngine->GetFloat(eEngineFloatVolume)) : -1.0F;
    m_bMuted = pEngine && pEngine->GetFloat(eEngineFloatMute) != 0.0 ? 1 : 0;
    m_bVolumeUnavailable = m_fVolume < 0.0F ? 1 : 0;
}

// Runs at every paint and picks images by renaming the items. It reads m_bMuted, so
// RefreshVolumeState has to come first.
void CPlayerBarWnd::UpdateButtonStates()
{
    const int nState = GetZoneState();
    CPlayerZone* pZone = GetZone();
    CCurPlaylistDB* pPlaylist = pZone ? pZone->GetCPLDB() : nullptr;
    m_apItems[Play]->SetString(kItemNameProperty, nState == eEnginePlaying ? u"PauseButton" : u"PlayButton");
    m_apItems[Mute]->SetString(kItemNameProperty, m_bMuted ? u"MuteButton" : u"MuteOffButton");
    const int nContinuous = pPlaylist ? pPlaylist->GetContinuousMode() : 0;
    const char16_t* pszContinuous = u"ContinuousOffButton";
    // Mode 2 has its own image, but a skin may lack it; the image of mode 1 then stands in. With
    // no playlist the mode is 0 and the off image stays.
    if (nContinuous == 1 || (nContinuous == 2 && !FindSkinItem(kPlayerBarSkin, u"ContinuousSongButton")))
        pszContinuous = u"ContinuousButton";
    else if (nContinuous == 2)
        pszContinuous = u"ContinuousSongButton";
    m_apItems[Continuous]->SetString(kItemNameProperty, pszContinuous);
    // The flavor does not tie the mode buttons to playback: they stay enabled.
    m_apItems[Continuous]->SetInt(u"Enabled", 1);
    m_apItems[Shuffle]->SetString(
        kItemNameProperty, pPlaylist && pPlaylist->GetShuffleMode() != 0 ? u"ShuffleButton" : u"ShuffleOffButton");
    m_apItems[Shuffle]->SetInt(u"Enabled", 1);
    const bool bChecks = ChecksPlaylistForSkip() != 0;
    // The first argument is the direction: false asks for a step forward, true for a step back.
    // Without a zone both buttons are disabled.
    m_apItems[Next]->SetInt(u"Enabled", pZone && pZone->IsStepAvailable(false, bChecks) ? 1 : 0);
    m_apItems[Previous]->SetInt(u"Enabled", pZone && pZone->IsStepAvailable(true, bChecks) ? 1 : 0);
}

// The order matters: the background goes down first because everything else is drawn over it, and
// the volume state is read before the buttons and the volume slider use it. Returns false, with
// nothing drawn, if the background buffer cannot be made.
bool CPlayerBarWnd::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor)
{
    if (!m_paintBuffer.TestImageFlag() && !PaintBackground())
        return false;
    const int nState = GetZoneState();
    CheckNowPlayingChanged(false);
    RefreshVolumeState();
    UpdateButtonStates();
    // Only what the paint covers: the periodic update repaints the display and slider alone.
    VXRect rcCopy;
    const VXRect rcClip = dc.GetClipRect();
    // A clip that misses the client area gives no usable part, so the whole bar is copied instead.
    if (!VXRect::IntersectRect(&rcClip, &m_rcClient, &rcCopy))
        rcCopy = m_rcClient;
    m_paintBuffer.GetImage()->CopyRectTo(dc.GetDC(), rcCopy, rcCopy.left, rcCopy.top);
    UpdateDisplayItems(dc, rcClient);
    PaintItems(dc, ptCursor);
    // Mode -1 lets the analysers start or go on. The first start needs the filled paint buffer,
    // which exists by this point.
    UpdateVisualizationThread(&dc, -1);
    // A slider outside the repainted part costs its blits for nothing.
    if (ShowsPositionSlider(nState) && VXRect::Intersects(&rcCopy, &m_rcPositionSlider))
        DrawPositionSlider(dc, nState);
    if (VXRect::Intersects(&rcCopy, &m_rcVolumeSlider))
        DrawVolumeSlider(dc);
    DrawNowPlayingPicture(dc, nState, rcCopy);
    // Comes after the drawing, so that the notes describe what is now on screen.
    NotePaintedDisplay(rcCopy);
    m_nLastPaint = GetTickCount64();
    return true;
}

// Null stands for a paint of everything. A part without rectangles counts as covered as well,
// since all_of is true for an empty range.
bool CPlayerBarWnd::SDisplayPart::IsCoveredBy(const VXRect* pPainted) const
{
    return !pPainted ||
           std::all_of(aRects.begin(), aRects.end(), [&](const VXRect& rc) { return Covers(*pPainted, rc); });
}

// Keeps, for each part, the text known to be on screen. A fully painted part takes its new text. A
// part that was only touched is emptied, since it may now show a mix of old and new. An untouched
// part keeps its note, because its pixels did not change.
void CPlayerBarWnd::NotePaintedDisplay(const VXRect& rcPainted)
{
    std::vector<SDisplayPart> aParts = DescribeDisplayParts(&rcPainted);
    m_aPaintedDisplay.resize(aParts.size());
    for (size_t i = 0; i < aParts.size(); ++i) {
        const auto& aRects = aParts[i].aRects;
        if (aParts[i].IsCoveredBy(&rcPainted))
            m_aPaintedDisplay[i] = std::move(aParts[i].strShown);
        else if (std::any_of(aRects.begin(), aRects.end(),
                             [&](const VXRect& rc) { return VXRect::Intersects(&rcPainted, &rc); }))
            m_aPaintedDisplay[i].Empty();
    }
}

void CPlayerBarWnd::DrawNowPlayingPicture(VXDrawContext& dc, int nState, const VXRect& rcPainted)
{
    // The stopped display has a picture rectangle of its own; an empty one means that no picture
    // is drawn in that state.
    const VXRect& rc = UsesStoppedPictureRect(nState) ? m_rcStoppedPicture : m_rcPlayingPicture;
    if (rc.IsRectEmpty() || !dc.GetDC() || !VXRect::Intersects(&rcPainted, &rc))
        return;
    // The flavor shows the cover whenever there is one; the logo stands in for none.
    CPlayerZone* pZone = GetZone();
    const CVXImage* pCover = pZone ? pZone->GetNowPlaying().GetCoverImage() : nullptr;
    if (!pCover || !pCover->IsValid()) {
        if (!m_spLogo) {
            // Tried once: a logo that does not load stays invalid and draws nothing.
            m_spLogo = CreateVXImage();
            const CWString strLogo = FindDataFile(CWString(u"image:Logo"));
            if (m_spLogo && strLogo.IsNotEmpty())
                (void)m_spLogo->LoadFile(strLogo.View());
        }
        pCover = m_spLogo.get();
    }
    if (pCover && pCover->IsValid())
        DrawThumbnailImage(dc.GetDC(), *pCover, rc, 255, 1);
}

// Works in whole seconds, cutting off the rest: a position of 61999 ms becomes 61.
void CPlayerBarWnd::SyncPositionSlider()
{
    if (!m_spPositionSlider)
        return;
    CPlayerZone* pZone = GetZone();
    int nPosition = 0;
    int nDuration = 0;
    if (pZone) {
        CNowPlayingState& nowPlaying = pZone->GetNowPlaying();
        nPosition = nowPlaying.entries.front().positionMs / 1000;
        // A negative duration becomes 0. std::clamp needs its lower bound not to exceed the upper
        // one, and the range then shrinks to 0, with the thumb at the start.
        nDuration = std::max(nowPlaying.GetDurationSeconds(), 0);
    }
    m_spPositionSlider->SetRange(0, nDuration);
    // A position past the known end stays at the end: 185 seconds in a 180 second track gives 180.
    m_spPositionSlider->SetValue(std::clamp(nPosition, 0, nDuration));
    m_spPositionSlider->SetRect(m_rcPositionSlider.left, m_rcPositionSlider.top, m_rcPositionSlider.right,
                                m_rcPositionSlider.bottom);
}

void CPlayerBarWnd::DrawPositionSlider(VXDrawContext& dc, int nState)
{
    if (m_rcPositionSlider.IsRectEmpty() || !m_spPositionSlider)
        return;
    // Range, value and rectangle are set right before drawing, so the slider follows both playback
    // and layout without separate updates.
    SyncPositionSlider();
    m_spPositionSlider->UpdateThumbState(nState == 0, true, VXPoint(-1, -1));
    m_spPositionSlider->Draw(dc);
}

void CPlayerBarWnd::DrawVolumeSlider(VXDrawContext& dc)
{
    // An engine without a volume shows no slider at all: its thumb would claim a value.
    if (m_rcVolumeSlider.IsRectEmpty() || !m_spVolumeSlider || m_bVolumeUnavailable)
        return;
    SyncVolumeSlider();
    m_spVolumeSlider->Draw(dc);
}

// Relies on m_fVolume from the last RefreshVolumeState.
void CPlayerBarWnd::SyncVolumeSlider()
{
    if (!m_spVolumeSlider)
        return;
    // While the user drags the thumb its value is left alone; otherwise each repaint would pull it
    // back to the engine's volume. The rectangle is still updated. The lower bound of 0 keeps the
    // -1 of a missing engine out of the ratio.
    if (!m_spVolumeSlider->IsTracking())
        m_spVolumeSlider->SetFromRatio(VXSliderModel::ETarget::Value, std::max(m_fVolume, 0.0F));
    m_spVolumeSlider->SetRect(m_rcVolumeSlider.left, m_rcVolumeSlider.top, m_rcVolumeSlider.right,
                              m_rcVolumeSlider.bottom);
}
