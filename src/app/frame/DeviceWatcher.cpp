/*
 * Turns two kernel-side sources, the mount table and udev's USB events, into WM_DEVICECHANGE
 * messages for one frame window. A worker thread sleeps in poll; a mount change makes it compare a
 * fresh volume list with the previous one, while a USB event skips the comparison and sends only
 * the general notice. Messages are queued to the UI thread and sent from there. The remembered
 * list and the device numbering are shared with outside callers of CheckNow under one mutex.
 * Destruction must signal the thread before joining it.
 */
#include "app/frame/DeviceWatcher.h"

#include <fcntl.h>
#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/FileDescriptor.h"
#include "core/WString.h"
#include "platform/volumes/VolumeProvider.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"

namespace {

struct SUdevUnref {
    void operator()(udev* p) const { udev_unref(p); }
};
struct SUdevMonitorUnref {
    void operator()(udev_monitor* p) const { udev_monitor_unref(p); }
};

// One mounted volume as a look saw it. Device and mount point together are its identity; the
// optical flag only travels along for the message.
struct SDeviceWatchEntry {
    CWString strDevice;
    CWString strMountPoint;
    bool bOptical = false;
};

} // namespace

class CDeviceWatcher::CImpl {
public:
    explicit CImpl(HWND hFrame) : m_hFrame(hFrame), m_stopEvent(eventfd(0, EFD_CLOEXEC)) {}

    // The volumes are read before the mutex is taken, so a slow drive does not keep another caller
    // waiting at the lock. The mutex then covers the first-look flag, the remembered list and the
    // device numbering together.
    void CheckNow()
    {
        std::vector<SDeviceWatchEntry> aNow;
        for (const auto& volume : GetVolumeProvider().GetVolumes()) {
            if (volume.m_strMountPoint.IsEmpty())
                continue; // an empty drive is no volume
            aNow.push_back({volume.m_strDevice, volume.m_strMountPoint, volume.m_bOptical});
        }
        std::lock_guard lock(m_checkMutex);
        if (m_bFirst) {
            m_bFirst = false;
            m_aLast = std::move(aNow);
            // Numbers the devices already present without announcing them, so the first in the
            // list gets bit 0 and later arrivals continue after them.
            for (const auto& entry : m_aLast)
                UnitBit(entry.strDevice);
            return;
        }
        bool bChanged = false;
        // Arrivals go out before removals. A device that moved from /media/a to /media/b matches
        // on neither side, so it yields an arrival and then a removal, both with the same unit
        // bit.
        for (const auto& entry : aNow) {
            if (!Contains(m_aLast, entry)) {
                Post(DBT_DEVICEARRIVAL, entry);
                bChanged = true;
            }
        }
        for (const auto& entry : m_aLast) {
            if (!Contains(aNow, entry)) {
                Post(DBT_DEVICEREMOVECOMPLETE, entry);
                bChanged = true;
            }
        }
        m_aLast = std::move(aNow);
        if (bChanged)
            PostNodesChanged();
    }

    // A device was plugged in or out: the portable devices are looked for again.
    void PostNodesChanged()
    {
        // Needs no lock, as it reads just the window handle; CheckNow calls it with the mutex
        // held, Run without. The handle is copied so that the queued call does not depend on this
        // object still existing.
        const HWND hFrame = m_hFrame;
        PostToUiThread([hFrame] {
            if (IsWindow(hFrame))
                SendMessageW(hFrame, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
        });
    }

    // Volumes come and go with mounts: the kernel marks the mount table (POLLPRI) on each
    // change, so the thread sleeps until one. Without the table it looks every nIntervalMs.
    // USB devices that bring no volume (media players over MTP) are heard from udev.
    void Run(DWORD nIntervalMs)
    {
        // The table and the monitor are opened before the first look, so a change that happens
        // during that look still wakes the poll afterwards.
        const CFileDescriptor mounts(open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
        // A timeout of -1 makes poll wait without limit; with the default interval and no table it
        // is 2000, and each timeout causes a look.
        const int nWaitMs = mounts.IsValid() ? -1 : static_cast<int>(nIntervalMs);
        std::unique_ptr<udev, SUdevUnref> spUdev(udev_new());
        std::unique_ptr<udev_monitor, SUdevMonitorUnref> spMonitor(
            spUdev ? udev_monitor_new_from_netlink(spUdev.get(), "udev") : nullptr);
        // The filter is set before receiving starts, so it holds from the first event. If either
        // step fails the monitor is dropped, and volumes are still watched without it.
        if (spMonitor && (udev_monitor_filter_add_match_subsystem_devtype(spMonitor.get(), "usb", "usb_device") < 0 ||
                          udev_monitor_enable_receiving(spMonitor.get()) < 0))
            spMonitor.reset();
        CheckNow();
        for (;;) {
            // Rebuilt for each wait. poll ignores an entry whose descriptor is negative, so a
            // missing monitor needs no separate case.
            pollfd aPoll[3] = {{m_stopEvent.Get(), POLLIN, 0},
                               {mounts.Get(), POLLPRI, 0},
                               {spMonitor ? udev_monitor_get_fd(spMonitor.get()) : -1, POLLIN, 0}};
            const int nReady = ::poll(aPoll, 3, nWaitMs);
            // A signal interrupted the wait and revents holds nothing usable, so wait again; any
            // other error ends the thread.
            if (nReady < 0 && errno == EINTR)
                continue;
            if (nReady < 0 || (aPoll[0].revents & POLLIN))
                return;
            if (aPoll[2].revents & POLLIN) {
                // Empties the queue, since unread events would make the next poll return at once.
                // Several queued events thus become a single notice.
                while (udev_device* pDevice = udev_monitor_receive_device(spMonitor.get()))
                    udev_device_unref(pDevice);
                PostNodesChanged();
            }
            if (aPoll[1].revents & POLLPRI || nReady == 0)
                CheckNow();
        }
    }

    // The event counter is never read back, so it stays readable: a stop signalled before the
    // thread reaches poll still ends it.
    void Stop()
    {
        const uint64_t nOne = 1;
        (void)!write(m_stopEvent.Get(), &nOne, sizeof(nOne));
    }

private:
    static bool Contains(const std::vector<SDeviceWatchEntry>& aEntries, const SDeviceWatchEntry& entry)
    {
        return std::any_of(aEntries.begin(), aEntries.end(), [&](const SDeviceWatchEntry& other) {
            return other.strDevice == entry.strDevice && other.strMountPoint == entry.strMountPoint;
        });
    }

    // Call with m_checkMutex held. Devices are appended and never removed, which keeps a device's
    // bit the same when it goes and returns. The third device has index 2 and gets mask 4; the
    // fortieth has index 39, is limited to 31 and gets 0x80000000.
    DWORD UnitBit(const CWString& strDevice)
    {
        auto it = std::find(m_astrDevices.begin(), m_astrDevices.end(), strDevice);
        if (it == m_astrDevices.end())
            it = m_astrDevices.insert(m_astrDevices.end(), strDevice);
        const auto nIndex = std::min<std::ptrdiff_t>(it - m_astrDevices.begin(), 31);
        return DWORD{1} << nIndex;
    }

    void Post(WPARAM nEvent, const SDeviceWatchEntry& entry)
    {
        DEV_BROADCAST_VOLUME header{};
        header.dbcv_size = sizeof(header);
        header.dbcv_devicetype = DBT_DEVTYP_VOLUME;
        header.dbcv_unitmask = UnitBit(entry.strDevice);
        header.dbcv_flags = entry.bOptical ? DBTF_MEDIA : 0;
        const HWND hFrame = m_hFrame;
        // The header is captured by value, so it lives inside the queued call while the message
        // points at it. A receiver must copy what it needs before returning, because the pointer
        // ends with the call.
        PostToUiThread([hFrame, nEvent, header] {
            if (IsWindow(hFrame))
                SendMessageW(hFrame, WM_DEVICECHANGE, nEvent, reinterpret_cast<LPARAM>(&header));
        });
    }

    HWND m_hFrame;
    std::mutex m_checkMutex;
    bool m_bFirst = true;
    std::vector<SDeviceWatchEntry> m_aLast;
    std::vector<CWString> m_astrDevices;
    CFileDescriptor m_stopEvent; // readable once the watcher is being destroyed
    std::thread m_thread;
    // An enclosing class has no special access to a nested class's private members, and the
    // watcher starts and joins m_thread itself.
    friend class CDeviceWatcher;
};

CDeviceWatcher::CDeviceWatcher(HWND hFrame, DWORD nIntervalMs) : m_spImpl(std::make_shared<CImpl>(hFrame))
{
    // The thread holds its own reference to the implementation. It starts once the members are
    // built, so Run finds the mutex and the stop event ready.
    if (nIntervalMs > 0)
        m_spImpl->m_thread = std::thread([spImpl = m_spImpl, nIntervalMs] { spImpl->Run(nIntervalMs); });
}

CDeviceWatcher::~CDeviceWatcher()
{
    m_spImpl->Stop();
    // Not joinable when the interval was 0. Otherwise the join waits for a look in progress, and
    // leaving it out would terminate the program when the std::thread is destroyed.
    if (m_spImpl->m_thread.joinable())
        m_spImpl->m_thread.join();
}

void CDeviceWatcher::CheckNow()
{
    m_spImpl->CheckNow();
}
