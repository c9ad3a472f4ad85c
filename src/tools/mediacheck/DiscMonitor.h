#pragma once
// Disc arrivals in the optical drives: udev reports a "change" of the drive's block device
// whose ID_CDROM_MEDIA turns "1". The udev monitor runs a thread of its own; tests use a fake
// monitor. The kind of a disc comes from the same udev properties.
// Thread: Start and Stop on the UI thread; the arrival callback on the monitor's thread.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/WString.h"

class IDiscArrivalMonitor {
public:
    virtual ~IDiscArrivalMonitor() = default;
    // Starts watching; false when the monitor cannot run. fnArrived gets the device
    // ("/dev/sr0") on the monitor's thread.
    virtual bool Start(std::function<void(const CWString& strDevice)> fnArrived) = 0;
    // Stops the thread; no callback runs after it returns.
    virtual void Stop() = 0;
};

std::unique_ptr<IDiscArrivalMonitor> CreateUdevDiscMonitor();

// The disc kind (kDiscAudioCD ... kDiscBlankCD) from a drive's udev properties; 0 without a disc.
int DiscKindFromProperties(const std::map<std::string, std::string>& mapProperties);
// The kind of the disc in the device, asked of udev now; false without a disc or device.
bool ReadDiscKind(const CWString& strDevice, int& nKind);
