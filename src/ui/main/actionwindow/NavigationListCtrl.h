#pragma once
// CNavigationListCtrl: the list of the navigation page. A click on an entry activates it
// (plain text entries only select), and media files dragged onto an entry go to that entry's
// destination: the burn queue, a device, a new playlist, the converter and so on.
// Thread: the UI thread.

#include <vector>

#include "ui/framework/lists/ListCtrl.h"
#include "ui/main/drop/DropTargetHost.h"

class CActionWindowPageNav;
struct SNavigationDisplay;

class CNavigationListCtrl : public VXListCtrl, public CDropTargetHost {
public:
    explicit CNavigationListCtrl(CActionWindowPageNav& page);

    const char* GetTypeName() const override { return "CNavigationListCtrl"; }
    // A report list with one column and no header, taking drops.
    bool CreateList(const VXWndRef& refParent);
    void Fill(const std::vector<SNavigationDisplay>& aDisplays);
    void ShowIcons(bool bShow);
    void ApplyColours();
    void ApplyListFont();
    // The height that shows every entry.
    int GetIdealHeight();
    // The entry index under a point of the list's client area; -1 when none.
    int IndexAt(VXPoint pt);
    // The drop rules: 1 when the entry under the drop point takes the files.
    int DropOnEntry(CTransferData& drop);

    int OnItemClick(VXViewItem* pItem, VXPoint pt) override;
    int OnItemActivate(VXViewItem* pItem, VXPoint pt) override;
    void OnSysColorChange() override;
    // CDropTargetHost
    int FillTransferChoices(CTransferData& transfer) override;
    int ExecuteTransfer(CTransferData& transfer) override;

protected:
    void OnSize(UINT nType, int cx, int cy) override;

private:
    // The click rule of both click notices: 1 when the entry was activated.
    int ActivateAt(VXPoint pt);

    CActionWindowPageNav& m_page;
};
