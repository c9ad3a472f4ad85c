#include "ui/main/options/LibraryFoldersPage.h"

#include <algorithm>

#include "app/core/HVCore.h"
#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "library/root/HVDBCore.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/main/editors/ManageFieldsDlg.h"

namespace {

constexpr char16_t kFolderValue[] = u"Folder";

CWString GroupPath(const CWString& strRow)
{
    return Translate(kAutoImportFoldersGroup) + kLibraryFoldersSeparator + strRow;
}

} // namespace

CPropertiesLibraryFoldersDlg::CPropertiesLibraryFoldersDlg(CSynchronizeDatabase* pImport) : m_pImport(pImport)
{
    if (CSynchronizeDatabase* pControl = GetImportControl())
        m_aWatchFolders = pControl->LoadWatchFolderEntries();
    LoadOptions();
}

CSynchronizeDatabase* CPropertiesLibraryFoldersDlg::GetImportControl() const
{
    if (m_pImport)
        return m_pImport;
    CHVToolsCore* pTools = GetToolsCore();
    return pTools ? pTools->GetSynchronizeDatabase(true) : nullptr;
}

void CPropertiesLibraryFoldersDlg::OnInitialize()
{
    CPropertiesBaseDlg::OnInitialize();
    // Folder paths become row labels.
    GetRows().SetSeparator(kLibraryFoldersSeparator);
    LoadOptions();
}

void CPropertiesLibraryFoldersDlg::LoadOptions()
{
    VXPropertyList& rows = GetRows();
    rows.ClearRows();
    (void)rows.AddGroupRows(Translate(kAutoImportFoldersGroup) + kLibraryFoldersSeparator, 0);
    std::vector<CWString> astrFolders;
    for (const CPropertyObject& entry : m_aWatchFolders)
        astrFolders.push_back(entry.GetString(kFolderValue));
    std::sort(astrFolders.begin(), astrFolders.end(),
              [](const CWString& a, const CWString& b) { return a.CompareNoCase(b.View()) < 0; });
    const CWString strEntries = Translate(kWatchFolderSettingsEntry) + u"|" + Translate(kRemoveWatchFolderEntry);
    for (const CWString& strFolder : astrFolders)
        (void)rows.AddCommandListRow(GroupPath(strFolder), strEntries);
    (void)rows.AddCommandRow(GroupPath(Translate(kAddWatchFolderRow)));
    (void)rows.AddCommandRow(Translate(kManageLibraryFieldsRow));
    rows.LoadRows(nullptr, nullptr);
}

int CPropertiesLibraryFoldersDlg::OnOK(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    CSynchronizeDatabase* pImport = GetImportControl();
    if (!pImport)
        return 1;
    CLogScope scope(eLogImport, u"CPropertiesLibraryFoldersDlg::OnOK");
    if (!pImport->SaveWatchFolderEntries(m_aWatchFolders))
        scope.Log(u"The auto-import folders could not be stored");
    // A folder added or removed is watched, or no longer, at once.
    (void)pImport->StartBackgroundProcessing();
    return 1;
}

int CPropertiesLibraryFoldersDlg::OnOptionsTreeCtrlEvent(int nEvent, const CWString& strPath)
{
    if (nEvent == kVXPropertyNoticeCommandListEntry) {
        OnWatchFolderEntry(strPath);
        return 1;
    }
    if (nEvent != kVXPropertyNoticeCommand)
        return 1;
    if (strPath.CompareNoCase(GroupPath(Translate(kAddWatchFolderRow)).View()) == 0)
        AddWatchFolder();
    else if (strPath.CompareNoCase(Translate(kManageLibraryFieldsRow).View()) == 0)
        OpenManageLibraryFields();
    return 1;
}

void CPropertiesLibraryFoldersDlg::AddWatchFolder()
{
    CSynchronizeDatabase* pImport = GetImportControl();
    CPropertyObject entry;
    if (!pImport || !pImport->EditWatchFolder(nullptr, entry))
        return;
    m_aWatchFolders.push_back(entry);
    Rebuild();
}

// "Auto-Import Folders|<folder>|<entry>": anything else, or a folder not listed, changes nothing.
void CPropertiesLibraryFoldersDlg::OnWatchFolderEntry(const CWString& strPath)
{
    const CWString strGroup = Translate(kAutoImportFoldersGroup) + kLibraryFoldersSeparator;
    if (!strPath.StartsWith(strGroup.View(), ECase::Insensitive))
        return;
    CWStringArray astrParts;
    (void)astrParts.Split(strPath.MidFrom(strGroup.GetLength()).View(), kLibraryFoldersSeparator, false,
                          ESplitEmpty::Keep);
    if (astrParts.GetCount() != 2)
        return;
    const auto itEntry = std::find_if(m_aWatchFolders.begin(), m_aWatchFolders.end(),
                                      [&](const CPropertyObject& entry) {
                                          return entry.GetString(kFolderValue).CompareNoCase(astrParts[0].View()) == 0;
                                      });
    if (itEntry == m_aWatchFolders.end())
        return;
    if (astrParts[1].CompareNoCase(Translate(kRemoveWatchFolderEntry).View()) == 0) {
        m_aWatchFolders.erase(itEntry);
        Rebuild();
        return;
    }
    if (astrParts[1].CompareNoCase(Translate(kWatchFolderSettingsEntry).View()) != 0)
        return;
    CSynchronizeDatabase* pImport = GetImportControl();
    CPropertyObject edited;
    if (!pImport || !pImport->EditWatchFolder(&*itEntry, edited))
        return;
    m_aWatchFolders.erase(itEntry);
    m_aWatchFolders.push_back(edited);
    Rebuild();
}

void CPropertiesLibraryFoldersDlg::Rebuild()
{
    if (CSynchronizeDatabase* pImport = GetImportControl())
        pImport->RemoveNestedWatchFolderEntries(m_aWatchFolders);
    LoadOptions();
}

void CPropertiesLibraryFoldersDlg::OpenManageLibraryFields()
{
    HVDB* pLibrary = GetHVDB();
    if (!pLibrary)
        return;
    CLogScope scope(eLogGeneral, u"CPropertiesLibraryFoldersDlg::OnOptionsTreeCtrlEvent");
    scope.Log(u"Manage Library Fields");
    const bool bChanged = RunManageLibraryFields(*pLibrary, VXWndRef::FromWnd(this));
    scope.Log(u"Manage Library Fields closed, changed: %d", bChanged ? 1 : 0);
}
