#pragma once
// CHHProxyDeviceConfigureDlg: makes a folder (a local folder, a mounted drive or share) a
// portable device of the handheld engine, under a name the user gives. The name is asked
// first ("My Device" offered), then the folder is picked; OK checks the folder: one that holds
// files is used only when the user agrees, one that cannot be made or written is refused.
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/window/WinUser.h"

class CHHDeviceMap;
class CHHManager;

class CHHProxyDeviceConfigureDlg {
public:
    explicit CHHProxyDeviceConfigureDlg(HWND hParent) : m_hParent(hParent) {}

    // IDOK with the device made, else IDCANCEL.
    int DoModal();
    // The checks and the making of the device for the name and path as they stand: true when
    // the device was made (GetDevice), false when the dialog would stay open (after saying why).
    bool OnOK(CHHDeviceMap& engine);

    CHHManager* GetDevice() const { return m_pDevice; }
    CWString m_strName = u"My Device";
    CWString m_strPath;

private:
    HWND m_hParent;
    CHHManager* m_pDevice = nullptr;
};

// Runs the dialog; the device it made, or null.
CHHManager* RunFolderDeviceDialog(HWND hParent);
