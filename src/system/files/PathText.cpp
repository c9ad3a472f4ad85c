/*
 * Takes paths apart, joins them and cleans them, for the most part as plain text. DriveLength
 * finds the prefix that the other steps leave alone; FileNameStart and ExtensionDot build on it,
 * and the getters cut the text at the indexes they return. The cleaning functions share their
 * tests with IsSafeName and IsSafePath, so the question and the change agree. MakeFileNameUnique,
 * MakeUniqueFileName and IsRemotePath also ask the file system, so their answers depend on the
 * moment of the call.
 */
#include "system/files/PathText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include <fstream>
#include <string>

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include "core/TextCleanup.h"
#include "platform/base/ThreadId.h"
#include "system/files/FileName.h"
#include "system/files/FilesDetail.h"
#include "system/folders/Folders.h"

namespace {

const std::u16string_view kInstallDrive = u"(Install Drive):";
const int kVolumeIdDriveLength = 13; // "(0x1234ABCD):"

bool IsSeparator(char16_t ch, char16_t chSeparator)
{
    // "/" separates even when the caller names "\", so a path that mixes both still splits
    // correctly.
    return ch == chSeparator || ch == u'/';
}

bool IsAsciiLetter(char16_t ch)
{
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
}

bool IsSchemeChar(char16_t ch)
{
    return IsAsciiLetter(ch) || (ch >= u'0' && ch <= u'9') || ch == u'+' || ch == u'-' || ch == u'.';
}

// The length of "scheme://" at the start, or 0.
int UrlSchemeLength(const CWString& strPath)
{
    // Only the scheme's own characters are read: ":" ends them.
    const std::u16string_view sv = strPath.View();
    if (sv.empty() || !IsAsciiLetter(sv[0]))
        return 0;
    const size_t nMark = size_t(std::find_if_not(sv.begin() + 1, sv.end(), IsSchemeChar) - sv.begin());
    return sv.substr(nMark).starts_with(u"://") ? int(nMark) + 3 : 0;
}

bool HasInstallDrive(const CWString& strPath)
{
    return strPath.StartsWith(kInstallDrive, ECase::Insensitive);
}

int DriveLength(const CWString& strPath, char16_t chSeparator)
{
    // A volume id and the install drive begin with "(", every other drive with a letter: a
    // rooted path, the usual one, has none.
    if (strPath.IsEmpty())
        return 0;
    if (strPath[0] == u'(') {
        // Tried with both separators, since a volume id may be followed by "/" although the caller
        // works with "\".
        if (IsVolumeIdPath(strPath, chSeparator) || IsVolumeIdPath(strPath, u'/'))
            return kVolumeIdDriveLength;
        return HasInstallDrive(strPath) ? static_cast<int>(kInstallDrive.size()) : 0;
    }
    if (!IsAsciiLetter(strPath[0]))
        return 0;
    if (int nScheme = UrlSchemeLength(strPath)) {
        int nSlash = strPath.Find(u'/', nScheme);
        return nSlash < 0 ? strPath.GetLength() : nSlash;
    }
    // Tested after the scheme, and for "\" paths alone: with "/" as the separator, "C:" is an
    // ordinary name.
    if (chSeparator == u'\\' && strPath.GetLength() >= 2 && IsAsciiLetter(strPath[0]) && strPath[1] == u':')
        return 2;
    return 0;
}

// Where the file name starts: after the last separator behind the drive.
int FileNameStart(const CWString& strPath, char16_t chSeparator)
{
    const int nDrive = DriveLength(strPath, chSeparator);
    for (int i = strPath.GetLength() - 1; i >= nDrive; --i) {
        if (IsSeparator(strPath[i], chSeparator))
            return i + 1;
    }
    return nDrive;
}

// The index of the extension's dot in the file name, or -1.
int ExtensionDot(const CWString& strPath, char16_t chSeparator)
{
    // Looked at from the last dot: the name before it is never scanned.
    const int nDot = strPath.ReverseFind(u'.');
    if (nDot < 0)
        return -1;
    const std::u16string_view svAfter = strPath.View().substr(size_t(nDot) + 1);
    if (std::any_of(svAfter.begin(), svAfter.end(),
                    [chSeparator](char16_t ch) { return IsSeparator(ch, chSeparator); }))
        return -1;
    return nDot >= DriveLength(strPath, chSeparator) ? nDot : -1;
}

bool IsPathEmptyComponent(const CWString& str)
{
    return str.IsEmpty() || str == u".";
}

// Splits at separators, dropping empty parts.
std::vector<CWString> SplitComponents(const CWString& strText, char16_t chSeparator)
{
    std::vector<CWString> aParts;
    int nStart = 0;
    const int nLength = strText.GetLength();
    // Runs one step past the last character, so that the end of the text closes the last part.
    // "a//b" gives "a" and "b".
    for (int i = 0; i <= nLength; ++i) {
        if (i < nLength && !IsSeparator(strText[i], chSeparator))
            continue;
        if (i > nStart)
            aParts.push_back(strText.Mid(nStart, i - nStart));
        nStart = i + 1;
    }
    return aParts;
}

// Drops "." parts and resolves ".." over the part of a path behind its drive. The leading
// separators (a root, or the two of a network share) are kept; ".." never climbs above them.
CWString NormalizeAfterDrive(const CWString& strRest, char16_t chSeparator)
{
    int nRoot = 0;
    while (nRoot < strRest.GetLength() && IsSeparator(strRest[nRoot], chSeparator))
        ++nRoot;
    // A text made of root separators alone has no trailing one; otherwise "/" would count twice.
    const bool bTrailing = strRest.GetLength() > nRoot && IsSeparator(strRest[strRest.GetLength() - 1], chSeparator);
    std::vector<CWString> aOut;
    for (const CWString& strPart : SplitComponents(strRest.MidFrom(nRoot), chSeparator)) {
        if (IsPathEmptyComponent(strPart))
            continue;
        if (strPart != u"..") {
            aOut.push_back(strPart);
            continue;
        }
        // With a root, "/a/../../b" becomes "/b": the second ".." finds nothing to remove and is
        // dropped. Without one, "a/../../b" becomes "../b", because the ".." may still mean
        // something to whoever joins the path later. A kept ".." is not removed by the next one,
        // so "../.." stays as it is.
        if (!aOut.empty() && aOut.back() != u"..")
            aOut.pop_back();
        else if (nRoot == 0)
            aOut.push_back(strPart);
    }
    // The root is copied as written, while the separators between parts are all rewritten as
    // chSeparator.
    CWString strResult = strRest.Left(nRoot);
    for (size_t i = 0; i < aOut.size(); ++i) {
        if (i > 0)
            strResult += chSeparator;
        strResult += aOut[i];
    }
    // When every part is gone the separator must go too, or the relative "a/../" would turn into
    // the root "/".
    if (bTrailing && !aOut.empty())
        strResult += chSeparator;
    return strResult;
}

// True for a name that is a full location by itself, so that CombinePath must not put a folder in
// front of it. An empty name is none, so CombinePath then returns the folder with a closing
// separator.
bool KeepsNameUnchanged(const CWString& strName, char16_t chSeparator)
{
    if (strName.IsEmpty())
        return false;
    if (IsSeparator(strName[0], chSeparator))
        return true;
    // A letter drive counts with a separator behind it: "C:\a" is kept, "C:a" is not.
    if (strName.GetLength() >= 3 && strName[1] == u':' && IsSeparator(strName[2], chSeparator))
        return true;
    return IsVolumeIdPath(strName, chSeparator) || IsVolumeIdPath(strName, u'/') || HasInstallDrive(strName) ||
           IsUrlText(strName) || IsTVFileName(strName);
}

// The nearest existing path at or above strPath.
std::string NearestExisting(std::string strPath, struct stat& st)
{
    // Climbs until stat succeeds, so a file still to be created is judged by the folder it would
    // go into. On success st describes the path returned, and IsRemoteFileSystem relies on that
    // for the device number.
    while (strPath.size() > 1 && strPath.back() == '/')
        strPath.pop_back();
    for (;;) {
        if (stat(strPath.c_str(), &st) == 0)
            return strPath;
        size_t nSlash = strPath.rfind('/');
        // Ends the climb: a relative path has run out of parts, or even "/" could not be read. The
        // empty result means that st holds nothing usable.
        if (nSlash == std::string::npos || strPath == "/")
            return std::string();
        // The parent of "/a" is "/"; cutting at index 0 would leave an empty text instead.
        strPath = nSlash == 0 ? std::string("/") : strPath.substr(0, nSlash);
    }
}

// The file-system type of the mount with this device, from /proc/self/mountinfo
// ("36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - fuse.sshfs host:/ rw").
std::string MountTypeOfDevice(dev_t nDevice)
{
    std::ifstream file("/proc/self/mountinfo");
    const std::string strWanted = std::to_string(major(nDevice)) + ":" + std::to_string(minor(nDevice));
    std::string strLine;
    while (std::getline(file, strLine)) {
        // The device is the third field, "98:0" in the sample line. A missing blank passes npos
        // along, so the single test below covers every short line.
        size_t nFirst = strLine.find(' ');
        size_t nSecond = nFirst == std::string::npos ? nFirst : strLine.find(' ', nFirst + 1);
        size_t nThird = nSecond == std::string::npos ? nSecond : strLine.find(' ', nSecond + 1);
        if (nThird == std::string::npos || strLine.compare(nSecond + 1, nThird - nSecond - 1, strWanted) != 0)
            continue;
        // The number of optional fields such as "master:1" varies, so the type is found by the
        // lone dash and not by counting. Blanks inside mount paths are written as \040 there and
        // cannot imitate it. The sample line gives "fuse.sshfs".
        size_t nDash = strLine.find(" - ");
        if (nDash == std::string::npos)
            continue;
        size_t nTypeEnd = strLine.find(' ', nDash + 3);
        return strLine.substr(nDash + 3, nTypeEnd == std::string::npos ? std::string::npos : nTypeEnd - nDash - 3);
    }
    return std::string();
}

bool IsRemoteFuseType(const std::string& strType)
{
    // The whole type name must match; a FUSE type that is not listed counts as local.
    static const char* const kRemote[] = {"fuse.sshfs",     "fuse.rclone", "fuse.s3fs",     "fuse.gvfsd-fuse",
                                          "fuse.curlftpfs", "fuse.davfs2", "fuse.smbnetfs", "fuse.glusterfs"};
    for (const char* pszType : kRemote) {
        if (strType == pszType)
            return true;
    }
    return false;
}

bool IsRemoteFileSystem(const std::string& strPath)
{
    // Magic numbers of network file systems (linux/magic.h and the file systems' own).
    static const unsigned long kRemoteMagic[] = {
        0x6969,     // NFS
        0x517B,     // SMB
        0xFF534D42, // CIFS
        0xFE534D42, // SMB2
        0x5346414F, // AFS
        0x6B414653, // kAFS
        0x00C36400, // Ceph
        0x01021997, // 9P
        0x564C,     // NCP
    };
    const unsigned long nFuseMagic = 0x65735546;
    struct stat st;
    std::string strExisting = NearestExisting(strPath, st);
    struct statfs fs;
    // Where nothing can be found out, the path counts as local.
    if (strExisting.empty() || statfs(strExisting.c_str(), &fs) != 0)
        return false;
    // f_type may be a signed type. A value such as 0xFF534D42 could arrive sign-extended to 64
    // bits and would then miss its entry in the table, so the low 32 bits alone are compared.
    const unsigned long nType = static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFUL;
    for (unsigned long nMagic : kRemoteMagic) {
        if (nType == nMagic)
            return true;
    }
    // FUSE file systems, local or remote, share one magic number, so the mount table has to
    // decide. It is read for them alone, after the cheap comparison.
    return nType == nFuseMagic && IsRemoteFuseType(MountTypeOfDevice(st.st_dev));
}

constexpr bool IsIllegalNameChar(char16_t ch)
{
    switch (ch) {
    case u':':
    case u'/':
    case u'\\':
    case u'*':
    case u'?':
    case u'"':
    case u'<':
    case u'>':
    case u'|':
        return true;
    default:
        return false;
    }
}

// Trims blanks and dots at both ends, and at each side of every separator, until none is left.
// A relative path stays relative: separators bared by the trimming at its start go too.
bool IsBoundaryChar(char16_t ch)
{
    return ch == u' ' || ch == u'.';
}

// Most paths have nothing to trim: one look at the ends and at each separator's neighbours
// settles it without building a text.
bool HasBoundaryToTrim(std::u16string_view svRest, char16_t chSeparator, bool bPathMode)
{
    // TrimBoundaries returns early when this says false, so each case it would trim must be
    // recognised here. A new trimming rule belongs in both places.
    if (svRest.empty())
        return false;
    if (IsBoundaryChar(svRest.front()) || IsBoundaryChar(svRest.back()))
        return true;
    if (!bPathMode)
        return false;
    for (size_t i = 0; i < svRest.size(); ++i)
        if (svRest[i] == chSeparator &&
            ((i > 0 && IsBoundaryChar(svRest[i - 1])) || (i + 1 < svRest.size() && IsBoundaryChar(svRest[i + 1]))))
            return true;
    return false;
}

// The drive MakeSafePath keeps: a file drive in path mode; an address is not a file path and
// gets no exception.
int SafePathDriveLength(const CWString& strPath, bool bPathMode, char16_t chSeparator)
{
    return bPathMode && UrlSchemeLength(strPath) == 0 ? DriveLength(strPath, chSeparator) : 0;
}

std::u16string_view AfterDrive(const CWString& strPath, int nDrive)
{
    // Clamped because substr throws when the start lies behind the end.
    return strPath.View().substr(size_t(std::min(nDrive, strPath.GetLength())));
}

// The units below 0x80 a name may not hold, a bit each: control characters and the illegal
// ones. Every other unit is kept.
constexpr std::array<uint64_t, 2> ReplacedNameUnits()
{
    std::array<uint64_t, 2> anMask{};
    // The upper bits of the unit choose the word, the lower six the bit: ":" is 58, so word 0, bit
    // 58; "|" is 124, so word 1, bit 60.
    for (char16_t ch = 0; ch < 0x80; ++ch)
        if (ch < 0x20 || IsIllegalNameChar(ch))
            anMask[ch >> 6] |= uint64_t(1) << (ch & 63);
    return anMask;
}

bool HasCharToReplace(std::u16string_view svRest, bool bPathMode, char16_t chSeparator)
{
    // Names and paths are looked at far more often than they are changed: a bit test a unit.
    static constexpr std::array<uint64_t, 2> kNameUnits = ReplacedNameUnits();
    // A copy, since the separator's bit is cleared per call; for "/" (47) that is bit 47 of word
    // 0.
    std::array<uint64_t, 2> anMask = kNameUnits;
    // A path keeps its separators; control characters go even there.
    if (bPathMode && chSeparator >= 0x20 && chSeparator < 0x80)
        anMask[chSeparator >> 6] &= ~(uint64_t(1) << (chSeparator & 63));
    // The test for 0x80 must come first: a larger unit would index past the two words.
    return std::any_of(svRest.begin(), svRest.end(),
                       [&](char16_t ch) { return ch < 0x80 && ((anMask[ch >> 6] >> (ch & 63)) & 1) != 0; });
}

void TrimBoundaries(CWString& strPath, int nKeep, char16_t chSeparator, bool bPathMode)
{
    if (!HasBoundaryToTrim(AfterDrive(strPath, nKeep), chSeparator, bPathMode))
        return;
    const CWString strDrive = strPath.Left(nKeep);
    CWString strRest = strPath.MidFrom(nKeep);
    // Noted before any trimming, which can bare a separator at the start. " /a" is therefore not
    // rooted and becomes "a", while "/a" keeps its slash.
    const bool bRooted = strRest.IsNotEmpty() && strRest[0] == chSeparator;
    const CWString strSep(chSeparator);
    const CWString aFrom[] = {u" " + strSep, u"." + strSep, strSep + u" ", strSep + u"."};
    CWString strBefore;
    // One round can uncover new work, as the replacements run in a fixed order. In "a ./b" the
    // first round removes the dot and leaves "a /b"; the second removes the blank and gives "a/b".
    // A round without a change ends the loop.
    do {
        strBefore = strRest;
        strRest.TrimSet(u" .");
        // In a do-while loop continue goes to the condition, so a name is trimmed at its ends and
        // leaves after the first round that changes nothing.
        if (!bPathMode)
            continue;
        if (!bRooted)
            strRest.TrimLeftSet(strSep.View());
        for (const CWString& strFrom : aFrom)
            strRest.Replace(strFrom.View(), strSep.View());
    } while (strRest != strBefore);
    strPath = strDrive + strRest;
}

} // namespace

CWString GetPathDrive(const CWString& strPath, char16_t chSeparator)
{
    return strPath.Left(DriveLength(strPath, chSeparator));
}

CWString GetPathFolder(const CWString& strPath, char16_t chSeparator)
{
    // Includes the drive and the closing separator, so folder and file name put together give back
    // the path.
    return strPath.Left(FileNameStart(strPath, chSeparator));
}

CWString GetPathDirectory(const CWString& strPath, char16_t chSeparator)
{
    const int nDrive = DriveLength(strPath, chSeparator);
    // Leaves out the drive: for "\", "C:\a\b.mp3" has the drive "C:", the directory "\a\" and the
    // file name "b.mp3".
    return strPath.Mid(nDrive, FileNameStart(strPath, chSeparator) - nDrive);
}

CWString GetPathFileName(const CWString& strPath, char16_t chSeparator)
{
    return strPath.MidFrom(FileNameStart(strPath, chSeparator));
}

CWString GetPathTitle(const CWString& strPath, char16_t chSeparator)
{
    const int nStart = FileNameStart(strPath, chSeparator);
    const int nDot = ExtensionDot(strPath, chSeparator);
    return nDot < 0 ? strPath.MidFrom(nStart) : strPath.Mid(nStart, nDot - nStart);
}

// The view points into the text of strPath and is good only while that text lives unchanged;
// GetFileTypeOfPath copies it for that reason. "a.tar.gz" gives "gz", without the dot.
std::u16string_view GetPathExtension(const CWString& strPath, char16_t chSeparator)
{
    const int nDot = ExtensionDot(strPath, chSeparator);
    return nDot < 0 ? std::u16string_view() : strPath.View().substr(size_t(nDot) + 1);
}

CWString GetFileTypeOfPath(const CWString& strPath, char16_t chSeparator)
{
    CWString strType(GetPathExtension(strPath, chSeparator));
    strType.MakeLower();
    return strType;
}

CWString CombinePath(const CWString& strFolder, const CWString& strName, char16_t chSeparator)
{
    if (KeepsNameUnchanged(strName, chSeparator))
        return strName;
    // An address is joined with "/" whatever separator the caller uses for files.
    const char16_t chJoin = UrlSchemeLength(strFolder) > 0 ? u'/' : chSeparator;
    CWString strJoined = strFolder;
    // An empty folder gets no separator, so a relative name is not turned into a rooted one.
    if (strJoined.IsNotEmpty() && !IsSeparator(strJoined[strJoined.GetLength() - 1], chJoin))
        strJoined += chJoin;
    strJoined += strName;
    const int nDrive = DriveLength(strJoined, chJoin);
    return strJoined.Left(nDrive) + NormalizeAfterDrive(strJoined.MidFrom(nDrive), chJoin);
}

// Rewrites strPath relative to the base folder and returns 1, or returns 0 and leaves it alone
// when they share no named folder. With "/" as separator, "/music/a/x.mp3" and the base "/music/b"
// share two parts, the empty root and "music". One ".." for "b" and then the rest give
// "./../a/x.mp3".
int CanonicalizePath(CWString& strPath, const CWString& strBaseFolder, char16_t chSeparator)
{
    const CWString strSep(chSeparator);
    CWStringArray aPath;
    CWStringArray aBase;
    aPath.Split(strPath.View(), strSep.View(), false, ESplitEmpty::Keep);
    aBase.Split(strBaseFolder.View(), strSep.View(), false, ESplitEmpty::Keep);
    // A base ending in a separator has an empty last part, which would otherwise count as a folder
    // and add one ".." too many.
    if (aBase.GetCount() > 0 && aBase[aBase.GetCount() - 1].IsEmpty())
        aBase.RemoveAt(aBase.GetCount() - 1);
    const bool bIgnoreCase = chSeparator == u'\\';
    int nCommon = 0;
    // The last part of the path is kept out of the comparison, so the result still names the file
    // even when the base is the path itself.
    while (nCommon < aPath.GetCount() - 1 && nCommon < aBase.GetCount()) {
        const bool bSame = bIgnoreCase ? aPath[nCommon].CompareNoCase(aBase[nCommon].View()) == 0
                                       : aPath[nCommon] == aBase[nCommon];
        if (!bSame)
            break;
        ++nCommon;
    }
    // A root is no shared component: the first shared one must have a name.
    const bool bRootOnly = nCommon == 1 && aPath[0].IsEmpty();
    if (nCommon == 0 || bRootOnly)
        return 0;
    CWString strResult = u".";
    for (int i = nCommon; i < aBase.GetCount(); ++i)
        strResult += strSep + u"..";
    for (int i = nCommon; i < aPath.GetCount(); ++i)
        strResult += strSep + aPath[i];
    strPath = strResult;
    return 1;
}

CWString NormalizeDriveSpec(const CWString& strDrive)
{
    // "c" becomes "c:", and "c:\music" is cut to "c:". An empty text stays empty.
    if (strDrive.GetLength() == 1)
        return strDrive + u':';
    return strDrive.Left(2);
}

bool IsSafeName(std::u16string_view svName)
{
    // Asks the same two questions as MakeSafePath in name mode, so a name that passes would come
    // back unchanged. An empty name passes.
    return !HasCharToReplace(svName, false, u'/') && !HasBoundaryToTrim(svName, u'/', false);
}

bool IsSafePath(const CWString& strPath, char16_t chSeparator)
{
    const std::u16string_view svRest = AfterDrive(strPath, SafePathDriveLength(strPath, true, chSeparator));
    return !HasCharToReplace(svRest, true, chSeparator) && !HasBoundaryToTrim(svRest, chSeparator, true);
}

CWString MakeSafePath(const CWString& strPath, EMakeSafePathMode eMode, char16_t chReplacement, char16_t chSeparator)
{
    const bool bPathMode = eMode == eSafePath;
    // Measured once on the original text. The replacements go one for one and do not move
    // anything, so the index still holds when the ends are trimmed.
    const int nDrive = SafePathDriveLength(strPath, bPathMode, chSeparator);
    CWString strResult = strPath;
    // Most names are safe already: one look over the text settles it.
    const bool bReplace = HasCharToReplace(AfterDrive(strPath, nDrive), bPathMode, chSeparator);
    // With "_" as replacement and "\" as separator, path mode turns "C:\a:b" into "C:\a_b": the
    // drive's colon lies before nDrive. A "/" in that path is replaced too, as only chSeparator is
    // spared.
    for (int i = nDrive; bReplace && i < strResult.GetLength(); ++i) {
        const char16_t ch = strResult[i];
        if (bPathMode && ch == chSeparator)
            continue;
        if (IsIllegalNameChar(ch))
            strResult.SetAt(i, chReplacement);
    }
    for (int i = nDrive; bReplace && i < strResult.GetLength(); ++i) {
        if (strResult[i] < 0x20)
            strResult.SetAt(i, u' ');
    }
    // Has to come last: a control character at the end has just become a blank, and this removes
    // it.
    TrimBoundaries(strResult, nDrive, chSeparator, bPathMode);
    return strResult;
}

void MakeFileNameUnique(CWString& strPath)
{
    if (!PathExists(strPath))
        return;
    const CWString strFolder = GetPathFolder(strPath);
    CWString strTitle = GetPathTitle(strPath);
    const int nDot = ExtensionDot(strPath, u'/');
    // Taken with its dot, so a path without an extension gets none, while the lone dot of "song."
    // survives.
    const CWString strExtension = nDot < 0 ? CWString() : strPath.MidFrom(nDot);
    int nNumber = 1;
    const int nOpen = strTitle.ReverseFind(u'(');
    // Looks for an earlier number, a blank and then brackets with at least one character inside.
    // "song (3).mp3" goes on with "song (4).mp3"; "song (live).mp3" fails the digit test, keeps
    // its title and becomes "song (live) (1).mp3".
    if (nOpen >= 1 && strTitle[nOpen - 1] == u' ' && strTitle.GetLength() > nOpen + 2 &&
        strTitle[strTitle.GetLength() - 1] == u')') {
        CWString strDigits = strTitle.Mid(nOpen + 1, strTitle.GetLength() - nOpen - 2);
        // Nine digits at most keep std::stoi and the added 1 within an int; a longer number stays
        // part of the title.
        bool bDigits = strDigits.GetLength() <= 9;
        for (int i = 0; i < strDigits.GetLength(); ++i)
            bDigits = bDigits && strDigits[i] >= u'0' && strDigits[i] <= u'9';
        if (bDigits) {
            nNumber = std::stoi(strDigits.ToUtf8()) + 1;
            strTitle = strTitle.Left(nOpen - 1);
        }
    }
    for (;; ++nNumber) {
        CWString strCandidate = strFolder + strTitle + CWString::FormatNew(u" (%d)", nNumber) + strExtension;
        if (!PathExists(strCandidate)) {
            strPath = strCandidate;
            return;
        }
    }
}

void MakeUniqueFileName(CWString& strOut, const CWString& strBase, const CWString& strExtension, bool bAddThreadId,
                        bool bMakeUnique, const CWString& strFolder)
{
    CWString strDirectory = strFolder.IsEmpty() ? GetTempFolder() : strFolder;
    if (strDirectory[strDirectory.GetLength() - 1] != u'/')
        strDirectory += u'/';
    // Cleaned as a name, not a path, so a "/" in strBase is replaced and cannot lead into another
    // folder.
    CWString strTitle = MakeSafePath(strBase, eSafeName);
    if (bAddThreadId)
        strTitle += CWString::FormatNew(u" - %d", static_cast<int>(GetCurrentThreadId()));
    CWString strType = strExtension;
    // The dots go first, so "txt" and ".txt" give the same suffix, and an extension of dots alone
    // gives none.
    strType.TrimLeftSet(u".");
    strType = MakeSafePath(strType, eSafeName);
    const CWString strSuffix = strType.IsEmpty() ? CWString() : u"." + strType;
    strOut = strDirectory + strTitle + strSuffix;
    // The first try carries no number: "log.txt", then "log - 1.txt", "log - 2.txt". Without
    // bMakeUnique the first name stands even if it exists.
    for (int nNumber = 1; bMakeUnique && PathExists(strOut); ++nNumber)
        strOut = strDirectory + strTitle + CWString::FormatNew(u" - %d", nNumber) + strSuffix;
}

int ShortenFileTitle(CWString& strPath, int nCount, char16_t chSeparator)
{
    const int nStart = FileNameStart(strPath, chSeparator);
    const int nDot = ExtensionDot(strPath, chSeparator);
    const int nTitleEnd = nDot < 0 ? strPath.GetLength() : nDot;
    // Cuts from the end of the title and keeps the extension. For "/m/abcdef.mp3" and 3 the title
    // spans 3 to 9, so 3 characters stay and the result is "/m/abc.mp3". A cut of 5 would leave
    // one character, less than the two required, so the path stays as it is.
    const int nKeep = nTitleEnd - nStart - nCount;
    if (nCount < 0 || nKeep < 2)
        return 0;
    strPath = strPath.Left(nStart + nKeep) + strPath.MidFrom(nTitleEnd);
    return 1;
}

bool ExpandInstallDrive(CWString& strPath, const CProcessInfo& info)
{
    if (!HasInstallDrive(strPath))
        return false;
    CWString strMount = info.GetInstallDriveFolder();
    if (strMount.IsEmpty())
        return false;
    CWString strRest = strPath.MidFrom(static_cast<int>(kInstallDrive.size()));
    // The mount folder has to end in "/", as none is added here: "/media/usb/" turns "(Install
    // Drive):/a.mp3" into "/media/usb/a.mp3". MakeInstallDriveRelative makes the same assumption
    // the other way round.
    strRest.TrimLeftSet(u"/");
    strPath = strMount + strRest;
    return true;
}

CWString MakeInstallDriveRelative(const CWString& strPath, const CProcessInfo& info)
{
    const CWString& strMount = info.GetInstallDriveFolder();
    if (!info.IsPortable() || strMount.IsEmpty() || !strPath.StartsWith(strMount.View(), ECase::Sensitive))
        return strPath;
    return CWString(kInstallDrive) + u"/" + strPath.MidFrom(strMount.GetLength());
}

bool IsRemotePath(const CWString& strPath)
{
    // The literal is two backslashes, the start of a network share, which is remote without asking
    // the file system. Other texts that do not start with "/", addresses included, give false.
    if (strPath.StartsWith(u"\\\\", ECase::Sensitive))
        return true;
    if (strPath.IsEmpty() || strPath[0] != u'/')
        return false;
    return IsRemoteFileSystem(strPath.ToUtf8());
}

bool IsTVFileName(const CWString& strName)
{
    const CWString strType = CFileName(strName).GetFileType();
    return strType == u"zks" || strType == u"zkv";
}

bool IsTVPseudoFileName(const CWString& strName)
{
    const CWString strType = CFileName(strName).GetFileType();
    return strType.CompareNoCase(u"tvlb") == 0 || strType.CompareNoCase(u"tvgd") == 0;
}

bool IsPlainLocalPath(const CWString& strPath)
{
    // "://" is looked for anywhere in the text, not just behind a valid scheme at the start.
    return strPath.IsNotEmpty() && !IsVolumeIdPath(strPath) && strPath.Find(u"://") < 0 && !IsTVFileName(strPath);
}

// Reads three forms of name, told apart by how each begins: quoted, a packed block, or plain text
// up to "|" or a line end. The text "a|b.mp3" in quotes, followed by | c d.mp3, gives two names,
// "a|b.mp3" and "c d.mp3".
CWStringArray SplitPackedFileNames(const CWString& strText)
{
    static const std::u16string_view kPackedStart = u"<XMLFN";
    static const std::u16string_view kPackedEnd = u"</XMLFN>";
    CWStringArray aNames;
    const int nLength = strText.GetLength();
    int nPos = 0;
    while (nPos < nLength) {
        const char16_t ch = strText[nPos];
        if (ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n' || ch == u'|') {
            ++nPos;
            continue;
        }
        int nEnd = -1;
        if (ch == u'"') {
            nEnd = strText.Find(u'"', nPos + 1);
            // Without a closing quote the rest of the text is the name, and the position behind it
            // ends the loop. A pair of quotes with nothing between adds an empty name.
            nEnd = nEnd < 0 ? nLength : nEnd;
            aNames.Add(strText.Mid(nPos + 1, nEnd - nPos - 1));
            nPos = nEnd + 1;
            continue;
        }
        // A packed block is taken whole, tags included, because it may contain "|" or line breaks
        // that would cut a plain name. Without an end tag it runs to the end of the text.
        if (strText.MidFrom(nPos).StartsWith(kPackedStart, ECase::Insensitive)) {
            int nClose = strText.FindNoCase(kPackedEnd, nPos);
            nEnd = nClose < 0 ? nLength : nClose + static_cast<int>(kPackedEnd.size());
        } else {
            // Blanks do not end a plain name; those before the "|" are trimmed off below. The
            // first character is no separator, so at least one is consumed and the outer loop
            // moves on.
            nEnd = nPos;
            while (nEnd < nLength && strText[nEnd] != u'|' && strText[nEnd] != u'\r' && strText[nEnd] != u'\n')
                ++nEnd;
        }
        CWString strName = strText.Mid(nPos, nEnd - nPos);
        strName.Trim();
        aNames.Add(strName);
        nPos = nEnd;
    }
    return aNames;
}
