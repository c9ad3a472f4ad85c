/*
 * Gives pango objects owning smart pointers, so their release needs no explicit call on any exit
 * path. GObject types go through CGObjectPtr; the others use a unique_ptr with a stateless deleter
 * that calls pango's matching release function and is skipped for null.
 */
#pragma once
// Owners of pango objects. For .cpp files only: this header pulls in <pango/pango.h>.

#include <pango/pango.h>

#include <memory>

#include "platform/gdi/GObjectHandles.h"

// Layouts, contexts, fonts and font maps are GObjects.
using CPangoLayoutPtr = CGObjectPtr<PangoLayout>;
using CPangoContextPtr = CGObjectPtr<PangoContext>;
using CPangoFontPtr = CGObjectPtr<PangoFont>;
using CPangoFontMapPtr = CGObjectPtr<PangoFontMap>;

struct CPangoFontDescriptionFree {
    void operator()(PangoFontDescription* p) const { pango_font_description_free(p); }
};
using CPangoFontDescriptionPtr = std::unique_ptr<PangoFontDescription, CPangoFontDescriptionFree>;

// Metrics are reference counted: this drops one reference, and the object lives on while another
// holder keeps its own.
struct CPangoFontMetricsUnref {
    void operator()(PangoFontMetrics* p) const { pango_font_metrics_unref(p); }
};
using CPangoFontMetricsPtr = std::unique_ptr<PangoFontMetrics, CPangoFontMetricsUnref>;

// Also counted; a layout given the list takes its own reference, so this owner may go first.
struct CPangoAttrListUnref {
    void operator()(PangoAttrList* p) const { pango_attr_list_unref(p); }
};
using CPangoAttrListPtr = std::unique_ptr<PangoAttrList, CPangoAttrListUnref>;

struct CPangoTabArrayFree {
    void operator()(PangoTabArray* p) const { pango_tab_array_free(p); }
};
using CPangoTabArrayPtr = std::unique_ptr<PangoTabArray, CPangoTabArrayFree>;

struct CPangoLayoutIterFree {
    void operator()(PangoLayoutIter* p) const { pango_layout_iter_free(p); }
};
using CPangoLayoutIterPtr = std::unique_ptr<PangoLayoutIter, CPangoLayoutIterFree>;
