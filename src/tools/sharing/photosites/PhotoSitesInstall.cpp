// Start-up of the photo-site sharing: Send To > "Flickr..." runs the upload job.

#include "tools/sharing/photosites/PhotoSitesInstall.h"
#include "tools/sharing/photosites/FlickrUploadJob.h"
#include "ui/main/commands/SendToServices.h"

void InstallPhotoSiteSharing()
{
    SetShareFilesHandler(EShareTarget::Flickr, [](const CMediaInfoArray& files, int /*nSourcePlaylistId*/) {
        CFlickrUploadJob::Launch(files);
    });
}
