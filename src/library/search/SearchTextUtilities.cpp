/*
 * Builds search terms from field names and values, and turns search terms back into labels and
 * values a user can read. Building escapes each value, puts it in brackets and joins the list to a
 * field prefix. Showing starts with SplitTerm, which takes off the signs and looks for a field,
 * then for a fixed playlist prefix; DescribeSearchTerm and SplitTermForEditor both work from its
 * result. Nothing is kept between calls: database, tokens and chain come from the helper passed
 * in.
 */
#include "library/search/SearchTextUtilities.h"

#include "core/DynArray.h"
#include "core/ScopedLock.h"
#include "core/StringMaps.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/search/SearchHelper.h"
#include "library/search/SearchModifiers.h"

namespace {

constexpr char16_t kPlaylistLabel[] = u"Playlist: ";
constexpr char16_t kPlaylistIDLabel[] = u"Playlist ID: ";
constexpr char16_t kDisplaySeparator[] = u", ";

struct SPlaylistPrefix {
    const char16_t* m_pszPrefix;
    const char16_t* m_pszLabel;
    // Set where the values are IDs, which have to be looked up in the database before they can be
    // shown.
    bool m_bByID;
};

// Compared with the start of a token exactly, in this order.
constexpr SPlaylistPrefix kPlaylistPrefixes[] = {
    {u"[Playlist]=", kPlaylistLabel, false},
    {u"playlist=", kPlaylistLabel, false},
    {u"playlists=", kPlaylistLabel, false},
    {u"category=", kPlaylistLabel, false},
    {u"p=", kPlaylistLabel, false},
    {u"playlistid=", kPlaylistIDLabel, true},
    {u"[Playlist ID]=", kPlaylistIDLabel, true},
};

// Data types whose terms read well as 'Field: values'.
bool IsDescribedDataType(int nDataType)
{
    // Types that reach the default, such as TypeDate and TypeFileSize, make SplitTerm pass over
    // the field unless its caller accepts any data type.
    switch (nDataType) {
    case TypeString:
    case TypeInteger:
    case TypeDecimal:
    case TypeDuration:
    case TypePath:
    case TypePercentage:
    case TypeList:
        return true;
    default:
        return false;
    }
}

// A term split into its signs, the field or playlist prefix it names and the rest.
struct STermParts {
    bool m_bNot = false;
    bool m_bAll = false;
    // After a successful SplitTerm exactly one of this and m_pPlaylistPrefix is set; callers test
    // one and then use the other without a null check.
    CLibraryField* m_pField = nullptr;
    const SPlaylistPrefix* m_pPlaylistPrefix = nullptr;
    CWString m_strRest;
};

bool IsAnd(const CWString& strToken)
{
    return strToken.CompareNoCase(u"and") == 0;
}

// strRest is handed on by reference and the caller takes it as the text left after the field. A
// keyword that resolves to several fields yields the first.
CLibraryField* FindTermField(HVDB* pDatabase, CWString& strRest)
{
    CFieldArray* pFields = pDatabase ? pDatabase->GetFieldArray() : nullptr;
    if (!pFields)
        return nullptr;
    CScopedLock lock(pDatabase->GetLock());
    CDynArray<CLibraryField*> apFields;
    return pFields->ResolveSearchKeyword(apFields, strRest, false) ? apFields[0] : nullptr;
}

// The signs, then the field (when bAnyDataType or its type is described), else a playlist
// prefix; false when neither.
bool SplitTerm(HVDB* pDatabase, const CWString& strToken, bool bAnyDataType, STermParts& parts)
{
    parts.m_strRest = strToken;
    // The order of the signs matters: "-+x" sets both flags, while "+-x" sets only m_bAll and
    // leaves "-x" as the rest.
    if (parts.m_strRest.StartsWith(u"-", ECase::Sensitive)) {
        parts.m_bNot = true;
        parts.m_strRest = parts.m_strRest.MidFrom(1);
    }
    if (parts.m_strRest.StartsWith(u"+", ECase::Sensitive)) {
        parts.m_bAll = true;
        parts.m_strRest = parts.m_strRest.MidFrom(1);
    }
    // The lookup works on a copy, so a field refused for its data type leaves m_strRest whole for
    // the playlist prefixes below.
    CWString strFieldRest = parts.m_strRest;
    CLibraryField* pField = FindTermField(pDatabase, strFieldRest);
    if (pField && (bAnyDataType || IsDescribedDataType(pField->m_nDataType))) {
        parts.m_pField = pField;
        parts.m_strRest = strFieldRest;
        return true;
    }
    for (const SPlaylistPrefix& prefix : kPlaylistPrefixes) {
        const std::u16string_view svPrefix(prefix.m_pszPrefix);
        // The "=" belongs to the prefix, so "playlistid==5" does not match "playlist=" and reaches
        // the ID entry, which leaves "=5".
        if (parts.m_strRest.StartsWith(svPrefix, ECase::Sensitive)) {
            parts.m_pPlaylistPrefix = &prefix;
            parts.m_strRest = parts.m_strRest.MidFrom(int(svPrefix.size()));
            return true;
        }
    }
    return false;
}

// The IDs of the playlists a playlist-ID term selects.
CDynArray<int> GetTermPlaylistIDs(CZNSearchHelper& helper, const CWString& strToken)
{
    // The whole token goes in, signs and prefix included, so the search's own term parser decides
    // which IDs are meant.
    CSearchTerm term(helper.GetDatabase(), &helper.GetChain());
    term.Parse(strToken);
    return term.m_anPlaylistIDs;
}

CWString GetPlaylistNames(CZNSearchHelper& helper, const CWString& strToken)
{
    CPlaylistsExDB* pPlaylists = helper.GetDatabase() ? helper.GetDatabase()->GetPLDB() : nullptr;
    CWString strNames;
    if (!pPlaylists)
        return strNames;
    for (const int nID : GetTermPlaylistIDs(helper, strToken)) {
        // An ID without a playlist adds nothing. Each name is followed by a separator;
        // DescribeSearchTerm trims the last one.
        if (CRefPtr<CPlaylistEx> spPlaylist = pPlaylists->GetPlaylistByID(nID))
            strNames += spPlaylist->GetName() + kDisplaySeparator;
    }
    return strNames;
}

} // namespace

// ---- Building

CWString FieldSearchPrefix(const CWString& strFieldName)
{
    return u"[" + strFieldName + u"]=";
}

CWString FormatValueList(const CWStringArray& aValues, const CWString& strEmptyMarker, bool bMarkerMeansEmpty)
{
    CStringSetNoCase setSeen;
    CWString strList;
    for (const CWString& strValue : aValues) {
        // Duplicates are judged on the raw value, before escaping. The first spelling wins: "Rock"
        // and "rock" give "[Rock]".
        if (!setSeen.Add(strValue))
            continue;
        CWString strEscaped = strValue;
        CZNSearchHelper::EscapeSearchText(strEscaped);
        if (bMarkerMeansEmpty && strEscaped == strEmptyMarker)
            strEscaped.Empty();
        if (strList.IsNotEmpty())
            strList += u',';
        strList += u"[" + strEscaped + u"]";
    }
    return strList;
}

CWString BuildFieldSearchForValues(const CWString& strFieldName, const CWStringArray& aValues)
{
    // With no values this is the bare prefix "[Name]=".
    return FieldSearchPrefix(strFieldName) + FormatValueList(aValues, CWString(), false);
}

CWString BuildFieldSearch(const CWString& strFieldName, const CWString& strValue)
{
    CWStringArray aValues;
    aValues.Add(strValue);
    return BuildFieldSearchForValues(strFieldName, aValues);
}

// ---- Showing

CWString ValueListToDisplay(const CWString& strText, const CWString& strSeparator)
{
    CWString strMarked = strText;
    // Done before the brackets are dropped below, or an empty value would leave no trace.
    strMarked.Replace(u"[]", u"<empty>");
    strMarked.Replace(u"],[", u"]" + strSeparator + u"[");
    CWString strDisplay;
    for (int i = 0; i < strMarked.GetLength(); ++i) {
        const char16_t ch = strMarked[i];
        // Brackets and quotes that are delimiters go, escaped ones belong to the value and stay.
        // With ", " as separator "[rock],[pop]" becomes "rock, pop".
        if ((ch == u'[' || ch == u']' || ch == u'"') && !IsSearchCharEscaped(strMarked.View(), i))
            continue;
        strDisplay += ch;
    }
    // Unescaping comes last: the loop needs the escapes to tell a literal bracket from a
    // delimiter.
    CZNSearchHelper::UnescapeSearchText(strDisplay);
    return strDisplay;
}

void ValueListsToDisplay(CWStringArray& aTexts)
{
    for (CWString& strText : aTexts)
        strText = ValueListToDisplay(strText, u",");
}

bool DescribeSearchTerm(CZNSearchHelper& helper, const CWString& strToken, CWString* pLabel, CWString* pValue)
{
    pLabel->Empty();
    pValue->Empty();
    if (DescribeSearchModifiers(strToken, pLabel, pValue))
        return true;
    // Cleared again so that a failed modifier attempt leaves nothing behind. DescribeSearch
    // ignores the return value and takes two empty texts as "not described".
    pLabel->Empty();
    pValue->Empty();
    STermParts parts;
    if (IsAnd(strToken) || !SplitTerm(helper.GetDatabase(), strToken, false, parts))
        return false;
    const CWString strLabel = parts.m_pField ? parts.m_pField->GetDisplayName(true) + u": "
                                             : CWString(parts.m_pPlaylistPrefix->m_pszLabel);
    *pLabel = ValueListToDisplay(strLabel, kDisplaySeparator);
    *pValue = ValueListToDisplay(parts.m_strRest, kDisplaySeparator);
    // The rest of an ID term is only numbers, so the names replace it and the label becomes the
    // one used for names.
    if (parts.m_pPlaylistPrefix && parts.m_pPlaylistPrefix->m_bByID) {
        *pLabel = kPlaylistLabel;
        *pValue = GetPlaylistNames(helper, strToken);
    }
    pValue->TrimRightSet(u", ");
    // "All" goes on before "Not", so a term with both signs starts with "Not All".
    if (parts.m_bAll)
        *pLabel = u"All " + *pLabel;
    if (parts.m_bNot)
        *pLabel = u"Not " + *pLabel;
    return true;
}

CWString DescribeSearch(CZNSearchHelper& helper, bool bShowUndescribed)
{
    CWStringArray aLines;
    CWString strLabel;
    CWString strValue;
    for (const CWString& strToken : helper.GetTokens()) {
        if (strToken.IsEmpty())
            continue;
        DescribeSearchTerm(helper, strToken, &strLabel, &strValue);
        CWString strLine = strLabel + strValue;
        if (strLine.IsEmpty() && bShowUndescribed)
            strLine = strToken;
        aLines.Add(strLine);
    }
    return aLines.Join(u"\r\n");
}

bool SplitTermForEditor(CZNSearchHelper& helper, const CWString& strToken, CWString* pLabel, int* pnDataType,
                        CWStringArray* pValues)
{
    STermParts parts;
    // Any data type is accepted here, so dates and file sizes can be split although
    // DescribeSearchTerm passes over them.
    if (IsAnd(strToken) || !SplitTerm(helper.GetDatabase(), strToken, true, parts))
        return false;
    pValues->RemoveAll();
    // pnDataType is written only for a field; for a playlist term the caller's value stays as it
    // was.
    if (parts.m_pField) {
        *pLabel = parts.m_pField->GetDisplayName(false);
        *pnDataType = parts.m_pField->m_nDataType;
        SplitSearchValues(parts.m_strRest, *pValues, nullptr, u',');
    } else if (!parts.m_pPlaylistPrefix->m_bByID) {
        *pLabel = parts.m_pPlaylistPrefix->m_pszLabel;
        pValues->Add(parts.m_strRest);
    } else {
        *pLabel = u"Playlists";
        CPlaylistsExDB* pPlaylists = helper.GetDatabase() ? helper.GetDatabase()->GetPLDB() : nullptr;
        for (const int nID : GetTermPlaylistIDs(helper, strToken)) {
            const CWString strPath = pPlaylists ? pPlaylists->GetPlaylistPath(nID) : CWString();
            if (strPath.IsNotEmpty())
                pValues->Add(strPath);
        }
        // Leaves before the display conversion, which would strip brackets and quotes that are
        // part of a path.
        return true;
    }
    ValueListsToDisplay(*pValues);
    *pLabel = ValueListToDisplay(*pLabel, kDisplaySeparator);
    return true;
}
