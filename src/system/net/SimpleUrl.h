#pragma once
// CSimpleUrl: the splitter of the program's own link scheme ("vxstore://host/path?a=1&b=2"):
// scheme, host, port and path, and the query pairs as "name=value" texts.
// CCrackedUrl: a web address taken apart (scheme, user name, password, host, port, path, the
// extra part from "?" or "#" with its query names and values) and put back together. Parts
// are kept as written: nothing is decoded. The port is the scheme's default (ftp 21, http 80,
// https 443) when the address gives none, so Compose writes it out.
// Ruling: a password in a cracked address is never logged; Compose is for building requests.
// Thread: any.

#include "core/WString.h"
#include "core/WStringArray.h"

class CSimpleUrl {
public:
    explicit CSimpleUrl(const CWString& strUrl);

    // True when the text was taken apart; the members keep what was set until a failure.
    bool Parse(const CWString& strUrl);
    // The value of the first pair named so (no case), percent-decoded when asked; empty when
    // there is none.
    CWString GetQueryValue(const CWString& strName, bool bDecode) const;

    CWString m_strUrl;
    CWStringArray m_astrQuery;
    CWString m_strScheme;
    CWString m_strHost;
    CWString m_strPort;
    CWString m_strPath;
};

// The store code knows the address parser by this name.
using CParsedURL = CSimpleUrl;

// The system's scheme numbers.
enum EInternetScheme : int {
    eInternetSchemeUnknown = -1,
    eInternetSchemeDefault = 0,
    eInternetSchemeFtp = 1,
    eInternetSchemeGopher = 2,
    eInternetSchemeHttp = 3,
    eInternetSchemeHttps = 4,
    eInternetSchemeFile = 5,
    eInternetSchemeNews = 6,
    eInternetSchemeMailto = 7,
};

class CCrackedUrl {
public:
    explicit CCrackedUrl(const CWString& strUrl);

    bool Parse(const CWString& strUrl);
    CWString Compose() const;

    CWString m_strUrl;
    bool m_bFailed = false;
    CWString m_strScheme;
    CWString m_strHost;
    int m_nScheme = eInternetSchemeUnknown;
    uint16_t m_nPort = 0;
    CWString m_strUserName;
    CWString m_strPassword;
    CWString m_strUrlPath;
    CWString m_strExtra;
    CWString m_strFragment;
    CWString m_strQuery;
    CWStringArray m_astrQueryNames;
    CWStringArray m_astrQueryValues;

private:
    CCrackedUrl() = default;
};

// A reference ("../a.mp3", "/a.mp3", "//host/a.mp3", "?q") read against the address it was
// found at, as a browser resolves it; an absolute reference stands as it is.
CWString ResolveUrlReference(const CWString& strBase, const CWString& strReference);
