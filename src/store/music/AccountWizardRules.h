#pragma once
// What the account wizards check and show, apart from their windows: the card expiry text,
// the card number test, the offers a sign-up shows with their prices, the years a card may
// expire in, and each page's refusal message (empty when the page may be left).
// Rulings:
// - The expiry years start at the current year and run twelve years on: a card that expired
//   is never offered, and cards issued today fit.
// - A card number that fails the Luhn rule, its type's lengths or its prefixes is refused
//   with the page's card message, so the wizard never hands such a card to the service; nor
//   one whose expiry month has passed.
// Thread: any.

#include <vector>

#include "core/WString.h"
#include "store/music/MNCommerce.h"

inline constexpr int kCardExpiryYearCount = 13;

// The names "January" to "December".
const std::vector<CWString>& GetCardExpiryMonths();
// The current year and the twelve after it, as four-digit texts.
std::vector<CWString> GetCardExpiryYears();
// "%02d%s%s": the expiry month's number (1 for a name not in the list, any case), the
// separator ("/", none when compact) and the expiry year.
void FormatCardExpiry(const MNSiteUser& user, CWString& strOut, bool bCompact);
// The Luhn rule over the record's card number (a character that is not a digit counts as 0),
// then the type's accepted lengths and prefixes when it lists any.
bool IsValidCardNumber(const MNSiteUser& user, const std::vector<int>& anLengths,
                       const std::vector<CWString>& astrPrefixes);

// Whether the card's expiry month lies before the current month.
bool HasCardExpired(const MNSiteUser& user);

// The offers the create-account page shows: regular ones when trials are excluded, else the
// trials when there are any, else the regular ones.
std::vector<MNSubscriptionOffer> GetShownOffers(const MNRetailerInfo& retailer, bool bExcludeTrials);
// The offers of the subscription change: the trial ones in trial mode, else the regular ones.
std::vector<MNSubscriptionOffer> GetOffersOfMode(const MNRetailerInfo& retailer, bool bTrialMode);
// The description with "{0}" replaced by "$" and the price of the related offer, or the
// offer's own when the related SKU is not offered.
CWString GetOfferDescription(const MNSubscriptionOffer& offer, const MNRetailerInfo& retailer);

// The card type of that name; null when the retailer has none.
const MNCreditCardType* FindCardType(const MNRetailerInfo& retailer, const CWString& strName);

// The pages' refusals, translated; empty when the page may be left.
CWString CheckCreateAccountPage(const MNSiteUser& user);
CWString CheckBillingInfoPage(const MNSiteUser& user, bool bUpdateMode, const MNRetailerInfo& retailer);
// The logon page: the typed current password against the one the page kept, then the new
// password and its confirmation, then the e-mail address.
CWString CheckUpdateLogonPage(const CWString& strTypedCurrent, const CWString& strKeptPassword,
                              const CWString& strNewPassword, const CWString& strConfirmation,
                              const CWString& strEmail);
