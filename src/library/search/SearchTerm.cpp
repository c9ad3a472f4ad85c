// One term of a search and its values: parsing (prefixes, value lists, numbers with units and
// dates), the playlist selection and the match against one record.

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/Calendar.h"
#include "core/DateTime.h"
#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "library/expressions/FileColumn.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/organise/FileColumnFactory.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/search/SearchHelper.h"
#include "library/storage/DataHolder.h"
#include "library/storage/MediaFile.h"
#include "library/storage/ValueHandlers.h"
#include "system/modules/IToolsStrings.h"
#include "system/tools/StringHelper.h"

namespace {

// An absolute tolerance for "=" and bare values. Around 45000, the size of a present-day date
// number, neighbouring doubles are about 7e-12 apart, so a last-bit difference still matches; from
// 65536 up they are further apart than this and the test is exact.
constexpr double kEqualTolerance = 1e-11;

bool IsDigit(char16_t ch)
{
    return ch >= u'0' && ch <= u'9';
}

// "m:ss" inside a value becomes seconds; false when the value has no such form.
bool RewriteMinutesSeconds(CWString& strValue)
{
    // The view points into strValue, so the string is assigned only once, at the end, after
    // FormatNew has built the new text from the pieces.
    const std::u16string_view sv = strValue.View();
    size_t nFirst = 0;
    // Skips whatever stands before the first digit, so an operator survives: ">3:30" keeps ">" and
    // becomes ">210", from 3 * 60 + 30.
    while (nFirst < sv.size() && !IsDigit(sv[nFirst]))
        ++nFirst;
    size_t nColon = nFirst;
    while (nColon < sv.size() && IsDigit(sv[nColon]))
        ++nColon;
    if (nColon == nFirst || nColon >= sv.size() || sv[nColon] != u':')
        return false;
    size_t nLast = nColon + 1;
    while (nLast < sv.size() && IsDigit(sv[nLast]))
        ++nLast;
    // There must be digits after the colon and none further on. "1:02:03" and "3:30-4:30" both
    // have digits left after the first "m:ss" and stay as typed.
    if (nLast == nColon + 1 || std::any_of(sv.begin() + nLast, sv.end(), IsDigit))
        return false;
    const double dMinutes = TextToDouble(sv.substr(nFirst, nColon - nFirst));
    const double dSeconds = TextToDouble(sv.substr(nColon + 1, nLast - nColon - 1));
    // Whole numbers both: rounding only clamps what typed digits make too large.
    strValue = CWString::FormatNew(u"%s%d%s", CWString(sv.substr(0, nFirst)), RoundToInt(dMinutes * 60 + dSeconds),
                                   CWString(sv.substr(nLast)));
    return true;
}

// The position of the n-th (1-based) unit ch, or -1.
int FindNth(std::u16string_view sv, char16_t ch, int nNth)
{
    // nNth counts down at each hit and the position is returned when it reaches zero; with fewer
    // hits than asked for, the loop runs out.
    for (size_t i = 0; i < sv.size(); ++i)
        if (sv[i] == ch && --nNth == 0)
            return static_cast<int>(i);
    return -1;
}

bool ParseDate(std::u16string_view sv, double& dDate)
{
    CDateTime date;
    if (!CDateTime::Parse(CWString(sv), date))
        return false;
    dDate = date.GetValue();
    return true;
}

// Dates in a value (with more than one "/" or "-") become date numbers.
void RewriteDates(CWString& strValue)
{
    const std::u16string_view sv = strValue.View();
    const int nSlashes = static_cast<int>(std::count(sv.begin(), sv.end(), u'/'));
    const int nDashes = static_cast<int>(std::count(sv.begin(), sv.end(), u'-'));
    // A single "/" or "-" is left alone, so that "10-20" reaches Parse as a plain number range.
    if (nSlashes <= 1 && nDashes <= 1)
        return;
    double dLow = 0.0;
    double dHigh = 0.0;
    // One dash between dates written with slashes, or five dashes for two dates written with
    // dashes, makes a date range. The middle dash splits it: 1 / 2 + 1 is the first, 5 / 2 + 1 the
    // third, as in "2020-01-01-2020-02-01". If either half is no date, the value stays unchanged.
    if (nDashes == 1 || nDashes == 5) {
        const int nSplit = FindNth(sv, u'-', nDashes / 2 + 1);
        if (ParseDate(sv.substr(0, nSplit), dLow) && ParseDate(sv.substr(nSplit + 1), dHigh))
            strValue = CWString::FormatNew(u"%f-%f", dLow, dHigh);
        return;
    }
    // A leading comparison or bracket character is set aside while the rest is read as a date,
    // then put back in front of the date number, where Parse looks for it.
    if (!sv.empty() && std::u16string_view(u"><=[]()").find(sv[0]) != std::u16string_view::npos &&
        ParseDate(sv.substr(1), dLow)) {
        strValue = CWString::FormatNew(u"%c%f", sv[0], dLow);
        return;
    }
    if (ParseDate(sv, dLow))
        strValue = CWString::FormatNew(u"%f", dLow);
}

void PreprocessSearchValue(CWString& strValue)
{
    // Ends after one success: a rewrite leaves no digits behind the new number, so the next call
    // finds no second "m:ss".
    while (RewriteMinutesSeconds(strValue)) {
    }
    RewriteDates(strValue);
}

struct SUnit {
    const char16_t* m_pszSuffix;
    double m_dFactor; // bytes, or seconds of a relative time
    bool m_bRelative;
};

// Suffixes are lower case because the caller passes lower-cased text. None of them is the ending
// of another, so the order of the entries does not matter. A week is 7 * 86400 seconds and a year
// about 365.24 days.
constexpr SUnit kUnits[] = {
    {u"mb", 1048576.0, false},       {u"gb", 1073741824.0, false},  {u"s", 1.0, true},
    {u"m", kSecondsPerMinute, true}, {u"h", kSecondsPerHour, true}, {u"d", kSecondsPerDay, true},
    {u"w", 604800.0, true},          {u"y", 31556735.15625, true},
};

// The number of a value with its unit; true when the whole text was read.
bool ParseSearchNumber(std::u16string_view sv, double dReferenceTime, double& dNumber, bool& bRelative)
{
    bRelative = false;
    int nRead = 0;
    for (const SUnit& unit : kUnits) {
        const std::u16string_view svSuffix(unit.m_pszSuffix);
        if (sv.size() < svSuffix.size() || sv.substr(sv.size() - svSuffix.size()) != svSuffix)
            continue;
        // The suffix is not cut off first; instead the count of characters read must stop just
        // before it. "5mb" reads 1 of 3 characters, 3 - 2 = 1, so it is complete and gives
        // 5242880. A word such as "beatles" ends in "s" but reads no number, so the result is
        // false.
        const double dRead = TextToDouble(sv, &nRead);
        if (unit.m_bRelative) {
            // An age becomes the date that lies that far before the reference time. Date numbers
            // count days, hence the division: "2w" is 2 * 604800 / 86400 = 14 days back.
            dNumber = dReferenceTime - dRead * unit.m_dFactor / kSecondsPerDay;
            bRelative = true;
        } else {
            dNumber = dRead * unit.m_dFactor;
        }
        return nRead > 0 && static_cast<size_t>(nRead) == sv.size() - svSuffix.size();
    }
    // Without a unit the number must fill the whole text. Empty text gives false, which Parse
    // tells apart from unreadable text.
    dNumber = TextToDouble(sv, &nRead);
    return !sv.empty() && static_cast<size_t>(nRead) == sv.size();
}

constexpr struct {
    const char16_t* m_pszPrefix;
    uint32_t m_nBit;
} kTermPrefixes[] = {
    {u"[playlist]=", kTermPlaylistByName},  {u"playlist=", kTermPlaylistByName}, {u"playlists=", kTermPlaylistByName},
    {u"category=", kTermPlaylistByName},    {u"p=", kTermPlaylistByName},        {u"playlistid=", kTermPlaylistByID},
    {u"[playlist id]=", kTermPlaylistByID}, {u"[key]=", kTermFileKey},
};

// The match results of one field's stored values: records with equal values share one value
// blob, and a blob neither changes nor goes away while the lock is held. A slot holds the
// blob's address shifted left with the result in the low bit (addresses use 48 bits), so
// that large tables stay small.
class CBlobResults {
public:
    // The slots are zeroed but not freed, so the next pass reuses the grown table. Old entries
    // must go: once the lock was released, an address may belong to another value.
    void Clear()
    {
        std::fill(m_aSlots.begin(), m_aSlots.end(), 0);
        m_nUsed = 0;
        m_nNoValue = -1;
    }

    // 1 or 0; -1 when not known yet. Null stands for "no stored value".
    int Find(const uint8_t* pBlob) const
    {
        // Null has a field of its own because a zero slot means "empty" in the table.
        if (!pBlob)
            return m_nNoValue;
        if (m_aSlots.empty())
            return -1;
        const uint64_t nKey = KeyOf(pBlob);
        // Linear probing; the mask wraps the index, which needs a power-of-two size. The loop ends
        // because Add keeps at least half of the slots empty.
        for (size_t i = SlotOf(nKey);; i = (i + 1) & (m_aSlots.size() - 1)) {
            if ((m_aSlots[i] >> 1) == nKey)
                return int(m_aSlots[i] & 1);
            if (!m_aSlots[i])
                return -1;
        }
    }

    // Does not look for an existing entry: call it only after Find returned -1 for the same blob,
    // or the blob takes a second slot.
    void Add(const uint8_t* pBlob, bool bResult)
    {
        if (!pBlob) {
            m_nNoValue = bResult ? 1 : 0;
            return;
        }
        // Keeps the table at most half full. The first Add makes 256 slots, and the 129th blob,
        // with 129 * 2 = 258 > 256, makes it grow to 1024.
        if ((m_nUsed + 1) * 2 > m_aSlots.size())
            Grow();
        Insert((KeyOf(pBlob) << 1) | (bResult ? 1 : 0));
        ++m_nUsed;
    }

private:
    static uint64_t KeyOf(const uint8_t* pBlob) { return uint64_t(reinterpret_cast<uintptr_t>(pBlob)); }

    // Multiplicative hashing: the top bits of the product are the slot number. With 256 slots the
    // shift is 64 - 8 = 56, which leaves 0 to 255. It must not run on an empty table, where the
    // shift would be 64, undefined for a 64-bit value; Find and Add both see to that.
    size_t SlotOf(uint64_t nKey) const { return size_t((nKey * 0x9E3779B97F4A7C15ull) >> m_nShift); }

    void Insert(uint64_t nSlot)
    {
        size_t i = SlotOf(nSlot >> 1);
        while (m_aSlots[i])
            i = (i + 1) & (m_aSlots.size() - 1);
        m_aSlots[i] = nSlot;
    }

    void Grow()
    {
        // Sizes go 256, 1024, 4096 and so on, always powers of two, as the masks and the shift
        // require.
        std::vector<uint64_t> aOld(std::max<size_t>(m_aSlots.size() * 4, 256));
        // After the swap aOld holds the old entries and the member is the new, empty table. The
        // entries are inserted again because their places depend on the new shift.
        aOld.swap(m_aSlots);
        m_nShift = 64 - std::countr_zero(m_aSlots.size());
        for (const uint64_t nSlot : aOld)
            if (nSlot)
                Insert(nSlot);
    }

    std::vector<uint64_t> m_aSlots;
    size_t m_nUsed = 0;
    int m_nShift = 64;
    int m_nNoValue = -1;
};

// The field a formula names when the formula is that field alone ("[Artist]") and the field's
// display text, which the formula gives, is the text a field term matches: a stored text field
// that shows no units, or one whose empty text makes the term match its display text too.
CLibraryField* BareTextFieldOf(const CWString& strExpression, const CFieldArray& fields)
{
    const std::u16string_view sv = strExpression.View();
    if (sv.size() < 3 || sv.front() != u'[' || sv.back() != u']')
        return nullptr;
    const std::u16string_view svName = sv.substr(1, sv.size() - 2);
    // Any of these characters inside the outer brackets means more than one field or a function:
    // "[A][B]" also starts and ends with brackets, but its inside is "A][B".
    if (svName.find_first_of(u"[],()") != std::u16string_view::npos)
        return nullptr;
    CLibraryField* pField = fields.FindField(CWString(svName));
    if (!pField || pField->m_nDataType != TypeString || pField->m_bCalculated)
        return nullptr;
    const bool bUnits = pField->m_strUnitPrefix.IsNotEmpty() || pField->m_strUnitSingular.IsNotEmpty() ||
                        pField->m_strUnitPlural.IsNotEmpty();
    return !bUnits || pField->m_strEmptyText.IsNotEmpty() ? pField : nullptr;
}

} // namespace

// One result table for each entry of m_apFields, under the same index. The tables count only while
// m_bActive is set, between BeginLockedPass and EndLockedPass.
struct CSearchTerm::SLockedPassResults {
    std::vector<CBlobResults> m_aFields;
    bool m_bActive = false;
};

// ---- CSearchValue

CSearchValue::CSearchValue(const CWString& strText, int nItemFlags, double dReferenceTime, CStringHelper* pHelper)
    : m_strText(strText),
      m_strLower(strText),
      m_nItemFlags(nItemFlags),
      m_dReferenceTime(dReferenceTime),
      m_pStringHelper(pHelper)
{
    m_strLower.MakeLower();
    const std::u16string_view svLower = m_strLower.View();
    m_bAsciiNeedle = std::all_of(svLower.begin(), svLower.end(), [](char16_t ch) { return ch < 0x80; });
    const bool bBothAnchors = (nItemFlags & (kValueOpenBracket | kValueCloseBracket)) ==
                              (kValueOpenBracket | kValueCloseBracket);
    // The mask lets only the two lowest item flags through, moved to bits 16 and 17. MatchText
    // must pass the same options again along with the matcher made from them.
    m_nMatchOptions = ((nItemFlags << 16) & 0x3FFFF) | 0x100001 | (bBothAnchors ? 0 : 2);
    // Without the tools module's string service no text matches.
    if (pHelper)
        m_spMatcher = pHelper->CreateMatcher(m_strLower.View(), m_nMatchOptions);
    Parse();
}

CSearchValue::~CSearchValue() = default;

void CSearchValue::Parse()
{
    // Works on a copy, so m_strLower keeps the typed text for MatchText: "3:30" is compared with
    // number fields as 210 but with text fields as "3:30".
    CWString strValue = m_strLower;
    PreprocessSearchValue(strValue);
    const std::u16string_view sv = strValue.View();
    bool bRelative = false;

    // The search starts at the second character so that a leading minus is not taken for the dash
    // of a range.
    const int nDash = sv.size() > 1 ? static_cast<int>(sv.find(u'-', 1)) : -1;
    if (nDash > 0) {
        double dA = 0.0;
        double dB = 0.0;
        bool bRelativeB = false;
        // Both halves must be complete numbers. "jay-z" fails here and goes on to the operators
        // below.
        if (ParseSearchNumber(sv.substr(0, nDash), m_dReferenceTime, dA, bRelative) &&
            ParseSearchNumber(sv.substr(nDash + 1), m_dReferenceTime, dB, bRelativeB)) {
            m_nComparison = eCompareRange;
            // The ends may be typed in either order. Ages need this: in "2d-5d" the second is the
            // earlier date, so it becomes the low end. The return also skips the swap for ages at
            // the end, which a range does not need.
            m_dLow = std::min(dA, dB);
            m_dHigh = std::max(dA, dB);
            m_strOperand = CWString(sv.substr(0, nDash));
            m_strHighOperand = CWString(sv.substr(nDash + 1));
            return;
        }
    }

    // The two-character operators are tested before their one-character beginnings; otherwise
    // ">=5" would be read as ">" with the operand "=5".
    if (sv.starts_with(u">=")) {
        m_nComparison = eCompareGreaterOrEqual;
        m_strOperand = CWString(sv.substr(2));
    } else if (sv.starts_with(u">")) {
        m_nComparison = eCompareGreater;
        m_strOperand = CWString(sv.substr(1));
    } else if (sv.starts_with(u"<=")) {
        m_nComparison = eCompareLessOrEqual;
        m_strOperand = CWString(sv.substr(2));
    } else if (sv.starts_with(u"<")) {
        m_nComparison = eCompareLess;
        m_strOperand = CWString(sv.substr(1));
    } else if ((m_nItemFlags & (kValueOpenBracket | kValueCloseBracket)) &&
               (sv.empty() || IsDigit(sv[0]) || sv[0] == u'-')) {
        // An anchored value that is empty or starts like a number asks for equality without an
        // operator; other anchored values go on to the cases below.
        m_nComparison = eCompareEqual;
        m_strOperand = strValue;
    } else if (sv.starts_with(u"=")) {
        m_nComparison = eCompareEqual;
        m_strOperand = CWString(sv.substr(1));
    } else {
        m_nComparison = eCompareBare;
        m_strOperand = strValue;
    }

    // Also resets bRelative, which a failed range attempt above may have left set.
    const bool bComplete = ParseSearchNumber(m_strOperand.View(), m_dReferenceTime, m_dLow, bRelative);
    m_dHigh = 0.0;
    // An operand that is no complete number makes the value text only, and MatchNumber then
    // rejects it. An empty operand, as in "=" alone, keeps its comparison.
    if (!bComplete && m_strOperand.IsNotEmpty())
        m_nComparison = eCompareText;
    if (bRelative) {
        // An age: "less than three days" means a date after the moment three days ago.
        static constexpr int kSwapped[] = {
            0, 1, 2, eCompareLess, eCompareLessOrEqual, eCompareGreater, eCompareGreaterOrEqual, 7};
        // The table is indexed by the comparison's number, so it depends on the order of that
        // enumeration. ">3d", older than three days, becomes "less than the date three days ago".
        // Equality, bare and text comparisons map to themselves, which also covers words that
        // merely end in a unit letter.
        m_nComparison = kSwapped[m_nComparison];
    }
}

bool CSearchValue::MatchText(std::u16string_view svText) const
{
    if (!m_pStringHelper)
        return false;
    // A letter range such as "a-f" is not searched for as text and bypasses the matcher.
    if (m_nItemFlags & kValueLetterRange)
        return m_pStringHelper->MatchLetterRange(svText, m_strLower.View(), -1);
    return m_pStringHelper->FindWithMatcher(svText, m_strLower.View(), m_spMatcher.get(), m_nMatchOptions) != -1;
}

bool CSearchValue::MatchNumber(double dNumber) const
{
    // Both ends of a range are included. Text values fall to the default and match no number.
    switch (m_nComparison) {
    case eCompareRange:
        return m_dLow <= dNumber && dNumber <= m_dHigh;
    case eCompareGreater:
        return dNumber > m_dLow;
    case eCompareGreaterOrEqual:
        return dNumber >= m_dLow;
    case eCompareLess:
        return dNumber < m_dLow;
    case eCompareLessOrEqual:
        return dNumber <= m_dLow;
    case eCompareBare:
    case eCompareEqual:
        return std::fabs(m_dLow - dNumber) <= kEqualTolerance;
    default:
        return false;
    }
}

// ---- CSearchTerm

CSearchTerm::CSearchTerm(HVDB* pDatabase, CPlaylistChain* pChain)
    : m_pChain(pChain), m_pDatabase(pDatabase), m_pStringHelper(GetStringHelper())
{
}

// Defined here because SLockedPassResults, which the term owns, is a complete type only in this
// file.
CSearchTerm::~CSearchTerm() = default;

// Takes the token apart from the left: sign, prefix or field keyword or formula, then the values.
// The lists of values, columns and playlists are added to and not emptied first, so a term is
// meant to be parsed once.
void CSearchTerm::Parse(const CWString& strToken)
{
    m_strText = strToken;
    m_nFlags = kTermInitialFlags;
    m_dReferenceTime = GetLocalTimeAsDate().GetValue();
    if (m_strText.IsEmpty())
        return;

    // Only one sign is taken; in "-+x" the "+" stays part of the text.
    if (m_strText[0] == u'-') {
        m_strText = m_strText.MidFrom(1);
        m_nFlags |= kTermNegated;
    } else if (m_strText[0] == u'+') {
        m_strText = m_strText.MidFrom(1);
        m_nFlags |= kTermAllValues;
    }

    bool bPrefixed = false;
    for (const auto& prefix : kTermPrefixes) {
        if (m_strText.StartsWith(prefix.m_pszPrefix, ECase::Insensitive)) {
            m_strText = m_strText.MidFrom(static_cast<int>(std::char_traits<char16_t>::length(prefix.m_pszPrefix)));
            // Keeps the low byte of the flags and replaces everything above it with the bit of
            // this prefix.
            m_nFlags = (m_nFlags & 0xFF) | prefix.m_nBit;
            bPrefixed = true;
        }
    }

    bool bGeneral = false;
    bool bFormula = false;
    {
        CScopedLock lock(m_pDatabase->GetLock());
        CFieldArray* pFields = m_pDatabase->GetFieldArray();
        if (!bPrefixed && !pFields->ResolveSearchKeyword(m_apFields, m_strText, false)) {
            const int nClose = m_strText.Find(u"]=");
            if (m_strText.StartsWith(u"[=", ECase::Sensitive) && nClose >= 2) {
                bFormula = true;
                // For "[=[Artist]]=abba" the first "]=" is at position 10, so the expression is
                // the 8 characters from position 2, "[Artist]", and the value starts at 12. With
                // "+" the formula column is used even for a bare field, because MatchList can
                // demand all values while a text field is content with any one.
                const CWString strExpression = m_strText.Mid(2, nClose - 2);
                // A bare text field gives the formula its own value: the field is read as a
                // field term reads it, without the evaluator.
                if (CLibraryField* pField = BareTextFieldOf(strExpression, *pFields);
                    pField && !(m_nFlags & kTermAllValues))
                    m_apFields.Add(pField);
                else
                    AddFormulaColumn(strExpression);
                m_strText = m_strText.MidFrom(nClose + 2);
            } else {
                // No prefix, keyword or formula: the term looks in the fields marked for default
                // search.
                bGeneral = true;
                for (int i = 0; i < pFields->GetCount(); ++i)
                    if (pFields->GetAt(i)->m_bDefaultSearch)
                        m_apFields.Add(pFields->GetAt(i));
            }
        }
        pFields->UpdateDerived();
    }

    // Letter ranges are read only where the term names a field or has a prefix; in a general term
    // "a-f" stays ordinary text.
    if (m_strText.IsNotEmpty())
        ParseValues(!bGeneral && !bFormula);
    // Must come after ParseValues, since the playlists are selected by matching their paths or IDs
    // against the values.
    if (IsPlaylistTerm())
        SelectPlaylists();

    // Lets MatchFieldWith skip number and date fields without reading them when every value is
    // text.
    m_bNumericValues = std::any_of(m_apValues.begin(), m_apValues.end(),
                                   [](const auto& pValue) { return pValue->m_nComparison != eCompareText; });
    const bool bNegated = (m_nFlags & kTermNegated) != 0;
    // Negation is settled here once by swapping the two results, so IsMatched knows nothing of it.
    m_nResultNotMatched = bNegated ? 1 : 0;
    m_nMatchTarget = 1;
    m_nResultMatched = bNegated ? 0 : 1;
}

// Without a factory, or when it returns no column, nothing is added; a formula term then has
// nothing to look in and counts as not matched.
void CSearchTerm::AddFormulaColumn(const CWString& strExpression)
{
    if (CFileColumnFactory* pFactory = m_pDatabase->GetColumnFactory())
        if (std::unique_ptr<CFileColumn> pColumn = pFactory->CreateFormulaColumn(strExpression, u"Formula"))
            m_apFormulaColumns.push_back(std::move(pColumn));
}

void CSearchTerm::ParseValues(bool bLetterRanges)
{
    CWStringArray aValues;
    CDynArray<int> anFlags;
    SplitSearchValues(m_strText, aValues, &anFlags);
    for (int i = 0; i < aValues.GetCount(); ++i) {
        int nFlags = anFlags[i];
        // The flag affects only MatchText. "1-5" on a number field still works as the range 1 to 5
        // that CSearchValue::Parse finds.
        if (bLetterRanges && aValues[i].GetLength() == 3 && aValues[i][1] == u'-')
            nFlags |= kValueLetterRange;
        m_apValues.push_back(std::make_unique<CSearchValue>(aValues[i], nFlags, m_dReferenceTime, m_pStringHelper));
    }
}

bool CSearchTerm::MatchAnyText(std::u16string_view svText) const
{
    for (const auto& pValue : m_apValues)
        if (pValue->MatchText(svText))
            return true;
    return false;
}

bool CSearchTerm::MatchAnyNumber(double dNumber) const
{
    for (const auto& pValue : m_apValues)
        if (pValue->MatchNumber(dNumber))
            return true;
    return false;
}

namespace {

// Whether the test holds for a ";"-separated element of the text (an empty text is one empty
// element), without splitting the text into new strings.
template <typename TTest>
bool AnyListElement(std::u16string_view svText, TTest test)
{
    // Empty elements count: "rock;pop;" is tested as "rock", "pop" and an empty text.
    for (size_t nStart = 0;;) {
        const size_t nEnd = svText.find(u';', nStart);
        if (test(svText.substr(nStart, nEnd == std::u16string_view::npos ? std::u16string_view::npos : nEnd - nStart)))
            return true;
        if (nEnd == std::u16string_view::npos)
            return false;
        nStart = nEnd + 1;
    }
}

} // namespace

bool CSearchTerm::MatchListText(std::u16string_view svText) const
{
    // With "+" each value needs an element, but not the same one: rock and pop both match
    // "pop;rock". Without it one value in one element is enough.
    if (m_nFlags & kTermAllValues)
        return std::all_of(m_apValues.begin(), m_apValues.end(), [svText](const auto& pValue) {
            return AnyListElement(svText,
                                  [&pValue](std::u16string_view svElement) { return pValue->MatchText(svElement); });
        });
    return AnyListElement(svText, [this](std::u16string_view svElement) { return MatchAnyText(svElement); });
}

// The same rule as MatchListText, for formula results that come as separate strings.
bool CSearchTerm::MatchList(const CWStringArray& aElements) const
{
    const auto MatchesSome = [&aElements](const CSearchValue& value) {
        for (int i = 0; i < aElements.GetCount(); ++i)
            if (value.MatchText(aElements[i].View()))
                return true;
        return false;
    };
    if (m_nFlags & kTermAllValues)
        return std::all_of(m_apValues.begin(), m_apValues.end(),
                           [&](const auto& pValue) { return MatchesSome(*pValue); });
    return std::any_of(m_apValues.begin(), m_apValues.end(), [&](const auto& pValue) { return MatchesSome(*pValue); });
}

void CSearchTerm::SelectPlaylists()
{
    CPlaylistsExDB* pPlaylists = m_pDatabase->GetPLDB();
    if (!pPlaylists)
        return;
    CRefPtrArray<CPlaylistEx> aPlaylists;
    CScopedLock lock(m_pDatabase->GetLock());
    pPlaylists->GetAllPlaylists(aPlaylists);
    for (int i = 0; i < aPlaylists.GetCount(); ++i) {
        const int nID = aPlaylists[i]->GetID();
        bool bSelected = false;
        if (m_nFlags & kTermPlaylistByName) {
            // The path is tried with and without a closing backslash, so that a value written with
            // backslashes around a name can also meet the last part of the path.
            CWString strPath = u"\\" + pPlaylists->GetPlaylistPath(nID, u"\\");
            strPath.MakeLower();
            bSelected = MatchAnyText(strPath.View()) || MatchAnyText((strPath + u"\\").View());
        } else {
            bSelected = MatchAnyNumber(nID);
        }
        // A playlist already on the chain is left out; otherwise a playlist whose search selects
        // itself would be evaluated in circles.
        if (!bSelected || (m_pChain && m_pChain->Contains(nID)))
            continue;
        m_anPlaylistIDs.Add(nID);
        // Each selected playlist gets its own copy of the chain under the same index as its ID;
        // BuildPlaylistFiles relies on the two lists staying parallel.
        auto pCopy = std::make_unique<CPlaylistChain>();
        if (m_pChain)
            *pCopy = *m_pChain;
        m_apPlaylistChains.push_back(std::move(pCopy));
    }
}

void CSearchTerm::PreparePlaylistFiles()
{
    // The files are collected at the first need and then kept for the life of the term.
    if (IsPlaylistTerm() && !m_spPlaylistFiles)
        BuildPlaylistFiles();
}

void CSearchTerm::BuildPlaylistFiles()
{
    // Set before it is filled, so a cancelled build leaves a partial list in place and
    // PreparePlaylistFiles does not start again.
    m_spPlaylistFiles = std::make_unique<CMediaInfoArray>(m_pDatabase);
    CPlaylistsExDB* pPlaylists = m_pDatabase->GetPLDB();
    for (int i = 0; pPlaylists && i < m_anPlaylistIDs.GetCount(); ++i) {
        if (m_pDatabase->IsCurrentThreadCancelled())
            return;
        CRefPtr<CPlaylistEx> spPlaylist;
        {
            // The lock covers only the lookup; the reference keeps the playlist alive while its
            // files are read afterwards.
            CScopedLock lock(m_pDatabase->GetLock());
            spPlaylist = pPlaylists->GetPlaylistByID(m_anPlaylistIDs[i]);
        }
        if (!spPlaylist)
            continue;
        // The chain was copied when the search was parsed: the library list is the one of now.
        CPlaylistChain* pChain = m_apPlaylistChains[i].get();
        pChain->m_pLibrary = m_pChain ? m_pChain->m_pLibrary : nullptr;
        pChain->m_nLibraryMask = m_pChain ? m_pChain->m_nLibraryMask : 0;
        CMediaInfoArray files(m_pDatabase);
        spPlaylist->GetFiles(&files, false, false, pChain);
        // The lent list lives only while the outer search runs.
        pChain->m_pLibrary = nullptr;
        // With "+" a file must be in every selected playlist, so from the second one on the lists
        // are intersected; otherwise they are joined.
        if (i > 0 && (m_nFlags & kTermAllValues))
            m_spPlaylistFiles->Intersect(files);
        else
            m_spPlaylistFiles->Append(files);
    }
    if (m_pDatabase->IsCurrentThreadCancelled())
        return;
    const CWString strFilter = m_pDatabase->GetGlobalFilter(true);
    if (strFilter.IsNotEmpty())
        m_spPlaylistFiles->FilterBySearch(strFilter, -1, nullptr);
}

// The field's value through the record's own slot.
void CSearchTerm::ReadValueLocked(CMediaFile* pFile, CLibraryField* pField, CWString* pText, double* pNumber)
{
    // Text is read in the form the field is matched in, numbers as stored.
    pFile->GetFieldValue(pField, pText, pNumber, pText ? pField->m_nMatchMode : kValueStored);
}

void CSearchTerm::ReadValue(CMediaFile* pFile, CLibraryField* pField, CWString* pText, double* pNumber)
{
    CScopedLock lock(m_pDatabase->GetLock());
    ReadValueLocked(pFile, pField, pText, pNumber);
}

// The caller must hold the database lock from here to EndLockedPass, because the results are
// remembered by blob address.
void CSearchTerm::BeginLockedPass()
{
    if (!m_spPassResults)
        m_spPassResults = std::make_unique<SLockedPassResults>();
    m_spPassResults->m_aFields.resize(size_t(m_apFields.GetCount()));
    for (CBlobResults& results : m_spPassResults->m_aFields)
        results.Clear();
    m_spPassResults->m_bActive = true;
}

void CSearchTerm::EndLockedPass()
{
    // The tables keep their memory but are no longer consulted, as their addresses mean nothing
    // once the lock is gone.
    if (m_spPassResults)
        m_spPassResults->m_bActive = false;
}

bool CSearchTerm::MatchField(CMediaFile* pFile, int nField)
{
    return MatchFieldWith(pFile, m_apFields[nField], &CSearchTerm::ReadValue);
}

bool CSearchTerm::MatchFieldLocked(CMediaFile* pFile, int nField)
{
    CLibraryField* pField = m_apFields[nField];
    // Outside a pass nothing is remembered and each record is read and compared.
    if (!m_spPassResults || !m_spPassResults->m_bActive)
        return MatchFieldWith(pFile, pField, &CSearchTerm::ReadValueLocked);
    // Calculated values and album information depend on more than the stored value, and a
    // record outside the library keeps none in the stores: its "no value" is not theirs.
    if (pField->m_bCalculated || pField->m_bAlbumInfo || pFile->GetSourceKind() != kSourceLibrary)
        return MatchFieldWith(pFile, pField, &CSearchTerm::ReadValueLocked);
    CDataHolder* pStore = pField->GetDataHolder();
    if (!pStore)
        return MatchFieldWith(pFile, pField, &CSearchTerm::ReadValueLocked);
    pStore->Load();
    // The blob stands for the value: when a thousand records share one artist, the first is
    // compared and the other 999 are answered by Find.
    const uint8_t* pBlob = pStore->GetBlob(pFile);
    CBlobResults& results = m_spPassResults->m_aFields[size_t(nField)];
    const int nKnown = results.Find(pBlob);
    if (nKnown >= 0)
        return nKnown != 0;
    const bool bMatched = MatchFieldWith(pFile, pField, &CSearchTerm::ReadValueLocked);
    // A file-name blob reads against its record, so its result is not kept.
    if (!pBlob || GetBlobHandler(pBlob) != eHandlerFilename)
        results.Add(pBlob, bMatched);
    return bMatched;
}

bool CSearchTerm::MatchFieldWith(CMediaFile* pFile, CLibraryField* pField, FReadValue pfnRead)
{
    double dNumber = 0.0;
    switch (pField->m_nDataType) {
    case TypeString:
    case TypePath:
    case TypeImageFile:
        (this->*pfnRead)(pFile, pField, &m_strScratch, nullptr);
        // The scratch string is a member reused for each record, so two threads must not match
        // with the same term at once.
        return MatchAnyText(m_strScratch.View());
    case TypeInteger:
    case TypeDecimal:
    case TypeDuration:
    case TypeFileSize:
    case TypePercentage:
        if (!m_bNumericValues)
            return false;
        (this->*pfnRead)(pFile, pField, nullptr, &dNumber);
        return MatchAnyNumber(dNumber);
    case TypeTimestamp:
    case TypeDate:
        if (!m_bNumericValues)
            return false;
        (this->*pfnRead)(pFile, pField, nullptr, &dNumber);
        // Unix seconds to a local date number; no date stays no date.
        if (pField->m_nDataType == TypeTimestamp && dNumber != 0.0)
            dNumber = CDateTime::FromUnixTime(TruncateToInt64(dNumber)).GetValue();
        return MatchAnyNumber(dNumber);
    case TypeList:
        (this->*pfnRead)(pFile, pField, &m_strScratch, nullptr);
        return MatchListText(m_strScratch.View());
    default:
        return false;
    }
}

int CSearchTerm::Match(CMediaFile* pFile)
{
    return MatchWith(pFile, &CSearchTerm::MatchField);
}

// For callers that already hold the database lock; fields and formulas are then read without
// taking it again.
int CSearchTerm::MatchLocked(CMediaFile* pFile)
{
    return MatchWith(pFile, &CSearchTerm::MatchFieldLocked);
}

int CSearchTerm::MatchWith(CMediaFile* pFile, FMatchField pfnMatchField)
{
    // A term with no text left lets each record through, even when negated.
    if (m_strText.IsEmpty())
        return 1;
    return IsMatched(pFile, pfnMatchField) ? m_nResultMatched : m_nResultNotMatched;
}

bool CSearchTerm::IsMatched(CMediaFile* pFile, FMatchField pfnMatchField)
{
    // A key term is decided by the key alone. The cast to unsigned makes a key with its top bit
    // set compare as a large positive number.
    if (m_nFlags & kTermFileKey)
        return MatchAnyNumber(static_cast<double>(static_cast<unsigned>(pFile->GetKey())));
    for (int i = 0; i < m_apFields.GetCount(); ++i)
        if ((this->*pfnMatchField)(pFile, i))
            return true;
    // Within MatchLocked the caller holds the lock: formulas then read without taking it.
    const bool bLocked = pfnMatchField == &CSearchTerm::MatchFieldLocked;
    for (const auto& pColumn : m_apFormulaColumns) {
        m_aScratch.RemoveAll();
        if (bLocked)
            pColumn->GetValuesLocked(m_aScratch, pFile, nullptr, 0);
        else
            pColumn->GetValues(m_aScratch, pFile, nullptr, 0);
        if (MatchList(m_aScratch))
            return true;
    }
    // Reached only after fields and formulas found nothing. A prefixed playlist term has neither,
    // so membership in the collected files decides.
    if (IsPlaylistTerm()) {
        PreparePlaylistFiles();
        return m_spPlaylistFiles->FindKey(pFile->GetKey()) >= 0;
    }
    return false;
}
