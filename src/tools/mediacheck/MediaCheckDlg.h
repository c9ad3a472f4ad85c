#pragma once
// CMediaCheckDlg ("New Media Action"): asks what to do with a newly inserted disc, with the
// choices its kind allows, and whether to ask again.
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/afx/Dialog.h"

inline constexpr UINT kMediaCheckDlgId = 634;
inline constexpr int kMediaCheckTextId = 1775;
inline constexpr int kMediaCheckFirstRadioId = 1776;
inline constexpr int kMediaCheckSecondRadioId = 1777;
inline constexpr int kMediaCheckThirdRadioId = 1778;
inline constexpr int kMediaCheckAskId = 1779;

class CMediaCheckDlg : public CDialog {
public:
    // The action preset the radio buttons ("Nothing", "Play" or "Burn", "Rip").
    CMediaCheckDlg(int nKind, const CWString& strDrive, const CWString& strAction, int nAsk,
                   CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    CWString GetChosenAction() const;
    int GetAsk() const { return m_nAsk; }

private:
    int m_nKind;
    CWString m_strDrive;
    int m_nChoice = 0;
    int m_nAsk;
};

// Runs the dialog over the main frame; true on OK with the action and ask flag taken from it.
bool RunMediaCheckDialog(int nKind, const CWString& strDrive, CWString& strAction, int& nAsk);
