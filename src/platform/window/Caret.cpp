/*
 * Keeps the state of the calling thread's caret: owner window, size, position and how deeply it is
 * hidden. CreateCaret writes the record, and the calls that change or read it afterwards go
 * through CaretLocked, which decides whether the thread has a caret at all. The blink time is
 * separate from the carets, and the state is touched under CWaitLock.
 */
#include "platform/window/Caret.h"

#include "platform/base/Waitable.h"
#include "platform/window/InputState.h"
#include "platform/window/WindowManager.h"

namespace {

// The calling thread's caret when it exists and hWnd (null for any) owns it.
SCaret* CaretLocked(HWND hWnd)
{
    CThreadQueue* pQueue = CThreadQueue::CurrentIfAny();
    if (!pQueue)
        return nullptr;
    SCaret& caret = ThreadInputLocked(*pQueue).caret;
    // A caret whose window is gone counts as none, although its record is still there.
    if (!LiveLocked(caret.hWnd) || (hWnd && hWnd != caret.hWnd))
        return nullptr;
    return &caret;
}

} // namespace

BOOL CreateCaret(HWND hWnd, HBITMAP hBitmap, int nWidth, int nHeight)
{
    auto spQueue = CThreadQueue::ForCurrentThread();
    CWaitLock lock;
    if (!IsOwnThreadLocked(InputManager().FindLocked(hWnd)))
        return FALSE;
    SCaret& caret = ThreadInputLocked(*spQueue).caret;
    // The old caret is overwritten whole. The final 1 is the hide count, so one ShowCaret is
    // enough to make the new caret visible.
    caret = SCaret{hWnd, hBitmap, nWidth > 0 ? nWidth : 1, nHeight > 0 ? nHeight : 1, POINT{0, 0}, 1};
    return TRUE;
}

BOOL DestroyCaret()
{
    CWaitLock lock;
    SCaret* pCaret = CaretLocked(nullptr);
    if (!pCaret)
        return FALSE;
    *pCaret = SCaret{};
    return TRUE;
}

BOOL ShowCaret(HWND hWnd)
{
    CWaitLock lock;
    SCaret* pCaret = CaretLocked(hWnd);
    if (!pCaret)
        return FALSE;
    // The count stops at 0, so surplus shows are not saved up against later hides. After creation
    // and two HideCaret calls it is 3, and three ShowCaret calls bring it back to 0.
    if (pCaret->nHideCount > 0)
        --pCaret->nHideCount;
    return TRUE;
}

BOOL HideCaret(HWND hWnd)
{
    CWaitLock lock;
    SCaret* pCaret = CaretLocked(hWnd);
    if (!pCaret)
        return FALSE;
    ++pCaret->nHideCount;
    return TRUE;
}

BOOL SetCaretPos(int x, int y)
{
    CWaitLock lock;
    SCaret* pCaret = CaretLocked(nullptr);
    if (!pCaret)
        return FALSE;
    pCaret->pt = POINT{x, y};
    return TRUE;
}

BOOL GetCaretPos(POINT* pPoint)
{
    CWaitLock lock;
    SCaret* pCaret = CaretLocked(nullptr);
    if (!pPoint || !pCaret)
        return FALSE;
    *pPoint = pCaret->pt;
    return TRUE;
}

UINT GetCaretBlinkTime()
{
    CWaitLock lock;
    return InputGlobalsLocked().nCaretBlinkTime;
}

BOOL SetCaretBlinkTime(UINT nMilliseconds)
{
    CWaitLock lock;
    // One setting in the input globals rather than one for each caret; the number is stored as
    // given.
    InputGlobalsLocked().nCaretBlinkTime = nMilliseconds;
    return TRUE;
}
