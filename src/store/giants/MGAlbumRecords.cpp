/*
 * Lets the album table walk a store database by position while its records may change.
 * GetRecordCount takes a snapshot of the file keys; GetRecord and SetImageFile turn a position
 * into a key and look the record up afresh. So GetRecordCount must run first, and an index must
 * lie below its result.
 */
#include "store/giants/MGAlbumRecords.h"

#include "core/DynArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"

CWString CMGStoreDatabaseRecords::GetFolder() const
{
    CWString strFolder = m_pDatabase->GetLibraryFolder();
    if (strFolder.IsNotEmpty() && strFolder[strFolder.GetLength() - 1] != u'/')
        strFolder += u"/";
    return strFolder;
}

int CMGStoreDatabaseRecords::GetRecordCount() const
{
    CDynArray<CMediaFile*> apFiles;
    m_pDatabase->GetFileMap()->GetAllFiles(apFiles, kSavedInLibrary);
    m_anKeys.clear();
    m_anKeys.reserve(static_cast<size_t>(apFiles.GetSize()));
    for (int i = 0; i < apFiles.GetSize(); ++i)
        m_anKeys.push_back(apFiles[i]->GetKey());
    return static_cast<int>(m_anKeys.size());
}

bool CMGStoreDatabaseRecords::GetRecord(int nIndex, int& nFileKey, int& nAlbumId, CWString& strImageFile)
{
    CMediaFile* pRecord = m_pDatabase->GetFileMap()->GetFile(m_anKeys[static_cast<size_t>(nIndex)]);
    if (!pRecord)
        return false;
    nFileKey = pRecord->GetKey();
    nAlbumId = pRecord->GetInt(m_albumIdField);
    // For album id 0 the caller's text still holds the previous record's image, so it counts only
    // with a nonzero id.
    if (nAlbumId != 0)
        pRecord->GetStringInto(m_imageField, kValueStored, strImageFile);
    return true;
}

void CMGStoreDatabaseRecords::SetImageFile(int nIndex, const CWString& strImageFile)
{
    if (CMediaFile* pRecord = m_pDatabase->GetFileMap()->GetFile(m_anKeys[static_cast<size_t>(nIndex)]))
        pRecord->SetString(m_imageField, strImageFile, false);
}
