/*
 * One log ties the fixture together: the services, their handlers and any engine a test makes
 * append to the vector they were given, and the windows reach the fixture's m_log as well. Execute
 * passes a command to the router, and whatever the router reaches adds a line, so a test can
 * compare the whole order of calls with one list. The answers are plain members or functions that
 * a test sets before it executes a command.
 */
#pragma once
// Shared by the router and bus tests: a core with a UI core and a router only, a frame window
// that runs command records, registered windows that record the commands they get and answer
// as told, and router services that record the handlers reached.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/core/CommandHandler.h"
#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "app/core/UICore.h"
#include "support/HalvoraTest.h"
#include "system/commands/HVCommand.h"
#include "system/modules/IPlaybackEngine.h"

// What reached a handler or a window: "zone 110002 7", "help 10", "window 2 24050".
using CRouterTestLog = std::vector<std::string>;

class CRouterTestCore : public CHVCore {
public:
    bool Create() override
    {
        CreateUI();
        CreateRouter();
        return true;
    }
};

class CRouterTestHandler final : public CHVCommandHandler {
public:
    // Keeps the name pointer and the log reference without copying, so both must outlive the
    // handler. The services pass string literals.
    CRouterTestHandler(const char* pszName, CRouterTestLog& log) : m_pszName(pszName), m_log(log) {}
    LRESULT HandleCommand(int nCode, intptr_t nParam) override
    {
        // With the name "tools", code 10 and parameter 7 this logs "tools 10 7".
        m_log.push_back(std::string(m_pszName) + " " + std::to_string(nCode) + " " + std::to_string(nParam));
        return m_nAnswer;
    }
    LRESULT HandleHelpCommand(int nHelpCode) override
    {
        // The word is fixed and not the handler's name, and no parameter follows. On the help
        // handler, HandleCommand(10, 0) logs "help 10 0" while HandleHelpCommand(10) logs "help
        // 10".
        m_log.push_back("help " + std::to_string(nHelpCode));
        return m_nAnswer;
    }
    LRESULT m_nAnswer = 0;

private:
    const char* m_pszName;
    CRouterTestLog& m_log;
};

// An engine that records its commands and answers as told.
class CRouterTestEngine final : public VXPlaybackEngine {
public:
    CRouterTestEngine(CRouterTestLog& log, HWND hWnd) : m_log(log), m_hWnd(hWnd) {}
    // Gives the same window whatever number is asked for.
    HWND GetWindow(int) override { return m_hWnd; }
    int ExecuteCommand(int nCode, intptr_t nParam) override
    {
        m_log.push_back("engine " + std::to_string(nCode) + " " + std::to_string(nParam));
        return m_nAnswer;
    }
    // From here on the overrides do nothing or return an empty or zero value. They leave no line
    // in the log, so a test can't tell from it whether they were called.
    void ShowWindow(int, int) override {}
    void SetInfo(int, const CWString&) override {}
    CWString GetInfo(int) override { return CWString(); }
    int GetValue(int) override { return 0; }
    void PlayPause() override {}
    int PreviousChapter() override { return 0; }
    int NextChapter() override { return 0; }
    void Stop(int) override {}
    int Play(const CWString&, const CWString&) override { return 0; }
    void SetColor(int, COLORREF) override {}
    void FastForward(int) override {}
    void Rewind(int) override {}
    double GetFloat(int) override { return 0; }
    void SetFloat(int, double) override {}
    void SetImages(IDispatch*) override {}
    void Initialize(IDispatch*, int, HWND) override {}
    int m_nAnswer = 0;

private:
    CRouterTestLog& m_log;
    HWND m_hWnd;
};

class CRouterTestServices final : public IHVRouterServices {
public:
    explicit CRouterTestServices(CRouterTestLog& log)
        : m_playlists("playlists", log),
          m_general("general", log),
          m_tools("tools", log),
          m_help("help", log),
          m_other("other", log),
          m_log(log)
    {
    }
    // The parameter comes before the code here and in ExecuteFileCommand, but the log puts the
    // code first: RouteZoneCommand(7, 110002) gives "zone 110002 7".
    LRESULT RouteZoneCommand(intptr_t nParam, int nCode) override
    {
        m_log.push_back("zone " + std::to_string(nCode) + " " + std::to_string(nParam));
        return m_nZoneAnswer;
    }
    LRESULT ExecuteFileCommand(intptr_t nParam, int nCode) override
    {
        m_log.push_back("file " + std::to_string(nCode) + " " + std::to_string(nParam));
        return 0;
    }
    LRESULT ExecuteKeyCommand(int nCode, intptr_t nParam) override
    {
        m_log.push_back("key " + std::to_string(nCode) + " " + std::to_string(nParam));
        return 0;
    }
    // Hands out the addresses of members, so the handlers live as long as the services object and
    // the caller must not delete them. A kind outside the five gives null.
    CHVCommandHandler* GetCommandHandler(EHVCommandHandlerKind eKind) override
    {
        switch (eKind) {
        case EHVCommandHandlerKind::Playlists:
            return &m_playlists;
        case EHVCommandHandlerKind::General:
            return &m_general;
        case EHVCommandHandlerKind::Tools:
            return &m_tools;
        case EHVCommandHandlerKind::Help:
            return &m_help;
        case EHVCommandHandlerKind::Other:
            return &m_other;
        }
        return nullptr;
    }
    VXPlaybackEngine* GetCurrentZoneEngine() override { return m_pEngine; }
    void RefreshLibraryList() override { m_log.push_back("library list"); }
    void SyncNavigationTree(int nCode) override { m_log.push_back("tree " + std::to_string(nCode)); }
    void RefreshToolbars() override { m_log.push_back("toolbars"); }

    CRouterTestHandler m_playlists;
    CRouterTestHandler m_general;
    CRouterTestHandler m_tools;
    CRouterTestHandler m_help;
    CRouterTestHandler m_other;
    LRESULT m_nZoneAnswer = 0;
    // Null until a test sets it. Not owned: the test keeps the engine alive while the router may
    // ask for it.
    VXPlaybackEngine* m_pEngine = nullptr;

private:
    CRouterTestLog& m_log;
};

class CRouterTest : public CHalvoraTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Valid between SetUp, which creates the core, and TearDown, which destroys it.
    CHVRouter& Router() { return *GetRouter(); }
    // A registered window of the recording class, known in the log by its number.
    HWND MakeWindow(int nNumber, bool bVisible = true, HWND hParent = nullptr, bool bRegister = true);
    // What the window answers to a command; 0 by default.
    void SetAnswer(HWND hWnd, std::function<LRESULT(int nCode, intptr_t nParam)> fnAnswer);
    // Varies just the code, the parameter and the visible-only flag; the other router arguments
    // stay fixed.
    LRESULT Execute(int nCode, intptr_t nParam = 0, int nVisibleOnly = 1)
    {
        return Router().ExecuteCommand(nCode, nParam, -1, nullptr, 0, 0, nullptr, nVisibleOnly);
    }
    // Dispatches what the calling thread has queued and returns when the queue is empty, without
    // waiting for more.
    static void Pump();

    // Must stay above m_services, which is built with a reference to it. Members are destroyed in
    // reverse, so the log also outlives the services.
    CRouterTestLog m_log;
    CRouterTestServices m_services{m_log};
    HWND m_hFrame = nullptr;
    // In order of creation; TearDown relies on that to destroy them in reverse.
    std::vector<HWND> m_ahWindows;
};
