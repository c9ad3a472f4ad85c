#pragma once
// CCustomizeHVBarDlg: the modal "Customize Toolbar" dialog over the visible customisable
// toolbars: choose a toolbar, add entries from the catalogue, remove and reorder them, switch
// the text labels, reset to the defaults; every change is applied at once (CToolbarCustomizer).
// Thread: the UI thread.

#include <vector>

#include "platform/afx/Dialog.h"
#include "platform/gdi/ImageList.h"
#include "ui/main/mainbar/ToolbarCustomizer.h"

inline constexpr UINT kCustomizeToolbarDlgId = 642;
inline constexpr int kCustomizeToolbarListId = 1673;
inline constexpr int kCustomizeResetId = 1800;
inline constexpr int kCustomizeSeparatorId = 1822;
inline constexpr int kCustomizeAvailableId = 1795;
inline constexpr int kCustomizeCurrentId = 1796;
inline constexpr int kCustomizeAddId = 5;
inline constexpr int kCustomizeRemoveId = 1797;
inline constexpr int kCustomizeMoveUpId = 3;
inline constexpr int kCustomizeMoveDownId = 4;
inline constexpr int kCustomizeTextOptionsId = 1000;

class CCustomizeHVBarDlg : public CDialog {
public:
    CCustomizeHVBarDlg(std::vector<VXToolbarWnd*> aToolbars, const CWString& strCurrentName,
                       CWnd* pParentWnd = nullptr);
    ~CCustomizeHVBarDlg() override;
    CCustomizeHVBarDlg(const CCustomizeHVBarDlg&) = delete;
    CCustomizeHVBarDlg& operator=(const CCustomizeHVBarDlg&) = delete;

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    CToolbarCustomizer& GetCustomizer() { return m_customizer; }

private:
    void SelectToolbar(int nIndex);
    void FillList(int nId, const std::vector<SCustomizeLine>& aLines);
    int GetSelectedLine(int nId) const;
    void SelectLine(int nId, int nLine);
    int GetTextMode() const;
    bool HasSelection(int nId) const;
    void AddEntry();
    void RemoveEntry();
    void MoveEntry(int nStep);

    // Both lists draw their icons from the selected toolbar's strip.
    void SetIconImages();

    CToolbarCustomizer m_customizer;
    bool m_bInitialised = false;
    HIMAGELIST m_hIcons = nullptr;
};
