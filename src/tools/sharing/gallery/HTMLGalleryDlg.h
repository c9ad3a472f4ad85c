#pragma once
// CHTMLGalleryDlg ("Web Gallery Creator"): title, description and template of a web gallery,
// whether large pictures are capped at 1280 x 1024, and where it goes: a local folder or an
// FTP server. Its values persist in "Properties" ("HTML Gallery Creator - ...", "HTML Gallery
// Upload - ..."). It builds the gallery for a preview and, from the publishing job's worker,
// for the real run.
// Rulings:
// - The output folder is erased only when it holds the marker file a gallery of ours leaves
//   there (or lies inside the program's temporary folder); the question is never kept. A
//   folder with other files, "/", the home and the user's standard folders are refused: the
//   user picks another one (OK keeps the dialog open).
// - A web address that begins with "http://" or "https://" keeps its scheme.
// - The password is not stored: "HTML Gallery Upload - PWD" is always written empty.
// Thread: the UI thread, but BuildGallery (the job's worker, once the dialog has closed).

#include <atomic>
#include <memory>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "platform/afx/Dialog.h"

class CWebGalleryGenerator;

inline constexpr UINT kHTMLGalleryDlgId = 717;
inline constexpr char16_t kGalleryMarkerName[] = u".halvora-gallery";
inline constexpr char16_t kDefaultGalleryTemplate[] = u"Slideshow Gray";

class CHTMLGalleryDlg : public CDialog {
public:
    // The dialog reads its settings; the list stays the caller's.
    explicit CHTMLGalleryDlg(CMediaInfoArray* pFiles, CWnd* pParentWnd = nullptr);
    ~CHTMLGalleryDlg() override;

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    void FillTemplateCombo();
    void OnBrowse();
    void OnUploadFtp();
    void OnSaveLocal();
    void OnPreview();

    CWString GetOutputFolder() const;
    CWString GetTemplateFolder() const;
    // 1 when the output folder exists, is empty (but for our marker) and writable.
    int PrepareOutputFolder();
    // The index page's path; empty on failure. pCancel, when given, stops the run when set.
    CWString BuildGallery(std::atomic<BOOL>* pCancel = nullptr);

    CWString GetWebUrl() const;
    CWString NormalizeFtpPath() const;
    CWString GetFtpHost() const;
    CWString GetFtpFolder() const;
    // The generator of the run in progress (status and cancel for the job); null between runs.
    CWebGalleryGenerator* GetGenerator() { return m_pGenerator.load(); }

    CWString m_strTemplate;
    CWString m_strTitle;
    CWString m_strDescription;
    CWString m_strOutputFolder;
    CWString m_strFtpPath;
    CWString m_strPort;
    CWString m_strWebUrl;
    CWString m_strLogin;
    CWString m_strPassword;
    CWString m_strStoredPath;
    int m_bCapFiles = 0;
    int m_bAnonymous = 0;
    int m_bRememberPassword = 0;
    int m_bUpload = 0;
    int m_bUseCustomFolder = 0;
    int m_bOpenInBrowser = 1;
    int m_bStoredCapFiles = 0;
    CWStringArray m_astrTemplateNames;

private:
    void ReadSettings();
    void WriteSettings();
    void EnableUploadControls(bool bEnable);
    int CheckOutputFolder(const CWString& strFolder);

    CMediaInfoArray* m_pFiles;
    std::atomic<CWebGalleryGenerator*> m_pGenerator{nullptr};
};

// The template folders under "Data/Web Gallery/" of the install folder.
CWStringArray GetGalleryTemplateNames();
// "/", the home and the user's standard folders: never erased.
bool IsProtectedFolder(const CWString& strFolder);
