// The program's toolbar over fake services: the menu bar's titles by UI mode, the catalogue
// by product options, commands posted and asked through the bus, the Alt mnemonics reaching
// the shortcut table, and the Customize Toolbar dialog's changes applied at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "app/core/RecentCommands.h"
#include "app/core/UICore.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListView.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "system/tools/Image.h"
#include "system/tools/SmallIcons.h"
#include "ui/framework/KitTestSupport.h"
#include "ui/main/commands/ResourceHelper.h"
#include "ui/main/mainbar/CustomizeHVBarDlg.h"
#include "ui/main/mainbar/HVToolbarWnd.h"
#include "ui/main/mainbar/ToolbarCustomizer.h"
#include "ui/main/menus/HVMenu.h"

namespace {

// Drives real toolbar windows against two fakes: one answers the bar's questions about mode,
// options and icons, the other stands in for the command bus and keeps what was sent and posted.
// The fixture installs both before a bar is made and removes them after the windows are gone. A
// test changes the fakes' public fields, then reloads the bar or asks it again to see the effect.
// Menu mnemonics end up as accelerators in the resource helper held by the first fake. The dialog
// test queues its checks on the UI thread before it opens the dialog, because the opening call
// returns only once the dialog closes.
class CToolbarTestServices final : public IHVToolbarServices {
public:
    int GetUIMode() override { return m_nMode; }
    bool IsProductOption(int nOption) override { return m_setOptions.count(nOption) != 0; }
    bool AllowsCustomizing() override { return true; }
    int GetIconIndex(const CWString& strName) override { return GetSmallIconHelper().GetIconIndex(strName); }
    void BindMenuMnemonic(char16_t chMnemonic, int nMenu) override
    {
        // Builds the shortcut text from the letter and passes the menu's id as the command's
        // parameter: F for menu 1 becomes "Alt;F" with parameter 1.
        m_resources.BindCommandKey(CWString(u"Alt;") + CWString(chMnemonic), HVC_OPEN_BAR_MENU, nMenu);
    }

    int m_nMode = kUIModeStandard;
    std::set<int> m_setOptions;
    CHVResourceHelper m_resources;
};

class CToolbarTestMenuServices final : public IHVMenuServices {
public:
    // Everything is offered unless a test withdraws it, so the default catalogue is complete.
    bool IsCommandOffered(int nCode, intptr_t) override { return m_setWithdrawn.count(nCode) == 0; }
    LRESULT SendCommand(const HVCommand& command) override
    {
        m_aSent.push_back(command);
        // The key is the code exactly as sent. A state question carries the negated code, so
        // disabling 23002 takes an entry under -23002; a code without an entry counts as enabled.
        const auto it = m_mapAnswers.find(command.code);
        return it == m_mapAnswers.end() ? kHVQueryEnabled : it->second;
    }
    BOOL PostCommand(const HVCommand& command) override
    {
        m_aPosted.push_back(command);
        return TRUE;
    }
    CWString GetCommandText(int nCode, intptr_t, bool) override
    {
        // One command has dots and a shortcut after a tab, so tests can tell where the full text
        // is kept and where it is cut down to "Burn CD".
        return nCode == 23002 ? CWString(u"Burn CD...\tCtrl+B") : CWString::FormatNew(u"Command %d", nCode);
    }
    CMRUCommandHelper* GetRecentCommands() override { return nullptr; }

    std::set<int> m_setWithdrawn;
    std::map<int, LRESULT> m_mapAnswers;
    std::vector<HVCommand> m_aSent;
    std::vector<HVCommand> m_aPosted;
};

// Records the menus it is asked to show instead of tracking them.
class CMenuRecordingBar final : public CHVToolbarWnd {
public:
    CMenuRecordingBar() : CHVToolbarWnd(BarKindTop) {}
    void ShowItemMenu(int nIndex, const VXToolbarItem&, int, int, int, int, int nHow) override
    {
        m_aShown.emplace_back(nIndex, nHow);
    }
    // Item position and the way the menu was opened, in the order of the calls.
    std::vector<std::pair<int, int>> m_aShown;
};

class HVToolbarWndTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        SetToolbarServices(&m_services);
        SetMenuServices(&m_menus);
    }
    void TearDown() override
    {
        // The bar goes before its parent, and both go before the services are set to null, so a
        // window being destroyed still finds the services it may call.
        m_spBar.reset();
        m_spParent.reset();
        // The icon helper is shared by the whole process; without this, an icon registered by one
        // test would still be there for the next.
        GetSmallIconHelper().Clear();
        SetMenuServices(nullptr);
        SetToolbarServices(nullptr);
        kit_test::CKitTest::TearDown();
    }
    // Makes a bar of the given kind under a fresh recording parent. The checks are EXPECT because
    // ASSERT returns without a value, which a function returning a reference can't do. The
    // reference holds until the bar is replaced or torn down.
    CHVToolbarWnd& MakeBar(int nKind)
    {
        m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        EXPECT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 1600, 100)));
        m_spBar = MakeVXWnd<CHVToolbarWnd>(nKind);
        EXPECT_EQ(m_spBar->Create(VXWndRef::FromWnd(m_spParent.get()), nullptr, nullptr), 1);
        return *m_spBar;
    }
    std::vector<CWString> Labels(const VXToolbarItemList& list) const
    {
        std::vector<CWString> aLabels;
        for (int i = 0; i < list.GetSize(); ++i)
            aLabels.push_back(list[i].m_strLabel);
        return aLabels;
    }

    // The fakes are declared before the window pointers, so they are also destroyed after them.
    CToolbarTestServices m_services;
    CToolbarTestMenuServices m_menus;
    VXWndPtr<kit_test::CRecordingWnd> m_spParent;
    VXWndPtr<CHVToolbarWnd> m_spBar;
};

TEST_F(HVToolbarWndTest, TheMenuBarShowsItsTitlesByUIModeAndBindsAltToThem)
{
    CHVToolbarWnd& bar = MakeBar(BarKindTop);
    EXPECT_EQ(Labels(bar.GetItems()),
              (std::vector<CWString>{u"&File", u"&Edit", u"&View", u"&Player", u"&Tools", u"&Help"}));
    // The result is an index into the accelerator list, negative when the key is unbound, so it is
    // asserted before it is used below.
    const int nAltF = m_services.m_resources.FindAccelerator(kShortcutAlt | 'F');
    ASSERT_GE(nAltF, 0);
    const SAccelerator& accelerator = m_services.m_resources.GetAccelerators()[static_cast<size_t>(nAltF)];
    EXPECT_EQ(accelerator.nCode, HVC_OPEN_BAR_MENU);
    // The integer menu id comes back as text; 1 is the File menu.
    EXPECT_EQ(accelerator.strParam, CWString(u"1"));

    bar.Reload();
    // Six titles give six bindings; a reload that only added its own would leave twelve.
    EXPECT_EQ(m_services.m_resources.GetAccelerators().size(), 6u) << "a reload replaces the bindings";

    m_services.m_nMode = kUIModeSlimView;
    // The fake sends no notice when its mode changes, so the bar takes up the new mode only on a
    // reload.
    bar.Reload();
    EXPECT_EQ(bar.GetItems().GetSize(), 0) << "the slim view has no titles without option 83";
    m_services.m_setOptions.insert(kOptionSlimViewMenus);
    bar.Reload();
    // With the option set the slim view has five titles; Edit is the one left out.
    EXPECT_EQ(Labels(bar.GetItems()), (std::vector<CWString>{u"&File", u"&View", u"&Player", u"&Tools", u"&Help"}));
    m_services.m_nMode = kUIModeDisplayWindowed;
    bar.Reload();
    EXPECT_EQ(bar.GetItems().GetSize(), 5);
    // The fake allows customizing, so the 0 comes from the bar's own look at the mode.
    EXPECT_EQ(bar.CanCustomize(), 0) << "the display views never customise";
}

TEST_F(HVToolbarWndTest, OpenBarMenuOpensTheTitleOfThatMenuAsFromTheKeyboard)
{
    m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
    ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 1600, 100)));
    // Built by hand because MakeBar creates the plain class, whose ShowItemMenu would open a real
    // menu.
    auto spBar = MakeVXWnd<CMenuRecordingBar>();
    ASSERT_EQ(spBar->Create(VXWndRef::FromWnd(m_spParent.get()), nullptr, nullptr), 1);
    // The bar gets a size and a layout first, so its titles have places when a menu is asked for.
    SetWindowPos(spBar->GetHwnd(), nullptr, 0, 0, 800, 30, SWP_NOZORDER);
    spBar->Layout();
    EXPECT_EQ(spBar->OnHVCommand(HVC_OPEN_BAR_MENU, kMainMenuView), 1);
    // The parameter names a menu while the record holds a position: File is 0, Edit 1 and View 2.
    // The second value shows it was opened as if by key.
    EXPECT_EQ(spBar->m_aShown, (std::vector<std::pair<int, int>>{{2, kToolbarHowKeyboard}}));
    EXPECT_EQ(spBar->OnHVCommand(12345, 0), 0) << "other codes are not the bar's";
}

TEST_F(HVToolbarWndTest, TheCatalogueHoldsTheTitlesThenSixtyOneToSixtyThreeEntries)
{
    CHVToolbarWnd& bar = MakeBar(BarKindBottom);
    // Each of the options 56 and 12 adds one button to the 61 that are there without them, and
    // both together give 63.
    const struct {
        std::set<int> setOptions;
        int nEntries;
    } aCases[] = {{{}, 61}, {{56}, 62}, {{12}, 62}, {{56, 12}, 63}};
    for (const auto& c : aCases) {
        m_services.m_setOptions = c.setOptions;
        // A separate list is loaded with the catalogue, so the bar's own items stay as they are.
        // The kind given to Load decides the content, not the kind of the bar.
        VXToolbarItemList catalogue(&bar);
        catalogue.Load(BarKindCatalogue);
        // The six menu titles come first: with no option set that makes 67 items, with both 69.
        ASSERT_EQ(catalogue.GetSize(), 6 + c.nEntries);
        EXPECT_EQ(catalogue[0].m_nType, ItemMenu);
        EXPECT_EQ(catalogue[6].m_nCommand, 23001) << "Rip CD follows the titles";
    }
}

TEST_F(HVToolbarWndTest, ButtonsPostTheirCommandAndAskForTheirState)
{
    CHVToolbarWnd& bar = MakeBar(BarKindBottom);
    // The item need not be on the bar; these methods work from the item passed in.
    const VXToolbarItem burn(ItemCommand, 23002, CWString(), -1, CWString(), CWString(), 0);
    bar.ExecuteItem(burn, kToolbarHowLeftClick);
    ASSERT_EQ(m_menus.m_aPosted.size(), 1u);
    EXPECT_EQ(m_menus.m_aPosted[0].code, 23002);
    EXPECT_EQ(m_menus.m_aPosted[0].param, 0) << "an empty parameter posts 0";
    EXPECT_EQ(m_menus.m_aPosted[0].askFirst, 1);

    // The bar asks for a state by sending the negated code, so the answer is stored under -23002.
    m_menus.m_mapAnswers[-23002] = kHVQueryDisabled;
    EXPECT_EQ(bar.GetCommandItemState(burn), static_cast<DWORD>(kToolbarStateUnavailable));
    EXPECT_EQ(m_menus.m_aSent.back().code, -23002);

    EXPECT_EQ(bar.GetCommandItemText(burn), CWString(u"Burn CD...\tCtrl+B"));
    const VXToolbarItem listStyle(ItemCommand, 22008, u"1", -1, CWString(), CWString(), 0);
    // For this command the parameter adds the style's heading in front of the text from the
    // command service.
    EXPECT_EQ(bar.GetCommandItemText(listStyle), CWString(u"List Style: Command 22008"));

    m_menus.m_setWithdrawn.insert(23002);
    EXPECT_EQ(bar.IsCommandItemAvailable(burn), 0) << "a withdrawn command is dropped at load";
    // Menu 8 does not exist, while menu 7 does, although it is not among the menu bar's titles.
    EXPECT_EQ(bar.IsMenuItemAvailable(VXToolbarItem(ItemMenu, 8, CWString(), -1, CWString(), CWString(), 0)), 0);
    EXPECT_EQ(bar.IsMenuItemAvailable(VXToolbarItem(ItemMenu, 7, CWString(), -1, CWString(), CWString(), 0)), 1);
}

TEST_F(HVToolbarWndTest, CustomizingAppliesEveryChangeAtOnce)
{
    CHVToolbarWnd& bar = MakeBar(BarKindTop);
    CToolbarCustomizer customizer({&bar}, u"Top");
    customizer.SelectToolbar(0);
    // A copy taken before any change; the later counts and positions are measured against it.
    const auto aAvailable = customizer.GetAvailableLines();
    ASSERT_GT(aAvailable.size(), 2u);
    EXPECT_EQ(aAvailable[0].strText, CWString(u"Separator"));

    // With no current line (-1) the entry goes to the end: the titles fill 0 to 5, so the
    // separators land at 6 and 7.
    EXPECT_EQ(customizer.AddEntry(0, -1), 6);
    EXPECT_EQ(customizer.AddEntry(0, -1), 7);
    EXPECT_EQ(customizer.GetAvailableLines().size(), aAvailable.size()) << "Separator stays available";
    EXPECT_EQ(bar.GetItems().GetSize(), 8) << "the toolbar reloaded from the store";

    // Burn CD sorts before Command 23001 (Rip CD) by label.
    const auto itBurn = std::find_if(aAvailable.begin(), aAvailable.end(),
                                     [](const SCustomizeLine& line) { return line.strText == u"Burn CD"; });
    // The line is found by "Burn CD", without the dots and shortcut of the command's full text.
    ASSERT_NE(itBurn, aAvailable.end());
    const int nBurnLine = static_cast<int>(itBurn - aAvailable.begin());
    EXPECT_EQ(customizer.AddEntry(nBurnLine, 0), 1);
    EXPECT_EQ(bar.GetItems()[1].m_nCommand, 23002);
    EXPECT_EQ(customizer.GetAvailableLines().size(), aAvailable.size() - 1);

    const int nWidthIcons = bar.GetIdealSize().cx;
    // Earlier changes may have sent sizes too; clearing the record makes sure the WM_SIZE seen
    // below comes from ApplyChanges.
    m_spParent->m_anMessages.clear();
    customizer.ApplyChanges(false, 1);
    EXPECT_EQ(bar.GetTextMode(), 1);
    EXPECT_GT(bar.GetIdealSize().cx, nWidthIcons) << "labels widen the bar";
    EXPECT_TRUE(m_spParent->Saw(WM_SIZE)) << "the parent lays out again";

    // Entry 1 is Burn CD. The result is again 1, the position where the next entry has moved up.
    EXPECT_EQ(customizer.RemoveEntry(1), 1);
    const auto aBack = customizer.GetAvailableLines();
    EXPECT_EQ(aBack.size(), aAvailable.size());
    EXPECT_EQ(aBack[static_cast<size_t>(nBurnLine)].strText, CWString(u"Burn CD")) << "back at its sorted place";

    EXPECT_EQ(customizer.MoveEntry(0, -1), 0) << "the first entry does not move up";
    // Six titles and two separators remain here, so the last position is 7.
    const int nLast = static_cast<int>(customizer.GetCurrentLines().size()) - 1;
    EXPECT_EQ(customizer.MoveEntry(nLast, 1), nLast) << "the last entry does not move down";
    // File and Edit change places; the result is the moved entry's new position, which lets a
    // caller keep it selected.
    EXPECT_EQ(customizer.MoveEntry(0, 1), 1);
    EXPECT_EQ(bar.GetItems()[0].m_strLabel, CWString(u"&Edit"));

    // The first argument asks for the reset, which also drops the two separators, and the second
    // sets the text mode back to 0.
    customizer.ApplyChanges(true, 0);
    customizer.SelectToolbar(0);
    EXPECT_EQ(Labels(bar.GetItems()),
              (std::vector<CWString>{u"&File", u"&Edit", u"&View", u"&Player", u"&Tools", u"&Help"}));
    EXPECT_EQ(customizer.GetCurrentLines().size(), 6u) << "Reset restores and stores the titles";
}

int LineCount(HWND hDialog, int nId)
{
    return static_cast<int>(::SendMessageW(::GetDlgItem(hDialog, nId), LVM_GETITEMCOUNT, 0, 0));
}

void SelectLine(HWND hDialog, int nId, int nLine)
{
    LVITEMW state{};
    // The mask limits the change to the selection bit, so other states of the line, such as focus,
    // stay as they are.
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    ::SendMessageW(::GetDlgItem(hDialog, nId), LVM_SETITEMSTATE, WPARAM(nLine), reinterpret_cast<LPARAM>(&state));
}

// BM_CLICK is sent, not posted, so the button's handler has finished when this returns and its
// effect can be checked on the next line.
void Click(HWND hDialog, int nId)
{
    ::SendMessageW(::GetDlgItem(hDialog, nId), BM_CLICK, 0, 0);
}

TEST_F(HVToolbarWndTest, TheDialogShowsTheListsWithTheirIconsAndAddsASeparatorAtOnce)
{
    std::unique_ptr<CVXImage> spIcon = CreateVXImage();
    ASSERT_TRUE(spIcon && spIcon->CreateBlank(16, 16, RGB(200, 0, 0), 255));
    const CWString strIcon = CWString::FromUtf8((HomePath() / "burn.png").string());
    ASSERT_TRUE(spIcon->SavePng(strIcon));
    // Index 0 means this is the first icon in the helper, which every teardown empties.
    ASSERT_EQ(GetSmallIconHelper().RegisterIconFile(u"BurnCD", strIcon), 0);
    ASSERT_TRUE(AttachUiThread());
    CHVToolbarWnd& bar = MakeBar(BarKindTop);
    // Queued before the dialog exists and run by the dialog's own message loop. Capturing the bar
    // by reference is fine because the test is still inside OpenCustomizeDialog at that time.
    ASSERT_TRUE(PostToUiThread([&bar] {
        const HWND hDialog = ::FindWindowW(nullptr, u"Customize Toolbar");
        ASSERT_NE(nullptr, hDialog);
        EXPECT_EQ(LineCount(hDialog, kCustomizeCurrentId), 6);
        EXPECT_EQ(LineCount(hDialog, kCustomizeAvailableId), 1 + 61) << "Separator, then the catalogue";
        EXPECT_EQ(::SendMessageW(::GetDlgItem(hDialog, kCustomizeTextOptionsId), CB_GETCOUNT, 0, 0), 2);
        // The burn button shows the toolbar's icon; the separator line none.
        const HWND hAvailable = ::GetDlgItem(hDialog, kCustomizeAvailableId);
        const auto hIcons = reinterpret_cast<HIMAGELIST>(::SendMessageW(hAvailable, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
        ASSERT_NE(nullptr, hIcons);
        // Only one icon file is registered, so buttons without an icon add no image to the list.
        EXPECT_EQ(1, ImageList_GetImageCount(hIcons));
        std::vector<int> anImages;
        for (int i = 0; i < LineCount(hDialog, kCustomizeAvailableId); ++i) {
            char16_t szText[64] = {};
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_IMAGE;
            item.iItem = i;
            item.pszText = szText;
            item.cchTextMax = 64;
            ::SendMessageW(hAvailable, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            if (CWString(szText) == u"Burn CD" || i == 0)
                anImages.push_back(item.iImage);
        }
        EXPECT_EQ((std::vector<int>{I_IMAGENONE, 0}), anImages);
        SelectLine(hDialog, kCustomizeAvailableId, 0);
        Click(hDialog, kCustomizeAddId);
        EXPECT_EQ(LineCount(hDialog, kCustomizeCurrentId), 7);
        EXPECT_EQ(bar.GetItems().GetSize(), 7) << "the toolbar took the change at once";
        // Ends the modal dialog, so that OpenCustomizeDialog returns 1 to the test.
        Click(hDialog, IDOK);
    }));
    VXToolbarWnd* apToolbars[] = {&bar};
    EXPECT_EQ(bar.OpenCustomizeDialog(apToolbars, 1, u"Top"), 1);
}

} // namespace
