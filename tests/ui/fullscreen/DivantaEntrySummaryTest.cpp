// What the full-screen menus say about the selected entry: its files' summary right of the
// caption, cut before its brackets when the row is narrow, and on a file level the status lines
// with the date, the rating ("?" for none) and the plays.

#include "ui/fullscreen/DivantaEntrySummary.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/core/HVCore.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Text.h"
#include "support/HalvoraTest.h"
#include "system/settings/Preferences.h"
#include "system/tools/ProductInfo.h"
#include "ui/fullscreen/DivantaEntryObject.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaMenuItem.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTheme.h"

namespace {

// Gives each test a running player core with an empty library under the test's home folder. The
// menu state is global and outlasts a test, so it is put back on view 1, the home level, both
// before and after.
class DivantaEntrySummaryTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        g_pCore.Reset(new CHVPlayerAppCore);
        ASSERT_TRUE(g_pCore->Create());
        const std::filesystem::path pathLibrary = HomePath() / "Library";
        std::filesystem::create_directories(pathLibrary);
        // A fatal failure here ends SetUp and skips the test body, but gtest still runs TearDown.
        ASSERT_EQ(eLibraryLoaded, g_pCore->GetDBCore()->LoadLibrary(
                                      u"Main", CWString::FromUtf8(pathLibrary.string() + "/"), false, -1));
        GetDivantaState().SetActiveScreen(-1);
        (void)GetDivantaState().JumpToView(1);
    }
    void TearDown() override
    {
        (void)GetDivantaState().JumpToView(1);
        GetDivantaState().SetActiveScreen(-1);
        // The core goes while the preferences key is still open, the reverse of the order in
        // SetUp.
        DestroyHVCore();
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }
    // Numbers are stored as text too. All songs share the album "Summer", which is why the Album
    // view has a single choice and goes straight to its files. A rating of "0" means that none was
    // given.
    static CMediaFile* AddSong(const char16_t* pszName, int nTrack, const char16_t* pszRating, int nPlays)
    {
        CMediaFile* pFile = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        pFile->SetString(u"Filename", CWString(u"/music/") + pszName + u".mp3", false);
        pFile->SetString(u"Media Type", u"Audio", false);
        pFile->SetString(u"File Type", u"mp3", false);
        pFile->SetString(u"Name", pszName, false);
        pFile->SetString(u"Album", u"Summer", false);
        pFile->SetString(u"Track #", CWString::FormatNew(u"%d", nTrack), false);
        pFile->SetString(u"Rating", pszRating, false);
        pFile->SetString(u"Number Plays", CWString::FormatNew(u"%d", nPlays), false);
        pFile->SetString(u"File Size", u"4200000", false);
        pFile->SetString(u"Duration", u"185", false);
        return pFile;
    }
    // Gives the first entry with exactly this name, or -1, which the callers hand on unchecked.
    static int IndexOfEntry(const CDivantaMenuList& list, const CWString& strName)
    {
        for (size_t i = 0; i < size_t(list.GetCount()); ++i)
            if ((*list.GetEntry(int(i))).GetName() == strName)
                return int(i);
        return -1;
    }

    // As a member it is built before SetUp has created the core and destroyed after TearDown has
    // removed it, so neither its constructor nor its destructor may count on a core.
    CDivantaTheme m_theme{nullptr};
};

// Goes down from home through the audio library to the album's files. The list is filled again
// after each step, because the next index is looked up among the entries it then holds.
TEST_F(DivantaEntrySummaryTest, TheSelectedFileBringsItsSummaryAndOnAFileLevelItsStatusLines)
{
    AddSong(u"Dawn", 1, u"0", 3);
    AddSong(u"Noon", 2, u"4", 0);
    CDivantaMenuList& list = m_theme.GetMenuList();
    ASSERT_EQ(1, list.Layout(VXRect(0, 0, 600, 400)));
    ASSERT_EQ(1, m_theme.GetScreens().Activate(&list));
    ASSERT_EQ(1, list.Fill());
    EXPECT_TRUE(list.GetStatusLines().IsEmpty()) << "home is no file level";
    ASSERT_EQ(1, list.ActivateEntry(IndexOfEntry(list, GetProductText(kDivantaAudioText))));
    ASSERT_EQ(1, list.Fill());
    EXPECT_TRUE(list.GetStatusLines().IsEmpty()) << "the audio library's views are no file level";
    // The Album view's one album is a level with one choice: its files come at once.
    ASSERT_EQ(1, list.ActivateEntry(IndexOfEntry(list, u"Album")));
    ASSERT_EQ(1, list.Fill());
    // The loop starts at the first entry and moves down once per pass, so the rows must stand in
    // list order. Zero is treated in two ways: Dawn's rating of 0 reads "?", while Noon's 0 plays
    // are shown as a number.
    const struct {
        const char16_t* pszName;
        const char16_t* pszRatingLine;
    } kFiles[] = {{u"Dawn", u"Rating: ? / Plays: 3"}, {u"Noon", u"Rating: 4 / Plays: 0"}};
    for (const auto& file : kFiles) {
        SCOPED_TRACE(CWString(file.pszName).ToUtf8());
        EXPECT_TRUE(list.GetSelectedSummary().StartsWith(CWString(file.pszName) + u" (MP3", ECase::Sensitive))
            << list.GetSelectedSummary().ToUtf8();
        const CWStringArray& astrLines = list.GetStatusLines();
        ASSERT_EQ(3, astrLines.GetCount());
        EXPECT_EQ(list.GetSelectedSummary(), astrLines[0]);
        // AddSong sets no date, so only the label can be compared.
        EXPECT_TRUE(astrLines[1].StartsWith(u"Date: ", ECase::Sensitive)) << astrLines[1].ToUtf8();
        EXPECT_EQ(CWString(file.pszRatingLine), astrLines[2]);
        (void)list.HandleAction(eDivantaActionDown, 0);
    }
    EXPECT_TRUE(BuildDivantaStatusLines(CMediaInfoArray(GetHVDB())).IsEmpty());
}

TEST_F(DivantaEntrySummaryTest, ASummaryTooWideForTheRowLosesItsBracketsThenGoes)
{
    const HDC hdc = CreateCompatibleDC(nullptr);
    const HGDIOBJ hOld = SelectObject(hdc, m_theme.GetLayout().GetFont(kDivantaMediumFont));
    // Measures in the font selected into the same device context that FitDivantaSummary is given,
    // so both work from the same metrics.
    const auto Width = [hdc](const CWString& strText) {
        SIZE size{};
        EXPECT_TRUE(
            GetTextExtentPoint32W(hdc, reinterpret_cast<LPCWSTR>(strText.GetString()), strText.GetLength(), &size));
        return int(size.cx);
    };
    const CWString strWhole = u"Dawn (MP3 - 3:05 - 4.2 MB)";
    // Brackets a limit of 105 percent of the text's width. A text 200 pixels wide gives 200 * 105
    // / 100 + 1 = 211, which must fit, while 211 - 2 = 209 must not.
    const int nWhole = Width(strWhole) * 105 / 100 + 1;
    const int nShort = Width(u"Dawn") * 105 / 100 + 1;
    // Keeps the two limits apart: at nWhole - 2 the bare name must still have room.
    ASSERT_GT(nWhole, nShort + 10);
    const struct {
        const char16_t* pszSummary;
        int nWidth;
        // Empty when nothing is shown. The long name has no brackets to lose, so it goes at once.
        const char16_t* pszShown;
    } kCases[] = {
        {strWhole.GetString(), nWhole, strWhole.GetString()},
        {strWhole.GetString(), nWhole - 2, u"Dawn"},
        {strWhole.GetString(), nShort, u"Dawn"},
        {strWhole.GetString(), nShort - 2, u""},
        {u"Dawn at the shore, a long name", nShort, u""},
        {u"", 500, u""},
    };
    for (const auto& test : kCases)
        EXPECT_EQ(CWString(test.pszShown), FitDivantaSummary(hdc, test.pszSummary, test.nWidth))
            << CWString(test.pszSummary).ToUtf8() << " in " << test.nWidth;
    // The font belongs to the theme's layout and GDI cannot delete a font while a device context
    // holds it, so the old one goes back first.
    SelectObject(hdc, hOld);
    DeleteDC(hdc);
}

} // namespace
