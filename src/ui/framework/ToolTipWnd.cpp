/*
 * Shows a tooltip in stages driven by window timers. A mouse move reaches Update, which stores the
 * active square and starts the show timer; when that fires, Show asks the source for content,
 * either directly or through a worker thread that posts its result back. Both ways meet in Layout,
 * which measures, places and renders the tip into a bitmap, and in Display, which checks the
 * conditions again, shows the window and starts the poll and auto-hide timers. The poll then
 * watches pointer and owner until Hide drops the bitmap and the active square. The key stored by
 * Show ties the stages together: it selects the content and tells Update when the pointer has
 * reached something else.
 */
#include "ui/framework/ToolTipWnd.h"

#include <algorithm>
#include <chrono>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/Text.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "platform/window/WindowDC.h"
#include "system/modules/IToolsImage.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/MarkupText.h"
#include "ui/framework/PopupAnimation.h"
#include "ui/framework/SkinMetrics.h"

namespace {

constexpr const char16_t* kToolTipClass = u"Vantrel ToolTip Class";
// Half the side of the active square: armed at (500, 300), the square spans 440 to 560 across and
// 240 to 360 down.
constexpr int kToolTipActiveHalf = 60;
constexpr int kToolTipPadding = 6;
constexpr UINT kToolTipPollMs = 100;
constexpr UINT kToolTipRestingPollMs = 1000;
constexpr int kToolTipShade = 30;
// The text's width limit in pixels when widthInChars is 0 or less.
constexpr int kToolTipWideLimit = 1280;
constexpr int kToolTipImageGap = 6;
constexpr double kToolTipImageMaxRatio = 2.0;
// Product colours of the border and text, and of the background.
constexpr int kToolTipInkColour = 0;
constexpr int kToolTipBackColour = 1;

// All bits set means "no colour chosen"; a plain RGB value has a zero top byte and so cannot
// collide with it.
COLORREF ToolTipColour(COLORREF cr, int nProductColour)
{
    return cr != static_cast<COLORREF>(-1) ? cr : static_cast<COLORREF>(GetProductInfoInt(nProductColour));
}

// Each line of the content on its own through the translation (a line's "\r" is no part of it).
CWString ToolTipTranslateLines(const CWString& strText)
{
    // For "a\r\nb", the first pass translates "a" and puts "\r" and "\n" back, the second finds no
    // break, translates "b" and returns. The text after a final "\n" is handled too, as an empty
    // line.
    CWString strLines;
    int nStart = 0;
    while (true) {
        const int nBreak = strText.Find(u'\n', nStart);
        int nEnd = nBreak < 0 ? strText.GetLength() : nBreak;
        const bool bReturn = nEnd > nStart && strText[nEnd - 1] == u'\r';
        if (bReturn)
            --nEnd;
        strLines += Translate(strText.Mid(nStart, nEnd - nStart));
        if (bReturn)
            strLines += u'\r';
        if (nBreak < 0)
            return strLines;
        strLines += u'\n';
        nStart = nBreak + 1;
    }
}

VXPoint ToolTipCursor()
{
    POINT pt{};
    GetCursorPos(&pt);
    return VXPoint(pt.x, pt.y);
}

// Adds nDelta to the three colour channels and clamps them, so 240 + 30 becomes 255 instead of
// spilling into the next channel. The top byte is kept.
COLORREF ToolTipShade(COLORREF cr, int nDelta)
{
    auto channel = [&](int nShift) {
        return static_cast<COLORREF>(std::clamp(static_cast<int>((cr >> nShift) & 0xFF) + nDelta, 0, 255)) << nShift;
    };
    return (cr & 0xFF000000) | channel(0) | channel(8) | channel(16);
}

// Step 0 gives a, and step nSteps would give b. A channel going from 250 to 220 in 10 steps is 250
// - 30 * 5 / 10 = 235 at step 5. The top byte comes out as zero.
COLORREF ToolTipBlend(COLORREF a, COLORREF b, int nStep, int nSteps)
{
    auto channel = [&](int nShift) {
        const int nA = static_cast<int>((a >> nShift) & 0xFF);
        const int nB = static_cast<int>((b >> nShift) & 0xFF);
        return static_cast<COLORREF>(nA + (nB - nA) * nStep / std::max(1, nSteps)) << nShift;
    };
    return channel(0) | channel(8) | channel(16);
}

// Compares the class name, so it accepts any tooltip window of this class, not just the caller's
// own.
bool ToolTipIsTipWindow(HWND hWnd)
{
    return hWnd && VXBasicWnd(hWnd).GetClassNameText() == CWString(kToolTipClass);
}

// Whether the owner's window is the one in front, or a popup of it (a menu): a window opened
// over it (a dialog) takes the activation, and a tip of what lies beneath must not stay on top.
// Nobody in front counts as the owner's.
bool ToolTipOwnerInFront(HWND hOwner)
{
    const HWND hForeground = ::GetForegroundWindow();
    if (!hForeground || !hOwner)
        return true;
    // The walk goes upwards from the owner: it accepts the owner's top-level window and the
    // windows that own it. A dialog owned by the owner's window is not on this path, so it yields
    // false.
    for (HWND hTop = ::GetAncestor(hOwner, GA_ROOT); hTop; hTop = ::GetWindow(hTop, GW_OWNER)) {
        if (hTop == hForeground)
            return true;
    }
    return false;
}

BOOL ToolTipCollectMonitor(HMONITOR hMonitor, HDC, LPRECT, LPARAM lData)
{
    reinterpret_cast<std::vector<HMONITOR>*>(lData)->push_back(hMonitor);
    // TRUE keeps the enumeration going; FALSE would end it after the first monitor.
    return TRUE;
}

} // namespace

// The key depends on the text alone, so moving the pointer does not change it. "ab" gives 97 * 33
// + 98 = 3299 and an empty text gives 0. The 32-bit hash can never equal m_nShownKey's initial
// UINT64_MAX.
uint64_t VXTextToolTipSource::GetKey(VXPoint)
{
    uint32_t nHash = 0;
    for (int i = 0; i < m_strText.GetLength(); ++i)
        nHash = nHash * 33 + m_strText[i];
    return nHash;
}

// Reports content even for an empty text; Layout is what turns an empty text without an image into
// "nothing to show".
int VXTextToolTipSource::GetContent(uint64_t, CWString& strText, VXPaintImage*& pImage)
{
    strText = m_strText;
    pImage = nullptr;
    return 1;
}

// Reaches further below the pointer than above it, so that a tip placed underneath clears the
// cursor's arrow: for a pointer at y = 100 the tip starts at y = 120.
VXRect VXTextToolTipSource::GetAnchorRect(uint64_t, VXPoint pt)
{
    return VXRect(pt.x - 5, pt.y - 10, pt.x + 5, pt.y + 20);
}

VXMonitorList::VXMonitorList()
{
    std::vector<HMONITOR> ahAll;
    EnumDisplayMonitors(nullptr, nullptr, ToolTipCollectMonitor, reinterpret_cast<LPARAM>(&ahAll));
    for (HMONITOR hMonitor : ahAll) {
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        // A monitor whose information cannot be read still joins the list, as a secondary one.
        const bool bPrimary = GetMonitorInfoW(hMonitor, &info) && (info.dwFlags & MONITORINFOF_PRIMARY);
        if (bPrimary)
            m_ahMonitors.insert(m_ahMonitors.begin(), hMonitor);
        else
            m_ahMonitors.push_back(hMonitor);
    }
}

void VXMonitorList::Select(HMONITOR hMonitor)
{
    // A handle that is not in the list leaves the earlier selection as it was.
    const auto it = std::find(m_ahMonitors.begin(), m_ahMonitors.end(), hMonitor);
    if (it != m_ahMonitors.end())
        m_nSelected = static_cast<int>(it - m_ahMonitors.begin());
}

void VXMonitorList::SelectByPoint(VXPoint pt)
{
    Select(MonitorFromPoint(pt.ToPOINT(), MONITOR_DEFAULTTONEAREST));
}

void VXMonitorList::SelectByRect(const VXRect& rc)
{
    const RECT r = rc.ToRECT();
    Select(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST));
}

VXRect VXMonitorList::GetMonitorRect(bool bWorkArea) const
{
    if (m_nSelected < 0 || m_nSelected >= GetCount())
        return VXRect();
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(m_ahMonitors[static_cast<size_t>(m_nSelected)], &info))
        return VXRect();
    return VXRect(bWorkArea ? info.rcWork : info.rcMonitor);
}

// Keeps the tip inside the selected monitor and caps its height at half of the monitor's. On a
// 1920 x 1080 monitor at the origin, a 200 x 100 tip for an anchor from y = 1000 to 1030 would end
// at 1130; with 50 pixels below and more above, it moves up to y = 900.
VXRect VXMonitorList::Place(VXSize size, const VXRect& rcAnchor) const
{
    const VXRect m = GetMonitorRect(false);
    int h = std::min(size.cy, m.Height() * 50 / 100);
    int y = rcAnchor.bottom;
    if (rcAnchor.bottom + h > m.bottom)
        y = (m.bottom - rcAnchor.bottom < rcAnchor.bottom - m.top) ? rcAnchor.top - h : m.bottom - h;
    if (y < m.top)
        y = m.top;
    h = std::min(h, m.bottom - y);

    const int w = std::min(size.cx, m.Width());
    // The tip extends rightwards from the anchor's left edge if it fits or if that side has at
    // least as much room. Otherwise its right edge meets the anchor's right edge: on a monitor
    // from 0 to 1920, an anchor from 1795 to 1805 puts a 300 wide tip at 1505.
    const bool bRight = rcAnchor.left + w <= m.right || m.right - rcAnchor.left >= rcAnchor.right - m.left;
    int x = std::clamp(bRight ? rcAnchor.left : rcAnchor.right, m.left, m.right);
    if (!bRight)
        x -= w;
    if (x + w > m.right)
        x = m.right - w;
    if (x < m.left)
        x = m.left;
    return VXRect(x, y, x + w, y + h);
}

VXToolTipWnd::VXToolTipWnd() = default;

VXToolTipWnd::~VXToolTipWnd()
{
    // The worker goes first: its thread holds a plain pointer to this object, and once released
    // its posted result no longer calls back here.
    ReleaseWorker();
    MarkDeleting();
    if (IsWindow() && !m_bNcDestroySeen)
        ::DestroyWindow(m_hWnd);
}

bool VXToolTipWnd::Create(HWND hOwner)
{
    // The owner is not passed to the base class here; the relation lives in the owner field, which
    // the visibility checks read. It is set even if the creation failed.
    const bool bCreated = VXWnd::Create(this, WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, kToolTipClass, CWString(), WS_POPUP,
                                        0, nullptr, true, true, VXRect(), VXWndRef());
    owner = VXWndRef::FromHwnd(hOwner);
    return bCreated;
}

HFONT VXToolTipWnd::GetFont() const
{
    // The tooltip does not delete either font: the caller's stays the caller's, and a stock object
    // needs no deletion.
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void VXToolTipWnd::Relay(UINT nMessage, const CWString& strText)
{
    // Switches back to the built-in text source, replacing one given to SetSource. Messages other
    // than the two mouse moves change the text without tracking.
    m_textSource.m_strText = strText;
    m_pSource = &m_textSource;
    if (nMessage == WM_MOUSEMOVE || nMessage == WM_NCMOUSEMOVE)
        Track();
}

void VXToolTipWnd::Track()
{
    // The pointer moves: a poll that rested looks again.
    if (m_bPollResting && IsShown()) {
        m_bPollResting = false;
        // Setting a timer with an identifier already in use replaces its interval, so there is
        // still one poll timer.
        SetTimer(m_hWnd, c_nTimerPoll, kToolTipPollMs, nullptr);
    }
    const VXPoint pt = ToolTipCursor();
    // Windows can send mouse moves although the pointer stands still. Without this test they would
    // restart the show delay, and would bring back a tip that the auto-hide time had just removed.
    if (!IsShown() && pt == m_ptLastCursor)
        return;
    m_ptLastCursor = pt;
    Update(false);
}

bool VXToolTipWnd::IsShown() const
{
    return IsWindow() && IsVisible();
}

std::shared_ptr<VXToolTipWorker> VXToolTipWorker::Start(VXToolTipWnd& toolTip, VXToolTipSource& source, uint64_t nKey)
{
    // Plain new, because the constructor is private and std::make_shared could not reach it. The
    // thread receives its own reference, so the worker survives the tooltip letting go of it.
    std::shared_ptr<VXToolTipWorker> spWorker(new VXToolTipWorker);
    spWorker->m_thread = std::thread(&VXToolTipWorker::Run, spWorker, &toolTip, &source, nKey);
    return spWorker;
}

VXToolTipWorker::~VXToolTipWorker()
{
    // Destroying a joinable std::thread ends the program, and a join would deadlock if the last
    // reference went on that very thread, so it is detached.
    if (m_thread.joinable())
        m_thread.detach();
}

// The thread keeps the worker alive; the UI thread reads the result only after the thread
// posted it, and only while the worker is the tooltip's own.
void VXToolTipWorker::Run(std::shared_ptr<VXToolTipWorker> spSelf, VXToolTipWnd* pToolTip, VXToolTipSource* pSource,
                          uint64_t nKey)
{
    if (!spSelf->m_bStopped)
        spSelf->m_nResult = pSource->GetContent(nKey, spSelf->m_strText, spSelf->m_pImage);
    // Set even when GetContent was skipped, so that Release does not wait its full time for
    // nothing.
    spSelf->m_done.set_value();
    PostToUiThread([pToolTip, spSelf] {
        // Tested again on the UI thread, since the tooltip may have released the worker between
        // the post and this call.
        if (!spSelf->m_bStopped)
            pToolTip->OnWorkerDone(spSelf);
    });
}

void VXToolTipWorker::Release()
{
    // The flag is set before the wait, so a result arriving during or after it is dropped.
    m_bStopped = true;
    if (!m_thread.joinable())
        return;
    // This blocks the UI thread for a bounded time: a source needing 40 ms more is joined after
    // that, one needing two seconds is detached after 250 ms.
    if (m_finished.wait_for(std::chrono::milliseconds(c_nReleaseWaitMs)) == std::future_status::ready)
        m_thread.join();
    else
        m_thread.detach();
}

void VXToolTipWnd::ReleaseWorker()
{
    // Moving the pointer out empties m_spWorker, so IsPreparing is false at once and a second call
    // does nothing.
    std::shared_ptr<VXToolTipWorker> spWorker = std::move(m_spWorker);
    if (spWorker)
        spWorker->Release();
}

void VXToolTipWnd::OnWorkerDone(const std::shared_ptr<VXToolTipWorker>& spWorker)
{
    // A result counts only for the current worker. This test must precede ReleaseWorker, which
    // sets the very flag that IsReleased reads.
    if (spWorker != m_spWorker || spWorker->IsReleased())
        return;
    ReleaseWorker();
    const int nResult = spWorker->GetResult() ? Layout(ToolTipCursor(), spWorker->GetText(), spWorker->GetImage()) : 0;
    Display(nResult);
}

// With a tip shown or in preparation, a pointer inside the active square calls Show without delay
// if the key changed or bForce is set, and one outside hides the tip. With hideOnKeyChange, a new
// key hides the tip and waits the delay again. With no tip, the call arms a new square around the
// pointer.
void VXToolTipWnd::Update(bool bForce)
{
    const VXPoint pt = ToolTipCursor();
    const uint64_t nKey = m_pSource->GetKey(pt);
    const bool bShown = IsShown() || IsPreparing();
    const bool bKeyChanged = nKey != m_nShownKey;
    if (bShown && !(hideOnKeyChange && bKeyChanged)) {
        if (VXRect::PtInRect(&m_rcActive, pt.x, pt.y)) {
            if (bForce || bKeyChanged)
                Show();
        } else {
            Hide();
        }
        return;
    }
    // Must come before the new square is stored, because Hide empties m_rcActive.
    if (bShown)
        Hide();
    m_rcActive = VXRect(pt.x - kToolTipActiveHalf, pt.y - kToolTipActiveHalf, pt.x + kToolTipActiveHalf,
                        pt.y + kToolTipActiveHalf);
    int nDelay = m_pSource->GetDelay(nKey);
    if (nDelay <= 0)
        nDelay = showDelay;
    if (!IsWindow())
        return;
    // Restarted on each call that gets here, so the delay counts from the pointer's last move. If
    // showDelay is 0 or less as well, no timer starts.
    KillTimer(m_hWnd, c_nTimerShow);
    if (nDelay > 0)
        SetTimer(m_hWnd, c_nTimerShow, static_cast<UINT>(nDelay), nullptr);
}

bool VXToolTipWnd::IsOverOwner(HWND hUnder) const
{
    HWND hOwner = owner.GetHwnd();
    return hUnder && (hUnder == hOwner || ::IsChild(hOwner, hUnder) || ToolTipIsTipWindow(hUnder));
}

// Asked twice for a tip, by Show before the content is fetched and by Display afterwards, because
// pointer and activation can change in between. Without an owner, only the active square counts.
bool VXToolTipWnd::ShouldShow(VXPoint ptCursor) const
{
    HWND hOwner = owner.GetHwnd();
    if (hOwner && !::IsWindow(hOwner))
        return false;
    if (!VXRect::PtInRect(&m_rcActive, ptCursor.x, ptCursor.y))
        return false;
    if (hOwner && !IsOverOwner(WindowFromPoint(ptCursor.ToPOINT())))
        return false;
    // Only while this program is in front (nobody in front counts as this program).
    HWND hForeground = ::GetForegroundWindow();
    if (!hForeground || !hOwner)
        return true;
    DWORD nOwnerProcess = 0;
    DWORD nForegroundProcess = 0;
    GetWindowThreadProcessId(hOwner, &nOwnerProcess);
    GetWindowThreadProcessId(hForeground, &nForegroundProcess);
    return nOwnerProcess == nForegroundProcess;
}

// Returns 1 as soon as a worker has started, although nothing is on the screen yet; otherwise
// returns the result of the layout.
int VXToolTipWnd::Show()
{
    ReleaseWorker();
    if (IsWindow())
        KillTimer(m_hWnd, c_nTimerShow);
    const VXPoint pt = ToolTipCursor();
    if (!m_pSource || !ShouldShow(pt)) {
        Hide();
        return 0;
    }
    // Stored before any content is fetched: Update compares against it while a worker is still
    // busy, and Layout passes it back to the source.
    m_nShownKey = m_pSource->GetKey(pt);
    if (m_pSource->PrepareInBackground()) {
        m_spWorker = VXToolTipWorker::Start(*this, *m_pSource, m_nShownKey);
        return 1;
    }
    const int nResult = Prepare(pt);
    Display(nResult);
    return nResult;
}

void VXToolTipWnd::Refresh()
{
    if (!IsShown() || IsPreparing() || m_pSource->PrepareInBackground())
        return;
    CWString strText;
    VXPaintImage* pImage = nullptr;
    if (!m_pSource->GetContent(m_nShownKey, strText, pImage) || strText.IsEmpty()) {
        Hide();
        return;
    }
    // Compares the source's text before translation, which is what Layout stores.
    if (strText != m_strShownText)
        Display(Layout(ToolTipCursor(), strText, pImage));
}

int VXToolTipWnd::Prepare(VXPoint ptCursor)
{
    CWString strText;
    VXPaintImage* pImage = nullptr;
    if (!m_pSource->GetContent(m_nShownKey, strText, pImage))
        return 0;
    return Layout(ptCursor, strText, pImage);
}

int VXToolTipWnd::Layout(VXPoint ptCursor, const CWString& strText, VXPaintImage* pImage)
{
    // An image without area counts as none; MeasureContent divides by the height.
    if (pImage && (pImage->GetWidth() <= 0 || pImage->GetHeight() <= 0))
        pImage = nullptr;
    if (strText.IsEmpty() && !pImage)
        return 0;
    const CWString strLines = ToolTipTranslateLines(strText);
    HWND hUnder = WindowFromPoint(ptCursor.ToPOINT());
    // The window found here becomes the reference that the poll later compares the pointer with.
    m_refWindowAtCursor = VXWndRef::FromHwnd(hUnder);
    if (owner.GetHwnd() && !IsOverOwner(hUnder))
        return 0;
    VXMonitorList monitors;
    const VXRect rcAnchor = m_pSource->GetAnchorRect(m_nShownKey, ptCursor);
    monitors.SelectByRect(rcAnchor);
    const VXSize size = MeasureContent(strLines, pImage, monitors.GetMonitorRect(false).Height());
    m_strShownText = strText;
    m_rcWindow = monitors.Place(size, rcAnchor);
    m_pSource->AdjustRect(m_nShownKey, m_rcWindow);
    // AdjustRect may have moved the rectangle to another monitor, so the monitor is chosen again.
    // The corrections below shift the rectangle without resizing it: with a bottom limit of 1080,
    // a 120 high tip at y = 1000 moves to 960.
    monitors.SelectByRect(m_rcWindow);
    const VXRect m = monitors.GetMonitorRect(false);
    const int nWidth = m_rcWindow.Width();
    const int nHeight = m_rcWindow.Height();
    if (m_rcWindow.top < m.top)
        m_rcWindow = VXRect::FromOriginSize(m_rcWindow.left, m.top, nWidth, nHeight);
    else if (m_rcWindow.bottom > m.bottom)
        m_rcWindow = VXRect::FromOriginSize(m_rcWindow.left, m.bottom - nHeight, nWidth, nHeight);
    if (m_rcWindow.left < m.left)
        m_rcWindow = VXRect::FromOriginSize(m.left, m_rcWindow.top, nWidth, nHeight);
    else if (m_rcWindow.right > m.right)
        m_rcWindow = VXRect::FromOriginSize(m.right - nWidth, m_rcWindow.top, nWidth, nHeight);
    Render(pImage);
    return 1;
}

VXSize VXToolTipWnd::MeasureContent(const CWString& strText, const VXPaintImage* pImage, int nMonitorHeight)
{
    // A one-pixel bitmap is enough, as only its device context is needed to measure with the font.
    // If it fails, the size is empty.
    VXPaintImage scratch;
    if (!scratch.SetSize(1, 1))
        return VXSize();
    HDC hDC = scratch.GetDC();
    const HGDIOBJ hOldFont = SelectObject(hDC, GetFont());
    int nWidthLimit = kToolTipWideLimit;
    if (widthInChars > 0) {
        SIZE sizeA{};
        GetTextExtentPoint32W(hDC, u"A", 1, &sizeA);
        // The limit is the width of "A" times the character count: 80 characters at 7 pixels allow
        // 560 pixels before a line wraps.
        nWidthLimit = widthInChars * sizeA.cx;
    }
    if (imageAboveText && pImage && pImage->GetWidth() >= nWidthLimit)
        nWidthLimit = pImage->GetWidth();
    m_textBlock = LayoutMarkupBlock(hDC, strText, nWidthLimit);
    SelectObject(hDC, hOldFont);
    const VXSize text = m_textBlock.size;

    m_imageSize = VXSize();
    if (pImage) {
        // Half the monitor's height, as in Place, less the padding: 1080 gives 540 - 12 = 528.
        // With the image on top, a text 40 high takes 46 more with its gap, leaving 482.
        int nImageLimit = nMonitorHeight / 2 - 2 * kToolTipPadding;
        if (imageAboveText)
            nImageLimit -= text.cy + kToolTipImageGap;
        const double dRatio = std::min(static_cast<double>(pImage->GetWidth()) / pImage->GetHeight(),
                                       kToolTipImageMaxRatio);
        int nImageHeight = std::max(0, std::min(pImage->GetHeight(), nImageLimit));
        // With a text 60 high, a 300 x 200 image becomes 60 high and, at its ratio of 1.5, 90
        // wide.
        if (limitImageToText && text.cy > 0 && nImageHeight >= text.cy)
            nImageHeight = text.cy;
        m_imageSize = VXSize(static_cast<int>(nImageHeight * dRatio), nImageHeight);
    }
    const bool bBoth = m_imageSize.cy > 0 && text.cy > 0;
    const int nGap = bBoth ? kToolTipImageGap : 0;
    if (imageAboveText)
        return VXSize(std::max(text.cx, m_imageSize.cx) + 2 * kToolTipPadding,
                      m_imageSize.cy + text.cy + nGap + 2 * kToolTipPadding);
    // A 200 x 60 text beside a 90 x 60 image gives 200 + 90 + 6 + 12 = 308 by 60 + 12 = 72.
    return VXSize(text.cx + m_imageSize.cx + nGap + 2 * kToolTipPadding,
                  std::max(m_imageSize.cy, text.cy) + 2 * kToolTipPadding);
}

void VXToolTipWnd::Render(const VXPaintImage* pImage)
{
    // Dropped first, so a failed Prepare leaves no bitmap of an earlier tip to be painted.
    m_spBitmap.reset();
    const int nWidth = m_rcWindow.Width();
    const int nHeight = m_rcWindow.Height();
    VXDrawContext dc;
    if (!dc.Prepare(nWidth, nHeight))
        return;
    const COLORREF crBack = ToolTipColour(backColor, kToolTipBackColour);
    const COLORREF crBorder = ToolTipColour(borderColor, kToolTipInkColour);
    const COLORREF crText = ToolTipColour(textColor, kToolTipInkColour);
    const COLORREF crLight = ToolTipShade(crBack, kToolTipShade);
    const COLORREF crDark = ToolTipShade(crBack, -kToolTipShade);
    // Light fading to the background over the top half, the background to dark below.
    const int nHalf = std::max(1, nHeight / 2);
    // For a height of 72, row 0 has the light shade, row 36 exactly the background, and the rows
    // after it darken towards row 71.
    for (int y = 0; y < nHeight; ++y) {
        const COLORREF cr = y < nHalf ? ToolTipBlend(crLight, crBack, y, nHalf)
                                      : ToolTipBlend(crBack, crDark, y - nHalf, nHeight - nHalf);
        dc.FillRect(VXRect(0, y, nWidth, y + 1), cr & 0x00FFFFFF);
    }
    dc.DrawLine(0, 0, nWidth, 0, crBorder);
    dc.DrawLine(0, nHeight - 1, nWidth, nHeight - 1, crBorder);
    dc.DrawLine(0, 0, 0, nHeight - 1, crBorder);
    dc.DrawLine(nWidth - 1, 0, nWidth - 1, nHeight - 1, crBorder);

    // The text block at the bottom (image above) or at the right; the image in the rest.
    const VXRect rcContent(kToolTipPadding, kToolTipPadding, nWidth - kToolTipPadding, nHeight - kToolTipPadding);
    VXRect rcText = rcContent;
    VXRect rcImage = rcContent;
    if (imageAboveText) {
        rcText.top = rcContent.bottom - m_textBlock.size.cy;
        rcImage.bottom = rcText.top - kToolTipImageGap;
    } else {
        // For a window 308 wide with a 200 wide text, the content spans 6 to 302, the text starts
        // at 102 and the image area ends at 96, leaving exactly 90 pixels for the image.
        rcText.left = rcContent.right - m_textBlock.size.cx;
        rcImage.right = rcText.left - kToolTipImageGap;
    }
    HDC hDC = dc.GetDC();
    HGDIOBJ hOldFont = SelectObject(hDC, GetFont());
    SetBkMode(hDC, TRANSPARENT);
    SetTextColor(hDC, crText & 0x00FFFFFF);
    DrawMarkupBlock(hDC, m_textBlock, rcText);
    // The earlier font goes back before the image leaves the drawing context, so the tip's font
    // does not stay selected in it.
    SelectObject(hDC, hOldFont);
    if (pImage && m_imageSize.cx > 0 && m_imageSize.cy > 0) {
        const VXRect rcPicture = VXRect::FromOriginSize(rcImage.left + (rcImage.Width() - m_imageSize.cx) / 2,
                                                        rcImage.top + (rcImage.Height() - m_imageSize.cy) / 2,
                                                        m_imageSize.cx, m_imageSize.cy);
        dc.DrawImage(rcPicture, *pImage);
    }
    m_spBitmap = dc.TakeImage();
}

void VXToolTipWnd::Display(int nResult)
{
    ReleaseWorker();
    if (!IsWindow())
        return;
    if (!nResult || !ShouldShow(ToolTipCursor())) {
        Hide();
        return;
    }
    // A hidden tip fades in, while one already visible changes its content at once. The fade takes
    // its picture of the screen before SetWindowPos shows the window, or the tip itself would be
    // in it.
    if (!IsVisible()) {
        m_spFade = std::make_unique<VXPopupAnimation>(m_hWnd, c_nTimerFade);
        HDC hScreen = ::GetDC(nullptr);
        m_spFade->StartFromDC(hScreen, m_rcWindow, c_nFadeMs, VXRect(0, 0, m_rcWindow.Width(), m_rcWindow.Height()));
        ::ReleaseDC(nullptr, hScreen);
    } else {
        m_spFade.reset();
    }
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, m_rcWindow.left, m_rcWindow.top, m_rcWindow.Width(), m_rcWindow.Height(),
                   SWP_NOACTIVATE | SWP_SHOWWINDOW);
    SetTimer(m_hWnd, c_nTimerPoll, kToolTipPollMs, nullptr);
    m_bPollResting = false;
    // Forgets the last polled position, so the poll normally has to find the pointer twice at the
    // same place before it slows down.
    m_ptPolled = VXPoint(-1, -1);
    InvalidateRect(nullptr, false);
    // The auto-hide time starts afresh with each display, also when Refresh puts in a changed
    // text; 0 or less keeps the tip until something else hides it.
    KillTimer(m_hWnd, c_nTimerAutoHide);
    if (autoHideTime > 0)
        SetTimer(m_hWnd, c_nTimerAutoHide, static_cast<UINT>(autoHideTime), nullptr);
}

void VXToolTipWnd::Hide()
{
    // Done even when no tip is visible, which makes Hide cancel a preparation as well.
    ReleaseWorker();
    if (!IsShown())
        return;
    ::ShowWindow(m_hWnd, SW_HIDE);
    KillTimer(m_hWnd, c_nTimerAutoHide);
    KillTimer(m_hWnd, c_nTimerShow);
    KillTimer(m_hWnd, c_nTimerPoll);
    m_bPollResting = false;
    m_refWindowAtCursor.Reset();
    m_spFade.reset();
    m_spBitmap.reset();
    // With no active square, ShouldShow refuses until Update has armed a new one.
    m_rcActive = VXRect();
}

bool VXToolTipWnd::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_MOUSEMOVE)
        Track();
    // False lets the message continue to its window; the tooltip only watches it.
    return false;
}

LRESULT VXToolTipWnd::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // A tip over its item is no target of its own: clicks and drops at that point reach the
    // window under it, as with a transparent tool of the system's tooltips.
    if (nMessage == WM_NCHITTEST)
        return HTTRANSPARENT;
    if (nMessage == WM_MOUSEACTIVATE) {
        // The owner keeps the focus; a destroyed owner is left alone.
        if (HWND hOwner = owner.GetHwnd(); ::IsWindow(hOwner))
            ::SetFocus(hOwner);
        return MA_NOACTIVATE;
    }
    // Held across the base call, since members are still read after it; a handler may also have
    // destroyed the window, hence the IsWindow test below.
    CKeepAlive keep(this);
    const LRESULT nResult = VXWnd::WindowProc(nMessage, wParam, lParam);
    if (passMouseToOwner && nMessage >= WM_MOUSEMOVE && nMessage <= 0x020D && IsWindow()) {
        HWND hOwner = owner.GetHwnd();
        if (::IsWindow(hOwner)) {
            // The casts to short keep the sign: a coordinate of -5 would otherwise arrive as
            // 65531.
            POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            MapWindowPoints(m_hWnd, hOwner, &pt, 1);
            if (::GetFocus() == m_hWnd)
                ::SetFocus(hOwner);
            ::SendMessageW(hOwner, nMessage, wParam, MAKELPARAM(pt.x, pt.y));
        }
        // The owner's handler may have raised another window or hidden the tip, so a tip still
        // shown is put on top again.
        if (IsShown())
            ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    }
    return nResult;
}

void VXToolTipWnd::OnTimer(UINT_PTR nId)
{
    switch (nId) {
    case c_nTimerPoll: {
        if (!IsShown())
            return;
        HWND hReference = m_refWindowAtCursor.GetHwnd() ? m_refWindowAtCursor.GetHwnd() : owner.GetHwnd();
        const VXPoint pt = ToolTipCursor();
        RECT rc{};
        const bool bAlive = ::IsWindow(hReference) && ::GetWindowRect(hReference, &rc);
        const VXRect rcReference(rc);
        const HWND hUnder = WindowFromPoint(pt.ToPOINT());
        // The pointer must be inside the reference window's rectangle and see that window or the
        // tip itself. Crossing to a sibling control therefore hides the tip, even within the same
        // owner.
        const bool bOver = bAlive && VXRect::PtInRect(&rcReference, pt.x, pt.y) &&
                           (hUnder == hReference || hUnder == m_hWnd);
        if (!bOver || (owner.GetHwnd() && !::IsWindow(owner.GetHwnd())) || !ToolTipOwnerInFront(owner.GetHwnd())) {
            Hide();
            return;
        }
        // A pointer resting where it was is looked at once a second (a window may still go
        // under it); its next move brings the quick poll back (Track).
        if (!m_bPollResting && pt == m_ptPolled && hUnder == m_hPolledUnder && rcReference == m_rcPolledReference) {
            SetTimer(m_hWnd, c_nTimerPoll, kToolTipRestingPollMs, nullptr);
            m_bPollResting = true;
        }
        m_ptPolled = pt;
        m_hPolledUnder = hUnder;
        m_rcPolledReference = rcReference;
        return;
    }
    case c_nTimerAutoHide:
        Hide();
        return;
    // Fires once per arming, because Show stops this timer before anything else can return.
    case c_nTimerShow:
        Show();
        return;
    default:
        // The fade gets the first look at other timers and reports whether the timer was its own;
        // the rest go to the base class.
        if (m_spFade && m_spFade->OnTimer(nId))
            return;
        VXWnd::OnTimer(nId);
        return;
    }
}

void VXToolTipWnd::OnPaintDC(PAINTSTRUCT* pPaint)
{
    const VXRect rcClient = GetClientRect();
    // The frame is composed off screen and copied in one go, so the half-drawn fade never reaches
    // the window.
    if (!m_painter.Prepare(rcClient.Width(), rcClient.Height()))
        return;
    m_painter.SaveDC();
    if (m_spBitmap)
        m_spBitmap->CopyRectTo(m_painter.GetDC(), rcClient, 0, 0);
    if (m_spFade)
        m_spFade->DrawFrame(m_painter);
    m_painter.RestoreDC();
    m_painter.CopyToDC(pPaint->hdc, rcClient);
}

void VXToolTipWnd::OnDestroy()
{
    // A worker must not hand its result to a window being destroyed, and the timers and the fade
    // depend on the handle, so all of this precedes the base class's handling.
    ReleaseWorker();
    KillTimer(m_hWnd, c_nTimerAutoHide);
    KillTimer(m_hWnd, c_nTimerShow);
    KillTimer(m_hWnd, c_nTimerPoll);
    m_spFade.reset();
    VXWnd::OnDestroy();
}
