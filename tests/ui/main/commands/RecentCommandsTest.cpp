// The recent-commands list: its order and limit, the stored text and what survives a load.

#include "ui/main/commands/RecentCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/filelists/MediaInfoArray.h"
#include "support/HalvoraTest.h"
#include "system/settings/SettingsKey.h"
#include "ui/main/commands/SendToTestServices.h"

namespace {

using sendto_test::CRecordingSendToServices;

// Fills the list with commands, send-to items or stored text, then reads back the order of
// GetItems, the saved text and what Execute did. The lists and the send-to items work over one
// recording fake, whose map says which playlists exist and which notes the plays started. Stored
// text is a chain of (length:text) fields: a leading 1, the item count, then a type and a body for
// each item, the body being such a chain again. Runners are set on the item classes, not on a
// list, so a test that sets one also clears it.
class RecentCommandsTest : public CHalvoraTest {
protected:
    // The playlist need not exist: the ID goes into the target unchecked, which lets a test add an
    // item for a missing playlist.
    std::unique_ptr<CMRUSendToItem> SendToItem(int nPlaylistId)
    {
        CSendToInfo target;
        target.SetPlaylist(nPlaylistId);
        return std::make_unique<CMRUSendToItem>(m_services, target);
    }
    std::vector<CWString> Names(CRecentCommandsHelper& helper)
    {
        std::vector<CWString> astrNames;
        for (const auto& spItem : helper.GetItems())
            astrNames.push_back(spItem->GetName());
        return astrNames;
    }

    CRecordingSendToServices m_services;
};

TEST_F(RecentCommandsTest, NewestComesFirstAnEqualNameMovesUpAndSixteenStay)
{
    CRecentCommandsHelper recent(m_services);
    // Seventeen adds, Item 0 to Item 16, are one more than the limit, so just Item 0 falls off the
    // end.
    for (int i = 0; i < 17; ++i)
        recent.Add(SHVRecentCommand{CWString::FormatNew(u"Item %d", i), 22000 + i, 0});
    ASSERT_EQ(recent.GetItems().size(), CMRUCommandHelper::c_nMaxEntries);
    EXPECT_EQ(Names(recent).front(), CWString(u"Item 16"));
    EXPECT_EQ(Names(recent).back(), CWString(u"Item 1")) << "the oldest went";

    // Item 11 is already listed with code 22011. The name alone decides equality, so the entry
    // moves to the front with its new code and the count stays the same.
    recent.Add(SHVRecentCommand{u"Item 11", 30000, 5});
    ASSERT_EQ(recent.GetItems().size(), CMRUCommandHelper::c_nMaxEntries);
    EXPECT_EQ(Names(recent)[0], CWString(u"Item 11"));
    EXPECT_EQ(Names(recent)[1], CWString(u"Item 16"));
    const auto& item = static_cast<const CMRUCommandItem&>(*recent.GetItems()[0]);
    EXPECT_EQ(item.GetCommand().nCode, 30000) << "the new command replaced the one of that name";
}

TEST_F(RecentCommandsTest, TheStoredTextLoadsItsItems)
{
    CRecentCommandsHelper recent(m_services);
    // One item of type 1, a command. Its body counts 23 characters: 8 for (4:Play), 9 for
    // (5:10000) and 6 for (2:-1).
    recent.LoadFromText(u"(1:1)(1:1)(1:1)(23:(4:Play)(5:10000)(2:-1))");
    ASSERT_EQ(recent.GetItems().size(), 1u);
    ASSERT_EQ(recent.GetItems()[0]->GetType(), eMRUCommand);
    const auto& item = static_cast<const CMRUCommandItem&>(*recent.GetItems()[0]);
    EXPECT_EQ(item.GetCommand().strText, CWString(u"Play"));
    EXPECT_EQ(item.GetCommand().nCode, 10000);
    EXPECT_EQ(item.GetCommand().nParam, -1);
    EXPECT_EQ(recent.SaveToText(), CWString(u"(1:1)(1:1)(1:1)(23:(4:Play)(5:10000)(2:-1))"));

    // A wrong leading number, a negative count, no text at all, and a count of two billion with
    // one item behind it. The check sets only an upper bound, so an emptied list passes as well as
    // one holding the single item.
    for (const char16_t* pszBad : {u"(1:2)(1:1)(1:1)(23:(4:Play)(5:10000)(2:-1))", u"(1:1)(2:-3)", u"",
                                   u"(1:1)(10:2000000000)(1:1)(23:(4:Play)(5:10000)(2:-1))"}) {
        SCOPED_TRACE(CWString(pszBad).ToUtf8());
        recent.LoadFromText(pszBad);
        EXPECT_LE(recent.GetItems().size(), 1u);
    }
    // Type 9 is unknown, yet its length still tells where its body ends, so the type 2 item behind
    // it is found.
    recent.LoadFromText(u"(1:1)(1:2)(1:9)(3:abc)(1:2)(15:(4:Tags)(3:401))");
    ASSERT_EQ(recent.GetItems().size(), 1u) << "an unknown type is skipped";
    EXPECT_EQ(recent.GetItems()[0]->GetName(), CWString(u"Tags"));
}

// A stored library tool and a stored cover-art action load as their own items and each runs
// its own menu section's action.
TEST_F(RecentCommandsTest, ALibraryToolAndACoverArtActionRunTheirOwnSectionsAction)
{
    std::vector<std::string> astrRuns;
    CMRULibraryToolItem::SetRunner([&astrRuns](int nAction, CMediaInfoArray&) {
        astrRuns.push_back("tool " + std::to_string(nAction));
        return 1;
    });
    CMRUCoverArtItem::SetRunner([&astrRuns](int nAction, CMediaInfoArray&) {
        astrRuns.push_back("cover art " + std::to_string(nAction));
        return 1;
    });
    const CWString strStored = u"(1:1)(1:2)(1:2)(15:(4:Tags)(3:401))(1:3)(21:(9:Get Cover)(4:1002))";
    CRecentCommandsHelper recent(m_services);
    recent.LoadFromText(strStored);
    ASSERT_EQ(recent.GetItems().size(), 2u);
    ASSERT_NE(nullptr, dynamic_cast<CMRULibraryToolItem*>(recent.GetItems()[0].get()));
    ASSERT_NE(nullptr, dynamic_cast<CMRUCoverArtItem*>(recent.GetItems()[1].get()));
    EXPECT_EQ(recent.GetItems()[1]->GetName(), CWString(u"Get Cover"));
    CMediaInfoArray files;
    for (const auto& spItem : recent.GetItems())
        EXPECT_EQ(1, spItem->Execute(files, false));
    EXPECT_EQ(astrRuns, (std::vector<std::string>{"tool 401", "cover art 1002"}));
    EXPECT_EQ(recent.SaveToText(), strStored);

    // The runners hold astrRuns by reference and outlive this test's lists, so they are cleared
    // before that vector goes.
    CMRULibraryToolItem::SetRunner(nullptr);
    CMRUCoverArtItem::SetRunner(nullptr);
    EXPECT_EQ(0, recent.GetItems()[0]->Execute(files, false)) << "without its section nothing runs";
}

TEST_F(RecentCommandsTest, SendToItemsOfGonePlaylistsGoAndUnpluggedDevicesStay)
{
    m_services.m_mapPlaylists[3] = u"Favourites";
    CRecentCommandsHelper recent(m_services);
    recent.Add(SendToItem(3));
    // Playlist 4 is not in the map, so its item is gone once the list has been saved.
    recent.Add(SendToItem(4));
    CSendToInfo device;
    device.SetHandheld(u"player-1");
    recent.Add(std::make_unique<CMRUSendToItem>(m_services, device));
    recent.Save();
    EXPECT_EQ(Names(recent), (std::vector<CWString>{u"player-1 (E:)", u"Favourites"}));

    CRecentCommandsHelper again(m_services);
    again.Load();
    EXPECT_EQ(Names(again), (std::vector<CWString>{u"player-1 (E:)", u"Favourites"}));
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(kRecentCommandsKey, key));
    // Only IDs are stored: playlist 3 appears without its name, and the device without its drive.
    // Names shown after a load are therefore looked up anew.
    EXPECT_EQ(key.ReadString(kRecentCommandsValue),
              CWString(u"(1:1)(1:2)(1:4)(32:(1:1)(1:3)(8:player-1)(0:)(2:-1))(1:4)(25:(1:1)(1:1)(1:3)(0:)(2:-1))"));
}

TEST_F(RecentCommandsTest, ASendToItemRunsWithoutAStartFile)
{
    m_services.m_mapPlaylists[3] = u"Favourites";
    CSendToInfo play;
    play.SetPlayAction(ePlayActionPlay, -1, -1);
    CMRUSendToItem item(m_services, play);
    CMediaInfoArray files = sendto_test::MakeKeyList(3);
    // A current file is set first so that the run can be seen to clear it: the play starts with
    // key -1, not with the third file.
    files.SetCurrent(2);
    EXPECT_EQ(item.Execute(files, false), 1);
    EXPECT_EQ(files.GetCurrent(), -1);
    ASSERT_EQ(m_services.m_aPlays.size(), 1u);
    EXPECT_EQ(m_services.m_aPlays[0].play.nStartKey, -1);
    EXPECT_TRUE(m_services.m_astrRemembered.empty());
}

} // namespace
