#pragma once
// VXViewListCtrl: the list of every library view, between the standard list control and the
// file list. Always a full-row report with owner-data rows; a drop target; registered with
// the command router, so program commands reach it while it has the program's focus, and it
// draws its selection as focused while it is the router's focused window (not only while it
// has the keyboard focus); striped rows when the user wants them; the row under a drag shown
// as a drop row or an insertion mark.
// Drops: the view list tracks the drag and its row; what a drop does is DecideDrop and
// DropData, which the file list answers from its view.
// Thread: the UI thread.

#include "platform/com/Unknown.h"
#include "platform/shell/DragDrop.h"
#include "ui/framework/lists/ListCtrl.h"

// Commands of the view lists.
inline constexpr int HVC_FOCUS_CHANGED = 34008;
inline constexpr int HVC_COLLECT_PANE_WINDOWS = 34015;
// The drag time after which a drag over the list scrolls it.
inline constexpr uint64_t kViewListDragScrollDelayMs = 500;

class VXViewListCtrl : public VXListCtrl {
public:
    VXViewListCtrl();
    ~VXViewListCtrl() override;
    const char* GetTypeName() const override { return "VXViewListCtrl"; }

    // ---- List levels
    void OnCreateChildren() override;
    void ApplyStyles() override;
    int OnCommand(int nCommand, LPARAM nArgument) override;
    int HasFocus() override;
    int IsContextMenuSuppressed() override;
    // Before the rows of a paint are drawn: the stripes and the insertion mark. 1.
    virtual int PreparePaint();
    int FillCellInfo(VXListCellInfo& info) override;
    // The column that carries the sort marker; 0 here.
    virtual int GetSortColumn() { return 0; }
    virtual CWString GetCellText(int nRow, int nColumn);
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;

    // ---- Drop target (points in client coordinates)
    virtual void DragEnter();
    virtual DWORD DragOver(DWORD nKeys, POINT ptClient);
    virtual void DragLeave();
    virtual HRESULT Drop(DWORD nKeys, POINT ptClient);
    // The effect of a drop at the point and the row it would go to (-1: none). None here.
    virtual DWORD DecideDrop(IDataObject* pData, DWORD nKeys, POINT ptClient, int& nRow);
    // Carries the drop out; S_OK when it did. Nothing here.
    virtual HRESULT DropData(IDataObject* pData, DWORD nKeys, POINT ptClient, DWORD nEffect);
    // The drag in progress (set between DragEnter and DragLeave or Drop).
    IDataObject* GetDragData() const { return m_spDragData.Get(); }
    void SetDragData(IDataObject* pData) { m_spDragData = CComPtr<IDataObject>::Share(pData); }

    // ---- Row images
    // Rows at least as tall as the image list's images, which become the row images (the
    // caller's list, which must outlive the list); null removes them. 1.
    int SetListImage(HIMAGELIST hImages, bool bSizeRows);
    // Blank spacer images make the rows tall enough; (0, 0) removes them. Heights up to 16
    // become 17. 1.
    int SetRowImageSize(int nWidth, int nHeight);

    int GetDropRow() const { return m_nDropRow; }
    POINT GetDropPoint() const { return m_ptDrop; }
    uint64_t GetDragEnterTick() const { return m_nDragEnterTick; }

    int dropOnRows = 0;
    int plainRows = 0;
    int joinPaneCycle = 1;

protected:
    void OnSetFocus(const VXWndRef& refLosing) override;
    void OnDestroying() override;
    void InvalidateRow(int nRow);
    void DestroySpacers();

    class CDropTarget;
    CComPtr<CDropTarget> m_spDropTarget;
    CComPtr<IDataObject> m_spDragData;
    int m_nDropRow = -1;
    POINT m_ptDrop{0, 0};
    uint64_t m_nDragEnterTick = 0;
    HIMAGELIST m_hSmallSpacer = nullptr;
    HIMAGELIST m_hNormalSpacer = nullptr;
};

// Sets seven colours of the list; -1 leaves one unchanged (text, selected text, emphasised
// text, emphasised selected text, background, selection, alternate row).
void SetReportColors(VXListWnd& list, COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4, COLORREF c5, COLORREF c6,
                     COLORREF c7);
inline bool IsSamePoint(POINT a, POINT b)
{
    return a.x == b.x && a.y == b.y;
}
