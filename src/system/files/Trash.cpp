/*
 * Moves a file or folder into the user's trash and records where it came from, in the
 * freedesktop.org layout: "files" holds the items, "info" a ".trashinfo" record for each.
 * MoveToTrash makes the path absolute, prepares the folders and tries candidate names until one is
 * free in both. The record is written before the item moves and removed again when the write or
 * the move fails, so the two stay paired.
 */
#include "system/files/Trash.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Clock.h"
#include "core/FileDescriptor.h"
#include "platform/shell/KnownFolders.h"
#include "system/files/FileCopy.h"
#include "system/files/FileOps.h"
#include "system/files/FilesDetail.h"
#include "system/files/PathText.h"
#include "system/folders/Folders.h"

namespace {

bool IsHalvoraHomeSet()
{
    return !GetHalvoraHomeUtf8().empty();
}

// Trash folders are private to the user.
bool EnsurePrivateFolder(const std::string& strFolder)
{
    // An existing folder is fine, but EEXIST is also reported for a plain file, so stat then
    // checks the type. mkdir makes one level only: the parent must exist.
    if (::mkdir(strFolder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    return ::stat(strFolder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string DeletionDateNow()
{
    const time_t nNow = static_cast<time_t>(CClock::Get().GetUnixTimeSeconds());
    struct tm local {};
    ::localtime_r(&nNow, &local);
    char szDate[32];
    const size_t n = std::strftime(szDate, sizeof(szDate), "%Y-%m-%dT%H:%M:%S", &local);
    return std::string(szDate, n);
}

// The n-th candidate name in the trash: the name itself, then "title (n).ext".
std::string CandidateName(const CWString& strName, int n)
{
    if (n == 0)
        return strName.ToUtf8();
    const CWString strTitle = GetPathTitle(strName);
    const CWString strExtension = strName.MidFrom(strTitle.GetLength());
    return (strTitle + CWString::FormatNew(u" (%d)", n) + strExtension).ToUtf8();
}

} // namespace

CWString GetTrashFolder()
{
    if (IsHalvoraHomeSet())
        return GetApplicationDataFolder() + u"Trash/";
    // The data folder is "<XDG data home>/halvora/": the trash lies beside it.
    CWString strDataHome = GetApplicationDataFolder();
    // Without the trim GetPathFolder would return the same folder: "/x/halvora/" must become
    // "/x/halvora" for its folder part to be "/x/".
    strDataHome.TrimRightSet(u"/");
    return GetPathFolder(strDataHome) + u"Trash/";
}

CWString EscapeTrashInfoPath(const CWString& strPath)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string strOut;
    // Works on UTF-8 bytes, so "é" becomes "%C3%A9" and a blank "%20". A line break is escaped too
    // and cannot split the "Path=" line. The bytes must be unsigned, or those above 0x7F would
    // index kHex with negative numbers.
    for (const unsigned char ch : strPath.ToUtf8()) {
        const bool bKeep = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                           ch == '-' || ch == '.' || ch == '_' || ch == '~' || ch == '/';
        if (bKeep) {
            strOut += static_cast<char>(ch);
            continue;
        }
        strOut += '%';
        strOut += kHex[ch >> 4];
        strOut += kHex[ch & 0x0F];
    }
    return CWString::FromUtf8(strOut);
}

CResult<CWString> MoveToTrash(const CWString& strPath)
{
    if (strPath.IsEmpty())
        return MakeError(EINVAL, "MoveToTrash: no path");
    std::error_code ec;
    // Normalizing is purely textual: "." and ".." go, but links are not resolved, so trashing a
    // link moves the link and not its target.
    const std::filesystem::path path = std::filesystem::absolute(strPath.ToUtf8(), ec).lexically_normal();
    std::string strSource = path.string();
    // Normalizing keeps a trailing slash, which would leave the name taken after the last "/"
    // empty and make lstat follow a link.
    while (strSource.size() > 1 && strSource.back() == '/')
        strSource.pop_back();
    struct stat st;
    if (ec || strSource == "/" || ::lstat(strSource.c_str(), &st) != 0)
        return ErrnoError("cannot trash", strSource, ec ? ec.value() : errno);

    const CWString strTrash = GetTrashFolder();
    const std::string strTrashUtf8 = strTrash.ToUtf8();
    (void)IsFolderWritable(GetPathFolder(strTrash.Left(strTrash.GetLength() - 1)), false);
    // EnsurePrivateFolder makes a single level, so the parent was prepared just above; that result
    // is ignored because a failure shows up here. The trash folder comes first since the other two
    // lie inside it.
    if (!EnsurePrivateFolder(strTrashUtf8) || !EnsurePrivateFolder(strTrashUtf8 + "files") ||
        !EnsurePrivateFolder(strTrashUtf8 + "info"))
        return ErrnoError("cannot create the trash", strTrashUtf8);

    const CWString strName = CWString::FromUtf8(strSource.substr(strSource.rfind('/') + 1));
    // Built once: a collision changes the name inside the trash, while Path stays the place the
    // item came from.
    const std::string strInfoText = "[Trash Info]\nPath=" +
                                    EscapeTrashInfoPath(CWString::FromUtf8(strSource)).ToUtf8() +
                                    "\nDeletionDate=" + DeletionDateNow() + "\n";
    for (int n = 0; n < 10000; ++n) {
        const std::string strCandidate = CandidateName(strName, n);
        const std::string strInfo = strTrashUtf8 + "info/" + strCandidate + ".trashinfo";
        const std::string strTarget = strTrashUtf8 + "files/" + strCandidate;
        struct stat stTaken;
        // lstat also sees a dangling link, so a name held by one counts as taken.
        if (::lstat(strTarget.c_str(), &stTaken) == 0)
            continue;
        // The exclusive info file reserves the name against other programs trashing now.
        CFileDescriptor fd(::open(strInfo.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        // A record with this name exists, so the next name is tried. Other errors end the search,
        // as a new name would not cure a full disk or missing rights.
        if (!fd.IsValid() && errno == EEXIST)
            continue;
        if (!fd.IsValid())
            return ErrnoError("cannot create", strInfo);
        const bool bWritten = ::dprintf(fd.Get(), "%s", strInfoText.c_str()) == static_cast<int>(strInfoText.size());
        // A short write counts as a failure, and so does a failing close, since some file systems
        // report write errors only then.
        if (!bWritten || fd.Close() != 0) {
            // The error is built before unlink, which may overwrite errno.
            CError error = ErrnoError("cannot write", strInfo);
            ::unlink(strInfo.c_str());
            return error;
        }
        const CWString strTargetText = CWString::FromUtf8(strTarget);
        // EReplace::No because the name may have been taken since the lstat check above.
        CResult<void> moved = MovePath(CWString::FromUtf8(strSource), strTargetText, EReplace::No);
        // Gives the reserved name back, so no record stays behind for an item that never arrived.
        if (!moved) {
            ::unlink(strInfo.c_str());
            return moved.Error();
        }
        return strTargetText;
    }
    // Reached after 10000 taken names, the plain one and " (1)" to " (9999)". EEXIST is passed
    // explicitly because errno need not hold the reason here.
    return ErrnoError("no free name in the trash for", strSource, EEXIST);
}
