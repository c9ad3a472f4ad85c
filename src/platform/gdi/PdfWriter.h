#pragma once
// CPdfWriter: a PDF file made of pages of pixels. Each page is one bitmap placed at a position
// and scale in points (1/72 inch). The file is PDF 1.4, so every object stays readable
// without object streams.
// Thread: one thread at a time.

#include <memory>
#include <string_view>

#include "platform/gdi/WinGdi.h"

class CPdfWriter {
public:
    // A writer whose pages are the size in points; null when the file cannot be made.
    static std::unique_ptr<CPdfWriter> Create(std::string_view strPath, double dPageWidth, double dPageHeight);
    ~CPdfWriter();
    CPdfWriter(const CPdfWriter&) = delete;
    CPdfWriter& operator=(const CPdfWriter&) = delete;

    // Adds a page showing the bitmap with its top left at (dX, dY), dScale points a pixel;
    // false for a handle that is no bitmap.
    bool AddPage(HBITMAP hBitmap, double dX, double dY, double dScale);
    // Completes the file; false when anything could not be written.
    bool Finish();

private:
    CPdfWriter() = default;
    struct CImpl;
    std::unique_ptr<CImpl> m_spImpl;
};
