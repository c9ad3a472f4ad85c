/*
 * Keeps a cache's settings in the preferences key and manages the files that cache leaves on disk.
 * The stored type decides both the folder and the extension, and clearing and pruning list their
 * files from that pair, so an empty folder or extension leaves nothing to delete. Clearing is
 * limited to the specified-directory types and needs a Yes from the question handler; pruning asks
 * nothing and goes by modification time. The handler is shared by the whole process behind a
 * mutex, while each helper has its own key object.
 */
#include "system/caches/CachedFiles.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "core/CoreHooks.h"
#include "core/NumberText.h"
#include "system/folders/Folders.h"
#include "system/settings/Preferences.h"

namespace {

namespace fs = std::filesystem;

std::mutex g_questionMutex;
FnCacheQuestion g_fnQuestion;

CWString Translate(const char16_t* pszText)
{
    return GetCoreHooks().pfnTranslate(CWString(pszText));
}

int Ask(const CWString& strText)
{
    FnCacheQuestion fnQuestion;
    {
        // The handler is copied under the lock and called outside it, so a handler that asks again
        // or installs another one does not deadlock on the mutex.
        std::lock_guard lock(g_questionMutex);
        fnQuestion = g_fnQuestion;
    }
    if (!fnQuestion)
        return kCacheAnswerNo;
    return fnQuestion(strText, Translate(u"Confirm Action"));
}

struct SCacheFile {
    fs::path m_path;
    uintmax_t m_nSize = 0;
    fs::file_time_type m_modified;
};

// The cache's own files: regular files (not links) directly in the folder, named "*.<extension>".
std::vector<SCacheFile> ListCacheFiles(const CWString& strFolder, const CWString& strExtension)
{
    std::vector<SCacheFile> aFiles;
    if (strFolder.IsEmpty() || strExtension.IsEmpty())
        return aFiles;
    const std::string strSuffix = "." + strExtension.ToUtf8();
    std::error_code ec;
    // With error codes instead of exceptions, a folder that cannot be opened gives an empty list,
    // and a failed step ends the loop with the files gathered so far.
    for (fs::directory_iterator it(fs::path(strFolder.ToUtf8()), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string strName = it->path().filename().string();
        // The name must be longer than the suffix and match its case: for "hvcache.jpg",
        // "a.hvcache.jpg" passes, while "a.jpg" and a bare ".hvcache.jpg" do not.
        if (strName.size() <= strSuffix.size() ||
            strName.compare(strName.size() - strSuffix.size(), strSuffix.size(), strSuffix) != 0)
            continue;
        std::error_code ecEntry;
        // symlink_status examines the link itself, so a link to a regular file is left out.
        if (!fs::is_regular_file(it->symlink_status(ecEntry)) || ecEntry)
            continue;
        SCacheFile file{it->path(), it->file_size(ecEntry), it->last_write_time(ecEntry)};
        if (!ecEntry)
            aFiles.push_back(std::move(file));
    }
    return aFiles;
}

} // namespace

FnCacheQuestion SetCachedFilesQuestionHandler(FnCacheQuestion fnHandler)
{
    std::lock_guard lock(g_questionMutex);
    // The swap leaves the previous handler in the parameter, so the caller gets it back and can
    // reinstall it later.
    std::swap(g_fnQuestion, fnHandler);
    return fnHandler;
}

// ---- CCachedFilesHelper

CCachedFilesHelper::CCachedFilesHelper(const CWString& strSettingPrefix, const CWString& strFolderName)
    : m_strSettingPrefix(strSettingPrefix), m_strFolderName(strFolderName)
{
    m_key.Open(kPreferencesKeyName);
}

// The prefix "Image - RAW Image Cache" and the suffix "Type" give "Image - RAW Image Cache Type".
CWString CCachedFilesHelper::SettingName(const char16_t* pszSuffix) const
{
    return m_strSettingPrefix + u" " + pszSuffix;
}

int CCachedFilesHelper::GetCacheType() const
{
    return m_key.ReadInt(SettingName(u"Type"), eCacheNone);
}

CWString CCachedFilesHelper::GetDirectory() const
{
    return m_key.ReadString(SettingName(u"Directory"));
}

bool CCachedFilesHelper::SetDirectory(const CWString& strDirectory)
{
    return m_key.WriteString(SettingName(u"Directory"), strDirectory);
}

int CCachedFilesHelper::GetMaxSize() const
{
    return m_key.ReadInt(SettingName(u"Max Size"), 0);
}

bool CCachedFilesHelper::SetMaxSize(int nMegabytes)
{
    return m_key.WriteInt(SettingName(u"Max Size"), nMegabytes);
}

// Pruning and clearing find files by these texts alone, so changing one would leave files already
// on disk out of their reach.
CWString CCachedFilesHelper::GetExtension(int nType)
{
    switch (nType) {
    case eCacheWithFilesTiff:
    case eCacheDirectoryTiff:
        return u"hvcache.tif";
    case eCacheTemp:
    case eCacheWithFilesJpeg:
    case eCacheDirectoryJpeg:
        return u"hvcache.jpg";
    default:
        return CWString();
    }
}

CWString CCachedFilesHelper::GetCacheFilesFolder() const
{
    const int nType = GetCacheType();
    if (nType == eCacheTemp) {
        const CWString strCache = GetCacheFolder();
        // No separator is added after the cache folder, so GetCacheFolder must return it with a
        // trailing one.
        return strCache.IsEmpty() ? CWString() : strCache + m_strFolderName + u"/";
    }
    if (!IsSpecifiedDirectoryType(nType))
        return CWString();
    const CWString strDirectory = GetDirectory();
    // A relative directory would resolve against the process's working directory, and deletions
    // would land there.
    if (strDirectory.IsEmpty() || strDirectory[0] != u'/')
        return CWString();
    return EnsureTrailingBackslash(strDirectory, u'/');
}

// The new type is stored whatever the answer. A change from type 3 to 5 also asks, because the
// extension changes even if the directory stays. A Yes leads to a second question inside
// ClearCache.
void CCachedFilesHelper::AskDeleteOldCache(int nNewType, bool bQuiet)
{
    const int nOldType = GetCacheType();
    if (!bQuiet && nNewType != nOldType && IsSpecifiedDirectoryType(nOldType) &&
        Ask(Translate(u"Would you like to delete the old cache files?")) == kCacheAnswerYes)
        ClearCache();
    // This write must follow ClearCache, which reads the type from the store: with type 1 already
    // written, it would return without deleting anything.
    m_key.WriteInt(SettingName(u"Type"), nNewType);
}

void CCachedFilesHelper::ClearCache()
{
    if (!IsSpecifiedDirectoryType(GetCacheType()))
        return;
    const CWString strFolder = GetCacheFilesFolder();
    if (strFolder.IsEmpty())
        return;
    const CWString strExtension = GetExtension(GetCacheType());
    // The translated text serves as the format, so a translation must keep both placeholders,
    // extension first and directory second.
    const CWString strText = CWString::FormatNew(
        Translate(u"This will delete the .%s cache files in the %s directory.\nDo you want to proceed?").GetString(),
        strExtension, GetDirectory());
    if (Ask(strText) != kCacheAnswerYes)
        return;
    for (const auto& file : ListCacheFiles(strFolder, strExtension)) {
        std::error_code ec;
        // A file that cannot be removed is skipped without notice and the rest are still tried.
        fs::remove(file.m_path, ec);
    }
}

void CCachedFilesHelper::PruneCache()
{
    const int nMaxMegabytes = GetMaxSize();
    if (nMaxMegabytes <= 0)
        return;
    std::vector<SCacheFile> aFiles = ListCacheFiles(GetCacheFilesFolder(), GetExtension(GetCacheType()));
    // Equal times are ordered by path, which keeps the choice of files to delete repeatable.
    std::sort(aFiles.begin(), aFiles.end(), [](const SCacheFile& a, const SCacheFile& b) {
        if (a.m_modified != b.m_modified)
            return a.m_modified < b.m_modified;
        return a.m_path < b.m_path;
    });
    uintmax_t nTotal = 0;
    for (const auto& file : aFiles)
        nTotal += file.m_nSize;
    // The cast comes before the multiplication because 4096 megabytes in bytes would already
    // overflow an int.
    const uintmax_t nLimit = static_cast<uintmax_t>(nMaxMegabytes) * 1024 * 1024;
    // Oldest files go first. With a limit of 1 megabyte (1048576 bytes) and files of 600000,
    // 500000 and 400000 bytes, removing the first lowers the total from 1500000 to 900000 and the
    // loop stops.
    for (const auto& file : aFiles) {
        if (nTotal <= nLimit)
            return;
        std::error_code ec;
        // The total drops only for a file really removed, so one that resists deletion makes the
        // loop go on to newer files.
        if (fs::remove(file.m_path, ec))
            nTotal -= file.m_nSize;
    }
}

// ---- CRawImageCacheHelper

CRawImageCacheHelper::CRawImageCacheHelper() : CCachedFilesHelper(u"Image - RAW Image Cache", u"RAW Image Cache")
{
}

// The position of each choice equals its ECacheType value, so a translation must keep the six
// parts in order.
CWString CRawImageCacheHelper::GetCacheTypeNames()
{
    return Translate(u"None|Temp|With Files (as TIFF)|Specified Directory (as TIFF)|With Files (as JPEG)|Specified "
                     u"Directory (as JPEG)");
}

CWString CRawImageCacheHelper::GetQualityNames()
{
    return Translate(u"Default|Highest Quality|High Quality|Fast|Faster|Half Size Mode (Fastest)");
}

int CRawImageCacheHelper::GetQuality() const
{
    return m_key.ReadInt(SettingName(u"Quality"), 0);
}

bool CRawImageCacheHelper::SetQuality(int nQuality)
{
    // The comparison reads the store and so must come before the new quality is written. Setting
    // the same quality again keeps the old stamp, and cached images stay valid.
    if (nQuality != GetQuality())
        m_key.WriteString(SettingName(u"Invalidate Stamp"), DoubleToText(GetLocalTimeAsDate().GetValue()));
    return m_key.WriteInt(SettingName(u"Quality"), nQuality);
}

CDateTime CRawImageCacheHelper::GetInvalidateStamp() const
{
    const CWString strStamp = m_key.ReadString(SettingName(u"Invalidate Stamp"));
    return strStamp.IsEmpty() ? CDateTime() : CDateTime(TextToDouble(strStamp));
}
