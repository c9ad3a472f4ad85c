// File pictures: where new cover art goes, how a file finds a picture beside it, the
// thumbnail source, the pictures handed out as files and the picture step of reading a file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "core/NumberText.h"
#include "library/media/FileImageHelper.h"
#include "library/media/ThumbnailCacheInfo.h"
#include "library/media/ThumbnailsDatabase.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/LibraryTest.h"
#include "PictureFiles.h"
#include "system/files/PathText.h"
#include "system/folders/Folders.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/AnalyzerHelper.h"
#include "system/tools/ToolsModule.h"

namespace {

constexpr uint32_t kPerFileFlags = 0x13001f;

// The tag analyzer's stand-in: one entry whose embedded picture (when set) is handed out as a
// fresh copy, and whose picture operation records what it was given.
struct SFakeTags {
    // Left empty, it stands for a file with no embedded picture.
    CWString m_strEmbedded; // the embedded picture's bytes come from this file
    std::vector<CWString> m_aGivenPictures;
    std::vector<bool> m_aGivenExisted; // whether each given file existed when given
    std::vector<CWString> m_aExtracted;
    int m_nExtractCount = 0;
};

// Keeps no state of its own beyond the file name: everything goes to the SFakeTags it refers to,
// so the test can still read it after the helper has dropped the info object.
class CFakeInfo : public CAnalyzerInfo {
public:
    CFakeInfo(SFakeTags& tags, const CWString& strFileName) : m_tags(tags), m_strFileName(strFileName) {}
    CWString GetFileName() const override { return m_strFileName; }
    CWString GetInfoString(const CWString&) const override { return CWString(); }
    void SetInfoString(const CWString&, const CWString&) override {}
    CWString ExtractPictureToFile() override
    {
        if (m_tags.m_strEmbedded.IsEmpty())
            return CWString();
        // The counter gives every extraction its own name, such as hv-embedded-1-<pid>.jpg and
        // then hv-embedded-2-<pid>.jpg, so the tests can tell which call made which copy. The
        // process id keeps test programs running side by side from sharing a file.
        const CWString strOut = CWString::FromUtf8(
            (std::filesystem::temp_directory_path() /
             ("hv-embedded-" + std::to_string(++m_tags.m_nExtractCount) + "-" + std::to_string(::getpid()) + ".jpg"))
                .string());
        std::filesystem::copy_file(m_tags.m_strEmbedded.ToUtf8(), strOut.ToUtf8(),
                                   std::filesystem::copy_options::overwrite_existing);
        // Recorded so that tests can check whether a copy was deleted after use, and so that
        // TearDown can remove those still there.
        m_tags.m_aExtracted.push_back(strOut);
        return strOut;
    }
    bool SetPicture(const CWString& strPicturePath) override
    {
        m_tags.m_aGivenPictures.push_back(strPicturePath);
        // Looked up now, not by the test later: a picture taken out of a file is deleted once the
        // writer has had it, so afterwards its existence can no longer be proved.
        m_tags.m_aGivenExisted.push_back(strPicturePath.IsNotEmpty() && PathExists(strPicturePath));
        return true;
    }

private:
    SFakeTags& m_tags;
    CWString m_strFileName;
};

// Offers one entry for whatever file it is opened on and hands out a new CFakeInfo per request.
// All of them share the same SFakeTags, so what different analyzers did ends up in one record, in
// call order.
class CFakeAnalyzer : public CTagAnalyzer {
public:
    CFakeAnalyzer(SFakeTags& tags, const CWString& strFileName) : m_tags(tags), m_strFileName(strFileName) {}
    int GetEntryCount() const override { return 1; }
    std::unique_ptr<CAnalyzerInfo> GetInfo(int nEntry) override
    {
        return nEntry == 0 ? std::make_unique<CFakeInfo>(m_tags, m_strFileName) : nullptr;
    }
    bool SaveInfo(CAnalyzerInfo&) override { return true; }

private:
    SFakeTags& m_tags;
    CWString m_strFileName;
};

// Gives the tests a library with the fields the picture code reads, a helper working on it, and
// paths below the test's home folder. Pictures are real files on disk, while media files are
// mostly records alone. Tests that need embedded pictures call InstallFakeTags first; the others
// run without the fake analyzer.
class FileImageHelperTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        CToolsModule::ResetForTests();
        AddField(u"Filename", TypePath, kPerFileFlags);
        AddField(u"Name");
        AddField(u"Artist");
        AddField(u"Album");
        AddField(u"Media Type", TypeString, kPerFileFlags);
        AddField(u"File Type", TypeString, kPerFileFlags);
        AddField(u"Image File", TypeImageFile, kPerFileFlags);
        // The skip leaves SetUp before the helper is made. The test body is then not run, but
        // TearDown still is, so TearDown has to cope with an empty m_spHelper.
        if (!CreateVXImage())
            GTEST_SKIP() << "the tools module (image objects) is not available";
        m_spHelper = std::make_unique<CFileImageHelper>(&Db());
    }

    void TearDown() override
    {
        // The installed factory captures this fixture and hands out references to m_tags, so it
        // must go before the fixture does.
        SetTagAnalyzerFactory(nullptr);
        // Many of these copies are already gone, deleted by the code under test. Removing a
        // missing file is no error for std::filesystem::remove, so the whole list can be walked.
        for (const CWString& strExtracted : m_tags.m_aExtracted)
            std::filesystem::remove(strExtracted.ToUtf8());
        // The helper was built on a pointer to the database, so it is released before the base
        // class's TearDown runs.
        m_spHelper.reset();
        CToolsModule::ResetForTests();
        CloseSettingsRegistry();
        CLibraryTest::TearDown();
    }

    CFileImageHelper& Helper() { return *m_spHelper; }

    // A path in the test's home folder.
    CWString Home(const char* pszRelative) const { return CWString::FromUtf8((HomePath() / pszRelative).string()); }
    // The expected place of a picture that is not stored beside its media file.
    CWString CoverArt(const CWString& strName) const { return LibraryFolder() + u"Cover Art/" + strName; }

    // Makes the record only and writes no media file. Tests that need a real one, such as a photo
    // to be exported, create it themselves. The name is "Clip" unless the test sets another, and
    // "File Type" is the path's extension, "mp3" for "01.mp3".
    CMediaFile* AddMedia(const CWString& strPath, const CWString& strMediaType, const CWString& strArtist = CWString(),
                         const CWString& strAlbum = CWString())
    {
        CMediaFile* pFile = AddRecord();
        pFile->SetString(u"Filename", strPath, false);
        pFile->SetString(u"Media Type", strMediaType, false);
        pFile->SetString(u"File Type", GetExtension(strPath), false);
        pFile->SetString(u"Artist", strArtist, false);
        pFile->SetString(u"Album", strAlbum, false);
        pFile->SetString(u"Name", u"Clip", false);
        return pFile;
    }

    static CWString GetExtension(const CWString& strPath)
    {
        const int nDot = strPath.ReverseFind(u'.');
        return nDot < 0 ? CWString() : strPath.MidFrom(nDot + 1);
    }

    // A failed ASSERT leaves this function but not the test that called it; the test is marked as
    // failed and runs on. The key is opened with kSettingsCreate because a test may be the first
    // to write to it.
    static void WriteSetting(const CWString& strName, int nValue)
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(u"Properties", kSettingsCreate));
        ASSERT_TRUE(key.WriteInt(strName, nValue));
    }
    static void WriteSetting(const CWString& strName, const CWString& strValue)
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(u"Properties", kSettingsCreate));
        ASSERT_TRUE(key.WriteString(strName, strValue));
    }
    // As the table of the first test shows, 1 stores "Folder.jpg" beside the media file, 2 stores
    // "Artist - Album.jpg" beside it, and 0 stores that name in the cover-art folder.
    static void SetRule(int nRule) { WriteSetting(u"File Location - Image File Location Rule", nRule); }

    // Uses EXPECT because ASSERT needs a function returning void. The path comes back even when
    // writing failed, with the failure already recorded.
    CWString MakeJpeg(const char* pszRelative)
    {
        const CWString strPath = Home(pszRelative);
        EXPECT_TRUE(WritePicture(strPath, EPictureFormat::Jpeg));
        return strPath;
    }

    // The analyzers refer to m_tags rather than copying it, so a test may set m_strEmbedded after
    // this call. The file name does not matter to the fake: every file appears to hold the same
    // embedded picture.
    void InstallFakeTags()
    {
        SetTagAnalyzerFactory([this](const CWString& strFileName, bool) -> std::unique_ptr<CTagAnalyzer> {
            return std::make_unique<CFakeAnalyzer>(m_tags, strFileName);
        });
    }

    SFakeTags m_tags;

private:
    std::unique_ptr<CFileImageHelper> m_spHelper;
};

// ---- Where new pictures go

TEST_F(FileImageHelperTest, StoredPictureGoesWhereTheRuleSays)
{
    struct SCase {
        int m_nRule;
        const char* m_pszMedia; // below the home folder, or an address
        const char16_t* m_pszArtist;
        const char16_t* m_pszAlbum;
        const char* m_pszTarget;   // below the home folder; empty: the cover-art folder
        const char16_t* m_pszName; // the picture's name (and "Image File" beside the file)
    };
    // Characters that cannot stand in a file name become underscores: "Why?" gives "Why_" and
    // "AC/DC" gives "AC_DC". Nothing can be stored beside an address, so rules 1 and 2 both fall
    // back to the cover-art folder there, with the artist and album as the name. The artist and
    // album pairs differ wherever two pictures would otherwise meet in that folder.
    const SCase aCases[] = {
        {1, "music/A/01.mp3", u"Artist", u"Album", "music/A/Folder.jpg", u"Folder.jpg"},
        {2, "music/A/01.mp3", u"Artist", u"Album", "music/A/Artist - Album.jpg", u"Artist - Album.jpg"},
        {2, "music/A/02.mp3", u"Artist", u"Why?", "music/A/Artist - Why_.jpg", u"Artist - Why_.jpg"},
        // A separator in the title is part of the name, never a folder.
        {2, "music/A/03.mp3", u"AC/DC", u"Back", "music/A/AC_DC - Back.jpg", u"AC_DC - Back.jpg"},
        {0, "music/A/04.mp3", u"Artist", u"Album", "", u"Artist - Album.jpg"},
        {1, "http://server/music/05.mp3", u"Remote", u"Album", "", u"Remote - Album.jpg"},
        {2, "http://server/music/06.mp3", u"Remote", u"Other", "", u"Remote - Other.jpg"},
    };
    const CWString strSource = MakeJpeg("source/cover.jpg");
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.m_pszMedia);
        SetRule(c.m_nRule);
        // An address is used as it stands; anything else is placed below the home folder.
        const bool bAddress = std::string(c.m_pszMedia).find("://") != std::string::npos;
        CMediaFile* pFile = AddMedia(bAddress ? CWString::FromUtf8(c.m_pszMedia) : Home(c.m_pszMedia), u"Audio",
                                     c.m_pszArtist, c.m_pszAlbum);
        ASSERT_TRUE(Helper().SetFileImage(pFile, strSource, nullptr, true, false, false, true));
        const bool bBeside = *c.m_pszTarget != '\0';
        const CWString strTarget = bBeside ? Home(c.m_pszTarget) : CoverArt(c.m_pszName);
        // Beside the media file the field holds the bare name, so it stays right when the folder
        // is moved. In the cover-art folder it holds the full path, since the name alone would be
        // looked up beside the media file.
        EXPECT_EQ(bBeside ? CWString(c.m_pszName) : strTarget, pFile->GetString(u"Image File"));
        // A JPEG is copied byte for byte.
        EXPECT_EQ(ReadFileBytes(strSource), ReadFileBytes(strTarget));
        // Both forms resolve to the same kind of full path.
        EXPECT_EQ(strTarget, Helper().ResolveImageFile(pFile));
    }
}

TEST_F(FileImageHelperTest, LocationFolderSettingAndEmptyTitle)
{
    // The two slashes at the end must come out as one: "art//" and the title "T" give "art/T.png".
    // A folder set here is used instead of the media file's own folder.
    WriteSetting(u"File Location - Image File Location", Home("art//"));
    EXPECT_EQ(Home("art/T.png"), Helper().GetImageLocation(Home("music/a.mp3"), u"T", false, u"png"));
    // With a folder set, the third argument makes no difference to the result.
    EXPECT_EQ(Home("art/T.png"), Helper().GetImageLocation(Home("music/a.mp3"), u"T", true, u"png"));
    // Without a title there is no file name to build, so the location is empty rather than a bare
    // folder or ".jpg".
    EXPECT_EQ(CWString(), Helper().GetImageLocation(Home("music/a.mp3"), CWString(), false, u"jpg"));
}

TEST_F(FileImageHelperTest, OtherPicturesAreSavedAsJpegAndReplaceTheOldOne)
{
    SetRule(1);
    const CWString strPng = Home("source/cover.png");
    ASSERT_TRUE(WritePicture(strPng, EPictureFormat::Png));
    CMediaFile* pFile = AddMedia(Home("music/A/01.mp3"), u"Audio", u"Artist", u"Album");
    // A read-only picture already there is replaced.
    const CWString strTarget = Home("music/A/Folder.jpg");
    // The old picture is deliberately a PNG under a .jpg name. If it were left in place, the
    // StartsAsJpeg check below would fail.
    ASSERT_TRUE(WritePicture(strTarget, EPictureFormat::Png, RGB(0, 0, 255)));
    // By default permissions() replaces all the bits, so the owner keeps read access and loses
    // write access.
    std::filesystem::permissions(strTarget.ToUtf8(), std::filesystem::perms::owner_read);

    ASSERT_TRUE(Helper().SetFileImage(pFile, strPng, nullptr, true, false, false, true));
    EXPECT_TRUE(StartsAsJpeg(strTarget));
    EXPECT_EQ(CWString(u"Folder.jpg"), pFile->GetString(u"Image File"));

    // An image object is saved the same way.
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    ASSERT_TRUE(spImage->CreateBlank(5, 5, RGB(0, 255, 0), 255));
    CMediaFile* pVideo = AddMedia(Home("video/b.mkv"), u"Video");
    // The path is empty because the picture comes from the image object; a caller gives one or the
    // other. Rule 1 is still in force, so the video gets a "Folder.jpg" too.
    ASSERT_TRUE(Helper().SetFileImage(pVideo, CWString(), spImage.get(), false, false, false, true));
    EXPECT_TRUE(StartsAsJpeg(Home("video/Folder.jpg")));
}

TEST_F(FileImageHelperTest, ReplacedPictureRemakesThumbnailsOfAudioShowingIt)
{
    // The fixture leaves out the thumbnail fields. Without them there would be nowhere to keep the
    // offsets this test relies on.
    for (const char16_t* pszField : {u"Thumbnail Info", u"Thumbnail Info (Local)", u"Thumbnail Offset Small",
                                     u"Thumbnail Offset Medium", u"Thumbnail Offset Large"})
        AddField(pszField, TypeInteger, kPerFileFlags);
    Db().RefreshFieldRefs();
    const CWString strFirst = MakeJpeg("source/first.jpg");
    const CWString strSecond = MakeJpeg("source/second.jpg");
    // Both songs have the same folder, artist and album, so under any of the rules their pictures
    // are stored at one shared path. That is what lets a change made through one song affect the
    // other.
    CMediaFile* pOne = AddMedia(Home("music/A/01.mp3"), u"Audio", u"Artist", u"Album");
    CMediaFile* pTwo = AddMedia(Home("music/A/02.mp3"), u"Audio", u"Artist", u"Album");
    ASSERT_TRUE(Helper().SetFileImage(pOne, strFirst, nullptr, true, false, false, true));
    ASSERT_TRUE(Helper().SetFileImage(pTwo, strFirst, nullptr, true, false, false, true));
    // Makes the second song count as having its thumbnails. The ASSERT that follows proves this,
    // as the final check would otherwise pass without anything having happened.
    pTwo->SetThumbnailOffsets(true, 16, 16, 16);
    ASSERT_FALSE(pTwo->NeedsThumbnails());

    // Only the first song is given the new picture, but storing it overwrites the file the second
    // song shows as well.
    ASSERT_TRUE(Helper().SetFileImage(pOne, strSecond, nullptr, true, false, false, true));
    // The check comes after this call, which works off the albums changed so far; the second song
    // is reached through its album and not by SetFileImage directly.
    FileMap().UpdateChangedAlbums();
    EXPECT_TRUE(pTwo->NeedsThumbnails());
}

TEST_F(FileImageHelperTest, StoreFailuresLeaveImageFileAlone)
{
    const CWString strSource = MakeJpeg("source/cover.jpg");
    CMediaFile* pFile = AddMedia(Home("music/A/01.mp3"), u"Audio", u"Artist", u"Album");
    // A known value set beforehand, so that a failed store that cleared or rewrote the field would
    // show up at the end.
    pFile->SetString(u"Image File", u"old.jpg", false);

    // Not a picture.
    const CWString strText = Home("source/notes.jpg");
    // The name ends in .jpg but the content is text, so a helper that trusted the extension would
    // copy it. The temporary stream is closed at the end of this statement, so the text is on disk
    // before the helper reads it.
    std::ofstream(strText.ToUtf8()) << "no picture here";
    EXPECT_FALSE(Helper().SetFileImage(pFile, strText, nullptr, true, false, false, true));
    EXPECT_FALSE(Helper().SetFileImage(pFile, Home("source/missing.jpg"), nullptr, true, false, false, true));
    // A target folder that cannot be made (a file stands in its way).
    std::ofstream(Home("blocker").ToUtf8()) << "x";
    // "blocker" is an ordinary file, so no folder can be created below it. The source picture is
    // good this time, which leaves the target as the only cause of failure.
    WriteSetting(u"File Location - Image File Location", Home("blocker/art/"));
    EXPECT_FALSE(Helper().SetFileImage(pFile, strSource, nullptr, true, false, false, true));
    // Pictures are not given to images or playlists.
    CMediaFile* pImage = AddMedia(Home("pictures/p.jpg"), u"Image");
    EXPECT_FALSE(Helper().SetFileImage(pImage, strSource, nullptr, false, false, false, true));
    EXPECT_EQ(CWString(u"old.jpg"), pFile->GetString(u"Image File"));
    EXPECT_TRUE(pImage->IsFieldEmpty(u"Image File"));
}

TEST_F(FileImageHelperTest, JpegCopiedOntoItselfIsKept)
{
    SetRule(1);
    const CWString strTarget = MakeJpeg("music/A/Folder.jpg");
    const std::string strBefore = ReadFileBytes(strTarget);
    CMediaFile* pFile = AddMedia(Home("music/A/01.mp3"), u"Audio", u"Artist", u"Album");
    // Source and target are one file spelled in two ways, so comparing the path texts would not
    // reveal it. Code that removed or truncated the target before copying would destroy the
    // picture it was about to read.
    ASSERT_TRUE(Helper().SetFileImage(pFile, Home("music/A/../A/Folder.jpg"), nullptr, true, false, false, true));
    EXPECT_EQ(strBefore, ReadFileBytes(strTarget));
    EXPECT_EQ(CWString(u"Folder.jpg"), pFile->GetString(u"Image File"));
}

// ---- Pointing at pictures

TEST_F(FileImageHelperTest, ReferenceKeepsBareNameOnlyBesideTheFile)
{
    CMediaFile* pFile = AddMedia(Home("music/A/01.mp3"), u"Audio");
    // The sixth argument makes the field point at the given path instead of storing a copy. No
    // front.jpg exists on disk here, so a reference does not depend on the picture being there.
    ASSERT_TRUE(Helper().SetFileImage(pFile, Home("music/A/front.jpg"), nullptr, false, false, true, true));
    EXPECT_EQ(CWString(u"front.jpg"), pFile->GetString(u"Image File"));
    EXPECT_EQ(Home("music/A/front.jpg"), Helper().ResolveImageFile(pFile));
    // Another folder, and one that only differs in case, keep the full path.
    for (const char* pszOther : {"art/front.jpg", "music/a/front.jpg"}) {
        ASSERT_TRUE(Helper().SetFileImage(pFile, Home(pszOther), nullptr, false, false, true, true));
        EXPECT_EQ(Home(pszOther), pFile->GetString(u"Image File"));
    }
}

TEST_F(FileImageHelperTest, ClearingDeletesTheOldPictureOnlyWhenAsked)
{
    const CWString strPicture = MakeJpeg("music/A/front.jpg");
    // Read-only, so that the deletion asked for further down has to succeed on a protected picture
    // too.
    std::filesystem::permissions(strPicture.ToUtf8(), std::filesystem::perms::owner_read);
    CMediaFile* pFile = AddMedia(Home("music/A/01.mp3"), u"Audio");
    pFile->SetString(u"Image File", u"front.jpg", false);

    // An empty path and no image object clear the field. The fifth argument is false here, so the
    // picture itself stays on disk.
    ASSERT_TRUE(Helper().SetFileImage(pFile, CWString(), nullptr, false, false, true, true));
    EXPECT_TRUE(pFile->IsFieldEmpty(u"Image File"));
    EXPECT_TRUE(PathExists(strPicture));

    pFile->SetString(u"Image File", u"front.jpg", false);
    // The same call with the fifth argument true also deletes the picture. The field holds a bare
    // name, so it has to be resolved against the song's folder before the field is emptied.
    ASSERT_TRUE(Helper().SetFileImage(pFile, CWString(), nullptr, false, true, true, true));
    EXPECT_TRUE(pFile->IsFieldEmpty(u"Image File"));
    EXPECT_FALSE(PathExists(strPicture));

    // A value that names a folder deletes nothing.
    std::filesystem::create_directories(Home("music/A/sub").ToUtf8());
    pFile->SetString(u"Image File", u"sub", false);
    ASSERT_TRUE(Helper().SetFileImage(pFile, CWString(), nullptr, false, true, true, true));
    EXPECT_TRUE(PathExists(Home("music/A/sub")));
}

TEST_F(FileImageHelperTest, InternalPictureIsClearedOnlyWhenInternal)
{
    CMediaFile* pFile = AddMedia(Home("music/A/01.mp3"), u"Audio");
    pFile->SetString(u"Image File", u"front.jpg", false);
    Helper().ClearInternalImage(pFile);
    EXPECT_EQ(CWString(u"front.jpg"), pFile->GetString(u"Image File"));
    // INTERNAL marks a picture embedded in the media file. It counts as having a picture, yet
    // there is no path to resolve, so HasImageFile is true while ResolveImageFile returns an empty
    // text.
    pFile->SetString(u"Image File", u"INTERNAL", false);
    EXPECT_TRUE(Helper().HasImageFile(pFile));
    EXPECT_EQ(CWString(), Helper().ResolveImageFile(pFile));
    Helper().ClearInternalImage(pFile);
    EXPECT_TRUE(pFile->IsFieldEmpty(u"Image File"));
    EXPECT_FALSE(Helper().HasImageFile(pFile));
}

// ---- Finding a picture beside a file

TEST_F(FileImageHelperTest, FolderScanPrefersTheSongsOwnPicture)
{
    MakeJpeg("music/S/01 Song.jpg");
    MakeJpeg("music/S/folder.jpg");
    CMediaFile* pFirst = AddMedia(Home("music/S/01 Song.mp3"), u"Audio", u"Artist", u"Album");
    CMediaFile* pSecond = AddMedia(Home("music/S/02 Song.mp3"), u"Audio", u"Artist", u"Album");
    // Each song is first matched against pictures of its own name. "01 Song.jpg" therefore wins
    // over "folder.jpg" for the first song, and the second, having no picture of its own, falls
    // back to "folder.jpg".
    EXPECT_TRUE(Helper().FindImageForFile(pFirst, false, false, false));
    EXPECT_TRUE(Helper().FindImageForFile(pSecond, false, false, false));
    EXPECT_EQ(CWString(u"01 Song.jpg"), pFirst->GetString(u"Image File"));
    EXPECT_EQ(CWString(u"folder.jpg"), pSecond->GetString(u"Image File"));
}

TEST_F(FileImageHelperTest, RuleLocationFirstExceptForAudioWithoutAlbum)
{
    SetRule(1);
    MakeJpeg("music/R/Folder.jpg");
    MakeJpeg("music/R/01 Song.jpg");
    CMediaFile* pTagged = AddMedia(Home("music/R/01 Song.mp3"), u"Audio", u"Artist", u"Album");
    // Without an album the song does not take the folder's picture first, although the rule names
    // it. The scan finds "01 Song.jpg" instead, even though this song's name goes on with "
    // (live)".
    CMediaFile* pNoAlbum = AddMedia(Home("music/R/01 Song (live).mp3"), u"Audio", u"Artist");
    // A video has no album either, but the exception is for audio only, so it gets "Folder.jpg"
    // despite "01 Song.jpg" matching its name exactly.
    CMediaFile* pVideo = AddMedia(Home("music/R/01 Song.mkv"), u"Video");
    for (CMediaFile* pFile : {pTagged, pNoAlbum, pVideo})
        Helper().FindImageForFile(pFile, false, false, false);
    EXPECT_EQ(CWString(u"Folder.jpg"), pTagged->GetString(u"Image File"));
    EXPECT_EQ(CWString(u"01 Song.jpg"), pNoAlbum->GetString(u"Image File"));
    EXPECT_EQ(CWString(u"Folder.jpg"), pVideo->GetString(u"Image File"));
}

TEST_F(FileImageHelperTest, SinglePictureOnlyWhenAcceptedAndOthersUntouched)
{
    MakeJpeg("music/O/Cover.JPG");
    CMediaFile* pSong = AddMedia(Home("music/O/track.mp3"), u"Audio", u"Artist", u"Album");
    // "Cover.JPG" neither matches the song's name nor counts as a folder picture, so it is passed
    // over unless the last argument allows a folder's single picture to be taken.
    Helper().FindImageForFile(pSong, false, false, false);
    EXPECT_TRUE(pSong->IsFieldEmpty(u"Image File"));
    Helper().FindImageForFile(pSong, false, false, true);
    // The extension is recognised in capitals, and the name is kept as it is spelled on disk.
    EXPECT_EQ(CWString(u"Cover.JPG"), pSong->GetString(u"Image File"));

    // A file with a picture, an image and a data file are left as they are.
    CMediaFile* pOwn = AddMedia(Home("music/O/own.mp3"), u"Audio");
    pOwn->SetString(u"Image File", u"INTERNAL", false);
    CMediaFile* pImage = AddMedia(Home("music/O/photo.png"), u"Image");
    CMediaFile* pData = AddMedia(Home("music/O/notes.txt"), u"Data");
    // The last argument is true, so the single picture in this folder would be taken by all three
    // if their media type or existing value did not prevent it.
    for (CMediaFile* pFile : {pOwn, pImage, pData})
        Helper().FindImageForFile(pFile, false, false, true);
    EXPECT_EQ(CWString(u"INTERNAL"), pOwn->GetString(u"Image File"));
    EXPECT_TRUE(pImage->IsFieldEmpty(u"Image File"));
    EXPECT_TRUE(pData->IsFieldEmpty(u"Image File"));
}

// ---- Titles

TEST_F(FileImageHelperTest, ImageTitleByMediaType)
{
    struct SCase {
        const char16_t* m_pszPath;
        const char16_t* m_pszType;
        const char16_t* m_pszArtist;
        const char16_t* m_pszAlbum;
        const char16_t* m_pszName;
        const char16_t* m_pszTitle; // %d: the file key
    };
    // Audio is titled by artist and album and ignores the name, so "Song" with neither gives
    // "Unknown", while a missing album alone leaves "Artist - " with its separator. Other types
    // put a label before the name, and a DVD's .IFO file gets a label different from other videos.
    // The last case has no name, so the file key takes its place.
    const SCase aCases[] = {
        {u"/m/a.mp3", u"Audio", u"Artist", u"Album", u"", u"Artist - Album"},
        {u"/m/b.mp3", u"Audio", u"", u"", u"Song", u"Unknown"},
        {u"/m/c.mp3", u"Audio", u"Artist", u"", u"", u"Artist - "},
        {u"/m/d.zkv", u"TV", u"", u"", u"News", u"TV Program - News"},
        {u"/m/e.mkv", u"Video", u"", u"", u"Film", u"Video - Film"},
        {u"/m/VIDEO_TS/VTS_01_0.IFO", u"Video", u"", u"", u"Disc", u"DVDVideo - Disc"},
        {u"/m/f.txt", u"Data", u"", u"", u"", u"Data - Unknown Name (file %d)"},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(CWString(c.m_pszPath).ToUtf8());
        CMediaFile* pFile = AddMedia(c.m_pszPath, c.m_pszType, c.m_pszArtist, c.m_pszAlbum);
        // Replaces the "Clip" set by AddMedia, also with an empty name, which the last case needs.
        pFile->SetString(u"Name", c.m_pszName, false);
        const CWString strTitle(c.m_pszTitle);
        // Only a title containing %d is formatted, with the key this record was given: key 7 would
        // make it end in "(file 7)". The others are compared as written.
        const CWString strExpected = strTitle.Find(u"%d") >= 0 ? CWString::FormatNew(c.m_pszTitle, pFile->GetKey())
                                                               : strTitle;
        EXPECT_EQ(strExpected, pFile->GetImageTitle());
    }
}

// ---- Thumbnail sources

TEST_F(FileImageHelperTest, ImageSourceByMediaTypeAndValue)
{
    struct SCase {
        const char* m_pszMedia;
        const char16_t* m_pszType;
        const char16_t* m_pszImageFile;
        int m_nExpected; // 0 none, 1 the file itself, 2 internal, 3 the picture beside it
    };
    // For video and data files the extension decides as well: .wmv and .pdf give an internal
    // source with the field empty, while .xyz gives none. An image is its own source, and audio
    // depends on the "Image File" value alone.
    const SCase aCases[] = {
        {"p/photo.png", u"Image", u"", 1}, {"m/a.mp3", u"Audio", u"INTERNAL", 2},
        {"m/b.mp3", u"Audio", u"", 0},     {"m/c.mp3", u"Audio", u"front.jpg", 3},
        {"v/clip.wmv", u"Video", u"", 2},  {"v/clip.mov", u"Video", u"INTERNAL", 2},
        {"v/clip.xyz", u"Video", u"", 0},  {"d/doc.pdf", u"Data", u"", 2},
        {"t/show.zkv", u"TV", u"", 0},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.m_pszMedia);
        const CWString strMedia = Home(c.m_pszMedia);
        CMediaFile* pFile = AddMedia(strMedia, c.m_pszType);
        pFile->SetString(u"Image File", c.m_pszImageFile, false);
        // Indexed by m_nExpected, so the order must match the numbers explained in SCase. For
        // "m/c.mp3", index 3 is the song's folder followed by "front.jpg".
        const CWString aExpected[] = {CWString(), strMedia, kInternalImagePrefix + strMedia,
                                      GetPathFolder(strMedia) + c.m_pszImageFile};
        CWString strSource;
        // When there is no source, the call returns false and the text stays empty, which index 0
        // then confirms.
        EXPECT_EQ(c.m_nExpected != 0, Helper().GetImageSource(pFile, strSource));
        EXPECT_EQ(aExpected[c.m_nExpected], strSource);
    }
}

// ---- Pictures as files

TEST_F(FileImageHelperTest, ImageFileModesForExternalAndImageFiles)
{
    const CWString strCover = MakeJpeg("music/A/front.jpg");
    CMediaFile* pSong = AddMedia(Home("music/A/01.mp3"), u"Audio");
    pSong->SetString(u"Image File", u"front.jpg", false);
    const CWString strPhoto = MakeJpeg("pictures/photo.jpg");
    CMediaFile* pPhoto = AddMedia(strPhoto, u"Image");
    CMediaFile* pBare = AddMedia(Home("music/A/02.mp3"), u"Audio");

    // These three modes return the path of the existing picture; no copy is made for a song with
    // an external one.
    EXPECT_EQ(strCover, Helper().GetImageFile(pSong, eImageFileResolved));
    EXPECT_EQ(strCover, Helper().GetImageFile(pSong, eImageFilePicture));
    EXPECT_EQ(strCover, Helper().GetImageFile(pSong, eImageFileOrLogo));
    EXPECT_EQ(strPhoto, Helper().GetImageFile(pPhoto, eImageFilePicture));
    EXPECT_EQ(CWString(), Helper().GetImageFile(pBare, eImageFilePicture));
    EXPECT_EQ(CWString(), Helper().GetImageFile(pBare, eImageFileJpeg));
    // The song has a picture, but not an embedded one, so this mode has nothing to return.
    EXPECT_EQ(CWString(), Helper().GetImageFile(pSong, eImageFileInternal));
    EXPECT_EQ(CWString(), Helper().GetImageFile(nullptr, eImageFileResolved));

    // The JPEG mode writes a new file for each call, even though both sources are JPEG already.
    // The names must differ, or the second export would overwrite the first while a caller still
    // uses it.
    const CWString strFirst = Helper().GetImageFile(pSong, eImageFileJpeg);
    const CWString strSecond = Helper().GetImageFile(pPhoto, eImageFileJpeg);
    ASSERT_TRUE(strFirst.IsNotEmpty());
    EXPECT_NE(strFirst, strSecond);
    EXPECT_TRUE(GetPathFileName(strFirst).StartsWith(u"GetImageFile", ECase::Sensitive));
    EXPECT_TRUE(StartsAsJpeg(strFirst));
    EXPECT_TRUE(StartsAsJpeg(strSecond));
}

TEST_F(FileImageHelperTest, InternalPictureIsTakenOutThroughTheAnalyzer)
{
    InstallFakeTags();
    m_tags.m_strEmbedded = MakeJpeg("source/embedded.jpg");
    CMediaFile* pSong = AddMedia(Home("music/A/01.mp3"), u"Audio");
    pSong->SetString(u"Image File", u"INTERNAL", false);

    // This mode passes the marker through as it is, unlike ResolveImageFile, which returns an
    // empty text for an embedded picture. A caller must be ready for a result that is not a path.
    EXPECT_EQ(CWString(u"INTERNAL"), Helper().GetImageFile(pSong, eImageFileResolved));
    // Here the taken-out copy is the result itself, so it must still exist when the call returns.
    const CWString strExtracted = Helper().GetImageFile(pSong, eImageFileInternal);
    EXPECT_EQ(ReadFileBytes(m_tags.m_strEmbedded), ReadFileBytes(strExtracted));
    // The JPEG export leaves no taken-out copy behind.
    const CWString strJpeg = Helper().GetImageFile(pSong, eImageFileJpeg);
    EXPECT_TRUE(StartsAsJpeg(strJpeg));
    // One extraction came from the internal mode and one from the JPEG export. Index 1 is the
    // export's, needed only until the JPEG was written. The size is asserted first so that the
    // index is valid.
    ASSERT_EQ(2u, m_tags.m_aExtracted.size());
    EXPECT_FALSE(PathExists(m_tags.m_aExtracted[1]));
}

TEST_F(FileImageHelperTest, WriterGetsThePictureByMode)
{
    InstallFakeTags();
    m_tags.m_strEmbedded = MakeJpeg("source/embedded.jpg");
    const CWString strCover = MakeJpeg("music/A/front.jpg");
    CMediaFile* pExternal = AddMedia(Home("music/A/01.mp3"), u"Audio");
    pExternal->SetString(u"Image File", u"front.jpg", false);
    CMediaFile* pInternal = AddMedia(Home("music/A/02.mp3"), u"Audio");
    pInternal->SetString(u"Image File", u"INTERNAL", false);
    CMediaFile* pMissing = AddMedia(Home("music/A/03.mp3"), u"Audio");
    pMissing->SetString(u"Image File", u"gone.jpg", false);

    // Shares m_tags with the analyzers made by the factory, so pictures given to this writer and
    // copies taken out for it are recorded together.
    CFakeInfo writer(m_tags, Home("music/A/01.mp3"));
    // Mode 2 hands the writer an empty path, mode 1 the external picture and mode 0 the embedded
    // one. Mode 0 for a song with an external picture and mode 1 for a picture missing on disk
    // both fail without calling the writer.
    EXPECT_TRUE(Helper().SaveImageToExternalFile(pExternal, 2, writer));
    EXPECT_TRUE(Helper().SaveImageToExternalFile(pExternal, 1, writer));
    EXPECT_FALSE(Helper().SaveImageToExternalFile(pExternal, 0, writer));
    EXPECT_TRUE(Helper().SaveImageToExternalFile(pInternal, 0, writer));
    EXPECT_FALSE(Helper().SaveImageToExternalFile(pMissing, 1, writer));

    // Five calls were made but two failed before reaching the writer, so three pictures were
    // given, in the order of the successful calls.
    ASSERT_EQ(3u, m_tags.m_aGivenPictures.size());
    EXPECT_EQ(CWString(), m_tags.m_aGivenPictures[0]);
    EXPECT_EQ(strCover, m_tags.m_aGivenPictures[1]);
    EXPECT_EQ(m_tags.m_aExtracted.back(), m_tags.m_aGivenPictures[2]);
    // The taken-out picture was there when given, and is gone afterwards.
    EXPECT_TRUE(m_tags.m_aGivenExisted[2]);
    EXPECT_FALSE(PathExists(m_tags.m_aGivenPictures[2]));
}

TEST_F(FileImageHelperTest, ThumbnailExportsNameTheFileKey)
{
    for (const char16_t* pszField : {u"Thumbnail Info", u"Thumbnail Info (Local)", u"Thumbnail Offset Small",
                                     u"Thumbnail Offset Medium", u"Thumbnail Offset Large"})
        AddField(pszField, TypeInteger, kPerFileFlags);
    Db().RefreshFieldRefs();
    const CWString strPhoto = Home("pictures/photo.jpg");
    std::filesystem::create_directories(Home("pictures").ToUtf8());
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    // Larger than both sizes checked below, so each export has to shrink it: 640 becomes 64 at a
    // tenth of the size and 400 at five eighths.
    ASSERT_TRUE(spImage->CreateBlank(640, 480, RGB(20, 120, 220), 255));
    ASSERT_TRUE(spImage->SaveJpeg(strPhoto.View(), 90));
    CMediaFile* pPhoto = AddMedia(strPhoto, u"Image");
    CMediaFile* pBare = AddMedia(Home("music/none.mp3"), u"Audio");

    const CWString strFolder = GetTempFolder() + u"Thumbnails/";
    const CWString strSmall = Helper().GetImageFile(pPhoto, eImageFileSmall);
    // The name is built from the file key, so a record with key 3 would get "3.jpg" whatever the
    // photo is called.
    EXPECT_EQ(strFolder + IntToText(pPhoto->GetKey()) + u".jpg", strSmall);
    EXPECT_TRUE(StartsAsJpeg(strSmall));
    std::unique_ptr<CVXImage> spSmall = CreateVXImage();
    ASSERT_TRUE(spSmall->LoadFile(strSmall.View()));
    EXPECT_EQ(64, spSmall->GetWidth());
    ASSERT_TRUE(spSmall->LoadFile(Helper().GetImageFile(pPhoto, eImageFileLarge).View()));
    EXPECT_EQ(400, spSmall->GetWidth());

    const CWString strPackage = Helper().GetImageFile(pPhoto, eImageFilePackage);
    EXPECT_EQ(strFolder + IntToText(pPhoto->GetKey()) + u".dat", strPackage);
    // The package is not a picture; it is recognised by its first four bytes.
    EXPECT_EQ(std::string("TBH1"), ReadFileBytes(strPackage).substr(0, 4));

    // A file with no picture yields an empty path in both forms, not an empty image or package.
    EXPECT_EQ(CWString(), Helper().GetImageFile(pBare, eImageFileMedium));
    EXPECT_EQ(CWString(), Helper().GetImageFile(pBare, eImageFilePackage));
}

// ---- Reading a file's picture

TEST_F(FileImageHelperTest, ReadPictureStaysInsideUnlessStoredAsFile)
{
    InstallFakeTags();
    m_tags.m_strEmbedded = MakeJpeg("source/embedded.jpg");
    CMediaFile* pInside = AddMedia(Home("music/A/01.mp3"), u"Audio", u"Artist", u"Album");
    CMediaFile* pStored = AddMedia(Home("music/B/01.mp3"), u"Audio", u"Other", u"Album");
    // Serves both records below. The embedded picture comes from m_tags, so it does not matter
    // that the file name belongs to the first record alone.
    CFakeInfo info(m_tags, Home("music/A/01.mp3"));

    // With the third argument false, the picture stays in the media file and the field gets just
    // the marker.
    ASSERT_TRUE(pInside->UpdateFromFileInfo(&info, true, false, false));
    EXPECT_EQ(CWString(u"INTERNAL"), pInside->GetString(u"Image File"));
    ASSERT_TRUE(pStored->UpdateFromFileInfo(&info, true, true, false));
    // No rule has been set in this test, so the stored picture goes to the cover-art folder, and
    // the field holds its full path.
    EXPECT_EQ(CoverArt(u"Other - Album.jpg"), pStored->GetString(u"Image File"));
    EXPECT_EQ(ReadFileBytes(m_tags.m_strEmbedded), ReadFileBytes(CoverArt(u"Other - Album.jpg")));
    // No taken-out copy is left behind.
    for (const CWString& strExtracted : m_tags.m_aExtracted)
        EXPECT_FALSE(PathExists(strExtracted));
}

TEST_F(FileImageHelperTest, FileWithoutPictureDropsAGoneOneAndFindsANewOne)
{
    // m_strEmbedded stays empty, so every extraction returns an empty path and the files read here
    // appear to have no embedded picture.
    InstallFakeTags();
    CMediaFile* pSong = AddMedia(Home("music/A/01.mp3"), u"Audio", u"Artist", u"Album");
    pSong->SetString(u"Image File", u"gone.jpg", false);
    CMediaFile* pKept = AddMedia(Home("music/A/02.mp3"), u"Audio", u"Artist", u"Album");
    pKept->SetString(u"Image File", u"INTERNAL", false);
    CFakeInfo info(m_tags, Home("music/A/01.mp3"));

    // The field names a picture that is not on disk and the folder offers no other, so reading the
    // file clears the value.
    ASSERT_TRUE(pSong->UpdateFromFileInfo(&info, true, false, false));
    EXPECT_TRUE(pSong->IsFieldEmpty(u"Image File"));
    MakeJpeg("music/A/Folder.jpg");
    // Now that the field is empty, a second read looks beside the file again and takes the
    // "Folder.jpg" that has appeared.
    ASSERT_TRUE(pSong->UpdateFromFileInfo(&info, true, false, false));
    EXPECT_EQ(CWString(u"Folder.jpg"), pSong->GetString(u"Image File"));
    // The marker is left alone, although this info object has no picture to give and a
    // "Folder.jpg" now lies beside the song.
    ASSERT_TRUE(pKept->UpdateFromFileInfo(&info, true, false, false));
    EXPECT_EQ(CWString(u"INTERNAL"), pKept->GetString(u"Image File"));
}

TEST_F(FileImageHelperTest, SaveImageInsideFileSetting)
{
    // Nothing has been written yet, so this is the default: pictures are saved inside the file.
    EXPECT_TRUE(CFileImageHelper::GetSaveImageInsideFile());
    CFileImageHelper::SetSaveImageInsideFile(false);
    EXPECT_FALSE(CFileImageHelper::GetSaveImageInsideFile());
    CFileImageHelper::SetSaveImageInsideFile(true);
    EXPECT_TRUE(CFileImageHelper::GetSaveImageInsideFile());
}

} // namespace
