/*
 * Tests how fullscreen skins are read from main.xml files into a CDivantaSkin: the readers for
 * single values, the choice of usable files, inheritance along a chain of base skins, and the
 * pictures behind the items. The file-based tests share one fixture that writes small skins side
 * by side under the test's home folder, so that one can name another as its base by a relative
 * path. A base has to be on disk before the skin built on it is loaded. After Load the tests
 * compare the getters with fixed results or, in one test, with what the value readers return for
 * the same text.
 */
#include "ui/fullscreen/DivantaSkin.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "DivantaSkinFiles.h"
#include "support/HalvoraTest.h"
#include "system/folders/Folders.h"

namespace fs = std::filesystem;

namespace {

// Compares only the tail of a path, since the front depends on the home folder of the running
// test. The comparison is exact, so the letter case expected here is that of the file on disk, not
// that of the name in the XML.
bool EndsWith(const CWString& str, const std::string& strEnd)
{
    return str.ToUtf8().ends_with(strEnd);
}

// Gives each test a place for skins on disk. Skins written by one test land in sibling folders
// under FullSkins, which is what makes a base path such as "../Base/main.xml" resolve.
class CDivantaSkinTest : public CHalvoraTest {
protected:
    // A skin folder under the home with its main.xml and empty stand-ins for the named files.
    CWString WriteSkin(const std::string& strFolder, const std::string& strXml,
                       std::initializer_list<const char*> aFiles = {})
    {
        const fs::path folder = HomePath() / "FullSkins" / strFolder;
        // An ofstream does not create folders, so this has to come before the first write. It also
        // accepts a folder that already exists, which lets a test write the same skin name again.
        fs::create_directories(folder);
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the path is returned. Opening it truncates, so a second call with the same folder
        // replaces the earlier main.xml.
        std::ofstream(folder / "main.xml") << strXml;
        // The content is a single letter, enough for a lookup that only needs the file to exist. A
        // test that looks at picture sizes has to write a real bitmap instead.
        for (const char* pszFile : aFiles)
            std::ofstream(folder / pszFile) << "x";
        return CWString::FromUtf8((folder / "main.xml").string());
    }
    // strRoot stands for all the attributes of the root element, so a caller that passes its own
    // has to repeat the Version. Passing only Base="1" would give a file without a version, which
    // does not load.
    static std::string Skin(const std::string& strBody, const std::string& strRoot = "Version=\"2.3\"")
    {
        return "<?xml version=\"1.0\"?><ZNFS " + strRoot + ">" + strBody + "</ZNFS>";
    }
};

TEST(DivantaSkinValuesTest, ColoursAlphasAndMarginsReadAsTheSkinFormatSays)
{
    struct SColourCase {
        const char16_t* pszText;
        uint32_t nColor;
    };
    // The text is RRGGBB while the result holds red in the lowest byte: "102030" becomes 0x302010.
    // Fewer than six characters is no colour, so "F00" fails, but a prefix or leading blanks count
    // towards the six: "  abcd" is read as 00ABCD and gives 0xCDAB00. Of eight digits only the
    // last six matter, so "12345678" is read as 345678 and gives 0x785634.
    const SColourCase aColours[] = {
        {u"FF0000", 0x0000FF},  {u"00FF00", 0x00FF00}, {u"102030", 0x302010}, {u"F00", kDivantaNoColor},
        {u"", kDivantaNoColor}, {u"0xFF00", 0x00FF00}, {u"  abcd", 0xCDAB00}, {u"12345678", 0x785634},
    };
    for (const SColourCase& c : aColours)
        EXPECT_EQ(ReadDivantaSkinColor(c.pszText), c.nColor) << CWString(c.pszText).ToUtf8();
    struct SAlphaCase {
        const char16_t* pszText;
        int nAlpha;
    };
    // The percentage is scaled to 255 and rounded: 50 gives 127.5 and so 128, 1 gives 2.55 and so
    // 3. Here 0 and values outside the percentage range mean opaque, unlike the item alphas below.
    const SAlphaCase aAlphas[] = {{u"50", 128}, {u"0", 255}, {u"", 255}, {u"200", 255}, {u"-5", 255}, {u"1", 3}};
    for (const SAlphaCase& c : aAlphas)
        EXPECT_EQ(ReadDivantaSkinAlpha(c.pszText), c.nAlpha) << CWString(c.pszText).ToUtf8();
    // A free item's alpha: none is opaque, 0 transparent, and a percentage beyond the int range
    // saturates rather than wrapping.
    const SAlphaCase aItemAlphas[] = {{u"", 255},           {u"0", 0},  {u"50", 127}, {u"99999999999", 255},
                                      {u"-99999999999", 0}, {u"-5", 0}, {u"100", 255}};
    for (const SAlphaCase& c : aItemAlphas)
        EXPECT_EQ(ReadDivantaItemAlpha(c.pszText), c.nAlpha) << CWString(c.pszText).ToUtf8();
    // The rectangle starts with four different non-zero sides, so that a refused text which still
    // wrote a part of it would show.
    RECT rc{1, 2, 3, 4};
    EXPECT_FALSE(ReadDivantaSkinMargins(u"5,6,7", rc));
    EXPECT_EQ(rc.left, 1) << "three parts leave the margins";
    // Blanks on either side of a comma are ignored. The parts stand in the order left, top, right,
    // bottom, hence 6 for the top and 8 for the bottom.
    EXPECT_TRUE(ReadDivantaSkinMargins(u"5, 6,7 ,8", rc));
    EXPECT_EQ(rc.top, 6);
    EXPECT_EQ(rc.bottom, 8);
}

// A value read from a skin file gives what the readers give for its text, for the usual ASCII
// values and for white space, digits and letters beyond ASCII.
TEST_F(CDivantaSkinTest, ValuesInASkinFileReadAsTheValueReadersReadTheirText)
{
    // Two literals are split in the middle because a hex escape takes in every hex digit that
    // follows it. Without the split, the 9 after \xA0 and the c after \xA9 would become part of
    // the escape.
    const char* const apszValues[] = {"42",
                                      " 42",
                                      "+7",
                                      "  -3x",
                                      "12abc",
                                      "",
                                      "x",
                                      "\xC2\xA0"
                                      "9",
                                      "\xE3\x80\x80 8",
                                      "\xEF\xBC\x95",
                                      "5\xC2\xA0",
                                      "0000000000000000000000000042",
                                      "99999999999",
                                      "-99999999999",
                                      "FF00AA",
                                      "0x00FF00",
                                      "  abcdef",
                                      "ab\xC3\xA9"
                                      "cdef",
                                      "5,6"};
    for (const char* pszValue : apszValues) {
        const std::string strValue = pszValue;
        // The value becomes the first of four margins. The last value, "5,6", holds a comma itself
        // and so makes five parts, which the skin has to treat just as the margins reader does.
        const std::string strMargins = strValue + ",1,2,3";
        // One body puts the same text into each kind of attribute under test: whole numbers,
        // colours, both sorts of alpha and margins. A single load then covers them all.
        const std::string strBody = "<Buttons><Data ButtonVerticalSpacing=\"" + strValue +
                                    "\"/><Image InternalMargins=\"" + strMargins +
                                    "\"/></Buttons><List><Text Alpha=\"" + strValue + "\" TextColor=\"" + strValue +
                                    "\"/></List><Text><Item Text=\"t\" TextColor=\"" + strValue + "\" Alignment=\"" +
                                    strValue + "\" Alpha=\"" + strValue + "\"/></Text><Picture><Item Alpha=\"" +
                                    strValue + "\" Style=\"" + strValue + "\" Columns=\"" + strValue + "\"/></Picture>";
        // A fresh object for each value, while the file in the folder "Values" is overwritten on
        // every pass. A value the skin failed to read thus cannot be hidden by one left from the
        // pass before.
        CDivantaSkin skin;
        ASSERT_TRUE(skin.Load(WriteSkin("Values", Skin(strBody)), true)) << strValue;
        const CWString strText = CWString::FromUtf8(strValue);
        // The expected values come from the readers themselves, not from a table. This test only
        // shows that loading a file agrees with them; what the colour, alpha and margin readers
        // should return is fixed in the test above.
        const int nInt = ReadDivantaSkinInt(strText);
        EXPECT_EQ(skin.GetButtons().nVerticalSpacing, nInt) << strValue;
        EXPECT_EQ(skin.GetList().nAlpha, ReadDivantaSkinAlpha(strText)) << strValue;
        EXPECT_EQ(skin.GetList().nTextColor, ReadDivantaSkinColor(strText)) << strValue;
        // The size is asserted before the element is used, since an index into an empty list would
        // be undefined behaviour rather than a failed test.
        ASSERT_EQ(skin.GetTexts().size(), 1U);
        EXPECT_EQ(skin.GetTexts()[0].nColor, ReadDivantaSkinColor(strText)) << strValue;
        EXPECT_EQ(skin.GetTexts()[0].nAlignment, nInt) << strValue;
        EXPECT_EQ(skin.GetTexts()[0].nAlpha, ReadDivantaItemAlpha(strText)) << strValue;
        ASSERT_EQ(skin.GetPictures().size(), 1U);
        EXPECT_EQ(skin.GetPictures()[0].nAlpha, ReadDivantaItemAlpha(strText)) << strValue;
        EXPECT_EQ(skin.GetPictures()[0].nStyle, nInt) << strValue;
        EXPECT_EQ(skin.GetPictures()[0].nColumns, nInt) << strValue;
        // Zeroed first, because the reader leaves the rectangle alone when it refuses the text.
        // Its result is dropped on purpose: what counts is that the skin ends with the same four
        // sides, whether the text was accepted or not.
        RECT rcMargins{};
        (void)ReadDivantaSkinMargins(CWString::FromUtf8(strMargins), rcMargins);
        const RECT& rcRead = skin.GetButtons().rcMargins;
        EXPECT_EQ(std::tie(rcRead.left, rcRead.top, rcRead.right, rcRead.bottom),
                  std::tie(rcMargins.left, rcMargins.top, rcMargins.right, rcMargins.bottom))
            << strMargins;
    }
}

TEST_F(CDivantaSkinTest, VersionAndBaseDecideWhichFilesAreSkins)
{
    struct SCase {
        const char* pszName;
        std::string strXml;
        bool bChoosable;
        bool bLoadable;
    };
    // Two questions are kept apart: whether a file may be offered as a skin and whether it can be
    // loaded. A file marked Base="1" loads but is not offered. The version is not matched loosely,
    // so neither 2.4 nor 23.0 passes for 2.3, while element and attribute names match in any
    // letter case.
    const SCase aCases[] = {
        {"v23", Skin(""), true, true},
        {"v24", Skin("", "Version=\"2.4\""), false, false},
        {"v230", Skin("", "Version=\"23.0\""), false, false},
        {"none", Skin("", ""), false, false},
        {"base", Skin("", "Version=\"2.3\" Base=\"1\""), false, true},
        {"wrongroot", "<Skin Version=\"2.3\"/>", false, false},
        {"garbled", "<ZNFS Version=\"2.3\"><Skin", false, false},
        {"case", "<zNfS vErSiOn=\"2.3\"/>", true, true},
    };
    for (const SCase& c : aCases) {
        const CWString strPath = WriteSkin(c.pszName, c.strXml);
        EXPECT_EQ(CDivantaSkin::IsValidSkinFile(strPath, false), c.bChoosable) << c.pszName;
        CDivantaSkin skin;
        EXPECT_EQ(skin.Load(strPath, true), c.bLoadable) << c.pszName;
        // The path doubles as a sign of success: on a fresh object it is set by a load that worked
        // and stays empty after one that failed.
        EXPECT_EQ(skin.GetSkinPath().IsNotEmpty(), c.bLoadable) << c.pszName;
    }
    EXPECT_FALSE(CDivantaSkin::IsValidSkinFile(u"/no/such/main.xml", true));
}

TEST_F(CDivantaSkinTest, ADerivedSkinInheritsAndOverridesItsBase)
{
    // The returned path is not needed, since the derived skin reaches this one through its own
    // BaseSkin attribute. Two names differ in case from the files written, BACK.WAV for back.wav
    // and Logo.png for logo.png, to exercise the lookup.
    WriteSkin("Base",
              Skin("<Skin Name=\"Base\" Author=\"A\"/>"
                   "<Sounds Select=\"select.wav\" Back=\"BACK.WAV\"/>"
                   "<Buttons><Data ButtonVerticalSpacing=\"9\" Alignment=\"1\"/></Buttons>"
                   "<Menu><Item Spacing=\"6\"/><Text TextColor=\"FF0000\" SelectedTextColor=\"00FF00\"/></Menu>"
                   "<Layout><Layout Name=\"B1\"/><Layout Name=\"B2\"/><Layout Name=\"B3\"/></Layout>"
                   "<Picture><Item Location=\"base\" Bitmap=\"Logo.png\"/></Picture>"
                   "<List><Text Alpha=\"50\" TextColor=\"0000FF\"/></List>",
                   "Version=\"2.3\" Base=\"1\""),
              {"select.wav", "back.wav", "logo.png"});
    // The spelling is uneven on purpose: mixed case in element and attribute names, backslashes in
    // the path and MAIN.XML for a file called main.xml. The base must be found all the same, or
    // none of the inherited values below would appear.
    const CWString strDerived = WriteSkin(
        "Derived", Skin("<SKIN basesKin=\"..\\Base\\MAIN.XML\" Name=\"Derived\"/>"
                        "<buttons><data Alignment=\"2\"/></buttons>"
                        "<Menu><Item Spacing=\"0\"/></Menu>"
                        "<Layout><Layout Name=\"D1\"><Item Name=\"Logo\" Placement=\"0,0\"/></Layout>"
                        "<Layout Name=\"D2\"/></Layout>"));
    CDivantaSkin skin;
    ASSERT_TRUE(skin.Load(strDerived, true));
    EXPECT_EQ(skin.GetName(), CWString(u"Derived"));
    EXPECT_TRUE(skin.GetAuthor().IsEmpty()) << "the derived file's Skin element replaces the base's texts";
    EXPECT_TRUE(EndsWith(skin.GetSound(eDivantaSoundSelect), "Base/select.wav"));
    EXPECT_TRUE(EndsWith(skin.GetSound(eDivantaSoundBack), "Base/back.wav")) << "found ignoring case";
    EXPECT_TRUE(skin.GetSound(eDivantaSoundEnter).IsEmpty());
    // Inheritance goes by element here, not by attribute. The derived Data element gives only an
    // Alignment, and the base's spacing of 9 is lost rather than kept.
    EXPECT_EQ(skin.GetButtons().nVerticalSpacing, 0) << "a present Data element without the value gives 0";
    EXPECT_EQ(skin.GetButtons().nAlignment, 2);
    EXPECT_EQ(skin.GetMenuItemSpacing(), 6) << "a spacing of 0 keeps the base's";
    // The derived Menu element has no Text child, so the base's FF0000 stays, with red in the
    // lowest byte.
    EXPECT_EQ(skin.GetMenuTextColor(), 0x0000FFU);
    EXPECT_EQ(skin.GetList().nAlpha, 128);
    std::string strLayouts;
    for (const CDivantaSkinLayout& layout : skin.GetLayouts())
        strLayouts += layout.strName.ToUtf8() + " ";
    // Layouts are gathered rather than replaced: the derived skin's come first, then the base's,
    // each group in file order. Index 0 is therefore the derived D1 in the lines that follow.
    EXPECT_EQ(strLayouts, "D1 D2 B1 B2 B3 ");
    ASSERT_EQ(skin.GetLayouts()[0].aEntries.size(), 1U);
    EXPECT_EQ(skin.GetLayouts()[0].aEntries[0].strPlacement, CWString(u"0,0"));
    ASSERT_EQ(skin.GetPictures().size(), 1U) << "without a Picture element the bases' pictures stay";
    EXPECT_TRUE(EndsWith(skin.GetPictures()[0].strBitmap, "Base/logo.png"));
    // The folder is that of the file given to Load, even where the chain brought in files from
    // Base, and it ends with a slash.
    EXPECT_TRUE(EndsWith(skin.GetSkinFolder(), "Derived/"));

    // This skin names a Select sound that was not written to disk, although Base has one that
    // exists. The same object is loaded again, so the Derived skin's values must not show through
    // either.
    WriteSkin("Own", Skin("<Skin BaseSkin=\"../Base/main.xml\"/><Sounds Select=\"none.wav\"/>"
                          "<Picture><Item Location=\"own\"/></Picture>"));
    ASSERT_TRUE(skin.Load(CWString::FromUtf8((HomePath() / "FullSkins/Own/main.xml").string()), true));
    EXPECT_TRUE(skin.GetSound(eDivantaSoundSelect).IsEmpty()) << "a missing sound file is no sound";
    EXPECT_TRUE(skin.GetSound(eDivantaSoundBack).IsEmpty()) << "Sounds without Back has no back sound";
    ASSERT_EQ(skin.GetPictures().size(), 1U);
    EXPECT_EQ(skin.GetPictures()[0].strLocation, CWString(u"own"));
}

// Layout items keep each value as written, where neighbours repeat it, differ from it or only
// in letter case, and where one value stands in several columns.
TEST_F(CDivantaSkinTest, LayoutItemsKeepEveryValueAsWritten)
{
    using Entry = std::array<const char*, 6>; // Name, Placement, Size, Crop, Base, Condition
    // Repeats are placed with care: "Left" and "left" in one column, "List" and "Left" as a name
    // in one place and as another value elsewhere. Storage that shared equal texts too eagerly
    // would mix these up. A bare ">" is allowed in an XML attribute, so the conditions need no
    // escaping.
    const std::vector<std::vector<Entry>> aaLayouts = {
        {{"Client", "Left", "10%", "0", "Client", ""},
         {"List", "left", "10%", "0", "Client", "[Width]>100"},
         {"Left", "Left", "", "1", "List", ""}},
        {{"Header", "Top", "8%", "0", "Client", ""}, {"Client", "Left", "10%", "", "Header", "[Width]>100"}},
    };
    std::string strLayouts = "<Layout>";
    for (size_t i = 0; i < aaLayouts.size(); ++i) {
        strLayouts += "<Layout Name=\"L" + std::to_string(i) + "\" Location=\"*\">";
        for (const Entry& entry : aaLayouts[i]) {
            strLayouts += "<Item";
            const char* const apszNames[] = {"Name", "Placement", "Size", "Crop", "Base", "Condition"};
            // An empty string leaves the attribute out altogether, so the test also shows that a
            // missing attribute reads back as empty text and not as its neighbour's value.
            for (size_t j = 0; j < entry.size(); ++j)
                if (*entry[j] != '\0')
                    strLayouts += std::string(" ") + apszNames[j] + "=\"" + entry[j] + "\"";
            strLayouts += "/>";
        }
        strLayouts += "</Layout>";
    }
    CDivantaSkin skin;
    ASSERT_TRUE(skin.Load(WriteSkin("Layouts", Skin("<Skin Name=\"Layouts\"/>" + strLayouts + "</Layout>")), true));
    ASSERT_EQ(skin.GetLayouts().size(), aaLayouts.size());
    for (size_t i = 0; i < aaLayouts.size(); ++i) {
        const CDivantaSkinLayout& layout = skin.GetLayouts()[i];
        EXPECT_EQ(layout.strLocation, CWString(u"*"));
        ASSERT_EQ(layout.aEntries.size(), aaLayouts[i].size());
        for (size_t j = 0; j < aaLayouts[i].size(); ++j) {
            const CDivantaSkinLayoutEntry& entry = layout.aEntries[j];
            // The order has to match that of Entry, because the two are compared by position.
            // Taking addresses works because Get() returns a reference.
            const CWString* const apstrRead[] = {&entry.strName.Get(), &entry.strPlacement.Get(),
                                                 &entry.strSize.Get(), &entry.strCrop.Get(),
                                                 &entry.strBase.Get(), &entry.strCondition.Get()};
            for (size_t k = 0; k < std::size(apstrRead); ++k)
                EXPECT_EQ(apstrRead[k]->ToUtf8(), aaLayouts[i][j][k])
                    << "layout " << i << " item " << j << " value " << k;
        }
    }
}

// Every name is looked up in the folder of the skin file that names it, and only the value that
// stands after the derived skin is read: a base's file that the derived skin names anew is not
// taken from the base's folder.
TEST_F(CDivantaSkinTest, EachFileIsFoundInTheFolderOfTheSkinThatNamesIt)
{
    // The chain is Root, Middle, Top. Files of the same name lie in more than one folder or only
    // in the wrong one, so the folder in a result tells whose entry was used.
    WriteSkin("Root",
              Skin("<Animation><Background Bitmap=\"back.png\"/></Animation>"
                   "<Dialog><DialogBack Bitmap=\"only.png\"/><DisableOverlay Bitmap=\"only.png\"/></Dialog>"
                   "<Sounds Enter=\"enter.wav\"/><Picture><Item Bitmap=\"[Location].png\"/></Picture>",
                   "Version=\"2.3\" Base=\"1\""),
              {"back.png", "only.png", "enter.wav"});
    WriteSkin("Middle",
              Skin("<Skin BaseSkin=\"../Root/main.xml\"/><Dialog><DialogBack Bitmap=\"only.png\"/></Dialog>"
                   "<Picture><Item Bitmap=\"mid.png\"/></Picture>",
                   "Version=\"2.3\" Base=\"1\""),
              {"mid.png"});
    const CWString strTop = WriteSkin(
        "Top", Skin("<Skin BaseSkin=\"../Middle/main.xml\"/><Animation><Background Bitmap=\"back.png\"/></Animation>"),
        {"back.png"});
    CDivantaSkin skin;
    ASSERT_TRUE(skin.Load(strTop, true));
    EXPECT_TRUE(EndsWith(skin.GetBackground().strBitmap, "Top/back.png"));
    // Middle's DialogBack overrides Root's as a name before any file is looked for. Middle has no
    // only.png, so the item stays empty, while DisableOverlay, named by Root alone, still finds
    // the file there.
    EXPECT_TRUE(skin.GetDialog().dialogBack.IsEmpty()) << "Middle names a file it lacks; Root's is not taken";
    EXPECT_TRUE(EndsWith(skin.GetDialog().disableOverlay.strBitmap, "Root/only.png"));
    EXPECT_TRUE(EndsWith(skin.GetSound(eDivantaSoundEnter), "Root/enter.wav"));
    ASSERT_EQ(skin.GetPictures().size(), 2U);
    // No file called "[Location].png" exists. The template still gets the folder of the skin that
    // named it, with the placeholder left in the text.
    EXPECT_TRUE(EndsWith(skin.GetPictures()[0].strTemplate, "Root/[Location].png"));
    EXPECT_TRUE(EndsWith(skin.GetPictures()[1].strBitmap, "Middle/mid.png"));
    EXPECT_TRUE(EndsWith(skin.GetPictures()[1].strTemplate, "Middle/mid.png"));
}

// A skin loaded anew takes the pictures and texts of its own file in place of its bases' lists;
// a list the file lacks comes from the bases, in chain order; a load on top adds to the lists.
TEST_F(CDivantaSkinTest, TheTopFilesListsReplaceItsBasesListsAndAMissingOneComesFromThem)
{
    WriteSkin("ListRoot", Skin("<Picture><Item Location=\"root\"/></Picture><Text><Item Location=\"root\"/></Text>",
                               "Version=\"2.3\" Base=\"1\""));
    WriteSkin("ListMiddle",
              Skin("<Skin BaseSkin=\"../ListRoot/main.xml\"/><Picture><Item Location=\"middle\"/></Picture>"
                   "<Text><Item Location=\"middle\"/></Text>",
                   "Version=\"2.3\" Base=\"1\""));
    const CWString strTop = WriteSkin(
        "ListTop", Skin("<Skin BaseSkin=\"../ListMiddle/main.xml\"/><Text><Item Location=\"top\"/></Text>"));
    // A generic lambda, as pictures and texts are different types that share only the strLocation
    // member used here.
    const auto locations = [](const auto& aItems) {
        std::string strLocations;
        for (const auto& item : aItems)
            strLocations += item.strLocation.ToUtf8() + " ";
        return strLocations;
    };
    CDivantaSkin skin;
    ASSERT_TRUE(skin.Load(strTop, true));
    // Top has no Picture element, so both bases contribute, the deepest first. For the texts its
    // own list is enough to shut out both of theirs.
    EXPECT_EQ(locations(skin.GetPictures()), "root middle ");
    EXPECT_EQ(locations(skin.GetTexts()), "top ");
    // This object is as empty as the first one was, so the flag alone makes the difference: with
    // false, the top file's texts are appended after those of the bases.
    CDivantaSkin added;
    ASSERT_TRUE(added.Load(strTop, false));
    EXPECT_EQ(locations(added.GetPictures()), "root middle ");
    EXPECT_EQ(locations(added.GetTexts()), "root middle top ");
}

TEST_F(CDivantaSkinTest, BaseCyclesStopAndResetForgetsThePreviousSkin)
{
    // A and B name each other as base, and Self names its own file. Without a check for files
    // already on the chain, these loads would not end.
    WriteSkin("A", Skin("<Skin BaseSkin=\"../B/main.xml\" Name=\"A\"/><Layout><Layout Name=\"A\"/></Layout>"));
    WriteSkin("B",
              Skin("<Skin BaseSkin=\"../A/main.xml\" Name=\"B\"/><Layout><Layout Name=\"B\"/></Layout>"
                   "<Dialog><DialogBack Bitmap=\"Back.png\"/></Dialog><Scroll><Up Bitmap=\"Back.png\"/></Scroll>"
                   "<Buttons><Text Capitalization=\"2\"/></Buttons><List><Text SelectedTextColor=\"112233\"/></List>"),
              {"Back.png"});
    WriteSkin("Self", Skin("<Skin BaseSkin=\"main.xml\" Name=\"Self\"/>"));
    CDivantaSkin skin;
    ASSERT_TRUE(skin.Load(CWString::FromUtf8((HomePath() / "FullSkins/A/main.xml").string()), true));
    EXPECT_EQ(skin.GetName(), CWString(u"A"));
    ASSERT_EQ(skin.GetLayouts().size(), 2U) << "A, then its base B, whose base A is already on the chain";
    EXPECT_FALSE(skin.GetDialog().dialogBack.IsEmpty());
    EXPECT_EQ(skin.GetButtons().nCapitalization, 2);
    // Loads into the object that still holds A and B. Self sets nothing but its name, so each
    // value checked below has to be back at its default.
    ASSERT_TRUE(skin.Load(CWString::FromUtf8((HomePath() / "FullSkins/Self/main.xml").string()), true));
    EXPECT_EQ(skin.GetName(), CWString(u"Self"));
    EXPECT_TRUE(skin.GetDialog().dialogBack.IsEmpty()) << "a new skin keeps nothing of the last one";
    EXPECT_TRUE(skin.GetScroll().up.IsEmpty());
    EXPECT_EQ(skin.GetButtons().nCapitalization, 0);
    EXPECT_EQ(skin.GetList().nSelectedTextColor, 0U);
    EXPECT_EQ(skin.GetMenuSelectedTextColor(), 0x8080FFU);
    // The default spacing is 5 when no Buttons element exists at all. That differs from the 0
    // which a Data element without the attribute gives.
    EXPECT_EQ(skin.GetButtons().nVerticalSpacing, 5);
}

// A skin's own picture is read once, on first use; a skin read again, or an unloaded item,
// reads its file anew, so an edited picture shows once its skin is reloaded.
TEST_F(CDivantaSkinTest, ASkinItemKeepsThePictureItReadUntilItsSkinIsReadAgain)
{
    // gone.bmp is written as a single letter and is no bitmap: the lookup finds it, but reading it
    // fails.
    const CWString strPath = WriteSkin(
        "Pictures", Skin("<Dialog><DialogBack Bitmap=\"back.bmp\"/><DisableOverlay Bitmap=\"gone.bmp\"/></Dialog>"),
        {"gone.bmp"});
    const fs::path picture = HomePath() / "FullSkins/Pictures/back.bmp";
    // The bitmap is as wide as the number of colours given, so the width alone tells which version
    // of the file was read: 2 first, then 3, then 1.
    divanta_test::WriteRowBitmap(picture, {0xFF0000, 0x00FF00});
    CDivantaSkin skin;
    ASSERT_TRUE(skin.Load(strPath, true));
    const CDivantaSkinItem& back = skin.GetDialog().dialogBack;
    const CDivantaPicture* pFirst = back.GetImage();
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetWidth(), 2);
    EXPECT_EQ(back.GetImage(), pFirst) << "read once";
    const CDivantaPicture* pGone = skin.GetDialog().disableOverlay.GetImage();
    ASSERT_NE(pGone, nullptr) << "an unreadable file gives an empty picture, not none";
    EXPECT_TRUE(pGone->IsEmpty());

    divanta_test::WriteRowBitmap(picture, {0xFF0000, 0x00FF00, 0x0000FF});
    EXPECT_EQ(back.GetImage()->GetWidth(), 2) << "kept until the skin is read again";
    ASSERT_TRUE(skin.Load(strPath, true));
    // The item is fetched from the skin again after the reload. The earlier reference and picture
    // pointer are not used past that point, so nothing here relies on them outliving the load.
    EXPECT_EQ(skin.GetDialog().dialogBack.GetImage()->GetWidth(), 3);
    divanta_test::WriteRowBitmap(picture, {0xFF0000});
    // Unload drops the picture of this one item, and the next GetImage reads the file as it is
    // now, without loading the skin again.
    EXPECT_EQ(skin.GetDialog().dialogBack.Unload(), 1);
    EXPECT_EQ(skin.GetDialog().dialogBack.GetImage()->GetWidth(), 1);
    const CDivantaSkinItem copy = skin.GetDialog().dialogBack;
    EXPECT_NE(copy.GetImage(), skin.GetDialog().dialogBack.GetImage()) << "a copy reads its own";
}

// A picture named "[Logo]", in any letter case and with any extension, is the program's logo,
// for the skin's own pictures as for its free ones.
TEST_F(CDivantaSkinTest, APictureNamedLogoIsTheProgramsLogo)
{
    const fs::path logo = HomePath() / "data" / "Data" / "Custom Art" / "Logo.bmp";
    fs::create_directories(logo.parent_path());
    divanta_test::WriteRowBitmap(logo, {0xFF0000});
    // Checks the setup first: the program's own lookup has to find this very file. Otherwise the
    // comparisons below would fail for a reason that has nothing to do with skins.
    ASSERT_EQ(FindDataFile(u"image:Logo", eFindDataFileArt).ToUtf8(), logo.string());
    CDivantaSkin skin;
    // Neither name exists in the skin's folder. Case and extension both differ from Logo.bmp, and
    // the .jpg still leads to the bitmap.
    ASSERT_TRUE(skin.Load(WriteSkin("Logos", Skin("<Buttons><Image Bitmap=\"[LOGO].bmp\"/></Buttons>"
                                                  "<Picture><Item Location=\"*\" Bitmap=\"[logo].jpg\"/></Picture>")),
                          true));
    EXPECT_EQ(skin.GetButtons().image.strBitmap.ToUtf8(), logo.string());
    EXPECT_EQ(skin.GetButtons().image.GetImage()->GetWidth(), 1) << "the logo is read";
    ASSERT_EQ(skin.GetPictures().size(), 1U);
    EXPECT_EQ(skin.GetPictures()[0].strBitmap.ToUtf8(), logo.string());
    EXPECT_EQ(skin.GetPictures()[0].strTemplate.ToUtf8(), logo.string());
}

} // namespace
