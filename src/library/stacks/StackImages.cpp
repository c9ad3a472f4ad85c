// A picture given to the top of a collapsed stack goes to its members too: they are hidden
// behind it and show it.

#include <vector>

#include "core/NumberText.h"
#include "library/media/FileImageHelper.h"
#include "library/root/HVDB.h"
#include "library/stacks/FileStackHelper.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/modules/FieldNames.h"

void ApplyImageToMembers(CMediaFile* pFile, const CWString& strPicture, CVXImage* pImage, bool bCopy, bool bDeleteOld,
                         bool bChange, CFileImageHelper& helper)
{
    if (!CFileStackHelper::IsStackTop(pFile) || CFileStackHelper::ReadStackView(pFile) == 0)
        return;
    std::vector<int> anMembers;
    ParseIntList(anMembers, pFile->GetString(kFieldStackFiles), u'|');
    CMediaFileMap* pFileMap = pFile->GetDatabase()->GetFileMap();
    for (int nKey : anMembers) {
        CMediaFile* pMember = nKey != pFile->GetKey() ? pFileMap->GetFile(nKey) : nullptr;
        if (pMember)
            helper.SetFileImage(pMember, strPicture, pImage, bCopy, bDeleteOld, bChange, true);
    }
}
