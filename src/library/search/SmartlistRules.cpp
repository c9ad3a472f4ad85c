/*
 * Reads a search text into rules and modifiers for the smartlist rules editor and writes such rows
 * back as a search text. CSmartlistRules tokenizes the search, takes out the modifier words and
 * gives the remaining terms to CGroupReader, which makes one CSmartlistRule per term and stores
 * the parentheses as marks on the first and last rule of a group. Writing goes through
 * SRuleRowText and SModifierRowText, which the Format and Compose functions turn into text.
 * Reading is checked by writing: what does not come back the same is kept as text in a Custom
 * rule. Rows hold translated words for empty values, truth values and units, so reading and
 * writing must use the same translation.
 */
#include "library/search/SmartlistRules.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <string>

#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/search/SearchHelper.h"
#include "library/search/SearchModifiers.h"
#include "library/search/SearchTextUtilities.h"
#include "system/tools/Translation.h"

namespace {

// The marks that are set, in order.
CWString JoinMarks(const char16_t (&achMarks)[3])
{
    // A slot in the middle can be unset, because a group without a connective leaves the slot of
    // its depth at 0. Zeros are therefore skipped and do not end the text.
    CWString strMarks;
    for (const char16_t ch : achMarks) {
        if (ch)
            strMarks += ch;
    }
    return strMarks;
}

// The index is the comparison value, so the order has to follow the eRule constants. ParseField
// also relies on that order: a negated text comparison comes right after its positive form, and
// the four order comparisons form one unbroken range.
constexpr const char16_t* kComparisonNames[kSmartlistComparisonCount] = {
    u"is",
    u"is not",
    u"is true",
    u"is false",
    u"contains",
    u"does not contain",
    u"starts with",
    u"does not start with",
    u"ends with",
    u"does not end with",
    u"is greater than",
    u"is greater than or equal to",
    u"is less than",
    u"is less than or equal to",
    u"is in the range",
    u"is after",
    u"is before",
    u"is in the last",
    u"is not in the last",
    u"is any",
    u"is all",
    u"is not any",
};

// Indexed by the eModify constants in the same way; a new kind needs its name at the matching
// place.
constexpr const char16_t* kModifierNames[kSmartlistModifierCount] = {
    u"No modification",
    u"Limit time to",
    u"Limit size to",
    u"Limit number to",
    u"Limit of device",
    u"Limit percentage to",
    u"Limit (advanced)",
    u"Limit database to",
    u"Mix",
    u"Sequence",
    u"Only duplicates of",
    u"Remove duplicates of",
    u"Expand to full albums",
    u"Sort by",
    u"Shuffle",
};

// Unit letters of ages and times, with their untranslated names.
struct STimeUnitName {
    char16_t m_chLetter;
    const char16_t* m_pszName;
};
// The order is also the order of the units offered. CSmartlistModifier takes entry 1, minutes, as
// the default of a time limit, and RowTextOfRule takes entry 0 for an age without a unit.
constexpr STimeUnitName kTimeUnitNames[] = {
    {u's', u"seconds"}, {u'm', u"minutes"}, {u'h', u"hours"}, {u'd', u"days"}, {u'w', u"weeks"}, {u'y', u"years"},
};

// Scope letters of "~d" in the order they are written.
struct SScopeName {
    char16_t m_chLetter;
    const char16_t* m_pszName;
};
// FormatModifierText walks this table, so the letters of a search can change order: "~d=mt" is
// written back as "~d=tm".
constexpr SScopeName kScopeNames[] = {
    {u't', u"Playing Now"},
    {u'c', u"CD"},
    {u'm', u"Main"},
    {u'e', u"Explorer"},
};
constexpr char16_t kScopeAll[] = u"All";

// Compared with the field name exactly, case included and untranslated.
constexpr std::u16string_view kBooleanFields[] = {u"Complete Album", u"Mix Album", u"Protected", u"Removable"};
constexpr char16_t kPlaylistIDPrefix[] = u"playlistid=";
// Has to equal the number of slots in a rule's m_achOpen and m_achClose, which are indexed up to
// this limit.
constexpr int kMaxMarks = 3;

// Rows hold the untranslated name; the drop-down shows it translated.
bool IsPlaylistsField(const CWString& strField)
{
    return strField == kRuleFieldPlaylists;
}

bool IsDateType(int nType)
{
    return nType == TypeTimestamp || nType == TypeDate;
}

bool IsTextType(int nType)
{
    return nType == TypeString || nType == TypePath;
}

bool IsNumericRuleType(int nType)
{
    // Decides whether FormatRuleTextWith writes an equality as one bare value or as a list in
    // brackets. The range test depends on the order in which the Type constants are declared.
    return (nType >= TypeInteger && nType <= TypePercentage) || nType == TypeDate;
}

CLibraryField* FindLibraryField(HVDB* pDatabase, const CWString& strName)
{
    CFieldArray* pFields = pDatabase ? pDatabase->GetFieldArray() : nullptr;
    if (!pFields || strName.IsEmpty())
        return nullptr;
    CScopedLock lock(pDatabase->GetLock());
    return pFields->FindField(strName);
}

const STimeUnitName* FindTimeUnitByLetter(char16_t ch)
{
    for (const STimeUnitName& unit : kTimeUnitNames) {
        if (unit.m_chLetter == ch)
            return &unit;
    }
    return nullptr;
}

// The condition kind of one value: the raw operator for <, <=, >, >= (ages keep theirs),
// range and equality as the search language reads them.
int ConditionOf(const CWString& strValue, int nItemFlags)
{
    // The two-character operators are tested before their first character alone; the other way
    // round ">=5" would be read as ">" with the value "=5".
    if (strValue.StartsWith(u">=", ECase::Sensitive))
        return eCompareGreaterOrEqual;
    if (strValue.StartsWith(u">", ECase::Sensitive))
        return eCompareGreater;
    if (strValue.StartsWith(u"<=", ECase::Sensitive))
        return eCompareLessOrEqual;
    if (strValue.StartsWith(u"<", ECase::Sensitive))
        return eCompareLess;
    // Only a dash after the first character can make a range.
    if (strValue.Find(u'-', 1) < 0)
        return eCompareEqual;
    // A dash alone proves nothing, as names and dates contain dashes too, so the search's own
    // value parser decides. The test above spares the values without a dash this parse.
    const CSearchValue value(strValue, nItemFlags, 0.0, nullptr);
    return value.m_nComparison == eCompareRange ? eCompareRange : eCompareEqual;
}

CWString StripOperator(const CWString& strValue)
{
    // One of "<", ">", "=", "<=", ">=", "==": a second "<" or ">" belongs to the value.
    int nSkip = 0;
    // Also takes off a leading "=", which ConditionOf reports as plain equality: ">=5", "==5" and
    // "=5" all become "5", while "<<5" becomes "<5".
    if (strValue.GetLength() > 0 && (strValue[0] == u'<' || strValue[0] == u'>' || strValue[0] == u'='))
        ++nSkip;
    if (nSkip == 1 && strValue.GetLength() > 1 && strValue[1] == u'=')
        ++nSkip;
    return strValue.MidFrom(nSkip);
}

// The playlist IDs of "playlistid==12,=40" after the prefix; false when a part is no ID.
bool ParsePlaylistIDs(const CWString& strRest, CDynArray<int>& anIDs)
{
    CWStringArray aParts;
    // Empty parts are kept so that a stray comma, as in "=12,,=40", makes the whole term fail and
    // is not silently dropped.
    aParts.Split(strRest.View(), u",", false, ESplitEmpty::Keep);
    for (CWString strPart : aParts) {
        strPart.TrimLeftSet(u"=");
        if (strPart.IsEmpty() || !std::all_of(strPart.View().begin(), strPart.View().end(),
                                              [](char16_t ch) { return ch >= u'0' && ch <= u'9'; }))
            return false;
        // IDs run to ten digits; a longer number names no playlist.
        const std::string strDigits = strPart.ToUtf8();
        // The length is checked first because std::stoll throws on a number too large for its
        // type. Ten digits fit in a long long but not always in an int: 4294967296 gets through
        // here and is refused by the next test.
        const long long nID = strDigits.size() <= 10 ? std::stoll(strDigits) : -1;
        if (nID < 0 || nID > std::numeric_limits<int>::max())
            return false;
        anIDs.Add(int(nID));
    }
    return anIDs.GetCount() > 0;
}

// Whether a written rule or modifier reads back as the one term it was read from.
bool IsNumberText(const CWString& strText)
{
    // nEnd tells how far the number reached. Only a text read to its end counts, so "128kbps" is
    // no number.
    int nEnd = 0;
    (void)TextToDouble(strText, &nEnd);
    return strText.IsNotEmpty() && nEnd == strText.GetLength();
}

// Digits, and with bLetters ASCII letters, only.
bool IsPlainValue(const CWString& strValue, bool bLetters)
{
    const std::u16string_view sv = strValue.View();
    // Emptiness is tested separately because std::all_of is true for an empty range.
    return !sv.empty() && std::all_of(sv.begin(), sv.end(), [&](char16_t ch) {
        return (ch >= u'0' && ch <= u'9') || (bLetters && ((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z')));
    });
}

bool IsOneToken(const CWString& strText)
{
    CWStringArray aTokens;
    TokenizeSearchText(strText, aTokens);
    // The token must also equal the text, so a text that the tokenizer shortens or changes is
    // refused even when it yields a single token.
    return aTokens.GetCount() == 1 && aTokens[0] == strText;
}

} // namespace

bool IsBooleanRuleField(const CWString& strField)
{
    return std::any_of(std::begin(kBooleanFields), std::end(kBooleanFields),
                       [&strField](std::u16string_view svName) { return strField.View() == svName; });
}

const char16_t* GetComparisonName(int nComparison)
{
    // An index out of range gives an empty text, not null, so the result can be used as a string
    // without a check.
    return nComparison >= 0 && nComparison < kSmartlistComparisonCount ? kComparisonNames[nComparison] : u"";
}

const char16_t* GetModifierName(int nKind)
{
    return nKind >= 0 && nKind < kSmartlistModifierCount ? kModifierNames[nKind] : u"";
}

int FindComparison(const CWString& strShown)
{
    // Compares with the translated names. The -1 for an unknown text is carried into the row,
    // where FormatRuleTextWith writes nothing for a negative comparison.
    for (int i = 0; i < kSmartlistComparisonCount; ++i) {
        if (Translate(kComparisonNames[i]) == strShown)
            return i;
    }
    return -1;
}

int FindModifierKind(const CWString& strShown)
{
    // Compares with the untranslated names, unlike FindComparison. An unknown text becomes the
    // kind that writes no text.
    for (int i = 0; i < kSmartlistModifierCount; ++i) {
        if (strShown == kModifierNames[i])
            return i;
    }
    return eModifyNothing;
}

// ---- CSmartlistRule

CSmartlistRule::CSmartlistRule() = default;

CSmartlistRule::CSmartlistRule(HVDB* pDatabase, const CWString& strTerm) : m_strText(strTerm)
{
    // An empty term is not parsed and leaves the rule with its default members.
    if (m_strText.IsNotEmpty())
        Parse(pDatabase);
}

std::unique_ptr<CSmartlistRule> CSmartlistRule::MakeCustom(const CWString& strText)
{
    auto spRule = std::make_unique<CSmartlistRule>();
    spRule->m_strText = strText;
    spRule->MakeUnrepresentable();
    return spRule;
}

CWString CSmartlistRule::GetOpenMarks() const
{
    return JoinMarks(m_achOpen);
}

CWString CSmartlistRule::GetCloseMarks() const
{
    return JoinMarks(m_achClose);
}

bool CSmartlistRule::ReadsBackAlike(HVDB* pDatabase) const
{
    // The row's text read again gives this row, or confirming the editor would change the search.
    // Words of a text field and whole numbers of a number field write back as they were read.
    const bool bText = IsTextType(m_nFieldType) || m_nFieldType == TypeList;
    const bool bNumber = !bText && !IsDateType(m_nFieldType) && m_strUnits.IsEmpty();
    // A shortcut past the write and read below: values of only letters and digits hold no quote,
    // bracket, dash or operator that could be read differently. "Rock" ends here, "Hip-Hop" takes
    // the long way. Playlists and truth fields are excluded further down because their rows show
    // paths and translated words, not the values of the term.
    const bool bPlain = (bText || bNumber) &&
                        std::all_of(m_aValues.begin(), m_aValues.end(),
                                    [&](const CWString& strValue) { return IsPlainValue(strValue, bText); });
    if (bPlain && m_bRepresentable && !IsPlaylistsField(m_strField) && !IsBooleanRuleField(m_strField))
        return true;
    const SRuleRowText row = RowTextOfRule(*this);
    const CWString strWritten = FormatRuleText(pDatabase, row);
    if (!IsOneToken(strWritten))
        return false;
    // The written text is read with ParseTerm and not through the constructor that takes a term,
    // which would call Parse and this method again without end.
    CSmartlistRule again;
    again.m_strText = strWritten;
    if (!again.ParseTerm(pDatabase))
        return false;
    const SRuleRowText rowAgain = RowTextOfRule(again);
    // The values are joined with a control character so that the single value "a,b" and the two
    // values "a" and "b" do not compare equal.
    return rowAgain.strField == row.strField && rowAgain.nComparison == row.nComparison &&
           rowAgain.aValues.Join(u"\x1") == row.aValues.Join(u"\x1") && rowAgain.strUnitSuffix == row.strUnitSuffix;
}

void CSmartlistRule::MakeUnrepresentable()
{
    // Wipes what a ParseTerm that failed half way has already stored. The text of the term becomes
    // the first value, because that is what FormatRuleTextWith writes for a Custom field. The open
    // and close marks are not touched, so a Custom rule can still begin or end a group.
    m_bRepresentable = 0;
    m_strField = kRuleFieldCustom;
    m_aValues.RemoveAll();
    m_aValues.Add(m_strText);
    m_anPlaylistIDs.RemoveAll();
    m_strUnits.Empty();
    m_nComparison = eRuleIs;
}

void CSmartlistRule::Parse(HVDB* pDatabase)
{
    // ReadsBackAlike needs the members ParseTerm fills, so it runs second and only after a
    // success.
    if (!ParseTerm(pDatabase) || !ReadsBackAlike(pDatabase))
        MakeUnrepresentable();
}

bool CSmartlistRule::ParseTerm(HVDB* pDatabase)
{
    CWString strRest = m_strText;
    // The minus is looked for before the plus. In "+-[Genre]=[a]" the rest is "-[Genre]=[a]",
    // which does not start with a bracket, so the term fails.
    const bool bNot = strRest.StartsWith(u"-", ECase::Sensitive);
    if (bNot)
        strRest = strRest.MidFrom(1);
    const bool bAll = strRest.StartsWith(u"+", ECase::Sensitive);
    if (bAll)
        strRest = strRest.MidFrom(1);
    // Tested before the fields and in this spelling only; other playlist prefixes go on to the
    // field lookup, where a text without a leading bracket fails.
    if (strRest.StartsWith(kPlaylistIDPrefix, ECase::Sensitive))
        return ParsePlaylists(pDatabase, strRest.MidFrom(int(std::u16string_view(kPlaylistIDPrefix).size())), bNot,
                              bAll);
    CFieldArray* pFields = pDatabase ? pDatabase->GetFieldArray() : nullptr;
    CLibraryField* pField = nullptr;
    // Only the bracketed form of a field is accepted, and only when it names a single field, since
    // a row has room for one. Every other term fails here and becomes a Custom rule through Parse.
    if (pFields && strRest.StartsWith(u"[", ECase::Sensitive)) {
        CScopedLock lock(pDatabase->GetLock());
        CDynArray<CLibraryField*> apFields;
        if (pFields->ResolveSearchKeyword(apFields, strRest, false) && apFields.GetCount() == 1)
            pField = apFields[0];
    }
    return pField && ParseField(*pField, strRest, bNot, bAll);
}

bool CSmartlistRule::ParsePlaylists(HVDB* pDatabase, const CWString& strRest, bool bNot, bool bAll)
{
    CPlaylistsExDB* pPlaylists = pDatabase ? pDatabase->GetPLDB() : nullptr;
    CDynArray<int> anIDs;
    // No comparison stands for both signs together, so such a term is refused.
    if (!pPlaylists || (bNot && bAll) || !ParsePlaylistIDs(strRest, anIDs))
        return false;
    m_strField = kRuleFieldPlaylists;
    m_nComparison = bAll ? eRuleIsAll : (bNot ? eRuleIsNotAny : eRuleIsAny);
    for (const int nID : anIDs) {
        const CWString strPath = pPlaylists->GetPlaylistPath(nID);
        // One ID without a path fails the whole term. Leaving that ID out would give a row that
        // selects other playlists than the search did.
        if (strPath.IsEmpty())
            return false;
        m_aValues.Add(strPath);
        // Runs parallel to m_aValues: the entry at an index is the ID of the path at that index.
        // PlaylistsRuleText pairs them by position.
        m_anPlaylistIDs.Add(nID);
    }
    return true;
}

bool CSmartlistRule::ParseField(CLibraryField& field, const CWString& strRest, bool bNot, bool bAll)
{
    m_strField = field.m_strName;
    m_nFieldType = field.m_nDataType;
    CWStringArray aValues;
    CDynArray<int> anFlags;
    // Splits the rest at its commas; anFlags holds one entry per value and tells which brackets
    // enclosed it. The two lists are read with the same index below.
    SplitSearchValues(strRest, aValues, &anFlags, u',');
    if (aValues.GetCount() == 0)
        return false;
    const int nType = m_nFieldType;
    // The first value decides the comparison. Further values are checked against it later or
    // refused, depending on the type.
    const int nCondition = ConditionOf(aValues[0], anFlags[0]);
    const bool bBothAnchors = (anFlags[0] & (kValueOpenBracket | kValueCloseBracket)) ==
                              (kValueOpenBracket | kValueCloseBracket);
    switch (nCondition) {
    case eCompareRange:
        // The rows have no "is not in the range".
        if (nType == TypeString || aValues.GetCount() != 1 || anFlags[0] != 0 || bNot)
            return false;
        m_nComparison = eRuleInRange;
        break;
    case eCompareGreater:
        // The rows have no negated order, so a minus is turned into the opposite comparison:
        // "-[Track Number]=>5" becomes "is less than or equal to" with the value 5.
        m_nComparison = bNot ? eRuleLessOrEqual : eRuleGreater;
        break;
    case eCompareGreaterOrEqual:
        m_nComparison = bNot ? eRuleLess : eRuleGreaterOrEqual;
        break;
    case eCompareLess:
        m_nComparison = bNot ? eRuleGreaterOrEqual : eRuleLess;
        break;
    case eCompareLessOrEqual:
        m_nComparison = bNot ? eRuleGreater : eRuleLessOrEqual;
        break;
    default:
        if (IsTextType(nType)) {
            const bool bOpen = (anFlags[0] & kValueOpenBracket) != 0;
            const bool bClose = (anFlags[0] & kValueCloseBracket) != 0;
            // The brackets anchor the text at its ends: [abc] is equality, an opening bracket
            // alone means "starts with", a closing one alone "ends with", and no bracket
            // "contains".
            m_nComparison = bOpen && bClose ? eRuleIs
                            : bOpen         ? eRuleStartsWith
                            : bClose        ? eRuleEndsWith
                                            : eRuleContains;
            // Works because each negated text comparison directly follows its positive form, for
            // example eRuleIsNot after eRuleIs.
            if (bNot)
                ++m_nComparison;
        } else if (nType == TypeList) {
            // A list field is chosen from by "any" and "all"; the plus sign has a meaning for this
            // type only.
            m_nComparison = bAll ? eRuleIsAll : (bNot ? eRuleIsNotAny : eRuleIsAny);
        } else {
            m_nComparison = bNot ? eRuleIsNot : eRuleIs;
        }
        break;
    }
    // A sign the rows cannot show.
    if (bAll && m_nComparison != eRuleIsAll)
        return false;
    // Reached with both signs only for a list field, where the plus has already been taken as "is
    // all" and the minus would be lost.
    if (bNot && bAll)
        return false;

    if (IsTextType(nType) || nType == TypeList) {
        // OfferedComparisons has no order or range for texts and lists, so a term like
        // "[Artist]=>m" cannot be shown in a row.
        if (nCondition != eCompareEqual)
            return false;
        for (int i = 1; i < aValues.GetCount(); ++i) {
            if (ConditionOf(aValues[i], anFlags[i]) != eCompareEqual)
                return false;
        }
        // Several values are accepted only when each one has both brackets, the form
        // FormatValueList writes. "[Artist]=[a],[b]" passes, "[Artist]=a,b" is refused.
        const bool bExact = std::all_of(anFlags.begin(), anFlags.end(), [](int nFlags) {
            return (nFlags & (kValueOpenBracket | kValueCloseBracket)) == (kValueOpenBracket | kValueCloseBracket);
        });
        if (aValues.GetCount() > 1 && !bExact)
            return false;
        // An empty value with one anchor matches every text; the rows would write it as empty.
        const int nAnchors = anFlags[0] & (kValueOpenBracket | kValueCloseBracket);
        if (aValues[0].IsEmpty() && nAnchors != 0 && !bBothAnchors)
            return false;
        // A quoted value with a quote of its own inside reads back differently: keep the term.
        if (!bBothAnchors && aValues[0].Find(u'"') >= 0)
            return false;
        m_aValues = aValues;
    } else {
        // A number, date or size takes a single value. For an equality, flags are tolerated only
        // when both brackets are there.
        if (aValues.GetCount() != 1 || (nCondition == eCompareEqual && anFlags[0] != 0 && !bBothAnchors))
            return false;
        const CWString strValue = StripOperator(aValues[0]);
        // An order between a number or a date and a text that is none finds other files once
        // written.
        const bool bOrder = m_nComparison >= eRuleGreater && m_nComparison <= eRuleLessOrEqual;
        // File sizes are left out of this test because their value still carries its unit, as in
        // "5mb"; the block for sizes below checks the number once the unit is off.
        if (bOrder && nType != TypeFileSize &&
            !(IsDateType(nType) ? strValue.IsNotEmpty() && strValue[0] >= u'0' && strValue[0] <= u'9'
                                : IsNumberText(strValue)))
            return false;
        if (m_nComparison == eRuleInRange) {
            // The search starts at the second character, so a leading minus stays with the first
            // number: "-5-10" is split into "-5" and "10".
            const int nDash = strValue.Find(u'-', 1);
            if (nDash < 0)
                return false;
            m_aValues.Add(strValue.Left(nDash));
            m_aValues.Add(strValue.MidFrom(nDash + 1));
        } else {
            m_aValues.Add(strValue);
        }
    }
    const CWString strEmpty = Translate(kRuleEmptyValue);
    // A value typed as the rows' "<empty>" would be written back as no value.
    for (CWString& strValue : m_aValues) {
        if (strValue == strEmpty)
            return false;
        // Rows show an empty value as a translated word. NumericValue and FormatValueList turn
        // that word back into an empty value when the row is written.
        if (strValue.IsEmpty())
            strValue = strEmpty;
    }

    if (IsDateType(nType) && m_aValues[0] != strEmpty) {
        const CWString& strFirst = m_aValues[0];
        // A unit letter counts only with something before it; a value of one character has no
        // unit.
        const STimeUnitName* pUnit = strFirst.GetLength() > 1 ? FindTimeUnitByLetter(strFirst[strFirst.GetLength() - 1])
                                                              : nullptr;
        if (pUnit && m_nComparison >= eRuleGreater && m_nComparison <= eRuleLessOrEqual) {
            // An age is written with a smaller or greater sign: "<7d" becomes "is in the last"
            // with the value 7 and the unit days, ">7d" becomes "is not in the last". The test
            // relies on eRuleLess coming after the two greater comparisons.
            m_nComparison = m_nComparison >= eRuleLess ? eRuleInLast : eRuleNotInLast;
            m_strUnits = Translate(pUnit->m_pszName);
            m_aValues[0] = strFirst.Left(strFirst.GetLength() - 1);
        } else if (m_nComparison == eRuleGreater || m_nComparison == eRuleGreaterOrEqual) {
            // Dates are offered only "is after" and "is before", so an order that includes the day
            // itself has no row. The same holds for eRuleLessOrEqual below.
            if (m_nComparison == eRuleGreaterOrEqual)
                return false;
            m_nComparison = eRuleAfter;
        } else if (m_nComparison == eRuleLess || m_nComparison == eRuleLessOrEqual) {
            if (m_nComparison == eRuleLessOrEqual)
                return false;
            m_nComparison = eRuleBefore;
        } else if (pUnit) {
            // A unit letter is understood only together with an order; an equality or range such
            // as "7d" would lose its meaning as a date row.
            return false;
        }
    }
    if (nType == TypeFileSize) {
        // A size without unit is in bytes, which the rows cannot show: every value needs one.
        const CWString strSuffix = m_aValues[m_aValues.GetCount() - 1].Right(2);
        const bool bMegabytes = strSuffix.CompareNoCase(u"mb") == 0;
        if (!bMegabytes && strSuffix.CompareNoCase(u"gb") != 0)
            return false;
        for (CWString& strValue : m_aValues) {
            if (strValue.Right(2).CompareNoCase(strSuffix) != 0)
                return false;
            strValue = strValue.Left(strValue.GetLength() - 2);
            if (!IsNumberText(strValue))
                return false;
        }
        m_strUnits = Translate(bMegabytes ? u"MB" : u"GB");
    }
    if (IsBooleanRuleField(m_strField)) {
        if (m_nComparison != eRuleIs && m_nComparison != eRuleIsNot)
            return false;
        // Only 1 and 0 have a word in the row; any other number fails the term.
        const bool bTrue = m_aValues[0] == u"1";
        if (!bTrue && m_aValues[0] != u"0")
            return false;
        // The negation is folded into the value, because a truth field offers no comparison except
        // "is": "-[Protected]=1" becomes "is" with False.
        m_aValues[0] = Translate((bTrue != bNot) ? u"True" : u"False");
        m_nComparison = eRuleIs;
    }
    return true;
}

// ---- CSmartlistModifier

CSmartlistModifier::CSmartlistModifier(const CSearchModifier& modifier)
{
    CWString strValue = modifier.m_strText;
    int nKind = eModifyNothing;
    switch (modifier.m_nType) {
    case eModifierCount:
        nKind = eModifyLimitNumber;
        break;
    case eModifierTime:
        nKind = eModifyLimitTime;
        break;
    case eModifierSize:
        nKind = eModifyLimitSize;
        break;
    case eModifierPercent:
        nKind = eModifyLimitPercentage;
        break;
    case eModifierAlbums:
        nKind = eModifyExpandAlbums;
        break;
    case eModifierSort:
        // Sorting at random has a kind of its own without a value; every other sort keeps its text
        // as the value.
        nKind = strValue.CompareNoCase(u"Random") == 0 ? eModifyShuffle : eModifySortBy;
        break;
    case eModifierNoDuplicates:
        nKind = eModifyRemoveDuplicates;
        break;
    case eModifierDuplicates:
        nKind = eModifyOnlyDuplicates;
        break;
    case eModifierSequence:
        nKind = eModifySequence;
        break;
    case eModifierLimit:
        nKind = eModifyLimitAdvanced;
        break;
    case eModifierMix:
        nKind = eModifyMix;
        break;
    case eModifierFill:
        nKind = eModifyLimitDevice;
        // The brackets are taken off here and put back by FormatModifierText, so the row shows the
        // bare device name.
        strValue.TrimSet(u"[]");
        break;
    // An unknown type stays eModifyNothing, which has no value and writes no text.
    default:
        break;
    }
    // Has to run before the values are stored, as it sets m_bHasValue and m_nValueKind, on which
    // the lines below depend.
    SetKind(nKind);
    if (!m_bHasValue)
        return;
    if (m_nValueKind == kModifierValueList) {
        SplitSearchValues(strValue, m_aValues, nullptr, u',');
    } else {
        m_aValues.Add(strValue);
    }
    if (nKind == eModifyLimitTime) {
        const STimeUnitName* pUnit = strValue.IsNotEmpty() ? FindTimeUnitByLetter(strValue[strValue.GetLength() - 1])
                                                           : nullptr;
        // A time without a unit letter counts as minutes: "90s" gives 90 with seconds, "60" gives
        // 60 with minutes and is written back as "60m".
        m_strUnits = Translate(pUnit ? pUnit->m_pszName : u"minutes");
        if (pUnit)
            m_aValues[0] = strValue.Left(strValue.GetLength() - 1);
    } else {
        // The remaining kinds have at most one unit. It is a label next to the value and is not
        // written.
        const CWStringArray aUnits = GetModifierUnits(nKind);
        if (aUnits.GetCount() > 0)
            m_strUnits = aUnits[0];
    }
}

CSmartlistModifier::CSmartlistModifier(int nKind, const CWStringArray& aValues)
{
    SetKind(nKind);
    if (m_bHasValue)
        m_aValues = aValues;
    const CWStringArray aUnits = GetModifierUnits(m_nKind);
    // Entry 1 of the time units is minutes, the same default as for a time read without a letter.
    if (aUnits.GetCount() > 0)
        m_strUnits = aUnits[nKind == eModifyLimitTime ? 1 : 0];
}

void CSmartlistModifier::SetKind(int nKind)
{
    // A kind out of range falls back to eModifyNothing, so m_nKind can index the name table.
    m_nKind = nKind >= 0 && nKind < kSmartlistModifierCount ? nKind : eModifyNothing;
    m_bHasValue = !(m_nKind == eModifyNothing || m_nKind == eModifySequence || m_nKind == eModifyExpandAlbums ||
                    m_nKind == eModifyShuffle);
    // The value kind tells how the constructor reads the text: a list is split at its commas, all
    // else stays one value.
    if (m_nKind == eModifyLimitDatabase || m_nKind == eModifyOnlyDuplicates || m_nKind == eModifyRemoveDuplicates)
        m_nValueKind = kModifierValueList;
    else if (m_nKind == eModifyLimitDevice)
        m_nValueKind = kModifierValueDevice;
    else
        m_nValueKind = kModifierValuePlain;
}

// ---- CSmartlistRules

namespace {

// One group open while a search is read.
struct SOpenGroup {
    // 0 until the first connective is read, then "(" for "or" and "[" for "and", the characters
    // used as open marks.
    char16_t m_chKind = 0;
    // The slot this group uses in m_achOpen of its first rule: 0 for the first "(" of an unbroken
    // run, 1 for the next and so on.
    int m_nDepth = 0;
    // The rule that will carry the open mark; null until the first rule after the parenthesis has
    // been read.
    CSmartlistRule* m_pFirstRule = nullptr;
    // Items (rules and groups) inside it, whether a connective waits for the next one, and
    // whether two items stood side by side without one.
    int m_nItems = 0;
    bool m_bConnectivePending = false;
    bool m_bSideBySide = false;
};

// Reads the grouping of the term tokens into marks; false when the marks cannot hold it.
class CGroupReader {
public:
    CGroupReader(HVDB* pDatabase, std::vector<std::unique_ptr<CSmartlistRule>>& aRules)
        : m_pDatabase(pDatabase), m_aRules(aRules)
    {
    }

    // Rules are added to the caller's list as the terms are read and stay there on failure, so
    // ReadRules clears the list when this returns false. A group still open at the end is a
    // failure too.
    bool Read(const CWStringArray& aTerms)
    {
        for (const CWString& strTerm : aTerms) {
            if (!ReadTerm(strTerm))
                return false;
            if (strTerm != u"(")
                m_nOpenRun = 0;
            if (strTerm != u")")
                m_nCloseRun = 0;
        }
        return m_aStack.empty() && !m_bTopConnective;
    }

private:
    bool ReadTerm(const CWString& strTerm)
    {
        if (strTerm == u"(") {
            // The length of a run is limited by the slots of one rule, the nesting as a whole by
            // twelve open groups. AddItem comes last because it changes the group around this one,
            // for which the new group counts as one item.
            if (m_nOpenRun >= kMaxMarks || m_aStack.size() >= size_t(kMaxMarks * 4) || !AddItem())
                return false;
            SOpenGroup group;
            group.m_nDepth = m_nOpenRun++;
            m_aStack.push_back(group);
            return true;
        }
        if (strTerm == u")")
            return CloseGroup();
        const bool bOr = strTerm.CompareNoCase(u"or") == 0;
        if (bOr || strTerm.CompareNoCase(u"and") == 0)
            return AddConnective(bOr ? u'(' : u'[');
        if (!AddItem())
            return false;
        // The rule reads its term at once. A term that fits no row still becomes a rule, a Custom
        // one, and takes part in the grouping.
        m_aRules.push_back(std::make_unique<CSmartlistRule>(m_pDatabase, strTerm));
        CSmartlistRule* pRule = m_aRules.back().get();
        if (!m_aStack.empty()) {
            SOpenGroup& innermost = m_aStack.back();
            // The rule is the first one of each group opened in the run directly before it. In "(a
            // or ((b" three groups are open and the innermost has depth 1, so nFirst is 3 - 1 - 1
            // = 1 and b becomes the first rule of the two inner groups, while the outer one keeps
            // a.
            const int nFirst = int(m_aStack.size()) - 1 - innermost.m_nDepth;
            for (int i = std::max(0, nFirst); i < int(m_aStack.size()); ++i) {
                if (!m_aStack[size_t(i)].m_pFirstRule)
                    m_aStack[size_t(i)].m_pFirstRule = pRule;
            }
        }
        return true;
    }

    // A rule or a group starts inside the innermost group (or at the top).
    bool AddItem()
    {
        // At the top any number of rules and groups may stand side by side; they need no mark.
        if (m_aStack.empty()) {
            m_bTopConnective = false;
            return true;
        }
        SOpenGroup& group = m_aStack.back();
        // Two items without a connective between them: "(a or b c)" is refused because the group
        // already has a kind. "(a b" is only noted, so that a connective coming later can be
        // refused.
        if (group.m_nItems > 0 && !group.m_bConnectivePending) {
            if (group.m_chKind)
                return false;
            group.m_bSideBySide = true;
        }
        if (group.m_nItems == 0 && group.m_bConnectivePending)
            return false;
        ++group.m_nItems;
        group.m_bConnectivePending = false;
        return true;
    }

    bool AddConnective(char16_t chKind)
    {
        // A connective outside parentheses has no group whose marks could hold it, so "a or b"
        // makes the reading fail.
        if (m_aStack.empty()) {
            m_bTopConnective = true;
            return false;
        }
        SOpenGroup& group = m_aStack.back();
        // Refuses a connective at the start of a group, two in a row, one after items that stood
        // side by side, and a change of kind as in "(a or b and c)".
        if (group.m_nItems == 0 || group.m_bConnectivePending || group.m_bSideBySide ||
            (group.m_chKind && group.m_chKind != chKind))
            return false;
        group.m_chKind = chKind;
        group.m_bConnectivePending = true;
        if (group.m_pFirstRule) {
            if (group.m_nDepth >= kMaxMarks)
                return false;
            // The mark can only be set now, as the parenthesis alone does not tell the kind. A
            // further connective of the same kind writes the same mark again.
            group.m_pFirstRule->m_achOpen[group.m_nDepth] = chKind;
        }
        return true;
    }

    bool CloseGroup()
    {
        if (m_aStack.empty() || m_aRules.empty() || m_nCloseRun >= kMaxMarks)
            return false;
        const SOpenGroup group = m_aStack.back();
        m_aStack.pop_back();
        if (group.m_bConnectivePending || group.m_nItems == 0)
            return false;
        // A group without connective only joins by AND: at the top its parentheses may go; inside
        // another group they would be lost. It leaves no mark, as a close mark without an open one
        // would end the group around it.
        if (!group.m_chKind) {
            ++m_nCloseRun;
            // The group has already been taken off the stack, so an empty stack means it stood at
            // the top. "(a)" and a top-level "(a b)" pass, "((a b) or c)" is refused.
            return group.m_nItems == 1 || m_aStack.empty();
        }
        // The close mark goes on the last rule read, one slot per parenthesis of the run,
        // innermost group first. For "((a or b) and c)" a holds "[" and "(", b holds ")" and c
        // holds "]".
        m_aRules.back()->m_achClose[m_nCloseRun++] = group.m_chKind == u'(' ? u')' : u']';
        return true;
    }

    HVDB* m_pDatabase;
    std::vector<std::unique_ptr<CSmartlistRule>>& m_aRules;
    std::vector<SOpenGroup> m_aStack;
    // The lengths of the current unbroken runs of "(" and ")". They give the next free slot on a
    // rule, so Read resets each one as soon as a different term comes.
    int m_nOpenRun = 0;
    int m_nCloseRun = 0;
    bool m_bTopConnective = false;
};

bool IsScopeToken(const CWString& strToken)
{
    // Read for every term: most are no "~" word.
    return strToken.GetLength() >= 2 && strToken[0] == u'~' && strToken.Left(2).CompareNoCase(u"~d") == 0 &&
           strToken.Left(4).CompareNoCase(u"~dup") != 0;
}

CWStringArray ScopeNamesOf(const CWString& strToken)
{
    CWString strLetters = strToken.MidFrom(2);
    strLetters.TrimLeftSet(u"=");
    strLetters.MakeLower();
    CWStringArray aNames;
    // The letter for all scopes outweighs the others: "~d=ma" gives only "All".
    if (strLetters.Find(u'a') >= 0) {
        aNames.Add(Translate(kScopeAll));
        return aNames;
    }
    for (const SScopeName& scope : kScopeNames) {
        // Letters without an entry are ignored, and the names come in the order of the table, not
        // of the search.
        if (strLetters.Find(scope.m_chLetter) >= 0)
            aNames.Add(Translate(scope.m_pszName));
    }
    return aNames;
}

// The terms as one text: a space between two, none inside parentheses.
CWString JoinTerms(const CWStringArray& aTerms)
{
    CWString strText;
    for (int i = 0; i < aTerms.GetCount(); ++i) {
        // The terms "(", "a", "or", "b", ")" are joined to "(a or b)".
        if (i > 0 && aTerms[i - 1] != u"(" && aTerms[i] != u")")
            strText += u' ';
        strText += aTerms[i];
    }
    return strText;
}

} // namespace

CSmartlistRules::CSmartlistRules(HVDB* pDatabase, const CWString& strSearch)
    : m_pDatabase(pDatabase), m_strSearch(strSearch)
{
    Parse();
}

// Stores the text without reading it. Parse uses it for the object it compares with; the other
// constructor would call Parse again from within Parse.
CSmartlistRules::CSmartlistRules(HVDB* pDatabase, const CWString& strSearch, SUnread)
    : m_pDatabase(pDatabase), m_strSearch(strSearch)
{
}

CSmartlistRules::~CSmartlistRules() = default;

std::unique_ptr<CZNSearchHelper> CSmartlistRules::MakeSearchObject() const
{
    // Searches with the text this object was made from, not with a text composed from the rows.
    return std::make_unique<CZNSearchHelper>(m_pDatabase, m_strSearch);
}

void CSmartlistRules::Parse()
{
    const CWStringArray aTerms = ReadModifiersAndTerms();
    ReadRules(aTerms);
    // Rows whose text would read back as other rows (a quote or bracket left open joins the
    // terms or modifiers after it) keep the search as it was written, in one Custom rule.
    // Rules read from the same terms are the same rules: only other terms are read again.
    CSmartlistRules written(m_pDatabase, ComposeSearchText(*this), SUnread{});
    const CWStringArray aWrittenTerms = written.ReadModifiersAndTerms();
    // The form of std::equal with both ends also compares the lengths, so a missing or an extra
    // term counts as a difference.
    const bool bSameTerms = std::equal(aTerms.begin(), aTerms.end(), aWrittenTerms.begin(), aWrittenTerms.end());
    if (!bSameTerms)
        written.ReadRules(aWrittenTerms);
    // The modifiers are always compared; the rules only when the terms differ, since equal terms
    // give equal rules.
    if (HasSameModifiers(written) && (bSameTerms || HasSameRules(written)))
        return;
    // The modifiers go as well, because the Custom rule holds the whole search, modifier words
    // included. Keeping them would write them twice.
    m_aRules.clear();
    m_aModifiers.clear();
    m_aRules.push_back(CSmartlistRule::MakeCustom(m_strSearch));
}

bool CSmartlistRules::HasSameRules(const CSmartlistRules& other) const
{
    const auto sameRule = [](const std::unique_ptr<CSmartlistRule>& spA, const std::unique_ptr<CSmartlistRule>& spB) {
        const SRuleRowText a = RowTextOfRule(*spA);
        const SRuleRowText b = RowTextOfRule(*spB);
        // The marks are part of the comparison because the grouping exists only there. Otherwise
        // the members are those compared in ReadsBackAlike, which looks at one rule alone.
        return a.strField == b.strField && a.nComparison == b.nComparison &&
               a.aValues.Join(u"\x1") == b.aValues.Join(u"\x1") && a.strUnitSuffix == b.strUnitSuffix &&
               a.strOpenMarks == b.strOpenMarks && a.strCloseMarks == b.strCloseMarks;
    };
    return std::equal(m_aRules.begin(), m_aRules.end(), other.m_aRules.begin(), other.m_aRules.end(), sameRule);
}

bool CSmartlistRules::HasSameModifiers(const CSmartlistRules& other) const
{
    const auto sameModifier = [](const std::unique_ptr<CSmartlistModifier>& spA,
                                 const std::unique_ptr<CSmartlistModifier>& spB) {
        // Two modifiers are the same when they write the same text, so differences that are never
        // written, such as a unit that is only a label, do not count.
        return FormatModifierText(RowTextOfModifier(*spA)) == FormatModifierText(RowTextOfModifier(*spB));
    };
    return std::equal(m_aModifiers.begin(), m_aModifiers.end(), other.m_aModifiers.begin(), other.m_aModifiers.end(),
                      sameModifier);
}

CWStringArray CSmartlistRules::ReadModifiersAndTerms()
{
    m_aModifiers.clear();
    CWStringArray aTokens;
    TokenizeSearchText(m_strSearch, aTokens);
    CSearchModifierList modifiers(m_pDatabase);
    CWStringArray aTerms;
    for (const CWString& strToken : aTokens) {
        if (strToken.IsEmpty())
            continue;
        if (IsScopeToken(strToken)) {
            // Scope words are picked out in this first pass, so their rows come before the other
            // modifiers wherever they stood in the search.
            m_aModifiers.push_back(std::make_unique<CSmartlistModifier>(eModifyLimitDatabase, ScopeNamesOf(strToken)));
            continue;
        }
        aTerms.Add(strToken);
    }
    // Each modifier word the search language knows becomes a row when its row writes it back as
    // one word; any other "~" word stays a term.
    for (int i = 0; i < aTerms.GetCount();) {
        if (!aTerms[i].StartsWith(u"~", ECase::Sensitive)) {
            ++i;
            continue;
        }
        // Each word is parsed in a list of its own; that ties the modifier found to the one term
        // that is then removed.
        CWStringArray aWord;
        aWord.Add(aTerms[i]);
        ParseSearchModifiers(modifiers, aWord);
        if (modifiers.GetCount() == 1) {
            auto spModifier = std::make_unique<CSmartlistModifier>(modifiers.GetAt(0));
            if (IsOneToken(FormatModifierText(RowTextOfModifier(*spModifier)))) {
                m_aModifiers.push_back(std::move(spModifier));
                // The next term moves to this index, so the loop goes on without counting up.
                aTerms.RemoveAt(i);
                continue;
            }
        }
        ++i;
    }
    return aTerms;
}

void CSmartlistRules::ReadRules(const CWStringArray& aTerms)
{
    m_aRules.clear();
    CGroupReader reader(m_pDatabase, m_aRules);
    if (!reader.Read(aTerms)) {
        m_aRules.clear();
        // When the grouping fails, the terms become one Custom rule. The modifiers were taken out
        // earlier and keep their rows.
        m_aRules.push_back(CSmartlistRule::MakeCustom(JoinTerms(aTerms)));
    }
}

// ---- Offers

int GetRuleFieldType(HVDB* pDatabase, const CWString& strField)
{
    const CLibraryField* pField = FindLibraryField(pDatabase, strField);
    // -1 stands for a name the library does not know; OfferedComparisons answers it with the full
    // list of comparisons.
    return pField ? pField->m_nDataType : -1;
}

CDynArray<int> GetComparisonKinds(HVDB* pDatabase, const CWString& strField)
{
    return ComparisonKindsOfType(strField, GetRuleFieldType(pDatabase, strField));
}

namespace {

// The comparisons offered for a field, in order; read for every rule written.
std::span<const int> OfferedComparisons(const CWString& strField, int nType)
{
    // The arrays are static, so the returned span stays valid and nothing is allocated. The first
    // entry of each serves as the default when a rule holds a comparison its field does not offer,
    // see RowTextOfRule.
    static constexpr int kBoolean[] = {eRuleIs};
    static constexpr int kChoices[] = {eRuleIsAny, eRuleIsAll, eRuleIsNotAny};
    static constexpr int kNumbers[] = {eRuleIs,   eRuleIsNot,       eRuleGreater, eRuleGreaterOrEqual,
                                       eRuleLess, eRuleLessOrEqual, eRuleInRange};
    static constexpr int kDates[] = {eRuleInLast, eRuleNotInLast, eRuleIs,     eRuleIsNot,
                                     eRuleAfter,  eRuleBefore,    eRuleInRange};
    static constexpr int kTexts[] = {
        eRuleIs,       eRuleIsNot,         eRuleContains, eRuleDoesNotContain, eRuleStartsWith, eRuleDoesNotStartWith,
        eRuleEndsWith, eRuleDoesNotEndWith};
    // Filled at compile time with 0 up to the last comparison, so it follows
    // kSmartlistComparisonCount without any upkeep.
    static constexpr auto kAll = [] {
        std::array<int, kSmartlistComparisonCount> anAll{};
        for (int i = 0; i < kSmartlistComparisonCount; ++i)
            anAll[size_t(i)] = i;
        return anAll;
    }();
    // Truth fields and playlists are recognised by name before the type is looked at, so the type
    // passed for them does not matter.
    if (IsBooleanRuleField(strField))
        return kBoolean;
    if (IsPlaylistsField(strField))
        return kChoices;
    switch (nType) {
    case -1:
        return kAll;
    case TypeInteger:
    case TypeDecimal:
    case TypeDuration:
    case TypeFileSize:
    case TypePercentage:
        return kNumbers;
    case TypeTimestamp:
    case TypeDate:
        return kDates;
    case TypeList:
        return kChoices;
    default:
        return kTexts;
    }
}

} // namespace

CDynArray<int> ComparisonKindsOfType(const CWString& strField, int nType)
{
    CDynArray<int> anKinds;
    for (const int nKind : OfferedComparisons(strField, nType))
        anKinds.Add(nKind);
    return anKinds;
}

namespace {

CWStringArray TranslatedList(std::initializer_list<const char16_t*> apszNames)
{
    CWStringArray aNames;
    for (const char16_t* pszName : apszNames)
        aNames.Add(Translate(pszName));
    return aNames;
}

CWStringArray TimeUnitNames()
{
    CWStringArray aNames;
    for (const STimeUnitName& unit : kTimeUnitNames)
        aNames.Add(Translate(unit.m_pszName));
    return aNames;
}

} // namespace

CWStringArray GetFieldUnits(HVDB* pDatabase, const CWString& strField, int nComparison)
{
    return FieldUnitsOfType(strField, GetRuleFieldType(pDatabase, strField), nComparison);
}

CWStringArray FieldUnitsOfType(const CWString& strField, int nType, int nComparison)
{
    // The names are untranslated and compared exactly. They come before the types because the unit
    // belongs to the field and cannot be told from its type.
    if (strField == u"Rating")
        return TranslatedList({u"stars"});
    if (strField == u"Sample Rate")
        return TranslatedList({u"Hz"});
    if (strField == u"Bitrate")
        return TranslatedList({u"kbps"});
    if (strField == u"Album Gain" || strField == u"Replay Gain")
        return TranslatedList({u"dB"});
    if (strField == u"Height" || strField == u"Width")
        return TranslatedList({u"pixels"});
    // A date has units only when it is compared as an age; "is after" and "is before" take a date
    // itself.
    if (IsDateType(nType) && (nComparison == eRuleInLast || nComparison == eRuleNotInLast))
        return TimeUnitNames();
    // RowTextOfRule takes the first entry when a rule has no unit, so a size without one is
    // written in MB.
    if (nType == TypeFileSize)
        return TranslatedList({u"MB", u"GB"});
    if (nType == TypePercentage)
        return TranslatedList({u"%"});
    return CWStringArray();
}

CWStringArray GetModifierUnits(int nKind)
{
    switch (nKind) {
    case eModifyLimitTime:
        return TimeUnitNames();
    case eModifyLimitSize:
        return TranslatedList({u"MB"});
    case eModifyLimitNumber:
        return TranslatedList({u"items"});
    case eModifyLimitPercentage:
        return TranslatedList({u"%"});
    default:
        return CWStringArray();
    }
}

CWStringArray GetModifierChoices(int nKind, const CWStringArray& aFieldNames, const CWStringArray& aDeviceNames)
{
    switch (nKind) {
    case eModifyLimitDevice:
        return aDeviceNames;
    case eModifyLimitDatabase:
        // The order offered is free: FormatModifierText looks for each name among the values and
        // writes the letters in the order of kScopeNames.
        return TranslatedList({u"Main", u"CD", u"Playing Now", u"Explorer", kScopeAll});
    case eModifyOnlyDuplicates:
    case eModifyRemoveDuplicates:
        return aFieldNames;
    default:
        return CWStringArray();
    }
}

CWString GetUnitSuffix(const CWString& strShownUnit)
{
    if (strShownUnit.IsEmpty())
        return CWString();
    // Sizes keep their two letters. This comes before the fallback below, which would shorten "MB"
    // to its first letter.
    if (strShownUnit.CompareNoCase(u"mb") == 0 || strShownUnit.CompareNoCase(u"gb") == 0)
        return strShownUnit;
    // The untranslated names are tried for all units before any translated one, so an English name
    // is never taken for another unit's translation.
    for (const STimeUnitName& unit : kTimeUnitNames) {
        if (strShownUnit == unit.m_pszName)
            return CWString(unit.m_chLetter);
    }
    for (const STimeUnitName& unit : kTimeUnitNames) {
        if (strShownUnit == Translate(unit.m_pszName))
            return CWString(unit.m_chLetter);
    }
    // A unit that is in no table is shortened to its first character.
    return strShownUnit.Left(1);
}

// ---- Texts

SRuleRowText RowTextOfRule(const CSmartlistRule& rule)
{
    SRuleRowText row;
    row.strField = rule.m_strField;
    row.nComparison = rule.m_nComparison;
    row.aValues = rule.m_aValues;
    row.strRuleText = rule.m_strText;
    row.strOpenMarks = rule.GetOpenMarks();
    row.strCloseMarks = rule.GetCloseMarks();
    if (IsPlaylistsField(rule.m_strField)) {
        // Kept in the row so that PlaylistsRuleText can still find the ID of a path that no longer
        // leads to a playlist.
        row.aReadPlaylistPaths = rule.m_aValues;
        row.anReadPlaylistIDs = rule.m_anPlaylistIDs;
    }
    // A Custom rule or one without a field is passed on as it is, with its marks; there is no type
    // to check its comparison against.
    if (!rule.m_bRepresentable || rule.m_strField.IsEmpty())
        return row;
    const int nType = IsPlaylistsField(rule.m_strField) ? -1 : rule.m_nFieldType;
    const std::span<const int> anOffered = OfferedComparisons(rule.m_strField, nType);
    // A comparison the field does not offer is replaced by the first one offered: "is greater
    // than" on a text field becomes "is".
    if (std::find(anOffered.begin(), anOffered.end(), row.nComparison) == anOffered.end())
        row.nComparison = anOffered.empty() ? eRuleIs : anOffered[0];
    // Only ages and sizes offer a choice of units (a single unit is a label and not written).
    const bool bAge = IsDateType(nType) && (row.nComparison == eRuleInLast || row.nComparison == eRuleNotInLast);
    if (bAge || (nType == TypeFileSize && FieldUnitsOfType(rule.m_strField, nType, row.nComparison).GetCount() >= 2)) {
        // Without a unit the first one offered is taken, which is seconds for an age and MB for a
        // size.
        const CWString strUnit = rule.m_strUnits.IsNotEmpty()
                                     ? rule.m_strUnits
                                     : FieldUnitsOfType(rule.m_strField, nType, row.nComparison)[0];
        row.strUnitSuffix = GetUnitSuffix(strUnit);
    }
    return row;
}

SModifierRowText RowTextOfModifier(const CSmartlistModifier& modifier)
{
    SModifierRowText row;
    row.nKind = modifier.m_nKind;
    row.aValues = modifier.m_aValues;
    // Only the time limit has two or more units, so it is the only modifier that gets a suffix.
    if (GetModifierUnits(modifier.m_nKind).GetCount() >= 2)
        row.strUnitSuffix = GetUnitSuffix(modifier.m_strUnits);
    return row;
}

namespace {

// The translated words rule texts are written with, looked up once for a whole search.
class CRuleWords {
public:
    const CWString& Empty() const { return m_strEmpty; }
    // Looked up at first use, as only integer fields ask for the truth words, while the word for
    // an empty value is needed for nearly any row.
    const CWString& True()
    {
        if (m_strTrue.IsEmpty())
            m_strTrue = Translate(u"True");
        return m_strTrue;
    }
    const CWString& False()
    {
        if (m_strFalse.IsEmpty())
            m_strFalse = Translate(u"False");
        return m_strFalse;
    }

private:
    CWString m_strEmpty = Translate(kRuleEmptyValue);
    CWString m_strTrue;
    CWString m_strFalse;
};

// The type and search prefix of the fields that rows name, looked up once for a whole search
// (a few fields serve many rules).
class CRuleFields {
public:
    explicit CRuleFields(HVDB* pDatabase) : m_pDatabase(pDatabase) {}
    struct SField {
        CWString strName;
        int nType = TypeString;
        CWString strPrefix;
    };
    SField Find(const CWString& strName)
    {
        // A plain walk through the list is enough, as it holds at most kRemembered entries. The
        // result is a copy, so a later push_back that moves the entries does not affect it.
        for (const SField& field : m_aFields) {
            if (field.strName == strName)
                return field;
        }
        const CLibraryField* pField = FindLibraryField(m_pDatabase, strName);
        // An unknown field is treated as text with an empty prefix, so its value is written
        // without a field name.
        SField field{strName, pField ? pField->m_nDataType : TypeString,
                     pField ? FieldSearchPrefix(pField->m_strName) : CWString()};
        // Once the list is full, further fields still work but are looked up again for each rule.
        if (m_aFields.size() < kRemembered)
            m_aFields.push_back(field);
        return field;
    }

private:
    static constexpr size_t kRemembered = 16;
    HVDB* m_pDatabase;
    std::vector<SField> m_aFields;
};

// The value form of numeric types: truth words as digits, dates with "/", the empty word as "[]".
CWString NumericValue(int nType, CWString strValue, CRuleWords& words)
{
    if (nType == TypeInteger) {
        if (strValue == words.True())
            strValue = u"1";
        else if (strValue == words.False())
            strValue = u"0";
        // Several numbers separated by ";" are written as a comma list: "1;3" becomes "1,3".
        strValue.Replace(u";", u",");
    }
    if (IsDateType(nType)) {
        // A dash would be read as the sign of a range, so "2020-01-05" is written as "2020/01/05".
        strValue.Replace(u"-", u"/");
        strValue.Replace(words.Empty(), u"[]");
    } else {
        strValue.Replace(words.Empty(), u"");
    }
    // Ensures that a numeric value is never written as nothing; an empty one becomes "[]", the
    // empty value of the search language.
    return strValue.IsEmpty() ? CWString(u"[]") : strValue;
}

CWString PlaylistsRuleText(HVDB* pDatabase, const SRuleRowText& row)
{
    CPlaylistsExDB* pPlaylists = pDatabase ? pDatabase->GetPLDB() : nullptr;
    CWString strText = row.nComparison == eRuleIsAll ? u"+" : row.nComparison == eRuleIsNotAny ? u"-" : u"";
    strText += kPlaylistIDPrefix;
    bool bFirst = true;
    for (const CWString& strPath : row.aValues) {
        int nID = -1;
        // The path as it is now has priority. Only when it finds no playlist does the loop below
        // use the ID that was read together with that path.
        if (CRefPtr<CPlaylistEx> spPlaylist = pPlaylists ? pPlaylists->GetPlaylistByPath(strPath) : nullptr)
            nID = spPlaylist->GetID();
        for (int i = 0; nID < 0 && i < row.aReadPlaylistPaths.GetCount() && i < row.anReadPlaylistIDs.GetCount(); ++i) {
            if (row.aReadPlaylistPaths[i] == strPath)
                nID = row.anReadPlaylistIDs[i];
        }
        // A path without any ID is left out. When this happens to all of them, the text ends in
        // "playlistid=" and FormatRuleTextWith drops it.
        if (nID < 0)
            continue;
        if (!bFirst)
            strText += u",";
        // Each ID gets its own "=": the IDs 12 and 40 are written as "playlistid==12,=40", the
        // form ParsePlaylistIDs reads.
        strText += CWString::FormatNew(u"=%d", nID);
        bFirst = false;
    }
    return strText;
}

CWString ValueAt(const CWStringArray& aValues, int nIndex)
{
    return nIndex < aValues.GetCount() ? aValues[nIndex] : CWString();
}

// Removes pairs of one group's marks that open and close on the same rule.
void CancelMarks(CWString& strOpen, CWString& strClose)
{
    for (const auto& [chOpen, chClose] : {std::pair{u'(', u')'}, std::pair{u'[', u']'}}) {
        // Such a pair would enclose a single rule. Only marks of the same kind cancel: the open
        // marks "([" with the close mark ")" leave "[" and nothing.
        while (strOpen.Find(chOpen) >= 0 && strClose.Find(chClose) >= 0) {
            const int nOpen = strOpen.Find(chOpen);
            const int nClose = strClose.Find(chClose);
            strOpen.ReplaceRange(nOpen, nOpen + 1, u"");
            strClose.ReplaceRange(nClose, nClose + 1, u"");
        }
    }
    strOpen.Trim();
    strClose.Trim();
}

} // namespace

namespace {

CWString FormatRuleTextWith(HVDB* pDatabase, const SRuleRowText& row, CRuleWords& words, CRuleFields& fields)
{
    // A row without a value control cannot have been edited, so the text it was read from is
    // returned.
    if (!row.bHasValueControl)
        return row.strRuleText;
    // For a Custom row the first value is the search text itself and is written without escaping.
    if (row.strField.IsEmpty() || row.strField == kRuleFieldCustom)
        return ValueAt(row.aValues, 0);
    if (row.nComparison < 0)
        return CWString();
    if (IsPlaylistsField(row.strField)) {
        CWString strText = PlaylistsRuleText(pDatabase, row);
        // No playlist was found; a bare prefix must not get into the search.
        if (strText.Right(1) == u"=")
            strText.Empty();
        return strText;
    }
    const CRuleFields::SField field = fields.Find(row.strField);
    const int nType = field.nType;
    const std::u16string_view P = field.strPrefix.View();
    const std::u16string_view S = row.strUnitSuffix.View();
    const CWString strFirst = ValueAt(row.aValues, 0);
    // Built in one standard string: a rule is written for every row of a search.
    std::u16string str;
    str.reserve(P.size() + size_t(strFirst.GetLength()) + S.size() + 8);
    const auto Escaped = [&strFirst] {
        // Escapes a copy, because strFirst is also used as it is by the order comparisons.
        CWString V = strFirst;
        CZNSearchHelper::EscapeSearchText(V);
        return V;
    };
    const auto List = [&] {
        str += P;
        str += FormatValueList(row.aValues, words.Empty(), true).View();
    };
    const auto Is = [&] {
        // Texts and lists write all their values in brackets, numbers and dates only the first
        // one, followed by the unit suffix.
        if (!IsNumericRuleType(nType))
            return List();
        str += P;
        str += NumericValue(nType, strFirst, words).View();
        str += S;
    };
    const auto Contains = [&] {
        const CWString V = Escaped();
        // A value that already starts or ends with a quote gets no further quotes around it.
        const bool bQuoted = V.StartsWith(u"\"", ECase::Sensitive) || V.Right(1) == u"\"";
        str += P;
        if (!bQuoted)
            str += u'"';
        str += V.View();
        if (!bQuoted)
            str += u'"';
    };
    // The field's prefix, then the value between two texts.
    const auto Value = [&](std::u16string_view svOperator, const CWString& strValue, std::u16string_view svSuffix) {
        str += P;
        str += svOperator;
        str += strValue.View();
        str += svSuffix;
    };
    // Negations are written with a leading "-", "is all" with a "+".
    switch (row.nComparison) {
    // The sign has to be the first character of the term, so it is written before any of the value
    // forms below adds the field's prefix.
    case eRuleIsNot:
    case eRuleIsNotAny:
    case eRuleDoesNotContain:
    case eRuleDoesNotStartWith:
    case eRuleDoesNotEndWith:
        str += u'-';
        break;
    case eRuleIsAll:
        str += u'+';
        break;
    default:
        break;
    }
    switch (row.nComparison) {
    case eRuleIs:
    case eRuleIsAny:
    case eRuleIsNot:
    case eRuleIsNotAny:
        Is();
        break;
    case eRuleContains:
    case eRuleDoesNotContain:
        Contains();
        break;
    case eRuleStartsWith:
    case eRuleDoesNotStartWith:
        // The bracket marks the anchored end and the quote the open one, matching what ParseField
        // reads; "ends with" has them the other way round.
        Value(u"[", Escaped(), u"\"");
        break;
    case eRuleEndsWith:
    case eRuleDoesNotEndWith:
        Value(u"\"", Escaped(), u"]");
        break;
    case eRuleGreater:
    case eRuleNotInLast:
        // An age that is not in the last 7 days is written like an order, ">7d", with the unit
        // letter as suffix.
        Value(u">", strFirst, S);
        break;
    case eRuleGreaterOrEqual:
        Value(u">=", strFirst, S);
        break;
    case eRuleLess:
    case eRuleInLast:
        Value(u"<", strFirst, S);
        break;
    case eRuleLessOrEqual:
        Value(u"<=", strFirst, S);
        break;
    case eRuleInRange:
        // Both ends carry the suffix: 5 and 10 with MB become "5MB-10MB". NumericValue has
        // replaced the dashes inside dates, so the one written next is the only one that
        // separates.
        Value(u"", NumericValue(nType, strFirst, words), S);
        str += u'-';
        str += NumericValue(nType, ValueAt(row.aValues, 1), words).View();
        str += S;
        break;
    case eRuleAfter:
        // Takes no suffix: the value is a date, and a unit letter after it would make it an age.
        Value(u">", NumericValue(nType, strFirst, words), u"");
        break;
    case eRuleBefore:
        Value(u"<", NumericValue(nType, strFirst, words), u"");
        break;
    case eRuleIsAll:
        List();
        break;
    default:
        break;
    }
    // Ends in "=" when a list had no values. The empty text makes ComposeRulesText skip the row.
    if (!str.empty() && str.back() == u'=')
        str.clear();
    return CWString(std::u16string_view(str));
}

} // namespace

CWString FormatRuleText(HVDB* pDatabase, const SRuleRowText& row)
{
    // The words and fields are looked up for this one rule; ComposeRulesText shares one set among
    // all its rows.
    CRuleWords words;
    CRuleFields fields(pDatabase);
    return FormatRuleTextWith(pDatabase, row, words, fields);
}

CWString FormatModifierText(const SModifierRowText& row)
{
    const CWString V = row.aValues.Join(u", ");
    switch (row.nKind) {
    case eModifyLimitTime: {
        CWString strValue = V;
        strValue.Trim();
        // The one modifier written with a unit letter: 90 with the suffix "s" gives "~t=90s".
        return u"~t=" + strValue + row.strUnitSuffix;
    }
    case eModifyLimitSize:
        return u"~s=" + V;
    case eModifyLimitNumber:
        return u"~n=" + V;
    case eModifyLimitDevice:
        // An empty device name is written as the bare word, without "=" and brackets.
        return V.IsEmpty() ? CWString(u"~fill") : u"~fill=[" + V + u"]";
    case eModifyLimitPercentage:
        return u"~%=" + V;
    case eModifyLimitAdvanced:
        return u"~limit=" + V;
    case eModifyLimitDatabase: {
        const auto Has = [&row](const char16_t* pszName) {
            // The values are the names as shown, so each table entry is translated before it is
            // compared.
            return std::any_of(row.aValues.begin(), row.aValues.end(),
                               [pszName](const CWString& strValue) { return strValue == Translate(pszName); });
        };
        if (Has(kScopeAll))
            return u"~d=a";
        CWString strLetters;
        for (const SScopeName& scope : kScopeNames) {
            if (Has(scope.m_pszName))
                strLetters += scope.m_chLetter;
        }
        return u"~d=" + strLetters;
    }
    case eModifyMix:
        return u"~mix=" + V;
    case eModifySequence:
        return u"~seq";
    case eModifyOnlyDuplicates:
        // The field names are written as a list in brackets, as in "~dup=[Artist],[Name]", which
        // the constructor of CSmartlistModifier splits again.
        return u"~dup=" + FormatValueList(row.aValues, CWString(), false);
    case eModifyRemoveDuplicates:
        return u"~nodup=" + FormatValueList(row.aValues, CWString(), false);
    case eModifyExpandAlbums:
        return u"~a";
    case eModifySortBy:
        return u"~sort=" + V;
    case eModifyShuffle:
        // "Random" is the sort text that CSmartlistModifier recognises as Shuffle when the search
        // is read again.
        return u"~sort=Random";
    default:
        return CWString();
    }
}

CWString ComposeRulesText(HVDB* pDatabase, const std::vector<SRuleRowText>& aRows, int nLeaveOut, bool bMediaTypeOnly)
{
    // A stack with one connective for each group still open; the last entry is the word that goes
    // before the next rule.
    std::vector<const char16_t*> aConnectives;
    CRuleWords words;
    CRuleFields fields(pDatabase);
    // Built in a standard string: it grows geometrically.
    std::u16string strText;
    for (int i = 0; i < int(aRows.size()); ++i) {
        if (i == nLeaveOut)
            continue;
        const SRuleRowText& row = aRows[size_t(i)];
        const CWString strRule = FormatRuleTextWith(pDatabase, row, words, fields);
        // A rule that is skipped takes its marks with it, so the marks of the remaining rows need
        // not match. The handling of close marks and the last append below make up for that.
        if (strRule.IsEmpty() || (bMediaTypeOnly && strRule.Find(u"[Media Type]") < 0))
            continue;
        CWString strOpen = row.strOpenMarks;
        CWString strClose = row.strCloseMarks;
        CancelMarks(strOpen, strClose);
        if (!strText.empty())
            strText += u' ';
        // Comes before the rule's own open marks because the word belongs to the group around
        // them. With "(" on a and ")" on b the text grows from "(a" to "(a or b)".
        if (!aConnectives.empty())
            strText += aConnectives.back();
        for (const char16_t ch : strOpen.View()) {
            if (ch != u'(' && ch != u'[')
                continue;
            // Both kinds of mark become a parenthesis; the kind survives only in the connective
            // put on the stack.
            strText += u'(';
            aConnectives.push_back(ch == u'(' ? u"or " : u"and ");
        }
        strText += strRule.View();
        for (const char16_t ch : strClose.View()) {
            // Either close mark ends the innermost open group, whatever its kind. With no group
            // open it is ignored, so a group whose first rule was skipped leaves no stray
            // parenthesis.
            if ((ch == u')' || ch == u']') && !aConnectives.empty()) {
                aConnectives.pop_back();
                strText += u')';
            }
        }
    }
    // Closes the groups whose last rule was skipped or had no close mark, so the parentheses
    // always balance.
    strText.append(aConnectives.size(), u')');
    return CWString(std::u16string_view(strText));
}

CWString ComposeSearchText(HVDB* pDatabase, const std::vector<SRuleRowText>& aRules,
                           const std::vector<SModifierRowText>& aModifiers)
{
    CWString strSearch = ComposeRulesText(pDatabase, aRules);
    for (const SModifierRowText& modifier : aModifiers) {
        const CWString strModifier = FormatModifierText(modifier);
        if (strModifier.IsEmpty())
            continue;
        // Modifiers follow the rules, and the space is added only when something stands before it,
        // so a search of modifiers alone has no leading space.
        if (strSearch.IsNotEmpty())
            strSearch += u' ';
        strSearch += strModifier;
    }
    return strSearch;
}

// CSmartlistRules::Parse calls this to check its own reading, so a change in how rows are written
// also changes which searches end up as a Custom rule.
CWString ComposeSearchText(const CSmartlistRules& rules)
{
    std::vector<SRuleRowText> aRules;
    aRules.reserve(rules.m_aRules.size());
    for (const auto& spRule : rules.m_aRules)
        aRules.push_back(RowTextOfRule(*spRule));
    std::vector<SModifierRowText> aModifiers;
    for (const auto& spModifier : rules.m_aModifiers)
        aModifiers.push_back(RowTextOfModifier(*spModifier));
    return ComposeSearchText(rules.GetDatabase(), aRules, aModifiers);
}
