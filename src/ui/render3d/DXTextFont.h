#pragma once
// CDXTextFont: 2D text on the 3D device. The printable ASCII characters are drawn once, white
// on black, into an atlas whose texels are white with the glyph's coverage as a 4-bit alpha;
// strings are then drawn as textured quads in render-target pixels.
// DXTextSpec: a timed message handed to a caption list.
// Thread: the engine's drawing thread.

#include <array>
#include <functional>
#include <vector>

#include "core/WString.h"
#include "platform/base/WinTypes.h"

class CRenderDevice;
class CDXTextureObject;
class VXPaintImage;

inline constexpr int kDXFontBold = 1;
inline constexpr int kDXFontItalic = 2;
inline constexpr int kDXFontDepthTest = 4;

class CDXTextFont {
public:
    explicit CDXTextFont(int nSize, int nFlags = kDXFontBold);
    ~CDXTextFont();
    CDXTextFont(const CDXTextFont&) = delete;
    CDXTextFont& operator=(const CDXTextFont&) = delete;

    // Builds the atlas at a 128-pixel square doubled until the alphabet fits; beyond the
    // largest texture side (the device's, or nMaxTextureSize when above 0) the font shrinks
    // instead. 1 or 0.
    int InitDeviceObjects(CRenderDevice* pDevice, int nMaxTextureSize = 0);
    int RestoreDeviceObjects();
    int InvalidateDeviceObjects();
    int DeleteDeviceObjects();
    // The text's top-left corner at pixel (x, y), colour 0xAARRGGBB; a line feed starts the
    // next line, characters outside 32..126 are left out. 0 without an atlas.
    int DrawText(float x, float y, uint32_t nColor, const CWString& strText);
    // The same text from the atlas kept in memory, blended into a DC: for a window that draws
    // layers of its own over the device's frame. 0 without an atlas.
    int DrawTextTo(HDC hdc, int x, int y, uint32_t nColor, const CWString& strText) const;

    const CWString& GetFace() const { return m_strFace; }
    int GetAtlasWidth() const { return m_nAtlasWidth; }
    int GetAtlasHeight() const { return m_nAtlasHeight; }
    float GetScale() const { return m_fScale; }
    int GetSpacing() const { return m_nSpacing; }
    // The atlas as 0xAARRGGBB, top row first.
    const std::vector<uint32_t>& GetAtlas() const { return m_anAtlas; }

private:
    struct SGlyph {
        float fLeft = 0.0F;
        float fTop = 0.0F;
        float fRight = 0.0F;
        float fBottom = 0.0F;
    };
    // Where a glyph's quad goes, in pixels.
    struct SGlyphQuad {
        float x = 0.0F;
        float y = 0.0F;
        float w = 0.0F;
        float h = 0.0F;
        const SGlyph* pGlyph = nullptr;
    };
    void ForEachGlyph(float x, float y, const CWString& strText,
                      const std::function<void(const SGlyphQuad&)>& fnQuad) const;
    // The glyph from the atlas over the image's pixels, its left edge at that column.
    void PaintGlyph(const SGlyphQuad& quad, int nLeft, uint32_t nColor, VXPaintImage& image) const;
    // Lays the alphabet out in an atlas of the size (painting into the DC when given); false
    // when it does not fit.
    bool LayOut(HDC hdc, int nWidth, int nHeight, bool bPaint);
    HFONT MakeFont() const;

    CWString m_strFace = u"Verdana";
    int m_nSize;
    int m_nFlags;
    CRenderDevice* m_pDevice = nullptr;
    unsigned m_nTexture = 0;
    int m_nAtlasWidth = 0;
    int m_nAtlasHeight = 0;
    float m_fScale = 1.0F;
    int m_nSpacing = 0;
    std::array<SGlyph, 127 - 32> m_aGlyphs{};
    std::vector<uint32_t> m_anAtlas;
};

struct DXTextSpec {
    DXTextSpec() = default;
    DXTextSpec(const CWString& strText, float fDurationMs, uint32_t nColor, int nFadeIn, int nLayout)
        : m_strText(strText), m_fDuration(fDurationMs), m_nColor(nColor), m_nFadeIn(nFadeIn), m_nLayout(nLayout)
    {
    }

    CWString m_strText;
    float m_fAge = 0.0F;
    float m_fDuration = 0.0F;
    uint32_t m_nColor = 0;
    int m_nFadeIn = 0;
    // Caption layout: 1 centred, 4 full-height band, 8 bottom band.
    int m_nLayout = 0;
    CDXTextureObject* m_pTexture = nullptr;
    CDXTextureObject* m_pSecondTexture = nullptr;
    int m_nFrames = 0;
};
