/*
 * Derives the install folder, its mount point and the portable flag from the program's path, once,
 * when the CProcessInfo is built. Instance builds the process's own object on first use, and the
 * free functions and Folders.cpp read from it; only the main thread id changes afterwards.
 */
#include "system/folders/ProcessInfo.h"

#include <climits>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "system/folders/Folders.h"

namespace {

CWString ReadOwnProgramPath()
{
    char szPath[PATH_MAX + 1];
    ssize_t nLength = readlink("/proc/self/exe", szPath, PATH_MAX);
    if (nLength <= 0)
        return CWString();
    // readlink writes no terminating null, so the length has to be passed on.
    return CWString::FromUtf8(std::string_view(szPath, static_cast<size_t>(nLength)));
}

CWString FolderOf(const CWString& strPath)
{
    int nSlash = strPath.ReverseFind(u'/');
    return nSlash < 0 ? CWString() : strPath.Left(nSlash + 1);
}

bool FileExists(const std::string& strPath)
{
    struct stat st;
    return stat(strPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

CProcessInfo& CProcessInfo::Instance()
{
    static CProcessInfo s_info(ReadOwnProgramPath());
    return s_info;
}

CProcessInfo::CProcessInfo(const CWString& strProgramPath)
    : m_strProgramPath(strProgramPath), m_strInstallFolder(FolderOf(strProgramPath))
{
    // Without a folder the drive stays empty and portable mode off.
    if (m_strInstallFolder.IsEmpty())
        return;
    m_strInstallDrive = GetMountPointOfPath(m_strInstallFolder);
    m_bPortable = FileExists((m_strInstallFolder + u"Portable.dat").ToUtf8());
}

CWString CProcessInfo::GetDataFolder() const
{
    // Unlike the other getters this one goes through Created and so touches the disk.
    return GetApplicationDataFolder();
}

DWORD GetMainThreadId()
{
    return CProcessInfo::Instance().GetMainThreadId();
}

int GetWindowsVersion()
{
    return 11;
}

CWString GetMountPointOfPath(const CWString& strPath)
{
    std::string strCurrent = strPath.ToUtf8();
    while (strCurrent.size() > 1 && strCurrent.back() == '/')
        strCurrent.pop_back();
    struct stat st;
    if (strCurrent.empty() || strCurrent[0] != '/' || stat(strCurrent.c_str(), &st) != 0)
        return CWString();
    const dev_t nDevice = st.st_dev;
    // Climbs while the parent is on the same device. With a disk mounted at /mnt/disk,
    // "/mnt/disk/music" moves up to "/mnt/disk", stops because "/mnt" has another device number,
    // and gives "/mnt/disk/".
    while (strCurrent != "/") {
        size_t nSlash = strCurrent.rfind('/');
        std::string strParent = nSlash == 0 ? std::string("/") : strCurrent.substr(0, nSlash);
        if (stat(strParent.c_str(), &st) != 0 || st.st_dev != nDevice)
            break;
        strCurrent = strParent;
    }
    if (strCurrent.back() != '/')
        strCurrent += '/';
    return CWString::FromUtf8(strCurrent);
}
