// The full-screen list's entry menu over a host in memory: the remembered play pair per view,
// moving next to play, removing a selection, and the delete and value boxes told apart by the
// pressed button, also when a translation gives the buttons one text; a TV entry's own actions.

#include "ui/main/mainmenus/FullScreenMenuSections.h"
#include "MainMenusTestSupport.h"
#include "system/settings/SettingsKey.h"
#include "ui/framework/filelist/FileListTestSupport.h"

using namespace mainmenus_test;

namespace {

// Stands in for the full-screen list. It answers from plain fields that a test sets before it
// fills a menu, and it keeps the calls that the tests compare later: delete modes, TV actions,
// messages, buttons and the number of reloads.
class CFakeFullScreenHost final : public IDivantaMenuHost {
public:
    bool IsPlayingNowLevel() override { return m_bPlayingNow; }
    bool IsListRoot() override { return m_bListRoot; }
    bool AreRootFilesAllVideo() override { return false; }
    bool IsShowFilesLevel() override { return false; }
    CWString GetViewName() override { return u"Audio"; }
    std::vector<SDivantaEntry>& GetEntries() override { return m_aEntries; }
    void GetLevelFiles(CMediaInfoArray& files, bool) override
    {
        // The selected entries in the order they were selected, else the entry under the cursor.
        files = CMediaInfoArray(m_library.GetDatabase());
        // Works on a copy, so the fallback to the cursor entry does not turn into a lasting
        // selection.
        std::vector<int> anEntries = m_anSelectionOrder;
        if (anEntries.empty())
            anEntries.push_back(m_nCursor);
        for (const int nEntry : anEntries) {
            // One index serves both lists: it picks the entry and, modulo the library's count, the
            // file. The library must not be empty here, or the modulo divides by zero.
            files.CopyEntry(m_library, nEntry % m_library.GetCount());
            // Writes the entry's own number to the file just copied, which is the last one. With
            // the selection {5, 2} the files carry the numbers 5 and 2, in that order.
            files.SetFilePropertyAt(files.GetCount() - 1, kDivantaEntryNumberProperty,
                                    CWString::FormatNew(u"%d", m_aEntries[static_cast<size_t>(nEntry)].nNumber));
        }
    }
    void Open(const SDivantaEntry&) override {}
    void ShowFiles(int) override {}
    void Reload() override { ++m_nReloads; }
    void Redraw() override {}
    void ShowMessage(const CWString& strText) override { m_astrMessages.push_back(strText); }
    // Hands out the fake's own list, not a copy, so a move or removal made by the menu shows up in
    // PlayingOrder().
    CMediaInfoArray* GetPlayingNowList() override { return &m_playing; }
    void PlayingNowChanged() override {}
    void ShowImages(CMediaInfoArray&, int) override {}
    // Deletes nothing: it notes the mode and reports success for a list with at least one file,
    // failure for an empty one.
    int DeleteFiles(CMediaInfoArray& files, int nMode) override
    {
        m_anDeleteModes.push_back(nMode);
        return files.GetCount() > 0 ? 1 : 0;
    }
    // Presses the button with index m_nPressed, counted from zero. The typed text is handed out
    // whichever button that is, so the caller has to look at the result before it uses the text.
    int AskChoice(const CWString&, const CWString&, const std::vector<CWString>& aButtons, CWString* pstrEdit) override
    {
        m_aButtons = aButtons;
        if (pstrEdit)
            *pstrEdit = m_strTyped;
        return m_nPressed;
    }

    SDivantaTVEntry GetTVEntry(const SDivantaEntry&) override { return m_tv; }
    CWString GetTVActionText(int nAction, const SDivantaEntry&) override
    {
        return nAction == 1 ? u"Watch" : nAction == 5 ? u"Delete" : u"Record";
    }
    // The number recorded is the one GetTVActionText() names, so 5 stands for "Delete" and 1 for
    // "Watch" in the lists the test compares.
    int RunTVAction(int nAction, const SDivantaEntry&) override
    {
        m_anTVActions.push_back(nAction);
        return m_nTVResult;
    }

    bool m_bPlayingNow = false;
    bool m_bListRoot = true;
    SDivantaTVEntry m_tv;
    std::vector<int> m_anTVActions;
    int m_nTVResult = 1;
    std::vector<SDivantaEntry> m_aEntries;
    std::vector<int> m_anSelectionOrder;
    int m_nCursor = 0;
    CMediaInfoArray m_library;
    CMediaInfoArray m_playing;
    int m_nReloads = 0;
    std::vector<CWString> m_astrMessages;
    std::vector<int> m_anDeleteModes;
    std::vector<CWString> m_aButtons;
    // Starts at -1, which is no button's index, so a test that needs an answer has to set it.
    int m_nPressed = -1;
    CWString m_strTyped;
};

class FullScreenMenuSectionsTest : public CMainMenusTest {
protected:
    void SetUp() override
    {
        CMainMenusTest::SetUp();
        m_spLibrary = std::make_unique<filelist_test::CFileListTestLibrary>(HomePath());
        m_spLibrary->AddFiles(10);
        // The playing list starts as a copy of the library, so position i holds library file i in
        // both until a test moves something. Each of the ten entries gets its own index as its
        // last value.
        m_host.m_library = m_spLibrary->AllFiles();
        m_host.m_playing = m_host.m_library;
        for (int i = 0; i < 10; ++i)
            m_host.m_aEntries.push_back({4, 0, i});
    }
    VXMenuLevel* Fill(int nEntry)
    {
        // Replaces the menu of the previous call and thereby destroys it, so a level or item from
        // an earlier Fill() must not be used after a later one.
        m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
        EXPECT_TRUE(m_spMenu->AddSection(CWString(), std::make_unique<CDivantaItemMenuSection>(m_host, nEntry)));
        return Root();
    }
    // The keys of the playing-now list in order, as library file indexes.
    std::vector<int> PlayingOrder()
    {
        // Looks each playing file up by key in m_library, whose order the moves leave alone. A
        // result such as {0, 1, 3} therefore means that library file 2 has gone.
        std::vector<int> anOrder;
        for (int i = 0; i < m_host.m_playing.GetCount(); ++i)
            anOrder.push_back(m_host.m_library.FindKey(m_host.m_playing.GetKeyAt(i)));
        return anOrder;
    }
    CFakeFullScreenHost m_host;
    std::unique_ptr<filelist_test::CFileListTestLibrary> m_spLibrary;
};

TEST_F(FullScreenMenuSectionsTest, TheRememberedPlayPairRotatesPerViewAndIsStoredAsText)
{
    m_host.m_aEntries = {{3, 1, 0}, {3, 1, 1}};
    struct SCase {
        bool bListRoot;
        std::vector<CWString> astrFirstTwo;
    };
    for (const SCase& test : {SCase{true, {u"Play All", u"Add"}}, SCase{false, {u"Play", u"Add"}}}) {
        m_host.m_bListRoot = test.bListRoot;
        const std::vector<CWString> astrTexts = Texts(Fill(0));
        // The pair is read from positions 2 and 3, so fewer than four rows would put the iterators
        // below past the end.
        ASSERT_GE(astrTexts.size(), 4u);
        EXPECT_EQ(std::vector<CWString>(astrTexts.begin() + 2, astrTexts.begin() + 4), test.astrFirstTwo);
    }
    // Running the second item ("Add") swaps the pair for the next menu of the view.
    m_host.m_bListRoot = true;
    VXMenuLevel* pRoot = Fill(0);
    EXPECT_EQ(1, Choose(pRoot->GetItem(3)));
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(u"Divanta", key));
    // The value's name holds the view name from GetViewName() and the place in the pair, 1 or 2.
    // The two texts differ in their third group alone, 4 against 0.
    EXPECT_EQ(key.ReadString(u"Menu Play Command (Audio) (1)"), u"(1:1)(1:0)(1:4)(2:-1)(2:-1)");
    EXPECT_EQ(key.ReadString(u"Menu Play Command (Audio) (2)"), u"(1:1)(1:0)(1:0)(2:-1)(2:-1)");
    const std::vector<CWString> astrTexts = Texts(Fill(0));
    EXPECT_EQ(std::vector<CWString>(astrTexts.begin() + 2, astrTexts.begin() + 4),
              (std::vector<CWString>{u"Add", u"Play All"}));
    // Running the first one again stores nothing new; a failed play stores nothing.
    m_services.m_nSendResult = 0;
    // After the swap position 3 holds "Play All". The send now fails, so running it must leave the
    // stored pair with "Add" in front.
    EXPECT_EQ(1, Choose(Fill(0)->GetItem(3)));
    EXPECT_EQ(key.ReadString(u"Menu Play Command (Audio) (1)"), u"(1:1)(1:0)(1:4)(2:-1)(2:-1)");
}

TEST_F(FullScreenMenuSectionsTest, MoveNextToPlayAndRemoveActOnTheRightEntries)
{
    m_host.m_bPlayingNow = true;
    struct SMove {
        int nFrom;
        int nPlaying;
        int nTo;
    };
    // Entry 7 comes from behind the playing position 3 and lands at 4. Entry 2 comes from before
    // position 5: taking it out shifts the playing file to 4, so the place after it is 5 and not
    // 6.
    for (const SMove& test : {SMove{7, 3, 4}, SMove{2, 5, 5}}) {
        m_host.m_playing = m_host.m_library;
        m_host.m_playing.SetCurrent(test.nPlaying);
        EXPECT_EQ(1, Choose(FindItem(Fill(test.nFrom), u"Move Next To Play")));
        EXPECT_EQ(PlayingOrder()[static_cast<size_t>(test.nTo)], test.nFrom) << test.nFrom;
    }
    // The playing entry cannot move.
    m_host.m_playing = m_host.m_library;
    m_host.m_playing.SetCurrent(6);
    EXPECT_TRUE(FindItem(Fill(6), u"Move Next To Play")->flags & kVXMenuDisabled);
    // Entries 5 and 2 selected in that order: both go, and no other.
    m_host.m_aEntries[5].nFlags = m_host.m_aEntries[2].nFlags = kDivantaEntrySelected;
    // The flags mark the entries as selected, while this list decides what GetLevelFiles()
    // returns, so both have to name the same entries.
    m_host.m_anSelectionOrder = {5, 2};
    VXMenuLevel* pRoot = Fill(5);
    EXPECT_EQ(FindItem(pRoot, u"Remove"), nullptr);
    EXPECT_EQ(1, Choose(FindItem(pRoot, u"Remove (selection)")));
    EXPECT_EQ(PlayingOrder(), (std::vector<int>{0, 1, 3, 4, 6, 7, 8, 9}));
}

TEST_F(FullScreenMenuSectionsTest, DeleteAndTheValueBoxFollowThePressedButtonUnderCollidingTranslations)
{
    // Gives all four button texts the same translation, so only the index of the pressed button
    // can tell them apart.
    UsePseudoTranslation(R"(<Entry from="Recycle File" to="Zz"/><Entry from="Delete File" to="Zz"/>)"
                         R"(<Entry from="Save Changes" to="Zz"/><Entry from="Cancel" to="Zz"/>)");
    m_host.m_aEntries = {{3, 1, 0}, {3, 1, 1}};
    // "Recycle File" is the third button: the trash, not the disk.
    m_host.m_nPressed = 2;
    EXPECT_EQ(1, Choose(FindItem(OpenSubmenu(Fill(0), u"More Play Options"), u"Delete")));
    ASSERT_EQ(m_host.m_aButtons.size(), 4u);
    EXPECT_EQ(m_host.m_aButtons[2], m_host.m_aButtons[3]) << "the pseudo-translation collides";
    // The pressed index 2 arrives as delete mode 2. The fake reports success for the one file,
    // which leads to the single reload checked next.
    EXPECT_EQ(m_host.m_anDeleteModes, std::vector<int>{2});
    EXPECT_EQ(m_host.m_nReloads, 1);
    // The second button of the value box cancels: the name stays.
    const CWString strName = m_host.m_library.GetFieldByNameAt(0, u"Name");
    m_host.m_strTyped = u"Changed";
    m_host.m_nPressed = 1;
    AskDivantaFieldValue(m_host, u"Name");
    EXPECT_EQ(m_host.m_library.GetFieldByNameAt(0, u"Name"), strName);
    // A cancelled box still ends with a message, an empty one.
    EXPECT_EQ(m_host.m_astrMessages.back(), u"");
    m_host.m_nPressed = 0;
    AskDivantaFieldValue(m_host, u"Name");
    // GetLevelFiles() passes on a separate list, so this shows that the new value reached the
    // library's file. Saving adds the second reload; the cancelled box added none.
    EXPECT_EQ(m_host.m_library.GetFieldByNameAt(0, u"Name"), u"Changed");
    EXPECT_EQ(m_host.m_nReloads, 2);
}

TEST_F(FullScreenMenuSectionsTest, ATVEntryOffersOnlyItsProgrammesActions)
{
    m_host.m_aEntries = {{3, 1, 0}};
    struct SCase {
        SDivantaTVEntry tv;
        std::vector<CWString> astrTexts;
    };
    using EKind = SDivantaTVEntry::EKind;
    // For a channel file, setting the second flag takes "Record" away, and clearing the first
    // replaces "Watch" with the note about the past. A recording gets "Delete" instead of
    // "Record". Texts() shows a separator as "-".
    for (const SCase& test : {
             SCase{{EKind::eChannelFile, true, false}, {u"Watch", u"Record", u"-", u"Cancel"}},
             SCase{{EKind::eChannelFile, true, true}, {u"Watch", u"-", u"Cancel"}},
             SCase{{EKind::eChannelFile, false, true}, {u"Program in past", u"-", u"Cancel"}},
             SCase{{EKind::eRecordingFile, true, true}, {u"Watch", u"Delete", u"-", u"Cancel"}},
             SCase{{EKind::eChannelRecord, false, false}, {u"Watch", u"-", u"Cancel"}},
         }) {
        m_host.m_tv = test.tv;
        EXPECT_EQ(Texts(Fill(0)), test.astrTexts) << static_cast<int>(test.tv.eKind);
    }
    m_host.m_tv = {EKind::eRecordingFile, true, true};
    // Deleting the recording reloads the level and says so; one that changes nothing is silent.
    EXPECT_EQ(1, Choose(FindItem(Fill(0), u"Delete")));
    m_host.m_nTVResult = 0;
    EXPECT_EQ(1, Choose(FindItem(Fill(0), u"Delete")));
    EXPECT_EQ(1, Choose(FindItem(Fill(0), u"Watch")));
    EXPECT_EQ(m_host.m_anTVActions, (std::vector<int>{5, 5, 1}));
    EXPECT_EQ(m_host.m_nReloads, 1);
    // With the result 0 the second delete leaves an empty message, while "Watch" shows its text
    // with that same result.
    EXPECT_EQ(m_host.m_astrMessages, (std::vector<CWString>{u"Delete", u"", u"Watch"}));
}

} // namespace
