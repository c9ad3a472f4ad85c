/*
 * Builds the account wizards' pages from rows of standard controls and moves what is typed into
 * the shared MNSiteUser record or, for a subscription choice, into the wizard. An input page fills
 * its controls in OnCreateChildren() and reads them back by control id in CanLeaveForward(), which
 * can hold the user on the page with a message. The verify page that ends a wizard reads the same
 * data and refills its rows when asked whether it applies. The wizard constructors first set the
 * state that the pages read, then add the pages in walking order.
 */
#include "store/music/AccountWizards.h"

#include <algorithm>

#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Static.h"
#include "platform/window/Window.h"
#include "store/music/AccountWizardRules.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

constexpr int kAccountRowHeight = 20;
constexpr int kAccountTextHeight = 32;
// Control ids of the pages.
enum : int {
    kFirstNameId = 501,
    kLastNameId,
    kEmailId,
    kPasswordId,
    kConfirmId,
    kCurrentPasswordId,
    kAddress1Id = 601,
    kAddress2Id,
    kCityId,
    kStateId,
    kPostalCodeId,
    kCardNumberId,
    kCardTypeId,
    kExpiryMonthId,
    kExpiryYearId,
    kSecurityCodeId,
    kTelephoneId,
    // Offer i takes id 700 + i and summary row i takes 800 + i, so the third offer is 702. The
    // loops that create these controls and those that read them back must run over the same list
    // in the same order.
    kFirstOfferId = 700,
    kFirstSummaryId = 800,
};

constexpr char16_t kStateList[] =
    u"AL|AK|AZ|AR|CA|CO|CT|DE|DC|FL|GA|GU|HI|ID|IL|IN|IA|KS|KY|LA|ME|MD|MA|MI|MN|MS|MO|MT|NE|NV|NH|NJ|NM|NY|NC|ND|OH|"
    u"OK|OR|PA|PR|RI|SC|SD|TN|TX|UT|VT|VA|VI|WA|WV|WI|WY";

// Splits kStateList on the first call and returns the same vector afterwards. Positions in it
// serve as the state combo's item values, for example 24 for "MN".
const std::vector<CWString>& GetStates()
{
    static const std::vector<CWString> s_astrStates = [] {
        std::vector<CWString> astrStates;
        const CWString strList(kStateList);
        int nStart = 0;
        // With "AL|AK" the bar at 2 gives Mid(0, 2) and moves nStart to 3. The next Find() returns
        // -1, so the text's end closes the last piece, and nStart becomes 6, past the length of 5,
        // which ends the loop.
        for (int nBar = strList.Find(u'|'); nStart <= strList.GetLength(); nBar = strList.Find(u'|', nStart)) {
            const int nEnd = nBar < 0 ? strList.GetLength() : nBar;
            astrStates.push_back(strList.Mid(nStart, nEnd - nStart));
            nStart = nEnd + 1;
        }
        return astrStates;
    }();
    return s_astrStates;
}

// Ignores case and returns the first match, or -1 for an item that is not listed. MakeCombo()
// turns -1 into the first item, so its callers pass the result on unchecked.
int IndexOf(const std::vector<CWString>& astrItems, const CWString& strItem)
{
    for (size_t i = 0; i < astrItems.size(); ++i)
        if (astrItems[i].CompareNoCase(strItem) == 0)
            return static_cast<int>(i);
    return -1;
}

// A page of an account wizard: its rows, the wizard's record and retailer, and its texts.
class CAccountPage : public CTVWizardPage {
public:
    // Keeps a reference to the wizard and reads the user and retailer through it later, so the
    // wizard must outlive the page. Title and description are translated here, once; pass the
    // untranslated texts.
    CAccountPage(CAccountWizard& wizard, const char16_t* pszTitle, const char16_t* pszDescription)
        : CTVWizardPage(&wizard),
          m_wizard(wizard),
          m_strTitle(Translate(pszTitle)),
          m_strDescription(Translate(pszDescription))
    {
        SetLabelWidth(190);
    }
    CWString GetTitle() override { return m_strTitle; }
    CWString GetDescription() override { return m_strDescription; }

protected:
    // Dereferences the pointer without a test. The wizard constructors return before making a page
    // when there is no user record.
    MNSiteUser& User() { return *m_wizard.user; }
    const MNRetailerInfo& Retailer() { return *m_wizard.retailer; }

    // Translates the label but not strText, which is the user's own data.
    HWND AddEdit(const char16_t* pszLabel, const CWString& strText, int nId, bool bPassword = false)
    {
        const HWND hEdit = AddControl(u"Edit", strText,
                                      WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | (bPassword ? ES_PASSWORD : 0), nId);
        AddRow(hEdit, kAccountRowHeight, Translate(pszLabel));
        return hEdit;
    }
    // Translates nothing, unlike AddEdit(): callers pass text and label ready for display. Id -1
    // is for texts that are not looked up again; summary rows pass real ids so that they can be
    // rewritten.
    HWND AddText(const CWString& strText, int nId = -1, int nHeight = kAccountRowHeight,
                 const CWString& strLabel = CWString())
    {
        // SS_NOPREFIX shows an ampersand in a name or offer text as it is, instead of underlining
        // the next character.
        const HWND hText = AddControl(u"Static", strText, SS_LEFT | SS_NOPREFIX, nId);
        AddRow(hText, nHeight, strLabel);
        return hText;
    }
    // Creates the combo without placing it; the caller puts it in a row with AddRow() or
    // AddToRowEnd().
    HWND MakeCombo(const std::vector<CWString>& astrItems, int nSelected, int nId)
    {
        const HWND hCombo = AddControl(u"ComboBox", CWString(), WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, nId);
        // An item's data is its position in astrItems, and Selected() hands that position back.
        // The list indexed when the page is left must therefore match the one used here.
        for (size_t i = 0; i < astrItems.size(); ++i)
            AddComboItem(hCombo, astrItems[i], static_cast<intptr_t>(i));
        SelectComboData(hCombo, std::max(nSelected, 0));
        return hCombo;
    }
    CWString Text(int nId) const { return GetText(Control(nId)); }
    int Selected(int nId) const { return static_cast<int>(GetComboData(Control(nId), 0)); }
    // True means the page may be left, in spite of the name: an empty message says that the check
    // had no objection. Otherwise the message is shown and false comes back, so CanLeaveForward()
    // can return this result directly.
    bool Refuse(const CWString& strMessage)
    {
        if (strMessage.IsEmpty())
            return true;
        ShowMessageBox(strMessage, Translate(u"Information"));
        return false;
    }

    CAccountWizard& m_wizard;

private:
    CWString m_strTitle;
    CWString m_strDescription;
};

// ---- Create account

class CCreateAccountPage final : public CAccountPage {
public:
    CCreateAccountPage(CCreateAccountWizard& wizard)
        : CAccountPage(wizard, u"Create Account", u"New customers, please create an account."),
          m_aOffers(GetShownOffers(*wizard.retailer, wizard.excludeTrials))
    {
        // Setting the default before the controls exist lets OnCreateChildren() find a button to
        // check. A SKU already in the record is kept even when it is not among the shown offers;
        // in that case no button starts checked.
        if (User().subscriptionSku.IsEmpty() && !m_aOffers.empty())
            User().subscriptionSku = m_aOffers.front().sku;
    }

    void OnCreateChildren() override
    {
        AddEdit(u"First Name", User().firstName, kFirstNameId);
        AddEdit(u"Last Name", User().lastName, kLastNameId);
        AddEdit(u"E-mail Address", User().emailAddress, kEmailId);
        AddEdit(u"Create a Password", User().password, kPasswordId, true);
        // The confirmation is kept in currentPassword, so both password boxes can be filled from
        // the record.
        AddEdit(u"Confirm Password", User().currentPassword, kConfirmId, true);
        AddText(Translate(u"Subscription Options"));
        for (size_t i = 0; i < m_aOffers.size(); ++i) {
            const int nId = kFirstOfferId + static_cast<int>(i);
            // WS_GROUP on the first button starts the group in which BS_AUTORADIOBUTTON unchecks
            // the others when one is clicked.
            const HWND hRadio = AddControl(u"Button", m_aOffers[i].name,
                                           WS_TABSTOP | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0), nId);
            SetChecked(hRadio, m_aOffers[i].sku == User().subscriptionSku);
            AddRow(hRadio, kAccountRowHeight);
            AddText(GetOfferDescription(m_aOffers[i], Retailer()), -1, kAccountTextHeight, CWString());
        }
    }

    // Copies the boxes into the record before the check, which works on the record. Entries of a
    // refused page therefore stay stored there.
    bool CanLeaveForward() override
    {
        User().firstName = Text(kFirstNameId);
        User().lastName = Text(kLastNameId);
        User().emailAddress = Text(kEmailId);
        User().password = Text(kPasswordId);
        User().currentPassword = Text(kConfirmId);
        // With no button checked the record keeps the SKU it had.
        for (size_t i = 0; i < m_aOffers.size(); ++i)
            if (IsChecked(Control(kFirstOfferId + static_cast<int>(i))))
                User().subscriptionSku = m_aOffers[i].sku;
        return Refuse(CheckCreateAccountPage(User()));
    }

private:
    std::vector<MNSubscriptionOffer> m_aOffers;
};

// ---- Billing

class CBillingInfoPage final : public CAccountPage {
public:
    CBillingInfoPage(CAccountWizard& wizard, bool bUpdateMode)
        : CAccountPage(wizard, u"Billing Information", u"Please enter your payment information."),
          m_bUpdateMode(bUpdateMode)
    {
        // Copied in the retailer's order. This copy both fills the combo and is indexed when the
        // page is left, so the positions agree.
        for (const MNCreditCardType& type : Retailer().cardTypes)
            m_astrCardTypes.push_back(type.name);
    }

    // Built when first shown, after the account page was left: the card's names start as the
    // account's.
    void OnCreateChildren() override
    {
        MNSiteUser& user = User();
        // Defaults go into the record itself, and just into empty fields, so the data of an
        // existing account survives. Taking front() needs at least one year in the list.
        if (user.cardExpiryMonth.IsEmpty())
            user.cardExpiryMonth = u"January";
        if (user.cardExpiryYear.IsEmpty())
            user.cardExpiryYear = m_astrYears.front();
        if (user.cardType.IsEmpty() && !Retailer().cardTypes.empty())
            user.cardType = Retailer().cardTypes.front().name;
        if (user.cardFirstName.IsEmpty())
            user.cardFirstName = user.firstName;
        if (user.cardLastName.IsEmpty())
            user.cardLastName = user.lastName;
        AddText(Translate(u"Billing Address"));
        AddText(user.cardFirstName, -1, kAccountRowHeight, Translate(u"First Name on Card"));
        AddText(user.cardLastName, -1, kAccountRowHeight, Translate(u"Last Name on Card"));
        AddEdit(u"Address Line 1", user.address1, kAddress1Id);
        AddEdit(u"Address Line 2", user.address2, kAddress2Id);
        AddEdit(u"City", user.city, kCityId);
        // A region that is not in the list gives -1 and so preselects "AL". On leaving, the record
        // takes over whatever the combo shows.
        AddRow(MakeCombo(GetStates(), IndexOf(GetStates(), user.region), kStateId), kAccountRowHeight,
               Translate(u"State/Province"));
        AddEdit(u"Zip/Postal Code", user.postalCode, kPostalCodeId);
        AddText(Translate(u"Credit Card Information"));
        // Appears only if the record holds the last digits of a card. A translation of the format
        // must keep both %s, with the card type before the digits.
        if (user.cardLastFourDigits.IsNotEmpty())
            AddText(
                CWString::FormatNew(
                    Translate(u"Leave blank to use existing card.  The current card is a %s ending in %s.").GetString(),
                    user.cardType, user.cardLastFourDigits),
                -1, kAccountTextHeight);
        AddEdit(u"Credit Card Number", user.cardNumber, kCardNumberId);
        AddRow(MakeCombo(m_astrCardTypes, IndexOf(m_astrCardTypes, user.cardType), kCardTypeId), kAccountRowHeight,
               Translate(u"Credit Card Type"));
        AddRow(MakeCombo(GetCardExpiryMonths(), IndexOf(GetCardExpiryMonths(), user.cardExpiryMonth), kExpiryMonthId),
               kAccountRowHeight, Translate(u"Expiration Date"));
        // Month and year form one date and share a row. AddToRowEnd() is given no row, so this
        // call has to come straight after the month's AddRow().
        AddToRowEnd(MakeCombo(m_astrYears, IndexOf(m_astrYears, user.cardExpiryYear), kExpiryYearId), 80);
        AddEdit(u"Security Code (see back of card)", user.cardSecurityCode, kSecurityCodeId);
        AddEdit(u"Telephone", user.telephoneNumber, kTelephoneId);
    }

    // Like the account page, stores the entries first and checks them afterwards, so a refusal
    // does not undo them.
    bool CanLeaveForward() override
    {
        MNSiteUser& user = User();
        user.address1 = Text(kAddress1Id);
        user.address2 = Text(kAddress2Id);
        user.city = Text(kCityId);
        user.postalCode = Text(kPostalCodeId);
        user.cardNumber = Text(kCardNumberId);
        user.cardSecurityCode = Text(kSecurityCodeId);
        user.telephoneNumber = Text(kTelephoneId);
        // Without card types the stored type is kept. The test is needed because size() - 1 would
        // wrap to a huge bound and the index would reach into an empty vector.
        if (!m_astrCardTypes.empty())
            user.cardType = m_astrCardTypes[std::clamp<size_t>(Selected(kCardTypeId), 0, m_astrCardTypes.size() - 1)];
        // The bounds 0 and 11 rely on a list of twelve months. The next two lines take their upper
        // bound from the list's size, so the year and state lists must not be empty.
        user.cardExpiryMonth = GetCardExpiryMonths()[std::clamp(Selected(kExpiryMonthId), 0, 11)];
        user.cardExpiryYear = m_astrYears[std::clamp<size_t>(Selected(kExpiryYearId), 0, m_astrYears.size() - 1)];
        user.region = GetStates()[std::clamp<size_t>(Selected(kStateId), 0, GetStates().size() - 1)];
        return Refuse(CheckBillingInfoPage(user, m_bUpdateMode, Retailer()));
    }

private:
    // Goes to CheckBillingInfoPage() on leaving; it does not change which rows are built.
    bool m_bUpdateMode;
    // Fetched once for each page object, so the positions stored in the year combo still fit this
    // list when the page is left.
    std::vector<CWString> m_astrYears = GetCardExpiryYears();
    std::vector<CWString> m_astrCardTypes;
};

// A summary page: captioned rows whose texts are filled again each time the page is reached.
class CSummaryPage : public CAccountPage {
public:
    using CAccountPage::CAccountPage;

    // Serves as the refresh hook: the answer is true in any case, but on the way the rows are
    // filled again and written to their controls. A row whose control does not exist yet is
    // skipped. Captions are not rewritten, just the values.
    bool IsApplicable() override
    {
        m_aRows.clear();
        FillRows();
        for (size_t i = 0; i < m_aRows.size(); ++i)
            if (const HWND hText = Control(kFirstSummaryId + static_cast<int>(i)))
                ::SetWindowTextW(hText, m_aRows[i].second.GetString());
        return true;
    }
    void OnCreateChildren() override
    {
        // IsApplicable() may have filled the rows already. Without clearing, they would be
        // appended a second time and get controls of their own.
        m_aRows.clear();
        FillRows();
        for (size_t i = 0; i < m_aRows.size(); ++i)
            AddText(m_aRows[i].second, kFirstSummaryId + static_cast<int>(i), kAccountRowHeight,
                    m_aRows[i].first.IsEmpty() ? CWString() : Translate(m_aRows[i].first));
    }

protected:
    // Runs after the rows are cleared, both on creation and on each refresh. An implementation
    // must add the same number of rows in the same order every time, because controls are made
    // once and matched to rows by position.
    virtual void FillRows() = 0;
    // A heading has no caption.
    void Row(const char16_t* pszCaption, const CWString& strValue) { m_aRows.emplace_back(pszCaption, strValue); }
    // Translated here, whereas a Row() caption is translated when its control is made. A Row()
    // value must arrive ready for display.
    void Heading(const char16_t* pszText) { m_aRows.emplace_back(CWString(), Translate(pszText)); }

private:
    // Caption and value. A row's position is its control's offset from kFirstSummaryId.
    std::vector<std::pair<CWString, CWString>> m_aRows;
};

class CVerifyBillingPage final : public CSummaryPage {
public:
    CVerifyBillingPage(CAccountWizard& wizard, bool bCreateMode)
        : CSummaryPage(wizard, bCreateMode ? u"Verify Information and Checkout." : u"Verify Information",
                       u"You are almost done.  Please double check the information below."),
          m_bCreateMode(bCreateMode)
    {
    }

protected:
    // The number of rows depends on m_bCreateMode alone, which does not change after construction:
    // 19 when creating (5 account, 6 card, 7 address, 1 closing row) and 14 when updating.
    void FillRows() override
    {
        const MNSiteUser& user = User();
        if (m_bCreateMode) {
            Heading(u"Account Information");
            Row(u"First Name :", user.firstName);
            Row(u"Last Name :", user.lastName);
            Row(u"Email :", user.emailAddress);
            CWString strOffer;
            // Searches the retailer's whole offer list, not the filtered one of the create page.
            // Without a match the name stays empty, but the row is still added so that the rows
            // after it keep their ids.
            for (const MNSubscriptionOffer& offer : Retailer().offers)
                if (offer.sku == user.subscriptionSku)
                    strOffer = offer.name;
            Row(u"Subscription :", strOffer);
        }
        Heading(u"Credit Card Information");
        Row(u"First Name on Card :", user.cardFirstName);
        Row(u"Last Name on Card :", user.cardLastName);
        Row(u"Card Type :", user.cardType);
        // With the number left blank, the row names the card on record by its last four digits
        // instead.
        Row(u"Card Number :", user.cardNumber.IsNotEmpty()
                                  ? user.cardNumber
                                  : CWString::FormatNew(Translate(u"Previously entered card ending in %s").GetString(),
                                                        user.cardLastFourDigits));
        CWString strExpiry;
        FormatCardExpiry(user, strExpiry, true);
        Row(u"Expiration Date :", strExpiry);
        Heading(u"Billing Address");
        Row(u"Address Line 1 :", user.address1);
        Row(u"Address Line 2 :", user.address2);
        Row(u"City :", user.city);
        Row(u"State/Province :", user.region);
        Row(u"Zip/Postal Code :", user.postalCode);
        Row(u"Telephone :", user.telephoneNumber);
        // Joined from three pieces translated separately, so their order is fixed. In update mode
        // it ends "To update billing information press finish."
        Row(u"", Translate(u"To correct anything select back.  To ") +
                     Translate(m_bCreateMode ? u"checkout" : u"update billing information") +
                     Translate(u" press finish."));
    }

private:
    bool m_bCreateMode;
};

// ---- Logon

class CUpdateLogonPage final : public CAccountPage {
public:
    explicit CUpdateLogonPage(CUpdateLogonWizard& wizard)
        : CAccountPage(wizard, u"Update Account", u"Please enter the current information."),
          m_strKeptPassword(wizard.user->password)
    {
    }

    void OnCreateChildren() override
    {
        AddEdit(u"Update your email address", User().emailAddress, kEmailId);
        // Starts empty, unlike the other boxes: the stored password is not filled in for the user.
        AddEdit(u"Verify the current password", CWString(), kCurrentPasswordId, true);
        AddEdit(u"Enter a new password", User().password, kPasswordId, true);
        AddEdit(u"Confirm new password", User().currentPassword, kConfirmId, true);
    }

    bool CanLeaveForward() override
    {
        // Held in locals until the check passes, so a refused page leaves the record as it was,
        // unlike the account and billing pages.
        const CWString strTyped = Text(kCurrentPasswordId);
        const CWString strNew = Text(kPasswordId);
        const CWString strConfirm = Text(kConfirmId);
        const CWString strEmail = Text(kEmailId);
        if (!Refuse(CheckUpdateLogonPage(strTyped, m_strKeptPassword, strNew, strConfirm, strEmail)))
            return false;
        User().emailAddress = strEmail;
        // The confirmation decides whether a new password is stored. The new-password box cannot
        // tell, since it starts out filled with the stored password. With an empty confirmation
        // just the e-mail address is taken over.
        if (strConfirm.IsNotEmpty()) {
            User().currentPassword = strNew;
            User().password = strNew;
            User().typedPassword = strTyped;
        }
        return true;
    }

private:
    // The password from before this page changed anything. CanLeaveForward() overwrites
    // User().password, so after going back and leaving again the typed current password still has
    // to be compared with this copy.
    CWString m_strKeptPassword;
};

class CVerifyLogonPage final : public CSummaryPage {
public:
    explicit CVerifyLogonPage(CUpdateLogonWizard& wizard)
        : CSummaryPage(wizard, u"Verify changes.", u"Please double check the information below."), m_logon(wizard)
    {
    }

protected:
    void FillRows() override
    {
        Heading(u"Account Information");
        Row(u"Email :", User().emailAddress);
        // Compares with the password at the wizard's start, so entering the old password again as
        // the new one reads "Will be Unchanged".
        Row(u"Password :",
            Translate(User().password != m_logon.startPassword ? u"Will be Changed" : u"Will be Unchanged"));
        Row(u"", Translate(u"To correct anything select back.  To update account press finish."));
    }

private:
    // The same object as m_wizard, kept under its own type to reach startPassword.
    CUpdateLogonWizard& m_logon;
};

// ---- Subscription

class CSubscriptionChoicePage final : public CAccountPage {
public:
    explicit CSubscriptionChoicePage(CChangeSubscriptionWizard& wizard)
        : CAccountPage(wizard, u"Update Subscription.", u"Please select a subscription."), m_subscription(wizard)
    {
    }

    void OnCreateChildren() override
    {
        const std::vector<MNSubscriptionOffer>& aOffers = m_subscription.offers;
        // If the current SKU is not among the offers, the first button is checked so that the
        // group does not start without a choice. With offers A and B and current SKU C, A starts
        // checked.
        bool bAnyCurrent = false;
        for (const MNSubscriptionOffer& offer : aOffers)
            bAnyCurrent = bAnyCurrent || offer.sku == m_subscription.currentSku;
        for (size_t i = 0; i < aOffers.size(); ++i) {
            const HWND hRadio = AddControl(u"Button", aOffers[i].name,
                                           WS_TABSTOP | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0),
                                           kFirstOfferId + static_cast<int>(i));
            SetChecked(hRadio, bAnyCurrent ? aOffers[i].sku == m_subscription.currentSku : i == 0);
            AddRow(hRadio, kAccountRowHeight);
        }
    }

    // Puts the choice into the wizard's chosenSku and leaves the record's subscriptionSku alone.
    // With no button checked, chosenSku keeps its value, which begins as the current SKU.
    bool CanLeaveForward() override
    {
        for (size_t i = 0; i < m_subscription.offers.size(); ++i)
            if (IsChecked(Control(kFirstOfferId + static_cast<int>(i))))
                m_subscription.chosenSku = m_subscription.offers[i].sku;
        return true;
    }

private:
    CChangeSubscriptionWizard& m_subscription;
};

class CVerifySubscriptionPage final : public CSummaryPage {
public:
    explicit CVerifySubscriptionPage(CChangeSubscriptionWizard& wizard)
        : CSummaryPage(wizard, u"Plese verify your subscription choice.", u"Press Finish to complete your transaction"),
          m_subscription(wizard)
    {
    }

protected:
    // Both outcomes add exactly two rows. The controls made on the first showing are reused, so an
    // extra row later would have no control and a missing one would leave its old text on screen.
    void FillRows() override
    {
        for (const MNSubscriptionOffer& offer : m_subscription.offers)
            if (offer.sku == m_subscription.chosenSku) {
                Row(u"", offer.name);
                Row(u"", GetOfferDescription(offer, Retailer()));
                return;
            }
        Heading(u"Unchanged");
        Row(u"", CWString());
    }

private:
    CChangeSubscriptionWizard& m_subscription;
};

} // namespace

MNSiteUser MakeNewSiteUser()
{
    MNSiteUser user;
    // Month, year and region must be spelled as in the billing page's lists, which are searched by
    // text. A value that is not listed shows as the first item.
    user.cardExpiryMonth = u"March";
    user.cardExpiryYear = u"2011";
    user.region = u"MN";
    user.country = u"USA";
    return user;
}

// excludeTrials is set before the body runs because CCreateAccountPage reads it in its constructor
// to pick the offers.
CCreateAccountWizard::CCreateAccountWizard(MNSiteUser* pUser, const MNRetailerInfo* pRetailer, bool bExcludeTrials)
    : CAccountWizard(pUser, pRetailer, Translate(u"Create Account Wizard"), VXSize(560, 450)),
      excludeTrials(bExcludeTrials)
{
    if (!user)
        return;
    AddPage(new CCreateAccountPage(*this), true);
    // The two flags run in opposite senses: false here means not updating, true on the verify page
    // means creating.
    AddPage(new CBillingInfoPage(*this, false), true);
    AddPage(new CVerifyBillingPage(*this, true), true);
}

CUpdateBillingWizard::CUpdateBillingWizard(MNSiteUser* pUser, const MNRetailerInfo* pRetailer)
    : CAccountWizard(pUser, pRetailer, Translate(u"Update Billing Wizard"), VXSize(560, 450))
{
    if (!user)
        return;
    // Cleared before the billing page is made, since that page fills its number and security code
    // boxes from the record.
    user->typedPassword.Empty();
    user->cardNumber.Empty();
    user->cardSecurityCode.Empty();
    AddPage(new CBillingInfoPage(*this, true), true);
    AddPage(new CVerifyBillingPage(*this, false), true);
}

CUpdateLogonWizard::CUpdateLogonWizard(MNSiteUser* pUser, const MNRetailerInfo* pRetailer)
    : CAccountWizard(pUser, pRetailer, Translate(u"Update Logon Wizard"), VXSize(500, 140))
{
    if (!user)
        return;
    // Must be taken before the logon page can overwrite user->password.
    startPassword = user->password;
    AddPage(new CUpdateLogonPage(*this), true);
    AddPage(new CVerifyLogonPage(*this), true);
}

CChangeSubscriptionWizard::CChangeSubscriptionWizard(MNSiteUser* pUser, const MNRetailerInfo* pRetailer,
                                                     bool bTrialMode)
    : CAccountWizard(pUser, pRetailer, Translate(u"Change Subscription Wizard"), VXSize(500, 400))
{
    if (!user)
        return;
    currentSku = user->subscriptionSku;
    chosenSku = currentSku;
    // Both pages read this vector through the wizard, and a radio button's id is a position in it.
    // Fill it before the pages are shown and do not reorder it while they exist.
    offers = GetOffersOfMode(*pRetailer, bTrialMode);
    AddPage(new CSubscriptionChoicePage(*this), true);
    AddPage(new CVerifySubscriptionPage(*this), true);
}
