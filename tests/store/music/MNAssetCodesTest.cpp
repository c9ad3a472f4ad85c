// The asset-code rules, rights by kind, sentence ends and TV ratings, as tables.

#include "store/music/MNAssetCodes.h"

#include <gtest/gtest.h>

namespace {

// The table fixes how parts of a code decide the results. ENC gives 0x10 and UENC 0x20, while
// PORTABLE adds 0x80, so 0x10 becomes 0x90. The last row has none of these and still expects 0x20,
// with Audio as its media type although its file type is wmv.
TEST(MNAssetCodesTest, CodesGiveKindsTypesAndDescriptions)
{
    struct SCase {
        const char16_t* pszCode;
        uint64_t nKind;
        const char16_t* pszFileType;
        const char16_t* pszMediaType;
        const char16_t* pszDescription;
    };
    const SCase aCases[] = {
        {u"WMA_DOWNLOAD_ENC_128kb_100", 0x10, u"wma", u"Audio", u"WMA Audio"},
        {u"WMV_DOWNLOAD_ENC_MUSIC_VIDEO_300", 0x10, u"wmv", u"Video", u"WMV Video"},
        {u"WMV_DOWNLOAD_ENC_MUSIC_VIDEO_PORTABLE_330", 0x90, u"wmv", u"Video", u"WMV Video"},
        {u"MP3_DOWNLOAD_UENC_320kb_070", 0x20, u"mp3", u"Audio", u"MP3 Audio"},
        {u"wmv_lower_case", 0x20, u"wmv", u"Audio", u"WMV Audio"},
    };
    for (const SCase& test : aCases) {
        // Four checks share one row, so the trace tells which code failed.
        SCOPED_TRACE(CWString(test.pszCode).ToUtf8());
        EXPECT_EQ(test.nKind, GetAssetKindForCode(test.pszCode));
        EXPECT_EQ(CWString(test.pszFileType), GetAssetFileType(test.pszCode));
        EXPECT_EQ(CWString(test.pszMediaType), GetAssetMediaType(test.pszCode));
        EXPECT_EQ(CWString(test.pszDescription), GetAssetFormatDescription(test.pszCode));
    }
}

TEST(MNAssetCodesTest, RightsFollowTheWholeKind)
{
    // Extra bits matter by combination, so testing single bits would not satisfy the table: 0x50
    // (0x10 with 0x40) keeps its right, but 0x60 (0x20 with 0x40), 0x44 and 0x05 give an empty
    // string.
    const std::pair<uint64_t, const char16_t*> aCases[] = {
        {0x10, u"PurchaseDownload"},
        {0x90, u"PurchaseDownload"},
        {0x50, u"PurchaseDownload"},
        {0x20, u"PurchaseDownload"},
        {0x60, u""},
        {0x04, u"SubscriptionStream"},
        {0x44, u""},
        {0x01, u"SampleStream"},
        {0x02, u"NoChargeStream"},
        {0x08, u"SubscriptionPlay"},
        {0x05, u""},
    };
    // A failure prints the kind in decimal, so 0x90 shows as 144.
    for (const auto& [nKind, pszRights] : aCases)
        EXPECT_EQ(CWString(pszRights), GetAssetRights(nKind)) << nKind;
    EXPECT_EQ(u"Album", GetStoreItemKind(0x60, u"Audio"));
    EXPECT_EQ(u"Track", GetStoreItemKind(0x20, u"Audio"));
    EXPECT_EQ(u"Video", GetStoreItemKind(0x10, u"Video"));
    EXPECT_EQ(u"Undefined", GetStoreItemKind(0x10, u""));
}

TEST(MNAssetCodesTest, SentenceEndsSkipShortCapitalisedWordsAndTheVeryEnd)
{
    struct SCase {
        const char16_t* pszText;
        int nCount;
        int nLast;
    };
    // In the first row the stops at 8 and 24 count, but the one after "Mr" at 12 does not. In the
    // second, the question mark at 15 is passed over because a lowercase word follows.
    const SCase aCases[] = {
        {u"It works. Mr. Smith came. Done", 2, 24},
        {u"One. Two! Three? four.", 2, 8},
        {u"Ends here.", 0, -1},
        {u"Ends here. ", 0, -1},
        {u"Ends here. A", 1, 9},
        {u"Quoted. \"Next\"", 1, 6},
        {u"", 0, -1},
    };
    for (const SCase& test : aCases) {
        // Starting at 99 proves that the call itself writes -1 when nothing is found.
        int nLast = 99;
        EXPECT_EQ(test.nCount, CountSentenceEnds(test.pszText, nLast)) << CWString(test.pszText).ToUtf8();
        EXPECT_EQ(test.nLast, nLast) << CWString(test.pszText).ToUtf8();
    }
}

TEST(MNAssetCodesTest, TvRatingsListDescriptorsInTheirFixedOrder)
{
    struct SCase {
        const char16_t* pszCode;
        const char16_t* pszList;
        const char16_t* pszText;
    };
    // "l,v" comes out as VL, whatever the input order. FV shows for code 2 but is dropped for code
    // 3, and an unknown descriptor still leaves empty brackets.
    const SCase aCases[] = {
        {u"5", u"l,v", u"TV-14 (VL)"},
        {u"3", u"fv,v", u"TV-G (V)"},
        {u"2", u"fv,v", u"TV-Y7 (FVV)"},
        {u"", u"D", u" (D)"},
        {u"1", u"x", u"TV-Y ()"},
        {u"9", u"", u"TV-MA"},
        {u"", u"", u""},
    };
    for (const SCase& test : aCases)
        EXPECT_EQ(CWString(test.pszText), BuildTVRatingText(test.pszCode, test.pszList))
            << CWString(test.pszCode).ToUtf8() << " " << CWString(test.pszList).ToUtf8();
}

} // namespace
