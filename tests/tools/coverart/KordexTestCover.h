#pragma once
// The loopback Kordex server of the program tests: it answers every cover-art search with one
// picture of its own, and the settings point the program at it.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "support/HttpTestServer.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Image.h"
#include "tools/coverart/InternetImage.h"

// Draws a JPEG of that size and colour into the folder, serves it as the answer to every search
// and makes the server the program's Kordex server (the settings closed for the program to
// read). The picture's bytes; empty when the image objects are missing or a step failed.
inline std::string ServeKordexCover(CHttpTestServer& server, const std::filesystem::path& folder, int cx, int cy,
                                    COLORREF color)
{
    std::unique_ptr<CVXImage> spCover = CreateVXImage();
    const std::filesystem::path file = folder / "cover.jpg";
    if (!spCover || !spCover->CreateBlank(cx, cy, color, 255) ||
        !spCover->SaveJpeg(CWString::FromUtf8(file.string()).View(), 90))
        return {};
    std::ifstream in(file, std::ios::binary);
    std::string strCover((std::istreambuf_iterator<char>(in)), {});
    server.AddFile("cover.jpg", strCover);
    server.SetAnswer("/cgi-bin/CoverArtSearch.cgi", server.Url("/files/cover.jpg") + "\r\n");
    CSettingsKey key;
    if (!key.Open(kKordexSettingsKey, kSettingsCreate) ||
        !key.WriteString(kKordexServerSetting, CWString::FromUtf8(server.Url(""))))
        return {};
    key.Close();
    CloseSettingsRegistry();
    return strCover;
}
