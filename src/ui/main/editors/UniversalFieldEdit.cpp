/*
 * Decides which kind of in-place editor suits a library field, then creates it with its text and
 * choices. StartUniversalEdit asks PlanUniversalEdit for a setup, which works without a window,
 * and passes that setup to the editor. For a checked list the plan also reads the files' values,
 * through ScanListValueStates, and sorts the choices into ticked and greyed ones. The same
 * separator splits the files' values here and is given to the editor, so both must stay in step.
 */
#include "ui/main/editors/UniversalFieldEdit.h"

#include <algorithm>
#include <vector>

#include "core/StringMaps.h"
#include "library/fields/LibraryField.h"
#include "library/fields/ValueChoices.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/FieldRef.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "ui/framework/kit/UniversalEdit.h"
#include "ui/framework/kit/UniversalEditValues.h"
#include "ui/framework/WndRef.h"

namespace {

constexpr char16_t kUniversalEditSeparator[] = u";";

// Every distinct value of the files' list field, in the order met.
CWStringArray CollectFileListValues(const CMediaInfoArray& files, const CFieldRef& field)
{
    // Values differing just in case count as one, and the spelling met first is kept: "Rock;Pop"
    // and then "rock;Jazz" give Rock, Pop, Jazz.
    CWStringArray aValues;
    CStringSetNoCase setSeen(files.GetCount());
    CWStringArray aFileValues;
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        if (!pFile)
            continue;
        aFileValues.Split(pFile->GetString(field).View(), kUniversalEditSeparator, true, ESplitEmpty::DropAll);
        for (const CWString& strValue : aFileValues) {
            if (setSeen.Add(strValue))
                aValues.Add(strValue);
        }
    }
    return aValues;
}

// The choices a checked list ticks: no empty value, and never the "too many" stand-in, which
// would hide the files' own values from the scan (and so drop them on commit).
CWStringArray MakeCheckedListChoices(const CWStringArray& aChoices, const CMediaInfoArray& files,
                                     const CWString& strFieldName)
{
    const CWString strTooMany = GetTooManyChoicesText();
    if (aChoices.ContainsNoCase(strTooMany.View()))
        return CollectFileListValues(files, CFieldRef(strFieldName));
    CWStringArray aTicked;
    for (const CWString& strChoice : aChoices) {
        if (strChoice.IsNotEmpty())
            aTicked.Add(strChoice);
    }
    return aTicked;
}

SUniversalEditSetup MakeClearOnlySetup(const CWString& strText)
{
    // Offers the present text and an empty entry: "Rock" gives the choices "Rock" and "", while an
    // empty text gives just "".
    SUniversalEditSetup setup{UniversalEditPickList, strText, {}};
    if (strText.IsNotEmpty())
        setup.aChoices.Add(strText);
    setup.aChoices.Add(CWString());
    return setup;
}

bool IsNameField(const CLibraryField& field)
{
    return field.m_strName == kFieldName || field.m_strName == kFieldFilename;
}

} // namespace

void ScanListValueStates(const CMediaInfoArray& files, CLibraryField& field, const CWStringArray& aChoices,
                         CWStringArray& aChecked, CWStringArray& aGreyed)
{
    // Example with the choices A, B, C and two files holding "A;B" and "A": A has two holders of
    // two files and is checked, B has one and is greyed, C has none and lands in neither list.
    aChecked.RemoveAll();
    aGreyed.RemoveAll();
    const int nChoices = aChoices.GetCount();
    CStringMapNoCase<int> mapChoices(nChoices);
    for (int i = 0; i < nChoices; ++i) {
        bool bNew = false;
        auto* pNode = mapChoices.GetOrAdd(aChoices[i], &bNew);
        // A repeated choice keeps the index of its first occurrence; the later copy never gains a
        // holder and so is not reported twice.
        if (bNew)
            pNode->m_value = i;
    }
    // Counting holders instead of flagging every choice per file: after n files read, a
    // choice is present when a file had it and absent when fewer than n files had it.
    std::vector<int> anHolders(static_cast<size_t>(nChoices), 0);
    // Files are numbered from 1 as they are read, so 0 means that no file had the choice yet.
    std::vector<int> anLastReader(static_cast<size_t>(nChoices), 0);
    std::vector<int> anInEveryFile; // present choices that no file read so far lacked
    const int nDistinct = mapChoices.GetCount();
    int nPresent = 0;
    int nRead = 0;
    const CFieldRef fieldRef(field.m_strName);
    CWStringArray aFileValues;
    for (int i = 0; i < files.GetCount(); ++i) {
        // Once each distinct choice was met and none is left that all files share, further files
        // could not change a result.
        if (nRead > 0 && nPresent == nDistinct && anInEveryFile.empty())
            break;
        CMediaFile* pFile = files.GetFileAt(i);
        if (!pFile)
            continue;
        aFileValues.Split(pFile->GetString(fieldRef).View(), kUniversalEditSeparator, true, ESplitEmpty::DropAll);
        ++nRead;
        for (const CWString& strValue : aFileValues) {
            const auto* pChoice = mapChoices.Find(strValue);
            if (!pChoice)
                continue;
            const auto nIndex = static_cast<size_t>(pChoice->m_value);
            // A value written twice in one file must count once, or its holders could reach the
            // file count although another file lacks it.
            if (anLastReader[nIndex] == nRead)
                continue;
            anLastReader[nIndex] = nRead;
            if (anHolders[nIndex]++ > 0)
                continue;
            ++nPresent;
            // A choice first met in a later file was missing from the first one, so just the first
            // file can add candidates here.
            if (nRead == 1)
                anInEveryFile.push_back(pChoice->m_value);
        }
        // Drops the candidates that the file just read did not have.
        std::erase_if(anInEveryFile, [&](int nIndex) { return anLastReader[static_cast<size_t>(nIndex)] != nRead; });
    }
    for (int i = 0; i < nChoices; ++i) {
        const int nHolders = anHolders[static_cast<size_t>(i)];
        if (nHolders == 0)
            continue;
        // This also holds after an early stop: by then each choice was missing from some file
        // read, so none equals nRead.
        if (nHolders == nRead)
            aChecked.Add(aChoices[i]);
        else
            aGreyed.Add(aChoices[i]);
    }
}

SUniversalEditSetup PlanUniversalEdit(const CMediaInfoArray* pFiles, CLibraryField* pField, const CWString& strText,
                                      ECheckedList eCheckedList)
{
    // The order of these tests matters: "Clear Only" wins over the name fields, and the plain
    // cases return before files are gathered, which may mean the whole library.
    if (!pField)
        return {UniversalEditLine, strText, {}};
    if (pField->m_nEditType == EditClearOnly)
        return MakeClearOnlySetup(strText);
    if (IsNameField(*pField))
        return {UniversalEditLine, strText, {}};

    // A list field marked as a large value still gets the checked list when that is allowed; the
    // multi-line edit is for the rest.
    const bool bCheckedList = eCheckedList == ECheckedList::Allowed && pField->m_nDataType == TypeList;
    if (!bCheckedList && pField->m_nEditType == EditLargeValue)
        return {UniversalEditMultiLine, strText, {}};

    HVDB* pDatabase = pField->m_pDatabase;
    CMediaInfoArray files(pDatabase);
    if (pFiles)
        files = *pFiles;
    else if (pDatabase)
        CMediaInfoArray::FillFromFileMap(files, pDatabase->GetFileMap(), kSavedInLibrary);
    // Without edited files the library's files are both parts' source: no second gathering.
    SUniversalEditSetup setup{UniversalEditDropDown, strText, {}};
    pField->BuildValueChoices(pFiles ? nullptr : &files, &files, setup.aChoices, kValueChoiceComboLimit);

    if (bCheckedList) {
        setup.nKind = UniversalEditCheckedList;
        setup.aChoices = MakeCheckedListChoices(setup.aChoices, files, pField->m_strName);
        CWStringArray aChecked;
        CWStringArray aGreyed;
        ScanListValueStates(files, *pField, setup.aChoices, aChecked, aGreyed);
        // The property bag replaces the cell's text as the value, since a text such as "[Varies]"
        // cannot tell which choices to tick.
        setup.strValue = MakeVXTagListValue(aChecked, aGreyed);
    }
    return setup;
}

int StartUniversalEdit(VXEditFrame& editor, const VXWndRef& refOwner, const CMediaInfoArray* pFiles,
                       CLibraryField* pField, CWString strText, ECheckedList eCheckedList)
{
    const SUniversalEditSetup setup = PlanUniversalEdit(pFiles, pField, strText, eCheckedList);
    LogLine(eLogGeneral, u"StartUniversalEdit", u"Field: %s; Files: %d; Kind: %d; Choices: %d",
            pField ? pField->m_strName : CWString(), pFiles ? pFiles->GetCount() : 0, setup.nKind,
            setup.aChoices.GetCount());
    if (!editor.Create(refOwner, setup.nKind))
        return 1;
    editor.SetSeparator(kUniversalEditSeparator);
    editor.SetValueText(setup.strValue, &setup.aChoices);
    return 1;
}
