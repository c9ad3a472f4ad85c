// Message loops with idle processing: the thread objects of the class library.

#include "platform/afx/WinThread.h"

#include <cassert>
#include <future>

#include "platform/base/ThreadId.h"

namespace {

// WM_SYSTIMER: the caret's blink timer, no sign of activity.
constexpr UINT kAfxSysTimer = 0x0118;

// Takes one message into msg and hands it on unless it is WM_KICKIDLE or pre-translation takes
// it; false on WM_QUIT.
const MSG*& AfxLastPumped()
{
    thread_local const MSG* t_pMsg = nullptr;
    return t_pMsg;
}

template <class TPreTranslate>
BOOL AfxPumpOne(MSG& msg, TPreTranslate&& fnPreTranslate)
{
    AfxLastPumped() = &msg;
    if (!::GetMessageW(&msg, nullptr, 0, 0))
        return FALSE;
    if (msg.message != WM_KICKIDLE && !fnPreTranslate(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return TRUE;
}

CWinThread*& AfxThreadSlot()
{
    thread_local CWinThread* t_pThread = nullptr;
    return t_pThread;
}

CWinApp*& AfxAppSlot()
{
    static CWinApp* s_pApp = nullptr;
    return s_pApp;
}

} // namespace

CWinThread::CWinThread() = default;

CWinThread::~CWinThread()
{
    if (AfxThreadSlot() == this)
        AfxThreadSlot() = nullptr;
    if (AfxLastPumped() == &m_msgCur)
        AfxLastPumped() = nullptr;
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
}

BOOL CWinThread::CreateThread()
{
    assert(!m_thread.joinable() && "CWinThread::CreateThread: the thread runs already");
    // The object may be gone as soon as the thread ends: decide its fate before it starts.
    const bool bAutoDelete = m_bAutoDelete != FALSE;
    std::promise<void> started;
    auto startedFuture = started.get_future();
    std::thread thread([this, &started] {
        AfxThreadSlot() = this;
        m_nThreadID = ::GetCurrentThreadId();
        // Make the queue now, so that messages posted to the thread from here on arrive.
        MSG msg;
        ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        started.set_value();
        ThreadMain();
    });
    startedFuture.wait();
    if (bAutoDelete)
        thread.detach();
    else
        m_thread = std::move(thread);
    return TRUE;
}

void CWinThread::ThreadMain()
{
    const int nExitCode = InitInstance() ? Run() : ExitInstance();
    (void)nExitCode;
    AfxThreadSlot() = nullptr;
    if (m_bAutoDelete)
        delete this;
}

BOOL CWinThread::InitInstance()
{
    return FALSE;
}

int CWinThread::ExitInstance()
{
    CWnd::DeleteTempMap();
    return static_cast<int>(m_msgCur.wParam);
}

int CWinThread::Run()
{
    if (AfxThreadSlot() == nullptr)
        AfxThreadSlot() = this;
    bool bIdle = true;
    LONG lIdleCount = 0;
    MSG msg;
    for (;;) {
        while (bIdle && !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(lIdleCount++))
                bIdle = false;
        }
        do {
            if (!PumpMessage())
                return ExitInstance();
            if (IsIdleMessage(&m_msgCur)) {
                bIdle = true;
                lIdleCount = 0;
            }
        } while (::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinThread::PumpMessage()
{
    return AfxPumpOne(m_msgCur, [this](MSG* pMsg) { return PreTranslateMessage(pMsg); });
}

BOOL CWinThread::OnIdle(LONG lCount)
{
    // The second idle turn frees the wrappers that the messages before it made.
    if (lCount == 1)
        CWnd::DeleteTempMap();
    return lCount < 1;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg)
{
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
        const bool bSame = pMsg->message == m_nLastMouseMessage && pMsg->pt.x == m_ptLastMouseMove.x &&
                           pMsg->pt.y == m_ptLastMouseMove.y;
        m_nLastMouseMessage = pMsg->message;
        m_ptLastMouseMove = pMsg->pt;
        return !bSame;
    }
    return pMsg->message != WM_PAINT && pMsg->message != kAfxSysTimer;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    const HWND hMain = AfxGetSafeHwnd(m_pMainWnd);
    if (CWnd::WalkPreTranslateTree(hMain, pMsg))
        return TRUE;
    // A message of another top-level window (a dialog owned by the main window) still gives
    // the main window its look.
    if (hMain != nullptr && pMsg->hwnd != nullptr && ::GetAncestor(pMsg->hwnd, GA_ROOT) != hMain)
        return m_pMainWnd->PreTranslateMessage(pMsg);
    return FALSE;
}

BOOL CWinThread::OnCmdMsg(UINT, int)
{
    return FALSE;
}

// ---- The application

CWinApp::CWinApp(LPCWSTR pszAppName) : m_pszAppName(pszAppName)
{
    assert(AfxAppSlot() == nullptr && "CWinApp: there is one application object");
    AfxAppSlot() = this;
    AfxThreadSlot() = this;
    m_nThreadID = ::GetCurrentThreadId();
    m_bAutoDelete = FALSE;
}

CWinApp::~CWinApp()
{
    if (AfxAppSlot() == this)
        AfxAppSlot() = nullptr;
}

CWinThread* AfxGetThread()
{
    return AfxThreadSlot();
}

CWinApp* AfxGetApp()
{
    return AfxAppSlot();
}

CWnd* AfxGetMainWnd()
{
    if (CWinThread* pThread = AfxGetThread(); pThread != nullptr && pThread->m_pMainWnd != nullptr)
        return pThread->m_pMainWnd;
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr ? pApp->m_pMainWnd : nullptr;
}

BOOL AfxPumpMessage()
{
    if (CWinThread* pThread = AfxGetThread())
        return pThread->PumpMessage();
    thread_local MSG t_msgCur{};
    return AfxPumpOne(t_msgCur, [](MSG* pMsg) { return AfxPreTranslateMessage(pMsg); });
}

const MSG* AfxGetCurrentMessage()
{
    return AfxLastPumped();
}

BOOL AfxPreTranslateMessage(MSG* pMsg)
{
    if (CWinThread* pThread = AfxGetThread())
        return pThread->PreTranslateMessage(pMsg);
    return CWnd::WalkPreTranslateTree(nullptr, pMsg);
}
