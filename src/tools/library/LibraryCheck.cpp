#include "tools/library/LibraryCheck.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/ScopedLock.h"
#include "core/TextCleanup.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/AddFileBatch.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/files/FileName.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/tools/Translation.h"
#include "tools/library/PathDrives.h"

namespace {

// Library records and records the user removed: the check decides both.
constexpr uint32_t kCheckedSources = 0x5101;
// The records that make up the library, for the removal guard.
constexpr uint32_t kLibrarySources = 0x5001;
// Records queued for tags or a download are someone else's now; a name that shows a value lost
// to a damaged store names no file to look for, and the record is all that holds its values.
constexpr uint32_t kLeftAloneStates = kStateQueuedForTags | kStateQueuedForDownload | kStateDamagedName;
// More broken links than this share of the library stop a background removal.
constexpr double kMaxBrokenShare = 0.1;

// What makes two records the same file for a repair: size, type, artist, album and title,
// the texts without regard to case.
std::u16string RepairKey(CMediaFile* pRecord)
{
    CWString strKey = CWString::FromUtf8(std::to_string(pRecord->GetInt64(kFieldFileSize)));
    for (const char16_t* pszField : {kFieldFileType, kFieldArtist, kFieldAlbum, kFieldName})
        strKey += CWString(u"\x1") + pRecord->GetString(pszField);
    strKey.MakeLower();
    return std::u16string(strKey.View());
}

// Drops the marked entries in one pass (a removal at a time re-indexes the list each time).
void KeepUnmarked(CMediaInfoArray& list, const std::vector<bool>& abMarked)
{
    CMediaInfoArray kept(list.GetDatabase());
    kept.Reserve(list.GetCount());
    for (int i = 0; i < list.GetCount(); ++i) {
        if (!abMarked[size_t(i)])
            kept.CopyEntry(list, i);
    }
    list = kept;
}

} // namespace

CLibraryCheck::CLibraryCheck(HVDB* pDatabase, const SLibraryCheckSettings& settings, ILibraryCheckHost& host)
    : m_pDatabase(pDatabase), m_settings(settings), m_host(host)
{
}

SLibraryCheckResult CLibraryCheck::Run(CMediaInfoArray& imported, CMediaInfoArray& missing, CMediaInfoArray& changed,
                                       const std::unordered_set<int>& seenKeys)
{
    SLibraryCheckResult result;
    (void)GetMissingAndUpdateFiles(missing, changed, seenKeys);
    result.nMissing = missing.GetCount();
    // A check cut short has not seen the whole library: what it calls missing may only be
    // unchecked, so nothing is repaired or removed on its word.
    if (m_host.IsStopRequested()) {
        result.bStopped = true;
        return result;
    }
    m_host.BeginRepair();
    (void)FixBrokenLinks(imported, missing, changed, result.nFixed);
    result.nChanged = changed.GetCount();
    (void)UpdateFiles(changed);
    (void)RemoveBrokenLinks(missing, result.astrRemoved);
    return result;
}

bool CLibraryCheck::GetMissingAndUpdateFiles(CMediaInfoArray& missing, CMediaInfoArray& changed,
                                             const std::unordered_set<int>& seenKeys)
{
    if (m_settings.nFixBrokenLinks == kFixBrokenLinksOff && !m_settings.bUpdateForExternalChanges)
        return true;
    CLogScope scope(eLogImport, u"GetMissingAndUpdateFiles");
    m_host.SetProgressCaption(Translate(u"Analyzing library..."));
    std::vector<std::pair<CWString, int>> aRecords;
    {
        CScopedLock lock(m_pDatabase->GetLock());
        CMediaInfoArray all(m_pDatabase);
        CMediaInfoArray::FillFromFileMap(all, m_pDatabase->GetFileMap(), kCheckedSources);
        aRecords.reserve(size_t(all.GetCount()));
        for (int i = 0; i < all.GetCount(); ++i) {
            const int nKey = all.GetKeyAt(i);
            CMediaFile* pRecord = all.GetFileAt(i);
            if (pRecord && nKey != -1 && !seenKeys.contains(nKey))
                aRecords.emplace_back(pRecord->GetString(kFieldFilename), nKey);
        }
    }
    // Folder by folder, as the disk lays the files out.
    std::sort(aRecords.begin(), aRecords.end());
    CMediaFileMap* pMap = m_pDatabase->GetFileMap();
    const int nCount = int(aRecords.size());
    for (int i = 0; i < nCount && !m_host.IsStopRequested(); ++i) {
        ShowItem(i, nCount);
        m_host.Throttle();
        (void)CheckFile(pMap->GetFile(aRecords[size_t(i)].second), nullptr, missing, changed, true);
    }
    return true;
}

bool CLibraryCheck::CheckFile(CMediaFile* pRecord, const SDiskFileInfo* pFound, CMediaInfoArray& missing,
                              CMediaInfoArray& changed, bool bLookUp)
{
    // A record whose edit has not reached its file yet keeps its values: the file's are older.
    if (!pRecord || (pRecord->GetStateFlags() & kLeftAloneStates) || IsTagWriteWaiting(*pRecord))
        return true;
    bool bCheckMissing = true;
    bool bCheckChanged = true;
    CFileName name;
    pRecord->GetFileNameObject(name, 0);
    if (name.GetPostExtensionData().IsNotEmpty()) {
        if (!pRecord->IsFieldEmpty(kFieldPlaybackRange))
            bCheckChanged = false;
        else if (pRecord->FieldEquals(kFieldFileType, u"zrx", false))
            bCheckMissing = bCheckChanged = false;
    }
    const CWString strStored = name.GetPath();
    if (strStored.IsEmpty() || IsVolumeIdPath(strStored) || strStored.Find(u"://") >= 0 || IsTVFileName(strStored) ||
        IsTVPseudoFileName(strStored))
        bCheckMissing = bCheckChanged = false;
    if (m_host.IsBeingDownloaded(pRecord->GetKey()))
        return true;
    if (!bCheckMissing && !bCheckChanged)
        return true;

    pRecord->GetFileNameObject(name, 1);
    const CWString strPath = name.GetDiskPath();
    SDiskFileInfo looked;
    if (bLookUp)
        pFound = ReadDiskFileInfo(strPath, looked) ? &looked : nullptr;

    if (bCheckMissing && m_settings.nFixBrokenLinks != kFixBrokenLinksOff && !pFound) {
        const bool bMissing = m_settings.nFixBrokenLinks == kFixBrokenLinksOn ||
                              IsMissingUnderDriveRule(pRecord, strPath);
        if (bMissing) {
            missing.Append(pRecord->GetKey());
            LogLine(eLogImport, u"CheckFile", u"Missing: %s", strPath);
        }
    }
    if (bCheckChanged && pFound && (m_settings.bUpdateForExternalChanges || m_settings.bForceUpdate)) {
        if (m_settings.bForceUpdate || HasFileChanged(pRecord, pFound->m_nLastWriteTime, pFound->m_nSize)) {
            changed.Append(pRecord->GetKey());
            LogLine(eLogImport, u"CheckFile", u"Changed: %s", strPath);
        }
    }
    return true;
}

bool CLibraryCheck::IsTagWriteWaiting(const CMediaFile& record) const
{
    CScopedLock lock(m_pDatabase->GetLock());
    return record.IsTagWriteWaiting();
}

bool CLibraryCheck::IsMissingUnderDriveRule(CMediaFile* pRecord, const CWString& strPath)
{
    if (pRecord->GetSavedFlags() & kSavedRemoved)
        return true;
    // A file on a drive that comes and goes is only missing while its folder is there to show
    // it. The records come folder by folder, and a folder's answer holds for all its files.
    const CWString strFolder = GetPathFolder(strPath);
    const auto [it, bNew] = m_mapFolderDecides.try_emplace(std::u16string(strFolder.View()), false);
    if (bNew)
        it->second = FolderExists(strFolder) || GetPathDriveKind(strPath) == EPathDrive::Fixed;
    return it->second;
}

bool CLibraryCheck::FixBrokenLinks(CMediaInfoArray& imported, CMediaInfoArray& missing, CMediaInfoArray& changed,
                                   int& nFixed)
{
    if (m_settings.nFixBrokenLinks == kFixBrokenLinksOff)
        return true;
    CLogScope scope(eLogImport, u"FixBrokenLinks");
    m_host.SetProgressCaption(Translate(u"Fixing broken links..."));
    // The missing records by what a repair compares, each list in missing's order: the last
    // one left is the one a search from the end would meet first.
    std::unordered_map<std::u16string, std::vector<int>> mapMissing;
    for (int m = 0; m < missing.GetCount(); ++m) {
        if (CMediaFile* pMissing = missing.GetFileAt(m))
            mapMissing[RepairKey(pMissing)].push_back(m);
    }
    std::vector<bool> abRepaired(size_t(missing.GetCount()), false);
    std::vector<bool> abImportedGone(size_t(imported.GetCount()), false);
    std::unordered_set<int> setChanged;
    for (int i = 0; i < changed.GetCount(); ++i)
        setChanged.insert(changed.GetKeyAt(i));
    CMediaDatabase* pMFDB = m_pDatabase->GetMFDB();
    for (int n = imported.GetCount() - 1; n >= 0; --n) {
        m_host.Throttle();
        CMediaFile* pImported = imported.GetFileAt(n);
        // Without a title two unrelated files of one size and type would pass for one.
        if (!pImported || pImported->IsFieldEmpty(kFieldName))
            continue;
        const auto it = mapMissing.find(RepairKey(pImported));
        if (it == mapMissing.end() || it->second.empty())
            continue;
        const int m = it->second.back();
        it->second.pop_back();
        CMediaFile* pMissing = missing.GetFileAt(m);
        if (!pMissing)
            continue;
        const CWString strNewName = pImported->GetString(kFieldFilename);
        scope.Log(u"Fixed: %s to %s", pMissing->GetString(kFieldFilename), strNewName);
        // The new record goes first, so that the name is never the library's twice; the file
        // stays on disk, and the old record takes it over without moving anything.
        (void)pMFDB->RemoveFileAbsolute(pImported, kRemoveFromLibrary, false);
        abImportedGone[size_t(n)] = true;
        (void)pMissing->SetString(kFieldFilename, strNewName, false);
        const int nMissingKey = missing.GetKeyAt(m);
        if (setChanged.insert(nMissingKey).second)
            changed.Append(nMissingKey);
        abRepaired[size_t(m)] = true;
        ++nFixed;
    }
    KeepUnmarked(missing, abRepaired);
    KeepUnmarked(imported, abImportedGone);
    return true;
}

bool CLibraryCheck::UpdateFiles(CMediaInfoArray& changed)
{
    if (changed.GetCount() == 0)
        return true;
    CLogScope scope(eLogImport, u"UpdateFiles");
    m_host.SetProgressCaption(Translate(u"Updating library to match external changes..."));
    const int nCount = changed.GetCount();
    // One batch for the loop: the picture settings and each folder's pictures are looked up
    // once, not once per file.
    CAddFileBatch batch(m_pDatabase);
    for (int i = 0; i < nCount; ++i) {
        ShowItem(i, nCount);
        m_host.Throttle();
        CMediaFile* pRecord = changed.GetFileAt(i);
        // Edited since it was found changed: the library's values are newer than the file's.
        if (!pRecord || IsTagWriteWaiting(*pRecord))
            continue;
        scope.Log(u"Updating: %s", pRecord->GetString(kFieldFilename));
        (void)pRecord->UpdateFromFile(true, false, false);
        if (pRecord->FieldEquals(kFieldMediaType, u"Playlist", true))
            m_host.ImportPlaylistFile(pRecord);
    }
    return true;
}

bool CLibraryCheck::IsTooManyBroken(const CMediaInfoArray& missing) const
{
    int nBroken = 0;
    for (int i = 0; i < missing.GetCount(); ++i) {
        const CMediaFile* pRecord = missing.GetFileAt(i);
        if (pRecord && !(pRecord->GetSavedFlags() & kSavedRemoved))
            ++nBroken;
    }
    CMediaInfoArray library(m_pDatabase);
    {
        CScopedLock lock(m_pDatabase->GetLock());
        CMediaInfoArray::FillFromFileMap(library, m_pDatabase->GetFileMap(), kLibrarySources);
    }
    const int nTotal = library.GetCount();
    // In single precision a tenth lies above 0.1, so exactly a tenth stops the removal too.
    if (static_cast<float>(nBroken) / static_cast<float>(std::max(nTotal, 1)) <= kMaxBrokenShare)
        return false;
    LogLine(eLogImport, u"RemoveBrokenLinks",
            u"Too many broken links -- probably an incorrect library, etc. (%d broken / %d total files)", nBroken,
            nTotal);
    return true;
}

bool CLibraryCheck::RemoveBrokenLinks(CMediaInfoArray& missing, CWStringArray& astrRemoved)
{
    if (missing.GetCount() == 0)
        return true;
    CLogScope scope(eLogImport, u"RemoveBrokenLinks");
    if (m_settings.bBackground && IsTooManyBroken(missing))
        return true;
    m_host.SetProgressCaption(Translate(u"Removing files with broken links..."));
    CMediaDatabase* pMFDB = m_pDatabase->GetMFDB();
    const int nCount = missing.GetCount();
    for (int i = 0; i < nCount; ++i) {
        ShowItem(i, nCount);
        m_host.Throttle();
        CMediaFile* pRecord = missing.GetFileAt(i);
        if (!pRecord || (pRecord->GetStateFlags() & kStateDamagedName))
            continue;
        const CWString strFileName = pRecord->GetString(kFieldFilename);
        scope.Log(u"Removing: %s", strFileName);
        (void)pMFDB->RemoveFileAbsolute(pRecord, kRemoveKeepEpisode, false);
        astrRemoved.Add(strFileName);
    }
    return true;
}

void CLibraryCheck::ShowItem(int nIndex, int nCount)
{
    m_host.SetProgressItemText(CWString::FormatNew(Translate(u"File: %d of %d").GetString(), nIndex + 1, nCount));
}
