/*
 * Writes bitmaps to a PDF through a cairo PDF surface, one page per AddPage call. Create opens the
 * file, AddPage paints and emits a page, and Finish closes it; after that the context and surface
 * are gone, so both calls return false. Cairo errors stick to the context, so one failed page
 * makes later ones fail too.
 */
#include "platform/gdi/PdfWriter.h"

#include <cairo-pdf.h>

#include <mutex>
#include <string>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/CairoHandles.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiSurface.h"

struct CPdfWriter::CImpl {
    CCairoSurfacePtr spSurface;
    CCairoPtr spCairo;
};

std::unique_ptr<CPdfWriter> CPdfWriter::Create(std::string_view strPath, double dPageWidth, double dPageHeight)
{
    const std::string strFile(strPath);
    CCairoSurfacePtr spSurface(cairo_pdf_surface_create(strFile.c_str(), dPageWidth, dPageHeight));
    if (cairo_surface_status(spSurface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    // Cairo needs the version set before anything is drawn on the surface.
    cairo_pdf_surface_restrict_to_version(spSurface.get(), CAIRO_PDF_VERSION_1_4);
    std::unique_ptr<CPdfWriter> spWriter(new CPdfWriter());
    spWriter->m_spImpl = std::make_unique<CImpl>();
    spWriter->m_spImpl->spCairo.reset(cairo_create(spSurface.get()));
    spWriter->m_spImpl->spSurface = std::move(spSurface);
    return spWriter;
}

CPdfWriter::~CPdfWriter() = default;

bool CPdfWriter::AddPage(HBITMAP hBitmap, double dX, double dY, double dScale)
{
    const std::shared_ptr<CGdiSurface> spPixels = GetBitmapSurface(hBitmap);
    if (!spPixels || !m_spImpl->spCairo)
        return false;
    GdiFlush();
    cairo_t* pCairo = m_spImpl->spCairo.get();
    {
        const std::lock_guard lock(spPixels->Mutex());
        spPixels->Flush();
        // cairo_show_page keeps the transformation, so without this scope each page would add its
        // offset and scale to the last one's.
        const CCairoSaveScope scope(pCairo);
        cairo_translate(pCairo, dX, dY);
        cairo_scale(pCairo, dScale, dScale);
        cairo_set_source_surface(pCairo, spPixels->Cairo(), 0, 0);
        cairo_paint(pCairo);
    }
    cairo_show_page(pCairo);
    return cairo_status(pCairo) == CAIRO_STATUS_SUCCESS;
}

bool CPdfWriter::Finish()
{
    if (!m_spImpl->spSurface)
        return false;
    // The status is read before the context is released, and the surface's only after finishing,
    // when the remaining output has been written.
    const bool bDrawn = !m_spImpl->spCairo || cairo_status(m_spImpl->spCairo.get()) == CAIRO_STATUS_SUCCESS;
    m_spImpl->spCairo.reset();
    cairo_surface_finish(m_spImpl->spSurface.get());
    const bool bWritten = cairo_surface_status(m_spImpl->spSurface.get()) == CAIRO_STATUS_SUCCESS;
    m_spImpl->spSurface.reset();
    return bDrawn && bWritten;
}
