#pragma once
// Shared by the window tests: a fixture that cleans up the thread's windows, timers and
// queue after each test, a test class whose procedure records messages, and helpers.

#include <gtest/gtest.h>

#include <vector>

#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"

struct SRecorded {
    HWND hWnd;
    UINT nMessage;
};

class CWindowTest : public CHalvoraTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A visible or hidden top-level window of the recording class.
    HWND MakeWindow(DWORD dwStyle = WS_OVERLAPPEDWINDOW, HWND hParent = nullptr, DWORD dwExStyle = 0);
    // The recorded messages among those in anWanted, in order.
    std::vector<SRecorded> Recorded(const std::vector<UINT>& anWanted) const;
    void ClearRecorded();
    // Empties the thread's queue without dispatching.
    static void DrainQueue();

    static constexpr const char16_t* kClassName = u"Halvora Test Window";
};
