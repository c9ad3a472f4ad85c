// The audio analysis on WAV files that GStreamer's test source made: the measured peak and gain
// as the library keeps them and as rganalysis alone measures them, the "not analysed" rules of
// the analysis fields, a file that does not decode, and what a record keeps of each outcome a
// run can have (fake results: all or nothing is written).

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/NumberText.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/ToneFixtures.h"
#include "system/modules/FieldNames.h"
#include "system/xml/XmlPropertyHolder.h"
#include "tools/analysis/AnalysisFields.h"
#include "tools/analysis/AudioAnalysis.h"
#include "tools/analysis/ImportAnalysisStep.h"
#include "tools/library/LibraryToolTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Measures real WAV files and hand-filled results, then checks what the library record keeps of
// them. A tone is generated and imported, AnalyzeAudioStream measures the file that the record
// names, and WriteAnalysisResults or StoreAnalysisOutcome turns the measurement into fields.
// NeedsAudioAnalysis and CAnalysisFields read those fields back to decide whether the file still
// counts as unanalysed. Tests that depend on stored fields alone create a record through the file
// map, with no tone behind it. IntensityFromGain is also checked by itself, without a library.
class AudioAnalysisTest : public CLibraryToolTest {
protected:
    // The tone of that volume, imported; its record.
    CMediaFile* ImportTone(const std::string& strName, const char* pszVolume)
    {
        const fs::path path = Music() / strName;
        fs::create_directories(path.parent_path());
        // A null return means the tone could not be made, so callers assert on the pointer before
        // they use the record.
        if (!MakeToneWav(path, pszVolume))
            return nullptr;
        ImportAndWait(Paths({path}));
        return Find(path);
    }
    // The file is found through the record's own file name and read at the time of the call, so a
    // test can change the file after the import and have the new content analysed.
    static EAudioAnalysisResult Analyze(CMediaFile* pRecord, SAudioAnalysis& analysis)
    {
        // Nothing sets this flag later, so a run through this helper is never asked to stop; the
        // stop test has to pass a flag of its own.
        std::atomic<BOOL> bStop{FALSE};
        CWString strError;
        return AnalyzeAudioStream(pRecord->GetString(kFieldFilename), {}, bStop, analysis, strError);
    }
};

TEST_F(AudioAnalysisTest, PeakAndGainReachTheRecordAsTheLibraryKeepsThem)
{
    // The peak is compared as display text and the gain as a stored number. The zero-gain tone
    // must come back as kAnalysedZeroGain, because a plain 0 is what a record without a gain reads
    // as.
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
        // Each case has its own file name and so its own record; values written for one case
        // cannot satisfy the next.
        CMediaFile* pRecord = ImportTone(test.pszName, test.pszVolume);
        ASSERT_NE(pRecord, nullptr) << "gst-launch-1.0 could not make the tone";
        ASSERT_TRUE(IsAnalysableFile(pRecord));
        SAudioAnalysis analysis;
        ASSERT_EQ(EAudioAnalysisResult::Done, Analyze(pRecord, analysis));
        ASSERT_TRUE(WriteAnalysisResults(pRecord, analysis));
        EXPECT_EQ(CWString::FromUtf8(test.pszPeakShown), pRecord->GetString(kFieldPeakLevel, kValueDisplay));
        // NAN compares unequal even to itself, so the marker has to be tested with isnan and not
        // with ==.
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
        // With the second argument true, files that already have results are left out; with false,
        // as in the next check, the same file is wanted again.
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
    // The list holds keys and not record pointers, so it needs the database in which the step can
    // find the records.
    CMediaInfoArray files(m_spCore->GetDatabase());
    files.Append(pRecord->GetKey());
    // The callback answers whether to stop. It says yes from the start, so no file is counted as
    // analysed.
    EXPECT_EQ(0, AnalyzeImportedFiles(files, [] { return true; }));
    // With the third argument true, a recent failure would make this false. A true result
    // therefore shows that the stop left no failure date behind.
    EXPECT_TRUE(NeedsAudioAnalysis(pRecord, true, true)) << "a stop is no failure";
    // The return value counts the files analysed in this call: 1 here, and 0 below, when the same
    // list holds nothing left to do.
    EXPECT_EQ(1, AnalyzeImportedFiles(files, [] { return false; }));
    EXPECT_NE(0.0, pRecord->GetNumber(kFieldReplayGain));
    EXPECT_EQ(0, AnalyzeImportedFiles(files, [] { return false; })) << "an analysed file is skipped";
}

TEST_F(AudioAnalysisTest, AFileThatDoesNotDecodeIsAnErrorOfItsOwnAndIsNotRetriedSoon)
{
    const fs::path path = Music() / "broken.wav";
    fs::create_directories(path.parent_path());
    // The file has to be a proper tone while it is imported, so that a record exists; only
    // afterwards is its content replaced.
    ASSERT_TRUE(MakeToneWav(path, kToneVolumeHalf));
    ImportAndWait(Paths({path}));
    CMediaFile* pRecord = Find(path);
    ASSERT_NE(pRecord, nullptr);
    // The header stays, the samples become text that no decoder takes.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
    SAudioAnalysis analysis;
    const EAudioAnalysisResult eResult = Analyze(pRecord, analysis);
    EXPECT_EQ(EAudioAnalysisResult::Error, eResult);
    // The returned text is the status for the user; the same call also stores the failure date
    // that the last check of this test depends on.
    EXPECT_EQ(u"Error", StoreAnalysisOutcome(pRecord, eResult, analysis));
    EXPECT_EQ(0.0, pRecord->GetNumber(kFieldReplayGain));
    // The gain is still 0, so the file counts as unanalysed. The third argument alone decides
    // whether the failure just recorded holds it back.
    EXPECT_TRUE(NeedsAudioAnalysis(pRecord, true, false));
    EXPECT_FALSE(NeedsAudioAnalysis(pRecord, true, true)) << "a failure of today is not retried";
}

// A failure 364 days ago is still recent; one 365 days ago is tried again.
TEST_F(AudioAnalysisTest, AFailureIsRetriedAfter365Days)
{
    for (const int nDays : {364, 365}) {
        SCOPED_TRACE(nDays);
        // A bare record is enough, since only its stored failure date is under test. Each round
        // makes a new one, so the two dates do not mix.
        CMediaFile* pRecord = FileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        CXmlPropertyHolder info;
        CWString strDate;
        // The date is a number that counts days, so subtracting 364 or 365 moves it back by
        // exactly that many days.
        strDate.SetDouble(GetLocalTimeAsDate().GetValue() - nDays, 5);
        info.SetString(u"LastFailedDate", strDate);
        (void)pRecord->SetString(kFieldAudioAnalysisInfo, info.ToXml(), false);
        // The two rounds stand on either side of the limit: 364 days expects false, 365 expects
        // true.
        EXPECT_EQ(nDays == 365, NeedsAudioAnalysis(pRecord, true, true));
        EXPECT_TRUE(NeedsAudioAnalysis(pRecord, true, false));
    }
}

TEST_F(AudioAnalysisTest, AStopEndsTheAnalysisWithoutAResult)
{
    CMediaFile* pRecord = ImportTone("long.wav", kToneVolumeHalf);
    ASSERT_NE(pRecord, nullptr);
    // The flag is already set before the call, so the outcome does not depend on how fast the tone
    // is decoded.
    std::atomic<BOOL> bStop{TRUE};
    SAudioAnalysis analysis;
    CWString strError;
    EXPECT_EQ(EAudioAnalysisResult::Stopped,
              AnalyzeAudioStream(pRecord->GetString(kFieldFilename), {}, bStop, analysis, strError));
    // Code that looks only at the flags must not take a stopped run for a measured one.
    EXPECT_FALSE(analysis.bHasGain);
}

// The track gain that gst-launch-1.0's rganalysis alone gives for the file; NAN when it failed.
double ReplayGainAlone(const fs::path& path, const fs::path& output)
{
    // Each element reaches the program as one argument with no shell in between, so the space in
    // "ten seconds.wav" does not split the path.
    std::vector<std::string> aArguments = {
        "gst-launch-1.0", "-t", "filesrc", "location=" + path.string(), "!", "decodebin", "!", "audioconvert", "!",
        "rganalysis",     "!",  "fakesink"};
    // These pointers lead into the strings of aArguments, which must stay alive and unchanged
    // until the process has been started.
    std::vector<char*> apArguments;
    for (std::string& strArgument : aArguments)
        apArguments.push_back(strArgument.data());
    // posix_spawnp finds the end of the argument list by this null pointer.
    apArguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes to the file, which is emptied first, so no line of an
    // earlier run can be read as this one's result.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t nPid = 0;
    int nStatus = 0;
    // The order counts: waitpid runs only after a successful start, and the exit status is read
    // only when the process ended normally. The wait also ensures that the output is complete
    // before it is opened below.
    const bool bRan = posix_spawnp(&nPid, "gst-launch-1.0", &actions, nullptr, apArguments.data(), environ) == 0 &&
                      waitpid(nPid, &nStatus, 0) == nPid && WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(output);
    const std::string strTag = "replaygain track gain: ";
    // After a failed run bRan keeps the loop from reading a line, so partial output never yields a
    // gain and the function returns NAN.
    for (std::string strLine; bRan && std::getline(in, strLine);) {
        const size_t nAt = strLine.find(strTag);
        // The first matching line wins. stod stops at the first character that is not part of the
        // number, so "replaygain track gain: -3.50 dB" gives -3.5.
        if (nAt != std::string::npos)
            return std::stod(strLine.substr(nAt + strTag.size()));
    }
    return NAN;
}

TEST_F(AudioAnalysisTest, TheGainOfATenSecondToneIsThatOfRganalysisAlone)
{
    // No import is needed here, because the stream analysis takes a path and no record.
    const fs::path path = Music() / "ten seconds.wav";
    fs::create_directories(path.parent_path());
    // 431 buffers of 1024 frames: 10 s at 44100 Hz.
    ASSERT_TRUE(MakeToneWav(path, "0.3", 431)) << "gst-launch-1.0 could not make the tone";
    const double dAlone = ReplayGainAlone(path, Music() / "rganalysis.txt");
    ASSERT_FALSE(std::isnan(dAlone)) << "rganalysis alone gave no gain";
    std::atomic<BOOL> bStop{FALSE};
    SAudioAnalysis analysis;
    CWString strError;
    ASSERT_EQ(EAudioAnalysisResult::Done,
              AnalyzeAudioStream(CWString::FromUtf8(path.string()), {}, bStop, analysis, strError))
        << strError.ToUtf8();
    // The two pipelines need not agree to the last digit; half a decibel either way is accepted.
    EXPECT_NEAR(dAlone, analysis.dTrackGain, 0.5);
    EXPECT_TRUE(analysis.bHasPeak);
    EXPECT_TRUE(analysis.bHasTempo) << "the tempo detector ran to the end (a tone has no beat: 0)";
}

// What a record keeps of each outcome of a run: the four values only when all were measured,
// the failure date for a failed or incomplete run, nothing for a stop.
TEST_F(AudioAnalysisTest, ARunWritesAllFourValuesOrNoneAndRecordsItsFailures)
{
    // Builds a complete result with all three flags set and a fixed peak of 0.5, which the loop
    // below looks for. The incomplete cases are copies with one flag cleared.
    const auto fnMeasured = [](double dGain, double dBPM) {
        SAudioAnalysis analysis;
        analysis.dTrackGain = dGain;
        analysis.dPeak = 0.5;
        analysis.dBPM = dBPM;
        analysis.bHasGain = analysis.bHasPeak = analysis.bHasTempo = true;
        return analysis;
    };
    SAudioAnalysis noTempo = fnMeasured(-3.0, 0.0);
    noTempo.bHasTempo = false;
    SAudioAnalysis noPeak = fnMeasured(-3.0, 120.0);
    noPeak.bHasPeak = false;
    // A tempo of 0 with its flag set is a valid result and is stored as 0. The same 0 without the
    // flag turns a Done run into "Error" and nothing is written. A measured 119.6 BPM is stored as
    // 120.
    const struct {
        const char* pszCase;
        EAudioAnalysisResult eResult;
        SAudioAnalysis analysis;
        const char16_t* pszStatus;
        double dGain; // stored; NAN: nothing is written
        int nBPM;
        bool bFailureDate;
    } kCases[] = {
        {"measured", EAudioAnalysisResult::Done, fnMeasured(-3.25, 119.6), u"Done", -3.25, 120, false},
        {"exactly 0 dB", EAudioAnalysisResult::Done, fnMeasured(0.0, 90.0), u"Done", kAnalysedZeroGain, 90, false},
        {"no beat found", EAudioAnalysisResult::Done, fnMeasured(-3.0, 0.0), u"Done", -3.0, 0, false},
        {"no tempo measured", EAudioAnalysisResult::Done, noTempo, u"Error", NAN, 0, true},
        {"no peak measured", EAudioAnalysisResult::Done, noPeak, u"Error", NAN, 0, true},
        {"decoder failed", EAudioAnalysisResult::Error, SAudioAnalysis(), u"Error", NAN, 0, true},
        {"stopped", EAudioAnalysisResult::Stopped, fnMeasured(-3.0, 120.0), u"Skipped", NAN, 0, false},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.pszCase);
        CMediaFile* pRecord = FileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        // An earlier failure and earlier values: a success clears the one and replaces the others.
        CXmlPropertyHolder info;
        // Day 1 differs both from today and from the 0 that a missing date reads as, so the three
        // endings checked below can be told apart.
        info.SetString(u"LastFailedDate", u"1.00000");
        ASSERT_TRUE(pRecord->SetString(kFieldAudioAnalysisInfo, info.ToXml(), false));
        // No case measures 7.5 dB or 77 BPM, so a value that should have stayed, or should have
        // been replaced, shows up at once.
        ASSERT_TRUE(pRecord->SetString(kFieldReplayGain, u"7.5", false));
        ASSERT_TRUE(pRecord->SetString(kFieldBPM, u"77", false));
        ASSERT_TRUE(pRecord->SetString(kFieldIntensity, u"1", false));

        EXPECT_EQ(CWString(test.pszStatus), StoreAnalysisOutcome(pRecord, test.eResult, test.analysis));
        const bool bWritten = !std::isnan(test.dGain);
        EXPECT_DOUBLE_EQ(bWritten ? test.dGain : 7.5, pRecord->GetNumber(kFieldReplayGain));
        EXPECT_EQ(bWritten ? test.nBPM : 77, pRecord->GetInt(kFieldBPM));
        // The grade comes from the measured gain and not from the stored one: in the "exactly 0
        // dB" case from 0.0, although the record holds kAnalysedZeroGain.
        EXPECT_EQ(bWritten ? IntensityFromGain(test.analysis.dTrackGain) : 1, pRecord->GetInt(kFieldIntensity));
        // The peak was not filled in beforehand, so an empty field proves that nothing was
        // written.
        if (bWritten)
            EXPECT_DOUBLE_EQ(0.5, pRecord->GetNumber(kFieldPeakLevel));
        else
            EXPECT_TRUE(pRecord->IsFieldEmpty(kFieldPeakLevel));
        const double dFailed = TextToDouble(
            CXmlPropertyHolder(pRecord->GetString(kFieldAudioAnalysisInfo)).Get(u"LastFailedDate"));
        // One day of tolerance keeps the check valid when midnight passes during the test.
        if (test.bFailureDate)
            EXPECT_NEAR(GetLocalTimeAsDate().GetValue(), dFailed, 1.0) << "the failure is dated today";
        else if (bWritten)
            EXPECT_EQ(0.0, dFailed) << "a success clears the failure";
        else
            EXPECT_EQ(1.0, dFailed) << "a stop keeps the record as it was";
    }
}

TEST_F(AudioAnalysisTest, AnalysisFieldsCountAFileAnalysedByAnyOfItsValues)
{
    // One record for each row of the table below, matched by index. A new row needs one more tone
    // here.
    std::vector<CMediaFile*> apRecords;
    for (int i = 0; i < 6; ++i) {
        apRecords.push_back(ImportTone("t" + std::to_string(i) + ".wav", kToneVolumeHalf));
        ASSERT_NE(apRecords.back(), nullptr);
    }
    // A lone intensity is neither volume data nor a tempo, yet the file no longer counts as
    // unanalysed. The value 1e-50 lies below the smallest positive float, about 1.4e-45, and so
    // becomes 0.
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
        // The first case has no field and checks an imported record as it is.
        if (test.pszField)
            ASSERT_TRUE(pRecord->SetNumber(test.pszField, test.dValue, 60, false));
        CAnalysisFields fields(pRecord->GetDatabase(), pRecord);
        EXPECT_EQ(test.bVolume, fields.HasVolumeData());
        EXPECT_EQ(test.bBPM, fields.HasBPM());
        EXPECT_EQ(test.bUnanalysed, fields.IsUnanalysed());
    }
    // Without a record the answers are those of a file that was never analysed, so a null pointer
    // is valid input.
    CAnalysisFields none(apRecords[1]->GetDatabase(), nullptr);
    EXPECT_FALSE(none.HasVolumeData());
    EXPECT_FALSE(none.HasBPM());
    EXPECT_TRUE(none.IsUnanalysed());
}

TEST(AudioIntensityTest, LouderTracksGradeHigher)
{
    // The gain is the correction a track needs, so a loud track has a negative one: 12 dB gives
    // grade 1, 0 dB gives 3 and -15 dB gives 5.
    const struct {
        double dGain;
        int nGrade;
    } kCases[] = {{12.0, 1}, {6.0, 1}, {2.5, 2}, {0.0, 3}, {-2.0, 3}, {-5.9, 4}, {-6.0, 4}, {-15.0, 5}};
    for (const auto& test : kCases)
        EXPECT_EQ(test.nGrade, IntensityFromGain(test.dGain)) << test.dGain;
}

} // namespace
