/*
 * Keeps the one table of functions through which player zones reach the rest of the program. A set
 * of defaults is built first, the core's filler then overrides some of them, and installed or
 * added functions replace entries one by one when they are not empty. The table is a
 * function-local static made at its first use, so no explicit set-up call has to come first. The
 * source of preferred elements is held apart from the table and has its own setter.
 */
#include "playback/zones/ZoneServices.h"

#include "library/storage/MediaFile.h"
#include "playback/engine/PlaybackEngineFactory.h"
#include "playback/zones/NowPlayingSharedMemory.h"
#include "playback/zones/PlaybackUsage.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "system/commands/HVCommand.h"
#include "system/modules/IPlaybackEngine.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"

namespace {

constexpr int kLongUrlServiceProductString = 25;

using FZoneServicesFill = void (*)(SPlayerZoneServices&);

// Holds the core's filler outside the table, so replacing or resetting the services does not lose
// it. Null means that no core has registered one.
FZoneServicesFill& CoreDefaultsFiller()
{
    static FZoneServicesFill s_pfnFill = nullptr;
    return s_pfnFill;
}

// Gives every member a callable function, so zones can call a service without testing it first. A
// member added to the struct needs a default here, because calling an empty std::function throws.
SPlayerZoneServices MakeDefaultZoneServices()
{
    SPlayerZoneServices services;
    services.fnCreateEngine = CreateVXPlaybackEngine;
    services.fnPostCommand = [](int nCode, intptr_t nParam) { return PostHVCommandArgs(nCode, nParam); };
    services.fnSendCommand = [](int nCode, intptr_t nParam, int nAskFirst) {
        return SendHVCommandArgs(nCode, nParam, -1, nullptr, nAskFirst);
    };
    services.fnGetUIMode = [] { return 0; };
    services.fnSetUIMode = [](int, int) {};
    // -1 rather than 0, so that a missing view can be told from a view without files.
    services.fnGetViewFileCount = [] { return -1; };
    services.fnGetViewFiles = [](CMediaInfoArray&) {};
    services.fnIsMediaModeView = [] { return false; };
    services.fnGetCurrentFileList = [](CMediaInfoArray&) {};
    // Returns as declined and leaves the caller's flag untouched.
    services.fnAskAutomaticPlaylist = [](bool&) { return false; };
    services.fnShowPlayingNowView = [] {};
    services.fnJumpOnPlay = JumpOnPlay;
    // The core's flavor answers these once it is made (SetZoneServiceCoreDefaults).
    services.fnGetNothingPlayedText = [](CMediaFile*) { return CWString(); };
    services.fnGetPlayFailedText = [](const CWString&) { return CWString(); };
    services.fnPlayCurrentOnEmptyRequest = [] { return false; };
    services.fnShowNowPlayingExtras = [] { return false; };
    services.fnOnCoverArtShown = [](CPlayerZone*) {};
    services.fnIsZoneDisplayShown = [](int) { return false; };
    services.fnRunExternalProgram = RunExternalProgram;
    services.fnIsExternalProgramFile = IsExternalProgramFile;
    services.fnStartUsage = StartUsage;
    services.fnFinishUsage = FinishUsage;
    // The product string is looked up at each call, so building the defaults does not read it.
    services.fnResolveLongUrl = [](const CWString& strUrl) {
        return ResolveLongUrl(strUrl, GetProductString(kLongUrlServiceProductString));
    };
    services.fnGetStoreStream = [](CMediaFile*, CWString&, CWString&, CWString&) { return false; };
    services.fnAcquireStoreLicence = [](CMediaFile*) { return false; };
    services.fnGetLibraryServerConversion = [](const CWString&, CWString&) { return CWString(); };
    services.fnGetLastPlayedTVChannel = [] { return CWString(); };
    services.fnIsFavoriteTVChannel = [](int) { return false; };
    // True, because without a download queue there is nothing a file would have to wait for.
    services.fnIsFilePlayable = [](int) { return true; };
    // Writes the zone's own block first and then the process-wide one, which is null unless
    // bProcessWide is set and a core exists. A new owner forces a full write of the process block
    // only: with bFull false and bNewOwner true, the zone's block gets a partial write and the
    // process block a full one. The zone must not be null.
    services.fnWriteSharedMemory = [](CPlayerZone* pZone, bool bFull, bool bProcessWide) {
        WriteSharedMemory(pZone->GetNowPlaying(), bFull, pZone->GetSharedMemory());
        CHVPlayerCore* pCore = bProcessWide ? GetPlayerCore() : nullptr;
        bool bNewOwner = false;
        CSharedMemory* pProcessBlock = pCore ? pCore->GetProcessSharedMemory(&bNewOwner) : nullptr;
        WriteSharedMemory(pZone->GetNowPlaying(), bFull || bNewOwner, pProcessBlock);
    };
    services.fnShowMessage = [](const CWString& strText, const CWString& strCaption) {
        ShowMessageBox(strText, strCaption);
    };
    services.fnAskQuestion = [](const CWString& strText, const CWString& strCaption, int nButtons, int nDefault) {
        return AskMessageBox(strText, strCaption, nButtons, nDefault);
    };
    services.fnGetDiscTracks = [](const CWString&, CMediaInfoArray&) {};
    services.fnRunInterfaceCommand = [](CPlayerZone*, int, intptr_t) { return false; };
    services.fnGetProductOption = [](int nOption) { return GetProductOption(nOption); };
    services.fnGetProductDefinitionValue = [](const CWString& strPath, int nDefault) {
        return GetProductDefinitionValue(strPath, nDefault);
    };
    services.fnRefreshFrameTitle = [] {};
    // The core's router takes the zone's window, for the notices of the 34000 block.
    services.fnRegisterWindow = [](HWND) {};
    services.fnUnregisterWindow = [](HWND) {};
    // Comes last so that the core's functions win over the placeholders set above.
    if (void (*pfnFill)(SPlayerZoneServices&) = CoreDefaultsFiller())
        pfnFill(services);
    return services;
}

// The same object lives for the whole run and is only assigned to, so references from
// GetPlayerZoneServices remain valid when services change.
SPlayerZoneServices& ZoneServicesInstance()
{
    static SPlayerZoneServices s_services = MakeDefaultZoneServices();
    return s_services;
}

// Moves the source over the target only when it holds a function; an empty source leaves the
// target as it was. It is a template because the services differ in signature.
template <typename TFunction>
void KeepZoneServiceDefault(TFunction& fnTarget, TFunction& fnSource)
{
    if (fnSource)
        fnTarget = std::move(fnSource);
}

FPreferredElements& PreferredElementsSource()
{
    static FPreferredElements s_fnSource;
    return s_fnSource;
}

// Works member by member, so a service missing from this list would be dropped silently by both
// Install and Add. The functions are moved out of the second argument, which should not be used
// afterwards.
void MergeZoneServices(SPlayerZoneServices& merged, SPlayerZoneServices& services)
{
    KeepZoneServiceDefault(merged.fnCreateEngine, services.fnCreateEngine);
    KeepZoneServiceDefault(merged.fnPostCommand, services.fnPostCommand);
    KeepZoneServiceDefault(merged.fnSendCommand, services.fnSendCommand);
    KeepZoneServiceDefault(merged.fnGetUIMode, services.fnGetUIMode);
    KeepZoneServiceDefault(merged.fnSetUIMode, services.fnSetUIMode);
    KeepZoneServiceDefault(merged.fnGetViewFileCount, services.fnGetViewFileCount);
    KeepZoneServiceDefault(merged.fnGetViewFiles, services.fnGetViewFiles);
    KeepZoneServiceDefault(merged.fnIsMediaModeView, services.fnIsMediaModeView);
    KeepZoneServiceDefault(merged.fnGetCurrentFileList, services.fnGetCurrentFileList);
    KeepZoneServiceDefault(merged.fnAskAutomaticPlaylist, services.fnAskAutomaticPlaylist);
    KeepZoneServiceDefault(merged.fnShowPlayingNowView, services.fnShowPlayingNowView);
    KeepZoneServiceDefault(merged.fnJumpOnPlay, services.fnJumpOnPlay);
    KeepZoneServiceDefault(merged.fnGetNothingPlayedText, services.fnGetNothingPlayedText);
    KeepZoneServiceDefault(merged.fnGetPlayFailedText, services.fnGetPlayFailedText);
    KeepZoneServiceDefault(merged.fnPlayCurrentOnEmptyRequest, services.fnPlayCurrentOnEmptyRequest);
    KeepZoneServiceDefault(merged.fnShowNowPlayingExtras, services.fnShowNowPlayingExtras);
    KeepZoneServiceDefault(merged.fnOnCoverArtShown, services.fnOnCoverArtShown);
    KeepZoneServiceDefault(merged.fnIsZoneDisplayShown, services.fnIsZoneDisplayShown);
    KeepZoneServiceDefault(merged.fnRunExternalProgram, services.fnRunExternalProgram);
    KeepZoneServiceDefault(merged.fnIsExternalProgramFile, services.fnIsExternalProgramFile);
    KeepZoneServiceDefault(merged.fnStartUsage, services.fnStartUsage);
    KeepZoneServiceDefault(merged.fnFinishUsage, services.fnFinishUsage);
    KeepZoneServiceDefault(merged.fnResolveLongUrl, services.fnResolveLongUrl);
    KeepZoneServiceDefault(merged.fnGetStoreStream, services.fnGetStoreStream);
    KeepZoneServiceDefault(merged.fnAcquireStoreLicence, services.fnAcquireStoreLicence);
    KeepZoneServiceDefault(merged.fnGetLibraryServerConversion, services.fnGetLibraryServerConversion);
    KeepZoneServiceDefault(merged.fnGetLastPlayedTVChannel, services.fnGetLastPlayedTVChannel);
    KeepZoneServiceDefault(merged.fnIsFavoriteTVChannel, services.fnIsFavoriteTVChannel);
    KeepZoneServiceDefault(merged.fnIsFilePlayable, services.fnIsFilePlayable);
    KeepZoneServiceDefault(merged.fnWriteSharedMemory, services.fnWriteSharedMemory);
    KeepZoneServiceDefault(merged.fnShowMessage, services.fnShowMessage);
    KeepZoneServiceDefault(merged.fnAskQuestion, services.fnAskQuestion);
    KeepZoneServiceDefault(merged.fnGetDiscTracks, services.fnGetDiscTracks);
    KeepZoneServiceDefault(merged.fnRunInterfaceCommand, services.fnRunInterfaceCommand);
    KeepZoneServiceDefault(merged.fnGetProductOption, services.fnGetProductOption);
    KeepZoneServiceDefault(merged.fnGetProductDefinitionValue, services.fnGetProductDefinitionValue);
    KeepZoneServiceDefault(merged.fnRefreshFrameTitle, services.fnRefreshFrameTitle);
    KeepZoneServiceDefault(merged.fnRegisterWindow, services.fnRegisterWindow);
    KeepZoneServiceDefault(merged.fnUnregisterWindow, services.fnUnregisterWindow);
}

} // namespace

// An empty function removes the source again. Installing or resetting the services does not affect
// it.
void SetPreferredElementsSource(FPreferredElements fnSource)
{
    PreferredElementsSource() = std::move(fnSource);
}

// The source's answer is passed on unchanged, so an empty text stays distinct from no value.
std::optional<CWString> GetPreferredElements(const CFileName& fileName, const CWString& strFileType, int nZone)
{
    const FPreferredElements& fnSource = PreferredElementsSource();
    return fnSource ? fnSource(fileName, strFileType, nZone) : std::nullopt;
}

// Starts from fresh defaults, so anything that AddPlayerZoneServices contributed earlier is lost;
// parts that add their own services must do so after this call. The core's functions return
// through its filler.
void InstallPlayerZoneServices(SPlayerZoneServices services)
{
    SPlayerZoneServices merged = MakeDefaultZoneServices();
    MergeZoneServices(merged, services);
    ZoneServicesInstance() = std::move(merged);
}

// Merges into the live table, so when two parts supply the same service the later one wins.
void AddPlayerZoneServices(SPlayerZoneServices services)
{
    MergeZoneServices(ZoneServicesInstance(), services);
}

void SetZoneServiceCoreDefaults(void (*pfnFill)(SPlayerZoneServices& services))
{
    // Stored before the table is touched. If this call is the first use of the table, building it
    // already runs the filler and the line below runs it again, so a filler must bear being
    // repeated. It must also work on its argument alone: calling GetPlayerZoneServices while the
    // static is still being built would re-enter its initialisation. Entries it sets replace
    // installed ones, and passing null leaves the current table as it is.
    CoreDefaultsFiller() = pfnFill;
    if (pfnFill)
        pfnFill(ZoneServicesInstance());
}

// Drops installed and added services but keeps the core's filler, which runs again on the new
// defaults.
void ResetPlayerZoneServices()
{
    ZoneServicesInstance() = MakeDefaultZoneServices();
}

// Returns the live table, not a snapshot: a later install, add or reset shows through a reference
// that was kept.
const SPlayerZoneServices& GetPlayerZoneServices()
{
    return ZoneServicesInstance();
}
