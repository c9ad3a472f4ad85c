/*
 * Shows the question for one disc and turns the selected radio button back into an action name.
 * The constructor maps the preset action to a button index, OnInitDialog fits the texts and
 * buttons to the disc kind, and DoDataExchange moves the index and the ask flag between members
 * and controls. RunMediaCheckDialog wraps all this for callers that need just the answer.
 */
#include "tools/mediacheck/MediaCheckDlg.h"

#include "platform/afx/DataExchange.h"
#include "platform/afx/Wnd.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/tools/Translation.h"
#include "tools/mediacheck/MediaCheck.h"

CMediaCheckDlg::CMediaCheckDlg(int nKind, const CWString& strDrive, const CWString& strAction, int nAsk,
                               CWnd* pParentWnd)
    : CDialog(kMediaCheckDlgId, pParentWnd), m_nKind(nKind), m_strDrive(strDrive), m_nAsk(nAsk)
{
    // Any other action, "Let Windows handle" included, leaves the first button selected, which
    // GetChosenAction reports as "Nothing".
    if (strAction == kMediaActionPlay || strAction == kMediaActionBurn)
        m_nChoice = 1;
    else if (strAction == kMediaActionRip)
        m_nChoice = 2;
}

BOOL CMediaCheckDlg::OnInitDialog()
{
    SetWindowText(Translate(GetWindowText()).GetString());
    const CWString strText = CWString::FormatNew(Translate(u"A new %s has been detected in drive %s.\r\n").GetString(),
                                                 Translate(GetDiscKindText(m_nKind)), m_strDrive) +
                             Translate(u"Please choose an action to take.");
    SetDlgItemText(kMediaCheckTextId, strText.GetString());
    for (int nId : {kMediaCheckFirstRadioId, kMediaCheckAskId, IDOK})
        SetDlgItemText(nId, Translate(GetDlgItemText(nId)).GetString());
    // A text left null means the kind has no such choice and its button is hidden. A data CD keeps
    // just the first button.
    const char16_t* pszSecond = nullptr;
    const char16_t* pszThird = nullptr;
    if (m_nKind == kDiscAudioCD || m_nKind == kDiscEnhancedAudioCD) {
        pszSecond = u"Play CD";
        pszThird = u"Rip CD";
    } else if (m_nKind == kDiscDVD) {
        pszSecond = u"Play DVD";
    } else if (m_nKind == kDiscBlankCD) {
        pszSecond = u"Burn Disc";
    }
    const std::pair<int, const char16_t*> aRadios[] = {{kMediaCheckSecondRadioId, pszSecond},
                                                       {kMediaCheckThirdRadioId, pszThird}};
    for (const auto& [nId, pszText] : aRadios) {
        if (pszText)
            SetDlgItemText(nId, Translate(pszText).GetString());
        else
            ::ShowWindow(GetDlgItem(nId)->m_hWnd, SW_HIDE);
    }
    // Called last: as in MFC, the base class runs the data exchange that puts the preset choice
    // and ask flag into the controls.
    return CDialog::OnInitDialog();
}

void CMediaCheckDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Radio(pDX, kMediaCheckFirstRadioId, m_nChoice);
    DDX_Check(pDX, kMediaCheckAskId, m_nAsk);
}

CWString CMediaCheckDlg::GetChosenAction() const
{
    if (m_nChoice == 0)
        return kMediaActionNothing;
    // The second button has two meanings: for a blank disc index 1 is "Burn", for other kinds
    // "Play".
    if (m_nChoice == 1)
        return m_nKind == kDiscBlankCD ? kMediaActionBurn : kMediaActionPlay;
    return kMediaActionRip;
}

bool RunMediaCheckDialog(int nKind, const CWString& strDrive, CWString& strAction, int& nAsk)
{
    const HWND hFrame = GetCommandFrameWindow();
    CMediaCheckDlg dialog(nKind, strDrive, strAction, nAsk, hFrame ? CWnd::FromHandle(hFrame) : nullptr);
    // On cancel the caller's action and ask flag keep their values.
    if (dialog.DoModal() != IDOK)
        return false;
    strAction = dialog.GetChosenAction();
    nAsk = dialog.GetAsk();
    return true;
}
