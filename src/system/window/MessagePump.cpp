#include "system/window/MessagePump.h"

#include <atomic>

#include "platform/window/Message.h"
#include "platform/window/Window.h"

namespace {

std::atomic<PFNPRETRANSLATEMESSAGE> g_pfnPreTranslate{nullptr};

// False when the message was WM_QUIT, which is posted again for the outer loop.
bool HandleRetrieved(MSG& msg)
{
    if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return false;
    }
    if (msg.message != WM_KICKIDLE)
        DispatchOneMessage(msg);
    return true;
}

} // namespace

PFNPRETRANSLATEMESSAGE SetMessagePreTranslator(PFNPRETRANSLATEMESSAGE pfn)
{
    return g_pfnPreTranslate.exchange(pfn);
}

void DispatchOneMessage(MSG& msg)
{
    if (PFNPRETRANSLATEMESSAGE pfn = g_pfnPreTranslate.load(); pfn && pfn(&msg))
        return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

int PumpMessagesUntil(HWND hWnd, const int* pnFlag)
{
    for (;;) {
        if (*pnFlag)
            return *pnFlag;
        if (!IsWindow(hWnd))
            return 0;
        MSG msg;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            WaitMessage();
            continue;
        }
        if (!HandleRetrieved(msg))
            return IsWindow(hWnd) ? *pnFlag : 0;
    }
}

void PumpWindowMessages(UINT nLast, UINT nFirst, HWND hWnd)
{
    const bool bAll = nLast == 0xFFFFFFFF;
    MSG msg;
    while (PeekMessageW(&msg, hWnd, bAll ? 0 : nFirst, bAll ? 0 : nLast, PM_REMOVE)) {
        if (!HandleRetrieved(msg))
            return;
    }
}
