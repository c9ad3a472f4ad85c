#pragma once
// A Music Giants store on the loopback server: each operation answers "<Operation>Response"
// with the elements it was given, in an order a seeded generator shuffles for every answer.

#include <algorithm>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "store/giants/MGSoap.h"
#include "support/HttpTestServer.h"

inline constexpr char kMGTestNamespace[] = "http://www.store.example/Webservices/Serrano2";
inline constexpr char kMGTestClientId[] = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";

class CMGFakeStore {
public:
    CMGFakeStore()
    {
        m_server.SetHandler([this](const CHttpTestServer::SRequest& request, std::string& strBody) {
            if (m_fnFiles && m_fnFiles(request, strBody))
                return true;
            const std::string strAction = request.headers.count("soapaction") ? request.headers.at("soapaction") : "";
            const std::string strOperation = strAction.substr(strAction.rfind('/') + 1);
            std::lock_guard<std::mutex> lock(m_lock);
            auto it = m_answers.find(strOperation);
            if (it == m_answers.end())
                return false;
            std::vector<std::string> elements = it->second;
            std::shuffle(elements.begin(), elements.end(), m_random);
            std::string strInner;
            for (const std::string& str : elements)
                strInner += str;
            strBody = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                      "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><" +
                      strOperation + "Response xmlns=\"" + kMGTestNamespace + "\">" + strInner + "</" + strOperation +
                      "Response></soap:Body></soap:Envelope>";
            return true;
        });
    }

    void Answer(const std::string& strOperation, std::vector<std::string> elements)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_answers[strOperation] = std::move(elements);
    }
    SMGServiceConfig Config(const std::string& strRoot = std::string()) const
    {
        return {CWString::FromUtf8(strRoot.empty() ? m_server.Url("/") : strRoot), CWString::FromUtf8(kMGTestNamespace),
                CWString::FromUtf8(kMGTestClientId)};
    }
    CHttpTestServer& Server() { return m_server; }
    // Answers the requests it takes before the operations do (a file served slowly); set
    // before the requests come.
    void SetFileHandler(CHttpTestServer::FHandler fnFiles) { m_fnFiles = std::move(fnFiles); }
    // The request body from the method element on, the envelope's fixed head cut off.
    std::string LastBody()
    {
        const std::string strBody = m_server.GetLastRequest().strBody;
        const size_t nHeader = strBody.find("<s:Header>");
        const size_t nStart = nHeader != std::string::npos ? nHeader : strBody.find("<s:Body>");
        return nStart == std::string::npos ? strBody : strBody.substr(nStart);
    }

private:
    CHttpTestServer m_server;
    std::mutex m_lock;
    std::mt19937 m_random{1234};
    std::map<std::string, std::vector<std::string>> m_answers;
    CHttpTestServer::FHandler m_fnFiles;
};
