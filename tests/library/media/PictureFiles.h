#pragma once
// Pictures drawn with the tools module's image objects and saved for the cover-art tests,
// and reading files back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/WString.h"
#include "system/tools/Image.h"

enum class EPictureFormat { Jpeg, Png };

// A small one-colour picture at the path (folders made); false when it could not be written.
inline bool WritePicture(const CWString& strPath, EPictureFormat eFormat, COLORREF crColor = RGB(200, 30, 30))
{
    std::filesystem::create_directories(std::filesystem::path(strPath.ToUtf8()).parent_path());
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    if (!spImage || !spImage->CreateBlank(12, 8, crColor, 255))
        return false;
    return eFormat == EPictureFormat::Jpeg ? spImage->SaveJpeg(strPath.View(), 95) : spImage->SavePng(strPath.View());
}

inline std::string ReadFileBytes(const CWString& strPath)
{
    std::ifstream file(strPath.ToUtf8(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

inline bool StartsAsJpeg(const CWString& strPath)
{
    const std::string strBytes = ReadFileBytes(strPath);
    return strBytes.size() > 3 && strBytes.compare(0, 3, "\xFF\xD8\xFF") == 0;
}

inline bool PathExists(const CWString& strPath)
{
    return std::filesystem::exists(strPath.ToUtf8());
}
