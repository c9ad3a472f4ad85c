/*
 * Turns a folder the user names into a device of the handheld engine. The controls and the two
 * public strings are kept equal through UpdateData, and OnOK() passes the strings on to
 * OnOK(engine), which does the checks and needs no controls itself. A device is created only after
 * the checks have passed, and the rest of the program hears of it through a posted command.
 */
#include "devices/options/HandheldDeviceDialog.h"

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "devices/engine/HHDeviceMap.h"
#include "platform/afx/DataExchange.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileOps.h"
#include "system/log/LogScope.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

CHHDeviceMap* HandheldEngine()
{
    CHVToolsCore* pTools = GetToolsCore();
    return pTools ? dynamic_cast<CHHDeviceMap*>(pTools->GetHandheldEngine(true)) : nullptr;
}

} // namespace

CHHProxyDeviceConfigureDlg::CHHProxyDeviceConfigureDlg(CWnd* pParentWnd) : CDialog(kProxyDeviceDlgId, pParentWnd)
{
}

BOOL CHHProxyDeviceConfigureDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Translate(GetWindowText()).GetString());
    // The template's texts serve as keys for Translate, so each control is read and written back.
    for (int nId : {IDOK, IDCANCEL, 1900, kProxyDeviceBrowseId, 1902})
        SetDlgItemText(nId, Translate(GetDlgItemText(nId)).GetString());
    m_strName = u"My Device";
    m_strPath.Empty();
    (void)UpdateData(FALSE);
    return TRUE;
}

void CHHProxyDeviceConfigureDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kProxyDeviceBrowseId, m_browse);
    DDX_Text(pDX, kProxyDevicePathId, m_strPath);
    DDX_Text(pDX, kProxyDeviceNameId, m_strName);
}

BOOL CHHProxyDeviceConfigureDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nID == kProxyDeviceBrowseId && nCode == BN_CLICKED) {
        OnBrowse();
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

// The controls are read first: otherwise writing the chosen path back would also overwrite a name
// typed since the last exchange.
void CHHProxyDeviceConfigureDlg::OnBrowse()
{
    (void)UpdateData(TRUE);
    const CWString strChosen = BrowseForFolder(GetSafeHwnd(), Translate(u"Select Device Base Path"), m_strPath, 1);
    if (strChosen.IsEmpty())
        return;
    m_strPath = strChosen;
    (void)UpdateData(FALSE);
}

void CHHProxyDeviceConfigureDlg::OnOK()
{
    (void)UpdateData(TRUE);
    CHHDeviceMap* pEngine = HandheldEngine();
    // Without an engine, or after a refused check, EndDialog is not reached and the user can
    // correct the input.
    if (pEngine && OnOK(*pEngine))
        EndDialog(IDOK);
}

bool CHHProxyDeviceConfigureDlg::OnOK(CHHDeviceMap& engine)
{
    CLogScope scope(eLogHandheld, u"CHHProxyDeviceConfigureDlg::OnOK");
    if (m_strPath.IsEmpty()) {
        ShowMessageBox(Translate(u"You must specify a path for this device.\r\n\r\n") + Translate(u"Examples:\r\n") +
                           Translate(u"  Drive-style device: /media/usb/") + u"\r\n" +
                           Translate(u"  Local folder: /home/me/My Device/") + u"\r\n" +
                           Translate(u"  Laptop connected on network: /mnt/My Laptop/Media/"),
                       Translate(u"Must Specify Path"));
        return false;
    }
    // A folder that is missing or empty raises no question.
    if (FolderExists(m_strPath) && !IsFolderEmpty(m_strPath)) {
        const CWString strQuestion =
            CWString::FormatNew(Translate(u"The path '%s' already contains files.\r\n\r\n").GetString(), m_strPath) +
            Translate(u"Are you sure you want all the files at this path to be analyzed and managed as a device?");
        // Anything but an explicit Yes counts as a refusal.
        if (AskMessageBox(strQuestion, Translate(u"Confirm Path"), MB_YESNO, IDNO) != IDYES)
            return false;
    }
    // This comes after the question, so a No ends the matter before the folder is tested for
    // writing.
    if (!IsFolderWritable(m_strPath)) {
        ShowMessageBox(Translate(u"The specified path could not be found or created."), Translate(u"Invalid Path"));
        return false;
    }
    // A manager that was already made is used again, so a second call does not add another device.
    if (m_bIsNew && !m_pDevice)
        m_pDevice = engine.CreateManager();
    if (!m_pDevice)
        return false;
    // Name and path have to be in place before the two calls below, which work from the device
    // itself.
    m_pDevice->SetDisplayableName(m_strName, true);
    m_pDevice->GetDescription().SetDrivePath(m_strPath);
    m_pDevice->UpdatePluginDeviceInfo();
    m_pDevice->SaveProxyDevicePath(m_bIsNew);
    scope.Log(u"Folder device '%s' at %s", m_pDevice->GetDisplayableName(false), m_strPath);
    // Posted, not called, so listeners react after this handler has returned.
    PostHVCommandArgs(kHVCNotifyDevicesChanged);
    return true;
}

// The dialog object ends with this function, but the manager came from the engine and is not freed
// by the dialog, so the pointer can be handed on.
CHHManager* RunFolderDeviceDialog(HWND hParent)
{
    CHHProxyDeviceConfigureDlg dialog(hParent ? CWnd::FromHandle(hParent) : nullptr);
    return dialog.DoModal() == IDOK ? dialog.GetDevice() : nullptr;
}
