#pragma once
// AudibleActivation: the bridge to the audiobook service's own activation library, which
// activates (or deactivates) this computer for the user's service account. The library is
// "AReadyLB.so" in the module folder; its four entry points are found by name. No such library
// exists for Linux, so the shipped program answers -1000 and asks nothing: the library is
// looked for before the login is asked. With it, the login dialog (12000, "Audible Device
// Activation") asks for the service login; the request the library builds is fetched (HTTPS,
// or the loopback host) and its answer handed back to the library, which stores it.
// Results: the library's (0 success), -32 the user cancelled, -50 the answer could not be
// fetched, -1000 no library or entry point.
// VXAudibleActivationDialog: the login dialog.
// Thread: the UI thread.

#include <functional>

#include "core/WString.h"
#include "system/modules/LibraryHandle.h"
#include "ui/framework/kit/FrameDlg.h"

inline constexpr int kAudibleActivationDialogId = 12000;
inline constexpr int kAudibleCancelled = -32;
inline constexpr int kAudibleFetchFailed = -50;
inline constexpr int kAudibleNoLibrary = -1000;
inline constexpr char16_t kAudibleActivationLibrary[] = u"AReadyLB.so";
inline constexpr int kAudiblePlayerIdLength = 20;
inline constexpr int kAudibleBufferLength = 1024;

// What the request entry point receives: the login in UTF-8 (this system's code page), then the
// three identification texts.
struct SAudibleRequestRecord {
    const char* pszUserName;
    const char* pszPassword;
    const char* pszKind;
    const char* pszMaker;
    const char* pszPlatform;
};

class AudibleActivation {
public:
    // Fills the name and password; false when the user cancelled.
    using LoginPrompt = std::function<bool(CWString& strUserName, CWString& strPassword)>;

    // The library in the folder (the module folder when empty); the login dialog asks by default.
    explicit AudibleActivation(const CWString& strFolder = CWString(), LoginPrompt fnPrompt = LoginPrompt());
    ~AudibleActivation();
    AudibleActivation(const AudibleActivation&) = delete;
    AudibleActivation& operator=(const AudibleActivation&) = delete;

    int Activate(bool bActivate);
    bool HasLibrary() const;

private:
    void* Proc(int nIndex);

    CLibraryHandle m_library;
    void* m_apProcs[4] = {};
    LoginPrompt m_fnPrompt;
};

// The start-up's audiobook step knows it by this name.
using CAudiobookActivation = AudibleActivation;

class VXAudibleActivationDialog : public VXFrameDlg {
public:
    const char* GetTypeName() const override { return "VXAudibleActivationDialog"; }
    // 1 on OK with the two texts read (at most 80 characters each), else 0.
    int DoModal(const VXWndRef& refOwner);

    CWString GetTitle() override;
    void InitDialog() override;
    void LayoutFrame(VXLayoutRect& area) override;
    void OnOK() override;

    const CWString& GetUserName() const { return m_strUserName; }
    const CWString& GetPassword() const { return m_strPassword; }

private:
    CWString m_strUserName;
    CWString m_strPassword;
    VXWndRef m_refIntro;
    VXWndRef m_refNameLabel;
    VXWndRef m_refName;
    VXWndRef m_refPasswordLabel;
    VXWndRef m_refPassword;
};

// Command 30020 runs the bridge with its parameter as the activate flag (start-up step).
void InstallAudibleActivation();
