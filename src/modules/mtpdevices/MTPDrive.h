#pragma once
// CMTPDrive: the MTP device plug-in over a device seam (IMTPDevice). The device is opened at
// Initialize (by its "DeviceID", else the first one found) unless one was given.
// Thread: the plug-in thread; Abort from any.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "system/modules/IMTPDevice.h"
#include "system/modules/IPortableDrive.h"

// Opens the device with that id (empty: the first); null when there is none.
using FMTPDeviceOpener = std::function<std::unique_ptr<IMTPDevice>(const std::u16string& strDeviceId)>;

class CMTPDrive final : public IPortableDrive {
public:
    explicit CMTPDrive(FMTPDeviceOpener fnOpen);
    explicit CMTPDrive(std::unique_ptr<IMTPDevice> spDevice);
    ~CMTPDrive() override;

    int32_t Initialize(std::u16string& strDeviceInfo) override;
    int32_t GetMemoryInfo(const std::u16string& strDeviceId, int64_t& nTotal, int64_t& nAvailable,
                          int32_t& nError) override;
    int32_t StoreFileInfoForRetrieval(const std::u16string& strText, IPortableDriveFiles* pFiles,
                                      intptr_t* pOut) override;
    int32_t GetTreeItem(const std::u16string&, intptr_t, intptr_t, intptr_t) override { return kPortableDriveFail; }
    int32_t GetDeviceIcon(intptr_t& nIcon) override
    {
        nIcon = 0;
        return kPortableDriveFail;
    }
    int32_t GetLastError(std::u16string& strError) override;
    int32_t Menu(const std::u16string& strText, int nInteractive, intptr_t nValue, intptr_t* pOut) override;
    int32_t ProcessCommand(const std::u16string& strText, int nCommand, intptr_t nValue1, intptr_t nValue2,
                           intptr_t nValue3) override;
    void Abort() override { m_bAbort.store(true); }

private:
    int32_t Fail(const char16_t* pszError);
    // 0 for 0; else the error (a device that went away stays gone).
    int32_t Checked(int nResult, const char16_t* pszError);
    bool IsUsable();
    int32_t Upload(const std::u16string& strDevicePath, IPortableDriveFiles* pFiles);
    int32_t Delete(IPortableDriveFiles* pFiles, std::u16string* pstrError, int* pnError);

    FMTPDeviceOpener m_fnOpen;
    std::unique_ptr<IMTPDevice> m_spDevice;
    std::map<std::u16string, uint32_t> m_mapIds; // device path -> object id, from the last listing
    std::u16string m_strError;
    bool m_bGone = false;
    std::atomic<bool> m_bAbort{false};
};
