/*
 * Maps icon names to cells of one strip image, with one mutex over both so that a reader never
 * sees them half updated. A picture is added by building a complete new strip and swapping it in
 * as the last step. Readers get a copy of the strip, so no pointer to it leaves the lock.
 */
#include "system/tools/SmallIcons.h"

#include <algorithm>

#include "system/tools/Image.h"

namespace {

constexpr int kSmallIconSide = 16;

} // namespace

CVXSmallIconHelper::CVXSmallIconHelper() = default;

CVXSmallIconHelper::~CVXSmallIconHelper() = default;

int CVXSmallIconHelper::GetIconIndex(const CWString& strName) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto* pNode = m_mapIcons.Find(strName);
    return pNode ? pNode->m_value : -1;
}

bool CVXSmallIconHelper::CopyIconStrip(CVXImage& target) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_spStrip && target.CopyFrom(m_spStrip.get());
}

void CVXSmallIconHelper::RegisterIcon(const CWString& strName, int nIndex)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mapIcons.SetAt(strName, nIndex);
}

int CVXSmallIconHelper::RegisterIconFile(const CWString& strName, const CWString& strPath)
{
    std::unique_ptr<CVXImage> spIcon = CreateVXImage();
    std::unique_ptr<CVXImage> spStrip = CreateVXImage();
    if (!spIcon || !spStrip)
        return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    const CVXImage* pOld = m_spStrip && m_spStrip->IsValid() ? m_spStrip.get() : nullptr;
    // An existing strip dictates the cell size, since a cell's position is its index times the
    // side.
    const int nSide = pOld ? pOld->GetHeight() : kSmallIconSide;
    if (!spIcon->LoadFile(strPath, nSide, nSide))
        return -1;
    const int nOldCount = pOld ? pOld->GetWidth() / nSide : 0;
    const auto* pNode = m_mapIcons.Find(strName);
    // With a 48x16 strip of three cells, a name stored at 1 keeps 1, while a new name gets 3 and
    // the strip grows to four. An index outside the strip, which RegisterIcon accepts, is not
    // reused either.
    const int nIndex = pNode && pNode->m_value >= 0 && pNode->m_value < nOldCount ? pNode->m_value : nOldCount;
    const int nCount = std::max(nOldCount, nIndex + 1);
    if (!spStrip->CreateBlank(nCount * nSide, nSide))
        return -1;
    // The old cells keep their pixel positions, so indices already handed out stay valid.
    if (pOld)
        (void)spStrip->DrawImage(*pOld, RECT{0, 0, pOld->GetWidth(), nSide}, kDrawStretch);
    const RECT rcCell{nIndex * nSide, 0, (nIndex + 1) * nSide, nSide};
    (void)spStrip->FillRect(&rcCell, 0, 0, 255); // a picture registered again replaces, never blends
    if (!spStrip->DrawImage(*spIcon, rcCell, kDrawKeepAspect))
        return -1;
    // Every failure has returned before this point, leaving the old strip and names in place.
    m_spStrip = std::move(spStrip);
    m_mapIcons.SetAt(strName, nIndex);
    return nIndex;
}

void CVXSmallIconHelper::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mapIcons.RemoveAll();
    m_spStrip.reset();
}

CVXSmallIconHelper& GetSmallIconHelper()
{
    static CVXSmallIconHelper s_helper;
    return s_helper;
}
