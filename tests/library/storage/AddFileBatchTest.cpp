// Adding files in a batch: what a batch settles once must still follow the folders it looks
// at, and a batch belongs to its library and its thread.

#include "library/storage/AddFileBatch.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "library/media/FileImageHelper.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/support/LibraryTest.h"
#include "support/TagFixtures.h"
#include "system/folders/Folders.h"

namespace {

namespace fs = std::filesystem;

// Checks which picture a song gets as its "Image File" when songs are added one after another
// under one CAddFileBatch, and how long the batch may rely on a folder listing it has made.
// WriteSong puts a file on disk and AddAndGetImageFile runs it through AddFile and reads the field
// back. The tests tell a kept listing from a fresh one by changing the Album folder and then
// setting its modification time by hand. Further tests cover nested batches, a second library,
// other threads, and several batches that share one CSharedFolderLooks.
class AddFileBatchTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test works on a library
        // that did not load.
        ASSERT_TRUE(Db().Load());
        AddCommonFields();
        AddField(u"Media Type");
        AddField(u"File Type");
        AddField(u"Image File", TypeImageFile);
    }

    fs::path Album() const { return HomePath() / "media" / "Album"; }

    // The optional tag goes in front of the audio frames, where an ID3v2 tag belongs. Creating the
    // file also moves the folder's modification time, so a test that depends on that time writes
    // its songs first.
    CWString WriteSong(const std::string& strName, const std::string& strTag = std::string())
    {
        fs::create_directories(Album());
        const fs::path path = Album() / strName;
        std::ofstream(path, std::ios::binary) << strTag + MpegFrames(20);
        return CWString::FromUtf8(path.string());
    }

    // The "Image File" the song gets when it is added; null when it was not added.
    CWString AddAndGetImageFile(const CWString& strPath)
    {
        // A refused add and a missing record each give a marker text, so neither can pass for the
        // empty string that stands for "no picture".
        if (!MFDB().AddFile(strPath, nullptr, kSavedInLibrary, kListModeAppend, false, true, kAnalyzeNew, 0, 0, 0,
                            false))
            return u"<not added>";
        CMediaFile* pRecord = MFDB().FindFile(strPath, 0xFFFFFFFF);
        return pRecord ? pRecord->GetString(u"Image File") : CWString(u"<no record>");
    }

    // Gives the folder a modification time of an hour ago.
    static void MakeOld(const fs::path& folder)
    {
        struct stat st {};
        // A failed ASSERT leaves just this helper, and the calling test goes on.
        ASSERT_EQ(0, ::stat(folder.c_str(), &st));
        // The access time is written back as it was. The modification time drops its nanoseconds,
        // so 10:00:00.7 becomes 09:00:00.0.
        const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec - 3600, 0}};
        ASSERT_EQ(0, utimensat(AT_FDCWD, folder.c_str(), times, 0));
    }

    // Uses EXPECT because ASSERT macros need a function that returns void.
    static timespec ModifiedTime(const fs::path& folder)
    {
        struct stat st {};
        EXPECT_EQ(0, ::stat(folder.c_str(), &st));
        return st.st_mtim;
    }

    static void SetModifiedTime(const fs::path& folder, const timespec& modified)
    {
        // UTIME_OMIT leaves the access time alone, so the second entry is the one change made.
        const timespec times[2] = {{0, UTIME_OMIT}, modified};
        ASSERT_EQ(0, utimensat(AT_FDCWD, folder.c_str(), times, 0));
    }
};

TEST_F(AddFileBatchTest, APictureThatArrivesOrGoesDuringABatchIsSeen)
{
    // The four songs exist before the batch opens. Written between the adds, each would move the
    // folder's time itself and hide whether the picture's arrival was noticed.
    const CWString strFirst = WriteSong("01 First.mp3");
    const CWString strSecond = WriteSong("02 Second.mp3");
    const CWString strThird = WriteSong("03 Third.mp3");
    const CWString strFourth = WriteSong("04 Fourth.mp3");
    CAddFileBatch batch(&Db());
    // Right after a change, within the folder time's step.
    EXPECT_EQ(CWString(), AddAndGetImageFile(strFirst));
    // The picture may arrive in the same clock step as the listing made for the first song,
    // leaving the folder's time equal. The second song must find it even then.
    std::ofstream(Album() / "folder.jpg") << "cover";
    EXPECT_EQ(CWString(u"folder.jpg"), AddAndGetImageFile(strSecond)) << "a picture arriving just after a listing";

    // A folder whose time lies well back: its listing is kept until the time moves.
    fs::remove(Album() / "folder.jpg");
    // Has to follow the removal, which itself sets the folder's time to now.
    MakeOld(Album());
    EXPECT_EQ(CWString(), AddAndGetImageFile(strThird));
    // Creating the file moves the folder's time forward by about an hour, which the batch can tell
    // from the time it listed under.
    std::ofstream(Album() / "folder.jpg") << "cover";
    EXPECT_EQ(CWString(u"folder.jpg"), AddAndGetImageFile(strFourth)) << "the folder's new time lists it again";
}

TEST_F(AddFileBatchTest, AFolderIsListedOnceWhileItsTimeStays)
{
    fs::create_directories(Album());
    std::ofstream(Album() / "a.jpg") << "a";
    MakeOld(Album());
    // MakeOld cut the nanoseconds, so old is a whole second and {old.tv_sec + 1, 0} below lies
    // exactly one second later.
    const timespec old = ModifiedTime(Album());
    const CWString strFolder = CWString::FromUtf8(Album().string() + "/");
    {
        CAddFileBatch batch(&Db());
        ASSERT_EQ(1, batch.ListFolderPictures(strFolder).GetCount());

        // A change that leaves the folder's time as it was is not seen: the listing was kept.
        std::ofstream(Album() / "b.jpg") << "b";
        SetModifiedTime(Album(), old);
        EXPECT_EQ(1, batch.ListFolderPictures(strFolder).GetCount());
        // The folder's time is the key.
        SetModifiedTime(Album(), {old.tv_sec + 1, 0});
        // The time moved by one second, so the folder is listed again and a.jpg and b.jpg are both
        // counted.
        EXPECT_EQ(2, batch.ListFolderPictures(strFolder).GetCount());
        std::ofstream(Album() / "c.jpg") << "c";
        // Sets the same time the last listing was made under. Three pictures are now on disk, yet
        // the count stays 2.
        SetModifiedTime(Album(), {old.tv_sec + 1, 0});
        EXPECT_EQ(2, batch.ListFolderPictures(strFolder).GetCount());
    }
    // The braces above ended the first batch. Opened inside them, this one would have joined it
    // instead of starting anew.
    CAddFileBatch next(&Db());
    EXPECT_EQ(3, next.ListFolderPictures(strFolder).GetCount()) << "the next batch lists the folder afresh";
}

TEST_F(AddFileBatchTest, BatchesJoinPerLibraryAndStayOnTheirThread)
{
    // A second library object with a folder of its own, to show that the current batch is looked
    // up by library.
    HVDB other(u"Other", CWString::FromUtf8((HomePath() / "Other").string() + "/"));
    EXPECT_EQ(nullptr, CAddFileBatch::GetCurrent(&Db()));
    {
        CAddFileBatch outer(&Db());
        EXPECT_EQ(&outer, CAddFileBatch::GetCurrent(&Db()));
        EXPECT_EQ(nullptr, CAddFileBatch::GetCurrent(&other));
        {
            // Opened while outer is current for the same library, so GetCurrent goes on giving
            // outer and not this object. otherBatch finds no open batch for its library and
            // becomes the current one there.
            CAddFileBatch joined(&Db());
            CAddFileBatch otherBatch(&other);
            EXPECT_EQ(&outer, CAddFileBatch::GetCurrent(&Db())) << "a nested batch joins the open one";
            EXPECT_EQ(&otherBatch, CAddFileBatch::GetCurrent(&other));
        }
        // Both inner batches are gone. Ending the joined one must not close outer, while ending
        // otherBatch leaves its library without a batch.
        EXPECT_EQ(&outer, CAddFileBatch::GetCurrent(&Db())) << "the outer batch outlives the joined one";
        EXPECT_EQ(nullptr, CAddFileBatch::GetCurrent(&other));
        // Starts out non-null, so the null seen afterwards must have been written by the thread.
        const CAddFileBatch* pSeenElsewhere = &outer;
        std::thread([&] { pSeenElsewhere = CAddFileBatch::GetCurrent(&Db()); }).join();
        EXPECT_EQ(nullptr, pSeenElsewhere) << "another thread is outside the batch";
    }
    EXPECT_EQ(nullptr, CAddFileBatch::GetCurrent(&Db()));
}

TEST_F(AddFileBatchTest, AnEmbeddedPictureStaysInsideWithoutATemporaryFile)
{
    // The four JPEG start bytes form a literal of their own, because in "\xE0cover" the hex escape
    // would take the c as a further digit.
    const std::string strCover = std::string("\xFF\xD8\xFF\xE0", 4) + "cover pixels";
    // The length 14 is spelled out because the frame text holds zero bytes and would otherwise end
    // at the first: one encoding byte, ten of MIME type, its end, the picture type and an empty
    // description.
    const CWString strPath = WriteSong(
        "01 Covered.mp3", Id3v23Tag(Id3v2Frame("APIC", std::string("\0image/jpeg\0\x03\0", 14) + strCover)));
    const fs::path temp(GetTempFolder().ToUtf8());
    const auto CountTempFiles = [&] {
        // With an error code the iterator does not throw. A folder that cannot be opened gives the
        // end iterator and counts as 0.
        std::error_code error;
        return std::distance(fs::directory_iterator(temp, error), fs::directory_iterator());
    };
    const auto nBefore = CountTempFiles();
    EXPECT_EQ(CWString(u"INTERNAL"), AddAndGetImageFile(strPath));
    // Compares what is left after the add, so a temporary file that stayed behind would show.
    EXPECT_EQ(nBefore, CountTempFiles());
}

TEST_F(AddFileBatchTest, EachAlbumOfABatchFindsItsOwnCoverArt)
{
    const auto tag = [](const char* pszArtist, const char* pszAlbum) {
        return Id3v23Tag(Id3v2TextFrame("TPE1", pszArtist) + Id3v2TextFrame("TALB", pszAlbum));
    };
    // The folder is asked from the helper, so that the pictures lie where the library itself looks
    // for cover art.
    const fs::path coverArt(CFileImageHelper::ReadCoverArtFolder(&Db()).ToUtf8());
    fs::create_directories(coverArt);
    std::ofstream(coverArt / "Abba - Gold.jpg") << "gold";
    std::ofstream(coverArt / "Abba - Arrival.jpg") << "arrival";
    // The leading slash in the expected ending makes the whole file name match, whatever folder
    // precedes it.
    const auto endsWith = [](const CWString& str, std::u16string_view svEnd) {
        return str.CompareEnd(svEnd, ECase::Sensitive) == 0;
    };
    CAddFileBatch batch(&Db());
    const CWString strGold = AddAndGetImageFile(WriteSong("01 a.mp3", tag("Abba", "Gold")));
    EXPECT_TRUE(endsWith(strGold, u"/Abba - Gold.jpg")) << strGold.ToUtf8();
    EXPECT_TRUE(endsWith(AddAndGetImageFile(WriteSong("02 b.mp3", tag("Abba", "Arrival"))), u"/Abba - Arrival.jpg"));
    // Back to the first album after another one. All songs lie in the same folder, so an answer
    // kept per folder, or just the last answer, would give the wrong picture here.
    EXPECT_EQ(strGold, AddAndGetImageFile(WriteSong("03 c.mp3", tag("Abba", "Gold"))));

    // Nothing is stored for this album yet. The miss must not be remembered, as the next song of
    // the same album has to find the picture written in between.
    EXPECT_EQ(CWString(), AddAndGetImageFile(WriteSong("04 d.mp3", tag("Blondie", "Parallel Lines"))));
    std::ofstream(coverArt / "Blondie - Parallel Lines.jpg") << "lines";
    EXPECT_TRUE(endsWith(AddAndGetImageFile(WriteSong("05 e.mp3", tag("Blondie", "Parallel Lines"))),
                         u"/Blondie - Parallel Lines.jpg"))
        << "a picture stored during the batch is found";
}

} // namespace

TEST_F(AddFileBatchTest, ThreadsSharingLooksListAFolderOnceForTheRun)
{
    fs::create_directories(Album());
    std::ofstream(Album() / "a.jpg") << "a";
    const fs::path other = HomePath() / "media" / "Other";
    fs::create_directories(other);
    std::ofstream(other / "x.jpg") << "x";
    std::ofstream(other / "y.jpg") << "y";
    const CWString strFolder = CWString::FromUtf8(Album().string() + "/");
    const CWString strOtherFolder = CWString::FromUtf8(other.string() + "/");
    const CWString strCover = CWString::FromUtf8((Album() / "a.jpg").string());
    const CWString strMissing = CWString::FromUtf8((Album() / "b.jpg").string());
    // Declared outside the threads because the listings are read through pointers after the
    // threads' batches have ended, so they must belong to this object and not to a batch.
    CSharedFolderLooks looks;
    std::vector<const CWStringArray*> apListings(6, nullptr);
    std::vector<const CWStringArray*> apOtherListings(apListings.size(), nullptr);
    // Starts at -1, a value the sum below cannot give, so a thread that did not get that far fails
    // the check.
    std::vector<int> abFound(apListings.size(), -1);
    std::vector<std::thread> aThreads;
    for (size_t i = 0; i < apListings.size(); ++i)
        aThreads.emplace_back([&, i] {
            // Opened inside the thread, since a batch is current just for the thread that made it.
            CAddFileBatch batch(&Db(), &looks);
            // Each thread asks about both folders in turn, as readers of two albums do.
            for (int nRound = 0; nRound < 2; ++nRound) {
                // Thread 0 begins with Album and thread 1 with Other, and in the second round they
                // swap, so both folders are asked for from both sides at once.
                const bool bOtherFirst = (i + nRound) % 2 != 0;
                if (bOtherFirst)
                    apOtherListings[i] = &batch.ListFolderPictures(strOtherFolder);
                apListings[i] = &batch.ListFolderPictures(strFolder);
                apOtherListings[i] = &batch.ListFolderPictures(strOtherFolder);
                // Packs two answers into one number: 1 for the cover and 2 for the missing
                // picture. The expected 1 means found and not found; 3 would mean both exist.
                abFound[i] = int(batch.PictureExists(strCover)) + 2 * int(batch.PictureExists(strMissing));
            }
        });
    for (std::thread& thread : aThreads)
        thread.join();
    for (size_t i = 0; i < apListings.size(); ++i) {
        // Compares addresses, not contents: equal lists made separately would fail.
        EXPECT_EQ(apListings[0], apListings[i]) << "one listing for every thread";
        EXPECT_EQ(apOtherListings[0], apOtherListings[i]) << "one listing for every thread";
        EXPECT_EQ(1, abFound[i]) << "thread " << i;
    }
    ASSERT_EQ(1, apListings[0]->GetCount());
    EXPECT_EQ(2, apOtherListings[0]->GetCount()) << "each folder has its own listing";

    // Within the run the first looks stand; the next run looks again.
    std::ofstream(Album() / "b.jpg") << "b";
    {
        // A new batch on the same looks. Although b.jpg is on disk by now, both the listing and
        // the earlier "does not exist" answer stand.
        CAddFileBatch batch(&Db(), &looks);
        EXPECT_EQ(1, batch.ListFolderPictures(strFolder).GetCount());
        EXPECT_FALSE(batch.PictureExists(strMissing));
    }
    CSharedFolderLooks next;
    CAddFileBatch nextBatch(&Db(), &next);
    EXPECT_EQ(2, nextBatch.ListFolderPictures(strFolder).GetCount());
    EXPECT_TRUE(nextBatch.PictureExists(strMissing));
}
