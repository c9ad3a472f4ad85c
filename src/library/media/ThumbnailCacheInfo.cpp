/*
 * Turns one request into stored thumbnails. CreateThumbnail marks the request and its library file
 * as busy, then either downloads a ready package from the library server or works locally. The
 * local path first turns an embedded picture or a video frame into a temporary picture file,
 * passes the source path to the thumbnails database and deletes the temporary file. The source
 * path carries the result from step to step, so it changes during a run and is read and written
 * under its own mutex. A second mutex guards the grabber settings, which all requests share.
 */
#include "library/media/ThumbnailCacheInfo.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "core/ByteBuffer.h"
#include "core/CharCase.h"
#include "core/PropertyObject.h"
#include "core/ScopedLock.h"
#include "library/media/ThumbnailsDatabase.h"
#include "library/organise/LibraryServerClient.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/files/TextFile.h"
#include "system/folders/Folders.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/net/DownloadJob.h"
#include "system/process/CommandLine.h"
#include "system/process/RunProgram.h"
#include "system/tools/AnalyzerHelper.h"
#include "system/xml/PropertyObjectXml.h"

namespace {

constexpr int kDefaultGrabberTimeoutMs = 30000;

std::mutex g_mutexGrabber;
CWString g_strGrabberProgram; // empty: "VXWorker" in the program's folder
int g_nGrabberTimeoutMs = kDefaultGrabberTimeoutMs;

const char16_t* const kRawExtensions[] = {u"crw", u"cr2", u"nef", u"mrw", u"orf", u"raf", u"pef",
                                          u"dng", u"srf", u"raw", u"x3f", u"arw", u"rw2"};

// The only fields the worker's metadata may set: the rest of the record is not its business.
const char16_t* const kWorkerFields[] = {kFieldWidth, kFieldHeight};

bool IsCameraRawExtension(const CWString& strExtension)
{
    for (const char16_t* pszRaw : kRawExtensions)
        if (strExtension.CompareNoCase(pszRaw) == 0)
            return true;
    return false;
}

// Program and time limit are copied under one lock, so a grab can't pair the path of one setting
// with the limit of another.
CWString GetGrabberProgram(int& nTimeoutMs)
{
    std::lock_guard<std::mutex> lock(g_mutexGrabber);
    nTimeoutMs = g_nGrabberTimeoutMs;
    return g_strGrabberProgram.IsEmpty() ? GetInstallFolder() + u"VXWorker" : g_strGrabberProgram;
}

// The result of unlink is ignored: a file that was never written is a normal case here.
void UnlinkQuietly(const CWString& strPath)
{
    if (!strPath.IsEmpty())
        ::unlink(strPath.ToUtf8().c_str());
}

// A whole number of pixels, as the worker writes them.
bool IsPixelCount(const CWString& strValue)
{
    // Nine digits at most keep the value within 32 bits (999,999,999). "1920" passes; "-5", "12.5"
    // and a ten-digit number don't.
    if (strValue.IsEmpty() || strValue.GetLength() > 9)
        return false;
    for (int i = 0; i < strValue.GetLength(); ++i)
        if (strValue[i] < u'0' || strValue[i] > u'9')
            return false;
    return true;
}

void StoreWorkerMetadata(CMediaFile* pFile, const CWString& strMetadataPath, CLogScope& log)
{
    // The metadata is optional: if the file can't be loaded or parsed, the record keeps its values
    // and the grab still counts.
    CWString strText;
    CPropertyObject bag;
    if (!LoadTextFromFileOrUrl(strMetadataPath, strText) || !LoadPropertyObjectXml(bag, strText, u"XMLPH", 1.0))
        return;
    CPropertyObject::SPosition pos = bag.GetStartPosition();
    CWString strName;
    CWString strValue;
    while (bag.GetNextProperty(pos, strName, strValue)) {
        bool bAllowed = false;
        for (const char16_t* pszField : kWorkerFields)
            bAllowed = bAllowed || strName.CompareNoCase(pszField) == 0;
        // Name and value must both pass. Anything else the worker wrote is logged and skipped, and
        // the loop goes on with the next item.
        if (bAllowed && IsPixelCount(strValue))
            pFile->SetString(strName, strValue, false);
        else
            log.Log(u"Ignored metadata item: %s", strName);
    }
}

} // namespace

// The cost is worked out once, here, so a later change of the file's size or type fields doesn't
// alter it. A null file gives key -1 and cost 100.
CThumbnailCacheInfo::CThumbnailCacheInfo(CMediaFile* pFile, HVDB* pDatabase, int nSequence)
    : m_pFile(pFile),
      m_nFileKey(pFile ? pFile->GetKey() : -1),
      m_pDatabase(pDatabase),
      m_nSequence(nSequence),
      m_nCost(ComputeCost(pFile))
{
}

int CThumbnailCacheInfo::ComputeCost(CMediaFile* pFile)
{
    if (!pFile)
        return 100;
    double dCost = 100.0;
    const CWString strFilename = pFile->GetString(kFieldFilename);
    if (pFile->FieldEquals(kFieldMediaType, u"Image", true)) {
        // Size raises the cost only above 10 megapixels of 1,048,576 pixels. 6000 x 4000 is 22.89
        // megapixels and costs 229, or 458 as camera raw; a picture without known dimensions stays
        // at 100.
        const double dMegapixels = pFile->GetNumber(kFieldWidth) * pFile->GetNumber(kFieldHeight) / 1048576.0;
        if (dMegapixels / 10.0 > 1.0)
            dCost = dMegapixels * 10.0;
        if (IsCameraRawExtension(GetFileTypeOfPath(strFilename)))
            dCost *= 2.0;
    } else if (pFile->FieldEquals(kFieldMediaType, u"Video", true)) {
        dCost = 200.0;
    }
    // This comes after the type rules and applies to every type, so a video behind a URL costs 100
    // instead of 200.
    if (strFilename.Find(u"://") >= 0)
        dCost /= 2.0;
    // Halves round up. The clamp runs before the cast, so a huge picture can't overflow the int:
    // 20000 x 20000 gives about 3815 and ends as 1000.
    const double dRounded = std::floor(dCost + 0.5);
    return static_cast<int>(std::clamp(dRounded, 1.0, 1000.0));
}

CWString CThumbnailCacheInfo::GetSourcePath() const
{
    std::lock_guard<std::mutex> lock(m_mutexSource);
    return m_strSourcePath;
}

void CThumbnailCacheInfo::SetSourcePath(const CWString& strPath)
{
    std::lock_guard<std::mutex> lock(m_mutexSource);
    m_strSourcePath = strPath;
}

int CThumbnailCacheInfo::CreateThumbnail(CDownloadJob* pJob, const std::atomic<BOOL>* pStop)
{
    CLogScope log(eLogGeneral, u"CThumbnailCacheInfo::CreateThumbnail");
    const CWString strSource = GetSourcePath();
    log.Log(u"Filename: %s", strSource);
    // A request runs once. The attempted flag stays set after success and failure alike, so
    // another call returns 0 until the flag is cleared.
    if ((GetFlags() & kThumbRequestAttempted) || !m_pFile || !m_pFile->NeedsThumbnails())
        return 0;
    AddFlags(kThumbRequestRunning | kThumbRequestAttempted);
    {
        // The database lock is held just to change the state flag, here and after the work.
        // Holding it across a download or a grab would block the library for as long as that
        // takes.
        CScopedLock lock(m_pDatabase->GetLock());
        m_pFile->AddStateFlags(kStateMakingThumbnail);
    }

    int nResult = 0;
    if (m_pDatabase->IsServerClient()) {
        nResult = CreateFromServer(pJob);
    } else if (!(pStop && pStop->load())) {
        nResult = CreateLocally(strSource);
    }

    {
        CScopedLock lock(m_pDatabase->GetLock());
        m_pFile->ClearStateFlags(kStateMakingThumbnail);
    }
    ClearFlags(kThumbRequestRunning);
    // Both ways of creating switch this off before they store. It is restored here whatever the
    // result, so the request doesn't stay marked as uninterruptible.
    m_bInterruptible = true;
    return nResult;
}

int CThumbnailCacheInfo::CreateFromServer(CDownloadJob* pJob)
{
    CLibraryServerClient* pClient = m_pDatabase->GetServerClient();
    if (!pJob || !pClient)
        return 0;
    // The file is asked for by its local key, so client and server must use the same keys. An
    // address with the d01o scheme is fetched over plain http.
    CWString strUrl = CWString::FormatNew(u"%sGetArt?Key=%d&Thumbnail", pClient->GetServerAddress(), m_nFileKey);
    strUrl.Replace(u"d01o://", u"http://");
    CByteBuffer buffer;
    if (pJob->Download(strUrl, buffer) != 0)
        return 0;
    // Up to here only a download would be lost; from here on the blob files are written.
    m_bInterruptible = false;
    return m_pDatabase->GetThumbnailsDB()->AddThumbnailsFromPackage(buffer.GetData(), buffer.GetLength(), m_pFile) ? 1
                                                                                                                   : 0;
}

int CThumbnailCacheInfo::CreateLocally(const CWString& strSource)
{
    CWString strMadePicture; // a temporary file of ours, deleted once stored
    // Without the prefix the source already is a picture file. It is used as it stands, and
    // strMadePicture stays empty so that the file isn't deleted below.
    if (strSource.StartsWith(kInternalImagePrefix, ECase::Sensitive)) {
        if (m_pFile->FieldEquals(kFieldMediaType, u"Video", true)) {
            if (CreateThumbnailUsingCommandLineGrabber())
                strMadePicture = GetSourcePath();
        } else {
            CAnalyzerHelper analyzer(strSource.MidFrom(kInternalImagePrefixLength));
            if (analyzer.Open(false))
                strMadePicture = analyzer.ExtractPictureToFile();
            // If nothing could be extracted this stores an empty path, which replaces the prefixed
            // one.
            SetSourcePath(strMadePicture);
        }
    }
    m_bInterruptible = false;
    // This also runs with an empty path: AddThumbnail then stores nothing and sets the file's
    // three offsets to 0, so a failed attempt is recorded too.
    const int nResult = m_pDatabase->GetThumbnailsDB()->AddThumbnail(GetSourcePath(), m_pFile) ? 1 : 0;
    if (!strMadePicture.IsEmpty()) {
        UnlinkQuietly(strMadePicture);
        SetSourcePath(CWString());
    }
    return nResult;
}

int CThumbnailCacheInfo::CreateThumbnailUsingCommandLineGrabber()
{
    CLogScope log(eLogGeneral, u"CThumbnailCacheInfo::CreateThumbnailUsingCommandLineGrabber");
    const CWString strSource = GetSourcePath();
    const CWString strMediaPath = strSource.StartsWith(kInternalImagePrefix, ECase::Sensitive)
                                      ? strSource.MidFrom(kInternalImagePrefixLength)
                                      : strSource;
    // The thread id keeps grabs on different workers from choosing the same free name.
    CWString strPicturePath;
    CWString strMetadataPath;
    // Both names are chosen and then unlinked, so a picture found after the run must come from the
    // worker.
    MakeUniqueFileName(strPicturePath, u"Video Image", u"jpg", true, true, GetTempFolder());
    MakeUniqueFileName(strMetadataPath, u"Video Metadata", u"xml", true, true, GetTempFolder());
    UnlinkQuietly(strPicturePath);
    UnlinkQuietly(strMetadataPath);

    // Each path is quoted because spaces are expected: the temporary names contain one themselves.
    const CWString strParameters = u"/Thumbnail " + QuoteCommandLineArgument(strMediaPath) + u" " +
                                   QuoteCommandLineArgument(strPicturePath) + u" " +
                                   QuoteCommandLineArgument(strMetadataPath);
    log.Log(u"Command line: %s", strParameters);

    SRunOptions options;
    options.m_bWait = true;
    options.m_nPriorityClass = IDLE_PRIORITY_CLASS;
    // The call fills in the time limit as well, so it has to come before the run.
    const CWString strProgram = GetGrabberProgram(options.m_nTimeoutMs);
    const bool bEnded = RunProgramWithOptions(strProgram, strParameters, options);
    const int nExitCode = bEnded ? options.m_nExitCode : -1;
    log.Log(u"Result: %d (0 is success)", nExitCode);

    // The picture decides, whatever the exit code; a worker that ran out of time may have
    // left half a picture behind.
    const bool bSuccess = bEnded && FileExists(strPicturePath);
    // This method is public and can run for a request without a file, hence the check.
    if (bSuccess && m_pFile)
        StoreWorkerMetadata(m_pFile, strMetadataPath, log);
    if (!bSuccess)
        UnlinkQuietly(strPicturePath);
    // The old source is replaced in either case. Empty after a failure, it makes CreateLocally
    // store no thumbnails.
    SetSourcePath(bSuccess ? strPicturePath : CWString());
    return bSuccess ? 1 : 0;
}

void SetThumbnailGrabberForTests(const CWString& strProgram, int nTimeoutMs)
{
    // Only a negative time restores the default; 0 is kept as given.
    std::lock_guard<std::mutex> lock(g_mutexGrabber);
    g_strGrabberProgram = strProgram;
    g_nGrabberTimeoutMs = nTimeoutMs < 0 ? kDefaultGrabberTimeoutMs : nTimeoutMs;
}
