/*
 * Asks how files are to leave the library and hands the answer to the tools core. The constructor
 * settles the question text, whether disk choices are allowed and which choice is preselected;
 * OnInitDialog copies that state into the controls. OK reads the buttons and passes the choice to
 * ConfirmChoice, which asks again about disk choices and stores the result. The installed callback
 * runs the dialog and turns its mode into the core's own constants.
 */
#include "ui/main/commands/DeleteFromLibraryDlg.h"

#include "app/core/ToolsCore.h"
#include "core/TextFormat.h"
#include "library/databases/DatabaseRights.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/controls/Button.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/main/commands/DialogTexts.h"

namespace {

constexpr int kStackOption = 141;

// Without a database or its rights the library counts as writable.
bool IsLibraryReadOnly()
{
    HVDB* pDatabase = GetHVDB();
    const CDatabaseRights* pRights = pDatabase ? pDatabase->GetDatabaseRights() : nullptr;
    return pRights && pRights->IsReadOnly();
}

} // namespace

CDeleteFromLibraryDlg::CDeleteFromLibraryDlg(const CWString& strName, bool bDiskAllowed, int nItemCount,
                                             bool bStackAllowed, bool bApplyToStack, CWnd* pParentWnd)
    : CDialog(kDeleteFromLibraryDlgId, pParentWnd),
      m_bDiskAllowed(bDiskAllowed && !IsLibraryReadOnly()),
      m_bStackAllowed(bStackAllowed),
      m_bApplyToStack(bApplyToStack)
{
    m_strCountText = FormatCount(nItemCount, u"File", u"s");
    // Lower case because the count stands in the middle of the sentences built from it, here and
    // in ConfirmChoice.
    m_strCountText.MakeLower();
    if (strName.IsNotEmpty())
        m_strQuestion = CWString::FormatNew(
            Translate(u"Are you sure you want to delete '%s' (contains %s) from your Media Library and playlists?")
                .GetString(),
            strName, m_strCountText);
    else
        m_strQuestion = CWString::FormatNew(
            Translate(u"Are you sure you want to delete %s from your Media Library and playlists?").GetString(),
            m_strCountText);
    // The high bit of GetKeyState means that the key is down. With nothing stored the setting
    // reads as 1, so Shift then preselects the trash. Without disk choices the mode stays at
    // library only, whatever the key.
    if (m_bDiskAllowed && (GetKeyState(VK_SHIFT) & 0x8000) != 0)
        m_nMode = g_PreferencesKey.ReadInt(kDeleteUseTrashSetting, 1) != 0 ? kDeleteChoiceTrash
                                                                           : kDeleteChoicePermanent;
}

BOOL CDeleteFromLibraryDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateDialogTexts(*this, {kDeleteLibraryId, kDeleteTrashId, kDeletePermanentId, kDeleteStackId, IDOK, IDCANCEL});
    // Set after the translation pass, and its control is not in that list: the question was
    // already translated before the name and count went in.
    SetDlgItemText(kDeleteQuestionId, m_strQuestion.GetString());
    const int nChecked = m_nMode == kDeleteChoiceTrash       ? kDeleteTrashId
                         : m_nMode == kDeleteChoicePermanent ? kDeletePermanentId
                                                             : kDeleteLibraryId;
    GetDlgItem(nChecked)->SendMessage(BM_SETCHECK, BST_CHECKED);
    GetDlgItem(kDeleteTrashId)->EnableWindow(m_bDiskAllowed ? TRUE : FALSE);
    GetDlgItem(kDeletePermanentId)->EnableWindow(m_bDiskAllowed ? TRUE : FALSE);
    CWnd* pStack = GetDlgItem(kDeleteStackId);
    pStack->SendMessage(BM_SETCHECK, m_bApplyToStack ? BST_CHECKED : BST_UNCHECKED);
    pStack->EnableWindow(m_bStackAllowed ? TRUE : FALSE);
    // Hiding the box does not skip it: ConfirmChoice still reads its check state, which was set
    // above from the constructor's value.
    if (!GetProductOption(kStackOption))
        pStack->ShowWindow(SW_HIDE);
    return TRUE;
}

// A refused disk choice returns before anything is stored, so the mode, the remembered disk choice
// and the stack flag keep their values. A library choice needs no second question and leaves the
// remembered disk choice alone.
bool CDeleteFromLibraryDlg::ConfirmChoice(int nChoice)
{
    if (nChoice == kDeleteChoiceTrash || nChoice == kDeleteChoicePermanent) {
        const bool bTrash = nChoice == kDeleteChoiceTrash;
        const CWString strFirst =
            bTrash ? CWString::FormatNew(Translate(u"This will move %s to the Trash.\r\n\r\n").GetString(),
                                         m_strCountText) +
                         Translate(u"If this drive has no Trash, files will be permanently deleted.\r\n\r\n")
                   : CWString::FormatNew(
                         Translate(u"This will permanently delete %s from your computer.\r\n\r\n").GetString(),
                         m_strCountText) +
                         Translate(u"There is no way to undo this action.\r\n\r\n");
        if (AskMessageBox(strFirst + Translate(u"Are you sure you wish to continue?"),
                          Translate(bTrash ? u"Confirm Move to Trash" : u"Confirm Delete"), MB_YESNO, IDYES,
                          bTrash ? u"Warn About File Recycle" : u"Warn About File Delete") != IDYES)
            return false;
        (void)g_PreferencesKey.WriteInt(kDeleteUseTrashSetting, bTrash ? 1 : 0);
        m_nMode = nChoice;
    } else {
        m_nMode = kDeleteChoiceLibrary;
    }
    // Without a window there is no check box to read, and the flag keeps the constructor's value.
    if (m_hWnd)
        m_bApplyToStack = GetDlgItem(kDeleteStackId)->SendMessage(BM_GETCHECK) == BST_CHECKED;
    return true;
}

void CDeleteFromLibraryDlg::OnOK()
{
    auto isChecked = [this](int nId) { return GetDlgItem(nId)->SendMessage(BM_GETCHECK) == BST_CHECKED; };
    // Library only is the fallback when neither disk button is checked.
    const int nChoice = isChecked(kDeleteTrashId)       ? kDeleteChoiceTrash
                        : isChecked(kDeletePermanentId) ? kDeleteChoicePermanent
                                                        : kDeleteChoiceLibrary;
    // The base OnOK closes the dialog, so it runs only after the choice is confirmed; a No leaves
    // the dialog open for another choice.
    if (ConfirmChoice(nChoice))
        CDialog::OnOK();
}

void InstallDeleteFromLibraryDialog()
{
    CHVToolsCore::SetDeleteFilesDialog([](const SDeleteFilesRequest& request, SDeleteFilesAnswer& answer) {
        // Disk choices are requested here, but the constructor still withdraws them for a
        // read-only library.
        CDeleteFilesDlg dialog(request.m_strQuestion, true, request.m_nFileCount, request.m_bHasStackedFiles,
                               request.m_bFirstStackedIsTop,
                               request.m_hParent ? CWnd::FromHandle(request.m_hParent) : nullptr);
        // Cancelling returns false and leaves the answer untouched.
        if (dialog.DoModal() != IDOK)
            return false;
        switch (dialog.GetMode()) {
        case kDeleteChoiceTrash:
            answer.m_nMode = kDeleteFilesToTrash;
            break;
        case kDeleteChoicePermanent:
            answer.m_nMode = kDeleteFilesFromDisk;
            break;
        // Any mode other than the two disk choices maps to the one that keeps the files on disk.
        default:
            answer.m_nMode = kDeleteFilesLibraryOnly;
            break;
        }
        answer.m_bIncludeStackedFiles = dialog.GetApplyToStack();
        return true;
    });
}
