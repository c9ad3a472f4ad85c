// VXWorker /AnalyzeDevices: the portable players connected now. Mass-storage players are the
// mounted file systems of USB disks that udev knows; their names come from udev's properties
// (ID_VENDOR, ID_MODEL), so the block device itself is never opened. The request names the
// devices to leave out; the answer holds one device description per player. Both files are
// property bags ("XMLPH" 1.0) in Windows-1252.

#include "modules/worker/DeviceAnalysis.h"

#include <libmtp.h>
#include <libudev.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/WStringArray.h"
#include "system/files/TextFile.h"
#include "system/xml/XmlPropertyHolder.h"

namespace {

// Each deleter gives back one libudev reference, so the smart pointers below also release their
// objects on the early returns and on a continue inside the loop.
struct SUdevUnref {
    void operator()(udev* p) const { udev_unref(p); }
};
struct SEnumerateUnref {
    void operator()(udev_enumerate* p) const { udev_enumerate_unref(p); }
};
struct SDeviceUnref {
    void operator()(udev_device* p) const { udev_device_unref(p); }
};

// The mount point of each mounted block device, by device number.
std::vector<std::pair<dev_t, std::string>> ReadMounts()
{
    std::vector<std::pair<dev_t, std::string>> aMounts;
    std::ifstream in("/proc/self/mounts");
    // The first two fields are the device and the mount point; getline swallows the rest of the
    // line, so the next turn starts at a new entry.
    for (std::string strDevice, strPoint, strRest; in >> strDevice >> strPoint && std::getline(in, strRest);) {
        struct stat info {};
        // Entries such as proc or tmpfs name no block device and drop out here. stat follows
        // links, so an entry that names a link under /dev still gives the number of the real node.
        if (strDevice.starts_with("/dev/") && stat(strDevice.c_str(), &info) == 0 && S_ISBLK(info.st_mode)) {
            // The table writes blanks and backslashes as octal escapes.
            std::string strDecoded;
            // For My\040Disk the digits 040 in base 8 are 32, a blank; i += 3 and the loop's own
            // step then move past all four characters. A backslash with fewer than three
            // characters after it is copied as it stands.
            for (size_t i = 0; i < strPoint.size(); ++i) {
                if (strPoint[i] == '\\' && i + 3 < strPoint.size()) {
                    strDecoded += static_cast<char>(std::stoi(strPoint.substr(i + 1, 3), nullptr, 8));
                    i += 3;
                } else {
                    strDecoded += strPoint[i];
                }
            }
            // st_rdev is the number of the device the node stands for, the one udev reports too;
            // st_dev would be that of the file system holding the node.
            aMounts.emplace_back(info.st_rdev, strDecoded);
        }
    }
    return aMounts;
}

// A property that udev lacks comes back as an empty string, so the callers test for emptiness and
// need no null check.
CWString Property(udev_device* pDevice, const char* pszName)
{
    const char* pszValue = udev_device_get_property_value(pDevice, pszName);
    return pszValue ? CWString::FromUtf8(pszValue) : CWString();
}

// udev's name with "_" for blanks, or its encoded form ("\x20") when there is one.
CWString ReadableProperty(udev_device* pDevice, const char* pszName)
{
    const CWString strEncoded = Property(pDevice, (std::string(pszName) + "_ENC").c_str());
    if (strEncoded.IsEmpty()) {
        CWString strPlain = Property(pDevice, pszName);
        // Flash_Disk becomes Flash Disk. An underscore that belongs to the name turns into a blank
        // as well, so the encoded form goes first.
        strPlain.Replace(u"_", u" ");
        strPlain.Trim();
        return strPlain;
    }
    std::string strBytes = strEncoded.ToUtf8();
    std::string strOut;
    // In Flash\x20Disk the digits 20 in base 16 are 32, a blank. The bytes are collected first and
    // converted from UTF-8 afterwards, because one character may be spread over several escapes.
    for (size_t i = 0; i < strBytes.size(); ++i) {
        if (strBytes.compare(i, 2, "\\x") == 0 && i + 3 < strBytes.size()) {
            strOut += static_cast<char>(std::stoi(strBytes.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            strOut += strBytes[i];
        }
    }
    CWString strText = CWString::FromUtf8(strOut);
    strText.Trim();
    return strText;
}

// udev writes these ids in hexadecimal without a prefix: 0781 becomes 1921. A missing property
// gives 0.
int HexProperty(udev_device* pDevice, const char* pszName)
{
    const CWString strValue = Property(pDevice, pszName);
    return strValue.IsEmpty() ? 0 : static_cast<int>(std::strtol(strValue.ToUtf8().c_str(), nullptr, 16));
}

} // namespace

// Joins udev's USB block devices with the mount table by device number. A disk with two mounted
// partitions gives two descriptions. When udev cannot be used the list is empty, the same answer
// as for no player.
CWStringArray AnalyzeMassStorage(const CWStringArray& astrIgnored)
{
    CWStringArray astrDevices;
    std::unique_ptr<udev, SUdevUnref> spUdev(udev_new());
    if (!spUdev)
        return astrDevices;
    std::unique_ptr<udev_enumerate, SEnumerateUnref> spEnumerate(udev_enumerate_new(spUdev.get()));
    // The filters must be set before the scan, which applies them. Both whole disks and partitions
    // pass; the mount lookup below sorts them out.
    if (!spEnumerate || udev_enumerate_add_match_subsystem(spEnumerate.get(), "block") < 0 ||
        udev_enumerate_add_match_property(spEnumerate.get(), "ID_BUS", "usb") < 0 ||
        udev_enumerate_scan_devices(spEnumerate.get()) < 0)
        return astrDevices;
    // Read once, so that all devices are matched against the same state of the mount table.
    const auto aMounts = ReadMounts();
    udev_list_entry* pEntry = nullptr;
    udev_list_entry_foreach(pEntry, udev_enumerate_get_list_entry(spEnumerate.get()))
    {
        std::unique_ptr<udev_device, SDeviceUnref> spDevice(
            udev_device_new_from_syspath(spUdev.get(), udev_list_entry_get_name(pEntry)));
        // A device unplugged since the scan can no longer be opened by its path and is passed
        // over.
        if (!spDevice)
            continue;
        const dev_t nDevice = udev_device_get_devnum(spDevice.get());
        std::string strMount;
        // A file system mounted in several places is reported with the first one in the table.
        for (const auto& [nMounted, strPoint] : aMounts) {
            if (nMounted == nDevice) {
                strMount = strPoint;
                break;
            }
        }
        if (strMount.empty())
            continue;
        const CWString strVendor = ReadableProperty(spDevice.get(), "ID_VENDOR");
        const CWString strModel = ReadableProperty(spDevice.get(), "ID_MODEL");
        // The trim removes the blank left at the end when there is a vendor but no model.
        CWString strName = strVendor.IsEmpty() ? strModel : strVendor + u" " + strModel;
        strName.Trim();
        if (astrIgnored.ContainsNoCase(strName.View()))
            continue;
        // Partitions of one disk share the serial, so the volume's UUID is appended to tell them
        // apart. The mount point serves as the id only when both are missing.
        CWString strUID = Property(spDevice.get(), "ID_SERIAL");
        const CWString strVolume = Property(spDevice.get(), "ID_FS_UUID");
        if (strVolume.IsNotEmpty())
            strUID += u"-" + strVolume;
        CXmlPropertyHolder device;
        device.SetString(u"DeviceUID", strUID.IsEmpty() ? CWString::FromUtf8(strMount) : strUID);
        device.SetString(u"WMDMName", strName);
        device.SetString(u"VendorName", strVendor);
        device.SetString(u"ProductName", strModel);
        device.SetInt(u"VendorID", HexProperty(spDevice.get(), "ID_VENDOR_ID"));
        device.SetInt(u"ProductID", HexProperty(spDevice.get(), "ID_MODEL_ID"));
        device.SetInt(u"DeviceType", 0);
        device.SetInt(u"IsDrive", 1);
        device.SetString(u"DrivePath", CWString::FromUtf8(strMount));
        astrDevices.Add(device.ToXml());
    }
    return astrDevices;
}

CWStringArray AnalyzeMtp(const CWStringArray& astrIgnored)
{
    CWStringArray astrDevices;
    // libmtp has to be initialised before any other call to it.
    LIBMTP_Init();
    LIBMTP_raw_device_t* pRaw = nullptr;
    int nCount = 0;
    // Having no device attached is also reported as an error code, so it ends here with an empty
    // list.
    if (LIBMTP_Detect_Raw_Devices(&pRaw, &nCount) != LIBMTP_ERROR_NONE || nCount <= 0)
        return astrDevices;
    // libmtp allocates the array with malloc and leaves it to the caller, hence free and not
    // delete.
    struct SFree {
        void operator()(void* p) const { std::free(p); }
    };
    std::unique_ptr<LIBMTP_raw_device_t, SFree> spRaw(pRaw);
    for (int i = 0; i < nCount; ++i) {
        const LIBMTP_raw_device_t& raw = pRaw[i];
        const CWString strVendor = CWString::FromUtf8(raw.device_entry.vendor ? raw.device_entry.vendor : "");
        const CWString strModel = CWString::FromUtf8(raw.device_entry.product ? raw.device_entry.product : "");
        CWString strName = strVendor.IsEmpty() ? strModel : strVendor + u" " + strModel;
        strName.Trim();
        // Tested before the device is opened, so an ignored player is left alone. Unlike in
        // AnalyzeMassStorage, a device without a name is dropped.
        if (strName.IsEmpty() || astrIgnored.ContainsNoCase(strName.View()))
            continue;
        // The serial number names the device across ports; the plug-in opens it by that.
        CWString strSerial;
        // The uncached open skips reading the player's whole object list, which the serial number
        // does not need. If the open fails, the device is still listed, without a serial.
        if (LIBMTP_mtpdevice_t* pDevice = LIBMTP_Open_Raw_Device_Uncached(const_cast<LIBMTP_raw_device_t*>(&raw))) {
            if (char* pszSerial = LIBMTP_Get_Serialnumber(pDevice)) {
                strSerial = CWString::FromUtf8(pszSerial);
                std::free(pszSerial);
            }
            LIBMTP_Release_Device(pDevice);
        }
        CXmlPropertyHolder device;
        // Without a serial the id is built from the USB ids and the port data, for example
        // MTP-04e8-6860-1-5 for bus 1, device 5. That form can change when the player is plugged
        // in again.
        device.SetString(u"DeviceUID",
                         strSerial.IsNotEmpty()
                             ? u"MTP-" + strSerial
                             : CWString::FormatNew(u"MTP-%04x-%04x-%u-%d", raw.device_entry.vendor_id,
                                                   raw.device_entry.product_id, raw.bus_location, raw.devnum));
        device.SetString(u"WMDMName", strName);
        device.SetString(u"VendorName", strVendor);
        device.SetString(u"ProductName", strModel);
        device.SetInt(u"VendorID", raw.device_entry.vendor_id);
        device.SetInt(u"ProductID", raw.device_entry.product_id);
        device.SetInt(u"DeviceType", 1);
        device.SetInt(u"IsDrive", 0);
        device.SetString(u"PluginName", kMtpPluginName);
        device.SetString(u"DeviceID", strSerial);
        astrDevices.Add(device.ToXml());
    }
    return astrDevices;
}

int AnalyzeDevices(const char* pszInput, const char* pszOutput)
{
    std::ifstream in(pszInput, std::ios::binary);
    const std::string strBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CXmlPropertyHolder request;
    CWStringArray astrIgnored;
    // A request that is no property bag and an ignore list that does not parse end alike, before
    // any device is looked at.
    if (!request.FromXml(CWString::FromAnsi(strBytes)) || !astrIgnored.LoadFromText(request.Get(u"IgnoredDevices"))) {
        std::fprintf(stderr, "VXWorker: the request %s is no device request\n", pszInput);
        return 1;
    }
    CXmlPropertyHolder result;
    CWStringArray astrDevices = AnalyzeMassStorage(astrIgnored);
    astrDevices.Append(AnalyzeMtp(astrIgnored));
    // The texts are nested: each description is a bag of its own, stored as an entry of a string
    // array whose text is one value of the result bag. A reader has to unpack them in the reverse
    // order.
    result.SetString(u"Devices", astrDevices.SaveToText());
    if (!SaveTextFile(result.ToXml(), CWString::FromUtf8(pszOutput), eTextFileAnsi)) {
        std::fprintf(stderr, "VXWorker: the devices could not be written to %s\n", pszOutput);
        return 1;
    }
    return 0;
}
