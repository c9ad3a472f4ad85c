/*
 * Holds one view scheme: an ordered list of categories plus a property bag with its extra search,
 * image type and sort mode. The displayed name is either stored or built from the categories, and
 * the tree's sort key is put together from the properties and that name. Sorting has no field of
 * its own; it lives as a modifier inside the extra search text, so reading and changing it both go
 * through that text. Save and Load must handle the fields in the same order, and Load also accepts
 * older record layouts, which it converts into properties.
 */
#include "library/organise/BrowserScheme.h"

#include "core/ScopedLock.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "library/search/SearchHelper.h"
#include "library/search/SearchModifiers.h"
#include "library/storage/ContainerFile.h"
#include "system/xml/XmlPropertyHolder.h"

namespace {

constexpr char16_t kRecordTag[] = u"BSID";
constexpr int kOldestVersion = 1000;
constexpr char16_t kDefaultSort[] = u"~sort=default";
// More categories than any view could show: the count is damaged.
constexpr int kMaxCategories = 10000;

// Ties an image type number to its icon name and to the rank that orders schemes of equal sort
// mode.
struct SImageType {
    int m_nType;
    const char16_t* m_pszImage;
    int m_nRank;
};

constexpr SImageType kImageTypes[] = {
    {1, u"BrowserSchemeGroup", 0},
    {2, u"MediaTypeAudio", 1},
    {3, u"MediaTypeImage", 2},
    {4, u"MediaTypeVideo", 3},
    {5, u"Album", 4},
    {6, u"Folder", 5},
    {7, u"TVTuner", 6},
};
// Stands for type 0, the default when the property is unset, and for numbers not in the table.
// Rank 9999 puts such schemes behind the listed types and still fits the four digits of the sort
// key.
constexpr SImageType kOtherImageType = {0, u"BrowserScheme", 9999};

const SImageType& FindImageType(int nType)
{
    for (const auto& type : kImageTypes) {
        if (type.m_nType == nType)
            return type;
    }
    return kOtherImageType;
}

// Turns the properties into text so that IsEqual can compare two sets with a single string
// comparison.
CWString PropertiesXml(const CPropertyObject& properties)
{
    CXmlPropertyHolder holder;
    holder.CopyFrom(properties);
    return holder.ToXml();
}

} // namespace

CBrowserScheme::CBrowserScheme(HVDB* pDatabase) : m_pDatabase(pDatabase)
{
    Reset();
}

// The database pointer starts null and is taken from the source by CopyFrom; a null source leaves
// an empty scheme without a database.
CBrowserScheme::CBrowserScheme(const CRefPtr<CBrowserScheme>& spOther) : m_pDatabase(nullptr)
{
    Reset();
    Assign(spOther);
}

CBrowserScheme::~CBrowserScheme() = default;

void CBrowserScheme::Assign(const CRefPtr<CBrowserScheme>& spOther)
{
    if (spOther)
        CopyFrom(*spOther, true, true);
}

// Clears everything but the database pointer. The base class SetName is called directly, so no
// automatic name is worked out here.
void CBrowserScheme::Reset()
{
    CTreeItemData::SetName(CWString());
    SetID(0);
    SetParentID(0);
    SetContainer(0);
    m_aCategories.RemoveAll();
    m_properties.RemoveAll();
}

void CBrowserScheme::CopyFrom(const CBrowserScheme& other, bool bCopyName, bool bCopyIDs)
{
    // Copying onto itself would empty the category list before the loop could read it.
    if (&other == this)
        return;
    m_pDatabase = other.m_pDatabase;
    if (bCopyName)
        SetName(other.GetName());
    if (bCopyIDs) {
        SetID(other.GetID());
        SetParentID(other.GetParentID());
    }
    m_aCategories.RemoveAll();
    // Each category is cloned, so the two schemes share no category objects.
    for (const CBrowserCategory* pCategory : other.m_aCategories)
        m_aCategories.Add(new CBrowserCategory(*pCategory));
    SetContainer(other.IsContainer());
    m_properties.CopyFrom(other.m_properties);
}

// Compares content only: the categories, position by position, and the properties. Name, IDs and
// the container flag don't count.
bool CBrowserScheme::IsEqual(const CBrowserScheme& other) const
{
    if (m_aCategories.GetCount() != other.m_aCategories.GetCount())
        return false;
    for (int i = 0; i < m_aCategories.GetCount(); ++i) {
        if (!m_aCategories[i]->IsEqual(*other.m_aCategories[i]))
            return false;
    }
    return PropertiesXml(m_properties) == PropertiesXml(other.m_properties);
}

// ---- Names

CWString CBrowserScheme::GetName() const
{
    const CWString strStored = GetStoredName();
    return strStored.IsEmpty() ? GetAutoName() : strStored;
}

void CBrowserScheme::SetName(const CWString& strName)
{
    // A name equal to the automatic one is stored as empty, so it keeps following the categories
    // when they change later.
    if (strName == GetAutoName()) {
        CTreeItemData::SetName(CWString());
        return;
    }
    // "\" separates the levels of scheme paths.
    CWString strStored = strName;
    strStored.ReplaceChar(u'\\', u'/');
    CTreeItemData::SetName(strStored);
}

CWString CBrowserScheme::GetStoredName() const
{
    return CTreeItemData::GetName();
}

CWString CBrowserScheme::GetAutoName() const
{
    // Without categories the name is "Empty"; otherwise the display names are joined with "/", as
    // in "Artist/Album".
    if (m_aCategories.IsEmpty())
        return u"Empty";
    CWString strName;
    for (int i = 0; i < m_aCategories.GetCount(); ++i) {
        if (i > 0)
            strName += u'/';
        strName += m_aCategories[i]->GetDisplayName(CWString(), 0);
    }
    return strName;
}

// Zero padding makes a plain text comparison order by sort mode, then image rank, then name. A
// scheme of type 2 named "Artist" with no sort mode gives "2000-0001-Artist".
CWString CBrowserScheme::GetSortKey() const
{
    return CWString::FormatNew(u"%04d-%04d-%s", m_properties.GetInt(kSchemeSortMode, 2000), GetImageRank(), GetName());
}

CWString CBrowserScheme::GetImageName() const
{
    return FindImageType(m_properties.GetInt(kSchemeImageType, 0)).m_pszImage;
}

int CBrowserScheme::GetImageRank() const
{
    return FindImageType(m_properties.GetInt(kSchemeImageType, 0)).m_nRank;
}

CBrowserCategory* CBrowserScheme::GetCategory(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_aCategories.GetCount() ? m_aCategories[nIndex] : nullptr;
}

// ---- Search and sorting

CWString CBrowserScheme::GetExtraSearch(bool bWithSort) const
{
    CWString strSearch = m_properties.GetString(kSchemeExtraSearch);
    if (!bWithSort) {
        // The form with a leading space goes first, so "genre=rock ~sort=default" becomes
        // "genre=rock" with no trailing blank. The second call handles a search that is only the
        // default sort. A different sort stays in the text.
        strSearch.Replace(u" ~sort=default", u"");
        strSearch.Replace(kDefaultSort, u"");
        return strSearch;
    }
    if (strSearch.IsEmpty())
        return kDefaultSort;
    bool bHasSort = false;
    {
        // The search is compiled under the database lock, which the inner block releases before
        // the text is extended.
        CScopedLock lock(m_pDatabase->GetLock());
        CZNSearchHelper helper(m_pDatabase, strSearch);
        helper.Compile();
        const CSearchModifierList& modifiers = helper.GetModifiers();
        for (int i = 0; i < modifiers.GetCount() && !bHasSort; ++i)
            bHasSort = modifiers.GetAt(i).m_nType == eModifierSort;
    }
    // Added only when the compiled search has no sort modifier, so a sort the user chose is kept.
    if (!bHasSort)
        strSearch += CWString(u" ") + kDefaultSort;
    return strSearch;
}

CWString CBrowserScheme::GetSorting() const
{
    return GetSortOfSearch(m_pDatabase, GetExtraSearch(true));
}

void CBrowserScheme::SetSorting(const CWString& strSort)
{
    // The new sort is put into the full search text, leaving its other conditions in the property,
    // and the browser database is then marked as changed.
    m_properties.SetString(kSchemeExtraSearch, SetSortInSearch(m_pDatabase, GetExtraSearch(true), strSort));
    m_pDatabase->GetBSDB()->SetDirty(true);
}

// ---- Record form

void CBrowserScheme::Save(CMediaFileIOSave& stream) const
{
    stream.WriteString(kRecordTag);
    stream.WriteInt(kBrowserSchemeVersion);
    // The stored name is written, not the shown one, so an automatic name is saved as empty and is
    // still automatic after loading.
    stream.WriteString(GetStoredName());
    stream.WriteInt(GetID());
    stream.WriteInt(GetParentID());
    stream.WriteInt(IsContainer());
    CWString strProperties;
    m_properties.SaveToText(strProperties);
    stream.WriteString(strProperties);
    stream.WriteInt(m_aCategories.GetCount());
    for (const CBrowserCategory* pCategory : m_aCategories)
        stream.WriteString(pCategory->GetText());
}

void CBrowserScheme::Load(CMediaFileIOLoad& stream)
{
    Reset();
    // A different tag or a version below 1000 ends the load without an exception, and the scheme
    // stays as Reset left it.
    if (stream.ReadString() != kRecordTag)
        return;
    const int nVersion = stream.ReadInt();
    if (nVersion < kOldestVersion)
        return;
    // Stored as it was saved: before the categories are read, the automatic name is "Empty",
    // and a scheme the user named "Empty" would lose its name to SetName's automatic check.
    CWString strName = stream.ReadString();
    strName.ReplaceChar(u'\\', u'/');
    CTreeItemData::SetName(strName);
    SetID(stream.ReadInt());
    SetParentID(stream.ReadInt());
    SetContainer(stream.ReadInt());

    // From version 1002 on, all properties are one text. Older records hold them as separate
    // fields, which have to be read in exactly this order.
    if (nVersion > 1001) {
        // A property text this build cannot read leaves the scheme without properties.
        (void)m_properties.LoadFromTextAll(stream.ReadString());
    } else {
        m_properties.SetString(kSchemeExtraSearch, stream.ReadString());
        m_properties.SetInt(kSchemePopulateTree, stream.ReadInt());
        m_properties.SetInt(kSchemeHonorParentSearch, stream.ReadInt());
        // Only version 1001 has this field. For 1000 nothing may be read here, or every later
        // field would shift by one integer; the value becomes 1.
        m_properties.SetInt(kSchemeShowInDivanta, nVersion == 1001 ? stream.ReadInt() : 1);
        m_properties.SetInt(kSchemeImageType, stream.ReadInt());
        m_properties.SetInt(kSchemeSortMode, stream.ReadInt());
    }
    FillMissingProperties();

    const int nCount = stream.ReadInt();
    if (nCount < 0 || nCount > kMaxCategories)
        throw CFileException();
    // Each category reads its own part from the stream and gets the record's version to know the
    // layout.
    for (int i = 0; i < nCount; ++i)
        m_aCategories.Add(new CBrowserCategory(m_pDatabase, stream, nVersion));
}

// Must run after the properties are loaded, since the default depends on the image type: 1 for
// type 3, 0 for the others. A value already present is kept.
void CBrowserScheme::FillMissingProperties()
{
    if (!m_properties.HasProperty(kSchemeBidirectionalFiltering))
        m_properties.SetInt(kSchemeBidirectionalFiltering, m_properties.GetInt(kSchemeImageType, 0) == 3 ? 1 : 0);
}
