#pragma once
// CBrowserPath: one position in the tree of view schemes and their category values (the
// Audio scheme, its Artist category, one artist, one of its albums). It holds the chain of
// items from the top-level scheme down and works out the current scheme, the category level
// reached, the children (child schemes and the next category's values), the names, the
// searches and the files the position stands for. Children and names are computed on demand
// and kept until the path changes. Value searches turn category values into search texts.
// Thread: a path belongs to one thread at a time; collecting children may run on a worker.

#include <cstdint>
#include <memory>

#include "core/DynArray.h"
#include "core/PtrArrays.h"
#include "core/RefCounted.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/Forward.h"
#include "library/organise/CategoryValues.h"

// Flags of a path.
inline constexpr uint16_t kPathPopulateAlways = 0x1; // values even where "Populate Tree" is 0
inline constexpr uint16_t kPathFullScreen = 0x2;     // deeper child schemes only when shown full-screen
inline constexpr uint16_t kPathKeepFiles = 0x4;      // child values keep their files
inline constexpr uint16_t kPathListHidden = 0x8;     // hidden child schemes too

// The steps of one category level of a position, and the flags of the value that closed it.
class CLevelRecord {
public:
    CWStringArray m_aSteps;
    uint32_t m_nFlags = 0;

    // The last step (empty without steps).
    CWString GetLastStep() const;
    // The steps but the last, joined with the separator.
    CWString GetPrefix(char16_t chSeparator) const;
    // The steps joined with the separator, a trailing separator ensured, the last appended.
    CWString GetFullPath(char16_t chSeparator) const;
};

class CLevelRecordArray : public CPtrOwningArray<CLevelRecord> {
public:
    CLevelRecordArray() : CPtrOwningArray(EOwnership::Owned) {}
};

// The scheme's "Populate Tree" (default 1).
int GetPopulateTree(const CBrowserScheme* pScheme);

class CBrowserPath {
public:
    // The chain of that scheme; the first top-level scheme when there is none.
    CBrowserPath(HVDB* pDatabase, int nSchemeID, uint16_t nFlags, CBrowserDB* pBSDB = nullptr);
    // By names, raw or display names, matched case-sensitively; the first top-level scheme
    // when a name has no match.
    CBrowserPath(HVDB* pDatabase, const CWStringArray& aNames, bool bDisplayNames, uint16_t nFlags,
                 CBrowserDB* pBSDB = nullptr);
    CBrowserPath(HVDB* pDatabase, const CBrowserCategoryValueArray& aChain, uint16_t nFlags, CBrowserDB* pBSDB);
    // The chain with one more value appended.
    CBrowserPath(HVDB* pDatabase, const CBrowserCategoryValueArray& aChain, const CBrowserCategoryValue* pChild,
                 uint16_t nFlags, CBrowserDB* pBSDB);
    CBrowserPath(const CBrowserPath& other);
    CBrowserPath& operator=(const CBrowserPath&) = delete;
    ~CBrowserPath();
    void CopyFrom(const CBrowserPath& other);

    HVDB* GetDatabase() const { return m_pDatabase; }
    CBrowserDB* GetBSDB() const { return m_pBSDB; }
    uint16_t GetFlags() const { return m_nFlags; }
    void SetFlags(uint16_t nFlags);
    const CBrowserCategoryValueArray& GetChain() const { return m_aChain; }
    const CWString& GetIconName() const { return m_strIconName; }
    // A fixed file set the position's searches run over instead of the library (copied).
    void SetFixedFiles(const CMediaInfoArray* pFiles);

    void SetToFirstScheme();
    // A copy of the items; no items: SetToFirstScheme.
    void SetChain(const CBrowserCategoryValueArray& aItems);
    // Drops children and names after the library changed.
    void Invalidate();
    void RenameLast(const CWString& strName);

    // True when a current scheme exists; fills what is asked for (each may be null).
    bool Locate(CRefPtr<CBrowserScheme>* pspScheme, int* pnLevel, int* pnPartial, CLevelRecordArray* paRecords);
    CRefPtr<CBrowserScheme> GetSchemeNode();
    int GetSchemeNodeID();
    // The scheme's category the children come from, or null.
    CBrowserCategory* GetCurrentCategory();
    // The category of the level the last value belongs to, or null.
    CBrowserCategory* GetLastCategory();
    bool IsLastLevel();
    // Type -1: any of the four media-type schemes.
    bool IsMediaTypeRoot(int nType);

    // ---- Children
    void GetChildren();
    int GetChildCount();
    // A new path (the caller deletes it); null when out of range.
    CBrowserPath* GetChildPath(int nIndex);
    // A new path without the last item (the caller deletes it).
    CBrowserPath* GetParentPath();
    CWString GetChildName(int nIndex, bool bDisplay);
    CWString GetChildIcon(int nIndex);
    const CBrowserCategoryValue* GetChildValue(int nIndex);
    bool GetChildInfo(int nIndex, const CBrowserCategoryValue** ppValue, CWString* pstrName, CWString* pstrIcon);
    void GetChildFlags(int nIndex, int& nPopulate, int& bHasChildren);

    // ---- Names
    CWString GetLastName(bool bTranslate);
    void FillNames();
    void GetNames(CWStringArray& aOut, bool bDisplay);
    void GetValueNames(CWStringArray& aOut);
    CWString GetCurrentValuePrefix();

    // ---- Searches and files
    // The honoured ancestors' extra searches first, then one search per completed level.
    void GetSearches(CWStringArray& aOut);
    // True when the result holds a file. With bSortIfNeeded an unsorted result is sorted by
    // the description, or by preset 0 when none is given.
    bool GetFiles(CMediaInfoArray& out, const CSortInfo* pSort, bool bSortIfNeeded);

private:
    void DropDerived();
    void SetIconFromCategory(const CBrowserCategory* pCategory);

    HVDB* m_pDatabase;
    CBrowserDB* m_pBSDB;
    uint16_t m_nFlags;
    CWString m_strIconName;
    std::unique_ptr<CMediaInfoArray> m_spFiles;
    CBrowserCategoryValueArray m_aChain;
    CWStringArray m_aNames;
    std::unique_ptr<CBrowserCategoryValueArray> m_spChildren;
};

// ---- Value searches
// The search that selects the files of the values (an empty array, or bForceAll, stands for
// the whole position: a temporary "All" row).
CWString BuildValueSearch(CBrowserCategory& category, CBrowserCategoryValueArray& aValues, bool bForceAll);
// "[text]"; with levels also "[text\]" and, with sub-levels, the begins-with pattern. The
// level separator is the category's.
void AddValuePatterns(const CWString& strText, CWStringArray& aPatterns, bool bLevels, bool bSubLevels,
                      char16_t chSeparator = u'\\');

// ---- Editing through categories
enum ECategoryEdit : int {
    CATEGORY_EDIT_ASSIGN = 0,
    CATEGORY_EDIT_RENAME = 1,
    CATEGORY_EDIT_REMOVE = 2,
    CATEGORY_EDIT_MOVE = 3,
};
// Edits the files' tags or playlists inside one change group; true when an edit was made.
bool ApplyCategoryValue(CBrowserCategory& category, CMediaInfoArray& files, int nOperation, const CWString& strValue,
                        const CWStringArray* paOldValues);
