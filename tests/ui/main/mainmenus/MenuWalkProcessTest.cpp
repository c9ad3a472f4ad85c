// The built program on a small library (songs, a picture, an imported playlist and a smartlist)
// walks every menu it shows: the menu bar's, the right-click menus of the tree, the file list,
// Playing Now, the player bar and the search box, and the commands bound to keys. Each enabled
// item is chosen through the keyboard, and it must show an effect the test can see: a window
// (closed again with Escape), a line of its action in the log, or a file it opened through the
// desktop. No item may log "Not available". The greyed items are printed: what later parts of
// the program bring.

#include <cairo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "system/log/DebugLog.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

// What one step of input made the program write to its log.
struct SLogLine {
    std::string strThread;
    std::string strScope;
    std::string strText;
};

struct SMenuItem {
    std::string strState; // enabled, toggle, submenu, greyed, separator, other
    std::string strText;
    bool IsSelectable() const { return strState == "enabled" || strState == "toggle" || strState == "submenu"; }
};

constexpr auto kStepPatience = std::chrono::seconds(30);
// Two minutes: a song played during the walk does not end (and start the next) meanwhile.
constexpr int kSongFrames = 4600;
constexpr int kKeyEscape = 27;
constexpr int kKeyReturn = 13;
// How long a menu opened from a posted message, or a notice posted after a step, is waited
// for (mark by mark, so that the lines stay in order).
constexpr auto kPostedPatience = std::chrono::seconds(5);

// How long a change on the screen is looked for after a step that logged none.
constexpr auto kRefreshPatience = std::chrono::seconds(1);

// True until the patience from the start has passed.
bool Within(std::chrono::steady_clock::time_point start, std::chrono::seconds patience)
{
    return std::chrono::steady_clock::now() - start < patience;
}
constexpr const char* kSmartlistName = "Songs of Artist 1";

// The windows that come and go with every menu: its own levels, the main frame taking the
// activation back, tooltips.
bool IsMenuMachinery(const std::string& strWindow)
{
    for (const char* pszClass :
         {"Vantrel Menu Class", "ZNFrame", "Vantrel ToolTip Class", "Vantrel Notification Class"})
        if (strWindow.rfind(pszClass, 0) == 0)
            return true;
    return false;
}

// Lines that the walk itself causes: the menus, the windows coming and going, the keys.
bool IsMachinery(const SLogLine& line)
{
    for (const char* pszScope : {"VXMenu", "CHVResourceHelper::GetIsModalPopupShowing"})
        if (line.strScope == pszScope)
            return true;
    return false;
}

std::string Keys(int nKey, int nCount = 1)
{
    std::string strKeys;
    for (int i = 0; i < nCount; ++i)
        strKeys += "type " + std::to_string(nKey) + "\n";
    return strKeys;
}

class CWalkedProgram {
public:
    explicit CWalkedProgram(const fs::path& home) : m_home(home) {}
    ~CWalkedProgram()
    {
        if (m_nPid > 0)
            (void)EndProgram(m_nPid);
    }

    bool Start()
    {
        m_input = m_home / "desktop-input";
        if (mkfifo(m_input.c_str(), 0600) != 0 && errno != EEXIST)
            return false;
        // The desktop's opener writes what it was asked to open into a file.
        const fs::path bin = m_home / "bin";
        fs::create_directories(bin);
        for (const char* pszName : {"xdg-open", "xdg-email"}) {
            const fs::path script = bin / pszName;
            std::ofstream(script) << "#!/bin/sh\necho \"$0 $*\" >> \"" << (m_home / "opened.txt").string() << "\"\n";
            fs::permissions(script, fs::perms::owner_all);
        }
        // The photo site is a closed port here: Send To > Flickr... reaches no outside host.
        CSettingsKey key;
        if (!key.Open(kPreferencesKeyName, kSettingsCreate) ||
            !key.WriteString(u"Flickr - API Host", u"http://127.0.0.1:9") || !key.Flush())
            return false;
        key.Close();
        SProgramStart start;
        start.screenshot = m_home / "desktop.png";
        const char* pszPath = std::getenv("PATH");
        start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", m_input.string()},
                              {"HALVORA_LOG_MENUS", "1"},
                              {"PATH", bin.string() + ":" + (pszPath ? pszPath : "/usr/bin:/bin")}};
        m_nPid = StartProgram({}, start);
        if (m_nPid <= 0 || !WaitForScreenshot(start.screenshot))
            return false;
        m_layout = ReadScreenshotLayout(start.screenshot);
        // Start-up's background steps end before the walk, so their lines are not taken for
        // an item's effect.
        if (!WaitForProgramLog("CLoaderThread::Thread\tFinish"))
            return false;
        m_nLogOffset = ProgramLogMark();
        return true;
    }

    const RECT& Part(const std::string& strName) { return m_layout[strName]; }

    // Writes input that ends the program; its exit code, -1 when it did not end by itself.
    int EndWith(const std::string& strInput)
    {
        if (!WriteProgramInput(m_input, strInput))
            return -1;
        const int nCode = ProgramExitCode(m_nPid);
        if (nCode >= 0)
            m_nPid = -1;
        return nCode;
    }

    // Writes the input and a mark after it; the log lines the input made (empty and bOk false
    // when the mark never came).
    std::vector<SLogLine> Step(const std::string& strInput, bool& bOk)
    {
        const std::string strMark = "step " + std::to_string(++m_nMarks);
        bOk = WriteProgramInput(m_input, strInput + "mark " + strMark + "\n");
        std::string strNew;
        const std::string strEnd = "Desktop mark " + strMark;
        bOk = bOk && WaitUntilPromptly(
                         [&] {
                             strNew = ReadTextFileFrom(GetLogFilePath().ToUtf8(), m_nLogOffset);
                             return strNew.find(strEnd + "\n") != std::string::npos;
                         },
                         kStepPatience);
        std::vector<SLogLine> aLines;
        if (!bOk)
            return aLines;
        const size_t nEnd = strNew.find(strEnd + "\n") + strEnd.size() + 1;
        m_nLogOffset += nEnd;
        std::istringstream in(strNew.substr(0, nEnd));
        for (std::string strLine; std::getline(in, strLine);) {
            // time, thread, category, scope, text
            std::vector<std::string> aFields;
            std::istringstream fields(strLine);
            for (std::string strField; aFields.size() < 4 && std::getline(fields, strField, '\t');)
                aFields.push_back(strField);
            std::string strRest;
            std::getline(fields, strRest);
            if (aFields.size() == 4)
                aLines.push_back({aFields[1], aFields[3], strRest});
        }
        if (!aLines.empty() && aLines.back().strText == strEnd) {
            m_strUiThread = aLines.back().strThread;
            aLines.pop_back();
        }
        return aLines;
    }

    // Waits, without taking them, until the log lines not yet stepped over hold the text.
    bool AwaitLogText(const std::string& strText)
    {
        return WaitUntil(
            [&] {
                return ReadTextFileFrom(GetLogFilePath().ToUtf8(), m_nLogOffset).find(strText) != std::string::npos;
            },
            kStepPatience);
    }

    // The lines up to the next mark once the log holds the text: for what the program does
    // after the input's mark, on a timer or from a posted notice (empty, bOk false, when the
    // text never came).
    std::vector<SLogLine> StepOnceLogged(const std::string& strText, bool& bOk)
    {
        bOk = AwaitLogText(strText);
        return bOk ? Step(std::string(), bOk) : std::vector<SLogLine>();
    }

    // The desktop as the program shows it now, as a PNG file.
    fs::path Snapshot(int nNumber)
    {
        const fs::path shot = m_home / ("shot" + std::to_string(nNumber) + ".png");
        bool bOk = false;
        (void)Step("snapshot " + shot.string() + "\n", bOk);
        return shot;
    }

    // True once the desktop shows other than the snapshot before: a list or a bar may show a
    // change from the program's next refresh, after the step's mark.
    bool ScreenChangedFrom(const fs::path& before, int& nNumber)
    {
        const std::string strBefore = ReadTextFile(before);
        const auto start = std::chrono::steady_clock::now();
        do {
            if (ReadTextFile(Snapshot(++nNumber)) != strBefore)
                return true;
        } while (Within(start, kRefreshPatience));
        return false;
    }

    // The thread that runs the window system (the one that notes the marks).
    const std::string& GetUiThread() const { return m_strUiThread; }
    std::string OpenedText() const { return ReadTextFile(m_home / "opened.txt"); }
    pid_t GetPid() const { return m_nPid; }
    void Forget() { m_nPid = -1; }

private:
    fs::path m_home;
    fs::path m_input;
    pid_t m_nPid = -1;
    std::map<std::string, RECT> m_layout;
    size_t m_nLogOffset = 0;
    int m_nMarks = 0;
    std::string m_strUiThread;
};

// The items of the last menu level of the depth that the lines show; false when none was shown.
bool LastShownLevel(const std::vector<SLogLine>& aLines, size_t nDepth, std::vector<SMenuItem>& aItems)
{
    aItems.clear();
    bool bFound = false;
    bool bTaking = false;
    const std::string strShown = "Menu shown at depth " + std::to_string(nDepth) + " ";
    for (const SLogLine& line : aLines) {
        if (line.strScope != "VXMenu")
            continue;
        if (line.strText.rfind("Menu shown ", 0) == 0) {
            bTaking = line.strText.rfind(strShown, 0) == 0;
            if (bTaking) {
                aItems.clear();
                bFound = true;
            }
        } else if (bTaking && line.strText.rfind("Menu item: ", 0) == 0) {
            const std::string strItem = line.strText.substr(11);
            const size_t nBar = strItem.find('|');
            aItems.push_back({strItem.substr(0, nBar), strItem.substr(nBar + 1)});
        }
    }
    return bFound;
}

std::string Dump(const std::vector<SLogLine>& aLines)
{
    std::string strDump;
    for (const SLogLine& line : aLines)
        if (line.strText.rfind("Menu item: ", 0) != 0)
            strDump += "\n    " + line.strScope + ": " + line.strText;
    return strDump;
}

std::string ItemName(const std::string& strText)
{
    return strText.substr(0, strText.find('\t'));
}

// The Down presses after Home that make the named item hot; -1 when it is not there to be
// chosen (greyed by now, or gone). Home makes the first item hot, selectable or not.
int DownsTo(const std::vector<SMenuItem>& aItems, const std::string& strName, bool bSubmenu)
{
    int nDowns = aItems.empty() || aItems.front().IsSelectable() ? 0 : 1;
    for (const SMenuItem& item : aItems) {
        if (!item.IsSelectable())
            continue;
        if (ItemName(item.strText) == strName && (item.strState == "submenu") == bSubmenu)
            return nDowns;
        ++nDowns;
    }
    return -1;
}

// Opens the menu and the submenus named by the path, each found again in its level (a
// level may have changed since it was listed: a last destination, a state); the items of
// the last level opened, empty when a name is not there (bGone then, the menu closed). Some
// owners open their menu from a posted message, after the input's mark: the root is waited
// for.
std::vector<SMenuItem> OpenMenuLevel(CWalkedProgram& program, const std::string& strOpener,
                                     const std::vector<std::string>& astrPath, bool& bOk, std::vector<SLogLine>& aLines,
                                     bool* pGone = nullptr)
{
    std::vector<SMenuItem> aItems;
    aLines = program.Step(strOpener, bOk);
    for (const auto start = std::chrono::steady_clock::now();
         bOk && !LastShownLevel(aLines, 0, aItems) && Within(start, kPostedPatience);) {
        const std::vector<SLogLine> aMore = program.Step(std::string(), bOk);
        aLines.insert(aLines.end(), aMore.begin(), aMore.end());
    }
    for (size_t nDepth = 0; bOk && nDepth < astrPath.size(); ++nDepth) {
        const int nDowns = DownsTo(aItems, astrPath[nDepth], true);
        if (nDowns < 0) {
            if (pGone) {
                *pGone = true;
                (void)program.Step(Keys(kKeyEscape, static_cast<int>(nDepth) + 1), bOk);
            }
            aItems.clear();
            return aItems;
        }
        const std::vector<SLogLine> aLevel = program.Step(Keys(36) + Keys(40, nDowns) + Keys(39), bOk);
        aLines.insert(aLines.end(), aLevel.begin(), aLevel.end());
        if (!LastShownLevel(aLevel, nDepth + 1, aItems))
            aItems.clear();
    }
    return aItems;
}

// Chooses the leaf that the path names (its last name) below the opened menu; the log lines of
// the choice, empty when it was not there.
std::vector<SLogLine> ChooseMenuPath(CWalkedProgram& program, const std::string& strOpener,
                                     const std::vector<std::string>& astrPath)
{
    bool bOk = false;
    std::vector<SLogLine> aLines;
    const std::vector<std::string> astrLevel(astrPath.begin(), astrPath.end() - 1);
    const std::vector<SMenuItem> aItems = OpenMenuLevel(program, strOpener, astrLevel, bOk, aLines);
    const int nDowns = bOk ? DownsTo(aItems, astrPath.back(), false) : -1;
    if (nDowns < 0)
        return {};
    return program.Step(Keys(36) + Keys(40, nDowns) + Keys(13), bOk);
}

bool HasLine(const std::vector<SLogLine>& aLines, const std::string& strScope, const std::string& strText)
{
    return std::any_of(aLines.begin(), aLines.end(), [&](const SLogLine& line) {
        return line.strScope == strScope && line.strText.find(strText) != std::string::npos;
    });
}

// The place that the tree showed last in the lines; empty when it showed none.
std::string ShownPlace(const std::vector<SLogLine>& aLines)
{
    const std::string strShowing = "Showing ";
    std::string strShown;
    for (const SLogLine& line : aLines)
        if (line.strScope == "CHVTreeCtrl::OnItemSelected" && line.strText.rfind(strShowing, 0) == 0)
            strShown = line.strText.substr(strShowing.size());
    return strShown;
}

// The row (0 the first) of the tree's item that the names lead to, selected: from the first
// item (strTop), Down until the place shown is the name's, Right to open a group on the way.
// Rows move (a place played, a list made), names do not. -1 when a name never showed.
int FindTreeRow(CWalkedProgram& program, const std::string& strTop, const std::vector<std::string>& astrPath)
{
    constexpr int kMostRows = 40;
    bool bOk = false;
    std::string strShown = ShownPlace(program.Step(strTop, bOk));
    int nRow = 0;
    for (size_t i = 0; bOk && i < astrPath.size(); ++i) {
        while (bOk && strShown != astrPath[i]) {
            // The last row (or one that shows nothing) leaves the selection as it was.
            const std::string strNext = ShownPlace(program.Step(Keys(40), bOk));
            if (strNext.empty() || ++nRow == kMostRows)
                return -1;
            strShown = strNext;
        }
        if (i + 1 == astrPath.size())
            break;
        // A closed group opens; an open one takes the selection to its first item.
        const std::string strChild = ShownPlace(program.Step(Keys(39), bOk));
        if (!strChild.empty()) {
            strShown = strChild;
            ++nRow;
        }
    }
    return bOk ? nRow : -1;
}

// Walks the menus that one opening input shows, item by item.
class CMenuWalk {
public:
    CMenuWalk(CWalkedProgram& program, std::string strGroup, std::string strOpener)
        : m_program(program), m_strGroup(std::move(strGroup)), m_fnOpener([strOpener] { return strOpener; })
    {
    }
    // An opener that finds its place anew each time (a row that moves when the tree changes).
    CMenuWalk(CWalkedProgram& program, std::string strGroup, std::function<std::string()> fnOpener)
        : m_program(program), m_strGroup(std::move(strGroup)), m_fnOpener(std::move(fnOpener))
    {
    }

    // An item (by its path) that is not chosen.
    void Skip(const std::string& strPath) { m_setSkipped.insert(strPath); }
    // Input that follows the item (to undo a change that would hide the next menus).
    void After(const std::string& strPath, const std::string& strInput) { m_mapAfter[strPath] = strInput; }
    // An item whose window is a view mode (a mini player's): the input that follows it leaves
    // the mode, which closes the window, instead of Escape.
    void LeaveModeAfter(const std::string& strPath, const std::string& strInput)
    {
        m_setModeWindows.insert(strPath);
        After(strPath, strInput);
    }
    // A window the item brings later (at the end of a run it started): once the log holds the
    // text, the input closes it.
    void AwaitAfter(const std::string& strPath, const std::string& strLogText, const std::string& strInput)
    {
        m_mapAwait[strPath] = {strLogText, strInput};
    }
    // Below the path (a browser of the library's values) each level is sampled: its first
    // leaf is chosen and its first submenu walked.
    void Sample(const std::string& strPath) { m_astrSampled.push_back(strPath + " > "); }
    // Of the leaves met only every nShares-th is chosen, from the nShare-th: a long walk in
    // parts that run side by side, each with a program of its own. The first part lists the
    // greyed items.
    void TakeShare(int nShare, int nShares)
    {
        m_nShare = nShare;
        m_nShares = nShares;
    }

    void Run() { WalkLevel({}, m_strGroup); }

    const std::vector<std::string>& GetGreyed() const { return m_astrGreyed; }
    std::string GetOpener() const { return m_fnOpener(); }
    int GetChosenCount() const { return m_nChosen; }

private:
    std::vector<SMenuItem> OpenLevel(const std::vector<std::string>& astrPath, bool& bOk, std::vector<SLogLine>& aLines,
                                     bool* pGone = nullptr)
    {
        return OpenMenuLevel(m_program, m_fnOpener(), astrPath, bOk, aLines, pGone);
    }

    void WalkLevel(const std::vector<std::string>& astrPath, const std::string& strPath)
    {
        bool bOk = false;
        std::vector<SLogLine> aLines;
        bool bGone = false;
        const std::vector<SMenuItem> aItems = OpenLevel(astrPath, bOk, aLines, &bGone);
        ASSERT_TRUE(bOk) << "the program did not answer while opening " << strPath;
        // An item before changed what the menu offers (a view mode without grouping).
        if (bGone)
            return;
        ASSERT_FALSE(aItems.empty()) << "no menu opened for " << strPath << Dump(aLines);
        CloseMenu(static_cast<int>(astrPath.size()) + 1);
        const bool bSampled = std::any_of(m_astrSampled.begin(), m_astrSampled.end(),
                                          [&](const std::string& str) { return (strPath + " > ").rfind(str, 0) == 0; });
        bool bLeafTaken = false;
        bool bSubmenuTaken = false;
        for (const SMenuItem& item : aItems) {
            const std::string strItemPath = strPath + " > " + ItemName(item.strText);
            if (item.strState == "greyed" && m_nShare == 0)
                m_astrGreyed.push_back(strItemPath);
            if (!item.IsSelectable() || m_setSkipped.count(strItemPath))
                continue;
            bool& bTaken = item.strState == "submenu" ? bSubmenuTaken : bLeafTaken;
            if (bSampled && bTaken)
                continue;
            bTaken = true;
            std::vector<std::string> astrItem = astrPath;
            astrItem.push_back(ItemName(item.strText));
            if (item.strState == "submenu")
                WalkLevel(astrItem, strItemPath);
            else if (m_nLeaves++ % m_nShares == m_nShare)
                Choose(astrPath, strItemPath, item);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }

    void CloseMenu(int nDepth)
    {
        bool bOk = false;
        const std::vector<SLogLine> aLines = m_program.Step(Keys(kKeyEscape, nDepth), bOk);
        ASSERT_TRUE(bOk);
        const bool bEnded = std::any_of(aLines.begin(), aLines.end(), [](const SLogLine& line) {
            return line.strScope == "VXMenu" && line.strText.rfind("Menu ended: ", 0) == 0;
        });
        ASSERT_TRUE(bEnded) << "Escape did not close the menu of " << m_strGroup;
    }

    // Chooses the item of the level the path names.
    void Choose(const std::vector<std::string>& astrLevel, const std::string& strPath, const SMenuItem& item)
    {
        ++m_nChosen;
        const std::string strOpenedBefore = m_program.OpenedText();
        const fs::path before = m_program.Snapshot(++m_nSnapshots);
        const std::string strName = ItemName(item.strText);
        bool bOk = false;
        std::vector<SLogLine> aLines;
        const std::vector<SMenuItem> aItems = OpenLevel(astrLevel, bOk, aLines);
        ASSERT_TRUE(bOk) << "the program did not answer while opening " << strPath;
        ASSERT_FALSE(aItems.empty()) << strPath << Dump(aLines);
        const int nIndex = DownsTo(aItems, strName, false);
        if (nIndex < 0) {
            // Greyed by now: nothing to choose.
            m_astrGreyed.push_back(strPath);
            CloseMenu(static_cast<int>(astrLevel.size()) + 1);
            return;
        }
        aLines = m_program.Step(Keys(36) + Keys(40, nIndex) + Keys(13), bOk);
        ASSERT_TRUE(bOk) << "the program did not answer after " << strPath;
        size_t nFrom = aLines.size();
        for (size_t i = 0; i < aLines.size(); ++i) {
            const SLogLine& line = aLines[i];
            if (line.strScope == "VXMenu" &&
                (line.strText.rfind("Menu ended: ", 0) == 0 || line.strText.rfind("Menu toggled: ", 0) == 0))
                nFrom = std::min(nFrom, i + 1);
        }
        ASSERT_LT(nFrom, aLines.size() + 1) << strPath << " was not chosen" << Dump(aLines);
        const bool bChosen = std::any_of(aLines.begin(), aLines.end(), [&](const SLogLine& line) {
            if (line.strScope != "VXMenu")
                return false;
            if (line.strText.rfind("Menu toggled: ", 0) == 0)
                return true;
            if (line.strText.rfind("Menu ended: ", 0) != 0)
                return false;
            std::string strEnded = ItemName(line.strText.substr(12));
            strEnded.erase(std::remove(strEnded.begin(), strEnded.end(), '&'), strEnded.end());
            return strEnded.size() >= strName.size() &&
                   strEnded.compare(strEnded.size() - strName.size(), strName.size(), strName) == 0;
        });
        ASSERT_TRUE(bChosen) << strPath << " was not chosen" << Dump(aLines);
        const bool bToggled = std::any_of(aLines.begin(), aLines.end(), [](const SLogLine& line) {
            return line.strText.rfind("Menu toggled: ", 0) == 0;
        });
        if (bToggled) {
            // A stay-open item leaves its menu open.
            std::vector<SLogLine> aMore = m_program.Step(Keys(kKeyEscape, static_cast<int>(astrLevel.size()) + 1), bOk);
            aLines.insert(aLines.end(), aMore.begin(), aMore.end());
        }
        bool bEffect = false;
        std::vector<std::string> astrWindows;
        for (size_t i = 0; i < aLines.size(); ++i) {
            const SLogLine& line = aLines[i];
            EXPECT_EQ(line.strText.find("Not available"), std::string::npos) << strPath << ": " << line.strText;
            if (i < nFrom || IsMachinery(line) || line.strThread != m_program.GetUiThread())
                continue;
            if (line.strScope == "MenuWalk") {
                const std::string strActivated = "Window activated: ";
                if (line.strText.rfind(strActivated, 0) == 0 &&
                    !IsMenuMachinery(line.strText.substr(strActivated.size())))
                    astrWindows.push_back(line.strText.substr(strActivated.size()));
                continue;
            }
            bEffect = true;
        }
        if (m_setModeWindows.count(strPath) == 0) {
            for (const std::string& strWindow : astrWindows)
                CloseWindow(strPath, strWindow);
        }
        bEffect = bEffect || !astrWindows.empty() || m_program.OpenedText() != strOpenedBefore;
        // What the item changed on the screen (a selection, a bar, a mode).
        if (!bEffect)
            bEffect = m_program.ScreenChangedFrom(before, m_nSnapshots);
        if (const auto it = m_mapAfter.find(strPath); it != m_mapAfter.end())
            (void)m_program.Step(it->second, bOk);
        if (const auto it = m_mapAwait.find(strPath); it != m_mapAwait.end()) {
            // Unless the window came at once and was closed above.
            const std::string& strText = it->second.first;
            const bool bCame = std::any_of(aLines.begin(), aLines.end(), [&](const SLogLine& line) {
                return (line.strScope + "\t" + line.strText).find(strText) != std::string::npos;
            });
            if (!bCame) {
                ASSERT_TRUE(m_program.AwaitLogText(strText)) << strPath << " brought no " << strText;
                (void)m_program.Step(it->second.second, bOk);
            }
        }
        std::cout << "[ chosen   ] " << strPath << (astrWindows.empty() ? "" : " (window)") << "\n";
        EXPECT_TRUE(bEffect) << strPath << " did nothing the test can see" << Dump(aLines);
    }

    // Escape closes a window an item opened (a dialog, a message box, a popup).
    void CloseWindow(const std::string& strPath, const std::string& strWindow)
    {
        const std::string strClass = strWindow.substr(0, strWindow.find(" \""));
        for (int nTry = 0; nTry < 3; ++nTry) {
            bool bOk = false;
            const std::vector<SLogLine> aLines = m_program.Step(Keys(kKeyEscape), bOk);
            ASSERT_TRUE(bOk);
            for (const SLogLine& line : aLines)
                if (line.strText == "Window destroyed: " + strWindow ||
                    line.strText.rfind("Window destroyed: " + strClass + " ", 0) == 0)
                    return;
        }
        FAIL() << "Escape did not close " << strWindow << " that " << strPath << " opened";
    }

    CWalkedProgram& m_program;
    std::string m_strGroup;
    std::function<std::string()> m_fnOpener;
    std::set<std::string> m_setSkipped;
    std::set<std::string> m_setModeWindows;
    std::map<std::string, std::pair<std::string, std::string>> m_mapAwait;
    std::vector<std::string> m_astrSampled;
    std::map<std::string, std::string> m_mapAfter;
    int m_nSnapshots = 0;
    int m_nShare = 0;
    int m_nShares = 1;
    int m_nLeaves = 0;
    std::vector<std::string> m_astrGreyed;
    int m_nChosen = 0;
};

class MenuWalkProcessTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        const fs::path music = HomePath() / "music";
        fs::create_directories(music);
        for (int i = 0; i < 3; ++i)
            std::ofstream(music / ("song" + std::to_string(i) + ".mp3"), std::ios::binary)
                << Id3v23Tag(Id3v2TextFrame("TIT2", "Song " + std::to_string(i)) +
                             Id3v2TextFrame("TPE1", "Artist " + std::to_string(i))) +
                       MpegFrames(kSongFrames);
        std::ofstream(music / "mix.m3u") << "song0.mp3\nsong2.mp3\n";
        WritePicture(music / "picture.png");
        const pid_t nImport = StartProgram({"/SilentImport", music.string()});
        ASSERT_GT(nImport, 0);
        ASSERT_EQ(0, ProgramExitCode(nImport));
        AddSmartlist();
    }

    // The import brings no smartlist: one is added to the library it saved.
    void AddSmartlist()
    {
        HVDB library(u"Library", CWString::FromUtf8((HomePath() / "data" / "Library").string() + "/"));
        ASSERT_TRUE(library.Load());
        CPlaylistsExDB* pPlaylists = library.GetPLDB();
        const int nId = pPlaylists->CreatePlaylistByPath(CWString::FromUtf8(kSmartlistName), PLAYLIST_KIND_SMARTLIST, 0,
                                                         true, false, {}, 0, false);
        ASSERT_NE(nId, 0);
        pPlaylists->GetPlaylistByID(nId)->SetProperty(u"Search", u"[Artist]=[Artist 1]");
        ASSERT_TRUE(library.Save(false, true));
    }

    static void WritePicture(const fs::path& path);

    static void Print(const std::string& strGroup, const CMenuWalk& walk)
    {
        std::cout << "[ walked   ] " << strGroup << ": " << walk.GetChosenCount() << " items chosen, "
                  << walk.GetGreyed().size() << " greyed\n";
        for (const std::string& strItem : walk.GetGreyed())
            std::cout << "[ greyed   ] " << strItem << "\n";
    }
};

// A small red picture drawn with cairo.
void MenuWalkProcessTest::WritePicture(const fs::path& path)
{
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 32, 24);
    cairo_t* pCairo = cairo_create(pSurface);
    cairo_set_source_rgb(pCairo, 0.8, 0.1, 0.1);
    cairo_paint(pCairo);
    cairo_destroy(pCairo);
    ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_write_to_png(pSurface, path.c_str()));
    cairo_surface_destroy(pSurface);
}

// A menu of the menu bar: its name and where its title sits on the bar.
struct SMenuBarMenu {
    const char* pszName;
    int x;
    int nShare = 0;
    int nShares = 1;
};

// One suite a menu: CTest runs them side by side, each with a program of its own.
class MenuWalkMenuBarTest : public MenuWalkProcessTest, public ::testing::WithParamInterface<SMenuBarMenu> {};

TEST_P(MenuWalkMenuBarTest, EveryEnabledItemDoesSomething)
{
    CWalkedProgram program(HomePath());
    ASSERT_TRUE(program.Start());
    // A click on the status bar, then on the caption: a click on the caption whose menu just
    // closed would only close it.
    const RECT rcBar = program.Part("Main Frame - Menu Bar");
    const RECT rcStatus = program.Part("Main Frame - Status");
    const std::string strNeutral = "click " + std::to_string((rcStatus.left + rcStatus.right) / 2) + " " +
                                   std::to_string((rcStatus.top + rcStatus.bottom) / 2) + "\n";
    // Each menu begins on the start view (the tree's first item) with its first file selected:
    // the edit, locate and tool commands act on the selection.
    const RECT rcView = program.Part("Main Frame - HV View 1");
    const RECT rcTree = program.Part("Main Frame - Tree");
    // End and Home in the tree (focused by a click below its items; the start item may be
    // selected while another view shows): the items shown before may have moved or scrolled it.
    const std::string strFirstRow = "click " + std::to_string(rcView.left + 120) + " " +
                                    std::to_string(rcView.top + 26) + "\n";
    const std::string strSelect = "click " + std::to_string(rcTree.left + 100) + " " +
                                  std::to_string(rcTree.bottom - 4) + "\n" + Keys(35) + Keys(36) + strFirstRow;
    const SMenuBarMenu& menu = GetParam();
    bool bOk = false;
    (void)program.Step(strSelect, bOk);
    ASSERT_TRUE(bOk);
    CMenuWalk walk(program, menu.pszName,
                   strNeutral + "click " + std::to_string(menu.x) + " " +
                       std::to_string((rcBar.top + rcBar.bottom) / 2) + "\n");
    // Exit ends the program: it is chosen last, below.
    walk.Skip("File > Exit Halvora");
    // With one tab, Close Tab asks whether to close the program, which a run without a
    // desktop answers with yes. The Navigation menu (the tree's favorites) is walked by
    // the tree's own tests.
    walk.Skip("View > Split View > Close Tab");
    walk.Skip("View > Navigation");
    walk.Sample("File > Quick Play");
    // Each choice there makes a playlist, which the next opening lists.
    walk.Sample("Tools > Send To > Playlist");
    // One field stands for the others of the library.
    walk.Sample("Tools > Locate > Advanced");
    // Locating shows another view, a new playlist is shown and named in the tree (Escape
    // keeps its name): the start view and its selection come back.
    for (const char* pszShown : {"In Folder", "Artist", "Album", "Genre", "Rating"})
        walk.After(std::string("Tools > Locate > ") + pszShown, strSelect);
    walk.After("Tools > Send To > Playlist > Create Playlist...", Keys(kKeyEscape) + strSelect);
    // Taking the selected file, the one playing, out of Playing Now empties it and stops the
    // zone: a double click plays the file again, so that a song plays through the walk.
    walk.After("Tools > Send To > Play > Remove from Playing Now",
               "dblclick " + std::to_string(rcView.left + 120) + " " + std::to_string(rcView.top + 26) + "\n");
    // A library run ends with its Summary window, which Enter closes.
    for (const char* pszRun : {"File > Library > Synchronize Library", "Tools > Synchronize Library"})
        walk.AwaitAfter(pszRun, "CImportSummaryDlg::OnInitDialog", Keys(13));
    // Ctrl+1 brings the standard view back after another view mode; Theater View takes every
    // key as its own and is left as a user leaves it: Escape asks, Enter takes the first answer.
    for (const char* pszMode : {"View > Mini View", "View > Display View"})
        walk.After(pszMode, "press 17\ntype 49\nrelease 17\n");
    walk.After("View > Theater View", Keys(kKeyEscape) + Keys(kKeyReturn));
    // A mini player skin chosen in the standard view opens the mini player with it.
    for (const char* pszMiniSkin : {"View > Skins > Harbor", "View > Skins > Halvora Mini Player"})
        walk.LeaveModeAfter(pszMiniSkin, "press 17\ntype 49\nrelease 17\n");
    walk.TakeShare(menu.nShare, menu.nShares);
    walk.Run();
    Print(menu.pszName, walk);
    if (HasFatalFailure() || std::string(menu.pszName) != "File")
        return;
    std::vector<SLogLine> aLines;
    const std::vector<SMenuItem> aItems = OpenMenuLevel(program, walk.GetOpener(), {}, bOk, aLines);
    const int nDowns = bOk ? DownsTo(aItems, "Exit Halvora", false) : -1;
    ASSERT_GE(nDowns, 0) << "no Exit Halvora in the File menu";
    EXPECT_EQ(0, program.EndWith(Keys(36) + Keys(40, nDowns) + Keys(13))) << "Exit Halvora did not end the program";
}

INSTANTIATE_TEST_SUITE_P(File, MenuWalkMenuBarTest, ::testing::Values(SMenuBarMenu{"File", 14}));
INSTANTIATE_TEST_SUITE_P(Edit, MenuWalkMenuBarTest, ::testing::Values(SMenuBarMenu{"Edit", 46}));
INSTANTIATE_TEST_SUITE_P(View, MenuWalkMenuBarTest, ::testing::Values(SMenuBarMenu{"View", 82}));
INSTANTIATE_TEST_SUITE_P(Player1, MenuWalkMenuBarTest, ::testing::Values(SMenuBarMenu{"Player", 125, 0, 2}));
INSTANTIATE_TEST_SUITE_P(Player2, MenuWalkMenuBarTest, ::testing::Values(SMenuBarMenu{"Player", 125, 1, 2}));
INSTANTIATE_TEST_SUITE_P(Tools1, MenuWalkMenuBarTest, ::testing::Values(SMenuBarMenu{"Tools", 169, 0, 2}));
INSTANTIATE_TEST_SUITE_P(Tools2, MenuWalkMenuBarTest, ::testing::Values(SMenuBarMenu{"Tools", 169, 1, 2}));
INSTANTIATE_TEST_SUITE_P(Help, MenuWalkMenuBarTest, ::testing::Values(SMenuBarMenu{"Help", 207}));

// Locate acts on the menu's own first file, the one selected, not on the first of the view.
// Suites of their own: CTest runs them beside the menu bar's walk.
class MenuWalkLocateTest : public MenuWalkProcessTest {};
class MenuWalkShortcutTest : public MenuWalkProcessTest {};

TEST_F(MenuWalkLocateTest, LocateShowsTheSelectedFilesArtistAndFolder)
{
    CWalkedProgram program(HomePath());
    ASSERT_TRUE(program.Start());
    const RECT rcView = program.Part("Main Frame - HV View 1");
    const RECT rcBar = program.Part("Main Frame - Menu Bar");
    const RECT rcStatus = program.Part("Main Frame - Status");
    const std::string strTools = "click " + std::to_string((rcStatus.left + rcStatus.right) / 2) + " " +
                                 std::to_string((rcStatus.top + rcStatus.bottom) / 2) + "\nclick 169 " +
                                 std::to_string((rcBar.top + rcBar.bottom) / 2) + "\n";
    bool bOk = false;
    // The status bar names the selected file, from the list's notice 150 ms after the last
    // selection change: its "Song N", empty for another file.
    const auto StatusSong = [&](std::vector<SLogLine> aLines) {
        const auto IsStatus = [](const SLogLine& line) {
            return line.strScope == "CStatusBarWnd" && line.strText.rfind("Status: ", 0) == 0;
        };
        if (std::none_of(aLines.begin(), aLines.end(), IsStatus))
            aLines = program.StepOnceLogged("\tCStatusBarWnd\tStatus: ", bOk);
        const auto itStatus = std::find_if(aLines.begin(), aLines.end(), IsStatus);
        if (itStatus == aLines.end() || itStatus->strText.rfind("Status: Song ", 0) != 0)
            return std::string();
        return itStatus->strText.substr(8, 6);
    };
    // A song of the start view below its first row (the import's order is the folder's).
    std::string strSong;
    std::vector<SLogLine> aSelect = program.Step(
        "click " + std::to_string(rcView.left + 120) + " " + std::to_string(rcView.top + 26) + "\n", bOk);
    ASSERT_TRUE(bOk);
    (void)StatusSong(aSelect);
    for (int nRow = 1; nRow < 4 && strSong.empty(); ++nRow)
        strSong = StatusSong(program.Step(Keys(40), bOk));
    ASSERT_FALSE(strSong.empty());
    const std::string strArtist = "Artist " + strSong.substr(5);

    // Its folder, with the file selected there: the next locates take it from that view.
    std::vector<SLogLine> aFolder = ChooseMenuPath(program, strTools, {"Locate", "In Folder"});
    EXPECT_TRUE(HasLine(aFolder, "ShowFileLocation", "Showing the folder " + (HomePath() / "music").string()))
        << Dump(aFolder);
    // The status follows the selection from the list's notice.
    if (!HasLine(aFolder, "CStatusBarWnd", "Status: " + strSong + " (")) {
        const std::vector<SLogLine> aMore = program.StepOnceLogged("\tCStatusBarWnd\tStatus: " + strSong + " (", bOk);
        aFolder.insert(aFolder.end(), aMore.begin(), aMore.end());
    }
    EXPECT_TRUE(HasLine(aFolder, "CStatusBarWnd", "Status: " + strSong + " (")) << Dump(aFolder);

    (void)ChooseMenuPath(program, strTools, {"Locate", "In File Manager"});
    // The opener runs on its own.
    const std::string strOpened = "xdg-open " + (HomePath() / "music").string();
    EXPECT_TRUE(WaitUntil([&] { return program.OpenedText().find(strOpened) != std::string::npos; }, kStepPatience))
        << program.OpenedText();

    // The library's files of its artist: the one file.
    const std::vector<SLogLine> aArtist = ChooseMenuPath(program, strTools, {"Locate", "Artist"});
    EXPECT_TRUE(HasLine(aArtist, "ShowSearchInLibrary", "Searching Artist in Audio")) << Dump(aArtist);
    EXPECT_TRUE(HasLine(aArtist, "CZNSearchHelper::GetResults", "[Artist]=[" + strArtist + "]")) << Dump(aArtist);
    EXPECT_TRUE(HasLine(aArtist, "CFileViewListCtrl::ReloadFiles", "1 files")) << Dump(aArtist);
}

// A key of the accelerator table: its virtual keys (modifiers first) and its command.
struct SAcceleratorKey {
    std::string strKey;
    std::vector<int> anKeys;
    int nTranslateFlags = 0;
};

// The shortcut acts in the display modes only.
constexpr int kTranslateDisplayModeOnly = 0x08;

// The shortcuts of the program's resource file ("Ctrl;Up" is Ctrl and the Up arrow).
std::vector<SAcceleratorKey> ReadAccelerators(const fs::path& resources)
{
    const std::map<std::string, int> mapNames = {{"Ctrl", 17},   {"Alt", 18},      {"Shift", 16}, {"Space", 32},
                                                 {"Up", 38},     {"Down", 40},     {"Left", 37},  {"Right", 39},
                                                 {"Escape", 27}, {"Backspace", 8}, {"Tab", 9},    {"Enter", 13},
                                                 {"Delete", 46}, {"Home", 36},     {"End", 35}};
    std::vector<SAcceleratorKey> aKeys;
    const std::string strText = ReadTextFile(resources);
    const size_t nStart = strText.find("<ACCELERATORS");
    const size_t nEnd = strText.find("</ACCELERATORS>");
    if (nStart == std::string::npos || nEnd == std::string::npos)
        return aKeys;
    std::istringstream in(strText.substr(nStart, nEnd - nStart));
    for (std::string strLine; std::getline(in, strLine);) {
        const size_t nKey = strLine.find("Key=\"");
        if (nKey == std::string::npos)
            continue;
        SAcceleratorKey key;
        key.strKey = strLine.substr(nKey + 5, strLine.find('"', nKey + 5) - nKey - 5);
        if (const size_t nFlags = strLine.find("TranslateFlags=\""); nFlags != std::string::npos)
            key.nTranslateFlags = std::stoi(strLine.substr(nFlags + 16));
        std::istringstream parts(key.strKey);
        for (std::string strPart; std::getline(parts, strPart, ';');) {
            if (const auto it = mapNames.find(strPart); it != mapNames.end())
                key.anKeys.push_back(it->second);
            else if (strPart.size() == 1)
                key.anKeys.push_back(static_cast<unsigned char>(strPart[0]));
            else if (strPart.size() > 1 && strPart[0] == 'F')
                key.anKeys.push_back(111 + std::stoi(strPart.substr(1)));
        }
        aKeys.push_back(std::move(key));
    }
    return aKeys;
}

// Where a right-click menu opens, from the start view (End and Home in the tree, focused by a
// click below its items).
enum class EOpener {
    TreeLibrary,
    TreePlayingNow,
    TreePlaylist,
    TreeSmartlist,
    FileList,
    PlayerBar,
    SearchBox,
    Pane,
    PlayingNow,
    ViewTab
};

struct SRightClickMenu {
    const char* pszName;
    EOpener eOpener;
    int nShare = 0;
    int nShares = 1;
};

class MenuWalkRightClickTest : public MenuWalkProcessTest, public ::testing::WithParamInterface<SRightClickMenu> {};

TEST_P(MenuWalkRightClickTest, EveryEnabledItemDoesSomething)
{
    CWalkedProgram program(HomePath());
    ASSERT_TRUE(program.Start());
    const RECT rcView = program.Part("Main Frame - HV View 1");
    const RECT rcTree = program.Part("Main Frame - Tree");
    const RECT rcPlayer = program.Part("Main Frame - Player");
    const auto At = [](const char* pszVerb, int x, int y) {
        return std::string(pszVerb) + " " + std::to_string(x) + " " + std::to_string(y) + "\n";
    };
    const auto TreeRow = [&](int nRow) { return rcTree.top + 8 + 17 * nRow; };
    const std::string strStart = At("click", rcTree.left + 100, rcTree.bottom - 4) + Keys(35) + Keys(36);
    const std::string strFirstRow = At("rclick", rcView.left + 120, rcView.top + 26);
    bool bOk = false;
    std::string strOpener;
    // A place of the tree found by its names each time, for the rows move as the items act.
    std::vector<std::string> astrPlace;
    switch (GetParam().eOpener) {
    case EOpener::TreePlaylist:
        astrPlace = {"Playlists", "Imported Playlists", "mix"};
        break;
    case EOpener::TreeSmartlist:
        astrPlace = {"Playlists", kSmartlistName};
        break;
    case EOpener::ViewTab:
        // The audio view's tab, where its header's title stands.
        astrPlace = {"Audio"};
        break;
    case EOpener::TreeLibrary:
        strOpener = strStart + At("rclick", rcTree.left + 30, TreeRow(2));
        break;
    case EOpener::TreePlayingNow:
        strOpener = strStart + At("rclick", rcTree.left + 30, TreeRow(1));
        break;
    case EOpener::FileList:
        strOpener = strStart + strFirstRow;
        break;
    case EOpener::PlayerBar:
        strOpener = strStart + At("rclick", (rcPlayer.left + rcPlayer.right) / 2, (rcPlayer.top + rcPlayer.bottom) / 2);
        break;
    case EOpener::SearchBox:
        strOpener = strStart + At("rclick", rcPlayer.right - 70, (rcPlayer.top + rcPlayer.bottom) / 2);
        break;
    case EOpener::Pane:
        // The audio view's first pane.
        strOpener = strStart + Keys(40, 2) + At("rclick", rcView.left + 20, rcView.top + 77);
        break;
    case EOpener::PlayingNow:
        // What the start view's first file plays is in Playing Now.
        (void)program.Step(strStart + At("dblclick", rcView.left + 120, rcView.top + 26), bOk);
        ASSERT_TRUE(bOk);
        strOpener = strStart + Keys(40) + strFirstRow;
        break;
    }
    const std::string strName = GetParam().pszName;
    const bool bTab = GetParam().eOpener == EOpener::ViewTab;
    const auto OpenPlace = [&] {
        if (astrPlace.empty())
            return strOpener;
        const int nRow = FindTreeRow(program, strStart, astrPlace);
        EXPECT_GE(nRow, 0) << "the tree shows no " << astrPlace.back();
        if (bTab)
            return At("rclick", rcView.left + 40, rcView.top + 12);
        return nRow < 0 ? std::string() : At("rclick", rcTree.left + 40, TreeRow(nRow));
    };
    CMenuWalk walk(program, strName, std::function<std::string()>(OpenPlace));
    // Each choice there makes a playlist, which the next opening lists.
    walk.Sample(strName + " > Send To > Playlist");
    walk.Sample(strName + " > Locate > Advanced");
    // Rename edits the place's name in the tree, and a new playlist is named there: Escape keeps
    // the name.
    walk.After(strName + " > Rename", Keys(kKeyEscape));
    walk.After(strName + " > Send To > Playlist > Create Playlist...", Keys(kKeyEscape));
    // Taking the place's files out of Playing Now stops its zone when the playing file goes with
    // them: the start view's first file plays, so that a song plays through the walk.
    walk.After(strName + " > Send To > Play > Remove from Playing Now",
               strStart + At("dblclick", rcView.left + 120, rcView.top + 26));
    walk.TakeShare(GetParam().nShare, GetParam().nShares);
    walk.Run();
    Print(strName, walk);
}

// One suite each: CTest runs them side by side.
INSTANTIATE_TEST_SUITE_P(Playlist1, MenuWalkRightClickTest,
                         ::testing::Values(SRightClickMenu{"Playlist", EOpener::TreePlaylist, 0, 2}));
INSTANTIATE_TEST_SUITE_P(Playlist2, MenuWalkRightClickTest,
                         ::testing::Values(SRightClickMenu{"Playlist", EOpener::TreePlaylist, 1, 2}));
INSTANTIATE_TEST_SUITE_P(Smartlist1, MenuWalkRightClickTest,
                         ::testing::Values(SRightClickMenu{"Smartlist", EOpener::TreeSmartlist, 0, 2}));
INSTANTIATE_TEST_SUITE_P(Smartlist2, MenuWalkRightClickTest,
                         ::testing::Values(SRightClickMenu{"Smartlist", EOpener::TreeSmartlist, 1, 2}));
INSTANTIATE_TEST_SUITE_P(ViewTab, MenuWalkRightClickTest,
                         ::testing::Values(SRightClickMenu{"ViewTab", EOpener::ViewTab}));
INSTANTIATE_TEST_SUITE_P(Tree, MenuWalkRightClickTest,
                         ::testing::Values(SRightClickMenu{"Tree", EOpener::TreeLibrary}));
INSTANTIATE_TEST_SUITE_P(PlayingNowPlace, MenuWalkRightClickTest,
                         ::testing::Values(SRightClickMenu{"PlayingNowPlace", EOpener::TreePlayingNow}));
INSTANTIATE_TEST_SUITE_P(FileList1, MenuWalkRightClickTest,
                         ::testing::Values(SRightClickMenu{"FileList", EOpener::FileList, 0, 3}));
INSTANTIATE_TEST_SUITE_P(FileList2, MenuWalkRightClickTest,
                         ::testing::Values(SRightClickMenu{"FileList", EOpener::FileList, 1, 3}));
INSTANTIATE_TEST_SUITE_P(FileList3, MenuWalkRightClickTest,
                         ::testing::Values(SRightClickMenu{"FileList", EOpener::FileList, 2, 3}));
INSTANTIATE_TEST_SUITE_P(PlayerBar, MenuWalkRightClickTest,
                         ::testing::Values(SRightClickMenu{"PlayerBar", EOpener::PlayerBar}));
INSTANTIATE_TEST_SUITE_P(SearchBox, MenuWalkRightClickTest,
                         ::testing::Values(SRightClickMenu{"SearchBox", EOpener::SearchBox}));
INSTANTIATE_TEST_SUITE_P(Pane1, MenuWalkRightClickTest,
                         ::testing::Values(SRightClickMenu{"Pane", EOpener::Pane, 0, 2}));
INSTANTIATE_TEST_SUITE_P(Pane2, MenuWalkRightClickTest,
                         ::testing::Values(SRightClickMenu{"Pane", EOpener::Pane, 1, 2}));
INSTANTIATE_TEST_SUITE_P(PlayingNow, MenuWalkRightClickTest,
                         ::testing::Values(SRightClickMenu{"PlayingNow", EOpener::PlayingNow}));

TEST_F(MenuWalkShortcutTest, EveryKeyOfTheShortcutTableDoesSomething)
{
    CWalkedProgram program(HomePath());
    ASSERT_TRUE(program.Start());
    const fs::path resources = fs::read_symlink("/proc/" + std::to_string(program.GetPid()) + "/exe").parent_path() /
                               "Data" / "Default Resources" / "Resource.xml";
    const std::vector<SAcceleratorKey> aKeys = ReadAccelerators(resources);
    ASSERT_FALSE(aKeys.empty()) << resources;
    const RECT rcView = program.Part("Main Frame - HV View 1");
    bool bOk = false;
    // The start view's first file selected: the edit keys act on it.
    (void)program.Step("click " + std::to_string(rcView.left + 120) + " " + std::to_string(rcView.top + 26) + "\n",
                       bOk);
    ASSERT_TRUE(bOk);
    const std::string strStandardView = "press 17\n" + Keys(49) + "release 17\n";
    int nSnapshot = 0;
    for (const SAcceleratorKey& key : aKeys) {
        // Alt+F4 ends the program; Ctrl+W closes the one tab, which asks to end it.
        if (key.strKey == "Alt;F4" || key.strKey == "Ctrl;W")
            continue;
        SCOPED_TRACE(key.strKey);
        ASSERT_FALSE(key.anKeys.empty());
        std::string strInput;
        for (size_t i = 0; i + 1 < key.anKeys.size(); ++i)
            strInput += "press " + std::to_string(key.anKeys[i]) + "\n";
        strInput += Keys(key.anKeys.back());
        for (size_t i = key.anKeys.size() - 1; i-- > 0;)
            strInput += "release " + std::to_string(key.anKeys[i]) + "\n";
        // A display-mode key is pressed in the display view.
        if (key.nTranslateFlags & kTranslateDisplayModeOnly)
            (void)program.Step("press 17\n" + Keys(51) + "release 17\n", bOk);
        const fs::path before = program.Snapshot(++nSnapshot);
        const std::vector<SLogLine> aLines = program.Step(strInput, bOk);
        ASSERT_TRUE(bOk);
        bool bEffect = false;
        std::vector<std::string> astrWindows;
        for (const SLogLine& line : aLines) {
            EXPECT_EQ(line.strText.find("Not available"), std::string::npos) << line.strText;
            if (IsMachinery(line) || line.strThread != program.GetUiThread())
                continue;
            const std::string strActivated = "Window activated: ";
            if (line.strScope == "MenuWalk") {
                if (line.strText.rfind(strActivated, 0) == 0 &&
                    !IsMenuMachinery(line.strText.substr(strActivated.size())))
                    astrWindows.push_back(line.strText);
                continue;
            }
            bEffect = true;
        }
        for (size_t i = 0; i < astrWindows.size(); ++i)
            (void)program.Step(Keys(kKeyEscape), bOk);
        bEffect = bEffect || !astrWindows.empty() || program.ScreenChangedFrom(before, nSnapshot);
        std::cout << "[ key      ] " << key.strKey << (astrWindows.empty() ? "" : " (window)") << "\n";
        EXPECT_TRUE(bEffect) << key.strKey << " did nothing the test can see" << Dump(aLines);
        // The other view modes go back to the standard view; Alt's release leaves the menu
        // bar's keys on, which Escape turns off.
        // Theater View is left as a user leaves it: Escape asks, Enter takes the first answer.
        if (key.strKey == "Ctrl;4")
            (void)program.Step(Keys(kKeyEscape) + Keys(kKeyReturn), bOk);
        else if (key.strKey == "Ctrl;2" || key.strKey == "Ctrl;3")
            (void)program.Step(strStandardView, bOk);
        if (std::find(key.anKeys.begin(), key.anKeys.end(), 18) != key.anKeys.end())
            (void)program.Step(Keys(kKeyEscape), bOk);
    }
}

} // namespace
