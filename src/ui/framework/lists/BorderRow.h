#pragma once
// VXBorderRow: a windowless row of overlapping tab buttons standing on a border strip, in the
// look of one skin section ("Button", "BorderRow", "Close" and the metrics below). The current
// button is drawn last, joined to the strip; each other button lies on the one to its right.
// A click picks the button whose drawn pixel is under the pointer, so a click on a button's
// transparent corner selects the neighbour beneath it.
//
// Metrics of the section (default): "ImageToTextSpacing" 6, "FirstItemTextOffset" 8,
// "InternalMarginLeft" 8, "InternalMarginRight" 8, "OverlapLeft" 0, "OverlapRight" 0,
// "MakeFinalItemSameWidth" 1.
//
// Rulings:
// - The row places its own text and "Close" items in the host; the host owns them, the row
//   removes them at each layout.
// - The image module's colour adjustment of the current button is not applied: the view
//   header passes no adjustment.
// - Without a "Button" skin item a button is a plain opaque rectangle.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "core/WString.h"
#include "platform/gdi/WinGdi.h"
#include "ui/framework/SkinItem.h"

class VXItemHostWnd;

struct VXBorderRowButton {
    CWString text;
    // The first is the caller's identifier of the button; the others are its colour
    // adjustment while it is current.
    int values[4] = {0, 0, 0, 0};
    CWString imageSection;
    CWString imageItem;
    COLORREF textColour = 0;
    COLORREF currentTextColour = 0;
    int textShiftX = 0;
    int closable = 0;
    int hasMenu = 0;
    int fixedTextWidth = -1;
    int index = -1;
    VXRect rcButton;
    VXRect rcText;
    VXRect rcClose;
    VXRect rcImage;
    VXRect rcStateImage;
};

// Draws a button's image when the row does not draw the buttons' own image items.
class IVXBorderRowImagePainter {
public:
    virtual ~IVXBorderRowImagePainter() = default;
    virtual void DrawButtonImage(HDC hDC, const VXRect& rc, int nButtonId) = 0;
};

// The text the row places on a button: "Text", "Text Color", "Draw Drop Arrow" and
// "Has Auto Show Menu", with the font scales of the row.
class VXBorderRowText : public VXSkinItem {
public:
    static constexpr int c_nDropArrowWidth = 12;
    VXBorderRowText(int nScaleX, int nScaleY) : m_nScaleX(nScaleX), m_nScaleY(nScaleY) {}
    void Paint(VXDrawContext& dc, VXPoint ptCursor, int nFlags) override;
    int MeasureTextWidth() override;

private:
    int m_nScaleX;
    int m_nScaleY;
};

// A picture of a skin item (the close box) at the item's rectangle.
class VXBorderRowImage : public VXSkinItem {
public:
    VXBorderRowImage(const CWString& strSection, const CWString& strItem) : m_strSection(strSection), m_strItem(strItem)
    {
    }
    void Paint(VXDrawContext& dc, VXPoint ptCursor, int nFlags) override;

private:
    CWString m_strSection;
    CWString m_strItem;
};

class VXBorderRow : public VXSkinItem {
public:
    VXBorderRow(VXItemHostWnd* pHost, const CWString& strSection);
    ~VXBorderRow() override;

    // Stores the rectangle and lays the row out.
    void SetRect(const VXRect& rc) override;
    void Paint(VXDrawContext& dc, VXPoint ptCursor, int nFlags) override;
    // Adds a button at the end; the creator lays the row out afterwards.
    void AddButton(const VXBorderRowButton& button);
    // Removes every button with the items placed for them.
    void RemoveAllButtons();
    void Layout();
    // nWidth plus the right edge of the last button; the heights of "Button" and "BorderRow".
    VXSize GetIdealSize(int nWidth) const;
    // The item rectangle beside the buttons and off the strip.
    VXRect GetContentRect() const;
    VXRect GetTextRect(int nIndex) const;
    // The button whose drawn pixel is at the point (the topmost), -1 when none.
    int HitTestButton(VXPoint pt) const;
    // 1 when the click made another button current.
    int OnClick(VXPoint pt);

    int GetButtonCount() const { return static_cast<int>(m_aButtons.size()); }
    const VXBorderRowButton& GetButton(int nIndex) const { return *m_aButtons[static_cast<size_t>(nIndex)]; }
    int GetBorderHeight() const { return m_nBorderHeight; }
    // Draws the button's face (its skin item, or the plain colour of a current or other button)
    // on a surface whose origin is at that point of the row's host.
    void PaintButtonFace(HDC hDC, int nIndex, VXPoint ptOrigin) const;
    // True for a button's "Close" item the row placed.
    bool IsCloseItem(const VXSkinItem* pItem) const;
    // The buttons in drawing order: every other button from the last to the first, then the
    // current one.
    std::vector<int> GetDrawingOrder() const;

    int current = -1;
    int borderAtBottom = 1;
    int allowNoCurrent = 0;
    int uniformWidth = 0;
    int drawImages = 0;
    std::unique_ptr<IVXBorderRowImagePainter> imagePainter;
    CWString section;
    // The state image: (section, item) when (button is current) equals (border at bottom),
    // else the other pair.
    CWString stateSectionSame;
    CWString stateItemSame;
    CWString stateSectionOther;
    CWString stateItemOther;
    VXPoint textOffset{0, 0};
    int maximumWidth = -1;
    int leftMargin = 0;
    int overlapFirstButton = 1;
    int fontScaleX = 100;
    int fontScaleY = 100;

private:
    struct SMetrics;
    SMetrics ReadMetrics() const;
    // Lays every button out from the text widths; with bPlace the rectangles are kept.
    int LayoutPass(const std::vector<int>& anTextWidths, bool bPlace);
    void RemovePlacedItems();
    int ButtonState(int nIndex, VXPoint ptCursor) const;
    void DrawButtonFace(HDC hDC, const VXRect& rc, int nIndex, VXPoint ptCursor) const;

    VXItemHostWnd* m_pHost;
    std::vector<std::unique_ptr<VXBorderRowButton>> m_aButtons;
    int m_nBorderHeight = 0;
    std::vector<VXSkinItem*> m_apTextItems;
    std::vector<VXSkinItem*> m_apCloseItems;
};

// The view header knows its split-view tabs by this name.
using CBorderRowItem = VXBorderRow;
