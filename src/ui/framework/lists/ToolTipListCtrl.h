#pragma once
// VXToolTipListCtrl: the list level that gives every kit list two tooltips on the kit's
// tooltip window: the full text of a cell whose text is cut off, and an item tooltip whose
// text a derived list supplies (GetItemToolTipText). Both follow the mouse and stay hidden
// while a cell editor, the context menu or a lasso is busy.
// Thread: the UI thread.

#include <memory>

#include "ui/framework/lists/ReportCtrl.h"
#include "ui/framework/ToolTipWnd.h"

class VXToolTipListCtrl;

class VXListToolTipSource : public VXToolTipSource {
public:
    enum class EKind { Item, CellText };
    // The cell-text tooltip's delay.
    static constexpr int c_nCellTextValue = 20;

    VXListToolTipSource(VXToolTipListCtrl& list, EKind eKind);
    ~VXListToolTipSource() override;

    // 0 for nothing; else the row's visible index plus 1, with the column under the point
    // (0 for a list without columns) in the high 32 bits.
    uint64_t GetKey(VXPoint ptScreen) override;
    int GetContent(uint64_t nKey, CWString& strText, VXPaintImage*& pImage) override;
    int GetDelay(uint64_t nKey) override;
    void AdjustRect(uint64_t nKey, VXRect& rc) override;
    VXRect GetAnchorRect(uint64_t nKey, VXPoint ptScreen) override;

    // The tip's window, made when the pointer first moves over the list (it has no window
    // before).
    VXToolTipWnd& Window() { return *m_spWnd; }
    // Makes the window when it has none; false when it cannot be made.
    bool EnsureWindow();
    EKind GetKind() const { return m_eKind; }

private:
    VXViewItem* ItemFromKey(uint64_t nKey);

    VXToolTipListCtrl& m_list;
    EKind m_eKind;
    VXWndPtr<VXToolTipWnd> m_spWnd;
};

class VXToolTipListCtrl : public VXReportCtrl {
public:
    const char* GetTypeName() const override { return "VXToolTipListCtrl"; }
    ~VXToolTipListCtrl() override;

    // The text rectangle in screen coordinates; 1 when the cell's text is cut off.
    virtual int IsCellTextTruncated(VXViewItem* pItem, int nColumn, VXRect& rcScreen);
    // 0: no item tooltip.
    virtual int GetItemToolTipText(VXViewItem* /*pItem*/, int /*nColumn*/, CWString& /*strText*/, int /*nFlags*/)
    {
        return 0;
    }
    virtual int GetItemToolTipValue(int /*a*/, int /*b*/) { return -1; }

    void MarkDirty(uint32_t nBits) override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;
    void OnCreateChildren() override;
    void OnDestroying() override;

    int EnableItemToolTips(int bEnable);
    int EnableTextToolTips();
    void HideItemToolTip();
    VXListToolTipSource* GetItemToolTips() const { return m_spItemTips.get(); }
    VXListToolTipSource* GetTextToolTips() const { return m_spTextTips.get(); }

private:
    std::unique_ptr<VXListToolTipSource> m_spItemTips;
    std::unique_ptr<VXListToolTipSource> m_spTextTips;
};
