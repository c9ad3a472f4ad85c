// tooltips_class32.

#include "platform/controls/Tooltip.h"

#include <algorithm>
#include <vector>

#include "core/WString.h"
#include "platform/controls/ControlSubclass.h"
#include "platform/controls/StandardControl.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/Text.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "platform/window/WindowDC.h"

namespace {

// Finds the registered tool under the mouse and drives a small popup through the idle, waiting and
// shown states. Mouse messages arrive through TTM_RELAYEVENT, sent by the program or by the hook
// on a tool's window; Relay turns a move into a tool index and MoveOnto compares it with the
// current one. A new tool starts the show timer; when it fires, Show measures the text, places the
// window and starts the pop and poll timers, which Pop stops again. Tools are referred to by their
// index in one vector, so an index is good only until a tool is deleted. Painting uses the copy of
// the text that Show took.
constexpr UINT_PTR kTooltipShowTimer = 1;
constexpr UINT_PTR kTooltipPopTimer = 2;
constexpr UINT_PTR kTooltipPollTimer = 3;
constexpr UINT kTooltipPollInterval = 100;
constexpr LONG kTooltipMargin = 3;       // between the frame and the text
constexpr LONG kTooltipBelowCursor = 20; // the tip's top below the pointer's hot spot
constexpr int kTooltipDefaultRoom = 80;  // TTM_GETTEXTW without a size: the classic buffer

// One registered tool, identified by the pair hwnd and uId. Notifications go to hwnd even when
// TTF_IDISHWND makes uId the window under the mouse. The rectangle is in client coordinates of
// hwnd and plays no part in the hit test of a TTF_IDISHWND tool.
struct STooltipTool {
    UINT uFlags = 0;
    HWND hwnd = nullptr;
    UINT_PTR uId = 0;
    RECT rect{};
    CWString strText;
    bool bCallback = false;
    LPARAM lParam = 0;

    // The window whose mouse counts for the tool.
    HWND Window() const { return (uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(uId) : hwnd; }
};

bool TooltipToolHook(HWND hControl, HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& lResult);

class CTooltip final : public CStandardControl {
public:
    explicit CTooltip(HWND hWnd) : CStandardControl(hWnd) { ResetDelays(); }

    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

private:
    // Waiting lasts from MoveOnto until the show timer fires. Idle does not imply that m_nCurrent
    // is -1: after a click or a timed pop the mouse is still on the tool, and the index is kept to
    // remember that.
    enum class EState { Idle, Waiting, Shown };

    // Looks a tool up by its identity. TTM_ADDTOOLW refuses a pair that is already present, so the
    // first match is the only one. The result is an index into m_aTools, or -1.
    int Find(HWND hWnd, UINT_PTR uId) const
    {
        for (size_t n = 0; n < m_aTools.size(); ++n)
            if (m_aTools[n].hwnd == hWnd && m_aTools[n].uId == uId)
                return static_cast<int>(n);
        return -1;
    }
    int Find(const TTTOOLINFOW* pInfo) const { return pInfo ? Find(pInfo->hwnd, pInfo->uId) : -1; }
    // The tool under a point of hWnd's client area; tracking tools never count.
    int ToolAt(HWND hWnd, POINT pt) const;
    int ToolUnderCursor() const;
    // Derives the three delays from the double-click time: with 500 ms the tip shows after 500,
    // pops after 5000 and reshows after 100. The array is indexed by the TTDT_ values, so slot 0
    // (TTDT_AUTOMATIC) holds nothing.
    void ResetDelays()
    {
        const UINT n = GetDoubleClickTime();
        m_anDelay[TTDT_INITIAL] = n;
        m_anDelay[TTDT_AUTOPOP] = n * 10;
        m_anDelay[TTDT_RESHOW] = n / 5;
    }
    void SetDelay(WPARAM nWhich, int nMs);
    void SetText(STooltipTool& tool, LPCWSTR pszText)
    {
        // The callback marker is the pointer value -1 and a resource id is a small integer, so
        // both must be sorted out before the pointer is read as a string. Either one, like null,
        // leaves the stored text empty.
        tool.bCallback = pszText == LPSTR_TEXTCALLBACKW;
        tool.strText = tool.bCallback || !pszText || IS_INTRESOURCE(pszText) ? CWString() : CWString(pszText);
    }
    CWString TextOf(int nTool) const;
    LRESULT NotifyTool(int nTool, NMHDR& header, UINT nCode) const;
    void Relay(const MSG& msg);
    // The mouse is on nTool now (-1: on none).
    void MoveOnto(int nTool);
    void Show(int nTool);
    void Pop();
    void OnTimer(UINT_PTR nId);
    void OnPaint();
    // Takes the hook off the tool's window unless another TTF_SUBCLASS tool still needs it, as
    // when several rectangles lie in one window. The tool is told from the others by its address,
    // so it must be a reference into m_aTools and still be in there.
    void Unsubclass(const STooltipTool& tool) const
    {
        if (!(tool.uFlags & TTF_SUBCLASS))
            return;
        for (const auto& other : m_aTools)
            if (&other != &tool && (other.uFlags & TTF_SUBCLASS) && other.Window() == tool.Window())
                return;
        RemoveControlSubclass(tool.Window(), m_hWnd);
    }

    std::vector<STooltipTool> m_aTools;
    EState m_eState = EState::Idle;
    int m_nCurrent = -1;        // the tool the mouse is on, or the one shown
    // Keeps a pending show timer from showing the tip. MoveOnto clears it when the tool changes.
    bool m_bSuppressed = false; // popped or clicked: nothing more until the mouse changes tool
    bool m_bActive = true;
    int m_nTracking = -1; // the tracking tool shown
    // Screen position for tracking tips. TTM_TRACKPOSITION stores it even while none is up, so a
    // program can set the place first and activate afterwards.
    POINT m_ptTrack{};
    UINT m_anDelay[4]{};
    int m_nMaxWidth = -1;
    COLORREF m_crBack = GetSysColor(COLOR_INFOBK);
    COLORREF m_crText = GetSysColor(COLOR_INFOTEXT);
    // The text Show measured. OnPaint draws this copy, so a repaint does not ask the tool's window
    // for a callback text again.
    CWString m_strShown;
};

// The first match in the order of adding wins where rectangles overlap. Right and bottom edges lie
// outside: a rectangle from 10 to 20 takes x 10 to 19, so adjoining tools do not share a pixel.
int CTooltip::ToolAt(HWND hWnd, POINT pt) const
{
    for (size_t n = 0; n < m_aTools.size(); ++n) {
        const STooltipTool& tool = m_aTools[n];
        if (tool.uFlags & TTF_TRACK)
            continue;
        if (tool.uFlags & TTF_IDISHWND) {
            if (tool.Window() == hWnd)
                return static_cast<int>(n);
        } else if (tool.hwnd == hWnd && pt.x >= tool.rect.left && pt.x < tool.rect.right && pt.y >= tool.rect.top &&
                   pt.y < tool.rect.bottom) {
            return static_cast<int>(n);
        }
    }
    return -1;
}

// Asks for the real pointer position instead of relying on the last relayed message. The timers
// use it to notice that the mouse has gone to a window that relays nothing.
int CTooltip::ToolUnderCursor() const
{
    POINT pt;
    GetCursorPos(&pt);
    HWND hWnd = WindowFromPoint(pt);
    if (!hWnd)
        return -1;
    ScreenToClient(hWnd, &pt);
    return ToolAt(hWnd, pt);
}

void CTooltip::SetDelay(WPARAM nWhich, int nMs)
{
    // The automatic setting spreads one value over the three delays in the same proportions as
    // ResetDelays: 1000 gives 1000, 10000 and 200. A negative value goes back to the defaults.
    if (nWhich == TTDT_AUTOMATIC) {
        if (nMs < 0) {
            ResetDelays();
            return;
        }
        m_anDelay[TTDT_INITIAL] = static_cast<UINT>(nMs);
        m_anDelay[TTDT_AUTOPOP] = static_cast<UINT>(nMs) * 10;
        m_anDelay[TTDT_RESHOW] = static_cast<UINT>(nMs) / 5;
        return;
    }
    // TTDT_INITIAL is the highest index of m_anDelay. The parameter is unsigned, so this one test
    // keeps the write below inside the array.
    if (nWhich > TTDT_INITIAL)
        return;
    const UINT n = GetDoubleClickTime();
    const UINT nDefault = nWhich == TTDT_INITIAL ? n : nWhich == TTDT_AUTOPOP ? n * 10 : n / 5;
    m_anDelay[nWhich] = nMs < 0 ? nDefault : static_cast<UINT>(nMs);
}

// Fills the header and sends WM_NOTIFY to the tool's owner, returning its answer. The caller
// passes the header embedded in its own structure, so the receiver can reach the fields behind it.
// A tool without an owner window gives 0.
LRESULT CTooltip::NotifyTool(int nTool, NMHDR& header, UINT nCode) const
{
    const STooltipTool& tool = m_aTools[static_cast<size_t>(nTool)];
    header.hwndFrom = m_hWnd;
    header.idFrom = tool.uId;
    header.code = nCode;
    return tool.hwnd ? SendMessageW(tool.hwnd, WM_NOTIFY, tool.uId, reinterpret_cast<LPARAM>(&header)) : 0;
}

CWString CTooltip::TextOf(int nTool) const
{
    const STooltipTool& tool = m_aTools[static_cast<size_t>(nTool)];
    if (!tool.bCallback)
        return tool.strText;
    NMTTDISPINFOW info{};
    // The pointer starts at the built-in buffer, so the owner may either write into szText or set
    // lpszText to a string of its own. If it does neither, the zeroed buffer yields an empty text.
    info.lpszText = info.szText;
    info.uFlags = tool.uFlags;
    info.lParam = tool.lParam;
    NotifyTool(nTool, info.hdr, TTN_GETDISPINFOW);
    if (!info.lpszText || info.lpszText == LPSTR_TEXTCALLBACKW || IS_INTRESOURCE(info.lpszText))
        return CWString();
    // The search for the terminator stops at the end of the buffer, so an owner that fills all 80
    // characters without a closing zero still gives a text of 80.
    if (info.lpszText == info.szText)
        return CWString(info.szText, static_cast<int>(std::find(info.szText, info.szText + 80, 0) - info.szText));
    return CWString(info.lpszText);
}

void CTooltip::Relay(const MSG& msg)
{
    if (!m_bActive || !IsWindow(msg.hwnd))
        return;
    switch (msg.message) {
    case WM_MOUSEMOVE:
        // The coordinates are relative to the client area of msg.hwnd, which is also the system
        // the tool rectangles use, so nothing is converted.
        MoveOnto(ToolAt(msg.hwnd, POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)}));
        return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
        // Pop leaves m_nCurrent as it is. Later moves over the same tool therefore return early in
        // MoveOnto, and the tip stays away until the mouse reaches another tool or none.
        if (m_nCurrent >= 0) {
            Pop();
            m_bSuppressed = true;
        }
        return;
    default:
        return;
    }
}

void CTooltip::MoveOnto(int nTool)
{
    if (nTool == m_nCurrent)
        return;
    // Must be read before Pop, which resets the state to Idle. It picks the short reshow delay
    // when the mouse goes straight from a tool with a visible tip to another one.
    const bool bWasShown = m_eState == EState::Shown;
    Pop();
    KillTimer(m_hWnd, kTooltipShowTimer);
    m_nCurrent = nTool;
    m_bSuppressed = false;
    if (nTool < 0)
        return;
    m_eState = EState::Waiting;
    SetTimer(m_hWnd, kTooltipShowTimer, m_anDelay[bWasShown ? TTDT_RESHOW : TTDT_INITIAL], nullptr);
}

void CTooltip::Show(int nTool)
{
    KillTimer(m_hWnd, kTooltipShowTimer);
    if (nTool < 0 || nTool >= static_cast<int>(m_aTools.size()))
        return;
    // The text is fetched anew on each call, so a callback tool can answer differently every time.
    // With an empty text no tip is put up.
    m_strShown = TextOf(nTool);
    if (m_strShown.IsEmpty()) {
        m_eState = EState::Idle;
        return;
    }
    const STooltipTool& tool = m_aTools[static_cast<size_t>(nTool)];

    // The size of the text, on one line unless a width is set.
    RECT rcText{0, 0, std::max(m_nMaxWidth, 0), 0};
    // DT_CALCRECT only measures. With a width of 200 the rectangle starts 200 wide and the wrapped
    // lines set its height. OnPaint has to use the same prefix and line-break flags, or the text
    // would not fit the window sized here.
    const UINT nFormat = DT_CALCRECT | DT_NOPREFIX | (m_nMaxWidth >= 0 ? DT_WORDBREAK : DT_SINGLELINE);
    if (const HDC hdc = GetDC(m_hWnd)) {
        const HGDIOBJ hOld = SelectObject(hdc, GetFont());
        DrawTextW(hdc, m_strShown.GetString(), m_strShown.GetLength(), &rcText, nFormat);
        SelectObject(hdc, hOld);
        ReleaseDC(m_hWnd, hdc);
    }
    // Adds the margin and one pixel of frame on both sides: a text of 100 by 16 gives a window of
    // 108 by 24. OnPaint insets by the same 4 pixels.
    const LONG cx = rcText.right - rcText.left + 2 * (kTooltipMargin + 1);
    const LONG cy = rcText.bottom - rcText.top + 2 * (kTooltipMargin + 1);

    POINT ptCursor;
    GetCursorPos(&ptCursor);
    POINT pt{ptCursor.x, ptCursor.y + kTooltipBelowCursor};
    if (tool.uFlags & TTF_TRACK) {
        pt = m_ptTrack;
    } else if (tool.uFlags & TTF_CENTERTIP) {
        RECT rcTool = tool.rect;
        if (tool.uFlags & TTF_IDISHWND)
            GetClientRect(tool.Window(), &rcTool);
        // The rectangle is turned into screen coordinates, then the tip is centred under it: a
        // tool from x 100 to 200 and a tip 60 wide give a left edge of 120.
        MapWindowPoints(tool.Window(), nullptr, reinterpret_cast<POINT*>(&rcTool), 2);
        pt = POINT{(rcTool.left + rcTool.right - cx) / 2, rcTool.bottom + 2};
    }
    // Kept on its monitor: moved in from the sides, and above the pointer when there is
    // no room below.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (GetMonitorInfoW(MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT& rcMon = monitor.rcMonitor;
        // With the monitor's bottom at 1080, the pointer at y 1050 and a tip 24 high, the top
        // would be 1070 and the end 1094, so the tip goes to 1024, above the pointer. Just moving
        // it up would put it under the pointer. A tracking tip has no tie to the pointer and is
        // only pushed up.
        if (pt.y + cy > rcMon.bottom)
            pt.y = (tool.uFlags & TTF_TRACK) ? rcMon.bottom - cy : ptCursor.y - cy - 2;
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires. A tip larger than the monitor is thus aligned with its left or top edge.
        pt.x = std::clamp<LONG>(pt.x, rcMon.left, std::max(rcMon.left, rcMon.right - cx));
        pt.y = std::clamp<LONG>(pt.y, rcMon.top, std::max(rcMon.top, rcMon.bottom - cy));
    }
    NMHDR header{};
    // Sent before the window appears. A nonzero answer means the owner has placed the tip itself,
    // so the position computed above is dropped while the size still applies.
    const bool bPlaced = NotifyTool(nTool, header, TTN_SHOW) != 0;
    const UINT nFlags = SWP_NOACTIVATE | SWP_SHOWWINDOW | (bPlaced ? SWP_NOMOVE : 0);
    SetWindowPos(m_hWnd, HWND_TOPMOST, pt.x, pt.y, cx, cy, nFlags);
    InvalidateRect(m_hWnd, nullptr, TRUE);
    m_nCurrent = nTool;
    m_eState = EState::Shown;
    // Tracking tips get neither timer: they stay until the program ends them, wherever the pointer
    // is.
    if (tool.uFlags & TTF_TRACK)
        return;
    // A delay of 0 means no timed pop. Setting a timer that is already running restarts it, so an
    // updated tip gets the full time again.
    if (m_anDelay[TTDT_AUTOPOP])
        SetTimer(m_hWnd, kTooltipPopTimer, m_anDelay[TTDT_AUTOPOP], nullptr);
    SetTimer(m_hWnd, kTooltipPollTimer, kTooltipPollInterval, nullptr);
}

// Stops the timers and returns to Idle from whatever state. The window is hidden and TTN_POP sent
// only if a tip was shown, so calling this while waiting or idle is harmless. The state changes
// before the notification, so a nested call from the owner ends early.
void CTooltip::Pop()
{
    KillTimer(m_hWnd, kTooltipPopTimer);
    KillTimer(m_hWnd, kTooltipPollTimer);
    KillTimer(m_hWnd, kTooltipShowTimer);
    const EState eOld = m_eState;
    m_eState = EState::Idle;
    m_nTracking = -1;
    if (eOld != EState::Shown)
        return;
    ShowWindow(m_hWnd, SW_HIDE);
    if (m_nCurrent >= 0 && m_nCurrent < static_cast<int>(m_aTools.size())) {
        NMHDR header{};
        NotifyTool(m_nCurrent, header, TTN_POP);
    }
}

void CTooltip::OnTimer(UINT_PTR nId)
{
    switch (nId) {
    case kTooltipShowTimer:
        // Window timers repeat until killed, and this one is meant to fire once.
        KillTimer(m_hWnd, kTooltipShowTimer);
        if (m_eState != EState::Waiting || m_bSuppressed)
            return;
        // The mouse may have left without a message relayed.
        if (ToolUnderCursor() != m_nCurrent) {
            m_eState = EState::Idle;
            m_nCurrent = -1;
            return;
        }
        Show(m_nCurrent);
        return;
    case kTooltipPopTimer:
        Pop();
        m_bSuppressed = true;
        return;
    case kTooltipPollTimer:
        // Forgetting the tool here, unlike after a timed pop, lets the tip show again with the
        // initial delay when the mouse comes back to it.
        if (m_eState == EState::Shown && m_nTracking < 0 && ToolUnderCursor() != m_nCurrent) {
            Pop();
            m_nCurrent = -1;
        }
        return;
    default:
        return;
    }
}

void CTooltip::OnPaint()
{
    PAINTSTRUCT ps;
    const HDC hdc = BeginPaint(m_hWnd, &ps);
    if (!hdc)
        return;
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    const HBRUSH hbrBack = CreateSolidBrush(m_crBack);
    FillRect(hdc, &rc, hbrBack);
    DeleteObject(hbrBack);
    const HBRUSH hbrFrame = CreateSolidBrush(m_crText);
    FrameRect(hdc, &rc, hbrFrame);
    DeleteObject(hbrFrame);
    const HGDIOBJ hOld = SelectObject(hdc, GetFont());
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, m_crText);
    RECT rcText{rc.left + kTooltipMargin + 1, rc.top + kTooltipMargin + 1, rc.right - kTooltipMargin - 1,
                rc.bottom - kTooltipMargin - 1};
    DrawTextW(hdc, m_strShown.GetString(), m_strShown.GetLength(), &rcText,
              DT_NOPREFIX | (m_nMaxWidth >= 0 ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(hdc, hOld);
    EndPaint(m_hWnd, &ps);
}

LRESULT CTooltip::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case WM_CREATE:
        SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE,
                          GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST);
        return 0;
    case WM_DESTROY:
        for (const auto& tool : m_aTools)
            if (tool.uFlags & TTF_SUBCLASS)
                RemoveControlSubclass(tool.Window(), m_hWnd);
        return 0;
    case WM_NCHITTEST:
        // Lets the hit test pass on to the window below, so a tip lying over its tool does not
        // take the mouse from it.
        return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        // OnPaint fills the whole client area, so erasing first would only add flicker.
        return 1;
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case TTM_ACTIVATE:
        m_bActive = wParam != 0;
        if (!m_bActive) {
            Pop();
            m_nCurrent = -1;
        }
        return 0;
    case TTM_SETDELAYTIME:
        // The low word is read as signed, so -1 asks for the default. The longest delay that can
        // be set directly is 32767 ms.
        SetDelay(wParam, static_cast<int>(static_cast<short>(LOWORD(lParam))));
        return 0;
    case TTM_GETDELAYTIME:
        return wParam >= TTDT_RESHOW && wParam <= TTDT_INITIAL ? m_anDelay[wParam] : m_anDelay[TTDT_INITIAL];
    case TTM_RELAYEVENT:
        if (const auto* pMsg = reinterpret_cast<const MSG*>(lParam))
            Relay(*pMsg);
        return 0;
    case TTM_ADDTOOLW: {
        const auto* pInfo = reinterpret_cast<const TTTOOLINFOW*>(lParam);
        if (!pInfo || Find(pInfo) >= 0)
            return FALSE;
        STooltipTool tool;
        tool.uFlags = pInfo->uFlags;
        tool.hwnd = pInfo->hwnd;
        tool.uId = pInfo->uId;
        tool.rect = pInfo->rect;
        tool.lParam = pInfo->lParam;
        SetText(tool, pInfo->lpszText);
        m_aTools.push_back(tool);
        if (tool.uFlags & TTF_SUBCLASS)
            AddControlSubclass(tool.Window(), m_hWnd, &TooltipToolHook);
        return TRUE;
    }
    case TTM_DELTOOLW: {
        const int nTool = Find(reinterpret_cast<const TTTOOLINFOW*>(lParam));
        if (nTool < 0)
            return 0;
        if (nTool == m_nCurrent) {
            Pop();
            // The current tool is an index, so removing one before it shifts it down: with tool 3
            // current, deleting tool 1 makes it 2.
            m_nCurrent = -1;
        } else if (m_nCurrent > nTool) {
            --m_nCurrent;
        }
        // Has to come before the erase, because Unsubclass still reads the tool and compares it
        // with the others.
        Unsubclass(m_aTools[static_cast<size_t>(nTool)]);
        m_aTools.erase(m_aTools.begin() + nTool);
        return 0;
    }
    case TTM_NEWTOOLRECTW: {
        const auto* pInfo = reinterpret_cast<const TTTOOLINFOW*>(lParam);
        const int nTool = Find(pInfo);
        if (nTool >= 0)
            m_aTools[static_cast<size_t>(nTool)].rect = pInfo->rect;
        return 0;
    }
    case TTM_GETTOOLINFOW: {
        auto* pInfo = reinterpret_cast<TTTOOLINFOW*>(lParam);
        const int nTool = Find(pInfo);
        if (nTool < 0)
            return FALSE;
        const STooltipTool& tool = m_aTools[static_cast<size_t>(nTool)];
        pInfo->uFlags = tool.uFlags;
        pInfo->rect = tool.rect;
        pInfo->lParam = tool.lParam;
        // For a tool with fixed text the caller's lpszText is left untouched; TTM_GETTEXTW is the
        // way to read it.
        if (tool.bCallback)
            pInfo->lpszText = LPSTR_TEXTCALLBACKW;
        return TRUE;
    }
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(m_aTools.size());
    case TTM_UPDATETIPTEXTW: {
        const auto* pInfo = reinterpret_cast<const TTTOOLINFOW*>(lParam);
        const int nTool = Find(pInfo);
        if (nTool < 0)
            return 0;
        SetText(m_aTools[static_cast<size_t>(nTool)], pInfo->lpszText);
        if (m_eState == EState::Shown && nTool == m_nCurrent)
            Show(nTool);
        return 0;
    }
    case TTM_GETTEXTW: {
        auto* pInfo = reinterpret_cast<TTTOOLINFOW*>(lParam);
        const int nTool = Find(pInfo);
        if (nTool < 0 || !pInfo->lpszText || pInfo->lpszText == LPSTR_TEXTCALLBACKW)
            return 0;
        const int nRoom = wParam ? static_cast<int>(wParam) : kTooltipDefaultRoom;
        const CWString strText = TextOf(nTool);
        // The room includes the terminator: "abcdef" with a room of 4 is cut to "abc" and 3 is
        // returned.
        const int nCopy = std::min(strText.GetLength(), nRoom - 1);
        std::copy_n(strText.GetString(), nCopy, pInfo->lpszText);
        pInfo->lpszText[nCopy] = 0;
        return nCopy;
    }
    case TTM_TRACKACTIVATE: {
        const int nTool = Find(reinterpret_cast<const TTTOOLINFOW*>(lParam));
        if (!wParam) {
            if (nTool >= 0 && nTool == m_nTracking)
                Pop();
            return 0;
        }
        if (nTool < 0 || !(m_aTools[static_cast<size_t>(nTool)].uFlags & TTF_TRACK))
            return 0;
        Pop();
        Show(nTool);
        // Pop has cleared m_nTracking, and it is set again only if Show really put a tip up, which
        // an empty text prevents.
        m_nTracking = m_eState == EState::Shown ? nTool : -1;
        return 0;
    }
    case TTM_TRACKPOSITION:
        m_ptTrack = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (m_nTracking >= 0) {
            const int nTool = m_nTracking;
            // Goes through the whole of Show, so each move also fetches the text again and sends
            // TTN_SHOW.
            Show(nTool);
            m_nTracking = nTool;
        }
        return 0;
    case TTM_POP:
        Pop();
        m_bSuppressed = true;
        return 0;
    case TTM_POPUP:
        if (m_bActive) {
            const int nTool = ToolUnderCursor();
            // If the pointer is on no tool, the last current one is used; Show ignores -1.
            Show(nTool >= 0 ? nTool : m_nCurrent);
        }
        return 0;
    case TTM_UPDATE:
        if (m_eState == EState::Shown)
            Show(m_nCurrent);
        return 0;
    case TTM_SETTIPBKCOLOR:
        m_crBack = static_cast<COLORREF>(wParam);
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    case TTM_SETTIPTEXTCOLOR:
        m_crText = static_cast<COLORREF>(wParam);
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    case TTM_GETTIPBKCOLOR:
        return m_crBack;
    case TTM_GETTIPTEXTCOLOR:
        return m_crText;
    case TTM_SETMAXTIPWIDTH: {
        const int nOld = m_nMaxWidth;
        m_nMaxWidth = static_cast<int>(lParam);
        return nOld;
    }
    case TTM_GETMAXTIPWIDTH:
        return m_nMaxWidth;
    default:
        return CStandardControl::WindowProc(nMessage, wParam, lParam);
    }
}

// TTF_SUBCLASS tools pass their mouse on by themselves.
bool TooltipToolHook(HWND hControl, HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT&)
{
    if ((nMessage >= WM_MOUSEFIRST && nMessage <= WM_MOUSELAST) || nMessage == WM_NCLBUTTONDOWN) {
        MSG msg{};
        msg.hwnd = hWnd;
        msg.message = nMessage;
        msg.wParam = wParam;
        msg.lParam = lParam;
        // The send returns only after the tooltip has handled the message, so a MSG on the stack
        // is enough. Relay reads just the window, the message and lParam, which is why time and
        // point stay zero.
        SendMessageW(hControl, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    }
    return false;
}

} // namespace

void RegisterTooltip()
{
    RegisterStandardControlClass<CTooltip>(TOOLTIPS_CLASSW, CS_SAVEBITS);
}
