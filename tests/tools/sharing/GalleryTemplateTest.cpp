// The web gallery's template language on inline templates: links, index words, condition and
// loop blocks, globals, constants and the JSON escaping.

#include <filesystem>
#include <fstream>
#include <string>

#include "library/filelists/MediaInfoArray.h"
#include "support/HalvoraTest.h"
#include "tools/sharing/gallery/GalleryText.h"
#include "tools/sharing/gallery/WebGalleryGenerator.h"

namespace {

namespace fs = std::filesystem;

// Run takes a template through a whole generation: Prepare sets the folders, texts and items,
// ReadPageTemplate takes the constants out of the text and turns them into page settings, and
// ProcessSlide or ProcessPage replaces the tags with these settings. The tests compare the text
// that is left.
class GalleryTemplateTest : public CHalvoraTest {
protected:
    // The template processed as a slide of the item, or as a page with the page index.
    std::string Run(const char16_t* pszTemplate, int nItems, int nPage, bool bSlide)
    {
        // The items are bare keys from 1 up without records behind them, which is enough for tags
        // that depend on positions and counts. Clearing first keeps the previous row's items out.
        m_files.Clear();
        for (int i = 0; i < nItems; ++i)
            m_files.Append(i + 1);
        m_generator.Prepare(Folder(Templates()), Folder(HomePath() / "out"), u"Title", u"Words", &m_files, false);
        GalleryText strText = pszTemplate;
        // Must come before the processing, which needs the settings returned here; the call also
        // changes strText by removing the constants.
        const SGalleryPageSettings page = m_generator.ReadPageTemplate(strText, bSlide);
        if (bSlide)
            m_generator.ProcessSlide(strText, page, nPage);
        else
            m_generator.ProcessPage(strText, page, nPage);
        return FromGalleryText(strText).ToUtf8();
    }
    static CWString Folder(const fs::path& path) { return CWString::FromUtf8(path.string() + "/"); }
    // Under the test's home, which SetUp makes.
    fs::path Templates() const { return HomePath() / "templates"; }

    CMediaInfoArray m_files;
    CWebGalleryGenerator m_generator;
};

TEST_F(GalleryTemplateTest, PageTagsAndBlocksFollowTheIndexRules)
{
    struct SCase {
        const char16_t* pszTemplate;
        int nItems;
        // Counts from 0: the slide's own item, or the item at which an index page begins.
        // [CurrentImageIndex] counts from 1, so 2 shows as 3.
        int nPage;
        bool bSlide;
        const char* pszExpected;
        const char* szWhy;
    };
    // Links wrap while index words do not: on slide 2 of 3 [LINK:NEXT] is slide0.html, but on
    // slide 4 of 5 [IDX:next] is 5, an item that fails EXISTS. Numbers in conditions are offsets:
    // on slide 2, A:1 means item 3 and so equals "next". A loop from page 7 with COUNT 5 shows
    // items 7 to 11, whereas START 3 with COUNT 5 stops before 5 and shows 3 and 4.
    const SCase kCases[] = {
        {u"[LINK:PREVIOUS]|[LINK:NEXT]|[LINK:FIRST]|[link:last]", 1, 0, true, "|slide0.html|slide0.html|slide0.html",
         "a one-item gallery links every way to its only slide"},
        {u"[LINK:PREVIOUS] [LINK:NEXT] [LINK:SLIDE] [LINK:PARENT]", 3, 2, true,
         "slide1.html slide0.html slide2.html index.html", "next wraps to the first slide"},
        {u"[IDX:next] [IDX:previous] [IDX:first] [IDX:last] [IDX:7]", 5, 4, true, "5 3 0 4 7",
         "[IDX:next] on the last slide is one past the list"},
        {u"[IF:n:A:next:CONDITION:EXISTS:B:this]yes[ELSE:n]no[IF:n:END]", 5, 4, true, "no",
         "no next item on the last slide"},
        {u"[IF:n:A:next:CONDITION:EXISTS:B:this]yes[ELSE:n]no[IF:n:END]", 5, 3, true, "yes", "a next item"},
        {u"[IF:e:A:1:CONDITION:EQUALS:B:next]same[IF:e:END][IF:d:A:0:CONDITION:DOES NOT EQUAL:B:1]diff[IF:d:END]", 5, 2,
         true, "samediff", "numbers in conditions count from the current item"},
        {u"[IF:a:A:this:CONDITION:EXISTS:B:this]1[IF:a:END][IF:b:A:this:CONDITION:EXISTS:B:this]2 [IF:c:A:this:"
         u"CONDITION:EXISTS:B:this]3[IF:c:END]",
         5, 0, true, "1[IF:b:A:this:CONDITION:EXISTS:B:this]2 [IF:c:A:this:CONDITION:EXISTS:B:this]3[IF:c:END]",
         "a block without its end stops the conditions there"},
        {u"[LOOP:t:COUNT:5:INC:1][IDX:this],[LOOP:t:END]", 20, 7, false, "7,8,9,10,11,",
         "without a start the loop counts items from the page's own"},
        {u"[LOOP:t:START:3:COUNT:5:INC:1][IDX:this],[LOOP:t:END]", 20, 7, false, "3,4,",
         "with a start COUNT is the end index"},
        {u"[LOOP:all:START:0:COUNT:ALL:INC:2][IDX:this],[LOOP:all:END]", 5, 0, false, "0,2,4,", "ALL items by two"},
        {u"[LOOP:all:START:0:COUNT:ALL:INC:0][IDX:this],[LOOP:all:END]", 3, 0, false, "0,1,2,",
         "an increment of 0 still ends"},
        {u"[LOOP:x:START:0:COUNT:ALL:INC:1]<[IF:c:A:this:CONDITION:CURRENT:B:this]here[ELSE:c][LINK:SLIDE][IF:c:END]>"
         u"[LOOP:x:END]",
         3, 1, false, "<slide0.html><here><slide2.html>", "CURRENT is the page's own item inside a loop"},
        {u"[LOOP:o:START:0:COUNT:2:INC:1]([LOOP:i:START:0:COUNT:2:INC:1][IDX:this][LOOP:i:END])[LOOP:o:END]", 4, 0,
         false, "(01)(01)", "nested loops need their own names"},
        {u"a<!-- one <!-- two --> still -->b[Constant:Nothing]c", 2, 0, true, "abc",
         "comments and constants go whole, nested ones too"},
        {u"[CurrentImageIndex]/[TotalImageCount] [IndexTitle]: [Description] [Copyright]", 4, 2, true,
         "3/4 Title: Words Words", "counters and the gallery's texts"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.pszExpected, Run(c.pszTemplate, c.nItems, c.nPage, c.bSlide));
    }
}

TEST_F(GalleryTemplateTest, ConstantsSetTheBoundsAndPrefixesOfTheirPage)
{
    // Tags match in any case. Thumb gives only a height, so its width stays at the default of 100
    // checked below. Everything except the final x is a constant and must vanish from the text.
    GalleryText strText = u"[CONSTANT:Thumb:Height:150][Constant:Thumb:Name:small][Constant:Image:Name:]x";
    const SGalleryPageSettings page = m_generator.ReadPageTemplate(strText, true);
    EXPECT_EQ(100, page.nThumbWidth) << "a missing width keeps the caller's";
    EXPECT_EQ(150, page.nThumbHeight);
    EXPECT_EQ(u"small", page.strThumbPrefix);
    EXPECT_EQ(u"image", page.strImagePrefix) << "an empty name keeps the prefix";
    EXPECT_EQ(u"x", strText);
    // Read as an index page this time, where the default thumbnail prefix is "idx". The Flash
    // constant has no value; being present switches it on.
    GalleryText strIndex = u"[Constant:ConvertVideoToFlash]";
    const SGalleryPageSettings index = m_generator.ReadPageTemplate(strIndex, false);
    EXPECT_EQ(u"idx", index.strThumbPrefix);
    EXPECT_TRUE(index.bFlash);
}

TEST_F(GalleryTemplateTest, AGlobalIsOneNumberPerGenerationAndCaseSensitive)
{
    fs::create_directories(Templates());
    // The temporary stream closes at the end of this statement, so the file is complete before Run
    // reads it. The tag makes VER a word that is replaced by a random number wherever it stands in
    // a template.
    std::ofstream(Templates() / "Globals.htm") << "<!-- ids -->[rndtxt:VER] [other]";
    const std::string strFirst = Run(u"VER ver VER", 2, 0, true);
    const size_t nBlank = strFirst.find(' ');
    const std::string strNumber = strFirst.substr(0, nBlank);
    // Both VER carry the same number and the lower-case word is untouched. The number is whatever
    // precedes the first blank; if VER were not replaced, stoll below would throw.
    EXPECT_EQ(strNumber + " ver " + strNumber, strFirst);
    EXPECT_LE(std::stoll(strNumber), 1073741823LL);
    std::string strLater = strFirst;
    // Another generation draws again; a clash is possible but not three times running.
    for (int i = 0; i < 3 && strLater == strFirst; ++i)
        strLater = Run(u"VER ver VER", 2, 0, true);
    EXPECT_NE(strFirst, strLater);
}

TEST(GalleryTextTest, JsonEscapingKeepsTheEntitiesBehindBackslashes)
{
    EXPECT_EQ(u"say \\&quot;hi\\&quot; \\&amp; go\\/come it\\u0027s \\u005c \\&lt;b\\&gt;",
              EscapeGalleryJson(u"say \"hi\" & go/come it's \\ <b>"));
    // Plain HTML escaping adds no backslashes and writes the apostrophe as a numeric entity.
    EXPECT_EQ(u"a &lt;b&gt; &amp; &quot;c&quot; &#39;d&#39;", EscapeHtml(u"a <b> & \"c\" 'd'"));
}

} // namespace
