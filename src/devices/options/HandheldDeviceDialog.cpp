#include "devices/options/HandheldDeviceDialog.h"

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "devices/engine/HHDeviceMap.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileOps.h"
#include "system/log/LogScope.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

int CHHProxyDeviceConfigureDlg::DoModal()
{
    CHVToolsCore* pTools = GetToolsCore();
    auto* pEngine = pTools ? dynamic_cast<CHHDeviceMap*>(pTools->GetHandheldEngine(true)) : nullptr;
    if (!pEngine)
        return IDCANCEL;
    for (;;) {
        if (AskForText(m_strName, Translate(u"Device name:"), Translate(u"Device Path"), m_strName) != IDOK)
            return IDCANCEL;
        const CWString strChosen = BrowseForFolder(m_hParent, Translate(u"Select Device Base Path"), m_strPath, 1);
        if (strChosen.IsEmpty())
            return IDCANCEL;
        m_strPath = strChosen;
        if (OnOK(*pEngine))
            return IDOK;
    }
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
    if (FolderExists(m_strPath) && !IsFolderEmpty(m_strPath)) {
        const CWString strQuestion =
            CWString::FormatNew(Translate(u"The path '%s' already contains files.\r\n\r\n").GetString(), m_strPath) +
            Translate(u"Are you sure you want all the files at this path to be analyzed and managed as a device?");
        if (AskMessageBox(strQuestion, Translate(u"Confirm Path"), MB_YESNO, IDNO) != IDYES)
            return false;
    }
    if (!IsFolderWritable(m_strPath)) {
        ShowMessageBox(Translate(u"The specified path could not be found or created."), Translate(u"Invalid Path"));
        return false;
    }
    if (!m_pDevice)
        m_pDevice = engine.CreateManager();
    if (!m_pDevice)
        return false;
    m_pDevice->SetDisplayableName(m_strName, true);
    m_pDevice->GetDescription().SetDrivePath(m_strPath);
    m_pDevice->UpdatePluginDeviceInfo();
    m_pDevice->SaveProxyDevicePath(true);
    scope.Log(u"Folder device '%s' at %s", m_pDevice->GetDisplayableName(false), m_strPath);
    PostHVCommandArgs(kHVCNotifyDevicesChanged);
    return true;
}

CHHManager* RunFolderDeviceDialog(HWND hParent)
{
    CHHProxyDeviceConfigureDlg dialog(hParent);
    return dialog.DoModal() == IDOK ? dialog.GetDevice() : nullptr;
}
