/*
 * Carries a list of files to a chosen destination: a player zone, a playlist, a burner, a device
 * or an outside program. SendFilesToTarget is the centre; it works on its own copy of the list,
 * picks a handler by the target's kind, and treats a result of 0 as "nothing happened", which
 * skips both remembering the destination and refreshing the views. RunPlayAction sits in front of
 * it and turns a double-click choice into a play target. The effects go through ISendToServices,
 * so the code here decides what is to happen and in which order. InstallFileCommandExecutor
 * connects the file lists and the stored last destination to this code.
 */
#include "ui/main/commands/SendToExecutor.h"

#include <algorithm>
#include <memory>
#include <new>

#include "app/core/ToolsCore.h"
#include "library/filelists/MediaInfoArray.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "system/folders/Folders.h"
#include "system/settings/Preferences.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/FileListServices.h"
#include "ui/main/commands/SendToServices.h"
#include "ui/main/transfer/TransferData.h"

namespace {

constexpr char16_t kShuffleField[] = u"Artist";
constexpr char16_t kSendToMRUSetting[] = u"Send To MRU";

// The zone word of a zone command: the zone index + 1 in the top byte, 0 for the current zone.
intptr_t ZoneWord(int nZoneIndex)
{
    // The added 1 keeps zone 0 apart from "current zone": zone 0 gives 0x01000000 and zone 2 gives
    // 0x03000000. The lower 24 bits stay free for the command's own value.
    return nZoneIndex == -1 ? 0 : static_cast<intptr_t>(nZoneIndex + 1) << 24;
}

void SendZoneCommand(ISendToServices& services, int nCode, intptr_t nParam)
{
    HVCommand command;
    command.code = nCode;
    command.param = nParam;
    (void)services.SendCommand(command);
}

// Actions 0-2: the zone's own Playing Now list jumps to the entry, other lists replace it.
int PlayFromList(ISendToServices& services, CMediaInfoArray& files, const CSendToInfo& target, bool bInPlayingNow,
                 int nStartOption)
{
    const int nZone = target.m_nZoneIndex;
    // A jump makes sense only within the list the files came from, which is the current zone's.
    // For another zone the files are sent as a new list; -1 means the current zone and keeps the
    // jump.
    if (bInPlayingNow && nZone != -1 && nZone != services.GetCurrentZoneIndex())
        bInPlayingNow = false;
    // A negative current index means no current entry, so the first one is used. With an empty
    // list the test below fails and the replacing path runs instead.
    const int nCurrent = std::max(files.GetCurrent(), 0);
    if (bInPlayingNow && nCurrent < files.GetCount()) {
        // The flags carry the entry's place in Playing Now counted from 1, with 0 for an entry
        // that is not in it. A sequence of 5 therefore plays index 4.
        const uint32_t nSequence = files.GetFlagsAt(nCurrent) & kEntrySequenceMask;
        if (nSequence < 1) {
            services.ShowMessage(Translate(u"The selected file is not in Playing Now.  It can not be played this way."),
                                 Translate(u"Information"));
            return 0;
        }
        services.PlayCurrentPlaylistAt(nZone, static_cast<int>(nSequence) - 1);
        return 1;
    }
    SSendToPlay play;
    play.nInsertPosition = kInsertReplace;
    // The target's detail number names the file to start with; RunPlayAction puts the current
    // file's key there, or -1 when it names none.
    play.nStartKey = target.GetDetailNumber();
    play.nStartOption = nStartOption;
    services.PlayFiles(nZone, files, play);
    return 1;
}

void AddToZone(ISendToServices& services, const CMediaInfoArray& files, int nZone, int nInsertPosition, bool bPlayNow,
               int nStartOption)
{
    SSendToPlay play;
    play.nInsertPosition = nInsertPosition;
    play.bPlayNow = bPlayNow;
    play.nStartOption = nStartOption;
    services.PlayFiles(nZone, files, play);
}

// A Play target; 0 when the user was told why nothing played.
int SendToPlay(ISendToServices& services, CMediaInfoArray& files, const CSendToInfo& target, bool bInPlayingNow,
               int nStartOption)
{
    const int nZone = target.m_nZoneIndex;
    switch (target.GetTargetNumber()) {
    case ePlayActionPlayShuffled:
        // This reorders the working copy made by SendFilesToTarget, so the list the caller shows
        // keeps its order.
        files.Shuffle(kShuffleField);
        [[fallthrough]];
    case ePlayActionPlayAll:
    case ePlayActionPlay:
        return PlayFromList(services, files, target, bInPlayingNow, nStartOption);
    case ePlayActionPlayAsRadio:
        services.PlayAsRadio(nZone, files);
        return 1;
    case ePlayActionAddShuffled:
        files.Shuffle(kShuffleField);
        [[fallthrough]];
    case ePlayActionAdd:
        AddToZone(services, files, nZone, kInsertAppend, false, nStartOption);
        return 1;
    case ePlayActionAddToBeginning:
        AddToZone(services, files, nZone, 0, false, nStartOption);
        return 1;
    case ePlayActionAddNext:
    case ePlayActionAddPlayNow: {
        // New files go directly behind the playing entry: with index 4 playing they start at 5.
        // The two actions sharing this case differ only in whether playback moves to them at once.
        const int nAfter = services.GetCurrentPlaylistIndex(nZone) + 1;
        AddToZone(services, files, nZone, nAfter, target.GetTargetNumber() == ePlayActionAddPlayNow, nStartOption);
        return 1;
    }
    case ePlayActionAddShuffleAll:
        // The files are appended before the shuffle command is sent, so that the command finds
        // them in the list. The same order matters for shuffling the remaining files below.
        AddToZone(services, files, nZone, kInsertAppend, false, nStartOption);
        SendZoneCommand(services, HVC_SHUFFLE, ZoneWord(nZone) | 2);
        return 1;
    case ePlayActionAddShuffleRemaining:
        AddToZone(services, files, nZone, kInsertAppend, false, nStartOption);
        SendZoneCommand(services, HVC_SHUFFLE_REMAINING, ZoneWord(nZone));
        return 1;
    case ePlayActionRemove:
        (void)services.RemoveFromCurrentPlaylist(nZone, files);
        return 1;
    default:
        return 1;
    }
}

int SendToPlaylist(ISendToServices& services, const CMediaInfoArray& files, CSendToInfo& target)
{
    // Target number 0 asks for a new playlist. Its ID is written into the caller's target, so a
    // destination remembered afterwards names the playlist that was made and a repeat adds to it
    // instead of creating another. If creation yields 0, the number stays 0 and the existence test
    // below decides.
    if (target.GetTargetNumber() == 0) {
        if (const int nNewId = services.CreatePlaylist(); nNewId != 0)
            target.SetPlaylist(nNewId);
    }
    const int nId = target.GetTargetNumber();
    if (!services.PlaylistExists(nId))
        return 0;
    // Adding nothing counts as failure, so such a playlist is not remembered as a destination.
    return services.AddToPlaylist(nId, files, target) != 0 ? 1 : 0;
}

// The payload a burner or a device takes: a copy of the files, offered as a copy.
void FillTransfer(CTransferData& data, const CMediaInfoArray& files, bool bPresetCopy)
{
    data.Reset(1);
    data.CopyFilesFrom(files);
    data.m_bFilled = 1;
    data.m_bQuery = 0;
    if (bPresetCopy)
        data.SetPresetAction(u"Copy", kDropEffectCopy);
}

int SendToBurner(ISendToServices& services, const CMediaInfoArray& files)
{
    if (!services.HasBurner()) {
        // The sentence is translated with its %s still in place and the program name is filled in
        // afterwards, so each translation has to keep exactly that one placeholder.
        services.ShowMessage(CWString::FormatNew(Translate(u"%s could not find a suitable burner installed on this "
                                                           u"machine.")
                                                     .GetString(),
                                                 services.GetProgramName().GetString()),
                             Translate(u"Information"));
        return 0;
    }
    CTransferData data;
    FillTransfer(data, files, true);
    services.SendToBurner(data);
    return 1;
}

int SendToHandheld(ISendToServices& services, const CMediaInfoArray& files, const CSendToInfo& target)
{
    // A device in any state other than ready ends the send with 0 and, unlike the missing burner,
    // without a message.
    if (services.GetDeviceState(target.m_strTarget) != EDeviceState::Ready)
        return 0;
    CTransferData data;
    FillTransfer(data, files, true);
    data.m_nSourcePlaylistID = target.m_nSourcePlaylistId;
    services.HandleDeviceDrop(target.m_strTarget, data);
    return 1;
}

// The file names of the files, each once (case ignored), in list order.
std::vector<CWString> GetUniqueFileNames(const CMediaInfoArray& files)
{
    std::vector<CWString> aNames;
    for (int i = 0; i < files.GetCount(); ++i) {
        CWString strName = files.GetFieldByNameAt(i, u"Filename");
        // Looked up before the name is moved into the result. "C:\A.mp3" and "c:\a.mp3" yield one
        // entry in the first spelling. Each name is compared with all those kept so far, so the
        // cost grows with the square of the list.
        const bool bSeen = std::any_of(aNames.begin(), aNames.end(), [&strName](const CWString& strOld) {
            return strOld.CompareNoCase(strName) == 0;
        });
        if (!strName.IsEmpty() && !bSeen)
            aNames.push_back(std::move(strName));
    }
    return aNames;
}

struct SShareName {
    const char16_t* pszName;
    EShareTarget eTarget;
};
// The names serve two lookups: SendToExternal compares them translated, ShareTargetFromName as
// written here. Changing a text affects both.
constexpr SShareName kShareTargets[] = {
    {u"Mail Recipient...", EShareTarget::Mail},
    {u"Menalto Gallery...", EShareTarget::MenaltoGallery},
    {u"Local Web Gallery...", EShareTarget::LocalWebGallery},
    {u"Facebook...", EShareTarget::Facebook},
    {u"Flickr...", EShareTarget::Flickr},
    {u"Share to Web...", EShareTarget::ShareToWeb},
    {u"Web or FTP Server...", EShareTarget::WebOrFtpServer},
};

void SendToExternal(ISendToServices& services, const CMediaInfoArray& files, const CSendToInfo& target)
{
    // The target is identified by its display text, so it must be in the language the program
    // currently shows. Tests run in order and the first match wins; a name that matches nothing is
    // taken for a configured external tool. There is no result, so the caller counts every
    // external send as done.
    const CWString& strName = target.m_strTarget;
    if (strName == Translate(u"VO Vozover")) {
        services.ExportToVozover(files);
        return;
    }
    if (strName == Translate(u"Pictavo")) {
        // Each file is its own argument: names may hold any character, "|" included.
        services.StartProgram(GetProgramFolder() + u"Pictavo", GetUniqueFileNames(files));
        return;
    }
    if (strName == Translate(u"Default Editor")) {
        // Only the first file is opened, however many were sent; when it has no file name, nothing
        // happens.
        if (CWString strFile = files.GetFieldByNameAt(0, u"Filename"); !strFile.IsEmpty())
            services.EditFile(strFile);
        return;
    }
    for (const SShareName& share : kShareTargets) {
        if (strName == Translate(share.pszName)) {
            services.ShareFiles(share.eTarget, files, target.m_nSourcePlaylistId);
            return;
        }
    }
    services.RunExternalTool(strName, files);
}

} // namespace

bool ShareTargetFromName(const CWString& strName, EShareTarget& eTarget)
{
    // Expects the untranslated name, dots included. When nothing matches, eTarget keeps the value
    // it had.
    for (const SShareName& share : kShareTargets) {
        if (strName == share.pszName) {
            eTarget = share.eTarget;
            return true;
        }
    }
    return false;
}

int SendFilesToTarget(ISendToServices& services, const CMediaInfoArray& files, CSendToInfo& target, bool bRemember,
                      bool bInPlayingNow, int nStartOption)
{
    // The shuffling actions reorder the list they get, and the caller's list is const, hence the
    // copy.
    CMediaInfoArray working(files);
    int nResult = 1;
    bool bNotify = true;
    switch (target.m_nKind) {
    case eSendToPlay:
        // A zone that is gone did nothing: that is no success, and nothing is remembered.
        if (!services.ZoneExists(target.m_nZoneIndex))
            return 0;
        nResult = SendToPlay(services, working, target, bInPlayingNow, nStartOption);
        // Among the play actions only a removal asks for a view refresh. Burner, handheld and
        // external sends keep the preset true, playlist sends turn it off.
        bNotify = target.GetTargetNumber() == ePlayActionRemove;
        break;
    case eSendToPlaylist:
        nResult = SendToPlaylist(services, working, target);
        bNotify = false;
        break;
    case eSendToBurner:
        nResult = SendToBurner(services, working);
        break;
    case eSendToHandheld:
        nResult = SendToHandheld(services, working, target);
        break;
    case eSendToExternal:
        SendToExternal(services, working, target);
        break;
    default:
        // No destination, or a kind this program does not know.
        return 0;
    }
    // Must stay ahead of the remembering, or a destination that failed would be offered again as
    // the last one used.
    if (nResult == 0)
        return 0;
    if (bRemember)
        services.RememberDestination(target);
    if (bNotify) {
        HVCommand update;
        update.code = HVC_UPDATE_VIEW;
        update.param = 0;
        update.target = -1;
        update.visibleOnly = 1;
        (void)services.PostCommand(update);
    }
    return nResult;
}

int RunPlayAction(ISendToServices& services, const CMediaInfoArray& files, int nAction, bool bInPlayingNow,
                  int nStartOption, int nZone)
{
    // A negative action means "whatever the user set for a double click". Within Playing Now the
    // setting is ignored in favour of replace-all, which PlayFromList then turns into a jump to
    // the entry, so the list is not rebuilt.
    if (nAction < 0)
        nAction = bInPlayingNow ? eDoubleClickReplaceAll : services.GetDoubleClickAction();
    CSendToInfo target;
    // The fallback for action values the switch does not list: plain play with no particular start
    // file.
    target.SetPlayAction(ePlayActionPlay, -1, nZone);
    switch (nAction) {
    case eDoubleClickReplaceAll:
        // Passing the current file's key makes the whole list play from the file that was
        // activated, not from the top.
        target.SetPlayAction(ePlayActionPlay, files.GetCurrentKey(), nZone);
        break;
    case eDoubleClickAddToEnd:
        target.SetPlayAction(ePlayActionAdd, -1, nZone);
        break;
    case eDoubleClickAddPlayNow:
        target.SetPlayAction(ePlayActionAddPlayNow, -1, nZone);
        break;
    case eDoubleClickAddPlayNext:
        target.SetPlayAction(ePlayActionAddNext, -1, nZone);
        break;
    case eDoubleClickProperties:
        // Showing properties involves no zone, so this returns before the zone check in
        // SendFilesToTarget.
        services.SendToMainFrame(HVC_PROPERTIES, -1);
        return 1;
    default:
        break;
    }
    // Remembering is off: a double click must not replace the destination last chosen on purpose.
    return SendFilesToTarget(services, files, target, false, bInPlayingNow, nStartOption);
}

namespace {

// The tools core's last destination, kept in the preferences across runs.
class CLastSendToDestination final : public CMRUSendToInfo {
public:
    CWString GetText() const override { return m_strText; }
    void SetText(const CWString& strText) override { m_strText = strText; }
    // Only a readable destination is taken.
    void Load() override
    {
        // Cleared first, so that a closed preferences key or an unreadable setting leaves an empty
        // text and no leftover of an earlier load. What is kept is the parsed target written out
        // again, not the raw setting.
        m_strText.Empty();
        if (!g_PreferencesKey.IsOpen())
            return;
        CSendToInfo target;
        target.Parse(g_PreferencesKey.ReadString(kSendToMRUSetting));
        if (target.m_nKind != eSendToNone)
            m_strText = target.Serialize();
    }

private:
    CWString m_strText;
};

// Holds no state of its own, so one instance can serve all file lists.
class CFileCommandExecutor final : public IFileListServices {
public:
    int ExecuteFileAction(const CMediaInfoArray& files, int nAction, int nInPlayingNow, int nStartOption,
                          CPlayerZone* pZone) override
    {
        // A null zone becomes -1, the current zone.
        return RunPlayAction(GetProgramSendToServices(), files, nAction, nInPlayingNow != 0, nStartOption,
                             pZone ? pZone->GetZoneIndex() : -1);
    }
};

} // namespace

void InstallFileCommandExecutor()
{
    // Static because its address is handed out and has to stay valid after this function returns.
    static CFileCommandExecutor s_executor;
    SetFileListServices(&s_executor);
    CHVToolsCore::SetToolCreator(EHVTool::MRUSendToInfo, [](CHVToolsCore&, intptr_t) -> CHVTool* {
        // Runs when the tool is created, not during installation, so the preferences are read only
        // then. A failed allocation gives null instead of an exception; otherwise the caller
        // receives the new object already loaded.
        auto* pLast = new (std::nothrow) CLastSendToDestination;
        if (pLast)
            pLast->Load();
        return pLast;
    });
}
