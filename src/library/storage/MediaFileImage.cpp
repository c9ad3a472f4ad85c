// The title that pictures stored for a record are named by (see MediaFile.h).

#include "core/ScopedLock.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "system/files/FileName.h"
#include "system/files/PathText.h"
#include "system/modules/FieldNames.h"

CWString CMediaFile::GetImageTitle()
{
    CScopedLock lock(m_pDatabase->GetLock());
    CWString strMediaType = GetString(kFieldMediaType);
    if (strMediaType == u"Audio") {
        const CWString strArtist = GetString(kFieldArtist);
        const CWString strAlbum = GetString(kFieldAlbum);
        if (strArtist.IsEmpty() && strAlbum.IsEmpty())
            return u"Unknown";
        return strArtist + u" - " + strAlbum;
    }
    CFileName name;
    GetFileNameObject(name, 0);
    CWString strName = GetString(kFieldName);
    if (strName.IsEmpty())
        strName = CWString::FormatNew(u"Unknown Name (file %d)", m_nKey);
    if (strMediaType == u"TV" || IsTVFileName(name.GetPath()))
        return u"TV Program - " + strName;
    if (IsDVDFilename(name.GetPath()))
        strMediaType = u"DVDVideo";
    return strMediaType + u" - " + strName;
}
