/*
 * Shows the skin's logo in a child window, over a background and above an optional footer strip
 * with a caption, and sends a command when the logo is clicked. OnCreateChildren makes the items
 * from the skin's MainFrame section. GetIdealSize and LayoutChildren then measure those items
 * through the same helpers, so the size asked for and the strip laid out follow the same rules.
 */
#include "ui/frame/LogoWnd.h"

#include <algorithm>

#include "system/commands/HVCommand.h"
#include "system/modules/IToolsSkinning.h"
#include "system/tools/Skinning.h"
#include "system/tools/Translation.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/LayoutRect.h"
#include "ui/framework/SkinDrawing.h"
#include "ui/framework/SkinItems.h"
#include "ui/framework/SkinTextItem.h"

namespace {

constexpr const char16_t* kLogoSection = u"MainFrame";
constexpr int kLogoCaptionMinimumFooter = 8;
constexpr unsigned kLogoCaptionFormat = kSkinTextCentreH | kSkinTextCentreV;
constexpr int kLogoCaptionWeightScale = 175;

// The cast is unchecked, so it is meant only for the references that AddImagePair fills here. An
// empty reference gives null.
CSkinImageItem* LogoImageItem(const VXWndRef& ref)
{
    return static_cast<CSkinImageItem*>(ref.GetItem());
}

VXSize LogoSizeOf(const VXWndRef& ref)
{
    CSkinImageItem* pItem = LogoImageItem(ref);
    // A missing image measures 0 by 0, so the size sums need no special case for it.
    return pItem ? pItem->GetSize() : VXSize();
}

} // namespace

CLogoWnd::CLogoWnd() = default;

CLogoWnd::~CLogoWnd()
{
    logoImage.Reset();
    logoFooter.Reset();
    footerText = nullptr;
    logoBackground.Reset();
}

bool CLogoWnd::CreateLogo(const VXWndRef& refParent)
{
    return CreateChildWindow(this, CWString(), c_pszClassName, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, VXRect(),
                             refParent);
}

CSkinImageItem* CLogoWnd::GetLogoImage() const
{
    return LogoImageItem(logoImage);
}

CSkinImageItem* CLogoWnd::GetLogoFooter() const
{
    return LogoImageItem(logoFooter);
}

CSkinImageItem* CLogoWnd::GetLogoBackground() const
{
    return LogoImageItem(logoBackground);
}

bool CLogoWnd::HasLogoFooter()
{
    // The skin is asked on every call rather than once at creation; without a skin there is no
    // footer.
    const CVXSkinning* pSkinning = GetSkinning(false);
    return pSkinning && pSkinning->GetItem(kLogoSection, u"LogoFooter") != nullptr;
}

void CLogoWnd::OnCreateChildren()
{
    VXItemHostWnd::OnCreateChildren();
    logoBackground = AddImagePair(kLogoSection, u"LogoBackground");
    logoImage = AddImagePair(kLogoSection, u"LogoImage");
    if (CSkinImageItem* pLogo = GetLogoImage())
        pLogo->SetHandCursor(true);
    logoFooter = AddImagePair(kLogoSection, u"LogoFooter");
    // A footer image 8 high or less, or none at all, gets no caption; one of 9 does. The later
    // code therefore tests footerText before using it.
    if (LogoSizeOf(logoFooter).cy <= kLogoCaptionMinimumFooter)
        return;
    const CVXSkinning* pSkinning = GetSkinning(false);
    const auto crText = static_cast<COLORREF>(pSkinning ? pSkinning->GetInt(u"MainFrame::LogoFooter", u"TextColor", -1)
                                                        : -1);
    AddTextItem(footerText, false, Translate(u"Source"), false, kLogoCaptionFormat, crText, crText, 100,
                kLogoCaptionWeightScale, false);
}

int CLogoWnd::FooterStripHeight() const
{
    // The strip fits the taller of image and caption: 20 and 24 give 24.
    return std::max(LogoSizeOf(logoFooter).cy, footerText ? footerText->GetSize().cy : 0);
}

VXSize CLogoWnd::GetIdealSize()
{
    const VXSize logo = LogoSizeOf(logoImage);
    if (!HasLogoFooter())
        return logo;
    const int nCaptionWidth = footerText ? footerText->GetSize().cx : 0;
    // The width is that of the widest part, the height a sum. A logo of 120 by 40, a footer of 100
    // by 20 and a caption of 60 by 14 give 120 by 60.
    return VXSize(std::max({logo.cx, LogoSizeOf(logoFooter).cx, nCaptionWidth}), logo.cy + FooterStripHeight());
}

void CLogoWnd::LayoutChildren(VXLayoutRect& area)
{
    ResetItemRects();
    // The background is placed first, while the area is still whole; the cuts below take the strip
    // and the logo's part out of it.
    if (CSkinImageItem* pBackground = GetLogoBackground())
        pBackground->SetRect(area.GetArea(1));
    if (HasLogoFooter()) {
        const VXLayoutRect strip = area.CutBottom(FooterStripHeight(), VXLayoutRect::c_nSpacingGap, true);
        if (CSkinImageItem* pFooter = GetLogoFooter())
            pFooter->SetRect(strip.GetArea(1));
        if (footerText)
            footerText->SetRect(strip.GetArea(1));
    }
    const VXSize logo = LogoSizeOf(logoImage);
    const VXLayoutRect top = area.CutTop(logo.cy, VXLayoutRect::c_nSpacingGap, true);
    if (CSkinImageItem* pLogo = GetLogoImage())
        pLogo->SetRect(top.CenterBox(logo.cx, logo.cy, 0, false));
}

bool CLogoWnd::PaintContent(VXDrawContext& dc, const VXRect&, VXPoint ptCursor)
{
    // The background item covers the window: no background of its own first.
    PaintItems(dc, ptCursor);
    return true;
}

void CLogoWnd::OnItemClicked(int, VXSkinItem* pItem)
{
    // Only the logo reacts to clicks. The null test comes first because a missing logo is null too
    // and would otherwise match a null item.
    if (pItem && pItem == logoImage.GetItem())
        SendHVCommandArgs(kLogoGoHomeCommand, 0, -1);
}
