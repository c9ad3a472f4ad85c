// The menu object over a fake command bus: item states from the answers to the queries,
// sections filled once by their tag, the chosen item sent or posted, and recent commands.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "app/core/RecentCommands.h"
#include "app/core/Tools.h"
#include "ui/framework/kit/KitStepRunner.h"
#include "ui/framework/KitTestSupport.h"
#include "ui/main/menus/HVMenu.h"

using namespace kit_test;

namespace {

// The recent commands in memory.
class CMenuTestRecentCommands final : public CMRUCommandHelper {
public:
    // Does nothing, so the recorded commands stay in this object and no test writes them to the
    // settings.
    void Save() override {}
};

constexpr int kMenuTestPlayCode = 10000;
constexpr int kMenuTestExitCode = 20007;
constexpr int kMenuTestOwnItemId = 1000;

// Answers queries from a table (codes missing from it: -1, nobody answered) and records the
// commands that were sent and posted.
class CFakeMenuServices final : public IHVMenuServices {
public:
    // With the default of 0 none of the codes used here is withheld.
    bool IsCommandOffered(int nCode, intptr_t) override { return nCode != m_nWithheldCode; }
    LRESULT SendCommand(const HVCommand& command) override
    {
        // A negative code is a query about the command with the positive code: -10000 asks for the
        // state of 10000. It is answered from the table and not recorded, so m_anSent holds just
        // the commands that were run.
        if (command.code < 0) {
            const auto it = m_mapAnswers.find(-command.code);
            return it == m_mapAnswers.end() ? -1 : it->second;
        }
        m_anSent.push_back(command.code);
        return 1;
    }
    BOOL PostCommand(const HVCommand& command) override
    {
        m_anPosted.push_back(command.code);
        return TRUE;
    }
    CWString GetCommandText(int nCode, intptr_t, bool bShowShortcut) override
    {
        return CWString::FormatNew(u"Command %d%s", nCode, CWString(bShowShortcut ? u"\tCtrl+P" : u""));
    }
    // The list belongs to the services and not to a menu, so choices from several menus in one
    // test gather in it.
    CMRUCommandHelper* GetRecentCommands() override { return &m_recent; }
    CWString GetDisabledReason(int nCode, intptr_t) override { return CWString::FormatNew(u"Why %d", nCode); }

    std::map<int, LRESULT> m_mapAnswers;
    int m_nWithheldCode = 0;
    std::vector<int> m_anSent;
    std::vector<int> m_anPosted;
    CMenuTestRecentCommands m_recent;
};

HVCommand MenuTestCommand(int nCode)
{
    HVCommand command;
    command.code = nCode;
    return command;
}

// A section with one command item, one item of its own, and counts of what it was asked.
class CCountingSection final : public VXCommandHandler {
public:
    explicit CCountingSection(int* pnDeleted = nullptr, int nAvailable = 1)
        : m_pnDeleted(pnDeleted), m_nAvailable(nAvailable)
    {
    }
    ~CCountingSection() override
    {
        // The counter is not owned and must outlive the section, which may be deleted as late as
        // the menu.
        if (m_pnDeleted)
            ++*m_pnDeleted;
    }
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override
    {
        ++m_nFills;
        (void)menu.AddCommand(pPopup, nullptr, u"Play", MenuTestCommand(kMenuTestPlayCode));
        pPopup->AddItem(kMenuTestOwnItemId, u"Own", 0, 3);
        // Deliberately not the number of items added, which is two, so a test can recognise this
        // result when AddSection passes it on.
        return 7;
    }
    int IsAvailable() override { return m_nAvailable; }

    int m_nFills = 0;
    int* m_pnDeleted;
    int m_nAvailable;
};

class HVMenuTest : public CKitTest {
protected:
    // The window backend is installed before the owner window is created on it. The services come
    // last, and TearDown takes these steps back, withdrawing the services first.
    void SetUp() override
    {
        CKitTest::SetUp();
        CWindowManager::Get().InstallBackend(std::make_unique<CHeadlessBackend>());
        m_spRunner = std::make_unique<CKitStepRunner>(Clock());
        ASSERT_TRUE(CreateTop(&m_owner, VXRect(100, 100, 700, 500), true, WS_POPUP | WS_VISIBLE));
        SetMenuServices(&m_services);
    }
    void TearDown() override
    {
        SetMenuServices(nullptr);
        m_owner.Destroy();
        m_spRunner.reset();
        CKitTest::TearDown();
        CWindowManager::Get().InstallBackend(nullptr);
    }
    // Tracks the menu and chooses the item that fnFind gives once the menu is open.
    int TrackAndChoose(CHVMenu& menu, std::function<VXMenuItem*()> fnFind)
    {
        // Queued before tracking starts, because TrackAtPoint returns only after the menu has
        // closed. The item is looked up inside the step, when the menu is open. The menu is
        // captured by reference and outlives the call.
        m_spRunner->Add([&menu, fnFind] {
            VXMenuItem* pItem = fnFind();
            if (pItem)
                menu.GetKitMenu().Choose(pItem);
            else
                menu.GetKitMenu().Dismiss(false);
        });
        m_spRunner->Start();
        return menu.TrackAtPoint(1, 150, 150);
    }
    VXWndRef Owner() { return VXWndRef::FromWnd(&m_owner); }

    CFakeMenuServices m_services;
    CRecordingWnd m_owner;
    std::unique_ptr<CKitStepRunner> m_spRunner;
};

TEST_F(HVMenuTest, CommandItemStatesFollowTheQueryAnswers)
{
    struct SCase {
        LRESULT nAnswer;
        bool bDisabled;
        bool bChecked;
    };
    // Bit 1 means enabled and bit 4 means checked: 5 is 4 + 1, enabled and checked, while 4 alone
    // is checked but greyed, and 0 and 2 are greyed. The answer -1 has all bits set but means that
    // nobody answered, so it must be handled apart and leaves the item enabled and unchecked.
    const SCase aCases[] = {{-1, false, false}, {1, false, false}, {5, false, true},
                            {4, true, true},    {0, true, false},  {2, true, false}};
    for (const SCase& testCase : aCases) {
        // The answer must be in the table before AddCommand, and a new menu is made for each case,
        // as the state is read from the freshly added item.
        m_services.m_mapAnswers[kMenuTestPlayCode] = testCase.nAnswer;
        CHVMenu menu(1, 0, Owner());
        ASSERT_EQ(menu.AddCommand(nullptr, nullptr, u"Play", MenuTestCommand(kMenuTestPlayCode)), 1);
        const VXMenuItem* pItem = menu.GetRootPopup()->GetItem(0);
        ASSERT_NE(pItem, nullptr);
        EXPECT_EQ((pItem->flags & kVXMenuDisabled) != 0, testCase.bDisabled) << "answer " << testCase.nAnswer;
        EXPECT_EQ((pItem->flags & kVXMenuChecked) != 0, testCase.bChecked) << "answer " << testCase.nAnswer;
        EXPECT_EQ(pItem->tooltip, testCase.bDisabled ? CWString::FormatNew(u"Why %d", kMenuTestPlayCode) : CWString())
            << "a greyed item says why when the pointer rests on it";
        // A command item has no id of its own; its value is the key by which the menu finds the
        // command again.
        EXPECT_EQ(pItem->id, -1);
        EXPECT_NE(menu.FindCommand(pItem->value), nullptr);
    }
}

TEST_F(HVMenuTest, AnEmptyTextTakesTheCommandsOwnAndAWithheldCommandIsLeftOut)
{
    m_services.m_nWithheldCode = kMenuTestExitCode;
    // The second argument asks for shortcuts in the texts: 1 here gives "Command 10000\tCtrl+P",
    // and 0 in the menu below gives the bare text.
    CHVMenu menu(1, 1, Owner());
    EXPECT_EQ(menu.AddCommand(nullptr, nullptr, CWString(), MenuTestCommand(kMenuTestPlayCode)), 1);
    // The result counts what was added, so a withheld command gives 0 and leaves no item behind.
    EXPECT_EQ(menu.AddCommand(nullptr, nullptr, CWString(), MenuTestCommand(kMenuTestExitCode)), 0);
    ASSERT_EQ(menu.GetRootPopup()->GetCount(), 1);
    EXPECT_EQ(menu.GetRootPopup()->GetItem(0)->text, CWString(u"Command 10000\tCtrl+P"));

    CHVMenu plain(1, 0, Owner());
    (void)plain.AddCommand(nullptr, nullptr, CWString(), MenuTestCommand(kMenuTestPlayCode));
    EXPECT_EQ(plain.GetRootPopup()->GetItem(0)->text, CWString(u"Command 10000"));
}

TEST_F(HVMenuTest, ACaptionedSectionAddsOneSubmenuAndFillsItOnceWhenItOpens)
{
    CHVMenu menu(1, 0, Owner());
    auto spSection = std::make_unique<CCountingSection>();
    // Ownership moves into the menu below, so this plain pointer is valid only while the menu
    // lives.
    CCountingSection* pSection = spSection.get();
    menu.GetRootPopup()->AddItem(5, u"Before");
    EXPECT_EQ(menu.AddSection(u"Player", std::move(spSection)), 1);
    ASSERT_EQ(menu.GetRootPopup()->GetCount(), 2);
    VXMenuItem* pSubmenuItem = menu.GetRootPopup()->GetItem(1);
    ASSERT_TRUE(pSubmenuItem->HasSubmenu());
    EXPECT_EQ(pSubmenuItem->dataText, CWString(kMenuDynamicFillMarker));
    // The first section has the tag 0, and -1 stands for no section. The submenu carries the tag
    // before it has any items, so a later fill can find its section.
    EXPECT_EQ(pSubmenuItem->stamp, 0);
    EXPECT_EQ(pSection->m_nFills, 0);
    EXPECT_EQ(menu.GetRootPopup()->GetItem(0)->stamp, -1) << "an owner's own item has no section";

    pSubmenuItem->submenu->Populate();
    // Opening a submenu again must not add its items twice; the count stays at two.
    pSubmenuItem->submenu->Populate();
    EXPECT_EQ(pSection->m_nFills, 1);
    ASSERT_EQ(pSubmenuItem->submenu->GetCount(), 2);
    EXPECT_EQ(pSubmenuItem->submenu->GetItem(0)->stamp, 0) << "items added on opening belong to the section";
    // During the fill the menu's tag is that of the section, which is how new items get it. Left
    // at 0, it would also mark items added later by the owner.
    EXPECT_EQ(menu.GetKitMenu().stamp, -1) << "the tag was put back";
}

TEST_F(HVMenuTest, AnUnavailableOrNullSectionChangesNothingAndIsDeleted)
{
    // The count outlives the menu, which deletes the sections it keeps.
    int nDeleted = 0;
    CHVMenu menu(1, 0, Owner());
    EXPECT_EQ(menu.AddSection(u"Player", std::make_unique<CCountingSection>(&nDeleted, 0)), 0);
    EXPECT_EQ(menu.AddSection(CWString(), nullptr), 0);
    // The one deletion is that of the unavailable section; the null one has nothing to delete.
    EXPECT_EQ(nDeleted, 1);
    EXPECT_EQ(menu.GetRootPopup()->GetCount(), 0);
    EXPECT_EQ(menu.GetSectionCount(), 0);
    // An uncaptioned section fills at once and answers with its Fill's result.
    EXPECT_EQ(menu.AddSection(CWString(), std::make_unique<CCountingSection>(&nDeleted)), 7);
    EXPECT_EQ(menu.GetRootPopup()->GetCount(), 2);
}

TEST_F(HVMenuTest, ChoosingSendsOrPostsAndOwnItemsOrDismissalRunNothing)
{
    // Choice 0 is the plain item and is sent, choice 1 carries the post marker and is posted. Both
    // answer 1, so the two records below are what tells them apart.
    for (int nChoice = 0; nChoice < 2; ++nChoice) {
        CHVMenu menu(1, 0, Owner());
        (void)menu.AddCommand(nullptr, nullptr, u"Play", MenuTestCommand(kMenuTestPlayCode));
        (void)menu.AddCommand(nullptr, kMenuItemPost, u"Exit", MenuTestCommand(kMenuTestExitCode));
        VXMenuLevel* pRoot = menu.GetRootPopup();
        EXPECT_EQ(TrackAndChoose(menu, [pRoot, nChoice] { return pRoot->GetItem(nChoice); }), 1);
    }
    EXPECT_EQ(m_services.m_anSent, std::vector<int>{kMenuTestPlayCode});
    EXPECT_EQ(m_services.m_anPosted, std::vector<int>{kMenuTestExitCode});

    CHVMenu own(1, 0, Owner());
    EXPECT_EQ(own.AddSection(CWString(), std::make_unique<CCountingSection>()), 7);
    VXMenuLevel* pRoot = own.GetRootPopup();
    // Item 1 is the "Own" item, which has no command behind it. Tracking gives 0, and the chosen
    // item's tag 0 tells the caller which section it came from.
    EXPECT_EQ(TrackAndChoose(own, [pRoot] { return pRoot->GetItem(1); }), 0) << "the section's own item";
    EXPECT_EQ(own.GetChosen().m_nStamp, 0);

    CHVMenu dismissed(1, 0, Owner());
    (void)dismissed.AddCommand(nullptr, nullptr, u"Play", MenuTestCommand(kMenuTestPlayCode));
    EXPECT_EQ(TrackAndChoose(dismissed, [] { return nullptr; }), 0);
    // Still the one command sent in the loop above; neither the own item nor the dismissal added
    // another.
    EXPECT_EQ(m_services.m_anSent.size(), 1u);
}

TEST_F(HVMenuTest, RecordedChoicesJoinTheirCaptionsAndMoveToTheFront)
{
    // Three showings: "Player > Play", then "Exit", then "Player > Play" again.
    for (const int nChoice : {0, 1, 0}) {
        CHVMenu menu(1, 0, Owner());
        // Recording is switched on for each menu; the other tests leave it alone.
        menu.SetRecordRecent(1);
        EXPECT_EQ(menu.AddSection(u"Player", std::make_unique<CCountingSection>()), 1);
        (void)menu.AddCommand(nullptr, nullptr, u"Exit", MenuTestCommand(kMenuTestExitCode));
        VXMenuLevel* pRoot = menu.GetRootPopup();
        auto fnFind = [pRoot, nChoice] {
            if (nChoice == 1)
                return pRoot->GetItem(1);
            VXMenuLevel* pSubmenu = pRoot->GetItem(0)->submenu.get();
            // The submenu is empty until it is populated, so it is filled here before its first
            // item can be chosen.
            pSubmenu->Populate();
            return pSubmenu->GetItem(0);
        };
        EXPECT_EQ(TrackAndChoose(menu, fnFind), 1);
    }
    const auto& aItems = m_services.m_recent.GetItems();
    // Three choices leave two entries, because the repeated "Player > Play" moves to the front
    // instead of being added again.
    ASSERT_EQ(aItems.size(), 2u);
    EXPECT_EQ(aItems[0]->GetName(), CWString(u"Player > Play"));
    ASSERT_EQ(aItems[0]->GetType(), eMRUCommand);
    // The cast is valid only for an entry of the command type, hence the ASSERT before it.
    EXPECT_EQ(static_cast<const CMRUCommandItem&>(*aItems[0]).GetCommand().nCode, kMenuTestPlayCode);
    EXPECT_EQ(aItems[1]->GetName(), CWString(u"Exit"));
}

} // namespace
