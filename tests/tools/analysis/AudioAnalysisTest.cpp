// The audio analysis on WAV files that GStreamer's test source made: the measured peak and gain
// as the library keeps them, the "not analysed" rules of the analysis fields, and a file that
// does not decode.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "library/storage/MediaFile.h"
#include "support/ToneFixtures.h"
#include "system/modules/FieldNames.h"
#include "tools/analysis/AnalysisFields.h"
#include "tools/analysis/AudioAnalysis.h"
#include "tools/analysis/ImportAnalysisStep.h"
#include "tools/library/LibraryToolTestSupport.h"

namespace {

namespace fs = std::filesystem;

class AudioAnalysisTest : public CLibraryToolTest {
protected:
    // The tone of that volume, imported; its record.
    CMediaFile* ImportTone(const std::string& strName, const char* pszVolume)
    {
        const fs::path path = Music() / strName;
        fs::create_directories(path.parent_path());
        if (!MakeToneWav(path, pszVolume))
            return nullptr;
        ImportAndWait(Paths({path}));
        return Find(path);
    }
    static EAudioAnalysisResult Analyze(CMediaFile* pRecord, SAudioAnalysis& analysis)
    {
        std::atomic<BOOL> bStop{FALSE};
        CWString strError;
        return AnalyzeAudioStream(pRecord->GetString(kFieldFilename), {}, bStop, analysis, strError);
    }
};

TEST_F(AudioAnalysisTest, PeakAndGainReachTheRecordAsTheLibraryKeepsThem)
{
    const struct {
        const char* pszName;
        const char* pszVolume;
        const char* pszPeakShown;
        double dStoredGain; // NAN: any gain but 0
    } kCases[] = {
        {"half.wav", kToneVolumeHalf, "50%", NAN},
        {"full.wav", kToneVolumeFull, "100%", NAN},
        {"zero-gain.wav", kToneVolumeZeroGain, "18%", kAnalysedZeroGain},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.pszName);
        CMediaFile* pRecord = ImportTone(test.pszName, test.pszVolume);
        ASSERT_NE(pRecord, nullptr) << "gst-launch-1.0 could not make the tone";
        ASSERT_TRUE(IsAnalysableFile(pRecord));
        SAudioAnalysis analysis;
        ASSERT_EQ(EAudioAnalysisResult::Done, Analyze(pRecord, analysis));
        StoreAudioAnalysis(pRecord, analysis);
        EXPECT_EQ(CWString::FromUtf8(test.pszPeakShown), pRecord->GetString(kFieldPeakLevel, kValueDisplay));
        if (std::isnan(test.dStoredGain))
            EXPECT_NE(0.0, pRecord->GetNumber(kFieldReplayGain));
        else
            EXPECT_DOUBLE_EQ(test.dStoredGain, pRecord->GetNumber(kFieldReplayGain));
        const int nIntensity = pRecord->GetInt(kFieldIntensity);
        EXPECT_GE(nIntensity, 1);
        EXPECT_LE(nIntensity, 5);
        CAnalysisFields fields(pRecord->GetDatabase(), pRecord);
        EXPECT_TRUE(fields.HasVolumeData());
        EXPECT_FALSE(fields.IsUnanalysed());
        EXPECT_FALSE(NeedsAudioAnalysis(pRecord, true, false)) << "an analysed file is skipped";
        EXPECT_TRUE(NeedsAudioAnalysis(pRecord, false, false));
    }
}

// The import job's analysis step analyses the imported files that need it; a stopped job
// records no failure for the file under way.
TEST_F(AudioAnalysisTest, TheImportStepAnalysesImportedFilesAndAStopIsNoFailure)
{
    CMediaFile* pRecord = ImportTone("imported.wav", kToneVolumeHalf);
    ASSERT_NE(pRecord, nullptr) << "gst-launch-1.0 could not make the tone";
    CMediaInfoArray files(m_spCore->GetDatabase());
    files.Append(pRecord->GetKey());
    EXPECT_EQ(0, AnalyzeImportedFiles(files, [] { return true; }));
    EXPECT_TRUE(NeedsAudioAnalysis(pRecord, true, true)) << "a stop is no failure";
    EXPECT_EQ(1, AnalyzeImportedFiles(files, [] { return false; }));
    EXPECT_NE(0.0, pRecord->GetNumber(kFieldReplayGain));
    EXPECT_EQ(0, AnalyzeImportedFiles(files, [] { return false; })) << "an analysed file is skipped";
}

TEST_F(AudioAnalysisTest, AFileThatDoesNotDecodeIsAnErrorOfItsOwnAndIsNotRetriedSoon)
{
    const fs::path path = Music() / "broken.wav";
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(MakeToneWav(path, kToneVolumeHalf));
    ImportAndWait(Paths({path}));
    CMediaFile* pRecord = Find(path);
    ASSERT_NE(pRecord, nullptr);
    // The header stays, the samples become text that no decoder takes.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
    SAudioAnalysis analysis;
    EXPECT_EQ(EAudioAnalysisResult::Error, Analyze(pRecord, analysis));
    StoreAudioAnalysisFailure(pRecord);
    EXPECT_EQ(0.0, pRecord->GetNumber(kFieldReplayGain));
    EXPECT_TRUE(NeedsAudioAnalysis(pRecord, true, false));
    EXPECT_FALSE(NeedsAudioAnalysis(pRecord, true, true)) << "a failure of today is not retried";
}

TEST_F(AudioAnalysisTest, AStopEndsTheAnalysisWithoutAResult)
{
    CMediaFile* pRecord = ImportTone("long.wav", kToneVolumeHalf);
    ASSERT_NE(pRecord, nullptr);
    std::atomic<BOOL> bStop{TRUE};
    SAudioAnalysis analysis;
    CWString strError;
    EXPECT_EQ(EAudioAnalysisResult::Stopped,
              AnalyzeAudioStream(pRecord->GetString(kFieldFilename), {}, bStop, analysis, strError));
    EXPECT_FALSE(analysis.bHasGain);
}

TEST_F(AudioAnalysisTest, AnalysisFieldsCountAFileAnalysedByAnyOfItsValues)
{
    std::vector<CMediaFile*> apRecords;
    for (int i = 0; i < 6; ++i) {
        apRecords.push_back(ImportTone("t" + std::to_string(i) + ".wav", kToneVolumeHalf));
        ASSERT_NE(apRecords.back(), nullptr);
    }
    const struct {
        const char16_t* pszField;
        double dValue;
        bool bVolume;
        bool bBPM;
        bool bUnanalysed;
    } kCases[] = {
        {nullptr, 0.0, false, false, true},
        {kFieldReplayGain, kAnalysedZeroGain, true, false, false},
        {kFieldPeakLevel, 0.25, true, false, false},
        // Narrowed to a float the peak is 0: no peak level.
        {kFieldPeakLevel, 1e-50, false, false, true},
        {kFieldBPM, 120, false, true, false},
        {kFieldIntensity, 3, false, false, false},
    };
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const auto& test = kCases[i];
        SCOPED_TRACE(i);
        CMediaFile* pRecord = apRecords[i];
        if (test.pszField)
            ASSERT_TRUE(pRecord->SetNumber(test.pszField, test.dValue, 60, false));
        CAnalysisFields fields(pRecord->GetDatabase(), pRecord);
        EXPECT_EQ(test.bVolume, fields.HasVolumeData());
        EXPECT_EQ(test.bBPM, fields.HasBPM());
        EXPECT_EQ(test.bUnanalysed, fields.IsUnanalysed());
    }
    CAnalysisFields none(apRecords[1]->GetDatabase(), nullptr);
    EXPECT_FALSE(none.HasVolumeData());
    EXPECT_FALSE(none.HasBPM());
    EXPECT_TRUE(none.IsUnanalysed());
}

TEST(AudioIntensityTest, LouderTracksGradeHigher)
{
    const struct {
        double dGain;
        int nGrade;
    } kCases[] = {{12.0, 1}, {6.0, 1}, {2.5, 2}, {0.0, 3}, {-2.0, 3}, {-5.9, 4}, {-6.0, 4}, {-15.0, 5}};
    for (const auto& test : kCases)
        EXPECT_EQ(test.nGrade, IntensityFromGain(test.dGain)) << test.dGain;
}

} // namespace
