// The account wizards: card expiry texts, the Luhn rule with the card type's lengths and
// prefixes, the years a card may expire in, the offers a sign-up shows with their prices, and
// the wizards walked page by page as a user fills them (a refused page says why and stays).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Time.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "store/music/AccountWizardRules.h"
#include "store/music/AccountWizards.h"
#include "support/HalvoraTest.h"
#include "system/tools/MessageBox.h"

namespace {

// A retailer with a trial and a regular offer and two card types.
MNRetailerInfo WizardTestRetailer()
{
    MNRetailerInfo retailer;
    // Each card type gives its id, its name, the lengths a number may have and the prefixes it may
    // start with.
    retailer.cardTypes = {{u"1", u"Visa", {16}, {u"4"}}, {u"2", u"MasterCard", {16}, {u"51", u"55"}}};
    // An offer gives its SKU, a related SKU, a name, a description, a price and whether it is a
    // trial. The trial names MONTHLY as its related offer, and that link lets its {0} become 9.99
    // rather than its own 0.00.
    retailer.offers = {{u"TRIAL14", u"MONTHLY", u"Free Trial", u"Two weeks free, then {0} a month", u"0.00", true},
                       {u"MONTHLY", u"", u"Monthly", u"Every track for {0} a month", u"9.99", false}};
    return retailer;
}

// Fixture that collects the text of each message box instead of showing it, and drives the
// wizard's current page by control id. The ids only resolve on the page in view, so a test has to
// reach a page before it types there.
class AccountWizardsTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // The default answer lets the wizard carry on without a user. The lambda holds this, so
        // TearDown has to remove it before the fixture is gone.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrMessages.push_back(CWString(request.m_strText.c_str()).ToUtf8());
            return SMessageBoxAnswer{};
        });
    }
    void TearDown() override
    {
        SetMessageBoxResponder(nullptr);
        CHalvoraTest::TearDown();
    }
    // The index -1 asks for the page in view, so the result changes after each accepted GoNext.
    // The cast gives null when that page is not a CTVWizardPage.
    static CTVWizardPage* Page(VXWizard& wizard) { return dynamic_cast<CTVWizardPage*>(wizard.GetPage(-1)); }
    static void Type(VXWizard& wizard, int nId, const char16_t* pszText)
    {
        // A failed ASSERT here leaves only this helper, not the test that called it, so later
        // steps still run and may fail as a consequence.
        ASSERT_NE(Page(wizard)->Control(nId), nullptr) << nId;
        ::SetWindowTextW(Page(wizard)->Control(nId), pszText);
    }
    static void Choose(VXWizard& wizard, int nId, int nIndex)
    {
        // Selects by the data stored with an entry, not by its text.
        CTVWizardPage::SelectComboData(Page(wizard)->Control(nId), nIndex);
    }
    static std::string Title(VXWizard& wizard) { return wizard.GetPage(-1)->GetTitle().ToUtf8(); }
    static std::string Shown(VXWizard& wizard, int nId)
    {
        return CTVWizardPage::GetText(Page(wizard)->Control(nId)).ToUtf8();
    }
    // Fills the billing page with a card of that number and the rest valid.
    static void FillBilling(VXWizard& wizard, const char16_t* pszCard)
    {
        // The combo boxes are left alone, so state, card type and expiry keep what the page
        // preselected unless a test calls Choose.
        Type(wizard, 601, u"1 Main Street");
        Type(wizard, 603, u"Springfield");
        Type(wizard, 605, u"55401");
        Type(wizard, 606, pszCard);
        Type(wizard, 610, u"123");
        Type(wizard, 611, u"555-0100");
    }

    std::vector<std::string> m_astrMessages;
};

TEST_F(AccountWizardsTest, ExpiryTextsCardNumbersAndYearsFollowTheRules)
{
    MNSiteUser user = MakeNewSiteUser();
    CWString strExpiry;
    FormatCardExpiry(user, strExpiry, true);
    // A new record expires in March 2011, and the compact form drops the slash between month and
    // year.
    EXPECT_EQ(strExpiry.ToUtf8(), "032011");
    const struct {
        const char16_t* pszMonth;
        bool bCompact;
        // Month names match in any case, and a name that is no month counts as January: "Smarch"
        // gives 01.
        const char* szExpiry;
    } aExpiries[] = {{u"march", false, "03/2011"}, {u"DECEMBER", true, "122011"}, {u"Smarch", false, "01/2011"}};
    for (const auto& test : aExpiries) {
        user.cardExpiryMonth = test.pszMonth;
        FormatCardExpiry(user, strExpiry, test.bCompact);
        EXPECT_EQ(strExpiry.ToUtf8(), test.szExpiry);
    }

    const MNRetailerInfo retailer = WizardTestRetailer();
    const MNCreditCardType& visa = retailer.cardTypes[0];
    const MNCreditCardType& master = retailer.cardTypes[1];
    const struct {
        const char16_t* pszNumber;
        const MNCreditCardType* pType;
        // Luhn doubles every second digit from the right, takes 9 off results above 9, and wants a
        // sum divisible by 10. 4111111111111111 gives 8 + 7*2 + 8*1 = 30, and a last digit of 2
        // makes it 31. 5500000000000004 gives 1 + 5 + 4 = 10, so only Visa's prefix refuses it. In
        // the row with one blank, the blank takes away 1 and the last digit adds 1, so the sum is
        // 30 again.
        bool bValid;
    } aCards[] = {
        {u"4111111111111111", &visa, true},
        {u"4111111111111112", &visa, false},  // the check digit is wrong
        {u"5500000000000004", &visa, false},  // a valid number of another type's prefix
        {u"5500000000000004", &master, true}, // and of its own
        {u"411111111111111", &visa, false},   // too short for the type
        {u"4111 1111 1111 1111", nullptr, false},
        {u"4 11111111111112", &visa, true}, // a blank is a 0 and a character of the length
        {u"", nullptr, true},
    };
    // Used for the rows without a type. The empty number passes with it, so refusing a missing
    // card is left to the wizards.
    const MNCreditCardType none;
    for (const auto& test : aCards) {
        SCOPED_TRACE(CWString(test.pszNumber).ToUtf8());
        user.cardNumber = test.pszNumber;
        const MNCreditCardType& type = test.pType ? *test.pType : none;
        EXPECT_EQ(IsValidCardNumber(user, type.anNumberLengths, type.astrNumberPrefixes), test.bValid);
    }

    SYSTEMTIME now{};
    GetLocalTime(&now);
    // A month of this year that has passed is refused; this month is not.
    user.cardExpiryYear = CWString::FormatNew(u"%d", now.wYear);
    // The month list starts at 0 while wMonth starts at 1: in May, wMonth is 5 and the name is at
    // index 4.
    user.cardExpiryMonth = GetCardExpiryMonths()[now.wMonth - 1];
    EXPECT_FALSE(HasCardExpired(user));
    // In January no earlier month of this year exists, and wMonth - 2 would be -1.
    if (now.wMonth > 1) {
        user.cardExpiryMonth = GetCardExpiryMonths()[now.wMonth - 2];
        EXPECT_TRUE(HasCardExpired(user));
    }
    const std::vector<CWString> astrYears = GetCardExpiryYears();
    // This year and the twelve after it, both ends included.
    ASSERT_EQ(astrYears.size(), 13u);
    EXPECT_EQ(astrYears.front().ToUtf8(), std::to_string(now.wYear));
    EXPECT_EQ(astrYears.back().ToUtf8(), std::to_string(now.wYear + 12));
}

TEST_F(AccountWizardsTest, TheSignUpShowsTrialsUnlessExcludedWithTheRelatedOffersPrice)
{
    MNRetailerInfo retailer = WizardTestRetailer();
    // The second argument excludes trials. Without it the trial is shown alone and the regular
    // offer stays out; with it the regular offer takes its place.
    ASSERT_EQ(GetShownOffers(retailer, false).size(), 1u);
    EXPECT_EQ(GetShownOffers(retailer, false)[0].sku.ToUtf8(), "TRIAL14");
    EXPECT_EQ(GetOfferDescription(retailer.offers[0], retailer).ToUtf8(), "Two weeks free, then $9.99 a month");
    // With no related SKU the offer's own price fills the placeholder.
    EXPECT_EQ(GetOfferDescription(retailer.offers[1], retailer).ToUtf8(), "Every track for $9.99 a month");
    ASSERT_EQ(GetShownOffers(retailer, true).size(), 1u);
    EXPECT_EQ(GetShownOffers(retailer, true)[0].sku.ToUtf8(), "MONTHLY");
    // Only trials, and trials excluded: no offer, and the record keeps no SKU.
    retailer.offers.pop_back();
    MNSiteUser user = MakeNewSiteUser();
    // The SKU is checked straight after construction, because the constructor already picks the
    // offer; no window is needed.
    CCreateAccountWizard wizard(&user, &retailer, true);
    EXPECT_TRUE(user.subscriptionSku.IsEmpty());
}

TEST_F(AccountWizardsTest, ASignUpIsFilledPageByPageAndABadCardKeepsTheBillingPage)
{
    const MNRetailerInfo retailer = WizardTestRetailer();
    MNSiteUser user = MakeNewSiteUser();
    CCreateAccountWizard wizard(&user, &retailer, false);
    ASSERT_TRUE(wizard.Create(true, VXWndRef(), VXSize(0, 0)));
    EXPECT_EQ(Title(wizard), "Create Account");
    EXPECT_EQ(user.subscriptionSku.ToUtf8(), "TRIAL14") << "the first shown offer is chosen";

    // The last name (502) is left out while the passwords agree, so the first refusal can only be
    // about the name.
    Type(wizard, 501, u"Ada");
    Type(wizard, 503, u"ada@example.test");
    Type(wizard, 504, u"secret");
    Type(wizard, 505, u"secret");
    wizard.GoNext();
    EXPECT_EQ(Title(wizard), "Create Account");
    Type(wizard, 502, u"Lovelace");
    // Differs from 504 only in the case of one letter, which must be enough to refuse it.
    Type(wizard, 505, u"Secret");
    wizard.GoNext();
    Type(wizard, 505, u"secret");
    wizard.GoNext();
    // Three GoNext calls but two messages: the third one was accepted silently.
    EXPECT_EQ(m_astrMessages,
              (std::vector<std::string>{"Last name cannot be blank.", "Passwords have to match and cannot be blank."}));
    ASSERT_EQ(Title(wizard), "Billing Information");
    EXPECT_EQ(user.cardFirstName.ToUtf8(), "Ada") << "the card's names start as the account's";

    // The list is compared whole, so messages of the page before have to go first.
    m_astrMessages.clear();
    FillBilling(wizard, u"4111111111111112");
    // The years start at this year with data 0, so 2 stands for two years from now, as checked
    // below.
    Choose(wizard, 609, 2);
    wizard.GoNext();
    EXPECT_EQ(m_astrMessages, std::vector<std::string>{"Please enter a credit card number."});
    EXPECT_EQ(Title(wizard), "Billing Information");
    // Only the number is typed again: the refused page kept the other entries.
    Type(wizard, 606, u"4111111111111111");
    wizard.GoNext();
    ASSERT_EQ(Title(wizard), "Verify Information and Checkout.");
    SYSTEMTIME now{};
    GetLocalTime(&now);
    EXPECT_EQ(user.cardExpiryYear.ToUtf8(), std::to_string(now.wYear + 2));
    EXPECT_EQ(user.cardType.ToUtf8(), "Visa");
    EXPECT_EQ(user.region.ToUtf8(), "MN") << "the record's state is selected";
    EXPECT_EQ(Shown(wizard, 804), "Free Trial");

    wizard.GoNext();
    // On the last page GoNext closes the wizard with IDOK.
    EXPECT_EQ(wizard.modalResult, IDOK);
    EXPECT_EQ(user.emailAddress.ToUtf8(), "ada@example.test");
    EXPECT_EQ(user.cardNumber.ToUtf8(), "4111111111111111");
}

TEST_F(AccountWizardsTest, BillingAsksForANewCardAndALogonChangeNeedsTheCurrentPassword)
{
    const MNRetailerInfo retailer = WizardTestRetailer();
    MNSiteUser user = MakeNewSiteUser();
    user.firstName = u"Ada";
    user.lastName = u"Lovelace";
    user.cardNumber = u"4111111111111111";
    user.cardSecurityCode = u"123";
    user.cardLastFourDigits = u"1111";
    {
        CUpdateBillingWizard billing(&user, &retailer);
        // The constructor itself empties the caller's record, before any page exists, so the old
        // card cannot pass as the new one.
        EXPECT_TRUE(user.cardNumber.IsEmpty());
        EXPECT_TRUE(user.cardSecurityCode.IsEmpty());
        ASSERT_TRUE(billing.Create(true, VXWndRef(), VXSize(0, 0)));
        // The Luhn rule alone accepts an empty number, so this refusal has to come from the
        // billing wizard's own check.
        FillBilling(billing, u"");
        billing.GoNext();
        EXPECT_EQ(m_astrMessages, std::vector<std::string>{"To prevent unauthorized changes,\nplease enter a valid "
                                                           "credit card to update billing information."});
        billing.Destroy();
    }

    m_astrMessages.clear();
    user.emailAddress = u"ada@example.test";
    user.password = u"old";
    user.currentPassword = u"old";
    CUpdateLogonWizard logon(&user, &retailer);
    ASSERT_TRUE(logon.Create(true, VXWndRef(), VXSize(0, 0)));
    Type(logon, 503, u"countess@example.test");
    // An empty confirmation means that the password is not to change. The sign-up, in contrast,
    // refuses two entries that differ.
    Type(logon, 504, u"typed but not confirmed");
    Type(logon, 505, u"");
    // Refused because 506, the current password, is still empty. The single message expected below
    // belongs to this call; the next one goes through.
    logon.GoNext();
    Type(logon, 506, u"old");
    logon.GoNext();
    EXPECT_EQ(m_astrMessages, std::vector<std::string>{"The current password is incorrect."});
    ASSERT_EQ(Title(logon), "Verify changes.");
    EXPECT_EQ(user.emailAddress.ToUtf8(), "countess@example.test");
    EXPECT_EQ(user.password.ToUtf8(), "old") << "without a confirmation the password stays";
    EXPECT_EQ(Shown(logon, 802), "Will be Unchanged");
    logon.Destroy();
}

} // namespace
