// The built program on a library of generated tagged MP3 and FLAC files: the file list's
// right-click menu numbers the selected songs through Library Tools (TagLib reads the numbers
// back), then renames them into another folder in move mode, and the library keeps their play
// counts under the new names.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/startup/AppCommandLineActions.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Keyboard.h"
#include "support/GeneratedTags.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSongs = 4;
// In the library view of the default skin: the "Name" column's header and the first row.
constexpr int kNameHeaderX = 100;
constexpr int kHeaderY = 10;
constexpr int kFirstRowY = 30;

// The keys that type the text on a US keyboard.
std::string TypingKeys(const std::string& strText)
{
    std::string strKeys;
    const auto fnType = [&](int nKey, bool bShift) {
        if (bShift)
            strKeys += "press " + std::to_string(VK_SHIFT) + '\n';
        strKeys += "type " + std::to_string(nKey) + '\n';
        if (bShift)
            strKeys += "release " + std::to_string(VK_SHIFT) + '\n';
    };
    for (const char ch : strText) {
        if (ch >= 'a' && ch <= 'z')
            fnType(ch - 'a' + 'A', false);
        else if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))
            fnType(ch, ch >= 'A');
        else if (ch == '#')
            fnType('3', true);
        else if (ch == '[' || ch == ']' || ch == '\\')
            fnType(ch == '[' ? VK_OEM_4 : ch == ']' ? VK_OEM_6 : VK_OEM_5, false);
        else if (ch == '-')
            fnType(VK_OEM_MINUS, false);
        else
            fnType(VK_SPACE, false);
    }
    return strKeys;
}

class LibraryToolsProgramTest : public CHalvoraTest {
protected:
    fs::path Album() const { return HomePath() / "Music" / "Album"; }
    fs::path Moved() const { return HomePath() / "Moved"; }
    fs::path Input() const { return HomePath() / "desktop-input"; }
    fs::path Screenshot() const { return HomePath() / "desktop.png"; }
    static std::string SongFile(int n) { return "Song " + std::to_string(n) + (n % 2 == 0 ? ".flac" : ".mp3"); }

    // Songs 1 to 4, MP3 and FLAC in turn, with a title, an artist and an album.
    void MakeSongs()
    {
        fs::create_directories(Album());
        for (int n = 1; n <= kSongs; ++n) {
            const std::string strTitle = "Song " + std::to_string(n);
            std::ofstream out(Album() / SongFile(n), std::ios::binary);
            if (n % 2 == 0) {
                out << "fLaC" + FlacBlock(0, false, FlacStreamInfo()) +
                           FlacBlock(4, true, FlacComments({"TITLE=" + strTitle, "ARTIST=Artist", "ALBUM=Album"}));
            } else {
                out << Id3v23Tag(Id3v2TextFrame("TIT2", strTitle) + Id3v2TextFrame("TPE1", "Artist") +
                                 Id3v2TextFrame("TALB", "Album")) +
                           MpegFrames(8);
            }
        }
    }

    std::unique_ptr<HVDB> OpenLibrary() const
    {
        auto spLibrary = std::make_unique<HVDB>(kDefaultLibraryName,
                                                CWString::FromUtf8((HomePath() / "data" / "Library").string() + "/"));
        EXPECT_TRUE(spLibrary->Load());
        return spLibrary;
    }
    // "Number Plays" of song n becomes 10 + n.
    void SetPlayCounts()
    {
        std::unique_ptr<HVDB> spLibrary = OpenLibrary();
        for (int n = 1; n <= kSongs; ++n) {
            CMediaFile* pRecord = spLibrary->GetFileMap()->FindFileByFilename(
                CWString::FromUtf8((Album() / SongFile(n)).string()), kSavedInLibrary);
            ASSERT_NE(pRecord, nullptr) << n;
            ASSERT_TRUE(pRecord->SetInt64(kFieldNumberPlays, 10 + n, false));
        }
        ASSERT_TRUE(spLibrary->Save(false, true));
    }

    // The items of the menus shown after the mark, each level a list of (state, text); a level
    // whose lines have not all reached the log yet ends the list.
    static std::vector<std::vector<std::pair<std::string, std::string>>> MenusAfter(size_t nMark)
    {
        std::vector<std::vector<std::pair<std::string, std::string>>> aLevels;
        std::vector<size_t> anCounts;
        std::istringstream in(ReadTextFileFrom(GetLogFilePath().ToUtf8(), nMark));
        for (std::string strLine; std::getline(in, strLine);) {
            const size_t nShown = strLine.find("Menu shown at depth");
            if (nShown != std::string::npos) {
                const size_t nWith = strLine.find(" with ", nShown);
                anCounts.push_back(nWith == std::string::npos ? 0 : std::stoul(strLine.substr(nWith + 6)));
                aLevels.emplace_back();
            }
            const size_t nItem = strLine.find("Menu item: ");
            if (nItem == std::string::npos || aLevels.empty())
                continue;
            const std::string strItem = strLine.substr(nItem + 11);
            const size_t nBar = strItem.find('|');
            std::string strText = strItem.substr(nBar + 1);
            while (!strText.empty() && (strText.back() == '\r' || strText.back() == '\n'))
                strText.pop_back();
            aLevels.back().emplace_back(strItem.substr(0, nBar), strText);
        }
        for (size_t n = 0; n < aLevels.size(); ++n) {
            if (aLevels[n].size() < anCounts[n]) {
                aLevels.resize(n);
                break;
            }
        }
        return aLevels;
    }
    // The menus shown after the mark, once the first has reached the log whole.
    static std::vector<std::vector<std::pair<std::string, std::string>>> WholeMenusAfter(size_t nMark)
    {
        std::vector<std::vector<std::pair<std::string, std::string>>> aLevels;
        (void)WaitUntil([&] {
            aLevels = MenusAfter(nMark);
            return !aLevels.empty();
        });
        return aLevels;
    }
    // The keys that go down a level's selectable items to the one with the text (the log
    // drops the "&"); with bFirstHot the level opened on its first item. Empty when the item
    // is not there or greyed.
    static std::string KeysTo(const std::vector<std::pair<std::string, std::string>>& aItems, std::string strText,
                              bool bFirstHot)
    {
        strText.erase(std::remove(strText.begin(), strText.end(), '&'), strText.end());
        std::string strKeys;
        bool bSkip = bFirstHot;
        for (const auto& [strState, strItem] : aItems) {
            const bool bSelectable = strState == "enabled" || strState == "submenu" || strState == "toggle";
            if (bSelectable && !std::exchange(bSkip, false))
                strKeys += "type " + std::to_string(VK_DOWN) + '\n';
            if (strItem == strText)
                return bSelectable ? strKeys + "type " + std::to_string(VK_RETURN) + '\n' : std::string();
        }
        return std::string();
    }

    // Opens the file list's menu on the selection and chooses Library Tools > the tool.
    bool ChooseLibraryTool(const POINT& ptRow, const std::string& strTool)
    {
        size_t nMark = ProgramLogMark();
        if (!WriteProgramInput(Input(), "rclick " + std::to_string(ptRow.x) + ' ' + std::to_string(ptRow.y) + '\n') ||
            !WaitForProgramLogAfter(nMark, "File list menu for " + std::to_string(m_nListed) + " files"))
            return false;
        const auto aMenus = WholeMenusAfter(nMark);
        const std::string strToTools = aMenus.empty() ? std::string() : KeysTo(aMenus.front(), "Library Tools", false);
        EXPECT_FALSE(strToTools.empty()) << "no Library Tools in the file list's menu";
        nMark = ProgramLogMark();
        // The submenu opens with Right, on its first item.
        const std::string strOpen = strToTools.substr(0, strToTools.rfind("type ")) + "type " +
                                    std::to_string(VK_RIGHT) + '\n';
        if (strToTools.empty() || !WriteProgramInput(Input(), strOpen) ||
            !WaitForProgramLogAfter(nMark, "Menu shown at depth 1"))
            return false;
        const auto aTools = WholeMenusAfter(nMark);
        const std::string strToTool = aTools.empty() ? std::string() : KeysTo(aTools.front(), strTool, true);
        EXPECT_FALSE(strToTool.empty()) << strTool << " is not an enabled item of Library Tools";
        return !strToTool.empty() && WriteProgramInput(Input(), strToTool);
    }

    // The songs the view lists.
    int m_nListed = kSongs;
};

TEST_F(LibraryToolsProgramTest, LibraryToolsNumberTheSelectedSongsAndMoveThemWithTheirPlayCounts)
{
    MakeSongs();
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", (HomePath() / "Music").string()})));
    SetPlayCounts();
    {
        // The rename dialog's settings: the files go to this base path under their names.
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"Rename From Info - Base Path", CWString::FromUtf8(Moved().string())));
        ASSERT_TRUE(key.Flush());
    }
    ASSERT_EQ(0, mkfifo(Input().c_str(), 0600));
    SProgramStart start;
    start.screenshot = Screenshot();
    start.aEnvironment = {
        {"HALVORA_DESKTOP_INPUT", Input().string()}, {"HALVORA_LOG_MENUS", "1"}, {"HALVORA_SCRIPTED_RENAME", "0"}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(Screenshot()) &&
                        WaitForProgramLog("CFileViewListCtrl::ReloadFiles\t" + std::to_string(kSongs) + " files");
    const RECT rcView = bShown ? ReadScreenshotLayout(Screenshot())["Main Frame - HV View 1"] : RECT{};
    // A click on the "Name" header sorts the list by name; a click on the first song and
    // Shift+End select all four.
    const POINT ptRow = {rcView.left + 120, rcView.top + kFirstRowY};
    const auto fnClick = [](const char* pszVerb, int x, int y) {
        return std::string(pszVerb) + ' ' + std::to_string(x) + ' ' + std::to_string(y) + '\n';
    };
    const bool bSelected =
        bShown && WriteProgramInput(Input(), fnClick("click", rcView.left + kNameHeaderX, rcView.top + kHeaderY)) &&
        WriteProgramInput(Input(), fnClick("click", ptRow.x, ptRow.y) + "press " + std::to_string(VK_SHIFT) +
                                       "\ntype " + std::to_string(VK_END) + "\nrelease " + std::to_string(VK_SHIFT) +
                                       '\n');
    const bool bNumbered = bSelected && ChooseLibraryTool(ptRow, "Fill Track Numbers From List Order");
    // The tag saver writes the numbers into the files.
    std::vector<std::string> aTracks;
    const bool bTagged = bNumbered && WaitUntil([&] {
                             aTracks.clear();
                             for (int n = 1; n <= kSongs; ++n) {
                                 const std::vector<std::string> aValues = ReadTagLibValues(Album() / SongFile(n),
                                                                                           "TRACKNUMBER");
                                 aTracks.push_back(aValues.empty() ? std::string() : aValues.front());
                             }
                             return std::find(aTracks.begin(), aTracks.end(), std::string()) == aTracks.end();
                         });
    // Four names change: the library asks once whether to keep that; its default keeps it.
    size_t nMark = ProgramLogMark();
    const bool bAsked = bTagged && ChooseLibraryTool(ptRow, "Rename, Move, & Copy Files...") &&
                        WaitForProgramLogAfter(nMark, "Action 0 to " + Moved().string()) &&
                        WaitForProgramLogAfter(nMark, "\"Confirm Library Changes\" takes its default answer");
    const bool bMoved = bAsked && WaitUntil([&] {
                            for (int n = 1; n <= kSongs; ++n)
                                if (!fs::exists(Moved() / SongFile(n)) || fs::exists(Album() / SongFile(n)))
                                    return false;
                            return true;
                        });
    const std::string strAfterRename = ReadTextFileFrom(GetLogFilePath().ToUtf8(), nMark);
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShown) << "the library view did not list the songs";
    ASSERT_TRUE(bNumbered) << "Library Tools > Fill Track Numbers From List Order could not be chosen";
    ASSERT_TRUE(bTagged) << "the track numbers did not reach the files' tags";
    // The list shows the songs in their order: each gets its own number.
    for (int n = 1; n <= kSongs; ++n)
        EXPECT_EQ(std::to_string(n), aTracks[size_t(n - 1)]) << SongFile(n);
    ASSERT_TRUE(bAsked) << "Rename, Move, & Copy Files did not ask to keep the new names";
    ASSERT_TRUE(bMoved) << "the songs were not moved to " << Moved();
    size_t nQuestions = 0;
    const std::string strAsked = "\"Confirm Library Changes\" takes its default answer";
    for (size_t n = strAfterRename.find(strAsked); n != std::string::npos; n = strAfterRename.find(strAsked, n + 1))
        ++nQuestions;
    EXPECT_EQ(1U, nQuestions) << "the new names are asked about once";

    std::unique_ptr<HVDB> spLibrary = OpenLibrary();
    for (int n = 1; n <= kSongs; ++n) {
        SCOPED_TRACE(SongFile(n));
        EXPECT_EQ(nullptr, spLibrary->GetFileMap()->FindFileByFilename(
                               CWString::FromUtf8((Album() / SongFile(n)).string()), kSavedInLibrary));
        CMediaFile* pRecord = spLibrary->GetFileMap()->FindFileByFilename(
            CWString::FromUtf8((Moved() / SongFile(n)).string()), kSavedInLibrary);
        ASSERT_NE(pRecord, nullptr);
        EXPECT_EQ(10 + n, pRecord->GetInt(kFieldNumberPlays));
        EXPECT_EQ(std::vector<std::string>{std::to_string(n)}, ReadTagLibValues(Moved() / SongFile(n), "TRACKNUMBER"));
        EXPECT_EQ(std::vector<std::string>{"Song " + std::to_string(n)},
                  ReadTagLibValues(Moved() / SongFile(n), "TITLE"));
    }
}

// Twenty tagged MP3s are renamed by the real dialog: "[Artist]\\[Album]" and
// "[Track #] - [Name]" typed into its rule boxes, OK pressed; every file lands at its new path
// below the base path a user gets by default (the music folder of the home), the library finds
// it there and nothing stays behind.
TEST_F(LibraryToolsProgramTest, RenameDialogMovesEverySelectedSongToThePathOfItsTags)
{
    constexpr int kRenamed = 20;
    m_nListed = kRenamed;
    const fs::path music = HomePath() / "Music";
    const auto fnSong = [](int n) { return "Song " + std::to_string(n) + ".mp3"; };
    const auto fnNewPath = [&](int n) {
        char szTrack[8];
        std::snprintf(szTrack, sizeof szTrack, "%02d", n % 10 + 1);
        return music / (n < 10 ? "Artist A" : "Artist B") / (n % 2 == 0 ? "Even" : "Odd") /
               (std::string(szTrack) + " - Title " + std::to_string(n) + ".mp3");
    };
    fs::create_directories(Album());
    for (int n = 0; n < kRenamed; ++n) {
        std::ofstream out(Album() / fnSong(n), std::ios::binary);
        out << Id3v23Tag(Id3v2TextFrame("TIT2", "Title " + std::to_string(n)) +
                         Id3v2TextFrame("TPE1", n < 10 ? "Artist A" : "Artist B") +
                         Id3v2TextFrame("TALB", n % 2 == 0 ? "Even" : "Odd") +
                         Id3v2TextFrame("TRCK", std::to_string(n % 10 + 1))) +
                   MpegFrames(8);
    }
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", (HomePath() / "Music").string()})));
    {
        // Both rules are on; the base path is the default.
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(key.WriteInt(u"Rename From Info - Use Directory Rule", 1));
        ASSERT_TRUE(key.WriteInt(u"Rename From Info - Use Filename Rule", 1));
        ASSERT_TRUE(key.Flush());
    }
    ASSERT_EQ(0, mkfifo(Input().c_str(), 0600));
    SProgramStart start;
    start.screenshot = Screenshot();
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", Input().string()}, {"HALVORA_LOG_MENUS", "1"}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(Screenshot()) &&
                        WaitForProgramLog("CFileViewListCtrl::ReloadFiles\t" + std::to_string(kRenamed) + " files");
    const RECT rcView = bShown ? ReadScreenshotLayout(Screenshot())["Main Frame - HV View 1"] : RECT{};
    const POINT ptRow = {rcView.left + 120, rcView.top + kFirstRowY};
    // A click on the first song and Shift+End select all of them.
    const bool bSelected = bShown && WriteProgramInput(Input(), "click " + std::to_string(ptRow.x) + ' ' +
                                                                    std::to_string(ptRow.y) + "\npress " +
                                                                    std::to_string(VK_SHIFT) + "\ntype " +
                                                                    std::to_string(VK_END) + "\nrelease " +
                                                                    std::to_string(VK_SHIFT) + '\n');
    size_t nMark = ProgramLogMark();
    const bool bOpened = bSelected && ChooseLibraryTool(ptRow, "Rename, Move, & Copy Files...") &&
                         WaitForProgramLogAfter(nMark, "CRenameFromInfoDlg::InitDialog");
    // The dialog opens on its directory rule; Tab goes on to the file-name rule past the smart
    // and "Filename" check boxes; Home and Shift+End select a box's text; Enter is OK.
    nMark = ProgramLogMark();
    const std::string strTab = "type " + std::to_string(VK_TAB) + '\n';
    const std::string strSelect = "type " + std::to_string(VK_HOME) + "\npress " + std::to_string(VK_SHIFT) +
                                  "\ntype " + std::to_string(VK_END) + "\nrelease " + std::to_string(VK_SHIFT) + '\n';
    const bool bConfirmed = bOpened &&
                            WriteProgramInput(Input(), strSelect + TypingKeys("[Artist]\\[Album]") + strTab + strTab +
                                                           strTab + strSelect + TypingKeys("[Track #] - [Name]") +
                                                           "type " + std::to_string(VK_RETURN) + '\n') &&
                            WaitForProgramLogAfter(nMark, "CRenameFromInfoDlg::OnOK");
    const bool bMoved = bConfirmed && WaitUntil([&] {
                            for (int n = 0; n < kRenamed; ++n)
                                if (!fs::exists(fnNewPath(n)) || fs::exists(Album() / fnSong(n)))
                                    return false;
                            return true;
                        });
    const std::string strLog = ReadTextFileFrom(GetLogFilePath().ToUtf8(), nMark);
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShown) << "the library view did not list the songs";
    ASSERT_TRUE(bOpened) << "Library Tools > Rename, Move, & Copy Files... did not open the dialog";
    ASSERT_TRUE(bConfirmed) << "the dialog was not confirmed";
    EXPECT_NE(std::string::npos,
              strLog.find("directory rule \"[Artist]\\[Album]\", file-name rule \"[Track #] - [Name]\""))
        << strLog.substr(0, 2000);
    ASSERT_TRUE(bMoved) << "the songs did not all reach their new paths";

    std::unique_ptr<HVDB> spLibrary = OpenLibrary();
    for (int n = 0; n < kRenamed; ++n) {
        SCOPED_TRACE(fnSong(n));
        EXPECT_EQ(nullptr, spLibrary->GetFileMap()->FindFileByFilename(
                               CWString::FromUtf8((Album() / fnSong(n)).string()), kSavedInLibrary));
        EXPECT_NE(nullptr, spLibrary->GetFileMap()->FindFileByFilename(CWString::FromUtf8(fnNewPath(n).string()),
                                                                       kSavedInLibrary));
    }
    EXPECT_TRUE(!fs::exists(Album()) || fs::is_empty(Album())) << "a file stayed behind";
}

} // namespace
