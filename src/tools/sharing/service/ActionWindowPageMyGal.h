#pragma once
// CActionWindowPageMyGal: the action-window page "Share to Web" (page kind "MyGal"): the user
// drops pictures (and up to three audio or video files) on it, names the gallery and creates
// it on the gallery service. Create checks the account (asking for it with the login dialog
// unless the password is remembered), starts the tools core's gallery helper and shows its
// status until it finishes; Cancel stops it. The page then closes.
// Rulings:
// - A hand-over without a chosen action (Send To) counts as "Copy".
// - A playlist source fills the name and subtitle from the playlist when the list is empty.
// Thread: the UI thread.

#include "library/filelists/MediaInfoArray.h"
#include "tools/sharing/service/MyGalSettings.h"
#include "ui/main/actionwindow/ActionWindowPageInterface.h"
#include "ui/main/jobpages/StartPageParts.h"

class CSkinButtonItem;
class CSkinTextItem;
class MyGalHelper;

inline constexpr char16_t kMyGalPageName[] = u"MyGal";

class CActionWindowPageMyGal : public CActionWindowPageBase {
public:
    enum EControl { IdMakePublic = 600, IdTitle = 601, IdSubtitle = 602 };

    CActionWindowPageMyGal(CActionWindowPane& pane, const CWString& strParameter);
    ~CActionWindowPageMyGal() override;

    const char* GetTypeName() const override { return "CActionWindowPageMyGal"; }
    HWND Create(const VXWndRef& refParent) override;
    bool Destroy() override;
    int Update(int nReason) override;
    int GetPreferredHeight() override;
    int IsScrollable() override { return 0; }
    void GetTitle(CWString& strTitle) override;
    int GetIconSize() override { return 32; }
    int GetViewKind() override { return 21; }
    int Drop(CTransferData& drop) override;

    // The button: Create while idle, Cancel while busy.
    void OnButton();
    void OnOptions();
    // 1 when a gallery helper was obtained (the page is busy then).
    int CreateGallery();
    void CancelGallery();

    bool IsBusy() const { return m_bBusy; }
    const CMediaInfoArray& GetFiles() const { return m_files; }
    CMyGalSettings& GetSettings() { return m_settings; }
    CWString GetStatusLine() const;
    CWString GetButtonText() const;
    HWND GetControl(EControl eId) const;

    void LayoutChildren(VXLayoutRect& area) override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void OnCommand(UINT nId) override;

private:
    void RefreshItems();
    void SetBusyLayout();
    int TextHeight() const;
    MyGalHelper* GetHelper(bool bCreate) const;
    void ReleaseHelper();

    CMediaInfoArray m_files;
    CMyGalSettings m_settings;
    bool m_bBusy = false;
    bool m_bFirstPaint = true;
    CWString m_strStatus;
    CDropPicture m_dropPicture;
    VXRect m_rcDrop;
    CSkinTextItem* m_pStatus = nullptr;
    CSkinTextItem* m_pNameLabel = nullptr;
    CSkinTextItem* m_pSubtitleLabel = nullptr;
    CSkinTextItem* m_pOptions = nullptr;
    CSkinButtonItem* m_pButton = nullptr;
    VXWndRef m_title;
    VXWndRef m_subtitle;
    VXWndRef m_makePublic;
};

// The action window's page factory knows the "MyGal" page by this name.
using CWebGalleryPage = CActionWindowPageMyGal;
