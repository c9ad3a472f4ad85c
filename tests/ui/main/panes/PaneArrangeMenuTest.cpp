// The pane menu's arranging items: which show and which are greyed, remove, add to the left
// or right and edit through the category editor (a fake), a cancelled editor, the view
// options command and the media-type mask the editor is given; the header menu's refreshes.

#include "app/core/RecentCommands.h"
#include "PanesTestSupport.h"

#include "library/organise/BrowserCategory.h"
#include "system/commands/HVCommand.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/panes/PaneHeaderMenuSection.h"
#include "ui/main/panes/PaneMenuSection.h"

namespace panes_test {
namespace {

// Collects the commands the menu sends so that a test can compare them afterwards. Each command is
// offered and every send answers 1, so no item is missing or greyed on account of this fake.
class CRecordingMenuServices final : public IHVMenuServices {
public:
    bool IsCommandOffered(int, intptr_t) override { return true; }
    LRESULT SendCommand(const HVCommand& command) override
    {
        // Only positive codes are recorded. A negative code asks about a command instead of
        // running it, as PanesWndTest does with -kHVCToggleCheckBoxes, so queries made while a
        // menu is built leave m_anSent untouched.
        if (command.code > 0) {
            m_anSent.push_back(command.code);
            m_anParams.push_back(command.param);
        }
        return 1;
    }
    BOOL PostCommand(const HVCommand&) override { return TRUE; }
    // The text carries the number of the code, so a test finds a command item by it: the view
    // options item reads "Command 25001".
    CWString GetCommandText(int nCode, intptr_t, bool) override { return CWString::FormatNew(u"Command %d", nCode); }
    CMRUCommandHelper* GetRecentCommands() override { return nullptr; }

    // Runs in step with m_anParams: entry i of both belongs to the same sent command.
    std::vector<int> m_anSent;
    std::vector<intptr_t> m_anParams;
};

// Confirms with a field category of the given name, or cancels when it is empty.
class CFakeCategoryEditor final : public ICategoryEditor {
public:
    CFakeCategoryEditor(HVDB* pDatabase, const char16_t* pszField) : m_pDatabase(pDatabase), m_pszField(pszField) {}
    // 1 and 2 are the values of IDOK and IDCANCEL.
    int DoModal() override { return *m_pszField ? 1 : 2; }
    std::unique_ptr<CBrowserCategory> GetCategory() const override
    {
        // A new category is made on each call and the caller owns it.
        return std::make_unique<CBrowserCategory>(m_pDatabase, BROWSER_CATEGORY_FIELD, m_pszField, CWString(), false,
                                                  3);
    }

private:
    HVDB* m_pDatabase;
    const char16_t* m_pszField;
};

class PaneArrangeMenuTest : public CPanesTest {
protected:
    void SetUp() override
    {
        CPanesTest::SetUp();
        SetMenuServices(&m_bus);
        // The lambda reads m_pszEditorField when an editor is made, not when it is installed, so a
        // test can change the answer between two choices. A null category means that a pane is
        // being added, logged as "(new)".
        SetCategoryEditorMaker([this](HVDB* pDatabase, const CBrowserCategory* pCategory, uint32_t nMask) {
            m_astrEdited.push_back(pCategory ? pCategory->GetField() : CWString(u"(new)"));
            m_anMasks.push_back(nMask);
            return std::make_unique<CFakeCategoryEditor>(pDatabase, m_pszEditorField);
        });
    }
    void TearDown() override
    {
        // The menu goes first because its sections refer to *m_spPanes, which the base TearDown
        // destroys. The maker and the services are then taken back because both point into this
        // fixture.
        m_spMenu.reset();
        SetCategoryEditorMaker({});
        SetMenuServices(nullptr);
        CPanesTest::TearDown();
    }

    // The arranging items of pane nPane, in a fresh menu.
    VXMenuLevel& Fill(int nPane) { return FillWith(std::make_unique<CPaneMenuSection>(*m_spPanes, nPane)); }
    // The returned level belongs to m_spMenu, so the next call of Fill or FillWith makes it
    // invalid.
    VXMenuLevel& FillWith(std::unique_ptr<VXCommandHandler> spSection)
    {
        m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
        EXPECT_EQ(1, m_spMenu->AddSection(CWString(), std::move(spSection)));
        return *m_spMenu->GetRootPopup();
    }
    std::vector<std::string> Texts(const VXMenuLevel& level) const
    {
        std::vector<std::string> astrTexts;
        for (int i = 0; i < level.GetCount(); ++i) {
            const VXMenuItem* pItem = level.GetItem(i);
            astrTexts.push_back((pItem->flags & kVXMenuSeparator) ? std::string("-") : pItem->text.ToUtf8());
        }
        return astrTexts;
    }
    // Runs an item without showing a popup: it copies what the item holds into a result record and
    // hands that to the item's section. The first item with the text wins, and the disabled flag
    // is not looked at, so a greyed item would run too. Returns what Execute returns, or 0 with a
    // test failure if there is no such item.
    int Choose(VXMenuLevel& level, const char* pszText)
    {
        for (int i = 0; i < level.GetCount(); ++i) {
            VXMenuItem* pItem = level.GetItem(i);
            if (pItem->text.ToUtf8() != pszText)
                continue;
            VXMenuResult record;
            record.m_nId = pItem->id;
            record.m_strText = pItem->text;
            record.m_strDataText = pItem->dataText;
            record.m_astrTexts.Add(pItem->text);
            record.m_anValues.Add(pItem->value);
            record.m_nStamp = pItem->stamp;
            // The stamp copied from the item leads back to the section that has to execute it.
            return m_spMenu->GetSection(record.m_nStamp)->Execute(record, *m_spMenu);
        }
        ADD_FAILURE() << "no item " << pszText;
        return 0;
    }
    // Reads the panes now in the window, not the stored scheme, so a change shows here before
    // anything is saved.
    std::vector<std::string> Fields() const
    {
        std::vector<std::string> astrFields;
        for (int i = 0; i < m_spPanes->GetPaneCount(); ++i)
            astrFields.push_back(m_spPanes->GetPane(i)->GetCategory().GetField().ToUtf8());
        return astrFields;
    }

    CRecordingMenuServices m_bus;
    std::unique_ptr<CHVMenu> m_spMenu;
    const char16_t* m_pszEditorField = u"Composer";
    std::vector<CWString> m_astrEdited;
    std::vector<uint32_t> m_anMasks;
};

TEST_F(PaneArrangeMenuTest, ItemsShowForAPaneWithACategoryAndRemoveIsGreyedForASinglePane)
{
    m_spLibrary->AddFiles(30, 3);
    MakeRecordingPanes(m_spLibrary->AddScheme({u"Genre"}, 0));
    // This level dies when Fill(1) below builds another menu, so its checks have to come before
    // that.
    VXMenuLevel& level = Fill(0);
    EXPECT_EQ(Texts(level), (std::vector<std::string>{"Edit...", "-", "Remove This Pane", "Add Pane To Left",
                                                      "Add Pane To Right", "-", "Command 25001"}));
    // Index 2 is "Remove This Pane", after "Edit..." at 0 and the separator at 1.
    EXPECT_TRUE(level.GetItem(2)->flags & kVXMenuDisabled);
    EXPECT_EQ(1, Choose(level, "Command 25001"));
    // Exactly one entry also shows that building the menu sent no command with a positive code.
    EXPECT_EQ(m_bus.m_anSent, std::vector<int>{kHVCViewOptions});

    // Past the last pane there is nothing to edit.
    EXPECT_EQ(Texts(Fill(1)).front(), "Remove This Pane");
}

// Each row starts from Genre, Artist, Album. On pane 1, adding to the left puts Composer at index
// 1 and moves Artist to 2, adding to the right puts it at index 2, and editing replaces Artist in
// its place.
TEST_F(PaneArrangeMenuTest, EachItemArrangesThePanesItsOwnWay)
{
    struct SCase {
        int nPane;
        const char* pszItem;
        const char16_t* pszEditorField; // empty: the editor is cancelled
        std::vector<std::string> astrFields;
        // The field of the category the editor was opened with, "(new)" for an added pane, or
        // nullptr if no editor may open.
        const char* pszEdited;
    };
    const SCase aCases[] = {
        {1, "Remove This Pane", u"Composer", {"Genre", "Album"}, nullptr},
        {1, "Add Pane To Left", u"Composer", {"Genre", "Composer", "Artist", "Album"}, "(new)"},
        {1, "Add Pane To Right", u"Composer", {"Genre", "Artist", "Composer", "Album"}, "(new)"},
        {1, "Edit...", u"Composer", {"Genre", "Composer", "Album"}, "Artist"},
        {1, "Edit...", u"", {"Genre", "Artist", "Album"}, "Artist"},
        {0, "Add Pane To Left", u"", {"Genre", "Artist", "Album"}, "(new)"},
    };
    m_spLibrary->AddFiles(30, 3);
    for (const SCase& test : aCases) {
        SCOPED_TRACE(std::string(test.pszItem) + " on pane " + std::to_string(test.nPane));
        // A scheme of its own: a changed one is kept when the panes go.
        MakeRecordingPanes(m_spLibrary->AddScheme({u"Genre", u"Artist", u"Album"}, 0));
        m_astrEdited.clear();
        m_pszEditorField = test.pszEditorField;
        // Execute gives 1 for a cancelled editor as well, so only the fields compared next tell a
        // cancel from a change.
        EXPECT_EQ(1, Choose(Fill(test.nPane), test.pszItem));
        EXPECT_EQ(Fields(), test.astrFields);
        EXPECT_EQ(m_astrEdited.size(), test.pszEdited ? 1u : 0u);
        if (test.pszEdited && !m_astrEdited.empty()) {
            EXPECT_EQ(m_astrEdited.front().ToUtf8(), test.pszEdited);
        }
        // The menu section refers to the panes, so it goes before them. The raw pointers in
        // m_apPanes are dropped last, or Pane() would reach the panes of an earlier row.
        m_spMenu.reset();
        m_spPanes->Destroy();
        m_spPanes.reset();
        m_apPanes.clear();
    }
}

TEST_F(PaneArrangeMenuTest, TheEditorIsOfferedTheMediaTypesOfThePanesFilesOrAllOfThem)
{
    MakeRecordingPanes(m_spLibrary->AddScheme({u"Genre", u"Artist"}, 0));
    // The library has no files yet, and the mask then covers all media types instead of none.
    EXPECT_EQ(CPaneMenuSection(*m_spPanes, 0).GetMediaTypeMask(), kAllPaneMediaTypes);
    m_spPanes.reset();
    m_apPanes.clear();

    m_spLibrary->AddFiles(30, 3);
    CMediaInfoArray files = m_spLibrary->AllFiles();
    CLibraryField* pType = Library().GetFieldArray()->FindField(u"Media Type");
    ASSERT_TRUE(pType);
    {
        // The block ends the lock before the new panes are made and updated.
        CScopedLock lock(Library().GetLock());
        // Of the 30 files the 15 odd ones become images and the 15 even ones videos, so the mask
        // must hold exactly these two bits.
        for (int i = 0; i < files.GetCount(); ++i)
            files.GetFileAt(i)->SetFieldValue(pType, i % 2 ? u"Image" : u"Video", false);
    }
    MakeRecordingPanes(m_spLibrary->AddScheme({u"Genre", u"Artist"}, 0));
    m_spPanes->UpdatePanes(-1, false, false, false);
    EXPECT_EQ(CPaneMenuSection(*m_spPanes, 1).GetMediaTypeMask(), kMediaTypeImage | kMediaTypeVideo);
    // An index of -1 names no pane and still gets the mask of the files.
    EXPECT_EQ(CPaneMenuSection(*m_spPanes, -1).GetMediaTypeMask(), kMediaTypeImage | kMediaTypeVideo);
}

TEST_F(PaneArrangeMenuTest, TheHeaderMenuRefreshesOnePaneOrAllAndARefreshOnlyPaneOffersNothingElse)
{
    m_spLibrary->AddFiles(30, 3);
    MakeRecordingPanes(m_spLibrary->AddScheme({u"Genre", u"Artist"}, 0));
    EXPECT_EQ(Texts(FillWith(std::make_unique<CPaneHeaderMenuSection>(*m_spPanes, 1))),
              (std::vector<std::string>{"Pane", "Clear Selection", "Clear All Selections"}));
    EXPECT_EQ(1, Choose(*m_spMenu->GetRootPopup(), "Clear Selection"));
    EXPECT_EQ(1, Choose(*m_spMenu->GetRootPopup(), "Clear All Selections"));
    // The last argument asks for the refresh items alone, which drops the "Pane" entry.
    EXPECT_EQ(Texts(FillWith(std::make_unique<CPaneHeaderMenuSection>(*m_spPanes, 1, true))),
              (std::vector<std::string>{"Clear Selection", "Clear All Selections"}));
    // Both items send the same code. The parameter tells them apart: 1 is the pane the menu was
    // made for, -1 stands for all panes.
    EXPECT_EQ(m_bus.m_anSent, (std::vector<int>{26023, 26023}));
    EXPECT_EQ(m_bus.m_anParams, (std::vector<intptr_t>{1, -1}));
}

} // namespace
} // namespace panes_test
