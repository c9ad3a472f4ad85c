// The web gallery generator over a library of two photos, a song and a short video: the pages,
// images fitted to their bounds (capped at 1280 x 1024), thumbnails, the copied song, the video
// converted to Flash, the cover thumbnail, and a second run that keeps what is there.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "library/filelists/MediaInfoArray.h"
#include "support/MediaTestVideo.h"
#include "system/tools/Image.h"
#include "tools/import/ImportTestSupport.h"
#include "tools/sharing/gallery/WebGalleryGenerator.h"

namespace {

namespace fs = std::filesystem;

// Builds a small media library, runs the gallery generator over it with tiny templates written on
// the spot, and checks the files that come out. Media, templates and output sit in separate
// folders below the test's home. Media must be on disk before Import, which scans the folder and
// returns the records as an array; templates must be there before Generate. The array's order
// matters, because a file's index becomes the number in names such as slide0.html.
class WebGalleryGeneratorTest : public CImportTest {
protected:
    fs::path Media() const { return HomePath() / "Media"; }
    fs::path Templates() const { return HomePath() / "template"; }
    fs::path Output() const { return HomePath() / "out"; }
    // Generate gets its folders with a trailing slash, and the index path is later compared with
    // this same form.
    static CWString Folder(const fs::path& path) { return Utf(path) + u"/"; }

    // A failed ASSERT here leaves only this helper, so the test runs on and fails again where it
    // needs the picture.
    static void WritePicture(const fs::path& path, int nWidth, int nHeight, COLORREF crColor)
    {
        fs::create_directories(path.parent_path());
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        ASSERT_TRUE(spImage && spImage->CreateBlank(nWidth, nHeight, crColor, 255));
        ASSERT_TRUE(spImage->SaveJpeg(Utf(path).View(), 90));
    }
    // An image that is missing or can't be decoded gives 0 x 0, so a size check also proves that
    // the file loads.
    static std::pair<int, int> SizeOf(const fs::path& path)
    {
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        if (!spImage || !spImage->LoadFile(Utf(path).View()))
            return {0, 0};
        return {spImage->GetWidth(), spImage->GetHeight()};
    }
    // A missing file reads as an empty string, so a comparison with expected text fails without
    // throwing.
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void WriteTemplate(const std::string& strName, const std::string& strText)
    {
        fs::create_directories(Templates());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the generator reads it.
        std::ofstream(Templates() / strName) << strText;
    }
    // The files imported, in the order given.
    CMediaInfoArray Import(std::initializer_list<fs::path> aPaths)
    {
        // The whole media folder is imported at once; the loop below then sets the order, whatever
        // order the import took.
        ImportAndWait(Paths({Media()}));
        CMediaInfoArray files(m_spCore->GetDatabase());
        for (const fs::path& path : aPaths) {
            // ASSERT can't be used in a function that returns a value. A file not found is
            // reported and left out, so callers check the count before they rely on indexes.
            CMediaFile* pRecord = Find(path);
            EXPECT_NE(pRecord, nullptr) << path;
            if (pRecord)
                files.Append(pRecord->GetKey());
        }
        return files;
    }
};

TEST_F(WebGalleryGeneratorTest, WritesPagesImagesThumbnailsCopiesAndTheFlashVideo)
{
    WritePicture(Media() / "big.jpg", 3000, 2000, RGB(200, 30, 30));
    WritePicture(Media() / "tom & jerry.jpg", 800, 600, RGB(30, 200, 30));
    Write(Media() / "Song #1.mp3", Mp3("Song One"));
    ASSERT_TRUE(WriteMediaTestVideo(Media() / "clip.ogv", 160, 120, 30));
    // This order fixes the output numbers: big.jpg is 0, tom & jerry.jpg 1, the song 2 and the
    // clip 3.
    CMediaInfoArray files = Import(
        {Media() / "big.jpg", Media() / "tom & jerry.jpg", Media() / "Song #1.mp3", Media() / "clip.ogv"});
    ASSERT_EQ(4, files.GetCount());
    ASSERT_EQ(CWString(u"Video"), files.GetFieldByNameAt(3, u"Media Type"));
    // The bars separate the fields, so one string comparison per slide checks every tag and its
    // place.
    WriteTemplate("slide.htm", "[IMAGE:ORIGINAL]|[IMAGE]|[IMAGE:ORIG]|[Thumb:this]|[DB:this][Name][DB:END]");
    WriteTemplate("index.htm", "[Constant:Thumb:Name:small][Constant:ConvertVideoToFlash]"
                               "[LOOP:a:START:0:COUNT:ALL:INC:1][Thumb:this];[LOOP:a:END]\n[JSONSTRING]");
    WriteTemplate("style.css", "body {}");

    CWebGalleryGenerator generator;
    ASSERT_EQ(1, generator.Generate(Folder(Templates()), Folder(Output()), u"Trip", u"Photos", &files, TRUE, FALSE,
                                    FALSE, TRUE));
    EXPECT_EQ(Folder(Output()) + u"index.html", generator.GetIndexPath());
    EXPECT_EQ("image_orig0.jpg|image0.jpg|image_orig0.jpg|thumb0.jpg|big", Read(Output() / "slide0.html"));
    // The width is the tighter bound: 1280 / 3000 is less than 1024 / 2000, and 2000 * 1280 / 3000
    // gives 853.
    EXPECT_EQ((std::pair{1280, 853}), SizeOf(Output() / "image_orig0.jpg")) << "capped at 1280 x 1024";
    EXPECT_EQ((std::pair{1280, 853}), SizeOf(Output() / "image0.jpg"));
    EXPECT_EQ((std::pair{100, 67}), SizeOf(Output() / "thumb0.jpg"));
    EXPECT_EQ("image_orig1.jpg|image1.jpg|image_orig1.jpg|thumb1.jpg|tom &amp; jerry", Read(Output() / "slide1.html"))
        << "library values are HTML-escaped";
    EXPECT_EQ((std::pair{800, 600}), SizeOf(Output() / "image_orig1.jpg")) << "a small photo keeps its size";
    EXPECT_EQ("image_orig2.jpg|image2.jpg|Song _1.mp3|thumb2.jpg|Song One", Read(Output() / "slide2.html"));
    EXPECT_EQ(Read(Media() / "Song #1.mp3"), Read(Output() / "Song _1.mp3")) << "the song is copied as it is";
    EXPECT_GT(SizeOf(Output() / "image2.jpg").first, 0) << "the song's still is a JPEG";

    const std::string strIndex = Read(Output() / "index.html");
    // A match at position 0 also shows that the two Constant tags leave no text in the page.
    EXPECT_EQ(0U, strIndex.find("small0.jpg;small1.jpg;small2.jpg;small3.jpg;\n{\"smallImgSrc\":\"small0.jpg\","));
    EXPECT_NE(std::string::npos, strIndex.find("\"video\":\"image3.flv\"")) << strIndex;
    // An FLV file starts with these three letters, so the video was converted and not just
    // renamed.
    EXPECT_EQ("FLV", Read(Output() / "image3.flv").substr(0, 3));
    EXPECT_NE(std::string::npos, strIndex.find("\"imgWidth\":\"1280\",\"largeImgSrc\":\"image_orig0.jpg\""));
    EXPECT_EQ((std::pair{120, 80}), SizeOf(Output() / "tnails0.jpg"));
    EXPECT_TRUE(fs::exists(Output() / "style.css"));
    EXPECT_FALSE(fs::exists(Output() / "slide.htm")) << "the templates' copies go";
    EXPECT_FALSE(fs::exists(Output() / "index.htm"));

    // A second run keeps the files that are there.
    const auto stamp = fs::last_write_time(Output() / "image0.jpg");
    // This text is no JPEG, so it survives only if the second run leaves an existing thumbnail
    // alone.
    std::ofstream(Output() / "thumb1.jpg", std::ios::trunc) << "kept";
    CWebGalleryGenerator again;
    ASSERT_EQ(
        1, again.Generate(Folder(Templates()), Folder(Output()), u"Trip", u"Photos", &files, TRUE, FALSE, FALSE, TRUE));
    EXPECT_EQ(stamp, fs::last_write_time(Output() / "image0.jpg"));
    EXPECT_EQ("kept", Read(Output() / "thumb1.jpg"));
}

TEST_F(WebGalleryGeneratorTest, MissingTemplatesAndOriginalNamesOfOneTitle)
{
    // Same file name, different colours: the names must collide, while the contents still tell the
    // two output files apart.
    WritePicture(Media() / "a" / "pic.jpg", 64, 48, RGB(250, 0, 0));
    WritePicture(Media() / "b" / "pic.jpg", 64, 48, RGB(0, 0, 250));
    CMediaInfoArray files = Import({Media() / "a" / "pic.jpg", Media() / "b" / "pic.jpg"});
    ASSERT_EQ(2, files.GetCount());
    WriteTemplate("index.htm", "[Constant:UseOriginalFileNames][LOOP:a:START:0:COUNT:ALL:INC:1][IMAGE],[LOOP:a:END]"
                               "[EXPANDFILE:index.htm:NAME:again.html][EXPANDFILE:../x:NAME:x.html]");
    CWebGalleryGenerator generator;
    ASSERT_EQ(1,
              generator.Generate(Folder(Templates()), Folder(Output()), u"T", u"D", &files, FALSE, FALSE, FALSE, TRUE))
        << "no slide.htm: no slides, still a gallery";
    // The first picture takes pic.jpg and the second gets the suffix _1. The exact match also
    // shows that the EXPANDFILE tags add nothing to the page.
    EXPECT_EQ("pic.jpg,pic_1.jpg,", Read(Output() / "index.html")) << "two pictures of one title keep their own";
    EXPECT_NE(Read(Output() / "pic.jpg"), Read(Output() / "pic_1.jpg"));
    EXPECT_FALSE(fs::exists(Output() / "slide0.html"));
    EXPECT_TRUE(fs::exists(Output() / "again.html")) << "a template may expand itself, a few levels deep";
    EXPECT_FALSE(fs::exists(Output() / "x.html")) << "names outside the folder are refused";

    // With only the slide template left, the slides can be made but the index can't. The fresh
    // folder out2 keeps the first run's files from satisfying the checks.
    fs::remove(Templates() / "index.htm");
    WriteTemplate("slide.htm", "[LINK:SLIDE]");
    CWebGalleryGenerator failing;
    EXPECT_EQ(0, failing.Generate(Folder(Templates()), Folder(HomePath() / "out2"), u"T", u"D", &files, FALSE, FALSE,
                                  FALSE, TRUE));
    EXPECT_TRUE(fs::exists(HomePath() / "out2" / "slide1.html")) << "the slides are written before the index fails";
    EXPECT_TRUE(failing.GetIndexPath().IsEmpty());
}

} // namespace
