/*
 * Gathers files and options for a play command and hands them to a zone. The free functions each
 * build a CPlayRequest on the stack, from a list, a file name or a stored playlist, and pass it to
 * CPlayerZone::PlayFiles. A request may stay empty; FillRequestFromView then fetches the current
 * view's files or tells its caller to play the zone's own playlist.
 */
#include "playback/zones/PlayRequest.h"

#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/ZoneServices.h"
#include "system/commands/HVCommand.h"
#include "system/settings/SettingsHelper.h"

namespace {

constexpr int kPlayButtonModeSetting = 25;
constexpr int kLibraryListChangedCommand = 33000;
constexpr int kLibraryListOneFile = 65539;
constexpr int kLibraryListAll = 65538;

bool IsImageOrVideo(CMediaFile* pRecord)
{
    if (!pRecord)
        return false;
    const CWString strType = pRecord->GetString(u"Media Type");
    return strType.CompareNoCase(u"Image") == 0 || strType.CompareNoCase(u"Video") == 0;
}

} // namespace

CPlayRequest::CPlayRequest(const CMediaInfoArray& files, int nInsertPosition)
    : CMediaInfoArray(GetHVDB()), InsertPosition(nInsertPosition)
{
    Clear();
    SetSortInfo(nullptr);
    CopyRange(files, 0, kRangeToEnd);
    // Follows the copy, since the index refers to the entries copied above.
    SetCurrent(files.GetCurrent());
}

CPlayRequest::CPlayRequest(const CWString& strFileName) : CMediaInfoArray(GetHVDB()), InsertPosition(kInsertReplace)
{
    Clear();
    // Without a name or a database the request stays empty, the case FillRequestFromView handles.
    if (strFileName.IsEmpty() || !GetDatabase())
        return;
    GetDatabase()->GetMFDB()->AddFile(strFileName, this, kSavedTemporary, kListModeAppend, true, true, kAnalyzeNew, 0,
                                      0, 0, false);
}

CPlayRequest::~CPlayRequest() = default;

int CPlayRequest::GetStartIndex() const
{
    if (GetCount() == 0)
        return -1;
    return GetCurrent() >= 0 ? GetCurrent() : 0;
}

CMediaFile* CPlayRequest::GetStartFile() const
{
    const int nStart = GetStartIndex();
    return nStart < 0 ? nullptr : GetFileAt(nStart);
}

void CPlayRequest::ComputeListPlay()
{
    if (GetCount() <= 1) {
        ListPlay = 0;
        return;
    }
    // Three songs with no current entry give 1; ten files whose current one is an image give 0.
    ListPlay = GetCurrent() >= 0 && IsImageOrVideo(GetFileAt(GetCurrent())) ? 0 : 1;
}

int CPlayRequest::GetListPlay()
{
    // Worked out once and kept: files added after the first call no longer affect it, and a value
    // set by FillRequestFromView stands.
    if (ListPlay == -1)
        ComputeListPlay();
    return ListPlay;
}

bool CPlayRequest::FillRequestFromView()
{
    const SPlayerZoneServices& services = GetPlayerZoneServices();
    const int nPlayButtonMode = GetSettingsHelper().GetInt(kPlayButtonModeSetting);
    if (GetCount() == 0 && UseViewWhenEmpty == 1) {
        const HWND hFrame = GetCommandFrameWindow();
        // Any one of these conditions is enough to leave the view alone; the request is still
        // empty when true is returned.
        if (nPlayButtonMode == 1 || services.fnGetUIMode() != 0 || (hFrame && IsIconic(hFrame)) ||
            services.fnGetViewFileCount() == 0)
            return true;
    }
    // Files the caller supplied are never replaced, and UseViewWhenEmpty 0 keeps an empty request
    // empty.
    if (GetCount() != 0 || UseViewWhenEmpty == 0)
        return false;
    if (services.fnGetViewFileCount() == 1) {
        NoShuffle = 1;
        services.fnSendCommand(kLibraryListChangedCommand, kLibraryListOneFile, 1);
        services.fnGetCurrentFileList(*this);
        ListPlay = 0;
        return false;
    }
    // A mode other than 0 takes over a single file at most, so with several in view the request
    // stays empty here.
    if (nPlayButtonMode != 0)
        return false;
    services.fnSendCommand(kLibraryListChangedCommand, kLibraryListAll, 1);
    services.fnGetCurrentFileList(*this);
    // Unlike ComputeListPlay, a current entry gives 0 whatever its media type: 12 files give 1
    // without a current entry and 0 with one.
    ListPlay = GetCurrent() < 0 && GetCount() > 1 ? 1 : 0;
    return false;
}

void PlayFilesInZone(CPlayerZone* pZone, const CMediaInfoArray& files, int nInsertPosition, bool bNoJump,
                     bool bStartPlayback, bool bAllowMixedMedia, int nStartKey)
{
    if (!pZone)
        return;
    CPlayRequest request(files, nInsertPosition);
    request.JumpType = bNoJump ? 1 : 0;
    request.StartPlayback = bStartPlayback ? 1 : 0;
    request.AllowMixedMedia = bAllowMixedMedia ? 1 : 0;
    // When the current entry already has the key it is kept; with duplicates in the list a search
    // could land on another entry of the same file.
    if (nStartKey != -1 && nStartKey != request.GetCurrentKey())
        request.SetCurrent(request.FindKey(nStartKey));
    pZone->PlayFiles(request);
}

void PlayFile(CPlayerZone* pZone, const CWString& strFileName, bool bNoJump, bool bAllowMixedMedia)
{
    if (!pZone)
        return;
    CPlayRequest request(strFileName);
    request.StartPlayback = 0;
    request.JumpType = bNoJump ? 1 : 0;
    request.AllowMixedMedia = bAllowMixedMedia ? 1 : 0;
    pZone->PlayFiles(request);
}

void PlayPlaylist(CPlayerZone* pZone, int nPlaylistId)
{
    HVDB* pDatabase = GetHVDB();
    if (!pZone || !pDatabase)
        return;
    CMediaInfoArray files(pDatabase);
    pDatabase->GetPLDB()->GetPlaylistFiles(nPlaylistId, files);
    // Options not set here keep their defaults, among them ListPlay -1, which GetListPlay resolves
    // from the copied files.
    CPlayRequest request(files, kInsertReplace);
    pZone->PlayFiles(request);
}
