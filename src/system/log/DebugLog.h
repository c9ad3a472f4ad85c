#pragma once
// CDebugLog: the program's debug log, one per process (Instance). Start-up calls Start, which
// reads the settings of key "Debug" and, when the file is on, rotates the files:
//   "Type"          the mask of categories written (default 0x7FFFFFFF)
//   "Debug Strings" 1 = every line also goes to the debug output (core/DebugOutput.h), which it
//                   turns on (default 0)
//   "File"          1 = lines go to "Log.txt" in the data folder (default 1: a log is there to
//                   send when something went wrong)
// A line: "HH:MM:SS.mmm<TAB>thread id<TAB>category<TAB>name<TAB>text". Every line passes
// through MaskLogSecrets first. Each line is one write() on a file opened with O_APPEND, under
// the log's lock, so lines from many threads (and processes) stay whole; a text with line
// breaks becomes several lines with the same prefix.
// Nothing is written before Start or after Stop; a category is checked with one relaxed atomic
// load (IsLogCategoryEnabled), so a disabled scope costs next to nothing.
// Logging never changes the caller's behaviour: failures to write are dropped.
// The log shares its disk with the library: once the free space there falls below
// kLogReserveBytes, the import's lines (one per file) are no longer written, and one line says
// so, so that the room left is kept for the lines that tell of a failure.
// Thread: any.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "core/WString.h"
#include "platform/base/WinTypes.h"
#include "system/log/LogCategories.h"

// The mask in force: the "Type" mask while the log is started and writes somewhere, else 0.
extern std::atomic<DWORD> g_nActiveLogMask;

inline bool IsLogCategoryEnabled(DWORD nCategory)
{
    return (g_nActiveLogMask.load(std::memory_order_relaxed) & nCategory) != 0;
}

// "Log.txt" and "Previous Log.txt" in the data folder.
CWString GetLogFilePath();
CWString GetPreviousLogFilePath();

inline constexpr DWORD kDefaultLogMask = 0x7FFFFFFF;
inline constexpr uint64_t kLogReserveBytes = 32ULL * 1024 * 1024;

// Tests: the free bytes the log sees on its disk (an empty function: the disk's own figure).
void SetLogFreeSpaceProbeForTests(std::function<uint64_t()> fnProbe);

class CDebugLog {
public:
    static CDebugLog& Instance();

    // Reads the settings; with the file on, rotates the files (the last run's log becomes
    // "Previous Log.txt"). False when the file is on but cannot be written.
    bool Start();
    // Closes the file and writes nothing more until the next Start.
    void Stop();
    bool IsStarted() const;

    // Reads "Type", "Debug Strings" and "File" of key "Debug" and applies them. Turning the
    // file on while started opens "Log.txt" for appending; turning it off closes it.
    void LoadSettings();
    // Writes the three values, then LoadSettings.
    void SaveSettings(DWORD nMask, bool bDebugStrings, bool bFile);

    DWORD GetMask() const;
    bool GetDebugStrings() const;
    bool GetFile() const;

    // Deletes "Previous Log.txt", renames "Log.txt" to it, deletes a "Log.txt" that is left and
    // starts a new one with "Date: %s" and "Starting logging". False when the new file cannot
    // be made (the log then writes no file).
    bool RotateFiles();

    // One line for the category, when it is enabled.
    void Print(DWORD nCategory, const CWString& strName, const CWString& strText);
    void Print(DWORD nCategory, const char16_t* pszName, const CWString& strText);
    // The same from a crashing thread: the lock is taken only when it is free, since the crash
    // may have come while this thread or another held it.
    void PrintWhileCrashing(DWORD nCategory, const char16_t* pszName, const CWString& strText);

    CDebugLog(const CDebugLog&) = delete;
    CDebugLog& operator=(const CDebugLog&) = delete;

private:
    CDebugLog() = default;
    ~CDebugLog() = default;

    bool OpenFileLocked(bool bTruncate);
    void CloseFileLocked();
    void ApplyLocked(DWORD nMask, bool bDebugStrings, bool bFile);
    void UpdateActiveMaskLocked();
    void WriteLocked(const std::string& strUtf8);
    // False for an import line while the disk is short of the reserve.
    bool HasRoomLocked(DWORD nCategory);
    void PrintUtf8(DWORD nCategory, std::u16string_view svName, const CWString& strText, bool bCrashing = false);

    mutable std::mutex m_mutex;
    bool m_bStarted = false;
    DWORD m_nMask = kDefaultLogMask;
    bool m_bDebugStrings = false;
    bool m_bFile = true;
    bool m_bTurnedOnDebugOutput = false;
    int m_hFile = -1;
    uint64_t m_nBytesSinceRoomCheck = 0;
    bool m_bShortOfRoom = false;
};
