/*
 * Reads and writes the equalizer as text in the settings, opening the key anew for each call and
 * caching nothing. A band is one character of a string, and the on flag is the first part of a
 * semicolon list. The setters only store; the caller sends the change notice itself, once after
 * its last change.
 */
#include "playback/zones/EqualizerSettings.h"

#include <algorithm>

#include "core/NumberText.h"
#include "core/WStringArray.h"
#include "system/commands/HVCommand.h"
#include "system/settings/SettingsKey.h"

namespace {

constexpr int kEqualizerChanged = 16;

CWString ReadBands()
{
    CSettingsKey key;
    return OpenSettingsKey(kEqualizerKey, key) ? key.ReadString(u"Equalizer - Settings", kDefaultEqualizer)
                                               : CWString(kDefaultEqualizer);
}

} // namespace

char16_t EqualizerCharOfValue(int nValue)
{
    // The scale runs backwards: 100 gives '0', 0 gives position 31, which is 'O' as in the default
    // string, and -100 gives position 62, 'n'.
    return static_cast<char16_t>(u'0' + MapRangeRounded(nValue, -100, 100, 62, 0));
}

int EqualizerValueOfChar(int nPosition)
{
    // The 63 positions are about 3.2 apart in value, so small differences are lost: 1 is stored as
    // position 31 and reads back as 0.
    return MapRangeRounded(nPosition, 0, 62, 100, -100);
}

bool IsEqualizerOn()
{
    CSettingsKey key;
    const CWString strActive = OpenSettingsKey(kEqualizerKey, key) ? key.ReadString(u"Active", u"") : CWString();
    CWStringArray aParts;
    aParts.Split(strActive, u";", false, ESplitEmpty::NoItemForEmptyText);
    return aParts.GetSize() > 0 && TextToInt64(aParts[0]) != 0;
}

void SetEqualizerOn(bool bOn)
{
    CSettingsKey key;
    if (!OpenSettingsKey(kEqualizerKey, key, kSettingsCreate))
        return;
    CWStringArray aParts;
    aParts.Split(key.ReadString(u"Active", u""), u";", false, ESplitEmpty::NoItemForEmptyText);
    // An empty value splits into no parts, so one is added to hold the flag. Later parts are kept:
    // turning on "0;5;7" writes "1;5;7".
    if (aParts.GetSize() == 0)
        aParts.Add(CWString());
    aParts[0] = bOn ? u"1" : u"0";
    CWString strJoined;
    for (int i = 0; i < aParts.GetSize(); ++i)
        strJoined += (i ? u";" : u"") + aParts[i];
    key.WriteString(u"Active", strJoined);
}

int GetEqualizerBand(int nBand)
{
    const CWString strBands = ReadBands();
    if (nBand < 0 || nBand >= strBands.GetLength())
        return 0;
    // Clamping keeps a stray character in range: 'z' would be position 74 and is read as 62, so
    // -100.
    return EqualizerValueOfChar(std::clamp(int(strBands[nBand]) - int(u'0'), 0, 62));
}

void SetEqualizerBand(int nBand, int nValue)
{
    CWString strBands = ReadBands();
    // A band past the end changes no character, yet the string is still written back and the
    // preset cleared below.
    if (nBand >= 0 && nBand < strBands.GetLength())
        strBands.SetAt(nBand, EqualizerCharOfValue(std::clamp(nValue, -100, 100)));
    CSettingsKey key;
    if (OpenSettingsKey(kEqualizerKey, key, kSettingsCreate)) {
        key.WriteString(u"Equalizer - Settings", strBands);
        key.WriteString(u"Equalizer - Preset", u"");
    }
}

void NotifyEqualizerChanged(bool bWait)
{
    if (bWait)
        SendHVCommandArgs(HVC_NOTIFY_PLAYER, kEqualizerChanged);
    else
        (void)PostHVCommandArgs(HVC_NOTIFY_PLAYER, kEqualizerChanged);
}
