/*
 * AddItem hands every item a pointer to the engine's drawn list, and Draw appends to it, so a test
 * paints something and then reads that list. Code under test reaches the engine through the global
 * skinning pointer, which the constructor replaces and the destructor puts back. Engines must
 * therefore end in the reverse order of their creation, as local objects do. A test that paints
 * more than once clears the list in between.
 */
#pragma once
// Shared by the skin item tests: a skinning engine installed for the test's life whose items
// have a chosen size and frame count, fill their rectangle opaquely (frame 4 only its left
// half: a hit mask with a hole on the right) and record every drawing; and skin integers.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "system/tools/Skinning.h"

namespace skin_item_test {

struct SDrawn {
    std::u16string strItem;
    RECT rc;
    int nFrame;
    int nOpacity;
};

class CTestSkinItem final : public CVXSkinItem {
public:
    CTestSkinItem(std::u16string strItem, SIZE size, int nFrames, std::vector<SDrawn>* pLog)
        : m_strItem(std::move(strItem)), m_size(size), m_nFrames(nFrames), m_pLog(pLog)
    {
    }
    int GetStateCount() const override { return m_nFrames; }
    SIZE GetSize() const override { return m_size; }
    bool Draw(HDC hDC, const RECT& rc, int nState, int nOpacity) const override
    {
        // A frame outside 0 to m_nFrames - 1 leaves neither a pixel nor a record; the caller
        // learns of it from the result.
        if (nState < 0 || nState >= m_nFrames)
            return false;
        // Records the rectangle as requested, before frame 4 is narrowed, so tests compare
        // positions without knowing about the mask.
        m_pLog->push_back({m_strItem, rc, nState, nOpacity});
        RECT rcFill = rc;
        // For a rectangle from x = 10 to 50 the fill ends at 10 + 40 / 2 = 30.
        if (nState == 4)
            rcFill.right = rc.left + (rc.right - rc.left) / 2;
        HBRUSH hBrush = CreateSolidBrush(RGB(40, 80, 120));
        FillRect(hDC, &rcFill, hBrush);
        // GDI brushes are not freed by themselves; without this every drawing would leak a handle.
        DeleteObject(hBrush);
        return true;
    }

private:
    std::u16string m_strItem;
    SIZE m_size;
    int m_nFrames;
    // Not owned: it points into the engine that holds this item, so the item must not outlive that
    // engine.
    std::vector<SDrawn>* m_pLog;
};

class CTestSkinning final : public CVXSkinning {
public:
    CTestSkinning() { m_pPrevious = SetSkinningForTests(this); }
    ~CTestSkinning() override { SetSkinningForTests(m_pPrevious); }
    // A copy would restore the previous engine a second time, and items record into the list of
    // the engine that created them.
    CTestSkinning(const CTestSkinning&) = delete;
    CTestSkinning& operator=(const CTestSkinning&) = delete;

    bool IsActive() const override { return true; }
    std::u16string GetThemeName() const override { return u"Test"; }
    int GetInt(std::u16string_view strSection, std::u16string_view strKey, int nDefault) const override
    {
        const auto it = m_mapInts.find(Key(strSection, strKey));
        return it == m_mapInts.end() ? nDefault : it->second;
    }
    const CVXSkinItem* GetItem(std::u16string_view strWindow, std::u16string_view strItem) const override
    {
        const auto it = m_mapItems.find(Key(strWindow, strItem));
        // The map keeps ownership. Null means that the skin lacks the item, which tests use to
        // reach the plain drawing.
        return it == m_mapItems.end() ? nullptr : it->second.get();
    }

    void AddItem(std::u16string_view strWindow, std::u16string_view strItem, SIZE size, int nFrames)
    {
        // Adding the same names again destroys the earlier item, so a pointer that GetItem
        // returned for it becomes invalid.
        m_mapItems[Key(strWindow, strItem)] = std::make_unique<CTestSkinItem>(std::u16string(strItem), size, nFrames,
                                                                              &drawn);
    }
    void SetInt(std::u16string_view strSection, std::u16string_view strKey, int nValue)
    {
        m_mapInts[Key(strSection, strKey)] = nValue;
    }
    // The frames drawn of an item, in order.
    std::vector<int> Frames(std::u16string_view strItem) const
    {
        std::vector<int> anFrames;
        for (const SDrawn& d : drawn)
            if (d.strItem == strItem)
                anFrames.push_back(d.nFrame);
        return anFrames;
    }

    std::vector<SDrawn> drawn;

private:
    static std::u16string Key(std::u16string_view a, std::u16string_view b)
    {
        // The separator keeps pairs apart that would otherwise join to the same text, such as
        // "ab", "c" and "a", "bc".
        return std::u16string(a) + u"|" + std::u16string(b);
    }
    std::map<std::u16string, std::unique_ptr<CTestSkinItem>> m_mapItems;
    std::map<std::u16string, int> m_mapInts;
    CVXSkinning* m_pPrevious = nullptr;
};

} // namespace skin_item_test
