/*
 * Runs a mini skin from opening to closing. OpenSkin looks at the chosen folder and either loads
 * it into the global g_TessarkEngine or creates a classic view; m_bTessarkSkin records which path
 * later calls take. From the skin, the engine's host callback lands in ExecuteSkinCommand, which
 * passes buttons, sliders and placeholders on to the zone, the frame window or the tracklist.
 * Towards the skin, UpdateSkinState reads the zone and sets sliders and posts events. CloseSkin
 * has to run before this object goes away, because the engine's callback holds its pointer.
 */
#include "ui/skins/mini/SkinnedPlayerWnd.h"

#include <algorithm>

#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Region.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "platform/window/WindowRegion.h"
#include "system/commands/HVCommand.h"
#include "system/files/DVDPaths.h"
#include "system/log/LogScope.h"
#include "system/settings/SettingsHelper.h"
#include "system/window/WindowGeometry.h"
#include "ui/skins/engine/TessarkEngine.h"
#include "ui/skins/engine/TessarkItems.h"
#include "ui/skins/engine/TessarkReader.h"
#include "ui/skins/engine/TessarkWnd.h"
#include "ui/skins/mini/MiniPlayerZone.h"
#include "ui/skins/mini/MiniViewPlaylistCtrl.h"
#include "ui/skins/mini/WinampDlg.h"
#include "ui/skins/selection/SkinSelection.h"

namespace {

constexpr int kSwitchToStandardViewCommand = 22009;
constexpr UINT kFrameCommandMessage = WM_APP + 1000;
constexpr int kEqualizerBandCount = 11;
constexpr int kPlaceholderCreate = 0;
constexpr int kPlaceholderDisplayWindow = 6;
constexpr int kHostContextMenu = 3;
constexpr int kHostTranslucent = 5;
constexpr int kDisplayMinimized = 2;
constexpr int kDisplayRestored = 3;

// A copy of the item's region (item coordinates) for a window at its place; null without one.
HRGN CopyRegion(HRGN hRegion)
{
    // An item without a region leaves its window rectangular: the callers then skip SetWindowRgn.
    if (!hRegion)
        return nullptr;
    // CombineRgn writes into an existing region, so an empty one is made first. The copy is needed
    // because SetWindowRgn takes over the handle it gets, while the item keeps its own.
    HRGN hCopy = CreateRectRgn(0, 0, 0, 0);
    if (hCopy && CombineRgn(hCopy, hRegion, nullptr, RGN_COPY) == ERROR) {
        DeleteObject(hCopy);
        return nullptr;
    }
    return hCopy;
}

bool StartsWithNoCase(const CWString& str, std::u16string_view svPrefix)
{
    return str.StartsWith(svPrefix, ECase::Insensitive);
}

// Reads decimal digits from nFrom up to the first other character: "EqSlider07" from 8 gives 7,
// and no digits give 0. The loop stops taking digits once the value reaches 100000, so the result
// stays below 1000000 and cannot overflow.
int LeadingNumber(const CWString& str, int nFrom)
{
    int nValue = 0;
    bool bDigits = false;
    for (int i = nFrom; i < str.GetLength() && str[i] >= u'0' && str[i] <= u'9' && nValue < 100000; ++i) {
        nValue = nValue * 10 + (str[i] - u'0');
        bDigits = true;
    }
    return bDigits ? nValue : 0;
}

} // namespace

int EqualizerBandOfSlider(const CWString& strName)
{
    // 8 is the length of "EqSlider". A name that ends there gives band 0, not -1.
    if (StartsWithNoCase(strName, u"EqSlider"))
        return LeadingNumber(strName, 8);
    if (StartsWithNoCase(strName, u"BassSlider"))
        return 2;
    if (StartsWithNoCase(strName, u"TrebleSlider"))
        return 9;
    return -1;
}

// Maps the slider through a 0..65535 scale whose middle is 32767: 0 gives -1, and 0.5 gives 0.5 /
// 32767, practically the centre.
double BalanceOfSliderPosition(double dPosition)
{
    return (dPosition * 65535.0 - 32767.0) / 32767.0;
}

CSkinnedPlayerWnd::CSkinnedPlayerWnd(IMiniPlayerZone& zone) : m_zone(zone)
{
}

CSkinnedPlayerWnd::~CSkinnedPlayerWnd()
{
    // Virtual calls from a destructor reach this class's own versions, so the AcceptDrops inside
    // CloseSkin does nothing here. A derived class that took drops has to let go of them before
    // this point.
    CloseSkin();
}

int CSkinnedPlayerWnd::OpenSkin()
{
    return OpenSkinAttempt(false);
}

// bFallback marks the second try with the previous skin. It keeps two folders that both fail from
// calling each other without end.
int CSkinnedPlayerWnd::OpenSkinAttempt(bool bFallback)
{
    CLogScope scope(eLogSkinning, u"CSkinnedPlayerWnd::OpenSkin");
    AcceptDrops(nullptr);
    const CWString strFolder = GetCurrentSkinPath(eSkinKindMini);
    scope.Log(u"Mini skin: %s", strFolder);
    // The slim skin's path does not go to the engine even if it holds a main.xml; it can still
    // pass the classic test below.
    if (strFolder != kSlimSkinPath && FindFileNoCase(strFolder, u"main.xml").IsNotEmpty())
        return OpenTessarkSkin(strFolder, bFallback);
    if (IsClassicSkinFolder(strFolder))
        return OpenClassicSkin();
    return 0;
}

int CSkinnedPlayerWnd::OpenTessarkSkin(const CWString& strFolder, bool bFallback)
{
    // Set before loading, so that CloseSkin takes its engine branch and unloads what a failed load
    // left behind.
    m_bTessarkSkin = true;
    // Installed before the load, so that requests the engine makes while loading already find
    // their host.
    g_TessarkEngine.m_fnHost = [this](int nKind, CTessarkWnd* pWnd, int nCode, CTessarkItem* pItem) {
        return ExecuteSkinCommand(nKind, pWnd, nCode, pItem);
    };
    if (!TessarkLoadSkin(g_TessarkEngine, strFolder)) {
        const CWString strPrevious = m_strCurrentSkinFolder;
        // The earlier folder becomes the chosen one again and is opened once more. The result
        // stays 0 even if that works, since the skin that was asked for did not open.
        if (strPrevious.IsNotEmpty() && !bFallback) {
            SetCurrentSkinPath(eSkinKindMini, strPrevious);
            CloseSkin();
            (void)OpenSkinAttempt(true);
        }
        return 0;
    }
    if (g_TessarkEngine.m_pMainWnd)
        AcceptDrops(g_TessarkEngine.m_pMainWnd->GetSafeHwnd());
    // A fresh skin knows nothing of the player yet, so sliders and track displays are filled at
    // once instead of at the next notice.
    UpdateSkinState(kMiniNotifyMixer | kMiniNotifyPosition | kMiniNotifyEqualizer);
    ApplyWindowSettings();
    // Remembered only after a successful load, so the fallback above returns to a folder that has
    // worked before.
    m_strCurrentSkinFolder = strFolder;
    return 1;
}

int CSkinnedPlayerWnd::OpenClassicSkin()
{
    // m_bTessarkSkin is not changed here. An open engine skin has to be closed with CloseSkin
    // first, or later calls would keep going to the engine instead of this view.
    m_spClassicView = MakeClassicView();
    if (m_spClassicView && m_spClassicView->Open()) {
        m_spClassicView->Show(true);
        return 1;
    }
    m_spClassicView.reset();
    return 0;
}

std::unique_ptr<IClassicSkinView> CSkinnedPlayerWnd::MakeClassicView()
{
    return std::make_unique<CWinampDlg>(m_zone);
}

// Takes things down in dependency order: display and tracklist first, while the skin windows that
// hold them still exist, then the skin itself. A repeated call finds nothing left to do, so the
// destructor may follow an explicit close.
void CSkinnedPlayerWnd::CloseSkin()
{
    if (m_bTessarkSkin) {
        if (m_hAttachedDisplay) {
            // The region was cut to the placeholder's shape; without this the display would keep
            // that shape in its next place.
            if (const HWND hDisplay = m_zone.GetDisplayWindow())
                (void)SetWindowRgn(hDisplay, nullptr, FALSE);
            m_zone.DetachDisplayWindow(m_hAttachedDisplay);
            m_hAttachedDisplay = nullptr;
        }
        DestroyTracklist();
        AcceptDrops(nullptr);
        TessarkUnloadSkin(g_TessarkEngine);
        // Cleared only after the unload, so calls made during it still find a host. The lambda
        // holds this object's pointer and must not stay behind.
        g_TessarkEngine.m_fnHost = nullptr;
    }
    m_spClassicView.reset();
    m_bTessarkSkin = false;
}

// bHide works as a toggle: a request to hide a skin that is already hidden brings it back, and
// false shows it in either case.
void CSkinnedPlayerWnd::ShowOrHide(bool bHide)
{
    if (m_bTessarkSkin) {
        if (bHide && !(g_TessarkEngine.m_nFlags & kTessarkHidden)) {
            TessarkShowSkin(g_TessarkEngine, true);
            return;
        }
        RestoreSkin();
        if (g_TessarkEngine.m_pMainWnd)
            ForceForegroundWindow(g_TessarkEngine.m_pMainWnd->GetSafeHwnd());
        return;
    }
    if (!m_spClassicView)
        return;
    m_spClassicView->Show(!(bHide && m_spClassicView->IsVisible()));
}

void CSkinnedPlayerWnd::RestoreSkin()
{
    TessarkShowSkin(g_TessarkEngine, false);
    m_zone.SetDisplayState(kDisplayRestored);
}

intptr_t CSkinnedPlayerWnd::ExecuteSkinCommand(int nKind, CTessarkWnd* pWnd, int nCode, CTessarkItem* pItem)
{
    // For this notice pItem is a flag, 0 or 1, and not an address. It has to be handled before the
    // test below, which drops exactly those two values.
    if (nKind == -1 && nCode == kHostTranslucent) {
        // The skin turned translucent (item 1) or opaque: the display window cannot follow.
        if (const HWND hDisplay = m_zone.GetDisplayWindow(); hDisplay && m_hAttachedDisplay)
            ::ShowWindow(hDisplay, pItem ? SW_HIDE : SW_SHOWNA);
        return 0;
    }
    if (!pItem || reinterpret_cast<intptr_t>(pItem) == 1)
        return 0;
    // The kinds are -1 for notices to the host, 0 for a button, 1 for a placeholder and 2 for a
    // slider. For kind 2 the item is cast without a check, so the engine must send it with sliders
    // only.
    switch (nKind) {
    case -1:
        if (nCode == kHostContextMenu)
            ShowSkinMenu(POINT{pItem->m_rect.left, pItem->m_rect.top},
                         g_TessarkSkin ? &g_TessarkSkin->m_menuStyle : nullptr);
        return 0;
    case 0:
        ExecuteButton(pItem->m_strName);
        return 0;
    case 1:
        if (pItem->m_nKind != eTessarkPlaceholder)
            return 0;
        return CreatePlaceholder(pWnd, nCode, static_cast<CTessarkPlaceholder&>(*pItem));
    case 2:
        if (pItem->m_strName.CompareNoCase(u"TracklistPosition") == 0)
            ScrollTracklistTo(static_cast<const CTessarkSlider&>(*pItem));
        else
            MoveSlider(pItem->m_strName, static_cast<CTessarkSlider*>(pItem)->GetPosition());
        return 0;
    default:
        return 0;
    }
}

intptr_t CSkinnedPlayerWnd::CreatePlaceholder(CTessarkWnd* pWnd, int nCode, CTessarkPlaceholder& placeholder)
{
    // Answered before pWnd is tested, because this query needs no skin window. The handle travels
    // back as the callback's integer result.
    if (nCode == kPlaceholderDisplayWindow)
        return reinterpret_cast<intptr_t>(m_zone.GetDisplayWindow());
    if (nCode != kPlaceholderCreate || !pWnd)
        return 0;
    if (placeholder.m_clsid == TessarkVisualizationClsid())
        AttachDisplay(pWnd, placeholder);
    else if (placeholder.m_clsid == TessarkTracklistClsid())
        CreateTracklist(pWnd, placeholder);
    return 0;
}

void CSkinnedPlayerWnd::AttachDisplay(CTessarkWnd* pWnd, const CTessarkPlaceholder& placeholder)
{
    const HWND hDisplay = m_zone.GetDisplayWindow();
    // The first "Visualization" placeholder keeps the display.
    if (!hDisplay || m_hAttachedDisplay)
        return;
    // Recorded before the display is asked. Even if it declines to show here, later placeholders
    // are passed over and CloseSkin detaches the window again.
    m_hAttachedDisplay = pWnd->GetSafeHwnd();
    m_zone.AttachDisplayWindow(m_hAttachedDisplay);
    if (!::SendMessageW(hDisplay, kMiniDisplayQueryShowIn, reinterpret_cast<WPARAM>(m_hAttachedDisplay), 0))
        return;
    const RECT& rc = placeholder.m_rect;
    ::SetWindowPos(hDisplay, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if (HRGN hRegion = CopyRegion(placeholder.m_hRegion))
        (void)SetWindowRgn(hDisplay, hRegion, TRUE);
}

void CSkinnedPlayerWnd::CreateTracklist(CTessarkWnd* pWnd, CTessarkPlaceholder& placeholder)
{
    // One list per skin: a further tracklist placeholder gets no control.
    if (m_spTracklist)
        return;
    auto spList = std::make_unique<CMiniViewPlaylistCtrl>();
    if (!spList->Setup(pWnd->GetSafeHwnd(), placeholder.m_rect))
        return;
    const HWND hList = spList->GetHwnd();
    // The placeholder gets the list's window handle, but the list object stays owned by
    // m_spTracklist.
    placeholder.m_hControl = hList;
    if (HRGN hRegion = CopyRegion(placeholder.m_hRegion))
        (void)SetWindowRgn(hList, hRegion, FALSE);
    const int* anColors = placeholder.m_style.m_anColors;
    const auto Color = [anColors](int nIndex) { return static_cast<COLORREF>(anColors[nIndex]); };
    spList->SetListColors(Color(eTessarkText), Color(eTessarkHighlightText), Color(eTessarkSelected),
                          Color(eTessarkSelected), Color(eTessarkBackground), Color(eTessarkHighlightBackground),
                          Color(eTessarkBackground));
    if (placeholder.m_style.m_bHasFont)
        spList->SetStyleFont(CreateTessarkStyleFont(placeholder.m_style));
    spList->SetScrollNotice([this] { PublishTracklistPosition(); });
    ::ShowWindow(hList, SW_SHOWNA);
    // Stored last: a scroll notice that comes during the setup finds m_spTracklist null, and
    // PublishTracklistPosition returns.
    m_spTracklist = std::move(spList);
}

void CSkinnedPlayerWnd::DestroyTracklist()
{
    if (!m_spTracklist)
        return;
    // Taken out first: destroying the window may call back into the player.
    std::unique_ptr<CMiniViewPlaylistCtrl> spList = std::move(m_spTracklist);
    // The window may already have gone together with the skin window it was set up in.
    if (::IsWindow(spList->GetHwnd()))
        ::DestroyWindow(spList->GetHwnd());
}

void CSkinnedPlayerWnd::ScrollTracklistTo(const CTessarkSlider& slider)
{
    if (!m_spTracklist || m_spTracklist->GetRowCount() <= 0)
        return;
    // The highest possible top row. With 100 rows and 10 on a page it is 90.
    const int nRange = m_spTracklist->GetRowCount() - m_spTracklist->GetRowsPerPage();
    const int nOffset = slider.m_thumb.m_rect.top - slider.m_rect.top;
    const int nTravel = (slider.m_rect.bottom - slider.m_rect.top) -
                        (slider.m_thumb.m_rect.bottom - slider.m_thumb.m_rect.top);
    // A thumb as tall as its track has nowhere to go: the list stays.
    if (nTravel <= 0 || nRange <= 0)
        return;
    // Thumb travel is scaled to rows: with a range of 90, a track of 200 pixels and a thumb of 20,
    // the travel is 180, so an offset of 90 gives row 45. The clamp covers a thumb that stands
    // outside its track.
    const int nTop = std::clamp(nRange * nOffset / nTravel, 0, nRange);
    const int nCurrent = m_spTracklist->GetTopRow();
    if (nTop != nCurrent)
        m_spTracklist->ScrollBy(0, (nTop - nCurrent) * m_spTracklist->GetRowHeight());
}

// Turns the top row into a slider position that runs backwards: 1.0 at the start, 0.0 at the last
// page. With a range of 90, top row 45 gives 0.5.
void CSkinnedPlayerWnd::PublishTracklistPosition()
{
    if (!m_spTracklist)
        return;
    int nRange = m_spTracklist->GetRowCount() - m_spTracklist->GetRowsPerPage();
    // A list that fits its window has a range of zero or less; 1 keeps the division valid and the
    // result at 1.0.
    if (nRange < 2)
        nRange = 1;
    // An empty list has no top row (-1): it stands at its start.
    const int nTop = std::max(m_spTracklist->GetTopRow(), 0);
    SetSkinSlider(u"TracklistPosition", 1.0 - static_cast<double>(nTop) / nRange);
}

// Maps a button's name, in any letter case, to an action. Player commands come first from the
// table, the rest from the chain below, and an unknown name does nothing.
void CSkinnedPlayerWnd::ExecuteButton(const CWString& strCommand)
{
    struct SZoneCommand {
        const char16_t* pszName;
        int nCode;
    };
    // Play and Pause share one toggling command.
    static const SZoneCommand kZoneCommands[] = {
        {u"Play", HVC_PLAY_PAUSE}, {u"Pause", HVC_PLAY_PAUSE},  {u"Stop", HVC_PLAYER_STOP},
        {u"Next", HVC_NEXT},       {u"Previous", HVC_PREVIOUS},
    };
    for (const auto& command : kZoneCommands) {
        if (strCommand.CompareNoCase(command.pszName) == 0) {
            m_zone.PostZoneCommand(command.nCode);
            return;
        }
    }
    const HWND hFrame = GetCommandFrameWindow();
    if (strCommand.CompareNoCase(u"Close") == 0) {
        if (hFrame)
            PostMessageW(hFrame, WM_CLOSE, 0, 0);
    } else if (strCommand.CompareNoCase(u"Minimize") == 0) {
        // The counterpart of RestoreSkin: both the engine and the zone must hear of the change.
        TessarkShowSkin(g_TessarkEngine, true);
        m_zone.SetDisplayState(kDisplayMinimized);
    } else if (strCommand.CompareNoCase(u"Restore") == 0) {
        RestoreSkin();
    } else if (strCommand.CompareNoCase(u"Megaview") == 0) {
        (void)PostHVCommandArgs(kSwitchToStandardViewCommand, 0);
    } else if (strCommand.CompareNoCase(u"ToggleMute") == 0) {
        if (hFrame)
            PostMessageW(hFrame, kFrameCommandMessage, HVC_MUTE, 0);
    } else if (strCommand.CompareNoCase(u"EQToggle") == 0) {
        m_zone.SetEqualizerOn(!m_zone.IsEqualizerOn());
    } else if (strCommand.CompareNoCase(u"EqOn") == 0) {
        m_zone.SetEqualizerOn(true);
    } else if (strCommand.CompareNoCase(u"EqOff") == 0) {
        m_zone.SetEqualizerOn(false);
    } else if (strCommand.CompareNoCase(u"TracklistScrollUp") == 0) {
        if (m_spTracklist) {
            // Paging moves the list by itself, so the position slider is brought up to date right
            // after.
            m_spTracklist->ScrollPageUp();
            PublishTracklistPosition();
        }
    } else if (strCommand.CompareNoCase(u"TracklistScrollDown") == 0) {
        if (m_spTracklist) {
            m_spTracklist->ScrollPageDown();
            PublishTracklistPosition();
        }
    }
}

void CSkinnedPlayerWnd::MoveSlider(const CWString& strName, double dPosition)
{
    if (strName.CompareNoCase(u"Volume") == 0) {
        m_zone.SetVolume(dPosition);
    } else if (strName.CompareNoCase(u"Balance") == 0) {
        m_zone.SetBalance(BalanceOfSliderPosition(dPosition));
    } else if (strName.CompareNoCase(u"Position") == 0) {
        if (!m_zone.CanSeek())
            return;
        // Cut to whole seconds first: 245500 ms counts as 245 s, and position 0.5 then seeks to
        // 122500 ms.
        const int nDuration = m_zone.GetDurationMs() / 1000;
        m_zone.SeekTo(static_cast<int>(nDuration * dPosition * 1000.0));
    } else if (const int nBand = EqualizerBandOfSlider(strName); nBand >= 0) {
        // Slider 0..1 becomes a level of -100..100: 0.5 gives 0 and 0.75 gives 50. Moving a band
        // also switches the equalizer on, so that the move takes effect.
        m_zone.SetEqualizerBand(nBand, static_cast<int>(dPosition * 200.0 - 100.0));
        m_zone.SetEqualizerOn(true);
    }
}

void CSkinnedPlayerWnd::UpdateSkinState(int nFlags)
{
    // A new track can change any value, so it counts as every notice at once.
    if (nFlags & kMiniNotifyTrack)
        nFlags = 0xFFFF;
    if (!m_bTessarkSkin) {
        if (m_spClassicView)
            m_spClassicView->OnPlayerNotify(nFlags);
        return;
    }
    if (nFlags & kMiniNotifyMixer) {
        SetSkinSlider(u"Volume", m_zone.GetVolume());
        // Balance -1..1 becomes 0..1, the inverse of MoveSlider's mapping: 0 gives 0.5.
        SetSkinSlider(u"Balance", (m_zone.GetBalance() + 1.0) / 2.0);
        PostSkinEvent(u"OnMixerChanged");
    }
    if (nFlags & kMiniNotifyEqualizer) {
        // Sets "EqSlider00" to "EqSlider10"; a level of -100..100 goes back to 0..1, so 50 gives
        // 0.75.
        for (int nBand = 0; nBand < kEqualizerBandCount; ++nBand)
            SetSkinSlider(CWString::FormatNew(u"EqSlider%.2d", nBand), (m_zone.GetEqualizerBand(nBand) + 100) / 200.0);
        PostSkinEvent(u"OnEqualizerChanged");
    }
    if (nFlags & kMiniNotifyPlayState)
        PostSkinEvent(u"OnPlayStateChanged");
    if (!(nFlags & (kMiniNotifyPosition | kMiniNotifyPlayState)))
        return;
    const int nDuration = m_zone.GetDurationMs() / 1000;
    const int nElapsed = m_zone.GetElapsedMs() / 1000;
    // A duration of 0 puts the slider at its start instead of dividing by zero; a negative one
    // leaves it where it is.
    if (nDuration >= 0)
        SetSkinSlider(u"Position", nDuration == 0 ? 0.0 : static_cast<double>(nElapsed) / nDuration);
    CTrackInfoRecord track;
    if (m_zone.GetTrackInfo(track))
        TessarkUpdateInfoDisplays(g_TessarkEngine, track);
}

void CSkinnedPlayerWnd::ApplyAlwaysOnTop()
{
    const CSettingsHelper settings;
    TessarkSetAlwaysOnTop(g_TessarkEngine, settings.GetInt(kAlwaysOnTopSetting) != 0);
}

void CSkinnedPlayerWnd::ApplyWindowSettings()
{
    const CSettingsHelper settings;
    TessarkSetInactiveTransparency(g_TessarkEngine, settings.GetInt(kInactiveTransparentSetting) != 0);
    ApplyAlwaysOnTop();
}

void CSkinnedPlayerWnd::SetSkinSlider(const CWString& strName, double dPosition)
{
    TessarkSetSliderByName(g_TessarkEngine, strName, dPosition);
}

void CSkinnedPlayerWnd::PostSkinEvent(const CWString& strEvent)
{
    CTessarkWnd* pMain = g_TessarkEngine.m_pMainWnd;
    if (!pMain || !::IsWindow(pMain->GetSafeHwnd()))
        return;
    // A posted message is read after this call returns, so the text travels as a heap copy. The
    // receiver owns it once the post succeeds; if it fails, spText frees it here.
    auto spText = strEvent.DuplicateNew();
    if (PostMessageW(pMain->GetSafeHwnd(), TessarkEventMessage(), reinterpret_cast<WPARAM>(spText.get()), 0))
        (void)spText.release();
}
