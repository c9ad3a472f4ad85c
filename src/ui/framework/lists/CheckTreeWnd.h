#pragma once
// CCheckTreeWnd: a report control showing a tree with tick boxes whose states the derived
// tree keeps. A click on an item's tick box, and the item view's walk over a header's
// children, become OnItemCheckChanged; the derived tree answers the states through
// GetItemCheck, fills the items and may finish each refill in OnAfterFill.
// Thread: the UI thread.

#include "ui/framework/lists/ReportCtrl.h"

class CCheckTreeWnd : public VXReportCtrl {
public:
    const char* GetTypeName() const override { return "CCheckTreeWnd"; }

    // A tick changed by the user (or by a header's walk, for each child). 1.
    virtual int OnItemCheckChanged(VXViewItem* pItem, bool bTicked) = 0;

    int Refill() override;
    int OnItemClick(VXViewItem* pItem, VXPoint pt) override;
    void SetItemCheck(VXViewItem* pItem, int nState) override;

protected:
    // After the items are filled and restored, before the refill reports.
    virtual void OnAfterFill() {}
    // Filled again with the items that were open left open, without OnAfterFill.
    void RefillKeepingExpansion();
};
