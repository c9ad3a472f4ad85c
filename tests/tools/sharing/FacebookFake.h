#pragma once
// A loopback stand-in for the social network's REST endpoint ("/bestserver.php") and login page
// ("/login.php"). It checks each call's signature the way the network does (MD5 of the sorted
// "key=value" texts, then the secret, over UTF-8: the application secret until a session
// exists, then the session's), keeps albums, and records calls and uploads.
// Thread: set up before use; the records under their lock.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/HttpTestServer.h"

class CFacebookFake {
public:
    struct SCall {
        std::string strMethod; // the REST method
        std::map<std::string, std::string> parameters;
        bool bSignatureGood = false;
        std::string strFileHeaders; // uploads: the file part's header lines
        std::string strFileBytes;
    };

    static constexpr const char* c_pszAppSecret = "e8b3f6a1c9d24705b6e8a3c1f7d95024";
    static constexpr const char* c_pszApiKey = "a4c7e1f9b2d83065c1e7a9f4d2b60837";

    CFacebookFake();
    std::string Host() const; // "http://127.0.0.1:port"

    std::string strToken = "fb-token-1";
    std::string strSessionKey = "fb-session-77";
    std::string strSessionSecret = "fb-session-secret-0815";
    std::vector<std::pair<std::string, std::string>> aAlbums = {{"aid-2", "Zoo"}, {"aid-1", "Beach"}}; // aid, name
    bool bGrantSession = true;
    int nCreateAlbumError = 0; // non-zero: createAlbum answers with this error code
    int nUploadError = 0;      // likewise for uploads

    std::vector<SCall> Calls();
    std::vector<SCall> CallsOf(const std::string& strMethod);

private:
    bool Handle(const CHttpTestServer::SRequest& request, std::string& strBody);
    std::string Answer(const SCall& call);

    CHttpTestServer m_server;
    std::mutex m_lock;
    std::vector<SCall> m_aCalls;
    bool m_bSession = false;
    int m_nNextAlbum = 10;
    int m_nNextPhoto = 500;
};
