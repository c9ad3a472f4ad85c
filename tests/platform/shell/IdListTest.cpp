#include "platform/shell/IdList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/shell/KnownFolders.h"
#include "platform/shell/ShellNamespace.h"
#include "platform/volumes/SimulatedVolumeProvider.h"
#include "support/HalvoraTest.h"

namespace {

class IdListTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // The test home is a mounted volume, so lists below it start at its location.
        SVolumeInfo volume;
        // Joining an empty name leaves a slash at the end, which the next line removes to get the
        // plain mount point.
        volume.m_strMountPoint = Home("");
        volume.m_strMountPoint.TrimRightSet(u"/");
        volume.m_strDevice = u"/dev/sim1";
        volume.m_strLabel = u"Test Volume";
        m_volumes.SetVolume(volume);
        std::filesystem::create_directories(HomePath() / "My Music/Abba");
        // The leading dot makes this folder hidden; the attribute and enumeration tests depend on
        // it.
        std::filesystem::create_directories(HomePath() / "My Music/.hidden");
        std::filesystem::create_directories(HomePath() / "empty");
        std::ofstream(HomePath() / "My Music/song.mp3") << "x";
    }

    CWString Home(const std::string& strBelow) const { return CWString::FromUtf8((HomePath() / strBelow).string()); }

    static CWString PathOf(PCIDLIST_ABSOLUTE pidl)
    {
        // The preset shows up in a comparison if the call reports success without writing a path.
        WCHAR szPath[MAX_PATH] = u"stale";
        return SHGetPathFromIDListW(pidl, szPath) ? CWString(szPath) : CWString(u"<none>");
    }

    CSimulatedVolumeProvider m_volumes;
    // Declared after m_volumes because it takes its address: it is built later and destroyed
    // first, so the provider outlives its use.
    CScopedVolumeProvider m_scopedVolumes{&m_volumes};
};

TEST_F(IdListTest, PathRoundTripsThroughTheList)
{
    CPidl sp(ILCreateFromPathW(Home("My Music/Abba").GetString()));
    ASSERT_TRUE(sp);
    EXPECT_EQ(Home("My Music/Abba"), PathOf(sp.get()));
    EXPECT_EQ(4, GetIdListCount(sp.get())) << "computer, the volume, \"My Music\", \"Abba\"";
    EXPECT_EQ(u"Abba", GetShellItemName(ILFindLastID(sp.get())));

    CPidl spRoot(ILCreateFromPathW(u"/"));
    EXPECT_EQ(u"/", PathOf(spRoot.get()));
    EXPECT_EQ(u"File System", GetShellDisplayName(spRoot.get()));

    // The detour through ".." is resolved while the list is made, so the path comes back in its
    // short form.
    CPidl spFile(ILCreateFromPathW(Home("My Music/../My Music/song.mp3").GetString()));
    EXPECT_EQ(Home("My Music/song.mp3"), PathOf(spFile.get()));
    // Only what exists gets a list; a missing path gives null and there is nothing to free.
    EXPECT_EQ(nullptr, ILCreateFromPathW(Home("missing").GetString()));
}

TEST_F(IdListTest, CombineParentAndEquality)
{
    CPidl spMusic(ILCreateFromPathW(Home("My Music").GetString()));
    CPidl spAbba(ILCreateFromPathW(Home("My Music/Abba").GetString()));
    // ILFindLastID points into spAbba's own list, so that list has to live through the call. The
    // combined list is a new one.
    CPidl spCombined(ILCombine(spMusic.get(), ILFindLastID(spAbba.get())));
    EXPECT_TRUE(ILIsEqual(spAbba.get(), spCombined.get()));
    // TRUE asks for the direct parent, FALSE accepts any ancestor.
    EXPECT_TRUE(ILIsParent(spMusic.get(), spAbba.get(), TRUE));
    EXPECT_FALSE(ILIsParent(spAbba.get(), spMusic.get(), FALSE));
    // Both lists carry one end mark, so the longer one differs by exactly the size of its last
    // item.
    EXPECT_EQ(ILGetSize(spMusic.get()) + ILFindLastID(spAbba.get())->mkid.cb, ILGetSize(spAbba.get()));

    CPidl spClone(ILClone(spAbba.get()));
    ASSERT_TRUE(ILRemoveLastID(spClone.get()));
    EXPECT_TRUE(ILIsEqual(spMusic.get(), spClone.get()));
    EXPECT_EQ(Home("My Music"), PathOf(spClone.get()));
    // Strips item after item until none is left. The empty list that remains stands for the
    // desktop.
    while (ILRemoveLastID(spClone.get())) {
    }
    EXPECT_TRUE(ILIsEmpty(spClone.get()));
    EXPECT_EQ(u"<none>", PathOf(spClone.get())) << "the desktop is virtual";
    EXPECT_FALSE(ILIsEqual(spMusic.get(), spAbba.get()));
}

TEST_F(IdListTest, VirtualFoldersHaveNoPath)
{
    PIDLIST_ABSOLUTE pidl = nullptr;
    ASSERT_EQ(S_OK, SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &pidl));
    // CPidl takes the list over, which leaves pidl free for the next call.
    CPidl spComputer(pidl);
    EXPECT_EQ(1, GetIdListCount(spComputer.get()));
    EXPECT_EQ(u"<none>", PathOf(spComputer.get()));
    EXPECT_EQ(u"Computer", GetShellDisplayName(spComputer.get()));
    ASSERT_EQ(S_OK, SHGetFolderLocation(nullptr, CSIDL_NETWORK, nullptr, 0, &pidl));
    CPidl spNetwork(pidl);
    EXPECT_EQ(u"<none>", PathOf(spNetwork.get()));
    EXPECT_FALSE(ILIsEqual(spComputer.get(), spNetwork.get()));

    CPidl spAbba(ILCreateFromPathW(Home("My Music/Abba").GetString()));
    CPidl spFirst(ILCloneFirst(spAbba.get()));
    EXPECT_TRUE(ILIsEqual(spComputer.get(), spFirst.get())) << "every path hangs below the computer";
}

TEST_F(IdListTest, DamagedListsAreRefused)
{
    // A record whose size covers less than its header, then one that claims a foreign kind.
    const BYTE kShort[] = {1, 0, 0, 0};
    // The list must be refused on its size field alone, before anything steps through it.
    EXPECT_EQ(u"<none>", PathOf(reinterpret_cast<PCIDLIST_ABSOLUTE>(kShort)));
    const BYTE kForeign[] = {6, 0, 0x1F, 0, 'a', 0, 0, 0};
    EXPECT_EQ(u"<none>", PathOf(reinterpret_cast<PCIDLIST_ABSOLUTE>(kForeign)));
    // A component that would climb out of its folder.
    CPidl sp(ILCreateFromPathW(Home("My Music").GetString()));
    // The temporary item lives until the end of the whole statement, long enough for ILCombine to
    // read it.
    CPidl spDots(ILCombine(sp.get(), MakeShellItemId(EShellItemKind::Component, kShellItemFolder, u"..").get()));
    EXPECT_EQ(u"<none>", PathOf(spDots.get()));
}

TEST_F(IdListTest, ParseDisplayNameFailsForMissingPaths)
{
    PIDLIST_ABSOLUTE pidl = nullptr;
    SFGAOF nAttributes = 0;
    EXPECT_EQ(kShellPathNotFound,
              SHParseDisplayName(Home("My Music/Nothing").GetString(), nullptr, &pidl, SFGAO_FOLDER, &nAttributes));
    // A failed parse has to leave null, so that a caller does not free or use a stale pointer.
    EXPECT_EQ(nullptr, pidl);
    ASSERT_EQ(S_OK, SHParseDisplayName(Home("My Music").GetString(), nullptr, &pidl,
                                       SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_HIDDEN, &nAttributes));
    ILFree(pidl);
    // Only attributes that were asked for and apply come back: My Music has subfolders but is not
    // hidden, so SFGAO_HIDDEN is missing.
    EXPECT_EQ(SFGAO_FOLDER | SFGAO_HASSUBFOLDER, nAttributes);
}

TEST_F(IdListTest, EnumerationListsFoldersInOrder)
{
    CPidl spMusic(ILCreateFromPathW(Home("My Music").GetString()));
    const CShellFolder desktop;
    std::unique_ptr<CShellFolder> spFolder;
    // The desktop is the root of the namespace, so a full list can be bound from it in one step.
    ASSERT_EQ(S_OK, desktop.BindToObject(spMusic.get(), spFolder));

    std::vector<CPidl> aChildren;
    ASSERT_EQ(S_OK, spFolder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, aChildren));
    ASSERT_EQ(2u, aChildren.size()) << "the hidden folder is left out";
    EXPECT_EQ(u"Abba", GetShellItemName(aChildren[0].get())) << "folders before files";
    EXPECT_EQ(u"song.mp3", GetShellItemName(aChildren[1].get()));
    // The order is in the low 16 bits of the HRESULT as a signed number. Without the cast a
    // negative order would look positive.
    EXPECT_GT(static_cast<short>(spFolder->CompareIDs(0, aChildren[1].get(), aChildren[0].get())), 0);

    // The flag lets hidden folders in. Files are left out, so song.mp3 does not appear, and
    // ".hidden" sorts before "Abba".
    const auto aEntries = EnumerateChildFolders(spMusic.get(), true);
    ASSERT_EQ(2u, aEntries.size());
    EXPECT_EQ(u".hidden", aEntries[0].m_strName);
    EXPECT_TRUE(aEntries[0].m_bHidden);
    EXPECT_EQ(u"Abba", aEntries[1].m_strName);
    EXPECT_FALSE(aEntries[1].m_bHasChildren);

    PIDLIST_ABSOLUTE pidl = nullptr;
    ASSERT_EQ(S_OK, SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &pidl));
    CPidl spComputer(pidl);
    // Below the computer come the root file system and the simulated volume, the latter under its
    // label.
    const auto aDrives = EnumerateChildFolders(spComputer.get(), false);
    ASSERT_EQ(2u, aDrives.size());
    EXPECT_EQ(u"File System", aDrives[0].m_strName);
    EXPECT_EQ(u"Test Volume", aDrives[1].m_strName);
    EXPECT_TRUE(aDrives[1].m_bHasChildren);

    const auto aRoots = GetShellRootFolders();
    // The number of places between the computer and the network may vary, so only the least count
    // and the fixed positions are checked.
    ASSERT_LE(3u, aRoots.size());
    EXPECT_EQ(u"Computer", aRoots.front().m_strName);
    EXPECT_EQ(Home("").Left(Home("").GetLength() - 1), GetPathFromIdList(aRoots[1].m_spIdList.get()))
        << "the home comes first among the places";
    EXPECT_EQ(u"Network", aRoots.back().m_strName);
}

} // namespace
