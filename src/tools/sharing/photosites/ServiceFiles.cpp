/*
 * Cuts names, titles and content types out of paths for uploads, and reads service settings with a
 * fallback.
 */
#include "tools/sharing/photosites/ServiceFiles.h"

#include "system/associations/FileAssociations.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

CWString ServiceFileName(const CWString& strPath)
{
    // Without a slash the search gives -1, so the cut starts at 0 and keeps the whole text.
    return strPath.MidFrom(strPath.ReverseFind(u'/') + 1);
}

CWString ServiceFileTitle(const CWString& strPath)
{
    CWString strName = ServiceFileName(strPath);
    const int nDot = strName.ReverseFind(u'.');
    // A dot at index 0 does not start an extension: "a.b.jpg" gives "a.b", but ".jpg" stays
    // ".jpg".
    return nDot > 0 ? strName.Left(nDot) : strName;
}

CWString ServiceContentType(const CWString& strPath)
{
    const CWString strName = ServiceFileName(strPath);
    const int nDot = strName.ReverseFind(u'.');
    return nDot >= 0 ? GetMimeTypeOfFileType(strName.MidFrom(nDot + 1)) : CWString();
}

CWString ReadServiceSetting(const char16_t* pszName, const char16_t* pszDefault)
{
    CSettingsKey key;
    if (!key.Open(kPreferencesKeyName))
        return CWString(pszDefault);
    CWString strValue = key.ReadString(pszName, pszDefault);
    return strValue.IsEmpty() ? CWString(pszDefault) : strValue;
}
