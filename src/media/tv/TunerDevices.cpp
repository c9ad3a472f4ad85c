/*
 * Lists the TV tuners a machine offers, either by asking Linux devices found through udev or by
 * reporting one simulated DVB-T tuner backed by a stream file. CreateTunerEnumerator picks between
 * them by an environment variable. The Linux enumerator walks a subsystem's device nodes, opens
 * each briefly and keeps those whose driver answers describe a usable tuner. A device that cannot
 * be opened or queried is left out, and the others are still listed.
 */
#include "media/tv/TunerDevices.h"

#include <fcntl.h>
#include <libudev.h>
#include <linux/dvb/frontend.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "media/tv/TVSettings.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"

namespace {

// These deleters let unique_ptr drop udev's references on each early return.
struct CUdevUnref {
    void operator()(udev* p) const { udev_unref(p); }
};
struct CUdevEnumerateUnref {
    void operator()(udev_enumerate* p) const { udev_enumerate_unref(p); }
};
struct CUdevDeviceUnref {
    void operator()(udev_device* p) const { udev_device_unref(p); }
};

class CDeviceFile {
public:
    // Read-only is enough for the queries here and leaves a DVB frontend free for a program that
    // has it open for writing. O_NONBLOCK keeps the open from waiting on the device. A failed open
    // leaves -1, which callers test through Get.
    explicit CDeviceFile(const char* pszPath) : m_nFd(::open(pszPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
    ~CDeviceFile()
    {
        if (m_nFd >= 0)
            ::close(m_nFd);
    }
    // A copy would close the same descriptor twice.
    CDeviceFile(const CDeviceFile&) = delete;
    CDeviceFile& operator=(const CDeviceFile&) = delete;
    int Get() const { return m_nFd; }

private:
    int m_nFd;
};

// Calls fnDevice with each device node of the subsystem, in udev's order.
template <typename FDevice>
void ForEachDeviceNode(const char* pszSubsystem, FDevice&& fnDevice)
{
    std::unique_ptr<udev, CUdevUnref> spUdev(udev_new());
    if (!spUdev)
        return;
    std::unique_ptr<udev_enumerate, CUdevEnumerateUnref> spEnumerate(udev_enumerate_new(spUdev.get()));
    // A failure at any step means no calls at all, so the caller ends up with an empty list.
    if (!spEnumerate || udev_enumerate_add_match_subsystem(spEnumerate.get(), pszSubsystem) < 0 ||
        udev_enumerate_scan_devices(spEnumerate.get()) < 0)
        return;
    udev_list_entry* pEntry = nullptr;
    udev_list_entry_foreach(pEntry, udev_enumerate_get_list_entry(spEnumerate.get()))
    {
        std::unique_ptr<udev_device, CUdevDeviceUnref> spDevice(
            udev_device_new_from_syspath(spUdev.get(), udev_list_entry_get_name(pEntry)));
        // The text belongs to spDevice and is valid only during the callback, so callbacks copy
        // what they keep. Entries without a device node are passed over.
        const char* pszNode = spDevice ? udev_device_get_devnode(spDevice.get()) : nullptr;
        if (pszNode)
            fnDevice(spDevice.get(), pszNode);
    }
}

int NetworkTypeOf(fe_type_t eType)
{
    switch (eType) {
    case FE_QPSK:
        return eInputDVBS;
    case FE_QAM:
        return eInputDVBC;
    case FE_OFDM:
        return eInputDVBT;
    case FE_ATSC:
        return eInputATSC;
    }
    // Reached for a value outside the four kinds; the tuner is still listed, with -1 as its type.
    return -1;
}

} // namespace

std::vector<STunerDevice> CLinuxTunerEnumerator::EnumerateDigital()
{
    std::vector<STunerDevice> aDevices;
    ForEachDeviceNode("dvb", [&](udev_device* pDevice, const char* pszNode) {
        // An adapter also has nodes such as demux and dvr in this subsystem; only the frontend
        // stands for the tuner, so each is listed once per frontend.
        const char* pszType = udev_device_get_property_value(pDevice, "DVB_DEVICE_TYPE");
        if (!pszType || std::strcmp(pszType, "frontend") != 0)
            return;
        CDeviceFile file(pszNode);
        dvb_frontend_info info{};
        if (file.Get() < 0 || ioctl(file.Get(), FE_GET_INFO, &info) != 0) {
            LogLine(eLogTV, u"CLinuxTunerEnumerator::EnumerateDigital", u"%s cannot be asked: %s",
                    CWString::FromUtf8(pszNode), CWString::FromUtf8(std::strerror(errno)));
            return;
        }
        // Guarantees an end for FromUtf8 even if the driver filled the whole array.
        info.name[sizeof(info.name) - 1] = '\0';
        aDevices.push_back(
            {CWString::FromUtf8(info.name), CWString::FromUtf8(pszNode), true, CWString(), NetworkTypeOf(info.type)});
    });
    return aDevices;
}

std::vector<STunerDevice> CLinuxTunerEnumerator::EnumerateAnalog()
{
    std::vector<STunerDevice> aDevices;
    ForEachDeviceNode("video4linux", [&](udev_device*, const char* pszNode) {
        CDeviceFile file(pszNode);
        v4l2_capability capability{};
        if (file.Get() < 0 || ioctl(file.Get(), VIDIOC_QUERYCAP, &capability) != 0)
            return;
        // The capabilities field covers the whole card, device_caps just this node. A card's VBI
        // node may thus report video capture in the first but not in the second, and would
        // otherwise be listed as another tuner.
        const uint32_t nCaps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps
                                                                                : capability.capabilities;
        if ((nCaps & V4L2_CAP_TUNER) == 0 || (nCaps & V4L2_CAP_VIDEO_CAPTURE) == 0)
            return;
        const char* pszCard = reinterpret_cast<const char*>(capability.card);
        // The length is bounded by the array, so a name that fills it without a terminator isn't
        // read past its end.
        aDevices.push_back({CWString::FromUtf8(std::string(pszCard, strnlen(pszCard, sizeof(capability.card)))),
                            CWString::FromUtf8(pszNode), false, CWString()});
    });
    return aDevices;
}

// Asks no hardware; the stream file given at construction goes along in the entry.
std::vector<STunerDevice> CSimulatedTunerEnumerator::EnumerateDigital()
{
    return {{u"Simulated DVB-T Tuner", u"simulated/dvb/adapter0/frontend0", true, m_strStreamFile, eInputDVBT}};
}

std::unique_ptr<ITunerEnumerator> CreateTunerEnumerator()
{
    const char* pszStream = std::getenv("HALVORA_TV_TUNER");
    // A variable set to an empty text counts as not set and leaves the real devices in use.
    if (pszStream && *pszStream)
        return std::make_unique<CSimulatedTunerEnumerator>(CWString::FromUtf8(pszStream));
    return std::make_unique<CLinuxTunerEnumerator>();
}
