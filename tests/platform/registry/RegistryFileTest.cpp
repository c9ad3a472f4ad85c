/*
 * Checks the XML text form of a registry tree from both directions. The round-trip tests build a
 * CRegistryKeyNode tree in memory, pass it through FormatRegistryText and ParseRegistryText, and
 * compare the parsed root with what went in. The refusal tests give hand-written texts to
 * ParseRegistryText alone and look at whether it succeeded and, for the version header, at the
 * error message too.
 */
#include "platform/registry/RegistryFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SValueCase {
    const char* szWhy;
    const char16_t* pszName;
    SRegistryValue value;
};

// The round-trip test calls this twice, once to fill the key and once to compare, so both calls
// have to build equal values. The names must differ even with case ignored, or a later case would
// overwrite an earlier one.
std::vector<SValueCase> ValueCases()
{
    const uint8_t abPlacement[44] = {44, 0, 0, 0, 1, 2, 3, 0xFF};
    // 0xD800 is the first half of a surrogate pair and no second half follows, so this text has no
    // valid UTF-8 form and cannot go into XML as plain characters.
    const char16_t achLone[] = {u'a', 0xD800, u'b'};
    // The length is passed along with this array because it has no terminator and a zero in its
    // middle; counting up to the zero would keep just the x.
    const char16_t achNul[] = {u'x', 0, u'y'};
    return {
        {"a DWORD at its maximum", u"Volume", SRegistryValue::FromDword(0xFFFFFFFFu)},
        {"a QWORD beyond 32 bits", u"Stamp", SRegistryValue::FromQword(0x123456789ABCDEF0ull)},
        {"text keeps blanks, tabs and line breaks", u"Notes", SRegistryValue::FromString(u"  a\tb\r\nc  ")},
        {"text outside ASCII, a surrogate pair too", u"Artist", SRegistryValue::FromString(u"Björk \U0001F3B5")},
        {"XML's own characters", u"Markup", SRegistryValue::FromString(u"<a href=\"x\">&amp;</a>")},
        {"a lone surrogate survives", u"Lone", SRegistryValue::FromString(CWString(achLone, 3))},
        {"U+0000 inside a text survives", u"Nul", SRegistryValue::FromString(CWString(achNul, 3))},
        {"an empty text", u"Empty", SRegistryValue::FromString(u"")},
        {"binary bytes", u"Placement", SRegistryValue::FromBinary(abPlacement, sizeof(abPlacement))},
        {"empty binary", u"Nothing", SRegistryValue::FromBinary(nullptr, 0)},
        {"the default value has an empty name", u"", SRegistryValue::FromString(u"default")},
        {"a value name with a backslash", u"Player Zone Path (C:\\x)", SRegistryValue::FromDword(3)},
    };
}

TEST(RegistryFileTest, EveryValueSurvivesARoundTrip)
{
    CRegistryKeyNode root;
    // The reference points at the node inside root, so values set through it are part of what is
    // formatted below.
    CRegistryKeyNode& key = root.CreatePath(SplitRegistryPath(u"Properties\\Views"));
    for (const auto& c : ValueCases())
        key.SetValue(c.pszName, c.value);

    auto parsed = ParseRegistryText(FormatRegistryText(root));
    ASSERT_TRUE(parsed) << parsed.Error().m_strMessage;
    // The path is looked up in a different case from the one it was created in, so this also
    // checks that lookup in a parsed tree ignores case.
    const CRegistryKeyNode* pKey = parsed.Value()->FindPath(SplitRegistryPath(u"properties\\VIEWS"));
    ASSERT_NE(pKey, nullptr);
    EXPECT_EQ(u"Views", pKey->GetName().View()) << "keys keep the case they were made with";
    for (const auto& c : ValueCases()) {
        SCOPED_TRACE(c.szWhy);
        const SRegistryValue* pValue = pKey->FindValue(c.pszName);
        ASSERT_NE(pValue, nullptr);
        EXPECT_TRUE(*pValue == c.value);
    }
}

TEST(RegistryFileTest, KeysAndValuesKeepTheirOrderAndEmptyKeysStay)
{
    CRegistryKeyNode root;
    // Zeta is made before Alpha, so a tree that sorted its names would fail. Neither key holds
    // anything, so a writer that skipped empty keys would fail as well.
    root.CreatePath(SplitRegistryPath(u"Plugins\\Input\\Zeta"));
    root.CreatePath(SplitRegistryPath(u"Plugins\\Input\\Alpha"));
    CRegistryKeyNode& key = root.CreatePath(SplitRegistryPath(u"Properties"));
    key.SetValue(u"b", SRegistryValue::FromDword(1));
    key.SetValue(u"a", SRegistryValue::FromDword(2));

    auto parsed = ParseRegistryText(FormatRegistryText(root));
    ASSERT_TRUE(parsed);
    const CWStringArray aKeys = parsed.Value()->FindPath(SplitRegistryPath(u"Plugins\\Input"))->GetSubKeyNames();
    ASSERT_EQ(2, aKeys.GetCount());
    EXPECT_EQ(u"Zeta", aKeys[0].View());
    EXPECT_EQ(u"Alpha", aKeys[1].View());
    const CWStringArray aValues = parsed.Value()->FindSubKey(u"Properties")->GetValueNames();
    ASSERT_EQ(2, aValues.GetCount());
    EXPECT_EQ(u"b", aValues[0].View());
}

TEST(RegistryFileTest, OtherVersionsAreRefusedWithBothNumbers)
{
    struct SCase {
        const char* szText;
        bool bAccepted;
        const char* szMessagePart;
        const char* szWhy;
    };
    // A higher Version alone does not refuse a file; OldestReader decides. Version 7 with
    // OldestReader 1 is read, while version 3 with OldestReader 2 is refused.
    const SCase kCases[] = {
        {R"(<HalvoraSettings Version="1" OldestReader="1"/>)", true, "", "our own version"},
        {R"(<HalvoraSettings Version="7" OldestReader="1"/>)", true, "", "a newer file that we can still read"},
        {R"(<HalvoraSettings Version="3" OldestReader="2"/>)", false, "reads format 2",
         "a file that needs a newer reader"},
        {R"(<HalvoraSettings Version="0" OldestReader="0"/>)", false, "older than", "a file older than we read"},
        {R"(<HalvoraSettings/>)", false, "version", "no version at all"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        auto parsed = ParseRegistryText(c.szText);
        EXPECT_EQ(c.bAccepted, parsed.IsOk());
        if (!parsed) {
            EXPECT_NE(std::string::npos, parsed.Error().m_strMessage.find(c.szMessagePart))
                << parsed.Error().m_strMessage;
        }
    }
}

TEST(RegistryFileTest, DamagedTextIsAnError)
{
    // Puts the body inside a valid root and key, so the body is the one thing left that can be
    // refused.
    const auto wrap = [](const std::string& strBody) {
        return R"(<HalvoraSettings Version="1" OldestReader="1"><Key Name="K">)" + strBody + "</Key></HalvoraSettings>";
    };
    struct SCase {
        std::string strText;
        const char* szWhy;
    };
    // 4294967296 is 2^32, one above the largest DWORD. In the last case two Base64 characters
    // carry 12 bits, which is one whole byte and so half a UTF-16 unit.
    const SCase kCases[] = {
        {"", "an empty file"},
        {"<HalvoraSettings Version=\"1\" OldestReader=\"1\">", "cut short"},
        {R"(<Registry Version="1" OldestReader="1"/>)", "another root element"},
        {wrap(R"(<Value Name="x" Type="Float" Data="1"/>)"), "an unknown type"},
        {wrap(R"(<Value Name="x" Type="DWORD" Data="4294967296"/>)"), "a DWORD beyond 32 bits"},
        {wrap(R"(<Value Name="x" Type="DWORD" Data="12abc"/>)"), "a number with letters"},
        {wrap(R"(<Value Name="x" Type="DWORD" Data=""/>)"), "an empty number"},
        {wrap(R"(<Value Name="x" Type="Binary" Data="@@@@"/>)"), "binary that is not Base64"},
        {wrap(R"(<Value Type="DWORD" Data="1"/>)"), "a value without a name"},
        {wrap(R"(<Key/>)"), "a key without a name"},
        {wrap(R"(<Key Name="a\b"/>)"), "a key name with a separator"},
        {wrap(R"(<Other Name="x"/>)"), "an unknown element"},
        {wrap(R"(<Value Name="x" Type="String" Encoding="UTF-16LE" Data="YQ"/>)"), "UTF-16LE text of an odd length"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        auto parsed = ParseRegistryText(c.strText);
        EXPECT_FALSE(parsed.IsOk());
    }
}

} // namespace
