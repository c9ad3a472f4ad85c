// The built program sends three pictures of its library to the photo site: with the pictures
// selected in the start view, the file list's Send To > Email / Web > Gallery > "Flickr..."
// opens the authorisation popup; the user closes it (Alt+F4) and confirms the settings with
// Enter. The loopback site receives three signed uploads, last to first, each
// file's "Flickr Info" holds its photo id, the photos page opens through the desktop, and the
// login token is in no log line.

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/startup/AppCommandLineActions.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Keyboard.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "system/log/DebugLog.h"
#include "system/modules/FieldNames.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Image.h"
#include "system/xml/XmlPropertyHolder.h"
#include "tools/sharing/FlickrFake.h"
#include "tools/sharing/photosites/FlickrUploader.h"

namespace {

namespace fs = std::filesystem;

using CMenuLevel = std::vector<std::pair<std::string, std::string>>; // state, text

class FlickrProgramTest : public CHalvoraTest {
protected:
    fs::path Pictures() const { return HomePath() / "Pictures"; }
    fs::path Input() const { return HomePath() / "desktop-input"; }
    fs::path Screenshot() const { return HomePath() / "desktop.png"; }
    fs::path Opened() const { return HomePath() / "opened.txt"; }

    // A stand-in for the desktop's opener: it notes what it was asked to open.
    fs::path MakeOpener() const
    {
        const fs::path bin = HomePath() / "bin";
        fs::create_directories(bin);
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << Opened().string() << "'\n";
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        return bin;
    }

    // The last menu level shown after the mark, once all its items reached the log.
    static CMenuLevel LastMenuAfter(size_t nMark)
    {
        CMenuLevel level;
        (void)WaitUntil([&] {
            std::vector<CMenuLevel> aLevels;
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
                strText.erase(std::remove(strText.begin(), strText.end(), '&'), strText.end());
                aLevels.back().emplace_back(strItem.substr(0, nBar), strText);
            }
            if (aLevels.empty() || aLevels.back().size() < anCounts.back())
                return false;
            level = aLevels.back();
            return true;
        });
        return level;
    }

    // Down to the enabled item with the text (the level opened with its first item hot when
    // bFirstHot), then Right into a submenu or Enter on a command; empty when it is not there.
    static std::string KeysTo(const CMenuLevel& aItems, const std::string& strText, bool bFirstHot)
    {
        std::string strKeys;
        bool bSkip = bFirstHot;
        for (const auto& [strState, strItem] : aItems) {
            const bool bSelectable = strState == "enabled" || strState == "submenu" || strState == "toggle";
            if (bSelectable && !std::exchange(bSkip, false))
                strKeys += "type " + std::to_string(VK_DOWN) + '\n';
            if (strItem == strText && bSelectable)
                return strKeys + "type " + std::to_string(strState == "submenu" ? VK_RIGHT : VK_RETURN) + '\n';
        }
        return std::string();
    }

    // Opens the file list's menu at the point and walks the path of item texts.
    bool ChooseFromFileListMenu(const POINT& pt, const std::vector<std::string>& aPath)
    {
        size_t nMark = ProgramLogMark();
        if (!WriteProgramInput(Input(), "rclick " + std::to_string(pt.x) + ' ' + std::to_string(pt.y) + '\n'))
            return false;
        bool bFirstHot = false;
        for (const std::string& strItem : aPath) {
            const std::string strKeys = KeysTo(LastMenuAfter(nMark), strItem, bFirstHot);
            EXPECT_FALSE(strKeys.empty()) << strItem << " is not an enabled menu item";
            nMark = ProgramLogMark();
            if (strKeys.empty() || !WriteProgramInput(Input(), strKeys))
                return false;
            bFirstHot = true;
        }
        return true;
    }

    CFlickrFake m_fake;
};

TEST_F(FlickrProgramTest, SendToFlickrUploadsTheSelectedPicturesLastToFirst)
{
    const std::vector<std::string> aNames = {"a.jpg", "b.jpg", "c.jpg"};
    fs::create_directories(Pictures());
    for (const std::string& strName : aNames) {
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        ASSERT_TRUE(spImage && spImage->CreateBlank(64, 48, RGB(20, 120, 200), 255));
        ASSERT_TRUE(spImage->SaveJpeg(CWString::FromUtf8((Pictures() / strName).string()).View(), 90));
    }
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", Pictures().string()})));
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(kFlickrApiHostSetting, CWString::FromUtf8(m_fake.Host())));
        ASSERT_TRUE(key.Flush());
    }
    ASSERT_EQ(0, mkfifo(Input().c_str(), 0600));
    SProgramStart start;
    start.screenshot = Screenshot();
    const char* pszPath = std::getenv("PATH");
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", Input().string()},
                          {"HALVORA_LOG_MENUS", "1"},
                          {"PATH", MakeOpener().string() + ":" + (pszPath ? pszPath : "/usr/bin:/bin")}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(Screenshot()) && WaitForProgramLog("CFileViewListCtrl::ReloadFiles\t3 files");
    const RECT rcView = bShown ? ReadScreenshotLayout(Screenshot())["Main Frame - HV View 1"] : RECT{};
    const POINT ptRow = {rcView.left + 60, rcView.top + 30};
    // A click on the "Name" header lists them a, b, c; the first row, then Shift+End: all three.
    const bool bSelected = bShown &&
                           WriteProgramInput(Input(), "click " + std::to_string(rcView.left + 100) + ' ' +
                                                          std::to_string(rcView.top + 10) + '\n') &&
                           WriteProgramInput(
                               Input(), "click " + std::to_string(ptRow.x) + ' ' + std::to_string(ptRow.y) +
                                            "\npress " + std::to_string(VK_SHIFT) + "\ntype " + std::to_string(VK_END) +
                                            "\nrelease " + std::to_string(VK_SHIFT) + '\n');
    size_t nMark = ProgramLogMark();
    const bool bChosen = bSelected && ChooseFromFileListMenu(ptRow, {"Send To", "Email / Web", "Gallery", "Flickr..."});
    // The authorisation page shows in its popup (headless it stays empty); the user closes its
    // window, then confirms the settings.
    const bool bPage = bChosen && WaitForProgramLogAfter(nMark, "\"Authorize\"");
    const bool bClosed = bPage && WriteProgramInput(Input(), "press " + std::to_string(VK_MENU) + "\ntype " +
                                                                 std::to_string(VK_F4) + "\nrelease " +
                                                                 std::to_string(VK_MENU) + '\n');
    const bool bSettings = bClosed && WaitForProgramLogAfter(nMark, "\"Flickr Uploader\"") &&
                           WriteProgramInput(Input(), "type " + std::to_string(VK_RETURN) + '\n');
    const bool bUploaded = bSettings && WaitUntil([&] { return m_fake.CallsOf("upload").size() == aNames.size(); });
    const bool bOpened = bUploaded && WaitUntil([&] { return !ReadTextFile(Opened()).empty(); });
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShown) << "the start view did not list the pictures";
    ASSERT_TRUE(bChosen) << "Send To > Flickr... could not be chosen";
    ASSERT_TRUE(bPage) << "the authorisation page did not show";
    ASSERT_TRUE(bSettings) << "the settings dialog did not open";
    ASSERT_TRUE(bUploaded) << m_fake.CallsOf("upload").size() << " uploads";
    EXPECT_TRUE(bOpened) << "the photos page was not opened";
    EXPECT_EQ(m_fake.strPhotosUrl + "\n", ReadTextFile(Opened()));

    const std::vector<CFlickrFake::SCall> aUploads = m_fake.CallsOf("upload");
    std::vector<std::string> aSent;
    for (const CFlickrFake::SCall& upload : aUploads) {
        EXPECT_TRUE(upload.bSignatureGood) << upload.strFileName;
        EXPECT_EQ(m_fake.strToken, upload.parameters.at("auth_token"));
        aSent.push_back(upload.strFileName);
    }
    EXPECT_EQ((std::vector<std::string>{"c.jpg", "b.jpg", "a.jpg"}), aSent) << "last to first";

    HVDB library(kDefaultLibraryName, CWString::FromUtf8((HomePath() / "data" / "Library").string() + "/"));
    ASSERT_TRUE(library.Load());
    for (size_t n = 0; n < aSent.size(); ++n) {
        SCOPED_TRACE(aSent[n]);
        CMediaFile* pRecord = library.GetFileMap()->FindFileByFilename(
            CWString::FromUtf8((Pictures() / aSent[n]).string()), kSavedInLibrary);
        ASSERT_NE(nullptr, pRecord);
        const CXmlPropertyHolder info(pRecord->GetString(kFieldFlickrInfo));
        EXPECT_EQ(CWString::FromUtf8(std::to_string(1000 + n)), info.Get(u"FlickrPhotoId"));
    }
    const std::string strLog = ReadTextFile(GetLogFilePath().ToUtf8());
    EXPECT_EQ(std::string::npos, strLog.find(m_fake.strToken)) << "the token reached the log";
}

} // namespace
