#pragma once
// VXCreateHook: one kit window creation on the calling thread. From Install to Remove it binds
// the pending kit object to the first window the thread creates, before that window's first
// message (a WH_CBT hook on the thread that removes itself once it has bound).
// A handler of the new window may create further kit windows on the same thread: Remove
// restores the outer creation's pending object and hook.
// Thread: any; each Install is removed on its own thread, innermost first.

#include "platform/window/WinUser.h"

class VXWnd;

class VXCreateHook {
public:
    // Install: records the pending object and, with bHook, hooks the calling thread.
    VXCreateHook(VXWnd* pPending, bool bHook);
    // Removes it when that has not been done yet (creation left by an exception).
    ~VXCreateHook();
    VXCreateHook(const VXCreateHook&) = delete;
    VXCreateHook& operator=(const VXCreateHook&) = delete;

    // The object the hook has not bound (no hook, or no window was created); it will not be
    // bound afterwards.
    VXWnd* TakePending();
    // Unhooks when still hooked and restores the outer creation; later calls do nothing.
    void Remove();
    bool IsHooked() const;

private:
    static LRESULT HookProc(int nCode, WPARAM wParam, LPARAM lParam);

    VXWnd* m_pOuterPending = nullptr;
    HHOOK m_hOuterHook = nullptr;
    bool m_bInstalled = false;
};
