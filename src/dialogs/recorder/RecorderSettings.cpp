/*
 * Keeps the recorder's choices in memory and moves them to and from the preferences key, next to
 * the device and source lists those choices index into. Construction fills the devices, loads the
 * stored values and then builds the sources, which depend on the chosen device. After a change of
 * nDevice the caller must run RebuildSources and check nSource itself. The encoder settings are a
 * separate read-only snapshot from another key.
 */
#include "dialogs/recorder/RecorderSettings.h"

#include <algorithm>

#include "dialogs/recorder/RecordingMixer.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Translation.h"

namespace {

constexpr char16_t kMinimumGap[] = u"Recorder - Minimum Gap MS";
// Despite its name, this entry holds nMaximumGapLevel, a loudness limit of 0..100 percent and not
// a time.
constexpr char16_t kMaximumGap[] = u"Recorder - Maximum Gap MS";
constexpr char16_t kSplitTracks[] = u"Recorder - Split Tracks";
constexpr char16_t kTrimGapSilence[] = u"Recorder - Trim Gap Silence";
constexpr char16_t kWaitForSound[] = u"Recorder - Wait For Sound";
constexpr char16_t kEnableMaximumLength[] = u"Recorder - Enable Maximum Track Length";
constexpr char16_t kMaximumTrackMinutes[] = u"Recorder - Maximum Track Minutes";
constexpr char16_t kMinimumTrackMs[] = u"Recorder - Minimum Track MS";
constexpr char16_t kVolume[] = u"Recorder - Volume";
constexpr char16_t kDevice[] = u"Recorder - Device";
constexpr char16_t kSource[] = u"Recorder - Source";

} // namespace

// The order matters: a stored index can be checked once its list exists, and the source list needs
// the final nDevice. A stored device 3 with two devices present becomes 1, the last one. The
// placeholder device keeps the list from being empty, so that correction cannot produce -1.
CRecorderSettings::CRecorderSettings()
{
    CRecordingMixer mixer;
    (void)mixer.EnumerateDevices();
    for (const WaveInDeviceInfo& device : mixer.GetDevices())
        aDevices.push_back({device.name, device.waveInId, device.mixerId});
    // Without a mixer backend the capture source is the desktop's default input (or the
    // simulated device).
    if (aDevices.empty())
        aDevices.push_back({Translate(u"Default recording device"), -1, 0});
    LoadSettings();
    if (nDevice >= int(aDevices.size()))
        nDevice = int(aDevices.size()) - 1;
    RebuildSources();
    if (nSource < 0 || nSource >= int(aSources.size()))
        nSource = 0;
}

// Positions depend on which lines the mixer has: with a microphone alone, 0 is "Microphone" and 1
// is "Mixer". The closing "Mixer" entry is added even when the mixer cannot be opened, so the list
// is not empty afterwards, which GetSource relies on.
void CRecorderSettings::RebuildSources()
{
    aSources.clear();
    const int nMixerId = nDevice >= 0 && nDevice < int(aDevices.size()) ? aDevices[size_t(nDevice)].nMixerId : 0;
    CRecordingMixer mixer;
    int nCount = 0;
    if (mixer.OpenMixer(nMixerId, nCount)) {
        int nType = 0;
        CWString strLine;
        if (mixer.FindLineInLine(nType, strLine))
            aSources.push_back({nType, strLine, u"Line-In"});
        if (mixer.FindMicrophoneLine(nType, strLine))
            aSources.push_back({nType, strLine, u"Microphone"});
        if (mixer.FindCDLine(nType, strLine))
            aSources.push_back({nType, strLine, u"CD Audio"});
        mixer.CloseMixer();
    }
    // "Mixer": record whatever the mixer is set to.
    aSources.push_back({kMixerSourceType, CWString(), u"Mixer"});
}

int CRecorderSettings::GetMixerId() const
{
    return nDevice >= 0 && nDevice < int(aDevices.size()) ? aDevices[size_t(nDevice)].nMixerId : 0;
}

// The fallbacks equal the member defaults in the class. Values are taken as stored, without range
// checks; the constructor corrects the indexes, and SaveSettings limits the numbers.
void CRecorderSettings::LoadSettings()
{
    CSettingsKey key;
    (void)key.Open(kPreferencesKeyName);
    nMinimumGapMs = key.ReadInt(kMinimumGap, 2200);
    nMaximumGapLevel = key.ReadInt(kMaximumGap, 7);
    bSplitTracks = key.ReadInt(kSplitTracks, 1) != 0;
    bTrimGapSilence = key.ReadInt(kTrimGapSilence, 1) != 0;
    bWaitForSound = key.ReadInt(kWaitForSound, 0) != 0;
    bEnableMaximumLength = key.ReadInt(kEnableMaximumLength, 0) != 0;
    nMaximumTrackMinutes = key.ReadInt(kMaximumTrackMinutes, 90);
    nMinimumTrackMs = key.ReadInt(kMinimumTrackMs, 4000);
    nVolume = key.ReadInt(kVolume, 0x8000);
    nDevice = key.ReadInt(kDevice, 0);
    nSource = key.ReadInt(kSource, 0);
}

// Limits the numbers again, so values set without the Options page are covered too. Device and
// source are stored as list positions, not names. If the key cannot be opened, nothing is written
// and the caller is not told.
void CRecorderSettings::SaveSettings() const
{
    CSettingsKey key;
    if (!key.Open(kPreferencesKeyName, kSettingsCreate))
        return;
    (void)key.WriteInt(kMinimumGap, std::clamp(nMinimumGapMs, 0, 3000000));
    (void)key.WriteInt(kMaximumGap, std::clamp(nMaximumGapLevel, 0, 100));
    (void)key.WriteInt(kSplitTracks, bSplitTracks ? 1 : 0);
    (void)key.WriteInt(kTrimGapSilence, bTrimGapSilence ? 1 : 0);
    (void)key.WriteInt(kWaitForSound, bWaitForSound ? 1 : 0);
    (void)key.WriteInt(kEnableMaximumLength, bEnableMaximumLength ? 1 : 0);
    (void)key.WriteInt(kMaximumTrackMinutes, std::max(nMaximumTrackMinutes, 0));
    (void)key.WriteInt(kMinimumTrackMs, std::min(nMinimumTrackMs, 3000000));
    (void)key.WriteInt(kVolume, std::clamp(nVolume, 0, 65535));
    (void)key.WriteInt(kDevice, nDevice);
    (void)key.WriteInt(kSource, nSource);
}

// An index outside the list gives the first source. The reference is valid until RebuildSources
// clears the list.
const SRecordingSource& CRecorderSettings::GetSource() const
{
    return aSources[size_t(nSource >= 0 && nSource < int(aSources.size()) ? nSource : 0)];
}

// A result of -1 comes from the constructor's placeholder device, not from a bad index.
int CRecorderSettings::GetWaveInId() const
{
    return nDevice >= 0 && nDevice < int(aDevices.size()) ? aDevices[size_t(nDevice)].nWaveInId : 0;
}

CWString CRecorderSettings::GetDeviceName() const
{
    return nDevice >= 0 && nDevice < int(aDevices.size()) ? aDevices[size_t(nDevice)].strName : CWString();
}

// If the key cannot be opened, the struct's own defaults are returned: no encoder name,
// normalization off at level 95, and wave files deleted.
SRecordingEncoderSettings SRecordingEncoderSettings::Load()
{
    SRecordingEncoderSettings settings;
    CSettingsKey key;
    if (!key.Open(u"Recording"))
        return settings;
    settings.strEncoder = key.ReadString(u"Encoder Name");
    settings.bNormalize = key.ReadInt(u"Encoder Enable Normalization", 0) != 0;
    settings.nNormalizeLevel = key.ReadInt(u"Encoder Normalization Level", 95);
    settings.bDeleteWaveFiles = key.ReadInt(u"Delete Wave Files", 1) != 0;
    return settings;
}
