// The Options page "Converter" and the folder a converted file goes to: the defaults of a new
// installation, the location as stored, a location that cannot be made refused with the
// reason, the folder picker's start, and one safe folder level per tag value.

#include "tools/convert/ConverterOptionsPage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../../ui/framework/KitTestSupport.h"
#include "system/folders/Folders.h"
#include "system/settings/Preferences.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"

namespace fs = std::filesystem;

namespace {

// Checks how the conversion options become a target folder, and how the options page shows,
// validates and stores them. The folder rules are tested on SConvertOptions alone; the other tests
// open the page in a parent window. There the order is Show, which creates the page from the
// stored settings, then Set, which edits a row, then OnOK, which either stores everything or
// refuses. Message boxes and the folder picker are answered by callbacks, so no test waits for a
// user.
constexpr char16_t kMove[] = u"Move to Location";

class ConverterOptionsPageTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        // The preferences key has to be open before a page is made, because the page takes its
        // values from the settings.
        ASSERT_TRUE(OpenPreferencesKey());
        m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 700, 600)));
        // Each message is recorded and answered with a default answer. The callback holds a
        // pointer to the fixture, so TearDown has to remove it.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrMessages.push_back(CWString(request.m_strText).ToUtf8());
            return SMessageBoxAnswer{};
        });
    }
    void TearDown() override
    {
        SetMessageBoxResponder(nullptr);
        SetFileDialogResponder(nullptr);
        // The page goes before the parent window it was created in. The messages left over are
        // then pumped, and the settings key is closed only after that.
        m_spPage.reset();
        m_spParent.reset();
        Pump();
        ClosePreferencesKey();
        CKitTest::TearDown();
    }
    CConverterOptionsDlg& Show()
    {
        m_spPage = MakeVXWnd<CConverterOptionsDlg>();
        // This function returns a reference, so it cannot use an ASSERT macro; a page that fails
        // to appear is reported and the test goes on.
        EXPECT_TRUE(m_spPage->CreatePage(VXWndRef::FromWnd(m_spParent.get())));
        Pump();
        return *m_spPage;
    }
    void Set(const char16_t* pszLabel, const CWString& strValue)
    {
        // A row is addressed by its group and its label as written in the code, with "%s" still in
        // it. Show must have been called, or there is no page yet.
        m_spPage->GetRows().SetRowValueText(CConverterOptionsDlg::RowPath(kMove, pszLabel), strValue);
    }

    VXWndPtr<kit_test::CRecordingWnd> m_spParent;
    VXWndPtr<CConverterOptionsDlg> m_spPage;
    std::vector<std::string> m_astrMessages;
};

} // namespace

TEST(ConvertOutputFolderTest, EachTagValueIsOneSafeFolderLevel)
{
    struct SCase {
        const char16_t* pszLocation;
        bool bSubdirectories;
        const char16_t* pszArtist;
        const char16_t* pszAlbum;
        const char16_t* pszAlbumArtist;
        const char* pszFolder;
    };
    // Slashes and backslashes inside a tag become underscores, so "AC/DC" is the one level
    // "AC_DC". An empty value, "." and ".." add no level, and "../../etc" becomes "_.._etc", which
    // cannot climb out of the location. An album artist takes the place of the artist. Without a
    // location the result is empty, even with subdirectories on.
    const SCase aCases[] = {
        {u"/srv/Converted", true, u"Rock\\Pop", u"Live", u"", "/srv/Converted/Rock_Pop/Live/"},
        {u"/srv/Converted/", true, u"AC/DC", u"Back in Black", u"", "/srv/Converted/AC_DC/Back in Black/"},
        {u"/srv/Converted", true, u"Artist", u"Album", u"Various", "/srv/Converted/Various/Album/"},
        {u"/srv/Converted", true, u"", u"Album", u"", "/srv/Converted/Album/"},
        {u"/srv/Converted", true, u"..", u"..", u"", "/srv/Converted/"},
        {u"/srv/Converted", true, u"../../etc", u".", u"", "/srv/Converted/_.._etc/"},
        {u"/srv/Converted", false, u"Artist", u"Album", u"", "/srv/Converted/"},
        {u"", true, u"Artist", u"Album", u"", ""},
    };
    for (const SCase& c : aCases) {
        SConvertOptions options;
        options.strLocation = c.pszLocation;
        options.bCreateSubdirectories = c.bSubdirectories;
        EXPECT_EQ(options.GetFolder(c.pszArtist, c.pszAlbum, c.pszAlbumArtist).ToUtf8(), c.pszFolder)
            << CWString(c.pszArtist).ToUtf8() << " / " << CWString(c.pszAlbum).ToUtf8();
    }
}

TEST_F(ConverterOptionsPageTest, ANewInstallationMovesNothingAndUpdatesTheLibrary)
{
    // Nothing has been saved at this point, so the page shows the built-in defaults.
    const SConvertOptions options = Show().GetShownOptions();
    EXPECT_FALSE(options.bMoveFiles);
    EXPECT_TRUE(options.bUpdateLibrary);
    EXPECT_FALSE(options.bDeleteOriginal);
    EXPECT_FALSE(options.bCreateSubdirectories);
    EXPECT_FALSE(options.bSkipDuplicates);
    EXPECT_TRUE(options.strLocation.IsEmpty());
}

// The Options dialog makes this page at each opening and at each search: reading the settings
// must not write the settings file again.
TEST_F(ConverterOptionsPageTest, OpeningThePageLeavesTheSettingsFileAlone)
{
    SConvertOptions stored;
    // The location is saved with its closing slash, the form in which the page itself stores it.
    stored.strLocation = CWString::FromUtf8((HomePath() / "Converted").string() + "/");
    ASSERT_TRUE(stored.Save());
    // Records inode and modification nanoseconds for every settings file. A file replaced by a new
    // one changes its inode, and one written in place changes its time.
    const auto fnFiles = [] {
        std::map<std::string, std::pair<ino_t, long>> mapFiles;
        for (const auto& entry : fs::recursive_directory_iterator(GetSettingsFolderPath().ToUtf8())) {
            struct stat st {};
            if (entry.is_regular_file() && ::stat(entry.path().c_str(), &st) == 0)
                mapFiles[entry.path().string()] = {st.st_ino, st.st_mtim.tv_nsec};
        }
        return mapFiles;
    };
    const auto before = fnFiles();
    // Two empty snapshots would be equal and prove nothing.
    ASSERT_FALSE(before.empty());
    // This opens the page between the two snapshots and also shows that the settings really were
    // read.
    EXPECT_EQ(stored.strLocation, Show().GetShownOptions().strLocation);
    EXPECT_EQ(before, fnFiles()) << "a settings file was written again";
}

TEST_F(ConverterOptionsPageTest, TheLocationIsStoredSafeWithOneSlashAndOneThatCannotBeMadeIsRefused)
{
    // A plain file stands where a folder would be needed, so "a file/Converted" cannot be created.
    const fs::path blocker = HomePath() / "a file";
    std::ofstream(blocker) << "not a folder";
    CConverterOptionsDlg& page = Show();
    Set(u"Enable", u"1");
    Set(u"Location: %s", CWString::FromUtf8((blocker / "Converted").string()));
    // A result of 0 refuses the OK and 1 accepts it.
    EXPECT_EQ(0, page.OnOK(0, 0)) << "the dialog stays open";
    ASSERT_EQ(m_astrMessages.size(), 1u);
    EXPECT_NE(m_astrMessages[0].find("cannot be made: "), std::string::npos) << m_astrMessages[0];
    // The refusal has to come before anything is stored: even the "Enable" row, which was valid,
    // must not have reached the settings.
    EXPECT_EQ(g_PreferencesKey.ReadString(u"Convert - Move Files", u"<absent>"), CWString(u"<absent>"));

    const fs::path folder = HomePath() / "Conv?*";
    Set(u"Location: %s", CWString::FromUtf8(folder.string()));
    EXPECT_EQ(1, page.OnOK(0, 0));
    // The characters "?" and "*" each become an underscore and one slash is added, so "Conv?*" is
    // stored as "Conv__/".
    const std::string strStored = (HomePath() / "Conv__").string() + "/";
    EXPECT_EQ(g_PreferencesKey.ReadString(u"Convert - File Location").ToUtf8(), strStored);
    // Accepting the page also creates the folder, under the cleaned name.
    EXPECT_TRUE(fs::is_directory(strStored));
    EXPECT_EQ(SConvertOptions::Load().bMoveFiles, true);
}

TEST_F(ConverterOptionsPageTest, ThePickerStartsAtTheStoredLocation)
{
    SConvertOptions stored;
    stored.strLocation = u"/srv/conv/";
    ASSERT_TRUE(stored.Save());
    CConverterOptionsDlg& page = Show();
    // This value is only in the row and was never saved; it differs from the stored one so that
    // the test can tell which of the two the picker receives.
    Set(u"Location: %s", u"/typed/by/hand");
    std::u16string strStart;
    SetFileDialogResponder([&](const SFileDialogRequest& request) {
        // The start folder is noted here and checked after the command. It would stay empty if the
        // picker were never asked for.
        strStart = request.m_strFolder;
        SFileDialogAnswer answer;
        answer.m_bChosen = true;
        answer.m_astrPaths.push_back(u"/media/out");
        return answer;
    });
    (void)page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommand,
                                      CConverterOptionsDlg::RowPath(kMove, u"Choose Location..."));
    EXPECT_EQ(strStart, u"/srv/conv/");
    // The chosen path arrives without a closing slash and is shown with one; it also replaces the
    // text typed before.
    EXPECT_EQ(page.GetShownOptions().strLocation, CWString(u"/media/out/"));
}
