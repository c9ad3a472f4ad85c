/*
 * Runs a zone as a radio that extends its own playlist. A generator, created on first use, is
 * reset and taught from the seed files, or asked for a first pick when there is no seed, and one
 * file is then sent to playback. Finished and skipped files are fed back to it, and later picks
 * are appended one at a time. Both the feedback and the appending do nothing unless m_nZoneMode is
 * kZoneModeAutomaticPlaylist.
 */
#include "library/databases/CurPlaylistDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "playback/zones/ZoneServices.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"

namespace {

// The seed counts as this many plays, so that the first picks lean towards it.
constexpr int kSeedPlays = 3;

} // namespace

CAutomaticPlaylist* CPlayerZone::GetAutomaticPlaylist()
{
    // Without a database nothing is stored, so a later call tries again; callers must handle null.
    if (!m_pAutomaticPlaylist) {
        if (HVDB* pDatabase = GetHVDB())
            m_pAutomaticPlaylist = std::make_unique<CAutomaticPlaylist>(pDatabase);
    }
    return m_pAutomaticPlaylist.get();
}

void CPlayerZone::StartAutomaticPlaylist(bool bToggle, const CMediaInfoArray* pSeed)
{
    CLogScope scope(eLogPlayback, u"CPlayerZone::StartAutomaticPlaylist");
    if (bToggle && m_nZoneMode == kZoneModeAutomaticPlaylist) {
        Stop(0);
        LeaveTemporaryMode();
        return;
    }
    CAutomaticPlaylist* pGenerator = GetAutomaticPlaylist();
    if (!pGenerator)
        return;
    SetZoneMode(kZoneModeAutomaticPlaylist, 0);
    pGenerator->Reset();
    const CMediaInfoArray none(GetHVDB());
    CPlayRequest request(pSeed ? *pSeed : none, kInsertReplace);
    // Only entry 0 survives the trimming below, so the seed's current file goes to the front: with
    // A, B, C and C current, the radio opens with C.
    if (request.GetCurrent() > 0)
        request.Move(request.GetCurrent(), 0);
    if (request.GetCount() > 0) {
        // The whole seed is recorded before it is cut down, so files that won't be played
        // themselves still steer the picks.
        for (int i = 0; i < kSeedPlays; ++i)
            pGenerator->RecordPlayed(request);
        while (request.GetCount() > 1)
            request.RemoveAt(request.GetCount() - 1);
    } else {
        (void)pGenerator->PickNext(request);
    }
    scope.Log(u"Radio starts with %d seed files", pSeed ? pSeed->GetCount() : 0);
    if (request.GetCount() == 0) {
        LeaveTemporaryMode();
        ShowZoneMessage(Translate(u"There is nothing to play."), Translate(u"Warning"));
        return;
    }
    request.SetCurrent(0);
    request.SetInt(kZoneModeProperty, kZoneModeAutomaticPlaylist);
    PlayFiles(request);
}

void CPlayerZone::AskAutomaticPlaylist(bool bToggle)
{
    if (bToggle && m_nZoneMode == kZoneModeAutomaticPlaylist) {
        StartAutomaticPlaylist(true, nullptr);
        return;
    }
    const SPlayerZoneServices& services = GetPlayerZoneServices();
    bool bUseCurrentFiles = false;
    if (!services.fnAskAutomaticPlaylist(bUseCurrentFiles))
        return;
    CMediaInfoArray seed(GetHVDB());
    // If the current files are not wanted, the seed stays empty and the generator picks the
    // opening file.
    if (bUseCurrentFiles)
        services.fnGetCurrentFileList(seed);
    StartAutomaticPlaylist(false, &seed);
}

void CPlayerZone::OnAutomaticPlaylistFileFinished(int nFileKey, bool bPlayed)
{
    CRadio* pGenerator = m_nZoneMode == kZoneModeAutomaticPlaylist ? GetAutomaticPlaylist() : nullptr;
    if (!pGenerator)
        return;
    // The key is pushed for played and skipped files alike; only what is learned from them
    // differs.
    pGenerator->PushRecentKey(nFileKey);
    CMediaInfoArray file(GetHVDB());
    file.Append(nFileKey);
    if (bPlayed) {
        pGenerator->RecordPlayed(file);
    } else {
        pGenerator->GetSkipped().Append(nFileKey);
        pGenerator->LearnFromFiles(file, 1);
    }
}

void CPlayerZone::TopUpAutomaticPlaylist(int nIndex)
{
    CCurPlaylistDB* pPlaylist = GetCPLDB();
    // A position that already holds a file needs no pick. In a list of five, index 4 adds nothing,
    // while index 5 adds one file.
    if (m_nZoneMode != kZoneModeAutomaticPlaylist || !pPlaylist || pPlaylist->GetList().GetFileAt(nIndex))
        return;
    CRadio* pGenerator = GetAutomaticPlaylist();
    CMediaInfoArray picked(GetHVDB());
    if (!pGenerator || !pGenerator->PickNext(picked))
        return;
    CMediaFile* pRecord = picked.GetFileAt(0);
    if (pRecord && pPlaylist->AddFile(-1, pRecord)) {
        CLogScope scope(eLogPlayback, u"CPlayerZone::TopUpAutomaticPlaylist");
        scope.Log(u"Radio adds '%s' as entry %d", pRecord->GetString(u"Filename"), pPlaylist->GetList().GetCount());
        SendListChangedNotifications();
    }
}
