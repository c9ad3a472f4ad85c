/*
 * Turns CSIDL numbers and XDG keys into folder paths, taken from the environment, the password
 * entry and user-dirs.dirs. Folders are handled as UTF-8 strings that end in '/', so a name can be
 * appended directly; KnownFolderPathWithFlags drops that slash and converts to CWString as its
 * last step. GetKnownFolderPath and the two Windows calls all end there. No result is cached, so a
 * changed variable counts from the next call. PinHalvoraHome therefore has to run before other
 * threads exist: setenv may not run beside getenv.
 */
#include "platform/shell/KnownFolders.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string KnownFolderEnvironment(const char* pszName)
{
    // An unset variable and an empty one give the same result. The value is copied because a later
    // setenv may invalidate the pointer that getenv gave.
    const char* psz = std::getenv(pszName);
    return psz ? std::string(psz) : std::string();
}

std::string KnownFolderWithSlash(std::string str)
{
    // An empty string becomes "/", "/a" becomes "/a/" and "/a/" stays as it is, so applying this
    // twice does no harm.
    if (str.empty() || str.back() != '/')
        str += '/';
    return str;
}

bool KnownFolderIsDirectory(const std::string& strPath)
{
    struct stat st;
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return ::stat(strPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct SKnownUserFolder {
    int m_nCsidl;
    const char* m_pszKey;
    const char* m_pszDefault; // below the home
};

const SKnownUserFolder kKnownUserFolders[] = {
    {CSIDL_DESKTOPDIRECTORY, "XDG_DESKTOP_DIR", "Desktop"},
    {CSIDL_PERSONAL, "XDG_DOCUMENTS_DIR", "Documents"},
    {CSIDL_MYMUSIC, "XDG_MUSIC_DIR", "Music"},
    {CSIDL_MYPICTURES, "XDG_PICTURES_DIR", "Pictures"},
    {CSIDL_MYVIDEO, "XDG_VIDEOS_DIR", "Videos"},
};

// The user-dirs entry, or the standard folder in the home; UTF-8 with a trailing '/'.
std::string KnownUserFolder(const SKnownUserFolder& folder)
{
    // An empty answer covers a missing entry and an unusable one alike. A folder switched off in
    // user-dirs.dirs thus still gets its standard path here, unlike in GetXdgUserFolderUtf8.
    std::string strPath = ReadXdgUserDirUtf8(folder.m_pszKey);
    if (!strPath.empty())
        return strPath;
    return KnownFolderWithSlash(GetUserHomeUtf8()) + folder.m_pszDefault + "/";
}

enum class EKnownFolderKind { Unknown, None, Path };

// The folder of a CSIDL (flags removed); UTF-8 with a trailing '/'.
EKnownFolderKind KnownFolderOf(int nCsidl, std::string& strPath)
{
    for (const auto& folder : kKnownUserFolders) {
        if (folder.m_nCsidl == nCsidl) {
            strPath = KnownUserFolder(folder);
            return EKnownFolderKind::Path;
        }
    }
    switch (nCsidl) {
    case CSIDL_PROFILE:
        strPath = KnownFolderWithSlash(GetUserHomeUtf8());
        return EKnownFolderKind::Path;
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
    case CSIDL_COMMON_APPDATA:
        strPath = GetXdgBaseFolderUtf8(EXdgBase::Data);
        return EKnownFolderKind::Path;
    case CSIDL_INTERNET_CACHE:
        strPath = GetXdgBaseFolderUtf8(EXdgBase::Cache);
        return EKnownFolderKind::Path;
    // These numbers are known but have no path, which the caller reports as E_FAIL; a number that
    // no case matches becomes E_INVALIDARG.
    case CSIDL_DESKTOP:
    case CSIDL_DRIVES:
    case CSIDL_NETWORK:
    case CSIDL_WINDOWS:
    case CSIDL_SYSTEM:
    case CSIDL_PROGRAM_FILES:
        return EKnownFolderKind::None;
    default:
        return EKnownFolderKind::Unknown;
    }
}

HRESULT KnownFolderPathWithFlags(int nCsidlAndFlags, CWString& strPath)
{
    // Emptied before anything can fail, so a caller never keeps an old path next to an error.
    strPath.Empty();
    std::string strFolder;
    // The flags share the integer with the folder number: 0x801A is CSIDL_FLAG_CREATE with
    // CSIDL_APPDATA, and removing the mask 0xFF00 leaves 0x001A.
    switch (KnownFolderOf(nCsidlAndFlags & ~CSIDL_FLAG_MASK, strFolder)) {
    case EKnownFolderKind::Unknown:
        return E_INVALIDARG;
    case EKnownFolderKind::None:
        return E_FAIL;
    case EKnownFolderKind::Path:
        break;
    }
    // Creating comes first: with both flags set the folder is still made and checked, and
    // CSIDL_FLAG_DONT_VERIFY has no effect.
    if ((nCsidlAndFlags & CSIDL_FLAG_CREATE) != 0) {
        if (!CreateFolderTreeUtf8(strFolder))
            return E_FAIL;
    } else if ((nCsidlAndFlags & CSIDL_FLAG_DONT_VERIFY) == 0 && !KnownFolderIsDirectory(strFolder)) {
        return E_FAIL;
    }
    // "/home/a/" becomes "/home/a", but a lone "/" has to stay, or the root would turn into an
    // empty path.
    if (strFolder.size() > 1)
        strFolder.pop_back();
    strPath = CWString::FromUtf8(strFolder);
    return S_OK;
}

} // namespace

std::string GetHalvoraHomeUtf8()
{
    const std::string strHome = KnownFolderEnvironment("HALVORA_HOME");
    if (strHome.empty())
        return std::string();
    if (strHome[0] == '/')
        return KnownFolderWithSlash(strHome);
    // A relative folder is meant from the folder the user is in, as the shell takes it.
    char szWorking[PATH_MAX];
    if (!getcwd(szWorking, sizeof(szWorking)))
        return std::string();
    // With the working folder "/work" and the value "t", the inner call gives "/work/" and the
    // outer one "/work/t/".
    return KnownFolderWithSlash(KnownFolderWithSlash(szWorking) + strHome);
}

void PinHalvoraHome()
{
    const std::string strHome = KnownFolderEnvironment("HALVORA_HOME");
    // An absolute value is left alone, so a second call changes nothing once the variable has been
    // pinned.
    if (!strHome.empty() && strHome[0] != '/')
        setenv("HALVORA_HOME", GetHalvoraHomeUtf8().c_str(), 1);
}

std::string GetUserHomeUtf8()
{
    const std::string strHalvoraHome = GetHalvoraHomeUtf8();
    if (!strHalvoraHome.empty())
        return strHalvoraHome;
    const std::string strHome = KnownFolderEnvironment("HOME");
    if (!strHome.empty())
        return KnownFolderWithSlash(strHome);
    struct passwd pwd;
    struct passwd* pResult = nullptr;
    char szBuffer[4096];
    // getpwuid_r also returns 0 when the user has no entry and then leaves pResult null, so both
    // are tested. pw_dir points into szBuffer and is copied into the result before the buffer goes
    // away.
    if (getpwuid_r(getuid(), &pwd, szBuffer, sizeof(szBuffer), &pResult) == 0 && pResult && pResult->pw_dir)
        return KnownFolderWithSlash(pResult->pw_dir);
    return "/";
}

std::string GetXdgBaseFolderUtf8(EXdgBase eBase)
{
    struct SBase {
        const char* m_pszVariable;
        const char* m_pszDefault;
        const char* m_pszInHalvoraHome;
    };
    // Indexed by the value of EXdgBase, so the rows must keep the order Data, Config, Cache.
    static const SBase kBases[] = {
        {"XDG_DATA_HOME", ".local/share/", "data/"},
        {"XDG_CONFIG_HOME", ".config/", "config/"},
        {"XDG_CACHE_HOME", ".cache/", "cache/"},
    };
    const SBase& base = kBases[static_cast<int>(eBase)];
    const std::string strHalvoraHome = GetHalvoraHomeUtf8();
    // Tested before the XDG variables, so that those of the desktop session cannot lead out of the
    // HALVORA_HOME tree.
    if (!strHalvoraHome.empty())
        return strHalvoraHome + base.m_pszInHalvoraHome;
    const std::string strValue = KnownFolderEnvironment(base.m_pszVariable);
    if (!strValue.empty() && strValue[0] == '/')
        return KnownFolderWithSlash(strValue);
    return GetUserHomeUtf8() + base.m_pszDefault;
}

namespace {

enum class EXdgUserDirEntry { Missing, Named, Unusable };

// The key's line of user-dirs.dirs, like XDG_MUSIC_DIR="$HOME/Music": Missing when the file
// has none; Unusable when it names the home itself ("$HOME/": the folder is switched off), a
// relative path or a folder that does not exist.
EXdgUserDirEntry FindXdgUserDirEntry(const char* pszKey, std::string& strFolder)
{
    const std::string strHome = GetUserHomeUtf8();
    std::ifstream file(GetXdgBaseFolderUtf8(EXdgBase::Config) + "user-dirs.dirs");
    std::string strLine;
    // The prefix includes the equals sign and the opening quote, so a longer key that merely
    // starts with pszKey does not match.
    const std::string strPrefix = std::string(pszKey) + "=\"";
    while (std::getline(file, strLine)) {
        // The size test makes sure that the closing quote is not the opening one. A line that is
        // just XDG_MUSIC_DIR=" has the prefix's 15 characters and ends in a quote; without the
        // test the length below would wrap around.
        if (strLine.compare(0, strPrefix.size(), strPrefix) != 0 || strLine.size() < strPrefix.size() + 1 ||
            strLine.back() != '"')
            continue;
        // For XDG_MUSIC_DIR="$HOME/Music" this takes 27 - 15 - 1 = 11 characters from position 15,
        // which is $HOME/Music.
        std::string strValue = strLine.substr(strPrefix.size(), strLine.size() - strPrefix.size() - 1);
        if (strValue.compare(0, 6, "$HOME/") == 0)
            strValue = strHome + strValue.substr(6);
        else if (strValue.empty() || strValue[0] != '/')
            return EXdgUserDirEntry::Unusable;
        // The slash is added before the comparison because strHome ends in one; "$HOME" written
        // with or without further text then compares like with like.
        strValue = KnownFolderWithSlash(strValue);
        if (strValue == strHome || !KnownFolderIsDirectory(strValue))
            return EXdgUserDirEntry::Unusable;
        strFolder = strValue;
        return EXdgUserDirEntry::Named;
    }
    return EXdgUserDirEntry::Missing;
}

} // namespace

std::string ReadXdgUserDirUtf8(const char* pszKey)
{
    std::string strFolder;
    return FindXdgUserDirEntry(pszKey, strFolder) == EXdgUserDirEntry::Named ? strFolder : std::string();
}

std::string GetXdgUserFolderUtf8(const char* pszKey, const char* pszStandard)
{
    std::string strFolder;
    switch (FindXdgUserDirEntry(pszKey, strFolder)) {
    case EXdgUserDirEntry::Named:
        return strFolder;
    case EXdgUserDirEntry::Unusable:
        return std::string();
    case EXdgUserDirEntry::Missing:
        break;
    }
    // Reached only for a missing entry. An unusable one has already returned empty, so a folder
    // the user switched off does not come back as the standard one.
    strFolder = KnownFolderWithSlash(GetUserHomeUtf8()) + pszStandard + "/";
    return KnownFolderIsDirectory(strFolder) ? strFolder : std::string();
}

bool CreateFolderTreeUtf8(const std::string& strPath)
{
    // Makes the parents first, one prefix at a time: "/a/b/" tries "/a", "/a/b" and "/a/b/".
    // Starting at 1 skips the root, and going up to the size itself covers a last part without a
    // slash.
    for (size_t nPos = 1; nPos <= strPath.size(); ++nPos) {
        if (nPos != strPath.size() && strPath[nPos] != '/')
            continue;
        const std::string strPart = strPath.substr(0, nPos);
        // EEXIST is expected for the parents, and when another process makes the folder at the
        // same moment. It is also given for a plain file, which the check at the end catches.
        if (::mkdir(strPart.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return KnownFolderIsDirectory(strPath);
}

HRESULT GetKnownFolderPath(int nCsidl, CWString& strPath)
{
    return KnownFolderPathWithFlags(nCsidl, strPath);
}

HRESULT SHGetFolderPathW(HWND hOwner, int nCsidl, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath)
{
    (void)hOwner, (void)hToken, (void)dwFlags;
    if (!pszPath)
        return E_INVALIDARG;
    pszPath[0] = 0;
    CWString strPath;
    const HRESULT hr = KnownFolderPathWithFlags(nCsidl, strPath);
    if (FAILED(hr))
        return hr;
    // The terminator needs a place too, so the longest path that fits has MAX_PATH - 1 characters.
    if (strPath.GetLength() >= MAX_PATH)
        return E_FAIL;
    std::char_traits<char16_t>::copy(pszPath, strPath.GetString(), strPath.GetLength() + 1);
    return S_OK;
}

BOOL SHGetSpecialFolderPathW(HWND hOwner, LPWSTR pszPath, int nCsidl, BOOL bCreate)
{
    const int nFlags = bCreate ? CSIDL_FLAG_CREATE : 0;
    return SUCCEEDED(SHGetFolderPathW(hOwner, nCsidl | nFlags, nullptr, SHGFP_TYPE_CURRENT, pszPath)) ? TRUE : FALSE;
}
