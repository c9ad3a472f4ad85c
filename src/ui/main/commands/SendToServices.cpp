/*
 * Connects the send-to code to the running program: each request is passed on to the player zones,
 * the playlists, the command bus, the devices or a registered handler. The service object holds no
 * state and looks up the core's parts again on every call, so a part that is absent leads to an
 * empty answer, a log line or no action. Sharing, label export and device sending work through
 * functions that other code registers with the setters at the end. Those are kept in
 * function-local statics, which the service methods read when a command runs.
 */
#include "ui/main/commands/SendToServices.h"

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "app/frame/MainFrame.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/window/Message.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "system/log/LogScope.h"
#include "system/process/RunProgram.h"
#include "system/settings/SettingsHelper.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "ui/main/commands/ExternalTools.h"
#include "ui/main/commands/ExternalToolsDlg.h"
#include "ui/main/commands/SendToExecutor.h"
#include "ui/main/commands/SendToInfo.h"
#include "ui/main/transfer/TransferData.h"

#include <map>

namespace {

constexpr int kSendToUpdateView = 34007;
constexpr intptr_t kSendToUpdatePlaylists = 16;
constexpr int kSendToUpdatePlaylistsTarget = 3;

// "General - List Double Click Mode" (Behavior\Double-click of the options).
constexpr int kDoubleClickSetting = 24;
// The product text that names Playing Now.
constexpr int kPlayingNowTermText = 6;

void LogSendToMissing(const char16_t* pszWhat)
{
    LogLine(eLogGeneral, u"SendFilesToTarget", u"Not available: %s", CWString(pszWhat));
}

// Turns -1 into the current zone, so the zone methods built on it accept -1 as well. A null result
// means there is no player or no such zone, and callers must check for it.
CPlayerZone* FindZone(int nZone)
{
    CHVPlayerCore* pPlayer = GetPlayerCore();
    if (!pPlayer)
        return nullptr;
    return pPlayer->GetZone(nZone == -1 ? pPlayer->GetCurrentZone() : nZone);
}

CCurPlaylistDB* FindCurrentPlaylist(int nZone)
{
    CPlayerZone* pZone = FindZone(nZone);
    return pZone ? pZone->GetCPLDB() : nullptr;
}

// Asks for the database on each call and keeps no pointer, so the answer follows whatever library
// GetHVDB returns at that moment.
CPlaylistsExDB* GetPlaylists()
{
    HVDB* pDatabase = GetHVDB();
    return pDatabase ? pDatabase->GetPLDB() : nullptr;
}

// Compared with the untranslated destination name in IsShareDestinationAvailable, so it must not
// be translated.
constexpr char16_t kLabelExportDestination[] = u"VO Vozover";

// The static is built on the first call, so an exporter can be registered at any point of start-up
// without depending on the order in which globals are constructed. The reference lets the setter
// and the readers share one object.
std::function<void(const CMediaInfoArray&)>& LabelExporter()
{
    static std::function<void(const CMediaInfoArray&)> s_fnExport;
    return s_fnExport;
}

// An entry's presence is what marks a target as available, so empty functions must not be stored
// here; SetShareFilesHandler erases instead.
std::map<EShareTarget, FShareFilesHandler>& ShareHandlers()
{
    static std::map<EShareTarget, FShareFilesHandler> s_handlers;
    return s_handlers;
}

SDeviceSendTo& DeviceSendTo()
{
    static SDeviceSendTo s_handlers;
    return s_handlers;
}

class CProgramSendToServices final : public ISendToServices {
public:
    CWString GetPlayingNowTerm() override { return GetProductText(kPlayingNowTermText); }
    CWString GetProgramName() override { return GetProductDisplayName(); }
    int GetDoubleClickAction() override { return GetSettingsHelper().GetInt(kDoubleClickSetting); }

    int GetCurrentZoneIndex() override
    {
        CHVPlayerCore* pPlayer = GetPlayerCore();
        return pPlayer ? pPlayer->GetCurrentZone() : -1;
    }
    bool ZoneExists(int nZone) override { return FindZone(nZone) != nullptr; }
    CWString GetZoneName(int nZone) override
    {
        CPlayerZone* pZone = FindZone(nZone);
        return pZone ? pZone->GetZoneName(false) : CWString();
    }
    // Replacing and adding take separate paths, and each uses its own part of SSendToPlay:
    // nStartKey counts only when replacing, bPlayNow only when adding.
    void PlayFiles(int nZone, const CMediaInfoArray& files, const SSendToPlay& play) override
    {
        CPlayerZone* pZone = FindZone(nZone);
        if (!pZone)
            return;
        // The start option shrinks to yes or no here, while the adding path below passes the
        // number on: an option of 2 becomes true here and stays 2 there.
        if (play.nInsertPosition == kInsertReplace) {
            PlayFilesInZone(pZone, files, kInsertReplace, false, false, play.nStartOption != 0, play.nStartKey);
            return;
        }
        LogLine(eLogGeneral, u"CProgramSendToServices::PlayFiles", u"Zone %d: adding %d files at %d", nZone,
                files.GetCount(), play.nInsertPosition);
        CPlayRequest request(files, play.nInsertPosition);
        request.StartPlayback = play.bPlayNow ? 1 : 0;
        request.AllowMixedMedia = play.nStartOption;
        pZone->PlayFiles(request);
    }
    void PlayCurrentPlaylistAt(int nZone, int nIndex) override
    {
        if (CPlayerZone* pZone = FindZone(nZone))
            (void)pZone->PlayIndex(nIndex);
    }
    void PlayAsRadio(int nZone, const CMediaInfoArray& seed) override
    {
        if (CPlayerZone* pZone = FindZone(nZone))
            pZone->StartAutomaticPlaylist(false, &seed);
    }
    // -1 also stands for a zone that does not exist or has no current playlist.
    int GetCurrentPlaylistIndex(int nZone) override
    {
        CCurPlaylistDB* pList = FindCurrentPlaylist(nZone);
        return pList ? pList->GetList().GetCurrent() : -1;
    }
    // Counts the keys that were really taken out: with five files of which three are in the list,
    // the result is 3.
    int RemoveFromCurrentPlaylist(int nZone, const CMediaInfoArray& files) override
    {
        CCurPlaylistDB* pList = FindCurrentPlaylist(nZone);
        if (!pList)
            return 0;
        int nRemoved = 0;
        for (int i = 0; i < files.GetCount(); ++i)
            nRemoved += pList->RemoveKey(files.GetKeyAt(i)) ? 1 : 0;
        // Runs once after the loop, so the list settles on a current entry when all removals are
        // done, and is left alone when nothing was removed.
        if (nRemoved > 0)
            pList->EnsureCurrent();
        LogLine(eLogGeneral, u"CProgramSendToServices::RemoveFromCurrentPlaylist", u"Zone %d: %d of %d files removed",
                nZone, nRemoved, files.GetCount());
        return nRemoved;
    }

    LRESULT SendCommand(const HVCommand& command) override { return SendHVCommand(command); }
    BOOL PostCommand(const HVCommand& command) override { return PostHVCommand(command); }
    // Goes to the main frame's window itself and not through SendHVCommand. SendMessageW returns
    // only after the frame has handled the message; without a frame the command is dropped.
    void SendToMainFrame(int nCode, intptr_t nParam) override
    {
        if (CMainFrame* pFrame = GetMainFrame())
            (void)SendMessageW(pFrame->GetSafeHwnd(), WM_HVCOMMAND, WPARAM(nCode), LPARAM(nParam));
    }
    void ShowMessage(const CWString& strText, const CWString& strCaption) override
    {
        ShowMessageBox(strText, strCaption);
    }

    bool PlaylistExists(int nPlaylistId) override
    {
        CPlaylistsExDB* pPlaylists = GetPlaylists();
        return pPlaylists && pPlaylists->GetPlaylistByID(nPlaylistId);
    }
    CWString GetPlaylistName(int nPlaylistId) override
    {
        CPlaylistsExDB* pPlaylists = GetPlaylists();
        // The counted reference keeps the playlist alive while its name is read. An unknown ID or
        // a missing database gives an empty name.
        CRefPtr<CPlaylistEx> spPlaylist = pPlaylists ? pPlaylists->GetPlaylistByID(nPlaylistId) : nullptr;
        return spPlaylist ? spPlaylist->GetName() : CWString();
    }
    int CreatePlaylist() override
    {
        CHVToolsCore* pTools = GetToolsCore();
        // dynamic_cast of a null pointer gives null, so a missing handler and a handler that does
        // not implement IPlaylistCreator end in the same branch below, as does a missing tools
        // core.
        auto* pCreator = pTools ? dynamic_cast<IPlaylistCreator*>(pTools->GetPlaylistsCommandHandler()) : nullptr;
        if (!pCreator) {
            LogSendToMissing(u"the playlists command handler's new playlist");
            return 0;
        }
        return pCreator->CreatePlaylist(PLAYLIST_KIND_PLAYLIST, nullptr, 0, true);
    }
    // Returns 0 before anything is changed when the playlist is gone. After adding, the update
    // command is sent and not posted, so it has been handed over by the time this returns.
    int AddToPlaylist(int nPlaylistId, const CMediaInfoArray& files, const CSendToInfo& /*target*/) override
    {
        CPlaylistsExDB* pPlaylists = GetPlaylists();
        if (!pPlaylists || !pPlaylists->GetPlaylistByID(nPlaylistId))
            return 0;
        pPlaylists->AddFilesToPlaylist(nPlaylistId, files, false);
        LogLine(eLogGeneral, u"SendFilesToTarget", u"%d files added to playlist %d", files.GetCount(), nPlaylistId);
        // The playlists' views and the action window's playlist pages show the new files.
        HVCommand update;
        update.code = kSendToUpdateView;
        update.param = kSendToUpdatePlaylists;
        update.target = kSendToUpdatePlaylistsTarget;
        (void)SendHVCommand(update);
        return 1;
    }

    bool HasBurner() override
    {
        CHVToolsCore* pTools = GetToolsCore();
        CBurnManager* pWriters = pTools ? pTools->GetCDWriters() : nullptr;
        // A burn manager alone is not enough: it must list at least one drive.
        return pWriters && !pWriters->GetDriveDescriptions().IsEmpty();
    }
    void SendToBurner(CTransferData& /*data*/) override { LogSendToMissing(u"the action windows' send to burner"); }
    EDeviceState GetDeviceState(const CWString& strDeviceKey) override
    {
        CHVToolsCore* pTools = GetToolsCore();
        CHHManagerMap* pDevices = pTools ? pTools->GetHandheldEngine(false) : nullptr;
        // The device managers cannot tell whether their plug-in runs yet: one that exists is taken as ready.
        return pDevices && pDevices->GetManager(strDeviceKey, false) ? EDeviceState::Ready : EDeviceState::Missing;
    }
    // The empty text for a device that is not ready is what makes ComputeDisplayName keep its
    // invalid-destination text.
    CWString GetDeviceDisplayName(const CWString& strDeviceKey) override
    {
        return GetDeviceState(strDeviceKey) == EDeviceState::Ready ? strDeviceKey : CWString();
    }
    void HandleDeviceDrop(const CWString& strDeviceKey, CTransferData& data) override
    {
        // Starts as an empty list on the current library, so the handler and the log line have a
        // valid array even when the transfer data carries no files.
        CMediaInfoArray files(GetHVDB());
        if (const CMediaInfoArray* pFiles = data.GetFiles())
            files = *pFiles;
        const auto& fnSend = GetDeviceSendTo().fnSendFiles;
        // With no device engine registered the result is 0 and the log says "refused", the same as
        // when the engine declines the files.
        const int nTaken = fnSend ? fnSend(strDeviceKey, files, data.m_nSourcePlaylistID) : 0;
        LogLine(eLogGeneral, u"SendFilesToTarget", u"%d files sent to device %s: %s", files.GetCount(), strDeviceKey,
                CWString(nTaken ? u"taken" : u"refused"));
    }

    void StartProgram(const CWString& strProgram, const std::vector<CWString>& aArguments) override
    {
        (void)StartProgramWithArguments(strProgram, aArguments);
    }
    void EditFile(const CWString& strFileName) override { (void)OpenUrl(strFileName); }
    void ExportToVozover(const CMediaInfoArray& files) override
    {
        if (LabelExporter())
            LabelExporter()(files);
        else
            LogSendToMissing(u"VO Vozover");
    }
    void ShareFiles(EShareTarget eTarget, const CMediaInfoArray& files, int nSourcePlaylistId) override
    {
        // Looked up with find because operator[] would insert an empty handler for an unknown
        // target, and IsShareDestinationAvailable would then report that target as available.
        const auto it = ShareHandlers().find(eTarget);
        if (it == ShareHandlers().end()) {
            LogSendToMissing(u"sharing");
            return;
        }
        it->second(files, nSourcePlaylistId);
    }
    void RunExternalTool(const CWString& strName, const CMediaInfoArray& files) override
    {
        CExternalToolStore store;
        // The leading :: picks the free function; without it the name would mean this method,
        // which hides it. A negative result opens the dialog for managing the tools.
        if (::RunExternalTool(store, GetProgramExternalToolLauncher(), strName, files) < 0) {
            CManageExternalToolsDlg dialog;
            (void)dialog.DoModal();
        }
    }

    // Stores the serialized text, so the source playlist and the cached name are not remembered.
    // Without a tools core nothing is stored.
    void RememberDestination(const CSendToInfo& target) override
    {
        CHVToolsCore* pTools = GetToolsCore();
        if (CMRUSendToInfo* pLast = pTools ? pTools->GetMRUSendToInfo() : nullptr)
            pLast->SetText(target.Serialize());
    }
};

} // namespace

// Registering a target again replaces its earlier handler. Erasing a target that has none does
// nothing.
void SetShareFilesHandler(EShareTarget eTarget, FShareFilesHandler fnHandler)
{
    if (fnHandler)
        ShareHandlers()[eTarget] = std::move(fnHandler);
    else
        ShareHandlers().erase(eTarget);
}

// Replaces both functions together, so a caller that wants to change one must pass the other
// again. A default-constructed SDeviceSendTo removes both.
void SetDeviceSendTo(SDeviceSendTo handlers)
{
    DeviceSendTo() = std::move(handlers);
}

// The reference points at the shared object, so it shows later registrations too. Either function
// in it may be empty and has to be tested before it is called.
const SDeviceSendTo& GetDeviceSendTo()
{
    return DeviceSendTo();
}

void SetLabelExporter(std::function<void(const CMediaInfoArray& files)> fnExport)
{
    LabelExporter() = std::move(fnExport);
}

bool IsShareDestinationAvailable(const CWString& strName)
{
    if (strName == kLabelExportDestination)
        return static_cast<bool>(LabelExporter());
    // Only a starting value: the && makes sure eTarget is looked up only after ShareTargetFromName
    // has accepted the name.
    EShareTarget eTarget = EShareTarget::Mail;
    return ShareTargetFromName(strName, eTarget) && ShareHandlers().count(eTarget) != 0;
}

// One shared object, created on the first call and kept until the program ends, so callers may
// hold on to the reference.
ISendToServices& GetProgramSendToServices()
{
    static CProgramSendToServices s_services;
    return s_services;
}
