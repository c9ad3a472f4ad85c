/*
 * Runs a report list that belongs to the command router and accepts drags. Creation registers the
 * window with OLE and the router, and destruction undoes both while the handle still exists.
 * During a drag, OLE calls the nested drop target, which stores the data object, turns screen
 * points into client points and calls the list; the list asks DecideDrop for an effect and a row
 * and keeps the row in m_nDropRow. Painting reads it back as an insertion mark or an emphasised
 * row.
 */
#include "ui/framework/filelist/ViewListCtrl.h"

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "platform/base/Time.h"
#include "platform/gdi/ImageList.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "system/settings/SettingsHelper.h"
#include "ui/framework/filelist/FileListServices.h"
#include "ui/framework/KitMessages.h"

namespace {

constexpr int kViewListStripesOption = 32;
constexpr int kViewListLassoOption = 36;
constexpr int kViewListMinRowImageHeight = 17;
constexpr int kViewListSmallImages = 1;
constexpr int kViewListNormalImages = 0;

POINT ViewListClientPoint(HWND hWnd, POINTL pt)
{
    POINT ptClient{pt.x, pt.y};
    ScreenToClient(hWnd, &ptClient);
    return ptClient;
}

} // namespace

// The list's registration as a drop target; forwards to the list while it is attached.
class VXViewListCtrl::CDropTarget final : public CComObject<IDropTarget> {
public:
    // A plain pointer that does not keep the list alive. OLE can hold this object longer than the
    // list exists, so Detach clears the pointer and the calls then answer E_UNEXPECTED.
    explicit CDropTarget(VXViewListCtrl* pList) : m_pList(pList) {}
    void Detach() { m_pList = nullptr; }

    HRESULT DragEnter(IDataObject* pData, DWORD nKeys, POINTL pt, DWORD* pnEffect) override
    {
        if (!m_pList)
            return E_UNEXPECTED;
        // The data must be set before the calls below, since the list's DragOver passes it to
        // DecideDrop. DragEnter clears the previous row and restarts the clock before the first
        // DragOver uses them.
        m_pList->SetDragData(pData);
        m_pList->DragEnter();
        return DragOver(nKeys, pt, pnEffect);
    }
    HRESULT DragOver(DWORD nKeys, POINTL pt, DWORD* pnEffect) override
    {
        if (!m_pList)
            return E_UNEXPECTED;
        const DWORD nEffect = m_pList->DragOver(nKeys, ViewListClientPoint(m_pList->GetHwnd(), pt));
        if (pnEffect)
            *pnEffect = nEffect;
        return S_OK;
    }
    HRESULT DragLeave() override
    {
        if (!m_pList)
            return E_UNEXPECTED;
        m_pList->DragLeave();
        m_pList->SetDragData(nullptr);
        return S_OK;
    }
    HRESULT Drop(IDataObject* pData, DWORD nKeys, POINTL pt, DWORD* pnEffect) override
    {
        if (!m_pList)
            return E_UNEXPECTED;
        m_pList->SetDragData(pData);
        const POINT ptClient = ViewListClientPoint(m_pList->GetHwnd(), pt);
        int nRow = -1;
        // Drop does not report its effect, so it is worked out here first for the drag source.
        // Drop calls DecideDrop again, so an override must give the same answer twice for the same
        // input.
        const DWORD nEffect = m_pList->DecideDrop(pData, nKeys, ptClient, nRow);
        const HRESULT hr = m_pList->Drop(nKeys, ptClient);
        m_pList->SetDragData(nullptr);
        // After a failure the source is told that nothing happened; a source that saw
        // DROPEFFECT_MOVE might delete its originals.
        if (pnEffect)
            *pnEffect = SUCCEEDED(hr) ? nEffect : DROPEFFECT_NONE;
        return hr;
    }

private:
    VXViewListCtrl* m_pList;
};

VXViewListCtrl::VXViewListCtrl() = default;

VXViewListCtrl::~VXViewListCtrl()
{
    if (m_spDropTarget)
        m_spDropTarget->Detach();
    DestroySpacers();
}

void VXViewListCtrl::OnCreateChildren()
{
    VXListCtrl::OnCreateChildren();
    EnableItemToolTips(1);
    EnableTextToolTips();
    SetWindowLongW(GetHwnd(), GWL_STYLE, GetWindowLongW(GetHwnd(), GWL_STYLE) | WS_CLIPCHILDREN);
    ApplyStyles();
    SetListFont(nullptr, false);
    // Click-to-edit on: a second click on a cell opens the in-place editor.
    editable = 1;
    clickToEdit = 1;
    m_spDropTarget = CComPtr<CDropTarget>::Adopt(new CDropTarget(this));
    RegisterDragDrop(GetHwnd(), m_spDropTarget.Get());
    if (CHVRouter* pRouter = GetRouter())
        pRouter->RegisterWindow(GetHwnd());
    // A view list draws a lasso with the right button; the preference adds the left one.
    SetLassoEnabled(1);
    SetLassoLeftButton(GetSettingsHelper().GetById(kViewListLassoOption));
}

// The base call comes last so that it works with the corrected members. LVS_SHAREIMAGELISTS leaves
// image lists to their makers, which is why this class destroys its spacers itself.
void VXViewListCtrl::ApplyStyles()
{
    // Whatever style a creator passes, a view list stays a full-row report of owner-data rows.
    m_dwListStyle = (m_dwListStyle & ~DWORD(LVS_TYPEMASK)) | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS |
                    LVS_OWNERDATA;
    listViewExStyle = (listViewExStyle & ~DWORD(LVS_EX_CHECKBOXES)) | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT;
    VXListCtrl::ApplyStyles();
}

void VXViewListCtrl::OnDestroying()
{
    if (CHVRouter* pRouter = GetRouter())
        pRouter->UnregisterWindow(GetHwnd());
    if (m_spDropTarget) {
        RevokeDragDrop(GetHwnd());
        m_spDropTarget->Detach();
        m_spDropTarget = nullptr;
    }
    SetListImage(nullptr, false);
    VXListCtrl::OnDestroying();
}

void VXViewListCtrl::OnSetFocus(const VXWndRef& refLosing)
{
    VXListCtrl::OnSetFocus(refLosing);
    if (CHVRouter* pRouter = GetRouter())
        pRouter->SetGlobalFocusedWindow(GetHwnd(), true);
}

int VXViewListCtrl::HasFocus()
{
    CHVRouter* pRouter = GetRouter();
    // Needs a handle of its own first: before creation, a null handle would equal a router that
    // has no focused window.
    return GetHwnd() && pRouter && pRouter->GetGlobalFocusedWindow() == GetHwnd() ? 1 : 0;
}

int VXViewListCtrl::IsContextMenuSuppressed()
{
    return GetFileListServices().IsOwnDragRunning() ? 1 : 0;
}

int VXViewListCtrl::OnCommand(int nCommand, LPARAM nArgument)
{
    switch (nCommand) {
    case HVC_FOCUS_CHANGED:
        // The router repaints a window that answers 0 at once; this list repaints only its
        // selected rows, one message later.
        if (!nArgument)
            PostMessage(GetHwnd(), WM_HVCOMMAND, HVC_FOCUS_CHANGED, 1);
        else
            InvalidateSelectedItems();
        return 1;
    // The argument is the address of the caller's vector, so this command has to be sent, not
    // posted. A list with joinPaneCycle at 0 adds nothing but still answers 1.
    case HVC_COLLECT_PANE_WINDOWS:
        if (joinPaneCycle && nArgument)
            reinterpret_cast<std::vector<HWND>*>(nArgument)->push_back(GetHwnd());
        return 1;
    default:
        return VXListCtrl::OnCommand(nCommand, nArgument);
    }
}

// Works these out again for each paint, so a changed preference or drop row shows at the next one.
// With dropOnRows at 1 there is no insertion mark; FillCellInfo emphasises the row instead.
int VXViewListCtrl::PreparePaint()
{
    alternateRows = 0;
    if (!plainRows && !IsIconMode())
        alternateRows = GetSettingsHelper().GetById(kViewListStripesOption, 0) ? 1 : 0;
    insertMarkRow = dropOnRows ? -1 : m_nDropRow;
    return 1;
}

bool VXViewListCtrl::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor)
{
    PreparePaint();
    return VXListCtrl::PaintContent(dc, rcClient, ptCursor);
}

int VXViewListCtrl::FillCellInfo(VXListCellInfo& info)
{
    CHVRouter* pRouter = GetRouter();
    info.nReserved = pRouter && GetHwnd() && pRouter->GetGlobalFocusedWindow() == GetHwnd() ? 1 : 0;
    if (dropOnRows == 1 && info.nItem == m_nDropRow && m_nDropRow >= 0)
        info.bEmphasised = 1;
    return 1;
}

CWString VXViewListCtrl::GetCellText(int nRow, int nColumn)
{
    return GetItemText(nRow, nColumn);
}

void VXViewListCtrl::InvalidateRow(int nRow)
{
    if (nRow < 0)
        return;
    if (VXViewItem* pItem = GetItemByIndex(nRow))
        InvalidateItem(pItem);
}

void VXViewListCtrl::DragEnter()
{
    m_nDropRow = -1;
    m_nDragEnterTick = GetTickCount64();
}

DWORD VXViewListCtrl::DragOver(DWORD nKeys, POINT ptClient)
{
    int nRow = -1;
    const DWORD nEffect = DecideDrop(m_spDragData.Get(), nKeys, ptClient, nRow);
    // Moving from an accepted row 4 to a row 5 that refuses the drop: both rows are invalidated,
    // m_nDropRow becomes 5 and then -1 below, and UpdateWindow paints both without a mark.
    if (nRow != m_nDropRow) {
        InvalidateRow(m_nDropRow);
        InvalidateRow(nRow);
        m_nDropRow = nRow;
    }
    // The delay counts from entering, not from the last move: entered at tick 10000, the list may
    // scroll from tick 10501 on.
    if (GetTickCount64() - m_nDragEnterTick > kViewListDragScrollDelayMs)
        AutoScrollTo(ptClient, 1);
    if (nEffect == DROPEFFECT_NONE)
        m_nDropRow = -1;
    UpdateWindow(GetHwnd());
    return nEffect;
}

void VXViewListCtrl::DragLeave()
{
    m_nDropRow = -1;
    m_nDragEnterTick = 0;
    ::InvalidateRect(GetHwnd(), nullptr, TRUE);
}

HRESULT VXViewListCtrl::Drop(DWORD nKeys, POINT ptClient)
{
    int nRow = -1;
    const DWORD nEffect = DecideDrop(m_spDragData.Get(), nKeys, ptClient, nRow);
    const HRESULT hr = nEffect == DROPEFFECT_NONE ? S_FALSE : DropData(m_spDragData.Get(), nKeys, ptClient, nEffect);
    // Kept in screen coordinates, and set after DropData has run, so DropData must use its own
    // point argument and not GetDropPoint.
    m_ptDrop = ptClient;
    ClientToScreen(GetHwnd(), &m_ptDrop);
    m_nDropRow = -1;
    ::InvalidateRect(GetHwnd(), nullptr, TRUE);
    return hr;
}

DWORD VXViewListCtrl::DecideDrop(IDataObject* /*pData*/, DWORD /*nKeys*/, POINT ptClient, int& nRow)
{
    nRow = HitTestPoint(ptClient, nullptr);
    return DROPEFFECT_NONE;
}

HRESULT VXViewListCtrl::DropData(IDataObject* /*pData*/, DWORD /*nKeys*/, POINT /*ptClient*/, DWORD /*nEffect*/)
{
    return S_FALSE;
}

int VXViewListCtrl::SetListImage(HIMAGELIST hImages, bool bSizeRows)
{
    listImages = hImages;
    rowImages = hImages;
    if (!bSizeRows)
        return 1;
    int cx = 0;
    int cy = 0;
    if (hImages)
        ImageList_GetIconSize(hImages, &cx, &cy);
    // Square cells of the images' height.
    return SetRowImageSize(cy, cy);
}

void VXViewListCtrl::DestroySpacers()
{
    for (HIMAGELIST* phSpacer : {&m_hSmallSpacer, &m_hNormalSpacer}) {
        if (*phSpacer)
            ImageList_Destroy(*phSpacer);
        *phSpacer = nullptr;
    }
}

// In a report the control takes its row height from the small image list, so an empty image of the
// wanted size stretches the rows. A request for 24 by 24 is used as it is, 16 by 16 becomes 16 by
// 17, and (0, 0) leaves the control with no image list.
int VXViewListCtrl::SetRowImageSize(int nWidth, int nHeight)
{
    const bool bRemove = nWidth == 0 && nHeight == 0;
    if (bRemove) {
        nWidth = 16;
        nHeight = 16;
    }
    if (nHeight <= 16)
        nHeight = kViewListMinRowImageHeight;
    // The control must let go of the old spacers before they are destroyed.
    SetImageList(nullptr, kViewListSmallImages);
    SetImageList(nullptr, kViewListNormalImages);
    DestroySpacers();
    m_hSmallSpacer = ImageList_Create(nWidth, nHeight, ILC_COLOR32, 1, 0);
    m_hNormalSpacer = ImageList_Create(nWidth, nHeight, ILC_COLOR32, 1, 0);
    if (bRemove)
        return 1;
    SetImageList(m_hSmallSpacer, kViewListSmallImages);
    SetImageList(m_hNormalSpacer, kViewListNormalImages);
    return 1;
}

void SetReportColors(VXListWnd& list, COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4, COLORREF c5, COLORREF c6,
                     COLORREF c7)
{
    // A real COLORREF has 0 in its top byte, so 0xFFFFFFFF cannot be mistaken for white, which is
    // 0x00FFFFFF. The two arrays below pair up by position.
    const COLORREF kUnchanged = COLORREF(-1);
    COLORREF* const apTargets[] = {&list.colours.text,           &list.colours.selectedText,
                                   &list.colours.emphasisedText, &list.colours.emphasisedSelectedText,
                                   &list.colours.back,           &list.colours.selection,
                                   &list.colours.alternateRow};
    const COLORREF acValues[] = {c1, c2, c3, c4, c5, c6, c7};
    for (size_t i = 0; i < std::size(acValues); ++i)
        if (acValues[i] != kUnchanged)
            *apTargets[i] = acValues[i];
}
