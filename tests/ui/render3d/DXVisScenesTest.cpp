// The built-in visualisation scenes and the ball game: the spectrum bands' values and their fall, every scene
// built and drawn over a source that beats and gives data (and over the engine's own, which
// gives neither, so the waveforms draw nothing), the particles emitted on a beat, the tunnel pulled along, and the
// turning cube that never turns to the face opposite the one it shows.

#include "ui/render3d/DXVisScenes.h"

#include "ui/render3d/DXBallGame.h"
#include "ui/render3d/DXCaptionList.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "system/tools/Image.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/Wnd.h"
#include "ui/render3d/DXTransform.h"

namespace {

constexpr int kScenesFrame = 96;

// Beats when told to, and a data block of one value in every spectrum bin and a sine wave.
class CBeatingSource final : public IDXVisSource {
public:
    CBeatingSource()
    {
        // The wave is stored as signed bytes in the first 1024 places of the block, so a sample of
        // -39 is kept as 217. One turn of the sine takes about 188 bytes.
        for (int i = 0; i < 1024; ++i)
            m_anBlock[size_t(i)] = uint8_t(int8_t(40.0 * std::sin(i / 30.0)));
        SetSpectrum(128, 128);
    }
    int IsBeat(int /*nThreshold*/) override { return m_bBeat ? 1 : 0; }
    // Reading the flag clears it, so one m_bChanged = true is reported as a single change of file.
    int HasChanged() override { return std::exchange(m_bChanged, false) ? 1 : 0; }
    CWString GetText(const CWString& strName) override
    {
        return strName == u"Artist" ? CWString(u"Ada") : strName == u"Name" ? CWString(u"Tide") : CWString();
    }
    const uint8_t* GetData() override { return m_anBlock.data(); }
    void SetSpectrum(uint8_t nFirst, uint8_t nSecond)
    {
        std::fill(m_anBlock.begin() + kDXSpectrumOffset, m_anBlock.begin() + kDXSpectrumSecondOffset, nFirst);
        std::fill(m_anBlock.begin() + kDXSpectrumSecondOffset, m_anBlock.end(), nSecond);
    }

    bool m_bBeat = false;
    bool m_bChanged = false;
    std::array<uint8_t, 3072> m_anBlock{};
};

class CScenesHostWnd final : public VXWnd {};

// A window on the UI thread and an engine drawing into it, made once the test's clock is in:
// the engine's stopwatch reads that clock's rate.
class CSceneEngineTest : public CHalvoraTest {
protected:
    // The window comes first because Initialize() takes its handle. A failed ASSERT leaves just
    // this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void StartEngine(int nWidth, int nHeight, bool bAntiAliasing)
    {
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(VXWnd::Create(&m_host, 0, u"Halvora Scenes Test", u"host", WS_POPUP | WS_VISIBLE, 0, nullptr, true,
                                  true, VXRect(0, 0, nWidth, nHeight), VXWndRef()));
        m_spCore = std::make_unique<CDXCore>();
        if (!bAntiAliasing)
            m_spCore->SetAntiAliasingLevel(0);
        ASSERT_EQ(1, m_spCore->Initialize(m_host.GetHwnd())) << m_spCore->GetLastErrorText().ToUtf8();
    }
    void TearDown() override
    {
        if (m_spCore) {
            // The core is ended here and not left to the destructors: m_source is declared after
            // m_spCore, so it would be destroyed first, while the core could still be using it.
            m_spCore->SetVisSource(nullptr);
            m_spCore->Terminate();
            m_spCore.reset();
        }
        m_host.Destroy();
        DetachUiThread();
        CHalvoraTest::TearDown();
    }

    CScenesHostWnd m_host;
    std::unique_ptr<CDXCore> m_spCore;
    CBeatingSource m_source;
};

class DXVisScenesTest : public CSceneEngineTest {
protected:
    void SetUp() override
    {
        CSceneEngineTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartEngine(kScenesFrame, kScenesFrame, true));
    }
    // Draws a frame; the pixels lit in it.
    int Frame(int* pnLit = nullptr)
    {
        // The scene moves by the test's clock and not by real time: 33 ms is one frame at about 30
        // a second, however long the drawing takes.
        Clock().Advance(33);
        const int nResult = m_spCore->Render();
        VXDrawContext dc;
        EXPECT_TRUE(dc.Prepare(kScenesFrame, kScenesFrame));
        EXPECT_TRUE(m_spCore->CopyFrameTo(dc.GetDC(), 0, 0));
        // GDI may hold drawing calls back in a batch; they have to be carried out before the bits
        // are read straight from memory.
        GdiFlush();
        if (pnLit) {
            *pnLit = 0;
            // The mask drops the top byte, so a black pixel counts as unlit whatever its alpha.
            for (int i = 0; i < kScenesFrame * kScenesFrame; ++i)
                *pnLit += (dc.GetImage()->GetBits()[i] & 0xFFFFFF) != 0 ? 1 : 0;
        }
        return nResult;
    }
    template <typename T>
    T* Find() const
    {
        for (int i = 0; CDXObject* pChild = m_spCore->GetRoot()->GetChild(i); ++i)
            if (auto* p = dynamic_cast<T*>(pChild))
                return p;
        return nullptr;
    }
};

} // namespace

TEST(DXSpectrumBandsTest, BandsShareABinAndLevelsJumpUpAndFallUnderGravity)
{
    CBeatingSource source;
    CDXSpectrumBands bands(64);
    // Bands 0 and 1 both end past their start (two bins each, one shared).
    EXPECT_EQ(386, bands.BandValue(0, source.GetData()));
    // The spectrum is flat, so the 4 more than band 0 come from the band's index and not from the
    // data.
    EXPECT_EQ(390, bands.BandValue(1, source.GetData()));
    source.SetSpectrum(128, 0);
    // The mean of 128 and 0 is 64, half of the earlier bins, yet 218 is more than half of 386: the
    // value is not proportional to the bins.
    EXPECT_EQ(218, bands.BandValue(0, source.GetData())) << "the mean of both channels";
    bands.m_nChannelMode = 1;
    EXPECT_EQ(386, bands.BandValue(0, source.GetData())) << "the first channel alone";
    bands.m_nChannelMode = 2;
    EXPECT_EQ(0, bands.BandValue(0, source.GetData())) << "the second channel alone";

    bands.m_nChannelMode = 0;
    source.SetSpectrum(128, 128);
    bands.Update(33.0F, source.GetData());
    EXPECT_EQ(386, bands.GetLevel(0));
    EXPECT_EQ(386, bands.GetPeak(0));
    source.SetSpectrum(0, 0);
    bands.Update(33.0F, source.GetData());
    EXPECT_EQ(386, bands.GetLevel(0)) << "the level starts falling from rest";
    // The jump to 386 left the peak with an upward speed, which carries it 45 higher in the next
    // step although the input is now silent.
    EXPECT_EQ(431, bands.GetPeak(0)) << "the rising level kicked the peak up";
    bands.Update(33.0F, source.GetData());
    // The first silent step only gave the level its speed; the second moves it, by 16 from 386 to
    // 370.
    EXPECT_EQ(370, bands.GetLevel(0));
    bands.Update(33.0F, nullptr);
    EXPECT_EQ(370, bands.GetLevel(0)) << "no block, no change";
    // 100 steps of 33 ms are 3.3 seconds, enough for both to land. Exactly 0 shows that they stop
    // at the floor and do not go below it.
    for (int i = 0; i < 100; ++i)
        bands.Update(33.0F, source.GetData());
    EXPECT_EQ(0, bands.GetLevel(0));
    EXPECT_EQ(0, bands.GetPeak(0));

    // Hours of silence in long steps: the bands rest on the floor, their fall does not grow
    // past what an integer holds.
    CDXSpectrumBands quiet(8);
    // 40000 steps of 500 ms make 20000 seconds, about five and a half hours. A fall speed that
    // kept growing on the floor could overflow, or hold the level down when the music returns.
    for (int i = 0; i < 40000; ++i)
        quiet.Update(500.0F, source.GetData());
    source.SetSpectrum(128, 128);
    quiet.Update(33.0F, source.GetData());
    EXPECT_EQ(386, quiet.GetLevel(0)) << "the music still lifts it";
}

TEST_F(DXVisScenesTest, EveryBuiltInSceneBuildsAndDrawsWithAndWithoutMusic)
{
    for (IDXVisSource* pSource : {static_cast<IDXVisSource*>(&m_source), static_cast<IDXVisSource*>(nullptr)}) {
        m_spCore->SetVisSource(pSource);
        m_source.m_bBeat = true;
        for (int nScene = 0; nScene <= 13; ++nScene) {
            ASSERT_EQ(1, m_spCore->SetScene(nScene)) << nScene;
            EXPECT_GT(m_spCore->GetRoot()->GetChildCount(), 2) << "scene " << nScene << " added its objects";
            // The waveforms alone, without the sky that wears the logo around them.
            const bool bWaveforms = nScene == 4 || nScene == 9;
            // The frame must be wholly black for the check below, and the sky would light it even
            // without data.
            if (!pSource && bWaveforms)
                Find<CDXSkySphere>()->SetVisible(false);
            int nLit = 0;
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(1, Frame(&nLit)) << "scene " << nScene;
            // Scene 12 has nothing to draw of its own.
            if (pSource && nScene != 12)
                EXPECT_GT(nLit, 0) << "scene " << nScene << " drew nothing";
            else if (!pSource && bWaveforms)
                EXPECT_EQ(0, nLit) << "scene " << nScene << " drew waveforms without data";
        }
    }
}

// The grounds of scenes 1 and 10 wear the picture the program ships, the translucent one at 0.95
// of the ground's own alpha.
TEST_F(DXVisScenesTest, TheGroundsWearTheShippedGroundPicture)
{
    for (int nScene : {1, 10}) {
        ASSERT_EQ(1, m_spCore->SetScene(nScene));
        const CDXGround* pGround = Find<CDXGround>();
        ASSERT_NE(nullptr, pGround) << nScene;
        EXPECT_TRUE(pGround->GetTexture()->HasTexture()) << "scene " << nScene << " found no Ground.jpg";
    }
}

TEST_F(DXVisScenesTest, ParticlesComeOnABeatAndTheTunnelIsPulledAlong)
{
    m_spCore->SetVisSource(&m_source);
    for (int nScene : {2, 3, 10}) {
        ASSERT_EQ(1, m_spCore->SetScene(nScene));
        CDXParticles* pParticles = Find<CDXParticles>();
        ASSERT_NE(nullptr, pParticles) << nScene;
        // One frame without a beat, then one with it: the count before must be 0, so that the 40,
        // 60 or 10 seen afterwards belong to that single beat.
        m_source.m_bBeat = false;
        (void)Frame();
        EXPECT_EQ(0, pParticles->GetParticleCount()) << "no beat, no particles in scene " << nScene;
        m_source.m_bBeat = true;
        (void)Frame();
        EXPECT_EQ(nScene == 3 ? 60 : nScene == 2 ? 40 : 10, pParticles->GetParticleCount()) << nScene;
        m_source.m_bBeat = false;
        // 400 steps of 100 ms give the particles 40 seconds to shrink. Updating the root directly
        // skips the drawing and leaves the test's clock alone.
        for (int i = 0; i < 400; ++i)
            (void)m_spCore->GetRoot()->Update(100.0F);
        EXPECT_EQ(0, pParticles->GetParticleCount()) << "particles shrink away in scene " << nScene;
    }

    m_spCore->SetVisSource(nullptr);
    ASSERT_EQ(1, m_spCore->SetScene(8));
    EXPECT_EQ(3, m_spCore->GetCamera()->GetMode());
    CDXTunnel* pTunnel = Find<CDXTunnel>();
    ASSERT_NE(nullptr, pTunnel);
    for (int i = 0; i < 10; ++i)
        (void)Frame();
    EXPECT_GT(pTunnel->GetDistance(), 0.0F) << "its first pull moves the tunnel along";
}

// The bars go to the device nearest first, each box still at its band's place and height.
TEST_F(DXVisScenesTest, TheSpectrumBarsComeNearestFirstEachAsTallAsItsBand)
{
    m_spCore->SetVisSource(&m_source);
    ASSERT_EQ(1, m_spCore->SetScene(1));
    CDXCamera* pCamera = m_spCore->GetCamera();
    // A moving camera could change which box is nearest between the frame and the check, so it is
    // held at a known eye.
    pCamera->SetMode(kDXCameraModeNone);
    const D3DXVECTOR3 eye{30.0F, 6.0F, -30.0F};
    pCamera->LookAt(eye, D3DXVECTOR3{10.0F, 0.0F, 0.0F});
    CDXSpectrumBars* pBars = Find<CDXSpectrumBars>();
    ASSERT_NE(nullptr, pBars);
    (void)Frame();
    (void)Frame();
    const std::vector<SDXVertex> aVertices = pBars->GetMesh()->GetVertices();
    // Six faces of two triangles with three vertices each, none shared: 6 x 2 x 3 = 36.
    constexpr size_t kBoxVertices = 36;
    ASSERT_GT(aVertices.size(), 20 * kBoxVertices) << "bars in view";
    ASSERT_EQ(0U, aVertices.size() % kBoxVertices);
    float fLast = 0.0F;
    for (size_t nBox = 0; nBox < aVertices.size() / kBoxVertices; ++nBox) {
        // The bounds start far outside any box, so the first vertex replaces them; fTop starts at
        // 0, the height of an empty band.
        float fLeft = 1e9F, fRight = -1e9F, fTop = 0.0F, fFront = 1e9F, fBack = -1e9F;
        for (size_t i = nBox * kBoxVertices; i < (nBox + 1) * kBoxVertices; ++i) {
            fLeft = std::min(fLeft, aVertices[i].x);
            fRight = std::max(fRight, aVertices[i].x);
            fTop = std::max(fTop, aVertices[i].y);
            fFront = std::min(fFront, aVertices[i].z);
            fBack = std::max(fBack, aVertices[i].z);
        }
        const float x = (fLeft + fRight) / 2.0F, z = (fFront + fBack) / 2.0F;
        // Bands stand one unit apart with band 0 at x = -16, so a box centred at x = 10 belongs to
        // band 26. Rounding absorbs the small error of the centre.
        const int nBand = int(std::lround(x)) + 16;
        ASSERT_GE(nBand, 0);
        ASSERT_LT(nBand, pBars->GetBands().GetCount());
        EXPECT_NEAR(float(pBars->GetBands().GetLevel(nBand)) / 200.0F, fTop, 1e-4F) << "box " << nBox;
        // std::remainder measures from the nearest multiple of 3, so z = 5.9999 gives -0.0001 and
        // passes, where a plain modulo would give 2.9999.
        EXPECT_NEAR(0.0F, std::remainder(z, 3.0F), 1e-4F) << "a row's place";
        const float fDistance = std::hypot(x - eye.x, fTop / 2.0F - eye.y, z - eye.z);
        EXPECT_GE(fDistance, fLast - 1e-4F) << "box " << nBox << " comes after a farther one";
        fLast = fDistance;
    }
}

TEST_F(DXVisScenesTest, TheTurningCubeNeverTurnsToTheFaceOppositeItsOwn)
{
    m_spCore->SetVisSource(&m_source);
    ASSERT_EQ(1, m_spCore->SetScene(7));
    EXPECT_EQ(4, m_spCore->GetCamera()->GetMode());
    CDXImageCube* pCube = Find<CDXImageCube>();
    ASSERT_NE(nullptr, pCube);
    std::vector<int> anFaces;
    // Runs for at most 2000 steps of 100 ms, which is 200 seconds, so a cube that stays still ends
    // the loop too and fails the size check below.
    for (int i = 0; i < 2000 && anFaces.size() < 12; ++i) {
        m_source.m_bBeat = true;
        (void)m_spCore->GetRoot()->Update(100.0F);
        // A face is noted only when it differs from the last one, so two neighbours in the list
        // are the start and end of one turn.
        if (anFaces.empty() || anFaces.back() != pCube->GetCurrentFace())
            anFaces.push_back(pCube->GetCurrentFace());
    }
    ASSERT_GE(anFaces.size(), 4U) << "the cube settles and turns again";
    // Opposite faces differ in the lowest bit, as 0 and 1, 2 and 3, 4 and 5: from face 4 the
    // forbidden one is 4 ^ 1 = 5.
    for (size_t i = 1; i < anFaces.size(); ++i)
        EXPECT_NE(anFaces[i - 1] ^ 1, anFaces[i]) << "turn " << i;
}

TEST_F(DXVisScenesTest, TheBallGameServesAgainOnADeadBallScoresMissesAndRestartsOnANewFile)
{
    m_spCore->SetVisSource(&m_source);
    ASSERT_EQ(1, m_spCore->SetScene(kDXBallGameScene));
    EXPECT_EQ(2, m_spCore->GetCamera()->GetMode());
    CDXBallGame* pGame = Find<CDXBallGame>();
    ASSERT_NE(nullptr, pGame);
    (void)Frame();
    EXPECT_EQ(CWString(u"Ada"), pGame->GetRightName()) << "the right player is the playing file's artist";
    ASSERT_EQ(1, pGame->GetCaptions()->GetCaptionCount());
    // Captions are added at the end of the list, so each later check reads the next index: 1 for
    // the dead ball, then 2 and 3 for the scores.
    EXPECT_EQ(CWString(u"New Game"), pGame->GetCaptions()->GetCaption(0).m_strText);
    EXPECT_GT(pGame->GetServeDelayMs(), 0.0F);
    const float fServed = std::fabs(pGame->GetBall().m_velocity.x);
    EXPECT_GE(fServed, 6.0F);
    EXPECT_LE(fServed, 10.0F);

    // A ball that slowed down is served again and nobody scores.
    pGame->GetBall().m_velocity.x = 0.5F;
    (void)pGame->Animate(10.0F);
    EXPECT_EQ(CWString(u"Dead Ball"), pGame->GetCaptions()->GetCaption(1).m_strText);
    EXPECT_EQ(0, pGame->GetLeftScore() + pGame->GetRightScore());
    EXPECT_GE(std::fabs(pGame->GetBall().m_velocity.x), 6.0F);

    // Past the left paddle the right player scores; past the right one the left player.
    pGame->GetBall().m_position = D3DXVECTOR3{-6.0F, 0.0F, 0.0F};
    // A speed of 8 lies within the range of a serve, so the miss is not taken for a dead ball.
    pGame->GetBall().m_velocity = D3DXVECTOR3{-8.0F, 0.0F, 0.0F};
    (void)pGame->Animate(10.0F);
    EXPECT_EQ(1, pGame->GetRightScore());
    EXPECT_EQ(CWString(u"Ada Scored!"), pGame->GetCaptions()->GetCaption(2).m_strText);
    pGame->GetBall().m_position = D3DXVECTOR3{6.0F, 0.0F, 0.0F};
    pGame->GetBall().m_velocity = D3DXVECTOR3{8.0F, 0.0F, 0.0F};
    (void)pGame->Animate(10.0F);
    EXPECT_EQ(1, pGame->GetLeftScore());
    EXPECT_EQ(pGame->GetLeftName() + u" Scored!", pGame->GetCaptions()->GetCaption(3).m_strText);

    // A new playing file starts a new game at 0 : 0.
    m_source.m_bChanged = true;
    (void)pGame->Animate(10.0F);
    EXPECT_EQ(0, pGame->GetLeftScore() + pGame->GetRightScore());
}

TEST_F(DXVisScenesTest, TheComputerPaddleAimsAtTheMeetingOrAtMinusTwoWhenTheBallNeverComes)
{
    CDXMotion paddle;
    paddle.m_position = D3DXVECTOR3{-5.0F, 0.0F, 0.0F};
    CDXMotion ball;
    ball.m_position = D3DXVECTOR3{0.0F, 0.0F, 0.0F};
    ball.m_velocity = D3DXVECTOR3{-5.0F, 1.0F, 0.0F};
    float fPaddleY = 99.0F;
    // The ball covers the 5 units to the paddle at 5 units a second. The height written to
    // fPaddleY is the paddle's own: it stands still at 0, while the ball's upward speed of 1 would
    // have taken it to about 1.
    EXPECT_NEAR(1.0F, CDXBallGame::PredictMeeting(ball, paddle, &fPaddleY), 0.05F) << "met after a second";
    EXPECT_NEAR(0.0F, fPaddleY, 1e-4F);
    ball.m_velocity = D3DXVECTOR3{5.0F, 1.0F, 0.0F};
    // -2 is a mark and not a time, so it is compared exactly. The output pointer may be null here.
    EXPECT_EQ(-2.0F, CDXBallGame::PredictMeeting(ball, paddle, nullptr)) << "a ball going away is never met";
}

namespace {

constexpr int kDetailWidth = 1280;
constexpr int kDetailHeight = 720;

// A particle scene at the benchmark's size and seeds, played to a moment and held there.
class DXParticleDetailTest : public CSceneEngineTest {
protected:
    void SetUp() override
    {
        CSceneEngineTest::SetUp();
        // Anti-aliasing is off so that an edge pixel is either covered or not; blended edges would
        // upset the comparison of covered pixels.
        ASSERT_NO_FATAL_FAILURE(StartEngine(kDetailWidth, kDetailHeight, false));
        m_spCore->SetVisSource(&m_source);
    }
    // The scene after that long with a beat every half second, then held: no beat, no time.
    CDXParticles* PlayAndHold(int nScene, int nPlayedMs)
    {
        // Failure is reported as null because the ASSERT macros cannot be used in a function that
        // returns a value; the caller checks the pointer.
        if (m_spCore->SetScene(nScene) != 1)
            return nullptr;
        // The seeds are set once SetScene() has built the scene and before the first frame is
        // played, so that each run gives the same particles.
        m_spCore->GetCamera()->SeedRandom(1);
        CDXParticles* pParticles = nullptr;
        for (int i = 0; CDXObject* pChild = m_spCore->GetRoot()->GetChild(i); ++i)
            if (auto* p = dynamic_cast<CDXParticles*>(pChild))
                pParticles = p;
        if (!pParticles)
            return nullptr;
        pParticles->SeedRandom(2);
        // 495 is 15 x 33, so every fifteenth frame has the beat, the first included. Playing 4000
        // ms makes 122 frames and 9 beats.
        for (int nMs = 0; nMs < nPlayedMs; nMs += 33) {
            m_source.m_bBeat = nMs % 495 == 0;
            Clock().Advance(33);
            (void)m_spCore->Render();
        }
        m_source.m_bBeat = false;
        // Later frames still advance the clock; with a factor of 0 the scene stays as it is, so
        // they can be compared pixel by pixel.
        m_spCore->SetSpeedFactor(0.0F);
        return pParticles;
    }
    std::vector<uint32_t> Frame()
    {
        Clock().Advance(33);
        EXPECT_EQ(1, m_spCore->Render());
        VXDrawContext dc;
        EXPECT_TRUE(dc.Prepare(kDetailWidth, kDetailHeight));
        EXPECT_TRUE(m_spCore->CopyFrameTo(dc.GetDC(), 0, 0));
        GdiFlush();
        const uint32_t* pBits = dc.GetImage()->GetBits();
        return {pBits, pBits + size_t(kDetailWidth) * kDetailHeight};
    }
};

} // namespace

// A particle takes the coarsest sphere whose outline stays within half a pixel of the finest
// one's; a frame of scene 3 drawn so differs from one of the finest spheres only in pixels on the
// particles' outlines, and in few of them.
TEST_F(DXParticleDetailTest, CoarserSpheresChangeOnlyPixelsOnTheOutlines)
{
    constexpr size_t kFinest = CDXParticles::kSpheres.size() - 1;
    const auto OutlineShift = [](size_t nSphere, float fScreenRadius) {
        const CDXParticles::SSphereDetail& sphere = CDXParticles::kSpheres[nSphere];
        return fScreenRadius * DXSphereFacetDepth(sphere.nSlices, sphere.nStacks);
    };
    constexpr float kAtTheEye = std::numeric_limits<float>::infinity();
    size_t nLast = 0;
    for (float fRadius : {0.5F, 4.0F, 7.0F, 7.5F, 9.0F, 13.0F, 13.5F, 20.0F, 400.0F, kAtTheEye}) {
        const size_t nSphere = CDXParticles::SphereFor(fRadius);
        ASSERT_LE(nSphere, kFinest);
        EXPECT_TRUE(nSphere == kFinest || OutlineShift(nSphere, fRadius) <= 0.5F) << fRadius;
        // Testing for 0 first keeps nSphere - 1 from wrapping round. Together with the line above
        // it pins the choice from both sides: this sphere is fine enough and the next coarser one
        // is not.
        EXPECT_TRUE(nSphere == 0 || OutlineShift(nSphere - 1, fRadius) > 0.5F)
            << "a coarser one would do at " << fRadius;
        EXPECT_GE(nSphere, nLast) << "a larger particle, a finer sphere";
        nLast = nSphere;
    }
    EXPECT_EQ(0U, CDXParticles::SphereFor(1.0F));
    EXPECT_EQ(kFinest, CDXParticles::SphereFor(kAtTheEye));

    CDXParticles* pParticles = PlayAndHold(3, 4000);
    ASSERT_NE(nullptr, pParticles);
    // A plain white picture, so that a pixel can only change with what covers it.
    std::unique_ptr<CVXImage> spWhite = CreateVXImage();
    ASSERT_TRUE(spWhite && spWhite->CreateBlank(16, 16, RGB(255, 255, 255), 255));
    ASSERT_EQ(1, pParticles->GetTexture()->CopyImage(spWhite.get()));
    // Three frames of one held moment. The order matters: full detail stays on once set and the
    // particles stay hidden, so the coarse frame comes first and the background last.
    const std::vector<uint32_t> anCoarse = Frame();
    pParticles->SetFullDetail(true);
    const std::vector<uint32_t> anFull = Frame();
    pParticles->SetVisible(false);
    const std::vector<uint32_t> anBackground = Frame();
    const auto Covered = [&](const std::vector<uint32_t>& anFrame, int x, int y) {
        const size_t i = size_t(y) * kDetailWidth + size_t(x);
        return anFrame[i] != anBackground[i];
    };
    int nCovered = 0, nChanged = 0;
    // The outermost rows and columns are left out so that the 3 x 3 block around a pixel stays
    // inside the frame.
    for (int y = 1; y + 1 < kDetailHeight; ++y)
        for (int x = 1; x + 1 < kDetailWidth; ++x) {
            nCovered += Covered(anFull, x, y) ? 1 : 0;
            const size_t i = size_t(y) * kDetailWidth + size_t(x);
            if (anCoarse[i] == anFull[i])
                continue;
            ++nChanged;
            // A changed pixel has to be covered in exactly one of the two frames. Covered in both
            // but with another colour would mean that the shading changed and not the outline.
            ASSERT_NE(Covered(anCoarse, x, y), Covered(anFull, x, y)) << "shaded anew at " << x << ", " << y;
            int nNeighboursCovered = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    nNeighboursCovered += Covered(anFull, x + dx, y + dy) ? 1 : 0;
            // The block includes the pixel itself. 0 covered means clear of the particles, 9 means
            // inside one, and 1 to 8 mean that an edge runs through.
            ASSERT_TRUE(nNeighboursCovered > 0 && nNeighboursCovered < 9) << "off the outline at " << x << ", " << y;
        }
    EXPECT_GT(nCovered, 20000) << "particles in view";
    EXPECT_GT(nChanged, 0) << "coarser spheres drawn";
    // The limit is 2.5 percent: with 24000 pixels covered, fewer than 600 may change.
    EXPECT_LT(nChanged, nCovered / 40);
}
