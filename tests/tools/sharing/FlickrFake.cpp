/*
 * Routes a request by its path, gathers its parameters, checks the signature and records the call
 * with the verdict. REST and upload requests get an XML answer from Answer, or a failure when the
 * signature is wrong, while the authorisation page is shown either way. Answer reads the public
 * fields, so a test steers the site by changing them between calls. Authorisation runs from
 * getFrob over the page to getToken, which wants the same frob back; an upload ends at once with a
 * photo id or goes on through checkTickets.
 */
#include "tools/sharing/FlickrFake.h"

#include <algorithm>

#include "core/Md5.h"
#include "core/WString.h"
#include "tools/sharing/FormParsing.h"

namespace {

// The fields of a multipart body; the file part's name and bytes separately.
void ParseMultipart(const CHttpTestServer::SRequest& request, CFlickrFake::SCall& call)
{
    for (const SFormPart& part : ParseFormParts(request)) {
        if (part.bFile) {
            call.strFileName = part.strFileName;
            call.strFileBytes = part.strBytes;
        } else {
            call.parameters[part.strName] = part.strBytes;
        }
    }
}

// Key and value are joined without a separator and the secret stands in front. The signature
// itself is left out of the text, since it cannot cover its own value.
bool IsSignatureGood(const std::map<std::string, std::string>& parameters)
{
    std::vector<std::string> aPairs;
    std::string strSignature;
    for (const auto& [strKey, strValue] : parameters) {
        if (strKey == "api_sig")
            strSignature = strValue;
        else
            aPairs.push_back(strKey + strValue);
    }
    // Sorting the joined pairs can give another order than the map's keys: key "a" with value "z"
    // gives "az", which comes after "abc" from key "ab" with value "c".
    std::sort(aPairs.begin(), aPairs.end());
    std::string strText = CFlickrFake::c_pszSecret;
    for (const std::string& strPair : aPairs)
        strText += strPair;
    return Md5OfText(strText.size(), strText.data()).ToUtf8() == strSignature;
}

std::string Ok(const std::string& strInner)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<rsp stat=\"ok\">" + strInner + "</rsp>";
}

// The code is 99 for every failure; tests tell them apart by the message.
std::string Fail(const std::string& strMessage)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<rsp stat=\"fail\"><err code=\"99\" msg=\"" + strMessage +
           "\" /></rsp>";
}

} // namespace

CFlickrFake::CFlickrFake()
{
    m_server.SetHandler(
        [this](const CHttpTestServer::SRequest& request, std::string& strBody) { return Handle(request, strBody); });
}

std::string CFlickrFake::Host() const
{
    std::string strUrl = m_server.Url("/");
    // Leaves the address without its final slash, because the paths in Handle start with one.
    strUrl.pop_back();
    return strUrl;
}

std::vector<CFlickrFake::SCall> CFlickrFake::Calls()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_aCalls;
}

std::vector<CFlickrFake::SCall> CFlickrFake::CallsOf(const std::string& strMethod)
{
    std::vector<SCall> aCalls;
    // Calls() returns a copy, so moving its elements out does not touch the stored records.
    for (SCall& call : Calls())
        if (call.strMethod == strMethod)
            aCalls.push_back(std::move(call));
    return aCalls;
}

bool CFlickrFake::Handle(const CHttpTestServer::SRequest& request, std::string& strBody)
{
    SCall call;
    if (request.strPath == "/services/auth/") {
        call.strMethod = "auth";
        call.parameters = ParseFormQuery(request.strQuery);
        strBody = "<html><body><p>Grant access?</p></body></html>";
    } else if (request.strPath == "/services/upload/" || request.strPath == "/services/rest/") {
        // A POST carries its fields in a multipart body, and any other request carries them in the
        // query.
        if (request.strMethod == "POST")
            ParseMultipart(request, call);
        else
            call.parameters = ParseFormQuery(request.strQuery);
        // An upload is named by its path and gets no "method" parameter, neither from the client
        // nor by this lookup, which is evaluated for the REST path alone. The tests rely on that
        // when they check that an upload sends none.
        call.strMethod = request.strPath == "/services/upload/" ? "upload" : call.parameters["method"];
    } else {
        return false;
    }
    call.bSignatureGood = IsSignatureGood(call.parameters);
    // The authorisation page keeps the HTML set above even when its signature is wrong; the
    // verdict is in the record for a test to read.
    if (call.strMethod != "auth")
        strBody = call.bSignatureGood ? Answer(call) : Fail("Invalid signature");
    std::lock_guard<std::mutex> guard(m_lock);
    // Recorded after the answer is built, because the call is moved away here.
    m_aCalls.push_back(std::move(call));
    return true;
}

std::string CFlickrFake::Answer(const SCall& call)
{
    const std::string& strMethod = call.strMethod;
    // A missing parameter reads as empty text, so the comparisons below need no check of their
    // own.
    const auto fnParameter = [&](const char* pszName) {
        const auto it = call.parameters.find(pszName);
        return it == call.parameters.end() ? std::string() : it->second;
    };
    const std::string strAuth = "<auth><token>" + strToken + "</token><perms>write</perms><user nsid=\"" + strNsid +
                                "\" username=\"someone\" fullname=\"Some One\" /></auth>";
    // An empty frob field plays a site that is out of order; the client then has nothing to open
    // the page with.
    if (strMethod == "flickr.auth.getFrob")
        return strFrob.empty() ? Fail("Service currently unavailable") : Ok("<frob>" + strFrob + "</frob>");
    if (strMethod == "flickr.auth.getToken")
        return fnParameter("frob") == strFrob ? Ok(strAuth) : Fail("Invalid frob");
    // Both conditions count: a client with the right token is still refused until the test sets
    // bTokenKnown.
    if (strMethod == "flickr.auth.checkToken")
        return bTokenKnown && fnParameter("auth_token") == strToken ? Ok(strAuth) : Fail("Invalid auth token");
    // The remaining sets are inserted as text, because the site may say "lots" instead of a
    // number.
    if (strMethod == "flickr.people.getUploadStatus")
        return Ok("<user id=\"" + strNsid +
                  "\" ispro=\"1\"><bandwidth maxkb=\"2000\" usedkb=\"10\" remainingkb=\"1990\" />"
                  "<filesize maxkb=\"5000\" /><sets created=\"2\" remaining=\"" +
                  strSetsRemaining + "\" /></user>");
    if (strMethod == "flickr.people.getPublicGroups") {
        std::string strGroups;
        for (const auto& [strId, strName] : aGroups)
            strGroups += "<group nsid=\"" + strId + "\" name=\"" + strName + "\" />";
        return Ok("<groups>" + strGroups + "</groups>");
    }
    if (strMethod == "flickr.people.getInfo")
        return Ok("<person><photosurl>" + strPhotosUrl +
                  "</photosurl><profileurl>https://photos.example/p/</profileurl>"
                  "</person>");
    if (strMethod == "flickr.photosets.getList") {
        std::string strSets;
        for (const auto& [strId, strTitle] : aSets)
            strSets += "<photoset id=\"" + strId +
                       "\" primary=\"1\" secret=\"s\" server=\"1\" photos=\"3\" farm=\"1\">"
                       "<title>" +
                       strTitle + "</title><description /></photoset>";
        return Ok("<photosets>" + strSets + "</photosets>");
    }
    if (strMethod == "upload") {
        if (bFailUploads)
            return Fail("Upload refused");
        // The photo number is not advanced for a ticket, so uploads keep getting "T-1000" until
        // one is answered with a photo id.
        if (!strTicketAnswer.empty())
            return Ok("<ticketid>T-" + std::to_string(m_nNextPhoto) + "</ticketid>");
        // Ids count up from 1000 in the order of arrival: the first upload gets 1000, the second
        // 1001.
        return Ok("<photoid>" + std::to_string(m_nNextPhoto++) + "</photoid>");
    }
    // Echoes the id that was asked for, so the client finds its own ticket, and adds the state the
    // test has set, such as complete="1" photoid="777".
    if (strMethod == "flickr.photos.upload.checkTickets")
        return Ok("<uploader><ticket id=\"" + fnParameter("tickets") + "\" " + strTicketAnswer + " /></uploader>");
    if (strMethod == "flickr.photosets.create")
        return Ok("<photoset id=\"set-new\" url=\"https://photos.example/sets/new/\" />");
    // Answers "OK" in capitals when the field says "ok", which makes the client compare without
    // regard to case. Any other value of the field is a refusal.
    if (strMethod == "flickr.groups.pools.add" || strMethod == "flickr.photosets.addPhoto")
        return strStat == "ok" ? "<rsp stat=\"" + std::string("OK") + "\" />" : Fail("Photo not allowed");
    return Fail("Unknown method");
}
