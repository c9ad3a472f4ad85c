/*
 * Tests the tools core, which makes tools on demand through creators registered per EHVTool value,
 * owns them, and stops or deletes them. A test sets flags in one shared state struct, registers
 * fakes that report those flags, and calls a getter so that the core really holds the tool. It
 * then calls StopTools, Destroy or EjectDrive and reads the counters the fakes raised. A responder
 * stands in for the user at message boxes, so their texts can be checked. Creators are static and
 * outlive a tools core, so each test clears them at its end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/core/HVCore.h"
#include "app/core/RecentCommands.h"
#include "app/core/ToolHelpers.h"
#include "app/core/ToolsCore.h"
#include "platform/volumes/SimulatedVolumeProvider.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "system/commands/HVCommand.h"
#include "system/settings/Preferences.h"
#include "system/threads/Thread.h"
#include "system/tools/MessageBox.h"

namespace {

// ---- Fakes of the tools of later areas

struct SToolsCoreFakeState {
    // The fixture owns this struct and the fakes hold references to it. Flags, task counts and
    // names are inputs set by a test; the Cancels, Waits, Deletes, Events and Saves counters are
    // raised by the fakes. Keeping the counters here lets a test read them after the tool itself
    // has been deleted.
    int m_nDownloadTasks = 0;
    bool m_bDownloadsActive = false;
    int m_nDownloadCancels = 0;
    bool m_bBurning = false;
    bool m_bRipping = false;
    int m_nRipCancels = 0;
    bool m_bDVDRipping = false;
    bool m_bImporting = false;
    bool m_bHandheldBusy = false;
    bool m_bTVRecording = false;
    std::vector<CWString> m_astrTasks;
    int m_nLoaderWaits = 0;
    int m_nLoaderDeletes = 0;
    int m_nStoreEvents = 0;
    int m_nMRUSaves = 0;
};

class CToolsCoreFakeQueue : public CDownloadQueue {
public:
    explicit CToolsCoreFakeQueue(SToolsCoreFakeState& state) : m_state(state) {}
    int GetTaskCount() const override { return m_state.m_nDownloadTasks; }
    bool HasActiveDownloads() const override { return m_state.m_bDownloadsActive; }
    void Cancel(int nId, bool bAsk) override
    {
        // Any question to the user is StopTools' own, so the queue must be told to cancel with
        // bAsk false; otherwise the user would be asked twice.
        EXPECT_EQ(nId, -1);
        EXPECT_FALSE(bAsk);
        ++m_state.m_nDownloadCancels;
    }

private:
    SToolsCoreFakeState& m_state;
};

class CToolsCoreFakeWriters : public CBurnManager {
public:
    explicit CToolsCoreFakeWriters(SToolsCoreFakeState& state) : m_state(state) {}
    // One flag answers for every drive name, the empty one included, so the same fake serves both
    // the StopTools cases and the eject test.
    bool IsDriveBusy(const CWString& /*strDrive*/) override { return m_state.m_bBurning; }
    CHVTool* GetWriter(const CWString& /*strDrive*/, bool /*bCreate*/) override { return nullptr; }
    CHVTool* GetWriterDrive(const CWString& /*strDrive*/, bool /*bCreate*/) override { return nullptr; }
    CWStringArray GetDriveDescriptions() override { return CWStringArray(); }
    SBurnerSettings GetBurnerSettings() override { return SBurnerSettings(); }
    int ShowBurnCompleteDialog() override { return 0; }

private:
    SToolsCoreFakeState& m_state;
};

class CToolsCoreFakeRip : public CRipManager {
public:
    explicit CToolsCoreFakeRip(SToolsCoreFakeState& state) : m_state(state) {}
    // Reports the inverse of the flag, so a freshly reset state means an idle ripper.
    bool IsIdle() const override { return !m_state.m_bRipping; }
    void CancelRip() override { ++m_state.m_nRipCancels; }

private:
    SToolsCoreFakeState& m_state;
};

class CToolsCoreFakeDVD : public CDVDRipHelper {
public:
    explicit CToolsCoreFakeDVD(SToolsCoreFakeState& state) : m_state(state) {}
    bool IsEngineRunning() const override { return m_state.m_bDVDRipping; }
    void StopEngine() override {}

private:
    SToolsCoreFakeState& m_state;
};

class CToolsCoreFakeSync : public CSynchronizeDatabase {
public:
    explicit CToolsCoreFakeSync(SToolsCoreFakeState& state) : m_state(state) {}
    // Only kind 3 is ever reported as running, so the import case of the StopTools table passes
    // only if the core asks about that kind.
    bool IsJobRunning(int nKind) const override { return m_state.m_bImporting && nKind == 3; }
    int ImportPath(const CWStringArray& /*astrPaths*/, bool /*bBackground*/, bool /*bPlay*/, bool /*bWait*/) override
    {
        return 0;
    }
    int ImportFolder(bool /*bSilent*/) override { return 0; }
    int ImportAutoImport(bool /*bBackground*/) override { return 0; }
    int StartBackgroundProcessing() override { return 1; }
    int SetIgnoreFolderChanges(bool /*bIgnore*/) override { return 1; }

private:
    SToolsCoreFakeState& m_state;
};

class CToolsCoreFakeHandheld : public CHHManagerMap {
public:
    explicit CToolsCoreFakeHandheld(SToolsCoreFakeState& state) : m_state(state) {}
    // Counted in the fake rather than in the shared state, so the count can be read only while the
    // engine is alive, through a cast pointer.
    void Init() override { ++m_nInits; }
    // Fixed to false, so that m_bHandheldBusy alone decides whether the engine looks busy.
    bool IsDetecting() const override { return false; }
    bool IsDeviceOperationInProgress() const override { return m_state.m_bHandheldBusy; }
    CHVTool* GetManager(const CWString& /*strKey*/, bool /*bCreate*/) override { return nullptr; }
    CHVTool* GetDeviceTable() override { return nullptr; }
    int GetDeviceList(CWStringArray& /*astrDevices*/, int /*nOption1*/, int /*nOption2*/) override { return 0; }
    CWString GetInfoReport() override { return CWString(); }
    void ReenumerateDevices() override {}
    int m_nInits = 0;

private:
    SToolsCoreFakeState& m_state;
};

class CToolsCoreFakeTV : public CTVManager {
public:
    explicit CToolsCoreFakeTV(SToolsCoreFakeState& state) : m_state(state) {}
    bool IsRecording() const override { return m_state.m_bTVRecording; }
    void StopRecordingManager() override {}

private:
    SToolsCoreFakeState& m_state;
};

class CToolsCoreFakeTasks : public CTasksArray {
public:
    explicit CToolsCoreFakeTasks(SToolsCoreFakeState& state) : m_state(state) {}
    CWStringArray GetTaskNames() const override
    {
        CWStringArray astrNames;
        for (const CWString& strName : m_state.m_astrTasks)
            astrNames.Add(strName);
        return astrNames;
    }

private:
    SToolsCoreFakeState& m_state;
};

class CToolsCoreFakeLoader : public CLoaderThread {
public:
    explicit CToolsCoreFakeLoader(SToolsCoreFakeState& state) : m_state(state) {}
    // Waits and deletes are counted apart because the two stop modes differ here: a library switch
    // waits for the loader and keeps it, the exit deletes it.
    ~CToolsCoreFakeLoader() override { ++m_state.m_nLoaderDeletes; }
    void WaitUntilFinished() override { ++m_state.m_nLoaderWaits; }

private:
    SToolsCoreFakeState& m_state;
};

class CToolsCoreFakeStores : public CStoreManagerTool {
public:
    explicit CToolsCoreFakeStores(SToolsCoreFakeState& state) : m_state(state) {}
    CStore* GetFirstStore() override { return nullptr; }
    CStore* FindStore(const CWString&) override { return nullptr; }
    void OnEvent(int nEvent) override
    {
        // Any other event fails the test, so m_nStoreEvents counts library switches and nothing
        // else.
        EXPECT_EQ(nEvent, kStoreEventLibrarySwitch);
        ++m_state.m_nStoreEvents;
    }

private:
    SToolsCoreFakeState& m_state;
};

class CToolsCoreFakeMRU : public CMRUCommandHelper {
public:
    explicit CToolsCoreFakeMRU(SToolsCoreFakeState& state) : m_state(state) {}
    void Save() override { ++m_state.m_nMRUSaves; }

private:
    SToolsCoreFakeState& m_state;
};

class CToolsCoreFakeSendTo : public CMRUSendToInfo {
public:
    // The exit is expected to write exactly this text to the preferences value "Send To MRU".
    CWString GetText() const override { return CWString(u"(5:mail1)"); }
    void SetText(const CWString& /*strText*/) override {}
};

class CToolsCoreFakeHotKeys : public CHotKeyHelper {
public:
    // Takes the state only to fit RegisterFake, which builds each fake as new TFake(m_state).
    explicit CToolsCoreFakeHotKeys(SToolsCoreFakeState& /*state*/) {}
    void ApplySettings() override {}
    bool ProcessHotKey(int /*nId*/) override { return false; }
    bool ProcessAppCommand(LPARAM /*lParam*/) override { return false; }
    bool AreAppCommandsOn() const override { return false; }
};

class CToolsCoreFakeDialog : public CHVModelessTool {
public:
    // The window is a real one made by OpenDialog. This fake never destroys it, so a test can tell
    // whether the tools core did.
    explicit CToolsCoreFakeDialog(HWND hWnd) : m_hWnd(hWnd) {}
    HWND GetSafeHwnd() const override { return m_hWnd; }

private:
    HWND m_hWnd;
};

// Never starts a real thread: the state given to the constructor is reported for good, 0 for no
// work and 1 for running. Deletions are counted through a pointer, which must outlive the object.
class CToolsCoreFakeThread : public CThread {
public:
    CToolsCoreFakeThread(int nState, int* pnDeletes) : m_nState(nState), m_pnDeletes(pnDeletes) {}
    ~CToolsCoreFakeThread() override { ++*m_pnDeletes; }
    int GetThreadState() const override { return m_nState; }

protected:
    int Thread() override { return 0; }

private:
    int m_nState;
    int* m_pnDeletes;
};

// Handed straight to the modeless window registry instead of through a creator. The counter behind
// the pointer shows whether the registry took ownership and deleted it.
class CToolsCoreFakeWindow : public IModelessWindow {
public:
    explicit CToolsCoreFakeWindow(int* pnDeletes) : m_pnDeletes(pnDeletes) {}
    ~CToolsCoreFakeWindow() override { ++*m_pnDeletes; }

private:
    int* m_pnDeletes;
};

constexpr const char16_t* kToolsCoreWindowClass = u"Halvora Tools Core Test";

LRESULT ToolsCoreTestWindowProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

class ToolsCoreTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        WNDCLASSW wc{};
        wc.lpfnWndProc = ToolsCoreTestWindowProc;
        wc.lpszClassName = kToolsCoreWindowClass;
        ASSERT_NE(RegisterClassW(&wc), 0);
        // Answers each box at once with the current m_nAnswer and keeps the request, so no test
        // waits for a user, and the number, order and wording of the boxes can be checked.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_aBoxes.push_back(request);
            SMessageBoxAnswer answer;
            answer.m_nResult = m_nAnswer;
            return answer;
        });
    }
    void TearDown() override
    {
        // The tools core goes first, while the creators, the responder and the windows its tools
        // refer to still exist.
        m_spTools.reset();
        // Creators are static and capture this fixture or locals of a test. Setting an empty
        // function for every tool index keeps them from being called in a later test.
        for (int i = 0; i < kHVToolCount; ++i)
            CHVToolsCore::SetToolCreator(static_cast<EHVTool>(i), {});
        CHVToolsCore::SetDeleteFilesDialog({});
        SetMessageBoxResponder({});
        // The list may still hold a handle that the tools core has already destroyed, as after
        // Destroy with an open recorder; there is then nothing left to destroy.
        for (HWND hWnd : m_ahWindows)
            DestroyWindow(hWnd);
        // Must follow the loop above, because a window class can't be unregistered while a window
        // of it exists.
        UnregisterClassW(kToolsCoreWindowClass, nullptr);
        CHalvoraTest::TearDown();
    }

public:
    // Builds the tools core on first use and again after m_spTools.reset(), which gives a test a
    // fresh one. Public like the members below, because the case lambdas reach them through a
    // ToolsCoreTest reference, and a derived test class has no protected access that way. The lazy
    // creation takes no lock, so the first call must come before other threads start.
    CHVToolsCore& Tools()
    {
        if (!m_spTools)
            m_spTools = std::make_unique<CHVPlayerAppToolsCore>();
        return *m_spTools;
    }

    // Registers a creator only; the fake is made when a getter asks for the tool, so a test must
    // call the getter as well. The fake refers to m_state itself, so values changed later are seen
    // by a tool that already exists.
    template <typename TFake>
    void RegisterFake(EHVTool eTool)
    {
        CHVToolsCore::SetToolCreator(eTool, [this](CHVToolsCore&, intptr_t) -> CHVTool* { return new TFake(m_state); });
    }

    // Makes a real window and a creator for a dialog that reports it as its own. The caller must
    // still call the getter for the dialog to count as open. The ASSERT leaves only this helper,
    // not the calling test.
    void OpenDialog(EHVTool eTool)
    {
        HWND hWnd = CreateWindowExW(0, kToolsCoreWindowClass, u"tool", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                    nullptr, nullptr, nullptr);
        ASSERT_NE(hWnd, nullptr);
        m_ahWindows.push_back(hWnd);
        CHVToolsCore::SetToolCreator(
            eTool, [hWnd](CHVToolsCore&, intptr_t) -> CHVTool* { return new CToolsCoreFakeDialog(hWnd); });
    }

    SToolsCoreFakeState m_state;
    std::vector<SMessageBoxRequest> m_aBoxes;
    // Yes by default, so a question lets StopTools go on unless a test sets IDNO.
    int m_nAnswer = IDYES;
    int m_nThreadDeletes = 0;
    int m_nWindowDeletes = 0;
    std::vector<HWND> m_ahWindows;
    // Declared last, so that it is also destroyed before the state and counters that its tools
    // write to in their destructors.
    std::unique_ptr<CHVToolsCore> m_spTools;
};

} // namespace

// ---- Ownership and lifetime

TEST_F(ToolsCoreTest, GettersMakeToolsOnceAndCreateFlagGettersOnlyWhenAsked)
{
    RegisterFake<CToolsCoreFakeQueue>(EHVTool::DownloadQueue);
    // With false the getter only looks, so the tool must still be absent afterwards even though a
    // creator is registered.
    EXPECT_EQ(Tools().GetDownloadQueue(false), nullptr);
    EXPECT_FALSE(Tools().HasTool(EHVTool::DownloadQueue));
    CDownloadQueue* pQueue = Tools().GetDownloadQueue(true);
    ASSERT_NE(pQueue, nullptr);
    EXPECT_EQ(Tools().GetDownloadQueue(false), pQueue);

    // Tools of later areas without a creator are not made; the tools core's own are.
    EXPECT_EQ(Tools().GetScheduler(), nullptr);
    EXPECT_EQ(Tools().GetToolsCommandHandler(), nullptr);
    EXPECT_NE(Tools().GetMediaModeHelper(), nullptr);
    EXPECT_EQ(Tools().GetServerModeHelper(false), nullptr);
    EXPECT_NE(Tools().GetServerModeHelper(true), nullptr);

    // The store manager is built on the download queue, which comes first.
    Tools().Destroy();
    // One entry per run of the creator. Comparing with a single true checks both that the queue
    // was there first and that the store manager was made just once.
    std::vector<bool> abQueueFirst;
    CHVToolsCore::SetToolCreator(EHVTool::StoreManager, [&](CHVToolsCore& tools, intptr_t) -> CHVTool* {
        // Asks with false, so that the check itself can't bring the queue into being.
        abQueueFirst.push_back(tools.GetDownloadQueue(false) != nullptr);
        return new CToolsCoreFakeStores(m_state);
    });
    EXPECT_NE(Tools().GetStoreManager(true), nullptr);
    EXPECT_EQ(abQueueFirst, std::vector<bool>{true});

    // The hot key helper waits for the main frame; the handheld engine is initialised once.
    RegisterFake<CToolsCoreFakeHotKeys>(EHVTool::HotKeyHelper);
    // A creator is registered, yet the getter returns null as long as no command frame window is
    // set.
    EXPECT_EQ(Tools().GetHotKeyHelper(), nullptr);
    HWND hFrame = CreateWindowExW(0, kToolsCoreWindowClass, u"frame", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                  nullptr, nullptr, nullptr);
    m_ahWindows.push_back(hFrame);
    SetCommandFrameWindow(hFrame);
    EXPECT_NE(Tools().GetHotKeyHelper(), nullptr);
    // The frame is set through a free function rather than on the tools core, so it is cleared
    // here before the window goes.
    SetCommandFrameWindow(nullptr);
    RegisterFake<CToolsCoreFakeHandheld>(EHVTool::HandheldEngine);
    auto* pEngine = static_cast<CToolsCoreFakeHandheld*>(Tools().GetHandheldEngine(true));
    ASSERT_NE(pEngine, nullptr);
    // A second request returns the existing engine and must not call Init again, so the count
    // stays at 1.
    Tools().GetHandheldEngine(true);
    EXPECT_EQ(pEngine->m_nInits, 1);
}

TEST_F(ToolsCoreTest, DestroyEmptiesTheRegistriesAndEveryToolButTheWakeTimer)
{
    RegisterFake<CToolsCoreFakeQueue>(EHVTool::DownloadQueue);
    RegisterFake<CToolsCoreFakeLoader>(EHVTool::LoaderThread);
    OpenDialog(EHVTool::Recorder);
    // The getters are called for their effect: Destroy has something to delete only once the tools
    // have been made.
    Tools().GetDownloadQueue(true);
    Tools().GetLoaderThread();
    Tools().GetRecorder();
    CWakeTimer* pTimer = Tools().GetWakeTimer();
    ASSERT_NE(pTimer, nullptr);
    Tools().AddModelessWindow(new CToolsCoreFakeWindow(&m_nWindowDeletes), CWString(u"Cover art"));
    Tools().AddWorkerThread(new CToolsCoreFakeThread(1, &m_nThreadDeletes), CWString(u"sync"));

    EXPECT_TRUE(Tools().Destroy());
    EXPECT_EQ(m_nWindowDeletes, 1);
    EXPECT_EQ(m_nThreadDeletes, 1);
    EXPECT_EQ(m_state.m_nLoaderDeletes, 1);
    EXPECT_FALSE(Tools().HasTool(EHVTool::DownloadQueue));
    EXPECT_FALSE(Tools().HasTool(EHVTool::Recorder));
    // The recorder's window is the only one in the list. The fake dialog doesn't destroy it, so
    // its end is the work of Destroy.
    EXPECT_FALSE(IsWindow(m_ahWindows.front())) << "a modeless dialog's window goes before the dialog";
    // The same pointer as before Destroy: the wake timer is kept, not made anew.
    EXPECT_EQ(Tools().GetWakeTimer(), pTimer);
    // "Always" getters make their tool again.
    EXPECT_NE(Tools().GetLoaderThread(), nullptr);
}

TEST_F(ToolsCoreTest, RegistriesKeepRunningThreadsAndFindThemByNameInAnyCase)
{
    auto* pIdle = new CToolsCoreFakeThread(0, &m_nThreadDeletes);
    // Returns true although the thread is not kept: it is taken over, found to have no work and
    // deleted, so pIdle is dangling from here on.
    EXPECT_TRUE(Tools().AddWorkerThread(pIdle, CWString(u"idle")));
    EXPECT_EQ(m_nThreadDeletes, 1) << "a thread with no work is deleted at once";
    EXPECT_EQ(Tools().GetWorkerThreadCount(), 0);

    auto* pSync = new CToolsCoreFakeThread(1, &m_nThreadDeletes);
    Tools().AddWorkerThread(pSync, CWString(u"sync"));
    EXPECT_EQ(Tools().FindWorkerThread(CWString(u"Sync")), pSync);
    EXPECT_EQ(Tools().FindWorkerThread(CWString(u"other")), nullptr);

    // Lives on the stack and was never added, so the registry must refuse it without deleting it.
    // Its own destructor raises the counter only at the end of the test, after the last check.
    CToolsCoreFakeThread stranger(1, &m_nThreadDeletes);
    EXPECT_FALSE(Tools().RemoveWorkerThread(&stranger));
    CToolsCoreFakeWindow window(&m_nWindowDeletes);
    EXPECT_FALSE(Tools().RemoveModelessWindow(&window));
    EXPECT_EQ(m_nThreadDeletes, 1);
    EXPECT_EQ(m_nWindowDeletes, 0);
    // Removing a registered thread also deletes it: the count goes from 1, for the idle thread, to
    // 2.
    EXPECT_TRUE(Tools().RemoveWorkerThread(pSync));
    EXPECT_EQ(m_nThreadDeletes, 2);
}

// ---- Stopping tools

TEST_F(ToolsCoreTest, StopToolsAsksOrRefusesForEachToolState)
{
    // The three outcomes of StopTools with asking on: no box and true, a Yes/No question whose
    // answer decides, or a notice followed by false.
    enum class EBox { None, Question, CannotPerform };
    struct SCase {
        // Puts the tools core into the state under test, by setting flags and calling the getter,
        // or by adding to a registry.
        std::function<void(ToolsCoreTest&)> fnRun;
        // 0 is the library switch and 1 the exit.
        int nMode;
        EBox eBox;
        const char16_t* pszName;
        const char* szWhy;
    };
    auto downloads = [](ToolsCoreTest& t) {
        t.m_state.m_nDownloadTasks = 1;
        t.m_state.m_bDownloadsActive = true;
        t.RegisterFake<CToolsCoreFakeQueue>(EHVTool::DownloadQueue);
        t.Tools().GetDownloadQueue(true);
    };
    auto burning = [](ToolsCoreTest& t) {
        t.m_state.m_bBurning = true;
        t.RegisterFake<CToolsCoreFakeWriters>(EHVTool::CDWriters);
        t.Tools().GetCDWriters();
    };
    auto ripping = [](ToolsCoreTest& t) {
        t.m_state.m_bRipping = true;
        t.RegisterFake<CToolsCoreFakeRip>(EHVTool::RipHelper);
        t.Tools().GetRipHelper();
    };
    auto dvd = [](ToolsCoreTest& t) {
        t.m_state.m_bDVDRipping = true;
        t.RegisterFake<CToolsCoreFakeDVD>(EHVTool::DVDRipHelper);
        t.Tools().GetDVDRipHelper();
    };
    auto import = [](ToolsCoreTest& t) {
        t.m_state.m_bImporting = true;
        t.RegisterFake<CToolsCoreFakeSync>(EHVTool::SynchronizeDatabase);
        t.Tools().GetSynchronizeDatabase(true);
    };
    auto recorder = [](ToolsCoreTest& t) {
        t.OpenDialog(EHVTool::Recorder);
        t.Tools().GetRecorder();
    };
    auto converter = [](ToolsCoreTest& t) {
        t.OpenDialog(EHVTool::Converter);
        t.Tools().GetConverter();
    };
    auto analyzer = [](ToolsCoreTest& t) {
        t.OpenDialog(EHVTool::AudioAnalyzer);
        t.Tools().GetAudioAnalyzer(0);
    };
    auto handheld = [](ToolsCoreTest& t) {
        t.m_state.m_bHandheldBusy = true;
        t.RegisterFake<CToolsCoreFakeHandheld>(EHVTool::HandheldEngine);
        t.Tools().GetHandheldEngine(true);
    };
    auto tv = [](ToolsCoreTest& t) {
        t.m_state.m_bTVRecording = true;
        t.RegisterFake<CToolsCoreFakeTV>(EHVTool::TVControl);
        t.Tools().GetTVControl(true);
    };
    auto tasks = [](ToolsCoreTest& t) {
        t.m_state.m_astrTasks = {CWString(u"Remote task")};
        t.RegisterFake<CToolsCoreFakeTasks>(EHVTool::TasksArray);
        t.Tools().GetTasksArray();
    };
    // Added with an empty name; the box is expected to list it under the general label "Processing
    // thread".
    auto thread = [](ToolsCoreTest& t) {
        t.Tools().AddWorkerThread(new CToolsCoreFakeThread(1, &t.m_nThreadDeletes), CWString());
    };
    auto window = [](ToolsCoreTest& t) {
        t.Tools().AddModelessWindow(new CToolsCoreFakeWindow(&t.m_nWindowDeletes), CWString());
    };
    // Two running things at once. In mode 1 a thread alone leads to a question, but the burn must
    // still turn the result into a refusal.
    auto burningAndThread = [&](ToolsCoreTest& t) {
        burning(t);
        thread(t);
    };
    auto nothing = [](ToolsCoreTest&) {};

    // The mode matters for worker threads: the same running thread gives a refusal in mode 0 and a
    // question in mode 1. Downloads, burns and modeless windows are listed in both modes because
    // their outcome must not change.
    const SCase kCases[] = {
        {nothing, 0, EBox::None, nullptr, "nothing runs: nothing to ask"},
        {downloads, 0, EBox::Question, u"Downloading", "downloads may be stopped for a switch"},
        {downloads, 1, EBox::Question, u"Downloading", "downloads may be stopped for the exit"},
        {burning, 0, EBox::CannotPerform, u"CD burning", "a burn is never stopped"},
        {burning, 1, EBox::CannotPerform, u"CD burning", "a burn is never stopped, not for the exit"},
        {ripping, 1, EBox::CannotPerform, u"CD ripping", "a rip is never stopped"},
        {dvd, 0, EBox::CannotPerform, u"DVD ripping", "a DVD rip is never stopped"},
        {import, 0, EBox::Question, u"Library import", "an import may be stopped"},
        {recorder, 1, EBox::CannotPerform, u"Line-in recording", "an open recorder"},
        {converter, 0, EBox::CannotPerform, u"Format conversion", "an open converter"},
        {analyzer, 1, EBox::CannotPerform, u"Audio analysis", "an open audio analyzer"},
        {handheld, 0, EBox::Question, u"Handheld operation", "a handheld operation may be stopped"},
        {tv, 1, EBox::Question, u"TV recording", "a TV recording may be stopped"},
        {tasks, 1, EBox::CannotPerform, u"Remote task", "automation tasks are never stopped"},
        {thread, 0, EBox::CannotPerform, u"Processing thread", "a worker thread is not stopped for a switch"},
        {thread, 1, EBox::Question, u"Processing thread", "a worker thread may be stopped for the exit"},
        {window, 0, EBox::CannotPerform, u"Modeless window", "an open tool window, switch"},
        {window, 1, EBox::CannotPerform, u"Modeless window", "an open tool window, exit"},
        {burningAndThread, 1, EBox::CannotPerform, u"CD burning", "a worker thread does not undo a burn's refusal"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Assigned in place, as the fakes hold references to this very object.
        m_state = SToolsCoreFakeState();
        m_aBoxes.clear();
        // Drops the tools of the previous case, so that they can't add a name or a refusal to this
        // one; Tools() then builds a new core.
        m_spTools.reset();
        c.fnRun(*this);
        const bool bResult = Tools().StopTools(c.nMode, true);
        if (c.eBox == EBox::None) {
            EXPECT_TRUE(bResult);
            EXPECT_TRUE(m_aBoxes.empty());
            continue;
        }
        // One box for each call, even when two things are running. A failure here ends the whole
        // test, so the remaining cases are not run.
        ASSERT_EQ(m_aBoxes.size(), 1u);
        const SMessageBoxRequest& box = m_aBoxes.front();
        // Each running tool is listed by name after four spaces; searching with the spaces keeps
        // the name from matching elsewhere in the sentence.
        EXPECT_NE(box.m_strText.find(std::u16string(u"    ") + c.pszName), std::u16string::npos);
        if (c.eBox == EBox::Question) {
            EXPECT_EQ(box.m_strCaption, u"Confirm Action");
            EXPECT_EQ(box.m_nButtonSet, MB_YESNO);
            EXPECT_NE(box.m_strText.find(u"Are you sure you want to continue?"), std::u16string::npos);
            EXPECT_TRUE(bResult) << "answered Yes";
        } else {
            EXPECT_EQ(box.m_strCaption, u"Information");
            EXPECT_NE(box.m_strText.find(u"can not perform this action while tools are running"), std::u16string::npos);
            EXPECT_FALSE(bResult);
        }
    }
}

TEST_F(ToolsCoreTest, StopToolsStopsWhatTheModeSaysOnlyAfterYes)
{
    m_state.m_nDownloadTasks = 2;
    m_state.m_bDownloadsActive = true;
    RegisterFake<CToolsCoreFakeQueue>(EHVTool::DownloadQueue);
    RegisterFake<CToolsCoreFakeLoader>(EHVTool::LoaderThread);
    RegisterFake<CToolsCoreFakeStores>(EHVTool::StoreManager);
    RegisterFake<CToolsCoreFakeMRU>(EHVTool::MRUCommandHelper);
    RegisterFake<CToolsCoreFakeHotKeys>(EHVTool::HotKeyHelper);
    CHVToolsCore::SetToolCreator(EHVTool::MRUSendToInfo,
                                 [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CToolsCoreFakeSendTo; });
    // Without a frame window the hot key getter would return null, and the later check that the
    // exit removes the helper would have nothing to test.
    HWND hFrame = CreateWindowExW(0, kToolsCoreWindowClass, u"frame", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                  nullptr, nullptr, nullptr);
    m_ahWindows.push_back(hFrame);
    SetCommandFrameWindow(hFrame);
    // The download queue isn't asked for by name: getting the store manager makes it first.
    auto makeAll = [this] {
        Tools().GetStoreManager(true);
        Tools().GetLoaderThread();
        Tools().GetMRUCommandHelper();
        Tools().GetMRUSendToInfo();
        Tools().GetHotKeyHelper();
    };
    makeAll();

    m_nAnswer = IDNO;
    // The refusal must come before any side effect, so the cancel count is still 0 afterwards.
    EXPECT_FALSE(Tools().StopTools(kStopToolsLibrarySwitch, true));
    EXPECT_EQ(m_state.m_nDownloadCancels, 0) << "declined: nothing stopped";

    m_nAnswer = IDYES;
    EXPECT_TRUE(Tools().StopTools(kStopToolsLibrarySwitch, true));
    // One box for the declined call and one for the accepted one. The queue itself was cancelled
    // with bAsk false and adds none.
    EXPECT_EQ(m_aBoxes.size(), 2u) << "no second question for the downloads";
    EXPECT_EQ(m_state.m_nDownloadCancels, 1);
    // A switch lets the loader finish but keeps it, along with the hot keys, and saves no recent
    // commands; the exit below does the opposite on each point.
    EXPECT_EQ(m_state.m_nLoaderWaits, 1);
    EXPECT_EQ(m_state.m_nLoaderDeletes, 0);
    EXPECT_EQ(m_state.m_nStoreEvents, 1);
    EXPECT_TRUE(Tools().HasTool(EHVTool::HotKeyHelper));
    EXPECT_EQ(m_state.m_nMRUSaves, 0);

    // The exit, without asking.
    ASSERT_TRUE(OpenPreferencesKey());
    // The fake's Cancel doesn't clear the active flag, so the state still reports downloads; the
    // box count staying at 2 shows that false suppresses the question.
    EXPECT_TRUE(Tools().StopTools(kStopToolsExit, false));
    EXPECT_EQ(m_aBoxes.size(), 2u);
    EXPECT_EQ(m_state.m_nLoaderDeletes, 1);
    EXPECT_FALSE(Tools().HasTool(EHVTool::HotKeyHelper));
    EXPECT_EQ(m_state.m_nMRUSaves, 1);
    EXPECT_EQ(g_PreferencesKey.ReadString(u"Send To MRU"), u"(5:mail1)");
    // Still the one event of the switch: the exit sends the stores no library switch event.
    EXPECT_EQ(m_state.m_nStoreEvents, 1);
    SetCommandFrameWindow(nullptr);
    ClosePreferencesKey();
}

// ---- Drives

TEST_F(ToolsCoreTest, EjectDriveOpensTheTrayOfAnIdleDriveOnly)
{
    CSimulatedVolumeProvider volumes;
    // Puts the simulated drives in place for this scope. Declared after the provider, so it is
    // destroyed before it.
    CScopedVolumeProvider scoped(&volumes);
    volumes.SetOpticalDisc(u"/dev/sr0", u"/media/cd", 0x1234, u"DISC");

    // With true the call only reports whether the drive could be ejected: no tray opens and no CD
    // manager is made.
    EXPECT_TRUE(Tools().EjectDrive(u"/dev/sr0", true));
    EXPECT_EQ(volumes.GetTrayOpenCount(), 0) << "a test touches nothing";
    EXPECT_FALSE(Tools().HasTool(EHVTool::CDManager));

    m_state.m_bBurning = true;
    RegisterFake<CToolsCoreFakeWriters>(EHVTool::CDWriters);
    Tools().GetCDWriters();
    EXPECT_TRUE(Tools().IsDriveBusy(CWString(), true, false));
    EXPECT_FALSE(Tools().EjectDrive(u"/dev/sr0", false));
    m_state.m_bBurning = false;
    // The writers tool is the same as before and only its flag has changed, so the busy state is
    // asked anew for each eject.
    EXPECT_TRUE(Tools().EjectDrive(u"/dev/sr0", false));
    EXPECT_EQ(volumes.GetTrayOpenCount(), 1);
    EXPECT_FALSE(Tools().EjectDrive(CWString(), false));

    // Without a CD manager the error is shown once per attempt.
    Tools().Destroy();
    // The eject above worked without a creator, using the core's own CD manager. Destroy removes
    // that one, and this creator returning null then makes the creation fail.
    CHVToolsCore::SetToolCreator(EHVTool::CDManager, [](CHVToolsCore&, intptr_t) -> CHVTool* { return nullptr; });
    EXPECT_FALSE(Tools().EjectDrive(u"/dev/sr0", false));
    ASSERT_EQ(m_aBoxes.size(), 1u);
    EXPECT_EQ(m_aBoxes.front().m_strText, u"Failed to create CD manager control.");
    EXPECT_EQ(m_aBoxes.front().m_strCaption, u"Error");
}

TEST_F(ToolsCoreTest, WakeTimerFallsDueOnTheProgramsClock)
{
    CWakeTimer* pTimer = Tools().GetWakeTimer();
    ASSERT_NE(pTimer, nullptr);
    EXPECT_FALSE(pTimer->IsSignalled());
    // Due at 5000 ms on the test's clock: after 4999 it isn't signalled, and 1 ms more makes it
    // so.
    pTimer->Set(5000);
    Clock().Advance(4999);
    EXPECT_FALSE(pTimer->IsSignalled());
    Clock().Advance(1);
    EXPECT_TRUE(pTimer->IsSignalled());
    // Setting the timer again also clears the earlier signal.
    pTimer->Set(0);
    EXPECT_FALSE(pTimer->IsSignalled()) << "a delay of 0 counts as 1 ms";
    Clock().Advance(1);
    EXPECT_TRUE(pTimer->IsSignalled());
}

// ---- Texts and hooks

TEST_F(ToolsCoreTest, FileCountsUseTheFlavorsNoun)
{
    // The two calls cover the singular in lower case and the plural with a capital.
    EXPECT_EQ(Tools().FormatFileCount(1, true), u"1 file");
    EXPECT_EQ(Tools().FormatFileCount(3, false), u"3 Files");
    // Only the last argument differs between the two calls, so it alone turns the result from 2
    // into 1.
    EXPECT_EQ(Tools().FileListCommandHook(nullptr, 0, 0, true), 2);
    EXPECT_EQ(Tools().FileListCommandHook(nullptr, 0, 0, false), 1);
}

TEST_F(ToolsCoreTest, GettersOnManyThreadsMakeAToolOnce)
{
    // Atomic, because the creators run on whichever of the eight threads gets there first.
    std::atomic<int> nMade{0};
    CHVToolsCore::SetToolCreator(EHVTool::StoreManager, [&](CHVToolsCore& tools, intptr_t) -> CHVTool* {
        ++nMade;
        // Runs inside GetStoreManager, so this getter enters the core again on the same thread;
        // with a lock that isn't re-entrant it would hang here.
        EXPECT_NE(tools.GetDownloadQueue(false), nullptr) << "the lock is re-entrant";
        return new CToolsCoreFakeStores(m_state);
    });
    CHVToolsCore::SetToolCreator(EHVTool::DownloadQueue, [&](CHVToolsCore&, intptr_t) -> CHVTool* {
        ++nMade;
        return new CToolsCoreFakeQueue(m_state);
    });
    // Taken on the main thread, so that the core exists before the threads start and none of them
    // runs the lazy creation in Tools().
    CHVToolsCore& tools = Tools();
    std::vector<std::thread> aThreads;
    // Sized in advance, so that each thread writes to its own element and nothing is reallocated
    // meanwhile.
    std::vector<CStoreManagerTool*> apSeen(8, nullptr);
    for (size_t i = 0; i < apSeen.size(); ++i)
        aThreads.emplace_back([&tools, &apSeen, i] { apSeen[i] = tools.GetStoreManager(true); });
    for (std::thread& thread : aThreads)
        thread.join();
    // One store manager and one queue for eight callers; a core that made them per caller would
    // reach 16.
    EXPECT_EQ(nMade.load(), 2);
    for (CStoreManagerTool* pSeen : apSeen)
        EXPECT_EQ(pSeen, apSeen.front());
}
