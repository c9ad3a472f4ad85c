/*
 * Reports discs put into optical drives and tells what kind of disc a drive holds, both from
 * udev's device properties. The monitor runs one thread that waits on a udev socket and a stop
 * event together, and passes the device node of each matching event to the callback on that
 * thread. Classifying is separate: a device's properties are copied into a plain map, and the kind
 * is decided from that map alone.
 */
#include "tools/mediacheck/DiscMonitor.h"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>

#include "core/FileDescriptor.h"
#include "system/log/LogScope.h"
#include "tools/mediacheck/MediaCheck.h"

namespace {

struct SUdevDeleter {
    void operator()(udev* p) const { udev_unref(p); }
    void operator()(udev_monitor* p) const { udev_monitor_unref(p); }
    void operator()(udev_device* p) const { udev_device_unref(p); }
};
template <typename T>
using TUdevPtr = std::unique_ptr<T, SUdevDeleter>;

// Copies names and values, since the list entries belong to the device and go away with it. A
// missing value becomes empty text.
std::map<std::string, std::string> DeviceProperties(udev_device* pDevice)
{
    std::map<std::string, std::string> mapProperties;
    udev_list_entry* pEntry = nullptr;
    udev_list_entry_foreach(pEntry, udev_device_get_properties_list_entry(pDevice))
    {
        const char* pszValue = udev_list_entry_get_value(pEntry);
        mapProperties[udev_list_entry_get_name(pEntry)] = pszValue ? pszValue : "";
    }
    return mapProperties;
}

// A property that is missing or not a number counts as 0 tracks.
int TrackCount(const std::map<std::string, std::string>& mapProperties, const char* pszName)
{
    const auto it = mapProperties.find(pszName);
    return it == mapProperties.end() ? 0 : std::atoi(it->second.c_str());
}

class CUdevDiscMonitor final : public IDiscArrivalMonitor {
public:
    // The thread uses this object's stop event and must be joined before the members go;
    // destroying a joinable std::thread would end the program.
    ~CUdevDiscMonitor() override { Stop(); }

    bool Start(std::function<void(const CWString& strDevice)> fnArrived) override
    {
        TUdevPtr<udev> spUdev(udev_new());
        // The "udev" source delivers events after udev's rules have run, so the ID_CDROM
        // properties are already set; raw kernel events lack them.
        TUdevPtr<udev_monitor> spMonitor(spUdev ? udev_monitor_new_from_netlink(spUdev.get(), "udev") : nullptr);
        if (!spMonitor || udev_monitor_filter_add_match_subsystem_devtype(spMonitor.get(), "block", "disk") < 0 ||
            udev_monitor_enable_receiving(spMonitor.get()) < 0 || !m_stopEvent.IsValid()) {
            LogLine(eLogGeneral, u"CUdevDiscMonitor", u"Disc arrivals cannot be watched (no udev)");
            return false;
        }
        // The thread's function owns the udev objects and the callback, so they live exactly as
        // long as the watching needs them.
        m_thread = std::thread([this, spUdev = std::move(spUdev), spMonitor = std::move(spMonitor),
                                fnArrived = std::move(fnArrived)] { Run(spMonitor.get(), fnArrived); });
        return true;
    }

    // Waits for a running callback to return, so the callback must not call it: the thread would
    // join itself. Without a started thread it does nothing.
    void Stop() override
    {
        if (!m_thread.joinable())
            return;
        const uint64_t nOne = 1;
        (void)!write(m_stopEvent.Get(), &nOne, sizeof(nOne));
        m_thread.join();
    }

private:
    void Run(udev_monitor* pMonitor, const std::function<void(const CWString&)>& fnArrived)
    {
        for (;;) {
            pollfd aPoll[2] = {{m_stopEvent.Get(), POLLIN, 0}, {udev_monitor_get_fd(pMonitor), POLLIN, 0}};
            const int nReady = ::poll(aPoll, 2, -1);
            if (nReady < 0 && errno == EINTR)
                continue;
            // The stop event is tested before the device is read, so device events still waiting
            // at that moment are dropped.
            if (nReady < 0 || (aPoll[0].revents & POLLIN))
                return;
            TUdevPtr<udev_device> spDevice(udev_monitor_receive_device(pMonitor));
            if (!spDevice)
                continue;
            const char* pszAction = udev_device_get_action(spDevice.get());
            const char* pszMedia = udev_device_get_property_value(spDevice.get(), "ID_CDROM_MEDIA");
            const char* pszNode = udev_device_get_devnode(spDevice.get());
            // A disc going into a present drive is a "change" of that drive, while "add" announces
            // the drive itself. An ejected disc leaves no media mark and is passed over. No state
            // is kept, so a further change event with the same disc inside calls back again.
            if (pszAction && std::string_view(pszAction) == "change" && pszMedia && std::string_view(pszMedia) == "1" &&
                pszNode)
                fnArrived(CWString::FromUtf8(pszNode));
        }
    }

    CFileDescriptor m_stopEvent{eventfd(0, EFD_CLOEXEC)};
    std::thread m_thread;
};

} // namespace

std::unique_ptr<IDiscArrivalMonitor> CreateUdevDiscMonitor()
{
    return std::make_unique<CUdevDiscMonitor>();
}

int DiscKindFromProperties(const std::map<std::string, std::string>& mapProperties)
{
    const auto Has = [&](const char* pszName, const char* pszValue) {
        const auto it = mapProperties.find(pszName);
        return it != mapProperties.end() && it->second == pszValue;
    };
    if (!Has("ID_CDROM_MEDIA", "1"))
        return 0;
    // Tested before the DVD names, so a blank recordable DVD also gives kDiscBlankCD.
    if (Has("ID_CDROM_MEDIA_STATE", "blank"))
        return kDiscBlankCD;
    for (const auto& [strName, strValue] : mapProperties)
        if (strName.starts_with("ID_CDROM_MEDIA_DVD") || strName.starts_with("ID_CDROM_MEDIA_BD"))
            return kDiscDVD;
    const int nAudio = TrackCount(mapProperties, "ID_CDROM_MEDIA_TRACK_COUNT_AUDIO");
    // 12 audio tracks and 1 data track give an enhanced audio CD, 12 and 0 an audio CD, 0 and 1 a
    // data CD.
    if (nAudio > 0)
        return TrackCount(mapProperties, "ID_CDROM_MEDIA_TRACK_COUNT_DATA") > 0 ? kDiscEnhancedAudioCD : kDiscAudioCD;
    return kDiscDataCD;
}

bool ReadDiscKind(const CWString& strDevice, int& nKind)
{
    struct stat st {};
    if (::stat(strDevice.ToUtf8().c_str(), &st) != 0 || !S_ISBLK(st.st_mode))
        return false;
    TUdevPtr<udev> spUdev(udev_new());
    // Looked up by device number, not by name, so a link such as /dev/cdrom works as well.
    TUdevPtr<udev_device> spDevice(spUdev ? udev_device_new_from_devnum(spUdev.get(), 'b', st.st_rdev) : nullptr);
    if (!spDevice)
        return false;
    nKind = DiscKindFromProperties(DeviceProperties(spDevice.get()));
    // With no disc in the drive nKind is set to 0 and the result is false; the earlier failures
    // leave nKind untouched.
    return nKind != 0;
}
