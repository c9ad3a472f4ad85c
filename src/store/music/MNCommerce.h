#pragma once
// The records the music service's commerce and account calls exchange: a cart line, the
// retailer's offer (subscriptions, accepted cards) and the site user.
// Thread: the owner's.

#include <vector>

#include "core/WString.h"

struct MNLineItem {
    CWString lineItemId; // a new GUID without braces
    CWString assetCode;
    CWString name;
    CWString description;
    CWString productType; // "Track", "Album" or "Subscription"
    CWString originalPrice;
    CWString discountedPrice; // always the original price
    CWString productId;
};

struct MNCreditCardType {
    CWString id;
    CWString name;
    std::vector<int> anNumberLengths;
    std::vector<CWString> astrNumberPrefixes;
};

struct MNSubscriptionOffer {
    CWString sku;
    CWString relatedSku;
    CWString name;
    CWString description;
    CWString price;
    bool bTrial = false;
};

struct MNRetailerInfo {
    CWString retailerId;
    CWString name;
    CWString vanityName;
    CWString description;
    CWString billingCurrency;
    CWString billingCountry;
    int nGracePeriodDays = 0;
    int nTrialDays = 0;
    bool bAmgEnabled = false;
    bool bLivePayment = true;
    bool bMicroPayment = true;
    std::vector<MNCreditCardType> cardTypes;
    std::vector<MNSubscriptionOffer> offers;

    void Clear() { *this = MNRetailerInfo(); }
};

struct MNSiteUser {
    CWString preferences;
    int nNumber = 0;
    CWString firstName;
    CWString lastName;
    CWString emailAddress;
    CWString typedPassword;
    CWString currentPassword;
    CWString password;
    CWString subscriptionSku;
    CWString cardFirstName;
    CWString cardLastName;
    CWString cardType;
    CWString cardLastFourDigits;
    CWString cardNumber;
    CWString cardSecurityCode;
    CWString cardExpiryMonth; // a month name, "January" to "December"
    CWString cardExpiryYear;  // four digits
    CWString address1;
    CWString address2;
    CWString city;
    CWString region;
    CWString postalCode;
    CWString telephoneNumber;
    CWString logonName;
    CWString cancelReason;
    CWString cancelDate;
    CWString status;
    CWString country;
    CWString telephoneExtension;
    CWString nextSubscriptionSku;
    CWString originalSubscriptionDate;
    CWString billingCycleDate;
    CWString subscriptionExpiryDate;
    CWString cardLivePayment;
};

// A new line id: a random GUID's text without its braces.
CWString MNNewLineItemId();
// The line for a store item: the record's name, the asset's code and price; the album's id for
// an album asset, else the track's.
MNLineItem MakeStoreItemLine(const CWString& strName, const CWString& strAssetCode, const CWString& strPrice,
                             bool bAlbum, const CWString& strAlbumId, const CWString& strTrackId);
// The line for the user's subscription from the retailer's offer of that SKU (the last match);
// without a matching offer only its id and type are filled, and the service prices the cart.
MNLineItem MakeSubscriptionLine(const MNSiteUser& user, const MNRetailerInfo& retailer);

// "ExpirationDate": two-digit month then the four-digit year ("032011"); a name not in the
// list sends 01.
CWString MNFormatCardExpiry(const CWString& strMonthName, const CWString& strYear);
// Reads it back: month 00 or below gives January, above 12 December.
void MNParseCardExpiry(const CWString& strText, CWString& strMonthName, CWString& strYear);
