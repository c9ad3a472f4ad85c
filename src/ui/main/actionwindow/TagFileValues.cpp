/*
 * Answers the tag panel's questions about a set of files and writes an edited text back. The
 * constructor turns the file keys into record pointers and a media-type mask, and the member
 * functions work on those records. Edit values, the media-type test and the emptiness test share
 * GetCommonValue, whose result per field is kept for the object's lifetime. Evaluate reads a
 * single file directly, but for several it first hands the expression the AggregateValue results.
 * SetFieldValueForFiles stands apart: it looks the records up again by key and does not touch the
 * answers a CTagFileValues has kept.
 */
#include "ui/main/actionwindow/TagFileValues.h"

#include <unordered_map>

#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "library/expressions/Expression.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/fields/ValueChoices.h"
#include "library/root/FieldRef.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/commands/HVCommand.h"
#include "system/tools/Translation.h"

namespace {

constexpr char16_t kMediaTypeField[] = u"Media Type";
constexpr char16_t kReadOnlyField[] = u"Read Only";
// The fields whose aggregate is the files' total.
constexpr const char16_t* kSummedFields[] = {u"Duration", u"File Size", u"Number Plays"};
// SetFieldValueForFiles asks the user above this many changed files.
constexpr int kFieldWriteConfirmThreshold = 100;

struct SMediaTypeBit {
    const char16_t* pszName;
    uint32_t nBit;
};
constexpr SMediaTypeBit kMediaTypeBits[] = {{u"Audio", kMediaTypeAudio},
                                            {u"Image", kMediaTypeImage},
                                            {u"Video", kMediaTypeVideo},
                                            {u"Data", kMediaTypeData},
                                            {u"TV", kMediaTypeTV}};

// An unlisted or empty type gives 0, which leaves the mask unchanged when the constructor ORs it
// in.
uint32_t MediaTypeBit(const CWString& strType)
{
    for (const SMediaTypeBit& type : kMediaTypeBits) {
        if (strType.CompareNoCase(type.pszName) == 0)
            return type.nBit;
    }
    return 0;
}

bool IsSummedField(const CLibraryField& field)
{
    for (const char16_t* pszName : kSummedFields) {
        if (field.m_strName.CompareNoCase(pszName) == 0)
            return true;
    }
    return false;
}

// The "[Name, mode]" references of an expression text: each field with the mode it is read in.
std::unordered_map<std::u16string, int> ReferencedModes(const CWString& strExpression)
{
    // Emplace keeps the first entry, so a field named twice in one expression is read in the mode
    // of its first reference. Names are told apart by case here; FindField resolves them later.
    std::unordered_map<std::u16string, int> mapModes;
    const std::u16string_view sv = strExpression.View();
    size_t nPos = 0;
    while ((nPos = sv.find(u'[', nPos)) != std::u16string_view::npos) {
        const size_t nEnd = sv.find(u']', nPos);
        // An opening bracket without a closing one ends the scan; the references found before it
        // still count.
        if (nEnd == std::u16string_view::npos)
            break;
        // For "[Bitrate, 513]" the inside is "Bitrate, 513": the comma is at 7, so the mode
        // becomes 513 and the name "Bitrate". Without a comma the mode stays kValueDisplay.
        CWString strInside(sv.substr(nPos + 1, nEnd - nPos - 1));
        int nMode = kValueDisplay;
        const int nComma = strInside.Find(u',');
        if (nComma >= 0) {
            CWString strMode = strInside.MidFrom(nComma + 1);
            strMode.Trim();
            nMode = static_cast<int>(TextToDouble(strMode));
            strInside = strInside.Left(nComma);
        }
        strInside.Trim();
        mapModes.emplace(std::u16string(strInside.View()), nMode);
        nPos = nEnd + 1;
    }
    return mapModes;
}

} // namespace

CTagFileValues::CTagFileValues(const CMediaInfoArray& files) : m_files(files)
{
    // The files' own library comes before the current one. With no library or no files the record
    // list stays empty, and the other methods test for that before they use m_pLibrary.
    m_pLibrary = files.GetDatabase() ? files.GetDatabase() : GetHVDB();
    if (!m_pLibrary || files.GetCount() == 0)
        return;
    CScopedLock lock(m_pLibrary->GetLock());
    CMediaFileMap* pMap = m_pLibrary->GetFileMap();
    CLibraryField* pMediaType = m_pLibrary->GetFieldArray()->FindField(kMediaTypeField);
    m_apFiles.reserve(static_cast<size_t>(files.GetCount()));
    CWString strType;
    CWString strLastType;
    uint32_t nLastBit = 0;
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = pMap->GetFileLocked(files.GetKeyAt(i));
        // A key without a record is skipped, so GetCount() can be smaller than the count of
        // GetFiles().
        if (!pFile)
            continue;
        m_apFiles.push_back(pFile);
        if (!pMediaType)
            continue;
        pFile->GetFieldValue(pMediaType, &strType, nullptr, kValueStored);
        // Neighbouring files often share a type, so the bit is looked up again only when the text
        // changes: Audio, Audio, Image takes two lookups, not three. Both start values stand for
        // "no type", so leading files with an empty type add nothing.
        if (strType != strLastType) {
            strLastType = strType;
            nLastBit = MediaTypeBit(strType);
        }
        m_nMediaMask |= nLastBit;
    }
}

CTagFileValues::~CTagFileValues() = default;

CLibraryField* CTagFileValues::FindField(const CWString& strName) const
{
    if (!m_pLibrary || strName.IsEmpty())
        return nullptr;
    CScopedLock lock(m_pLibrary->GetLock());
    return m_pLibrary->GetFieldArray()->FindField(strName);
}

// The field must not be null. Nothing clears the map, so a value changed after the first read is
// not noticed by this object; a fresh one is needed to see it.
const CTagFileValues::SCommonValue& CTagFileValues::GetCommonValue(CLibraryField* pField)
{
    if (!m_spCommon)
        m_spCommon = std::make_unique<CStringMapNoCase<SCommonValue>>();
    if (const auto* pNode = m_spCommon->Find(pField->m_strName))
        return pNode->m_value;
    SCommonValue common;
    if (!m_apFiles.empty()) {
        // The index is 0 even when the values differ, so callers test bVaries before they take
        // file 0 as the holder of the common value.
        common.nFirstIndex = 0;
        CScopedLock lock(m_pLibrary->GetLock());
        CWString strFirst;
        CWString strValue;
        m_apFiles[0]->GetFieldValue(pField, &strFirst, nullptr, kValueStored);
        for (size_t i = 1; i < m_apFiles.size(); ++i) {
            m_apFiles[i]->GetFieldValue(pField, &strValue, nullptr, kValueStored);
            // One difference settles the answer: with Rock, Rock, Jazz, Pop the fourth file is not
            // read.
            if (strValue != strFirst) {
                common.bVaries = true;
                break;
            }
        }
    }
    auto* pNode = m_spCommon->GetOrAdd(pField->m_strName);
    pNode->m_value = common;
    return pNode->m_value;
}

bool CTagFileValues::AnyFileReadOnly()
{
    if (m_nReadOnly < 0) {
        // Set before the search, so a library without the field, or files of which none is
        // read-only, also count as read and are not searched again.
        m_nReadOnly = 0;
        if (CLibraryField* pField = FindField(kReadOnlyField)) {
            CScopedLock lock(m_pLibrary->GetLock());
            CWString strValue;
            for (CMediaFile* pFile : m_apFiles) {
                pFile->GetFieldValue(pField, &strValue, nullptr, kValueStored);
                if (strValue == u"1") {
                    m_nReadOnly = 1;
                    break;
                }
            }
        }
    }
    return m_nReadOnly == 1;
}

SFieldEditValue CTagFileValues::GetEditValue(const CWString& strFieldName, bool bCheckReadOnly)
{
    SFieldEditValue value;
    CLibraryField* pField = FindField(strFieldName);
    if (!pField || m_apFiles.empty())
        return value;
    // The comparison runs on stored texts, while the text shown is read separately in display mode
    // from the file that holds the common value.
    const SCommonValue& common = GetCommonValue(pField);
    if (common.bVaries)
        value.strValue = GetVariesText();
    else
        value.strValue = ReadWithMode(m_apFiles[static_cast<size_t>(common.nFirstIndex)], pField, kValueDisplay);
    value.bEditable = pField->m_nEditType != EditCannotEdit;
    // One new name cannot go to several files.
    if (pField->m_nEditType == EditFilename && m_apFiles.size() > 1) {
        // This replaces the value even when the files agree on it. SetFieldValueForFiles knows the
        // same text and refuses it if it comes back as an edit.
        value.strValue = Translate(kCannotRenameText);
        value.bEditable = false;
    }
    // Comes after the field's own rules, so the files are not searched for the read-only mark when
    // the edit is already ruled out.
    if (bCheckReadOnly && value.bEditable && AnyFileReadOnly())
        value.bEditable = false;
    // The button depends on the edit type alone; it is set even when bEditable has ended up false.
    if (pField->m_nEditType == EditClearOnly)
        value.strButton = Translate(u"Clear");
    else if (pField->m_nEditType == EditLargeValue)
        value.strButton = Translate(u"Edit");
    return value;
}

bool CTagFileValues::AllFilesOfMediaType(const CWString& strMediaType)
{
    CLibraryField* pField = FindField(kMediaTypeField);
    if (!pField || m_apFiles.empty())
        return false;
    const SCommonValue& common = GetCommonValue(pField);
    if (common.bVaries)
        return false;
    CWString strValue;
    CScopedLock lock(m_pLibrary->GetLock());
    m_apFiles[0]->GetFieldValue(pField, &strValue, nullptr, kValueStored);
    return strValue.CompareNoCase(strMediaType) == 0;
}

// Without files or for an unknown field the answer is true, the opposite of AllFilesOfMediaType.
// Differing values mean at least one file has text, so they give false without another read.
bool CTagFileValues::AllFilesEmpty(const CWString& strFieldName)
{
    CLibraryField* pField = FindField(strFieldName);
    if (!pField || m_apFiles.empty())
        return true;
    const SCommonValue& common = GetCommonValue(pField);
    if (common.bVaries)
        return false;
    CWString strValue;
    CScopedLock lock(m_pLibrary->GetLock());
    m_apFiles[0]->GetFieldValue(pField, &strValue, nullptr, kValueStored);
    return strValue.IsEmpty();
}

CWString CTagFileValues::ReadWithMode(CMediaFile* pFile, CLibraryField* pField, int nMode)
{
    // Read through an expression, so a timestamp read as a number becomes a date as it would
    // in the caller's expression.
    CExpression reader(m_pLibrary, CWString::FormatNew(u"[%s, %d]", pField->m_strName, nMode));
    return reader.Evaluate(pFile);
}

// Expects at least one record, as Evaluate makes sure. The summed names are tested first, so for
// them the data type plays no part.
CWString CTagFileValues::AggregateValue(CLibraryField* pField, int nMode)
{
    if (IsSummedField(*pField)) {
        double dTotal = 0;
        {
            CScopedLock lock(m_pLibrary->GetLock());
            for (CMediaFile* pFile : m_apFiles) {
                double dValue = 0;
                pFile->GetFieldValue(pField, nullptr, &dValue, kValueStored);
                dTotal += dValue;
            }
        }
        CWString strTotal;
        // A total of zero goes to FormatValue as an empty text, not as "0". Otherwise durations of
        // 200 and 100 are formatted as one value, 300.
        if (dTotal != 0)
            strTotal.SetDouble(dTotal, -1);
        pField->FormatValue(strTotal, nMode);
        return strTotal;
    }
    if (pField->m_nDataType == TypeTimestamp) {
        CMediaFile* pLatest = nullptr;
        double dLatest = 0;
        {
            CScopedLock lock(m_pLibrary->GetLock());
            for (CMediaFile* pFile : m_apFiles) {
                double dValue = 0;
                pFile->GetFieldValue(pField, nullptr, &dValue, kValueStored);
                // Starting from 0 leaves out files without a positive time; if there is no other,
                // the result is empty. On a tie the earlier file stays. The winner is then read
                // again in the asked mode, because the number compared here is the stored one.
                if (dValue > dLatest) {
                    dLatest = dValue;
                    pLatest = pFile;
                }
            }
        }
        return pLatest ? ReadWithMode(pLatest, pField, nMode) : CWString();
    }
    const SCommonValue& common = GetCommonValue(pField);
    if (common.bVaries || common.nFirstIndex < 0)
        return CWString();
    return ReadWithMode(m_apFiles[static_cast<size_t>(common.nFirstIndex)], pField, nMode);
}

CWString CTagFileValues::Evaluate(const CWString& strExpression)
{
    if (m_apFiles.empty())
        return CWString();
    CExpression expression(m_pLibrary, strExpression);
    if (m_apFiles.size() == 1)
        return expression.Evaluate(m_apFiles[0]);
    for (const auto& [strName, nMode] : ReferencedModes(strExpression)) {
        // The value is set under the field's own name, not the spelling in the expression. A name
        // the library does not know gets no local value.
        if (CLibraryField* pField = FindField(CWString(strName)))
            expression.SetLocalValue(pField->m_strName, AggregateValue(pField, nMode));
    }
    // No file is passed, so the fields take the local values set above. This is why they must be
    // set before this call.
    return expression.Evaluate(nullptr);
}

// The text is taken by value because it may be emptied below. Each refusal returns before the
// change group begins, so a refused edit leaves no group open and posts no command.
bool SetFieldValueForFiles(const CMediaInfoArray& files, const CWString& strFieldName, CWString strText)
{
    HVDB* pLibrary = files.GetDatabase() ? files.GetDatabase() : GetHVDB();
    if (!pLibrary || files.GetCount() == 0 || strText == GetVariesText())
        return false;
    CLibraryField* pField = nullptr;
    {
        CScopedLock lock(pLibrary->GetLock());
        pField = pLibrary->GetFieldArray()->FindField(strFieldName);
    }
    if (!pField)
        return false;
    // The empty value shows as the field's own name: taking it back means empty.
    if (strText == pField->m_strName || strText == pField->GetDisplayName(true))
        strText.Empty();
    // Runs after the field's name has been turned into an empty text; a clear-only field would
    // otherwise refuse its own placeholder as if it were typed text.
    switch (pField->m_nEditType) {
    case EditCannotEdit:
        return false;
    case EditClearOnly:
        if (strText.IsNotEmpty())
            return false;
        break;
    case EditFilename:
        if (strText == Translate(kCannotRenameText))
            return false;
        break;
    default:
        break;
    }
    CMediaFileMap* pMap = pLibrary->GetFileMap();
    // The result is kept so that the confirmation runs only when this call was told it began the
    // group.
    const bool bGroup = pMap->BeginChangeGroup();
    const CFieldRef field(pField->m_strName);
    for (int i = 0; i < files.GetCount(); ++i) {
        // Keys that no longer lead to a record are passed over, and the write goes on with the
        // rest.
        if (CMediaFile* pFile = pMap->GetFile(files.GetKeyAt(i)))
            pFile->SetFromEditValue(field, strText, true);
    }
    if (bGroup)
        pMap->ConfirmChangeGroup(kFieldWriteConfirmThreshold);
    PostHVCommandArgs(HVC_UPDATE_VIEW, 2);
    return true;
}
