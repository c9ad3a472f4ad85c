#include "ui/main/options/LibraryFoldersPage.h"

#include "library/root/HVDBCore.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/main/editors/ManageFieldsDlg.h"

CPropertiesLibraryFoldersDlg::CPropertiesLibraryFoldersDlg()
{
    LoadOptions();
}

void CPropertiesLibraryFoldersDlg::OnInitialize()
{
    CPropertiesBaseDlg::OnInitialize();
    // Folder paths become row labels later, and they hold backslashes.
    GetRows().SetSeparator(u"|");
    LoadOptions();
}

void CPropertiesLibraryFoldersDlg::LoadOptions()
{
    VXPropertyList& rows = GetRows();
    rows.ClearRows();
    (void)rows.AddCommandRow(Translate(kManageLibraryFieldsRow));
    rows.LoadRows(nullptr, nullptr);
}

int CPropertiesLibraryFoldersDlg::OnOK(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    return 1;
}

int CPropertiesLibraryFoldersDlg::OnOptionsTreeCtrlEvent(int nEvent, const CWString& strPath)
{
    if (nEvent != kVXPropertyNoticeCommand || strPath.CompareNoCase(Translate(kManageLibraryFieldsRow).View()) != 0)
        return 1;
    HVDB* pLibrary = GetHVDB();
    if (!pLibrary)
        return 1;
    CLogScope scope(eLogGeneral, u"CPropertiesLibraryFoldersDlg::OnOptionsTreeCtrlEvent");
    scope.Log(u"Manage Library Fields");
    const bool bChanged = RunManageLibraryFields(*pLibrary, VXWndRef::FromWnd(this));
    scope.Log(u"Manage Library Fields closed, changed: %d", bChanged ? 1 : 0);
    return 1;
}
