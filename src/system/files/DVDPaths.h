#pragma once
// The names of DVD-Video content. A DVD stands in the library as one entry named
// "<drive or folder>VIDEO_TS.dvd;1": its file type is "dvd", the text after ";" is the name's
// post-extension data. Its files are the DVD-Video set VIDEO_TS.IFO/.VOB/.BUP and
// VTS_nn_k.IFO/.VOB/.BUP.
// Rulings on Linux:
// - A folder comes back with a trailing '/'.
// - A "drive" is an optical drive's mounted disc: its root is the mount point (with '/'); a
//   drive text may also be the drive's device ("/dev/sr0"). Only optical drives count, as the
//   volume layer tells them.
// - File names on a disc are looked up without case ("VTS_01_0.ifo" finds VTS_01_0.IFO on a
//   case-sensitive mount); the name found on disk is the one returned.
// Thread: any thread.

#include "core/WString.h"

// A DVD entry's choice of title, audio track and clip for a device (CDVDRipInfo's XML), kept
// with its record and never saved.
inline constexpr char16_t kDVDRipInfoField[] = u"DVD Title Rip Info (!$#@)";

// True for "dvd" (any case), or a text of four or more characters whose fourth is ";" and
// whose first three are "dvd" (any case): a file type or type text.
bool IsDVDPath(const CWString& strType);
// IsDVDPath of the name's file type.
bool IsDVDFilename(const CWString& strName);
// True for "ifo", "vob" and "bup" (any case).
bool IsDVDFileExtension(const CWString& strExtension);
// IsDVDFileExtension of the name's file type.
bool IsDVDFile(const CWString& strName);

// True when the drive is an optical drive whose disc holds VIDEO_TS/VIDEO_TS.IFO.
bool HasVideoTSFolder(const CWString& strDrive);
// strOut := the folder (with '/') when it holds VIDEO_TS.IFO, else empty; true when set.
bool GetDVDFolderOfPath(CWString& strOut, const CWString& strFolder);
// strOut := the VIDEO_TS folder of an optical drive's root when it holds VIDEO_TS.IFO.
bool GetDVDFolderOfDrive(CWString& strOut, const CWString& strDrive);
// The DVD folder of a DVD file or DVD entry name: its own folder when that holds
// VIDEO_TS.IFO, else the VIDEO_TS folder of the optical drive whose root the name lies in.
bool GetDVDFolderFromFilename(CWString& strOut, const CWString& strName);
// "<folder>VIDEO_TS.dvd;1"; empty for an empty folder.
CWString MakeDVDLibraryFilename(const CWString& strFolder);

// The DVD a file or DVD entry name belongs to, by its folder.
class CDVDPath {
public:
    // True, and the DVD's folder kept, when the name is a file of a DVD-Video folder or a DVD
    // entry's name whose folder (GetDVDFolderFromFilename) is found; else the folder is empty.
    bool SetFromFile(const CWString& strName);
    // With its trailing '/'; empty when there is none.
    const CWString& GetFolder() const { return m_strFolder; }
    // The DVD's entry name, "<folder>VIDEO_TS.dvd;1"; empty without a folder.
    CWString GetPseudoPath() const { return MakeDVDLibraryFilename(m_strFolder); }

private:
    CWString m_strFolder;
};
CDVDPath GetDVDPathFromFilename(const CWString& strName);
// Whether the file is a VIDEO_TS.IFO (any case).
bool IsVideoTSIfo(const CWString& strPath);
// The DVD entry's name of a VIDEO_TS folder on disk, given its VIDEO_TS.IFO: the folder's
// "VIDEO_TS.dvd;1", which stands on disk as that IFO.
CWString DVDEntryNameOfIfo(const CWString& strIfo);
// The IFO of title set n of a DVD folder (0: VIDEO_TS.IFO, else VTS_nn_0.IFO), as it stands on
// disk (or, where only its .BUP copy is, beside that copy); empty for an empty folder or when
// neither exists.
CWString GetDVDIfoFilename(const CWString& strDVDFolder, int nTitleSet = 0, char16_t chSeparator = u'/');
// The path of the file named strName in the folder (with or without its trailing separator),
// matched without case when the exact name is missing; empty when none exists.
CWString FindFileNoCase(const CWString& strFolder, const CWString& strName);
// The same for a folder; without its trailing separator.
CWString FindFolderNoCase(const CWString& strFolder, const CWString& strName);
// The folder's IFO of the name, found as FindFileNoCase finds it; where only its .BUP copy is
// there (a damaged disc), the IFO's path beside the copy, which the IFO's reading falls back to.
CWString FindIfoOrBackup(const CWString& strFolder, const CWString& strIfoName);
