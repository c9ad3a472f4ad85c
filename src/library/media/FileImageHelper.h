#pragma once
// CFileImageHelper: where a library file's picture is. "Image File" holds nothing, "INTERNAL"
// (the picture is inside the media file's tags), a bare file name (a picture in the media
// file's folder) or a full path. The helper decides where new pictures are stored
// ("File Location - Image File Location Rule": 0 the cover-art folder, 1 "Folder.<ext>" and
// 2 "<image title>.<ext>" in the media file's folder), finds a picture next to a file, and
// hands pictures out as files (for automation, the library server and the thumbnails).
// Settings ("Properties"): "File Location - Image File Location Rule",
// "File Location - Image File Location", "Tagging - Save Image Inside File".
// Thread: any; the helper holds nothing but the library.

#include "core/WString.h"
#include "library/Forward.h"
#include "system/Forward.h"

// Modes of GetImageFile.
enum EImageFileMode : int {
    eImageFileOrLogo = 0,   // the picture file, else the skin's "image:Logo"
    eImageFileResolved = 1, // "Image File" resolved to a full path ("INTERNAL" stays)
    eImageFileInternal = 2, // the embedded picture taken out into a file
    eImageFileSmall = 3,    // the thumbnails written to "Thumbnails/<key>.jpg" of the
    eImageFileMedium = 4,   //   temporary folder
    eImageFileLarge = 5,
    eImageFilePicture = 6, // the picture as a file (the file itself for "Image" records)
    eImageFileJpeg = 7,    // mode 6 saved again as JPEG quality 75, a temporary file
    eImageFilePackage = 8, // the thumbnail package, "Thumbnails/<key>.dat"
};

// What FindImageForFile decides by: taken from a record (LookupOf), or from the values a new
// record will get, so that the look-up can run before the record exists.
struct SImageLookup {
    CWString m_strMediaPath; // the stored file name
    CWString m_strMediaType;
    CWString m_strTitle; // GetImageTitle's
    bool m_bArtistAndAlbum = false;

    bool operator==(const SImageLookup&) const = default;
};

class CFileImageHelper {
public:
    explicit CFileImageHelper(HVDB* pDatabase);

    // Where a picture of the media file is stored (a bare name with bNameOnly where the rule
    // keeps it beside the file); empty for an empty title.
    CWString GetImageLocation(const CWString& strMediaPath, const CWString& strTitle, bool bNameOnly,
                              const CWString& strExtension);
    // The external picture's full path; empty for none and for "INTERNAL".
    CWString ResolveImageFile(CMediaFile* pFile);
    bool HasImageFile(CMediaFile* pFile);
    // For an audio, video or television file without a picture: the rule's location, else a
    // picture in its folder ("<title>*.jpg", the only one, "folder.jpg"). Always true.
    bool FindImageForFile(CMediaFile* pFile, bool bChange, bool bSkipNetwork, bool bAcceptSingle);
    static SImageLookup LookupOf(CMediaFile* pFile);
    // The "Image File" value FindImageForFile gives a file of the look-up's values that has no
    // picture yet; empty when it finds none. Reads no record: any thread may ask.
    CWString LookUpImage(const SImageLookup& lookup, bool bSkipNetwork, bool bAcceptSingle);
    // Reference mode (no image, no copy): points "Image File" at the picture (empty clears it,
    // deleting the old picture with bDeleteOld). Store mode: stores the picture (a JPEG
    // copied, anything else saved as JPEG 90) at the rule's location, and the file's stack
    // members get the same unless bSkipStack. True when "Image File" was set.
    bool SetFileImage(CMediaFile* pFile, const CWString& strPicture, CVXImage* pImage, bool bCopy, bool bDeleteOld,
                      bool bChange, bool bSkipStack);
    void ClearInternalImage(CMediaFile* pFile);
    // A path by EImageFileMode; empty when there is none.
    CWString GetImageFile(CMediaFile* pFile, int nMode);
    // The thumbnail source: a picture's path or kInternalImagePrefix + the media path. False
    // (and empty) when the file has none.
    bool GetImageSource(CMediaFile* pFile, CWString& strSource);
    // Mode 2 removes the picture from the file's tag; otherwise the current picture (embedded
    // or the resolved external one) is given to the writer. The writer's picture result.
    bool SaveImageToExternalFile(CMediaFile* pFile, int nMode, CAnalyzerInfo& writer);

    // The settings as stored now; inside an add batch (AddFileBatch.h) the helper reads them
    // once per batch.
    static int ReadImageLocationRule();
    static CWString ReadCoverArtFolder(HVDB* pDatabase);

    static bool GetSaveImageInsideFile();
    static void SetSaveImageInsideFile(bool bInside);

private:
    // Reference mode of SetFileImage.
    bool SetImageReference(CMediaFile* pFile, const CWString& strPicture, bool bDeleteOld, bool bChange);
    // Modes 7, and 3 to 5 and 8.
    CWString ExportJpeg(CMediaFile* pFile);
    CWString ExportThumbnail(CMediaFile* pFile, int nMode);

    HVDB* m_pDatabase;
};

// Stores a picture file at the target as a JPEG: a JPEG is copied as it is, anything else is
// saved from its loaded image at the quality the library stores pictures at.
bool StorePictureAsJpeg(const CWString& strPicture, const CVXImage* pImage, const CWString& strTarget);
