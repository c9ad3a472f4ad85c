#pragma once
// CLibraryViewMode: one way a library view shows its scheme: Panes (all categories as filter
// panes over a file list), Category list (the values of one category as a list, the files of
// the chosen values below) or 3D (the wall). CLibraryViewFilter: one drill-down level, the
// element of the layout's level stack; the last level is the current one and its mode the
// mode the view shows. Both travel as counted tokens (versions 1 and 2); the library view
// joins the level texts with U+0001 into "Library View - Filters".
// BuildLibraryViewModes: the modes a scheme offers, in order Panes, one Category list per
// category, then 3D when a 3D engine can show the wall.
// Thread: the UI thread.

#include <vector>

#include "core/WString.h"
#include "library/Forward.h"
#include "library/organise/BrowserCategory.h"

enum ELibraryViewModeKind : int {
    eLibraryModeNone = 0,
    eLibraryModePanes = 1,
    eLibraryModeCategory = 2,
    eLibraryMode3D = 3,
};

inline constexpr int kLibraryViewModeVersion = 1;
inline constexpr int kLibraryViewFilterVersion = 2;

class CLibraryViewMode {
public:
    explicit CLibraryViewMode(int nKind = eLibraryModeNone) : Kind(nKind) {}
    // Panes mode: kind 1 with copies of all categories.
    static CLibraryViewMode MakePanes(const CBrowserCategoryArray& aCategories);
    // Category list of category j: with bidirectional filtering every category is kept and j
    // is shown; without it the categories from j on, the first shown.
    static CLibraryViewMode MakeCategory(const CBrowserCategoryArray& aCategories, int j, bool bBidirectional);
    CLibraryViewMode(const CLibraryViewMode& other);
    CLibraryViewMode& operator=(const CLibraryViewMode& other);

    CWString ToText() const;
    // False (and an empty mode) for another version; categories become categories of the
    // library.
    bool FromText(const CWString& strText, HVDB* pLibrary);
    bool operator==(const CLibraryViewMode& other) const;
    bool operator!=(const CLibraryViewMode& other) const { return !(*this == other); }

    // "Panes", the category's display name ("Artist" for an artist category while a single
    // artist caption is asked), "3D"; empty otherwise. Translated.
    CWString GetCaption(bool bSingleArtistCaption, int nIndex) const;
    // The category at the index is "Artist", "Album Artist" or "Album Artist (auto)".
    bool IsArtistCategory(int nIndex) const;
    CBrowserCategory* GetCategory(int nIndex) const;
    int GetCategoryCount() const { return Categories.GetCount(); }

    int Kind = eLibraryModeNone;
    int CategoryIndex = -1;
    int ShownCategory = 0;
    CBrowserCategoryArray Categories;
    int ListMode = -1;
};

class CLibraryViewFilter {
public:
    CLibraryViewFilter() = default;
    CLibraryViewFilter(const CLibraryViewMode& mode, const CWString& strValue, const CWString& strTitle,
                       const CWString& strSearch);
    // A level text of another version keeps an empty mode.
    CLibraryViewFilter(const CWString& strText, HVDB* pLibrary);

    CWString ToText() const;

    CLibraryViewMode Mode;
    int ShownCategory = 0;
    CWString Value;
    CWString Title;
    CWString Search;
};

// The library view knows an entry of its layout's level stack by this name.
using CLibraryViewLevel = CLibraryViewFilter;

// Whether a 3D engine can show the wall now (the 3D seam).
bool Can3DShowWall();

// The mode list of a scheme's categories; bSingleArtistCaption comes back true when fewer than
// two Category modes start with an artist category.
std::vector<CLibraryViewMode> BuildLibraryViewModes(const CBrowserCategoryArray& aCategories, bool bBidirectional,
                                                    bool& bSingleArtistCaption);
