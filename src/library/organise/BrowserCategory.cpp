/*
 * Stores a category as a kind and two texts, and branches on the kind wherever their meaning
 * differs: the first holds a field name, an expression or a packed list of searches, the second a
 * root folder, a root group's ID or a title. Init and SetFromText fill these members, and GetText
 * writes them back in the order in which SetFromText reads them. The path methods put the root in
 * front of a base path that is stored apart from it. Fields and playlists are looked up again
 * under the library lock when needed, so no pointer to them is kept.
 */
#include "library/organise/BrowserCategory.h"

#include <algorithm>
#include <utility>

#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "library/expressions/FileColumn.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/organise/CategoryValues.h"
#include "library/organise/FileColumnFactory.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/storage/ContainerFile.h"
#include "system/modules/FieldNames.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"

namespace {

constexpr int kCategoryTextVersion = 2;
constexpr int kCustomListVersion = 1;
constexpr char16_t kListTag[] = u"BCA";
constexpr int kListVersion = 1;
constexpr char16_t kPlaylistSeparator = u'\\';
constexpr char16_t kLocationSeparator = u'/';

// Runs fn with the library's field of that name (null when there is none) under the lock.
template <typename TFn>
auto WithField(HVDB* pDatabase, const CWString& strName, TFn fn)
{
    // Without a database the callback still runs, with null and no lock, so each callback has to
    // test its pointer.
    if (!pDatabase)
        return fn(static_cast<CLibraryField*>(nullptr));
    // The lock covers the callback too, because the field belongs to the library: callbacks return
    // plain results and must not let the pointer out.
    CScopedLock lock(pDatabase->GetLock());
    return fn(pDatabase->GetFieldArray()->FindField(strName));
}

// Whether the column would take a written value (an empty one, in test mode).
bool CanWriteColumn(CFileColumn& column)
{
    return column.SetValue(true, CWString(), nullptr, nullptr) != 0;
}

// The root group's ID in extra; empty or 0 is the top of the playlists tree.
int ParsePlaylistID(const CWString& strExtra)
{
    return ParseLeadingInt(strExtra.View());
}

} // namespace

// ---- Construction

CBrowserCategory::CBrowserCategory(HVDB* pDatabase) : m_pDatabase(pDatabase), m_sort(pDatabase)
{
    SetSortPreset(0);
    RefreshLabels();
}

CBrowserCategory::CBrowserCategory(HVDB* pDatabase, int nKind, const CWString& strField, const CWString& strExtra,
                                   bool bGrouping, int nGroupSize)
    : m_pDatabase(pDatabase), m_sort(pDatabase)
{
    Init(pDatabase, nullptr, nKind, strField, strExtra, bGrouping, nGroupSize, 0);
}

// Until RefreshLabels runs on the copy its labels are empty, so GetValueDisplayTexts would give an
// empty text for an unassigned value.
CBrowserCategory::CBrowserCategory(const CBrowserCategory& other)
    : m_pDatabase(other.m_pDatabase),
      m_nKind(other.m_nKind),
      m_strField(other.m_strField),
      m_strExtra(other.m_strExtra),
      m_bGrouping(other.m_bGrouping),
      m_nGroupSize(other.m_nGroupSize),
      m_nPrefixFlag(other.m_nPrefixFlag),
      m_sort(other.m_pDatabase),
      m_strBasePath(other.m_strBasePath),
      m_strPositionSearch(other.m_strPositionSearch)
{
    m_sort.CopyFrom(&other.m_sort);
}

CBrowserCategory::CBrowserCategory(HVDB* pDatabase, CMediaFileIOLoad& stream, int nSchemeVersion)
    : m_pDatabase(pDatabase), m_sort(pDatabase)
{
    if (nSchemeVersion > 1003) {
        if (!SetFromText(stream.ReadString()))
            SetSortPreset(0);
        return;
    }
    // Each value goes into a local first: the stream gives them in this order, while C++ doesn't
    // fix the order in which call arguments are evaluated.
    const int nKind = stream.ReadInt();
    const CWString strField = stream.ReadString();
    const CWString strExtra = stream.ReadString();
    const int nGrouping = stream.ReadInt();
    const int nGroupSize = stream.ReadInt();
    // Versions below 1003 carry neither value; -1 is not preset 1, so SetSortPreset turns it into
    // name ascending.
    int nPrefixFlag = 0;
    int nSortPreset = -1;
    if (nSchemeVersion >= 1003) {
        nPrefixFlag = stream.ReadInt();
        nSortPreset = stream.ReadInt();
    }
    Init(pDatabase, nullptr, nKind, strField, strExtra, nGrouping != 0, nGroupSize, nPrefixFlag);
    SetSortPreset(nSortPreset);
}

void CBrowserCategory::Init(HVDB* pDatabase, const CSortInfo* pSort, int nKind, const CWString& strField,
                            const CWString& strExtra, bool bGrouping, int nGroupSize, int nPrefixFlag)
{
    // Database, kind and field go in before CanGroup and SetSortPreset run, because those two work
    // from the members and not from the parameters.
    m_pDatabase = pDatabase;
    m_nKind = nKind;
    m_strField = strField;
    m_strExtra = strExtra;
    m_nGroupSize = nGroupSize;
    m_nPrefixFlag = nPrefixFlag;
    m_bGrouping = bGrouping && CanGroup() ? 1 : 0;
    if (pSort)
        m_sort.CopyFrom(pSort);
    else
        SetSortPreset(0);
    RefreshLabels();
}

void CBrowserCategory::SetSortPreset(int nPreset)
{
    // The old columns go first, so when there is no factory or the name column can't be made, the
    // sort is left with no columns.
    m_sort.RemoveAllColumns();
    CFileColumnFactory* pFactory = m_pDatabase ? m_pDatabase->GetColumnFactory() : nullptr;
    if (!pFactory)
        return;
    if (std::unique_ptr<CFileColumn> pColumn = pFactory->CreateFieldColumn(kFieldName))
        m_sort.InsertColumn(-1, std::move(pColumn), nPreset == 1);
}

bool CBrowserCategory::IsEqual(const CBrowserCategory& other) const
{
    // Base path, position search and labels are left out, so two categories used at different
    // places in a tree can still be equal. The sorts are compared through their saved text.
    return m_pDatabase == other.m_pDatabase && m_nKind == other.m_nKind && m_strField == other.m_strField &&
           m_strExtra == other.m_strExtra && m_bGrouping == other.m_bGrouping && m_nGroupSize == other.m_nGroupSize &&
           m_nPrefixFlag == other.m_nPrefixFlag && m_sort.SaveToString() == other.m_sort.SaveToString();
}

void CBrowserCategory::RefreshLabels()
{
    m_strUnassignedLabel = Translate(u"Unassigned");
    m_strOthersLabel = Translate(u"Others");
    m_strThisFolderLabel = Translate(u"This Folder");
}

// ---- Text forms

CWString CBrowserCategory::GetText() const
{
    CWString strText;
    // The order here is the order in which SetFromText reads. The sort is wrapped as one token, so
    // its inner format can't disturb the tokens around it.
    strText.AppendCountedInt(kCategoryTextVersion);
    strText.AppendCountedInt(m_nKind);
    strText.AppendCountedToken(m_strField);
    strText.AppendCountedToken(m_strExtra);
    strText.AppendCountedInt(m_bGrouping);
    strText.AppendCountedInt(m_nGroupSize);
    strText.AppendCountedInt(m_nPrefixFlag);
    strText.AppendCountedToken(m_sort.SaveToString());
    return strText;
}

bool CBrowserCategory::SetFromText(const CWString& strText)
{
    RefreshLabels();
    int nPos = 0;
    const int nVersion = strText.ReadCountedInt(nPos);
    // Only the labels have been touched so far, which is what lets a refused text leave the rest
    // of the category unchanged.
    if (nVersion != 1 && nVersion != kCategoryTextVersion)
        return false;
    m_nKind = strText.ReadCountedInt(nPos, BROWSER_CATEGORY_EMPTY);
    m_strField = strText.ReadCountedToken(nPos);
    m_strExtra = strText.ReadCountedToken(nPos);
    m_bGrouping = strText.ReadCountedInt(nPos) != 0 ? 1 : 0;
    m_nGroupSize = strText.ReadCountedInt(nPos, 3);
    m_nPrefixFlag = strText.ReadCountedInt(nPos);
    if (nVersion == 1) {
        SetSortPreset(strText.ReadCountedInt(nPos, -1));
    } else if (!m_sort.LoadFromString(strText.ReadCountedToken(nPos))) {
        // A sort this build cannot read orders the values by name.
        SetSortPreset(0);
    }
    return true;
}

// ---- Paths

char16_t CBrowserCategory::GetLevelSeparator() const
{
    return m_nKind == BROWSER_CATEGORY_LOCATION ? kLocationSeparator : kPlaylistSeparator;
}

CWString CBrowserCategory::GetRoot() const
{
    CWString strRoot;
    if (m_nKind == BROWSER_CATEGORY_LOCATION) {
        strRoot = m_strExtra;
    } else if (m_nKind == BROWSER_CATEGORY_PLAYLIST && m_pDatabase) {
        const int nID = ParsePlaylistID(m_strExtra);
        if (nID != 0) {
            CScopedLock lock(m_pDatabase->GetLock());
            strRoot = m_pDatabase->GetPLDB()->GetPlaylistPath(nID, u"\\");
        }
    }
    // Despite its name the helper appends the separator passed in: a location root "/data/music"
    // becomes "/data/music/", a playlist group "Rock" becomes "Rock\".
    return EnsureTrailingBackslash(strRoot, GetLevelSeparator());
}

CWString CBrowserCategory::GetBasePath(bool bWithRoot) const
{
    CWString strPath = bWithRoot ? GetRoot() : CWString();
    strPath += m_strBasePath;
    return EnsureTrailingBackslash(strPath, GetLevelSeparator());
}

void CBrowserCategory::SetBasePath(const CWString& strPath, bool bStripRoot)
{
    CWString strRest = strPath;
    if (bStripRoot) {
        // Folders compare exactly (two folders may differ only in case); playlists ignore case.
        const CWString strRoot = GetRoot();
        const ECase eCase = m_nKind == BROWSER_CATEGORY_LOCATION ? ECase::Sensitive : ECase::Insensitive;
        // The root ends with a separator, so a sibling folder doesn't match by accident: with the
        // root "/music/", the path "/music/rock" is cut to "rock" and stored as "rock/", while
        // "/music2/rock" stays whole.
        if (strRest.StartsWith(strRoot, eCase))
            strRest = strRest.MidFrom(strRoot.GetLength());
    }
    m_strBasePath = EnsureTrailingBackslash(strRest, GetLevelSeparator());
}

// ---- Facts

bool CBrowserCategory::CanGroup() const
{
    if (m_nKind != BROWSER_CATEGORY_FIELD)
        return false;
    return WithField(m_pDatabase, m_strField, [](const CLibraryField* pField) {
        return pField && (pField->m_nDataType == TypeString || pField->m_nDataType == TypeInteger ||
                          pField->m_nDataType == TypeList);
    });
}

bool CBrowserCategory::IsHierarchical() const
{
    if (m_nKind == BROWSER_CATEGORY_LOCATION || m_nKind == BROWSER_CATEGORY_PLAYLIST)
        return true;
    if (m_nKind != BROWSER_CATEGORY_FIELD)
        return false;
    // A list field counts as having levels only while product option 0 is on as well, so the
    // answer can change without a change to the category.
    const bool bList = WithField(m_pDatabase, m_strField,
                                 [](const CLibraryField* pField) { return pField && pField->m_nDataType == TypeList; });
    return bList && GetProductOption(0);
}

bool CBrowserCategory::CanEdit(const CBrowserCategoryValue* pValue, bool bAnyPlaylistKind) const
{
    if (m_bGrouping)
        return false;
    switch (m_nKind) {
    case BROWSER_CATEGORY_FIELD:
        return WithField(m_pDatabase, m_strField,
                         [](const CLibraryField* pField) { return pField && pField->CanEdit(false); });
    case BROWSER_CATEGORY_FORMULA: {
        CFileColumnFactory* pFactory = m_pDatabase ? m_pDatabase->GetColumnFactory() : nullptr;
        std::unique_ptr<CFileColumn> pColumn = pFactory ? pFactory->CreateFormulaColumn(m_strField, m_strExtra)
                                                        : nullptr;
        return pColumn && CanWriteColumn(*pColumn);
    }
    case BROWSER_CATEGORY_PLAYLIST: {
        if (!pValue)
            return true;
        if (!m_pDatabase)
            return false;
        CScopedLock lock(m_pDatabase->GetLock());
        // GetRoot may take the library lock itself while this block already holds it, so the lock
        // has to allow a second entry by the same thread. A path that leads to no playlist gives
        // false.
        const CRefPtr<CPlaylistEx> spPlaylist = m_pDatabase->GetPLDB()->GetPlaylistByPath(
            GetValuePath(GetRoot(), pValue, kPlaylistSeparator));
        return spPlaylist && (bAnyPlaylistKind || spPlaylist->GetKind() == PLAYLIST_KIND_PLAYLIST);
    }
    default:
        return false;
    }
}

// ---- Custom lists

void CBrowserCategory::GetCustomList(CWStringArray& aNames, CWStringArray& aSearches) const
{
    aNames.RemoveAll();
    aSearches.RemoveAll();
    if (m_nKind != BROWSER_CATEGORY_CUSTOM_LIST)
        return;
    int nPos = 0;
    // A custom list keeps its pairs in the text that a field category uses for the field name, led
    // by a version number of its own; another version gives two empty arrays.
    if (m_strField.ReadCountedInt(nPos) != kCustomListVersion)
        return;
    for (;;) {
        const CWString strName = m_strField.ReadCountedToken(nPos);
        // An empty name ends the list, also when the text simply runs out. The two arrays grow in
        // step, so index i in one belongs to index i in the other.
        if (strName.IsEmpty())
            return;
        aNames.Add(strName);
        aSearches.Add(m_strField.ReadCountedToken(nPos));
    }
}

void CBrowserCategory::SetCustomList(const CWStringArray& aNames, const CWStringArray& aSearches)
{
    // Surplus entries of the longer array are dropped: three names and two searches store two
    // pairs. Names must not be empty, as GetCustomList stops at the first empty one and wouldn't
    // see the pairs after it.
    const int nCount = std::min(aNames.GetCount(), aSearches.GetCount());
    CWString strText;
    strText.AppendCountedInt(kCustomListVersion);
    for (int i = 0; i < nCount; ++i) {
        strText.AppendCountedToken(aNames[i]);
        strText.AppendCountedToken(aSearches[i]);
    }
    m_strField = strText;
}

bool CBrowserCategory::FindCustomSearch(const CWString& strName, CWString& strSearch) const
{
    CWStringArray aNames;
    CWStringArray aSearches;
    GetCustomList(aNames, aSearches);
    for (int i = 0; i < aNames.GetCount(); ++i) {
        // Of names that differ only in case the first one wins; on a miss strSearch keeps what it
        // held.
        if (aNames[i].CompareNoCase(strName) == 0) {
            strSearch = aSearches[i];
            return true;
        }
    }
    return false;
}

// ---- Display

CWString CBrowserCategory::GetDisplayName(const CWString& strPath, int nFlags) const
{
    const bool bPlural = (nFlags & kCategoryNamePlural) != 0;
    // Two forms of the path are kept: the raw one, with its own separators, finds a playlist, and
    // the shown one uses '/'. A field shown as "Genre" with the path "Rock\Indie\" reads "Genre
    // (Rock/Indie)".
    CWString strRawPath = strPath;
    strRawPath.TrimRightSet(u"\\/");
    CWString strShownPath = strRawPath;
    strShownPath.ReplaceChar(u'\\', u'/');

    switch (m_nKind) {
    case BROWSER_CATEGORY_EMPTY:
        return Translate(u"Empty");
    case BROWSER_CATEGORY_FIELD: {
        CWString strFieldName = m_strField;
        if ((nFlags & kCategoryNameArtistForAlbumArtist) && strFieldName.CompareNoCase(kFieldAlbumArtistAuto) == 0)
            strFieldName = kFieldArtist;
        CWString strName = WithField(m_pDatabase, strFieldName, [&](const CLibraryField* pField) {
            if (!pField)
                return strFieldName;
            return bPlural ? pField->GetPluralDisplayName(true) : pField->GetDisplayName(true);
        });
        if (strShownPath.IsNotEmpty())
            strName += u" (" + strShownPath + u")";
        return strName;
    }
    case BROWSER_CATEGORY_LOCATION: {
        CWString strName = Translate(bPlural ? u"Locations" : u"Location");
        if (strShownPath.IsNotEmpty())
            return strName + u" (" + strShownPath + u")";
        if (m_strExtra.IsEmpty())
            return strName + u" (" + Translate(u"root") + u")";
        return strName + u" (" + m_strExtra + u")";
    }
    case BROWSER_CATEGORY_PLAYLIST: {
        if (m_pDatabase) {
            // An empty path means the root group, found by its ID; otherwise the path finds the
            // playlist. When nothing is found, the general word below is used.
            CScopedLock lock(m_pDatabase->GetLock());
            CPlaylistsExDB* pPlaylists = m_pDatabase->GetPLDB();
            const CRefPtr<CPlaylistEx> spPlaylist = strRawPath.IsEmpty()
                                                        ? pPlaylists->GetPlaylistByID(ParsePlaylistID(m_strExtra))
                                                        : pPlaylists->GetPlaylistByPath(strRawPath);
            if (spPlaylist)
                return spPlaylist->GetName();
        }
        return Translate(bPlural ? u"Playlists" : u"Playlist");
    }
    case BROWSER_CATEGORY_SEARCH:
        return Translate(bPlural ? u"Searches" : u"Search");
    case BROWSER_CATEGORY_FORMULA:
    case BROWSER_CATEGORY_CUSTOM_LIST:
        return m_strExtra;
    default:
        return CWString();
    }
}

CWString CBrowserCategory::GetValueDisplayText(const CBrowserCategoryValue* pValue) const
{
    // Passes a span of one over the local pointer, so single and bulk texts follow the same rules,
    // null included; the result has one entry for front to take.
    return GetValueDisplayTexts(std::span(&pValue, 1)).front();
}

std::vector<CWString>
CBrowserCategory::GetValueDisplayTexts(std::span<const CBrowserCategoryValue* const> apValues) const
{
    // Only plain field values need the field's formatting. Group names and the values of other
    // kinds are shown as they are, and then the library lock isn't taken.
    const bool bFormatted = m_nKind == BROWSER_CATEGORY_FIELD && !m_bGrouping;
    auto textsWith = [&](const CLibraryField* pField) {
        std::vector<CWString> astrTexts;
        astrTexts.reserve(apValues.size());
        for (const CBrowserCategoryValue* pValue : apValues) {
            if (!pValue)
                astrTexts.emplace_back();
            else if (IsSpecialOfClass(pValue, kValueClassNoValue))
                astrTexts.push_back(m_strUnassignedLabel);
            else if (pValue->IsSpecial() || !bFormatted)
                astrTexts.push_back(pValue->GetName());
            else {
                // FormatValue changes the text in place, so the name is stored first; when the
                // field is gone, the raw name stays.
                astrTexts.push_back(pValue->GetName());
                if (pField)
                    pField->FormatValue(astrTexts.back(), OptionDisplay);
            }
        }
        return astrTexts;
    };
    return bFormatted ? WithField(m_pDatabase, m_strField, textsWith) : textsWith(nullptr);
}

// ---- The "BCA" list form

CWString SaveCategoryList(const CBrowserCategoryArray& aCategories)
{
    CWString strText;
    strText.AppendCountedToken(kListTag);
    strText.AppendCountedInt(kListVersion);
    strText.AppendCountedInt(aCategories.GetCount());
    for (const CBrowserCategory* pCategory : aCategories)
        strText.AppendCountedToken(pCategory->GetText());
    return strText;
}

void LoadCategoryList(const CWString& strText, HVDB* pDatabase, CBrowserCategoryArray& aCategories)
{
    aCategories.RemoveAll();
    int nPos = 0;
    if (strText.ReadCountedToken(nPos) != kListTag || strText.ReadCountedInt(nPos) != kListVersion)
        return;
    const int nCount = strText.ReadCountedInt(nPos);
    // The count is outside input: the tokens that are really there bound the loop.
    for (int i = 0; i < nCount && strText.StartsWithCountedToken(nPos); ++i) {
        auto pCategory = std::make_unique<CBrowserCategory>(pDatabase);
        // The token is consumed whether or not its text is accepted, so a refused category doesn't
        // throw the next one off. The release hands the object to the array, which owns its items.
        if (pCategory->SetFromText(strText.ReadCountedToken(nPos)))
            aCategories.Add(pCategory.release());
    }
}
