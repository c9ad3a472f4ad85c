/*
 * Loads the delta as a separate library object, pairs its stored fields with the library's by
 * name, then copies values record by record into a matching or newly created record. The delta is
 * read and checked before the library's lock is taken, so an unreadable delta leaves the library
 * untouched. Field pairing runs under that lock because it may add fields.
 */
#include "library/databases/DeltaLibrary.h"

#include <memory>

#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/files/FileOps.h"
#include "system/log/LogScope.h"

namespace {

constexpr char16_t kDeltaMatchField[] = u"Store Field: Album ID";

// The delta's stored fields, each with the library's field of that name (added when missing).
struct SDeltaField {
    // Owned by the delta library, so a pair is only good while that library object lives.
    CLibraryField* pDelta;
    CLibraryField* pTarget;
};

std::vector<SDeltaField> MatchDeltaFields(HVDB& delta, HVDB& library)
{
    std::vector<SDeltaField> aFields;
    CFieldArray* pDeltaFields = delta.GetFieldArray();
    CFieldArray* pFields = library.GetFieldArray();
    for (int i = 0; i < pDeltaFields->GetCount(); ++i) {
        CLibraryField* pField = pDeltaFields->GetAt(i);
        if (!pField || pField->m_bCalculated)
            continue;
        CLibraryField* pTarget = pFields->FindField(pField->m_strName);
        // The library gets a copy of the delta's field; the second lookup fetches the library's
        // own entry and stays null if none was added.
        if (!pTarget) {
            (void)pFields->AddField(new CLibraryField(*pField), MergeNone);
            pTarget = pFields->FindField(pField->m_strName);
        }
        // A library field of the same name may be calculated; the pair is then dropped and the
        // delta's values for it are ignored.
        if (pTarget && !pTarget->m_bCalculated)
            aFields.push_back({pField, pTarget});
    }
    return aFields;
}

} // namespace

bool MergeDeltaLibrary(const CWString& strFolder, HVDB& library)
{
    CLogScope scope(eLogGeneral, u"MergeDeltaLibrary");
    CWString strDeltaFolder = strFolder;
    // "/tmp/delta" becomes "/tmp/delta/", so file names can simply be appended. An empty folder
    // stays empty and is refused below.
    if (!strDeltaFolder.IsEmpty() && strDeltaFolder[strDeltaFolder.GetLength() - 1] != u'/')
        strDeltaFolder += u"/";
    if (strDeltaFolder.IsEmpty() || !FileExists(strDeltaFolder + u"mediafiles.zrd")) {
        scope.Log(u"No delta library in the folder");
        return false;
    }
    HVDB delta(kDeltaLibraryName, strDeltaFolder);
    // A load can succeed and still list damaged files; both are checked so that a partial delta is
    // never merged.
    if (!delta.Load() || !delta.GetDamagedFiles().empty()) {
        scope.Log(u"The delta library could not be read");
        return false;
    }
    CDynArray<CMediaFile*> aDeltaRecords;
    delta.GetFileMap()->GetAllFiles(aDeltaRecords, 0xFFFFFFFF);

    CScopedLock lock(library.GetLock());
    const std::vector<SDeltaField> aFields = MatchDeltaFields(delta, library);
    CMediaDatabase* pDatabase = library.GetMFDB();
    CMediaFileMap* pMap = library.GetFileMap();
    int nCreated = 0;
    for (CMediaFile* pDeltaRecord : aDeltaRecords) {
        CWString strAlbumId;
        for (const SDeltaField& field : aFields)
            if (field.pDelta->m_strName.CompareNoCase(kDeltaMatchField) == 0)
                pDeltaRecord->GetFieldValue(field.pDelta, &strAlbumId, nullptr, kValueStored);
        // A delta record without an ID is not looked up and always becomes a new record.
        CMediaFile* pRecord = strAlbumId.IsEmpty()
                                  ? nullptr
                                  : pDatabase->FindFileByFieldValue(kDeltaMatchField, strAlbumId, 0xFFFFFFFF);
        if (!pRecord) {
            pRecord = pMap->CreateFile(kSourceLibrary, pDeltaRecord->GetSavedFlags());
            if (!pRecord)
                return false;
            ++nCreated;
        }
        for (const SDeltaField& field : aFields) {
            CWString strValue;
            pDeltaRecord->GetFieldValue(field.pDelta, &strValue, nullptr, kValueStored);
            // An empty delta value means "no change": the library's value stays.
            if (!strValue.IsEmpty())
                (void)pRecord->SetFieldValue(field.pTarget, strValue, false);
        }
    }
    pDatabase->SetChangedFull();
    scope.Log(u"Merged %d records, %d of them new", aDeltaRecords.GetCount(), nCreated);
    return true;
}
