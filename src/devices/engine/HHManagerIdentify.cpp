// A device the enumeration found: its readable name, its entry in the device table and its
// stored settings over the table's defaults.

#include "devices/engine/HHManager.h"
#include "devices/engine/PDTTable.h"
#include "system/log/LogScope.h"

CWString FormDriveName(const CWString& strVendor, const CWString& strProduct)
{
    CWString strVendorText = strVendor;
    CWString strProductText = strProduct;
    strVendorText.Trim();
    strProductText.Trim();
    if (strProductText.IsEmpty())
        return CWString();
    CWString strName = strProductText.FindNoCase(strVendorText.View()) >= 0 ? strProductText
                                                                            : strVendorText + u" " + strProductText;
    CWString strFolded;
    for (int i = 0; i < strName.GetLength(); ++i) {
        if (strName[i] == u' ' && i > 0 && strName[i - 1] == u' ')
            continue;
        strFolded += strName[i];
    }
    return strFolded;
}

void CHHManager::UpdateWMDMDevice(const CPDTTable& table)
{
    CLogScope scope(eLogHandheld, u"CHHManager::UpdateWMDMDevice");
    // This product never deletes device files that the sync selection does not hold.
    m_description.SetInt(u"DeleteFilesNotInSync", 0);
    const CWString strStoredPDTName = GetPDTName();
    CWString strPDTName = strStoredPDTName;
    CWString strDisplayName = GetDisplayableName(true);
    scope.Log(u"PDTName: '%s'; DisplayName: '%s'", strPDTName, strDisplayName);
    if (strDisplayName.IsEmpty()) {
        // The helper took the drive's vendor and product from udev: the block device is never opened.
        strDisplayName = m_description.GetString(u"DeviceName");
        if (strDisplayName.IsEmpty())
            strDisplayName = FormDriveName(m_description.GetString(u"VendorName"),
                                           m_description.GetString(u"ProductName"));
        if (strDisplayName.IsEmpty())
            strDisplayName = m_description.GetWMDMName();
        SetDisplayableName(strDisplayName, true);
        scope.Log(u"Generated DisplayName for device: '%s'", GetDisplayableName(true));
    }
    if (strPDTName.IsEmpty() && GetDeviceType() == kHHDeviceIpod) {
        strPDTName = u"ipod";
        SetPDTName(strPDTName);
    }
    if (!table.FindName(strPDTName, true)) {
        (void)table.ResolveName(m_description.GetWMDMName(), m_description.GetInt(u"VendorID", 0),
                                m_description.GetInt(u"ProductID", 0), GetDisplayableName(true), strPDTName);
        SetPDTName(strPDTName);
    }
    if (auto spKey = OpenDeviceSettingsKey())
        m_description.LoadUseWMDMSetting(*spKey);
    scope.Log(u"Loading PDTInfo: '%s'", strPDTName);
    LoadPDTInfo(table, strPDTName, *this, strStoredPDTName.IsEmpty());
    LoadStoredSettings();
    UpdatePluginDeviceInfo();
}
