/*
 * Compares, sorts, searches and groups UTF-16 text for lists. The constructor makes the ICU
 * collators once, and the comparisons and the byte sort keys both pick one by the options that
 * EffectiveOptions merges from the call and the service's options word. CompareSortKeys and
 * GetSortKey have to give the same order, so a change to one needs the same change in the other.
 * Containment searches use no collator but fold unit by unit, and the letter ranges fold accents
 * so that "É" is grouped with "E".
 */
#include "modules/tools/StringService.h"

#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "core/CharCase.h"
#include "core/WString.h"

namespace {

// One collator for each pairing of the two bits that CollatorIndex makes, so the index runs from 0
// to 3.
constexpr int kCollatorCount = 4;

// Bit 1 is for ignoring case and bit 2 for numbers by value, so both together give 3. The
// constructor takes the index apart in the same way; the two must agree.
int CollatorIndex(int nOption)
{
    return ((nOption & kStringIgnoreCase) ? 1 : 0) | ((nOption & kStringNumbersByValue) ? 2 : 0);
}

std::unique_ptr<icu::Collator> MakeCollator(UColAttributeValue eStrength, bool bNumeric)
{
    UErrorCode status = U_ZERO_ERROR;
    // The "C" locale's POSIX collation orders by code, capitals first: use the root order instead.
    const icu::Locale& locale = icu::Locale::getDefault();
    const bool bPosix = std::string_view(locale.getVariant()) == "POSIX";
    std::unique_ptr<icu::Collator> spCollator(
        icu::Collator::createInstance(bPosix ? icu::Locale::getRoot() : locale, status));
    if (U_FAILURE(status) || !spCollator) {
        // ICU calls do nothing when handed a failed status, so it has to be reset before the
        // second try.
        status = U_ZERO_ERROR;
        spCollator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    // A null result is allowed for: the comparisons then go by code units, and the sort keys
    // report failure.
    if (!spCollator)
        return nullptr;
    spCollator->setAttribute(UCOL_STRENGTH, eStrength, status);
    // With this on, "Track 2" sorts before "Track 10"; without it the digits compare one by one
    // and "Track 10" comes first.
    spCollator->setAttribute(UCOL_NUMERIC_COLLATION, bNumeric ? UCOL_ON : UCOL_OFF, status);
    return spCollator;
}

// Takes off spaces and tabs, no other white space. The result points into the caller's text.
std::u16string_view Trimmed(std::u16string_view sv)
{
    while (!sv.empty() && (sv.front() == u' ' || sv.front() == u'\t'))
        sv.remove_prefix(1);
    while (!sv.empty() && (sv.back() == u' ' || sv.back() == u'\t'))
        sv.remove_suffix(1);
    return sv;
}

// Optional sign, digits and (when allowed) one '.', at least one digit.
bool IsDecimalText(std::u16string_view sv, bool bAllowPoint)
{
    sv = Trimmed(sv);
    if (!sv.empty() && (sv.front() == u'-' || sv.front() == u'+'))
        sv.remove_prefix(1);
    // A digit is required, so "-" and "." are refused, while "5." and ".5" pass. Exponents fail as
    // well, since 'e' is neither a digit nor a point.
    bool bDigit = false;
    bool bPoint = false;
    for (char16_t ch : sv) {
        if (ch >= u'0' && ch <= u'9') {
            bDigit = true;
            continue;
        }
        if (ch != u'.' || !bAllowPoint || bPoint)
            return false;
        bPoint = true;
    }
    return bDigit;
}

std::optional<double> ParseDecimal(std::u16string_view sv)
{
    if (!IsDecimalText(sv, true))
        return std::nullopt;
    sv = Trimmed(sv);
    // Nothing is lost in narrowing to char, because IsDecimalText has let through only ASCII
    // signs, digits and a point.
    std::string strAscii(sv.begin(), sv.end());
    // std::from_chars takes a leading minus but not a plus.
    if (!strAscii.empty() && strAscii.front() == '+')
        strAscii.erase(0, 1);
    double d = 0;
    const auto result = std::from_chars(strAscii.data(), strAscii.data() + strAscii.size(), d);
    // Digits beyond the range of a double end here, so such a value is treated as text although
    // IsNumber accepts it.
    if (result.ec != std::errc())
        return std::nullopt;
    return d;
}

int Sign(int n)
{
    return n < 0 ? -1 : (n > 0 ? 1 : 0);
}

// The first character of a text folded to a base letter: "É" gives 'E'; 0 when none.
char16_t BaseInitial(std::u16string_view sv)
{
    if (sv.empty())
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* pNfd = icu::Normalizer2::getNFDInstance(status);
    // A surrogate pair is taken whole, as half of one can't be normalized.
    icu::UnicodeString strFirst(sv.data(), static_cast<int32_t>(U16_IS_LEAD(sv[0]) && sv.size() > 1 ? 2 : 1));
    // Decomposing splits "é" into 'e' and a combining accent, so the first unit is the bare
    // letter, made a capital below.
    if (pNfd && U_SUCCESS(status))
        strFirst = pNfd->normalize(strFirst, status);
    return strFirst.isEmpty() ? 0 : static_cast<char16_t>(u_toupper(strFirst.charAt(0)));
}

} // namespace

struct CStringService::CImpl {
    // Indexed by CollatorIndex. A null slot means that no collator could be made.
    std::unique_ptr<icu::Collator> m_aspCollators[kCollatorCount];
    std::unique_ptr<icu::Collator> m_spPrimary; // letters alike whatever their case and accents
};

// At most one article is counted, and something must follow it: "The Wall" gives 4, "Another"
// gives 0 for want of the space, and "The " gives 0, so a text never becomes empty through this.
int LeadingArticleLength(std::u16string_view sv)
{
    for (std::u16string_view svArticle : {u"the ", u"an ", u"a "}) {
        if (sv.size() > svArticle.size() && EqualsNoCaseUnits(sv.substr(0, svArticle.size()), svArticle))
            return static_cast<int>(svArticle.size());
    }
    return 0;
}

CStringService::CStringService() : m_spImpl(std::make_unique<CImpl>())
{
    // Secondary strength leaves case out but still tells accents apart; tertiary minds both.
    for (int i = 0; i < kCollatorCount; ++i)
        m_spImpl->m_aspCollators[i] = MakeCollator((i & 1) ? UCOL_SECONDARY : UCOL_TERTIARY, (i & 2) != 0);
    m_spImpl->m_spPrimary = MakeCollator(UCOL_PRIMARY, false);
}

CStringService::~CStringService() = default;

int CStringService::GetOptions(int nIndex) const
{
    return nIndex == 0 ? m_nOptions.load() : 0;
}

void CStringService::SetOptions(int nIndex, int nOptions)
{
    if (nIndex != 0)
        return;
    // The exchange gives the old word in one step, so setting the same word again, even from two
    // threads at once, doesn't raise the stamp a second time.
    if (m_nOptions.exchange(nOptions) != nOptions)
        ++m_nSortStamp;
}

int CStringService::GetSortStamp(int) const
{
    return m_nSortStamp.load();
}

int CStringService::EffectiveOptions(int nOption) const
{
    // -1 stands for the options word alone, as everywhere in this service; a given option
    // still takes the word's article and empty-last choices.
    const int nWord = m_nOptions.load();
    // The word's case and number bits aren't added: if the word ignores articles and case, an
    // option of 0 still minds case but skips articles.
    return nOption < 0 ? nWord : nOption | (nWord & (kStringIgnoreArticles | kStringEmptyLast));
}

int CStringService::CompareText(std::u16string_view a, std::u16string_view b, int nOption) const
{
    if (nOption & kStringIgnoreArticles) {
        a.remove_prefix(static_cast<size_t>(LeadingArticleLength(a)));
        b.remove_prefix(static_cast<size_t>(LeadingArticleLength(b)));
    }
    const icu::Collator* pCollator = m_spImpl->m_aspCollators[CollatorIndex(nOption)].get();
    // Without a collator the order goes by code units, and the wish for numbers by value has no
    // effect.
    if (!pCollator)
        return (nOption & kStringIgnoreCase) ? CompareNoCaseUnits(a, b) : Sign(a.compare(b));
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult eResult = pCollator->compare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                        static_cast<int32_t>(b.size()), status);
    return static_cast<int>(eResult);
}

int CStringService::Compare(std::u16string_view a, std::u16string_view b, int nLength, int nOption) const
{
    // The cut comes before the article is skipped, so nLength counts the article too: with a
    // length of 4, "The Wall" becomes "The ", which no longer counts as having one. A negative
    // length compares the whole texts.
    if (nLength >= 0) {
        a = a.substr(0, std::min(a.size(), static_cast<size_t>(nLength)));
        b = b.substr(0, std::min(b.size(), static_cast<size_t>(nLength)));
    }
    const int nEffective = EffectiveOptions(nOption);
    if ((nEffective & kStringEmptyLast) && (a.empty() != b.empty()))
        return a.empty() ? 1 : -1;
    return CompareText(a, b, nEffective);
}

int CStringService::CompareSortKeys(std::u16string_view a, std::u16string_view b, int nValueKind, int nDirection,
                                    int nOption) const
{
    const int nEffective = EffectiveOptions(nOption);
    // Empty values stay last whichever way the list is sorted.
    if ((nEffective & kStringEmptyLast) && (a.empty() != b.empty()))
        return a.empty() ? 1 : -1;
    int nResult = 0;
    if (nValueKind == eValueKindNumber) {
        // Two numbers go by value, so "9" comes before "10"; a number comes before a text; two
        // texts go by the collator. Without the empty-last option an empty value counts as a text
        // here.
        const std::optional<double> dA = ParseDecimal(a);
        const std::optional<double> dB = ParseDecimal(b);
        if (dA && dB)
            nResult = *dA < *dB ? -1 : (*dA > *dB ? 1 : 0);
        else if (dA || dB)
            nResult = dA ? -1 : 1;
        else
            nResult = CompareText(a, b, nEffective);
    } else {
        nResult = CompareText(a, b, nEffective);
    }
    // Only the result from here is turned. The empty-last answer has returned earlier, which keeps
    // it the same in both directions.
    return nDirection == eSortDescending ? -nResult : nResult;
}

namespace {

// Tags of a key's first byte; a value's key proper follows kKeyValue.
constexpr char kKeyValue = 0x01;
// Higher than kKeyValue and the whole of the key, so empty values follow the others and are equal
// among themselves.
constexpr char kKeyEmptyLast = 0x02;
// Tags of a numeric kind's value: numbers before texts.
constexpr char kKeyNumber = 0x01;
// Must stay above kKeyNumber, to match CompareSortKeys, which puts numbers first.
constexpr char kKeyText = 0x02;

// Eight bytes whose unsigned order is the numbers' order; -0 and 0 are one number.
void AppendNumberKey(std::string& strKey, double d)
{
    // -0.0 equals 0.0 but has its sign bit set, so without this step it would get a key of its
    // own.
    uint64_t nBits = std::bit_cast<uint64_t>(d == 0.0 ? 0.0 : d);
    // Setting the sign bit lifts positive numbers above negative ones; inverting a negative number
    // makes a larger magnitude sort lower. The top bytes become 3F FF for -2, 40 0F for -1 and BF
    // F0 for 1.
    nBits = (nBits >> 63) ? ~nBits : nBits | (uint64_t(1) << 63);
    // The highest byte goes first, since keys are compared from their first byte on.
    for (int nShift = 56; nShift >= 0; nShift -= 8)
        strKey.push_back(static_cast<char>((nBits >> nShift) & 0xFF));
}

} // namespace

// Appends after whatever strKey already holds. On false it leaves those earlier bytes as they
// were.
bool CStringService::AppendTextKey(std::string& strKey, std::u16string_view sv, int nOption) const
{
    if (nOption & kStringIgnoreArticles)
        sv.remove_prefix(static_cast<size_t>(LeadingArticleLength(sv)));
    const icu::Collator* pCollator = m_spImpl->m_aspCollators[CollatorIndex(nOption)].get();
    if (!pCollator)
        return false;
    // ICU's keys end in their only zero byte, so none is a prefix of another.
    const size_t nStart = strKey.size();
    const int32_t nLength = static_cast<int32_t>(sv.size());
    // A first guess at the size: 10 units give 56 bytes, and 3 units give 28, raised to 32.
    size_t nRoom = std::max<size_t>(32, sv.size() * 4 + 16);
    for (;;) {
        strKey.resize(nStart + nRoom);
        // Taken anew in each round, because the resize may have moved the buffer.
        auto* pOut = reinterpret_cast<uint8_t*>(strKey.data() + nStart);
        const int32_t nNeeded = pCollator->getSortKey(sv.data(), nLength, pOut, static_cast<int32_t>(nRoom));
        if (nNeeded <= 0) {
            strKey.resize(nStart);
            return false;
        }
        // getSortKey returns the full length needed even when the buffer is too small. Too small a
        // guess therefore costs one more round, with exactly that size.
        if (static_cast<size_t>(nNeeded) <= nRoom) {
            strKey.resize(nStart + static_cast<size_t>(nNeeded));
            return true;
        }
        nRoom = static_cast<size_t>(nNeeded);
    }
}

// Makes a key whose byte order is the order of CompareSortKeys. Keys compare rightly only with
// keys made for the same kind, direction and effective options, so a change of the options word
// makes earlier ones stale.
bool CStringService::GetSortKey(std::string& strKey, std::u16string_view sv, int nValueKind, int nDirection,
                                int nOption) const
{
    strKey.clear();
    const int nEffective = EffectiveOptions(nOption);
    if ((nEffective & kStringEmptyLast) && sv.empty()) {
        strKey.push_back(kKeyEmptyLast);
        return true;
    }
    strKey.push_back(kKeyValue);
    bool bMade = true;
    if (nValueKind == eValueKindNumber) {
        if (const std::optional<double> d = ParseDecimal(sv)) {
            strKey.push_back(kKeyNumber);
            AppendNumberKey(strKey, *d);
        } else {
            strKey.push_back(kKeyText);
            bMade = AppendTextKey(strKey, sv, nEffective);
        }
    } else {
        bMade = AppendTextKey(strKey, sv, nEffective);
    }
    // An unfinished key is cleared, so a caller can't sort by the tags alone.
    if (!bMade) {
        strKey.clear();
        return false;
    }
    // What follows the first byte is a prefix-free key, so turning every byte turns its order;
    // the first byte keeps empty values last.
    if (nDirection == eSortDescending) {
        // The number and text tags are turned too: 01 becomes FE and 02 becomes FD, so texts
        // precede numbers, as they do when CompareSortKeys negates its result.
        for (size_t i = 1; i < strKey.size(); ++i)
            strKey[i] = static_cast<char>(~static_cast<unsigned char>(strKey[i]));
    }
    return true;
}

int CStringService::CompareNames(std::u16string_view a, std::u16string_view b, int nLength, int nOption) const
{
    // An option of -1 has all bits set already and stays -1, so case then follows the options
    // word.
    return Compare(a, b, nLength, nOption | kStringIgnoreCase);
}

int CStringService::Find(std::u16string_view svText, std::u16string_view svNeedle, int nStart, int nMode) const
{
    if (nStart < 0)
        nStart = 0;
    // A start right at the end is allowed; an empty needle is found there.
    if (static_cast<size_t>(nStart) > svText.size())
        return -1;
    if (nMode & kFindIgnoreCaseBits)
        return CWString(svText).FindNoCase(svNeedle, nStart);
    const size_t nPos = svText.find(svNeedle, static_cast<size_t>(nStart));
    return nPos == std::u16string_view::npos ? -1 : static_cast<int>(nPos);
}

namespace {

// The lowering of the whole service; ASCII inline so the hot loop never leaves it.
inline char16_t FoldUnit(char16_t ch)
{
    // This must give what ToLowerUnit gives for ASCII, because needle and text are both folded
    // here and have to meet.
    if (ch < 0x80)
        return (ch >= u'A' && ch <= u'Z') ? static_cast<char16_t>(ch + 32) : ch;
    return ToLowerUnit(ch);
}

// The needle folded once, with its first unit in both cases for a quick scan.
class CFoldedMatcher final : public CStringMatcher {
public:
    // Keeps a folded copy, so the caller's needle need not outlive the matcher.
    explicit CFoldedMatcher(std::u16string_view svNeedle)
    {
        m_strNeedle.reserve(svNeedle.size());
        for (const char16_t ch : svNeedle)
            m_strNeedle.push_back(FoldUnit(ch));
        if (!m_strNeedle.empty()) {
            m_chFirstLower = m_strNeedle[0];
            m_chFirstUpper = m_chFirstLower < 0x80 ? ToUpperUnit(m_chFirstLower) : m_chFirstLower;
            // Stays false for a first unit outside ASCII; FindContained then folds each text unit
            // before comparing it.
            m_bScanFirst = m_chFirstLower < 0x80;
        }
    }

    // True when the text at nPos equals the needle, folding the text as it goes.
    bool EqualsAt(std::u16string_view svText, size_t nPos) const
    {
        // There is no bounds check: the callers make sure that a full needle's length fits from
        // nPos on.
        const char16_t* pText = svText.data() + nPos;
        const char16_t* pNeedle = m_strNeedle.data();
        for (size_t i = 0, n = m_strNeedle.size(); i < n; ++i)
            if (FoldUnit(pText[i]) != pNeedle[i])
                return false;
        return true;
    }

    int FindContained(std::u16string_view svText) const
    {
        const size_t nNeedle = m_strNeedle.size();
        // An empty needle is found at 0, even in an empty text.
        if (nNeedle == 0)
            return 0;
        if (svText.size() < nNeedle)
            return -1;
        // The size test above keeps this unsigned difference from wrapping. A text of 5 units and
        // a needle of 2 give 3 as the last place to try.
        const size_t nLast = svText.size() - nNeedle;
        const char16_t* pText = svText.data();
        for (size_t nPos = 0; nPos <= nLast; ++nPos) {
            const char16_t ch = pText[nPos];
            // An ASCII first unit needs no fold to be found; others go through the table.
            if (m_bScanFirst ? (ch != m_chFirstLower && ch != m_chFirstUpper) : FoldUnit(ch) != m_chFirstLower)
                continue;
            if (EqualsAt(svText, nPos))
                return static_cast<int>(nPos);
        }
        return -1;
    }

    // For the needle "ab" in "xab", no anchor gives 1, the end anchor gives 1, and the start
    // anchor or both give -1. Both anchors together ask for the whole text to be equal.
    int Find(std::u16string_view svText, int nOptions) const
    {
        const bool bStart = (nOptions & kMatchAnchorStart) != 0;
        const bool bEnd = (nOptions & kMatchAnchorEnd) != 0;
        const size_t nNeedle = m_strNeedle.size();
        if (bStart && bEnd)
            return svText.size() == nNeedle && EqualsAt(svText, 0) ? 0 : -1;
        if (bStart)
            return svText.size() >= nNeedle && EqualsAt(svText, 0) ? 0 : -1;
        if (bEnd) {
            if (svText.size() < nNeedle)
                return -1;
            const size_t nPos = svText.size() - nNeedle;
            return EqualsAt(svText, nPos) ? static_cast<int>(nPos) : -1;
        }
        return FindContained(svText);
    }

private:
    std::u16string m_strNeedle;
    char16_t m_chFirstLower = 0;
    char16_t m_chFirstUpper = 0;
    bool m_bScanFirst = false;
};

} // namespace

// The second argument has no effect: anchors are given with each search, so one matcher serves
// them all.
std::unique_ptr<CStringMatcher> CStringService::CreateMatcher(std::u16string_view svNeedle, int) const
{
    return std::make_unique<CFoldedMatcher>(svNeedle);
}

int CStringService::FindWithMatcher(std::u16string_view svText, std::u16string_view svNeedle,
                                    const CStringMatcher* pMatcher, int nOptions) const
{
    // Every matcher of this service is a CFoldedMatcher (the interface's contract).
    if (pMatcher)
        return static_cast<const CFoldedMatcher*>(pMatcher)->Find(svText, nOptions);
    // Folds the needle anew on each call, so searching many texts for one needle is cheaper with a
    // matcher. When a matcher is given, svNeedle isn't looked at.
    return CFoldedMatcher(svNeedle).Find(svText, nOptions);
}

bool CStringService::IsNumber(std::u16string_view sv) const
{
    return IsDecimalText(sv, true);
}

bool CStringService::IsWholeNumber(std::u16string_view sv) const
{
    // A point is refused even with nothing but zeros after it, so "12.0" is a number but not a
    // whole one.
    return IsDecimalText(sv, false);
}

bool CStringService::MatchLetterRange(std::u16string_view svText, std::u16string_view svRange, int nOption) const
{
    // A given option is taken as it stands; unlike in EffectiveOptions, the word's article choice
    // isn't added.
    const int nEffective = nOption < 0 ? m_nOptions.load() : nOption;
    if (nEffective & kStringIgnoreArticles)
        svText.remove_prefix(static_cast<size_t>(LeadingArticleLength(svText)));
    svText = Trimmed(svText);
    if (svText.empty() || svRange.empty())
        return false;
    const size_t nInitial = U16_IS_LEAD(svText[0]) && svText.size() > 1 ? 2 : 1;
    // The first character alone is compared. The whole of "Hello" would sort after "H" and so fall
    // outside "A-H".
    const std::u16string_view svInitial = svText.substr(0, nInitial);
    UChar32 chInitial = 0;
    U16_GET(svText.data(), 0, 0, static_cast<int32_t>(svText.size()), chInitial);
    // "#" takes whatever doesn't begin with a letter, such as "7 Seconds".
    if (svRange == u"#")
        return !u_isalpha(chInitial);
    // The search starts at 1, so a range that begins with a dash isn't split there. Without a dash
    // the range is its own low and high end.
    const size_t nDash = svRange.find(u'-', 1);
    const std::u16string_view svLow = nDash == std::u16string_view::npos ? svRange : svRange.substr(0, nDash);
    const std::u16string_view svHigh = nDash == std::u16string_view::npos ? svRange : svRange.substr(nDash + 1);
    const icu::Collator* pPrimary = m_spImpl->m_spPrimary.get();
    if (!pPrimary)
        return CompareNoCaseUnits(svInitial, svLow) >= 0 && CompareNoCaseUnits(svInitial, svHigh) <= 0;
    UErrorCode status = U_ZERO_ERROR;
    const auto fnCompare = [&](std::u16string_view x, std::u16string_view y) {
        return pPrimary->compare(x.data(), static_cast<int32_t>(x.size()), y.data(), static_cast<int32_t>(y.size()),
                                 status);
    };
    // At primary strength "É" equals "E", so "Élan" lies in "A-F".
    return fnCompare(svInitial, svLow) >= 0 && fnCompare(svInitial, svHigh) <= 0;
}

void CStringService::FormatRange(std::u16string& strOut, std::u16string_view svValue, int nSize, int nMode) const
{
    // Sizes below 1 would divide by zero further down.
    if (nSize < 1)
        nSize = 1;
    if (nMode == eRangeAuto)
        nMode = IsNumber(svValue) ? eRangeNumbers : eRangeLetters;
    if (nMode == eRangeNumbers) {
        const std::optional<double> d = ParseDecimal(svValue);
        if (!d) {
            strOut = u"#";
            return;
        }
        // floor rounds down below zero as well. With a size of 10, 1987 gives "1980-1989", and -3
        // starts its group at -10, where plain truncation would start it at 0.
        const long long nStart = static_cast<long long>(std::floor(*d / nSize)) * nSize;
        const CWString strLabel = nSize == 1 ? CWString::FormatNew(u"%I64d", nStart)
                                             : CWString::FormatNew(u"%I64d-%I64d", nStart, nStart + nSize - 1);
        strOut = std::u16string(strLabel.View());
        return;
    }
    // Leading spaces are skipped but articles aren't: "The Wall" is grouped under T.
    const char16_t chInitial = BaseInitial(Trimmed(svValue));
    if (chInitial < u'A' || chInitial > u'Z') {
        strOut = u"#";
        return;
    }
    const int nIndex = chInitial - u'A';
    // Integer division finds the group's first letter: for a size of 3, 'E' is index 4, which
    // gives 3, and the label is "D-F".
    const int nFirst = nIndex / nSize * nSize;
    // The last group may be shorter: with a size of 3, 'Z' starts at 24 and is cut at 25, which
    // gives "Y-Z".
    const int nLast = std::min(nFirst + nSize - 1, 25);
    strOut.assign(1, static_cast<char16_t>(u'A' + nFirst));
    // A group of one letter gets no dash, as with a size of 5, where 'Z' stands alone.
    // MatchLetterRange reads both forms.
    if (nLast == nFirst)
        return;
    strOut += u'-';
    strOut += static_cast<char16_t>(u'A' + nLast);
}
