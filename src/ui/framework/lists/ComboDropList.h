#pragma once
// The kit combo box's drop-down (VXComboBox, controls/ComboBox.h).
// VXComboDropList: the list of the open drop-down, a VXListCtrl without header whose one
// column spans it, and that knows the combo box's data. Enter, Tab and Left close it taking the choice (Tab then moves
// the focus on), Esc closes it keeping the earlier choice, Right expands or collapses a row with children, Del deletes
// a history entry, and a click on a row of a single-select list chooses it. VXComboPopup: the open drop-down, the list
// shown as the only item of a kit popup menu at the box; when the menu ends the list's choice becomes the selection
// unless Esc closed it. InstallVXComboDropDown makes every kit combo box open this list (start-up, tests). Thread: the
// UI thread.

#include "ui/framework/controls/ComboBox.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/lists/ListCtrl.h"

class VXComboPopup;

class VXComboDropList : public VXListCtrl {
public:
    // Child, border, and the list styles report, single selection, no header.
    static constexpr DWORD c_dwStyle = 0x40804005;
    static constexpr int c_nMaxHeight = 400;

    VXComboDropList(VXComboData& data, VXComboPopup& popup);
    ~VXComboDropList() override;

    const char* GetTypeName() const override { return "VXComboDropList"; }
    int OnItemClick(VXViewItem* pItem, VXPoint pt) override;

protected:
    void OnKeyDown(UINT nKey, UINT nRepeat, UINT nFlags) override;

private:
    void DeleteFocusedEntry();

    VXComboData& m_data;
    VXComboPopup& m_popup;
};

class VXComboPopup : public VXPopupContentHandler, public IVXComboPopup {
public:
    VXComboPopup();
    ~VXComboPopup() override;

    // ---- IVXComboPopup
    bool Show(VXComboData& data, const VXRect& rcScreen) override;
    void Close() override;

    // ---- The menu's control item
    VXWndRef GetControlWindow() override;
    VXSize GetIdealSize() override;
    void OnPlaced() override;
    void OnClosed() override;

    VXComboDropList* GetList() const { return m_spList.get(); }
    // The texts the list chose: the checked rows, or the first selected row.
    std::vector<CWString> GetChosenTexts() const;

private:
    void DestroyList();

    VXComboData* m_pData = nullptr;
    VXWndPtr<VXComboDropList> m_spList;
    bool m_bCollected = false;
};

void InstallVXComboDropDown();
