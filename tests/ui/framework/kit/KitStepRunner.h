#pragma once
// Runs a test's steps from inside a modal loop (a kit menu's or a popup's): each step runs
// from a timer of a hidden window, which the loop only dispatches once the input and posted
// messages before it have been handled, so a step sees the effect of the keys and clicks of
// the step before. The manual clock is moved on by the timer's 10 ms before each step.

#include <deque>
#include <functional>

#include "core/Clock.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"

class CKitStepRunner {
public:
    static constexpr UINT_PTR c_nTimer = 77;
    static constexpr UINT c_nTickMs = 10;

    explicit CKitStepRunner(CManualClock& clock) : m_clock(clock)
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = u"Halvora Kit Step Runner";
        RegisterClassW(&wc);
        m_hWnd = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~CKitStepRunner()
    {
        DestroyWindow(m_hWnd);
        UnregisterClassW(u"Halvora Kit Step Runner", nullptr);
    }
    CKitStepRunner(const CKitStepRunner&) = delete;
    CKitStepRunner& operator=(const CKitStepRunner&) = delete;

    void Add(std::function<void()> fnStep) { m_afnSteps.push_back(std::move(fnStep)); }
    // Arms the first step; call just before entering the loop.
    void Start() { Arm(); }
    bool IsDone() const { return m_afnSteps.empty(); }

private:
    void Arm()
    {
        SetTimer(m_hWnd, c_nTimer, c_nTickMs, nullptr);
        m_clock.Advance(c_nTickMs);
    }
    static LRESULT Proc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
    {
        auto* pRunner = reinterpret_cast<CKitStepRunner*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        if (nMessage != WM_TIMER || wParam != c_nTimer || !pRunner)
            return DefWindowProcW(hWnd, nMessage, wParam, lParam);
        KillTimer(hWnd, c_nTimer);
        if (pRunner->m_afnSteps.empty())
            return 0;
        auto fnStep = std::move(pRunner->m_afnSteps.front());
        pRunner->m_afnSteps.pop_front();
        // The next step is armed first: a step may end the loop, which then leaves it queued.
        if (!pRunner->m_afnSteps.empty())
            pRunner->Arm();
        fnStep();
        return 0;
    }

    CManualClock& m_clock;
    HWND m_hWnd = nullptr;
    std::deque<std::function<void()>> m_afnSteps;
};
