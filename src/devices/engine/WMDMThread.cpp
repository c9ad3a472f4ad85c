/*
 * Answers requests for the list of connected devices on a thread that ends when there is nothing
 * left to do. RequestEnumeration stores the request under m_lock and starts the thread; Thread
 * waits until requests have gone quiet, and RunPass then hands the work to the helper through two
 * temporary XML files. GetDevices parses the stored texts afresh on each call. The end of the work
 * reaches m_fnDone as a posted notification, through ProcessMainThreadMessage.
 */
#include "devices/engine/WMDMThread.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/base/Time.h"
#include "system/files/PathText.h"
#include "system/files/TextFile.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/process/RunProgram.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/xml/XmlPropertyHolder.h"

namespace {

constexpr int kNotifyEnumerated = 1;
constexpr DWORD kStopTimeoutMs = 5000;

CWString& WorkerProgram()
{
    static CWString s_strProgram;
    return s_strProgram;
}

// The helper writes its result in Windows-1252; false when the file cannot be read.
bool ReadAnsiFile(const CWString& strPath, CWString& strText)
{
    // Binary mode keeps the bytes as they are on disk, so that only FromAnsi converts them.
    std::ifstream in(strPath.ToUtf8(), std::ios::binary);
    if (!in)
        return false;
    const std::string strBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    strText = CWString::FromAnsi(strBytes);
    return true;
}

void RemoveFile(const CWString& strPath)
{
    // With an error_code, remove reports a failure instead of throwing, and a file that was never
    // written does no harm.
    std::error_code error;
    (void)std::filesystem::remove(strPath.ToUtf8(), error);
}

} // namespace

CWMDMThread::CWMDMThread(std::function<void()> fnDone) : m_fnDone(std::move(fnDone))
{
    LogLine(eLogHandheld, u"CWMDMThread::CWMDMThread", u"Made");
    m_nStopTimeout = kStopTimeoutMs;
}

// Stop has to be called here: once the base destructor runs, m_lock and the lists that Thread and
// RunPass use are already gone.
CWMDMThread::~CWMDMThread()
{
    (void)Stop();
}

void CWMDMThread::SetWorkerProgram(const CWString& strProgram)
{
    WorkerProgram() = strProgram;
}

int CWMDMThread::RequestEnumeration(const CWStringArray& astrIgnored)
{
    {
        // Each request replaces the ignored names and restarts the quiet time, so the last one
        // counts. The lock is released before Start.
        std::lock_guard lock(m_lock);
        m_astrIgnored = astrIgnored;
        m_nRequestTicks = GetTickCount64();
        m_bRequestPending = true;
    }
    (void)Start(THREAD_PRIORITY_BELOW_NORMAL, FALSE);
    return 1;
}

int CWMDMThread::GetDevices(std::vector<CHHDeviceDescription>& aDevices) const
{
    aDevices.clear();
    std::lock_guard lock(m_lock);
    for (int i = 0; i < m_astrDevices.GetCount(); ++i) {
        CXmlPropertyHolder bag;
        // A text that does not parse costs its own entry and not the rest of the list.
        if (!bag.FromXml(m_astrDevices[i]))
            continue;
        CHHDeviceDescription description;
        description.CopyFrom(bag);
        aDevices.push_back(std::move(description));
    }
    return 1;
}

int CWMDMThread::Thread()
{
    CLogScope scope(eLogHandheld, u"CWMDMThread::Thread");
    scope.Log(u"Starting work loop");
    bool bPassed = false;
    for (;;) {
        bool bDue = false;
        {
            std::lock_guard lock(m_lock);
            // The notification waits while another request is pending, so passes that follow each
            // other directly end in one call of m_fnDone.
            if (bPassed && !m_bRequestPending)
                (void)CThreadNotificationWindow::Post(this, kNotifyEnumerated, 0);
            bPassed = false;
            if (!m_bRequestPending)
                return 1;
            // With requests at ticks 10,000 and 11,000, the pass becomes due after tick 13,500, at
            // the next poll of 250 ms.
            bDue = GetTickCount64() - m_nRequestTicks > kWMDMQuietMs;
        }
        if (bDue) {
            RunPass();
            bPassed = true;
        }
        if (IsStopRequested())
            return 1;
        (void)WaitForWakeOrExit(kWMDMPollMs);
    }
}

void CWMDMThread::RunPass()
{
    CLogScope scope(eLogHandheld, u"CWMDMThread::Thread");
    scope.Log(u"Enumerating devices");
    CWString strInput;
    CWString strOutput;
    CWStringArray astrIgnored;
    {
        std::lock_guard lock(m_lock);
        // Cleared before the helper runs: a request that arrives meanwhile sets the flag again and
        // gets a pass of its own, with its own ignored names.
        m_bRequestPending = false;
        astrIgnored = m_astrIgnored;
    }
    const CWString strTemp = GetTempFolder();
    MakeUniqueFileName(strInput, u"Devices (input)", u"xml", true, true, strTemp);
    MakeUniqueFileName(strOutput, u"Devices (output)", u"xml", true, true, strTemp);
    CXmlPropertyHolder request;
    request.SetString(u"IgnoredDevices", astrIgnored.SaveToText());
    if (!SaveTextFile(request.ToXml(), strInput, eTextFileAnsi))
        scope.Log(u"The request could not be written: %s", strInput);
    SRunOptions options;
    options.m_bWait = true;
    options.m_nTimeoutMs = kWMDMWorkerLimitMs;
    options.m_nPriorityClass = BELOW_NORMAL_PRIORITY_CLASS;
    options.m_hCancelEvent = GetWakeEvent();
    // -1 stands for "no result" until the helper has returned a code; 0 is the one value accepted
    // below.
    options.m_nExitCode = -1;
    const CWString strParameters = CWString::FormatNew(u"/AnalyzeDevices \"%s\" \"%s\"", strInput, strOutput);
    scope.Log(u"Command line: %s", strParameters);
    scope.Log(u"Running worker");
    const CWString strProgram = WorkerProgram().IsEmpty() ? GetInstallFolder() + u"VXWorker" : WorkerProgram();
    const bool bRan = RunProgramWithOptions(strProgram, strParameters, options);
    const int nExitCode = bRan ? options.m_nExitCode : -1;
    scope.Log(u"Worker finished (return: %d)", nExitCode);
    CXmlPropertyHolder result;
    CWString strResult;
    // The order matters: the output file is read after a clean exit only, and parsed only once it
    // was read.
    if (nExitCode == 0 && ReadAnsiFile(strOutput, strResult) && result.FromXml(strResult)) {
        scope.Log(u"Enumeration succeeded -- processing results");
        CWStringArray astrDevices;
        if (!astrDevices.LoadFromText(result.Get(u"Devices")))
            astrDevices.RemoveAll();
        // The lock is taken for the swap alone, after the parsing.
        std::lock_guard lock(m_lock);
        m_astrDevices = astrDevices;
    } else if (nExitCode == 0) {
        scope.Log(u"The result is no device list: the devices stay as they were");
    }
    RemoveFile(strInput);
    RemoveFile(strOutput);
}

void CWMDMThread::ProcessMainThreadMessage(int nCode, LPARAM)
{
    // A notification may still be queued when a stop is requested; it is dropped, so m_fnDone is
    // not called from then on.
    if (IsStopRequested())
        return;
    CLogScope scope(eLogHandheld, u"CWMDMThread::ProcessMainThreadMessage");
    if (nCode == kNotifyEnumerated) {
        scope.Log(u"Done enumerating");
        if (m_fnDone)
            m_fnDone();
    }
}
