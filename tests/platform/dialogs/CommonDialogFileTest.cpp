/*
 * Drives the open and save choosers from inside their own modal loops and checks what they write
 * back to OPENFILENAMEW; the last test asks the chooser's model directly, with no window. A test
 * queues steps with Script and then makes the blocking chooser call. The chooser's loop dispatches
 * the WM_APP waiting for the owner window, whose procedure runs the front step and posts WM_APP
 * again for the next turn. Steps capture the test's locals by reference, so they have to run
 * before the test body ends.
 */
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/WString.h"
#include "platform/controls/Button.h"
#include "platform/controls/ListBox.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/CommonDialogsFileModel.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Input.h"
#include "platform/window/InputInjector.h"
#include "platform/window/InputLayer.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "platform/window/WindowManager.h"
#include "support/HalvoraTest.h"

namespace fs = std::filesystem;

namespace {

constexpr const char16_t* kCommonDialogTestOwnerClass = u"Halvora Common Dialog Test Owner";

// Steps run in turn from the owner's WM_APP, inside the dialogs' modal loops. A step that
// answers false is tried again at the next turn (it waits for a window to appear).
std::deque<std::function<bool()>>& CommonDialogTestSteps()
{
    // Shared by the window procedure, which gets no pointer to the fixture, and by Script. It
    // outlives a single test, so TearDown has to empty it.
    static std::deque<std::function<bool()>> s_aSteps;
    return s_aSteps;
}

LRESULT CommonDialogTestOwnerProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage != WM_APP)
        return DefWindowProcW(hWnd, nMessage, wParam, lParam);
    auto& aSteps = CommonDialogTestSteps();
    // An empty queue ends the chain, because no further WM_APP is posted.
    if (aSteps.empty())
        return 0;
    // A step that waits is retried a bounded number of times.
    if (aSteps.front()() || wParam > 200)
        aSteps.pop_front();
    // wParam counts the turns: Script starts it at 0 and it grows by one per post. It is not set
    // back when a step is done, so the steps of one script share the budget; from turn 201 on, a
    // step gets one try and is then dropped, finished or not.
    PostMessageW(hWnd, WM_APP, aSteps.empty() ? 0 : wParam + 1, 0);
    return 0;
}

std::u16string CommonDialogTestText(HWND hWnd)
{
    // Holds 511 characters and the terminator; longer text is cut.
    WCHAR szText[512] = {};
    GetWindowTextW(hWnd, szText, 512);
    return szText;
}

class CommonDialogFileTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        CWindowManager::Get().SetInputHooks(&CInputLayer::Get());
        CInputInjector::Reset();
        m_folder = HomePath() / "chooser";
        fs::create_directories(m_folder / "Sub");
        // a.mp3 and b.wav match the Audio filter, c.txt only the Text filter, and d.mp3 is reached
        // through a relative path.
        for (const char* szName : {"a.mp3", "b.wav", "c.txt", "Sub/d.mp3"})
            std::ofstream(m_folder / szName) << "x";
        m_strFolder = std::u16string(CWString::FromUtf8(m_folder.string()).View());
        WNDCLASSW wc{};
        wc.lpfnWndProc = CommonDialogTestOwnerProc;
        wc.lpszClassName = kCommonDialogTestOwnerClass;
        RegisterClassW(&wc);
        m_hOwner = CreateWindowExW(0, kCommonDialogTestOwnerClass, u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                   640, 480, nullptr, nullptr, nullptr, nullptr);
        m_ofn.lStructSize = sizeof(m_ofn);
        m_ofn.hwndOwner = m_hOwner;
        // Pairs of label and patterns, separated by nulls. The written null at the end and the
        // literal's own terminator make the double null that closes the list.
        m_ofn.lpstrFilter = u"Audio\0*.mp3;*.wav\0Text\0*.txt\0";
        m_ofn.lpstrFile = m_szFile;
        // Counted in characters, and has to agree with the size of m_szFile.
        m_ofn.nMaxFile = 1024;
        // Points into m_strFolder, so that string must not change while a chooser may still read
        // it.
        m_ofn.lpstrInitialDir = m_strFolder.c_str();
    }
    void TearDown() override
    {
        // Steps left by a failed test refer to locals that are gone, so they are dropped before
        // anything can dispatch another WM_APP.
        CommonDialogTestSteps().clear();
        DestroyWindow(m_hOwner);
        // A class cannot be unregistered while a window of it exists, so the owner is destroyed
        // first.
        UnregisterClassW(kCommonDialogTestOwnerClass, nullptr);
        CInputInjector::Reset();
        CWindowManager::Get().SetInputHooks(nullptr);
        CHalvoraTest::TearDown();
    }

    // Queues the steps; they start once the next modal loop runs.
    void Script(std::vector<std::function<bool()>> aSteps)
    {
        for (auto& fnStep : aSteps)
            CommonDialogTestSteps().push_back(std::move(fnStep));
        // One post is enough for any number of steps, since the owner's procedure posts the
        // following turns itself.
        PostMessageW(m_hOwner, WM_APP, 0, 0);
    }
    // The dialog that holds the focus (the chooser, or a message box over it).
    static HWND ActiveDialog() { return GetAncestor(GetFocus(), GA_ROOT); }
    // One key, handled at once: the injector sends keys to the window focused when pressed.
    static void Press(BYTE nVirtualKey)
    {
        // Taken before the key is typed, because the key may close the dialog or move the focus
        // elsewhere.
        const HWND hDlg = ActiveDialog();
        CInputInjector::TypeKey(nVirtualKey);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // The running step stays at the front of the queue until it returns, so dispatching
            // WM_APP now would enter it a second time. The message goes back with its turn count,
            // and the break keeps this loop from fetching it again without end.
            if (msg.message == WM_APP) {
                // Steps run one at a time, from the loop.
                PostMessageW(msg.hwnd, WM_APP, msg.wParam, msg.lParam);
                break;
            }
            // The dialog gets the first look, so that Tab, Enter and Escape work as in the real
            // loop; what it declines goes on as ordinary input.
            if (!IsDialogMessageW(hDlg, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    }
    static void Type(std::u16string_view svText)
    {
        for (char16_t ch : svText) {
            // Letters and digits have virtual keys equal to their uppercase ASCII codes, so 'm' is
            // pressed as 'M', 0x4D. A full stop's code, 0x2E, is VK_DELETE, so it goes in as a
            // character and is pumped by the next Press. Shift is not held, so capitals cannot be
            // typed this way.
            if (ch == u'.')
                CInputInjector::Character(ch);
            else
                Press(static_cast<BYTE>(ch >= u'a' ? ch - u'a' + u'A' : ch));
        }
    }
    static std::vector<std::u16string> ListedNames()
    {
        const HWND hList = FindWindowExW(ActiveDialog(), nullptr, u"ListBox", nullptr);
        std::vector<std::u16string> astrNames;
        // A failed count is LB_ERR, which is -1, so the loop is skipped and the list comes back
        // empty.
        const auto nCount = SendMessageW(hList, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < nCount; ++i) {
            WCHAR szItem[256] = {};
            SendMessageW(hList, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(szItem));
            astrNames.emplace_back(szItem);
        }
        return astrNames;
    }
    std::u16string InFolder(std::u16string_view svName) const { return m_strFolder + u"/" + std::u16string(svName); }

    fs::path m_folder;
    std::u16string m_strFolder;
    HWND m_hOwner = nullptr;
    WCHAR m_szFile[1024] = {};
    OPENFILENAMEW m_ofn{};
};

TEST_F(CommonDialogFileTest, ATypedNameAndEnterReturnTheFileInTheShownFolder)
{
    std::vector<std::u16string> astrListed;
    bool bOwnerDisabled = false;
    Script({[&] {
        astrListed = ListedNames();
        // Has to be read inside the loop, since the owner is enabled again once the call returns.
        bOwnerDisabled = !IsWindowEnabled(m_hOwner);
        Type(u"a.mp3");
        Press(VK_RETURN);
        return true;
    }});
    ASSERT_TRUE(GetOpenFileNameW(&m_ofn));
    // c.txt is missing because the first filter, Audio, is in force; folders are listed whatever
    // the filter.
    EXPECT_EQ(astrListed, (std::vector<std::u16string>{u"..", u"Sub/", u"a.mp3", u"b.wav"}));
    EXPECT_TRUE(bOwnerDisabled);
    EXPECT_EQ(std::u16string(m_szFile), InFolder(u"a.mp3"));
    EXPECT_EQ(m_ofn.nFileOffset, m_strFolder.size() + 1);
    // With a folder of n characters the slash is at n, 'a' at n + 1, the dot at n + 2 and the
    // extension at n + 3.
    EXPECT_EQ(m_ofn.nFileExtension, m_strFolder.size() + 3);
    // The index counts from 1. It went in as 0 and comes back naming the filter that was used.
    EXPECT_EQ(m_ofn.nFilterIndex, 1U);
    EXPECT_TRUE(IsWindowEnabled(m_hOwner));
}

TEST_F(CommonDialogFileTest, AnotherFilterChangesTheListingAndEscapeCancels)
{
    std::vector<std::u16string> astrListed;
    Script({[&] {
        Press(VK_TAB); // from the name field to the filter list
        Press(VK_DOWN);

        // Read before Escape, which takes the list box away with the dialog.
        astrListed = ListedNames();
        Press(VK_ESCAPE);
        return true;
    }});
    EXPECT_FALSE(GetOpenFileNameW(&m_ofn));
    // FALSE together with error 0 means the user cancelled; a failure would leave a nonzero code.
    EXPECT_EQ(CommDlgExtendedError(), 0U);
    EXPECT_EQ(astrListed, (std::vector<std::u16string>{u"..", u"Sub/", u"c.txt"}));
}

TEST_F(CommonDialogFileTest, SavingOverAnExistingFileAsksAndNoKeepsTheDialogOpen)
{
    m_ofn.Flags = OFN_OVERWRITEPROMPT;
    // Turns the typed "c" into c.txt, which exists and brings up the question, and later "new"
    // into new.txt, which does not.
    m_ofn.lpstrDefExt = u"txt";
    m_ofn.nFilterIndex = 2;
    HWND hChooser = nullptr;
    std::u16string strQuestion;
    Script({[&] {
                hChooser = ActiveDialog();
                Type(u"c");
                // OK is posted, not handled here: the question's own loop runs the next step
                // (input would wait behind the steps' messages).
                PostMessageW(hChooser, WM_COMMAND, IDOK, 0);
                return true;
            },
            [&] {
                // Waits for the question over the chooser.
                const HWND hBox = ActiveDialog();
                // The focus is still in the chooser, so the question is not up yet; false asks for
                // another turn.
                if (hBox == hChooser)
                    return false;
                for (HWND h = GetWindow(hBox, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
                    if (CommonDialogTestText(h).find(u"already exists") != std::u16string::npos)
                        strQuestion = CommonDialogTestText(h);
                }
                SendMessageW(GetDlgItem(hBox, IDNO), BM_CLICK, 0, 0);
                return true;
            },
            [&] {
                // Waits until the question has closed and the focus is back in the chooser.
                if (ActiveDialog() != hChooser)
                    return false;
                // The expected path holds no trace of the earlier "c", so this typing has to
                // replace the text in the name field.
                Type(u"new");
                Press(VK_RETURN);
                return true;
            }});
    ASSERT_TRUE(GetSaveFileNameW(&m_ofn));
    EXPECT_EQ(strQuestion, u"c.txt already exists.\nDo you want to replace it?");
    EXPECT_EQ(std::u16string(m_szFile), InFolder(u"new.txt"));
    EXPECT_EQ(m_ofn.nFilterIndex, 2U);
}

TEST_F(CommonDialogFileTest, SeveralChosenFilesComeAsTheFolderThenTheNames)
{
    m_ofn.Flags = OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST;
    Script({[&] {
        // Set as text, because Type would press a quote's code as a virtual key.
        SetDlgItemTextW(ActiveDialog(), 1152, u"\"a.mp3\" \"b.wav\"");
        Press(VK_RETURN);
        return true;
    }});
    ASSERT_TRUE(GetOpenFileNameW(&m_ofn));
    // The length is given because the text holds nulls: 6 for each null and name, twice, and 2 for
    // the closing nulls make 14.
    const std::u16string strExpected = m_strFolder + std::u16string(u"\0a.mp3\0b.wav\0\0", 14);
    EXPECT_EQ(std::u16string(m_szFile, strExpected.size()), strExpected);
    EXPECT_EQ(m_ofn.nFileOffset, m_strFolder.size() + 1);
}

TEST_F(CommonDialogFileTest, TypedTextMeansAFolderAPatternOrFilesOrARefusal)
{
    CFileChooserModel model(EFileChooserMode::Open, ParseFileFilters(u"Audio|*.mp3;*.wav|Text|*.txt||"));
    ASSERT_TRUE(model.SetFolder(m_strFolder));
    model.SetDefaultExtension(u"mp3");
    model.SetMustExist(true, true);
    model.SetMultipleSelection(true);
    struct SCase {
        const char16_t* szTyped;
        EFileChooserOutcome eOutcome;
        std::vector<std::u16string> astrNames; // in the folder
        const char* szWhy;
    };
    const SCase kCases[] = {
        {u"Sub", EFileChooserOutcome::OpenFolder, {}, "a folder opens"},
        {u"*.TXT", EFileChooserOutcome::NewPattern, {}, "a pattern lists"},
        {u"a", EFileChooserOutcome::Chosen, {u"a.mp3"}, "the default extension is added"},
        {u"Sub/d.mp3", EFileChooserOutcome::Chosen, {u"Sub/d.mp3"}, "a relative path"},
        {u"\"a.mp3\" \"c.txt\"", EFileChooserOutcome::Chosen, {u"a.mp3", u"c.txt"}, "several in quotes"},
        {u"zz.mp3", EFileChooserOutcome::Refused, {}, "a missing file"},
        {u"none/x.mp3", EFileChooserOutcome::Refused, {}, "a missing folder"},
        {u"  ", EFileChooserOutcome::None, {}, "nothing typed"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        const auto result = model.Resolve(c.szTyped);
        EXPECT_EQ(result.m_eOutcome, c.eOutcome);
        std::vector<std::u16string> astrExpected;
        // Cases without names expect no paths at all, so a refusal that still returned a path
        // would fail.
        for (const auto* psz : {&c.astrNames})
            for (const auto& strName : *psz)
                astrExpected.push_back(InFolder(strName));
        EXPECT_EQ(result.m_astrPaths, astrExpected);
    }
    // A folder to open is given in m_strPath, while chosen files come in m_astrPaths.
    EXPECT_EQ(model.Resolve(u"Sub").m_strPath, InFolder(u"Sub"));
    // "*.*" also matches a name without a dot, whereas "*.mp3" has to match up to the end of the
    // name.
    EXPECT_TRUE(MatchFilePattern(u"*.*", u"README"));
    EXPECT_FALSE(MatchFilePattern(u"*.mp3", u"a.mp3.txt"));
}

} // namespace
