// The built program on a library of tones made by GStreamer's test source: Tools > Advanced
// Tools > Analyze Audio analyses the selected files, and the library keeps their peak levels
// and gains (a gain of exactly 0 dB as -0.0001); then Convert Format turns one of them into a
// FLAC file that decodes and carries the library's tags.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/startup/AppCommandLineActions.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Keyboard.h"
#include "support/GeneratedTags.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/ToneFixtures.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "tools/analysis/AnalysisFields.h"
#include "tools/analysis/AudioAnalysis.h"

namespace {

namespace fs = std::filesystem;

// The "Tools" title of the menu bar, and the first row of the library view.
constexpr int kAnalysisToolsTitleX = 169;
constexpr int kAnalysisNameHeaderX = 100;
constexpr int kAnalysisHeaderY = 10;
constexpr int kAnalysisFirstRowY = 30;

struct STone {
    const char* pszFile;
    const char* pszVolume;
};
constexpr STone kTones[] = {
    {"half.wav", kToneVolumeHalf}, {"full.wav", kToneVolumeFull}, {"zero gain.wav", kToneVolumeZeroGain}};

class AnalysisProgramTest : public CHalvoraTest {
protected:
    fs::path Music() const { return HomePath() / "Music"; }
    fs::path Input() const { return HomePath() / "desktop-input"; }

    // Home (the first item, which Down leaves when it is greyed), then Down over the selectable
    // items to the one with the text; empty when the level has no such selectable item.
    static std::string KeysTo(const std::vector<SLoggedMenuItem>& aItems, const std::string& strText)
    {
        std::string strKeys = "type " + std::to_string(VK_HOME) + '\n';
        bool bFirst = true;
        for (const SLoggedMenuItem& item : aItems) {
            std::string strItem = item.strText;
            std::erase(strItem, '&');
            if (!item.IsSelectable()) {
                if (bFirst)
                    strKeys += "type " + std::to_string(VK_DOWN) + '\n';
                bFirst = false;
                continue;
            }
            if (strItem == strText)
                return strKeys;
            bFirst = false;
            strKeys += "type " + std::to_string(VK_DOWN) + '\n';
        }
        return std::string();
    }
    // Opens the level with the input and goes to the item: false when it was not there.
    bool GoToMenuItem(const std::string& strOpen, const std::string& strItem, int nDepth)
    {
        const size_t nMark = ProgramLogMark();
        // A mark written once the level shows is logged after all of its items.
        const std::string strMark = "menu level " + std::to_string(nDepth) + " at " + std::to_string(nMark);
        if (!WriteProgramInput(Input(), strOpen) ||
            !WaitForProgramLogAfter(nMark, "Menu shown at depth " + std::to_string(nDepth)) ||
            !WriteProgramInput(Input(), "mark " + strMark + '\n') ||
            !WaitForProgramLogAfter(nMark, "Desktop mark " + strMark))
            return false;
        const std::string strKeys = KeysTo(WaitForLoggedMenuLevel(nMark), strItem);
        EXPECT_FALSE(strKeys.empty()) << strItem << " is not an enabled item";
        return !strKeys.empty() && WriteProgramInput(Input(), strKeys);
    }
};

TEST_F(AnalysisProgramTest, AnalyzeAudioStoresPeaksAndGainsAndConvertFormatWritesATaggedFlac)
{
    fs::create_directories(Music());
    for (const STone& tone : kTones)
        ASSERT_TRUE(MakeToneWav(Music() / tone.pszFile, tone.pszVolume)) << "gst-launch-1.0 made no tone";
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", Music().string()})));
    ASSERT_EQ(0, mkfifo(Input().c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", Input().string()}, {"HALVORA_LOG_MENUS", "1"}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    // Start-up's background steps end first: the menus then offer what the program has.
    const bool bShown = WaitForScreenshot(start.screenshot) &&
                        WaitForProgramLog("CFileViewListCtrl::ReloadFiles\t3 files") &&
                        WaitForProgramLog("CLoaderThread::Thread\tFinish");
    std::map<std::string, RECT> mapLayout = bShown ? ReadScreenshotLayout(start.screenshot)
                                                   : std::map<std::string, RECT>();
    const RECT rcView = mapLayout["Main Frame - HV View 1"];
    const RECT rcBar = mapLayout["Main Frame - Menu Bar"];
    const auto fnClick = [](int x, int y) { return "click " + std::to_string(x) + ' ' + std::to_string(y) + '\n'; };
    // All three files selected: the first row, then Shift+End.
    const bool bSelected =
        bShown &&
        WriteProgramInput(Input(), fnClick(rcView.left + kAnalysisNameHeaderX, rcView.top + kAnalysisHeaderY)) &&
        WriteProgramInput(Input(), fnClick(rcView.left + 120, rcView.top + kAnalysisFirstRowY) + "press " +
                                       std::to_string(VK_SHIFT) + "\ntype " + std::to_string(VK_END) + "\nrelease " +
                                       std::to_string(VK_SHIFT) + '\n');
    // Tools > Advanced Tools > Analyze Audio..., then Analyze (the dialog's default button).
    size_t nMark = ProgramLogMark();
    const bool bChosen =
        bSelected && GoToMenuItem(fnClick(kAnalysisToolsTitleX, (rcBar.top + rcBar.bottom) / 2), "Advanced Tools", 0) &&
        GoToMenuItem("type " + std::to_string(VK_RIGHT) + '\n', "Analyze Audio...", 1) &&
        WriteProgramInput(Input(), "type " + std::to_string(VK_RETURN) + '\n');
    const bool bOpened = bChosen && WaitForProgramLogAfter(nMark, "Analyze Audio with 3 files");
    nMark = ProgramLogMark();
    const bool bStarted = bOpened && WriteProgramInput(Input(), "type " + std::to_string(VK_RETURN) + '\n') &&
                          WaitForProgramLogAfter(nMark, "Starting analyze file ht");
    // Each file ends with a "Finished analyze" line; the third leaves the dialog idle.
    const bool bFinished = bStarted && WaitUntil([&] {
                               const std::string strLog = ReadTextFileFrom(GetLogFilePath().ToUtf8(), nMark);
                               size_t nCount = 0;
                               for (size_t n = strLog.find("Finished analyze"); n != std::string::npos;
                                    n = strLog.find("Finished analyze", n + 1))
                                   ++nCount;
                               return nCount == std::size(kTones);
                           });
    const bool bClosed = bFinished && WriteProgramInput(Input(), "type " + std::to_string(VK_ESCAPE) + '\n');
    // Then the first file alone: Tools > Advanced Tools > Convert Format..., and Start.
    nMark = ProgramLogMark();
    const bool bConvertChosen =
        bClosed && WriteProgramInput(Input(), fnClick(rcView.left + 120, rcView.top + kAnalysisFirstRowY)) &&
        GoToMenuItem(fnClick(kAnalysisToolsTitleX, (rcBar.top + rcBar.bottom) / 2), "Advanced Tools", 0) &&
        GoToMenuItem("type " + std::to_string(VK_RIGHT) + '\n', "Convert Format...", 1) &&
        WriteProgramInput(Input(), "type " + std::to_string(VK_RETURN) + '\n');
    const bool bConverted = bConvertChosen &&
                            WaitForProgramLogAfter(nMark, "Convert Files with 1 files to FLAC Encoder") &&
                            WriteProgramInput(Input(), "type " + std::to_string(VK_RETURN) + '\n') &&
                            WaitForProgramLogAfter(nMark, "Report: Successfully converted 1");
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShown) << "the library view did not list the tones";
    ASSERT_TRUE(bChosen) << "Tools > Advanced Tools > Analyze Audio... could not be chosen";
    ASSERT_TRUE(bOpened) << "the Analyze Audio dialog did not open";
    ASSERT_TRUE(bStarted) << "Analyze started no worker";
    ASSERT_TRUE(bFinished) << "the analysis of the three files did not finish";
    EXPECT_TRUE(bClosed);

    HVDB library(kDefaultLibraryName, CWString::FromUtf8((HomePath() / "data" / "Library").string() + "/"));
    ASSERT_TRUE(library.Load());
    // The converted tone's record points at its FLAC file now.
    const auto fnRecord = [&](const char* pszFile) {
        CMediaFile* pRecord = library.GetFileMap()->FindFileByFilename(CWString::FromUtf8((Music() / pszFile).string()),
                                                                       kSavedInLibrary);
        return pRecord
                   ? pRecord
                   : library.GetFileMap()->FindFileByFilename(
                         CWString::FromUtf8((Music() / pszFile).replace_extension(".flac").string()), kSavedInLibrary);
    };
    CMediaFile* pHalf = fnRecord("half.wav");
    CMediaFile* pFull = fnRecord("full.wav");
    CMediaFile* pZero = fnRecord("zero gain.wav");
    ASSERT_TRUE(pHalf && pFull && pZero);
    EXPECT_EQ(CWString(u"50%"), pHalf->GetString(kFieldPeakLevel, kValueDisplay));
    EXPECT_EQ(CWString(u"100%"), pFull->GetString(kFieldPeakLevel, kValueDisplay));
    EXPECT_NE(0.0, pHalf->GetNumber(kFieldReplayGain));
    EXPECT_DOUBLE_EQ(kAnalysedZeroGain, pZero->GetNumber(kFieldReplayGain));
    for (CMediaFile* pRecord : {pHalf, pFull, pZero}) {
        CAnalysisFields fields(&library, pRecord);
        EXPECT_FALSE(fields.IsUnanalysed()) << pRecord->GetString(kFieldFilename).ToUtf8();
    }

    ASSERT_TRUE(bConvertChosen) << "Tools > Advanced Tools > Convert Format... could not be chosen";
    ASSERT_TRUE(bConverted) << "Convert Files did not report one converted file";
    // One tone has a FLAC twin now: it decodes, carries the record's name, and the record
    // points at it.
    std::vector<fs::path> aFlacs;
    for (const auto& entry : fs::directory_iterator(Music()))
        if (entry.path().extension() == ".flac")
            aFlacs.push_back(entry.path());
    ASSERT_EQ(1U, aFlacs.size());
    const fs::path flac = aFlacs.front();
    CMediaFile* pConverted = library.GetFileMap()->FindFileByFilename(CWString::FromUtf8(flac.string()),
                                                                      kSavedInLibrary);
    ASSERT_NE(pConverted, nullptr) << "the record follows the new file";
    EXPECT_EQ(std::vector<std::string>{pConverted->GetString(kFieldName).ToUtf8()}, ReadTagLibValues(flac, "TITLE"));
    std::atomic<BOOL> bStop{FALSE};
    SAudioAnalysis analysis;
    CWString strError;
    EXPECT_EQ(EAudioAnalysisResult::Done,
              AnalyzeAudioStream(CWString::FromUtf8(flac.string()), {}, bStop, analysis, strError))
        << strError.ToUtf8();
}

} // namespace
