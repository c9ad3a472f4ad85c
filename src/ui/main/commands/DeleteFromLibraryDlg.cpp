#include "ui/main/commands/DeleteFromLibraryDlg.h"

#include "app/core/ToolsCore.h"
#include "core/NumberText.h"
#include "core/TextFormat.h"
#include "library/databases/DatabaseRights.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Window.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/Button.h"
#include "ui/framework/kit/KitChildren.h"
#include "ui/framework/LayoutRect.h"

namespace {

constexpr int kStackOption = 141;
constexpr int kRowHeight = 22;
constexpr int kQuestionHeight = 48;

bool IsLibraryReadOnly()
{
    HVDB* pDatabase = GetHVDB();
    const CDatabaseRights* pRights = pDatabase ? pDatabase->GetDatabaseRights() : nullptr;
    return pRights && pRights->IsReadOnly();
}

} // namespace

CDeleteFromLibraryDlg::CDeleteFromLibraryDlg(const CWString& strName, bool bDiskAllowed, int nItemCount,
                                             bool bStackAllowed, bool bApplyToStack)
    : m_bDiskAllowed(bDiskAllowed && !IsLibraryReadOnly()),
      m_bStackAllowed(bStackAllowed),
      m_bApplyToStack(bApplyToStack),
      m_choices(this)
{
    m_strCountText = FormatCount(nItemCount, u"File", u"s");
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
    if (m_bDiskAllowed && (GetKeyState(VK_SHIFT) & 0x8000) != 0)
        m_nMode = g_PreferencesKey.ReadInt(kDeleteUseTrashSetting, 1) != 0 ? kDeleteChoiceTrash
                                                                           : kDeleteChoicePermanent;
    SetButtonText(IDOK, Translate(u"&Delete"));
    SetButtonText(IDCANCEL, Translate(u"&Cancel"));
}

CWString CDeleteFromLibraryDlg::GetTitle()
{
    return Translate(u"Confirm Action");
}

void CDeleteFromLibraryDlg::InitDialog()
{
    m_refQuestion = VXKitAddLabel(*this, m_strQuestion);
    m_choices.AddChoice(m_arefButtons[0], Translate(u"Remove from Media Library"), u"0", CWString());
    m_choices.AddChoice(m_arefButtons[1], Translate(u"Remove from Media Library and send to the Recycle Bin"), u"2",
                        CWString());
    m_choices.AddChoice(m_arefButtons[2], Translate(u"Remove from Media Library and permanently delete from disk"),
                        u"3", CWString());
    m_choices.SetCheckedValue(CWString::FormatNew(u"%d", m_nMode));
    if (!m_bDiskAllowed) {
        ::EnableWindow(m_arefButtons[1].GetHwnd(), FALSE);
        ::EnableWindow(m_arefButtons[2].GetHwnd(), FALSE);
    }
    if (GetProductOption(kStackOption)) {
        auto* pBox = new VXCheckbox;
        if (pBox->Create(Translate(u"Appy selection to all stack members"), NextFreeChildId(),
                         VXWndRef::FromWnd(this))) {
            m_refStack = VXWndRef::FromWnd(pBox);
            AddChild(m_refStack);
        } else {
            delete pBox;
        }
    }
    if (auto* pBox = dynamic_cast<VXCheckbox*>(m_refStack.GetRegisteredWnd())) {
        pBox->checkState = m_bApplyToStack ? 1 : 0;
        ::EnableWindow(m_refStack.GetHwnd(), m_bStackAllowed ? TRUE : FALSE);
    }
    VXSimpleFrameDlg::InitDialog();
}

void CDeleteFromLibraryDlg::LayoutContent(VXLayoutRect& area)
{
    MoveChild(m_refQuestion, area.CutTopBox(kQuestionHeight, -1, 0, false, true, false));
    for (int i = 0; i < m_choices.GetCount(); ++i)
        m_choices.PlaceChoice(i, area);
    if (m_refStack.GetHwnd())
        MoveChild(m_refStack, area.CutTopBox(kRowHeight, -1, 0, false, true, false));
}

bool CDeleteFromLibraryDlg::ConfirmChoice(int nChoice)
{
    if (nChoice == kDeleteChoiceTrash || nChoice == kDeleteChoicePermanent) {
        const bool bTrash = nChoice == kDeleteChoiceTrash;
        const CWString strFirst =
            bTrash ? CWString::FormatNew(Translate(u"This will send %s to the Recycle Bin.\r\n\r\n").GetString(),
                                         m_strCountText) +
                         Translate(u"If the Recycle Bin is full or disabled for this drive, files will be permanently "
                                   u"deleted.\r\n\r\n")
                   : CWString::FormatNew(
                         Translate(u"This will permanently delete %s from your computer.\r\n\r\n").GetString(),
                         m_strCountText) +
                         Translate(u"There is no way to undo this action.\r\n\r\n");
        if (AskMessageBox(strFirst + Translate(u"Are you sure you wish to continue?"),
                          Translate(bTrash ? u"Confirm Recycle" : u"Confirm Delete"), MB_YESNO, IDYES,
                          bTrash ? u"Warn About File Recycle" : u"Warn About File Delete") != IDYES)
            return false;
        (void)g_PreferencesKey.WriteInt(kDeleteUseTrashSetting, bTrash ? 1 : 0);
        m_nMode = nChoice;
    } else {
        m_nMode = kDeleteChoiceLibrary;
    }
    if (auto* pBox = dynamic_cast<VXCheckbox*>(m_refStack.GetRegisteredWnd()))
        m_bApplyToStack = pBox->checkState == 1;
    return true;
}

void CDeleteFromLibraryDlg::OnOK()
{
    const int nChoice = ParseLeadingInt(m_choices.GetCheckedValue());
    if (ConfirmChoice(nChoice))
        VXSimpleFrameDlg::OnOK();
}

void InstallDeleteFromLibraryDialog()
{
    CHVToolsCore::SetDeleteFilesDialog([](const SDeleteFilesRequest& request, SDeleteFilesAnswer& answer) {
        auto spDialog = MakeVXWnd<CDeleteFromLibraryDlg>(request.m_strQuestion, true, request.m_nFileCount,
                                                         request.m_bHasStackedFiles, request.m_bFirstStackedIsTop);
        if (spDialog->DoModal(VXWndRef::FromHwnd(request.m_hParent)) != IDOK)
            return false;
        switch (spDialog->GetMode()) {
        case kDeleteChoiceTrash:
            answer.m_nMode = kDeleteFilesToTrash;
            break;
        case kDeleteChoicePermanent:
            answer.m_nMode = kDeleteFilesFromDisk;
            break;
        default:
            answer.m_nMode = kDeleteFilesLibraryOnly;
            break;
        }
        answer.m_bIncludeStackedFiles = spDialog->GetApplyToStack();
        return true;
    });
}
