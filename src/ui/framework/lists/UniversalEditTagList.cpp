#include "ui/framework/lists/UniversalEditTagList.h"

#include "platform/window/Window.h"
#include "ui/framework/HandleMap.h"
#include "ui/framework/kit/UniversalEditValues.h"

namespace {

constexpr DWORD kTagListStyle = WS_CHILD | WS_BORDER | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_REPORT;

} // namespace

HWND VXTagListCtrl::CreateFor(HWND hEditor, UINT nId)
{
    auto* pList = new VXTagListCtrl();
    pList->listViewExStyle = LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT;
    // A click anywhere on a row toggles its tag.
    pList->checkOnClick = 1;
    if (!pList->CreateWithStyle(VXWndRef::FromHwnd(hEditor), kTagListStyle, VXRect(), nId)) {
        VXMessageWnd::DeleteWhenIdle(pList);
        return nullptr;
    }
    pList->m_bOwnedByWindow = true;
    pList->ModifyStyle(0, WS_BORDER);
    pList->InsertColumn(nullptr, 0, 0, -1);
    return pList->GetHwnd();
}

void VXTagListCtrl::OnNcDestroy()
{
    VXListCtrl::OnNcDestroy();
    // The editor keeps only the handle and destroys the window directly (or with itself), so
    // the object goes with its window however that ends.
    if (m_bOwnedByWindow) {
        m_bOwnedByWindow = false;
        DeleteWhenIdle(this);
    }
}

int VXTagListCtrl::FlushChanges()
{
    const bool bChecks = (GetDirtyFlags() & kDirtyChecks) != 0;
    const int nResult = VXListCtrl::FlushChanges();
    const HWND hParent = GetHwnd() ? ::GetParent(GetHwnd()) : nullptr;
    if (bChecks && hParent) {
        if (auto* pFrame = dynamic_cast<VXEditFrame*>(KitObjectFromHandle(hParent)))
            pFrame->SyncEditFromChecks();
    }
    return nResult;
}

void InstallVXTagListFactory()
{
    SVXEditFrameFactories factories = SetVXEditFrameFactories(SVXEditFrameFactories());
    factories.fnTagList = [](HWND hEditor, UINT nId) { return VXTagListCtrl::CreateFor(hEditor, nId); };
    SetVXEditFrameFactories(std::move(factories));
}
