/*
 * Moves the output and transition values of playback between a plain record and the settings
 * store, using the record's zone as the instance. Loading a zone's record layers three sources:
 * the field initialisers, then the product's features and options, then the stored values, which
 * win because a read takes the field's present value as its default. Saving writes the chosen
 * groups and then stamps the key, which also tells one process-wide handler about the change. The
 * burning variant starts from fixed values on every load and stores three transition values.
 */
#include "playback/zones/PlayerCoreSettings.h"

#include "platform/base/Time.h"
#include "playback/engine/OutputPluginChoice.h"
#include "playback/zones/ZoneServices.h"
#include "system/settings/SettingsKey.h"

namespace {

constexpr int kCoreSettingsCrossfadeOption = 107;
constexpr int kCoreSettingsGaplessOption = 108;
constexpr int kCoreSettingsTrimSilenceOption = 140;
constexpr int kCoreSettingsCrossfadeMode = 0;
constexpr int kCoreSettingsGaplessMode = 3;

// Built on first use, so a handler can be set even while other files' statics are still being
// constructed. There is no lock: setting and calling it belong to the same thread.
CPlayerCoreChangeHandler& CoreSettingsChangeHandler()
{
    static CPlayerCoreChangeHandler s_fnHandler;
    return s_fnHandler;
}

// The field's present value goes in as the default, so whatever was assigned before the read
// stands where nothing is stored.
void CoreSettingsRead(const CSettingsKey& key, const char16_t* pszName, int& nField, int nInstance)
{
    nField = key.ReadInt(pszName, nField, 0, nInstance);
}

int64_t CoreSettingsUnixSeconds()
{
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // FILETIME counts units of 100 ns from 1601. Taking off the Unix epoch first and then dividing
    // by 10,000,000 gives whole seconds: 25,000,000 units after the epoch become 2.
    return static_cast<int64_t>((FileTimeToUInt64(now) - kFileTimeUnixEpoch) / 10000000ULL);
}

} // namespace

CPlayerCoreChangeHandler SetPlayerCoreChangeHandler(CPlayerCoreChangeHandler fnHandler)
{
    // Moved out before the new one goes in, so a caller can restore or chain the previous handler.
    // An empty handler turns the notification off.
    CPlayerCoreChangeHandler fnPrevious = std::move(CoreSettingsChangeHandler());
    CoreSettingsChangeHandler() = std::move(fnHandler);
    return fnPrevious;
}

// The zone is stored before the derived constructors call Load, which reads with it.
CPlayerCoreSettingsBase::CPlayerCoreSettingsBase(int nZone, int nLoadPlayerTransitions)
    : outputPluginPath(GetDefaultOutputPluginPath()), zone(nZone), loadPlayerTransitions(nLoadPlayerTransitions)
{
}

void CPlayerCoreSettingsBase::WriteChangeStamp(CSettingsKey& key) const
{
    // Asked before the stamp is written, so the stamp's own write can't count as a change. The
    // value writes must therefore come before this call.
    if (!key.HasUnsavedChanges())
        return;
    key.WriteInt64(key.GetStoredName(u"Last Change Time", zone), CoreSettingsUnixSeconds());
    // The test keeps an empty std::function from being called, which would throw. The name passed
    // is the same whichever group was saved.
    if (const CPlayerCoreChangeHandler& fnHandler = CoreSettingsChangeHandler())
        fnHandler(key.GetStoredName(u"Suppress Silence", zone));
}

CPlayerCoreSettings::CPlayerCoreSettings(int nZone) : CPlayerCoreSettingsBase(nZone, 0)
{
    CPlayerCoreSettings::Load();
}

int CPlayerCoreSettings::Load()
{
    CSettingsKey key;
    // Without the key the product defaults below are skipped too. The result is 1 on this path as
    // well, so it tells the caller nothing.
    if (!OpenSettingsKey(kPlayerCoreSettingsKey, key))
        return 1;
    const SPlayerZoneServices& services = GetPlayerZoneServices();
    // Later assignments win: with this feature and the crossfade option the mode is 0 but the 1000
    // ms stay, and with both options on the gapless mode 3 replaces crossfade's 0.
    if (services.fnGetProductDefinitionValue(u"/*/SpecialFeatures/OrvelleStyle", 0) != 0) {
        betweenTracksMode = 2;
        betweenTracksMs = 1000;
    }
    if (services.fnGetProductOption(kCoreSettingsCrossfadeOption))
        betweenTracksMode = kCoreSettingsCrossfadeMode;
    if (services.fnGetProductOption(kCoreSettingsGaplessOption))
        betweenTracksMode = kCoreSettingsGaplessMode;
    // Replaces the initial 1: without the option, trimming starts switched off for a zone.
    trimSilence = services.fnGetProductOption(kCoreSettingsTrimSilenceOption) ? 1 : 0;
    gaplessSequentialAlbumTracks = 1;

    CoreSettingsRead(key, u"Allow Custom Output Format", allowCustomOutputFormat, zone);
    CoreSettingsRead(key, u"Output Bitdepth", outputBitdepth, zone);
    CoreSettingsRead(key, u"Output Channels", outputChannels, zone);
    CoreSettingsRead(key, u"Output Sample Rate", outputSampleRate, zone);
    CoreSettingsRead(key, u"Output Surround Mode", outputSurroundMode, zone);
    CoreSettingsRead(key, u"Output Surround Subwoofer Cutoff", outputSubwooferCutoff, zone);
    CoreSettingsRead(key, u"Output Plugin Index", outputPluginIndex, zone);
    // Read into a local first, so a refused path leaves the field untouched.
    const CWString strPath = key.ReadString(u"Output Plugin Path", outputPluginPath, 0, zone);
    if (strPath.GetLength() < kOutputPluginPathUnits)
        outputPluginPath = strPath;
    CoreSettingsRead(key, u"Between Tracks Mode", betweenTracksMode, zone);
    CoreSettingsRead(key, u"Between Tracks MS", betweenTracksMs, zone);
    CoreSettingsRead(key, u"Seek Mode", seekMode, zone);
    CoreSettingsRead(key, u"Stop Mode", stopMode, zone);
    CoreSettingsRead(key, u"Between Tracks Mode (alternate)", betweenTracksModeAlt, zone);
    CoreSettingsRead(key, u"Between Tracks MS (alternate)", betweenTracksMsAlt, zone);
    CoreSettingsRead(key, u"Seek Mode (alternate)", seekModeAlt, zone);
    CoreSettingsRead(key, u"Stop Mode (alternate)", stopModeAlt, zone);
    CoreSettingsRead(key, u"Secondary Buffer Minimum MS", secondaryBufferMinimumMs, zone);
    CoreSettingsRead(key, u"Trim Silence", trimSilence, zone);
    CoreSettingsRead(key, u"Gapless Sequential Album Tracks", gaplessSequentialAlbumTracks, zone);
    return 1;
}

// nGroups is a bit mask: 5 writes the output format and the transitions. Groups left out keep
// their stored values, even where the fields differ by now.
int CPlayerCoreSettings::Save(int nGroups)
{
    CSettingsKey key;
    if (!OpenSettingsKey(kPlayerCoreSettingsKey, key, kSettingsCreate))
        return 1;
    if (nGroups & kPlayerCoreOutputFormat) {
        key.WriteInt(u"Allow Custom Output Format", allowCustomOutputFormat, 0, zone);
        key.WriteInt(u"Output Bitdepth", outputBitdepth, 0, zone);
        key.WriteInt(u"Output Channels", outputChannels, 0, zone);
        key.WriteInt(u"Output Sample Rate", outputSampleRate, 0, zone);
        key.WriteInt(u"Output Surround Mode", outputSurroundMode, 0, zone);
        key.WriteInt(u"Output Surround Subwoofer Cutoff", outputSubwooferCutoff, 0, zone);
    }
    if (nGroups & kPlayerCoreOutputPlugin) {
        key.WriteInt(u"Output Plugin Index", outputPluginIndex, 0, zone);
        key.WriteString(u"Output Plugin Path", outputPluginPath, 0, zone);
    }
    if (nGroups & kPlayerCoreTransitions) {
        key.WriteInt(u"Between Tracks Mode", betweenTracksMode, 0, zone);
        key.WriteInt(u"Between Tracks MS", betweenTracksMs, 0, zone);
        key.WriteInt(u"Seek Mode", seekMode, 0, zone);
        key.WriteInt(u"Stop Mode", stopMode, 0, zone);
        key.WriteInt(u"Between Tracks Mode (alternate)", betweenTracksModeAlt, 0, zone);
        key.WriteInt(u"Between Tracks MS (alternate)", betweenTracksMsAlt, 0, zone);
        key.WriteInt(u"Seek Mode (alternate)", seekModeAlt, 0, zone);
        key.WriteInt(u"Stop Mode (alternate)", stopModeAlt, 0, zone);
    }
    if (nGroups & kPlayerCoreBuffering) {
        key.WriteInt(u"Secondary Buffer Minimum MS", secondaryBufferMinimumMs, 0, zone);
        key.WriteInt(u"Trim Silence", trimSilence, 0, zone);
        key.WriteInt(u"Gapless Sequential Album Tracks", gaplessSequentialAlbumTracks, 0, zone);
    }
    WriteChangeStamp(key);
    return 1;
}

CBurnPlaybackSettings::CBurnPlaybackSettings() : CPlayerCoreSettingsBase(kBurnPlaybackInstance, 1)
{
    CBurnPlaybackSettings::Load();
}

int CBurnPlaybackSettings::Load()
{
    // Fixed values are set again on each load, so edits left in the record don't become the
    // defaults of the reads below.
    outputPluginPath.Empty();
    zone = kBurnPlaybackInstance;
    trimSilence = 0;
    betweenTracksMode = 3;
    betweenTracksMs = 0;
    // With the flag at 0 the record keeps these fixed values and the store isn't opened. The
    // constructor passes 1.
    if (!loadPlayerTransitions)
        return 1;
    CSettingsKey key;
    if (!OpenSettingsKey(kPlayerCoreSettingsKey, key))
        return 1;
    CoreSettingsRead(key, u"Between Tracks Mode", betweenTracksMode, zone);
    CoreSettingsRead(key, u"Between Tracks MS", betweenTracksMs, zone);
    CoreSettingsRead(key, u"Trim Silence", trimSilence, zone);
    return 1;
}

// The groups are ignored: the three values are written together on every save.
int CBurnPlaybackSettings::Save(int nGroups)
{
    (void)nGroups;
    CSettingsKey key;
    if (!OpenSettingsKey(kPlayerCoreSettingsKey, key, kSettingsCreate))
        return 1;
    key.WriteInt(u"Between Tracks Mode", betweenTracksMode, 0, zone);
    key.WriteInt(u"Between Tracks MS", betweenTracksMs, 0, zone);
    key.WriteInt(u"Trim Silence", trimSilence, 0, zone);
    WriteChangeStamp(key);
    return 1;
}
