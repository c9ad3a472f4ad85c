#pragma once
// CLogoWnd: the logo over the tree that skins of the families "Orvelle - HV12" and "Orvelle -
// Family" show: an item host with four windowless skin items of the section "MainFrame": the
// background "LogoBackground" over the whole window, the logo image "LogoImage" centred at
// the top (the hand cursor over it), the footer strip "LogoFooter" at the bottom and, when the
// footer is more than 8 pixels high, the caption "Source" on it. A click on the logo image
// shows the home view (command 22020). The main UI helper makes, places and drops it; the
// tree column gives it its preferred height.
// Thread: the UI thread.

#include "ui/framework/ItemHostWnd.h"

class CSkinImageItem;
class CSkinTextItem;

inline constexpr int kLogoGoHomeCommand = 22020;

class CLogoWnd : public VXItemHostWnd {
public:
    static constexpr const char16_t* c_pszClassName = u"Vantrel Owner Draw Class";

    CLogoWnd();
    ~CLogoWnd() override;

    const char* GetTypeName() const override { return "CLogoWnd"; }
    // A child of the main UI window with an empty rectangle.
    bool CreateLogo(const VXWndRef& refParent);

    // Without a footer the logo image's size; with one the widest of the logo image, the
    // footer and the caption, and the logo image's height over the taller of the other two.
    VXSize GetIdealSize() override;
    void OnCreateChildren() override;
    void LayoutChildren(VXLayoutRect& area) override;
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;

    CSkinImageItem* GetLogoImage() const;
    CSkinImageItem* GetLogoFooter() const;
    CSkinImageItem* GetLogoBackground() const;
    // Null when the footer carries no caption.
    CSkinTextItem* GetFooterText() const { return footerText; }

private:
    // Asked of the skin each time: a skin change may add or remove the footer.
    static bool HasLogoFooter();
    // The footer strip's height: the taller of the footer and the caption.
    int FooterStripHeight() const;

    VXWndRef logoImage;
    VXWndRef logoFooter;
    CSkinTextItem* footerText = nullptr; // owned by the child list
    VXWndRef logoBackground;
};
