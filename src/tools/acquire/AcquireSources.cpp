// The acquisition from sources that are not drives: the scanner (SANE), cameras over
// libgphoto2 and the web.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "core/FileDescriptor.h"
#include "platform/imaging/Cameras.h"
#include "platform/imaging/Scanners.h"
#include "system/files/FileCopy.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/folders/Folders.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/net/DownloadJob.h"
#include "system/tools/Dialogs.h"
#include "system/tools/Image.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "tools/acquire/AcquireImagesHelper.h"
#include "tools/acquire/AcquireSupport.h"
#include "tools/acquire/AcquireWeb.h"
#include "tools/acquire/ScannerChoice.h"

namespace {

// An image search takes this many results at most.
constexpr size_t kSearchResults = 20;

// "1 page", "2 pages".
CWString CountText(int nCount, const char16_t* pszNoun)
{
    // Any count but 1 takes the "s", zero included: "0 files".
    return CWString::FormatNew(u"%d %s", nCount, Translate(pszNoun) + (nCount == 1 ? u"" : u"s"));
}

// A camera's file without an announced size may be no larger than this.
constexpr uint64_t kMaxUnannouncedBytes = 1ULL << 34;

// Whether the name ends in one of the extensions (any case).
bool HasType(const CWString& strName, const CWStringArray& astrTypes)
{
    // An empty list matches nothing. The caller drops empty entries when it splits the setting, so
    // a name without an extension is not matched by accident.
    const CWString strExtension = GetFileTypeOfPath(strName);
    for (int i = 0; i < astrTypes.GetCount(); ++i)
        if (strExtension.CompareNoCase(astrTypes[i].View()) == 0)
            return true;
    return false;
}

// Receives a camera's file into a new file: every band must start where the last ended and
// stay inside the announced size, and the file must reach that size; otherwise, as on any
// write failure, the new file is removed and the result is false.
bool ReceiveCameraFile(ICameraSession& session, const SCameraFile& file, const CWString& strTarget)
{
    const std::string strPath = strTarget.ToUtf8();
    // O_EXCL makes the open fail when the name is taken, so the removal at the end can hit only a
    // file created by this call.
    CFileDescriptor target(open(strPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!target.IsValid())
        return false;
    // Without an announced size the limit is 2^34 bytes (16 GiB), which keeps a camera that goes
    // on sending from filling the disk without end.
    const uint64_t nLimit = file.nSize > 0 ? file.nSize : kMaxUnannouncedBytes;
    uint64_t nWritten = 0;
    const bool bRead = session.ReadFile(file, [&](uint64_t nOffset, const uint8_t* pData, size_t nSize) {
        // nWritten stays at or below nLimit, so the subtraction cannot wrap, whereas adding nSize
        // to nWritten could. With a limit of 100 and 60 written, a band of 40 passes and one of 41
        // ends the transfer.
        if (nOffset != nWritten || nSize > nLimit - nWritten || (!pData && nSize > 0))
            return false;
        if (!WriteAllToFd(target.Get(), pData, nSize))
            return false;
        nWritten += nSize;
        return true;
    });
    struct stat info {};
    // An announced size of 0 means unknown, so any length within the limit is accepted then. The
    // flush comes before the size check, and the size on disk must equal the bytes counted.
    const bool bWhole = bRead && (file.nSize == 0 || nWritten == file.nSize) && fsync(target.Get()) == 0 &&
                        fstat(target.Get(), &info) == 0 && static_cast<uint64_t>(info.st_size) == nWritten;
    // The descriptor is closed before a failed file is removed.
    target.Reset();
    if (!bWhole)
        (void)unlink(strPath.c_str());
    return bWhole;
}

// A private folder in the data folder's temporary folder, removed with its files at the end.
class CReceiveFolder {
public:
    CReceiveFolder()
    {
        (void)IsFolderWritable(GetTempFolder(), false);
        // mkdtemp replaces the X's inside this buffer, so the string holds the real folder name
        // afterwards. On failure m_strFolder stays empty, which callers must test before they use
        // the folder.
        std::string strTemplate = (WithTrailingSlash(GetTempFolder()) + u"acquire-XXXXXX").ToUtf8();
        if (mkdtemp(strTemplate.data()))
            m_strFolder = WithTrailingSlash(CWString::FromUtf8(strTemplate));
    }
    ~CReceiveFolder()
    {
        // An empty name means that no folder was made, and a tree deletion must not be started
        // with an empty path.
        if (m_strFolder.IsNotEmpty())
            (void)DeleteFolderTree(m_strFolder);
    }
    const CWString& Get() const { return m_strFolder; }

private:
    CWString m_strFolder;
};

} // namespace

// The scan travels in memory: the session fills an SScanImage, which is turned into PNM bytes,
// loaded as a picture and handed to SaveAcquiredImage. A failure after the scanner was found gives
// 0 without setting an error text here.
int CAcquireImagesHelper::AcquireFromScanner(HWND hReport, const SAcquireRun& run)
{
    CLogScope scope(eLogGeneral, u"CAcquireImagesHelper::AcquireFromScanner");
    ReportStatus(hReport, Translate(u"Acquiring TWAIN Image..."));
    IScanners& scanners = GetScanners();
    const std::vector<SScannerInfo> aScanners = scanners.ListScanners();
    if (aScanners.empty()) {
        SetError(Translate(u"No scanner was found."));
        return 0;
    }
    const CWString strScanner = PickScanner(aScanners, run.strScanner);
    LogLine(eLogGeneral, kAcquireLogCategory, u"Scanning with '%s'", strScanner);
    std::unique_ptr<IScannerSession> spSession = scanners.Open(strScanner);
    SScanImage scan;
    // The cancel flag goes along so that a scan under way can be stopped; a cancelled scan takes
    // the same way out as a failed one.
    if (!spSession || !ReadScan(*spSession, scan, &m_bCancel)) {
        LogLine(eLogGeneral, kAcquireLogCategory, u"The scan failed");
        return 0;
    }
    // Ends the scanner session before the picture is converted and saved, as only the data in scan
    // is needed from here on.
    spSession.reset();
    const std::vector<uint8_t> aPnm = scan.ToPnm();
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    return spImage && spImage->LoadMemory(aPnm.data(), aPnm.size()) && SaveAcquiredImage(*spImage, run) ? 1 : 0;
}

// Each file is received into a private folder, examined and copied by TakeReceivedFile, and only
// then perhaps deleted on the camera. A file that fails is skipped and the loop goes on with the
// next.
int CAcquireImagesHelper::AcquireFromCamera(HWND hReport, const SAcquireRun& run)
{
    CLogScope scope(eLogGeneral, u"CAcquireImagesHelper::AcquireFromCamera");
    ReportStatus(hReport, Translate(u"Acquiring images..."));
    std::unique_ptr<ICameraSession> spSession = GetCameras().Open({run.device.strDisplayName, run.device.strPath});
    std::vector<SCameraFile> aFiles;
    if (!spSession || !spSession->ListFiles(aFiles)) {
        SetError(Translate(u"Failed to create WIA interface."));
        return 0;
    }
    CWStringArray astrTypes;
    (void)astrTypes.Split(run.strFileTypes.View(), u";", true, ESplitEmpty::DropAll);
    // Filtering comes before the count, so the progress refers to matching files alone, and a
    // camera holding only other types is reported as having no images.
    std::erase_if(aFiles, [&](const SCameraFile& file) { return !HasType(file.strName, astrTypes); });
    const CWString strProduct = GetProductDisplayName();
    if (aFiles.empty()) {
        SetError(strProduct + Translate(u" was unable to find any image files on your digital camera."));
        return 0;
    }
    const CReceiveFolder received;
    // Both folders are checked before the first transfer, so nothing is fetched that could not be
    // stored.
    if (received.Get().IsEmpty() || !IsFolderWritable(run.strDestination)) {
        SetError(strProduct + Translate(u" was unable to create the output folder and files."));
        return 0;
    }
    const int nCount = static_cast<int>(aFiles.size());
    for (int i = 0; i < nCount && !m_bCancel; ++i) {
        const SCameraFile& file = aFiles[static_cast<size_t>(i)];
        // The file is examined under its own name before it is copied.
        const CWString strReceived = received.Get() + MakeSafePath(file.strName, eSafeName);
        // The new file must not exist yet. Equal names from different camera folders still work,
        // because TakeReceivedFile removes each received file before the next one arrives.
        if (!ReceiveCameraFile(*spSession, file, strReceived)) {
            LogLine(eLogGeneral, kAcquireLogCategory, u"Could not receive '%s' from the camera", file.strName);
            continue;
        }
        // A file skipped as already imported ends here too, so its original stays on the camera
        // even when deletion is set.
        if (!TakeReceivedFile(strReceived, run))
            continue;
        // The number is the count of copies kept, which TakeReceivedFile has just raised, not the
        // position in the list: with the first of three files skipped, the second shows as image
        // 1.
        ReportStatus(hReport,
                     CWString::FormatNew(Translate(u"Transferring image %d").GetString(), m_nTransferred.load()));
        // Multiplying first keeps the integer division useful: file 3 of 8 gives 300 / 8 = 37.
        // Skipped files report nothing, and the next copy's figure includes them.
        ReportProgress(hReport, (i + 1) * 100 / nCount);
        // Only a copy that was verified whole lets the camera's original go.
        if (run.bDeleteSource && !spSession->DeleteFile(file))
            LogLine(eLogGeneral, kAcquireLogCategory, u"Could not delete '%s' on the camera", file.strName);
    }
    // Skipped files and a cancel also lead here, so 1 does not mean that every file came;
    // GetTransferCount tells how many did.
    return 1;
}

bool CAcquireImagesHelper::TakeReceivedFile(const CWString& strReceived, const SAcquireRun& run)
{
    // The check runs even when imported files are not to be skipped, because it also tells whether
    // the file is readable, and an unreadable one is not copied.
    bool bReadable = false;
    const bool bImported = CheckAlreadyImported(strReceived, bReadable);
    // The parts are joined without a separator, so strDestination must end in a slash. The name is
    // then made unique in place, since CopyFileChunked refuses an existing target.
    CWString strTarget = run.strDestination + GetPathFileName(strReceived);
    MakeFileNameUnique(strTarget);
    const bool bCopied = bReadable && !(run.bSkipImported && bImported) &&
                         CopyFileChunked(strReceived, strTarget, &m_bCancel) != 0;
    (void)unlink(strReceived.ToUtf8().c_str());
    // A cancel can arrive after the last block, when the copy has already succeeded. Returning
    // false here keeps AcquireFromCamera from deleting the original of a copy that was just
    // removed.
    if (bCopied && m_bCancel) {
        // The user asked to stop: the copy goes, the original stays.
        (void)unlink(strTarget.ToUtf8().c_str());
        return false;
    }
    if (!bCopied)
        return false;
    // Counted only once the copy is sure to stay, so the counter and the list of acquired files
    // advance together.
    ++m_nTransferred;
    AddAcquiredFile(strTarget);
    return true;
}

bool CAcquireImagesHelper::AskForWebAddress(SAcquireRun& run)
{
    const bool bSearch = run.device.nKind == kAcquireKindImageSearch;
    CWString strText;
    // Backing out of the prompt gives false without an error text, unlike a refused address below.
    if (AskForText(strText,
                   bSearch ? Translate(u"What search term would you like to use?")
                           : Translate(u"What URL would you like to acquire media from?"),
                   bSearch ? Translate(u"Search Term") : Translate(u"Acquire From Webpage"), CWString()) != IDOK)
        return false;
    strText.Trim();
    run.strWebAddress = bSearch ? MakeImageSearchAddress(m_strSearchAddress, strText) : MakeWebPageAddress(strText);
    // The term is tested by itself because a search address can be non-empty without one. The last
    // test accepts an address only if MakeWebPageAddress leaves it unchanged, which also covers a
    // search address built from the setting.
    if (strText.IsEmpty() || run.strWebAddress.IsEmpty() ||
        MakeWebPageAddress(run.strWebAddress) != run.strWebAddress) {
        SetError(Translate(u"Pictures can only be acquired from web addresses (http or https)."));
        return false;
    }
    return true;
}

int CAcquireImagesHelper::AcquireFromWeb(HWND hReport, const SAcquireRun& run)
{
    CLogScope scope(eLogGeneral, u"CAcquireImagesHelper::AcquireFromWeb");
    const bool bSearch = run.device.nKind == kAcquireKindImageSearch;
    ReportStatus(hReport,
                 bSearch ? Translate(u"Acquiring from Google Images...") : Translate(u"Acquiring webpage media..."));
    // Downloads watch the integer cancel word rather than m_bCancel; RequestCancel sets both.
    CDownloadJob job(&m_nCancelWord);
    CWString strPage;
    if (job.DownloadText(run.strWebAddress, strPage) != 0) {
        // A download stopped by the user is not reported as an error.
        if (!m_bCancel)
            SetError(Translate(u"The page could not be downloaded."));
        return 0;
    }
    ++m_nPagesSearched;
    std::vector<CWString> aFound = FindPageImageAddresses(strPage, run.strWebAddress);
    // The cap applies to searches alone; a web page keeps all its pictures. The size test matters
    // because resize would pad a shorter list with empty addresses.
    if (bSearch && aFound.size() > kSearchResults)
        aFound.resize(kSearchResults);
    // Taken after the cap, so a search with 35 hits shows "Found 20 files".
    m_nFilesFound = static_cast<int>(aFound.size());
    ReportStatus(hReport, CWString::FormatNew(Translate(u"Searched %s, Found %s").GetString(),
                                              CountText(m_nPagesSearched, u"page"), CountText(m_nFilesFound, u"file")));
    LogLine(eLogGeneral, kAcquireLogCategory, u"Found %d pictures on '%s'", m_nFilesFound.load(), run.strWebAddress);
    if (!m_bCancel)
        AddDownloads(hReport, run, aFound);
    return 1;
}

void CAcquireImagesHelper::AddDownloads(HWND hReport, const SAcquireRun& run, const std::vector<CWString>& aAddresses)
{
    // The folder lives until this method returns, and its destructor clears whatever is left of
    // the downloads.
    const CReceiveFolder received;
    if (received.Get().IsEmpty() || !IsFolderWritable(run.strDestination)) {
        SetError(GetProductDisplayName() + Translate(u" was unable to create the output folder and files."));
        return;
    }
    CDownloadJob job(&m_nCancelWord);
    const int nCount = static_cast<int>(aAddresses.size());
    for (int i = 0; i < nCount && !m_bCancel; ++i) {
        const CWString& strAddress = aAddresses[static_cast<size_t>(i)];
        // The type comes from the address, with jpg standing in when there is none: the third
        // address then becomes "Image 3.jpg". Numbers follow the list, so a failed download leaves
        // a gap.
        CWString strType = GetPictureType(strAddress);
        CWString strReceived = received.Get() + CWString::FormatNew(u"Image %d.%s", i + 1,
                                                                    strType.IsEmpty() ? CWString(u"jpg") : strType);
        // Only pictures are kept: a page that answers with text instead is no picture.
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        // Loading serves as the test that the data really is a picture; the loaded image itself is
        // not used. A rejected file is removed here because TakeReceivedFile, which otherwise does
        // so, is not reached.
        if (job.Download(strAddress, strReceived) != 0 || !spImage || !spImage->LoadFile(strReceived.View())) {
            LogLine(eLogGeneral, kAcquireLogCategory, u"No picture came from '%s'", strAddress);
            (void)unlink(strReceived.ToUtf8().c_str());
            continue;
        }
        if (!TakeReceivedFile(strReceived, run))
            continue;
        ReportProgress(hReport, (i + 1) * 100 / nCount);
        // Unlike the camera's status, this shows the position in the list: the fifth of 20 reads
        // "5 of 20" at 25 percent, even if earlier ones were skipped.
        ReportStatus(hReport,
                     CWString::FormatNew(Translate(u"Transferring image %d of %d").GetString(), i + 1, nCount));
    }
}
