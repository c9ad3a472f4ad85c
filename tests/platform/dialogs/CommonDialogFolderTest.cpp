/*
 * Runs SHBrowseForFolderW over a real owner window and checks its tree, its callback and the
 * folder it returns. Browse stores one step, posts WM_APP to the owner and blocks in the browser,
 * whose loop dispatches that message so that the step runs with the dialog up. The step has to
 * close the dialog with Enter or Escape, or the call would not return. The callback works on the
 * fixture's log, from which it takes a first selection and to which it adds the paths selected
 * later.
 */
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/WString.h"
#include "platform/controls/TreeView.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/Dialog.h"
#include "platform/shell/ShellNamespace.h"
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

constexpr const char16_t* kCommonDialogFolderOwnerClass = u"Halvora Folder Browser Test Owner";

// Run once from the owner's WM_APP, inside the browser's modal loop.
std::function<void()>& CommonDialogFolderStep()
{
    // Reached by the owner's procedure without a pointer to the fixture; it holds one step at
    // most.
    static std::function<void()> s_fnStep;
    return s_fnStep;
}

LRESULT CommonDialogFolderOwnerProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage != WM_APP)
        return DefWindowProcW(hWnd, nMessage, wParam, lParam);
    // The step is moved out before it runs, so a WM_APP dispatched while the step pumps messages
    // finds nothing to start. A moved-from std::function has no specified content, hence the
    // explicit null. An empty one tests false and is skipped.
    if (auto fnStep = std::move(CommonDialogFolderStep())) {
        CommonDialogFolderStep() = nullptr;
        fnStep();
    }
    return 0;
}

// Carries data both ways: a test fills in the path to select, and the callback appends the paths
// reported to it.
struct SCommonDialogFolderCallbackLog {
    std::u16string m_strSelectPath;
    std::vector<std::u16string> m_astrChanged;
};

int CommonDialogFolderCallback(HWND hDlg, UINT nMessage, LPARAM lParam, LPARAM lpData)
{
    auto* pLog = reinterpret_cast<SCommonDialogFolderCallbackLog*>(lpData);
    // TRUE says that lParam is a path text and not an item id list. An empty path leaves the
    // browser's own first selection alone.
    if (nMessage == BFFM_INITIALIZED && !pLog->m_strSelectPath.empty())
        SendMessageW(hDlg, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(pLog->m_strSelectPath.c_str()));
    // lParam is the id list of the new selection. Its path is stored as a string of its own, so
    // the log does not depend on the list's lifetime.
    if (nMessage == BFFM_SELCHANGED)
        pLog->m_astrChanged.emplace_back(GetPathFromIdList(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam)).View());
    return 0;
}

class CommonDialogFolderTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        CWindowManager::Get().SetInputHooks(&CInputLayer::Get());
        CInputInjector::Reset();
        // "Beta/Inner" makes Beta as well. ".hidden" is there to show that the tree leaves it out.
        for (const char* szFolder : {"Alpha", "Beta/Inner", "Beta/deep", ".hidden"})
            fs::create_directories(HomePath() / szFolder);
        m_strHome = std::u16string(CWString::FromUtf8(HomePath().string()).View());
        WNDCLASSW wc{};
        wc.lpfnWndProc = CommonDialogFolderOwnerProc;
        wc.lpszClassName = kCommonDialogFolderOwnerClass;
        RegisterClassW(&wc);
        m_hOwner = CreateWindowExW(0, kCommonDialogFolderOwnerClass, u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                   640, 480, nullptr, nullptr, nullptr, nullptr);
        m_info.hwndOwner = m_hOwner;
        // The browser writes the chosen folder's name here, into a buffer of MAX_PATH characters.
        m_info.pszDisplayName = m_szDisplayName;
        m_info.lpszTitle = u"Pick a folder";
        m_info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_RETURNONLYFSDIRS;
        m_info.lpfn = CommonDialogFolderCallback;
        // Comes back to the callback as lpData. The log is a fixture member, so it outlives the
        // browser call.
        m_info.lParam = reinterpret_cast<LPARAM>(&m_log);
    }
    void TearDown() override
    {
        // A step that did not run refers to locals of the finished test, so it is dropped before
        // the window goes.
        CommonDialogFolderStep() = nullptr;
        DestroyWindow(m_hOwner);
        UnregisterClassW(kCommonDialogFolderOwnerClass, nullptr);
        CInputInjector::Reset();
        CWindowManager::Get().SetInputHooks(nullptr);
        CHalvoraTest::TearDown();
    }

    // Browses with fnStep run once the dialog's loop runs; the chosen folder's path, or
    // "(none)" when nothing was chosen.
    std::u16string Browse(std::function<void()> fnStep)
    {
        CommonDialogFolderStep() = std::move(fnStep);
        // Posted, not sent: a sent message would run the step at once, before there is a dialog.
        PostMessageW(m_hOwner, WM_APP, 0, 0);
        PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&m_info);
        if (pidl == nullptr)
            return u"(none)";
        // The path is copied out before the id list is freed; the list belongs to the caller.
        std::u16string strPath(GetPathFromIdList(pidl).View());
        ILFree(pidl);
        return strPath;
    }

    // Found from the focused window's root, so it works only while the focus is in the browser,
    // that is, inside a step.
    static HWND Tree() { return FindWindowExW(GetAncestor(GetFocus(), GA_ROOT), nullptr, WC_TREEVIEWW, nullptr); }
    static HTREEITEM Next(HTREEITEM hItem, UINT nCode)
    {
        return reinterpret_cast<HTREEITEM>(
            SendMessageW(Tree(), TVM_GETNEXTITEM, nCode, reinterpret_cast<LPARAM>(hItem)));
    }
    static std::u16string ItemText(HTREEITEM hItem)
    {
        WCHAR szText[260] = {};
        TVITEMW item{};
        item.mask = TVIF_TEXT | TVIF_HANDLE;
        item.hItem = hItem;
        item.pszText = szText;
        // The limit includes the terminator, so it is the full size of szText.
        item.cchTextMax = 260;
        SendMessageW(Tree(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        return szText;
    }
    // The texts of the items under hParent (TVI_ROOT: the roots).
    static std::vector<std::u16string> ChildTexts(HTREEITEM hParent)
    {
        std::vector<std::u16string> astrTexts;
        // TVI_ROOT is a marker and not an item, so the first root is asked for with TVGN_ROOT and
        // a null item; a real parent is asked for its first child.
        HTREEITEM hItem = hParent == TVI_ROOT ? Next(nullptr, TVGN_ROOT) : Next(hParent, TVGN_CHILD);
        for (; hItem != nullptr; hItem = Next(hItem, TVGN_NEXT))
            astrTexts.push_back(ItemText(hItem));
        return astrTexts;
    }
    static void Press(BYTE nVirtualKey)
    {
        const HWND hDlg = GetAncestor(GetFocus(), GA_ROOT);
        CInputInjector::TypeKey(nVirtualKey);
        MSG msg;
        // Handles the key completely before the step reads the tree again.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!IsDialogMessageW(hDlg, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    }

    std::u16string m_strHome;
    HWND m_hOwner = nullptr;
    WCHAR m_szDisplayName[MAX_PATH] = {};
    SCommonDialogFolderCallbackLog m_log;
    BROWSEINFOW m_info{};
};

TEST_F(CommonDialogFolderTest, TheTreeListsTheRootsAndExpandingHomeShowsItsSubFolders)
{
    std::vector<std::u16string> astrRoots;
    std::vector<std::u16string> astrHomeChildren;
    // Starts as true, so a step that did not run would fail the check instead of passing it.
    bool bOkOnComputer = true;
    bool bOwnerDisabled = false;
    const std::u16string strResult = Browse([&] {
        bOwnerDisabled = !IsWindowEnabled(m_hOwner);
        astrRoots = ChildTexts(TVI_ROOT);
        // The computer has no path: OK is off while it is selected.
        Press(VK_HOME);
        bOkOnComputer = IsWindowEnabled(GetDlgItem(GetAncestor(GetFocus(), GA_ROOT), IDOK)) != FALSE;
        // Walks the roots to the one named after the last part of the home path, as its place
        // among them is not fixed here.
        HTREEITEM hHome = Next(nullptr, TVGN_ROOT);
        const std::u16string strHomeName(CWString::FromUtf8(HomePath().filename().string()).View());
        while (hHome != nullptr && ItemText(hHome) != strHomeName)
            hHome = Next(hHome, TVGN_NEXT);
        SendMessageW(Tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(hHome));
        Press(VK_RIGHT);
        // Read after the Right key, which expands the selected item.
        astrHomeChildren = ChildTexts(hHome);
        Press(VK_ESCAPE);
    });
    // The expected roots come from the shell's own list, so the test holds whatever roots the
    // machine has, and checks their order too.
    std::vector<std::u16string> astrExpected;
    for (const auto& entry : GetShellRootFolders())
        astrExpected.emplace_back(entry.m_strName.View());
    EXPECT_EQ(astrRoots, astrExpected);
    EXPECT_TRUE(bOwnerDisabled);
    EXPECT_FALSE(bOkOnComputer);
    // Direct children only: Inner and deep belong under Beta, and .hidden is not shown.
    EXPECT_EQ(astrHomeChildren, (std::vector<std::u16string>{u"Alpha", u"Beta"}));
    EXPECT_EQ(strResult, u"(none)");
    EXPECT_TRUE(IsWindowEnabled(m_hOwner));
}

TEST_F(CommonDialogFolderTest, ASelectionSetByTheCallbackIsReturnedOnEnter)
{
    // Has to be set before Browse, since the callback reads it when the dialog reports that it is
    // ready.
    m_log.m_strSelectPath = m_strHome + u"/Beta/Inner";
    std::u16string strSelectedText;
    const std::u16string strResult = Browse([&] {
        strSelectedText = ItemText(Next(nullptr, TVGN_CARET));
        Press(VK_RETURN);
    });
    EXPECT_EQ(strSelectedText, u"Inner");
    EXPECT_EQ(strResult, m_log.m_strSelectPath);
    // The display name is the last part of the path, not the whole of it.
    EXPECT_EQ(std::u16string(m_szDisplayName), u"Inner");
    ASSERT_FALSE(m_log.m_astrChanged.empty());
    // Other selections may be reported first, so only the last entry is compared.
    EXPECT_EQ(m_log.m_astrChanged.back(), m_log.m_strSelectPath);
}

TEST_F(CommonDialogFolderTest, ANameTypedInTheEditBoxChoosesThatSubFolder)
{
    m_info.ulFlags |= BIF_EDITBOX;
    // Beta is selected first because the typed name is looked up under the selected folder.
    m_log.m_strSelectPath = m_strHome + u"/Beta";
    const std::u16string strResult = Browse([&] {
        Press(VK_TAB); // from the tree to the name field
        Press(VK_DELETE);
        // The characters serve as virtual-key codes, which for letters are the uppercase ones.
        // Shift is not held, so the capitals do not mean that capitals are typed.
        for (char16_t ch : std::u16string_view(u"DEEP"))
            Press(static_cast<BYTE>(ch));
        Press(VK_RETURN);
    });
    EXPECT_EQ(strResult, m_strHome + u"/Beta/deep");
}

} // namespace
