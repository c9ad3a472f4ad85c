#pragma once
// The send-to entry "Web or FTP Server...": the dialog ZNFtpUpload ("FTP File Upload") offers
// the five servers used last or a new one, then every selected file goes into the chosen
// server folder; a name that is already taken in this upload gets "_1", "_2", ... before its
// extension. The servers ("FtpHost%i", "FtpPath%i", "FtpLogin%i" in "Properties", slot 0 the
// latest) are remembered; passwords never are. A busy display lets the user cancel between
// files.
// Rulings:
// - Missing levels of the server folder are made one by one.
// - Files go up through CFtpUploader: a failed transfer keeps the server's old file.
// Thread: the UI thread.

#include <array>
#include <memory>

#include "core/WString.h"
#include "platform/afx/Dialog.h"

class CBusyDisplay;
class CFtpUploader;
class CMediaInfoArray;

inline constexpr UINT kFtpUploadDlgId = 616;
inline constexpr int kFtpStoredServers = 5;

class ZNFtpUpload : public CDialog {
public:
    explicit ZNFtpUpload(CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    void SetStoredHost(const CWString& strHost, const CWString& strPath, const CWString& strLogin, int nIndex);
    void OnAnonymousLogin();
    void OnHostSelChange();

    CWString m_strAddress;
    CWString m_strCountText;
    CWString m_strPort;
    CWString m_strLogin;
    CWString m_strPath;
    CWString m_strPassword;
    int m_bAnonymous = 0;
    std::array<CWString, kFtpStoredServers> m_astrHosts;
    std::array<CWString, kFtpStoredServers> m_astrPaths;
    std::array<CWString, kFtpStoredServers> m_astrLogins;

private:
    bool m_bInitialised = false;
};

// The send-to command "Web or FTP Server..." knows the dialog by this name.
using CFTPUploadDlg = ZNFtpUpload;

class CFtpUploadJob {
public:
    CFtpUploadJob();
    ~CFtpUploadJob();

    // The stored servers into the job's lists (and the dialog's rows).
    void ReadStoredServers(ZNFtpUpload* pDialog);
    // The address becomes slot 0; the other stored servers follow, up to five.
    void SaveServerList();
    // 0 asks the command to show the dialog again (no connection).
    int Transfer(const CMediaInfoArray& files);
    int EnterRemoteFolder();
    // The name for the server: the file's own, or with "_%i" before the extension when it is
    // among the names used (a "*"-separated list starting with "*"), which it joins.
    static CWString MakeRemoteName(const CWString& strFileName, CWString& strUsedNames);
    // Splits the address into host and folder (a host with a "." then "/" and a folder).
    void SplitAddress();

    CWString m_strHost;
    CWString m_strPath;
    CWString m_strPort = u"21";
    CWString m_strLogin;
    CWString m_strPassword;
    CWString m_strRemoteFolder;
    int m_bAnonymous = 0;
    int m_nTransferred = 0;
    int m_nAttempted = 0;
    std::array<CWString, kFtpStoredServers> m_astrHosts;
    std::array<CWString, kFtpStoredServers> m_astrPaths;
    std::array<CWString, kFtpStoredServers> m_astrLogins;

private:
    std::unique_ptr<CFtpUploader> m_spUploader;
};

// Shows the dialog and uploads; the job with what it did, for its caller to drop.
std::unique_ptr<CFtpUploadJob> UploadFilesByFtp(const CMediaInfoArray& files);
