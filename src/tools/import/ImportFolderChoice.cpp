#include "tools/import/ImportFolderChoice.h"

#include <utility>

#include "app/frame/MainFrame.h"
#include "platform/afx/Wnd.h"
#include "platform/shell/KnownFolders.h"
#include "system/associations/FileAssociations.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "tools/import/ImportServices.h"
#include "tools/import/ImportSettings.h"
#include "ui/framework/kit/FolderBrowseEdit.h"

namespace {

constexpr char16_t kLastBrowseFolder[] = u"Import - Last Browse Folder";

CWString DefaultImportFileTypes()
{
    CWStringArray astrTypes;
    for (int i = 0;; ++i) {
        const CWString strType = GetDefaultFileType(i);
        if (strType.IsEmpty())
            break;
        astrTypes.Add(strType);
    }
    return astrTypes.Join(u",");
}

// Where the user browsed last, else the Music folder, else the home.
CWString ImportStartFolder()
{
    const CWString strLast = g_PreferencesKey.ReadString(kLastBrowseFolder);
    if (strLast.IsNotEmpty())
        return strLast;
    WCHAR szMusic[MAX_PATH] = {};
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_MYMUSIC, nullptr, SHGFP_TYPE_CURRENT, szMusic)))
        return CWString(szMusic);
    return CWString::FromUtf8(GetUserHomeUtf8());
}

bool AskForImportFolder(CImportFolderSettings& entry)
{
    const CWString strStart = ImportStartFolder();
    LogLine(eLogImport, u"CSynchronizeDatabase::ImportFolder", u"Asking for a folder from %s", strStart);
    const CMainFrame* pFrame = GetMainFrame();
    CWnd* pOwner = pFrame ? CWnd::FromHandle(pFrame->GetSafeHwnd()) : nullptr;
    CFolderBrowseEdit browser(pOwner, Translate(CWString(u"Import Folder")), strStart, false);
    const CWString strFolder = browser.BrowseForFolder();
    if (strFolder.IsEmpty())
        return false;
    g_PreferencesKey.WriteString(kLastBrowseFolder, strFolder);
    entry.SetString(kImportFolder, strFolder);
    entry.SetString(kImportFileTypes, DefaultImportFileTypes());
    return true;
}

void ShowImportSummary(const CWString& strSummary, const CWString& /*strDetails*/)
{
    ShowMessageBox(strSummary, Translate(CWString(u"Summary")));
}

} // namespace

void InstallImportFolderChoice()
{
    SImportServices services = GetImportServices();
    services.fnAskForFolder = AskForImportFolder;
    services.fnShowSummary = ShowImportSummary;
    SetImportServices(std::move(services));
}
