/*
 * Binds C++ objects to Win32 windows and turns window messages into calls of virtual handlers.
 * RunBound records the message, keeps the object alive and calls WindowProc, which tries the
 * registered message handlers first and leaves the rest to Dispatch. The base handlers mostly end
 * in DefaultProcessing, which hands the recorded message to the previous window procedure. Attach
 * ties an object to a handle, and Subclass, called after it, puts the kit's procedure in front of
 * the window's own. An object that has to go while its handlers run is released through
 * DeleteWhenIdle, which waits for the outermost message to end.
 */
#include "ui/framework/MessageWnd.h"

#include <cassert>

#include "platform/controls/CommonControls.h"
#include "platform/window/Beep.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "ui/framework/HandleMap.h"
#include "ui/framework/PostedPayload.h"
#include "ui/framework/SubclassMap.h"
#include "ui/framework/UserAlert.h"

namespace {

UINT KitLow(WPARAM n)
{
    return static_cast<UINT>(n & 0xFFFF);
}

UINT KitHigh(WPARAM n)
{
    // The mask drops the sign extension of a 64-bit parameter. The result is unsigned: a wheel
    // delta of -120 comes out as 0xFF88, or 65416.
    return static_cast<UINT>((n >> 16) & 0xFFFF);
}

VXWndRef KitRef(uintptr_t nHandle)
{
    return VXWndRef::FromHwnd(reinterpret_cast<HWND>(nHandle));
}

// Kit notifications carry the sender's object pointer in lParam, not its window handle, so the
// sender has to live until the message returns.
VXMessageWnd* KitSender(LPARAM lParam)
{
    return reinterpret_cast<VXMessageWnd*>(lParam);
}

// WM_COMMAND notification codes the dispatcher knows.
constexpr UINT kKitCodeClick = 0;
// Selection changes and accelerators share this code in the high word of WM_COMMAND;
// DispatchCommand therefore calls both handlers for it.
constexpr UINT kKitCodeSelChange = 1;
constexpr UINT kKitCodeDoubleClick = 2;
constexpr UINT kKitCodeKillFocus = 0x200;
constexpr UINT kKitCodeEditChange = 0x300;

// Not owned. Null means that DispatchSetCursor falls back to the desktop alert.
IVXUserAlert* g_pKitUserAlert = nullptr;

class CDesktopUserAlert final : public IVXUserAlert {
public:
    void Beep(UINT nType) override { (void)MessageBeep(nType); }
    void Flash(HWND hWnd, DWORD dwFlags, UINT nCount, DWORD nRate) override
    {
        // The fields go in the order of the Win32 struct, and nRate is the flash interval in
        // milliseconds.
        const FLASHWINFO info{sizeof(FLASHWINFO), hWnd, dwFlags, nCount, nRate};
        (void)FlashWindowEx(&info);
    }
};

} // namespace

IVXUserAlert& DesktopUserAlert()
{
    static CDesktopUserAlert s_alert;
    return s_alert;
}

// Returns the previous alert so the caller can put it back later. The new one has to outlive its
// time here, since only the pointer is kept; null brings the desktop alert back.
IVXUserAlert* SetUserAlert(IVXUserAlert* pAlert)
{
    return std::exchange(g_pKitUserAlert, pAlert);
}

IVXUserAlert* GetUserAlert()
{
    return g_pKitUserAlert;
}

// DefWindowProcW as the previous procedure doubles as the mark for "not subclassed": Unsubclass
// and the destructor both test for it.
VXMessageWnd::VXMessageWnd() : m_pfnPrevWndProc(DefWindowProcW)
{
}

VXMessageWnd::~VXMessageWnd()
{
    assert(m_nBusy == 0 && "a kit object deleted while its handler runs: release it with DeleteWhenIdle");
    // Set first, so a DeleteWhenIdle or ReleaseIfIdle reached during the teardown does nothing
    // instead of deleting the object again.
    m_bDeleting = true;
    // The map never keeps a freed object, and a window that lives on keeps its own procedure.
    if (m_hWnd && KitObjectFromHandle(m_hWnd) == this && m_pfnPrevWndProc != DefWindowProcW && ::IsWindow(m_hWnd))
        Unsubclass();
    UnregisterHandleOf(m_hWnd, this);
}

VXMessageWnd::CKeepAlive::~CKeepAlive()
{
    // Nested messages each hold one count. With a handler that sends its own window a message the
    // count goes 2, 1, 0, and only the last step may free the object, so nothing may touch it
    // afterwards.
    if (--m_pWnd->m_nBusy == 0)
        m_pWnd->ReleaseIfIdle();
}

void VXMessageWnd::ReleaseIfIdle()
{
    if (m_bDeletePending && !m_bDeleting && m_nBusy == 0) {
        // Both flags change before the delete. Messages that the destructor causes pass through
        // CKeepAlive and bring the count back to 0, which would otherwise start a second delete.
        m_bDeletePending = false;
        m_bDeleting = true;
        std::unique_ptr<VXMessageWnd> spSelf(this);
    }
}

// Takes the object out of self-release: from here on DeleteWhenIdle returns at once and a request
// already pending is no longer carried out.
void VXMessageWnd::MarkDeleting()
{
    m_bDeleting = true;
}

// The object must come from new, as it ends in a unique_ptr. With no message running it is gone
// when this returns; inside a handler it lives until the outermost message ends. Null and repeated
// calls are harmless.
void VXMessageWnd::DeleteWhenIdle(VXMessageWnd* pWnd)
{
    if (!pWnd || pWnd->m_bDeleting)
        return;
    pWnd->m_threadChecker.Check();
    pWnd->m_bDeletePending = true;
    pWnd->ReleaseIfIdle();
}

LRESULT VXMessageWnd::RunBound(VXMessageWnd* pWnd, HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    pWnd->m_threadChecker.Check();
    // Kept on the stack because a handler may cause further messages to the same object, and each
    // of them overwrites the recorded message that DefaultProcessing uses.
    const UINT nSavedMsg = pWnd->m_nCurMsg;
    const WPARAM nSavedWParam = pWnd->m_nCurWParam;
    const LPARAM nSavedLParam = pWnd->m_nCurLParam;
    pWnd->m_nCurMsg = nMessage;
    pWnd->m_nCurWParam = wParam;
    pWnd->m_nCurLParam = lParam;
    if (nMessage == WM_NCDESTROY)
        pWnd->m_bNcDestroySeen = true;
    LRESULT nResult;
    {
        // The inner block ends the hold before the payloads are released. pWnd may be freed at its
        // closing brace, so the code below uses only hWnd and the locals.
        CKeepAlive keep(pWnd);
        nResult = pWnd->WindowProc(nMessage, wParam, lParam);
        // Nested messages leave the outer one intact on whichever object now holds the handle.
        if (VXMessageWnd* pNow = KitObjectFromHandle(hWnd)) {
            pNow->m_nCurMsg = nSavedMsg;
            pNow->m_nCurWParam = nSavedWParam;
            pNow->m_nCurLParam = nSavedLParam;
        }
    }
    // Nothing can be delivered to the window any more.
    if (nMessage == WM_NCDESTROY)
        ReleasePostedPayloadsOf(hWnd);
    return nResult;
}

// Changes the binding only and leaves the window's procedure as it is. Unsubclass therefore comes
// before Attach(nullptr), which forgets the saved procedure.
void VXMessageWnd::Attach(HWND hWnd)
{
    if (hWnd == m_hWnd)
        return;
    UnregisterHandleOf(m_hWnd, this);
    m_hWnd = hWnd;
    // The flag belongs to one window, so an object that is reused for another starts afresh.
    m_bNcDestroySeen = false;
    if (hWnd)
        RegisterHandle(hWnd, this);
    else
        m_pfnPrevWndProc = DefWindowProcW;
}

// Needs a live window from Attach. A window that already answers as a kit window is left alone and
// counts as success.
bool VXMessageWnd::Subclass()
{
    if (!::IsWindow(m_hWnd))
        return false;
    if (IsKitWindow(m_hWnd))
        return true;
    auto pfnCurrent = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC));
    if (pfnCurrent != KitWindowProc) {
        // Saved before the switch: once the kit's procedure is in place, the next message may
        // already need the old one for its default processing.
        m_pfnPrevWndProc = pfnCurrent ? pfnCurrent : DefWindowProcW;
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(KitWindowProc));
    }
    return true;
}

// Returns true only if there was a saved procedure to give back. The binding to the handle stays.
bool VXMessageWnd::Unsubclass()
{
    if (m_pfnPrevWndProc == DefWindowProcW || !IsKitWindow(m_hWnd)) {
        m_pfnPrevWndProc = DefWindowProcW;
        return false;
    }
    auto pfnCurrent = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC));
    // Someone else may have subclassed the window after the kit. Writing the old procedure back
    // would then cut that newer one off, so the saved procedure goes into the subclass map under
    // this window, before the member forgets it.
    if (pfnCurrent == KitWindowProc)
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnPrevWndProc));
    else
        CSubclassMap::Get().SetAt(m_hWnd, m_pfnPrevWndProc);
    m_pfnPrevWndProc = DefWindowProcW;
    return true;
}

// Takes posted messages of this one number, for the window and its children, out of the queue
// without handling them. It needs a bound window, because PeekMessageW with a null handle looks at
// all windows of the thread. PeekMessageW also delivers waiting sent messages, so handlers may run
// during the loop.
bool VXMessageWnd::RemovePendingMessages(UINT nMessage, bool bAll)
{
    bool bRemoved = false;
    MSG msg;
    while (::PeekMessageW(&msg, m_hWnd, nMessage, nMessage, PM_REMOVE)) {
        bRemoved = true;
        if (!bAll)
            break;
    }
    return bRemoved;
}

bool VXMessageWnd::PreTranslateMessage(MSG* /*pMsg*/)
{
    return false;
}

// Works on the message that RunBound recorded, not on the arguments a handler received, so a
// changed point or code has no effect here. It is meant to be called while a message is being
// handled.
LRESULT VXMessageWnd::DefaultProcessing()
{
    if (!AllowDefaultProcessing())
        return 0;
    return ::CallWindowProcW(m_pfnPrevWndProc, m_hWnd, m_nCurMsg, m_nCurWParam, m_nCurLParam);
}

// ---- Handler table

void VXMessageWnd::AddCommandHandler(const VXWndRef& refChild, FHandler fnHandler)
{
    HWND hChild = refChild.GetHwnd();
    if (!hChild)
        return;
    // The id is read once, at registration. A child whose id changes later no longer reaches its
    // handler, and of two records with the same id only the first one runs.
    const auto nId = static_cast<UINT>(::GetWindowLongPtrW(hChild, GWLP_ID));
    m_aHandlers.push_back(std::make_unique<SHandlerRecord>(
        SHandlerRecord{EHandlerKind::Command, 0, nId, nullptr, std::move(fnHandler), {}}));
}

void VXMessageWnd::AddNoticeHandler(EHandlerKind eKind, const VXWndRef& refChild, FHandler fnHandler)
{
    if (!refChild.GetValue())
        return;
    // Notices are matched by object, not by id. A child without a kit object gets a null target,
    // which no notice matches because RunNoticeHandler turns a null sender away.
    const VXMessageWnd* pTarget = refChild.GetHwnd() ? KitObjectFromHandle(refChild.GetHwnd()) : nullptr;
    m_aHandlers.push_back(
        std::make_unique<SHandlerRecord>(SHandlerRecord{eKind, 0, 0, pTarget, std::move(fnHandler), {}}));
}

void VXMessageWnd::AddComboHandler(const VXWndRef& refChild, FHandler fnHandler)
{
    AddNoticeHandler(EHandlerKind::Combo, refChild, std::move(fnHandler));
}

void VXMessageWnd::AddEditHandler(const VXWndRef& refChild, FHandler fnHandler)
{
    AddNoticeHandler(EHandlerKind::Edit, refChild, std::move(fnHandler));
}

void VXMessageWnd::AddReportHandler(const VXWndRef& refChild, FHandler fnHandler)
{
    AddNoticeHandler(EHandlerKind::Report, refChild, std::move(fnHandler));
}

void VXMessageWnd::AddMessageHandler(UINT nMessage, FMessageHandler fnHandler)
{
    m_aHandlers.push_back(std::make_unique<SHandlerRecord>(
        SHandlerRecord{EHandlerKind::Message, nMessage, 0, nullptr, {}, std::move(fnHandler)}));
}

void VXMessageWnd::RunRecord(const SHandlerRecord& record)
{
    // The no-argument form wins. Commands and notices have no message words to pass on, so the
    // other form gets zeros.
    if (record.fnNoArgs)
        record.fnNoArgs();
    else if (record.fnWords)
        record.fnWords(0, 0);
}

void VXMessageWnd::RunNoticeHandler(EHandlerKind eKind, const VXMessageWnd* pSender, UINT nCode)
{
    // Only the change code reaches registered handlers; for other codes a class overrides the
    // On...Notify method itself.
    if (nCode != VXN_CHANGED || !pSender)
        return;
    for (const auto& spRecord : m_aHandlers) {
        if (spRecord->eKind == eKind && spRecord->pTarget == pSender) {
            RunRecord(*spRecord);
            // Leaves right after the handler, which may have added records: the loop must not go
            // on with an iterator into a vector that has grown.
            return;
        }
    }
}

LRESULT VXMessageWnd::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // Records are owned one by one, so one that a handler adds never moves the running one.
    for (const auto& spRecord : m_aHandlers) {
        const SHandlerRecord& record = *spRecord;
        if (record.eKind != EHandlerKind::Message || record.nMessage != nMessage)
            continue;
        // A registered handler replaces Dispatch for its message, so neither the virtual handler
        // nor default processing runs unless it calls them. The first record for a message wins.
        if (record.fnWords)
            return record.fnWords(wParam, lParam);
        record.fnNoArgs();
        return 0;
    }
    return Dispatch(nMessage, wParam, lParam);
}

// ---- The dispatcher

LRESULT VXMessageWnd::Dispatch(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // Answered before the m_bAlive test, so the window is recognised as a kit window in either
    // state.
    if (nMessage == WM_VX_ISKITWINDOW)
        return 1;
    // Relies on the notice numbers lying between these two; a new notice outside the range would
    // never reach the inner switch. While m_bAlive is false, notices go on to default processing.
    if (nMessage >= WM_VX_REPORTNOTIFY && nMessage <= WM_VX_PRIVATENOTIFY && m_bAlive) {
        VXMessageWnd* pSender = KitSender(lParam);
        const auto nCode = static_cast<UINT>(wParam);
        switch (nMessage) {
        case WM_VX_REPORTNOTIFY:
            OnReportNotify(pSender, nCode);
            return 1;
        case WM_VX_STEPNOTIFY:
            OnStepNotify(pSender, nCode);
            return 1;
        case WM_VX_COMBONOTIFY:
            OnComboNotify(pSender, nCode);
            return 1;
        case WM_VX_EDITNOTIFY:
            OnEditNotify(pSender, nCode);
            return 1;
        case WM_VX_PRIVATENOTIFY:
            OnPrivateNotify(pSender, nCode);
            return 1;
        default:
            break; // the property text is not dispatched
        }
    }
    // Decoded for every message but meaningful only where lParam holds a position. It is in client
    // coordinates for the client mouse messages and in screen coordinates for hit tests,
    // non-client moves, the wheel and the context menu.
    const VXPoint pt = PointFromLParam(lParam);
    switch (nMessage) {
    case WM_CREATE:
        // -1 makes the window's creation fail.
        if (!OnCreate(reinterpret_cast<CREATESTRUCTW*>(lParam)))
            return -1;
        return DefaultProcessing();
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_NCDESTROY:
        OnNcDestroy();
        return 0;
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), static_cast<int>(KitLow(lParam)), static_cast<int>(KitHigh(lParam)));
        return 0;
    case WM_SHOWWINDOW:
        OnShowWindow(wParam, lParam);
        return 0;
    case WM_TIMER:
        OnTimer(static_cast<UINT_PTR>(wParam));
        return 0;
    case WM_PAINT:
        // True means the handler painted and validated the window itself. If it did neither,
        // Windows would keep sending WM_PAINT; the other path validates through BeginPaint.
        if (!OnPaint()) {
            PAINTSTRUCT ps{};
            if (::BeginPaint(m_hWnd, &ps)) {
                OnPaintDC(&ps);
                ::EndPaint(m_hWnd, &ps);
            }
        }
        return 0;
    case WM_ERASEBKGND:
        return OnEraseBackground(reinterpret_cast<HDC>(wParam));
    case WM_MOUSEMOVE:
        OnMouseMove(pt);
        return 0;
    case WM_MOUSELEAVE:
        OnTrackedMouseLeave();
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(pt);
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(pt);
        return 0;
    case WM_MBUTTONDOWN:
        OnMButtonDown(pt);
        return 0;
    case WM_MBUTTONUP:
        OnMButtonUp(pt);
        return 0;
    case WM_RBUTTONDOWN:
        OnRButtonDown(pt);
        return 0;
    case WM_RBUTTONUP:
        OnRButtonUp(pt);
        return 0;
    case WM_XBUTTONDOWN:
        OnXButtonDown(pt, KitHigh(wParam));
        return 0;
    case WM_XBUTTONUP:
        OnXButtonUp(pt, KitHigh(wParam));
        return 0;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(pt);
        return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
        // Wheel messages bring screen coordinates, unlike the other client mouse messages, so they
        // are converted before the handler sees them. The delta goes on as an unsigned word, and a
        // handler casts it to int16_t to get the direction.
        POINT ptClient = pt.ToPOINT();
        ::ScreenToClient(m_hWnd, &ptClient);
        const VXPoint ptDecoded(ptClient.x, ptClient.y);
        if (nMessage == WM_MOUSEWHEEL)
            OnMouseWheel(KitHigh(wParam), ptDecoded);
        else
            OnMouseHWheel(KitHigh(wParam), ptDecoded);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // The window that gains the capture; the reference is empty when the capture is just
        // released.
        OnCaptureChanged(KitRef(static_cast<uintptr_t>(lParam)));
        return 0;
    case WM_NCHITTEST:
        return OnNcHitTest(pt);
    case WM_NCMOUSEMOVE:
        OnNcMouseMove(pt);
        return 0;
    case WM_KEYDOWN:
        // The low word is the repeat count, the high word the key flags. Bit 30 of lParam, set
        // when the key was already down, becomes 0x4000 in the flags.
        OnKeyDown(static_cast<UINT>(wParam), KitLow(lParam), KitHigh(lParam));
        return 0;
    case WM_KEYUP:
        OnKeyUp(static_cast<UINT>(wParam), KitLow(lParam), KitHigh(lParam));
        return 0;
    case WM_CHAR:
        OnChar(static_cast<UINT>(wParam), KitLow(lParam), KitHigh(lParam));
        return 0;
    case WM_VSCROLL:
        // The thumb position has only 16 bits here; longer ranges need GetScrollInfo. The
        // reference is empty for the window's own scroll bar.
        OnVScroll(KitLow(wParam), KitHigh(wParam), KitRef(static_cast<uintptr_t>(lParam)));
        return 0;
    case WM_HSCROLL:
        OnHScroll(KitLow(wParam), KitHigh(wParam), KitRef(static_cast<uintptr_t>(lParam)));
        return 0;
    case WM_CONTEXTMENU:
        // When the menu is asked for by keyboard, lParam is -1 instead of a position. An unhandled
        // request goes to default processing, which passes it to the parent.
        return OnContextMenu(KitRef(wParam), pt) ? 0 : DefaultProcessing();
    case WM_SETFOCUS:
        OnSetFocus(KitRef(wParam));
        return 0;
    case WM_KILLFOCUS:
        OnKillFocus(KitRef(wParam));
        return 0;
    case WM_ACTIVATEAPP:
        OnActivateApp(wParam, lParam);
        return 0;
    case WM_ACTIVATE:
        OnActivate(KitLow(wParam), KitRef(static_cast<uintptr_t>(lParam)), KitHigh(wParam) != 0);
        return 0;
    case WM_NCACTIVATE:
        return OnNcActivate(wParam != 0);
    case WM_SETCURSOR:
        return DispatchSetCursor(wParam, lParam);
    case WM_GETFONT:
        return OnGetFont();
    case WM_GETMINMAXINFO:
        OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
    case WM_GETDLGCODE:
        return OnGetDlgCode();
    case kVXDrawClipboard:
        OnDrawClipboard();
        return 0;
    case kVXChangeClipboardChain:
        OnChangeCBChain(KitRef(wParam), KitRef(static_cast<uintptr_t>(lParam)));
        return 0;
    case WM_QUERYENDSESSION:
        return OnQueryEndSession();
    case WM_ENDSESSION:
        OnEndSession(wParam != 0);
        return 0;
    case WM_POWERBROADCAST:
        return OnPowerBroadcast(wParam);
    case WM_DEVICECHANGE:
        return OnDeviceChange(wParam, lParam);
    case WM_DISPLAYCHANGE:
        OnDisplayChange(static_cast<UINT>(wParam), KitLow(lParam), KitHigh(lParam));
        return 0;
    case WM_SYSCOLORCHANGE:
        OnSysColorChange();
        return 0;
    case WM_HOTKEY:
        OnHotKey(wParam, lParam);
        return 0;
    case WM_APPCOMMAND:
        return OnAppCommand(wParam, lParam);
    case WM_SYSCOMMAND:
        return OnSysCommand(wParam, lParam);
    case WM_HVCOMMAND:
        return OnHVCommand(wParam, lParam);
    case WM_COMMAND:
        return DispatchCommand(wParam);
    case WM_NOTIFY: {
        auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
        if (!pHeader)
            return 0;
        // Starts at 0, so a notice that OnNotify leaves alone gets the neutral answer.
        LRESULT nResult = 0;
        OnNotify(pHeader->idFrom, pHeader->code, pHeader, &nResult);
        return nResult;
    }
    default:
        return DefaultProcessing();
    }
}

LRESULT VXMessageWnd::DispatchCommand(WPARAM wParam)
{
    // Controls can still send commands while the object is not alive; these are dropped, not
    // passed on.
    if (!m_bAlive)
        return 0;
    const UINT nId = KitLow(wParam);
    switch (KitHigh(wParam)) {
    case kKitCodeClick:
        OnCommand(nId);
        break;
    case kKitCodeSelChange:
        OnSelChangeCommand(nId);
        // An accelerator and a list selection look the same at this point, so overrides of either
        // method tell them apart by the id.
        OnAcceleratorCommand(nId);
        break;
    case kKitCodeDoubleClick:
        OnDoubleClickCommand(nId);
        break;
    case kKitCodeKillFocus:
        OnEditKillFocusCommand(nId);
        break;
    case kKitCodeEditChange:
        OnEditChangeCommand(nId);
        break;
    default:
        break;
    }
    return 0;
}

// A click on a window that a modal popup disables brings the popup forward, or, when it is
// already in front, draws the user's attention to it.
LRESULT VXMessageWnd::DispatchSetCursor(WPARAM wParam, LPARAM lParam)
{
    // Hit codes are signed: HTERROR is -2 and arrives as 0xFFFE, which would read as 65534 without
    // the cast and never match below.
    const int nHitCode = static_cast<int16_t>(lParam & 0xFFFF);
    const UINT nMouseMessage = KitHigh(static_cast<WPARAM>(lParam));
    const bool bButtonDown = nMouseMessage == WM_LBUTTONDOWN || nMouseMessage == WM_MBUTTONDOWN ||
                             nMouseMessage == WM_RBUTTONDOWN;
    // Windows reports HTERROR together with a button press when the window under the pointer is
    // disabled. Everything else is an ordinary cursor request.
    if (nHitCode != HTERROR || !bButtonDown)
        return OnSetCursor(KitRef(wParam), nHitCode, nMouseMessage) ? 1 : DefaultProcessing();
    HWND hPopup = FindLastActivePopup(m_hWnd);
    // Without a popup, or with one that is disabled itself, there is nothing the user could be led
    // to.
    if (!hPopup || !::IsWindowEnabled(hPopup))
        return 0;
    if (hPopup != ::GetForegroundWindow()) {
        ::SetForegroundWindow(hPopup);
        return 0;
    }
    IVXUserAlert& alert = GetUserAlert() ? *GetUserAlert() : DesktopUserAlert();
    alert.Beep(kVXBeepInformation);
    // Three flashes, 150 ms apart.
    alert.Flash(hPopup, kVXFlashAll, 3, 150);
    return 0;
}

// ---- Base handlers

bool VXMessageWnd::OnCreate(CREATESTRUCTW* /*pCreate*/)
{
    return true;
}

void VXMessageWnd::OnDestroy()
{
    // Dispatch returns 0 after the handler, so a subclassed control sees the message only through
    // this call. Overrides call the base, here and in the similar handlers below, or the control
    // misses it.
    DefaultProcessing();
}

void VXMessageWnd::OnClose()
{
    // Closing does not go through default processing. An override that leaves the base out keeps
    // the window open.
    Destroy();
}

void VXMessageWnd::OnNcDestroy()
{
    // Native controls free their own data on this message, so an override that skips the base
    // would leave that data behind.
    DefaultProcessing();
}

void VXMessageWnd::OnSize(UINT, int, int)
{
    DefaultProcessing();
}

void VXMessageWnd::OnShowWindow(WPARAM, LPARAM)
{
    DefaultProcessing();
}

void VXMessageWnd::OnTimer(UINT_PTR)
{
    DefaultProcessing();
}

bool VXMessageWnd::OnPaint()
{
    // False leads to OnPaintDC, which draws nothing in the base. A class around a native control
    // returns true after DefaultProcessing, or the control stays blank.
    return false;
}

void VXMessageWnd::OnPaintDC(PAINTSTRUCT*)
{
}

LRESULT VXMessageWnd::OnEraseBackground(HDC)
{
    return DefaultProcessing();
}

void VXMessageWnd::OnMouseMove(VXPoint)
{
    DefaultProcessing();
}

void VXMessageWnd::OnLButtonDown(VXPoint)
{
    DefaultProcessing();
}

void VXMessageWnd::OnLButtonUp(VXPoint)
{
    DefaultProcessing();
}

void VXMessageWnd::OnMButtonDown(VXPoint)
{
    DefaultProcessing();
}

void VXMessageWnd::OnMButtonUp(VXPoint)
{
    DefaultProcessing();
}

void VXMessageWnd::OnRButtonDown(VXPoint)
{
    DefaultProcessing();
}

void VXMessageWnd::OnRButtonUp(VXPoint)
{
    // DefWindowProcW makes WM_CONTEXTMENU out of this message; without the base call a right click
    // opens no context menu.
    DefaultProcessing();
}

void VXMessageWnd::OnXButtonDown(VXPoint, UINT)
{
    DefaultProcessing();
}

void VXMessageWnd::OnXButtonUp(VXPoint, UINT)
{
    DefaultProcessing();
}

void VXMessageWnd::OnLButtonDblClk(VXPoint)
{
    DefaultProcessing();
}

void VXMessageWnd::OnMouseWheel(UINT, VXPoint)
{
    // DefWindowProcW passes the wheel on to the parent, so an override calls the base for the
    // turns it does not use.
    DefaultProcessing();
}

void VXMessageWnd::OnMouseHWheel(UINT, VXPoint)
{
    DefaultProcessing();
}

void VXMessageWnd::OnCaptureChanged(const VXWndRef&)
{
    DefaultProcessing();
}

LRESULT VXMessageWnd::OnNcHitTest(VXPoint)
{
    return DefaultProcessing();
}

void VXMessageWnd::OnNcMouseMove(VXPoint)
{
    DefaultProcessing();
}

void VXMessageWnd::OnKeyDown(UINT, UINT, UINT)
{
    DefaultProcessing();
}

void VXMessageWnd::OnKeyUp(UINT, UINT, UINT)
{
    DefaultProcessing();
}

void VXMessageWnd::OnChar(UINT, UINT, UINT)
{
    DefaultProcessing();
}

void VXMessageWnd::OnVScroll(UINT, UINT, const VXWndRef&)
{
    DefaultProcessing();
}

void VXMessageWnd::OnHScroll(UINT, UINT, const VXWndRef&)
{
    DefaultProcessing();
}

bool VXMessageWnd::OnContextMenu(const VXWndRef&, VXPoint)
{
    return false;
}

void VXMessageWnd::OnSetFocus(const VXWndRef&)
{
    DefaultProcessing();
}

void VXMessageWnd::OnKillFocus(const VXWndRef&)
{
    DefaultProcessing();
}

void VXMessageWnd::OnActivateApp(WPARAM, LPARAM)
{
    DefaultProcessing();
}

void VXMessageWnd::OnActivate(UINT, const VXWndRef&, bool)
{
    // For a window that is activated and not minimized, DefWindowProcW sets the keyboard focus to
    // it.
    DefaultProcessing();
}

LRESULT VXMessageWnd::OnNcActivate(bool)
{
    return DefaultProcessing();
}

bool VXMessageWnd::OnSetCursor(const VXWndRef&, int, UINT)
{
    // False leaves the cursor to default processing, which asks the parent first and then uses the
    // class cursor.
    return false;
}

LRESULT VXMessageWnd::OnGetFont()
{
    return DefaultProcessing();
}

void VXMessageWnd::OnGetMinMaxInfo(MINMAXINFO*)
{
    // Windows has already filled the struct with its defaults, so an override changes only the
    // limits it cares about.
    DefaultProcessing();
}

LRESULT VXMessageWnd::OnGetDlgCode()
{
    return DefaultProcessing();
}

void VXMessageWnd::OnDrawClipboard()
{
    DefaultProcessing();
}

void VXMessageWnd::OnChangeCBChain(const VXWndRef&, const VXWndRef&)
{
    DefaultProcessing();
}

LRESULT VXMessageWnd::OnQueryEndSession()
{
    // DefWindowProcW answers TRUE, which lets the session end; an override returns 0 to object.
    return DefaultProcessing();
}

void VXMessageWnd::OnEndSession(bool)
{
    DefaultProcessing();
}

LRESULT VXMessageWnd::OnPowerBroadcast(WPARAM)
{
    return DefaultProcessing();
}

LRESULT VXMessageWnd::OnDeviceChange(WPARAM, LPARAM)
{
    return DefaultProcessing();
}

void VXMessageWnd::OnDisplayChange(UINT, UINT, UINT)
{
    DefaultProcessing();
}

void VXMessageWnd::OnSysColorChange()
{
    DefaultProcessing();
}

void VXMessageWnd::OnHotKey(WPARAM, LPARAM)
{
    DefaultProcessing();
}

LRESULT VXMessageWnd::OnAppCommand(WPARAM, LPARAM)
{
    // DefWindowProcW passes the command up to the parent, so an unhandled one can still find a
    // taker.
    return DefaultProcessing();
}

LRESULT VXMessageWnd::OnSysCommand(WPARAM, LPARAM)
{
    return DefaultProcessing();
}

LRESULT VXMessageWnd::OnHVCommand(WPARAM, LPARAM)
{
    // Ends here with 0, unlike its neighbours: the previous procedure does not see this message.
    return 0;
}

// Serves the records of AddCommandHandler. An override has to call the base for ids it does not
// know, or the registered handlers stop running.
void VXMessageWnd::OnCommand(UINT nId)
{
    for (const auto& spRecord : m_aHandlers) {
        if (spRecord->eKind == EHandlerKind::Command && spRecord->nId == nId) {
            RunRecord(*spRecord);
            return;
        }
    }
}

// Empty in the base: accelerators do not reach the command records by themselves, so a class that
// wants them to calls OnCommand from its override.
void VXMessageWnd::OnAcceleratorCommand(UINT)
{
}

void VXMessageWnd::OnDoubleClickCommand(UINT)
{
}

void VXMessageWnd::OnEditChangeCommand(UINT)
{
}

void VXMessageWnd::OnEditKillFocusCommand(UINT)
{
}

void VXMessageWnd::OnSelChangeCommand(UINT)
{
}

// An override sets its answer through the result pointer; the value goes back to the control that
// sent the notice.
void VXMessageWnd::OnNotify(UINT_PTR, UINT, NMHDR*, LRESULT*)
{
}

// As with OnCommand, the registered handlers hang on this base version; the same holds for the
// edit and combo notices.
void VXMessageWnd::OnReportNotify(VXMessageWnd* pSender, UINT nCode)
{
    RunNoticeHandler(EHandlerKind::Report, pSender, nCode);
}

void VXMessageWnd::OnEditNotify(VXMessageWnd* pSender, UINT nCode)
{
    RunNoticeHandler(EHandlerKind::Edit, pSender, nCode);
}

void VXMessageWnd::OnComboNotify(VXMessageWnd* pSender, UINT nCode)
{
    RunNoticeHandler(EHandlerKind::Combo, pSender, nCode);
}

// Private and step notices have no record kind of their own in the table, so only an override can
// receive them.
void VXMessageWnd::OnPrivateNotify(VXMessageWnd*, UINT)
{
}

void VXMessageWnd::OnStepNotify(VXMessageWnd*, UINT)
{
}
