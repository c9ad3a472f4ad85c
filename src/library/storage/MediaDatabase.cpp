#include "library/storage/MediaDatabase.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <new>

#include "core/NumberText.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/storage/ContainerFile.h"
#include "library/storage/DataHolder.h"
#include "library/storage/LookupMap.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/base/Guid.h"
#include "system/files/FileName.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"

namespace {

constexpr char16_t kTag[] = u"MFDB";
constexpr int kVersion = 18;
// Versions whose items this build reads: the GUID came in 7 and the pending flag in 8.
constexpr int kOldestReadVersion = 7;
constexpr int kFirstPendingFlagVersion = 8;
constexpr int kLastRenewedGuidVersion = 9;
constexpr int kFirstNewFormatContainer = 10;
constexpr char16_t kCloneMarker[] = u"Clone.flg";
constexpr char16_t kPackedNamePrefix[] = u"<XMLFN version=";

}  // namespace

CWString NewGuidText()
{
    GUID guid;
    if (CoCreateGuid(&guid) != S_OK)
        return CWString();
    return GuidToText(ToSGuid(guid));
}

CMediaDatabase::CMediaDatabase(HVDB* pDatabase) : m_pDatabase(pDatabase)
{
    CLogScope scope(eLogDatabase, u"CMediaDatabase::CMediaDatabase");
    scope.Log(u"Creating field array");
    m_pFields = std::make_unique<CFieldArray>(pDatabase);
    scope.Log(u"Creating file map");
    m_pFileMap = std::make_unique<CMediaFileMap>(pDatabase);
    scope.Log(u"Initializing data");
    m_strGuid = NewGuidText();
}

CMediaDatabase::~CMediaDatabase()
{
    m_pSortedFiles.reset();
    DropStores();
    // Records reach their stores through the field table: they go first.
    m_pFileMap.reset();
    m_pFields.reset();
}

void CMediaDatabase::DropStores()
{
    for (int i = 0; i < m_pFields->GetCount(); ++i)
        m_pFields->GetAt(i)->DestroyDataHolder(false);
}

int CMediaDatabase::CompareFileKeys(const CMediaFile* pA, const CMediaFile* pB) const
{
    // The sign of (a - b), without its overflow for keys far apart.
    const int nA = pA->GetKey();
    const int nB = pB->GetKey();
    return (nA > nB) - (nA < nB);
}

void CMediaDatabase::Reset(bool bAlsoFields)
{
    // A store saved without its records would be written empty, and new records would take
    // the rows, and so the values, of the old ones.
    DropStores();
    m_pFileMap->RemoveAll();
    if (bAlsoFields)
        m_pFields->RemoveAll();
    m_bChanged = true;
    m_bAlbumAnalysisPending = true;
    m_strGuid = NewGuidText();
    m_nNextFileKey = 1;
}

int CMediaDatabase::NewFileKey()
{
    while (m_pFileMap->GetFile(m_nNextFileKey))
        ++m_nNextFileKey;
    return m_nNextFileKey++;
}

// ---- Saving

bool CMediaDatabase::Save(bool bForce, const CWString& strFileName)
{
    CScopedLock lock(m_pDatabase->GetLock());
    if (!bForce && !m_bChanged)
        return false;
    CLogScope scope(eLogDatabase, u"CMediaDatabase::Save");
    const CAllFilesSortedUse sortedFiles(this);
    bool bSaved = true;
    if (bForce || m_bNeedsFullSave) {
        bSaved = WriteLibraryFile(strFileName);
        if (bSaved)
            m_bChanged = m_bNeedsFullSave = false;
    }
    if (!m_pFields->SaveDataHolders()) {
        // The unwritten stores keep their own marks; this one brings the next save to them.
        m_bChanged = true;
        bSaved = false;
    }
    scope.Log(u"Result: %d", bSaved ? 1 : 0);
    return bSaved;
}

bool CMediaDatabase::WriteLibraryFile(const CWString& strFileName)
{
    try {
        CMediaFileIOSave stream;
        stream.Load(strFileName);
        stream.WriteString(kTag);
        stream.WriteInt(kVersion);
        stream.WriteString(m_strGuid);
        stream.WriteInt(m_bAlbumAnalysisPending ? 1 : 0);
        const int32_t nNextFileKey = m_nNextFileKey;
        stream.WriteBytes(&nNextFileKey, sizeof(nNextFileKey));
        m_pFields->Save(stream);
        // Without every record or without the file in place, the marks must stay for the next try.
        return m_pFileMap->SaveMediaFiles(stream) && stream.Commit();
    } catch (const CFileException&) {
    } catch (const std::bad_alloc&) {
    }
    LogLine(eLogDatabase, u"CMediaDatabase::Save", u"Exception caught");
    return false;
}

// ---- Loading

bool CMediaDatabase::Load(const CWString& strFileName)
{
    CScopedLock lock(m_pDatabase->GetLock());
    CLogScope scope(eLogDatabase, u"CMediaDatabase::Load");
    scope.Log(u"Empty");
    Reset(true);

    const CWString strCloneMarker = GetPathFolder(strFileName) + u'/' + kCloneMarker;
    const bool bClone = FileExists(strCloneMarker);
    if (!FileExists(strFileName)) {
        scope.Log(u"No library file");
        return true;
    }

    scope.Log(u"Loading library file");
    CMediaFileIOLoad stream;
    try {
        return LoadFromStream(scope, stream, strFileName, bClone, strCloneMarker);
    } catch (const CFileException&) {
    } catch (const std::bad_alloc&) {
    }
    if (stream.GetVersion() > kContainerVersion) {
        const CWString strFormat = Translate(
            u"Your Media Library is from a different version of %s, and is not compatible with this version.");
        m_pDatabase->SetLastError(CWString::FormatNew(strFormat.GetString(), GetProductDisplayName()));
    }
    scope.Log(u"Exception caught -- proceeding with empty library");
    Reset(true);
    return false;
}

bool CMediaDatabase::LoadFromStream(CLogScope& scope, CMediaFileIOLoad& stream, const CWString& strFileName,
                                    bool bClone, const CWString& strCloneMarker)
{
    stream.Load(strFileName);
    if (stream.GetVersion() < kFirstNewFormatContainer) {
        // The flat format of old libraries has its own importer; this build refuses it.
        scope.Log(u"Old library format");
        return false;
    }
    if (stream.ReadString() != kTag)
        throw CFileException();
    const int nVersion = stream.ReadInt();
    scope.Log(u"Checking versions");
    if (nVersion < kOldestReadVersion || nVersion > kVersion)
        throw CFileException();

    m_strGuid = stream.ReadString();
    if (bClone || nVersion <= kLastRenewedGuidVersion)
        m_strGuid = NewGuidText();
    const bool bPending = nVersion >= kFirstPendingFlagVersion ? stream.ReadInt() != 0 : true;
    int32_t nNextFileKey = 0;
    stream.ReadBytes(&nNextFileKey, sizeof(nNextFileKey));
    m_nNextFileKey = nNextFileKey;

    scope.Log(u"Loading fields");
    bool bFieldsCurrent = false;
    bool bRead = m_pFields->Load(stream, bFieldsCurrent);
    if (bRead) {
        scope.Log(u"Loading files");
        bRead = m_pFileMap->LoadMediaFiles(stream);
    }
    if (!bRead) {
        // A half-read library must not be taken for the whole one.
        scope.Log(u"Section refused -- proceeding with empty library");
        Reset(true);
        return false;
    }
    scope.Log(u"Success");

    const bool bKeyRepaired = RepairNextFileKey();
    m_bAlbumAnalysisPending = bPending;
    // Anything but an unchanged current library is written again as a whole, so that the
    // new GUID, the repaired key or the current format reach the file.
    const bool bRewrite = nVersion != kVersion || bClone || !bFieldsCurrent || bKeyRepaired;
    m_bChanged = m_bNeedsFullSave = bRewrite;
    if (bClone)
        ::unlink(strCloneMarker.ToUtf8().c_str());
    return true;
}

bool CMediaDatabase::RepairNextFileKey()
{
    CDynArray<CMediaFile*> aRecords;
    m_pFileMap->GetAllFiles(aRecords, 0xFFFFFFFF);
    int nHighestKey = 0;
    for (const CMediaFile* pRecord : aRecords)
        nHighestKey = std::max(nHighestKey, pRecord->GetKey());
    if (m_nNextFileKey > nHighestKey)
        return false;
    LogLine(eLogDatabase, u"CMediaDatabase::Load", u"Next file key %d repaired to %d", m_nNextFileKey, nHighestKey + 1);
    m_nNextFileKey = nHighestKey + 1;
    return true;
}

// ---- Finding records

CMediaFile* CMediaDatabase::FindFile(const CWString& strFileName, uint32_t nSavedMask)
{
    if (strFileName.IsEmpty())
        return nullptr;
    if (strFileName.StartsWith(kPackedNamePrefix, ECase::Insensitive)) {
        CFileName fileName;
        fileName.ParsePackedName(strFileName);
        const int nKey = fileName.GetItemInt(u"DatabaseKey", -1);
        if (nKey != -1) {
            if (CMediaFile* pRecord = m_pFileMap->GetFile(nKey))
                return pRecord;
        }
    }
    return m_pFileMap->FindFileByFilename(strFileName, nSavedMask);
}

CMediaFile* CMediaDatabase::FindFileByFieldValue(
    const CWString& strFieldName, const CWString& strValue, uint32_t nSavedMask)
{
    CScopedLock lock(m_pDatabase->GetLock());
    CLibraryField* pField = m_pFields->FindField(strFieldName);
    if (!pField)
        return nullptr;
    CDataHolder* pStore = pField->GetDataHolder();
    CDataHolderLookupMap* pLookup = pStore ? pStore->GetLookupMap() : nullptr;
    if (!pLookup)
        return nullptr;
    const int nKey = pLookup->FindFirst(strValue, nSavedMask);
    return nKey == -1 ? nullptr : m_pFileMap->GetFile(nKey);
}

int CMediaDatabase::CountFiles(uint32_t nSavedMask) const
{
    if (nSavedMask == 0xFFFFFFFF)
        return m_pFileMap->GetCount();
    CDynArray<CMediaFile*> aRecords;
    m_pFileMap->GetAllFiles(aRecords, nSavedMask);
    return aRecords.GetCount();
}

// ---- The sorted list

const CDynArray<CMediaFile*>& CMediaDatabase::GetAllFilesSorted()
{
    CScopedLock lock(m_pDatabase->GetLock());
    if (!m_pSortedFiles) {
        m_pSortedFiles = std::make_unique<CDynArray<CMediaFile*>>();
        m_pFileMap->GetAllFiles(*m_pSortedFiles, 0xFFFFFFFF);
        std::stable_sort(m_pSortedFiles->begin(), m_pSortedFiles->end(),
                         [this](const CMediaFile* pA, const CMediaFile* pB) { return CompareFileKeys(pA, pB) < 0; });
    }
    ++m_nSortedUsers;
    return *m_pSortedFiles;
}

void CMediaDatabase::ReleaseAllFilesSorted()
{
    CScopedLock lock(m_pDatabase->GetLock());
    assert(m_nSortedUsers > 0 && "ReleaseAllFilesSorted without GetAllFilesSorted");
    if (m_nSortedUsers > 0 && --m_nSortedUsers == 0)
        m_pSortedFiles.reset();
}
