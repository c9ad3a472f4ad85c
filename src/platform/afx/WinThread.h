#pragma once
// CWinThread: a thread that runs a message loop with idle processing. Run pumps messages;
// when the queue is empty it calls OnIdle with a count that starts at 0 after each message
// that counts as activity, until OnIdle answers false or a message arrives. PumpMessage takes
// one message, never dispatches WM_KICKIDLE, and offers it to PreTranslateMessage before
// translating and dispatching it. CWinApp is the program's thread object, with its main window.
// Thread: the thread that runs the object (each thread knows its own object: AfxGetThread).

#include <memory>
#include <thread>

#include "platform/afx/Wnd.h"

class CWinThread {
public:
    CWinThread();
    virtual ~CWinThread();
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    // Starts a new thread that calls InitInstance, then Run when it succeeded, then
    // ExitInstance. With m_bAutoDelete the object deletes itself when the thread ends.
    BOOL CreateThread();

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // The message loop; returns ExitInstance's result when WM_QUIT arrives.
    virtual int Run();
    // One message: false when it was WM_QUIT.
    virtual BOOL PumpMessage();
    // Idle work; true to be called again with the next count.
    virtual BOOL OnIdle(LONG lCount);
    // Whether a message ends an idle period (a mouse move that did not move, WM_PAINT do not).
    virtual BOOL IsIdleMessage(MSG* pMsg);
    // The window tree of the message up to the main window, then the main window itself.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // The last stop of command routing.
    virtual BOOL OnCmdMsg(UINT nID, int nCode);

    CWnd* GetMainWnd() const { return m_pMainWnd; }
    DWORD GetThreadId() const { return m_nThreadID; }
    // The message PumpMessage took last.
    const MSG& GetCurrentMessage() const { return m_msgCur; }

    CWnd* m_pMainWnd = nullptr;
    BOOL m_bAutoDelete = TRUE;
    DWORD m_nThreadID = 0;

protected:
    MSG m_msgCur{};

private:
    void ThreadMain();

    std::thread m_thread;
    POINT m_ptLastMouseMove{-1, -1};
    UINT m_nLastMouseMessage = 0;
};

// The program's thread object: made once (usually as a static), it becomes the object of the
// thread that constructs it.
class CWinApp : public CWinThread {
public:
    explicit CWinApp(LPCWSTR pszAppName = nullptr);
    ~CWinApp() override;

    LPCWSTR m_pszAppName = nullptr;
};

// The calling thread's object: the one running there, else null.
CWinThread* AfxGetThread();
// The program's application object, or null.
CWinApp* AfxGetApp();
// The calling thread's main window, else the application's.
CWnd* AfxGetMainWnd();
// One message through the calling thread's object (or a plain pump without one); false on WM_QUIT.
BOOL AfxPumpMessage();
// The message the calling thread's pump took last (null before the first).
const MSG* AfxGetCurrentMessage();
// Pre-translation of the calling thread's object (or the window tree without one).
BOOL AfxPreTranslateMessage(MSG* pMsg);

// Makes a TThread (built from args) and starts it; null when the thread could not start.
template <class TThread, class... TArgs>
TThread* AfxBeginThread(TArgs&&... args)
{
    auto spThread = std::make_unique<TThread>(std::forward<TArgs>(args)...);
    if (!spThread->CreateThread())
        return nullptr;
    return spThread.release();
}
