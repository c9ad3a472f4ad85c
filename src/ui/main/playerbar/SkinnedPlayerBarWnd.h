#pragma once
// CSkinnedPlayerBarWnd: the player bar of the skins, placed by the skin's own measures: the
// menu bar at the top left (a child of the bar, which paints its ground) and the caption
// buttons at the top right, the transport controls in two rows at the left (previous,
// play, stop, next; mute with the volume slider under them), the search box in a column at
// the right, and between them the display with its title and status lines, the playing file's
// rating, the two spectrum analysers and the position slider with the continuous, shuffle and
// Sonwerk buttons at its right end. In the display view the search column holds the display's
// controls instead. The two skin families with bars of their own derive from it.
// Thread: the UI thread.

#include "ui/framework/kit/ToolbarWnd.h"
#include "ui/main/playerbar/PlayerBarWnd.h"

class CSkinRatingItem;
class CSkinTextItem;

inline constexpr char16_t kShowRatingsSetting[] = u"Player Window - Show Ratings";
// Bar widths: transport controls above the first, the display above the second, the search
// column above the third.
inline constexpr int kSkinnedBarTransportWidth = 400;
inline constexpr int kSkinnedBarDisplayWidth = 150;
inline constexpr int kSkinnedBarSearchWidth = 525;
inline constexpr int kSkinnedBarSearchColumn = 125;
inline constexpr int kSkinnedBarSearchGap = 18;
inline constexpr int kSkinnedBarTextRow = 32;
inline constexpr int kSkinnedBarAnalyserRowWidth = 370;

class CSkinnedPlayerBarWnd : public CPlayerBarWnd, public VXToolbarHost {
public:
    const char* GetTypeName() const override { return "CSkinnedPlayerBarWnd"; }

    VXToolbarHost* GetMenuBarHost() override { return this; }
    // The hosted menu bar takes its font at once.
    void HostMenuBar(VXToolbarWnd* pMenuBar) override;
    // The menu bar's ground is the bar's own picture under it.
    int DrawToolbarBackground(VXDrawContext& dc, const VXRect& rcScreen) override;
    int GetToolbarTextColors(COLORREF& /*crText*/, COLORREF& /*crHighlight*/, COLORREF& /*crSelected*/) override
    {
        return 0;
    }
    void ShowToolbarItemMenu(VXToolbarWnd* /*pToolbar*/, int /*nIndex*/, const VXToolbarItem& /*item*/, int /*nLeft*/,
                             int /*nTop*/, int /*nRight*/, int /*nBottom*/, int /*nHow*/) override
    {
    }
    void ExecuteToolbarItem(VXToolbarWnd* /*pToolbar*/, const VXToolbarItem& /*item*/, int /*nHow*/) override {}

    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;
    CWString GetToolTipText(VXPoint pt) override;
    int SetDisplayFont(HFONT hFont, bool bRepaint) override;
    int GetShowRatings() override;
    void SetShowRatings(bool bOn) override;
    void Layout() override;
    int IsDisplayTextItem(VXSkinItem* pItem) override;
    int UpdateDisplayItems(VXDrawContext& dc, const VXRect& rc) override;
    bool IsPointOnDisplay(int x, int y) override;

    // The title, status and rating items anew (every skin change).
    virtual void CreateDisplayItems();
    // Previous, play, stop and next in a row as high as the play button, mute and the volume
    // slider in the row under it; the main area then starts right of next.
    virtual void LayoutTransportControls(VXLayoutRect& area, VXLayoutRect& mainArea, int nGapAfter, int nRightBorder,
                                         int nRightGap);
    virtual void LayoutSearchAndDisplayControls(VXLayoutRect& column, VXWnd* pSearchBox);
    // In the display view: the close button nHeight high at the column's top, then a row of
    // previous, next and the display's name.
    void LayoutDisplayViewControls(VXLayoutRect& column, int nHeight);

    // The display view's controls: leave it, the display's name (a link), previous and next.
    CSkinButtonItem* GetCloseDisplayItem() const { return m_pCloseDisplay; }
    CSkinTextItem* GetDisplayNameItem() const { return m_pDisplayName; }
    CSkinButtonItem* GetPreviousDisplayItem() const { return m_pPreviousDisplay; }
    CSkinButtonItem* GetNextDisplayItem() const { return m_pNextDisplay; }
    CSkinTextItem* GetTitleItem() const { return m_pTitle; }
    CSkinTextItem* GetStatusItem() const { return m_pStatus; }
    CSkinRatingItem* GetRatingItem() const { return m_pRating; }

protected:
    // A right click in the menu bar's row, beside its titles, shows the menu bar's own menu.
    void OnRButtonUp(VXPoint pt) override;
    // The UI mode's change reloads the menu bar's titles.
    int OnNotification(int nCode, intptr_t nParam) override;
    // In the display view the zone's display keeps the focus while it is shown alone.
    void TakeFocus(VXPoint pt, bool bKeepForTransport) override;
    // The caption buttons at the top right, minimize only with bMinimize.
    void LayoutCaptionButtons(const VXRect& rcClient, bool bMinimize);
    // The left edge and the height (from the client top) of the placed caption buttons.
    void GetCaptionExtent(int& nLeft, int& nHeight) const;
    // A skin item's size; (-1, -1) when the skin has none.
    static VXSize SkinSize(const char16_t* pszWindow, const char16_t* pszItem);
    static int SkinInt(const char16_t* pszSection, const char16_t* pszKey, int nDefault);
    // A display text item with the skin's font keys of "PlayerBar::Display".
    CSkinTextItem* AddSkinText(CSkinTextItem*& rpSlot, bool bEnabled, const CWString& strText, unsigned nFlags,
                               const char16_t* pszColour, const char16_t* pszSize, int nSizeDefault,
                               const char16_t* pszWeight, int nWeightDefault);
    // Whether the tools core can open the field's value of the file as a link (no file: no).
    static bool IsFileLinkAvailable(CMediaFile* pFile, const char16_t* pszField);
    static void FollowFileLink(CMediaFile* pFile, const CWString& strField);
    // The menu bar at the top left, at most as wide as the caption buttons leave; the height
    // of the row it takes (0 without one).
    int LayoutMenuBar(int nCaptionLeft);
    // Places the search box (shown) in the rectangle, or hides it for an empty one.
    void PlaceSearchBox(const VXRect& rc, bool bShow);

private:
    // The display view's controls show while the engine has displays to step through.
    void UpdateDisplayViewItems();
    // The zone's engine steps to the previous (-1) or next (1) display.
    void StepDisplay(int nStep);
    // The menu bar's font: the interface font, or a 16-pixel one when that is taller; with
    // bReload the bar lays its titles out again.
    void SetMenuBarFont(bool bReload);

    CSkinButtonItem* m_pCloseDisplay = nullptr;
    CSkinTextItem* m_pDisplayName = nullptr;
    CSkinButtonItem* m_pPreviousDisplay = nullptr;
    CSkinButtonItem* m_pNextDisplay = nullptr;
    CSkinTextItem* m_pTitle = nullptr;
    CSkinTextItem* m_pStatus = nullptr;
    CSkinRatingItem* m_pRating = nullptr;
    CGdiObjectHolder m_menuBarFont;
};
