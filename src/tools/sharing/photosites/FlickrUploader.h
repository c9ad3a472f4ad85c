#pragma once
// FlickrUploader: the client of the photo site's REST interface for one upload job. It restores
// the stored login token and checks it with the site, runs the desktop authorisation (frob, the
// site's page in a service popup, token) when needed, and reads the account: upload limits,
// public groups, photo sets and the photos page. Per photo (FlickrUpload.cpp) it uploads, polls
// the upload ticket, adds to a group pool or a photo set and creates a set.
// Requests are signed with MD5 over the shared secret and the sorted "key value" texts, as UTF-8
// bytes: those are the bytes that travel, so titles in any script sign correctly.
// The site's host, the API key and the shared secret are settings ("Flickr - API Host",
// "Flickr - API Key", "Flickr - Shared Secret") whose defaults are the program's own; the token
// lives in the secret store ("Flickr - AuthToken"), never in the settings or the log.
// Thread: the constructor, CheckToken and Authorize on the UI thread (the popup needs the message
// loop); the photo operations later on the job's worker thread; never two threads at once.

#include <memory>
#include <vector>

#include "core/Md5.h"
#include "core/StringMaps.h"
#include "core/WString.h"

class CServicePopupWindow;
class CXmlDocument;
class CXmlElementView;

inline constexpr char16_t kFlickrApiHostSetting[] = u"Flickr - API Host";
inline constexpr char16_t kFlickrApiKeySetting[] = u"Flickr - API Key";
inline constexpr char16_t kFlickrSharedSecretSetting[] = u"Flickr - Shared Secret";
inline constexpr char16_t kFlickrTokenSecret[] = u"Flickr - AuthToken";
inline constexpr char16_t kFlickrDefaultApiHost[] = u"https://api.flickr.com";
inline constexpr char16_t kFlickrDefaultApiKey[] = u"f1d9b3c7a5e20486d3b9f1a7c5e2d048";
inline constexpr char16_t kFlickrDefaultSharedSecret[] = u"b7e2d9a4c1f60385";
// "lots" of sets remaining.
inline constexpr int kFlickrLotsOfSets = 999;

// The "rsp" root of a site's answer; false when the answer does not parse.
bool ParseFlickrResponse(const CWString& strResponse, CXmlDocument& document, CXmlElementView& root);

struct SFlickrPhotoset {
    CWString strTitle;
    CWString strDescription;
    CWString strId;
    CWString strPrimary;
    CWString strSecret;
    CWString strServer;
    CWString strPhotos;
    CWString strFarm;
};

class FlickrUploader : public CMd5 {
public:
    // Reads the settings and the stored token and checks a non-empty token with the site.
    FlickrUploader();
    // Stores the token (an empty one removes it).
    ~FlickrUploader() override;
    FlickrUploader(const FlickrUploader&) = delete;
    FlickrUploader& operator=(const FlickrUploader&) = delete;

    // ---- Account (UI thread)
    // 1 authorised: a checked token, or a new one after the user granted access in the page.
    // A site that refuses or does not answer the first step gets its message shown.
    int Authorize();
    int CheckToken();
    CWString GetFrob();
    CWString GetToken();
    int GetUploadStatus();
    int GetPublicGroups();
    int GetPeopleInfo();
    int GetPhotosetList();

    // ---- Requests
    static void SetMethodAndKey(CStringToStringMap& parameters, const CWString& strMethod, const CWString& strApiKey);
    // MD5 of the shared secret and the sorted "key value" texts, as UTF-8; empty for no pairs.
    CWString SignParameters(const CStringToStringMap& parameters) const;
    // Signs and GETs; strBase empty: the REST endpoint. The answer's text, empty on failure.
    CWString CallRest(CStringToStringMap& parameters, const CWString& strBase = CWString());

    // ---- Photos (worker thread; FlickrUpload.cpp)
    CWString UploadPhoto(const CWString& strTitle, const CWString& strPath, const CWString& strDescription,
                         const CWString& strTags, int bPublic, int bFriend, int bFamily, int bHidden);
    CWString FlickrPhotosUploadCheckTickets(const CWString& strTicketId);
    int AddPhotoToGroup(const CWString& strPhotoId, const CWString& strGroupId);
    int AddPhotoToSet(const CWString& strPhotoId, const CWString& strPhotosetId);
    void CreatePhotoset(const CWString& strTitle, const CWString& strDescription, const CWString& strPrimaryPhotoId,
                        CWString& strSetId, CWString& strSetUrl);

    // ---- Account facts
    CWString GetPhotosUrl() const { return m_strPhotosUrl; }
    const CStringToStringMap& GetGroups() const { return m_groups; }
    const std::vector<SFlickrPhotoset>& GetPhotosets() const { return m_aPhotosets; }
    int GetSetsRemaining() const { return m_nSetsRemaining; }
    int IsPro() const { return m_bPro; }
    int IsTokenValid() const { return m_bTokenValid; }
    CWString GetNsid() const { return m_strNsid; }
    CWString GetUserName() const { return m_strUserName; }
    const CWString& GetApiKey() const { return m_strApiKey; }
    const CWString& GetTokenText() const { return m_strToken; }
    // The endpoints under the host.
    CWString GetRestUrl() const;
    CWString GetUploadUrl() const;
    CWString GetAuthUrl() const;
    CServicePopupWindow* GetPopup() const { return m_spPopup.get(); }
    // How long the ticket check waits between attempts (tests shorten it).
    void SetTicketWaitMs(int nWaitMs) { m_nTicketWaitMs = nWaitMs; }

private:
    // Reads the authorisation record of a getToken or checkToken answer.
    void ReadAuthRecord(const CWString& strResponse);
    // The four account reads after a token was granted or confirmed.
    void ReadAccount();

    CStringToStringMap m_groups;
    std::vector<SFlickrPhotoset> m_aPhotosets;
    int m_bPro = 0;
    CWString m_strFrob;
    CWString m_strError; // why the last frob was not given
    CWString m_strApiKey;
    CWString m_strSharedSecret;
    CWString m_strApiHost;
    CWString m_strPermissions;
    CWString m_strToken;
    CWString m_strNsid;
    CWString m_strUserName;
    CWString m_strFullName;
    CWString m_strPhotosUrl;
    CWString m_strProfileUrl;
    int m_nSetsCreated = 0;
    int m_nSetsRemaining = 0;
    int m_nBandwidthMax = 0;
    int m_nBandwidthUsed = 0;
    int m_nBandwidthRemaining = 0;
    int m_nFileSizeMax = 0;
    int m_bTokenValid = 0;
    int m_nTicketWaitMs = 1000;
    std::unique_ptr<CServicePopupWindow> m_spPopup;
};
