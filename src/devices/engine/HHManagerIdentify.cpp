// A device the enumeration found: its readable name, its entry in the device table and its
// stored settings over the table's defaults.

#include <libudev.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/core/Flavor.h"
#include "devices/engine/HHManager.h"
#include "devices/engine/PDTTable.h"
#include "system/log/LogScope.h"
#include "system/settings/SettingsKey.h"

namespace {

// A udev new call hands over one reference; these deleters give it back on every path out, early
// returns included. unique_ptr skips the deleter for null, so a failed new call needs no extra
// care.
struct SUdevUnref {
    void operator()(udev* p) const { udev_unref(p); }
};
struct SDeviceUnref {
    void operator()(udev_device* p) const { udev_device_unref(p); }
};
struct SEnumerateUnref {
    void operator()(udev_enumerate* p) const { udev_enumerate_unref(p); }
};
using CUdevPtr = std::unique_ptr<udev, SUdevUnref>;
using CUdevDevicePtr = std::unique_ptr<udev_device, SDeviceUnref>;

// Udev answers null for a property or attribute the device lacks. That becomes an empty text here,
// so callers test for emptiness alone.
CWString UdevText(const char* pszValue)
{
    CWString strText = pszValue ? CWString::FromUtf8(pszValue) : CWString();
    strText.Trim();
    return strText;
}

// udev writes blanks of a device's own texts as "_" and keeps the real text "\x20"-encoded.
CWString ReadableProperty(udev_device* pDevice, const char* pszName)
{
    // The encoded form is asked first because the plain one no longer tells a real underscore from
    // a replaced blank.
    const char* pszEncoded = udev_device_get_property_value(pDevice, (std::string(pszName) + "_ENC").c_str());
    if (!pszEncoded) {
        CWString strPlain = UdevText(udev_device_get_property_value(pDevice, pszName));
        // Every underscore turns into a blank here, real ones included. The second Trim is needed
        // because the first ran before the replacement: "USB_DISK_" becomes "USB DISK " and then
        // "USB DISK".
        strPlain.Replace(u"_", u" ");
        strPlain.Trim();
        return strPlain;
    }
    // Collects bytes, not characters: a non-ASCII character may arrive as several escapes, so the
    // UTF-8 conversion has to wait for the whole text.
    std::string strOut;
    for (const char* p = pszEncoded; *p; ++p) {
        unsigned nByte = 0;
        // The tests run left to right and stop at the terminator, so a text cut off after "\x" is
        // not read past its end. An incomplete escape fails the test and is copied as it stands.
        if (p[0] == '\\' && p[1] == 'x' && std::isxdigit(static_cast<unsigned char>(p[2])) &&
            std::isxdigit(static_cast<unsigned char>(p[3])) && std::sscanf(p + 2, "%2x", &nByte) == 1) {
            strOut += static_cast<char>(nByte);
            // Skips three of the escape's four characters; the loop's own step takes the fourth.
            p += 3;
        } else {
            strOut += *p;
        }
    }
    return UdevText(strOut.c_str());
}

} // namespace

// Joins vendor and product unless the product already contains the vendor, ignoring case: "Acme"
// with "Player" gives "Acme Player", and "Acme" with "ACME Player" stays "ACME Player". Without a
// product the result is empty even if the vendor is known, which callers take as a sign to try
// their next source.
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
    // Copies the name without any blank that follows another blank, so a padded "Acme   Player"
    // becomes "Acme Player". Tabs are left alone.
    CWString strFolded;
    for (int i = 0; i < strName.GetLength(); ++i) {
        if (strName[i] == u' ' && i > 0 && strName[i - 1] == u' ')
            continue;
        strFolded += strName[i];
    }
    return strFolded;
}

// The order matters: the display name and the ids help to find the table entry, the entry's
// defaults come before the stored settings, and the plug-in is told once all of them are in
// m_description.
void CHHManager::UpdateWMDMDevice(const CPDTTable& table)
{
    CLogScope scope(eLogHandheld, u"CHHManager::UpdateWMDMDevice");
    // Set before the table and the stored settings are loaded, so that it cannot overwrite a value
    // they bring.
    m_description.SetInt(u"DeleteFilesNotInSync", GetFlavorOrBase().DeleteFilesNotInSyncDefault());
    // Kept apart because SetPDTName may change the name below, while LoadPDTInfo still has to
    // learn whether the device came without one.
    const CWString strStoredPDTName = GetPDTName();
    CWString strPDTName = strStoredPDTName;
    CWString strDisplayName = GetDisplayableName(true);
    scope.Log(u"PDTName: '%s'; DisplayName: '%s'", strPDTName, strDisplayName);
    // A name that exists already is kept. Otherwise the sources are tried in turn until one is not
    // empty: the description's DeviceName, the block device, the USB device, then the WMDM name.
    if (strDisplayName.IsEmpty()) {
        strDisplayName = m_description.GetString(u"DeviceName");
        if (strDisplayName.IsEmpty())
            strDisplayName = GetDisplayNameFromDevice(GetDrivePath());
        if (strDisplayName.IsEmpty())
            strDisplayName = GetDisplayNameFromUSB();
        if (strDisplayName.IsEmpty())
            strDisplayName = m_description.GetWMDMName();
        SetDisplayableName(strDisplayName, true);
        scope.Log(u"Generated DisplayName for device: '%s'", GetDisplayableName(true));
    }
    if (strPDTName.IsEmpty() && GetDeviceType() == kHHDeviceIpod) {
        strPDTName = u"ipod";
        SetPDTName(strPDTName);
    }
    // Ids and names are consulted when the table does not know the name. The result of ResolveName
    // is ignored: whatever strPDTName holds afterwards is stored and used for the load below.
    if (!table.FindName(strPDTName, true)) {
        (void)table.ResolveName(m_description.GetWMDMName(), m_description.GetInt(u"VendorID", 0),
                                m_description.GetInt(u"ProductID", 0), GetDisplayableName(true), strPDTName);
        SetPDTName(strPDTName);
    }
    if (auto spKey = OpenDeviceSettingsKey())
        m_description.LoadUseWMDMSetting(*spKey);
    scope.Log(u"Loading PDTInfo: '%s'", strPDTName);
    // Must run before LoadStoredSettings, or the table's defaults would replace what was stored
    // for this device.
    LoadPDTInfo(table, strPDTName, *this, strStoredPDTName.IsEmpty());
    (void)LoadStoredSettings();
    UpdatePluginDeviceInfo();
    // A missing entry counts as supported. For an unsupported device the connected state is left
    // as it was, not cleared.
    if (m_description.GetInt(u"UnsupportedDevice", 0) == 0)
        SetConnected(true);
}

// Goes from the folder to the device number of its file system, from there to the sysfs folder and
// on to udev's properties. Any failure on the way leaves the texts empty and leads to the
// description's own. As a side effect it fills an empty VendorName.
CWString CHHManager::GetDisplayNameFromDevice(const CWString& strDrivePath)
{
    CLogScope scope(eLogHandheld, u"CHHManager::GetDisplayNameFromDevice");
    if (strDrivePath.IsEmpty())
        return CWString();
    // udev's properties of the block device that holds the folder: the device is never opened.
    CWString strVendor;
    CWString strProduct;
    struct stat info {};
    CUdevPtr spUdev(udev_new());
    if (spUdev && stat(strDrivePath.ToUtf8().c_str(), &info) == 0) {
        // sysfs links each block device's number to its device folder.
        char szLink[64];
        // st_dev is the number of the device the folder lies on, so any folder of the drive will
        // do. Major 8 and minor 17 give "/sys/dev/block/8:17".
        std::snprintf(szLink, sizeof szLink, "/sys/dev/block/%u:%u", major(info.st_dev), minor(info.st_dev));
        // Returns null where the number has no block device entry, as with network file systems.
        // The buffer comes from malloc, hence free as the deleter.
        std::unique_ptr<char, decltype(&std::free)> spSysPath(realpath(szLink, nullptr), &std::free);
        CUdevDevicePtr spDevice(spSysPath ? udev_device_new_from_syspath(spUdev.get(), spSysPath.get()) : nullptr);
        if (spDevice) {
            strVendor = ReadableProperty(spDevice.get(), "ID_VENDOR");
            strProduct = ReadableProperty(spDevice.get(), "ID_MODEL");
        }
    }
    // Without udev's answer, the texts the device analysis took from udev when it found the drive.
    if (strProduct.IsEmpty()) {
        // Both texts are replaced together, so a vendor from udev is not paired with a product
        // from the description.
        strVendor = m_description.GetString(u"VendorName");
        strProduct = m_description.GetString(u"ProductName");
    }
    if (strProduct.IsEmpty())
        return CWString();
    // Fills a gap only: a vendor name already in the description stays.
    if (m_description.GetString(u"VendorName").IsEmpty() && strVendor.IsNotEmpty())
        m_description.SetString(u"VendorName", strVendor);
    return FormDriveName(strVendor, strProduct);
}

CWString CHHManager::GetDisplayNameFromUSB()
{
    const int nVendorID = m_description.GetInt(u"VendorID", 0);
    const int nProductID = m_description.GetInt(u"ProductID", 0);
    // Without both ids udev is not asked at all; the null pointer then takes the same way out as a
    // failed udev_new.
    CUdevPtr spUdev(nVendorID > 0 && nProductID > 0 ? udev_new() : nullptr);
    if (!spUdev)
        return CWString();
    std::unique_ptr<udev_enumerate, SEnumerateUnref> spEnumerate(udev_enumerate_new(spUdev.get()));
    char szVendor[8];
    char szProduct[8];
    // The match compares text, and sysfs writes these ids as four lower-case hex digits, so
    // leading zeros count: 1234 becomes "04d2". The mask keeps the text within four digits and the
    // buffer.
    std::snprintf(szVendor, sizeof szVendor, "%04x", static_cast<unsigned>(nVendorID) & 0xFFFF);
    std::snprintf(szProduct, sizeof szProduct, "%04x", static_cast<unsigned>(nProductID) & 0xFFFF);
    if (!spEnumerate || udev_enumerate_add_match_subsystem(spEnumerate.get(), "usb") < 0 ||
        udev_enumerate_add_match_sysattr(spEnumerate.get(), "idVendor", szVendor) < 0 ||
        udev_enumerate_add_match_sysattr(spEnumerate.get(), "idProduct", szProduct) < 0 ||
        udev_enumerate_scan_devices(spEnumerate.get()) < 0)
        return CWString();
    // The first device of those ids, by its own texts, else by the USB id database's.
    udev_list_entry* pEntry = udev_enumerate_get_list_entry(spEnumerate.get());
    // An empty list gives a null entry and skips the loop. A device unplugged since the scan
    // yields no spDevice and is passed over.
    for (; pEntry; pEntry = udev_list_entry_get_next(pEntry)) {
        CUdevDevicePtr spDevice(udev_device_new_from_syspath(spUdev.get(), udev_list_entry_get_name(pEntry)));
        if (!spDevice)
            continue;
        CWString strName = FormDriveName(UdevText(udev_device_get_sysattr_value(spDevice.get(), "manufacturer")),
                                         UdevText(udev_device_get_sysattr_value(spDevice.get(), "product")));
        if (strName.IsEmpty())
            strName = FormDriveName(ReadableProperty(spDevice.get(), "ID_VENDOR_FROM_DATABASE"),
                                    ReadableProperty(spDevice.get(), "ID_MODEL_FROM_DATABASE"));
        if (strName.IsNotEmpty())
            return strName;
    }
    return CWString();
}

// Writes each entry as "key: value" plus its closer: "; " keeps the next entry on the same line,
// "\r\n" ends the line.
CWString CHHManager::GetDeviceInfoDump()
{
    struct SEntry {
        const char16_t* pszKey;
        const char16_t* pszCloser;
    };
    static constexpr SEntry kEntries[] = {
        {u"WMDMName", u"\r\n"},
        {u"DeviceUID", u"\r\n"},
        {u"CanonicalName", u"\r\n"},
        {u"VendorName", u"; "},
        {u"VendorID", u"\r\n"},
        {u"ProductID", u"; "},
        {u"FirmwareVersion", u"\r\n"},
        {u"WMDMSerialNumber", u"\r\n"},
        {u"WMDMWriteOurOwnPlaylists", u"\r\n"},
        {u"DeviceType", u"; "},
        {u"DeviceID", u"; "},
        {u"DeviceName", u"; "},
        {u"UnsupportedDevice", u"\r\n"},
        {u"IsDrive", u"; "},
        {u"DriveLetter", u"; "},
        {u"DrivePath", u"; "},
        {u"MainDriveLetter", u"\r\n"},
        {u"IsIpod", u";"},
        {u"iTunesDBVersion", u"\r\n"},
        {u"SupportsAlbumArt", u"; "},
        {u"AlbumArtEnabled", u"; "},
        {u"CoverArtTagRule", u"; "},
        {u"SaveCoverArtToFolderJPG", u"\r\n"},
        {u"GetPlayStatsFromDevice", u"; "},
        {u"SupportsFolders", u"; "},
        {u"PlaylistFormat", u"; "},
        {u"EjectMode", u"; "},
        {u"AlwaysPumpCOMMessages", u"\r\n"},
        {u"SupportedFileTypes", u"\r\n"},
        {u"MemoryTypes", u"\r\n"},
        {u"InstallURL", u"\r\n"},
        {u"ApplicationName", u"\r\n"},
        {u"ImageName", u"\r\n"},
        {u"RootBasePath", u"\r\n"},
        {u"AudioBasePath", u"\r\n"},
        {u"ImageBasePath", u"\r\n"},
        {u"VideoBasePath", u"\r\n"},
        {u"DataBasePath", u"\r\n"},
        {u"PlaylistBasePath", u"\r\n"},
        {u"DatabaseBasePath", u"\r\n"},
        {u"AudibleBasePath", u"\r\n"},
        {u"MatchKeyExpression", u"\r\n"},
        {u"ChangeKeyExpression", u"\r\n"},
        {u"ResyncIfDateModified", u"\r\n"},
    };
    CWString strDump = CWString::FormatNew(u"Device info dump for '%s':\r\n\r\n", GetDisplayableName(true));
    for (const SEntry& entry : kEntries) {
        CWString strValue = m_description.GetString(entry.pszKey);
        if (CWString(entry.pszKey) == u"WMDMSerialNumber") {
            // The serial's own bytes: after the size and vendor words, as long as its length word says.
            SWMDMID serial{};
            (void)m_description.GetWMDMSerialNumber(serial);
            // The id bytes fill offsets 8 to 135, and the length word follows at 136.
            constexpr size_t kIdAt = 8;
            constexpr size_t kLengthAt = 136;
            // The length is put together from four bytes, lowest first: 10 00 00 00 in hex gives
            // 16. The limit of 136 - 8 = 128 keeps the loop below inside the id bytes whatever the
            // length word claims.
            const uint32_t nLength = std::min<uint32_t>(serial[kLengthAt] | serial[kLengthAt + 1] << 8 |
                                                            serial[kLengthAt + 2] << 16 |
                                                            static_cast<uint32_t>(serial[kLengthAt + 3]) << 24,
                                                        kLengthAt - kIdAt);
            strValue = nLength == 0 ? CWString(u"NULL") : CWString();
            // Two digits for each byte, so the bytes 0a and ff read "0aff" and the leading zero is
            // not lost.
            for (uint32_t i = 0; i < nLength; ++i)
                strValue += CWString::FormatNew(u"%02x", static_cast<int>(serial[kIdAt + i]));
        }
        strDump += CWString::FormatNew(u"%s: %s", CWString(entry.pszKey), strValue) + entry.pszCloser;
    }
    return strDump;
}
