/*
 * Remembers which records lost their file name or another value to a damaged file, and keeps these
 * notes in a file of their own in the library folder. Add takes the damage met during a load, and
 * LoadSaved then merges in the notes of earlier sessions that still hold. Save first prunes
 * records that are sound again and then writes the rest. m_aSources holds one entry per damaged
 * file, and m_bChanged says that the notes differ from those on disk. When no source is left, Save
 * writes nothing, and RemoveFileWhenUnmarked is the call that deletes the file.
 */
#include "library/root/DamagedRecords.h"

#include <unistd.h>

#include <algorithm>
#include <set>

#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/storage/ContainerFile.h"
#include "library/storage/DataHolder.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "library/storage/ValueHandlers.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"

namespace {

constexpr char16_t kMarksFileName[] = u"damagedrecords.zrd";
constexpr char16_t kMarksTag[] = u"DAMAGED RECORDS";
// Version 2 adds the records that lack a lost value to each file.
constexpr int kMarksVersion = 2;
constexpr int kOldestMarksVersion = 1;
// More keys than a library can hold: the count is damaged.
constexpr int32_t kMaxMarkedKeys = 1 << 28;

// The cast relies on the handler set keeping a CFilenameValueHandler under eHandlerFilename.
CFilenameValueHandler& MarksFilenameHandler(CValueHandlerSet& handlers)
{
    return static_cast<CFilenameValueHandler&>(handlers.Get(eHandlerFilename));
}

// The paths are kept by name: the library folder may be a copy elsewhere when read again.
CWString MarksPathInFolder(const CWString& strFolder, const CWString& strName)
{
    // An empty name stays empty; otherwise it would turn into the path of the folder itself. The
    // folder must end with a separator, because the name is appended directly.
    return strName.IsEmpty() ? CWString() : strFolder + strName;
}

// Reads a count and then that many keys, the layout WriteKeys produces. The count is checked
// before the loop, and keys are appended one at a time, so a large count reserves no memory in
// advance.
void ReadKeys(CMediaFileIOLoad& stream, std::vector<int>& anKeys)
{
    const int32_t nKeys = stream.ReadInt();
    if (nKeys < 0 || nKeys > kMaxMarkedKeys)
        throw CFileException();
    for (int32_t k = 0; k < nKeys; ++k)
        anKeys.push_back(stream.ReadInt());
}

void WriteKeys(CMediaFileIOSave& stream, const std::vector<int>& anKeys)
{
    stream.WriteInt(static_cast<int32_t>(anKeys.size()));
    for (const int nKey : anKeys)
        stream.WriteInt(nKey);
}

// Union that keeps the existing order and appends only new keys: {4, 9} merged with {9, 2, 2}
// becomes {4, 9, 2}.
void MergeKeys(std::vector<int>& anInto, const std::vector<int>& anKeys)
{
    std::set<int> setInto(anInto.begin(), anInto.end());
    for (const int nKey : anKeys) {
        if (setInto.insert(nKey).second)
            anInto.push_back(nKey);
    }
}

} // namespace

CWString CDamagedRecords::GetPath(const CWString& strLibraryFolder)
{
    return strLibraryFolder + kMarksFileName;
}

// IsStillDamaged recognises a lost name by building this text again and comparing. Changing the
// format would make names already stored in the old form count as sound. Key 12 of a field named
// "Filename" gives "<damaged Filename of file 12>".
CWString CDamagedRecords::LostNameText(const CWString& strFieldName, int nKey)
{
    return CWString::FormatNew(u"<damaged %s of file %d>", strFieldName, nKey);
}

// Forgets the notes only; the damaged flag on the records is not touched.
void CDamagedRecords::Clear()
{
    m_aSources.clear();
    m_bChanged = false;
}

// Only the name keys put the flag on their records; the value keys are just noted with the source.
void CDamagedRecords::Add(const SDamagedFile& damaged, const std::vector<int>& anNameKeys,
                          const std::vector<int>& anValueKeys)
{
    if (anNameKeys.empty() && anValueKeys.empty())
        return;
    Mark(anNameKeys);
    m_aSources.push_back(SSource{damaged, anNameKeys, anValueKeys});
    m_bChanged = true;
}

// Changes the records and not the notes, hence const. Keys without a record are skipped.
void CDamagedRecords::Mark(const std::vector<int>& anKeys) const
{
    CMediaFileMap* pMap = m_pDatabase->GetFileMap();
    for (const int nKey : anKeys) {
        if (CMediaFile* pRecord = pMap->GetFile(nKey))
            pRecord->AddStateFlags(kStateDamagedName);
    }
}

// Judges the name as it is stored now, whichever source noted the record. Without name data for
// the record the answer is false, so the file name field must be loaded before this is asked.
bool CDamagedRecords::IsStillDamaged(CMediaFile* pRecord, CValueHandlerSet& handlers) const
{
    const CLibraryField* pNameField = m_pDatabase->GetCachedField(eFieldFilename);
    const CDataHolder* pNames = pNameField ? pNameField->GetLoadedDataHolder() : nullptr;
    const uint8_t* pName = pNames ? pNames->GetBlob(pRecord) : nullptr;
    if (!pName)
        return false;
    // Either sign is enough: parts the handler reports as lost, or a name equal to the placeholder
    // text.
    if (MarksFilenameHandler(handlers).GetLostFields(pName, pRecord) != 0)
        return true;
    CWString strName;
    handlers.Get(eHandlerFilename).GetText(pName, &strName, pRecord);
    return strName == LostNameText(pNameField->m_strName, pRecord->GetKey());
}

// Finds the store by its full file path, skipping calculated fields, and loads it so that
// PruneValueKeys can look at its values.
CDataHolder* CDamagedRecords::FindStore(const SSource& source) const
{
    CFieldArray* pFields = m_pDatabase->GetFieldArray();
    for (int i = 0; i < pFields->GetCount(); ++i) {
        CLibraryField* pField = pFields->GetAt(i);
        CDataHolder* pStore = pField->m_bCalculated ? nullptr : pField->GetDataHolder();
        if (pStore && pStore->GetFilePath() == source.m_file.m_strPath) {
            pStore->Load();
            return pStore->IsLoaded() ? pStore : nullptr;
        }
    }
    return nullptr;
}

// Drops the value keys that need no further note and tells whether any went. With keys {3, 8, 12}
// and a value present for 8 only, the plain call leaves {3, 12}, while bAllWhenAnyBack clears the
// whole list. LoadSaved passes true and Prune passes false, because in a running session a single
// value may simply have been set anew.
bool CDamagedRecords::PruneValueKeys(SSource& source, bool bAllWhenAnyBack) const
{
    if (source.m_anValueKeys.empty())
        return false;
    // A store no field keeps any more has no value to come back.
    CDataHolder* pStore = FindStore(source);
    CMediaFileMap* pMap = m_pDatabase->GetFileMap();
    auto isBack = [&](int nKey) {
        CMediaFile* pRecord = pMap->GetFile(nKey);
        return !pStore || !pRecord || pStore->GetBlob(pRecord) != nullptr;
    };
    // Our saves never write a value for a noted record without dropping it from the notes, so a
    // load that reads one met a store put back in place.
    if (bAllWhenAnyBack && pStore &&
        std::any_of(source.m_anValueKeys.begin(), source.m_anValueKeys.end(), [&](int nKey) {
            // A record that no longer exists does not count as a value that came back here, though
            // its key is dropped by the erase below.
            CMediaFile* pRecord = pMap->GetFile(nKey);
            return pRecord && pStore->GetBlob(pRecord) != nullptr;
        })) {
        source.m_anValueKeys.clear();
        return true;
    }
    return std::erase_if(source.m_anValueKeys, isBack) > 0;
}

bool CDamagedRecords::Prune()
{
    bool bPruned = false;
    CValueHandlerSet handlers(m_pDatabase);
    CMediaFileMap* pMap = m_pDatabase->GetFileMap();
    for (SSource& source : m_aSources) {
        // A key noted by two sources goes from both: the test looks only at the record, so it
        // gives the same answer for the second source after the flag has been cleared for the
        // first.
        std::erase_if(source.m_anKeys, [&](int nKey) {
            CMediaFile* pRecord = pMap->GetFile(nKey);
            if (pRecord && IsStillDamaged(pRecord, handlers))
                return false;
            // Sound again for every file that marked it: its values are back.
            if (pRecord)
                pRecord->ClearStateFlags(kStateDamagedName);
            bPruned = true;
            return true;
        });
        // The call stands on the left so that it runs even when bPruned is already true.
        bPruned = PruneValueKeys(source, false) || bPruned;
    }
    std::erase_if(m_aSources,
                  [](const SSource& source) { return source.m_anKeys.empty() && source.m_anValueKeys.empty(); });
    return bPruned;
}

// Counts a record once however many sources list it: {1, 2} and {2, 5} give 3. The member pointer
// chooses between name keys and value keys.
int CDamagedRecords::CountKeys(const std::vector<SSource>& aSources, std::vector<int> SSource::*pKeys)
{
    std::set<int> setKeys;
    for (const SSource& source : aSources)
        setKeys.insert((source.*pKeys).begin(), (source.*pKeys).end());
    return static_cast<int>(setKeys.size());
}

int CDamagedRecords::GetMarkedCount() const
{
    return CountKeys(m_aSources, &SSource::m_anKeys);
}

int CDamagedRecords::GetLostValueCount() const
{
    return CountKeys(m_aSources, &SSource::m_anValueKeys);
}

void CDamagedRecords::LoadSaved(const CWString& strLibraryFolder)
{
    // Expects the load to have noted its damaged files and called Add already, since the saved
    // notes are compared with both below.
    const CWString strPath = GetPath(strLibraryFolder);
    if (!FileExists(strPath))
        return;
    CLogScope scope(eLogDatabase, u"CDamagedRecords::LoadSaved");
    std::vector<SSource> aSaved;
    try {
        CMediaFileIOLoad stream;
        stream.Load(strPath);
        if (stream.ReadString() != CWString(kMarksTag))
            throw CFileException();
        const int32_t nVersion = stream.ReadInt();
        if (nVersion < kOldestMarksVersion || nVersion > kMarksVersion)
            throw CFileException();
        const int32_t nSources = stream.ReadInt();
        for (int32_t i = 0; i < nSources; ++i) {
            SSource source;
            source.m_file.m_strPath = MarksPathInFolder(strLibraryFolder, stream.ReadString());
            source.m_file.m_strKeptAs = MarksPathInFolder(strLibraryFolder, stream.ReadString());
            source.m_file.m_strLost = stream.ReadString();
            ReadKeys(stream, source.m_anKeys);
            // Version 1 has no second list. Reading one anyway would take the start of the next
            // source for a key count.
            if (nVersion >= 2)
                ReadKeys(stream, source.m_anValueKeys);
            // A source is added only when it has been read whole, so one cut off by damage is left
            // out and the size reported below counts complete sources.
            aSaved.push_back(std::move(source));
        }
    } catch (const CFileException&) {
        // What was read stays marked; the next save writes the marks whole again.
        (void)m_pDatabase->NoteDamagedFile(
            strPath,
            CWString::FormatNew(Translate(u"the marks of damaged file names after the first %d files").GetString(),
                                static_cast<int>(aSaved.size())));
        m_bChanged = true;
    }
    const std::vector<SDamagedFile> aNoted = m_pDatabase->GetDamagedFiles();
    CValueHandlerSet handlers(m_pDatabase);
    CMediaFileMap* pMap = m_pDatabase->GetFileMap();
    for (SSource& source : aSaved) {
        // The notes may be older than the library: keys whose record is gone or whose name has
        // been repaired since are dropped before anything is marked.
        std::erase_if(source.m_anKeys, [&](int nKey) {
            CMediaFile* pRecord = pMap->GetFile(nKey);
            return !pRecord || !IsStillDamaged(pRecord, handlers);
        });
        (void)PruneValueKeys(source, true);
        // Nothing of this source is left, so the file on disk is out of date even though
        // m_aSources gains no entry.
        if (source.m_anKeys.empty() && source.m_anValueKeys.empty()) {
            m_bChanged = true;
            continue;
        }
        scope.Log(u"%d records still damaged by: %s",
                  static_cast<int>(source.m_anKeys.size() + source.m_anValueKeys.size()), source.m_file.m_strPath);
        Mark(source.m_anKeys);
        // A file this load met damaged again takes the saved marks into its own.
        const auto it = std::find_if(m_aSources.begin(), m_aSources.end(), [&](const SSource& added) {
            return added.m_file.m_strPath == source.m_file.m_strPath;
        });
        if (it != m_aSources.end()) {
            MergeKeys(it->m_anKeys, source.m_anKeys);
            MergeKeys(it->m_anValueKeys, source.m_anValueKeys);
            continue;
        }
        // A file already noted during this load is not noted again.
        const bool bNoted = std::any_of(aNoted.begin(), aNoted.end(), [&](const SDamagedFile& noted) {
            return noted.m_strPath == source.m_file.m_strPath;
        });
        if (!bNoted)
            m_pDatabase->NoteDamagedFile(source.m_file);
        m_aSources.push_back(std::move(source));
    }
}

bool CDamagedRecords::Save(const CWString& strLibraryFolder)
{
    // Prune stands first because the other order would skip it whenever m_bChanged is already set.
    m_bChanged = Prune() || m_bChanged;
    // With no source left the flag stays set, and RemoveFileWhenUnmarked clears it after deleting
    // the file.
    if (!m_bChanged || m_aSources.empty())
        return true;
    CLogScope scope(eLogDatabase, u"CDamagedRecords::Save");
    try {
        CMediaFileIOSave stream;
        stream.Load(GetPath(strLibraryFolder));
        stream.WriteString(kMarksTag);
        stream.WriteInt(kMarksVersion);
        stream.WriteInt(static_cast<int32_t>(m_aSources.size()));
        for (const SSource& source : m_aSources) {
            // Only the file names are written, the counterpart of MarksPathInFolder, which puts
            // the current folder in front again when reading.
            stream.WriteString(GetPathFileName(source.m_file.m_strPath).View());
            stream.WriteString(GetPathFileName(source.m_file.m_strKeptAs).View());
            stream.WriteString(source.m_file.m_strLost.View());
            WriteKeys(stream, source.m_anKeys);
            WriteKeys(stream, source.m_anValueKeys);
        }
        // A failed commit takes the same way out as a write error. m_bChanged stays set, so the
        // next Save tries again.
        if (!stream.Commit())
            throw CFileException();
    } catch (const CFileException&) {
        scope.Log(u"The marks could not be written");
        return false;
    }
    m_bChanged = false;
    return true;
}

void CDamagedRecords::RemoveFileWhenUnmarked(const CWString& strLibraryFolder)
{
    const CWString strPath = GetPath(strLibraryFolder);
    // The tests run from left to right, so the file is deleted only when no source is left. If the
    // deletion fails, m_bChanged keeps its value.
    if (m_aSources.empty() && FileExists(strPath) && ::unlink(strPath.ToUtf8().c_str()) == 0)
        m_bChanged = false;
}

// Ends the tracking: each marked record gets its present name text stored as its value and loses
// the flag, and the notes on lost values are simply forgotten.
void CDamagedRecords::AcceptLoss()
{
    CLibraryField* pNameField = m_pDatabase->GetCachedField(eFieldFilename);
    CDataHolder* pNames = pNameField ? pNameField->GetLoadedDataHolder() : nullptr;
    CMediaFileMap* pMap = m_pDatabase->GetFileMap();
    for (const SSource& source : m_aSources) {
        for (const int nKey : source.m_anKeys) {
            CMediaFile* pRecord = pMap->GetFile(nKey);
            // Also skips a record that an earlier source in this loop has already dealt with,
            // since its flag is cleared by then.
            if (!pRecord || !(pRecord->GetStateFlags() & kStateDamagedName))
                continue;
            CWString strName;
            if (pNames) {
                pNames->GetText(pRecord, &strName);
                pNames->SetValue(pRecord, strName, false, false, true);
            }
            pRecord->ClearStateFlags(kStateDamagedName);
        }
    }
    m_aSources.clear();
    // Set although the list is empty: the notes file may still exist until RemoveFileWhenUnmarked
    // is called.
    m_bChanged = true;
}
