// The send-to record's text and names, and the executor over a recording program: the play
// actions and their zone words, playlists, burner, handhelds, external targets, what is
// remembered and when views are told.

#include "ui/main/commands/SendToExecutor.h"

#include <gtest/gtest.h>

#include "app/core/ToolsCore.h"
#include "playback/zones/PlayRequest.h"
#include "support/HalvoraTest.h"
#include "system/settings/Preferences.h"
#include "ui/framework/filelist/FileListServices.h"
#include "ui/main/commands/SendToTestServices.h"

namespace {

using sendto_test::CRecordingSendToServices;
using sendto_test::MakeKeyList;

// Google Test builds a new fixture for each test, so every test starts with an empty recorder.
// Tests that loop over cases have to reset m_services themselves.
class SendToExecutorTest : public CHalvoraTest {
protected:
    // The target is taken by non-const reference because a send can write back to it: sending to
    // playlist 0 leaves the new ID in the caller's record. The result is 1 when the send was
    // carried out and 0 when it was not.
    int Send(CSendToInfo& target, int nFiles = 3, bool bRemember = true, bool bInPlayingNow = false)
    {
        return SendFilesToTarget(m_services, MakeKeyList(nFiles), target, bRemember, bInPlayingNow, 1);
    }
    CSendToInfo PlayTarget(int nAction, int nZone = -1)
    {
        CSendToInfo target;
        target.SetPlayAction(nAction, -1, nZone);
        return target;
    }
    // Wants exactly one posted command, the view update with parameter 0 and target -1. Posts add
    // up in the recorder, so call this after the first send that posts; a second one would make it
    // false.
    bool ViewsNotified() const
    {
        return m_services.m_aPosted.size() == 1 && m_services.m_aPosted[0].code == HVC_UPDATE_VIEW &&
               m_services.m_aPosted[0].param == 0 && m_services.m_aPosted[0].target == -1;
    }

    CRecordingSendToServices m_services;
};

TEST_F(SendToExecutorTest, TheTextFormIsVersionOneWithKindTargetDetailAndZone)
{
    // Each field is written as (length:text), in the order version, kind, target, detail, zone.
    // The add action is 4, one character, so it reads (1:4); an unset detail or zone is -1, two
    // characters, so (2:-1). The source playlist 7 is set to show that it appears nowhere in the
    // text.
    CSendToInfo target;
    target.SetPlayAction(ePlayActionAdd, -1, -1);
    target.m_nSourcePlaylistId = 7;
    EXPECT_EQ(target.Serialize(), CWString(u"(1:1)(1:0)(1:4)(2:-1)(2:-1)"));

    // The length decides where a field ends: (6:usb-01) takes six characters and (0:) is an empty
    // detail. Kind 3 is the handheld.
    CSendToInfo read;
    read.Parse(u"(1:1)(1:3)(6:usb-01)(0:)(2:-1)");
    EXPECT_EQ(read.m_nKind, eSendToHandheld);
    EXPECT_EQ(read.m_strTarget, CWString(u"usb-01"));
    EXPECT_EQ(read.m_nSourcePlaylistId, -1) << "the source playlist does not travel";

    // The same record is parsed again on purpose: the handheld target from the previous text must
    // be cleared, not left behind, when the version is not 1.
    read.Parse(u"(1:2)(1:0)(1:4)(2:-1)(2:-1)");
    EXPECT_EQ(read.m_nKind, eSendToNone) << "another version reads as no destination";
    EXPECT_TRUE(read.m_strTarget.IsEmpty());
}

TEST_F(SendToExecutorTest, TheDisplayNameIsKeptForTwoSeconds)
{
    // The first lookup starts the two seconds. At 1999 ms the old name is still given although the
    // playlist has been renamed; at exactly 2000 ms the name is asked for again. The test clock
    // makes this boundary exact.
    m_services.m_mapPlaylists[12] = u"Road Trip";
    CSendToInfo target;
    target.SetPlaylist(12);
    EXPECT_EQ(target.GetDisplayName(m_services, false), CWString(u"Road Trip"));
    m_services.m_mapPlaylists[12] = u"Renamed";
    Clock().Advance(1999);
    EXPECT_EQ(target.GetDisplayName(m_services, false), CWString(u"Road Trip"));
    Clock().Advance(1);
    EXPECT_EQ(target.GetDisplayName(m_services, false), CWString(u"Renamed"));

    // A chosen zone adds its name in brackets, here the recorder's "Zone 1"; with zone -1 nothing
    // is added. An empty record still gets a readable text rather than an empty one.
    CSendToInfo play = PlayTarget(ePlayActionAddPlayNow, 1);
    EXPECT_EQ(play.GetDisplayName(m_services, false), CWString(u"Add (play now) (Zone 1)"));
    CSendToInfo remove = PlayTarget(ePlayActionRemove);
    EXPECT_EQ(remove.GetDisplayName(m_services, false), CWString(u"Remove from Playing Now"));
    CSendToInfo none;
    EXPECT_EQ(none.GetDisplayName(m_services, false), CWString(u"<invalid destination>"));
}

TEST_F(SendToExecutorTest, ValidationDropsGonePlaylistsButKeepsUnpluggedDevices)
{
    // Validate does more than answer: it returns 0 and also resets the caller's record to no
    // destination, because the recorder knows no playlist 44.
    CSendToInfo playlist;
    playlist.SetPlaylist(44);
    EXPECT_EQ(playlist.Validate(m_services), 0);
    EXPECT_EQ(playlist.m_nKind, eSendToNone);

    // A result of 0 does not say whether the record survived. A device that is missing keeps its
    // record, while one that is present but reports NotInitialized has it cleared.
    CSendToInfo device;
    device.SetHandheld(u"player-1");
    EXPECT_EQ(device.Validate(m_services), 0);
    EXPECT_EQ(device.m_nKind, eSendToHandheld) << "an unplugged device may come back";
    m_services.m_mapDevices["player-1"] = EDeviceState::NotInitialized;
    EXPECT_EQ(device.Validate(m_services), 0);
    EXPECT_EQ(device.m_nKind, eSendToNone);

    // Both records are play actions, so the kind alone is not enough to pass; the action number is
    // checked as well, and 12 is refused.
    CSendToInfo action = PlayTarget(12);
    EXPECT_EQ(action.Validate(m_services), 0);
    CSendToInfo good = PlayTarget(ePlayActionRemove);
    EXPECT_EQ(good.Validate(m_services), 1);
}

TEST_F(SendToExecutorTest, PlayActionsPlaceTheFilesAndSendTheirZoneWords)
{
    // nInsert and bPlayNow are what the play call must carry; nCommand and nParam are the command
    // that must follow it. A zero nCommand means that no command may be sent.
    struct SCase {
        int nAction;
        int nZone;
        int nInsert;
        bool bPlayNow;
        int nCommand;
        intptr_t nParam;
    };
    m_services.m_nCurrentIndex = 6;
    // With the current index at 6, adding next inserts at 6 + 1 = 7. The shuffle parameter carries
    // zone + 1 in its top byte: zone 0 with the low value 2 gives 0x01000002, zone 1 with nothing
    // below gives 0x02000000, and zone -1 leaves the byte zero. Without the + 1, zone 0 would look
    // the same as no zone.
    const SCase aCases[] = {
        {ePlayActionAdd, -1, kInsertAppend, false, 0, 0},
        {ePlayActionAddToBeginning, -1, 0, false, 0, 0},
        {ePlayActionAddNext, -1, 7, false, 0, 0},
        {ePlayActionAddPlayNow, 1, 7, true, 0, 0},
        {ePlayActionAddShuffleAll, -1, kInsertAppend, false, HVC_SHUFFLE, 2},
        {ePlayActionAddShuffleAll, 0, kInsertAppend, false, HVC_SHUFFLE, 0x01000002},
        {ePlayActionAddShuffleRemaining, 1, kInsertAppend, false, HVC_SHUFFLE_REMAINING, 0x02000000},
        {ePlayActionAddShuffleRemaining, -1, kInsertAppend, false, HVC_SHUFFLE_REMAINING, 0},
    };
    for (const SCase& test : aCases) {
        SCOPED_TRACE(testing::Message() << "action " << test.nAction << " zone " << test.nZone);
        // A fresh recorder for each row keeps the "exactly one" checks true. The reset also puts
        // the current index back to -1, so it has to be set again before the send.
        m_services = CRecordingSendToServices();
        m_services.m_nCurrentIndex = 6;
        CSendToInfo target = PlayTarget(test.nAction, test.nZone);
        EXPECT_EQ(Send(target), 1);
        ASSERT_EQ(m_services.m_aPlays.size(), 1u);
        EXPECT_EQ(m_services.m_aPlays[0].nZone, test.nZone);
        EXPECT_EQ(m_services.m_aPlays[0].play.nInsertPosition, test.nInsert);
        EXPECT_EQ(m_services.m_aPlays[0].play.bPlayNow, test.bPlayNow);
        if (test.nCommand == 0) {
            EXPECT_TRUE(m_services.m_aSent.empty());
        } else {
            ASSERT_EQ(m_services.m_aSent.size(), 1u);
            EXPECT_EQ(m_services.m_aSent[0].code, test.nCommand);
            EXPECT_EQ(m_services.m_aSent[0].param, test.nParam);
        }
        EXPECT_TRUE(m_services.m_aPosted.empty()) << "playing tells no views";
        EXPECT_EQ(m_services.m_astrRemembered.size(), 1u);
    }
}

TEST_F(SendToExecutorTest, PlayingNowJumpsOnlyInTheCurrentZonesOwnList)
{
    // The files come from Playing Now and the target is zone 0, the current one, so the executor
    // jumps inside the existing list instead of replacing it. The current entry has sequence
    // number 3, counted from one, which makes index 2.
    CMediaInfoArray files = MakeKeyList(4);
    files.SetCurrent(2);
    CSendToInfo current = PlayTarget(ePlayActionPlay, 0);
    EXPECT_EQ(SendFilesToTarget(m_services, files, current, false, true, 1), 1);
    ASSERT_EQ(m_services.m_aJumps.size(), 1u);
    EXPECT_EQ(m_services.m_aJumps[0].second, 2) << "sequence 3 is index 2";
    EXPECT_TRUE(m_services.m_aPlays.empty());

    // Zone 1 is not the current zone, so the same files replace its list. The jump count staying
    // at 1 shows that no second jump was made.
    CSendToInfo other = PlayTarget(ePlayActionPlay, 1);
    EXPECT_EQ(SendFilesToTarget(m_services, files, other, false, true, 1), 1);
    EXPECT_EQ(m_services.m_aJumps.size(), 1u);
    ASSERT_EQ(m_services.m_aPlays.size(), 1u) << "another zone plays from the working list";
    EXPECT_EQ(m_services.m_aPlays[0].play.nInsertPosition, kInsertReplace);

    // Sequence number 0 means the entry has no place in the list, so there is nowhere to jump. The
    // user gets a message, and the target is not remembered even though remembering was asked for.
    CMediaInfoArray unnumbered;
    unnumbered.Append(9, 0);
    EXPECT_EQ(SendFilesToTarget(m_services, unnumbered, current, true, true, 1), 0);
    EXPECT_EQ(m_services.m_astrMessages.size(), 1u);
    EXPECT_TRUE(m_services.m_astrRemembered.empty());
}

TEST_F(SendToExecutorTest, AMissingZoneOrAnUnknownKindDoesNothingAndIsNotRemembered)
{
    // The recorder has zones 0 and 1 only, so zone 5 does not exist. Send asks for remembering by
    // default, which is what gives the empty list below its meaning: a failed send must not become
    // the last destination.
    CSendToInfo gone = PlayTarget(ePlayActionAdd, 5);
    EXPECT_EQ(Send(gone), 0);
    CSendToInfo unknown;
    unknown.m_nKind = 9;
    EXPECT_EQ(Send(unknown), 0);
    CSendToInfo none;
    EXPECT_EQ(Send(none), 0);
    EXPECT_TRUE(m_services.m_aPlays.empty());
    EXPECT_TRUE(m_services.m_astrRemembered.empty());
    EXPECT_TRUE(m_services.m_aPosted.empty());
}

TEST_F(SendToExecutorTest, RemovingFromPlayingNowTellsTheViews)
{
    // Unlike the adding and playing actions, removal has to post a view update.
    CSendToInfo remove = PlayTarget(ePlayActionRemove);
    EXPECT_EQ(Send(remove, 2), 1);
    EXPECT_EQ(m_services.m_nRemoved, 2);
    EXPECT_TRUE(ViewsNotified());
}

TEST_F(SendToExecutorTest, PlaylistZeroMakesANewPlaylistWhoseIdIsRemembered)
{
    // ID 0 asks for a new playlist. The recorder hands out 500, and that number must reach the
    // caller's record before the files are added and the target is remembered; remembering 0 would
    // make another new playlist on each repeat.
    CSendToInfo target;
    target.SetPlaylist(0);
    EXPECT_EQ(Send(target), 1);
    EXPECT_EQ(target.GetTargetNumber(), 500) << "the caller's record holds the new ID";
    ASSERT_EQ(m_services.m_aPlaylistAdds.size(), 1u);
    EXPECT_EQ(m_services.m_aPlaylistAdds[0], std::make_pair(500, 3));
    ASSERT_EQ(m_services.m_astrRemembered.size(), 1u);
    EXPECT_EQ(m_services.m_astrRemembered[0], CWString(u"(1:1)(1:1)(3:500)(0:)(2:-1)"));

    // Only 0 creates a playlist. Another ID that is not known fails and leaves the remembered
    // destination as it was.
    CSendToInfo missing;
    missing.SetPlaylist(77);
    EXPECT_EQ(Send(missing), 0);
    EXPECT_EQ(m_services.m_astrRemembered.size(), 1u);
}

TEST_F(SendToExecutorTest, BurnersAndDevicesGetACopyOfTheFiles)
{
    // The view check comes straight after this send because it accepts one post only, and the
    // later sends use the same recorder.
    CSendToInfo burner;
    burner.m_nKind = eSendToBurner;
    EXPECT_EQ(Send(burner, 4), 1);
    EXPECT_EQ(m_services.m_nBurnerFiles, 4);
    EXPECT_TRUE(ViewsNotified());

    m_services.m_bBurner = false;
    EXPECT_EQ(Send(burner), 0);
    ASSERT_EQ(m_services.m_astrMessages.size(), 1u);
    EXPECT_EQ(m_services.m_astrMessages[0],
              CWString(u"Halvora could not find a suitable burner installed on this machine."));

    // The first send fails because the device is not in the map; after it is marked Ready the same
    // record works. One recorded drop for two sends shows that the first never reached the device.
    // The source playlist travels with the transfer data, although the text form leaves it out.
    CSendToInfo device;
    device.SetHandheld(u"player-1");
    device.m_nSourcePlaylistId = 31;
    EXPECT_EQ(Send(device), 0) << "an unplugged device";
    m_services.m_mapDevices["player-1"] = EDeviceState::Ready;
    EXPECT_EQ(Send(device), 1);
    ASSERT_EQ(m_services.m_astrDeviceDrops.size(), 1u);
    EXPECT_EQ(m_services.m_nDeviceSourcePlaylist, 31);
}

TEST_F(SendToExecutorTest, ExternalTargetsGoByNameAndOthersAreExternalTools)
{
    // The first three names lead to built-in destinations. A name that matches none of them is
    // passed on unchanged as an external tool, so a tool sharing a built-in name would not be
    // reached this way.
    CSendToInfo target;
    target.SetExternal(u"Flickr...");
    EXPECT_EQ(Send(target), 1);
    target.SetExternal(u"Share to Web...");
    EXPECT_EQ(Send(target), 1);
    target.SetExternal(u"VO Vozover");
    EXPECT_EQ(Send(target), 1);
    target.SetExternal(u"My Tagger");
    EXPECT_EQ(Send(target), 1);
    EXPECT_EQ(m_services.m_aShares, (std::vector<EShareTarget>{EShareTarget::Flickr, EShareTarget::ShareToWeb}));
    EXPECT_EQ(m_services.m_nVozover, 1);
    EXPECT_EQ(m_services.m_astrTools, std::vector<CWString>{u"My Tagger"});
    EXPECT_EQ(m_services.m_aPosted.size(), 4u) << "external targets tell the views";
}

TEST_F(SendToExecutorTest, RunPlayActionMapsTheDoubleClickSetting)
{
    // nStartKey is compared only for the play action; the adding rows are checked just for not
    // replacing the list.
    struct SCase {
        int nSetting;
        int nAction;
        int nStartKey;
    };
    const SCase aCases[] = {{0, ePlayActionPlay, -1},
                            {1, ePlayActionPlay, 101},
                            {2, ePlayActionAdd, -1},
                            {3, ePlayActionAddPlayNow, -1},
                            {4, ePlayActionAddNext, -1}};
    // The keys are 100 to 102 and the current entry is index 1, so setting 1 must start at key
    // 101. Setting 0 plays the same list with no start key, -1.
    CMediaInfoArray files = MakeKeyList(3);
    files.SetCurrent(1);
    for (const SCase& test : aCases) {
        SCOPED_TRACE(test.nSetting);
        m_services = CRecordingSendToServices();
        m_services.m_nDoubleClick = test.nSetting;
        EXPECT_EQ(RunPlayAction(m_services, files, -1, false, 1, -1), 1);
        ASSERT_EQ(m_services.m_aPlays.size(), 1u);
        const SSendToPlay& play = m_services.m_aPlays[0].play;
        if (test.nAction == ePlayActionPlay) {
            EXPECT_EQ(play.nInsertPosition, kInsertReplace);
            EXPECT_EQ(play.nStartKey, test.nStartKey);
        } else {
            EXPECT_NE(play.nInsertPosition, kInsertReplace);
        }
        EXPECT_TRUE(m_services.m_astrRemembered.empty()) << "double-clicks are not remembered";
    }

    // The properties setting plays nothing: it sends a command to the main frame and still returns
    // 1 as handled.
    m_services = CRecordingSendToServices();
    m_services.m_nDoubleClick = eDoubleClickProperties;
    EXPECT_EQ(RunPlayAction(m_services, files, -1, false, 1, -1), 1);
    EXPECT_EQ(m_services.m_aFrame, (std::vector<std::pair<int, intptr_t>>{{HVC_PROPERTIES, -1}}));
    EXPECT_TRUE(m_services.m_aPlays.empty());
}

TEST_F(SendToExecutorTest, TheLastDestinationComesBackFromThePreferences)
{
    // The preferences must be open before the destination is stored, and the executor installed
    // before the tools core is asked for it.
    ASSERT_TRUE(OpenPreferencesKey());
    InstallFileCommandExecutor();
    for (const char16_t* pszStored : {u"(1:1)(1:1)(2:12)(0:)(2:-1)", u"(1:2)(1:1)(2:12)(0:)(2:-1)"}) {
        SCOPED_TRACE(CWString(pszStored).ToUtf8());
        ASSERT_TRUE(g_PreferencesKey.WriteString(u"Send To MRU", pszStored));
        // A new tools core on each pass makes the stored text be read again, rather than giving
        // back the record made from the previous text.
        CHVPlayerAppToolsCore tools;
        CMRUSendToInfo* pLast = tools.GetMRUSendToInfo();
        ASSERT_NE(pLast, nullptr);
        // Character 3 of "(1:1)..." is the version digit. The first text must come back unchanged
        // and the second, with version 2, as an empty text.
        EXPECT_EQ(pLast->GetText(), CWString(pszStored[3] == u'1' ? pszStored : u"")) << "another version is dropped";
    }
    // The tool creator and the file list services are shared by the whole process, so they are
    // cleared here to keep them from reaching later tests.
    CHVToolsCore::SetToolCreator(EHVTool::MRUSendToInfo, {});
    SetFileListServices(nullptr);
    ClosePreferencesKey();
}

TEST_F(SendToExecutorTest, TheNameListsKeepTheirOrder)
{
    // Entries 1, 5 and 13 are empty but count as positions, so taking one out would shift every
    // index after it. One array serves all three calls, and its count falling from 15 to 9 shows
    // that a list replaces the old content. "Handheld Player" at index 3 agrees with kind 3 in the
    // text form.
    CWStringArray aNames;
    GetPlayActionNames(true, aNames, u"Playing Now");
    ASSERT_EQ(aNames.GetCount(), 15);
    EXPECT_EQ(aNames[0], CWString(u"Play All"));
    EXPECT_TRUE(aNames[1].IsEmpty());
    EXPECT_TRUE(aNames[5].IsEmpty());
    EXPECT_TRUE(aNames[13].IsEmpty());
    EXPECT_EQ(aNames[14], CWString(u"Remove from Playing Now"));
    GetSendToKindNames(aNames);
    EXPECT_EQ(aNames[3], CWString(u"Handheld Player"));
    GetPlaylistFileTypes(aNames);
    EXPECT_EQ(aNames.GetCount(), 9);
    EXPECT_EQ(aNames[8], CWString(u"cue"));
}

} // namespace
