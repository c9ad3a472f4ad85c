/*
 * Asks a new pango font map for its families, copies their names, and returns them sorted with
 * repeats dropped.
 */
#include "platform/gdi/FontFamilies.h"

#include <pango/pangocairo.h>

#include <algorithm>

#include "core/Utf8.h"

std::vector<CWString> ListFontFamilies()
{
    std::vector<CWString> astrNames;
    PangoFontMap* pMap = pango_cairo_font_map_new();
    if (!pMap)
        return astrNames;
    PangoFontFamily** ppFamilies = nullptr;
    int nFamilies = 0;
    pango_font_map_list_families(pMap, &ppFamilies, &nFamilies);
    for (int i = 0; i < nFamilies; ++i)
        if (const char* pszName = pango_font_family_get_name(ppFamilies[i]))
            astrNames.push_back(Utf8ToText(pszName));
    // Only the array is freed here: the families belong to the map, so their names are copied
    // before it is released.
    g_free(ppFamilies);
    g_object_unref(pMap);
    std::sort(astrNames.begin(), astrNames.end(),
              [](const CWString& a, const CWString& b) { return a.CompareNoCase(b.View()) < 0; });
    // std::unique compares neighbours only, hence the sort first.
    astrNames.erase(std::unique(astrNames.begin(), astrNames.end()), astrNames.end());
    return astrNames;
}
