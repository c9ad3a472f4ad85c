#pragma once
// CDeviceWatcher: tells the frame when volumes come and go, as WM_DEVICECHANGE with
// DBT_DEVICEARRIVAL or DBT_DEVICEREMOVECOMPLETE and a volume header. It compares the volume
// provider's list whenever the mount table changes, on a thread of its own that sleeps in
// between (reading volumes may block on a drive), and sends the changes to the frame on the
// UI thread. A volume that came or went, or a USB device that udev heard of, is also told as
// DBT_DEVNODES_CHANGED without a header: the portable devices are looked for again.
// Drives have no letters here: bit i of the unit mask stands for the i-th device the watcher
// has seen since it started (bits past 31 fold onto bit 31).
// Thread: made and destroyed on the UI thread; CheckNow from any thread.

#include <memory>

#include "platform/base/WinTypes.h"

inline constexpr WPARAM DBT_DEVNODES_CHANGED = 0x0007;
inline constexpr WPARAM DBT_DEVICEARRIVAL = 0x8000;
inline constexpr WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;
inline constexpr DWORD DBT_DEVTYP_VOLUME = 0x00000002;
inline constexpr WORD DBTF_MEDIA = 0x0001;

struct DEV_BROADCAST_VOLUME {
    DWORD dbcv_size;
    DWORD dbcv_devicetype;
    DWORD dbcv_reserved;
    DWORD dbcv_unitmask;
    WORD dbcv_flags;
};

class CDeviceWatcher {
public:
    // nIntervalMs 0: no thread; only CheckNow looks. Otherwise the interval of the looks when
    // the mount table cannot be watched.
    explicit CDeviceWatcher(HWND hFrame, DWORD nIntervalMs = 2000);
    ~CDeviceWatcher();
    CDeviceWatcher(const CDeviceWatcher&) = delete;
    CDeviceWatcher& operator=(const CDeviceWatcher&) = delete;

    // Compares the volumes now; the changes reach the frame at the UI thread's next dispatch.
    // The first look only learns what is there.
    void CheckNow();

private:
    class CImpl;
    std::shared_ptr<CImpl> m_spImpl;
};
