#pragma once
// GalleryUpload: the client of the gallery service ("Nolk05 Galleries"): its account requests
// over HTTP, and the upload of a generated gallery as a zip archive by FTP followed by the
// submit request that publishes it.
// Where the service is: the setting "MyGal - Service Configuration" (default: product string
// 31) names a text holding the address of the service's submit script with its "method=";
// "MyGal - Upload Configuration" (default: product string 30) names a text holding the FTP
// address the archives go to. A host may carry its port ("host:2121").
// Rulings:
// - E-mail and password are percent-encoded in the requests like the titles, and no log line
//   carries them (the HTTP layer logs addresses without their query).
// - A service address may be "https://" as well as "http://".
// - Questions to the user (retry an upload) are asked on the UI thread; a cancel while one is
//   pending answers it with Cancel.
// Thread: the gallery worker's; SetCancel and GetStatus from any.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "core/WString.h"
#include "platform/base/WinTypes.h"
#include "tools/sharing/transfer/FtpUploader.h"

class CMyGalSettings;

inline constexpr int kNotifyGalleryFinished = 34069;

class GalleryUpload : public CFtpUploader {
public:
    // Reads the service configuration; the output folder is the generated gallery's.
    GalleryUpload(const CMyGalSettings& settings, const CWString& strOutputFolder);
    ~GalleryUpload() override;

    int ValidateLogin();
    int IsGalleryNameFree(const CWString& strName);
    int RequestPassword();
    // The service's reply to the submit, or an error text ("Error: ...", "User Cancel.").
    CWString SendSubmit();
    // The largest archive the service takes; 0 when it cannot be asked.
    int64_t GetMaximumSize();
    int UploadZip();

    CWString GetStatus() const;
    void SetStatus(const CWString& strText);
    void SetCancel() { m_bCancel = TRUE; }
    bool IsCancelled() const { return m_bCancel.load() != FALSE; }
    void SetMakePublic(int bMakePublic) { m_bMakePublic = bMakePublic; }

    const CWString& GetBaseAddress() const { return m_strBaseAddress; }
    int HasService() const { return m_bService; }
    const CWString& GetZipPath() const { return m_strZipPath; }
    const CWString& GetGuidText() const { return m_strGuid; }

private:
    void ReadConfiguration();
    bool ZipGallery();
    // The request's reply; empty when it cannot be sent.
    CWString Request(const CWString& strAddress);
    CWString Credentials() const;

    CWString m_strGuid;
    CWString m_strZipPath;
    CWString m_strEmail;
    CWString m_strPassword;
    CWString m_strOutputFolder;
    CWString m_strTitle;
    CWString m_strDescription;
    int m_bMakePublic = 0;
    std::atomic<BOOL> m_bCancel{FALSE};
    mutable std::mutex m_lock;
    CWString m_strStatus; // guarded by m_lock
    CWString m_strBaseAddress;
    int m_bService = 0;
};

// The host (with its port, when given) of an FTP address text; empty when the text is no
// "ftp://" address.
CWString GalleryFtpHost(const CWString& strAddress);
// The configured locations of the service's two address texts.
CWString GetGalleryServiceConfiguration();
CWString GetGalleryUploadConfiguration();
// Asks on the UI thread (at once when called there or when there is none) and waits for the
// answer; nCancelled when the flag is set first.
int AskOnUiThread(const std::function<int()>& fnAsk, const std::atomic<BOOL>& bCancel, int nCancelled);
