// Writing a value back through an expression: a single field reference writes the field, and
// the texts of the built-in calculated fields have their inverse built in.

#include "library/expressions/Expression.h"

#include "core/DateTime.h"
#include "core/NumberText.h"
#include "core/TextCleanup.h"
#include "library/databases/RemovableDB.h"
#include "library/expressions/ExpressionEvaluation.h"
#include "library/expressions/FileColumn.h"
#include "library/fields/LibraryField.h"
#include "library/organise/FileColumnFactory.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "system/files/PathText.h"
#include "system/modules/FieldNames.h"

namespace {

// Day, month and year have no case of their own in SetFixedFormValue and reach WriteDate through
// its default branch, so a new form without a case there would be written as a date.
enum EFixedForm : int {
    eFormAlbumArtist,
    eFormDay,
    eFormMonth,
    eFormYear,
    eFormVolume,
    eFormFileName,
    eFormFilePath,
};

// Compared with the whole expression text, data type suffix included: FormatDate(Year) without its
// suffix finds no entry here.
constexpr std::pair<const char16_t*, EFixedForm> kFixedForms[] = {
    {u"AlbumArtist()", eFormAlbumArtist},
    {u"FormatDate(Day)&DataType=[Number]", eFormDay},
    {u"FormatDate(Month)&DataType=[Month]", eFormMonth},
    {u"FormatDate(Year)&DataType=[Number]", eFormYear},
    {u"FileVolume()", eFormVolume},
    {u"FileName()", eFormFileName},
    {u"FilePath()&DataType=[Path]", eFormFilePath},
};

constexpr char16_t kSeparator = u'/';

int WriteAlbumArtist(CMediaFile& file, const CWString& strValue)
{
    // Reported as written but not stored, so the placeholder doesn't become an artist name.
    if (strValue == u"(Multiple Artists)")
        return 1;
    // The album artist field takes the value when it is already filled or the file belongs to a
    // mix album; otherwise the artist field is changed.
    const bool bAlbumArtist = !file.IsFieldEmpty(kFieldAlbumArtist) || file.GetNumber(kFieldMixAlbum) != 0.0;
    return file.SetString(bAlbumArtist ? kFieldAlbumArtist : kFieldArtist, strValue, true) ? 1 : 0;
}

// nPart 0 sets the day, 1 the month (the date rules of the day, month and year forms).
bool SetDatePart(CDateTime& date, int nPart, int nValue)
{
    SSystemTime st;
    const bool bValid = DateToSystemTime(date, true, st);
    // Zero clears the part by falling back to the year alone: day 0 on 15 March 2004 gives 1
    // January 2004, so the month goes too. Without a year the whole date becomes 0.
    if (nValue == 0) {
        if (st.m_nYear == 0) {
            date = 0.0;
            return true;
        }
        return date.SetParts(st.m_nYear, 1, 1);
    }
    // With no usable date to edit, the other parts come from 1 January of the current local year:
    // month 5 gives 1 May of this year.
    if (!bValid) {
        st = SSystemTime();
        st.m_nYear = GetLocalTimeAsDate().GetYear();
        st.m_nMonth = 1;
        st.m_nDay = 1;
    }
    (nPart == 0 ? st.m_nDay : st.m_nMonth) = nValue;
    return date.SetParts(st.m_nYear, st.m_nMonth, st.m_nDay, st.m_nHour, st.m_nMinute, st.m_nSecond);
}

// Keeps the month, day and time of a usable date, else starts at 1 January. Year 0 clears the
// whole date, unlike a day or month of 0, which keeps the year.
bool SetDateYear(CDateTime& date, int nYear)
{
    if (nYear == 0) {
        date = 0.0;
        return true;
    }
    SSystemTime st;
    if (!DateToSystemTime(date, true, st))
        return date.SetParts(nYear, 1, 1);
    return date.SetParts(nYear, st.m_nMonth, st.m_nDay, st.m_nHour, st.m_nMinute, st.m_nSecond);
}

int WriteDate(CMediaFile& file, EFixedForm eForm, const CWString& strValue)
{
    CDateTime date(TextToDouble(file.GetString(kFieldDate, kValueStored)));
    bool bOk = false;
    switch (eForm) {
    case eFormDay:
        bOk = SetDatePart(date, 0, ReadExpressionInt(strValue.View()));
        break;
    case eFormMonth: {
        // Month names are tried first; 0 means the text was no name and is then read as a number.
        const int nMonth = ParseMonthName(strValue);
        bOk = SetDatePart(date, 1, nMonth != 0 ? nMonth : ReadExpressionInt(strValue.View()));
        break;
    }
    default:
        bOk = SetDateYear(date, ParseYear(strValue));
        break;
    }
    // A day or month that names no date leaves the record as it was.
    if (!bOk)
        return 0;
    return file.SetDateTime(kFieldDate, date, false) ? 1 : 0;
}

// The name is stored under the volume's serial number, parsed from the stored path, and not in the
// file's record. A path without a serial changes nothing and still returns 1.
int WriteVolumeName(CMediaFile& file, const CWString& strValue)
{
    HVDB* pDatabase = file.GetDatabase();
    const uint32_t nSerial = CRemovableDB::ParseVolumeId(file.GetString(kFieldFilename, kValueStored));
    if (pDatabase && nSerial != 0)
        pDatabase->GetRMDB()->SetVolumeName(nSerial, strValue);
    return 1;
}

int WriteFileName(CMediaFile& file, const CWString& strValue)
{
    // A name edit renames in place: an empty name or one with a folder in it is refused.
    if (strValue.IsEmpty() || strValue.Find(kSeparator) >= 0)
        return 0;
    // The parts are joined directly, so the folder must keep its trailing slash: /music/ and b.mp3
    // give /music/b.mp3.
    const CWString strFolder = GetPathFolder(file.GetString(kFieldFilename, kValueStored), kSeparator);
    return file.SetString(kFieldFilename, strFolder + strValue, true) ? 1 : 0;
}

int WriteFilePath(CMediaFile& file, const CWString& strValue)
{
    const CWString strFilename = file.GetString(kFieldFilename, kValueStored);
    // A path in volume id form stays as it is and the edit counts as handled, even for an empty
    // value, because this test comes first.
    if (IsVolumeIdPath(strFilename, kSeparator))
        return 1;
    // An empty folder would leave a bare, relative file name.
    if (strValue.IsEmpty())
        return 0;
    CWString strPath = strValue;
    if (strPath[strPath.GetLength() - 1] != kSeparator)
        strPath += kSeparator;
    return file.SetString(kFieldFilename, strPath + GetPathFileName(strFilename, kSeparator), true) ? 1 : 0;
}

} // namespace

int CExpression::SetValue(bool bTestOnly, const CWString& strValue, CMediaFile* pFile, SMediaInfoEntry* pEntry)
{
    int nCalls = 0;
    for (const ExpressionToken& token : m_aProgram)
        nCalls += token.nKind == ExpressionToken::eCall ? 1 : 0;
    const ExpressionToken* pLast = m_aProgram.IsEmpty() ? nullptr : &m_aProgram[m_aProgram.GetCount() - 1];
    // One counted call implies a program that isn't empty, so the count test must stay ahead of
    // the use of pLast.
    if (nCalls == 1 && pLast->nKind == ExpressionToken::eCall && pLast->nFunction == eFunctionField) {
        const ExpressionToken& last = *pLast;
        // Binding supplies pBoundField, whose name selects the column that does the write. A field
        // reference returns from this block in either case, so a refused write doesn't go on to
        // the fixed forms.
        BindFields();
        int nResult = 0;
        CFileColumnFactory* pFactory = m_pDatabase ? m_pDatabase->GetColumnFactory() : nullptr;
        if (last.pBoundField && pFactory) {
            if (std::unique_ptr<CFileColumn> pColumn = pFactory->CreateFieldColumn(last.pBoundField->m_strName))
                nResult = pColumn->SetValue(bTestOnly, strValue, pFile, pEntry);
        }
        UnbindFields();
        return nResult;
    }
    bool bMatched = false;
    const int nResult = SetFixedFormValue(bTestOnly || !pFile, strValue, pFile, bMatched);
    return bMatched ? nResult : 0;
}

int CExpression::SetFixedFormValue(bool bTestOnly, const CWString& strValue, CMediaFile* pFile, bool& bMatched)
{
    bMatched = false;
    for (const auto& [pszText, eForm] : kFixedForms) {
        if (m_strText != pszText)
            continue;
        // Set before the write, so the caller can tell a refused write from a text without a fixed
        // form, though both return 0.
        bMatched = true;
        if (bTestOnly || !pFile)
            return 1;
        switch (eForm) {
        case eFormAlbumArtist:
            return WriteAlbumArtist(*pFile, strValue);
        case eFormVolume:
            return WriteVolumeName(*pFile, strValue);
        case eFormFileName:
            return WriteFileName(*pFile, strValue);
        case eFormFilePath:
            return WriteFilePath(*pFile, strValue);
        default:
            return WriteDate(*pFile, eForm, strValue);
        }
    }
    return 0;
}
