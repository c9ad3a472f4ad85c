/*
 * Shows the classic player face, with the equalizer and playlist windows as its companions, and
 * turns mouse, keys and menu into player commands. Open loads the skin, creates the windows and
 * starts the timer that scrolls the title. A press runs through HitTest, which sets m_nPressed and
 * m_eDrag; moves and the release act on those two, and ReleaseButtons clears them. Player notices
 * refresh cached values through ReadPlayerValues, which leaves alone the value being dragged.
 * Painting uses only the cached values, so state changes end in Repaint.
 */
#include "ui/skins/mini/WinampDlg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "core/TextFormat.h"
#include "platform/base/Rect.h"
#include "platform/base/Time.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Cursor.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/modules/IPlaybackEngine.h"
#include "system/settings/SettingsHelper.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "system/window/WindowGeometry.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/MenuResult.h"
#include "ui/framework/WndRef.h"
#include "ui/skins/classic/WinampSkin.h"
#include "ui/skins/mini/ClassicWindowGroup.h"
#include "ui/skins/mini/MiniPlayerZone.h"
#include "ui/skins/mini/WinampEQDlg.h"
#include "ui/skins/mini/WinampPLDlg.h"

namespace {

constexpr UINT_PTR kScrollTimer = 1;
constexpr int kPlayCommand = 10001;
constexpr int kOpenFileCommand = 20000;
constexpr int kShuffleCommand = 10005;
constexpr int kRepeatCommand = 10006;
// The same bit as kMiniNotifyEqualizer, since the flags reach OnPlayerNotify unchanged; the two
// must stay equal.
constexpr int kEqualizerChanged = 0x10;
constexpr int kOpenStreamCommand = 20001;
constexpr int kSkinManagerCommand = 23010;
constexpr int kSetUIModeCommand = 22000;
constexpr int kWheelVolumeUpCommand = 10018;
constexpr int kWheelVolumeDownCommand = 10019;
constexpr UINT kMainFrameCommandMessage = WM_APP + 1000;
constexpr int kStandardModeText = 0;
// After the title was dragged it stands still this long before it scrolls on.
constexpr ULONGLONG kTitleDragRestMs = 1500;

CWString ProductName()
{
    CProductInfo* pProduct = GetProductInfo();
    const CWString strName = pProduct ? CWString(pProduct->GetProductName()) : CWString();
    // The fallback serves both cases: no product information, and an empty name.
    return strName.IsEmpty() ? CWString(u"Halvora") : strName;
}

} // namespace

CWString ClassicVolumeText(double dVolume)
{
    // The fraction is cut, not rounded: 0.579 shows 57%.
    return CWString::FormatNew(u"VOLUME: %d%%", static_cast<int>(dVolume * 100.0));
}

CWString ClassicBalanceText(double dBalance)
{
    // Balance -1..1 becomes 0..100 with 50 as the centre. The distance from 50 is then doubled to
    // a percentage: -0.5 gives 25 and "50% LEFT", 0.5 gives 75 and "50% RIGHT". Because of the
    // cut, 0.01 still counts as centre.
    const int b = static_cast<int>((dBalance + 1.0) * 50.0);
    if (b == 50)
        return u"BALANCE: CENTER";
    if (b < 50)
        return CWString::FormatNew(u"BALANCE: %d%% LEFT", (50 - b) * 2);
    return CWString::FormatNew(u"BALANCE: %d%% RIGHT", b * 2 - 100);
}

// Turns a title too long for the display into a ring and starts it at nScroll. The caller's
// counter is corrected too: it goes back to 0 for a title that fits and when it runs past the end.
CWString ScrolledTitle(const CWString& strTitle, int& nScroll)
{
    if (strTitle.GetLength() <= kWinampTitleCells) {
        nScroll = 0;
        return strTitle;
    }
    const CWString strLoop = strTitle + u" *** ";
    // A title of 40 characters makes a loop of 45, so nScroll runs from 0 to 44 and 45 starts
    // over.
    if (nScroll > strLoop.GetLength() - 1 || nScroll < 0)
        nScroll = 0;
    return strLoop.MidFrom(nScroll) + strLoop.Left(nScroll);
}

CWinampDlg::CWinampDlg(IMiniPlayerZone& zone)
    : m_zone(zone),
      m_spEqualizer(std::make_unique<CWinampEQDlg>(*this, zone)),
      m_spPlaylist(std::make_unique<CWinampPLDlg>(*this, zone))
{
    // Each companion learns of the other, so that shading one moves the other along when they are
    // docked.
    m_spEqualizer->SetNeighbourWindow(m_spPlaylist.get());
    m_spPlaylist->SetNeighbourWindow(m_spEqualizer.get());
}

CWinampDlg::~CWinampDlg()
{
    // Destroyed here, while the companion objects still exist: the WM_DESTROY handler uses both of
    // them.
    if (::IsWindow(GetSafeHwnd()))
        DestroyWindow();
    FreeFaceCache();
}

void CWinampDlg::FreeFaceCache()
{
    if (m_hFaceDC) {
        // The bitmap must leave the DC before it is deleted, since GDI does not delete a bitmap
        // that is still selected.
        SelectObject(m_hFaceDC, m_hFaceOld);
        DeleteDC(m_hFaceDC);
    }
    if (m_hFaceBitmap)
        DeleteObject(m_hFaceBitmap);
    m_hFaceDC = nullptr;
    m_hFaceBitmap = nullptr;
    m_hFaceOld = nullptr;
    m_bFaceValid = false;
}

// Returns false when the skin does not load or the window cannot be created. The steps build on
// each other: the skin comes before the windows that draw it, and the shade state before the
// layout that depends on it.
bool CWinampDlg::Open()
{
    CLogScope scope(eLogSkinning, u"CWinampDlg::Open");
    m_bTransient = false;
    m_nScrollPauseUntil = 0;
    // The kept face picture belongs to the skin loaded before.
    FreeFaceCache();
    m_spSkin = std::make_unique<CWinampSkin>();
    if (!m_spSkin->Load()) {
        m_spSkin.reset();
        return false;
    }
    const int x = (GetSystemMetrics(SM_CXSCREEN) - kWinampWidth) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - kWinampHeight) / 2;
    const RECT rc{x, y, x + kWinampWidth, y + kWinampHeight};
    const CWString strTitle = ProductName() + u" Mini View";
    if (!CreateEx(0, ClassicWindowClass(), strTitle.GetString(), WS_POPUP | WS_CLIPCHILDREN, rc, nullptr, 0))
        return false;
    const CSettingsHelper settings;
    m_bInactiveTransparent = settings.GetInt(kInactiveTransparentSetting) != 0;
    if (m_bInactiveTransparent)
        SetWindowTranslucent(GetSafeHwnd(), false);
    int nShade = 0;
    // Loaded hidden; only Show makes the window visible. The stored shade state comes back in
    // nShade, and the size is then set from the layout, whatever size was stored.
    LoadWindowPlacement(u"Main", nShade, SW_HIDE, GetSafeHwnd());
    m_bShade = nShade != 0;
    const SIZE size = GetLayout().size;
    ::SetWindowPos(GetSafeHwnd(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_bAlwaysOnTop = settings.GetInt(kAlwaysOnTopSetting) != 0;
    ::SetWindowPos(GetSafeHwnd(), m_bAlwaysOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Clears an old drag first, because ReadPlayerValues would otherwise skip the value that was
    // being dragged.
    ReleaseButtons();
    ReadPlayerValues();
    m_zone.AttachDisplayWindow(GetSafeHwnd());
    PlaceDisplay();
    // Needs the main window at its final place, since the companions' starting places are counted
    // from it.
    CreateGroupWindows();
    ApplyRegion();
    SetTimer(kScrollTimer, kWinampScrollMs);
    AcceptClassicDrops(GetSafeHwnd(), true);
    SetScrolledTitle(BuildTitle());
    // Set last: until now OnPlayerNotify ignores notices, so none can reach a half built group.
    m_bOpened = true;
    scope.Log(u"Classic skin shown: %s", m_spSkin->GetFolder());
    return true;
}

void CWinampDlg::ApplyRegion()
{
    // The two forms of the face have separate sections in the skin's region file.
    ApplyRegionFile(GetSafeHwnd(), m_spSkin->GetFolder() + u"Region.txt", m_bShade ? u"WindowShade" : u"Normal");
}

void CWinampDlg::SetShade(bool bOn)
{
    if (bOn == m_bShade || !::IsWindow(GetSafeHwnd()))
        return;
    m_bShade = bOn;
    // The rectangles are taken before and after the resize, because MoveDockedNeighbours needs
    // both.
    RECT rcOld{};
    GetWindowRect(&rcOld);
    const SIZE size = GetLayout().size;
    SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT rcNew{};
    GetWindowRect(&rcNew);
    ApplyRegion();
    PlaceDisplay();
    // A companion that is switched off is passed as null and stays out of the move.
    const HWND hEqualizer = m_bEqualizerShown ? m_spEqualizer->GetSafeHwnd() : nullptr;
    const HWND hPlaylist = m_bPlaylistShown ? m_spPlaylist->GetSafeHwnd() : nullptr;
    MoveDockedNeighbours(rcOld, rcNew, hEqualizer, hPlaylist);
    Repaint();
}

void CWinampDlg::CreateGroupWindows()
{
    RECT rcMain{};
    GetWindowRect(&rcMain);
    // Without stored places the three open stacked under each other, a face's height apart.
    const int nHeight = kWinampHeight;
    m_spEqualizer->Create(m_spSkin.get(), this, POINT{rcMain.left, rcMain.top + nHeight});
    m_spPlaylist->Create(m_spSkin.get(), this, POINT{rcMain.left, rcMain.top + 2 * nHeight});
    CSettingsKey key;
    const bool bOpen = OpenSettingsKey(kClassicSettingsKey, key);
    // A missing key and a missing value both count as visible, so on a first start both companions
    // are on.
    m_bEqualizerShown = !bOpen || key.ReadInt(u"EQ Visible", 1) != 0;
    m_bPlaylistShown = !bOpen || key.ReadInt(u"PL Visible", 1) != 0;
    m_spEqualizer->ApplyRegion();
    m_spPlaylist->LoadColors();
}

void CWinampDlg::ShowEqualizer(bool bShow)
{
    // The flag keeps the user's choice, apart from what is on screen. While the main window is
    // hidden the companion stays hidden too, and Show applies the flag again later.
    m_bEqualizerShown = bShow;
    if (::IsWindow(m_spEqualizer->GetSafeHwnd()))
        m_spEqualizer->ShowWindow(bShow && IsVisible() ? SW_SHOWNA : SW_HIDE);
    Repaint();
}

void CWinampDlg::ShowPlaylist(bool bShow)
{
    m_bPlaylistShown = bShow;
    if (::IsWindow(m_spPlaylist->GetSafeHwnd()))
        m_spPlaylist->ShowWindow(bShow && IsVisible() ? SW_SHOWNA : SW_HIDE);
    Repaint();
}

// Stores the choices and places of all three windows. The flags are written, not the actual
// visibility, so saving while the group is hidden does not switch the companions off.
void CWinampDlg::SaveSettings()
{
    CSettingsKey key;
    if (OpenSettingsKey(kClassicSettingsKey, key, kSettingsCreate)) {
        (void)key.WriteInt(u"EQ Visible", m_bEqualizerShown ? 1 : 0);
        (void)key.WriteInt(u"PL Visible", m_bPlaylistShown ? 1 : 0);
    }
    SaveWindowPlacement(u"Main", m_bShade ? 1 : 0, GetSafeHwnd());
    m_spEqualizer->SavePlacement();
    m_spPlaylist->SavePlacement();
}

void CWinampDlg::Show(bool bShow)
{
    if (!::IsWindow(GetSafeHwnd()))
        return;
    // The main window changes first, because the two calls below ask IsVisible whether the
    // companions may appear.
    ShowWindow(bShow ? SW_SHOW : SW_HIDE);
    ShowEqualizer(m_bEqualizerShown);
    ShowPlaylist(m_bPlaylistShown);

    if (bShow)
        ForceForegroundWindow(GetSafeHwnd());
}

bool CWinampDlg::IsVisible() const
{
    return ::IsWindow(GetSafeHwnd()) && ::IsWindowVisible(GetSafeHwnd());
}

void CWinampDlg::OnPlayerNotify(int nFlags)
{
    if (!m_bOpened)
        return;
    // The values are read afresh at every notice whatever its bits say; the bits only decide
    // whether the equalizer reads its bands.
    ReadPlayerValues();
    if ((nFlags & kEqualizerChanged) && ::IsWindow(m_spEqualizer->GetSafeHwnd())) {
        m_spEqualizer->ReadBands();
        m_spEqualizer->Invalidate(FALSE);
    }
    Repaint();
}

bool CWinampDlg::IsZoneActive()
{
    // Judged by the last state read, so it agrees with what is painted and not necessarily with
    // the zone at this moment.
    return m_nPlayState != 0;
}

void CWinampDlg::ReadPlayerValues()
{
    m_nPlayState = m_zone.GetPlayState();
    // A value under the user's hand is not overwritten, or the thumb would jump back to the
    // player's value during the drag. The same holds for balance and position.
    if (m_eDrag != eDragVolume)
        m_dVolume = m_zone.GetVolume();
    if (m_eDrag != eDragBalance)
        m_dBalance = m_zone.GetBalance();
    if (m_eDrag != eDragSeek) {
        m_nLength = m_zone.GetDurationMs() / 1000;
        m_nPosition = m_zone.GetElapsedMs() / 1000;
    }
    m_zone.GetStreamInfo(m_nBitRate, m_nSampleRate, m_nChannels);
}

// Builds the title line in capitals: the product name in state 0, the zone's status text in states
// other than playing and paused, and otherwise the entry number, artist, name and length. It also
// refreshes m_nPlayState.
CWString CWinampDlg::BuildTitle()
{
    m_nPlayState = m_zone.GetPlayState();
    CWString strTitle;
    if (m_nPlayState == 0) {
        strTitle = ProductName();
    } else if (m_nPlayState != eEnginePlaying && m_nPlayState != eEnginePaused) {
        strTitle = m_zone.GetStatusText();
    } else {
        int nEntry = 0;
        CWString strArtist;
        CWString strName;
        m_zone.GetTitleParts(nEntry, strArtist, strName);
        // The dash appears only between two existing parts, so a track without an artist reads "3.
        // NAME" plus its length.
        const bool bBoth = strArtist.IsNotEmpty() && strName.IsNotEmpty();
        const int nLength = m_zone.GetDurationMs() / 1000;
        strTitle = CWString::FormatNew(u"%d. %s%s%s (%s)", nEntry, strArtist, CWString(bBoth ? u" - " : u""), strName,
                                       nLength > 0 ? FormatDuration2(nLength, 1) : CWString(u"Live"));
    }
    strTitle.MakeUpper();
    return strTitle;
}

void CWinampDlg::ScrollTitle()
{
    // A transient text takes the title's place. The loop is emptied so that PaintFace draws
    // m_strDisplayedTitle instead of a turned title.
    if (m_bTransient) {
        m_strDisplayedTitle = m_strTransient;
        m_strTitleLoop.Empty();
        return;
    }
    // The title rests while the user drags it and for a while after.
    if (m_eDrag == eDragTitle || GetTickCount64() < m_nScrollPauseUntil)
        return;
    // May step past the end; ScrolledTitle brings it back to 0.
    ++m_nScroll;
    SetScrolledTitle(BuildTitle());
}

void CWinampDlg::SetScrolledTitle(const CWString& strTitle)
{
    m_strDisplayedTitle = ScrolledTitle(strTitle, m_nScroll);
    // Must be the same ring that ScrolledTitle uses, because PaintFace turns it by the same
    // m_nScroll. It is empty for a title that fits.
    m_strTitleLoop = strTitle.GetLength() > kWinampTitleCells ? strTitle + u" *** " : CWString();
}

void CWinampDlg::ShowTransient(const CWString& strText)
{
    // Shows only while a drag or ShowMessage has opened the transient display. A volume change
    // from elsewhere therefore leaves the title alone, and an unchanged text costs no repaint.
    if (!m_bTransient || strText == m_strTransient)
        return;
    m_strTransient = strText;
    ScrollTitle();
    Repaint();
}

void CWinampDlg::ShowVolumeText()
{
    ShowTransient(ClassicVolumeText(m_dVolume));
}

void CWinampDlg::ShowBalanceText()
{
    ShowTransient(ClassicBalanceText(m_dBalance));
}

void CWinampDlg::ShowSeekText()
{
    // The length test also guards the division below. Second 95 of 245 shows as 38%.
    if (!IsZoneActive() || m_nLength <= 0 || m_eDrag != eDragSeek)
        return;
    ShowTransient(CWString::FormatNew(u"SEEK TO: %s/%s (%d%%)", FormatDuration2(m_nPosition, 1),
                                      FormatDuration2(m_nLength, 1), m_nPosition * 100 / m_nLength));
}

void CWinampDlg::ShowMessage(const CWString& strText, bool bClear)
{
    m_bTransient = !bClear;
    // Stored before ScrollTitle, which copies it into the displayed title at once instead of at
    // the next timer tick.
    if (!bClear)
        m_strTransient = strText;
    ScrollTitle();
    Repaint();
}

void CWinampDlg::SetVolume(double dVolume)
{
    // A drag beyond the slider's ends gives values outside 0..1; they stop at the ends.
    m_dVolume = std::clamp(dVolume, 0.0, 1.0);
    m_zone.SetVolume(m_dVolume);
    RepaintEqualizer();
    ShowVolumeText();
    Repaint();
}

void CWinampDlg::SetBalance(double dBalance, bool bSnapToCentre)
{
    m_dBalance = std::clamp(dBalance, -1.0, 1.0);
    const int b = static_cast<int>((m_dBalance + 1.0) * 50.0);
    // On the 0..100 scale, 41 to 59 snaps to the centre: 0.1 gives 55 and becomes 0, while 0.3
    // gives 65 and stays. Without the snap the exact centre would be hard to hit with the mouse.
    if (bSnapToCentre && b >= 41 && b <= 59)
        m_dBalance = 0.0;
    m_zone.SetBalance(m_dBalance);
    RepaintEqualizer();
    ShowBalanceText();
    Repaint();
}

void CWinampDlg::RepaintEqualizer()
{
    if (m_bEqualizerShown && ::IsWindow(m_spEqualizer->GetSafeHwnd()))
        m_spEqualizer->Invalidate(FALSE);
}

void CWinampDlg::SetVolumeAt(int x)
{
    const RECT& rc = kWinampVolumeSlider;
    // The thumb is 14 pixels wide, so 7 puts its middle under the pointer and the travel is the
    // width less 14. On a slider 68 wide, 34 pixels in gives 27 / 54 = 0.5.
    SetVolume(static_cast<double>(x - rc.left - 7) / (RectWidth(rc) - 14));
}

void CWinampDlg::SetBalanceAt(int x)
{
    const RECT& rc = kWinampBalanceSlider;
    // The same thumb arithmetic on a scale of 0..65535 whose centre is 32767. On a slider 38 wide,
    // 19 pixels in gives 12 * 65535 / 24 = 32767 and so balance 0. The right end comes out
    // slightly above 1, and SetBalance clamps it.
    const int a = std::clamp((x - static_cast<int>(rc.left) - 7) * 65535 / (RectWidth(rc) - 14), 0, 65535);
    SetBalance((a - 32767) / 32767.0, true);
}

// Moves the shown position, and seeks only when bCommit is set. During a drag the player keeps
// playing undisturbed; the release sends one seek.
void CWinampDlg::SetPositionAt(int x, bool bCommit)
{
    if (!IsZoneActive())
        return;
    const RECT& rc = GetLayout().rcPositionBar;
    const int nLeft = static_cast<int>(rc.left);
    // Each form takes off half its thumb: 1 pixel in the shaded bar, 15 in the normal one. On a
    // bar 248 wide with a track of 300 s, 124 pixels in gives 109 * 300 / 218 = 150 s.
    const int nAlong = m_bShade ? (x - nLeft - 1) * m_nLength / (RectWidth(rc) - 3)
                                : (x - nLeft - 15) * m_nLength / (RectWidth(rc) - 30);
    m_nPosition = std::clamp(nAlong, 0, m_nLength);
    ShowSeekText();
    if (bCommit)
        m_zone.SeekTo(m_nPosition * 1000);
}

// Returns whether something was held, so that a release with nothing pressed needs no repaint.
bool CWinampDlg::ReleaseButtons()
{
    const bool bReleased = m_nPressed != ePressedNone || m_eDrag != eDragNone;
    // These three drags opened the transient text, so their end closes it. A text put up by
    // ShowMessage outlasts the other releases.
    if (m_eDrag == eDragVolume || m_eDrag == eDragBalance || m_eDrag == eDragSeek)
        m_bTransient = false;
    m_nPressed = ePressedNone;
    m_eDrag = eDragNone;
    return bReleased;
}

// Finds what lies under the point, starting from a cleared state. With bStart, on a press, it may
// also begin a drag; without it, during a move, it only updates which button looks pressed.
void CWinampDlg::HitTest(bool bStart, POINT pt)
{
    ReleaseButtons();
    struct SHit {
        const RECT& rc;
        int nPressed;
    };
    const SWinampLayout& layout = GetLayout();
    // The order matters: nHits cuts the table after the fifth entry for the shaded bar, so a new
    // button of the normal face belongs behind those five.
    const SHit kHits[] = {
        {kWinampCloseButton, ePressedClose},         {kWinampShadeButton, ePressedShade},
        {kWinampOptionsHitArea, ePressedOptions},    {kWinampMinimizeButton, ePressedMinimize},
        {layout.rcEjectButton, ePressedEject},       {kWinampShuffleButton, ePressedShuffle},
        {kWinampRepeatButton, ePressedRepeat},       {kWinampPlaylistButton, ePressedPlaylist},
        {kWinampEqualizerButton, ePressedEqualizer},
    };
    // The shaded bar has the title bar's buttons, the control buttons and eject only.
    const size_t nHits = m_bShade ? 5 : std::size(kHits);
    if (ClassicHolds(layout.rcControlButtons, pt)) {
        // Pixels from the left edge divided by the button width give the index: with a width of
        // 23, 50 pixels in is button 2. The limit of 4 gives spare pixels at the right end to the
        // last button.
        m_nPressed = std::min((pt.x - static_cast<int>(layout.rcControlButtons.left)) / layout.nButtonWidth, 4);
    } else {
        for (size_t i = 0; i < nHits; ++i) {
            if (ClassicHolds(kHits[i].rc, pt)) {
                m_nPressed = kHits[i].nPressed;
                break;
            }
        }
    }
    if (bStart && m_bShade) {
        if (pt.x >= 19 && pt.x <= 74) {
            m_eDrag = eDragWindow;
            // The grab point is kept in client coordinates; DragGroup subtracts it from the
            // pointer to find the window's corner.
            m_ptGrab = pt;
            StartGroupDrag();
        } else if (ClassicHolds(layout.rcPositionBar, pt)) {
            m_eDrag = eDragSeek;
            // Set before the text call, because ShowTransient drops a text while this flag is off.
            m_bTransient = true;
            ShowSeekText();
        }
    } else if (bStart) {
        if (ClassicHolds(kWinampVolumeSlider, pt)) {
            m_eDrag = eDragVolume;
            m_bTransient = true;
            ShowVolumeText();
        } else if (ClassicHolds(kWinampBalanceSlider, pt)) {
            m_eDrag = eDragBalance;
            m_bTransient = true;
            ShowBalanceText();
        } else if (pt.x >= 19 && pt.x <= 239 && pt.y < 14) {
            m_eDrag = eDragWindow;
            m_ptGrab = pt;
            StartGroupDrag();
        } else if (ClassicHolds(kWinampPositionBar, pt)) {
            m_eDrag = eDragSeek;
            m_bTransient = true;
            ShowSeekText();
        } else if (ClassicHolds(kWinampTitleText, pt)) {
            m_eDrag = eDragTitle;
            // The drag counts from the scroll position at the press, so the title does not jump
            // when it is taken.
            m_nScrollAtPress = m_nScroll;
        }
    }
    Repaint();
}

void CWinampDlg::OnLeftButtonDown(POINT pt)
{
    m_ptDown = pt;
    // With the capture, moves and the release arrive even when the pointer leaves this small
    // window; without it a drag could remain stuck.
    SetCapture(GetSafeHwnd());
    HitTest(true, pt);
}

// Carries on what HitTest began. It expects a held left button, which OnMessage has checked.
void CWinampDlg::OnMouseMove(POINT pt)
{
    switch (m_eDrag) {
    case eDragWindow:
        DragGroup();
        return;
    case eDragVolume:
        SetVolumeAt(pt.x);
        break;
    case eDragBalance:
        SetBalanceAt(pt.x);
        break;
    case eDragSeek:
        SetPositionAt(pt.x, false);
        break;
    case eDragTitle: {
        const CWString strTitle = BuildTitle();
        const int nLength = std::max(strTitle.GetLength() - 1, 1);
        // Six pixels of movement turn the title by one character: 12 pixels to the right from
        // position 5 gives 3. The loops below bring the result back into range; nLength is at
        // least 1, so they come to an end.
        m_nScroll = m_nScrollAtPress - (pt.x - m_ptDown.x) / 6;
        while (m_nScroll > nLength)
            m_nScroll -= nLength;
        while (m_nScroll < 0)
            m_nScroll += nLength;
        m_strDisplayedTitle = strTitle.MidFrom(m_nScroll) + strTitle.Left(m_nScroll);
        // While dragged, the ring is the bare title without the " *** " gap; the next scroll step
        // sets the usual ring again.
        m_strTitleLoop = strTitle;
        break;
    }
    case eDragNone:
        // The pressed look follows the pointer from button to button. Once the pointer is off them
        // all, m_nPressed is none and moving back does not press again.
        if (m_nPressed != ePressedNone)
            HitTest(false, pt);
        return;
    }
    Repaint();
}

void CWinampDlg::OnLeftButtonUp(POINT pt)
{
    // Let go before OnClick, which may open a menu that needs the mouse for itself.
    ReleaseCapture();
    // Must come before ReleaseButtons, since it reads the drag and the pressed button that the
    // latter clears.
    OnClick(pt);
    // Released wherever the pointer is, so no button stays pressed after a release outside.
    if (ReleaseButtons())
        Repaint();
}

// Finishes a drag, or carries out the button under the release point. Drags leave early, so their
// release never triggers a button that happens to lie there.
void CWinampDlg::OnClick(POINT pt)
{
    switch (m_eDrag) {
    case eDragVolume:
        SetVolumeAt(pt.x);
        Repaint();
        return;
    case eDragBalance:
        SetBalanceAt(pt.x);
        Repaint();
        return;
    case eDragSeek:
        // The one call that commits the position: the seek goes out here.
        SetPositionAt(pt.x, true);
        Repaint();
        return;
    case eDragTitle:
        m_nScrollPauseUntil = GetTickCount64() + kTitleDragRestMs;
        return;
    case eDragWindow:
        return;
    case eDragNone:
        break;
    }
    const int nPressed = m_nPressed;
    const HWND hFrame = GetCommandFrameWindow();
    // The title bar buttons act only if they still look pressed and the release lies on them, so
    // sliding off cancels the click.
    if (nPressed == ePressedClose && ClassicHolds(kWinampCloseButton, pt)) {
        SaveSettings();
        ShowWindow(SW_HIDE);
        if (hFrame)
            PostMessageW(hFrame, WM_COMMAND, ID_APP_EXIT, 0);
        return;
    }
    if (nPressed == ePressedMinimize && ClassicHolds(kWinampMinimizeButton, pt)) {
        ShowWindow(SW_HIDE);
        return;
    }
    if (nPressed == ePressedShade && ClassicHolds(kWinampShadeButton, pt)) {
        SetShade(!m_bShade);
        return;
    }
    if (nPressed == ePressedOptions && ClassicHolds(kWinampOptionsHitArea, pt)) {
        ShowMenu();
        return;
    }
    if (!m_bShade && ClassicHolds(kWinampLogoCorner, pt)) {
        SendToFrame(kSkinManagerCommand);
        return;
    }
    const SWinampLayout& layout = GetLayout();
    if (ClassicHolds(layout.rcControlButtons, pt) && nPressed >= 0 && nPressed <= 4) {
        // The release point picks the button, by the same division as in HitTest. The command
        // index is the button's place from the left.
        ButtonCommand(std::min((pt.x - static_cast<int>(layout.rcControlButtons.left)) / layout.nButtonWidth, 4));
    } else if (ClassicHolds(layout.rcEjectButton, pt)) {
        ButtonCommand(5);
    } else if (m_bShade) {
        // The shaded bar has no other buttons.
    } else if (ClassicHolds(kWinampRepeatButton, pt)) {
        m_zone.PostZoneCommand(kRepeatCommand);
    } else if (ClassicHolds(kWinampShuffleButton, pt)) {
        m_zone.PostZoneCommand(kShuffleCommand);
    } else if (ClassicHolds(kWinampEqualizerButton, pt)) {
        ShowEqualizer(!m_bEqualizerShown);
    } else if (ClassicHolds(kWinampPlaylistButton, pt)) {
        ShowPlaylist(!m_bPlaylistShown);
    }
    Repaint();
}

void CWinampDlg::PlaceDisplay()
{
    // The engine's display (video or visualisation) shows in the face's display area when
    // the engine takes this window as its place.
    const HWND hDisplay = m_zone.GetDisplayWindow();
    if (!hDisplay || !::SendMessageW(hDisplay, kMiniDisplayQueryShowIn, reinterpret_cast<WPARAM>(GetSafeHwnd()), 0))
        return;
    const RECT& rc = GetLayout().rcDisplay;
    ::SetWindowPos(hDisplay, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CWinampDlg::ShowDisplayIfActive(bool bActive)
{
    const HWND hDisplay = m_zone.GetDisplayWindow();
    // Only the display this face holds.
    if (hDisplay && ::GetParent(hDisplay) == GetSafeHwnd())
        ::ShowWindow(hDisplay, bActive ? SW_SHOWNA : SW_HIDE);
}

void CWinampDlg::OnDoubleClick(POINT pt)
{
    // Tested before the title bar: a double click on the title asks for the track's properties,
    // and only while something is active.
    if (!m_bShade && ClassicHolds(kWinampTitleText, pt)) {
        if (m_zone.GetPlayState() != 0)
            m_zone.ShowNowPlayingProperties();
        return;
    }
    if (!ClassicHolds(kWinampTitleBar, pt))
        return;
    if (m_bShade) {
        // Only the bar's left end, before the display, opens the face again.
        if (pt.x < kWinampShadeLayout.rcDisplay.left)
            SetShade(false);
        return;
    }
    // Saved before the switch, because it may take this window away.
    SaveSettings();
    (void)PostHVCommandArgs(kSetUIModeCommand, 1);
}

void CWinampDlg::OnWheel(int nDelta)
{
    (void)SendHVCommandArgs(nDelta > 0 ? kWheelVolumeUpCommand : kWheelVolumeDownCommand, 1);
    RepaintEqualizer();
}

void CWinampDlg::SendToFrame(int nCode, intptr_t nParam)
{
    // Sent and not posted: the call returns after the frame has dealt with the command. Without a
    // frame window nothing happens.
    if (const HWND hFrame = GetCommandFrameWindow())
        (void)SendMessageW(hFrame, kMainFrameCommandMessage, static_cast<WPARAM>(nCode), nParam);
}

void CWinampDlg::ShowMenu()
{
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromHwnd(GetSafeHwnd()), nullptr);
    if (!pRoot)
        return;
    pRoot->AddItem(eWinampMenuOpenFile, Translate(u"Open Media File..."));
    pRoot->AddItem(eWinampMenuOpenStream, Translate(u"Open Streaming File..."));
    pRoot->AddSeparator();
    pRoot->AddItem(eWinampMenuSkinManager, Translate(u"Skin Manager..."));
    pRoot->AddSeparator();
    pRoot->AddItem(eWinampMenuPlaylist, Translate(u"Playlist Editor"), m_bPlaylistShown ? kVXMenuChecked : 0);
    pRoot->AddItem(eWinampMenuEqualizer, Translate(u"Equalizer"), m_bEqualizerShown ? kVXMenuChecked : 0);
    pRoot->AddSeparator();
    pRoot->AddItem(eWinampMenuAlwaysOnTop, Translate(u"Always on Top"), m_bAlwaysOnTop ? kVXMenuChecked : 0);
    pRoot->AddSeparator();
    pRoot->AddItem(eWinampMenuReturn, Translate(u"Return to ") + GetProductText(kStandardModeText, true));
    pRoot->AddItem(eWinampMenuExit, Translate(u"Exit"));
    POINT ptCursor{};
    GetCursorPos(&ptCursor);
    VXMenuResult result;
    bool bDestroyed = false;
    // The rectangle has no size, so the menu opens at the pointer itself. Track returns once the
    // menu is closed.
    menu.Track(result, VXRect(ptCursor.x, ptCursor.y, ptCursor.x, ptCursor.y), &bDestroyed);
    // The window may be destroyed while the menu is open. bDestroyed is tested first, so that the
    // members are not touched after that.
    if (!bDestroyed && ::IsWindow(GetSafeHwnd()))
        RunMenuItem(result.m_nId);
}

void CWinampDlg::RunMenuItem(int nId)
{
    switch (nId) {
    case eWinampMenuOpenFile:
        SendToFrame(kOpenFileCommand);
        break;
    case eWinampMenuOpenStream:
        SendToFrame(kOpenStreamCommand);
        break;
    case eWinampMenuSkinManager:
        SendToFrame(kSkinManagerCommand);
        break;
    case eWinampMenuPlaylist:
        ShowPlaylist(!m_bPlaylistShown);
        break;
    case eWinampMenuEqualizer:
        ShowEqualizer(!m_bEqualizerShown);
        break;
    case eWinampMenuAlwaysOnTop: {
        // Flipped, stored and applied in one go, so the setting, the menu's check mark and the
        // window agree.
        m_bAlwaysOnTop = !m_bAlwaysOnTop;
        CSettingsHelper settings;
        settings.SetInt(kAlwaysOnTopSetting, m_bAlwaysOnTop ? 1 : 0);
        ::SetWindowPos(GetSafeHwnd(), m_bAlwaysOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        break;
    }
    case eWinampMenuReturn:
        SaveSettings();
        (void)PostHVCommandArgs(kSetUIModeCommand, 1);
        break;
    case eWinampMenuExit:
        SaveSettings();
        if (const HWND hFrame = GetCommandFrameWindow())
            PostMessageW(hFrame, WM_COMMAND, ID_APP_EXIT, 0);
        break;
    default:
        break;
    }
}

// Decides once, at the press, which windows travel and which are snapped to. DragGroup keeps to
// this choice, so a window brushed on the way is not picked up.
void CWinampDlg::StartGroupDrag()
{
    const HWND hMain = GetSafeHwnd();
    const HWND hEqualizer = m_spEqualizer->GetSafeHwnd();
    const HWND hPlaylist = m_spPlaylist->GetSafeHwnd();
    RECT rcMain{};
    RECT rcEqualizer{};
    RECT rcPlaylist{};
    ::GetWindowRect(hMain, &rcMain);
    const bool bEqualizer = ::IsWindow(hEqualizer) && ::GetWindowRect(hEqualizer, &rcEqualizer);
    const bool bPlaylist = ::IsWindow(hPlaylist) && ::GetWindowRect(hPlaylist, &rcPlaylist);
    // Windows docked to the main window, or docked to one that is, move with it.
    const bool d = m_bEqualizerShown && m_bPlaylistShown && bEqualizer && bPlaylist &&
                   AreWindowsDocked(rcPlaylist, rcEqualizer);
    const bool e = bEqualizer && AreWindowsDocked(rcMain, rcEqualizer);
    const bool f = bPlaylist && AreWindowsDocked(rcMain, rcPlaylist);
    m_ahMoving = {hMain};
    m_ahOthers.clear();
    if (bEqualizer)
        (e || (f && d) ? m_ahMoving : m_ahOthers).push_back(hEqualizer);
    if (bPlaylist)
        (f || (e && d) ? m_ahMoving : m_ahOthers).push_back(hPlaylist);
}

// Moves the group as one rigid block. p is the wished corner of the main window; each visible
// member in turn may correct it by snapping, and then all get the same shift.
void CWinampDlg::DragGroup()
{
    POINT ptCursor{};
    GetCursorPos(&ptCursor);
    POINT p{ptCursor.x - m_ptGrab.x, ptCursor.y - m_ptGrab.y};
    RECT rcMain{};
    GetWindowRect(&rcMain);
    RECT rcWorkArea{};
    const bool bWorkArea = SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcWorkArea, 0);
    for (HWND hWnd : m_ahMoving) {
        RECT rc{};
        if (!::IsWindowVisible(hWnd) || !::GetWindowRect(hWnd, &rc))
            continue;
        // The member's offset from the main window carries a correction back to p. With an offset
        // of 116 and p.y at 500 the member wants 616; if it snaps to 620, p.y becomes 504.
        const POINT o{rc.left - rcMain.left, rc.top - rcMain.top};
        POINT q{p.x + o.x, p.y + o.y};
        const SIZE size{rc.right - rc.left, rc.bottom - rc.top};
        if (bWorkArea)
            SnapToWorkArea(q, size, rcWorkArea);
        for (HWND hOther : m_ahOthers) {
            RECT rcOther{};
            if (::GetWindowRect(hOther, &rcOther))
                SnapToWindow(q, size, &rcOther);
        }
        p = POINT{q.x - o.x, q.y - o.y};
    }
    const POINT ptBy{p.x - rcMain.left, p.y - rcMain.top};
    // Hidden members move too, so they are still docked when they are shown again.
    for (HWND hWnd : m_ahMoving) {
        RECT rc{};
        if (::GetWindowRect(hWnd, &rc))
            ::SetWindowPos(hWnd, nullptr, rc.left + ptBy.x, rc.top + ptBy.y, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Serves all three windows, as the companions offer their keys here first. True means the key is
// used up and gets no default handling.
bool CWinampDlg::OnClassicKey(UINT nVirtualKey)
{
    if (const int nButton = ClassicSkinKeyButton(nVirtualKey); nButton >= 0) {
        ButtonCommand(nButton);
        return true;
    }
    // The windows never close on Enter or Escape.
    return nVirtualKey == VK_RETURN || nVirtualKey == VK_ESCAPE;
}

void CWinampDlg::ButtonCommand(int nIndex)
{
    // Ordered like the buttons from left to right, with eject as number 5; ClassicSkinKeyButton's
    // results index the same table.
    static const int kCommands[] = {HVC_PREVIOUS,    kPlayCommand, HVC_PLAY_PAUSE,
                                    HVC_PLAYER_STOP, HVC_NEXT,     kOpenFileCommand};
    if (nIndex < 0 || nIndex > 5)
        return;
    int nCode = kCommands[nIndex];
    // Play resumes a paused track.
    if (nIndex == 1 && m_zone.GetPlayState() == 1)
        nCode = HVC_PLAY_PAUSE;
    m_zone.PostZoneCommand(nCode);
}

void CWinampDlg::Repaint()
{
    if (::IsWindow(GetSafeHwnd()))
        Invalidate(FALSE);
}

// Shared by both forms of the face. The pressed pictures lie 9 pixels below the normal ones,
// except for the shade button: its pressed picture is to the right, and its row tells whether the
// bar is shaded.
void CWinampDlg::PaintTitleBarButtons(HDC hDC)
{
    const CWinampSkin& skin = *m_spSkin;
    skin.Blit(hDC, eWinampTitlebar, 6, 3, 9, 9, 0, m_nPressed == ePressedOptions ? 9 : 0);
    skin.Blit(hDC, eWinampTitlebar, 244, 3, 9, 9, 9, m_nPressed == ePressedMinimize ? 9 : 0);
    skin.Blit(hDC, eWinampTitlebar, 264, 3, 9, 9, 18, m_nPressed == ePressedClose ? 9 : 0);
    skin.Blit(hDC, eWinampTitlebar, 254, 3, 9, 9, m_nPressed == ePressedShade ? 9 : 0, m_bShade ? 27 : 18);
}

void CWinampDlg::PaintShade(HDC hDC)
{
    const CWinampSkin& skin = *m_spSkin;
    const bool bActive = ::GetActiveWindow() == GetSafeHwnd();
    skin.Blit(hDC, eWinampTitlebar, 0, 0, kWinampWidth, kWinampShadeHeight, 27, bActive ? 29 : 42);
    PaintTitleBarButtons(hDC);
    if (IsZoneActive()) {
        const int s = m_nPosition;
        // Splits seconds into minute and second digits: 754 s gives 1, 2, 3, 4 for 12:34.
        const int anDigits[] = {s / 600, (s % 600) / 60, (s % 60) / 10, s % 10};
        const int anX[] = {133, 138, 147, 152};
        // Each digit's first character, in the small font.
        for (int i = 0; i < 4; ++i)
            skin.DrawText(hDC, CWString::FormatNew(u"%d", anDigits[i]).Left(1), 1, anX[i], 4);
        if (bActive)
            skin.Blit(hDC, eWinampTitlebar, 226, 4, 17, 7, 0, 36);
    }
    if (m_nLength > 0) {
        // The small thumb has three pictures, one for each third of the track: 100 of 300 s gives
        // 1. The limit covers the very end, where the division gives 3. The thumb travels 14
        // pixels, so half way it stands at 233.
        const int k = std::min(3 * m_nPosition / m_nLength, 2);
        skin.Blit(hDC, eWinampTitlebar, 226 + m_nPosition * 14 / m_nLength, 4, 3, 7, 17 + 3 * k, 36);
    }
}

void CWinampDlg::PaintFace(HDC hDC)
{
    if (m_bShade) {
        PaintShade(hDC);
        return;
    }
    // The title scrolls every 160 ms while the rest mostly stands: the face without the title
    // is kept and composed again only when what it shows changed.
    const bool bActive = ::GetActiveWindow() == GetSafeHwnd();
    // This list must name every value that PaintFaceParts draws from; one left out would keep
    // showing its old look until another changes. Volume and balance are stored in millionths so
    // that they fit an array of integers.
    const std::array<int, 13> anState{static_cast<int>(m_dVolume * 1000000.0),
                                      static_cast<int>(m_dBalance * 1000000.0),
                                      m_eDrag,
                                      m_nPressed,
                                      m_nLength,
                                      m_nPosition,
                                      bActive ? 1 : 0,
                                      m_nBitRate,
                                      m_nSampleRate,
                                      m_nChannels,
                                      m_nPlayState,
                                      m_bEqualizerShown ? 1 : 0,
                                      m_bPlaylistShown ? 1 : 0};
    if (!m_hFaceDC) {
        m_hFaceDC = CreateCompatibleDC(hDC);
        // If the bitmap cannot be made, the DC stays without one and the parts are drawn directly
        // at each paint until FreeFaceCache allows a new try.
        m_hFaceBitmap = m_hFaceDC ? CreateCompatibleBitmap(hDC, kWinampWidth, kWinampHeight) : nullptr;
        if (m_hFaceBitmap)
            m_hFaceOld = SelectObject(m_hFaceDC, m_hFaceBitmap);
        m_bFaceValid = false;
    }
    if (!m_hFaceBitmap) {
        PaintFaceParts(hDC, bActive);
    } else {
        if (!m_bFaceValid || anState != m_anFaceState) {
            PaintFaceParts(m_hFaceDC, bActive);
            m_anFaceState = anState;
            m_bFaceValid = true;
        }
        BitBlt(hDC, 0, 0, kWinampWidth, kWinampHeight, m_hFaceDC, 0, 0, SRCCOPY);
    }
    // A scrolling title is its loop turned by the scroll position.
    const CWinampSkin& skin = *m_spSkin;
    // Drawn over the copied face and not into the kept picture, so a scroll step costs one copy
    // and one line of text.
    if (m_strTitleLoop.GetLength() > kWinampTitleCells)
        skin.DrawRotatedText(hDC, m_strTitleLoop, m_nScroll, kWinampTitleCells + 1, kWinampTitleText.left + 1,
                             kWinampTitleText.top + 1);
    else
        skin.DrawText(hDC, m_strDisplayedTitle, kWinampTitleCells + 1, kWinampTitleText.left + 1,
                      kWinampTitleText.top + 1);
}

void CWinampDlg::PaintFaceParts(HDC hDC, bool bActive)
{
    const CWinampSkin& skin = *m_spSkin;
    skin.Blit(hDC, eWinampMain, 0, 0, kWinampWidth, kWinampHeight, 0, 0);

    // Volume: background frame by level, thumb along the slider.
    const RECT& rcVolume = kWinampVolumeSlider;
    // The picture holds 28 level frames, each 15 high: volume 0.5 gives frame 14, at row 210. Full
    // volume would give 28 and is held at 27.
    const int nVolumeFrame = std::clamp(static_cast<int>(m_dVolume * 28), 0, 27);
    const int nVolumeHeight = skin.GetBitmapHeight(eWinampVolume);
    // A shorter picture limits the frame to the last whole one it has: with a height of 120 that
    // is row 105, even at full volume.
    skin.Blit(hDC, eWinampVolume, rcVolume.left, rcVolume.top, RectWidth(rcVolume), RectHeight(rcVolume), 0,
              std::min(nVolumeFrame * 15, std::max((nVolumeHeight - 15) / 15, 0) * 15));
    // The thumb's pictures lie at row 422, below the 28 * 15 = 420 rows of frames; x is 0 while
    // dragged and 15 at rest.
    skin.Blit(hDC, eWinampVolume, rcVolume.left + static_cast<int>((RectWidth(rcVolume) - 14) * m_dVolume),
              rcVolume.top + 1, 14, RectHeight(rcVolume), m_eDrag == eDragVolume ? 0 : 15, 422);

    // Balance, from the volume's picture when the skin has none of its own.
    const EWinampBitmap eBalance = skin.HasBitmap(eWinampBalance) ? eWinampBalance : eWinampVolume;
    const RECT& rcBalance = kWinampBalanceSlider;
    const int b = static_cast<int>((m_dBalance + 1.0) * 50.0);
    // The frame shows the distance from the centre, the same on both sides: b of 25 or 75 gives
    // 14, and the ends are held at 27.
    const int nBalanceFrame = std::min(28 * std::abs(b - 50) / 50, 27);
    const int nBalanceHeight = skin.GetBitmapHeight(eBalance);
    skin.Blit(hDC, eBalance, rcBalance.left, rcBalance.top, RectWidth(rcBalance), RectHeight(rcBalance), 9,
              std::min(nBalanceFrame * 15, std::max((nBalanceHeight - 15) / 15, 0) * 15));
    skin.Blit(hDC, eBalance, rcBalance.left + (RectWidth(rcBalance) - 14) * b / 100, rcBalance.top + 1, 14,
              RectHeight(rcBalance), m_eDrag == eDragBalance ? 0 : 15, 422);

    // Five buttons side by side, 23 pixels apart; the last is one pixel narrower. The loop index
    // equals the m_nPressed value that HitTest sets for them.
    for (int i = 0; i < 5; ++i)
        skin.Blit(hDC, eWinampCButtons, 16 + 23 * i, 88, i == 4 ? 22 : 23, 18, 23 * i, m_nPressed == i ? 18 : 0);
    skin.Blit(hDC, eWinampCButtons, kWinampEjectButton.left, kWinampEjectButton.top, RectWidth(kWinampEjectButton),
              RectHeight(kWinampEjectButton), 114, m_nPressed == ePressedEject ? 16 : 0);

    skin.Blit(hDC, eWinampPosbar, kWinampPositionBar.left, kWinampPositionBar.top, RectWidth(kWinampPositionBar),
              RectHeight(kWinampPositionBar), 0, 0);
    // No thumb without a length, which also avoids dividing by zero. The thumb travels 219 pixels:
    // 150 of 300 s puts it at 16 + 109 = 125.
    if (m_nLength > 0)
        skin.Blit(hDC, eWinampPosbar, 16 + m_nPosition * 219 / m_nLength, 72, 29, 10, m_eDrag == eDragSeek ? 278 : 248,
                  0);

    skin.Blit(hDC, eWinampTitlebar, 0, 0, kWinampWidth, 14, 27, bActive ? 0 : 15);
    PaintTitleBarButtons(hDC);

    if (IsZoneActive()) {
        const int s = m_nPosition;
        const int anDigits[] = {s / 600, (s % 600) / 60, (s % 60) / 10, s % 10};
        const int anX[] = {48, 60, 78, 90};
        for (int i = 0; i < 4; ++i)
            skin.Blit(hDC, eWinampNumbers, anX[i], 26, 9, 13, 9 * anDigits[i], 0);
    }
    skin.Blit(hDC, eWinampShufrep, 164, 89, 46, 15, 29, m_nPressed == ePressedShuffle ? 15 : 0);
    skin.Blit(hDC, eWinampShufrep, 209, 89, 28, 15, 0, m_nPressed == ePressedRepeat ? 15 : 0);
    skin.Blit(hDC, eWinampShufrep, 219, 58, 23, 12, m_nPressed == ePressedEqualizer ? 46 : 0,
              m_bEqualizerShown ? 73 : 61);
    skin.Blit(hDC, eWinampShufrep, 242, 58, 23, 12, m_nPressed == ePressedPlaylist ? 69 : 23,
              m_bPlaylistShown ? 73 : 61);

    if (IsZoneActive()) {
        // The field has three characters, so rates from 1000 are given in hundreds: 320 shows as
        // "320", 1411 as "14H".
        const CWString strBitRate = m_nBitRate < 1000 ? CWString::FormatNew(u"%d", m_nBitRate)
                                                      : CWString::FormatNew(u"%dH", m_nBitRate / 100);
        skin.DrawText(hDC, strBitRate, 3, 111, 43);
        // Whole thousands in two characters: 44100 shows as "44".
        skin.DrawText(hDC, CWString::FormatNew(u"%d", m_nSampleRate / 1000), 2, 156, 43);
    }
    // Each sign takes its row 0 picture only for its own channel count, 1 or 2; with any other
    // count both take row 12.
    skin.Blit(hDC, eWinampMonoster, 212, 41, 29, 12, 29, m_nChannels == 1 ? 0 : 12);
    skin.Blit(hDC, eWinampMonoster, 239, 41, 29, 12, 0, m_nChannels == 2 ? 0 : 12);
    const int nPlayFrame = m_nPlayState == 2 ? 0 : m_nPlayState == 1 ? 1 : 2;
    skin.Blit(hDC, eWinampPlaypaus, 26, 28, 9, 9, 9 * nPlayFrame, 0);
}

void CWinampDlg::OnPaint()
{
    PAINTSTRUCT paint{};
    HDC hDC = ::BeginPaint(GetSafeHwnd(), &paint);
    if (!hDC)
        return;
    // Drawn off screen first, so the window never shows half a face.
    HDC hBufferDC = CreateCompatibleDC(hDC);
    const SIZE size = GetLayout().size;
    HBITMAP hBuffer = hBufferDC ? CreateCompatibleBitmap(hDC, size.cx, size.cy) : nullptr;
    // If the buffer cannot be made nothing is drawn, but EndPaint below still runs. It marks the
    // window as painted, without which WM_PAINT would keep coming.
    if (hBuffer) {
        const HGDIOBJ hOld = SelectObject(hBufferDC, hBuffer);
        PaintFace(hBufferDC);
        BitBlt(hDC, 0, 0, size.cx, size.cy, hBufferDC, 0, 0, SRCCOPY);
        // The old bitmap goes back first, so that the buffer can be deleted.
        SelectObject(hBufferDC, hOld);
        DeleteObject(hBuffer);
    }
    if (hBufferDC)
        DeleteDC(hBufferDC);
    ::EndPaint(GetSafeHwnd(), &paint);
}

bool CWinampDlg::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult)
{
    switch (nMessage) {
    case WM_PAINT:
        OnPaint();
        nResult = 0;
        return true;
    case WM_ERASEBKGND:
        // Claims the erasing as done: the face covers the window, and clearing it first would
        // flicker.
        nResult = 1;
        return true;
    case WM_TIMER:
        // Each tick repaints even when the title stands still, so values changed without a notice
        // of their own get onto the screen.
        if (wParam == kScrollTimer) {
            ScrollTitle();
            Repaint();
        }
        nResult = 0;
        return true;
    case WM_LBUTTONDOWN:
        nResult = Default();
        OnLeftButtonDown(ClassicPointOf(lParam));
        return true;
    case WM_MOUSEMOVE:
        nResult = Default();
        if (wParam & MK_LBUTTON)
            OnMouseMove(ClassicPointOf(lParam));
        return true;
    case WM_LBUTTONUP:
        nResult = Default();
        OnLeftButtonUp(ClassicPointOf(lParam));
        return true;
    case WM_LBUTTONDBLCLK:
        nResult = Default();
        OnDoubleClick(ClassicPointOf(lParam));
        return true;
    case WM_MOUSEWHEEL:
        OnWheel(static_cast<short>(HIWORD(wParam)));
        nResult = 0;
        return true;
    case WM_KEYDOWN:
        if (OnClassicKey(static_cast<UINT>(wParam))) {
            nResult = 0;
            return true;
        }
        return CWnd::OnMessage(nMessage, wParam, lParam, nResult);
    case WM_ACTIVATEAPP:
        if (m_bInactiveTransparent) {
            // wParam is 0 when the program loses the activation. Tied to the program and not to
            // one window, the change keeps the group alike when the focus moves within it.
            for (HWND hWnd : {GetSafeHwnd(), m_spEqualizer->GetSafeHwnd(), m_spPlaylist->GetSafeHwnd()})
                SetWindowTranslucent(hWnd, wParam == 0);
        }
        ShowDisplayIfActive(wParam != 0);
        nResult = Default();
        return true;
    case WM_DESTROY:
        // Comes first: it reads the places of all three windows, and the companions are destroyed
        // a few lines below.
        SaveSettings();
        AcceptClassicDrops(GetSafeHwnd(), false);
        // The zone lets go of this window while its handle is still valid.
        m_zone.DetachDisplayWindow(GetSafeHwnd());
        if (::IsWindow(m_spEqualizer->GetSafeHwnd()))
            m_spEqualizer->DestroyWindow();
        if (::IsWindow(m_spPlaylist->GetSafeHwnd()))
            m_spPlaylist->DestroyWindow();

        KillTimer(kScrollTimer);
        // From here OnPlayerNotify returns at once, although the object may live on after its
        // window.
        m_bOpened = false;
        nResult = Default();
        return true;
    default:
        return CWnd::OnMessage(nMessage, wParam, lParam, nResult);
    }
}
