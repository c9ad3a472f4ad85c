#pragma once
// CPanelPlayerBarWnd: the player bar of the skin family "Orvelle - Tembry", an upright panel
// (168 x 250) of one 154-pixel column: an optional logo, four lines of now-playing text, the
// buy and download links (never shown here), then at the bottom the position slider with the
// elapsed time, the transport buttons, mute with the volume slider, and the Sonwerk, shuffle
// and continuous buttons. No menu bar, search box, caption buttons or analysers. It always
// shows the popular display, without touching the user's stored alternate-display choice.
// Thread: the UI thread.

#include "ui/main/playerbar/SkinnedPlayerBarWnd.h"

inline constexpr const char16_t* kPanelSkinFamily = u"Orvelle - Tembry";
inline constexpr int kPanelBarWidth = 168;
inline constexpr int kPanelBarHeight = 250;

// The display's text items, in the order they are made.
enum EPanelLine { ePanelName, ePanelArtist, ePanelAlbum, ePanelCopyright, ePanelElapsed };
inline constexpr int kPanelLineCount = 5;

class CPanelPlayerBarWnd : public CSkinnedPlayerBarWnd {
public:
    const char* GetTypeName() const override { return "CPanelPlayerBarWnd"; }

    VXSize GetIdealSize() override { return VXSize(kPanelBarWidth, kPanelBarHeight); }
    // The menu bar keeps the main window's own strip.
    VXToolbarHost* GetMenuBarHost() override { return nullptr; }
    CWString GetToolTipText(VXPoint pt) override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;
    int SetDisplayFont(HFONT hFont, bool bRepaint) override;
    void Layout() override;
    void InvalidateDisplay() override;
    int RefreshDisplay() override;
    void CreateItems() override;
    int UpdateDisplayItems(VXDrawContext& dc, const VXRect& rc) override;
    void AppendDisplayTexts(CWString& strOut) override;
    int PaintBackground() override;
    bool UsesStoppedPictureRect(int /*nState*/) override { return m_bNoFileYet != 0; }
    // Always the popular display; the user's choice stays stored for the other bars.
    int GetAlternateDisplay() override { return 0; }
    void SetAlternateDisplay(bool /*bOn*/) override {}
    bool IsPointOnDisplay(int /*x*/, int /*y*/) override { return false; }

    CSkinTextItem* GetLineItem(EPanelLine eLine) const { return m_apLines[eLine]; }
    CSkinTextItem* GetBuyItem() const { return m_pBuy; }
    CSkinTextItem* GetDownloadItem() const { return m_pDownload; }
    CSkinButtonItem* GetDecorationItem() const { return m_pDecoration; }
    const VXRect& GetPlayerControlsRect() const { return m_rcPlayerControls; }

protected:
    void OnCreateChildren() override;

private:
    static void HideItem(VXSkinItem* pItem);
    // Places the items from the right of the row, each at its ideal size and centred down.
    static void PlaceFromRight(VXLayoutRect& row, std::initializer_list<CSkinButtonItem*> apItems);
    void LayoutLinks(VXLayoutRect& column);
    void LayoutControls(VXLayoutRect& column);

    CSkinTextItem* m_pBuy = nullptr;
    CSkinTextItem* m_pDownload = nullptr;
    CSkinButtonItem* m_pPanelLogo = nullptr;
    CSkinButtonItem* m_pDecoration = nullptr;
    VXRect m_rcPlayerControls;
    CSkinTextItem* m_apLines[kPanelLineCount] = {};
    int m_bNoFileYet = 1;
};
