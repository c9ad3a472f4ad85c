// Start-up of the photo-site sharing: Send To > "Flickr...", "Facebook..." and
// "Menalto Gallery..." run their uploads.

#include "tools/sharing/photosites/PhotoSitesInstall.h"
#include "tools/sharing/photosites/FacebookUploadJob.h"
#include "tools/sharing/photosites/FlickrUploadJob.h"
#include "tools/sharing/photosites/GalleryUploadDlg.h"
#include "ui/main/commands/SendToServices.h"

void InstallPhotoSiteSharing()
{
    SetShareFilesHandler(EShareTarget::Flickr, [](const CMediaInfoArray& files, int /*nSourcePlaylistId*/) {
        CFlickrUploadTask::Launch(files);
    });
    SetShareFilesHandler(EShareTarget::Facebook, [](const CMediaInfoArray& files, int /*nSourcePlaylistId*/) {
        CFacebookUploadTask::Launch(files);
    });
    SetShareFilesHandler(EShareTarget::MenaltoGallery,
                         [](const CMediaInfoArray& files, int /*nSourcePlaylistId*/) { UploadToGallery(files); });
}
