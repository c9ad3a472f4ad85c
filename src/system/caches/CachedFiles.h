#pragma once
// The file caches kept on disk: CCachedFilesHelper (the cache's settings, pruning, clearing)
// and CRawImageCacheHelper (the RAW image cache, its quality and names). The settings live in
// "Properties" under "<prefix> Type", "<prefix> Directory" and "<prefix> Max Size".
//
// Cache types: 0 none, 1 in the program's cache folder ("<cache folder>/<folder name>/"),
// 2 and 4 beside the original files, 3 and 5 in the specified directory. Types 2 and 3 keep
// TIFF files, 1, 4 and 5 JPEG files.
// The cache's files carry extensions of their own ("hvcache.tif", "hvcache.jpg"), so pruning
// and clearing delete only files the cache made: regular files directly in the cache folder
// with the cache's extension; never sub-folders, links or other files, even when the
// specified directory is a folder the user keeps pictures in.
// A maximum size of 0 or below means no limit.
// Questions go to the question handler (SetCachedFilesQuestionHandler); without one the
// answer is No, which deletes nothing.
// Thread: a helper belongs to one thread (the UI thread, or shutdown).

#include <functional>

#include "core/DateTime.h"
#include "core/WString.h"
#include "system/settings/SettingsKey.h"

inline constexpr int kCacheAnswerYes = 6;
inline constexpr int kCacheAnswerNo = 7;

// (text, caption) -> kCacheAnswerYes or kCacheAnswerNo.
using FnCacheQuestion = std::function<int(const CWString& strText, const CWString& strCaption)>;
// Installs the handler (empty: none); returns the one it replaces.
FnCacheQuestion SetCachedFilesQuestionHandler(FnCacheQuestion fnHandler);

enum ECacheType : int {
    eCacheNone = 0,
    eCacheTemp = 1,
    eCacheWithFilesTiff = 2,
    eCacheDirectoryTiff = 3,
    eCacheWithFilesJpeg = 4,
    eCacheDirectoryJpeg = 5,
};

class CCachedFilesHelper {
public:
    // Opens "Properties"; reads nothing yet.
    CCachedFilesHelper(const CWString& strSettingPrefix, const CWString& strFolderName);
    virtual ~CCachedFilesHelper() = default;

    int GetCacheType() const;
    CWString GetDirectory() const;
    bool SetDirectory(const CWString& strDirectory);
    // Megabytes; 0 or below: no limit.
    int GetMaxSize() const;
    bool SetMaxSize(int nMegabytes);

    // The extension of a type's files, without the leading dot; empty for none.
    static CWString GetExtension(int nType);
    static bool IsSpecifiedDirectoryType(int nType)
    {
        return nType == eCacheDirectoryTiff || nType == eCacheDirectoryJpeg;
    }
    // The folder that holds the cache files of the current type, with a trailing '/'; empty for
    // none, for the types that keep files beside the originals, and for a relative directory.
    CWString GetCacheFilesFolder() const;

    // Unless quiet, when the type changes from a specified-directory type, asks "Would you like
    // to delete the old cache files?" and clears the cache on Yes; then stores the new type.
    void AskDeleteOldCache(int nNewType, bool bQuiet);
    // For a specified-directory type with a directory set, asks and on Yes deletes the cache's files there.
    void ClearCache();
    // Deletes the oldest cache files (by modification time) until the rest fit the maximum size.
    void PruneCache();

protected:
    CWString SettingName(const char16_t* pszSuffix) const;

    CSettingsKey m_key;

private:
    CWString m_strSettingPrefix;
    CWString m_strFolderName;
};

class CRawImageCacheHelper : public CCachedFilesHelper {
public:
    CRawImageCacheHelper();

    // "|"-joined choice lists, translated as one text each.
    static CWString GetCacheTypeNames();
    static CWString GetQualityNames();

    int GetQuality() const;
    // When the quality changes, the current local date and time become the invalidate stamp first.
    bool SetQuality(int nQuality);
    // Cached images older than it are stale; 0 when never set.
    CDateTime GetInvalidateStamp() const;
};
