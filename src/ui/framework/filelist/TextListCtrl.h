#pragma once
// VXTextListCtrl: a list of plain text rows for dialogs and side panels. A row is added from
// one text (counted tokens, or a separated text), one row's second column can be changed in
// place, and activating a row toggles its check box when the list shows them.
// Thread: the UI thread.

#include "core/WStringArray.h"
#include "ui/framework/filelist/ViewListCtrl.h"

enum class ETextListRelayout { No, Yes };

class VXTextListCtrl : public VXViewListCtrl {
public:
    const char* GetTypeName() const override { return "VXTextListCtrl"; }

    // The text's columns: counted tokens "(3:abc)(2:de)" one by one, else the whole text when
    // the separator is empty, else its parts between separators. The new item, null when none.
    VXViewItem* AddRow(const CWString& strText, VXItemData nData, const CWString& strSeparator,
                       ETextListRelayout eRelayout, int nPosition = -1);
    // Position -1: after the last row.
    VXViewItem* InsertRow(VXItemData nData, const CWStringArray& aColumns, ETextListRelayout eRelayout,
                          int nPosition = -1);
    void Refresh(bool bScrollToTop);
    // Sets the second column of the row; 0 when no row has that index.
    int SetRowText(int nIndex, const CWString& strText);

    int OnItemActivate(VXViewItem* pItem, VXPoint pt) override;

private:
    void Relayout();
};
