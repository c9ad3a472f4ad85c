#pragma once
// CBrowserScheme: one node of the tree of library views ("Audio", below it "Artist",
// "Album" ...): which files it shows (an extra search, optionally with its ancestors'), how
// they break down (an ordered list of browse categories), its picture and its rank among its
// siblings. The browser database owns the schemes by ID and writes them as "BSID" records.
// An empty stored name means "automatic": the categories' names joined with "/".
// Thread: the owner's; the browser database hands them out under the database lock.

#include "core/PropertyObject.h"
#include "core/RefCounted.h"
#include "core/WString.h"
#include "library/Forward.h"
#include "library/organise/BrowserCategory.h"
#include "library/organise/TreeItems.h"

// Property names.
inline constexpr char16_t kSchemeExtraSearch[] = u"Extra Search";
inline constexpr char16_t kSchemePopulateTree[] = u"Populate Tree";
inline constexpr char16_t kSchemeHonorParentSearch[] = u"Honor Parent Search";
inline constexpr char16_t kSchemeShowInDivanta[] = u"Show In Divanta";
inline constexpr char16_t kSchemeImageType[] = u"Image Type";
inline constexpr char16_t kSchemeSortMode[] = u"Sort Mode";
inline constexpr char16_t kSchemeBidirectionalFiltering[] = u"Bidirectional Filtering";
inline constexpr char16_t kSchemeHidden[] = u"Hidden";

// The version Save writes.
inline constexpr int kBrowserSchemeVersion = 1004;

class CBrowserScheme : public CTreeItemData {
public:
    explicit CBrowserScheme(HVDB* pDatabase);
    explicit CBrowserScheme(const CRefPtr<CBrowserScheme>& spOther);
    void Assign(const CRefPtr<CBrowserScheme>& spOther);

    // Empty name, IDs 0, first flag 0, no categories, no properties.
    void Reset();
    // The other's library; its name (through SetName, before the categories) and IDs when
    // asked; copies of its categories, its first flag and its properties.
    void CopyFrom(const CBrowserScheme& other, bool bCopyName, bool bCopyIDs);
    // Same categories and the same property XML; name, ID and parent are not compared.
    bool IsEqual(const CBrowserScheme& other) const;

    // The stored name, or the automatic name when it is empty.
    CWString GetName() const override;
    // The automatic name keeps the scheme automatic; "\" becomes "/".
    void SetName(const CWString& strName) override;
    // The stored name as it is (empty: automatic).
    CWString GetStoredName() const;
    // The categories' display names joined with "/"; "Empty" without categories.
    CWString GetAutoName() const;
    // "%04d-%04d-%s" of "Sort Mode", the image rank and GetName.
    CWString GetSortKey() const;
    CWString GetImageName() const;
    int GetImageRank() const;

    // With bWithSort: parsed, and " ~sort=default" appended when it has no "~sort" (only
    // "~sort=default" for an empty text). Without: every "~sort=default" removed.
    CWString GetExtraSearch(bool bWithSort) const;
    CWString GetSorting() const;
    // Rewrites the "~sort" of the extra search and marks the browser database dirty.
    void SetSorting(const CWString& strSort);

    void Save(CMediaFileIOSave& stream) const;
    // A record that is not "BSID" or older than 1000 leaves the scheme empty.
    void Load(CMediaFileIOLoad& stream);
    // Properties that newer builds added get the values a load gives a scheme without them;
    // a scheme that joins the database holds them from the start.
    void FillMissingProperties();

    HVDB* GetDatabase() const { return m_pDatabase; }
    CPropertyObject& GetProperties() { return m_properties; }
    const CPropertyObject& GetProperties() const { return m_properties; }
    CBrowserCategoryArray& GetCategories() { return m_aCategories; }
    const CBrowserCategoryArray& GetCategories() const { return m_aCategories; }
    // The category at the index, or null.
    CBrowserCategory* GetCategory(int nIndex) const;

protected:
    ~CBrowserScheme() override;

private:
    CPropertyObject m_properties;
    HVDB* m_pDatabase;
    CBrowserCategoryArray m_aCategories;
};
