#pragma once
// CDXMeshObject: triangle geometry of 32-byte vertices (position, normal, texture coordinates)
// with optional 16-bit indices and one subset index per triangle, each subset drawn with its
// own texture object. The builders make the shapes the scenes draw (box, band, grid, sphere,
// cylinder, 3D text); the geometry operations bound, centre, scale and map it; Pick and SweptHit test rays against
// its triangles in world space.
// Thread: builders on the thread that owns the scene or in the object's threaded update;
// drawing on the drawing thread; the geometry and the subset table under the mesh's lock.

#include <mutex>
#include <vector>

#include "core/WString.h"
#include "platform/render3d/RenderDevice.h"
#include "ui/render3d/DXObject.h"

class CDXTextureObject;
class CVXImage;

// What the geometry is: none, a library mesh (not made here) or the object's own buffers.
inline constexpr int kDXMeshNone = 0;
inline constexpr int kDXMeshOwnBuffers = 2;

struct SDXPick {
    bool bHit = false;
    int nTriangle = -1;
    float u = 0.0F;
    float v = 0.0F;
    float fDistance = 0.0F;
};

// How deep below its sphere, as a share of the radius, a face of CreateSphere's sphere of that many
// slices and stacks lies at most: two such spheres of one radius part by no more than the deeper
// one's depth, outline included.
float DXSphereFacetDepth(int nSlices, int nStacks);

class CDXMeshObject : public CDXObject {
public:
    explicit CDXMeshObject(CDXCore* pEngine);

    const char16_t* GetTypeName() const override { return u"CDXMeshObject"; }

    void ReleaseBuffers();
    // Room for the vertices and indices, a subset table of vertices / 3 entries (0 with subsets,
    // else -1) and that many new subset textures of its own.
    int CreateBuffers(int nVertices, int nSubsets, int nIndices);
    // Takes the geometry when every index names a vertex and the counts make whole triangles;
    // otherwise refuses it (logged) and leaves the mesh empty. Subsets as CreateBuffers.
    bool SetGeometry(std::vector<SDXVertex> aVertices, std::vector<uint16_t> anIndices, int nSubsets);

    // A unit-radius ring segment from the near centre at depth to the far centre at depth +
    // length.
    bool CreateBand(float fLength, float fDepth, float fNearX, float fNearY, float fFarX, float fFarY, float fNearU,
                    float fFarU);
    // A height field of columns x rows cells (heights: (columns + 1) x (rows + 1), or none).
    bool CreateGrid(float fWidth, float fDepth, int nColumns, int nRows, const float* pfHeights, float fOriginX,
                    float fBaseY, float fOriginZ);
    // From the corner to corner + size, two triangles a face, each face the whole texture
    // (mirrored in u with bMirror, so it reads right from inside).
    bool CreateBox(float fSizeX, float fSizeY, float fSizeZ, float fCornerX, float fCornerY, float fCornerZ,
                   bool bMirror);
    bool CreateCenteredBox(float fSizeX, float fSizeY, float fSizeZ, bool bMirror = false);
    // About the z axis, centred on the origin: the start radius at -length / 2, the end radius
    // at +length / 2, 8 slices and 80 stacks, closed at both ends.
    bool CreateCylinder(float fStartRadius, float fEndRadius, float fLength);
    // The text's solid in "Arial" (or the family that stands in for it): an em high, from x = 0
    // on the baseline, its front at z = 0 and 0.4 deep; false for a text with no outline.
    bool CreateText(const CWString& strText);
    // Slices about y and stacks from top to bottom, mapped spherically.
    bool CreateSphere(float fRadius, int nSlices, int nStacks, bool bFlip);

    // Every slot gets the texture object (not its own); -1 keeps the count (at least 1).
    void SetSubsetCount(int nCount, CDXTextureObject* pShared);
    // Every slot shows the texture of the object the mesh is a child of, without holding it
    // (a reference would keep both alive for ever).
    void SetSubsetCountOfParent(int nCount, CDXTextureObject* pParent);
    // 0 for an index outside the table; the mesh owns the new texture.
    int SetSubsetTexture(int nIndex, CDXTextureObject* pTexture);
    // A new texture of the mesh's own with the image copied in, for slot nIndex.
    int SetSubsetImage(int nIndex, const CVXImage* pImage, float fAspect = 0.0F);
    CDXTextureObject* GetSubsetTexture(int nIndex) const;
    int GetSubsetCount() const;
    // Triangle t to subset t / 2: a box's six faces.
    void AssignFaceMaterials();
    void SetSortTranslucent(bool bSort) { m_bSortTranslucent = bSort; }

    bool GetBoundingBox(D3DXVECTOR3* pMin, D3DXVECTOR3* pMax) const;
    bool GetBoundingSphere(D3DXVECTOR3* pCentre, float* pfRadius) const;
    D3DXVECTOR3 GetCentre(bool bInWorld) const;
    void TransformVertices(const D3DXMATRIX& matrix);
    // The bounding box's centre onto the target (the origin for none).
    void Recentre(const D3DXVECTOR3* pTarget);
    void NormaliseSize(float fSize);
    void MapSpherical(bool bFlip);

    // The nearest triangle the world-space ray hits through the object's motion.
    SDXPick Pick(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) const;
    // Whether the moving record reaches a triangle in this step.
    bool SweptHit(const CDXMotion& moving, float fElapsedMs) const;

    int GetKind() const;
    int GetVertexCount() const;
    int GetIndexCount() const;
    // The subset of each triangle (-1 none).
    std::vector<int> GetAttributes() const;
    std::vector<SDXVertex> GetVertices() const;
    // Empty for a plain triangle list.
    std::vector<uint16_t> GetIndices() const;
    bool NeedsRebuild() const { return m_bRebuild; }

    int HitTest(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) override;
    int Draw(int nPass) override;
    int OnLostDevice() override;
    int OnResetDevice() override;

protected:
    ~CDXMeshObject() override;

private:
    void ReleaseBuffersLocked();
    void AddSubsetTexturesLocked(int nCount);
    void ClearSubsetsLocked();
    // The triangles' corners, indexed or not.
    std::vector<SDXVertex> TriangleCornersLocked() const;
    void DrawRuns(CRenderDevice& device);

    mutable std::mutex m_meshLock;
    int m_nKind = kDXMeshNone;
    std::vector<SDXVertex> m_aVertices;
    std::vector<uint16_t> m_anIndices;
    std::vector<int> m_anAttributes;
    // Each slot holds a reference (but the parent's); the flags mark the textures the mesh made.
    std::vector<CDXTextureObject*> m_apSubsets;
    std::vector<bool> m_abOwned;
    CDXTextureObject* m_pParentTexture = nullptr;
    bool m_bSortTranslucent = true;
    bool m_bRebuild = true;
};
