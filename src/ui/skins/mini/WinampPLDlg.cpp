/*
 * Runs the playlist window: a resizable skinned frame around a list control, with its own scroll
 * bar, buttons and one-line shade bar. Free functions compute the rectangles from the current
 * size, so painting and hit testing agree. A press goes to HitTest, which sets the drag or button
 * state, OnMouseMove acts on it, and a release runs OnClick before the state is cleared. The
 * scroll thumb's rectangle is the exception: PaintNormal stores it and HitTest reads it. The list
 * can be absent, so code that uses it checks the pointer first.
 */
#include "ui/skins/mini/WinampPLDlg.h"

#include <algorithm>

#include "core/TextFormat.h"
#include "library/root/HVDBCore.h"
#include "platform/base/Rect.h"
#include "platform/window/Cursor.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Dialogs.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/skins/classic/WinampSkin.h"
#include "ui/skins/mini/ClassicWindowGroup.h"
#include "ui/skins/mini/MiniPlayerZone.h"
#include "ui/skins/mini/MiniViewPlaylistCtrl.h"
#include "ui/skins/mini/WinampDlg.h"

namespace {

constexpr int kThumbHeight = 18;
constexpr int kShadeTitleCut = 42;
constexpr int kShadeTitleWidth = 43;
constexpr char16_t kEllipsisCell = 0x85;
constexpr char16_t kLastAddFolder[] = u"MiniView - Last Add To Playlist Directory";

} // namespace

SPlaylistLayout PlaylistLayout(int w, int h)
{
    SPlaylistLayout layout;
    // Parts on the right and at the bottom are measured from w and h, so they follow a resize; the
    // four menu buttons keep their x and follow only the height. At 275 by 116 the track is {260,
    // 20, 268, 77}.
    layout.rcTitle = RECT{0, 0, w, 14};
    layout.rcGrip = RECT{w - 21, h - 21, w, h};
    layout.rcTrack = RECT{w - 15, 20, w - 7, h - 39};
    layout.rcPageUp = RECT{w - 16, h - 36, w - 6, h - 30};
    layout.rcPageDown = RECT{w - 16, h - 30, w - 6, h - 24};
    layout.rcClose = RECT{w - 11, 3, w - 2, 12};
    layout.rcShade = RECT{w - 21, 3, w - 12, 12};
    for (int i = 0; i < 4; ++i)
        layout.arcButtons[i] = RECT{14 + 29 * i, h - 30, 36 + 29 * i, h - 12};
    layout.rcTransport = RECT{w - 145, h - 16, w - 100, h - 10};
    layout.rcEject = RECT{w - 98, h - 16, w - 89, h - 10};
    return layout;
}

SIZE PlaylistSizeFromGrip(POINT pt)
{
    // Snaps to the nearest width of 25 * n and height of 29 * n, the sizes of the frame's tiles. x
    // = 286 gives 24 / 25 = 0 and a width of 275, x = 287 gives 1 and 300; likewise y = 130 gives
    // a height of 145.
    const int nWidth = ((std::max(static_cast<int>(pt.x), kPlaylistMinWidth) - 262) / 25 + 11) * 25;
    const int nHeight = ((std::max(static_cast<int>(pt.y), kPlaylistMinHeight) - 101) / 29 + 4) * 29;
    return SIZE{nWidth, nHeight};
}

std::vector<SPlaylistPiece> PlaylistBottomPieces(int w)
{
    std::vector<SPlaylistPiece> aPieces;
    // The two bottom corners take 125 and 150 pixels, so only the width above 275 needs filling.
    int nExtra = w - 275;
    if (nExtra >= 75) {
        // The wide piece ends at w - 150, where the right corner starts; narrow pieces then fill
        // from x = 125 up to it. A width of 400 gives one piece of 75 at 175 and two of 25 at 125
        // and 150.
        aPieces.push_back(SPlaylistPiece{w - 225, 75, 205});
        nExtra = w - 350;
    }
    for (int x = 125; nExtra > 0;) {
        const int nPiece = std::min(nExtra, 25);
        aPieces.push_back(SPlaylistPiece{x, nPiece, 179});
        x += nPiece;
        nExtra -= nPiece;
    }
    return aPieces;
}

int PlaylistThumbTop(int nRows, int nRowsPerPage, int nTopRow, int h)
{
    int nRange = nRows - nRowsPerPage;
    // A list that fits its page has a range of zero or less, which must not reach the division
    // below.
    if (nRange < 2)
        nRange = 1;
    const int nPercent = nTopRow * 100 / nRange;
    // The track is h - 59 high and the thumb 18, which leaves h - 77 of travel. With 50 rows, 10
    // per page, top row 20 and h = 116 this is 50 percent, so 20 + 50 * 39 / 100 = 39.
    return 20 + nPercent * (h - 77) / 100;
}

CWinampPLDlg::CWinampPLDlg(CWinampDlg& main, IMiniPlayerZone& zone) : CWinampChildDlg(main, zone, u"PL", true)
{
}

bool CWinampPLDlg::Create(const CWinampSkin* pSkin, CWnd* pOwner, POINT ptDefault)
{
    const RECT rc{ptDefault.x, ptDefault.y, ptDefault.x + kPlaylistMinWidth, ptDefault.y + kPlaylistMinHeight};
    if (!CreateChild(pSkin, pOwner, rc, u"Playlist Editor"))
        return false;
    AcceptClassicDrops(GetSafeHwnd(), true);
    // Without a library there is no playlist to show: the frame stays empty.
    if (GetHVDB()) {
        m_spList = MakeVXWnd<CMiniViewPlaylistCtrl>();
        // If the control cannot be set up it is dropped, and the window goes on as an empty frame.
        if (!m_spList->Setup(GetSafeHwnd(), RECT{12, 20, kPlaylistMinWidth - 20, kPlaylistMinHeight - 38}))
            m_spList.reset();
    }
    PlaceChild();
    RECT rcPlaced{};
    GetWindowRect(&rcPlaced);
    // Keeps the size the window was placed with, raised to the minimum. It has to be set before
    // GetFaceSize is asked below, which returns it for the unshaded window.
    m_sizeNormal = SIZE{std::max(RectWidth(rcPlaced), static_cast<LONG>(kPlaylistMinWidth)),
                        std::max(RectHeight(rcPlaced), static_cast<LONG>(kPlaylistMinHeight))};
    ApplyFaceSize();
    const SIZE size = GetFaceSize();
    // Called directly so that the list is laid out even if placing the window did not change its
    // size and no WM_SIZE followed.
    OnSize(size.cx, size.cy);
    ReleaseButtons();
    ApplyInactiveTranslucency();
    return true;
}

SIZE CWinampPLDlg::GetFaceSize() const
{
    return m_bShade ? SIZE{kPlaylistMinWidth, kPlaylistShadeHeight} : m_sizeNormal;
}

void CWinampPLDlg::LoadColors()
{
    // Colours come from the skin's folder and go to the list only; without a list the frame is
    // just repainted.
    if (m_pSkin && m_spList)
        m_spList->SetSkinColors(ReadPlaylistColors(m_pSkin->GetFolder()));
    Repaint();
}

CWString CWinampPLDlg::BuildShadeTitle()
{
    CWString strText;
    // Only play state 2 shows a track; any other state shows the product's name in capitals.
    if (m_zone.GetPlayState() != 2) {
        CProductInfo* pProduct = GetProductInfo();
        strText = pProduct ? CWString(pProduct->GetProductName()) : CWString();
        if (strText.IsEmpty())
            strText = u"Halvora";
        strText.MakeUpper();
        return strText;
    }
    int nEntry = 0;
    CWString strArtist;
    CWString strName;
    m_zone.GetTitleParts(nEntry, strArtist, strName);
    // The dash appears only between two texts, so a track without an artist reads "3. Name".
    const bool bBoth = strArtist.IsNotEmpty() && strName.IsNotEmpty();
    strText = CWString::FormatNew(u"%d. %s%s%s", nEntry, strArtist, CWString(bBoth ? u" - " : u""), strName);
    // A text of 43 characters or more becomes 41 characters and the ellipsis cell, 42 in all. The
    // padding below then always adds at least one space, and the time starts in the same column
    // for every track.
    if (strText.GetLength() > kShadeTitleCut)
        strText = strText.Left(kShadeTitleCut - 1) + CWString(&kEllipsisCell, 1);
    while (strText.GetLength() < kShadeTitleWidth)
        strText += u" ";
    // Whole seconds: a duration under 1000 ms, as well as zero, is shown as "Live".
    const int nLength = m_zone.GetDurationMs() / 1000;
    strText += nLength > 0 ? FormatDuration2(nLength, 1) : CWString(u"Live");
    strText.MakeUpper();
    return strText;
}

bool CWinampPLDlg::ReleaseButtons()
{
    const bool bReleased = m_bThumbDrag || m_bResize || m_bWindowDrag || m_nPressed != ePressedNone;
    m_bThumbDrag = m_bResize = m_bWindowDrag = false;
    m_nPressed = ePressedNone;
    return bReleased;
}

void CWinampPLDlg::HitTest(bool bStart, POINT pt)
{
    // Starts from a clean state, so at most one button or drag is set afterwards. The old state is
    // kept just to decide on a repaint.
    const bool bReleased = ReleaseButtons();
    const SIZE size = GetFaceSize();
    const SPlaylistLayout layout = PlaylistLayout(size.cx, size.cy);
    // The pairs hold references into layout, so layout has to outlive this table.
    const std::pair<const RECT&, EPressed> kButtons[] = {
        {layout.rcClose, ePressedClose},        {layout.rcShade, ePressedShade},
        {layout.arcButtons[0], ePressedAdd},    {layout.arcButtons[1], ePressedRemove},
        {layout.arcButtons[2], ePressedSelect}, {layout.arcButtons[3], ePressedMisc},
    };
    // Buttons are tested before the title because close and shade lie inside it; the return keeps
    // a press on them from starting a window drag.
    for (const auto& [rc, ePressed] : kButtons) {
        if (ClassicHolds(rc, pt)) {
            m_nPressed = ePressed;
            Repaint();
            return;
        }
    }
    if (bStart) {
        if (ClassicHolds(layout.rcTitle, pt)) {
            m_bWindowDrag = true;
            m_ptGrab = pt;
        }
        // The thumb lies on the track and is tested first, so grabbing it keeps the distance
        // between pointer and thumb top and it does not jump. The rectangle is the one from the
        // last normal paint.
        if (ClassicHolds(m_rcThumb, pt)) {
            m_bThumbDrag = true;
            m_nThumbGrab = pt.y - m_rcThumb.top;
        } else if (ClassicHolds(layout.rcTrack, pt)) {
            // A click on the track moves the thumb there at once, centred on the pointer.
            m_bThumbDrag = true;
            m_nThumbGrab = kThumbHeight / 2;
            // Works only with m_bThumbDrag already set; otherwise OnMouseMove would come back here
            // through HitTest and clear the state.
            OnMouseMove(pt);
        } else if (ClassicHolds(layout.rcGrip, pt)) {
            m_bResize = true;
        }
    }
    if (bReleased || m_bWindowDrag || m_bThumbDrag || m_bResize)
        Repaint();
}

void CWinampPLDlg::OnLeftButtonDown(POINT pt)
{
    SetCapture(GetSafeHwnd());
    HitTest(true, pt);
}

void CWinampPLDlg::OnMouseMove(POINT pt)
{
    if (m_bWindowDrag) {
        DragWindow();
        return;
    }
    if (m_bThumbDrag) {
        if (!m_spList || m_spList->GetRowCount() <= 0)
            return;
        const int nRange = m_spList->GetRowCount() - m_spList->GetRowsPerPage();
        const int h = GetFaceSize().cy;
        // The reverse of PlaylistThumbTop, with the same travel of h - 77. At h = 116 and a range
        // of 40, a thumb 20 pixels below the track's top gives 40 * 20 / 39 = row 20.
        int nTop = nRange * (static_cast<int>(pt.y) - m_nThumbGrab - 20) / (h - 59 - kThumbHeight);
        // The order matters when the list is shorter than a page: the range is then negative and
        // the outer max still gives row 0.
        nTop = std::max(std::min(nTop, nRange), 0);
        const int nTopRow = m_spList->GetTopRow();
        if (nTop != nTopRow) {
            // The list scrolls in pixels, so the row difference is multiplied by the row height.
            m_spList->ScrollBy(0, (nTop - nTopRow) * m_spList->GetRowHeight());
            Repaint();
        }
        return;
    }
    if (m_bResize) {
        const SIZE size = PlaylistSizeFromGrip(pt);
        // Resizing sends WM_SIZE, and OnSize then lays out the list and records the new normal
        // size.
        SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // No drag is under way, so only the pressed look of the buttons follows the pointer.
    HitTest(false, pt);
}

void CWinampPLDlg::OnLeftButtonUp(POINT pt)
{
    // Must run before ReleaseButtons, since OnClick reads the drag flags to tell a finished drag
    // from a click.
    OnClick(pt);
    // Released wherever the pointer is, so nothing stays pressed after a release outside.
    if (ReleaseButtons())
        Repaint();
    ReleaseCapture();
}

void CWinampPLDlg::OnClick(POINT pt)
{
    // A drag ends with one last step at the release point and never triggers the button it happens
    // to end on.
    if (m_bWindowDrag || m_bThumbDrag || m_bResize) {
        OnMouseMove(pt);
        return;
    }
    const SIZE size = GetFaceSize();
    const SPlaylistLayout layout = PlaylistLayout(size.cx, size.cy);
    if (ClassicHolds(layout.rcClose, pt)) {
        m_main.ShowPlaylist(false);
    } else if (ClassicHolds(layout.rcShade, pt)) {
        SetShade(!m_bShade);
    } else if (ClassicHolds(layout.arcButtons[0], pt)) {
        AddFiles();
    } else if (ClassicHolds(layout.arcButtons[2], pt)) {
        if (m_spList)
            m_spList->SelectAll(1);
    } else if (ClassicHolds(layout.arcButtons[1], pt)) {
        if (m_spList)
            m_spList->SendDelete();
    } else if (ClassicHolds(layout.rcTransport, pt)) {
        // Five cells of 9 pixels: an offset of 20 gives index 2, which is pause.
        m_main.ButtonCommand(std::min((static_cast<int>(pt.x - layout.rcTransport.left)) / 9, 5));
    } else if (ClassicHolds(layout.rcEject, pt)) {
        m_main.ButtonCommand(5);
    } else if (ClassicHolds(layout.rcPageUp, pt)) {
        if (m_spList)
            m_spList->ScrollPageUp();
    } else if (ClassicHolds(layout.rcPageDown, pt)) {
        if (m_spList)
            m_spList->ScrollPageDown();
    }
}

void CWinampPLDlg::AddFiles()
{
    CSettingsKey key;
    const bool bOpen = OpenSettingsKey(kPreferencesKeyName, key, kSettingsCreate);
    // If the settings cannot be opened the dialog gets an empty folder and nothing is stored
    // later; adding files still works.
    const CWString strFolder = bOpen ? key.ReadString(kLastAddFolder, CWString()) : CWString();
    CWString strResult;
    if (!ShowFileDialog(3, strResult, Translate(u"Select Media File"), strFolder, u"All Files ( *.*)|*.*|",
                        GetSafeHwnd()))
        return;
    // Brings both separators to one, so a single search splits the result. "/a/x.mp3|/a/y.mp3"
    // gives two paths.
    strResult.Replace(u"|", u";");
    std::vector<CWString> astrPaths;
    for (int nStart = 0; nStart <= strResult.GetLength();) {
        int nEnd = strResult.Find(u';', nStart);
        if (nEnd < 0)
            nEnd = strResult.GetLength();
        // Skips empty parts, as left by a separator at the end or two in a row.
        if (nEnd > nStart)
            astrPaths.push_back(strResult.Mid(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    if (astrPaths.empty())
        return;
    const int nSlash = astrPaths.front().ReverseFind(u'/');
    // Stores the first file's folder with its closing slash, "/a/" for "/a/x.mp3". A failed write
    // is ignored, since it must not stop the files from being added.
    if (bOpen && nSlash >= 0)
        (void)key.WriteString(kLastAddFolder, astrPaths.front().Left(nSlash + 1));
    m_zone.AppendFiles(astrPaths);
}

void CWinampPLDlg::OnDoubleClick(POINT pt)
{
    const SIZE size = GetFaceSize();
    // w - 21 is the left edge of the shade button, so double clicks on it and on the close button
    // are left out.
    if (ClassicHolds(PlaylistLayout(size.cx, size.cy).rcTitle, pt) && pt.x < size.cx - 21)
        SetShade(!m_bShade);
}

void CWinampPLDlg::OnWheel(int nDelta)
{
    if (!m_spList || nDelta == 0)
        return;
    // Only the direction counts; each wheel message moves one page however large its delta is.
    if (nDelta > 0)
        m_spList->ScrollPageUp();
    else
        m_spList->ScrollPageDown();
    Repaint();
}

void CWinampPLDlg::OnSize(int cx, int cy)
{
    if (m_spList)
        m_spList->Reposition(cx - 32, cy - 58);
    // The shaded size is not recorded, so GetFaceSize can return the old full size when the shade
    // is lifted.
    if (!m_bShade)
        m_sizeNormal = SIZE{cx, cy};
    Repaint();
}

void CWinampPLDlg::PaintFace(HDC hDC)
{
    if (!m_pSkin || !m_pSkin->IsLoaded())
        return;
    const SIZE size = GetFaceSize();
    if (m_bShade)
        PaintShade(hDC, size.cx);
    else
        PaintNormal(hDC, size.cx, size.cy);
}

void CWinampPLDlg::PaintNormal(HDC hDC, int w, int h)
{
    const CWinampSkin& skin = *m_pSkin;
    // The title pieces for the inactive window lie 21 rows lower in the bitmap.
    const int s = ::GetActiveWindow() == GetSafeHwnd() ? 0 : 21;
    const SPlaylistLayout layout = PlaylistLayout(w, h);
    skin.Blit(hDC, eWinampPLEdit, 0, 0, 25, 20, 0, s);
    skin.Blit(hDC, eWinampPLEdit, w - 25, 0, 25, 20, 153, s);
    if (m_nPressed == ePressedClose)
        skin.Blit(hDC, eWinampPLEdit, layout.rcClose.left, layout.rcClose.top, 9, 9, 52, 42);
    if (m_nPressed == ePressedShade)
        skin.Blit(hDC, eWinampPLEdit, layout.rcShade.left, layout.rcShade.top, 9, 9, 62, 42);
    // The title's centre piece is 100 wide and the gaps beside it are tiled, the last tile cut to
    // fit. At w = 275 it starts at 87, leaving 25 + 25 + 12 on the left and 25 + 25 + 13 on the
    // right.
    const int x0 = (w - 100) / 2;
    skin.Blit(hDC, eWinampPLEdit, x0, 0, 100, 20, 26, s);
    for (int x = 25; x < x0; x += 25)
        skin.Blit(hDC, eWinampPLEdit, x, 0, std::min(25, x0 - x), 20, 127, s);
    for (int x = x0 + 100; x < w - 25; x += 25)
        skin.Blit(hDC, eWinampPLEdit, x, 0, std::min(25, w - 25 - x), 20, 127, s);
    skin.Blit(hDC, eWinampPLEdit, 0, h - 38, 125, 38, 0, 72);
    skin.Blit(hDC, eWinampPLEdit, w - 150, h - 38, 150, 38, 126, 72);
    for (const SPlaylistPiece& piece : PlaylistBottomPieces(w))
        skin.Blit(hDC, eWinampPLEdit, piece.x, h - 38, piece.nWidth, 38, piece.xSource, 0);
    // Tiles both side borders between the 20 rows on top and the 38 at the bottom. Heights from
    // the resize grip are multiples of 29, so they need whole tiles only: h = 116 leaves 58, two
    // tiles.
    for (int y = 20, nRest = h - 58; nRest > 0;) {
        const int nPiece = std::min(nRest, 29);
        skin.Blit(hDC, eWinampPLEdit, 0, y, 25, nPiece, 0, 42);
        skin.Blit(hDC, eWinampPLEdit, w - 25, y, 25, nPiece, 26, 42);
        y += nPiece;
        nRest -= nPiece;
    }
    const int t = m_spList
                      ? PlaylistThumbTop(m_spList->GetRowCount(), m_spList->GetRowsPerPage(), m_spList->GetTopRow(), h)
                      : 20;
    // Stored for HitTest, which can grab the thumb only where it was last painted.
    m_rcThumb = RECT{w - 15, t, w - 7, t + kThumbHeight};
    skin.Blit(hDC, eWinampPLEdit, m_rcThumb.left, t, 8, kThumbHeight, m_bThumbDrag ? 61 : 52, 53);
}

void CWinampPLDlg::PaintShade(HDC hDC, int w)
{
    const CWinampSkin& skin = *m_pSkin;
    const bool bActive = ::GetActiveWindow() == GetSafeHwnd();
    skin.Blit(hDC, eWinampPLEdit, 0, 0, 25, 14, 72, 42);
    skin.Blit(hDC, eWinampPLEdit, w - 50, 0, 50, 14, 99, bActive ? 42 : 57);
    // The left end takes 25 pixels and the right end 50; the tiles cover the rest, eight of them
    // at w = 275.
    for (int x = 25, nRest = w - 75; nRest > 0;) {
        const int nPiece = std::min(nRest, 25);
        skin.Blit(hDC, eWinampPLEdit, x, 0, nPiece, 14, 72, 57);
        x += nPiece;
        nRest -= nPiece;
    }
    skin.DrawText(hDC, BuildShadeTitle(), 48, 6, 4);
}

bool CWinampPLDlg::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult)
{
    switch (nMessage) {
    case WM_SIZE:
        // Default handling runs first, then the layout. Returning true means the base class does
        // not get WM_SIZE.
        nResult = Default();
        OnSize(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return true;
    case WM_DESTROY:
        AcceptClassicDrops(GetSafeHwnd(), false);
        // The parent gets WM_DESTROY while its children still exist, so the list window is
        // destroyed in order before its object is released. The message then goes on to the base
        // class.
        if (m_spList && m_spList->IsWindow())
            m_spList->Destroy();
        m_spList.reset();
        break;
    default:
        break;
    }
    return CWinampChildDlg::OnMessage(nMessage, wParam, lParam, nResult);
}
