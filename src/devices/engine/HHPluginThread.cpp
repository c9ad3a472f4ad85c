/*
 * Loads a device plug-in on a dedicated thread and turns each public call into a shared SCall
 * record. HandOver claims m_nPending and puts the record in m_spCall; the thread body takes it
 * out, lets MakeCall dispatch it and marks it done, which wakes the caller in Wait. Requests from
 * the plug-in go the other way, through CHHPluginHost to the owner's host object. m_mutex guards
 * the slot, the done flags and the last retrieved files, and is not held while the plug-in or the
 * owner runs. The end begins with RequestEnd, before the thread is stopped.
 */
#include "devices/engine/HHPluginThread.h"

#include <chrono>
#include <filesystem>

#include "devices/engine/HHDeviceFiles.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "platform/base/ThreadId.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/modules/LibraryHandle.h"
#include "system/modules/ModuleLoader.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/window/MessagePump.h"

namespace {

using CSteady = std::chrono::steady_clock;

// The longest a pumping caller sleeps before it dispatches window messages again.
constexpr auto kPumpSlice = std::chrono::milliseconds(10);

// A steady clock, so that a change of the system time neither shortens nor stretches a call's
// time-out.
uint64_t SteadyMs()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(CSteady::now().time_since_epoch()).count());
}

bool IsUiThread()
{
    // An id of 0 means no UI thread is known; then no caller counts as being on it.
    const DWORD nUi = CThreadNotificationWindow::GetUiThreadId();
    return nUi != 0 && nUi == GetCurrentThreadId();
}

} // namespace

// One call's arguments and results. The plug-in thread fills in the results without the lock and
// then sets bDone under it, so a caller may read them only once it has seen bDone. After a
// time-out the plug-in may still be writing here.
struct CHHPluginThread::SCall {
    EHHPluginFunction eFunction;
    // In and out values, copied back by a caller that waited.
    std::u16string strText;
    int nCommand = 0;
    // Menu only: 1 when interactive, which also makes the thread body post a notice at the end.
    int nFlag = 0;
    bool bDeliver = false;
    intptr_t anValues[3] = {0, 0, 0};
    int64_t nTotal = 0;
    int64_t nAvailable = 0;
    int32_t nError = 0;
    intptr_t nOut = 0;
    // Held until the last owner of the record lets go, so what anValues points into outlives a
    // caller that timed out.
    std::shared_ptr<void> spKeep;
    // Starts as a failure, which is what a function without a case in MakeCall would report.
    int32_t nResult = kHHPluginFail;
    bool bDone = false; // guarded by the thread's mutex
};

bool IsPathInModuleFolder(const CWString& strPath)
{
    if (strPath.IsEmpty())
        return false;
    // Both paths are resolved before the comparison, so "..", and links that lead out of the
    // folder, don't count as inside. With the folder /app/modules, /app/modules/x.so passes, while
    // /app/modules/sub/x.so and /app/modules2/x.so fail. Errors come back in the code instead of
    // as exceptions and give false.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::weakly_canonical(CModuleLoader::GetModuleFolder().ToUtf8(),
                                                                           error);
    if (error)
        return false;
    const std::filesystem::path file = std::filesystem::weakly_canonical(strPath.ToUtf8(), error);
    return !error && file.has_filename() && file.parent_path() == folder;
}

// ---- The host forwarder

void CHHPluginHost::Detach()
{
    // Waits for a forwarded call in progress, so once this returns the target is neither in use
    // nor called again. The mutex is not recursive: the target must not detach from inside a
    // forwarded call.
    std::lock_guard lock(m_mutex);
    m_pTarget = nullptr;
}

void CHHPluginHost::RequestRefresh()
{
    std::lock_guard lock(m_mutex);
    if (m_pTarget)
        m_pTarget->RequestRefresh();
}

void CHHPluginHost::MarkContentChanged()
{
    std::lock_guard lock(m_mutex);
    if (m_pTarget)
        m_pTarget->MarkContentChanged();
}

void CHHPluginHost::ReportProgress(int64_t nCurrent, int64_t nTotal, int* pStop)
{
    // Noted before the target is looked at, so progress restarts the call time-out even when the
    // host is detached.
    m_pThread->NoteActivity();
    std::lock_guard lock(m_mutex);
    if (m_pTarget) {
        m_pTarget->ReportProgress(nCurrent, nTotal, pStop);
        return;
    }
    // With no target left to decide, the stop flag is raised so that a plug-in that checks it
    // gives up its work. The pointer may be null.
    if (pStop)
        *pStop = 1;
}

void CHHPluginHost::RequestEject()
{
    std::lock_guard lock(m_mutex);
    if (m_pTarget)
        m_pTarget->RequestEject();
}

void CHHPluginHost::RequestReenumeration()
{
    std::lock_guard lock(m_mutex);
    if (m_pTarget)
        m_pTarget->RequestReenumeration();
}

void CHHPluginHost::ShowOptions(int nFlag)
{
    std::lock_guard lock(m_mutex);
    if (m_pTarget)
        m_pTarget->ShowOptions(nFlag);
}

// ---- The thread

CHHPluginThread::CHHPluginThread(IHHPluginThreadOwner& owner, const PluginRegistration& registration,
                                 const SHHPluginTimeouts& timeouts)
    : m_owner(owner),
      m_registration(registration),
      m_timeouts(timeouts),
      m_spHost(std::make_unique<CHHPluginHost>(owner.GetPluginHost(), this))
{
    CLogScope scope(eLogHandheld, u"CHHPluginThread::CHHPluginThread");
    m_nStopTimeout = m_timeouts.nStopMs;
    if (!Start(THREAD_PRIORITY_BELOW_NORMAL)) {
        scope.Log(u"The plug-in thread could not start");
        return;
    }
    std::unique_lock lock(m_mutex);
    // The body sets m_bStarted even when no plug-in could be created, so a failed load ends this
    // wait early instead of using up the create time-out. IsValid then tells the two outcomes
    // apart.
    if (!m_cvDone.wait_for(lock, std::chrono::milliseconds(m_timeouts.nCreateMs), [&] { return m_bStarted; })) {
        // The owner is told without the lock, since it may call back into this object.
        lock.unlock();
        scope.Log(u"The plug-in was not created within %d ms", m_timeouts.nCreateMs);
        m_owner.OnPluginTimeout();
    }
}

CHHPluginThread::~CHHPluginThread()
{
    CLogScope scope(eLogHandheld, u"CHHPluginThread::~CHHPluginThread");
    RequestEnd();
    Stop();
}

bool CHHPluginThread::IsValid() const
{
    // m_bPluginCreated stays true after the body has ended, so the running state has to be asked
    // as well.
    return m_bPluginCreated.load() && IsRunning() && GetResult() == 0 && !IsStopRequested();
}

void CHHPluginThread::RequestEnd()
{
    // From here on the plug-in reaches no device: it may outlive its manager.
    m_spHost->Detach();
    // Goes straight to the plug-in from the ending thread, not through the hand-over slot, because
    // a call may be keeping the plug-in thread busy. That is why the pointer has an atomic copy
    // beside m_pPlugin.
    if (IPortableDrive* pPlugin = m_pAbortTarget.load())
        pPlugin->Abort();
    // The stop flag ends the body's loop after a running call, but the idle wait doesn't look at
    // it. m_bEndRequested and the notification below wake a body that has nothing to do.
    SetStopFlag(TRUE);
    std::lock_guard lock(m_mutex);
    m_bEndRequested = true;
    m_cvWork.notify_all();
}

void CHHPluginThread::NoteActivity()
{
    m_nLastActivity.store(SteadyMs());
}

std::shared_ptr<CHHPluginThread::SCall> CHHPluginThread::NewCall(EHHPluginFunction eFunction)
{
    auto spCall = std::make_shared<SCall>();
    spCall->eFunction = eFunction;
    return spCall;
}

bool CHHPluginThread::HandOver(const std::shared_ptr<SCall>& spCall)
{
    int nIdle = -1;
    // Only one caller can swap -1 for its function number. While GetMemoryInfo is pending the
    // value is 1, so a second caller's swap fails and it returns without touching the slot.
    if (!m_nPending.compare_exchange_strong(nIdle, static_cast<int>(spCall->eFunction)))
        return false;
    // Starts the time-out for this call. A refused caller has already returned, so it can't
    // prolong the call that is running.
    NoteActivity();
    std::lock_guard lock(m_mutex);
    // The slot is empty here: m_nPending returns to -1 only after the body has taken the previous
    // record and finished it.
    m_spCall = spCall;
    m_cvWork.notify_all();
    return true;
}

// Sleeps until the call is done or the plug-in has been silent for nCallMs. With bPumpAll, on the
// UI thread, or when the owner asks for it, window messages are dispatched in between.
int32_t CHHPluginThread::Wait(const std::shared_ptr<SCall>& spCall, bool bPumpAll)
{
    const bool bPump = bPumpAll || IsUiThread() || m_owner.AlwaysPumpMessages();
    std::unique_lock lock(m_mutex);
    while (!spCall->bDone) {
        // Worked out anew in each round because progress moves it. With 120000 ms, a call handed
        // over at 5000 expires at 125000; a progress report at 100000 moves that to 220000.
        const uint64_t nDeadline = m_nLastActivity.load() + static_cast<uint64_t>(m_timeouts.nCallMs);
        const uint64_t nNow = SteadyMs();
        if (nNow >= nDeadline) {
            // As in the constructor, the owner is called without the lock.
            lock.unlock();
            LogLine(eLogHandheld, u"CHHPluginThread::Wait", u"Function %d gave no answer within %d ms",
                    static_cast<int>(spCall->eFunction), m_timeouts.nCallMs);
            m_owner.OnPluginTimeout();
            return kHHPluginTimeout;
        }
        auto wait = std::chrono::milliseconds(nDeadline - nNow);
        if (bPump)
            wait = std::min<std::chrono::milliseconds>(wait, kPumpSlice);
        m_cvDone.wait_for(lock, wait, [&] { return spCall->bDone; });
        if (!spCall->bDone && bPump) {
            // The plug-in thread needs the mutex to finish the call, and a dispatched message may
            // lead back into this object. A nested call made that way is refused, as m_nPending is
            // still claimed.
            lock.unlock();
            PumpWindowMessages();
            lock.lock();
        }
    }
    return spCall->nResult;
}

int32_t CHHPluginThread::HandOverAndWait(const std::shared_ptr<SCall>& spCall, bool bPumpAll)
{
    if (!HandOver(spCall))
        return kHHPluginFail;
    return Wait(spCall, bPumpAll);
}

int32_t CHHPluginThread::Initialize(CWString& strDeviceInfo)
{
    CLogScope scope(eLogHandheld, u"CHHPluginThread::Initialize");
    auto spCall = NewCall(EHHPluginFunction::Initialize);
    spCall->strText = strDeviceInfo.View();
    const int32_t nResult = HandOverAndWait(spCall);
    // bDone is false after a refused hand-over, and after a time-out the plug-in may still be
    // writing the record; in both cases the caller's text stays as it was.
    if (nResult != kHHPluginTimeout && spCall->bDone)
        strDeviceInfo = CWString(spCall->strText);
    return nResult;
}

int32_t CHHPluginThread::GetMemoryInfo(const CWString& strDeviceId, int64_t& nTotal, int64_t& nAvailable,
                                       int32_t& nError)
{
    CLogScope scope(eLogHandheld, u"CHHPluginThread::GetMemoryInfo");
    auto spCall = NewCall(EHHPluginFunction::GetMemoryInfo);
    spCall->strText = strDeviceId.View();
    const int32_t nResult = HandOverAndWait(spCall);
    // The outputs are copied even when the plug-in reports an error, as long as the call ended.
    if (nResult != kHHPluginTimeout && spCall->bDone) {
        nTotal = spCall->nTotal;
        nAvailable = spCall->nAvailable;
        nError = spCall->nError;
    }
    return nResult;
}

int32_t CHHPluginThread::ProcessCommand(const CWString& strText, int nCommand, intptr_t nValue1, intptr_t nValue2,
                                        intptr_t nValue3, std::shared_ptr<void> spKeep)
{
    CLogScope scope(eLogHandheld, u"CHHPluginThread::ProcessCommand");
    auto spCall = NewCall(EHHPluginFunction::ProcessCommand);
    spCall->strText = strText.View();
    spCall->nCommand = nCommand;
    spCall->anValues[0] = nValue1;
    spCall->anValues[1] = nValue2;
    spCall->anValues[2] = nValue3;
    spCall->spKeep = std::move(spKeep);
    return HandOverAndWait(spCall);
}

int32_t CHHPluginThread::StoreFileInfoForRetrieval(const CWString& strText, bool bWait, bool bDeliver)
{
    CLogScope scope(eLogHandheld, u"CHHPluginThread::StoreFileInfoForRetrieval");
    auto spCall = NewCall(EHHPluginFunction::StoreFileInfoForRetrieval);
    spCall->strText = strText.View();
    spCall->bDeliver = bDeliver;
    if (!HandOver(spCall))
        return kHHPluginFail;
    // Without waiting, 0 says only that the call was accepted, not that the plug-in succeeded.
    return bWait ? Wait(spCall, false) : 0;
}

int32_t CHHPluginThread::Menu(const CWString& strText, bool bInteractive, intptr_t nValue, intptr_t& nOut)
{
    CLogScope scope(eLogHandheld, u"CHHPluginThread::Menu");
    auto spCall = NewCall(EHHPluginFunction::Menu);
    spCall->strText = strText.View();
    spCall->nFlag = bInteractive ? 1 : 0;
    spCall->anValues[0] = nValue;
    // An interactive menu dispatches messages on whatever thread the caller is.
    const int32_t nResult = HandOverAndWait(spCall, bInteractive);
    if (nResult != kHHPluginTimeout && spCall->bDone)
        nOut = spCall->nOut;
    return nResult;
}

int32_t CHHPluginThread::GetTreeItem(const CWString& strParent, intptr_t nValue1, intptr_t nValue2, intptr_t nValue3)
{
    CLogScope scope(eLogHandheld, u"CHHPluginThread::GetTreeItem");
    auto spCall = NewCall(EHHPluginFunction::GetTreeItem);
    spCall->strText = strParent.View();
    spCall->anValues[0] = nValue1;
    spCall->anValues[1] = nValue2;
    spCall->anValues[2] = nValue3;
    return HandOverAndWait(spCall);
}

int32_t CHHPluginThread::GetLastError(CWString& strError)
{
    CLogScope scope(eLogHandheld, u"CHHPluginThread::GetLastError");
    auto spCall = NewCall(EHHPluginFunction::GetLastError);
    const int32_t nResult = HandOverAndWait(spCall);
    // A refused hand-over and a time-out both return nonzero codes, so 0 alone proves that the
    // record is complete.
    if (nResult == 0)
        strError = CWString(spCall->strText);
    return nResult;
}

int32_t CHHPluginThread::GetDeviceIcon(intptr_t& nIcon)
{
    CLogScope scope(eLogHandheld, u"CHHPluginThread::GetDeviceIcon");
    auto spCall = NewCall(EHHPluginFunction::GetDeviceIcon);
    const int32_t nResult = HandOverAndWait(spCall);
    if (nResult != kHHPluginTimeout && spCall->bDone)
        nIcon = spCall->nOut;
    return nResult;
}

CMediaInfoArray CHHPluginThread::GetRetrievedFiles() const
{
    // Returns a copy made under the lock, since the plug-in thread may replace the list at any
    // time.
    std::lock_guard lock(m_mutex);
    return m_retrieved;
}

void CHHPluginThread::ProcessMainThreadMessage(int nCode, LPARAM nArgument)
{
    // 1 is the code the body posts. A notice still queued when the stop is requested is dropped
    // and doesn't reach the owner.
    if (IsStopRequested() || nCode != 1)
        return;
    m_owner.OnPluginCallFinished(static_cast<EHHPluginFunction>(nArgument));
}

int CHHPluginThread::Thread()
{
    // Lives for the whole body, because the plug-in's code must stay loaded until the plug-in is
    // deleted.
    CLibraryHandle library;
    const CWString& strPath = m_registration.strPath;
    if (!IsPathInModuleFolder(strPath)) {
        LogLine(eLogHandheld, u"CHHPluginThread::Thread", u"Plug-in not loaded: '%s' is not in the module folder",
                strPath);
    } else if (library.Load(strPath)) {
        if (auto fnCreate = reinterpret_cast<PortableDriveEntry>(
                library.GetProc(CWString::FromUtf8(kPortableDriveEntry))))
            m_pPlugin = fnCreate(m_spHost.get());
    }
    // Published before m_bStarted, so the constructor returns with IsValid already meaningful.
    m_bPluginCreated.store(m_pPlugin != nullptr);
    m_pAbortTarget.store(m_pPlugin);
    {
        std::lock_guard lock(m_mutex);
        m_bStarted = true;
        m_cvDone.notify_all();
    }
    while (m_pPlugin && !IsStopRequested()) {
        std::shared_ptr<SCall> spCall;
        {
            std::unique_lock lock(m_mutex);
            // A record already in the slot is taken even if the end was requested meanwhile.
            m_cvWork.wait(lock, [&] { return m_spCall || m_bEndRequested; });
            // The move empties the slot for the next call. A null record means that only the end
            // request ended the wait.
            spCall = std::move(m_spCall);
            if (!spCall)
                break;
        }
        CLogScope scope(eLogHandheld, u"CHHPluginThread::Thread Message Processing");
        scope.Log(u"Type: %d, Function: %d", kHHPluginCall, static_cast<int>(spCall->eFunction));
        // Made without the lock, so callers can still time out and progress can be noted while the
        // plug-in works.
        MakeCall(*m_pPlugin, *spCall);
        const bool bNotify = spCall->eFunction == EHHPluginFunction::StoreFileInfoForRetrieval ||
                             (spCall->eFunction == EHHPluginFunction::Menu && spCall->nFlag == 1);
        {
            // Done and idle change under one lock, before the waiter can go on, so the waiter's
            // next call isn't refused because of this one.
            std::lock_guard lock(m_mutex);
            spCall->bDone = true;
            m_nPending.store(-1);
            m_cvDone.notify_all();
        }
        // Posted after the idle state is back, so the handler may hand over a new call.
        if (bNotify)
            (void)CThreadNotificationWindow::Post(this, 1, static_cast<LPARAM>(spCall->eFunction));
    }
    // Cleared before the delete, so a later RequestEnd finds nothing to abort.
    m_pAbortTarget.store(nullptr);
    // The plug-in goes on its own thread, before its library.
    delete m_pPlugin;
    m_pPlugin = nullptr;
    library.Free();
    // A nonzero result marks a thread that never had a plug-in.
    return m_bPluginCreated.load() ? 0 : 1;
}

void CHHPluginThread::MakeCall(IPortableDrive& plugin, SCall& call)
{
    switch (call.eFunction) {
    case EHHPluginFunction::Initialize:
        call.nResult = plugin.Initialize(call.strText);
        break;
    case EHHPluginFunction::GetMemoryInfo:
        call.nResult = plugin.GetMemoryInfo(call.strText, call.nTotal, call.nAvailable, call.nError);
        break;
    case EHHPluginFunction::ProcessCommand:
        LogLine(eLogHandheld, u"CHHPluginThread::Thread", u"Command = %d", call.nCommand);
        call.nResult = plugin.ProcessCommand(call.strText, call.nCommand, call.anValues[0], call.anValues[1],
                                             call.anValues[2]);
        break;
    case EHHPluginFunction::StoreFileInfoForRetrieval:
        RetrieveFiles(plugin, call);
        break;
    case EHHPluginFunction::Menu:
        call.nResult = plugin.Menu(call.strText, call.nFlag, call.anValues[0], &call.nOut);
        break;
    case EHHPluginFunction::GetTreeItem:
        call.nResult = plugin.GetTreeItem(call.strText, call.anValues[0], call.anValues[1], call.anValues[2]);
        break;
    case EHHPluginFunction::GetLastError:
        // The plug-in starts from an empty text, so nothing left in the record can pass for its
        // answer.
        call.strText.clear();
        call.nResult = plugin.GetLastError(call.strText);
        break;
    case EHHPluginFunction::GetDeviceIcon:
        call.nResult = plugin.GetDeviceIcon(call.nOut);
        break;
    }
}

// Collects the files the plug-in reports, completes their fields, keeps them for GetRetrievedFiles
// and, if asked, delivers them to the owner.
void CHHPluginThread::RetrieveFiles(IPortableDrive& plugin, SCall& call)
{
    // Stays empty when the plug-in fails; the empty list then replaces the older files and is
    // delivered like any other.
    CMediaInfoArray retrieved(GetHVDB());
    CHHDeviceFiles files(GetHVDB());
    call.nResult = plugin.StoreFileInfoForRetrieval(call.strText, &files, &call.nOut);
    if (call.nResult == 0) {
        retrieved = files.GetFiles();
        (void)retrieved.RemoveMissingFiles(-1, false);
        for (int i = 0; i < retrieved.GetCount(); ++i) {
            CMediaFile* pFile = retrieved.GetFileAt(i);
            if (!pFile)
                continue;
            // Joins the device source; a library record stays in the library.
            (void)pFile->SetSavedFlags(pFile->GetSavedFlags() | kSavedDevice, true);
            // Defaults go only into empty fields, so what the plug-in supplied is kept.
            if (pFile->IsFieldEmpty(u"File Type"))
                (void)pFile->SetString(u"File Type", GetFileTypeOfPath(pFile->GetString(u"Filename")), true);
            if (pFile->IsFieldEmpty(u"Media Type"))
                (void)pFile->SetString(u"Media Type", u"Audio", true);
        }
    }
    {
        // Stored before the body marks the call done, so a caller that waited finds the new list.
        std::lock_guard lock(m_mutex);
        m_retrieved = retrieved;
    }
    if (!call.bDeliver)
        return;
    m_owner.DeliverRetrievedFiles(retrieved);
    // Calls the plug-in directly: this already is its thread, and this retrieval still holds the
    // pending claim, so ProcessCommand of this class would be refused.
    if (m_owner.MergesPlayStats())
        (void)plugin.ProcessCommand(std::u16string(), kPortableDrivePlayStatsMerged, 0, 0, 0);
}

void CHHPluginThreadDeleter::operator()(CHHPluginThread* pThread) const
{
    if (!pThread)
        return;
    // Requested here and not left to the destructor, which may run much later if the body is slow
    // to return. The host must be detached before the owner goes.
    pThread->RequestEnd();
    CThread::StopAndDelete(std::unique_ptr<CThread>(pThread));
}
