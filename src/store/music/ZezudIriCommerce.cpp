// The cart, purchase and order calls, and the account, user and retailer calls, all on the
// commerce relay (the retailer on the internal service) with the auth key's tickets.

#include <cstdlib>

#include "store/music/MNRequest.h"
#include "store/music/MNUserNotice.h"
#include "store/music/ZezudIriSoap.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"

namespace {

// The word "true" may stand anywhere in the text and in either case, so "True" and " true " both
// count. Empty text, "1" and "yes" give false.
bool IsTrueText(const CWString& strText)
{
    return strText.FindNoCase(u"true") >= 0;
}

// std::atoi takes the number the text starts with and ignores the rest, so "14 days" gives 14.
// Empty text, or text without a leading number, gives 0, which the callers store like a real
// value.
int LeadingInt(const CWString& strText)
{
    return std::atoi(strText.ToUtf8().c_str());
}

// An element is taken by the first expected name its local name begins with (case ignored).
bool NameBegins(const CWString& strName, const char16_t* pszExpected)
{
    // A prefix test also takes longer names: "Name" would take "NameSuffix". In the if-chains
    // below the first match wins, so a new short name must stand after any longer name that begins
    // with it.
    return strName.StartsWith(pszExpected, ECase::Insensitive);
}

// Calls fn with each child of the current element (entered and left) and its local name.
template <typename FVisit>
void ForEachChildOf(CXmlDocument& document, FVisit&& fnVisit)
{
    if (!document.EnterElement())
        return;
    // The rewind makes the walk start with the first child, wherever the cursor stood after
    // entering.
    document.RewindLevel();
    CWString strName;
    // While fnVisit runs, the cursor stands on the child itself, so the callback can read it with
    // GetData or call ForEachChildOf again to go one level deeper. A callback that enters a level
    // must leave it too, or the next FindElement would search at the wrong depth.
    while (document.FindElement()) {
        SoapGetLocalName(document, strName);
        fnVisit(strName);
    }
    document.LeaveElement();
}

} // namespace

// Without a user notice the call does nothing, so the commerce calls also work where nobody can be
// shown a message.
void VXZezudIriSoap::Notify(const CWString& strText) const
{
    if (m_pUserNotice)
        m_pUserNotice->ShowInformation(strText);
}

// Starts the body shared by the cart, order and account calls: the method element with a finished
// authKey block in it. The tickets are those of the session at this moment, so a request built
// before a login or a new key keeps the old ones.
CMNRequest VXZezudIriSoap::CartRequest(const CWString& strMethod, bool bAlwaysTickets)
{
    const MNSessionInfo session = GetSessionInfo();
    CMNRequest request = CommerceRequest(strMethod);
    request.Enter(u"tns:authKey");
    // With an anonymous ticket alone and the flag off, RegisteredTicket is left out; with the flag
    // on it is sent as an empty element. The account calls and GetOrder pass true.
    if (bAlwaysTickets || session.registeredTicket.IsNotEmpty())
        request.Add(u"tns:RegisteredTicket", session.registeredTicket);
    if (bAlwaysTickets || session.anonymousTicket.IsNotEmpty())
        request.Add(u"tns:AnonymousTicket", session.anonymousTicket);
    // This Leave closes authKey and not the method element, so what a caller adds next becomes a
    // sibling of authKey.
    request.Add(u"tns:RetailerId", m_config.m_strRetailerId).Leave();
    return request;
}

// Turns each result of PostRequest other than 1 into 0, so callers may test for 1 or for non-zero
// alike. The response stays useful after a failure: UpdateUser and CreateMNUser read the fault
// from its raw text. pszScope names the calling method in the log.
int VXZezudIriSoap::PostCommerce(const CMNRequest& request, CSoapMessage& response, const char16_t* pszScope)
{
    CLogScope scope(eLogStore, pszScope);
    if (PostRequest(request, GetServiceUrl(MNServiceKind::Commerce), response, ESoapCredentials::Carried) != 1) {
        // Cart and account answers may hold tickets or card data: their size alone is logged.
        scope.Log(u"failed, response=(%d characters withheld)", response.GetRawText().GetLength());
        return 0;
    }
    scope.Log(u"success");
    return 1;
}

// PurchaseSubscription calls this before it adds its line, so that lines left over from an
// abandoned purchase are not bought along with the new one.
int VXZezudIriSoap::EmptyCart()
{
    CSoapMessage response;
    return PostCommerce(CartRequest(u"tns:DeleteShoppingCart"), response, u"VXZezudIriSoap::EmptyCart");
}

// Adds one line to whatever the default cart already holds, so the calls belong in the order
// EmptyCart, AddItemToCart, PriceCart, PurchaseCart. GetOrder later looks for the same lineItemId,
// so a caller that confirms an order must keep the MNLineItem it added.
int VXZezudIriSoap::AddItemToCart(const MNLineItem& line)
{
    CMNRequest request = CartRequest(u"tns:AddItemsToDefaultCart");
    request.Enter(u"tns:cartItems")
        .Enter(u"tns:LineItem")
        .Add(u"tns:LineItemId", line.lineItemId)
        .Add(u"tns:AssetCode", line.assetCode)
        .Add(u"tns:Name", line.name)
        .Add(u"tns:Description", line.description)
        .Add(u"tns:ProductType", line.productType)
        .Add(u"tns:OriginalPrice", line.originalPrice)
        .Add(u"tns:DiscountedPrice", line.originalPrice)
        .Add(u"tns:ProductId", line.productId)
        .Leave()
        .Leave();
    CSoapMessage response;
    return PostCommerce(request, response, u"VXZezudIriSoap::AddItemToCart");
}

// Has the service price the default cart. The answer is not read for amounts; only its success
// counts, and PurchaseSubscription buys nothing when it fails.
int VXZezudIriSoap::PriceCart()
{
    CSoapMessage response;
    return PostCommerce(CartRequest(u"tns:PriceDefaultCart"), response, u"VXZezudIriSoap::PriceCart");
}

// A failed call and an answer that cannot be entered both give empty text, so one test covers the
// two. ECommTier2::Purchase hands the token to the partner's checkout page.
CWString VXZezudIriSoap::GetDefaultCartToken()
{
    CSoapMessage response;
    if (PostCommerce(CartRequest(u"tns:GetDefaultCartToken"), response, u"VXZezudIriSoap::GetDefaultCartToken") != 1)
        return CWString();
    CXmlDocument& document = response.Document();
    return document.EnterElement() ? MNChildText(document, u"GetDefaultCartTokenResult") : CWString();
}

// Buys what the default cart holds. The caller's order id is emptied first, so a failed purchase
// cannot leave an older id in it. pOrderId may be null when the id is not needed.
int VXZezudIriSoap::PurchaseCart(CWString* pOrderId)
{
    if (pOrderId)
        pOrderId->Empty();
    CSoapMessage response;
    if (PostCommerce(CartRequest(u"tns:PurchaseDefaultCart"), response, u"VXZezudIriSoap::PurchaseCart") != 1) {
        Notify(u"fail");
        return 0;
    }
    // The order id is the buyer's reference should the bought file not come.
    CXmlDocument& document = response.Document();
    // The id may stand directly in the response or one level deeper, in PurchaseDefaultCartResult.
    // MNHasChild leaves the cursor on the child it finds, which is why the EnterElement after it
    // goes into that result.
    if (pOrderId && document.EnterElement()) {
        if (MNHasChild(document, u"PurchaseDefaultCartResult"))
            (void)document.EnterElement();
        *pOrderId = MNChildText(document, u"OrderId");
    }
    // A missing order id does not turn the result into 0: the service has taken the purchase by
    // now, and a reported failure could lead to buying twice.
    return 1;
}

// Buys a cart that the service keeps under a name, such as the one ChangeSubscription hands back
// in strCartName. Nothing is emptied, added or priced here first.
int VXZezudIriSoap::PurchaseNamedCart(const CWString& strCartName)
{
    CMNRequest request = CartRequest(u"tns:PurchaseNamedCart");
    request.Add(u"tns:cartName", strCartName);
    CSoapMessage response;
    if (PostCommerce(request, response, u"VXZezudIriSoap::PurchaseNamedCart") == 1)
        return 1;
    Notify(u"fail");
    return 0;
}

// Confirms that an order holds the given line, comparing the ids without regard to case. A failed
// call, an order without items and an order with other lines all give 0.
int VXZezudIriSoap::GetOrder(const CWString& strOrderId, const CWString& strLineItemId)
{
    CMNRequest request = CartRequest(u"tns:GetOrder", true);
    request.Add(u"tns:orderId", strOrderId);
    CSoapMessage response;
    // The empty id is tested before the post, so no order is requested for a line that could never
    // match.
    if (strLineItemId.IsEmpty() || PostCommerce(request, response, u"VXZezudIriSoap::GetOrder") != 1)
        return 0;
    // Any order's first line would do for the service; only an order holding our line is ours.
    CXmlDocument& document = response.Document();
    if (!document.EnterElement() || !MNEnterPath(document, {u"GetOrderResult", u"Items"}))
        return 0;
    document.RewindLevel();
    while (MNNextChild(document, u"LineItem")) {
        if (!document.EnterElement())
            break;
        // The id is copied before LeaveElement, and the level is left before the comparison, so
        // that MNNextChild goes on among the items and not inside one.
        const CWString strId = MNChildText(document, u"LineItemId");
        document.LeaveElement();
        if (strId.IsNotEmpty() && strId.CompareNoCase(strLineItemId.View()) == 0)
            return 1;
    }
    return 0;
}

// Buys a subscription through the default cart. The && chain stops at the first step that fails,
// so nothing is bought unless the line was added and the cart priced. The session must hold the
// buyer's tickets by then; CreateAccountAndSubscribe calls GetAuthKey first for that.
int VXZezudIriSoap::PurchaseSubscription(const MNRetailerInfo& retailer, const MNSiteUser* pUser)
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::PurchaseSubscription");
    if (!pUser)
        return 0;
    const MNLineItem line = MakeSubscriptionLine(*pUser, retailer);
    (void)EmptyCart();
    return AddItemToCart(line) && PriceCart() && PurchaseCart() ? 1 : 0;
}

// Reads the retailer with its card types and subscription offers. The answer is gathered in a
// local object and assigned to m_retailer at the end, so a failed call leaves the earlier data in
// place. A result of 1 says that the service answered, not that each field was present.
int VXZezudIriSoap::GetRetailer()
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::GetRetailer");
    CMNRequest request(u"tns:GetRetailer", m_config.m_strInternalCommerceNamespace);
    request.Add(u"tns:retailerId", m_config.m_strRetailerId);
    CSoapMessage response;
    if (PostRequest(request, m_config.m_strInternalCommerceService, response, ESoapCredentials::None) != 1) {
        // Unlike the answers in PostCommerce this one is logged as text, cut to 2000 characters;
        // the request carried no tickets and no user data.
        scope.Log(u"failed, response=%s", response.GetRawText().Left(2000));
        Notify(Translate(u"Failed"));
        return 0;
    }
    MNRetailerInfo retailer;
    CXmlDocument& document = response.Document();
    if (document.EnterElement() && MNHasChild(document, u"GetRetailerResult")) {
        // An element fills at most one field, and an unknown one is passed over. The nested walks
        // follow the nesting of the XML: list, entry, field, and one level more for the card
        // number lengths and prefixes.
        ForEachChildOf(document, [&](const CWString& strName) {
            if (NameBegins(strName, u"RetailerId"))
                retailer.retailerId = document.GetData();
            else if (NameBegins(strName, u"Name"))
                retailer.name = document.GetData();
            else if (NameBegins(strName, u"VanityName"))
                retailer.vanityName = document.GetData();
            else if (NameBegins(strName, u"Description"))
                retailer.description = document.GetData();
            else if (NameBegins(strName, u"BillingCurrency"))
                retailer.billingCurrency = document.GetData();
            else if (NameBegins(strName, u"BillingCountry"))
                retailer.billingCountry = document.GetData();
            else if (NameBegins(strName, u"SubscriptionGracePeriodDays"))
                retailer.nGracePeriodDays = LeadingInt(document.GetData());
            else if (NameBegins(strName, u"SubscriptionTrialDays"))
                retailer.nTrialDays = LeadingInt(document.GetData());
            else if (NameBegins(strName, u"IsAmgEnabled"))
                retailer.bAmgEnabled = IsTrueText(document.GetData());
            else if (NameBegins(strName, u"IsLivePayment"))
                retailer.bLivePayment = IsTrueText(document.GetData());
            else if (NameBegins(strName, u"IsMicroPayment"))
                retailer.bMicroPayment = IsTrueText(document.GetData());
            else if (NameBegins(strName, u"SupportedCreditCards"))
                ForEachChildOf(document, [&](const CWString& strCard) {
                    // Other children of the list are turned away before emplace_back, so they
                    // leave no empty card type behind.
                    if (!NameBegins(strCard, u"CreditCardTypeInfo"))
                        return;
                    // card refers into the vector and holds only while nothing else is added to
                    // cardTypes; a second emplace_back could move the elements. The walk over this
                    // card's fields ends before the next one is added.
                    MNCreditCardType& card = retailer.cardTypes.emplace_back();
                    ForEachChildOf(document, [&](const CWString& strField) {
                        if (NameBegins(strField, u"Id"))
                            card.id = document.GetData();
                        else if (NameBegins(strField, u"Name"))
                            card.name = document.GetData();
                        else if (NameBegins(strField, u"CardNumberLengths"))
                            ForEachChildOf(document, [&](const CWString& strItem) {
                                // Each length is an int element of its own: children holding 15
                                // and 16 give the lengths 15 and 16 in that order.
                                if (NameBegins(strItem, u"int"))
                                    card.anNumberLengths.push_back(LeadingInt(document.GetData()));
                            });
                        else if (NameBegins(strField, u"CardNumberPrefixes"))
                            ForEachChildOf(document, [&](const CWString& strItem) {
                                // Prefixes stay text, so a leading zero survives: "0604" does not
                                // become 604.
                                if (NameBegins(strItem, u"string"))
                                    card.astrNumberPrefixes.push_back(document.GetData());
                            });
                    });
                });
            else if (NameBegins(strName, u"Subscriptions"))
                ForEachChildOf(document, [&](const CWString& strOffer) {
                    if (!NameBegins(strOffer, u"Subscription"))
                        return;
                    // As with the card types, no offer may be added while this reference is in
                    // use.
                    MNSubscriptionOffer& offer = retailer.offers.emplace_back();
                    ForEachChildOf(document, [&](const CWString& strField) {
                        // Sku and RelatedSku do not clash under the prefix test, because
                        // "RelatedSku" does not begin with "Sku".
                        if (NameBegins(strField, u"Sku"))
                            offer.sku = document.GetData();
                        else if (NameBegins(strField, u"RelatedSku"))
                            offer.relatedSku = document.GetData();
                        else if (NameBegins(strField, u"Name"))
                            offer.name = document.GetData();
                        else if (NameBegins(strField, u"Description"))
                            offer.description = document.GetData();
                        else if (NameBegins(strField, u"Price"))
                            offer.price = document.GetData();
                        else if (NameBegins(strField, u"IsTrial"))
                            offer.bTrial = IsTrueText(document.GetData());
                    });
                });
        });
    }
    // The assignment replaces the lists as well, so repeated calls do not pile up card types or
    // offers.
    m_retailer = retailer;
    return 1;
}

// Fills the caller's user from the account. Fields that the answer does not mention mostly keep
// the caller's values, so the object should be a fresh one. Without a login, or with a null
// pointer, nothing is sent and the result is 0.
int VXZezudIriSoap::GetSiteUser(MNSiteUser* pUser)
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::GetSiteUser");
    if (!pUser || !IsLoggedIn())
        return 0;
    CSoapMessage response;
    // The answer holds the card and the password: never logged.
    if (PostCommerce(CartRequest(u"tns:GetUser", true), response, u"VXZezudIriSoap::GetSiteUser") != 1)
        return 0;
    MNSiteUser& user = *pUser;
    CXmlDocument& document = response.Document();
    if (document.EnterElement() && MNHasChild(document, u"GetUserResult")) {
        ForEachChildOf(document, [&](const CWString& strName) {
            // The text is read before the name is compared. For BillingAddress and Card it goes
            // unused, and the inner walks read their fields one by one.
            const CWString strText = document.GetData();
            if (NameBegins(strName, u"Preferences"))
                user.preferences = strText;
            else if (NameBegins(strName, u"FirstName"))
                user.firstName = strText;
            else if (NameBegins(strName, u"LastName"))
                user.lastName = strText;
            else if (NameBegins(strName, u"EmailAddress"))
                user.emailAddress = strText;
            else if (NameBegins(strName, u"Password"))
                user.password = strText;
            else if (NameBegins(strName, u"SubscriptionSku"))
                user.subscriptionSku = strText;
            else if (NameBegins(strName, u"LogonName"))
                user.logonName = strText;
            else if (NameBegins(strName, u"CancelReason"))
                user.cancelReason = strText;
            else if (NameBegins(strName, u"CancelDate"))
                user.cancelDate = strText;
            else if (NameBegins(strName, u"Status"))
                user.status = strText;
            else if (NameBegins(strName, u"NextSubscriptionSku"))
                user.nextSubscriptionSku = strText;
            else if (NameBegins(strName, u"OriginalSubscriptionDate"))
                user.originalSubscriptionDate = strText;
            else if (NameBegins(strName, u"BillingCycleDate"))
                user.billingCycleDate = strText;
            else if (NameBegins(strName, u"SubscriptionExpiryDate"))
                user.subscriptionExpiryDate = strText;
            else if (NameBegins(strName, u"BillingAddress"))
                ForEachChildOf(document, [&](const CWString& strField) {
                    const CWString strValue = document.GetData();
                    if (NameBegins(strField, u"Address1"))
                        user.address1 = strValue;
                    else if (NameBegins(strField, u"City"))
                        user.city = strValue;
                    else if (NameBegins(strField, u"Region"))
                        user.region = strValue;
                    else if (NameBegins(strField, u"PostalCode"))
                        user.postalCode = strValue;
                    else if (NameBegins(strField, u"TelephoneNumber"))
                        user.telephoneNumber = strValue;
                    else if (NameBegins(strField, u"Country"))
                        user.country = strValue;
                    else if (NameBegins(strField, u"TelephoneExtension"))
                        user.telephoneExtension = strValue;
                });
            else if (NameBegins(strName, u"Card"))
                ForEachChildOf(document, [&](const CWString& strField) {
                    const CWString strValue = document.GetData();
                    // FirstName and LastName also occur one level up, for the user. This separate
                    // chain keeps the card holder's names from overwriting them.
                    if (NameBegins(strField, u"FirstName"))
                        user.cardFirstName = strValue;
                    else if (NameBegins(strField, u"LastName"))
                        user.cardLastName = strValue;
                    else if (NameBegins(strField, u"Type"))
                        user.cardType = strValue;
                    else if (NameBegins(strField, u"LastFourDigits"))
                        user.cardLastFourDigits = strValue;
                    else if (NameBegins(strField, u"CardNumber"))
                        user.cardNumber = strValue;
                    else if (NameBegins(strField, u"CVV"))
                        user.cardSecurityCode = strValue;
                    else if (NameBegins(strField, u"ExpirationDate"))
                        MNParseCardExpiry(strValue, user.cardExpiryMonth, user.cardExpiryYear);
                    else if (NameBegins(strField, u"IsLivePayment"))
                        user.cardLivePayment = strValue;
                });
        });
    }
    // These three lines must follow the walk, because they replace what it stored. The password
    // becomes the session's own, and the empty card number tells AddUser later that no new card
    // was entered.
    user.password = GetSessionInfo().password;
    user.currentPassword = CWString();
    user.cardNumber = CWString();
    return 1;
}

// Appends the user block for CreateUser and UpdateUser. A new account gets address and card
// whatever the two flags say; an update sends them only on request. The email address doubles as
// the logon name, so an update with a new address also changes the name the user logs in with.
void VXZezudIriSoap::AddUser(CMNRequest& request, const MNSiteUser& user, bool bCreate, bool bSendCard,
                             bool bSendBillingAddress) const
{
    // Status follows a rule: an update repeats the status the service gave, while a new account,
    // or a user without a status, goes out as Active.
    request.Enter(u"tns:user")
        .Add(u"tns:LogonName", user.emailAddress)
        .Add(u"tns:RetailerId", m_config.m_strRetailerId)
        .Add(u"tns:FirstName", user.firstName)
        .Add(u"tns:LastName", user.lastName)
        .Add(u"tns:EmailAddress", user.emailAddress)
        .Add(u"tns:Preferences", user.preferences)
        .Add(u"tns:Status", bCreate || user.status.IsEmpty() ? CWString(u"Active") : user.status);
    if (bCreate || bSendBillingAddress) {
        request.Enter(u"tns:BillingAddress")
            .Add(u"tns:Address1", user.address1)
            .Add(u"tns:Address2", CWString())
            .Add(u"tns:City", user.city)
            .Add(u"tns:Region", user.region)
            .Add(u"tns:PostalCode", user.postalCode)
            .Add(u"tns:Country", user.country)
            .Add(u"tns:TelephoneNumber", user.telephoneNumber)
            .Add(u"tns:TelephoneExtension", user.telephoneExtension)
            .Leave();
    }
    // GetSiteUser empties cardNumber, so an update in which no number was entered sends no Card
    // block, even with bSendCard set. Otherwise the service would receive a card with a blank
    // number.
    if (bCreate || (bSendCard && user.cardNumber.IsNotEmpty())) {
        request.Enter(u"tns:Card")
            .Add(u"tns:FirstName", user.cardFirstName)
            .Add(u"tns:LastName", user.cardLastName)
            .Add(u"tns:Type", user.cardType)
            .Add(u"tns:ExpirationDate", MNFormatCardExpiry(user.cardExpiryMonth, user.cardExpiryYear))
            .Add(u"tns:CardNumber", user.cardNumber)
            .Add(u"tns:CVV", user.cardSecurityCode)
            .Leave();
    }
    // The password goes out with each update, also one of billing data alone, so the user object
    // must hold the valid one; GetSiteUser sees to that.
    request.Add(u"tns:Password", user.password).Add(u"tns:SubscriptionSku", user.subscriptionSku).Leave();
}

namespace {

// The fault's "Detail" / "Message" and "Detail" / "Code", names compared without prefixes.
CXmlElementView FindByLocalName(CXmlElementView element, std::u16string_view svName)
{
    // The search goes depth first: each child is tested, then searched itself, before its next
    // sibling. If a first child A holds a Code and a second child is a Code, the one inside A is
    // returned. The start element itself is not tested.
    for (CXmlElementView child = element.FirstChild(); child; child = child.NextSibling()) {
        CWString strPrefix;
        CWString strLocal;
        SoapStripPrefix(child.GetName(), strPrefix, strLocal);
        // The prefix drops out but case counts: "soap:Detail" matches "Detail", while "detail"
        // does not.
        if (strLocal.View() == svName)
            return child;
        if (CXmlElementView found = FindByLocalName(child, svName))
            return found;
    }
    return CXmlElementView();
}

// Reads the service's own error text by parsing the raw response again into a separate document.
// Text that is not XML, or has no Detail, leaves both outputs as they were, so callers pass in
// empty strings and test them afterwards.
void ReadFaultDetail(const CSoapMessage& response, CWString& strMessage, CWString& strCode)
{
    CXmlDocument fault;
    if (!fault.ParseUtf8(response.GetRawText().ToUtf8()))
        return;
    // Message and Code are looked up inside Detail alone, so elements of the same name elsewhere
    // in the fault are not taken.
    const CXmlElementView detail = FindByLocalName(fault.GetRootView(), u"Detail");
    if (!detail)
        return;
    if (const CXmlElementView message = FindByLocalName(detail, u"Message"))
        strMessage = message.GetData();
    if (const CXmlElementView code = FindByLocalName(detail, u"Code"))
        strCode = code.GetData();
}

} // namespace

// Sends changed account data and explains a refusal in strError. That text is written only after a
// failed post; success and a null pUser leave it untouched.
int VXZezudIriSoap::UpdateUser(const MNSiteUser* pUser, bool bSendCard, bool bSendBillingAddress, CWString& strError)
{
    if (!pUser)
        return 0;
    CMNRequest request = CartRequest(u"tns:UpdateUser", true);
    AddUser(request, *pUser, false, bSendCard, bSendBillingAddress);
    CSoapMessage response;
    if (PostCommerce(request, response, u"VXZezudIriSoap::UpdateUser") == 1)
        return 1;
    CWString strMessage;
    CWString strCode;
    ReadFaultDetail(response, strMessage, strCode);
    // The message "Card declined" with the code 12 gives two lines, the second being "12". A code
    // alone gets its own lead text, so a failed post does not leave strError without an
    // explanation.
    if (strMessage.IsNotEmpty())
        strError = CWString::FormatNew(u"%s\n%s", strMessage, strCode);
    else if (strCode.IsNotEmpty())
        strError = CWString::FormatNew(u"Error creating account.\nErroc Code = %s", strCode);
    else
        strError = u"Unknown Error";
    return 0;
}

int VXZezudIriSoap::CreateMNUser(const MNSiteUser* pUser, CWString& strError)
{
    if (!pUser) {
        strError = Translate(u"Site user error creating account.");
        return 0;
    }
    // The ticket must be fetched before CartRequest, which copies the tickets into the request as
    // it is built. A new user has no registered ticket yet, so the anonymous one stands in
    // authKey.
    if (GetSessionInfo().anonymousTicket.IsEmpty())
        GetAnonymousAuthKey();
    CMNRequest request = CartRequest(u"tns:CreateUser", true);
    AddUser(request, *pUser, true, true, true);
    CSoapMessage response;
    if (PostCommerce(request, response, u"VXZezudIriSoap::CreateMNUser") == 1)
        return 1;
    CWString strMessage;
    CWString strCode;
    ReadFaultDetail(response, strMessage, strCode);
    // The service's message must stay at the front: ECommZezudIri::SignUp compares the beginning
    // of this text with known messages to tell whether the account exists.
    strError = (strMessage.IsNotEmpty() ? strMessage : Translate(u"Error creating account.")) + u"\n" + strCode;
    return 0;
}

// Asks for another offer and hands back the cart and the amounts the service names. Buying that
// cart is a second step, which the caller takes with PurchaseNamedCart. Needs a login and a
// non-empty sku.
int VXZezudIriSoap::ChangeSubscription(const CWString& strNewSku, CWString& strCartName, CWString& strTotal,
                                       CWString& strSubTotal, CWString& strTax)
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::ChangeSubscription");
    if (strNewSku.IsEmpty() || !IsLoggedIn())
        return 0;
    CMNRequest request = CartRequest(u"tns:ChangeSubscription", true);
    request.Add(u"tns:newSku", strNewSku);
    CSoapMessage response;
    // The answer may carry the account's card data: PostCommerce logs its size only.
    if (PostCommerce(request, response, u"VXZezudIriSoap::ChangeSubscription") != 1)
        return 0;
    CXmlDocument& document = response.Document();
    if (document.EnterElement() && MNEnterPath(document, {u"ChangeSubscriptionResult"})) {
        // A field missing from the answer leaves the caller's string alone, so callers should pass
        // empty ones. MNHasChild puts the cursor on the child, and GetData then reads it.
        const auto take = [&](const char16_t* pszName, CWString& strValue) {
            if (MNHasChild(document, pszName))
                strValue = document.GetData();
        };
        take(u"CartName", strCartName);
        take(u"Tax", strTax);
        take(u"SubTotal", strSubTotal);
        take(u"Total", strTotal);
    }
    return 1;
}
