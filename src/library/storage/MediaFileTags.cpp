/*
 * Puts a record's values into file tags in two ways. WriteTagsWith handles the record's own file
 * through a CTagSaveItem, which is prepared, written and then applied to the library.
 * WriteTagsToFile opens the file at a given path, fills its CAnalyzerInfo with the picture and the
 * stored field values, and saves it once at the end. It can then carry the file's properties over
 * to a second record.
 */
#include <cstdio>

#include "core/DateTime.h"
#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/media/FileImageHelper.h"
#include "library/media/TagSaveHelper.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "system/modules/FieldNames.h"
#include "system/tools/AnalyzerHelper.h"

int CMediaFile::WriteTagsWith(bool bTagWriter, CWStringArray* pErrors, int nOption)
{
    CWString strFileName;
    // A pending write's old file name comes first; the "Filename" field serves only when there is
    // no marker or its name is empty.
    if (const SPendingTagWrite* pMarker = GetPendingTagWrite())
        strFileName = pMarker->m_strOldFilename;
    if (strFileName.IsEmpty())
        strFileName = GetString(kFieldFilename);
    CTagSaveItem item;
    int nResult = 0;
    // When Prepare fails, nothing is written or applied, and the result stays 0 so the file is
    // listed in pErrors.
    if (item.Prepare(m_pDatabase, this, strFileName, nOption != 0)) {
        nResult = item.WriteTags(bTagWriter);
        // Also after a failure: a failed move gives "Filename" back and leaves the moving set.
        item.ApplyToLibrary();
    }
    if (pErrors && !nResult)
        pErrors->Add(GetString(kFieldFilename));
    return nResult;
}

int CMediaFile::WriteTagsToFile(const CWString& strPath, int nPictureMode, CMediaFile* pTarget)
{
    CScopedLock lock(m_pDatabase->GetLock());
    CAnalyzerHelper writer(strPath);
    CAnalyzerInfo* pInfo = writer.Open(false) ? writer.GetInfo() : nullptr;
    if (!pInfo)
        return 0;
    CFileImageHelper(m_pDatabase).SaveImageToExternalFile(this, nPictureMode, *pInfo);
    CFieldArray* pFields = m_pDatabase->GetFieldArray();
    for (int i = 0; i < pFields->GetCount(); ++i) {
        CLibraryField* pField = pFields->GetAt(i);
        // The path is the caller's choice and the picture was handled above, so neither goes in as
        // text.
        if (!pField || !pField->m_bSavedInTag || pField->m_bCalculated ||
            pField->m_strName.CompareNoCase(kFieldFilename) == 0 ||
            pField->m_strName.CompareNoCase(kFieldImageFile) == 0)
            continue;
        CWString strValue;
        GetFieldValue(pField, &strValue, nullptr, kValueStored);
        // An empty value clears nothing: the copy keeps what its tags have.
        if (strValue.IsNotEmpty())
            pInfo->SetInfoString(pField->m_strName, TagValueText(*pField, strValue));
    }
    // Releasing the information writes nothing: the values go into the file here.
    const int nResult = writer.SaveInfo() ? 1 : 0;
    if (pTarget) {
        // The target's own fields: it may belong to another library.
        CFieldArray* pTargetFields = pTarget->GetDatabase()->GetFieldArray();
        for (int i = 0; i < pTargetFields->GetCount(); ++i) {
            CLibraryField* pField = pTargetFields->GetAt(i);
            // Its name stays, and a property the file does not report keeps its value.
            if (!pField || !pField->HasFlag(FlagFileProperty) || pField->m_strName.CompareNoCase(kFieldFilename) == 0)
                continue;
            const CWString strValue = pInfo->GetInfoString(pField->m_strName);
            if (strValue.IsNotEmpty())
                pTarget->SetFieldValue(pField, strValue, false);
        }
        // Comes after the save, because writing tags can change the file's size and time.
        pTarget->RefreshFileInfo();
    }
    return nResult;
}

// Turns a stored date, a number held as text, into year-first text. Other types, and numbers
// GetParts cannot split, come back unchanged.
CWString CMediaFile::TagValueText(const CLibraryField& field, const CWString& strStored)
{
    int nYear = 0, nMonth = 0, nDay = 0, nHour = 0, nMinute = 0, nSecond = 0;
    if (field.m_nDataType != TypeDate ||
        !CDateTime(TextToDouble(strStored)).GetParts(nYear, nMonth, nDay, nHour, nMinute, nSecond))
        return strStored;
    char szText[32];
    // A time of exactly midnight counts as no time: 5 March 2024 gives "2024-03-05", but at 14:30
    // it gives "2024-03-05T14:30:00".
    if (nHour == 0 && nMinute == 0 && nSecond == 0)
        std::snprintf(szText, sizeof(szText), "%04d-%02d-%02d", nYear, nMonth, nDay);
    else
        std::snprintf(szText, sizeof(szText), "%04d-%02d-%02dT%02d:%02d:%02d", nYear, nMonth, nDay, nHour, nMinute,
                      nSecond);
    return CWString::FromUtf8(szText);
}
