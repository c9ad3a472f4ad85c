#include "store/framework/StoreDownloads.h"

#include <filesystem>

#include "library/storage/MediaFile.h"
#include "media/download/DownloadFile.h"
#include "store/framework/WebStores.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"

namespace {

// The cover fetched beside the temporary file goes with the file, under its name; a cover that
// did not come (or did not load) is named nowhere.
void MoveCoverBeside(IDownloadFile& download)
{
    namespace fs = std::filesystem;
    if (download.imageTarget.IsEmpty())
        return;
    std::error_code error;
    const int nDot = download.target.ReverseFind(u'.');
    const CWString strCover = (nDot > 0 ? download.target.Left(nDot) : download.target) + u"." +
                              GetFileTypeOfPath(download.imageTarget);
    if (FileExists(download.imageTarget)) {
        fs::rename(download.imageTarget.ToUtf8(), strCover.ToUtf8(), error);
        if (error) {
            fs::copy_file(download.imageTarget.ToUtf8(), strCover.ToUtf8(), fs::copy_options::overwrite_existing,
                          error);
            if (!error)
                fs::remove(download.imageTarget.ToUtf8(), error);
        }
        if (!error) {
            download.imageTarget = strCover;
            return;
        }
    }
    download.imageTarget.Empty();
}

} // namespace

bool MoveDownloadIntoMusicFolder(IDownloadFile& download, const CWString& strStoreName)
{
    namespace fs = std::filesystem;
    CMediaFile* pRecord = download.GetRecord();
    if (!pRecord)
        return false;
    const CWString strFolder = download.GetBaseFolder(false) + u"/" + strStoreName + u"/";
    std::error_code error;
    fs::create_directories(strFolder.ToUtf8(), error);
    const CWString strName = pRecord->GetString(u"Artist") + u" - " + pRecord->GetString(u"Name");
    const CWString strFallback = strStoreName + u" Download";
    CWString strFinal = strFolder + SafeName(strName, strFallback.GetString()) + u"." +
                        GetFileTypeOfPath(download.target);
    MakeFileNameUnique(strFinal);
    fs::rename(download.target.ToUtf8(), strFinal.ToUtf8(), error);
    if (error) {
        fs::copy_file(download.target.ToUtf8(), strFinal.ToUtf8(), error);
        if (error)
            return false;
        fs::remove(download.target.ToUtf8(), error);
    }
    download.target = strFinal;
    MoveCoverBeside(download);
    // The catalog's record named the store's usual type; the file that came names its own,
    // before the record is given the file's place.
    (void)pRecord->SetString(u"File Type", GetFileTypeOfPath(download.target), true);
    return true;
}
