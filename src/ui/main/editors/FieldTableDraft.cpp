/*
 * Keeps an editable copy of a field table and later carries the differences over to the library's
 * table. The constructor clones the fields; adding, storing, deleting and reverting then touch the
 * clones and two sets of deleted names. One set shows what is deleted now, the other remembers a
 * deletion even after the name is added again. ApplyTo works from the second set and the clones,
 * removing first and replacing after. Fields are looked up without regard to case, and a new name
 * must also give a store file name that no field in the draft uses.
 */
#include "ui/main/editors/FieldTableDraft.h"

#include "core/TextFormat.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/storage/DataHolder.h"

namespace {

// The program's own pseudo fields (the tag panel's rows) use this prefix.
constexpr char16_t kReservedPrefix[] = u"Special Field:";
// The longest file name the file systems the library lives on take (bytes).
constexpr size_t kMaxStoreFileNameBytes = 255;

bool IsControlCharacter(char16_t ch)
{
    return ch < 0x20 || ch == 0x7F;
}

// The members the dialog edits: unchanged fields keep their loaded stores untouched.
bool SameDefinition(const CLibraryField& a, const CLibraryField& b)
{
    // A member left out here would make a change to that member alone look like no change, and
    // ApplyTo would not carry it over. The keyword arrays are compared as joined text.
    return a.m_strDisplayName == b.m_strDisplayName && a.m_strDisplayNamePlural == b.m_strDisplayNamePlural &&
           a.m_nDataType == b.m_nDataType && a.m_nEditType == b.m_nEditType && a.m_nFlags == b.m_nFlags &&
           a.m_strAcceptableValues == b.m_strAcceptableValues && a.m_strExpression == b.m_strExpression &&
           a.m_bSavedInTag == b.m_bSavedInTag && a.m_bDefaultSearch == b.m_bDefaultSearch &&
           a.m_bCalculated == b.m_bCalculated && a.m_bStock == b.m_bStock && a.m_strEmptyText == b.m_strEmptyText &&
           a.m_strDefaultValue == b.m_strDefaultValue &&
           a.m_aSearchKeywords.Join(u";") == b.m_aSearchKeywords.Join(u";");
}

} // namespace

bool IsAcceptableFieldName(const CWString& strName)
{
    if (strName.IsEmpty() || strName.GetLength() > kMaxFieldNameLength)
        return false;
    for (const char16_t ch : strName.View()) {
        if (ch == u'/' || IsControlCharacter(ch))
            return false;
    }
    if (strName.StartsWith(kReservedPrefix, ECase::Insensitive))
        return false;
    CWString strTrimmed = strName;
    // Names with white space at either end are refused, not repaired; AddField trims before it
    // asks.
    strTrimmed.Trim();
    if (strTrimmed != strName)
        return false;
    // The length check above counts UTF-16 units, this one bytes: 100 characters of three UTF-8
    // bytes each pass the limit of 128 units but need 300 bytes.
    return MakeStoreFileName(strName).ToUtf8().size() <= kMaxStoreFileNameBytes;
}

bool FieldPassesFilter(const CLibraryField& field, int nFilter)
{
    if (nFilter == FieldFilterAll)
        return true;
    // From here on a hidden field passes no filter; only FieldFilterAll, handled above, shows it.
    if (field.HasFlag(FlagHidden))
        return false;
    switch (nFilter) {
    case FieldFilterVisible:
        return true;
    case FieldFilterUser:
        return !field.m_bStock;
    case FieldFilterAudio:
        return field.HasFlag(FlagAudio);
    case FieldFilterImage:
        return field.HasFlag(FlagImage);
    case FieldFilterVideo:
        return field.HasFlag(FlagVideo);
    case FieldFilterData:
        return field.HasFlag(FlagData);
    case FieldFilterTV:
        return field.HasFlag(FlagTV);
    case FieldFilterInTags:
        return field.m_bSavedInTag;
    case FieldFilterNotInTags:
        return !field.m_bSavedInTag;
    case FieldFilterDefaultSearch:
        return field.m_bDefaultSearch;
    default:
        return false;
    }
}

CFieldTableDraft::CFieldTableDraft(const CFieldArray& fields)
{
    m_aFields.reserve(static_cast<size_t>(fields.GetCount()));
    for (int i = 0; i < fields.GetCount(); ++i) {
        auto spCopy = std::make_unique<CLibraryField>(*fields.GetAt(i));
        // The clone belongs to the draft, so it must not point to the library's database.
        spCopy->m_pDatabase = nullptr;
        m_aFields.push_back(std::move(spCopy));
    }
}

CFieldTableDraft::~CFieldTableDraft() = default;

int CFieldTableDraft::FindIndex(const CWString& strName) const
{
    for (size_t i = 0; i < m_aFields.size(); ++i) {
        if (m_aFields[i]->m_strName.CompareNoCase(strName.View()) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

CLibraryField* CFieldTableDraft::FindField(const CWString& strName) const
{
    // The vector holds pointers, so a field found here stays at its address when others are added.
    // Deleting that field from the draft ends it.
    const int nIndex = FindIndex(strName);
    return nIndex < 0 ? nullptr : m_aFields[static_cast<size_t>(nIndex)].get();
}

CWStringArray CFieldTableDraft::ListNames(int nFilter, const CWString& strKeep, bool bForce) const
{
    CWStringArray aNames;
    for (const auto& spField : m_aFields) {
        if (FieldPassesFilter(*spField, nFilter) || (bForce && spField->m_strName.CompareNoCase(strKeep.View()) == 0))
            aNames.Add(spField->m_strName);
    }
    SortStringArray(aNames);
    return aNames;
}

void CFieldTableDraft::StoreField(const CLibraryField& edited)
{
    CLibraryField* pField = FindField(edited.m_strName);
    // An unknown name is ignored. When the caller edited the draft's own object, there is nothing
    // to copy.
    if (!pField || pField == &edited)
        return;
    // Saved around CopyFrom, because the edited object may carry another store file name or none,
    // while this field must stay tied to its own file.
    const CWString strStoreFile = pField->m_strStoreFileName;
    pField->CopyFrom(edited);
    pField->m_pDatabase = nullptr;
    pField->m_strStoreFileName = strStoreFile;
}

bool CFieldTableDraft::GivesAnotherFieldsStoreFile(const CWString& strName) const
{
    const CWString strFileName = MakeStoreFileName(strName);
    return std::any_of(m_aFields.begin(), m_aFields.end(), [&](const auto& spField) {
        // A field with no store file recorded yet is compared by the file name its own name would
        // give.
        const CWString& strOwn = spField->m_strStoreFileName;
        return (strOwn.IsNotEmpty() ? strOwn : MakeStoreFileName(spField->m_strName)).CompareNoCase(strFileName) == 0;
    });
}

CWString CFieldTableDraft::AddField(const CWString& strRequested)
{
    CWString strName = strRequested;
    strName.Trim();
    if (!IsAcceptableFieldName(strName))
        return CWString();
    // Nor may it give another field's store file ("Mix? A" beside "Mix: A").
    while (FindField(strName) || GivesAnotherFieldsStoreFile(strName))
        strName = MakeNextNumberedName(strName);
    // Numbering can make the name longer: one of exactly 128 units may pass the first check and
    // fail this one, and then nothing is added.
    if (!IsAcceptableFieldName(strName))
        return CWString();
    auto spField = std::make_unique<CLibraryField>(nullptr);
    spField->m_strName = strName;
    spField->SetDisplayNames(strName, CWString());
    // Only the set of current deletions forgets the name. m_setPurged keeps it, so ApplyTo still
    // removes the library's old field.
    m_setDeleted.RemoveKey(strName);
    m_aFields.push_back(std::move(spField));
    return strName;
}

bool CFieldTableDraft::DeleteField(const CWString& strName)
{
    const int nIndex = FindIndex(strName);
    if (nIndex < 0 || m_aFields[static_cast<size_t>(nIndex)]->m_bStock)
        return false;
    // The sets record the field's own spelling, as strName may differ from it in case.
    const CWString strOwnName = m_aFields[static_cast<size_t>(nIndex)]->m_strName;
    m_setDeleted.Add(strOwnName);
    m_setPurged.Add(strOwnName);
    m_aFields.erase(m_aFields.begin() + nIndex);
    return true;
}

void CFieldTableDraft::RevertStockFields()
{
    CFieldArray stock(nullptr);
    stock.AddBuiltInFields(MergeNone);
    for (const auto& spField : m_aFields) {
        if (!spField->m_bStock)
            continue;
        // A stock field without a built-in definition of its name stays as it is. The others take
        // the definition but keep their own store file.
        if (const CLibraryField* pDefinition = stock.FindField(spField->m_strName)) {
            const CWString strStoreFile = spField->m_strStoreFileName;
            spField->CopyFrom(*pDefinition);
            spField->m_pDatabase = nullptr;
            spField->m_strStoreFileName = strStoreFile;
        }
    }
}

void CFieldTableDraft::ApplyTo(CFieldArray& library) const
{
    // A name deleted and added again must not find the old store's values under the new field.
    CWStringArray aPurged;
    for (auto position = m_setPurged.GetStartPosition(); !position.IsEnd();)
        aPurged.Add(m_setPurged.GetNextPosition(position)->m_key);
    for (const CWString& strName : aPurged) {
        // A field both added and deleted within the draft has no entry in the library and is
        // skipped; a stock field is left in place.
        const CLibraryField* pOld = library.FindField(strName);
        if (pOld && !pOld->m_bStock)
            library.RemoveField(strName);
    }
    for (const auto& spField : m_aFields) {
        // Suppose "Mood" was deleted and added again: the loop above removed it, so it is not
        // found here and the draft's field goes in as new. With the loops swapped, the removal
        // would take the new field away.
        const CLibraryField* pCurrent = library.FindField(spField->m_strName);
        if (!pCurrent || !SameDefinition(*pCurrent, *spField))
            library.ReplaceField(spField->m_strName, *spField, true);
    }
}
