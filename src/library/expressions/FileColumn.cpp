/*
 * Gives a file list one way to read, sort by, edit and save a column, whether the value comes from
 * a library field, an expression, the list entry or a property of the file. GetSortText fetches
 * the text for its kind of column and passes it through PostProcessValue; GetValues builds on that
 * and splits lists. BeginUse and EndUse bracket a long run of reads: in between, a field column
 * keeps its field pointer and a formula keeps its fields bound. Outside such a run a field column
 * still reads by name, but leaves comparisons undecided. Clones share the database pointer but
 * start unbound and without a compiled expression.
 */
#include "library/expressions/FileColumn.h"

#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "core/StringMaps.h"
#include "library/expressions/Expression.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "system/tools/ProductInfo.h"
#include "system/xml/XmlPropertyHolder.h"

namespace {

constexpr int kSequenceDisplayTextId = 53;
// Ends before the version value, so holders of differing versions are recognised.
constexpr char16_t kValueHolderPrefix[] = u"<XMLPH version=";

// An empty name gives null, which lets Clone construct a field column without a lookup. The lock
// is also taken here when AppendFieldDependencies already holds it, so it must allow re-entry by
// the same thread.
CLibraryField* FindLibraryField(HVDB* pDatabase, const CWString& strName)
{
    if (!pDatabase || strName.IsEmpty())
        return nullptr;
    CScopedLock lock(pDatabase->GetLock());
    return pDatabase->GetFieldArray()->FindField(strName);
}

// Property columns without a title show the property's name.
const CWString& DisplayNameOrName(const CWString& strDisplayName, const CWString& strName)
{
    // Returns a reference to one of the arguments, so both must outlive its use.
    return strDisplayName.IsEmpty() ? strName : strDisplayName;
}

// Appends each field name once, following calculated fields into the fields their
// expressions read; the visited set stops a field that (indirectly) reads itself.
void AppendFieldDependencies(HVDB* pDatabase, const CWStringArray& aFieldNames, CStringSetNoCase& setVisited,
                             CWStringArray& aNames)
{
    if (!pDatabase)
        return;
    for (int i = 0; i < aFieldNames.GetCount(); ++i) {
        const CWString& strName = aFieldNames[i];
        // Tracked apart from aNames: a name the caller had already put in the output still gets
        // its expression followed once.
        if (!setVisited.Add(strName))
            continue;
        if (!aNames.ContainsNoCase(strName))
            aNames.Add(strName);
        CWStringArray aReferenced;
        {
            // Held while the field and its expression are in use, and released before the
            // recursion, which needs only the copied names.
            CScopedLock lock(pDatabase->GetLock());
            CLibraryField* pField = FindLibraryField(pDatabase, strName);
            CExpression* pExpression = pField && pField->m_bCalculated ? pField->GetExpression() : nullptr;
            if (pExpression)
                pExpression->GetReferencedFields(aReferenced);
        }
        AppendFieldDependencies(pDatabase, aReferenced, setVisited, aNames);
    }
}

} // namespace

// ---- CFileColumn

CWString CFileColumn::GetName(const CFileColumn* pColumn, bool bFieldOnly)
{
    // An empty name asks whether this is a field column at all, whichever field it shows.
    if (!pColumn || (bFieldOnly && !pColumn->IsFieldColumn(CWString())))
        return CWString();
    return pColumn->m_strName;
}

CWString CFileColumn::SaveToString(bool bWithProperties) const
{
    CWString strText;
    // LoadFromString reads these parts back in the same order by moving one position along, so
    // both must change together, with a new version number.
    strText.AppendCountedInt(kColumnTextVersion);
    strText.AppendCountedToken(m_strName);
    strText.AppendCountedToken(m_strDisplayName);
    strText.AppendCountedInt(m_nValueKind);
    SaveToText(strText, bWithProperties);
    return strText;
}

bool CFileColumn::LoadFromString(const CWString& strText)
{
    // Cleared before the version test, so a text of another format leaves an empty column of kind
    // 1 and no remains of the earlier one.
    m_strName.Empty();
    m_strDisplayName.Empty();
    m_nValueKind = 1;
    RemoveAll();
    int nPos = 0;
    if (strText.ReadCountedInt(nPos, 0) != kColumnTextVersion)
        return true;
    m_strName = strText.ReadCountedToken(nPos);
    m_strDisplayName = strText.ReadCountedToken(nPos);
    m_nValueKind = strText.ReadCountedInt(nPos, 1);
    // A damaged property text leaves the column without properties.
    static_cast<void>(LoadFromTextAll(strText.MidFrom(nPos)));
    return true;
}

void CFileColumn::GetValues(CWStringArray& aValues, CMediaFile* pFile, const SMediaInfoEntry* pEntry, int nMode)
{
    if (aValues.IsEmpty())
        aValues.SetSize(1);
    GetSortText(aValues[0], pFile, pEntry, nMode);
    if (m_nValueKind != eExpressionKindList) {
        aValues.SetSize(1);
        return;
    }
    // The copy is needed because Split refills the array that holds the source text. "Rock;Pop;"
    // becomes "Rock" and "Pop"; empty parts are dropped.
    const CWString strList = aValues[0];
    aValues.Split(strList, u";", true, ESplitEmpty::DropAll);
    // A file without values still has one (empty) value.
    if (aValues.IsEmpty())
        aValues.Add(CWString());
}

void CFileColumn::GetValuesLocked(CWStringArray& aValues, CMediaFile* pFile, const SMediaInfoEntry* pEntry, int nMode)
{
    // The earlier flag is put back, not simply cleared, so a nested call doesn't end the outer
    // caller's locked state.
    const bool bWasLocked = m_bCallerLocked;
    m_bCallerLocked = true;
    GetValues(aValues, pFile, pEntry, nMode);
    m_bCallerLocked = bWasLocked;
}

bool CFileColumn::CompareFiles(CMediaFile*, CMediaFile*, bool, int*)
{
    return false;
}

int CFileColumn::SetValue(bool, const CWString&, CMediaFile*, SMediaInfoEntry*)
{
    return 0;
}

bool CFileColumn::IsFieldColumn(const CWString&) const
{
    return false;
}

bool CFileColumn::IsPropertyColumn(const CWString&) const
{
    return false;
}

bool CFileColumn::GetDependencies(CWStringArray& aNames)
{
    // Default for columns whose value doesn't come from library fields, such as the sequence and
    // property columns: there are no field names whose change could tell that a cached key is
    // stale.
    aNames.Add(kNotCacheableMarker);
    return true;
}

void CFileColumn::PostProcessValue(CWString& strText, int nMode)
{
    if ((nMode & kColumnModeRaw) != 0 || !strText.StartsWith(kValueHolderPrefix, ECase::Insensitive))
        return;
    const CXmlPropertyHolder holder(strText);
    // The low byte is the mode proper. Sorting prefers the holder's SortData and falls back to
    // Text when that is empty; other modes take Text directly.
    if ((nMode & 0xFF) == kColumnModeSort) {
        strText = holder.Get(u"SortData");
        if (strText.IsNotEmpty())
            return;
    }
    strText = holder.Get(u"Text");
}

// Leaves out the database, which the clone's constructor sets, and the state of a running use: the
// caller-locked flag, a bound field and a compiled expression.
void CFileColumn::CopyColumnTo(CFileColumn& target) const
{
    target.m_strName = m_strName;
    target.m_strDisplayName = m_strDisplayName;
    target.m_nValueKind = m_nValueKind;
    target.m_nUserData = m_nUserData;
    target.CopyFrom(*this);
}

// ---- CFieldColumn

CFieldColumn::CFieldColumn(HVDB* pDatabase, const CWString& strFieldName) : CFileColumn(pDatabase)
{
    // An unknown field leaves the column without a name.
    if (!FindLibraryField(pDatabase, strFieldName))
        return;
    m_strName = strFieldName;
    LookUpField();
}

void CFieldColumn::LookUpField()
{
    CLibraryField* pField = GetField();
    if (!pField)
        return;
    CScopedLock lock(m_pDatabase->GetLock());
    // The field's own spelling replaces the given one. After a load, its display name and value
    // kind also replace the saved ones; if the field no longer exists, the saved ones stay.
    m_strName = pField->m_strName;
    m_strDisplayName = pField->GetDisplayName(true);
    m_nValueKind = pField->GetValueKind(true);
}

bool CFieldColumn::LoadFromString(const CWString& strText)
{
    CFileColumn::LoadFromString(strText);
    LookUpField();
    return true;
}

void CFieldColumn::GetSortText(CWString& strOut, CMediaFile* pFile, const SMediaInfoEntry*, int nMode)
{
    strOut.Empty();
    if (!pFile)
        return;
    // The bound field spares the lookup by name for each file; without BeginUse, or if the field
    // wasn't found, the name is used.
    if (m_pBoundField) {
        CScopedLock lock(pFile->GetDatabase()->GetLock());
        ReadSortTextLocked(*m_pBoundField, *pFile, nMode, strOut);
        return;
    }
    pFile->GetStringInto(m_strName, nMode, strOut);
    PostProcessValue(strOut, nMode);
}

void CFieldColumn::ReadSortTextLocked(CLibraryField& field, CMediaFile& file, int nMode, CWString& strOut)
{
    strOut.Empty();
    file.GetFieldValue(&field, &strOut, nullptr, nMode);
    PostProcessValue(strOut, nMode);
}

bool CFieldColumn::BeginUse()
{
    // The pointer is kept until EndUse, so the two calls must be paired. A calculated field also
    // gets its expression's fields bound.
    m_pBoundField = GetField();
    if (m_pBoundField && m_pBoundField->m_bCalculated) {
        CScopedLock lock(m_pDatabase->GetLock());
        if (CExpression* pExpression = m_pBoundField->GetExpression())
            pExpression->BindFields();
    }
    return true;
}

bool CFieldColumn::EndUse()
{
    if (m_pBoundField && m_pBoundField->m_bCalculated) {
        CScopedLock lock(m_pDatabase->GetLock());
        if (CExpression* pExpression = m_pBoundField->GetExpression())
            pExpression->UnbindFields();
    }
    // Cleared last, because the pointer is needed to reach the expression that is unbound above.
    m_pBoundField = nullptr;
    return true;
}

bool CFieldColumn::CompareFiles(CMediaFile* pA, CMediaFile* pB, bool bAscending, int* pnResult)
{
    // Only bound number and disc columns are compared by value; for others the caller has to order
    // by other means.
    if (!m_pBoundField || (m_nValueKind != ValueKindNumber && m_nValueKind != ValueKindDisc))
        return false;
    CScopedLock lock(m_pDatabase->GetLock());
    double dA = 0.0;
    double dB = 0.0;
    if (pA)
        pA->GetFieldValue(m_pBoundField, nullptr, &dA, kValueStored);
    if (pB)
        pB->GetFieldValue(m_pBoundField, nullptr, &dB, kValueStored);
    // No disc number means the first disc.
    if (m_nValueKind == ValueKindDisc) {
        dA = dA == 0.0 ? 1.0 : dA;
        dB = dB == 0.0 ? 1.0 : dB;
    }
    // Zero counts as no value, so the pair stays undecided and *pnResult untouched. Disc columns
    // don't stop here for zero: discs 0 and 2 compare as 1 and 2, giving -1 ascending and 1
    // descending.
    if (dA == 0.0 || dB == 0.0)
        return false;
    const int nOrder = dA > dB ? 1 : (dA < dB ? -1 : 0);
    if (pnResult)
        *pnResult = bAscending ? nOrder : -nOrder;
    return true;
}

int CFieldColumn::SetValue(bool bTestOnly, const CWString& strValue, CMediaFile* pFile, SMediaInfoEntry*)
{
    CLibraryField* pField = GetField();
    if (!pField)
        return 0;
    const int nEditType = pField->m_nEditType;
    // Fields of other edit types are refused even in a test, so a test answers whether the column
    // can be edited.
    if (nEditType != EditStandard && nEditType != EditClearOnly && nEditType != EditLargeValue &&
        nEditType != EditFilename && nEditType != EditFiveStars)
        return 0;
    if (bTestOnly || !pFile)
        return 1;
    return pFile->SetFromEditValue(m_strName, strValue, true) ? 1 : 0;
}

bool CFieldColumn::IsFieldColumn(const CWString& strName) const
{
    // An empty name matches whatever field this is, as GetName relies on.
    return strName.IsEmpty() || m_strName.CompareNoCase(strName) == 0;
}

CLibraryField* CFieldColumn::GetField() const
{
    return FindLibraryField(m_pDatabase, m_strName);
}

bool CFieldColumn::GetDependencies(CWStringArray& aNames)
{
    CWStringArray aOwn;
    aOwn.Add(m_strName);
    CStringSetNoCase setVisited;
    AppendFieldDependencies(m_pDatabase, aOwn, setVisited, aNames);
    return true;
}

std::unique_ptr<CFileColumn> CFieldColumn::Clone() const
{
    // The empty name skips the field lookup; CopyColumnTo then supplies the name, display name and
    // kind.
    auto pClone = std::make_unique<CFieldColumn>(m_pDatabase, CWString());
    CopyColumnTo(*pClone);
    return pClone;
}

// ---- CSequenceColumn

CSequenceColumn::CSequenceColumn(HVDB* pDatabase) : CFileColumn(pDatabase)
{
    m_strName = kSequenceColumnName;
    m_strDisplayName = GetProductText(kSequenceDisplayTextId);
    m_nValueKind = ValueKindNumber;
}

void CSequenceColumn::GetSortText(CWString& strOut, CMediaFile*, const SMediaInfoEntry* pEntry, int nMode)
{
    strOut = IntToText(pEntry ? static_cast<int>(pEntry->GetSequence()) : 0);
    PostProcessValue(strOut, nMode);
}

int CSequenceColumn::SetValue(bool bTestOnly, const CWString& strValue, CMediaFile*, SMediaInfoEntry* pEntry)
{
    if (pEntry && !bTestOnly) {
        // Only the sequence bits of the flags are replaced and the others survive. A number too
        // large for the mask loses the bits outside it.
        const uint32_t nSequence = static_cast<uint32_t>(ParseLeadingInt(strValue)) & kEntrySequenceMask;
        pEntry->m_nFlags = (pEntry->m_nFlags & ~kEntrySequenceMask) | nSequence;
    }
    return 1;
}

std::unique_ptr<CFileColumn> CSequenceColumn::Clone() const
{
    auto pClone = std::make_unique<CSequenceColumn>(m_pDatabase);
    CopyColumnTo(*pClone);
    return pClone;
}

// ---- CFormulaColumn

CFormulaColumn::CFormulaColumn(HVDB* pDatabase, const CWString& strExpression, const CWString& strDisplayName)
    : CFileColumn(pDatabase)
{
    m_strName = strExpression;
    m_nValueKind = ParseDataTypeDeclaration(m_strName);
    m_strDisplayName = strDisplayName;
}

// Defined here because unique_ptr needs the complete CExpression to delete it, and the header
// doesn't include Expression.h.
CFormulaColumn::~CFormulaColumn() = default;

CExpression* CFormulaColumn::GetExpression()
{
    if (!m_pExpression)
        m_pExpression = std::make_unique<CExpression>(m_pDatabase, m_strName, true);
    return m_pExpression.get();
}

void CFormulaColumn::SetFormula(const CWString& strDisplayName, const CWString& strExpression)
{
    m_strDisplayName = strDisplayName;
    if (strExpression == m_strName)
        return;
    m_strName = strExpression;
    m_pExpression.reset();
}

bool CFormulaColumn::LoadFromString(const CWString& strText)
{
    // The name is about to be replaced, so the expression compiled from the old one must go; the
    // next use compiles again.
    m_pExpression.reset();
    return CFileColumn::LoadFromString(strText);
}

void CFormulaColumn::GetSortText(CWString& strOut, CMediaFile* pFile, const SMediaInfoEntry* pEntry, int nMode)
{
    // GetValuesLocked sets the flag when its caller already holds the library lock; other calls
    // use the variant for callers without it.
    if (m_bCallerLocked)
        GetExpression()->EvaluateLocked(strOut, pFile, pEntry);
    else
        GetExpression()->Evaluate(strOut, pFile, pEntry);
    PostProcessValue(strOut, nMode);
}

bool CFormulaColumn::BeginUse()
{
    GetExpression()->BindFields();
    return true;
}

bool CFormulaColumn::EndUse()
{
    if (m_pExpression)
        m_pExpression->UnbindFields();
    return true;
}

int CFormulaColumn::SetValue(bool bTestOnly, const CWString& strValue, CMediaFile* pFile, SMediaInfoEntry* pEntry)
{
    return GetExpression()->SetValue(bTestOnly, strValue, pFile, pEntry);
}

bool CFormulaColumn::GetDependencies(CWStringArray& aNames)
{
    // The formula itself is no field, so the list starts with the fields it reads and not with its
    // own name.
    CWStringArray aReferenced;
    GetExpression()->GetReferencedFields(aReferenced);
    CStringSetNoCase setVisited;
    AppendFieldDependencies(m_pDatabase, aReferenced, setVisited, aNames);
    return true;
}

std::unique_ptr<CFileColumn> CFormulaColumn::Clone() const
{
    // The clone compiles its own expression on first use, so bindings aren't shared between the
    // two columns.
    auto pClone = std::make_unique<CFormulaColumn>(m_pDatabase, CWString(), CWString());
    CopyColumnTo(*pClone);
    return pClone;
}

// ---- CFilePropertyColumn

CFilePropertyColumn::CFilePropertyColumn(HVDB* pDatabase, const CWString& strPropertyName,
                                         const CWString& strDisplayName, int nValueKind)
    : CFileColumn(pDatabase)
{
    m_strName = strPropertyName;
    m_strDisplayName = DisplayNameOrName(strDisplayName, strPropertyName);
    m_nValueKind = nValueKind;
}

void CFilePropertyColumn::GetSortText(CWString& strOut, CMediaFile* pFile, const SMediaInfoEntry*, int nMode)
{
    // The qualified call reads the record object's property and not CMediaFile's own GetString,
    // which reads library fields.
    strOut = pFile ? pFile->CPropertyObject::GetString(m_strName) : CWString();
    PostProcessValue(strOut, nMode);
}

int CFilePropertyColumn::SetValue(bool bTestOnly, const CWString& strValue, CMediaFile* pFile, SMediaInfoEntry*)
{
    if (pFile && !bTestOnly)
        pFile->CPropertyObject::SetString(m_strName, strValue, false);
    return 1;
}

bool CFilePropertyColumn::IsPropertyColumn(const CWString& strName) const
{
    return m_strName.CompareNoCase(strName) == 0;
}

std::unique_ptr<CFileColumn> CFilePropertyColumn::Clone() const
{
    auto pClone = std::make_unique<CFilePropertyColumn>(m_pDatabase, CWString(), CWString(), 1);
    CopyColumnTo(*pClone);
    return pClone;
}

// ---- CFileArrayPropertyColumn

CFileArrayPropertyColumn::CFileArrayPropertyColumn(HVDB* pDatabase, const CWString& strPropertyName,
                                                   const CWString& strDisplayName, int nValueKind)
    : CFileColumn(pDatabase)
{
    m_strName = strPropertyName;
    m_strDisplayName = DisplayNameOrName(strDisplayName, strPropertyName);
    m_nValueKind = nValueKind;
}

void CFileArrayPropertyColumn::GetSortText(CWString& strOut, CMediaFile*, const SMediaInfoEntry* pEntry, int nMode)
{
    // Read from the list entry and not the file, so without an entry the text is empty even if a
    // file is given.
    strOut = pEntry ? pEntry->GetValue(m_strName) : CWString();
    PostProcessValue(strOut, nMode);
}

int CFileArrayPropertyColumn::SetValue(bool bTestOnly, const CWString& strValue, CMediaFile*, SMediaInfoEntry* pEntry)
{
    // A test, or a call without an entry, still returns 1: the column counts as writable and
    // nothing is changed.
    if (pEntry && !bTestOnly)
        pEntry->SetValue(m_strName, strValue);
    return 1;
}

bool CFileArrayPropertyColumn::IsPropertyColumn(const CWString& strName) const
{
    return m_strName.CompareNoCase(strName) == 0;
}

std::unique_ptr<CFileColumn> CFileArrayPropertyColumn::Clone() const
{
    auto pClone = std::make_unique<CFileArrayPropertyColumn>(m_pDatabase, CWString(), CWString(), 1);
    CopyColumnTo(*pClone);
    return pClone;
}
