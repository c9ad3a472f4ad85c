// The Music Giants page texts: prices to the cent, and reviews broken into paragraphs.

#include <gtest/gtest.h>

#include "store/giants/MGFormat.h"

namespace {

TEST(MGFormatTest, PricesAreRoundedToTheCent)
{
    const struct {
        double dPrice;
        const char16_t* pszText;
    } cases[] = {{0.99, u"0.99"},  {1.5, u"1.50"},    {0.01, u"0.01"},   {0.004, u"0.00"},
                 {0.005, u"0.01"}, {9.999, u"10.00"}, {12.3f, u"12.30"}, {0.0, u"0.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatPriceText(c.dPrice), CWString(c.pszText)) << c.dPrice;
}

TEST(MGFormatTest, EveryThirdSentenceEndAndTheCreditStartAParagraph)
{
    const struct {
        const char16_t* pszReview;
        const char16_t* pszFormatted;
    } cases[] = {
        // The sentence test keeps the length from before the first break: the sixth dot, that
        // close to the end, no longer counts.
        {u"One done. Two done. Three done. Four done. Five done. Six done. End",
         u"One done. Two done. Three done.<br><br> Four done. Five done. Six done. End"},
        // "Mr." closes a short capitalised word; a dot before a small letter ends no sentence.
        {u"Ask Mr. Lee. It works. Really so. And then.", u"Ask Mr. Lee. It works. Really so.<br><br> And then."},
        {u"Loud. \"Quiet\" now. Soft. next. Done.", u"Loud. \"Quiet\" now. Soft. next.<br><br> Done."},
        {u"A one. B two. C three. X", u"A one. B two. C three.<br><br> X"},
        {u"A one. B two. C three.", u"A one. B two. C three."},
        {u"Great record. ~ Anna Berg", u"Great record.<br><br> ~ Anna Berg"},
        {u"~ Anna", u"~ Anna"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        CWString strText = c.pszReview;
        FormatReviewParagraphs(strText);
        EXPECT_EQ(strText, CWString(c.pszFormatted)) << CWString(c.pszReview).ToUtf8();
    }
}

} // namespace
