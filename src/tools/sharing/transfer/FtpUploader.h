#pragma once
// CFtpUploader: puts single files on an FTP server and reports its progress through a callback
// and a status text ("Connecting to %s", "Opening...", "Uploading (%s of %s)", "Upload
// Complete"). The gallery service's upload client connects, changes to its server folder on
// the connection and puts one archive.
// Rulings:
// - A file goes to a temporary name beside the target first and is renamed over it once the
//   server has taken all of it, so a failed or short transfer keeps the old remote file.
// - A transfer that stops early is a failure; the status then tells so rather than "Upload
//   Complete".
// - The progress text comes at the byte points of 256-byte blocks with a text every 64 blocks:
//   once the total passes 16 KB, and again each further 16 KB.
// Thread: the owner's; the callback runs on it.

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/WString.h"
#include "platform/base/WinTypes.h"

class CFtpConnection;

class CFtpUploader {
public:
    using ProgressCallback = void (*)(int nCode, void* pUserData);

    CFtpUploader();
    virtual ~CFtpUploader();
    CFtpUploader(const CFtpUploader&) = delete;
    CFtpUploader& operator=(const CFtpUploader&) = delete;

    // 1 when connected; 0 when already connected or the server could not be reached or
    // refused the login. nPort is the server's port (21 unless a test says otherwise).
    int Connect(const CWString& strHost, const CWString& strUser, const CWString& strPassword, int nPort = 21);
    // Closes the connection, so that Connect may open a new one.
    void Disconnect();
    // 1 when the whole file is on the server under the remote name (empty: the local name).
    int PutFile(const CWString& strLocalPath, const CWString& strRemoteName);

    // The connection, for the owner's folder changes; null until connected.
    CFtpConnection* GetConnection() { return m_spConnection.get(); }
    CWString GetStatusText() const { return m_strStatus; }

    ProgressCallback m_pfnCallback = nullptr;
    void* m_pUserData = nullptr;
    // When set and raised (from any thread), a transfer stops and fails.
    const std::atomic<BOOL>* m_pCancel = nullptr;

private:
    void SetStatus(const CWString& strText);

    std::unique_ptr<CFtpConnection> m_spConnection;
    CWString m_strStatus;
};

// The remote name a file is written under before it replaces the target.
CWString MakeFtpTemporaryName(const CWString& strRemoteName);
// The bytes after which a progress text comes, counted from 1: 16 KB + 1, 32 KB + 1, ...
inline constexpr int64_t kFtpProgressStep = 64 * 256;
