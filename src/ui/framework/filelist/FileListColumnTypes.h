#pragma once
// The user interface's column kinds of the library file list and their factory. A cell column
// is a column value provider that also draws images and controls in its cells and reacts to
// presses and clicks (the cell protocol: PrepareCell, OnCellButtonDown, OnCellClick,
// GetCellTooltip). Kinds here: "Rating" (five stars and a clear button), "Image" (icons,
// thumbnails, the stack indicator and the store buttons) and "Link" (a link button before an
// artist, album or genre value); the service kinds are in ServiceColumnTypes.h.
// CListColumnFactory replaces the library's factory (HVDB::SetColumnFactory), so every column
// array the library reads from text can hold these kinds.
//
// Rulings:
// - Our column family's value text is GetSortText and its comparison CompareFiles; the
//   "Field" kind's class is final, so the field-based kinds hold a field column and pass its
//   value operations through.
// - The type code is the column's value kind.
// - The rating cells are drawn and clicked through a temporary rating item (SkinRatingItem.h).
// Thread: the UI thread.

#include <memory>

#include "core/WString.h"
#include "library/expressions/FileColumn.h"
#include "library/organise/FileColumnFactory.h"
#include "platform/base/WinTypes.h"
#include "ui/framework/Geometry.h"

class CZNFileListCtrl;
class CMediaFile;
class CMediaInfoArray;
struct VXListCellInfo;

// Product options the kinds test.
inline constexpr int kProductOptionFileStacks = 141;
inline constexpr int kProductOptionLinkColumns = 152;
// The edit kind of the library's rating field.
inline constexpr int kRatingEditKind = 5;
// Program commands the cells post.
inline constexpr int kCellCommandUpdateView = 34007;
inline constexpr int kCellCommandStoreDownload = 35000;
inline constexpr int kCellCommandStoreAction = 35001;
inline constexpr int kCellCommandPlayFile = 10001;
// The cursor of a hot star, button or link.
inline constexpr int kCellCursorHand = 32649;
// The extra "Column Autosize Width" property (the others are the library factory's).
inline constexpr const char16_t* kColumnAutosizeWidth = u"Column Autosize Width";
inline constexpr const char16_t* kColumnDisableAutoCompleteTooltip = u"Column Disable Auto-Complete Tooltip";

// The cell protocol of the file list's columns.
class CListCellColumn : public CFileColumn {
public:
    explicit CListCellColumn(HVDB* pDatabase) : CFileColumn(pDatabase) {}

    // The list the column is shown in (set when the list inserts it); may be null.
    CZNFileListCtrl* GetOwnerList() const { return m_pOwnerList; }
    void SetOwnerList(CZNFileListCtrl* pList) { m_pOwnerList = pList; }

    // Before a cell is painted (the record has a DC) or measured and hit-tested (no DC).
    virtual int PrepareCell(VXListCellInfo& info, CMediaFile* pFile)
    {
        (void)info;
        (void)pFile;
        return 0;
    }
    // Left button pressed in the cell; nonzero: consumed (the list then selects nothing).
    virtual int OnCellButtonDown(VXListCellInfo& info)
    {
        (void)info;
        return 0;
    }
    // A completed click on the cell; nonzero: handled.
    virtual int OnCellClick(VXListCellInfo& info)
    {
        (void)info;
        return 0;
    }
    // The column's own tooltip for the file; nonzero when it gave one.
    virtual int GetCellTooltip(CWString& strText, CMediaFile* pFile)
    {
        (void)strText;
        (void)pFile;
        return 0;
    }
    // The header caption.
    virtual CWString GetHeaderText() const { return GetDisplayName(); }

protected:
    // Name, display name, type code, owner and every property.
    void CopyCellColumnTo(CListCellColumn& target) const;
    // The file of the record's row in the owner's shown files; null when there is none.
    CMediaFile* GetRowFile(const VXListCellInfo& info) const;

    CZNFileListCtrl* m_pOwnerList = nullptr;
};

// The cell column of a column, or null for the library's own kinds.
CListCellColumn* AsCellColumn(CFileColumn* pColumn);

// A cell column whose values are one library field's, like the "Field" kind.
class CFieldCellColumn : public CListCellColumn {
public:
    CFieldCellColumn(HVDB* pDatabase, const CWString& strFieldName);
    ~CFieldCellColumn() override;

    bool LoadFromString(const CWString& strText) override;
    void GetSortText(CWString& strOut, CMediaFile* pFile, const SMediaInfoEntry* pEntry, int nMode) override;
    bool BeginUse() override;
    bool EndUse() override;
    bool CompareFiles(CMediaFile* pA, CMediaFile* pB, bool bAscending, int* pnResult) override;
    int SetValue(bool bTestOnly, const CWString& strValue, CMediaFile* pFile, SMediaInfoEntry* pEntry) override;
    bool IsFieldColumn(const CWString& strName) const override;
    CLibraryField* GetField() const override;
    bool GetDependencies(CWStringArray& aNames) override;

protected:
    // Takes name, display name and value kind from the field column.
    void SyncFromField();

    std::unique_ptr<CFileColumn> m_spField;
};

class CRatingColumn final : public CFieldCellColumn {
public:
    CRatingColumn(HVDB* pDatabase, const CWString& strFieldName);

    bool LoadFromString(const CWString& strText) override;
    CWString GetKindName() const override { return u"Rating"; }
    std::unique_ptr<CFileColumn> Clone() const override;
    int PrepareCell(VXListCellInfo& info, CMediaFile* pFile) override;
    int OnCellButtonDown(VXListCellInfo& info) override;

    // The widths from the skin; a skin without the items keeps the settings as they are.
    void ApplyWidths();
};

class CImageColumn final : public CListCellColumn {
public:
    // Applies the image defaults for the kind named.
    CImageColumn(HVDB* pDatabase, const CWString& strKind);
    ~CImageColumn() override;

    bool LoadFromString(const CWString& strText) override;
    void GetSortText(CWString& strOut, CMediaFile* pFile, const SMediaInfoEntry* pEntry, int nMode) override;
    bool CompareFiles(CMediaFile* pA, CMediaFile* pB, bool bAscending, int* pnResult) override;
    CWString GetKindName() const override { return u"Image"; }
    std::unique_ptr<CFileColumn> Clone() const override;
    int PrepareCell(VXListCellInfo& info, CMediaFile* pFile) override;
    int OnCellClick(VXListCellInfo& info) override;
    CWString GetHeaderText() const override { return {}; }

    // Display name, widths and the working size of the kind.
    void ApplyImageDefaults();
    SIZE GetWorkingSize() const { return m_sizeWorking; }

private:
    // The button's availability; bSample set for a play button that plays a sample.
    bool IsButtonAvailable(CMediaFile* pFile, bool& bSample) const;

    SIZE m_sizeWorking{20, 16};
    std::unique_ptr<class CFileStackHelper> m_spStacks;
};

class CLinkColumn final : public CFieldCellColumn {
public:
    CLinkColumn(HVDB* pDatabase, const CWString& strFieldName);

    CWString GetKindName() const override { return u"Link"; }
    std::unique_ptr<CFileColumn> Clone() const override;
    int PrepareCell(VXListCellInfo& info, CMediaFile* pFile) override;
    int OnCellButtonDown(VXListCellInfo& info) override;
    int OnCellClick(VXListCellInfo& info) override;

private:
    int OpenLink(VXListCellInfo& info, bool bPressed);
};

// The user interface's column factory; it serves one library.
class CListColumnFactory : public CFileColumnFactory {
public:
    explicit CListColumnFactory(HVDB* pDatabase) : CFileColumnFactory(pDatabase) {}

    std::unique_ptr<CFileColumn> CreateFieldColumn(const CWString& strFieldName) override;
    // A list status column (type code 1).
    std::unique_ptr<CFileColumn> CreateListStatusColumn(const CWString& strName, const CWString& strDisplayName);
    // An image column with its defaults.
    std::unique_ptr<CFileColumn> CreateImageColumn(const CWString& strName);
    // Kind names compared exactly; the data is the kind's saved text.
    std::unique_ptr<CFileColumn> CreateColumnByKind(const CWString& strKindName, const CWString& strData);
    // The library's hooks: extra columns are image columns; texts are read by kind.
    std::unique_ptr<CFileColumn> CreateExtraColumn(const CWString& strName, const CWString& strTitle) override;
    std::unique_ptr<CFileColumn> CreateColumnFromText(const CWString& strKindName, const CWString& strText) override;
};

// Accessors of an object's property set used by the views and dialogs.
double GetDateCreated(const CPropertyObject& object);
CWString GetImageProperty(const CPropertyObject& object);
CWString GetNotesProperty(const CPropertyObject& object);
void SetNotesProperty(CPropertyObject& object, const CWString& strNotes);
// Moves and sizes a child window to the rectangle.
void SetCWndChildRect(HWND hChild, const VXRect& rc);
