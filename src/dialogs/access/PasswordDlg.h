#pragma once
// CPasswordDlg: the one password dialog of party mode and access control. With a password
// stored it asks for it; with none (or when told to set a new one) the password is typed twice
// and stored. The preferences value holds the password's salted hash only (core/PasswordHash.h);
// an absent value means no password is set, and the empty text is a valid password.
// Each wrong try pauses OK a while longer (up to kPasswordMaxPauseMs) before the next one.
// The reset gesture (Ctrl+Shift double-click on the picture) clears the stored password and
// asks for a new one; it is refused while party mode is on, since it would hand the owner's
// settings to the very guests party mode guards them from.
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/afx/Dialog.h"

inline constexpr UINT kPasswordDlgId = 228;
inline constexpr int kPasswordPicture = 1673;
inline constexpr int kPasswordPrompt = 1156;
inline constexpr int kPasswordEdit = 1154;
inline constexpr int kPasswordVerifyLabel = 1157;
inline constexpr int kPasswordVerifyEdit = 1155;
inline constexpr int kPasswordHelpButton = 9;

inline constexpr char16_t kPartyModePasswordValue[] = u"PartyModePassword";
inline constexpr char16_t kAccessControlPasswordValue[] = u"AccessControlPassword";
inline constexpr int kPartyModeHelpTopic = 23;
inline constexpr int kAccessControlHelpTopic = 44;

// The pause after the n-th wrong try is n times this, at most the maximum.
inline constexpr UINT kPasswordPauseStepMs = 1000;
inline constexpr UINT kPasswordMaxPauseMs = 30000;

struct SPasswordDlgSetup {
    CWString strCaption;
    CWString strNewPasswordPrompt;
    CWString strPasswordPrompt;
    CWString strValueName;
    int nHelpTopic = -1;
    bool bResetAllowed = false;
    bool bForceNew = false;
};

class CPasswordDlg : public CDialog {
public:
    explicit CPasswordDlg(SPasswordDlgSetup setup, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    bool OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult) override;

    bool IsNewPasswordMode() const { return m_bNewPassword; }
    int GetFailedTries() const { return m_nFailedTries; }
    // The gesture on the picture (the double-click handler calls it with the keys held).
    void OnResetGesture();

private:
    void ReadStoredPassword();
    void Layout();
    void StartPause();

    SPasswordDlgSetup m_setup;
    CWString m_strStored;
    bool m_bNewPassword = false;
    int m_nFailedTries = 0;
};

// Whether a password is stored in the preferences value.
bool HasStoredPassword(const CWString& strValueName);
// Stores the password's hash in the preferences value; false when it could not be written.
bool StorePassword(const CWString& strValueName, const CWString& strPassword);

// The access-control password: without bChange, true at once for a stored empty password, else
// after the dialog ended with OK (a new password set when none was stored); with bChange, the
// dialog asks for a new password twice and true means it was stored.
bool CheckAccessControlPassword(bool bChange);

struct SPartyModePrompt;
// The party-mode password, asked (or set, when none is stored) before the mode switches: true
// after the dialog ended with OK.
bool CheckPartyModePassword(const SPartyModePrompt& prompt);
