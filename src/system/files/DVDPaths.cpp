/*
 * Recognises DVD names and finds the VIDEO_TS folder that a file, a folder or an optical drive
 * stands for. A file name leads to its folder, which is searched for VIDEO_TS.IFO or its BUP copy;
 * failing that, the folder is tried as the root of a mounted optical drive. Searches on disk
 * ignore case, with direct probes before a folder is listed. Failure shows as an empty text, and
 * functions with an output parameter clear it before anything else.
 */
#include "system/files/DVDPaths.h"

#include <dirent.h>
#include <strings.h>

#include <memory>
#include <string>

#include "platform/volumes/VolumeProvider.h"
#include "system/files/FileName.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"

namespace {

CWString WithTrailingSlash(const CWString& strFolder)
{
    if (strFolder.IsEmpty() || strFolder[strFolder.GetLength() - 1] == u'/')
        return strFolder;
    return strFolder + u"/";
}

CWString WithoutTrailingSlash(const CWString& strFolder)
{
    CWString strOut = strFolder;
    // Stopping at one character keeps the root "/" from turning into an empty text;
    // "/media/disc//" becomes "/media/disc".
    while (strOut.GetLength() > 1 && strOut[strOut.GetLength() - 1] == u'/')
        strOut = strOut.Left(strOut.GetLength() - 1);
    return strOut;
}

// The mount point (with '/') of the optical drive named by its device or its root; empty
// when the text names no mounted optical drive.
CWString OpticalDriveRoot(const CWString& strDrive)
{
    if (strDrive.IsEmpty())
        return CWString();
    const CWString strBare = WithoutTrailingSlash(strDrive);
    for (const SVolumeInfo& volume : GetVolumeProvider().GetVolumes()) {
        if (!volume.m_bOptical || volume.m_strMountPoint.IsEmpty())
            continue;
        // Both sides lose their trailing slashes first, so "/media/disc" and "/media/disc/" name
        // the same drive.
        if (volume.m_strDevice == strBare || WithoutTrailingSlash(volume.m_strMountPoint) == strBare)
            return WithTrailingSlash(volume.m_strMountPoint);
    }
    return CWString();
}

} // namespace

// Accepts "dvd" in any case, alone or followed by ";" and further text: "DVD" and "dvd;1" pass,
// "dvdx" does not.
bool IsDVDPath(const CWString& strType)
{
    // Most texts asked about are paths: their length or fourth unit settles it.
    if (strType.GetLength() == 3)
        return strType.CompareNoCase(u"dvd") == 0;
    return strType.GetLength() >= 4 && strType[3] == u';' && strType.Left(3).CompareNoCase(u"dvd") == 0;
}

bool IsDVDFilename(const CWString& strName)
{
    return IsDVDPath(CFileName(strName).GetFileType());
}

bool IsDVDFileExtension(const CWString& strExtension)
{
    CWString strLower = strExtension;
    strLower.MakeLower();
    return strLower == u"ifo" || strLower == u"vob" || strLower == u"bup";
}

bool IsDVDFile(const CWString& strName)
{
    return IsDVDFileExtension(CFileName(strName).GetFileType());
}

namespace {

// The entry of the folder named strName, matched without case when the exact name is
// missing: a file, or with bFolder a folder.
CWString FindEntryNoCase(const CWString& strFolder, const CWString& strName, bool bFolder)
{
    const CWString strBase = WithTrailingSlash(strFolder);
    if (strBase.IsEmpty() || strName.IsEmpty())
        return CWString();
    auto exists = [bFolder](const CWString& strPath) { return bFolder ? FolderExists(strPath) : FileExists(strPath); };
    if (exists(strBase + strName))
        return strBase + strName;
    // A disc names its files in upper case: looked for so first, the folder is not listed.
    CWString strUpper = strName;
    strUpper.MakeUpper();
    if (strUpper != strName && exists(strBase + strUpper))
        return strBase + strUpper;
    // The smart pointer closes the folder on each way out of the scan, including the return from
    // inside the loop.
    const std::unique_ptr<DIR, int (*)(DIR*)> spFolder(opendir(strBase.ToUtf8().c_str()), &closedir);
    if (!spFolder)
        return CWString();
    const std::string strWanted = strName.ToUtf8();
    while (const dirent* pEntry = readdir(spFolder.get())) {
        if (strcasecmp(pEntry->d_name, strWanted.c_str()) != 0)
            continue;
        const CWString strFound = strBase + CWString::FromUtf8(pEntry->d_name);
        // A match of the wrong kind, such as a folder with the wanted file's name, does not end
        // the scan; a later entry may still fit.
        if (exists(strFound))
            return strFound;
    }
    return CWString();
}

} // namespace

CWString FindFileNoCase(const CWString& strFolder, const CWString& strName)
{
    return FindEntryNoCase(strFolder, strName, false);
}

CWString FindFolderNoCase(const CWString& strFolder, const CWString& strName)
{
    return FindEntryNoCase(strFolder, strName, true);
}

// When only the backup is found, the result names an IFO that the search did not find, so a caller
// must not take the returned path as proof that the file exists.
CWString FindIfoOrBackup(const CWString& strFolder, const CWString& strIfoName)
{
    const CWString strIfo = FindFileNoCase(strFolder, strIfoName);
    if (strIfo.IsNotEmpty() || strIfoName.GetLength() < 4)
        return strIfo;
    // Cutting three characters keeps the dot: "VTS_01_0.ifo" is looked for as "VTS_01_0.BUP". The
    // length check above guarantees at least one character remains.
    const CWString strBackup = FindFileNoCase(strFolder, strIfoName.Left(strIfoName.GetLength() - 3) + u"BUP");
    if (strBackup.IsEmpty())
        return strBackup;
    // The IFO's name in the case its copy has.
    const bool bLower = strBackup.Right(3) == u"bup";
    // Only an all-lower "bup" gives "ifo": "vts_01_0.bup" becomes "vts_01_0.ifo", while "BUP" or a
    // mixed spelling gives "IFO".
    return strBackup.Left(strBackup.GetLength() - 3) + (bLower ? u"ifo" : u"IFO");
}

bool HasVideoTSFolder(const CWString& strDrive)
{
    CWString strDVD;
    return GetDVDFolderOfDrive(strDVD, strDrive);
}

// strOut is emptied before strFolder is read, so the two must not be the same object.
bool GetDVDFolderOfPath(CWString& strOut, const CWString& strFolder)
{
    strOut.Empty();
    if (strFolder.IsEmpty())
        return false;
    const CWString strIfo = FindIfoOrBackup(strFolder, u"VIDEO_TS.IFO");
    if (strIfo.IsNotEmpty())
        strOut = GetPathFolder(strIfo);
    return strOut.IsNotEmpty();
}

// Works for mounted optical drives alone: an ordinary folder that contains VIDEO_TS fails here,
// because OpticalDriveRoot finds no drive for it.
bool GetDVDFolderOfDrive(CWString& strOut, const CWString& strDrive)
{
    strOut.Empty();
    const CWString strRoot = OpticalDriveRoot(strDrive);
    const CWString strVideoTS = strRoot.IsEmpty() ? CWString() : FindFolderNoCase(strRoot, u"VIDEO_TS");
    return strVideoTS.IsNotEmpty() && GetDVDFolderOfPath(strOut, strVideoTS);
}

bool GetDVDFolderFromFilename(CWString& strOut, const CWString& strName)
{
    strOut.Empty();
    const CWString strType = CFileName(strName).GetFileType();
    // Both real disc files (ifo, vob, bup) and library entries of the "dvd;1" kind are let
    // through; other types end here without a search of the disk.
    if (!IsDVDFileExtension(strType) && !IsDVDPath(strType))
        return false;
    const CWString strFolder = GetPathFolder(CFileName(strName).GetPath());
    if (GetDVDFolderOfPath(strOut, strFolder))
        return true;
    // A DVD entry at a drive's root (".../VIDEO_TS.dvd;1") names the drive's VIDEO_TS folder.
    return GetDVDFolderOfDrive(strOut, strFolder);
}

// The old folder is dropped first, so after a failure the object is empty rather than still
// pointing at the previous disc.
bool CDVDPath::SetFromFile(const CWString& strName)
{
    m_strFolder.Empty();
    return strName.IsNotEmpty() && GetDVDFolderFromFilename(m_strFolder, strName);
}

CDVDPath GetDVDPathFromFilename(const CWString& strName)
{
    // The result is ignored on purpose, since a failed lookup already shows as an empty folder in
    // the returned object.
    CDVDPath path;
    (void)path.SetFromFile(strName);
    return path;
}

// No separator is inserted, so strFolder must end in one: "/media/disc/VIDEO_TS/" gives
// "/media/disc/VIDEO_TS/VIDEO_TS.dvd;1".
CWString MakeDVDLibraryFilename(const CWString& strFolder)
{
    if (strFolder.IsEmpty())
        return CWString();
    return CWString::FormatNew(u"%s%s.%s%s", strFolder, u"VIDEO_TS", u"dvd", u";1");
}

bool IsVideoTSIfo(const CWString& strPath)
{
    return GetPathFileName(strPath).CompareNoCase(u"VIDEO_TS.IFO") == 0;
}

CWString DVDEntryNameOfIfo(const CWString& strIfo)
{
    return MakeDVDLibraryFilename(GetPathFolder(strIfo));
}

CWString GetDVDIfoFilename(const CWString& strDVDFolder, int nTitleSet, char16_t chSeparator)
{
    if (strDVDFolder.IsEmpty())
        return CWString();
    CWString strFolder = strDVDFolder;
    const char16_t chLast = strFolder[strFolder.GetLength() - 1];
    // A folder that already ends in "/" gets no second separator, even when the caller asked for a
    // different one.
    if (chLast != chSeparator && chLast != u'/')
        strFolder += chSeparator;
    // Title set 0 stands for the disc's main file; 3 gives "VTS_03_0.ifo" and 12 gives
    // "VTS_12_0.ifo".
    const CWString strName = nTitleSet == 0 ? CWString(u"VIDEO_TS.IFO")
                                            : CWString::FormatNew(u"VTS_%02d_0.%s", nTitleSet, u"ifo");
    // With another separator the path is tested exactly as built, without the search that ignores
    // case and without the fallback to the backup.
    if (chSeparator != u'/') {
        const CWString strPath = strFolder + strName;
        return FileExists(strPath) ? strPath : CWString();
    }
    return FindIfoOrBackup(strFolder, strName);
}
