#pragma once
// CFacebookClient: the client of the social network's REST interface for one upload dialog and
// its job. It logs in through the desktop login flow (an auth token, the login page in a
// service popup, the session), lists the photo albums, creates an album and uploads photos.
// Calls are signed with MD5 over the sorted "key=value" texts and the secret, as the UTF-8 bytes
// that travel; the values are percent-encoded in the query after signing, so no value can add a
// parameter. The REST and login hosts, the API key and the application secret are settings
// ("Facebook - API Host", "Facebook - Login Host", "Facebook - API Key", "Facebook - Secret")
// with the program's own defaults; the session lives only in memory and never reaches the log.
// Thread: one caller at a time. The login page always opens on the UI thread: a login asked
// for on another thread waits there until the UI thread has run it.

#include <map>
#include <memory>
#include <vector>

#include "core/Md5.h"
#include "core/StringMaps.h"
#include "core/WString.h"
#include "core/WStringArray.h"

class CServicePopupWindow;

inline constexpr char16_t kFacebookApiHostSetting[] = u"Facebook - API Host";
inline constexpr char16_t kFacebookLoginHostSetting[] = u"Facebook - Login Host";
inline constexpr char16_t kFacebookApiKeySetting[] = u"Facebook - API Key";
inline constexpr char16_t kFacebookSecretSetting[] = u"Facebook - Secret";
inline constexpr char16_t kFacebookDefaultApiHost[] = u"https://api.facebook.com";
inline constexpr char16_t kFacebookDefaultLoginHost[] = u"https://www.facebook.com";
inline constexpr char16_t kFacebookDefaultApiKey[] = u"a4c7e1f9b2d83065c1e7a9f4d2b60837";
inline constexpr char16_t kFacebookDefaultSecret[] = u"e8b3f6a1c9d24705b6e8a3c1f7d95024";
inline constexpr unsigned kFacebookFirstCallId = 0x10000000;

class CFacebookClient : public CMd5 {
public:
    // Reads the hosts, the key and the secret from the settings.
    CFacebookClient();
    ~CFacebookClient() override;
    CFacebookClient(const CFacebookClient&) = delete;
    CFacebookClient& operator=(const CFacebookClient&) = delete;

    // 1 when a session was obtained after the login page closed.
    int Login();
    CWString CreateToken();
    // The secret after the call (the session's when one was granted).
    CWString GetSession();
    // The number of albums listed (0 on failure).
    int GetAlbums();
    CWStringArray GetAlbumNames();
    // 1 when the network created the album; strName comes back without "&" and "?".
    int CreateAlbum(CWString& strName, CWString strLocation, CWString strDescription);
    int UploadToAlbum(const CWString& strPath, const CWString& strAlbumName, const CWString& strCaption);
    int UploadPhoto(const CWString& strPath, const CWString& strAlbumId, const CWString& strCaption);

    void SetCommonParameters(CStringToStringMap& parameters, const CWString& strMethod, bool bWithSession);
    // MD5 of the sorted texts joined, then the secret, over UTF-8; sorts the array.
    CWString Sign(CWStringArray& astrParameters) const;
    // Signs and GETs; strBase empty: the REST endpoint. The answer's text, empty on failure.
    CWString Call(const CStringToStringMap& parameters, const CWString& strBase = CWString());

    CWString GetRestUrl() const { return m_strApiHost + u"/bestserver.php"; }
    CWString GetLoginUrl() const;
    const std::vector<std::map<CWString, CWString>>& GetAlbumList() const { return m_aAlbums; }
    int IsLoggedIn() const { return m_bLoggedIn; }
    const CWString& GetSessionKey() const { return m_strSessionKey; }
    const CWString& GetApiKey() const { return m_strApiKey; }
    CServicePopupWindow* GetPopup() const { return m_spPopup.get(); }

private:
    // The login, run on the UI thread.
    int LoginOnUiThread();

    std::vector<std::map<CWString, CWString>> m_aAlbums;
    CWString m_strSessionKey;
    CWString m_strUserId;
    CWString m_strExpires;
    CWString m_strSecret;
    CWString m_strApplicationSecret;
    CWString m_strApiKey;
    CWString m_strApiHost;
    CWString m_strLoginHost;
    CWString m_strAuthToken;
    unsigned m_nCallId = kFacebookFirstCallId;
    int m_bLoggedIn = 0;
    std::unique_ptr<CServicePopupWindow> m_spPopup;
};
