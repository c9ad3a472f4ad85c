/*
 * Loads, upgrades and saves a media library and finds, adds and removes its records. The field
 * table owns the value stores, the file map owns the records, and both are used under the database
 * lock together with the next file key and two change marks that tell Save what to write. A load
 * empties the library, reads the sections in the order the save writes them, then upgrades. An add
 * looks for a known record first, then lets an analyzer read the file and makes a record of each
 * new entry. PrepareFile can do the slow part of that beforehand, so that AddPreparedFiles creates
 * many records in one go.
 */
#include "library/storage/MediaDatabase.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <array>
#include <cassert>
#include <functional>
#include <iterator>
#include <new>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/DateTime.h"
#include "core/NumberText.h"
#include "library/databases/RemovableDB.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/media/ThumbnailsDatabase.h"
#include "library/root/HVDB.h"
#include "library/stacks/FileStackHelper.h"
#include "library/storage/AddFileBatch.h"
#include "library/storage/AlbumAnalyzer.h"
#include "library/storage/ContainerFile.h"
#include "library/storage/DataHolder.h"
#include "library/storage/LookupMap.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "library/storage/PreparedFile.h"
#include "platform/base/Guid.h"
#include "system/files/DiskFile.h"
#include "system/files/FileCopy.h"
#include "system/files/FileName.h"
#include "system/files/FileOps.h"
#include "system/files/FilesInUse.h"
#include "system/files/FindFile.h"
#include "system/files/PathText.h"
#include "system/files/Trash.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/AnalyzerHelper.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"

namespace {

// The first string of the library file. LoadFromStream treats a file that starts otherwise as
// damaged.
constexpr char16_t kTag[] = u"MFDB";
// The version that a save writes. A library read with another accepted version is marked changed,
// so its next save brings it to this one; a higher version is refused.
constexpr int kVersion = 18;
// Versions this build reads: 5, and 7 on (6 was never a library). The GUID came in 7 and
// the pending flag in 8.
constexpr int kOldestReadVersion = 5;
constexpr int kRefusedVersion = 6;
constexpr int kFirstGuidVersion = 7;
constexpr int kFirstPendingFlagVersion = 8;
// Libraries up to this version get a new GUID at load even when they are no clones. Versions 7 to
// 9 have their thumbnails folder moved along; version 5 carried no GUID, so it has no folder to
// move.
constexpr int kLastRenewedGuidVersion = 9;
// Upgrade steps by the version read.
constexpr int kLastStockFieldsVersion = 16;
// Tested with <=, so the version -1 of a library without a file, or of one imported from the old
// format, passes as well and takes the same upgrade steps as the oldest versions.
constexpr int kLastAlbumFromDateVersion = 8;
// A file of this name beside the library file marks a copy of another library. The load then gives
// the copy a GUID of its own and deletes the marker once the reading has succeeded.
constexpr char16_t kCloneMarker[] = u"Clone.flg";
constexpr char16_t kPackedNamePrefix[] = u"<XMLFN version=";
// The mask with which the adding methods look for a known record: every saved flag but the device
// one.
constexpr uint32_t kAllButDevice = ~kSavedDevice;

// The position is the link between name and value: PlaylistPropertiesOf fills value i from name i,
// and FinishNewRecord stores it under name i, also for values prepared long before. Both sides
// must see the same order.
const char16_t* const kPlaylistProperties[] = {u"Service Field: Playlist", u"Service Field: Playlist Description",
                                               u"Service Field: Playlist Image"};

bool IsMediaType(CMediaFile* pRecord, const char16_t* pszType)
{
    return pRecord->FieldEquals(kFieldMediaType, pszType, true);
}

// An existing local file that another holder keeps open: registered as in use by playback,
// or locked against a reader that shares it with nobody.
bool IsFileHeldOpen(const CWString& strPath)
{
    // Without the existence test, a missing file would fail to open below and so count as held
    // open.
    if (!IsPlainLocalPath(strPath) || !FileExists(strPath))
        return false;
    CDiskFile file;
    // The 0 asks to share with nobody, so the open fails while another holder has the file. A
    // failure for another reason counts as held open too.
    return IsFileInUse(strPath) || !file.Open(strPath, eDiskFileRead, 0, eDiskFileOpenExisting);
}

// A stored name ("(0x1234ABCD):/a.mp3") is read where its disc is mounted now.
CWString AnalyzerNameOf(CRemovableDB& removable, const CWString& strFileName)
{
    return removable.ResolveFileName(strFileName, CWString(), false).GetPackedName();
}

// A new record of a local file needs the file; other names (addresses, discs) are taken as
// they are.
bool IsReachable(CRemovableDB& removable, const CWString& strPath)
{
    // A name that is no plain local path passes without a look at the disk. For a local path, an
    // empty resolved path means that the file is not reachable.
    return !IsPlainLocalPath(strPath) || removable.ResolveFileName(strPath, CWString(), true).GetPath().IsNotEmpty();
}

// An information value as a record takes it: trimmed.
CWString InfoText(const CAnalyzerInfo& info, const char16_t* pszName)
{
    // A value of blanks alone comes out empty, so that the callers' tests for an empty text treat
    // it as absent.
    CWString strText = info.GetInfoString(pszName);
    strText.Trim();
    return strText;
}

// The picture look-up of a new record of the entry with these values; none when the record's
// title would hold its key, which only the adding gives.
std::optional<SImageLookup> MakeImageLookup(const CWString& strEntry, const CWString& strMediaType,
                                            const CWString& strArtist, const CWString& strAlbum,
                                            const CWString& strName)
{
    SImageLookup lookup;
    CFileName name;
    name.ParsePackedName(strEntry);
    lookup.m_strMediaPath = name.GetPath();
    lookup.m_strMediaType = strMediaType;
    // Audio can do without a name. Another media type with an empty name gets no look-up here,
    // since its title would need the key that the record does not have yet.
    if (lookup.m_strMediaType != u"Audio" && strName.IsEmpty())
        return std::nullopt;
    lookup.m_bArtistAndAlbum = strArtist.IsNotEmpty() && strAlbum.IsNotEmpty();
    lookup.m_strTitle = CMediaFile::MakeImageTitle(lookup.m_strMediaType, strArtist, strAlbum, strName,
                                                   lookup.m_strMediaPath);
    return lookup;
}

// By the converted values where there are some: the record takes those.
std::optional<SImageLookup> ImageLookupOfFile(const SPreparedFile& prepared, const CAnalyzerInfo& info)
{
    if (const std::optional<SPreparedValues>& oValues = prepared.m_oValues)
        return MakeImageLookup(prepared.m_strEntry, oValues->m_strLookupMediaType, oValues->m_strArtist,
                               oValues->m_strAlbum, oValues->m_strName);
    return MakeImageLookup(prepared.m_strEntry, InfoText(info, kFieldMediaType), InfoText(info, kFieldArtist),
                           InfoText(info, kFieldAlbum), InfoText(info, kFieldName));
}

// The playlist properties the information holds, in kPlaylistProperties' order.
std::array<CWString, std::size(kPlaylistProperties)> PlaylistPropertiesOf(const CAnalyzerInfo& info)
{
    std::array<CWString, std::size(kPlaylistProperties)> aValues;
    for (size_t i = 0; i < aValues.size(); ++i)
        aValues[i] = info.GetInfoString(kPlaylistProperties[i]);
    return aValues;
}

// A record that leaves the library leaves its file stack first, so that no stack names it.
void LeaveStack(CMediaFile* pRecord)
{
    CFileStackHelper helper(pRecord->GetDatabase());
    // The order of the tests loads a stack only for a record that is in one. When the stack does
    // not load, nothing is taken from it.
    if (helper.IsStacked(pRecord, false) && helper.LoadStack(pRecord->GetKey(), false))
        helper.RemoveFileFromStack(pRecord);
}

} // namespace

// Gives an empty text when the system delivers no GUID. MoveThumbnailsFolder tests for that, so
// that no folder is moved to a place without a name.
CWString NewGuidText()
{
    GUID guid;
    if (CoCreateGuid(&guid) != S_OK)
        return CWString();
    return GuidToText(ToSGuid(guid));
}

// Builds the field table, the file map and the album analyzer, then gives the library a GUID, so
// that a library that is never loaded has one too. A load replaces it.
CMediaDatabase::CMediaDatabase(HVDB* pDatabase) : m_pDatabase(pDatabase)
{
    CLogScope scope(eLogDatabase, u"CMediaDatabase::CMediaDatabase");
    scope.Log(u"Creating field array");
    m_spFields = std::make_unique<CFieldArray>(pDatabase);
    scope.Log(u"Creating file map");
    m_spFileMap = std::make_unique<CMediaFileMap>(pDatabase);
    scope.Log(u"Creating album analyzer");
    m_spAlbumAnalyzer = std::make_unique<CAlbumAnalyzer>(pDatabase);
    scope.Log(u"Initializing data");
    m_strGuid = NewGuidText();
}

CMediaDatabase::~CMediaDatabase()
{
    // The sorted list holds plain pointers to records of the file map, so it goes before them.
    m_spSortedFiles.reset();
    DropStores();
    // Records reach their stores through the field table: they go first.
    m_spFileMap.reset();
    m_spFields.reset();
}

// Destroys the store of each field and leaves the fields in the table. It needs the table, so the
// destructor calls it before the table goes.
void CMediaDatabase::DropStores()
{
    for (int i = 0; i < m_spFields->GetCount(); ++i)
        m_spFields->GetAt(i)->DestroyDataHolder(false);
}

int CMediaDatabase::CompareFileKeys(const CMediaFile* pA, const CMediaFile* pB) const
{
    // The sign of (a - b), without its overflow for keys far apart.
    const int nA = pA->GetKey();
    const int nB = pB->GetKey();
    // Each comparison gives 0 or 1: keys 5 and 9 give 0 - 1 = -1, equal keys give 0. The plain
    // difference of 2000000000 and -2000000000 would be 4000000000, too large for a 32-bit int.
    return (nA > nB) - (nA < nB);
}

// Tells that something awaits a save. With this mark alone, an unforced Save writes the stores and
// leaves the library file as it is; changes to what the file itself holds need SetChangedFull.
void CMediaDatabase::SetChanged()
{
    m_bChanged = true;
    if (m_pDatabase)
        m_pDatabase->NoteChange();
}

void CMediaDatabase::SetChangedFull()
{
    // Set before SetChanged, so that whatever NoteChange sets off finds both marks in place.
    m_bNeedsFullSave = true;
    SetChanged();
}

// Makes the library empty, with a new GUID and keys from 1. Load calls it before the reading and
// again when the reading fails, so that no half-read content stays. Without bAlsoFields the field
// table keeps its fields, though not their stores.
void CMediaDatabase::Reset(bool bAlsoFields)
{
    // A store saved without its records would be written empty, and new records would take
    // the rows, and so the values, of the old ones.
    DropStores();
    // The hold protected the values of records that a load could not read. It belongs to the
    // library that is dropped here, not to the new one.
    m_bSaveHeldBack = false;
    m_spFileMap->RemoveAll();
    if (bAlsoFields)
        m_spFields->RemoveAll();
    // An emptied library counts as changed. A load that succeeds from the current format sets the
    // mark anew by what it found.
    SetChanged();
    SetAlbumAnalysisPending();
    m_strGuid = NewGuidText();
    // Keys may start over because the map is empty and the stores, whose values belonged to the
    // old keys, are gone.
    m_nNextFileKey = 1;
}

// Gives the first free key from the counter on: with the counter at 7 and records 7 and 8 in the
// map, it returns 9 and leaves the counter at 10. The counter moves only upwards here, so the key
// of a removed record is not given out again, which the look-up maps rely on when they drop gone
// keys.
int CMediaDatabase::NewFileKey()
{
    while (m_spFileMap->GetFile(m_nNextFileKey))
        ++m_nNextFileKey;
    return m_nNextFileKey++;
}

// ---- Saving

bool CMediaDatabase::Save(bool bForce, const CWString& strFileName, std::vector<CWrittenContainer>* pWritten)
{
    // Held to the end, so that no change made under this lock comes between the library file and
    // the stores, which must fit together.
    CScopedLock lock(m_pDatabase->GetLock());
    // Even a forced save is refused while the hold is on. The result false therefore has three
    // meanings: nothing to save, saving held back, or a write that failed.
    if ((!bForce && !m_bChanged) || m_bSaveHeldBack)
        return false;
    CLogScope scope(eLogDatabase, u"CMediaDatabase::Save");
    // Must outlive the call of SaveDataHolders, whose callback reads the sorted list through it.
    const CAllFilesSortedUse sortedFiles(this);
    // The costly part, the library file, is written when forced or when the full mark is set.
    // Otherwise the callback stays empty and the stores alone are saved.
    const bool bWriteFile = bForce || m_bNeedsFullSave;
    // Stays true when there is no file to write, so that the result then depends on the stores
    // alone.
    bool bSaved = true;
    CWrittenContainer libraryFile;
    // The file is written beside the stores; each replaces its old file only once whole.
    const bool bStoresSaved = m_spFields->SaveDataHolders(
        bWriteFile ? std::function<void()>([&] {
            bSaved = WriteLibraryFile(strFileName, sortedFiles.Get(), pWritten ? &libraryFile : nullptr);
        })
                   : std::function<void()>(),
        pWritten);
    // Comes after the stores have been handled, and leaves out a file that failed, so the caller
    // does not receive a container that is not whole.
    if (pWritten && bWriteFile && bSaved)
        pWritten->push_back(std::move(libraryFile));
    // With pWritten the file is finished but not in place yet, although its marks are cleared
    // here. If it does not reach its target, MarkUnsaved sets them again.
    if (bWriteFile && bSaved)
        m_bChanged = m_bNeedsFullSave = false;
    if (!bStoresSaved) {
        // The unwritten stores keep their own marks; this one brings the next save to them.
        m_bChanged = true;
        // The save counts as failed even when the library file itself was written.
        bSaved = false;
    } else if (!m_bNeedsFullSave) {
        // Without a file to write, the stores held all that changed.
        m_bChanged = false;
    }
    scope.Log(u"Result: %d", bSaved ? 1 : 0);
    return bSaved;
}

// Lifts the hold that a load with unread records put on saving. That load left the change marks
// set, so the next save writes the whole file, now without the records that could not be read.
void CMediaDatabase::AllowRepairedSave()
{
    CScopedLock lock(m_pDatabase->GetLock());
    m_bSaveHeldBack = false;
}

// Takes back what Save cleared too early, for a container that was written but did not reach its
// target. The library file gets both marks.
void CMediaDatabase::MarkUnsaved(const CWString& strTarget, const CWString& strFileName)
{
    CScopedLock lock(m_pDatabase->GetLock());
    if (strTarget == strFileName) {
        SetChangedFull();
        return;
    }
    // The store gets its own mark, but Save looks at the library's mark first: without SetChanged,
    // an unforced save would return before it asked the stores.
    m_spFields->MarkStoreUnsaved(strTarget);
    SetChanged();
}

// Writes tag, version, GUID, pending flag, next key, fields and records, in the order in which
// LoadFromStream reads them. A value added or moved here needs a new version and the matching step
// there, as nothing in between names the values. Save calls it with the lock held.
bool CMediaDatabase::WriteLibraryFile(const CWString& strFileName, const CDynArray<CMediaFile*>& aSortedRecords,
                                      CWrittenContainer* pWritten)
{
    try {
        CMediaFileIOSave stream;
        stream.Load(strFileName);
        stream.WriteString(kTag);
        stream.WriteInt(kVersion);
        stream.WriteString(m_strGuid);
        stream.WriteInt(IsAlbumAnalysisPending() ? 1 : 0);
        stream.WriteInt(m_nNextFileKey);
        m_spFields->Save(stream);
        CMediaFileMap::SaveMediaFilesLocked(stream, aSortedRecords);
        // Finish hands the whole container to the caller, who has to bring it into place; Commit,
        // below, does that at once and tells whether it worked.
        if (pWritten) {
            *pWritten = stream.Finish();
            return true;
        }
        // Without the file in place, the marks must stay for the next try.
        return stream.Commit();
    } catch (const CFileException&) {
    } catch (const std::bad_alloc&) {
    }
    // Both exceptions end here as a plain failure. Save then leaves the full mark as it was, so
    // that a later save tries again.
    LogLine(eLogDatabase, u"CMediaDatabase::Save", u"Exception caught");
    return false;
}

// ---- Loading

bool CMediaDatabase::Load(const CWString& strFileName)
{
    // A missing file is no failure: the load returns true with an empty library, which still gets
    // its built-in fields from the upgrade. False means that a file was there and could not be
    // taken; the library is then empty and the upgrade is skipped.
    CScopedLock lock(m_pDatabase->GetLock());
    CLogScope scope(eLogDatabase, u"CMediaDatabase::Load");
    scope.Log(u"Empty");
    Reset(true);

    // The marker is looked for in the folder of the library file, whatever the name of that file
    // is.
    const CWString strCloneMarker = GetPathFolder(strFileName) + u'/' + kCloneMarker;
    const bool bClone = FileExists(strCloneMarker);
    // Stays -1 without a file and after an import of the old format, so the upgrade treats both as
    // older than any numbered version.
    int nVersion = -1;
    bool bLoaded = true;
    if (!FileExists(strFileName)) {
        scope.Log(u"No library file");
    } else {
        scope.Log(u"Loading library file");
        bLoaded = LoadLibraryFile(scope, strFileName, bClone, strCloneMarker, nVersion);
    }
    if (bLoaded) {
        scope.Log(u"Upgrading (if necessary)");
        UpgradeLibrary(nVersion);
    }
    return bLoaded;
}

// Runs LoadFromStream and turns its exceptions into the result false with an empty library. It
// also decides what the user hears: an incompatible container, a damaged file, or nothing more for
// a refused library version.
bool CMediaDatabase::LoadLibraryFile(CLogScope& scope, const CWString& strFileName, bool bClone,
                                     const CWString& strCloneMarker, int& nVersion)
{
    // Declared outside the try block, because its container version is still needed afterwards to
    // tell a newer format from damage.
    CMediaFileIOLoad stream;
    // Tells the handling below that the file was readable but of a version not accepted, so that
    // it is not noted as damaged.
    bool bRefused = false;
    try {
        return LoadFromStream(scope, stream, strFileName, bClone, strCloneMarker, nVersion, bRefused);
    } catch (const CFileException&) {
    } catch (const std::bad_alloc&) {
    }
    if (stream.GetVersion() > kContainerVersion) {
        const CWString strFormat = Translate(
            u"Your Media Library is from a different version of %s, and is not compatible with this version.");
        m_pDatabase->SetLastError(CWString::FormatNew(strFormat.GetString(), GetProductDisplayName()));
    } else if (!bRefused) {
        // Nothing is written over it after a failed load; the copy keeps it all the same.
        (void)m_pDatabase->NoteDamagedFile(strFileName, Translate(u"the library"));
    }
    scope.Log(u"Exception caught -- proceeding with empty library");
    Reset(true);
    // LoadFromStream sets the version before its last steps. If one of those throws, the version
    // must not stay beside an empty library.
    nVersion = -1;
    return false;
}

// Reads the sections as WriteLibraryFile wrote them. An exception means that the file cannot be
// taken at all; false means that a section was refused or an import brought nothing. The version
// is handed out only after fields and records have both been read.
bool CMediaDatabase::LoadFromStream(CLogScope& scope, CMediaFileIOLoad& stream, const CWString& strFileName,
                                    bool bClone, const CWString& strCloneMarker, int& nVersion, bool& bRefused)
{
    stream.Load(strFileName);
    // An old container has none of the sections below: the import takes the whole stream, and
    // nVersion keeps the -1 it came with.
    if (stream.GetVersion() < kFirstNewFormatContainer) {
        scope.Log(u"Old library format");
        return ImportLegacyLibrary(stream) != 0;
    }
    if (stream.ReadString() != kTag)
        throw CFileException();
    const int nRead = stream.ReadInt();
    scope.Log(u"Checking versions");
    // Versions 5 and 7 to 18 pass; 4, 6 and 19 do not. The refusal is noted before the throw, as
    // the exception itself does not carry the reason.
    if (nRead < kOldestReadVersion || nRead == kRefusedVersion || nRead > kVersion) {
        bRefused = true;
        throw CFileException();
    }

    // A version 5 file has no GUID at this place. Reading one would take the bytes of the next
    // value, so the GUID made by Reset stays.
    if (nRead >= kFirstGuidVersion)
        m_strGuid = stream.ReadString();
    // Version 8, no clone: new GUID, folder moved. Version 5: new GUID, nothing to move. Version
    // 18: the stored GUID stays unless the file is a clone.
    if (bClone || nRead <= kLastRenewedGuidVersion) {
        const CWString strPrevious = m_strGuid;
        m_strGuid = NewGuidText();
        // A clone's thumbnails folder is the original library's: it stays where it is.
        if (!bClone && nRead >= kFirstGuidVersion)
            MoveThumbnailsFolder(strPrevious);
    }
    // Files before version 8 hold no flag, so nothing is read and the album analysis counts as
    // still to be done.
    const bool bPending = nRead >= kFirstPendingFlagVersion ? stream.ReadInt() != 0 : true;
    m_nNextFileKey = stream.ReadBinaryInt();

    scope.Log(u"Loading fields");
    bool bFieldsCurrent = false;
    bool bRead = m_spFields->Load(stream, bFieldsCurrent);
    // The records follow the fields in the stream, so they can be read only when the fields were
    // read to their end.
    if (bRead) {
        scope.Log(u"Loading files");
        bRead = m_spFileMap->LoadMediaFiles(stream);
    }
    if (!bRead) {
        // A half-read library must not be taken for the whole one.
        scope.Log(u"Section refused -- proceeding with empty library");
        Reset(true);
        return false;
    }
    scope.Log(u"Success");
    nVersion = nRead;
    if (const int nUnread = m_spFileMap->GetUnreadRecordCount(); nUnread > 0) {
        // What was read is the library for now; the file and the stores, which still hold the
        // values of the files not read, stay as they are until the user allows otherwise.
        (void)m_pDatabase->NoteDamagedFile(
            strFileName, CWString::FormatNew(Translate(u"%d files of the library").GetString(), nUnread));
        m_bSaveHeldBack = true;
    }

    const bool bKeyRepaired = RepairNextFileKey();
    // Replaces the pending state that Reset set before the reading.
    SetAlbumAnalysisPending(bPending);
    // Anything but an unchanged current library is written again as a whole, so that the
    // new GUID, the repaired key or the current format reach the file.
    const bool bRewrite = nRead != kVersion || bClone || !bFieldsCurrent || bKeyRepaired ||
                          m_spFileMap->GetUnreadRecordCount() > 0;
    // Replaces the mark that Reset set. A version 18 library with nothing to repair starts as
    // unchanged, while a version 16 one is due for a save at once.
    m_bChanged = bRewrite;
    // The needs-full-save mark stays as the records' load left it: set. Whatever changes
    // next, the file is written whole, so no change to the record list can miss it.
    if (bClone)
        ::unlink(strCloneMarker.ToUtf8().c_str());
    return true;
}

// The thumbnails of a library lie in a folder found by its GUID, so a new GUID would lose them
// unless the folder moves too. The new GUID must be in m_strGuid before the call.
void CMediaDatabase::MoveThumbnailsFolder(const CWString& strPreviousGuid)
{
    // The text comes from the file: only a GUID may name a folder beside the others.
    SGuid guid;
    // The second test covers a system that gave no new GUID: the folder then stays where it is.
    if (!GuidFromText(strPreviousGuid, guid) || m_strGuid.IsEmpty())
        return;
    CThumbnailsDatabase* pThumbnails = m_pDatabase->GetThumbnailsDB();
    const CWString strFrom = pThumbnails->GetLibraryFolder(strPreviousGuid);
    if (!FolderExists(strFrom))
        return;
    // An existing folder at the target is not replaced. A failed move is logged and does not stop
    // the load of the library.
    const CResult<void> moved = MovePath(strFrom, pThumbnails->GetLibraryFolder(m_strGuid), EReplace::No);
    if (!moved)
        LogLine(eLogDatabase, u"CMediaDatabase::Load", u"Thumbnails folder %s not moved: %s", strFrom,
                CWString::FromUtf8(moved.Error().m_strMessage));
}

// ---- Upgrading

void CMediaDatabase::UpgradeLibrary(int nVersion)
{
    // Runs after each successful load, not only after a change of version. Versions up to 16, and
    // the -1 of a new library, merge everything; 17 and 18 merge the technical part.
    if (m_pDatabase->GetMergeBuiltInFields())
        m_spFields->AddBuiltInFields(nVersion <= kLastStockFieldsVersion ? MergeEverything : MergeTechnical);
    m_spFields->RemoveField(u"Disk Lookup Key");
    CLibraryField* pYear = m_spFields->FindField(u"Year");
    // A field of this name without the stock mark is left alone, with its values.
    if (pYear && pYear->m_bStock) {
        // The values must be taken over before the next line removes the field they are read from.
        ConvertYearToDate();
        m_spFields->RemoveField(u"Year");
    }
    // Comes after the year conversion, as it makes albums from the date that the conversion may
    // just have filled.
    if (nVersion <= kLastAlbumFromDateVersion)
        SetAlbumFromDate();
}

// Moves the year of each record into the date field. Pictures take another way: their date comes
// from the creation date field, which then gets the creation time of the file itself.
void CMediaDatabase::ConvertYearToDate()
{
    CDynArray<CMediaFile*> aRecords;
    m_spFileMap->GetAllFiles(aRecords, 0xFFFFFFFF);
    for (CMediaFile* pRecord : aRecords) {
        if (!IsMediaType(pRecord, u"Image")) {
            const int nYear = pRecord->GetInt(u"Year");
            CDateTime date;
            if (nYear != 0)
                date.SetParts(nYear, 1, 1);
            // The year 1999 becomes 1 January 1999. A year of 0 leaves the date at value 0, and
            // the field is then set to an empty text, not to a made-up day.
            pRecord->SetString(kFieldDate, date.GetValue() == 0 ? CWString() : date.ToLibraryText(), false);
            continue;
        }
        // A picture's date is when it was taken, kept until now in "Date Created".
        const int64_t nCreated = pRecord->GetInt64(kFieldDateCreated);
        // The old value is copied to the date before the lines below overwrite its field. In the
        // other order, the time the picture was taken would be lost.
        if (nCreated != 0)
            pRecord->SetString(kFieldDate, CDateTime::FromUnixTime(nCreated).ToLibraryText(), false);
        CFindFile file;
        // When the file is not found, the creation date keeps its old value.
        if (file.Open(pRecord->GetString(kFieldFilename)) && !file.IsFolder())
            pRecord->SetInt64(kFieldDateCreated, file.GetCreationTime().ToUnixTime(), false);
    }
}

// Gives records that are not audio and have no album their date as the album, written in the form
// of the locale. An album that is already there is not touched.
void CMediaDatabase::SetAlbumFromDate()
{
    CDynArray<CMediaFile*> aRecords;
    m_spFileMap->GetAllFiles(aRecords, 0xFFFFFFFF);
    for (CMediaFile* pRecord : aRecords) {
        if (IsMediaType(pRecord, u"Audio") || !pRecord->IsFieldEmpty(kFieldAlbum))
            continue;
        CWString strDate;
        // A date that cannot be written, or that gives no text, leaves the album empty.
        if (CDateTime(pRecord->GetNumber(kFieldDate)).FormatLocale(strDate) && strDate.IsNotEmpty())
            pRecord->SetString(kFieldAlbum, strDate, false);
    }
}

// Brings a next key that is too low above the keys in use: with 90 stored and 120 as the highest
// key read, it becomes 121; a stored 121 stays. NewFileKey alone would skip keys in use, but could
// give out a gap such as 95, once the key of a removed record.
bool CMediaDatabase::RepairNextFileKey()
{
    // Called right after the records' load, which noted their highest key as it read them.
    const int nHighestKey = m_spFileMap->GetHighestLoadedKey();
    if (m_nNextFileKey > nHighestKey)
        return false;
    LogLine(eLogDatabase, u"CMediaDatabase::Load", u"Next file key %d repaired to %d", m_nNextFileKey, nHighestKey + 1);
    m_nNextFileKey = nHighestKey + 1;
    return true;
}

// ---- Finding records

CMediaFile* CMediaDatabase::FindFile(const CWString& strFileName, uint32_t nSavedMask)
{
    // Tries three ways in turn: the key inside a packed name, the file name as given, and the name
    // under which a file on a disc is stored. The first hit ends the search.
    if (strFileName.IsEmpty())
        return nullptr;
    if (strFileName.StartsWith(kPackedNamePrefix, ECase::Insensitive)) {
        CFileName fileName;
        fileName.ParsePackedName(strFileName);
        // The -1 stands for a packed name without a key. A key that is no longer in the map does
        // not end the search either: the name is tried next.
        const int nKey = fileName.GetItemInt(u"DatabaseKey", -1);
        if (nKey != -1) {
            // A record found by its key is returned whatever its saved flags are; the mask applies
            // to the searches by name below.
            if (CMediaFile* pRecord = m_spFileMap->GetFile(nKey))
                return pRecord;
        }
    }
    if (CMediaFile* pRecord = m_spFileMap->FindFileByFilename(strFileName, nSavedMask))
        return pRecord;
    return FindFileByLookupName(strFileName, nSavedMask);
}

// Gives for each name what FindFile would give, at the same index, with null for a name not found.
// The plain names are searched in one call, which is why packed ones are sorted out first.
void CMediaDatabase::FindFiles(std::span<const CWString> aNames, uint32_t nSavedMask, std::vector<CMediaFile*>& apFound)
{
    const auto isPacked = [](const CWString& str) { return str.StartsWith(kPackedNamePrefix, ECase::Insensitive); };
    // Only plain names go to the file map together; a packed name is found by its key first.
    std::vector<CWString> astrPlain;
    // A view, so that a list without packed names is not copied. When it is pointed at astrPlain,
    // that vector must live as long as the view is used.
    std::span<const CWString> aPlain = aNames;
    if (std::ranges::any_of(aNames, isPacked)) {
        std::ranges::copy_if(aNames, std::back_inserter(astrPlain), std::not_fn(isPacked));
        aPlain = astrPlain;
    }
    std::vector<CMediaFile*> apPlain;
    m_spFileMap->FindFilesByFilename(aPlain, nSavedMask, apPlain);
    apFound.assign(aNames.size(), nullptr);
    // nPlain counts the plain names alone. For plain, packed, plain, the first takes apPlain[0]
    // and the third apPlain[1]. It must advance for a plain name not found as well, so the file
    // map has to deliver one entry per name, null included.
    for (size_t i = 0, nPlain = 0; i < aNames.size(); ++i) {
        if (isPacked(aNames[i]))
            apFound[i] = FindFile(aNames[i], nSavedMask);
        else if (CMediaFile* pRecord = apPlain[nPlain++])
            apFound[i] = pRecord;
        else if (aNames[i].IsNotEmpty())
            apFound[i] = FindFileByLookupName(aNames[i], nSavedMask);
    }
}

CMediaFile* CMediaDatabase::FindFileByLookupName(const CWString& strFileName, uint32_t nSavedMask)
{
    // A file on a disc is stored by the disc's volume number.
    const CWString strLookupName = m_pDatabase->GetRMDB()->GetLookupName(strFileName);
    // An equal name would only repeat the search that has just failed.
    if (strLookupName.CompareNoCase(strFileName) == 0)
        return nullptr;
    return m_spFileMap->FindFileByFilename(strLookupName, nSavedMask);
}

// Answers from the look-up map of the field's store and does not fall back to a walk through the
// records. An unknown field, a field without a store, and a store without such a map give null,
// just as a value that is not found.
CMediaFile* CMediaDatabase::FindFileByFieldValue(const CWString& strFieldName, const CWString& strValue,
                                                 uint32_t nSavedMask)
{
    CScopedLock lock(m_pDatabase->GetLock());
    CLibraryField* pField = m_spFields->FindField(strFieldName);
    if (!pField)
        return nullptr;
    CDataHolder* pStore = pField->GetDataHolder();
    CDataHolderLookupMap* pLookup = pStore ? pStore->GetLookupMap() : nullptr;
    if (!pLookup)
        return nullptr;
    const int nKey = pLookup->FindFirst(strValue, nSavedMask);
    return nKey == -1 ? nullptr : m_spFileMap->GetFile(nKey);
}

int CMediaDatabase::CountFiles(uint32_t nSavedMask) const
{
    // The full mask is answered from the size of the map; other masks have to gather the matching
    // records first.
    if (nSavedMask == 0xFFFFFFFF)
        return m_spFileMap->GetCount();
    CDynArray<CMediaFile*> aRecords;
    m_spFileMap->GetAllFiles(aRecords, nSavedMask);
    return aRecords.GetCount();
}

void CMediaDatabase::GetFilesByAlbumID(CMediaInfoArray& files, const CWString& strAlbumId)
{
    CScopedLock lock(m_pDatabase->GetLock());
    // Emptied before the look-ups, so that the caller does not keep an old list when the field or
    // its map is missing.
    files.Clear();
    CLibraryField* pField = m_spFields->FindField(u"Store Field: Album ID");
    CDataHolder* pStore = pField ? pField->GetDataHolder() : nullptr;
    CDataHolderLookupMap* pLookup = pStore ? pStore->GetLookupMap() : nullptr;
    if (!pLookup)
        return;
    CDynArray<int> aKeys;
    // FindAll delivers the keys of store tracks alone, in the order of their chain.
    pLookup->FindAll(strAlbumId, aKeys);
    for (const int nKey : aKeys)
        files.Append(nKey);
}

// ---- Adding files

bool CMediaDatabase::AddFile(const CWString& strFileName, CMediaInfoArray* pFiles, uint32_t nFlags, int nListMode,
                             bool bExpandPlaylists, bool bAcceptDataFiles, int nAnalysisMode, int nImageOptions,
                             int nAnalyzerOption, int /*nReserved*/, bool bSkipFilesInUse)
{
    // False means an empty name, a new file that is held open, or an exception. A file that no
    // analyzer takes or opens gives true, though nothing is added.
    CLogScope scope(eLogDatabase, u"CMediaDatabase::AddFile");
    if (strFileName.IsEmpty())
        return false;
    // Joins the caller's batch; a playlist's entries share this one.
    CAddFileBatch batch(m_pDatabase);
    try {
        CMediaFile* pRecord = FindFile(strFileName, kAllButDevice);
        // Asked for new files only: a known one is in the library already and can be listed while
        // it plays.
        if (!pRecord && bSkipFilesInUse && IsFileHeldOpen(strFileName))
            return false;
        if (pRecord && bExpandPlaylists && IsMediaType(pRecord, u"Playlist"))
            return ExpandPlaylist(strFileName, pFiles, nFlags, nListMode, bAcceptDataFiles, nAnalysisMode,
                                  nImageOptions, nAnalyzerOption);
        // A known record ends here unless it is to be read again. With kAnalyzePlaylists, an audio
        // record is just listed and a playlist goes on to the analyzer; with kAnalyzeAlways both
        // go on.
        if (pRecord && nAnalysisMode != kAnalyzeAlways &&
            (nAnalysisMode != kAnalyzePlaylists || !IsMediaType(pRecord, u"Playlist"))) {
            if (bAcceptDataFiles || !IsMediaType(pRecord, u"Data"))
                EnsureInLibrary(pFiles, pRecord, nFlags, nListMode);
            return true;
        }

        CAnalyzerHelper analyzer(AnalyzerFileName(strFileName));
        const bool bCreated = analyzer.Create();
        scope.Log(u"VXAnalyzer: 0x%x", bCreated ? reinterpret_cast<uintptr_t>(&analyzer) : 0);
        if (!bCreated)
            return true;
        analyzer.Configure(bExpandPlaylists, bAcceptDataFiles, nImageOptions, nAnalyzerOption != 0);
        scope.Log(u"Calling VXAnalyzer::Open");
        const bool bOpened = analyzer.Open();
        scope.Log(u"VXAnalyzer::Open returned");
        if (bOpened) {
            CTagAnalyzer& opened = *analyzer.GetAnalyzer();
            // Decides whether entries that already have a record take their values anew from the
            // file. New records get them in any case.
            const bool bAnalyze = nAnalysisMode == kAnalyzeAlways ||
                                  (nAnalysisMode == kAnalyzePlaylists && opened.WantsAnalysis());
            AddAnalyzedEntries(opened, pFiles, nFlags, nListMode, bAnalyze, bAcceptDataFiles, nImageOptions, nullptr);
        }
        return true;
    } catch (const CFileException&) {
    } catch (const std::bad_alloc&) {
    }
    scope.Log(u"Exception");
    return false;
}

// Gives null when no analyzer can be created for the file or the file does not open. PrepareFile
// hands that on as a prepared file without an opened analyzer.
std::unique_ptr<CAnalyzerHelper> CMediaDatabase::OpenAnalyzer(const CWString& strAnalyzerName, bool bAcceptDataFiles,
                                                              int nImageOptions)
{
    auto spAnalyzer = std::make_unique<CAnalyzerHelper>(strAnalyzerName);
    if (!spAnalyzer->Create())
        return nullptr;
    spAnalyzer->Configure(false, bAcceptDataFiles, nImageOptions, false);
    if (!spAnalyzer->Open())
        return nullptr;
    // The analyzer reads the tags on the first ask: here, on the caller's thread.
    (void)spAnalyzer->GetInfoString(kFieldMediaType);
    return spAnalyzer;
}

// Copies what the conversion of values needs from the field table, so that PrepareFile can convert
// without holding the lock. The generation goes with it: AddPreparedRun compares it with the
// table's current one and keeps values converted by other fields out of the common creation.
std::shared_ptr<const SInfoFields> CMediaDatabase::CopyInfoFields()
{
    auto spFields = std::make_shared<SInfoFields>();
    CScopedLock lock(m_pDatabase->GetLock());
    spFields->m_nGeneration = m_spFields->GetGeneration();
    spFields->m_pFilename = m_spFields->FindField(kFieldFilename);
    const CLibraryField* pProtectionType = m_spFields->FindField(kFieldProtectionType);
    spFields->m_aFields.reserve(size_t(m_spFields->GetCount()));
    spFields->m_mapByName.Rehash(3 * m_spFields->GetCount());
    for (int i = 0; i < m_spFields->GetCount(); ++i) {
        CLibraryField* pField = m_spFields->GetAt(i);
        // Texts of its own: the copy is read on other threads.
        const CWString strName(pField->m_strName.GetString());
        if (pField == pProtectionType)
            spFields->m_nProtectionType = i;
        // The index i is the same in this map, in m_aFields and in the field table, so that a find
        // by name leads straight to the field's entry.
        spFields->m_mapByName.SetAt(strName, i);
        spFields->m_aFields.push_back({pField, strName, i, pField->m_nDataType, pField->m_bCalculated});
    }
    return spFields;
}

// Does the slow work of an add beforehand: opening the file, reading its tags and disk data,
// converting the values and looking for a picture. Each early return hands back what is known so
// far. Without converted values, IsBatchable says no and the file is added by itself.
std::unique_ptr<SPreparedFile> CMediaDatabase::PrepareFile(CRemovableDB& removable, const CWString& strFileName,
                                                           bool bAcceptDataFiles, int nImageOptions,
                                                           const SInfoFields* pFields)
{
    auto spPrepared = std::make_unique<SPreparedFile>();
    spPrepared->m_spOpened = OpenAnalyzer(AnalyzerNameOf(removable, strFileName), bAcceptDataFiles, nImageOptions);
    CTagAnalyzer* pAnalyzer = spPrepared->m_spOpened ? spPrepared->m_spOpened->GetAnalyzer() : nullptr;
    // A playlist's entries are many and each may be known: they are found while adding.
    if (!pAnalyzer || pAnalyzer->GetEntryCount() != 1)
        return spPrepared;
    const CWString strEntry = pAnalyzer->GetFileName(0);
    const std::unique_ptr<CAnalyzerInfo> pInfo = pAnalyzer->GetInfo(0);
    // An entry without a name or information leaves m_strEntry empty, so the adding works it out
    // from the analyzer.
    if (strEntry.IsEmpty() || !pInfo)
        return spPrepared;
    spPrepared->m_strEntry = strEntry;
    CFileName name;
    name.ParsePackedName(strEntry);
    spPrepared->m_strDiskPath = name.GetDiskPath();
    // The analyzer looked at the file it opened: when that is the entry's disk file, once is enough.
    const bool bOpenedDiskFile = spPrepared->m_strDiskPath == strEntry;
    if (SDiskFileInfo disk;
        (bOpenedDiskFile && pAnalyzer->GetDiskFileInfo(0, disk)) || ReadDiskFileInfo(spPrepared->m_strDiskPath, disk))
        spPrepared->m_oDiskInfo = disk;
    // A file found at the entry's disk path is reachable: no second look at it.
    spPrepared->m_bReachable = spPrepared->m_oDiskInfo || IsReachable(removable, strEntry);
    // An address, or a call without copied fields, gets no converted values and takes the
    // one-by-one path later.
    if (SPreparedValues values; pFields && strEntry.Find(u"://") < 0 &&
                                CLibraryMediaFile::ConvertInfoValues(*pFields, *pInfo, strEntry, values)) {
        CLibraryMediaFile::PrepareLateValues(name, spPrepared->m_oDiskInfo ? &*spPrepared->m_oDiskInfo : nullptr,
                                             values);
        values.m_aPlaylistProperties = PlaylistPropertiesOf(*pInfo);
        spPrepared->m_oValues = std::move(values);
    }
    // A picture in the tags or named by them is taken as it is: nothing to look up.
    if ((nImageOptions & 1) || InfoText(*pInfo, kFieldImageFile).IsNotEmpty() || pInfo->HasPicture())
        return spPrepared;
    spPrepared->m_bNoTagPicture = true;
    // Must follow the conversion, since ImageLookupOfFile prefers the converted values. Without a
    // look-up, the picture text stays empty.
    if ((spPrepared->m_oImageLookup = ImageLookupOfFile(*spPrepared, *pInfo)))
        spPrepared->m_strImage = CFileImageHelper(m_pDatabase).LookUpImage(*spPrepared->m_oImageLookup, true, true);
    return spPrepared;
}

// Adds one file that PrepareFile has opened. A known record is listed but not read again, and a
// file without an analyzer gives true and adds nothing.
bool CMediaDatabase::AddOpenedFile(const CWString& strFileName, const SPreparedFile& prepared, CMediaInfoArray* pFiles,
                                   uint32_t nFlags, int nListMode, bool bAcceptDataFiles, int nImageOptions)
{
    if (strFileName.IsEmpty())
        return false;
    CAddFileBatch batch(m_pDatabase);
    try {
        // Looked for at this point because the file may have come into the library after it was
        // prepared.
        if (CMediaFile* pRecord = FindFile(strFileName, kAllButDevice)) {
            if (bAcceptDataFiles || !IsMediaType(pRecord, u"Data"))
                EnsureInLibrary(pFiles, pRecord, nFlags, nListMode);
            return true;
        }
        if (prepared.m_spOpened && prepared.m_spOpened->GetAnalyzer())
            AddAnalyzedEntries(*prepared.m_spOpened->GetAnalyzer(), pFiles, nFlags, nListMode, false, bAcceptDataFiles,
                               nImageOptions, &prepared);
        return true;
    } catch (const CFileException&) {
    } catch (const std::bad_alloc&) {
    }
    LogLine(eLogDatabase, u"CMediaDatabase::AddOpenedFile", u"Exception");
    return false;
}

// Gathers neighbouring files that can be created together into a run and adds the others singly.
// With a and b batchable, p a playlist and c batchable, it adds a and b together, then p, then c.
// fnAdded hears the index of each file, the list's count before and after it, and the result.
void CMediaDatabase::AddPreparedFiles(std::span<const CWString> astrFileNames,
                                      std::span<const SPreparedFile* const> apPrepared, CMediaInfoArray* pFiles,
                                      uint32_t nFlags, int nListMode, bool bAcceptDataFiles, int nImageOptions,
                                      const std::function<void(size_t, int, int, bool)>& fnAdded)
{
    assert(astrFileNames.size() == apPrepared.size() && "one prepared file per name");
    CAddFileBatch batch(m_pDatabase);
    const bool bAudioOnly = batch.IsAudioOnly();
    std::vector<size_t> anRun;
    // May be called for an empty run: AddPreparedRun returns at once then. The run must be cleared
    // afterwards, or its files would be added again with the next one.
    const auto addRun = [&] {
        AddPreparedRun(astrFileNames, apPrepared, anRun, pFiles, nFlags, nListMode, bAcceptDataFiles, nImageOptions,
                       fnAdded);
        anRun.clear();
    };
    for (size_t i = 0; i < astrFileNames.size(); ++i) {
        if (nFlags == kSavedInLibrary && IsBatchable(*apPrepared[i], bAcceptDataFiles, bAudioOnly)) {
            anRun.push_back(i);
            continue;
        }
        // The files before it are added first: the order of the list is the order of the files.
        addRun();
        const int nBefore = pFiles ? pFiles->GetCount() : 0;
        const bool bAdded = AddOpenedFile(astrFileNames[i], *apPrepared[i], pFiles, nFlags, nListMode, bAcceptDataFiles,
                                          nImageOptions);
        fnAdded(i, nBefore, pFiles ? pFiles->GetCount() : 0, bAdded);
    }
    // The last run has no single file behind it that would set it off.
    addRun();
}

// Tells whether a file needs nothing but a new record made of its converted values. The media type
// tests match those in AddAnalyzedEntries, as batched files do not pass through there. A file
// turned down here is not dropped: AddOpenedFile gets it and decides anew.
bool CMediaDatabase::IsBatchable(const SPreparedFile& prepared, bool bAcceptDataFiles, bool bAudioOnly) const
{
    if (!prepared.m_oValues || !prepared.m_bReachable || !prepared.m_spOpened)
        return false;
    CTagAnalyzer* pAnalyzer = prepared.m_spOpened->GetAnalyzer();
    if (!pAnalyzer || pAnalyzer->GetEntryCount() != 1)
        return false;
    // A playlist reads its entries when it is imported: it keeps its place among the adds.
    const CWString& strMediaType = prepared.m_oValues->m_strMediaType;
    return strMediaType.CompareNoCase(u"Playlist") != 0 && (!bAudioOnly || strMediaType == u"Audio") &&
           (bAcceptDataFiles || strMediaType != u"Data");
}

// Goes through the run twice under one lock. The first pass sorts the files into known ones, ones
// to be added alone, and new ones; the new ones are then created in one call; the second pass
// lists and finishes all of them in the order of the run.
void CMediaDatabase::AddPreparedRun(std::span<const CWString> astrFileNames,
                                    std::span<const SPreparedFile* const> apPrepared, std::span<const size_t> anRun,
                                    CMediaInfoArray* pFiles, uint32_t nFlags, int nListMode, bool bAcceptDataFiles,
                                    int nImageOptions, const std::function<void(size_t, int, int, bool)>& fnAdded)
{
    if (anRun.empty())
        return;
    // Each file's counts before and after it and its result, told once the lock is let go.
    struct SResult {
        int nBefore = 0;
        int nAfter = 0;
        bool bAdded = false;
    };
    const int nStart = pFiles ? pFiles->GetCount() : 0;
    // Filled with failures beforehand: after an exception, the files that were not reached are
    // reported as not added, with equal counts.
    std::vector<SResult> aResults(anRun.size(), {nStart, nStart, false});
    try {
        // Held over both passes, so that what the first one found still stands in the second.
        // EnsureInLibrary and FinishNewRecord take it again inside, so it must allow nesting on
        // one thread. It ends with the try block, before fnAdded is called.
        CScopedLock lock(m_pDatabase->GetLock());
        // What is in the library already, or was converted by other fields, takes the
        // one-by-one path in its turn; the others are made together first.
        std::vector<CMediaFile*> apKnown(anRun.size(), nullptr);
        std::vector<bool> abAlone(anRun.size(), false);
        std::vector<const SPreparedFile*> apNew;
        // Owns the information objects; apNewInfos holds plain pointers to them, so this vector
        // must last until the creation is done.
        std::vector<std::unique_ptr<CAnalyzerInfo>> aspInfos(anRun.size());
        std::vector<CAnalyzerInfo*> apNewInfos;
        // Finds two files of the run with the same entry. The second goes alone, and its own
        // search then meets the record made for the first. The views point into the prepared
        // files, which outlive the set.
        std::unordered_set<std::u16string_view> setEntries;
        const uint64_t nGeneration = m_spFields->GetGeneration();
        for (size_t k = 0; k < anRun.size(); ++k) {
            const SPreparedFile& prepared = *apPrepared[anRun[k]];
            if ((apKnown[k] = FindFile(astrFileNames[anRun[k]], kAllButDevice)))
                continue;
            aspInfos[k] = prepared.m_spOpened->GetAnalyzer()->GetInfo(0);
            // The entry of a plain file is the file itself, just looked for.
            abAlone[k] = !aspInfos[k] || prepared.m_oValues->m_nGeneration != nGeneration ||
                         (prepared.m_strEntry != astrFileNames[anRun[k]] &&
                          FindFile(prepared.m_strEntry, kAllButDevice)) ||
                         !setEntries.insert(prepared.m_strEntry.View()).second;
            if (abAlone[k])
                continue;
            // apNew and apNewInfos grow together: the same index means the same file in both.
            apNew.push_back(&prepared);
            apNewInfos.push_back(aspInfos[k].get());
        }
        CDynArray<CMediaFile*> apCreated;
        CLibraryMediaFile::CreateFromPreparedFiles(m_pDatabase, nFlags, apNew, apNewInfos, (nImageOptions & 1) != 0,
                                                   apCreated);
        // Counts through the created records, which must come in the order of apNew. In a run of
        // four where file 1 is known and file 2 goes alone, files 0 and 3 take records 0 and 1.
        int nCreated = 0;
        for (size_t k = 0; k < anRun.size(); ++k) {
            const size_t i = anRun[k];
            SResult& result = aResults[k];
            // Taken anew for each file, as the files before it may have lengthened the list.
            result.nBefore = result.nAfter = pFiles ? pFiles->GetCount() : 0;
            result.bAdded = true;
            if (CMediaFile* pKnown = apKnown[k]) {
                if (bAcceptDataFiles || !IsMediaType(pKnown, u"Data"))
                    EnsureInLibrary(pFiles, pKnown, nFlags, nListMode);
            } else if (abAlone[k]) {
                result.bAdded = AddOpenedFile(astrFileNames[i], *apPrepared[i], pFiles, nFlags, nListMode,
                                              bAcceptDataFiles, nImageOptions);
            } else {
                FinishNewRecord(apCreated[nCreated++], apPrepared[i]->m_oValues->m_aPlaylistProperties, pFiles);
            }
            result.nAfter = pFiles ? pFiles->GetCount() : 0;
        }
    } catch (const CFileException&) {
        LogLine(eLogDatabase, u"CMediaDatabase::AddPreparedFiles", u"Exception");
    } catch (const std::bad_alloc&) {
        LogLine(eLogDatabase, u"CMediaDatabase::AddPreparedFiles", u"Exception");
    }
    // Each file of the run is reported, also after an exception.
    for (size_t k = 0; k < anRun.size(); ++k)
        fnAdded(anRun[k], aResults[k].nBefore, aResults[k].nAfter, aResults[k].bAdded);
}

// The last step for a new record, whether made singly or in a run: it stores the playlist
// properties, clears the mark for a pending tag write and puts the key into the caller's list.
void CMediaDatabase::FinishNewRecord(CMediaFile* pRecord, std::span<const CWString> aPlaylistProperties,
                                     CMediaInfoArray* pFiles)
{
    {
        // The record is in the map already: a flush of tag writes on the UI thread must not see
        // the mark these properties leave before it is cleared.
        CScopedLock lock(m_pDatabase->GetLock());
        // An empty one is none: a new record has no properties to remove.
        for (size_t i = 0; i < aPlaylistProperties.size(); ++i) {
            // The qualified name calls the SetString of the base class directly, past any version
            // of the record's own class.
            if (aPlaylistProperties[i].IsNotEmpty())
                pRecord->CPropertyObject::SetString(kPlaylistProperties[i], aPlaylistProperties[i], true);
        }
        // Must come after the properties, since it clears the mark they leave: the values came
        // from the file and need not be written back to it.
        pRecord->ClearPendingTagWrite();
    }
    AppendToFileList(pFiles, pRecord);
}

// Adds the entries of a playlist that already has a record. A playlist that does not open gives no
// entries and still the result true.
bool CMediaDatabase::ExpandPlaylist(const CWString& strFileName, CMediaInfoArray* pFiles, uint32_t nFlags,
                                    int nListMode, bool bAcceptDataFiles, int nAnalysisMode, int nImageOptions,
                                    int nAnalyzerOption)
{
    // The names are gathered first, so that the playlist's analyzer is gone before AddFile opens
    // the entries one after another.
    CWStringArray aEntries;
    {
        CAnalyzerHelper analyzer(AnalyzerFileName(strFileName));
        if (analyzer.Open(true)) {
            CTagAnalyzer* pAnalyzer = analyzer.GetAnalyzer();
            // A cue sheet's tracks are ranges of their image: opened by its name again, a track
            // would be the whole image. They are added with what this reading found of them.
            if (CFileName(strFileName).GetFileType() == u"cue") {
                AddAnalyzedEntries(*pAnalyzer, pFiles, nFlags, nListMode, nAnalysisMode == kAnalyzeAlways,
                                   bAcceptDataFiles, nImageOptions, nullptr);
                return true;
            }
            for (int i = 0; i < pAnalyzer->GetEntryCount(); ++i)
                aEntries.Add(pAnalyzer->GetFileName(i));
        }
    }
    // Passes false for expanding, so a known playlist among the entries is not opened up in turn
    // and the recursion stays one level deep. The results are not looked at: one entry that fails
    // does not stop the others.
    for (const CWString& strEntry : aEntries)
        AddFile(strEntry, pFiles, nFlags, nListMode, false, bAcceptDataFiles, nAnalysisMode, nImageOptions,
                nAnalyzerOption, 0, false);
    return true;
}

// Finds or makes a record for each entry of an opened analyzer. pPrepared is null on the direct
// path; when given, it is used just for the entry whose name it holds.
void CMediaDatabase::AddAnalyzedEntries(CTagAnalyzer& analyzer, CMediaInfoArray* pFiles, uint32_t nFlags, int nListMode,
                                        bool bAnalyze, bool bAcceptDataFiles, int nImageOptions,
                                        const SPreparedFile* pPrepared)
{
    const bool bPicturesAsFiles = (nImageOptions & 1) != 0;
    CAddFileBatch* pBatch = CAddFileBatch::GetCurrent(m_pDatabase);
    assert(pBatch && "AddFile opens the batch its entries are added in");
    const bool bAudioOnly = pBatch->IsAudioOnly();
    for (int i = 0; i < analyzer.GetEntryCount(); ++i) {
        const CWString strPath = analyzer.GetFileName(i);
        // An entry without a name has nothing to find or make a record by.
        if (strPath.IsEmpty())
            continue;
        if (strPath.Find(u"://") >= 0 && nFlags == kSavedInLibrary)
            nFlags = kSavedTemporary;
        const std::unique_ptr<CAnalyzerInfo> pInfo = analyzer.GetInfo(i);
        const CWString strMediaType = pInfo ? pInfo->GetInfoString(kFieldMediaType) : CWString();
        // An analyzer told to refuse data files gives them no information; another may not.
        const SPreparedFile* pEntryPrepared = pPrepared && pPrepared->m_strEntry == strPath ? pPrepared : nullptr;
        // A function, not a value, because the answer may need a look at the disk.
        // FindOrCreateFromInfo asks it when no quick search has found the entry.
        const auto stays = [&] {
            const bool bReachable = pEntryPrepared ? pEntryPrepared->m_bReachable
                                                   : IsReachable(*m_pDatabase->GetRMDB(), strPath);
            return pInfo && bReachable && (!bAudioOnly || strMediaType == u"Audio") &&
                   (bAcceptDataFiles || strMediaType != u"Data");
        };
        bool bCreated = false;
        CMediaFile* pRecord = FindOrCreateFromInfo(strPath, nFlags, pInfo.get(), stays, bPicturesAsFiles,
                                                   pEntryPrepared, bCreated);
        // There are three outcomes: not created means that a known record was found; created with
        // a record means a new one; created with null means that the entry was not to stay.
        if (!bCreated) {
            if (bAnalyze && pInfo)
                pRecord->UpdateFromFileInfo(pInfo.get(), false, bPicturesAsFiles, false);
            EnsureInLibrary(pFiles, pRecord, nFlags, nListMode);
            continue;
        }
        if (!pRecord)
            continue;
        pRecord->RefreshFileInfo(pEntryPrepared);
        // The information cannot be null here, as an entry without it does not stay.
        FinishNewRecord(pRecord, PlaylistPropertiesOf(*pInfo), pFiles);
    }
}

CWString CMediaDatabase::AnalyzerFileName(const CWString& strFileName)
{
    return AnalyzerNameOf(*m_pDatabase->GetRMDB(), strFileName);
}

// Returns the known record, or a new one with its values, or null with bCreated true for a file
// that does not stay.
CMediaFile* CMediaDatabase::FindOrCreateFromInfo(const CWString& strFileName, uint32_t nFlags, CAnalyzerInfo* pInfo,
                                                 const std::function<bool()>& stays, bool bPicturesAsFiles,
                                                 const SPreparedFile* pPrepared, bool& bCreated)
{
    bCreated = false;
    // Asked outside the lock, as it looks at the disk (unless prepared); the record is looked
    // for under it.
    if (!pPrepared) {
        // A first search without holding the lock over it spares known files the look at the disk.
        if (CMediaFile* pRecord = FindFile(strFileName, kAllButDevice))
            return pRecord;
    }
    const bool bStays = stays();
    CScopedLock lock(m_pDatabase->GetLock());
    // Searched again under the lock, since another thread may have added the file while stays was
    // asked. From here to the creation the lock is not let go.
    CMediaFile* pRecord = FindFile(strFileName, kAllButDevice);
    bCreated = pRecord == nullptr;
    if (!bCreated)
        return pRecord;
    if (bStays) {
        // The whole record in one call: its file name and the information's values.
        if (CMediaFile* pNew = CLibraryMediaFile::CreateFromFileInfo(m_pDatabase, nFlags, strFileName, *pInfo,
                                                                     bPicturesAsFiles, pPrepared))
            return pNew;
        // The way for a file that the single call did not take: an empty record with its name
        // first, then the values from the information.
        pRecord = FindOrCreateFile(strFileName, nFlags, bCreated);
        pRecord->UpdateFromFileInfo(pInfo, false, bPicturesAsFiles, true);
        return pRecord;
    }
    // A file that does not stay still takes a key, as it always has.
    pRecord = FindOrCreateFile(strFileName, nFlags, bCreated);
    pRecord->SetString(kFieldFilename, CWString(), false);
    m_spFileMap->RemoveFile(pRecord, true);
    return nullptr;
}

// One lock spans the search and the creation, so that two threads adding the same name cannot both
// make a record.
CMediaFile* CMediaDatabase::FindOrCreateFile(const CWString& strFileName, uint32_t nFlags, bool& bCreated)
{
    CScopedLock lock(m_pDatabase->GetLock());
    CMediaFile* pRecord = FindFile(strFileName, kAllButDevice);
    bCreated = pRecord == nullptr;
    if (bCreated) {
        pRecord = m_spFileMap->CreateFile(kSourceLibrary, nFlags);
        pRecord->SetString(kFieldFilename, strFileName, false);
    }
    return pRecord;
}

// Brings a known record back among the library's files and lists it as the list mode asks. A null
// record gives false.
bool CMediaDatabase::EnsureInLibrary(CMediaInfoArray* pFiles, CMediaFile* pRecord, uint32_t nFlags, int nListMode)
{
    if (!pRecord)
        return false;
    CScopedLock lock(m_pDatabase->GetLock());
    const uint32_t nSaved = pRecord->GetSavedFlags();
    // In this mode a record that already has one of the wanted flags is left as it is: no change
    // of flags and no entry in the list.
    if (nListMode == kListModeNewSources && (nSaved & nFlags))
        return true;
    // Adds the wanted flags and takes off the temporary and removed ones. A removed record that is
    // added again so loses its removed mark, and a request for a temporary record does not make a
    // lasting one temporary.
    pRecord->SetSavedFlags((nSaved | nFlags) & ~(kSavedTemporary | kSavedRemoved), true);
    pRecord->ClearStateFlags(kStateMissingChecked | kStateMissing);
    if (!pFiles)
        return true;
    // Append lists a key even if the list has it already. The other two modes list it once, at the
    // cost of a search through the list. A mode not named here lists nothing.
    if (nListMode == kListModeAppend ||
        ((nListMode == kListModeOnce || nListMode == kListModeNewSources) && pFiles->FindKey(pRecord->GetKey()) < 0))
        AppendToFileList(pFiles, pRecord);
    return true;
}

bool CMediaDatabase::AppendToFileList(CMediaInfoArray* pFiles, CMediaFile* pRecord)
{
    if (!pFiles || !pRecord)
        return false;
    pFiles->Append(pRecord->GetKey());
    return true;
}

// ---- Removing files

bool CMediaDatabase::RemoveFileAbsolute(CMediaFile* pRecord, int nMode, bool bRemember)
{
    // Takes the record out of stacks and zone playlists, then either keeps it under its episode
    // address, keeps it marked as removed, or drops it, and last removes the file if the mode says
    // so. The result tells of the file alone: the record has been dealt with even when the file
    // could not be removed.
    if (!pRecord)
        return false;
    CLogScope scope(eLogDatabase, u"CMediaDatabase::RemoveFileAbsolute");
    LeaveStack(pRecord);
    m_pDatabase->RemoveFromZonePlaylists(pRecord->GetKey());
    // Copied now, because the record may be gone from the map by the time the file is removed.
    const CWString strFileName = pRecord->GetString(kFieldFilename);
    scope.Log(u"Filename: %s Mode: %x  Track: %x", strFileName.GetString(), nMode, bRemember ? 1 : 0);
    const bool bLibraryOnly = nMode == kRemoveFromLibrary || nMode == kRemoveKeepEpisode;
    const uint32_t nSaved = pRecord->GetSavedFlags();
    // A record already marked as removed is not remembered twice: the second removal drops it.
    // When the file itself is to go, only feed items are remembered.
    if ((nSaved & kSavedRemoved) || (!bLibraryOnly && !(nSaved & kSavedFeedItem)))
        bRemember = false;

    const CWString strEpisodeUrl = pRecord->GetString(kFieldEpisodeURL);
    bool bToEpisodeUrl = false;
    // An episode that is no feed item but has an address stays in the library with its flags, and
    // its address takes the place of the file name below.
    if (nMode == kRemoveKeepEpisode && !(nSaved & kSavedFeedItem) && strEpisodeUrl.IsNotEmpty()) {
        bToEpisodeUrl = true;
    } else if (bRemember) {
        pRecord->SetSavedFlags((nSaved & ~(kSavedInLibrary | kSavedPodcast)) | kSavedRemoved, true);
        bToEpisodeUrl = (nSaved & kSavedFeedItem) && !bLibraryOnly;
    } else {
        m_spFileMap->RemoveFile(pRecord, false);
    }

    bool bResult = true;
    if (!bLibraryOnly) {
        // The two calls, with 1 and 0, frame the file operation for the host, so nothing between
        // them may leave the method early.
        m_pDatabase->CallHost(eHostFileOperation, 1);
        bResult = RemoveFromDisk(CFileName(strFileName).GetLocalPath(), nMode);
        m_pDatabase->CallHost(eHostFileOperation, 0);
    }
    // Set only on the paths that kept the record, so it is still in the map here. The file name
    // changes after the disk work is over.
    if (bToEpisodeUrl)
        pRecord->SetString(kFieldFilename, strEpisodeUrl, false);
    return bResult;
}

namespace {

// Null until SetTVRecordingDeleter is called; television files are then removed like others.
FDeleteTVRecording g_fnDeleteTVRecording = nullptr;

} // namespace

void SetTVRecordingDeleter(FDeleteTVRecording fnDeleter)
{
    g_fnDeleteTVRecording = fnDeleter;
}

// Gives true for modes that do not touch the disk and for files already gone, so a removal can be
// repeated. A failure is logged and kept for TakeFileErrors.
bool CMediaDatabase::RemoveFromDisk(const CWString& strPath, int nMode)
{
    // A file that is gone already needs no work.
    if ((nMode != kRemoveToTrash && nMode != kRemoveDelete) || !FileExists(strPath))
        return true;
    // A recording shares its data with others: the television tools know which files are its own.
    if (g_fnDeleteTVRecording && IsTVFileName(strPath)) {
        // Replaces the steps below altogether: no trash, and no folder noted for a check.
        g_fnDeleteTVRecording(strPath);
        return true;
    }
    // Also serves as the success mark: it stays empty when the file went.
    CWString strError;
    if (nMode == kRemoveToTrash) {
        const CResult<CWString> trashed = MoveToTrash(strPath);
        if (!trashed)
            strError = CWString::FromUtf8(trashed.Error().m_strMessage);
    } else if (::unlink(strPath.ToUtf8().c_str()) != 0) {
        strError = CWString::FromUtf8(std::strerror(errno));
    }
    if (strError.IsNotEmpty()) {
        const CWString strMessage = CWString::FormatNew(
            Translate(nMode == kRemoveToTrash ? u"The file %s could not be moved to the trash: %s"
                                              : u"The file %s could not be deleted: %s")
                .GetString(),
            strPath.GetString(), strError.GetString());
        LogLine(eLogDatabase, u"CMediaDatabase::RemoveFileAbsolute", u"%s", strMessage.GetString());
        CScopedLock lock(m_pDatabase->GetLock());
        m_aFileErrors.Add(strMessage);
        return false;
    }
    m_spFileMap->AddFolderToCheck(GetPathFolder(strPath));
    return true;
}

// Copies and empties under one lock, so that a message is handed out once and none that is added
// meanwhile gets lost.
CWStringArray CMediaDatabase::TakeFileErrors()
{
    CScopedLock lock(m_pDatabase->GetLock());
    CWStringArray aErrors = m_aFileErrors;
    m_aFileErrors.RemoveAll();
    return aErrors;
}

bool CMediaDatabase::RemovePlaylistFile(CMediaFile* pRecord)
{
    if (!pRecord)
        return false;
    const uint32_t nSaved = pRecord->GetSavedFlags();
    // The exact comparison asks whether the playlist flag is the only one. Then nothing else keeps
    // the record and it leaves the library, remembered as removed; otherwise it just loses this
    // flag.
    if (nSaved == kSavedPlaylistFile)
        return RemoveFileAbsolute(pRecord, kRemoveFromLibrary, true);
    pRecord->SetSavedFlags(nSaved & ~kSavedPlaylistFile, true);
    return true;
}

// Removes the records but, unlike Reset, keeps the fields, the GUID and the next key. The records
// are listed first, because removing them changes the map.
void CMediaDatabase::RemoveAllFiles()
{
    CScopedLock lock(m_pDatabase->GetLock());
    CDynArray<CMediaFile*> aRecords;
    m_spFileMap->GetAllFiles(aRecords, UINT32_MAX);
    LogLine(eLogDatabase, u"CMediaDatabase::RemoveAllFiles", u"%d records", aRecords.GetCount());
    for (CMediaFile* pRecord : aRecords)
        (void)m_spFileMap->RemoveFile(pRecord, false);
    // The emptied library has to reach the file, which a hold left by an incomplete load would
    // prevent.
    m_bSaveHeldBack = false;
    SetChangedFull();
    SetAlbumAnalysisPending();
}

// Drops records that are merely temporary and takes the temporary bits off those that have a
// lasting flag as well. Records listed in pKeep stay entirely as they are; null means that none is
// spared.
void CMediaDatabase::RemoveTemporaryFiles(const CMediaInfoArray* pKeep)
{
    CScopedLock lock(m_pDatabase->GetLock());
    // Every save asks, and temporary records are few: their keys are gathered, with no list
    // the size of the library made first.
    std::vector<int> anKeys;
    // Keys are only gathered here, since removing records during the walk would change the map
    // being walked.
    m_spFileMap->ForEachFileLocked([&](const CMediaFile* pRecord) {
        if (pRecord->GetSavedFlags() & kSavedTemporaryBits)
            anKeys.push_back(pRecord->GetKey());
    });
    for (const int nKey : anKeys) {
        // Keys are carried over instead of pointers, so a record that is gone by now is simply
        // passed over.
        CMediaFile* pRecord = m_spFileMap->GetFile(nKey);
        if (!pRecord || (pKeep && pKeep->FindKey(nKey) >= 0))
            continue;
        // With a temporary and a lasting flag together, the lasting one is what remains and the
        // record stays; with temporary bits alone the result is 0 and the record goes.
        const uint32_t nLasting = pRecord->GetSavedFlags() & kSavedLastingMask;
        if (nLasting == 0)
            m_spFileMap->RemoveFile(pRecord, false);
        else
            pRecord->SetSavedFlags(nLasting, true);
    }
}

bool CMediaDatabase::IsTagUpdateEnabled()
{
    CSettingsKey key;
    // A missing key and a missing value both mean yes: only a stored 0 switches the writing of
    // tags off.
    if (!key.Open(kPreferencesKeyName))
        return true;
    return key.ReadInt(u"Tagging - Update Tags", 1) != 0;
}

// ---- The sorted list

const CDynArray<CMediaFile*>& CMediaDatabase::GetAllFilesSorted()
{
    // Makes the list of records in key order for the first user and shares it with those that
    // follow. Each call needs one ReleaseAllFilesSorted, and the reference must not be used after
    // it.
    CScopedLock lock(m_pDatabase->GetLock());
    if (!m_spSortedFiles) {
        m_spSortedFiles = std::make_unique<CDynArray<CMediaFile*>>();
        m_spFileMap->GetAllFiles(*m_spSortedFiles, 0xFFFFFFFF);
        std::stable_sort(m_spSortedFiles->begin(), m_spSortedFiles->end(),
                         [this](const CMediaFile* pA, const CMediaFile* pB) { return CompareFileKeys(pA, pB) < 0; });
    }
    ++m_nSortedUsers;
    return *m_spSortedFiles;
}

void CMediaDatabase::ReleaseAllFilesSorted()
{
    CScopedLock lock(m_pDatabase->GetLock());
    assert(m_nSortedUsers > 0 && "ReleaseAllFilesSorted without GetAllFilesSorted");
    // The test for a count above zero works without the assert as well, so that a release too many
    // does not make the count negative. The last user to release frees the list, and the next call
    // builds it from the records of that time.
    if (m_nSortedUsers > 0 && --m_nSortedUsers == 0)
        m_spSortedFiles.reset();
}
