#pragma once
// CFlickrUploadJob: sends the images of a file selection to the photo site. On the UI thread
// the constructor keeps only images, authorises with the site and shows the settings dialog;
// the worker thread then prepares each image (resized or re-encoded as a JPEG copy when it must
// be), uploads them last to first, records each photo id in the file's "Flickr Info" field, adds
// the photos to the chosen group and sets, makes the upload's playlist when asked, reports the
// result and opens the photos page (http and https addresses only). Copies it made are deleted
// after their upload. The tools core runs it as "Flickr" and deletes it when it is done.
// Thread: made on the UI thread; the body on its own.

#include <memory>
#include <vector>

#include "core/StringMaps.h"
#include "library/filelists/MediaInfoArray.h"
#include "tools/sharing/photosites/ServiceUploadJob.h"

class CBusyDisplay;
class CFlickrSettingsDlg;
class CMediaFile;
class FlickrUploader;

class CFlickrUploadJob final : public CServiceUploadJob {
public:
    explicit CFlickrUploadJob(const CMediaInfoArray& files);
    ~CFlickrUploadJob() override;

    // Makes the job and hands it to the tools core (the file command's "Flickr...").
    static void Launch(const CMediaInfoArray& files);

    bool IsConfirmed() const { return m_bConfirmed; }
    const CMediaInfoArray& GetFiles() const { return *m_spFiles; }
    FlickrUploader* GetUploader() const { return m_spUploader.get(); }

    CWString BuildTags(CMediaFile* pFile);

protected:
    int Thread() override;

private:
    // Uploads the files last to first; the photo ids in upload order. False when one failed
    // or the user cancelled.
    bool UploadFiles(std::vector<CWString>& astrPhotoIds);
    // The path to send for the record: the file itself or a JPEG copy in the temporary folder
    // (bCopy set).
    CWString PrepareFile(CMediaFile* pFile, bool& bCopy);
    // Group and sets for the photos, in the list's order; false when the user cancelled.
    bool AddToGroupAndSets(const std::vector<CWString>& astrPhotoIds, CWString& strSetUrl);
    void CreateUploadPlaylist();

    std::unique_ptr<CBusyDisplay> m_spProgress;
    std::unique_ptr<CMediaInfoArray> m_spFiles;
    std::unique_ptr<CFlickrSettingsDlg> m_spDialog;
    std::unique_ptr<FlickrUploader> m_spUploader;
    bool m_bConfirmed = false;
};

// The send-to commands know the sharing task by this name.
using CFlickrUploadTask = CFlickrUploadJob;
