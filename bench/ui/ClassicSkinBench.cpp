// The classic mini view: a repaint of the whole face with a scrolling title (one scroll step
// and the face composed from the skin's bitmaps into a back buffer) against one block copy of
// the whole face in the same run (goal: within 4 times, under 2 ms); and loading the program's
// classic skin against GdkPixbuf decoding its 14 bitmaps alone (goal: within 1.5 times).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/WindowDC.h"
#include "system/folders/Folders.h"
#include "ui/skins/classic/WinampSkin.h"
#include "ui/skins/engine/SkinImage.h"
#include "ui/skins/mini/MiniPlayerZone.h"
#include "ui/skins/mini/WinampDlg.h"
#include "ui/skins/selection/SkinSelection.h"

// After our headers: GLib defines TRUE and FALSE as macros.
#include <gdk-pixbuf/gdk-pixbuf.h>

namespace {

const char* const kClassicBitmaps[] = {"Main.bmp",    "CButtons.bmp", "Posbar.bmp",   "Titlebar.bmp", "Text.bmp",
                                       "Shufrep.bmp", "Monoster.bmp", "Playpaus.bmp", "EQMain.bmp",   "PLEdit.bmp",
                                       "Balance.bmp", "Volume.bmp",   "Numbers.bmp",  "EQ_Ex.bmp"};

CWString ClassicSkinFolder()
{
    return GetInstallFolder() + u"MiniSkins/Harbor/";
}

// A zone that plays a long title forever.
class CBenchZone final : public IMiniPlayerZone {
public:
    void PostZoneCommand(int /*nCode*/) override {}
    double GetVolume() override { return 0.6; }
    void SetVolume(double /*dVolume*/) override {}
    double GetBalance() override { return -0.2; }
    void SetBalance(double /*dBalance*/) override {}
    int GetEqualizerBand(int /*nBand*/) override { return 0; }
    void SetEqualizerBand(int /*nBand*/, int /*nValue*/) override {}
    bool IsEqualizerOn() override { return false; }
    void SetEqualizerOn(bool /*bOn*/) override {}
    bool CanSeek() override { return true; }
    int GetDurationMs() override { return 245000; }
    int GetElapsedMs() override { return 61000; }
    void SeekTo(int /*nPositionMs*/) override {}
    bool GetTrackInfo(CTrackInfoRecord& /*track*/) override { return false; }
    int GetPlayState() override { return 2; }
    void GetStreamInfo(int& nBitRate, int& nSampleRate, int& nChannels) override
    {
        nBitRate = 320;
        nSampleRate = 44100;
        nChannels = 2;
    }
    void GetTitleParts(int& nEntry, CWString& strArtist, CWString& strName) override
    {
        nEntry = 12;
        strArtist = u"The Harbour Lights Orchestra";
        strName = u"A Rather Long Song Title That Scrolls";
    }
    void AppendFiles(const std::vector<CWString>& /*astrPaths*/) override {}
};

// A memory device context with a bitmap of the face's size.
class CBenchBuffer {
public:
    CBenchBuffer()
    {
        HDC hScreen = GetDC(nullptr);
        m_hDC = CreateCompatibleDC(hScreen);
        m_hBitmap = CreateCompatibleBitmap(hScreen, kWinampWidth, kWinampHeight);
        m_hOld = SelectObject(m_hDC, m_hBitmap);
        ReleaseDC(nullptr, hScreen);
    }
    ~CBenchBuffer()
    {
        SelectObject(m_hDC, m_hOld);
        DeleteObject(m_hBitmap);
        DeleteDC(m_hDC);
    }
    CBenchBuffer(const CBenchBuffer&) = delete;
    CBenchBuffer& operator=(const CBenchBuffer&) = delete;
    HDC Handle() const { return m_hDC; }

private:
    HDC m_hDC = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hOld = nullptr;
};

void BM_ClassicFaceRepaintScrollingTitle(benchmark::State& state)
{
    SetCurrentSkinPath(eSkinKindMini, ClassicSkinFolder());
    CBenchZone zone;
    CWinampDlg dlg(zone);
    if (!dlg.Open()) {
        state.SkipWithError("the classic skin did not load");
        return;
    }
    CBenchBuffer buffer;
    for (auto _ : state) {
        dlg.ScrollTitle();
        dlg.PaintFace(buffer.Handle());
    }
    dlg.DestroyWindow();
}
BENCHMARK(BM_ClassicFaceRepaintScrollingTitle)->Unit(benchmark::kMicrosecond);

void BM_ClassicFaceOneBlit(benchmark::State& state)
{
    CTessarkImage face;
    if (!face.Load(ClassicSkinFolder() + u"Main.bmp")) {
        state.SkipWithError("the classic skin's face did not load");
        return;
    }
    CBenchBuffer buffer;
    HDC hSource = CreateCompatibleDC(buffer.Handle());
    const HGDIOBJ hOld = SelectObject(hSource, face.GetBitmap());
    for (auto _ : state)
        BitBlt(buffer.Handle(), 0, 0, kWinampWidth, kWinampHeight, hSource, 0, 0, SRCCOPY);
    SelectObject(hSource, hOld);
    DeleteDC(hSource);
}
BENCHMARK(BM_ClassicFaceOneBlit)->Unit(benchmark::kMicrosecond);

void BM_ClassicSkinLoad(benchmark::State& state)
{
    SetCurrentSkinPath(eSkinKindMini, ClassicSkinFolder());
    for (auto _ : state) {
        CWinampSkin skin;
        if (!skin.Load()) {
            state.SkipWithError("the classic skin did not load");
            return;
        }
    }
}
BENCHMARK(BM_ClassicSkinLoad)->Unit(benchmark::kMillisecond);

void BM_ClassicSkinBitmapsDecodedAlone(benchmark::State& state)
{
    const std::string strFolder = ClassicSkinFolder().ToUtf8();
    for (auto _ : state) {
        for (const char* pszFile : kClassicBitmaps) {
            GdkPixbuf* pPixbuf = gdk_pixbuf_new_from_file((strFolder + pszFile).c_str(), nullptr);
            if (!pPixbuf) {
                state.SkipWithError("a bitmap did not decode");
                return;
            }
            benchmark::DoNotOptimize(gdk_pixbuf_get_pixels(pPixbuf));
            g_object_unref(pPixbuf);
        }
    }
}
BENCHMARK(BM_ClassicSkinBitmapsDecodedAlone)->Unit(benchmark::kMillisecond);

} // namespace
