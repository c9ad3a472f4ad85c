/*
 * Holds the decisions behind the account wizards' pages, free of any window code. The page checks
 * return the first refusal they meet as translated text, and the billing check builds on the card
 * helpers: expiry, type lookup and number test. Month names are the link between the list shown
 * and the card logic, since a name's position in the list gives its number. Nothing is kept
 * between calls apart from that fixed list; the current date is read afresh each time.
 */
#include "store/music/AccountWizardRules.h"

#include <algorithm>
#include <cstdlib>

#include "platform/base/Time.h"
#include "system/tools/Translation.h"

const std::vector<CWString>& GetCardExpiryMonths()
{
    // Built once on first use, which C++ makes thread-safe, and valid until the program ends, so
    // callers may keep the reference. The order matters: index + 1 is taken as the month number
    // elsewhere.
    static const std::vector<CWString> s_astrMonths = [] {
        std::vector<CWString> astrMonths;
        for (const char16_t* pszMonth : {u"January", u"February", u"March", u"April", u"May", u"June", u"July",
                                         u"August", u"September", u"October", u"November", u"December"})
            astrMonths.emplace_back(pszMonth);
        return astrMonths;
    }();
    return s_astrMonths;
}

std::vector<CWString> GetCardExpiryYears()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    std::vector<CWString> astrYears;
    // In 2024 this gives 2024 to 2036, thirteen texts in all.
    for (int i = 0; i < kCardExpiryYearCount; ++i)
        astrYears.push_back(CWString::FormatNew(u"%d", now.wYear + i));
    return astrYears;
}

void FormatCardExpiry(const MNSiteUser& user, CWString& strOut, bool bCompact)
{
    // Stays 1 when no name matches. "March" sits at index 2 and becomes 3, so with the year 2027
    // the result is "03/2027", or "032027" when compact.
    int nMonth = 1;
    const std::vector<CWString>& astrMonths = GetCardExpiryMonths();
    for (size_t i = 0; i < astrMonths.size(); ++i)
        if (user.cardExpiryMonth.CompareNoCase(astrMonths[i]) == 0)
            nMonth = static_cast<int>(i) + 1;
    strOut = CWString::FormatNew(u"%02d%s%s", nMonth, CWString(bCompact ? u"" : u"/"), user.cardExpiryYear);
}

bool IsValidCardNumber(const MNSiteUser& user, const std::vector<int>& anLengths,
                       const std::vector<CWString>& astrPrefixes)
{
    const CWString& strNumber = user.cardNumber;
    int nSum = 0;
    bool bDouble = false;
    // Walks from the last digit to the first and doubles every second one. For "18" the 8 counts
    // as is, the 1 becomes 2, and the sum 10 passes. A character that is no digit adds 0 but still
    // takes a place and flips bDouble.
    for (int i = strNumber.GetLength() - 1; i >= 0; --i) {
        int nDigit = strNumber[i] >= u'0' && strNumber[i] <= u'9' ? strNumber[i] - u'0' : 0;
        if (bDouble) {
            nDigit *= 2;
            // Subtracting 9 equals adding the two digits of the doubled value: 7 becomes 14, then
            // 5, which is 1 + 4.
            if (nDigit > 9)
                nDigit -= 9;
        }
        nSum += nDigit;
        bDouble = !bDouble;
    }
    // An empty number sums to 0 and passes this test; CheckBillingInfoPage refuses it before
    // calling here.
    if (nSum % 10 != 0)
        return false;
    // An empty list of lengths means no restriction, and the same holds for the prefixes below.
    if (!anLengths.empty() && std::find(anLengths.begin(), anLengths.end(), strNumber.GetLength()) == anLengths.end())
        return false;
    if (astrPrefixes.empty())
        return true;
    // One matching prefix is enough.
    return std::any_of(astrPrefixes.begin(), astrPrefixes.end(), [&](const CWString& strPrefix) {
        return strNumber.Left(strPrefix.GetLength()).CompareNoCase(strPrefix) == 0;
    });
}

std::vector<MNSubscriptionOffer> GetOffersOfMode(const MNRetailerInfo& retailer, bool bTrialMode)
{
    std::vector<MNSubscriptionOffer> aOffers;
    for (const MNSubscriptionOffer& offer : retailer.offers)
        if (offer.bTrial == bTrialMode)
            aOffers.push_back(offer);
    return aOffers;
}

std::vector<MNSubscriptionOffer> GetShownOffers(const MNRetailerInfo& retailer, bool bExcludeTrials)
{
    // Trials are looked for across all offers first, so the result is either all trials or all
    // regular offers, never a mix.
    const bool bHasTrials = std::any_of(retailer.offers.begin(), retailer.offers.end(),
                                        [](const MNSubscriptionOffer& offer) { return offer.bTrial; });
    return GetOffersOfMode(retailer, !bExcludeTrials && bHasTrials);
}

CWString GetOfferDescription(const MNSubscriptionOffer& offer, const MNRetailerInfo& retailer)
{
    CWString strPrice = offer.price;
    // The first offer whose SKU equals relatedSku supplies the price. A description "then {0} a
    // month" with a related price of "9.99" reads "then $9.99 a month".
    for (const MNSubscriptionOffer& other : retailer.offers)
        if (other.sku.CompareNoCase(offer.relatedSku) == 0) {
            strPrice = other.price;
            break;
        }
    CWString strText = offer.description;
    strText.Replace(u"{0}", (u"$" + strPrice).View());
    return strText;
}

bool HasCardExpired(const MNSiteUser& user)
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // Text that does not start with a number gives 0, which lies before any current year, so a
    // missing year counts as expired. The year must have four digits: "30" would be read as the
    // year 30.
    const int nYear = std::atoi(user.cardExpiryYear.ToUtf8().c_str());
    int nMonth = 1;
    const std::vector<CWString>& astrMonths = GetCardExpiryMonths();
    for (size_t i = 0; i < astrMonths.size(); ++i)
        if (user.cardExpiryMonth.CompareNoCase(astrMonths[i]) == 0)
            nMonth = static_cast<int>(i) + 1;
    // The card stays good through its whole expiry month: one for June 2025 passes in June, as 6 <
    // 6 is false, and fails from July on.
    return nYear < now.wYear || (nYear == now.wYear && nMonth < now.wMonth);
}

// The pointer leads into retailer.cardTypes, so it is valid only while the retailer lives and that
// list is unchanged.
const MNCreditCardType* FindCardType(const MNRetailerInfo& retailer, const CWString& strName)
{
    for (const MNCreditCardType& type : retailer.cardTypes)
        if (type.name == strName)
            return &type;
    return nullptr;
}

CWString CheckCreateAccountPage(const MNSiteUser& user)
{
    if (user.firstName.IsEmpty())
        return Translate(u"First name cannot be blank.");
    if (user.lastName.IsEmpty())
        return Translate(u"Last name cannot be blank.");
    if (user.emailAddress.IsEmpty())
        return Translate(u"Email cannot be blank.");
    // On this page currentPassword holds the repeated entry that the password is compared with.
    if (user.password.IsEmpty() || user.password != user.currentPassword)
        return Translate(u"Passwords have to match and cannot be blank.");
    return CWString();
}

CWString CheckBillingInfoPage(const MNSiteUser& user, bool bUpdateMode, const MNRetailerInfo& retailer)
{
    // Prepared up front because two refusals share it: an empty number and one that fails the
    // number test at the end.
    const CWString strCardMessage =
        bUpdateMode ? Translate(u"To prevent unauthorized changes,\nplease enter a valid credit card to update billing "
                                u"information.")
                    : Translate(u"Please enter a credit card number.");
    if (user.cardFirstName.IsEmpty() || user.cardLastName.IsEmpty())
        return Translate(u"Name cannot be blank.");
    if (user.cardNumber.IsEmpty())
        return strCardMessage;
    if (user.cardSecurityCode.IsEmpty())
        return Translate(u"Please enter a security code.");
    if (user.cardType.IsEmpty())
        return Translate(u"Please select a card type.");
    if (user.telephoneNumber.IsEmpty())
        return Translate(u"Telephone cannot be blank.");
    if (user.address1.IsEmpty() || user.city.IsEmpty() || user.region.IsEmpty() || user.postalCode.IsEmpty())
        return Translate(u"Address is incomplete.");
    // Comes after the blank checks, so a form with gaps is reported as incomplete before the card
    // itself is judged.
    if (HasCardExpired(user))
        return Translate(u"The card's expiration date has passed.");
    const MNCreditCardType* pType = FindCardType(retailer, user.cardType);
    // Stands in when the retailer does not list the chosen type, so the null from FindCardType is
    // never dereferenced. It is a named local because the call below takes its lists by reference.
    const MNCreditCardType none;
    if (!IsValidCardNumber(user, (pType ? *pType : none).anNumberLengths, (pType ? *pType : none).astrNumberPrefixes))
        return strCardMessage;
    return CWString();
}

CWString CheckUpdateLogonPage(const CWString& strTypedCurrent, const CWString& strKeptPassword,
                              const CWString& strNewPassword, const CWString& strConfirmation, const CWString& strEmail)
{
    // Tested first, so a wrong current password is reported before any problem with the new
    // password or the e-mail address.
    if (strTypedCurrent != strKeptPassword)
        return Translate(u"The current password is incorrect.");
    if (strConfirmation.IsNotEmpty() && strConfirmation != strNewPassword)
        return Translate(u"Passwords have to match and cannot be blank.\nLeave empty to keep the existing password.");
    if (strEmail.IsEmpty())
        return Translate(u"Email cannot be blank.");
    return CWString();
}
