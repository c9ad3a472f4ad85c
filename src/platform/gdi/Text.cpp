/*
 * Implements GDI fonts and text output on pango, cairo and fontconfig. A font handle holds only a
 * LOGFONT until first use, when PrepareFont has BuildFont turn it into a CTextFont with a pixel
 * size and metrics, shared through a map of built fonts. Measuring and drawing go through a
 * CTextLock, which holds one pango engine for its thread and remembers its last layout. Fonts must
 * be prepared before a CTextLock is taken, because building one locks an engine too. Adding or
 * removing a font file holds every engine and raises a generation number, by which each engine
 * knows to reload.
 */
#include "platform/gdi/Text.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/Utf8.h"
#include "platform/gdi/CairoHandles.h"
#include "platform/gdi/CairoHelpers.h"
#include "platform/gdi/FontMap.h"
#include "platform/gdi/PangoHandles.h"
#include "platform/gdi/TextRender.h"

struct CTextFont::CImpl {
    // Holds family, weight, style and size. BuildFont changes it while the font is still its own;
    // once the font is shared, layouts only read it.
    CPangoFontDescriptionPtr m_spDescription{pango_font_description_new()};
};

CTextFont::CTextFont() : m_spImpl(std::make_unique<CImpl>())
{
}

// Defaulted here, where CImpl is complete: the unique_ptr could not delete it from the header.
CTextFont::~CTextFont() = default;

namespace {
// Declared ahead so that CTextLock::CImpl can point to an engine before the class is defined.
class CTextEngine;
} // namespace

// The engine a lock holds, and the last layout made on it with the three inputs that decide
// whether it can be used again.
struct CTextLock::CImpl {
    CTextEngine* m_pEngine = nullptr;
    CPangoLayoutPtr m_spLayout;
    // Only compared with the address of the font asked for, never dereferenced.
    const CTextFont* m_pLayoutFont = nullptr;
    // An own copy: the caller's view may be gone by the next call.
    std::u16string m_strLayoutText;
    int m_nLayoutTabWidth = 0;
};

namespace {

PangoFontDescription* Description(const CTextFont& font)
{
    return font.m_spImpl->m_spDescription.get();
}

// A pango font map and its two contexts (antialiased text and not), at 96 DPI with
// whole-pixel advances so that extents add up. Pango objects serve one thread at a time: an
// engine is used only under its lock.
class CTextEngine {
public:
    // Each engine creates a font map of its own instead of sharing pango's default one, so two
    // engines can lay out text at once without touching common pango objects.
    CTextEngine() : m_spFontMap(pango_cairo_font_map_new())
    {
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(m_spFontMap.get()), kScreenDpi);
        m_spSmooth.reset(NewContext(CAIRO_ANTIALIAS_GRAY));
        m_spSharp.reset(NewContext(CAIRO_ANTIALIAS_NONE));
    }

    std::mutex m_mutex;
    // The application fonts this engine's font map last saw (CTextEngines::m_nFontsGeneration).
    uint64_t m_nFontsGeneration = 0;

    // Antialiasing is a property of the context, not of the description, so a font's quality
    // setting takes effect by picking one of the two contexts.
    PangoContext* ContextLocked(const CTextFont& font) const
    {
        return font.m_bAntialias ? m_spSmooth.get() : m_spSharp.get();
    }
    // After fontconfig's application fonts changed.
    void FontsChangedLocked()
    {
        // The font map drops what it cached from the old configuration first; the contexts are
        // then marked changed, so that layouts made on them are computed again.
        pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(m_spFontMap.get()));
        pango_context_changed(m_spSmooth.get());
        pango_context_changed(m_spSharp.get());
    }

private:
    PangoContext* NewContext(cairo_antialias_t eAntialias) const
    {
        // Returns a new reference, which the constructor's smart pointers take over.
        PangoContext* pContext = pango_font_map_create_context(m_spFontMap.get());
        const CCairoFontOptionsPtr spOptions(cairo_font_options_create());
        cairo_font_options_set_antialias(spOptions.get(), eAntialias);
        // Hinted metrics and rounded glyph positions together give the whole-pixel advances;
        // without them the widths of two parts could differ from the width of the whole by a
        // rounding step.
        cairo_font_options_set_hint_metrics(spOptions.get(), CAIRO_HINT_METRICS_ON);
        cairo_font_options_set_hint_style(spOptions.get(), CAIRO_HINT_STYLE_SLIGHT);
        pango_cairo_context_set_font_options(pContext, spOptions.get());
        pango_cairo_context_set_resolution(pContext, kScreenDpi);
        pango_context_set_round_glyph_positions(pContext, TRUE);
        return pContext;
    }

    CPangoFontMapPtr m_spFontMap;
    CPangoContextPtr m_spSmooth;
    CPangoContextPtr m_spSharp;
};

// The process's engines: threads that lay out text at the same time (list rows painted on
// several threads) each take an engine of their own, made on first need, up to one per core
// and at most kMaxEngines; a thread goes back to the engine it used last, whose caches hold
// its fonts. Lock order: an engine, then m_mutex; the application fonts change with every
// engine held.
class CTextEngines {
public:
    // Locks and returns an engine for the calling thread.
    CTextEngine& Lock(std::unique_lock<std::mutex>& lock)
    {
        // One value per thread, written by Ready through a reference.
        thread_local size_t s_nLast = 0;
        // Pairs with the release store in Make: a thread that sees a count also sees the finished
        // engines in the slots below it.
        const size_t nCount = m_nCount.load(std::memory_order_acquire);
        for (size_t i = 0; i < nCount; ++i) {
            // Starts at the engine used last and wraps around: with 4 engines and s_nLast 2 the
            // order is 2, 3, 0, 1. With no engine yet the loop is skipped and Make creates the
            // first.
            const size_t nEngine = (s_nLast + i) % nCount;
            // Trying without waiting lets a busy engine be passed over for a free one.
            lock = std::unique_lock(m_aspEngines[nEngine]->m_mutex, std::try_to_lock);
            if (lock.owns_lock())
                return Ready(nEngine, s_nLast);
        }
        const size_t nMade = Make();
        // Waits if need be: Make may have picked a busy engine, and another thread can take a new
        // one as soon as the count shows it.
        lock = std::unique_lock(m_aspEngines[nMade]->m_mutex);
        return Ready(nMade, s_nLast);
    }

    // Runs a change to fontconfig's application fonts with no engine in use. When it says it
    // changed them, every engine reloads its fonts at its next use, and fonts built before are
    // built again.
    bool ChangeFonts(const std::function<bool()>& change)
    {
        // Taken first, so that no engine can be added while the existing ones are being locked.
        // The caller must hold no engine itself, or it would wait for its own lock.
        std::lock_guard made(m_makeMutex);
        std::vector<std::unique_lock<std::mutex>> aLocks;
        for (size_t i = 0; i < m_nCount.load(std::memory_order_relaxed); ++i)
            aLocks.emplace_back(m_aspEngines[i]->m_mutex);
        std::lock_guard lock(m_mutex);
        // Runs with all locks held, so the change may touch fontconfig and g_mapFontFiles freely.
        // On false the generation and the built fonts stay as they are.
        if (!change())
            return false;
        // Engines are not reloaded here: Ready compares this number with the engine's own at the
        // next Lock.
        ++m_nFontsGeneration;
        // Only the map's references go; a font still held elsewhere lives on.
        m_mapBuilt.clear();
        return true;
    }

    // Fonts built before, by their LOGFONT: a caption or a dialog makes its font anew for each
    // paint or window, and building one lays out text several times.
    std::shared_ptr<CTextFont> FindBuilt(const std::string& strKey)
    {
        // A miss does not reserve the key, so two threads may build the same font at the same
        // time.
        std::lock_guard lock(m_mutex);
        const auto it = m_mapBuilt.find(strKey);
        return it == m_mapBuilt.end() ? nullptr : it->second;
    }
    void KeepBuilt(const std::string& strKey, std::shared_ptr<CTextFont> spFont)
    {
        // Bounded for a program that makes ever new sizes.
        constexpr size_t kMaxBuilt = 256;
        std::lock_guard lock(m_mutex);
        // The whole map is emptied when 256 fonts are in it, so the next one starts it again with
        // a single entry. Fonts in use survive through their other owners.
        if (m_mapBuilt.size() >= kMaxBuilt)
            m_mapBuilt.clear();
        // When two threads built the same font, the later one replaces the earlier in the map;
        // both remain valid for their holders.
        m_mapBuilt[strKey] = std::move(spFont);
    }

private:
    static constexpr size_t kMaxEngines = 8;

    // Called with the engine's mutex held, which is what allows reading the shared generation.
    // Brings the engine up to date before anyone lays out text on it and records it as the
    // thread's last.
    CTextEngine& Ready(size_t nEngine, size_t& nLast)
    {
        nLast = nEngine;
        CTextEngine& engine = *m_aspEngines[nEngine];
        if (engine.m_nFontsGeneration != m_nFontsGeneration) {
            engine.FontsChangedLocked();
            engine.m_nFontsGeneration = m_nFontsGeneration;
        }
        return engine;
    }

    // Makes an engine while there is room, else picks the one to wait for; its index.
    size_t Make()
    {
        std::lock_guard made(m_makeMutex);
        // Read again under the mutex: other threads may have added engines since Lock looked.
        const size_t nCount = m_nCount.load(std::memory_order_relaxed);
        // hardware_concurrency may return 0 when the number is unknown, hence at least 1. With 4
        // cores the limit is 4, with 16 it is 8.
        const size_t nLimit = std::min(kMaxEngines, size_t(std::max(1u, std::thread::hardware_concurrency())));
        // Spreads waiting threads in turn: with 4 engines they get 0, 1, 2, 3, 0. The count cannot
        // be 0 here, since the limit is at least 1.
        if (nCount >= nLimit)
            return m_nWaits++ % nCount;
        m_aspEngines[nCount] = std::make_unique<CTextEngine>();
        // A new font map starts from the current fonts, so it takes the current generation and
        // skips a reload.
        m_aspEngines[nCount]->m_nFontsGeneration = m_nFontsGeneration;
        // Comes last: once the count is raised, other threads use the slot without holding
        // m_makeMutex.
        m_nCount.store(nCount + 1, std::memory_order_release);
        return nCount;
    }

    // Engines are only ever added: a slot below the count stays valid.
    std::array<std::unique_ptr<CTextEngine>, kMaxEngines> m_aspEngines;
    // The number of filled slots, which only grows and is stored under m_makeMutex.
    std::atomic<size_t> m_nCount{0};
    std::mutex m_makeMutex;
    // Guarded by m_makeMutex.
    size_t m_nWaits = 0;
    // Changed only with m_makeMutex and every engine held: holding either is enough to read it.
    uint64_t m_nFontsGeneration = 0;
    // Guards m_mapBuilt.
    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<CTextFont>> m_mapBuilt;
};

CTextEngines& Engines()
{
    // Built on the first call, which C++ makes thread-safe, so the order of static initialisation
    // does not matter.
    static CTextEngines s_engines;
    return s_engines;
}

CPangoLayoutPtr NewLayoutLocked(CTextEngine& engine, const CTextFont& font, std::u16string_view strText, int nTabWidth)
{
    CPangoLayoutPtr spLayout(pango_layout_new(engine.ContextLocked(font)));
    pango_layout_set_font_description(spLayout.get(), Description(font));
    pango_layout_set_single_paragraph_mode(spLayout.get(), TRUE);
    if (nTabWidth > 0) {
        // Stops past the last two repeat their spacing.
        CPangoTabArrayPtr spTabs(pango_tab_array_new(2, TRUE));
        // The TRUE above makes positions pixels instead of pango units: a width of 48 gives stops
        // at 48 and 96, then 144 and so on.
        pango_tab_array_set_tab(spTabs.get(), 0, PANGO_TAB_LEFT, nTabWidth);
        pango_tab_array_set_tab(spTabs.get(), 1, PANGO_TAB_LEFT, 2 * nTabWidth);
        pango_layout_set_tabs(spLayout.get(), spTabs.get());
    }
    // Pango reads standard UTF-8: a character beyond the BMP is one character there (CharUnits).
    const std::string strUtf8 = ToStandardUtf8(strText);
    pango_layout_set_text(spLayout.get(), strUtf8.data(), static_cast<int>(strUtf8.size()));
    return spLayout;
}

// Takes the logical rectangle, not the ink: it counts advances, so trailing spaces have width and
// overhanging strokes do not.
int LogicalWidthLocked(PangoLayout* pLayout)
{
    PangoRectangle rcLogical{};
    pango_layout_get_pixel_extents(pLayout, nullptr, &rcLogical);
    return rcLogical.width;
}

// Ascent and cell height of the description, in pixels.
std::pair<int, int> CellLocked(CTextEngine& engine, const CTextFont& font)
{
    // The logical height comes from the font's ascent and descent, not from the shape of the
    // letter.
    CPangoLayoutPtr spLayout = NewLayoutLocked(engine, font, u"x", 0);
    PangoRectangle rcLogical{};
    pango_layout_get_pixel_extents(spLayout.get(), nullptr, &rcLogical);
    // The baseline is measured from the top of the layout in pango units, so rounded to pixels it
    // is the ascent.
    return {PANGO_PIXELS(pango_layout_get_baseline(spLayout.get())), rcLogical.height};
}

void SetEmPixels(CTextFont& font, int nPixels)
{
    // An absolute size is in device pixels and is not scaled by the resolution: 13 pixels become
    // 13 * 1024 = 13312. Sizes below 1 are raised to 1.
    pango_font_description_set_absolute_size(Description(font), std::max(nPixels, 1) * PANGO_SCALE);
}

// Stands in for a height of 0. If the stock font is missing or has height 0 itself, the result is
// an em of 11 pixels.
LONG DefaultFontHeight()
{
    auto spStock = CGdiObjectTable::FindAs<VXGdiFont>(GetStockObject(DEFAULT_GUI_FONT), EGdiKind::Font);
    return spStock && spStock->m_lf.lfHeight != 0 ? spStock->m_lf.lfHeight : -11;
}

// A positive height asks for the cell (ascent + descent): the largest em size whose cell fits.
int EmPixelsForCellLocked(CTextEngine& engine, CTextFont& font, int nCell)
{
    // A large reference makes the rounding of the measured cell to whole pixels negligible in the
    // ratio.
    constexpr int kReference = 1000;
    SetEmPixels(font, kReference);
    const int nReferenceCell = std::max(CellLocked(engine, font).second, 1);
    // If the cell is 1164 at em 1000, a request for 20 gives 20 * 1000 / 1164 = 17.18, so the
    // search starts at 17.
    int nEm = std::max(1, static_cast<int>(std::lround(static_cast<double>(nCell) * kReference / nReferenceCell)));
    // Rounding and hinting can still make the cell too tall, so the em shrinks by a pixel until it
    // fits or reaches 1. The description is left at the size returned.
    for (SetEmPixels(font, nEm); nEm > 1 && CellLocked(engine, font).second > nCell; SetEmPixels(font, --nEm)) {
    }
    return nEm;
}

// Needs the description at its final size and the engine locked. Measured values come from pango;
// style, weight and character set repeat what the LOGFONT asked for.
void FillMetricsLocked(CTextEngine& engine, CTextFont& font, const LOGFONTW& lf, int nEm)
{
    TEXTMETRICW& tm = font.m_tm;
    const auto [nAscent, nHeight] = CellLocked(engine, font);
    tm.tmAscent = nAscent;
    tm.tmHeight = nHeight;
    // Derived by subtraction, so ascent and descent add up to the height exactly despite rounding.
    tm.tmDescent = nHeight - nAscent;
    // The part of the cell beyond the em: a cell of 20 for an em of 17 leaves 3.
    tm.tmInternalLeading = std::max(nHeight - nEm, 0);

    PangoContext* pContext = engine.ContextLocked(font);
    CPangoFontMetricsPtr spMetrics(pango_context_get_metrics(pContext, Description(font), nullptr));
    tm.tmExternalLeading = std::max(PANGO_PIXELS(pango_font_metrics_get_height(spMetrics.get())) - nHeight, 0);
    tm.tmAveCharWidth = std::max(PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(spMetrics.get())), 1);
    // Pango gives the position as a height above the baseline, negative for a line below it. The
    // sign is turned to make a distance downwards, at least 1 pixel.
    font.m_nUnderlineOffset = std::max(PANGO_PIXELS(-pango_font_metrics_get_underline_position(spMetrics.get())), 1);
    font.m_nUnderlineThickness = std::max(PANGO_PIXELS(pango_font_metrics_get_underline_thickness(spMetrics.get())), 1);

    // Pango gives no maximum advance: the widest of the usual widest glyphs stands in.
    auto width = [&](std::u16string_view str) {
        return LogicalWidthLocked(NewLayoutLocked(engine, font, str, 0).get());
    };
    tm.tmMaxCharWidth = tm.tmAveCharWidth;
    for (std::u16string_view str : {u"W", u"M", u"@", u"m"})
        tm.tmMaxCharWidth = std::max<LONG>(tm.tmMaxCharWidth, width(str));
    // The narrowest and widest usual letters having the same width is taken as the sign of a fixed
    // pitch.
    const bool bFixedPitch = width(u"i") == width(u"W");

    tm.tmWeight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = kScreenDpi;
    tm.tmDigitizedAspectY = kScreenDpi;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = lf.lfItalic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    // As on Windows, the "fixed pitch" bit set means a variable pitch.
    tm.tmPitchAndFamily = static_cast<BYTE>(TMPF_TRUETYPE | TMPF_VECTOR | (bFixedPitch ? 0 : TMPF_FIXED_PITCH) |
                                            (lf.lfPitchAndFamily & 0xF0));
    tm.tmCharSet = lf.lfCharSet;
}

// Everything of the LOGFONT but what follows the face name's end.
std::string BuiltFontKey(const LOGFONTW& lf)
{
    // The search is bounded by the array, so a name without a terminator counts in full. Leaving
    // out what follows the terminator keeps stale characters there from giving equal fonts
    // different keys.
    const size_t nFace = static_cast<size_t>(std::find(lf.lfFaceName, lf.lfFaceName + LF_FACESIZE, u'\0') -
                                             lf.lfFaceName);
    // Built with an explicit length because the raw bytes contain zeros. Fields that BuildFont
    // does not use, such as lfWidth, still make separate keys.
    std::string strKey(reinterpret_cast<const char*>(&lf), offsetof(LOGFONTW, lfFaceName));
    strKey.append(reinterpret_cast<const char*>(lf.lfFaceName), nFace * sizeof(char16_t));
    return strKey;
}

// Returns a shared font for equal LOGFONTs. Family, weight and style go into the description
// first, because the cell height that decides the em size depends on them.
std::shared_ptr<CTextFont> BuildFont(const LOGFONTW& lf)
{
    const std::string strKey = BuiltFontKey(lf);
    if (std::shared_ptr<CTextFont> spBuilt = Engines().FindBuilt(strKey))
        return spBuilt;
    auto spFont = std::make_shared<CTextFont>();
    PangoFontDescription* pDescription = Description(*spFont);
    const std::u16string_view strFace(lf.lfFaceName,
                                      std::find(lf.lfFaceName, lf.lfFaceName + LF_FACESIZE, u'\0') - lf.lfFaceName);
    pango_font_description_set_family(pDescription, MapFaceToFamily(strFace).c_str());
    // 0 means no preference and becomes normal; other weights are brought into 100 to 1000, so 50
    // becomes 100.
    const LONG nWeight = lf.lfWeight == 0 ? FW_NORMAL : std::clamp<LONG>(lf.lfWeight, 100, 1000);
    pango_font_description_set_weight(pDescription, static_cast<PangoWeight>(nWeight));
    pango_font_description_set_style(pDescription, lf.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    spFont->m_bAntialias = lf.lfQuality != NONANTIALIASED_QUALITY;
    spFont->m_bUnderline = lf.lfUnderline != 0;
    spFont->m_bStrikeOut = lf.lfStrikeOut != 0;

    const LONG nHeight = lf.lfHeight == 0 ? DefaultFontHeight() : lf.lfHeight;
    std::unique_lock<std::mutex> lock;
    // Held until the function returns, so size search, metrics and storing all see the same set of
    // application fonts.
    CTextEngine& engine = Engines().Lock(lock);
    // The magnitude is clamped so a wild height cannot ask pango for a huge font.
    constexpr LONG kMaxPixels = 2000;
    // A negative height is the em itself: -13 gives 13 and -5000 gives 2000. A positive one gives
    // 0 here and is resolved from the cell below.
    int nEm = static_cast<int>(std::min<LONG>(nHeight < 0 ? -static_cast<int64_t>(nHeight) : 0, kMaxPixels));
    if (nHeight > 0)
        nEm = EmPixelsForCellLocked(engine, *spFont, static_cast<int>(std::min(nHeight, kMaxPixels)));
    SetEmPixels(*spFont, nEm);
    FillMetricsLocked(engine, *spFont, lf, std::max(nEm, 1));
    // Stored while the engine is still held: ChangeFonts needs every engine, so it cannot empty
    // the map between measuring and storing and then be left with a font measured on the old set.
    // This also follows the order engine, then m_mutex.
    Engines().KeepBuilt(strKey, spFont);
    return spFont;
}

// Stores the description only; pango is not touched until PrepareFont is called for the font.
HFONT InsertFont(const LOGFONTW& lf)
{
    auto spFont = std::make_shared<VXGdiFont>();
    spFont->m_lf = lf;
    // The caller's array may be full to the last character. GetTextFaceW counts on the terminator
    // set here.
    spFont->m_lf.lfFaceName[LF_FACESIZE - 1] = u'\0';
    return static_cast<HFONT>(CGdiObjectTable::Insert(std::move(spFont)));
}

// The count must not be negative, which callers check first. A null pointer is fine with a count
// of 0.
std::u16string_view TextView(LPCWSTR pszText, int nCount)
{
    return std::u16string_view(pszText, static_cast<size_t>(nCount));
}

// The application font files and how many times each was added.
std::map<std::string, int> g_mapFontFiles;

// Returns an empty string for a null or empty name and for anything but an existing regular file.
// The path keeps the caller's spelling, so adding and removing must name a file the same way to
// match in g_mapFontFiles.
std::string FontFilePath(LPCWSTR pszFileName)
{
    if (!pszFileName || !*pszFileName)
        return std::string();
    std::string strPath = TextToUtf8(std::u16string_view(pszFileName));
    struct stat info {};
    if (stat(strPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::string();
    return strPath;
}

int ApplicationFontCount(FcConfig* pConfig)
{
    // Fontconfig returns null when there is no application font set, which counts as 0.
    FcFontSet* pSet = FcConfigGetFonts(pConfig, FcSetApplication);
    return pSet ? pSet->nfont : 0;
}

} // namespace

// ---- Shared parts

std::shared_ptr<const CTextFont> PrepareFont(VXGdiFont& font)
{
    // Held through the build, so threads sharing the font wait for one result instead of each
    // building it. The order is this mutex, then an engine.
    std::lock_guard lock(font.m_cacheMutex);
    if (!font.m_spCache)
        font.m_spCache = BuildFont(font.m_lf);
    return std::static_pointer_cast<const CTextFont>(font.m_spCache);
}

// Building the default font creates an engine and makes pango load fonts. The result can be
// dropped because the stock font object keeps it in its cache.
void PrepareTextEngine()
{
    (void)DefaultTextFont();
}

std::shared_ptr<const CTextFont> DefaultTextFont()
{
    auto spStock = CGdiObjectTable::FindAs<VXGdiFont>(GetStockObject(DEFAULT_GUI_FONT), EGdiKind::Font);
    return spStock ? PrepareFont(*spStock) : nullptr;
}

// Falls back to the default GUI font when none is selected; null only if that stock font cannot be
// found.
std::shared_ptr<const CTextFont> DcTextFont(const CDeviceContext& dc)
{
    return dc.m_state.spFont ? PrepareFont(*dc.m_state.spFont) : DefaultTextFont();
}

// Waits when all engines are busy, and keeps its engine until destroyed. A thread must not make a
// second one, or prepare a font, while it holds this one.
CTextLock::CTextLock() : m_spImpl(std::make_unique<CImpl>())
{
    m_spImpl->m_pEngine = &Engines().Lock(m_lock);
}

CTextLock::~CTextLock() = default;

// The returned layout belongs to this object and is valid until a call with another font, text or
// tab width replaces it. Measuring a run and then drawing it therefore needs one layout.
PangoLayout* CTextLock::LayoutLocked(const CTextFont& font, std::u16string_view strText, int nTabWidth)
{
    CImpl& last = *m_spImpl;
    if (last.m_spLayout && last.m_pLayoutFont == &font && last.m_nLayoutTabWidth == nTabWidth &&
        last.m_strLayoutText == strText)
        return last.m_spLayout.get();
    last.m_spLayout = NewLayoutLocked(*last.m_pEngine, font, strText, nTabWidth);
    last.m_pLayoutFont = &font;
    last.m_nLayoutTabWidth = nTabWidth;
    last.m_strLayoutText = strText;
    return last.m_spLayout.get();
}

int CTextLock::Measure(const CTextFont& font, std::u16string_view strText, int nTabWidth)
{
    if (strText.empty())
        return 0;
    return LogicalWidthLocked(LayoutLocked(font, strText, nTabWidth));
}

// Gives one entry per UTF-16 unit, the right edge of its character from the start of the run. For
// a 7 pixel letter followed by a 16 pixel surrogate pair the result is 7, 23, 23.
std::vector<int> CTextLock::CharEnds(const CTextFont& font, std::u16string_view strText, int nTabWidth)
{
    std::vector<int> anEnds(strText.size(), 0);
    if (strText.empty())
        return anEnds;
    PangoLayout* pLayout = LayoutLocked(font, strText, nTabWidth);
    const CPangoLayoutIterPtr spIter(pango_layout_get_iter(pLayout));
    size_t i = 0;
    do {
        PangoRectangle rcChar{};
        pango_layout_iter_get_char_extents(spIter.get(), &rcChar);
        // Pango units are 1/1024 px: the far end of a long line passes INT_MAX before the pixels do.
        const int nEnd = static_cast<int>((static_cast<int64_t>(rcChar.x) + rcChar.width + 512) >> 10);
        // Pango steps by character while the array counts UTF-16 units, so both halves of a pair
        // get the same end.
        for (size_t n = CharUnits(strText, i); n > 0; --n)
            anEnds[i++] = nEnd;
    } while (i < strText.size() && pango_layout_iter_next_char(spIter.get()));
    // Anything pango did not report (unlikely) ends where the run ends.
    const int nWidth = LogicalWidthLocked(pLayout);
    for (; i < strText.size(); ++i)
        anEnds[i] = nWidth;
    return anEnds;
}

void CTextLock::Draw(cairo_t* pCairo, const CTextFont& font, int x, int yTop, std::u16string_view strText, COLORREF cr,
                     int nTabWidth)
{
    if (strText.empty())
        return;
    PangoLayout* pLayout = LayoutLocked(font, strText, nTabWidth);
    // The layout may come from an earlier call that already added the lines. Since LayoutLocked
    // matches on the font, attributes found there are the right ones.
    if ((font.m_bUnderline || font.m_bStrikeOut) && !pango_layout_get_attributes(pLayout)) {
        CPangoAttrListPtr spAttributes(pango_attr_list_new());
        if (font.m_bUnderline)
            pango_attr_list_insert(spAttributes.get(), pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (font.m_bStrikeOut)
            pango_attr_list_insert(spAttributes.get(), pango_attr_strikethrough_new(TRUE));
        pango_layout_set_attributes(pLayout, spAttributes.get());
    }
    const CCairoSaveScope save(pCairo);
    SetSourceColor(pCairo, cr);
    // Pango draws a layout line from its baseline, not its top: yTop 10 with an ascent of 15
    // starts at 25.
    cairo_move_to(pCairo, x, yTop + font.m_tm.tmAscent);
    pango_cairo_show_layout_line(pCairo, pango_layout_get_line_readonly(pLayout, 0));
}

void FillTextBox(cairo_t* pCairo, int x, int y, int nWidth, int nHeight, COLORREF cr)
{
    // Cairo would also fill a rectangle of negative size, and a width summed from negative
    // advances can be one.
    if (nWidth <= 0 || nHeight <= 0)
        return;
    const CCairoSaveScope save(pCairo);
    SetSourceColor(pCairo, cr);
    cairo_rectangle(pCairo, x, y, nWidth, nHeight);
    cairo_fill(pCairo);
}

// ---- Fonts

HFONT CreateFontIndirectW(const LOGFONTW* pLogFont)
{
    return pLogFont ? InsertFont(*pLogFont) : nullptr;
}

HFONT CreateFontW(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD nCharSet, DWORD nOutPrecision, DWORD nClipPrecision,
                  DWORD nQuality, DWORD nPitchAndFamily, LPCWSTR pszFaceName)
{
    LOGFONTW lf{};
    lf.lfHeight = nHeight;
    lf.lfWidth = nWidth;
    lf.lfEscapement = nEscapement;
    lf.lfOrientation = nOrientation;
    lf.lfWeight = nWeight;
    lf.lfItalic = static_cast<BYTE>(bItalic);
    lf.lfUnderline = static_cast<BYTE>(bUnderline);
    lf.lfStrikeOut = static_cast<BYTE>(bStrikeOut);
    lf.lfCharSet = static_cast<BYTE>(nCharSet);
    lf.lfOutPrecision = static_cast<BYTE>(nOutPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(nClipPrecision);
    lf.lfQuality = static_cast<BYTE>(nQuality);
    lf.lfPitchAndFamily = static_cast<BYTE>(nPitchAndFamily);
    // Stops one short of the array, so a long name is cut and the last element keeps its zero from
    // the initialiser. A null name leaves the face empty.
    for (int i = 0; pszFaceName && i < LF_FACESIZE - 1 && pszFaceName[i]; ++i)
        lf.lfFaceName[i] = pszFaceName[i];
    return InsertFont(lf);
}

int AddFontResourceExW(LPCWSTR pszFileName, DWORD, LPVOID)
{
    const std::string strPath = FontFilePath(pszFileName);
    if (strPath.empty())
        return 0;
    int nAdded = 0;
    const bool bChanged = Engines().ChangeFonts([&] {
        FcConfig* pConfig = FcConfigGetCurrent();
        const int nBefore = ApplicationFontCount(pConfig);
        if (!FcConfigAppFontAddFile(pConfig, reinterpret_cast<const FcChar8*>(strPath.c_str())))
            return false;
        // Counts fonts, not files: a collection with three faces gives 3. A file that adds none is
        // reported as no change, so nothing is reloaded.
        nAdded = ApplicationFontCount(pConfig) - nBefore;
        if (nAdded <= 0)
            return false;
        // The map is used only inside ChangeFonts callbacks, whose locks guard it.
        ++g_mapFontFiles[strPath];
        return true;
    });
    if (!bChanged)
        return 0;
    // Runs after ChangeFonts has released its locks, and only when the set of fonts really
    // changed.
    RefreshInstalledFamilies();
    return nAdded;
}

BOOL RemoveFontResourceExW(LPCWSTR pszFileName, DWORD, LPVOID)
{
    const std::string strPath = FontFilePath(pszFileName);
    const bool bChanged = Engines().ChangeFonts([&] {
        const auto it = g_mapFontFiles.find(strPath);
        // A file that was never added, or already removed as often as added, changes nothing and
        // gives FALSE.
        if (strPath.empty() || it == g_mapFontFiles.end())
            return false;
        // A file added twice stays available after the first removal and goes with the second.
        if (--it->second == 0)
            g_mapFontFiles.erase(it);
        // Fontconfig removes application fonts only all at once: add back the others.
        FcConfig* pConfig = FcConfigGetCurrent();
        FcConfigAppFontClear(pConfig);
        // Each remaining file goes back once, however high its count; the counts stay in the map.
        for (const auto& [strFile, nCount] : g_mapFontFiles)
            FcConfigAppFontAddFile(pConfig, reinterpret_cast<const FcChar8*>(strFile.c_str()));
        return true;
    });
    if (!bChanged)
        return FALSE;
    RefreshInstalledFamilies();
    return TRUE;
}

// ---- Metrics and measuring

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* pMetrics)
{
    auto spDc = CDeviceContext::Find(hdc);
    if (!spDc || !pMetrics)
        return FALSE;
    // The metrics were computed when the font was built, so a font already prepared needs no
    // engine here.
    auto spFont = DcTextFont(*spDc);
    if (!spFont)
        return FALSE;
    *pMetrics = spFont->m_tm;
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR pszText, int nCount, SIZE* pSize)
{
    // With no fit and no ends asked for, the per-character pass is skipped.
    return GetTextExtentExPointW(hdc, pszText, nCount, 0, nullptr, nullptr, pSize);
}

BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR pszText, int nCount, int nMaxExtent, int* pnFit, int* pnDx, SIZE* pSize)
{
    auto spDc = CDeviceContext::Find(hdc);
    if (!spDc || !pSize || nCount < 0 || (nCount > 0 && !pszText))
        return FALSE;
    auto spFont = DcTextFont(*spDc);
    if (!spFont)
        return FALSE;
    const std::u16string_view strText = TextView(pszText, nCount);
    // Taken after DcTextFont, which may have to build the font on an engine of its own.
    CTextLock lock;
    if (pnFit || pnDx) {
        const std::vector<int> anEnds = lock.CharEnds(*spFont, strText);
        if (pnDx)
            std::copy(anEnds.begin(), anEnds.end(), pnDx);
        // Counts the ends not beyond the limit: with ends 7, 14, 21 a limit of 14 fits 2
        // characters and 13 fits 1. Both halves of a surrogate pair count.
        if (pnFit)
            *pnFit = static_cast<int>(std::upper_bound(anEnds.begin(), anEnds.end(), nMaxExtent) - anEnds.begin());
    }
    *pSize = SIZE{lock.Measure(*spFont, strText), spFont->m_tm.tmHeight};
    return TRUE;
}

int GetTextFaceW(HDC hdc, int nCount, LPWSTR pszFace)
{
    auto spDc = CDeviceContext::Find(hdc);
    if (!spDc)
        return 0;
    auto spFont = spDc->m_state.spFont
                      ? spDc->m_state.spFont
                      : CGdiObjectTable::FindAs<VXGdiFont>(GetStockObject(DEFAULT_GUI_FONT), EGdiKind::Font);
    if (!spFont)
        return 0;
    // The name asked for in the LOGFONT, not the family it was mapped to.
    const WCHAR* pszName = spFont->m_lf.lfFaceName;
    const int nLength = static_cast<int>(std::find(pszName, pszName + LF_FACESIZE - 1, u'\0') - pszName);
    // "Arial" needs 6, the terminator included.
    if (!pszFace)
        return nLength + 1;
    if (nCount <= 0)
        return 0;
    // Leaves room for the terminator: a buffer of 4 receives "Ari" and a zero, and the result is
    // 4.
    const int nCopied = std::min(nLength, nCount - 1);
    std::copy_n(pszName, nCopied, pszFace);
    pszFace[nCopied] = u'\0';
    return nCopied + 1;
}

// ---- Drawing

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR pszText, int nCount)
{
    // Checked before the cast below, which would turn a negative count into a huge unsigned one.
    if (nCount < 0)
        return FALSE;
    return ExtTextOutW(hdc, x, y, 0, nullptr, pszText, static_cast<UINT>(nCount), nullptr);
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT nOptions, const RECT* pRect, LPCWSTR pszText, UINT nCount, const INT* pnDx)
{
    auto spDc = CDeviceContext::Find(hdc);
    constexpr UINT kMaxCount = 1u << 24;
    // The bound keeps the later cast to int in range. The rectangle is required only when an
    // option uses it.
    if (!spDc || nCount > kMaxCount || (nCount > 0 && !pszText) || ((nOptions & (ETO_OPAQUE | ETO_CLIPPED)) && !pRect))
        return FALSE;
    auto spFont = DcTextFont(*spDc);
    if (!spFont)
        return FALSE;
    SDcState& state = spDc->m_state;
    const std::u16string_view strText = TextView(pszText, static_cast<int>(nCount));
    const TEXTMETRICW& tm = spFont->m_tm;
    const UINT nAlign = state.nTextAlign;
    // The caller's x and y are ignored in this mode in favour of the DC's current position.
    if (nAlign & TA_UPDATECP) {
        x = state.ptCurrent.x;
        y = state.ptCurrent.y;
    }

    // Comes before the text lock, following the lock order set in the header; the font was
    // prepared above, before either.
    CDcDrawScope scope(hdc);
    CTextLock lock;
    int nWidth = 0;
    if (pnDx) {
        // Summed in 64 bits, since many large advances can pass the range of int, then clamped.
        int64_t nSum = 0;
        for (UINT i = 0; i < nCount; ++i)
            nSum += pnDx[i];
        nWidth = static_cast<int>(std::clamp<int64_t>(nSum, INT32_MIN, INT32_MAX));
    } else {
        nWidth = lock.Measure(*spFont, strText);
    }
    int xLeft = x;
    // TA_CENTER contains the bit of TA_RIGHT, so it is compared whole and tested first. A run of
    // 50 at x 100 starts at 75 when centred and at 50 when right-aligned.
    if ((nAlign & TA_CENTER) == TA_CENTER)
        xLeft = x - nWidth / 2;
    else if (nAlign & TA_RIGHT)
        xLeft = x - nWidth;
    int yTop = y;
    // TA_BASELINE contains the bit of TA_BOTTOM in the same way. With y 100, ascent 15 and height
    // 20 the top is 85 for the baseline and 80 for the bottom.
    if ((nAlign & TA_BASELINE) == TA_BASELINE)
        yTop = y - tm.tmAscent;
    else if (nAlign & TA_BOTTOM)
        yTop = y - tm.tmHeight;
    // Left-aligned text moves the position right by the width, right-aligned text moves it left,
    // and centred text leaves it.
    if (nAlign & TA_UPDATECP) {
        if ((nAlign & TA_CENTER) == TA_LEFT)
            state.ptCurrent.x = x + nWidth;
        else if ((nAlign & TA_CENTER) == TA_RIGHT)
            state.ptCurrent.x = x - nWidth;
    }
    // With nothing to draw on the call still succeeds, and the current position has already moved.
    if (!scope.IsValid())
        return TRUE;

    cairo_t* pCairo = scope.Cairo();
    if (nOptions & ETO_OPAQUE)
        FillTextBox(pCairo, pRect->left, pRect->top, pRect->right - pRect->left, pRect->bottom - pRect->top,
                    state.crBk);
    const CCairoSaveScope save(pCairo);
    if (nOptions & ETO_CLIPPED) {
        cairo_rectangle(pCairo, pRect->left, pRect->top, pRect->right - pRect->left, pRect->bottom - pRect->top);
        cairo_clip(pCairo);
    }
    // Separate from ETO_OPAQUE: this box is the size of the run and is cut by the clip, while the
    // rectangle above was filled before clipping.
    if (state.nBkMode == OPAQUE)
        FillTextBox(pCairo, xLeft, yTop, nWidth, tm.tmHeight, state.crBk);
    if (!pnDx) {
        lock.Draw(pCairo, *spFont, xLeft, yTop, strText, state.crText);
    } else {
        // Each character at its own advance (a surrogate pair spans both entries).
        int64_t xChar = xLeft;
        // With advances 8, 16, 0 for a letter and a surrogate pair, the letter is drawn at xLeft,
        // the pair at xLeft + 8, and the run ends at xLeft + 24. Each character gets its own
        // layout, so there is no kerning between them.
        for (size_t i = 0; i < strText.size();) {
            const size_t nUnits = CharUnits(strText, i);
            const int xDraw = static_cast<int>(std::clamp<int64_t>(xChar, INT32_MIN, INT32_MAX));
            lock.Draw(pCairo, *spFont, xDraw, yTop, strText.substr(i, nUnits), state.crText);
            for (size_t n = 0; n < nUnits; ++n)
                xChar += pnDx[i + n];
            i += nUnits;
        }
    }
    return TRUE;
}
