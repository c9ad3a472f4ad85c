#include "library/storage/DataHolder.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>

#include "core/HashMap.h"
#include "core/LittleEndian.h"
#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "core/Stopwatch.h"
#include "library/databases/DatabaseRights.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/media/ThumbnailsDatabase.h"
#include "library/root/DamagedRecords.h"
#include "library/root/HVDB.h"
#include "library/storage/ContainerFile.h"
#include "library/storage/DamagedFile.h"
#include "library/storage/LookupMap.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "library/storage/StoreEntries.h"
#include "library/storage/ValueHandlers.h"
#include "library/storage/ValueIndex.h"
#include "system/files/DiskFile.h"
#include "system/files/FileCopy.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/tools/StringHelper.h"

namespace {

constexpr int kStoreVersion = 4;
constexpr int kOldestStoreVersion = 2;
constexpr int kLastFloatNumberVersion = 2; // its number blobs are all 64-bit floats
constexpr size_t kHeaderSize = 16;
// Large enough that a store of a million values asks the heap a few thousand times, not a
// hundred thousand; small enough that an empty or small store wastes little.
constexpr size_t kPoolBlockSize = 0x10000;
constexpr size_t kUnloadDataBytes = 0x40000;
constexpr int kPackedTextUnits = 512;

// Entry flags.
constexpr uint8_t kFlagNextKey = 0x80;
constexpr uint8_t kFlagKeyDelta = 0x40;
constexpr uint8_t kFlagRun = 0x20;
constexpr uint8_t kKindMask = 0x03;
constexpr int kKindBlob = 0;
constexpr int kKindReference = 1;
constexpr int kKindLastReference = 2;

enum class EFileRead { Read, Missing, Unreadable };

// The whole file, read into a piece of the store's pool: its blobs are adopted where they lie.
EFileRead ReadWholeFile(const CWString& strPath, CBlockAllocator& pool, const uint8_t*& pBytes, size_t& nBytes)
{
    CDiskFile file;
    // Sharing writes takes no lock, so a lock held elsewhere never reads as a damaged file.
    if (!file.Open(strPath, eDiskFileRead, eDiskFileShareRead | eDiskFileShareWrite, eDiskFileOpenExisting))
        return file.GetLastError() == ENOENT || file.GetLastError() == ENOTDIR ? EFileRead::Missing
                                                                               : EFileRead::Unreadable;
    const int64_t nLength = file.GetLength();
    if (nLength < 0)
        return EFileRead::Unreadable;
    // Left uninitialised: every byte is read over at once.
    nBytes = size_t(nLength);
    auto* pBuffer = static_cast<uint8_t*>(pool.Alloc(std::max<size_t>(nBytes, 1)));
    if (!pBuffer)
        throw std::bad_alloc();
    size_t nRead = 0;
    while (nRead < nBytes) {
        const DWORD nChunk = DWORD(std::min<size_t>(nBytes - nRead, 1u << 30));
        const DWORD nGot = file.Read(pBuffer + nRead, nChunk);
        if (nGot == 0)
            return EFileRead::Unreadable;
        nRead += nGot;
    }
    pBytes = pBuffer;
    return EFileRead::Read;
}

// Fields whose values say which thumbnails the blob files beside them hold: their stores lie
// with those files, so that the two always go together.
constexpr const char16_t* kThumbnailStateFields[] = {kFieldThumbnailOffsetSmall, kFieldThumbnailOffsetMedium,
                                                     kFieldThumbnailOffsetLarge, kFieldThumbnailInfoLocal};

bool IsThumbnailStateField(const CWString& strFieldName)
{
    return std::any_of(std::begin(kThumbnailStateFields), std::end(kThumbnailStateFields),
                       [&](const char16_t* pszName) { return strFieldName.CompareNoCase(pszName) == 0; });
}

// Records gathered ahead of writing, so that their values are looked up a batch at a time.
constexpr int kWriteBatch = 256;
// How far ahead the content table's slot is fetched: enough to cover a miss to memory.
constexpr int kPrefetchAhead = 16;

} // namespace

// Reads the file's bytes: a byte past the end reads as 0 and an int32 that does not fit as
// -1, neither moving on; either marks the walk as overrun.
struct CDataHolder::SCursor {
    const uint8_t* m_pData;
    size_t m_nSize;
    size_t m_nPos = kHeaderSize;
    bool m_bOverrun = false;

    size_t Left() const { return m_nSize - m_nPos; }
    const uint8_t* Here() const { return m_pData + m_nPos; }
    uint8_t ReadByte()
    {
        if (m_nPos >= m_nSize) {
            m_bOverrun = true;
            return 0;
        }
        return m_pData[m_nPos++];
    }
    int32_t ReadInt()
    {
        if (Left() < 4) {
            m_bOverrun = true;
            return -1;
        }
        const int32_t nValue = ReadLE<int32_t>(Here());
        m_nPos += 4;
        return nValue;
    }
    void Skip(size_t nBytes)
    {
        if (Left() < nBytes)
            m_bOverrun = true;
        else
            m_nPos += nBytes;
    }
};

// A blob of a record that is not in the library: only a target of later references.
struct CDataHolder::SPendingBlob {
    const uint8_t* m_pInFile = nullptr;
    size_t m_nSize = 0;
    const uint8_t* m_pAdopted = nullptr;
};

CWString MakeStoreFileName(const CWString& strFieldName)
{
    CWString strLowerName = strFieldName;
    strLowerName.MakeLower();
    // The field name comes from outside: it is cleaned as one name, so it stays in the folder.
    return MakeSafePath(CWString::FormatNew(u"field (%s).zrd", strLowerName), eSafeName, u'_');
}

bool IsStoreFileNameOf(const CWString& strFileName, const CWString& strFieldName)
{
    const CWString strOwn = MakeStoreFileName(strFieldName);
    const CWString strNumbered = strOwn.Left(strOwn.GetLength() - 4) + u" ("; // without ".zrd"
    return strFileName == strOwn || (strFileName.StartsWith(strNumbered, ECase::Sensitive) &&
                                     strFileName.CompareEnd(u").zrd", ECase::Sensitive) == 0 &&
                                     MakeSafePath(strFileName, eSafeName, u'_') == strFileName);
}

CDataHolder::CDataHolder(HVDB* pDatabase, const CWString& strFieldName)
    : m_pDatabase(pDatabase),
      m_pFields(pDatabase->GetFieldArray()),
      m_pFileMap(pDatabase->GetFileMap()),
      m_strFieldName(strFieldName),
      m_spHandlers(std::make_unique<CValueHandlerSet>(pDatabase)),
      m_spIndex(std::make_unique<CValueIndex>(pDatabase, m_pFileMap))
{
    CLibraryField* pField = FindStoredField();
    const CWString strOwnFile = pField ? pField->m_strStoreFileName : CWString();
    const CWString strFileName = strOwnFile.IsNotEmpty() ? strOwnFile : MakeStoreFileName(strFieldName);
    m_strFilePath = pDatabase->GetLibraryFolder() + strFileName;
    if (IsThumbnailStateField(strFieldName)) {
        const CWString strWithThumbnails = pDatabase->GetThumbnailsDB()->GetThumbnailFolder() + strFileName;
        const CDatabaseRights* pRights = pDatabase->GetDatabaseRights();
        // A read-only or party-mode library writes only its own copy: it starts from the
        // thumbnails' store. Otherwise a store that earlier builds kept in the library folder
        // is read until the one beside the thumbnails is written.
        if (pRights->IsReadOnly() || pRights->IsPartyMode()) {
            m_strEarlierPath = strWithThumbnails;
        } else {
            m_strEarlierPath = std::exchange(m_strFilePath, strWithThumbnails);
            m_bInThumbnailFolder = true;
        }
    }
    m_bFilenameStore = strFieldName.CompareNoCase(kFieldFilename) == 0;
    if (pField) {
        const int nType = pField->m_nDataType;
        m_bNumbers = nType != TypeString && nType != TypePath && nType != TypeImageFile && nType != TypeList;
        m_strDefaultText = pField->m_strDefaultValue;
        m_dDefaultNumber = TextToDouble(m_strDefaultText);
    }
}

CDataHolder::~CDataHolder()
{
    Unload(true);
}

CLibraryField* CDataHolder::FindStoredField() const
{
    return m_pFields->FindField(m_strFieldName);
}

// ---- Loading

void CDataHolder::Load()
{
    if (m_bLoaded)
        return;
    const CLibraryField* pField = FindStoredField();
    if (!pField || pField->m_bCalculated)
        return;
    LoadWithRows(CRecordRowTable(m_pFileMap));
    // Read in an older form or from an earlier place: the next save writes it anew.
    if (m_bChanged)
        m_pDatabase->GetMFDB()->SetChanged();
}

void CDataHolder::LoadWithRows(const CRecordRowTable& rows)
{
    if (m_bLoaded)
        return;
    CLibraryField* pField = FindStoredField();
    if (!pField || pField->m_bCalculated)
        return;
    CStopwatch stopwatch;
    ClearLastSet();
    m_spIndex->RemoveAll();
    m_spPool = MakeRef<CBlockAllocator>(kPoolBlockSize);
    m_nPoolBytes = 0;
    m_nDataBytes = 0;
    const uint8_t* pFile = nullptr;
    size_t nFileBytes = 0;
    int64_t nLastKey = 0;
    m_bDamagedFile = false;
    const CWString& strReadPath = ChooseFileToRead();
    switch (ReadWholeFile(strReadPath, *m_spPool, pFile, nFileBytes)) {
    case EFileRead::Missing:
        break;
    case EFileRead::Unreadable:
        KeepDamagedFileAside(strReadPath, 0);
        break;
    case EFileRead::Read:
        if (!ReadStoreBytes(pFile, nFileBytes, rows, nLastKey))
            KeepDamagedFileAside(strReadPath, nLastKey);
        break;
    }
    // Read from where it lay before: the next save writes it in its place.
    if (&strReadPath == &m_strEarlierPath)
        m_bChanged = true;
    m_bLoaded = true;
    m_nLoadedBytes = m_nPoolBytes;
    const int nFiles = std::max(m_pFileMap->GetCount(), 1024);
    LogLine(eLogDatabase, u"CDataHolder::Load",
            u"Field: %s; Files: %d; Pointer bytes: %d; Data bytes: %d; Elapsed ms: %.3f", m_strFieldName, nFiles,
            int(m_spIndex->GetMemoryBytes()), int(m_nPoolBytes), stopwatch.ElapsedMs());
}

const CWString& CDataHolder::ChooseFileToRead()
{
    if (m_strEarlierPath.IsEmpty() || !FileExists(m_strEarlierPath))
        return m_strFilePath;
    if (!FileExists(m_strFilePath))
        return m_strEarlierPath;
    // Both: the store was written in its place since, and the earlier file (in the library
    // folder) is out of date.
    if (m_bInThumbnailFolder && ::unlink(m_strEarlierPath.ToUtf8().c_str()) == 0)
        LogLine(eLogDatabase, u"CDataHolder::Load", u"Field: %s; Out-of-date file removed: %s", m_strFieldName,
                m_strEarlierPath);
    return m_strFilePath;
}

void CDataHolder::KeepDamagedFileAside(const CWString& strPath, int64_t nLastKeyRead)
{
    const CWString strKept = KeepDamagedFile(strPath);
    // Without a copy the file is moved aside before anything is written over it. Either way
    // the next save writes what was read, so the damage is met once. A file read from where
    // the store lay before is not written over.
    m_bDamagedFile = strKept.IsEmpty() && &strPath == &m_strFilePath;
    m_bChanged = true;
    m_oLoadDamage = SLoadDamage{strKept, nLastKeyRead};
    LogLine(eLogDatabase, u"CDataHolder::Load", u"Field: %s; Damaged file read up to file key %d; kept as: %s",
            m_strFieldName, int(nLastKeyRead), strKept);
}

std::optional<CDataHolder::SLoadDamage> CDataHolder::TakeLoadDamage()
{
    return std::exchange(m_oLoadDamage, std::nullopt);
}

bool CDataHolder::ReadStoreBytes(const uint8_t* pFile, size_t nFileBytes, const CRecordRowTable& rows,
                                 int64_t& nLastKey)
{
    if (nFileBytes < kHeaderSize || std::memcmp(pFile, "ZND-", 4) != 0)
        return false;
    int nContainerVersion = 0;
    for (size_t i = 4; i < 8 && pFile[i] >= '0' && pFile[i] <= '9'; ++i)
        nContainerVersion = nContainerVersion * 10 + (pFile[i] - '0');
    if (nContainerVersion > kContainerVersion)
        return false;
    const int32_t nVersion = ReadLE<int32_t>(pFile + 12);
    // A store of a newer version is not ours to read, nor to overwrite.
    if (nVersion < kOldestStoreVersion || nVersion > kStoreVersion)
        return false;
    SCursor cursor{pFile, nFileBytes};
    const bool bWhole = ReadEntries(cursor, nVersion, rows, nLastKey);
    if (nVersion < kStoreVersion)
        m_bChanged = true;
    return bWhole;
}

const uint8_t* CDataHolder::AdoptBlob(const uint8_t* pBlob, size_t nSize, int nVersion)
{
    // The file's bytes are the pool's: a blob stays where it was read, unless its encoding is
    // one that is no longer written.
    if (nVersion <= kLastFloatNumberVersion && GetBlobHandler(pBlob) == eHandlerNumber) {
        pBlob = m_spHandlers->ForBlob(pBlob).Adopt(pBlob, *m_spPool, nVersion);
        nSize = GetBlobSize(pBlob);
    }
    m_nPoolBytes += nSize;
    return pBlob;
}

bool CDataHolder::ReadEntries(SCursor& cursor, int nVersion, const CRecordRowTable& rows, int64_t& nLastKey)
{
    CHashMap<int, SPendingBlob> mapPending;
    const uint8_t* pLastReference = nullptr;
    int64_t nPrevious = 0;
    const bool bOldLayout = nVersion < kStoreVersion;
    auto setRow = [this, &rows](int64_t nKey, const uint8_t* pBlob) {
        int nRow;
        if (rows.FindRow(nKey, nRow))
            m_spIndex->Set(nRow, pBlob);
    };
    // The value of the record with that key: its row's, or its pending blob, adopted once.
    auto resolveReference = [&](int nReference) -> const uint8_t* {
        int nRow;
        if (rows.FindRow(nReference, nRow)) {
            if (const uint8_t* pBlob = m_spIndex->Get(nRow))
                return pBlob;
        }
        auto* pPending = mapPending.Find(nReference);
        if (!pPending)
            return nullptr;
        SPendingBlob& pending = pPending->m_value;
        if (!pending.m_pAdopted)
            pending.m_pAdopted = AdoptBlob(pending.m_pInFile, pending.m_nSize, nVersion);
        return pending.m_pAdopted;
    };
    for (;;) {
        int64_t nKey;
        uint8_t nFlags;
        if (bOldLayout) {
            if (cursor.Left() < 5)
                return true;
            nKey = cursor.ReadInt();
            nFlags = cursor.ReadByte();
        } else {
            nFlags = cursor.ReadByte();
            if (nFlags & kFlagRun) {
                const int nRun = cursor.ReadByte();
                for (int i = 0; i < nRun; ++i)
                    setRow(++nPrevious, pLastReference);
                if (nRun > 0) {
                    nLastKey = nPrevious;
                    continue;
                }
            }
            if (nFlags & kFlagNextKey)
                nKey = nPrevious + 1;
            else if (nFlags & kFlagKeyDelta)
                nKey = nPrevious + cursor.ReadByte();
            else
                nKey = cursor.ReadInt();
        }
        // A key cut short is no key: the entry would land on the record before the cut.
        if (cursor.m_bOverrun)
            return false;
        if (nKey == -1)
            return true;
        if (nKey < INT32_MIN || nKey > INT32_MAX)
            return false;
        const int nKind = nFlags & kKindMask;
        if (nKind == kKindLastReference) {
            setRow(nKey, pLastReference);
        } else if (nKind == kKindReference) {
            pLastReference = resolveReference(cursor.ReadInt());
            setRow(nKey, pLastReference);
        } else {
            if (bOldLayout)
                cursor.Skip(4);
            const uint8_t* pBlob = cursor.Here();
            const size_t nSize = cursor.m_bOverrun ? 0 : GetBlobSize(pBlob, cursor.Left());
            if (nSize == 0)
                return false; // a blob of no known kind, or one that runs past the end
            int nRow;
            if (rows.FindRow(nKey, nRow))
                m_spIndex->Set(nRow, AdoptBlob(pBlob, nSize, nVersion));
            else
                mapPending.GetOrAdd(int(nKey))->m_value = SPendingBlob{pBlob, nSize, nullptr};
            cursor.Skip(nSize);
        }
        if (cursor.m_bOverrun)
            return false;
        nPrevious = nKey;
        nLastKey = nKey;
    }
}

// ---- Saving

bool CDataHolder::Save()
{
    if (!m_bChanged || !m_bLoaded || !m_pDatabase->IsLoaded())
        return true;
    // The file holds values of records the library file's load could not read; a library
    // save, which saves the stores through SaveRecords, holds back for the same reason.
    if (m_pDatabase->GetMFDB()->IsSaveHeldBack() || !m_pDatabase->IsLibraryFolderInPlace())
        return false;
    // The marks of lost values go first, as in a library save: a value written for a noted
    // record must drop its note, or a later load takes the store for a sound copy put back.
    if (!m_pDatabase->GetDamagedRecords().Save(m_pDatabase->GetLibraryFolder()))
        return false;
    // Its file of a library save still on its way lands first, not over this one.
    m_pDatabase->FinishCommitsBehind();
    CAllFilesSortedUse records(m_pDatabase->GetMFDB());
    PrepareSave(records.Get());
    return SaveRecords(records.Get());
}

void CDataHolder::PrepareSave(const CDynArray<CMediaFile*>& aSortedRecords)
{
    if (!m_bFilenameStore || !m_bChanged || !m_bLoaded || !m_pDatabase->IsLoaded())
        return;
    const CLibraryField* pField = FindStoredField();
    if (pField && !pField->m_bCalculated)
        ConvertTextsToFilenames(aSortedRecords);
}

bool CDataHolder::SaveRecords(const CDynArray<CMediaFile*>& aSortedRecords, CWrittenContainer* pWritten)
{
    if (!m_bChanged || !m_bLoaded || !m_pDatabase->IsLoaded())
        return true;
    CLibraryField* pField = FindStoredField();
    if (!pField || pField->m_bCalculated)
        return true;
    CStopwatch stopwatch;
    if (m_bDamagedFile && !MoveDamagedFileAside())
        return false;
    bool bWritten = false;
    try {
        CMediaFileIOSave stream;
        stream.Load(m_strFilePath);
        stream.WriteInt(kStoreVersion);
        WriteEntries(stream, aSortedRecords);
        // A store outside the library folder is put in place on its own: the library's group
        // of files is one folder's.
        if (pWritten && !m_bInThumbnailFolder) {
            *pWritten = stream.Finish();
            bWritten = true;
        } else {
            bWritten = stream.Commit();
        }
    } catch (const CFileException&) {
        bWritten = false;
    }
    if (!bWritten)
        return false;
    m_bChanged = false;
    LogLine(eLogDatabase, u"CDataHolder::Save", u"Field: %s; Elapsed ms: %.3f", m_strFieldName, stopwatch.ElapsedMs());
    return true;
}

bool CDataHolder::MoveDamagedFileAside()
{
    if (FileExists(m_strFilePath)) {
        CWString strKept = m_strFilePath + u".damaged";
        MakeFileNameUnique(strKept);
        if (!MovePath(m_strFilePath, strKept, EReplace::No))
            return false;
        LogLine(eLogDatabase, u"CDataHolder::Save", u"Field: %s; Unreadable file kept as: %s", m_strFieldName, strKept);
    }
    m_bDamagedFile = false;
    return true;
}

void CDataHolder::ConvertTextsToFilenames(const CDynArray<CMediaFile*>& aRecords)
{
    ClearLastSet();
    CWString strText;
    for (CMediaFile* pRecord : aRecords) {
        const uint8_t* pBlob = GetBlob(pRecord);
        if (!pBlob || GetBlobHandler(pBlob) != eHandlerText)
            continue;
        m_spHandlers->GetText(pBlob, &strText, pRecord);
        if (strText.IsNotEmpty())
            StoreValue(pRecord, strText, true, false);
    }
}

// One record with a value, as the writer needs it.
struct CDataHolder::SEntryValue {
    const uint8_t* m_pBlob;
    size_t m_nSize;
    uint32_t m_nHash;
    int m_nKey;
};

int CDataHolder::GatherValues(const CMediaFile* const* ppRecords, int nCount, bool bHash, SEntryValue* pOut) const
{
    int nGathered = 0;
    for (int i = 0; i < nCount; ++i) {
        if (i + kPrefetchAhead < nCount)
            __builtin_prefetch(ppRecords[i + kPrefetchAhead]);
        const CMediaFile* pRecord = ppRecords[i];
        const int nKey = pRecord->GetKey();
        const uint8_t* pBlob = m_spIndex->Get(pRecord->GetRowIndex());
        if (!pBlob || nKey == -1)
            continue;
        // The blob's bytes are read in the second pass; by then they are on their way.
        __builtin_prefetch(pBlob);
        pOut[nGathered++] = SEntryValue{pBlob, 0, 0, nKey};
    }
    for (int i = 0; i < nGathered; ++i) {
        SEntryValue& value = pOut[i];
        value.m_nSize = GetBlobSize(value.m_pBlob);
        if (bHash)
            value.m_nHash = CBlobContentTable::HashOf(value.m_pBlob, value.m_nSize);
    }
    return nGathered;
}

void CDataHolder::WriteEntries(CMediaFileIOSave& stream, const CDynArray<CMediaFile*>& aRecords)
{
    // "Name" is unique nearly everywhere: looking its values up would gain nothing.
    const bool bShare = m_strFieldName.CompareNoCase(kFieldName) != 0;
    CBlobContentTable content;
    CStoreEntryWriter writer(stream);
    SEntryValue aBatch[kWriteBatch];
    int nLastReference = -1;
    int64_t nPrevious = 0;
    for (int nStart = 0; nStart < aRecords.GetCount(); nStart += kWriteBatch) {
        const int nCount = GatherValues(aRecords.GetData() + nStart,
                                        std::min(kWriteBatch, aRecords.GetCount() - nStart), bShare, aBatch);
        for (int i = 0; i < nCount; ++i) {
            const SEntryValue& value = aBatch[i];
            int nKind = kKindBlob;
            int nReference = -1;
            if (bShare) {
                if (i + kPrefetchAhead < nCount)
                    content.Prefetch(aBatch[i + kPrefetchAhead].m_nHash);
                nReference = content.FindOrAdd(value.m_pBlob, value.m_nSize, value.m_nHash, value.m_nKey);
                if (nReference != value.m_nKey) {
                    nKind = nReference == nLastReference ? kKindLastReference : kKindReference;
                    nLastReference = nReference;
                }
            }
            const int64_t nDelta = value.m_nKey - nPrevious;
            uint8_t nFlags = uint8_t(nKind);
            if (nDelta == 1)
                nFlags |= kFlagNextKey;
            else if (nDelta >= 0 && nDelta <= 255)
                nFlags |= kFlagKeyDelta;
            writer.Reserve(nKind == kKindBlob ? value.m_nSize : 0);
            writer.PutByte(nFlags);
            if (nFlags & kFlagKeyDelta)
                writer.PutByte(uint8_t(nDelta));
            else if (!(nFlags & kFlagNextKey))
                writer.PutInt(value.m_nKey);
            if (nKind == kKindReference)
                writer.PutInt(nReference);
            else if (nKind == kKindBlob)
                writer.PutBytes(value.m_pBlob, value.m_nSize); // every handler writes its blob as it is
            nPrevious = value.m_nKey;
        }
    }
    writer.PutByte(0);
    writer.PutInt(-1);
    writer.Flush();
}

void CDataHolder::Unload(bool bSave)
{
    if (bSave && !Save())
        return;
    m_spIndex->RemoveAll();
    m_spPool.Reset();
    m_spLookupMap.reset();
    ++m_nValueRevision;
    ClearLastSet();
    m_nDataBytes = 0;
    m_nPoolBytes = 0;
    m_bLoaded = false;
    m_bChanged = false;
}

// ---- Values

const uint8_t* CDataHolder::GetBlob(CMediaFile* pRecord) const
{
    if (!m_bLoaded || !pRecord)
        return nullptr;
    return m_spIndex->Get(pRecord->GetRowIndex());
}

bool CDataHolder::GetStoredText(CMediaFile* pRecord, CWString* pOut)
{
    Load();
    const uint8_t* pBlob = GetBlob(pRecord);
    if (!pBlob)
        return false;
    m_spHandlers->GetText(pBlob, pOut, pRecord);
    return true;
}

void CDataHolder::GetText(CMediaFile* pRecord, CWString* pOut)
{
    if (!GetStoredText(pRecord, pOut))
        *pOut = m_strDefaultText;
}

void CDataHolder::GetNumber(CMediaFile* pRecord, double* pOut)
{
    Load();
    if (const uint8_t* pBlob = GetBlob(pRecord))
        m_spHandlers->GetNumber(pBlob, pOut, pRecord);
    else
        *pOut = m_dDefaultNumber;
}

void CDataHolder::SetValue(CMediaFile* pRecord, const CWString& strText, bool bFilenameMode, bool bUnloadWhenLarge,
                           bool bUpdateLookup)
{
    if (!StoreValue(pRecord, strText, bFilenameMode, bUpdateLookup))
        return;
    m_pDatabase->InvalidateCachedField(m_strFieldName);
    // The pool never frees a replaced blob, so a store rewrites and reloads itself to drop them;
    // waiting for as many new bytes as it loaded keeps a bulk import linear, not quadratic.
    if (bUnloadWhenLarge && m_nDataBytes > std::max(kUnloadDataBytes, m_nLoadedBytes) && m_pDatabase->IsLoaded())
        Unload(true);
}

bool CDataHolder::SetNewValue(CMediaFile* pRecord, const CWString& strText, bool bTellCaches)
{
    Load();
    const size_t nDataBytes = m_nDataBytes;
    if (!StoreValue(pRecord, strText, false, true))
        return false;
    m_nLoadedBytes += m_nDataBytes - nDataBytes;
    m_nDataBytes = nDataBytes;
    if (bTellCaches)
        m_pDatabase->InvalidateCachedField(m_strFieldName);
    return true;
}

bool CDataHolder::SetNewValueInBatch(CMediaFile* pRecord, const CWString& strText, CStringHelper* pStrings)
{
    const size_t nDataBytes = m_nDataBytes;
    if (!StoreValue(pRecord, strText, false, true, pStrings))
        return false;
    m_nLoadedBytes += m_nDataBytes - nDataBytes;
    m_nDataBytes = nDataBytes;
    return true;
}

bool CDataHolder::SetNewEscapedFilename(CMediaFile* pRecord, const CWString& strEscaped)
{
    assert(m_bFilenameStore && "only file names are escaped");
    if (!m_bLoaded || !pRecord || pRecord->GetRowIndex() < 0 || strEscaped.IsEmpty())
        return false;
    const uint8_t* pBlob = CFilenameValueHandler::EncodeEscaped(strEscaped, *m_spPool);
    const size_t nSize = GetBlobSize(pBlob);
    m_nPoolBytes += nSize;
    // Live data, as the text it replaces was.
    m_nLoadedBytes += nSize;
    m_spIndex->Set(pRecord->GetRowIndex(), pBlob);
    m_bChanged = true;
    ++m_nValueRevision;
    return true;
}

bool CDataHolder::StoreValue(CMediaFile* pRecord, const CWString& strText, bool bFilenameMode, bool bUpdateLookup,
                             std::optional<CStringHelper*> oStrings)
{
    Load();
    if (!m_bLoaded || !pRecord || pRecord->GetRowIndex() < 0)
        return false;
    if (m_spLookupMap && bUpdateLookup) {
        CWString strOld;
        if (GetStoredText(pRecord, &strOld))
            m_spLookupMap->RemoveRecord(pRecord, strOld);
        m_spLookupMap->AddRecord(pRecord, strText);
    }
    const uint8_t* pBlob = strText.IsEmpty() ? nullptr : EncodeValue(pRecord, strText, bFilenameMode, oStrings);
    m_spIndex->Set(pRecord->GetRowIndex(), pBlob);
    m_bChanged = true;
    ++m_nValueRevision;
    return true;
}

const uint8_t* CDataHolder::EncodeValue(CMediaFile* pRecord, const CWString& strText, bool bFilenameMode,
                                        std::optional<CStringHelper*> oStrings)
{
    const uint8_t* pBlob;
    if (bFilenameMode && m_bFilenameStore) {
        // A file-name blob reads against its own record: it is never shared through the
        // last-set cache, or another record would read its own Name into the name.
        pBlob = m_spHandlers->Encode(eHandlerFilename, strText, *m_spPool, pRecord);
    } else {
        if (m_pLastBlob && strText.View() == m_strLastText)
            return m_pLastBlob;
        int nHandler = eHandlerText;
        if (strText.GetLength() >= kPackedTextUnits)
            nHandler = eHandlerPackedText;
        else if (m_bNumbers && IsNumberText(strText, oStrings))
            nHandler = eHandlerNumber;
        pBlob = m_spHandlers->Encode(nHandler, strText, *m_spPool, pRecord);
        m_strLastText.assign(strText.View());
        m_pLastBlob = pBlob;
    }
    const size_t nSize = GetBlobSize(pBlob);
    m_nDataBytes += nSize;
    m_nPoolBytes += nSize;
    return pBlob;
}

bool CDataHolder::IsNumberText(const CWString& strText, std::optional<CStringHelper*> oStrings)
{
    // Without the string service a number stays text: nothing is lost.
    CStringHelper* pStrings = oStrings ? *oStrings : GetStringHelper();
    return pStrings && pStrings->IsNumber(strText.View());
}

void CDataHolder::ClearLastSet()
{
    m_strLastText.clear();
    m_pLastBlob = nullptr;
}

void CDataHolder::ConvertFilenameToText(CMediaFile* pRecord)
{
    Load();
    const uint8_t* pBlob = GetBlob(pRecord);
    if (!pBlob || GetBlobHandler(pBlob) != eHandlerFilename)
        return;
    if (pBlob == m_pLastBlob)
        ClearLastSet();
    CWString strText;
    m_spHandlers->GetText(pBlob, &strText, pRecord);
    StoreValue(pRecord, strText, false, false);
}

void CDataHolder::ConvertAllFilenamesToText()
{
    Load();
    if (!m_bLoaded)
        return;
    CDynArray<CMediaFile*> aRecords;
    m_pDatabase->GetFileMap()->GetAllFiles(aRecords, UINT32_MAX);
    for (CMediaFile* pRecord : aRecords)
        ConvertFilenameToText(pRecord);
}

void CDataHolder::GetValueSnapshot(const CDynArray<CMediaFile*>& aRecords, CDynArray<const uint8_t*>& aBlobs,
                                   CRefPtr<CBlockAllocator>& pPool)
{
    Load();
    aBlobs.RemoveAll();
    aBlobs.Reserve(aRecords.GetCount(), true);
    for (CMediaFile* pRecord : aRecords)
        aBlobs.Add(GetBlob(pRecord));
    pPool = m_spPool;
}

void CDataHolder::GetRowSnapshot(std::span<const int> aRows, CDynArray<const uint8_t*>& aBlobs,
                                 CRefPtr<CBlockAllocator>& pPool)
{
    Load();
    // Emptied without freeing: a caller reading block after block keeps its room.
    aBlobs.SetSize(0);
    aBlobs.SetSize(int(aRows.size()));
    if (m_bLoaded)
        m_spIndex->GetRows(aRows, aBlobs.GetData());
    pPool = m_spPool;
}

// ---- Lookup map

CDataHolderLookupMap* CDataHolder::GetLookupMap()
{
    Load();
    if (!m_spLookupMap) {
        m_spLookupMap = std::make_unique<CDataHolderLookupMap>(m_pDatabase, this);
        m_spLookupMap->Load();
    }
    return m_spLookupMap.get();
}

bool CDataHolder::AdoptLookupMap(std::unique_ptr<CDataHolderLookupMap> spLookupMap)
{
    if (m_spLookupMap)
        return false;
    m_spLookupMap = std::move(spLookupMap);
    return true;
}

void CDataHolder::DropLookupMap()
{
    CScopedLock lock(m_pDatabase->GetLock());
    m_spLookupMap.reset();
}
