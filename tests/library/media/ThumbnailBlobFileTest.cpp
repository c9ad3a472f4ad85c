// The thumbnail blob files: layout and growth, reuse by CRC-64, damaged records and headers,
// failed writes, compaction and the preload thread.

#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <filesystem>

#include "core/Crc64.h"
#include "library/databases/DatabaseRights.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/media/ThumbnailBlobFile.h"
#include "library/media/ThumbnailStoreFixture.h"
#include "library/storage/MediaFileMap.h"
#include "system/threads/ThreadTestSupport.h"

namespace {

// Typed as int64_t so that sizes built from it, such as 20 * kMiB, are computed in 64 bits and
// compare with file offsets without a cast.
constexpr int64_t kMiB = 1024 * 1024;

class ThumbnailBlobFileTest : public CThumbnailStoreTest {
protected:
    CWString BlobPath() const { return TempPath("thumbs/Thumbnails (large).zrd"); }

    // Each call makes a fresh object over the same path, so a test can drop one object, patch the
    // file on disk and see how the next one takes it. bReset decides whether a rejected header
    // also clears the offsets stored in the media files.
    std::unique_ptr<CThumbnailBlobFile> NewBlob(bool bReset = true)
    {
        return std::make_unique<CThumbnailBlobFile>(BlobPath(), u"Thumbnail Offset Large", &Db(), bReset, 400, 400);
    }

    // A file whose thumbnails are current, its large record at nOffset.
    CMediaFile* FileAt(int64_t nOffset)
    {
        CMediaFile* pFile = AddMediaFile();
        pFile->SetThumbnailOffsets(true, 1, 1, nOffset);
        return pFile;
    }

    // The result of Read is dropped here, so the tests see a failed read as an empty vector. No
    // test stores an empty record, which keeps the two cases apart.
    static std::vector<uint8_t> ReadBack(CThumbnailBlobFile& blob, int64_t nOffset)
    {
        std::vector<uint8_t> aData;
        blob.Read(nOffset, false, aData);
        return aData;
    }
};

TEST_F(ThumbnailBlobFileTest, NewFileLayoutAndRecordHeader)
{
    // The digits 1 to 9 are the customary check input for CRC algorithms. Records are found by
    // this value, so a changed polynomial or bit order would make the hashes in existing files
    // useless.
    EXPECT_EQ(Crc64("123456789", 9), 0x46A5A9388A5BEFFEull);

    auto spBlob = NewBlob();
    ASSERT_TRUE(spBlob->Open());
    EXPECT_EQ(spBlob->GetFileLength(), 8 * kMiB);
    // The 16 header bytes are the signature, the 32-bit version 5 and a 64-bit 16, which is also
    // the used end of a file without records. The explicit length is needed because the literal
    // contains zero bytes, at which the string would otherwise end.
    EXPECT_EQ(ReadFileBytes(BlobPath(), 0, 16), std::string("TDH1\x05\0\0\0\x10\0\0\0\0\0\0\0", 16));

    const std::vector<uint8_t> aData = Bytes(1000, 3);
    EXPECT_EQ(spBlob->Append(aData.data(), aData.size(), true), 16);
    // 16 bytes of file header, 16 of record header and 1000 of data give a used end of 1032, while
    // the file itself already has its full first step of 8 MiB.
    EXPECT_EQ(spBlob->GetUsedEnd(), 16 + 16 + 1000);
    const std::string strRecord = ReadFileBytes(BlobPath(), 16, 16);
    const uint64_t nCrc = Crc64(aData.data(), aData.size());
    // The record header is the signature, the data length as a little-endian 32-bit number (0x03E8
    // is 1000) and the 8 bytes of the CRC. The CRC covers the data alone, not the header.
    std::string strExpected("TIH1\xE8\x03\0\0", 8);
    strExpected.append(reinterpret_cast<const char*>(&nCrc), 8);
    EXPECT_EQ(strRecord, strExpected);
    EXPECT_EQ(ReadBack(*spBlob, 16), aData);
    // Offset 0 stands for "no record" throughout, since the file header lies there. It and
    // negative offsets must yield nothing rather than be looked up.
    EXPECT_TRUE(ReadBack(*spBlob, 0).empty());
    EXPECT_TRUE(ReadBack(*spBlob, -16).empty());
}

TEST_F(ThumbnailBlobFileTest, ReuseReturnsTheEqualRecordWithoutWriting)
{
    auto spBlob = NewBlob();
    const std::vector<uint8_t> aData = Bytes(500, 9);
    const int64_t nFirst = spBlob->Append(aData.data(), aData.size(), true);
    const int64_t nEnd = spBlob->GetUsedEnd();
    // With the last argument true, an equal record is looked up by its CRC first. Its offset comes
    // back and the used end stays where it was.
    EXPECT_EQ(spBlob->Append(aData.data(), aData.size(), true), nFirst);
    EXPECT_EQ(spBlob->GetUsedEnd(), nEnd);
    EXPECT_EQ(spBlob->FindByHash(Crc64(aData.data(), aData.size())), nFirst);

    // With false no lookup takes place: the same bytes are stored a second time, at the old used
    // end. Other tests rely on this to get several records of equal content.
    const int64_t nSecond = spBlob->Append(aData.data(), aData.size(), false);
    EXPECT_EQ(nSecond, nEnd);
    EXPECT_EQ(ReadBack(*spBlob, nSecond), aData);

    // A record whose data was damaged is not shared: the bytes are written anew.
    auto spOther = Bytes(300, 40);
    const int64_t nOther = spBlob->Append(spOther.data(), spOther.size(), true);
    spBlob->Close();
    // 16 bytes of record header plus 4 put the damage into the data. The CRC in the header stays
    // as it was, so a lookup that trusted the header alone would still hand out this record. The
    // Append that follows opens the closed file again by itself.
    WriteFileBytes(BlobPath(), nOther + 20, "\xFF\xFF", 2);
    const int64_t nRewritten = spBlob->Append(spOther.data(), spOther.size(), true);
    EXPECT_GT(nRewritten, nOther);
    EXPECT_EQ(ReadBack(*spBlob, nRewritten), spOther);
}

TEST_F(ThumbnailBlobFileTest, GrowsByExactlyOneStepWhenARecordDoesNotFit)
{
    auto spBlob = NewBlob();
    // With both headers the used end becomes 16 + 16 + 8 MiB - 100, which leaves 68 bytes in the
    // first step. The next record needs 16 + 200 bytes and so forces the file to grow.
    const std::vector<uint8_t> aFill = Bytes(8 * kMiB - 100, 1);
    ASSERT_EQ(spBlob->Append(aFill.data(), aFill.size(), false), 16);
    EXPECT_EQ(spBlob->GetFileLength(), 8 * kMiB);
    const std::vector<uint8_t> aData = Bytes(200, 2);
    EXPECT_GT(spBlob->Append(aData.data(), aData.size(), false), 0);
    EXPECT_EQ(spBlob->GetFileLength(), 16 * kMiB);

    // A record longer than a step: one step, and the write makes up the rest.
    const std::vector<uint8_t> aHuge = Bytes(20 * kMiB, 5);
    // The record starts at 8 MiB + 148. One more step would bring the file to 24 MiB, but the
    // record ends at 28 MiB + 164, so the final length is the record's end and not a multiple of
    // the step.
    const int64_t nHuge = spBlob->Append(aHuge.data(), aHuge.size(), false);
    ASSERT_GT(nHuge, 0);
    EXPECT_EQ(spBlob->GetFileLength(), nHuge + 16 + 20 * kMiB);
    EXPECT_EQ(ReadBack(*spBlob, nHuge), aHuge);
}

TEST_F(ThumbnailBlobFileTest, DamagedRecordsReadAsMissing)
{
    auto spBlob = NewBlob();
    const std::vector<uint8_t> aData = Bytes(1000, 7);
    // Reuse is off, so three separate records of 1016 bytes arise at 16, 1032 and 2048, and each
    // can be damaged in its own way.
    const int64_t nFirst = spBlob->Append(aData.data(), aData.size(), false);
    const int64_t nSecond = spBlob->Append(aData.data(), aData.size(), false);
    const int64_t nThird = spBlob->Append(aData.data(), aData.size(), false);
    const int64_t nEnd = spBlob->GetUsedEnd();
    spBlob->Close();

    // The value is still positive as a signed 32-bit number, so a check for negative lengths would
    // not catch it. It has to be held against the used end before a buffer of that size is
    // allocated.
    const int32_t nHugeLength = 0x7FFFFFF0;
    WriteFileBytes(BlobPath(), nFirst + 4, &nHugeLength, 4);
    WriteFileBytes(BlobPath(), nSecond + 16 + 500, "\x01", 1);
    WriteFileBytes(BlobPath(), nThird, "XIH1", 4);
    struct SCase {
        const char* pszName;
        int64_t nOffset;
    };
    // The offsets past the used end still lie inside the file, which is 8 MiB long, so the end of
    // the file cannot serve as the bound. The one inside a record points at data bytes, where no
    // record signature stands.
    const SCase aCases[] = {
        {"a length of 2 GB", nFirst},      {"a CRC that does not match", nSecond},
        {"another signature", nThird},     {"inside the header", 8},
        {"at the used end", nEnd},         {"past the used end", nEnd + 64},
        {"inside a record", nFirst + 100},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_TRUE(ReadBack(*spBlob, c.nOffset).empty());
    }

    // The index walk stops at the damaged length: what lies behind it is not found.
    EXPECT_EQ(spBlob->FindByHash(Crc64(aData.data(), aData.size())), 0);
}

TEST_F(ThumbnailBlobFileTest, ForeignHeaderMakesTheFileAnewAndResetsThumbnails)
{
    {
        // The inner scope destroys the object before the header is patched, so the next object has
        // to read the changed header from disk.
        auto spBlob = NewBlob();
        const std::vector<uint8_t> aData = Bytes(100, 1);
        (void)spBlob->Append(aData.data(), aData.size(), false);
    }
    CMediaFile* pFile = FileAt(16);
    ASSERT_EQ(pFile->GetThumbnailOffset(u"Thumbnail Offset Large"), 16);
    // Version 4 differs from the 5 that a new file carries. The signature is left intact, so the
    // version alone makes the header foreign.
    const int32_t nOldVersion = 4;
    WriteFileBytes(BlobPath(), 4, &nOldVersion, 4);

    auto spBlob = NewBlob();
    EXPECT_EQ(spBlob->GetUsedEnd(), 16);
    EXPECT_EQ(ReadFileBytes(BlobPath(), 4, 4), std::string("\x05\0\0\0", 4));
    EXPECT_EQ(pFile->GetInt64(u"Thumbnail Offset Large"), 0);
    // The small offset is reset too, although only the file of large thumbnails was replaced. The
    // file then counts as having no thumbnails and gets both sizes built again.
    EXPECT_EQ(pFile->GetInt64(u"Thumbnail Offset Small"), 0);
    EXPECT_TRUE(pFile->NeedsThumbnails());

    // Without the reset flag (the compaction's new file) the records keep their state.
    CMediaFile* pOther = FileAt(16);
    WriteFileBytes(BlobPath(), 4, &nOldVersion, 4);
    // The old object must go first: while it lives it holds the file for writing, and an
    // assignment alone would create the new object before destroying the old one, leaving the new
    // one read-only.
    spBlob.reset();
    spBlob = NewBlob(false);
    EXPECT_EQ(pOther->GetInt64(u"Thumbnail Offset Large"), 16);
}

TEST_F(ThumbnailBlobFileTest, AppendWhoseWriteFailsLeavesTheHeader)
{
    auto spBlob = NewBlob();
    // A record takes 4016 bytes: the first runs from 16 to 4032, and the second would reach 8048,
    // across the limit of 6000 set below.
    const std::vector<uint8_t> aData = Bytes(4000, 2);
    ASSERT_EQ(spBlob->Append(aData.data(), aData.size(), false), 16);
    const int64_t nEnd = spBlob->GetUsedEnd();

    // Writes past 6000 bytes fail (EFBIG) while the limit holds.
    struct sigaction ignore {};
    struct sigaction previous {};
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that Append
    // can handle.
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
    rlimit limitBefore{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limitBefore), 0);
    rlimit limit = limitBefore;
    // Lowering the soft limit alone leaves the hard limit in place, so the old value can be set
    // again without privileges. The limit holds for the whole process, hence its removal before
    // the first expectation.
    limit.rlim_cur = 6000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const int64_t nOffset = spBlob->Append(aData.data(), aData.size(), false);
    setrlimit(RLIMIT_FSIZE, &limitBefore);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_EQ(nOffset, 0);
    EXPECT_EQ(spBlob->GetUsedEnd(), nEnd);
    // The used end did not move, so the next record goes to the same place and overwrites whatever
    // the failed write left there.
    const int64_t nNext = spBlob->Append(aData.data(), aData.size(), false);
    EXPECT_EQ(nNext, nEnd);
    EXPECT_EQ(ReadBack(*spBlob, nNext), aData);
}

TEST_F(ThumbnailBlobFileTest, ReadOnlyAndPartyModeStoreNothing)
{
    auto spBlob = NewBlob();
    const std::vector<uint8_t> aData = Bytes(100, 4);
    const int64_t nOffset = spBlob->Append(aData.data(), aData.size(), false);

    // The first object holds the file for writing: a second one reads only.
    auto spSecond = NewBlob();
    EXPECT_TRUE(spSecond->IsReadOnly());
    EXPECT_EQ(ReadBack(*spSecond, nOffset), aData);
    EXPECT_EQ(spSecond->Append(aData.data(), aData.size(), false), 0);
    EXPECT_FALSE(spSecond->Erase());
    // The reading object is gone before party mode is tested, so the refusals below come from the
    // rights and not from a second user of the file.
    spSecond.reset();

    Db().GetDatabaseRights()->SetPartyMode(true);
    EXPECT_EQ(spBlob->Append(aData.data(), aData.size(), false), 0);
    EXPECT_FALSE(spBlob->Erase());
    EXPECT_TRUE(std::filesystem::exists(BlobPath().ToUtf8()));
    Db().GetDatabaseRights()->SetPartyMode(false);
    // The same object that was refused a moment ago may erase once party mode is off: the rights
    // are asked at each call, not just when the file is opened.
    EXPECT_TRUE(spBlob->Erase());
    EXPECT_FALSE(std::filesystem::exists(BlobPath().ToUtf8()));
}

TEST_F(ThumbnailBlobFileTest, CompactionWantedOnlyAboveTwoStepsAndThirtyPercent)
{
    struct SCase {
        const char* pszName;
        int nReferenced;
        int nOrphans;
        size_t nRecordSize;
        bool bWanted;
    };
    // Ten records of 2 MiB make about 20 MiB, above two steps of 8 MiB. Three orphans in ten are
    // exactly the 30 percent that does not suffice yet, four in ten do. The first case has nothing
    // but orphans, yet its 10 KB stay far below the size limit.
    const SCase aCases[] = {
        {"small file, all orphans", 0, 10, 1000, false},
        {"large, 30 % orphans", 7, 3, 2 * kMiB, false},
        {"large, 40 % orphans", 6, 4, 2 * kMiB, true},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.pszName);
        // Each case needs an empty file and an empty file map. Media files left from the case
        // before would still refer to offsets such as 16 and turn orphans into referenced records.
        std::filesystem::remove(BlobPath().ToUtf8());
        FileMap().RemoveAll();
        auto spBlob = NewBlob();
        for (int i = 0; i < c.nReferenced + c.nOrphans; ++i) {
            const std::vector<uint8_t> aData = Bytes(c.nRecordSize, static_cast<uint8_t>(i));
            const int64_t nOffset = spBlob->Append(aData.data(), aData.size(), false);
            if (i < c.nReferenced)
                FileAt(nOffset);
        }
        EXPECT_FALSE(spBlob->IsCompactionWanted()) << "only a reuse lookup decides";
        (void)spBlob->FindByHash(0);
        EXPECT_EQ(spBlob->IsCompactionWanted(), c.bWanted);
        // Compact follows the same decision and returns false where no compaction is wanted.
        EXPECT_EQ(spBlob->Compact(&Db()), c.bWanted);
    }
}

TEST_F(ThumbnailBlobFileTest, CompactionRewritesOffsetsAndKeepsEveryReferencedRecord)
{
    auto spBlob = NewBlob();
    std::vector<std::vector<uint8_t>> aRecords;
    std::vector<CMediaFile*> aFiles;
    for (int i = 0; i < 12; ++i) {
        // The lengths differ by i, so every record has its own size and a mix-up of two records
        // shows up in the used end as well as in the content.
        aRecords.push_back(Bytes(2 * kMiB + i, static_cast<uint8_t>(i)));
        const int64_t nOffset = spBlob->Append(aRecords.back().data(), aRecords.back().size(), false);
        // Every third record is referenced, by two files each.
        if (i % 3 == 0) {
            aFiles.push_back(FileAt(nOffset));
            aFiles.push_back(FileAt(nOffset));
        }
    }
    const int64_t nLengthBefore = spBlob->GetFileLength();
    (void)spBlob->FindByHash(1);
    ASSERT_TRUE(spBlob->IsCompactionWanted());
    ASSERT_TRUE(spBlob->Compact(&Db()));

    ASSERT_TRUE(spBlob->Open());
    EXPECT_LT(spBlob->GetFileLength(), nLengthBefore);
    // Records 0, 3, 6 and 9 survive: the file header, four record headers, four times 2 MiB and
    // the extra 0 + 3 + 6 + 9 bytes.
    EXPECT_EQ(spBlob->GetUsedEnd(), 16 + 4 * 16 + (2 * kMiB) * 4 + 0 + 3 + 6 + 9);
    for (size_t i = 0; i < aFiles.size(); ++i) {
        SCOPED_TRACE(i);
        const int64_t nOffset = spBlob->GetFileOffset(aFiles[i]);
        // Files come in pairs per kept record, so file 5 belongs to record (5 / 2) * 3 = 6.
        EXPECT_EQ(ReadBack(*spBlob, nOffset), aRecords[(i / 2) * 3]);
    }
    // Two files that shared a record still share it afterwards; a copy for each reference would
    // double the data.
    EXPECT_EQ(spBlob->GetFileOffset(aFiles[0]), spBlob->GetFileOffset(aFiles[1]));
    // The compaction writes a neighbouring file with "(1)" in its name, which must not be left
    // behind.
    EXPECT_FALSE(std::filesystem::exists(TempPath("thumbs/Thumbnails (large) (1).zrd").ToUtf8()));
}

TEST_F(ThumbnailBlobFileTest, ThreadPreloadFillsTheCacheInOffsetOrder)
{
    auto spBlob = NewBlob();
    CMediaInfoArray files(&Db());
    std::vector<std::vector<uint8_t>> aRecords;
    for (int i = 0; i < 5; ++i) {
        aRecords.push_back(Bytes(3000, static_cast<uint8_t>(i * 11)));
        files.Append(FileAt(spBlob->Append(aRecords.back().data(), aRecords.back().size(), false))->GetKey());
    }
    // The records lie 3016 bytes apart and the fifth starts at 12080, so 12345 falls into its data
    // and is no valid offset.
    CMediaFile* pDamaged = FileAt(12345);
    files.Append(pDamaged->GetKey());

    CThumbnailBlobCache& cache = spBlob->GetCache();
    ASSERT_TRUE(cache.Preload(files));
    // The thread works on its own, so the cache may be examined only after its state has returned
    // to 0.
    ASSERT_TRUE(thread_test::Eventually([&] { return cache.GetThreadState() == 0; }));
    EXPECT_EQ(cache.GetByteTotal(), 5 * 3000);
    for (int i = 0; i < 5; ++i) {
        std::vector<uint8_t> aData;
        EXPECT_TRUE(cache.Lookup(spBlob->GetFileOffset(files.GetFileAt(i)), aData));
        EXPECT_EQ(aData, aRecords[static_cast<size_t>(i)]);
    }
    // A failed read is remembered as present without bytes.
    std::vector<uint8_t> aNone;
    EXPECT_TRUE(cache.Lookup(12345, aNone));
    EXPECT_TRUE(aNone.empty());
    // Lookup reports that the offset is known, Read whether there are bytes. A remembered failure
    // therefore gives true there and false here.
    EXPECT_FALSE(spBlob->Read(12345, true, aNone));

    cache.Clear();
    // Offset 16 is the first record, which was in the cache before, so a miss shows that Clear
    // dropped it.
    EXPECT_FALSE(cache.Lookup(16, aNone));
    EXPECT_EQ(cache.GetByteTotal(), 0);
}

TEST_F(ThumbnailBlobFileTest, ThreadAppendsAndReadsFromSeveralThreads)
{
    auto spBlob = NewBlob();
    std::vector<std::thread> aThreads;
    std::atomic<int> nFailures{0};
    // Odd i give the seed i in all four threads. Even i give t * 50 + i, at most 198, which fits
    // into a byte and repeats in no other thread. So 25 contents are fought over by everyone and
    // 25 belong to each thread.
    for (int t = 0; t < 4; ++t) {
        aThreads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                // Half of the records are shared by all threads.
                const std::vector<uint8_t> aData = Bytes(2000, static_cast<uint8_t>(i % 2 ? i : t * 50 + i));
                const int64_t nOffset = spBlob->Append(aData.data(), aData.size(), true);
                std::vector<uint8_t> aBack;
                // The offset is tested first, so a failed Append is counted once and never read
                // back.
                if (nOffset <= 0 || !spBlob->Read(nOffset, true, aBack) || aBack != aData)
                    ++nFailures;
            }
        });
    }
    // The threads use spBlob and nFailures by reference, so all must have ended before the count
    // is read and the locals go away.
    for (std::thread& thread : aThreads)
        thread.join();
    EXPECT_EQ(nFailures.load(), 0);
}

} // namespace
