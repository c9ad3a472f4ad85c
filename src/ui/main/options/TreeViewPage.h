#pragma once
// CPropertiesTreeViewDlg: the "Tree & View" page of the Options dialog: how lists, the
// navigation tree and sorting behave, and the thumbnails of the current library (building the
// missing ones in the background, erasing them, and what happens to them at exit). OK stores the rows, pushes the
// sorting settings into the string service and tells the lists their settings changed. Thread: the UI thread.

#include "ui/main/options/OptionsPage.h"

inline constexpr int kTreeViewHelpTopic = 38;
inline constexpr int HVC_NOTIFY_LIST_SETTINGS_CHANGED = 34005;
// The tools core's name of the running build of missing thumbnails.
inline constexpr char16_t kBuildThumbnailsToolName[] = u"Build Thumbnails";

class CPropertiesTreeViewDlg : public CPropertiesBaseDlg {
public:
    CPropertiesTreeViewDlg();
    const char* GetTypeName() const override { return "CPropertiesTreeViewDlg"; }

    void OnInitialize() override;
    void OnHelp() override;
    int OnOK(WPARAM wParam, LPARAM lParam) override;
    int OnOptionsTreeCtrlEvent(int nEvent, const CWString& strPath) override;

    // A row path: group and label, translated.
    static CWString Path(const char16_t* pszGroup, const char16_t* pszLabel);

private:
    void LoadOptions();
};
