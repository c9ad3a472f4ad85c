/*
 * Stands in for the skin service, so that slider tests choose the sizes and can see each draw.
 * AddItem stores an item under its section and name and gives it a pointer to the skin's log. A
 * slider finds the item through GetItem and calls Draw, which appends to that log and paints real
 * pixels. Tests read the log and clear it before the step they want to count.
 */
#pragma once
// Shared by the slider tests: a skin with items of a chosen size and state count that draw a
// "round" picture (its 2 x 2 corners transparent) and record what they drew, and skin integers.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "system/modules/IToolsSkinning.h"

namespace slider_test {

struct SSliderDraw {
    std::u16string strName;
    RECT rc;
    int nState;
};

class CSliderFakeItem : public CVXSkinItem {
public:
    CSliderFakeItem(std::u16string strName, SIZE size, int nStates, std::vector<SSliderDraw>* pLog)
        : m_strName(std::move(strName)), m_size(size), m_nStates(nStates), m_pLog(pLog)
    {
    }
    int GetStateCount() const override { return m_nStates; }
    SIZE GetSize() const override { return m_size; }
    // Two overlapping rectangles leave the corners unpainted. For a 10 x 20 handle at the origin,
    // the wide one covers rows 2 to 17 and the tall one columns 2 to 7, so (0, 0) stays as it was
    // and (5, 0) is painted.
    bool Draw(HDC hDC, const RECT& rc, int nState, int) const override
    {
        m_pLog->push_back({m_strName, rc, nState});
        HBRUSH hBrush = CreateSolidBrush(RGB(10, 20, 30));
        const RECT rcWide{rc.left, rc.top + 2, rc.right, rc.bottom - 2};
        const RECT rcTall{rc.left + 2, rc.top, rc.right - 2, rc.bottom};
        FillRect(hDC, &rcWide, hBrush);
        FillRect(hDC, &rcTall, hBrush);
        DeleteObject(hBrush);
        return true;
    }

private:
    std::u16string m_strName;
    SIZE m_size;
    int m_nStates;
    // Not owned. It points into the skin that made the item, so that skin has to stay in place and
    // outlive its items' use.
    std::vector<SSliderDraw>* m_pLog;
};

class CSliderFakeSkinning : public CVXSkinning {
public:
    bool IsActive() const override { return true; }
    std::u16string GetThemeName() const override { return u"Test"; }
    int GetInt(std::u16string_view strSection, std::u16string_view strKey, int nDefault) const override
    {
        const auto it = m_mapInts.find(std::u16string(strSection) + u"/" + std::u16string(strKey));
        return it == m_mapInts.end() ? nDefault : it->second;
    }
    // The pointer leads into the map, where std::map keeps an entry at its address while others
    // are added. A missing item gives null.
    const CVXSkinItem* GetItem(std::u16string_view strSection, std::u16string_view strItem) const override
    {
        const auto it = m_mapItems.find(std::u16string(strSection) + u"/" + std::u16string(strItem));
        return it == m_mapItems.end() ? nullptr : &it->second;
    }

    void AddItem(const std::u16string& strSection, const std::u16string& strItem, SIZE size, int nStates)
    {
        const std::u16string strKey = strSection + u"/" + strItem;
        // An existing name is overwritten, which lets a test change the size or state count
        // midway; the log keeps its earlier entries.
        m_mapItems.insert_or_assign(strKey, CSliderFakeItem(strItem, size, nStates, &m_aDraws));
    }
    void SetInt(const std::u16string& strSection, const std::u16string& strKey, int nValue)
    {
        // A key looks like "Slider::HorizontalBackground/LeftDeadSpace", built the same way as in
        // GetInt.
        m_mapInts[strSection + u"/" + strKey] = nValue;
    }

    std::vector<SSliderDraw> m_aDraws;

private:
    std::map<std::u16string, CSliderFakeItem> m_mapItems;
    std::map<std::u16string, int> m_mapInts;
};

} // namespace slider_test
