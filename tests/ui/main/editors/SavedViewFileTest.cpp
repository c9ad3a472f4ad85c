// Saved views: a written view reads back whole (scheme and preview included), the kind and
// media filter, and outside files that are damaged, too large or carry broken parts are
// refused without touching the view.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "library/organise/BrowserScheme.h"
#include "support/HalvoraTest.h"
#include "system/folders/Folders.h"
#include "ui/main/editors/SavedViewFile.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace {

class SavedViewFileTest : public CHalvoraTest {
protected:
    // Fills every field that the round trip compares. The list and library settings are XML texts
    // themselves, so they must survive being nested in the view's own XML. The preview byte 250
    // checks that values above 127 come through.
    static CSavedView LibraryView()
    {
        CSavedView view;
        view.nViewKind = eViewKindLibrary;
        view.nMediaTypes = 0x4;
        view.strName = u"Videos by year";
        view.strDescription = u"Years, then titles";
        view.strListSettings = u"<XMLPH version=\"1.0\"><Item Name=\"Columns (0)\">Name</Item></XMLPH>";
        view.strLibrarySettings = u"<XMLPH version=\"1.0\"><Item Name=\"Pane Alignment\">1</Item></XMLPH>";
        view.spScheme = MakeRef<CBrowserScheme>(nullptr);
        view.spScheme->SetName(u"Years");
        view.aPreview = {1, 2, 3, 250};
        return view;
    }
};

TEST_F(SavedViewFileTest, AWrittenViewReadsBackWithItsSchemeAndPreview)
{
    // The view is written as UTF-8 and read back through the file path, so the file reader and the
    // text parser are both covered. The null second argument is also what LibraryView passes when
    // it makes its scheme.
    const CSavedView view = LibraryView();
    const std::filesystem::path path = HomePath() / "Years.zvs";
    std::ofstream(path, std::ios::binary) << WriteSavedViewText(view).ToUtf8();
    CSavedView read;
    ASSERT_TRUE(ReadSavedViewFile(CWString::FromUtf8(path.string()), nullptr, read));
    EXPECT_EQ(eViewKindLibrary, read.nViewKind);
    EXPECT_EQ(0x4u, read.nMediaTypes);
    EXPECT_EQ(u"Videos by year", read.strName);
    EXPECT_EQ(view.strDescription, read.strDescription);
    EXPECT_EQ(view.strListSettings, read.strListSettings);
    EXPECT_EQ(view.strLibrarySettings, read.strLibrarySettings);
    // The assertion stops the test here, because the next check dereferences the scheme.
    ASSERT_NE(nullptr, read.spScheme);
    EXPECT_EQ(u"Years", read.spScheme->GetName());
    EXPECT_EQ(view.aPreview, read.aPreview);
    // The scheme went through a temporary file of its own, which is gone again.
    const std::filesystem::path temp = GetTempFolder().ToUtf8();
    // The whole temp folder is searched by name, so a leftover "view_scheme." file from anywhere
    // else would fail the test too.
    for (const auto& entry :
         std::filesystem::directory_iterator(temp, std::filesystem::directory_options::skip_permission_denied))
        EXPECT_EQ(std::string::npos, entry.path().filename().string().find("view_scheme.")) << entry.path();
}

TEST_F(SavedViewFileTest, ViewsFitTheirKindAndSharedMediaTypes)
{
    const CSavedView view = LibraryView();
    // A wanted mask of 0 sets no media condition. Otherwise one shared bit is enough: 0x4 and 0x6
    // share 0x4, while 0x4 and 0x1 share nothing. The kind has to match in either case.
    EXPECT_TRUE(SavedViewFits(view, eViewKindLibrary, 0));
    EXPECT_TRUE(SavedViewFits(view, eViewKindLibrary, 0x6));
    EXPECT_FALSE(SavedViewFits(view, eViewKindLibrary, 0x1)) << "a video view is not offered for audio";
    EXPECT_FALSE(SavedViewFits(view, eViewKindLibrary + 1, 0));
}

TEST_F(SavedViewFileTest, DamagedOrOversizedFilesAreRefusedAndLeaveTheViewAlone)
{
    const CWString strGood = WriteSavedViewText(LibraryView());
    const CWString strScheme = u"<Item Name=\"View Scheme\">";
    const int nScheme = strGood.Find(strScheme.View());
    // Without this check a failed search, which gives a negative position, would make the cuts
    // below build a meaningless text.
    ASSERT_GE(nScheme, 0);
    // Only the content of the scheme item is exchanged. The text up to the item is kept, a short
    // false content follows, and the rest resumes after the item's own closing tag, whose length
    // is the 7 added.
    const CWString strBadScheme = strGood.Left(nScheme) + strScheme + u"QkFE</Item>" +
                                  strGood.MidFrom(strGood.Find(u"</Item>", nScheme) + 7);
    // In order: no text, a text cut in half, a wrong root element, an unaccepted version, a
    // preview that cannot be decoded, list settings that are not XML, the false scheme, and a
    // preview over its limit. Base64 holds 3 bytes in 4 characters, so a limit of 300 would give
    // 300 / 3 * 4 + 16 = 416 characters, or 312 bytes.
    const CWString astrBad[] = {
        CWString(),
        strGood.Left(strGood.GetLength() / 2),
        u"<XMLPH version=\"1.0\"><Item Name=\"Name\">x</Item></XMLPH>",
        u"<ZVS version=\"2.0\"><Item Name=\"Name\">x</Item></ZVS>",
        u"<ZVS version=\"1.1\"><Item Name=\"Preview Image\">@@@@</Item></ZVS>",
        u"<ZVS version=\"1.1\"><Item Name=\"List Settings\">not settings</Item></ZVS>",
        strBadScheme,
        u"<ZVS version=\"1.1\"><Item Name=\"Preview Image\">" +
            CWString(std::u16string(kMaxSavedViewPreviewBytes / 3 * 4 + 16, u'A')) + u"</Item></ZVS>",
    };
    for (const CWString& strBad : astrBad) {
        CSavedView view;
        // The name is a marker: a reader that filled the view before it had checked everything
        // would overwrite it.
        view.strName = u"untouched";
        EXPECT_FALSE(ReadSavedViewText(strBad, nullptr, view)) << strBad.Left(80).ToUtf8();
        EXPECT_EQ(u"untouched", view.strName);
    }
    const std::filesystem::path huge = HomePath() / "huge.zvs";
    // resize_file needs an existing file, so one character is written first. The file is then
    // stretched to one byte over the limit without writing its content here.
    std::ofstream(huge).put('<');
    std::filesystem::resize_file(huge, kMaxSavedViewFileBytes + 1);
    CSavedView view;
    EXPECT_FALSE(ReadSavedViewFile(CWString::FromUtf8(huge.string()), nullptr, view));
    EXPECT_FALSE(ReadSavedViewFile(CWString::FromUtf8((HomePath() / "missing.zvs").string()), nullptr, view));
}

TEST_F(SavedViewFileTest, TemplatesComeFromBothFoldersInOrderAndOnlyWhereTheyFit)
{
    const std::filesystem::path install = HomePath() / "install";
    const std::filesystem::path library = HomePath() / "library";
    std::filesystem::create_directories(install);
    std::filesystem::create_directories(library);
    // Writes a library template with just a name and a media mask, leaving the scheme and the
    // settings at their defaults.
    auto write = [](const std::filesystem::path& path, const char16_t* pszName, uint32_t nMedia) {
        CSavedView view;
        view.nViewKind = eViewKindLibrary;
        view.nMediaTypes = nMedia;
        view.strName = pszName;
        std::ofstream(path, std::ios::binary) << WriteSavedViewText(view).ToUtf8();
    };
    // The two "Albums.zvs" files differ only in folder and view name, so the result shows whether
    // one hides the other.
    write(install / "Albums.zvs", u"Install albums", 0x1);
    write(library / "Albums.zvs", u"My albums", 0x1);
    write(install / "Clips.zvs", u"Clips", 0x4);
    write(install / "Notes.txt", u"Not a template", 0x1);
    std::ofstream(library / "Broken.zvs") << "<ZVS version=\"1.1\"><Item";
    // The last folder does not exist, which must not spoil the result from the other two.
    const std::vector<CWString> astrFolders{CWString::FromUtf8(install.string()), CWString::FromUtf8(library.string()),
                                            CWString::FromUtf8((HomePath() / "missing").string())};
    const std::vector<CSavedView> aAudio = LoadViewTemplates(astrFolders, nullptr, eViewKindLibrary, 0x1);
    ASSERT_EQ(2u, aAudio.size()) << "the same file name in both folders gives two rows";
    EXPECT_EQ(u"Install albums", aAudio[0].strName);
    EXPECT_EQ(u"My albums", aAudio[1].strName);
    // A mask of 0 lets the 0x4 view in beside the two album views. "Notes.txt" holds a valid view
    // but has the wrong extension, and "Broken.zvs" cannot be read, so neither counts.
    EXPECT_EQ(3u, LoadViewTemplates(astrFolders, nullptr, eViewKindLibrary, 0).size());
    EXPECT_TRUE(LoadViewTemplates(astrFolders, nullptr, eViewKindLibrary + 1, 0).empty());
}

} // namespace
