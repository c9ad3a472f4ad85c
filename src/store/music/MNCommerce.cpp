/*
 * Builds the line items of an order and converts a card's expiry between a month name with year
 * and a text that starts with a two-digit month. Both line builders take a fresh id from
 * MNNewLineItemId(), and both expiry functions share the month table.
 */
#include "store/music/MNCommerce.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/NumberText.h"
#include "platform/base/Guid.h"

namespace {

// Position plus one is the month's number, so the order matters.
constexpr std::array<const char16_t*, 12> kMonthNames = {u"January",   u"February", u"March",    u"April",
                                                         u"May",       u"June",     u"July",     u"August",
                                                         u"September", u"October",  u"November", u"December"};

} // namespace

CWString MNNewLineItemId()
{
    GUID guid{};
    // On failure the line item gets an empty id; the builders do not test for it.
    if (CoCreateGuid(&guid) != S_OK)
        return CWString();
    const CWString strText = GuidToText(ToSGuid(guid));
    // Drops the first and last characters of the GUID's text.
    return strText.Mid(1, strText.GetLength() - 2);
}

// Both prices start out the same. bAlbum picks the product type and the matching id together; the
// other id is ignored.
MNLineItem MakeStoreItemLine(const CWString& strName, const CWString& strAssetCode, const CWString& strPrice,
                             bool bAlbum, const CWString& strAlbumId, const CWString& strTrackId)
{
    MNLineItem line;
    line.lineItemId = MNNewLineItemId();
    line.assetCode = strAssetCode;
    line.name = strName;
    line.description = strName;
    line.productType = bAlbum ? u"Album" : u"Track";
    line.originalPrice = strPrice;
    line.discountedPrice = strPrice;
    line.productId = bAlbum ? strAlbumId : strTrackId;
    return line;
}

MNLineItem MakeSubscriptionLine(const MNSiteUser& user, const MNRetailerInfo& retailer)
{
    MNLineItem line;
    line.lineItemId = MNNewLineItemId();
    line.productType = u"Subscription";
    // The last offer with the user's SKU wins. If there is none, just the line id and product type
    // are filled.
    const MNSubscriptionOffer* pOffer = nullptr;
    for (const MNSubscriptionOffer& offer : retailer.offers)
        if (offer.sku == user.subscriptionSku)
            pOffer = &offer;
    if (pOffer) {
        line.name = pOffer->name;
        line.description = pOffer->description;
        line.originalPrice = pOffer->price;
        line.discountedPrice = pOffer->price;
        line.productId = pOffer->sku;
    }
    return line;
}

CWString MNFormatCardExpiry(const CWString& strMonthName, const CWString& strYear)
{
    // Stays 1 for a name that is not in the table, so an unknown month is written as "01".
    int nMonth = 1;
    for (size_t i = 0; i < kMonthNames.size(); ++i)
        if (strMonthName.CompareNoCase(kMonthNames[i]) == 0)
            nMonth = static_cast<int>(i) + 1;
    return CWString::FormatNew(u"%02d%s%s", nMonth, CWString(), strYear);
}

void MNParseCardExpiry(const CWString& strText, CWString& strMonthName, CWString& strYear)
{
    const int nMonth = std::atoi(strText.Left(2).ToUtf8().c_str());
    // The clamp keeps the index inside the table: "00" or text without digits gives January, "13"
    // gives December.
    strMonthName = kMonthNames[static_cast<size_t>(std::clamp(nMonth, 1, 12) - 1)];
    strYear = strText.Mid(2, 4);
}
