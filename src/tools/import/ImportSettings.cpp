/*
 * Turns a library's stored settings into the description an import job runs from, and writes them
 * back. Load fills it from the watch list and the library's switches, SetFromPaths and
 * SetFromFolder from what a caller passes in; GetFolders expands an entry into folders to search
 * and folders to skip. The watch list is kept as numbered values, each an XML bag, under the
 * current library's key, and that path is worked out anew on each load and save.
 */
#include "tools/import/ImportSettings.h"

#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/volumes/VolumeProvider.h"
#include "system/folders/Folders.h"
#include "system/tools/Translation.h"
#include "system/xml/XmlPropertyHolder.h"

namespace {

// Mounted file systems that hold the system, not the user's media: "Entire Computer" skips them.
constexpr const char16_t* kSystemFolders[] = {u"/proc/", u"/sys/", u"/dev/",  u"/run/", u"/usr/",
                                              u"/etc/",  u"/var/", u"/boot/", u"/lib/"};

CWString WithSlash(const CWString& strFolder)
{
    return EnsureTrailingBackslash(strFolder, u'/');
}

// A folder word matches as it stands or as translated, never in another case.
bool IsFolderWord(const CWString& strText, const char16_t* pszWord)
{
    return strText == CWString(pszWord) || strText == Translate(CWString(pszWord));
}

void AddIfSet(CWStringArray& astrFolders, const CWString& strFolder)
{
    if (!strFolder.IsEmpty())
        astrFolders.Add(strFolder);
}

// The system folders are needed because a volume mounted at "/" would otherwise bring in "/proc/"
// and the like. They are added whatever volumes were found.
void AddFixedDriveRoots(CWStringArray& astrIncludes, CWStringArray& astrExcludes)
{
    for (const SVolumeInfo& volume : GetVolumeProvider().GetVolumes())
        if (!volume.m_bOptical && !volume.m_strMountPoint.IsEmpty())
            astrIncludes.Add(WithSlash(volume.m_strMountPoint));
    for (const char16_t* pszFolder : kSystemFolders)
        astrExcludes.Add(pszFolder);
}

// Expands a folder word; false when the text is none.
bool ExpandFolderWord(const CWString& strText, CWStringArray& astrIncludes, CWStringArray& astrExcludes)
{
    // Lists saved by earlier versions hold the folders' old names.
    if (IsFolderWord(strText, u"Entire Computer"))
        AddFixedDriveRoots(astrIncludes, astrExcludes);
    else if (IsFolderWord(strText, u"'Media' Folders") || IsFolderWord(strText, u"'My Media' Folders")) {
        AddIfSet(astrIncludes, GetMyMusicFolder());
        AddIfSet(astrIncludes, GetMyPicturesFolder());
        AddIfSet(astrIncludes, GetMyVideosFolder());
    } else if (IsFolderWord(strText, u"'Music' Folder") || IsFolderWord(strText, u"'My Music' Folder"))
        AddIfSet(astrIncludes, GetMyMusicFolder());
    else if (IsFolderWord(strText, u"'Pictures' Folder") || IsFolderWord(strText, u"'My Images' Folder"))
        AddIfSet(astrIncludes, GetMyPicturesFolder());
    else if (IsFolderWord(strText, u"'Videos' Folder") || IsFolderWord(strText, u"'My Videos' Folder"))
        AddIfSet(astrIncludes, GetMyVideosFolder());
    else
        return false;
    return true;
}

// Without a library this gives "Library Specific\Invalid Library\Import\Watch Folders", so callers
// need no check of their own.
CWString WatchFoldersKeyPath()
{
    return GetImportLibrarySettingsPath() + u"\\Import\\Watch Folders";
}

CWString WatchValueName(int nIndex)
{
    return CWString::FormatNew(u"Watch %d", nIndex);
}

// Whether folder text A lies inside (or is) folder text B, by whole components.
bool IsInsideFolder(const CWString& strA, const CWString& strB)
{
    // An entry without a folder contains nothing, so it cannot push other entries off the list.
    if (strB.IsEmpty())
        return false;
    const CWString strParent = WithSlash(strB);
    // Both sides get the slash, so "/music" and "/music/" lie inside each other although their
    // texts differ. The comparison respects case: "/Music/rock" is not inside "/music".
    return strA == strB || WithSlash(strA).StartsWith(strParent.GetString(), ECase::Sensitive);
}

// Sets the bag's values over the object's own.
void OverlayProperties(CPropertyObject& object, const CPropertyObject& bag)
{
    // Values the bag lacks stay as the object has them, so a stored entry without "Ignore Special"
    // keeps the constructor's 1.
    CPropertyObject::SPosition pos = bag.GetStartPosition();
    CWString strName;
    CWString strValue;
    while (bag.GetNextProperty(pos, strName, strValue))
        object.SetString(strName, strValue);
}

} // namespace

CImportFolderSettings::CImportFolderSettings() : CImportFolderSettings(nullptr)
{
}

CImportFolderSettings::CImportFolderSettings(const CImportFolderSettings* pOther)
{
    if (pOther) {
        // A copy returns before the defaults are set, so a switch the other entry lacks is not
        // filled in here.
        CopyFrom(*pOther);
        return;
    }
    SetInt(kImportIgnorePreviouslyRemoved, 1);
    SetInt(kImportIgnoreSpecial, 1);
}

// Tries the text as a folder word first, then as an exclusion, and takes what is left as a plain
// folder exactly as written. Without bClearFirst the results of several entries gather in the same
// two arrays.
bool CImportFolderSettings::GetFolders(CWStringArray& astrIncludes, CWStringArray& astrExcludes, bool bClearFirst) const
{
    if (bClearFirst) {
        astrIncludes.RemoveAll();
        astrExcludes.RemoveAll();
    }
    const CWString strFolder = GetString(kImportFolder);
    if (ExpandFolderWord(strFolder, astrIncludes, astrExcludes))
        return true;
    if (strFolder.StartsWith(kImportExcludePrefix, ECase::Sensitive)) {
        // "Exclude: /music/live" loses its nine-character prefix and gives the skipped folder
        // "/music/live/". The rest is not looked up as a folder word.
        const CWString strExcluded = strFolder.MidFrom(CWString(kImportExcludePrefix).GetLength());
        if (!strExcluded.IsEmpty())
            astrExcludes.Add(WithSlash(strExcluded));
        return true;
    }
    astrIncludes.Add(strFolder);
    return true;
}

CImportSettings::CImportSettings()
{
    (void)m_key.Open(GetImportLibrarySettingsPath());
}

void CImportSettings::ReadSwitches()
{
    // A key that is not open turns everything off, whereas an open key with missing values gives
    // the defaults below: auto import, external changes and cover art on, links 2, thumbnails and
    // audio off.
    if (!m_key.IsOpen()) {
        m_bAutoImportEnabled = m_bUpdateForExternalChanges = m_bGetCoverArt = false;
        m_bBuildMissingThumbnails = m_bAnalyzeAudio = false;
        m_nFixBrokenLinks = 0;
        return;
    }
    m_bAutoImportEnabled = m_key.ReadInt(kImportAutoImportEnabled, 1) != 0;
    m_nFixBrokenLinks = m_key.ReadInt(kImportFixBrokenLinks, 2);
    m_bUpdateForExternalChanges = m_key.ReadInt(kImportUpdateForExternalChanges, 1) != 0;
    m_bGetCoverArt = m_key.ReadInt(kImportGetCoverArt, 1) != 0;
    m_bBuildMissingThumbnails = m_key.ReadInt(kImportBuildMissingThumbnails, 0) != 0;
    m_bAnalyzeAudio = m_key.ReadInt(kImportAnalyzeAudio, 0) != 0;
}

// The folders are read through a key of their own, the switches through m_key, which must be open
// by now for the stored values to count.
bool CImportSettings::Load(bool bBackground)
{
    m_nKind = bBackground ? kImportKindAutoBackground : kImportKindAutoForeground;
    m_aFolders = LoadWatchFolders();
    m_bBackground = bBackground;
    // Clears what an earlier SetFromPaths may have set on the same object.
    m_bPlayWhenDone = m_bNoTypeFilter = m_bForceUpdate = m_bWaitForFinish = false;
    ReadSwitches();
    return true;
}

// The switches go out as 0 or 1 and come back through "!= 0" in ReadSwitches; the link value is
// written as it is because it has more than two levels.
bool CImportSettings::Save()
{
    m_key.WriteInt(kImportAutoImportEnabled, m_bAutoImportEnabled ? 1 : 0);
    m_key.WriteInt(kImportFixBrokenLinks, m_nFixBrokenLinks);
    m_key.WriteInt(kImportUpdateForExternalChanges, m_bUpdateForExternalChanges ? 1 : 0);
    m_key.WriteInt(kImportGetCoverArt, m_bGetCoverArt ? 1 : 0);
    m_key.WriteInt(kImportBuildMissingThumbnails, m_bBuildMissingThumbnails ? 1 : 0);
    m_key.WriteInt(kImportAnalyzeAudio, m_bAnalyzeAudio ? 1 : 0);
    m_key.Flush();
    return true;
}

bool CImportSettings::SetFromPaths(const CWStringArray& astrPaths, bool bBackground, bool bPlayWhenDone,
                                   bool bWaitForFinish)
{
    m_nKind = kImportKindPaths;
    m_aFolders.clear();
    for (const CWString& strPath : astrPaths) {
        auto spEntry = std::make_unique<CImportFolderSettings>();
        spEntry->SetString(kImportFolder, strPath);
        // Overrides the constructor's 1 for these entries; "Ignore Special" stays 1.
        spEntry->SetInt(kImportIgnorePreviouslyRemoved, 0);
        m_aFolders.push_back(std::move(spEntry));
    }
    m_bBackground = bBackground;
    m_bPlayWhenDone = bPlayWhenDone;
    m_bWaitForFinish = bWaitForFinish;
    m_bNoTypeFilter = m_bForceUpdate = true;
    // The library's own switches are not consulted, so the run does not inherit its link repair,
    // cover art or other closing work.
    m_bAutoImportEnabled = m_bUpdateForExternalChanges = m_bGetCoverArt = false;
    m_bBuildMissingThumbnails = m_bAnalyzeAudio = false;
    m_nFixBrokenLinks = 0;
    return true;
}

// Sets just the kind and the single entry. The other members keep their values, which on a new
// object means every switch is off. The entry is copied, so the caller's may go away.
bool CImportSettings::SetFromFolder(const CImportFolderSettings& entry)
{
    m_nKind = kImportKindFolder;
    m_aFolders.clear();
    m_aFolders.push_back(std::make_unique<CImportFolderSettings>(&entry));
    return true;
}

CWString GetImportLibrarySettingsPath()
{
    const HVDB* pDatabase = GetHVDB();
    return pDatabase ? pDatabase->GetLibrarySettingsPath() : CWString(u"Library Specific\\Invalid Library");
}

bool IsAutoImportEnabled()
{
    CSettingsKey key;
    // A library whose key cannot be opened counts as enabled, just like one whose key lacks the
    // value.
    if (!key.Open(GetImportLibrarySettingsPath()))
        return true;
    return key.ReadInt(kImportAutoImportEnabled, 1) != 0;
}

CImportFolderSettingsArray LoadWatchFolders()
{
    CImportFolderSettingsArray aFolders;
    CSettingsKey key;
    if (!key.Open(WatchFoldersKeyPath()))
        return aFolders;
    // The numbering must have no gaps: with "Watch 0", "Watch 1" and "Watch 3" stored, two entries
    // are loaded. A value that does not parse ends the list as well.
    for (int i = 0;; ++i) {
        const CWString strBag = key.ReadString(WatchValueName(i));
        CXmlPropertyHolder bag;
        if (strBag.IsEmpty() || !bag.FromXml(strBag))
            break;
        auto spEntry = std::make_unique<CImportFolderSettings>();
        OverlayProperties(*spEntry, bag);
        aFolders.push_back(std::move(spEntry));
    }
    return aFolders;
}

// Compares the entries' texts, not the folders they expand to. "Exclude: /music/live" therefore
// survives beside "/music", and "Entire Computer" removes no other entry.
bool RemoveNestedWatchFolders(CImportFolderSettingsArray& aFolders)
{
    // Runs from the end so that an erase does not move entries still to be visited. For "/a",
    // "/a/b", "/a", index 2 goes as the later equal, index 1 goes as nested, and index 0 stays.
    for (int i = static_cast<int>(aFolders.size()) - 1; i >= 0; --i) {
        const CWString strA = aFolders[i]->GetString(kImportFolder);
        for (int j = 0; j < static_cast<int>(aFolders.size()); ++j) {
            if (j == i)
                continue;
            const CWString strB = aFolders[j]->GetString(kImportFolder);
            // Of two equal folders the later one goes.
            if (IsInsideFolder(strA, strB) && (strA != strB || j < i)) {
                aFolders.erase(aFolders.begin() + i);
                // Index i now names another entry or none, so the inner loop must not go on.
                break;
            }
        }
    }
    return true;
}

bool SaveWatchFolders(CImportFolderSettingsArray& aFolders)
{
    RemoveNestedWatchFolders(aFolders);
    const CWString strKeyPath = WatchFoldersKeyPath();
    {
        // The block ends this key's life before SavePropertyBagSetting opens the same path for
        // itself.
        CSettingsKey key;
        if (key.Open(strKeyPath)) {
            // Old values must go first: when a list shrinks from three entries to two, a leftover
            // "Watch 2" would be read back as a third.
            key.RemoveAllValues();
            key.Flush();
        }
    }
    for (int i = 0; i < static_cast<int>(aFolders.size()); ++i)
        SavePropertyBagSetting(strKeyPath, *aFolders[i], WatchValueName(i));
    return true;
}

bool LoadPropertyBagSetting(const CWString& strKeyPath, const CWString& strValueName, CPropertyObject& object)
{
    CSettingsKey key;
    if (!key.Open(strKeyPath))
        return false;
    const CWString strBag = key.ReadString(strValueName);
    CXmlPropertyHolder bag;
    if (strBag.IsEmpty() || !bag.FromXml(strBag))
        return false;
    // Reached only after the whole bag has parsed, so a failed load leaves the object as it was.
    OverlayProperties(object, bag);
    return true;
}

bool SavePropertyBagSetting(const CWString& strKeyPath, const CPropertyObject& object, const CWString& strValueName)
{
    CSettingsKey key;
    if (!key.Open(strKeyPath))
        return false;
    CXmlPropertyHolder bag;
    bag.CopyFrom(object);
    const bool bWritten = key.WriteString(strValueName, bag.ToXml());
    // Flush stands first so that it runs even when the write failed; success needs both.
    return key.Flush() && bWritten;
}
