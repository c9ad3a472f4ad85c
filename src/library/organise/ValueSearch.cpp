// Value searches: the search texts that category values and browse positions stand for.

#include <algorithm>

#include "core/DateTime.h"
#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/organise/BrowserCategory.h"
#include "library/organise/BrowserPath.h"
#include "library/organise/BrowserScheme.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "library/search/SearchHelper.h"

namespace {

// The escaping edits its argument in place, so it is given a copy and the raw text stays usable
// for path work.
CWString Escaped(const CWString& strText)
{
    CWString strEscaped = strText;
    CZNSearchHelper::EscapeSearchText(strEscaped);
    return strEscaped;
}

// The last level of a path, trailing separators removed.
CWString LastLevel(CWString strPath, char16_t chSeparator)
{
    // The view is given length 1 explicitly because a lone character has no terminating zero.
    strPath.TrimRightSet(std::u16string_view(&chSeparator, 1));
    const int nAt = strPath.ReverseFind(chSeparator);
    return nAt < 0 ? strPath : strPath.MidFrom(nAt + 1);
}

// A typed letter prefix of the search kind as search text.
CWString PrefixSearch(const CWString& strPath, char16_t chSeparator)
{
    // With a backslash as separator, "Jazz\Al_B\" gives "Al_B" and then "Al B". The result is
    // search text as it stands and is not escaped.
    CWString strPrefix = LastLevel(strPath, chSeparator);
    strPrefix.ReplaceChar(u'_', u' ');
    return strPrefix;
}

// The data type of the category's field; -1 when the library has no such field.
int FieldDataType(const CBrowserCategory& category)
{
    HVDB* pDatabase = category.GetDatabase();
    if (!pDatabase)
        return -1;
    // Held until the return, because the field pointer belongs to the database's array and is
    // still read after the lookup.
    CScopedLock lock(pDatabase->GetLock());
    const CLibraryField* pField = pDatabase->GetFieldArray()->FindField(category.GetField());
    return pField ? pField->m_nDataType : -1;
}

// A plain field value as the search language reads it.
CWString FieldSearchText(const CBrowserCategory& category, const CWString& strValue)
{
    // Without a database or a matching field the value is returned unformatted, so a search can
    // still be built from it.
    HVDB* pDatabase = category.GetDatabase();
    if (!pDatabase)
        return strValue;
    CScopedLock lock(pDatabase->GetLock());
    const CLibraryField* pField = pDatabase->GetFieldArray()->FindField(category.GetField());
    if (!pField)
        return strValue;
    CWString strText = strValue;
    pField->FormatValue(strText, OptionDisplay);
    // The formatted text gives way to the parsed date only when parsing yields one; otherwise the
    // formatted text is kept.
    if (pField->m_nDataType == TypeTimestamp) {
        const CWString strDate = ParseDateText(strText);
        if (strDate.IsNotEmpty())
            strText = strDate;
    }
    return strText;
}

// Gives the part left of the patterns, up to and including the equals sign. A field category on
// Genre yields "[Genre]=", a formula category wraps its expression as "[=...]=", and a prefix flag
// of 1 puts "+" in front.
CWString ConditionHead(const CBrowserCategory& category)
{
    CWString strHead;
    switch (category.GetKind()) {
    case BROWSER_CATEGORY_LOCATION:
        strHead = u"[Filename (path)]=";
        break;
    case BROWSER_CATEGORY_PLAYLIST:
        strHead = u"playlist=";
        break;
    case BROWSER_CATEGORY_FORMULA:
        strHead = u"[=" + category.GetField() + u"]=";
        break;
    default:
        strHead = u"[" + category.GetField() + u"]=";
        break;
    }
    return category.GetPrefixFlag() == 1 ? u"+" + strHead : strHead;
}

// Adds what one value stands for to the joined search or to the patterns.
void AddValueCondition(const CBrowserCategory& category, const CBrowserCategoryValue* pValue, CWString& strSearch,
                       CWStringArray& aPatterns)
{
    const int nKind = category.GetKind();
    const char16_t chSeparator = category.GetLevelSeparator();
    CWString strName = pValue->GetName();
    // In groups of one, the name "A" becomes "A-A".
    if (category.GetGrouping() && category.GetGroupSize() == 1)
        strName = strName + u"-" + strName;
    CWString strPath = category.GetRoot() + pValue->GetExtra();
    // An empty path stays empty; otherwise a top-level value would begin with a separator. With a
    // backslash as separator, extra text "Jazz" and name "Live" under an empty root give
    // "Jazz\Live".
    if (strPath.IsNotEmpty())
        strPath.EnsureTrailingBackslash(chSeparator);
    const CWString strValuePath = strPath + strName;
    const bool bFieldLocationOrPlaylist = nKind == BROWSER_CATEGORY_FIELD || nKind == BROWSER_CATEGORY_LOCATION ||
                                          nKind == BROWSER_CATEGORY_PLAYLIST;

    // Special rows use only the path they sit under; their display name never reaches the search.
    if (pValue->IsSpecial()) {
        switch (pValue->GetClass()) {
        case kValueClassAll:
            // Takes in the level and everything below it. At the top, where the path is empty, no
            // pattern is added, so the row sets no restriction.
            if (bFieldLocationOrPlaylist)
                AddValuePatterns(strPath, aPatterns, true, true, chSeparator);
            else if (nKind == BROWSER_CATEGORY_SEARCH)
                strSearch = JoinSearchesWithOr(strSearch, PrefixSearch(strPath, chSeparator), true);
            return;
        case kValueClassThisFolder:
            // Same path as for the row above, but without the pattern for deeper levels, so only
            // this level matches.
            if (nKind == BROWSER_CATEGORY_FIELD || nKind == BROWSER_CATEGORY_LOCATION)
                AddValuePatterns(strPath, aPatterns, true, false, chSeparator);
            return;
        case kValueClassOthers:
            if (nKind == BROWSER_CATEGORY_FIELD && category.GetGrouping()) {
                const int nType = FieldDataType(category);
                const bool bNumber = nType == TypeInteger || nType == TypeDecimal;
                // The missing-field type of -1 counts as not a number. An Integer field Year gives
                // "[Year]=[0]", while a text field Genre gives "[Genre]=?-?".
                strSearch = JoinSearchesWithOr(strSearch,
                                               u"[" + category.GetField() + u"]=" + (bNumber ? u"[0]" : u"?-?"), true);
            }
            return;
        // For locations and playlists this is a negated condition of its own, ending in a quote
        // like the below-this-level pattern of AddValuePatterns. It can't join the shared
        // patterns, because those all follow one ConditionHead.
        case kValueClassNoValue:
            // The path goes into search text, so it is escaped like every other value.
            if (nKind == BROWSER_CATEGORY_FIELD)
                aPatterns.Add(u"[]");
            else if (nKind == BROWSER_CATEGORY_LOCATION)
                strSearch = JoinSearchesWithOr(strSearch, u"-[Filename (path)]=[" + Escaped(strPath) + u"\"", true);
            else if (nKind == BROWSER_CATEGORY_PLAYLIST)
                strSearch = JoinSearchesWithOr(strSearch, u"-playlist=[" + Escaped(strPath) + u"\"", true);
            return;
        default:
            return;
        }
    }

    switch (nKind) {
    case BROWSER_CATEGORY_FIELD: {
        // A value with nothing below it, or in a flat category, gets the single exact pattern;
        // separators inside its text are then plain characters.
        const bool bLevels = category.IsHierarchical() && pValue->HasSubLevels();
        AddValuePatterns(FieldSearchText(category, strValuePath), aPatterns, bLevels, bLevels, chSeparator);
        return;
    }
    case BROWSER_CATEGORY_LOCATION:
    case BROWSER_CATEGORY_PLAYLIST:
        AddValuePatterns(strValuePath, aPatterns, true, true, chSeparator);
        return;
    case BROWSER_CATEGORY_SEARCH:
        strSearch = JoinSearchesWithOr(strSearch, PrefixSearch(strValuePath, chSeparator), true);
        return;
    case BROWSER_CATEGORY_FORMULA:
        // The result of an expression has no field to format it, so the text is taken as it is and
        // matched exactly.
        AddValuePatterns(strValuePath, aPatterns, false, false, chSeparator);
        return;
    case BROWSER_CATEGORY_CUSTOM_LIST: {
        CWString strCustom;
        // The stored search is used as written, without escaping, because it is already search
        // language. A value that has no stored search adds nothing.
        if (category.FindCustomSearch(strValuePath, strCustom))
            strSearch = JoinSearchesWithOr(strSearch, strCustom, category.GetPrefixFlag() != 1);
        return;
    }
    default:
        return;
    }
}

} // namespace

// Appends patterns without a field name, for BuildValueSearch to join behind one head. With both
// flags set and a backslash as separator, "Jazz\" gives the level alone, the level with its
// separator, and an open form for what lies below, before any escaping. bSubLevels has no effect
// unless bLevels is set.
void AddValuePatterns(const CWString& strText, CWStringArray& aPatterns, bool bLevels, bool bSubLevels,
                      char16_t chSeparator)
{
    const CWString strEscaped = Escaped(strText);
    if (strEscaped.IsEmpty())
        return;
    if (!bLevels) {
        aPatterns.Add(u"[" + strEscaped + u"]");
        return;
    }
    CWString strTrimmed = strText;
    // Trimming comes before escaping, while the separator is still the raw character; the escaped
    // separator is then added back separately.
    strTrimmed.TrimRightSet(std::u16string_view(&chSeparator, 1));
    const CWString strLevel = Escaped(strTrimmed);
    const CWString strSeparator = Escaped(CWString(chSeparator));
    aPatterns.Add(u"[" + strLevel + u"]");
    aPatterns.Add(u"[" + strLevel + strSeparator + u"]");
    if (bSubLevels)
        aPatterns.Add(u"[" + strLevel + strSeparator + u"\"");
}

// Values either extend the joined search directly or leave patterns behind, which become one
// condition at the end: Jazz and Rock in a flat Genre field give "[Genre]=[Jazz],[Rock]". The
// array is changed during the call but goes back with the values it came with.
CWString BuildValueSearch(CBrowserCategory& category, CBrowserCategoryValueArray& aValues, bool bForceAll)
{
    CBrowserCategoryValue* pAll = nullptr;
    // The added row has no name or path of its own, so a category with a root still contributes
    // that root.
    if (bForceAll || aValues.GetCount() == 0)
        pAll = aValues.NewValue(CWString(), CWString(), kValueAllRow, 0);
    if (pAll)
        aValues.Append(pAll);

    CWString strSearch;
    CWStringArray aPatterns;
    for (const CBrowserCategoryValue* pValue : aValues)
        AddValueCondition(category, pValue, strSearch, aPatterns);
    if (!aPatterns.IsEmpty())
        strSearch = JoinSearchesWithOr(strSearch, ConditionHead(category) + aPatterns.Join(u","), true);

    // The row was appended last and the loop adds no others, so removing the last entry removes
    // exactly this one.
    if (pAll)
        aValues.RemoveAt(aValues.GetCount() - 1);
    return strSearch;
}

// Fills the array with the extra searches of the schemes, outermost first, followed by one search
// per path level. A path that can't be located leaves it empty.
void CBrowserPath::GetSearches(CWStringArray& aOut)
{
    aOut.RemoveAll();
    CRefPtr<CBrowserScheme> spScheme;
    CLevelRecordArray aRecords;
    if (!Locate(&spScheme, nullptr, nullptr, &aRecords))
        return;

    // The path may be shorter or longer than the scheme's category list; only levels that have
    // both a record and a category are used.
    const int nLevels = std::min(aRecords.GetCount(), spScheme->GetCategories().GetCount());
    for (int i = 0; i < nLevels; ++i) {
        CBrowserCategory* pCategory = spScheme->GetCategory(i);
        const CLevelRecord* pRecord = aRecords[i];
        CBrowserCategoryValueArray aLevel;
        // Each level gets an array holding just its own step, so BuildValueSearch never has to add
        // the all row here.
        aLevel.Append(aLevel.NewValue(pRecord->GetLastStep(), pRecord->GetPrefix(pCategory->GetLevelSeparator()),
                                      pRecord->m_nFlags, 0));
        aOut.Add(BuildValueSearch(*pCategory, aLevel, false));
    }

    for (CRefPtr<CBrowserScheme> spLevel = spScheme; spLevel;) {
        // Inserting at the front turns the climb around: scheme S under parent P, with two levels,
        // ends as P's extra, S's extra, level 1, level 2.
        aOut.InsertAt(0, spLevel->GetExtraSearch(false));
        // Tested after the insertion, so a scheme that ignores its parents still contributes its
        // own extra search. Without the property, the climb goes on.
        if (spLevel->GetProperties().GetInt(kSchemeHonorParentSearch, 1) == 0)
            break;
        spLevel = m_pBSDB->GetScheme(spLevel->GetParentID());
    }
}
