/*
 * Reads a package description, gets hold of the package and carries out its actions.
 * LoadDescription or SetPackage must fill the actions, name and URL first; InstallPackage then
 * settles on a local file or downloads and checks one, and hands over to RunActions. That unpacks
 * the archive or installs the skin, which sets the work folder, and the file actions resolve their
 * names against that folder. Failures leave their reason in m_strMoreInfo, which ReportFailure
 * shows while also raising a flag in shared memory for other processes.
 */
#include "dialogs/packages/PackageInstaller.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>

#include "dialogs/packages/PackagePaths.h"
#include "dialogs/updates/UpdateCheck.h"
#include "system/archive/Unzip.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/folders/Folders.h"
#include "system/ipc/SharedMemoryName.h"
#include "system/log/LogScope.h"
#include "system/net/DownloadJob.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/xml/XmlDocument.h"
#include "ui/skins/manager/SkinManagerModel.h"
#include "ui/skins/selection/SkinSelection.h"

namespace fs = std::filesystem;

namespace {

// Splits at '|': no action for an empty text, an empty last part dropped, each part trimmed.
CWStringArray SplitActions(const CWString& strText)
{
    CWStringArray aActions;
    int nStart = 0;
    // For "UNZIPDIR|NONE|" the parts start at 0 and 9; after the last bar nStart is 14, the text's
    // length, and the loop ends without an empty part. An empty part in the middle, as in "A||B",
    // is kept.
    while (nStart < strText.GetLength()) {
        int nBar = strText.Find(u'|', nStart);
        if (nBar < 0)
            nBar = strText.GetLength();
        CWString strPart = strText.Mid(nStart, nBar - nStart);
        strPart.Trim();
        aActions.Add(strPart);
        nStart = nBar + 1;
    }
    return aActions;
}

// "2.0" and "2" pass: with every "." removed the text reads as 20 or 2.
bool IsDescriptionVersionAccepted(CWString strVersion)
{
    (void)strVersion.Replace(u".", u"");
    return strVersion == u"20" || strVersion == u"2";
}

// A missing element reads as an empty text, so callers treat an absent value and an empty one
// alike.
CWString ChildText(const CXmlElementView& parent, std::string_view svName)
{
    const CXmlElementView child = parent.FirstChild(svName);
    return child ? child.GetData() : CWString();
}

bool IsDownloadAddress(const CWString& strUrl)
{
    return strUrl.StartsWith(u"http://", ECase::Insensitive) || strUrl.StartsWith(u"https://", ECase::Insensitive);
}

// Only a process that holds the same block open sees the flag.
void SignalInstallError()
{
    const std::string strName = GetUserSharedMemoryName(u"InstallPackageError");
    const int nFd = shm_open(strName.c_str(), O_CREAT | O_RDWR, 0600);
    if (nFd < 0)
        return;
    // A newly created block has size zero, and writing to its mapping would raise a bus error, so
    // the size is set before the block is mapped.
    if (ftruncate(nFd, 4) == 0) {
        void* pView = mmap(nullptr, 4, PROT_READ | PROT_WRITE, MAP_SHARED, nFd, 0);
        if (pView != MAP_FAILED) {
            *static_cast<int32_t*>(pView) = 1;
            munmap(pView, 4);
        }
    }
    // The name is not unlinked, so closing the descriptor does not take the block away from others
    // that use it.
    close(nFd);
}

} // namespace

CWString GetPackageBaseFolder()
{
    return GetApplicationDataFolder();
}

CPackageInstaller::CPackageInstaller() = default;

// Defined here because the header only declares CXmlDocument, and the unique_ptr member needs the
// complete type to delete it.
CPackageInstaller::~CPackageInstaller() = default;

bool CPackageInstaller::LoadDescription(const CWString& strPath)
{
    CLogScope scope(eLogGeneral, u"CPackageInstaller::LoadDescription");
    CWString strFile = strPath;
    if (IsDownloadAddress(strPath)) {
        if (!IsUpdateAddressAllowed(strPath)) {
            scope.Log(u"Not fetched: the description's address is not https");
            return false;
        }
        CDownloadJob job(Translate(u"Install Package"));
        job.SetShowProgress(1);
        job.SetDelayDisplay(0);
        // Emptied so that the address is not left standing as a path: everything below reads
        // strFile as the downloaded local file.
        strFile.Empty();
        if (job.Download(strPath, strFile, 1) != 0)
            return false;
    }
    // Set before any value is read, since ReadIniValue takes its file from this member.
    // InstallPackage also uses its folder to look for packages beside the description.
    m_strDescriptionFile = strFile;
    m_spDocument = std::make_unique<CXmlDocument>();
    if (m_spDocument->LoadFile(strFile)) {
        const CXmlElementView root = m_spDocument->GetRootView();
        if (!root.NameIs("ZNPF")) {
            // XML with another root is not tried as INI. No field is filled, nor for a version
            // that is not accepted, so a fresh installer returns false at the end.
            m_spDocument.reset();
        } else if (IsDescriptionVersionAccepted(root.GetAttribute("version"))) {
            const CXmlElementView package = root.FirstChild("Package");
            m_aActions = SplitActions(ChildText(package, "Action"));
            m_strName = ChildText(package, "Name");
            m_strUrl = ChildText(package, "URL");
            m_strVersion = ChildText(package, "Version");
            m_strSha256 = ChildText(package, "SHA256");
        }
    } else {
        m_spDocument.reset();
        m_aActions = SplitActions(ReadIniValue(u"Package", u"Action"));
        // The optional action is added whole as one further action; it is not split at bars.
        const CWString strOptional = ReadIniValue(u"Package", u"ActionOpt");
        if (strOptional.IsNotEmpty())
            m_aActions.Add(strOptional);
        m_strName = ReadIniValue(u"Package", u"Name");
        m_strUrl = ReadIniValue(u"Package", u"Url");
        m_strVersion = ReadIniValue(u"Package", u"Version");
        m_strSha256 = ReadIniValue(u"Package", u"SHA256");
    }
    // Version and SHA256 may be missing: without a version none is recorded, and without a hash
    // none is compared.
    return m_aActions.GetCount() > 0 && m_strName.IsNotEmpty() && m_strUrl.IsNotEmpty();
}

bool CPackageInstaller::SetPackage(const CWString& strActions, const CWString& strName, const CWString& strUrl)
{
    m_aActions = SplitActions(strActions);
    m_strName = strName;
    m_strUrl = strUrl;
    return m_aActions.GetCount() > 0 && m_strName.IsNotEmpty() && m_strUrl.IsNotEmpty();
}

int CPackageInstaller::InstallPackage()
{
    CLogScope scope(eLogGeneral, u"CPackageInstaller::InstallPackage");
    m_strTempFolder = GetTempFolder();
    const CWString strDescriptionFolder = GetPathFolder(m_strDescriptionFile);
    // Without a slash ReverseFind gives -1, so the segment starts at 0 and is the whole text.
    const CWString strLastSegment = m_strUrl.MidFrom(m_strUrl.ReverseFind(u'/') + 1);
    // A zip of the same name beside the description wins over the download. With "tool.zip" as the
    // last segment and that file present, m_strUrl becomes its local path and the test below takes
    // the local branch.
    if (m_strUrl.Find(u'/') >= 0 && m_strDescriptionFile.IsNotEmpty() && m_strUrl.GetLength() > 3 &&
        m_strUrl.Right(3).CompareNoCase(u"zip") == 0 && FileExists(strDescriptionFolder + strLastSegment))
        m_strUrl = strDescriptionFolder + strLastSegment;

    if (!m_strUrl.StartsWith(u"http://", ECase::Sensitive) && !m_strUrl.StartsWith(u"https://", ECase::Sensitive) &&
        !m_strUrl.StartsWith(u"ftp://", ECase::Sensitive)) {
        // A bare file name is looked for beside the description; a text with a slash is taken as a
        // path as it stands.
        if (m_strUrl.Find(u'/') < 0)
            m_strUrl = strDescriptionFolder + m_strUrl;
        m_strPackageFile = m_strUrl;
        // Keeps RunActions from deleting the file afterwards: a local package belongs to the user
        // and is not a temporary download.
        m_nPackageIsLocal = 1;
        return RunActions();
    }

    if (!IsUpdateAddressAllowed(m_strUrl)) {
        m_strMoreInfo = u"The package's address is not https.";
        ReportFailure();
        return 0;
    }
    m_strUrlFileName = strLastSegment;
    const int nLength = m_strUrlFileName.GetLength();
    // Only a three-letter extension is recognised: "tool.zip" has its dot at 8 - 4 = 4 and gives
    // "zip", while "tool.7z" has an "l" at 7 - 4 = 3 and gives "tmp". The length test keeps the
    // index from going negative.
    const CWString strExtension = nLength >= 4 && m_strUrlFileName[nLength - 4] == u'.' ? m_strUrlFileName.Right(3)
                                                                                        : CWString(u"tmp");
    MakeUniqueFileName(m_strPackageFile, u"InstallPackage", strExtension, false, true, m_strTempFolder);

    if (m_nConfirmBeforeDownload) {
        // The caller's wish is narrowed to packages that announce file actions; for the others the
        // question is dropped.
        m_nConfirmBeforeDownload = 0;
        if (m_spDocument)
            m_nConfirmBeforeDownload =
                ChildText(m_spDocument->GetRootView().FirstChild("Package"), "HasActions") == u"1" ? 1 : 0;
        else
            m_nConfirmBeforeDownload = ReadIniValue(u"Action", u"File1").IsNotEmpty() ? 1 : 0;
    }
    if (m_nConfirmBeforeDownload) {
        const CWString strQuestion = GetProductDisplayName() +
                                     Translate(u" is about to install a component.  Do you wish to continue?");
        // Declining returns 0 without ReportFailure, so the user sees no error box for their own
        // choice.
        if (AskMessageBox(strQuestion, Translate(u"Confirm Action"), MB_YESNO, IDNO) != IDYES)
            return 0;
    }

    CDownloadJob job(m_strName);
    job.SetShowProgress(1);
    job.SetDelayDisplay(0);
    // Download gets a copy, so m_strPackageFile still names the file to delete if the call changes
    // its argument.
    CWString strTarget = m_strPackageFile;
    if (job.Download(m_strUrl, strTarget, 2) != 0) {
        (void)DeleteFileAtPath(m_strPackageFile);
        return 0;
    }
    // The download's folder serves as the work folder for actions that do not unpack; UnzipPackage
    // and InstallSkin replace it with their own.
    m_strWorkFolder = GetPathFolder(m_strPackageFile);
    // This has to come before RunActions, which unpacks and runs what the file contains.
    if (!IsPackageVerified()) {
        scope.Log(u"The package's SHA-256 does not match its description");
        (void)DeleteFileAtPath(m_strPackageFile);
        m_strMoreInfo = u"The package does not match its description's SHA-256.";
        ReportFailure();
        return 0;
    }
    return RunActions();
}

bool CPackageInstaller::IsPackageVerified() const
{
    // The description format has no hash: such a package is trusted for the https it came over.
    return m_strSha256.IsEmpty() || IsFileSha256(m_strPackageFile, m_strSha256);
}

bool CPackageInstaller::HasAction(const char16_t* pszAction) const
{
    for (int i = 0; i < m_aActions.GetCount(); ++i)
        if (m_aActions[i].CompareNoCase(pszAction) == 0)
            return true;
    return false;
}

// The first matching branch decides, so UNZIPDIR goes ahead of a skin or media action in the same
// list. If no known action is present, nResult stays 0 and the installation is reported as failed.
int CPackageInstaller::RunActions()
{
    bool bCleanUp = true;
    int nResult = 0;
    if (HasAction(u"UNZIPDIR")) {
        nResult = UnzipPackage();
        if (nResult == 1)
            nResult = RunFileActions();
    } else if (HasAction(u"INSTALLSKIN") || HasAction(u"INSTALLMINISKIN")) {
        nResult = InstallSkin();
        if (nResult == 0)
            m_strMoreInfo = u"INSTALLSKIN action failed.";
        else
            nResult = RunFileActions();
    } else if (HasAction(u"INSTALLMEDIA") || HasAction(u"PREVIEWMEDIA")) {
        // The media file itself is the result here, so the download is not deleted afterwards.
        bCleanUp = false;
        nResult = RunFileActions();
    } else if (HasAction(u"NONE")) {
        // Nothing is unpacked, so the entries' names refer to files beside the description.
        m_strWorkFolder = GetPathFolder(m_strDescriptionFile);
        bCleanUp = false;
        nResult = RunFileActions();
    }
    if (bCleanUp && !m_nPackageIsLocal && !HasAction(u"DONT_CLEANUP"))
        (void)DeleteFileAtPath(m_strPackageFile);
    if (nResult == 0)
        ReportFailure();
    return nResult;
}

void CPackageInstaller::ReportFailure()
{
    SignalInstallError();
    if (m_nShowErrorBox)
        ShowInformationBox(u"Failed to install package.\r\n\r\nMore Info: %s\r\nURL: %s", m_strMoreInfo, m_strUrl);
}

int CPackageInstaller::UnzipPackage()
{
    const CWString strName = MakeSafePath(m_strName, eSafeName);
    const CWString strFolder = m_strTempFolder + strName + u"/";
    std::error_code error;
    // With an empty name strFolder would be the temporary folder itself, and all of it would be
    // removed. Otherwise clearing the folder keeps files of an earlier unpacking out of this one.
    if (strName.IsNotEmpty())
        fs::remove_all(PathOf(strFolder), error);
    // The order matters: an empty name stops before unzipping, and the folder is flattened only
    // after a successful unzip and unless SAVE_DIR_STRUCT asks to keep the subfolders.
    if (strName.IsEmpty() || !UnzipFile(m_strPackageFile, strFolder, eUnzipOverwrite) ||
        (!HasAction(u"SAVE_DIR_STRUCT") && !FlattenFolder(strFolder))) {
        m_strMoreInfo = CWString::FormatNew(u"Failed to unzip file '%s'.", m_strPackageFile);
        return 0;
    }
    m_strWorkFolder = strFolder;
    return 1;
}

// The skin manager's own unpacking: it finds the skin's folder inside the archive and keeps
// an installed skin of the same name by numbering the new one.
int CPackageInstaller::InstallSkin()
{
    const SSkinInstall install = InstallSkinPackage(m_strPackageFile, MakeSafePath(m_strName, eSafeName));
    if (!install.bInstalled)
        return 0;
    m_strWorkFolder = install.strFolder;
    // The file actions append names directly to the work folder, so it must end in a slash.
    if (m_strWorkFolder.IsNotEmpty() && m_strWorkFolder[m_strWorkFolder.GetLength() - 1] != u'/')
        m_strWorkFolder += u"/";
    return 1;
}

CWString CPackageInstaller::ReadIniValue(const CWString& strSection, const CWString& strKey) const
{
    return ReadDescriptionIniValue(m_strDescriptionFile, strSection, strKey);
}

void InstallPackageInstaller()
{
    // Each call uses an installer of its own, so no state carries over between packages. The
    // picked file's path goes in as the URL, and InstallPackage then treats it as a local package.
    // On failure the result is returned with its default values.
    SetSkinPackageInstaller([](const CWString& strPackage) {
        SSkinInstall result;
        CPackageInstaller installer;
        if (!installer.SetPackage(u"INSTALLSKIN", GetPathTitle(strPackage), strPackage) || !installer.InstallPackage())
            return result;
        result.bInstalled = true;
        result.strFolder = installer.GetWorkFolder();
        // The kind is read from where the skin ended up: a folder path containing "MiniSkins"
        // means a mini skin, and any other path a standard one.
        result.nKind = result.strFolder.Find(u"MiniSkins") >= 0 ? eSkinKindMini : eSkinKindStandard;
        return result;
    });
}
