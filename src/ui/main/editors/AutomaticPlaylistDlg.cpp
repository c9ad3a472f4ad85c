/*
 * Asks how radio playback is to pick its files and lets the user edit the search behind it. The
 * check box value travels through DoDataExchange into a public member that the caller reads. The
 * edit button is caught in OnCmdMsg, which opens the search editor while this dialog stays up.
 */
#include "ui/main/editors/AutomaticPlaylistDlg.h"

#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Radio.h"
#include "library/root/HVDBCore.h"
#include "library/search/SearchHelper.h"
#include "platform/afx/DataExchange.h"
#include "platform/controls/Button.h"
#include "system/tools/Translation.h"
#include "ui/main/editors/SmartlistEditorDlg.h"

CAutomaticPlaylistDlg::CAutomaticPlaylistDlg(CWnd* pParentWnd) : CDialog(kAutomaticPlaylistDlgId, pParentWnd)
{
}

BOOL CAutomaticPlaylistDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Translate(GetWindowText()).GetString());
    for (const int nId : {kRadioSeedBoxId, kEditRadioFilesId, int(IDOK), int(IDCANCEL)})
        SetDlgItemText(nId, Translate(GetDlgItemText(nId)).GetString());
    return TRUE;
}

void CAutomaticPlaylistDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, kRadioSeedBoxId, m_bUseSelectionAsSeed);
}

BOOL CAutomaticPlaylistDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nCode == BN_CLICKED && nID == UINT(kEditRadioFilesId)) {
        OnEditRadioFiles();
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

void CAutomaticPlaylistDlg::OnEditRadioFiles()
{
    HVDB* pDatabase = GetHVDB();
    if (!pDatabase)
        return;
    CRadio radio(pDatabase);
    CMediaInfoArray audioFiles(pDatabase);
    // The list is filled before the editor is built, which receives a pointer to it; both are
    // locals, so the list outlives the editor.
    GetSearchResults(pDatabase, u"[Media Type]=[Audio]", &audioFiles, false, nullptr, true, 1, nullptr);
    CSmartlistEditorDlg editor(m_hWnd, radio.GetRadioSearch(), &audioFiles);
    // DoModal gives 1 (IDOK) on confirmation; after another result the stored search is left as it
    // was.
    if (editor.DoModal() == 1)
        radio.SetRadioSearch(editor.GetSearch());
}
