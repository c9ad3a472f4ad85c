/*
 * Shows the web media dialogs and holds the state they share while the program runs: the
 * remembered answers, the Ctrl test and the stream recorder. Each dialog fills its controls in
 * OnInitDialog and copies them back in OnOK, so after a cancel its getters still give the old
 * values. The link and stream dialogs override DoModal and may return IDOK without opening a
 * window, in which case the caller gets the remembered choice with the path, name or minutes the
 * object already had.
 */
#include "media/webmedia/WebMediaDialogs.h"

#include <cstdlib>

#include "platform/controls/Button.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/FolderBrowseEdit.h"
#include "ui/main/commands/DialogTexts.h"

namespace {

constexpr int kNameEdit = 2084;
constexpr int kUrlEdit = 2085;
constexpr int kRemoveCheck = 2083;

// The five choices use consecutive ids from here, and the code computes them by adding: choice 1,
// the cover art, is 101 and choice 4, the download, is 104. The ids must stay unbroken and in this
// order.
constexpr int kChoiceShowPage = 100;
constexpr int kPathEdit = 110;
constexpr int kBrowseButton = 111;
constexpr int kKeepLinkCheck = 112;

constexpr int kPlayCheck = 2009;
constexpr int kAddCheck = 1780;
constexpr int kRecordCheck = 2010;
constexpr int kMinutesEdit = 1073;
constexpr int kStreamNameEdit = 2007;
constexpr int kKeepStreamCheck = 2011;

// Empty means that the real keyboard is asked.
std::function<bool()>& CtrlState()
{
    static std::function<bool()> s_fnHeld;
    return s_fnHeld;
}

// Empty means that streams cannot be recorded; the stream dialog then hides its record controls.
FStreamRecorder& Recorder()
{
    static FStreamRecorder s_fnRecorder;
    return s_fnRecorder;
}

// A control the dialog does not have counts as not checked.
bool IsChecked(const CDialog& dialog, int nId)
{
    CWnd* pControl = dialog.GetDlgItem(nId);
    return pControl && pControl->SendMessage(BM_GETCHECK) == BST_CHECKED;
}

void SetChecked(const CDialog& dialog, int nId, bool bChecked)
{
    if (CWnd* pControl = dialog.GetDlgItem(nId))
        pControl->SendMessage(BM_SETCHECK, bChecked ? BST_CHECKED : BST_UNCHECKED);
}

void ShowControl(const CDialog& dialog, int nId, bool bShow)
{
    if (CWnd* pControl = dialog.GetDlgItem(nId))
        pControl->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

} // namespace

// One object for the whole program. Callers get a reference, so a change made by one dialog is
// seen by the next at once.
SWebMediaAnswers& GetWebMediaAnswers()
{
    static SWebMediaAnswers s_answers;
    return s_answers;
}

bool IsWebMediaCtrlHeld()
{
    if (CtrlState())
        return CtrlState()();
    // The high bit of GetKeyState says that the key is down; the low bit only reports its toggle
    // state and must be masked out.
    return (GetKeyState(VK_CONTROL) & 0x8000) != 0;
}

void SetWebMediaCtrlState(std::function<bool()> fnHeld)
{
    CtrlState() = std::move(fnHeld);
}

void SetStreamRecorder(FStreamRecorder fnRecorder)
{
    Recorder() = std::move(fnRecorder);
}

// Refers to the stored function itself, so a later SetStreamRecorder changes what an earlier
// caller's reference sees.
const FStreamRecorder& GetStreamRecorder()
{
    return Recorder();
}

// Reads the leading number and ignores what follows: "45 min" gives 45. An empty text, "abc" and
// "-5" all give 1, since strtol returns 0 where it finds no number.
int StreamRecordingMinutes(const CWString& strText)
{
    const long nMinutes = std::strtol(strText.ToUtf8().c_str(), nullptr, 10);
    // The upper limit matters where long is wider than int; with a 32-bit long, strtol already
    // stops at 0x7fffffff.
    return nMinutes < 1 ? 1 : nMinutes > 0x7fffffff ? 0x7fffffff : static_cast<int>(nMinutes);
}

// ---- CWebMediaWebSiteDlg

CWebMediaWebSiteDlg::CWebMediaWebSiteDlg(const CWString& strName, const CWString& strUrl, bool bCanRemove,
                                         CWnd* pParent)
    : CDialog(kWebMediaWebSiteDlgId, pParent), m_strName(strName), m_strUrl(strUrl), m_bCanRemove(bCanRemove)
{
}

BOOL CWebMediaWebSiteDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateDialogTexts(*this, {kRemoveCheck, IDOK, IDCANCEL});
    SetDlgItemText(kNameEdit, m_strName.GetString());
    SetDlgItemText(kUrlEdit, m_strUrl.GetString());
    ShowControl(*this, kRemoveCheck, m_bCanRemove);
    return TRUE;
}

void CWebMediaWebSiteDlg::OnOK()
{
    m_strName = GetDlgItemText(kNameEdit);
    m_strUrl = GetDlgItemText(kUrlEdit);
    // Removal needs the permission as well as the check, so the hidden box cannot report one.
    m_bRemove = m_bCanRemove && IsChecked(*this, kRemoveCheck);
    CDialog::OnOK();
}

// ---- CWebMediaLinkChoicesDlg

CWebMediaLinkChoicesDlg::CWebMediaLinkChoicesDlg(const CWString& strCaption, const CWString& strPath,
                                                 const CWString& strCoverTarget, CWnd* pParent)
    : CDialog(kWebMediaLinkChoicesDlgId, pParent),
      m_strCaption(strCaption),
      m_strPath(strPath),
      m_strCoverTarget(strCoverTarget),
      m_nChoice(GetWebMediaAnswers().nLinkChoice)
{
}

// A remembered cover-art choice (1) cannot be carried out without a target, so it makes the dialog
// ask again; the other choices apply to any link.
bool CWebMediaLinkChoicesDlg::UsesRememberedAnswer() const
{
    const SWebMediaAnswers& answers = GetWebMediaAnswers();
    return answers.bKeepLinkAnswer && !IsWebMediaCtrlHeld() &&
           (answers.nLinkChoice != 1 || m_strCoverTarget.IsNotEmpty());
}

INT_PTR CWebMediaLinkChoicesDlg::DoModal()
{
    if (UsesRememberedAnswer()) {
        // Read again here because the shared answer may have changed since the constructor copied
        // it.
        m_nChoice = GetWebMediaAnswers().nLinkChoice;
        return IDOK;
    }
    // Cleared before asking, so a cancel also ends the remembering; only OnOK can turn it on
    // again. The last choice itself stays and is offered as the starting one.
    GetWebMediaAnswers().bKeepLinkAnswer = false;
    LogLine(eLogGeneral, u"CWebMediaLinkChoicesDlg", u"Asking what the link becomes");
    return CDialog::DoModal();
}

BOOL CWebMediaLinkChoicesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateDialogTexts(*this, {kChoiceShowPage, kChoiceShowPage + 2, kChoiceShowPage + 3, kChoiceShowPage + 4,
                                 kBrowseButton, kKeepLinkCheck, IDOK, IDCANCEL});
    SetWindowText(m_strCaption.IsEmpty() ? Translate(u"Media Options").GetString() : m_strCaption.GetString());
    const bool bCoverArt = m_strCoverTarget.IsNotEmpty();
    if (bCoverArt)
        SetDlgItemText(
            kChoiceShowPage + 1,
            CWString::FormatNew(Translate(u"Use the file as the cover art for %s").GetString(), m_strCoverTarget)
                .GetString());
    ShowControl(*this, kChoiceShowPage + 1, bCoverArt);
    int nChoice = m_nChoice;
    // An out-of-range choice, or cover art without a target, falls back to showing the page. Only
    // the shown selection changes; m_nChoice is left alone until OK.
    if (nChoice < 0 || nChoice > 4 || (nChoice == 1 && !bCoverArt))
        nChoice = 0;
    SetChecked(*this, kChoiceShowPage + nChoice, true);
    SetDlgItemText(kPathEdit, m_strPath.GetString());
    // Must follow SetChecked, because it reads the choice from the controls, and setting a check
    // by message does not send the click that would otherwise update them.
    UpdatePathState();
    return TRUE;
}

// The folder field and its button can be used only while the download choice is selected.
void CWebMediaLinkChoicesDlg::UpdatePathState()
{
    const bool bDownload = IsChecked(*this, kChoiceShowPage + 4);
    for (const int nId : {kPathEdit, kBrowseButton}) {
        if (CWnd* pControl = GetDlgItem(nId))
            pControl->EnableWindow(bDownload ? TRUE : FALSE);
    }
}

BOOL CWebMediaLinkChoicesDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nID >= kChoiceShowPage && nID <= kChoiceShowPage + 4) {
        UpdatePathState();
        return TRUE;
    }
    if (nID == kBrowseButton) {
        CFolderBrowseEdit browse(this, Translate(u"Media Options"), GetDlgItemText(kPathEdit), true);
        const CWString strFolder = browse.BrowseForFolder();
        // An empty result leaves the path in the field as it was.
        if (strFolder.IsNotEmpty())
            SetDlgItemText(kPathEdit, strFolder.GetString());
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

void CWebMediaLinkChoicesDlg::OnOK()
{
    // With no choice checked, m_nChoice keeps its earlier value.
    for (int nChoice = 0; nChoice <= 4; ++nChoice) {
        if (IsChecked(*this, kChoiceShowPage + nChoice))
            m_nChoice = nChoice;
    }
    m_strPath = GetDlgItemText(kPathEdit);
    SWebMediaAnswers& answers = GetWebMediaAnswers();
    // Stored even when the answer is not to be kept, so that the next dialog starts from it.
    answers.nLinkChoice = m_nChoice;
    answers.bKeepLinkAnswer = IsChecked(*this, kKeepLinkCheck);
    CDialog::OnOK();
}

// ---- CWebMediaStreamChoicesDlg

CWebMediaStreamChoicesDlg::CWebMediaStreamChoicesDlg(const CWString& strCaption, const CWString& strName, CWnd* pParent)
    : CDialog(kWebMediaStreamChoicesDlgId, pParent), m_strCaption(strCaption), m_strName(strName)
{
}

INT_PTR CWebMediaStreamChoicesDlg::DoModal()
{
    SWebMediaAnswers& answers = GetWebMediaAnswers();
    // The bits come from the shared answers, while the name stays the constructor's and the
    // minutes stay at "60".
    if (answers.bKeepStreamAnswer && !IsWebMediaCtrlHeld())
        return IDOK;
    answers.bKeepStreamAnswer = false;
    LogLine(eLogGeneral, u"CWebMediaStreamChoicesDlg", u"Asking what the stream becomes");
    return CDialog::DoModal();
}

BOOL CWebMediaStreamChoicesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateDialogTexts(*this, {kPlayCheck, kAddCheck, kRecordCheck, kKeepStreamCheck, IDOK, IDCANCEL});
    if (m_strCaption.IsNotEmpty())
        SetWindowText(m_strCaption.GetString());
    const int nBits = GetWebMediaAnswers().nStreamBits;
    const bool bCanRecord = static_cast<bool>(GetStreamRecorder());
    SetChecked(*this, kPlayCheck, (nBits & kStreamPlay) != 0);
    SetChecked(*this, kAddCheck, (nBits & kStreamAdd) != 0);
    // A stored record bit is not shown as checked without a recorder. OnOK reads this box even
    // while it is hidden, so a check left here would bring the bit back.
    SetChecked(*this, kRecordCheck, bCanRecord && (nBits & kStreamRecord) != 0);
    ShowControl(*this, kRecordCheck, bCanRecord);
    ShowControl(*this, kMinutesEdit, bCanRecord);
    SetDlgItemText(kStreamNameEdit, m_strName.GetString());
    SetDlgItemText(kMinutesEdit, m_strMinutes.GetString());
    // Comes after the record check is set, since the play label is chosen by it.
    UpdatePlayText();
    return TRUE;
}

void CWebMediaStreamChoicesDlg::UpdatePlayText()
{
    SetDlgItemText(
        kPlayCheck,
        Translate(IsChecked(*this, kRecordCheck) ? u"Auto Play while Recording" : u"Play Stream").GetString());
}

// Each click on the record check changes the play label, because playing then means listening
// while the recording runs.
BOOL CWebMediaStreamChoicesDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nID == kRecordCheck) {
        UpdatePlayText();
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

void CWebMediaStreamChoicesDlg::OnOK()
{
    SWebMediaAnswers& answers = GetWebMediaAnswers();
    // Each choice has its own bit, so the sum acts as a combination: play and record give 1 + 2 =
    // 3, and nothing checked gives 0, which still closes with OK.
    answers.nStreamBits = (IsChecked(*this, kPlayCheck) ? kStreamPlay : 0) +
                          (IsChecked(*this, kAddCheck) ? kStreamAdd : 0) +
                          (IsChecked(*this, kRecordCheck) ? kStreamRecord : 0);
    m_strName = GetDlgItemText(kStreamNameEdit);
    // Kept as typed; StreamRecordingMinutes turns such a text into a number.
    m_strMinutes = GetDlgItemText(kMinutesEdit);
    answers.bKeepStreamAnswer = IsChecked(*this, kKeepStreamCheck);
    CDialog::OnOK();
}
