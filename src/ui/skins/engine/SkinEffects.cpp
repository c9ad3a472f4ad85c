/*
 * Recolours skin pictures and single colours by one chosen effect, followed by contrast and
 * brightness. Load and Store exchange the settings with the preferences, and both run Normalise so
 * that values out of range are not passed on. ApplyToColor holds the arithmetic for one colour.
 * ApplyToPixels uses it on whole pictures, undoing the alpha premultiplication before the call and
 * putting it back afterwards.
 */
#include "ui/skins/engine/SkinEffects.h"

#include <algorithm>
#include <cmath>

#include "system/settings/Preferences.h"

namespace {

constexpr char16_t kEffectName[] = u"Skin Effect";
constexpr char16_t kColorName[] = u"Skin Effect Color";
constexpr char16_t kBrightnessName[] = u"Skin Brightness";
constexpr char16_t kContrastName[] = u"Skin Contrast";

uint8_t ClampByte(double d)
{
    return static_cast<uint8_t>(std::clamp(std::lround(d), 0L, 255L));
}

} // namespace

bool SkinEffectUsesColor(int nEffect)
{
    return nEffect == eSkinEffectAddColor || nEffect == eSkinEffectAddColorHighContrast;
}

CSkinEffects CSkinEffects::Load()
{
    CSkinEffects effects;
    // With the key closed the member defaults are returned, the same orange (255, 128, 0) that a
    // missing colour value gives.
    if (!g_PreferencesKey.IsOpen())
        return effects;
    effects.m_nEffect = g_PreferencesKey.ReadInt(kEffectName, eSkinEffectNone);
    const int nColor = g_PreferencesKey.ReadInt(kColorName, 0xFF8000);
    effects.m_nRed = static_cast<uint8_t>(nColor >> 16 & 0xFF);
    effects.m_nGreen = static_cast<uint8_t>(nColor >> 8 & 0xFF);
    effects.m_nBlue = static_cast<uint8_t>(nColor & 0xFF);
    effects.m_dBrightness = g_PreferencesKey.ReadInt(kBrightnessName, 0) / 1000.0;
    effects.m_dContrast = g_PreferencesKey.ReadInt(kContrastName, 0) / 1000.0;
    effects.Normalise();
    return effects;
}

bool CSkinEffects::Store() const
{
    // A copy is normalised because Store is const; the object itself keeps its values. The writes
    // below stop at the first failure, and those already made stay.
    CSkinEffects effects = *this;
    effects.Normalise();
    const int nColor = effects.m_nRed << 16 | effects.m_nGreen << 8 | effects.m_nBlue;
    return g_PreferencesKey.WriteInt(kEffectName, effects.m_nEffect) && g_PreferencesKey.WriteInt(kColorName, nColor) &&
           g_PreferencesKey.WriteInt(kBrightnessName, static_cast<int>(std::lround(effects.m_dBrightness * 1000))) &&
           g_PreferencesKey.WriteInt(kContrastName, static_cast<int>(std::lround(effects.m_dContrast * 1000)));
}

void CSkinEffects::Normalise()
{
    if (m_nEffect < 0 || m_nEffect >= eSkinEffectCount)
        m_nEffect = eSkinEffectNone;
    // The finite test is needed because std::clamp lets a NaN through.
    m_dBrightness = std::isfinite(m_dBrightness) ? std::clamp(m_dBrightness, -0.5, 0.5) : 0.0;
    m_dContrast = std::isfinite(m_dContrast) ? std::clamp(m_dContrast, -0.5, 0.5) : 0.0;
}

bool CSkinEffects::IsIdentity() const
{
    return m_nEffect == eSkinEffectNone && m_dBrightness == 0.0 && m_dContrast == 0.0;
}

uint32_t CSkinEffects::ApplyToColor(uint32_t nRgb) const
{
    const double r0 = nRgb >> 16 & 0xFF;
    const double g0 = nRgb >> 8 & 0xFF;
    const double b0 = nRgb & 0xFF;
    const double dLuma = 0.299 * r0 + 0.587 * g0 + 0.114 * b0;
    double r = r0;
    double g = g0;
    double b = b0;
    switch (m_nEffect) {
    case eSkinEffectAddColor:
        // Half the picture, half the colour.
        r = (r + m_nRed) / 2;
        g = (g + m_nGreen) / 2;
        b = (b + m_nBlue) / 2;
        break;
    case eSkinEffectAddColorHighContrast:
        // The colour, lit by the picture's brightness, mid grey giving the colour itself.
        r = m_nRed * dLuma / 128;
        g = m_nGreen * dLuma / 128;
        b = m_nBlue * dLuma / 128;
        break;
    case eSkinEffectOldFashioned:
        // Sepia.
        r = 0.393 * r0 + 0.769 * g0 + 0.189 * b0;
        g = 0.349 * r0 + 0.686 * g0 + 0.168 * b0;
        b = 0.272 * r0 + 0.534 * g0 + 0.131 * b0;
        break;
    case eSkinEffectGreyscale:
        r = g = b = dLuma;
        break;
    case eSkinEffectNegative:
        r = 255 - r;
        g = 255 - g;
        b = 255 - b;
        break;
    case eSkinEffectFlipColors1:
        r = g0;
        g = b0;
        b = r0;
        break;
    case eSkinEffectFlipColors2:
        r = b0;
        g = r0;
        b = g0;
        break;
    case eSkinEffectFlipColors3:
        r = b0;
        b = r0;
        break;
    default:
        break;
    }
    // Contrast spreads the values around mid grey (0..2 times), brightness shifts them.
    const double dFactor = 1.0 + 2.0 * m_dContrast;
    const double dShift = 255.0 * m_dBrightness;
    // With contrast 0.25 the factor is 1.5, so 200 becomes 72 * 1.5 + 128 = 236 before the shift.
    // Contrast -0.5 gives factor 0 and turns everything mid grey.
    const auto Finish = [&](double d) { return ClampByte((d - 128.0) * dFactor + 128.0 + dShift); };
    return static_cast<uint32_t>(Finish(r)) << 16 | static_cast<uint32_t>(Finish(g)) << 8 | Finish(b);
}

void CSkinEffects::ApplyToPixels(std::vector<uint32_t>& anPixels) const
{
    // Returning early also spares the pixels the rounding of the way to straight colour and back.
    if (IsIdentity())
        return;
    for (uint32_t& nPixel : anPixels) {
        const uint32_t nAlpha = nPixel >> 24;
        // A fully transparent pixel has no colour to recover, and dividing by its alpha would be a
        // division by zero.
        if (nAlpha == 0)
            continue;
        // The effects need straight colour. With alpha 128 a stored 64 becomes (16320 + 64) / 128
        // = 128; the negative effect makes it 127, and Premultiplied stores (16256 + 127) / 255 =
        // 64. The cap catches channels larger than their alpha.
        const auto Straight = [nAlpha](uint32_t n) { return std::min<uint32_t>(255, (n * 255 + nAlpha / 2) / nAlpha); };
        const uint32_t nRgb = Straight(nPixel >> 16 & 0xFF) << 16 | Straight(nPixel >> 8 & 0xFF) << 8 |
                              Straight(nPixel & 0xFF);
        const uint32_t nOut = ApplyToColor(nRgb);
        const auto Premultiplied = [nAlpha](uint32_t n) { return (n * nAlpha + 127) / 255; };
        nPixel = nAlpha << 24 | Premultiplied(nOut >> 16 & 0xFF) << 16 | Premultiplied(nOut >> 8 & 0xFF) << 8 |
                 Premultiplied(nOut & 0xFF);
    }
}
