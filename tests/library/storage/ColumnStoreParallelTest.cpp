// The column stores load and save on several threads at once: every value comes back, only
// the stores that changed are written, and a save or load killed at any moment leaves a
// library that loads with each store's old or new values.

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/storage/DataHolder.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/LibraryTest.h"
#include "support/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

constexpr int kParallelStoreFields = 12;
// Enough rows that saves and loads take a while, which gives the kills below something to
// interrupt.
constexpr int kParallelStoreRecords = 3000;

CWString ParallelStoreFieldName(int nField)
{
    return nField == 0 ? CWString(u"Filename") : CWString::FormatNew(u"Parallel %d", nField);
}

// Each value follows from its record and field number alone, so the checks can work it out again
// without keeping a copy. File names are unique, fields 1, 5 and 9 hold integers, and the rest mix
// empty values with repeats: field 2 cycles through 80 texts, field 11 through 440.
CWString ParallelStoreValue(int nRecord, int nField)
{
    if (nField == 0)
        return CWString::FormatNew(u"/music/%d/%d.mp3", nRecord / 12, nRecord);
    if (nField % 4 == 1)
        return CWString::FormatNew(u"%d", nRecord * nField);
    if ((nRecord + nField) % 9 == 0)
        return CWString();
    return CWString::FormatNew(u"Value %d of field %d \U0001F3B5", nRecord % (nField * 40), nField);
}

// A store written again gets either a new inode, if a new file replaces it, or a new modification
// time, if it is written in place. Comparing both catches either way.
std::pair<ino_t, int64_t> ParallelStoreIdentity(const fs::path& path)
{
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value.
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return {st.st_ino, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

class CColumnStoreParallelTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        ASSERT_TRUE(Db().Load());
        for (int nField = 0; nField < kParallelStoreFields; ++nField)
            AddField(ParallelStoreFieldName(nField), nField % 4 == 1 ? TypeInteger : TypeString);
        // Held to the end of SetUp, so all the records are added under one lock.
        CScopedLock lock(Db().GetLock());
        for (int nRecord = 0; nRecord < kParallelStoreRecords; ++nRecord) {
            CMediaFile* pRecord = AddRecord();
            // Record pointers do not outlive a reopened library, so the tests keep keys and look
            // the records up again.
            m_anKeys.push_back(pRecord->GetKey());
            for (int nField = 0; nField < kParallelStoreFields; ++nField)
                pRecord->SetString(ParallelStoreFieldName(nField), ParallelStoreValue(nRecord, nField), false);
        }
    }

    fs::path StorePath(int nField)
    {
        return fs::path(Fields().FindField(ParallelStoreFieldName(nField))->GetDataHolder()->GetFilePath().ToUtf8());
    }

    // Every value of every record in the library, as the fixture made them.
    void ExpectParallelStoreValues(HVDB& library)
    {
        // The mask has every bit set, so a record counts whichever saved flag it has.
        ASSERT_EQ(library.GetMFDB()->CountFiles(0xFFFFFFFF), kParallelStoreRecords);
        for (int nRecord = 0; nRecord < kParallelStoreRecords; ++nRecord) {
            CMediaFile* pRecord = library.GetFileMap()->GetFile(m_anKeys[size_t(nRecord)]);
            ASSERT_NE(pRecord, nullptr) << nRecord;
            for (int nField = 0; nField < kParallelStoreFields; ++nField)
                ASSERT_EQ(pRecord->GetString(ParallelStoreFieldName(nField)), ParallelStoreValue(nRecord, nField))
                    << nRecord << " " << nField;
        }
    }

    std::vector<int> m_anKeys;
};

TEST_F(CColumnStoreParallelTest, StoresRoundTripAndOnlyChangedOnesAreWrittenThread)
{
    // The second argument makes the save write every store. The later save passes false and writes
    // just the changed ones.
    ASSERT_TRUE(Db().Save(false, true));
    Reopen();
    ASSERT_TRUE(Db().Load());
    // The load read every store at once.
    for (int nField = 0; nField < kParallelStoreFields; ++nField)
        EXPECT_TRUE(Fields().FindField(ParallelStoreFieldName(nField))->GetDataHolder()->IsLoaded()) << nField;
    ExpectParallelStoreValues(Db());

    std::vector<std::pair<ino_t, int64_t>> aBefore;
    for (int nField = 0; nField < kParallelStoreFields; ++nField)
        aBefore.push_back(ParallelStoreIdentity(StorePath(nField)));
    // Lets the file clock move on, so a store written again can't end up with the time it had
    // before.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The file names, two string fields and one integer field. For record 17, field 10 starts out
    // empty (17 + 10 is divisible by 9), so it goes from no value to one.
    const std::vector<int> anChanged = {0, 3, 5, 10};
    CMediaFile* pRecord = FileMap().GetFile(m_anKeys[17]);
    // SetString must report a change. If the new value equalled the old one, the store would
    // rightly not be written and the check below would mislead.
    for (const int nField : anChanged)
        ASSERT_TRUE(pRecord->SetString(ParallelStoreFieldName(nField), nField == 0 ? u"/moved.mp3" : u"5", false));
    ASSERT_TRUE(Db().Save(false, false));
    for (int nField = 0; nField < kParallelStoreFields; ++nField) {
        const bool bChanged = std::find(anChanged.begin(), anChanged.end(), nField) != anChanged.end();
        EXPECT_EQ(ParallelStoreIdentity(StorePath(nField)) != aBefore[size_t(nField)], bChanged) << nField;
    }

    Reopen();
    ASSERT_TRUE(Db().Load());
    pRecord = FileMap().GetFile(m_anKeys[17]);
    EXPECT_EQ(pRecord->GetString(u"Filename"), u"/moved.mp3");
    EXPECT_EQ(pRecord->GetString(ParallelStoreFieldName(10)), u"5");
    // Field 4 was not among the changed ones, so its untouched file must still give the first
    // value.
    EXPECT_EQ(pRecord->GetString(ParallelStoreFieldName(4)), ParallelStoreValue(17, 4));
}

// The child saves every store again and again (each save writes them all, in parallel) and
// loads the library between saves; killed at any moment, it leaves each store either before
// or after a save, never damaged.
TEST_F(CColumnStoreParallelTest, SaveOrLoadKilledMidwayLeavesALoadableLibrary)
{
    ASSERT_TRUE(Db().Save(false, true));
    const int nChangedKey = m_anKeys[5];
    for (const int nDelayMs : {3, 20, 60, 150}) {
        SCOPED_TRACE(nDelayMs);
        // The child works on its own copy of the library in memory, so the parent's records keep
        // their first values. The files are shared, though, and each later child starts from
        // whatever the one before left on disk.
        const pid_t nChild = StartChildProcess([this, nChangedKey]() {
            for (int nRound = 1;; ++nRound) {
                CMediaFile* pRecord = FileMap().GetFile(nChangedKey);
                // Starts at 1, so Filename keeps its value and just the other fields take the
                // round number.
                for (int nField = 1; nField < kParallelStoreFields; ++nField)
                    (void)pRecord->SetString(ParallelStoreFieldName(nField), CWString::FormatNew(u"%d", nRound), false);
                (void)Db().Save(false, true);
                // A second library on the same folder, so the kill can also fall in the middle of
                // a load.
                HVDB other(u"Other", LibraryFolder());
                (void)other.Load();
            }
            // Never reached, as the loop has no end. It gives the function its int result.
            return 0;
        });
        // Must stop the test on failure: kill with -1 would signal every process it may reach, and
        // with 0 the test's own process group.
        ASSERT_GT(nChild, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(nDelayMs));
        // SIGKILL can't be caught, so the child gets no chance to finish a write or tidy up.
        kill(nChild, SIGKILL);
        // Waits until the child is really gone. Otherwise it might still be writing while the
        // library is opened below.
        WaitForChildProcess(nChild);

        HVDB library(u"Other", LibraryFolder());
        ASSERT_TRUE(library.Load());
        ASSERT_EQ(library.GetMFDB()->CountFiles(0xFFFFFFFF), kParallelStoreRecords);
        // Steps of 11 keep the check short and pass over index 5, the changed record, since 5 is
        // no multiple of 11.
        for (int nRecord = 0; nRecord < kParallelStoreRecords; nRecord += 11) {
            CMediaFile* pRecord = library.GetFileMap()->GetFile(m_anKeys[size_t(nRecord)]);
            ASSERT_NE(pRecord, nullptr);
            for (int nField = 0; nField < kParallelStoreFields; ++nField)
                ASSERT_EQ(pRecord->GetString(ParallelStoreFieldName(nField)), ParallelStoreValue(nRecord, nField))
                    << nRecord << " " << nField;
        }
        // The changed record holds, field by field, its first value or one round's.
        CMediaFile* pChanged = library.GetFileMap()->GetFile(nChangedKey);
        ASSERT_NE(pChanged, nullptr);
        for (int nField = 1; nField < kParallelStoreFields; ++nField) {
            const CWString strValue = pChanged->GetString(ParallelStoreFieldName(nField));
            // The test for an empty text is needed because find_first_not_of finds nothing in one,
            // and it would pass as a round number. Field 4 of this record starts out empty (5 + 4
            // is divisible by 9), so there an empty value is accepted by the second comparison.
            const bool bRound = strValue.IsNotEmpty() &&
                                strValue.ToUtf8().find_first_not_of("0123456789") == std::string::npos;
            EXPECT_TRUE(bRound || strValue == ParallelStoreValue(5, nField)) << nField << " " << strValue.ToUtf8();
        }
    }
}

} // namespace
