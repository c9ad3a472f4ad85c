/*
 * Lets one instance run per mutex name and passes a later start's command line and mode to it. The
 * later start sends both texts over string channels, then polls until a shared counter moves, the
 * mutex becomes free or the time is up. In the running instance, a message-only window parses the
 * mode and posts it to the frame, whose handler counts the launch and brings up the window;
 * command lines go to the frame directly. Both sides rely on the same channel and block names, and
 * on the command receiver being created before the mode receiver.
 */
#include "app/startup/SingleInstance.h"

#include <atomic>
#include <cerrno>

#include "app/startup/CommandLineFiles.h"
#include "platform/base/Event.h"
#include "platform/base/Time.h"
#include "platform/base/Wait.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/folders/Folders.h"
#include "system/ipc/FileCommand.h"
#include "system/ipc/PostString.h"
#include "system/ipc/SharedMemoryName.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

constexpr char16_t kSingleInstanceBlockName[] = u"Vantrel Second Instance Launch Handled";
constexpr char16_t kSingleInstanceReceiverClass[] = u"Halvora Second Instance Receiver";

// The counter is a plain integer in memory shared by several processes, so each access goes
// through an atomic view of it.
std::atomic_ref<uint32_t> SingleInstanceFlag(uint32_t* pHandled)
{
    return std::atomic_ref<uint32_t>(*pHandled);
}

// What a second start hands over, each text once its receiver listens. The command line goes
// first: the running instance carries it out before the mode's confirmation ends the wait.
struct SSecondInstanceTexts {
    CWString strCommandLine;
    int nMode = kUIModeUnset;
    // Means settled, not delivered: it is also set for an empty command line and for a refused
    // one.
    bool bCommandSent = false;
    // The running instance took the command line: it is carried out there, never again here.
    bool bCommandTaken = false;
    // Set by any result other than NoReceiver, so a refused mode is not sent again either; the
    // wait then runs on without a confirmation for it.
    bool bModeSent = false;

    // Can be called on each poll: what is settled is skipped, and what found no receiver is tried
    // again. The mode is held back until the command line is settled.
    void SendWhatIsTaken()
    {
        if (!bCommandSent) {
            // An empty command line counts as taken without a send, so that the mode can follow at
            // once.
            auto eResult = strCommandLine.IsEmpty() ? CPostString::ESendResult::Taken
                                                    : CPostString::Send(GetFileCommandChannelName(), strCommandLine);
            if (eResult == CPostString::ESendResult::NoReceiver) {
                // With neither receiver listening, the running instance is still starting, and the
                // next poll tries again.
                if (!CPostString::IsReceiverRunning(GetSecondInstanceChannelName()))
                    return;
                // The mode's receiver is made after the command's, so the command's listens now
                // unless the running instance has none: both may have come since the first try.
                eResult = CPostString::Send(GetFileCommandChannelName(), strCommandLine);
                // Treated as refused so that the wait does not hang on a receiver that will not
                // come; the mode still goes out.
                if (eResult == CPostString::ESendResult::NoReceiver)
                    eResult = CPostString::ESendResult::Refused;
            }
            bCommandSent = true;
            // Stays false for an empty command line: nothing was carried out elsewhere, so this
            // start may still become the only instance.
            bCommandTaken = eResult == CPostString::ESendResult::Taken && !strCommandLine.IsEmpty();
            if (eResult == CPostString::ESendResult::Refused)
                ReportCommandLineProblem(u"the running instance did not take the command line: " + strCommandLine);
        }
        if (!bModeSent)
            bModeSent = CPostString::Send(GetSecondInstanceChannelName(), FormatHandOverMode(nMode)) !=
                        CPostString::ESendResult::NoReceiver;
    }
};

} // namespace

// ---- the mutex

CInstanceMutex::~CInstanceMutex()
{
    Reset();
}

// Only the holder removes the block, and does so before the release. After it, a new holder's
// second starts could already be using a block of the same name, which would then be removed under
// them.
void CInstanceMutex::Reset()
{
    // The running instance's second starts share the launch-handled block: it goes with it.
    if (m_mutex.IsHeld()) {
        CLaunchHandledBlock block;
        if (block.Map(false))
            block.Unmap(true);
    }
    m_mutex.Release();
    m_nLastError = 0;
}

CWString GetInstanceMutexName()
{
    return CWString(kProductKeyName);
}

void CreateInstanceMutex(const CWString& strName, CInstanceMutex& mutex)
{
    // Lets go of any earlier hold first, so the same object can be tried again on each poll.
    mutex.Reset();
    // Every result other than 1 is read as another instance, a failed attempt included.
    if (mutex.m_mutex.Acquire(strName, 0, nullptr) != 1)
        mutex.m_nLastError = ERROR_ALREADY_EXISTS;
}

bool IsAnotherInstance(const CInstanceMutex& mutex)
{
    // Reset leaves the error at 0, so this answers false until CreateInstanceMutex has tried.
    return mutex.GetLastError() == ERROR_ALREADY_EXISTS || mutex.GetLastError() == ERROR_ACCESS_DENIED;
}

// ---- the launch-handled block

std::string GetLaunchHandledBlockName()
{
    return GetUserSharedMemoryName(kSingleInstanceBlockName);
}

CLaunchHandledBlock::~CLaunchHandledBlock()
{
    // Only drops this process's view; the block stays for the others that wait on it.
    Unmap(false);
}

bool CLaunchHandledBlock::Map(bool bCreate)
{
    // Without bCreate the call fails when no block exists, which is normal while no second start
    // has made one.
    const auto eOpen = bCreate ? CSharedMemoryMapping::EOpen::OpenOrCreate : CSharedMemoryMapping::EOpen::OpenExisting;
    return m_mapping.Map(GetLaunchHandledBlockName(), sizeof(uint32_t), eOpen);
}

void CLaunchHandledBlock::Unmap(bool bRemove)
{
    m_mapping.Unmap(bRemove);
}

DWORD CLaunchHandledBlock::GetHandled() const
{
    // Reads 0 when unmapped. Both readings in CheckSecondInstance are then 0, so no confirmation
    // is ever seen there.
    return IsMapped() ? SingleInstanceFlag(static_cast<uint32_t*>(m_mapping.GetView())).load() : 0;
}

void CLaunchHandledBlock::SetHandled(DWORD nHandled)
{
    if (IsMapped())
        SingleInstanceFlag(static_cast<uint32_t*>(m_mapping.GetView())).store(nHandled);
}

void CLaunchHandledBlock::CountHandled()
{
    // An atomic add, so launches handled close together are all counted. Waiters test for a
    // changed value, not a larger one, so wrapping past the top does no harm.
    if (IsMapped())
        SingleInstanceFlag(static_cast<uint32_t*>(m_mapping.GetView())).fetch_add(1);
}

// ---- the second start

CWString GetSecondInstanceChannelName()
{
    return CWString(kProductKeyName) + u" Second Instance IPC";
}

CWString FormatHandOverMode(int nMode)
{
    return CWString::FormatNew(u"%d", nMode);
}

// Accepts plain decimal digits with an optional minus sign, and leaves nMode untouched when it
// refuses.
bool ParseHandOverMode(const CWString& strText, int& nMode)
{
    const int nLength = strText.GetLength();
    // Eleven characters fit the longest valid text, "-2147483648", and also keep the sum below far
    // inside 64 bits.
    if (nLength == 0 || nLength > 11)
        return false;
    const bool bNegative = strText[0] == u'-';
    if (bNegative && nLength == 1)
        return false;
    int64_t nValue = 0;
    for (int i = bNegative ? 1 : 0; i < nLength; ++i) {
        if (strText[i] < u'0' || strText[i] > u'9')
            return false;
        nValue = nValue * 10 + (strText[i] - u'0');
    }
    nValue = bNegative ? -nValue : nValue;
    // "2147483648" passes the length test with ten characters but is one above the largest int, so
    // it is refused here.
    if (nValue < INT32_MIN || nValue > INT32_MAX)
        return false;
    nMode = static_cast<int>(nValue);
    return true;
}

void ShowSecondInstanceProblem()
{
    const CWString strKey(kProductKeyName);
    const CWString strCaption = CWString::FormatNew(Translate(u"Problem Running %s").GetString(), strKey);
    CWString strText =
        Translate(u"%s is running, but there may be a problem.  Possible causes:\r\n\r\n") +
        Translate(u"1.  The program is also running under a different user account.\r\n") +
        Translate(u"2.  %s and Quillon are both in Windows Startup.  You must remove one.\r\n") +
        Translate(u"3.  The program is not responding for an unknown reason.\r\n\r\n") +
        Translate(u"Please try rebooting the computer.  Verify that no other user accounts are running the program.");
    // The parts are joined before formatting, so the translations together must keep exactly two
    // %s, both filled with the product key name.
    strText = CWString::FormatNew(strText.GetString(), strKey, strKey);
    ShowMessageBox(strText, strCaption, CWString());
}

// Tries to become the first instance, and otherwise hands over and waits. When the result is
// FirstInstance or BecameOnlyInstance, the caller's mutex object holds the mutex.
ESecondInstanceOutcome CheckSecondInstance(CInstanceMutex& mutex, int nRequestedMode, const CWString& strCommandLine)
{
    const CWString strName = GetInstanceMutexName();
    CreateInstanceMutex(strName, mutex);
    if (!IsAnotherInstance(mutex))
        return ESecondInstanceOutcome::FirstInstance;

    // Without the block there is no confirmation to read: the wait then ends only when the
    // running instance goes or the time is up. Other second starts may wait on the same block
    // at the same time: it counts the launches handled, and is never reset or removed here.
    CLaunchHandledBlock block;
    (void)block.Map(true);
    // Read before anything is sent, since a quick confirmation would otherwise be missed. If it is
    // 4 here, the wait ends once the counter reads anything else, such as 5.
    const DWORD nHandledBefore = block.GetHandled();

    // The running instance's receivers stand for its main frame: while none listens (it is
    // still starting), nothing is sent yet.
    SSecondInstanceTexts texts{strCommandLine, nRequestedMode};
    texts.SendWhatIsTaken();

    // Waited for on the program's clock, so that tests can move it.
    HANDLE hNever = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const DWORD nStart = GetTickCount();
    bool bTimedOut = false;
    // A launch handled after this start's mode went is this start's, or one queued before it.
    while (!texts.bModeSent || block.GetHandled() == nHandledBefore) {
        if (!texts.bModeSent)
            texts.SendWhatIsTaken();
        // Each poll also tries to take the mutex. Success means the running instance has gone, and
        // this process holds its place from that moment.
        CreateInstanceMutex(strName, mutex);
        if (!IsAnotherInstance(mutex))
            break;
        // The unsigned difference survives the wrap of the tick counter: from 0xFFFFFFF0 to 0x10
        // gives 32 ms. The test follows the mutex attempt, so an instance that has just gone wins
        // over the timeout.
        if (GetTickCount() - nStart > kSecondInstanceTimeoutMs) {
            bTimedOut = true;
            break;
        }
        // Nothing sets this event, so the call is simply a pause between polls.
        WaitForSingleObject(hNever, kSecondInstancePollMs);
    }
    CloseHandle(hNever);

    const bool bAnother = IsAnotherInstance(mutex);
    // The block stays, because other second starts may still be waiting on it.
    block.Unmap(false);
    // An instance that ended after taking the command line (a "/StopRecord" ends it) handed over.
    if (!bAnother)
        return texts.bCommandTaken ? ESecondInstanceOutcome::HandedOver : ESecondInstanceOutcome::BecameOnlyInstance;
    if (bTimedOut) {
        ShowSecondInstanceProblem();
        return ESecondInstanceOutcome::Problem;
    }
    return ESecondInstanceOutcome::HandedOver;
}

// ---- the running instance

void HandleSecondInstanceLaunched(int nMode, ISecondInstanceHost& host)
{
    // Returns without counting, so the second start keeps polling until this instance releases the
    // mutex, and can then take over.
    if (host.IsShuttingDown())
        return;
    CLaunchHandledBlock block;
    // Counted before the window work, so the second start need not wait for the views to appear.
    // The block is only opened, since the waiting start creates it.
    if (block.Map(false))
        block.CountHandled();
    if (host.GetUIMode() == kUIModeHidden) {
        host.ShowStartupViews();
        // A hidden program has no mode worth returning to, so an unset request takes the start-up
        // setting; a mode asked for explicitly is kept.
        if (nMode == kUIModeUnset)
            nMode = host.GetStartupModeSetting();
    }
    if (nMode != kUIModeUnset) {
        // When the mode change reports false, the window is still brought back, so the launch has
        // a visible effect.
        if (!host.SetUIMode(nMode))
            host.RestoreWindow();
    } else {
        host.RestoreWindow();
    }
    block.Unmap(false);
}

struct CInstanceReceivers::CImpl {
    CPostString handOver;
    CPostString fileCommands;
    HWND hHandOverWindow = nullptr;
    // The frame is borrowed: Destroy ends only the hand-over window.
    HWND hFrame = nullptr;
};

namespace {

// The window procedure gets no object of its own, so it finds the receivers here; this limits a
// process to one hand-over receiver.
CInstanceReceivers::CImpl* g_pSingleInstanceReceivers = nullptr;

LRESULT SingleInstanceReceiverProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // Also covers the messages sent while the window is being created, when the pointer is not set
    // yet.
    if (nMessage != kPostStringMessage || !g_pSingleInstanceReceivers)
        return DefWindowProcW(hWnd, nMessage, wParam, lParam);
    const CWString strText = g_pSingleInstanceReceivers->handOver.ReceiveAll(nMessage, wParam, lParam);
    int nMode = kUIModeUnset;
    if (!ParseHandOverMode(strText, nMode)) {
        // Refused text is not counted as a handled launch, so its sender gets no confirmation.
        LogLine(eLogGeneral, u"CInstanceReceivers", u"Refused hand-over text");
        return 0;
    }
    // Posted, so the launch is handled later from the frame's message queue and not inside the
    // receive. A sent mode therefore does not yet mean a handled one.
    PostMessageW(g_pSingleInstanceReceivers->hFrame, WM_HVCOMMAND, HVC_SECOND_INSTANCE_LAUNCHED, nMode);
    return 0;
}

} // namespace

CInstanceReceivers::CInstanceReceivers() : m_spImpl(std::make_unique<CImpl>())
{
}

CInstanceReceivers::~CInstanceReceivers()
{
    Destroy();
}

// Call it after CreateFileCommands: a second start takes a listening mode receiver as proof that
// the command receiver exists, and gives up its command line when it finds none.
CResult<void> CInstanceReceivers::CreateHandOver(HWND hFrame)
{
    if (g_pSingleInstanceReceivers && g_pSingleInstanceReceivers != m_spImpl.get())
        return MakeError(EBUSY, "another hand-over receiver exists in this process");
    WNDCLASSW wc{};
    // The class outlives the window, so a later call finds it registered and goes straight on.
    if (!GetClassInfoW(nullptr, kSingleInstanceReceiverClass, &wc)) {
        wc.lpfnWndProc = SingleInstanceReceiverProc;
        wc.lpszClassName = kSingleInstanceReceiverClass;
        if (!RegisterClassW(&wc))
            return MakeError(EINVAL, "cannot register the hand-over window");
    }
    if (!m_spImpl->hHandOverWindow)
        m_spImpl->hHandOverWindow = CreateWindowExW(0, kSingleInstanceReceiverClass, u"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                                    nullptr, nullptr, nullptr);
    if (!m_spImpl->hHandOverWindow)
        return MakeError(EINVAL, "cannot create the hand-over window");
    m_spImpl->hFrame = hFrame;
    // Set before the channel opens, so the first text to arrive finds its receiver. If Create
    // fails, the window and this pointer stay until Destroy.
    g_pSingleInstanceReceivers = m_spImpl.get();
    return m_spImpl->handOver.Create(GetSecondInstanceChannelName(), m_spImpl->hHandOverWindow);
}

CResult<void> CInstanceReceivers::CreateFileCommands(HWND hFrame)
{
    // These messages go to the frame's own window, which has to pass them to OnFileCommand.
    return m_spImpl->fileCommands.Create(GetFileCommandChannelName(), hFrame);
}

void CInstanceReceivers::Destroy()
{
    // The mode channel closes first. In the other order, a second start could see it without the
    // command channel and treat its command line as refused. The window goes only after its
    // channel.
    m_spImpl->handOver.Destroy();
    m_spImpl->fileCommands.Destroy();
    if (m_spImpl->hHandOverWindow)
        DestroyWindow(m_spImpl->hHandOverWindow);
    m_spImpl->hHandOverWindow = nullptr;
    // Another object's registration is left alone, and a repeated call finds nothing left to
    // destroy.
    if (g_pSingleInstanceReceivers == m_spImpl.get())
        g_pSingleInstanceReceivers = nullptr;
}

// Returns true only when a command was executed; an empty or overlong text is dropped.
bool CInstanceReceivers::OnFileCommand(WPARAM wParam, LPARAM lParam, ISecondInstanceHost& host)
{
    CLogScope scope(eLogGeneral, u"CMainFrame::OnFileCommand");
    CWString strCommand = m_spImpl->fileCommands.ReceiveAll(kPostStringMessage, wParam, lParam);
    if (strCommand.IsEmpty())
        return false;
    if (strCommand.GetLength() > kMaxFileCommandLength) {
        scope.Log(u"Refused command of %d characters", strCommand.GetLength());
        return false;
    }
    scope.Log(u"Received command: %s", strCommand);
    // A hidden program is given mode 0 before the command runs, so that the command meets a
    // program that has its interface.
    if (host.GetUIMode() == kUIModeHidden)
        host.SetUIMode(0);
    scope.Log(u"Command: %s", strCommand);
    strCommand.TrimChar(u'"');
    host.ExecuteCommandLine(strCommand);
    return true;
}
