// The recommendations view's preview addresses: the marker in any case, then the file's key;
// and the home page before any suggestion has come.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../views/ViewsTestSupport.h"
#include "ui/main/viewinfo/ServiceViewInfos.h"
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
        // The form the suggestion page writes.
        {u"suggest://preview?77", 77},
        {u"suggest://other/?123", -1},
        {u"http://example.com/?123", -1},
        {u"", -1},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(PreviewAddressKey(c.pszAddress), c.nKey) << CWString(c.pszAddress).ToUtf8();
}

} // namespace

namespace views_test {
namespace {

class RecommendationsPageTest : public CViewsTest {};

// Without suggestions the page is never written: the view says so instead of showing the
// browser's "Error opening file" line, and shows the page once it is there.
TEST_F(RecommendationsPageTest, APageNotWrittenYetIsASentenceAndAWrittenOneIsShown)
{
    CHVHomeViewInfo info;
    const std::filesystem::path page = std::filesystem::temp_directory_path() / "halvora-suggest-home.html";
    std::filesystem::remove(page);
    const CWString strPage = CWString::FromUtf8(page.string());
    auto spMissing = MakeVXWnd<CRecommendationsView>(strPage);
    ASSERT_EQ(1, spMissing->Create(VXWndRef::FromHwnd(m_hMainUI), &info, 0));
    EXPECT_EQ(nullptr, spMissing->GetPagePane());
    EXPECT_GE(spMissing->GetNoPageText().Find(u"no suggestions yet"), 0);

    std::ofstream(page) << "<html><body><table class=\"container\"></table></body></html>";
    auto spWritten = MakeVXWnd<CRecommendationsView>(u"file://" + strPage);
    ASSERT_EQ(1, spWritten->Create(VXWndRef::FromHwnd(m_hMainUI), &info, 0));
    EXPECT_NE(nullptr, spWritten->GetPagePane());
    EXPECT_TRUE(spWritten->GetNoPageText().IsEmpty());
    std::filesystem::remove(page);
}

} // namespace
} // namespace views_test
