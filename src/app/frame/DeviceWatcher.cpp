#include "app/frame/DeviceWatcher.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core/WString.h"
#include "platform/volumes/VolumeProvider.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"

namespace {

struct SDeviceWatchEntry {
    CWString strDevice;
    CWString strMountPoint;
    bool bOptical = false;
};

} // namespace

class CDeviceWatcher::CImpl {
public:
    explicit CImpl(HWND hFrame) : m_hFrame(hFrame) {}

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
            for (const auto& entry : m_aLast)
                UnitBit(entry.strDevice);
            return;
        }
        for (const auto& entry : aNow) {
            if (!Contains(m_aLast, entry))
                Post(DBT_DEVICEARRIVAL, entry);
        }
        for (const auto& entry : m_aLast) {
            if (!Contains(aNow, entry))
                Post(DBT_DEVICEREMOVECOMPLETE, entry);
        }
        m_aLast = std::move(aNow);
    }

    void Run(DWORD nIntervalMs)
    {
        std::unique_lock lock(m_stopMutex);
        while (!m_bStop) {
            lock.unlock();
            CheckNow();
            lock.lock();
            m_stopCondition.wait_for(lock, std::chrono::milliseconds(nIntervalMs), [this] { return m_bStop; });
        }
    }

    void Stop()
    {
        std::lock_guard lock(m_stopMutex);
        m_bStop = true;
        m_stopCondition.notify_all();
    }

private:
    static bool Contains(const std::vector<SDeviceWatchEntry>& aEntries, const SDeviceWatchEntry& entry)
    {
        return std::any_of(aEntries.begin(), aEntries.end(), [&](const SDeviceWatchEntry& other) {
            return other.strDevice == entry.strDevice && other.strMountPoint == entry.strMountPoint;
        });
    }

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
    std::mutex m_stopMutex;
    std::condition_variable m_stopCondition;
    bool m_bStop = false;
    std::thread m_thread;
    friend class CDeviceWatcher;
};

CDeviceWatcher::CDeviceWatcher(HWND hFrame, DWORD nIntervalMs) : m_spImpl(std::make_shared<CImpl>(hFrame))
{
    if (nIntervalMs > 0)
        m_spImpl->m_thread = std::thread([spImpl = m_spImpl, nIntervalMs] { spImpl->Run(nIntervalMs); });
}

CDeviceWatcher::~CDeviceWatcher()
{
    m_spImpl->Stop();
    if (m_spImpl->m_thread.joinable())
        m_spImpl->m_thread.join();
}

void CDeviceWatcher::CheckNow()
{
    m_spImpl->CheckNow();
}
