/*
 * Checks how plug-in registrations in the user's and the machine's hive are combined, both as a
 * merged list of names and as a lookup of one entry by version range. The fixture writes entries
 * to either hive and stores a "Hive" text in each one. A test reads that text back to tell which
 * registration the lookup picked, since both may carry the same name.
 */
#include "system/settings/PluginKeys.h"

#include <gtest/gtest.h>

#include "system/settings/SettingsTestSupport.h"

namespace {

class PluginKeysTest : public CSettingsTest {
protected:
    static void Register(HKEY hive, const CWString& strPath, int nVersion)
    {
        auto spKey = OpenRegistrySettingsKey(hive, strPath, kSettingsCreate);
        ASSERT_NE(spKey, nullptr);
        // A negative version leaves IVersion out altogether, which is how the "NoVersion" entry
        // below comes about.
        if (nVersion >= 0) {
            ASSERT_TRUE(spKey->WriteInt(u"IVersion", nVersion));
        }
        ASSERT_TRUE(spKey->WriteString(u"Hive", hive == HKEY_LOCAL_MACHINE ? u"machine" : u"user"));
    }
    static void RegisterUser(const CWString& strName, int nVersion)
    {
        Register(HKEY_CURRENT_USER, u"Plugins\\Input\\" + strName, nVersion);
    }
    static void RegisterMachine(const CWString& strName, int nVersion)
    {
        // The machine's entries need the full registry path, while the user's path starts directly
        // at "Plugins".
        Register(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Vantrel\\Zantio\\Plugins\\Input\\" + strName, nVersion);
    }
};

TEST_F(PluginKeysTest, TheMergedListHasNoDuplicatesIgnoringCase)
{
    RegisterUser(u"Ogg Reader", 1);
    RegisterUser(u"Flac Reader", 1);
    RegisterMachine(u"OGG READER", 1);
    RegisterMachine(u"Wave Reader", 1);

    CWStringArray aNames;
    // A leftover entry shows that LoadPluginList replaces the array's contents instead of
    // appending to them.
    aNames.Add(u"left over");
    LoadPluginList(u"Input", aNames, false);
    ASSERT_EQ(2, aNames.GetCount());
    EXPECT_EQ(u"Ogg Reader", aNames[0].View());

    LoadPluginList(u"Input", aNames, true);
    // Two names from each hive make three, because "OGG READER" matches the user's "Ogg Reader".
    // The user's spelling and position are kept, and the machine's new name follows at the end.
    ASSERT_EQ(3, aNames.GetCount());
    EXPECT_EQ(u"Wave Reader", aNames[2].View());

    LoadPluginList(u"DSP", aNames, true);
    EXPECT_TRUE(aNames.IsEmpty()) << "a missing key adds nothing";
}

TEST_F(PluginKeysTest, AnEntryIsFoundWhenItsVersionLiesInRange)
{
    RegisterUser(u"Both", 3);
    RegisterMachine(u"Both", 5);
    RegisterMachine(u"MachineOnly", 2);
    RegisterUser(u"NoVersion", -1);

    struct SCase {
        const char16_t* pszName;
        int nLow;
        int nHigh;
        const char16_t* pszHive; // null: none
        const char* szWhy;
    };
    // Both ends of a range are inclusive, as 2 to 2 finding version 2 shows. "Both" has version 3
    // for the user and 5 for the machine, so 4 to 6 passes over the first and takes the second.
    const SCase kCases[] = {
        {u"Both", 1, 4, u"user", "the user's entry comes first"},
        {u"Both", 4, 6, u"machine", "the machine's entry when the user's is out of range"},
        {u"Both", 6, 9, nullptr, "none when neither is in range"},
        {u"MachineOnly", 2, 2, u"machine", "only the machine's entry"},
        {u"NoVersion", -1, -1, u"user", "a missing version reads as -1"},
        {u"NoVersion", 0, 10, nullptr, "and -1 is outside a range of versions"},
        {u"Unknown", -5, 5, nullptr, "an unknown plug-in"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        auto spKey = ReadPluginEntry(u"Input", c.pszName, c.nLow, c.nHigh);
        if (!c.pszHive) {
            EXPECT_EQ(spKey, nullptr);
            continue;
        }
        ASSERT_NE(spKey, nullptr);
        EXPECT_EQ(c.pszHive, spKey->ReadString(u"Hive").View());
    }

    auto spExact = OpenPluginKey(u"Input", u"Both", 5);
    ASSERT_NE(spExact, nullptr);
    EXPECT_EQ(u"machine", spExact->ReadString(u"Hive").View());
    // Version 4 lies between the stored 3 and 5; an exact request does not settle for a neighbour.
    EXPECT_EQ(nullptr, OpenPluginKey(u"Input", u"Both", 4));
}

TEST_F(PluginKeysTest, AskingAboutAPluginDoesNotRegisterIt)
{
    // If the lookup created the key it looks for, "Ghost" would turn up in the list loaded next.
    EXPECT_EQ(nullptr, ReadPluginEntry(u"Input", u"Ghost", 0, 10));
    CWStringArray aNames;
    LoadPluginList(u"Input", aNames, true);
    EXPECT_TRUE(aNames.IsEmpty());
}

} // namespace
