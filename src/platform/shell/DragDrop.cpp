/*
 * Finds the drop target under the pointer and carries a drag, or a drop that comes from the
 * desktop, to it. A process-wide registry guarded by one mutex maps windows to targets. DoDragDrop
 * puts up a hidden window that holds the capture and a session that remembers the current target,
 * then loops: ask the source, take a message, pass the new point or keys to the target.
 * DropFromDesktop uses the same lookup without a loop. Targets are called with the registry lock
 * free, so they may register or revoke windows meanwhile.
 */
#include "platform/shell/DragDrop.h"

#include <atomic>
#include <map>
#include <mutex>
#include <utility>

#include "platform/com/ClassFactory.h"
#include "platform/shell/DragDropFiles.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"

namespace {

constexpr DWORD kDragAllEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
constexpr const char16_t* kDragTrackerClass = u"Halvora Drag Tracker";

struct SDropTargetRegistry {
    std::mutex mutex;
    std::map<HWND, CComPtr<IDropTarget>> mapTargets;
};

SDropTargetRegistry& DropTargetRegistry()
{
    static SDropTargetRegistry s_registry;
    return s_registry;
}

// The target registered for the window or its nearest ancestor, and that window.
CComPtr<IDropTarget> FindDropTargetWindow(HWND hWnd, HWND& hTargetWnd)
{
    hTargetWnd = nullptr;
    SDropTargetRegistry& registry = DropTargetRegistry();
    for (HWND h = hWnd; h && IsWindow(h); h = GetAncestor(h, GA_PARENT)) {
        // The lock covers one lookup at a time. The returned pointer is copied while it is held,
        // so the caller keeps the target alive even if another call revokes it at once.
        std::lock_guard lock(registry.mutex);
        auto it = registry.mapTargets.find(h);
        if (it != registry.mapTargets.end()) {
            hTargetWnd = h;
            return it->second;
        }
    }
    return nullptr;
}

DWORD DragKeyState()
{
    DWORD grfKeyState = 0;
    const std::pair<BYTE, DWORD> kKeys[] = {{VK_LBUTTON, MK_LBUTTON}, {VK_RBUTTON, MK_RBUTTON},
                                            {VK_MBUTTON, MK_MBUTTON}, {VK_SHIFT, MK_SHIFT},
                                            {VK_CONTROL, MK_CONTROL}, {VK_MENU, MK_ALT}};
    // GetKeyState goes by the messages already taken from the queue, not by the keyboard at this
    // instant, so the result fits the message just read. A negative value means the key is down:
    // left button with Ctrl gives MK_LBUTTON | MK_CONTROL.
    for (const auto& [nKey, nFlag] : kKeys)
        if (GetKeyState(nKey) < 0)
            grfKeyState |= nFlag;
    return grfKeyState;
}

// The screen point of a mouse message; false for other messages.
bool DragMessagePoint(const MSG& msg, POINT& pt)
{
    if (msg.message >= WM_NCMOUSEMOVE && msg.message <= 0x00AD) {
        // Non-client mouse messages already carry screen coordinates; the client ones further down
        // are relative to msg.hwnd and need converting.
        pt = POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
        return true;
    }
    if (msg.message < WM_MOUSEFIRST || msg.message > WM_MOUSELAST)
        return false;
    if (msg.message == WM_MOUSEWHEEL || msg.message == WM_MOUSEHWHEEL)
        return GetCursorPos(&pt) != FALSE;
    pt = POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    return ClientToScreen(msg.hwnd, &pt) != FALSE;
}

// Set while a drag's tracker window holds the capture; losing it ends the drag.
thread_local bool* t_pbDragCaptureLost = nullptr;

LRESULT DragTrackerProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // Only notes the loss; DoDragDrop sees the flag at the top of its loop and cancels there, so
    // no target is called from inside this window procedure.
    if (nMessage == WM_CAPTURECHANGED && t_pbDragCaptureLost)
        *t_pbDragCaptureLost = true;
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

// A hidden window that holds the capture for the length of a drag.
class CDragTracker {
public:
    explicit CDragTracker(bool& bCaptureLost)
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DragTrackerProc;
        wc.lpszClassName = kDragTrackerClass;
        RegisterClassW(&wc); // already there after the first drag
        m_hWnd = CreateWindowExW(WS_EX_TOOLWINDOW, kDragTrackerClass, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                 nullptr, nullptr);
        if (!m_hWnd)
            return;
        SetCapture(m_hWnd);
        t_pbDragCaptureLost = &bCaptureLost;
    }
    ~CDragTracker()
    {
        // Cleared first: releasing the capture or destroying the window below can send
        // WM_CAPTURECHANGED, which would otherwise count our own clean-up as a loss.
        t_pbDragCaptureLost = nullptr;
        if (!m_hWnd)
            return;
        if (GetCapture() == m_hWnd)
            ReleaseCapture();
        DestroyWindow(m_hWnd);
    }
    CDragTracker(const CDragTracker&) = delete;
    CDragTracker& operator=(const CDragTracker&) = delete;

    bool IsTracking() const { return m_hWnd && GetCapture() == m_hWnd; }

private:
    HWND m_hWnd = nullptr;
};

// The target side of one drag: which target the pointer is over and its last answer.
class CDragSession {
public:
    CDragSession(IDataObject* pDataObj, IDropSource* pDropSource, DWORD dwOKEffects)
        : m_pDataObj(pDataObj), m_pDropSource(pDropSource), m_dwOKEffects(dwOKEffects)
    {
    }

    // Brings the target up to date with a point and key state, then tells the source the effect.
    // DoDragDrop calls it once before its loop and again for mouse messages; Retrack repeats it at
    // the same point when only keys changed.
    void Track(POINT pt, DWORD grfKeyState)
    {
        m_pt = pt;
        const POINTL ptl = {pt.x, pt.y};
        HWND hTargetWnd = nullptr;
        CComPtr<IDropTarget> spTarget = FindDropTargetWindow(WindowFromPoint(pt), hTargetWnd);
        DWORD dwEffect = m_dwOKEffects;
        // Windows are compared, not target objects. Moving between two children that both fall
        // back to the same registered parent stays a DragOver, while two windows sharing one
        // target object still get DragLeave and DragEnter.
        if (hTargetWnd != m_hTargetWnd) {
            Leave();
            m_hTargetWnd = hTargetWnd;
            m_spTarget = spTarget;
            if (m_spTarget && FAILED(m_spTarget->DragEnter(m_pDataObj, grfKeyState, ptl, &dwEffect)))
                dwEffect = DROPEFFECT_NONE;
        } else if (m_spTarget && FAILED(m_spTarget->DragOver(grfKeyState, ptl, &dwEffect))) {
            dwEffect = DROPEFFECT_NONE;
        }
        // A target may answer more than was offered. With only copy allowed (1), an answer of move
        // with scroll (0x80000002) becomes 0x80000000, which shows scrolling but counts as no
        // effect in Drop.
        m_dwEffect = m_spTarget ? dwEffect & (m_dwOKEffects | DROPEFFECT_SCROLL) : DROPEFFECT_NONE;
        m_pDropSource->GiveFeedback(m_dwEffect);
    }
    void Retrack(DWORD grfKeyState) { Track(m_pt, grfKeyState); }

    void Leave()
    {
        if (m_spTarget)
            m_spTarget->DragLeave();
        m_spTarget.Reset();
        m_hTargetWnd = nullptr;
        m_dwEffect = DROPEFFECT_NONE;
    }

    DWORD Drop(DWORD grfKeyState)
    {
        if (!m_spTarget)
            return DROPEFFECT_NONE;
        if ((m_dwEffect & ~DROPEFFECT_SCROLL) == DROPEFFECT_NONE) {
            Leave();
            return DROPEFFECT_NONE;
        }
        // Moved out before the call, which leaves the session without a target: Drop ends the
        // visit, and no DragLeave may follow it.
        CComPtr<IDropTarget> spTarget = std::move(m_spTarget);
        m_hTargetWnd = nullptr;
        DWORD dwEffect = m_dwOKEffects;
        const POINTL ptl = {m_pt.x, m_pt.y};
        if (FAILED(spTarget->Drop(m_pDataObj, grfKeyState, ptl, &dwEffect)))
            return DROPEFFECT_NONE;
        return dwEffect & m_dwOKEffects;
    }

private:
    // Borrowed pointers: DoDragDrop holds references to both objects that outlive the session.
    IDataObject* m_pDataObj;
    IDropSource* m_pDropSource;
    const DWORD m_dwOKEffects;
    POINT m_pt = {0, 0};
    HWND m_hTargetWnd = nullptr;
    CComPtr<IDropTarget> m_spTarget;
    DWORD m_dwEffect = DROPEFFECT_NONE;
};

thread_local int t_nOleInitCount = 0;
// Threads whose own count is above zero, not the sum of the calls.
std::atomic<int> g_nOleThreads{0};

} // namespace

// ---- Sources and effects

HRESULT CDropSource::QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState)
{
    if (fEscapePressed)
        return DRAGDROP_S_CANCEL;
    if (!(grfKeyState & (MK_LBUTTON | MK_RBUTTON)))
        return DRAGDROP_S_DROP;
    return S_OK;
}

HRESULT CDropSource::GiveFeedback(DWORD dwEffect)
{
    (void)dwEffect;
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

DWORD StandardDropEffect(DWORD grfKeyState, DWORD dwAllowed, DWORD dwDefault)
{
    const bool bControl = (grfKeyState & MK_CONTROL) != 0;
    const bool bShift = (grfKeyState & MK_SHIFT) != 0;
    if (bControl || bShift) {
        const DWORD dwAsked = bControl && bShift ? DROPEFFECT_LINK : (bControl ? DROPEFFECT_COPY : DROPEFFECT_MOVE);
        // Ctrl+Shift where only copy and move are allowed gives 4 & 3 = 0: the effect asked for by
        // a held key is not replaced by another.
        return dwAsked & dwAllowed;
    }
    // With dwDefault move (2) and copy or link allowed (5), move drops out and copy (1) is
    // answered. Masking with kDragAllEffects keeps a scroll bit in either value out of the result.
    for (const DWORD dwEffect : {dwDefault, DROPEFFECT_COPY, DROPEFFECT_MOVE, DROPEFFECT_LINK})
        if (dwEffect & dwAllowed & kDragAllEffects)
            return dwEffect & dwAllowed & kDragAllEffects;
    return DROPEFFECT_NONE;
}

// ---- Start-up

HRESULT OleInitialize(void* pvReserved)
{
    const HRESULT hr = CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
    if (FAILED(hr))
        return hr;
    // The right side runs only on a thread's first start. If thread A starts twice and B once,
    // g_nOleThreads is 2, and the receiver stays until A has ended twice and B once.
    if (t_nOleInitCount++ == 0 && g_nOleThreads.fetch_add(1) == 0)
        SetDesktopDropReceiver(DropFromDesktop);
    return hr;
}

void OleUninitialize()
{
    assert(t_nOleInitCount > 0 && "OleUninitialize without OleInitialize");
    if (t_nOleInitCount == 0)
        return;
    // Mirrors OleInitialize: fetch_sub returns the value before the change, so 1 means that the
    // last started thread is ending.
    if (--t_nOleInitCount == 0 && g_nOleThreads.fetch_sub(1) == 1)
        SetDesktopDropReceiver({});
    CoUninitialize();
}

// ---- Targets

HRESULT RegisterDragDrop(HWND hWnd, IDropTarget* pDropTarget)
{
    if (!IsWindow(hWnd))
        return DRAGDROP_E_INVALIDHWND;
    if (!pDropTarget)
        return E_INVALIDARG;
    SDropTargetRegistry& registry = DropTargetRegistry();
    CComPtr<IDropTarget> spStale;
    std::lock_guard lock(registry.mutex);
    // Targets of windows that were destroyed without revoking go now.
    for (auto it = registry.mapTargets.begin(); it != registry.mapTargets.end();) {
        if (IsWindow(it->first)) {
            ++it;
            continue;
        }
        it = registry.mapTargets.erase(it);
    }
    if (registry.mapTargets.count(hWnd))
        return DRAGDROP_E_ALREADYREGISTERED;
    registry.mapTargets.emplace(hWnd, CComPtr<IDropTarget>::Share(pDropTarget));
    return S_OK;
}

HRESULT RevokeDragDrop(HWND hWnd)
{
    CComPtr<IDropTarget> spTarget;
    {
        SDropTargetRegistry& registry = DropTargetRegistry();
        std::lock_guard lock(registry.mutex);
        auto it = registry.mapTargets.find(hWnd);
        if (it == registry.mapTargets.end())
            return DRAGDROP_E_NOTREGISTERED;
        spTarget = std::move(it->second);
        registry.mapTargets.erase(it);
    }
    // Released outside the lock: its destructor may register again.
    return S_OK;
}

CComPtr<IDropTarget> FindDropTarget(HWND hWnd)
{
    HWND hTargetWnd = nullptr;
    return FindDropTargetWindow(hWnd, hTargetWnd);
}

// ---- The drag loop

HRESULT DoDragDrop(IDataObject* pDataObj, IDropSource* pDropSource, DWORD dwOKEffects, DWORD* pdwEffect)
{
    if (!pDataObj || !pDropSource || !pdwEffect)
        return E_INVALIDARG;
    *pdwEffect = DROPEFFECT_NONE;
    // References for the length of the drag, whatever the callbacks release.
    const CComPtr<IDataObject> spData = CComPtr<IDataObject>::Share(pDataObj);
    const CComPtr<IDropSource> spSource = CComPtr<IDropSource>::Share(pDropSource);
    bool bCaptureLost = false;
    // bCaptureLost must be declared before the tracker, which keeps a pointer to it until its
    // destructor runs.
    CDragTracker tracker(bCaptureLost);
    if (!tracker.IsTracking())
        return E_UNEXPECTED;
    CDragSession session(pDataObj, pDropSource, dwOKEffects);
    POINT pt = {0, 0};
    GetCursorPos(&pt);
    DWORD grfKeyState = DragKeyState();
    session.Track(pt, grfKeyState);
    bool bEscape = false;
    for (;;) {
        const HRESULT hr = bCaptureLost ? DRAGDROP_S_CANCEL : pDropSource->QueryContinueDrag(bEscape, grfKeyState);
        if (hr == DRAGDROP_S_DROP) {
            *pdwEffect = session.Drop(grfKeyState);
            return DRAGDROP_S_DROP;
        }
        if (hr != S_OK) {
            session.Leave();
            // A failure from the source is reported as a cancel; an unknown success code such as
            // S_FALSE goes to the caller unchanged. *pdwEffect stays DROPEFFECT_NONE in both
            // cases.
            return hr == DRAGDROP_S_CANCEL || FAILED(hr) ? DRAGDROP_S_CANCEL : hr;
        }
        MSG msg;
        const BOOL bGot = GetMessageW(&msg, nullptr, 0, 0);
        if (bGot <= 0) {
            // WM_QUIT ends the drag; the loop above ours gets it again.
            PostQuitMessage(static_cast<int>(msg.wParam));
            session.Leave();
            return DRAGDROP_S_CANCEL;
        }
        if (DragMessagePoint(msg, pt)) {
            // A button release comes through here too: the keys read now lack the button, Track
            // runs once more at the release point, and the next QueryContinueDrag can answer with
            // a drop.
            grfKeyState = DragKeyState();
            session.Track(pt, grfKeyState);
            continue;
        }
        if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
            if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)
                bEscape = true;
            const DWORD grfNew = DragKeyState();
            if (grfNew != grfKeyState) {
                grfKeyState = grfNew;
                session.Retrack(grfKeyState);
            }
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// ---- Drops from the desktop

void DropFromDesktop(const SDesktopDrop& drop)
{
    HWND hWnd = WindowFromPoint(drop.ptScreen);
    if (!hWnd)
        return;
    HWND hTargetWnd = nullptr;
    CComPtr<IDropTarget> spTarget = FindDropTargetWindow(hWnd, hTargetWnd);
    if (spTarget) {
        POINT ptClient = drop.ptScreen;
        ScreenToClient(hTargetWnd, &ptClient);
        CComPtr<CTransferDataSource> spData = MakeRef<CTransferDataSource>();
        if (!drop.aFiles.empty() ? !spData->SetFiles(drop.aFiles, ptClient) : !spData->SetText(drop.strText))
            return;
        const POINTL ptl = {drop.ptScreen.x, drop.ptScreen.y};
        DWORD dwEffect = kDragAllEffects;
        if (FAILED(spTarget->DragEnter(spData.Get(), 0, ptl, &dwEffect)) ||
            (dwEffect & kDragAllEffects) == DROPEFFECT_NONE) {
            spTarget->DragLeave();
            return;
        }
        // DragEnter overwrote dwEffect with its answer, so the full offer is put back before Drop.
        dwEffect = kDragAllEffects;
        spTarget->Drop(spData.Get(), 0, ptl, &dwEffect);
        return;
    }
    if (drop.aFiles.empty())
        return;
    for (HWND h = hWnd; h && IsWindow(h); h = GetAncestor(h, GA_PARENT)) {
        if (!(GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_ACCEPTFILES))
            continue;
        POINT ptClient = drop.ptScreen;
        ScreenToClient(h, &ptClient);
        HDROP hDrop = CreateDropFiles(drop.aFiles, ptClient);
        // A posted block belongs to the receiver, which frees it with DragFinish; when posting
        // fails it is still ours. The search ends at the first accepting window either way.
        if (hDrop && !PostMessageW(h, WM_DROPFILES, reinterpret_cast<WPARAM>(hDrop), 0))
            GlobalFree(hDrop);
        return;
    }
}
