/*
 * Carries command records to the main frame window, either queued with PostMessageW or run at once
 * with SendMessageW. Both pass one gate that needs an open bus and an existing frame; posting also
 * stops once shutdown has begun. An ask-first command is preceded by a sent query with the negated
 * code and goes on only if the reply has the enabled bit.
 */
#include "system/commands/HVCommand.h"

#include <atomic>

#include "platform/window/Message.h"
#include "platform/window/Window.h"

namespace {

std::atomic<HWND> g_hCommandFrame{nullptr};
std::atomic<bool> g_bShutdownStarted{false};
std::atomic<bool (*)()> g_pfnBusOpen{nullptr};

// The frame when a command may travel now.
HWND CommandFrameForCommands()
{
    const HWND hFrame = g_hCommandFrame.load();
    bool (*pfnOpen)() = g_pfnBusOpen.load();
    if (!pfnOpen || !pfnOpen() || !hFrame || !IsWindow(hFrame))
        return nullptr;
    return hFrame;
}

// Queries are excluded because a query that asked first would send a query for itself without end.
bool IsAskFirstCommand(const HVCommand& command)
{
    return command.askFirst && command.code >= 0;
}

} // namespace

HVCommand MakeQueryCommand(const HVCommand& command)
{
    HVCommand query = command;
    if (query.code >= 0)
        query.code = -query.code;
    return query;
}

BOOL PostHVCommand(const HVCommand& command)
{
    if (!CommandFrameForCommands() || g_bShutdownStarted.load())
        return FALSE;
    if (IsAskFirstCommand(command) && !(SendHVCommand(MakeQueryCommand(command)) & kHVQueryEnabled))
        return FALSE;
    // The query above ran handlers that may have closed the bus or destroyed the frame, so the
    // gate is passed again.
    const HWND hFrame = CommandFrameForCommands();
    if (!hFrame)
        return FALSE;
    // The record must outlive this call, hence the heap copy. The 1 in lParam hands it to the
    // receiver; a failed post leaves it here to be deleted.
    auto* pCopy = new HVCommand(command);
    if (PostMessageW(hFrame, WM_HVCOMMAND_RECORD, reinterpret_cast<WPARAM>(pCopy), 1))
        return TRUE;
    delete pCopy;
    return FALSE;
}

LRESULT SendHVCommand(const HVCommand& command)
{
    const HWND hFrame = CommandFrameForCommands();
    if (!hFrame)
        return 0;
    if (IsAskFirstCommand(command)) {
        HVCommand query = MakeQueryCommand(command);
        if (!(SendMessageW(hFrame, WM_HVCOMMAND_RECORD, reinterpret_cast<WPARAM>(&query), 0) & kHVQueryEnabled))
            return 0;
    }
    // A sent message is finished before the call returns, so a local record suffices, and lParam 0
    // tells the receiver not to delete it.
    HVCommand record = command;
    return SendMessageW(hFrame, WM_HVCOMMAND_RECORD, reinterpret_cast<WPARAM>(&record), 0);
}

BOOL PostHVCommandArgs(int nCode, intptr_t nParam, int nTarget, HWND hWithin, int nAskFirst, HWND hExcept)
{
    // The values follow the field order of HVCommand; the fixed 0 is viewsOnly and the last 1 is
    // visibleOnly.
    return PostHVCommand({nCode, nParam, nTarget, hWithin, 0, nAskFirst, hExcept, 1});
}

LRESULT SendHVCommandArgs(int nCode, intptr_t nParam, int nTarget, HWND hWithin, int nAskFirst, HWND hExcept)
{
    return SendHVCommand({nCode, nParam, nTarget, hWithin, 0, nAskFirst, hExcept, 1});
}

void SetCommandFrameWindow(HWND hFrame)
{
    g_hCommandFrame.store(hFrame);
}

HWND GetCommandFrameWindow()
{
    return g_hCommandFrame.load();
}

void SetShutdownStarted(bool bStarted)
{
    g_bShutdownStarted.store(bStarted);
}

bool IsShutdownStarted()
{
    return g_bShutdownStarted.load();
}

void SetCommandBusOpenCheck(bool (*pfnOpen)())
{
    g_pfnBusOpen.store(pfnOpen);
}
