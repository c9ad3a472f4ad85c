/*
 * Exercises an XML document that is read and built through a cursor: a search makes an element
 * current, entering goes down to its children, and leaving returns to the parent. A second cursor
 * runs over the children of the current element and decides what is entered. The tests cover
 * searching, paths, positions, building, refused input, files, URL loading and copies, and a few
 * check an attribute map and a parse error type. Many start from one small library document that
 * the fixture parses; the others build or parse their own.
 */
#include "system/xml/XmlDocument.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/ByteBuffer.h"
#include "core/CoreHooks.h"
#include "support/HalvoraTest.h"
#include "system/xml/XmlAttributeMap.h"
#include "system/xml/XmlParseError.h"

namespace {

// The order of the children matters to the tests: Album, Artist, Album under the root, and two
// Tracks followed by a Note in the first Album.
const char16_t kFixture[] = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                            u"<Library Version=\"2\">"
                            u"<Album Name=\"Blue\"><Track>One</Track><Track>Two</Track><Note/></Album>"
                            u"<Artist>Ann &amp; Bo</Artist>"
                            u"<Album Name=\"Red\"><Track>Three</Track></Album>"
                            u"</Library>";

class CXmlDocumentTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on a
        // parsed document. After the parse there is no current element.
        ASSERT_TRUE(m_doc.Parse(kFixture));
    }
    void TearDown() override
    {
        // Undoes the URL loader that one test installs, so it cannot serve later tests.
        ResetCoreHooks();
        CHalvoraTest::TearDown();
    }

    CWString PathInHome(const char* szName) const { return CWString::FromUtf8((HomePath() / szName).string()); }

    CXmlDocument m_doc;
};

// Collects one value for each matching child. Position 0 starts the search, the position found is
// passed back to continue it, and 0 as a result ends it. A match also becomes current, which is
// why its name or attribute can be read straight away. With an empty strAttribute the element
// names are collected.
std::vector<CWString> AttributeOfEach(CXmlDocument& doc, CXmlDocument::Pos posParent, const CWString& strName,
                                      const CWString& strAttribute)
{
    std::vector<CWString> aValues;
    for (CXmlDocument::Pos pos = doc.FindNextMatch(0, posParent, strName); pos != 0;
         pos = doc.FindNextMatch(pos, posParent, strName))
        aValues.push_back(strAttribute.IsEmpty() ? doc.GetNodeName() : doc.GetAttribute(strAttribute));
    return aValues;
}

} // namespace

TEST_F(CXmlDocumentTest, FindEnterAndLeaveWalkTheTree)
{
    ASSERT_TRUE(m_doc.FindElement(u"library"));
    EXPECT_EQ(CWString(u"Library"), m_doc.GetNodeName());
    EXPECT_EQ(CWString(u"2"), m_doc.GetAttribute(u"version"));
    // A search goes on after the current element, so the root is not found twice. The failed
    // search leaves the root current, and it can still be entered below.
    EXPECT_FALSE(m_doc.FindElement(u"Library")) << "only one root";

    // Inside the new level nothing is current yet, so the next search starts with the first child.
    ASSERT_TRUE(m_doc.EnterElement());
    ASSERT_TRUE(m_doc.FindElement(u"ALBUM"));
    EXPECT_EQ(CWString(u"Blue"), m_doc.GetAttributeCopy(u"name"));
    // Reading a child's text by name does not move the child cursor: both Tracks are still found
    // by the searches that follow.
    EXPECT_EQ(CWString(u"One"), m_doc.GetChildData(u"track"));

    // Successive child searches continue until rewound.
    EXPECT_TRUE(m_doc.FindChildElement(u"Track"));
    EXPECT_TRUE(m_doc.FindChildElement(u"Track"));
    EXPECT_FALSE(m_doc.FindChildElement(u"Track"));
    m_doc.RewindChild();
    EXPECT_TRUE(m_doc.FindChildElement(u"Track"));
    // An empty name matches the next child whatever its name, here the second Track.
    EXPECT_TRUE(m_doc.FindChildElement(u""));

    // Entering makes the current child current: the second Track.
    ASSERT_TRUE(m_doc.EnterElement());
    EXPECT_EQ(CWString(u"Two"), m_doc.GetData());
    EXPECT_TRUE(m_doc.FindElement());
    EXPECT_EQ(CWString(u"Note"), m_doc.GetNodeName());
    EXPECT_FALSE(m_doc.FindElement());

    // Leaving makes the element that was entered current again, so the search for the next Album
    // starts from Blue.
    ASSERT_TRUE(m_doc.LeaveElement());
    EXPECT_EQ(CWString(u"Blue"), m_doc.GetAttribute(u"Name"));
    EXPECT_TRUE(m_doc.FindElement(u"Album")) << "skips the Artist";
    EXPECT_EQ(CWString(u"Red"), m_doc.GetAttribute(u"Name"));
    // The Artist comes before the Red album, so a search onwards from there would miss it.
    // Rewinding starts again at the first child of the level.
    m_doc.RewindLevel();
    EXPECT_TRUE(m_doc.FindElement(u"Artist"));
    EXPECT_EQ(CWString(u"Ann & Bo"), m_doc.GetData());

    ASSERT_TRUE(m_doc.LeaveElement());
    EXPECT_EQ(CWString(u"Library"), m_doc.GetNodeName());
    EXPECT_FALSE(m_doc.LeaveElement()) << "already at the top";
}

TEST_F(CXmlDocumentTest, MissingThingsReadAsEmpty)
{
    // The fixture has parsed the document, but nothing has been searched for. Reads then give an
    // empty text and moves give false.
    EXPECT_TRUE(m_doc.GetNodeName().IsEmpty()) << "no current element yet";
    EXPECT_TRUE(m_doc.GetAttribute(u"Version").IsEmpty());
    EXPECT_FALSE(m_doc.EnterElement());
    EXPECT_FALSE(m_doc.FindChildElement(u"Album"));
    ASSERT_TRUE(m_doc.FindElement(u"Library"));
    EXPECT_TRUE(m_doc.GetAttribute(u"Missing").IsEmpty());
    EXPECT_TRUE(m_doc.GetChildData(u"Missing").IsEmpty());
    EXPECT_FALSE(m_doc.FindChildElement(u"Missing"));
    EXPECT_TRUE(m_doc.FindElementData(u"/*/Missing").IsEmpty());
}

TEST_F(CXmlDocumentTest, NamesMatchWholeAndByCaseRule)
{
    struct SCase {
        const char16_t* szQuery;
        EXmlNameCase eCase;
        bool bFound;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {u"artist", EXmlNameCase::Ignore, true, "case ignored by default"},
        {u"Artist", EXmlNameCase::Exact, true, "same case when exact"},
        {u"artist", EXmlNameCase::Exact, false, "other case when exact"},
        {u"Art", EXmlNameCase::Ignore, false, "a prefix is no match"},
        {u"Artists", EXmlNameCase::Ignore, false, "a longer name is no match"},
        {u"Artist Name=x", EXmlNameCase::Ignore, true, "the query ends at a blank"},
        {u"Artist[1]", EXmlNameCase::Ignore, true, "the query ends at ["},
        {u"*", EXmlNameCase::Ignore, true, "a star matches any"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CXmlDocument doc;
        // Every case has its own document, so the exact rule of one case does not carry over to
        // the next.
        doc.SetNameCase(c.eCase);
        ASSERT_TRUE(doc.Parse(u"<r><Artist>A</Artist></r>"));
        // The root is asked for in its own case, so this step works under both rules and the
        // outcome depends on the query for Artist.
        ASSERT_TRUE(doc.FindElement(u"r"));
        ASSERT_TRUE(doc.EnterElement());
        EXPECT_EQ(c.bFound, doc.FindElement(c.szQuery));
    }
}

// A view's attributes read at once match as one at a time does: by name ignoring case, the
// first of a name, an empty value for a missing one; prefixes and longer names do not match.
TEST_F(CXmlDocumentTest, AttributesReadAtOnceMatchTheOneAtATimeRule)
{
    CXmlDocument doc;
    // Name and name are two attributes to XML, which respects case, but one name to the lookup, so
    // the first must win. Sizes and Na are there to catch a comparison that accepts a longer or
    // shorter name.
    ASSERT_TRUE(doc.Parse(u"<r SIZE=\"4\" Name=\"first\" name=\"second\" Sizes=\"9\" Na=\"x\" Base=\"\"/>"));
    const CXmlElementView root = doc.GetRootView();
    static constexpr std::string_view kNames[] = {"size", "Name", "Base", "Crop", "Siz"};
    // Filled in advance so that a missing attribute has to be overwritten with an empty value, not
    // just skipped.
    std::string_view asvValues[std::size(kNames)] = {"stale", "stale", "stale", "stale", "stale"};
    root.GetAttributesUtf8(kNames, asvValues);
    EXPECT_EQ(asvValues[0], "4");
    EXPECT_EQ(asvValues[1], "first");
    EXPECT_EQ(asvValues[2], "");
    EXPECT_EQ(asvValues[3], "") << "a missing attribute";
    EXPECT_EQ(asvValues[4], "") << "a prefix is no match";
    // Compares with the single lookup name by name, so the two ways of reading cannot drift apart.
    for (size_t i = 0; i < std::size(kNames); ++i)
        EXPECT_EQ(asvValues[i], root.GetAttributeUtf8(kNames[i])) << kNames[i];
}

TEST_F(CXmlDocumentTest, FindNextMatchIteratesChildrenInOrder)
{
    ASSERT_TRUE(m_doc.FindElement(u"Library"));
    const CXmlDocument::Pos posRoot = m_doc.GetPosition();
    ASSERT_NE(0, posRoot);
    EXPECT_EQ((std::vector<CWString>{u"Blue", u"Red"}), AttributeOfEach(m_doc, posRoot, u"album", u"Name"));
    EXPECT_EQ((std::vector<CWString>{u"Album", u"Artist", u"Album"}), AttributeOfEach(m_doc, posRoot, u"", u""));
    EXPECT_EQ((std::vector<CWString>{u"Library"}), AttributeOfEach(m_doc, 0, u"", u"")) << "0 is the top";

    // The match is current, so the cursor reads and enters it.
    const CXmlDocument::Pos posAlbum = m_doc.FindNextMatch(0, posRoot, u"Album");
    ASSERT_TRUE(m_doc.EnterElement());
    // The lambda moves through the Tracks until the search fails; the Note after them does not
    // match and is left out.
    EXPECT_EQ((std::vector<CWString>{u"One", u"Two"}), [&] {
        std::vector<CWString> a;
        while (m_doc.FindElement(u"Track"))
            a.push_back(m_doc.GetData());
        return a;
    }());
    ASSERT_TRUE(m_doc.LeaveElement());
    // Entering and leaving brings back the same position, so a position can be kept while the
    // element's children are visited.
    EXPECT_EQ(posAlbum, m_doc.GetPosition());
    EXPECT_EQ(posRoot, m_doc.GetParentPosition());

    EXPECT_EQ(0, m_doc.FindNextMatch(posAlbum, 12345, u"")) << "an unknown parent";
    // The position to continue from has to be a child of the given parent; the root is not a child
    // of itself.
    EXPECT_EQ(0, m_doc.FindNextMatch(posRoot, posRoot, u"")) << "a position that is not a child of the parent";
    // The text is the same as before, yet the old root position is unknown afterwards. A caller
    // has to fetch positions again after parsing.
    ASSERT_TRUE(m_doc.Parse(kFixture));
    EXPECT_EQ(0, m_doc.FindNextMatch(0, posRoot, u"")) << "positions do not outlive a parse";
}

TEST_F(CXmlDocumentTest, PathsFindFromTheLevelOrTheTop)
{
    // A leading slash starts at the top and a star stands for one element of whatever name. Where
    // several elements match, the first one in the document gives the text.
    EXPECT_EQ(CWString(u"One"), m_doc.FindElementData(u"/*/Album/Track"));
    EXPECT_EQ(CWString(u"Ann & Bo"), m_doc.FindElementData(u"Library/Artist"));
    EXPECT_FALSE(m_doc.FindElement(u"Library/Missing"));
    // Also shows that the two reads by path above did not move the cursor.
    EXPECT_EQ(0, m_doc.GetPosition()) << "a failed search leaves the cursor";

    ASSERT_TRUE(m_doc.FindElement(u"/library/album/track"));
    EXPECT_EQ(CWString(u"One"), m_doc.GetData());
    // The path search has moved the level down to the children of the Album, so a search without a
    // name goes on to the second Track.
    ASSERT_TRUE(m_doc.FindElement()) << "the level is the found element's parent";
    EXPECT_EQ(CWString(u"Two"), m_doc.GetData());
}

TEST_F(CXmlDocumentTest, MalformedTextFailsAndEmptiesTheDocument)
{
    struct SCase {
        const char16_t* szText;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {u"<a><b></a>", "mismatched end tag"}, {u"<a>", "unclosed element"},
        {u"<a x=1/>", "unquoted attribute"},   {u"<a", "cut tag"},
        {u"just text", "no markup"},           {u"<a/><b/>", "two roots"},
        {u"<a/>tail", "text after the root"},  {u"<a><!-- x </a>", "unclosed comment"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // A new document per case, so the empty state checked below cannot come from an earlier
        // failure.
        CXmlDocument doc;
        EXPECT_FALSE(doc.Parse(c.szText));
        EXPECT_FALSE(doc.HasContent());
        EXPECT_TRUE(doc.GetText().IsEmpty());
        EXPECT_FALSE(doc.FindElement());
    }

    // Parsing an assigned text.
    CXmlDocument doc;
    // SetText stores the text without reading it. Parse without an argument then builds the tree
    // from the stored text.
    doc.SetText(u"<a><b/></a>");
    EXPECT_EQ(CWString(u"<a><b/></a>"), doc.GetText());
    EXPECT_FALSE(doc.HasContent()) << "not parsed yet";
    EXPECT_TRUE(doc.Parse());
    EXPECT_TRUE(doc.HasContent());
}

TEST_F(CXmlDocumentTest, TextWithoutElementParsesWithoutContent)
{
    CXmlDocument doc;
    // A declaration without an element parses successfully, so success does not mean there is a
    // root; HasContent tells the two apart.
    ASSERT_TRUE(doc.Parse(u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"));
    EXPECT_FALSE(doc.HasContent());
    ASSERT_TRUE(doc.AddElement(CWString(), u"s:Envelope"));
    EXPECT_TRUE(doc.HasContent());
    // The declaration is written again from the tree, not copied: the blank before its end is
    // gone. The new root follows it directly.
    EXPECT_EQ(CWString(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><s:Envelope></s:Envelope>"), doc.GetText());
}

TEST_F(CXmlDocumentTest, DtdEntitiesAreNeverExpanded)
{
    const std::string strSecret = (HomePath() / "secret.txt").string();
    // The temporary stream is closed at the end of this statement, so the content is on disk
    // before the parse could read it.
    std::ofstream(strSecret) << "SECRET";
    CXmlDocument doc;
    // Declares one entity that refers to the file and one with its text inline, and uses both in
    // the element. Neither text may show up in the data.
    const CWString strText = CWString::FromUtf8("<!DOCTYPE a [<!ENTITY x SYSTEM \"file://" + strSecret +
                                                "\"><!ENTITY y \"inner\">]><a>&x;&y;</a>");
    if (!doc.Parse(strText))
        return; // refusing the text is as good
    ASSERT_TRUE(doc.FindElement(u"a"));
    EXPECT_EQ(-1, doc.GetData().Find(u"SECRET"));
    EXPECT_EQ(-1, doc.GetData().Find(u"inner"));
}

TEST_F(CXmlDocumentTest, BuiltDocumentHasTheExpectedText)
{
    CXmlDocument doc;
    ASSERT_TRUE(doc.AddElement(CWString(), u"s:Envelope"));
    ASSERT_TRUE(doc.SetAttribute(u"xmlns:s", u"urn:s"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.AddElement(CWString(), u"s:Body"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.AddElement(CWString(), u"tns:Call"));
    // With eXmlAddChild the element goes under the current one, so Call stays current while its
    // children are added. Without the flag it would become a sibling of Call.
    ASSERT_TRUE(doc.AddElement(u"a<b & \"c\"", u"tns:text", eXmlAddChild));
    ASSERT_TRUE(doc.AddElementInt(u"tns:offset", -12, eXmlAddChild));
    // The name may be followed by a blank and attributes, which are written as part of the start
    // tag.
    ASSERT_TRUE(doc.AddElement(CWString(), u"tns:extra xsi:nil=\"true\"", eXmlAddChild));
    ASSERT_TRUE(doc.AddElement(CWString(), u"tns:list", eXmlAddChild));
    // The last child added is the current child, so entering goes down into Call with the list as
    // the current element. The two items then go under the list.
    ASSERT_TRUE(doc.EnterElement()) << "the current child, the list, becomes current";
    ASSERT_TRUE(doc.AddElement(u"x", u"tns:item", eXmlAddChild));
    ASSERT_TRUE(doc.AddElement(u"y", u"tns:item", eXmlAddChild));
    ASSERT_TRUE(doc.AddElement(CWString(), u"tns:after")) << "at the level: after the list";
    ASSERT_TRUE(doc.LeaveElement());
    EXPECT_EQ(CWString(u"tns:Call"), doc.GetNodeName());
    ASSERT_TRUE(doc.LeaveElement());
    EXPECT_EQ(CWString(u"s:Body"), doc.GetNodeName());
    ASSERT_TRUE(doc.SetAttribute(u"n", 7));
    // The name keeps the spelling of the first call, so the text holds n with the value 8.
    ASSERT_TRUE(doc.SetAttribute(u"N", 8)) << "an existing attribute, any case, is replaced";

    // In element text the less-than sign and the ampersand are escaped, while quotes stay as they
    // are. Empty elements get a separate end tag.
    EXPECT_EQ(CWString(u"<s:Envelope xmlns:s=\"urn:s\"><s:Body n=\"8\"><tns:Call>"
                       u"<tns:text>a&lt;b &amp; \"c\"</tns:text><tns:offset>-12</tns:offset>"
                       u"<tns:extra xsi:nil=\"true\"></tns:extra>"
                       u"<tns:list><tns:item>x</tns:item><tns:item>y</tns:item></tns:list><tns:after></tns:after>"
                       u"</tns:Call></s:Body></s:Envelope>"),
              doc.GetText());
}

TEST_F(CXmlDocumentTest, BadWritesAreRefusedAndChangeNothing)
{
    CXmlDocument doc;
    EXPECT_FALSE(doc.SetAttribute(u"a", u"1")) << "no current element";
    EXPECT_FALSE(doc.AddRawXml(u"<x/>")) << "no current element";
    ASSERT_TRUE(doc.AddElement(CWString(), u"root"));
    // The root is current and no flag is given, so the new element would stand beside it at the
    // top.
    EXPECT_FALSE(doc.AddElement(CWString(), u"second")) << "one root only";

    // Some names fail on a character or an empty text, others on an attribute part that is cut
    // short. None of them may work as an element or as an attribute name.
    const char16_t* kBadNames[] = {u"", u"a<b", u"1a", u"a&b", u"a\"b", u"a x=", u"a x=\"1", u"a/b"};
    for (const char16_t* szName : kBadNames) {
        SCOPED_TRACE(CWString(szName).ToUtf8());
        EXPECT_FALSE(doc.AddElement(u"t", szName, eXmlAddChild));
        EXPECT_FALSE(doc.SetAttribute(szName, u"v"));
    }
    EXPECT_FALSE(doc.AddRawXml(u"<a><b></a>"));
    // Compared after the whole series of refusals, so a write that reported failure but left
    // something behind would show.
    EXPECT_EQ(CWString(u"<root></root>"), doc.GetText());

    // Raw text may hold several elements side by side; they go under the current element in their
    // order.
    ASSERT_TRUE(doc.AddRawXml(u"<Link version=\"1.1\"><Item Name=\"n\">v</Item></Link><b/>"));
    EXPECT_EQ(CWString(u"<root><Link version=\"1.1\"><Item Name=\"n\">v</Item></Link><b></b></root>"), doc.GetText());
    EXPECT_EQ(CWString(u"v"), doc.FindElementData(u"root/link/item"));
}

TEST_F(CXmlDocumentTest, SaveAndReloadIsIdentical)
{
    ASSERT_TRUE(m_doc.FindElement(u"Library"));
    // Mixes line breaks, a tab and characters of one to four bytes in UTF-8. The last is outside
    // the 16-bit range and takes two char16_t units.
    ASSERT_TRUE(m_doc.AddElement(u"line one\r\nline two\ttab \u00E9\u20AC\U0001F3B5 <&>", u"Notes", eXmlAddChild));
    ASSERT_TRUE(m_doc.EnterElement());
    // An XML parser turns a plain line break in an attribute into a blank, so the value survives
    // only if the break is written as a character reference.
    ASSERT_TRUE(m_doc.SetAttribute(u"Quote", u"\"x\" & 'y'\r\n"));
    // Text made only of blanks is easily dropped by a parser as formatting; it must come back as
    // two blanks.
    ASSERT_TRUE(m_doc.AddElement(u"  ", u"Blank", eXmlAddChild));

    const CWString strPath = PathInHome("sub/doc.xml");
    ASSERT_TRUE(m_doc.SaveFile(strPath));
    CXmlDocument docLoaded(strPath);
    ASSERT_TRUE(docLoaded.HasContent());
    EXPECT_EQ(m_doc.GetText(), docLoaded.GetText());

    ASSERT_TRUE(docLoaded.FindElement(u"Library/Notes"));
    EXPECT_EQ(CWString(u"line one\r\nline two\ttab \u00E9\u20AC\U0001F3B5 <&>"), docLoaded.GetData());
    EXPECT_EQ(CWString(u"\"x\" & 'y'\r\n"), docLoaded.GetAttribute(u"quote"));
    EXPECT_EQ(CWString(u"  "), docLoaded.GetChildData(u"Blank"));

    // Opened in binary mode so the bytes are compared as they are on disk. A byte-order mark would
    // move the declaration away from offset 0.
    std::ifstream file((HomePath() / "sub/doc.xml").string(), std::ios::binary);
    const std::string strBytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(0u, strBytes.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Library")) << "UTF-8, no byte-order mark";
}

TEST_F(CXmlDocumentTest, LoadFileFailsOnMissingOrBadFiles)
{
    CXmlDocument doc;
    EXPECT_FALSE(doc.LoadFile(PathInHome("missing.xml")));
    EXPECT_FALSE(doc.LoadFile(CWString()));
    std::ofstream((HomePath() / "bad.xml").string()) << "<a><b></a>";
    EXPECT_FALSE(doc.LoadFile(PathInHome("bad.xml")));
    // Parse accepts a text like this one, but LoadFile does not.
    std::ofstream((HomePath() / "empty.xml").string()) << "<?xml version=\"1.0\"?>";
    EXPECT_FALSE(doc.LoadFile(PathInHome("empty.xml"))) << "a file needs a root";
    EXPECT_FALSE(doc.HasContent());
}

// A file's tree keeps its texts through edits, a copy keeps them once the original reads the
// next file, and a file in UTF-16 reads the same.
TEST_F(CXmlDocumentTest, AFileReadStaysWholeThroughEditsCopiesAndTheNextLoad)
{
    std::ofstream((HomePath() / "a.xml").string())
        << "<Library Version=\"2\"><Album Name=\"Blue\" Year=\"1999\"><Track>One</Track></Album></Library>";
    std::ofstream((HomePath() / "b.xml").string()) << "<Other>x</Other>";
    // The leading U+FEFF is the byte-order mark that tells a reader the file is UTF-16 and in
    // which byte order.
    const char16_t kUtf16[] = u"\uFEFF<Library Version=\"2\"><Album Name=\"Blue\" Year=\"1999\"><Track>One</Track>"
                              u"</Album></Library>";
    // Writes the array's bytes unchanged, less the two of the terminator: sizeof counts it, and it
    // does not belong in the file.
    std::ofstream((HomePath() / "c.xml").string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(kUtf16), sizeof(kUtf16) - sizeof(char16_t));
    for (const char* pszFile : {"a.xml", "c.xml"}) {
        SCOPED_TRACE(pszFile);
        CXmlDocument doc;
        ASSERT_TRUE(doc.LoadFile(PathInHome(pszFile)));
        ASSERT_TRUE(doc.FindElement(u"Library/Album"));
        // The new name is longer than the one read and the new year is shorter, so the edits cover
        // values that grow and values that shrink.
        ASSERT_TRUE(doc.SetAttribute(u"Name", u"Blue and green"));
        ASSERT_TRUE(doc.SetAttribute(u"Year", u"7"));
        // Copied after the edits and before the next load, so the copy has to keep both the
        // changed values and the ones from the file while the original moves on.
        CXmlDocument docCopy(doc);
        ASSERT_TRUE(doc.LoadFile(PathInHome("b.xml")));
        // Starts the comparison at the root, so it does not depend on what is written before it.
        EXPECT_EQ(CWString(u"<Library Version=\"2\"><Album Name=\"Blue and green\" Year=\"7\"><Track>One</Track>"
                           u"</Album></Library>"),
                  docCopy.GetText().MidFrom(docCopy.GetText().Find(u"<Library")));
        EXPECT_EQ(CWString(u"One"), docCopy.FindElementData(u"Library/Album/Track"));
        EXPECT_EQ(CWString(u"<Other>x</Other>"), doc.GetText().MidFrom(doc.GetText().Find(u"<Other")));
    }
}

TEST_F(CXmlDocumentTest, LoadFileReadsAddressesThroughTheHook)
{
    // Starts from the current hooks and replaces one, so the others stay as they were.
    SCoreHooks hooks = GetCoreHooks();
    hooks.pfnLoadUrl = [](const CWString& strUrl, CByteBuffer& buffer) {
        static const char kXml[] = "<r><v>net</v></r>";
        // The address is compared first, so for another address nothing is put in the buffer and
        // the load fails.
        return strUrl == CWString(u"http://127.0.0.1/a.xml") && buffer.Append(0, kXml, sizeof(kXml) - 1) != nullptr;
    };
    InstallCoreHooks(hooks);
    CXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(u"http://127.0.0.1/a.xml"));
    EXPECT_EQ(CWString(u"net"), doc.FindElementData(u"r/v"));
    EXPECT_FALSE(doc.LoadFile(u"http://127.0.0.1/other.xml"));
}

TEST_F(CXmlDocumentTest, CopyTakesTreeAndCursorAndStaysIndependent)
{
    ASSERT_TRUE(m_doc.FindElement(u"Library"));
    ASSERT_TRUE(m_doc.EnterElement());
    ASSERT_TRUE(m_doc.FindElement(u"Album"));
    // Sets the child cursor on the first Track. The copy must take this over too: its next child
    // search has to find the second Track.
    ASSERT_TRUE(m_doc.FindChildElement(u"Track"));
    const CXmlDocument::Pos posAlbum = m_doc.GetPosition();

    CXmlDocument docCopy(m_doc);
    EXPECT_EQ(m_doc.GetText(), docCopy.GetText());
    EXPECT_EQ(CWString(u"Blue"), docCopy.GetAttribute(u"Name"));
    EXPECT_EQ(posAlbum, docCopy.GetPosition());
    ASSERT_TRUE(docCopy.FindChildElement(u"Track"));
    ASSERT_TRUE(docCopy.EnterElement());
    EXPECT_EQ(CWString(u"Two"), docCopy.GetData());

    // Changes the Track in the copy. The original keeps its text and its cursor, which is still on
    // the Album.
    ASSERT_TRUE(docCopy.SetAttribute(u"Changed", u"1"));
    EXPECT_NE(m_doc.GetText(), docCopy.GetText());
    EXPECT_EQ(CWString(u"Blue"), m_doc.GetAttribute(u"Name"));

    CXmlDocument docAssigned;
    // Assignment takes the cursor as well, so the second Track can be read without a search.
    docAssigned = docCopy;
    EXPECT_EQ(docCopy.GetText(), docAssigned.GetText());
    EXPECT_EQ(CWString(u"Two"), docAssigned.GetData());
}

TEST_F(CXmlDocumentTest, AttributeMapCountsEntriesAndReadsTheirChildren)
{
    CXmlDocument doc;
    ASSERT_TRUE(doc.Parse(u"<r><Items><Item><N>first</N><A>x</A></Item><Item><N>second</N>"
                          u"<Sub><Deep>d</Deep></Sub></Item></Items><Other>o</Other></r>"));
    // Entries are addressed by their own name, without the Items element around them, and Other is
    // found beside it. Get counts the entries of a name; Load takes a path below the entry and the
    // index of the entry.
    const CXmlAttributeMap map(doc);
    EXPECT_EQ(2, map.Get(u"item"));
    EXPECT_EQ(1, map.Get(u"Other"));
    EXPECT_EQ(0, map.Get(u"Missing"));
    EXPECT_EQ(CWString(u"first"), map.Load(u"Item\\N", 0));
    EXPECT_EQ(CWString(u"second"), map.Load(u"Item\\N", 1));
    EXPECT_EQ(CWString(u"d"), map.Load(u"Item\\Sub\\Deep", 1));
    EXPECT_EQ(CWString(u"o"), map.Load(u"Other", 0));
    // The second Item has no A, and the value of the first must not be used for it. An index past
    // the last entry or below 0 reads as empty too.
    EXPECT_TRUE(map.Load(u"Item\\A", 1).IsEmpty());
    EXPECT_TRUE(map.Load(u"Item\\N", 2).IsEmpty());
    EXPECT_TRUE(map.Load(u"Item\\N", -1).IsEmpty());
}

// Uses no fixture, as the error needs no document.
TEST(CXmlParseErrorTest, CarriesItsTexts)
{
    try {
        throw XMLParseError(u"Reading tracks", u"Length", u"abc");
    } catch (const XMLParseError& e) {
        EXPECT_EQ(CWString(u"Reading tracks"), e.GetContext());
        EXPECT_EQ(CWString(u"Length"), e.GetElement());
        EXPECT_EQ(CWString(u"abc"), e.GetValue());
        // Text from what() may be worded freely as long as it names the element, so a log that
        // records nothing else still shows where reading failed.
        EXPECT_NE(nullptr, std::strstr(e.what(), "Length"));
    }
}

TEST_F(CXmlDocumentTest, ChildFlagJustAfterEnterAddsToTheLevel)
{
    CXmlDocument doc;
    ASSERT_TRUE(doc.AddElement(CWString(), u"root"));
    ASSERT_TRUE(doc.EnterElement());
    // Position 0 means that nothing is current, so the child flag below has no element to add to
    // and the new element goes into the entered level.
    EXPECT_EQ(0, doc.GetPosition()) << "no current element inside yet";
    ASSERT_TRUE(doc.AddElement(u"1", u"a", eXmlAddChild));
    EXPECT_EQ(CWString(u"a"), doc.GetNodeName()) << "the added element is current";
    // Without the flag b becomes the sibling after a. Had the first call left root current, this
    // one would have been refused as a second root.
    ASSERT_TRUE(doc.AddElement(u"2", u"b"));
    EXPECT_EQ(CWString(u"<root><a>1</a><b>2</b></root>"), doc.GetText());
}
