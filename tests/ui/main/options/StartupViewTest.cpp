// The start-up view: the view a windowless Startup page gives a view tab for each "Location"
// entry, over a library with its media-type schemes.

#include <gtest/gtest.h>

#include "../viewsettings/ViewSettingsTestSupport.h"
#include "system/settings/SettingsHelper.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/ToolsModule.h"
#include "ui/main/options/StartupPage.h"
#include "ui/main/viewinfo/StartViewInfo.h"
#include "ui/main/viewinfo/WebPageViewInfos.h"

namespace {

// Stores a location number through the settings helper, asks a freshly made Startup page for the
// view of one tab, and checks the kind of view, or the library scheme, that comes back. The
// fixture prepares what the answer depends on: the product option, the makers for the default view
// and for views read from text, and a maker for the disc kind. The text of a last view goes into
// the settings under the tab's own value name, so a test writes it before asking for location 7.
// The last test instead asks whether the first view shows a web page, and works on tab 0.
constexpr int kLocationSetting = 12;
// StartupView and StoreLastView must use the same tab: the last view is stored per tab, so a text
// written for another one would not be found.
constexpr int kTab = 3;

// The disc place, as the explorer's would be: the start-up view asks only for its kind.
class CTestDiscViewInfo : public CHVViewInfo {
public:
    CTestDiscViewInfo() : CHVViewInfo(eViewKindDisc) {}
};

class StartupViewTest : public viewsettings_test::CLibraryPlacesTest {
protected:
    void SetUp() override
    {
        CLibraryPlacesTest::SetUp();
        UseLocationOption(true);
        SHVFactoryMakers makers;
        makers.fnDefaultViewInfo = []() -> CHVViewInfo* { return new CHVStartViewInfo(); };
        // The factory takes a raw pointer, so release() hands the view over; otherwise the
        // unique_ptr would delete it as the lambda returns.
        makers.fnViewInfoFromText = [](const CWString& strText) {
            return CHVViewInfo::CreateViewInfoFromText(strText).release();
        };
        InstallFactoryMakers(std::move(makers));
        (void)RegisterViewInfoKind(eViewKindDisc, [](int) { return std::make_unique<CTestDiscViewInfo>(); });
    }
    void TearDown() override
    {
        // The base fixture goes first and the tools module after it, so that the product
        // definition loaded here does not reach the next test.
        CLibraryPlacesTest::TearDown();
        CToolsModule::ResetForTests();
    }
    // Resets the tools module before loading the definition, so a second call within a test, as
    // with the option switched off, starts from a new product info. A failed ASSERT leaves only
    // this helper, not the test that called it.
    static void UseLocationOption(bool bOn)
    {
        CToolsModule::ResetForTests();
        CProductInfo* pInfo = GetProductInfo(1);
        ASSERT_NE(nullptr, pInfo);
        ASSERT_TRUE(pInfo->LoadText(CWString(u"<ProductDefinition version=\"1\"><Options><Option id=\"59\" value=\"") +
                                    (bOn ? u"1" : u"0") + u"\"/></Options></ProductDefinition>"));
    }
    // The setting has to be stored before the page is asked, since the call itself passes only the
    // tab. The caller owns the view.
    static std::unique_ptr<CHVViewInfo> StartupView(int nLocation)
    {
        (void)GetSettingsHelper().SetInt(kLocationSetting, nLocation);
        return CPropertiesStartupDlg().CreateStartupViewInfo(kTab);
    }
    static void StoreLastView(const CWString& strText)
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(u"Properties\\Views", key, kSettingsCreate));
        key.WriteString(CPropertiesStartupDlg::GetLastViewValueName(kTab), strText);
    }
    // A view that is no library place gives a null cast and so false, which lets callers pass a
    // view of any kind.
    static bool IsScheme(const CHVViewInfo& viewInfo, int nMediaType)
    {
        const auto* pPlace = dynamic_cast<const CHVLibraryViewInfo*>(&viewInfo);
        return pPlace && pPlace->IsBuiltInTopScheme(nMediaType);
    }
};

TEST_F(StartupViewTest, EachLocationOpensItsView)
{
    // The library's own media-type schemes, as a library made by the program has them.
    for (int nType = 0; nType < 3; ++nType)
        ASSERT_NE(0, MediaScheme(nType));
    // The row {4, eViewKindLibrary, 2}, for example, stores 4, expects a library view and then
    // checks that it is the built-in scheme of media type 2. Rows with -1 stop after the kind.
    struct SCase {
        int nLocation;
        int nKind;
        int nMediaType; // -1: no scheme
        const char* szWhy;
    };
    const SCase kCases[] = {
        {0, eViewKindStart, -1, "the factory's default view"},
        {1, eViewKindPlayingNow, -1, "the full-screen display's view"},
        {2, eViewKindLibrary, 0, "the Audio scheme"},
        {3, eViewKindLibrary, 1, "the Images scheme"},
        {4, eViewKindLibrary, 2, "the Video scheme"},
        {5, eViewKindPlaylist, -1, "the playlists"},
        {6, eViewKindDisc, -1, "the disc"},
        {7, eViewKindStart, -1, "no last view of the tab: the default view"},
        {9, eViewKindStart, -1, "an index that names no entry: the default view"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        const std::unique_ptr<CHVViewInfo> spView = StartupView(c.nLocation);
        // A null view ends the test here, before it is dereferenced, while a wrong kind or scheme
        // is only recorded and the remaining rows still run.
        ASSERT_NE(nullptr, spView);
        EXPECT_EQ(c.nKind, spView->GetKind());
        if (c.nMediaType >= 0)
            EXPECT_TRUE(IsScheme(*spView, c.nMediaType));
    }
    (void)GetSettingsHelper().SetInt(kLocationSetting, 9);
    EXPECT_TRUE(CPropertiesStartupDlg().GetStartupLocationText().IsEmpty());
    (void)GetSettingsHelper().SetInt(kLocationSetting, 7);
    EXPECT_EQ(CWString(u"Last Location"), CPropertiesStartupDlg().GetStartupLocationText());
}

TEST_F(StartupViewTest, LastLocationReopensTheTabsLastViewAndADamagedOneTheDefault)
{
    const int nVideo = MediaScheme(2);
    StoreLastView(Place(nVideo)->SaveToText());
    std::unique_ptr<CHVViewInfo> spView = StartupView(7);
    ASSERT_NE(nullptr, spView);
    EXPECT_TRUE(IsScheme(*spView, 2));

    // Overwrites the good text under the same value name. The page must still return a view, the
    // default one, rather than null.
    StoreLastView(u"(1:9)(1:2)");
    spView = StartupView(7);
    ASSERT_NE(nullptr, spView);
    EXPECT_EQ(eViewKindStart, spView->GetKind());
}

// A scheme that cannot be selected itself shows its last selected child instead: the start-up
// view opens that child.
TEST_F(StartupViewTest, ASchemeShownThroughItsChildOpensTheChild)
{
    const int nAudio = MediaScheme(0);
    const int nFirst = AddScheme(nAudio, u"By Artist", {u"Artist"});
    const int nSecond = AddScheme(nAudio, u"By Genre", {u"Genre"});
    ASSERT_NE(0, nFirst);
    ASSERT_NE(0, nSecond);
    SchemeProperties(nAudio).SetInt(u"Allow Tree Select", 0);
    // The second child is named on purpose: a page that simply took the first child would open
    // nFirst and fail the check at the end.
    SchemeProperties(nAudio).SetInt(u"Last Selected Child ID", nSecond);
    const std::unique_ptr<CHVViewInfo> spView = StartupView(2);
    ASSERT_NE(nullptr, spView);
    auto* pPlace = dynamic_cast<CHVLibraryViewInfo*>(spView.get());
    ASSERT_NE(nullptr, pPlace);
    EXPECT_EQ(nSecond, pPlace->GetBrowserPath().GetSchemeNodeID());
}

TEST_F(StartupViewTest, WithoutTheLocationOptionEveryTabStartsInTheDefaultView)
{
    // Location 1 gives the Playing Now view while the option is on, so getting the start view here
    // shows that the stored number is ignored.
    UseLocationOption(false);
    const std::unique_ptr<CHVViewInfo> spView = StartupView(1);
    ASSERT_NE(nullptr, spView);
    EXPECT_EQ(eViewKindStart, spView->GetKind());
    EXPECT_TRUE(CPropertiesStartupDlg().GetStartupLocationText().IsEmpty());
}

// The browser engine is prepared beside the start only for a first view that shows a page: an
// Audio start had it loaded all the same, half of the program's memory for nothing shown.
TEST_F(StartupViewTest, OnlyAFirstViewThatShowsAWebPagePreparesTheBrowserEngine)
{
    for (int nType = 0; nType < 3; ++nType)
        ASSERT_NE(0, MediaScheme(nType));
    struct SCase {
        int nLocation;
        bool bWebPage;
    };
    // The expected answer for the default location is taken from the start view itself, as it
    // depends on whether there is a start page.
    const SCase aCases[] = {
        {eStartupLocationDefault, CHVStartViewInfo::HasStartPage()},
        {eStartupLocationDisplay, false},
        {eStartupLocationAudio, false},
        {eStartupLocationVideo, false},
    };
    for (const SCase& c : aCases) {
        (void)GetSettingsHelper().SetInt(kLocationSetting, c.nLocation);
        EXPECT_EQ(c.bWebPage, CPropertiesStartupDlg::FirstViewShowsWebPage()) << "location " << c.nLocation;
    }
    (void)GetSettingsHelper().SetInt(kLocationSetting, eStartupLocationLast);
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(u"Properties\\Views", key, kSettingsCreate));
    InstallWebPageViewInfos();
    const CHVLinkViewInfo link(u"Site", u"https://example.org/", u"Link", u"", eViewKindLink, nullptr);
    // The question takes no tab and goes by the first one, so the link is stored for tab 0 and not
    // for kTab.
    key.WriteString(CPropertiesStartupDlg::GetLastViewValueName(0), link.SaveToText());
    key.Close();
    EXPECT_TRUE(CPropertiesStartupDlg::FirstViewShowsWebPage()) << "a link the first tab last showed";
}

} // namespace
