/*
 * Creates font objects and measures text with Pango. A font object only carries a description;
 * Describe turns that into a Pango one each time text is measured or a face is looked up.
 * MeasureText lays text out in one shared context, and GetAverageCharWidth builds on it and
 * remembers its results. One mutex guards the context and that list, and as it is not recursive,
 * no method may call another locking one while holding it.
 */
#include "modules/tools/FontService.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/Utf8.h"
#include "core/WString.h"
#include "platform/gdi/FontMap.h"
#include "platform/gdi/PangoHandles.h"

namespace {

constexpr int kResolutionDpi = 96;

// 9 pt at 96 DPI, the Windows interface font; dialogs' lists use the 8 pt dialog font.
const FontDesc kDefaultDesc{u"Segoe UI", -12, 400, false, false};
const FontDesc kListDesc{u"MS Shell Dlg", -11, 400, false, false};

// The description is fixed at construction, so GetDesc needs no lock.
class CFontObject final : public CVXFont {
public:
    explicit CFontObject(FontDesc desc) : m_desc(std::move(desc)) {}
    FontDesc GetDesc() const override { return m_desc; }

private:
    FontDesc m_desc;
};

// Pango objects are not thread-safe, so every call holds the service's lock.
class CFontService final : public CFontHelper {
public:
    CFontService()
        : m_spFontMap(pango_cairo_font_map_new()),
          m_spContext(pango_font_map_create_context(m_spFontMap.get())),
          m_defaultFont(kDefaultDesc),
          m_listFont(kListDesc)
    {
        pango_cairo_context_set_resolution(m_spContext.get(), kResolutionDpi);
    }

    // Both standard fonts are members of the service: callers must not delete them or use them
    // after the service is gone.
    FontRef GetDefaultFont() override { return &m_defaultFont; }
    FontRef GetListFont() override { return &m_listFont; }
    FontDesc GetDefaultFontDesc() const override { return kDefaultDesc; }

    CVXFont* CreateScaledFont(int nSizePercent, int nWeightPercent, bool bItalic, bool bUnderline) override
    {
        FontDesc desc = kDefaultDesc;
        // The height stays negative as in the default: 150 percent gives -12 * 150 / 100 = -18.
        // For the weight, 175 percent gives 700.
        desc.m_nHeight = desc.m_nHeight * std::max(nSizePercent, 1) / 100;
        desc.m_nWeight = std::clamp(desc.m_nWeight * nWeightPercent / 100, 100, 1000);
        desc.m_bItalic = bItalic;
        desc.m_bUnderline = bUnderline;
        return new CFontObject(std::move(desc));
    }

    CVXFont* CreateFontFromDesc(const FontDesc& desc) override { return new CFontObject(desc); }

    std::u16string GetFamilyForFace(std::u16string_view strFace) override
    {
        // Loads the face at the default size and asks the loaded font for its family, so the
        // answer names the font really used, which may be a substitute for the face asked for.
        // Empty when no font could be loaded.
        std::lock_guard lock(m_mutex);
        FontDesc desc = kDefaultDesc;
        desc.m_strFace = strFace;
        CPangoFontDescriptionPtr spDescription = Describe(desc);
        CPangoFontPtr spFont(pango_context_load_font(m_spContext.get(), spDescription.get()));
        if (!spFont)
            return std::u16string();
        CPangoFontDescriptionPtr spLoaded(pango_font_describe(spFont.get()));
        const char* pszFamily = pango_font_description_get_family(spLoaded.get());
        return pszFamily ? std::u16string(Utf8ToText(pszFamily).View()) : std::u16string();
    }

    int GetAverageCharWidth(FontRef pFont) override
    {
        // Asked at every layout of an edit: measured once per font.
        const FontDesc desc = pFont ? pFont->GetDesc() : kDefaultDesc;
        {
            // The lock ends with this block because MeasureText takes the same mutex and would
            // deadlock. Two threads may therefore measure the same font at once, which only adds a
            // duplicate entry with the same key.
            std::lock_guard lock(m_mutex);
            for (const auto& [known, nWidth] : m_aAverageWidths) {
                if (known.m_strFace == desc.m_strFace && known.m_nHeight == desc.m_nHeight &&
                    known.m_nWeight == desc.m_nWeight && known.m_bItalic == desc.m_bItalic &&
                    known.m_bUnderline == desc.m_bUnderline)
                    return nWidth;
            }
        }
        // The width of the Latin alphabet, as the interface font's average is usually taken.
        const SIZE size = MeasureText(u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", pFont, kTextNoClip,
                                      kMeasureUnlimited);
        // Averages the 52 letters with rounding: a width of 340 gives 340 / 26 = 13, then (13 + 1)
        // / 2 = 7.
        const int nWidth = (size.cx / 26 + 1) / 2;
        std::lock_guard lock(m_mutex);
        m_aAverageWidths.emplace_back(desc, nWidth);
        return nWidth;
    }

    SIZE MeasureText(std::u16string_view strText, FontRef pFont, unsigned nFormat, int nMaxWidth) override
    {
        // A null font stands for the default one.
        const FontDesc desc = pFont ? pFont->GetDesc() : kDefaultDesc;
        const std::string strUtf8 = TextToUtf8(strText);
        std::lock_guard lock(m_mutex);
        CPangoLayoutPtr spLayout(pango_layout_new(m_spContext.get()));
        CPangoFontDescriptionPtr spDescription = Describe(desc);
        pango_layout_set_font_description(spLayout.get(), spDescription.get());
        pango_layout_set_text(spLayout.get(), strUtf8.data(), static_cast<int>(strUtf8.size()));
        // The upper bound keeps the width below kMeasureUnlimited once it is multiplied by
        // PANGO_SCALE. Without a usable limit the text breaks only at its own line ends.
        if (!(nFormat & kTextNoClip) && nMaxWidth > 0 && nMaxWidth < kMeasureUnlimited / PANGO_SCALE) {
            pango_layout_set_width(spLayout.get(), nMaxWidth * PANGO_SCALE);
            // Breaks between words, and inside a word only where it does not fit on a line by
            // itself.
            pango_layout_set_wrap(spLayout.get(), PANGO_WRAP_WORD_CHAR);
        }
        int nWidth = 0;
        int nHeight = 0;
        pango_layout_get_pixel_size(spLayout.get(), &nWidth, &nHeight);
        return SIZE{nWidth, nHeight};
    }

private:
    // Callers hold m_mutex. A height of 0 means the default size and a weight of 0 means 400.
    // Underline is not part of a Pango font description, so it does not influence the measurement.
    CPangoFontDescriptionPtr Describe(const FontDesc& desc) const
    {
        CPangoFontDescriptionPtr spDescription(pango_font_description_new());
        pango_font_description_set_family(spDescription.get(), MapFaceToFamily(desc.m_strFace).c_str());
        const int nPixels = desc.m_nHeight != 0 ? std::abs(desc.m_nHeight) : std::abs(kDefaultDesc.m_nHeight);
        // An absolute size counts in device pixels and is not scaled by the context's resolution:
        // a height of -12 becomes 12 * PANGO_SCALE.
        pango_font_description_set_absolute_size(spDescription.get(), nPixels * PANGO_SCALE);
        pango_font_description_set_weight(
            spDescription.get(),
            static_cast<PangoWeight>(desc.m_nWeight == 0 ? 400 : std::clamp(desc.m_nWeight, 100, 1000)));
        pango_font_description_set_style(spDescription.get(), desc.m_bItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        return spDescription;
    }

    std::mutex m_mutex;
    // Few fonts are in use: a short list.
    std::vector<std::pair<FontDesc, int>> m_aAverageWidths;
    // Must be declared before the context, which the constructor creates from it; members are
    // initialised in declaration order.
    CPangoFontMapPtr m_spFontMap;
    CPangoContextPtr m_spContext;
    CFontObject m_defaultFont;
    CFontObject m_listFont;
};

} // namespace

CFontHelper* NewFontService()
{
    return new CFontService;
}
