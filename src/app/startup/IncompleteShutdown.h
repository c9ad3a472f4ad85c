#pragma once
// Incomplete-shutdown detection. Every start raises the "Properties" value "Kelbrin Running"
// and a clean shutdown sets it back to 0, so a value of 2 at start-up means two starts in a row
// ended without one. Then CResetSettingsDlg offers to reset the settings that most often make
// the program fail again (window placement and skins, plug-ins, the library), unless a
// debugger is attached or the user turned the dialog off ("Properties\Confirm" value
// "Incomplete Shutdown" = 0). Where no dialog can show, the question takes the dialog's default
// answer (OK, every action checked) and says so in the log and on standard error.
// Thread: the UI thread (start-up, before the core object exists).

#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/afx/Dialog.h"

inline constexpr char16_t kRunningCounterSetting[] = u"Kelbrin Running";
inline constexpr char16_t kIncompleteShutdownConfirmSetting[] = u"Incomplete Shutdown";
inline constexpr UINT kResetSettingsDlgId = 699;

// The neighbours the reset actions reach; start-up hands them in. A missing one does nothing.
struct SResetSettingsServices {
    // Disables every interface plug-in; the number it disabled.
    std::function<int()> fnDisableInterfacePlugins;
    // Makes the library named "Default" the library to load.
    std::function<void()> fnUseDefaultLibrary;
    // Whether a dialog can be shown here (a desktop); missing: it can.
    std::function<bool()> fnCanShowDialog;
};

// The areas above start-up hand in their reset actions at program start: the interface
// plug-in host its disabling, the library manager its choice of the default library.
void InstallResetDisablePluginsAction(std::function<int()> fnDisable);
void InstallResetDefaultLibraryAction(std::function<void()> fnUseDefault);
// The actions installed so far (no dialog check).
SResetSettingsServices InstalledResetSettingsServices();

// True when the process status text ("/proc/self/status") names a tracer (TracerPid not 0).
bool IsTracerInProcessStatus(std::string_view svStatus);
// A debugger (any tracer) is attached to this process.
BOOL IsDebuggerPresent();
// Tests: the status file IsDebuggerPresent reads (empty: "/proc/self/status").
void SetProcessStatusPathForTests(const std::filesystem::path& path);

// False under a debugger or when the user turned the dialog off; true otherwise.
bool IsIncompleteShutdownCheckOn();

// Start-up's check: with "Properties" open, asks when the counter is 2 or more and the check is
// on (the dialog, modally, or its default answer without one), then counts this start. True
// when the question was asked.
bool CheckIncompleteShutdown(const SResetSettingsServices& services);

// The actions the dialog offers, by their item data.
enum EResetSettingsAction {
    eResetWindowsAndSkins = 0,
    eResetDisablePlugins = 1,
    eResetUseDefaultLibrary = 2,
};

// Runs one action of the dialog through the services.
void RunResetAction(int nAction, const SResetSettingsServices& services);

class CResetSettingsDlg : public CDialog {
public:
    explicit CResetSettingsDlg(SResetSettingsServices services, CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    bool OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult) override;

private:
    void StoreDontShowAgain();

    SResetSettingsServices m_services;
};
