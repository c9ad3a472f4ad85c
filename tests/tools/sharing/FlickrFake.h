#pragma once
// A loopback stand-in for the photo site's REST, upload and authorisation endpoints. It checks
// every request's signature the way the site does (MD5 of the shared secret and the sorted
// "key value" texts, UTF-8), answers the account calls from its fields, and records calls and
// uploads for the tests to look at. Thread: set up before use; the records under their lock.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/HttpTestServer.h"

class CFlickrFake {
public:
    struct SCall {
        std::string strMethod; // the REST method; "upload" for an upload
        std::map<std::string, std::string> parameters;
        bool bSignatureGood = false;
        std::string strFileName; // uploads: the file part's name
        std::string strFileBytes;
    };

    static constexpr const char* c_pszSecret = "b7e2d9a4c1f60385";
    static constexpr const char* c_pszKey = "f1d9b3c7a5e20486d3b9f1a7c5e2d048";

    CFlickrFake();
    std::string Host() const; // "http://127.0.0.1:port"

    // ---- What the site answers
    std::string strToken = "tok-72157-secret";
    std::string strFrob = "frob-1";
    std::string strNsid = "12345@N00";
    std::string strSetsRemaining = "lots";
    std::vector<std::pair<std::string, std::string>> aGroups; // nsid, name
    std::vector<std::pair<std::string, std::string>> aSets;   // id, title
    std::string strPhotosUrl = "https://photos.example/u/12345/";
    // Uploads answer with a ticket when set, and the ticket's check with this attribute text
    // (e.g. complete="1" photoid="..."); empty answers with a photo id at once.
    std::string strTicketAnswer;
    bool bFailUploads = false;
    bool bTokenKnown = false; // a checkToken of strToken succeeds
    std::string strStat = "ok";

    std::vector<SCall> Calls();
    std::vector<SCall> CallsOf(const std::string& strMethod);

private:
    bool Handle(const CHttpTestServer::SRequest& request, std::string& strBody);
    std::string Answer(const SCall& call);

    CHttpTestServer m_server;
    std::mutex m_lock;
    std::vector<SCall> m_aCalls;
    int m_nNextPhoto = 1000;
};
