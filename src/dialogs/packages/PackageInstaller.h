#pragma once
// CPackageInstaller: installs one downloadable component (a plug-in, a skin, any package a
// description names). A description (XML with the root "ZNPF", else INI) names the package,
// where it is and its actions; the installer fetches or finds the package, unpacks it, runs
// the package actions and then each file entry's file actions, and records the version
// ("Plugins") and an uninstall list ("Plugins\Uninstall\<name>", "0" = last step).
//
// Rulings:
// - The program's folder is not the user's to write: the "install folder" of the file actions
//   is the data folder (GetPackageBaseFolder), which holds "Plugins/", "Help/" and
//   "Visualizations/"; skins are unpacked by the skin manager's own installation, which finds
//   the skin's folder inside the archive, decides mini or standard by the skin file's root and
//   numbers a folder whose name is taken (an installed skin is never replaced).
// - Every path a package names (a file entry, "COPY_DIRECTORY" and "DELETE_DIRECTORY"
//   parameters, the package name as a folder) must stay inside its target folder: a ".." part
//   or an absolute name is refused and the installation fails. The Windows and system folders
//   have no counterpart and are refused the same way.
// - Nothing downloaded is acted on unless it came over https (a loopback http address aside,
//   for tests) and, for the package, its SHA-256 matches the description's "SHA256" (XML
//   "/*/Package/SHA256", INI "Package"/"SHA256", 64 hexadecimal digits). FTP is refused. A
//   local package (the skin manager's file, a file beside the description) needs no hash.
// - Hives other than HKEY_LOCAL_MACHINE have no store of their own: "REGISTRY" writes them to
//   the user's settings.
// - The classic player plug-in registration ("REG_WA_*", "REG_PLUGIN") is not available here:
//   those actions fail with "Failed to register object.".
// - A file copy writes beside the target and renames over it, so a half-written copy never
//   replaces an installed file.
// Thread: the caller's (the UI thread); the download blocks it behind its progress display.

#include <memory>

#include "core/WString.h"
#include "core/WStringArray.h"

class CXmlDocument;

// Start-up: the skin manager installs the packages the user picks through the installer.
void InstallPackageInstaller();

// The data folder, where packages install their files (ends in '/').
CWString GetPackageBaseFolder();

class CPackageInstaller {
public:
    CPackageInstaller();
    virtual ~CPackageInstaller();
    CPackageInstaller(const CPackageInstaller&) = delete;
    CPackageInstaller& operator=(const CPackageInstaller&) = delete;

    // A local path or an http(s) address of a description; true when it names at least one
    // action, a name and a URL.
    bool LoadDescription(const CWString& strPath);
    // A package without a description ("INSTALLSKIN", the skin's title, its full path).
    bool SetPackage(const CWString& strActions, const CWString& strName, const CWString& strUrl);
    // 1 when the package was installed; 0 when it failed or the user declined.
    int InstallPackage();
    const CWString& GetWorkFolder() const { return m_strWorkFolder; }

    void SetConfirmBeforeDownload(int nConfirm) { m_nConfirmBeforeDownload = nConfirm; }
    void SetShowErrorBox(int nShow) { m_nShowErrorBox = nShow; }
    void SetLeaveMainProgramAlone(int nLeave) { m_nLeaveMainProgramAlone = nLeave; }
    const CWString& GetMoreInfo() const { return m_strMoreInfo; }
    const CWStringArray& GetUninstallList() const { return m_aUninstall; }

private:
    int RunActions();
    bool HasAction(const char16_t* pszAction) const;
    int UnzipPackage();
    int InstallSkin();
    bool IsPackageVerified() const;
    void ReportFailure();

    // File actions and records (PackageFileActions.cpp).
    int RunFileActions();
    int RunXmlFileActions();
    int RunIniFileActions();
    int ExecuteFileAction(CWString& strCurrent, CWString& strFolder, const CWString& strStart,
                          const CWString& strFileValue, const CWString& strCommand, const CWString& strParam);
    int CopyPackageFolder(const CWString& strSource, const CWString& strTarget, bool bMove);
    int CopyIntoFolder(CWString& strCurrent, CWString& strFolder, const CWString& strFileValue,
                       const CWString& strCommand, const CWString& strParam);
    int RunFile(const CWString& strCurrent, const CWString& strParam);
    void WriteRegistryValue(const CWString& strParam) const;
    void RunMainProgramAction(const CWString& strCommand) const;
    void WriteRecords();
    CWString ReadIniValue(const CWString& strSection, const CWString& strKey) const;

    CWStringArray m_aUninstall;
    CWString m_strDescriptionFile;
    CWString m_strName;
    CWString m_strUrl;
    CWString m_strVersion;
    CWStringArray m_aActions;
    CWString m_strTempFolder;
    CWString m_strUrlFileName;
    CWString m_strWorkFolder;
    CWString m_strPackageFile;
    int m_nPackageIsLocal = 0;
    int m_nConfirmBeforeDownload = 0;
    int m_nShowErrorBox = 1;
    int m_nLeaveMainProgramAlone = 0;
    std::unique_ptr<CXmlDocument> m_spDocument;
    CWString m_strMoreInfo = u"none";
    CWString m_strSha256;
};
