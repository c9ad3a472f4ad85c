#pragma once
// Opening documents, folders and addresses with the desktop's default program.
//
// The default verb, "open", "edit" and "explore" start `xdg-open` with the target as its one
// argument (an argument vector: never a shell, so spaces and quotes in a path stay in it):
// an address ("scheme:..."), or an existing file or folder (made absolute against the
// directory given, else the working folder). "explore" wants a folder. The desktop has no
// editing verb: "edit" opens. An executable program is started itself, without parameters;
// starting programs with parameters and waiting for them is RunProgram's (system/process).
// Results are those of Windows: a value above 32 on success; SE_ERR_FNF (2) for a target
// that does not exist, SE_ERR_NOASSOC (31) for another verb, parameters given to a program,
// or no `xdg-open`; SE_ERR_OOM (8) when the process cannot be started.
// The window and show state are accepted for callers: the program started decides.
// Thread: any.

#include <functional>
#include <string>
#include <vector>

#include "core/WString.h"
#include "platform/base/WinTypes.h"

inline constexpr int SE_ERR_FNF = 2;
inline constexpr int SE_ERR_PNF = 3;
inline constexpr int SE_ERR_ACCESSDENIED = 5;
inline constexpr int SE_ERR_OOM = 8;
inline constexpr int SE_ERR_NOASSOC = 31;
// What a success returns.
inline constexpr int kShellExecuteDone = 42;

inline constexpr ULONG SEE_MASK_DEFAULT = 0x00000000;
inline constexpr ULONG SEE_MASK_IDLIST = 0x00000004;
inline constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x00000040;
inline constexpr ULONG SEE_MASK_FLAG_NO_UI = 0x00000400;

struct ITEMIDLIST;

struct SHELLEXECUTEINFOW {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp; // out: the result as ShellExecuteW gives it
    void* lpIDList;     // with SEE_MASK_IDLIST: the item instead of lpFile
    LPCWSTR lpClass;
    void* hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess; // out: always null (no process handle is kept)
};

HINSTANCE ShellExecuteW(HWND hWnd, LPCWSTR pszVerb, LPCWSTR pszFile, LPCWSTR pszParameters, LPCWSTR pszDirectory,
                        int nShow);
// TRUE on success; hInstApp holds the result either way.
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* pInfo);

// Starts a program: its name (looked up on PATH when it has no '/') and its arguments, the
// first being the name. 0, or an errno value.
using CShellLauncher = std::function<int(const std::vector<std::string>& aArguments)>;
// Replaces how ShellExecuteW starts programs (tests record the launches); an empty function
// restores the real start. Gives the previous one.
CShellLauncher SetShellLauncher(CShellLauncher fnLauncher);
