// msctls_updown32.

#include "platform/controls/UpDown.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/Time.h"
#include "platform/controls/ControlSubclass.h"
#include "platform/controls/StandardControl.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/ScrollBarLook.h"
#include "platform/window/ScrollBarTrack.h"
#include "platform/window/Window.h"

namespace {

// Runs a pair of arrow buttons around one position kept between two range ends. Mouse presses, the
// repeat timer and the buddy's arrow keys all lead to Step, which takes over the number typed in
// the buddy, asks the parent, then stores, writes back and reports the new position. Button down
// sets the pressed direction, the hover flag and the press time, which painting, the timer and the
// acceleration share. Button up or lost capture clears the direction, and that ends the repeat.
// The UDM_ messages read and change the same fields.
constexpr UINT_PTR kUpDownRepeatTimer = 1;

bool UpDownBuddyHook(HWND hControl, HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& lResult);

class CUpDown final : public CStandardControl {
public:
    explicit CUpDown(HWND hWnd) : CStandardControl(hWnd) {}

    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;
    // One step up (+1) or down (-1) with the current acceleration; false when refused.
    bool Step(int nDirection);
    void EndSteps() const { Notify(SB_ENDSCROLL); }

private:
    DWORD Style() const { return static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
    bool IsHorizontal() const { return (Style() & UDS_HORZ) != 0; }
    int Lowest() const { return std::min(m_nLower, m_nUpper); }
    int Highest() const { return std::max(m_nLower, m_nUpper); }
    // Takes a long long so that a sum beyond the int range can be cut back without overflow. The
    // bounds come from Lowest and Highest because std::clamp needs them in order, while lower may
    // be above upper, as in the default 100 to 0.
    int Clamp(long long nPos) const { return static_cast<int>(std::clamp<long long>(nPos, Lowest(), Highest())); }
    void Notify(int nCode) const
    {
        // Only the low 16 bits of the position fit beside the code: 70000 arrives as 4464.
        // UDM_GETPOS32 gives the full value.
        if (HWND hParent = GetParent(m_hWnd))
            SendMessageW(hParent, IsHorizontal() ? WM_HSCROLL : WM_VSCROLL,
                         MAKEWPARAM(static_cast<WORD>(nCode), static_cast<WORD>(m_nPos)),
                         reinterpret_cast<LPARAM>(m_hWnd));
    }
    // The buddy's number, when it holds one.
    bool ReadBuddy(int& nValue) const;
    void WriteBuddy() const;
    // Takes the buddy's number as the position; false when its text is no number in range.
    bool SyncFromBuddy()
    {
        int nValue = 0;
        // Without a buddy that carries the number, the stored position stands alone and counts as
        // valid.
        if (!m_hBuddy || !(Style() & UDS_SETBUDDYINT))
            return true;
        // A number outside the range is rejected, not clamped: 150 typed for a range of 0 to 100
        // leaves m_nPos as it was.
        if (!ReadBuddy(nValue) || nValue != Clamp(nValue))
            return false;
        m_nPos = nValue;
        return true;
    }
    HWND SetBuddy(HWND hBuddy);
    void ReleaseBuddy();
    int Increment() const;
    // +1 for the up (or right) button at pt, -1 for the other.
    int DirectionAt(POINT pt) const
    {
        // Splits the client area at the same half as OnPaint, so the button hit is the one drawn
        // there. The middle pixel of an odd size goes to the right or lower button.
        RECT rc;
        GetClientRect(m_hWnd, &rc);
        if (IsHorizontal())
            return pt.x >= rc.right / 2 ? 1 : -1;
        return pt.y < rc.bottom / 2 ? 1 : -1;
    }
    void OnPaint();
    void OnTimer();

    int m_nLower = 100; // the range runs from lower to upper; "up" moves towards upper
    int m_nUpper = 0;
    int m_nPos = 0;
    int m_nBase = 10;
    HWND m_hBuddy = nullptr;
    // Kept in ascending order of nSec, which Increment relies on. By default a step is 1 at first,
    // 5 after two seconds and 20 after five.
    std::vector<UDACCEL> m_aAccel{{0, 1}, {2, 5}, {5, 20}};
    int m_nPressed = 0; // the held button's direction, 0 for none
    // True while the pointer is on the held button; when false, the button is drawn released and
    // the timer takes no steps.
    bool m_bOver = false;
    ULONGLONG m_nPressTick = 0;
};

// Strips commas and spaces, then demands that the whole remainder is one number: "1,234" gives
// 1234, while "12a" fails because stoll stops after two of three characters. nValue is written
// only on success.
bool CUpDown::ReadBuddy(int& nValue) const
{
    WCHAR szText[64];
    const int nLength = GetWindowTextW(m_hBuddy, szText, 64);
    std::string strDigits;
    for (int n = 0; n < nLength; ++n) {
        const WCHAR ch = szText[n];
        if (ch == u',' || ch == u' ')
            continue;
        // Text beyond ASCII would be changed by the narrowing cast below, so it is refused first.
        if (ch > 0x7F)
            return false;
        strDigits.push_back(static_cast<char>(ch));
    }
    if (strDigits.empty())
        return false;
    size_t nUsed = 0;
    long long nRead = 0;
    // stoll throws on text without a number and on one too big for long long; both count as "no
    // number" here. Base 16 also accepts the "0x" prefix that WriteBuddy puts in front.
    try {
        nRead = std::stoll(strDigits, &nUsed, m_nBase == 16 ? 16 : 10);
    } catch (const std::exception&) {
        return false;
    }
    if (nUsed != strDigits.size() || nRead < INT32_MIN || nRead > INT32_MAX)
        return false;
    nValue = static_cast<int>(nRead);
    return true;
}

void CUpDown::WriteBuddy() const
{
    if (!m_hBuddy || !(Style() & UDS_SETBUDDYINT))
        return;
    std::string strText;
    if (m_nBase == 16) {
        char szHex[16];
        snprintf(szHex, sizeof(szHex), "0x%X", static_cast<unsigned>(m_nPos));
        strText = szHex;
    } else {
        // Works on the magnitude, widened so that even the lowest int has one. The sign is added
        // after grouping, or -123 would become "-,123".
        strText = std::to_string(std::llabs(m_nPos));
        if (!(Style() & UDS_NOTHOUSANDS))
            for (int n = static_cast<int>(strText.size()) - 3; n > 0; n -= 3)
                strText.insert(static_cast<size_t>(n), 1, ',');
        if (m_nPos < 0)
            strText.insert(strText.begin(), '-');
    }
    std::u16string strWide(strText.begin(), strText.end());
    SetWindowTextW(m_hBuddy, strWide.c_str());
}

HWND CUpDown::SetBuddy(HWND hBuddy)
{
    const HWND hOld = m_hBuddy;
    // Must run before m_hBuddy changes, because it unhooks whichever window that field names.
    ReleaseBuddy();
    m_hBuddy = IsWindow(hBuddy) ? hBuddy : nullptr;
    if (!m_hBuddy)
        return hOld;
    const DWORD dwStyle = Style();
    if (dwStyle & UDS_ARROWKEYS)
        AddControlSubclass(m_hBuddy, m_hWnd, &UpDownBuddyHook);
    if (dwStyle & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
        // The arrows take the buddy's edge: the buddy narrows and they sit beside it.
        RECT rcBuddy;
        RECT rcSelf;
        GetWindowRect(m_hBuddy, &rcBuddy);
        GetWindowRect(m_hWnd, &rcSelf);
        // SetWindowPos places a child in its parent's coordinates, so the screen rectangle is
        // converted first.
        MapWindowPoints(nullptr, GetParent(m_hBuddy), reinterpret_cast<POINT*>(&rcBuddy), 2);
        const LONG cx = rcSelf.right - rcSelf.left;
        const LONG cy = rcBuddy.bottom - rcBuddy.top;
        // The pair together keeps the buddy's old width: a buddy 100 wide at x = 10 with arrows 16
        // wide and UDS_ALIGNRIGHT becomes 84 wide, and the arrows go to x = 94. A buddy narrower
        // than the arrows ends at width 0, not below.
        const LONG cxBuddy = std::max<LONG>(rcBuddy.right - rcBuddy.left - cx, 0);
        const bool bRight = (dwStyle & UDS_ALIGNRIGHT) != 0;
        SetWindowPos(m_hBuddy, nullptr, bRight ? rcBuddy.left : rcBuddy.left + cx, rcBuddy.top, cxBuddy, cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(m_hWnd, nullptr, bRight ? rcBuddy.left + cxBuddy : rcBuddy.left, rcBuddy.top, cx, cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    WriteBuddy();
    return hOld;
}

void CUpDown::ReleaseBuddy()
{
    if (m_hBuddy)
        RemoveControlSubclass(m_hBuddy, m_hWnd);
}

int CUpDown::Increment() const
{
    // Whole seconds of holding. A step from the keyboard with no button held counts as 0 seconds.
    const ULONGLONG nHeld = m_nPressed ? (GetTickCount64() - m_nPressTick) / 1000 : 0;
    int nInc = 1;
    // The last entry whose time has been reached wins, so with the default table 3 seconds gives
    // 5. If none is reached, the step stays 1.
    for (const auto& accel : m_aAccel)
        if (nHeld >= accel.nSec)
            nInc = static_cast<int>(accel.nInc);
    return nInc;
}

bool CUpDown::Step(int nDirection)
{
    // The result is ignored on purpose of the flow here: with unusable text the step starts from
    // the last good position, and WriteBuddy then replaces the text.
    SyncFromBuddy();
    // "Up" moves towards the upper end, whichever way the numbers run.
    const int nSign = m_nUpper < m_nLower ? -1 : 1;
    NMUPDOWN nm{};
    nm.iPos = m_nPos;
    // Hexadecimal steps are 1 however long the button is held. With the default range of 100 down
    // to 0, nSign is -1, so "up" lowers the number.
    nm.iDelta = nDirection * nSign * (m_nBase == 16 ? 1 : Increment());
    if (NotifyParent(nm.hdr, UDN_DELTAPOS))
        return false;
    // Reads both fields back from nm, so changes made by the parent count. The sum is widened
    // because it may pass the int range.
    const long long nNext = static_cast<long long>(nm.iPos) + nm.iDelta;
    int nNew = Clamp(nNext);
    // An overshoot lands exactly on the opposite end and the excess is dropped: in 0 to 100, 98
    // plus 5 gives 0, not 2.
    if ((Style() & UDS_WRAP) && nNext != nNew)
        nNew = nNext > Highest() ? Lowest() : Highest();
    m_nPos = nNew;
    // The buddy is updated before the parent is told, so a parent that reads the text while
    // handling the message finds the new number.
    WriteBuddy();
    Notify(SB_THUMBPOSITION);
    return true;
}

void CUpDown::OnTimer()
{
    if (!m_nPressed || GetCapture() != m_hWnd) {
        KillTimer(m_hWnd, kUpDownRepeatTimer);
        return;
    }
    // Setting the same timer id replaces the running timer, which turns the longer first delay
    // into the regular repeat interval.
    SetTimer(m_hWnd, kUpDownRepeatTimer, kScrollBarRepeat, nullptr);
    if (m_bOver)
        Step(m_nPressed);
}

void CUpDown::OnPaint()
{
    PAINTSTRUCT ps;
    const HDC hdc = BeginPaint(m_hWnd, &ps);
    if (!hdc)
        return;
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    const bool bDisabled = !IsWindowEnabled(m_hWnd);
    const bool bUpPressed = m_nPressed == 1 && m_bOver;
    const bool bDownPressed = m_nPressed == -1 && m_bOver;
    if (IsHorizontal()) {
        const LONG x = rc.right / 2;
        DrawArrowButton(hdc, RECT{0, 0, x, rc.bottom}, EArrowDirection::Left, bDownPressed, bDisabled);
        DrawArrowButton(hdc, RECT{x, 0, rc.right, rc.bottom}, EArrowDirection::Right, bUpPressed, bDisabled);
    } else {
        const LONG y = rc.bottom / 2;
        DrawArrowButton(hdc, RECT{0, 0, rc.right, y}, EArrowDirection::Up, bUpPressed, bDisabled);
        DrawArrowButton(hdc, RECT{0, y, rc.right, rc.bottom}, EArrowDirection::Down, bDownPressed, bDisabled);
    }
    EndPaint(m_hWnd, &ps);
}

LRESULT CUpDown::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case WM_CREATE:
        // The buddy is the sibling made just before: new children go below their siblings.
        if (Style() & UDS_AUTOBUDDY)
            SetBuddy(GetWindow(m_hWnd, GW_HWNDPREV));
        return 0;
    case WM_DESTROY:
        ReleaseBuddy();
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        // No erasing is needed, since the two buttons painted in OnPaint cover the whole client
        // area.
        return 1;
    case WM_ENABLE:
        InvalidateRect(m_hWnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
    // Windows reports the second of two quick clicks as a double click; treating it as a press
    // keeps fast clicking from losing steps.
    case WM_LBUTTONDBLCLK: {
        if (m_nPressed)
            return 0;
        m_nPressed = DirectionAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        m_bOver = true;
        // Must be set before Step, which measures the holding time from it.
        m_nPressTick = GetTickCount64();
        SetCapture(m_hWnd);
        if (m_hBuddy && IsWindowVisible(m_hBuddy))
            SetFocus(m_hBuddy);
        InvalidateRect(m_hWnd, nullptr, FALSE);
        Step(m_nPressed);
        SetTimer(m_hWnd, kUpDownRepeatTimer, kScrollBarFirstRepeat, nullptr);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (m_nPressed) {
            const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            RECT rc;
            GetClientRect(m_hWnd, &rc);
            const bool bInside = pt.x >= 0 && pt.y >= 0 && pt.x < rc.right && pt.y < rc.bottom;
            const bool bOver = bInside && DirectionAt(pt) == m_nPressed;
            if (bOver != m_bOver) {
                m_bOver = bOver;
                InvalidateRect(m_hWnd, nullptr, FALSE);
            }
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (m_nPressed) {
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED straight back here.
            // That nested call then finds no press, so SB_ENDSCROLL goes out once.
            m_nPressed = 0;
            KillTimer(m_hWnd, kUpDownRepeatTimer);
            if (nMessage == WM_LBUTTONUP && GetCapture() == m_hWnd)
                ReleaseCapture();
            InvalidateRect(m_hWnd, nullptr, FALSE);
            EndSteps();
        }
        return 0;
    case WM_TIMER:
        if (wParam == kUpDownRepeatTimer)
            OnTimer();
        return 0;
    case UDM_SETRANGE:
        // The casts to short restore the sign: a word of 0xFFFF is -1, not 65535.
        m_nUpper = static_cast<short>(LOWORD(lParam));
        m_nLower = static_cast<short>(HIWORD(lParam));
        m_nPos = Clamp(m_nPos);
        return 0;
    case UDM_GETRANGE:
        return MAKELONG(static_cast<WORD>(m_nUpper), static_cast<WORD>(m_nLower));
    case UDM_SETRANGE32:
        m_nLower = static_cast<int>(wParam);
        m_nUpper = static_cast<int>(lParam);
        m_nPos = Clamp(m_nPos);
        return 0;
    case UDM_GETRANGE32:
        if (auto* pnLower = reinterpret_cast<int*>(wParam))
            *pnLower = m_nLower;
        if (auto* pnUpper = reinterpret_cast<int*>(lParam))
            *pnUpper = m_nUpper;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        const int nOld = m_nPos;
        m_nPos = Clamp(nMessage == UDM_SETPOS ? static_cast<short>(LOWORD(lParam)) : static_cast<int>(lParam));
        WriteBuddy();
        return nOld;
    }
    case UDM_GETPOS: {
        const bool bValid = SyncFromBuddy();
        // On bad text the low word still holds the last good position, and the high word is 1.
        return MAKELONG(static_cast<WORD>(m_nPos), bValid ? 0 : 1);
    }
    case UDM_GETPOS32: {
        const bool bValid = SyncFromBuddy();
        if (auto* pbError = reinterpret_cast<BOOL*>(lParam))
            *pbError = bValid ? FALSE : TRUE;
        return m_nPos;
    }
    case UDM_SETBUDDY:
        return reinterpret_cast<LRESULT>(SetBuddy(reinterpret_cast<HWND>(wParam)));
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(m_hBuddy);
    case UDM_SETACCEL: {
        const auto* pAccel = reinterpret_cast<const UDACCEL*>(lParam);
        if (!pAccel || !wParam)
            return FALSE;
        m_aAccel.assign(pAccel, pAccel + wParam);
        // Increment takes the last match, so order matters. The stable sort keeps entries with
        // equal seconds in the caller's order, and the later one applies.
        std::stable_sort(m_aAccel.begin(), m_aAccel.end(),
                         [](const UDACCEL& a, const UDACCEL& b) { return a.nSec < b.nSec; });
        return TRUE;
    }
    case UDM_GETACCEL: {
        auto* pAccel = reinterpret_cast<UDACCEL*>(lParam);
        if (pAccel)
            std::copy_n(m_aAccel.begin(), std::min<size_t>(wParam, m_aAccel.size()), pAccel);
        // Returns the full count even when fewer entries fitted, so a caller can ask for the size
        // first.
        return static_cast<LRESULT>(m_aAccel.size());
    }
    case UDM_SETBASE: {
        if (wParam != 10 && wParam != 16)
            return 0;
        const int nOld = m_nBase;
        m_nBase = static_cast<int>(wParam);
        WriteBuddy();
        return nOld;
    }
    case UDM_GETBASE:
        return m_nBase;
    default:
        return CStandardControl::WindowProc(nMessage, wParam, lParam);
    }
}

bool UpDownBuddyHook(HWND hControl, HWND, UINT nMessage, WPARAM wParam, LPARAM, LRESULT& lResult)
{
    if ((nMessage != WM_KEYDOWN && nMessage != WM_KEYUP) || (wParam != VK_UP && wParam != VK_DOWN))
        return false;
    // hControl is the up-down control, hooked onto the buddy by SetBuddy. The lookup yields null
    // when no CUpDown stands behind the handle, and the key is then left alone.
    auto* pUpDown = dynamic_cast<CUpDown*>(CStandardControl::FromHandle(hControl));
    if (!pUpDown)
        return false;
    if (nMessage == WM_KEYDOWN)
        pUpDown->Step(wParam == VK_UP ? 1 : -1);
    else
        pUpDown->EndSteps();
    lResult = 0;
    return true;
}

} // namespace

void RegisterUpDown()
{
    RegisterStandardControlClass<CUpDown>(UPDOWN_CLASSW, 0);
}
