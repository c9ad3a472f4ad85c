#include "system/tools/SmallIcons.h"

#include <mutex>

#include "core/StringMaps.h"

namespace {

std::mutex s_mutexIcons;

CStringMapNoCase<int>& IconMap()
{
    static CStringMapNoCase<int> s_mapIcons;
    return s_mapIcons;
}

} // namespace

int GetSmallIconIndex(const CWString& strName)
{
    std::lock_guard<std::mutex> lock(s_mutexIcons);
    const auto* pNode = IconMap().Find(strName);
    return pNode ? pNode->m_value : -1;
}

void RegisterSmallIcon(const CWString& strName, int nIndex)
{
    std::lock_guard<std::mutex> lock(s_mutexIcons);
    IconMap().SetAt(strName, nIndex);
}

void ClearSmallIcons()
{
    std::lock_guard<std::mutex> lock(s_mutexIcons);
    IconMap().RemoveAll();
}
