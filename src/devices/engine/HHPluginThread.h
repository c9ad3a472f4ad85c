#pragma once
// CHHPluginThread: a device plug-in on a thread of its own. The body loads the plug-in's
// library (only from the module folder), creates the plug-in with "CreatePortableDrive", makes
// every call into it, and at its end deletes the plug-in and unloads the library. Callers on
// any thread hand a call over and wait for it; one call at a time: a call while another is
// pending fails at once (E_FAIL). The idle state is claimed in one compare-and-swap.
//
// Rulings (the plug-in is outside code: it must not hang the program):
// - A waiting caller wakes on the call's completion; on the UI thread it keeps dispatching its
//   window messages meanwhile. A call that outlasts the call time-out (counted from the
//   plug-in's last sign of life: a progress report) returns kHHPluginTimeout and tells the
//   owner, which marks the device unusable; the thread stays claimed until the plug-in returns.
// - The constructor waits for the plug-in object up to the create time-out.
// - Arguments and results live in the call's own record, which the caller and the plug-in
//   thread share: a caller that gave up never leaves the plug-in writing into freed memory.
// - Ending: Abort, then the end request; a body that outlasts the stop time-out is logged and
//   left to finish, the object alive until it returns (CHHPluginThreadDeleter).
// - The plug-in's host is a forwarder that the owner detaches before it goes.
// Thread: calls from any thread; construction and destruction on the owner's thread.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "devices/engine/HHDeviceDescription.h"
#include "library/filelists/MediaInfoArray.h"
#include "system/modules/IPortableDrive.h"
#include "system/threads/Thread.h"

class CHHPluginHost;

inline constexpr int32_t kHHPluginFail = kPortableDriveFail;
inline constexpr int32_t kHHPluginTimeout = static_cast<int32_t>(0x800705B4); // ERROR_TIMEOUT

// The hand-over message's codes (wParam): a call, and the end request.
inline constexpr int kHHPluginMessage = 1125;
inline constexpr int kHHPluginCall = 0;
inline constexpr int kHHPluginEnd = 100;

enum class EHHPluginFunction : int {
    Initialize = 0,
    GetMemoryInfo = 1,
    ProcessCommand = 2,
    StoreFileInfoForRetrieval = 4,
    Menu = 5,
    GetTreeItem = 6,
    GetLastError = 7,
    GetDeviceIcon = 8,
};

// What the plug-in thread needs of the device it serves.
class IHHPluginThreadOwner {
public:
    // The host object the plug-in gets (the device manager).
    virtual IPortableDriveHost* GetPluginHost() = 0;
    // "AlwaysPumpCOMMessages": keep dispatching while waiting, on any thread.
    virtual bool AlwaysPumpMessages() = 0;
    // Plug-in thread: a file retrieval that asked for delivery ended with these files.
    virtual void DeliverRetrievedFiles(const CMediaInfoArray& files) = 0;
    // Plug-in thread: after a delivered retrieval, whether to send 1029.
    virtual bool MergesPlayStats() = 0;
    // UI thread: a call that asked for it ended (notification code 1).
    virtual void OnPluginCallFinished(EHHPluginFunction eFunction) = 0;
    // Caller's thread: a call or the start outlasted its time-out.
    virtual void OnPluginTimeout() = 0;

protected:
    ~IHHPluginThreadOwner() = default;
};

struct SHHPluginTimeouts {
    int nCreateMs = 30000;
    int nCallMs = 120000;
    int nStopMs = 10000;
};

class CHHPluginThread final : public CThread {
public:
    CHHPluginThread(IHHPluginThreadOwner& owner, const PluginRegistration& registration,
                    const SHHPluginTimeouts& timeouts = SHHPluginTimeouts());
    ~CHHPluginThread() override;

    // The plug-in object exists and the thread runs.
    bool IsValid() const;
    // Abort and the end request; the deleter follows with the stop.
    void RequestEnd();

    int32_t Initialize(CWString& strDeviceInfo);
    int32_t GetMemoryInfo(const CWString& strDeviceId, int64_t& nTotal, int64_t& nAvailable, int32_t& nError);
    // spKeep (may be null) stays alive as long as the call: what the values point into.
    int32_t ProcessCommand(const CWString& strText, int nCommand, intptr_t nValue1, intptr_t nValue2, intptr_t nValue3,
                           std::shared_ptr<void> spKeep = nullptr);
    // Without bWait: 0 right after the hand-over (the end arrives as notification code 1).
    int32_t StoreFileInfoForRetrieval(const CWString& strText, bool bWait, bool bDeliver);
    int32_t Menu(const CWString& strText, bool bInteractive, intptr_t nValue, intptr_t& nOut);
    int32_t GetTreeItem(const CWString& strParent, intptr_t nValue1, intptr_t nValue2, intptr_t nValue3);
    // The plug-in's text only when it answers 0.
    int32_t GetLastError(CWString& strError);
    int32_t GetDeviceIcon(intptr_t& nIcon);

    // The files of the last waited retrieval.
    CMediaInfoArray GetRetrievedFiles() const;
    // The plug-in showed a sign of life (progress): the call time-out starts again.
    void NoteActivity();
    // -1 when idle, else the function being handed over or made.
    int GetPendingFunction() const { return m_nPending.load(); }

    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

protected:
    int Thread() override;

private:
    struct SCall;

    std::shared_ptr<SCall> NewCall(EHHPluginFunction eFunction);
    // Claims the idle state and hands the call over; false when another call is pending.
    bool HandOver(const std::shared_ptr<SCall>& spCall);
    int32_t Wait(const std::shared_ptr<SCall>& spCall, bool bPumpAll);
    int32_t HandOverAndWait(const std::shared_ptr<SCall>& spCall, bool bPumpAll = false);
    void MakeCall(IPortableDrive& plugin, SCall& call);
    void RetrieveFiles(IPortableDrive& plugin, SCall& call);

    IHHPluginThreadOwner& m_owner;
    PluginRegistration m_registration;
    SHHPluginTimeouts m_timeouts;
    std::unique_ptr<CHHPluginHost> m_spHost;
    std::atomic<int> m_nPending{-1};
    std::atomic<uint64_t> m_nLastActivity{0};

    mutable std::mutex m_mutex;
    std::condition_variable m_cvWork;    // the plug-in thread waits for calls and the end request
    std::condition_variable m_cvDone;    // callers and the constructor wait for completions
    std::shared_ptr<SCall> m_spCall;     // guarded by m_mutex
    bool m_bEndRequested = false;        // guarded by m_mutex
    bool m_bStarted = false;             // the body got past the plug-in's creation; guarded
    IPortableDrive* m_pPlugin = nullptr; // made, used and deleted by the plug-in thread
    std::atomic<bool> m_bPluginCreated{false};
    std::atomic<IPortableDrive*> m_pAbortTarget{nullptr};
    CMediaInfoArray m_retrieved; // guarded by m_mutex
};

// Ends the thread without ever waiting past its stop time-out.
struct CHHPluginThreadDeleter {
    void operator()(CHHPluginThread* pThread) const;
};
using CHHPluginThreadPtr = std::unique_ptr<CHHPluginThread, CHHPluginThreadDeleter>;

// The host object a plug-in gets: forwards to the device until it is detached.
class CHHPluginHost final : public IPortableDriveHost {
public:
    explicit CHHPluginHost(IPortableDriveHost* pTarget, CHHPluginThread* pThread)
        : m_pTarget(pTarget), m_pThread(pThread)
    {
    }
    void Detach();

    void RequestRefresh() override;
    void MarkContentChanged() override;
    void ReportProgress(int64_t nCurrent, int64_t nTotal, int* pStop) override;
    void RequestEject() override;
    void RequestReenumeration() override;
    void ShowOptions(int nFlag) override;

private:
    std::mutex m_mutex;
    IPortableDriveHost* m_pTarget; // guarded by m_mutex
    CHHPluginThread* m_pThread;
};

// Whether the path names a file directly inside the module folder (its components compared
// whole): only such libraries are loaded as plug-ins.
bool IsPathInModuleFolder(const CWString& strPath);
