/*
 * Checks how an XML description becomes a tree of keyboards, how key actions are read, and how
 * switching moves through the tree. Every level has its own current child, and a switch may search
 * upwards through the parents. The choice made at the top level is stored in the settings, so a
 * later load starts with it; the last test covers documents and files that must be refused.
 */
#include "ui/framework/OnScreenKeyboard.h"

#include <fstream>

#include "support/HalvoraTest.h"
#include "system/settings/SettingsKey.h"
#include "system/xml/XmlDocument.h"

namespace {

// Covers several rules at once: action prefixes in mixed case, a nested default, and a keyboard
// that is not to be saved. Greek lists a nested keyboard ahead of a key on purpose, to show that
// such a child is dropped.
constexpr const char16_t* kKeyboardsXml = uR"(<Keyboards version="1" SwitchAfterInput="Lower">
  <Key Display="?" Action="Action: Choose Keyboard"/>
  <Keyboard Name="English" Default="Lower">
    <Key Display="1"/>
    <Keyboard Name="Lower" SwitchAfterSpace="Upper">
      <Key Display="ab" Action="output: a[Space]b"/>
      <Key Display="ABC" Action="Keyboard: Upper"/>
    </Keyboard>
    <Keyboard Name="Upper">
      <Key Display="abc" Action="KEYBOARD: Lower"/>
    </Keyboard>
  </Keyboard>
  <Keyboard Name="Greek" NoSaveAsCurrent="1">
    <Keyboard Name="Early"/>
    <Key Display="x"/>
  </Keyboard>
  <Keyboard Name="Symbols"/>
</Keyboards>)";

class OnScreenKeyboardTest : public CHalvoraTest {
protected:
    static bool LoadText(VXKeyboard& keyboard, const char16_t* pszXml)
    {
        CXmlDocument doc;
        // An EXPECT, because GoogleTest's ASSERT macros need a function returning void. It
        // separates malformed XML from a document that the keyboard itself refuses.
        EXPECT_TRUE(doc.Parse(CWString(pszXml)));
        return keyboard.LoadDocument(doc);
    }
    static CWString Remembered()
    {
        CSettingsKey key;
        EXPECT_TRUE(OpenSettingsKey(u"Properties", key));
        // Empty as long as no top-level choice has been stored.
        return key.ReadString(u"Keyboards XML - Current Keyboard");
    }
    static CWString CurrentName(const VXKeyboard& keyboard)
    {
        const VXKeyboard* pCurrent = keyboard.GetCurrentChild();
        return pCurrent ? pCurrent->GetName() : CWString(u"(none)");
    }
};

TEST_F(OnScreenKeyboardTest, TheActionDecidesWhatAKeyDoes)
{
    struct SCase {
        const char16_t* pszAction;
        VXKeyboardKey::EKind eKind;
        const char16_t* pszArgument;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {u"output: a[Space]b", VXKeyboardKey::Type, u"a b", "typed text, the prefix in any case"},
        {u"Keyboard: Upper", VXKeyboardKey::Switch, u"Upper", "a switch"},
        {u"action: choose keyboard", VXKeyboardKey::Choose, u"", "the chooser"},
        {u"Output:x", VXKeyboardKey::Type, u"key", "no blank after the colon: the display text"},
        {u"", VXKeyboardKey::Type, u"key", "no action: the display text"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The prefix counts only with a blank after the colon. Output:x therefore falls back to
        // typing the display text, just like an empty action, while [Space] inside a valid
        // argument becomes a real blank.
        const VXKeyboardKey key = VXKeyboardKey::FromAction(u"key", CWString(c.pszAction));
        EXPECT_EQ(c.eKind, key.eKind);
        EXPECT_EQ(CWString(c.pszArgument), key.strArgument);
        EXPECT_EQ(CWString(u"key"), key.strDisplay);
    }
}

TEST_F(OnScreenKeyboardTest, TheFileBecomesATreeWithNestedKeyboardsAfterTheKeys)
{
    VXKeyboard keyboard;
    ASSERT_TRUE(LoadText(keyboard, kKeyboardsXml));
    ASSERT_EQ(1u, keyboard.GetKeys().size());
    EXPECT_EQ(VXKeyboardKey::Choose, keyboard.GetKeys()[0].eKind);
    EXPECT_EQ(CWString(u"Lower"), keyboard.GetSwitchAfterInput());
    CWStringArray astrNames;
    keyboard.GetKeyboardNames(astrNames);
    ASSERT_EQ(3, astrNames.GetCount());
    EXPECT_EQ(CWString(u"Greek"), astrNames[1]);
    // Depends on empty settings; a remembered name would take precedence over the first keyboard.
    EXPECT_EQ(CWString(u"English"), CurrentName(keyboard)) << "nothing remembered: the first";

    const VXKeyboard* pEnglish = keyboard.GetChild(0);
    EXPECT_EQ(&keyboard, pEnglish->GetParent());
    EXPECT_EQ(CWString(u"Lower"), CurrentName(*pEnglish)) << "the default of a nested keyboard";
    const VXKeyboard* pLower = pEnglish->GetCurrentChild();
    ASSERT_EQ(2u, pLower->GetKeys().size());
    EXPECT_EQ(CWString(u"a b"), pLower->GetKeys()[0].strArgument);
    EXPECT_EQ(CWString(u"Upper"), pLower->GetSwitchAfterSpace());
    // -1 stands for no children, so there is no current one either.
    EXPECT_EQ(-1, pLower->GetCurrentChildIndex());

    const VXKeyboard* pGreek = keyboard.GetChild(1);
    EXPECT_TRUE(pGreek->IsNoSaveAsCurrent());
    EXPECT_EQ(1u, pGreek->GetKeys().size());
    // Reading keys comes before nested keyboards: Early precedes the key x, so the key is kept and
    // Early is lost.
    EXPECT_EQ(0, pGreek->GetChildCount()) << "a keyboard written before a key is not read";
}

TEST_F(OnScreenKeyboardTest, ASwitchKeyFindsASiblingUpwardsAndTheTopLevelChoiceIsRemembered)
{
    VXKeyboard keyboard;
    ASSERT_TRUE(LoadText(keyboard, kKeyboardsXml));
    VXKeyboard* pEnglish = keyboard.GetChild(0);
    VXKeyboard* pLower = pEnglish->GetCurrentChild();

    // Lower has no children, so the search goes up to English, which owns Upper. The result is 1
    // when the current keyboard changed, and 0 when the name is already current or not found.
    EXPECT_EQ(1, pLower->SelectKeyboard(pLower->GetKeys()[1].strArgument, true, true));
    EXPECT_EQ(CWString(u"Upper"), CurrentName(*pEnglish)) << "the sibling, found through the parent";
    EXPECT_TRUE(Remembered().IsEmpty()) << "only the top level is remembered";

    // Fetched again, since the switch changed which child is current.
    VXKeyboard* pUpper = pEnglish->GetCurrentChild();
    // English has no Symbols, so the search climbs one more level to the root. A change there is
    // the kind that gets stored.
    EXPECT_EQ(1, pUpper->SelectKeyboard(u"Symbols", true, true));
    EXPECT_EQ(CWString(u"Symbols"), CurrentName(keyboard));
    EXPECT_EQ(CWString(u"Symbols"), Remembered());
    EXPECT_EQ(0, keyboard.SelectKeyboard(u"Symbols", true, true)) << "already current";
    EXPECT_EQ(0, pUpper->SelectKeyboard(u"Nowhere", true, true));
    EXPECT_EQ(0, pEnglish->SelectKeyboard(u"Symbols", false, true)) << "not upwards";

    EXPECT_EQ(1, keyboard.SelectKeyboard(u"Greek", true, true));
    // The switch to Greek takes effect, but its NoSaveAsCurrent mark keeps the older name in the
    // settings.
    EXPECT_EQ(CWString(u"Symbols"), Remembered()) << "a keyboard that is never saved as current";

    VXKeyboard reloaded;
    ASSERT_TRUE(LoadText(reloaded, kKeyboardsXml));
    EXPECT_EQ(CWString(u"Symbols"), CurrentName(reloaded)) << "the next start shows the remembered one";
    // Nested choices are not stored, so English is back at its default although Upper was current
    // before.
    EXPECT_EQ(CWString(u"Lower"), CurrentName(*reloaded.GetChild(0)));
}

TEST_F(OnScreenKeyboardTest, AFileThatIsNotVersionOneGivesNoKeyboards)
{
    const char16_t* const kBad[] = {
        uR"(<Keyboards version="2"><Keyboard Name="A"/></Keyboards>)",
        uR"(<Keyboards><Keyboard Name="A"/></Keyboards>)",
        uR"(<Layouts version="1"><Keyboard Name="A"/></Layouts>)",
    };
    for (const char16_t* pszXml : kBad) {
        SCOPED_TRACE(CWString(pszXml).ToUtf8());
        VXKeyboard keyboard;
        EXPECT_FALSE(LoadText(keyboard, pszXml));
        EXPECT_EQ(0, keyboard.GetChildCount());
        EXPECT_EQ(-1, keyboard.GetCurrentChildIndex());
    }

    VXKeyboard keyboard;
    const auto path = HomePath() / "Keyboards.xml";
    // The file does not exist yet, so loading has to fail without one.
    EXPECT_FALSE(keyboard.Load(CWString::FromUtf8(path.string())));
    // The temporary stream closes at the end of the statement, which puts the text on disk before
    // the load below reads it.
    std::ofstream(path) << CWString(kKeyboardsXml).ToUtf8();
    ASSERT_TRUE(keyboard.Load(CWString::FromUtf8(path.string())));
    EXPECT_EQ(3, keyboard.GetChildCount());
    // Opening the path again truncates it, so the cut-off element replaces the whole valid
    // document.
    std::ofstream(path) << "<Keyboards version=\"1\"><Keyboard";
    EXPECT_FALSE(keyboard.Load(CWString::FromUtf8(path.string())));
    // A failed load does not keep the three keyboards of the previous one.
    EXPECT_EQ(0, keyboard.GetChildCount()) << "a damaged file clears what was loaded";
}

} // namespace
