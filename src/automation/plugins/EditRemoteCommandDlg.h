#pragma once
// CEditRemoteCommandDlg ("Edit Remote Command"): one entry of a transmitter mapping, the
// command (the default commands by their texts), its parameter (a zone, a playlist or a mode
// for the commands that take one, else the number shown) and the button code ("?" for none;
// "Clear" forgets it). The Options page "Remote Control" runs it modally and reads the values
// back after OK.
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/afx/Dialog.h"

inline constexpr UINT kEditRemoteCommandDlgId = 7151;
inline constexpr int kRemoteCommandListId = 1001;
inline constexpr int kRemoteParameterListId = 1002;
inline constexpr int kRemoteButtonCodeId = 1003;
inline constexpr int kRemoteClearId = 1004;

class CEditRemoteCommandDlg final : public CDialog {
public:
    CEditRemoteCommandDlg(int nCommand, int nParameter, const CWString& strCode, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    void OnOK() override;

    int m_nCommand;
    int m_nParameter;
    CWString m_strCode;
    bool m_bOK = false;

private:
    void FillCommands();
    void FillParameters();
    void AddParameter(const CWString& strText, int nValue);
    void OnClear();
    HWND Item(int nId) const;
};
