/*
 * Reads saved update information, installs the offered entries one after another and reduces their
 * outcomes to a single exit code. An entry that carries text and no address becomes a file in the
 * application data folder; the others are downloaded as package descriptions, compared with their
 * SHA-256 and handed to a CPackageInstaller. A failed entry is logged and does not stop the next
 * one. Package entries share a work folder, which is emptied before each use and removed at the
 * end.
 */
#include "dialogs/packages/UpdateInstall.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "core/NumberText.h"
#include "dialogs/packages/PackageInstaller.h"
#include "dialogs/packages/PackagePaths.h"
#include "dialogs/updates/UpdateCheck.h"
#include "system/files/TextFile.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/net/DownloadJob.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kLogName[] = u"InstallOfferedUpdates";

// Hands back the given code unchanged, so a caller can report the failure and leave in one
// statement.
int Fail(const CUpdateEntry& entry, int nExitCode, const CWString& strWhy)
{
    LogLine(eLogGeneral, kLogName, u"\"%s\" not installed: %s", entry.strName, strWhy);
    std::fprintf(stderr, "PackageInstaller: \"%s\" not installed: %s\n", entry.strName.ToUtf8().c_str(),
                 strWhy.ToUtf8().c_str());
    return nExitCode;
}

// Tests the form alone, so that a missing or malformed hash is refused before anything is
// downloaded. The text is taken by value because it is trimmed here.
bool IsSha256Text(CWString strHex)
{
    strHex.Trim();
    if (strHex.GetLength() != 64)
        return false;
    for (int i = 0; i < strHex.GetLength(); ++i) {
        const char16_t ch = strHex[i];
        if (!((ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F')))
            return false;
    }
    return true;
}

int InstallDataFile(const CUpdateEntry& entry)
{
    const CWString strFolder = GetApplicationDataFolder() + u"Data/Custom Resources/";
    const CWString strFile = entry.strName == u"PDT" ? u"PDT.xml" : u"FileAssociations.xml";
    std::error_code error;
    // The error is not tested here: a folder that could not be made shows up as a failed write
    // just below.
    fs::create_directories(PathOf(strFolder), error);
    if (!SaveTextFile(entry.strContent, strFolder + strFile, eTextFileUtf8))
        return Fail(entry, eUpdateExitFailed, u"\"" + strFolder + strFile + u"\" could not be written");
    return eUpdateExitInstalled;
}

int InstallPackageEntry(const CUpdateEntry& entry, const CWString& strWorkFolder)
{
    if (!IsUpdateAddressAllowed(entry.strUrl))
        return Fail(entry, eUpdateExitNotVerified, u"its address is not https: " + entry.strUrl);
    if (!IsSha256Text(entry.strSha256))
        return Fail(entry, eUpdateExitNotVerified, u"the update information carries no SHA-256 for it");
    // A fresh folder per entry: the installer takes a package found beside its description
    // as a local one, which is not checked.
    const CWString strFolder = strWorkFolder + u"Entry/";
    std::error_code error;
    fs::remove_all(PathOf(strFolder), error);
    fs::create_directories(PathOf(strFolder), error);
    CWString strDescription = strFolder + u"Description.xml";
    CDownloadJob job;
    if (job.Download(entry.strUrl, strDescription, 0) != 0)
        return Fail(entry, eUpdateExitNotDownloaded, u"it could not be downloaded from " + entry.strUrl);
    // This must stay ahead of LoadDescription: the description decides which package gets
    // installed, so it is not parsed until its bytes match the hash from the update information.
    if (!IsFileSha256(strDescription, entry.strSha256))
        return Fail(entry, eUpdateExitNotVerified, u"the downloaded file does not match its SHA-256");

    CPackageInstaller installer;
    installer.SetShowErrorBox(0);
    // The program waits for this helper to report; closing it would end the wait.
    installer.SetLeaveMainProgramAlone(1);
    if (!installer.LoadDescription(strDescription))
        return Fail(entry, eUpdateExitFailed, u"its package description names no package");
    if (!installer.InstallPackage()) {
        // The exit code hangs on the wording of the installer's message: "SHA-256" anywhere in it
        // selects eUpdateExitNotVerified. Rewording that message can change what the waiting
        // program is told.
        const bool bNotVerified = installer.GetMoreInfo().Find(u"SHA-256") >= 0;
        return Fail(entry, bNotVerified ? eUpdateExitNotVerified : eUpdateExitFailed, installer.GetMoreInfo());
    }
    fs::remove_all(PathOf(strFolder), error);
    return eUpdateExitInstalled;
}

// The worse of two results: a refused package outweighs everything else.
int Worse(int nA, int nB)
{
    // Results rank by their own exit code, except that eUpdateExitNotVerified is lifted to 100.
    // Paired with eUpdateExitFailed it therefore wins in either order.
    auto rank = [](int n) { return n == eUpdateExitNotVerified ? 100 : n; };
    return rank(nA) >= rank(nB) ? nA : nB;
}

} // namespace

int InstallOfferedUpdates(const CWString& strUpdateFile)
{
    CWString strText;
    // A saved file only: an address would be fetched unchecked.
    if (strUpdateFile.Find(u"://") >= 0 || !LoadTextFromFileOrUrl(strUpdateFile, strText, 2) || strText.IsEmpty()) {
        std::fprintf(stderr, "PackageInstaller: the update information \"%s\" could not be read\n",
                     strUpdateFile.ToUtf8().c_str());
        return eUpdateExitUnreadable;
    }
    CUpdateInfo info;
    if (!ParseUpdateInformation(info, strText, CWString()))
        return eUpdateExitUnreadable;
    const CWString strWorkFolder = GetTempFolder() + u"Update Install/";
    // This is also the result when nothing is offered, so an empty offer counts as success.
    int nResult = eUpdateExitInstalled;
    for (const CUpdateEntry& entry : info.aOffered) {
        const int nEntry = entry.strUrl.IsEmpty() && entry.strContent.IsNotEmpty()
                               ? InstallDataFile(entry)
                               : InstallPackageEntry(entry, strWorkFolder);
        if (nEntry == eUpdateExitInstalled)
            LogLine(eLogGeneral, kLogName, u"\"%s\" %s installed", entry.strName, FormatVersionNumber(entry.nVersion));
        nResult = Worse(nResult, nEntry);
    }
    std::error_code error;
    // Also clears what a failed entry left behind, since InstallPackageEntry removes its folder at
    // the end only on success.
    fs::remove_all(PathOf(strWorkFolder), error);
    return nResult;
}
