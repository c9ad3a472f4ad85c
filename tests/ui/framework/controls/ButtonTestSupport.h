/*
 * Creating the skinning object makes it the engine in use, and destroying it puts the previous
 * engine back. A control finds an item by window and item name, and the item's Draw paints nothing
 * but appends a record to its owner's list, from which a test reads frames, opacity and rectangles
 * in drawing order. A lookup of a name that was not added gives null, which lets a test play a
 * skin that lacks the item.
 */
#pragma once
// Shared by the tests of the kit's controls: a skinning engine that has every item the test
// names and records what is drawn.

#include <memory>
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
    // Objects of this class that overlap must be destroyed in the reverse order of their creation,
    // since each restores the engine it replaced.
    CButtonTestSkinning() { m_pPrevious = SetSkinningForTests(this); }
    ~CButtonTestSkinning() override { SetSkinningForTests(m_pPrevious); }
    // A copy would have items that still record into the first object's list, and its destructor
    // would restore the engine a second time.
    CButtonTestSkinning(const CButtonTestSkinning&) = delete;
    CButtonTestSkinning& operator=(const CButtonTestSkinning&) = delete;

    bool IsActive() const override { return true; }
    std::u16string GetThemeName() const override { return u"Test"; }
    int GetInt(std::u16string_view, std::u16string_view, int nDefault) const override { return nDefault; }
    // The first match wins, so adding the same pair of names again has no effect on lookups.
    const CVXSkinItem* GetItem(std::u16string_view strWindow, std::u16string_view strItem) const override
    {
        for (const auto& item : m_aItems) {
            if (item->strWindow == strWindow && item->strItem == strItem)
                return item.get();
        }
        return nullptr;
    }

    void AddItem(std::u16string_view strWindow, std::u16string_view strItem, SIZE size)
    {
        m_aItems.push_back(
            std::make_unique<CItem>(std::u16string(strWindow), std::u16string(strItem), size, &m_aDrawn));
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
    // Records each drawing in the skinning's list.
    class CItem : public CVXSkinItem {
    public:
        CItem(std::u16string strWindowName, std::u16string strItemName, SIZE sizeItem,
              std::vector<SButtonTestDrawn>* paDrawn)
            : strWindow(std::move(strWindowName)), strItem(std::move(strItemName)), size(sizeItem), m_paDrawn(paDrawn)
        {
        }
        int GetStateCount() const override { return 1; }
        SIZE GetSize() const override { return size; }
        bool Draw(HDC, const RECT& rc, int nState, int nOpacity) const override
        {
            m_paDrawn->push_back({strWindow, strItem, rc, nState, nOpacity});
            return true;
        }

        std::u16string strWindow;
        std::u16string strItem;
        SIZE size;

    private:
        std::vector<SButtonTestDrawn>* m_paDrawn;
    };
    // Held by pointer, so an item handed out by GetItem stays where it is when more items are
    // added.
    std::vector<std::unique_ptr<CItem>> m_aItems;
    CVXSkinning* m_pPrevious = nullptr;
};
