/*
 * Builds the list of values an editor offers for one field. BuildValueChoices calls CollectValues
 * for the edited files and then for the library, with one shared set of seen values, so the second
 * part holds just what the first lacks. Values stay in their stored form while they are collected,
 * limited and sorted; the display form comes last, and then the two parts are joined around a
 * separator. FillValueChoiceCombo runs this with the combo box limit and copies the result into
 * the combo box texts.
 */
#include "library/fields/ValueChoices.h"

#include <memory>

#include "core/ScopedLock.h"
#include "core/StringMaps.h"
#include "library/expressions/FileColumn.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/FileColumnFactory.h"
#include "library/root/HVDB.h"
#include "library/search/SearchHelper.h"
#include "library/search/SearchTextUtilities.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/modules/FieldNames.h"
#include "system/modules/IToolsStrings.h"
#include "system/tools/Translation.h"

namespace {

constexpr char16_t kTooManyItems[] = u"<too many items to list>";
constexpr char16_t kChoiceSeparator[] = u"-------------------------";
constexpr char16_t kVariesText[] = u"[Varies]";
constexpr uint32_t kAllSavedFlags = 0xFFFFFFFF;

// One part of the choices; a part that reached the limit shows only the "too many" entry.
struct SChoicePart {
    CWStringArray m_aValues;
    bool m_bTooMany = false;

    void LimitTo(int nLimit)
    {
        // Reaching the limit already counts as too many: with a limit of 3, two values stay and
        // three collapse into the one entry. Zero or less means no limit.
        if (nLimit <= 0 || m_aValues.GetCount() < nLimit)
            return;
        m_aValues.RemoveAll();
        m_aValues.Add(GetTooManyChoicesText());
        m_bTooMany = true;
    }
};

// The library files of the media types among the edited files; every file of the map when
// no edited file has a record.
std::unique_ptr<CMediaInfoArray> MakeLibraryList(HVDB* pDatabase, const CMediaInfoArray* pEditedFiles)
{
    auto pList = std::make_unique<CMediaInfoArray>(pDatabase);
    CWStringArray aTypes;
    CStringSetNoCase setTypes;
    const CFieldRef mediaType(kFieldMediaType);
    for (int i = 0; pEditedFiles && i < pEditedFiles->GetCount(); ++i) {
        CMediaFile* pFile = pEditedFiles->GetFileAt(i);
        if (!pFile)
            continue;
        const CWString strType = pFile->GetString(mediaType);
        if (setTypes.Add(strType))
            aTypes.Add(strType);
    }
    if (aTypes.IsEmpty()) {
        CMediaInfoArray::FillFromFileMap(*pList, pDatabase->GetFileMap(), kAllSavedFlags);
        return pList;
    }
    GetSearchResults(pDatabase, BuildFieldSearchForValues(kFieldMediaType, aTypes), pList.get(), false, nullptr, true,
                     kSavedInLibrary, nullptr);
    return pList;
}

// Every value split at ";", items trimmed, empty items and later duplicates (any case) dropped.
void SplitListValues(CWStringArray& aValues)
{
    CWStringArray aItems;
    CWStringArray aSplit;
    // "Rock; Pop" and "pop;Jazz" become Rock, Pop, Jazz.
    for (const CWString& strValue : aValues) {
        aSplit.Split(strValue.View(), u";", true, ESplitEmpty::DropAll);
        aItems.Append(aSplit);
    }
    aItems.RemoveDuplicates();
    aValues = std::move(aItems);
}

} // namespace

bool CLibraryField::CollectValues(const CMediaInfoArray* pList, CWStringArray& aOut, CStringSetNoCase& setSeen,
                                  int nLimit)
{
    // Emptied before the null check, so a null list leaves an empty result and an unchanged set.
    aOut.RemoveAll();
    if (!pList)
        return false;
    std::unique_ptr<CFileColumn> pColumn = m_pDatabase->GetColumnFactory()->CreateFieldColumn(m_strName);
    // Without a usable column the file values are skipped, but the acceptable values below still
    // come and the result is still true.
    if (pColumn && pColumn->BeginUse()) {
        CMediaFileMap* pMap = m_pDatabase->GetFileMap();
        CWStringArray aValues;
        for (int i = 0; i < pList->GetCount(); ++i) {
            CMediaFile* pFile = pMap->GetFile(pList->GetKeyAt(i));
            if (!pFile)
                continue;
            pColumn->GetValues(aValues, pFile, pList->GetEntryAt(i), kValueStored);
            for (const CWString& strValue : aValues) {
                if (setSeen.Add(strValue))
                    aOut.Add(strValue);
            }
            // Checked after a whole file, whose values may be several, so aOut can pass the limit
            // by more than one. The loop is left with break because EndUse must still follow
            // BeginUse.
            if (nLimit > 0 && aOut.GetCount() > nLimit)
                break;
        }
        pColumn->EndUse();
    }
    CWStringArray aAcceptable;
    {
        // The lock covers the read of the definition text; the loop below works on the split
        // copies.
        CScopedLock lock(m_pDatabase->GetLock());
        aAcceptable.Split(m_strAcceptableValues.View(), u";", false, ESplitEmpty::NoItemForEmptyText);
    }
    for (const CWString& strValue : aAcceptable) {
        if (setSeen.Add(strValue))
            aOut.Add(strValue);
    }
    return true;
}

bool CLibraryField::BuildValueChoices(const CMediaInfoArray* pLibraryList, const CMediaInfoArray* pEditedFiles,
                                      CWStringArray& aOut, int nLimit)
{
    std::unique_ptr<CMediaInfoArray> pTemporaryList;
    // The temporary list is declared outside this block because pLibraryList points into it until
    // the function ends.
    if (!pLibraryList) {
        pTemporaryList = MakeLibraryList(m_pDatabase, pEditedFiles);
        pLibraryList = pTemporaryList.get();
    }
    CStringSetNoCase setSeen(pLibraryList->GetCount());
    const bool bList = m_nDataType == TypeList;
    SChoicePart edited;
    SChoicePart others;
    // A list field gets no part for the edited files: its stored values can hold several items
    // each, so the library's values are split into single items and offered as one part.
    if (!bList) {
        CollectValues(pEditedFiles, edited.m_aValues, setSeen, nLimit);
        edited.LimitTo(nLimit);
    }
    // When the edited files alone reach the limit, the library is not searched and the whole
    // result is the "too many" entry.
    if (!edited.m_bTooMany) {
        CollectValues(pLibraryList, others.m_aValues, setSeen, nLimit);
        if (bList)
            SplitListValues(others.m_aValues);
        others.LimitTo(nLimit);
    }
    // A single common value of the edited files is shown among the others, without a separator.
    if (edited.m_aValues.GetCount() == 1) {
        // If the library part is itself too many, the single edited value is dropped and the "too
        // many" entry stands alone.
        if (!others.m_bTooMany && !others.m_aValues.ContainsNoCase(edited.m_aValues[0].View())) {
            others.m_aValues.Add(edited.m_aValues[0]);
            // The single edited entry can be the "too many" text. Its flag goes along, so that
            // text is not passed through FormatValue below.
            others.m_bTooMany = edited.m_bTooMany;
        }
        edited = SChoicePart();
    }

    CScopedLock lock(m_pDatabase->GetLock());
    const int nValueKind = ToHelperValueKind(GetValueKind(false));
    const bool bByTime = m_nDataType == TypeTimestamp || m_nDataType == TypeDuration || m_nDataType == TypeDate;
    for (SChoicePart* pPart : {&edited, &others}) {
        if (pPart->m_bTooMany)
            continue;
        // Sorted while the values are still stored texts, because display texts can order
        // differently. The sort has to stay before the FormatValue loop.
        if (pPart->m_aValues.GetCount() > 1)
            SortStringArray(pPart->m_aValues, nValueKind, bByTime ? 0 : 1);
        for (CWString& strValue : pPart->m_aValues)
            FormatValue(strValue, OptionDisplay);
    }
    aOut = std::move(edited.m_aValues);
    // The separator goes in when there is something on both sides of it.
    if (!aOut.IsEmpty() && !others.m_aValues.IsEmpty())
        aOut.Add(kChoiceSeparator);
    aOut.Append(others.m_aValues);
    return true;
}

void SetComboBoxStrings(CWStringArray& aComboStrings, const CWStringArray& aStrings)
{
    // The arrays must be two different objects, since the target is emptied before the source is
    // read.
    aComboStrings.RemoveAll();
    aComboStrings.Append(aStrings);
}

bool FillValueChoiceCombo(CWStringArray* pComboStrings, CLibraryField* pField, const CMediaInfoArray* pEditedFiles,
                          const CMediaInfoArray* pLibraryList)
{
    if (!pComboStrings)
        return false;
    CWStringArray aChoices;
    // A null field leaves the combo box empty and still returns true.
    if (pField)
        pField->BuildValueChoices(pLibraryList, pEditedFiles, aChoices, kValueChoiceComboLimit);
    SetComboBoxStrings(*pComboStrings, aChoices);
    return true;
}

CWString GetVariesText()
{
    // Returned untranslated, unlike the text of GetTooManyChoicesText.
    return kVariesText;
}

CWString GetTooManyChoicesText()
{
    return Translate(kTooManyItems);
}
