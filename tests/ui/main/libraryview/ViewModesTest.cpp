// The view modes of a library place's settings: "View As" offers each mode with its list
// modes (a one-mode place offers plain list modes), "Group By" is not offered for the grouping
// list or the 3D wall, editing the categories keeps the chosen mode, and a plain list mode
// shows its shortcut's key text.

#include "ui/main/libraryview/ViewModes.h"
#include "app/frame/FrameServices.h"
#include "core/NumberText.h"
#include "library/organise/BrowserScheme.h"
#include "library/root/HVDBCore.h"
#include "LibraryViewTestSupport.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/viewsettings/LibraryViewInfo.h"
#include "ui/main/viewsettings/ViewSettings.h"

namespace libraryview_test {
namespace {

// Command texts "Mode n" for the list modes; list mode 2 is bound to Ctrl+2.
class CListModeTexts final : public IHVKeyboardShortcuts {
public:
    void LoadResourceFiles() override {}
    void RegisterGlobalHotKeys(bool) override {}
    bool RunGlobalShortcut(int) override { return false; }
    bool IsModalPopupShowing() override { return false; }
    bool IsTextInputFocused() override { return false; }
    bool IsForeignControlFocused() override { return false; }
    // Answers just the list-mode command, and an empty text for other commands. The key follows a
    // tab, the form in which the menu text is expected below; with bWithShortcut false, mode 2 is
    // plain "Mode 2".
    CWString GetCommandText(int nCode, intptr_t nParam, bool bWithShortcut, bool) override
    {
        if (nCode != HVC_LIST_MODE)
            return CWString();
        const CWString strText = u"Mode " + IntToText(static_cast<int>(nParam));
        return bWithShortcut && nParam == 2 ? strText + u"\tCtrl+2" : strText;
    }
};

// Puts its own command texts in place of the program's, so that the expected entries do not hang
// on a real shortcut file.
class ViewModesTest : public CLibraryViewTest {
protected:
    void SetUp() override
    {
        CLibraryViewTest::SetUp();
        // The service is handed over as a raw pointer to a member, so TearDown has to take it back
        // before this fixture is destroyed.
        SetKeyboardShortcuts(&m_texts);
        AddSong(u"One", u"Abba", u"Arrival");
    }
    void TearDown() override
    {
        SetKeyboardShortcuts(nullptr);
        CLibraryViewTest::TearDown();
    }
    // The settings of a scheme's place.
    CViewSettings& Load(int nScheme)
    {
        // Both objects live in members because the caller gets a reference to the settings.
        // Another Load in the same test replaces them, and the earlier reference is then dangling.
        m_spInfo = std::make_unique<CHVLibraryViewInfo>(nScheme);
        m_spSettings = std::make_unique<CViewSettings>();
        m_spSettings->Load(m_spInfo.get(), false);
        return *m_spSettings;
    }
    // Flattens the parallel arrays into one string per entry, so that a single comparison covers
    // text, submenu flag and current mark. An entry with abInMore set gets " (more)", and the one
    // at nCurrent " *".
    static std::vector<std::string> Entries(const SViewAsEntries& entries)
    {
        std::vector<std::string> astr;
        for (int i = 0; i < entries.aTexts.GetCount(); ++i)
            astr.push_back(entries.aTexts[i].ToUtf8() + (entries.abInMore[static_cast<size_t>(i)] ? " (more)" : "") +
                           (i == entries.nCurrent ? " *" : ""));
        return astr;
    }

    CListModeTexts m_texts;
    std::unique_ptr<CHVLibraryViewInfo> m_spInfo;
    std::unique_ptr<CViewSettings> m_spSettings;
};

TEST_F(ViewModesTest, ViewAsListsEachModeWithItsListModesAndMarksTheCurrentOne)
{
    Enable3D(true);
    CViewSettings& settings = Load(AddScheme(u"Music", {u"Artist", u"Album"}));
    const SViewAsEntries entries = BuildViewAsEntries(settings, 0);
    EXPECT_TRUE(entries.aKeys[1].IsEmpty()) << "the list-mode shortcut keeps the mode, so a mode's item has no key";
    // The positions matter further down: 3 is Artist, 4 is Album and 5 is the 3D wall.
    EXPECT_EQ((std::vector<std::string>{"Panes and Mode 1 *", "Panes and Mode 2 (more)", "Panes and Mode 3 (more)",
                                        "Artist Mode 2", "Album Mode 2", "3D (more)"}),
              Entries(entries));
    EXPECT_EQ(u"(1:3)(2:-1)", entries.aValues[5]);

    int nList = 0;
    // nList is passed by reference and changes with the mode: it goes in as 0 and comes back as 1.
    SetViewAs(settings, nList, entries.aValues[3]);
    EXPECT_EQ(1, nList) << "a category mode shows its values in the grouping list";
    EXPECT_EQ(0, GetCurrentMode(settings)->CategoryIndex) << "Artist";
    EXPECT_TRUE(IsCategoryMode(settings));
    // Rebuilt for list 1, the list SetViewAs has just chosen; the mark must sit on the entry whose
    // value was applied.
    EXPECT_EQ(3, BuildViewAsEntries(settings, 1).nCurrent);

    EXPECT_FALSE(CanGroup(settings, 1)) << "never the grouping list";
    EXPECT_TRUE(CanGroup(settings, 0));
    SetViewAs(settings, nList, entries.aValues[5]);
    EXPECT_FALSE(CanGroup(settings, 0)) << "nor the 3D wall";
}

TEST_F(ViewModesTest, AOneModePlaceListsPlainListModes)
{
    CViewSettings& settings = Load(AddScheme(u"Empty", {}));
    EXPECT_EQ((std::vector<std::string>{"Mode 1 *", "Mode 2", "Mode 3"}), Entries(BuildViewAsEntries(settings, 0)));
    CHVMenu menu(1, 0, VXWndRef());
    FillViewAsMenu(*menu.GetRootPopup(), settings, 0, 2000);
    // Exactly three items, so nothing but the list modes is in the menu. It is an ASSERT because
    // the items are dereferenced next.
    ASSERT_EQ(3, menu.GetRootPopup()->GetCount());
    EXPECT_EQ(u"Mode 1", menu.GetRootPopup()->GetItem(0)->text);
    EXPECT_EQ(u"Mode 2\tCtrl+2", menu.GetRootPopup()->GetItem(1)->text) << "the shortcut file's key beside the style";
}

TEST_F(ViewModesTest, EditingTheCategoriesKeepsTheChosenMode)
{
    CViewSettings& settings = Load(AddScheme(u"Music", {u"Artist", u"Album"}));
    // Index 2 is Album, one more than its place among the categories, since a mode without a
    // category comes first.
    settings.GetLibrarySettings().SetInt(kLibraryModeIndexSetting, 2);
    const CBrowserCategory genre(GetHVDB(), BROWSER_CATEGORY_FIELD, u"Genre", CWString(), false, 3);
    InsertCategory(settings, 0, genre);
    // Checked by field and not by index: the insertion moves Album along, so the index has to move
    // with it to stay on the same mode.
    EXPECT_EQ(u"Album", GetCurrentMode(settings)->GetCategory(GetCurrentMode(settings)->ShownCategory)->GetField());
    RemoveCategory(settings, 0);
    EXPECT_EQ(2, settings.GetLibrarySettings().GetInt(kLibraryModeIndexSetting, 0));
    RemoveCategory(settings, 0);
    // Artist and Genre are both gone by now, so Album is the first category and its index has
    // dropped from 2 to 1.
    EXPECT_EQ(1, settings.GetLibrarySettings().GetInt(kLibraryModeIndexSetting, 0));
    // Position 7 does not exist and must be ignored. The next call then removes Album, and the
    // index falls back to 0.
    RemoveCategory(settings, 7);
    RemoveCategory(settings, 0);
    EXPECT_EQ(0, settings.GetLibrarySettings().GetInt(kLibraryModeIndexSetting, 0)) << "the only category went";
}

} // namespace
} // namespace libraryview_test
