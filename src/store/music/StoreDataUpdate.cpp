/*
 * Packs a store's cached data into a zip, and brings its catalog forward by numbered delta
 * archives. ApplyStoreDataDelta reads the installed version, downloads the one archive that leads
 * to the next, unpacks it to a temporary folder, merges it into the store database and records the
 * new number last. Its return value does not tell success from failure; the log does.
 */
#include "store/music/StoreDataUpdate.h"

#include <filesystem>

#include "library/databases/DeltaLibrary.h"
#include "library/root/HVDB.h"
#include "store/framework/Store.h"
#include "store/soap/SoapMessage.h"
#include "system/archive/Unzip.h"
#include "system/archive/Zip.h"
#include "system/files/FileCopy.h"
#include "system/files/FileName.h"
#include "system/files/FileOps.h"
#include "system/files/TextFile.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/net/HttpRequest.h"

namespace {

void RemoveStoreDataFile(const CWString& strPath)
{
    // The error-code overload does not throw, and a file that is already missing is no failure.
    std::error_code error;
    std::filesystem::remove(strPath.ToUtf8(), error);
}

} // namespace

int ZipStoreData(VXStore& store, const CWString& strZipPath)
{
    CLogScope scope(eLogStore, u"VXZezudIriStore::CacheStoreData");
    CWString strFolder;
    store.GetStoreFolder(strFolder, true);
    scope.Log(u"Store=%s, Creating zip file: %s", store.GetStoreName().GetString(), strZipPath.GetString());
    RemoveStoreDataFile(strZipPath);
    return ZipFolder(strFolder, kStoreDataZipPattern, strZipPath, kStoreDataZipLevel);
}

int ReadStoreDataVersion(const CWString& strLibraryFolder)
{
    CWString strText;
    if (!LoadTextFromFileOrUrl(strLibraryFolder + kStoreDataVersionFile, strText, eTextFileUtf8))
        return 0;
    strText.Trim();
    // Nine digits at most keep the value within an int (999999999); a longer text counts as
    // version 0.
    if (strText.IsEmpty() || strText.GetLength() > 9)
        return 0;
    int nVersion = 0;
    for (int i = 0; i < strText.GetLength(); ++i) {
        if (strText[i] < u'0' || strText[i] > u'9')
            return 0;
        nVersion = nVersion * 10 + (strText[i] - u'0');
    }
    return nVersion;
}

CWString GetStoreDataDeltaUrl(const CWString& strBase, int nVersion)
{
    // Version 12 gives the base followed by "12_to_13.zip"; the base must bring its own closing
    // slash.
    return CWString::FormatNew(u"%s%d_to_%d.zip", strBase.GetString(), nVersion, nVersion + 1);
}

int ApplyStoreDataDelta(VXStore& store, int nLatest, const CWString& strBase)
{
    CLogScope scope(eLogStore, u"VXZezudIriStore::UpdateStoreData");
    HVDB* pDatabase = store.GetStoreDatabase(true);
    if (!pDatabase)
        return 1;
    const CWString strLibraryFolder = pDatabase->GetLibraryFolder();
    const int nVersion = ReadStoreDataVersion(strLibraryFolder);
    // With version 12 installed and 15 the latest, this call applies only 12 to 13, and two more
    // calls are needed to catch up.
    if (nVersion >= nLatest)
        return 1;
    const CWString strUrl = GetStoreDataDeltaUrl(strBase, nVersion);
    if (!IsCredentialSafeUrl(strUrl)) {
        scope.Log(u"Not fetched: the store data's delta address is not https");
        return 1;
    }
    CWString strArchive;
    CHttpRequest::GetResumeFileName(CFileName(strUrl), strArchive);
    if (strArchive.IsEmpty()) {
        scope.Log(u"The delta from version %d could not be downloaded", nVersion);
        return 1;
    }
    // The folder is cleared first, so that files left from an earlier delta are not merged with
    // this one.
    const CWString strDeltaFolder = GetTempFolder() + u"Delta/";
    (void)DeleteFolderTree(strDeltaFolder);
    (void)IsFolderWritable(strDeltaFolder, false);
    const bool bUnpacked = UnzipFile(strArchive, strDeltaFolder, eUnzipOverwrite) != 0;
    // The archive goes whether or not it unpacked, so a refused one is not left on the disk.
    RemoveStoreDataFile(strArchive);
    if (!bUnpacked) {
        scope.Log(u"The delta from version %d was refused: it does not unpack inside its folder", nVersion);
        return 1;
    }
    if (!MergeDeltaLibrary(strDeltaFolder, *pDatabase)) {
        scope.Log(u"The delta from version %d could not be merged", nVersion);
        return 1;
    }
    // The database is saved before the version is written, and a failed save skips the write. In
    // the other order a failed save would leave the higher number in place, and the next call
    // would pass over a delta the catalog never received.
    if (!pDatabase->Save(false, false) || !SaveTextFile(CWString::FormatNew(u"%d", nVersion + 1),
                                                        strLibraryFolder + kStoreDataVersionFile, eTextFileUtf8)) {
        scope.Log(u"The store data of version %d could not be saved", nVersion + 1);
        return 1;
    }
    scope.Log(u"Store data at version %d", nVersion + 1);
    return 1;
}
