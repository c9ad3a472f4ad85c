#pragma once
// The output and transition settings of playback under the settings key "Player Core", shown and
// changed by the playback options page per zone and the burning dialogs (with their own
// transition values). Of the record, playback reads only the output plug-in, the zone's sound's
// way out (playback/engine/OutputPluginChoice.h). Every value is read
// and written with the record's zone as the store's instance number; the burning variant
// uses the instance 1000.
// A stored "Output Plugin Path" that does not fit the record's 1,023 characters is refused
// (the default stays): a cut path would name another file.
// Thread: the UI thread.

#include <functional>

#include "core/WString.h"

class CSettingsKey;

inline constexpr char16_t kPlayerCoreSettingsKey[] = u"Player Core";
inline constexpr int kBurnPlaybackInstance = 1000;
inline constexpr int kOutputPluginPathUnits = 1024;

// The groups Save writes.
inline constexpr int kPlayerCoreOutputFormat = 1;
inline constexpr int kPlayerCoreOutputPlugin = 2;
inline constexpr int kPlayerCoreTransitions = 4;
inline constexpr int kPlayerCoreBuffering = 8;

// The fields with their initial values; Load and Save of the base do nothing.
class CPlayerCoreSettingsBase {
public:
    virtual ~CPlayerCoreSettingsBase() = default;
    virtual int Load() { return 1; }
    virtual int Save(int nGroups)
    {
        (void)nGroups;
        return 1;
    }

    int outputBitdepth = 0;
    int outputChannels = 0;
    int outputSampleRate = 0;
    int allowCustomOutputFormat = 0;
    int outputSurroundMode = 1;
    int outputSubwooferCutoff = 80;
    CWString outputPluginPath;
    int outputPluginIndex = 1;
    int zone = 0;
    int trimSilence = 1;
    int betweenTracksMode = 2;
    int betweenTracksMs = 4000;
    int seekMode = 3;
    int stopMode = 1;
    int secondaryBufferMinimumMs = 6000;
    int betweenTracksModeAlt = 0;
    int betweenTracksMsAlt = 100;
    int seekModeAlt = 0;
    int stopModeAlt = 3;
    int gaplessSequentialAlbumTracks = 0;
    int loadPlayerTransitions = 0;

protected:
    CPlayerCoreSettingsBase(int nZone, int nLoadPlayerTransitions);
    // After the writes: "Last Change Time" and the store's change operation, when the key
    // has changes that are not saved yet.
    void WriteChangeStamp(CSettingsKey& key) const;
};

// One zone's record.
class CPlayerCoreSettings : public CPlayerCoreSettingsBase {
public:
    explicit CPlayerCoreSettings(int nZone);
    int Load() override;
    int Save(int nGroups) override;
};

// The burning dialogs' record: three transition values of their own at instance 1000.
class CBurnPlaybackSettings : public CPlayerCoreSettingsBase {
public:
    CBurnPlaybackSettings();
    int Load() override;
    int Save(int nGroups) override;
};

// The store's change operation: told the stored name of "Suppress Silence" after a save that
// changed something. Default: nothing. Gives the previous one.
using CPlayerCoreChangeHandler = std::function<void(const CWString& strStoredName)>;
CPlayerCoreChangeHandler SetPlayerCoreChangeHandler(CPlayerCoreChangeHandler fnHandler);
