#pragma once
// The "Camera" pane's pages. CActionWindowPageAcquire lists the devices of the image
// acquisition helper in a drop list that follows devices coming and going (a look every
// second), and offers "Acquire" and "Options" once a device is ready.
// CActionWindowPageAcquireProgress ("Progress") starts the acquisition on the helper's own
// thread, shows its status and percent as the helper reports them, asks before a cancel (which
// the helper takes at its next step) and closes itself when the acquisition ended; a scanner
// or the clipboard then gets its start page again for the next image. The pane's Close does
// nothing while it runs.
// Thread: the UI thread.

#include <vector>

#include "ui/main/jobpages/ProgressPage.h"

inline constexpr const char16_t* kCameraPageName = u"Camera";
inline constexpr const char16_t* kAcquireProgressPrefix = u"Progress";

class VXComboBox;

class CActionWindowPageAcquire : public CActionWindowPageBase {
public:
    static constexpr UINT_PTR kWatchTimer = 1;
    static constexpr UINT kWatchMs = 1000;

    CActionWindowPageAcquire(CActionWindowPane& pane, const CWString& strDeviceName);

    const char* GetTypeName() const override { return "CActionWindowPageAcquire"; }
    CSkinButtonItem* GetAcquireButton() const { return m_pAcquire; }
    CSkinTextItem* GetOptionsItem() const { return m_pOptions; }
    VXComboBox* GetDeviceList() const;
    int GetDeviceCount() const { return m_nDeviceCount; }
    int GetFillCount() const { return m_nFills; }

    HWND Create(const VXWndRef& refParent) override;
    bool Destroy() override;
    int Update(int nReason) override;
    int GetPreferredHeight() override;
    void GetTitle(CWString& strTitle) override;
    int GetViewKind() override { return 6; }

    void LayoutChildren(VXLayoutRect& area) override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;

protected:
    void OnTimer(UINT_PTR nId) override;

private:
    void FillDeviceList(const std::vector<CWString>& aDevices);
    // The chosen device becomes the helper's; false (after telling the user) when none is ready.
    bool CheckDevice();

    CWString m_strDeviceName;
    int m_nDeviceCount = 0;
    int m_nFills = 0;
    CSkinButtonItem* m_pAcquire = nullptr;
    CSkinTextItem* m_pOptions = nullptr;
    VXWndRef m_deviceList;
};

class CActionWindowPageAcquireProgress : public CJobProgressPage {
public:
    static constexpr UINT_PTR kStartTimer = 1;
    static constexpr UINT_PTR kCaptionTimer = 2;
    static constexpr UINT kTimerMs = 100;

    explicit CActionWindowPageAcquireProgress(CActionWindowPane& pane);

    const char* GetTypeName() const override { return "CActionWindowPageAcquireProgress"; }
    bool IsCancelled() const { return m_bCancelled; }

    HWND Create(const VXWndRef& refParent) override;
    bool Destroy() override;
    int Update(int nReason) override;
    int GetPreferredHeight() override;
    void GetTitle(CWString& strTitle) override;
    int GetViewKind() override { return 6; }
    int ConfirmClose() override { return 0; }

    void LayoutChildren(VXLayoutRect& area) override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnTimer(UINT_PTR nId) override;

private:
    void ShowStatus(const CWString& strText);
    void OnFinished(bool bSucceeded);

    bool m_bCancelled = false;
    bool m_bRunning = false;
};
