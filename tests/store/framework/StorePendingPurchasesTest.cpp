// The file of a store's charged purchases: what one run keeps the next reads back whole, and a
// file that does not read as this store's (another store's mark, a later version, cut short) is
// set aside and never written over.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "store/framework/StorePendingPurchases.h"
#include "support/HalvoraTest.h"

namespace {

// Keeps purchases through CStorePendingPurchases, then opens the same path again to see what a
// later run would find. The constructor takes the path and the mark that must head the file; Add,
// Remove and Find then work on what it read. Read returns a file's raw bytes, so the second test
// can compare the copy set aside under ".unreadable" with what was there before.
class StorePendingPurchasesTest : public CHalvoraTest {
protected:
    CWString FilePath() const { return CWString::FromUtf8((HomePath() / "Pending Purchases.txt").string()); }
    static std::string Read(const std::filesystem::path& path)
    {
        // Binary mode keeps line ends as they are. A missing file gives an empty string.
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
};

TEST_F(StorePendingPurchasesTest, AKeptPurchaseReadsBackWholeAndOnlyItsArrivalDropsIt)
{
    SStorePendingPurchase purchase;
    purchase.strItemId = u"album 501";
    purchase.strReference = u"O-7";
    purchase.strAsset = u"(2:96)(0:)";
    // The file has line breaks between its parts, so a value with parentheses and a line break
    // survives only if it is read by its count.
    purchase.mapFields[u"Name"] = u"Morning Tide (Live)\r\nbonus";
    purchase.mapFields[u"Filename"] = u"";
    {
        CStorePendingPurchases kept(FilePath(), u"MNPP");
        ASSERT_TRUE(kept.Add(purchase));
        SStorePendingPurchase other = purchase;
        other.strItemId = u"101";
        other.strReference.Empty();
        ASSERT_TRUE(kept.Add(other));
        // Removing an unknown item succeeds and leaves both purchases in place.
        ASSERT_TRUE(kept.Remove(u"missing"));
    }
    CStorePendingPurchases again(FilePath(), u"MNPP");
    ASSERT_EQ(again.GetPurchases().size(), 2u);
    const SStorePendingPurchase* pAlbum = again.Find(u"album 501");
    ASSERT_NE(pAlbum, nullptr);
    EXPECT_EQ(pAlbum->strReference, CWString(u"O-7"));
    EXPECT_EQ(pAlbum->strAsset, CWString(u"(2:96)(0:)"));
    EXPECT_EQ(pAlbum->GetField(u"Name"), CWString(u"Morning Tide (Live)\r\nbonus"));
    // Its reference was emptied, so GetReference falls back to one made from the item.
    EXPECT_EQ(again.Find(u"101")->GetReference(), CWString(u"track 101"));
    ASSERT_TRUE(again.Remove(u"album 501"));
    // A third opening shows that Remove reached the file.
    EXPECT_EQ(CStorePendingPurchases(FilePath(), u"MNPP").GetPurchases().size(), 1u);
}

TEST_F(StorePendingPurchasesTest, AFileThatIsNotThisStoresIsSetAsideAndNeverWrittenOver)
{
    SStorePendingPurchase purchase;
    purchase.strItemId = u"101";
    purchase.mapFields[u"Name"] = u"Morning Tide";
    std::string strGiants;
    {
        CStorePendingPurchases giants(FilePath(), u"MGPP");
        ASSERT_TRUE(giants.Add(purchase));
    }
    strGiants = Read(FilePath().ToUtf8());
    // A file that reads well starts "(4:MNPP)(1:1)". In the third row "(4:Mor" promises four
    // characters and has three.
    const struct {
        const char* pszCase;
        std::string strBytes;
    } aCases[] = {
        {"another store's mark", strGiants},
        {"a later version", "(4:MNPP)(1:2)\n(3:101)(0:)(0:)"},
        {"cut short", "(4:MNPP)(1:1)\n(3:101)(0:)(0:)(4:Name)(4:Mor"},
        {"a field without its value", "(4:MNPP)(1:1)\n(3:101)(0:)(0:)(4:Name)"},
    };
    for (const auto& test : aCases) {
        SCOPED_TRACE(test.pszCase);
        // Clears the previous row's copy, which could otherwise pass for this row's.
        std::filesystem::remove(FilePath().ToUtf8() + ".unreadable");
        std::ofstream(FilePath().ToUtf8(), std::ios::binary) << test.strBytes;
        CStorePendingPurchases kept(FilePath(), u"MNPP");
        EXPECT_TRUE(kept.GetPurchases().empty());
        EXPECT_EQ(Read(FilePath().ToUtf8() + ".unreadable"), test.strBytes) << "set aside as it was";
        ASSERT_TRUE(kept.Add(purchase));
        EXPECT_EQ(Read(FilePath().ToUtf8() + ".unreadable"), test.strBytes) << "a new purchase leaves it alone";
    }
}

} // namespace
