/*
 * Keeps the television's shared values in the settings store, converts the aspect ratio to and
 * from its display text, and handles favourite channels and per-device input types. Load and Save
 * work on one key and must agree on its value names and version, because Load clears a key whose
 * version differs. Modes, save choices and input types are stored as indexes into the tables
 * below, so the order of those tables is part of the stored format.
 */
#include "media/tv/TVSettings.h"

#include <iterator>

#include "system/folders/Folders.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Translation.h"

namespace {

// Indexed by ETunerInputType, and device keys store that number: 3 is eInputATSC and gives "ATSC".
// A new type goes at the end of both, or numbers already stored would name another type.
constexpr const char16_t* kInputTypeNames[] = {u"Cable", u"Antenna", u"AuxIn", u"ATSC", u"DVB-T", u"DVB-S", u"DVB-C"};
constexpr const char16_t* kAspectRatioModes[] = {u"Source Aspect Ratio", u"Stretch", u"Crop"};
constexpr const char16_t* kFixedAspectRatios[] = {u"4:3", u"16:9", u"44:30", u"11:9"};
constexpr const char16_t* kSaveTimeShiftingChoices[] = {
    u"Do not save",           u"Always save", u"Save when worth saving", u"Always ask",
    u"Ask when worth saving", u"Always warn", u"Warn when worth saving"};
// One past the last index of kAspectRatioModes, so it is the loop bound, the index limit and the
// mode of a fixed ratio. Another mode in the table needs this raised, which changes what a stored
// 3 means.
constexpr int kFixedAspectRatioMode = 3;

} // namespace

CWString GetDefaultRecordingFolder()
{
    CWString strVideos = GetMyVideosFolder();
    if (strVideos.IsEmpty())
        strVideos = GetApplicationDataFolder() + u"Video/";
    return strVideos + u"Vantrel/TV Recording/";
}

void CTVSettings::Load()
{
    // The defaults come back first, so a repeated Load keeps nothing from before and the reads
    // below can pass the member itself as the default.
    static_cast<STVSettingsValues&>(*this) = STVSettingsValues();
    CSettingsKey key;
    if (key.Open(kTVSharedKey)) {
        // A key without a version reads as 0 and is cleared like one of another version. With the
        // values gone, the reads below keep the defaults; Save, not Load, stores the current
        // version.
        if (key.ReadInt(u"Version", 0) != kTVSettingsVersion)
            (void)key.RemoveAllValues();
        strDeviceOrder = key.ReadString(u"Devices - Order", strDeviceOrder);
        nTimeShiftingMinutes = key.ReadInt(u"Time-Shifting - Duration (Minutes)", nTimeShiftingMinutes);
        nStartInTimeShifting = key.ReadInt(u"Time-Shifting - Start In Time-Shifting", nStartInTimeShifting);
        nSaveTimeShiftingOnStop = key.ReadInt(u"SaveTimeShiftingOnStop", nSaveTimeShiftingOnStop);
        strRecordingFolder = key.ReadString(u"Recording - Base Path");
        nAspectRatioMode = key.ReadInt(u"Display - Aspect Ratio Mode", nAspectRatioMode);
        strFixedAspectRatio = key.ReadString(u"Display - Fixed Aspect Ratio", strFixedAspectRatio);
        nClosedCaptions = key.ReadInt(u"Display - Closed Captions", nClosedCaptions);
        nCropEdges = key.ReadInt(u"Display - Crop Edges", nCropEdges);
        nCountryCode = key.ReadInt(u"Country Code", nCountryCode);
        strCountryName = key.ReadString(u"Country Name", strCountryName);
        nUseFavoriteChannels = key.ReadInt(u"Use Favorite Channels", nUseFavoriteChannels);
    }
    if (strRecordingFolder.IsEmpty())
        strRecordingFolder = GetDefaultRecordingFolder();
}

bool CTVSettings::Save() const
{
    CSettingsKey key;
    if (!key.Open(kTVSharedKey, kSettingsCreate))
        return false;
    // Save is const, so the trailing separator goes on a copy: "/rec" is stored as "/rec/" while
    // the member keeps "/rec". An empty folder is stored empty, and the next Load replaces it with
    // the default.
    CWString strFolder = strRecordingFolder;
    if (!strFolder.IsEmpty() && strFolder[strFolder.GetLength() - 1] != u'/')
        strFolder += u"/";
    bool bWritten = key.WriteInt(u"Version", kTVSettingsVersion);
    // The write stands before "&& bWritten" so that it runs even after an earlier one failed; the
    // other way round, the first failure would skip the rest.
    bWritten = key.WriteString(u"Devices - Order", strDeviceOrder) && bWritten;
    bWritten = key.WriteInt(u"Time-Shifting - Duration (Minutes)", nTimeShiftingMinutes) && bWritten;
    bWritten = key.WriteInt(u"Time-Shifting - Start In Time-Shifting", nStartInTimeShifting) && bWritten;
    bWritten = key.WriteInt(u"SaveTimeShiftingOnStop", nSaveTimeShiftingOnStop) && bWritten;
    bWritten = key.WriteString(u"Recording - Base Path", strFolder) && bWritten;
    bWritten = key.WriteInt(u"Display - Aspect Ratio Mode", nAspectRatioMode) && bWritten;
    bWritten = key.WriteString(u"Display - Fixed Aspect Ratio", strFixedAspectRatio) && bWritten;
    bWritten = key.WriteInt(u"Display - Closed Captions", nClosedCaptions) && bWritten;
    bWritten = key.WriteInt(u"Display - Crop Edges", nCropEdges) && bWritten;
    // An unset country name (empty) or code (below 0) is not written, so a value already in the
    // key stays there.
    if (!strCountryName.IsEmpty())
        bWritten = key.WriteString(u"Country Name", strCountryName) && bWritten;
    if (nCountryCode >= 0)
        bWritten = key.WriteInt(u"Country Code", nCountryCode) && bWritten;
    bWritten = key.WriteInt(u"Use Favorite Channels", nUseFavoriteChannels) && bWritten;
    return key.Flush() && bWritten;
}

CWString CTVSettings::GetAspectRatioChoices(CWStringArray& astrChoices) const
{
    astrChoices.RemoveAll();
    for (const char16_t* pszMode : kAspectRatioModes)
        astrChoices.Add(Translate(pszMode));
    for (const char16_t* pszRatio : kFixedAspectRatios)
        astrChoices.Add(pszRatio);
    if (nAspectRatioMode >= 0 && nAspectRatioMode < kFixedAspectRatioMode)
        return Translate(kAspectRatioModes[nAspectRatioMode]);
    return strFixedAspectRatio;
}

// Compares translated names, so the text must be in the language now set. "16:9" matches no mode
// and gives mode 3 with that text; choosing a mode leaves strFixedAspectRatio as it was.
void CTVSettings::SetAspectRatioFromText(const CWString& strText)
{
    for (int nMode = 0; nMode < kFixedAspectRatioMode; ++nMode) {
        if (strText == Translate(kAspectRatioModes[nMode])) {
            nAspectRatioMode = nMode;
            return;
        }
    }
    nAspectRatioMode = kFixedAspectRatioMode;
    strFixedAspectRatio = strText;
}

CWString GetSaveTimeShiftingChoiceName(int nValue)
{
    if (nValue < 0 || nValue >= static_cast<int>(std::size(kSaveTimeShiftingChoices)))
        return CWString();
    return Translate(kSaveTimeShiftingChoices[nValue]);
}

bool SetFavoriteTVChannel(int nChannelKey, bool bOn)
{
    CSettingsKey key;
    if (!key.Open(kTVFavoritesKey, kSettingsCreate))
        return false;
    const CWString strName = CWString::FormatNew(u"%d", nChannelKey);
    const bool bDone = bOn ? key.WriteInt(strName, nChannelKey) : key.DeleteValue(strName);
    return key.Flush() && bDone;
}

bool IsFavoriteTVChannel(int nChannelKey)
{
    CSettingsKey key;
    // -1 never names a channel, so a missing value cannot match.
    return key.Open(kTVFavoritesKey) && key.ReadInt(CWString::FormatNew(u"%d", nChannelKey), -1) == nChannelKey &&
           nChannelKey != -1;
}

CWString GetTunerInputTypeStoredName(int nType)
{
    if (nType < 0 || nType >= static_cast<int>(std::size(kInputTypeNames)))
        return CWString();
    return kInputTypeNames[nType];
}

CWString GetTunerInputTypeName(int nType)
{
    const CWString strName = GetTunerInputTypeStoredName(nType);
    return strName.IsEmpty() ? strName : Translate(strName);
}

CWString GetTVDeviceSettingsKey(const CWString& strSerializedName)
{
    CWString strName = strSerializedName;
    strName.ReplaceChar(u'\\', u'_');
    strName.ReplaceChar(u'/', u'_');
    return CWString(kTVSettingsKey) + u"\\" + strName;
}

CWString GetConfiguredTunerInputType(const CWString& strSerializedName, bool bDigital)
{
    CSettingsKey key;
    const int nDefault = bDigital ? eInputATSC : eInputCable;
    if (!key.Open(GetTVDeviceSettingsKey(strSerializedName)))
        return GetTunerInputTypeStoredName(nDefault);
    // The default covers a missing value; a stored number outside the known types gives an empty
    // name instead.
    return GetTunerInputTypeStoredName(key.ReadInt(bDigital ? u"NetworkType" : u"TV Tuner Input Type", nDefault));
}

void SetDefaultTunerInputType(const CWString& strSerializedName, bool bDigital, int nType)
{
    CSettingsKey key;
    const CWString strName = bDigital ? u"NetworkType" : u"TV Tuner Input Type";
    // Reading -1 means nothing is stored, so a type chosen earlier is kept. The key must be open
    // before it is read, hence the order of these conditions.
    if (nType < 0 || !key.Open(GetTVDeviceSettingsKey(strSerializedName), kSettingsCreate) ||
        key.ReadInt(strName, -1) != -1)
        return;
    (void)key.WriteInt(strName, nType);
}
