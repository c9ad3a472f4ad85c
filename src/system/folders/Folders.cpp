#include "system/folders/Folders.h"

#include <mutex>
#include <string>
#include <vector>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system/folders/ProcessInfo.h"

namespace {

const char* const kProductFolder = "halvora";

std::string GetEnvironment(const char* pszName)
{
    const char* psz = std::getenv(pszName);
    return psz ? std::string(psz) : std::string();
}

std::string WithSlash(std::string str)
{
    if (str.empty() || str.back() != '/')
        str += '/';
    return str;
}

std::string GetHomeDirectory()
{
    std::string strHome = GetEnvironment("HOME");
    if (!strHome.empty())
        return strHome;
    struct passwd pwd;
    struct passwd* pResult = nullptr;
    char szBuffer[4096];
    if (getpwuid_r(getuid(), &pwd, szBuffer, sizeof(szBuffer), &pResult) == 0 && pResult && pResult->pw_dir)
        return pResult->pw_dir;
    return "/";
}

std::string GetHalvoraHome()
{
    std::string strHome = GetEnvironment("HALVORA_HOME");
    if (strHome.empty() || strHome[0] != '/')
        return std::string();
    return WithSlash(strHome);
}

// An XDG base directory: the variable when it holds an absolute path, else the default.
std::string GetXdgBase(const char* pszVariable, const char* pszDefaultBelowHome)
{
    std::string strValue = GetEnvironment(pszVariable);
    if (!strValue.empty() && strValue[0] == '/')
        return WithSlash(strValue);
    return WithSlash(GetHomeDirectory()) + pszDefaultBelowHome;
}

// mkdir -p; folders made here are private to the user.
bool CreateFolderTree(const std::string& strPath)
{
    for (size_t nPos = 1; nPos <= strPath.size(); ++nPos) {
        if (nPos != strPath.size() && strPath[nPos] != '/')
            continue;
        std::string strPart = strPath.substr(0, nPos);
        if (mkdir(strPart.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    return stat(strPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

CWString Created(const std::string& strPath)
{
    std::string strFolder = WithSlash(strPath);
    CreateFolderTree(strFolder);
    return CWString::FromUtf8(strFolder);
}

std::string SettingsFolderUtf8()
{
    std::string strHome = GetHalvoraHome();
    if (!strHome.empty())
        return strHome + "config/";
    return GetXdgBase("XDG_CONFIG_HOME", ".config/") + kProductFolder + "/";
}

std::string DataFolderUtf8()
{
    std::string strHome = GetHalvoraHome();
    if (!strHome.empty())
        return strHome + "data/";
    return GetXdgBase("XDG_DATA_HOME", ".local/share/") + kProductFolder + "/";
}

std::string CacheFolderUtf8()
{
    std::string strHome = GetHalvoraHome();
    if (!strHome.empty())
        return strHome + "cache/";
    return GetXdgBase("XDG_CACHE_HOME", ".cache/") + kProductFolder + "/";
}

// A private folder that no other user may own or enter: a folder in /tmp can be planted.
bool IsPrivateFolder(std::string strPath)
{
    while (strPath.size() > 1 && strPath.back() == '/')
        strPath.pop_back(); // a trailing '/' would follow a symbolic link
    struct stat st;
    if (lstat(strPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return false;
    if ((st.st_mode & 0777) != 0700 && chmod(strPath.c_str(), 0700) != 0)
        return false;
    return true;
}

std::string RuntimeFolderUtf8()
{
    std::string strHome = GetHalvoraHome();
    if (!strHome.empty())
        return strHome + "runtime/";
    std::string strRuntime = GetEnvironment("XDG_RUNTIME_DIR");
    if (!strRuntime.empty() && strRuntime[0] == '/')
        return WithSlash(strRuntime) + kProductFolder + "/";
    std::string strTemp = GetEnvironment("TMPDIR");
    if (strTemp.empty() || strTemp[0] != '/')
        strTemp = "/tmp";
    return WithSlash(strTemp) + kProductFolder + "-" + std::to_string(getuid()) + "/";
}

// The user-dirs file: lines like XDG_MUSIC_DIR="$HOME/Music"; "$HOME" alone means none.
std::string ReadUserDir(const char* pszKey)
{
    std::string strHome = GetHalvoraHome();
    std::string strFile = strHome.empty() ? GetXdgBase("XDG_CONFIG_HOME", ".config/") + "user-dirs.dirs"
                                          : strHome + "config/user-dirs.dirs";
    std::string strHomeValue = strHome.empty() ? WithSlash(GetHomeDirectory()) : strHome;
    std::ifstream file(strFile);
    std::string strLine;
    std::string strPrefix = std::string(pszKey) + "=\"";
    while (std::getline(file, strLine)) {
        if (strLine.compare(0, strPrefix.size(), strPrefix) != 0 || strLine.size() < strPrefix.size() + 1 ||
            strLine.back() != '"')
            continue;
        std::string strValue = strLine.substr(strPrefix.size(), strLine.size() - strPrefix.size() - 1);
        if (strValue.compare(0, 6, "$HOME/") == 0)
            strValue = strHomeValue + strValue.substr(6);
        else if (strValue.empty() || strValue[0] != '/')
            return std::string();
        strValue = WithSlash(strValue);
        if (strValue == strHomeValue)
            return std::string();
        struct stat st;
        if (stat(strValue.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return std::string();
        return strValue;
    }
    return std::string();
}

CWString UserFolder(const char* pszKey)
{
    return CWString::FromUtf8(ReadUserDir(pszKey));
}

std::mutex s_mutexLanguage;
CWString s_strLanguage = u"English";

CWString GetLanguage()
{
    std::lock_guard<std::mutex> lock(s_mutexLanguage);
    return s_strLanguage;
}

// A relative name of plain components: no root, no "..", no empty or "." parts.
bool IsContainedName(const CWString& strName)
{
    if (strName.IsEmpty() || strName[0] == u'/' || strName[0] == u'\\')
        return false;
    int nStart = 0;
    const int nLength = strName.GetLength();
    for (int i = 0; i <= nLength; ++i) {
        if (i < nLength && strName[i] != u'/' && strName[i] != u'\\')
            continue;
        CWString strPart = strName.Mid(nStart, i - nStart);
        if (strPart.IsEmpty() || strPart == u"." || strPart == u"..")
            return false;
        nStart = i + 1;
    }
    return strName.Find(u'\0') < 0;
}

bool IsExistingFile(const CWString& strPath)
{
    struct stat st;
    return stat(strPath.ToUtf8().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The sub-folders of "Data/" that a mode searches, in order.
std::vector<CWString> SubFoldersOfMode(int nMode)
{
    std::vector<CWString> aWebPages;
    CWString strLanguage = GetLanguage();
    if (IsContainedName(strLanguage) && strLanguage != u"English")
        aWebPages.push_back(u"Custom Webpages/" + strLanguage + u"/");
    aWebPages.push_back(u"Custom Webpages/English/");
    aWebPages.push_back(u"Default Webpages/");
    switch (nMode) {
    case eFindDataFileDefaultOnly:
        return {u"Default Resources/"};
    case eFindDataFileCustomOnly:
        return {u"Custom Resources/"};
    case eFindDataFileArt:
        return {u"Custom Art/", u"Default Art/"};
    case eFindDataFileWebPages:
        return aWebPages;
    default:
        break;
    }
    std::vector<CWString> aAll = {u"Custom Resources/", u"Default Resources/", u"Custom Art/", u"Default Art/"};
    aAll.insert(aAll.end(), aWebPages.begin(), aWebPages.end());
    return aAll;
}

// The names to try: "image:Name" becomes Name with each picture extension.
std::vector<CWString> CandidateNames(const CWString& strName)
{
    static const char16_t* const kImageExtensions[] = {u".png", u".jpg", u".gif", u".bmp", u".tif"};
    const std::u16string_view svImage = u"image:";
    if (!strName.StartsWith(svImage, ECase::Insensitive))
        return {strName};
    CWString strBase = strName.MidFrom(static_cast<int>(svImage.size()));
    std::vector<CWString> aNames;
    for (const char16_t* pszExtension : kImageExtensions)
        aNames.push_back(strBase + pszExtension);
    return aNames;
}

} // namespace

CWString GetInstallFolder()
{
    return CProcessInfo::Instance().GetInstallFolder();
}

CWString GetProgramFolder()
{
    return GetInstallFolder();
}

CWString GetModuleFolder()
{
    return CProcessInfo::Instance().GetModuleFolder();
}

CWString GetApplicationDataFolder()
{
    return Created(DataFolderUtf8());
}

CWString GetSettingsFolder()
{
    return Created(SettingsFolderUtf8());
}

CWString GetCacheFolder()
{
    return Created(CacheFolderUtf8());
}

CWString GetRuntimeFolder()
{
    std::string strFolder = RuntimeFolderUtf8();
    if (!CreateFolderTree(strFolder) || !IsPrivateFolder(strFolder))
        return CWString();
    return CWString::FromUtf8(strFolder);
}

CWString GetSharedDataFolder()
{
    return GetApplicationDataFolder();
}

CWString GetTempFolder()
{
    return Created(DataFolderUtf8() + "Temp/");
}

CWString GetMyMusicFolder()
{
    return UserFolder("XDG_MUSIC_DIR");
}

CWString GetMyDocumentsFolder()
{
    return UserFolder("XDG_DOCUMENTS_DIR");
}

CWString GetMyPicturesFolder()
{
    return UserFolder("XDG_PICTURES_DIR");
}

CWString GetMyVideosFolder()
{
    return UserFolder("XDG_VIDEOS_DIR");
}

CWString GetWindowsFolder()
{
    return CWString();
}

CWString GetSystemFolder()
{
    return CWString();
}

CWString FindDataFile(const CWString& strName, int nMode)
{
    std::vector<CWString> aNames = CandidateNames(strName);
    if (!IsContainedName(aNames.front()))
        return CWString();
    const CWString aRoots[] = {CWString::FromUtf8(DataFolderUtf8()) + u"Data/", GetInstallFolder() + u"Data/"};
    for (const CWString& strSubFolder : SubFoldersOfMode(nMode)) {
        for (const CWString& strRoot : aRoots) {
            if (strRoot == u"Data/")
                continue;
            for (const CWString& strCandidate : aNames) {
                CWString strPath = strRoot + strSubFolder + strCandidate;
                if (IsExistingFile(strPath))
                    return strPath;
            }
        }
    }
    return CWString();
}

void SetDataFileLanguage(const CWString& strLanguage)
{
    std::lock_guard<std::mutex> lock(s_mutexLanguage);
    s_strLanguage = strLanguage;
}
