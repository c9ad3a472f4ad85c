/*
 * Checks the in-memory registry tree without any file: how a path splits into names, and how keys
 * and values are found, overwritten and deleted with case ignored.
 */
#include "platform/registry/RegistryTree.h"

#include <gtest/gtest.h>

namespace {

TEST(RegistryTreeTest, PathsSkipEmptyNames)
{
    struct SCase {
        const char16_t* pszPath;
        std::vector<std::u16string> aExpected;
    };
    // Empty pieces are dropped wherever they occur, so a path with leading, doubled and trailing
    // separators still gives Plugins and Input.
    const SCase kCases[] = {
        {u"Properties", {u"Properties"}},
        {u"Properties\\Confirm", {u"Properties", u"Confirm"}},
        {u"\\Plugins\\\\Input\\", {u"Plugins", u"Input"}},
        {u"", {}},
        {u"\\", {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.pszPath).ToUtf8());
        std::vector<std::u16string> aNames;
        for (const auto& strName : SplitRegistryPath(c.pszPath))
            aNames.emplace_back(strName.View());
        EXPECT_EQ(c.aExpected, aNames);
    }
}

TEST(RegistryTreeTest, NamesIgnoreCaseAndKeepTheFirstCase)
{
    CRegistryKeyNode root;
    CRegistryKeyNode& key = root.CreatePath(SplitRegistryPath(u"Properties"));
    // Equal addresses show that the second call returned the existing node and did not make a
    // twin.
    EXPECT_EQ(&key, &root.CreatePath(SplitRegistryPath(u"PROPERTIES")));
    EXPECT_EQ(1, root.GetSubKeyNames().GetCount());

    key.SetValue(u"Volume", SRegistryValue::FromDword(1));
    key.SetValue(u"VOLUME", SRegistryValue::FromDword(2));
    const CWStringArray aNames = key.GetValueNames();
    ASSERT_EQ(1, aNames.GetCount());
    EXPECT_EQ(u"Volume", aNames[0].View());
    ASSERT_NE(key.FindValue(u"volume"), nullptr);
    // The second write replaced the number but not the name: 2 is now stored under Volume.
    EXPECT_EQ(2u, key.FindValue(u"volume")->m_nNumber);

    EXPECT_TRUE(key.DeleteValue(u"vOlUmE"));
    EXPECT_EQ(key.FindValue(u"Volume"), nullptr);
    EXPECT_TRUE(root.DeletePath(SplitRegistryPath(u"properties")));
    EXPECT_EQ(root.FindSubKey(u"Properties"), nullptr);
}

TEST(RegistryTreeTest, NonAsciiNamesIgnoreCase)
{
    CRegistryKeyNode root;
    // These first letters lie outside ASCII, so folding only A to Z would miss both names.
    root.CreateSubKey(u"Émile").SetValue(u"Ärger", SRegistryValue::FromDword(5));
    const CRegistryKeyNode* pKey = root.FindSubKey(u"éMILE");
    ASSERT_NE(pKey, nullptr);
    EXPECT_NE(pKey->FindValue(u"äRGER"), nullptr);
}

} // namespace
