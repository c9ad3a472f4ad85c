#pragma once
// CFamilyPlayerBarWnd: the player bar of the skin family "Orvelle - Family": the transport
// controls in a column at the left, a three-line now-playing display in the middle whose
// artist and album parts are links of their own, the search box in a column at the right.
// Each line part is a text item with its own skin font. No spectrum analysers.
// Thread: the UI thread.

#include "ui/main/playerbar/SkinnedPlayerBarWnd.h"

inline constexpr const char16_t* kFamilySkinFamily = u"Orvelle - Family";

// The display's text items, in the order they are made.
enum EFamilyLine { eFirstStart, eFirstSeparator, eFirstEnd, eSecondStart, eSecondSeparator, eSecondEnd, eThird };
inline constexpr int kFamilyLineCount = 7;

// The start item's width in a row of nWidth when start, separator and end do not fit: the
// start shares what the separator leaves with the end (bKeepEnd: the end keeps its width).
int FamilyLineStartWidth(int nWidth, int nStart, int nSeparator, int nEnd, bool bKeepEnd);

class CFamilyPlayerBarWnd : public CSkinnedPlayerBarWnd {
public:
    const char* GetTypeName() const override { return "CFamilyPlayerBarWnd"; }

    CWString GetToolTipText(VXPoint pt) override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;
    int SetDisplayFont(HFONT hFont, bool bRepaint) override;
    void Layout() override;
    void InvalidateDisplay() override;
    int RefreshDisplay() override;
    void CreateItems() override;
    int UpdateDisplayItems(VXDrawContext& dc, const VXRect& rc) override;
    void AppendDisplayTexts(CWString& strOut) override;
    bool UsesStoppedPictureRect(int /*nState*/) override { return m_bNoFileYet != 0; }
    bool IsPointOnDisplay(int x, int y) override { return CPlayerBarWnd::IsPointOnDisplay(x, y); }
    bool HostsSearchBoxInSlimView() const override { return true; }

    // Places the three lines in the display text rectangle.
    virtual void LayoutDisplayText();

    CSkinTextItem* GetLineItem(EFamilyLine eLine) const { return m_apLines[eLine]; }
    CSkinButtonItem* GetSearchGoItem() const { return m_pSearchGo; }
    CSkinButtonItem* GetBuyItem() const { return m_pBuy; }
    CSkinButtonItem* GetDownloadItem() const { return m_pDownload; }

private:
    // The field a line item links to now; empty for an item that is no link.
    CWString LinkFieldOf(VXSkinItem* pItem);
    // The caption buttons at the top right; the menu bar at the skin's place, as wide as they leave.
    void LayoutCaptionAndMenuBar();
    static void HideItem(VXSkinItem* pItem);

    int m_bNoFileYet = 1;
    CSkinButtonItem* m_pSearchGo = nullptr;
    CSkinButtonItem* m_pBuy = nullptr;
    CSkinButtonItem* m_pDownload = nullptr;
    CSkinTextItem* m_apLines[kFamilyLineCount] = {};
};
