/*
 * Answers SOAP requests by the last part of their SOAPAction header alone, whatever path they came
 * to: first through a handler the test set, then with its canned body, then through Make, which
 * plays the services from the members. State flows from call to call: a password gives a ticket,
 * the ticket a token and the token a session, while cart items have to be priced before they
 * become an order. Setters and getters of that state take the lock of the answering threads.
 * Media, pages and pictures are registered with m_server directly.
 */
#pragma once
// A stateful fake of the music service on the loopback server: the configuration service, the
// commerce relay (auth keys, tokens, partner login, the default cart and its orders) and the fulfilment service (login,
// logout, account). It knows a few users, hands out tickets and sessions, and keeps every request with its SOAP action
// so tests can check what was sent and in which order. Thread: the server answers on its own threads; everything here
// is behind one lock.

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "support/HttpTestServer.h"

// Tickets, tokens and sessions are named by a fixed pattern, so a test can foretell them: user ann
// gets ticket R-ann, then token T-ann, and the first login gives session S-1 with key K-1.
// Requests have to use the tns: prefix, since the fields are looked up by that literal name.
class CFakeZezudIriService {
public:
    struct SCall {
        std::string strAction; // the method, without namespace
        std::string strBody;
    };

    CFakeZezudIriService()
    {
        m_server.SetHandler([this](const CHttpTestServer::SRequest& request, std::string& strBody) {
            return Answer(request, strBody);
        });
        // GetServiceConfiguration gives these addresses out. They differ by path only; Answer does
        // not look at the path, so a method works the same at each of them.
        for (const char* szService : {"Commerce", "Discovery", "Fulfillment", "EcommerceB2B"})
            m_locations[szService] = m_server.Url(std::string("/") + szService + ".asmx");
    }

    std::string Url(const std::string& strPath) const { return m_server.Url(strPath); }
    std::string ConfigurationUrl() const { return m_server.Url("/Configuration.asmx"); }
    std::string RelayUrl() const { return m_server.Url("/cgi-bin/VXCommerce/SOAP.cgi"); }

    void AddUser(const std::string& strName, const std::string& strPassword)
    {
        const std::lock_guard lock(m_lock);
        m_users[strName] = strPassword;
    }
    // The configuration service's answer for a service name; empty: a fault.
    void SetLocation(const std::string& strService, const std::string& strUrl)
    {
        const std::lock_guard lock(m_lock);
        m_locations[strService] = strUrl;
    }
    // The children of the Login answer's result, replacing the made-up session.
    void SetLoginResult(const std::string& strChildren)
    {
        const std::lock_guard lock(m_lock);
        // Raw XML, so the caller escapes it. While it is not empty, the made-up Login skips the
        // token check and opens no session; an empty string brings the session back.
        m_strLoginResult = strChildren;
    }
    void SetPartnerResult(const std::string& strChildren)
    {
        const std::lock_guard lock(m_lock);
        m_strPartnerResult = strChildren;
    }
    void SetAnonymousTicket(const std::string& strTicket)
    {
        const std::lock_guard lock(m_lock);
        // Empty leaves the AnonymousTicket element out of the answers altogether.
        m_strAnonymousTicket = strTicket;
    }
    void SetAccountInfo(const std::string& strOut)
    {
        const std::lock_guard lock(m_lock);
        m_strAccountOut = strOut;
    }
    // A fulfilment token that another service (the maker's account service) issued for the user.
    void AcceptToken(const std::string& strToken, const std::string& strUser)
    {
        const std::lock_guard lock(m_lock);
        // The same map that GetFulfillmentAuthenticationTokenByAuthKey fills, so Login takes the
        // token without a ticket, and the user need not be known here.
        m_tokens[strToken] = strUser;
    }
    // The file that the media location of the track and asset code leads to.
    void AddMedia(const std::string& strTrack, const std::string& strAssetCode, const std::string& strBytes)
    {
        // GetMediaLocation builds the same path, so both have to change together: track 7 with
        // asset code MP3 is /media/7/MP3.
        m_server.SetAnswer("/media/" + strTrack + "/" + strAssetCode, strBytes, "Content-Type: audio/mpeg\r\n");
    }
    // A web page of the service's site.
    void AddPage(const std::string& strPath, const std::string& strHtml)
    {
        m_server.SetAnswer(strPath, strHtml, "Content-Type: text/html\r\n");
    }
    // A file of the service's other hosts (pictures), served as its type.
    void AddFile(const std::string& strPath, const std::string& strBytes, const std::string& strType)
    {
        m_server.SetAnswer(strPath, strBytes, "Content-Type: " + strType + "\r\n");
    }
    // Whether any request so far asked for the path.
    bool WasRequested(const std::string& strPath)
    {
        const std::vector<CHttpTestServer::SRequest> aRequests = m_server.GetRequests();
        return std::any_of(aRequests.begin(), aRequests.end(),
                           [&](const CHttpTestServer::SRequest& request) { return request.strPath == strPath; });
    }
    // Answers the method, by its name, with a given body inside the envelope's body.
    void SetAnswer(const std::string& strAction, const std::string& strBodyContent)
    {
        const std::lock_guard lock(m_lock);
        // Envelope is the only wrapping added, so the content has to bring its own Response or
        // Fault element. A handler for the same action goes first.
        m_answers[strAction] = strBodyContent;
    }

    // Answers the method from the request body: the content of the method's Response element.
    using FActionHandler = std::function<std::string(const std::string& strRequest)>;
    // The handler runs while m_lock is held. It can use the static helpers such as Element, but a
    // call to a locking method, such as Calls or AddUser, would deadlock, as the mutex is not
    // recursive.
    void SetActionHandler(const std::string& strAction, FActionHandler fnHandler)
    {
        const std::lock_guard lock(m_lock);
        m_handlers[strAction] = std::move(fnHandler);
    }

    // Returns a copy, so the caller can walk it while further requests arrive. Requests answered
    // with a fault are in it too.
    std::vector<SCall> Calls()
    {
        const std::lock_guard lock(m_lock);
        return m_calls;
    }
    std::vector<std::string> Actions()
    {
        std::vector<std::string> astrActions;
        for (const SCall& call : Calls())
            astrActions.push_back(call.strAction);
        return astrActions;
    }
    std::vector<SCall> CallsOf(const std::string& strAction)
    {
        std::vector<SCall> aCalls;
        for (const SCall& call : Calls())
            if (call.strAction == strAction)
                aCalls.push_back(call);
        return aCalls;
    }
    void ClearCalls()
    {
        const std::lock_guard lock(m_lock);
        // Forgets the record only: sessions, tickets, the cart and the orders stay, so a test can
        // log in first and then check just the later calls.
        m_calls.clear();
    }
    // The orders bought so far: order id -> line item ids.
    std::map<std::string, std::vector<std::string>> Orders()
    {
        const std::lock_guard lock(m_lock);
        return m_orders;
    }

    // Sessions opened by the made-up Login and not yet logged out; a Login answered by
    // SetLoginResult, a handler or a canned body adds none.
    std::set<std::string> LiveSessions()
    {
        const std::lock_guard lock(m_lock);
        return m_sessions;
    }

    // The text of the first element of that name (with prefix) in a request; empty without one.
    static std::string Element(const std::string& strBody, const std::string& strName)
    {
        // The tag has to match exactly, so an element with attributes is not found here, though
        // HasElement sees it.
        const size_t nOpen = strBody.find("<" + strName + ">");
        if (nOpen == std::string::npos)
            return std::string();
        // The 2 counts the angle brackets around the name: for a tag ID opening at 10 the text
        // starts at 14. Entities in it are not decoded.
        const size_t nStart = nOpen + strName.size() + 2;
        const size_t nEnd = strBody.find("</" + strName + ">", nStart);
        return nEnd == std::string::npos ? std::string() : strBody.substr(nStart, nEnd - nStart);
    }
    static bool HasElement(const std::string& strBody, const std::string& strName)
    {
        // The closing bracket or space after the name keeps a longer name with the same beginning
        // from matching.
        return strBody.find("<" + strName + ">") != std::string::npos ||
               strBody.find("<" + strName + " ") != std::string::npos;
    }

    static std::string Envelope(const std::string& strBody)
    {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
               "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" +
               strBody + "</soap:Body></soap:Envelope>";
    }
    static std::string Fault(const std::string& strText)
    {
        return Envelope("<soap:Fault><faultcode>soap:Client</faultcode><faultstring>" + strText +
                        "</faultstring></soap:Fault>");
    }
    static std::string Response(const std::string& strAction, const std::string& strContent)
    {
        return Envelope("<" + strAction + "Response xmlns=\"urn:fake\">" + strContent + "</" + strAction + "Response>");
    }

private:
    bool Answer(const CHttpTestServer::SRequest& request, std::string& strBody)
    {
        const auto it = request.headers.find("soapaction");
        if (it == request.headers.end())
            return false;
        // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole value is the
        // action; urn:x/Login gives Login.
        const std::string strAction = it->second.substr(it->second.rfind('/') + 1);
        const std::lock_guard lock(m_lock);
        // Kept before answering, so a refused request counts as sent, and the order is the one in
        // which the lock was taken.
        m_calls.push_back({strAction, request.strBody});
        const auto handler = m_handlers.find(strAction);
        if (handler != m_handlers.end()) {
            strBody = Response(strAction, handler->second(request.strBody));
            return true;
        }
        const auto answer = m_answers.find(strAction);
        strBody = answer != m_answers.end() ? Envelope(answer->second) : Make(strAction, request.strBody);
        return true;
    }

    // The caller holds m_lock for the whole call, so checks and changes, such as pricing and
    // buying the cart, cannot mix with another request's.
    std::string Make(const std::string& strAction, const std::string& strRequest)
    {
        if (strAction == "GetServiceConfiguration") {
            // An unknown name gets an empty entry from operator[], which then ends in the same
            // fault as a location set to empty.
            const std::string strUrl = m_locations[Element(strRequest, "tns:service")];
            return strUrl.empty() ? Fault("no such service")
                                  : Response(strAction, "<out><location>" + strUrl + "</location></out>");
        }
        if (strAction == "GetAnonymousAuthKey")
            return Response(strAction,
                            "<GetAnonymousAuthKeyResult>" + AnonymousTicketElement() + "</GetAnonymousAuthKeyResult>");
        if (strAction == "GetAuthKey") {
            const std::string strName = Element(strRequest, "tns:logonName");
            const auto user = m_users.find(strName);
            if (user == m_users.end() || user->second != Element(strRequest, "tns:password"))
                return Fault("Invalid logon name or password");
            m_tickets["R-" + strName] = strName;
            return Response(strAction, "<GetAuthKeyResult><RegisteredTicket>R-" + strName + "</RegisteredTicket>" +
                                           AnonymousTicketElement() + "</GetAuthKeyResult>");
        }
        if (strAction == "GetFulfillmentAuthenticationTokenByAuthKey") {
            const auto ticket = m_tickets.find(Element(strRequest, "tns:RegisteredTicket"));
            if (ticket == m_tickets.end())
                return Fault("Invalid ticket");
            m_tokens["T-" + ticket->second] = ticket->second;
            return Response(strAction, "<GetFulfillmentAuthenticationTokenByAuthKeyResult>T-" + ticket->second +
                                           "</GetFulfillmentAuthenticationTokenByAuthKeyResult>");
        }
        if (strAction == "Login") {
            if (!m_strLoginResult.empty())
                return Response(strAction, "<out>" + m_strLoginResult + "</out>");
            const auto token = m_tokens.find(Element(strRequest, "tns:retailerAuthToken"));
            if (token == m_tokens.end())
                return Fault("Invalid token");
            // A counter and not the size of m_sessions: after a logout the size shrinks and an id
            // could be given twice.
            const std::string strSession = "S-" + std::to_string(++m_nSessions);
            m_sessions.insert(strSession);
            // The certificate is escaped, so a parser reads it as the text of its element and not
            // as a child element.
            return Response(strAction,
                            "<out><usageMeteringCertificate>&lt;cert id=\"1\"/&gt;</usageMeteringCertificate>"
                            "<machineActivationState>Active</machineActivationState><sessionId>" +
                                strSession + "</sessionId><sessionKey>K-" + std::to_string(m_nSessions) +
                                "</sessionKey><subscriptionId>SUB-1</subscriptionId>"
                                "<usageReportingRequired>false</usageReportingRequired></out>");
        }
        if (strAction == "Logout") {
            // Erasing an id that is not there does nothing, so logging out twice or with a stale
            // session also succeeds.
            m_sessions.erase(Element(strRequest, "tns:sessionId"));
            return Response(strAction, "");
        }
        if (strAction == "GetAccountInfo")
            return Response(strAction, "<out>" + m_strAccountOut + "</out>");
        if (strAction == "LoginByPartnerToken")
            return Response(strAction,
                            "<LoginByPartnerTokenResult>" + m_strPartnerResult + "</LoginByPartnerTokenResult>");
        if (strAction == "DeleteShoppingCart") {
            m_astrCart.clear();
            m_bPriced = false;
            return Response(strAction, "");
        }
        if (strAction == "AddItemsToDefaultCart") {
            // One cart serves all users, and each request adds the first LineItemId it holds. A
            // changed cart has to be priced again, hence the reset below.
            m_astrCart.push_back(Element(strRequest, "tns:LineItemId"));
            m_bPriced = false;
            return Response(strAction,
                            "<AddItemsToDefaultCartResult><CartId>C-1</CartId></AddItemsToDefaultCartResult>");
        }
        if (strAction == "PriceDefaultCart") {
            // Pricing an empty cart succeeds but leaves it unpriced, so the purchase is what gets
            // refused.
            m_bPriced = !m_astrCart.empty();
            return Response(strAction, "");
        }
        if (strAction == "GetDefaultCartToken")
            return Response(strAction, "<GetDefaultCartTokenResult>CT-1</GetDefaultCartTokenResult>");
        if (strAction == "PurchaseDefaultCart") {
            if (!m_bPriced)
                return Fault("the cart is empty or not priced");
            // Counted before the insertion on the next line, so the first order is O-1.
            const std::string strOrder = "O-" + std::to_string(m_orders.size() + 1);
            m_orders[strOrder] = m_astrCart;
            m_astrCart.clear();
            m_bPriced = false;
            return Response(strAction, "<OrderId>" + strOrder + "</OrderId>");
        }
        if (strAction == "GetOrder") {
            std::string strItems;
            for (const std::string& strLine : m_orders[Element(strRequest, "tns:orderId")])
                strItems += "<LineItem><LineItemId>" + strLine + "</LineItemId></LineItem>";
            return Response(strAction, "<GetOrderResult><Items>" + strItems + "</Items></GetOrderResult>");
        }
        if (strAction == "GetMediaLocation") {
            const std::string strTrack = Element(strRequest, "tns:mnetTrackId");
            if (strTrack.empty())
                return Fault("no track");
            // The key id follows from the track, so a licence can be traced back to it: track 7
            // gives K-7, and WMGetLeafLicense for K-7 with rights Play gives LIC-K-7-Play.
            return Response(strAction,
                            "<out><location>" +
                                m_server.Url("/media/" + strTrack + "/" + Element(strRequest, "tns:assetCode")) +
                                "</location><keyId>K-" + strTrack + "</keyId></out>");
        }
        if (strAction == "WMGetLeafLicense")
            return Response(strAction, "<out><license>LIC-" + Element(strRequest, "tns:keyId") + "-" +
                                           Element(strRequest, "tns:rights") + "</license></out>");
        if (strAction == "WMGetRootLicense")
            return Response(strAction, "<out><license>ROOT-LICENSE</license><durationHours>720</durationHours></out>");
        if (strAction == "UpdateUser" || strAction == "CreateUser")
            return Response(strAction, "");
        return Fault("unknown action " + strAction);
    }

    std::string AnonymousTicketElement() const
    {
        return m_strAnonymousTicket.empty() ? std::string()
                                            : "<AnonymousTicket>" + m_strAnonymousTicket + "</AnonymousTicket>";
    }

    std::mutex m_lock;
    std::map<std::string, std::string> m_users;
    std::map<std::string, std::string> m_locations;
    std::map<std::string, std::string> m_tickets; // ticket -> user
    std::map<std::string, std::string> m_tokens;  // token -> user
    std::map<std::string, std::string> m_answers;
    std::map<std::string, FActionHandler> m_handlers;
    std::set<std::string> m_sessions;
    std::string m_strLoginResult;
    std::string m_strPartnerResult;
    std::string m_strAnonymousTicket = "A-1";
    std::string m_strAccountOut = "<daysUntilRenewal>12</daysUntilRenewal><offerSKU>MONTHLY</offerSKU>"
                                  "<isPortableSubscription>false</isPortableSubscription>";
    int m_nSessions = 0;
    std::vector<std::string> m_astrCart;
    // True only while the cart is non-empty and unchanged since it was priced; each cart change
    // clears it.
    bool m_bPriced = false;
    std::map<std::string, std::vector<std::string>> m_orders;
    std::vector<SCall> m_calls;
    CHttpTestServer m_server; // last: stopped before the state it answers from goes
};
