#pragma once
// The solid of a text, as Direct3D's text mesh makes it: the glyphs' outlines, read with
// FreeType from the font file fontconfig gives for the family, flattened to within a
// deviation (in ems), filled by GLU's tessellator and extruded. One unit is the font's em;
// the text starts at x = 0 on its baseline at y = 0, its front at z = 0 facing -z, its back at
// z = extrusion. Faces turn clockwise seen from outside, as Direct3D draws them.
// Thread: any (each call has its own FreeType library and tessellator).

#include <string>
#include <string_view>
#include <vector>

#include "platform/render3d/RenderDevice.h"

// A plain triangle list; false (and no vertices) when the font cannot be read or the text has
// no outline at all.
bool BuildTextSolid(const std::string& strFamily, std::u16string_view strText, float fDeviation, float fExtrusion,
                    std::vector<SDXVertex>* pVertices);
