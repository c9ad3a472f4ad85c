#pragma once
// CWindowManager: the process's window system state: the handle table of windows, the
// class table, the atom table of class names and registered messages, the hidden roots
// (desktop and message root), the backend and the input layer's hooks.
//
// How the rest of platform/window uses it (the input and focus layer included):
// - One lock guards all window-system state: CWaitLock from platform/base (the same lock
//   as the waits, so queues can be waited on with events). Take it with `CWaitLock lock;`
//   for the length of a lookup or change; never call a window procedure, send a message,
//   call the backend or call IWindowInputHooks while holding it.
// - Look a window up from an HWND with FindLocked (lock held; null when the handle is
//   stale or not a window) or Find (takes the lock; a shared_ptr that keeps the object
//   alive while you call out). Windows are CWindowObject (WindowObject.h).
// - Per-thread state is CThreadQueue (ThreadQueue.h): the window's m_spQueue, or
//   CThreadQueue::ForCurrentThread() / FindByThreadId(). Its m_spInputState slot is free
//   for the input layer's per-thread state.
// - Posting: PostMessageW / PostThreadMessageW (Message.h) from any thread; input
//   messages go through PostInputMessage below so they are retrieved after posted ones.
//   Sending: SendMessageW (Message.h) from any thread; it calls directly on the window's
//   thread and waits (serving incoming sends) otherwise.
// - Hooks: CallHookChain (Hook.h) runs a thread's hook chain of any WH_ kind.
// Thread: any, under the rules above.

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/WString.h"
#include "platform/base/SlotTable.h"
#include "platform/window/Backend.h"
#include "platform/window/WindowObject.h"
#include "platform/window/WinUser.h"

// What the input and focus layer plugs into the window core. Every method is called
// on the window's own thread, with no lock held; the defaults do nothing.
class IWindowInputHooks {
public:
    virtual ~IWindowInputHooks() = default;

    // A window became visible; bActivate unless SW_SHOWNA/SW_SHOWNOACTIVATE/SWP_NOACTIVATE.
    virtual void OnWindowShown(HWND hWnd, bool bActivate) { (void)hWnd, (void)bActivate; }
    // A window was hidden (activation and focus may have to move).
    virtual void OnWindowHidden(HWND hWnd) { (void)hWnd; }
    // SetWindowPos without SWP_NOACTIVATE on a visible top-level window.
    virtual void OnActivateRequested(HWND hWnd) { (void)hWnd; }
    // Before WM_DESTROY: focus, capture, activation and carets let go of the window.
    virtual void OnWindowDestroying(HWND hWnd) { (void)hWnd; }
    // EnableWindow changed the window's state.
    virtual void OnWindowEnabled(HWND hWnd, bool bEnabled) { (void)hWnd, (void)bEnabled; }
    // A message was just retrieved with removal (key state follows retrieved input).
    virtual void OnMessageRetrieved(const MSG& msg) { (void)msg; }
    // Where a key taken from this thread's input queue goes: the thread's focus (or active
    // window) as it is when the key is taken, since input before it (a click) may have moved
    // it; null leaves the key where it was routed. The one call made with CWaitLock held: it
    // reads the input layer's state and calls nothing.
    virtual HWND KeyTargetLocked(CThreadQueue& queue)
    {
        (void)queue;
        return nullptr;
    }
    // Defaults of the input messages (WM_SETCURSOR, WM_MOUSEACTIVATE, WM_ACTIVATE, ...).
    // True when handled, with the result in lResult.
    virtual bool DefWindowProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& lResult)
    {
        (void)hWnd, (void)nMessage, (void)wParam, (void)lParam, (void)lResult;
        return false;
    }
    // The cursor position in screen coordinates, stamped on input messages.
    virtual POINT GetCursorPos() { return POINT{0, 0}; }
    // The character TranslateMessage makes of a key-down (0 for none). The default maps
    // unshifted US keys; the input layer answers with the key state and layout.
    virtual WCHAR CharForKey(WPARAM nVirtualKey, LPARAM lKeyData);
};

// Case-insensitive ordering of names (class names, registered message names).
struct SNoCaseLess {
    bool operator()(const CWString& a, const CWString& b) const { return a.CompareNoCase(b) < 0; }
};

class CWindowManager {
public:
    static CWindowManager& Get();

    // ---- Lookups (CWaitLock held)
    CWindowObject* FindLocked(HWND hWnd) const;
    std::shared_ptr<CWindowObject> FindSharedLocked(HWND hWnd) const;
    CWindowObject* DesktopLocked() { return m_spDesktop.get(); }
    CWindowObject* MessageRootLocked() { return m_spMessageRoot.get(); }
    HWND DesktopHandle() const { return m_spDesktop->m_hWnd; }

    // ---- Lookups that take the lock
    std::shared_ptr<CWindowObject> Find(HWND hWnd) const;

    // ---- Geometry (CWaitLock held)
    // Screen position of the window's client origin, and its window rectangle on screen.
    POINT ClientOriginLocked(const CWindowObject* pWnd) const;
    RECT ScreenWindowRectLocked(const CWindowObject* pWnd) const;
    // The window and all its ancestors have WS_VISIBLE.
    bool IsVisibleLocked(const CWindowObject* pWnd) const;
    // The work area of the monitor nearest to a screen rectangle (monitors from the backend).
    RECT WorkAreaForRect(const RECT& rcScreen);
    RECT MonitorRectForRect(const RECT& rcScreen);

    // ---- Classes and atoms (CWaitLock held)
    std::shared_ptr<CWindowClass> FindClassLocked(LPCWSTR pszClassOrAtom) const;
    // The atom of a name (created when bCreate), or 0.
    ATOM AtomForNameLocked(const CWString& strName, bool bCreate);
    CWString AtomNameLocked(ATOM nAtom) const;
    // False when a class with the atom exists / does not exist.
    bool AddClassLocked(std::shared_ptr<CWindowClass> spClass);
    bool RemoveClassLocked(ATOM nAtom);

    // ---- Backend and input hooks (set up before windows exist; tests may swap them)
    IWindowBackend& Backend() { return *m_spBackend; }
    // Installs a backend; returns the previous one. Null restores a fresh headless one.
    std::unique_ptr<IWindowBackend> InstallBackend(std::unique_ptr<IWindowBackend> spBackend);
    IWindowInputHooks& InputHooks() { return *m_pInputHooks; }
    // Null restores the input layer. The hooks object must outlive its installation.
    void SetInputHooks(IWindowInputHooks* pHooks);

    // ---- Table maintenance (CWaitLock held)
    HWND InsertLocked(std::shared_ptr<CWindowObject> spWnd);
    void RemoveLocked(HWND hWnd);
    // Live windows created by a thread (for its exit clean-up).
    std::vector<HWND> WindowsOfThreadLocked(DWORD dwThreadId) const;

    // Whether anyone looks at the windows' pixels: the SDL display, a headless desktop that
    // tests or snapshots read. A desktop nobody sees paints nothing (ThreadQueue.h holds
    // painting); seen again, windows paint what became invalid meanwhile. Seen at the start.
    void SetDesktopSeen(bool bSeen);
    bool IsDesktopSeen() const;

    // Posts a mouse or keyboard message to the queue of the window's thread; it is
    // retrieved after posted messages, with the event's time when the device told it. False
    // when hWnd is not a window.
    bool PostInputMessage(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam,
                          std::optional<uint64_t> nEventTick = {});

private:
    CWindowManager();

    std::shared_ptr<CWindowObject> MakeRoot(EWindowRoot eRoot, const char16_t* pszClass);

    CSlotTable<CWindowObject> m_table;
    std::shared_ptr<CWindowObject> m_spDesktop;
    std::shared_ptr<CWindowObject> m_spMessageRoot;

    std::map<CWString, ATOM, SNoCaseLess> m_mapAtoms;
    std::vector<CWString> m_astrAtomNames; // index = atom - kFirstRegisteredMessage
    std::map<ATOM, std::shared_ptr<CWindowClass>> m_mapClasses;

    std::unique_ptr<IWindowBackend> m_spBackend;
    IWindowInputHooks* m_pInputHooks = nullptr;
};
