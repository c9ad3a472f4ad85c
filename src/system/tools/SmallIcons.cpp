#include "system/tools/SmallIcons.h"

#include <algorithm>
#include <mutex>

#include "core/StringMaps.h"
#include "system/tools/Image.h"

namespace {

constexpr int kSmallIconSide = 16;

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

int RegisterSmallIconFile(const CWString& strName, const CWString& strPath)
{
    std::unique_ptr<CVXImage> spIcon = CreateVXImage();
    std::unique_ptr<CVXImage> spStrip = CreateVXImage();
    if (!spIcon || !spStrip)
        return -1;
    std::lock_guard<std::mutex> lock(s_mutexIcons);
    const CVXImage* pOld = IconStrip() && IconStrip()->IsValid() ? IconStrip().get() : nullptr;
    const int nSide = pOld ? pOld->GetHeight() : kSmallIconSide;
    if (!spIcon->LoadFile(strPath, nSide, nSide))
        return -1;
    const int nOldCount = pOld ? pOld->GetWidth() / nSide : 0;
    const auto* pNode = IconMap().Find(strName);
    const int nIndex = pNode && pNode->m_value >= 0 && pNode->m_value < nOldCount ? pNode->m_value : nOldCount;
    const int nCount = std::max(nOldCount, nIndex + 1);
    if (!spStrip->CreateBlank(nCount * nSide, nSide))
        return -1;
    if (pOld)
        (void)spStrip->DrawImage(*pOld, RECT{0, 0, pOld->GetWidth(), nSide}, kDrawStretch);
    const RECT rcCell{nIndex * nSide, 0, (nIndex + 1) * nSide, nSide};
    (void)spStrip->FillRect(&rcCell, 0, 0, 255); // a picture registered again replaces, never blends
    if (!spStrip->DrawImage(*spIcon, rcCell, kDrawKeepAspect))
        return -1;
    IconStrip() = std::move(spStrip);
    IconMap().SetAt(strName, nIndex);
    return nIndex;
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
