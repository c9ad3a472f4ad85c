#pragma once
// The contract between an action-window pane and its page.
// IActionWindowPage: the 29 operations every page answers, in their fixed order; the pane
// calls them only while the page's window exists.
// CActionWindowPageBase: the page window (the kit's page base) with the default answers;
// a page derives from it and overrides what it needs (Update at least).
// Update reasons: 0 shown, expanded or refreshed (also after a drop and the Tools menu); 1 the
// host's file list changed; 2 "update views" (34007) reached the expanded pane.
// Thread: the UI thread.

#include "core/WString.h"
#include "ui/framework/kit/ActionWindowPage.h"

class CActionWindowPane;
class CHVMenu;
class CTransferData;

inline constexpr int kActionPageUpdateShown = 0;
inline constexpr int kActionPageUpdateFiles = 1;
inline constexpr int kActionPageUpdateViews = 2;

class IActionWindowPage {
public:
    virtual ~IActionWindowPage() = default;
    virtual HWND Create(const VXWndRef& refParent) = 0;
    virtual bool Destroy() = 0;
    virtual int Update(int nReason) = 0;
    virtual int SaveChanges() = 0;
    virtual int Start() = 0;
    virtual int QueryValue(int nFirst, int nSecond, int nThird, CWString& strText) = 0;
    virtual int AllowContextMenu() = 0;
    virtual int FillMenu(CHVMenu& menu) = 0;
    virtual int GetPreferredHeight() = 0;
    virtual int IsScrollable() = 0;
    virtual void GetTitle(CWString& strTitle) = 0;
    virtual int GetIconSize() = 0;
    virtual int DescribeDrop(CTransferData& drop) = 0;
    virtual int Drop(CTransferData& drop) = 0;
    virtual int GetViewKind() = 0;
    virtual int ConfirmClose() = 0;
    virtual int HasTools() = 0;
    virtual int CanClose() = 0;
    virtual int CanGoBack() = 0;
    virtual int GoBack() = 0;
    virtual int OnExpanded() = 0;
    virtual void OnGeneralChange() = 0;
    virtual int IsValid() = 0;
    virtual int SetParameter(const CWString& strParameter) = 0;
    virtual int CanChangeFiles() = 0;
    virtual int IsKeptKey(const MSG* pMsg) = 0;
    virtual int OnMessage(MSG* pMsg) = 0;
    virtual void RequestClose() = 0;
};

class CActionWindowPageBase : public CActionWindowPage, public IActionWindowPage {
public:
    explicit CActionWindowPageBase(CActionWindowPane& pane);

    const char* GetTypeName() const override { return "CActionWindowPageBase"; }
    CActionWindowPane& GetPane() const { return m_pane; }
    // The page window exists.
    bool HasWindow() const { return pageWindow != nullptr && IsWindow(); }

    HWND Create(const VXWndRef& refParent) override { return CActionWindowPage::Create(refParent); }
    bool Destroy() override { return CActionWindowPage::Destroy(); }
    int SaveChanges() override { return 0; }
    int Start() override { return 0; }
    int QueryValue(int nFirst, int nSecond, int nThird, CWString& strText) override;
    int AllowContextMenu() override { return 1; }
    int FillMenu(CHVMenu& /*menu*/) override { return 0; }
    int GetPreferredHeight() override { return 0; }
    int IsScrollable() override { return 1; }
    void GetTitle(CWString& strTitle) override { strTitle.Empty(); }
    int GetIconSize() override { return 16; }
    // The offered actions become the single "Copy".
    int DescribeDrop(CTransferData& drop) override;
    int Drop(CTransferData& /*drop*/) override { return 0; }
    int GetViewKind() override { return -1; }
    int ConfirmClose() override { return 1; }
    int HasTools() override { return 0; }
    int CanClose() override { return 1; }
    int CanGoBack() override { return 0; }
    int GoBack() override { return 0; }
    int OnExpanded() override { return 0; }
    void OnGeneralChange() override {}
    int IsValid() override { return 1; }
    int SetParameter(const CWString& /*strParameter*/) override { return 1; }
    int CanChangeFiles() override { return 1; }
    int IsKeptKey(const MSG* pMsg) override { return WantsDialogKey(pMsg); }
    int OnMessage(MSG* pMsg) override { return PreTranslateByOwner(pMsg); }
    void RequestClose() override { CActionWindowPage::RequestClose(); }

private:
    CActionWindowPane& m_pane;
};
