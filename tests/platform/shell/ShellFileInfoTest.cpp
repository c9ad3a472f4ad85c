/*
 * Checks the icons, names, types and attributes that SHGetFileInfoW reports, with and without an
 * icon theme. The fixture creates a few sample files and points the shell's data folders at an
 * empty folder, so the themes installed on the machine have no influence. A test that wants a
 * theme writes a small one and sets the data folders again before its first lookup. Icons are
 * compared by their index in the system image list or by the colour of their centre pixel.
 */
#include "platform/shell/FileInfo.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <filesystem>
#include <fstream>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/ImageList.h"
#include "platform/shell/IconTheme.h"
#include "platform/shell/ShellNamespace.h"
#include "support/HalvoraTest.h"

namespace {

class ShellFileInfoTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        std::filesystem::create_directories(HomePath() / "work/Albums");
        std::ofstream(HomePath() / "work/song.mp3") << "x";
        std::ofstream(HomePath() / "work/README") << "x";
        std::filesystem::create_directories(HomePath() / "no-theme");
        SetShellDataFolders({(HomePath() / "no-theme").string()});
    }
    void TearDown() override
    {
        // Clears the process-wide setting, which would otherwise still name a folder of this
        // test's home.
        SetShellDataFolders({});
        CHalvoraTest::TearDown();
    }

    CWString Work(const std::string& strName) const
    {
        return CWString::FromUtf8((HomePath() / "work" / strName).string());
    }

    // A theme with one generic audio icon, filled with one colour.
    void MakeShellTestTheme(const std::filesystem::path& folder) const
    {
        // The files form a chain: song.mp3 matches *.mp3 and so is audio/mpeg, generic-icons maps
        // that type to audio-x-generic, and the PNG of that name is the icon. The text/plain entry
        // has no icon.
        std::filesystem::create_directories(folder / "mime");
        std::ofstream(folder / "mime/globs2") << "# comment\n50:audio/mpeg:*.mp3\n10:text/plain:*.txt\n";
        std::ofstream(folder / "mime/generic-icons") << "audio/mpeg:audio-x-generic\n";
        // One picture for the small and one for the large icon size, both plain red.
        for (int nSize : {16, 32}) {
            const auto icons = folder / ("icons/hicolor/" + std::to_string(nSize) + "x" + std::to_string(nSize)) /
                               "mimetypes";
            std::filesystem::create_directories(icons);
            cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, nSize, nSize);
            cairo_t* pCairo = cairo_create(pSurface);
            cairo_set_source_rgb(pCairo, 1, 0, 0);
            cairo_paint(pCairo);
            cairo_destroy(pCairo);
            // The drawing context is destroyed before this, so the surface is finished when it is
            // written.
            cairo_surface_write_to_png(pSurface, (icons / "audio-x-generic.png").c_str());
            cairo_surface_destroy(pSurface);
        }
    }

    // Draws the icon into a memory bitmap and reads the middle pixel. For size 16 that is the
    // pixel at 8, 8.
    static COLORREF CentreOf(HICON hIcon, int nSize)
    {
        HDC hdc = CreateCompatibleDC(nullptr);
        HBITMAP hBitmap = CreateBitmap(nSize, nSize, 1, 32, nullptr);
        HGDIOBJ hOld = SelectObject(hdc, hBitmap);
        DrawIconEx(hdc, 0, 0, hIcon, nSize, nSize, 0, nullptr, DI_NORMAL);
        const COLORREF cr = GetPixel(hdc, nSize / 2, nSize / 2);
        // The bitmap has to leave the device context before it is deleted, since a selected object
        // must not be deleted.
        SelectObject(hdc, hOld);
        DeleteObject(hBitmap);
        DeleteDC(hdc);
        return cr;
    }

    static int IconIndex(const CWString& strPath, UINT uFlags = 0)
    {
        SHFILEINFOW info{};
        // -2 marks a failed lookup and differs from any valid index, which starts at 0.
        if (!SHGetFileInfoW(strPath.GetString(), 0, &info, sizeof(info), SHGFI_SYSICONINDEX | uFlags))
            return -2;
        return info.iIcon;
    }
};

TEST_F(ShellFileInfoTest, WithoutAThemeTheBuiltInIconsServe)
{
    SHFILEINFOW info{};
    const auto hList = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoW(Work("song.mp3").GetString(), 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    // For an index request the return value is the image list itself, here the small one.
    ASSERT_EQ(GetSystemImageList(true), hList);
    const int nDocument = info.iIcon;
    const int nFolder = IconIndex(Work("Albums"));
    EXPECT_GE(nDocument, 0);
    EXPECT_NE(nDocument, nFolder);
    // Counted after both the document and the folder icon were looked up, so the lookups below
    // must find existing entries and add none.
    const int nCount = ImageList_GetImageCount(hList);
    EXPECT_EQ(nDocument, IconIndex(Work("README"))) << "one entry per distinct icon";
    EXPECT_EQ(nFolder, IconIndex(Work("Albums"), SHGFI_SMALLICON));
    EXPECT_EQ(nCount, ImageList_GetImageCount(hList));
    EXPECT_EQ(nCount, ImageList_GetImageCount(GetSystemImageList(false))) << "both lists keep the same indexes";

    ASSERT_TRUE(SHGetFileInfoW(Work("song.mp3").GetString(), 0, &info, sizeof(info), SHGFI_ICON | SHGFI_SMALLICON));
    ASSERT_NE(nullptr, info.hIcon);
    EXPECT_EQ(RGB(255, 255, 255), CentreOf(info.hIcon, 16)) << "the built-in document is a white page";
    // An icon fetched with SHGFI_ICON belongs to the caller, unlike the shared image list.
    DestroyIcon(info.hIcon);
}

TEST_F(ShellFileInfoTest, ThemeIconComesFromTheGivenFolder)
{
    MakeShellTestTheme(HomePath() / "theme");
    SetShellDataFolders({(HomePath() / "theme").string()});
    EXPECT_EQ("audio/mpeg", GetMimeTypeForFileName("LOUD.MP3")) << "globs match ignoring case";
    // The reverse lookup drops the "*." of the pattern and ignores case as well; an unknown type
    // gives an empty string.
    EXPECT_EQ("mp3", GetExtensionForMimeType("Audio/MPEG"));
    EXPECT_EQ("", GetExtensionForMimeType("audio/x-unknown"));
    SHFILEINFOW info{};
    ASSERT_TRUE(SHGetFileInfoW(Work("song.mp3").GetString(), 0, &info, sizeof(info), SHGFI_ICON | SHGFI_LARGEICON));
    EXPECT_EQ(RGB(255, 0, 0), CentreOf(info.hIcon, 32));
    DestroyIcon(info.hIcon);
    // README matches no pattern and falls back to the built-in page, so its index must differ from
    // that of the red icon.
    EXPECT_NE(IconIndex(Work("song.mp3")), IconIndex(Work("README"))) << "no theme icon: the built-in document";
}

TEST_F(ShellFileInfoTest, NamesTypesAndAttributes)
{
    struct SShellFileInfoCase {
        CWString strPath;
        DWORD dwAttributes;
        UINT uFlags;
        const char16_t* pszName;
        const char16_t* pszType;
        DWORD nAttributes;
    };
    // The type name is the extension in capitals plus "File", or plain "File" without an
    // extension. The last two paths do not exist: with SHGFI_USEFILEATTRIBUTES the given
    // attributes decide, so New is a folder because of FILE_ATTRIBUTE_DIRECTORY.
    const SShellFileInfoCase kCases[] = {
        {Work("Albums"), 0, 0, u"Albums", u"File folder", SFGAO_FOLDER | SFGAO_FILESYSTEM},
        {Work("song.mp3"), 0, 0, u"song.mp3", u"MP3 File", SFGAO_FILESYSTEM},
        {Work("README"), 0, 0, u"README", u"File", SFGAO_FILESYSTEM},
        {Work("later.flac"), FILE_ATTRIBUTE_NORMAL, SHGFI_USEFILEATTRIBUTES, u"later.flac", u"FLAC File",
         SFGAO_FILESYSTEM},
        {Work("New"), FILE_ATTRIBUTE_DIRECTORY, SHGFI_USEFILEATTRIBUTES, u"New", u"File folder",
         SFGAO_FOLDER | SFGAO_FILESYSTEM},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.strPath.ToUtf8());
        SHFILEINFOW info{};
        // With SHGFI_ATTR_SPECIFIED this field is input and output: it names the attributes asked
        // for and comes back with those that apply. It must be set again for each case.
        info.dwAttributes = SFGAO_FOLDER | SFGAO_FILESYSTEM;
        ASSERT_TRUE(
            SHGetFileInfoW(c.strPath.GetString(), c.dwAttributes, &info, sizeof(info),
                           SHGFI_DISPLAYNAME | SHGFI_TYPENAME | SHGFI_ATTRIBUTES | SHGFI_ATTR_SPECIFIED | c.uFlags));
        EXPECT_EQ(CWString(c.pszName), CWString(info.szDisplayName));
        EXPECT_EQ(CWString(c.pszType), CWString(info.szTypeName));
        EXPECT_EQ(c.nAttributes, info.dwAttributes);
    }
    SHFILEINFOW info{};
    EXPECT_EQ(0u, SHGetFileInfoW(Work("later.flac").GetString(), 0, &info, sizeof(info), SHGFI_DISPLAYNAME))
        << "a missing file without the file-attributes flag";
    // The file exists, so it is the size of 12 bytes, too small for the structure, that makes the
    // call fail.
    EXPECT_EQ(0u, SHGetFileInfoW(Work("song.mp3").GetString(), 0, &info, 12, SHGFI_DISPLAYNAME));
}

} // namespace
