#pragma once
// CViewColumnArray: the column array of the library views. Beyond the plain column array it
// knows the default columns of every kind of location and media type, the list of every
// column a chooser may offer, and how to load a view's saved "Columns" (texts saved before
// image columns existed get the thumbnail column in front).
// Columns come from the library's column factory; image columns are its extra columns, so a
// factory without them leaves them out.
// Thread: the owner's.

#include <memory>

#include "core/WString.h"
#include "library/search/SortInfo.h"

class IFileListView;

class CViewColumnArray : public CFileColumnArray {
public:
    // File stacks follow the product option 141.
    explicit CViewColumnArray(HVDB* pDatabase);

    // Empties the array, then appends the default columns of the location, or with
    // bAllColumns every column there is (fields of the media mask; 0 counts as all). 1.
    virtual int BuildColumns(const CWString& strLocation, bool bAllColumns, uint32_t nMediaMask);
    // The view's saved "Columns" for the key, else its default (stored back with bStoreDefault);
    // 0 when neither loads.
    virtual int LoadForView(IFileListView* pView, const CWString& strKey, bool bStoreDefault);
    // Null when the factory makes no such column.
    virtual std::unique_ptr<CFileColumn> MakeFieldColumn(const CWString& strName, int nWidth, int nLock,
                                                         const CWString& strDisplayName);
    virtual std::unique_ptr<CFileColumn> MakeImageColumn(const CWString& strName);
    virtual CWString GetDefaultImageColumnName() const { return u"Small Thumbnail"; }

    bool HasFileStacks() const { return m_bFileStacks; }
    void SetFileStacks(bool bFileStacks) { m_bFileStacks = bFileStacks; }

private:
    void AppendColumn(std::unique_ptr<CFileColumn> spColumn);
    void BuildAllColumns(uint32_t nMediaMask);
    void BuildDefaultColumns(const CWString& strLocation);

    bool m_bFileStacks;
};

// The factory's list-columns maker knows it by this name.
using CDefaultListColumns = CViewColumnArray;
