// The recording mixer on a scripted sound system of 60 source lines: the device probe, the
// 50-line snapshot and its restore, source selection with the lines it mutes and keeps, the
// input list, the line-choice rules and the failure stages; the ALSA backend on this machine.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dialogs/recorder/AlsaMixerBackend.h"
#include "dialogs/recorder/RecorderSettings.h"
#include "dialogs/recorder/RecordingMixer.h"

namespace {

// Mixer lines and the input list are held in plain vectors, and the tests run the recording mixer
// on them in place of a sound card. The mixer works through a pointer to this backend, so what it
// writes shows up at once in aLines and anInputValues, and a test can change those vectors between
// two calls. A test that selects or searches for a line calls OpenMixer first, and opens again
// after it has replaced or removed lines. The last test leaves the fake aside and uses the real
// ALSA backend.
class CFakeMixerBackend final : public IMixerBackend {
public:
    // Both values per line match the two channels that GetDestination and GetControl report. A
    // line given just a type and a name starts at volume 30000 and unmuted.
    struct SLine {
        int nType;
        CWString strName;
        std::vector<int> anVolume{30000, 30000};
        std::vector<int> anMute{0, 0};
    };
    std::vector<bool> abAcceptsProbe{true};
    std::vector<SLine> aLines;
    std::vector<CWString> astrInputs;
    std::vector<int> anInputValues;
    // The values 2, 3 and 4 make OpenMixer, ReadCapabilities and GetDestination fail in that
    // order. Stage 1 has no switch here; the failure test reaches it with a mixer id out of range.
    int nFailStage = 0;

    int GetWaveInCount() override { return int(abAcceptsProbe.size()); }
    // The name carries the wave-in index, so a test can tell which device is left after others
    // were refused. The index must be below GetWaveInCount, as the vector is read without a check.
    bool ProbeWaveIn(int nWaveIn, CWString& strName, int& nMixerId) override
    {
        strName = CWString::FormatNew(u"Card %d", nWaveIn);
        nMixerId = 0;
        return abAcceptsProbe[size_t(nWaveIn)];
    }
    int GetMixerCount() override { return 1; }
    bool OpenMixer(int) override { return nFailStage != 2; }
    bool ReadCapabilities() override { return nFailStage != 3; }
    void CloseMixer() override {}
    // The counts are filled in even when the call fails, so a mixer that ignored the result would
    // see 60 lines instead of none.
    bool GetDestination(int& nSources, int& nChannels) override
    {
        nSources = int(aLines.size());
        nChannels = 2;
        return nFailStage != 4;
    }
    bool GetSourceLine(int nIndex, int& nType, CWString& strName) override
    {
        nType = aLines[size_t(nIndex)].nType;
        strName = aLines[size_t(nIndex)].strName;
        return true;
    }
    bool GetControl(int, EMixerControl, SMixerControlInfo& info) override
    {
        info.nChannels = 2;
        return true;
    }
    bool GetValues(int nLine, EMixerControl eControl, std::vector<int>& anValues) override
    {
        anValues = eControl == EMixerControl::Volume ? aLines[size_t(nLine)].anVolume : aLines[size_t(nLine)].anMute;
        return true;
    }
    // The stored vector is replaced whole, size included. The tests compare with two-element
    // vectors, so the mixer has to write a value for both channels.
    bool SetValues(int nLine, EMixerControl eControl, const std::vector<int>& anValues) override
    {
        (eControl == EMixerControl::Volume ? aLines[size_t(nLine)].anVolume : aLines[size_t(nLine)].anMute) = anValues;
        return true;
    }
    bool GetInputList(std::vector<CWString>& astrItems, std::vector<int>& anValues) override
    {
        astrItems = astrInputs;
        anValues = anInputValues;
        return true;
    }
    bool SetInputList(const std::vector<int>& anValues) override
    {
        anInputValues = anValues;
        return true;
    }
};

// Sixty lines of every type, the first ones named as a sound card names them.
CFakeMixerBackend SixtyLines()
{
    CFakeMixerBackend backend;
    backend.aLines = {{kComponentCompactDisc, u"CD Audio"},  {kComponentMicrophone, u"Front Mic"},
                      {kComponentLine, u"Line In"},          {kComponentSynthesizer, u"Synth"},
                      {kComponentWaveOut, u"Wave"},          {kComponentAuxiliary, u"Aux"},
                      {kComponentMicrophone, u"Rear Input"}, {kComponentLine, u"Line"}};
    // Eight lines are named above, so the loop adds "Extra 8" to "Extra 59" and each number equals
    // the line's index.
    for (int i = int(backend.aLines.size()); i < 60; ++i)
        backend.aLines.push_back({kComponentAuxiliary, CWString::FormatNew(u"Extra %d", i)});
    backend.aLines[59].anMute = {1, 1};
    for (const auto& line : backend.aLines)
        backend.astrInputs.push_back(line.strName);
    backend.anInputValues.assign(backend.astrInputs.size(), 0);
    backend.anInputValues[0] = 1;
    return backend;
}

} // namespace

TEST(RecordingMixerTest, DevicesThatRefuseCdQualityAreLeftOut)
{
    CFakeMixerBackend backend;
    backend.abAcceptsProbe = {false, true, false};
    CRecordingMixer mixer(&backend);
    // Three devices are offered and just the one at index 1 accepts the probe. It becomes device 0
    // of the mixer but keeps wave-in index 1, so the two numberings must not be mixed up.
    ASSERT_EQ(1, mixer.EnumerateDevices());
    CWString strName;
    int nMixer = -1;
    int nWaveIn = -1;
    ASSERT_TRUE(mixer.GetDevice(0, strName, nMixer, nWaveIn));
    EXPECT_EQ(u"Card 1", strName);
    EXPECT_EQ(1, nWaveIn);
    EXPECT_FALSE(mixer.GetDevice(1, strName, nMixer, nWaveIn));
    // Enumerating again has to drop the device found before; a list that was merely added to would
    // still give 1.
    backend.abAcceptsProbe = {false, false};
    EXPECT_EQ(0, mixer.EnumerateDevices());
}

TEST(RecordingMixerTest, SelectingASourceMutesTheOthersAndRestoreReturnsEveryLine)
{
    CFakeMixerBackend backend = SixtyLines();
    // This is a copy, because selecting a source writes straight into backend.aLines.
    const std::vector<CFakeMixerBackend::SLine> aBefore = backend.aLines;
    CRecordingMixer mixer(&backend);
    int nCount = 0;
    ASSERT_TRUE(mixer.OpenMixer(0, nCount));
    EXPECT_EQ(kMaxSnapshotLines, nCount) << "only the first fifty lines are kept";

    EXPECT_FALSE(mixer.SelectSource(kComponentMicrophone, u"line in", 12345)) << "the name matches, the type not";
    ASSERT_TRUE(mixer.SelectSource(kComponentLine, u"line in", 12345));
    EXPECT_EQ((std::vector<int>{12345, 12345}), backend.aLines[2].anVolume);
    EXPECT_EQ((std::vector<int>{0, 0}), backend.aLines[2].anMute);
    EXPECT_EQ((std::vector<int>{1, 1}), backend.aLines[0].anMute) << "other lines are muted";
    EXPECT_EQ((std::vector<int>{0, 0}), backend.aLines[3].anMute) << "the synthesizer keeps its state";
    EXPECT_EQ((std::vector<int>{0, 0}), backend.aLines[4].anMute) << "wave-out keeps its state";
    // The line search accepted "line in" for "Line In", but the input list wants the exact
    // spelling. Entry 0 therefore stays chosen although the volume and mutes have already changed.
    EXPECT_EQ(1, backend.anInputValues[0]) << "the input list names it \"Line In\" exactly: it keeps its choice";
    EXPECT_EQ(0, backend.anInputValues[2]);
    // With the exact spelling the choice moves from entry 0 to entry 2, and the old entry is
    // cleared.
    ASSERT_TRUE(mixer.SelectSource(kComponentLine, u"Line In", 200));
    EXPECT_EQ(0, backend.anInputValues[0]);
    EXPECT_EQ(1, backend.anInputValues[2]);

    // The snapshot of the second selection is what restore gives back: take it afresh.
    backend.aLines = aBefore;
    // The lines were put back first, so the fresh snapshot holds the values of aBefore. Otherwise
    // the mutes from the earlier selections would be restored as if they were the original state.
    ASSERT_TRUE(mixer.OpenMixer(0, nCount));
    ASSERT_TRUE(mixer.SelectSource(kComponentCompactDisc, u"CD Audio", 100));
    backend.aLines[55].anVolume = {7, 7};
    mixer.RestoreSources();
    for (size_t i = 0; i < 50; ++i) {
        EXPECT_EQ(aBefore[i].anVolume, backend.aLines[i].anVolume) << i;
        EXPECT_EQ(aBefore[i].anMute, backend.aLines[i].anMute) << i;
    }
    EXPECT_EQ((std::vector<int>{1, 1}), backend.aLines[55].anMute) << "a line past fifty is left alone";
}

TEST(RecordingMixerTest, LineChoiceRules)
{
    CFakeMixerBackend backend = SixtyLines();
    CRecordingMixer mixer(&backend);
    int nCount = 0;
    ASSERT_TRUE(mixer.OpenMixer(0, nCount));
    int nType = 0;
    CWString strName;
    ASSERT_TRUE(mixer.FindMicrophoneLine(nType, strName));
    EXPECT_EQ(u"Front Mic", strName);
    ASSERT_TRUE(mixer.FindLineInLine(nType, strName));
    EXPECT_EQ(u"Line In", strName);
    ASSERT_TRUE(mixer.FindCDLine(nType, strName));
    EXPECT_EQ(u"CD Audio", strName);

    backend.aLines.erase(backend.aLines.begin());
    ASSERT_TRUE(mixer.OpenMixer(0, nCount));
    ASSERT_TRUE(mixer.FindCDLine(nType, strName)) << "without a CD line a line input stands in";
    EXPECT_EQ(kComponentLine, nType);
    EXPECT_EQ(u"Line In", strName);
}

TEST(RecordingMixerTest, FailuresStopAtTheirStage)
{
    struct SCase {
        int nFail;
        int nMixerId;
        bool bOpens;
        int nStage;
    };
    // The first case fails because id 5 is past the single mixer of the fake. In the last case
    // OpenMixer returns true although the destination failed, so a caller has to look at the count
    // or IsOpen to know whether there are lines to use.
    for (const SCase& c : {SCase{0, 5, false, 1}, SCase{2, 0, false, 2}, SCase{3, 0, false, 3}, SCase{4, 0, true, 4}}) {
        SCOPED_TRACE(c.nStage);
        CFakeMixerBackend backend = SixtyLines();
        backend.nFailStage = c.nFail;
        CRecordingMixer mixer(&backend);
        // Starting at -1 shows that the 0 expected below was written by OpenMixer on the failing
        // paths too.
        int nCount = -1;
        EXPECT_EQ(c.bOpens, mixer.OpenMixer(c.nMixerId, nCount));
        EXPECT_EQ(0, nCount);
        EXPECT_EQ(c.nStage, mixer.GetErrorStage());
        EXPECT_FALSE(mixer.IsOpen());
    }
    // Without a backend the call fails, yet it still sets the wave-in index to 0 and does not
    // leave the -1.
    CRecordingMixer none(nullptr);
    int nWaveIn = -1;
    EXPECT_FALSE(none.OpenCDSource(100, nWaveIn));
    EXPECT_EQ(0, nWaveIn);
}

// The ALSA backend on whatever this machine has (CI has no sound card): every device it lists
// probed and names a capture device, a mixer id outside its list opens nothing, and the
// recorder's settings still offer a device and the "Mixer" source.
TEST(RecordingMixerTest, TheAlsaBackendCopesWithTheMachinesCards)
{
    const std::unique_ptr<IMixerBackend> spBackend = CreateAlsaMixerBackend();
    CRecordingMixer mixer(spBackend.get());
    const int nDevices = mixer.EnumerateDevices();
    EXPECT_LE(nDevices, spBackend->GetWaveInCount());
    int nCount = 0;
    EXPECT_FALSE(mixer.OpenMixer(-1, nCount));
    // The count is one past the last valid id. On a machine without cards this is id 0, which must
    // be refused as well.
    EXPECT_FALSE(mixer.OpenMixer(spBackend->GetMixerCount(), nCount));
    EXPECT_EQ(mixer.GetErrorStage(), 1);
    // No result is demanded here, since a listed card may still refuse to open; the loop checks
    // that trying each id and closing again does no harm.
    for (int m = 0; m < spBackend->GetMixerCount(); ++m) {
        if (mixer.OpenMixer(m, nCount))
            mixer.CloseMixer();
    }
    SetMixerBackend(spBackend.get());
    const CRecorderSettings settings;
    // The global backend pointer is cleared before spBackend is destroyed, or it would be left
    // pointing at a deleted object. The checks below read just the members that settings has
    // already filled.
    SetMixerBackend(nullptr);
    EXPECT_FALSE(settings.aDevices.empty());
    ASSERT_FALSE(settings.aSources.empty());
    EXPECT_EQ(settings.aSources.back().strDisplayName, CWString(u"Mixer"));
}
