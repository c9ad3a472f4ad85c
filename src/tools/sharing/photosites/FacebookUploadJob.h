#pragma once
// The send-to entry "Facebook...": CFacebookUploadJob keeps the images of the selection; on the
// UI thread CFacebookDlg ("Facebook Uploader") logs in, lists the albums and lets the user pick
// one or name a new one; the worker thread then shrinks each image into 600 by 600, writes it
// as a JPEG (quality 85) to a temporary copy, uploads it with its caption into the album and
// deletes the copy. The tools core runs the job as "Facebook" and deletes it when it is done.
// Thread: made on the UI thread; the body on its own.

#include <memory>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "platform/afx/Dialog.h"
#include "tools/sharing/photosites/ServiceUploadJob.h"

class CBusyDisplay;
class CFacebookClient;
class CMediaFile;

inline constexpr UINT kFacebookDlgId = 732;
inline constexpr int kFacebookMaxSide = 600;

class CFacebookDlg final : public CDialog {
public:
    explicit CFacebookDlg(CWnd* pParentWnd = nullptr);
    ~CFacebookDlg() override;

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    // Makes the client when missing and lists the album names; 1 when there is a client.
    int LoadAlbums();
    void FillAlbumList();
    void OnExistingAlbum();
    void OnNewAlbum();
    int UploadFile(const CWString& strPath, const CWString& strCaption);
    CFacebookClient* GetClient();

    CWString m_strAlbumName;
    CWString m_strLocation;
    CWString m_strDescription;
    int m_bExistingAlbum = 1;
    int m_bNewAlbum = 0;
    CWString m_strTargetAlbum;
    CWStringArray m_astrAlbumNames;

private:
    std::unique_ptr<CFacebookClient> m_spClient;
};

class CFacebookUploadJob final : public CServiceUploadJob {
public:
    explicit CFacebookUploadJob(const CMediaInfoArray& files);
    ~CFacebookUploadJob() override;

    // Makes the job and hands it to the tools core (the file command's "Facebook...").
    static void Launch(const CMediaInfoArray& files);

    bool IsConfirmed() const { return m_bConfirmed; }
    CFacebookDlg* GetDialog() const { return m_spDialog.get(); }

protected:
    int Thread() override;

private:
    // The JPEG copy to send for the record, empty when the picture cannot be read or written.
    CWString PrepareFile(CMediaFile* pFile);

    std::unique_ptr<CBusyDisplay> m_spProgress;
    std::unique_ptr<CMediaInfoArray> m_spFiles;
    std::unique_ptr<CFacebookDlg> m_spDialog;
    bool m_bConfirmed = false;
};

// The send-to commands know the sharing task by this name.
using CFacebookUploadTask = CFacebookUploadJob;
