#include "system/tools/SmallIcons.h"

#include <mutex>

#include "core/StringMaps.h"
#include "system/tools/Image.h"

namespace {

std::mutex s_mutexIcons;

CStringMapNoCase<int>& IconMap()
{
    static CStringMapNoCase<int> s_mapIcons;
    return s_mapIcons;
}

std::unique_ptr<CVXImage>& IconStrip()
{
    static std::unique_ptr<CVXImage> s_spStrip;
    return s_spStrip;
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
    IconStrip().reset();
}

void SetSmallIconStrip(const CVXImage& strip)
{
    std::unique_ptr<CVXImage> spCopy = CreateVXImage();
    if (spCopy && !spCopy->CopyFrom(&strip))
        spCopy.reset();
    std::lock_guard<std::mutex> lock(s_mutexIcons);
    IconStrip() = std::move(spCopy);
}

bool CopySmallIconStrip(CVXImage& target)
{
    std::lock_guard<std::mutex> lock(s_mutexIcons);
    return IconStrip() && target.CopyFrom(IconStrip().get());
}
