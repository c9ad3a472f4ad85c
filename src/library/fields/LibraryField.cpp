/*
 * Keeps the definition of one library field, reads and writes its entry in the FIELDS section, and
 * turns raw stored values into the text shown to the user. Definitions arrive through the long
 * constructor, Load or CopyFrom; UpdateDerived then computes the marks that GetValueKind relies
 * on. Two members are made on demand: the compiled expression of a calculated field, in
 * GetExpression, and the column store, in GetDataHolder. Both are dropped by CopyFrom, so pointers
 * obtained from those two methods do not survive a change of definition.
 */
#include "library/fields/LibraryField.h"

#include <cassert>
#include <cmath>
#include <cstdint>

#include "core/Calendar.h"
#include "core/DateTime.h"
#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "core/TextCleanup.h"
#include "core/TextFormat.h"
#include "library/databases/RemovableDB.h"
#include "library/expressions/Expression.h"
#include "library/root/HVDB.h"
#include "library/storage/ContainerFile.h"
#include "library/storage/DataHolder.h"
#include "system/modules/FieldNames.h"
#include "system/modules/IToolsStrings.h"
#include "system/tools/Translation.h"

namespace {

// Section versions that first carry an entry's later items.
constexpr int kVersionCalculated = 1002;
constexpr int kVersionAlbumInfo = 1004;
constexpr int kVersionFlags = 1007;
constexpr int kVersionUnits = 1008;
constexpr int kVersionPlural = 1013;
// Version 1000 wrote acceptable values separated by "|".
constexpr int kVersionBarSeparatedValues = 1000;

// A stored entry never has more keywords than this; a larger count means a damaged section.
constexpr int kMaxSearchKeywords = 4096;

constexpr const char16_t* kStorePrefixes[] = {u"Orvelle:", u"Orlenta:", u"Dunmere:", u"Store Field: "};

CWString FormatLocalDate(CDateTime date)
{
    CWString strOut;
    date.FormatLocale(strOut, CWString(), CWString(), CWString(), true);
    return strOut;
}

CWString MakePluralOf(const CWString& strText)
{
    CWString strPlural = strText;
    MakePlural(strPlural);
    return strPlural;
}

// Booleans are stored as whole integers, and any non-zero value reads as true.
bool ReadBool(CMediaFileIOLoad& stream)
{
    return stream.ReadInt() != 0;
}

} // namespace

// FormatNumber has a case for each of these types, so a type added to one belongs in the other as
// well; otherwise its values show as "Unknown Data Type".
bool IsNumericDataType(int nDataType)
{
    switch (nDataType) {
    case TypeInteger:
    case TypeDecimal:
    case TypeTimestamp:
    case TypeDuration:
    case TypeFileSize:
    case TypePercentage:
    case TypeDate:
        return true;
    default:
        return false;
    }
}

// A disc number is a number too: ValueKindDisc differs from ValueKindNumber only for callers that
// ask GetValueKind for it.
bool IsNumberValueKind(int nValueKind)
{
    return nValueKind == ValueKindNumber || nValueKind == ValueKindDisc;
}

// Folds the field's value kinds into the two that the helper side is given here: numbers and discs
// become the number kind, while lists, paths and everything else count as text.
int ToHelperValueKind(int nValueKind)
{
    return IsNumberValueKind(nValueKind) ? eValueKindNumber : eValueKindText;
}

CLibraryField::CLibraryField(HVDB* pDatabase) : m_pDatabase(pDatabase)
{
}

CLibraryField::CLibraryField(HVDB* pDatabase, const CWString& strName, int nDataType, uint32_t nFlags,
                             const CWString& strSearchKeywords, bool bDefaultSearch, bool bSavedInTag, int nEditType,
                             bool bStock, const CWString& strEmptyText, const CWString& strDefaultValue,
                             const CWString& strAcceptableValues, bool bCalculated, const CWString& strExpression,
                             bool bAlbumInfo)
    : m_pDatabase(pDatabase),
      m_nDataType(nDataType),
      m_nEditType(nEditType),
      m_strEmptyText(strEmptyText),
      m_bSavedInTag(bSavedInTag),
      m_bStock(bStock),
      m_bDefaultSearch(bDefaultSearch),
      m_strDefaultValue(strDefaultValue),
      m_strAcceptableValues(strAcceptableValues),
      m_bCalculated(bCalculated),
      m_bAlbumInfo(bAlbumInfo),
      m_nFlags(nFlags),
      m_strName(strName),
      m_strDisplayName(strName),
      m_strDisplayNamePlural(MakePluralOf(strName)),
      m_strExpression(strExpression)
{
    // Empty keyword text must give an empty list, not a list with one empty keyword; "a;b" gives
    // two entries.
    m_aSearchKeywords.Split(strSearchKeywords, u";", false, ESplitEmpty::NoItemForEmptyText);
}

// Goes through CopyFrom so that both ways of copying a definition share one member list. The new
// field has no store yet, so the store teardown at the end of CopyFrom returns at once.
CLibraryField::CLibraryField(const CLibraryField& other) : m_pDatabase(other.m_pDatabase)
{
    CopyFrom(other);
}

CLibraryField::~CLibraryField() = default;

// ---- The FIELDS entry

void CLibraryField::Save(CMediaFileIOSave& stream) const
{
    // The order of the writes is the file format and has to match the reads in Load one for one.
    // Every item is written without a version test, so the section must carry a version of at
    // least 1013, the one from which Load expects the plural name. m_bUnitsWhenEmpty is not part
    // of the entry.
    stream.WriteString(m_strName);
    stream.WriteString(m_strExpression);
    stream.WriteInt(m_nDataType);
    stream.WriteInt(m_aSearchKeywords.GetCount());
    for (const auto& strKeyword : m_aSearchKeywords)
        stream.WriteString(strKeyword);
    stream.WriteString(m_strDisplayName);
    stream.WriteString(m_strEmptyText);
    stream.WriteInt(m_bSavedInTag);
    stream.WriteInt(m_nEditType);
    stream.WriteInt(m_bStock);
    stream.WriteString(m_strDefaultValue);
    stream.WriteString(m_strUnitSingular);
    stream.WriteString(m_strUnitPrefix);
    // Retired and empty, but for a field of an older library that keeps its values in a
    // numbered store file (see CFieldArray::AssignStoreFileName); other readers drop it.
    stream.WriteString(m_strStoreFileName == MakeStoreFileName(m_strName) ? CWString() : m_strStoreFileName);
    stream.WriteString(m_strAcceptableValues);
    stream.WriteInt(m_bDefaultSearch);
    stream.WriteInt(m_bCalculated);
    stream.WriteInt(m_bAlbumInfo);
    // The flags travel as a signed integer; Load casts them back, so a set top bit survives the
    // round trip.
    stream.WriteInt(static_cast<int32_t>(m_nFlags));
    stream.WriteString(m_strUnitPlural);
    stream.WriteString(m_strUnitName);
    stream.WriteInt(m_bShowUnits);
    stream.WriteString(m_strDisplayNamePlural);
}

void CLibraryField::Load(CMediaFileIOLoad& stream, int nSectionVersion)
{
    // Reads in the order of Save. The name has to come first because the check of the store file
    // name further down compares against it.
    m_strName = stream.ReadString();
    m_strExpression = stream.ReadString();
    m_nDataType = stream.ReadInt();
    const int nKeywords = stream.ReadInt();
    // Checked before the loop, so that a damaged count ends the load here instead of reading the
    // following items as keywords.
    if (nKeywords < 0 || nKeywords > kMaxSearchKeywords)
        throw CFileException();
    m_aSearchKeywords.RemoveAll();
    for (int i = 0; i < nKeywords; ++i)
        m_aSearchKeywords.Add(stream.ReadString());
    m_strDisplayName = stream.ReadString();
    m_strEmptyText = stream.ReadString();
    m_bSavedInTag = ReadBool(stream);
    m_nEditType = stream.ReadInt();
    m_bStock = ReadBool(stream);
    m_strDefaultValue = stream.ReadString();
    m_strUnitSingular = stream.ReadString();
    m_strUnitPrefix = stream.ReadString();
    // Read from outside: only the name's own store file or a numbered form of it is taken;
    // otherwise the name gives the file.
    m_strStoreFileName = stream.ReadString();
    if (!IsStoreFileNameOf(m_strStoreFileName, m_strName))
        m_strStoreFileName.Empty();
    m_strAcceptableValues = stream.ReadString();
    m_bDefaultSearch = ReadBool(stream);
    // The version test must stand left of the read: && then skips ReadBool for an older entry,
    // which does not contain the item. Reading it anyway would shift everything after it. An entry
    // of version 1007, for example, has the calculated and album marks and the flags, but no units
    // or plural name.
    m_bCalculated = nSectionVersion >= kVersionCalculated && ReadBool(stream);
    m_bAlbumInfo = nSectionVersion >= kVersionAlbumInfo && ReadBool(stream);
    // Entries from before the flags existed apply to all media.
    m_nFlags = nSectionVersion >= kVersionFlags ? static_cast<uint32_t>(stream.ReadInt()) : FlagAllMedia;
    // Cleared first, so that an entry without these items leaves no values from an earlier content
    // of the object.
    m_strUnitPlural.Empty();
    m_strUnitName.Empty();
    m_bShowUnits = false;
    if (nSectionVersion >= kVersionUnits) {
        m_strUnitPlural = stream.ReadString();
        m_strUnitName = stream.ReadString();
        m_bShowUnits = ReadBool(stream);
    }
    m_strDisplayNamePlural = nSectionVersion >= kVersionPlural ? stream.ReadString() : CWString();

    // Only version 1000 is converted: "Rock|Pop" becomes "Rock;Pop". In later versions a bar is an
    // ordinary character of a value and has to stay.
    if (nSectionVersion == kVersionBarSeparatedValues)
        m_strAcceptableValues.ReplaceChar(u'|', u';');
    FillEmptyDisplayNames();
}

// The display name is filled before the plural, because the plural is made from it. With both
// empty, a field named "Mood" gets the display name "Mood" and the plural of "Mood".
void CLibraryField::FillEmptyDisplayNames()
{
    if (m_strDisplayName.IsEmpty())
        m_strDisplayName = m_strName;
    if (m_strDisplayNamePlural.IsEmpty())
        m_strDisplayNamePlural = MakePluralOf(m_strDisplayName);
}

// ---- Definition

void CLibraryField::SetDisplayNames(const CWString& strDisplay, const CWString& strPlural)
{
    m_strDisplayName = strDisplay;
    // An empty plural is derived from the display name given here, not from the field's name.
    m_strDisplayNamePlural = strPlural.IsEmpty() ? MakePluralOf(strDisplay) : strPlural;
}

void CLibraryField::SetUnits(bool bShowUnits, const CWString& strPrefix, const CWString& strSingular,
                             const CWString& strPlural, const CWString& strUnitName, bool bUnitsWhenEmpty)
{
    m_bShowUnits = bShowUnits;
    m_strUnitPrefix = strPrefix;
    m_strUnitSingular = strSingular;
    m_strUnitPlural = strPlural;
    m_strUnitName = strUnitName;
    m_bUnitsWhenEmpty = bUnitsWhenEmpty;
}

// Copies the definition only. The store file name is not taken over, and m_nMatchMode and
// m_nDerivedMarks keep their old values until UpdateDerived runs again. A member added to the
// definition must be added here too, or copies lose it.
void CLibraryField::CopyFrom(const CLibraryField& definition)
{
    m_pDatabase = definition.m_pDatabase;
    m_strName = definition.m_strName;
    m_strDisplayName = definition.m_strDisplayName;
    m_strDisplayNamePlural = definition.m_strDisplayNamePlural;
    m_nDataType = definition.m_nDataType;
    m_nEditType = definition.m_nEditType;
    m_nFlags = definition.m_nFlags;
    m_strEmptyText = definition.m_strEmptyText;
    m_strDefaultValue = definition.m_strDefaultValue;
    m_strAcceptableValues = definition.m_strAcceptableValues;
    m_strExpression = definition.m_strExpression;
    m_bSavedInTag = definition.m_bSavedInTag;
    m_bStock = definition.m_bStock;
    m_bDefaultSearch = definition.m_bDefaultSearch;
    m_bCalculated = definition.m_bCalculated;
    m_bAlbumInfo = definition.m_bAlbumInfo;
    SetUnits(definition.m_bShowUnits, definition.m_strUnitPrefix, definition.m_strUnitSingular,
             definition.m_strUnitPlural, definition.m_strUnitName, definition.m_bUnitsWhenEmpty);
    m_aSearchKeywords.Copy(definition.m_aSearchKeywords);
    // The store belongs to the old definition (its name may differ): it is made again on next use.
    DestroyDataHolder(true);
    m_pExpression.reset();
}

// Compiles on first use and again whenever the expression text differs from the text last
// compiled, so changing m_strExpression needs no further call. The returned object belongs to the
// field and is replaced by the next compile. Gives null for a field that is not calculated.
CExpression* CLibraryField::GetExpression() const
{
    // A definition outside any library has nothing to read its fields from.
    if (!m_bCalculated || !m_pDatabase)
        return nullptr;
    CScopedLock lock(m_pDatabase->GetLock());
    if (!m_pExpression || m_strCompiledExpression != m_strExpression) {
        m_pExpression = std::make_unique<CExpression>(m_pDatabase, m_strExpression, true);
        m_strCompiledExpression = m_strExpression;
    }
    return m_pExpression.get();
}

void CLibraryField::UpdateDerived()
{
    // Numeric fields, and string fields without a text for empty values, get match mode 0; a list
    // field, or a string field that shows "Unknown" when empty, gets 1.
    const bool bStoredText = IsNumeric() || (m_nDataType == TypeString && m_strEmptyText.IsEmpty());
    m_nMatchMode = bStoredText ? 0 : 1;
    // Bit 0 marks the disc number field, recognised by its exact name; GetValueKind tests this
    // bit.
    m_nDerivedMarks = m_strName == kFieldDiscNumber ? 1 : 0;
    for (const char16_t* pszPrefix : kStorePrefixes) {
        if (m_strName.StartsWith(pszPrefix, ECase::Sensitive))
            m_nFlags |= FlagStoreField;
    }
}

// Edit types not listed are read-only. EditClearOnly lets a value be removed but not typed in.
bool CLibraryField::CanEdit(bool bClearing) const
{
    switch (m_nEditType) {
    case EditStandard:
    case EditLargeValue:
    case EditFilename:
    case EditFiveStars:
        return true;
    case EditClearOnly:
        return bClearing;
    default:
        return false;
    }
}

// ---- Display

CWString CLibraryField::FormatNumber(double dValue, int nOptions) const
{
    // An average of integers keeps one decimal, since truncating would hide it: 3.25 averaged
    // shows a fraction, while without OptionAverage it shows "3".
    switch (m_nDataType) {
    case TypeInteger:
        if (nOptions & OptionAverage)
            return CWString::FormatNew(u"%.1f", dValue);
        return Int64ToText(TruncateToInt64(dValue));
    case TypeDecimal:
        return CWString::FormatNew(u"%.2f", dValue);
    case TypeTimestamp: {
        // The value counts seconds since the Unix epoch in UTC, while CDateTime counts days: 86400
        // gives one day after the epoch. Only then is it moved to local time. TypeDate below
        // already holds a day count and is shown without a zone change.
        CDateTime date(dValue / kSecondsPerDay + CDateTime::kUnixEpochDays);
        date.UtcToLocal();
        return FormatLocalDate(date);
    }
    case TypeDuration:
        return FormatDuration2(TruncateToInt64(dValue), 1);
    case TypeFileSize:
        return FormatByteSize(TruncateToInt64(dValue));
    case TypePercentage:
        // The value is a fraction; adding 0.5 before truncating rounds it, so 0.125 becomes 13.0
        // and shows "13%".
        return Int64ToText(TruncateToInt64(dValue * 100.0 + 0.5)) + u"%";
    case TypeDate:
        return FormatLocalDate(CDateTime(dValue));
    default:
        return Translate(u"Unknown Data Type");
    }
}

CWString CLibraryField::FormatText(const CWString& strText) const
{
    switch (m_nDataType) {
    case TypeString:
    case TypeList:
        return strText;
    case TypePath:
        // A path on a disc shows the disc's name in place of its volume number.
        if (m_pDatabase && IsVolumeIdPath(strText))
            return m_pDatabase->GetRMDB()->GetVolumeNameOfPath(strText) + strText.MidFrom(13);
        return strText;
    case TypeImageFile:
        return strText == u"INTERNAL" ? Translate(u"Inside File") : strText;
    default:
        return Translate(u"Unknown Data Type");
    }
}

// Rewrites strText in place from the stored form to the display form. The low byte of nOptions
// selects the form, and anything but OptionDisplay leaves the text untouched, without units or
// suffix.
void CLibraryField::FormatValue(CWString& strText, int nOptions) const
{
    if ((nOptions & 0xFF) != OptionDisplay)
        return;

    bool bWithUnits = m_bShowUnits || (nOptions & OptionWithUnits);
    bool bSingular = true;
    bool bEmpty = strText.IsEmpty();
    double dValue = 0.0;
    // For numeric fields zero counts as empty, so "0" shows the field's empty text. Text fields
    // keep bSingular true and therefore take the singular unit.
    if (IsNumeric()) {
        dValue = TextToDouble(strText);
        bSingular = dValue == 1.0;
        bEmpty = dValue == 0.0;
    }

    if (bEmpty) {
        strText = Translate(m_strEmptyText);
        // For an empty value this setting alone decides about units; m_bShowUnits and
        // OptionWithUnits no longer matter.
        bWithUnits = m_bUnitsWhenEmpty;
    } else {
        strText = IsNumeric() ? FormatNumber(dValue, nOptions) : FormatText(strText);
    }

    const bool bHasUnits = m_strUnitPrefix.IsNotEmpty() || m_strUnitSingular.IsNotEmpty() ||
                           m_strUnitPlural.IsNotEmpty();
    // The parts are joined without a space, so the unit texts must bring their own: an integer 3
    // with the plural " stars" gives "3 stars".
    if (bWithUnits && bHasUnits)
        strText = m_strUnitPrefix + strText + Translate(bSingular ? m_strUnitSingular : m_strUnitPlural);

    // With both options set, only the average suffix is added. Empty values get the suffix too.
    if (nOptions & OptionAverage)
        strText += Translate(u" avg");
    else if (nOptions & OptionTotal)
        strText += Translate(u" total");
}

int CLibraryField::GetValueKind(bool bDiscKindWanted) const
{
    if (m_bCalculated) {
        const CExpression* pExpression = GetExpression();
        return pExpression ? pExpression->GetValueKind() : ValueKindText;
    }
    // Tested before the general numeric case, which would otherwise report a disc number as a
    // plain number even when the disc kind is wanted.
    if (m_nDerivedMarks & 1)
        return bDiscKindWanted ? ValueKindDisc : ValueKindNumber;
    if (IsNumeric())
        return ValueKindNumber;
    if (m_nDataType == TypePath)
        return ValueKindPath;
    if (m_nDataType == TypeList)
        return ValueKindList;
    return ValueKindText;
}

CWString CLibraryField::GetTranslatedName() const
{
    return Translate(m_strName);
}

CWString CLibraryField::GetDisplayName(bool bTranslate) const
{
    const CWString& strName = m_strDisplayName.IsEmpty() ? m_strName : m_strDisplayName;
    return bTranslate ? Translate(strName) : strName;
}

CWString CLibraryField::GetPluralDisplayName(bool bTranslate) const
{
    // The plural is formed from the untranslated name and then translated as a whole, so the
    // plural rule is not applied to a translated word.
    const CWString strPlural = m_strDisplayNamePlural.IsEmpty() ? MakePluralOf(GetDisplayName(false))
                                                                : m_strDisplayNamePlural;
    return bTranslate ? Translate(strPlural) : strPlural;
}

CWString CLibraryField::GetUnknownValueText(bool bTranslate) const
{
    const CWString strFormat = bTranslate ? Translate(u"Unknown %s") : CWString(u"Unknown %s");
    return CWString::FormatNew(strFormat.GetString(), GetDisplayName(bTranslate));
}

// Accepts both forms, since the text may have been made with or without translation.
bool CLibraryField::IsUnknownValueText(const CWString& strText) const
{
    return strText == GetUnknownValueText(false) || strText == GetUnknownValueText(true);
}

// ---- Column store

CDataHolder* CLibraryField::GetDataHolder()
{
    // The store is made on first use and owned by the field; the pointer is valid until
    // DestroyDataHolder, which CopyFrom also calls.
    assert(m_pDatabase && "a column store needs the field's library");
    if (!m_pDataHolder)
        m_pDataHolder = std::make_unique<CDataHolder>(m_pDatabase, m_strName);
    return m_pDataHolder.get();
}

// Without a store it returns before touching m_pDatabase, so a definition outside any library can
// be copied. bSave is handed to Unload, which must run before the reset while the store still
// exists.
void CLibraryField::DestroyDataHolder(bool bSave)
{
    if (!m_pDataHolder)
        return;
    // A library save's file still on its way would land after the store is dropped, and a
    // store made again would read the file it replaces.
    m_pDatabase->FinishCommitsBehind();
    m_pDataHolder->Unload(bSave);
    m_pDataHolder.reset();
}
