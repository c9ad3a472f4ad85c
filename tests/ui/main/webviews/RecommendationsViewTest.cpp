// The recommendations view's preview addresses: the marker in any case, then the file's key.

#include <gtest/gtest.h>

#include "ui/main/webviews/RecommendationsView.h"

namespace {

TEST(RecommendationsViewTest, APreviewAddressNamesTheKeyAfterItsMarker)
{
    const struct {
        const char16_t* pszAddress;
        int nKey;
    } aCases[] = {
        {u"suggest://preview/?123", 123},
        {u"SUGGEST://PREVIEW/?123", 123},
        {u"javascript:go('suggest://preview/?42')", 42},
        {u"suggest://preview/?abc", 0},
        {u"suggest://preview/?", 0},
        {u"suggest://other/?123", -1},
        {u"http://example.com/?123", -1},
        {u"", -1},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(PreviewAddressKey(c.pszAddress), c.nKey) << CWString(c.pszAddress).ToUtf8();
}

} // namespace
