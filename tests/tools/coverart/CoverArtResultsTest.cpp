// The choice rules and captions of a result list, on candidates drawn in memory.

#include "tools/coverart/CoverArtResults.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/HalvoraTest.h"
#include "system/tools/Image.h"
#include "system/tools/ToolsModule.h"

namespace {

struct SCandidate {
    int nSide; // 0: no picture
    bool bLibrary = false;
    const char16_t* pszSource = u"";
    bool bServerFirst = false;
};

class CoverArtResultsTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // A skip in SetUp keeps the test body from running, so the tests may use the image objects
        // without checking them.
        if (!CreateVXImage())
            GTEST_SKIP() << "the tools module (image objects) is not available";
    }
    static std::unique_ptr<CCoverArtResults> Make(const std::vector<SCandidate>& aCandidates)
    {
        auto spResults = std::make_unique<CCoverArtResults>();
        for (const SCandidate& c : aCandidates) {
            // An image object is made even for nSide 0. It just stays without a picture, which is
            // how the tests get an empty candidate.
            std::unique_ptr<CVXImage> spImage = CreateVXImage();
            if (c.nSide > 0)
                EXPECT_TRUE(spImage->CreateBlank(c.nSide, c.nSide, RGB(1, 2, 3), 255));
            auto spCandidate = std::make_unique<CCoverArtCandidate>(c.pszSource, CWString(), spImage.get(), c.bLibrary,
                                                                    0, 0);
            spCandidate->m_bServerFirst = c.bServerFirst;
            // Candidates are added in the order given, so nStart, nExpected and the GetAt indexes
            // are positions in aCandidates.
            spResults->Add(std::move(spCandidate));
        }
        return spResults;
    }
};

TEST_F(CoverArtResultsTest, TheRulesPickTheCandidateTheirNameSays)
{
    struct SCase {
        std::vector<SCandidate> aCandidates;
        int nRule;
        // The selection before the rule runs. In most rows it differs from nExpected, so a rule
        // that does nothing fails; in the "unchanged" rows it is 1, so a rule that falls back to
        // the first candidate fails.
        int nStart;
        int nExpected;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {{{300, true}}, eChooseBestResult, 0, 0, "only the library image"},
        {{{300, true}, {500}}, eChooseBestResult, 0, 1, "a larger server image beats the library's"},
        {{{300, true, u"http://s/1-2.jpg", true}, {500}}, eChooseBestResult, 0, 0, "the server lists it first"},
        {{{300, true, u"http://s/1-2.jpg", false}, {500}}, eChooseBestResult, 0, 1, "on the server, not first"},
        {{{500, true}, {300}}, eChooseBestResult, 1, 0, "the library image is larger"},
        {{{200}, {500}}, eChooseBestResult, 1, 0, "no library image: the first"},
        {{{0, true}, {40}}, eChooseBestResult, 0, 1, "a library entry without picture"},
        {{{100}, {400}, {400}}, eChooseLargest, 0, 1, "the first of equal largest"},
        {{{0}, {0}}, eChooseLargest, 1, 1, "all empty: unchanged"},
        {{{100}, {200, true}}, eChooseYourLibrary, 0, 1, "the library candidate"},
        {{{100}, {200}}, eChooseYourLibrary, 1, 1, "no library candidate: unchanged"},
        {{{100}, {200}}, 7, 1, 0, "another value is the best result"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        auto spResults = Make(c.aCandidates);
        // Must come before Choose, because a rule that finds no match leaves the selection as it
        // was.
        spResults->SetSelected(c.nStart);
        spResults->Choose(c.nRule);
        EXPECT_EQ(c.nExpected, spResults->GetSelected());
    }
}

TEST_F(CoverArtResultsTest, MoreResultsAreWantedOnlyWhileTheListHoldsNothingButTheLibraryImageOffTheServer)
{
    EXPECT_TRUE(Make({})->NeedsMoreResults());
    EXPECT_TRUE(Make({{0, true}})->NeedsMoreResults());
    EXPECT_TRUE(Make({{300, true}})->NeedsMoreResults());
    // An address alone is enough to end the search, even though the list still holds just the
    // library image.
    EXPECT_FALSE(Make({{300, true, u"http://s/a.jpg"}})->NeedsMoreResults());
    EXPECT_FALSE(Make({{300}})->NeedsMoreResults());
    EXPECT_FALSE(Make({{300, true}, {30}})->NeedsMoreResults());
}

TEST_F(CoverArtResultsTest, CaptionsSayWhereTheImageIsFromAndItsSize)
{
    auto spResults = Make({{0, true}, {300, true, u"http://s/a.jpg"}, {120}});
    EXPECT_EQ(CWString(u"Your Library - No Cover Art"), spResults->GetAt(0)->GetDescription());
    EXPECT_EQ(CWString(u"Your Library (also on server) - 300 x 300"), spResults->GetAt(1)->GetDescription());
    // 2048 / 1024 gives the "2.0 KB" of the caption. The candidate at index 1 gets no byte size
    // here and its caption has no such part.
    spResults->GetAt(2)->m_nByteSize = 2048;
    EXPECT_EQ(CWString(u"120 x 120 (2.0 KB)"), spResults->GetAt(2)->GetDescription());
    EXPECT_EQ(0, spResults->GetAt(0)->GetArea());
    // The area is width times height, 120 * 120; a candidate without picture has 0.
    EXPECT_EQ(14400, spResults->GetAt(2)->GetArea());
    // Two entries are from the library; the first one is found, although it has no picture.
    EXPECT_EQ(0, spResults->FindLibraryIndex());
}

} // namespace
