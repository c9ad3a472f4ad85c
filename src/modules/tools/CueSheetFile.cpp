/*
 * Parses a cue sheet line by line into audio tracks and turns a track's position into a
 * millisecond range. ReadCueSheet decodes the text and feeds each line to an SCueReader, which
 * carries the current image and track from line to line. Sheet titles go straight into the result,
 * but tracks are collected first, because a track's end is known only from the one that follows.
 * Times stay in CD frames until CuePlaybackRange converts them.
 */
#include "modules/tools/CueSheetFile.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ByteBuffer.h"
#include "core/NumberText.h"
#include "core/WStringArray.h"
#include "system/files/FileOps.h"
#include "system/files/FindFile.h"
#include "system/files/PathText.h"
#include "system/files/TextFile.h"

namespace {

// Far above any real sheet; a larger file is not read into memory.
constexpr int64_t kMaxCueBytes = int64_t{4} << 20;

// A CD second has 75 frames, so a minute has 4500.
constexpr int64_t kFramesPerMinute = 75 * 60;

// The first value of a line's rest: a quoted text (with "\"" for a quote) or a bare word.
CWString TakeValue(const CWString& strRest, int& nPos)
{
    const int nLength = strRest.GetLength();
    while (nPos < nLength && strRest[nPos] == u' ')
        ++nPos;
    CWString strValue;
    if (nPos < nLength && strRest[nPos] == u'"') {
        for (++nPos; nPos < nLength && strRest[nPos] != u'"'; ++nPos) {
            if (strRest[nPos] == u'\\' && nPos + 1 < nLength && strRest[nPos + 1] == u'"')
                ++nPos;
            strValue += strRest[nPos];
        }
        // Steps over the closing quote. With no closing quote nPos ends one past the length, which
        // the bounds checks of a later call take as the end, giving an empty value.
        ++nPos;
        return strValue;
    }
    while (nPos < nLength && strRest[nPos] != u' ')
        strValue += strRest[nPos++];
    return strValue;
}

// "mm:ss:ff" in frames; -1 when it is no such time.
int64_t FramesOfTime(const CWString& strTime)
{
    // Empty parts are kept so that "03::40" fails the digit check instead of passing as fewer
    // parts. "03:25:40" gives 3 * 4500 + 25 * 75 + 40 = 15415 frames.
    CWStringArray aParts;
    aParts.Split(strTime.View(), u":", false, ESplitEmpty::Keep);
    if (aParts.GetCount() != 3)
        return -1;
    int64_t anValues[3] = {};
    for (int i = 0; i < 3; ++i) {
        const std::u16string_view svPart = aParts[i].View();
        if (svPart.empty() ||
            !std::all_of(svPart.begin(), svPart.end(), [](char16_t ch) { return ch >= u'0' && ch <= u'9'; }))
            return -1;
        anValues[i] = TextToInt64(aParts[i]);
    }
    if (anValues[1] >= 60 || anValues[2] >= 75)
        return -1;
    return anValues[0] * kFramesPerMinute + anValues[1] * 75 + anValues[2];
}

// An empty result makes EndTrack drop every track of that FILE. Cue sheets are passed over in the
// search because the sheet itself often has the title looked for. Titles are also compared with
// the uncut name, which may contain a dot without having an extension.
CWString FindImage(const CWString& strFolder, const CWString& strName)
{
    const CWString strPath = CombinePath(strFolder, strName);
    if (FileExists(strPath))
        return strPath;
    const CWString strTitle = GetPathTitle(strName);
    for (const CWString& strCandidate : ListFolderFiles(strFolder, u"*")) {
        const CWString strCandidateTitle = GetPathTitle(strCandidate);
        if (!IsCueSheetFileType(GetFileTypeOfPath(strCandidate)) &&
            (strCandidateTitle == strName || strCandidateTitle == strTitle))
            return strCandidate;
    }
    return {};
}

// Parser state between lines. It writes into the caller's sheet by reference, so the sheet must
// outlive it, and EndTrack must be called once more after the last line or the last track is lost.
struct SCueReader {
    SCueReader(SCueSheet& sheetRead, const CWString& strSheetFolder) : sheet(sheetRead), strFolder(strSheetFolder) {}

    SCueSheet& sheet;
    CWString strFolder;
    CWString strImage;
    bool bInTrack = false;
    bool bAudioTrack = false;
    SCueSheetTrack track;
    std::vector<std::pair<SCueSheetTrack, bool>> aTracks; // with whether it is audio

    // Every track with a start, data tracks too: a track's start ends the one before.
    void EndTrack()
    {
        if (bInTrack && track.nStartFrames >= 0 && track.strImage.IsNotEmpty())
            aTracks.emplace_back(track, bAudioTrack);
        bInTrack = false;
    }

    void ReadLine(const CWString& strLine)
    {
        int nPos = 0;
        CWString strKeyword = TakeValue(strLine, nPos);
        strKeyword.MakeUpper();
        if (strKeyword == u"FILE") {
            EndTrack();
            strImage = FindImage(strFolder, TakeValue(strLine, nPos));
        } else if (strKeyword == u"TRACK") {
            EndTrack();
            bInTrack = true;
            track = SCueSheetTrack();
            track.nNumber = static_cast<int>(TextToInt64(TakeValue(strLine, nPos)));
            track.strImage = strImage;
            // Marks a track without INDEX 01; a malformed time leaves the same -1, and EndTrack
            // then discards the track.
            track.nStartFrames = -1;
            bAudioTrack = TakeValue(strLine, nPos).CompareNoCase(u"AUDIO") == 0;
        } else if (strKeyword == u"TITLE") {
            (bInTrack ? track.strTitle : sheet.strTitle) = TakeValue(strLine, nPos);
        } else if (strKeyword == u"PERFORMER") {
            (bInTrack ? track.strPerformer : sheet.strPerformer) = TakeValue(strLine, nPos);
        } else if (strKeyword == u"INDEX" && bInTrack && TextToInt64(TakeValue(strLine, nPos)) == 1) {
            track.nStartFrames = FramesOfTime(TakeValue(strLine, nPos));
        }
    }
};

} // namespace

bool IsCueSheetFileType(const CWString& strFileType)
{
    return strFileType.CompareNoCase(u"cue") == 0;
}

bool ReadCueSheet(const CWString& strPath, SCueSheet& sheet)
{
    // Cleared first, so nothing of an earlier sheet survives a failure; a sheet without usable
    // tracks may still leave its title and performer behind.
    sheet = SCueSheet();
    const int64_t nSize = GetFileSizeByName(strPath);
    CByteBuffer buffer;
    if (nSize < 0 || nSize > kMaxCueBytes || !buffer.LoadFromFileOrUrl(strPath))
        return false;
    CWStringArray aLines;
    aLines.Split(DecodeTextFileBytes(buffer.GetData(), buffer.GetLength()).View(), u"\n", false, ESplitEmpty::DropAll);
    SCueReader reader(sheet, GetPathFolder(strPath));
    for (CWString strLine : aLines) {
        strLine.Trim();
        reader.ReadLine(strLine);
    }
    reader.EndTrack();
    auto& aRead = reader.aTracks;
    for (size_t i = 0; i < aRead.size(); ++i) {
        SCueSheetTrack& current = aRead[i].first;
        // Only a later start in the same image ends a track. Starts of 0 and 15415 frames give the
        // first track an end of 15415; the last track of an image keeps -1.
        if (i + 1 < aRead.size() && aRead[i + 1].first.strImage == current.strImage &&
            aRead[i + 1].first.nStartFrames > current.nStartFrames)
            current.nEndFrames = aRead[i + 1].first.nStartFrames;
        // Data tracks are dropped only now, after their starts have served as ends for the tracks
        // before them.
        if (aRead[i].second)
            sheet.aTracks.push_back(current);
    }
    return !sheet.aTracks.empty();
}

CWString CuePlaybackRange(const SCueSheetTrack& track)
{
    // Multiplies before dividing to keep the milliseconds: 15415 frames become 15415000 / 75 =
    // 205533, rounded down.
    const auto ms = [](int64_t nFrames) { return static_cast<long long>(nFrames * 1000 / 75); };
    if (track.nEndFrames < 0)
        return CWString::FormatNew(u"%lld-", ms(track.nStartFrames));
    return CWString::FormatNew(u"%lld-%lld", ms(track.nStartFrames), ms(track.nEndFrames));
}
