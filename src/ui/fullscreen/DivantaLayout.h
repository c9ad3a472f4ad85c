#pragma once
// CDivantaLayout: turns the window's size, the "Size" and "Border Size (for overscan)"
// settings and the skin into the rectangles of the full-screen interface, and owns its five
// text fonts with the heights of "ÀgyÖ" in each, the unit every other size derives from. The
// skin's first layout whose location matches the level's path is laid out in the window with
// the text heights and margins as its bracketed values.
//
// Rulings:
// - A web page's level shows its page in the window made for it in "View": the layout holds
//   that window (the skin's embedded browser), made again only when the address changes, so
//   that a resize or a refresh keeps the page and where it was navigated.
// Thread: the UI thread.

#include <memory>

#include "core/WString.h"
#include "platform/gdi/WinGdi.h"
#include "ui/skins/layout/Layout.h"

class CDivantaMenuItem;
class CDivantaMenuList;
class ZNSimpleWebBrowser;
class CDivantaTheme;
class CWStringArray;

inline constexpr int kDivantaFontCount = 5;
inline constexpr int kDivantaMediumFont = 2;

class CDivantaLayout {
public:
    explicit CDivantaLayout(CDivantaTheme* pTheme);
    virtual ~CDivantaLayout();
    CDivantaLayout(const CDivantaLayout&) = delete;
    CDivantaLayout& operator=(const CDivantaLayout&) = delete;

    int CreateFonts();
    // The rectangles for the window's size and the current level; the menu list takes "View".
    int Recalc();
    // Scales the "Size" setting and lays the window out again.
    int ZoomSize(double fFactor);

    // The gap between rows of a list.
    int GetListSpacing() const;
    // The gap between rows of margin lists (the on-screen keyboard's keys): a share of a list
    // row with its margins.
    int GetMarginListSpacing() const;
    // Sets the menu list's list up for the main screen and lays it out in the rectangle: mode 0
    // tiles of the reference tile width, 1 and 2 rows of the items' own heights.
    int LayoutMainList(CDivantaMenuList& list, const VXRect& rc, int nMode) const;
    HFONT GetFont(int nIndex) const { return m_ahFonts[nIndex]; }
    int GetTextHeight(int nIndex) const { return m_anTextHeights[nIndex]; }
    VXRect GetItemRect(const CWString& strName) const { return m_layout.GetItemRect(strName); }
    CLayout& GetSkinLayout() { return m_layout; }

    float m_fRowHeightFactor = 1.65F;
    float m_fRowSpacingFactor = 0.05F;
    float m_fTileSpacingFactor = 0.05F;
    float m_fReferenceTileWidth = 0.0F;
    float m_fTileAspect = 4.0F / 3.0F;

private:
    void FreeFonts();
    // Every plug-in hears the level's location, whether its screen shows, and where.
    void TellPlugins(const CDivantaMenuItem& item, const VXRect& rcView) const;
    // The state's screen, or the object of the first region shown.
    void RestoreFocus(const VXRect& rcView) const;
    // The page of the address in the rectangle of the window; made when missing or for another
    // address. CloseWebPage destroys it.
    void ShowWebPage(const CWString& strAddress, const VXRect& rc);
    void CloseWebPage();
    void SetLayoutValues(int nWindowWidth, int nWindowHeight, int nButtonWidth, double fBorder);
    // The widest of the sample and home's section names in the medium font.
    int MeasureButtonText() const;

    CDivantaTheme* m_pTheme;
    HFONT m_ahFonts[kDivantaFontCount] = {};
    int m_anTextHeights[kDivantaFontCount] = {};
    CLayout m_layout;
    std::unique_ptr<ZNSimpleWebBrowser> m_spWebPage;
    CWString m_strWebAddress;
};

// The extent of the text on one line in the font.
SIZE MeasureDivantaText(HFONT hFont, const CWString& strText);

// "*" is one level, a trailing "**" one or more, a trailing "***" any number; elements are
// compared ignoring case.
bool MatchLocationPattern(const CWString& strPattern, const CWStringArray& astrPath);
