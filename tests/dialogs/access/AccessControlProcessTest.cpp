// The built program, headless, over a library of 10 generated tracks with access ratings from
// G to NC-17: through the desktop input the user opens "Access Control...", sets a password,
// enables access control with the preset that also hides PG-13 and confirms. After a restart
// the Audio view lists only the tracks the preset lets through, the settings hold no trace of
// the password's text, and a wrong password leaves the filter on.
// Party mode over the same library: the view open on the library lists it again after each
// switch, in and out, and the program ends cleanly.

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "core/PasswordHash.h"
#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTracks = 10;
const char16_t* const kAccessRatings[] = {u"G", u"PG", u"PG-13", u"R", u"NC-17"};
// "Prevent access to ratings: PG-13, R, NC-17, Adult" lets G and PG through.
constexpr int kAllowedTracks = 4;
constexpr char kPassword[] = "Swordfish7";
constexpr int kAccessControlCommand = 22016;
constexpr int kPartyModeCommand = 22002;
constexpr int kTab = 0x09;
constexpr int kEnter = 0x0D;
constexpr int kEscape = 0x1B;
constexpr int kSpace = 0x20;
constexpr int kDown = 0x28;
constexpr auto kInputSettling = std::chrono::milliseconds(300);

class AccessControlProcessTest : public CHalvoraTest {
protected:
    CWString LibraryFolder() const { return CWString::FromUtf8((HomePath() / "data" / "Library").string() + "/"); }

    void WriteLibrary()
    {
        HVDB library(u"Library", LibraryFolder());
        ASSERT_TRUE(library.Load());
        CFieldArray* pFields = library.GetFieldArray();
        CLibraryField* pMediaType = pFields->FindField(u"Media Type");
        CLibraryField* pName = pFields->FindField(u"Name");
        CLibraryField* pFilename = pFields->FindField(u"Filename");
        CLibraryField* pAccess = pFields->FindField(u"Access Rating");
        CLibraryField* pRating = pFields->FindField(u"Rating");
        ASSERT_TRUE(pMediaType && pName && pFilename && pAccess && pRating);
        {
            CScopedLock lock(library.GetLock());
            for (int i = 0; i < kTracks; ++i) {
                CMediaFile* pFile = library.GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
                pFile->SetFieldValue(pMediaType, u"Audio", false);
                pFile->SetFieldValue(pName, CWString::FormatNew(u"Track %02d", i), false);
                pFile->SetFieldValue(pFilename, CWString::FormatNew(u"/generated/track%02d.mp3", i), false);
                pFile->SetFieldValue(pAccess, kAccessRatings[i % 5], false);
                pFile->SetFieldValue(pRating, CWString::FormatNew(u"%d", i % 5 + 1), false);
            }
        }
        ASSERT_TRUE(library.Save(false, true));
    }

    static bool Input(const fs::path& input, const std::string& strLines)
    {
        const bool bWritten = WriteProgramInput(input, strLines);
        std::this_thread::sleep_for(kInputSettling);
        return bWritten;
    }
    static std::string Key(int nKey) { return "type " + std::to_string(nKey) + '\n'; }

    // Starts the program on the desktop input and shows the Audio view (the tree's second
    // item); its pid, or -1 when the view with nFiles files did not come.
    pid_t StartOnAudioView(const fs::path& input, int nFiles, const char* pszShot)
    {
        SProgramStart start;
        start.screenshot = HomePath() / pszShot;
        start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
        const pid_t nProgram = StartProgram({}, start);
        if (nProgram <= 0 || !WaitForScreenshot(start.screenshot))
            return nProgram;
        const RECT rcTree = ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"];
        const fs::path log = HomePath() / "data" / "Log.txt";
        const std::string strFiles = "CFileViewListCtrl::ReloadFiles\t" + std::to_string(nFiles) + " files";
        // Start, Playing Now, then Audio: its row first, the others only when the layout moved it.
        for (const int nRow : {2, 3, 1, 0, 4}) {
            const int y = rcTree.top + 10 + nRow * 17;
            const size_t nMark = ProgramLogMark();
            if (Input(input, "click " + std::to_string(rcTree.left + 30) + ' ' + std::to_string(y) + '\n') &&
                WaitUntil(
                    [&] { return ReadTextFileFrom(log, nMark).find("View info name: Audio") != std::string::npos; },
                    std::chrono::seconds(5))) {
                m_bAudioShown = WaitForProgramLogAfter(nMark, strFiles);
                break;
            }
        }
        return nProgram;
    }

    // Every settings file, as raw bytes.
    std::string SettingsBytes() const
    {
        std::string strAll;
        for (const auto& entry : fs::recursive_directory_iterator(HomePath() / "config")) {
            if (entry.is_regular_file()) {
                std::ifstream file(entry.path(), std::ios::binary);
                strAll.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
            }
        }
        return strAll;
    }

    bool m_bAudioShown = false;
};

std::string Utf16(const std::string& strText)
{
    std::string strWide;
    for (const char ch : strText) {
        strWide += ch;
        strWide += '\0';
    }
    return strWide;
}

TEST_F(AccessControlProcessTest, APresetSetBehindANewPasswordFiltersTheLibraryAfterARestart)
{
    WriteLibrary();
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));

    // First run: every track shows; the password is set and the preset chosen.
    pid_t nProgram = StartOnAudioView(input, kTracks, "first.png");
    ASSERT_GT(nProgram, 0);
    const bool bFirstShown = std::exchange(m_bAudioShown, false);
    bool bFiltered = false;
    if (bFirstShown) {
        const size_t nMark = ProgramLogMark();
        bFiltered = Input(input, "command " + std::to_string(kAccessControlCommand) + '\n') &&
                    Input(input, std::string("text ") + kPassword + '\n' + Key(kTab) + "text " + kPassword + '\n') &&
                    Input(input, "snapshot " + (HomePath() / "password.png").string() + '\n' + Key(kEnter)) &&
                    Input(input, Key(kSpace) + Key(kTab) + Key(kDown)) &&
                    Input(input, "snapshot " + (HomePath() / "access.png").string() + '\n' + Key(kEnter)) &&
                    WaitForProgramLogAfter(nMark, "CFileViewListCtrl::ReloadFiles\t" + std::to_string(kAllowedTracks) +
                                                      " files");
    }
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bFirstShown) << "no click on the tree showed the Audio view with its " << kTracks << " tracks";
    EXPECT_TRUE(bFiltered) << "the preset did not narrow the view to " << kAllowedTracks << " tracks";

    // The settings hold the password's hash, never its text.
    const std::string strSettings = SettingsBytes();
    EXPECT_EQ(strSettings.find(kPassword), std::string::npos);
    EXPECT_EQ(strSettings.find(Utf16(kPassword)), std::string::npos);
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(u"Properties", key));
        const CWString strStored = key.ReadString(u"AccessControlPassword");
        EXPECT_TRUE(VerifyPassword(strStored, CWString::FromUtf8(kPassword))) << strStored.ToUtf8();
    }
    CloseSettingsRegistry();

    // Second run: the filter holds from the start; a wrong password changes nothing.
    nProgram = StartOnAudioView(input, kAllowedTracks, "second.png");
    ASSERT_GT(nProgram, 0);
    const bool bSecondShown = m_bAudioShown;
    bool bRefused = false;
    if (bSecondShown) {
        const size_t nMark = ProgramLogMark();
        bRefused = Input(input, "command " + std::to_string(kAccessControlCommand) + '\n') &&
                   Input(input, "text wrong\n" + Key(kEnter)) &&
                   WaitForProgramLogAfter(nMark, "Wrong password (1 tries)") && Input(input, Key(kEnter)) &&
                   Input(input, Key(kEscape));
    }
    EXPECT_EQ(0, EndProgram(nProgram));
    EXPECT_TRUE(bSecondShown) << "after the restart the Audio view did not list only the " << kAllowedTracks
                              << " allowed tracks";
    EXPECT_TRUE(bRefused) << "the wrong password was not refused";
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(u"HVDB", key));
    EXPECT_EQ(key.ReadInt(u"Global Filter Enabled", 0), 1);
    EXPECT_EQ(key.ReadString(u"Global Filter").ToUtf8(), "-[Access Rating]=[PG-13],[R],[NC-17],[Adult]");
    key.Close();
    CloseSettingsRegistry();
}

TEST_F(AccessControlProcessTest, PartyModeSwitchesInAndOutWithTheLibraryViewOpen)
{
    WriteLibrary();
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    const pid_t nProgram = StartOnAudioView(input, kTracks, "party.png");
    ASSERT_GT(nProgram, 0);
    const bool bShown = m_bAudioShown;
    const std::string strAllFiles = "CFileViewListCtrl::ReloadFiles\t" + std::to_string(kTracks) + " files";
    const std::string strCommand = "command " + std::to_string(kPartyModeCommand) + '\n';
    bool bEntered = false;
    bool bLeft = false;
    bool bWrongRefused = false;
    if (bShown) {
        // In: a new password, typed twice; the library is the party copy, listed in the view.
        size_t nMark = ProgramLogMark();
        bEntered = Input(input, strCommand) &&
                   Input(input, std::string("text ") + kPassword + '\n' + Key(kTab) + "text " + kPassword + '\n') &&
                   Input(input, "snapshot " + (HomePath() / "party-password.png").string() + '\n' + Key(kEnter)) &&
                   WaitForProgramLogAfter(nMark, "CDatabaseRights::SwitchToCopy") &&
                   WaitForProgramLogAfter(nMark, strAllFiles);
        // A wrong password keeps party mode.
        nMark = ProgramLogMark();
        bWrongRefused = bEntered && Input(input, strCommand) && Input(input, "text wrong\n" + Key(kEnter)) &&
                        WaitForProgramLogAfter(nMark, "Wrong password (1 tries)") && Input(input, Key(kEnter)) &&
                        Input(input, Key(kEscape));
        // Out: the owner's library again.
        nMark = ProgramLogMark();
        bLeft = bWrongRefused && Input(input, strCommand) &&
                Input(input, std::string("text ") + kPassword + '\n' + Key(kEnter)) &&
                WaitForProgramLogAfter(nMark, "CHVDBCore::LoadLibrary") && WaitForProgramLogAfter(nMark, strAllFiles);
        if (bLeft)
            bLeft = ReadTextFileFrom(HomePath() / "data" / "Log.txt", nMark).find("CDatabaseRights::SwitchToCopy") ==
                    std::string::npos;
    }
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShown) << "no click on the tree showed the Audio view with its " << kTracks << " tracks";
    EXPECT_TRUE(bEntered) << "party mode did not load the party copy of the library into the open view";
    EXPECT_TRUE(bWrongRefused) << "a wrong password was not refused";
    EXPECT_TRUE(bLeft) << "leaving party mode did not load the owner's library into the open view";
    const std::string strSettings = SettingsBytes();
    EXPECT_EQ(strSettings.find(kPassword), std::string::npos);
    EXPECT_EQ(strSettings.find(Utf16(kPassword)), std::string::npos);
}

} // namespace
