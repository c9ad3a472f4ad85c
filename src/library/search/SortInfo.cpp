/*
 * Keeps an ordered list of owned columns and, beside it, a case-insensitive name map of plain
 * pointers that must not outlive their columns. Columns enter through InsertColumn, which drops
 * null ones, so the readers of both text forms can hand on whatever the database's column factory
 * returned. Emptying the list also clears the array's properties, and with them the random and
 * default orders. For a sort, BeginSort copies the columns' directions into the flags that
 * IsAscending reads, then tells the columns that their use begins; EndSort undoes both.
 */
#include "library/search/SortInfo.h"

#include "library/expressions/FileColumn.h"
#include "library/fields/FieldArray.h"
#include "library/organise/FileColumnFactory.h"
#include "library/root/HVDB.h"
#include "library/search/ParallelSorter.h"
#include "system/modules/FieldNames.h"
#include "system/tools/StringHelper.h"

namespace {

// SaveToString writes this number, while LoadFromString compares the version with 2 and 3
// directly, so a new number here must be added to that check or the array's own text is refused.
constexpr int kColumnArrayTextVersion = 3;
constexpr const char16_t* kSequenceKind = u"Sequence";

class CColumnNameComparator final : public IParallelSortComparator<std::unique_ptr<CFileColumn>> {
public:
    int Compare(const std::unique_ptr<CFileColumn>* pA, const std::unique_ptr<CFileColumn>* pB) override
    {
        const CWString strA = CFileColumn::GetName(pA->get(), false);
        const CWString strB = CFileColumn::GetName(pB->get(), false);
        if (const CStringHelper* pStrings = GetStringHelper())
            return pStrings->CompareNames(strA.View(), strB.View(), -1, 1);
        return strA.CompareNoCase(strB.View());
    }
};

CFileColumnFactory* FactoryOf(HVDB* pDatabase)
{
    return pDatabase ? pDatabase->GetColumnFactory() : nullptr;
}

bool IsSortDescending(const CFileColumn& column)
{
    return column.GetInt(kSortDescending) != 0;
}

bool IsSortKeyword(const CWString& strText, const char16_t* pszWord)
{
    return strText.CompareNoCase(pszWord) == 0 || strText.CompareNoCase(CWString(u"[") + pszWord + u"]") == 0;
}

// False (nPos unchanged) when no whole counted token starts at nPos.
bool ReadToken(const CWString& strText, int& nPos, CWString& strOut)
{
    const int nStart = nPos;
    strOut = strText.ReadCountedToken(nPos);
    return nPos > nStart;
}

// After the version: the columns, then the properties token (which old texts may lack).
bool ReadColumnsAndProperties(CFileColumnArray& columns, const CWString& strText, int& nPos)
{
    const int nCount = strText.ReadCountedInt(nPos, 0);
    CFileColumnFactory* pFactory = FactoryOf(columns.GetDatabase());
    CWString strKind;
    CWString strData;
    for (int i = 0; i < nCount; ++i) {
        // The count comes from stored text: a column whose tokens are missing is damage.
        if (!ReadToken(strText, nPos, strKind) || !ReadToken(strText, nPos, strData))
            return false;
        // Without a factory the two tokens are still consumed, so the position reaches the
        // properties token.
        if (pFactory)
            columns.InsertColumn(-1, pFactory->CreateColumnFromText(strKind, strData), false);
    }
    if (nPos >= strText.GetLength())
        return true;
    CWString strProperties;
    return ReadToken(strText, nPos, strProperties) && columns.LoadFromTextAll(strProperties);
}

} // namespace

// ---- CFileColumnArray

CFileColumnArray::CFileColumnArray(HVDB* pDatabase) : m_pDatabase(pDatabase)
{
}

CFileColumnArray::~CFileColumnArray()
{
    RemoveAllColumns();
}

CFileColumn* CFileColumnArray::GetColumn(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetColumnCount())
        return nullptr;
    return m_aColumns[size_t(nIndex)].get();
}

int CFileColumnArray::InsertColumn(int nIndex, std::unique_ptr<CFileColumn> pColumn, bool bDescending)
{
    if (!pColumn)
        return -1;
    // False leaves a direction the column already has, so loaded and cloned columns can come in
    // with their own.
    if (bDescending)
        pColumn->SetInt(kSortDescending, 1);
    if (nIndex < 0 || nIndex >= GetColumnCount())
        nIndex = GetColumnCount();
    // Indexed before the move, since pColumn is null afterwards. A column already mapped under
    // this name is replaced in the map but stays in the list.
    m_mapNames.SetAt(CFileColumn::GetName(pColumn.get(), false), pColumn.get());
    m_aColumns.insert(m_aColumns.begin() + nIndex, std::move(pColumn));
    return nIndex;
}

bool CFileColumnArray::RemoveColumn(int nIndex)
{
    CFileColumn* pColumn = GetColumn(nIndex);
    if (!pColumn)
        return false;
    // The name is read before the erase, which destroys the column and leaves pColumn dangling.
    const CWString strName = CFileColumn::GetName(pColumn, false);
    const auto* pNode = m_mapNames.Find(strName);
    // The map may point to another column of the same name; then removing this one leaves the map
    // right as it is.
    const bool bWasIndexed = pNode && pNode->m_value == pColumn;
    m_aColumns.erase(m_aColumns.begin() + nIndex);
    // Another column of the same name becomes findable again.
    if (bWasIndexed)
        RebuildNameIndex();
    return true;
}

bool CFileColumnArray::RemoveAllColumns()
{
    for (int i = GetColumnCount() - 1; i >= 0; --i)
        m_aColumns.erase(m_aColumns.begin() + i);
    m_mapNames.RemoveAll();
    RemoveAll();
    return true;
}

int CFileColumnArray::IndexOfColumnName(const CWString& strName) const
{
    const auto* pNode = m_mapNames.Find(strName);
    if (!pNode)
        return -1;
    // The map holds no positions, because inserts and removals shift them, so the pointer is
    // looked up in the list.
    for (int i = 0; i < GetColumnCount(); ++i) {
        if (m_aColumns[size_t(i)].get() == pNode->m_value)
            return i;
    }
    return -1;
}

int CFileColumnArray::IndexOfEqualColumn(const CFileColumn* pColumn) const
{
    if (!pColumn)
        return -1;
    // The direction is a property and so left out of the comparison: a column matches whether it
    // sorts ascending or descending.
    const CWString strWanted = pColumn->SaveToString(false);
    for (int i = 0; i < GetColumnCount(); ++i) {
        if (m_aColumns[size_t(i)]->SaveToString(false) == strWanted)
            return i;
    }
    return -1;
}

void CFileColumnArray::SortColumnsByName()
{
    if (GetColumnCount() < 2)
        return;
    CColumnNameComparator comparator;
    CParallelSorter<std::unique_ptr<CFileColumn>> sorter;
    sorter.SetComparator(&comparator);
    sorter.SetUseWorker(false);
    sorter.Sort(&m_aColumns.front(), &m_aColumns.back());
    // Which of two same-named columns is the later one may have changed.
    RebuildNameIndex();
}

void CFileColumnArray::CopyFrom(const CFileColumnArray* pOther)
{
    if (pOther == this)
        return;
    RemoveAllColumns();
    if (!pOther)
        return;
    m_pDatabase = pOther->m_pDatabase;
    for (const auto& pColumn : pOther->m_aColumns)
        InsertColumn(-1, pColumn->Clone(), false);
    CPropertyObject::CopyFrom(*pOther);
}

CWString CFileColumnArray::SaveToString() const
{
    CWString strText;
    strText.AppendCountedInt(kColumnArrayTextVersion);
    strText.AppendCountedInt(GetColumnCount());
    // Kind before text is the order in which ReadColumnsAndProperties takes them. With no columns
    // the text still holds version, count 0 and properties, so the properties survive.
    for (const auto& pColumn : m_aColumns) {
        strText.AppendCountedToken(pColumn->GetKindName().View());
        strText.AppendCountedToken(pColumn->SaveToString(true).View());
    }
    CWString strProperties;
    SaveToText(strProperties);
    strText.AppendCountedToken(strProperties.View());
    return strText;
}

bool CFileColumnArray::LoadFromString(const CWString& strText, int* pnVersion)
{
    RemoveAllColumns();
    if (strText.IsEmpty()) {
        if (pnVersion)
            *pnVersion = -1;
        return false;
    }
    int nPos = 0;
    const int nVersion = strText.ReadCountedInt(nPos, -1);
    if (pnVersion)
        *pnVersion = nVersion;
    if (nVersion != 2 && nVersion != 3)
        return false;

    // A failed read may have added some columns before it reached the damage, so they are removed:
    // the array ends up either complete or empty.
    if (!ReadColumnsAndProperties(*this, strText, nPos)) {
        RemoveAllColumns();
        return false;
    }
    return true;
}

bool CFileColumnArray::BeginUse()
{
    for (const auto& pColumn : m_aColumns)
        pColumn->BeginUse();
    return true;
}

bool CFileColumnArray::EndUse()
{
    for (const auto& pColumn : m_aColumns)
        pColumn->EndUse();
    return true;
}

void CFileColumnArray::RebuildNameIndex()
{
    m_mapNames.RemoveAll();
    for (const auto& pColumn : m_aColumns)
        m_mapNames.SetAt(CFileColumn::GetName(pColumn.get(), false), pColumn.get());
}

// ---- CSortInfo

void CSortInfo::SetPreset(int nPreset)
{
    // Also clears the random and default properties, which would otherwise win over the preset's
    // columns in GetString. A number without a case leaves the array empty.
    RemoveAllColumns();
    switch (nPreset) {
    case eSortPresetMediaTypeAlbum:
        AddFieldColumn(kFieldMediaType, false);
        [[fallthrough]];
    case eSortPresetAlbum:
        for (const char16_t* pszName :
             {kFieldAlbumArtistAuto, kFieldAlbum, kFieldDiscNumber, kFieldTrackNumber, kFieldName})
            AddFieldColumn(pszName, false);
        break;
    case eSortPresetDate:
        AddFieldColumn(kFieldDate, false);
        AddFieldColumn(kFieldName, false);
        break;
    case eSortPresetName:
        AddFieldColumn(kFieldName, false);
        break;
    case eSortPresetSequence:
        if (CFileColumnFactory* pFactory = FactoryOf(m_pDatabase))
            InsertColumn(-1, pFactory->CreateSequenceColumn(), false);
        break;
    case eSortPresetNewest:
        AddFieldColumn(kFieldDate, true);
        break;
    default:
        break;
    }
}

void CSortInfo::AddFieldColumn(const CWString& strFieldName, bool bDescending)
{
    if (CFileColumnFactory* pFactory = FactoryOf(m_pDatabase))
        InsertColumn(-1, pFactory->CreateFieldColumn(strFieldName), bDescending);
}

void CSortInfo::SetFromString(const CWString& strSortText)
{
    RemoveAllColumns();
    // The two keywords become properties without any columns, and they are tested first so that
    // they are not looked up as field names.
    if (IsSortKeyword(strSortText, u"random")) {
        SetInt(kSortShuffle, 1);
        return;
    }
    if (IsSortKeyword(strSortText, u"default")) {
        SetInt(kSortDefault, 1);
        return;
    }
    CFileColumnFactory* pFactory = FactoryOf(m_pDatabase);
    CFieldArray* pFields = m_pDatabase ? m_pDatabase->GetFieldArray() : nullptr;
    if (!pFactory || !pFields)
        return;

    CWStringArray aPieces;
    aPieces.Split(strSortText.View(), u",", false, ESplitEmpty::Keep);
    for (int i = 0; i < aPieces.GetCount(); ++i) {
        CWString strName = aPieces[i];
        bool bDescending = false;
        // For "[Album]-d" the dash is at index 7, the direction is "d" and the name "[Album]",
        // which the trim below turns into "Album". A d in either case anywhere after the dash
        // means descending.
        if (const int nDash = strName.Find(u'-'); nDash >= 0) {
            const CWString strDirection = strName.MidFrom(nDash + 1);
            bDescending = strDirection.Find(u'd') >= 0 || strDirection.Find(u'D') >= 0;
            strName = strName.Left(nDash);
        }
        strName.TrimSet(u" \t\"[]");

        std::unique_ptr<CFileColumn> pColumn;
        // Field names come first, so "seq" and "sequence" mean the sequence column only where the
        // library has no such field. A name that matches neither leaves the pointer null, and
        // InsertColumn ignores it.
        if (pFields->FindField(strName))
            pColumn = pFactory->CreateFieldColumn(strName);
        else if (strName.CompareNoCase(u"seq") == 0 || strName.CompareNoCase(u"sequence") == 0)
            pColumn = pFactory->CreateSequenceColumn();
        InsertColumn(-1, std::move(pColumn), bDescending);
    }
}

CWString CSortInfo::GetString() const
{
    if (IsShuffle())
        return u"random";
    if (IsDefault())
        return u"default";
    CWStringArray aPieces;
    for (const auto& pColumn : m_aColumns) {
        CWString strPiece;
        if (pColumn->GetKindName() == kSequenceKind) {
            strPiece = u"[Sequence]";
        } else {
            const CWString strName = CFileColumn::GetName(pColumn.get(), true);
            if (strName.IsEmpty())
                continue;
            strPiece = CWString::FormatNew(u"[%s]", strName);
        }
        if (IsSortDescending(*pColumn))
            strPiece += u"-d";
        aPieces.Add(strPiece);
    }
    return aPieces.Join(u",");
}

bool CSortInfo::BeginSort()
{
    // The flags are a snapshot: a direction changed or a column added later is not seen until the
    // next BeginSort, and IsAscending does no range check.
    m_abAscending.clear();
    for (const auto& pColumn : m_aColumns)
        m_abAscending.push_back(!IsSortDescending(*pColumn));
    // The call names the base class because BeginUse is overridden to call BeginSort; unqualified
    // it would recurse without end.
    return CFileColumnArray::BeginUse();
}

bool CSortInfo::EndSort()
{
    m_abAscending.clear();
    return CFileColumnArray::EndUse();
}

void CSortInfo::RemoveInvalidAndDuplicateColumns()
{
    CStringSetNoCase setSeen;
    // The index advances only when a column stays, since a removal moves the next one into its
    // place. Unlike the name index, which favours the later of two same-named columns, this keeps
    // the first: Album, Artist, album becomes Album, Artist.
    for (int i = 0; i < GetColumnCount();) {
        const CFileColumn* pColumn = GetColumn(i);
        const bool bMissingField = pColumn->IsFieldColumn(CWString()) && !pColumn->GetField();
        if (bMissingField || !setSeen.Add(CFileColumn::GetName(pColumn, false)))
            RemoveColumn(i);
        else
            ++i;
    }
}

CWString SortTextFromColumnText(HVDB* pDatabase, const CWString& strColumnText)
{
    CSortInfo sortInfo(pDatabase);
    // The result is not checked: a text that fails to load leaves an empty array, whose sort text
    // is empty.
    sortInfo.LoadFromString(strColumnText);
    return sortInfo.GetString();
}
