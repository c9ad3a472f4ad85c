/*
 * Builds the music-driven 3D scenes and the objects they are made of. BuildDXVisScene sets the
 * camera and fog for a scene number and hangs that scene's objects under the root. From then on an
 * object's Animate advances its state by the elapsed milliseconds and its Draw turns that state
 * into meshes. What follows the music reads the same source: its beat, its data block and its
 * report of a changed file. Most shapes hold one mesh and one texture and draw through DrawMesh,
 * which puts their place on the camera's world stack and takes it off again, so a parent's matrix
 * carries over to what is drawn under it.
 */
#include "ui/render3d/DXVisScenes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/window/Keyboard.h"
#include "system/folders/Folders.h"
#include "ui/render3d/DXBallGame.h"
#include "ui/render3d/DXMirrorStack.h"
#include "ui/render3d/DXTransform.h"

namespace {

constexpr float kScenePi = std::numbers::pi_v<float>;
// Samples of the first waveform in the source's block, one signed byte each.
constexpr int kWaveSamples = 1024;
// Points along a side of the terrain: one more than the 64 cells CreateGrid is asked for. It is
// also the number of spectrum bands the terrain uses.
constexpr int kTerrainPoints = 65;
constexpr char16_t kGroundPicture[] = u"Visualizations/3D/Resources/Ground.jpg";

D3DXMATRIX Translation(float x, float y, float z)
{
    D3DXMATRIX m;
    return *D3DXMatrixTranslation(&m, x, y, z);
}

D3DXMATRIX Rotation(float fYaw, float fPitch, float fRoll)
{
    D3DXMATRIX m;
    return *D3DXMatrixRotationYawPitchRoll(&m, fYaw, fPitch, fRoll);
}

// Points are row vectors, so a acts first and b second. Swapping the arguments turns "move out,
// then swing about the origin" into "turn on the spot, then move".
D3DXMATRIX Product(const D3DXMATRIX& a, const D3DXMATRIX& b)
{
    D3DXMATRIX m;
    return *D3DXMatrixMultiply(&m, &a, &b);
}

std::unique_ptr<CDXBehaviour> Pull(const D3DXVECTOR3& target, float fStrength, float fDecay, bool bRotation,
                                   int nRunMode = kDXRunBlocking)
{
    return std::make_unique<CDXPullBehaviour>(target, fStrength, fDecay, bRotation, nRunMode);
}

// No source counts as no beat, so the scenes also animate without one.
bool IsBeat(IDXVisSource* pSource)
{
    return pSource && pSource->IsBeat(kDXBeatThreshold) != 0;
}

} // namespace

// ---- Shapes

CDXShapeObject::CDXShapeObject(CDXCore* pEngine) : CDXObject(pEngine)
{
    m_pMesh = new CDXMeshObject(pEngine);
    AddChild(m_pMesh);
    m_pTexture = new CDXTextureObject(pEngine);
    AddChild(m_pTexture);
}

// Cheap enough to call on each draw: the picture is renewed while there is none, or when the
// source reports another file. Without a source a picture once loaded stays.
void CDXShapeObject::RefreshLogo(float fFactor, bool bOpaque)
{
    IDXVisSource* pSource = Source();
    if (m_pTexture->HasTexture() && !(pSource && pSource->HasChanged() != 0))
        return;
    if (bOpaque)
        (void)m_pTexture->ShowOpaqueLogo(fFactor);
    else
        (void)m_pTexture->ShowLogo(fFactor);
}

// Draws a mesh at a place relative to the current world matrix. Returns 0 without a camera or with
// an empty mesh, otherwise the result of the mesh's Render. A null pTexture leaves the mesh's
// textures as they are, which the caption and the image cube rely on.
int CDXShapeObject::DrawMesh(CDXMeshObject* pMesh, CDXTextureObject* pTexture, const D3DXMATRIX& place)
{
    CDXCamera* pCamera = GetCamera(this);
    if (!pCamera || pMesh->GetVertexCount() == 0)
        return 0;
    if (pTexture)
        pMesh->SetSubsetCount(-1, pTexture);
    // The place goes ahead of the matrix already on the stack, so an object inside another, such
    // as a tube of the cube, moves along with it. The Pop below must match this Load, or later
    // objects would inherit this place.
    pCamera->Load(D3DTS_WORLD, true, Product(place, pCamera->GetTop(D3DTS_WORLD)));
    const int nResult = pMesh->Render(2);
    pCamera->Pop(D3DTS_WORLD);
    pCamera->Apply();
    return nResult;
}

// ---- Ground

CDXGround::CDXGround(CDXCore* pEngine, float fAlpha) : CDXShapeObject(pEngine)
{
    // 9 x 9 points 32 apart from -128 to 128, the picture repeating every 8 units.
    std::vector<SDXVertex> aVertices;
    // 81 points row by row with normals straight up. Column 8 gives x = -128 + 256 = 128 and a
    // texture coordinate of 32, so 256 units carry 32 repeats.
    for (int row = 0; row <= 8; ++row)
        for (int column = 0; column <= 8; ++column)
            aVertices.push_back(SDXVertex{-128.0F + 32.0F * float(column), 0.0F, -128.0F + 32.0F * float(row), 0.0F,
                                          1.0F, 0.0F, float(column) * 4.0F, float(row) * 4.0F});
    std::vector<uint16_t> anIndices;
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column) {
            // The corner of a cell with the smallest x and z; i + 9 is the same column one row on.
            // Cell 0 gives the triangles 0, 9, 1 and 1, 9, 10, both clockwise seen from above. The
            // highest index is 80.
            const auto i = uint16_t(row * 9 + column);
            for (uint16_t n : {i, uint16_t(i + 9), uint16_t(i + 1), uint16_t(i + 1), uint16_t(i + 9), uint16_t(i + 10)})
                anIndices.push_back(n);
        }
    (void)m_pMesh->SetGeometry(std::move(aVertices), std::move(anIndices), 0);
    m_pMesh->GetMotion().m_bAlphaInUse = true;
    // The given alpha is scaled down, so even 1.0 leaves the ground translucent; the fountain
    // scene's 0.95 becomes 0.76.
    m_pMesh->GetMotion().m_fAlpha = 0.8F * fAlpha;
    (void)m_pTexture->LoadImageFile(GetProgramFolder() + kGroundPicture, 1.0F);
}

int CDXGround::Draw(int /*nPass*/)
{
    // Without its picture the ground is left out altogether rather than drawn plain.
    if (!m_pTexture->HasTexture())
        return 0;
    D3DXMATRIX identity;
    return DrawMesh(m_pMesh, m_pTexture, *D3DXMatrixIdentity(&identity));
}

// ---- Spectrum bars

CDXSpectrumBars::CDXSpectrumBars(CDXCore* pEngine) : CDXShapeObject(pEngine)
{
    m_pCapTexture = new CDXTextureObject(pEngine);
    AddChild(m_pCapTexture);
    m_pCapMesh = new CDXMeshObject(pEngine);
    AddChild(m_pCapMesh);
}

int CDXSpectrumBars::Animate(float fElapsedMs)
{
    IDXVisSource* pSource = Source();
    // The bars get the opaque logo, which the nearest-first order in Draw counts on, and the caps
    // the ordinary one. The bars' texture alone decides when both are renewed.
    if (!m_pTexture->HasTexture() || (pSource && pSource->HasChanged() != 0)) {
        (void)m_pTexture->ShowOpaqueLogo(0.5F);
        (void)m_pCapTexture->ShowLogo(0.5F);
    }
    m_bands.Update(fElapsedMs, pSource ? pSource->GetData() : nullptr);
    return 1;
}

int CDXSpectrumBars::Draw(int /*nPass*/)
{
    // A unit box from its base, copied scaled and moved for every bar and cap into two meshes
    // built anew each frame, so that the bars take two draws.
    if (m_aUnitBox.empty()) {
        // The box is needed just long enough to copy its vertices and indices; the reference holds
        // it until the end of this block. If it cannot be made, m_aUnitBox stays empty and the
        // next draw tries again.
        CDXMeshObject* pUnit = new CDXMeshObject(GetEngine());
        CDXObjectRef unit(pUnit);
        // The base lies at y = 0 and the box is centred in x and z, so scaling y by a height makes
        // a bar grow upwards from the ground.
        if (!pUnit->CreateBox(1.0F, 1.0F, 1.0F, -0.5F, 0.0F, -0.5F, false))
            return 0;
        m_aUnitBox = pUnit->GetVertices();
        m_anUnitIndices = pUnit->GetIndices();
    }
    const CDXCamera* pCamera = GetCamera(this);
    if (!pCamera)
        return 0;
    // The rows reach far to the sides and behind the eye: a box out of view is left out.
    const std::array<D3DXPLANE, 6> aSides = pCamera->GetViewSides(pCamera->GetTop(D3DTS_WORLD));
    std::vector<SDXVertex> aBars, aCaps;
    std::vector<uint16_t> anBars, anCaps;
    // Tests the sphere around the box: half its diagonal is the root of 0.5² + 0.5² + (height /
    // 2)². A bar 2 high gets a radius of about 1.22 about its middle.
    const auto MayShow = [&](float x, float fBase, float fHeight, float z) {
        const float fHalf = fHeight / 2.0F;
        return DXSphereMayShow(aSides, {x, fBase + fHalf, z}, std::sqrt(0.5F + fHalf * fHalf));
    };
    const auto AddBox = [&](std::vector<SDXVertex>& aVertices, std::vector<uint16_t>& anIndices, float x, float fBase,
                            float fHeight, float z) {
        // The copied indices count from 0 and have to be moved past the boxes already in the mesh.
        // They are 16 bits wide, so one mesh can address at most 65,536 vertices; more bands or
        // rows must stay within that.
        const auto nFirst = uint16_t(aVertices.size());
        // Each vertex is a copy, so the unit box itself stays unchanged. The normals need no
        // correction, because stretching along y keeps the box's faces square to the axes.
        for (SDXVertex vertex : m_aUnitBox) {
            vertex.x += x;
            vertex.y = fBase + vertex.y * fHeight;
            vertex.z += z;
            aVertices.push_back(vertex);
        }
        for (uint16_t n : m_anUnitIndices)
            anIndices.push_back(uint16_t(nFirst + n));
    };
    // The bars are opaque (unless seen through a reflection's fade): nearest first, a bar
    // behind another is turned away at the depth test before it is filled. The caps may show
    // through each other and keep their order.
    const CDXMirrorStack* pMirrors = GetEngine()->GetMirrorStack();
    const bool bNearestFirst = !pMirrors || pMirrors->GetAlpha() >= 1.0F;
    // The eye and the view sides are both asked for with the current world matrix, so they can be
    // compared with the bars' own coordinates. The result may be ignored: a wrong eye changes the
    // order of opaque bars, which costs time but not the picture.
    D3DXVECTOR3 eye{0, 0, 0};
    (void)pCamera->GetEye(pCamera->GetTop(D3DTS_WORLD), &eye);
    struct SBarPlace {
        float fDistance;
        float x;
        float z;
        float fHeight;
    };
    std::vector<SBarPlace> aBarPlaces;
    for (int i = 0; i < m_bands.GetCount(); ++i) {
        // A level of 400 makes a bar 2 units high. A peak of 400 puts the cap's base at 2.1, so a
        // gap of 0.1 stays between them. At level 0 there is no bar, but the cap still lies just
        // above the ground.
        const float fHeight = float(m_bands.GetLevel(i)) / 200.0F;
        const float fPeak = float(m_bands.GetPeak(i)) / 200.0F + 0.1F;
        // The same spectrum is repeated in 17 rows 3 units apart, from z = -24 to 24. Band 0
        // stands at x = -16 and band 16 in the middle.
        for (int j = -8; j <= 8; ++j) {
            const float x = float(i - 16), z = 3.0F * float(j);
            if (fHeight > 0.0F && MayShow(x, 0.0F, fHeight, z)) {
                const float fDistance = bNearestFirst ? std::hypot(x - eye.x, fHeight / 2.0F - eye.y, z - eye.z) : 0.0F;
                aBarPlaces.push_back({fDistance, x, z, fHeight});
            }
            if (MayShow(x, fPeak, 0.1F, z))
                AddBox(aCaps, anCaps, x, fPeak, 0.1F, z);
        }
    }
    // Equal distances keep the rows' order.
    if (bNearestFirst)
        std::stable_sort(aBarPlaces.begin(), aBarPlaces.end(),
                         [](const SBarPlace& a, const SBarPlace& b) { return a.fDistance < b.fDistance; });
    // The boxes are built only after the sort, because their order in the mesh is the order in
    // which they are filled.
    for (const SBarPlace& place : aBarPlaces)
        AddBox(aBars, anBars, place.x, 0.0F, place.fHeight, place.z);
    D3DXMATRIX identity;
    (void)D3DXMatrixIdentity(&identity);
    // The vertices already carry their places, hence the identity matrix. With nothing in view the
    // mesh keeps its old geometry and is not drawn.
    if (!aBars.empty() && m_pMesh->SetGeometry(std::move(aBars), std::move(anBars), 0))
        (void)DrawMesh(m_pMesh, m_pTexture, identity);
    if (!aCaps.empty() && m_pCapMesh->SetGeometry(std::move(aCaps), std::move(anCaps), 0))
        (void)DrawMesh(m_pCapMesh, m_pCapTexture, identity);
    return 1;
}

// ---- Image terrain

CDXImageTerrain::CDXImageTerrain(CDXCore* pEngine)
    : CDXShapeObject(pEngine), m_afHeights(size_t(kTerrainPoints * kTerrainPoints), 0.0F)
{
}

int CDXImageTerrain::Animate(float fElapsedMs)
{
    CDXCore* pEngine = GetEngine();
    IDXVisSource* pSource = Source();
    // The mesh is empty until the CreateGrid below has run, so this test also catches the first
    // frame. Moving CreateGrid ahead of it would leave the terrain without a picture until the
    // file changes.
    if (m_pMesh->GetVertexCount() == 0 || (pSource && pSource->HasChanged() != 0)) {
        std::vector<CWString>& astrImages = pEngine->GetImageList();
        if (!astrImages.empty())
            (void)m_pTexture->ShowNextImage(2.0F);
        else
            (void)m_pTexture->ShowLogo(2.0F);
    }
    if (!m_spBands)
        m_spBands = std::make_unique<CDXSpectrumBands>(kTerrainPoints);
    m_spBands->Update(fElapsedMs, pSource ? pSource->GetData() : nullptr);
    // The bass rises in the middle, the treble at the corners.
    const float fReach = std::sqrt(2.0F * 32.0F * 32.0F);
    for (int r = 0; r < kTerrainPoints; ++r)
        for (int c = 0; c < kTerrainPoints; ++c) {
            // Distance from the middle point (32, 32), which picks the band. The middle of an edge
            // is 32 away and takes band 32 * 64 / 45.25 = 45. A corner is 45.25 away and takes the
            // last band or, by rounding, the one before; the minimum keeps the index within the 65
            // bands.
            const float d = std::hypot(float(r - 32), float(c - 32));
            const int nBand = std::min(kTerrainPoints - 1, int(d * 64.0F / fReach));
            // Row by row, as many values as the grid of 64 by 64 cells has points. A level of 200
            // raises the point by one unit.
            m_afHeights[size_t(r * kTerrainPoints + c)] = float(m_spBands->GetLevel(nBand)) / 200.0F;
        }
    (void)m_pMesh->CreateGrid(20.0F, 20.0F, 64, 64, m_afHeights.data(), -10.0F, -5.0F, -10.0F);
    return 1;
}

int CDXImageTerrain::Draw(int /*nPass*/)
{
    D3DXMATRIX identity;
    return DrawMesh(m_pMesh, m_pTexture->HasTexture() ? m_pTexture : nullptr, *D3DXMatrixIdentity(&identity));
}

// ---- Waveform tubes

CDXWaveTube::CDXWaveTube(CDXCore* pEngine, float fLength, float fStartRadius, float fEndRadius)
    : CDXShapeObject(pEngine)
{
    (void)m_pMesh->CreateCylinder(fStartRadius, fEndRadius, fLength);
    // Kept as the undisturbed shape: Draw shifts a copy of it each time, so the shifts of one
    // frame do not add to those of the last. If the cylinder could not be made this is empty and
    // Draw returns 0.
    m_aPristine = m_pMesh->GetVertices();
    m_anIndices = m_pMesh->GetIndices();
    (void)D3DXMatrixIdentity(&m_placement);
}

void CDXWaveTube::SetPlacement(const D3DXMATRIX& placement)
{
    m_placement = placement;
    m_bPlaced = true;
}

int CDXWaveTube::Draw(int /*nPass*/)
{
    IDXVisSource* pSource = Source();
    const uint8_t* pBlock = pSource ? pSource->GetData() : nullptr;
    if (!pBlock || m_aPristine.empty())
        return 0;
    std::vector<SDXVertex> aVertices = m_aPristine;
    const size_t n = aVertices.size();
    for (size_t i = 0; i < n; ++i) {
        // Spreads the waveform over the vertices in the order the mesh lists them, not by their
        // position along the tube. With 200 vertices, vertex 50 takes sample 256.
        const int nSample = std::clamp(int(double(i) / double(n) * kWaveSamples), 0, kWaveSamples - 1);
        // The block holds unsigned bytes but the samples are signed: 100 gives a shift of 2.0, and
        // 200 is read as -56 and gives -1.12. The same shift goes to x and y, so the tube swings
        // along a diagonal.
        const float s = float(int8_t(pBlock[nSample])) / 50.0F;
        aVertices[i].x += s;
        aVertices[i].y += s;
    }
    (void)m_pMesh->SetGeometry(std::move(aVertices), m_anIndices, 0);
    RefreshLogo(0.5F, false);
    D3DXMATRIX identity;
    return DrawMesh(m_pMesh, m_pTexture->HasTexture() ? m_pTexture : nullptr,
                    m_bPlaced ? m_placement : *D3DXMatrixIdentity(&identity));
}

// ---- Tube cube

namespace {
// Shared by every tube cube.
float g_fCubeYaw = 0.0F, g_fCubePitch = 0.0F, g_fCubeRoll = 0.0F;
} // namespace

CDXTubeCube::CDXTubeCube(CDXCore* pEngine) : CDXObject(pEngine)
{
    // Each tube is first moved away from the origin and then swung about it. The second, for
    // instance, moves to (0, 0, 5) and half a turn of yaw takes it to (0, 0, -5).
    const D3DXMATRIX aPlaces[6] = {
        Product(Translation(0, 0, 5), Rotation(0, 0, 0)),
        Product(Translation(0, 0, 5), Rotation(kScenePi, 0, 0)),
        Product(Translation(5, 0, 0), Rotation(kScenePi / 2, 0, 0)),
        Product(Translation(-5, 0, 0), Rotation(3 * kScenePi / 2, 0, 0)),
        Product(Translation(0, -5, 0), Rotation(0, kScenePi / 2, 0)),
        Product(Translation(0, 5, 0), Rotation(0, 3 * kScenePi / 2, 0)),
    };
    for (int i = 0; i < 6; ++i) {
        m_apTubes[i] = new CDXWaveTube(pEngine, 10.0F, 0.2F, 0.0F);
        m_apTubes[i]->SetPlacement(aPlaces[i]);
        AddChild(m_apTubes[i]);
    }
}

int CDXTubeCube::Draw(int nPass)
{
    // The angles advance with each draw and not with elapsed time: at 30 draws a second the yaw
    // turns 1.2 radians. As they are shared, several cubes keep the same attitude and turn it on
    // together.
    g_fCubeYaw += 0.04F;
    g_fCubePitch += 0.07F;
    g_fCubeRoll += 0.03F;
    CDXCamera* pCamera = GetCamera(this);
    if (!pCamera)
        return 0;
    // The cube turns about its own centre first and is then moved 5 units along z; the other way
    // round it would circle the origin.
    const D3DXMATRIX cube = Product(Rotation(g_fCubeYaw, g_fCubePitch, g_fCubeRoll), Translation(0, 0, 5));
    pCamera->Load(D3DTS_WORLD, true, Product(cube, pCamera->GetTop(D3DTS_WORLD)));
    // The tubes have to be drawn while the cube's matrix is on the stack, since their DrawMesh
    // multiplies their own places onto it.
    for (CDXWaveTube* pTube : m_apTubes)
        (void)pTube->Draw(nPass);
    pCamera->Pop(D3DTS_WORLD);
    pCamera->Apply();
    return 1;
}

// ---- Particles

namespace {
constexpr float kParticleRadius = 0.2F;
// How far, in pixels, the flat facets of a sphere may fall short of the round outline before a
// finer sphere is taken.
constexpr float kMaxOutlineShiftPx = 0.5F;
} // namespace

CDXParticles::CDXParticles(CDXCore* pEngine, int nMode) : CDXShapeObject(pEngine), m_nMode(nMode)
{
    // Triangle set-up is most of what a particle costs: a sphere seen small takes fewer.
    m_apSpheres.back() = m_pMesh;
    // kSpheres runs from coarse to fine. The finest place is taken by the inherited mesh, which is
    // a child already, so meshes are created and added for the others alone.
    for (size_t i = 0; i + 1 < kSpheres.size(); ++i) {
        m_apSpheres[i] = new CDXMeshObject(pEngine);
        AddChild(m_apSpheres[i]);
    }
    // The same radius for all levels, so changing the level with distance does not change a
    // particle's size.
    for (size_t i = 0; i < kSpheres.size(); ++i)
        (void)m_apSpheres[i]->CreateSphere(kParticleRadius, kSpheres[i].nSlices, kSpheres[i].nStacks, false);
    (void)m_random.SeedRandom();
}

// Picks the coarsest sphere that still looks round at this size, or the last one if none does.
// With a facet depth of 0.05, a radius of 8 pixels strays by 0.4 and is accepted, while 20 pixels
// stray by 1.0 and the search goes on.
size_t CDXParticles::SphereFor(float fScreenRadius)
{
    size_t i = 0;
    while (i + 1 < kSpheres.size() &&
           fScreenRadius * DXSphereFacetDepth(kSpheres[i].nSlices, kSpheres[i].nStacks) > kMaxOutlineShiftPx)
        ++i;
    return i;
}

// Adds one batch of particles. A particle has no lifetime of its own: its negative scale rate
// shrinks it until Animate drops it, so a particle with a rate of zero would stay for good.
void CDXParticles::EmitParticles()
{
    const auto Random = [this](float fLow, float fHigh) { return m_random.RandomFloat(fLow, fHigh); };
    const int nCount = m_nMode == eBurst ? 60 : m_nMode == eSwarm ? 40 : 10;
    for (int i = 0; i < nCount; ++i) {
        auto spParticle = std::make_unique<CDXMotion>();
        CDXMotion& p = *spParticle;
        p.m_angularVelocity = D3DXVECTOR3{Random(-2.5F, 2.5F), Random(-2.5F, 2.5F), Random(-2.5F, 2.5F)};
        if (m_nMode == eBurst) {
            // A random direction in the horizontal plane. The pull's target lies 1000 units out
            // that way, so the particles of a batch spread as a flat ring.
            const float a = Random(0.0F, 2.0F * kScenePi);
            p.m_fScaleRate = -0.2F;
            (void)p.AddBehaviour(
                Pull(D3DXVECTOR3{1000.0F * std::sin(a), 0.0F, 1000.0F * std::cos(a)}, 1.5F, 0.0F, false));
        } else if (m_nMode == eSwarm) {
            // The particles fly apart in random directions while a pull to the origin draws them
            // back, which keeps the swarm together.
            p.m_velocity = D3DXVECTOR3{Random(-7.0F, 7.0F), Random(-7.0F, 7.0F), Random(-7.0F, 7.0F)};
            p.m_fScaleRate = -0.3F;
            (void)p.AddBehaviour(Pull(D3DXVECTOR3{0, 0, 0}, 3.0F, 0.0F, false, 0));
        } else {
            // Thrown upwards with a little sideways drift. The pull's target lies so far below
            // that its direction is practically straight down wherever the particle is, so it acts
            // as gravity. The bounce floor of 0.2 is the radius of an unscaled particle.
            p.m_velocity = D3DXVECTOR3{Random(-1.25F, 1.25F), 18.0F, Random(-1.25F, 1.25F)};
            p.m_fScaleRate = -0.1F;
            (void)p.AddBehaviour(Pull(D3DXVECTOR3{0, -1000000.0F, 0}, 20.0F, 0.0F, false));
            (void)p.AddBehaviour(std::make_unique<CDXBounceBehaviour>(
                D3DXVECTOR3{-1000000.0F, 0.2F, -1000000.0F}, D3DXVECTOR3{1000000.0F, 1000000.0F, 1000000.0F}, 0.65F));
        }
        (void)p.AddBehaviour(std::make_unique<CDXDampingBehaviour>(0.005F, 0.005F));
        m_aParticles.push_back(std::move(spParticle));
    }
}

int CDXParticles::Animate(float fElapsedMs)
{
    for (auto& spParticle : m_aParticles) {
        // The floor follows the shrinking radius, so the sphere and not its centre meets the
        // ground: at a scale of 0.5 the floor is 0.1. The behaviour is replaced before Update so
        // that this frame's step already uses it.
        if (m_nMode == eFountain)
            spParticle->ReplaceBehaviour(
                std::make_unique<CDXBounceBehaviour>(D3DXVECTOR3{-1000000.0F, 0.2F * spParticle->m_fScale, -1000000.0F},
                                                     D3DXVECTOR3{1000000.0F, 1000000.0F, 1000000.0F}, 0.75F));
        spParticle->Update(fElapsedMs);
    }
    // New particles come after the update, so they first move in the next frame. A beat and a
    // request in the same frame give one batch, as the flag is cleared either way.
    if (IsBeat(Source()) || m_bEmit)
        EmitParticles();
    m_bEmit = false;
    std::erase_if(m_aParticles, [](const auto& spParticle) { return spParticle->m_fScale <= 0.01F; });
    return 1;
}

int CDXParticles::Draw(int /*nPass*/)
{
    RefreshLogo(0.5F, false);
    const CDXCamera* pCamera = GetCamera(this);
    if (!pCamera)
        return 0;
    // A particle out of view would only be clipped away after its every vertex was lit.
    const std::array<D3DXPLANE, 6> aSides = pCamera->GetViewSides(pCamera->GetTop(D3DTS_WORLD));
    // The sphere's bound about the particle's place, however it turns.
    D3DXVECTOR3 centre;
    float fRadius = 0.0F;
    // Measured on the finest sphere and used for all levels. Adding the distance of the bound's
    // centre covers the particle in any rotation, so the view test below needs just its position
    // and scale.
    if (!m_pMesh->GetBoundingSphere(&centre, &fRadius))
        return 0;
    fRadius += D3DXVec3Length(&centre);
    const D3DXMATRIX world = pCamera->GetTop(D3DTS_WORLD);
    CDXTextureObject* pTexture = m_pTexture->HasTexture() ? m_pTexture : nullptr;
    for (const auto& spParticle : m_aParticles) {
        if (!DXSphereMayShow(aSides, spParticle->m_position, fRadius * spParticle->m_fScale))
            continue;
        const D3DXMATRIX place = spParticle->GetWorldMatrix();
        // The particle's scale and its distance both enter through its place and the world matrix,
        // so the level follows the size on screen. Full detail skips the choice and takes the
        // finest sphere.
        const size_t nSphere = m_bFullDetail
                                   ? kSpheres.size() - 1
                                   : SphereFor(pCamera->GetScreenRadius(Product(place, world), kParticleRadius));
        (void)DrawMesh(m_apSpheres[nSphere], pTexture, place);
    }
    return 1;
}

// ---- Track caption

CDXTrackCaption::CDXTrackCaption(CDXCore* pEngine) : CDXShapeObject(pEngine)
{
}

int CDXTrackCaption::Draw(int /*nPass*/)
{
    IDXVisSource* pSource = Source();
    // Text geometry is rebuilt only for the first draw and for another file. The flag is set
    // before the attempt, so text that cannot be made is not tried again on each frame.
    if (!m_bBuilt || (pSource && pSource->HasChanged() != 0)) {
        m_bBuilt = true;
        const CWString strText = pSource ? pSource->GetText(u"Artist") + u" - " + pSource->GetText(u"Name") : u" - ";
        // The size is set only on a newly made mesh; after a failure the mesh is left alone.
        if (m_pMesh->CreateText(strText))
            m_pMesh->NormaliseSize(16.0F);
    }
    return DrawMesh(m_pMesh, nullptr, GetMotion().GetWorldMatrix());
}

// ---- Image cube

namespace {
// Yaw, pitch and roll, in radians, that the cube turns to for each face. Opposite faces must stay
// next to each other, 0 with 1, 2 with 3 and 4 with 5, because OppositeFace depends on that order.
const D3DXVECTOR3 kFaceTurns[6] = {
    {0, 0, 0},           {kScenePi, 0, 0}, {0, -kScenePi / 2, 0}, {0, kScenePi / 2, 0}, {-kScenePi / 2, 0, 0},
    {kScenePi / 2, 0, 0}};
int OppositeFace(int nFace)
{
    // Flipping the lowest bit swaps the two of a pair: 4 gives 5 and 5 gives 4. The face must not
    // be negative.
    return nFace ^ 1;
}
} // namespace

CDXImageCube::CDXImageCube(CDXCore* pEngine, int nMode) : CDXShapeObject(pEngine), m_nMode(nMode)
{
    (void)m_pMesh->CreateBox(6.0F, 6.0F, 6.0F, -3.0F, -3.0F, -3.0F, false);
    m_pMesh->AssignFaceMaterials();
    // This tilt of about an eighth of a turn in pitch and roll goes into the vertices once, so the
    // spin angles in m_turn can start without it.
    if (m_nMode == eFreeSpin)
        m_pMesh->TransformVertices(Rotation(0.0F, 0.785F, 0.785F));
    (void)m_random.SeedRandom();
}

// m_turn is a motion whose position is used as the cube's three angles, so a pull on it turns the
// cube. The former pull and damping are removed first, or they would pile up with each beat.
void CDXImageCube::PullTo(const D3DXVECTOR3& target, float fStrength, float fDecay)
{
    m_turn.RemoveBehaviours(kDXBehaviourDamping);
    m_turn.RemoveBehaviours(kDXBehaviourPull);
    (void)m_turn.AddBehaviour(std::make_unique<CDXDampingBehaviour>(1.0F, 1.0F));
    (void)m_turn.AddBehaviour(Pull(target, fStrength, fDecay, false, 0));
}

int CDXImageCube::OnInput(int nKind, int nValue, int nExtra)
{
    // Input of kind 0 turns the cube with a strength of 200, against 4 for a beat. The targets are
    // up to 99 radians away, so the cube makes many turns on its way. The base class gets the
    // input in either case.
    if (nKind == 0 && m_nMode == eFreeSpin)
        PullTo(D3DXVECTOR3{float(m_random.Draw() % 100), float(m_random.Draw() % 100), float(m_random.Draw() % 100)},
               200.0F, 16.0F);
    return CDXShapeObject::OnInput(nKind, nValue, nExtra);
}

// Runs in steps over several frames: a request starts the pull to the current face, nearness ends
// the pull and starts a pause, and a beat after the pause picks the next face and makes a new
// request.
void CDXImageCube::TurnFaces(float fElapsedMs)
{
    // Taken before a beat can change m_nFace below. The new face is therefore aimed at from the
    // next call on, when the request is handled.
    const D3DXVECTOR3 target = m_nFace >= 0 ? kFaceTurns[m_nFace] : D3DXVECTOR3{0, 0, 0};
    if (m_bTurnRequested) {
        m_turn.ClearBehaviours();
        (void)m_turn.AddBehaviour(Pull(target, 2.094F, 0.0F, false, 0));
        m_turn.m_bSpeedLimit = true;
        m_turn.m_fMaxSpeed = 0.5F;
        m_bSettled = false;
        m_bTurnRequested = false;
    } else if (IsBeat(Source()) && m_bSettled && m_fSettleMs <= 0.0F) {
        int nFace = m_nFace;
        // Draws again while the face is the current one or its opposite. From face 2 this leaves
        // 0, 1, 4 and 5.
        while (nFace == m_nFace || (m_nFace >= 0 && nFace == OppositeFace(m_nFace)))
            nFace = m_random.Draw() % 6;
        m_nFace = nFace;
        // The picture changes before the turn towards this face begins. There is no texture here
        // until the first Draw has given the faces theirs.
        if (CDXTextureObject* pTexture = m_pMesh->GetSubsetTexture(m_nFace))
            (void)pTexture->ShowNextImage(1.0F);
        m_bTurnRequested = true;
    } else if (!m_bSettled) {
        const D3DXVECTOR3& at = m_turn.m_position;
        const bool bNear = std::hypot(at.x - target.x, at.y - target.y, at.z - target.z) < 0.1F;
        // Near means within 0.1 radian over the three angles. The pull is exchanged for damping
        // and an approach to the exact angles, and the pause of 5000 ms begins; beats are ignored
        // until it has run out.
        if (bNear && m_turn.RemoveBehaviours(kDXBehaviourPull) > 0) {
            (void)m_turn.AddBehaviour(std::make_unique<CDXDampingBehaviour>(1.0F, 1.0F));
            m_turn.SetApproachTarget(target.x, target.y, target.z, 4.0F, 0.001F, true, false);
            m_fSettleMs = 5000.0F;
            m_bSettled = true;
        }
    }
    // Counts on below zero, which does no harm as the test above asks for zero or less.
    m_fSettleMs -= fElapsedMs;
}

int CDXImageCube::Animate(float fElapsedMs)
{
    if (m_nMode == eFreeSpin) {
        if (IsBeat(Source()))
            PullTo(
                D3DXVECTOR3{float(m_random.Draw() % 100), float(m_random.Draw() % 100), float(m_random.Draw() % 100)},
                4.0F, 16.0F);
    } else {
        TurnFaces(fElapsedMs);
    }
    m_turn.Update(fElapsedMs);
    return 1;
}

int CDXImageCube::Draw(int /*nPass*/)
{
    IDXVisSource* pSource = Source();
    const bool bMissing = !m_pMesh->GetSubsetTexture(0) || !m_pMesh->GetSubsetTexture(0)->HasTexture();
    // Face 0 stands for all six: while it has no picture, each draw tries to load them again. A
    // changed file reloads the freely spinning cube alone; the other mode gets new pictures as its
    // faces turn.
    if (bMissing || (m_nMode == eFreeSpin && pSource && pSource->HasChanged() != 0)) {
        // The references hold the new textures until the faces take them.
        std::vector<std::unique_ptr<CDXObjectRef>> aLoaded;
        const auto NewTexture = [this, &aLoaded] {
            auto* pTexture = new CDXTextureObject(GetEngine());
            aLoaded.push_back(std::make_unique<CDXObjectRef>(pTexture));
            return pTexture;
        };
        // Takes the first six pictures that load. One that fails gives up its place again, so the
        // next name in the list can fill it.
        for (size_t i = 0; i < m_astrImages.size() && aLoaded.size() < 6; ++i)
            if (!NewTexture()->LoadImageFile(m_astrImages[i], 1.0F))
                aLoaded.pop_back();
        // Guarantees at least one entry, without which the remainder below would divide by zero.
        if (aLoaded.empty())
            for (int i = 0; i < 6; ++i)
                (void)NewTexture()->ShowNextImage(1.0F);
        m_pMesh->SetSubsetCount(6, nullptr);
        // Fewer than six pictures are repeated: with four, faces 4 and 5 show pictures 0 and 1
        // again.
        for (int k = 0; k < 6; ++k)
            (void)m_pMesh->SetSubsetTexture(k,
                                            static_cast<CDXTextureObject*>(aLoaded[size_t(k) % aLoaded.size()]->Get()));
    }
    // The angles of m_turn become the object's rotation. The object's own angular velocity is
    // cleared so that it adds no spin to them.
    GetMotion().m_rotation = m_turn.m_position;
    GetMotion().m_angularVelocity = D3DXVECTOR3{0, 0, 0};
    return DrawMesh(m_pMesh, nullptr, GetMotion().GetWorldMatrix());
}

// Tests the ray against the mesh's bounding sphere, moved by the object's position, so a ray just
// past a corner of the cube may count as a hit. A zero direction misses.
int CDXImageCube::HitTest(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction)
{
    D3DXVECTOR3 centre;
    float fRadius = 0.0F;
    if (!m_pMesh->GetBoundingSphere(&centre, &fRadius))
        return 0;
    const D3DXVECTOR3& position = GetMotion().m_position;
    // The ray's nearest approach to the centre.
    const D3DXVECTOR3 toCentre{centre.x + position.x - origin.x, centre.y + position.y - origin.y,
                               centre.z + position.z - origin.z};
    const float fLength = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (fLength <= 0.0F)
        return 0;
    // Distance along the ray to the point nearest the centre; dividing by the length allows a
    // direction of any length. With the centre at (3, 0, 10) from the origin and the direction (0,
    // 0, 2), t is 20 / 2 = 10 and the squared distance 109 - 100 = 9, a hit from a radius of 3. A
    // negative t means the centre lies behind and counts as a miss.
    const float t = (toCentre.x * direction.x + toCentre.y * direction.y + toCentre.z * direction.z) / fLength;
    const float fSquared = toCentre.x * toCentre.x + toCentre.y * toCentre.y + toCentre.z * toCentre.z - t * t;
    return t >= 0.0F && fSquared <= fRadius * fRadius ? 1 : 0;
}

// ---- Tunnel

CDXTunnel::CDXTunnel(CDXCore* pEngine) : CDXShapeObject(pEngine)
{
    (void)m_travel.AddBehaviour(std::make_unique<CDXDampingBehaviour>(0.5F, 0.5F));
    Pull();
}

void CDXTunnel::Pull()
{
    // Each beat replaces the decaying pull with a fresh one instead of adding another. The ::
    // below is needed because this method's own name hides the helper function.
    m_travel.RemoveBehaviours(kDXBehaviourPull);
    (void)m_travel.AddBehaviour(::Pull(D3DXVECTOR3{0, 0, 1000000.0F}, 20.0F, 3.6F, false));
}

int CDXTunnel::Animate(float fElapsedMs)
{
    if (IsBeat(Source()))
        Pull();
    m_travel.Update(fElapsedMs);
    return 1;
}

int CDXTunnel::Draw(int /*nPass*/)
{
    const float z = m_travel.m_position.z;
    const float t = 0.03F * z;
    RefreshLogo(1.0F, false);
    // The remainder of the distance travelled over 3 units, from above -3 up to 0: z = 4 gives -4
    // + 3 = -1. Three bands make one repeat of the picture, so when d jumps back from nearly -3 to
    // 0 the pattern continues without a visible step.
    float d = -z - 3.0F * std::trunc(-z / 3.0F);
    float u = 0.0F;
    float fPreviousX = 0.0F, fPreviousY = 0.0F;
    D3DXMATRIX identity;
    (void)D3DXMatrixIdentity(&identity);
    while (d < 60.0F) {
        // The bend grows with distance: at d = 0 the tunnel is centred and at d = 30 it swings up
        // to 10 units aside. t moves the bends as the flight goes on, at different rates for x and
        // y.
        const float x = std::sin(d / 15.0F + 1.712F * t) * d / 3.0F;
        const float y = std::sin(d / 15.0F + 1.312F * t) * d / 3.0F;
        // One mesh serves all bands, so each has to be drawn before the next is made. A band
        // starts at the centre where the last one ended, which keeps the wall closed.
        if (m_pMesh->CreateBand(1.0F, d, fPreviousX, fPreviousY, x, y, u, u + 1.0F / 3.0F))
            (void)DrawMesh(m_pMesh, m_pTexture->HasTexture() ? m_pTexture : nullptr, identity);
        fPreviousX = x;
        fPreviousY = y;
        u += 1.0F / 3.0F;
        // Three thirds added up as floats may end just below 1, so the test leaves a small margin;
        // without it the count could run into a fourth band.
        if (u >= 1.0F - 1e-4F)
            u = 0.0F;
        d += 1.0F;
    }
    return 1;
}

// ---- Free flight

CDXFlightController::CDXFlightController(CDXCore* pEngine) : CDXObject(pEngine)
{
    m_flight.m_position = D3DXVECTOR3{0.0F, 3.0F, -4.0F};
    (void)m_flight.AddBehaviour(std::make_unique<CDXDampingBehaviour>(2.0F, 10.0F));
    (void)m_flight.AddBehaviour(std::make_unique<CDXBounceBehaviour>(D3DXVECTOR3{-500.0F, -500.0F, -500.0F},
                                                                     D3DXVECTOR3{500.0F, 500.0F, 500.0F}, 0.5F));
    (void)D3DXMatrixIdentity(&m_viewToWorld);
}

int CDXFlightController::Animate(float fElapsedMs)
{
    const float e = fElapsedMs / 1000.0F;
    const auto Axis = [](int nPlus, int nMinus) {
        // A negative state means the key is down. Two opposite keys held together cancel out.
        return float((GetAsyncKeyState(nPlus) < 0 ? 1 : 0) - (GetAsyncKeyState(nMinus) < 0 ? 1 : 0));
    };
    // These are added to the velocity, not the position, so a held key accelerates: at 33 ms a
    // frame it adds about 2.5 units a second. The damping brings the flight to rest after the key
    // is released.
    const D3DXVECTOR3 move{Axis('D', 'A') * 75.0F * e, Axis('R', 'F') * 75.0F * e, Axis('W', 'S') * 75.0F * e};
    D3DXVECTOR3 turn{Axis(VK_RIGHT, VK_LEFT) * 25.0F * e, Axis(VK_DOWN, VK_UP) * 25.0F * e, Axis('Q', 'E') * 25.0F * e};
    float fDx = 0.0F, fDy = 0.0F;
    // Mouse movement is already an amount per frame, so unlike the keys it is not scaled by the
    // elapsed time.
    if (GetEngine()->GetMouseDelta(&fDx, &fDy)) {
        turn.x += fDx / 30.0F;
        turn.y += fDy / 30.0F;
    }
    // The movement turned into the world by the view.
    const D3DXMATRIX& m = m_viewToWorld;
    // Uses the rotation part of last frame's matrix, so forward means where the eye looks. The
    // translation row is left out, as this is a direction; the matrix's scale of 1.25 comes along.
    const D3DXVECTOR3 world{move.x * m.m[0][0] + move.y * m.m[1][0] + move.z * m.m[2][0],
                            move.x * m.m[0][1] + move.y * m.m[1][1] + move.z * m.m[2][1],
                            move.x * m.m[0][2] + move.y * m.m[1][2] + move.z * m.m[2][2]};
    m_flight.m_velocity = D3DXVECTOR3{m_flight.m_velocity.x + world.x, m_flight.m_velocity.y + world.y,
                                      m_flight.m_velocity.z + world.z};
    m_flight.m_angularVelocity = D3DXVECTOR3{m_flight.m_angularVelocity.x + turn.x,
                                             m_flight.m_angularVelocity.y + turn.y,
                                             m_flight.m_angularVelocity.z + turn.z};
    m_flight.Update(fElapsedMs);
    // Pitch stops at a quarter turn up or down, so the view cannot tip over backwards.
    m_flight.m_rotation.y = std::clamp(m_flight.m_rotation.y, -kScenePi / 2.0F, kScenePi / 2.0F);
    D3DXMATRIX scale;
    m_viewToWorld = Product(Product(*D3DXMatrixScaling(&scale, 1.25F, 1.25F, 1.25F),
                                    Rotation(m_flight.m_rotation.x, m_flight.m_rotation.y, m_flight.m_rotation.z)),
                            Translation(m_flight.m_position.x, m_flight.m_position.y, m_flight.m_position.z));
    if (CDXCamera* pCamera = GetCamera(this)) {
        D3DXMATRIX view;
        // The camera wants the way from world to view, the inverse of the matrix kept here. If
        // there is none, the camera keeps its last view. This Load passes false and so has no Pop
        // to match.
        if (D3DXMatrixInverse(&view, &m_viewToWorld))
            pCamera->Load(D3DTS_VIEW, false, view);
    }
    return 1;
}

// ---- Library container

CDXLibraryContainer::CDXLibraryContainer(CDXCore* pEngine) : CDXObject(pEngine)
{
    m_bDrawsChildren = true;
}

int CDXLibraryContainer::HitTest(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction)
{
    // Reset first, so a miss leaves -1 and not the child of an earlier test. The first child hit
    // in child order is taken, which need not be the nearest.
    m_nHitChild = -1;
    for (int i = 0; CDXObject* pChild = GetChild(i); ++i)
        if (pChild->HitTest(origin, direction)) {
            m_nHitChild = i;
            return 1;
        }
    return 0;
}

// ---- The scenes

int BuildDXVisScene(CDXCore* pEngine, CDXObject* pRoot, int nScene)
{
    CDXCamera* pCamera = pEngine->GetCamera();
    CDXFog* pFog = pEngine->GetFog();
    // Nothing is changed for a refused scene. A camera is required, while a missing fog is
    // accepted and skipped below.
    if (!pCamera || !pRoot || nScene < 0 || nScene > 12)
        return 0;
    // Indexed by the scene number, so it must keep step with the range checked above. Scene 12
    // takes no camera mode because its flight controller loads the view itself.
    static constexpr int kCameraModes[13] = {0, 0, 0, 0, 0, 0, 0, 4, 3, 0, 0, 2, kDXCameraModeNone};
    pCamera->SetMode(kCameraModes[nScene]);
    // Returns the object it added, so that pass flags can be set in the same statement.
    const auto Add = [pRoot](CDXObject* pObject) {
        pRoot->AddChild(pObject);
        return pObject;
    };
    const auto Sky = [&](float fSize = -1.0F) { return Add(new CDXSkySphere(pEngine, fSize, true, false)); };
    switch (nScene) {
    case 0:
        Add(new CDXImageTerrain(pEngine));
        break;
    case 1:
        Add(new CDXGround(pEngine));
        Add(new CDXSpectrumBars(pEngine));
        // Within the fog's reach, so the sky shows through it.
        Sky(100.0F);
        if (pFog)
            pFog->Set(true, 100.0F);
        break;
    case 2:
        Sky();
        Add(new CDXParticles(pEngine, CDXParticles::eSwarm));
        break;
    case 3:
        Add(new CDXParticles(pEngine, CDXParticles::eBurst));
        break;
    case 4:
        Sky();
        Add(new CDXTubeCube(pEngine));
        break;
    case 5:
        Sky();
        Add(new CDXTrackCaption(pEngine));
        break;
    case 6:
        Add(new CDXImageCube(pEngine, CDXImageCube::eFreeSpin));
        break;
    case 7:
        Add(new CDXImageCube(pEngine, CDXImageCube::eFaceTurning));
        break;
    case 8:
        Add(new CDXTunnel(pEngine));
        // The tunnel's bands begin very close to the eye, and a near plane this small keeps them
        // from being cut away.
        pCamera->SetNearPlane(0.001F);
        if (pFog)
            pFog->Set(true, 20.0F);
        break;
    case 9:
        Sky();
        Add(new CDXWaveTube(pEngine, 40.0F, 0.1F, 0.1F));
        break;
    case 10:
        // The sky and the translucent ground first, the fountain over them.
        Sky()->SetPassFlags(kDXPassFirst);
        Add(new CDXGround(pEngine, 0.95F))->SetPassFlags(kDXPassFirst);
        Add(new CDXParticles(pEngine, CDXParticles::eFountain))->SetPassFlags(kDXPassInherited);
        break;
    case kDXBallGameScene:
        Add(new CDXBallGame(pEngine));
        break;
    case 12:
        Add(new CDXFlightController(pEngine));
        Add(new CDXLibraryContainer(pEngine));
        break;
    default:
        break;
    }
    return 1;
}
