// Picture files of the drawing layer (.ico, .cur, .bmp, .png) from skins and plug-ins: every
// input goes through the icon reader and the picture reader.

#include <fstream>
#include <iterator>

#include "platform/gdi/GdiSurface.h"
#include "platform/gdi/ImageFile.h"
#include "support/FuzzTarget.h"

namespace {

void Put16(std::string& str, uint32_t n)
{
    str.push_back(static_cast<char>(n & 0xff));
    str.push_back(static_cast<char>((n >> 8) & 0xff));
}

void Put32(std::string& str, uint32_t n)
{
    Put16(str, n & 0xffff);
    Put16(str, n >> 16);
}

// A DIB header for a w x h picture of that depth and palette size.
std::string InfoHeader(int nWidth, int nHeight, int nBitCount, int nColors)
{
    std::string str;
    Put32(str, 40);
    Put32(str, static_cast<uint32_t>(nWidth));
    Put32(str, static_cast<uint32_t>(nHeight));
    Put16(str, 1);
    Put16(str, static_cast<uint32_t>(nBitCount));
    Put32(str, 0); // BI_RGB
    Put32(str, 0);
    Put32(str, 0);
    Put32(str, 0);
    Put32(str, static_cast<uint32_t>(nColors));
    Put32(str, 0);
    return str;
}

// Header, palette and rows padded to four bytes.
std::string Dib(int nWidth, int nHeight, int nBitCount, int nColors)
{
    std::string str = InfoHeader(nWidth, nHeight, nBitCount, nColors);
    for (int i = 0; i < nColors; ++i)
        Put32(str, 0x00102030u * static_cast<uint32_t>(i + 1));
    const int nStride = ((nWidth * nBitCount + 31) / 32) * 4;
    for (int i = 0; i < nStride * nHeight; ++i)
        str.push_back(static_cast<char>(i * 37));
    return str;
}

std::string Bmp(int nWidth, int nHeight, int nBitCount, int nColors)
{
    const std::string strDib = Dib(nWidth, nHeight, nBitCount, nColors);
    std::string str = "BM";
    Put32(str, static_cast<uint32_t>(14 + strDib.size()));
    Put32(str, 0);
    Put32(str, static_cast<uint32_t>(14 + 40 + nColors * 4));
    return str + strDib;
}

// An icon (type 1) or cursor (type 2) file of one entry.
std::string IconFile(int nType, int nSide, const std::string& strImage)
{
    std::string str;
    Put16(str, 0);
    Put16(str, static_cast<uint32_t>(nType));
    Put16(str, 1);
    str.push_back(static_cast<char>(nSide));
    str.push_back(static_cast<char>(nSide));
    str.push_back(0);
    str.push_back(0);
    Put16(str, nType == 2 ? 3 : 1);
    Put16(str, nType == 2 ? 4 : 32);
    Put32(str, static_cast<uint32_t>(strImage.size()));
    Put32(str, 22);
    return str + strImage;
}

std::string Png(int nWidth, int nHeight)
{
    const auto spSurface = CGdiSurface::Create(nWidth, nHeight);
    if (!spSurface)
        return {};
    spSurface->Clear(0x80402010);
    const std::string strPath = fuzz::ScratchPath("seed.png");
    if (!spSurface->SavePng(strPath))
        return {};
    std::ifstream in(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

std::vector<std::string> MakeFuzzSeeds()
{
    fuzz::PrepareProcess(fuzz::ETools::Without);
    // An icon's DIB counts the AND mask in its height: 4 x 8 covers the colours and the mask.
    const std::string strPng = Png(3, 2);
    return {Bmp(3, 2, 24, 0),
            Bmp(5, 3, 8, 3),
            Bmp(9, 2, 1, 2),
            Bmp(2, 2, 32, 0),
            IconFile(1, 4, Dib(4, 8, 32, 0)),
            IconFile(2, 4, Dib(4, 8, 4, 16)),
            IconFile(1, 3, strPng),
            strPng};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize > 256 * 1024)
        return 0;
    const std::vector<BYTE> aData(pData, pData + nSize);
    SIconImage icon;
    (void)ReadIconImage(aData, 0, 0, icon);
    (void)ReadIconImage(aData, 32, 32, icon);
    (void)ReadPictureImage(aData);
    return 0;
}
