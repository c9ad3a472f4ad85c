/*
 * Keeps one NOTIFYICONDATAW record as the lasting state of a notification-area icon and sends it,
 * or copies of it, to the shell. AddIcon has to succeed before later icon or tip changes reach the
 * shell. The icon's mouse messages come back through WindowProc to OnTrayMessage, which turns
 * button releases into calls of the registered callback.
 */
#include "ui/main/uicore/TrayIconWnd.h"

#include <algorithm>

#include "app/application/RegisteredMessages.h"
#include "platform/base/Time.h"
#include "platform/window/WinUser.h"

namespace {

void CopyTip(NOTIFYICONDATAW& data, const CWString& strTip)
{
    // A 70-character tip keeps its first 63 characters and gets its terminator at index 63.
    const int nLength = std::min(strTip.GetLength(), kTrayTipLength);
    std::copy_n(strTip.GetString(), nLength, data.szTip);
    data.szTip[nLength] = 0;
}

} // namespace

CTrayIconWnd::CTrayIconWnd()
{
    m_data.cbSize = kNotifyIconDataV3Size;
    m_data.uID = kTrayIconId;
}

CTrayIconWnd::~CTrayIconWnd()
{
    RemoveIcon();
}

void CTrayIconWnd::RemoveIcon()
{
    if (!m_bAdded)
        return;
    NOTIFYICONDATAW data = m_data;
    data.uFlags = 0;
    (void)Shell_NotifyIconW(NIM_DELETE, &data);
    m_bAdded = false;
}

bool CTrayIconWnd::AddIcon(const CWString& strTip, HICON hIcon)
{
    if (!CreateHidden())
        return false;
    // The shell refuses a second NIM_ADD for the same window and id, so an icon already there goes
    // first.
    RemoveIcon();
    m_data.hWnd = GetHwnd();
    m_data.uID = kTrayIconId;
    m_data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_data.uCallbackMessage = RegisteredMessage(ERegisteredMessage::TrayIconNotification);
    m_data.hIcon = hIcon;
    CopyTip(m_data, strTip);
    m_bAdded = Shell_NotifyIconW(NIM_ADD, &m_data) != FALSE;
    return m_bAdded;
}

void CTrayIconWnd::SetIcon(HICON hIcon)
{
    m_data.hIcon = hIcon;
    if (!m_bAdded)
        return;
    // The copy narrows the flags for this one call and leaves m_data's full set alone.
    NOTIFYICONDATAW data = m_data;
    data.uFlags = NIF_ICON;
    (void)Shell_NotifyIconW(NIM_MODIFY, &data);
}

void CTrayIconWnd::SetTip(const CWString& strTip)
{
    if (!m_bAdded)
        return;
    CopyTip(m_data, strTip);
    NOTIFYICONDATAW data = m_data;
    data.uFlags = NIF_TIP;
    (void)Shell_NotifyIconW(NIM_MODIFY, &data);
}

void CTrayIconWnd::SetClickCallback(FClickCallback fnCallback, void* pUserData)
{
    m_fnCallback = fnCallback;
    m_pUserData = pUserData;
}

LRESULT CTrayIconWnd::OnTrayMessage(UINT nIconId, UINT nMouseMessage)
{
    if (nIconId != kTrayIconId || !m_fnCallback)
        return 0;
    if (nMouseMessage == WM_RBUTTONUP) {
        m_fnCallback(eTrayClickRight, 0, m_pUserData);
    } else if (nMouseMessage == WM_LBUTTONUP) {
        // A double click's second release opens nothing more.
        const uint32_t nNow = GetTickCount();
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFF00 to 0x100 is 512
        // ms, so the click counts. The flag lets the first click through whatever the counter
        // says.
        if (!m_bLeftClicked || nNow - m_nLastLeftClick > kTrayClickDebounceMs) {
            m_bLeftClicked = true;
            m_nLastLeftClick = nNow;
            m_fnCallback(eTrayClickLeft, 0, m_pUserData);
        }
    }
    return 1;
}

LRESULT CTrayIconWnd::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // The message number is 0 until AddIcon sets it, and without this test WM_NULL would match.
    if (m_data.uCallbackMessage != 0 && nMessage == m_data.uCallbackMessage)
        return OnTrayMessage(static_cast<UINT>(wParam), static_cast<UINT>(lParam));
    return VXHiddenWnd::WindowProc(nMessage, wParam, lParam);
}
