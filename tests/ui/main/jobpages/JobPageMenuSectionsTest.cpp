// The start pages' menus: the burn menu's items by disc format, the writer's operations, the
// naming templates (checked, chosen, a cancelled custom template and the stored settings), and
// the device menu's clear-or-recheck item and its actions.

#include "ui/main/jobpages/JobPageMenuSections.h"

#include "JobPagesTestSupport.h"
#include "platform/window/UiThread.h"
#include "system/settings/SettingsKey.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/jobpages/BurnProgressPage.h"
#include "ui/main/jobpages/StartPages.h"
#include "ui/main/menus/HVMenu.h"

namespace job_test {
namespace {

// Stands in for a disc writer. The operations do no work and only append a word to m_astrCalls, so
// a test can compare the whole list and catch a wrong, doubled or reordered call.
class CFakeWriterEntry final : public IBurnWriterEntry {
public:
    int GetDiscFormat() override { return m_nFormat; }
    bool IsDiscErasable() override { return m_bErasable; }
    CWString GetFolderTemplate() override { return m_strFolder; }
    void SetFolderTemplate(const CWString& strTemplate) override { m_strFolder = strTemplate; }
    CWString GetFileTemplate() override { return m_strFile; }
    void SetFileTemplate(const CWString& strTemplate) override { m_strFile = strTemplate; }
    // Logs "naming ", then "folder " if bCustomFolder is set, then "custom" or "plain". False
    // comes back only for a custom choice while m_bCustomConfirmed is unset. As that is the
    // default, a custom choice counts as cancelled unless a test says otherwise.
    bool ApplyNaming(bool bCustomFolder, bool bCustom) override
    {
        m_astrCalls.push_back(std::string("naming ") + (bCustomFolder ? "folder " : "") +
                              (bCustom ? "custom" : "plain"));
        return !bCustom || m_bCustomConfirmed;
    }
    void ShowOptions() override { m_astrCalls.push_back("options"); }
    void EraseDisc() override { m_astrCalls.push_back("erase"); }
    void CloseDisc() override { m_astrCalls.push_back("close"); }
    void CreateDiscLabels() override { m_astrCalls.push_back("labels"); }
    void EditCDText() override { m_astrCalls.push_back("cd-text"); }
    void SaveFolderStructure() override { m_astrCalls.push_back("save"); }
    void LoadFolderStructure() override { m_astrCalls.push_back("load"); }
    void ClearList() override { m_astrCalls.push_back("clear"); }

    int m_nFormat = 0;
    bool m_bErasable = false;
    bool m_bCustomConfirmed = false;
    CWString m_strFolder = u"[Artist]\\[Album]";
    CWString m_strFile = u"[Name]";
    std::vector<std::string> m_astrCalls;
};

class JobPageMenuSectionsTest : public CJobPagesTest {
protected:
    void SetUp() override
    {
        CJobPagesTest::SetUp();
        // Only /dev/sr0 has an entry, and any other drive gets null. The lambda holds this
        // fixture's address, so TearDown has to replace it before the fixture is gone.
        SetBurnWriterLookup([this](const CWString& strDrive) { return strDrive == u"/dev/sr0" ? &m_writer : nullptr; });
    }
    void TearDown() override
    {
        // The menu was filled by a page, so it is released before the base fixture is taken down.
        m_spMenu.reset();
        SetBurnWriterLookup({});
        CJobPagesTest::TearDown();
    }
    // The page's menu, filled as a right click fills it.
    VXMenuLevel& Fill(IActionWindowPage& page)
    {
        // Each call replaces the previous menu. A level returned earlier is invalid from here on,
        // so finish with it before calling Fill again.
        m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
        EXPECT_EQ(1, page.FillMenu(*m_spMenu));
        return *m_spMenu->GetRootPopup();
    }
    // Flattens a level into one string for comparison. Items are joined by "|", a separator reads
    // "-", and a greyed or checked item gets "(off)" or "(on)" after its text, as in
    // "None|Artist/Album(on)".
    static std::string Texts(const VXMenuLevel& level)
    {
        std::string strTexts;
        for (int i = 0; i < level.GetCount(); ++i) {
            const VXMenuItem* pItem = level.GetItem(i);
            strTexts += i ? "|" : "";
            strTexts += (pItem->flags & kVXMenuSeparator) ? std::string("-") : pItem->text.ToUtf8();
            strTexts += (pItem->flags & kVXMenuDisabled) ? "(off)" : "";
            strTexts += (pItem->flags & kVXMenuChecked) ? "(on)" : "";
        }
        return strTexts;
    }
    // Matches the whole text, including a trailing "...", and returns the first hit. A missing
    // item fails the test here, by name, and gives null.
    static VXMenuItem* Item(const VXMenuLevel& level, const char* pszText)
    {
        for (int i = 0; i < level.GetCount(); ++i)
            if (level.GetItem(i)->text.ToUtf8() == pszText)
                return level.GetItem(i);
        ADD_FAILURE() << "no item " << pszText;
        return nullptr;
    }
    // The named item must exist and carry a submenu. Populate runs before the level is handed out,
    // so the caller reads its filled items.
    VXMenuLevel& Submenu(const VXMenuLevel& level, const char* pszText)
    {
        VXMenuItem* pItem = Item(level, pszText);
        pItem->submenu->Populate();
        return *pItem->submenu;
    }
    // Hands the item's id, text and stamp straight to the menu's first section, with no menu
    // window or click involved. The item's disabled flag is not looked at, so a greyed item can be
    // executed too. A missing item gives 0, which the callers' check for 1 rejects.
    int Choose(const VXMenuLevel& level, const char* pszText)
    {
        VXMenuItem* pItem = Item(level, pszText);
        if (!pItem)
            return 0;
        VXMenuResult record;
        record.m_nId = pItem->id;
        record.m_strText = pItem->text;
        record.m_nStamp = pItem->stamp;
        return m_spMenu->GetSection(0)->Execute(record, *m_spMenu);
    }
    CActionWindowPageStartBurner* ShowBurner()
    {
        return Show<CActionWindowPageStartBurner>(kBurnerPageName, u"Drive: /dev/sr0");
    }
    // The name ends in phone-1, the one key that CFakeDevices::DeviceExists accepts.
    CActionWindowPageStartHH* ShowDevice()
    {
        return Show<CActionWindowPageStartHH>(u"Handheld\\Devices\\phone-1", u"");
    }

    CFakeWriterEntry m_writer;
    std::unique_ptr<CHVMenu> m_spMenu;
};

TEST_F(JobPageMenuSectionsTest, TheBurnMenuOffersWhatTheDiscFormatAllows)
{
    struct SCase {
        int nFormat;
        bool bErasable;
        const char* pszTexts;
    };
    // Erasing follows bErasable alone, while the format decides the rest. Format 0 allows CD-Text
    // but neither closing nor the naming items, formats 1 and 2 reverse that, and only format 1
    // adds the transcoding options.
    const SCase aCases[] = {
        {0, false,
         "Burn Settings...|Details|Burn|-|Clear List|-|Erase RW Disc(off)|Close Disc(off)|Create Disc Labels|"
         "Edit CD-Text|-|Help..."},
        {1, true,
         "Burn Settings...|Details|Burn|-|Clear List|-|Erase RW Disc|Close Disc|Create Disc Labels|Edit CD-Text(off)|"
         "-|MP3/WMA Transcoding Options...|-|CD/DVD Folder Naming|CD/DVD File Naming|Save Folder Structure...|"
         "Load Folder Structure...|-|Help..."},
        {2, false,
         "Burn Settings...|Details|Burn|-|Clear List|-|Erase RW Disc(off)|Close Disc|Create Disc Labels|"
         "Edit CD-Text(off)|-|CD/DVD Folder Naming|CD/DVD File Naming|Save Folder Structure...|"
         "Load Folder Structure...|-|Help..."},
    };
    auto* pPage = ShowBurner();
    ASSERT_NE(nullptr, pPage);
    for (const SCase& test : aCases) {
        // The three cases share one expectation, so the trace tells which format failed.
        SCOPED_TRACE(test.nFormat);
        m_writer.m_nFormat = test.nFormat;
        m_writer.m_bErasable = test.bErasable;
        EXPECT_EQ(Texts(Fill(*pPage)), test.pszTexts);
    }
    // The writer still has format 2 from the last case, which is why the naming submenus exist.
    // The checks follow the writer's templates: "[Name]" marks "Track Name" and "[Artist]\[Album]"
    // marks "Artist/Album".
    VXMenuLevel& level = Fill(*pPage);
    EXPECT_EQ(Texts(Submenu(level, "CD/DVD File Naming")),
              "Track Name(on)|Track Number - Track Name|Artist - Track Name|Same as Original|Custom...");
    EXPECT_EQ(Texts(Submenu(level, "CD/DVD Folder Naming")),
              "None|Artist/Album(on)|Artist|Album|Artist - Album|Genre/Artist/Album|Same as Original|Custom...");
}

// "Details" and "Burn" stand beside the "Options" link already: its menu leaves them out.
TEST_F(JobPageMenuSectionsTest, TheOptionsLinksMenuLeavesOutDetailsAndBurn)
{
    auto* pPage = ShowBurner();
    ASSERT_NE(nullptr, pPage);
    ASSERT_TRUE(AttachUiThread());
    std::string strShown = "<no menu>";
    // Queued before the click, because the task has to run while the menu opened by that click is
    // up. If it finds no menu, strShown keeps "<no menu>" and the comparison below reports that.
    PostToUiThread([&strShown] {
        VXMenu* pMenu = VXMenu::GetCurrentMenu();
        if (!pMenu)
            return;
        strShown = Texts(*pMenu->GetRoot());
        // Closes the menu without a choice, so that the click below can return.
        pMenu->Dismiss(false);
    });
    pPage->OnItemClicked(0, pPage->GetOptionsItem());
    DetachUiThread();
    // The separator that follows "Burn" in the full menu goes with the two items, so "Clear List"
    // comes directly after "Burn Settings...".
    EXPECT_EQ(
        "Burn Settings...|Clear List|-|Erase RW Disc(off)|Close Disc(off)|Create Disc Labels|Edit CD-Text|-|Help...",
        strShown);
    // A find result of 0 means that the text begins with these items; what follows them is not
    // checked here.
    EXPECT_EQ(0u, Texts(Fill(*pPage)).find("Burn Settings...|Details|Burn|-|")) << "the Tools menu keeps them";
}

TEST_F(JobPageMenuSectionsTest, EachBurnItemRunsItsOwnWriterOperation)
{
    // Format 2 with an erasable disc enables all the items of the loop at once. "Edit CD-Text" is
    // greyed in that format and gets its own step below.
    m_writer.m_nFormat = 2;
    m_writer.m_bErasable = true;
    auto* pPage = ShowBurner();
    ASSERT_NE(nullptr, pPage);
    for (const char* pszItem : {"Burn Settings...", "Clear List", "Erase RW Disc", "Close Disc", "Create Disc Labels",
                                "Save Folder Structure...", "Load Folder Structure..."})
        EXPECT_EQ(1, Choose(Fill(*pPage), pszItem));
    // Comparing the complete list also proves that no item started a second operation.
    EXPECT_EQ(m_writer.m_astrCalls,
              (std::vector<std::string>{"options", "clear", "erase", "close", "labels", "save", "load"}));

    m_writer.m_nFormat = 0;
    EXPECT_EQ(1, Choose(Fill(*pPage), "Edit CD-Text"));
    EXPECT_EQ(m_writer.m_astrCalls.back(), "cd-text");
}

TEST_F(JobPageMenuSectionsTest, ANamingChoiceIsAppliedAndStoredAndACancelledCustomOneKeepsBothTemplates)
{
    m_writer.m_nFormat = 2;
    auto* pPage = ShowBurner();
    ASSERT_NE(nullptr, pPage);
    // The menu text is translated into a template, which the writer entry receives before
    // ApplyNaming logs "naming plain".
    EXPECT_EQ(1, Choose(Submenu(Fill(*pPage), "CD/DVD File Naming"), "Track Number - Track Name"));
    EXPECT_EQ(m_writer.m_strFile.ToUtf8(), "[Track #] - [Name]");

    // The fake refuses the custom choice, since m_bCustomConfirmed is unset. Execute still gives
    // 1, so the choice counts as handled even though no template changes.
    EXPECT_EQ(1, Choose(Submenu(Fill(*pPage), "CD/DVD Folder Naming"), "Custom..."));
    EXPECT_EQ(m_writer.m_astrCalls, (std::vector<std::string>{"naming plain", "naming folder custom"}));
    EXPECT_EQ(m_writer.m_strFolder.ToUtf8(), "[Artist]\\[Album]");
    EXPECT_EQ(m_writer.m_strFile.ToUtf8(), "[Track #] - [Name]");

    // Both templates are expected in the settings: the file template chosen above and the folder
    // template that the cancelled choice left as it was.
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(kCDWriterSettings, key));
    EXPECT_EQ(key.ReadString(u"Folder Template").ToUtf8(), "[Artist]\\[Album]");
    EXPECT_EQ(key.ReadString(u"Filename Template").ToUtf8(), "[Track #] - [Name]");
}

TEST_F(JobPageMenuSectionsTest, WithoutAWriterEntryItsItemsAreGreyedAndDoNothing)
{
    // The lookup knows no /dev/sr1, so this page has no writer entry. The items that need none,
    // "Details", "Burn" and "Help...", stay enabled.
    auto* pPage = Show<CActionWindowPageStartBurner>(kBurnerPageName, u"Drive: /dev/sr1");
    ASSERT_NE(nullptr, pPage);
    VXMenuLevel& level = Fill(*pPage);
    EXPECT_EQ(Texts(level), "Burn Settings...(off)|Details|Burn|-|Clear List(off)|-|Erase RW Disc(off)|Close Disc(off)|"
                            "Create Disc Labels(off)|Edit CD-Text(off)|-|Help...");
    // Choose passes over the disabled flag, so this tests the command's own handling of a missing
    // entry: it reports 1 and calls no writer.
    EXPECT_EQ(1, Choose(level, "Burn Settings..."));
    EXPECT_TRUE(m_writer.m_astrCalls.empty());
}

TEST_F(JobPageMenuSectionsTest, TheDeviceMenuClearsOrRechecksByTheSyncSettingsAndTransfers)
{
    auto* pPage = ShowDevice();
    ASSERT_NE(nullptr, pPage);
    m_devices.m_bSync = false;
    VXMenuLevel& level = Fill(*pPage);
    EXPECT_EQ(Texts(level), "Details|Clear List|-|Options...|-|Transfer");
    EXPECT_EQ(1, Choose(level, "Clear List"));
    EXPECT_EQ(1, m_devices.m_nResets);

    m_devices.m_bSync = true;
    // The item's text is settled when the menu is filled, so a changed sync setting needs a new
    // Fill to show.
    EXPECT_EQ(Texts(Fill(*pPage)), "Details|Recheck Sync|-|Options...|-|Transfer");
    EXPECT_EQ(1, Choose(Fill(*pPage), "Recheck Sync"));
    EXPECT_EQ(1, m_devices.m_nRechecks);

    EXPECT_EQ(1, Choose(Fill(*pPage), "Transfer"));
    EXPECT_EQ(1, m_devices.m_nUploads);

    // The sync setting is still on here, yet the menu offers "Clear List", because a missing
    // device cannot be rechecked. The reset count has to stay at the 1 of the first step.
    m_devices.m_bExists = false;
    EXPECT_EQ(1, Choose(Fill(*pPage), "Clear List"));
    EXPECT_EQ(1, m_devices.m_nResets) << "without the device nothing is cleared";
}

} // namespace
} // namespace job_test
