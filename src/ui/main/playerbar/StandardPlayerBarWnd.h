#pragma once
// CStandardPlayerBarWnd: the player bar of the main window for skins without a player bar
// layout of their own: the transport buttons on the left, mute and volume on the right, and
// between them the display with the title line, the status line and the position slider. When
// it hosts the main window's search box, the box stands in a column at the right end.
// Thread: the UI thread.

#include "ui/main/playerbar/PlayerBarWnd.h"

class CSkinTextItem;

// The bar's height when the skin's frame gives none.
inline constexpr int kStandardPlayerBarHeight = 64;
// The search box's column at the right end, and the gap left of it.
inline constexpr int kStandardSearchColumnWidth = 125;
inline constexpr int kStandardSearchColumnGap = 18;

// Where the standard bar puts its parts in a client rectangle.
struct SStandardPlayerBarLayout {
    VXRect arcTransport[4]; // previous, play, stop, next
    VXRect rcMute;
    VXRect rcVolumeSlider;
    VXRect rcDisplayBackground;
    VXRect rcDisplayText;
    VXRect rcTitle;
    VXRect rcStatus;
    VXRect rcPositionSlider;
    VXRect rcSearchColumn; // empty without a search box
    // Empty without analysers.
    VXRect rcLeftAnalyser;
    VXRect rcRightAnalyser;
};
// With bAnalysers, a display text wider than 370 gives 80-pixel analysers at its two ends.
SStandardPlayerBarLayout StandardPlayerBarLayout(const VXRect& rcClient, bool bSearchBox = false,
                                                 bool bAnalysers = false);

// The display's title and status lines (bTitle: the title's larger, bolder face).
std::unique_ptr<CSkinTextItem> MakeDisplayTextItem(bool bTitle);

class CStandardPlayerBarWnd : public CPlayerBarWnd {
public:
    const char* GetTypeName() const override { return "CStandardPlayerBarWnd"; }
    VXSize GetIdealSize() override;
    void CreateItems() override;
    void Layout() override;
    int UpdateDisplayItems(VXDrawContext& dc, const VXRect& rc) override;
    int IsDisplayTextItem(VXSkinItem* pItem) override;
    // The title line, the status line and the position slider, each repainted on its own.
    std::vector<SDisplayPart> DescribeDisplayParts(const VXRect* pCovering) override;
    void InvalidateDisplayPart(const SDisplayPart& part) override;

    CSkinTextItem* GetTitleItem() const { return m_pTitle; }
    CSkinTextItem* GetStatusItem() const { return m_pStatus; }

private:
    CSkinTextItem* AddDisplayTextItem(bool bTitle);

    CSkinTextItem* m_pTitle = nullptr;
    CSkinTextItem* m_pStatus = nullptr;
};
