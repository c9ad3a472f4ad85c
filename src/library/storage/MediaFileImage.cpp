// The title that pictures stored for a record are named by (see MediaFile.h).

#include "core/ScopedLock.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "system/files/FileName.h"
#include "system/files/PathText.h"
#include "system/modules/FieldNames.h"

// Builds the texts that pictures are named by: audio records of one artist and album share a text,
// other records get one from their name and stored path. The fields are read under the database
// lock and MakeImageTitle puts the parts together.
CWString CMediaFile::GetImageTitle()
{
    CScopedLock lock(m_pDatabase->GetLock());
    const CWString strMediaType = GetString(kFieldMediaType);
    if (strMediaType == u"Audio")
        return MakeImageTitle(strMediaType, GetString(kFieldArtist), GetString(kFieldAlbum), CWString(), CWString());
    CFileName name;
    GetFileNameObject(name, 0);
    CWString strName = GetString(kFieldName);
    // The key keeps two unnamed records apart: key 12 gives "Unknown Name (file 12)".
    if (strName.IsEmpty())
        strName = CWString::FormatNew(u"Unknown Name (file %d)", m_nKey);
    return MakeImageTitle(strMediaType, CWString(), CWString(), strName, name.GetPath());
}

// Differs from GetImageTitle only for audio, where GetAlbumArtist() stands in for the artist
// field.
CWString CMediaFile::GetCoverArtKey()
{
    CScopedLock lock(m_pDatabase->GetLock());
    if (GetString(kFieldMediaType) != u"Audio")
        return GetImageTitle();
    return MakeImageTitle(u"Audio", GetAlbumArtist(), GetString(kFieldAlbum), CWString(), CWString());
}

CWString CMediaFile::MakeImageTitle(const CWString& strMediaType, const CWString& strArtist, const CWString& strAlbum,
                                    const CWString& strName, const CWString& strStoredPath)
{
    if (strMediaType == u"Audio") {
        // One missing part is tolerated: no artist and album "Blue" gives " - Blue".
        if (strArtist.IsEmpty() && strAlbum.IsEmpty())
            return u"Unknown";
        return strArtist + u" - " + strAlbum;
    }
    // Tested before DVD, so a path that passes both tests is named as TV.
    if (strMediaType == u"TV" || IsTVFileName(strStoredPath))
        return u"TV Program - " + strName;
    return (IsDVDFilename(strStoredPath) || IsDVDFile(strStoredPath) ? CWString(u"DVDVideo") : strMediaType) + u" - " +
           strName;
}
