#pragma once
// What an import job is told, and where the import's settings live. CImportSettings is the
// job description every import job owns; CImportFolderSettings one folder entry: a folder, an
// "Exclude: " folder or a folder word that expands to the user's media folders. The six
// import values and the auto-import ("watch") folder list belong to the current library:
// they live under its settings key "Library Specific\<name>".
// Thread: any; each object belongs to the thread that uses it.

#include <memory>
#include <vector>

#include "core/PropertyObject.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "system/settings/SettingsKey.h"

// Kinds of import job.
inline constexpr int kImportKindPaths = 0;
inline constexpr int kImportKindAutoForeground = 1;
inline constexpr int kImportKindAutoBackground = 2;
inline constexpr int kImportKindFolder = 3;

inline constexpr char16_t kImportAutoImportEnabled[] = u"Import - Auto Import Enabled";
inline constexpr char16_t kImportFixBrokenLinks[] = u"Import - Fix Broken Links";
inline constexpr char16_t kImportUpdateForExternalChanges[] = u"Import - Update Library For External Changes";
inline constexpr char16_t kImportGetCoverArt[] = u"Import - Get Cover Art (2)";
inline constexpr char16_t kImportBuildMissingThumbnails[] = u"Import - Build Missing Thumbnails (1)";
inline constexpr char16_t kImportAnalyzeAudio[] = u"Import - Analyze Audio (1)";

// Folder entry values.
inline constexpr char16_t kImportFolder[] = u"Folder";
inline constexpr char16_t kImportFileTypes[] = u"File Types";
inline constexpr char16_t kImportIgnorePreviouslyRemoved[] = u"Ignore Previously Removed";
inline constexpr char16_t kImportIgnoreSpecial[] = u"Ignore Special";
inline constexpr char16_t kImportExcludePrefix[] = u"Exclude: ";

class CImportFolderSettings : public CPropertyObject {
public:
    // "Ignore Previously Removed" and "Ignore Special" 1.
    CImportFolderSettings();
    // A copy of the other's values; the defaults without one.
    explicit CImportFolderSettings(const CImportFolderSettings* pOther);

    // Appends the entry's folders to search and to skip (each skipped folder ends in "/").
    bool GetFolders(CWStringArray& astrIncludes, CWStringArray& astrExcludes, bool bClearFirst) const;
};
using CImportFolderSettingsArray = std::vector<std::unique_ptr<CImportFolderSettings>>;

class CImportSettings {
public:
    // No entries, every switch 0, kind 0; the library's settings key opened.
    CImportSettings();
    CImportSettings(const CImportSettings&) = delete;
    CImportSettings& operator=(const CImportSettings&) = delete;

    // An auto-import run: the watch folders and the library's six values.
    bool Load(bool bBackground);
    // Writes the six values (the folders go through SaveWatchFolders).
    bool Save();
    // An import of given files or folders: no type filter, every file counts as changed.
    bool SetFromPaths(const CWStringArray& astrPaths, bool bBackground, bool bPlayWhenDone, bool bWaitForFinish);
    // An import of one folder entry chosen by the user.
    bool SetFromFolder(const CImportFolderSettings& entry);

    int m_nKind = kImportKindPaths;
    CImportFolderSettingsArray m_aFolders;
    bool m_bAutoImportEnabled = false;
    bool m_bBackground = false;
    bool m_bPlayWhenDone = false;
    int m_nFixBrokenLinks = 0; // 0 off, 1 find missing files, 2 and leave unreachable drives alone
    bool m_bUpdateForExternalChanges = false;
    bool m_bNoTypeFilter = false;
    bool m_bGetCoverArt = false;
    bool m_bBuildMissingThumbnails = false;
    bool m_bAnalyzeAudio = false;
    CSettingsKey m_key;
    bool m_bForceUpdate = false;
    bool m_bWaitForFinish = false;

private:
    void ReadSwitches();
};

// The current library's settings key path ("Library Specific\Invalid Library" without one).
CWString GetImportLibrarySettingsPath();
// "Import - Auto Import Enabled" of the current library (1 when missing).
bool IsAutoImportEnabled();
// The "Watch %d" entries of the current library, up to the first missing or empty one.
CImportFolderSettingsArray LoadWatchFolders();
// Drops nested entries (the caller's array changes), then rewrites the whole list.
bool SaveWatchFolders(CImportFolderSettingsArray& aFolders);
// Drops every entry whose folder lies inside another entry's folder (of two equal ones the
// later goes). Folders are compared by whole path components: "/music2" is not inside "/music".
bool RemoveNestedWatchFolders(CImportFolderSettingsArray& aFolders);
// One "XMLPH" bag of version 1.0 as a string value; an empty value loads nothing.
bool LoadPropertyBagSetting(const CWString& strKeyPath, const CWString& strValueName, CPropertyObject& object);
bool SavePropertyBagSetting(const CWString& strKeyPath, const CPropertyObject& object, const CWString& strValueName);
