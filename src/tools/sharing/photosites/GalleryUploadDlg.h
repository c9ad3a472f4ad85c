#pragma once
// The send-to entry "Menalto Gallery...": CGalleryUploadDlg ("Gallery Upload") asks for the
// Gallery server's address and path, the login, the album (with "Find Albums" listing the
// writable ones), a caption expression, size limits and a JPEG conversion; UploadToGallery
// then logs in once and sends every picture of the list, resized or converted into temporary
// copies that are deleted after their upload. The choices live in "Properties" as
// "Gallery Upload - ..."; the password lives in the secret store, never in the settings.
// Thread: the UI thread.

#include "core/WString.h"
#include "core/WStringArray.h"
#include "platform/afx/Dialog.h"

class CMediaInfoArray;

inline constexpr UINT kGalleryUploadDlgId = 715;
inline constexpr char16_t kGalleryPasswordSecret[] = u"Gallery Upload - PWD";

class CGalleryUploadDlg final : public CDialog {
public:
    // Reads the settings and the stored password.
    explicit CGalleryUploadDlg(CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    // The address the login goes to: "http://" added when no http(s) scheme is given, the path
    // after "/", and a closing "/" unless it names a ".php" script; empty without an address.
    CWString GetGalleryUrl() const;
    void OnFindAlbums();
    void OnAlbumSelChange();
    void FillAlbumRows();
    // Writes the choices (the password to the secret store).
    void SaveSettings() const;

    CWString m_strAddress;
    CWString m_strPath;
    CWString m_strAlbumName;
    CWString m_strLogin;
    CWString m_strPassword;
    CWString m_strCaption;
    CWString m_strMaxHeight;
    CWString m_strMaxWidth;
    int m_bBusy = 0;
    int m_bConvert = 0;
    int m_bVersion2 = 0;
    CWStringArray m_astrAlbumNames;
    CWStringArray m_astrAlbumTitles;
    CWStringArray m_astrAlbumRows;

private:
    void FillComboBox();
};

// The whole command: the dialog, then the uploads.
void UploadToGallery(const CMediaInfoArray& files);
