/*
 * Turns log calls into prefixed lines with secrets masked, and writes them to a file, the debug
 * output or both. The print methods test g_nActiveLogMask without a lock, build their text, then
 * take m_mutex and check the state again before writing. Starting, stopping, loading settings and
 * rotating change that state under the same mutex and recompute the global mask, which is 0 unless
 * a started log has somewhere to write. Methods ending in Locked rely on the caller holding
 * m_mutex; the crash path is the exception, as it goes on without the lock when it is taken.
 */
#include "system/log/DebugLog.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

#include "core/Clock.h"
#include "core/DateTime.h"
#include "core/DebugOutput.h"
#include "core/FileDescriptor.h"
#include "platform/base/ThreadId.h"
#include "system/folders/Folders.h"
#include "system/log/DebugLogSettings.h"
#include "system/log/LogFilter.h"

std::atomic<DWORD> g_nActiveLogMask{0};

namespace {

// A full disk loses log lines, never the caller's work.
void WriteLine(int hFile, const std::string& str)
{
    (void)WriteAllToFd(hFile, str.data(), str.size());
}

// "HH:MM:SS.mmm" in local time, from the program's clock.
std::string TimeOfDayText()
{
    const int64_t nMicroseconds = CClock::Get().GetUnixTimeMicroseconds();
    const time_t nSeconds = static_cast<time_t>(nMicroseconds / 1000000);
    struct tm local {};
    localtime_r(&nSeconds, &local);
    char sz[32];
    std::snprintf(sz, sizeof(sz), "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>((nMicroseconds / 1000) % 1000));
    return sz;
}

// One output line per line of the text, each with the prefix.
std::string BuildLines(const std::string& strPrefix, const std::string& strText)
{
    std::string strOut;
    strOut.reserve(strPrefix.size() + strText.size() + 2);
    size_t nStart = 0;
    while (true) {
        size_t nEnd = strText.find('\n', nStart);
        const bool bLast = nEnd == std::string::npos;
        if (bLast)
            nEnd = strText.size();
        size_t nLineEnd = nEnd;
        // A "\r\n" pair counts as one break, so the '\r' is left out of the line.
        if (nLineEnd > nStart && strText[nLineEnd - 1] == '\r')
            --nLineEnd;
        strOut += strPrefix;
        strOut.append(strText, nStart, nLineEnd - nStart);
        strOut += '\n';
        // A break at the very end starts no further line: "a\r\nb\n" gives two lines. An empty
        // text still gives one line, the prefix alone.
        if (bLast || nEnd + 1 >= strText.size())
            break;
        nStart = nEnd + 1;
    }
    return strOut;
}

// How often the free space is looked at: after this many bytes written.
constexpr uint64_t kLogRoomCheckBytes = 256 * 1024;

std::function<uint64_t()>& FreeSpaceProbe()
{
    static std::function<uint64_t()> s_fnProbe;
    return s_fnProbe;
}

uint64_t FreeBytesOf(int hFile)
{
    if (FreeSpaceProbe())
        return FreeSpaceProbe()();
    struct statvfs st {};
    // A failed query counts as unlimited room, so it does not hold back import lines.
    if (::fstatvfs(hFile, &st) != 0)
        return UINT64_MAX;
    // f_bavail leaves out blocks reserved for privileged users and is counted in units of
    // f_frsize.
    return static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
}

bool RemoveFile(const std::string& strPath)
{
    return ::unlink(strPath.c_str()) == 0 || errno == ENOENT;
}

} // namespace

CWString GetLogFilePath()
{
    return GetApplicationDataFolder() + u"Log.txt";
}

CWString GetPreviousLogFilePath()
{
    return GetApplicationDataFolder() + u"Previous Log.txt";
}

void SetLogFreeSpaceProbeForTests(std::function<uint64_t()> fnProbe)
{
    FreeSpaceProbe() = std::move(fnProbe);
}

CDebugLog& CDebugLog::Instance()
{
    // Never destroyed: threads may still log while the process exits.
    static CDebugLog* s_pLog = new CDebugLog();
    return *s_pLog;
}

bool CDebugLog::Start()
{
    // Read before the lock is taken, so threads that log do not wait for the settings.
    const SDebugLogSettings settings = ReadDebugLogSettings();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStarted = true;
    CloseFileLocked();
    m_bFile = false;
    // The file is passed as off so that ApplyLocked does not open "Log.txt" for appending; the
    // rotating open below has to come first, or the last run's lines would stay in the current
    // log.
    ApplyLocked(settings.m_nMask, settings.m_bDebugStrings, false);
    // At start the last run's log becomes "Previous Log.txt".
    m_bFile = settings.m_bFile;
    const bool bOk = !m_bFile || OpenFileLocked(true);
    UpdateActiveMaskLocked();
    return bOk;
}

void CDebugLog::Stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStarted = false;
    CloseFileLocked();
    if (m_bTurnedOnDebugOutput)
        SetDebugOutputEnabled(false);
    m_bTurnedOnDebugOutput = false;
    UpdateActiveMaskLocked();
}

bool CDebugLog::IsStarted() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bStarted;
}

void CDebugLog::LoadSettings()
{
    const SDebugLogSettings settings = ReadDebugLogSettings();
    std::lock_guard<std::mutex> lock(m_mutex);
    ApplyLocked(settings.m_nMask, settings.m_bDebugStrings, settings.m_bFile);
}

void CDebugLog::SaveSettings(DWORD nMask, bool bDebugStrings, bool bFile)
{
    WriteDebugLogSettings(SDebugLogSettings{nMask, bDebugStrings, bFile});
    // Reading the values back applies them by the same path as any other load.
    LoadSettings();
}

DWORD CDebugLog::GetMask() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nMask;
}

bool CDebugLog::GetDebugStrings() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bDebugStrings;
}

bool CDebugLog::GetFile() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bFile;
}

bool CDebugLog::RotateFiles()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool bOk = OpenFileLocked(true);
    // The rotation itself happens even when the log is stopped or its file is off; the new file
    // then holds just its opening lines and is closed again.
    if (!m_bStarted || !m_bFile)
        CloseFileLocked();
    UpdateActiveMaskLocked();
    return bOk;
}

void CDebugLog::Print(DWORD nCategory, const CWString& strName, const CWString& strText)
{
    if (IsLogCategoryEnabled(nCategory))
        PrintUtf8(nCategory, strName.View(), strText);
}

void CDebugLog::Print(DWORD nCategory, const char16_t* pszName, const CWString& strText)
{
    if (IsLogCategoryEnabled(nCategory))
        PrintUtf8(nCategory, pszName ? std::u16string_view(pszName) : std::u16string_view(), strText);
}

void CDebugLog::PrintWhileCrashing(DWORD nCategory, const char16_t* pszName, const CWString& strText)
{
    if (IsLogCategoryEnabled(nCategory))
        PrintUtf8(nCategory, pszName ? std::u16string_view(pszName) : std::u16string_view(), strText, true);
}

void CDebugLog::PrintUtf8(DWORD nCategory, std::u16string_view svName, const CWString& strText, bool bCrashing)
{
    // Built before the lock: only the write itself is serialised.
    std::string strPrefix = TimeOfDayText();
    strPrefix += '\t';
    strPrefix += std::to_string(GetCurrentThreadId());
    strPrefix += '\t';
    strPrefix += GetLogCategoryName(nCategory).ToUtf8();
    strPrefix += '\t';
    strPrefix += MaskLogSecrets(CWString(svName).ToUtf8());
    strPrefix += '\t';
    // The text is masked whole, before it is split into lines.
    const std::string strLines = BuildLines(strPrefix, MaskLogSecrets(strText.ToUtf8()));

    // The guard unlocks only what it has locked, so a crash line that went on without the mutex
    // does not release another thread's hold on it.
    std::unique_lock<std::mutex> lock(m_mutex, std::defer_lock);
    if (bCrashing)
        (void)lock.try_lock();
    else
        lock.lock();
    // The caller's mask test ran without the lock, so a Stop or a settings change may have come
    // since. HasRoomLocked stands last because it can query the disk and write a notice, which
    // must not happen for a line that is dropped anyway.
    if (!m_bStarted || (m_nMask & nCategory) == 0 || !HasRoomLocked(nCategory))
        return;
    WriteLocked(strLines);
    m_nBytesSinceRoomCheck += strLines.size();
}

bool CDebugLog::OpenFileLocked(bool bTruncate)
{
    CloseFileLocked();
    const std::string strPath = GetLogFilePath().ToUtf8();
    if (bTruncate) {
        const std::string strPrevious = GetPreviousLogFilePath().ToUtf8();
        RemoveFile(strPrevious);
        // If the old log cannot be renamed it is deleted, since the open below appends and would
        // otherwise continue it.
        if (::rename(strPath.c_str(), strPrevious.c_str()) != 0)
            RemoveFile(strPath);
    }
    m_hFile = ::open(strPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (m_hFile < 0)
        return false;
    // The first line looks at the disk.
    m_nBytesSinceRoomCheck = kLogRoomCheckBytes;
    m_bShortOfRoom = false;
    if (bTruncate) {
        // Written straight to the file: the opening lines do not depend on the mask.
        const CWString strDate = FormatIsoDateTime(GetLocalTimeAsDate(), CWString());
        WriteLine(m_hFile, "Date: " + strDate.ToUtf8() + "\nStarting logging\n");
    }
    return true;
}

void CDebugLog::CloseFileLocked()
{
    if (m_hFile >= 0)
        ::close(m_hFile);
    // -1 means "no file": the writing, room and mask methods all test for it, and a second close
    // does nothing.
    m_hFile = -1;
}

void CDebugLog::ApplyLocked(DWORD nMask, bool bDebugStrings, bool bFile)
{
    m_nMask = nMask;
    m_bDebugStrings = bDebugStrings;
    // The debug output is shared with the rest of the process. It is switched off here only if
    // this log had switched it on; when it was already on, m_bTurnedOnDebugOutput stays false and
    // Stop leaves it on too.
    if (bDebugStrings != IsDebugOutputEnabled() && (bDebugStrings || m_bTurnedOnDebugOutput)) {
        SetDebugOutputEnabled(bDebugStrings);
        m_bTurnedOnDebugOutput = bDebugStrings;
    }
    // Opens only on the change from off to on, so loading the settings again keeps the current
    // handle. Before Start the choice is just remembered.
    if (bFile && !m_bFile && m_bStarted)
        OpenFileLocked(false);
    if (!bFile)
        CloseFileLocked();
    m_bFile = bFile;
    UpdateActiveMaskLocked();
}

void CDebugLog::UpdateActiveMaskLocked()
{
    // A started log whose file did not open and whose debug strings are off has nowhere to write;
    // its mask becomes 0, and print calls return before building any text.
    const bool bWrites = m_bStarted && (m_hFile >= 0 || m_bDebugStrings);
    g_nActiveLogMask.store(bWrites ? m_nMask : 0, std::memory_order_relaxed);
}

bool CDebugLog::HasRoomLocked(DWORD nCategory)
{
    if (m_hFile < 0)
        return true;
    // Between checks the last answer stands. Refused import lines add nothing to the count, so
    // while room is short it takes 256 KiB of other lines to bring on the next check, which may
    // let import lines through again.
    if (m_nBytesSinceRoomCheck >= kLogRoomCheckBytes) {
        m_nBytesSinceRoomCheck = 0;
        const bool bShort = FreeBytesOf(m_hFile) < kLogReserveBytes;
        // Written once for each change from enough room to too little, and straight to the file,
        // whatever the mask says.
        if (bShort && !m_bShortOfRoom) {
            WriteLine(m_hFile, TimeOfDayText() + "\t" + std::to_string(GetCurrentThreadId()) +
                                   "\tGeneral\tCDebugLog\tThe disk is nearly full: import lines are no longer "
                                   "written\n");
        }
        m_bShortOfRoom = bShort;
    }
    return !m_bShortOfRoom || nCategory != eLogImport;
}

void CDebugLog::WriteLocked(const std::string& strUtf8)
{
    if (m_hFile >= 0)
        WriteLine(m_hFile, strUtf8);
    if (m_bDebugStrings)
        OutputDebugText(strUtf8);
}
