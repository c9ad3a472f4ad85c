/*
 * Builds the program's folder paths from environment variables and XDG bases, and searches the
 * data folders for a named file. The UTF-8 helpers only work out paths; Created makes the folder
 * as well, and GetRuntimeFolder also demands that it be private. FindDataFile turns a name into
 * candidates, a mode into sub-folders, and returns the first regular file among the combinations.
 * The only state kept here is the web-page language, which SetDataFileLanguage writes and the
 * search copies under one mutex.
 */
#include "system/folders/Folders.h"

#include <mutex>
#include <string>
#include <vector>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shell/KnownFolders.h"
#include "system/folders/ProcessInfo.h"

namespace {

// Kept without a slash, because the fallback runtime folder continues the name with "-" and the
// user id.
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

// The XDG base of the folder: "<HALVORA_HOME>/<kind>/" alone, else the base's product folder.
std::string ProductFolderIn(EXdgBase eBase)
{
    // The parts are joined as they are, so the base must already end in '/'.
    const std::string strBase = GetXdgBaseFolderUtf8(eBase);
    return GetHalvoraHomeUtf8().empty() ? strBase + kProductFolder + "/" : strBase;
}

// The path is returned whatever the creation reports; a caller notices a failure when it uses the
// folder.
CWString Created(const std::string& strPath)
{
    std::string strFolder = WithSlash(strPath);
    CreateFolderTreeUtf8(strFolder);
    return CWString::FromUtf8(strFolder);
}

// Like its data and cache siblings this asks for no folder to be made, which lets
// GetSettingsFolderPath and FindDataFile use the paths without going through Created.
std::string SettingsFolderUtf8()
{
    return ProductFolderIn(EXdgBase::Config);
}

std::string DataFolderUtf8()
{
    return ProductFolderIn(EXdgBase::Data);
}

std::string CacheFolderUtf8()
{
    return ProductFolderIn(EXdgBase::Cache);
}

// A private folder that no other user may own or enter: a folder in /tmp can be planted.
bool IsPrivateFolder(std::string strPath)
{
    while (strPath.size() > 1 && strPath.back() == '/')
        strPath.pop_back(); // a trailing '/' would follow a symbolic link
    struct stat st;
    // lstat does not follow a symbolic link, so a link put in the folder's place fails the
    // directory test even when its target is a good folder.
    if (lstat(strPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return false;
    // A folder of ours with a wider mode, say 0755, is tightened rather than refused; only when
    // chmod fails is it given up.
    if ((st.st_mode & 0777) != 0700 && chmod(strPath.c_str(), 0700) != 0)
        return false;
    return true;
}

std::string RuntimeFolderUtf8()
{
    std::string strHome = GetHalvoraHomeUtf8();
    if (!strHome.empty())
        return strHome + "runtime/";
    std::string strRuntime = GetEnvironment("XDG_RUNTIME_DIR");
    // A relative value would depend on the current directory, so it counts as unset, as it does
    // for TMPDIR below.
    if (!strRuntime.empty() && strRuntime[0] == '/')
        return WithSlash(strRuntime) + kProductFolder + "/";
    std::string strTemp = GetEnvironment("TMPDIR");
    if (strTemp.empty() || strTemp[0] != '/')
        strTemp = "/tmp";
    // The user id keeps users who share the temporary folder apart: user 1000 with no variables
    // set gets "/tmp/halvora-1000/".
    return WithSlash(strTemp) + kProductFolder + "-" + std::to_string(getuid()) + "/";
}

CWString UserFolder(const char* pszKey, const char* pszStandard)
{
    return CWString::FromUtf8(GetXdgUserFolderUtf8(pszKey, pszStandard));
}

std::mutex s_mutexLanguage;
CWString s_strLanguage = u"English";

CWString GetLanguage()
{
    // The copy is made under the lock, so the file search that follows runs without holding it.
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
    // The loop runs one step past the last character, so the end closes the final part like a
    // separator. "a/../b" is refused at its second part, and "Podcasts/" at the empty part after
    // the slash.
    for (int i = 0; i <= nLength; ++i) {
        if (i < nLength && strName[i] != u'/' && strName[i] != u'\\')
            continue;
        CWString strPart = strName.Mid(nStart, i - nStart);
        if (strPart.IsEmpty() || strPart == u"." || strPart == u"..")
            return false;
        nStart = i + 1;
    }
    // An embedded null would cut the path short at c_str(), and the file tested would not be the
    // one named.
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
    // The language becomes part of a path, so it must pass the same test as a file name. English
    // is left out here because it is added next and would be searched twice.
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
    // Reached by eFindDataFileAll and by any mode value not listed above.
    std::vector<CWString> aAll = {u"Custom Resources/", u"Default Resources/", u"Custom Art/", u"Default Art/"};
    aAll.insert(aAll.end(), aWebPages.begin(), aWebPages.end());
    return aAll;
}

// The names to try: "image:Name" becomes Name with each picture extension.
std::vector<CWString> CandidateNames(const CWString& strName)
{
    static const char16_t* const kImageExtensions[] = {u".png", u".jpg", u".gif", u".bmp", u".tif"};
    const std::u16string_view svImage = u"image:";
    // The prefix matches in any case: "Image:Cover" gives "Cover.png", "Cover.jpg" and so on,
    // while a name without it is tried exactly as given.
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

CWString GetSettingsFolderPath()
{
    return CWString::FromUtf8(WithSlash(SettingsFolderUtf8()));
}

CWString GetCacheFolder()
{
    return Created(CacheFolderUtf8());
}

CWString GetRuntimeFolder()
{
    std::string strFolder = RuntimeFolderUtf8();
    // Creation alone is not enough, since the folder may have existed before with another owner.
    // The empty result leaves the socket code without a path, so no channel is opened there.
    if (!CreateFolderTreeUtf8(strFolder) || !IsPrivateFolder(strFolder))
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
    return UserFolder("XDG_MUSIC_DIR", "Music");
}

CWString GetMyDocumentsFolder()
{
    return UserFolder("XDG_DOCUMENTS_DIR", "Documents");
}

CWString GetMyPicturesFolder()
{
    return UserFolder("XDG_PICTURES_DIR", "Pictures");
}

CWString GetMyVideosFolder()
{
    return UserFolder("XDG_VIDEOS_DIR", "Videos");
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
    // Checking one candidate covers them all, because they differ only in their extension.
    if (!IsContainedName(aNames.front()))
        return CWString();
    const CWString aRoots[] = {CWString::FromUtf8(DataFolderUtf8()) + u"Data/", GetInstallFolder() + u"Data/"};
    // The sub-folder is the outer loop, so it outweighs the root: a file in the install folder's
    // "Custom Resources/" wins over one in the data folder's "Default Resources/".
    for (const CWString& strSubFolder : SubFoldersOfMode(nMode)) {
        for (const CWString& strRoot : aRoots) {
            // An unknown install folder leaves just "Data/", which would be searched relative to
            // the current directory.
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
    // The text is stored unchecked; SubFoldersOfMode tests it each time before using it in a path.
    std::lock_guard<std::mutex> lock(s_mutexLanguage);
    s_strLanguage = strLanguage;
}
