#pragma once
// CHVBarWnd: a view header's path bar ("Vantrel Bar Class"): named elements that show the path
// of the shown place, " > " between them. The header's title bar is one: its first element
// names the place and, with a menu mark, drops the place's menu; the library view's trail adds
// the levels it came through, links that go back, and its pane drop-downs as menu elements. A
// bar made without the path form lists its elements side by side, each a link (the links bar).
// A click on a link tells the owner it was chosen; a menu element (also when the pointer rests
// on it) asks the owner for its menu. The bar is the elements' host: it paints what lies behind
// it through the owner.
// Rulings:
// - A bar keeps at least the height of a title line (the default font at 130 %, 175 % weight,
//   with 4 pixels above and below), so headers keep their height whatever font the bar draws.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "core/PropertyObject.h"
#include "core/WString.h"
#include "ui/framework/kit/PathBarWnd.h"

class CHVBarWnd;

// What a bar asks of the window that made it.
class IHVBarOwner {
public:
    virtual ~IHVBarOwner() = default;
    // Paints what lies behind the bar; the rectangle is the bar's, in screen coordinates.
    virtual void PaintBarBackground(CHVBarWnd* pBar, VXDrawContext& dc, const VXRect& rcScreen) = 0;
    // Text colour, highlight colour and the colour of a pressed item.
    virtual void GetBarColors(COLORREF& crText, COLORREF& crHighlight, COLORREF& crPressed) = 0;
    // A menu element was opened at its rectangle (screen coordinates); nFlags 8 when it opened
    // by itself. 1 when handled.
    virtual int OnBarItemMenu(CHVBarWnd* pBar, const CWString& strItem, const VXRect& rcScreen, int nFlags) = 0;
    virtual int OnBarItemChosen(CHVBarWnd* pBar, const CWString& strItem, int nFlags) = 0;
    // A right-click on the bar where it offers no menu of its own (screen coordinates).
    virtual void OnBarContextMenu(CHVBarWnd* pBar, VXPoint ptScreen) = 0;
};

// What the owner gave for one element: "Name", "Text", "Flags" and "Menu" (1: a menu element).
class CHVBarItem : public CPropertyObject {};

inline constexpr int kBarItemLink = 1;

class CHVBarWnd : public VXPathBarWnd, private VXToolbarHost {
public:
    static constexpr const char16_t* c_pszClassName = u"Vantrel Bar Class";
    // The title line's text against the default font, in percent.
    static constexpr int c_nTextSizeScale = 130;
    static constexpr int c_nTextWeightScale = 175;

    // bPath: the elements form a path; else they stand side by side, each a link.
    explicit CHVBarWnd(bool bPath = true) : m_bPath(bPath) {}

    const char* GetTypeName() const override { return "CHVBarWnd"; }
    // A visible child of the parent at an empty rectangle.
    bool CreateBar(const VXWndRef& refParent, IHVBarOwner* pOwner);

    // nFlags kBarItemLink: a link; bMenuMark: a menu element.
    void AddItem(const CWString& strName, const CWString& strText, int nFlags, bool bMenuMark);
    // An element that the owner made (its "Name", "Text", "Flags" and "Menu" as above).
    void AddItem(std::unique_ptr<CHVBarItem> spItem);
    // The element of that name; null when there is none.
    CHVBarItem* FindItem(const CWString& strName) const;
    void ClearItems();
    // Only when the bar has an element: its text changes and the bar lays out again.
    void SetFirstItemText(const CWString& strText);
    void SetColors(COLORREF crText, COLORREF crHighlight);
    COLORREF GetTextColor() const { return m_crText; }
    COLORREF GetHighlightColor() const { return m_crHighlight; }
    // Lays the elements out again and repaints.
    void MarkForLayout();
    int GetItemCount() const { return static_cast<int>(m_aspItems.size()); }
    CHVBarItem* GetItem(int nIndex) const { return m_aspItems[static_cast<size_t>(nIndex)].get(); }

    int GetIdealHeight() override;
    // The bar lies on its owner (a header, in a view tab): a right-click that the bar's own
    // menu has nothing for is the owner's.
    void ShowContextMenu(VXPoint ptScreen) override;

private:
    // ---- VXToolbarHost
    int DrawToolbarBackground(VXDrawContext& dc, const VXRect& rcScreen) override;
    int GetToolbarTextColors(COLORREF& crText, COLORREF& crHighlight, COLORREF& crSelected) override;
    void ShowToolbarItemMenu(VXToolbarWnd* pToolbar, int nIndex, const VXToolbarItem& item, int nLeft, int nTop,
                             int nRight, int nBottom, int nHow) override;
    void ExecuteToolbarItem(VXToolbarWnd* pToolbar, const VXToolbarItem& item, int nHow) override;

    bool m_bPath;
    IHVBarOwner* m_pOwner = nullptr;
    std::vector<std::unique_ptr<CHVBarItem>> m_aspItems;
    COLORREF m_crText = 0;
    COLORREF m_crHighlight = 0;
};
