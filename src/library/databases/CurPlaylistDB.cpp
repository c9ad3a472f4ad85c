/*
 * Holds the entries a player zone plays from, works out where playback goes next, and writes the
 * list to disk only when it differs from what was last loaded or saved. Load and Save both end in
 * NoteSaved, whose hash, keys and current index IsSaved compares before the next write. Records
 * entering through SetFiles, AddFile or AddFilesByName pass through PrepareRecord, which rewrites
 * their saved flags. The walking methods weigh the continuous mode against the current index and
 * an entry's own actual files. Methods that touch records take the database lock, often while a
 * caller already holds it, so that lock must be re-entrant.
 */
#include "library/databases/CurPlaylistDB.h"

#include <new>

#include "core/ScopedLock.h"
#include "core/TextCleanup.h"
#include "core/WStringArray.h"
#include "library/root/HVDB.h"
#include "library/storage/ContainerFile.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsHelper.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"

namespace {

constexpr char16_t kShuffleSetting[] = u"Playback - Shuffle Play";
constexpr char16_t kContinuousSetting[] = u"Playback - Continuous Play";
// The product definition supplies the modes until the zone has values of its own in the settings.
constexpr char16_t kDefaultShufflePath[] = u"/*/General/DefaultShuffleMode";
constexpr char16_t kDefaultContinuousPath[] = u"/*/General/DefaultContinuousState";
// "General - Automatically Import Files".
constexpr int kAutoImportSettingId = 19;
// Files of older containers hold a list form this build does not read.
constexpr int kOldestContainerVersion = 10;

// Records that are not imported on playing: already in the library, from a CD or a device,
// feed items and podcasts.
constexpr uint32_t kNotLocalSources = kSavedInLibrary | kSavedCD | kSavedDevice | kSavedFeedItem | kSavedPodcast;

// Reads the setting afresh at each call, so SetFiles asks once before its loop instead of once for
// each record.
bool IsAutoImportOn()
{
    return CSettingsHelper().GetInt(kAutoImportSettingId) != 0;
}

// A stream a store plays: no local file behind it, but a store name.
bool IsStoreStream(CMediaFile* pRecord)
{
    const CWString strFilename = pRecord->GetString(kFieldFilename);
    // An empty name, a volume id path, a URL and a TV name all count as having no local file. The
    // store name then tells a store's stream from other streams.
    const bool bNoLocalFile = strFilename.IsEmpty() || IsVolumeIdPath(strFilename) || IsUrlText(strFilename) ||
                              IsTVFileName(strFilename);
    return bNoLocalFile && !pRecord->IsFieldEmpty(kFieldStoreName);
}

} // namespace

CCurPlaylistDB::CCurPlaylistDB(HVDB* pDatabase, int nZone) : m_pDatabase(pDatabase), m_nZone(nZone), m_list(pDatabase)
{
    // Each source is the fallback of the next: the built-in value (0 for shuffle, kContinuousList
    // for continuous), then the product definition, then the zone's setting. If the settings key
    // does not open, the product's values stay.
    m_nShuffleMode = GetProductDefinitionValue(kDefaultShufflePath, 0);
    m_nContinuousMode = GetProductDefinitionValue(kDefaultContinuousPath, kContinuousList);
    CSettingsKey key;
    if (key.Open(kPreferencesKeyName)) {
        m_nShuffleMode = key.ReadInt(kShuffleSetting, m_nShuffleMode, 0, m_nZone);
        m_nContinuousMode = key.ReadInt(kContinuousSetting, m_nContinuousMode, 0, m_nZone);
    }
}

// Does not save: changes made since the last successful Save are gone unless the owner calls Save
// first.
CCurPlaylistDB::~CCurPlaylistDB() = default;

// ---- The file

CWString CCurPlaylistDB::GetPath() const
{
    // The folder is asked for at every call, so the path follows the library when CDatabaseRights
    // switches it to a copy. The folder text must end in a separator, as the name is simply
    // appended.
    CWString strPath = m_pDatabase->GetLibraryFolder() + u"curplaylist";
    if (m_nZone > 0)
        strPath += CWString::FormatNew(u" (%d)", m_nZone);
    return strPath + u".zrd";
}

bool CCurPlaylistDB::Load()
{
    CScopedLock lock(m_pDatabase->GetLock());
    CLogScope scope(eLogDatabase, u"CCurPlaylistDB::Load");
    const CWString strPath = GetPath();
    m_list.Clear();
    bool bRead = true;
    bool bOldFormat = false;
    if (FileExists(strPath)) {
        try {
            CMediaFileIOLoad stream;
            stream.Load(strPath);
            bOldFormat = stream.GetVersion() < kOldestContainerVersion;
            // Thrown before m_list.Load, so the list stays empty as Clear left it. The throw only
            // borrows the handler below; bOldFormat keeps this case apart from damage, so no
            // damaged file is noted.
            if (bOldFormat)
                throw CFileException();
            m_list.Load(stream);
        } catch (const CFileException&) {
            bRead = false;
        } catch (const std::bad_alloc&) {
            // Running out of memory while reading is treated like damage: the entries read so far
            // are kept.
            bRead = false;
        }
    }
    if (bOldFormat) {
        scope.Log(u"A list of an old format -- proceeding with an empty list");
    } else if (!bRead) {
        // The entries read before the damage stay; the file is kept as it was.
        scope.Log(u"Exception caught -- proceeding with the %d entries read", m_list.GetCount());
        (void)m_pDatabase->NoteDamagedFile(
            strPath,
            CWString::FormatNew(Translate(u"the entries after the first %d of a zone's playing list").GetString(),
                                m_list.GetCount()));
    }
    // Must come before the hash is taken: entries dropped here are then part of the noted state,
    // and their loss alone does not make the next Save write the file.
    m_list.RemoveMissingFiles(-1, true);
    // A damaged file is written again with what was read (the copy keeps it as it was): it
    // counts as saved with a hash the list does not have.
    const uint64_t nHash = m_list.GetHash(true);
    // The inverted hash can never equal the real one, so IsSaved fails and the next Save writes
    // even an unchanged list. An old-format file gets the true hash of the empty list and is left
    // alone until the list changes.
    NoteSaved(bRead || bOldFormat ? nHash : ~nHash);
    return bRead;
}

bool CCurPlaylistDB::Save()
{
    CScopedLock lock(m_pDatabase->GetLock());
    const uint64_t nHash = m_list.GetHash(true);
    // Tested before the log scope opens, so a save with nothing to do leaves no log entry.
    if (IsSaved(nHash))
        return true;
    CLogScope scope(eLogDatabase, u"CCurPlaylistDB::Save");
    try {
        CMediaFileIOSave stream;
        stream.Load(GetPath());
        m_list.Save(stream);
        if (stream.Commit()) {
            // Noted only after Commit succeeds. On any failure the earlier noted state stays, the
            // list still counts as changed, and a later Save writes again.
            NoteSaved(nHash);
            return true;
        }
    } catch (const CFileException&) {
    } catch (const std::bad_alloc&) {
    }
    scope.Log(u"Not written");
    return false;
}

bool CCurPlaylistDB::IsSaved(uint64_t nHash) const
{
    // The count is compared before the loop because the loop indexes m_anSavedKeys by the list's
    // positions; with a longer list it would run past the end.
    if (nHash != m_nSavedHash || m_list.GetCurrent() != m_nSavedCurrent ||
        m_list.GetCount() != int(m_anSavedKeys.size()))
        return false;
    for (int i = 0; i < m_list.GetCount(); ++i) {
        if (m_list.GetKeyAt(i) != m_anSavedKeys[size_t(i)])
            return false;
    }
    return true;
}

void CCurPlaylistDB::NoteSaved(uint64_t nHash)
{
    m_nSavedHash = nHash;
    m_nSavedCurrent = m_list.GetCurrent();
    m_anSavedKeys.resize(size_t(m_list.GetCount()));
    for (int i = 0; i < m_list.GetCount(); ++i)
        m_anSavedKeys[size_t(i)] = m_list.GetKeyAt(i);
}

// ---- Walking the list

int CCurPlaylistDB::GetNextIndex(const CWString& strDirection, bool bForce) const
{
    const int nCurrent = m_list.GetCurrent();
    const int nCount = m_list.GetCount();
    if (strDirection == u"+") {
        // With the mode off the result is not wrapped: at the last of 10 entries, index 9, this
        // gives 10, and the caller must check the range.
        if (m_nContinuousMode == kContinuousOff)
            return nCurrent + 1;
        // Repeating the entry holds only for an unforced step. With bForce, "+" moves on and wraps
        // as in list mode: from 9 of 10 entries to 0.
        if (m_nContinuousMode == kContinuousEntry && !bForce)
            return nCurrent;
        return nCurrent + 1 >= nCount ? 0 : nCurrent + 1;
    }
    if (strDirection == u"-") {
        if (m_nContinuousMode == kContinuousOff)
            return nCurrent - 1;
        // Going back ignores bForce and never repeats the entry: index 0 of 10 entries goes to 9.
        return nCurrent - 1 < 0 ? nCount - 1 : nCurrent - 1;
    }
    return 0;
}

bool CCurPlaylistDB::CanPlayNext()
{
    const int nCount = m_list.GetCount();
    if (nCount == 0)
        return false;
    if (GetEffectiveContinuousMode(true) != kContinuousOff)
        return true;
    const int nCurrent = m_list.GetCurrent();
    // With the mode off, the last entry can still go on if it has a further actual file. The step
    // is only tried, not committed, so asking changes nothing.
    return nCurrent < nCount - 1 || RollActualFilename(nCurrent, false, false);
}

bool CCurPlaylistDB::CanPlayPrevious()
{
    // An earlier actual file of the current entry counts first. After that only list mode wraps;
    // when repeating the entry, index 0 has no previous one.
    if (RollActualFilename(m_list.GetCurrent(), true, false))
        return true;
    if (GetEffectiveContinuousMode(true) == kContinuousList)
        return m_list.GetCount() > 0;
    return m_list.GetCurrent() > 0;
}

int CCurPlaylistDB::GetEffectiveContinuousMode(bool bCheck)
{
    const int nMode = m_nContinuousMode;
    const int nCount = m_list.GetCount();
    // The record is looked up only for a one-entry list or while repeating the entry. In the other
    // cases, and for an empty list, the stored mode is returned without taking the lock.
    if (nMode == kContinuousOff || !bCheck || nCount == 0 || (nCount != 1 && nMode != kContinuousEntry))
        return nMode;
    CScopedLock lock(m_pDatabase->GetLock());
    CMediaFile* pRecord = m_list.GetFileAt(0);
    return pRecord && IsStoreStream(pRecord) ? kContinuousOff : nMode;
}

bool CCurPlaylistDB::RollActualFilename(int nIndex, bool bBackwards, bool bCommit)
{
    CScopedLock lock(m_pDatabase->GetLock());
    CMediaFile* pRecord = m_list.GetFileAt(nIndex);
    if (!pRecord)
        return false;
    // The record's run-time properties, not its field values.
    CPropertyObject& properties = *pRecord;
    CWStringArray aNames;
    // An empty text yields no names rather than one empty name, so an entry without actual files
    // has nNames 0 and no step on it is valid.
    aNames.Split(properties.GetString(kActualFilenameList).View(), u"|", false, ESplitEmpty::NoItemForEmptyText);
    const int nNames = aNames.GetCount();
    int nActual = properties.GetInt(kActualFilenameIndex, 0) + (bBackwards ? -1 : 1);
    const bool bRoll = properties.GetInt(kActualFilenameRollMode, 0) != 0;
    // The second modulo is needed because % keeps the sign in C++: stepping back from 0 with 3
    // names gives -1, -1 % 3 is -1, plus 3 is 2, the last name. The nNames test prevents a
    // division by zero.
    if (bRoll && nNames > 0)
        nActual = ((nActual % nNames) + nNames) % nNames;
    const bool bValid = nActual >= 0 && nActual < nNames;
    if (!bCommit)
        return bValid;
    if (bValid) {
        properties.SetInt(kActualFilenameIndex, nActual);
    } else {
        // An invalid committed step clears list and index together, so a stale index cannot be
        // applied to a list set later. The roll mode is left as it is.
        properties.SetString(kActualFilenameList, CWString());
        properties.SetString(kActualFilenameIndex, CWString());
    }
    return bValid;
}

// ---- Modes

void CCurPlaylistDB::SetShuffleMode(int nMode)
{
    m_nShuffleMode = nMode;
    CSettingsKey key;
    if (key.Open(kPreferencesKeyName))
        key.WriteInt(kShuffleSetting, nMode, 0, m_nZone);
}

void CCurPlaylistDB::SetContinuousMode(int nMode)
{
    // The running zone keeps mode 2; only the stored value is lowered to 1.
    m_nContinuousMode = nMode;
    CSettingsKey key;
    if (key.Open(kPreferencesKeyName))
        key.WriteInt(kContinuousSetting, nMode == kContinuousEntry ? kContinuousList : nMode, 0, m_nZone);
}

// ---- Changing the list

void CCurPlaylistDB::Shuffle(bool bKeepPlayed)
{
    // The shuffle mode is not consulted: this class only stores it, and the caller decides when to
    // shuffle.
    if (bKeepPlayed)
        m_list.ShuffleAfter(m_list.GetCurrent(), kFieldArtist, &m_random);
    else
        m_list.Shuffle(kFieldArtist, &m_random);
}

void CCurPlaylistDB::SetFiles(const CMediaInfoArray& files)
{
    m_list.CopyRange(files, 0, kRangeToEnd);
    const bool bAutoImport = IsAutoImportOn();
    {
        CScopedLock lock(m_pDatabase->GetLock());
        for (int i = 0; i < m_list.GetCount(); ++i) {
            if (CMediaFile* pRecord = m_list.GetFileAt(i))
                PrepareRecord(pRecord, bAutoImport);
        }
    }
    // A list with entries but no current one starts at entry 0. Unlike SelectFirstWhenNoCurrent,
    // this does not stop the zone.
    if (m_list.GetCount() > 0 && m_list.GetCurrent() < 0)
        m_list.SetCurrent(0);
}

void CCurPlaylistDB::CopyTo(CMediaInfoArray& out) const
{
    out.CopyRange(m_list, 0, kRangeToEnd);
    out.Renumber();
}

bool CCurPlaylistDB::AddFile(int nPosition, CMediaFile* pRecord)
{
    if (!pRecord)
        return false;
    PrepareRecord(pRecord);
    if (nPosition != -1 && nPosition < m_list.GetCount())
        m_list.InsertAt(nPosition, pRecord->GetKey());
    else
        m_list.Append(pRecord->GetKey());
    return true;
}

bool CCurPlaylistDB::AddFilesByName(const CWString& strName, int nPosition)
{
    CMediaInfoArray found(m_pDatabase);
    // The records are added as temporary; AddFile below passes them to PrepareRecord, which takes
    // that flag off again.
    m_pDatabase->GetMFDB()->AddFile(strName, &found, kSavedTemporary, kListModeAppend, true, true, kAnalyzeNew, 0, 0, 0,
                                    false);
    for (int i = 0; i < found.GetCount(); ++i) {
        if (!AddFile(nPosition, found.GetFileAt(i)))
            continue;
        // Moving on after each insertion keeps the found order: three files at position 3 land at
        // 3, 4 and 5, where a fixed position would reverse them. A position of -1 stays, so each
        // file is appended.
        if (nPosition > -1)
            ++nPosition;
    }
    return true;
}

bool CCurPlaylistDB::RemoveAt(int nIndex)
{
    const bool bRemoved = m_list.RemoveAt(nIndex);
    SelectFirstWhenNoCurrent();
    return bRemoved;
}

bool CCurPlaylistDB::RemoveKey(int nKey)
{
    {
        // The lock covers only the removal. The block ends before SelectFirstWhenNoCurrent, which
        // calls the host.
        CScopedLock lock(m_pDatabase->GetLock());
        if (m_list.RemoveKey(nKey) == 0)
            return false;
    }
    SelectFirstWhenNoCurrent();
    return true;
}

// For callers that changed the list through GetList or ExtractImages, neither of which looks after
// the current entry.
void CCurPlaylistDB::EnsureCurrent()
{
    SelectFirstWhenNoCurrent();
}

void CCurPlaylistDB::SelectFirstWhenNoCurrent()
{
    if (m_list.GetCurrent() >= 0)
        return;
    // The zone is stopped before the index changes, since what it was playing is no longer the
    // current entry.
    m_pDatabase->CallHost(eHostStopZone, m_nZone);
    m_list.SetCurrent(0);
}

// ---- Images and audio

bool CCurPlaylistDB::HasImagesAndAudio() const
{
    CScopedLock lock(m_pDatabase->GetLock());
    bool bImage = false;
    bool bAudio = false;
    // Stops as soon as both kinds are found. Other media types count as neither.
    for (int i = 0; i < m_list.GetCount() && !(bImage && bAudio); ++i) {
        const CWString strType = m_list.GetFieldByNameAt(i, kFieldMediaType);
        bImage = bImage || strType == u"Image";
        bAudio = bAudio || strType == u"Audio";
    }
    return bImage && bAudio;
}

bool CCurPlaylistDB::ExtractImages(CMediaInfoArray& out, bool bRemove, int nCurrentKey)
{
    CScopedLock lock(m_pDatabase->GetLock());
    // An entry's kind is its record's, so the kinds can be told by key; intersecting copies
    // of the list keeps the entries with their flags and values, in order.
    CMediaInfoArray imageKeys(m_pDatabase);
    CMediaInfoArray otherKeys(m_pDatabase);
    for (int i = 0; i < m_list.GetCount(); ++i) {
        // An entry without a record goes into neither key list, so it is not copied to out, and
        // with bRemove it leaves this list as well.
        if (!m_list.GetFileAt(i))
            continue;
        const bool bImage = m_list.GetFieldByNameAt(i, kFieldMediaType) == u"Image";
        (bImage ? imageKeys : otherKeys).Append(m_list.GetKeyAt(i));
    }
    out.CopyRange(m_list, 0, kRangeToEnd);
    out.Intersect(imageKeys);
    // Keys are appended once per entry, so equal counts mean nothing has to go and the list is
    // left untouched. With 2 images among 5 entries, otherKeys holds 3 and the intersection runs.
    if (bRemove && otherKeys.GetCount() < m_list.GetCount())
        m_list.Intersect(otherKeys);
    if (nCurrentKey != -1)
        out.SetCurrent(out.FindKey(nCurrentKey));
    return true;
}

// ---- Records

void CCurPlaylistDB::PrepareRecord(CMediaFile* pRecord)
{
    if (pRecord)
        PrepareRecord(pRecord, IsAutoImportOn());
}

void CCurPlaylistDB::PrepareRecord(CMediaFile* pRecord, bool bAutoImport)
{
    // SetFiles already holds this lock when it calls here. The record must not be null; the public
    // overload and the callers check that.
    CScopedLock lock(m_pDatabase->GetLock());
    const uint32_t nFlags = pRecord->GetSavedFlags();
    // A record already in the library is not "local" here, yet keeps its library flag, because the
    // old flags are carried over below. The temporary flag does not rule a file out, so files
    // added by name can be imported.
    const bool bLocal = (nFlags & kNotLocalSources) == 0 && !IsUrlText(pRecord->GetString(kFieldFilename));
    const uint32_t nNewBits = bLocal && bAutoImport ? kSavedInLibrary | kSavedPlayingNow : kSavedPlayingNow;
    // The bits are added first and the temporary and removed ones cleared last. A temporary local
    // file with automatic import on ends up in the library and playing now; a URL only gains
    // playing now.
    pRecord->SetSavedFlags((nFlags | nNewBits) & ~(kSavedTemporary | kSavedRemoved), true);
}
