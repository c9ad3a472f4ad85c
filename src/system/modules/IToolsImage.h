#pragma once
// The tools module's image objects (CVXImage, from the entry point "CreateVXImage") and its
// font service (CFontHelper, from "CreateFontHelper"). Images are 32-bit ARGB; pixels read
// back unpremultiplied with alpha in the top byte. Fonts are measured at 96 DPI.
// Thread: an image object belongs to one thread at a time; the font service may be called
// from any thread.
//
// Measuring: a line break in the text always starts a new line. Otherwise the text wraps at
// nMaxWidth (at spaces, else inside a word) when nMaxWidth is positive and below
// kMeasureUnlimited, unless the format holds kTextNoClip, which keeps every line whole.
// Callers pass kTextWordWrap (0x100) or 0x300 with a width to wrap, and kMeasureUnlimited for
// one line. 0x100 is the service's word wrap; the edit control's "no clipping" (0x100 in
// DrawText's numbering) has its own flag, so neither caller gets the other's behaviour.
//
// Scaled fonts take (size percent, weight percent): (100, 175) is a bold heading at the
// default size, (90, 100) a smaller secondary heading.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/WinTypes.h"

inline constexpr int kMeasureUnlimited = 0x7FFFFFFF;

// Text format flags of measuring and drawing.
inline constexpr unsigned kTextCentreH = 0x0001;
inline constexpr unsigned kTextCentreV = 0x0004;
inline constexpr unsigned kTextWordWrap = 0x0100;
// Draw past the rectangle; never wrap.
inline constexpr unsigned kTextNoClip = 0x00020000;

// Draw modes of CVXImage::DrawImage.
inline constexpr int kDrawKeepAspect = 9; // the whole source, centred in the rectangle
inline constexpr int kDrawStretch = 19;   // the whole source stretched to the rectangle

// A font's description: face name (a Windows name such as "Tahoma" is accepted and drawn with
// an installed family), height in pixels (its magnitude is the character height, so LOGFONT's
// negative heights fit; 0 takes the default font's), weight (400 normal, 700 bold), italic and
// underline.
struct FontDesc {
    std::u16string m_strFace;
    int m_nHeight = 0;
    int m_nWeight = 400;
    bool m_bItalic = false;
    bool m_bUnderline = false;
};

class CVXFont {
public:
    virtual ~CVXFont() = default;
    virtual FontDesc GetDesc() const = 0;
};

// Not owned: fonts of the service, or the caller's own unique_ptr<CVXFont>.
using FontRef = const CVXFont*;

class CFontHelper {
public:
    static constexpr int c_nInterfaceVersion = 1;
    virtual ~CFontHelper() = default;

    // The program's user-interface font and the font of dialogs' list controls; owned by the
    // service, never null.
    virtual FontRef GetDefaultFont() = 0;
    virtual FontRef GetListFont() = 0;
    virtual FontDesc GetDefaultFontDesc() const = 0;

    // New fonts that the caller owns. Percentages scale the default font's height and weight.
    virtual CVXFont* CreateScaledFont(int nSizePercent, int nWeightPercent, bool bItalic = false,
                                      bool bUnderline = false) = 0;
    virtual CVXFont* CreateFontFromDesc(const FontDesc& desc) = 0;

    // The installed family that a face name draws with.
    virtual std::u16string GetFamilyForFace(std::u16string_view strFace) = 0;

    // Pixels; a null font is the default font.
    virtual int GetAverageCharWidth(FontRef pFont) = 0;
    // Width and height in pixels; the empty text has width 0 and one line's height.
    virtual SIZE MeasureText(std::u16string_view strText, FontRef pFont, unsigned nFormat, int nMaxWidth) = 0;
};

class CVXImage {
public:
    static constexpr int c_nInterfaceVersion = 2;
    virtual ~CVXImage() = default;

    // A new image of the size in one colour (alpha 0 = transparent); false for a size that is
    // not positive or too large.
    virtual bool CreateBlank(int nWidth, int nHeight, COLORREF crColor = 0, int nAlpha = 0) = 0;
    // png, jpg, gif, bmp, tif. A box of 0 x 0 loads at the natural size; a positive box is the
    // largest size: a larger picture is scaled down to fit inside, keeping its aspect. False
    // (and the image left as it was) when the data is no readable picture.
    virtual bool LoadFile(std::u16string_view strPath, int nBoxWidth = 0, int nBoxHeight = 0) = 0;
    virtual bool LoadMemory(const void* pData, size_t nSize, int nBoxWidth = 0, int nBoxHeight = 0) = 0;
    // A copy of another image; a null or empty source gives an empty image (and false).
    virtual bool CopyFrom(const CVXImage* pSource) = 0;

    virtual bool IsValid() const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // 0xAARRGGBB, unpremultiplied; 0 outside the image.
    virtual uint32_t GetPixel(int nX, int nY) const = 0;
    // Every pixel, row by row, into rows nTargetStride pixels apart (at least the width):
    // 0xAARRGGBB, premultiplied by alpha (the form device bitmaps take) or not. False for an
    // empty image or a stride below the width.
    virtual bool ReadPixels(uint32_t* pTarget, int nTargetStride, bool bPremultiplied) const = 0;
    // Whether any pixel is less than opaque.
    virtual bool HasAlpha() const = 0;

    // Scales the picture (good filter) to the size, or with bKeepAspect to fit inside it;
    // without bEnlarge a picture already inside the box is left as it is.
    virtual bool Resize(int nWidth, int nHeight, bool bKeepAspect, bool bEnlarge) = 0;
    // The rectangle (null: the whole image) moves towards the colour at nAlpha by nOpacity:
    // opacity 255 replaces the pixels (colour 0, alpha 0 clears to transparent).
    virtual bool FillRect(const RECT* pRect, COLORREF crColor, int nAlpha = 255, int nOpacity = 255) = 0;
    // Sets the alpha of the rectangle's pixels (null or empty: the whole image).
    virtual bool SetAlpha(const RECT* pRect, int nAlpha) = 0;
    // Pixels of exactly this colour become fully transparent (null rectangle: the whole image).
    virtual bool SetTransparentColor(COLORREF crColor, const RECT* pRect = nullptr) = 0;
    // Draws the whole source over this image in the rectangle with an opacity 0-255.
    virtual bool DrawImage(const CVXImage& source, const RECT& rcTarget, int nMode, int nOpacity = 255) = 0;

    // Transparent parts go onto a checkerboard of nCell-pixel cells (the first colour at the
    // top left); the image is opaque afterwards.
    virtual bool FlattenOnCheckerboard(int nCell, COLORREF crFirst, COLORREF crSecond) = 0;
    // The enhancement after a reduction: a sharpening whose strength runs 0-100.
    virtual bool Sharpen(int nStrength) = 0;
    // Draws the whole source scaled by dScale and turned by dAngleDegrees (positive turns
    // clockwise) with its centre at (dCentreX, dCentreY), at an opacity 0-255.
    virtual bool DrawImageRotated(const CVXImage& source, double dCentreX, double dCentreY, double dScale,
                                  double dAngleDegrees, int nOpacity) = 0;
    // Cuts the image to the smallest rectangle holding every pixel that is not fully
    // transparent; false when there is none (the image is left as it was).
    virtual bool TrimToContent() = 0;

    // Saving writes a new file and then replaces the target, so a failed save keeps the old one.
    // JPEG drops the alpha channel; quality 1-100.
    virtual bool SaveJpeg(std::u16string_view strPath, int nQuality) const = 0;
    virtual bool SaveJpegToMemory(std::vector<uint8_t>& aOut, int nQuality) const = 0;
    virtual bool SavePng(std::u16string_view strPath) const = 0;
};

#define HALVORA_IMAGE_ENTRY "CreateVXImage"
#define HALVORA_FONTS_ENTRY "CreateFontHelper"
