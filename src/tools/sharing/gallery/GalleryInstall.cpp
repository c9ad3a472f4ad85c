#include "tools/sharing/gallery/GalleryInstall.h"

#include "tools/sharing/gallery/HTMLGalleryJob.h"
#include "tools/sharing/transfer/FtpFileUpload.h"
#include "ui/main/commands/SendToServices.h"

void InstallWebGalleryTools()
{
    SetShareTargetHandler(EShareTarget::LocalWebGallery,
                          [](const CMediaInfoArray& files) { CHTMLGalleryJob::Launch(files); });
    SetShareTargetHandler(EShareTarget::WebOrFtpServer,
                          [](const CMediaInfoArray& files) { (void)UploadFilesByFtp(files); });
}
