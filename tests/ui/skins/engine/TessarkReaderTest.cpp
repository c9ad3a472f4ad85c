/*
 * Checks how the skin XML becomes window items and a header. Read wraps a test's sections in a
 * window named W, parses the text and hands the document to the reader, which fills m_items or
 * returns false with an error text. The pictures written in SetUp matter for the results, because
 * item sizes are derived from their width, height and number of images. The last test calls the
 * header reader directly, with documents of its own.
 */
#include "ui/skins/engine/TessarkReader.h"

#include <gtest/gtest.h>

#include "support/HalvoraTest.h"
#include "TessarkTestSupport.h"
#include "ui/framework/Geometry.h"

namespace {

using tessark_test::WriteBmp;

// Turns a RECT into a type that EXPECT_EQ can compare as a whole.
VXRect Rect(const RECT& rc)
{
    return VXRect(rc);
}

class TessarkReaderTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        WriteBmp(HomePath() / "Back.bmp", 200, 100, 0x203040, 4);
        WriteBmp(HomePath() / "Button.bmp", 90, 20, 0x40A0E0, 3);
        WriteBmp(HomePath() / "Track.bmp", 100, 10, 0x808080);
        WriteBmp(HomePath() / "Tall.bmp", 10, 100, 0x808080);
        WriteBmp(HomePath() / "Thumb.bmp", 6, 8, 0xFFFFFF);
        m_strFolder = CWString::FromUtf8(HomePath().string());
    }
    // Reads the window "W" of a file whose window holds the sections.
    bool Read(const std::string& strSections, CWString& strError)
    {
        // The bitmap name differs in case from the file Back.bmp, so each successful read also
        // shows that pictures are found regardless of case.
        const std::string strXml = "<ZNS Version=\"1.0\"><Window Name=\"W\" Type=\"Main\" Bitmap=\"back.BMP\" "
                                   "TransColor=\"FF00FF\">" +
                                   strSections + "</Window></ZNS>";
        EXPECT_TRUE(m_doc.Parse(CWString::FromUtf8(strXml)));
        return ReadTessarkWindowItems(m_doc, m_strFolder, u"W", m_items, strError);
    }
    template <typename TItem>
    const TItem& ItemAt(int nList, size_t nIndex) const
    {
        // The cast is unchecked, so TItem has to match the list number. An index past the end
        // throws from at() instead of reading beyond the list.
        return static_cast<const TItem&>(*m_items.GetList(nList).at(nIndex));
    }

    CWString m_strFolder;
    CXmlDocument m_doc;
    CTessarkWindowItems m_items;
};

TEST_F(TessarkReaderTest, ItemsTakeTheirDefaultsAndAttributes)
{
    CWString strError;
    // The sections mix normal entries with odd ones: a lower-case section name, an unknown effect,
    // a third number in a slider position, missing alignments and a repeated event. The read has
    // to accept them all.
    ASSERT_TRUE(
        Read("<buttons>"
             "<Entry Name=\"Play\" Tip=\"Play\\nnow\" NumberImages=\"1\" Bitmap=\"Button.bmp\" Position=\"5,6\"/>"
             "<Entry Name=\"Two\" NumberImages=\"2\" Bitmap=\"Button.bmp\" TransColor=\"FF00FF\" "
             "Position=\"0,0\" FX=\"HFill\"/>"
             "<Entry Name=\"Odd\" NumberImages=\"3\" Bitmap=\"Button.bmp\" Position=\"0,0\" FX=\"Bogus\" "
             "FXSpeed=\"5\" FXRepeat=\"2\"/>"
             "</buttons><Sliders>"
             "<Entry Name=\"Vol\" NumberImages=\"2\" Bitmap=\"Track.bmp\" Position=\"10,20,99\">"
             "<Thumb Bitmap=\"Thumb.bmp\" Align=\"Right\" ZOrder=\"3\"/></Entry>"
             "<Entry Name=\"Tall\" Bitmap=\"Tall.bmp\" Position=\"0,0\"><Thumb Bitmap=\"Thumb.bmp\" "
             "Align=\"Center\"/></Entry>"
             "</Sliders><InfoDisplays>"
             "<Entry Name=\"A\" Rect=\"1,2,3,4\" Align=\"Left,Scroll\" TrackInfo=\"%Title%\">"
             "<Colors Text=\"102030\"/><Font Facename=\"Sans\" Size=\"12\" Weight=\"700\" Italic=\"257\"/>"
             "</Entry><Entry Name=\"B\" Rect=\"1,2,3,4\"/><Entry Name=\"C\" Rect=\"1,2,3,4\" Align=\"Center\"/>"
             "</InfoDisplays><Events>"
             "<Entry Event=\"OnButtonDown\" Item=\"Play\" Action=\"Script\" ActionData=\"first\"/>"
             "<Entry Event=\"OnButtonDown\" Item=\"Play\" Action=\"Script\" ActionData=\"second\"/>"
             "<Entry Event=\"OnInitialize\" Action=\"Link\" ActionData=\"https://example.org\"/>"
             "</Events>",
             strError))
        << strError.ToUtf8();
    EXPECT_EQ(200, m_items.m_background.m_rect.right);
    EXPECT_EQ(100, m_items.m_background.m_rect.bottom);
    EXPECT_NE(nullptr, m_items.m_background.m_hRegion);

    const auto& play = ItemAt<CTessarkButton>(eTessarkButton, 0);
    // With the default of 3 images a frame is 90 / 3 = 30 wide, so the button spans 5 to 35. Two
    // images give the next button 90 / 2 = 45.
    EXPECT_EQ(3, play.m_nFrames) << "the value 1 is not stored";
    EXPECT_EQ(VXRect(5, 6, 35, 26), Rect(play.m_rect));
    // The file holds a backslash and the letter n, which the reader turns into a real line break.
    EXPECT_EQ(CWString(u"Play\nnow"), play.m_strTip);
    EXPECT_EQ(100, play.m_nTransitionStep);
    EXPECT_EQ(nullptr, play.m_hRegion);
    const auto& two = ItemAt<CTessarkButton>(eTessarkButton, 1);
    EXPECT_EQ(2, two.m_nFrames);
    EXPECT_EQ(45, two.m_rect.right);
    // A known effect brings its own step of 8 and a repeat limit of 1, while a button without one
    // has step 100. The unknown effect below becomes 0, but its speed and repeat values are still
    // stored.
    EXPECT_EQ(2, two.m_nEffect);
    EXPECT_EQ(8, two.m_nTransitionStep);
    EXPECT_EQ(1, two.m_nRepeatLimit);
    EXPECT_NE(nullptr, two.m_hRegion);
    const auto& odd = ItemAt<CTessarkButton>(eTessarkButton, 2);
    EXPECT_EQ(0, odd.m_nEffect);
    EXPECT_EQ(5, odd.m_nTransitionStep);
    EXPECT_EQ(2, odd.m_nRepeatLimit);

    const auto& volume = ItemAt<CTessarkSlider>(eTessarkSlider, 0);
    // Two images in a 100 wide bitmap leave a track of 50, from 10 to 60. The 6 by 8 thumb starts
    // flush with the right end, at 60 - 6 = 54, because the slider counts from the right.
    EXPECT_EQ(VXRect(10, 20, 60, 30), Rect(volume.m_rect));
    EXPECT_EQ(0, volume.m_nOrientation);
    EXPECT_EQ(eTessarkFromRight, volume.m_nAlign);
    EXPECT_EQ(VXRect(54, 20, 60, 28), Rect(volume.m_thumb.m_rect));
    // ZOrder is written on the Thumb element but stored on the slider.
    EXPECT_EQ(3, volume.m_nZOrder);
    const auto& tall = ItemAt<CTessarkSlider>(eTessarkSlider, 1);
    // The 10 by 100 picture makes the slider vertical. Center is no direction of its own: it gives
    // a slider that counts from the bottom and starts at half.
    EXPECT_EQ(1, tall.m_nOrientation);
    EXPECT_EQ(eTessarkFromBottom, tall.m_nAlign);
    EXPECT_DOUBLE_EQ(0.5, tall.GetPosition());

    const auto& a = ItemAt<CTessarkInfoDisplay>(eTessarkInfoDisplay, 0);
    // Left and Scroll combine to 9, a missing Align gives 0 and Center gives 4.
    EXPECT_EQ(9, a.m_nFlags);
    EXPECT_EQ(CWString(u"%Title%"), a.m_strTemplate);
    // The file writes colours as red, green, blue, while a COLORREF keeps red in the lowest byte,
    // so 102030 is stored as 0x302010. Colours the file leaves out stay marked as not set.
    EXPECT_EQ(0x302010, a.m_style.m_anColors[eTessarkText]);
    for (int i = eTessarkBackground; i < eTessarkColors; ++i)
        EXPECT_EQ(kTessarkNoColor, a.m_style.m_anColors[i]);
    // The height is negative because Windows then takes it as the character height and not the
    // cell height.
    EXPECT_EQ(-12, a.m_style.m_font.m_nHeight);
    EXPECT_EQ(700, a.m_style.m_font.m_nWeight);
    EXPECT_TRUE(a.m_style.m_font.m_bItalic);
    EXPECT_EQ(0, ItemAt<CTessarkInfoDisplay>(eTessarkInfoDisplay, 1).m_nFlags);
    EXPECT_FALSE(ItemAt<CTessarkInfoDisplay>(eTessarkInfoDisplay, 1).m_style.m_bHasFont);
    EXPECT_EQ(4, ItemAt<CTessarkInfoDisplay>(eTessarkInfoDisplay, 2).m_nFlags);

    // Actions are looked up by item and event, or by the event alone when no item is named. For a
    // repeated key the later entry wins.
    EXPECT_EQ(CWString(u"Script::second"), m_items.FindAction(u"Play::OnButtonDown"));
    EXPECT_EQ(CWString(u"Link::https://example.org"), m_items.FindAction(u"OnInitialize"));
}

TEST_F(TessarkReaderTest, BadAttributesAndPicturesFailWithTheirTexts)
{
    // An entry without a name is reported under a general label such as Button. The placeholder
    // without a type is reported by its section although it has a name. Three numbers are too many
    // for a button position, while one is too few for a slider.
    const struct {
        const char* pszSections;
        const char16_t* pszError;
    } aCases[] = {
        {"<Buttons><Entry NumberImages=\"3\" Bitmap=\"Button.bmp\" Position=\"0,0\"/></Buttons>",
         u"Window 'W', Item 'Button', Atribute 'Name' invalid"},
        {"<Buttons><Entry Name=\"P\" NumberImages=\"x\" Bitmap=\"Button.bmp\" Position=\"0,0\"/></Buttons>",
         u"Window 'W', Item 'P', Atribute 'NumberImages' invalid"},
        {"<Buttons><Entry Name=\"P\" NumberImages=\"3\" Bitmap=\"Button.bmp\" Position=\"1,2,3\"/></Buttons>",
         u"Window 'W', Item 'P', Atribute 'Position' invalid"},
        {"<Placeholders><Entry Name=\"L\" Rect=\"0,0,5,5\"/></Placeholders>",
         u"Window 'W', Item 'Placeholders', Atribute 'Type' invalid"},
        {"<Placeholders><Entry Name=\"L\" Type=\"Tracklist\" Rect=\"0,0,5\"/></Placeholders>",
         u"Window 'W', Item 'L', Atribute 'Rect' invalid"},
        {"<Sliders><Entry Name=\"S\" Bitmap=\"Track.bmp\" Position=\"3\"/></Sliders>",
         u"Window 'W', Item 'S', Atribute 'Position' invalid"},
        {"<InfoDisplays><Entry Rect=\"0,0,5,5\"/></InfoDisplays>",
         u"Window 'W', Item 'InfoDisplay', Atribute 'Name' invalid"},
        {"<Buttons><Entry Name=\"P\" NumberImages=\"3\" Bitmap=\"Missing.bmp\" Position=\"0,0\"/></Buttons>",
         u"Invalid bitmap file '%s/Missing.bmp'"},
        {"<Buttons><Entry Name=\"P\" NumberImages=\"3\" Bitmap=\"../Button.bmp\" Position=\"0,0\"/></Buttons>",
         u"Invalid bitmap file '%s/../Button.bmp'"},
    };
    for (const auto& testCase : aCases) {
        CWString strError;
        EXPECT_FALSE(Read(testCase.pszSections, strError)) << testCase.pszSections;
        // %s stands for the skin folder, and texts without it ignore the argument. The path is
        // reported as joined, so ".." stays in it.
        EXPECT_EQ(CWString::FormatNew(testCase.pszError, m_strFolder), strError) << testCase.pszSections;
    }
    // A long item name is cut with the rest of the text.
    CWString strError;
    EXPECT_FALSE(Read("<Buttons><Entry Name=\"" + std::string(600, 'n') +
                          "\" NumberImages=\"0\" Bitmap=\"Button.bmp\" Position=\"0,0\"/></Buttons>",
                      strError));
    // The error text ends at 511 characters, so a 600 character name fills it and the attribute
    // part is lost.
    EXPECT_EQ(511, strError.GetLength());
}

TEST_F(TessarkReaderTest, HeadersAndWindowsOfDamagedFiles)
{
    // The root name may be in either case. Versions 1.0 and 10 are accepted, while 2.0, a missing
    // version and another root name are refused.
    const struct {
        const char16_t* pszXml;
        bool bValid;
    } aCases[] = {
        {u"<ZNS Version=\"1.0\"/>", true},   {u"<zns Version=\"10\"/>", true},
        {u"<ZNS Version=\"2.0\"/>", false},  {u"<ZNS/>", false},
        {u"<Skin Version=\"1.0\"/>", false}, {u"", false},
    };
    for (const auto& testCase : aCases) {
        CXmlDocument doc;
        (void)doc.Parse(testCase.pszXml);
        // The result of Parse is ignored on purpose, because the header reader must also refuse a
        // document made from empty text.
        STessarkHeader header;
        EXPECT_EQ(testCase.bValid, ReadTessarkHeader(doc, header)) << CWString(testCase.pszXml).ToUtf8();
    }

    CXmlDocument doc;
    ASSERT_TRUE(doc.Parse(u"<ZNS Version=\"1.0\"><Tooltips><Entry><Colors Text=\"FFFFFF\"/></Entry></Tooltips>"
                          u"<Extras><Entry File=\"a.js\" Type=\"Script\"/></Extras></ZNS>"));
    STessarkHeader header;
    ASSERT_TRUE(ReadTessarkHeader(doc, header));
    ASSERT_EQ(1u, header.m_aExtras.size());
    EXPECT_EQ(CWString(u"Script"), header.m_aExtras[0].m_strType);
    EXPECT_EQ(0xFFFFFF, header.m_tooltipStyle.m_anColors[eTessarkText]);
    EXPECT_EQ(kTessarkNoColor, header.m_tooltipStyle.m_anColors[eTessarkBackground]);
    // The tooltip style has a font although the file gives none, unlike an info display without a
    // Font element.
    EXPECT_TRUE(header.m_tooltipStyle.m_bHasFont);

    // A window the file does not name has no background and no items.
    CTessarkWindowItems items;
    CWString strError;
    // An unknown window name counts as success, so a caller has to look at the background picture
    // to notice it.
    EXPECT_TRUE(ReadTessarkWindowItems(doc, m_strFolder, u"Other", items, strError));
    EXPECT_EQ(nullptr, items.m_background.m_spImage);
}

} // namespace
