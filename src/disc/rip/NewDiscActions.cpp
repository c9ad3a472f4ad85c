/*
 * Carries out the action settled for a newly inserted disc: play its files, rip the drive, or
 * queue its files for ripping and show the disc. The files are read first, and a disc without
 * files or of another kind ends there. An action name that matches none of the three is only
 * logged.
 */
#include "disc/rip/NewDiscActions.h"

#include <memory>

#include "disc/rip/RipManager.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayRequest.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "tools/mediacheck/MediaCheck.h"
#include "ui/main/commands/GeneralCommandHandler.h"
#include "ui/main/explorer/DiscViewInfo.h"

void HandleNewDiscAction(const CWString& strDrive, int nKind, const CWString& strAction)
{
    CLogScope scope(eLogGeneral, u"CMainFrameOtherHelper::HandleCDChange");
    auto spDisc = std::make_unique<CHVDiscViewInfo>(strDrive, CWString());
    CMediaInfoArray files(GetHVDB());
    (void)spDisc->GetFiles(files, nullptr, -1);
    scope.Log(u"GetMediaCheckDlg()->CheckForNewMedia() returned TRUE");
    scope.Log(u"  diskType=%d, strAction=%s, number of CD files=%d", nKind, strAction, files.GetCount());
    if (files.GetCount() == 0 || (nKind != kDiscAudioCD && nKind != kDiscDVD && nKind != kDiscEnhancedAudioCD))
        return;
    if (strAction == kMediaActionPlay) {
        CHVPlayerCore* pPlayerCore = GetPlayerCore();
        // The player core or its current zone may be missing; playing is then skipped.
        if (CPlayerZone* pZone = pPlayerCore ? pPlayerCore->GetZone(pPlayerCore->GetCurrentZone()) : nullptr)
            PlayFilesInZone(pZone, files, kInsertReplace, false, true, true, -1);
        return;
    }
    CRipTrackList* pRipList = GetRipTrackList();
    if (strAction == kMediaActionRip) {
        scope.Log(u"firing up a rip process");
        if (CHVRipManager* pManager = GetRipManager())
            pManager->RipDrive(strDrive);
    } else if (strAction == kMediaActionAddToRipQueue && pRipList) {
        pRipList->AddTracks(files);
        // The pointer travels as a plain integer in the posted command. Ownership is given up only
        // once the post has succeeded; otherwise spDisc still frees the object on return.
        if (PostHVCommandArgs(HVC_SHOW_VIEW_INFO, reinterpret_cast<intptr_t>(spDisc.get())))
            (void)spDisc.release();
    }
}
