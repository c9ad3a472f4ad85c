// Store fields and assets: the asset texts a service writes into "Store Field: Available
// Assets", their descriptions, and the fields a store declares.

#include <gtest/gtest.h>

#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "store/framework/StoreFields.h"
#include "support/HalvoraTest.h"

namespace {

// Checks how store assets turn into descriptions and text and back, and which types and display
// names the declaration functions give to store fields. MakeStoreAsset supplies bare assets, with
// a kind and a media type set, for the description table. The list tests fill a VXStoreAssetList,
// write it with ToText and parse the result again, partly under a mask of kinds. The field test
// needs folders for its databases and so runs on a fixture from CHalvoraTest.
VXStoreAsset MakeStoreAsset(uint64_t nKind, const char16_t* pszMediaType)
{
    VXStoreAsset asset;
    asset.kind = nKind;
    asset.mediaType = pszMediaType;
    return asset;
}

TEST(StoreAssetsTest, DescriptionsFollowTheFirstKindBitThenAlbumAndPortable)
{
    // The lowest named bit gives the words: 0x30 is 0x10 + 0x20 and reads "WMA", not "MP3". Bits
    // 0x40 and 0x80 add "Album" and "for Portable", so 0xA4 (0x80 + 0x20 + 0x4) is a subscription
    // stream for portables. With no named kind the whole number is shown in decimal, as 0x1C0 =
    // 448.
    const struct {
        uint64_t m_nKind;
        const char16_t* m_pszMediaType;
        const char* m_pszDescription;
    } aCases[] = {
        {0x30, u"Audio", "WMA"},
        {0x30, u"Video", "Video"},
        {0x60, u"Audio", "MP3 Album"},
        {0x60, u"Video", "Video Series"},
        {0xA4, u"Audio", "Subscription Stream for Portable"},
        {0x1, u"Audio", "Sample Stream"},
        {0x2, u"Audio", "Free Stream"},
        {0x8, u"Audio", "Subscription Download"},
        {0x100, u"Audio", "Asset 256"},
        {0x1C0, u"Audio", "Asset 448 Album for Portable"},
    };
    for (const auto& item : aCases) {
        CWString strDescription;
        GetAssetDescription(MakeStoreAsset(item.m_nKind, item.m_pszMediaType), strDescription);
        // The kind is printed in hex so that a failure can be matched to its row.
        EXPECT_EQ(strDescription.ToUtf8(), item.m_pszDescription) << std::hex << item.m_nKind;
    }
}

TEST(StoreAssetsTest, ListTextRoundTripsAndDropsEqualAssets)
{
    VXStoreAssetList list;
    list.AddNewAsset(0x20, u"mp3", u"Audio", u"MP3_DOWNLOAD_UENC_320kb_070", u"0.99", u"USD", 1);
    list.AddNewAsset(0x50, u"wma", u"Audio", u"WMA_ALBUM", u"9.99", u"eur", 0);
    // Equal to the first asset in each value, so the count stays at 2.
    list.AddNewAsset(0x20, u"mp3", u"Audio", u"MP3_DOWNLOAD_UENC_320kb_070", u"0.99", u"USD", 1);
    ASSERT_EQ(list.GetCount(), 2);
    CWString strText;
    // Tokens are written as (length:characters). The order differs from the arguments of
    // AddNewAsset: the description comes second, and format and media type move to the end.
    list.ToText(strText);
    // The counted-token form, the kind in decimal first.
    EXPECT_EQ(strText.ToUtf8(), "(2:32)(3:MP3)(27:MP3_DOWNLOAD_UENC_320kb_070)(4:0.99)(3:USD)(1:1)(3:mp3)(5:Audio)|"
                                "(2:80)(9:WMA Album)(9:WMA_ALBUM)(4:9.99)(3:eur)(1:0)(3:wma)(5:Audio)");

    // The first asset is appended once more after a bar, so the text holds three assets and
    // parsing has to drop the repeat as AddNewAsset does.
    const VXStoreAssetList back(strText + u"|" + strText.Left(strText.Find(u'|')));
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_TRUE(back.GetAsset(0) == list.GetAsset(0));
    EXPECT_TRUE(back.GetAsset(1) == list.GetAsset(1));
    EXPECT_EQ(back.GetCurrencySymbol(0).ToUtf8(), "$");
    EXPECT_EQ(back.GetCurrencySymbol(1).ToUtf8(), "");
    EXPECT_EQ(back.GetAssetCode(0).ToUtf8(), "MP3_DOWNLOAD_UENC_320kb_070");
    // Out of range: the default asset.
    for (int nIndex : {-1, 2}) {
        EXPECT_EQ(back.GetAsset(nIndex).kind, 0u);
        EXPECT_TRUE(back.GetAssetDescription(nIndex).IsEmpty());
        EXPECT_TRUE(back.GetAssetPrice(nIndex).IsEmpty());
        EXPECT_TRUE(back.GetCurrencySymbol(nIndex).IsEmpty());
    }
}

TEST(StoreAssetsTest, ParsingHonoursTheMaskAndSplitsAtEveryBar)
{
    VXStoreAssetList streams;
    streams.AddNewAsset(0x1, u"wma", u"Audio", u"SAMPLE", u"", u"", 1);
    streams.AddNewAsset(0x4, u"wma", u"Audio", u"SUB", u"", u"", 1);
    CWString strStreams;
    streams.ToText(strStreams);
    // With a null list the call just answers whether an asset matches the mask. Kinds 0x1 and 0x4
    // share no bit with the download kinds.
    EXPECT_FALSE(ParseAvailableAssets(nullptr, strStreams, kAssetDownloadKinds));
    EXPECT_TRUE(ParseAvailableAssets(nullptr, strStreams, kAssetSubscriptionStream));
    VXStoreAssetList none;
    EXPECT_FALSE(ParseAvailableAssets(&none, CWString(), kAssetStreamAndDownloadKinds));
    EXPECT_EQ(none.GetCount(), 0);

    // A "|" inside a token breaks that asset: the first piece keeps the kind, the rest is
    // read as an asset of its own with no kind.
    VXStoreAssetList barred;
    barred.AddNewAsset(0x20, u"mp3", u"Audio", u"A|B", u"1.29", u"USD", 1);
    CWString strBarred;
    barred.ToText(strBarred);
    VXStoreAssetList parsed;
    EXPECT_TRUE(ParseAvailableAssets(&parsed, strBarred, kAssetDownloadKinds));
    // The piece that starts at "B" has kind 0, which matches no mask bit, so one asset is left.
    ASSERT_EQ(parsed.GetCount(), 1);
    EXPECT_EQ(parsed.GetAsset(0).kind, 0x20u);
    EXPECT_NE(parsed.GetAssetCode(0).ToUtf8(), "A|B");
    EXPECT_TRUE(parsed.GetAssetPrice(0).IsEmpty());
}

TEST(StoreAssetsTest, SixtyFourBitKindsSurviveTheText)
{
    VXStoreAsset asset;
    // Bit 32 plus 0x20. Cut to 32 bits the kind would become 0x20, and the mask 0x100000000 below
    // would match nothing.
    asset.kind = 0x100000020ull;
    CWString strText;
    asset.ToText(strText);
    EXPECT_EQ(VXStoreAsset(strText).kind, 0x100000020ull);
    EXPECT_TRUE(ParseAvailableAssets(nullptr, strText, 0x100000000ull));
}

class StoreFieldDeclarationTest : public CHalvoraTest {};

TEST_F(StoreFieldDeclarationTest, FieldsGetTheirTypesAndDisplayNamesAndASecondDeclarationOnlyRefreshesNames)
{
    // The prefix is matched without regard to case and the rest keeps its own spelling. A name
    // without the prefix comes back unchanged.
    EXPECT_EQ(GetStoreFieldDisplayName(u"Store Field: Track ID").ToUtf8(), "Track ID");
    EXPECT_EQ(GetStoreFieldDisplayName(u"store field: track id").ToUtf8(), "track id");
    EXPECT_EQ(GetStoreFieldDisplayName(u"Store Field: Purchase Description").ToUtf8(), "Description");
    EXPECT_EQ(GetStoreFieldDisplayName(u"Media Type").ToUtf8(), "Media Type");

    HVDB catalog(u"Catalog", CWString::FromUtf8((HomePath() / "catalog").string() + "/"));
    DeclareCatalogStoreFields(catalog, true);
    CLibraryField* pTrackId = catalog.GetFieldArray()->FindField(kStoreFieldTrackId);
    ASSERT_NE(pTrackId, nullptr);
    EXPECT_EQ(pTrackId->m_nDataType, TypeInteger);
    EXPECT_EQ(catalog.GetFieldArray()->FindField(u"Store Field: Amg Artist Bio"), nullptr);

    HVDB library(u"Library", CWString::FromUtf8((HomePath() / "library").string() + "/"));
    DeclareLibraryStoreFields(library);
    // Declaring twice must leave the fields usable, with the types and names checked below.
    DeclareLibraryStoreFields(library);
    CLibraryField* pVideos = library.GetFieldArray()->FindField(u"Store Field: Associated Video ID");
    ASSERT_NE(pVideos, nullptr);
    EXPECT_EQ(pVideos->m_nDataType, TypeList);
    // The same field is an integer in the catalog above but a string in the library, so code
    // shared by both can't assume one type.
    EXPECT_EQ(library.GetFieldArray()->FindField(kStoreFieldTrackId)->m_nDataType, TypeString);
    CLibraryField* pDescription = library.GetFieldArray()->FindField(u"Store Field: Purchase Description");
    ASSERT_NE(pDescription, nullptr);
    EXPECT_EQ(pDescription->GetDisplayName(false).ToUtf8(), "Description");
    EXPECT_EQ(pDescription->GetPluralDisplayName(false).ToUtf8(), "Descriptions");
}

} // namespace
