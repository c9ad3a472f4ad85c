// The album table against a store database double: the bytes of "AlbumTable.mg" it writes,
// when it trusts the file (strictly newer than the album-id column), whole records only, the
// image texts it rewrites, and lookups while the thread builds.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "core/Utf8.h"
#include "store/giants/MGAlbumTable.h"
#include "support/HalvoraTest.h"

namespace fs = std::filesystem;

namespace {

// One row of the double. A negative nFileKey makes GetRecord fail, as for a record that cannot be
// read.
struct SMGTestRecord {
    int nFileKey;
    int nAlbumId;
    CWString strImage;
};

// Records in file-list order; GetRecordCount can be held until the test lets it go.
class CMGTestRecords : public IMGAlbumRecords {
public:
    explicit CMGTestRecords(fs::path pathFolder, std::vector<SMGTestRecord> records = {})
        : m_pathFolder(std::move(pathFolder)), m_records(std::move(records))
    {
    }

    CWString GetFolder() const override { return CWString::FromUtf8(m_pathFolder.string() + "/"); }
    // Called on the table's thread. It reports its arrival, waits while the test holds it, and
    // then counts one walk over the records; a table that trusts its file leaves the count at 0.
    int GetRecordCount() const override
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_bEntered = true;
        m_changed.notify_all();
        // Waiting gives up the mutex, so Release can take it and clear the flag.
        m_changed.wait(lock, [this] { return !m_bHold; });
        ++m_nWalks;
        return static_cast<int>(m_records.size());
    }
    bool GetRecord(int nIndex, int& nFileKey, int& nAlbumId, CWString& strImageFile) override
    {
        const SMGTestRecord& record = m_records[static_cast<size_t>(nIndex)];
        if (record.nFileKey < 0)
            return false;
        nFileKey = record.nFileKey;
        nAlbumId = record.nAlbumId;
        strImageFile = record.strImage;
        return true;
    }
    // Notes the indexes written, so a test can tell an unchanged text from one that was written
    // back with the same content.
    void SetImageFile(int nIndex, const CWString& strImageFile) override
    {
        m_records[static_cast<size_t>(nIndex)].strImage = strImageFile;
        m_written.push_back(nIndex);
    }

    // Has to be called before the table is built, because its thread may ask for the count at
    // once.
    void Hold()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_bHold = true;
    }
    // Returns once the table's thread is inside GetRecordCount, which makes "during the build" a
    // certain moment and not a matter of timing.
    void WaitEntered()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait(lock, [this] { return m_bEntered; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_bHold = false;
        m_changed.notify_all();
    }
    int Walks() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_nWalks;
    }

    // These are not guarded by the mutex; the tests look at them after WaitForExit.
    fs::path m_pathFolder;
    std::vector<SMGTestRecord> m_records;
    std::vector<int> m_written;

private:
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    mutable bool m_bEntered = false;
    mutable int m_nWalks = 0;
    bool m_bHold = false;
};

// Spells out the file format: key, then album id, lowest byte first. {11, 500} gives 0B 00 00 00
// F4 01 00 00.
std::string MGTestTableBytes(const std::vector<std::pair<int32_t, int32_t>>& pairs)
{
    std::string strBytes;
    for (const auto& [nKey, nAlbum] : pairs) {
        for (const int32_t n : {nKey, nAlbum}) {
            // Unsigned, so that a negative id shifts cleanly: -7 becomes F9 FF FF FF.
            const auto u = static_cast<uint32_t>(n);
            for (int nShift = 0; nShift < 32; nShift += 8)
                strBytes.push_back(static_cast<char>((u >> nShift) & 0xFF));
        }
    }
    return strBytes;
}

void MGTestWrite(const fs::path& path, const std::string& strBytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << strBytes;
}

std::string MGTestRead(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Sets access and modification time to a whole second, so two files can be given exactly equal
// times.
void MGTestSetTime(const fs::path& path, time_t nSeconds)
{
    const struct timespec times[2] = {{nSeconds, 0}, {nSeconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class MGAlbumTableTest : public CHalvoraTest {
protected:
    fs::path TablePath() const { return HomePath() / "AlbumTable.mg"; }
    fs::path ColumnPath() const { return HomePath() / "field (store field_ album id).zrd"; }

    // A table file of these bytes with the column written at column time, the table at table time.
    void WriteFiles(const std::string& strTable, time_t nColumnTime, time_t nTableTime)
    {
        MGTestWrite(ColumnPath(), "column");
        MGTestWrite(TablePath(), strTable);
        // The times are set after both writes, since writing would move them to the present.
        MGTestSetTime(ColumnPath(), nColumnTime);
        MGTestSetTime(TablePath(), nTableTime);
    }
};

// Records 11 and 14 share album 500: both go to the file, and the lookup gives the later key, 14.
// Record 12 has album 0 and the third row cannot be read, so neither is in the table. A negative
// album id counts as an album.
TEST_F(MGAlbumTableTest, BuildWritesWholeRecordsOfAlbumsAndTheLaterKeyWins)
{
    CMGTestRecords records(HomePath(), {{11, 500, u"c:/art/Large/Large.jpg"},
                                        {12, 0, u"Large.jpg"},
                                        {-1, 0, u""},
                                        {13, 600, u"c:/art/large.jpg"},
                                        {14, 500, u""},
                                        {15, -7, u"Medium.jpg"}});
    {
        MGAlbumTable table(&records);
        table.WaitForExit();
        EXPECT_EQ(table.Lookup(u"500"), 14);
        // Leading spaces and text after the number are ignored, so this finds album 600.
        EXPECT_EQ(table.Lookup(u" 600 tracks"), 13);
        EXPECT_EQ(table.Lookup(u"-7"), 15);
        EXPECT_EQ(table.Lookup(u"0"), -1);
        EXPECT_EQ(table.Lookup(u"not a number"), -1);
    }
    EXPECT_EQ(MGTestRead(TablePath()), MGTestTableBytes({{11, 500}, {13, 600}, {14, 500}, {15, -7}}));
    // Only a text that held "Large" is written back; "large" and records without an album stay.
    EXPECT_EQ(records.m_written, std::vector<int>{0});
    // Both places in the text are replaced, the folder and the file name.
    EXPECT_EQ(records.m_records[0].strImage, CWString(u"c:/art/Medium/Medium.jpg"));
    EXPECT_EQ(records.m_records[1].strImage, CWString(u"Large.jpg"));
}

TEST_F(MGAlbumTableTest, ANewerTableFileIsReadAndAnyOtherIsRebuilt)
{
    struct SCase {
        const char* pszName;
        std::string strTable;
        time_t nColumnTime;
        time_t nTableTime;
        bool bReadFromFile;
        int nKeyOf77;
        int nKeyOf88;
    };
    // One and a half records: the first 8 bytes are {21, 77}, and the other 4 are key 22 without
    // its album, which is dropped.
    const std::string strTwelve = MGTestTableBytes({{21, 77}, {22, 88}}).substr(0, 12);
    // A key of 31 can only come from the records and one from 21 to 23 only from the file, so the
    // lookups show which source was used. In the first row album 77 occurs twice and the later
    // key, 23, wins.
    const SCase cases[] = {
        {"newer file", MGTestTableBytes({{21, 77}, {22, 88}, {23, 77}}), 1000, 2000, true, 23, 22},
        {"12 bytes: one record", strTwelve, 1000, 2000, true, 21, -1},
        {"equal times", MGTestTableBytes({{21, 77}}), 2000, 2000, false, 31, -1},
        {"older file", MGTestTableBytes({{21, 77}}), 3000, 2000, false, 31, -1},
        {"empty file", std::string(), 1000, 2000, false, 31, -1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        WriteFiles(c.strTable, c.nColumnTime, c.nTableTime);
        CMGTestRecords records(HomePath(), {{31, 77, u""}});
        MGAlbumTable table(&records);
        table.WaitForExit();
        EXPECT_EQ(records.Walks(), c.bReadFromFile ? 0 : 1);
        EXPECT_EQ(table.Lookup(u"77"), c.nKeyOf77);
        EXPECT_EQ(table.Lookup(u"88"), c.nKeyOf88);
        // A trusted file stays as it is, down to the half record; a rebuild replaces it with the
        // one record.
        EXPECT_EQ(MGTestRead(TablePath()), c.bReadFromFile ? c.strTable : MGTestTableBytes({{31, 77}}));
    }
}

// With no column file there is no time to compare with, and the table file is taken without a
// walk.
TEST_F(MGAlbumTableTest, WithoutTheColumnFileATableFileIsTrusted)
{
    MGTestWrite(TablePath(), MGTestTableBytes({{5, 9}}));
    CMGTestRecords records(HomePath());
    MGAlbumTable table(&records);
    table.WaitForExit();
    EXPECT_EQ(table.Lookup(u"9"), 5);
    EXPECT_EQ(records.Walks(), 0);
}

// The one record has no album, so the rebuild finds nothing to write. The stale file must go too,
// or album 2 would still be named on disk.
TEST_F(MGAlbumTableTest, AnEmptyDatabaseWritesNoFile)
{
    WriteFiles(MGTestTableBytes({{1, 2}}), 3000, 2000);
    CMGTestRecords records(HomePath(), {{4, 0, u""}});
    MGAlbumTable table(&records);
    table.WaitForExit();
    EXPECT_FALSE(fs::exists(TablePath()));
    EXPECT_EQ(table.Lookup(u"2"), -1);
}

TEST_F(MGAlbumTableTest, ALookupDuringTheBuildAnswersMinusOneAndAStopWritesNoFile)
{
    // The old file is stale, so the thread rebuilds while the old file still names album 77.
    WriteFiles(MGTestTableBytes({{21, 77}}), 3000, 2000);
    CMGTestRecords records(HomePath(), {{31, 77, u""}});
    records.Hold();
    {
        MGAlbumTable table(&records);
        records.WaitEntered();
        // A lookup neither waits for the build nor answers from the stale file, which would give
        // 21.
        EXPECT_EQ(table.Lookup(u"77"), -1);
        records.Release();
        table.WaitForExit();
        EXPECT_EQ(table.Lookup(u"77"), 31);
    }
    WriteFiles(MGTestTableBytes({{21, 77}}), 3000, 2000);
    CMGTestRecords stopped(HomePath(), {{31, 77, u""}});
    stopped.Hold();
    MGAlbumTable table(&stopped);
    stopped.WaitEntered();
    // The flag is set while the thread is still held in GetRecordCount, so the thread finds it
    // when it goes on. Releasing first could let the build finish.
    table.SetStopFlag();
    stopped.Release();
    table.WaitForExit();
    // The stale file is gone as well, so a stopped build leaves nothing that a later start could
    // take for a finished table.
    EXPECT_FALSE(fs::exists(TablePath()));
    EXPECT_EQ(table.Lookup(u"77"), -1);
}

} // namespace
