/*
 * Keeps only the first window of the viewer chain; the links below it are held by the viewers,
 * which get their successor from VXSetClipboardViewer. A timer runs while there is a first viewer,
 * and its ticks compare clipboard sequence numbers. The state has no lock, and the timer needs the
 * thread's message loop.
 */
#include "ui/framework/ClipboardChain.h"

#include "platform/window/Clipboard.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "ui/framework/KitMessages.h"

namespace {

constexpr UINT kClipChainPollMs = 250;

HWND g_hClipChainFirst = nullptr;
DWORD g_nClipChainSequence = 0;
UINT_PTR g_nClipChainTimer = 0;

void CALLBACK ClipChainPoll(HWND, UINT, UINT_PTR, DWORD)
{
    VXCheckClipboardChange();
}

void ClipChainUpdateTimer()
{
    // With a null window SetTimer makes a new timer on each call, so the stored id guards against
    // a second one.
    if (g_hClipChainFirst && !g_nClipChainTimer)
        g_nClipChainTimer = SetTimer(nullptr, 0, kClipChainPollMs, ClipChainPoll);
    if (!g_hClipChainFirst && g_nClipChainTimer) {
        KillTimer(nullptr, g_nClipChainTimer);
        g_nClipChainTimer = 0;
    }
}

} // namespace

HWND VXSetClipboardViewer(HWND hWnd)
{
    if (!::IsWindow(hWnd))
        return nullptr;
    HWND hPrevious = g_hClipChainFirst;
    g_hClipChainFirst = hWnd;
    // Taken before the notice below, so the next poll does not report the same contents again.
    g_nClipChainSequence = GetClipboardSequenceNumber();
    ClipChainUpdateTimer();
    ::SendMessageW(hWnd, kVXDrawClipboard, 0, 0);
    return hPrevious;
}

bool VXChangeClipboardChain(HWND hRemove, HWND hNext)
{
    if (!g_hClipChainFirst)
        return false;
    if (hRemove == g_hClipChainFirst) {
        // hNext may be null; the chain is then empty and the timer stops.
        g_hClipChainFirst = hNext;
        ClipChainUpdateTimer();
        return true;
    }
    ::SendMessageW(g_hClipChainFirst, kVXChangeClipboardChain, reinterpret_cast<WPARAM>(hRemove),
                   reinterpret_cast<LPARAM>(hNext));
    return true;
}

HWND VXGetClipboardViewer()
{
    return g_hClipChainFirst;
}

bool VXCheckClipboardChange()
{
    const DWORD nSequence = GetClipboardSequenceNumber();
    if (nSequence == g_nClipChainSequence)
        return false;
    // Stored before sending, so a check made from within the viewer's handler finds no change.
    g_nClipChainSequence = nSequence;
    if (g_hClipChainFirst && !::IsWindow(g_hClipChainFirst)) {
        // A viewer that vanished without leaving: the chain below it is lost with it.
        g_hClipChainFirst = nullptr;
        ClipChainUpdateTimer();
        return false;
    }
    if (g_hClipChainFirst)
        ::SendMessageW(g_hClipChainFirst, kVXDrawClipboard, 0, 0);
    return true;
}
