/*
 * Builds and takes down the surroundings in which the main frame is tested: a small core,
 * replaceable services, a list of shutdown requests and a recorder window on the router. Commands
 * arrive at that window as WM_HVCOMMAND and go into a global list, which CommandsWithCode filters.
 * SetUp puts all of this in place before it creates the frame, and TearDown destroys the frame
 * first.
 */
#include "MainFrameTestSupport.h"

#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "system/settings/Preferences.h"

namespace {

constexpr const char16_t* kMainFrameTestRecorderClass = u"Main Frame Test Recorder";
// A window procedure has no access to the fixture, so it finds the list through this pointer. It
// is null outside a test, and the recorder then records nothing.
std::vector<SMainFrameTestCommand>* g_pMainFrameTestCommands = nullptr;

LRESULT CALLBACK MainFrameTestRecorderProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_HVCOMMAND && g_pMainFrameTestCommands) {
        g_pMainFrameTestCommands->push_back({static_cast<int>(wParam), static_cast<intptr_t>(lParam)});
        // The recorder owns the record that comes with this command. The entry in the list keeps
        // the old pointer value, which must not be followed any more.
        if (static_cast<int>(wParam) == kFrameDrivesChangedCommand)
            delete reinterpret_cast<SDrivesChangedRecord*>(lParam); // as the command's handler does
        return 0;
    }
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

class CMainFrameTestCore final : public CHVCore {
public:
    bool Create() override
    {
        CreateUI();
        CreateRouter();
        return true;
    }
};

std::vector<SMainFrameTestCommand> g_aMainFrameTestCommands;

} // namespace

void CMainFrameTest::SetUp()
{
    CHalvoraTest::SetUp();
    ASSERT_TRUE(AttachUiThread());
    ASSERT_TRUE(OpenPreferencesKey());
    SetShutdownStarted(false);
    // The list is global and would otherwise still hold the commands of the test before.
    g_aMainFrameTestCommands.clear();
    g_pMainFrameTestCommands = &g_aMainFrameTestCommands;
    g_pCore.Reset(new CMainFrameTestCore);
    g_pCore->Create();
    SetMainFrameServices(&m_services);
    // The handler captures the fixture, so TearDown has to remove it before the fixture is
    // destroyed.
    SetFrameShutdownHandler([this](const CWString& strReason, bool bEndSession, int) {
        m_aShutdowns.push_back({strReason.ToUtf8(), bEndSession});
    });
    SetMainFrameDevicePollInterval(0);
    WNDCLASSW wc{};
    wc.lpfnWndProc = MainFrameTestRecorderProc;
    wc.lpszClassName = kMainFrameTestRecorderClass;
    RegisterClassW(&wc);
    m_hRecorder = CreateWindowExW(0, kMainFrameTestRecorderClass, u"recorder", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                  100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, m_hRecorder);
    // Registered before the frame exists, so that commands sent during its creation are recorded
    // too.
    g_pCore->GetRouter()->RegisterWindow(m_hRecorder);
    m_hFrame = CreateMainFrame(0);
    ASSERT_NE(nullptr, m_hFrame);
}

void CMainFrameTest::TearDown()
{
    DestroyMainFrame();
    if (m_hRecorder)
        DestroyWindow(m_hRecorder);
    UnregisterClassW(kMainFrameTestRecorderClass, nullptr);
    // Messages still in the queue are handled while the core is alive, and none are left over for
    // the next test.
    MainFrameTestPump();
    SetFrameShutdownHandler(nullptr);
    SetMainFrameServices(nullptr);
    SetMainFrameDevicePollInterval(2000);
    if (g_pCore) {
        g_pCore->Destroy();
        DestroyHVCore();
    }
    g_pMainFrameTestCommands = nullptr;
    SetShutdownStarted(false);
    ClosePreferencesKey();
    DetachUiThread();
    CHalvoraTest::TearDown();
}

void CMainFrameTest::MainFrameTestPump()
{
    MSG msg;
    // Runs until the queue is empty, so messages posted by a handler on the way are dispatched as
    // well.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::vector<SMainFrameTestCommand> CMainFrameTest::CommandsWithCode(int nCode) const
{
    std::vector<SMainFrameTestCommand> aOut;
    // Gives copies in order of arrival, counted from SetUp on. Reading does not empty the list.
    for (const auto& command : g_aMainFrameTestCommands) {
        if (command.nCode == nCode)
            aOut.push_back(command);
    }
    return aOut;
}
