/*
 * Draws text from an atlas holding the printable ASCII characters in white. InitDeviceObjects
 * finds a square size that LayOut can fill, paints the glyphs with GDI, and keeps the result both
 * as a texture and in memory. ForEachGlyph turns a string into placed quads for both ways of
 * drawing: DrawText sends them to the device as triangles, while DrawTextTo samples the memory
 * copy and blends the result onto a device context. Either one draws only after a successful
 * InitDeviceObjects.
 */
#include "ui/render3d/DXTextFont.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "platform/render3d/RenderDevice.h"
#include "ui/framework/DrawContext.h"

namespace {

constexpr int kFirstChar = 32;
constexpr int kLastChar = 126;
constexpr int kStartAtlas = 128;
// 49 glyphs of six vertices each.
constexpr int kBatchVertices = 294;
constexpr float kTextDepth = 0.9F;
// Below this a font is no longer readable (and a height of 0 would mean the default size).
constexpr float kSmallestScale = 0.01F;

constexpr uint32_t kAlphaTestReference = 8;

SIZE CharExtent(HDC hdc, char16_t ch)
{
    SIZE size{};
    GetTextExtentPoint32W(hdc, &ch, 1, &size);
    return size;
}

// The colour's RGB at the alpha, premultiplied.
uint32_t Premultiplied(uint32_t nColor, uint32_t nAlpha)
{
    // AlphaBlend expects colours already multiplied by their alpha. Opaque red, 0xFFFF0000, at
    // alpha 128 becomes 0x80800000.
    const uint32_t r = (nColor >> 16 & 0xFF) * nAlpha / 255U;
    const uint32_t g = (nColor >> 8 & 0xFF) * nAlpha / 255U;
    const uint32_t b = (nColor & 0xFF) * nAlpha / 255U;
    return nAlpha << 24 | r << 16 | g << 8 | b;
}

// Premultiplied source over destination.
uint32_t Over(uint32_t nSource, uint32_t nDest)
{
    // The alpha byte goes through the same sum as the colours: alpha 128 over 255 keeps 127 parts
    // of the destination and gives 128 + 127 = 255.
    const uint32_t nKeep = 255U - (nSource >> 24);
    uint32_t nResult = 0;
    for (int nShift = 0; nShift < 32; nShift += 8) {
        const uint32_t nChannel = (nSource >> nShift & 0xFF) + (nDest >> nShift & 0xFF) * nKeep / 255U;
        nResult |= std::min(nChannel, 255U) << nShift;
    }
    return nResult;
}

} // namespace

CDXTextFont::CDXTextFont(int nSize, int nFlags) : m_nSize(nSize), m_nFlags(nFlags)
{
}

CDXTextFont::~CDXTextFont()
{
    DeleteDeviceObjects();
}

HFONT CDXTextFont::MakeFont() const
{
    // The one-pixel image is made only for its device context, which tells the resolution; 96
    // stands in when it cannot be made.
    VXPaintImage screen;
    const int nDpi = screen.SetSize(1, 1) ? GetDeviceCaps(screen.GetDC(), LOGPIXELSY) : 96;
    // A negative height asks GDI for the character height without internal leading. 12 points at
    // 96 dpi and scale 1 give -16, at scale 0.5 give -8. The caller owns the font and must delete
    // it.
    const int nHeight = std::min(-1, -int(std::lround(double(m_nSize) * double(nDpi) * double(m_fScale) / 72.0)));
    return CreateFontW(nHeight, 0, 0, 0, (m_nFlags & kDXFontBold) ? FW_BOLD : FW_NORMAL,
                       (m_nFlags & kDXFontItalic) ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, m_strFace.GetString());
}

// Walks the characters row by row and returns false once a row would pass the bottom. Without
// bPaint it only measures, but it still sets m_nSpacing, so the last call must be made with the
// font that is finally used.
bool CDXTextFont::LayOut(HDC hdc, int nWidth, int nHeight, bool bPaint)
{
    // Each glyph gets this margin on both sides, so strokes reaching beyond the character's width
    // stay inside its cell. A height of 16 gives ceil(4.8) = 5.
    m_nSpacing = int(std::ceil(0.3 * double(CharExtent(hdc, u'x').cy)));
    int x = m_nSpacing;
    int y = 0;
    for (int c = kFirstChar; c <= kLastChar; ++c) {
        const char16_t ch = char16_t(c);
        const SIZE size = CharExtent(hdc, ch);
        if (x + size.cx + m_nSpacing > nWidth) {
            y += size.cy + 1;
            x = m_nSpacing;
        }
        if (y + size.cy > nHeight)
            return false;
        if (bPaint) {
            TextOutW(hdc, x, y, &ch, 1);
            SGlyph& glyph = m_aGlyphs[size_t(c - kFirstChar)];
            // The stored cell includes both margins, in texture coordinates from 0 to 1.
            glyph.fLeft = float(x - m_nSpacing) / float(nWidth);
            glyph.fTop = float(y) / float(nHeight);
            glyph.fRight = float(x + size.cx + m_nSpacing) / float(nWidth);
            glyph.fBottom = float(y + size.cy) / float(nHeight);
        }
        // Cells touch without overlapping: with spacing 5 and a width of 10 the first cell spans 0
        // to 20, and the next character starts at 25, its cell at 20.
        x += size.cx + 2 * m_nSpacing;
    }
    return true;
}

int CDXTextFont::InitDeviceObjects(CRenderDevice* pDevice, int nMaxTextureSize)
{
    DeleteDeviceObjects();
    if (!pDevice)
        return 0;
    const int nMax = nMaxTextureSize > 0 ? nMaxTextureSize : pDevice->GetMaxTextureSize();
    VXPaintImage measure;
    if (nMax <= 0 || !measure.SetSize(1, 1))
        return 0;
    m_fScale = 1.0F;
    // The font is made anew on each call because MakeFont uses the current m_fScale.
    auto fits = [&](int nWidth, int nHeight) {
        HFONT hFont = MakeFont();
        HGDIOBJ hOld = SelectObject(measure.GetDC(), hFont);
        const bool bFits = LayOut(measure.GetDC(), nWidth, nHeight, false);
        // GDI cannot properly delete a font that is still selected, so the old one goes back
        // first.
        SelectObject(measure.GetDC(), hOld);
        DeleteObject(hFont);
        return bFits;
    };
    int nSide = kStartAtlas;
    // When nothing up to the limit fits, the loop ends with a side above nMax, which the next test
    // relies on.
    while (!fits(nSide, nSide) && nSide <= nMax)
        nSide *= 2;
    if (nSide > nMax) {
        // Too large for one texture: a smaller font in the largest atlas.
        m_fScale = float(nMax) / float(nSide);
        nSide = nMax;
        while (!fits(nSide, nSide)) {
            m_fScale *= 0.9F;
            if (m_fScale < kSmallestScale)
                return 0;
        }
    }
    VXPaintImage atlas;
    if (!atlas.SetSize(nSide, nSide))
        return 0;
    HFONT hFont = MakeFont();
    HGDIOBJ hOld = SelectObject(atlas.GetDC(), hFont);
    SetTextColor(atlas.GetDC(), RGB(255, 255, 255));
    SetBkMode(atlas.GetDC(), TRANSPARENT);
    LayOut(atlas.GetDC(), nSide, nSide, true);
    SelectObject(atlas.GetDC(), hOld);
    DeleteObject(hFont);
    // GDI may still hold drawing calls in its batch; they must be finished before the bits are
    // read directly.
    GdiFlush();
    m_anAtlas.resize(size_t(nSide) * size_t(nSide));
    const uint32_t* pBits = atlas.GetBits();
    for (size_t i = 0; i < m_anAtlas.size(); ++i) {
        // White with the coverage, kept to the four bits the atlas format has.
        const uint32_t nCoverage = (pBits[i] & 0xFF) >> 4;
        // 17 spreads 0 to 15 over 0 to 255: a pixel of 0x9C has coverage 9 and gets alpha 153.
        m_anAtlas[i] = nCoverage > 0 ? ((nCoverage * 17) << 24) | 0xFFFFFF : 0;
    }
    m_nTexture = pDevice->CreateTexture(nSide, nSide);
    if (m_nTexture == 0 || !pDevice->UploadTexture(m_nTexture, nSide, nSide, m_anAtlas.data())) {
        pDevice->DeleteTexture(m_nTexture);
        m_nTexture = 0;
        return 0;
    }
    // Kept for drawing and for deleting the texture later, so the device must outlive this font's
    // texture.
    m_pDevice = pDevice;
    m_nAtlasWidth = m_nAtlasHeight = nSide;
    return 1;
}

int CDXTextFont::RestoreDeviceObjects()
{
    // OpenGL needs no vertex buffer or state blocks: the device draws from memory and gives its
    // states back itself.
    return m_nTexture != 0 ? 1 : 0;
}

int CDXTextFont::InvalidateDeviceObjects()
{
    return 1;
}

// Init and the destructor both come through here; the fields are reset, so a second call has no
// texture left to delete.
int CDXTextFont::DeleteDeviceObjects()
{
    InvalidateDeviceObjects();
    if (m_pDevice && m_nTexture != 0)
        m_pDevice->DeleteTexture(m_nTexture);
    m_nTexture = 0;
    m_pDevice = nullptr;
    m_nAtlasWidth = m_nAtlasHeight = 0;
    m_anAtlas.clear();
    return 1;
}

// Calls fnQuad for each visible character from left to right. Dividing by m_fScale brings a
// shrunken atlas back to the requested size. A newline moves the pen and is then dropped by the
// range test, as are other characters outside the atlas, which take no room.
void CDXTextFont::ForEachGlyph(float x, float y, const CWString& strText,
                               const std::function<void(const SGlyphQuad&)>& fnQuad) const
{
    const float fWidth = float(m_nAtlasWidth);
    const float fHeight = float(m_nAtlasHeight);
    const SGlyph& space = m_aGlyphs[0];
    const float fLineHeight = (space.fBottom - space.fTop) * fHeight / m_fScale;
    // The quads include the left margin, so starting one spacing earlier puts the character itself
    // at x.
    const float fStartX = x - float(m_nSpacing);
    float fX = fStartX;
    float fY = y;
    for (int i = 0; i < strText.GetLength(); ++i) {
        const char16_t ch = strText.GetString()[i];
        if (ch == u'\n') {
            fX = fStartX;
            fY += fLineHeight;
        }
        if (ch < kFirstChar || ch > kLastChar)
            continue;
        const SGlyph& glyph = m_aGlyphs[size_t(ch - kFirstChar)];
        const float w = (glyph.fRight - glyph.fLeft) * fWidth / m_fScale;
        const float h = (glyph.fBottom - glyph.fTop) * fHeight / m_fScale;
        // A space only advances the pen.
        if (ch != u' ')
            fnQuad(SGlyphQuad{fX, fY, w, h, &glyph});
        // Takes both margins off again: at scale 1 a cell 20 wide with spacing 5 advances by 10,
        // so neighbouring quads overlap.
        fX += w - 2.0F * float(m_nSpacing);
    }
}

int CDXTextFont::DrawText(float x, float y, uint32_t nColor, const CWString& strText)
{
    if (!m_pDevice || m_nTexture == 0)
        return 0;
    std::vector<SDXScreenVertex> aBatch;
    auto flush = [&] {
        m_pDevice->DrawScreenTriangles(aBatch.data(), int(aBatch.size() / 3), m_nTexture,
                                       (m_nFlags & kDXFontDepthTest) != 0);
        aBatch.clear();
    };
    ForEachGlyph(x, y, strText, [&](const SGlyphQuad& quad) {
        const SGlyph& glyph = *quad.pGlyph;
        const float fRight = quad.x + quad.w;
        const float fBottom = quad.y + quad.h;
        const SDXScreenVertex topLeft{quad.x, quad.y, kTextDepth, 1.0F, nColor, glyph.fLeft, glyph.fTop};
        const SDXScreenVertex topRight{fRight, quad.y, kTextDepth, 1.0F, nColor, glyph.fRight, glyph.fTop};
        const SDXScreenVertex bottomLeft{quad.x, fBottom, kTextDepth, 1.0F, nColor, glyph.fLeft, glyph.fBottom};
        const SDXScreenVertex bottomRight{fRight, fBottom, kTextDepth, 1.0F, nColor, glyph.fRight, glyph.fBottom};
        // Two triangles of the same winding that share the diagonal from top left to bottom right.
        for (const SDXScreenVertex& vertex : {bottomLeft, topLeft, bottomRight, topRight, bottomRight, topLeft})
            aBatch.push_back(vertex);
        // Tested after each glyph, so the batch is sent when it holds exactly 294 vertices.
        if (aBatch.size() + 6 > size_t(kBatchVertices))
            flush();
    });
    // Sends what is left of the last batch.
    flush();
    return 1;
}

// Blends one glyph into the image at column nLeft. The loops clip only at the right and bottom
// edges, so nLeft and the quad's top must not be negative; DrawTextTo ensures this by laying out
// from y = 0 and shifting by the spacing.
void CDXTextFont::PaintGlyph(const SGlyphQuad& quad, int nLeft, uint32_t nColor, VXPaintImage& image) const
{
    const int nTop = int(std::lround(quad.y));
    const int nWidth = int(std::lround(quad.w));
    const int nHeight = int(std::lround(quad.h));
    const SGlyph& glyph = *quad.pGlyph;
    uint32_t* pBits = image.GetBits();
    for (int qy = 0; qy < nHeight && nTop + qy < image.GetHeight(); ++qy) {
        // Point sampling of the glyph's part of the atlas, as the device draws it.
        const float v = glyph.fTop + (float(qy) + 0.5F) / float(nHeight) * (glyph.fBottom - glyph.fTop);
        const int ay = std::clamp(int(v * float(m_nAtlasHeight)), 0, m_nAtlasHeight - 1);
        for (int qx = 0; qx < nWidth && nLeft + qx < image.GetWidth(); ++qx) {
            const float u = glyph.fLeft + (float(qx) + 0.5F) / float(nWidth) * (glyph.fRight - glyph.fLeft);
            const int ax = std::clamp(int(u * float(m_nAtlasWidth)), 0, m_nAtlasWidth - 1);
            // The glyph's coverage times the colour's own alpha: 153 with a colour alpha of 128
            // gives 76.
            const uint32_t nAlpha = (m_anAtlas[size_t(ay) * size_t(m_nAtlasWidth) + size_t(ax)] >> 24) *
                                    (nColor >> 24) / 255U;
            // The device leaves texels of an alpha below 8 out.
            if (nAlpha < kAlphaTestReference)
                continue;
            uint32_t& nPixel = pBits[size_t(nTop + qy) * size_t(image.GetWidth()) + size_t(nLeft + qx)];
            // Blended rather than stored, because the margins of neighbouring glyphs overlap and
            // would erase strokes already painted.
            nPixel = Over(Premultiplied(nColor, nAlpha), nPixel);
        }
    }
}

// Works from the atlas in memory and needs no device call. A text without visible characters
// counts as drawn and returns 1.
int CDXTextFont::DrawTextTo(HDC hdc, int x, int y, uint32_t nColor, const CWString& strText) const
{
    if (m_anAtlas.empty() || !hdc)
        return 0;
    std::vector<SGlyphQuad> aQuads;
    float fRight = 0.0F;
    float fBottom = 0.0F;
    // Laid out at the origin first, to learn the size of the image before it is made.
    ForEachGlyph(0.0F, 0.0F, strText, [&](const SGlyphQuad& quad) {
        aQuads.push_back(quad);
        fRight = std::max(fRight, quad.x + quad.w);
        fBottom = std::max(fBottom, quad.y + quad.h);
    });
    // The first glyph's quad starts a spacing left of the text.
    const int nLeft = -m_nSpacing;
    VXPaintImage text;
    if (aQuads.empty() || !text.SetSize(int(std::ceil(fRight)) - nLeft, int(std::ceil(fBottom))))
        return aQuads.empty() ? 1 : 0;
    // Over mixes with what is already there, so the image has to start out empty.
    text.Clear();
    for (const SGlyphQuad& quad : aQuads)
        PaintGlyph(quad, int(std::lround(quad.x)) - nLeft, nColor, text);
    // The constant alpha stays at 255 because PaintGlyph has already worked the colour's alpha
    // into each pixel.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // With spacing 5 the image's column 0 lands at x - 5, which puts the first character's origin
    // at x.
    return AlphaBlend(hdc, x + nLeft, y, text.GetWidth(), text.GetHeight(), text.GetDC(), 0, 0, text.GetWidth(),
                      text.GetHeight(), blend)
               ? 1
               : 0;
}
