/*
 * Measures one sentence at a third of its full width to check that the word wrap flag breaks it
 * into lines while the no-clip flag keeps it on one line at its full size.
 */
#include <gtest/gtest.h>

#include "support/HalvoraTest.h"
#include "system/tools/Image.h"

namespace {

class FontFormatFlagsTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // Drops the helper first, so that one kept from an earlier test is not used here.
        ResetFontHelperForTests();
        ASSERT_NE(nullptr, GetFontHelper()) << "VXTools.so should be in the module folder";
    }
    void TearDown() override
    {
        ResetFontHelperForTests();
        CHalvoraTest::TearDown();
    }
};

TEST_F(FontFormatFlagsTest, WordWrapAndNoClippingAreSeparateIntents)
{
    const std::u16string_view strSentence = u"The quick brown fox jumps over the lazy dog again";
    // With no width limit the sentence takes one line, which gives the reference width and height.
    const SIZE sizeLine = MeasureText(strSentence, nullptr, kTextNoClip, kMeasureUnlimited);
    // Lines no wider than a third of the sentence need at least three of them.
    const int nWidth = sizeLine.cx / 3;
    const SIZE sizeWrapped = MeasureText(strSentence, nullptr, kTextWordWrap, nWidth);
    const SIZE sizeNoClip = MeasureText(strSentence, nullptr, kTextNoClip | kTextCentreV, nWidth);
    EXPECT_GE(sizeWrapped.cy, 3 * sizeLine.cy) << "word wrap breaks at the width";
    EXPECT_EQ(sizeLine.cy, sizeNoClip.cy) << "no clipping keeps one line whatever the width";
    EXPECT_EQ(sizeLine.cx, sizeNoClip.cx);
}

} // namespace
