#pragma once
// CSkinEffects: the colour effect, brightness and contrast that the standard-view skin's
// pictures and colours are drawn with. The dialog reads and stores them; the standard skin
// applies them each time it loads. Stored in the preferences as "Skin Effect", "Skin Effect
// Color" (0xRRGGBB), "Skin Brightness" and "Skin Contrast" (both in thousandths, -500..500).
// Thread: the UI thread.

#include <cstdint>
#include <vector>

enum ESkinEffect : int {
    eSkinEffectNone = 0,
    eSkinEffectAddColor,
    eSkinEffectAddColorHighContrast,
    eSkinEffectOldFashioned,
    eSkinEffectGreyscale,
    eSkinEffectNegative,
    eSkinEffectFlipColors1,
    eSkinEffectFlipColors2,
    eSkinEffectFlipColors3,
    eSkinEffectCount,
};

// Whether the effect takes a colour ("Add Color" and its high-contrast form).
bool SkinEffectUsesColor(int nEffect);

class CSkinEffects {
public:
    int m_nEffect = eSkinEffectNone;
    uint8_t m_nRed = 255;
    uint8_t m_nGreen = 128;
    uint8_t m_nBlue = 0;
    // -0.5..+0.5; 0 leaves the pictures as they are.
    double m_dBrightness = 0.0;
    double m_dContrast = 0.0;

    // The stored settings; values out of range come back clamped.
    static CSkinEffects Load();
    bool Store() const;
    // Nothing to do: no effect, brightness and contrast 0.
    bool IsIdentity() const;
    // A 0xRRGGBB colour as the skin shows it.
    uint32_t ApplyToColor(uint32_t nRgb) const;
    // Premultiplied 0xAARRGGBB pixels, changed in place; alpha is kept.
    void ApplyToPixels(std::vector<uint32_t>& anPixels) const;

private:
    void Normalise();
};
