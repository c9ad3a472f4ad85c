#pragma once
// CActionWindowPageProgressHH: the "Handheld\<device>" pane's page while files go to the
// device ("Progress"). It polls the device's transfer every second: the percent in its
// caption, the time left and the rate in its status line; once the transfer is gone it says
// "Finished" and offers "Eject" when the device can be ejected. Its button asks the device to
// cancel the transfer, or closes the finished page. A page for a device the program does not
// know is not made.
// Thread: the UI thread.

#include "ui/main/jobpages/ProgressPage.h"

inline constexpr const char16_t* kHandheldProgressParameter = u"Progress";

class CActionWindowPageProgressHH : public CJobProgressPage {
public:
    static constexpr UINT_PTR kPollTimer = 1;
    static constexpr UINT kPollMs = 1000;

    CActionWindowPageProgressHH(CActionWindowPane& pane, const CWString& strDeviceKey);

    const char* GetTypeName() const override { return "CActionWindowPageProgressHH"; }
    bool IsFinished() const { return m_bFinished; }

    HWND Create(const VXWndRef& refParent) override;
    bool Destroy() override;
    int Update(int nReason) override;
    int GetPreferredHeight() override;
    void GetTitle(CWString& strTitle) override { strTitle = m_strCaption; }
    int GetViewKind() override;
    int ConfirmClose() override { return m_bFinished ? 1 : 0; }
    int IsValid() override;

    void LayoutChildren(VXLayoutRect& area) override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;
    // The poll: the transfer's state into the bar, the caption and the status line.
    void Poll();

protected:
    void OnTimer(UINT_PTR nId) override;

private:
    bool DeviceExists() const;

    CWString m_strDeviceKey;
    bool m_bStarted = false;
    bool m_bFinished = false;
};

// The page's key of a pane name "Handheld\<device>": the text after the last backslash.
CWString HandheldDeviceKey(const CWString& strPaneName);
