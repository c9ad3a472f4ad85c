/*
 * Registers what two send-to targets do with the selected files; both handlers ignore their int
 * argument, and the FTP upload's result is dropped.
 */
#include "tools/sharing/gallery/GalleryInstall.h"

#include "tools/sharing/gallery/HTMLGalleryJob.h"
#include "tools/sharing/transfer/FtpFileUpload.h"
#include "ui/main/commands/SendToServices.h"

void InstallWebGalleryTools()
{
    SetShareFilesHandler(EShareTarget::LocalWebGallery,
                         [](const CMediaInfoArray& files, int) { CHTMLGalleryTask::Launch(files); });
    SetShareFilesHandler(EShareTarget::WebOrFtpServer,
                         [](const CMediaInfoArray& files, int) { (void)UploadFilesByFtp(files); });
}
