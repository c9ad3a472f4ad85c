/*
 * Checks the shared memory blocks through which other programs learn what is playing: one block
 * per zone, named by process id and zone index, and one process block that mirrors the current
 * zone. Tests play a file, call Update on the zone's state to publish it, and read the block back
 * by name as an outside reader would. Child processes prove that the bytes and the ownership rules
 * hold across process borders.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "app/core/HVCore.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/storage/MediaFile.h"
#include "playback/zones/NowPlayingSharedMemory.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "support/ChildProcess.h"
#include "ZonesTestSupport.h"

namespace {

class NowPlayingSharedMemoryTest : public CZonesTest {
protected:
    void SetUp() override
    {
        CZonesTest::SetUp();
        MakeZones(2);
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a failed
    // read the test goes on with the block as it stands.
    static SNowPlayingBlock ReadZoneBlock(int nZone)
    {
        SNowPlayingBlock block{};
        EXPECT_TRUE(ReadNowPlayingBlock(GetZoneNowPlayingBlockName(int(getpid()), nZone), block));
        return block;
    }

    static SNowPlayingBlock ReadProcessBlock()
    {
        SNowPlayingBlock block{};
        EXPECT_TRUE(ReadNowPlayingBlock(kProcessNowPlayingBlockName, block));
        return block;
    }
};

// The layout read back in a second process, as a plug-in would: each field that differs sets
// one bit of the exit code.
int NowPlayingCheckInChild(int nParentPid, int nZone, const std::u16string& strName, int nPosition, int nCount,
                           int nKey, int nCounter)
{
    SNowPlayingBlock block{};
    // Returns at once, since the comparisons below mean nothing without a block. Bit 1 is kept for
    // this case.
    if (!ReadNowPlayingBlock(GetZoneNowPlayingBlockName(nParentPid, nZone), block))
        return 1;
    // The numbers are read at fixed byte offsets, not through the struct's members. Reader and
    // writer here share one header, so a moved member would go unnoticed if it were read by name.
    // An exit code of 20, for example, is 4 + 16: position and key both differ.
    const auto* pBytes = reinterpret_cast<const uint8_t*>(&block);
    int nResult = 0;
    if (std::u16string(block.fileName) != strName)
        nResult |= 2;
    if (*reinterpret_cast<const int32_t*>(pBytes + 524) != nPosition)
        nResult |= 4;
    if (*reinterpret_cast<const int32_t*>(pBytes + 528) != nCount)
        nResult |= 8;
    if (*reinterpret_cast<const int32_t*>(pBytes + 556) != nKey)
        nResult |= 16;
    if (*reinterpret_cast<const int32_t*>(pBytes + 552) != nCounter)
        nResult |= 32;
    if (*reinterpret_cast<const uint32_t*>(pBytes + 520) != 0)
        nResult |= 64;
    // All the bits together make 126, which fits into the 8 bits of an exit status.
    return nResult;
}

TEST_F(NowPlayingSharedMemoryTest, ASecondProcessReadsZoneOnesBlockWithItsLayout)
{
    // Taken in the parent, because getpid in the child would give another id and so the name of
    // another block.
    const int nPid = int(getpid());
    // Nothing played yet: the block of a new zone reads empty with key -1.
    EXPECT_EQ(0, RunInChildProcess([&] { return NowPlayingCheckInChild(nPid, 1, u"", 0, 0, -1, 0); }));
    // An update with nothing playing still counts as a write: the counter goes from 0 to 1 and the
    // other values stay.
    Zone(1).GetNowPlaying().Update(true, false, false);
    EXPECT_EQ(0, RunInChildProcess([&] { return NowPlayingCheckInChild(nPid, 1, u"", 0, 0, -1, 1); }));

    SetPlaylist({u"/m/a.wav", u"/m/b.wav", u"/m/c.wav"}, 0, 1);
    // Index 1 is published as position 2, because the block counts positions from 1.
    ASSERT_EQ(1, Zone(1).PlayIndex(1));
    Zone(1).GetNowPlaying().Update(true, false, false);
    const int nKey = Playlist(1).GetList().GetKeyAt(1);
    const int nCounter = Zone(1).GetNowPlaying().changeCounter;
    EXPECT_EQ(0, RunInChildProcess([&] { return NowPlayingCheckInChild(nPid, 1, u"/m/b.wav", 2, 3, nKey, nCounter); }));
    // Zone 0's block is a block of its own.
    EXPECT_EQ(-1, ReadZoneBlock(0).fileKey);
}

TEST_F(NowPlayingSharedMemoryTest, PathsAreCutAndDurationsKeepTheirWholeSeconds)
{
    struct SCase {
        int nPathLength;
        const char16_t* szDuration;
        int nExpectedLength;
        int nExpectedDuration;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {300, u"245.9", 259, 245, "a long path keeps 259 units and its NUL"},
        {259, u"12", 259, 12, "a path of 259 units fits"},
        {20, u"n/a", 20, 0, "a duration without digits is 0"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The slash is one of the nPathLength units, so the filler is one shorter.
        const std::u16string strPath = u"/" + std::u16string(size_t(c.nPathLength - 1), u'x');
        SetPlaylist({strPath.c_str()}, 0, 0);
        CMediaFile* pRecord = Playlist(0).GetList().GetFileAt(0);
        // The fake engine reports a duration of 0, so the 245 expected in the first case has to
        // come from this field.
        pRecord->SetString(u"Duration", c.szDuration, false);
        ASSERT_EQ(1, Zone(0).PlayIndex(0));
        Zone(0).GetNowPlaying().Update(true, false, false);
        const SNowPlayingBlock block = ReadZoneBlock(0);
        EXPECT_EQ(strPath.substr(0, size_t(c.nExpectedLength)), std::u16string(block.fileName));
        // The last unit must be NUL even for a cut path, or a reader would run on into the fields
        // behind it.
        EXPECT_EQ(u'\0', block.fileName[kNowPlayingPathUnits - 1]);
        EXPECT_EQ(c.nExpectedDuration, block.durationSeconds);
        EXPECT_EQ(pRecord->GetKey(), block.fileKey);
        Zone(0).Stop(1);
    }
}

TEST_F(NowPlayingSharedMemoryTest, ATimerWriteUpdatesOnlyThePlayingValues)
{
    SetPlaylist({u"/m/a.wav", u"/m/b.wav"}, 0, 0);
    ASSERT_EQ(1, Zone(0).PlayIndex(0));
    CNowPlayingState& state = Zone(0).GetNowPlaying();
    state.Update(true, false, false);
    CNowPlayingEntry& audible = state.entries.front();
    // The values go straight into the front entry, the one the user hears. No Update follows
    // before the write, as it would read the position from the fake engine again.
    audible.positionMs = 61999;
    audible.bitrate = 320;
    audible.channels = 2;
    audible.sampleRate = 44100;
    // The list changes without a full write: the partial write keeps the old count.
    Playlist(0).GetList().Append(AddAudio(u"/m/c.wav")->GetKey());
    ASSERT_TRUE(WriteSharedMemory(state, false, Zone(0).GetSharedMemory()));
    const SNowPlayingBlock block = ReadZoneBlock(0);
    // 61999 ms is 61 whole seconds; the rest is dropped, not rounded.
    EXPECT_EQ(61, block.positionSeconds);
    EXPECT_EQ(320, block.bitRate);
    EXPECT_EQ(2, block.channels);
    EXPECT_EQ(44100, block.sampleRate);
    EXPECT_EQ(2, block.playlistCount);
    EXPECT_EQ(u"/m/a.wav", std::u16string(block.fileName));
    // Without a block the write reports failure instead of using the null pointer.
    EXPECT_FALSE(WriteSharedMemory(state, true, nullptr));
}

TEST_F(NowPlayingSharedMemoryTest, TheProcessBlockFollowsTheCurrentZone)
{
    SetPlaylist({u"/m/a.wav"}, 0, 0);
    SetPlaylist({u"/m/b.wav", u"/m/c.wav"}, 1, 1);
    ASSERT_EQ(1, Zone(0).PlayIndex(0));
    ASSERT_EQ(1, Zone(1).PlayIndex(1));
    Zone(0).GetNowPlaying().Update(true, false, false);
    // Zone 1 publishes last, so the check below would find its file if the latest writer won.
    Zone(1).GetNowPlaying().Update(true, false, false);
    EXPECT_EQ(u"/m/a.wav", std::u16string(ReadProcessBlock().fileName)) << "zone 1 is not current";

    ASSERT_TRUE(PlayerCore().SetCurrentZone(1));
    // No Update comes between the switch and this read: changing the current zone has to rewrite
    // the process block by itself.
    const SNowPlayingBlock block = ReadProcessBlock();
    EXPECT_EQ(u"/m/c.wav", std::u16string(block.fileName));
    EXPECT_EQ(2, block.playlistPosition);
    EXPECT_EQ(2, block.playlistCount);
}

TEST_F(NowPlayingSharedMemoryTest, ARenumberedZonePublishesUnderItsNewIndex)
{
    ASSERT_TRUE(PlayerCore().AddZone(true));
    SetPlaylist({u"/m/third.wav"}, 0, 2);
    ASSERT_EQ(1, Zone(2).PlayIndex(0));
    Zone(2).GetNowPlaying().Update(true, false, false);

    // Zone 2 moves down to index 1. Its block must be found under the new name without another
    // Update, since readers build the name from the index.
    ASSERT_TRUE(PlayerCore().RemoveZone(1));
    EXPECT_EQ(u"/m/third.wav", std::u16string(ReadZoneBlock(1).fileName));
    // A zone added now gets a block of its own, not the moved zone's.
    ASSERT_TRUE(PlayerCore().AddZone(true));
    // Index 2 is free again after the removal; key -1 shows that the new zone did not inherit the
    // old contents.
    EXPECT_EQ(-1, ReadZoneBlock(2).fileKey);
    EXPECT_EQ(u"/m/third.wav", std::u16string(ReadZoneBlock(1).fileName));
}

TEST_F(NowPlayingSharedMemoryTest, ASecondInstanceNeverWritesOverTheOwnersProcessBlock)
{
    SetPlaylist({u"/m/a.wav"}, 0, 0);
    ASSERT_EQ(1, Zone(0).PlayIndex(0));
    Zone(0).GetNowPlaying().Update(true, false, false);
    ASSERT_NE(nullptr, PlayerCore().GetProcessSharedMemory());

    // Another instance of the program, in its own process, with its own playing zone.
    const int nChild = RunInChildProcess([] {
        // Asks for ownership in both ways, so the exit code is 0 only if both are refused.
        CProcessNowPlayingBlock other;
        return other.IsOwner() || other.GetOwnedBlock() != nullptr ? 1 : 0;
    });
    EXPECT_EQ(0, nChild);
    CProcessNowPlayingBlock second;
    // Ownership is also refused within the same process while the core holds the block.
    EXPECT_EQ(nullptr, second.GetOwnedBlock());
    EXPECT_EQ(u"/m/a.wav", std::u16string(ReadProcessBlock().fileName));

    // When the owner ends, the next instance takes over with a fresh block.
    DestroyHVCore();
    bool bNewOwner = false;
    // The object that was refused above is asked again, which shows that GetOwnedBlock retries on
    // a later call instead of keeping its first result.
    CSharedMemory* pBlock = second.GetOwnedBlock(&bNewOwner);
    ASSERT_NE(nullptr, pBlock);
    EXPECT_TRUE(bNewOwner);
    EXPECT_EQ(-1, pBlock->GetBlock()->fileKey);
    EXPECT_EQ(u"", std::u16string(ReadProcessBlock().fileName));
}

} // namespace
