/*
 * Turns the packed attribute bytes of a DVD stream into named properties, and those into one line
 * of text. Three factory functions, one per kind of stream, cut bit fields out of the bytes,
 * translate the codes through the small tables at the top and store the results under the key
 * names. GetDescription reads the same keys back and lets the stored type decide which of them it
 * uses, so both sides must agree on a key.
 */
#include "disc/dvd/DVDStreamInfo.h"

#include "disc/dvd/LanguageNames.h"

namespace {

const char16_t kType[] = u"Stream: Type";
const char16_t kStreamId[] = u"Stream: ID";
const char16_t kSubStreamId[] = u"SubStream: ID";
const char16_t kEncoding[] = u"Stream: Encoding";
const char16_t kLanguage[] = u"Stream: Language";
const char16_t kLangExtension[] = u"Stream: Lang Extension";
const char16_t kChannels[] = u"Stream: Audio Channels";
const char16_t kLetterboxed[] = u"Stream: Video Letterboxed";
const char16_t kStandard[] = u"Stream: Video Standard";
const char16_t kXres[] = u"Stream: Video Xres";
const char16_t kYres[] = u"Stream: Video Yres";
const char16_t kAspect[] = u"Stream: Video Aspect";

// In MPEG program streams this one ID is shared by AC3-style audio and sub-pictures, so the stream
// ID alone cannot tell tracks apart; the sub-stream ID does.
constexpr int kPrivateStream1 = 0xBD;

// Takes a three-bit code, 0 to 7. The codes 1, 5 and 7 have no case and give "Undefined", which
// then shows up in the description.
const char16_t* AudioEncoding(int nMode)
{
    switch (nMode) {
    case 0:
        return u"AC3";
    case 2:
        return u"MPEG-1";
    case 3:
        return u"MPEG-2";
    case 4:
        return u"LPCM";
    case 6:
        return u"DTS";
    default:
        return u"Undefined";
    }
}

const char16_t* AudioExtension(int nCode)
{
    switch (nCode) {
    case 2:
        return u"For visually impaired";
    case 3:
        return u"Directors comments";
    case 4:
        return u"Alternate directors comments";
    default:
        return u"";
    }
}

// An empty result matters to GetDescription, which then leaves out the " - " and shows the
// language alone.
const char16_t* SubpictureExtension(int nCode)
{
    switch (nCode) {
    case 2:
        return u"Large";
    case 3:
        return u"Children";
    case 4:
        return u"Normal captions";
    case 5:
        return u"Large captions";
    case 6:
        return u"Children's captions";
    case 8:
        return u"Director comments";
    case 9:
        return u"Large director comments";
    case 10:
        return u"Director comments for children";
    default:
        return u"";
    }
}

// Indexed by a two-bit field, so the four entries cover each possible value and no range check is
// needed.
const char16_t* const kQuantization[] = {u"16 bps", u"20 bps", u"24 bps", u"DRC"};

} // namespace

CDVDStreamInfo CDVDStreamInfo::FromVideoAttributes(const uint8_t* pAttributes)
{
    CDVDStreamInfo info;
    info.m_nOutputStream = 0xE0;
    info.SetInt(kType, kDVDStreamVideo);
    info.SetInt(kStreamId, 0xE0);
    // Example: a first byte of 0x5C gives (0x5C >> 4) & 3 = 1, so PAL, and (0x5C >> 2) & 3 = 3, so
    // 16:9.
    const bool bPAL = ((pAttributes[0] >> 4) & 3) == 1;
    // Stores the masked bit itself, 0 or 4, so readers must test for non-zero and not for 1.
    info.SetInt(kLetterboxed, pAttributes[1] & 4);
    info.SetString(kStandard, bPAL ? u"PAL" : u"NTSC");
    const int nFull = bPAL ? 576 : 480;
    const int nHalf = bPAL ? 288 : 240;
    const int aX[] = {720, 704, 352, 352};
    const int aY[] = {nFull, nFull, nFull, nHalf};
    // The three bits can reach 7 but the tables hold four sizes; for 4 to 7 the width and height
    // stay unset. Example: 3 on a PAL disc gives 352x288.
    const int nResolution = (pAttributes[1] >> 3) & 7;
    if (nResolution < 4) {
        info.SetInt(kXres, aX[nResolution]);
        info.SetInt(kYres, aY[nResolution]);
    }
    const int nAspect = (pAttributes[0] >> 2) & 3;
    if (nAspect == 0)
        info.SetString(kAspect, u"4:3");
    else if (nAspect == 3)
        info.SetString(kAspect, u"16:9");
    return info;
}

CDVDStreamInfo CDVDStreamInfo::FromAudioAttributes(int nIndex, const uint8_t* pAttributes)
{
    CDVDStreamInfo info;
    info.m_nOutputStream = 0x80;
    info.SetInt(kType, kDVDStreamAudio);
    info.SetInt(kStreamId, kPrivateStream1);
    // The index tells the tracks apart, the second track (index 1) being 129, while the output
    // stream number is 0x80 for each of them.
    info.SetInt(kSubStreamId, 128 + nIndex);
    info.SetString(kEncoding, AudioEncoding(pAttributes[0] >> 5));
    info.SetString(kLanguage, GetLanguageNameFromChars(pAttributes[2], pAttributes[3]));
    info.SetString(kLangExtension, AudioExtension(pAttributes[5]));
    info.SetInt(u"Stream: Karaoke", pAttributes[0] & 0x10);
    info.SetInt(u"Stream: Audio Application", pAttributes[0] & 3);
    info.SetString(u"Stream: Audio BPS", kQuantization[pAttributes[1] >> 6]);
    info.SetString(u"Stream: Audio Sample Rate", ((pAttributes[1] >> 4) & 3) == 0 ? u"48Kbps" : u"");
    // The field holds the channel count less one: 5 means 6 channels.
    info.SetInt(kChannels, (pAttributes[1] & 7) + 1);
    return info;
}

CDVDStreamInfo CDVDStreamInfo::FromSubpictureAttributes(int nIndex, const uint8_t* pAttributes)
{
    CDVDStreamInfo info;
    info.m_nOutputStream = 0x20;
    info.SetInt(kType, kDVDStreamSubpicture);
    info.SetInt(kStreamId, kPrivateStream1);
    // Sub-picture numbering starts at 32, clear of the audio numbers from 128 up.
    info.SetInt(kSubStreamId, 32 + nIndex);
    info.SetString(kEncoding, (pAttributes[0] >> 5) == 0 ? u"2-bit RLE" : u"");
    info.SetString(kLanguage, GetLanguageNameFromChars(pAttributes[2], pAttributes[3]));
    info.SetString(kLangExtension, SubpictureExtension(pAttributes[5]));
    return info;
}

CWString CDVDStreamInfo::GetDescription() const
{
    CWString strText;
    switch (GetInt(kType)) {
    case kDVDStreamAudio:
        strText.Format(u"%s %d-ch %s", GetString(kEncoding), GetInt(kChannels), GetString(kLanguage));
        break;
    case kDVDStreamSubpicture:
        strText = GetString(kLanguage);
        if (GetString(kLangExtension).IsNotEmpty())
            strText += u" - " + GetString(kLangExtension);
        break;
    case kDVDStreamVideo:
        strText.Format(u"%s %dx%d %s %s %s", GetString(kEncoding), GetInt(kXres), GetInt(kYres), GetString(kStandard),
                       GetString(kAspect), GetInt(kLetterboxed) != 0 ? u"Letterboxed" : u"");
        break;
    case kDVDStreamNavigation:
        strText = u"Navigation";
        break;
    case kDVDStreamPadding:
        strText = u"Padding";
        break;
    default:
        break;
    }
    // Fields that are empty, such as the last one of a video that is not letterboxed, leave spaces
    // at the ends of the formatted text.
    strText.Trim();
    return strText;
}
