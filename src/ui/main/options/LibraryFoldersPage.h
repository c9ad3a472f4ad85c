#pragma once
// CPropertiesLibraryFoldersDlg: the "Library & Folders" page. It offers the command "Manage
// Library Fields...", which runs the Manage Library Fields dialog over the current library.
// Ruling: the auto-import folders and the library server's conversion rows join this page
// with the import service and the encoder manager; until then the command row stands alone.
// Thread: the UI thread.

#include "ui/main/options/OptionsPage.h"

inline constexpr char16_t kManageLibraryFieldsRow[] = u"Manage Library Fields...";

class CPropertiesLibraryFoldersDlg : public CPropertiesBaseDlg {
public:
    CPropertiesLibraryFoldersDlg();
    const char* GetTypeName() const override { return "CPropertiesLibraryFoldersDlg"; }

    void OnInitialize() override;
    int OnOK(WPARAM wParam, LPARAM lParam) override;
    int OnOptionsTreeCtrlEvent(int nEvent, const CWString& strPath) override;

private:
    void LoadOptions();
};
