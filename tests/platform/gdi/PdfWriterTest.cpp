/*
 * Writes small PDFs into the test's home folder and reads them back as raw bytes, because the
 * checks look for literal PDF tokens instead of parsing the document.
 */
#include "platform/gdi/PdfWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/GdiSurface.h"
#include "support/HalvoraTest.h"

namespace {

std::string PdfWriterReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream data;
    data << file.rdbuf();
    return data.str();
}

class PdfWriterTest : public CHalvoraTest {};

TEST_F(PdfWriterTest, EachAddedPageIsAPageOfTheGivenSize)
{
    const std::filesystem::path path = HomePath() / "pages.pdf";
    std::unique_ptr<CPdfWriter> spWriter = CPdfWriter::Create(path.string(), 200, 100);
    ASSERT_TRUE(spWriter);
    const HBITMAP hBitmap = CreateBitmapFromSurface(CGdiSurface::Create(20, 10));
    EXPECT_TRUE(spWriter->AddPage(hBitmap, 10, 10, 2.0));
    EXPECT_TRUE(spWriter->AddPage(hBitmap, 0, 0, 1.0));
    EXPECT_FALSE(spWriter->AddPage(nullptr, 0, 0, 1.0)) << "no bitmap";
    // The file is read after Finish has succeeded. The refused null page must not add to the
    // count: three calls, two of them good, give /Count 2.
    ASSERT_TRUE(spWriter->Finish());
    DeleteObject(hBitmap);

    const std::string strData = PdfWriterReadFile(path);
    // With a start position of 0, rfind can match at offset 0 alone, so this is a prefix test.
    EXPECT_EQ(0u, strData.rfind("%PDF-1.4", 0));
    EXPECT_NE(std::string::npos, strData.find("/Count 2"));
    EXPECT_NE(std::string::npos, strData.find("/MediaBox [ 0 0 200 100 ]"));
}

TEST_F(PdfWriterTest, AFileThatCannotBeMadeGivesNoWriter)
{
    EXPECT_FALSE(CPdfWriter::Create((HomePath() / "missing" / "x.pdf").string(), 100, 100));
}

} // namespace
