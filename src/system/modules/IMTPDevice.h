#pragma once
// The MTP device plug-in's seam: its calls to a media device (over libmtp in the plug-in, or a
// fake in the tests). The plug-in library "MTPDevices.so" exports, besides its plug-in entry,
//     HALVORA_MODULE_ENTRY IPortableDrive* CreateMTPDriveOverDevice(IPortableDriveHost* pHost,
//                                                                 IMTPDevice* pDevice);
// which makes the plug-in over a given device (it owns the device from then on).
// Paths on the device are its own: components joined by "\", from the device's root.
// Results are 0 or an errno-style code; ENODEV means the device went away.
// Thread: the plug-in thread.

#include <cstdint>
#include <string>
#include <vector>

struct SMTPObject {
    uint32_t nId = 0;
    std::u16string strPath;
    uint64_t nSize = 0;
};

class IMTPDevice {
public:
    virtual ~IMTPDevice() = default;
    virtual int ListFiles(std::vector<SMTPObject>& aFiles) = 0;
    // Sends a file of the computer to the device path (folders made as needed).
    virtual int SendFile(const std::string& strLocalPath, const std::u16string& strDevicePath, uint64_t nSize,
                         uint32_t& nNewId) = 0;
    virtual int DeleteObject(uint32_t nId) = 0;
    virtual int GetCapacity(int64_t& nTotal, int64_t& nFree) = 0;
};

inline constexpr char kMTPDriveOverDeviceEntry[] = "CreateMTPDriveOverDevice";
inline constexpr char kMTPDevicesModule[] = "MTPDevices.so";
