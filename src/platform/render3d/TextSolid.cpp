#include "platform/render3d/TextSolid.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <fontconfig/fontconfig.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace {

struct SPoint {
    double x = 0.0;
    double y = 0.0;
};
using CContour = std::vector<SPoint>;

// The outline's contours as polylines, in ems.
struct SFlattener {
    std::vector<CContour> aContours;
    double fScale = 1.0;
    double fDeviation = 0.001;
    double fOriginX = 0.0;
    SPoint last;

    SPoint At(const FT_Vector* p) const { return SPoint{fOriginX + double(p->x) * fScale, double(p->y) * fScale}; }
    // Enough pieces that the chord stays within the deviation of the curve.
    int Pieces(double fSpan) const { return std::clamp(int(std::ceil(std::sqrt(fSpan / (8.0 * fDeviation)))), 1, 64); }
    void Add(SPoint p)
    {
        aContours.back().push_back(p);
        last = p;
    }
};

double Span(SPoint a, SPoint b, SPoint c)
{
    // How far the control point pulls the curve from its chord.
    return std::hypot(a.x - 2 * b.x + c.x, a.y - 2 * b.y + c.y);
}

int MoveTo(const FT_Vector* pTo, void* pUser)
{
    auto& f = *static_cast<SFlattener*>(pUser);
    f.aContours.emplace_back();
    f.Add(f.At(pTo));
    return 0;
}

int LineTo(const FT_Vector* pTo, void* pUser)
{
    auto& f = *static_cast<SFlattener*>(pUser);
    f.Add(f.At(pTo));
    return 0;
}

int ConicTo(const FT_Vector* pControl, const FT_Vector* pTo, void* pUser)
{
    auto& f = *static_cast<SFlattener*>(pUser);
    const SPoint a = f.last;
    const SPoint b = f.At(pControl);
    const SPoint c = f.At(pTo);
    const int n = f.Pieces(Span(a, b, c));
    for (int i = 1; i <= n; ++i) {
        const double t = double(i) / n;
        const double u = 1.0 - t;
        f.Add(SPoint{u * u * a.x + 2 * u * t * b.x + t * t * c.x, u * u * a.y + 2 * u * t * b.y + t * t * c.y});
    }
    return 0;
}

int CubicTo(const FT_Vector* pControl1, const FT_Vector* pControl2, const FT_Vector* pTo, void* pUser)
{
    auto& f = *static_cast<SFlattener*>(pUser);
    const SPoint a = f.last;
    const SPoint b = f.At(pControl1);
    const SPoint c = f.At(pControl2);
    const SPoint d = f.At(pTo);
    const int n = f.Pieces(std::max(Span(a, b, c), Span(b, c, d)) * 1.5);
    for (int i = 1; i <= n; ++i) {
        const double t = double(i) / n;
        const double u = 1.0 - t;
        f.Add(SPoint{u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
                     u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y});
    }
    return 0;
}

std::string FontFile(const std::string& strFamily, int* pnIndex)
{
    FcPattern* pPattern = FcNameParse(reinterpret_cast<const FcChar8*>(strFamily.c_str()));
    if (!pPattern)
        return {};
    FcConfigSubstitute(nullptr, pPattern, FcMatchPattern);
    FcDefaultSubstitute(pPattern);
    FcResult result = FcResultNoMatch;
    FcPattern* pMatch = FcFontMatch(nullptr, pPattern, &result);
    FcPatternDestroy(pPattern);
    std::string strFile;
    FcChar8* pszFile = nullptr;
    if (pMatch && FcPatternGetString(pMatch, FC_FILE, 0, &pszFile) == FcResultMatch) {
        strFile = reinterpret_cast<const char*>(pszFile);
        if (FcPatternGetInteger(pMatch, FC_INDEX, 0, pnIndex) != FcResultMatch)
            *pnIndex = 0;
    }
    if (pMatch)
        FcPatternDestroy(pMatch);
    return strFile;
}

// What the tessellator hands back: triangles only (the edge-flag callback keeps it from
// making strips and fans).
struct STessellation {
    std::vector<SPoint> aTriangles;
    std::vector<std::unique_ptr<SPoint>> aMade;
};

void GLAPIENTRY OnVertex(void* pVertex, void* pUser)
{
    static_cast<STessellation*>(pUser)->aTriangles.push_back(*static_cast<SPoint*>(pVertex));
}

void GLAPIENTRY OnEdgeFlag(GLboolean /*bFlag*/)
{
}

void GLAPIENTRY OnCombine(GLdouble adCoords[3], void* /*apData*/[4], GLfloat /*afWeights*/[4], void** ppOut,
                          void* pUser)
{
    auto& tess = *static_cast<STessellation*>(pUser);
    tess.aMade.push_back(std::make_unique<SPoint>(SPoint{adCoords[0], adCoords[1]}));
    *ppOut = tess.aMade.back().get();
}

std::vector<SPoint> Fill(std::vector<CContour>& aContours)
{
    STessellation result;
    GLUtesselator* pTess = gluNewTess();
    if (!pTess)
        return {};
    gluTessCallback(pTess, GLU_TESS_VERTEX_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&OnVertex));
    gluTessCallback(pTess, GLU_TESS_EDGE_FLAG, reinterpret_cast<void(GLAPIENTRY*)()>(&OnEdgeFlag));
    gluTessCallback(pTess, GLU_TESS_COMBINE_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&OnCombine));
    gluTessProperty(pTess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessNormal(pTess, 0.0, 0.0, 1.0);
    std::vector<std::array<GLdouble, 3>> aCoords;
    gluTessBeginPolygon(pTess, &result);
    for (CContour& contour : aContours) {
        gluTessBeginContour(pTess);
        for (SPoint& point : contour) {
            GLdouble adCoords[3] = {point.x, point.y, 0.0};
            gluTessVertex(pTess, adCoords, &point);
        }
        gluTessEndContour(pTess);
    }
    gluTessEndPolygon(pTess);
    gluDeleteTess(pTess);
    return result.aTriangles;
}

SDXVertex MakeVertex(double x, double y, float z, float nx, float ny, float nz)
{
    return SDXVertex{float(x), float(y), z, nx, ny, nz, 0.0F, 0.0F};
}

void AddSides(const CContour& contour, bool bOuterClockwise, float fExtrusion, std::vector<SDXVertex>* pVertices)
{
    for (size_t i = 0; i < contour.size(); ++i) {
        const SPoint p = contour[i];
        const SPoint q = contour[(i + 1) % contour.size()];
        const double dx = q.x - p.x;
        const double dy = q.y - p.y;
        const double fLength = std::hypot(dx, dy);
        if (fLength <= 0.0)
            continue;
        // The solid lies right of a clockwise outline's travel (holes turn the other way, so
        // this holds for them too); its outside is to the left.
        const double fSign = bOuterClockwise ? 1.0 : -1.0;
        const float nx = float(-dy / fLength * fSign);
        const float ny = float(dx / fLength * fSign);
        const SDXVertex p0 = MakeVertex(p.x, p.y, 0.0F, nx, ny, 0.0F);
        const SDXVertex q0 = MakeVertex(q.x, q.y, 0.0F, nx, ny, 0.0F);
        const SDXVertex p1 = MakeVertex(p.x, p.y, fExtrusion, nx, ny, 0.0F);
        const SDXVertex q1 = MakeVertex(q.x, q.y, fExtrusion, nx, ny, 0.0F);
        if (bOuterClockwise)
            pVertices->insert(pVertices->end(), {p0, p1, q0, q0, p1, q1});
        else
            pVertices->insert(pVertices->end(), {p0, q0, p1, q0, q1, p1});
    }
}

} // namespace

bool BuildTextSolid(const std::string& strFamily, std::u16string_view strText, float fDeviation, float fExtrusion,
                    std::vector<SDXVertex>* pVertices)
{
    pVertices->clear();
    int nIndex = 0;
    const std::string strFile = FontFile(strFamily, &nIndex);
    FT_Library library = nullptr;
    if (strFile.empty() || FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    if (FT_New_Face(library, strFile.c_str(), nIndex, &face) != 0 || face->units_per_EM == 0) {
        FT_Done_FreeType(library);
        return false;
    }
    const FT_Outline_Funcs funcs{&MoveTo, &LineTo, &ConicTo, &CubicTo, 0, 0};
    SFlattener flattener;
    flattener.fScale = 1.0 / double(face->units_per_EM);
    flattener.fDeviation = std::max(double(fDeviation), 1e-5);
    for (size_t i = 0; i < strText.size(); ++i) {
        char32_t ch = strText[i];
        if (ch >= 0xD800 && ch < 0xDC00 && i + 1 < strText.size())
            ch = 0x10000 + ((ch - 0xD800) << 10) + (char32_t(strText[++i]) - 0xDC00);
        if (FT_Load_Char(face, FT_ULong(ch), FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0)
            continue;
        const size_t nBefore = flattener.aContours.size();
        FT_Outline_Decompose(&face->glyph->outline, &funcs, &flattener);
        const bool bClockwise = FT_Outline_Get_Orientation(&face->glyph->outline) == FT_ORIENTATION_TRUETYPE;
        std::vector<CContour> aGlyph(flattener.aContours.begin() + std::ptrdiff_t(nBefore), flattener.aContours.end());
        flattener.aContours.resize(nBefore);
        // A closed contour repeats its first point at its end.
        for (CContour& contour : aGlyph)
            if (contour.size() > 1 && contour.front().x == contour.back().x && contour.front().y == contour.back().y)
                contour.pop_back();
        const std::vector<SPoint> aFill = Fill(aGlyph);
        for (size_t t = 0; t + 2 < aFill.size(); t += 3) {
            // The tessellator turns its triangles counter-clockwise seen from +z: the back;
            // the front turns them over.
            const SPoint& a = aFill[t];
            const SPoint& b = aFill[t + 1];
            const SPoint& c = aFill[t + 2];
            pVertices->insert(pVertices->end(),
                              {MakeVertex(a.x, a.y, 0.0F, 0, 0, -1), MakeVertex(c.x, c.y, 0.0F, 0, 0, -1),
                               MakeVertex(b.x, b.y, 0.0F, 0, 0, -1), MakeVertex(a.x, a.y, fExtrusion, 0, 0, 1),
                               MakeVertex(b.x, b.y, fExtrusion, 0, 0, 1), MakeVertex(c.x, c.y, fExtrusion, 0, 0, 1)});
        }
        for (const CContour& contour : aGlyph)
            AddSides(contour, bClockwise, fExtrusion, pVertices);
        flattener.fOriginX += double(face->glyph->advance.x) * flattener.fScale;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return !pVertices->empty();
}
