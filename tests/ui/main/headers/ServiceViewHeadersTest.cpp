// The web-media and recommendation headers: the media kind the search names picks the filter
// buttons, a filter adds its modifier to the place's own search (never to the last filter),
// and the recommendation buttons run the recommendation client's actions (or say that the
// build has no client).

#include "ui/main/headers/ServiceViewHeaders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../uicore/UICoreTestSupport.h"
#include "platform/controls/CommonControls.h"
#include "system/tools/MessageBox.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/viewinfo/ServiceViewInfos.h"

namespace {

// Makes the headers through their places, clicks their buttons and reads the effect from the
// place's search text or from recorded message boxes. For web media the header derives a kind from
// the search, and the kind decides both buttons and text. A filter click rewrites the search
// stored in the place, so the header has to remember the original as its base. For recommendations
// the buttons call globally registered actions, which are absent unless a test sets them.
class ServiceViewHeadersTest : public CUICoreTest {
protected:
    void SetUp() override
    {
        CUICoreTest::SetUp();
        RegisterStandardControls();
        m_hView = MakeRecorder();
        InstallViewHeaderMakers();
        InstallServiceViewHeaders();
        // Answers each message box in code and keeps its text, so a click that reports something
        // can be checked without a window waiting for the user.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_aMessages.push_back(CWString(request.m_strText).ToUtf8());
            return SMessageBoxAnswer{};
        });
    }
    void TearDown() override
    {
        // The responder captures this fixture and must be removed before it goes away.
        SetMessageBoxResponder(nullptr);
        ResetViewInfoWindowMakers();
        CUICoreTest::TearDown();
    }
    std::unique_ptr<CViewHeaderWnd> MakeHeader(CHVViewInfo& place)
    {
        // The place creates the header for its own kind, and the test takes ownership of the raw
        // pointer. UpdateUI fills in the texts that are read later.
        std::unique_ptr<CViewHeaderWnd> spHeader(place.CreateHeaderWnd(VXWndRef::FromHwnd(m_hView), 0));
        if (spHeader)
            spHeader->UpdateUI();
        return spHeader;
    }
    static std::vector<std::string> ButtonTexts(CViewHeaderWnd& header)
    {
        std::vector<VXSkinItem*> apLeft;
        std::vector<VXSkinItem*> apRight;
        header.GetButtons(apLeft, apRight);
        std::vector<std::string> astrTexts;
        // The list may hold null entries, which are skipped so that just real buttons are
        // compared.
        for (VXSkinItem* pItem : apLeft)
            if (pItem)
                astrTexts.push_back(pItem->GetString(u"Text").ToUtf8());
        return astrTexts;
    }
    HWND m_hView = nullptr;
    std::vector<std::string> m_aMessages;
};

TEST_F(ServiceViewHeadersTest, TheSearchsMediaKindPicksTheFilterButtons)
{
    // A search that names no known kind gives -1 and gets the same buttons as video. The kind is
    // matched by case, so [audio] is unknown too, and the expected text then has two spaces where
    // the kind's name would stand.
    const struct {
        const char16_t* pszSearch;
        int nKind;
        std::vector<std::string> astrButtons;
        const char* pszText;
    } kCases[] = {
        {u"[Media Type]=[Audio]", 0, {"All", "Streams", "Recordings"}, "Find Your Web Media Audio Files Here"},
        {u"[Media Type]=[Image]", 1, {"Display"}, "Find Your Web Media Image Files Here"},
        {u"[Media Type]=[Video]", 2, {"All", "Live", "Downloads"}, "Find Your Web Media Video Files Here"},
        {u"[Genre]=[Web Media]", -1, {"All", "Live", "Downloads"}, "Find Your Web Media  Files Here"},
        {u"[Media Type]=[audio]", -1, {"All", "Live", "Downloads"}, "Find Your Web Media  Files Here"},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(CWString(test.pszSearch).ToUtf8());
        CHVSearchViewInfo place;
        // Set before MakeHeader, because the header takes its kind and title from the place.
        place.SetString(kViewInfoSearch, test.pszSearch);
        place.SetString(kViewInfoDisplayName, u"Web Radio");
        const auto spHeader = MakeHeader(place);
        auto* pHeader = dynamic_cast<CWebMediaViewHeaderWnd*>(spHeader.get());
        ASSERT_NE(nullptr, pHeader);
        EXPECT_EQ(test.nKind, pHeader->GetMediaKind());
        EXPECT_EQ(test.astrButtons, ButtonTexts(*pHeader));
        EXPECT_EQ(test.pszText, pHeader->GetTextItem()->GetString(u"Text").ToUtf8());
        EXPECT_EQ(CWString(u"Web Radio"), pHeader->GetTitleBar()->GetItem(0)->GetString(u"Text"));
    }
}

TEST_F(ServiceViewHeadersTest, AFilterAddsItsModifierToThePlacesOwnSearch)
{
    CHVSearchViewInfo place;
    place.SetString(kViewInfoSearch, u"[Media Type]=[Audio]");
    const auto spHeader = MakeHeader(place);
    auto* pHeader = dynamic_cast<CWebMediaViewHeaderWnd*>(spHeader.get());
    ASSERT_NE(nullptr, pHeader);
    // The second click shows that the modifier is added to the original search; built on the
    // previous result, the text would end in [Duration]=[] twice.
    for (int i = 0; i < 2; ++i) {
        pHeader->OnItemClicked(0, pHeader->GetButton(CWebMediaViewHeaderWnd::eStreams));
        EXPECT_EQ(CWString(u"[Media Type]=[Audio] [Duration]=[]"), place.GetString(kViewInfoSearch));
    }
    // Recordings puts a minus before the same modifier, and the one added by Streams is gone:
    // filters replace each other and do not add up.
    pHeader->OnItemClicked(0, pHeader->GetButton(CWebMediaViewHeaderWnd::eRecordings));
    EXPECT_EQ(CWString(u"[Media Type]=[Audio] -[Duration]=[]"), place.GetString(kViewInfoSearch));
    // At this point the place holds the filtered text. If the refresh took that as the new base,
    // the click on All below would leave the modifier in place.
    pHeader->UpdateUI();
    EXPECT_EQ(0, pHeader->GetMediaKind()) << "a refresh keeps the place's own search as the base";
    pHeader->OnItemClicked(0, pHeader->GetButton(CWebMediaViewHeaderWnd::eAll));
    EXPECT_EQ(CWString(u"[Media Type]=[Audio]"), place.GetString(kViewInfoSearch));

    CHVMediaTypeLinkViewInfo link;
    const auto spPlain = MakeHeader(link);
    EXPECT_EQ(nullptr, dynamic_cast<CWebMediaViewHeaderWnd*>(spPlain.get())) << "only kind 25 is a web-media search";
}

TEST_F(ServiceViewHeadersTest, WithoutAClientTheRecommendationButtonsSayTheServiceIsMissing)
{
    CHVViewInfo place(eViewKindService28);
    const auto spHeader = MakeHeader(place);
    auto* pHeader = dynamic_cast<CRecommendationViewHeaderWnd*>(spHeader.get());
    ASSERT_NE(nullptr, pHeader);
    EXPECT_EQ((std::vector<std::string>{"Submit Ratings", "Get Recommendations"}), ButtonTexts(*pHeader));
    // Of these two notification codes, the header updates on 34077 and ignores 34033.
    EXPECT_EQ(1, pHeader->IsUpdateNotification(34077, 0));
    EXPECT_EQ(0, pHeader->IsUpdateNotification(34033, 0));
    // No action is registered in this test, so the click has to end in exactly one message.
    pHeader->OnItemClicked(0, pHeader->GetSubmitButton());
    EXPECT_EQ((std::vector<std::string>{"The recommendation service is not available in this version."}), m_aMessages);
}

TEST_F(ServiceViewHeadersTest, TheRecommendationButtonsRunTheirOwnClientAction)
{
    std::vector<std::string> astrRun;
    SRecommendationActions actions;
    actions.fnSubmitRatings = [&] { astrRun.push_back("submit"); };
    actions.fnGetRecommendations = [&] { astrRun.push_back("recommend"); };
    SetRecommendationActions(std::move(actions));
    CHVViewInfo place(eViewKindService28);
    const auto spHeader = MakeHeader(place);
    auto* pHeader = dynamic_cast<CRecommendationViewHeaderWnd*>(spHeader.get());
    ASSERT_NE(nullptr, pHeader);
    // Clicked in the reverse of their order on the header, so the recorded sequence would show it
    // if the two actions were swapped.
    pHeader->OnItemClicked(0, pHeader->GetRecommendButton());
    pHeader->OnItemClicked(1, pHeader->GetSubmitButton());
    // The actions are global and refer to the local astrRun, so they are cleared before it goes
    // out of scope.
    SetRecommendationActions({});
    EXPECT_EQ((std::vector<std::string>{"recommend", "submit"}), astrRun);
    // The message after << is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(m_aMessages.empty()) << m_aMessages.front();
}

} // namespace
