#pragma once
// Starting programs and opening documents and addresses.
//
// A program is started with posix_spawn and an argument vector, never through a shell: the
// parameters text is split by the Windows command-line rules (CommandLine.h). A program name
// without '/' is looked up on PATH. An address ("scheme://...") or an existing file that is no
// executable program is opened with the desktop's default program: `xdg-open` with the target
// as its one argument (a relative document path is made absolute first; the parameters are not
// passed). This holds with and without the shell-execute flag, as every caller expects a file
// that is no program to open with its associated program.
//
// Ruling on the result: true when the program started and, when waiting, ended by itself.
// m_nExitCode is set only then (128 + the signal number when a signal ended it). When the
// time-out passes ("Timeout" is logged) or the cancel event is signalled, the child and its
// process group (it leads a new one) are killed, m_nExitCode is -1 and the result is false.
// Without waiting the child is reaped in the background and m_nExitCode is not touched.
// The time-out is real time (steady clock): a child process runs in real time whatever the
// program's clock says.
//
// Each run logs "Filename: %s" and "Parameters: %s" (General; the log masks query strings and
// secrets). When starting fails, m_strError holds "File '%s' is not found." or
// "Can not start program '%s'.  Error unknown.  (%d)" (errno), which is also logged; showing
// it in a message box is the caller's part.
// The hidden flag has nothing to hide here (no console windows) and is accepted for callers.
// Thread: any; the call blocks while it waits.

#include "core/WString.h"
#include "platform/base/WinTypes.h"

inline constexpr DWORD NORMAL_PRIORITY_CLASS = 0x00000020;
inline constexpr DWORD IDLE_PRIORITY_CLASS = 0x00000040;
inline constexpr DWORD HIGH_PRIORITY_CLASS = 0x00000080;
inline constexpr DWORD REALTIME_PRIORITY_CLASS = 0x00000100;
inline constexpr DWORD BELOW_NORMAL_PRIORITY_CLASS = 0x00004000;
inline constexpr DWORD ABOVE_NORMAL_PRIORITY_CLASS = 0x00008000;

// The options of a run, as RunProgramWithOptions takes them.
struct SRunOptions {
    bool m_bWait = false;
    // Milliseconds to wait, -1 without limit; used only when waiting.
    int m_nTimeoutMs = -1;
    // 0 or NORMAL_PRIORITY_CLASS keep the priority; the others map to nice values 19 (idle),
    // 10 (below normal), -5, -10, -15 (above normal, high, realtime; raising needs privilege
    // and is logged and skipped when refused).
    DWORD m_nPriorityClass = NORMAL_PRIORITY_CLASS;
    bool m_bHidden = false;
    // A platform event (CreateEvent) that cancels the wait; null for none.
    HANDLE m_hCancelEvent = nullptr;

    // Out: see the header comment.
    int m_nExitCode = 0;
    CWString m_strError;
};

struct SRunProgram : SRunOptions {
    bool m_bShellExecute = false;
    CWString m_strProgram;    // a program, a document or an address
    CWString m_strParameters; // split by the Windows rules; not used for documents and addresses
};

[[nodiscard]] bool RunProgram(SRunProgram& run);

// Runs a program with the options (the out fields are written back to them).
[[nodiscard]] bool RunProgramWithOptions(const CWString& strProgram, const CWString& strParameters,
                                         SRunOptions& options);

// The installer helper "PackageInstaller" of the program's folder with the parameters; with
// bWait its exit code goes to *pnExitCode. False when it could not be started (or, waiting,
// did not end by itself).
inline constexpr char16_t kPackageInstallerName[] = u"PackageInstaller";
bool RunPackageInstaller(const CWString& strParameters, bool bWait, int* pnExitCode = nullptr);

// Opens an address in the user's browser, or a document with its default program, without
// waiting. True when it was started.
bool OpenUrl(const CWString& strUrlOrDocument);
