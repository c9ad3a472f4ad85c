/*
 * Checks the keys kept in the settings file: typed values, protected texts, instances, listing and
 * deletion, and the moment at which changes reach Settings.xml. A write is first held in the
 * process, where its other key objects can read it, and goes to the file on Flush or Close or,
 * inside write batches, when the outermost one ends. The tests therefore look from several sides:
 * through a second key object, at the raw file, and from a child process that reads the file
 * afresh.
 */
#include "system/settings/SettingsKey.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "system/folders/Folders.h"
#include "system/settings/SettingsTestSupport.h"

namespace {

constexpr char16_t kProtectionKey[] = u"0123456789ABCDEF0123456789ABCDEF";

class SettingsKeyTest : public CSettingsTest {};

// Callers may go on using a key whose opening failed: reads hand back the caller's default and
// writes report false, with nothing left pending.
TEST_F(SettingsKeyTest, AnUnopenedKeyGivesEveryDefaultAndIgnoresWrites)
{
    CSettingsKey key;
    ASSERT_FALSE(key.IsOpen());
    EXPECT_FALSE(key.WriteInt(u"Volume", 5));
    EXPECT_FALSE(key.WriteString(u"Name", u"x"));
    EXPECT_FALSE(key.WriteString(u"Secret", u"x", 0, CWString(kProtectionKey)));
    EXPECT_FALSE(key.WriteBinary(u"Block", "ab", 2));
    EXPECT_FALSE(key.DeleteValue(u"Volume"));
    EXPECT_FALSE(key.RemoveAllValues());

    EXPECT_EQ(7, key.ReadInt(u"Volume", 7));
    // 1 << 40 does not fit in 32 bits, so a default cut down to an int on its way through would be
    // noticed.
    EXPECT_EQ(int64_t{1} << 40, key.ReadInt64(u"Stamp", int64_t{1} << 40));
    EXPECT_EQ(u"default", key.ReadString(u"Name", u"default").View());
    EXPECT_EQ(u"default", key.ReadString(u"Secret", u"default", 0, CWString(kProtectionKey)).View());
    char ab[4] = {};
    EXPECT_EQ(0, key.ReadBinary(u"Block", ab, sizeof(ab)));
    GUID guid{};
    // A nonzero field goes in so that the comparison below can show that a failed read clears the
    // GUID instead of leaving it as it was.
    guid.Data1 = 1;
    EXPECT_FALSE(key.ReadGuid(u"Id", guid));
    EXPECT_EQ(GUID{}, guid);
    // -1 stands for no value; for a present one the result is its type, as the listing test shows.
    EXPECT_EQ(-1, key.ValueExists(u"Volume"));
    EXPECT_TRUE(key.GetValueNames().IsEmpty());
    EXPECT_TRUE(key.GetPath().IsEmpty());
    EXPECT_FALSE(key.HasUnsavedChanges());
}

TEST_F(SettingsKeyTest, AStoreThatCannotBeReadOpensNoKeyAndKeepsItsFile)
{
    const std::string strDamaged = "not a settings file";
    {
        // The file name is appended without a separator, so the folder's text has to end in one.
        std::ofstream out(GetSettingsFolder().ToUtf8() + "Settings.xml");
        out << strDamaged;
    }
    CSettingsKey key;
    // The two forms of opening report failure differently, one by false and the other by a null
    // pointer. The key passed to the first stays unopened and gives defaults.
    EXPECT_FALSE(OpenSettingsKey(u"Properties", key));
    EXPECT_EQ(nullptr, OpenSettingsKey(u"Properties"));
    EXPECT_EQ(3, key.ReadInt(u"Volume", 3));

    std::ifstream in(GetSettingsFolder().ToUtf8() + "Settings.xml");
    std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Opening must not replace an unreadable file with an empty store, as that would destroy
    // whatever could still be recovered from it.
    EXPECT_EQ(strDamaged, strText);
}

TEST_F(SettingsKeyTest, ProcessTypedValuesSurviveAReopenByANewProcess)
{
    // The block contains zero bytes and values above 0x7F, so it comes back whole only if it is
    // kept as bytes with a length and not as plain text.
    const uint8_t abPlacement[44] = {44, 0, 0, 0, 2, 0, 0, 0, 0xFE, 0xFF};
    // The child's exit code names the step that failed: 1 for opening the key, 2 for one of the
    // writes.
    ASSERT_EQ(0, RunInChildProcess([&] {
                  auto spKey = OpenSettingsKey(u"Properties\\Views", kSettingsCreate);
                  if (!spKey)
                      return 1;
                  // 5000000000 is above 4294967295, so Stamp needs 64 bits. The chain stops at the
                  // first write that fails.
                  bool bOk = spKey->WriteInt(u"Count", -12) && spKey->WriteInt64(u"Stamp", int64_t{5000000000}) &&
                             spKey->WriteString(u"Folder", u"/home/ä/Music\n") && spKey->WriteString(u"Empty", u"") &&
                             spKey->WriteBinary(u"Placement", abPlacement, sizeof(abPlacement)) &&
                             spKey->WriteString(u"Id", u"{6B29FC40-CA47-1067-B31D-00DD010662DA}");
                  // The child shares no memory with its parent, so the values have to be in the
                  // file before it ends.
                  spKey->Close();
                  return bOk ? 0 : 2;
              }));

    // The path and the name "count" are spelled in another case than the child used; both lookups
    // ignore case.
    auto spKey = OpenSettingsKey(u"PROPERTIES\\views");
    ASSERT_NE(spKey, nullptr);
    EXPECT_EQ(-12, spKey->ReadInt(u"count", 0));
    EXPECT_EQ(int64_t{5000000000}, spKey->ReadInt64(u"Stamp", 0));
    EXPECT_EQ(u"/home/ä/Music\n", spKey->ReadString(u"Folder").View());
    EXPECT_EQ(u"", spKey->ReadString(u"Empty", u"default").View()) << "an empty text is a value, not a missing one";
    uint8_t abRead[44] = {};
    EXPECT_EQ(44, spKey->ReadBinary(u"Placement", abRead, sizeof(abRead)));
    EXPECT_EQ(0, std::memcmp(abPlacement, abRead, sizeof(abRead)));
    GUID guid{};
    EXPECT_TRUE(spKey->ReadGuid(u"Id", guid));
    // Data1 is the first group of the stored text, 6B29FC40.
    EXPECT_EQ(0x6B29FC40u, guid.Data1);
}

TEST_F(SettingsKeyTest, TwoProcessesWritingDifferentKeysLoseNeither)
{
    CSettingsKey parentKey;
    ASSERT_TRUE(OpenSettingsKey(u"Properties", parentKey));
    // This write stays pending on purpose while the child changes the same file.
    ASSERT_TRUE(parentKey.WriteInt(u"Parent Value", 1));

    ASSERT_EQ(0, RunInChildProcess([] {
                  CSettingsKey childKey;
                  if (!OpenSettingsKey(u"Plugins\\Input", childKey))
                      return 1;
                  // WriteString alone would leave the value in the child's memory; Flush brings it
                  // to the file.
                  return childKey.WriteString(u"Child Value", u"from the child") && childKey.Flush() ? 0 : 2;
              }));
    EXPECT_EQ(u"from the child", ReadRegistryString(*OpenSettingsKey(u"Plugins\\Input"), u"Child Value").View())
        << "the parent sees the child's write while its own is pending";
    ASSERT_TRUE(parentKey.HasUnsavedChanges());
    // Saving has to merge the parent's pending value into what the file holds now. Writing back
    // the state from before the child ran would lose the child's value.
    parentKey.Close();

    // A further process, which has nothing but the file to go by, must find both values; 2 or 3
    // tells which one was lost.
    ASSERT_EQ(0, RunInChildProcess([] {
                  CSettingsKey properties;
                  CSettingsKey plugins;
                  if (!OpenSettingsKey(u"Properties", properties) || !OpenSettingsKey(u"Plugins\\Input", plugins))
                      return 1;
                  if (properties.ReadInt(u"Parent Value", 0) != 1)
                      return 2;
                  return plugins.ReadString(u"Child Value") == u"from the child" ? 0 : 3;
              }));
}

TEST_F(SettingsKeyTest, ProtectedTextsNeedTheirKey)
{
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(u"Properties", key));
    ASSERT_TRUE(key.WriteString(u"Password", u"hunter2", 0, CWString(kProtectionKey)));
    key.Close();

    std::ifstream in(GetSettingsFolder().ToUtf8() + "Settings.xml");
    std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::string::npos, strText.find("hunter2")) << "the text is not stored in the clear";

    ASSERT_TRUE(OpenSettingsKey(u"Properties", key));
    EXPECT_EQ(u"hunter2", key.ReadString(u"Password", u"", 0, CWString(kProtectionKey)).View());
    // This key is as long as the right one, so it is refused for its content and not for its
    // length.
    EXPECT_EQ(u"none", key.ReadString(u"Password", u"none", 0, CWString(u"FEDCBA9876543210FEDCBA9876543210")).View())
        << "another key gives the default, never garbage";
    // Reading without a key must not reveal the text either.
    EXPECT_NE(u"hunter2", key.ReadString(u"Password").View());

    ASSERT_TRUE(key.WriteString(u"Plain", u"open"));
    EXPECT_EQ(u"none", key.ReadString(u"Plain", u"none", 0, CWString(kProtectionKey)).View())
        << "a plain value is not taken for a protected one";
}

TEST_F(SettingsKeyTest, InstancesKeepZonesApart)
{
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(u"Properties", key));
    ASSERT_TRUE(key.WriteInt(u"Player Zone - Shutdown Playback State", 1));
    ASSERT_TRUE(key.WriteInt(u"Player Zone - Shutdown Playback State", 2, 0, 1));
    ASSERT_TRUE(key.WriteString(u"Player Zone - Shutdown Playback Mode Data", u"burn", 0, 1000));

    EXPECT_EQ(1, key.ReadInt(u"Player Zone - Shutdown Playback State", 0));
    EXPECT_EQ(2, key.ReadInt(u"Player Zone - Shutdown Playback State", 0, 0, 1));
    // Instance 2 was not written, so the caller's default 0 comes back; a fallback to instance 0
    // would give 1.
    EXPECT_EQ(0, key.ReadInt(u"Player Zone - Shutdown Playback State", 0, 0, 2));
    EXPECT_EQ(u"burn", key.ReadString(u"Player Zone - Shutdown Playback Mode Data", u"", 0, 1000).View());

    // The instance is part of the name under which a value is stored. GetStoredName gives that
    // full name, which then needs no instance of its own when read.
    const CWString strStored = key.GetStoredName(u"Player Zone - Shutdown Playback State", 1);
    EXPECT_NE(u"Player Zone - Shutdown Playback State", strStored.View());
    EXPECT_EQ(2, key.ReadInt(strStored, 0)) << "a stored name reads with instance 0";
}

TEST_F(SettingsKeyTest, ListsClearAndDelete)
{
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(u"Properties\\External Tools", key, kSettingsCreate));
    EXPECT_TRUE(key.GetValueNames().IsEmpty()) << "an empty key lists nothing";
    ASSERT_TRUE(key.WriteString(u"Tool 1", u"a"));
    ASSERT_TRUE(key.WriteInt(u"Tool 2", 2));
    CSettingsKey child;
    ASSERT_TRUE(OpenSettingsKey(u"Properties\\External Tools\\Sub", child));
    ASSERT_TRUE(child.WriteInt(u"x", 1));

    const CWStringArray aNames = key.GetValueNames();
    // The value "x" belongs to the sub-key and is not counted among the two of this key.
    ASSERT_EQ(2, aNames.GetCount());
    EXPECT_EQ(u"Tool 1", aNames[0].View());
    // The result is a type number, so presence has to be tested against -1 and not as true or
    // false.
    EXPECT_EQ(static_cast<int>(ERegistryType::Dword), key.ValueExists(u"tool 2"));
    EXPECT_EQ(static_cast<int>(ERegistryType::String), key.ValueExists(u"Tool 1"));
    ASSERT_EQ(1, key.GetSubKeyNames().GetCount());

    EXPECT_TRUE(key.DeleteValue(u"TOOL 1"));
    EXPECT_EQ(-1, key.ValueExists(u"Tool 1"));
    EXPECT_TRUE(key.RemoveAllValues());
    EXPECT_TRUE(key.GetValueNames().IsEmpty());
    EXPECT_EQ(1, key.GetSubKeyNames().GetCount()) << "clearing values keeps sub-keys";
    // The key object "child" is still open on the sub-key being deleted. Its next read must fall
    // back to the default instead of finding the old 1.
    EXPECT_TRUE(key.DeleteSubKey(u"sub"));
    EXPECT_TRUE(key.GetSubKeyNames().IsEmpty());
    EXPECT_EQ(0, child.ReadInt(u"x", 0)) << "the deleted key's values are gone for every key object";
    // The path is given as it was passed to the opening call, without a hive or root in front.
    EXPECT_EQ(u"Properties\\External Tools", key.GetPath().View());
}

TEST_F(SettingsKeyTest, ReadBinaryGivesTheLengthReadOrZero)
{
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(u"Properties", key));
    const char abData[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
    ASSERT_TRUE(key.WriteBinary(u"Block", abData, sizeof(abData)));
    ASSERT_TRUE(key.WriteString(u"Text", u"abcdef"));

    struct SCase {
        const char16_t* pszName;
        int nBufferSize;
        int nExpected;
        const char* szWhy;
    };
    // The stored block has six bytes, so buffers of 6 and 44 both report 6. A result of 0 covers a
    // buffer that is too small, an absent value and a value of another type alike; callers cannot
    // tell these apart.
    const SCase kCases[] = {
        {u"Block", 6, 6, "an exact buffer"},
        {u"Block", 44, 6, "a larger buffer gets the stored length"},
        {u"Block", 5, 0, "a smaller buffer gets nothing rather than a cut block"},
        {u"Missing", 44, 0, "an absent value"},
        {u"Text", 44, 0, "a text is not a byte block"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        char abBuffer[44] = {};
        EXPECT_EQ(c.nExpected, key.ReadBinary(c.pszName, abBuffer, c.nBufferSize));
        if (c.nExpected > 0) {
            EXPECT_EQ(0, std::memcmp(abData, abBuffer, sizeof(abData)));
        }
    }
}

TEST_F(SettingsKeyTest, NumbersAndTextsReadAsEachOther)
{
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(u"Properties", key));
    ASSERT_TRUE(key.WriteString(u"Number Text", u" -42 "));
    ASSERT_TRUE(key.WriteString(u"Word", u"abc"));
    ASSERT_TRUE(key.WriteInt(u"Number", 17));
    // The blanks around the number are skipped, while a text without a number, like "Word", gives
    // the caller's default.
    EXPECT_EQ(-42, key.ReadInt(u"Number Text", 0));
    EXPECT_EQ(9, key.ReadInt(u"Word", 9));
    EXPECT_EQ(u"17", key.ReadString(u"Number").View());
}

TEST_F(SettingsKeyTest, UnsavedChangesLastUntilFlushOrClose)
{
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(u"Properties", key));
    EXPECT_FALSE(key.HasUnsavedChanges());
    // Flush is the way out tested here; that Close saves as well is shown by the test with two
    // processes.
    ASSERT_TRUE(key.WriteInt(u"Volume", 1));
    EXPECT_TRUE(key.HasUnsavedChanges());
    EXPECT_TRUE(key.Flush());
    EXPECT_FALSE(key.HasUnsavedChanges());
}

// Whether the settings file holds a value of that name.
bool FileNamesValue(const std::string& strName)
{
    // A file that does not exist yet reads as empty text and so counts as not naming the value,
    // which the batch tests rely on. The search covers the whole text, so a name must not occur
    // there for another reason.
    std::ifstream in(GetSettingsFolder().ToUtf8() + "Settings.xml");
    const std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return strText.find(strName) != std::string::npos;
}

TEST_F(SettingsKeyTest, AWriteBatchWritesTheFileOnceWhenItEnds)
{
    {
        CSettingsWriteBatch batch;
        {
            // Batches nest, and this one ends first. If each batch wrote the file at its own end,
            // the check after this block would fail.
            CSettingsWriteBatch inner;
            CSettingsKey key;
            ASSERT_TRUE(OpenSettingsKey(u"Properties", key));
            ASSERT_TRUE(key.WriteInt(u"Volume", 7));
            // Inside a batch Flush reports success although the file is not written yet.
            EXPECT_TRUE(key.Flush());
        }
        // The inner batch's end is not the last; the process's own keys read the value already.
        EXPECT_FALSE(FileNamesValue("Volume"));
        // A second key object finds the value while the file still lacks it, so the keys of one
        // process share the pending state.
        CSettingsKey reader;
        ASSERT_TRUE(OpenSettingsKey(u"Properties", reader));
        EXPECT_EQ(7, reader.ReadInt(u"Volume", 0));
    }
    EXPECT_TRUE(FileNamesValue("Volume"));
    ASSERT_EQ(0, RunInChildProcess([] {
                  CSettingsKey key;
                  return OpenSettingsKey(u"Properties", key) && key.ReadInt(u"Volume", 0) == 7 ? 0 : 1;
              }));
}

TEST_F(SettingsKeyTest, ClosingTheRegistryDuringABatchStillWritesTheFile)
{
    // The batch lives until the end of the test body and so ends after the registry has been
    // closed.
    CSettingsWriteBatch batch;
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(u"Properties", key));
        // The key is destroyed just after this, which does not write the file either while the
        // batch is open.
        ASSERT_TRUE(key.WriteInt(u"Volume", 9));
    }
    // As a shutdown (a signal's among them) does before the batch ends.
    EXPECT_FALSE(FileNamesValue("Volume"));
    // Closing discards the state held in memory, so it cannot wait for the batch: a value not
    // written now would be lost. TearDown closes the registry once more, so a repeated call has to
    // be harmless.
    CloseSettingsRegistry();
    EXPECT_TRUE(FileNamesValue("Volume"));
}

TEST_F(SettingsKeyTest, MachineKeysOpenOnlyWhenTheyExistUnlessCreated)
{
    // Without kSettingsCreate a missing machine key gives null, so a caller can tell that nothing
    // is registered there.
    EXPECT_EQ(nullptr, OpenRegistrySettingsKey(HKEY_LOCAL_MACHINE, u"Software\\Vantrel\\Kelbrin\\Installations"));
    auto spKey = OpenRegistrySettingsKey(HKEY_LOCAL_MACHINE, u"Software\\Vantrel\\Kelbrin\\Installations",
                                         kSettingsCreate);
    ASSERT_NE(spKey, nullptr);
    // An empty name addresses the key's default value, which ReadRegistryString reads below when
    // it is given no name.
    ASSERT_TRUE(spKey->WriteString(u"", u"the default value"));
    spKey->Close();

    auto spReopened = OpenRegistrySettingsKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Vantrel\\Kelbrin\\Installations");
    ASSERT_NE(spReopened, nullptr);
    EXPECT_EQ(u"the default value", ReadRegistryString(*spReopened).View());
    // A missing value reads as empty text, so this helper cannot tell it from a stored empty one.
    EXPECT_EQ(u"", ReadRegistryString(*spReopened, u"Missing").View());
}

} // namespace
