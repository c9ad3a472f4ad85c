/*
 * Creates, loads, draws and destroys icons, bitmaps and image lists, and checks the resulting
 * pixels and return values. The file tests build ICO, BMP and PNG bytes, write them below the
 * fixture's home directory and load them back by path through LoadImageW, so offsets and sizes in
 * the builders must agree with the file formats. Drawing goes to DCs backed by bitmaps whose
 * pixels are read directly. Steps within a test build on one another: image indices and handle
 * states left by one check are what the next one expects.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/Utf8.h"
#include "core/WString.h"
#include "DibDcTestSupport.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/ImageList.h"
#include "platform/gdi/SysColors.h"
#include "support/HalvoraTest.h"
#include "SurfaceDcTestSupport.h"

namespace {

// These are 0xAARRGGBB values, not COLORREFs. Written with PutU32 they come out as the bytes blue,
// green, red, alpha, the order a 32-bit BMP uses.
constexpr uint32_t kRedIcon = 0xFFFF0000u;
constexpr uint32_t kGreenIcon = 0xFF00FF00u;
constexpr uint32_t kBlueIcon = 0xFF0000FFu;
constexpr uint32_t kWhiteIcon = 0xFFFFFFFFu;

// Stores the low byte first, whatever the byte order of the machine, as ICO and BMP files require.
// The vector must already reach past n + 1, as nothing is appended.
void PutU16(std::vector<BYTE>& ab, size_t n, uint16_t v)
{
    ab[n] = static_cast<BYTE>(v);
    ab[n + 1] = static_cast<BYTE>(v >> 8);
}

void PutU32(std::vector<BYTE>& ab, size_t n, uint32_t v)
{
    PutU16(ab, n, static_cast<uint16_t>(v));
    PutU16(ab, n + 2, static_cast<uint16_t>(v >> 16));
}

// An icon entry of BMP kind: 32-bit straight-alpha pixels (bottom-up), then an empty AND mask.
std::vector<BYTE> BmpIconEntry(int nSize, uint32_t nArgb)
{
    // The mask has one bit per pixel with rows padded to 4 bytes. A 16-pixel row needs 2 bytes and
    // takes 4, so a 16 x 16 entry is 40 + 1024 + 64 = 1128 bytes long.
    const size_t nMaskStride = static_cast<size_t>((nSize + 31) / 32) * 4;
    std::vector<BYTE> ab(40 + static_cast<size_t>(nSize) * nSize * 4 + nMaskStride * nSize, 0);
    PutU32(ab, 0, 40);
    PutU32(ab, 4, static_cast<uint32_t>(nSize));
    // An icon's header counts the colour rows and the mask rows together, hence twice the height.
    PutU32(ab, 8, static_cast<uint32_t>(nSize * 2));
    PutU16(ab, 12, 1);
    PutU16(ab, 14, 32);
    for (int i = 0; i < nSize * nSize; ++i)
        PutU32(ab, 40 + static_cast<size_t>(i) * 4, nArgb);
    return ab;
}

class IconTest : public CHalvoraTest {
protected:
    std::u16string Path(const char* pszName) const
    {
        // LoadImageW takes a UTF-16 path, so the path goes through UTF-8 on its way there.
        return std::u16string(Utf8ToText((HomePath() / pszName).string()).View());
    }
    void Write(const char* pszName, const std::vector<BYTE>& ab) const
    {
        // Binary mode keeps bytes that look like line ends unchanged. The stream closes on return,
        // so the file is complete before a test loads it.
        std::ofstream file(HomePath() / pszName, std::ios::binary);
        file.write(reinterpret_cast<const char*>(ab.data()), static_cast<std::streamsize>(ab.size()));
    }
    std::vector<BYTE> Read(const char* pszName) const
    {
        std::ifstream file(HomePath() / pszName, std::ios::binary);
        return std::vector<BYTE>(std::istreambuf_iterator<char>(file), {});
    }
    // A PNG of nSize x nSize in one colour, written with our own surface.
    std::vector<BYTE> PngBytes(int nSize, uint32_t nArgb) const
    {
        // The bytes take a detour through entry.png, which each call overwrites; the returned
        // vector is independent of the file.
        auto spSurface = CGdiSurface::Create(nSize, nSize);
        spSurface->Clear(nArgb);
        EXPECT_TRUE(spSurface->SavePng((HomePath() / "entry.png").string()));
        return Read("entry.png");
    }
    // One 16 x 16 BMP entry (red) and one 32 x 32 PNG entry (green).
    std::vector<BYTE> IcoBytes() const
    {
        const std::vector<BYTE> abSmall = BmpIconEntry(16, kRedIcon);
        const std::vector<BYTE> abLarge = PngBytes(32, kGreenIcon);
        // A 6-byte header and two directory entries of 16 bytes make 38 bytes. The first image
        // therefore starts at 38 and the second at 38 + 1128 = 1166.
        std::vector<BYTE> ab(6 + 2 * 16, 0);
        PutU16(ab, 2, 1);
        PutU16(ab, 4, 2);
        size_t nOffset = ab.size();
        const std::vector<BYTE>* apEntries[] = {&abSmall, &abLarge};
        for (size_t i = 0; i < 2; ++i) {
            const size_t n = 6 + i * 16;
            ab[n] = ab[n + 1] = static_cast<BYTE>(i == 0 ? 16 : 32);
            PutU16(ab, n + 4, 1);
            PutU16(ab, n + 6, 32);
            PutU32(ab, n + 8, static_cast<uint32_t>(apEntries[i]->size()));
            PutU32(ab, n + 12, static_cast<uint32_t>(nOffset));
            nOffset += apEntries[i]->size();
        }
        // The images must follow in directory order, because the offsets above were added up that
        // way.
        ab.insert(ab.end(), abSmall.begin(), abSmall.end());
        ab.insert(ab.end(), abLarge.begin(), abLarge.end());
        return ab;
    }
};

// GetIconInfo hands two bitmaps to its caller. Freeing them in the destructor also covers a test
// that leaves early through a failed ASSERT.
struct SIconInfoBitmaps {
    // info is zeroed before this body runs, so a call that fills in nothing leaves null handles
    // for the destructor.
    explicit SIconInfoBitmaps(HICON hIcon) { bOk = GetIconInfo(hIcon, &info) != FALSE; }
    ~SIconInfoBitmaps()
    {
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    ICONINFO info{};
    bool bOk = false;
};

TEST_F(IconTest, IconFromAlphaBitmapBlendsOverBackground)
{
    CDibDc colour(2, 1, 0);
    colour.At(0, 0) = 0x80800000u; // half-transparent red, premultiplied
    ICONINFO info{TRUE, 0, 0, nullptr, colour.Bitmap()};
    HICON hIcon = CreateIconIndirect(&info);
    ASSERT_NE(hIcon, nullptr);

    CDibDc dest(4, 2, kWhiteIcon);
    // A width and height of 0 without DI_DEFAULTSIZE draw the icon at its own size, 2 x 1. Over
    // white, the half-transparent pixel gives red 128 + 127 = 255 and green and blue 0 + 127, so
    // 0xFFFF7F7F.
    ASSERT_TRUE(DrawIconEx(dest.Dc(), 1, 1, hIcon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_TRUE(NearArgb(dest.At(1, 1), 0xFFFF7F7Fu)) << std::hex << dest.At(1, 1);
    EXPECT_EQ(dest.At(2, 1), kWhiteIcon);
    EXPECT_EQ(dest.At(1, 0), kWhiteIcon);

    SIconInfoBitmaps bitmaps(hIcon);
    ASSERT_TRUE(bitmaps.bOk);
    BITMAP bm{};
    ASSERT_NE(GetObjectW(bitmaps.info.hbmColor, sizeof(bm), &bm), 0);
    EXPECT_EQ(bm.bmWidth, 2);
    // No mask was passed in, so one was derived from the alpha: the transparent pixel is white in
    // it.
    EXPECT_EQ(GetBitmapSurface(bitmaps.info.hbmMask)->GetPixel(1, 0), kWhiteIcon);

    EXPECT_TRUE(DestroyIcon(hIcon));
    // A destroyed handle is recognised: destroying it again or drawing with it fails.
    EXPECT_FALSE(DestroyIcon(hIcon));
    EXPECT_FALSE(DrawIconEx(dest.Dc(), 0, 0, hIcon, 0, 0, 0, nullptr, DI_NORMAL));
}

// An opaque colour bitmap takes its transparency from the mask; stretched to cx, cy.
TEST_F(IconTest, IconFromColourAndMask)
{
    CGdiHandle<HBITMAP> hColour(CreateCompatibleBitmap(nullptr, 2, 2));
    GetBitmapSurface(hColour)->Clear(kGreenIcon);
    // Each row is padded to two bytes and the highest bit is the leftmost pixel, so 0x80, 0 sets
    // only the left one.
    const BYTE abMask[] = {0x80, 0, 0x80, 0}; // left column transparent
    CGdiHandle<HBITMAP> hMask(CreateBitmap(2, 2, 1, 1, abMask));
    ICONINFO info{TRUE, 0, 0, hMask, hColour};
    HICON hIcon = CreateIconIndirect(&info);
    ASSERT_NE(hIcon, nullptr);

    CDibDc dest(4, 4, kBlueIcon);
    // Doubling the size turns each icon pixel into a 2 x 2 block: (0, 0) comes from the
    // transparent left column and (3, 3) from the opaque right one.
    ASSERT_TRUE(DrawIconEx(dest.Dc(), 0, 0, hIcon, 4, 4, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(dest.At(0, 0), kBlueIcon);
    EXPECT_EQ(dest.At(3, 3), kGreenIcon);

    HICON hCopy = CopyIcon(hIcon);
    // The original goes first to show that the copy does not depend on it.
    DestroyIcon(hIcon);
    // DrawIcon draws at the system icon size.
    CDibDc large(kDefaultIconSize, kDefaultIconSize, kBlueIcon);
    ASSERT_TRUE(DrawIcon(large.Dc(), 0, 0, hCopy));
    EXPECT_EQ(large.At(kDefaultIconSize - 1, kDefaultIconSize - 1), kGreenIcon);
    EXPECT_EQ(large.At(0, kDefaultIconSize - 1), kBlueIcon);
    DestroyIcon(hCopy);
}

TEST_F(IconTest, LoadsIcoEntryNearestTheAskedSize)
{
    Write("app.ico", IcoBytes());
    const std::u16string strPath = Path("app.ico");
    struct SCase {
        int nAsked;
        int nSize;
        uint32_t nColour;
    };
    // Size 20 is 4 away from the red entry and 12 from the green one, so red is chosen and
    // stretched to 20. Size 0 without LR_DEFAULTSIZE gives the 16-pixel entry at its own size.
    for (const SCase& c :
         {SCase{16, 16, kRedIcon}, SCase{32, 32, kGreenIcon}, SCase{20, 20, kRedIcon}, SCase{0, 16, kRedIcon}}) {
        HICON hIcon = static_cast<HICON>(
            LoadImageW(nullptr, strPath.c_str(), IMAGE_ICON, c.nAsked, c.nAsked, LR_LOADFROMFILE));
        ASSERT_NE(hIcon, nullptr) << c.nAsked;
        SIconInfoBitmaps bitmaps(hIcon);
        auto spSurface = GetBitmapSurface(bitmaps.info.hbmColor);
        ASSERT_NE(spSurface, nullptr);
        EXPECT_EQ(spSurface->Width(), c.nSize);
        EXPECT_EQ(spSurface->GetPixel(c.nSize / 2, c.nSize / 2), c.nColour) << c.nAsked;
        DestroyIcon(hIcon);
    }
    HICON hDefault = static_cast<HICON>(
        LoadImageW(nullptr, strPath.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
    SIconInfoBitmaps bitmaps(hDefault);
    EXPECT_EQ(GetBitmapSurface(bitmaps.info.hbmColor)->Width(), kDefaultIconSize);
    DestroyIcon(hDefault);
}

// Damaged files give null: cut short anywhere, or an entry pointing past the end.
TEST_F(IconTest, DamagedIcoGivesNull)
{
    const std::vector<BYTE> ab = IcoBytes();
    // The cuts fall before the header, inside it, inside the first directory entry, inside the
    // first image's header and on the last byte of the PNG. The last cut leaves the 16-pixel entry
    // whole, yet asking for it still fails: every entry has to fit in the file, not just the
    // chosen one.
    for (size_t nLength : {size_t{0}, size_t{5}, size_t{20}, size_t{60}, ab.size() - 1}) {
        Write("cut.ico", std::vector<BYTE>(ab.begin(), ab.begin() + static_cast<std::ptrdiff_t>(nLength)));
        EXPECT_EQ(LoadImageW(nullptr, Path("cut.ico").c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE), nullptr)
            << nLength;
    }
    std::vector<BYTE> abBadOffset = ab;
    // Byte 18 holds the first entry's offset. Added to its size of 1128 in 32 bits, this value
    // would wrap round to 1112 and look as if it were inside the file.
    PutU32(abBadOffset, 6 + 12, 0xFFFFFFF0u);
    Write("bad.ico", abBadOffset);
    EXPECT_EQ(LoadImageW(nullptr, Path("bad.ico").c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(LoadImageW(nullptr, Path("missing.ico").c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE), nullptr);
}

TEST_F(IconTest, LoadsBmpAndPngBitmaps)
{
    // 2 x 2, 24 bits, bottom-up: bottom row red, top row blue.
    std::vector<BYTE> ab(14 + 40 + 16, 0);
    ab[0] = 'B';
    ab[1] = 'M';
    // The pixels start at 14 + 40 = 54. A row of two pixels is 6 bytes, padded to 8, which makes
    // 16 bytes for both rows.
    PutU32(ab, 10, 54);
    PutU32(ab, 14, 40);
    PutU32(ab, 18, 2);
    PutU32(ab, 22, 2);
    PutU16(ab, 26, 1);
    PutU16(ab, 28, 24);
    // Pixels are stored blue, green, red, so the red bytes of the bottom row are at 54 + 2 and 54
    // + 5. The top row starts at 62, where its blue bytes are 62 and 65.
    for (size_t n : {size_t{56}, size_t{59}})
        ab[n] = 255;
    for (size_t n : {size_t{62}, size_t{65}})
        ab[n] = 255;
    Write("two.bmp", ab);
    CGdiHandle<HBITMAP> hBmp(
        static_cast<HBITMAP>(LoadImageW(nullptr, Path("two.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)));
    auto spSurface = GetBitmapSurface(hBmp);
    ASSERT_NE(spSurface, nullptr);
    EXPECT_EQ(spSurface->GetPixel(1, 0), kBlueIcon);
    EXPECT_EQ(spSurface->GetPixel(0, 1), kRedIcon);

    // Of the 70 bytes 60 remain, which ends the data inside the first row.
    ab.resize(60);
    Write("cut.bmp", ab);
    EXPECT_EQ(LoadImageW(nullptr, Path("cut.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);

    Write("pic.png", PngBytes(3, kGreenIcon));
    CGdiHandle<HBITMAP> hPng(
        static_cast<HBITMAP>(LoadImageW(nullptr, Path("pic.png").c_str(), IMAGE_BITMAP, 6, 6, LR_LOADFROMFILE)));
    spSurface = GetBitmapSurface(hPng);
    ASSERT_NE(spSurface, nullptr);
    EXPECT_EQ(spSurface->Width(), 6);
    EXPECT_EQ(spSurface->GetPixel(5, 5), kGreenIcon);
}

// A strip of three images: added, drawn by index, tinted when selected, removed.
TEST_F(IconTest, ImageListAddDrawRemove)
{
    HIMAGELIST hList = ImageList_Create(2, 2, ILC_COLOR32 | ILC_MASK, 4, 4);
    ASSERT_NE(hList, nullptr);
    // Seven columns hold three images of width 2; the odd last column is dropped. Add returns the
    // index of the first new image.
    CDibDc strip(7, 2, kRedIcon);
    strip.FillRect(2, 0, 4, 2, kGreenIcon);
    strip.FillRect(4, 0, 6, 2, kBlueIcon);
    EXPECT_EQ(ImageList_Add(hList, strip.Bitmap(), nullptr), 0);
    EXPECT_EQ(ImageList_GetImageCount(hList), 3);
    int cx = 0;
    int cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(hList, &cx, &cy));
    EXPECT_EQ(cx, 2);

    CDibDc dest(4, 4, kWhiteIcon);
    ASSERT_TRUE(ImageList_Draw(hList, 1, dest.Dc(), 1, 1, ILD_NORMAL));
    EXPECT_EQ(dest.At(2, 2), kGreenIcon);
    EXPECT_EQ(dest.At(3, 3), kWhiteIcon);
    // Three images have the indices 0 to 2, so 3 is out of range.
    EXPECT_FALSE(ImageList_Draw(hList, 3, dest.Dc(), 0, 0, ILD_NORMAL));

    // ILD_BLEND50 mixes the image half and half with the given white: blue stays 255, while red
    // and green become 127.
    ASSERT_TRUE(ImageList_DrawEx(hList, 2, dest.Dc(), 0, 0, 0, 0, CLR_NONE, RGB(255, 255, 255), ILD_BLEND50));
    EXPECT_TRUE(NearArgb(dest.At(0, 0), 0xFF7F7FFFu, 1)) << std::hex << dest.At(0, 0);

    // A masked colour becomes transparent; an icon is appended.
    CDibDc keyed(2, 2, kRedIcon);
    keyed.At(0, 0) = kBlueIcon;
    // The mask colour is a COLORREF and matches the red pixels of keyed, leaving only (0, 0)
    // opaque.
    EXPECT_EQ(ImageList_AddMasked(hList, keyed.Bitmap(), RGB(255, 0, 0)), 3);
    CDibDc onWhite(2, 2, kWhiteIcon);
    ASSERT_TRUE(ImageList_Draw(hList, 3, onWhite.Dc(), 0, 0, ILD_TRANSPARENT));
    EXPECT_EQ(onWhite.At(0, 0), kBlueIcon);
    EXPECT_EQ(onWhite.At(1, 1), kWhiteIcon);
    HICON hIcon = ImageList_GetIcon(hList, 1, ILD_NORMAL);
    // This is the fifth image in a list created for four, so the list has to grow. The icon still
    // belongs to the test and is destroyed separately.
    EXPECT_EQ(ImageList_AddIcon(hList, hIcon), 4);
    DestroyIcon(hIcon);

    // Later images move down by one, so green, until now at index 1, is drawn as index 0 below.
    EXPECT_TRUE(ImageList_Remove(hList, 0));
    EXPECT_EQ(ImageList_GetImageCount(hList), 4);
    ASSERT_TRUE(ImageList_Draw(hList, 0, dest.Dc(), 0, 0, ILD_NORMAL));
    EXPECT_EQ(dest.At(0, 0), kGreenIcon);
    // Index -1 removes every image; after that even index 0 is invalid.
    EXPECT_TRUE(ImageList_Remove(hList, -1));
    EXPECT_EQ(ImageList_GetImageCount(hList), 0);
    EXPECT_FALSE(ImageList_Remove(hList, 0));

    // The setter returns the previous colour, and a new list has none.
    EXPECT_EQ(ImageList_SetBkColor(hList, RGB(1, 2, 3)), CLR_NONE);
    EXPECT_EQ(ImageList_GetBkColor(hList), RGB(1, 2, 3));
    EXPECT_TRUE(ImageList_SetImageCount(hList, 2));
    EXPECT_EQ(ImageList_GetImageCount(hList), 2);
    EXPECT_TRUE(ImageList_Destroy(hList));
    // The handle is dead after the first call: destroying it again fails, and its count reads as 0
    // although it was set to 2.
    EXPECT_FALSE(ImageList_Destroy(hList));
    EXPECT_EQ(ImageList_GetImageCount(hList), 0);
}

} // namespace
