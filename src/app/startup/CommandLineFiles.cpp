/*
 * Decides what each item of a command line stands for, first by its text and then by what is on
 * disk. IsCommandLineOptionItem is the shared test that keeps options, addresses and packed names
 * away from the path handling; the resolving, checking and listing functions all ask it. Resolving
 * must come before checking, since a name that is still relative is refused there. The check
 * yields a state and an errno, which DescribeCommandLineFile turns into the line to report.
 * Nothing is kept between calls.
 */
#include "app/startup/CommandLineFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/startup/CommandLine.h"
#include "system/associations/FileAssociations.h"
#include "system/files/FileName.h"
#include "system/files/FindFile.h"
#include "system/log/LogScope.h"

namespace {

bool CommandLineItemStartsWith(const CWString& strItem, const char16_t* pszPrefix, ECase eCase)
{
    return strItem.StartsWith(pszPrefix, eCase);
}

bool CommandLineFileExists(const std::string& strPath)
{
    struct stat st {};
    return ::stat(strPath.c_str(), &st) == 0;
}

} // namespace

bool IsCommandLineOptionItem(const CWString& strItem)
{
    // As the play line reads them: "Zone=" and "JumpMode=" in any case, the others as written.
    return CommandLineItemStartsWith(strItem, u"Zone=", ECase::Insensitive) ||
           CommandLineItemStartsWith(strItem, u"JumpMode=", ECase::Insensitive) ||
           CommandLineItemStartsWith(strItem, u"TreePath=", ECase::Sensitive) ||
           CommandLineItemStartsWith(strItem, u"Device=", ECase::Sensitive) ||
           CommandLineItemStartsWith(strItem, u"Search=", ECase::Sensitive) ||
           CommandLineItemStartsWith(strItem, u"<XMLFN", ECase::Sensitive) || strItem.Find(u"://") >= 0;
}

CWString ResolveCommandLinePath(const CWString& strItem, const std::string& strWorkingFolder)
{
    // Without a working folder a relative name stays relative, and CheckCommandLineFile then
    // reports it as such.
    if (strItem.IsEmpty() || strItem[0] == u'/' || strWorkingFolder.empty())
        return strItem;
    const std::filesystem::path full = std::filesystem::path(strWorkingFolder) / strItem.ToUtf8();
    // A file that really exists wins over the option reading: with "Search=a.mp3" in the folder,
    // that item becomes a path.
    if (IsCommandLineOptionItem(strItem) && !CommandLineFileExists(full.string()))
        return strItem;
    // Tidied as text only, without asking the disk: "/home/u" and "../m/./a.mp3" give
    // "/home/m/a.mp3". A missing file is made full too, so the later message names the whole path.
    std::string strFull = full.lexically_normal().string();
    // "dir/." tidies to "dir/": the folder itself.
    if (strFull.size() > 1 && strFull.back() == '/')
        strFull.pop_back();
    return CWString::FromUtf8(strFull);
}

SCommandLineFileCheck CheckCommandLineFile(const CWString& strItem)
{
    // The state starts as File, so each early return below lets the item through unchecked.
    SCommandLineFileCheck check;
    if (strItem.IsEmpty() || IsCommandLineOptionItem(strItem))
        return check;
    // A CD track ("<device>/TrackNN.cda") names a track of the disc in the drive, no file on disk.
    if (CFileName(strItem).GetFileType().CompareNoCase(u"cda") == 0)
        return check;
    // Stored names ("(0x1234ABCD):/a.mp3") and drive names have a colon; a bare name has none.
    if (strItem[0] != u'/') {
        if (strItem.Find(u':') < 0)
            check.eState = ECommandLineFile::Relative;
        return check;
    }
    const std::string strPath = strItem.ToUtf8();
    struct stat st {};
    // stat follows links: a link is judged by its target, and one that leads nowhere is Missing.
    if (::stat(strPath.c_str(), &st) != 0) {
        // Copied at once, because a later library call may change errno.
        check.nError = errno;
        // ENOTDIR arises when a file stands where a folder is needed, as in "/m/a.mp3/b"; nothing
        // can be there, so it counts as missing. Other errors, such as a folder that may not be
        // searched, are Unreadable.
        check.eState = check.nError == ENOENT || check.nError == ENOTDIR ? ECommandLineFile::Missing
                                                                         : ECommandLineFile::Unreadable;
        return check;
    }
    if (S_ISDIR(st.st_mode)) {
        check.eState = ECommandLineFile::Folder;
    } else if (!S_ISREG(st.st_mode)) {
        // Decided from the type alone, without opening it, as opening a pipe can block.
        check.eState = ECommandLineFile::NotAFile;
    } else if (::access(strPath.c_str(), R_OK) != 0) {
        check.nError = errno;
        check.eState = ECommandLineFile::Unreadable;
    }
    return check;
}

CWString DescribeCommandLineFile(const CWString& strItem, const SCommandLineFileCheck& check)
{
    switch (check.eState) {
    case ECommandLineFile::Missing:
        return strItem + u": there is no such file";
    case ECommandLineFile::Unreadable:
        return strItem + u": cannot be read (" + CWString::FromUtf8(std::strerror(check.nError)) + u")";
    case ECommandLineFile::NotAFile:
        return strItem + u": not a file";
    case ECommandLineFile::Relative:
        return strItem + u": a name without its folder (give the full path)";
    // Both are listed in place of a default, so a compiler can warn when a new state has no text.
    case ECommandLineFile::File:
    case ECommandLineFile::Folder:
        break;
    }
    return {};
}

CWString DescribeUnplayableFile(const CWString& strFile)
{
    return strFile + u": not a media file that can be played (damaged, or of a kind that is not played)";
}

std::vector<CWString> ListFolderMediaFiles(const CWString& strFolder)
{
    CFileFinder finder(strFolder, CWString(), eFileFinderSubFolders);
    const CWStringArray aTypes = GetFileAssociationTable()->GetPlayableFileTypes();
    // Without a type every file would be found: no types, no media.
    if (aTypes.IsEmpty())
        return {};
    for (const CWString& strType : aTypes)
        finder.AddType(strType);
    std::vector<CWString> aFiles;
    const int nCount = finder.FindAll();
    for (int i = 0; i < nCount; ++i)
        aFiles.push_back(finder.GetAt(i));
    // Sorted by character value to give an order that does not depend on the disk. It is not a
    // numeric order: "10.mp3" comes before "2.mp3", and capitals come before small letters.
    std::sort(aFiles.begin(), aFiles.end(), [](const CWString& a, const CWString& b) { return a.View() < b.View(); });
    return aFiles;
}

void ReportCommandLineProblem(const CWString& strText)
{
    ReportText(u"Command line", strText);
}

std::vector<CWString> GetCommandLineFiles(const CWString& strCommandLine)
{
    int nArgumentStart = 0;
    const SSwitchInfo* pSwitch = FindLeadingSwitch(strCommandLine, nArgumentStart);
    // A switch must both take paths and take a list of items; a text without a switch passes as a
    // plain list.
    if (pSwitch && (!pSwitch->bPaths || pSwitch->eValue != ESwitchValue::Items))
        return {};
    std::vector<CWString> aFiles;
    // The list is a temporary, so its strings can be moved out. "/Play Zone=1|/m/a.mp3" leaves
    // only "/m/a.mp3".
    for (CWString& strItem : SplitCommandLineItems(pSwitch ? strCommandLine.MidFrom(nArgumentStart) : strCommandLine)) {
        if (!IsCommandLineOptionItem(strItem))
            aFiles.push_back(std::move(strItem));
    }
    return aFiles;
}
