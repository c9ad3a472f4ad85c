/*
 * Takes HID reports from WM_INPUT, cuts the single report out of each item and has the helper
 * decode it into a command. A scan button starts a timer-driven repeat instead: StartScan sends
 * the first step and notes the time, OnTimer sends the growing steps and sets the timer again, and
 * the next raw input stops the scan before it is decoded itself. Start has to come first, as it
 * creates the window that both the registration and the timer use.
 */
#include "ui/main/commands/RemoteInputWnd.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/base/Time.h"
#include "platform/window/Window.h"
#include "ui/main/commands/HotKeyHelper.h"

namespace {

constexpr UINT_PTR kScanTimer = 1;
constexpr double kScanGrowthPerRepeat = 0.2;
constexpr double kScanMostGrowth = 10.0;
constexpr double kScanMostCatchUp = 4.0;

// The target window is null here because it does not exist yet. RIDEV_INPUTSINK requires one, so
// Start fills it into a copy of this table.
constexpr RAWINPUTDEVICE kRemoteCollections[] = {
    {0xFFBC, 0x88, RIDEV_INPUTSINK, nullptr},
    {0x0C, 0x01, RIDEV_INPUTSINK, nullptr},
};

} // namespace

CRemoteInputWnd::~CRemoteInputWnd()
{
    if (m_bRegistered) {
        // RIDEV_REMOVE demands a null target window, otherwise the call fails, so the entries are
        // built anew instead of reusing those from Start.
        RAWINPUTDEVICE aRemove[std::size(kRemoteCollections)];
        for (size_t i = 0; i < std::size(kRemoteCollections); ++i)
            aRemove[i] = {kRemoteCollections[i].usUsagePage, kRemoteCollections[i].usUsage, RIDEV_REMOVE, nullptr};
        (void)RegisterRawInputDevices(aRemove, static_cast<UINT>(std::size(aRemove)), sizeof(RAWINPUTDEVICE));
    }
    Destroy();
}

bool CRemoteInputWnd::Start()
{
    if (!CreateHidden(kVXNotificationClass, kRemoteInputWindowName))
        return false;
    RAWINPUTDEVICE aDevices[std::size(kRemoteCollections)];
    for (size_t i = 0; i < std::size(kRemoteCollections); ++i) {
        aDevices[i] = kRemoteCollections[i];
        aDevices[i].hwndTarget = GetHwnd();
    }
    m_bRegistered = RegisterRawInputDevices(aDevices, static_cast<UINT>(std::size(aDevices)), sizeof(RAWINPUTDEVICE));
    return m_bRegistered;
}

int CRemoteInputWnd::ScaleScanStep(int nFirstStep, int nRepeats, uint32_t nElapsedMs, uint32_t nIntervalMs)
{
    // With a first step of 5000, repeat 5 that comes 150 ms after the last step on a 100 ms timer
    // gives 5000 * 2.0 * 1.5 = 15000. Growth reaches its limit of 10 at repeat 45. An early timer
    // never shrinks the step, and a negative step scales the same way backwards.
    const double dGrowth = std::min(1.0 + kScanGrowthPerRepeat * nRepeats, kScanMostGrowth);
    const double dCatchUp = nIntervalMs == 0
                                ? 1.0
                                : std::clamp(static_cast<double>(nElapsedMs) / nIntervalMs, 1.0, kScanMostCatchUp);
    return static_cast<int>(std::lround(nFirstStep * dGrowth * dCatchUp));
}

LRESULT CRemoteInputWnd::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_INPUT) {
        OnRawInput(reinterpret_cast<HRAWINPUT>(lParam));
        return 0;
    }
    return VXHiddenWnd::WindowProc(nMessage, wParam, lParam);
}

void CRemoteInputWnd::OnRawInput(HRAWINPUT hInput)
{
    // Any report ends a held scan: the remote sends one when the button is let go.
    StopScan();
    constexpr size_t nReportAt = offsetof(RAWINPUT, data.hid.bRawData);
    UINT cbSize = 0;
    // The call with a null buffer only asks for the size and returns 0 on success. Refusing
    // anything shorter than the fixed front also keeps the later cbSize - nReportAt from wrapping
    // round.
    if (GetRawInputData(hInput, RID_INPUT, nullptr, &cbSize, sizeof(RAWINPUTHEADER)) != 0 || cbSize < nReportAt)
        return;
    std::vector<BYTE> abItem(cbSize);
    if (GetRawInputData(hInput, RID_INPUT, abItem.data(), &cbSize, sizeof(RAWINPUTHEADER)) != cbSize)
        return;
    // Only the fixed front is copied into a real RAWINPUT; the report itself varies in length and
    // is read from the byte buffer.
    RAWINPUT input{};
    std::copy_n(abItem.data(), nReportAt, reinterpret_cast<BYTE*>(&input));
    // Exactly one report, and all of it in the item.
    if (input.header.dwType != RIM_TYPEHID || input.data.hid.dwCount != 1 ||
        input.data.hid.dwSizeHid > cbSize - nReportAt)
        return;
    OnRemoteReport(std::span<const uint8_t>(abItem.data() + nReportAt, input.data.hid.dwSizeHid));
}

void CRemoteInputWnd::OnRemoteReport(std::span<const uint8_t> report)
{
    const SRemoteButton button = CHVHotKeyHelper::DecodeRemoteReport(report);
    // Code 0 means the report names no button to pass on. The held scan has already been stopped
    // by then, so nothing is left to do.
    if (button.nCode == 0)
        return;
    if (button.bScanButton && m_helper.IsScanEngine()) {
        // Code 10003 scans forward; any other scan button scans backward.
        StartScan(button.nCode == 10003 ? kScanForwardStep : kScanBackwardStep, button.nCode);
        return;
    }
    m_helper.ProcessRemoteCommand(button.nCode, button.nParam, 0);
}

void CRemoteInputWnd::StartScan(int nStep, int nAlsoCode)
{
    m_nFirstStep = nStep;
    m_nSuppressCode = nAlsoCode;
    m_helper.ProcessRemoteCommand(kScanCommand, nStep, nAlsoCode);
    // The clock is read after the first command was sent, so time spent in that command does not
    // count as lateness of the first repeat.
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    m_nLastStep = now.QuadPart;
    m_nRepeats = 0;
    m_nIntervalMs = kRemoteScanFirstRepeatMs;
    // If the timer cannot be set, the button has still given its first step and no scan counts as
    // running.
    m_bScanning = SetTimer(GetHwnd(), kScanTimer, m_nIntervalMs, nullptr) != 0;
}

void CRemoteInputWnd::StopScan()
{
    if (m_bScanning)
        KillTimer(GetHwnd(), kScanTimer);
    m_bScanning = false;
}

uint32_t CRemoteInputWnd::MillisecondsSinceLastStep(LONGLONG& nNow) const
{
    LARGE_INTEGER now{};
    LARGE_INTEGER frequency{};
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    nNow = now.QuadPart;
    // A result of 0 is harmless to ScaleScanStep, which raises the ratio to at least 1. Otherwise
    // ticks become milliseconds: 2,500,000 ticks at 10,000,000 a second give 250.
    if (frequency.QuadPart <= 0 || nNow <= m_nLastStep)
        return 0;
    return static_cast<uint32_t>((nNow - m_nLastStep) * 1000 / frequency.QuadPart);
}

void CRemoteInputWnd::OnTimer(UINT_PTR nId)
{
    // KillTimer does not take back a WM_TIMER that is already posted, so the flag keeps a late one
    // from stepping after the scan has stopped.
    if (nId != kScanTimer || !m_bScanning) {
        VXHiddenWnd::OnTimer(nId);
        return;
    }
    LONGLONG nNow = 0;
    const uint32_t nElapsedMs = MillisecondsSinceLastStep(nNow);
    // The elapsed time is measured against the interval this tick was set for, so m_nIntervalMs
    // may change only afterwards. The first repeat, on time at 250 ms, gives 1.2 times the first
    // step.
    const int nStep = ScaleScanStep(m_nFirstStep, ++m_nRepeats, nElapsedMs, m_nIntervalMs);
    m_nLastStep = nNow;
    m_nIntervalMs = kRemoteScanRepeatMs;
    (void)SetTimer(GetHwnd(), kScanTimer, m_nIntervalMs, nullptr);
    // The command goes out last, when the time, interval and timer are already set for the next
    // repeat; a StopScan during the command therefore stays in force.
    m_helper.ProcessRemoteCommand(kScanCommand, nStep, m_nSuppressCode);
}
