/*
 * Takes the "~" modifiers out of a search's tokens and applies them to a result list in the order
 * they were written, each working on what the one before it left. Parsing fills a list of typed
 * entries; applying walks that list with one shared flag that says whether the result already has
 * a meaningful order. A limit that meets an unordered result shuffles it first, so the order of
 * modifiers changes the outcome. The remaining functions read or replace the sort of a stored
 * search text and turn a modifier token into a label and value for display.
 */
#include "library/search/SearchModifiers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/ApportionCounts.h"
#include "core/Calendar.h"
#include "core/DynArray.h"
#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/search/SearchHelper.h"
#include "library/search/SortInfo.h"
#include "library/storage/MediaFileMap.h"
#include "system/modules/FieldNames.h"
#include "system/tools/Translation.h"

namespace {

constexpr char16_t kTrimValue[] = u" \"[]";
// Shared by parsing, by replacing the sort of a search and by the descriptions, so that they agree
// on what a sort token is.
constexpr char16_t kSortKeyword[] = u"~sort";
// Has every bit set, so it must be compared as a whole before single source bits are tested.
constexpr int kAllSources = -1;
constexpr double kBytesPerMegabyte = 1048576.0;
// The largest double below 2^63 in round figures: converts to int64 safely.
constexpr double kLargestInt64 = 9.2e18;

// In the table below a longer keyword must stand before any keyword that is its prefix: "~seq" and
// "~sort" before "~s", "~nodup" before "~n". Otherwise "~sort=[Year]" would be taken as a size.
struct SModifierKeyword {
    const char16_t* m_pszKeyword;
    int m_nType;
};

// Matched against the start of a token in this order; the first match takes it.
constexpr SModifierKeyword kKeywords[] = {
    {u"~mix", eModifierMix},      {u"~dup", eModifierDuplicates}, {u"~nodup", eModifierNoDuplicates},
    {u"~seq", eModifierSequence}, {kSortKeyword, eModifierSort},  {u"~limit", eModifierLimit},
    {u"~n", eModifierCount},      {u"~fill", eModifierFill},      {u"~t", eModifierTime},
    {u"~s", eModifierSize},       {u"~%", eModifierPercent},      {u"~a", eModifierAlbums},
};

struct STimeUnit {
    char16_t m_chUnit;
    int m_nSeconds;
    const char16_t* m_pszWord;
};

// Lower case only: anything else (a digit, "H") means minutes.
constexpr STimeUnit kTimeUnits[] = {
    {u'h', kSecondsPerHour, u"hours"}, {u'd', kSecondsPerDay, u"days"}, {u'w', 604800, u"weeks"},
    {u'y', 31536000, u"years"},        {u's', 1, u"seconds"},
};
constexpr STimeUnit kMinutes = {u'm', kSecondsPerMinute, u"minutes"};

// Looks at the last character only: "2h" gives hours, while "90" and an empty text give minutes.
const STimeUnit& GetTimeUnit(const CWString& strText)
{
    const int nLength = strText.GetLength();
    if (nLength == 0)
        return kMinutes;
    for (const STimeUnit& unit : kTimeUnits)
        if (strText[nLength - 1] == unit.m_chUnit)
            return unit;
    return kMinutes;
}

bool StartsWithNoCase(const CWString& strText, std::u16string_view svPrefix)
{
    return strText.StartsWith(svPrefix, ECase::Insensitive);
}

// What follows the keyword, one leading "=" removed.
CWString GetRest(const CWString& strToken, int nKeywordLength)
{
    // Both "~n=50" and "~n50" give "50"; a second "=" would stay in the text.
    CWString strRest = strToken.MidFrom(nKeywordLength);
    if (strRest.GetLength() > 0 && strRest[0] == u'=')
        strRest = strRest.MidFrom(1);
    return strRest;
}

// The type of a modifier token, -1 for none; the keyword's length goes to nKeywordLength.
int FindModifierType(const CWString& strToken, int& nKeywordLength)
{
    // nKeywordLength is written only on a match, so callers must test for -1 before using it.
    for (const SModifierKeyword& keyword : kKeywords) {
        const std::u16string_view svKeyword(keyword.m_pszKeyword);
        if (!StartsWithNoCase(strToken, svKeyword))
            continue;
        // The album modifier takes no value, so it must be the whole token; a longer word that
        // merely starts with "~a" is left among the tokens.
        if (keyword.m_nType == eModifierAlbums && strToken.GetLength() != int(svKeyword.size()))
            continue;
        nKeywordLength = int(svKeyword.size());
        return keyword.m_nType;
    }
    return -1;
}

// The number behind a numeric modifier in the unit its limit is tested in: "~t=2h" gives 7200
// seconds, "~s=700" gives 734003200 bytes, "~%=25" gives 0.25. Types outside these cases get 0 and
// work from the entry's text or need no value.
double ComputeValue(int nType, const CWString& strText)
{
    const int nNumber = ParseLeadingInt(strText.View());
    switch (nType) {
    case eModifierCount:
        return nNumber;
    case eModifierTime:
        // In 64 bits: a long time ('~t=100y') must not wrap around.
        return double(int64_t(nNumber) * GetTimeUnit(strText).m_nSeconds);
    case eModifierSize:
        return nNumber * kBytesPerMegabyte;
    case eModifierPercent:
        return nNumber / 100.0;
    default:
        return 0.0;
    }
}

// The whole-number part of a value text, clamped to 64 bits.
int64_t WholeNumber(const CWString& strText)
{
    // Converting NaN or an out-of-range double to an integer is undefined, hence the test and the
    // clamp. The upper bound stays below INT64_MAX because that value rounds up to 2^63 as a
    // double, which no longer fits.
    const double dValue = std::trunc(TextToDouble(strText));
    if (std::isnan(dValue))
        return 0;
    return int64_t(std::clamp(dValue, double(INT64_MIN), kLargestInt64));
}

// Damaged values must not wrap a running sum around.
int64_t AddSaturated(int64_t nSum, int64_t nValue)
{
    // A sum can only overflow when both operands have the same sign, so the sign of nValue alone
    // tells which end to stop at.
    int64_t nResult = 0;
    if (__builtin_add_overflow(nSum, nValue, &nResult))
        return nValue > 0 ? INT64_MAX : INT64_MIN;
    return nResult;
}

// Lets CutAtRunningSum use one name for both sum types; a double runs to infinity rather than
// wrapping, so a plain addition will do.
double AddSaturated(double dSum, double dValue)
{
    return dSum + dValue;
}

int ClampToInt(double dValue)
{
    if (std::isnan(dValue))
        return 0;
    return int(std::clamp(dValue, double(INT_MIN), double(INT_MAX)));
}

// Random order with equal artists spread apart, drawn from the library's generator.
void ShuffleByArtist(HVDB* pDatabase, CMediaInfoArray& list)
{
    if (!pDatabase) {
        list.Shuffle(kFieldArtist);
        return;
    }
    // The generator belongs to the library and is shared, so it is drawn from under the library's
    // lock.
    CScopedLock lock(pDatabase->GetLock());
    list.Shuffle(kFieldArtist, &pDatabase->GetRandom());
}

// Cuts the list before the first entry at which the running sum of the entries' values
// exceeds the limit; files that exactly reach it stay.
template <typename TValue, typename TRead>
void CutAtRunningSum(CMediaInfoArray& list, const CWString& strFieldName, TValue limit, TRead read)
{
    // With a limit of 600 and values 200, 300, 200 the sums are 200, 500, 700, so the list is cut
    // to two entries. The walk ends at the first excess; a smaller file further on is not tried in
    // the gap.
    TValue sum = 0;
    for (int i = 0; i < list.GetCount(); ++i) {
        sum = AddSaturated(sum, read(list.GetFieldByNameAt(i, strFieldName)));
        if (sum > limit) {
            list.Truncate(i);
            return;
        }
    }
}

// Without a field name the entries are renumbered; with one, each entry's sequence number is taken
// from that field. The order of the entries is not changed here.
void ApplySequence(CMediaInfoArray& list, const CWString& strText)
{
    CWString strName = strText;
    strName.TrimSet(kTrimValue);
    if (strName.IsEmpty()) {
        list.Renumber();
        return;
    }
    HVDB* pDatabase = list.GetDatabase();
    if (!pDatabase)
        return;
    {
        // The lock covers only the look-up of the field and is released before the loop. An
        // unknown field name leaves the existing sequence numbers alone.
        CScopedLock lock(pDatabase->GetLock());
        CFieldArray* pFields = pDatabase->GetFieldArray();
        if (!pFields || !pFields->FindField(strName))
            return;
    }
    for (int i = 0; i < list.GetCount(); ++i) {
        // The sequence shares a word with other entry flags, so the value is masked; a negative or
        // oversized number would otherwise spill into them.
        const uint32_t nSequence = uint32_t(WholeNumber(list.GetFieldByNameAt(i, strName))) & kEntrySequenceMask;
        SMediaInfoEntry* pEntry = list.GetEntryAt(i);
        pEntry->m_nFlags = (pEntry->m_nFlags & ~kEntrySequenceMask) | nSequence;
    }
}

// The text is a count of distinct values, a count per value, then the fields: "5,2,[Artist]"
// passes 5 and 2 with "[Artist]" as the field text.
void ApplyLimit(CMediaInfoArray& list, const CWString& strText)
{
    CWStringArray aParts;
    // Empty pieces are kept because the first two are told apart by position; dropping one would
    // shift the per-value count into the wrong place.
    aParts.Split(strText.View(), u",", false, ESplitEmpty::Keep);
    if (aParts.GetCount() < 2)
        return;
    CWString strDistinct = aParts[0];
    CWString strPerValue = aParts[1];
    strDistinct.TrimSet(kTrimValue);
    strPerValue.TrimSet(kTrimValue);
    // Whatever follows the two counts is joined again with commas, so several fields reach
    // RemoveDuplicates as one list.
    aParts.RemoveAt(0, 2);
    list.RemoveDuplicates(true, aParts.Join(u","), ParseLeadingInt(strPerValue.View()),
                          ParseLeadingInt(strDistinct.View()));
}

void ApplyFill(HVDB* pDatabase, CMediaInfoArray& list, const CWString& strText)
{
    CWString strDevice = strText;
    CZNSearchHelper::UnescapeSearchText(strDevice);
    strDevice.TrimSet(kTrimValue);
    // The host gets the device name as a raw pointer, valid because strDevice outlives the call.
    // Without a database the capacity is 0, and the list is cut before the first file with a size
    // above zero.
    const int64_t nCapacity =
        pDatabase ? pDatabase->CallHost(eHostDeviceCapacity, reinterpret_cast<intptr_t>(strDevice.GetString())) : 0;
    CutAtRunningSum<int64_t>(list, kFieldFileSize, nCapacity, WholeNumber);
}

// The pieces of a mix text: split at the commas outside braces, each trimmed of its braces.
CWStringArray SplitMixPieces(const CWString& strText)
{
    CWStringArray aPieces;
    int nDepth = 0;
    int nStart = 0;
    const int nLength = strText.GetLength();
    // Runs one step past the end, where an imagined comma closes the last piece even if a brace
    // was left open. "90,2,{a,b},1,{c}" gives the pieces "90", "2", "a,b", "1" and "c".
    for (int i = 0; i <= nLength; ++i) {
        const char16_t ch = i < nLength ? strText[i] : u',';
        if (ch == u'{')
            ++nDepth;
        else if (ch == u'}')
            --nDepth;
        else if (ch == u',' && (nDepth == 0 || i == nLength)) {
            CWString strPiece = strText.Mid(nStart, i - nStart);
            strPiece.TrimLeftSet(u" {");
            strPiece.TrimRightSet(u" }");
            aPieces.Add(strPiece);
            nStart = i + 1;
        }
    }
    return aPieces;
}

// '~mix=total,w1,{search1},w2,{search2},...': the sub-searches run over the result and fill
// it in proportion to their weights.
void ApplyMix(HVDB* pDatabase, CMediaInfoArray& result, const CWString& strText)
{
    const CWStringArray aPieces = SplitMixPieces(strText);
    // A total, one weight and one search are the least that makes a mix; with less the result
    // stays as it is.
    if (aPieces.GetCount() < 3)
        return;
    // Typed text decides the length, but the work stays in proportion to the library: no
    // more entries than it has records (shares still repeat files of a short sub-list).
    const int nRecords = pDatabase ? pDatabase->GetFileMap()->GetCount() : result.GetCount();
    const int nTotal = std::clamp(ParseLeadingInt(aPieces[0].View()), 0, std::min(nRecords, kMaxStreamEntries));
    CDynArray<int> anCounts;
    std::vector<CMediaInfoArray> aSubLists;
    int64_t nWeightSum = 0;
    // Pieces are taken in pairs of weight and search, so a last weight without a search is
    // ignored.
    for (int i = 1; i + 1 < aPieces.GetCount(); i += 2) {
        // A negative share is no share: it would push the others beyond the total.
        const int nWeight = std::max(ParseLeadingInt(aPieces[i].View()), 0);
        anCounts.Add(nWeight);
        nWeightSum += nWeight;
        aSubLists.emplace_back(result.GetDatabase());
        // Every sub-search reads the current result as its source, which is why the result may be
        // cleared only after this loop.
        GetSearchResults(pDatabase, aPieces[i + 1], &aSubLists.back(), false, &result, true, 1, nullptr);
    }
    if (nWeightSum == 0) {
        // Weights that say nothing share the total equally; the last takes the rest.
        for (int& nCount : anCounts)
            nCount = 0;
        ApportionCounts(anCounts, nTotal, false);
    } else {
        // Turns the weights into entry counts in place: a total of 90 with weights 2 and 1 becomes
        // 60 and 30.
        ApportionCounts(anCounts, nTotal, true);
    }
    result.Clear();
    for (size_t nPair = 0; nPair < aSubLists.size(); ++nPair) {
        CMediaInfoArray& sub = aSubLists[nPair];
        const int nFiles = sub.GetCount();
        // Also guards the modulo below against zero. The share of an empty sub-list is not handed
        // to the others, so the mix can end up shorter than its total.
        if (nFiles == 0)
            continue;
        // Shuffled before taking from the front, so that a share smaller than the sub-list is a
        // random pick. A share of 25 from 10 files takes the list twice and then its first five
        // again.
        ShuffleByArtist(pDatabase, sub);
        for (int j = 0; j < anCounts[int(nPair)]; ++j)
            result.CopyEntry(sub, j % nFiles);
    }
    // The entries were added one sub-list after another; this shuffle blends those blocks.
    ShuffleByArtist(pDatabase, result);
}

// The modifiers whose outcome depends on which files stand first. On an unordered result they are
// preceded by a shuffle, so that they don't simply favour the order in which the search found the
// files.
bool NeedsOrder(int nType)
{
    switch (nType) {
    case eModifierCount:
    case eModifierTime:
    case eModifierSize:
    case eModifierPercent:
    case eModifierNoDuplicates:
    case eModifierLimit:
    case eModifierFill:
        return true;
    default:
        return false;
    }
}

// The "~d" mask as text: the named sources in a fixed order.
CWString DescribeFileSources(int nMask)
{
    // Must come before the bit tests, which would list all the names instead. A mask of 5 gives
    // "Main, CD", the names in table order rather than bit order.
    if (nMask == kAllSources)
        return Translate(u"All");
    struct SSource {
        int m_nBit;
        const char16_t* m_pszName;
        bool m_bTranslate;
    };
    static constexpr SSource kSources[] = {
        {0x1, u"Main", true}, {0x4, u"CD", false}, {0x2, u"Playing Now", true}, {0x8, u"Explorer", true}};
    CWString strValue;
    for (const SSource& source : kSources) {
        if (!(nMask & source.m_nBit))
            continue;
        strValue += source.m_bTranslate ? Translate(source.m_pszName) : CWString(source.m_pszName);
        strValue += u", ";
    }
    strValue.TrimRightSet(u" ,");
    return strValue;
}

// "[Artist],[Year]-d" reads "Artist,Year (descending)".
CWString DescribeSort(const CWString& strRest)
{
    CWString strValue = strRest;
    strValue.Remove(u'[');
    strValue.Remove(u']');
    strValue.Replace(u"-d", u" (descending)");
    return strValue;
}

} // namespace

// ---- The list

bool CSearchModifierList::HasTypeOtherThan(int nType) const
{
    // False for an empty list.
    return std::any_of(m_aEntries.begin(), m_aEntries.end(),
                       [nType](const std::unique_ptr<CSearchModifier>& pEntry) { return pEntry->m_nType != nType; });
}

bool CSearchModifierList::GetEffectiveSort(CWString* pOut, bool bConsiderLimits) const
{
    // Walks from the back because the last sort decides the final order. *pOut is written only
    // when true is returned.
    for (auto it = m_aEntries.rbegin(); it != m_aEntries.rend(); ++it) {
        const CSearchModifier& entry = **it;
        if (entry.m_nType == eModifierSort) {
            *pOut = entry.m_strText;
            return true;
        }
        // When asked to consider limits, a limit or mix that follows the last sort ends the walk
        // and is reported as "random".
        if (bConsiderLimits && (NeedsOrder(entry.m_nType) || entry.m_nType == eModifierMix)) {
            *pOut = u"random";
            return true;
        }
    }
    return false;
}

// ---- Parsing and applying

void ParseSearchModifiers(CSearchModifierList& list, CWStringArray& aTokens)
{
    list.RemoveAll();
    for (int i = 0; i < aTokens.GetCount();) {
        // A reference into the array: it must not be used after the RemoveAt at the end of the
        // loop body.
        const CWString& strToken = aTokens[i];
        int nKeywordLength = 0;
        const int nType = FindModifierType(strToken, nKeywordLength);
        if (nType < 0) {
            ++i;
            continue;
        }
        // Of sorts that follow each other directly among the modifiers the first counts; the
        // others are dropped, though their tokens are removed too. "~sort=[A] ~n=5 ~sort=[B]"
        // keeps both, as the limit stands between them.
        const bool bRepeatedSort = nType == eModifierSort && list.GetCount() > 0 &&
                                   list.GetAt(list.GetCount() - 1).m_nType == eModifierSort;
        if (!bRepeatedSort) {
            auto pEntry = std::make_unique<CSearchModifier>();
            pEntry->m_nType = nType;
            pEntry->m_strText = GetRest(strToken, nKeywordLength);
            pEntry->m_dValue = ComputeValue(nType, pEntry->m_strText);
            list.Add(std::move(pEntry));
        }
        // The next token moves into this position, so i is not advanced.
        aTokens.RemoveAt(i);
    }
}

int ApplySearchModifiers(const CSearchModifierList& list, const CMediaInfoArray* pWorking, CMediaInfoArray* pResult)
{
    // Lives for the whole run, so a shuffle made for one limit also serves the limits after it.
    int nOrdered = 0;
    for (int i = 0; i < list.GetCount(); ++i)
        ApplySearchModifier(list, pWorking, pResult, &nOrdered, list.GetAt(i));
    return 1;
}

int ApplySearchModifier(const CSearchModifierList& list, const CMediaInfoArray* pWorking, CMediaInfoArray* pResult,
                        int* pnOrdered, const CSearchModifier& entry)
{
    HVDB* pDatabase = list.GetDatabase() ? list.GetDatabase() : pResult->GetDatabase();
    // "~sort=[Name] ~n=10" keeps the first ten by name, while "~n=10 ~sort=[Name]" picks ten at
    // random and then sorts them.
    if (NeedsOrder(entry.m_nType) && *pnOrdered == 0) {
        ShuffleByArtist(pDatabase, *pResult);
        *pnOrdered = 1;
    }
    switch (entry.m_nType) {
    case eModifierCount:
        pResult->Truncate(ClampToInt(entry.m_dValue));
        break;
    case eModifierTime:
        CutAtRunningSum<int64_t>(*pResult, kFieldDuration, int64_t(entry.m_dValue), WholeNumber);
        break;
    case eModifierSize:
        // The limit is a double since ComputeValue works out bytes that way, but each file size
        // still goes through WholeNumber, so that NaN or damaged values cannot upset the sum.
        CutAtRunningSum<double>(*pResult, kFieldFileSize, entry.m_dValue,
                                [](const CWString& strText) { return double(WholeNumber(strText)); });
        break;
    case eModifierPercent:
        // Rounds down: 50 percent of 7 files keeps 3.
        pResult->Truncate(ClampToInt(std::trunc(pResult->GetCount() * entry.m_dValue)));
        break;
    case eModifierAlbums:
        // The only modifier that uses the working list; the others need just the result.
        CMediaInfoArray::ExpandToAlbums(*pResult, pWorking);
        break;
    case eModifierSort:
        pResult->SortByText(entry.m_strText, true);
        *pnOrdered = 1;
        break;
    case eModifierNoDuplicates:
        pResult->RemoveDuplicates(true, entry.m_strText, 1, -1);
        break;
    case eModifierDuplicates:
        pResult->KeepDuplicates(entry.m_strText);
        break;
    case eModifierSequence:
        // Counts as ordering the result, so a later limit cuts it as it stands instead of
        // shuffling it.
        ApplySequence(*pResult, entry.m_strText);
        *pnOrdered = 1;
        break;
    case eModifierLimit:
        ApplyLimit(*pResult, entry.m_strText);
        break;
    case eModifierMix:
        // Ends with a shuffle of its own, so a limit after it needs no other.
        ApplyMix(pDatabase, *pResult, entry.m_strText);
        *pnOrdered = 1;
        break;
    case eModifierFill:
        ApplyFill(pDatabase, *pResult, entry.m_strText);
        break;
    default:
        break;
    }
    return 1;
}

// ---- The sort of a stored search

CWString GetSortOfSearch(HVDB* pDatabase, const CWString& strSearch)
{
    CZNSearchHelper helper(pDatabase, strSearch);
    // The constructor only splits the text into tokens; the modifiers have to be compiled before
    // they can be read.
    helper.Compile();
    CWString strSortText;
    if (!helper.GetModifiers().GetEffectiveSort(&strSortText, false))
        return CWString();
    // Converts the sort from its search-text form into the saved column form, the opposite way to
    // SetSortInSearch. A search without a sort gives an empty string.
    CSortInfo sortInfo(pDatabase);
    sortInfo.SetFromString(strSortText);
    return sortInfo.SaveToString();
}

CWString SetSortInSearch(HVDB* pDatabase, const CWString& strSearch, const CWString& strSortColumns)
{
    CZNSearchHelper helper(pDatabase, strSearch);
    CSortInfo sortInfo(pDatabase);
    sortInfo.LoadFromString(strSortColumns);
    const CWString strSortText = sortInfo.GetString();
    // A reference to the helper's own tokens, so the edits below show up in the text that
    // GetSearchText joins. "~sort=[A] ~n=10 ~sort=[B]" loses only the sort by [B].
    CWStringArray& aTokens = helper.GetTokens();
    // Only the trailing sort goes: a "~sort" between other modifiers orders what follows it.
    while (!aTokens.IsEmpty() && StartsWithNoCase(aTokens[aTokens.GetCount() - 1], kSortKeyword))
        aTokens.RemoveAt(aTokens.GetCount() - 1);
    // Empty sort columns therefore just remove the trailing sort.
    if (strSortText.IsNotEmpty())
        aTokens.Add(CWString(u"~sort=") + strSortText);
    return helper.GetSearchText();
}

// ---- Descriptions

bool DescribeSearchModifiers(const CWString& strToken, CWString* pLabel, CWString* pValue)
{
    // Returns true so that a branch can fill both outputs and leave in one statement.
    const auto describe = [&](const char16_t* pszLabel, const CWString& strValue) {
        *pLabel = Translate(pszLabel);
        *pValue = strValue;
        return true;
    };
    const auto rest = [&](std::u16string_view svKeyword) { return GetRest(strToken, int(svKeyword.size())); };
    const auto number = [&](std::u16string_view svKeyword) { return ParseLeadingInt(rest(svKeyword).View()); };

    // These tests go by prefix as well, so longer keywords again come first: "~seq" and "~sort"
    // before "~s", "~nodup" before "~n", and "~dup" before "~d".
    if (StartsWithNoCase(strToken, u"~seq"))
        return describe(u"Sequence: ", Translate(u"renumber"));
    if (StartsWithNoCase(strToken, kSortKeyword))
        return describe(u"Sort: ", DescribeSort(rest(kSortKeyword)));
    if (StartsWithNoCase(strToken, u"~limit"))
        return describe(u"Limit: ", Translate(u"advanced"));
    if (StartsWithNoCase(strToken, u"~dup"))
        return describe(u"Duplicates: ", rest(u"~dup"));
    if (StartsWithNoCase(strToken, u"~nodup"))
        return describe(u"No Duplicates: ", rest(u"~nodup"));
    if (StartsWithNoCase(strToken, u"~n"))
        return describe(u"Limit: ", CWString::FormatNew(Translate(u"%d tracks").GetString(), number(u"~n")));
    if (StartsWithNoCase(strToken, u"~t")) {
        const CWString strRest = rest(u"~t");
        // "~t=2h" gives "2 hours"; the unit word comes from the same look-up that parsing uses.
        return describe(u"Limit: ", CWString::FormatNew(u"%d ", ParseLeadingInt(strRest.View())) +
                                        Translate(GetTimeUnit(strRest).m_pszWord));
    }
    if (StartsWithNoCase(strToken, u"~s"))
        return describe(u"Limit: ", CWString::FormatNew(Translate(u"%d megabytes").GetString(), number(u"~s")));
    // The translated text is a format string, in which "%%" prints one percent sign: "~%=25" gives
    // "25% of hits".
    if (StartsWithNoCase(strToken, u"~%"))
        return describe(u"Limit: ", CWString::FormatNew(Translate(u"%d%% of hits").GetString(), number(u"~%")));
    if (StartsWithNoCase(strToken, u"~a"))
        return describe(u"Modifier: ", Translate(u"Full Albums"));
    // The file-source token has no entry in the keyword table, so parsing leaves it among the
    // tokens, yet it is described here along with the modifiers.
    if (StartsWithNoCase(strToken, u"~d"))
        return describe(u"DB: ", DescribeFileSources(ParseFileSourceMask(strToken)));
    // Reached by ordinary terms and also by "~mix" and "~fill"; both outputs are left untouched.
    return false;
}
