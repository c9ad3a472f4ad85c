/*
 * Window procedures append incoming WM_HVCOMMAND messages to one shared list, and the fixture's
 * query methods filter that list by code. SetUp opens the settings, registers the window classes,
 * builds the core and frame, and then installs the fixture's own fakes through global setters.
 * TearDown drains the queue, withdraws those pointers, and destroys the core and windows while the
 * list can still take late messages. Zone commands take another path, from the router through
 * CServices into a list of strings.
 */
#include "UICoreTestSupport.h"

#include "app/core/Router.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/settings/Preferences.h"

namespace {

constexpr const char16_t* kRecorderClass = u"Halvora UI Core Test";
constexpr const char16_t* kFrameClass = u"Halvora UI Core Test Frame";

// Null outside the span from SetUp to TearDown; both window procedures then leave commands to
// DefWindowProcW.
std::vector<SUICoreTestCommand>* g_pCommands = nullptr;

LRESULT RecorderProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_HVCOMMAND && g_pCommands) {
        // wParam carries the command code and lParam its parameter.
        g_pCommands->push_back({hWnd, static_cast<int>(wParam), static_cast<intptr_t>(lParam)});
        return 0;
    }
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

LRESULT FrameProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_HVCOMMAND_RECORD)
        return RunHVCommandRecord(wParam, lParam);
    if (nMessage == WM_HVCOMMAND && g_pCommands) {
        g_pCommands->push_back({hWnd, static_cast<int>(wParam), static_cast<intptr_t>(lParam)});
        return 0;
    }
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

class CUICoreTestCore final : public CHVCore {
public:
    bool Create() override
    {
        CreateUI();
        CreateRouter();
        return true;
    }
};

std::vector<SUICoreTestCommand> g_commands;

} // namespace

class CUICoreTest::CServices final : public IHVRouterServices {
public:
    explicit CServices(std::vector<std::string>& astrZone) : m_astrZone(astrZone) {}
    LRESULT RouteZoneCommand(intptr_t nParam, int nCode) override
    {
        // The code comes first although it is the second argument: nParam 0 with nCode 10039 gives
        // "10039 0".
        m_astrZone.push_back(std::to_string(nCode) + " " + std::to_string(nParam));
        return 1;
    }
    LRESULT ExecuteFileCommand(intptr_t, int) override { return 0; }
    LRESULT ExecuteKeyCommand(int, intptr_t) override { return 0; }
    CHVCommandHandler* GetCommandHandler(EHVCommandHandlerKind) override { return nullptr; }
    VXPlaybackEngine* GetCurrentZoneEngine() override { return nullptr; }
    void RefreshLibraryList() override {}
    void SyncNavigationTree(int) override {}
    void RefreshToolbars() override {}

private:
    std::vector<std::string>& m_astrZone;
};

void CUICoreTest::SetUp()
{
    CHalvoraTest::SetUp();
    ASSERT_TRUE(OpenPreferencesKey());
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecorderProc;
    wc.lpszClassName = kRecorderClass;
    RegisterClassW(&wc);
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = kFrameClass;
    RegisterClassW(&wc);
    // The list is static and outlives each fixture, so commands of an earlier test are dropped
    // here.
    g_commands.clear();
    g_pCommands = &g_commands;
    g_pCore.Reset(new CUICoreTestCore);
    g_pCore->Create();
    // The router gets a bare pointer; the fixture owns the object, which in turn refers to the
    // fixture's m_astrZoneCommands.
    m_spServices = std::make_unique<CServices>(m_astrZoneCommands);
    GetRouter()->SetServices(m_spServices.get());
    m_hFrame = CreateWindowExW(0, kFrameClass, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 800, 600, nullptr,
                               nullptr, nullptr, nullptr);
    ASSERT_NE(m_hFrame, nullptr);
    SetCommandFrameWindow(m_hFrame);
    SetShutdownStarted(false);
    SetUICoreOperations(&m_modes);
    SetMainUIWindowHost(&m_host);
    SetUIModeWindows(&m_windows);
}

void CUICoreTest::TearDown()
{
    // Posted records are the frame's to free.
    Pump();
    // These globals point into members of the fixture, so they are withdrawn before it dies.
    SetUICoreOperations(nullptr);
    SetMainUIWindowHost(nullptr);
    SetUIModeWindows(nullptr);
    SetCommandFrameWindow(nullptr);
    DestroyHVCore();
    // Newest first: a child made after its parent goes before it, as destroying the parent would
    // take the child along and leave a dead handle here.
    for (auto it = m_ahWindows.rbegin(); it != m_ahWindows.rend(); ++it)
        DestroyWindow(*it);
    DestroyWindow(m_hFrame);
    // Delivers what the destruction left queued while the classes and the list still exist.
    Pump();
    g_pCommands = nullptr;
    UnregisterClassW(kRecorderClass, nullptr);
    UnregisterClassW(kFrameClass, nullptr);
    ClosePreferencesKey();
    CHalvoraTest::TearDown();
}

HWND CUICoreTest::MakeRecorder(HWND hParent)
{
    const DWORD dwStyle = (hParent ? WS_CHILD : WS_POPUP) | WS_VISIBLE;
    const HWND hWnd = CreateWindowExW(0, kRecorderClass, u"", dwStyle, 0, 0, 10, 10, hParent, nullptr, nullptr,
                                      nullptr);
    EXPECT_NE(hWnd, nullptr);
    m_ahWindows.push_back(hWnd);
    GetRouter()->RegisterWindow(hWnd);
    return hWnd;
}

std::vector<SUICoreTestCommand> CUICoreTest::CommandsWithCode(int nCode) const
{
    std::vector<SUICoreTestCommand> aFound;
    for (const auto& command : g_commands) {
        if (command.nCode == nCode)
            aFound.push_back(command);
    }
    return aFound;
}

std::vector<int> CUICoreTest::NoticeCodes() const
{
    std::vector<int> anCodes;
    for (const auto& command : g_commands) {
        // Half open: 34000 and 34010 count, 35000 does not.
        if (command.nCode >= 34000 && command.nCode < 35000)
            anCodes.push_back(command.nCode);
    }
    return anCodes;
}

void CUICoreTest::Pump()
{
    MSG msg{};
    // Ends when the queue is empty without waiting; messages posted by a handler meanwhile are
    // dispatched too.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}
