#pragma once
// A real X desktop for the desktop tests: a window manager (openbox) on the test's X server, a
// user's mouse and keyboard through XTest (the server takes them as from real devices), and the
// screen as the server shows it. For targets that link Xlib and XTest. Xlib stays in the .cpp.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

struct _XDisplay;

// The screen as the X server shows it: 0xRRGGBB pixels, row by row.
struct SScreenImage {
    int nWidth = 0;
    int nHeight = 0;
    std::vector<uint32_t> anPixels;

    bool IsEmpty() const { return anPixels.empty(); }
    uint32_t At(int x, int y) const { return anPixels[static_cast<size_t>(y) * nWidth + x]; }
    bool SavePng(const std::filesystem::path& path) const;
    // The share of the rectangle's pixels in the colour (0xRRGGBB).
    double ShareOfColour(const RECT& rc, uint32_t nColour) const;
    // The first row of the rectangle, from the top, where the colour fills most of the row; -1
    // when none.
    int FirstRowOfColour(const RECT& rc, uint32_t nColour) const;
};

// Where two screens of one size differ within rcWithin: the box around the differing pixels
// (empty when none) and how many of them there are.
struct SScreenChange {
    RECT rcBox{};
    int nPixels = 0;

    bool IsEmpty() const { return nPixels == 0; }
};
SScreenChange FindScreenChange(const SScreenImage& before, const SScreenImage& after, const RECT& rcWithin);
// The largest patch of change: changed pixels at most nGap pixels apart belong to one patch, so
// that a popup is told apart from a text or an icon that changed elsewhere meanwhile.
SScreenChange FindLargestScreenChange(const SScreenImage& before, const SScreenImage& after, const RECT& rcWithin,
                                      int nGap = 4);

// openbox on the display that DISPLAY names, as a user's session runs it.
class CWindowManagerProcess {
public:
    ~CWindowManagerProcess() { Stop(); }

    static bool IsInstalled();
    // Starts it and waits until it manages the screen; false with the reason.
    bool Start(std::string& strWhy);
    void Stop();

private:
    pid_t m_nPid = -1;
};

// A connection to the display that DISPLAY names, with the user's input through XTest.
class CXDesktop {
public:
    ~CXDesktop();

    // False with the reason when no server answers or it has no XTest.
    bool Connect(std::string& strWhy);
    // Before the server goes: Xlib ends the process when it finds its server gone.
    void Disconnect();

    void MovePointer(int x, int y);
    // Pressed and released where the pointer is moved to; nButton 1 left, 3 right.
    void Click(int x, int y, unsigned nButton = 1);
    // A button pressed or released where the pointer is (a drag moves the pointer between).
    void Button(bool bDown, unsigned nButton = 1);
    // The button pressed at ptFrom, the pointer moved to ptTo in steps and released there, with
    // the keys of aHeld ("Alt_L") held down around it (a window manager's resize drag).
    void Drag(POINT ptFrom, POINT ptTo, unsigned nButton, const std::vector<std::string>& aHeld = {});
    // A key by its X keysym name ("Escape", "Return", "f"), with the keys of aHeld ("Alt_L")
    // held down around it.
    void PressKey(const std::string& strKey, const std::vector<std::string>& aHeld = {});
    // Printable ASCII text, key by key, with Shift held where the keyboard needs it (capitals,
    // '_', ':').
    void TypeText(const std::string& strText);

    SScreenImage Capture();
    // The screen rectangle of the client area of the mapped top-level window with that title
    // (the window manager's or not); false when there is none.
    bool FindWindow(const std::string& strTitle, RECT& rc);
    // True when the keyboard's input focus is in the top-level window with that title: keys
    // typed now reach it, not the window the window manager has yet to take the focus from.
    bool HasFocusIn(const std::string& strTitle);
    // True when a top-level window's WM_NAME, decoded to the locale's text as X tools decode it
    // (`xdotool search --name`, window lists), reads strTitle.
    bool HasReadableName(const std::string& strTitle);
    // True when the top-level window with that title asks for the user's attention (the urgency
    // hint of its WM_HINTS, which taskbars and window managers draw out).
    bool AsksForAttention(const std::string& strTitle);
    // The X server's bells rung since the last call (the first call starts counting).
    int TakeBells();

private:
    // Returns once the window manager has taken every event sent before: it holds a click on
    // a window (to give that window the focus) until it lets the click go on, and keys sent
    // meanwhile would reach the program before the click.
    void AwaitWindowManager();
    void Key(unsigned long nKeysym, bool bDown);
    // The managed top-level windows (_NET_CLIENT_LIST).
    std::vector<unsigned long> ClientWindows();
    void KeyByCode(unsigned nCode, bool bDown);

    _XDisplay* m_pDisplay = nullptr;
    // An unmapped window of ours that the window manager answers about.
    unsigned long m_nProbe = 0;
    int m_nXkbEvent = -1; // the XKB extension's event type once bells are counted
};
