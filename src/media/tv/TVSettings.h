#pragma once
// CTVSettings: the television's shared values under "TV Settings\Shared", read whole on
// construction and written whole by Save; the per-device keys "TV Settings\<device>" and the
// names of the tuner input types.
// Rulings:
// - Input type names are stored untranslated (channel records, settings, control properties);
//   GetTunerInputTypeName translates for display only.
// - In the per-device key name both "\" and "/" become "_", so a Linux device path
//   ("/dev/dvb/adapter0/frontend0") stays one key below "TV Settings".
// - The recording folder is a file path: its trailing separator is "/".
// Thread: any; one object belongs to one thread.

#include "core/WString.h"
#include "core/WStringArray.h"

inline constexpr char16_t kTVSettingsKey[] = u"TV Settings";
inline constexpr char16_t kTVSharedKey[] = u"TV Settings\\Shared";
inline constexpr char16_t kTVFavoritesKey[] = u"TV Settings\\Shared\\Favorite Channels";
inline constexpr int kTVSettingsVersion = 2;

enum ETunerInputType { eInputCable, eInputAntenna, eInputAuxIn, eInputATSC, eInputDVBT, eInputDVBS, eInputDVBC };

struct STVSettingsValues {
    CWString strDeviceOrder;
    int nTimeShiftingMinutes = 240;
    int nStartInTimeShifting = 1;
    int nSaveTimeShiftingOnStop = 0;
    CWString strRecordingFolder;
    int nAspectRatioMode = 0;
    CWString strFixedAspectRatio = u"16:9";
    int nClosedCaptions = 0;
    int nCropEdges = 1;
    int nCountryCode = -1;
    CWString strCountryName;
    int nUseFavoriteChannels = 0;
};

class CTVSettings : public STVSettingsValues {
public:
    CTVSettings() { Load(); }

    void Load();
    // False when the key could not be opened or written.
    [[nodiscard]] bool Save() const;

    // The seven aspect ratio texts (three modes translated, then the four fixed ratios) and the
    // text of the current setting.
    CWString GetAspectRatioChoices(CWStringArray& astrChoices) const;
    // A mode's translated name chooses that mode; any other text is a fixed ratio.
    void SetAspectRatioFromText(const CWString& strText);
};

// The translated name of a "SaveTimeShiftingOnStop" choice (0..6); empty for another value.
CWString GetSaveTimeShiftingChoiceName(int nValue);

// The user's video folder (else "Video/" of the data folder) + "Vantrel/TV Recording/".
CWString GetDefaultRecordingFolder();
// The stored (untranslated) name of an input type; empty for an unknown number.
CWString GetTunerInputTypeStoredName(int nType);
// The same, translated, for display.
CWString GetTunerInputTypeName(int nType);
// "TV Settings\<serialized name>" with "\" and "/" replaced by "_".
CWString GetTVDeviceSettingsKey(const CWString& strSerializedName);
// The configured input type name of a device: "NetworkType" (digital, default ATSC) or
// "TV Tuner Input Type" (analog, default Cable) of its key.
CWString GetConfiguredTunerInputType(const CWString& strSerializedName, bool bDigital);
// A favourite channel is a value named by its library key, holding that key.
bool SetFavoriteTVChannel(int nChannelKey, bool bOn);
bool IsFavoriteTVChannel(int nChannelKey);
// Stores the type the device reports as its configured one when none is set.
void SetDefaultTunerInputType(const CWString& strSerializedName, bool bDigital, int nType);
