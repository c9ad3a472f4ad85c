/*
 * Creates combo boxes, buttons, trackbars and progress bars from the system's own window classes
 * and reads their current value back as text. The creation methods go through CreateStd, which
 * takes the class name from the subclass's GetStdClassName, and then send the new window its font,
 * range or position. The GetValueText overrides share WrapperMessageText, which sends one query
 * message. The two list view helpers at the end stand apart from the wrappers and work on a plain
 * window handle.
 */
#include "ui/framework/controls/ControlWrappers.h"

#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/CommonControls.h"
#include "platform/controls/ListView.h"
#include "platform/controls/ProgressBar.h"
#include "platform/controls/Trackbar.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"

namespace {

CWString WrapperMessageText(HWND hWnd, UINT nMessage)
{
    // The result is narrowed to int before formatting, so an error answer such as CB_ERR comes out
    // as the text "-1".
    return CWString::FormatNew(u"%d", static_cast<int>(::SendMessageW(hWnd, nMessage, 0, 0)));
}

} // namespace

bool VXStdControlWnd::IsWindow() const
{
    // Class names are matched without regard to case, as the system itself treats them.
    return VXWnd::IsWindow() && GetClassNameText().CompareNoCase(GetStdClassName().View()) == 0;
}

bool VXStdControlWnd::CreateStd(const CWString& strTitle, DWORD dwStyle, int nId, const VXWndRef& refParent,
                                const VXRect& rc)
{
    // The trackbar and progress bar classes come from the common controls library, and a window of
    // them cannot be made before they are registered.
    RegisterStandardControls();
    // Bound after creation and not subclassed: the control keeps its own procedure.
    return VXWnd::Create(this, 0, GetStdClassName(), strTitle, dwStyle, static_cast<UINT>(nId), nullptr, false, false,
                         rc, refParent);
}

void VXStdControlWnd::SetDefaultFont()
{
    ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
}

bool VXStdControlWnd::CreateComboBox(bool bDropList, int nId, const VXWndRef& refParent, const VXRect& rc)
{
    const DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | CBS_AUTOHSCROLL |
                          (bDropList ? CBS_DROPDOWNLIST : CBS_DROPDOWN);
    if (!CreateStd(CWString(), dwStyle, nId, refParent, rc))
        return false;
    SetDefaultFont();
    return true;
}

bool VXStdControlWnd::CreateButton(const CWString& strText, int nId, const VXWndRef& refParent, const VXRect& rc)
{
    if (!CreateStd(strText, WS_CHILD | WS_VISIBLE | WS_TABSTOP, nId, refParent, rc))
        return false;
    SetDefaultFont();
    return true;
}

bool VXStdControlWnd::CreateTrackbar(bool bVertical, int nMinimum, int nMaximum, int nPosition, int nId,
                                     const VXWndRef& refParent, const VXRect& rc)
{
    const DWORD dwStyle = WS_CHILD | WS_VISIBLE | TBS_BOTH | TBS_NOTICKS | (bVertical ? TBS_VERT : 0);
    // The range goes in before the position because a trackbar holds its position within its
    // current range, 0 to 100 at first: 150 sent ahead of a range of 0 to 200 would end as 100.
    if (!CreateStd(CWString(), dwStyle, nId, refParent, rc))
        return false;
    ::SendMessageW(m_hWnd, TBM_SETRANGEMIN, 0, nMinimum);
    ::SendMessageW(m_hWnd, TBM_SETRANGEMAX, 0, nMaximum);
    ::SendMessageW(m_hWnd, TBM_SETPOS, 0, nPosition);
    return true;
}

bool VXStdControlWnd::CreateProgressBar(int nMinimum, int nMaximum, int nId, const VXWndRef& refParent,
                                        const VXRect& rc)
{
    if (!CreateStd(CWString(), WS_CHILD | WS_VISIBLE, nId, refParent, rc))
        return false;
    ::SendMessageW(m_hWnd, PBM_SETRANGE32, static_cast<WPARAM>(nMinimum), nMaximum);
    ::SendMessageW(m_hWnd, PBM_SETPOS, static_cast<WPARAM>(nMinimum), 0);
    return true;
}

bool VXStdControlWnd::CreateControl(int nId, DWORD dwStyle, const VXWndRef& refParent, const VXRect& rc)
{
    return CreateStd(CWString(), dwStyle, nId, refParent, rc);
}

CWString VXStdComboBoxWnd::GetValueText() const
{
    return WrapperMessageText(m_hWnd, CB_GETCURSEL);
}

bool VXStdComboBoxWnd::SetWindowPos(const VXWndRef& refInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // A combo box counts its dropped list in the window height, so a layout that asks for 24 gets
    // 480.
    return VXStdControlWnd::SetWindowPos(refInsertAfter, x, y, cx, cy < c_nMinHeight ? c_nMinHeight : cy, nFlags);
}

CWString VXStdButtonWnd::GetValueText() const
{
    return WrapperMessageText(m_hWnd, BM_GETCHECK);
}

CWString VXStdTrackbarWnd::GetValueText() const
{
    return WrapperMessageText(m_hWnd, TBM_GETPOS);
}

CWString VXStdProgressWnd::GetValueText() const
{
    return WrapperMessageText(m_hWnd, PBM_GETPOS);
}

bool GetListItemRect(HWND hListView, int nIndex, VXRect& rc)
{
    // The left field is input here: the list view reads from it which part of the item is wanted,
    // then overwrites the whole rectangle with the answer.
    RECT rcItem{LVIR_BOUNDS, 0, 0, 0};
    const bool bOk = ::SendMessageW(hListView, LVM_GETITEMRECT, static_cast<WPARAM>(nIndex),
                                    reinterpret_cast<LPARAM>(&rcItem)) != 0;
    // On failure the caller's rectangle keeps its old value.
    if (bOk)
        rc = VXRect(rcItem);
    return bOk;
}

bool GetListSubItemRect(HWND hListView, VXRect& rc)
{
    // For this message top is input as well and holds the sub-item index, 0.
    RECT rcItem{LVIR_BOUNDS, 0, 0, 0};
    const bool bOk = ::SendMessageW(hListView, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&rcItem)) != 0;
    if (bOk)
        rc = VXRect(rcItem);
    return bOk;
}
