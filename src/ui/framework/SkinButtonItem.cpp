/*
 * Keeps a button's state in step with the mouse and draws the skin frame of that state.
 * UpdateMouseState works out the state and starts a fade when it changes; Paint then uses the
 * state as the frame number. Paint, Layout and GetSize look the skin item up again before they use
 * it, while HitTest works with the pointer from the last look-up. For items with a mask frame,
 * HitTest also consults an alpha mask that MaskHits builds on demand.
 */
#include "ui/framework/SkinButtonItem.h"

#include "platform/gdi/ImageList.h"
#include "platform/gdi/SysColors.h"
#include "platform/window/Keyboard.h"
#include "system/tools/Skinning.h"
#include "system/tools/Translation.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/LayoutRect.h"
#include "ui/framework/SkinDrawing.h"
#include "ui/framework/SkinMetrics.h"
#include "ui/framework/SkinWnd.h"

namespace {

constexpr const char16_t* kButtonWindowProperty = u"Tessark Item Window";
constexpr const char16_t* kButtonItemProperty = u"Tessark Item Name";
constexpr const char16_t* kButtonStateColourKeys[] = {u"TextColor", u"OverTextColor", u"PressedTextColor",
                                                      u"DisabledTextColor"};

} // namespace

CSkinButtonItem::CSkinButtonItem(VXSkinWnd* pHost, const CWString& strSkinWindow, const CWString& strSkinItem,
                                 const CWString& strText)
    : m_pHost(pHost)
{
    SetString(kButtonWindowProperty, strSkinWindow);
    SetString(kButtonItemProperty, strSkinItem);
    SetString(u"Text", strText);
    SetInt(u"Text Color", -1);
    LoadSkinItem();
}

void CSkinButtonItem::LoadSkinItem()
{
    // With look-up off the pointer found earlier stays in use. The constructor's own call still
    // looks up, because the flag starts as true.
    if (!m_bSkinLookup)
        return;
    const CWString strWindow = GetString(kButtonWindowProperty);
    const CWString strItem = GetString(kButtonItemProperty);
    const CVXSkinning* pSkinning = GetSkinning(false);
    m_pSkinItem = pSkinning && strWindow.IsNotEmpty() && strItem.IsNotEmpty()
                      ? pSkinning->GetItem(strWindow.View(), strItem.View())
                      : nullptr;
}

// The first matching case wins: disabled, then forced down, then the pointer over the item.
// bPressed is only the default for "Force Down", so a stored value of that property overrides it,
// zero included.
void CSkinButtonItem::UpdateMouseState(VXPoint pt, bool bPressed)
{
    int nState = kSkinButtonNormal;
    if (GetInt(u"Enabled", 1) == 0)
        nState = kSkinButtonDisabled;
    else if (GetInt(u"Force Down", bPressed ? 1 : 0) != 0)
        nState = kSkinButtonPressed;
    else if (HitTest(pt, false))
        nState = GetKeyState(VK_LBUTTON) < 0 ? kSkinButtonPressed : kSkinButtonHover;
    // This compares with the old state, so it must come before the assignment below. Hover to
    // pressed also counts as a change and takes the 150 ms fade; only a return to normal takes 250
    // ms.
    if (nState != m_nState && m_pHost && m_pHost->IsWindow())
        m_pHost->StartAnimation(nState != kSkinButtonNormal ? kSkinButtonFadeInMs : kSkinButtonFadeOutMs, GetRect());
    m_nState = nState;
}

COLORREF CSkinButtonItem::GetTextColor() const
{
    // As a COLORREF, -1 is 0xFFFFFFFF, which differs from white (0x00FFFFFF), so white can still
    // be set explicitly.
    const int nColour = GetInt(u"Text Color", -1);
    if (nColour != -1)
        return static_cast<COLORREF>(nColour);
    const CVXSkinning* pSkinning = GetSkinning(false);
    if (!pSkinning)
        return CLR_INVALID;
    const CWString strSection = GetString(kButtonWindowProperty, u"Frame") + u"::" +
                                GetString(kButtonItemProperty, u"Button");
    // The mask keeps the index inside the four keys, whose order must match the state numbers 0 to
    // 3. A missing colour gives -1, which equals CLR_INVALID, and Paint turns that into black.
    return static_cast<COLORREF>(pSkinning->GetInt(strSection.View(), kButtonStateColourKeys[m_nState & 3], -1));
}

void CSkinButtonItem::Paint(VXDrawContext& dc, VXPoint, int)
{
    LoadSkinItem();
    const HDC hDC = dc.GetDC();
    if (!hDC || GetRect().IsRectEmpty() || GetInt(u"Visible", 1) == 0)
        return;
    if (!m_pSkinItem) {
        PaintPlain(hDC);
        return;
    }
    int nFrame = m_nState;
    int nOpacity = 255;
    // With three frames (0 to 2), the disabled state 3 draws frame 2 at opacity 100, so it still
    // looks different from pressed.
    if (nFrame >= m_pSkinItem->GetStateCount()) {
        nFrame = m_pSkinItem->GetStateCount() - 1;
        nOpacity = kSkinButtonMissingFrameOpacity;
    }
    VXRect rcFrame = GetRect();
    if (GetInt(u"Button No Stretch Image", 0) != 0) {
        const SIZE size = m_pSkinItem->GetSize();
        VXLayoutRect area;
        area.Init(GetRect());
        // Only the skin picture shrinks to its own size here; the caption and the image below are
        // still centred in the whole rectangle.
        rcFrame = area.CenterBox(size.cx, size.cy, 0, true);
    }
    m_pSkinItem->Draw(hDC, rcFrame.ToRECT(), nFrame, nOpacity);
    const CWString strCaption = Translate(GetString(u"Text"));
    if (strCaption.IsNotEmpty()) {
        const COLORREF cr = GetTextColor();
        DrawSkinText(hDC, strCaption.View(), GetRect(), kSkinTextCentreH | kSkinTextCentreV, nullptr,
                     cr == CLR_INVALID ? RGB(0, 0, 0) : cr);
    }
    const auto hImages = static_cast<HIMAGELIST>(GetPointer(u"Image"));
    const int nIndex = GetInt(u"Image Index", 0);
    // The image is drawn after the caption and centred in the same rectangle, so it covers the
    // text where both are set.
    if (hImages && nIndex >= 0) {
        int cx = 0;
        int cy = 0;
        ImageList_GetIconSize(hImages, &cx, &cy);
        VXLayoutRect area;
        area.Init(GetRect());
        const VXRect rcImage = area.CenterBox(cx, cy, 0, true);
        ImageList_Draw(hImages, nIndex, hDC, rcImage.left, rcImage.top, ILD_TRANSPARENT);
    }
}

void CSkinButtonItem::PaintPlain(HDC hDC) const
{
    const VXRect& rc = GetRect();
    // Disabled shares the normal face colour; only its grey caption sets it apart.
    FillSolidRect(hDC, rc,
                  GetSysColor(m_nState == kSkinButtonPressed ? COLOR_BTNSHADOW
                              : m_nState == kSkinButtonHover ? COLOR_3DLIGHT
                                                             : COLOR_BTNFACE));
    const COLORREF crEdge = GetSysColor(COLOR_BTNSHADOW);
    // The right and bottom edges are exclusive, so each border line is a strip one pixel thick
    // that ends exactly on the rectangle's edge.
    FillSolidRect(hDC, VXRect(rc.left, rc.top, rc.right, rc.top + 1), crEdge);
    FillSolidRect(hDC, VXRect(rc.left, rc.bottom - 1, rc.right, rc.bottom), crEdge);
    FillSolidRect(hDC, VXRect(rc.left, rc.top, rc.left + 1, rc.bottom), crEdge);
    FillSolidRect(hDC, VXRect(rc.right - 1, rc.top, rc.right, rc.bottom), crEdge);
    const CWString strCaption = Translate(GetString(u"Text"));
    const int nColour = GetInt(u"Text Color", -1);
    // The disabled grey comes before an explicit "Text Color", so a coloured button still looks
    // disabled.
    const COLORREF crText = m_nState == kSkinButtonDisabled ? GetSysColor(COLOR_GRAYTEXT)
                            : nColour != -1                 ? static_cast<COLORREF>(nColour)
                                                            : GetSysColor(COLOR_BTNTEXT);
    DrawSkinText(hDC, strCaption.View(), rc, kSkinTextCentreH | kSkinTextCentreV, nullptr, crText);
}

void CSkinButtonItem::Layout(const VXRect& rcArea)
{
    LoadSkinItem();
    if (!m_pSkinItem) {
        SetRect(VXRect());
        return;
    }
    const SIZE size = m_pSkinItem->GetSize();
    VXLayoutRect area;
    area.Init(rcArea);
    SetRect(area.CenterBox(size.cx < 0 ? -1 : size.cx, size.cy, 0, true));
}

VXSize CSkinButtonItem::GetSize()
{
    LoadSkinItem();
    if (!m_pSkinItem)
        return VXSkinItem::GetSize();
    const CWString strWindow = GetString(kButtonWindowProperty);
    const CWString strItem = GetString(kButtonItemProperty);
    // Only this exact pair of names counts as the standard button; other items are measured by
    // their own names.
    const bool bStandard = strWindow == u"Frame" && strItem == u"Button";
    return GetSkinItemMinSize(bStandard, strWindow.View(), strItem.View(), GetString(u"Text").View());
}

bool CSkinButtonItem::HitTest(const VXPoint& pt, bool bCheckVisible) const
{
    if (!VXSkinItem::HitTest(pt, bCheckVisible))
        return false;
    // Frame 4 exists only from five frames on. With fewer, the whole rectangle hits.
    if (!m_pSkinItem || m_pSkinItem->GetStateCount() <= kSkinButtonMaskFrame)
        return true;
    return MaskHits(VXPoint(pt.x - GetRect().left, pt.y - GetRect().top));
}

// Needs a non-null skin item and a point inside the item's rectangle, both of which HitTest has
// checked; the index below has no range check of its own. The members are mutable so that the
// const hit test can fill the cache.
bool CSkinButtonItem::MaskHits(VXPoint ptInItem) const
{
    const VXSize size(GetRect().Width(), GetRect().Height());
    if (m_pMaskItem != m_pSkinItem || m_maskSize != size) {
        VXPaintImage scratch;
        // Without a scratch picture the point counts as a hit, so the button stays usable. The
        // cache keys are not yet set, so the next test tries again.
        if (!scratch.SetSize(size.cx, size.cy))
            return true;
        m_pSkinItem->Draw(scratch.GetDC(), RECT{0, 0, size.cx, size.cy}, kSkinButtonMaskFrame, 255);
        m_anMask.assign(static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy), 0);
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x)
                m_anMask[static_cast<size_t>(y) * static_cast<size_t>(size.cx) + static_cast<size_t>(x)] =
                    scratch.GetAlphaAt(x, y);
        // The keys are stored only after the mask is complete, so a matching key means a usable
        // mask.
        m_pMaskItem = m_pSkinItem;
        m_maskSize = size;
    }
    // Rows follow one another without padding: in an item 80 wide, point (5, 2) is entry 2 x 80 +
    // 5 = 165.
    const size_t nAt = static_cast<size_t>(ptInItem.y) * static_cast<size_t>(size.cx) + static_cast<size_t>(ptInItem.x);
    return m_anMask[nAt] >= kSkinButtonMaskAlpha;
}
