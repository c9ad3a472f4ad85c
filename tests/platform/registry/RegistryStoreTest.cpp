/*
 * Exercises the store that keeps a registry tree in an XML file, using real files below the test's
 * home folder. Changes made through a store are pending: its own reads see them at once, and they
 * reach the file on Flush or when the store is destroyed, which is why many tests end a store with
 * an inner block before looking at the result. A second store on the same path, in this process or
 * in a child, plays the other writer or reads back what was written. A flush is expected to apply
 * the pending changes to the file's current content, and a file that cannot be read must stay as
 * it is.
 */
#include "platform/registry/RegistryStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "platform/registry/Registry.h"
#include "support/ChildProcess.h"
#include "support/HalvoraTest.h"

namespace {

// The two text helpers go round the store, so a test can plant exact bytes in the file and later
// compare them with what is there.
class RegistryStoreTest : public CHalvoraTest {
protected:
    CWString FilePath() const { return CWString::FromUtf8((HomePath() / "Settings.xml").string()); }

    // Binary mode returns the bytes as they are on disk. A file that cannot be opened gives an
    // empty text rather than an error.
    std::string FileText() const
    {
        std::ifstream in(HomePath() / "Settings.xml", std::ios::binary);
        std::stringstream stream;
        stream << in.rdbuf();
        return stream.str();
    }

    // The stream closes on return, so a store opened afterwards finds the whole text.
    void WriteFileText(const std::string& strText) const
    {
        std::ofstream out(HomePath() / "Settings.xml", std::ios::binary | std::ios::trunc);
        out << strText;
    }
};

// A missing value gives all ones, so the comparison in the caller fails with a readable number and
// no empty result is dereferenced. All ones is therefore no use as an expected value.
uint64_t NumberOf(CRegistryStore& store, const char16_t* pszKey, const char16_t* pszName)
{
    const auto value = store.ReadValue(pszKey, pszName);
    return value ? value->m_nNumber : ~0ull;
}

TEST_F(RegistryStoreTest, AMissingFileIsAnEmptyTreeAndFlushWritesAUserOnlyFile)
{
    {
        CRegistryStore store(FilePath());
        EXPECT_TRUE(store.Refresh());
        EXPECT_FALSE(store.KeyExists(u"Properties"));
        ASSERT_TRUE(store.SetValue(u"Properties", u"Volume", SRegistryValue::FromDword(80)));
        EXPECT_TRUE(store.HasPendingChanges());
        EXPECT_EQ(80u, NumberOf(store, u"Properties", u"Volume")) << "a write is seen at once";
        EXPECT_FALSE(std::filesystem::exists(HomePath() / "Settings.xml")) << "nothing is written before a flush";
        ASSERT_TRUE(store.Flush());
        EXPECT_FALSE(store.HasPendingChanges());
    }
    struct stat st;
    ASSERT_EQ(0, stat((HomePath() / "Settings.xml").c_str(), &st));
    // st_mode also carries the file type, so the mask keeps just the permission bits. 0600 is read
    // and write for the owner and nothing for group and others.
    EXPECT_EQ(0600u, st.st_mode & 0777u);

    CRegistryStore reopened(FilePath());
    // The names are in another case than when written, so lookup through a store has to ignore
    // case too.
    EXPECT_EQ(80u, NumberOf(reopened, u"properties", u"VOLUME"));
}

TEST_F(RegistryStoreTest, AFolderRemovedWhileTheStoreIsOpenIsMadeAgainByTheFlush)
{
    const std::filesystem::path folder = HomePath() / "config";
    std::filesystem::create_directories(folder);
    const CWString strPath = CWString::FromUtf8((folder / "Settings.xml").string());
    CRegistryStore store(strPath);
    ASSERT_TRUE(store.Refresh());
    // The store has already read from this path once, so the flush must cope with a folder that
    // has gone since.
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(store.SetValue(u"Properties", u"Volume", SRegistryValue::FromDword(7)));
    ASSERT_TRUE(store.Flush());
    CRegistryStore reopened(strPath);
    EXPECT_EQ(7u, NumberOf(reopened, u"Properties", u"Volume"));
}

TEST_F(RegistryStoreTest, PendingChangesAreWrittenWhenTheStoreGoes)
{
    {
        CRegistryStore store(FilePath());
        // There is no Flush here; the destructor at the end of the block is what has to write the
        // value.
        ASSERT_TRUE(store.SetValue(u"Properties", u"Volume", SRegistryValue::FromDword(3)));
    }
    CRegistryStore reopened(FilePath());
    EXPECT_EQ(3u, NumberOf(reopened, u"Properties", u"Volume"));
}

TEST_F(RegistryStoreTest, TheRootKeyCannotBeChanged)
{
    CRegistryStore store(FilePath());
    // An empty path and a lone backslash both split into no names, so both mean the root.
    EXPECT_FALSE(store.SetValue(u"", u"x", SRegistryValue::FromDword(1)));
    EXPECT_FALSE(store.DeleteKey(u"\\"));
    EXPECT_FALSE(store.HasPendingChanges());
}

TEST_F(RegistryStoreTest, ADamagedFileIsNeverWrittenOver)
{
    // Both elements are left open, so the parser has to refuse this text.
    const std::string strDamaged = "<HalvoraSettings Version=\"1\" OldestReader=\"1\"><Key Name=\"P\">";
    WriteFileText(strDamaged);
    {
        CRegistryStore store(FilePath());
        auto refreshed = store.Refresh();
        ASSERT_FALSE(refreshed);
        EXPECT_NE(std::string::npos, refreshed.Error().m_strMessage.find("Settings.xml")) << "the error names the file";
        // The refused write must leave nothing pending, or the Flush below and the destructor
        // would have something to put over the damaged file.
        EXPECT_FALSE(store.SetValue(u"Properties", u"Volume", SRegistryValue::FromDword(1)));
        EXPECT_FALSE(store.ReadValue(u"Properties", u"Volume"));
        EXPECT_TRUE(store.Flush()) << "nothing is pending";
    }
    // Compared after the block, because the destructor is one more point at which a store could
    // write.
    EXPECT_EQ(strDamaged, FileText());
}

TEST_F(RegistryStoreTest, AFileOfANewerFormatIsNeverWrittenOver)
{
    // This is well-formed XML, refused for its OldestReader of 9 alone, so the protection must
    // cover more than parse errors.
    const std::string strNewer = R"(<HalvoraSettings Version="9" OldestReader="9"><Key Name="P"/></HalvoraSettings>)";
    WriteFileText(strNewer);
    {
        CRegistryStore store(FilePath());
        EXPECT_FALSE(store.Refresh());
        EXPECT_FALSE(store.CreateKey(u"Other"));
    }
    EXPECT_EQ(strNewer, FileText());
}

TEST_F(RegistryStoreTest, ReadsSeeAnotherWritersFlushAndKeepTheirOwnPendingChanges)
{
    CRegistryStore reader(FilePath());
    // Left unflushed on purpose: when the reader later takes in the other writer's file, it has to
    // lay this change over the new content.
    ASSERT_TRUE(reader.SetValue(u"Mine", u"Pending", SRegistryValue::FromDword(1)));
    {
        CRegistryStore writer(FilePath());
        ASSERT_TRUE(writer.SetValue(u"Theirs", u"Value", SRegistryValue::FromString(u"new")));
        ASSERT_TRUE(writer.Flush());
    }
    // No Refresh comes first, so ReadValue itself has to notice that the file changed.
    const auto value = reader.ReadValue(u"Theirs", u"Value");
    ASSERT_TRUE(value);
    EXPECT_EQ(u"new", value->m_strText.View());
    EXPECT_EQ(1u, NumberOf(reader, u"Mine", u"Pending"));
}

TEST_F(RegistryStoreTest, FlushAppliesOnlyItsOwnChangesOverAnotherWriters)
{
    {
        CRegistryStore seed(FilePath());
        ASSERT_TRUE(seed.SetValue(u"Shared", u"Old", SRegistryValue::FromDword(1)));
        ASSERT_TRUE(seed.SetValue(u"Shared", u"Kept", SRegistryValue::FromDword(2)));
        ASSERT_TRUE(seed.SetValue(u"Doomed\\Child", u"x", SRegistryValue::FromDword(3)));
    }
    CRegistryStore first(FilePath());
    CRegistryStore second(FilePath());
    // Both stores read the seeded file before either changes it, so the second one's view is out
    // of date when it flushes. If it wrote its whole tree instead of its own two changes, Old and
    // Doomed would come back.
    ASSERT_TRUE(first.Refresh());
    ASSERT_TRUE(second.Refresh());

    ASSERT_TRUE(first.DeleteValue(u"Shared", u"Old"));
    ASSERT_TRUE(first.DeleteKey(u"Doomed"));
    ASSERT_TRUE(second.SetValue(u"Shared", u"New", SRegistryValue::FromDword(4)));
    ASSERT_TRUE(second.SetValue(u"Shared", u"Kept", SRegistryValue::FromDword(5)));
    ASSERT_TRUE(first.Flush());
    ASSERT_TRUE(second.Flush());

    CRegistryStore result(FilePath());
    EXPECT_FALSE(result.ReadValue(u"Shared", u"Old")) << "the first writer's delete survives the second flush";
    EXPECT_FALSE(result.KeyExists(u"Doomed"));
    EXPECT_EQ(4u, NumberOf(result, u"Shared", u"New"));
    EXPECT_EQ(5u, NumberOf(result, u"Shared", u"Kept"));
}

TEST_F(RegistryStoreTest, ClearValuesKeepsSubKeys)
{
    CRegistryStore store(FilePath());
    ASSERT_TRUE(store.SetValue(u"List", u"a", SRegistryValue::FromDword(1)));
    ASSERT_TRUE(store.SetValue(u"List\\Sub", u"b", SRegistryValue::FromDword(2)));
    ASSERT_TRUE(store.ClearValues(u"List"));
    EXPECT_EQ(0, store.GetValueNames(u"List").GetCount());
    EXPECT_EQ(2u, NumberOf(store, u"List\\Sub", u"b"));
}

TEST_F(RegistryStoreTest, ReplaceValuesLeavesExactlyTheNewValuesEvenOverAnotherWritersFlush)
{
    {
        CRegistryStore seed(FilePath());
        ASSERT_TRUE(seed.SetValue(u"Bar", u"0", SRegistryValue::FromString(u"old 0")));
        ASSERT_TRUE(seed.SetValue(u"Bar", u"1", SRegistryValue::FromString(u"old 1")));
        ASSERT_TRUE(seed.SetValue(u"Bar\\Sub", u"b", SRegistryValue::FromDword(2)));
    }
    // This store reads the key while it holds 0 and 1; the other writer then adds 2. The
    // replacement must clear what the key holds at the flush, not just the names seen here.
    CRegistryStore store(FilePath());
    ASSERT_TRUE(store.Refresh());
    {
        CRegistryStore other(FilePath());
        ASSERT_TRUE(other.SetValue(u"Bar", u"2", SRegistryValue::FromString(u"theirs")));
        ASSERT_TRUE(other.Flush());
    }
    ASSERT_TRUE(store.ReplaceValues(
        u"Bar", {{u"Mode", SRegistryValue::FromDword(1)}, {u"0", SRegistryValue::FromString(u"new 0")}}));
    ASSERT_TRUE(store.Flush());

    CRegistryStore result(FilePath());
    const CWStringArray astrNames = result.GetValueNames(u"Bar");
    // A count of two, with Mode and 0 both checked below, shows that the values 1 and 2 are gone.
    ASSERT_EQ(2, astrNames.GetCount());
    EXPECT_EQ(1u, NumberOf(result, u"Bar", u"Mode"));
    EXPECT_EQ(u"new 0", result.ReadValue(u"Bar", u"0")->m_strText.View());
    EXPECT_EQ(2u, NumberOf(result, u"Bar\\Sub", u"b")) << "sub-keys stay";
}

TEST_F(RegistryStoreTest, TwoProcessesWritingDifferentKeysLoseNothing)
{
    constexpr int kRounds = 25;
    const CWString strPath = FilePath();
    // Each round opens a new store, adds one value under its own name and flushes, so the file is
    // read and rewritten 25 times per process. The results 1 for a refused write and 2 for a
    // failed flush become the child's exit status.
    const auto writeRounds = [strPath](const char16_t* pszKey) {
        for (int i = 0; i < kRounds; ++i) {
            CRegistryStore store(strPath);
            if (!store.SetValue(pszKey, CWString::FormatNew(u"Round %d", i), SRegistryValue::FromDword(i)))
                return 1;
            if (!store.Flush())
                return 2;
        }
        return 0;
    };

    const pid_t pid = StartChildProcess([&] { return writeRounds(u"Child"); });
    ASSERT_GT(pid, 0);
    const int nParentResult = writeRounds(u"Parent");
    // The child is waited for before the parent's result is asserted, since a failed ASSERT
    // returns from the test and would leave the child unreaped.
    const int nStatus = WaitForChildProcess(pid);
    ASSERT_EQ(0, nParentResult);
    // The exit status has a meaning only if the child ended by itself, so a child killed by a
    // signal must fail here first.
    ASSERT_TRUE(WIFEXITED(nStatus));
    ASSERT_EQ(0, WEXITSTATUS(nStatus));

    CRegistryStore result(strPath);
    // Every round uses a new name, so a flush that overwrote the other process's work would show
    // as a count below 25.
    EXPECT_EQ(kRounds, result.GetValueNames(u"Child").GetCount());
    EXPECT_EQ(kRounds, result.GetValueNames(u"Parent").GetCount());
}

TEST_F(RegistryStoreTest, ProcessReadsSeeAChildsWriteWhileTheStoreStaysOpen)
{
    CRegistryStore store(FilePath());
    ASSERT_TRUE(store.SetValue(u"Properties", u"Before", SRegistryValue::FromDword(1)));
    ASSERT_TRUE(store.Flush());
    // This read makes the store look at the file before the child writes, so the later read cannot
    // pass just because the file is being loaded for the first time.
    EXPECT_FALSE(store.ReadValue(u"Properties", u"FromChild"));

    const CWString strPath = FilePath();
    ASSERT_EQ(0, RunInChildProcess([strPath] {
                  CRegistryStore child(strPath);
                  // 2^40 does not fit in 32 bits, so a number cut to a DWORD on its way through
                  // the file would show.
                  if (!child.SetValue(u"Properties", u"FromChild", SRegistryValue::FromQword(1ull << 40)))
                      return 1;
                  return child.Flush() ? 0 : 2;
              }));
    EXPECT_EQ(1ull << 40, NumberOf(store, u"Properties", u"FromChild"));
    EXPECT_EQ(1u, NumberOf(store, u"Properties", u"Before"));
}

TEST_F(RegistryStoreTest, TheHivesAreTwoFilesInOneFolder)
{
    // The slash at the end is needed because file names are appended directly to this string
    // below.
    const CWString strFolder = CWString::FromUtf8(HomePath().string() + "/");
    {
        CRegistry registry(strFolder);
        ASSERT_TRUE(registry.GetHive(HKEY_CURRENT_USER)->SetValue(u"User", u"a", SRegistryValue::FromDword(1)));
        ASSERT_TRUE(registry.GetHive(HKEY_LOCAL_MACHINE)->SetValue(u"Machine", u"b", SRegistryValue::FromDword(2)));
        ASSERT_TRUE(registry.Flush());
    }
    // Opening each file as a plain store, without CRegistry, shows which hive went into which
    // file.
    CRegistryStore user(strFolder + kUserSettingsFileName);
    CRegistryStore machine(strFolder + kMachineSettingsFileName);
    EXPECT_TRUE(user.KeyExists(u"User"));
    EXPECT_FALSE(user.KeyExists(u"Machine"));
    EXPECT_TRUE(machine.KeyExists(u"Machine"));
}

} // namespace
