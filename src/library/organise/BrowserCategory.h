#pragma once
// CBrowserCategory: one level of breakdown of a view scheme or one category pane of a view:
// the values of a field, the folders below a root folder, the playlists below a playlist
// group, letter prefixes of file names, the results of an expression or a fixed list of
// named searches. It knows its two text forms, its display name and whether it can group,
// is hierarchical or can be edited. CBrowserCategoryArray owns a scheme's categories.
//
// Levels of hierarchical values are separated by "\", except in a location category, where
// they are folders and the platform's path separator ('/') separates them: the root, the
// base path and location values end with '/'.
// Thread: the owner's; reads the library through its locking accessors.

#include <memory>
#include <span>
#include <vector>

#include "core/PtrArrays.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/Forward.h"
#include "library/search/SortInfo.h"

enum EBrowserCategoryKind : int {
    BROWSER_CATEGORY_EMPTY = -1,
    BROWSER_CATEGORY_FIELD = 0,
    BROWSER_CATEGORY_LOCATION = 1,
    BROWSER_CATEGORY_PLAYLIST = 2,
    BROWSER_CATEGORY_SEARCH = 3,
    BROWSER_CATEGORY_FORMULA = 4,
    BROWSER_CATEGORY_CUSTOM_LIST = 5,
};

// Flags of GetDisplayName.
inline constexpr int kCategoryNameArtistForAlbumArtist = 0x1; // "Album Artist (auto)" reads "Artist"
inline constexpr int kCategoryNamePlural = 0x2;

class CBrowserCategory {
public:
    // An empty category (kind -1).
    explicit CBrowserCategory(HVDB* pDatabase);
    CBrowserCategory(HVDB* pDatabase, int nKind, const CWString& strField, const CWString& strExtra, bool bGrouping,
                     int nGroupSize);
    // Copies everything but the labels, which are filled when values are next collected.
    CBrowserCategory(const CBrowserCategory& other);
    // A category of a scheme record of that scheme version (above 1003: one text-form string;
    // 1000-1003: fixed fields).
    CBrowserCategory(HVDB* pDatabase, CMediaFileIOLoad& stream, int nSchemeVersion);
    CBrowserCategory& operator=(const CBrowserCategory&) = delete;

    // Grouping is kept only when CanGroup; a null sort gives "Name" ascending.
    void Init(HVDB* pDatabase, const CSortInfo* pSort, int nKind, const CWString& strField, const CWString& strExtra,
              bool bGrouping, int nGroupSize, int nPrefixFlag);
    // Preset 1: "Name" descending; anything else: "Name" ascending.
    void SetSortPreset(int nPreset);
    bool IsEqual(const CBrowserCategory& other) const;

    // ---- Text forms
    // Counted tokens: version 2, kind, field, extra, grouping, group size, prefix flag, sort.
    CWString GetText() const;
    // Versions 1 and 2; another version leaves the category as it is and gives false.
    bool SetFromText(const CWString& strText);

    // ---- Members
    HVDB* GetDatabase() const { return m_pDatabase; }
    int GetKind() const { return m_nKind; }
    const CWString& GetField() const { return m_strField; }
    const CWString& GetExtra() const { return m_strExtra; }
    bool GetGrouping() const { return m_bGrouping != 0; }
    int GetGroupSize() const { return m_nGroupSize; }
    int GetPrefixFlag() const { return m_nPrefixFlag; }
    CSortInfo& GetSort() { return m_sort; }
    const CSortInfo& GetSort() const { return m_sort; }
    const CWString& GetUnassignedLabel() const { return m_strUnassignedLabel; }
    const CWString& GetOthersLabel() const { return m_strOthersLabel; }
    const CWString& GetThisFolderLabel() const { return m_strThisFolderLabel; }
    // Sets the three translated labels ("Unassigned", "Others", "This Folder").
    void RefreshLabels();
    const CWString& GetPositionSearch() const { return m_strPositionSearch; }
    void SetPositionSearch(const CWString& strSearch) { m_strPositionSearch = strSearch; }

    // ---- Paths
    // '/' for a location category, '\' for the others.
    char16_t GetLevelSeparator() const;
    // Location: the root folder; playlist: the path of the root group; else empty. Ends with
    // the level separator when not empty.
    CWString GetRoot() const;
    // The base path, with the root in front when asked; ends with the separator when not empty.
    CWString GetBasePath(bool bWithRoot) const;
    // With bStripRoot a leading root (ignoring case) is removed first.
    void SetBasePath(const CWString& strPath, bool bStripRoot);

    // ---- Facts
    bool CanGroup() const;
    bool IsHierarchical() const;
    // pValue may be null; bAnyPlaylistKind allows groups and smartlists as targets.
    bool CanEdit(const CBrowserCategoryValue* pValue, bool bAnyPlaylistKind) const;

    // ---- Custom lists (kind 5)
    void GetCustomList(CWStringArray& aNames, CWStringArray& aSearches) const;
    void SetCustomList(const CWStringArray& aNames, const CWStringArray& aSearches);
    // The search paired with the name (ignoring case); false when absent.
    bool FindCustomSearch(const CWString& strName, CWString& strSearch) const;

    // ---- Display
    CWString GetDisplayName(const CWString& strPath, int nFlags) const;
    CWString GetValueDisplayText(const CBrowserCategoryValue* pValue) const;
    // The texts of many values at once, in their order (the field is looked up once).
    std::vector<CWString> GetValueDisplayTexts(std::span<const CBrowserCategoryValue* const> apValues) const;

private:
    HVDB* m_pDatabase;
    int m_nKind = BROWSER_CATEGORY_EMPTY;
    CWString m_strField;
    CWString m_strExtra;
    int m_bGrouping = 0;
    int m_nGroupSize = 3;
    int m_nPrefixFlag = 0;
    CSortInfo m_sort;
    CWString m_strUnassignedLabel;
    CWString m_strOthersLabel;
    CWString m_strThisFolderLabel;
    CWString m_strBasePath;
    CWString m_strPositionSearch;
};

class CBrowserCategoryArray : public CPtrOwningArray<CBrowserCategory> {
public:
    CBrowserCategoryArray() : CPtrOwningArray(EOwnership::Owned) {}
    virtual ~CBrowserCategoryArray() = default;
};

// "BCA" list form: counted tokens "BCA", 1, count, then each category's GetText.
CWString SaveCategoryList(const CBrowserCategoryArray& aCategories);
// Empties the array; a text that is not "BCA" version 1 leaves it empty; categories whose
// text is refused are skipped.
void LoadCategoryList(const CWString& strText, HVDB* pDatabase, CBrowserCategoryArray& aCategories);
