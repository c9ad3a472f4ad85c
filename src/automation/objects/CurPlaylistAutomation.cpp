/*
 * Lets automation clients read and edit the list of files a zone is playing. Each member first
 * resolves the zone and its playlist anew, then works on the playlist database or its media list,
 * while shuffle and stop go to the zone's window as messages. Without a zone or database, reads
 * answer with -1, 0, false or a null object, and changes do nothing. Positions count from 0, and
 * the next and previous members only compute a position without moving to it.
 */
#include "automation/objects/CurPlaylistAutomation.h"

#include "automation/objects/FileAutomation.h"
#include "automation/objects/PlaybackAutomation.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Message.h"
#include "playback/zones/PlayerZone.h"

namespace {

CLiveCount s_liveCurPlaylist(u"CZNCurPlaylistAutomation");

// The zone window takes the command in wParam and its argument in lParam.
constexpr UINT kZoneMessage = WM_APP + 1000;
constexpr int kShuffleCommand = 10005;
constexpr int kStopCommand = 10002;
constexpr int kShuffleOff = 3;
constexpr int kShuffleOn = 4;

} // namespace

// With 5 files and position 4, next gives 5 in mode 0, which is one past the end and tells the
// caller that the list is over. Mode 1 or bForce wraps to 0, and any other mode stays at 4. Going
// back from 0 gives -1 in mode 0 and 4 in the other modes; bForce plays no part in that direction.
int GetAdjacentPlaylistIndex(int nCurrent, int nCount, int nContinuousMode, bool bNext, bool bForce)
{
    if (bNext) {
        if (nContinuousMode == 0 && !bForce)
            return nCurrent + 1;
        if (nContinuousMode == 1 || bForce)
            return nCurrent + 1 >= nCount ? 0 : nCurrent + 1;
        return nCurrent;
    }
    if (nContinuousMode != 0 && nCurrent - 1 < 0)
        return nCount - 1;
    return nCurrent - 1;
}

CZNCurPlaylistAutomation::CZNCurPlaylistAutomation(int nZone) : m_nZone(nZone)
{
    s_liveCurPlaylist.Constructed();
}

CZNCurPlaylistAutomation::~CZNCurPlaylistAutomation()
{
    s_liveCurPlaylist.FinalRelease();
    s_liveCurPlaylist.Destroyed();
}

bool CZNCurPlaylistAutomation::GetDispatchIID(IID* pIID) const
{
    *pIID = IID_IZNCurPlaylistAutomation;
    return true;
}

// Resolved on every call and not kept, because the zone behind index -1 can change between calls.
// The lookup uses the resolved zone's own index, not m_nZone.
CCurPlaylistDB* CZNCurPlaylistAutomation::Playlist() const
{
    CPlayerZone* pZone = ResolveAutomationZone(m_nZone);
    HVDB* pDatabase = GetHVDB();
    return pZone && pDatabase ? pDatabase->GetCPLDB(pZone->GetZoneIndex()) : nullptr;
}

const CDispatchMap& CZNCurPlaylistAutomation::GetDispatchMap() const
{
    // Built once and shared by all objects of the class. The order fixes the ids clients may have
    // stored, from Position at 1 to AddFileByKey at 14, so new members belong at the end.
    static const CDispatchMap s_map = [] {
        using C = CZNCurPlaylistAutomation;
        CDispatchMap map;
        map.Property<&C::GetPosition, &C::PutPosition>(u"Position")
            .Property<&C::GetShuffle, &C::PutShuffle>(u"Shuffle")
            .Property<&C::GetContinuous, &C::PutContinuous>(u"Continuous")
            .Method<&C::GetNumberFiles>(u"GetNumberFiles")
            .Method<&C::GetFile>(u"GetFile")
            .Method<&C::RemoveAllFiles>(u"RemoveAllFiles")
            .Method<&C::RemoveFile>(u"RemoveFile")
            .Method<&C::AddFile>(u"AddFile")
            .Method<&C::MoveFile>(u"MoveFile")
            .Method<&C::ReShuffleFiles>(u"ReShuffleFiles")
            .Method<&C::GetNextFile>(u"GetNextFile")
            .Method<&C::GetPreviousFile>(u"GetPreviousFile")
            .Method<&C::GetCanPlayNext>(u"GetCanPlayNext")
            .Method<&C::AddFileByKey>(u"AddFileByKey");
        return map;
    }();
    return s_map;
}

HRESULT CZNCurPlaylistAutomation::GetPosition(CDispatchCall& call)
{
    CCurPlaylistDB* pPlaylist = Playlist();
    // -1 stands for no playlist.
    return ReturnI4(call, pPlaylist ? pPlaylist->GetList().GetCurrent() : -1);
}

HRESULT CZNCurPlaylistAutomation::PutPosition(CDispatchCall& call)
{
    if (CCurPlaylistDB* pPlaylist = Playlist())
        pPlaylist->GetList().SetCurrent(PutInt(call));
    return S_OK;
}

HRESULT CZNCurPlaylistAutomation::GetShuffle(CDispatchCall& call)
{
    CCurPlaylistDB* pPlaylist = Playlist();
    return ReturnBool(call, pPlaylist && pPlaylist->GetShuffleMode() != 0);
}

// Goes through the zone's window instead of setting the mode on the playlist. SendMessageW returns
// after the window has handled the command.
HRESULT CZNCurPlaylistAutomation::PutShuffle(CDispatchCall& call)
{
    if (CPlayerZone* pZone = ResolveAutomationZone(m_nZone))
        SendMessageW(pZone->GetWindow(), kZoneMessage, kShuffleCommand, PutInt(call) != 0 ? kShuffleOn : kShuffleOff);
    return S_OK;
}

// Any mode other than 0 reads as true, while the put stores only 0 or 1.
HRESULT CZNCurPlaylistAutomation::GetContinuous(CDispatchCall& call)
{
    CCurPlaylistDB* pPlaylist = Playlist();
    return ReturnBool(call, pPlaylist && pPlaylist->GetContinuousMode() != 0);
}

HRESULT CZNCurPlaylistAutomation::PutContinuous(CDispatchCall& call)
{
    if (CCurPlaylistDB* pPlaylist = Playlist())
        pPlaylist->SetContinuousMode(PutInt(call) != 0 ? 1 : 0);
    return S_OK;
}

HRESULT CZNCurPlaylistAutomation::GetNumberFiles(CDispatchCall& call)
{
    CCurPlaylistDB* pPlaylist = Playlist();
    return ReturnI4(call, pPlaylist ? pPlaylist->GetList().GetCount() : 0);
}

HRESULT CZNCurPlaylistAutomation::GetFile(CDispatchCall& call)
{
    CCurPlaylistDB* pPlaylist = Playlist();
    const int nIndex = IntArg(call, 0);
    // The range is checked before GetFileAt is asked, and an entry without a file record also
    // gives a null object.
    if (!pPlaylist || nIndex < 0 || nIndex >= pPlaylist->GetList().GetCount() ||
        !pPlaylist->GetList().GetFileAt(nIndex))
        return ReturnObject(call, nullptr);
    // The new object holds the file's key, not its position, so it still means the same file after
    // the list is reordered.
    return ReturnObject(call, new CZNFileAutomation(pPlaylist->GetList().GetKeyAt(nIndex)));
}

HRESULT CZNCurPlaylistAutomation::RemoveAllFiles(CDispatchCall&)
{
    CCurPlaylistDB* pPlaylist = Playlist();
    if (!pPlaylist)
        return S_OK;
    // Playback is stopped before the list is emptied; the send is synchronous, so the zone has
    // handled the stop by the time Clear runs.
    if (CPlayerZone* pZone = ResolveAutomationZone(m_nZone))
        SendMessageW(pZone->GetWindow(), kZoneMessage, kStopCommand, 0);
    pPlaylist->GetList().Clear();
    return S_OK;
}

// An index outside the list, or no playlist, answers false and changes nothing. A missing argument
// reads as 0 and so means the first file.
HRESULT CZNCurPlaylistAutomation::RemoveFile(CDispatchCall& call)
{
    CCurPlaylistDB* pPlaylist = Playlist();
    const int nIndex = IntArg(call, 0);
    if (!pPlaylist || nIndex < 0 || nIndex >= pPlaylist->GetList().GetCount())
        return ReturnBool(call, false);
    pPlaylist->RemoveAt(nIndex);
    return ReturnBool(call, true);
}

HRESULT CZNCurPlaylistAutomation::AddFile(CDispatchCall& call)
{
    CCurPlaylistDB* pPlaylist = Playlist();
    return ReturnBool(call, pPlaylist && pPlaylist->AddFilesByName(StringArg(call, 0), IntArg(call, 1)));
}

HRESULT CZNCurPlaylistAutomation::MoveFile(CDispatchCall& call)
{
    CCurPlaylistDB* pPlaylist = Playlist();
    if (!pPlaylist)
        return ReturnBool(call, false);
    CMediaInfoArray& list = pPlaylist->GetList();
    const int nFrom = IntArg(call, 0);
    // The target is clamped to the list: with 5 files, a target of 9 becomes 4 and -3 becomes 0.
    // The check on the source also ensures the list is not empty, so the upper bound is never
    // negative. A source outside the list moves nothing, yet the answer is still true.
    if (nFrom >= 0 && nFrom < list.GetCount())
        list.Move(nFrom, std::clamp(IntArg(call, 1), 0, list.GetCount() - 1));
    return ReturnBool(call, true);
}

HRESULT CZNCurPlaylistAutomation::ReShuffleFiles(CDispatchCall& call)
{
    CCurPlaylistDB* pPlaylist = Playlist();
    if (pPlaylist)
        pPlaylist->GetList().Shuffle(u"Artist");
    // True means only that there was a playlist to shuffle.
    return ReturnBool(call, pPlaylist != nullptr);
}

HRESULT CZNCurPlaylistAutomation::GetNextFile(CDispatchCall& call)
{
    CCurPlaylistDB* pPlaylist = Playlist();
    if (!pPlaylist)
        return ReturnI4(call, -1);
    const CMediaInfoArray& list = pPlaylist->GetList();
    // Not forced, so in mode 0 the last file answers with the file count; clients must compare the
    // result with GetNumberFiles before using it.
    return ReturnI4(call, GetAdjacentPlaylistIndex(list.GetCurrent(), list.GetCount(), pPlaylist->GetContinuousMode(),
                                                   true, false));
}

HRESULT CZNCurPlaylistAutomation::GetPreviousFile(CDispatchCall& call)
{
    CCurPlaylistDB* pPlaylist = Playlist();
    if (!pPlaylist)
        return ReturnI4(call, -1);
    const CMediaInfoArray& list = pPlaylist->GetList();
    return ReturnI4(call, GetAdjacentPlaylistIndex(list.GetCurrent(), list.GetCount(), pPlaylist->GetContinuousMode(),
                                                   false, false));
}

HRESULT CZNCurPlaylistAutomation::GetCanPlayNext(CDispatchCall& call)
{
    CPlayerZone* pZone = ResolveAutomationZone(m_nZone);
    return ReturnBool(call, pZone && pZone->CanPlayNext());
}

HRESULT CZNCurPlaylistAutomation::AddFileByKey(CDispatchCall& call)
{
    CCurPlaylistDB* pPlaylist = Playlist();
    HVDB* pDatabase = GetHVDB();
    CMediaFileMap* pMap = pDatabase ? pDatabase->GetFileMap() : nullptr;
    // The first argument is the library key and the second goes on to AddFile. A key the library
    // does not know gives a null record and the answer false.
    CMediaFile* pFile = pMap ? pMap->GetFile(IntArg(call, 0)) : nullptr;
    if (!pPlaylist || !pFile)
        return ReturnBool(call, false);
    return ReturnBool(call, pPlaylist->AddFile(IntArg(call, 1), pFile));
}
