/*
 * Tests the message box calls without a user, by installing a responder that records the request
 * and gives back a prepared answer. A test sets m_answer, makes a call, then checks the returned
 * value and how many requests arrived. A request count that does not grow shows that a kept answer
 * or a "don't show again" was used instead of asking. Kept answers are also read straight from the
 * settings.
 */
#include <vector>

#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "ToolsTestSupport.h"

namespace {

class MessageBoxTest : public CToolsTest {
protected:
    void SetUp() override
    {
        CToolsTest::SetUp();
        ASSERT_NE(nullptr, GetMessageBoxHelper());
        // The responder reads m_answer when it is called, so a test can change the next answer
        // without installing it again.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_aRequests.push_back(request);
            SMessageBoxAnswer answer = m_answer;
            return answer;
        });
    }
    int StoredValue(const char16_t* pszName)
    {
        // -1 marks a value that is not stored, as none of the button ids is negative.
        return OpenSettingsKey(CWString(u"Properties\\Confirm"))->ReadInt(CWString(pszName), -1);
    }

    std::vector<SMessageBoxRequest> m_aRequests;
    SMessageBoxAnswer m_answer;
};

TEST_F(MessageBoxTest, ButtonSetsAnswerTheirIds)
{
    struct SCase {
        int nButtonSet;
        int nDefault;
        int nPressed;
        int nExpected;
        const char* szWhy;
    };
    // In the last row the responder presses OK in a Yes/No box; that id is not in the set, so the
    // default IDYES comes back.
    const SCase kCases[] = {
        {MB_OKCANCEL, IDOK, IDCANCEL, IDCANCEL, "OK/Cancel: Cancel"},
        {MB_YESNO, IDYES, IDNO, IDNO, "Yes/No: No"},
        {MB_YESNOCANCEL, IDNO, IDYES, IDYES, "Yes/No/Cancel: Yes"},
        {MB_RETRYCANCEL, IDRETRY, IDRETRY, IDRETRY, "Retry/Cancel: Retry"},
        {MB_YESNO, IDYES, IDOK, IDYES, "a button the box lacks gives the default"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        m_answer.m_nResult = c.nPressed;
        EXPECT_EQ(c.nExpected,
                  AskMessageBox(CWString(u"Save?"), CWString(u"Confirm Action"), c.nButtonSet, c.nDefault));
        EXPECT_EQ(u"Confirm Action", m_aRequests.back().m_strCaption);
        EXPECT_FALSE(m_aRequests.back().m_bOfferDontAskAgain) << "no name, no check box";
    }
}

TEST_F(MessageBoxTest, KeptAnswerIsReturnedWithoutAsking)
{
    m_answer.m_nResult = IDNO;
    m_answer.m_bDontAskAgain = true;
    EXPECT_EQ(IDNO, AskMessageBox(CWString(u"Save?"), CWString(u"Q"), MB_YESNO, IDYES, CWString(u"Save View Scheme")));
    ASSERT_EQ(1u, m_aRequests.size());
    EXPECT_TRUE(m_aRequests[0].m_bOfferDontAskAgain);
    EXPECT_EQ(IDNO, StoredValue(u"Save View Scheme"));

    // The responder would now say Yes, so getting No again proves that the stored answer was used.
    m_answer.m_nResult = IDYES;
    EXPECT_EQ(IDNO, AskMessageBox(CWString(u"Save?"), CWString(u"Q"), MB_YESNO, IDYES, CWString(u"Save View Scheme")));
    EXPECT_EQ(1u, m_aRequests.size()) << "not asked again";
}

TEST_F(MessageBoxTest, CancelIsNeverKept)
{
    // Cancel comes with the tick set, yet nothing is stored, and the same question is put a second
    // time.
    m_answer.m_nResult = IDCANCEL;
    m_answer.m_bDontAskAgain = true;
    EXPECT_EQ(IDCANCEL,
              AskMessageBox(CWString(u"Go?"), CWString(u"Q"), MB_YESNOCANCEL, IDYES, CWString(u"Go Question")));
    EXPECT_EQ(-1, StoredValue(u"Go Question"));
    m_answer.m_nResult = IDYES;
    EXPECT_EQ(IDYES, AskMessageBox(CWString(u"Go?"), CWString(u"Q"), MB_YESNOCANCEL, IDYES, CWString(u"Go Question")));
    EXPECT_EQ(2u, m_aRequests.size());
}

TEST_F(MessageBoxTest, DontShowAgainSuppressesTheBox)
{
    ShowMessageBox(CWString(u"Note"), CWString(u"Info"), CWString(u"Selected Non-Default Language"));
    EXPECT_EQ(1u, m_aRequests.size()) << "shown, not ticked";
    // The tick takes effect after the box that carries it: the second call still shows, the third
    // does not, and the count stays at 2.
    m_answer.m_bDontAskAgain = true;
    ShowMessageBox(CWString(u"Note"), CWString(u"Info"), CWString(u"Selected Non-Default Language"));
    ShowMessageBox(CWString(u"Note"), CWString(u"Info"), CWString(u"Selected Non-Default Language"));
    EXPECT_EQ(2u, m_aRequests.size());
    ShowMessageBox(CWString(u"Other"), CWString(u"Info"));
    EXPECT_EQ(3u, m_aRequests.size()) << "a box without a name always shows";
}

TEST_F(MessageBoxTest, CustomButtonsAnswerTheirText)
{
    m_answer.m_strButton = u"Replace";
    // The first button text counts as true and the second as false.
    EXPECT_TRUE(AskMessageBoxCustom(CWString(u"Exists"), CWString(u"Q"), CWString(u"Replace"), CWString(u"Skip")));
    m_answer.m_strButton = u"Skip";
    EXPECT_FALSE(AskMessageBoxCustom(CWString(u"Exists"), CWString(u"Q"), CWString(u"Replace"), CWString(u"Skip")));

    SMessageBoxRequest request;
    request.m_astrButtons = {u"One", u"Two", u"Three"};
    request.m_strDefaultButton = u"Two";
    request.m_nTimeoutMs = 60000;
    m_answer.m_strButton = u"Three";
    EXPECT_EQ(CWString(u"Three"), ShowCustomMessageBox(request));
    m_answer.m_strButton = u"Nine";
    EXPECT_EQ(CWString(u"Two"), ShowCustomMessageBox(request)) << "an answer that is no button is the default";
}

TEST_F(MessageBoxTest, WithoutResponderBoxesGiveTheirDefault)
{
    // An empty function removes the responder installed by SetUp.
    SetMessageBoxResponder({});
    EXPECT_EQ(IDNO, AskMessageBox(CWString(u"Delete?"), CWString(u"Q"), MB_YESNO, IDNO));
    SMessageBoxRequest request;
    // No default button is named here, so the first one is the answer.
    request.m_astrButtons = {u"First", u"Second"};
    EXPECT_EQ(CWString(u"First"), ShowCustomMessageBox(request));
}

} // namespace
