/*
 * Drives the built program from outside: input goes in as text lines through a named pipe, and the
 * log and a screenshot tell when a step has taken effect. The pictures have to be imported by
 * finished silent runs before the program is started with them selected. That start stores the
 * point of the first tile in m_ptRow, which the menu step needs for its right click. A menu path
 * is walked one logged level at a time, each level being turned into arrow keys.
 */
#include "tools/sharing/SendToProgramTest.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "platform/window/Keyboard.h"
#include "system/log/DebugLog.h"
#include "system/tools/Image.h"

namespace fs = std::filesystem;

bool CSendToProgramTest::MakeAndImportPictures(const std::vector<std::string>& aNames)
{
    fs::create_directories(Pictures());
    for (const std::string& strName : aNames) {
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        if (!spImage || !spImage->CreateBlank(64, 48, RGB(20, 120, 200), 255) ||
            !spImage->SaveJpeg(CWString::FromUtf8((Pictures() / strName).string()).View(), 90))
            return false;
    }
    // One at a time: the start view lists them in the order they came in.
    for (const std::string& strName : aNames)
        if (ProgramExitCode(StartProgram({"/SilentImport", (Pictures() / strName).string()})) != 0)
            return false;
    return true;
}

pid_t CSendToProgramTest::StartWithPicturesSelected(size_t nPictures,
                                                    std::vector<std::pair<std::string, std::string>> aEnvironment)
{
    // The pipe has to exist before the program starts, as its path is handed over in the
    // environment. mkfifo fails on an existing path, so a second start in the same home returns 0.
    if (mkfifo(Input().c_str(), 0600) != 0)
        return 0;
    SProgramStart start;
    start.screenshot = Screenshot();
    aEnvironment.emplace_back("HALVORA_DESKTOP_INPUT", Input().string());
    aEnvironment.emplace_back("HALVORA_LOG_MENUS", "1");
    for (auto& [strName, strValue] : aEnvironment) {
        // Just the PATH entry is extended: "/fake" becomes "/fake:/usr/bin:/bin" when this process
        // has no PATH. Programs in the caller's folder are thus found first.
        if (strName != "PATH")
            continue;
        const char* pszPath = std::getenv("PATH");
        strValue += std::string(":") + (pszPath ? pszPath : "/usr/bin:/bin");
    }
    start.aEnvironment = aEnvironment;
    const pid_t nProgram = StartProgram({}, start);
    if (nProgram <= 0)
        return 0;
    // The screenshot alone is not enough: the log line proves that the list has loaded the
    // expected number of files before anything is clicked.
    const bool bShown = WaitForScreenshot(Screenshot()) &&
                        WaitForProgramLog("CFileViewListCtrl::ReloadFiles\t" + std::to_string(nPictures) + " files");
    EXPECT_TRUE(bShown) << "the start view did not list the pictures";
    const RECT rcView = bShown ? ReadScreenshotLayout(Screenshot())["Main Frame - HV View 1"] : RECT{};
    // The start view shows the pictures as thumbnails: the first tile, then Shift+End: all.
    m_ptRow = {rcView.left + 60, rcView.top + 30};
    // Shift is released at the end, otherwise it would still be held for the keys typed later.
    const bool bSelected = bShown && WriteProgramInput(Input(), "click " + std::to_string(m_ptRow.x) + ' ' +
                                                                    std::to_string(m_ptRow.y) + "\npress " +
                                                                    std::to_string(VK_SHIFT) + "\ntype " +
                                                                    std::to_string(VK_END) + "\nrelease " +
                                                                    std::to_string(VK_SHIFT) + '\n');
    EXPECT_TRUE(bSelected) << "the pictures could not be selected";
    // The process id is returned even when listing or selecting failed. Those failures are just
    // recorded, and the caller still has a running program to end.
    return nProgram;
}

bool CSendToProgramTest::TypeKey(int nKey)
{
    return WriteProgramInput(Input(), "type " + std::to_string(nKey) + '\n');
}

bool CSendToProgramTest::TypeText(const std::string& strText)
{
    return WriteProgramInput(Input(), "text " + strText + '\n');
}

// Down to the enabled item with the text (the level opened with its first item hot when
// bFirstHot), then Right into a submenu or Enter on a command; empty when it is not there.
std::string CSendToProgramTest::KeysTo(const std::vector<SLoggedMenuItem>& aItems, const std::string& strText,
                                       bool bFirstHot)
{
    std::string strKeys;
    bool bSkip = bFirstHot;
    for (const SLoggedMenuItem& item : aItems) {
        const bool bSelectable = item.IsSelectable();
        const std::string& strState = item.strState;
        std::string strItem = item.strText;
        // The log keeps the ampersands that mark access keys; callers give the plain text.
        std::erase(strItem, '&');
        // Disabled items cost no key, and the first selectable one costs none if it is already
        // hot. For the third of three items with the second disabled, that is one Down when
        // bFirstHot is set and two when it is not.
        if (bSelectable && !std::exchange(bSkip, false))
            strKeys += "type " + std::to_string(VK_DOWN) + '\n';
        if (strItem == strText && bSelectable)
            return strKeys + "type " + std::to_string(strState == "submenu" ? VK_RIGHT : VK_RETURN) + '\n';
    }
    return std::string();
}

bool CSendToProgramTest::ChooseFromFileListMenu(const std::vector<std::string>& aPath)
{
    size_t nMark = ProgramLogMark();
    if (!WriteProgramInput(Input(), "rclick " + std::to_string(m_ptRow.x) + ' ' + std::to_string(m_ptRow.y) + '\n'))
        return false;
    bool bFirstHot = false;
    for (const std::string& strItem : aPath) {
        const std::string strKeys = KeysTo(WaitForLoggedMenuLevel(nMark), strItem, bFirstHot);
        EXPECT_FALSE(strKeys.empty()) << strItem << " is not an enabled menu item";
        // The mark is taken before the keys are sent, so the next level's lines are sure to come
        // after it.
        nMark = ProgramLogMark();
        if (strKeys.empty() || !WriteProgramInput(Input(), strKeys))
            return false;
        // The menu opened by the mouse starts with no hot item; a submenu opened with Right starts
        // on its first.
        bFirstHot = true;
    }
    return true;
}
