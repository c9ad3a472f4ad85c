/*
 * Opens files, folders and addresses in the manner of the Windows shell calls. Both entry points
 * turn null strings into empty ones and go through ShellExecuteTarget, which sorts out the verb
 * and the target and picks either the program itself or xdg-open. ShellLaunch then starts it
 * through the replaceable launcher or ShellSpawn and maps errno values to Windows codes. The
 * launcher is the only shared state, and its mutex guards it.
 */
#include "platform/shell/ShellExecute.h"

#include <cerrno>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shell/IdList.h"
#include "platform/shell/ProgramLaunch.h"

namespace {

std::mutex s_mutexShellLauncher;
CShellLauncher s_fnShellLauncher;

int ShellSpawn(const std::vector<std::string>& aArguments)
{
    // The list must not be empty; ShellExecuteTarget always puts the program first.
    std::string strPath = aArguments.front();
    if (strPath.find('/') == std::string::npos)
        strPath = FindProgramOnPath(strPath);
    if (strPath.empty())
        return ENOENT;
    pid_t nPid = 0;
    const int nError = SpawnProgram(strPath, aArguments, nPid);
    if (nError == 0 && !ReapProgramInBackground(nPid))
        ReapProgram(nPid); // xdg-open hands the target over and ends at once
    return nError;
}

int ShellLaunch(const std::vector<std::string>& aArguments)
{
    CShellLauncher fnLauncher;
    {
        // The launcher is copied under the lock and called outside it, so a slow start does not
        // block other threads and a launcher may call SetShellLauncher without a deadlock.
        std::lock_guard<std::mutex> lock(s_mutexShellLauncher);
        fnLauncher = s_fnShellLauncher;
    }
    const int nError = fnLauncher ? fnLauncher(aArguments) : ShellSpawn(aArguments);
    if (nError == 0)
        return kShellExecuteDone;
    return nError == ENOENT ? SE_ERR_NOASSOC : SE_ERR_OOM;
}

// "scheme:" with a scheme of two or more letters (one letter would be a drive).
bool ShellIsAddress(const CWString& str)
{
    const int nColon = str.Find(u':');
    if (nColon < 2)
        return false;
    for (int i = 0; i < nColon; ++i) {
        const char16_t ch = str[i];
        const bool bLetter = (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
        // Digits and signs may not come first. "mailto:x" passes, while "a/b:c" stops at the slash
        // and is treated as a path.
        const bool bOther = i > 0 && ((ch >= u'0' && ch <= u'9') || ch == u'+' || ch == u'-' || ch == u'.');
        if (!bLetter && !bOther)
            return false;
    }
    return true;
}

bool ShellVerbOpens(const CWString& strVerb)
{
    return strVerb.IsEmpty() || strVerb.CompareNoCase(u"open") == 0 || strVerb.CompareNoCase(u"edit") == 0 ||
           strVerb.CompareNoCase(u"explore") == 0;
}

int ShellExecuteTarget(const CWString& strVerb, const CWString& strFile, const CWString& strParameters,
                       const CWString& strDirectory)
{
    if (!ShellVerbOpens(strVerb))
        return SE_ERR_NOASSOC;
    if (strFile.IsEmpty())
        return SE_ERR_FNF;
    if (ShellIsAddress(strFile))
        return ShellLaunch({"xdg-open", strFile.ToUtf8()});

    std::string strPath = strFile.ToUtf8();
    if (strPath[0] != '/') {
        std::string strBase = strDirectory.ToUtf8();
        if (strBase.empty()) {
            char szCwd[4096];
            strBase = ::getcwd(szCwd, sizeof(szCwd)) ? szCwd : "";
        }
        // A relative pszDirectory is refused, not resolved against the working folder.
        if (strBase.empty() || strBase[0] != '/')
            return SE_ERR_PNF;
        // "a.txt" with the directory "/work" or "/work/" becomes "/work/a.txt".
        strPath = (strBase.back() == '/' ? strBase : strBase + "/") + strPath;
    }
    struct stat st;
    if (::stat(strPath.c_str(), &st) != 0)
        return errno == EACCES ? SE_ERR_ACCESSDENIED : SE_ERR_FNF;
    const bool bFolder = S_ISDIR(st.st_mode);
    if (strVerb.CompareNoCase(u"explore") == 0 && !bFolder)
        return SE_ERR_NOASSOC;
    // Folders usually carry execute permission too, so they are kept out of this branch and go to
    // xdg-open. Parameters are refused rather than dropped, so a program never runs without what
    // the caller meant it to get.
    if (!bFolder && IsExecutableProgram(strPath))
        return strParameters.IsEmpty() ? ShellLaunch({strPath}) : SE_ERR_NOASSOC;
    return ShellLaunch({"xdg-open", strPath});
}

CWString ShellText(LPCWSTR psz)
{
    return psz ? CWString(psz) : CWString();
}

} // namespace

HINSTANCE ShellExecuteW(HWND hWnd, LPCWSTR pszVerb, LPCWSTR pszFile, LPCWSTR pszParameters, LPCWSTR pszDirectory,
                        int nShow)
{
    (void)hWnd, (void)nShow;
    const int nResult = ShellExecuteTarget(ShellText(pszVerb), ShellText(pszFile), ShellText(pszParameters),
                                           ShellText(pszDirectory));
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(nResult));
}

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* pInfo)
{
    if (!pInfo || pInfo->cbSize != sizeof(SHELLEXECUTEINFOW))
        return FALSE;
    pInfo->hProcess = nullptr;
    CWString strFile = ShellText(pInfo->lpFile);
    // With the mask set and a list given, the item replaces lpFile, even if both are filled in.
    if ((pInfo->fMask & SEE_MASK_IDLIST) != 0 && pInfo->lpIDList)
        strFile = GetPathFromIdList(static_cast<PCIDLIST_ABSOLUTE>(pInfo->lpIDList));
    const int nResult = ShellExecuteTarget(ShellText(pInfo->lpVerb), strFile, ShellText(pInfo->lpParameters),
                                           ShellText(pInfo->lpDirectory));
    pInfo->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(nResult));
    // Windows counts values above 32 as success: kShellExecuteDone (42) passes, SE_ERR_NOASSOC
    // (31) does not.
    return nResult > 32 ? TRUE : FALSE;
}

CShellLauncher SetShellLauncher(CShellLauncher fnLauncher)
{
    std::lock_guard<std::mutex> lock(s_mutexShellLauncher);
    // After the swap the parameter holds the previous launcher, which is returned so that a caller
    // can put it back later. A launch already under way keeps the copy it took.
    std::swap(s_fnShellLauncher, fnLauncher);
    return fnLauncher;
}
