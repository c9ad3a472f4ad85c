/*
 * Builds the window for a folder or disc place: a file list, a header tied to that list and, for
 * folders, a spin button and drop-down for the explorer mode. Initialize creates the children,
 * BuildLayout arranges whichever of them exist, and DestroyChildren takes them down. Both mode
 * controls end in ApplyMode, which stores the shared mode, brings the drop-down in line and sends
 * the command that updates the views.
 */
#include "ui/main/explorer/ExplorerView.h"

#include <algorithm>

#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/controls/UpDown.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "ui/framework/controls/ComboBox.h"
#include "ui/framework/filelist/FileListTransfer.h"
#include "ui/framework/filelist/ViewColumnArray.h"
#include "ui/main/explorer/ExplorerFolders.h"
#include "ui/main/headers/ViewHeaderWnd.h"

namespace {

constexpr int kSpinWidth = 32;
constexpr int kModeRowHeight = 20;

// The wrapper object can outlive its window, so a stored handle alone does not prove that there is
// still something to destroy.
bool IsLive(const VXWnd* pWnd)
{
    return pWnd && pWnd->GetHwnd() && ::IsWindow(pWnd->GetHwnd());
}

} // namespace

// ---- CExplorerListCtrl

bool CExplorerListCtrl::RefusesDrop(uint64_t nSourceList, DWORD nEffect) const
{
    // The source list is identified by its window handle as a number. An effect that allows both
    // copy and move is not refused, only copy without move.
    return nSourceList == reinterpret_cast<uint64_t>(GetHwnd()) && (nEffect & DROPEFFECT_COPY) != 0 &&
           (nEffect & DROPEFFECT_MOVE) == 0;
}

HRESULT CExplorerListCtrl::DropData(IDataObject* pData, DWORD nKeys, POINT ptClient, DWORD nEffect)
{
    SFileListTransfer transfer;
    // Data that cannot be read as a file list goes on to the base class, as does a drop from
    // another list.
    if (ReadFileListData(pData, transfer) && RefusesDrop(transfer.m_nSourceList, nEffect))
        return S_FALSE;
    return CFileViewListCtrl::DropData(pData, nKeys, ptClient, nEffect);
}

// ---- CExplorerView

CExplorerView::CExplorerView() = default;

CExplorerView::~CExplorerView()
{
    // The header was created with a pointer to the list, so it is released before the list.
    m_spHeader.reset();
    m_spMode.reset();
    m_spList.reset();
}

int CExplorerView::Initialize(intptr_t)
{
    CHVViewInfo* pViewInfo = GetViewInfo();
    // Returns 0 before any child exists when the view info is absent or of another kind.
    if (!pViewInfo || (pViewInfo->GetKind() != eViewKindExplorer && pViewInfo->GetKind() != eViewKindDisc))
        return 0;
    const VXWndRef refSelf = VXWndRef::FromHwnd(GetHwnd());
    m_spList = MakeVXWnd<CExplorerListCtrl>(GetHVDB());
    if (!m_spList->Create(refSelf, VXRect()))
        return 0;
    m_spList->SetViewInfo(pViewInfo);
    // The place's view state: its columns, and the file a locate asks the list to select.
    m_spList->KeepListView(MakePlaceListView(*pViewInfo));
    // Without a stored view state the list would have no columns from the place, so the default
    // set is used.
    if (!m_spList->GetListView()) {
        if (const std::unique_ptr<CViewColumnArray> spColumns = MakeDefaultListColumns())
            m_spList->SetColumnSource(spColumns.get());
    }
    m_spList->AttachView(m_spList->GetListView());
    // Comes after the list because the header receives the list's pointer.
    m_spHeader.reset(pViewInfo->CreateHeaderWnd(refSelf, reinterpret_cast<intptr_t>(m_spList.get())));
    // A disc is read whole: only a folder has the mode row.
    if (pViewInfo->GetKind() != eViewKindExplorer)
        return 1;

    // The up-down window class has to be registered before CreateWindowEx can use it.
    RegisterStandardControls();
    m_hSpin = ::CreateWindowExW(0, UPDOWN_CLASSW, u"", WS_CHILD | WS_VISIBLE | UDS_HORZ | UDS_WRAP, 0, 0, kSpinWidth,
                                kModeRowHeight, GetHwnd(),
                                reinterpret_cast<HMENU>(static_cast<intptr_t>(kExplorerSpinId)), nullptr, nullptr);

    m_spMode = MakeVXWnd<VXComboBox>();
    if (VXComboBox::Create(m_spMode.get(), true, kExplorerModeId, false, refSelf)) {
        CWStringArray aTexts;
        // Texts are added in mode order, so an index in the drop-down is the mode number itself.
        for (int nMode = 0; nMode < kExplorerModeCount; ++nMode)
            aTexts.Add(GetExplorerModeText(nMode));
        CWStringArray aSelection;
        aSelection.Add(GetExplorerModeText(GetExplorerMode()));
        m_spMode->SetSelectionText(aSelection[0], &aTexts);
        // Added after the initial selection is set, so filling the box does not count as a choice
        // by the user.
        AddComboHandler(VXWndRef::FromWnd(m_spMode.get()), [this] {
            if (m_spMode)
                OnModeChosen(m_spMode->GetSelectedIndex());
        });
    }
    return 1;
}

// Windows that are still alive are destroyed before their wrappers are released. Members are
// cleared along the way, so a second call finds nothing left to do.
int CExplorerView::DestroyChildren()
{
    if (m_spHeader && IsLive(m_spHeader.get()))
        m_spHeader->Destroy();
    m_spHeader.reset();
    if (m_spList && IsLive(m_spList.get()))
        m_spList->Destroy();
    m_spList.reset();
    if (m_spMode && IsLive(m_spMode.get()))
        m_spMode->Destroy();
    m_spMode.reset();
    if (m_hSpin && ::IsWindow(m_hSpin))
        ::DestroyWindow(m_hSpin);
    m_hSpin = nullptr;
    return 1;
}

int CExplorerView::BuildLayout()
{
    CHVViewContainerWnd::BuildLayout();
    CHVPaneLayout* pLayout = GetPaneLayout();
    if (!pLayout || !m_spList)
        return 1;
    CHVPaneLayout::SPaneSetup setup;
    setup.nBarWidth = 0;
    setup.abCollapsible[0] = setup.abCollapsible[1] = true;
    setup.anPreferred[0] = setup.anPreferred[1] = 1;
    // No spin button means no mode row, as for a disc: the list itself becomes the root pane.
    if (!m_hSpin) {
        pLayout->AddRootPane(kExplorerListPane, m_spList->GetHwnd());
        if (m_spHeader)
            m_spHeader->AttachToLayout(pLayout, kExplorerHeaderPane);
        return 1;
    }
    // The root pane must exist before others are placed against it: the spin comes first, the
    // drop-down to its right, then the list above. The same setup is reused, with its mode and
    // position overwritten for each pane.
    pLayout->AddRootPane(kExplorerSpinPane, m_hSpin);
    if (m_spMode) {
        setup.nMode = 1;
        setup.nFixedPosition = kSpinWidth;
        pLayout->AddPane(CHVPaneLayout::ESide::Right, kExplorerModePane, m_spMode->GetHwnd(), setup);
    }
    setup.nMode = 2;
    setup.nFixedPosition = kModeRowHeight;
    pLayout->AddPane(CHVPaneLayout::ESide::Top, kExplorerListPane, m_spList->GetHwnd(), setup);
    if (m_spHeader)
        m_spHeader->AttachToLayout(pLayout, kExplorerHeaderPane);
    return 1;
}

void CExplorerView::OnNotify(UINT_PTR nIdFrom, UINT nCode, NMHDR* pHeader, LRESULT* pResult)
{
    if (nIdFrom == kExplorerSpinId && nCode == UDN_DELTAPOS && pHeader) {
        // NMUPDOWN begins with the NMHDR, which makes the cast valid for this notification code.
        OnSpin(reinterpret_cast<NMUPDOWN*>(pHeader)->iDelta);
        if (pResult)
            *pResult = 0;
        return;
    }
    CHVViewContainerWnd::OnNotify(nIdFrom, nCode, pHeader, pResult);
}

void CExplorerView::OnSpin(int nDelta)
{
    // A delta of 1 takes mode 2 to 1. At mode 0 it asks for -1, which SetExplorerMode holds at 0.
    ApplyMode(GetExplorerMode() - nDelta);
}

void CExplorerView::OnModeChosen(int nMode)
{
    // A negative index means that nothing is selected.
    if (nMode >= 0)
        ApplyMode(nMode);
}

void CExplorerView::ApplyMode(int nMode)
{
    // Showing the mode in the drop-down reports a choice of it again.
    if (m_bApplying)
        return;
    m_bApplying = true;
    SetExplorerMode(nMode);
    // Compares with the stored mode rather than nMode, since an out-of-range request was clamped;
    // the box then shows the mode in force.
    if (m_spMode && m_spMode->GetSelectedIndex() != GetExplorerMode())
        m_spMode->SelectIndex(GetExplorerMode());
    m_bApplying = false;
    // Sent after the flag is cleared, and also when the mode stayed the same, so a spin at either
    // end still reloads.
    SendHVCommandArgs(HVC_UPDATE_VIEW, kViewUpdateContent);
}
