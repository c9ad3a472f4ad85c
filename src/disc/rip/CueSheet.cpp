/*
 * Builds the whole cue sheet as text in memory and writes it in one go, so a length list that does
 * not fit the tracks is refused before the target file is opened. Disc-wide title and performer
 * lines come first, then the image's file name, then one block per track. A running sum of the
 * track lengths gives each start position, and the encoding is chosen last, from the finished
 * text.
 */
#include "disc/rip/CueSheet.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/Encoding.h"
#include "core/NumberText.h"
#include "system/files/PathText.h"

namespace {

// A cue value in quotes: a quote inside is escaped so that it cannot end the value.
CWString CueValue(const CWString& strValue)
{
    CWString strEscaped = strValue;
    (void)strEscaped.Replace(u"\"", u"\\\"");
    return u"\"" + strEscaped + u"\"";
}

// Windows-1252 when it holds every character, else UTF-8 with its byte-order mark.
std::string CueBytes(const CWString& strText)
{
    const std::string strAnsi = WideToAnsi(strText.View()).ValueOr(std::string());
    // The round trip catches characters the conversion replaced or dropped. A failed conversion
    // arrives here as an empty string and also takes the UTF-8 way.
    if (!strAnsi.empty() && AnsiToWide(strAnsi) == strText)
        return strAnsi;
    return "\xEF\xBB\xBF" + strText.ToUtf8();
}

} // namespace

bool WriteCueSheetFile(const CWString& strCueFile, const CWString& strImageFile, const std::vector<SCueTrack>& aTracks,
                       const CWString& strLengths)
{
    std::vector<int> anLengths;
    ParseIntList(anLengths, strLengths, u',');
    const int nTracks = static_cast<int>(aTracks.size());
    if (strLengths.IsEmpty() || nTracks == 0 || static_cast<int>(anLengths.size()) != nTracks)
        return false;
    CWString strSheet;
    const CWString& strArtist = aTracks[0].strArtist;
    const CWString& strAlbum = aTracks[0].strAlbum;
    // The first track's album and artist stand for the disc only if every other track has the same
    // ones; on a mixed disc the disc-wide line is left out.
    const bool bOneAlbum = std::all_of(aTracks.begin(), aTracks.end(),
                                       [&](const SCueTrack& track) { return track.strAlbum == strAlbum; });
    const bool bOneArtist = std::all_of(aTracks.begin(), aTracks.end(),
                                        [&](const SCueTrack& track) { return track.strArtist == strArtist; });
    if (strAlbum.IsNotEmpty() && bOneAlbum)
        strSheet += u"TITLE " + CueValue(strAlbum) + u"\r\n";
    if (strArtist.IsNotEmpty() && bOneArtist)
        strSheet += u"PERFORMER " + CueValue(strArtist) + u"\r\n";
    strSheet += u"FILE " + CueValue(GetPathFileName(strImageFile)) + u"\r\n";
    int64_t nOffset = 0;
    for (int i = 0; i < nTracks; ++i) {
        const int nNumber = aTracks[static_cast<size_t>(i)].nNumber;
        strSheet += CWString::FormatNew(u"  TRACK %02d AUDIO\r\n", nNumber > 0 ? nNumber : i + 1);
        const CWString& strName = aTracks[static_cast<size_t>(i)].strName;
        const CWString& strTrackArtist = aTracks[static_cast<size_t>(i)].strArtist;
        if (strName.IsNotEmpty())
            strSheet += u"    TITLE " + CueValue(strName) + u"\r\n";
        if (strTrackArtist.IsNotEmpty())
            strSheet += u"    PERFORMER " + CueValue(strTrackArtist) + u"\r\n";
        // 4500 frames make a minute and 75 a second: offset 20000 is 4 minutes with 2000 left,
        // which is 26 seconds and 50 frames, so 04:26:50.
        strSheet += CWString::FormatNew(u"    INDEX 01 %02d:%02d:%02d\r\n", static_cast<int>(nOffset / 4500),
                                        static_cast<int>(nOffset % 4500 / 75), static_cast<int>(nOffset % 4500 % 75));
        nOffset += anLengths[static_cast<size_t>(i)];
    }
    std::FILE* pFile = std::fopen(strCueFile.ToUtf8().c_str(), "wb");
    if (!pFile)
        return false;
    const std::string strBytes = CueBytes(strSheet);
    const bool bWritten = std::fwrite(strBytes.data(), 1, strBytes.size(), pFile) == strBytes.size();
    // The close is tested first so that it also happens after a short write. Its result counts
    // because buffered bytes may fail only when they are flushed here.
    return std::fclose(pFile) == 0 && bWritten;
}
