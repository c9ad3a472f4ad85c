// The rating item: what its stars and clear button show for the rating and the mouse, and how a
// click rates a list of files of a small library in one change group.

#include "ui/framework/filelist/SkinRatingItem.h"

#include "../SkinItemTestSupport.h"
#include "FileListTestSupport.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/SkinItems.h"

using filelist_test::CFileListTestLibrary;
using skin_item_test::CTestSkinning;

namespace {

// Stars and clear button differ in size, so positions worked out from the wrong one do not match.
// Stars take x 0 to 49 and the clear button follows them.
constexpr int kRatingStar = 10;
constexpr int kRatingClear = 12;

// Paints the item on a test skin that records which frame of which skin item was drawn. The tests
// then compare frame numbers, not pixels.
class SkinRatingItemTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        // The last argument is the number of frames. The star has three: 0 empty, 1 rated, 2
        // previewed. The clear button has two: 0 normal, 1 lit.
        m_skin.AddItem(u"List", u"Rating", SIZE{kRatingStar, kRatingStar}, 3);
        m_skin.AddItem(u"List", u"RatingClear", SIZE{kRatingClear, kRatingClear}, 2);
        m_skin.AddItem(u"PlayerBar", u"SearchClearButton", SIZE{kRatingClear, kRatingClear}, 1);
        // The item's ideal width: 5 * 10 + 12 + 2 = 64. Anything narrower costs it the clear
        // button.
        m_item.SetRect(VXRect(0, 0, 5 * kRatingStar + kRatingClear + 2, kRatingClear));
    }
    // The frames of the stars and of the clear button painted with the mouse at the point.
    std::pair<std::vector<int>, std::vector<int>> PaintAt(VXPoint pt)
    {
        // Forgets earlier paints, so the returned frames belong to this one.
        m_skin.drawn.clear();
        VXDrawContext dc;
        EXPECT_TRUE(dc.Prepare(100, 20));
        m_item.Paint(dc, pt, 0);
        return {m_skin.Frames(u"Rating"), m_skin.Frames(u"RatingClear")};
    }
    // Four pixels into star n, counted from 1: star 4 gives x = 3 * 10 + 4 = 34.
    static VXPoint Star(int n) { return VXPoint((n - 1) * kRatingStar + 4, 5); }
    static VXPoint Clear() { return VXPoint(5 * kRatingStar + 4, 5); }

    CTestSkinning m_skin;
    CSkinRatingItem m_item{nullptr, u"Rating"};
};

TEST_F(SkinRatingItemTest, StarsShowTheRatingAndPreviewTheOneUnderTheMouse)
{
    using V = std::vector<int>;
    struct SCase {
        int nRating;
        VXPoint pt;
        V anStars;
        V anClear;
        const char* szWhy;
    };
    // Over star 4 a rating of 3 shows four preview frames. Over the clear button the stars keep
    // the rating of 2 but draw it in the preview frame.
    const SCase kCases[] = {
        {3, VXPoint(-5, -5), {1, 1, 1, 0, 0}, {}, "mouse outside: the rating, no clear button"},
        {3, Star(4), {2, 2, 2, 2, 0}, {0}, "over star 4: four previewed, the clear button shows"},
        {0, Star(4), {2, 2, 2, 2, 0}, {}, "nothing to clear: no clear button"},
        {2, Clear(), {2, 2, 0, 0, 0}, {1}, "over the clear button: it lights"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        m_item.SetInt(u"Text", c.nRating);
        const auto drawn = PaintAt(c.pt);
        EXPECT_EQ(c.anStars, drawn.first);
        EXPECT_EQ(c.anClear, drawn.second);
    }
    // Narrower than its ideal width: the stars that fit, no clear button.
    EXPECT_EQ(VXSize(5 * kRatingStar + kRatingClear + 2, kRatingClear), m_item.GetSize());
    // A width of 34 holds three stars of 10 and leaves 4 pixels, too few for the clear button.
    m_item.SetRect(VXRect(0, 0, 3 * kRatingStar + 4, kRatingClear));
    m_item.SetInt(u"Text", 5);
    EXPECT_EQ(V({2, 2, 0}), PaintAt(Star(2)).first) << "star 2 previewed, star 3 empty, 4 and 5 cut off";
    EXPECT_TRUE(PaintAt(Star(2)).second.empty());
}

TEST_F(SkinRatingItemTest, RatingAtPointAndTheCursor)
{
    m_item.SetInt(u"Text", 4);
    bool bOver = false;
    EXPECT_EQ(2, m_item.RatingAtPoint(true, &bOver, Star(2)));
    EXPECT_TRUE(bOver);
    EXPECT_EQ(0, m_item.RatingAtPoint(true, &bOver, Clear()));
    // The same point gives 0 in click mode, meaning clear, and otherwise the current rating of 4
    // with bOver false.
    EXPECT_EQ(4, m_item.RatingAtPoint(false, &bOver, Clear())) << "outside click mode the clear button is no rating";
    EXPECT_FALSE(bOver);
    EXPECT_EQ(kVXCursorHandId, m_item.GetCursor(Star(5)));
    // x = 63 is past the clear button, so there is no hand cursor.
    EXPECT_EQ(0, m_item.GetCursor(VXPoint(5 * kRatingStar + kRatingClear + 1, 5)));
    m_item.leftIndent = 7;
    // With an indent of 7, x = 8 is one pixel into star 1.
    EXPECT_EQ(1, m_item.RatingAtPoint(true, &bOver, VXPoint(8, 5))) << "the stars start after the indent";

    CTestSkinning bare; // no items: plain stars, no preferred size, still usable
    EXPECT_EQ(VXSize(-1, -1), m_item.GetSize());
    m_item.leftIndent = 0;
    // Two plain stars lie to the left of this point, so it hits the third.
    EXPECT_EQ(3, m_item.RatingAtPoint(true, &bOver, VXPoint(2 * kRatingPlainSize + 2, 5)));
}

TEST_F(SkinRatingItemTest, AClickRatesEveryFileInOneChangeGroup)
{
    CFileListTestLibrary library(HomePath());
    library.AddFiles(3);
    const CMediaInfoArray files = library.AllFiles();
    CMediaFileMap* pMap = library.Library().GetFileMap();
    // Reads the files afresh at each call, so the same lambda serves before and after a click.
    const auto ratings = [&files]() {
        std::vector<int> an;
        for (int i = 0; i < files.GetCount(); ++i)
            an.push_back(files.GetFileAt(i)->GetInt(u"Rating"));
        return an;
    };
    const auto texts = [&files]() {
        std::vector<CWString> astr;
        for (int i = 0; i < files.GetCount(); ++i)
            astr.push_back(files.GetFileAt(i)->GetString(u"Rating"));
        return astr;
    };
    // Counts are compared with this start value. Rating three files adds one history entry, not
    // three.
    const int nHistory = pMap->GetHistoryCount();
    m_item.ApplyClick(files, Star(5));
    EXPECT_EQ(std::vector<int>({5, 5, 5}), ratings());
    EXPECT_EQ(nHistory + 1, pMap->GetHistoryCount());
    m_item.ApplyClick(files, Clear());
    EXPECT_EQ(std::vector<CWString>({CWString(), CWString(), CWString()}), texts()) << "the field is emptied";
    EXPECT_EQ(nHistory + 2, pMap->GetHistoryCount());
    // x = 63 hits neither a star nor the clear button, so the files and the history stay as they
    // were.
    m_item.ApplyClick(files, VXPoint(5 * kRatingStar + kRatingClear + 1, 5));
    EXPECT_EQ(nHistory + 2, pMap->GetHistoryCount()) << "between the items: no change group";
    EXPECT_FALSE(pMap->IsChangeGroupOpen());
}

} // namespace
