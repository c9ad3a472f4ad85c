#pragma once
// COptionsDlg: the modal Options dialog: a search box at the top, the page list at the left
// (COptionsPageList) and the current page at the right, with OK, Cancel and Help. A page is
// made when it is first shown or searched (VXOptionsPageInfo::GetDialog asks the page
// creator). On OK every page that has a window is asked, in list order, to save
// (WM_OPTIONS_PAGE_SAVE); the first that refuses becomes the current page and the dialog
// stays open, the pages after it unasked. On Cancel every page with a window is told
// (WM_COMMAND IDCANCEL) and the dialog closes. OK and Cancel commands that a page itself sends
// (an embedded dialog's default button) are forwarded to the dialog through a subclassed
// window procedure, so they pass the same close handling.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "ui/framework/ItemView.h"
#include "ui/framework/kit/FrameDlg.h"
#include "ui/framework/lists/ListCtrl.h"

class COptionsDlg;
class CPropertiesPageWnd;
class IOptionsPageSearch;
class VXOptionsPageInfo;

inline constexpr int kOptionsMinWidth = 280;
inline constexpr int kOptionsMinHeight = 367;
inline constexpr int kOptionsListWidth = 145;
inline constexpr int kOptionsListGap = 12;
inline constexpr int kOptionsSearchGap = 8;
inline constexpr int kOptionsIconSize = 20;
inline constexpr uint32_t kOptionsItemHidden = kItemNoRow;

// What makes the page objects; the dialog owns none of them.
class IOptionsPageCreator {
public:
    virtual ~IOptionsPageCreator() = default;
    // Makes the page object of the info's create id and stores it in the info.
    virtual int CreatePage(COptionsDlg& dialog, VXOptionsPageInfo& info) = 0;
};

class VXOptionsPageInfo {
public:
    VXOptionsPageInfo(COptionsDlg* pOwner, int nPageId, int nCreateId, const CWString& strName, int nIcon);

    // The page's window, made (with its page object) when bCreate; empty when there is none.
    VXWndRef GetDialog(bool bCreate);
    bool HasWindow() const;

    COptionsDlg* owner;
    // A dialog-template page (a class-library dialog), or null for a kit page.
    VXWndRef templateWindow;
    CPropertiesPageWnd* pageWindow = nullptr;
    int pageId;
    int createId;
    CWString name;
    int icon;
    VXSize pageSize{0, 0};
    IOptionsPageSearch* search = nullptr;
};

// One page's row in the list: the page name, its icon and its index in the dialog's page
// infos. A hidden row has no height. A row of the list's own kind, made in its item memory.
class COptionsPageListItem final : public VXListRowItem {
public:
    COptionsPageListItem(VXItemView* pView, const VXOptionsPageInfo& info, int nPageIndex);
    int GetPageIndex() const { return static_cast<int>(m_nData); }
    void SetPageHidden(bool bHidden);
    bool IsPageHidden() const { return HasFlag(kOptionsItemHidden); }
};

class COptionsPageList : public VXListCtrl {
public:
    explicit COptionsPageList(COptionsDlg* pDialog) : m_pDialog(pDialog) {}
    const char* GetTypeName() const override { return "COptionsPageList"; }
    int OnSelectionChanged() override;
    // The page's icon beside its name.
    int FillCellInfo(VXListCellInfo& info) override;
    // Appends the row of the page at that index of the dialog's page infos.
    COptionsPageListItem* AddPageItem(const VXOptionsPageInfo& info, int nPageIndex);
    // The item of the page index; null when there is none.
    COptionsPageListItem* FindPageItem(int nIndex) const;
    void SetPageItemHidden(int nIndex, bool bHidden);
    bool IsPageItemHidden(int nIndex) const;

private:
    COptionsDlg* m_pDialog;
};

class COptionsDlg : public VXFrameDlg {
public:
    COptionsDlg(const CWString& strCaption, int nInitialIndex, const VXWndRef& refOwner);
    ~COptionsDlg() override;
    const char* GetTypeName() const override { return "COptionsDlg"; }

    void AddPage(int nPageId, int nCreateId, const CWString& strName, int nIcon);
    // 1 OK, 2 Cancel, -1 when the window could not be made; the page infos go afterwards.
    int RunModal(int nMinWidth, int nMinHeight);
    void SelectPage(int nIndex, bool bSizeOnly);
    VXWndRef GetPageWindow(int nIndex, bool bCreate);
    VXWndRef GetCurrentPageWindow(bool bCreate) { return GetPageWindow(m_nCurrent, bCreate); }
    int GetCurrentPageIndex() const { return m_nCurrent; }
    int GetPageCount() const { return static_cast<int>(m_aPages.size()); }
    VXOptionsPageInfo* GetPageInfo(int nIndex) const;
    // Runs the search over every page (making them all) as the search box would.
    void ApplySearch(const CWString& strText);

    // The page the window opens on; before it is made.
    void SetInitialIndex(int nIndex) { m_nCurrent = nIndex; }
    void SetPageCreator(IOptionsPageCreator* pCreator) { m_pCreator = pCreator; }
    IOptionsPageCreator* GetPageCreator() const { return m_pCreator; }
    void EnableSearch(bool bEnable) { m_bSearch = bEnable; }
    void SetResizable(bool bResizable) { m_bResizable = bResizable; }
    void SetPlacementName(const CWString& strName) { m_strPlacement = strName; }
    void SetPageImages(HIMAGELIST hImages) { m_hImages = hImages; }
    COptionsPageList* GetPageList() const { return m_pList; }
    // Page OK and Cancel commands go to the dialog from now on.
    void SubclassPageWindow(HWND hPage);

    // ---- Frame
    bool HasHelpButton() override { return true; }
    bool IsResizable() override { return m_bResizable; }
    VXSize GetMinTrackSize() override { return idealSize; }
    CWString GetTitle() override { return m_strTitle; }
    CWString GetPlacementName() override { return m_strPlacement; }
    void InitDialog() override;
    void LayoutFrame(VXLayoutRect& area) override;
    void OnOK() override;
    void OnCancel() override;
    void OnHelp() override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

private:
    // OK (1) or Cancel (2): asks or tells the shown pages; true when the dialog closed.
    bool HandleClose(int nId);
    void UpdateSize(bool bSizeOnly);
    VXRect GetPageRect();

    std::vector<std::unique_ptr<VXOptionsPageInfo>> m_aPages;
    VXSize m_sizeMin{300, 250};
    VXWndRef m_refSearch;
    COptionsPageList* m_pList = nullptr; // a child the dialog owns
    CWString m_strTitle;
    int m_nCurrent;
    VXWndRef m_refOwner;
    IOptionsPageCreator* m_pCreator = nullptr;
    bool m_bSearch = false;
    bool m_bResizable = false;
    CWString m_strPlacement;
    HIMAGELIST m_hImages = nullptr;
    bool m_bClosing = false;
    bool m_bSelecting = false;
};

// The 20 x 20 page icons ("Options" pictures), one per icon index; the caller destroys it.
HIMAGELIST CreateOptionsPageImages();
