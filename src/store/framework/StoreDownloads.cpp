#include "store/framework/StoreDownloads.h"

#include <filesystem>

#include "library/storage/MediaFile.h"
#include "media/download/DownloadFile.h"
#include "store/framework/WebStores.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"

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
    // The catalog's record named the store's usual type; the file that came names its own,
    // before the record is given the file's place.
    (void)pRecord->SetString(u"File Type", GetFileTypeOfPath(download.target), true);
    return true;
}
