/*
 * Downloads for automation clients and keeps the names of their live task objects. A download call
 * blocks its client, but the job's progress callback pumps the thread's messages, so a Cancel can
 * come in meanwhile and set the word the job watches. Task objects enter their name in a shared
 * list when made and take it out when destroyed; that list exists only if InstallAutomationTasks
 * has registered its creator with the tools core.
 */
#include "automation/objects/InternetAutomation.h"

#include <map>

#include "app/core/HVCore.h"
#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "platform/base/ThreadId.h"
#include "platform/window/Message.h"
#include "system/folders/Folders.h"
#include "system/net/DownloadJob.h"

namespace {

CLiveCount s_liveInternet(u"CZNInternetAutomation");

constexpr UINT kIdleUpdateMessage = 0x036A;

// The live task objects' names, in the order they were made.
class CNamedTaskList final : public CTasksArray {
public:
    CWStringArray GetTaskNames() const override
    {
        CWStringArray aNames;
        for (const auto& [nEntry, strName] : m_mapTasks)
            aNames.Add(strName);
        return aNames;
    }
    uint64_t Add(const CWString& strName)
    {
        // Numbers only rise and the map is sorted by them, which gives the order of creation.
        // After adding A, B and C as 1 to 3 and removing 1, the names are B and C. Equal names
        // stay separate entries, and 0 is never given out, so it can mean no entry.
        m_mapTasks[++m_nLast] = strName;
        return m_nLast;
    }
    void Remove(uint64_t nEntry) { m_mapTasks.erase(nEntry); }

private:
    std::map<uint64_t, CWString> m_mapTasks;
    uint64_t m_nLast = 0;
};

CNamedTaskList* Tasks()
{
    // The cast gives null when the tools core holds another kind of tasks array; the callers then
    // leave the list alone.
    CHVToolsCore* pTools = GetToolsCore();
    return pTools ? dynamic_cast<CNamedTaskList*>(pTools->GetTasksArray()) : nullptr;
}

} // namespace

void PumpAutomationMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // This message is taken off the queue and dropped, not dispatched; the loop goes on until
        // the queue is empty.
        if (msg.message == kIdleUpdateMessage)
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// ---- CZNInternetAutomation

CZNInternetAutomation::CZNInternetAutomation()
{
    s_liveInternet.Constructed();
}

CZNInternetAutomation::~CZNInternetAutomation()
{
    s_liveInternet.FinalRelease();
    s_liveInternet.Destroyed();
}

bool CZNInternetAutomation::GetDispatchIID(IID* pIID) const
{
    *pIID = IID_IZNInternetAutomation;
    return true;
}

const CDispatchMap& CZNInternetAutomation::GetDispatchMap() const
{
    static const CDispatchMap s_map = [] {
        using C = CZNInternetAutomation;
        CDispatchMap map;
        map.Property<&C::GetDownloadMode, &C::PutDownloadMode>(u"DownloadMode")
            .Method<&C::DownloadToString>(u"DownloadToString")
            .Method<&C::DownloadToFile>(u"DownloadToFile")
            .Method<&C::DownloadToTempFile>(u"DownloadToTempFile")
            .Method<&C::Cancel>(u"Cancel");
        return map;
    }();
    return s_map;
}

CDownloadJob& CZNInternetAutomation::StartJob()
{
    // Cleared before the job starts, or a Cancel meant for an earlier download would stop this
    // one. The job keeps the address of m_nCancel, so this object has to outlive it.
    m_nCancel = 0;
    m_spJob = std::make_unique<CDownloadJob>(&m_nCancel);
    // Another client's call (a Cancel) runs while the job waits for data.
    m_spJob->SetProgressCallback([](double, bool&) { PumpAutomationMessages(); });
    return *m_spJob;
}

HRESULT CZNInternetAutomation::GetDownloadMode(CDispatchCall& call)
{
    return ReturnI4(call, m_nDownloadMode);
}

HRESULT CZNInternetAutomation::PutDownloadMode(CDispatchCall& call)
{
    m_nDownloadMode = PutInt(call);
    return S_OK;
}

HRESULT CZNInternetAutomation::DownloadToString(CDispatchCall& call)
{
    // The object may lose its last client while the job pumps.
    CComPtr<IDispatch> spKeep = CComPtr<IDispatch>::Share(this);
    CWString strText;
    // Zero is success. A failed or cancelled download gives an empty string, which the client
    // cannot tell from an empty text.
    const int nResult = StartJob().DownloadText(StringArg(call, 0), strText);
    m_spJob.reset();
    return ReturnString(call, nResult == 0 ? strText : CWString());
}

HRESULT CZNInternetAutomation::DownloadToFile(CDispatchCall& call)
{
    CComPtr<IDispatch> spKeep = CComPtr<IDispatch>::Share(this);
    CWString strPath = StringArg(call, 1);
    // Leaves before StartJob, so no job is made without a target path.
    if (strPath.IsEmpty())
        return ReturnI4(call, 0);
    const int nResult = StartJob().Download(StringArg(call, 0), strPath, 0);
    m_spJob.reset();
    return ReturnI4(call, nResult == 0 ? 1 : 0);
}

HRESULT CZNInternetAutomation::DownloadToTempFile(CDispatchCall& call)
{
    CComPtr<IDispatch> spKeep = CComPtr<IDispatch>::Share(this);
    // The format adds no separator after the folder. Thread 4120 gets "VX Download (4120).dat",
    // and a later call on the same thread uses the same path again.
    CWString strPath = CWString::FormatNew(u"%sVX Download (%d).dat", GetTempFolder(),
                                           static_cast<int>(GetCurrentThreadId()));
    const int nResult = StartJob().Download(StringArg(call, 0), strPath, 0);
    m_spJob.reset();
    return ReturnString(call, nResult == 0 ? strPath : CWString());
}

HRESULT CZNInternetAutomation::Cancel(CDispatchCall&)
{
    // The job stops at its next look at the word; the call that runs it returns then.
    if (m_spJob)
        m_nCancel = 1;
    return S_OK;
}

// ---- Tasks

void InstallAutomationTasks()
{
    CHVToolsCore::SetToolCreator(EHVTool::TasksArray,
                                 [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CNamedTaskList(); });
}

CZNTaskAutomation::CZNTaskAutomation(const CWString& strName)
{
    if (CNamedTaskList* pTasks = Tasks())
        m_nEntry = pTasks->Add(strName);
}

CZNTaskAutomation::~CZNTaskAutomation()
{
    // A task that never got an entry has nothing to remove, so the tools core is not asked for.
    if (CNamedTaskList* pTasks = m_nEntry ? Tasks() : nullptr)
        pTasks->Remove(m_nEntry);
}

bool CZNTaskAutomation::GetDispatchIID(IID* pIID) const
{
    *pIID = IID_IZNTaskAutomation;
    return true;
}

const CDispatchMap& CZNTaskAutomation::GetDispatchMap() const
{
    static const CDispatchMap s_map = [] {
        CDispatchMap map;
        map.Method<&CZNTaskAutomation::Pump>(u"Pump");
        return map;
    }();
    return s_map;
}

HRESULT CZNTaskAutomation::Pump(CDispatchCall&)
{
    if (m_nEntry != 0)
        PumpAutomationMessages();
    return S_OK;
}
