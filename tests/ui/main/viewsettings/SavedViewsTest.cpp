// Saved views: a library view's lists and layout written to a ".zvs" file load onto another
// library place; so does a file of the same items under the root "ZPX"; a file of another
// version, another kind, no shared media type, or no saved view at all loads nothing.

#include "ui/main/editors/SavedViewSettings.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "library/search/SortInfo.h"
#include "system/files/TextFile.h"
#include "ui/main/viewinfo/StartViewInfo.h"
#include "ui/main/viewsettings/ViewSettings.h"
#include "ViewSettingsTestSupport.h"

namespace fs = std::filesystem;

namespace {

using viewsettings_test::CLibraryPlacesTest;

// The helpers work on whole files as text, so a test can save a view, alter a few characters and
// load the result.
class SavedViewsTest : public CLibraryPlacesTest {
protected:
    CWString File(const char* pszName) const { return CWString::FromUtf8((HomePath() / pszName).string()); }
    static std::string Read(const CWString& strFile)
    {
        // A file that cannot be opened reads as an empty string, and the searches for its markup
        // then fail.
        std::ifstream in(strFile.ToUtf8());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const CWString& strFile, const std::string& strText)
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // it is loaded.
        std::ofstream(strFile.ToUtf8()) << strText;
    }
};

TEST_F(SavedViewsTest, ALibraryViewsListsAndLayoutComeBackOnAnotherPlace)
{
    AddSong(u"So What", u"Jazz");
    const auto spMusic = Place(AddScheme(FirstScheme(), u"Music", {u"Genre"}));
    CViewSettings settings;
    settings.Load(spMusic.get(), false);
    // Characters outside ASCII show that the text survives the encoding of the file.
    settings.GetListSettings(0).SetValue(u"Thumbnail Text", u"[Artist] — ½");
    // A different list from the one above, so a mix-up of the lists would show.
    settings.GetListSettings(2).SetValue(u"List Mode", u"2");
    settings.GetLibrarySettings().SetInt(u"Show Alphabet", 1);
    const CWString strFile = File("music.zvs");
    ASSERT_EQ(1, SaveSavedView(settings, *spMusic, strFile, u"Jazz look", u"For jazz"));
    const std::string strText = Read(strFile);
    EXPECT_NE(std::string::npos, strText.find("<ZVS version=\"1.1\">"));
    EXPECT_NE(std::string::npos, strText.find("View Info Type"));
    // The same items under the other root.
    std::string strOtherRoot = strText;
    // Both tags keep their length, and rfind takes the closing tag at the end of the text.
    strOtherRoot.replace(strOtherRoot.find("<ZVS"), 4, "<ZPX");
    strOtherRoot.replace(strOtherRoot.rfind("</ZVS>"), 6, "</ZPX>");
    Write(File("music.zpx"), strOtherRoot);

    const auto spOther = Place(AddScheme(FirstScheme(), u"Other", {u"Album"}));
    for (const char* pszFile : {"music.zvs", "music.zpx"}) {
        SCOPED_TRACE(pszFile);
        // Fresh settings for each file, so values from the first load cannot make the second one
        // pass.
        CViewSettings loaded;
        ASSERT_EQ(1, LoadSavedView(loaded, *spOther, File(pszFile)));
        EXPECT_EQ(CWString(u"[Artist] — ½"), loaded.GetListSettings(0).GetValue(u"Thumbnail Text"));
        EXPECT_EQ(CWString(u"2"), loaded.GetListSettings(2).GetValue(u"List Mode"));
        EXPECT_EQ(1, loaded.GetLibrarySettings().GetInt(u"Show Alphabet"));
        // The test never set this value. Comparing it with the source shows that settings left
        // alone are saved as well.
        EXPECT_EQ(settings.GetLibrarySettings().GetInt(u"Pane Alignment"),
                  loaded.GetLibrarySettings().GetInt(u"Pane Alignment"));
        EXPECT_EQ(CWString(u"Jazz look"), loaded.m_strName);
        EXPECT_EQ(CWString(u"For jazz"), loaded.m_strDescription);
    }
}

TEST_F(SavedViewsTest, AFileThatDoesNotFitThePlaceLoadsNothing)
{
    AddSong(u"So What", u"Jazz");
    const auto spMusic = Place(AddScheme(FirstScheme(), u"Music", {u"Genre"}));
    CViewSettings settings;
    settings.Load(spMusic.get(), false);
    const CWString strFile = File("music.zvs");
    ASSERT_EQ(1, SaveSavedView(settings, *spMusic, strFile, u"Look", CWString()));
    std::string strOld = Read(strFile);
    // The search text is 13 characters long, quotes included, so exactly the version attribute is
    // replaced.
    strOld.replace(strOld.find("version=\"1.1\""), 13, "version=\"1.0\"");
    Write(File("old.zvs"), strOld);
    std::string strImages = Read(strFile);
    const size_t nTypes = strImages.find("Media Types\">");
    // The text searched for is also 13 characters long, so nTypes + 13 is the first character of
    // the value. Only that one is overwritten.
    strImages.replace(nTypes + 13, 1, "2");
    Write(File("images.zvs"), strImages);
    // 5,242,880 spaces: a large file without any markup.
    Write(File("blank.zvs"), std::string(5 * 1024 * 1024, ' '));

    // The last name is never written, which covers a file that does not exist.
    for (const char* pszFile : {"old.zvs", "images.zvs", "blank.zvs", "missing.zvs"}) {
        CViewSettings loaded;
        EXPECT_EQ(0, LoadSavedView(loaded, *spMusic, File(pszFile))) << pszFile;
    }
    CHVStartViewInfo start;
    CViewSettings other;
    // This is the unaltered file. Only the kind of the target place differs, so that alone makes
    // the load return 0.
    EXPECT_EQ(0, LoadSavedView(other, start, strFile)) << "another kind";
}

} // namespace
