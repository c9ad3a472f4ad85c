#pragma once
// Shared by the tests of the kit's controls: a skinning engine that has every item the test
// names and records what is drawn.

#include <string>
#include <vector>

#include "system/tools/Skinning.h"

struct SButtonTestDrawn {
    std::u16string strWindow;
    std::u16string strItem;
    RECT rc;
    int nFrame;
    int nOpacity;
};

class CButtonTestSkinning : public CVXSkinning {
public:
    CButtonTestSkinning() { m_pPrevious = SetSkinningForTests(this); }
    ~CButtonTestSkinning() override { SetSkinningForTests(m_pPrevious); }
    CButtonTestSkinning(const CButtonTestSkinning&) = delete;
    CButtonTestSkinning& operator=(const CButtonTestSkinning&) = delete;

    bool IsActive() const override { return true; }
    std::u16string GetThemeName() const override { return u"Test"; }
    int GetInt(std::u16string_view, std::u16string_view, int nDefault) const override { return nDefault; }
    bool GetItemSize(std::u16string_view strWindow, std::u16string_view strItem, SIZE& size) const override
    {
        for (const auto& item : m_aItems) {
            if (item.strWindow == strWindow && item.strItem == strItem) {
                size = item.size;
                return true;
            }
        }
        return false;
    }
    bool DrawItem(std::u16string_view strWindow, std::u16string_view strItem, HDC, const RECT& rc, int nFrame,
                  int nOpacity) override
    {
        SIZE size{};
        if (!GetItemSize(strWindow, strItem, size))
            return false;
        m_aDrawn.push_back({std::u16string(strWindow), std::u16string(strItem), rc, nFrame, nOpacity});
        return true;
    }

    void AddItem(std::u16string_view strWindow, std::u16string_view strItem, SIZE size)
    {
        m_aItems.push_back({std::u16string(strWindow), std::u16string(strItem), size});
    }
    // The frames drawn of an item, in order.
    std::vector<int> Frames(std::u16string_view strItem) const
    {
        std::vector<int> anFrames;
        for (const auto& drawn : m_aDrawn)
            if (drawn.strItem == strItem)
                anFrames.push_back(drawn.nFrame);
        return anFrames;
    }

    std::vector<SButtonTestDrawn> m_aDrawn;

private:
    struct SItem {
        std::u16string strWindow;
        std::u16string strItem;
        SIZE size;
    };
    std::vector<SItem> m_aItems;
    CVXSkinning* m_pPrevious = nullptr;
};
