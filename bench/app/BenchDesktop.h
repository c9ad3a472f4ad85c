#pragma once
// The desktop of the process benchmarks' window rows: an Xvfb server of its own (on the first
// free display) managed by openbox, as a user's session has, and a user's clicks and keys
// through XTest. Xlib stays in the .cpp.

#include <sys/types.h>

#include <chrono>
#include <string>

class CBenchDesktop {
public:
    ~CBenchDesktop() { Stop(); }

    static bool IsInstalled();
    // False with the reason when the server or the window manager did not come up.
    bool Start(std::string& strWhy);
    void Stop();
    // ":<n>", for DISPLAY.
    const std::string& DisplayName() const { return m_strDisplay; }
    // The left button pressed and released at the point of the screen; false without the server.
    bool Click(int x, int y) const;
    // A key by its X keysym name ("Down", "Return"), pressed and released.
    bool PressKey(const char* pszKeysym) const;

private:
    pid_t m_nServer = -1;
    pid_t m_nManager = -1;
    std::string m_strDisplay;
};

// The desktop every window row of a run shares, started on the first call and kept for the
// run; null with the reason (in strWhy) when it cannot start.
CBenchDesktop* SharedBenchDesktop(std::string& strWhy);

// Seconds from start until the screen of the display last changed, once it has stayed the same
// for the quiet span (read from the X server, as a user sees it); negative when it never
// settled within the patience or the display cannot be opened.
double SecondsUntilScreenSettles(const std::string& strDisplay, std::chrono::steady_clock::time_point start,
                                 std::chrono::milliseconds quiet);
// Seconds from start until the screen first shows a drawn picture (not the empty desktop, nor
// a plain or black one); negative as above.
double SecondsUntilScreenShowsContent(const std::string& strDisplay, std::chrono::steady_clock::time_point start);
