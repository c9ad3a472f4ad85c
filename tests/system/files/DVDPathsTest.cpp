// The DVD names: types, library entries, IFO names found without case, and the DVD folder of a
// file or an entry, with optical drives from a simulated volume layer.

#include <filesystem>
#include <fstream>

#include "platform/volumes/SimulatedVolumeProvider.h"
#include "support/HalvoraTest.h"
#include "system/files/DVDPaths.h"

namespace fs = std::filesystem;

namespace {

class DVDPathsTest : public CHalvoraTest {
protected:
    void Touch(const fs::path& file)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
    }
    static CWString Text(const fs::path& path) { return CWString::FromUtf8(path.string()); }
};

TEST(DVDPaths, TypesAndExtensions)
{
    const std::pair<const char16_t*, bool> kTypes[] = {{u"DVD", true},   {u"dvd", true}, {u"Dvd;7", true},
                                                       {u"dvdx", false}, {u"dv", false}, {u"dvd7", false},
                                                       {u"", false}};
    for (const auto& [pszType, bDVD] : kTypes)
        EXPECT_EQ(IsDVDPath(pszType), bDVD) << CWString(pszType).ToUtf8();
    EXPECT_TRUE(IsDVDFilename(u"/media/cdrom/VIDEO_TS.dvd;1"));
    EXPECT_FALSE(IsDVDFilename(u"/media/cdrom/VIDEO_TS/VTS_01_1.VOB"));
    EXPECT_TRUE(IsDVDFile(u"/media/cdrom/VIDEO_TS/VTS_01_1.VOB"));
    EXPECT_TRUE(IsDVDFileExtension(u"BUP"));
    EXPECT_FALSE(IsDVDFileExtension(u"mpg"));
    EXPECT_EQ(MakeDVDLibraryFilename(u"/media/cdrom/"), CWString(u"/media/cdrom/VIDEO_TS.dvd;1"));
    EXPECT_TRUE(MakeDVDLibraryFilename(u"").IsEmpty());
    EXPECT_TRUE(GetDVDPathFromFilename(u"").GetFolder().IsEmpty());
    EXPECT_TRUE(GetDVDPathFromFilename(u"/music/a.mp3").GetFolder().IsEmpty());
}

TEST_F(DVDPathsTest, IfoNamesAreFoundWithoutCaseAndOnlyWhenTheyExist)
{
    const fs::path videoTS = HomePath() / "Film" / "VIDEO_TS";
    Touch(videoTS / "VIDEO_TS.IFO");
    Touch(videoTS / "VTS_03_0.IFO");
    EXPECT_EQ(GetDVDIfoFilename(Text(videoTS), 0), Text(videoTS / "VIDEO_TS.IFO"));
    // Asked as "VTS_03_0.ifo", found as it stands on the case-sensitive file system.
    EXPECT_EQ(GetDVDIfoFilename(Text(videoTS) + u"/", 3), Text(videoTS / "VTS_03_0.IFO"));
    EXPECT_TRUE(GetDVDIfoFilename(Text(videoTS), 12).IsEmpty());
    EXPECT_TRUE(GetDVDIfoFilename(Text(videoTS), 100).IsEmpty());
    EXPECT_TRUE(GetDVDIfoFilename(u"", 0).IsEmpty());
}

TEST_F(DVDPathsTest, TheDVDFolderOfAFileOrAnEntry)
{
    const fs::path film = HomePath() / "Movies" / "Film";
    Touch(film / "VIDEO_TS" / "VIDEO_TS.IFO");
    Touch(film / "VIDEO_TS" / "VTS_01_1.VOB");
    const CWString strFolder = Text(film / "VIDEO_TS") + u"/";
    EXPECT_EQ(GetDVDPathFromFilename(Text(film / "VIDEO_TS" / "VTS_01_1.VOB")).GetFolder(), strFolder);
    // The path object keeps the folder and names the DVD's entry; a name of no DVD leaves none.
    CDVDPath path;
    ASSERT_TRUE(path.SetFromFile(Text(film / "VIDEO_TS" / "VTS_01_1.VOB")));
    EXPECT_EQ(path.GetPseudoPath(), strFolder + u"VIDEO_TS.dvd;1");
    EXPECT_FALSE(path.SetFromFile(Text(HomePath() / "Movies" / "clip.mpg")));
    EXPECT_TRUE(path.GetFolder().IsEmpty());
    EXPECT_TRUE(path.GetPseudoPath().IsEmpty());
    // An entry on a hard disk names a folder only when that folder holds the IFO itself.
    EXPECT_TRUE(GetDVDPathFromFilename(MakeDVDLibraryFilename(Text(film) + u"/")).GetFolder().IsEmpty());
    EXPECT_FALSE(HasVideoTSFolder(Text(film)));
    // ...and does when the entry's own folder holds the IFO.
    Touch(film / "VIDEO_TS.IFO");
    EXPECT_EQ(GetDVDPathFromFilename(MakeDVDLibraryFilename(Text(film) + u"/")).GetFolder(), Text(film) + u"/");

    // The same folder mounted as an optical drive's disc, with a lower-case folder name.
    const fs::path disc = HomePath() / "disc";
    Touch(disc / "video_ts" / "VIDEO_TS.IFO");
    CSimulatedVolumeProvider volumes;
    CScopedVolumeProvider scoped(&volumes);
    volumes.SetOpticalDisc(u"/dev/sr0", Text(disc), 7, u"FILM");
    EXPECT_TRUE(HasVideoTSFolder(u"/dev/sr0"));
    EXPECT_TRUE(HasVideoTSFolder(Text(disc)));
    EXPECT_EQ(GetDVDPathFromFilename(MakeDVDLibraryFilename(Text(disc) + u"/")).GetFolder(),
              Text(disc / "video_ts") + u"/");
    CWString strOut;
    EXPECT_TRUE(GetDVDFolderOfDrive(strOut, u"/dev/sr0"));
    volumes.EjectDisc(u"/dev/sr0");
    EXPECT_FALSE(HasVideoTSFolder(u"/dev/sr0"));
    EXPECT_FALSE(GetDVDFolderOfDrive(strOut, u"/dev/sr0"));
    EXPECT_TRUE(strOut.IsEmpty());
}

} // namespace
