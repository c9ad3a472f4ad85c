#pragma once
// The machine's tuner devices. ITunerEnumerator lists them in two categories: digital tuners
// (Linux DVB frontends, FE_GET_INFO) and analog capture devices (V4L2 devices that have
// V4L2_CAP_TUNER). A device's serialized name is its device node, which identifies it in the
// settings and is handed to its TV control. A DVB frontend reports its delivery system, which
// becomes its configured "NetworkType" when the user has set none.
// CSimulatedTunerEnumerator stands in for the hardware: one digital tuner whose broadcast is
// an MPEG transport stream file (HALVORA_TV_TUNER in the built program, for tests).
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "core/WString.h"

struct STunerDevice {
    CWString strFriendlyName;
    CWString strSerializedName; // "/dev/dvb/adapter0/frontend0", "/dev/video0"
    bool bDigital = false;
    CWString strStreamFile; // simulated devices: the transport stream they broadcast
    int nNetworkType = -1;  // the input type the device reports (ETunerInputType); -1: none
};

class ITunerEnumerator {
public:
    virtual ~ITunerEnumerator() = default;
    virtual std::vector<STunerDevice> EnumerateDigital() = 0;
    virtual std::vector<STunerDevice> EnumerateAnalog() = 0;
};

// Through libudev: the "dvb" subsystem's frontends and the "video4linux" devices with a tuner.
class CLinuxTunerEnumerator final : public ITunerEnumerator {
public:
    std::vector<STunerDevice> EnumerateDigital() override;
    std::vector<STunerDevice> EnumerateAnalog() override;
};

class CSimulatedTunerEnumerator final : public ITunerEnumerator {
public:
    explicit CSimulatedTunerEnumerator(const CWString& strStreamFile) : m_strStreamFile(strStreamFile) {}
    std::vector<STunerDevice> EnumerateDigital() override;
    std::vector<STunerDevice> EnumerateAnalog() override { return {}; }

private:
    CWString m_strStreamFile;
};

// The simulated enumerator when HALVORA_TV_TUNER names a file, else the Linux one.
std::unique_ptr<ITunerEnumerator> CreateTunerEnumerator();
