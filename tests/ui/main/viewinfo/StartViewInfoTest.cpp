/*
 * Checks that the application factory builds the start place by default and builds view infos
 * again from saved text, and that the start page address points to a page in the data folder. The
 * fixture swaps the plain kinds of its base for the factory's own registration, then undoes the
 * factory before the base cleans up.
 */
#include "ui/main/viewinfo/StartViewInfo.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/core/Factory.h"
#include "system/tools/ProductInfo.h"
#include "ViewInfoTestSupport.h"

namespace {

using viewinfo_test::CViewInfoTest;

class CStartViewInfoTest : public CViewInfoTest {
protected:
    void SetUp() override
    {
        CViewInfoTest::SetUp();
        // The base registered plain makers for several kinds. They are dropped first, since the
        // null result expected for the playlist kind depends on no maker being left for it.
        ResetViewInfoKinds();
        InstallViewInfoFactory();
    }
    void TearDown() override
    {
        ResetFactoryMakers();
        CViewInfoTest::TearDown();
    }
};

TEST_F(CStartViewInfoTest, TheFactoryMakesViewInfosFromTextAndTheStartPage)
{
    CHVFactory factory;
    std::unique_ptr<CHVViewInfo> spDefault(factory.CreateDefaultViewInfo());
    ASSERT_TRUE(spDefault);
    EXPECT_EQ(spDefault->GetKind(), eViewKindStart);
    EXPECT_EQ(spDefault->GetSmallIconImageName(), u"Start");
    EXPECT_EQ(spDefault->GetWebViewOption(), 1);
    EXPECT_EQ(spDefault->GetDisplayName(), GetProductText(5));
    EXPECT_EQ(spDefault->GetTooltip().ToUtf8(), "Start here: your library, playlists and what is new")
        << "the product definition's start-page tooltip";

    // The value is itself made of counted tokens, so the round trip also shows that brackets and
    // colons inside a property do not break the saved text.
    spDefault->SetString(u"Link Files", u"(1:1)(1:0)(1:0)(0:)");
    std::unique_ptr<CHVViewInfo> spLoaded(factory.CreateViewInfo(spDefault->SaveToText()));
    ASSERT_TRUE(spLoaded);
    EXPECT_NE(dynamic_cast<CHVStartViewInfo*>(spLoaded.get()), nullptr);
    EXPECT_EQ(spLoaded->SaveToText(), spDefault->SaveToText());
    EXPECT_EQ(factory.CreateViewInfo(u"(1:2)(1:3)"), nullptr) << "the playlist kind is not built";
}

TEST_F(CStartViewInfoTest, TheStartPageIsTheDataPageWhenThereIsOne)
{
    const std::filesystem::path pathPage = HomePath() / "data" / "Data" / "Default Webpages" / "Start";
    std::filesystem::create_directories(pathPage);
    // The temporary stream closes at the end of this statement, so the page is on disk before the
    // address is asked for.
    std::ofstream(pathPage / "index.html") << "<html/>";
    EXPECT_EQ(CHVStartViewInfo::GetStartPageUrl().ToUtf8(), (pathPage / "index.html").string());
}

} // namespace
