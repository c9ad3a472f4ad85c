/*
 * Handles the Flickr login, the signing and sending of requests, and the account data. A request
 * starts as a map filled by SetMethodAndKey, gets its own values, and goes through CallRest, which
 * signs it and returns the reply text for ParseFlickrResponse. The constructor tries the stored
 * token; if that fails, Authorize obtains a frob, shows the site's page and exchanges the frob for
 * a token. ReadAuthRecord fills the login fields from either route, and the account calls depend
 * on the token and user id it leaves there. The destructor stores the token for the next run.
 */
#include "tools/sharing/photosites/FlickrUploader.h"

#include <algorithm>
#include <string>

#include "core/Encoding.h"
#include "core/NumberText.h"
#include "system/files/TextFile.h"
#include "system/log/LogScope.h"
#include "system/secrets/SecretStore.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "system/window/MessagePump.h"
#include "system/xml/XmlDocument.h"
#include "tools/sharing/photosites/ServiceFiles.h"
#include "tools/sharing/transfer/ServicePopupWindow.h"

namespace {

constexpr int kAuthorizeClientWidth = 640;
constexpr int kAuthorizeClientHeight = 480;
// The authorisation page is waited for until its window goes.
constexpr int kAuthorizeNever = 0;

// "lots" means as many as one likes.
int ReadCount(const CWString& strText)
{
    // Case is ignored. The word needs its own branch because it is not a number; "12" simply gives
    // 12.
    if (strText.CompareNoCase(u"lots") == 0)
        return kFlickrLotsOfSets;
    return static_cast<int>(TextToInt64(strText));
}

// A missing element counts as 0, so callers can pass the result of FirstChild without testing it.
int ReadNumber(const CXmlElementView& element, std::string_view svAttribute)
{
    return element ? static_cast<int>(TextToInt64(element.GetAttribute(svAttribute))) : 0;
}

} // namespace

// True means the reply is a Flickr document, not that the call succeeded: the stat attribute is
// not checked, and an error reply passes as well. Callers must still look for the element they
// expect or for "err". The caller supplies the document so that it stays alive while root and its
// children are read.
bool ParseFlickrResponse(const CWString& strResponse, CXmlDocument& document, CXmlElementView& root)
{
    if (strResponse.IsEmpty() || !document.Parse(strResponse))
        return false;
    root = document.GetRootView();
    return root && root.NameIs("rsp");
}

// Can take a while: with a stored token it sends the token check and, if that is accepted, the
// account queries, all before returning.
FlickrUploader::FlickrUploader()
    : m_strApiKey(ReadServiceSetting(kFlickrApiKeySetting, kFlickrDefaultApiKey)),
      m_strSharedSecret(ReadServiceSetting(kFlickrSharedSecretSetting, kFlickrDefaultSharedSecret)),
      m_strApiHost(ReadServiceSetting(kFlickrApiHostSetting, kFlickrDefaultApiHost))
{
    m_strToken = LoadSecret(kFlickrTokenSecret);
    if (m_strToken.IsNotEmpty())
        m_bTokenValid = CheckToken();
    if (m_bTokenValid)
        return;
    // Without a valid login the account figures start from zero; otherwise CheckToken has already
    // had them read.
    m_bPro = 0;
    m_nSetsCreated = m_nSetsRemaining = 0;
    m_nBandwidthMax = m_nBandwidthUsed = m_nBandwidthRemaining = m_nFileSizeMax = 0;
}

// Saves the token under the name the constructor loads it from. A failure is only logged, since a
// destructor has no result to return.
FlickrUploader::~FlickrUploader()
{
    if (!StoreSecret(kFlickrTokenSecret, m_strToken))
        LogLine(eLogGeneral, u"FlickrUploader::~FlickrUploader", u"The login could not be stored");
}

// The host setting is joined as it stands, here and in the two methods below, so a slash at its
// end would be doubled.
CWString FlickrUploader::GetRestUrl() const
{
    return m_strApiHost + u"/services/rest/";
}

CWString FlickrUploader::GetUploadUrl() const
{
    return m_strApiHost + u"/services/upload/";
}

CWString FlickrUploader::GetAuthUrl() const
{
    return m_strApiHost + u"/services/auth/";
}

// Empties the map before filling it, so it has to be called before any other value is set. That
// also removes an old api_sig when a map is used again.
void FlickrUploader::SetMethodAndKey(CStringToStringMap& parameters, const CWString& strMethod,
                                     const CWString& strApiKey)
{
    parameters.RemoveAll();
    parameters.SetValue(u"method", strMethod);
    parameters.SetValue(u"api_key", strApiKey);
}

// Joins the secret and the sorted key and value pairs without separators and takes the MD5 of the
// text. With secret S, perms=write, api_key=K and frob=F the text is Sapi_keyKfrobFpermswrite. An
// empty map gives an empty signature. The map must not hold api_sig yet, as it would be signed
// too.
CWString FlickrUploader::SignParameters(const CStringToStringMap& parameters) const
{
    std::vector<std::string> aPairs;
    for (const auto& node : parameters)
        aPairs.push_back(node.m_key.ToUtf8() + node.m_value.ToUtf8());
    if (aPairs.empty())
        return CWString();
    // The site builds the same text in alphabetical order, so the order of the map cannot be
    // relied on.
    std::sort(aPairs.begin(), aPairs.end());
    std::string strText = m_strSharedSecret.ToUtf8();
    for (const std::string& strPair : aPairs)
        strText += strPair;
    return Md5OfText(strText.size(), strText.data());
}

// Sends the parameters in the address and returns the reply text. The caller's map is changed, as
// api_sig is added to it. A base passed in must already end where the first parameter can follow,
// because the "?" is added only to the default address.
CWString FlickrUploader::CallRest(CStringToStringMap& parameters, const CWString& strBase)
{
    CWString strUrl = strBase.IsEmpty() ? GetRestUrl() + u"?" : strBase;
    // The signature is made from the plain values; escaping happens later, while the address is
    // built.
    const CWString strSignature = SignParameters(parameters);
    if (strSignature.IsNotEmpty())
        parameters.SetValue(u"api_sig", strSignature);
    bool bFirst = true;
    for (const auto& node : parameters) {
        if (!bFirst)
            strUrl += u"&";
        bFirst = false;
        // Ids and keys need no escaping; escaping them all keeps any other value a value.
        strUrl += node.m_key + u"=" + UrlEncodeUtf8(node.m_value);
    }
    return LoadTextFromFileOrUrl(strUrl);
}

// Clears the login fields first, so a refused or unreadable reply leaves no token and
// m_bTokenValid at 0. Both the check of an old token and the fetching of a new one go through
// here.
void FlickrUploader::ReadAuthRecord(const CWString& strResponse)
{
    m_strToken.Empty();
    m_strPermissions.Empty();
    m_strNsid.Empty();
    m_strUserName.Empty();
    m_strFullName.Empty();
    CXmlDocument document;
    CXmlElementView root;
    if (ParseFlickrResponse(strResponse, document, root)) {
        if (const CXmlElementView auth = root.FirstChild("auth")) {
            if (const CXmlElementView token = auth.FirstChild("token"))
                m_strToken = token.GetData();
            if (const CXmlElementView perms = auth.FirstChild("perms"))
                m_strPermissions = perms.GetData();
            if (const CXmlElementView user = auth.FirstChild("user")) {
                m_strNsid = user.GetAttribute("nsid");
                m_strUserName = user.GetAttribute("username");
                m_strFullName = user.GetAttribute("fullname");
            }
        }
    }
    m_bTokenValid = m_strToken.IsNotEmpty() ? 1 : 0;
}

// Needs a completed ReadAuthRecord: the groups, people and photo set queries return at once
// without the user id it sets. The results are ignored, so one failed query does not stop the
// others or the login.
void FlickrUploader::ReadAccount()
{
    (void)GetUploadStatus();
    (void)GetPublicGroups();
    (void)GetPeopleInfo();
    (void)GetPhotosetList();
}

// Fetches the frob that ties the user's approval to the later token request. The member is emptied
// before the call, so any failure returns an empty text with the reason in m_strError.
CWString FlickrUploader::GetFrob()
{
    CStringToStringMap parameters;
    SetMethodAndKey(parameters, u"flickr.auth.getFrob", m_strApiKey);
    CXmlDocument document;
    CXmlElementView root;
    m_strFrob.Empty();
    const CWString strResponse = CallRest(parameters);
    if (!ParseFlickrResponse(strResponse, document, root)) {
        // An empty reply is taken as no connection; text that is not a Flickr document gets the
        // general message.
        m_strError = strResponse.IsEmpty() ? Translate(u"Flickr could not be reached.") : CWString(u"Unknown Error");
        return m_strFrob;
    }
    if (const CXmlElementView frob = root.FirstChild("frob"))
        m_strFrob = frob.GetData();
    const CXmlElementView error = root.FirstChild("err");
    // Set even when a frob arrived, so m_strError means something only while the frob is empty.
    m_strError = error ? error.GetAttribute("msg") : CWString(u"Unknown Error");
    return m_strFrob;
}

// Exchanges the frob from the last GetFrob for a token. The result is empty when the reply holds
// no token, for instance because the user did not approve.
CWString FlickrUploader::GetToken()
{
    CStringToStringMap parameters;
    SetMethodAndKey(parameters, u"flickr.auth.getToken", m_strApiKey);
    parameters.SetValue(u"frob", m_strFrob);
    ReadAuthRecord(CallRest(parameters));
    return m_strToken;
}

// Asks the site whether the held token is still accepted. The answer replaces m_strToken, so
// afterwards a token is there only if the reply contained one; the account data is then read
// again.
int FlickrUploader::CheckToken()
{
    if (m_strToken.IsEmpty())
        return 0;
    CStringToStringMap parameters;
    SetMethodAndKey(parameters, u"flickr.auth.checkToken", m_strApiKey);
    parameters.SetValue(u"auth_token", m_strToken);
    ReadAuthRecord(CallRest(parameters));
    if (m_strToken.IsNotEmpty())
        ReadAccount();
    return m_strToken.IsNotEmpty() ? 1 : 0;
}

// Returns 0 only for an unreadable reply. One without a "user" element returns 1 and leaves the
// figures as they were.
int FlickrUploader::GetUploadStatus()
{
    CStringToStringMap parameters;
    SetMethodAndKey(parameters, u"flickr.people.getUploadStatus", m_strApiKey);
    parameters.SetValue(u"auth_token", m_strToken);
    CXmlDocument document;
    CXmlElementView root;
    if (!ParseFlickrResponse(CallRest(parameters), document, root))
        return 0;
    const CXmlElementView user = root.FirstChild("user");
    if (!user)
        return 1;
    m_bPro = user.GetAttribute("ispro") == u"1" ? 1 : 0;
    // A missing "bandwidth" or "filesize" element sets its figures to 0, whereas a missing "sets"
    // element keeps the old counts.
    const CXmlElementView bandwidth = user.FirstChild("bandwidth");
    m_nBandwidthMax = ReadNumber(bandwidth, "maxkb");
    m_nBandwidthUsed = ReadNumber(bandwidth, "usedkb");
    m_nBandwidthRemaining = ReadNumber(bandwidth, "remainingkb");
    m_nFileSizeMax = ReadNumber(user.FirstChild("filesize"), "maxkb");
    if (const CXmlElementView sets = user.FirstChild("sets")) {
        m_nSetsCreated = ReadCount(sets.GetAttribute("created"));
        m_nSetsRemaining = ReadCount(sets.GetAttribute("remaining"));
    }
    return 1;
}

// Fills m_groups with names keyed by group id, so two groups of the same name both keep their
// entry.
int FlickrUploader::GetPublicGroups()
{
    if (m_strNsid.IsEmpty())
        return 0;
    CStringToStringMap parameters;
    SetMethodAndKey(parameters, u"flickr.people.getPublicGroups", m_strApiKey);
    parameters.SetValue(u"auth_token", m_strToken);
    parameters.SetValue(u"user_id", m_strNsid);
    CXmlDocument document;
    CXmlElementView root;
    if (!ParseFlickrResponse(CallRest(parameters), document, root))
        return 0;
    // Cleared only once the reply has been parsed, so a failed request keeps the earlier list.
    m_groups.RemoveAll();
    if (const CXmlElementView groups = root.FirstChild("groups")) {
        for (CXmlElementView group = groups.FirstChild("group"); group; group = group.NextSibling("group")) {
            const CWString strName = group.GetAttribute("name");
            const CWString strNsid = group.GetAttribute("nsid");
            if (strName.IsNotEmpty() && strNsid.IsNotEmpty())
                m_groups.SetValue(strNsid, strName);
        }
    }
    return 1;
}

// Sends no token, just the user id. An address missing from the reply keeps its earlier value.
int FlickrUploader::GetPeopleInfo()
{
    if (m_strNsid.IsEmpty())
        return 0;
    CStringToStringMap parameters;
    SetMethodAndKey(parameters, u"flickr.people.getInfo", m_strApiKey);
    parameters.SetValue(u"user_id", m_strNsid);
    CXmlDocument document;
    CXmlElementView root;
    if (!ParseFlickrResponse(CallRest(parameters), document, root))
        return 0;
    if (const CXmlElementView person = root.FirstChild("person")) {
        if (const CXmlElementView photos = person.FirstChild("photosurl"))
            m_strPhotosUrl = photos.GetData();
        if (const CXmlElementView profile = person.FirstChild("profileurl"))
            m_strProfileUrl = profile.GetData();
    }
    return 1;
}

int FlickrUploader::GetPhotosetList()
{
    if (m_strNsid.IsEmpty())
        return 0;
    CStringToStringMap parameters;
    SetMethodAndKey(parameters, u"flickr.photosets.getList", m_strApiKey);
    parameters.SetValue(u"auth_token", m_strToken);
    parameters.SetValue(u"user_id", m_strNsid);
    CXmlDocument document;
    CXmlElementView root;
    if (!ParseFlickrResponse(CallRest(parameters), document, root))
        return 0;
    // As with the groups, the old list goes only after a usable reply, and the sets are added in
    // the order of the reply.
    m_aPhotosets.clear();
    if (const CXmlElementView sets = root.FirstChild("photosets")) {
        for (CXmlElementView set = sets.FirstChild("photoset"); set; set = set.NextSibling("photoset")) {
            SFlickrPhotoset record;
            record.strId = set.GetAttribute("id");
            record.strPrimary = set.GetAttribute("primary");
            record.strSecret = set.GetAttribute("secret");
            record.strServer = set.GetAttribute("server");
            record.strPhotos = set.GetAttribute("photos");
            record.strFarm = set.GetAttribute("farm");
            // Title and description are child elements with text, while the other values are
            // attributes.
            if (const CXmlElementView title = set.FirstChild("title"))
                record.strTitle = title.GetData();
            if (const CXmlElementView description = set.FirstChild("description"))
                record.strDescription = description.GetData();
            m_aPhotosets.push_back(std::move(record));
        }
    }
    return 1;
}

// Returns 1 at once for a valid login. Otherwise it blocks until the user has closed the site's
// page, handling window messages meanwhile. 0 means that there was no frob or no token.
int FlickrUploader::Authorize()
{
    if (m_bTokenValid)
        return 1;
    // Without a frob the site refused or did not answer: the user hears why.
    if (GetFrob().IsEmpty()) {
        ShowMessageBox(m_strError, Translate(u"Flickr Uploader"));
        return 0;
    }
    m_strToken.Empty();
    CStringToStringMap parameters;
    parameters.SetValue(u"api_key", m_strApiKey);
    parameters.SetValue(u"perms", u"write");
    parameters.SetValue(u"frob", m_strFrob);
    // Covers the same three parameters that the address below spells out. One added to the map
    // must also go into the address, and the reverse, or the signature no longer matches.
    const CWString strSignature = SignParameters(parameters);
    const CWString strUrl = GetAuthUrl() + u"?api_key=" + UrlEncodeUtf8(m_strApiKey) + u"&perms=write&frob=" +
                            UrlEncodeUtf8(m_strFrob) + u"&api_sig=" + strSignature;

    m_spPopup.reset();
    m_spPopup = std::make_unique<CServicePopupWindow>();
    m_spPopup->SetUrl(strUrl);
    m_spPopup->SetTitle(u"Authorize");
    m_spPopup->m_nClientWidth = kAuthorizeClientWidth;
    m_spPopup->m_nClientHeight = kAuthorizeClientHeight;
    m_spPopup->m_bResizable = 1;
    // Closing the window is the only signal awaited, and it does not tell whether the user
    // approved; the token request afterwards finds that out.
    if (m_spPopup->Show())
        (void)PumpMessagesUntil(m_spPopup->m_hWnd, &kAuthorizeNever);

    if (GetToken().IsEmpty())
        return 0;
    // Comes after GetToken because the queries use the token and user id it stored.
    ReadAccount();
    m_bTokenValid = 1;
    return 1;
}
