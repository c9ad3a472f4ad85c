#pragma once
// CPropertiesLibraryFoldersDlg: the "Library & Folders" page. Under "Auto-Import Folders" it
// lists the current library's auto-import folders (sorted), each with "Settings For This
// Folder..." and "Remove Folder", and "Add Folder..."; both open the import control's
// "Auto-Import Folder" dialog. A folder inside another listed folder is dropped. Changes stay
// on the page until OK stores the list and restarts the auto-import as its setting says;
// Cancel drops them. The command "Manage Library Fields..." runs the Manage Library Fields
// dialog over the current library.
// Ruling: the auto-import options and the library server's conversion rows join this page with
// their own settings and the encoder manager; until then the folders and the command stand.
// Rows are joined with "|", so that folder paths can be row labels.
// Thread: the UI thread.

#include <vector>

#include "core/PropertyObject.h"
#include "ui/main/options/OptionsPage.h"

class CSynchronizeDatabase;

inline constexpr char16_t kManageLibraryFieldsRow[] = u"Manage Library Fields...";
inline constexpr char16_t kAutoImportFoldersGroup[] = u"Auto-Import Folders";
inline constexpr char16_t kAddWatchFolderRow[] = u"Add Folder...";
inline constexpr char16_t kWatchFolderSettingsEntry[] = u"Settings For This Folder...";
inline constexpr char16_t kRemoveWatchFolderEntry[] = u"Remove Folder";
inline constexpr char16_t kLibraryFoldersSeparator[] = u"|";

class CPropertiesLibraryFoldersDlg : public CPropertiesBaseDlg {
public:
    // pImport null: the import control of the tools core, made on first use.
    explicit CPropertiesLibraryFoldersDlg(CSynchronizeDatabase* pImport = nullptr);
    const char* GetTypeName() const override { return "CPropertiesLibraryFoldersDlg"; }

    void OnInitialize() override;
    int OnOK(WPARAM wParam, LPARAM lParam) override;
    int OnOptionsTreeCtrlEvent(int nEvent, const CWString& strPath) override;

    // The auto-import entries as the page holds them.
    const std::vector<CPropertyObject>& GetWatchFolders() const { return m_aWatchFolders; }

private:
    void LoadOptions();
    void AddWatchFolder();
    void OnWatchFolderEntry(const CWString& strPath);
    // Drops nested folders and fills the rows again.
    void Rebuild();
    void OpenManageLibraryFields();
    // Null without the tools core or its maker.
    CSynchronizeDatabase* GetImportControl() const;

    CSynchronizeDatabase* m_pImport;
    std::vector<CPropertyObject> m_aWatchFolders;
};
