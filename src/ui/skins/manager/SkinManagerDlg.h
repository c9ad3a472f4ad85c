#pragma once
// The "Skin Manager" dialog (Tools > Skin Manager): the installed skins of both kinds on the
// tabs "Standard" and "Mini", the selected skin's preview, author and about text, and the buttons that
// apply, delete and install skins. Applying posts the apply-skin command (33012) with the kind.
// Opened by the command it is one modeless window, held by the tools core until it closes.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "app/core/Tools.h"
#include "platform/afx/Dialog.h"
#include "ui/framework/kit/ImageWnd.h"
#include "ui/skins/manager/SkinManagerModel.h"

class CHyperLink;

inline constexpr UINT kSkinManagerDlgId = 293;

class CSkinManagerDlg final : public CDialog, public CHVModelessTool {
public:
    explicit CSkinManagerDlg(CWnd* pParentWnd = nullptr);
    ~CSkinManagerDlg() override;

    bool CreateModeless(CWnd* pParent);
    HWND GetSafeHwnd() const override { return m_hWnd; }

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    // The kind of the tab shown (0 standard, 1 mini).
    int GetKind() const { return m_nKind; }
    const std::vector<SSkinRow>& GetRows() const { return m_aRows; }
    // The picture of the selected skin ("TheSkin" in its folder); null before the dialog exists.
    const VXImageWnd* GetPreview() const { return m_spPreview.get(); }
    void SelectTab(int nKind);
    void SelectRow(int nRow);
    void ApplySelected();
    void DeleteSelected();
    void InstallPackage(const CWString& strPackage);
    // The selected skin's web site or e-mail address; empty (and the link off) without one.
    CWString GetContactAddress() const;
    // The product's page of skins to download.
    CWString GetDownloadAddress() const;
    // Opens the selected skin's web site, or writes to its author.
    void ContactAuthor();

protected:
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;

private:
    void CreatePreview();
    void CreateLinks();
    void SetWindowIcons();
    void FillList();
    void ShowDetails();
    int SelectedRow() const;

    int m_nKind = 0;
    std::vector<SSkinRow> m_aRows;
    std::unique_ptr<VXImageWnd> m_spPreview;
    std::unique_ptr<CHyperLink> m_spContactLink;
    std::unique_ptr<CHyperLink> m_spDownloadLink;
    HICON m_ahIcons[2] = {};
    bool m_bModeless = false;
};
