#pragma once
// The process information: the main (UI) thread, the program's folders and portable mode.
// Thread: any. The main thread id is set once by start-up, before other threads read it.

#include <atomic>

#include "core/WString.h"
#include "platform/base/WinTypes.h"

class CProcessInfo {
public:
    // The process's own information, from /proc/self/exe.
    static CProcessInfo& Instance();

    // Information for a program at strProgramPath (a full path): used for the process itself
    // and by tests.
    explicit CProcessInfo(const CWString& strProgramPath);

    DWORD GetMainThreadId() const { return m_nMainThreadId.load(std::memory_order_acquire); }
    void SetMainThreadId(DWORD nThreadId) { m_nMainThreadId.store(nThreadId, std::memory_order_release); }

    const CWString& GetProgramPath() const { return m_strProgramPath; }
    const CWString& GetInstallFolder() const { return m_strInstallFolder; }
    const CWString& GetModuleFolder() const { return m_strInstallFolder; }
    CWString GetDataFolder() const;
    // The mount point that holds the install folder: what "(Install Drive):" stands for.
    const CWString& GetInstallDriveFolder() const { return m_strInstallDrive; }
    // Set when "Portable.dat" lies beside the program.
    bool IsPortable() const { return m_bPortable; }

private:
    CWString m_strProgramPath;
    CWString m_strInstallFolder;
    CWString m_strInstallDrive;
    bool m_bPortable = false;
    std::atomic<DWORD> m_nMainThreadId{0};
};

// The id of the program's main (UI) thread; 0 until start-up sets it.
DWORD GetMainThreadId();

// The running system's version code in the Windows numbering: 11, "later than Windows 7".
int GetWindowsVersion();

// The mount point (with a trailing '/') of the file system that holds strPath: the highest
// existing ancestor on the same device. Empty when strPath does not exist.
CWString GetMountPointOfPath(const CWString& strPath);
