#pragma once
// The desktop suite's fixture: the built program as a user meets it on a laptop's screen. Each
// test gets its own X server of 1280x800 with a window manager (openbox), starts the program on
// its SDL display and works it with the mouse and keyboard through the X server (XTest), then
// looks at the screen as the server shows it. Every screen a test waits for is kept as a PNG in
// desktop-screens/ of the working folder, named after the test, for a person to look at.
// A new case derives from CDesktopTest, prepares the home folder (files, a library made with a
// headless run of the program), calls StartOnDesktop and works the program through Desktop().

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/DisplayTestSupport.h"
#include "support/HalvoraTest.h"
#include "support/XDesktop.h"

inline constexpr int kDesktopWidth = 1280;
inline constexpr int kDesktopHeight = 800;
// Audio in the tree of the program's standard layout, from the tree's top left corner.
inline constexpr POINT kAudioInTree{24, 43};
// The first song's row in the Audio view, from the view's top left corner: the view groups its
// songs by album, and the first album's heading comes first.
inline constexpr POINT kFirstSongInAudio{208, 208};
// The menu bar's height in the standard look, and the least size of a menu that opens.
inline constexpr int kMenuBarHeight = 24;
inline constexpr SIZE kMenuSize{120, 60};

class CDesktopTest : public CHalvoraTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The main window's place as an earlier session left it (screen coordinates); before
    // StartOnDesktop.
    void StoreMainWindowPlace(const RECT& rc);
    // Until the page of the browser sized last is painted at that size, loaded, and shows on
    // the screen.
    bool WaitForLoadedPagePainted();
    // Set in the program's environment by the starts that follow.
    void SetProgramEnvironment(const std::string& strName, const std::string& strValue)
    {
        m_aEnvironment.emplace_back(strName, strValue);
    }
    // Starts the program with these arguments on the SDL display and waits until its main
    // window is on the screen with its first frame painted; false when it did not come.
    bool StartOnDesktop(const std::vector<std::string>& aArguments = {});
    // Starts the program on the SDL display without waiting for its main window (a start in
    // a mini view shows another); false when it could not be started.
    bool LaunchOnDesktop(const std::vector<std::string>& aArguments);
    // From the program's start to its first frame as the X server showed it: the main window
    // mapped, and its client area neither one colour nor the empty desktop that was there.
    std::chrono::milliseconds FirstFrameTime() const { return m_msFirstFrame; }
    // Ends the program as the session's end does; true when it ended well.
    bool EndOnDesktop();
    // The exit code of a program that ends by itself (a user closed it), or -1 when it runs on.
    int WaitForProgramEnd();

    CXDesktop& Desktop() { return m_desktop; }
    // The main window's client area on the screen.
    const RECT& MainWindow() const { return m_rcMain; }
    // The program's parts on the screen, by name ("Main Frame - Tree"), as it drew them first.
    const std::map<std::string, RECT>& Parts() const { return m_mapParts; }
    // Where a part's point is on the screen: pt from the part's top left corner.
    POINT PointIn(const std::string& strPart, POINT pt) const;

    // The screen once it holds still (two captures 200 ms apart alike, or the last after 5 s).
    SScreenImage SettledScreen();
    // Captures until fnShown finds what it looks for in a capture; the capture, last one when
    // it never did, is kept as "<test>-<strName>.png". The patience is generous (a loaded
    // machine is slow to map windows); a pass returns as soon as the screen shows it.
    bool WaitForScreen(const std::string& strName, const std::function<bool(const SScreenImage&)>& fnShown,
                       std::chrono::seconds patience = std::chrono::seconds(20));
    // Waits for a top-level window with that title to show with the keyboard's focus and the
    // screen to hold still (the window manager frames a new window, and the program puts it
    // back where it placed it); its client area then goes to rc, and the screen with it is
    // kept as for WaitForScreen.
    bool WaitForWindow(const std::string& strName, const std::string& strTitle, RECT& rc);
    // An empty library's top-level media view offers the import once per list: the Import Folder
    // dialog opens (the program logs it after nMark); a user not after an import closes it with
    // Escape. True when it opened and went.
    bool DismissImportOffer(size_t nMark);
    // Clicks the main window's menu bar at ptTitle (from the window's top left corner) and waits
    // for its menu to show below it and hold still, as a user waits before choosing an item: a
    // click sent sooner lands on what is under the menu. The capture is kept as for WaitForScreen.
    bool OpenMenuBarMenu(const std::string& strName, POINT ptTitle);

private:
    std::unique_ptr<CXvfbServer> m_spServer;
    CWindowManagerProcess m_windowManager;
    CXDesktop m_desktop;
    pid_t m_nProgram = -1;
    RECT m_rcMain{};
    std::map<std::string, RECT> m_mapParts;
    std::chrono::milliseconds m_msFirstFrame{-1};
    std::vector<std::pair<std::string, std::string>> m_aEnvironment;
};

// nSongs small tagged songs below the folder, MP3 and FLAC in turn, a hundred to an album:
// "Album <a>/Song <i>.mp3" (or ".flac") titled "Song <i>".
void WriteTaggedSongs(const std::filesystem::path& folder, int nSongs);

// Whether `after` shows a window opened over `before` within rcWithin: the largest patch of
// change there makes a box of at least szMin, and most of the box changed (a window, not a
// highlight moving). The box goes to *prcPopup.
// The box of the colour's pixels (0xRRGGBB, each channel within the tolerance) within the
// rectangle; empty without any.
RECT ColourBox(const SScreenImage& screen, const RECT& rcWithin, uint32_t nColour, int nTolerance = 24);

bool ShowsPopup(const SScreenImage& before, const SScreenImage& after, const RECT& rcWithin, SIZE szMin,
                RECT* prcPopup = nullptr);
