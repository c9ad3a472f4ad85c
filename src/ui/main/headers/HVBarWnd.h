#pragma once
// CHVBarWnd: a row of named text items on a strip that its owner paints ("Vantrel Bar Class").
// The view header's title bar is one: its first item names the place and, with a menu mark,
// opens the place's menu. An item under the pointer shows in the highlight colour. A click on
// a marked item asks the owner for its menu; a click on another item tells the owner it was
// chosen.
// Thread: the UI thread.

#include <vector>

#include "core/WString.h"
#include "ui/framework/ItemHostWnd.h"
#include "ui/framework/SkinDrawing.h"
#include "ui/framework/SkinItems.h"
#include "ui/framework/SkinTextItem.h"

class CHVBarWnd;

// What a bar asks of the window that made it.
class IHVBarOwner {
public:
    virtual ~IHVBarOwner() = default;
    // Paints what lies behind the bar; the rectangle is the bar's, in screen coordinates.
    virtual void PaintBarBackground(CHVBarWnd* pBar, VXDrawContext& dc, const VXRect& rcScreen) = 0;
    // Text colour, highlight colour and the colour of a pressed item.
    virtual void GetBarColors(COLORREF& crText, COLORREF& crHighlight, COLORREF& crPressed) = 0;
    // A marked item was clicked at its rectangle (screen coordinates). 1 when handled.
    virtual int OnBarItemMenu(CHVBarWnd* pBar, const CWString& strItem, const VXRect& rcScreen, int nFlags) = 0;
    virtual int OnBarItemChosen(CHVBarWnd* pBar, const CWString& strItem, int nFlags) = 0;
};

// One item of a bar: "Name", "Text", "Menu" (1 draws the mark) in the bar's colours.
class CHVBarItem : public CSkinTextItem {
public:
    static constexpr int c_nMarkWidth = 12;
    static constexpr int c_nPaddingX = 6;

    explicit CHVBarItem(CHVBarWnd* pBar)
        : CSkinTextItem(CWString(), false, true, kSkinTextCentreV, 0, 0, 100, 100), m_pBar(pBar)
    {
    }
    // The text with its padding and mark.
    VXSize GetIdealSize();
    void Paint(VXDrawContext& dc, VXPoint ptCursor, int nFlags) override;
    int GetCursor(VXPoint pt) override;

private:
    CHVBarWnd* m_pBar;
};

class CHVBarWnd : public VXItemHostWnd {
public:
    static constexpr const char16_t* c_pszClassName = u"Vantrel Bar Class";
    static constexpr int c_nItemGap = 4;
    // Title text against the default font, in percent.
    static constexpr int c_nTextSizeScale = 130;
    static constexpr int c_nTextWeightScale = 175;

    CHVBarWnd() = default;

    const char* GetTypeName() const override { return "CHVBarWnd"; }
    // A visible child of the parent at an empty rectangle.
    bool CreateBar(const VXWndRef& refParent, IHVBarOwner* pOwner);

    void AddItem(const CWString& strName, const CWString& strText, int nFlags, bool bMenuMark);
    void ClearItems();
    // Only when the bar has an item: its text changes and the bar lays out again.
    void SetFirstItemText(const CWString& strText);
    void SetColors(COLORREF crText, COLORREF crHighlight);
    COLORREF GetTextColor() const { return m_crText; }
    COLORREF GetHighlightColor() const { return m_crHighlight; }
    // The items side by side, and the height of one line of them.
    VXSize GetIdealSize() override;
    // Lays the items out again and repaints.
    void MarkForLayout();
    int GetItemCount() const { return static_cast<int>(m_apItems.size()); }
    CHVBarItem* GetItem(int nIndex) const { return m_apItems[static_cast<size_t>(nIndex)]; }

    void LayoutChildren(VXLayoutRect& area) override;
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;

private:
    IHVBarOwner* m_pOwner = nullptr;
    // Owned by the child list.
    std::vector<CHVBarItem*> m_apItems;
    COLORREF m_crText = 0;
    COLORREF m_crHighlight = 0;
};
