/*
 * Turns an HTTP request into a recorded call and an XML answer. Handle serves the login page
 * directly; for the REST path it merges query and form fields into one parameter map, judges the
 * signature, records the call and lets Answer build the reply. A client has to go through
 * createToken and getSession before the photo methods, because getSession switches the secret that
 * signatures are checked against and the photo methods require the session key. The session flag,
 * the id counters and the records are shared between requests and change under one lock.
 */
#include "tools/sharing/FacebookFake.h"

#include <algorithm>

#include "core/Md5.h"
#include "core/WString.h"
#include "tools/sharing/FormParsing.h"

namespace {

bool IsSignatureGood(const std::map<std::string, std::string>& parameters, const std::string& strSecret)
{
    std::vector<std::string> aTexts;
    std::string strSignature;
    for (const auto& [strKey, strValue] : parameters) {
        if (strKey == "sig")
            strSignature = strValue;
        else
            aTexts.push_back(strKey + "=" + strValue);
    }
    // The map is ordered by key, but the signature needs the order of the joined texts, which can
    // differ: "aid2=x" sorts before "aid=y" because '2' is less than '=', although the key "aid"
    // comes first.
    std::sort(aTexts.begin(), aTexts.end());
    std::string strText;
    for (const std::string& strPart : aTexts)
        strText += strPart;
    strText += strSecret;
    return Md5OfText(strText.size(), strText.data()).ToUtf8() == strSignature;
}

std::string Xml(const std::string& strRoot, const std::string& strInner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + strRoot + " xmlns=\"http://api.facebook.com/1.0/\">" +
           strInner + "</" + strRoot + ">";
}

std::string Error(int nCode)
{
    return Xml("error_response",
               "<error_code>" + std::to_string(nCode) + "</error_code><error_msg>refused</error_msg>");
}

} // namespace

CFacebookFake::CFacebookFake()
{
    m_server.SetHandler(
        [this](const CHttpTestServer::SRequest& request, std::string& strBody) { return Handle(request, strBody); });
}

std::string CFacebookFake::Host() const
{
    const std::string strUrl = m_server.Url("/");
    // Drops the final slash, since the paths Handle compares, such as "/bestserver.php", bring
    // their own.
    return strUrl.substr(0, strUrl.size() - 1);
}

std::vector<CFacebookFake::SCall> CFacebookFake::Calls()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_aCalls;
}

std::vector<CFacebookFake::SCall> CFacebookFake::CallsOf(const std::string& strMethod)
{
    std::vector<SCall> aCalls;
    // Works on the copy that Calls() returns, so the lock is already free while the records are
    // compared.
    for (const SCall& call : Calls())
        if (call.strMethod == strMethod)
            aCalls.push_back(call);
    return aCalls;
}

bool CFacebookFake::Handle(const CHttpTestServer::SRequest& request, std::string& strBody)
{
    if (request.strPath == "/login.php") {
        strBody = "<html><body>Log in</body></html>";
        return true;
    }
    if (request.strPath != "/bestserver.php")
        return false;
    SCall call;
    call.parameters = ParseFormQuery(request.strQuery);
    for (const SFormPart& part : ParseFormParts(request)) {
        if (part.bFile) {
            call.strFileHeaders = part.strHeaders;
            call.strFileBytes = part.strBytes;
        } else {
            // A form field replaces a query parameter of the same name.
            call.parameters[part.strName] = part.strBytes;
        }
    }
    call.strMethod = call.parameters.count("method") ? call.parameters.at("method") : std::string();
    // Held to the end of the request: Answer changes the session flag and the counters and takes
    // no lock itself.
    const std::lock_guard<std::mutex> guard(m_lock);
    // The secret is chosen before Answer runs, so the getSession call that opens the session is
    // still checked against the application secret, and the call after it against the session's.
    call.bSignatureGood = IsSignatureGood(call.parameters, m_bSession ? strSessionSecret : c_pszAppSecret);
    m_aCalls.push_back(call);
    strBody = Answer(call);
    return true;
}

std::string CFacebookFake::Answer(const SCall& call)
{
    if (!call.bSignatureGood)
        return Error(104);
    if (call.strMethod == "facebook.auth.createToken")
        return Xml("auth_createToken_response", strToken);
    if (call.strMethod == "facebook.auth.getSession") {
        if (!bGrantSession || call.parameters.count("auth_token") == 0 || call.parameters.at("auth_token") != strToken)
            return Error(100);
        m_bSession = true;
        return Xml("auth_getSession_response", "<session_key>" + strSessionKey +
                                                   "</session_key><uid>4711</uid>"
                                                   "<expires>0</expires><secret>" +
                                                   strSessionSecret + "</secret>");
    }
    // The methods from here on need the session key; the two above come first because a client has
    // no key yet when it calls them.
    const auto itSession = call.parameters.find("session_key");
    if (itSession == call.parameters.end() || itSession->second != strSessionKey)
        return Error(102);
    if (call.strMethod == "facebook.photos.getAlbums") {
        std::string strInner;
        for (const auto& [strAid, strName] : aAlbums)
            strInner += "<album><aid>" + strAid + "</aid><name>" + strName + "</name><size>1</size></album>";
        return Xml("photos_getAlbums_response", strInner);
    }
    if (call.strMethod == "facebook.photos.createAlbum") {
        if (nCreateAlbumError)
            return Error(nCreateAlbumError);
        const std::string strAid = "aid-" + std::to_string(m_nNextAlbum++);
        // The new album joins the list, so a later getAlbums reports it too. The first one made
        // gets "aid-10".
        aAlbums.emplace_back(strAid, call.parameters.at("name"));
        return Xml("photos_createAlbum_response",
                   "<aid>" + strAid + "</aid><name>" + call.parameters.at("name") + "</name>");
    }
    if (call.strMethod == "facebook.photos.upload") {
        if (nUploadError)
            return Error(nUploadError);
        return Xml("photos_upload_response",
                   "<pid>" + std::to_string(m_nNextPhoto++) + "</pid><aid>" + call.parameters.at("aid") + "</aid>");
    }
    return Error(3);
}
