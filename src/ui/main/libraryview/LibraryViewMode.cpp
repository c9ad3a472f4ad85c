/*
 * Builds the list of modes a scheme's categories offer, and turns modes and drill-down levels into
 * counted text and back. Every mode holds its own copies of the categories, so a mode stored in a
 * level doesn't depend on the array it was made from. A level writes its mode as one nested token,
 * and each reader takes the fields in the order its writer appended them. The 3D mode depends on
 * an engine provider set from outside; while there is none, the list simply ends with the last
 * category.
 */
#include "ui/main/libraryview/LibraryViewMode.h"

#include "system/modules/FieldNames.h"
#include "system/tools/Translation.h"
#include "ui/main/libraryview/Library3D.h"

namespace {

// Empties aTo before reading aFrom, so the two must be different arrays. Null entries are skipped,
// which can make the copy shorter than its source; an nFirst at or past the end leaves aTo empty.
void CopyCategories(const CBrowserCategoryArray& aFrom, int nFirst, CBrowserCategoryArray& aTo)
{
    aTo.RemoveAll();
    for (int i = nFirst; i < aFrom.GetCount(); ++i) {
        if (aFrom[i])
            aTo.Add(new CBrowserCategory(*aFrom[i]));
    }
}

F3DEngineProvider g_fn3DEngineProvider = nullptr;

} // namespace

// ---- 3D seam

void Set3DEngineProvider(F3DEngineProvider fnProvider)
{
    g_fn3DEngineProvider = fnProvider;
}

I3DEngine* Get3DEngine()
{
    return g_fn3DEngineProvider ? g_fn3DEngineProvider() : nullptr;
}

// The engine is asked on each call and nothing is cached, so the answer may differ between two
// builds of the mode list.
bool Can3DShowWall()
{
    I3DEngine* pEngine = Get3DEngine();
    return pEngine && pEngine->IsAvailable(0) != 0;
}

// ---- CLibraryViewMode

CLibraryViewMode CLibraryViewMode::MakePanes(const CBrowserCategoryArray& aCategories)
{
    CLibraryViewMode mode(eLibraryModePanes);
    CopyCategories(aCategories, 0, mode.Categories);
    return mode;
}

// With categories A, B, C and j = 1, bidirectional filtering keeps A, B, C and sets ShownCategory
// to 1; without it B, C are kept and ShownCategory is 0. CategoryIndex is 1 either way: it counts
// in the scheme's categories, while ShownCategory counts in the mode's own array.
CLibraryViewMode CLibraryViewMode::MakeCategory(const CBrowserCategoryArray& aCategories, int j, bool bBidirectional)
{
    CLibraryViewMode mode(eLibraryModeCategory);
    mode.CategoryIndex = j;
    CopyCategories(aCategories, bBidirectional ? 0 : j, mode.Categories);
    mode.ShownCategory = bBidirectional ? j : 0;
    return mode;
}

CLibraryViewMode::CLibraryViewMode(const CLibraryViewMode& other)
    : Kind(other.Kind), CategoryIndex(other.CategoryIndex), ShownCategory(other.ShownCategory), ListMode(other.ListMode)
{
    CopyCategories(other.Categories, 0, Categories);
}

CLibraryViewMode& CLibraryViewMode::operator=(const CLibraryViewMode& other)
{
    // Without this test, assigning a mode to itself would lose its categories, as CopyCategories
    // empties the target first.
    if (this == &other)
        return *this;
    Kind = other.Kind;
    CategoryIndex = other.CategoryIndex;
    ShownCategory = other.ShownCategory;
    ListMode = other.ListMode;
    CopyCategories(other.Categories, 0, Categories);
    return *this;
}

// FromText relies on this exact order, with ListMode and CategoryIndex after the category texts. A
// change here needs the same change there and a new kLibraryViewModeVersion, or stored texts would
// be read into the wrong fields.
CWString CLibraryViewMode::ToText() const
{
    CWString strText;
    strText.AppendCountedInt(kLibraryViewModeVersion);
    strText.AppendCountedInt(Kind);
    strText.AppendCountedInt(ShownCategory);
    strText.AppendCountedInt(Categories.GetCount());
    for (const CBrowserCategory* pCategory : Categories)
        strText.AppendCountedToken(pCategory->GetText());
    strText.AppendCountedInt(ListMode);
    strText.AppendCountedInt(CategoryIndex);
    return strText;
}

bool CLibraryViewMode::FromText(const CWString& strText, HVDB* pLibrary)
{
    *this = CLibraryViewMode();
    int nPos = 0;
    if (strText.ReadCountedInt(nPos, -1) != kLibraryViewModeVersion)
        return false;
    Kind = strText.ReadCountedInt(nPos, 0);
    ShownCategory = strText.ReadCountedInt(nPos, 0);
    const int nCount = strText.ReadCountedInt(nPos, 0);
    // The count comes from the text, so the loop also stops at the end of the text: a count of
    // 1000 followed by two tokens doesn't produce 1000 categories.
    for (int i = 0; i < nCount && nPos < strText.GetLength(); ++i) {
        auto* pCategory = new CBrowserCategory(pLibrary);
        pCategory->SetFromText(strText.ReadCountedToken(nPos));
        Categories.Add(pCategory);
    }
    ListMode = strText.ReadCountedInt(nPos, 0);
    CategoryIndex = strText.ReadCountedInt(nPos, 0);
    return true;
}

bool CLibraryViewMode::operator==(const CLibraryViewMode& other) const
{
    // Equal counts are established here, so the loop below can index both arrays with the same i.
    if (Kind != other.Kind || CategoryIndex != other.CategoryIndex || ShownCategory != other.ShownCategory ||
        Categories.GetCount() != other.Categories.GetCount() || ListMode != other.ListMode)
        return false;
    for (int i = 0; i < Categories.GetCount(); ++i) {
        if (!Categories[i]->IsEqual(*other.Categories[i]))
            return false;
    }
    return true;
}

CBrowserCategory* CLibraryViewMode::GetCategory(int nIndex) const
{
    return nIndex >= 0 && nIndex < Categories.GetCount() ? Categories[nIndex] : nullptr;
}

bool CLibraryViewMode::IsArtistCategory(int nIndex) const
{
    const CBrowserCategory* pCategory = GetCategory(nIndex);
    if (!pCategory)
        return false;
    const CWString& strField = pCategory->GetField();
    return strField == kFieldArtist || strField == kFieldAlbumArtist || strField == kFieldAlbumArtistAuto;
}

CWString CLibraryViewMode::GetCaption(bool bSingleArtistCaption, int nIndex) const
{
    switch (Kind) {
    case eLibraryModePanes:
        return Translate(u"Panes");
    case eLibraryModeCategory: {
        const CBrowserCategory* pCategory = GetCategory(nIndex);
        if (!pCategory)
            return {};
        if (bSingleArtistCaption && IsArtistCategory(nIndex))
            return Translate(u"Artist");
        return pCategory->GetDisplayName(CWString(), 0);
    }
    case eLibraryMode3D:
        return Translate(u"3D");
    default:
        return {};
    }
}

// ---- CLibraryViewFilter

CLibraryViewFilter::CLibraryViewFilter(const CLibraryViewMode& mode, const CWString& strValue, const CWString& strTitle,
                                       const CWString& strSearch)
    : Mode(mode), ShownCategory(mode.ShownCategory), Value(strValue), Title(strTitle), Search(strSearch)
{
}

// A text of another version leaves all members at their defaults, so the value, title and search
// are empty too.
CLibraryViewFilter::CLibraryViewFilter(const CWString& strText, HVDB* pLibrary)
{
    int nPos = 0;
    if (strText.ReadCountedInt(nPos, -1) != kLibraryViewFilterVersion)
        return;
    // The mode's text is consumed as a whole token, so nPos stands at the value even when FromText
    // rejects the mode; its result isn't needed to go on reading.
    Mode.FromText(strText.ReadCountedToken(nPos), pLibrary);
    Value = strText.ReadCountedToken(nPos);
    Title = strText.ReadCountedToken(nPos);
    Search = strText.ReadCountedToken(nPos);
    ShownCategory = strText.ReadCountedInt(nPos, 0);
}

CWString CLibraryViewFilter::ToText() const
{
    CWString strText;
    strText.AppendCountedInt(kLibraryViewFilterVersion);
    strText.AppendCountedToken(Mode.ToText());
    strText.AppendCountedToken(Value);
    strText.AppendCountedToken(Title);
    strText.AppendCountedToken(Search);
    strText.AppendCountedInt(ShownCategory);
    return strText;
}

// ---- The mode list

std::vector<CLibraryViewMode> BuildLibraryViewModes(const CBrowserCategoryArray& aCategories, bool bBidirectional,
                                                    bool& bSingleArtistCaption)
{
    std::vector<CLibraryViewMode> aModes;
    aModes.push_back(CLibraryViewMode::MakePanes(aCategories));
    int nArtistModes = 0;
    for (int j = 0; j < aCategories.GetCount(); ++j) {
        aModes.push_back(CLibraryViewMode::MakeCategory(aCategories, j, bBidirectional));
        nArtistModes += aModes.back().IsArtistCategory(0) ? 1 : 0;
    }
    // 3D goes last so that its coming and going doesn't shift the other positions: Panes stays at
    // 0 and category j at j + 1.
    if (Can3DShowWall())
        aModes.emplace_back(eLibraryMode3D);
    // Without bidirectional filtering, Album Artist and Album give one mode that starts with an
    // artist category, so its caption may be shortened to "Artist". Adding Artist to them makes
    // two, and each then needs its own display name to be told apart.
    bSingleArtistCaption = nArtistModes < 2;
    return aModes;
}
