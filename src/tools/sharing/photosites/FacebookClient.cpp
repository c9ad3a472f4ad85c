/*
 * Builds signed REST calls to Facebook, reads the XML answers and keeps the login state and album
 * list that later calls depend on. A login fetches a token, shows the login page in a popup until
 * it closes, then trades the token for a session whose key and secret serve the calls that follow.
 * Listing and creating albums log in first when needed, while an upload by album name gets its
 * album id from the cached list. GET requests are signed and sent in one place; the photo upload
 * signs its own fields because it posts a multipart body. Failures come back as 0 or empty text.
 */
#include "tools/sharing/photosites/FacebookClient.h"

#include <algorithm>
#include <future>
#include <string>

#include "core/Encoding.h"
#include "core/NumberText.h"
#include "platform/window/UiThread.h"
#include "system/files/TextFile.h"
#include "system/log/LogScope.h"
#include "system/net/MultipartBody.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "system/window/MessagePump.h"
#include "system/xml/XmlDocument.h"
#include "tools/sharing/photosites/ServiceFiles.h"
#include "tools/sharing/transfer/ServicePopupWindow.h"

namespace {

constexpr int kLoginClientWidth = 646;
constexpr int kLoginClientHeight = 436;
constexpr int kFacebookUploadTimeoutMs = 60000;
// The login page is waited for until its window goes.
constexpr int kLoginNever = 0;

// An answer of the network: the children of the expected root element. An answer that does not
// parse, or has another root, holds no values; an error answer holds its error code.
class CFacebookResponse {
public:
    // Sorts the answer into one of three states: the expected root, an error root, or neither. In
    // the last state IsError() is false too, so callers must test Root() as well before they count
    // a call as successful.
    CFacebookResponse(const CWString& strText, std::string_view svRoot)
    {
        if (strText.IsEmpty() || !m_document.Parse(strText))
            return;
        const CXmlElementView root = m_document.GetRootView();
        if (root && root.NameIs(svRoot))
            m_root = root;
        else if (root && root.NameIs("error_response"))
            m_error = root;
        m_bParsed = static_cast<bool>(root);
    }

    // A missing root, a missing child and an empty child all give empty text, so callers test the
    // value for emptiness.
    CWString GetValue(std::string_view svName) const
    {
        const CXmlElementView child = m_root ? m_root.FirstChild(svName) : CXmlElementView();
        return child ? child.GetData() : CWString();
    }
    const CXmlElementView& Root() const { return m_root; }
    // The error code of an error answer; 0 when it reports none.
    int GetErrorCode() const
    {
        // Both roots are searched, because an error element may also sit inside the expected root
        // and not only under "error_response".
        for (const CXmlElementView& where : {m_root, m_error}) {
            if (!where)
                continue;
            // The presence of the element marks the error, not its number. A code below 1 is
            // raised to 1, so an element holding 0 yields 1 and a result of 0 keeps meaning that
            // no code was found.
            for (const char* pszName : {"error_code", "error"})
                if (const CXmlElementView code = where.FirstChild(pszName))
                    return std::max(1, static_cast<int>(TextToInt64(code.GetData())));
        }
        return 0;
    }
    // An "error_response" counts as an error even without a code element; the code shown to the
    // user is then 0.
    bool IsError() const { return m_error || GetErrorCode() != 0; }

private:
    CXmlDocument m_document;
    CXmlElementView m_root;
    CXmlElementView m_error;
    bool m_bParsed = false;
};

void ShowFacebookError(int nCode, const char16_t* pszCaption)
{
    ShowMessageBox(CWString::FormatNew(u"Facebook Error Code: %d", nCode), pszCaption);
}

// "&" and "?" go from the text; true when any was there.
bool RemoveQueryCharacters(CWString& strText)
{
    // Adding the two results makes both removals run; a short-circuiting "or" would skip the
    // second once the first had found something. "a&b?c" becomes "abc" and gives true.
    return (strText.Remove(u'&') + strText.Remove(u'?')) > 0;
}

} // namespace

CFacebookClient::CFacebookClient()
    : m_strApplicationSecret(ReadServiceSetting(kFacebookSecretSetting, kFacebookDefaultSecret)),
      m_strApiKey(ReadServiceSetting(kFacebookApiKeySetting, kFacebookDefaultApiKey)),
      m_strApiHost(ReadServiceSetting(kFacebookApiHostSetting, kFacebookDefaultApiHost)),
      m_strLoginHost(ReadServiceSetting(kFacebookLoginHostSetting, kFacebookDefaultLoginHost))
{
    // m_strSecret is the secret that signs. It starts as the application's, is replaced by the
    // session's in GetSession, and is set back in CreateToken.
    m_strSecret = m_strApplicationSecret;
}

CFacebookClient::~CFacebookClient() = default;

CWString CFacebookClient::GetLoginUrl() const
{
    return m_strLoginHost + u"/login.php?api_key=" + UrlEncodeUtf8(m_strApiKey) + u"&v=1.0&auth_token=" +
           UrlEncodeUtf8(m_strAuthToken) + u"&popup";
}

// Empties the map first, so parameters of the method itself must be set after this call. Each call
// raises the call id before using it: the first request carries "10000001" in hexadecimal.
void CFacebookClient::SetCommonParameters(CStringToStringMap& parameters, const CWString& strMethod, bool bWithSession)
{
    parameters.RemoveAll();
    parameters.SetValue(u"method", strMethod);
    parameters.SetValue(u"api_key", m_strApiKey);
    parameters.SetValue(u"v", u"1.0");
    if (bWithSession && m_strSessionKey.IsNotEmpty())
        parameters.SetValue(u"session_key", m_strSessionKey);
    ++m_nCallId;
    parameters.SetValue(u"call_id", CWString::FormatNew(u"%x", m_nCallId));
}

// The order is that of the UTF-8 bytes, which can differ from that of UTF-16 units for characters
// outside the basic plane. The texts are joined without separators: "v=1.0" and "api_key=K" give
// "api_key=Kv=1.0", followed by the secret.
CWString CFacebookClient::Sign(CWStringArray& astrParameters) const
{
    std::vector<std::string> aTexts;
    for (const CWString& strText : astrParameters)
        aTexts.push_back(strText.ToUtf8());
    std::sort(aTexts.begin(), aTexts.end());
    astrParameters.RemoveAll();
    std::string strAll;
    for (const std::string& strText : aTexts) {
        astrParameters.Add(CWString::FromUtf8(strText));
        strAll += strText;
    }
    // The secret is appended after sorting, so it stays last whatever its first character is.
    strAll += m_strSecret.ToUtf8();
    return Md5OfText(strAll.size(), strAll.data());
}

CWString CFacebookClient::Call(const CStringToStringMap& parameters, const CWString& strBase)
{
    CWStringArray astrTexts;
    for (const auto& node : parameters)
        astrTexts.Add(node.m_key + u"=" + node.m_value);
    const CWString strSignature = Sign(astrTexts);
    // A base passed in is used as it stands and the first parameter gets no "&" before it, so the
    // base must already end where a query can begin, for instance with "?".
    CWString strUrl = strBase.IsEmpty() ? GetRestUrl() + u"?" : strBase;
    // Signed over the values as they are; sent encoded, so a value stays one value.
    bool bFirst = true;
    for (const auto& node : parameters) {
        strUrl += (bFirst ? u"" : u"&") + node.m_key + u"=" + UrlEncodeUtf8(node.m_value);
        bFirst = false;
    }
    strUrl += (bFirst ? u"sig=" : u"&sig=") + strSignature;
    return LoadTextFromFileOrUrl(strUrl);
}

// Starts a login afresh: the old token is dropped so that a failed request returns empty text, and
// signing goes back to the application secret because no new session exists yet.
CWString CFacebookClient::CreateToken()
{
    m_strAuthToken.Empty();
    m_strSecret = m_strApplicationSecret;
    CStringToStringMap parameters;
    SetCommonParameters(parameters, u"facebook.auth.createToken", false);
    CXmlDocument document;
    const CWString strResponse = Call(parameters);
    if (strResponse.IsNotEmpty() && document.Parse(strResponse)) {
        const CXmlElementView root = document.GetRootView();
        if (root && root.NameIs("auth_createToken_response"))
            m_strAuthToken = root.GetData();
    }
    m_strAuthToken.Trim();
    return m_strAuthToken;
}

// Needs the token from CreateToken, and the user must have finished with the login page. The
// request is signed with the secret in force before the call; key, user id, expiry and secret are
// then replaced together, and only by an answer without an error.
CWString CFacebookClient::GetSession()
{
    CStringToStringMap parameters;
    SetCommonParameters(parameters, u"facebook.auth.getSession", false);
    parameters.SetValue(u"auth_token", m_strAuthToken);
    const CFacebookResponse response(Call(parameters), "auth_getSession_response");
    if (response.Root() && !response.IsError()) {
        m_strSessionKey = response.GetValue("session_key");
        m_strUserId = response.GetValue("uid");
        m_strExpires = response.GetValue("expires");
        m_strSecret = response.GetValue("secret");
    }
    return m_strSecret;
}

int CFacebookClient::LoginOnUiThread()
{
    if (CreateToken().IsEmpty())
        return 0;
    // Destroys an earlier popup before the next is built; the assignment alone would create the
    // new one first.
    m_spPopup.reset();
    m_spPopup = std::make_unique<CServicePopupWindow>();
    m_spPopup->SetUrl(GetLoginUrl());
    m_spPopup->SetTitle(u"Login");
    m_spPopup->m_nClientWidth = kLoginClientWidth;
    m_spPopup->m_nClientHeight = kLoginClientHeight;
    m_spPopup->m_bResizable = 1;
    // Blocks here, handling messages, until the popup is gone. Its closing does not tell whether
    // the user logged in; the session request afterwards finds that out.
    if (m_spPopup->Show())
        (void)PumpMessagesUntil(m_spPopup->m_hWnd, &kLoginNever);
    const CWString strApplicationSecret = m_strApplicationSecret;
    // Only a session's own secret counts: the application's would sign nothing of the user's.
    if (GetSession().IsEmpty() || m_strSessionKey.IsEmpty()) {
        m_strSecret = strApplicationSecret;
        return 0;
    }
    m_bLoggedIn = 1;
    return 1;
}

// On the UI thread the login runs directly, since posting it and then waiting would block the very
// thread that has to run it.
int CFacebookClient::Login()
{
    // Without a UI thread (a tool run headless) the caller's thread is the only one there is.
    if (IsUiThread() || GetUiThreadId() == 0)
        return LoginOnUiThread();
    auto spResult = std::make_shared<std::promise<int>>();
    std::future<int> result = spResult->get_future();
    if (!PostToUiThread([this, spResult] { spResult->set_value(LoginOnUiThread()); }))
        return 0;
    // A UI thread that goes before it ran the login drops the task: no login then.
    try {
        return result.get();
    } catch (const std::future_error&) {
        return 0;
    }
}

// The cached list is cleared before anything can fail, so no stale albums survive an error. A
// result of 0 can also mean that the account has no albums.
int CFacebookClient::GetAlbums()
{
    m_aAlbums.clear();
    if (!m_bLoggedIn && !Login())
        return 0;
    CStringToStringMap parameters;
    SetCommonParameters(parameters, u"facebook.photos.getAlbums", true);
    const CWString strResponse = Call(parameters);
    if (strResponse.IsEmpty())
        return 0;
    const CFacebookResponse response(strResponse, "photos_getAlbums_response");
    // Tested before the root, because an "error_response" leaves the root empty and would
    // otherwise end without a message.
    if (response.IsError()) {
        ShowFacebookError(response.GetErrorCode(), u"Error Getting Album List!");
        return 0;
    }
    if (!response.Root())
        return 0;
    for (CXmlElementView album = response.Root().FirstChild("album"); album; album = album.NextSibling("album")) {
        // Each album becomes a map from child element name to text, for example "aid" to "12" and
        // "name" to "Trip". If a name repeats, the last one wins.
        std::map<CWString, CWString> values;
        for (CXmlElementView child = album.FirstChild(); child; child = child.NextSibling())
            values[child.GetName()] = child.GetData();
        m_aAlbums.push_back(std::move(values));
    }
    return static_cast<int>(m_aAlbums.size());
}

// Loads the list only when it is empty. Albums without a name are left out, so positions here need
// not match those in GetAlbumList().
CWStringArray CFacebookClient::GetAlbumNames()
{
    if (m_aAlbums.empty())
        (void)GetAlbums();
    CWStringArray astrNames;
    for (const auto& album : m_aAlbums) {
        const auto it = album.find(u"name");
        if (it != album.end() && it->second.IsNotEmpty())
            astrNames.Add(it->second);
    }
    return astrNames;
}

int CFacebookClient::CreateAlbum(CWString& strName, CWString strLocation, CWString strDescription)
{
    bool bRemoved = RemoveQueryCharacters(strName);
    // The removal stands before the "or", so it runs even when an earlier text already had
    // characters removed.
    bRemoved = RemoveQueryCharacters(strLocation) || bRemoved;
    bRemoved = RemoveQueryCharacters(strDescription) || bRemoved;
    if (bRemoved)
        ShowMessageBox(Translate(u"Some invalid characters ? and & removed from name."), Translate(u"Information"));
    // Checked after the cleaning: a name such as "?&" is empty by now and ends here before any
    // login.
    if (strName.IsEmpty())
        return 0;
    if (!m_bLoggedIn && !Login())
        return 0;
    CStringToStringMap parameters;
    SetCommonParameters(parameters, u"facebook.photos.createAlbum", true);
    parameters.SetValue(u"name", strName);
    if (strLocation.IsNotEmpty())
        parameters.SetValue(u"location", strLocation);
    if (strDescription.IsNotEmpty())
        parameters.SetValue(u"description", strDescription);
    const CFacebookResponse response(Call(parameters), "photos_createAlbum_response");
    // Made only when the network says so: the answer names the new album.
    int bCreated = response.Root() && !response.IsError() && response.GetValue("aid").IsNotEmpty() ? 1 : 0;
    // An answer with neither an error nor an album id returns 0 without a message. The list is
    // reloaded in either case, so UploadToAlbum can find a new album by its name.
    if (response.IsError())
        ShowFacebookError(response.GetErrorCode(), u"Error Creating Album!");
    (void)GetAlbums();
    return bCreated;
}

int CFacebookClient::UploadToAlbum(const CWString& strPath, const CWString& strAlbumName, const CWString& strCaption)
{
    if (m_aAlbums.empty() && GetAlbums() == 0)
        return 0;
    // The name must match exactly and the first match decides: a later album of the same name is
    // not tried, even when the first has no id.
    for (const auto& album : m_aAlbums) {
        const auto itName = album.find(u"name");
        if (itName == album.end() || itName->second != strAlbumName)
            continue;
        const auto itId = album.find(u"aid");
        if (itId == album.end() || itId->second.IsEmpty())
            return 0;
        return UploadPhoto(strPath, itId->second, strCaption);
    }
    return 0;
}

// Does not log in by itself; without a session the request simply goes out without a session key.
int CFacebookClient::UploadPhoto(const CWString& strPath, const CWString& strAlbumId, const CWString& strCaption)
{
    CStringToStringMap parameters;
    SetCommonParameters(parameters, u"facebook.photos.upload", true);
    parameters.SetValue(u"aid", strAlbumId);
    if (strCaption.IsNotEmpty())
        parameters.SetValue(u"caption", strCaption);
    CWStringArray astrTexts;
    for (const auto& node : parameters)
        astrTexts.Add(node.m_key + u"=" + node.m_value);
    // Added only after the texts were collected, so the signature does not cover itself. The photo
    // is not part of the signed text either.
    parameters.SetValue(u"sig", Sign(astrTexts));

    // Fields carry the raw values, the same ones that were signed; percent-encoding belongs only
    // to the query built in Call.
    CMultipartBody body;
    for (const auto& node : parameters)
        body.AddField(CWString::FormatNew(u"name=\"%s\"", node.m_key), node.m_value);
    // The network needs the file's name, never where it lies on this computer.
    if (!body.AddFileFromPath(strPath, CWString::FormatNew(u"filename=\"%s\"", ServiceFileName(strPath)),
                              ServiceContentType(strPath)))
        return 0;
    const CFacebookResponse response(UploadMultipart(GetRestUrl(), body, kFacebookUploadTimeoutMs),
                                     "photos_upload_response");
    if (response.IsError()) {
        ShowFacebookError(response.GetErrorCode(), u"Error Uploading Photo!");
        return 0;
    }
    // An answer that is empty, unreadable or has an unexpected root counts as a failure, but shows
    // no message.
    return response.Root() ? 1 : 0;
}
