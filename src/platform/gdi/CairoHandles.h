#pragma once
// Owners of cairo objects, and a scope that saves a context's state and restores it. For the
// .cpp files that draw with cairo only: this header pulls in <cairo.h>.

#include <cairo.h>

#include <memory>

struct CCairoDestroy {
    void operator()(cairo_t* p) const { cairo_destroy(p); }
};
using CCairoPtr = std::unique_ptr<cairo_t, CCairoDestroy>;

struct CCairoSurfaceDestroy {
    void operator()(cairo_surface_t* p) const { cairo_surface_destroy(p); }
};
using CCairoSurfacePtr = std::unique_ptr<cairo_surface_t, CCairoSurfaceDestroy>;

struct CCairoPatternDestroy {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using CCairoPatternPtr = std::unique_ptr<cairo_pattern_t, CCairoPatternDestroy>;

struct CCairoFontOptionsDestroy {
    void operator()(cairo_font_options_t* p) const { cairo_font_options_destroy(p); }
};
using CCairoFontOptionsPtr = std::unique_ptr<cairo_font_options_t, CCairoFontOptionsDestroy>;

// cairo_save on construction, cairo_restore when the scope ends, on every path out of it.
// The context must outlive the scope.
class CCairoSaveScope {
public:
    explicit CCairoSaveScope(cairo_t* pCairo) : m_pCairo(pCairo) { cairo_save(m_pCairo); }
    ~CCairoSaveScope() { cairo_restore(m_pCairo); }
    CCairoSaveScope(const CCairoSaveScope&) = delete;
    CCairoSaveScope& operator=(const CCairoSaveScope&) = delete;

private:
    cairo_t* m_pCairo;
};
