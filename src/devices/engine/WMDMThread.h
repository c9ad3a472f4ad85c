#pragma once
// CWMDMThread: finds the portable devices that are connected. It runs our helper VXWorker with
// "/AnalyzeDevices", an input file (the device names to leave out) and an output file (one
// device description per connected device), and keeps the list of the last pass that worked.
// Requests close together are merged: a pass starts once 2,500 ms passed since the last one,
// so a burst of device notifications costs one run of the helper.
//
// Rulings:
// - The lock is never held while the helper runs: requests and GetDevices do not wait for it.
// - A helper that cannot start, fails, outlives 300 s or is stopped leaves the list as it was;
//   a result file that cannot be read or is no bag keeps it too (both are logged). A bag
//   without "Devices" empties it.
// - The input file is written in Windows-1252, as the helper reads it.
// Thread: RequestEnumeration, GetDevices and the notifications on the UI thread; the passes on
// the thread's own.

#include <functional>
#include <mutex>
#include <vector>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "devices/engine/HHDeviceDescription.h"
#include "system/threads/Thread.h"

inline constexpr uint64_t kWMDMQuietMs = 2500;
inline constexpr DWORD kWMDMPollMs = 250;
inline constexpr int kWMDMWorkerLimitMs = 300000;

class CWMDMThread final : public CThread {
public:
    // fnDone runs on the UI thread when a pass, or a run of passes, has ended.
    explicit CWMDMThread(std::function<void()> fnDone);
    ~CWMDMThread() override;

    // astrIgnored: the names the helper leaves out (the map's ignored devices, then the table's).
    int RequestEnumeration(const CWStringArray& astrIgnored);
    // The descriptions of the last pass that worked, in order; texts that are no bag are left out.
    int GetDevices(std::vector<CHHDeviceDescription>& aDevices) const;

    // The helper program (tests put a stand-in in its place); empty: VXWorker of the program's
    // folder.
    static void SetWorkerProgram(const CWString& strProgram);

    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

protected:
    int Thread() override;

private:
    void RunPass();

    std::function<void()> m_fnDone;

    mutable std::mutex m_lock;
    bool m_bRequestPending = false; // guarded by m_lock
    uint64_t m_nRequestTicks = 0;   // guarded by m_lock
    CWStringArray m_astrIgnored;    // guarded by m_lock
    CWStringArray m_astrDevices;    // guarded by m_lock
};
