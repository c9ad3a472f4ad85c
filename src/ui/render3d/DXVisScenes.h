#pragma once
// The objects of the built-in visualisation scenes 0 to 12 (the ball game of scene 11 has its
// own file) and BuildDXVisScene, which adds a
// scene's objects under the root and sets its camera mode and fog. They read the music through
// the engine's visualisation source (beats, changes of the playing file, the data block with
// the waveforms and spectra) and show the engine's images and the playing file's picture; a
// step that needs a block or a picture is skipped without one.
//
// Rulings:
// - The ground's picture is "Ground.jpg" in "Visualizations/3D/Resources/" of the program's
//   folder; without it the ground draws nothing.
// - Every object that draws at random has a generator of its own.
// - The library container keeps no view item (the automation tree is not reached from the
//   engine); it draws and hit-tests the children it is given.
// Thread: the drawing thread (the scene's owner).

#include <array>
#include <memory>
#include <vector>

#include "core/Random.h"
#include "ui/render3d/DXCore.h"
#include "ui/render3d/DXMeshObject.h"
#include "ui/render3d/DXSpectrumBands.h"
#include "ui/render3d/DXTextureObject.h"

inline constexpr int kDXBeatThreshold = 75;
inline constexpr int kDXBallGameScene = 11;

// Adds the objects of scene 0..12 under the root with its camera mode and fog;
// 0 for another index.
int BuildDXVisScene(CDXCore* pEngine, CDXObject* pRoot, int nScene);

// A mesh drawn with a texture, both children of the object.
class CDXShapeObject : public CDXObject {
public:
    explicit CDXShapeObject(CDXCore* pEngine);
    CDXMeshObject* GetMesh() const { return m_pMesh; }
    CDXTextureObject* GetTexture() const { return m_pTexture; }

protected:
    // The logo (opaque, or the playing file's picture) when the texture has none or the source
    // tells of a change.
    void RefreshLogo(float fFactor, bool bOpaque);
    // The mesh with the texture, placed by the matrix within the current world.
    int DrawMesh(CDXMeshObject* pMesh, CDXTextureObject* pTexture, const D3DXMATRIX& place);
    IDXVisSource* Source() const { return GetEngine()->GetVisSource(); }

    CDXMeshObject* m_pMesh;
    CDXTextureObject* m_pTexture;
};

class CDXGround final : public CDXShapeObject {
public:
    explicit CDXGround(CDXCore* pEngine, float fAlpha = 1.0F);
    int Draw(int nPass) override;
};

class CDXSpectrumBars final : public CDXShapeObject {
public:
    explicit CDXSpectrumBars(CDXCore* pEngine);
    int Animate(float fElapsedMs) override;
    int Draw(int nPass) override;
    const CDXSpectrumBands& GetBands() const { return m_bands; }

private:
    CDXSpectrumBands m_bands{64};
    CDXTextureObject* m_pCapTexture;
    CDXMeshObject* m_pCapMesh;
    std::vector<SDXVertex> m_aUnitBox;
    std::vector<uint16_t> m_anUnitIndices;
};

class CDXImageTerrain final : public CDXShapeObject {
public:
    explicit CDXImageTerrain(CDXCore* pEngine);
    int Animate(float fElapsedMs) override;
    int Draw(int nPass) override;
    float GetHeight(int nRow, int nColumn) const { return m_afHeights[size_t(nRow * 65 + nColumn)]; }

private:
    std::unique_ptr<CDXSpectrumBands> m_spBands;
    std::vector<float> m_afHeights;
};

class CDXWaveTube final : public CDXShapeObject {
public:
    CDXWaveTube(CDXCore* pEngine, float fLength, float fStartRadius, float fEndRadius);
    void SetPlacement(const D3DXMATRIX& placement);
    int Draw(int nPass) override;

private:
    std::vector<SDXVertex> m_aPristine;
    std::vector<uint16_t> m_anIndices;
    D3DXMATRIX m_placement;
    bool m_bPlaced = false;
};

class CDXTubeCube final : public CDXObject {
public:
    explicit CDXTubeCube(CDXCore* pEngine);
    int Draw(int nPass) override;

private:
    CDXWaveTube* m_apTubes[6];
};

class CDXParticles final : public CDXShapeObject {
public:
    enum EMode { eSwarm = 0, eFountain = 1, eBurst = 2 };
    CDXParticles(CDXCore* pEngine, int nMode);
    int Animate(float fElapsedMs) override;
    int Draw(int nPass) override;
    void Emit() { m_bEmit = true; }
    int GetParticleCount() const { return int(m_aParticles.size()); }
    // Particles of their own seed, for frames a test or a benchmark can draw again.
    void SeedRandom(uint32_t nSeed) { m_random.Seed(nSeed); }
    // Every particle as the finest sphere, for a frame to compare the coarser ones against.
    void SetFullDetail(bool bFull) { m_bFullDetail = bFull; }

    struct SSphereDetail {
        int nSlices;
        int nStacks;
    };
    // The spheres a particle may be drawn as, coarsest first; the last is the particles' own.
    // Half as many stacks as slices: a face sinks as far for pi / slices as for pi / (2 stacks).
    static constexpr std::array<SSphereDetail, 3> kSpheres{{{12, 6}, {16, 8}, {16, 16}}};
    // The sphere drawn for a particle whose outline lies that many pixels from its centre
    // (CDXCamera::GetScreenRadius): the coarsest whose outline parts from the finest one's by
    // at most half a pixel.
    static size_t SphereFor(float fScreenRadius);

private:
    void EmitParticles();

    int m_nMode;
    // The meshes of kSpheres; the last is m_pMesh.
    std::array<CDXMeshObject*, kSpheres.size()> m_apSpheres{};
    bool m_bFullDetail = false;
    std::vector<std::unique_ptr<CDXMotion>> m_aParticles;
    bool m_bEmit = false;
    CRandom m_random;
};

class CDXTrackCaption final : public CDXShapeObject {
public:
    explicit CDXTrackCaption(CDXCore* pEngine);
    int Draw(int nPass) override;

private:
    bool m_bBuilt = false;
};

class CDXImageCube final : public CDXShapeObject {
public:
    enum EMode { eFreeSpin = 0, eFaceTurning = 1 };
    CDXImageCube(CDXCore* pEngine, int nMode);
    int Animate(float fElapsedMs) override;
    int Draw(int nPass) override;
    int HitTest(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) override;
    int OnInput(int nKind, int nValue, int nExtra) override;
    int GetCurrentFace() const { return m_nFace; }
    // Turns of their own seed, for frames a test or a benchmark can draw again.
    void SeedRandom(uint32_t nSeed) { m_random.Seed(nSeed); }
    const CDXMotion& GetTurn() const { return m_turn; }

    std::vector<CWString> m_astrImages;

private:
    void PullTo(const D3DXVECTOR3& target, float fStrength, float fDecay);
    void TurnFaces(float fElapsedMs);

    int m_nMode;
    CDXMotion m_turn;
    int m_nFace = -1;
    float m_fSettleMs = 0.0F;
    bool m_bSettled = true;
    bool m_bTurnRequested = false;
    CRandom m_random;
};

class CDXTunnel final : public CDXShapeObject {
public:
    explicit CDXTunnel(CDXCore* pEngine);
    int Animate(float fElapsedMs) override;
    int Draw(int nPass) override;
    float GetDistance() const { return m_travel.m_position.z; }

private:
    void Pull();

    CDXMotion m_travel;
};

class CDXFlightController final : public CDXObject {
public:
    explicit CDXFlightController(CDXCore* pEngine);
    int Animate(float fElapsedMs) override;
    const D3DXMATRIX& GetViewToWorld() const { return m_viewToWorld; }

private:
    CDXMotion m_flight;
    D3DXMATRIX m_viewToWorld;
};

class CDXLibraryContainer final : public CDXObject {
public:
    explicit CDXLibraryContainer(CDXCore* pEngine);
    int HitTest(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) override;
    int GetHitChild() const { return m_nHitChild; }

private:
    int m_nHitChild = -1;
};
