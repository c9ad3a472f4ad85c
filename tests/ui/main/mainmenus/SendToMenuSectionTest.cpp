// The send-to section: play options per zone with their data texts, the modes' top items, the
// last destination, the devices filled once, and what a chosen destination sends and records.

#include "ui/main/mainmenus/SendToMenuSection.h"

#include "MainMenusTestSupport.h"
#include "ui/framework/filelist/FileListTestSupport.h"

using namespace mainmenus_test;

namespace {

// Fills a menu with the send-to section in one of its modes and checks what it offers, sends and
// records. Fill hands the section the fixture's files, and the choices made afterwards end in the
// recording services, where m_aSends notes the sends and m_aRecent the recorded choices. Zones,
// playlists and the last destination have to be set in the services before Fill, because the items
// are built from them. Tests that go through several modes or zone sets replace m_spMenu before
// each Fill, so that lookups by text can't hit an item of the round before.
class SendToMenuSectionTest : public CMainMenusTest {
protected:
    void SetUp() override
    {
        CMainMenusTest::SetUp();
        m_spLibrary = std::make_unique<filelist_test::CFileListTestLibrary>(HomePath());
        m_spLibrary->AddFiles(3);
        m_files = m_spLibrary->AllFiles();
    }
    // The section gets the address of m_files, so a test that wants another selection changes the
    // array before calling this.
    VXMenuLevel* Fill(int nMode, bool bPlayingNow = false)
    {
        EXPECT_TRUE(m_spMenu->AddSection(CWString(),
                                         std::make_unique<CSendToMenuSection>(&m_files, nullptr, bPlayingNow, nMode)));
        return Root();
    }

    std::unique_ptr<filelist_test::CFileListTestLibrary> m_spLibrary;
    CMediaInfoArray m_files;
};

TEST_F(SendToMenuSectionTest, PlayOptionsComePerZoneWithTheZoneIndexAsDataText)
{
    struct SCase {
        std::vector<CWString> astrZones;
        std::vector<CWString> astrTitles;
        std::vector<CWString> astrData;
    };
    // A single zone is left out of the title and its data text is empty. With three, each title
    // names its zone and the data text is the zone's index from zero, so Yard gets "1".
    const SCase aCases[] = {
        {{u"Player"}, {u"Play"}, {u""}},
        {{u"Den", u"Yard", u"Attic"}, {u"Play (Den)", u"Play (Yard)", u"Play (Attic)"}, {u"0", u"1", u"2"}},
    };
    for (const SCase& test : aCases) {
        m_services.m_astrZones = test.astrZones;
        m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
        VXMenuLevel* pRoot = Fill(eSendToMenuDestinations);
        for (size_t i = 0; i < test.astrTitles.size(); ++i) {
            VXMenuItem* pZone = FindItem(pRoot, test.astrTitles[i]);
            // Both are asserted together because the next line goes through the submenu.
            ASSERT_TRUE(pZone && pZone->submenu) << test.astrTitles[i].ToUtf8();
            const VXMenuLevel* pOptions = pZone->submenu.get();
            EXPECT_EQ(FindItem(pOptions, u"Play All"), nullptr);
            const VXMenuItem* pShuffled = FindItem(pOptions, u"Play (shuffled)");
            ASSERT_NE(pShuffled, nullptr);
            // The item's value holds the play action and its data text the zone, so the same
            // action in two zones differs only in the data text.
            EXPECT_EQ(pShuffled->value, ePlayActionPlayShuffled);
            EXPECT_EQ(pShuffled->dataText, test.astrData[i]);
            EXPECT_NE(FindItem(pOptions, u"Play (as radio)"), nullptr);
        }
    }
}

TEST_F(SendToMenuSectionTest, ModesGiveTheirTopItems)
{
    struct SCase {
        int nMode;
        bool bPlayingNow;
        std::vector<CWString> astrTop;
    };
    // For files that are already in Playing Now the add item falls away. The separator shows up
    // only when More Play Options and Send To stand together.
    const SCase aCases[] = {
        {eSendToMenuPlayAdd, false, {u"Play", u"Add to Playing Now"}},
        {eSendToMenuPlayAdd, true, {u"Play"}},
        {eSendToMenuMorePlay, false, {u"Play", u"Add to Playing Now", u"More Play Options"}},
        {eSendToMenuSendTo, false, {u"Play", u"Add to Playing Now", u"Send To"}},
        {eSendToMenuBoth, false, {u"Play", u"Add to Playing Now", u"More Play Options", u"-", u"Send To"}},
        {eSendToMenuNoRadio, false, {u"Play", u"Add to Playing Now", u"More Play Options"}},
    };
    for (const SCase& test : aCases) {
        m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
        EXPECT_EQ(Texts(Fill(test.nMode, test.bPlayingNow)), test.astrTop) << test.nMode;
        // These two modes have the same top items; they differ only inside More Play Options,
        // where one leaves out the radio item.
        if (test.nMode == eSendToMenuNoRadio || test.nMode == eSendToMenuMorePlay) {
            const VXMenuLevel* pMore = FindItem(Root(), u"More Play Options")->submenu.get();
            EXPECT_EQ(FindItem(pMore, u"Play (as radio)") != nullptr, test.nMode == eSendToMenuMorePlay);
            EXPECT_EQ(FindItem(pMore, u"Play All"), nullptr);
        }
    }
}

TEST_F(SendToMenuSectionTest, TheLastDestinationLeadsModesZeroAndThreeOnly)
{
    // Any remembered target will do; without one this test would have no "Last Place" to look for.
    m_services.m_last.SetPlaylist(7);
    for (const int nMode : {eSendToMenuDestinations, eSendToMenuSendTo, eSendToMenuBoth}) {
        m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
        VXMenuLevel* pRoot = Fill(nMode);
        // The destinations mode lists its targets right in the root, while the other two keep them
        // under "Send To".
        const VXMenuLevel* pTarget = nMode == eSendToMenuDestinations ? pRoot
                                                                      : FindItem(pRoot, u"Send To")->submenu.get();
        const VXMenuItem* pLast = FindItem(pTarget, u"Last Place");
        EXPECT_EQ(pLast != nullptr, nMode != eSendToMenuBoth) << nMode;
        if (pLast) {
            EXPECT_EQ(pLast->id, kSendToItemLast);
        }
    }
}

TEST_F(SendToMenuSectionTest, WithoutFilesOnlyTheNoticeIsOffered)
{
    // Emptied before Fill, so the notice replaces all the destinations and play options.
    m_files.Clear();
    EXPECT_EQ(Texts(Fill(eSendToMenuDestinations)), std::vector<CWString>{u"no files selected"});
    EXPECT_TRUE(Root()->GetItem(0)->flags & kVXMenuDisabled);
}

TEST_F(SendToMenuSectionTest, TheDevicesSubmenuIsFilledOnceWithTheGreyedBurner)
{
    VXMenuLevel* pRoot = Fill(eSendToMenuDestinations);
    VXMenuLevel* pDevices = OpenSubmenu(pRoot, u"Drives && Devices");
    ASSERT_NE(pDevices, nullptr);
    (void)OpenSubmenu(pRoot, u"Drives && Devices");
    // The submenu was opened twice, yet the services were asked once: the second opening uses the
    // items already there.
    EXPECT_EQ(m_services.m_nDeviceQueries, 1);
    EXPECT_EQ(Texts(pDevices), (std::vector<CWString>{u"Burner", u"-", u"Pocket Player (E:)"}));
    EXPECT_TRUE(pDevices->GetItem(0)->flags & kVXMenuDisabled);
    // Index 2 because the burner and the separator come first. The data text identifies the
    // device, apart from the name shown.
    EXPECT_EQ(pDevices->GetItem(2)->dataText, CWString(u"dev-1"));
}

TEST_F(SendToMenuSectionTest, ChosenDestinationsAreSentRememberedAndRecorded)
{
    // Recording has to be on for the count of recent choices at the end.
    m_spMenu->SetRecordRecent(1);
    VXMenuLevel* pRoot = Fill(eSendToMenuDestinations);
    // Reached without OpenSubmenu: this level is filled together with the menu, unlike the
    // devices, which wait until they are opened.
    VXMenuLevel* pExternal = FindItem(pRoot, u"Send To (external)")->submenu.get();
    // Greyed until the sharing and export parts exist; the editor and the programs run here.
    EXPECT_TRUE(FindItem(pExternal, u"VO Vozover")->flags & kVXMenuDisabled);
    EXPECT_EQ(FindItem(pExternal, u"Pictavo"), nullptr);
    EXPECT_TRUE(FindItem(FindItem(pRoot, u"Email / Web")->submenu.get(), u"Mail Recipient...")->flags &
                kVXMenuDisabled);

    (void)Choose(FindItem(pExternal, u"Add / Edit Programs..."));
    (void)Choose(FindItem(pExternal, u"Tagger"));
    (void)Choose(FindItem(FindItem(pRoot, u"Play")->submenu.get(), u"Add (shuffled)"));
    ASSERT_EQ(m_services.m_aSends.size(), 3u);
    // Opening the program editor goes through the same send but must not become the last
    // destination, as the Tagger program does.
    EXPECT_FALSE(m_services.m_aSends[0].bRemember);
    EXPECT_EQ(m_services.m_aSends[1].target.m_strTarget, CWString(u"Tagger"));
    EXPECT_TRUE(m_services.m_aSends[1].bRemember);
    EXPECT_EQ(m_services.m_aSends[2].target.m_nKind, eSendToPlay);
    EXPECT_EQ(m_services.m_aSends[2].target.GetTargetNumber(), ePlayActionAddShuffled);
    EXPECT_EQ(m_services.m_aSends[2].nFiles, 3);
    // All three are recorded, the editor too: being recorded as recent and being remembered as the
    // last destination are separate things.
    EXPECT_EQ(m_services.m_aRecent.size(), 3u);
}

TEST_F(SendToMenuSectionTest, PlainPlayIsNotRecordedAndAFailedSendRecordsNothing)
{
    m_spMenu->SetRecordRecent(1);
    VXMenuLevel* pRoot = Fill(eSendToMenuPlayAdd);
    (void)Choose(FindItem(pRoot, u"Play"));
    // From here on the services report that nothing was sent. They still note the call, so
    // m_aSends reaches two below.
    m_services.m_nSendResult = 0;
    (void)Choose(FindItem(pRoot, u"Add to Playing Now"));
    ASSERT_EQ(m_services.m_aSends.size(), 2u);
    // Plain Play names no zone, so the index stays at -1.
    EXPECT_EQ(m_services.m_aSends[0].target.m_nZoneIndex, -1);
    // Empty for two different reasons: the first choice was sent but plain Play is left out, the
    // second would count but its send failed.
    EXPECT_TRUE(m_services.m_aRecent.empty());
}

TEST_F(SendToMenuSectionTest, APlaylistThatIsGoneBecomesANewPlaylist)
{
    // The backslash splits the path into levels: "Road" appears in a submenu "Mine".
    m_services.m_mapPlaylists[u"Mine\\Road"] = CMediaInfoArray();
    VXMenuLevel* pRoot = Fill(eSendToMenuDestinations);
    VXMenuLevel* pPlaylists = FindItem(pRoot, u"Playlist")->submenu.get();
    VXMenuItem* pRoad = FindItem(FindItem(pPlaylists, u"Mine")->submenu.get(), u"Road");
    ASSERT_NE(pRoad, nullptr);
    (void)Choose(pRoad);
    // The playlist goes away while the menu still shows it, so the second choice has to look it up
    // again.
    m_services.m_mapPlaylists.clear();
    (void)Choose(pRoad);
    ASSERT_EQ(m_services.m_aSends.size(), 2u);
    EXPECT_EQ(m_services.m_aSends[0].target.GetTargetNumber(), 7);
    // The first choice found the playlist and carried its number, 7. The second finds none and
    // sends 0, which stands for a new playlist, instead of the old number.
    EXPECT_EQ(m_services.m_aSends[1].target.GetTargetNumber(), 0);
}

} // namespace
