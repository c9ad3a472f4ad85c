#pragma once
// CLibraryServerClient: a library that lives on a library server, named "d01o://host:port/".
// Loading it finds the server (or the automatic search does), checks that both sides speak
// database version 18 (and, when the client's "Version" setting is set, the same program
// version), downloads the server's library as one zip into the connected-library folder, and
// after the load points every file and cover-art reference back at the server.
// The URL functions code file paths on server addresses with "^" escapes.
// Thread: the thread that loads the library; AdaptPathsToServer holds the library lock.

#include "core/WString.h"
#include "library/Forward.h"

#include <optional>
#include <string_view>

// "d01o://" (7 characters, compared ignoring case).
inline constexpr const char16_t* kServerLibraryScheme = u"d01o://";
inline constexpr int kServerDatabaseVersion = 18;

// True when the path begins with "d01o://" (ignoring case).
bool IsServerLibraryPath(const CWString& strPath);

class CLibraryServerClient {
public:
    explicit CLibraryServerClient(HVDB* pDatabase);
    virtual ~CLibraryServerClient();
    CLibraryServerClient(const CLibraryServerClient&) = delete;
    CLibraryServerClient& operator=(const CLibraryServerClient&) = delete;

    // Sets host and addresses (the automatic search first for
    // "d01o://localservers_autofind"); false when the search found no server.
    bool SetPath(const CWString& strPath);
    // DownloadLibrary behind a busy display; true when connected.
    bool Connect();
    // The connected flag after the attempt.
    bool DownloadLibrary();
    // After the load: file names and cover art point at the server. Does nothing unless
    // connected; true.
    bool AdaptPathsToServer();

    bool IsConnected() const { return m_bConnected; }
    const CWString& GetPath() const { return m_strPath; }
    const CWString& GetHost() const { return m_strHost; }
    // "d01o://" + host + "/" once connected; empty before.
    const CWString& GetServerAddress() const { return m_strServerAddress; }
    const CWString& GetConnectAddress() const { return m_strConnectAddress; }
    // The message the last refused version check showed (empty when none).
    const CWString& GetLastMessage() const { return m_strLastMessage; }

private:
    HVDB* m_pDatabase;
    CWString m_strPath;
    CWString m_strHost;
    CWString m_strServerAddress;
    CWString m_strConnectAddress;
    CWString m_strLastMessage;
    bool m_bConnected = false;
};

// The path of a served file's address: after the first "/" behind the scheme's "//", up to the
// "?"; none when there is no such "/".
std::optional<std::u16string_view> ServerUrlPath(std::u16string_view svUrl);
// base through the first "/" after the scheme's "//", path, and query from "?" on; false (all
// emptied) when there is no such "/".
bool SplitServerUrl(const CWString& strUrl, CWString& strBase, CWString& strPath, CWString& strQuery);
// The path's UTF-8 bytes with "\\", "#", "?", "&", "=", "^" and bytes outside 0x20-0x7F as
// "^" + two lower-case hex digits.
void EncodeServerUrlPath(CWString& strUrl);
void DecodeServerUrlPath(CWString& strUrl);
