// CFileImageHelper: where a library file's picture is, where a new one is stored, and the
// picture handed out as a file (see FileImageHelper.h).

#include "library/media/FileImageHelper.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "core/ByteBuffer.h"
#include "core/NumberText.h"
#include "core/TextCleanup.h"
#include "library/databases/RemovableDB.h"
#include "library/media/ThumbnailBlobFile.h"
#include "library/media/ThumbnailCache.h"
#include "library/media/ThumbnailCacheInfo.h"
#include "library/media/ThumbnailsDatabase.h"
#include "library/root/HVDB.h"
#include "library/stacks/FileStackHelper.h"
#include "library/storage/AddFileBatch.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/associations/FileAssociations.h"
#include "system/files/DiskFile.h"
#include "system/files/FileCopy.h"
#include "system/files/FileName.h"
#include "system/files/FileOps.h"
#include "system/files/FindFile.h"
#include "system/files/PathText.h"
#include "system/folders/Folders.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/AnalyzerHelper.h"
#include "system/tools/Image.h"

namespace {

constexpr char16_t kLocationRuleSetting[] = u"File Location - Image File Location Rule";
constexpr char16_t kLocationSetting[] = u"File Location - Image File Location";
constexpr char16_t kInsideFileSetting[] = u"Tagging - Save Image Inside File";
constexpr char16_t kInternal[] = u"INTERNAL";

// The values of the location rule setting. Rules 1 and 2 put the picture beside a local media
// file; another value, known or not, leads to the cover art folder.
constexpr int kRuleCoverArtFolder = 0;
constexpr int kRuleFolderName = 1;
constexpr int kRuleTitleName = 2;

// Modes of SaveImageToExternalFile.
constexpr int kSaveModeExternal = 1;
constexpr int kSaveModeRemove = 2;

constexpr int kStoreJpegQuality = 90;
constexpr int kExportJpegQuality = 75;
// A JPEG is only checked for being readable before it is copied: a small decode is enough.
constexpr int kCheckBox = 64;

bool IsMediaType(CMediaFile* pFile, const char16_t* pszType)
{
    return pFile->FieldEquals(kFieldMediaType, pszType, true);
}

// Audio, video and television recordings are the files a picture is looked for.
bool TakesPicture(const SImageLookup& lookup)
{
    const CWString& strType = lookup.m_strMediaType;
    return strType == u"Audio" || strType == u"Video" || strType == u"TV" || IsTVFileName(lookup.m_strMediaPath);
}

// Not empty, not on a removable volume, not an address, not a television recording.
bool IsLocalMediaPath(const CWString& strPath)
{
    return strPath.IsNotEmpty() && !IsVolumeIdPath(strPath) && strPath.Find(u"://") < 0 && !IsTVFileName(strPath);
}

// The record's file name as the library stores it (a volume-number path stays one).
CFileName GetStoredName(CMediaFile* pFile)
{
    CFileName name;
    pFile->GetFileNameObject(name, 0);
    return name;
}

// The record's file name made usable on this system.
CFileName GetResolvedName(CMediaFile* pFile)
{
    CFileName name;
    pFile->GetFileNameObject(name, 1);
    return name;
}

// Works on a copy, since ExpandInstallDrive changes its argument. Locations from GetImageLocation
// may be relative to the install drive and must pass through here before the disk is touched.
CWString ToDiskPath(const CWString& strPath)
{
    CWString strDisk = strPath;
    ExpandInstallDrive(strDisk);
    return strDisk;
}

// Strips all trailing slashes before adding one, so "Art" and "Art//" both become "Art/" and a
// file name can be appended directly.
CWString EnsureOneTrailingSeparator(CWString strFolder)
{
    strFolder.TrimRightSet(u"/");
    return strFolder + u"/";
}

// While an add batch is current for the database, its answer is used; otherwise the settings are
// read afresh. The four helpers below choose between batch and direct call in the same way.
CWString GetCoverArtFolder(HVDB* pDatabase)
{
    CAddFileBatch* pBatch = CAddFileBatch::GetCurrent(pDatabase);
    return pBatch ? pBatch->GetCoverArtFolder() : CFileImageHelper::ReadCoverArtFolder(pDatabase);
}

int GetLocationRule(HVDB* pDatabase)
{
    CAddFileBatch* pBatch = CAddFileBatch::GetCurrent(pDatabase);
    return pBatch ? pBatch->GetImageLocationRule() : CFileImageHelper::ReadImageLocationRule();
}

bool BatchedIsRemoteFolder(HVDB* pDatabase, const CWString& strFolder)
{
    CAddFileBatch* pBatch = CAddFileBatch::GetCurrent(pDatabase);
    return pBatch ? pBatch->IsRemoteFolder(strFolder) : IsRemotePath(strFolder);
}

bool BatchedPictureExists(HVDB* pDatabase, const CWString& strPath)
{
    CAddFileBatch* pBatch = CAddFileBatch::GetCurrent(pDatabase);
    return pBatch ? pBatch->PictureExists(strPath) : FileExists(strPath);
}

bool BatchedEnsureFolder(HVDB* pDatabase, const CWString& strFolder)
{
    CAddFileBatch* pBatch = CAddFileBatch::GetCurrent(pDatabase);
    return pBatch ? pBatch->EnsureFolder(strFolder) : IsFolderWritable(strFolder, false) != 0;
}

// Decides by the first three bytes, FF D8 FF, and not by the extension, so a PNG named ".jpg" is
// not taken for a JPEG. A file that cannot be opened or is shorter than three bytes is not one
// either.
bool IsJpegFile(const CWString& strPath)
{
    CDiskFile file;
    uint8_t abMagic[3] = {};
    if (!file.Open(strPath, eDiskFileRead, eDiskFileShareRead | eDiskFileShareWrite, eDiskFileOpenExisting))
        return false;
    return file.Read(abMagic, sizeof(abMagic)) == sizeof(abMagic) && abMagic[0] == 0xFF && abMagic[1] == 0xD8 &&
           abMagic[2] == 0xFF;
}

// Lets an existing picture be replaced or deleted (the read-only bit goes).
void MakeWritable(const CWString& strPath)
{
    // The error is dropped here: if the bit cannot be set, the write or delete that follows fails
    // by itself. The add option leaves the other permission bits as they are.
    std::error_code error;
    std::filesystem::permissions(strPath.ToUtf8(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, error);
}

void DeleteFileQuietly(const CWString& strPath)
{
    // The error code overload keeps a missing or locked file from throwing; the callers do not
    // learn of the failure.
    std::error_code error;
    std::filesystem::remove(strPath.ToUtf8(), error);
}

// The bytes written to the path; an empty text when nothing was written.
CWString WriteExport(const std::vector<uint8_t>& aBytes, const CWString& strPath)
{
    CByteBuffer buffer;
    if (aBytes.empty() || !buffer.Append(0, aBytes.data(), aBytes.size()) || !buffer.SaveToFile(strPath))
        return CWString();
    return FileExists(strPath) ? strPath : CWString();
}

// Takes the picture out of the media file into a file of its own and returns that path, or an
// empty text when the media file cannot be opened. The new file belongs to the caller, who has to
// delete it when it was only needed for a moment.
CWString ExtractEmbeddedPicture(CMediaFile* pFile)
{
    CAnalyzerHelper analyzer(GetResolvedName(pFile).GetPackedName());
    if (!analyzer.Open(false))
        return CWString();
    return analyzer.ExtractPictureToFile();
}

// The picture of the first file in the folder that wins for the media file's title: one whose
// title begins the media title, the only picture (when accepted), else "folder.jpg".
CWString ChooseFolderPicture(const CWStringArray& aPictures, const CWString& strMediaTitle, bool bAcceptSingle)
{
    for (int i = 0; i < aPictures.GetCount(); ++i) {
        const CWString strTitle = GetPathTitle(aPictures[i]);
        // An empty picture title is passed over because every text starts with an empty one. For
        // the media title "Evening Songs 01", "Evening Songs.jpg" matches but "evening songs.jpg"
        // does not. The first match in list order wins, not the longest.
        if (strTitle.IsNotEmpty() && strMediaTitle.StartsWith(strTitle, ECase::Sensitive))
            return aPictures[i];
    }
    if (bAcceptSingle && aPictures.GetCount() == 1)
        return aPictures[0];
    for (int i = 0; i < aPictures.GetCount(); ++i) {
        if (aPictures[i].FindNoCase(u"folder.jpg") >= 0)
            return aPictures[i];
    }
    return CWString();
}

// Files whose thumbnails come from inside them: audio with an embedded picture, data files,
// and videos of a type the frame grabber plays.
bool HasInternalSource(CMediaFile* pFile, bool bInternal, const CFileName& mediaName)
{
    if (IsMediaType(pFile, u"Audio"))
        return bInternal;
    if (IsMediaType(pFile, u"Data"))
        return true;
    if (!IsMediaType(pFile, u"Video"))
        return false;
    // The type kept in the record goes first; the file name's type is only a fallback for records
    // without one.
    CWString strType = pFile->GetString(kFieldFileType);
    if (strType.IsEmpty())
        strType = mediaName.GetFileType();
    return IsFileTypeInAssociationList(eAssociationListDX, strType) != 0 ||
           IsFileTypeInAssociationList(eAssociationListQT, strType) != 0;
}

} // namespace

// A JPEG is copied byte for byte, so it loses nothing to a second compression, and a picture that
// already is the target counts as stored. The decoded image is needed only for other formats;
// without one the result is then false.
bool StorePictureAsJpeg(const CWString& strPicture, const CVXImage* pImage, const CWString& strTarget)
{
    if (IsJpegFile(strPicture))
        return IsSameFile(strPicture, strTarget) || CopyFileW(strPicture, strTarget, FALSE);
    return pImage && pImage->SaveJpeg(strTarget.View(), kStoreJpegQuality);
}

CFileImageHelper::CFileImageHelper(HVDB* pDatabase) : m_pDatabase(pDatabase)
{
}

int CFileImageHelper::ReadImageLocationRule()
{
    CSettingsKey key;
    // A missing key and a missing value both give the cover art folder rule. The number is not
    // checked against the known rules here.
    return key.Open(kPreferencesKeyName) ? key.ReadInt(kLocationRuleSetting, kRuleCoverArtFolder) : kRuleCoverArtFolder;
}

CWString CFileImageHelper::ReadCoverArtFolder(HVDB* pDatabase)
{
    CSettingsKey key;
    CWString strFolder;
    if (key.Open(kPreferencesKeyName))
        strFolder = key.ReadString(kLocationSetting);
    // Without a setting, a library in "/music/lib" gets "/music/lib/Cover Art/". The result ends
    // in exactly one slash either way, which GetImageLocation relies on when it appends the name.
    if (strFolder.IsEmpty())
        strFolder = EnsureOneTrailingSeparator(pDatabase->GetLibraryFolder()) + u"Cover Art/";
    return EnsureOneTrailingSeparator(strFolder);
}

// ---- Locations

CWString CFileImageHelper::GetImageLocation(const CWString& strMediaPath, const CWString& strTitle, bool bNameOnly,
                                            const CWString& strExtension)
{
    // Without a title there is no name to build, and the empty result tells callers such as
    // SetFileImage that the picture has no place.
    if (strTitle.IsEmpty())
        return CWString();
    const int nRule = GetLocationRule(m_pDatabase);
    // The rule first: telling a local path costs a parse of the name.
    const bool bBesideMedia = (nRule == kRuleFolderName || nRule == kRuleTitleName) && IsLocalMediaPath(strMediaPath);
    const CWString strMediaFolder = bBesideMedia && !bNameOnly ? GetPathFolder(strMediaPath) : CWString();
    // Captures by reference, so it has to run before this method returns. Within a batch it is
    // handed over as the way to make a location for the key.
    const auto make = [&] {
        // The title names one file: a separator inside it must not make folders.
        const CWString strName = MakeSafePath(strTitle, eSafeName);
        CWString strLocation;
        // For the title "Dawn" and media in "/music/a/", rule 1 names "Folder.jpg" and rule 2
        // "Dawn.jpg", both in that folder; bNameOnly leaves the folder off. In the cover art
        // folder the path stays whole even with bNameOnly, because the bare name could not be
        // found from the media file's folder.
        if (bBesideMedia) {
            if (!bNameOnly)
                strLocation = MakeInstallDriveRelative(strMediaFolder);
            strLocation += nRule == kRuleFolderName ? CWString(u"Folder") : strName;
            strLocation += u"." + strExtension;
        } else {
            strLocation = GetCoverArtFolder(m_pDatabase) + strName + u"." + strExtension;
        }
        return MakeSafePath(strLocation, eSafePath);
    };
    // The files of an album added in one batch share their location: it is made once.
    CAddFileBatch* pBatch = CAddFileBatch::GetCurrent(m_pDatabase);
    if (!pBatch)
        return make();
    // The folder's length keeps apart keys whose folder and title split one text differently.
    CWString strKey = IntToText(strMediaFolder.GetLength());
    // With media in "/m/a/", the title "Dawn" and a whole path beside the media, the key is
    // "5|B|P|jpg|/m/a/Dawn". In the cover art case the folder is empty and the key
    // "0|C|P|jpg|Dawn", so files from different folders with one title share an entry.
    strKey += bBesideMedia ? u"|B|" : u"|C|";
    strKey += bNameOnly ? u"N|" : u"P|";
    strKey += strExtension;
    strKey += u"|";
    strKey += strMediaFolder;
    strKey += strTitle;
    return pBatch->GetImageLocation(strKey, make);
}

CWString CFileImageHelper::ResolveImageFile(CMediaFile* pFile)
{
    if (!pFile)
        return CWString();
    const CWString strValue = pFile->GetString(kFieldImageFile);
    // The INTERNAL marker means the picture sits inside the media file, so there is no path to
    // resolve.
    if (strValue.IsEmpty() || strValue == kInternal)
        return CWString();
    // A bare name is resolved against the media file's folder. This is the counterpart of the bare
    // names that GetImageLocation, LookUpImage and SetImageReference produce for pictures beside
    // the media.
    const CWString strBase = GetPathFolder(GetResolvedName(pFile).GetLocalPath());
    return m_pDatabase->GetRMDB()->ResolveFileName(strValue, strBase, false).GetLocalPath();
}

bool CFileImageHelper::HasImageFile(CMediaFile* pFile)
{
    // A reference that resolves to nothing counts as no picture, so FindImageForFile searches
    // again for such a record.
    return pFile && (pFile->FieldEquals(kFieldImageFile, kInternal, true) || ResolveImageFile(pFile).IsNotEmpty());
}

// Fills the picture field only when the record has no usable picture yet. The result is true on
// every path, so it does not tell whether a picture was found; the field has to be read for that.
bool CFileImageHelper::FindImageForFile(CMediaFile* pFile, bool bChange, bool bSkipNetwork, bool bAcceptSingle)
{
    if (!pFile)
        return true;
    const SImageLookup lookup = LookupOf(pFile);
    if (!TakesPicture(lookup) || HasImageFile(pFile))
        return true;
    const CWString strImage = LookUpImage(lookup, bSkipNetwork, bAcceptSingle);
    if (strImage.IsNotEmpty())
        pFile->SetString(kFieldImageFile, strImage, bChange);
    return true;
}

// Gathers from the record what LookUpImage needs, so the search itself works without the record.
// The stored path is taken, not the resolved one, so that IsLocalMediaPath can still recognise a
// volume-number path.
SImageLookup CFileImageHelper::LookupOf(CMediaFile* pFile)
{
    SImageLookup lookup;
    lookup.m_strMediaPath = GetStoredName(pFile).GetPath();
    lookup.m_strMediaType = pFile->GetString(kFieldMediaType);
    lookup.m_bArtistAndAlbum = !pFile->IsFieldEmpty(kFieldArtist) && !pFile->IsFieldEmpty(kFieldAlbum);
    lookup.m_strTitle = pFile->GetImageTitle();
    return lookup;
}

CWString CFileImageHelper::LookUpImage(const SImageLookup& lookup, bool bSkipNetwork, bool bAcceptSingle)
{
    if (!TakesPicture(lookup))
        return CWString();
    const CWString& strMediaPath = lookup.m_strMediaPath;
    // Looks first where SetFileImage would have stored a picture for this title. Audio lacking an
    // artist or an album skips this step and goes straight to the search of its own folder.
    if (lookup.m_strMediaType != u"Audio" || lookup.m_bArtistAndAlbum) {
        // The test needs the whole path on disk, while the value returned is the form kept in the
        // record, which may be a bare name.
        if (BatchedPictureExists(m_pDatabase,
                                 ToDiskPath(GetImageLocation(strMediaPath, lookup.m_strTitle, false, u"jpg"))))
            return GetImageLocation(strMediaPath, lookup.m_strTitle, true, u"jpg");
    }
    if (!IsLocalMediaPath(strMediaPath))
        return CWString();
    const CWString strFolder = GetPathFolder(ToDiskPath(strMediaPath));
    // The folder listing is the costly part on a network, so bSkipNetwork stops here; the stored
    // location above has been tried by then.
    if (strFolder.IsEmpty() || (bSkipNetwork && BatchedIsRemoteFolder(m_pDatabase, strFolder)))
        return CWString();
    // An add batch lists each folder once while it is unchanged.
    const CWString strTitle = GetPathTitle(strMediaPath);
    CAddFileBatch* pBatch = CAddFileBatch::GetCurrent(m_pDatabase);
    const CWString strPicture =
        pBatch ? ChooseFolderPicture(pBatch->ListFolderPictures(strFolder), strTitle, bAcceptSingle)
               : ChooseFolderPicture(ListFolderFiles(strFolder, u"*.jpg"), strTitle, bAcceptSingle);
    // The picture lies in the media file's folder, so its name is enough for ResolveImageFile to
    // find it again.
    return strPicture.IsEmpty() ? CWString() : GetPathFileName(strPicture);
}

// ---- Assigning pictures

bool CFileImageHelper::SetFileImage(CMediaFile* pFile, const CWString& strPicture, CVXImage* pImage, bool bCopy,
                                    bool bDeleteOld, bool bChange, bool bSkipStack)
{
    // Gives the record a picture in one of three ways: a mere reference to strPicture, the decoded
    // pImage saved as JPEG, or a copy of strPicture in the library's own place. When pImage is
    // given it wins over the file. Records of other media types are refused.
    if (!pFile || !(IsMediaType(pFile, u"Audio") || IsMediaType(pFile, u"Video") || IsMediaType(pFile, u"TV") ||
                    IsMediaType(pFile, u"Data")))
        return false;
    // Nothing is stored on this path: only the field changes, and the stack's members are not
    // visited. An empty strPicture here removes the picture.
    if (!pImage && !bCopy)
        return SetImageReference(pFile, strPicture, bDeleteOld, bChange);

    // Comes before this record's own target is checked, so a false result further down says
    // nothing about the members.
    if (!bSkipStack)
        ApplyImageToMembers(pFile, strPicture, pImage, bCopy, bDeleteOld, bChange, *this);
    const CWString strMediaPath = GetStoredName(pFile).GetPath();
    const CWString strTitle = pFile->GetImageTitle();
    // Two forms of one location: strTarget is where the bytes go on disk, strValue is what the
    // record keeps. Under the folder rule these are for instance "/music/a/Folder.jpg" and
    // "Folder.jpg".
    const CWString strTarget = ToDiskPath(GetImageLocation(strMediaPath, strTitle, false, u"jpg"));
    const CWString strValue = GetImageLocation(strMediaPath, strTitle, true, u"jpg");
    if (strTarget.IsEmpty() || !BatchedEnsureFolder(m_pDatabase, GetPathFolder(strTarget)))
        return false;
    if (FileExists(strTarget)) {
        // Audio files showing the old picture get their thumbnails made again.
        m_pDatabase->GetFileMap()->AddChangedImageFile(strTarget);
        MakeWritable(strTarget);
    }

    bool bSaved = false;
    if (pImage) {
        bSaved = pImage->SaveJpeg(strTarget.View(), kStoreJpegQuality);
    } else {
        const bool bJpeg = IsJpegFile(strPicture);
        std::unique_ptr<CVXImage> spLoaded = CreateVXImage();
        // A JPEG is decoded small, as a check that it can be read, and its bytes are copied
        // afterwards. Another format passes 0 instead of the box, because its decoded pixels are
        // what gets saved.
        if (!spLoaded || !spLoaded->LoadFile(strPicture.View(), bJpeg ? kCheckBox : 0, bJpeg ? kCheckBox : 0))
            return false;
        if (!bJpeg) {
            bSaved = spLoaded->SaveJpeg(strTarget.View(), kStoreJpegQuality);
        } else {
            // A copy onto itself has nothing to do; a replacing copy never leaves half a picture.
            if (!IsSameFile(strPicture, strTarget) && !CopyFileW(strPicture, strTarget, FALSE))
                return false;
            return pFile->SetString(kFieldImageFile, strValue, bChange);
        }
    }
    return bSaved && pFile->SetString(kFieldImageFile, strValue, true);
}

bool CFileImageHelper::SetImageReference(CMediaFile* pFile, const CWString& strPicture, bool bDeleteOld, bool bChange)
{
    if (strPicture.IsEmpty()) {
        // The old path must be resolved before the field is cleared, since ResolveImageFile reads
        // that field. An INTERNAL picture resolves to an empty path, so nothing on disk is removed
        // for it.
        if (bDeleteOld) {
            const CWString strOld = ResolveImageFile(pFile);
            if (FileExists(strOld)) {
                MakeWritable(strOld);
                DeleteFileQuietly(strOld);
            }
        }
        return pFile->SetString(kFieldImageFile, CWString(), bChange);
    }
    // Beside the media file a bare name is enough; it moves with the folder.
    const CWString strMediaFolder = GetPathFolder(GetResolvedName(pFile).GetLocalPath());
    const CWString strPictureFolder = GetPathFolder(strPicture);
    // For media in "/music/a/", the picture "/music/a/cover.jpg" is kept as "cover.jpg", while
    // "/pics/cover.jpg" keeps its whole path. An unknown media folder never counts as the same
    // one.
    const bool bSameFolder = strMediaFolder.IsNotEmpty() && strPictureFolder == strMediaFolder;
    return pFile->SetString(kFieldImageFile, bSameFolder ? GetPathFileName(strPicture) : strPicture, bChange);
}

void CFileImageHelper::ClearInternalImage(CMediaFile* pFile)
{
    // Only the INTERNAL marker is taken away; a reference to a picture file stays untouched.
    if (pFile && pFile->FieldEquals(kFieldImageFile, kInternal, true))
        pFile->SetString(kFieldImageFile, CWString(), true);
}

// ---- Pictures as files

CWString CFileImageHelper::GetImageFile(CMediaFile* pFile, int nMode)
{
    if (!pFile)
        return CWString();
    // The mode decides what the returned text is: a file that already exists, a file made for this
    // call, or the marker INTERNAL. An empty text means there is no picture or the mode is not
    // known.
    switch (nMode) {
    case eImageFileOrLogo: {
        // Asks this method again for the plain picture and falls back to the logo only when that
        // comes back empty.
        const CWString strPicture = GetImageFile(pFile, eImageFilePicture);
        return strPicture.IsNotEmpty() ? strPicture : FindDataFile(u"image:Logo");
    }
    case eImageFileResolved:
        // The marker itself is returned for an embedded picture and nothing is extracted. Callers
        // have to compare with it before they use the text as a path, as SaveImageToExternalFile
        // does.
        return pFile->FieldEquals(kFieldImageFile, kInternal, true) ? CWString(kInternal) : ResolveImageFile(pFile);
    case eImageFileInternal:
        return pFile->FieldEquals(kFieldImageFile, kInternal, true) ? ExtractEmbeddedPicture(pFile) : CWString();
    case eImageFileSmall:
    case eImageFileMedium:
    case eImageFileLarge:
    case eImageFilePackage:
        return ExportThumbnail(pFile, nMode);
    case eImageFilePicture:
        // An image record is its own picture, so its picture field is not looked at.
        if (IsMediaType(pFile, u"Image"))
            return GetResolvedName(pFile).GetLocalPath();
        // Every such call takes the picture out anew, and the caller is left with the resulting
        // file.
        if (pFile->FieldEquals(kFieldImageFile, kInternal, true))
            return ExtractEmbeddedPicture(pFile);
        return ResolveImageFile(pFile);
    case eImageFileJpeg:
        return ExportJpeg(pFile);
    default:
        return CWString();
    }
}

CWString CFileImageHelper::ExportJpeg(CMediaFile* pFile)
{
    // Must match the test by which GetImageFile extracts a picture in the mode used below. If it
    // were true in another case, the deletion further down would hit the user's own picture
    // instead of an extracted copy.
    const bool bExtracted = !IsMediaType(pFile, u"Image") && pFile->FieldEquals(kFieldImageFile, kInternal, true);
    const CWString strPicture = GetImageFile(pFile, eImageFilePicture);
    if (strPicture.IsEmpty())
        return CWString();
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    CWString strOut;
    const bool bLoaded = spImage && spImage->LoadFile(strPicture.View());
    // The taken-out picture was only a step on the way.
    if (bExtracted)
        DeleteFileQuietly(strPicture);
    if (!bLoaded)
        return CWString();
    MakeUniqueFileName(strOut, u"GetImageFile", u"jpg", false, true);
    if (!spImage->SaveJpeg(strOut.View(), kExportJpegQuality))
        return CWString();
    return FileExists(strOut) ? strOut : CWString();
}

CWString CFileImageHelper::ExportThumbnail(CMediaFile* pFile, int nMode)
{
    const CWString strFolder = GetTempFolder() + u"Thumbnails/";
    // The temporary folder is tested by itself because strFolder is never empty: without it the
    // path would be the relative "Thumbnails/".
    if (GetTempFolder().IsEmpty() || !IsFolderWritable(strFolder, false))
        return CWString();
    CThumbnailsDatabase* pThumbnails = m_pDatabase->GetThumbnailsDB();
    if (!pThumbnails)
        return CWString();
    // Missing thumbnails are built before the database is read below. The stop flag is constant,
    // so this build cannot be cancelled from here.
    if (pFile->NeedsThumbnails()) {
        CThumbnailCache cache(m_pDatabase, nullptr);
        cache.SetFrameMode(0);
        const std::atomic<BOOL> bStop{FALSE};
        cache.BuildNow(pFile, &bStop);
    }
    std::vector<uint8_t> aBytes;
    // The record's key names the export: key 42 gives "42.dat" for a package and "42.jpg" for each
    // of the three sizes. A later export of the same record replaces the earlier one, so the file
    // should be used before another size is asked for.
    const CWString strName = strFolder + IntToText(pFile->GetKey());
    if (nMode == eImageFilePackage) {
        if (!pThumbnails->PackThumbnails(pFile, aBytes))
            return CWString();
        return WriteExport(aBytes, strName + u".dat");
    }
    // Maps the mode to a thumbnail size by its distance from the small one. This holds only while
    // both enumerations list the sizes in the same order and without gaps.
    CThumbnailBlobFile* pBlob = pThumbnails->GetThumbnails(nMode - eImageFileSmall + eThumbnailSmall, false);
    // Offset 0 stands for no thumbnail. A missing blob file gives 0 as well, so the test below
    // returns before pBlob is used.
    const int64_t nOffset = pBlob ? pBlob->GetFileOffset(pFile) : 0;
    if (nOffset == 0 || !pBlob->Read(nOffset, true, aBytes))
        return CWString();
    return WriteExport(aBytes, strName + u".jpg");
}

// Names where the record's picture comes from without extracting anything. The source is the image
// file itself, the referenced picture, or the media file's name behind kInternalImagePrefix. The
// text is emptied first, so a false result leaves no old value behind.
bool CFileImageHelper::GetImageSource(CMediaFile* pFile, CWString& strSource)
{
    strSource.Empty();
    if (!pFile)
        return false;
    const CFileName mediaName = GetResolvedName(pFile);
    if (IsMediaType(pFile, u"Image")) {
        strSource = mediaName.GetPackedName();
        return strSource.IsNotEmpty();
    }
    const CWString strValue = pFile->GetString(kFieldImageFile);
    // A reference to a file takes precedence over a picture inside the media. If it cannot be
    // resolved the result is false, with no second try on the media file.
    if (strValue.IsNotEmpty() && strValue != kInternal) {
        const CWString strBase = GetPathFolder(mediaName.GetLocalPath());
        strSource = m_pDatabase->GetRMDB()->ResolveFileName(strValue, strBase, false).GetPackedName();
        return strSource.IsNotEmpty();
    }
    // The prefix tells a picture to be taken from inside the media file apart from a picture file
    // of its own.
    if (HasInternalSource(pFile, strValue == kInternal, mediaName))
        strSource = kInternalImagePrefix + mediaName.GetPackedName();
    return strSource.IsNotEmpty();
}

// ---- The tag writer's picture

bool CFileImageHelper::SaveImageToExternalFile(CMediaFile* pFile, int nMode, CAnalyzerInfo& writer)
{
    const CWString strScopeName = CWString::FormatNew(u"CFileImageHelper::SaveImageToExternalFile(%d)", nMode);
    CLogScope scope(eLogGeneral, strScopeName.GetString());
    // Removal hands the writer an empty picture and needs no record, which is why it comes before
    // the null check.
    if (nMode == kSaveModeRemove) {
        scope.Log(u"Removing image from external file");
        return writer.SetPicture(CWString());
    }
    if (!pFile)
        return false;
    // This mode yields the INTERNAL marker, a path or an empty text, and the branches below depend
    // on telling these apart.
    const CWString strSource = GetImageFile(pFile, eImageFileResolved);
    scope.Log(u"Source file image: '%s'", strSource);
    if (strSource == kInternal) {
        const CWString strExtracted = ExtractEmbeddedPicture(pFile);
        if (strExtracted.IsEmpty())
            return false;
        scope.Log(u"Transferring image '%s' to external file", strExtracted);
        // The writer reads the picture at once: the taken-out copy can go.
        const bool bResult = writer.SetPicture(strExtracted);
        DeleteFileQuietly(strExtracted);
        return bResult;
    }
    // A reference may outlive its picture, so the file is checked before the writer gets it;
    // otherwise the tag is left alone and the result is false.
    if (nMode == kSaveModeExternal && FileExists(strSource)) {
        scope.Log(u"Transferring image '%s' to external file", strSource);
        return writer.SetPicture(strSource);
    }
    return false;
}

// ---- Settings

bool CFileImageHelper::GetSaveImageInsideFile()
{
    CSettingsKey key;
    // Saving inside the file is on by default: a key that cannot be opened and a value that was
    // never written both give true.
    return !key.Open(kPreferencesKeyName) || key.ReadInt(kInsideFileSetting, 1) != 0;
}

void CFileImageHelper::SetSaveImageInsideFile(bool bInside)
{
    CSettingsKey key;
    // Opened with kSettingsCreate so that the first save works without an existing key. If the key
    // still cannot be opened, the choice is not stored and the caller is not told.
    if (key.Open(kPreferencesKeyName, kSettingsCreate))
        key.WriteInt(kInsideFileSetting, bInside ? 1 : 0);
}
