/*
 * Fills lists with translated playback mode names and builds the flat list of between-tracks
 * choices. The text tables are indexed by mode, so their order must match the mode numbers.
 * BuildTrackChangeChoices appends choices and labels in step, so one index serves both arrays, and
 * FindTrackChangeChoice leads from a mode and duration back to such an index.
 */
#include "playback/zones/PlaybackModeNames.h"

#include <cstdlib>

#include "system/tools/Translation.h"

namespace {

const char16_t* const kTrackChangeModeTexts[] = {u"Standard (gapped)", u"Cross-fade (smooth)",
                                                 u"Cross-fade (aggressive)", u"Gapless"};
const char16_t* const kSeekModeTexts[] = {u"Standard", u"Gapless", u"Smooth (fast)", u"Smooth (normal)",
                                          u"Smooth (slow)"};
const char16_t* const kStopModeTexts[] = {u"Immediate", u"Fadeout (fast)", u"Fadeout (normal)", u"Fadeout (slow)"};
struct SPrebufferChoice {
    const char16_t* pszName;
    int nMs;
};
const SPrebufferChoice kPrebufferChoices[] = {{u"2 seconds", 2000},
                                              {u"4 seconds", 4000},
                                              {u"6 seconds (recommended)", 6000},
                                              {u"10 seconds", 10000},
                                              {u"20 seconds", 20000}};
// The order in which the modes with a duration are listed.
constexpr int kTimedModeOrder[] = {0, 2, 1};

// N comes from the table itself, so a table can grow without a count to keep up.
template <size_t N>
void FillModeNames(CWStringArray& aNames, const char16_t* const (&apszNames)[N])
{
    aNames.RemoveAll();
    for (const char16_t* pszName : apszNames)
        aNames.Add(Translate(pszName));
}

// 500 -> "0.5", 4000 -> "4".
CWString TrackChangeSecondsText(int nMs)
{
    if (nMs % 1000 == 0)
        return CWString::FormatNew(u"%d", nMs / 1000);
    // Hundredths are cut, not rounded: 1250 gives 1 and 250 / 100 = 2, so "1.2".
    return CWString::FormatNew(u"%d.%d", nMs / 1000, (nMs % 1000) / 100);
}

} // namespace

void GetTrackChangeModeNames(CWStringArray& aNames)
{
    FillModeNames(aNames, kTrackChangeModeTexts);
}

void GetSeekModeNames(CWStringArray& aNames)
{
    FillModeNames(aNames, kSeekModeTexts);
}

void GetStopModeNames(CWStringArray& aNames)
{
    FillModeNames(aNames, kStopModeTexts);
}

void GetPrebufferChoices(CWStringArray& aNames, std::vector<int>& anMilliseconds)
{
    aNames.RemoveAll();
    anMilliseconds.clear();
    for (const SPrebufferChoice& prebuffer : kPrebufferChoices) {
        aNames.Add(Translate(prebuffer.pszName));
        anMilliseconds.push_back(prebuffer.nMs);
    }
}

void BuildTrackChangeChoices(std::vector<STrackChangeChoice>& aChoices, CWStringArray& aLabels)
{
    CWStringArray aNames;
    GetTrackChangeModeNames(aNames);
    std::vector<int> anDurations;
    // Nine steps below a second and sixteen from one second up make 25 durations; three modes of
    // 25 and the gapless entry give the 76 of kTrackChangeChoiceCount.
    for (int nMs = 100; nMs < 1000; nMs += 100)
        anDurations.push_back(nMs);
    for (int nMs = 1000; nMs <= 16000; nMs += 1000)
        anDurations.push_back(nMs);
    aChoices.clear();
    aLabels.RemoveAll();
    for (int nMode : kTimedModeOrder) {
        for (int nMs : anDurations) {
            // Mode 2 with 500 ms lands at index 25 + 4 = 29, as mode 2 is listed second.
            aChoices.push_back({nMode, nMs});
            aLabels.Add(aNames.GetAt(nMode) + u"\\" + TrackChangeSecondsText(nMs) + u"s");
        }
    }
    aChoices.push_back({kTrackChangeGapless, 0});
    aLabels.Add(aNames.GetAt(kTrackChangeGapless));
}

int FindTrackChangeChoice(const std::vector<STrackChangeChoice>& aChoices, int nMode, int nMs)
{
    int nFound = -1;
    long long nBest = 0;
    for (size_t i = 0; i < aChoices.size(); ++i) {
        if (aChoices[i].nMode != nMode)
            continue;
        // Widened before subtracting, so extreme stored values can't overflow int.
        const long long nDistance = std::llabs(static_cast<long long>(aChoices[i].nMs) - nMs);
        // The strict comparison keeps the earlier of two equally near choices: 1500 ms is 500 from
        // both 1000 and 2000 and gets 1000.
        if (nFound < 0 || nDistance < nBest) {
            nFound = static_cast<int>(i);
            nBest = nDistance;
        }
    }
    return nFound;
}
