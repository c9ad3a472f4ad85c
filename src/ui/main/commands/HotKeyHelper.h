#pragma once
// CHVHotKeyHelper: media keys (registered as hot keys of the main frame, ids 0-3), the
// desktop's application commands (WM_APPCOMMAND, which our window system makes of media and
// browser keys that no hot key took) and the media remote's HID reports, turned into
// command-bus commands. One button often reaches us on two channels, so a command that a hot
// key or the remote sent less than 5 s before is not sent again by another channel, and any
// command within 200 ms of the last one is dropped as a repeat.
// The remote's reports arrive as raw input at the helper's remote window (RemoteInputWnd.h),
// made anew by each ApplySettings. The vendor keyboard software the helper would register with
// does not exist here.
// Thread: the UI thread.

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "app/core/Tools.h"
#include "core/WString.h"
#include "platform/base/ThreadChecker.h"

// "General - Hot Key Mode" (a numbered program setting) and its values.
inline constexpr int kHotKeyModeSetting = 31;
inline constexpr int kHotKeyModeAutomatic = 0;
inline constexpr int kHotKeyModeDisabled = 1;
inline constexpr int kHotKeyModeAppCommands = 2;
inline constexpr int kHotKeyModeHotKeys = 3;

inline constexpr uint32_t kHotKeyOtherChannelMs = 5000;
inline constexpr uint32_t kHotKeyAntiRepeatMs = 200;

inline constexpr const char16_t* kHotKeySource = u"Hot key";
inline constexpr const char16_t* kAppCommandSource = u"Application command";
inline constexpr const char16_t* kRemoteSource = u"HVE remote";

// The scan command of a held remote button, and its steps in milliseconds.
inline constexpr int kScanCommand = 10034;
inline constexpr int kScanForwardStep = 30000;
inline constexpr int kScanBackwardStep = -10000;
// The engine kind (engine information 10) of television: while it plays, the remote's next and
// previous buttons scan instead.
inline constexpr int kScanEngineKind = 11;

struct SHotKeyRecord {
    UINT nVirtualKey = 0;
    UINT fsModifiers = 0;
    int nCode = 0;
    int nParam = 0;
    bool bForegroundOnly = false;
};

// A remote button: its command, or a scan (next/previous track) that depends on the engine.
struct SRemoteButton {
    int nCode = 0;
    int nParam = 0;
    bool bScanButton = false;
};

// What the helper asks of the running program; tests replace it.
class IHVHotKeyServices {
public:
    virtual ~IHVHotKeyServices() = default;
    virtual bool PostCommand(int nCode, int nParam);
    virtual int GetHotKeyMode();
    // The base UI mode (0-3).
    virtual int GetUIMode();
    // The current zone's engine kind (engine information 10); -1 without a zone or engine.
    virtual int GetEngineKind();
    // The window hot keys are registered on; null when there is none.
    virtual HWND GetFrameWindow();
    // The window with the keyboard focus belongs to this program.
    virtual bool IsFocusInProgram();
};

class CRemoteInputWnd;

class CHVHotKeyHelper final : public CHotKeyHelper {
public:
    // Null services: the running program's. The services must outlive the helper.
    explicit CHVHotKeyHelper(IHVHotKeyServices* pServices = nullptr);
    ~CHVHotKeyHelper() override;

    void ApplySettings() override;
    bool ProcessHotKey(int nId) override;
    bool ProcessAppCommand(LPARAM lParam) override;
    bool AreAppCommandsOn() const override { return m_bAppCommandsOn; }
    bool AreHotKeysOn() const { return m_bHotKeysOn; }
    // Whether the remote's next and previous buttons scan (television plays).
    bool IsScanEngine() const { return m_pServices->GetEngineKind() == kScanEngineKind; }
    // Null when it could not start.
    CRemoteInputWnd* GetRemoteWindow() const { return m_spRemoteWnd.get(); }
    void ProcessRemoteCommand(int nCode, int nParam, int nAlsoCode);
    bool ProcessHVC(int nCode, int nParam, const char16_t* pszSource);

    const std::vector<SHotKeyRecord>& GetHotKeys() const { return m_aHotKeys; }

    // The option texts of the hot-key mode, joined by "|".
    static CWString HotKeyModeChoices();
    // The command of an application command (bits 16-27 of lParam) in a base UI mode; code 0
    // when it is not handled.
    static std::pair<int, int> MapAppCommand(int nAppCommand, int nUIMode);
    // A remote button of a HID report; code 0 for a report that is not one.
    static SRemoteButton DecodeRemoteReport(std::span<const uint8_t> report);

private:
    void RegisterHotKeys();
    void UnregisterHotKeys();

    IHVHotKeyServices m_defaultServices;
    IHVHotKeyServices* m_pServices;
    std::unique_ptr<CRemoteInputWnd> m_spRemoteWnd;
    std::vector<SHotKeyRecord> m_aHotKeys;
    HWND m_hRegisteredOn = nullptr;
    std::map<int, uint32_t> m_mapHotKeyTicks;
    std::map<int, uint32_t> m_mapRemoteTicks;
    uint32_t m_nLastSent = 0;
    bool m_bAppCommandsOn = false;
    bool m_bHotKeysOn = false;
    CThreadChecker m_threadChecker;
};

// Registers the tools core's creator of the helper (start-up).
void InstallHotKeyHelper();
