/*
 * Checks that property bags survive the way to XML text and back. The free functions take the root
 * name and version from the caller, while the holder class works with a fixed root, XMLPH at
 * version 1.0. In both, a load starts by discarding the old properties, so a refused text leaves
 * an empty bag and not the previous content.
 */
#include "system/xml/PropertyObjectXml.h"

#include "support/HalvoraTest.h"
#include "system/xml/XmlPropertyHolder.h"

namespace {

class CPropertyObjectXmlTest : public CHalvoraTest {};

} // namespace

TEST_F(CPropertyObjectXmlTest, SaveAndLoadRoundTrip)
{
    CPropertyObject object;
    // Holds the characters that have to be escaped in XML, together with an empty value and a line
    // break below, since these are the values most easily changed on the way.
    object.SetString(u"Name", u"Tom & \"Jerry\" <1>");
    object.SetString(u"Empty", u"");
    object.SetString(u"Lines", u"a\r\nb");
    object.SetInt(u"Count", 42);
    const CWString strXml = SavePropertyObjectXml(object, u"Link", u"1.1");
    // Checks the start of the text alone, so the order in which the properties are written stays
    // open here.
    EXPECT_EQ(0, strXml.Find(u"<Link version=\"1.1\"><Item Name=\""));

    CPropertyObject loaded;
    loaded.SetString(u"Stale", u"x");
    // The version is written as text but compared as a number on loading.
    ASSERT_EQ(1, LoadPropertyObjectXml(loaded, strXml, u"Link", 1.1));
    EXPECT_TRUE(loaded.IsEqual(object));
    EXPECT_FALSE(loaded.HasProperty(u"Stale"));
}

TEST_F(CPropertyObjectXmlTest, LoadChecksTextRootAndVersion)
{
    struct SCase {
        const char16_t* szText;
        int nResult;
        int nCount;
        const char* szWhy;
    };
    // A result of 1 means the text was accepted, which can still leave no properties. After a 0
    // the count must be 0 too.
    const SCase kCases[] = {
        {u"", 1, 0, "an empty text is an empty bag"},
        {u"<Bag version=\"1.0\"><Item Name=\"a\">1</Item></Bag>", 1, 1, "the same root and version"},
        {u"<bag VERSION=\"1\"><item name=\"a\">1</item></bag>", 1, 1, "names ignore case; 1 equals 1.0"},
        {u"<?xml version=\"1.0\"?><Bag version=\" 1.00 \"/>", 1, 0, "a declaration and blanks around the number"},
        {u"<Other version=\"1.0\"><Item Name=\"a\">1</Item></Other>", 0, 0, "another root"},
        {u"<Bag version=\"2.0\"><Item Name=\"a\">1</Item></Bag>", 0, 0, "another version"},
        {u"<Bag><Item Name=\"a\">1</Item></Bag>", 0, 0, "no version"},
        {u"<Bag version=\"1.0x\"/>", 0, 0, "a version that is not a number"},
        {u"<Bag version=\"1.0\"><Item Name=\"a\">1</Bag>", 0, 0, "malformed"},
        {u"<Bag version=\"1.0\"><Item>x</Item><Item Name=\"\">y</Item><Other Name=\"o\">z</Other></Bag>", 1, 0,
         "items without names and other elements are skipped"},
        {u"<Bag version=\"1.0\"><Item Name=\"a\">1</Item><Item Name=\"A\">2</Item></Bag>", 1, 1,
         "a repeated name keeps the last value"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CPropertyObject object;
        // Gives the bag a property that is in none of the texts, so a load that merges or returns
        // early would show up in the count.
        object.SetString(u"Old", u"value");
        EXPECT_EQ(c.nResult, LoadPropertyObjectXml(object, c.szText, u"Bag", 1.0));
        EXPECT_EQ(c.nCount, object.GetCount()) << "old properties are removed first";
    }
}

TEST_F(CPropertyObjectXmlTest, HolderTextForm)
{
    CXmlPropertyHolder holder;
    // An empty holder still writes a complete root with a separate end tag.
    EXPECT_EQ(CWString(u"<XMLPH version=\"1.0\"></XMLPH>"), holder.ToXml());
    holder.SetString(u"Text", u"Details");
    holder.SetInt(u"ImageCount", 3);
    const CWString strXml = holder.ToXml();
    EXPECT_EQ(CWString(u"<XMLPH version=\"1.0\"><Item Name=\"Text\">Details</Item>"
                       u"<Item Name=\"ImageCount\">3</Item></XMLPH>"),
              strXml);

    const CXmlPropertyHolder read(strXml);
    // Looks the name up in another case than it was saved in.
    EXPECT_TRUE(read.HasProperty(u"imagecount"));
    EXPECT_EQ(3, read.GetValue(u"ImageCount", -1));
    EXPECT_EQ(-1, read.GetValue(u"Missing", -1));
    EXPECT_EQ(CWString(u"Details"), read.Get(u"Text"));
    EXPECT_EQ(CWString(u"none"), read.Get(u"Missing", u"none"));
}

TEST_F(CPropertyObjectXmlTest, HolderRefusesOtherTexts)
{
    // Each text fails for its own reason: no text, no markup, wrong version, wrong root, unclosed
    // item. The empty text is refused here, although LoadPropertyObjectXml accepts it as an empty
    // bag.
    const char16_t* kOther[] = {
        u"",
        u"plain text",
        u"<XMLPH version=\"2.0\"></XMLPH>",
        u"<XMLFN version=\"1.0\"></XMLFN>",
        u"<XMLPH version=\"1.0\"><Item Name=\"a\">1</XMLPH>",
    };
    for (const char16_t* szText : kOther) {
        SCOPED_TRACE(CWString(szText).ToUtf8());
        CXmlPropertyHolder holder;
        holder.SetString(u"Old", u"1");
        EXPECT_FALSE(holder.FromXml(szText));
        EXPECT_EQ(0, holder.GetCount());
    }
    CXmlPropertyHolder holder;
    // An element without items is accepted, so having nothing to load is not in itself a failure.
    EXPECT_TRUE(holder.FromXml(u"<XMLPH version=\"1.0\"></XMLPH>"));
}
