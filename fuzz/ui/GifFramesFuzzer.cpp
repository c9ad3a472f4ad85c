// GIF pictures of skin placeholders: the block walk, the frames cut out of it and the
// decoding of each frame.

#include "../../tests/support/TestGifWriter.h"
#include "platform/gdi/GdiObject.h"
#include "support/FuzzTarget.h"
#include "ui/skins/engine/GifFrames.h"
#include "ui/skins/engine/PictureDecoder.h"

// Takes a GIF through header reading, block counting, frame extraction and the decoding of the
// extracted frames, with the SGifInfo from the header handed to the steps that follow it. A header
// that doesn't read ends the run. The seeds are one still picture and one animation of four
// frames.
std::vector<std::string> MakeFuzzSeeds()
{
    gif_test::SGif still;
    still.aFrames = {{0, 0, 4, 4, 2}};
    gif_test::SGif animated;
    animated.nWidth = 6;
    animated.nHeight = 5;
    animated.bLoop = true;
    animated.bComment = true;
    animated.aFrames = {
        {0, 0, 6, 5, 1, 0, 1}, {1, 1, 2, 2, 2, 10, 2, 0}, {0, 0, 4, 4, 0, 5, 0, -1, true}, {3, 2, 2, 2, 3, 50, 3}};
    std::vector<std::string> astrSeeds;
    for (const gif_test::SGif& gif : {still, animated}) {
        const std::vector<uint8_t> aData = gif_test::WriteGif(gif);
        astrSeeds.emplace_back(aData.begin(), aData.end());
    }
    return astrSeeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    SGifInfo info;
    if (!ReadGifHeader(pData, nSize, info))
        return 0;
    (void)CountGifGraphicBlocks(pData, nSize, info);
    const std::vector<SGifFrame> aFrames = ExtractGifFrames(pData, nSize, info);
    // Eight frames at most are decoded, however many the input yields, to bound the time of a run.
    for (size_t i = 0; i < aFrames.size() && i < 8; ++i) {
        int cx = 0, cy = 0;
        // The bitmap is the caller's to delete; kept, they would pile up, as one process runs many
        // inputs.
        if (HBITMAP hBitmap = DecodePictureBitmap(aFrames[i].aData.data(), aFrames[i].aData.size(), cx, cy))
            DeleteObject(hBitmap);
    }
    return 0;
}
