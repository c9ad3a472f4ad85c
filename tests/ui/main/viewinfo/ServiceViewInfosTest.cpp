// The service places: a web-media site saved by name and refused once the site is gone or
// differs in case, the downloads item's defaults, the list-settings key, the services page and
// a stored search over the library, the interface plug-in places with and without a plug-in,
// the converter queue's place, and the suggestion page's home made again from its text.

#include "ui/main/viewinfo/ServiceViewInfos.h"

#include <string>
#include <vector>

#include "../../framework/speciallists/SpecialListsTestSupport.h"
#include "system/folders/Folders.h"
#include "system/tools/ProductInfo.h"

namespace {

using speciallists_test::CSpecialListsFixture;

// Sites, queue files and registered kinds are set through free functions and so outlive a single
// test; this fixture installs them after the base is ready and takes them away before the base
// goes down.
class ServiceViewInfosTest : public CSpecialListsFixture {
protected:
    void SetUp() override
    {
        CSpecialListsFixture::SetUp();
        // The tests make places from a kind number or from saved text, and both need the kinds
        // registered here; a kind without a maker yields null instead of a place.
        InstallServiceViewInfos();
        // Two sites with neither handler set are the starting list; a test that needs handlers
        // replaces the whole list.
        SetWebMediaSites({{u"RadioSite", u"http://radio.example/start"}, {u"TubeSite", u"http://tube.example/"}});
    }
    void TearDown() override
    {
        SetWebMediaSites({});
        // The converter test's callback refers to key numbers in a local vector of that test, so
        // it has to be dropped here, before a later test could run it.
        SetConversionQueueFiles({});
        ResetViewInfoKinds();
        CSpecialListsFixture::TearDown();
    }
};

// Saves a site's place, makes it again from the text and compares both, then tries names that the
// site list does not hold exactly.
TEST_F(ServiceViewInfosTest, AWebMediaSiteIsRestoredOnlyUnderItsExactName)
{
    CHVWebMediaViewInfo radio(u"RadioSite");
    EXPECT_EQ(CWString(u"RadioSite"), radio.GetDisplayName());
    EXPECT_EQ(CWString(u"Find and save Internet media stations"), radio.GetTooltip());
    const CWString strText = radio.SaveToText();
    EXPECT_EQ(strText, CHVWebMediaViewInfo(u"RadioSite").SaveToText()) << "two items of one site save alike";
    const std::unique_ptr<CHVViewInfo> spBack = CHVViewInfo::CreateViewInfoFromText(strText);
    ASSERT_NE(nullptr, spBack);
    EXPECT_EQ(CWString(u"RadioSite"), spBack->GetDisplayName());
    // The clone of the restored place has to save the same text too, so both the loading and the
    // cloning must keep the site name.
    EXPECT_EQ(strText, spBack->Clone()->SaveToText());

    struct SCase {
        const char16_t* pszSaved;
        bool bRestored;
    };
    // Saving accepts a name with no site behind it; the check comes when the text is loaded.
    // "RadioSite" returns a place, while "radiosite", which differs just in case, and "Gone"
    // return null.
    for (const SCase& c : {SCase{u"RadioSite", true}, SCase{u"radiosite", false}, SCase{u"Gone", false}}) {
        const CWString strSaved = CHVWebMediaViewInfo(c.pszSaved).SaveToText();
        EXPECT_EQ(c.bRestored, CHVViewInfo::CreateViewInfoFromText(strSaved) != nullptr)
            << CWString(c.pszSaved).ToUtf8();
    }
    // A place made without a site name still has something to show, product text 15, but reports
    // itself as not valid.
    CHVWebMediaViewInfo none;
    EXPECT_EQ(GetProductText(15), none.GetDisplayName());
    EXPECT_EQ(0, none.IsValid());
}

// Follows both callbacks from the place to its site: the handlers write into one list, so their
// order, their arguments and the number of calls can be checked together.
TEST_F(ServiceViewInfosTest, AWebMediaPlacePassesItsWebViewsLinksToItsSite)
{
    std::vector<std::string> aCalls;
    SHVWebMediaSite site{u"TubeSite", u"http://tube.example/"};
    // The 2 is an arbitrary mark: it must come back unchanged from GetWebMediaValue, which tells a
    // handler's answer from the 0 given when there is no handler.
    site.fnNewWindow = [&aCalls](const CWString& strUrl) {
        aCalls.push_back("new window " + strUrl.ToUtf8());
        return 2;
    };
    site.fnLinkClicked = [&aCalls](const CWString& strUrl, const CWString& strHtml) {
        aCalls.push_back("link " + strUrl.ToUtf8() + " " + strHtml.ToUtf8());
        return true;
    };
    SetWebMediaSites({site, {u"RadioSite", u"http://radio.example/start"}});
    CHVWebMediaViewInfo tube(u"TubeSite");
    const CWString strPopup(u"http://tube.example/watch?v=1");
    // The address travels as a pointer to a CWString packed into an integer, so the string must
    // stay alive for the whole call.
    EXPECT_EQ(2, tube.GetWebMediaValue(reinterpret_cast<intptr_t>(&strPopup)));
    // The handler's true comes back as 1, and both texts reach it in the order address, then HTML.
    EXPECT_EQ(1, tube.SetWebMediaTexts(u"http://tube.example/v/2", u"<a>Two</a>"));
    EXPECT_EQ((std::vector<std::string>{"new window http://tube.example/watch?v=1",
                                        "link http://tube.example/v/2 <a>Two</a>"}),
              aCalls);
    // A site without handlers, and a place whose site is gone, leave the browser alone.
    CHVWebMediaViewInfo radio(u"RadioSite");
    EXPECT_EQ(0, radio.GetWebMediaValue(reinterpret_cast<intptr_t>(&strPopup)));
    EXPECT_EQ(0, radio.SetWebMediaTexts(u"http://radio.example/a", u"<a/>"));
    // The tube place was made while its site existed and is kept across this change. Its 0 below
    // shows that the answer depends on the current site list, not on the one at construction.
    SetWebMediaSites({});
    EXPECT_EQ(0, tube.GetWebMediaValue(reinterpret_cast<intptr_t>(&strPopup)));
    EXPECT_EQ(0, tube.SetWebMediaTexts(u"http://tube.example/v/2", u"<a>Two</a>"));
    // Still the two calls from before: none of the four later requests reached a handler.
    EXPECT_EQ(2u, aCalls.size());
}

// Empty icon and tooltip texts are replaced by the item's own defaults, while texts that are given
// stay as they are.
TEST_F(ServiceViewInfosTest, TheDownloadsAndConverterItemsFillAnEmptyNameIconAndTooltip)
{
    CHVDownloadsViewInfo downloads(u"Downloads", u"", u"");
    EXPECT_EQ(CWString(u"Downloads"), downloads.GetDisplayName());
    EXPECT_EQ(CWString(u"DownloadManager"), downloads.GetSmallIconImageName());
    EXPECT_EQ(CWString(u"Access Downloads"), downloads.GetTooltip());
    // These places start in list mode 1, whereas a plain view info answers 0 for the same setting.
    EXPECT_EQ(CWString(u"1"), downloads.GetViewStateDefault(u"List", u"List Mode"));
    EXPECT_EQ(1, downloads.GetWebViewOption());
    CHVDownloadsViewInfo named(u"Downloads", u"Icon", u"Tip");
    EXPECT_EQ(CWString(u"Icon"), named.GetSmallIconImageName());
    EXPECT_EQ(CWString(u"Tip"), named.GetTooltip());
    // The job pages' "Details" make them from three empty texts.
    const CHVDownloadViewInfo fresh{CWString(), CWString(), CWString()};
    EXPECT_EQ(CWString(u"Downloads"), fresh.GetDisplayName());
    EXPECT_EQ(CWString(u"Access Downloads"), fresh.GetTooltip());
    const CHVConvertViewInfo queue{CWString(), CWString(), CWString()};
    EXPECT_EQ(eViewKindService27, queue.GetKind());
    EXPECT_EQ(CWString(u"Video Converter"), queue.GetDisplayName());
    EXPECT_EQ(CWString(u"DownloadManager"), queue.GetSmallIconImageName());
    EXPECT_EQ(CWString(u"Access Video Converter"), queue.GetTooltip());
}

// Checks the key under which a list's settings are stored, which is built from its kind and its
// first constructor argument.
TEST_F(ServiceViewInfosTest, AListsSettingsLiveUnderItsKindTwiceAndItsName)
{
    CHVListSettingsViewInfo settings(u"Analyze Audio", u"Analyze", u"Analyzer");
    CHVViewStateKeyChain aChain;
    ASSERT_EQ(1, settings.GetViewStateKey(aChain));
    ASSERT_EQ(1, aChain.GetCount());
    // The key joins three parts with single backslashes: the kind 14, the same 14 again, and
    // "Analyze Audio". The display name "Analyze" is not part of it, so changing the caption would
    // keep the stored settings.
    EXPECT_EQ(CWString(u"14\\14\\Analyze Audio"), aChain[0].m_strName);
    EXPECT_EQ(1, aChain[0].m_bMarked);
    EXPECT_EQ(0, settings.CanShowView());
    EXPECT_EQ(CWString(u"Analyze"), settings.GetDisplayName());
}

TEST_F(ServiceViewInfosTest, TheServicesPageAndTheScheduler)
{
    CHVServicesViewInfo services;
    EXPECT_EQ(CWString(u"Services & Plug-ins"), services.GetDisplayName());
    EXPECT_EQ(CWString(u"ServicesAndPlugins"), services.GetSmallIconImageName());
    EXPECT_EQ(CWString(u"Use digital services, plug-ins, and servers"), services.GetTooltip());
    // The program installs the place's page, which comes before the product's address.
    const CWString strPage = FindDataFile(u"Services and Plug-ins/index.html", eFindDataFileWebPages);
    // Without this check, a missing page would leave two empty texts to compare, and the next line
    // could pass without proving anything.
    EXPECT_TRUE(strPage.IsNotEmpty());
    EXPECT_EQ(strPage, services.GetString(kViewInfoUrl));
    // The scheduler is made through its registered kind rather than by its class, so this also
    // covers its registration.
    const std::unique_ptr<CHVViewInfo> spScheduler = MakeViewInfoOfKind(eViewKindScheduler);
    ASSERT_NE(nullptr, spScheduler);
    EXPECT_EQ(CWString(u"Scheduler"), spScheduler->GetDisplayName());
    EXPECT_EQ(CWString(u"Scheduler"), spScheduler->GetSmallIconImageName());
}

TEST_F(ServiceViewInfosTest, TheHomeIsMadeAgainFromItsTextAndShowsTheSharedSuggestionPage)
{
    // The text is the sole link between the temporary home and the new one, so the kind, name and
    // icon below must come from it or from the class's defaults.
    const std::unique_ptr<CHVViewInfo> spHome = CHVViewInfo::CreateViewInfoFromText(CHVHomeViewInfo().SaveToText());
    ASSERT_NE(nullptr, spHome);
    EXPECT_EQ(eViewKindService29, spHome->GetKind());
    EXPECT_EQ(CWString(u"Home"), spHome->GetDisplayName());
    EXPECT_EQ(CWString(u"DownloadManager"), spHome->GetSmallIconImageName());
    EXPECT_EQ(GetSharedDataFolder() + u"Suggest/home.html", CHVHomeViewInfo::GetPageAddress());
}

TEST_F(ServiceViewInfosTest, TheRecommendationsPlaceIsMadeAgainFromItsTextAndListsOnlyRecommendedFiles)
{
    AddSongs(3);
    CHVRecommendationsViewInfo recommendations;
    // The name is set by the test so that finding it on the restored place proves it travelled in
    // the text.
    recommendations.SetString(kViewInfoDisplayName, u"Recommended");
    const std::unique_ptr<CHVViewInfo> spPlace = CHVViewInfo::CreateViewInfoFromText(recommendations.SaveToText());
    ASSERT_NE(nullptr, spPlace);
    EXPECT_EQ(eViewKindService28, spPlace->GetKind());
    // The kind number alone would not show which class was made; the cast makes sure that the
    // place has the recommendations behaviour and not just its number.
    ASSERT_NE(nullptr, dynamic_cast<CHVRecommendationsViewInfo*>(spPlace.get()));
    EXPECT_EQ(CWString(u"Recommended"), spPlace->GetDisplayName());
    EXPECT_EQ(CWString(u"1"), spPlace->GetViewStateDefault(CWString(), u"List Mode"));
    EXPECT_EQ(1, spPlace->GetWebViewOption());
    CMediaInfoArray files(&Library());
    // The 1 reports success, not a count: the list is empty although the library holds three
    // songs.
    EXPECT_EQ(1, spPlace->GetFiles(files, nullptr, 0));
    EXPECT_EQ(0, files.GetCount()) << "plain library songs carry no recommendation flag";
}

TEST_F(ServiceViewInfosTest, AStoredSearchListsTheLibraryFilesItMatches)
{
    AddSongs(7); // Artist 1 sings songs 1 and 6
    CHVSearchViewInfo search;
    // The search is held as an expression in the view info's own property, and GetFiles runs it
    // against the library.
    search.SetString(kViewInfoSearch, u"[Artist]=[Artist 1]");
    CMediaInfoArray files(&Library());
    // As with the recommendations, 1 means that the search ran; the number of matches is in the
    // list, here 2 of the 7 songs.
    EXPECT_EQ(1, search.GetFiles(files, nullptr, 0));
    EXPECT_EQ(2, files.GetCount());
    EXPECT_EQ(1, search.CanDrag());
}

TEST_F(ServiceViewInfosTest, AnInterfacePluginPlaceIsNamedByItsPluginAndWithoutOneHasNoView)
{
    struct SCase {
        const char16_t* pszPlugin;
        CWString strName;
        const char16_t* pszTooltip;
    };
    // The first row names a plug-in, which gives the place its name and a tooltip. The second has
    // an empty name, so the place falls back to product text 19 and an empty tooltip.
    for (const SCase& c :
         {SCase{u"Visualizer", u"Visualizer", u"Access interface plug-ins"}, SCase{u"", GetProductText(19), u""}}) {
        CHVInterfacePluginViewInfo plugin(c.pszPlugin);
        SCOPED_TRACE(CWString(c.pszPlugin).ToUtf8());
        EXPECT_EQ(eViewKindInterfacePlugin, plugin.GetKind());
        EXPECT_EQ(c.strName, plugin.GetDisplayName());
        EXPECT_EQ(CWString(c.pszTooltip), plugin.GetTooltip());
        EXPECT_EQ(CWString(u"Plugin"), plugin.GetSmallIconImageName());
        EXPECT_EQ(0, plugin.SupportsSearchBox());
        EXPECT_EQ(0, plugin.GetStyleFlag());
        // Both rows must load again, even the one without a plug-in; a web-media place, by
        // contrast, is refused when its site is not found.
        const std::unique_ptr<CHVViewInfo> spBack = CHVViewInfo::CreateViewInfoFromText(plugin.SaveToText());
        ASSERT_NE(nullptr, spBack);
        EXPECT_EQ(c.strName, spBack->GetDisplayName());
    }
    EXPECT_EQ(nullptr, CHVInterfacePluginViewInfo().CreateView(VXWndRef(), 0)) << "no plug-in, no view";
}

TEST_F(ServiceViewInfosTest, TheConverterPlaceAppendsTheQueuedFiles)
{
    const std::vector<int> anKeys = AddSongs(3);
    // The callback adds the last two of the three songs and captures the keys by reference, so it
    // may run just while this test's locals exist.
    SetConversionQueueFiles([&](CMediaInfoArray& files) {
        files.Append(anKeys[1]);
        files.Append(anKeys[2]);
    });
    const std::unique_ptr<CHVViewInfo> spConverter = MakeViewInfoOfKind(eViewKindService27);
    ASSERT_NE(nullptr, spConverter);
    EXPECT_EQ(CWString(u"Video Converter"), spConverter->GetDisplayName());
    EXPECT_EQ(CWString(u"DownloadManager"), spConverter->GetSmallIconImageName());
    EXPECT_EQ(CWString(u"Access Video Converter"), spConverter->GetTooltip());
    EXPECT_EQ(CWString(u"1"), spConverter->GetViewStateDefault(u"List", u"List Mode"));
    EXPECT_EQ(1, spConverter->GetWebViewOption());
    CMediaInfoArray files(&Library());
    // One file is put in beforehand so that appending can be told from replacing: 1 held plus 2
    // queued gives 3, while a list cleared first would end with 2.
    files.Append(anKeys[0]);
    EXPECT_EQ(1, spConverter->GetFiles(files, nullptr, 0));
    ASSERT_EQ(3, files.GetCount()) << "appended to what the list held";
    // Index 2 holds the second queued file, so the queue's order is kept behind the file that was
    // already there.
    EXPECT_EQ(anKeys[2], files.GetKeyAt(2));
    const std::unique_ptr<CHVViewInfo> spBack = CHVViewInfo::CreateViewInfoFromText(spConverter->SaveToText());
    ASSERT_NE(nullptr, spBack);
    EXPECT_EQ(eViewKindService27, spBack->GetKind());
}

} // namespace
