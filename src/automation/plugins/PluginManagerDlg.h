#pragma once
// CPluginManagerDlg ("Plug-in Manager", Tools > "Plug-in Manager..."): every installed
// plug-in, and every store, by category in a tree; a plug-in's page or a category's
// explanation to its right; "Add Plug-in" installs a plug-in library ("*.so") the user picks, "Uninstall" removes the
// selected one (system plug-ins stay). The tools core holds the one modeless instance; the
// window deletes it when it closes.
// Thread: the UI thread.

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "app/core/Tools.h"
#include "core/WString.h"
#include "platform/afx/Dialog.h"
#include "platform/base/WinTypes.h"
#include "platform/controls/TreeView.h"
#include "ui/framework/lists/ExtendedTreeCtrl.h"

class CPluginPage;

inline constexpr UINT kPluginManagerDlgId = 303;
inline constexpr int kPluginTreeId = 1258;
inline constexpr int kPluginUninstallId = 1242;
inline constexpr int kPluginAddId = 1122;
inline constexpr int kPluginHelpId = 9;
inline constexpr int kPluginDownloadLinkId = 1334;
inline constexpr int kPluginManagerHelpTopic = 28;
inline constexpr int kEncoderConfiguredNotification = 34076;
inline constexpr char16_t kLastPluginFolderSetting[] = u"Directory - Last Open Plugin";

// The panel a category root shows: its title, one and a half times the dialog's font and bold,
// over what the category's plug-ins do.
class CPluginCategoryPanel {
public:
    CPluginCategoryPanel() = default;
    ~CPluginCategoryPanel();
    CPluginCategoryPanel(const CPluginCategoryPanel&) = delete;
    CPluginCategoryPanel& operator=(const CPluginCategoryPanel&) = delete;

    // A hidden child of the manager at the rectangle; false when it could not be made.
    bool Create(HWND hManager, const RECT& rc, const CWString& strTitle, const CWString& strBody);
    HWND GetHwnd() const { return m_hWnd; }
    HWND GetTitle() const { return m_hTitle; }
    HWND GetBody() const { return m_hBody; }

private:
    HWND m_hWnd = nullptr;
    HWND m_hTitle = nullptr;
    HWND m_hBody = nullptr;
    HFONT m_hTitleFont = nullptr;
};

class CPluginManagerDlg final : public CDialog, public CHVModelessTool {
public:
    CPluginManagerDlg();
    ~CPluginManagerDlg() override;

    bool CreateModeless(CWnd* pParent);
    HWND GetSafeHwnd() const override { return m_hWnd; }

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    bool OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult) override;
    void OnOK() override;
    void OnCancel() override;

    void FillTree();
    // The first child of the parent (the top level when null) of that text, any case.
    HTREEITEM FindChildItem(HTREEITEM hParent, const CWString& strName) const;
    void AddPluginItem(const CWString& strName, const CWString& strCategory, int nImage);
    void SetActivePluginImages(const CWString& strActive, bool bActive);
    CWString GetItemText(HTREEITEM hItem) const;
    HTREEITEM GetParentItem(HTREEITEM hItem) const;
    // The page or category panel shown now.
    CPluginPage* GetPage() const { return m_spPage.get(); }
    const CPluginCategoryPanel* GetPanel() const { return m_spPanel.get(); }

    void OnAddPlugin();
    void OnUninstall();

protected:
    void PostNcDestroy() override;

private:
    HWND Tree() const;
    HTREEITEM InsertItem(HTREEITEM hParent, const CWString& strText, int nImage, HTREEITEM hAfter = TVI_SORT);
    void InsertPendingItems();
    void AddCategoryPlugins(const CWString& strKey, const CWString& strRoot, int nVersion, bool bMerge, int nImage);
    void AddInputPlugins();
    void AddInterfacePlugins();
    void AddRemotePlugins();
    void AddStores(const CWStringArray& aNames);
    void OnSelChanged(HTREEITEM hItem);
    void DestroyPage();
    void ShowCategoryPanel(const CWString& strCategory, const RECT& rcTree);

    CTreeCtrlEx m_tree;
    std::map<HTREEITEM, std::set<CWString>> m_mapAdded;
    // The roots of this fill by their lower-case text: no scan of the roots per plug-in.
    std::map<CWString, HTREEITEM> m_mapRoots;
    // The plug-ins of a fill wait here, and go in sorted once: no sorted insertion per item.
    std::map<HTREEITEM, std::vector<std::pair<CWString, int>>> m_mapPending;
    std::unique_ptr<CPluginPage> m_spPage;
    std::unique_ptr<CPluginCategoryPanel> m_spPanel;
    bool m_bClosing = false;
};

// The tools core's creator and the opener of Tools > "Plug-in Manager...".
void InstallPluginManager();
