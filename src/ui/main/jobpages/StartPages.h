#pragma once
// The start pages of a burn and of a device transfer: a big action button, a drop picture
// that takes files into the target's queue, "Details" (the target's view), "Options" and a
// status line. CActionWindowPageStartBurner ("Burner" with "Drive: " and the drive) burns the
// drive's queue: "Burn" (or "Test") checks the queue, opens the burn progress page and closes
// itself; a burn that waits for downloads retries when they are done (34036).
// CActionWindowPageStartHH ("Handheld\<device>") transfers the device's queue: "Transfer" (or
// "Sync") asks the device once until the device took the request (34058), or at once again
// when the request failed. A device that is busy gets its progress page instead.
// Thread: the UI thread.

#include "ui/main/jobpages/ProgressPage.h"
#include "ui/main/jobpages/StartPageParts.h"

inline constexpr const char16_t* kBurnerDrivePrefix = u"Drive: ";
inline constexpr int kNotifyBurnRetry = 34036;

class CActionWindowPageStartBurner : public CActionWindowPageBase {
public:
    CActionWindowPageStartBurner(CActionWindowPane& pane, const CWString& strDrive);

    const char* GetTypeName() const override { return "CActionWindowPageStartBurner"; }
    const CWString& GetDrive() const { return m_strDrive; }
    CSkinTextItem* GetStatusItem() const { return m_pStatus; }
    CSkinButtonItem* GetButton() const { return m_pButton; }
    CSkinTextItem* GetOptionsItem() const { return m_pOptions; }
    CSkinTextItem* GetDetailsItem() const { return m_pDetails; }
    bool IsWaitingForDownloads() const { return m_bWaitingForDownloads; }
    // As the button does.
    void Burn();

    HWND Create(const VXWndRef& refParent) override;
    int Update(int nReason) override;
    int GetPreferredHeight() override;
    void GetTitle(CWString& strTitle) override;
    int GetIconSize() override { return 32; }
    int Drop(CTransferData& drop) override;
    int GetViewKind() override;
    int ConfirmClose() override;
    int FillMenu(CHVMenu& menu) override;

    // The items from the queue: the status text, the button's state and word.
    void RefreshState();
    void LayoutChildren(VXLayoutRect& area) override;
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;
    const VXRect& GetDropRect() const { return m_rcDrop; }

private:
    bool HasQueuedFiles() const;
    bool StartBurn();

    CWString m_strDrive;
    // Off while the menu of the "Options" link shows: that menu leaves "Details" out.
    bool m_bMenuFromOptions = true;
    bool m_bBurnStarting = false;
    bool m_bWaitingForDownloads = false;
    CSkinTextItem* m_pStatus = nullptr;
    CSkinButtonItem* m_pButton = nullptr;
    CSkinTextItem* m_pDetails = nullptr;
    CSkinTextItem* m_pOptions = nullptr;
    VXRect m_rcDrop;
    CDropPicture m_dropPicture;
};

class CActionWindowPageStartHH : public CActionWindowPageBase {
public:
    CActionWindowPageStartHH(CActionWindowPane& pane, const CWString& strDeviceKey);

    const char* GetTypeName() const override { return "CActionWindowPageStartHH"; }
    CSkinTextItem* GetStatusItem() const { return m_pStatus; }
    CSkinButtonItem* GetButton() const { return m_pButton; }
    CSkinTextItem* GetOptionsItem() const { return m_pOptions; }
    CSkinTextItem* GetDetailsItem() const { return m_pDetails; }
    const VXRect& GetDropRect() const { return m_rcDrop; }
    bool IsUploadStarting() const { return m_bUploadStarting; }
    const CWString& GetDeviceKey() const { return m_strDeviceKey; }
    // As the button does.
    void Transfer();

    HWND Create(const VXWndRef& refParent) override;
    int Update(int nReason) override;
    int GetPreferredHeight() override { return 94; }
    void GetTitle(CWString& strTitle) override;
    int GetIconSize() override { return 32; }
    int Drop(CTransferData& drop) override;
    int GetViewKind() override;
    int ConfirmClose() override;
    int IsValid() override;
    int FillMenu(CHVMenu& menu) override;

    void RefreshState();
    void LayoutChildren(VXLayoutRect& area) override;
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;

private:
    bool DeviceExists() const;

    CWString m_strDeviceKey;
    bool m_bUploadStarting = false;
    CSkinButtonItem* m_pButton = nullptr;
    CSkinTextItem* m_pStatus = nullptr;
    CSkinTextItem* m_pDetails = nullptr;
    CSkinTextItem* m_pOptions = nullptr;
    VXRect m_rcDrop;
    CDropPicture m_dropPicture;
};
