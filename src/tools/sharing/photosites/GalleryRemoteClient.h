#pragma once
// CGalleryRemoteClient: the client of a Gallery server's remote protocol, in its two dialects
// (version 1: "gallery_remote2.php" with plain form keys; version 2: "main.php" with the
// controller "remote.GalleryRemote" and keys in "g2_form[...]"). It logs in, lists the albums
// the user may write to and adds one picture at a time; the picture streams from its file.
// Login name and password are percent-encoded in the query, so characters such as "&" stay part
// of the value; they never reach the log (the request logs addresses without their query).
// Thread: one caller at a time; every call blocks until its request has finished.

#include "core/WString.h"
#include "core/WStringArray.h"

// Puts a progress text of the gallery upload where the user sees it (the log, headless).
void ShowGalleryStatus(const CWString& strText);

class CGalleryRemoteClient {
public:
    explicit CGalleryRemoteClient(int bVersion2) : m_bVersion2(bVersion2) {}

    // 1 when the server answered the login with "status=0".
    int Login(const CWString& strBaseUrl, const CWString& strUserName, const CWString& strPassword);
    // Appends the writable albums' names and titles (same index in both lists); 1 when the
    // server answered the request.
    int FetchAlbums(CWStringArray& astrNames, CWStringArray& astrTitles);
    // 1 when the server accepted the picture.
    int AddItem(const CWString& strPath, const CWString& strAlbumName, const CWString& strCaption);

    // The text after the first "=" of the last "Auth_Token=" line; empty without one.
    static CWString ParseAuthToken(const CWString& strResponse);
    // Parses an album list answer into writable names and titles.
    static void ParseAlbums(const CWString& strResponse, CWStringArray& astrNames, CWStringArray& astrTitles);
    void SetScriptUrl(const CWString& strBaseUrl);

    const CWString& GetScriptUrl() const { return m_strScriptUrl; }
    const CWString& GetAuthToken() const { return m_strAuthToken; }
    int IsLoggedIn() const { return m_bLoggedIn; }

private:
    // The form key of the dialect: "cmd" or "g2_form[cmd]".
    CWString Key(const char16_t* pszName) const;

    CWString m_strScriptUrl;
    int m_bLoggedIn = 0;
    int m_bVersion2 = 0;
    CWString m_strAuthToken;
};
