/*
 * Reads stored gains and peaks for a list of files and works out how they can be levelled for a
 * burn. Mode 0 uses track gain and any other mode album gain, and a gain of 0.0 counts as not
 * known throughout. The average of the known gains stands in for missing ones when the common
 * headroom is computed.
 */
#include "disc/burn/BurnReplayGain.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "library/root/HVDBCore.h"
#include "playback/engine/PlaybackEngineFactory.h"
#include "system/settings/SettingsKey.h"
#include "tools/analysis/AnalysisFields.h"

namespace {

constexpr double kReplayGainSilentPeak = 0.0001;
// Matches the limit above: -20 * log10(0.0001) is 80 dB, so quieter peaks are held at that value
// and log10 never sees zero.
constexpr double kReplayGainSilentHeadroom = 80.0;

double ReadBurnGain(CAnalysisFields& fields, int nMode)
{
    return nMode != 0 ? fields.ReadAlbumGain() : fields.ReadReplayGain();
}

} // namespace

// nMode is set even when the result is false. Only the album setting gives 1; a key that cannot be
// opened counts as automatic, so it gives track mode and true.
bool GetPlaybackReplayGainMode(int& nMode)
{
    // The first zone's setting, as its engine reads it.
    CSettingsKey key;
    const int nSetting = key.Open(kPlaybackEngineKeyName) ? key.ReadInt(u"Replay Gain Mode", eReplayGainAuto)
                                                          : eReplayGainAuto;
    nMode = nSetting == eReplayGainAlbum ? 1 : 0;
    return nSetting != eReplayGainOff;
}

double GetReplayGainAt(CMediaInfoArray& list, int nIndex, int nMode, double fFallback)
{
    CAnalysisFields fields(GetHVDB(), list.GetFileAt(nIndex));
    const double fGain = fields.GetRecord() ? ReadBurnGain(fields, nMode) : 0.0;
    return fGain != 0.0 ? fGain : fFallback;
}

// Files without a gain are left out of the count too: -6, 0 and -8 average to -7. With no known
// gain the result is 0.
double GetAverageReplayGain(CMediaInfoArray& list, int nMode)
{
    double fSum = 0.0;
    int nCount = 0;
    CAnalysisFields fields(GetHVDB(), nullptr);
    for (int i = 0; i < list.GetCount(); ++i) {
        fields.SetRecord(list.GetFileAt(i));
        const double fGain = fields.GetRecord() ? ReadBurnGain(fields, nMode) : 0.0;
        if (fGain != 0.0) {
            fSum += fGain;
            ++nCount;
        }
    }
    return nCount > 0 ? fSum / nCount : 0.0;
}

// Finds the dB that can still be added to every file, after its own gain, before the first one
// reaches full scale. Peak 0.5 with gain -4 leaves 6.02 + 4 = 10.02, peak 1.0 with gain -7 leaves
// 7, so the list gets 7. A negative result means some gain already exceeds its peak's room.
double GetReplayGainHeadroom(CMediaInfoArray& list, int nMode)
{
    if (list.GetCount() == 0)
        return 0.0;
    const double fAverage = GetAverageReplayGain(list, nMode);
    double fHeadroom = std::numeric_limits<double>::max();
    CAnalysisFields fields(GetHVDB(), nullptr);
    for (int i = 0; i < list.GetCount(); ++i) {
        fields.SetRecord(list.GetFileAt(i));
        const double fGain = fields.GetRecord() ? ReadBurnGain(fields, nMode) : 0.0;
        double fPeak = fields.GetRecord() ? fields.ReadPeakLevel() : 0.0;
        // A zero peak with no analysis behind it is taken as full scale, the cautious choice; an
        // analysed file keeps its zero and counts as silent.
        if (fPeak == 0.0 && (!fields.GetRecord() || fields.IsUnanalysed()))
            fPeak = 1.0;
        const double fPeakHeadroom = fPeak < kReplayGainSilentPeak ? kReplayGainSilentHeadroom
                                     : fPeak >= 1.0                ? 0.0
                                                                   : -20.0 * std::log10(fPeak);
        fHeadroom = std::min(fHeadroom, fPeakHeadroom - (fGain != 0.0 ? fGain : fAverage));
    }
    return fHeadroom;
}

bool NeedsReplayGainAnalysis(CMediaInfoArray& list, int nMode)
{
    CAnalysisFields fields(GetHVDB(), nullptr);
    for (int i = 0; i < list.GetCount(); ++i) {
        fields.SetRecord(list.GetFileAt(i));
        if (!fields.GetRecord())
            continue;
        if (ReadBurnGain(fields, nMode) == 0.0)
            return true;
        // Matters in album mode, where the album gain can be present while the file's own values
        // are all zero. A zero peak alone is not enough to ask for analysis.
        if (fields.ReadPeakLevel() == 0.0 && fields.ReadReplayGain() == 0.0 && fields.ReadIntensity() == 0.0 &&
            fields.ReadBPM() == 0.0)
            return true;
    }
    return false;
}
