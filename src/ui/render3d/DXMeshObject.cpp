/*
 * Builds triangle meshes in memory, then measures, moves, ray-tests and draws them. The shape
 * builders fill local vertex and index arrays and hand them to SetGeometry, which checks them
 * before they become the mesh; CreateBuffers instead allots blank ones. Taking new geometry clears
 * the subset table, so textures are assigned after a shape is built. Pick and SweptHit expand the
 * triangles into plain corners and run one ray test over them, while Draw loads the world matrix
 * and lets DrawRuns send the triangles out. The geometry and the subset table share one
 * non-recursive mutex: the methods ending in Locked, and DrawRuns, expect it held, and a method
 * that takes it must not be called by one that holds it.
 */
#include "ui/render3d/DXMeshObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/gdi/FontMap.h"
#include "platform/render3d/TextSolid.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "ui/render3d/DXCore.h"
#include "ui/render3d/DXTextureObject.h"
#include "ui/render3d/DXTransform.h"

namespace {

// A 16-bit index reaches vertices 0 to 65535, so an indexed mesh can use no more than this many.
// Plain triangle lists are not bound by it.
constexpr size_t kMaxIndexedVertices = 65536;
constexpr float kPi = std::numbers::pi_v<float>;

D3DXVECTOR3 Position(const SDXVertex& vertex)
{
    return {vertex.x, vertex.y, vertex.z};
}

D3DXVECTOR3 Sub(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The ray's hit on the triangle: barycentric weights of the second and third corner and the
// distance along the direction; false when it passes by or lies behind the origin.
bool IntersectTri(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, const D3DXVECTOR3& origin,
                  const D3DXVECTOR3& direction, float* pfU, float* pfV, float* pfDistance)
{
    // Solves for the hit without first computing the triangle's plane. The sign of the determinant
    // is not tested, so a triangle is hit from either side, whatever its winding.
    const D3DXVECTOR3 edge1 = Sub(p1, p0);
    const D3DXVECTOR3 edge2 = Sub(p2, p0);
    const D3DXVECTOR3 p = Cross(direction, edge2);
    const float fDet = Dot(edge1, p);
    // A determinant near zero means the ray runs along the triangle's plane or the triangle has no
    // area, as at a sphere's poles. Dividing by it would give meaningless weights.
    if (std::fabs(fDet) < 1e-8F)
        return false;
    const float fInverse = 1.0F / fDet;
    const D3DXVECTOR3 t = Sub(origin, p0);
    const float u = Dot(t, p) * fInverse;
    if (u < 0.0F || u > 1.0F)
        return false;
    const D3DXVECTOR3 q = Cross(t, edge1);
    const float v = Dot(direction, q) * fInverse;
    // The first corner's weight is 1 - u - v, so a sum above 1 lies past the edge opposite it.
    // With u = 0.7 and v = 0.5 each weight is in range but the point is outside. Points exactly on
    // an edge count as hits.
    if (v < 0.0F || u + v > 1.0F)
        return false;
    // Measured in lengths of the direction vector, so it is a true distance only for a direction
    // of length 1. SweptHit normalises for this reason; Pick uses the direction as given.
    const float fDistance = Dot(edge2, q) * fInverse;
    if (fDistance < 0.0F)
        return false;
    *pfU = u;
    *pfV = v;
    *pfDistance = fDistance;
    return true;
}

SDXVertex Vertex(const D3DXVECTOR3& position, const D3DXVECTOR3& normal, float u, float v)
{
    return SDXVertex{position.x, position.y, position.z, normal.x, normal.y, normal.z, u, v};
}

} // namespace

// With 4 slices and 2 stacks both cosines are about 0.707, so the result is 0.5, half the radius.
// It falls towards 0 as the counts grow. Neither count may be 0, since both are divided by.
float DXSphereFacetDepth(int nSlices, int nStacks)
{
    // A face spans 2 pi / slices about y and pi / stacks from pole to pole, all its corners on
    // the sphere: its plane is no nearer the centre than the middle of both spans.
    return 1.0F - std::cos(kPi / float(nSlices)) * std::cos(kPi / float(2 * nStacks));
}

CDXMeshObject::CDXMeshObject(CDXCore* pEngine) : CDXObject(pEngine)
{
}

CDXMeshObject::~CDXMeshObject()
{
    // Gives back the texture references that the subset slots hold.
    ReleaseBuffers();
}

void CDXMeshObject::ReleaseBuffers()
{
    std::lock_guard lock(m_meshLock);
    ReleaseBuffersLocked();
}

// The caller holds m_meshLock. Every rebuild starts here, so a refused shape leaves an empty mesh
// and not the previous one. The rebuild flag stays set until SetGeometry accepts new geometry;
// CreateBuffers leaves it set because its vertices are still blank.
void CDXMeshObject::ReleaseBuffersLocked()
{
    m_nKind = kDXMeshNone;
    m_aVertices.clear();
    m_anIndices.clear();
    m_anAttributes.clear();
    ClearSubsetsLocked();
    m_bRebuild = true;
}

void CDXMeshObject::ClearSubsetsLocked()
{
    // Slots on the parent's texture took no reference, so releasing them would drop one that
    // belongs to another holder. The loop compares with m_pParentTexture, which is therefore
    // cleared only afterwards.
    for (CDXTextureObject* pTexture : m_apSubsets)
        if (pTexture && pTexture != m_pParentTexture)
            pTexture->Release();
    m_apSubsets.clear();
    m_abOwned.clear();
    m_pParentTexture = nullptr;
}

void CDXMeshObject::AddSubsetTexturesLocked(int nCount)
{
    for (int i = 0; i < nCount; ++i) {
        auto* pTexture = new CDXTextureObject(GetEngine());
        // This reference belongs to the slot; ClearSubsetsLocked or a later SetSubsetTexture gives
        // it back.
        pTexture->AddRef();
        m_apSubsets.push_back(pTexture);
        m_abOwned.push_back(true);
    }
}

int CDXMeshObject::CreateBuffers(int nVertices, int nSubsets, int nIndices)
{
    std::lock_guard lock(m_meshLock);
    ReleaseBuffersLocked();
    // The vertex limit matters only when indices are wanted: 70000 vertices pass with no indices
    // and are refused with some.
    if (nVertices <= 0 || nIndices < 0 || (nIndices > 0 && size_t(nVertices) > kMaxIndexedVertices)) {
        LogLine(eLogGeneral, u"CDXMeshObject::CreateBuffers", u"refused %d vertices with %d indices", nVertices,
                nIndices);
        return 0;
    }
    m_aVertices.assign(size_t(nVertices), SDXVertex{});
    m_anAttributes.assign(size_t(nVertices / 3), nSubsets > 0 ? 0 : -1);
    AddSubsetTexturesLocked(nSubsets);
    // Index 0 is valid because at least one vertex exists, so the blank mesh can already be read
    // or drawn without reaching past its vertices.
    m_anIndices.assign(size_t(nIndices), 0);
    m_nKind = kDXMeshOwnBuffers;
    return 1;
}

bool CDXMeshObject::SetGeometry(std::vector<SDXVertex> aVertices, std::vector<uint16_t> anIndices, int nSubsets)
{
    std::lock_guard lock(m_meshLock);
    ReleaseBuffersLocked();
    // Corners, not vertices, decide the triangle count: 4 vertices with 6 indices make 2
    // triangles, and 6 vertices without indices also make 2. It is taken before the vectors are
    // moved from, and the attribute table below relies on it.
    const size_t nCorners = anIndices.empty() ? aVertices.size() : anIndices.size();
    // Later code looks vertices up by index with no check of its own, so a bad index has to be
    // stopped here. With no indices the test is true.
    const bool bIndicesFit = std::all_of(anIndices.begin(), anIndices.end(),
                                         [&](uint16_t n) { return size_t(n) < aVertices.size(); });
    if (aVertices.empty() || nCorners % 3 != 0 || !bIndicesFit) {
        LogLine(eLogGeneral, u"CDXMeshObject::SetGeometry",
                u"refused a mesh of %d vertices and %d indices: not whole triangles of its own vertices",
                int(aVertices.size()), int(anIndices.size()));
        return false;
    }
    m_aVertices = std::move(aVertices);
    m_anIndices = std::move(anIndices);
    m_anAttributes.assign(nCorners / 3, nSubsets > 0 ? 0 : -1);
    AddSubsetTexturesLocked(nSubsets);
    m_nKind = kDXMeshOwnBuffers;
    m_bRebuild = false;
    return true;
}

// Lays two rings of 25 vertices, near then far, and joins them with 24 quads. For a positive
// length the triangles are wound to face the axis, the opposite of CreateCylinder's side. The
// normals are left at zero.
bool CDXMeshObject::CreateBand(float fLength, float fDepth, float fNearX, float fNearY, float fFarX, float fFarY,
                               float fNearU, float fFarU)
{
    constexpr int kSteps = 24;
    std::vector<SDXVertex> aVertices(2 * (kSteps + 1));
    // Step 24 falls on the same spot as step 0 but has v = 1 instead of 0. Without that extra
    // vertex the last quad would run the texture backwards from 23/24 to 0.
    for (int i = 0; i <= kSteps; ++i) {
        const float fAngle = 2.0F * kPi * float(i) / float(kSteps);
        const float fV = float(i) / float(kSteps);
        aVertices[size_t(i)] = SDXVertex{
            std::cos(fAngle) + fNearX, std::sin(fAngle) + fNearY, fDepth, 0, 0, 0, fNearU, fV};
        aVertices[size_t(kSteps + 1 + i)] = SDXVertex{
            std::cos(fAngle) + fFarX, std::sin(fAngle) + fFarY, fDepth + fLength, 0, 0, 0, fFarU, fV};
    }
    std::vector<uint16_t> anIndices;
    // The far ring starts at index 25, so j + 25 lies opposite j; these literals hold only while
    // kSteps is 24. For j = 0 the triangles are 1, 0, 25 and 1, 25, 26.
    for (int j = 0; j < kSteps; ++j)
        for (int n : {j + 1, j, j + 25, j + 1, j + 25, j + 26})
            anIndices.push_back(uint16_t(n));
    return SetGeometry(std::move(aVertices), std::move(anIndices), 0);
}

bool CDXMeshObject::CreateGrid(float fWidth, float fDepth, int nColumns, int nRows, const float* pfHeights,
                               float fOriginX, float fBaseY, float fOriginZ)
{
    // The limit counts grid points, one more than the cells each way: 255 x 255 cells need 256 x
    // 256 = 65536 points and just fit.
    if (nColumns <= 0 || nRows <= 0 || size_t(nColumns + 1) * size_t(nRows + 1) > kMaxIndexedVertices) {
        // SetGeometry is not reached on this path, so the old mesh is dropped here to leave it
        // empty as any other refusal does.
        ReleaseBuffers();
        LogLine(eLogGeneral, u"CDXMeshObject::CreateGrid", u"refused a grid of %d x %d cells", nColumns, nRows);
        return false;
    }
    std::vector<SDXVertex> aVertices;
    for (int i = 0; i <= nRows; ++i)
        for (int j = 0; j <= nColumns; ++j) {
            // Heights are read row by row with nColumns + 1 values to a row. In the vertex below,
            // u falls from 1 to 0 as x moves away from the origin side, so the texture runs
            // against x.
            const float fHeight = pfHeights ? pfHeights[i * (nColumns + 1) + j] : 0.0F;
            aVertices.push_back(SDXVertex{fOriginX + fWidth * float(j) / float(nColumns), fBaseY + fHeight,
                                          fOriginZ + fDepth * float(i) / float(nRows), 0, 0, 0,
                                          float(nColumns - j) / float(nColumns), float(i) / float(nRows)});
        }
    std::vector<uint16_t> anIndices;
    for (int i = 0; i < nRows; ++i)
        for (int j = 0; j < nColumns; ++j) {
            // b is the cell's second point in its row, and b + nColumns is the point of the next
            // row in line with b - 1. With 2 columns the first cell has b = 1 and gives 1, 0, 3
            // and 1, 3, 4, facing up for a positive width and depth.
            const int b = i * (nColumns + 1) + j + 1;
            for (int n : {b, b - 1, b + nColumns, b, b + nColumns, b + nColumns + 1})
                anIndices.push_back(uint16_t(n));
        }
    return SetGeometry(std::move(aVertices), std::move(anIndices), 0);
}

// Makes 36 separate vertices without indices, because the three faces that meet at a corner need
// different normals and texture coordinates there.
bool CDXMeshObject::CreateBox(float fSizeX, float fSizeY, float fSizeZ, float fCornerX, float fCornerY, float fCornerZ,
                              bool bMirror)
{
    const float x0 = fCornerX, y0 = fCornerY, z0 = fCornerZ;
    const float x1 = x0 + fSizeX, y1 = y0 + fSizeY, z1 = z0 + fSizeZ;
    // Each face as seen from outside: its top-left corner, the way right and the way down.
    struct SFace {
        D3DXVECTOR3 topLeft, right, down, normal;
    };
    // The order of the faces is also their subset order after AssignFaceMaterials: front 0, back
    // 1, left 2, right 3, top 4, bottom 5.
    const SFace aFaces[] = {
        {{x0, y1, z0}, {fSizeX, 0, 0}, {0, -fSizeY, 0}, {0, 0, -1}},  // front
        {{x1, y1, z1}, {-fSizeX, 0, 0}, {0, -fSizeY, 0}, {0, 0, 1}},  // back
        {{x0, y1, z1}, {0, 0, -fSizeZ}, {0, -fSizeY, 0}, {-1, 0, 0}}, // left
        {{x1, y1, z0}, {0, 0, fSizeZ}, {0, -fSizeY, 0}, {1, 0, 0}},   // right
        {{x0, y1, z1}, {fSizeX, 0, 0}, {0, 0, -fSizeZ}, {0, 1, 0}},   // top
        {{x0, y0, z0}, {fSizeX, 0, 0}, {0, 0, fSizeZ}, {0, -1, 0}},   // bottom
    };
    const float m = bMirror ? 1.0F : 0.0F;
    // Top-left, top-right, bottom-left twice, top-right, bottom-right: clockwise from outside.
    const float afU[] = {m, 1 - m, m, m, 1 - m, 1 - m};
    const float afV[] = {0, 0, 1, 1, 0, 1};
    std::vector<SDXVertex> aVertices;
    for (const SFace& face : aFaces)
        for (size_t i = 0; i < 6; ++i) {
            // Compared with m and not with 0, so mirroring changes only u. Entry 1 has u = 1
            // unmirrored and 0 mirrored, yet is the right-hand corner both times, and the winding
            // stays the same.
            const bool bRight = afU[i] != m;
            const bool bDown = afV[i] != 0.0F;
            D3DXVECTOR3 corner = face.topLeft;
            if (bRight)
                corner = {corner.x + face.right.x, corner.y + face.right.y, corner.z + face.right.z};
            if (bDown)
                corner = {corner.x + face.down.x, corner.y + face.down.y, corner.z + face.down.z};
            aVertices.push_back(Vertex(corner, face.normal, afU[i], afV[i]));
        }
    return SetGeometry(std::move(aVertices), {}, 0);
}

bool CDXMeshObject::CreateCenteredBox(float fSizeX, float fSizeY, float fSizeZ, bool bMirror)
{
    return CreateBox(fSizeX, fSizeY, fSizeZ, -fSizeX / 2.0F, -fSizeY / 2.0F, -fSizeZ / 2.0F, bMirror);
}

bool CDXMeshObject::CreateSphere(float fRadius, int nSlices, int nStacks, bool bFlip)
{
    // Fewer than 3 slices or 2 stacks enclose no volume. The vertex count includes a repeated seam
    // column and both pole rows: 32 slices and 16 stacks make 33 x 17 = 561.
    if (fRadius <= 0.0F || nSlices < 3 || nStacks < 2 ||
        size_t(nSlices + 1) * size_t(nStacks + 1) > kMaxIndexedVertices) {
        ReleaseBuffers();
        LogLine(eLogGeneral, u"CDXMeshObject::CreateSphere", u"refused a sphere of %d slices and %d stacks", nSlices,
                nStacks);
        return false;
    }
    std::vector<SDXVertex> aVertices;
    for (int i = 0; i <= nStacks; ++i) {
        // Runs from 0 at the top pole to pi at the bottom. A pole's whole row falls on practically
        // one point, so one of the two triangles in each cell there has no real area.
        const float fTheta = kPi * float(i) / float(nStacks);
        for (int j = 0; j <= nSlices; ++j) {
            const float fPhi = 2.0F * kPi * float(j) / float(nSlices);
            const D3DXVECTOR3 normal{std::sin(fTheta) * std::cos(fPhi), std::cos(fTheta),
                                     std::sin(fTheta) * std::sin(fPhi)};
            aVertices.push_back(
                Vertex({normal.x * fRadius, normal.y * fRadius, normal.z * fRadius}, normal, 0.0F, 0.0F));
        }
    }
    std::vector<uint16_t> anIndices;
    for (int i = 0; i < nStacks; ++i)
        for (int j = 0; j < nSlices; ++j) {
            const int a = i * (nSlices + 1) + j;
            const int c = a + nSlices + 1;
            // a and a + 1 are neighbours on one row, c and c + 1 lie below them on the next. With
            // 4 slices the first cell has a = 0 and c = 5, giving 0, 1, 5 and 5, 1, 6, wound to
            // face outward.
            for (int n : {a, a + 1, c, c, a + 1, c + 1})
                anIndices.push_back(uint16_t(n));
        }
    if (!SetGeometry(std::move(aVertices), std::move(anIndices), 0))
        return false;
    // Fills in the texture coordinates left at 0 above. It works on the stored vertices and takes
    // the lock itself, so it has to follow SetGeometry.
    MapSpherical(bFlip);
    return true;
}

// The side has 81 rows of 9 vertices and each end adds 10 more, 749 in all, so the 16-bit indices
// cannot overflow and no size check is needed. A zero radius is accepted and brings that end to a
// point.
bool CDXMeshObject::CreateCylinder(float fStartRadius, float fEndRadius, float fLength)
{
    constexpr int kSlices = 8;
    constexpr int kStacks = 80;
    if (fStartRadius < 0.0F || fEndRadius < 0.0F || fLength <= 0.0F) {
        ReleaseBuffers();
        LogLine(eLogGeneral, u"CDXMeshObject::CreateCylinder", u"refused a cylinder of length %.3f", double(fLength));
        return false;
    }
    std::vector<SDXVertex> aVertices;
    std::vector<uint16_t> anIndices;
    // The side leans as the radius changes along the length.
    const float fSlope = (fStartRadius - fEndRadius) / fLength;
    for (int i = 0; i <= kStacks; ++i) {
        const float fAlong = float(i) / float(kStacks);
        const float fRadius = fStartRadius + (fEndRadius - fStartRadius) * fAlong;
        for (int j = 0; j <= kSlices; ++j) {
            const float fAngle = 2.0F * kPi * float(j) / float(kSlices);
            // From radius 2 to 1 over a length of 4 the slope is 0.25, so the normal tips towards
            // the narrower end. Equal radii give 0 and a purely radial normal.
            D3DXVECTOR3 normal{std::cos(fAngle), std::sin(fAngle), fSlope};
            D3DXVec3Normalize(&normal, &normal);
            aVertices.push_back(
                Vertex({fRadius * std::cos(fAngle), fRadius * std::sin(fAngle), -fLength / 2.0F + fLength * fAlong},
                       normal, float(j) / float(kSlices), fAlong));
        }
    }
    for (int i = 0; i < kStacks; ++i)
        for (int j = 0; j < kSlices; ++j) {
            const int a = i * (kSlices + 1) + j;
            const int c = a + kSlices + 1;
            for (int n : {a, a + 1, c, c, a + 1, c + 1})
                anIndices.push_back(uint16_t(n));
        }
    // The two ends, each a fan about its centre turned outward.
    for (const bool bEnd : {false, true}) {
        const float fZ = bEnd ? fLength / 2.0F : -fLength / 2.0F;
        const float fRadius = bEnd ? fEndRadius : fStartRadius;
        const D3DXVECTOR3 normal{0.0F, 0.0F, bEnd ? 1.0F : -1.0F};
        const int nCentre = int(aVertices.size());
        aVertices.push_back(Vertex({0.0F, 0.0F, fZ}, normal, 0.5F, 0.5F));
        // The rim is built again instead of reusing the side's vertices, since an end needs a flat
        // normal and its own round cut-out of the texture.
        for (int j = 0; j <= kSlices; ++j) {
            const float fAngle = 2.0F * kPi * float(j) / float(kSlices);
            aVertices.push_back(Vertex({fRadius * std::cos(fAngle), fRadius * std::sin(fAngle), fZ}, normal,
                                       0.5F + 0.5F * std::cos(fAngle), 0.5F - 0.5F * std::sin(fAngle)));
        }
        for (int j = 0; j < kSlices; ++j) {
            const int nRim = nCentre + 1 + j;
            // The rim order is swapped between the two ends, so that each triangle's winding
            // agrees with its outward normal.
            for (int n : {nCentre, bEnd ? nRim : nRim + 1, bEnd ? nRim + 1 : nRim})
                anIndices.push_back(uint16_t(n));
        }
    }
    return SetGeometry(std::move(aVertices), std::move(anIndices), 0);
}

bool CDXMeshObject::CreateText(const CWString& strText)
{
    constexpr float kDeviation = 0.001F;
    constexpr float kExtrusion = 0.4F;
    std::vector<SDXVertex> aVertices;
    if (strText.IsEmpty() ||
        !BuildTextSolid(MapFaceToFamily(u"Arial"), strText.View(), kDeviation, kExtrusion, &aVertices)) {
        ReleaseBuffers();
        LogLine(eLogGeneral, u"CDXMeshObject::CreateText", u"no outline for \"%s\"", strText);
        return false;
    }
    // The outline comes as a plain triangle list, so there are no indices and long texts are not
    // held to the 65536-vertex limit.
    return SetGeometry(std::move(aVertices), {}, 0);
}

void CDXMeshObject::SetSubsetCount(int nCount, CDXTextureObject* pShared)
{
    std::lock_guard lock(m_meshLock);
    if (nCount == -1)
        nCount = std::max(int(m_apSubsets.size()), 1);
    // Nothing is released or referenced again when the table already has this size and this
    // texture in each slot.
    if (nCount == int(m_apSubsets.size()) &&
        std::all_of(m_apSubsets.begin(), m_apSubsets.end(), [pShared](auto* p) { return p == pShared; }))
        return;
    ClearSubsetsLocked();
    for (int i = 0; i < nCount; ++i) {
        // One reference per slot, to match the one release per slot in ClearSubsetsLocked. A null
        // texture is allowed and leaves slots that draw untextured.
        if (pShared)
            pShared->AddRef();
        m_apSubsets.push_back(pShared);
        m_abOwned.push_back(false);
    }
}

void CDXMeshObject::SetSubsetCountOfParent(int nCount, CDXTextureObject* pParent)
{
    std::lock_guard lock(m_meshLock);
    ClearSubsetsLocked();
    // Set after the clearing, which resets it to null. It marks the slots that hold no reference,
    // so it has to match what is put in the table below.
    m_pParentTexture = pParent;
    m_apSubsets.assign(size_t(std::max(nCount, 0)), pParent);
    m_abOwned.assign(size_t(std::max(nCount, 0)), false);
}

int CDXMeshObject::SetSubsetTexture(int nIndex, CDXTextureObject* pTexture)
{
    std::lock_guard lock(m_meshLock);
    if (nIndex < 0 || size_t(nIndex) >= m_apSubsets.size())
        return 0;
    CDXTextureObject*& pSlot = m_apSubsets[size_t(nIndex)];
    // Setting the same texture again must not touch its references, and a slot on the parent's
    // texture stays unreferenced.
    if (pSlot == pTexture)
        return 1;
    if (pTexture)
        pTexture->AddRef();
    // A slot still showing the parent's texture has no reference to give back. A null new texture
    // simply empties the slot.
    if (pSlot && pSlot != m_pParentTexture)
        pSlot->Release();
    pSlot = pTexture;
    m_abOwned[size_t(nIndex)] = true;
    return 1;
}

int CDXMeshObject::SetSubsetImage(int nIndex, const CVXImage* pImage, float fAspect)
{
    // An early way out before a texture is built for nothing. The lock is free again while the
    // image is copied, so SetSubsetTexture checks the index once more against the table as it then
    // stands.
    if (nIndex < 0 || nIndex >= GetSubsetCount())
        return 0;
    CDXObjectRef texture(new CDXTextureObject(GetEngine()));
    auto* pTexture = static_cast<CDXTextureObject*>(texture.Get());
    if (!pTexture->CopyImage(pImage, SIZE{0, 0}, fAspect))
        return 0;
    return SetSubsetTexture(nIndex, pTexture);
}

// The pointer comes without a reference of its own. It stays valid only while the slot or another
// holder keeps the texture, and a later change of the table may end that.
CDXTextureObject* CDXMeshObject::GetSubsetTexture(int nIndex) const
{
    std::lock_guard lock(m_meshLock);
    return nIndex >= 0 && size_t(nIndex) < m_apSubsets.size() ? m_apSubsets[size_t(nIndex)] : nullptr;
}

int CDXMeshObject::GetSubsetCount() const
{
    std::lock_guard lock(m_meshLock);
    return int(m_apSubsets.size());
}

// A box's 12 triangles become 0, 0, 1, 1 and so on up to 5, 5. Only the triangle table changes:
// the slots must be set separately, and a subset beyond them draws untextured. New geometry resets
// these numbers.
void CDXMeshObject::AssignFaceMaterials()
{
    std::lock_guard lock(m_meshLock);
    for (size_t t = 0; t < m_anAttributes.size(); ++t)
        m_anAttributes[t] = int(t / 2);
}

bool CDXMeshObject::GetBoundingBox(D3DXVECTOR3* pMin, D3DXVECTOR3* pMax) const
{
    std::lock_guard lock(m_meshLock);
    if (m_aVertices.empty())
        return false;
    // Starting from a real vertex avoids a made-up starting value that could end up in the result.
    // For an empty mesh the outputs are left untouched.
    D3DXVECTOR3 low = Position(m_aVertices.front()), high = low;
    for (const SDXVertex& vertex : m_aVertices) {
        low = {std::min(low.x, vertex.x), std::min(low.y, vertex.y), std::min(low.z, vertex.z)};
        high = {std::max(high.x, vertex.x), std::max(high.y, vertex.y), std::max(high.z, vertex.z)};
    }
    *pMin = low;
    *pMax = high;
    return true;
}

// The centre is the mean of the vertices and the radius reaches the farthest one, so the sphere
// holds them all but need not be the smallest. Points at x = 0, 0 and 3 give centre 1 and radius
// 2, where the box centre would be 1.5.
bool CDXMeshObject::GetBoundingSphere(D3DXVECTOR3* pCentre, float* pfRadius) const
{
    std::lock_guard lock(m_meshLock);
    if (m_aVertices.empty())
        return false;
    D3DXVECTOR3 centre;
    for (const SDXVertex& vertex : m_aVertices)
        centre = {centre.x + vertex.x, centre.y + vertex.y, centre.z + vertex.z};
    const float fCount = float(m_aVertices.size());
    centre = {centre.x / fCount, centre.y / fCount, centre.z / fCount};
    float fRadius = 0.0F;
    for (const SDXVertex& vertex : m_aVertices) {
        const D3DXVECTOR3 offset = Sub(Position(vertex), centre);
        fRadius = std::max(fRadius, D3DXVec3Length(&offset));
    }
    *pCentre = centre;
    *pfRadius = fRadius;
    return true;
}

D3DXVECTOR3 CDXMeshObject::GetCentre(bool bInWorld) const
{
    D3DXVECTOR3 low, high;
    if (!GetBoundingBox(&low, &high))
        return bInWorld ? GetMotion().m_position : D3DXVECTOR3{};
    D3DXVECTOR3 centre{(low.x + high.x) / 2.0F, (low.y + high.y) / 2.0F, (low.z + high.z) / 2.0F};
    // Only the motion's position is added, no other part of the world matrix. An empty mesh
    // returns that position, or the origin when asked for its own coordinates.
    if (bInWorld) {
        const D3DXVECTOR3& position = GetMotion().m_position;
        centre = {centre.x + position.x, centre.y + position.y, centre.z + position.z};
    }
    return centre;
}

// Changes positions only. The normals stay as they are, which suits the moves and even scaling its
// callers here pass; a rotation would leave them pointing the old way.
void CDXMeshObject::TransformVertices(const D3DXMATRIX& matrix)
{
    std::lock_guard lock(m_meshLock);
    for (SDXVertex& vertex : m_aVertices) {
        D3DXVECTOR3 position = Position(vertex);
        D3DXVec3TransformCoord(&position, &position, &matrix);
        vertex.x = position.x;
        vertex.y = position.y;
        vertex.z = position.z;
    }
}

void CDXMeshObject::Recentre(const D3DXVECTOR3* pTarget)
{
    // The lock is taken once to measure and again to move, so this is not a single step for other
    // threads.
    const D3DXVECTOR3 centre = GetCentre(false);
    const D3DXVECTOR3 target = pTarget ? *pTarget : D3DXVECTOR3{};
    D3DXMATRIX move;
    TransformVertices(*D3DXMatrixTranslation(&move, target.x - centre.x, target.y - centre.y, target.z - centre.z));
}

void CDXMeshObject::NormaliseSize(float fSize)
{
    D3DXVECTOR3 centre;
    float fRadius = 0.0F;
    if (!GetBoundingSphere(&centre, &fRadius) || fRadius <= 0.0F)
        return;
    // A mesh of radius 4 brought to size 2 is scaled by 0.5. A radius of 0 has already returned,
    // as it would divide by zero.
    const float fScale = fSize / fRadius;
    D3DXMATRIX move, scale;
    D3DXMatrixTranslation(&move, -centre.x, -centre.y, -centre.z);
    D3DXMatrixScaling(&scale, fScale, fScale, fScale);
    // Row-vector order: the move to the origin comes first, then the scaling. The mesh is not
    // moved back, so it ends centred on the origin.
    TransformVertices(*D3DXMatrixMultiply(&move, &move, &scale));
}

void CDXMeshObject::MapSpherical(bool bFlip)
{
    D3DXVECTOR3 centre;
    float fRadius = 0.0F;
    // Measured before the lock is taken below, because GetBoundingSphere locks the same mutex and
    // would otherwise wait on itself.
    if (!GetBoundingSphere(&centre, &fRadius))
        return;
    std::lock_guard lock(m_meshLock);
    for (SDXVertex& vertex : m_aVertices) {
        const D3DXVECTOR3 offset = Sub(Position(vertex), centre);
        D3DXVECTOR3 n;
        D3DXVec3Normalize(&n, &offset);
        // Straight left gives u = 0, the middle 0.5 and straight right 1; v likewise runs from 0
        // at the top to 1 at the bottom. z plays no part, so the front and back halves show the
        // same picture. The clamp keeps a rounding error past 1 from turning asin into NaN.
        const float u = std::asin(std::clamp(n.x, -1.0F, 1.0F)) / kPi + 0.5F;
        vertex.u = bFlip ? 1.0F - u : u;
        vertex.v = 1.0F - (std::asin(std::clamp(n.y, -1.0F, 1.0F)) / kPi + 0.5F);
    }
}

std::vector<SDXVertex> CDXMeshObject::TriangleCornersLocked() const
{
    if (m_anIndices.empty())
        return m_aVertices;
    std::vector<SDXVertex> aCorners;
    aCorners.reserve(m_anIndices.size());
    for (uint16_t n : m_anIndices)
        aCorners.push_back(m_aVertices[n]);
    return aCorners;
}

SDXPick CDXMeshObject::Pick(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) const
{
    const D3DXMATRIX world = GetMotion().GetWorldMatrix();
    std::lock_guard lock(m_meshLock);
    const std::vector<SDXVertex> aCorners = TriangleCornersLocked();
    SDXPick pick;
    // Also the farthest distance that counts as a hit. After a miss it stays in the result, so
    // bHit has to be read first.
    pick.fDistance = 1000000.0F;
    // Written as t + 2 < size so that an empty mesh does not wrap the unsigned count and a
    // leftover corner or two is skipped.
    for (size_t t = 0; t + 2 < aCorners.size(); t += 3) {
        D3DXVECTOR3 p[3];
        for (size_t i = 0; i < 3; ++i) {
            const D3DXVECTOR3 corner = Position(aCorners[t + i]);
            D3DXVec3TransformCoord(&p[i], &corner, &world);
        }
        float u = 0.0F, v = 0.0F, fDistance = 0.0F;
        // Of triangles at the same distance the first one stays.
        if (!IntersectTri(p[0], p[1], p[2], origin, direction, &u, &v, &fDistance) || fDistance >= pick.fDistance)
            continue;
        const SDXVertex& a = aCorners[t];
        const SDXVertex& b = aCorners[t + 1];
        const SDXVertex& c = aCorners[t + 2];
        pick.bHit = true;
        pick.nTriangle = int(t / 3);
        pick.fDistance = fDistance;
        // Blends the corners' texture coordinates with the hit's weights. Corner values 0, 1 and 0
        // with u = 0.25 and v = 0.5 give 0.25.
        pick.u = a.u + u * (b.u - a.u) + v * (c.u - a.u);
        pick.v = a.v + u * (b.v - a.v) + v * (c.v - a.v);
    }
    return pick;
}

// Casts a ray from the record's position along its velocity and compares the nearest hit with the
// way covered in the step. The vertices are used as stored, without this mesh's own motion.
bool CDXMeshObject::SweptHit(const CDXMotion& moving, float fElapsedMs) const
{
    const float fSpeed = D3DXVec3Length(&moving.m_velocity);
    if (fSpeed <= 0.0F)
        return false;
    D3DXVECTOR3 direction;
    D3DXVec3Normalize(&direction, &moving.m_velocity);
    std::lock_guard lock(m_meshLock);
    const std::vector<SDXVertex> aCorners = TriangleCornersLocked();
    float fNearest = 1000.0F;
    for (size_t t = 0; t + 2 < aCorners.size(); t += 3) {
        float u = 0.0F, v = 0.0F, fDistance = 0.0F;
        if (IntersectTri(Position(aCorners[t]), Position(aCorners[t + 1]), Position(aCorners[t + 2]), moving.m_position,
                         direction, &u, &v, &fDistance))
            fNearest = std::min(fNearest, fDistance);
    }
    // Speed is in units a second: 100 over 20 ms covers 2 units, which reaches a triangle 1.5 away
    // but not one 3 away.
    return fSpeed * fElapsedMs / 1000.0F >= fNearest;
}

int CDXMeshObject::GetKind() const
{
    std::lock_guard lock(m_meshLock);
    return m_nKind;
}

int CDXMeshObject::GetVertexCount() const
{
    std::lock_guard lock(m_meshLock);
    return int(m_aVertices.size());
}

int CDXMeshObject::GetIndexCount() const
{
    std::lock_guard lock(m_meshLock);
    return int(m_anIndices.size());
}

// This and the getters after it return copies made under the lock, which do not follow later
// changes to the mesh.
std::vector<int> CDXMeshObject::GetAttributes() const
{
    std::lock_guard lock(m_meshLock);
    return m_anAttributes;
}

std::vector<SDXVertex> CDXMeshObject::GetVertices() const
{
    std::lock_guard lock(m_meshLock);
    return m_aVertices;
}

std::vector<uint16_t> CDXMeshObject::GetIndices() const
{
    std::lock_guard lock(m_meshLock);
    return m_anIndices;
}

int CDXMeshObject::HitTest(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction)
{
    return Pick(origin, direction).bHit ? 1 : 0;
}

void CDXMeshObject::DrawRuns(CRenderDevice& device)
{
    auto subsetTexture = [&](int nSubset) {
        // Triangles of no subset take the one texture a mesh of shared slots has.
        nSubset = std::max(nSubset, 0);
        return size_t(nSubset) < m_apSubsets.size() ? m_apSubsets[size_t(nSubset)] : nullptr;
    };
    auto applySubset = [&](int nSubset) {
        CDXTextureObject* pTexture = subsetTexture(nSubset);
        // Clears the texture when the slot is empty or its texture cannot be applied, so that the
        // triangles do not take on the one from the previous draw.
        if (!pTexture || !pTexture->ApplyTexture())
            device.SetTexture(0);
    };
    if (!m_anIndices.empty()) {
        // An indexed mesh goes out in a single draw with the first triangle's subset. Different
        // subsets per triangle take effect only in a mesh without indices.
        applySubset(m_anAttributes.empty() ? -1 : m_anAttributes.front());
        device.DrawIndexedPrimitive(m_aVertices.data(), m_anIndices.data(), int(m_anIndices.size() / 3));
        return;
    }
    // Neighbouring subsets of one texture (a box's plain sides) go in one draw: each draw costs
    // the software rasteriser far more than its few triangles.
    const size_t nTriangles = std::min(m_anAttributes.size(), m_aVertices.size() / 3);
    for (size_t nStart = 0; nStart < nTriangles;) {
        size_t nEnd = nStart + 1;
        // Subsets 0, 0, 1, 1, 2, 2 whose slots hold textures A, A, B give two draws: 4 triangles
        // from vertex 0, then 2 from vertex 12.
        while (nEnd < nTriangles && (m_anAttributes[nEnd] == m_anAttributes[nStart] ||
                                     subsetTexture(m_anAttributes[nEnd]) == subsetTexture(m_anAttributes[nStart])))
            ++nEnd;
        applySubset(m_anAttributes[nStart]);
        device.DrawPrimitive(D3DPT_TRIANGLELIST, m_aVertices.data() + nStart * 3, int(nEnd - nStart));
        nStart = nEnd;
    }
}

int CDXMeshObject::Draw(int /*nPass*/)
{
    CDXCore* pEngine = GetEngine();
    CRenderDevice* pDevice = pEngine->IsInitialized() ? pEngine->GetDevice() : nullptr;
    CDXCamera* pCamera = GetCamera(this);
    if (!pDevice || !pCamera)
        return 0;
    D3DXMATRIX world;
    const D3DXMATRIX local = GetMotion().GetWorldMatrix();
    const D3DXMATRIX parent = pCamera->GetTop(D3DTS_WORLD);
    // The mesh's own matrix comes first and the parent's after it, so the mesh moves along with
    // its parent. The Pop further down pairs with this Load, and no return may come between them.
    pCamera->Load(D3DTS_WORLD, true, *D3DXMatrixMultiply(&world, &local, &parent));
    // The camera may have moved since its matrices last reached the device.
    pCamera->Apply();
    const bool bAlpha = ApplyAlpha();
    {
        // Held for the whole drawing, since the device reads the vertex and index arrays in place
        // and a rebuild on another thread would replace them.
        std::lock_guard lock(m_meshLock);
        if (m_nKind == kDXMeshOwnBuffers)
            DrawRuns(*pDevice);
    }
    // Leaves no texture or alpha factor behind for whatever is drawn next.
    pDevice->SetTexture(0);
    if (bAlpha)
        pDevice->SetAlphaFactor(-1.0F);
    pCamera->Pop(D3DTS_WORLD);
    // Sends the restored world matrix to the device, which otherwise keeps this mesh's.
    pCamera->Apply();
    return 1;
}

int CDXMeshObject::OnLostDevice()
{
    std::lock_guard lock(m_meshLock);
    // A texture shared by several slots is called once for each of them. The mesh's lock is held
    // meanwhile, so the call must not come back into this mesh.
    for (CDXTextureObject* pTexture : m_apSubsets)
        if (pTexture)
            pTexture->OnLostDevice();
    return 1;
}

int CDXMeshObject::OnResetDevice()
{
    std::lock_guard lock(m_meshLock);
    for (CDXTextureObject* pTexture : m_apSubsets)
        if (pTexture)
            pTexture->OnResetDevice();
    return 1;
}
