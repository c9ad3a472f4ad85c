#pragma once
// CSkinElementMetrics: what a skinned slider or player-bar button keeps to find its skin items:
// six names (the first two, joined by "::", name its skin section) and the dead space at its
// left and right ends, read from that section's "LeftDeadSpace" and "RightDeadSpace".
// Thread: the UI thread.

#include <array>

#include "core/WString.h"
#include "platform/base/WinTypes.h"

class CVXSkinning;

class CSkinElementMetrics {
public:
    // The skinning to read from; null: the program's.
    explicit CSkinElementMetrics(const CVXSkinning* pSkinning = nullptr) : m_pSkinning(pSkinning) {}

    void SetNames(const CWString& str1, const CWString& str2, const CWString& str3, const CWString& str4,
                  const CWString& str5, const CWString& str6);
    const CWString& GetName(int nIndex) const { return m_astrNames[static_cast<size_t>(nIndex)]; }
    // "<first>::<second>".
    CWString GetSection() const;

    int m_nLeftDeadSpace = 0;
    int m_nRightDeadSpace = 0;
    int m_nRangeEnd = 100;
    RECT m_rcFirst{};
    RECT m_rcSecond{};
    int m_nCounter1 = 0;
    int m_nCounter2 = 0;
    bool m_bEnabled = true;

private:
    const CVXSkinning* m_pSkinning;
    std::array<CWString, 6> m_astrNames;
};
