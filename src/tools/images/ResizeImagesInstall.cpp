// Start-up of Resize Images: the tools command opens the dialog on the selected files.

#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDBCore.h"
#include "tools/images/ResizeImagesDlg.h"
#include "ui/main/handlers/HandlerServices.h"

void InstallResizeImages()
{
    SetHandlerToolOpener(EHandlerTool::ResizeImages, [](const std::vector<SHandlerFile>& aFiles) {
        CMediaInfoArray files(GetHVDB());
        for (const SHandlerFile& file : aFiles)
            files.Append(file.nKey);
        (void)RunResizeImages(files, nullptr);
        return true;
    });
}
