#pragma once
// CExplorerView: the view of an explorer place (a folder of the computer) or of a disc: its
// media files in a file list, under the place's header; a folder's view also has a mode row
// whose spin button and drop-down choose how the folder is read (the explorer mode: the folder
// alone or with its subfolders, with or without data files). A mode change applies to every explorer view and
// reloads the list.
// CExplorerListCtrl: the explorer view's file list; it refuses files dragged from itself with
// "Copy" (a file cannot be copied onto its own folder).
// Thread: the UI thread.

#include <memory>

#include "ui/main/views/FileView.h"
#include "ui/main/views/ViewContainerWnd.h"

class CViewHeaderWnd;
class VXComboBox;

inline constexpr const char16_t* kExplorerListPane = u"Explorer View - List";
inline constexpr const char16_t* kExplorerModePane = u"Explorer View - Mode";
inline constexpr const char16_t* kExplorerSpinPane = u"Explorer View - Mode Spin";
inline constexpr const char16_t* kExplorerHeaderPane = u"Explorer View - Header";
inline constexpr int kExplorerSpinId = 203;
inline constexpr int kExplorerModeId = 204;

class CExplorerListCtrl : public CFileViewListCtrl {
public:
    using CFileViewListCtrl::CFileViewListCtrl;
    const char* GetTypeName() const override { return "CExplorerListCtrl"; }
    // Whether a drop of files from that list with that effect is refused (see above).
    bool RefusesDrop(uint64_t nSourceList, DWORD nEffect) const;
    HRESULT DropData(IDataObject* pData, DWORD nKeys, POINT ptClient, DWORD nEffect) override;
};

class CExplorerView : public CHVViewContainerWnd {
public:
    CExplorerView();
    ~CExplorerView() override;

    CExplorerListCtrl* GetList() const { return m_spList.get(); }
    VXComboBox* GetModeBox() const { return m_spMode.get(); }
    HWND GetSpin() const { return m_hSpin; }

    int Initialize(intptr_t nParam) override;
    int DestroyChildren() override;
    int BuildLayout() override;

    // The spin's step: the mode moves against the delta, within 0..3; the view reloads.
    void OnSpin(int nDelta);
    // A mode chosen in the drop-down; the view reloads.
    void OnModeChosen(int nMode);

protected:
    void OnNotify(UINT_PTR nIdFrom, UINT nCode, NMHDR* pHeader, LRESULT* pResult) override;

private:
    void ApplyMode(int nMode);

    VXWndPtr<CExplorerListCtrl> m_spList;
    std::unique_ptr<CViewHeaderWnd> m_spHeader;
    VXWndPtr<VXComboBox> m_spMode;
    HWND m_hSpin = nullptr;
    bool m_bApplying = false;
};
