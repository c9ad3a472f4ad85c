// The other commands: codes of no block answer 0, the owned parameters are freed whatever
// happens (the sanitizer build sees a leak), the drive scan takes only volume records of the
// frame's flags, and the library's write query.

#include "ui/main/commands/OtherCommandHandler.h"
#include "system/tools/ProductInfo.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "app/frame/DeviceWatcher.h"
#include "app/frame/MainFrame.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/window/Keyboard.h"
#include "playback/zones/PlayRequest.h"
#include "support/HalvoraTest.h"
#include "system/associations/FileAssociations.h"
#include "system/commands/HVCommand.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Skinning.h"
#include "ui/main/commands/GeneralCommandHandler.h"
#include "ui/main/viewinfo/StartViewInfo.h"
#include "ui/skins/engine/StandardSkin.h"

namespace {

// Runs the frame's handler for the remaining commands against a player core and a library in a new
// folder, with no main frame. A test passes a code and a parameter to HandleCommand, where 1 means
// handled, 0 lets the command go on, and a negative code asks whether its command is available.
// Message boxes, television and the podcast purge are replaced by callbacks. These are kept
// outside the fixture and capture locals of the test, so each test that sets one takes it out
// again before it ends.
class OtherCommandHandlerTest : public CHalvoraTest {
protected:
    // The preferences are opened first, then the core is created, and only then can its database
    // core load the library. If an ASSERT fails here, the test body is skipped but TearDown still
    // runs.
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        g_pCore.Reset(new CHVPlayerAppCore);
        ASSERT_TRUE(g_pCore->Create());
        const std::filesystem::path pathLibrary = HomePath() / "Library";
        std::filesystem::create_directories(pathLibrary);
        ASSERT_EQ(eLibraryLoaded, g_pCore->GetDBCore()->LoadLibrary(
                                      u"Main", CWString::FromUtf8(pathLibrary.string() + "/"), false, -1));
    }
    void TearDown() override
    {
        // The core goes while the preferences are still open, the reverse of SetUp.
        DestroyHVCore();
        ResetFactoryMakers();
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }
    // The record is made with new and handed over as a bare number: the handler must delete it,
    // also when it refuses the record. Its size field is that of DEV_BROADCAST_VOLUME alone,
    // though the event follows.
    static intptr_t Record(WORD nFlags, DWORD nEvent)
    {
        auto* pRecord = new SDrivesChangedRecord{sizeof(DEV_BROADCAST_VOLUME), DBT_DEVTYP_VOLUME, 0, 1, nFlags, nEvent};
        return reinterpret_cast<intptr_t>(pRecord);
    }
    CMainFrameOtherHelper m_handler;
};

TEST_F(OtherCommandHandlerTest, CodesOfNoBlockGoOnAndTheLibraryIsWritable)
{
    for (int nCode : {26020, 30003, 30010, 25999, 35000})
        EXPECT_EQ(0, m_handler.HandleCommand(nCode, 0)) << nCode;
    // 30014, the frame's activation notice, gives the focus back only to an active frame (it
    // never brings the frame forward, which would close a menu as it opens); without a frame
    // it does nothing, and it is handled.
    EXPECT_EQ(1, m_handler.HandleCommand(HVC_FOCUS_MAIN_FRAME, 0));
    // The answer itself carries the result here: 1 says that the library loaded in SetUp can be
    // written.
    EXPECT_EQ(1, m_handler.HandleCommand(kQueryLibraryWritable, 0));
}

TEST_F(OtherCommandHandlerTest, ViewOptionsRunTheDialogOnlyOnceStartUpPutIt)
{
    EXPECT_EQ(0, m_handler.HandleCommand(25001, 0)) << "without the dialog the command goes on to the windows";
    int nRuns = 0;
    // The runner returns 2, yet the command answers 1: the dialog's own result is not passed on.
    SetViewOptionsRunner([&nRuns] { return ++nRuns, 2; });
    EXPECT_EQ(1, m_handler.HandleCommand(25001, 0));
    EXPECT_EQ(1, nRuns);
    // The runner is still set here, so it is the missing view that makes the query answer 0.
    EXPECT_EQ(0, m_handler.HandleCommand(-25001, 0)) << "no current view: the windows answer";
    SetViewOptionsRunner(nullptr);
}

TEST_F(OtherCommandHandlerTest, OwnedParametersAreFreedWithOrWithoutAViewTabOrZone)
{
    // The handler takes over what the parameter points to, so the test never deletes it, and a
    // null parameter is handled as well.
    EXPECT_EQ(1, m_handler.HandleCommand(HVC_SHOW_VIEW_INFO, reinterpret_cast<intptr_t>(new CHVStartViewInfo)));
    EXPECT_EQ(1, m_handler.HandleCommand(HVC_SHOW_VIEW_INFO, 0));
    CMediaInfoArray files(GetHVDB());
    EXPECT_EQ(1, m_handler.HandleCommand(HVC_PLAY_FILE_LIST, reinterpret_cast<intptr_t>(new CPlayRequest(files, 0))));
    // A playlist that is gone and one that exists: neither needs a zone to be handled.
    EXPECT_EQ(1, m_handler.HandleCommand(HVC_PLAY_PLAYLIST, 4711));
    const int nPlaylist = GetHVDB()->GetPLDB()->CreatePlaylistByPath(u"Mix", 0, 0, true, false, nullptr, 0, false);
    EXPECT_EQ(1, m_handler.HandleCommand(HVC_PLAY_PLAYLIST, nPlaylist));
    EXPECT_EQ(1, m_handler.HandleCommand(HVC_CLEAR_PLAYING_NOW, 1));
}

TEST_F(OtherCommandHandlerTest, TheDriveScanTakesVolumeRecordsOfThePlainOrMediaFlag)
{
    EXPECT_EQ(1, m_handler.HandleCommand(kFrameDrivesChangedCommand, Record(0, DBT_DEVICEARRIVAL)));
    EXPECT_EQ(1, m_handler.HandleCommand(kFrameDrivesChangedCommand, Record(DBTF_MEDIA, DBT_DEVICEREMOVECOMPLETE)));
    // 0x2 is the network flag of Windows; such a record answers 0 like a missing one, but still
    // has to be freed.
    EXPECT_EQ(0, m_handler.HandleCommand(kFrameDrivesChangedCommand, Record(0x2, DBT_DEVICEARRIVAL)));
    EXPECT_EQ(0, m_handler.HandleCommand(kFrameDrivesChangedCommand, 0));
}

TEST_F(OtherCommandHandlerTest, PlayTelevisionGoesToTheTelevisionsHandler)
{
    int nShown = 0;
    SetMessageBoxResponder([&nShown](const SMessageBoxRequest&) {
        ++nShown;
        return SMessageBoxAnswer{};
    });
    bool bPlays = true;
    // The callback reads bPlays at the time of the call, so flipping the variable below is enough
    // to play out the failure.
    SetPlayTelevisionHandler([&bPlays] { return bPlays; });
    EXPECT_EQ(1, m_handler.HandleCommand(-HVC_PLAY_TV, 0)) << "offered once television is there";
    EXPECT_EQ(1, m_handler.HandleCommand(HVC_PLAY_TV, 0));
    EXPECT_EQ(0, nShown) << "a channel plays: nothing to tell";
    bPlays = false;
    EXPECT_EQ(1, m_handler.HandleCommand(HVC_PLAY_TV, 0));
    EXPECT_EQ(1, nShown) << "no channel played: the user is told";
    SetPlayTelevisionHandler(nullptr);
    SetMessageBoxResponder(nullptr);
}

TEST_F(OtherCommandHandlerTest, CommandsOfMissingToolsSaySoAndJobsWithoutTheirEnginesEndQuietly)
{
    std::vector<std::string> astrShown;
    SetMessageBoxResponder([&astrShown](const SMessageBoxRequest& request) {
        astrShown.push_back(CWString(request.m_strText).ToUtf8());
        return SMessageBoxAnswer{};
    });
    // Relies on no television handler being set, which is why the test before clears its own.
    // Three commands report through a box, in this order, and the greyed query adds none.
    EXPECT_EQ(1, m_handler.HandleCommand(HVC_TUNE_TV, 0));
    // The drive name is an owned string: the handler has to free it after building the text.
    EXPECT_EQ(1, m_handler.HandleCommand(HVC_DISC_VOLUME_ERROR, reinterpret_cast<intptr_t>(new CWString(u"/dev/sr0"))));
    EXPECT_EQ(1, m_handler.HandleCommand(HVC_PLAY_TV, 0));
    EXPECT_EQ(kHVQueryDisabled, m_handler.HandleCommand(-HVC_PLAY_TV, 0)) << "no television source: offered greyed";
    // Must be an ASSERT, since the lines below index three entries.
    ASSERT_EQ(3u, astrShown.size());
    EXPECT_EQ("This tool is not available in this version.", astrShown[0]);
    EXPECT_EQ(GetProductDisplayName().ToUtf8() +
                  " has detected a new CD in drive /dev/sr0 but can't get the correct volume information.\r\n"
                  "Please try ejecting and reinserting the CD.",
              astrShown[1]);
    EXPECT_NE(std::string::npos, astrShown[2].find("found no TV channels to play")) << astrShown[2];
    for (int nCode :
         {HVC_REENUM_PORTABLE_DEVICES, HVC_PODCAST_PURGE, HVC_PODCAST_PURGE_FORCED, HVC_AUDIOBOOK_ACTIVATION,
          -HVC_AUDIOBOOK_ACTIVATION, HVC_RELOAD_VIEWS, HVC_TOOLBARS_CHANGED, kFrameRestoreWindowCommand})
        EXPECT_EQ(1, m_handler.HandleCommand(nCode, 0)) << nCode;
    EXPECT_EQ(3u, astrShown.size());
    SetMessageBoxResponder(nullptr);
}

TEST_F(OtherCommandHandlerTest, ThePodcastPurgeRunsThroughTheEnginesPurgeForcedOrNot)
{
    std::vector<bool> abForced;
    SetPodcastPurgeRunner([&](bool bForced) { abForced.push_back(bForced); });
    EXPECT_EQ(1, m_handler.HandleCommand(HVC_PODCAST_PURGE, 0));
    EXPECT_EQ(1, m_handler.HandleCommand(HVC_PODCAST_PURGE_FORCED, 0));
    SetPodcastPurgeRunner({});
    // With the runner taken out the command is still handled, and the list below shows that
    // nothing was run.
    EXPECT_EQ(1, m_handler.HandleCommand(HVC_PODCAST_PURGE, 0));
    EXPECT_EQ((std::vector<bool>{false, true}), abForced);
}

TEST_F(OtherCommandHandlerTest, AStatusTextTravelsByHandleAndFileTypesAreReadAgain)
{
    // A number from a key binding names no text: nothing is shown and nothing is read.
    EXPECT_EQ(1, m_handler.HandleCommand(HVC_SHOW_TEXT, 0x1234));
    const auto spTable = GetFileAssociationTable();
    EXPECT_EQ(1, m_handler.HandleCommand(HVC_FILE_TYPES_CHANGED, 0));
    EXPECT_NE(spTable, GetFileAssociationTable()) << "the table is loaded again after the change";
}

TEST_F(OtherCommandHandlerTest, ApplySkinReloadsASkinOfTheSameFamilyAndLeavesAnotherFamilyToTheNextStart)
{
    std::vector<std::string> astrBoxes;
    SetMessageBoxResponder([&astrBoxes](const SMessageBoxRequest& request) {
        astrBoxes.push_back(CWString(request.m_strText).ToUtf8());
        return SMessageBoxAnswer{};
    });
    ASSERT_TRUE(InstallStandardSkin(u"Default"));
    const CVXSkinning* pFirst = GetSkinning(false);
    // This item is used again after the reload: the replaced skin has to stay alive, or the call
    // through this pointer further down would read freed memory.
    const CVXSkinItem* pOldItem = pFirst->GetItem(u"List", u"Lasso");
    ASSERT_NE(nullptr, pOldItem);
    EXPECT_EQ(1, m_handler.HandleCommand(HVC_APPLY_SKIN, 0));
    EXPECT_NE(pFirst, GetSkinning(false)) << "the skin was read again";
    EXPECT_EQ(u"Default", GetSkinning(false)->GetThemeName());
    EXPECT_EQ(1, pOldItem->GetStateCount()) << "a window may still hold the replaced skin's items";
    EXPECT_TRUE(astrBoxes.empty());

    const CVXSkinning* pSecond = GetSkinning(false);
    // The new setting names a skin of another family, so the same command now leaves the loaded
    // skin alone and tells the user.
    ASSERT_TRUE(g_PreferencesKey.WriteString(u"Standard View Skin", StandardSkinFolder(u"Orvelle Slate")));
    EXPECT_EQ(1, m_handler.HandleCommand(HVC_APPLY_SKIN, 0));
    EXPECT_EQ(pSecond, GetSkinning(false)) << "a skin of another family waits for the next start";
    EXPECT_EQ(std::vector<std::string>{"The skin is used from the next start of the program."}, astrBoxes);
    RemoveStandardSkin();
    SetMessageBoxResponder(nullptr);
}

TEST_F(OtherCommandHandlerTest, TheKeyCommandsPressAKeyAndLeaveOtherCodesToTheWindows)
{
    CKeyCommandHelper keys;
    EXPECT_EQ(0, keys.HandleCommand(27002, 0));
    // 0x100 | VK_NEXT is 0x122; its low byte 0x22 is the Page Down key, and the higher bit is
    // ignored.
    EXPECT_EQ(1, keys.HandleCommand(HVC_PRESS_KEY, 0x100 | VK_NEXT)) << "only the low byte names the key";
}

} // namespace

// The word before a missing part goes with it: an empty album drops "from" and an empty artist
// drops "by", so no empty quotes are left.
TEST(OtherCommandTextsTest, ListeningToLeavesOutAnEmptyAlbumOrArtist)
{
    const struct {
        const char16_t* pszAlbum;
        const char16_t* pszArtist;
        const char16_t* pszExpected;
    } kCases[] = {
        {u"Blue", u"Joni", u"Listening to: 'River' from 'Blue' by 'Joni' on Halvora"},
        {u"", u"Joni", u"Listening to: 'River' by 'Joni' on Halvora"},
        {u"Blue", u"", u"Listening to: 'River' from 'Blue' on Halvora"},
        {u"", u"", u"Listening to: 'River' on Halvora"},
    };
    for (const auto& test : kCases)
        EXPECT_EQ(CWString(test.pszExpected), FormatListeningTo(u"River", test.pszAlbum, test.pszArtist, u"Halvora"));
}

// The known numbers have gaps: 3 lies between the named 2 and 6 and still gives an empty name, so
// a range check alone would not do.
TEST(OtherCommandTextsTest, OnlyKnownNumbersNameAnOutsideProgram)
{
    EXPECT_EQ(CWString(u"VO Vozover"), ExternalTargetName(0));
    EXPECT_EQ(CWString(u"Default Editor"), ExternalTargetName(2));
    EXPECT_EQ(CWString(u"Local Web Gallery..."), ExternalTargetName(6));
    for (intptr_t nParam : {-1, 3, 7, 1000})
        EXPECT_TRUE(ExternalTargetName(nParam).IsEmpty()) << nParam;
}

// 3 is one of the numbers without a name. Both commands answer 1, so having nothing to do still
// counts as handled and the code does not go on to the windows.
TEST_F(OtherCommandHandlerTest, SendToAnUnknownProgramAndListeningToWithoutAFileDoNothing)
{
    int nBoxes = 0;
    SetMessageBoxResponder([&nBoxes](const SMessageBoxRequest&) {
        ++nBoxes;
        return SMessageBoxAnswer();
    });
    EXPECT_EQ(1, m_handler.HandleCommand(HVC_SEND_TO_EXTERNAL, 3));
    EXPECT_EQ(1, m_handler.HandleCommand(HVC_COPY_LISTENING_TO, 0));
    EXPECT_EQ(0, nBoxes);
    SetMessageBoxResponder(nullptr);
}
