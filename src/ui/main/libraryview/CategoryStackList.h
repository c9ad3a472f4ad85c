#pragma once
// CCategoryStackList: the category list of a library view's Category-list mode: one item per
// value of the current level's shown category among the level's files, drawn as a stack of
// the value's files by its stack-item drawer (as text rows in the details list mode);
// activating items opens them (the view's drill-down), a changed selection re-captions the
// files below.
// CLibraryFilesPane: the nested layout under the category list: the files header on top of
// the category's file list.
// Thread: the UI thread.

#include <memory>

#include "library/filelists/MediaInfoArray.h"
#include "library/organise/CategoryValues.h"
#include "ui/framework/filelist/StackItemDrawer.h"
#include "ui/framework/filelist/TextListCtrl.h"
#include "ui/framework/LayoutWnd.h"

class CLibraryView;
class CLibraryViewLayoutBase;
class CLibraryViewHeaderWnd;
class CFileViewListCtrl;

class CCategoryStackList final : public VXTextListCtrl, public IStackItemSource {
public:
    CCategoryStackList(HVDB* pLibrary, CLibraryView* pView, CLibraryViewLayoutBase& layout);
    ~CCategoryStackList() override;

    const char* GetTypeName() const override { return "CCategoryStackList"; }
    bool CreateList(const VXWndRef& refParent);
    // Fills the rows with the values of the category over the files; the values keep their
    // files only while the list shows stacks (the view fills again after a change of mode).
    void Fill(CBrowserCategory& category, const CMediaInfoArray& files);
    const CBrowserCategoryValueArray& GetValues() const { return m_aValues; }
    // The values of the selected rows.
    void GetSelectedValues(std::vector<const CBrowserCategoryValue*>& apValues) const;
    // 10 and above: thumbnails; 1 (details) shows text rows instead of stacks.
    int GetCategoryListMode() const { return m_nListMode; }
    void SetCategoryListMode(int nMode);
    CStackItemDrawer* GetItemDrawer() const { return m_spItemDrawer.get(); }
    // The state of the deepest last item: 0 when it opens no further level.
    int GetLastItemState() const;
    // Selects the next row after the current one whose name falls in the letter range of a
    // "[Name]=A-C" search, wrapping round. 1 when one was found.
    int FindNext(const CWString& strSearch);

    int OnItemActivate(VXViewItem* pItem, VXPoint pt) override;
    int OnSelectionChanged() override;
    void ApplyStyles() override;
    int DrawItem(int nPass, VXViewItem* pItem, VXListPaintContext& paint) override;
    // Stacks take their tile's width, not the name column's.
    int GetMinItemWidth() override;

    // ---- Stacks
    const CMediaInfoArray* GetStackFiles(const VXViewItem* pItem) const override;
    bool ShowFannedStacks() const override;

private:
    HVDB* m_pLibrary;
    CLibraryView* m_pView;
    CLibraryViewLayoutBase& m_layout;
    CBrowserCategoryValueArray m_aValues;
    int m_nListMode = 0;
    std::unique_ptr<CStackItemDrawer> m_spItemDrawer;
};

class CLibraryFilesPane final : public VXLayoutWnd {
public:
    CLibraryFilesPane() = default;
    ~CLibraryFilesPane() override;
    const char* GetTypeName() const override { return "CLibraryFilesPane"; }
    bool CreatePane(const VXWndRef& refParent);
    // The pane owns the list; the header (a child window of the pane) belongs to the layout.
    void SetList(VXWndPtr<CFileViewListCtrl> spList);
    void SetHeader(CLibraryViewHeaderWnd* pHeader);
    CFileViewListCtrl* GetList() const { return m_spList.get(); }

protected:
    void LayoutChildren(VXLayoutRect& area) override;

private:
    CLibraryViewHeaderWnd* m_pHeader = nullptr;
    VXWndPtr<CFileViewListCtrl> m_spList;
};
