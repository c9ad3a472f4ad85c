#pragma once
// Path text: the parts of a path, joining, cleaning and the path predicates.
// Thread: every function is safe on any thread.
//
// Separators. File paths use '/'. The text functions take the separator as a parameter
// (default '/') so that texts separated by '\' (the Windows form) are handled too; with '\'
// a '/' also separates, as it does on Windows. Addresses ("scheme://host/...") always use '/'.
//
// Drives. On Linux a path's drive is its volume:
//   "(0x1234ABCD):"     a volume-id path (the volume's serial number)
//   "(Install Drive):"  the file system that holds the program (its mount point)
//   "http://host:80"    an address: its scheme and host
//   "C:"                a drive letter, only with the '\' separator
//   ""                  a plain POSIX path: its folder part starts at "/"
// So GetPathFolder("/music/a.mp3") is "/music/", GetPathDrive of it is "" and
// GetPathDirectory is "/music/".
//
// Rulings:
// - IsTVFileName: the name's file type IS a television extension ("zks", "zkv"); a name that
//   merely contains one ("x.zks.mp3") is not a recording.
// - MakeSafePath replaces the illegal characters first, then turns control characters into
//   blanks, then cleans the folder boundaries, so a replacement of 1 gives blanks that are
//   trimmed at the boundaries like any blank.
// - MakeUniqueFileName takes (out, base, extension, add thread id, make unique, folder).
// - CanonicalizePath compares components exactly with '/': on Linux names that differ in
//   case are different folders. With '\' it ignores case, as on Windows.
// - CombinePath also keeps a name with an install-drive prefix unchanged: it has its own drive.

#include <string_view>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "system/folders/ProcessInfo.h"
// The DVD names reach the path texts' users through this header.
#include "system/files/DVDPaths.h"

// The drive and folder with a trailing separator; empty when the path has neither.
CWString GetPathFolder(const CWString& strPath, char16_t chSeparator = u'/');
inline CWString GetFolderOfPath(const CWString& strPath, char16_t chSeparator = u'/')
{
    return GetPathFolder(strPath, chSeparator);
}
// The folder without the drive, with a trailing separator.
CWString GetPathDirectory(const CWString& strPath, char16_t chSeparator = u'/');
// The drive (see above); empty for a plain POSIX path.
CWString GetPathDrive(const CWString& strPath, char16_t chSeparator = u'/');
// The file name without folder and extension (the extension starts at the name's last '.').
CWString GetPathTitle(const CWString& strPath, char16_t chSeparator = u'/');
inline CWString GetTitleOfPath(const CWString& strPath, char16_t chSeparator = u'/')
{
    return GetPathTitle(strPath, chSeparator);
}
// The file name with its extension.
CWString GetPathFileName(const CWString& strPath, char16_t chSeparator = u'/');
inline CWString GetFileNameOfPath(const CWString& strPath, char16_t chSeparator = u'/')
{
    return GetPathFileName(strPath, chSeparator);
}
// The extension as the path writes it, without the dot (a view into strPath); empty when
// there is none.
std::u16string_view GetPathExtension(const CWString& strPath, char16_t chSeparator = u'/');
// The extension in lower case without the dot; empty when there is none.
CWString GetFileTypeOfPath(const CWString& strPath, char16_t chSeparator = u'/');

// Joins a name to a folder. A name that starts with a separator, has a drive (":" and a
// separator at index 1, a volume id, "(Install Drive):"), contains "://" or is a television
// name comes back unchanged. Otherwise "." parts are dropped and each ".." removes the folder
// before it; ".." never climbs above the root or the drive.
CWString CombinePath(const CWString& strFolder, const CWString& strName, char16_t chSeparator = u'/');

// Rewrites strPath relative to strBaseFolder when both share at least their first component:
// "." + one ".." per remaining base component + the rest of the path. Returns 1 then, else 0
// and strPath is unchanged.
int CanonicalizePath(CWString& strPath, const CWString& strBaseFolder, char16_t chSeparator = u'/');

// A drive in "X:" form: one letter gets ":", a longer text is cut to two characters.
CWString NormalizeDriveSpec(const CWString& strDrive);

enum EMakeSafePathMode : int {
    eSafeName = 0, // one name: separators are replaced too
    eSafePath = 1, // a path: separators and a leading drive stay
};

// Makes a name or path safe for the file system: each of : / \ * ? " < > | (but the separator
// and the drive in path mode) becomes chReplacement; control characters become blanks; blanks
// and dots are trimmed at both ends and at every folder boundary. No "." or ".." component
// survives. Callers pass '_'.
CWString MakeSafePath(const CWString& strPath, EMakeSafePathMode eMode, char16_t chReplacement = u'_',
                      char16_t chSeparator = u'/');
// Whether MakeSafePath(name, eSafeName) gives the name back as it is, without making a text.
bool IsSafeName(std::u16string_view svName);
// Whether MakeSafePath(path, eSafePath) gives the path back as it is, without making a text.
bool IsSafePath(const CWString& strPath, char16_t chSeparator = u'/');

// When strPath names an existing file or folder, counts " (n)" up in its title (from 1, or
// on from an " (n)" already there) until it names nothing; a free path stays unchanged.
void MakeFileNameUnique(CWString& strPath);

// strOut = folder (the temporary folder when empty) + base + " - <thread id>" when asked +
// "." + extension; when asked, " - n" counted up until no such file exists. The base and the
// extension are made safe names first: they may come from outside.
void MakeUniqueFileName(CWString& strOut, const CWString& strBase, const CWString& strExtension, bool bAddThreadId,
                        bool bMakeUnique, const CWString& strFolder = CWString());

// Cuts nCount characters off the title when at least 2 would remain; returns 1, else 0 and
// the path is unchanged.
int ShortenFileTitle(CWString& strPath, int nCount, char16_t chSeparator = u'/');

// "(Install Drive):" (any case) at the start becomes the install folder's mount point.
// Returns false, with no change, for any other path.
bool ExpandInstallDrive(CWString& strPath, const CProcessInfo& info = CProcessInfo::Instance());
// In portable mode a path below the install folder's mount point starts with
// "(Install Drive):" instead; otherwise the path comes back unchanged.
CWString MakeInstallDriveRelative(const CWString& strPath, const CProcessInfo& info = CProcessInfo::Instance());

// True for a path that starts with two backslashes, or that lies on a network file system
// (NFS, SMB/CIFS, AFS, Ceph, 9P, or a FUSE file system such as sshfs). A path that does not
// exist is judged by its nearest existing folder.
bool IsRemotePath(const CWString& strPath);

// True when the name's file type ("FileType" item of a packed name, else its extension) is a
// television recording type ("zks", "zkv").
bool IsTVFileName(const CWString& strName);
// A television pseudo-file: a channel (".tvlb") or a guide entry (".tvgd"); no such file exists.
bool IsTVPseudoFileName(const CWString& strName);
// A path of a file on a local disk: not empty, not on a removable volume (a volume-number
// path), not an address, not a television recording.
bool IsPlainLocalPath(const CWString& strPath);

// Splits a text of several file names into its names. Between names, blanks, line breaks and
// "|" are skipped; a name is a quoted text (without its quotes), a packed name from "<XMLFN" to
// its "</XMLFN>", or the text up to the next "|" or line break.
CWStringArray SplitPackedFileNames(const CWString& strText);
