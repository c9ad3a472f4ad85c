/*
 * Runs the cover-art commands on a selection of files. RunCoverArtTool turns a menu code into one
 * function call, and the function takes the files from the context it is given. Commands that
 * change pictures hand a per-file callback to RunLibraryTool, so the selection is worked through
 * as one batch. Those that bring in a picture from a file, the clipboard or the scanner then offer
 * the selection to the automatic submission. Windows, scanner and background tasks are reached
 * through one shared set of callbacks; an empty callback either has a fallback here or makes the
 * command return 0.
 */
#include "tools/coverart/CoverArtTools.h"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/core/HVCore.h"
#include "core/ByteBuffer.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/media/FileImageHelper.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/base/GlobalMemory.h"
#include "platform/window/Clipboard.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "system/files/FileCopy.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/net/DownloadJob.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsHelper.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Dialogs.h"
#include "system/tools/Image.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "tools/coverart/CoverArtBackgroundThread.h"
#include "tools/coverart/CoverArtFiles.h"
#include "tools/library/LibraryBatch.h"

namespace {

constexpr char16_t kLastTagImageFolder[] = u"Directory - Last Tag Image";
constexpr char16_t kImageFilter[] = u"Image Files (*.jpg;*.bmp;*.gif;*.png;*.tif)|*.jpg;*.bmp;*.gif;*.png;*.tif|";
constexpr char16_t kClipboardImageFormat[] = u"PNG";

// The one set of callbacks that every tool here reads. As a static inside the function it is built
// on first use, so it does not depend on the start-up order of other globals.
SCoverArtToolServices& Services()
{
    static SCoverArtToolServices s_services;
    return s_services;
}

CMediaFile* FirstFile(const CLibraryToolContext& context)
{
    return context.pFiles && context.pFiles->GetCount() > 0 ? context.pFiles->GetFileAt(0) : nullptr;
}

// Prefers the list's own database, so that a list from another library is handled by that library,
// and falls back to the program's current one.
HVDB* LibraryOf(const CLibraryToolContext& context)
{
    return context.pFiles && context.pFiles->GetDatabase() ? context.pFiles->GetDatabase() : GetHVDB();
}

// The first file's picture as a file; with bExtracted when it was taken out of the tags (the
// caller deletes it then).
CWString FirstPicture(const CLibraryToolContext& context, bool& bExtracted)
{
    bExtracted = false;
    CMediaFile* pFile = FirstFile(context);
    if (!pFile)
        return CWString();
    // A record of media type Image is kept out although its image field may also say internal:
    // callers delete an extracted picture, and such a record stands for a picture file of its own.
    // The flag can be true while the returned path is empty, so callers test the path first.
    bExtracted = !pFile->FieldEquals(kFieldMediaType, u"Image", false) &&
                 pFile->FieldEquals(kFieldImageFile, kImageFileInternal, false);
    return CFileImageHelper(LibraryOf(context)).GetImageFile(pFile, eImageFilePicture);
}

// Sets the picture of every file under one batch with a progress window.
bool SetForEachFile(CLibraryToolContext& context, const CWString& strTitle, const CWString& strPath, CVXImage* pImage,
                    bool bCopy, bool bDeleteOld)
{
    // The callback below captures this helper and the parameters by reference, so the tool must
    // not be kept beyond this call.
    CFileImageHelper helper(LibraryOf(context));
    SLibraryTool tool;
    tool.strTitle = Translate(strTitle);
    // The result for a single file is dropped. The function's return value therefore tells how the
    // batch went, not whether each file got its picture.
    tool.fnApply = [&](CMediaFile* pFile) {
        (void)helper.SetFileImage(pFile, strPath, pImage, bCopy, bDeleteOld, true, false);
    };
    tool.fnAlbumsChanged = [] { return true; };
    return RunLibraryTool(context, tool);
}

// A new picture goes to the cover-art service when the user wants that.
void SubmitAutomatically(CLibraryToolContext& context)
{
    if (GetSettingsHelper().GetById(kSettingAutomaticCoverArtSubmit) == 0)
        return;
    // The new pictures' tag writes are handed to the tag saver first, so the submission waits
    // for them: one still waiting for the saver would be read from the file before it has them.
    if (HVDB* pLibrary = LibraryOf(context); pLibrary && pLibrary->GetFileMap())
        (void)pLibrary->GetFileMap()->FlushPendingTagWrites(false, 1);
    (void)SubmitCoverArt(context, true);
}

} // namespace

// Replaces the whole set at once: a callback left empty in the new set is empty afterwards, even
// if the old set had one. References handed out by GetCoverArtToolServices refer to the same
// object and see the change.
void SetCoverArtToolServices(SCoverArtToolServices services)
{
    Services() = std::move(services);
}

const SCoverArtToolServices& GetCoverArtToolServices()
{
    return Services();
}

// ---- Clipboard

bool LoadImageFromClipboard(CVXImage& image)
{
    // Windows gives the same number to every program that registers the same format name, which is
    // how another program's PNG data is found here.
    const UINT nFormat = RegisterClipboardFormatW(kClipboardImageFormat);
    if (!OpenClipboard(nullptr))
        return false;
    bool bLoaded = false;
    // The handle still belongs to the clipboard: it is locked and unlocked but not freed, and the
    // picture has to be decoded before CloseClipboard.
    if (auto hData = static_cast<HGLOBAL>(GetClipboardData(nFormat))) {
        const size_t nSize = GlobalSize(hData);
        if (const void* pData = GlobalLock(hData)) {
            bLoaded = nSize > 0 && image.LoadMemory(pData, nSize) && image.IsValid();
            GlobalUnlock(hData);
        }
    }
    CloseClipboard();
    return bLoaded;
}

// Goes through a temporary PNG file, because the clipboard needs the encoded bytes in one memory
// block. All file work is done before the clipboard is opened, which keeps other programs locked
// out of it as briefly as possible.
bool CopyImageToClipboard(const CVXImage& image)
{
    CWString strTemp;
    MakeUniqueFileName(strTemp, u"Clipboard", u"png", true, true);
    CByteBuffer bytes;
    const bool bSaved = strTemp.IsNotEmpty() && image.SavePng(strTemp.View()) && bytes.LoadFromFileOrUrl(strTemp);
    // The bytes are in memory by now or the save has failed; the file is of no further use either
    // way.
    DeleteCoverArtTempFile(strTemp);
    if (!bSaved || bytes.GetLength() == 0 || !OpenClipboard(nullptr))
        return false;
    bool bSet = false;
    // Clears the other formats too, so that a program pasting afterwards cannot pick up older
    // content next to this picture.
    if (EmptyClipboard()) {
        // SetClipboardData requires memory allocated as moveable.
        HGLOBAL hData = GlobalAlloc(GMEM_MOVEABLE, bytes.GetLength());
        if (void* pData = hData ? GlobalLock(hData) : nullptr) {
            std::memcpy(pData, bytes.GetData(), bytes.GetLength());
            GlobalUnlock(hData);
            bSet = SetClipboardData(RegisterClipboardFormatW(kClipboardImageFormat), hData) != nullptr;
        }
        // After a successful SetClipboardData the system owns the block and it must not be freed
        // here. It stays ours when the lock or the call failed.
        if (hData && !bSet)
            GlobalFree(hData);
    }
    CloseClipboard();
    return bSet;
}

CWString PasteTextFromClipboard()
{
    if (!OpenClipboard(nullptr))
        return CWString();
    CWString strText;
    if (auto hData = static_cast<HGLOBAL>(GetClipboardData(CF_UNICODETEXT))) {
        // The block's size bounds the search for the end, so text without a terminator is not read
        // past the block. A block of 10 bytes gives 5 units; with "abc" and a zero in the fourth,
        // the loop stops at length 3.
        const size_t nUnits = GlobalSize(hData) / sizeof(char16_t);
        if (const auto* pText = static_cast<const char16_t*>(GlobalLock(hData))) {
            size_t nLength = 0;
            while (nLength < nUnits && pText[nLength] != 0)
                ++nLength;
            strText = CWString(std::u16string_view(pText, nLength));
            GlobalUnlock(hData);
        }
    }
    CloseClipboard();
    return strText;
}

// ---- Tools

int GetCoverArtForSelection(CLibraryToolContext& context, bool bBackground)
{
    if (!context.pFiles || context.pFiles->GetCount() == 0)
        return 0;
    LogLine(eLogImport, u"GetCoverArtForSelection", u"Cover art for %d files (background %d)",
            context.pFiles->GetCount(), bBackground ? 1 : 0);
    const SCoverArtToolServices& services = Services();
    // The order of choice is chooser window, replaced lookup task, program's own lookup task. A
    // background call skips the window. The 1 returned means that the work was handed on, not that
    // a picture was found.
    if (!bBackground && services.fnOpenChooser) {
        services.fnOpenChooser(*context.pFiles);
        return 1;
    }
    if (services.fnStartLookupTask) {
        services.fnStartLookupTask(*context.pFiles);
        return 1;
    }
    // A lookup the user asked for looks again at albums that have a picture or failed before.
    CCoverArtLookupTask::Launch(*context.pFiles, true, false);
    return 1;
}

int SubmitCoverArt(CLibraryToolContext& context, bool bAutomatic)
{
    // Without a submission callback there is nothing to start; HasCoverArtTool tests the same
    // callback for code 1009.
    if (!context.pFiles || !Services().fnStartSubmitTask)
        return 0;
    Services().fnStartSubmitTask(*context.pFiles, bAutomatic);
    return 1;
}

int SetCoverArtForSelection(CLibraryToolContext& context, const CWString& strPath, CVXImage* pImage, bool bAllowRemoval,
                            bool bCopy)
{
    // Path and image both missing means removal. The caller has to allow it explicitly, so that a
    // picture source that came out empty by mistake does not wipe the selection's pictures.
    const bool bRemoval = strPath.IsEmpty() && !pImage;
    if (bRemoval && !bAllowRemoval)
        return 0;
    bool bDeleteOld = false;
    // With bCopy set, a removal goes ahead without the question and leaves the picture files on
    // disk. When the question is asked, any answer but Yes keeps them as well.
    if (bRemoval && !bCopy) {
        bDeleteOld = AskMessageBox(Translate(u"Do you also want to permanently delete the cover art files from your "
                                             u"hard disk?"),
                                   Translate(u"Also Delete Files?"), MB_YESNO, IDNO) == IDYES;
    }
    if (!SetForEachFile(context, u"Updating Image", strPath, pImage, bCopy, bDeleteOld))
        return 0;
    // After a removal there is no new picture to send.
    if (!bRemoval)
        SubmitAutomatically(context);
    return 1;
}

int RemoveCoverArt(CLibraryToolContext& context)
{
    // Passing false for bCopy is what brings up the question about deleting the files.
    return SetCoverArtForSelection(context, CWString(), nullptr, true, false);
}

int AddCoverArtFromFile(CLibraryToolContext& context, bool bQuickFind)
{
    // Quick find searches for a picture per file instead of setting one picture for all, and it
    // ends without a submission.
    if (bQuickFind) {
        SLibraryTool tool;
        tool.strTitle = Translate(u"Finding Image");
        CFileImageHelper helper(LibraryOf(context));
        tool.fnApply = [&](CMediaFile* pFile) { (void)helper.FindImageForFile(pFile, true, false, true); };
        tool.fnAlbumsChanged = [] { return true; };
        return RunLibraryTool(context, tool) ? 1 : 0;
    }
    CSettingsKey key;
    // If the key cannot be opened, the dialog gets an empty start folder.
    const CWString strFolder = key.Open(kPreferencesKeyName) ? key.ReadString(kLastTagImageFolder) : CWString();
    CWString strPath;
    if (Services().fnChooseImageFile) {
        if (!Services().fnChooseImageFile(strPath, strFolder))
            return 0;
    } else if (ShowFileDialog(1, strPath, Translate(u"Select image file"), strFolder, kImageFilter) != 1) {
        return 0;
    }
    if (strPath.IsEmpty())
        return 0;
    // Opened a second time with the create flag, since the read above must cope with a key that
    // does not exist yet. The folder is remembered as soon as a file is chosen, before the copy
    // question.
    if (key.Open(kPreferencesKeyName, kSettingsCreate))
        (void)key.WriteString(kLastTagImageFolder, GetPathFolder(strPath));
    // Asked once before the batch, so one answer holds for all files of the selection.
    const bool bCopy = AskMessageBox(Translate(u"Would you like to copy this image to the cover art location you have "
                                               u"specified in options?"),
                                     Translate(u"Copy Image"), MB_YESNO, IDYES, u"Add Art Copy Image") == IDYES;
    CFileImageHelper helper(LibraryOf(context));
    SLibraryTool tool;
    tool.strTitle = Translate(u"Updating Image");
    tool.fnApply = [&](CMediaFile* pFile) {
        (void)helper.SetFileImage(pFile, strPath, nullptr, bCopy, false, true, false);
    };
    tool.fnAlbumsChanged = [] { return true; };
    (void)RunLibraryTool(context, tool);
    SubmitAutomatically(context);
    return 1;
}

int PasteCoverArt(CLibraryToolContext& context)
{
    // Picture data on the clipboard wins over text. The text is looked at only when no image could
    // be loaded, so at most one of spImage and strDownloaded is filled.
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    if (spImage && !LoadImageFromClipboard(*spImage))
        spImage.reset();
    CWString strDownloaded;
    if (!spImage) {
        const CWString strText = PasteTextFromClipboard();
        if (strText.Find(u"://") >= 0) {
            CDownloadJob job;
            // Any code but 0 is a failed download. The path is emptied so that the test below
            // treats it as no picture.
            if (job.Download(strText, strDownloaded, 1) != 0)
                strDownloaded.Empty();
        }
    }
    if (!spImage && strDownloaded.IsEmpty()) {
        ShowMessageBox(Translate(u"No image found on clipboard. (must be image or URL / filename of image)"),
                       Translate(u"Information"));
        return 0;
    }
    // The picture is set with copying on, because a downloaded file is deleted further down and no
    // record may be left pointing at it.
    const bool bDone = SetForEachFile(context, u"Updating Image", strDownloaded, spImage.get(), true, false);
    if (bDone)
        SubmitAutomatically(context);
    // Deleted after the batch and after the submission was started, and also when setting the
    // picture failed.
    if (strDownloaded.IsNotEmpty())
        DeleteCoverArtTempFile(strDownloaded);
    if (!bDone) {
        ShowMessageBox(Translate(u"Failed to set cover art.  Some things to check:\r\n") +
                           Translate(u"  Cover art options\r\n") + Translate(u"  Read-only folders"),
                       Translate(u"Information"));
    }
    return bDone ? 1 : 0;
}

int GetCoverArtFromScanner(CLibraryToolContext& context)
{
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    if (!spImage || !Services().fnScanImage || !Services().fnScanImage(*spImage))
        return 0;
    // The path is empty but the image is not null, so this sets a picture and does not count as a
    // removal.
    if (!SetForEachFile(context, u"Updating Image", CWString(), spImage.get(), true, false))
        return 0;
    SubmitAutomatically(context);
    return 1;
}

int SelectScanner(CLibraryToolContext& /*context*/)
{
    if (!Services().fnSelectScanner)
        return 0;
    Services().fnSelectScanner();
    return 1;
}

int CopyCoverArtToClipboard(CLibraryToolContext& context)
{
    bool bExtracted = false;
    const CWString strPicture = FirstPicture(context, bExtracted);
    if (strPicture.IsEmpty())
        return 0;
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    const bool bCopied = spImage && spImage->LoadFile(strPicture.View()) && CopyImageToClipboard(*spImage);
    // The clipboard holds its own bytes by now, so the extracted file can go whether or not the
    // copy worked.
    if (bExtracted)
        DeleteCoverArtTempFile(strPicture);
    return bCopied ? 1 : 0;
}

int ViewCoverArt(CLibraryToolContext& context)
{
    bool bExtracted = false;
    const CWString strPicture = FirstPicture(context, bExtracted);
    HVDB* pLibrary = LibraryOf(context);
    if (strPicture.IsEmpty() || !pLibrary)
        return 0;
    // The picture is shown by playing it: it becomes a one-entry list, which replaces what the
    // current zone has.
    CMediaInfoArray picture(pLibrary);
    if (!pLibrary->GetMFDB()->AddFile(strPicture, &picture, kSavedInLibrary, kListModeAppend, false, true, kAnalyzeNew,
                                      0, 0, 0, false))
        return 0;
    CPlayRequest request(picture, kInsertReplace);
    request.UseViewWhenEmpty = 0;
    CHVPlayerCore* pPlayerCore = GetPlayerCore();
    CPlayerZone* pZone = pPlayerCore ? pPlayerCore->GetZone(pPlayerCore->GetCurrentZone()) : nullptr;
    if (!pZone)
        return 0;
    pZone->PlayFiles(request);
    return 1;
}

int SaveCoverArtToExternalLocation(CLibraryToolContext& context)
{
    HVDB* pLibrary = LibraryOf(context);
    CFileImageHelper helper(pLibrary);
    SLibraryTool tool;
    tool.strTitle = Translate(u"Saving Cover Art");
    int nFiles = 0;
    int nSaved = 0;
    tool.fnReport = [&] {
        LogLine(eLogGeneral, u"SaveCoverArtToExternalLocation", u"Saved the pictures of %d of %d files", nSaved,
                nFiles);
    };
    tool.fnApply = [&](CMediaFile* pFile) {
        ++nFiles;
        // Decided before the picture is fetched, by the same rule as in FirstPicture: an extracted
        // temporary file has to be deleted after the copy, a picture file on disk must stay.
        const bool bExtracted = pFile->FieldEquals(kFieldImageFile, kImageFileInternal, false) &&
                                !pFile->FieldEquals(kFieldMediaType, u"Image", false);
        const CWString strPicture = helper.GetImageFile(pFile, eImageFilePicture);
        if (strPicture.IsEmpty())
            return;
        CFileName name;
        pFile->GetFileNameObject(name, 0);
        const CWString strTitle = pFile->GetImageTitle();
        // Two forms of the same location: strFull is used for the work on disk, strStored is what
        // goes into the file's image field.
        const CWString strFull = helper.GetImageLocation(name.GetPath(), strTitle, false, u"jpg");
        const CWString strStored = helper.GetImageLocation(name.GetPath(), strTitle, true, u"jpg");
        // A picture that already lies at its target counts as saved and is not copied onto itself.
        bool bPlaced = strFull.IsNotEmpty() && IsSameFile(strPicture, strFull);
        if (!bPlaced && strFull.IsNotEmpty()) {
            std::error_code error;
            // A folder that cannot be created is not reported here; the copy then fails and the
            // file is not counted. FALSE lets the copy replace an existing picture.
            std::filesystem::create_directories(GetPathFolder(strFull).ToUtf8(), error);
            bPlaced = CopyFileW(strPicture, strFull, FALSE) != 0;
        }
        if (bExtracted)
            DeleteCoverArtTempFile(strPicture);
        // With 10 files, 3 of them without a picture and 1 failed copy, the report says 6 of 10.
        if (bPlaced)
            ++nSaved;
        // A picture inside the file stays the one the file shows.
        if (bPlaced && !pFile->FieldEquals(kFieldImageFile, kImageFileInternal, false))
            (void)pFile->SetString(kFieldImageFile, strStored, false);
    };
    return RunLibraryTool(context, tool) ? 1 : 0;
}

bool HasCoverArtTool(int nAction)
{
    // Codes that depend on a callback are available only while it is set. Code 1002 needs none,
    // because the lookup has a fallback. A new code has to be added both to the range here and to
    // the switch in RunCoverArtTool.
    switch (nAction) {
    case 1003:
        return static_cast<bool>(Services().fnScanImage);
    case 1004:
        return static_cast<bool>(Services().fnSelectScanner);
    case 1009:
        return static_cast<bool>(Services().fnStartSubmitTask);
    default:
        return nAction >= 1000 && nAction <= 1010;
    }
}

int RunCoverArtTool(int nAction, CMediaInfoArray& files)
{
    CLibraryToolContext context;
    context.pFiles = &files;
    switch (nAction) {
    case 1000:
        return AddCoverArtFromFile(context, false);
    case 1001:
        return AddCoverArtFromFile(context, true);
    case 1002:
        return GetCoverArtForSelection(context, false);
    case 1003:
        return GetCoverArtFromScanner(context);
    case 1004:
        return SelectScanner(context);
    case 1005:
        return PasteCoverArt(context);
    case 1006:
        return CopyCoverArtToClipboard(context);
    case 1007:
        return RemoveCoverArt(context);
    case 1008:
        return ViewCoverArt(context);
    case 1009:
        // A submission from the menu is the user's own request, so it is not marked automatic.
        return SubmitCoverArt(context, false);
    case 1010:
        return SaveCoverArtToExternalLocation(context);
    default:
        return 0;
    }
}
