/*
 * Carries out what the user picks for media found on a web page and for radio streams. For a found
 * file it works out a target path, asks the user if need be, makes a library record for the
 * address and runs one action on it. For a stream it tests the link, reads a station name for the
 * dialog, lets the library make the entries, then adds, records or plays one of them. Records
 * start out temporary on both paths and become ordinary library files when the user adds them or a
 * download is finalized.
 */
#include "media/webmedia/WebMediaEnds.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/media/FileImageHelper.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/download/DownloadQueue.h"
#include "media/download/DownloadTask.h"
#include "media/webmedia/PageText.h"
#include "media/webmedia/WebMediaDialogs.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayRequest.h"
#include "system/commands/HVCommand.h"
#include "system/files/PathText.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/net/HttpRequest.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsHelper.h"
#include "system/tools/Translation.h"
#include "tools/coverart/CoverArtTools.h"
#include "tools/library/LibraryBatch.h"
#include "ui/framework/controls/EditClipboard.h"

namespace {

// The setting id SetCoverArt looks up to decide whether new cover art is also submitted.
constexpr int kSubmitCoverArtPreference = 9;

CWString DownloadFolder()
{
    CWString strFolder = g_PreferencesKey.ReadString(kWebMediaDownloadPathSetting);
    if (strFolder.IsEmpty())
        strFolder = GetMyDocumentsFolder() + u"My Web Media/";
    // Callers append a file name directly, so the folder has to end in a slash: a stored D:/Clips
    // comes back as D:/Clips/. The empty case is settled first, which keeps the index of the last
    // character in range.
    if (strFolder[strFolder.GetLength() - 1] != u'/')
        strFolder += u"/";
    return strFolder;
}

// The play command takes a list, so the record goes in as a list of one key, tied to the record's
// own database. The request is made on the heap because it has to outlive this call once the
// command is posted.
void PlayRecord(CMediaFile& record)
{
    CMediaInfoArray files(record.GetDatabase());
    files.Append(record.GetKey());
    auto spRequest = std::make_unique<CPlayRequest>(files, kInsertReplace);
    // The receiver of 30016 adopts the request; a post that fails frees it here.
    if (PostHVCommandArgs(HVC_PLAY_FILE_LIST, reinterpret_cast<intptr_t>(spRequest.get())))
        (void)spRequest.release();
}

// Ends a record's temporary state; its other saved flags stay as they are.
void MakeOrdinaryFile(CMediaFile& record)
{
    (void)record.SetSavedFlags(OrdinaryLibraryFlags(record.GetSavedFlags()), true);
}

// The files' common name for a cover-art choice: the first's display text when all share one
// album and album artist.
CWString CoverTargetName(const CWString& strMediaType, const CMediaInfoArray* pFiles)
{
    // An empty result means there is no common name to offer: the found media is no image, no
    // files were passed, or the files differ in one of the two fields.
    if (strMediaType != u"Image" || !pFiles || pFiles->GetCount() == 0)
        return CWString();
    for (const char16_t* pszField : {u"Album", u"Album Artist (auto)"}) {
        const CWString strFirst = pFiles->GetFieldByNameAt(0, pszField);
        // A single file skips this loop and so agrees with itself. Two files with the same album
        // but different album artists fail on the second field and give an empty name.
        for (int i = 1; i < pFiles->GetCount(); ++i) {
            if (pFiles->GetFieldByNameAt(i, pszField) != strFirst)
                return CWString();
        }
    }
    // Files that all lack an album also count as sharing one; the first file's Name then stands in
    // for the empty album text.
    const CWString strAlbum = pFiles->GetFieldByNameAt(0, u"Album", kValueDisplay);
    return strAlbum.IsNotEmpty() ? strAlbum : pFiles->GetFieldByNameAt(0, u"Name", kValueDisplay);
}

// The library's entries of a stream link. A stream playlist at an address is fetched first:
// the library expands the playlists it can read, which are files.
void AddStreamToLibrary(HVDB& database, const CWString& strLink, CMediaInfoArray& added)
{
    const CWString strType = GetFileTypeOfPath(strLink);
    // Needs text before the "://", so a playlist already given as a local path is handed to the
    // library as it is.
    const bool bPlaylist = strLink.Find(u"://") > 0 && (strType == u"pls" || strType == u"m3u");
    CWString strCopy;
    if (bPlaylist) {
        MakeUniqueFileName(strCopy, u"Stream", strType, false, true, GetTempFolder());
        CHttpRequest request;
        // When the fetch fails the copy's name is cleared, which makes the AddFile call below fall
        // back to the link itself.
        if (!request.GetToFile(strLink, strCopy))
            strCopy.Empty();
    }
    (void)database.GetMFDB()->AddFile(strCopy.IsEmpty() ? strLink : strCopy, &added, kSavedTemporary, kListModeAppend,
                                      true, true, kAnalyzeNew, 0, 0, 0, false);
    // The copy has to stay until AddFile has returned, since the library reads it there. The
    // error_code form of remove does not throw if the file cannot be deleted.
    if (strCopy.IsNotEmpty()) {
        std::error_code error;
        std::filesystem::remove(strCopy.ToUtf8(), error);
    }
}

} // namespace

uint32_t OrdinaryLibraryFlags(uint32_t nFlags)
{
    // Clears the temporary bits before setting the library bit, so the library bit is set in the
    // result whatever the record had before.
    return (nFlags & ~kSavedTemporaryBits) | kSavedInLibrary;
}

CWString MakeWebMediaTarget(const CWString& strName, const CWString& strFileType)
{
    CWString strTitle = MakeSafePath(strName, eSafeName);
    if (strTitle.IsEmpty())
        strTitle = u"Web Media";
    CWString strTarget = DownloadFolder() + strTitle + u"." + MakeSafePath(strFileType, eSafeName);
    // Changes strTarget in place if that name is taken. The name is not reserved by this, so
    // AddWebMediaToLibrary repeats the step before it queues a download.
    MakeFileNameUnique(strTarget);
    return strTarget;
}

CWString ReadStationName(const CWString& strLink)
{
    CWString strName;
    // Only a "pls" link is fetched and read; other links leave the name empty.
    if (GetFileTypeOfPath(strLink).CompareNoCase(u"pls") == 0) {
        const CWString strPlaylist = ReadPageText(strLink);
        int nLine = 0;
        // Stops at the first Title1 entry that has text; an empty title lets the scan go on.
        while (nLine < strPlaylist.GetLength() && strName.IsEmpty()) {
            int nEnd = strPlaylist.Find(u'\n', nLine);
            // The last line may have no line feed. It then ends at the text's length, and nLine
            // moves one past that, which ends the loop.
            if (nEnd < 0)
                nEnd = strPlaylist.GetLength();
            CWString strEntry = strPlaylist.Mid(nLine, nEnd - nLine);
            strEntry.Trim();
            // "Title1=" is seven characters, hence the title starts at index 7.
            if (strEntry.StartsWith(u"Title1=", ECase::Insensitive))
                strName = strEntry.MidFrom(7);
            nLine = nEnd + 1;
        }
        // For example "(#1 - 20/500) Jazz FM" has its first closing bracket at index 12, so the
        // text from 13 is kept and trimmed to "Jazz FM". Without a closing bracket the name
        // becomes empty.
        if (strLink.FindNoCase(kShoutcastDirectoryDomain) >= 0 && strName.Find(u"(#") >= 0) {
            const int nClose = strName.Find(u')');
            strName = nClose < 0 ? CWString() : strName.MidFrom(nClose + 1);
            strName.Trim();
        }
    }
    strName = strName.Left(kStationNameLength);
    if (strName == u"PublicRadioFan") {
        strName = strLink;
        strName.Replace(u"http://", u"");
        strName.Replace(u"www.", u"");
        (void)strName.TruncateAtChar(u'/');
        for (const char16_t* pszDomain : {u".com", u".org", u".net"})
            strName.Replace(pszDomain, u"");
    }
    return strName;
}

// Turns the record made by AddWebMediaToLibrary into an ordinary library file. Until this has run
// the record is still temporary, so a download that is never finalized adds no ordinary file. The
// result is 0 with or without a record.
int CWebMediaDownloadFile::Finalize(int)
{
    CMediaFile* pRecord = GetRecord();
    if (!pRecord)
        return 0;
    MakeOrdinaryFile(*pRecord);
    LogLine(eLogGeneral, u"CWebMediaDownloadFile::Finalize", u"Web media %s is in the library: %s",
            pRecord->GetString(u"Name"), target);
    return 0;
}

// ---- The media end

bool CWebMediaEnds::AskLinkChoice(const CWString& strCoverTarget, int& nAction, CWString& strTarget)
{
    CWebMediaLinkChoicesDlg dialog(CWString(), GetPathFolder(strTarget), strCoverTarget);
    if (dialog.DoModal() != IDOK)
        return false;
    // The outputs are written after OK only, so a cancelled dialog leaves the caller's action and
    // target as they were.
    nAction = dialog.GetChoice();
    CWString strFolder = dialog.GetPath();
    // An empty path keeps the proposed target. Otherwise just the folder changes: Music/clip.mp4
    // with the choice Video becomes Video/clip.mp4.
    if (strFolder.IsNotEmpty()) {
        if (strFolder[strFolder.GetLength() - 1] != u'/')
            strFolder += u"/";
        strTarget = strFolder + GetPathFileName(strTarget);
    }
    return true;
}

// Returns 0 when the page itself is to be shown and 1 in the other cases, including a cancelled
// dialog, a record that could not be made and a download that found no queue.
int CWebMediaEnds::AddWebMediaToLibrary(int nAction, const CWString& strMediaUrl, const CWString& strName,
                                        const CWString& strMediaType, const CWString& strFileType,
                                        const CMediaInfoArray* pFiles)
{
    CLogScope scope(eLogGeneral, u"CWebMediaEnds::AddWebMediaToLibrary");
    // Worked out before the question is asked, because the dialog starts from this target's
    // folder.
    CWString strTarget = MakeWebMediaTarget(strName, strFileType);
    // The dialog replaces nAction with the user's choice, so the code below does not see
    // kWebMediaAsk again after an OK.
    if (nAction == kWebMediaAsk && !AskLinkChoice(CoverTargetName(strMediaType, pFiles), nAction, strTarget))
        return 1;
    if (nAction == kWebMediaShowPage)
        return 0;
    HVDB* pDatabase = GetHVDB();
    // Made for each remaining action, cover art included. The record starts temporary, and the
    // address serves as its Filename as well, so it can be played or kept as a link with no local
    // file.
    CMediaFile* pRecord = pDatabase ? pDatabase->GetFileMap()->CreateFile(kSourceLibrary, kSavedTemporary) : nullptr;
    if (!pRecord)
        return 1;
    (void)pRecord->SetString(u"Media Type", strMediaType, false);
    (void)pRecord->SetString(u"Name", strName, false);
    (void)pRecord->SetString(kFieldWebMediaURL, strMediaUrl, false);
    (void)pRecord->SetString(u"File Type", strFileType, false);
    (void)pRecord->SetString(u"Filename", strMediaUrl, false);
    scope.Log(u"Action %d for %s", nAction, strName.GetString());
    switch (nAction) {
    case kWebMediaPlay:
        PlayRecord(*pRecord);
        break;
    case kWebMediaAddLink:
        MakeOrdinaryFile(*pRecord);
        break;
    case kWebMediaCoverArt:
        if (pFiles)
            (void)SetCoverArt(strMediaUrl, *pFiles);
        break;
    case kWebMediaDownload: {
        // The dialog may have moved the target to another folder, where the name can already be
        // taken, so it is made unique once more. The folder is then stored as the next default.
        MakeFileNameUnique(strTarget);
        (void)g_PreferencesKey.WriteString(kWebMediaDownloadPathSetting, GetPathFolder(strTarget));
        (void)pRecord->SetString(kDownloadFilenameProperty, strTarget, false);
        (void)pRecord->SetInt64(u"Play After Download (!$#@)", 0, false);
        CHVToolsCore* pTools = GetToolsCore();
        auto* pQueue = pTools ? static_cast<CHVDownloadQueue*>(pTools->GetDownloadQueue(true)) : nullptr;
        // The queue takes ownership of the download object. If there is no queue or it refuses,
        // the record stays temporary and this is just logged.
        if (!pQueue || !pQueue->AddFile(std::make_unique<CWebMediaDownloadFile>(pRecord, strTarget), nullptr, nullptr))
            scope.Log(u"No download queue: %s is not downloaded", strName.GetString());
        break;
    }
    default:
        break;
    }
    return 1;
}

// Fetches the picture to a temporary file, checks that it decodes, then writes it to the files
// inside one library batch. The result tells whether the picture was usable, even if no batch
// could be started.
bool CWebMediaEnds::SetCoverArt(const CWString& strImageUrl, const CMediaInfoArray& files)
{
    CHttpRequest request;
    const CWString strImage = request.DownloadToTempFile(strImageUrl);
    // What does not decode is no picture: the files keep theirs.
    const bool bImage = strImage.IsNotEmpty() && IsLoadableImage(strImage);
    if (bImage && files.GetDatabase()) {
        CMediaInfoArray selected(files);
        CLibraryToolContext context;
        context.hOwner = GetActiveWindow();
        // The context points at this local list, which therefore has to live until the batch has
        // ended and the submission is done.
        context.pFiles = &selected;
        if (BeginLibraryBatchUpdate(context)) {
            CFileImageHelper helper(files.GetDatabase());
            (void)ForEachLibraryToolFile(context, Translate(u"Updating Image"), [&](int, CMediaFile* pFile) {
                (void)helper.SetFileImage(pFile, strImage, nullptr, true, false, true, false);
            });
            // Set before the batch ends, as the ending call is given this context.
            context.bAlbumsChanged = true;
            (void)EndLibraryBatchUpdate(context, kLibraryToolNeverConfirm);
            if (CSettingsHelper(g_PreferencesKey).GetById(kSubmitCoverArtPreference))
                (void)SubmitCoverArt(context, true);
        }
    }
    // Removed last, after the files have been given the image, and also when the picture did not
    // decode.
    if (strImage.IsNotEmpty()) {
        std::error_code error;
        std::filesystem::remove(strImage.ToUtf8(), error);
    }
    return bImage;
}

// ---- The stream-link end

bool TakesStreamLink(int nKind, CWebMediaPlugin& handler, const CWString& strLink, bool bForce)
{
    // A forced link passes without a look at its kind or form, and the handler's last link is not
    // touched.
    if (bForce)
        return true;
    if (nKind == -1)
        nKind = handler.GetMediaKind();
    // After the lookup above, -1 means the handler names no kind, and that is accepted like audio.
    // An image or video handler is turned down before the link is tested.
    if ((nKind != kWebMediaAudio && nKind != -1) || !IsStreamLink(strLink)) {
        handler.SetLastLink(strLink);
        return false;
    }
    return true;
}

bool CWebMediaEnds::AskStreamChoices(const CWString& strCaption, const CWString& strStation, int& nBits,
                                     CWString& strName, CWString& strMinutes)
{
    CWebMediaStreamChoicesDlg dialog(strCaption, strStation);
    if (dialog.DoModal() != IDOK)
        return false;
    // Read after OK only; a cancel leaves the three outputs unchanged.
    nBits = dialog.GetBits();
    strName = dialog.GetName();
    strMinutes = dialog.GetMinutesText();
    return true;
}

// True means the link has been dealt with, and a cancelled dialog counts as that. False means the
// link was not taken or the library gave no record for it.
bool CWebMediaEnds::HandleStreamLink(int nKind, CWebMediaPlugin& handler, const CWString& strLink,
                                     const CWString& strCaption, bool bForce)
{
    if (!TakesStreamLink(nKind, handler, strLink, bForce))
        return false;
    CLogScope scope(eLogGeneral, u"CWebMediaEnds::HandleStreamLink");
    // Read before the dialog opens because the dialog shows it; for a "pls" link this fetches the
    // playlist.
    const CWString strStation = ReadStationName(strLink);
    int nBits = 0;
    CWString strName;
    CWString strMinutes;
    if (!AskStreamChoices(strCaption.IsEmpty() ? handler.GetName() : strCaption, strStation, nBits, strName,
                          strMinutes))
        return true;
    HVDB* pDatabase = GetHVDB();
    CMediaInfoArray added(pDatabase);
    if (pDatabase)
        AddStreamToLibrary(*pDatabase, strLink, added);
    // No entries give null, one entry gives that one, and two or more give the second. Without a
    // database the list stays empty and ends up in the null case too.
    CMediaFile* pRecord = added.GetCount() == 0 ? nullptr : added.GetFileAt(added.GetCount() >= 2 ? 1 : 0);
    if (!pRecord) {
        handler.SetLastLink(strLink);
        return false;
    }
    (void)pRecord->SetString(kFieldWebMediaURL, strLink, false);
    // A stream the analyzer cannot read ahead is radio: audio.
    if (pRecord->GetString(u"Media Type").IsEmpty())
        (void)pRecord->SetString(u"Media Type", u"Audio", false);
    scope.Log(u"Stream %s, choices %d", strStation.GetString(), nBits);
    // Without this bit the record keeps the temporary state AddStreamToLibrary gave it.
    if (nBits & kStreamAdd) {
        MakeOrdinaryFile(*pRecord);
        // A name the library already found is kept; the station name just fills a gap.
        if (pRecord->GetString(u"Name").IsEmpty())
            (void)pRecord->SetString(u"Name", strStation, false);
    }
    // The recorder is an optional hook. If none is set, a request to record and play still plays
    // through the branch below.
    if ((nBits & kStreamRecord) && GetStreamRecorder()) {
        // Tells the recorder about playback, which this function then leaves to it: record alone
        // passes an empty text, record and play passes "Play", and record, play and add passes the
        // link.
        const CWString strPlay = !(nBits & kStreamPlay) ? CWString() : (nBits & kStreamAdd) ? strLink : u"Play";
        (void)GetStreamRecorder()(strLink, strName, StreamRecordingMinutes(strMinutes), strPlay);
    } else if (nBits & kStreamPlay) {
        PlayRecord(*pRecord);
    }
    return true;
}

void CWebMediaEnds::CopyTextToClipboard(const CWString& strText)
{
    (void)PutEditTextOnClipboard(GetActiveWindow(), strText);
}
