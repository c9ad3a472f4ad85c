/*
 * Lays out a list of picture files as print pages, one file to a page, and draws a page when
 * CPrintJob asks for it. PrintImages gives the renderer to the job and runs its preview; page row
 * n is file n. No decoded picture is kept between calls, so RenderPage loads its file afresh each
 * time.
 */
#include "ui/framework/lists/ImagePrint.h"

#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "system/tools/Image.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/lists/PrintJob.h"

namespace {

class CImagePrintRenderer final : public IPrintRenderer {
public:
    explicit CImagePrintRenderer(const std::vector<CWString>& aFiles) : m_aFiles(aFiles) {}

    int Paginate(CPrintJob* /*pJob*/, int& nPagesAcross, int& nPagesDown) override
    {
        // Three files give 1 page across and 3 down; no files give 0 by 0 and the result 0.
        nPagesAcross = m_aFiles.empty() ? 0 : 1;
        nPagesDown = static_cast<int>(m_aFiles.size());
        return m_aFiles.empty() ? 0 : 1;
    }
    int RenderPage(CPrintJob* /*pJob*/, int /*nColumn*/, int nRow, VXPaintImage& image) override
    {
        image.Clear();
        if (nRow < 0 || nRow >= static_cast<int>(m_aFiles.size()))
            return 0;
        std::unique_ptr<CVXImage> spPicture = CreateVXImage();
        const int nWidth = image.GetWidth();
        const int nHeight = image.GetHeight();
        // The page is already cleared here, so returning 1 on failure yields a finished blank
        // page.
        if (!spPicture || !spPicture->LoadFile(m_aFiles[static_cast<size_t>(nRow)].View(), nWidth, nHeight) ||
            !spPicture->Resize(nWidth, nHeight, true, true))
            return 1;
        const int nPictureWidth = std::min(spPicture->GetWidth(), nWidth);
        const int nPictureHeight = std::min(spPicture->GetHeight(), nHeight);
        // GDI may batch drawing calls, so pending ones are completed before the bits are written
        // directly.
        GdiFlush();
        uint32_t* pBits = image.GetBits();
        if (!pBits)
            return 0;
        // Centred: the rows of the picture go into the page's rows at its offset.
        const int nLeft = (nWidth - nPictureWidth) / 2;
        const int nTop = (nHeight - nPictureHeight) / 2;
        // Sized by the picture's full width, which is also the row stride below, even where the
        // copy is clipped to the page.
        std::vector<uint32_t> anPixels(static_cast<size_t>(spPicture->GetWidth()) *
                                       static_cast<size_t>(spPicture->GetHeight()));
        if (!spPicture->ReadPixels(anPixels.data(), spPicture->GetWidth(), true))
            return 1;
        for (int y = 0; y < nPictureHeight; ++y) {
            const uint32_t* pSource = anPixels.data() + static_cast<size_t>(y) * spPicture->GetWidth();
            std::copy_n(pSource, nPictureWidth, pBits + static_cast<size_t>(nTop + y) * nWidth + nLeft);
        }
        return 1;
    }

private:
    std::vector<CWString> m_aFiles;
};

} // namespace

int PrintImages(const std::vector<CWString>& aFiles, const CWString& strTitle)
{
    CImagePrintRenderer renderer(aFiles);
    // The job is given a pointer to the renderer, which is declared first and so outlives it.
    CPrintJob job(&renderer, strTitle);
    return job.RunPreview();
}
