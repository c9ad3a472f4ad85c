// The burner setup page: its rows and height, the conversion's fallbacks (only to an encoder
// that exists), the disc name, a drop that decides the disc type, and "Next >".

#include "ui/main/jobpages/BurnerSetupPage.h"
#include "JobPagesTestSupport.h"
#include "platform/controls/Edit.h"
#include "platform/window/Window.h"
#include "ui/main/jobpages/BurnProgressPage.h"
#include "ui/main/jobpages/StartPages.h"
#include "ui/main/transfer/TransferData.h"

namespace job_test {
namespace {

// Checks how the burner setup page turns the user's choices into a burn, first through its free
// functions and then on a live page. The functions settle the encoder, the page height and the
// disc name from plain values, so they are tested without a window. The page tests set up m_burns,
// open the page with ShowSetup and change the choices through the page's own methods. Next then
// passes the result to m_burns and replaces the page with the start page for the same drive.
TEST(BurnConversionTest, AnUnavailableEncoderFallsBackOnlyToOneThatExists)
{
    const struct {
        // Choices 1 and 3 want MP3, 2 and 4 want WMA, and 0 wants no conversion. The fallback goes
        // one way: choice 1 without MP3 becomes format 4 when WMA exists, but choice 4 without WMA
        // becomes 0 even though MP3 exists.
        int nChoice;
        bool bMP3, bWMA;
        const char16_t* pszEncoder;
        int nFormat;
        // Tells whether the choice itself could be met, not whether a format came out: choice 1
        // with WMA alone yields the usable format 4 and still false.
        bool bAvailable;
    } aCases[] = {
        {1, true, true, kMP3Encoder, 1, true},   {3, true, false, kMP3Encoder, 3, true},
        {1, false, true, kWMAEncoder, 4, false}, {1, false, false, kWMAEncoder, 0, false},
        {2, true, true, kWMAEncoder, 2, true},   {4, true, false, kWMAEncoder, 0, false},
        {0, false, false, kWMAEncoder, 0, true},
    };
    for (const auto& c : aCases) {
        const SBurnConversion conversion = ResolveBurnConversion(c.nChoice, c.bMP3, c.bWMA);
        EXPECT_EQ(CWString(c.pszEncoder), conversion.strEncoder) << c.nChoice << c.bMP3 << c.bWMA;
        EXPECT_EQ(c.nFormat, conversion.nFormat) << c.nChoice << c.bMP3 << c.bWMA;
        EXPECT_EQ(c.bAvailable, conversion.bAvailable) << c.nChoice << c.bMP3 << c.bWMA;
    }
}

TEST(BurnerSetupHeightTest, RowsFollowTheDriveBoxTheDiscTypeAndTheConversion)
{
    // Each row takes 28 and the fixed part 46. Audio has one row, the drive box adds another, and
    // conversion 3 adds nothing on an audio disc, so this is 102.
    EXPECT_EQ(28 * 2 + 46, BurnerSetupHeight(true, kDiscTypeAudio, 3));
    EXPECT_EQ(28 * 1 + 46, BurnerSetupHeight(false, kDiscTypeAudio, 0));
    EXPECT_EQ(28 * 5 + 46, BurnerSetupHeight(true, kDiscTypeData, 0));
    // A data disc adds three rows, and a chosen conversion a sixth one: 28 * 6 + 46 = 214.
    EXPECT_EQ(28 * 6 + 46, BurnerSetupHeight(true, kDiscTypeData, 2));
}

TEST(BurnDiscNameTest, ThePlaceholderAndNothingBecomeMyCD)
{
    EXPECT_EQ("My CD", BurnDiscName(u"").ToUtf8());
    EXPECT_EQ("My CD", BurnDiscName(u"<disc name>").ToUtf8());
    EXPECT_EQ("Holiday 2026", BurnDiscName(u"Holiday 2026").ToUtf8());
    // Names are cut to 15 characters, so the sixteenth, F, is lost.
    EXPECT_EQ("0123456789ABCDE", BurnDiscName(u"0123456789ABCDEF").ToUtf8());
}

class BurnerSetupPageTest : public CJobPagesTest {
protected:
    CActionWindowPageBurnerSetup* ShowSetup()
    {
        // Has to be set before the page is shown, which is why the tests open the page through
        // this method.
        m_burns.m_bTypeChosen = false;
        return Show<CActionWindowPageBurnerSetup>(kBurnerPageName, u"");
    }
};

TEST_F(BurnerSetupPageTest, OneBurnerHidesTheDriveBoxAndADataDiscAddsItsRows)
{
    m_burns.m_aBurners = {{u"/dev/sr0", u"Drive sr0"}};
    auto* pPage = ShowSetup();
    ASSERT_NE(nullptr, pPage);
    EXPECT_FALSE(pPage->ShowsDrive());
    EXPECT_EQ(28 + 46, pPage->GetPreferredHeight());
    pPage->SetDiscType(kDiscTypeData);
    pPage->SetConversion(2);
    // One basic row, three for data and one for the conversion, with no drive row: 186.
    EXPECT_EQ(28 * 5 + 46, pPage->GetPreferredHeight());
    pPage->SetDiscType(kDiscTypeAudio);
    // Conversion 2 is still selected here, yet it no longer counts once the disc is audio.
    EXPECT_EQ(28 + 46, pPage->GetPreferredHeight()) << "back to audio drops four rows";
    // The name box exists while the disc type is audio, and the limit is set in the control
    // itself, so typing stops at the maximum.
    HWND hName = pPage->GetControl(CActionWindowPageBurnerSetup::IdDiscName);
    ASSERT_NE(nullptr, hName);
    EXPECT_EQ(kMaxDiscNameLength, static_cast<int>(::SendMessageW(hName, EM_GETLIMITTEXT, 0, 0)));
}

TEST_F(BurnerSetupPageTest, FilesThatDecideTheDiscTypeLockIt)
{
    auto* pPage = ShowSetup();
    ASSERT_NE(nullptr, pPage);
    m_burns.m_nBurnMode = kDiscTypeAudio;
    // Data is chosen by hand, against the audio mode that m_burns holds, so the type found after
    // the drop can only come from the dropped files.
    pPage->SetDiscType(kDiscTypeData);
    CTransferData drop;
    drop.SetFiles(MediaFiles({u"Audio", u"Audio"}), 0, nullptr);
    EXPECT_EQ(1, pPage->Drop(drop));
    EXPECT_TRUE(pPage->IsDiscTypeLocked());
    EXPECT_EQ(kDiscTypeAudio, pPage->GetDiscType());
    EXPECT_EQ(2, pPage->GetFiles().GetCount());
    EXPECT_FALSE(::IsWindowEnabled(pPage->GetControl(CActionWindowPageBurnerSetup::IdDiscType)));
}

TEST_F(BurnerSetupPageTest, NextHandsTheChoicesToTheWriterAndOpensTheStartPage)
{
    m_burns.m_bHasMP3 = false;
    m_burns.m_bHasWMA = false;
    auto* pPage = ShowSetup();
    ASSERT_NE(nullptr, pPage);
    pPage->SetDiscType(kDiscTypeData);
    pPage->SetConversion(1);
    pPage->ToggleCloseDisc();
    // A missing encoder does not stop the page: it reports the format as unavailable, falls back
    // to no conversion and goes on.
    EXPECT_TRUE(pPage->Next());
    EXPECT_EQ(std::vector<std::string>{"The selected format is not available."}, m_astrAsked);
    EXPECT_EQ(0, m_burns.m_nFormat) << "no WMA encoder: no conversion";
    EXPECT_TRUE(m_burns.m_bCloseDisc);
    // Nobody typed a disc name, so the prepared burn carries the default.
    EXPECT_EQ(std::vector<std::string>{"/dev/sr0 1 My CD"}, m_burns.m_astrPrepared);
    // The pane holds another page after this, so pPage must not be used any more.
    Pump();
    CActionWindowPane* pPane = m_spActions->FindPane(kBurnerPageName);
    ASSERT_NE(nullptr, pPane);
    auto* pStart = dynamic_cast<CActionWindowPageStartBurner*>(pPane->GetPageWindow());
    ASSERT_NE(nullptr, pStart);
    EXPECT_EQ("/dev/sr0", pStart->GetDrive().ToUtf8());
}

} // namespace
} // namespace job_test
