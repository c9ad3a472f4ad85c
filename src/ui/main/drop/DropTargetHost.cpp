/*
 * Turns OLE drag events and paste commands on a window into transfers that a host carries out. The
 * registered CDropTarget forwards to its host with points converted from screen to client
 * coordinates. Dragging only asks, through CanTransferAt; a drop and a paste both end in
 * RunTransfer, which fills in the actions, prepares, executes and finally resets the transfer. The
 * base class passes actions and execution on to its delegate when it has one, and the media class
 * turns the chosen action into a play request or a library import.
 */
#include "ui/main/drop/DropTargetHost.h"

#include <utility>
#include <vector>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "platform/controls/ListView.h"
#include "platform/controls/TreeView.h"
#include "platform/shell/DragDrop.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "system/log/LogScope.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/HandleMap.h"
#include "ui/framework/lists/ReportCtrl.h"
#include "ui/main/transfer/ClipboardHelper.h"
#include "ui/main/transfer/DragSource.h"

namespace {

constexpr int kPasteAvailable = 1;
constexpr int kPasteUnavailable = 2;
constexpr int kAddToProductTextId = 6;
constexpr DWORD kDropEffectAskWithMenu = DROPEFFECT_LINK;

POINT ToScreen(HWND hWnd, POINT pt)
{
    ClientToScreen(hWnd, &pt);
    return pt;
}

POINT ToClient(HWND hWnd, POINT pt)
{
    // Without a window there is no client area to convert to, so the origin stands in.
    if (!hWnd)
        return POINT{0, 0};
    ScreenToClient(hWnd, &pt);
    return pt;
}

// Centre of a rectangle, halves rounded toward zero.
POINT CentreOf(const RECT& rc)
{
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

bool ListViewMenuPoint(HWND hWnd, POINT& pt)
{
    // Starting from -1 searches from the top, so this finds the first selected item.
    const int nItem = static_cast<int>(SendMessageW(hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (nItem < 0)
        return false;
    RECT rc{};
    // LVM_GETITEMRECT reads the wanted part of the item from rc.left before it overwrites the
    // rectangle, so this must be set before the message is sent.
    rc.left = LVIR_ICON;
    if (!SendMessageW(hWnd, LVM_GETITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&rc)))
        return false;
    pt = ToScreen(hWnd, CentreOf(rc));
    return true;
}

bool TreeViewMenuPoint(HWND hWnd, POINT& pt)
{
    const auto hItem = reinterpret_cast<HTREEITEM>(SendMessageW(hWnd, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (!hItem)
        return false;
    // TVM_GETITEMRECT expects the item handle inside the rectangle's own memory, which is why the
    // request is built from the item. The TRUE below limits the result to the label, and the
    // message fails for an item that is not visible.
    RECT rc = TreeItemRectRequest(hItem);
    if (!SendMessageW(hWnd, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rc)))
        return false;
    // Just inside the label's left edge at half height: left 40, top 100 and bottom 118 give (44,
    // 109) before the conversion to screen coordinates.
    pt = ToScreen(hWnd, POINT{rc.left + 4, (rc.top + rc.bottom) / 2});
    return true;
}

bool ReportMenuPoint(HWND hWnd, POINT& pt)
{
    auto* pReport = dynamic_cast<VXReportCtrl*>(KitObjectFromHandle(hWnd));
    VXViewItem* pItem = pReport ? pReport->FirstSelectedItem(1, 0) : nullptr;
    if (!pItem)
        return false;
    const VXItemRect rc = pReport->GetItemRect(pItem, 1, 1, 0);
    pt = ToScreen(hWnd,
                  POINT{static_cast<LONG>((rc.left + rc.right) / 2), static_cast<LONG>((rc.top + rc.bottom) / 2)});
    return true;
}

// Null when there is no tools core or its clipboard tool is of another type; OnPasteCommand then
// reports that nothing can be pasted.
CClipboardHelper* GetClipboardHelper()
{
    CHVToolsCore* pTools = GetToolsCore();
    return pTools ? dynamic_cast<CClipboardHelper*>(pTools->GetClipboard()) : nullptr;
}

} // namespace

// The registration of a host's window. It forwards to the host while the host has it; the
// host detaches it when it lets the window go.
class CDropTargetHost::CDropTarget final : public CComObject<IDropTarget> {
public:
    // RegisterDragDrop takes its own reference, so OLE can keep this object alive beyond the
    // host's pointer. The outcome is remembered because registration fails on a window that
    // already has a drop target, and Detach must then leave that one alone.
    CDropTarget(CDropTargetHost* pHost, HWND hWnd)
        : m_pHost(pHost), m_hWnd(hWnd), m_bRegistered(SUCCEEDED(RegisterDragDrop(hWnd, this)))
    {
    }
    void Detach()
    {
        // Only its own registration: another host's on the same window stays.
        if (m_bRegistered)
            RevokeDragDrop(m_hWnd);
        // OLE may still call a detached object, so the host pointer is cleared: from here on
        // DragOver answers with no effect and Drop with E_FAIL.
        m_bRegistered = false;
        m_pHost = nullptr;
        m_spData = nullptr;
    }
    HWND GetWindow() const { return m_hWnd; }

    HRESULT DragEnter(IDataObject* pData, DWORD, POINTL, DWORD*) override
    {
        // OLE passes the data object on entry but not with each move, so it is held here for
        // DragOver until the drag leaves or drops.
        m_spData = CComPtr<IDataObject>::Share(pData);
        if (m_pHost)
            m_pHost->OnDragEnter();
        return S_OK;
    }
    HRESULT DragOver(DWORD, POINTL pt, DWORD* pnEffect) override
    {
        // The effect parameter goes both ways: on entry it holds what the source allows, on return
        // what the target picked. It has to be read before it is overwritten.
        const DWORD nAllowed = pnEffect ? *pnEffect : DROPEFFECT_NONE;
        // The host's effect stands if it shares a bit with the allowed set. A move (2) against a
        // source allowing copy and link (1 + 4 = 5) shares none, so 5 is returned.
        DWORD nEffect = m_pHost ? m_pHost->DragOver(m_spData.Get(), ClientPoint(pt)) : DROPEFFECT_NONE;
        // The cursor shows what the source allows when the host's effect is not among it.
        if (nEffect != DROPEFFECT_NONE && (nEffect & nAllowed) == 0)
            nEffect = nAllowed;
        if (pnEffect)
            *pnEffect = nEffect;
        return S_OK;
    }
    HRESULT DragLeave() override
    {
        m_spData = nullptr;
        if (m_pHost)
            m_pHost->OnDragLeave();
        return S_OK;
    }
    HRESULT Drop(IDataObject* pData, DWORD, POINTL pt, DWORD* pnEffect) override
    {
        const DWORD nAllowed = pnEffect ? *pnEffect : DROPEFFECT_NONE;
        // The host may run a menu: this object must outlive it even if the window goes.
        CComPtr<CDropTarget> spSelf = CComPtr<CDropTarget>::Share(this);
        const bool bDone = m_pHost && m_pHost->Drop(pData, ClientPoint(pt)) != 0;
        m_spData = nullptr;
        // A source allowing copy and move (3) is told copy (1); one allowing only move (2) gets 0,
        // although the drop was carried out.
        if (pnEffect)
            *pnEffect = bDone ? (nAllowed & DROPEFFECT_COPY) : DROPEFFECT_NONE;
        return bDone ? S_OK : E_FAIL;
    }

private:
    POINT ClientPoint(POINTL pt) const { return ToClient(m_hWnd, POINT{pt.x, pt.y}); }

    CDropTargetHost* m_pHost;
    HWND m_hWnd;
    bool m_bRegistered;
    CComPtr<IDataObject> m_spData;
};

CDropTargetHost::CDropTargetHost() = default;

CDropTargetHost::~CDropTargetHost()
{
    // OLE or a running drop may still hold the target, whose plain pointer to this host must not
    // outlive it.
    if (m_spTarget)
        m_spTarget->Detach();
}

int CDropTargetHost::EnableDrop(HWND hWnd, bool bEnable, CDropTargetHost* pDelegate)
{
    if (!bEnable) {
        if (m_spTarget)
            m_spTarget->Detach();
        m_spTarget = nullptr;
        m_hWnd = nullptr;
        m_pDelegate = nullptr;
        return 1;
    }
    // The delegate is replaced even when the window is already registered, so a repeated call can
    // change it without registering again.
    m_pDelegate = pDelegate;
    if (m_spTarget && m_spTarget->GetWindow() == hWnd)
        return 1;
    // A host serves one window at a time: moving to another gives up the old registration first.
    if (m_spTarget)
        m_spTarget->Detach();
    m_spTarget = CComPtr<CDropTarget>::Adopt(new CDropTarget(this, hWnd));
    m_hWnd = hWnd;
    return 1;
}

int CDropTargetHost::OnPasteCommand(int nCode, int nFlag)
{
    // The negated code asks whether a paste is possible; the positive one performs it.
    if (nCode != kPasteCommand && nCode != -kPasteCommand)
        return 0;
    CClipboardHelper* pClipboard = nFlag ? GetClipboardHelper() : nullptr;
    if (!pClipboard)
        return nCode == kPasteCommand ? 0 : kPasteUnavailable;
    if (pClipboard->HasOwnPayload()) {
        // The program's own payload belongs to the clipboard helper, so it gets only the partial
        // reset after the paste. The query, unlike the one for desktop files below, also asks the
        // host whether it would accept the payload at the context-menu point.
        CTransferData* pTransfer = pClipboard->GetPayload();
        if (nCode == kPasteCommand)
            return RunTransfer(pTransfer, POINT{-1, -1}, nullptr, false);
        POINT pt{};
        return CanTransferAt(pTransfer, ToClient(m_hWnd, GetContextMenuPoint(pt))) ? kPasteAvailable
                                                                                   : kPasteUnavailable;
    }
    pClipboard->DropPayload();
    // This query only checks that a file list can be read; the paths are discarded and the host is
    // not consulted.
    if (nCode == -kPasteCommand) {
        std::vector<CWString> aPaths;
        return pClipboard->ReadDesktopFileList(aPaths) ? kPasteAvailable : kPasteUnavailable;
    }
    // The desktop file manager's files arrive as copies, read as a drop's are: once the paste
    // goes ahead.
    std::vector<CWString> aPaths;
    if (!pClipboard->ReadDesktopFileList(aPaths))
        return 0;
    // This transfer lives only for the call, hence the full reset at its end.
    CTransferData desktop;
    desktop.SetDroppedPaths(std::move(aPaths));
    desktop.m_bFromDrag = 0;
    desktop.SetPresetAction(u"Copy", kDropEffectCopy);
    return RunTransfer(&desktop, POINT{-1, -1}, nullptr, true);
}

POINT CDropTargetHost::GetContextMenuPoint(POINT& pt)
{
    // The cursor position is the fallback. It stays in place when there is no window, the class is
    // not one of the three below, or the control yields no usable item. The point is both written
    // to pt and returned.
    GetCursorPos(&pt);
    char16_t szClass[65] = {};
    if (!m_hWnd || GetClassNameW(m_hWnd, szClass, 64) <= 0)
        return pt;
    const CWString strClass(szClass);
    POINT ptItem{};
    bool bFound = false;
    if (strClass == WC_LISTVIEWW)
        bFound = ListViewMenuPoint(m_hWnd, ptItem);
    else if (strClass == WC_TREEVIEWW)
        bFound = TreeViewMenuPoint(m_hWnd, ptItem);
    else if (strClass == kVXReportClassName)
        bFound = ReportMenuPoint(m_hWnd, ptItem);
    if (bFound)
        pt = ptItem;
    return pt;
}

int CDropTargetHost::Drop(IDataObject* pData, POINT ptClient)
{
    const VXMessageWnd* pWnd = KitObjectFromHandle(m_hWnd);
    LogLine(eLogGeneral, u"CDropTargetHost", u"Drop on %s",
            CWString::FromUtf8(pWnd ? pWnd->GetTypeName() : "a window").GetString());
    // What is dropped comes from the current drag payload, with the data object passed along for
    // the preparation step. Without a payload nothing runs and the drop counts as failed.
    return RunTransfer(GetDragPayload(), ptClient, pData, true);
}

DWORD CDropTargetHost::DragOver(IDataObject*, POINT ptClient)
{
    // The data object is ignored, and the answer comes from the drag payload alone. A null payload
    // is caught by CanTransferAt, so the dereference below is reached only with a valid one.
    CTransferData* pTransfer = GetDragPayload();
    if (!CanTransferAt(pTransfer, ptClient))
        return DROPEFFECT_NONE;
    return pTransfer->m_bSeveralActions ? kDropEffectAskWithMenu
                                        : static_cast<DWORD>(pTransfer->GetDropAction().nEffect);
}

// With no delegate the answer is 0, which means "cannot" to a query and "not done" to a real run.
int CDropTargetHost::ExecuteTransfer(CTransferData& transfer)
{
    return m_pDelegate ? m_pDelegate->ExecuteTransfer(transfer) : 0;
}

int CDropTargetHost::GetDropFileMode(CTransferData&)
{
    return kDropFilesAny;
}

int CDropTargetHost::FillTransferChoices(CTransferData& transfer)
{
    if (m_pDelegate)
        return m_pDelegate->FillTransferChoices(transfer);
    // Cleared first because this runs on every mouse move of a drag, and actions would otherwise
    // pile up in the same transfer.
    transfer.ClearActions();
    transfer.SetActions(true, true);
    return 1;
}

int CDropTargetHost::ConfirmTransfer(CTransferData&)
{
    return 1;
}

int CDropTargetHost::RunTransfer(CTransferData* pTransfer, POINT ptClient, IDataObject* pData, bool bFullReset)
{
    if (!pTransfer)
        return 0;
    // A paste has no mouse position, so it passes (-1, -1) and gets the selected item's point, or
    // the cursor's.
    if (ptClient.x == -1 && ptClient.y == -1) {
        POINT pt{};
        ptClient = ToClient(m_hWnd, GetContextMenuPoint(pt));
    }
    int nResult = 0;
    FillTransferChoices(*pTransfer);
    // Execution depends on this step's consent, but the leave notice and the reset below follow
    // either way, so a refused drop also ends cleanly for the host.
    if (PrepareDrop(*this, *pTransfer, m_hWnd, pData, ptClient))
        nResult = ExecuteTransfer(*pTransfer);
    OnDragLeave();
    pTransfer->Reset(bFullReset ? 1 : 0);
    return nResult;
}

int CDropTargetHost::CanTransferAt(CTransferData* pTransfer, POINT ptClient)
{
    if (!pTransfer)
        return 0;
    // The point is noted first, then the actions are filled in and tried. The final false keeps a
    // menu from opening while the mouse merely moves; an action with a text means at least one
    // fits.
    HitTestDropPoint(*pTransfer, m_hWnd, ptClient);
    FillTransferChoices(*pTransfer);
    return ChooseDropAction(*pTransfer, m_hWnd, *this, false).strText.IsNotEmpty() ? 1 : 0;
}

// ---- Media

int CMediaDropTargetHost::ExecuteTransfer(CTransferData& transfer)
{
    CMediaInfoArray* pFiles = transfer.GetFiles();
    if (!pFiles)
        return 0;
    // The query is answered before the file count is looked at, so a transfer whose list is still
    // empty is accepted while it is dragged.
    if (transfer.m_bQuery)
        return 1;
    CLogScope scope(eLogGeneral, u"CMediaDropTargetHost::ExecuteTransfer");
    if (pFiles->GetCount() == 0) {
        // An empty request would play the zone's own list instead.
        scope.Log(u"None of the dropped files holds media");
        return 0;
    }
    const CWString strAction = transfer.GetDropAction().strText;
    const bool bPlay = strAction == kDropActionPlay;
    if (strAction == kDropActionImport) {
        // The import tool is not there to ask: the files go straight into the library.
        HVDB* pDatabase = pFiles->GetDatabase();
        CMediaDatabase* pMediaDatabase = pDatabase ? pDatabase->GetMFDB() : nullptr;
        // The null test sits in the loop condition, so without an open library no file is touched.
        for (int i = 0; pMediaDatabase && i < pFiles->GetCount(); ++i)
            pMediaDatabase->EnsureInLibrary(nullptr, pFiles->GetFileAt(i), kSavedInLibrary, kListModeAppend);
        scope.Log(u"Imported %d dropped files", pFiles->GetCount());
        return 1;
    }
    // Everything that is neither Import nor Play ends up here as an append, so Add needs no test
    // of its own.
    CPlayRequest request(*pFiles, bPlay ? kInsertReplace : kInsertAppend);
    // The request is what was dropped, never the current view.
    request.UseViewWhenEmpty = 0;
    CHVPlayerCore* pPlayerCore = GetPlayerCore();
    // Files go to the zone that is current at the time of the drop; with no player core or zone
    // the request is simply not sent.
    CPlayerZone* pZone = pPlayerCore ? pPlayerCore->GetZone(pPlayerCore->GetCurrentZone()) : nullptr;
    scope.Log(u"%s %d dropped files", bPlay ? u"Play" : u"Add", pFiles->GetCount());
    if (pZone)
        pZone->PlayFiles(request);
    return 1;
}

// With media-only reading a drop can leave the list empty, the case ExecuteTransfer stops at
// before it builds a request.
int CMediaDropTargetHost::GetDropFileMode(CTransferData&)
{
    return kDropFilesMedia;
}

int CMediaDropTargetHost::FillTransferChoices(CTransferData& transfer)
{
    // The old list goes first, as this is called again for each move and drop. Play is added
    // first, which puts it ahead wherever the first fitting action is taken without a menu.
    transfer.ClearActions();
    transfer.AddAction(kDropActionPlay, DROPEFFECT_MOVE);
    // The third argument is only the label to show; the action is still recognised by
    // kDropActionAdd, so the product name and translation can vary freely.
    transfer.AddAction(kDropActionAdd, DROPEFFECT_COPY,
                       Translate(u"Add to ") + GetProductText(kAddToProductTextId, true));
    transfer.AddAction(kDropActionImport, DROPEFFECT_LINK);
    return 1;
}
