/*
 * Answers a request to show where a listed file is, either in a view tab of the program or in the
 * desktop's file manager. ShowFileLocationOrTool is the wider entry: it sends tool requests to
 * ShowFileTool and the rest to ShowFileLocation, which checks the file on disk before opening
 * anything. Inside the program, the folder travels as an explorer place that also carries a search
 * for the file.
 */
#include "ui/main/explorer/ExplorerLocation.h"

#include "app/core/HVCore.h"
#include "app/core/UICore.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/search/SearchTextUtilities.h"
#include "library/storage/MediaFile.h"
#include "platform/shell/ShellExecute.h"
#include "system/files/FileName.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/tools/MessageBox.h"
#include "ui/framework/filelist/FileListViewState.h"
#include "ui/main/explorer/ExplorerViewInfo.h"
#include "ui/main/views/ViewTab.h"
#include "ui/main/viewsettings/LibrarySearchShows.h"

namespace {

// The tab of the list that asks, else the active one.
CHVViewTab* FindLocationTab(HWND hList)
{
    CHVUICore* pUICore = GetUICore();
    CHVViewTab* pTab = pUICore ? pUICore->FindViewTabOfWindow(hList) : nullptr;
    // Null when there is no UI core, so callers must test the result.
    return pTab || !pUICore ? pTab : pUICore->GetActiveViewTab();
}

} // namespace

int ShowFileLocation(HWND hList, CMediaInfoArray& file, int nMode)
{
    // Only the first file of the array counts; an empty array shows nothing and gives no message.
    CMediaFile* pFile = file.GetCount() > 0 ? file.GetFileAt(0) : nullptr;
    if (!pFile)
        return 0;
    const CWString strPath = CFileName(pFile->GetString(kFieldFilename)).GetLocalPath();
    if (strPath.IsEmpty() || !FileExists(strPath)) {
        ShowMessageBox(CWString::FormatNew(Translate(u"The file '%s' does not exist.").GetString(), strPath),
                       Translate(u"File Missing"));
        return 0;
    }
    const CWString strFolder = GetPathFolder(strPath);
    // Any mode but 1 ends up here; the stricter check for 0 or 1 is made in
    // ShowFileLocationOrTool.
    if (nMode != 1) {
        LogLine(eLogGeneral, u"ShowFileLocation", u"Opening the folder %s in the file manager", strFolder);
        // ShellExecute reports success as a value above 32; smaller values are error codes.
        return reinterpret_cast<intptr_t>(
                   ShellExecuteW(hList, u"explore", strFolder.GetString(), nullptr, nullptr, SW_SHOWNORMAL)) > 32
                   ? 1
                   : 0;
    }
    CHVViewTab* pTab = FindLocationTab(hList);
    if (!pTab)
        return 0;
    LogLine(eLogGeneral, u"ShowFileLocation", u"Showing the folder %s", strFolder);
    CHVExplorerViewInfo place(strFolder);
    // The folder's list selects the file once it is filled.
    place.SetString(kViewShowQuickSearch, BuildFieldSearch(kFieldFilename, strPath));
    return CHVViewTabView::Of(*pTab).ShowViewInfo(place, 0, false);
}

int ShowFileLocationOrTool(HWND hList, CMediaInfoArray& file, int nMode, int nTool)
{
    // A negative tool number means the location itself is wanted, and only then does nMode matter.
    if (nTool < 0)
        return nMode == 0 || nMode == 1 ? ShowFileLocation(hList, file, nMode) : 0;
    CHVViewTab* pTab = FindLocationTab(hList);
    return pTab ? ShowFileTool(nTool, file, *pTab) : 0;
}
