// The engine's own work against plain code doing the same:
// - a frame of 200 textured quads and a caption, read-back included (goal: at most 0.5 of the
//   16.7 ms of a 60 Hz frame at 1280x720 and 0.75 at 1920x1080 without anti-aliasing, and at
//   most 2.5 times BM_DeviceClearAndReadBack of the same size and anti-aliasing); the render
//   thread reads each frame back while the next is drawn, and a frame waits for the read-back
//   of the one before, so the rate counts the read-backs too; beside it the floor: the same
//   200 quads and textures drawn by bare OpenGL calls into the device's own target, cleared,
//   resolved and read back as the engine does (BM_BareGLTexturedQuads);
// - the motion update of 10,000 records with three behaviours each against a flat loop of the
//   same formulas (goal: at most 3 times);
// - CopyImage and the upload at the next draw against memcpy and the device's upload of the
//   same pixels (goal: at most 1.5 times).

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/render3d/RenderDevice.h"
#include "platform/window/Window.h"
#include "system/tools/Image.h"
#include "ui/framework/Wnd.h"
#include "ui/render3d/DXCaptionList.h"
#include "ui/render3d/DXCore.h"
#include "ui/render3d/DXMotion.h"
#include "ui/render3d/DXTextureObject.h"

namespace {

class CSceneBenchWnd final : public VXWnd {};

// An engine on a window of the size.
struct SBenchEngine {
    CSceneBenchWnd wnd;
    CDXCore core;
    bool Start(int nWidth, int nHeight, int nSamples, benchmark::State& state)
    {
        if (!VXWnd::Create(&wnd, 0, u"Halvora Scene Bench", u"", WS_POPUP | WS_VISIBLE, 0, nullptr, true, true,
                           VXRect(0, 0, nWidth, nHeight), VXWndRef())) {
            state.SkipWithError("no window");
            return false;
        }
        core.SetAntiAliasingLevel(nSamples);
        core.SetScene(kDXBackgroundScene);
        if (!core.Initialize(wnd.GetHwnd())) {
            state.SkipWithError(core.GetLastErrorText().ToUtf8().c_str());
            return false;
        }
        return true;
    }
    ~SBenchEngine()
    {
        core.Terminate();
        wnd.Destroy();
    }
};

void BM_DXTexturedScene(benchmark::State& state)
{
    const int nWidth = int(state.range(0));
    const int nHeight = int(state.range(1));
    SBenchEngine engine;
    if (!engine.Start(nWidth, nHeight, int(state.range(2)), state))
        return;
    std::vector<uint32_t> anPixels(128 * 128);
    for (size_t i = 0; i < anPixels.size(); ++i)
        anPixels[i] = 0xFF000000U | uint32_t(i * 2654435761U >> 8);
    for (int i = 0; i < 200; ++i) {
        auto* pQuad = new CDXTextureObject(&engine.core);
        pQuad->CopyPixels(anPixels.data(), 128, 128);
        pQuad->GetMotion().m_position = {float(i % 20 * nWidth / 20), float(i / 20 * nHeight / 10), 0.0F};
        pQuad->GetFarCorner().m_position = {pQuad->GetMotion().m_position.x + float(nWidth / 20),
                                            pQuad->GetMotion().m_position.y + float(nHeight / 10), 0.0F};
        engine.core.GetRoot()->AddChild(pQuad);
    }
    auto* pCaptions = new CDXCaptionList(&engine.core);
    engine.core.GetRoot()->AddChild(pCaptions);
    pCaptions->Add(false, false, DXTextSpec(u"Now playing", 1e9F, 0xFFFFFF, 0, kDXCaptionCentred));
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.core.Render());
}
BENCHMARK(BM_DXTexturedScene)
    ->Args({1280, 720, 0})
    ->Args({1280, 720, 4})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 4})
    ->Unit(benchmark::kMillisecond);

// The floor of the scene: the quads of BM_DXTexturedScene, each with its own 128x128 texture,
// drawn by bare OpenGL into the device's target (no engine, no caption), then read back in the
// same thread (range(3) 1), or only finished (0). The engine reads a frame back while it draws
// the next, so its own floor is the larger of the drawing alone and BM_DeviceClearAndReadBack.
void BM_BareGLTexturedQuads(benchmark::State& state)
{
    const int nWidth = int(state.range(0));
    const int nHeight = int(state.range(1));
    CRenderDevice device;
    if (!device.OpenDisplay() || !device.CreateContext() || !device.ChooseDepthFormat() ||
        !device.CreateTarget(nWidth, nHeight, int(state.range(2)))) {
        state.SkipWithError("no device");
        return;
    }
    constexpr int kQuads = 200;
    std::vector<uint32_t> anTexels(128 * 128);
    for (size_t i = 0; i < anTexels.size(); ++i)
        anTexels[i] = 0xFF000000U | uint32_t(i * 2654435761U >> 8);
    GLuint anTextures[kQuads] = {};
    glGenTextures(kQuads, anTextures);
    for (const GLuint nTexture : anTextures) {
        glBindTexture(GL_TEXTURE_2D, nTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 128, 128, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, anTexels.data());
    }
    std::vector<uint32_t> anPixels(size_t(nWidth) * size_t(nHeight));
    const float fQuadWidth = float(nWidth / 20);
    const float fQuadHeight = float(nHeight / 10);
    for (auto _ : state) {
        device.BeginFrame(0xFF000000, 1.0F);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, nWidth, nHeight, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_TEXTURE_2D);
        for (int i = 0; i < kQuads; ++i) {
            const float fX = float(i % 20 * nWidth / 20);
            const float fY = float(i / 20 * nHeight / 10);
            glBindTexture(GL_TEXTURE_2D, anTextures[i]);
            glBegin(GL_QUADS);
            glTexCoord2f(0, 0);
            glVertex2f(fX, fY);
            glTexCoord2f(1, 0);
            glVertex2f(fX + fQuadWidth, fY);
            glTexCoord2f(1, 1);
            glVertex2f(fX + fQuadWidth, fY + fQuadHeight);
            glTexCoord2f(0, 1);
            glVertex2f(fX, fY + fQuadHeight);
            glEnd();
        }
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        if (state.range(3))
            benchmark::DoNotOptimize(device.ReadBack(anPixels.data()));
        else
            glFinish();
    }
    glDeleteTextures(kQuads, anTextures);
}
BENCHMARK(BM_BareGLTexturedQuads)
    ->Args({1280, 720, 0, 1})
    ->Args({1280, 720, 4, 1})
    ->Args({1920, 1080, 0, 1})
    ->Args({1920, 1080, 4, 1})
    ->Args({1280, 720, 0, 0})
    ->Args({1920, 1080, 0, 0})
    ->Unit(benchmark::kMillisecond);

constexpr int kMotionRecords = 10000;

void BM_DXMotionUpdate(benchmark::State& state)
{
    std::vector<CDXMotion> aMotions(kMotionRecords);
    for (CDXMotion& motion : aMotions) {
        motion.m_velocity = {3.0F, -2.0F, 1.0F};
        motion.AddBehaviour(std::make_unique<CDXBounceBehaviour>(D3DXVECTOR3{-5, -5, -5}, D3DXVECTOR3{5, 5, 5}, 0.8F));
        motion.AddBehaviour(std::make_unique<CDXDampingBehaviour>(0.1F, 0.1F));
        motion.AddBehaviour(std::make_unique<CDXPulseBehaviour>(1000.0F));
    }
    for (auto _ : state)
        for (CDXMotion& motion : aMotions)
            motion.Update(16.0F);
    benchmark::DoNotOptimize(aMotions.front().m_position);
}
BENCHMARK(BM_DXMotionUpdate)->Unit(benchmark::kMicrosecond);

// The same bounce, damping and pulse written out over plain arrays.
void BM_DXMotionFlatLoop(benchmark::State& state)
{
    struct SFlat {
        float p[3], v[3], w[3], r[3], alpha, accumulated;
    };
    std::vector<SFlat> aFlat(kMotionRecords, SFlat{{0, 0, 0}, {3, -2, 1}, {0, 0, 0}, {0, 0, 0}, 1.0F, 0.0F});
    const float fElapsed = 16.0F;
    for (auto _ : state)
        for (SFlat& m : aFlat) {
            m.accumulated += fElapsed;
            const float fPhase = m.accumulated / 1000.0F - float(int(m.accumulated / 1000.0F));
            m.alpha = 1.0F - 0.3F * (fPhase < 0.5F ? 2.0F * fPhase : 1.0F - 2.0F * (fPhase - 0.5F));
            for (int i = 0; i < 3; ++i) {
                m.p[i] += m.v[i] * fElapsed / 1000.0F;
                m.r[i] += m.w[i] * fElapsed / 1000.0F;
            }
            for (int i = 0; i < 3; ++i)
                if (m.p[i] > 5.0F) {
                    m.p[i] = 5.0F;
                    if (m.v[i] > 0.0F)
                        m.v[i] = -m.v[i] * 0.8F;
                }
            for (int i = 0; i < 3; ++i)
                if (m.p[i] < -5.0F) {
                    m.p[i] = -5.0F;
                    if (m.v[i] < 0.0F)
                        m.v[i] = -m.v[i] * 0.8F;
                }
            for (int i = 0; i < 3; ++i) {
                m.v[i] -= m.v[i] * 0.1F * fElapsed / 1000.0F;
                m.w[i] -= m.w[i] * 0.1F * fElapsed / 1000.0F;
            }
        }
    benchmark::DoNotOptimize(aFlat.front().p[0]);
}
BENCHMARK(BM_DXMotionFlatLoop)->Unit(benchmark::kMicrosecond);

void BM_DXCopyImageAndUpload(benchmark::State& state)
{
    const int nSide = int(state.range(0));
    SBenchEngine engine;
    if (!engine.Start(64, 64, 0, state))
        return;
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    if (!spImage || !spImage->CreateBlank(nSide, nSide, 0x336699, 255)) {
        state.SkipWithError("no image module");
        return;
    }
    CDXObjectRef ref(new CDXTextureObject(&engine.core));
    auto* pTexture = static_cast<CDXTextureObject*>(ref.Get());
    for (auto _ : state) {
        pTexture->CopyImage(spImage.get());
        benchmark::DoNotOptimize(pTexture->ApplyTexture());
    }
    engine.core.GetDevice()->SetTexture(0);
    pTexture->OnLostDevice();
}
BENCHMARK(BM_DXCopyImageAndUpload)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

// The floor: the image's pixels read out, copied once more and uploaded by the device.
void BM_DXMemcpyAndUpload(benchmark::State& state)
{
    const int nSide = int(state.range(0));
    SBenchEngine engine;
    if (!engine.Start(64, 64, 0, state))
        return;
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    if (!spImage || !spImage->CreateBlank(nSide, nSide, 0x336699, 255)) {
        state.SkipWithError("no image module");
        return;
    }
    CRenderDevice& device = *engine.core.GetDevice();
    const unsigned nTexture = device.CreateTexture(nSide, nSide);
    std::vector<uint32_t> anRead(size_t(nSide) * size_t(nSide)), anCopy(anRead.size());
    for (auto _ : state) {
        spImage->ReadPixels(anRead.data(), nSide, false);
        std::memcpy(anCopy.data(), anRead.data(), anRead.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(device.UploadTexture(nTexture, nSide, nSide, anCopy.data()));
    }
    device.DeleteTexture(nTexture);
}
BENCHMARK(BM_DXMemcpyAndUpload)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

} // namespace
