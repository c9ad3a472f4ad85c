#pragma once
// Reads pixels of the program's screenshots (PNG files) for the end-to-end tests.

#include <cstdint>
#include <filesystem>

// The 0xRRGGBB pixel of a PNG, or 0xFFFFFFFF when the point is outside or the file unreadable.
uint32_t PngPixel(const std::filesystem::path& png, int x, int y);
