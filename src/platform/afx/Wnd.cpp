// The class library's window object: handle maps, subclassing, routing and reflection.

#include "platform/afx/Wnd.h"

#include <cassert>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/afx/WinThread.h"
#include "platform/base/ThreadId.h"
#include "platform/controls/CommonControls.h"
#include "platform/dialogs/Dialog.h"
#include "platform/gdi/SysColors.h"
#include "platform/window/Cursor.h"
#include "platform/window/Hook.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"

namespace {

// State kept once per thread. mapPermanent does not own its objects, while mapTemporary owns its
// wrappers. A handle is in at most one of the two: FromHandle looks for a permanent object before
// it makes a wrapper, and Attach erases the wrapper when it enters the permanent object.
struct SAfxThreadMaps {
    std::unordered_map<HWND, CWnd*> mapPermanent;
    std::unordered_map<HWND, std::unique_ptr<CWnd>> mapTemporary;
    // The object that CreateEx is binding to the window being made.
    CWnd* pWndInit = nullptr;
    // The message being processed, for Default.
    const MSG* pCurrentMsg = nullptr;
};

SAfxThreadMaps& AfxMaps()
{
    // Thread-local, so the maps need no lock. An object attached on one thread is not found from
    // another.
    thread_local SAfxThreadMaps t_maps;
    return t_maps;
}

// The child whose notice this is, or null when the message does not come from a control.
HWND AfxNoticeSender(HWND hParent, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // The WM_CTLCOLOR messages have consecutive numbers, so one range test covers them. Each
    // carries the control's handle in lParam.
    if (nMessage >= WM_CTLCOLORMSGBOX && nMessage <= WM_CTLCOLORSTATIC)
        return reinterpret_cast<HWND>(lParam);
    switch (nMessage) {
    case WM_HSCROLL:
    case WM_VSCROLL:
        // lParam is null when the window's own scroll bar moved. The result is then null and
        // OnWndMsg passes the message straight to OnMessage.
        return reinterpret_cast<HWND>(lParam);
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
        // wParam is the control's id; 0 stands for a menu.
        return wParam != 0 ? ::GetDlgItem(hParent, static_cast<int>(wParam)) : nullptr;
    default:
        return nullptr;
    }
}

} // namespace

// ---- The handle map

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // Temporary wrappers, and objects whose window is already gone, leave here. Deleting a wrapper
    // therefore does not destroy the window it stood for.
    if (m_hWnd == nullptr || FromHandlePermanent(m_hWnd) != this)
        return;
    // Both values are copied first because Detach, which UnsubclassWindow also ends with, clears
    // them.
    const HWND hWnd = m_hWnd;
    const bool bDestroy = m_bCreatedHere;
    if (m_pfnSuper != nullptr)
        UnsubclassWindow();
    else
        Detach();
    // The object has left the map by now, so the messages sent during destruction can no longer
    // reach it while it is half destroyed.
    if (bDestroy && ::IsWindow(hWnd))
        ::DestroyWindow(hWnd);
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (hWnd == nullptr || !::IsWindow(hWnd))
        return nullptr;
    if (CWnd* pWnd = FromHandlePermanent(hWnd))
        return pWnd;
    // The wrapper only holds the handle. It is not entered in mapPermanent, so it receives no
    // messages. Later calls for the same handle return the same wrapper until DeleteTempMap runs
    // or a permanent object attaches.
    auto& spTemp = AfxMaps().mapTemporary[hWnd];
    if (!spTemp) {
        spTemp = std::make_unique<CWnd>();
        spTemp->m_hWnd = hWnd;
    }
    return spTemp.get();
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    const auto& map = AfxMaps().mapPermanent;
    const auto it = map.find(hWnd);
    return it != map.end() ? it->second : nullptr;
}

void CWnd::DeleteTempMap()
{
    // Wrappers made while the old ones are deleted go in the fresh map.
    auto mapOld = std::move(AfxMaps().mapTemporary);
    // A moved-from map is valid but its contents are unspecified, so it is emptied explicitly.
    AfxMaps().mapTemporary.clear();
    // With a null handle, ~CWnd returns at its first test when mapOld goes out of scope.
    for (auto& [hWnd, spWnd] : mapOld)
        spWnd->m_hWnd = nullptr;
}

BOOL CWnd::Attach(HWND hWnd)
{
    assert(m_hWnd == nullptr && "CWnd::Attach: the object is already attached");
    // The m_hWnd test repeats the assert for builds where asserts are compiled out. A refusal
    // leaves the object and the maps as they were.
    if (hWnd == nullptr || !::IsWindow(hWnd) || FromHandlePermanent(hWnd) != nullptr || m_hWnd != nullptr)
        return FALSE;
    auto& maps = AfxMaps();
    // A temporary wrapper handed out before stays valid but no longer stands for the window.
    if (const auto it = maps.mapTemporary.find(hWnd); it != maps.mapTemporary.end())
        it->second->m_hWnd = nullptr;
    maps.mapTemporary.erase(hWnd);
    maps.mapPermanent[hWnd] = this;
    m_hWnd = hWnd;
    return TRUE;
}

// Leaves the window procedure and m_pfnSuper alone; restoring those is the work of
// UnsubclassWindow.
HWND CWnd::Detach()
{
    const HWND hWnd = m_hWnd;
    if (hWnd != nullptr) {
        auto& map = AfxMaps().mapPermanent;
        // The entry goes only when it names this object, so detaching a temporary wrapper cannot
        // undo another object's binding.
        if (const auto it = map.find(hWnd); it != map.end() && it->second == this)
            map.erase(it);
    }
    m_hWnd = nullptr;
    // The caller now has the window: the destructor will not destroy it.
    m_bCreatedHere = false;
    return hWnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!Attach(hWnd))
        return FALSE;
    // Runs between binding and replacing the procedure. An override can use m_hWnd, while messages
    // still go to the old procedure.
    PreSubclassWindow();
    // Storing AfxWndProc itself as the previous procedure would make DefWindowProc call back into
    // WindowProc without end.
    const auto pfnOld = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // A window already running our procedure keeps the system default below it.
    m_pfnSuper = pfnOld != &AfxWndProc ? pfnOld : nullptr;
    return TRUE;
}

// Fails when the parent has no window, when it has no such control, or when the control already
// has a permanent object.
BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    if (pParent == nullptr || pParent->m_hWnd == nullptr)
        return FALSE;
    const HWND hControl = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
    return hControl != nullptr && SubclassWindow(hControl);
}

HWND CWnd::UnsubclassWindow()
{
    if (m_hWnd == nullptr)
        return nullptr;
    // Without a saved procedure the window gets the system default. If someone else has subclassed
    // the window since, their procedure stays on top; AfxWndProc may still be called below it,
    // finds no object and uses DefWindowProcW.
    const LONG_PTR nPrevious = reinterpret_cast<LONG_PTR>(m_pfnSuper != nullptr ? m_pfnSuper : &DefWindowProcW);
    // Only put the old procedure back when ours is still the one installed.
    if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC)) == &AfxWndProc)
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, nPrevious);
    m_pfnSuper = nullptr;
    return Detach();
}

// ---- Creation

LPCWSTR CWnd::GetDefaultClassName()
{
    static constexpr const char16_t* kAfxClassName = u"AfxWnd";
    static std::once_flag s_registered;
    // Several threads may ask for the class at once. One registers it and the others wait until
    // that is done.
    std::call_once(s_registered, [] {
        WNDCLASSW wc{};
        wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
        // Windows of this class run AfxWndProc from the start, so AfxCreateHook has nothing to
        // replace and m_pfnSuper stays null.
        wc.lpfnWndProc = &AfxWndProc;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // A system colour passed as a class brush is its index plus one, which keeps index 0 apart
        // from a null brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
        wc.lpszClassName = kAfxClassName;
        ::RegisterClassW(&wc);
    });
    return kAfxClassName;
}

// For HCBT_CREATEWND, wParam is the handle of a window that has not had its first message yet.
// Binding here is what lets the object see its own creation messages.
LRESULT AfxCreateHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    auto& maps = AfxMaps();
    if (nCode == HCBT_CREATEWND && maps.pWndInit != nullptr) {
        CWnd* pWnd = maps.pWndInit;
        // Only the first window made belongs to the object; its children are made later.
        maps.pWndInit = nullptr;
        const HWND hWnd = reinterpret_cast<HWND>(wParam);
        if (pWnd->Attach(hWnd)) {
            const auto pfnOld = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hWnd, GWLP_WNDPROC));
            // A window of another class is subclassed on the spot, and its own procedure becomes
            // the default handling. PreSubclassWindow is not called on this path.
            if (pfnOld != &AfxWndProc) {
                ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
                pWnd->m_pfnSuper = pfnOld;
            }
        }
    }
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}

// Creations can nest, for example when a creation handler makes another object's window. The outer
// pending object is kept and put back by the destructor.
CAfxCreateScope::CAfxCreateScope(CWnd* pWnd) : m_pOuterInit(AfxMaps().pWndInit)
{
    AfxMaps().pWndInit = pWnd;
    // The hook covers the current thread only, matching the thread's own pWndInit.
    m_hHook = ::SetWindowsHookExW(WH_CBT, &AfxCreateHook, nullptr, ::GetCurrentThreadId());
}

CAfxCreateScope::~CAfxCreateScope()
{
    ::UnhookWindowsHookEx(m_hHook);
    AfxMaps().pWndInit = m_pOuterInit;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR pszClassName, LPCWSTR pszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    assert(m_hWnd == nullptr && "CWnd::CreateEx: the object already has a window");
    if (m_hWnd != nullptr)
        return FALSE;
    if (pszClassName == nullptr)
        pszClassName = GetDefaultClassName();
    // CreateWindowExW takes one argument for both uses: the control id of a child, or the menu of
    // another window. For a window without WS_CHILD, nID is dropped.
    const HMENU hMenuOrId = (dwStyle & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)) : nullptr;
    HWND hWnd = nullptr;
    {
        // The block removes the hook as soon as CreateWindowExW returns, so windows made later are
        // not bound to this object.
        CAfxCreateScope scope(this);
        hWnd = ::CreateWindowExW(dwExStyle, pszClassName, pszWindowName, dwStyle, rect.left, rect.top,
                                 rect.right - rect.left, rect.bottom - rect.top, AfxGetSafeHwnd(pParentWnd), hMenuOrId,
                                 nullptr, lpParam);
    }
    if (hWnd == nullptr) {
        // A window refused during creation has already left through WM_NCDESTROY.
        if (m_hWnd != nullptr)
            Detach();
        return FALSE;
    }
    assert(m_hWnd == hWnd && "CWnd::CreateEx: the window was not bound to its object");
    // Set only after success. It is what makes the destructor destroy the window; windows taken
    // over by Attach or SubclassWindow are left standing.
    m_bCreatedHere = true;
    return TRUE;
}

BOOL CWnd::Create(LPCWSTR pszClassName, LPCWSTR pszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID)
{
    // WS_CHILD is forced on, so CreateEx treats nID as the control id.
    return CreateEx(0, pszClassName, pszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CWnd::DestroyWindow()
{
    // WM_NCDESTROY arrives inside this call and leads to PostNcDestroy. An object that deletes
    // itself there is gone on return, so callers must not touch it afterwards.
    return m_hWnd != nullptr && ::DestroyWindow(m_hWnd);
}

// ---- Messages

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (pWnd == nullptr)
        return ::DefWindowProcW(hWnd, nMessage, wParam, lParam);
    auto& maps = AfxMaps();
    // Messages nest when a handler sends another one. Each level keeps its message in its own
    // stack frame and puts the outer pointer back, so Default works again in the outer handler and
    // no pointer to a finished frame remains.
    const MSG* const pOuter = maps.pCurrentMsg;
    const MSG msg{hWnd, nMessage, wParam, lParam, 0, {0, 0}};
    maps.pCurrentMsg = &msg;
    const LRESULT nResult = pWnd->WindowProc(nMessage, wParam, lParam);
    maps.pCurrentMsg = pOuter;
    // The map is asked again because the handler may have detached or deleted the object. pWnd is
    // only compared until the map confirms it.
    if (nMessage == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == pWnd)
        pWnd->OnFinalNcDestroy();
    return nResult;
}

void CWnd::OnFinalNcDestroy()
{
    // Unbinding comes first, so m_hWnd is null when PostNcDestroy runs and an object deleting
    // itself there does not go through the window again. Nothing may use the object after that
    // call.
    UnsubclassWindow();
    PostNcDestroy();
}

LRESULT CWnd::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    LRESULT nResult = 0;
    if (!OnWndMsg(nMessage, wParam, lParam, &nResult))
        nResult = DefWindowProc(nMessage, wParam, lParam);
    return nResult;
}

// Needs m_hWnd to be set still, which is why AfxWndProc unbinds only after WindowProc has returned
// from WM_NCDESTROY.
LRESULT CWnd::DefWindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper != nullptr)
        return ::CallWindowProcW(m_pfnSuper, m_hWnd, nMessage, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, nMessage, wParam, lParam);
}

// Repeats the message with the parameters it arrived with, even if the handler changed its copies.
// It goes to DefWindowProc directly, so the handler is not entered again.
LRESULT CWnd::Default()
{
    const MSG* pMsg = AfxMaps().pCurrentMsg;
    assert(pMsg != nullptr && pMsg->hwnd == m_hWnd && "CWnd::Default: called outside the window's own message");
    if (pMsg == nullptr || pMsg->hwnd != m_hWnd)
        return 0;
    return DefWindowProc(pMsg->message, pMsg->wParam, pMsg->lParam);
}

BOOL CWnd::OnWndMsg(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT nResult = 0;
    bool bHandled = false;
    if (nMessage == WM_COMMAND) {
        bHandled = OnCommand(wParam, lParam);
    } else if (nMessage == WM_NOTIFY) {
        // A null lParam has no NMHDR to read, so such a message skips reflection.
        bHandled = lParam != 0 && OnNotify(wParam, lParam, &nResult);
    } else if (const HWND hSender = AfxNoticeSender(m_hWnd, nMessage, wParam, lParam)) {
        bHandled = ReflectToChild(hSender, nMessage, wParam, lParam, &nResult);
    }
    // Commands and notices that nobody took are still offered to this window's own message map.
    if (!bHandled)
        bHandled = OnMessage(nMessage, wParam, lParam, nResult);
    // *pResult is written only when the message was handled. A command taken by OnCommand gives 0.
    if (bHandled && pResult != nullptr)
        *pResult = nResult;
    return bHandled;
}

bool CWnd::OnMessage(UINT, WPARAM, LPARAM, LRESULT&)
{
    return false;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const auto hControl = reinterpret_cast<HWND>(lParam);
    // lParam is the control's handle, and null for menus and accelerators, which go straight to
    // routing.
    if (hControl != nullptr && ReflectToChild(hControl, WM_COMMAND, wParam, lParam, nullptr))
        return TRUE;
    // The low word is the id and the high word the code: 0x03000064 gives id 100 and code 0x300.
    return RouteCommand(LOWORD(wParam), static_cast<int>(HIWORD(wParam)));
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    return ReflectToChild(pHeader->hwndFrom, WM_NOTIFY, wParam, lParam, pResult);
}

BOOL CWnd::OnCmdMsg(UINT, int)
{
    return FALSE;
}

BOOL CWnd::RouteCommand(UINT nID, int nCode)
{
    // Windows without a permanent object are passed over without ending the walk. The style test
    // follows the offer, so the top-level window is asked too before the loop stops.
    for (HWND hWnd = m_hWnd; hWnd != nullptr; hWnd = ::GetParent(hWnd)) {
        CWnd* pWnd = FromHandlePermanent(hWnd);
        if (pWnd != nullptr && pWnd->OnCmdMsg(nID, nCode))
            return TRUE;
        // A dialog's commands are not its owner's.
        if ((::GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD) == 0)
            break;
    }
    CWinThread* pThread = AfxGetThread();
    return pThread != nullptr && pThread->OnCmdMsg(nID, nCode);
}

bool CWnd::ReflectToChild(HWND hWndChild, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // A notice that names this window as its own sender is not reflected; it stays with the normal
    // handling.
    if (hWndChild == m_hWnd)
        return false;
    CWnd* pChild = FromHandlePermanent(hWndChild);
    return pChild != nullptr && pChild->OnChildNotify(nMessage, wParam, lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*)
{
    return FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    // GA_PARENT gives the real parent and not an owner, so the walk does not pass from a dialog to
    // the window owning it. hWndStop is tested after its own offer; if it is not on the path, the
    // walk ends at the top. A thread message has a null hwnd and is offered to nobody.
    for (HWND hWnd = pMsg->hwnd; hWnd != nullptr; hWnd = ::GetAncestor(hWnd, GA_PARENT)) {
        CWnd* pWnd = FromHandlePermanent(hWnd);
        if (pWnd != nullptr && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        if (hWnd == hWndStop)
            break;
    }
    return FALSE;
}

void CWnd::PostNcDestroy()
{
}

// The object must outlive the loop, since its members are read after each message. The result is
// -1 after WM_QUIT, and also when the window vanished without EndModalLoop.
int CWnd::RunModalLoop()
{
    m_bContinueModal = true;
    m_nModalResult = -1;
    while (m_bContinueModal) {
        if (!AfxPumpMessage()) {
            // The exit code travels in wParam of WM_QUIT and is posted on unchanged for the outer
            // loop.
            const MSG* pQuit = AfxGetCurrentMessage();
            ::PostQuitMessage(pQuit != nullptr ? static_cast<int>(pQuit->wParam) : 0);
            m_bContinueModal = false;
            return -1;
        }
        // The window may be gone with its loop still on (destroyed from outside).
        if (m_hWnd == nullptr || !::IsWindow(m_hWnd))
            m_bContinueModal = false;
        // Cancels only a loop that is still running, so a result already set by EndModalLoop is
        // kept.
        if (::IsModalLoopsEndRequested() && m_bContinueModal) {
            m_bContinueModal = false;
            m_nModalResult = IDCANCEL;
        }
    }
    return m_nModalResult;
}

void CWnd::EndModalLoop(int nResult)
{
    // Stored even when no loop runs, but the next RunModalLoop resets it to -1.
    m_nModalResult = nResult;
    if (m_bContinueModal) {
        m_bContinueModal = false;
        // Wake the loop if it waits in GetMessage.
        ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
    }
}

void CWnd::PreSubclassWindow()
{
}

// ---- Common wrappers

LRESULT CWnd::SendMessage(UINT nMessage, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessageW(m_hWnd, nMessage, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT nMessage, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessageW(m_hWnd, nMessage, wParam, lParam);
}

// The result may be a temporary wrapper, so it must not be kept beyond the current message
// handling.
CWnd* CWnd::GetDlgItem(int nID) const
{
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}

int CWnd::GetDlgCtrlID() const
{
    return ::GetDlgCtrlID(m_hWnd);
}

CWnd* CWnd::GetParent() const
{
    return FromHandle(::GetParent(m_hWnd));
}

void CWnd::SetWindowText(LPCWSTR pszText)
{
    ::SetWindowTextW(m_hWnd, pszText != nullptr ? pszText : u"");
}

void CWnd::GetWindowText(CWString& strText) const
{
    // The length excludes the terminator, hence the extra character: a text of 5 needs a buffer of
    // 6. The string is then cut to the number actually copied, which is 0 for an empty text.
    const int nLength = ::GetWindowTextLengthW(m_hWnd);
    char16_t* pBuffer = strText.GetBuffer(nLength + 1);
    const int nCopied = nLength > 0 ? ::GetWindowTextW(m_hWnd, pBuffer, nLength + 1) : 0;
    strText.ReleaseBuffer(nCopied);
}

CWString CWnd::GetWindowText() const
{
    CWString strText;
    GetWindowText(strText);
    return strText;
}

int CWnd::GetWindowTextLength() const
{
    return ::GetWindowTextLengthW(m_hWnd);
}

// Does nothing when there is no such control.
void CWnd::SetDlgItemText(int nID, LPCWSTR pszText)
{
    if (CWnd* pItem = GetDlgItem(nID))
        pItem->SetWindowText(pszText);
}

// An empty result means either an empty text or no such control.
CWString CWnd::GetDlgItemText(int nID) const
{
    CWnd* pItem = GetDlgItem(nID);
    return pItem != nullptr ? pItem->GetWindowText() : CWString();
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    return ::EnableWindow(m_hWnd, bEnable);
}

BOOL CWnd::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd);
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    return ::ShowWindow(m_hWnd, nCmdShow);
}

BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(const RECT& rect, BOOL bRepaint)
{
    // Converts edges to a size: left 10 and right 110 give a width of 100.
    MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // A null pInsertAfter becomes a null handle, which means the top of the Z order unless nFlags
    // holds SWP_NOZORDER.
    return ::SetWindowPos(m_hWnd, AfxGetSafeHwnd(pInsertAfter), x, y, cx, cy, nFlags);
}

void CWnd::GetClientRect(RECT* pRect) const
{
    ::GetClientRect(m_hWnd, pRect);
}

void CWnd::GetWindowRect(RECT* pRect) const
{
    ::GetWindowRect(m_hWnd, pRect);
}

// The rectangle is converted in place as two points, its top-left and bottom-right corners.
void CWnd::ScreenToClient(RECT* pRect) const
{
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(pRect), 2);
}

void CWnd::ClientToScreen(RECT* pRect) const
{
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(pRect), 2);
}

void CWnd::Invalidate(BOOL bErase)
{
    ::InvalidateRect(m_hWnd, nullptr, bErase);
}

void CWnd::InvalidateRect(const RECT* pRect, BOOL bErase)
{
    ::InvalidateRect(m_hWnd, pRect, bErase);
}

void CWnd::UpdateWindow()
{
    ::UpdateWindow(m_hWnd);
}

void CWnd::SetFont(HFONT hFont, BOOL bRedraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(hFont), MAKELPARAM(bRedraw ? 1 : 0, 0));
}

HFONT CWnd::GetFont() const
{
    return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
}

// Returns the window that had the focus before, or null.
CWnd* CWnd::SetFocus()
{
    return FromHandle(::SetFocus(m_hWnd));
}

CWnd* CWnd::GetFocus()
{
    return FromHandle(::GetFocus());
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC pfnTimer)
{
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, pfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    return ::KillTimer(m_hWnd, nIDEvent);
}

DWORD CWnd::GetStyle() const
{
    return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE));
}

DWORD CWnd::GetExStyle() const
{
    return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE));
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    const DWORD dwOld = GetStyle();
    // Removal comes before adding, so a bit in both masks ends up set: old 6, remove 2, add 3
    // gives 7.
    const DWORD dwNew = (dwOld & ~dwRemove) | dwAdd;
    // FALSE means that nothing had to change.
    if (dwNew == dwOld)
        return FALSE;
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(dwNew));
    // Position and size are ignored because of the fixed flags. The call only applies nFlags, such
    // as SWP_FRAMECHANGED to have the frame recalculated.
    if (nFlags != 0)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    const bool bChild = (GetStyle() & WS_CHILD) != 0;
    HWND hCenter = AfxGetSafeHwnd(pAlternateOwner);
    if (hCenter == nullptr)
        hCenter = reinterpret_cast<HWND>(SendMessage(WM_QUERYCENTERWND));
    if (hCenter == nullptr)
        hCenter = bChild ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
    // A hidden or minimised owner is no place to centre on.
    if (hCenter != nullptr && !bChild && (!::IsWindowVisible(hCenter) || ::IsIconic(hCenter)))
        hCenter = nullptr;

    RECT rcWindow{};
    GetWindowRect(&rcWindow);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    ::GetMonitorInfoW(::MonitorFromWindow(hCenter != nullptr ? hCenter : m_hWnd, MONITOR_DEFAULTTONEAREST), &info);
    // rcArea limits where the window may go, and rcCenter is what it is centred on.
    RECT rcArea = info.rcWork;
    RECT rcCenter = rcArea;
    // A child is positioned in its parent's client coordinates, so both rectangles are brought
    // into that system.
    if (bChild) {
        const HWND hParent = ::GetParent(m_hWnd);
        ::GetClientRect(hParent, &rcArea);
        rcCenter = rcArea;
        if (hCenter != nullptr && hCenter != hParent) {
            ::GetWindowRect(hCenter, &rcCenter);
            ::MapWindowPoints(nullptr, hParent, reinterpret_cast<POINT*>(&rcCenter), 2);
        }
    } else if (hCenter != nullptr) {
        ::GetWindowRect(hCenter, &rcCenter);
    }

    const int nWidth = rcWindow.right - rcWindow.left;
    const int nHeight = rcWindow.bottom - rcWindow.top;
    // A window of 400 by 300 over an area from 100,100 to 900,700 has its centre at 500,400 and
    // goes to 300,250.
    int x = (rcCenter.left + rcCenter.right) / 2 - nWidth / 2;
    int y = (rcCenter.top + rcCenter.bottom) / 2 - nHeight / 2;
    // Keep the whole window inside the area when it fits.
    if (x + nWidth > rcArea.right)
        x = rcArea.right - nWidth;
    // The left edge is checked last so that it wins when the window is too wide. With an area of 0
    // to 1000 and a width of 1200, x goes from -100 to -200 and then to 0. The top edge works the
    // same way.
    if (x < rcArea.left)
        x = rcArea.left;
    if (y + nHeight > rcArea.bottom)
        y = rcArea.bottom - nHeight;
    if (y < rcArea.top)
        y = rcArea.top;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
