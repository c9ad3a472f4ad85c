#pragma once
// The maker's account service ("Tovash") on the loopback server: it answers by method, from a
// canned body when a test gave one, else as a small account service of its own: it knows a few
// accounts, logs them in with a session token and the music service's fulfilment token, checks
// the session token of every later request and keeps every purchase. Every request's body is
// kept. Thread: the server answers on its own threads; everything here is behind one lock.

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "support/FakeZezudIriService.h"
#include "support/HttpTestServer.h"

class CFakeTovashService {
public:
    CFakeTovashService()
    {
        m_server.SetHandler([this](const CHttpTestServer::SRequest& request, std::string& strBody) {
            const auto it = request.headers.find("soapaction");
            if (request.strPath != "/cgi-bin/Tovash/SOAP.cgi" || it == request.headers.end())
                return false;
            const std::string strMethod = it->second.substr(it->second.rfind('/') + 1);
            const std::lock_guard lock(m_lock);
            m_aCalls.emplace_back(strMethod, request.strBody);
            const auto answer = m_answers.find(strMethod);
            strBody = answer != m_answers.end() ? CFakeZezudIriService::Envelope(answer->second)
                                                : AnswerOfItsOwn(strMethod, request.strBody);
            return true;
        });
    }

    // The host and port, as the "Account Service Host" setting names it.
    std::string Host() const
    {
        const std::string strUrl = m_server.Url("");
        return strUrl.substr(strUrl.find("://") + 3, strUrl.rfind('/') - strUrl.find("://") - 3);
    }
    // An account: its login answers the fulfilment token for the music service.
    void AddUser(const std::string& strEmail, const std::string& strPassword, const std::string& strFulfillment)
    {
        const std::lock_guard lock(m_lock);
        m_users[strEmail] = {strPassword, strFulfillment};
    }
    void Answer(const std::string& strMethod, const std::string& strContent)
    {
        const std::lock_guard lock(m_lock);
        m_answers[strMethod] = "<" + strMethod + "Response>" + strContent + "</" + strMethod + "Response>";
    }
    void Refuse(const std::string& strMethod, const std::string& strFault)
    {
        const std::lock_guard lock(m_lock);
        m_answers[strMethod] = "<soap:Fault><faultcode>soap:Client</faultcode><faultstring>" + strFault +
                               "</faultstring></soap:Fault>";
    }
    std::vector<std::string> Bodies(const std::string& strMethod)
    {
        const std::lock_guard lock(m_lock);
        std::vector<std::string> astrBodies;
        for (const auto& [strName, strBody] : m_aCalls)
            if (strName == strMethod)
                astrBodies.push_back(strBody);
        return astrBodies;
    }
    size_t CallCount()
    {
        const std::lock_guard lock(m_lock);
        return m_aCalls.size();
    }

private:
    struct SAccount {
        std::string strPassword;
        std::string strFulfillment;
    };

    static std::string Response(const std::string& strMethod, const std::string& strContent)
    {
        return CFakeZezudIriService::Envelope("<" + strMethod + "Response>" + strContent + "</" + strMethod +
                                              "Response>");
    }

    std::string AnswerOfItsOwn(const std::string& strMethod, const std::string& strRequest)
    {
        if (strMethod == "Login") {
            const auto user = m_users.find(CFakeZezudIriService::Element(strRequest, "tns:EMail"));
            if (user == m_users.end() ||
                user->second.strPassword != CFakeZezudIriService::Element(strRequest, "tns:Password"))
                return CFakeZezudIriService::Fault("Invalid e-mail address or password");
            const std::string strToken = "TT-" + std::to_string(m_tokens.size() + 1);
            m_tokens[strToken] = user->first;
            return Response(strMethod, "<TovashToken>" + strToken + "</TovashToken><ZezudIriFulfillmentToken>" +
                                           user->second.strFulfillment +
                                           "</ZezudIriFulfillmentToken><ID>1</ID><Status>created</Status>");
        }
        if (m_tokens.count(CFakeZezudIriService::Element(strRequest, "tns:TovashToken")) == 0)
            return CFakeZezudIriService::Fault("Not logged in");
        if (strMethod == "Logout") {
            m_tokens.erase(CFakeZezudIriService::Element(strRequest, "tns:TovashToken"));
            return Response(strMethod, "");
        }
        if (strMethod == "LoginState")
            return Response(strMethod, "<Valid>1</Valid>");
        if (strMethod == "PurchaseAssets")
            return Response(strMethod, "<Result>1</Result>");
        return CFakeZezudIriService::Fault("unknown method " + strMethod);
    }

    std::mutex m_lock;
    std::map<std::string, std::string> m_answers;
    std::map<std::string, SAccount> m_users;
    std::map<std::string, std::string> m_tokens; // session token -> account
    std::vector<std::pair<std::string, std::string>> m_aCalls;
    CHttpTestServer m_server; // last: stopped before the state it answers from goes
};
