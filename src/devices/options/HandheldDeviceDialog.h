#pragma once
// CHHProxyDeviceConfigureDlg ("Device Path"): makes a folder (a local folder, a mounted drive
// or share) a portable device of the handheld engine, under a name the user gives ("My Device"
// offered). The folder is typed or picked with "Browse..."; OK checks it: one that holds files
// is used only when the user agrees, one that cannot be made or written is refused, and the
// dialog stays open after each refusal.
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/afx/Controls.h"
#include "platform/afx/Dialog.h"

class CHHDeviceMap;
class CHHManager;

inline constexpr UINT kProxyDeviceDlgId = 690;
inline constexpr int kProxyDeviceNameId = 1008;
inline constexpr int kProxyDevicePathId = 1065;
inline constexpr int kProxyDeviceBrowseId = 1901;

class CHHProxyDeviceConfigureDlg : public CDialog {
public:
    explicit CHHProxyDeviceConfigureDlg(CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    // The controls' values, then the checks; closes with OK once the device is made.
    void OnOK() override;
    void OnBrowse();
    // The checks and the making of the device for the name and path as they stand: true when
    // the device was made (GetDevice), false when the dialog would stay open (after saying why).
    bool OnOK(CHHDeviceMap& engine);

    CHHManager* GetDevice() const { return m_pDevice; }
    CWString m_strName = u"My Device";
    CWString m_strPath;

private:
    CButton m_browse;
    bool m_bIsNew = true;
    CHHManager* m_pDevice = nullptr;
};

// Runs the dialog; the device it made, or null.
CHHManager* RunFolderDeviceDialog(HWND hParent);
