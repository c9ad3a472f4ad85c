/*
 * Records a stream for a scheduler task. Start settles the addresses, creates the file and its
 * library record, then leaves the transfer to a worker thread while a timer refreshes the record.
 * The worker sends each response through CRecordSink, which passes it to the ICY parser and
 * gathers the audio that comes back into larger writes. The two threads share the atomics for
 * stop, done and bytes written, and the title under its lock. Stop undoes this in a fixed order:
 * signal, join, drop the timer, close the file, write the final label.
 */
#include "dialogs/streamrecorder/RecordStreamTaskAction.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>

#include "core/Clock.h"
#include "dialogs/scheduler/TaskActions.h"
#include "dialogs/streamrecorder/IcyStreamParser.h"
#include "dialogs/streamrecorder/StreamSources.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "platform/window/Paint.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/modules/IHttpEngine.h"
#include "system/modules/ModuleLoader.h"
#include "system/tools/Translation.h"
#include "ui/framework/speciallists/SpecialListServices.h"
#include "ui/main/options/FileLocationPage.h"

namespace {

constexpr char16_t kWebMediaUrl[] = u"Web Media URL";
constexpr char16_t kRecordingLabel[] = u"Recording...";
constexpr char16_t kRecordedLabel[] = u"Recorded Media";
// Milliseconds. It is the timeout of a stream request; reading a playlist gets a third of it,
// 10000 ms.
constexpr int kTransferIdleMs = 30000;
// The duration must exceed this: 10 does not start playback yet, 11 does.
constexpr int kPlayAfterSeconds = 10;

// The running recordings by their timer (the UI thread's).
std::map<UINT_PTR, CRecordStreamTaskAction*>& TimedActions()
{
    // The timer has no window and its callback gets only the id, so this map leads back to the
    // action. Stop and the destructor erase the entry, or the callback would reach a destroyed
    // object.
    static std::map<UINT_PTR, CRecordStreamTaskAction*> s_actions;
    return s_actions;
}

void CALLBACK LibraryTimerProc(HWND, UINT, UINT_PTR nId, DWORD)
{
    // An id that is no longer listed is ignored, which covers a call arriving after the recording
    // was stopped.
    auto it = TimedActions().find(nId);
    if (it != TimedActions().end())
        it->second->UpdateLibraryEntry(true);
}

bool IsConvertOnlyType(const CWString& strType)
{
    return strType.CompareNoCase(u"wma") == 0 || strType.CompareNoCase(u"ram") == 0 ||
           strType.CompareNoCase(u"rm") == 0;
}

// A file type from a URL is only letters and digits, a few of them.
CWString CleanFileType(const CWString& strType)
{
    if (strType.IsEmpty() || strType.GetLength() > 8)
        return u"mp3";
    // The type becomes part of the file's path, so separators and dots must not pass. "mp3?x=1" is
    // short enough with 7 characters, but its question mark makes the result "mp3".
    for (char16_t ch : strType.View()) {
        const bool bAlnum = (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
        if (!bAlnum)
            return u"mp3";
    }
    return strType;
}

std::string HeaderValue(const std::string& strLine, std::string_view svName)
{
    // The name matches in any case and the colon must follow it directly, so "icy-name" does not
    // match "icy-name2: x". The length test comes first because it makes the index of the colon
    // valid. "ICY-MetaInt: 16000\r\n" gives "16000".
    if (strLine.size() <= svName.size() || strncasecmp(strLine.data(), svName.data(), svName.size()) != 0 ||
        strLine[svName.size()] != ':')
        return {};
    std::string strValue = strLine.substr(svName.size() + 1);
    while (!strValue.empty() && (strValue.front() == ' ' || strValue.front() == '\t'))
        strValue.erase(0, 1);
    while (!strValue.empty() && (strValue.back() == '\r' || strValue.back() == '\n' || strValue.back() == ' '))
        strValue.pop_back();
    return strValue;
}

// Streams the response into the parser; the parser writes the audio into the file. The audio
// goes out in pieces of up to 64 KiB, and never later than a second after it arrived: the
// network hands it over in small pieces cut again around every metadata block.
class CRecordSink final : public IHttpTransferSink {
public:
    // The parser's callback captures this, so a sink must stay where it was built. The stop flag
    // and the byte counter are references to the action's members, which outlive the sink because
    // the worker is joined first.
    CRecordSink(int nFd, int nStopFd, const std::atomic<bool>& bStop, std::atomic<int64_t>& nWritten)
        : m_parser([this](const uint8_t* pData, size_t nSize) { return Write(pData, nSize); }),
          m_nFd(nFd),
          m_nStopFd(nStopFd),
          m_bStop(bStop),
          m_nWritten(nWritten)
    {
        m_abPending.reserve(kPendingBytes);
    }

    // An error page is no audio: it is never recorded.
    bool OnResponse(long nStatus, int64_t) override { return nStatus < 400; }
    void OnHeaderLine(const char* pLine, size_t nSize) override
    {
        const std::string strLine(pLine, nSize);
        if (std::string strName = HeaderValue(strLine, "icy-name"); !strName.empty())
            m_strName = strName;
        if (std::string strMetaInt = HeaderValue(strLine, "icy-metaint"); !strMetaInt.empty())
            m_strMetaInt = strMetaInt;
    }
    EDataAnswer OnData(const void* pData, size_t nSize) override
    {
        // The parser takes the headers before its first Feed, and by the first data the header
        // lines have been collected.
        if (!m_bStarted) {
            m_bStarted = true;
            m_parser.SetResponseHeaders(m_strName, m_strMetaInt);
        }
        // OnProgress cannot report a failed write, so FlushIfDue leaves it in m_bWriteFailed and
        // the next data ends the transfer here.
        if (m_bWriteFailed || !m_parser.Feed(static_cast<const uint8_t*>(pData), nSize))
            return eFail;
        FlushIfDue();
        return m_bWriteFailed ? eFail : eContinue;
    }
    bool IsCancelled() override { return m_bStop.load(); }
    int GetCancelFd() override { return m_nStopFd; }
    // Also while the stream is silent.
    void OnProgress(int64_t, int64_t) override { FlushIfDue(); }

    bool Finish()
    {
        // The parser may still release a short head as audio, which lands in m_abPending, so the
        // flush has to come second. It runs even when the parser reports failure.
        const bool bFinished = m_parser.Finish();
        return Flush() && bFinished;
    }
    const std::string& GetTitle() const { return m_parser.GetTitle(); }

private:
    static constexpr size_t kPendingBytes = 64 * 1024;
    static constexpr std::chrono::seconds kPendingTime{1};

    bool Write(const uint8_t* pData, size_t nSize)
    {
        // What is pending goes out first, so the file keeps the stream's order even when a large
        // piece then bypasses the buffer. With 60000 bytes pending, a piece of 10000 would make
        // 70000, over 65536: the 60000 are written and the 10000 start the next batch.
        if (m_abPending.size() + nSize > kPendingBytes && !Flush())
            return false;
        if (nSize >= kPendingBytes)
            return WriteOut(pData, nSize);
        // The clock starts with the oldest pending byte and is not renewed by later ones;
        // otherwise a steady trickle could put off the flush.
        if (m_abPending.empty())
            m_tPending = std::chrono::steady_clock::now();
        m_abPending.insert(m_abPending.end(), pData, pData + nSize);
        return true;
    }
    void FlushIfDue()
    {
        if (!m_abPending.empty() && std::chrono::steady_clock::now() - m_tPending >= kPendingTime && !Flush())
            m_bWriteFailed = true;
    }
    bool Flush()
    {
        const bool bWritten = WriteOut(m_abPending.data(), m_abPending.size());
        // Cleared even after a failure: part of the bytes may already be in the file, and a second
        // attempt would repeat them.
        m_abPending.clear();
        return bWritten;
    }
    bool WriteOut(const uint8_t* pData, size_t nSize)
    {
        while (nSize > 0) {
            // write may take less than it was given: if 40000 of 65536 bytes go out, the next
            // round offers the remaining 25536. An interrupted call is repeated; any other error,
            // or no progress, ends the loop.
            const ssize_t nDone = ::write(m_nFd, pData, nSize);
            if (nDone < 0 && errno == EINTR)
                continue;
            if (nDone <= 0)
                return false;
            pData += nDone;
            nSize -= size_t(nDone);
            // Counts only what reached the file. RunWorker reads it to decide whether the next
            // address is still worth trying.
            m_nWritten.fetch_add(nDone);
        }
        return true;
    }

    CIcyStreamParser m_parser;
    int m_nFd;
    int m_nStopFd;
    const std::atomic<bool>& m_bStop;
    std::atomic<int64_t>& m_nWritten;
    bool m_bStarted = false;
    std::string m_strName;
    std::string m_strMetaInt;
    std::vector<uint8_t> m_abPending;
    std::chrono::steady_clock::time_point m_tPending;
    bool m_bWriteFailed = false;
};

} // namespace

// If eventfd fails, m_nStopFd is -1 and a stop travels through m_bStop alone.
CRecordStreamTaskAction::CRecordStreamTaskAction(CSchedulerTask* pTask)
    : CSchedulerTaskAction(pTask), m_nStopFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

CRecordStreamTaskAction::~CRecordStreamTaskAction()
{
    // The worker uses both descriptors and this object, so it is joined before anything is closed.
    // After a Stop, the steps for the thread, the timer and the file find nothing left to do; only
    // m_nStopFd is still open.
    RequestStop();
    if (m_worker.joinable())
        m_worker.join();
    if (m_nTimerId) {
        ::KillTimer(nullptr, m_nTimerId);
        TimedActions().erase(m_nTimerId);
    }
    if (m_nFd >= 0)
        ::close(m_nFd);
    if (m_nStopFd >= 0)
        ::close(m_nStopFd);
}

void CRecordStreamTaskAction::RequestStop()
{
    // The flag is set before the event, so whoever wakes on the descriptor already finds it true.
    m_bStop = true;
    if (m_nStopFd >= 0)
        (void)::eventfd_write(m_nStopFd, 1);
}

CWString CRecordStreamTaskAction::GetDefault(const CWString& strName) const
{
    return strName == kRecordStreamName ? CWString(u"Internet Stream") : CWString();
}

CWString CRecordStreamTaskAction::GetDescription() const
{
    CWString strText = Translate(u"Record Stream");
    const CWString strName = m_pTask->GetProperty(kRecordStreamName);
    if (!strName.IsEmpty())
        strText += u": " + strName;
    return strText;
}

std::string CRecordStreamTaskAction::GetTitle() const
{
    std::lock_guard lock(m_titleLock);
    return m_strTitle;
}

bool CRecordStreamTaskAction::OpenOutput(const CWString& strName, const CWString& strFileType)
{
    CPropertiesFileLocationDlg locations;
    const CWString strFolder = locations.GetRecordedLocation(1);
    if (strFolder.IsEmpty())
        return false;
    CWString strSafeName = MakeSafePath(strName, eSafeName);
    if (strSafeName.IsEmpty())
        strSafeName = u"Internet Stream";
    const CWString strType = CleanFileType(strFileType.IsEmpty() ? GetFileTypeOfPath(m_strUrl) : strFileType);
    for (int nTry = 0; nTry < 100; ++nTry) {
        // Folder and name are joined without a separator, so the folder has to end in one.
        m_strOutputPath = strFolder + strSafeName + u"." + strType;
        MakeFileNameUnique(m_strOutputPath);
        // Another process can take the name between MakeFileNameUnique and this call. O_EXCL then
        // fails with EEXIST and the loop picks a new name; any other error ends it at once.
        m_nFd = ::open(m_strOutputPath.ToUtf8().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (m_nFd >= 0 || errno != EEXIST)
            break;
    }
    return m_nFd >= 0;
}

// The result is 1 on the failing paths too; they are told apart by the log and by the worker not
// being started.
int CRecordStreamTaskAction::Start()
{
    CLogScope scope(eLogGeneral, u"CRecordStreamTaskAction::Start");
    m_strUrl = m_pTask->GetProperty(kRecordStreamUrl);
    m_strPlayCommand = m_pTask->GetProperty(kRecordStreamPlayCommand);
    const CWString strName = m_pTask->GetProperty(kRecordStreamName);
    // A playlist address gives its streams, tried in its order.
    std::vector<std::string> astrUrls;
    if (IsStreamPlaylistType(GetFileTypeOfPath(m_strUrl))) {
        // This runs on the calling thread, before there is a worker, so the caller waits for it.
        astrUrls = ReadStreamPlaylist(m_strUrl.ToUtf8(), kTransferIdleMs / 3);
        if (astrUrls.empty()) {
            scope.Log(u"The playlist %s lists no stream", m_strUrl);
            return 1;
        }
    } else {
        astrUrls.push_back(m_strUrl.ToUtf8());
    }
    for (std::string& strUrl : astrUrls) {
        CWString strClean = CWString::FromUtf8(strUrl);
        // The marker is cut out before the type is read below: "x/live/~~~stream~~~.mp3" becomes
        // "x/live".
        strClean.Replace(u"/~~~stream~~~.mp3", u"");
        strUrl = strClean.ToUtf8();
    }
    // The first address settles the file type and the way of recording for the whole list, as
    // there is one file whichever address delivers.
    const CWString strType = GetFileTypeOfPath(CWString::FromUtf8(astrUrls.front()));
    const bool bConvert = IsConvertOnlyType(strType);
    if (!OpenOutput(strName, bConvert ? CWString(u"wma") : strType)) {
        scope.Log(u"No recording file for %s", strName);
        return 1;
    }
    UpdateLibraryEntry(true);
    // The list is copied into the thread because Start returns while it runs. The captured this is
    // why Stop and the destructor must join.
    m_worker = std::thread([this, astrUrls, bConvert] { RunWorker(astrUrls, bConvert); });
    m_nTimerId = ::SetTimer(nullptr, 0, UINT(kLibraryUpdateMs), LibraryTimerProc);
    // Without a timer the recording still runs; its library record is then updated only by Start
    // and Stop.
    if (m_nTimerId)
        TimedActions()[m_nTimerId] = this;
    return 1;
}

void CRecordStreamTaskAction::RunWorker(const std::vector<std::string>& astrUrls, bool bConvert)
{
    if (bConvert) {
        // A bare path is a local file's address.
        const std::string& strUrl = astrUrls.front();
        const std::string strUri = strUrl.starts_with('/') ? "file://" + strUrl : strUrl;
        (void)ConvertStreamToWindowsMedia(strUri, m_nFd, m_bStop);
        // The pipeline writes to the descriptor itself, past the counter, so the count is taken
        // from the file's size and stays 0 until the conversion ends.
        m_nBytesWritten = ::lseek(m_nFd, 0, SEEK_END);
        m_bWorkerDone = true;
        return;
    }
    std::unique_ptr<IHttpEngine> spEngine(
        CModuleLoader::CreateInterface<IHttpEngine>(HALVORA_READER_MODULE, HALVORA_HTTP_ENGINE_ENTRY));
    // The next address is tried only while the file is empty. A stream that breaks off after
    // sending audio is not continued from another one, and without the engine the worker just
    // ends.
    for (size_t i = 0; spEngine && i < astrUrls.size() && m_nBytesWritten.load() == 0 && !m_bStop.load(); ++i) {
        // Each address gets a new sink, so headers, parser state and title of a failed one do not
        // carry over. Its Finish must run before the loop tests the counter: a reply of 5000 bytes
        // may sit in the buffer until then.
        CRecordSink sink(m_nFd, m_nStopFd, m_bStop, m_nBytesWritten);
        SHttpTransferDesc desc;
        desc.pszUrl = astrUrls[i].c_str();
        desc.pszHeaders = "Icy-MetaData: 1";
        desc.nTimeoutMs = kTransferIdleMs;
        desc.bAllowBareResponse = true;
        (void)spEngine->Perform(desc, sink);
        (void)sink.Finish();
        std::lock_guard lock(m_titleLock);
        m_strTitle = sink.GetTitle();
    }
    m_bWorkerDone = true;
}

int CRecordStreamTaskAction::Stop()
{
    RequestStop();
    // Joined before the close below: the worker still writes to m_nFd, and a closed number could
    // by then belong to another file.
    if (m_worker.joinable())
        m_worker.join();
    if (m_nTimerId) {
        ::KillTimer(nullptr, m_nTimerId);
        TimedActions().erase(m_nTimerId);
        m_nTimerId = 0;
    }
    if (m_nFd >= 0) {
        ::close(m_nFd);
        m_nFd = -1;
    }
    // The path is empty when Start found no stream or no folder. With the worker ended and the
    // file closed, this last pass sees the final size.
    if (!m_strOutputPath.IsEmpty())
        UpdateLibraryEntry(false);
    return 1;
}

void CRecordStreamTaskAction::UpdateLibraryEntry(bool bRecording)
{
    HVDB* pLibrary = GetHVDB();
    CMediaDatabase* pDatabase = pLibrary ? pLibrary->GetMFDB() : nullptr;
    if (!pDatabase || m_strOutputPath.IsEmpty())
        return;
    const CWString strLabel = bRecording ? kRecordingLabel : kRecordedLabel;
    // Taken before m_bInLibrary is set, so it is true only until one pass has found or added the
    // record.
    const bool bFirst = !m_bInLibrary;
    CMediaFile* pFile = pDatabase->FindFile(m_strOutputPath, kSavedInLibrary);
    if (pFile) {
        (void)pFile->UpdateFromFile(true, false, true);
    } else {
        CMediaInfoArray added(pLibrary);
        if (!pDatabase->AddFile(m_strOutputPath, &added, kSavedInLibrary, kListModeAppend, false, true, kAnalyzeNew, 0,
                                0, 0, false))
            return;
        pFile = added.GetFileAt(0);
        if (!pFile)
            return;
    }
    m_bInLibrary = true;
    (void)pFile->SetString(kWebMediaUrl, strLabel, true);
    // Only the first pass sets the duration to 0. Doing so on later passes would wipe the growing
    // value and playback would never start.
    if (bFirst)
        (void)pFile->SetString(u"Duration", u"0", true);
    const int nDuration = pFile->GetInt(u"Duration");
    if (!m_strPlayCommand.IsEmpty() && nDuration > kPlayAfterSeconds) {
        CMediaInfoArray files(pLibrary);
        (void)pDatabase->AddFile(m_strOutputPath, &files, kSavedInLibrary, kListModeAppend, false, true, kAnalyzeNew, 0,
                                 0, 0, false);
        // "Play" stands for the recording alone; any other command is itself added as a file
        // behind it.
        if (m_strPlayCommand != u"Play")
            (void)pDatabase->AddFile(m_strPlayCommand, &files, kSavedInLibrary, kListModeAppend, false, true,
                                     kAnalyzeNew, 0, 0, 0, false);
        // Emptied so that the next timer pass does not start playback again.
        m_strPlayCommand.Empty();
        GetSpecialListServices().PlayFileList(files);
    }
}

void InstallStreamRecorder()
{
    // The action keeps the task's pointer and reads its properties in Start and GetDescription, so
    // the task must outlive it.
    SetTaskActionMaker(kTaskTypeRecordStream,
                       [](CSchedulerTask* pTask) { return std::make_unique<CRecordStreamTaskAction>(pTask); });
}
