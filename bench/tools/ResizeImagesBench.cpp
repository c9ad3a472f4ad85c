// Resize Images on a 12-megapixel photograph: the image object's load, scale to Large
// (1024 x 768) and JPEG save at Normal quality (75) that the tool makes for each file, against
// GdkPixbuf's own load, scale and save of the same picture in the same run.
// Corpus, made at run time: one 4000 x 3000 JPEG with a varied picture (quality 90).
// Goal: the tool's steps within 1.2 times GdkPixbuf's alone.

#include <benchmark/benchmark.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/BenchSupport.h"
#include "system/tools/Image.h"

namespace fs = std::filesystem;

namespace {

constexpr int kResizeBenchWidth = 4000;
constexpr int kResizeBenchHeight = 3000;

CBenchFolder& ResizeBenchHome()
{
    static CBenchFolder s_home("halvora-resize", true);
    return s_home;
}

const std::string& ResizeBenchPicture()
{
    static const std::string s_strPath = [] {
        const fs::path path = ResizeBenchHome().GetPath() / "photo.jpg";
        GdkPixbuf* pPixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, kResizeBenchWidth, kResizeBenchHeight);
        const int nStride = gdk_pixbuf_get_rowstride(pPixbuf);
        guchar* pPixels = gdk_pixbuf_get_pixels(pPixbuf);
        for (int y = 0; y < kResizeBenchHeight; ++y) {
            guchar* pRow = pPixels + static_cast<size_t>(y) * nStride;
            for (int x = 0; x < kResizeBenchWidth; ++x) {
                pRow[x * 3] = static_cast<guchar>(x * 255 / kResizeBenchWidth);
                pRow[x * 3 + 1] = static_cast<guchar>(y * 255 / kResizeBenchHeight);
                pRow[x * 3 + 2] = static_cast<guchar>((x * 7 + y * 13 + ((x ^ y) & 31)) & 255);
            }
        }
        gdk_pixbuf_save(pPixbuf, path.c_str(), "jpeg", nullptr, "quality", "90", nullptr);
        g_object_unref(pPixbuf);
        return path.string();
    }();
    return s_strPath;
}

void BM_ResizeImagesTool(benchmark::State& state)
{
    const CWString strSource = CWString::FromUtf8(ResizeBenchPicture());
    const CWString strTarget = CWString::FromUtf8((ResizeBenchHome().GetPath() / "tool.jpg").string());
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    if (!spImage) {
        state.SkipWithError("no image module");
        return;
    }
    for (auto _ : state) {
        const bool bDone = spImage->LoadFile(strSource.View()) && spImage->Resize(1024, 768, true, false) &&
                           spImage->SaveJpeg(strTarget.View(), 75);
        if (!bDone) {
            state.SkipWithError("resize failed");
            return;
        }
    }
}
BENCHMARK(BM_ResizeImagesTool)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResizeImagesPixbufAlone(benchmark::State& state)
{
    const std::string strSource = ResizeBenchPicture();
    const std::string strTarget = (ResizeBenchHome().GetPath() / "pixbuf.jpg").string();
    for (auto _ : state) {
        GdkPixbuf* pPixbuf = gdk_pixbuf_new_from_file(strSource.c_str(), nullptr);
        GdkPixbuf* pScaled = pPixbuf ? gdk_pixbuf_scale_simple(pPixbuf, 1024, 768, GDK_INTERP_BILINEAR) : nullptr;
        const bool bSaved = pScaled &&
                            gdk_pixbuf_save(pScaled, strTarget.c_str(), "jpeg", nullptr, "quality", "75", nullptr);
        if (pScaled)
            g_object_unref(pScaled);
        if (pPixbuf)
            g_object_unref(pPixbuf);
        if (!bSaved) {
            state.SkipWithError("GdkPixbuf failed");
            return;
        }
    }
}
BENCHMARK(BM_ResizeImagesPixbufAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
