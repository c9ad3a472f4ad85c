/*
 * Shows a playlist in two columns and leaves the scroll controls to the surrounding window. Setup
 * has to succeed first: it creates the list, gives it a font, switches off its header and scroll
 * bars, then loads the rows; Reposition sets the column widths. Wheel and page calls end in
 * ScrollBy, which reports at once through the scroll notice, while scroll messages report through
 * a short timer.
 */
#include "ui/skins/mini/MiniViewPlaylistCtrl.h"

#include <algorithm>

#include "library/expressions/FileColumn.h"
#include "library/root/HVDBCore.h"
#include "library/search/SortInfo.h"
#include "platform/controls/ListView.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "platform/window/Paint.h"
#include "system/commands/HVCommand.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/ListOptions.h"
#include "ui/framework/filelist/ViewListCtrl.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/WndRef.h"
#include "ui/skins/classic/WinampSkin.h"

namespace {

constexpr int kListLeft = 12;
constexpr int kListTop = 20;
constexpr int kLengthColumnWidth = 49;
// Negative, so Windows takes it as the height of the characters themselves, without the cell's
// internal leading.
constexpr int kFontHeight = -8;
constexpr int kNoScrollBar = 3;
constexpr int kDeleteCommand = 21004;
// Apart from the file list's own timers.
constexpr UINT_PTR kScrolledTimer = 1050;
constexpr UINT kScrolledDelayMs = 50;
enum EMenuId { eMenuPlay = 1000, eMenuRemove = 1002, eMenuSelectAll = 1003, eMenuSelectNone = 1004 };
constexpr const char16_t* kTrackExpression = u"CustomData(#). Clean([Artist] - [Name])";
constexpr const char16_t* kLengthExpression = u"If(IsEqual([Duration, 0], 0, 4), Live, [Duration])";

} // namespace

CMiniViewPlaylistCtrl::CMiniViewPlaylistCtrl() : CZNPlaylistFileListCtrl(GetHVDB(), kPlaylistListPlayingNow, CWString())
{
}

CMiniViewPlaylistCtrl::~CMiniViewPlaylistCtrl()
{
    if (m_hFont)
        DeleteObject(m_hFont);
}

bool CMiniViewPlaylistCtrl::Setup(HWND hParent, const RECT& rc)
{
    if (!Create(VXWndRef::FromHwnd(hParent), VXRect(rc.left, rc.top, rc.right, rc.bottom)))
        return false;
    LOGFONTW font{};
    // The stock font supplies the face and character set; size, weight and slant are replaced
    // below.
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    font.lfHeight = kFontHeight;
    font.lfWidth = 0;
    font.lfWeight = FW_NORMAL;
    font.lfItalic = FALSE;
    m_hFont = CreateFontIndirectW(&font);
    if (m_hFont)
        SetFont(m_hFont, false);
    SetListStyle(GetListStyle() | LVS_REPORT | LVS_NOCOLUMNHEADER);
    // The window's own thumb, page buttons and wheel scroll the list; the track numbers come
    // with the track column.
    horizontalBarMode = kNoScrollBar;
    verticalBarMode = kNoScrollBar;
    CListOptions options = GetListOptions();
    options.m_bSequenceColumnOff = true;
    SetListOptions(options);
    // Attached before the load, as the list gets its two columns from this view's GetColumns.
    AttachView(this);
    LoadFiles(0);
    return true;
}

bool CMiniViewPlaylistCtrl::GetColumns(CFileColumnArray& columns, const CWString& /*strKey*/)
{
    // The order is fixed: Reposition takes column 0 as the track and column 1 as the length.
    columns.RemoveAllColumns();
    columns.InsertColumn(-1, std::make_unique<CFormulaColumn>(columns.GetDatabase(), kTrackExpression, u"Track"),
                         false);
    columns.InsertColumn(-1, std::make_unique<CFormulaColumn>(columns.GetDatabase(), kLengthExpression, u"Length"),
                         false);
    return true;
}

void CMiniViewPlaylistCtrl::Reposition(int cx, int cy)
{
    SetWindowPosRect(VXWndRef(), VXRect(kListLeft, kListTop, kListLeft + std::max(cx, 0), kListTop + std::max(cy, 0)),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    if (GetFileColumnCount() >= 2) {
        // At a width of 244 the track column gets 244 - 49 - 1 = 194, leaving one pixel free; at
        // 50 or less it is 0 rather than negative.
        SetColumnWidth(0, std::max(cx - kLengthColumnWidth - 1, 0));
        SetColumnWidth(1, kLengthColumnWidth);
    }
    if (GetHwnd())
        ::InvalidateRect(GetHwnd(), nullptr, TRUE);
}

void CMiniViewPlaylistCtrl::ScrollBy(int dx, int dy)
{
    SetScrollPosition(GetScrollX() + dx, GetScrollY() + dy);
    NotifyScrolled();
}

void CMiniViewPlaylistCtrl::NotifyScrolled()
{
    if (m_fnScrolled)
        m_fnScrolled();
}

// The signed step sits in the low 16 bits, so 0xFF88 reads as -120 and pages down. The size of the
// step is ignored: a message scrolls one page.
void CMiniViewPlaylistCtrl::OnMouseWheel(UINT nDelta, VXPoint /*ptClient*/)
{
    // Taken here: the default handling hands the wheel on to the parent, which would page again.
    if (static_cast<short>(nDelta) >= 1)
        ScrollPageUp();
    else
        ScrollPageDown();
}

void CMiniViewPlaylistCtrl::OnVScroll(UINT nCode, UINT nPosition, const VXWndRef& refScrollBar)
{
    CZNPlaylistFileListCtrl::OnVScroll(nCode, nPosition, refScrollBar);
    if (GetHwnd()) {
        // Restarted by each scroll message, so a quick run of them yields one notice, 50 ms after
        // the last.
        KillTimer(GetHwnd(), kScrolledTimer);
        SetTimer(GetHwnd(), kScrolledTimer, kScrolledDelayMs, nullptr);
    }
}

void CMiniViewPlaylistCtrl::OnTimer(UINT_PTR nId)
{
    if (nId == kScrolledTimer) {
        // Windows timers repeat until killed, and one notice is enough.
        KillTimer(GetHwnd(), kScrolledTimer);
        NotifyScrolled();
        return;
    }
    CZNPlaylistFileListCtrl::OnTimer(nId);
}

int CMiniViewPlaylistCtrl::ShowMenuAt(POINT ptScreen)
{
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromWnd(this), nullptr);
    pRoot->AddItem(eMenuPlay, Translate(u"Play"));
    pRoot->AddSeparator();
    pRoot->AddItem(eMenuRemove, Translate(u"Remove"));
    pRoot->AddSeparator();
    pRoot->AddItem(eMenuSelectAll, Translate(u"Select All"));
    pRoot->AddItem(eMenuSelectNone, Translate(u"Select None"));
    VXMenuResult result;
    menu.TrackAt(result, ptScreen.x, ptScreen.y);
    // An id that matches no entry does nothing there; the method still returns 1.
    RunMenuChoice(result.m_nId);
    return 1;
}

void CMiniViewPlaylistCtrl::SendDelete()
{
    // Sent, not posted: the command has been handled when this returns.
    if (GetHwnd())
        SendMessageW(GetHwnd(), WM_HVCOMMAND, kDeleteCommand, 0);
}

void CMiniViewPlaylistCtrl::RunMenuChoice(int nId)
{
    switch (nId) {
    case eMenuPlay:
        OpenFiles(false, -1);
        break;
    case eMenuRemove:
        SendDelete();
        break;
    case eMenuSelectAll:
        SelectAll(1);
        break;
    case eMenuSelectNone:
        SelectAll(0);
        break;
    default:
        break;
    }
}

void CMiniViewPlaylistCtrl::ScrollPageDown()
{
    // Multiplying before dividing keeps the precision: a height of 58 gives 406 / 8 = 50, where 58
    // / 8 * 7 would give 49. The eighth left over keeps some of the old rows in view.
    ScrollBy(0, 7 * GetClientRect().Height() / 8);
}

void CMiniViewPlaylistCtrl::ScrollPageUp()
{
    ScrollBy(0, -(7 * GetClientRect().Height() / 8));
}

void CMiniViewPlaylistCtrl::SetSkinColors(const SPlaylistColors& colors)
{
    // Four skin colours fill seven places: the current-row colour also serves as selected text,
    // and the normal background as the alternate rows', which leaves the list without stripes.
    SetReportColors(*this, colors.crNormal, colors.crCurrent, colors.crCurrent, colors.crCurrent,
                    colors.crNormalBackground, colors.crSelectedBackground, colors.crNormalBackground);
    if (GetHwnd())
        ::InvalidateRect(GetHwnd(), nullptr, TRUE);
}

void CMiniViewPlaylistCtrl::SetListColors(COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4, COLORREF c5, COLORREF c6,
                                          COLORREF c7)
{
    SetReportColors(*this, c1, c2, c3, c4, c5, c6, c7);
    if (GetHwnd())
        ::InvalidateRect(GetHwnd(), nullptr, TRUE);
}

void CMiniViewPlaylistCtrl::SetStyleFont(HFONT hFont)
{
    if (!hFont)
        return;
    if (m_hFont)
        DeleteObject(m_hFont);
    // From here the handle belongs to the list, so the caller must not delete or share it; the
    // next change of font or the destructor does the deleting.
    m_hFont = hFont;
    SetFont(m_hFont, false);
}
