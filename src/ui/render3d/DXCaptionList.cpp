/*
 * Turns short texts into textures and runs their life on screen. Add draws the text once with GDI,
 * fitted to the frame, and hangs the texture in as a child. Animate then places it, works out
 * alpha and turn from its age, and drops it when its time is over. DrawTo repeats the same picture
 * in a DC from the values Animate left, so Animate has to run first. The caption list and the
 * child objects must change together, as each entry points to its child texture.
 */
#include "ui/render3d/DXCaptionList.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "platform/render3d/RenderDevice.h"
#include "system/tools/Image.h"
#include "ui/framework/DrawContext.h"
#include "ui/render3d/DXCore.h"
#include "ui/render3d/DXTextureObject.h"
#include "ui/render3d/DXTransform.h"

namespace {

constexpr float kCaptionHeightShare = 0.12F;
constexpr float kBandMarginShare = 0.15F;
constexpr int kCaptionFitChars = 36;
// Minus half of pi, in radians: the quad starts edge on.
constexpr float kQuarterTurn = -1.5707964F;

HFONT CaptionFont(int nHeight)
{
    const FontDesc desc = GetDefaultFontDesc();
    // A negative height asks GDI for the height of the characters instead of the line cell. Grey
    // smoothing gives one coverage value a pixel, which can serve as alpha. The caller deletes the
    // font.
    return CreateFontW(-nHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH,
                       reinterpret_cast<LPCWSTR>(desc.m_strFace.c_str()));
}

SIZE MeasureWith(HDC hdc, int nHeight, const CWString& strText, int nChars)
{
    HFONT hFont = CaptionFont(nHeight);
    HGDIOBJ hOld = SelectObject(hdc, hFont);
    SIZE size{};
    GetTextExtentPoint32W(hdc, strText.GetString(), nChars, &size);
    // The old font goes back first, since a font still selected into a DC must not be deleted.
    SelectObject(hdc, hOld);
    DeleteObject(hFont);
    return size;
}

// The text white on clear, its coverage as alpha, at a height that fits the characters to fit
// into the width.
std::vector<uint32_t> DrawCaption(const CWString& strText, int nHeight, int nMaxWidth, int nFitChars, SIZE* pSize)
{
    // A single pixel is enough here: the image only lends its DC for measuring.
    VXPaintImage measure;
    if (strText.IsEmpty() || !measure.SetSize(1, 1))
        return {};
    const int nChars = std::min(int(strText.GetLength()), nFitChars);
    const SIZE fit = MeasureWith(measure.GetDC(), nHeight, strText, nChars);
    // Scaled down in proportion, never up: a height of 130 whose text takes 1800 pixels where 1440
    // are allowed becomes 130 * 1440 / 1800 = 104.
    if (fit.cx > nMaxWidth && fit.cx > 0)
        nHeight = std::max(1, int(float(nHeight) * float(nMaxWidth) / float(fit.cx)));
    // Measured anew at the final height and over the whole text, which may be longer than the part
    // that had to fit.
    const SIZE size = MeasureWith(measure.GetDC(), nHeight, strText, int(strText.GetLength()));
    VXPaintImage image;
    if (!image.SetSize(std::max<int>(size.cx, 1), std::max<int>(size.cy, 1)))
        return {};
    HFONT hFont = CaptionFont(nHeight);
    HGDIOBJ hOld = SelectObject(image.GetDC(), hFont);
    SetTextColor(image.GetDC(), RGB(255, 255, 255));
    SetBkMode(image.GetDC(), TRANSPARENT);
    RECT rc{0, 0, image.GetWidth(), image.GetHeight()};
    DrawTextW(image.GetDC(), strText.GetString(), int(strText.GetLength()), &rc,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(image.GetDC(), hOld);
    DeleteObject(hFont);
    // GDI may hold drawing calls back, so they are forced out before the bits are read.
    GdiFlush();
    std::vector<uint32_t> anPixels(size_t(image.GetWidth()) * size_t(image.GetHeight()));
    const uint32_t* pBits = image.GetBits();
    // Clear pixels become white as well, so that filtering at the letters' edges does not mix in
    // black.
    for (size_t i = 0; i < anPixels.size(); ++i)
        anPixels[i] = (pBits[i] & 0xFF000000U) | 0xFFFFFF;
    *pSize = SIZE{image.GetWidth(), image.GetHeight()};
    return anPixels;
}

// The mask's alpha spread over the caption's texture; empty for none.
struct SCaptionMask {
    std::vector<uint32_t> anPixels;
    int nWidth = 0;
    int nHeight = 0;

    uint32_t AlphaAt(int x, int y, int nWidthOver, int nHeightOver) const
    {
        // Without a usable mask the caption is shown at full strength instead of vanishing.
        if (nWidth <= 0 || nHeight <= 0 || anPixels.size() != size_t(nWidth) * size_t(nHeight))
            return 255;
        // Takes the nearest mask pixel: with a mask 256 wide over a caption of 512, x = 511 reads
        // column 255, the last one.
        const size_t nIndex = size_t(y * nHeight / nHeightOver) * size_t(nWidth) + size_t(x * nWidth / nWidthOver);
        return anPixels[nIndex] >> 24;
    }
};

// The caption's white text, premultiplied by its coverage and the mask; false without pixels.
bool FillCaptionImage(const CDXTextureObject& texture, const SCaptionMask& mask, VXPaintImage& image)
{
    const std::vector<uint32_t> anPixels = texture.GetPixels();
    const int nWidth = texture.GetWidth();
    const int nHeight = texture.GetHeight();
    if (anPixels.size() != size_t(nWidth) * size_t(nHeight) || !image.SetSize(nWidth, nHeight))
        return false;
    uint32_t* pBits = image.GetBits();
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x) {
            const size_t nIndex = size_t(y) * size_t(nWidth) + size_t(x);
            // White times alpha is alpha, so all four channels get the same value, as AlphaBlend
            // expects of premultiplied pixels. A coverage of 200 under a mask of 128 gives 200 *
            // 128 / 255 = 100.
            const uint32_t a = (anPixels[nIndex] >> 24) * mask.AlphaAt(x, y, nWidth, nHeight) / 255U;
            pBits[nIndex] = a << 24 | a << 16 | a << 8 | a;
        }
    return true;
}

} // namespace

CDXCaptionList::CDXCaptionList(CDXCore* pEngine) : CDXObject(pEngine)
{
    m_bDrawsChildren = true;
}

void CDXCaptionList::Clear()
{
    // The children go first, while the entries still hold the pointers to them.
    for (const DXTextSpec& caption : m_aCaptions)
        RemoveChild(caption.m_pTexture);
    m_aCaptions.clear();
}

int CDXCaptionList::Add(bool bClearFirst, bool bInsertAtFront, const DXTextSpec& spec)
{
    // An engine that draws on demand would otherwise not notice the new caption while the scene is
    // still.
    GetEngine()->RequestFrame();
    if (bClearFirst)
        Clear();
    // The captions fade out at their edges through the node's mask.
    if (!FindTransformNode())
        GetTransformNode()->CreateShadowTexture(0.1F, 0.1F, 0.9F, 0.9F, 0.1F, true, true);
    CRenderDevice* pDevice = GetEngine()->GetDevice();
    const int nWidth = pDevice ? pDevice->GetWidth() : 0;
    const int nHeight = pDevice ? pDevice->GetHeight() : 0;
    // A centred text must fit as a whole into 90% of the width. A text from the left margin fits
    // its first 36 characters into 75%, so a longer one runs on to the right.
    const bool bCentred = (spec.m_nLayout & kDXCaptionCentred) != 0;
    const int nFontHeight = int(std::lround(float(nHeight) * kCaptionHeightShare));
    const int nMaxWidth = int(std::lround(float(nWidth) * (bCentred ? 0.9F : 0.75F)));
    SIZE size{};
    const std::vector<uint32_t> anPixels = DrawCaption(spec.m_strText, std::max(nFontHeight, 1), nMaxWidth,
                                                       bCentred ? int(spec.m_strText.GetLength()) : kCaptionFitChars,
                                                       &size);
    DXTextSpec caption = spec;
    // The copy gets a texture of its own, whatever the caller's spec held. A text that gave no
    // pixels still becomes a caption and lives out its time.
    caption.m_pTexture = new CDXTextureObject(GetEngine());
    AddChild(caption.m_pTexture);
    if (!anPixels.empty())
        caption.m_pTexture->CopyPixels(anPixels.data(), int(size.cx), int(size.cy));
    if (bInsertAtFront)
        m_aCaptions.insert(m_aCaptions.begin(), caption);
    else
        m_aCaptions.push_back(caption);
    return 1;
}

void CDXCaptionList::Place(const DXTextSpec& caption, int nWidth, int nHeight)
{
    CDXTextureObject* pTexture = caption.m_pTexture;
    const float w = float(pTexture->GetWidth());
    const float h = float(pTexture->GetHeight());
    float fTop = 0.0F;
    float fBottom = float(nHeight);
    // The band is the caption's height plus 15% of the frame. In a frame 1000 high, a caption of
    // 100 gets a band of 250, from 0 at the top or from 750 at the bottom.
    if ((caption.m_nLayout & kDXCaptionFullHeight) == 0) {
        if (caption.m_nLayout & kDXCaptionBottom)
            fTop = float(nHeight) - h - kBandMarginShare * float(nHeight);
        else
            fBottom = h + kBandMarginShare * float(nHeight);
    }
    float fLeft = (caption.m_nLayout & kDXCaptionCentred) ? (float(nWidth) - w) / 2.0F
                                                          : kBandMarginShare * float(nWidth);
    // Centred in its band: the caption of 100 starts at 75 in the top band and at 825 in the
    // bottom one.
    fTop += (fBottom - fTop - h) / 2.0F;
    // Whole pixels keep the texture's pixels on those of the frame, so the text stays sharp.
    fLeft = std::round(fLeft);
    fTop = std::round(fTop);
    pTexture->GetMotion().m_position = {fLeft, fTop, 0.0F};
    pTexture->GetFarCorner().m_position = {fLeft + w, fTop + h, 0.0F};
}

int CDXCaptionList::DrawTo(HDC hdc) const
{
    // The node's mask fades every caption towards its edges, as it does in the frame.
    const CDXTextureObject* pMask = FindTransformNode() ? FindTransformNode()->GetShadowTexture() : nullptr;
    const SCaptionMask mask{pMask ? pMask->GetPixels() : std::vector<uint32_t>(), pMask ? pMask->GetWidth() : 0,
                            pMask ? pMask->GetHeight() : 0};
    // Drawn in order, as the list draws its children: a later caption covers an earlier one.
    for (const DXTextSpec& caption : m_aCaptions) {
        const CDXTextureObject* pTexture = caption.m_pTexture;
        const CDXMotion& motion = pTexture->GetMotion();
        const float fAlpha = motion.m_bAlphaInUse ? std::clamp(motion.m_fAlpha, 0.0F, 1.0F) : 1.0F;
        VXPaintImage image;
        // A frame places a caption before it draws it.
        if (caption.m_nFrames == 0 || fAlpha <= 0.0F || !FillCaptionImage(*pTexture, mask, image))
            continue;
        // The quad turns about its upright centre line, so its width narrows as it turns.
        const SDXQuadRect quad = pTexture->GetQuadRect();
        // A third of the way through fading in, the turn is 60 degrees, its cosine 0.5 and the
        // quad half as wide. Edge on, nothing is left to draw.
        const float fShown = (quad.fRight - quad.fLeft) * std::abs(std::cos(motion.m_rotation.x));
        const int nShownWidth = int(std::lround(fShown));
        if (nShownWidth <= 0)
            continue;
        const int nLeft = int(std::lround((quad.fLeft + quad.fRight - fShown) / 2.0F));
        // The caption's own alpha works on top of the alpha in the pixels.
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, BYTE(std::lround(fAlpha * 255.0F)), AC_SRC_ALPHA};
        (void)AlphaBlend(hdc, nLeft, int(std::lround(quad.fTop)), nShownWidth,
                         int(std::lround(quad.fBottom - quad.fTop)), image.GetDC(), 0, 0, image.GetWidth(),
                         image.GetHeight(), blend);
    }
    return 1;
}

int CDXCaptionList::Animate(float fElapsedMs)
{
    CRenderDevice* pDevice = GetEngine()->GetDevice();
    const int nWidth = pDevice ? pDevice->GetWidth() : 0;
    const int nHeight = pDevice ? pDevice->GetHeight() : 0;
    // Runs backwards, so that erasing an entry does not shift those still to be visited.
    for (size_t i = m_aCaptions.size(); i-- > 0;) {
        DXTextSpec& caption = m_aCaptions[i];
        Place(caption, nWidth, nHeight);
        const float r = caption.m_fDuration > 0.0F ? caption.m_fAge / caption.m_fDuration : 1.0F;
        float fAlpha = 1.0F;
        float fTurn = 0.0F;
        // The life has three equal parts. At a sixth of it the alpha is 0.5 and the turn an
        // eighth; at 0.9 the alpha is 1 - 3 * (0.9 - 0.667) = 0.3. Without the fade-in the caption
        // starts at full strength, unturned.
        if (caption.m_nFadeIn && r < 1.0F / 3.0F) {
            fAlpha = 3.0F * r;
            fTurn = (1.0F - 3.0F * r) * kQuarterTurn;
        } else if (r > 2.0F / 3.0F) {
            fAlpha = 1.0F - 3.0F * (r - 2.0F / 3.0F);
        }
        CDXMotion& motion = caption.m_pTexture->GetMotion();
        motion.m_fAlpha = std::clamp(fAlpha, 0.0F, 1.0F);
        motion.m_bAlphaInUse = true;
        motion.m_rotation = {fTurn, 0.0F, 0.0F};
        // A slow frame ages a caption by at most a third of its time, so that it is seen
        // coming, standing and going however far apart the frames of a busy machine are.
        if (caption.m_nFrames > 0)
            caption.m_fAge += std::min(fElapsedMs, caption.m_fDuration / 3.0F);
        // Counted after the ageing step, so the first frame shows the caption at the age it came
        // with, and DrawTo knows it has been placed.
        ++caption.m_nFrames;
        if (caption.m_fDuration < caption.m_fAge) {
            // The child is removed before the erase, which ends the life of the entry this
            // reference names.
            RemoveChild(caption.m_pTexture);
            m_aCaptions.erase(m_aCaptions.begin() + std::ptrdiff_t(i));
        }
    }
    return 1;
}
