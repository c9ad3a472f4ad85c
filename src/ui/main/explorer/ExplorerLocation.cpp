#include "ui/main/explorer/ExplorerLocation.h"

#include "app/core/HVCore.h"
#include "app/core/UICore.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/storage/MediaFile.h"
#include "platform/shell/ShellExecute.h"
#include "system/files/FileName.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/tools/MessageBox.h"
#include "ui/main/explorer/ExplorerViewInfo.h"
#include "ui/main/views/ViewTab.h"

int ShowFileLocation(HWND hList, CMediaInfoArray& file, int nMode)
{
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
    if (nMode != 1)
        return reinterpret_cast<intptr_t>(
                   ShellExecuteW(hList, u"explore", strFolder.GetString(), nullptr, nullptr, SW_SHOWNORMAL)) > 32
                   ? 1
                   : 0;
    CHVUICore* pUICore = GetUICore();
    CHVViewTab* pTab = pUICore ? pUICore->FindViewTabOfWindow(hList) : nullptr;
    if (!pTab && pUICore)
        pTab = pUICore->GetActiveViewTab();
    if (!pTab)
        return 0;
    LogLine(eLogGeneral, u"ShowFileLocation", u"Showing the folder %s", strFolder);
    CHVExplorerViewInfo place(strFolder);
    return CHVViewTabView::Of(*pTab).ShowViewInfo(place, 0, false);
}
