#pragma once
// CRemoteInputWnd: the hot-key helper's hidden window ("Vantrel HVE Remote Notification
// Window") that takes the media remote's HID reports as raw input (its vendor collection
// 0xFFBC/0x88 and consumer controls 0x0C/0x01, also while another program has the keyboard)
// and hands each button to the helper. A scan button while television plays scans: the first
// step at once, then again while the button is held, every 100 ms (the first repeat after
// 250 ms) with a step that grows with the time held; the next report, which the remote sends
// when the button is let go, stops it.
// Rulings:
// - Repeat n's step is the first step times 1 + n/5 (at most 10 times the first step), times
//   the time since the last step over the interval the timer was set for (1 to 4), so that a
//   timer that came late catches up.
// - The system's remote tray program has no counterpart here: nothing is stopped at the start
//   or started again at the end.
// Thread: the UI thread.

#include <cstdint>
#include <span>

#include "platform/window/RawInput.h"
#include "ui/framework/HiddenWnd.h"

class CHVHotKeyHelper;

inline constexpr const char16_t* kRemoteInputWindowName = u"Vantrel HVE Remote Notification Window";
inline constexpr UINT kRemoteScanFirstRepeatMs = 250;
inline constexpr UINT kRemoteScanRepeatMs = 100;

class CRemoteInputWnd final : public VXHiddenWnd {
public:
    // The helper must outlive the window.
    explicit CRemoteInputWnd(CHVHotKeyHelper& helper) : m_helper(helper) {}
    ~CRemoteInputWnd() override;
    const char* GetTypeName() const override { return "CRemoteInputWnd"; }

    // Creates the window and registers it for the remote's collections; false when either fails.
    bool Start();
    bool IsScanning() const { return m_bScanning; }
    // A repeat's step (Rulings).
    static int ScaleScanStep(int nFirstStep, int nRepeats, uint32_t nElapsedMs, uint32_t nIntervalMs);

    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR nId) override;

private:
    void OnRawInput(HRAWINPUT hInput);
    void OnRemoteReport(std::span<const uint8_t> report);
    void StartScan(int nStep, int nAlsoCode);
    void StopScan();
    uint32_t MillisecondsSinceLastStep(LONGLONG& nNow) const;

    CHVHotKeyHelper& m_helper;
    bool m_bRegistered = false;
    // The scan: its first step (ms), the command the other channels are kept from sending, the
    // performance counter of the last step, the repeats so far and the timer's interval.
    bool m_bScanning = false;
    int m_nFirstStep = 0;
    int m_nSuppressCode = 0;
    LONGLONG m_nLastStep = 0;
    int m_nRepeats = 0;
    UINT m_nIntervalMs = kRemoteScanFirstRepeatMs;
};
