/*
 * Turns a media file list into its file names without duplicates and hands them to ImportPath with
 * playing afterwards switched off.
 */
#include "app/core/Tools.h"

#include "library/filelists/MediaInfoArray.h"
#include "system/modules/FieldNames.h"

int CSynchronizeDatabase::ImportFileList(const CMediaInfoArray& files, bool bBackground, bool bWaitForFinish)
{
    CWStringArray astrPaths;
    for (int i = 0; i < files.GetCount(); ++i)
        astrPaths.Add(files.GetFieldByNameAt(i, kFieldFilename));
    astrPaths.RemoveDuplicates();
    return ImportPath(astrPaths, bBackground, false, bWaitForFinish);
}
