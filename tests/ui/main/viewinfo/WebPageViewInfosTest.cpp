// The web-page places on a library with one player zone: the FindCD and artist addresses with
// and without a playing track, a link's properties and text form, Drives and Devices' page,
// and the link-files header's title.

#include "ui/main/viewinfo/WebPageViewInfos.h"

#include "../../framework/speciallists/SpecialListsTestSupport.h"
#include "core/Encoding.h"
#include "system/folders/Folders.h"
#include "system/tools/ProductInfo.h"
#include "ui/main/headers/LinkFilesViewHeaderWnd.h"

namespace {

using speciallists_test::CSpecialListsFixture;

// Each test starts with the web-page place kinds installed over the library and player zone of the
// base fixture, and the kinds are reset again before that base goes down. Teardown runs in the
// reverse order of SetUp, so a later test finds no kinds left over.
class WebPageViewInfosTest : public CSpecialListsFixture {
protected:
    void SetUp() override
    {
        CSpecialListsFixture::SetUp();
        InstallWebPageViewInfos();
    }
    void TearDown() override
    {
        ResetViewInfoKinds();
        CSpecialListsFixture::TearDown();
    }
    // The zone's list holds one song with these tags, current.
    void Play(const char16_t* pszArtist, const char16_t* pszAlbum, const char16_t* pszName)
    {
        const std::vector<int> anKeys = AddSongs(1);
        {
            // The file pointer is used only while the library lock is held. The inner scope ends
            // before the list is built and handed to the zone.
            CScopedLock lock(Library().GetLock());
            CMediaFile* pFile = Library().GetFileMap()->GetFileLocked(anKeys[0]);
            pFile->SetString(u"Artist", pszArtist, false);
            pFile->SetString(u"Album", pszAlbum, false);
            pFile->SetString(u"Name", pszName, false);
        }
        CMediaInfoArray files = FilesOf(anKeys);
        // The first entry is made current before the zone receives the list, because the addresses
        // take their values from the zone's current track.
        files.SetCurrent(0);
        ZoneList().SetFiles(files);
    }
    // UrlDecode changes its argument in place, so the string comes in by value and the caller's
    // encoded text stays usable for later comparisons.
    static CWString Decoded(CWString str)
    {
        UrlDecode(str);
        return str;
    }
};

TEST_F(WebPageViewInfosTest, WithNothingPlayingTheAddressesCarryNoQuery)
{
    EXPECT_EQ(GetProductString(1) + u"&command=", CHVFindCDViewInfo::GetFindCDUrl());
    EXPECT_EQ(GetProductString(2), CHVArtistInfoViewInfo::GetArtistInfoUrl());
}

TEST_F(WebPageViewInfosTest, TheTracksValuesNeverSplitTheQuery)
{
    // The tags hold the characters that have a meaning in an address, along with a letter outside
    // ASCII.
    Play(u"AC&DC", u"Back=Black", u"Ünïcode / ? #");
    const CWString strBase = GetProductString(1) + u"&command=";
    const CWString strUrl = CHVFindCDViewInfo::GetFindCDUrl();
    // The address has to begin with the base, or cutting off the base's length below would leave a
    // meaningless remainder.
    ASSERT_EQ(0, strUrl.Find(strBase.View()));
    const CWString strCommand = strUrl.MidFrom(strBase.GetLength());
    EXPECT_EQ(-1, strCommand.Find(u'&')) << "the query is one value";
    EXPECT_EQ(-1, strCommand.Find(u'='));
    // The values are encoded twice. One decoding separates the fields but leaves each value
    // encoded: AC&DC arrives as AC%26DC, so a split at the ampersands still finds three fields,
    // and a second decoding gives back the artist.
    const CWString strQuery = Decoded(strCommand);
    EXPECT_EQ(u"Artist=AC%26DC&Album=Back%3dBlack&Title=" + UrlEncodeUtf8(u"Ünïcode / ? #"), strQuery);
    EXPECT_EQ(GetProductString(2) + u"&command=" + strCommand, CHVArtistInfoViewInfo::GetArtistInfoUrl());
}

TEST_F(WebPageViewInfosTest, ALinkKeepsItsPropertiesThroughItsTextForm)
{
    CMediaInfoArray files = FilesOf(AddSongs(2));
    const CHVLinkViewInfo link(u"Site", u"https://example.invalid/page", u"Globe", u"A site", eViewKindLink, &files);
    const std::unique_ptr<CHVViewInfo> spRead = CHVViewInfo::CreateViewInfoFromText(link.SaveToText());
    // The reader returns the base type, so the cast shows that the text alone was enough to pick
    // the link class again.
    ASSERT_NE(nullptr, dynamic_cast<CHVLinkViewInfo*>(spRead.get()));
    EXPECT_EQ(u"Site", spRead->GetDisplayName());
    EXPECT_EQ(u"Globe", spRead->GetSmallIconImageName());
    EXPECT_EQ(u"A site", spRead->GetTooltip());
    EXPECT_EQ(u"https://example.invalid/page", spRead->GetString(kViewInfoUrl));
    CMediaInfoArray read(&Library());
    // The linked files travel as a text of their own inside the place's text. They are loaded into
    // a list on the same library so that the keys can be compared.
    ASSERT_TRUE(read.LoadListFromText(spRead->GetString(kViewInfoLinkFiles)));
    EXPECT_EQ(KeysOf(files), KeysOf(read));
    EXPECT_EQ(0, spRead->SupportsSearchBox());

    const CHVDrivesAndDevicesViewInfo drives;
    EXPECT_EQ(GetProductText(11), drives.GetDisplayName());
    EXPECT_EQ(u"Album", drives.GetSmallIconImageName());
    // The program installs the place's page, which comes before the product's address.
    const CWString strPage = FindDataFile(u"Drives and Devices/index.html", eFindDataFileWebPages);
    // Without this check the comparison below could pass on two empty strings.
    EXPECT_TRUE(strPage.IsNotEmpty());
    EXPECT_EQ(strPage, drives.GetString(kViewInfoUrl));
}

TEST_F(WebPageViewInfosTest, TheLinkFilesHeaderShortensTreePathsInItsTitle)
{
    struct SCase {
        const char16_t* pszTitle;
        const char16_t* pszShown;
    };
    // Only the first and last parts of a path are kept: Music\Rock\Live loses Rock and becomes
    // "Music: Live". A title without a backslash stays as it is.
    const SCase kCases[] = {
        {u"Plain title", u"Plain title"},
        {u"Music\\Rock", u"Music: Rock"},
        {u"Music\\Rock\\Live", u"Music: Live"},
    };
    for (const SCase& c : kCases)
        EXPECT_EQ(c.pszShown, CLinkFilesViewHeaderWnd::ShortenTitle(c.pszTitle));

    CHVLinkViewInfo link;
    CMediaInfoArray files = FilesOf(AddSongs(1));
    std::unique_ptr<CLinkFilesViewHeaderWnd> spHeader = CLinkFilesViewHeaderWnd::Create(
        link, VXWndRef::FromWnd(m_spParent.get()), &files);
    ASSERT_NE(nullptr, spHeader);
    EXPECT_EQ(0, spHeader->IsExpanded());
    EXPECT_EQ(KeysOf(files), KeysOf(spHeader->GetLinkFiles()));
    // The stored title is already the shortened one, so GetTitleText gives back "A: C" and not the
    // path that was set.
    EXPECT_EQ(1, spHeader->SetTitleText(u"A\\B\\C"));
    EXPECT_EQ(u"A: C", spHeader->GetTitleText());
    EXPECT_EQ(0, spHeader->SetTitleText(CWString())) << "an empty title changes nothing";
    EXPECT_EQ(u"A: C", spHeader->GetTitleText());
}

} // namespace
