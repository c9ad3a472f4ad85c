// CMediaInfoArray::FilterBySearch: the list narrowed by a search over itself.

#include "library/filelists/MediaInfoArray.h"
#include "library/search/SearchHelper.h"

void CMediaInfoArray::FilterBySearch(const CWString& strSearch, int nFileSourceMask, CPlaylistChain* pChain)
{
    if (GetCount() == 0)
        return;
    CMediaInfoArray filtered(GetDatabase());
    GetSearchResults(GetDatabase(), strSearch, &filtered, false, this, true, nFileSourceMask, pChain);
    *this = filtered;
}
