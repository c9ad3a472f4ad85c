#pragma once
// CActionWindowPageTag: the tag panel, the action-window page "File Properties" (title "Tag").
// It shows the fields of the files the action window holds and edits them in place: a header
// with their picture, a format line, a play-count line and the rating, then one row per field
// that the Tag Info field selection names. Clicking a row opens the universal editor on that
// field for every file: inline over the row (mode 2), over the whole page for list and "Large
// Value" fields (mode 1), or the playlists check tree for the "Playlists" row (mode 3).
//
// Rulings:
// - The editor reports to the page through its sink, not a posted message: the page is its
//   parent and the only listener.
// - Each update reads the files once through a CTagFileValues that the rows, the field
//   selection and the editor share.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "core/WString.h"
#include "library/Forward.h"
#include "ui/framework/kit/UniversalEdit.h"
#include "ui/main/actionwindow/ActionWindowPageInterface.h"

class CPlaylistCheckTree;
class CSkinRatingItem;
class CSkinTextItem;
class CTagFileValues;
class VXThumbnailImageItem;
struct STagRowSpec;

inline constexpr char16_t kTagPageName[] = u"File Properties";

enum ETagPanelMode : int {
    TagModeFields = 0,
    TagModeLargeEditor = 1,
    TagModeInlineEditor = 2,
    TagModePlaylists = 3,
};

class CActionWindowPageTag : public CActionWindowPageBase, public IVXEditFrameSink {
public:
    explicit CActionWindowPageTag(CActionWindowPane& pane);
    ~CActionWindowPageTag() override;

    const char* GetTypeName() const override { return "CActionWindowPageTag"; }

    // IActionWindowPage
    HWND Create(const VXWndRef& refParent) override;
    bool Destroy() override;
    int Update(int nReason) override;
    int SaveChanges() override;
    int AllowContextMenu() override { return 0; }
    int FillMenu(CHVMenu& menu) override;
    int GetPreferredHeight() override;
    int IsScrollable() override;
    void GetTitle(CWString& strTitle) override;
    int ConfirmClose() override;
    int HasTools() override { return 1; }
    int GoBack() override;

    void SetMode(int nMode, const CWString& strField);
    void EditField(const CWString& strField);
    int GetMode() const { return m_nMode; }
    const CWString& GetCurrentField() const { return m_strCurrentField; }
    // The row items in display order; the editor, the tree, the header items.
    const std::vector<CSkinTextItem*>& GetRows() const { return m_apRows; }
    VXEditFrame* GetEditor() const { return m_spEditor.get(); }
    CPlaylistCheckTree* GetPlaylistsTree() const;
    CSkinTextItem* GetFormatItem() const { return m_pFormatItem; }
    CSkinTextItem* GetPlayItem() const { return m_pPlayItem; }
    // The field selection's menu changed: the rows are built anew.
    void OnFieldSelectionChanged();
    // The rows' field names in order.
    CWStringArray GetRowFields() const;

    // IVXEditFrameSink
    int OnEditFrameNotify(VXEditFrame* pFrame, int nCode, int nKey) override;

    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;
    void LayoutChildren(VXLayoutRect& area) override;
    CWString GetToolTipText(VXPoint pt) override;
    // A hand over the picture, which opens the image page.
    int UpdateItemCursor() override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void OnLButtonDown(VXPoint pt) override;
    void OnRButtonUp(VXPoint pt) override;

private:
    void CreateHeaderItems();
    void PrepareEditor();
    void RebuildRows(const std::vector<STagRowSpec>& aRows);
    CSkinTextItem* CreateRowItem(const STagRowSpec& row);
    void RemoveRows();
    int PlaceRow(CSkinTextItem* pRow, VXRect& rcArea);
    void LayoutFields(const VXRect& rcClient);
    void RefreshPlaylistChecks();
    void ShowOtherPage(const CWString& strName);
    bool IsExpandedHere() const;
    const CMediaInfoArray& Files() const;
    CSkinTextItem* RowOfField(const CWString& strField) const;
    std::vector<int> FileKeys() const;

    CSkinTextItem* m_pFormatItem = nullptr;
    CSkinTextItem* m_pPlayItem = nullptr;
    CSkinRatingItem* m_pRatingItem = nullptr;
    std::vector<CSkinTextItem*> m_apRows;
    VXThumbnailImageItem* m_pImageItem = nullptr;
    VXWndPtr<CPlaylistCheckTree> m_spPlaylistsTree;
    int m_nMode = TagModeFields;
    CWString m_strCurrentField;
    VXWndPtr<VXEditFrame> m_spEditor;
    CWString m_strEditorStart;
    // The library keys of the files the open editor edits.
    std::vector<int> m_anEditorKeys;
    int m_nHeight = -1;
    bool m_bHeightDirty = true;
    bool m_bClosing = false;
    bool m_bRelayoutNeeded = true;
    int m_nLabelWidth = 0;
};
