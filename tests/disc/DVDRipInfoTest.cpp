// The DVD rip information: its XML items, the longest-title rule, title lines, and the scan of
// a disc the test builds.

#include <filesystem>

#include "disc/dvd/DVDRipInfo.h"
#include "disc/DVDFixtures.h"
#include "support/HalvoraTest.h"
#include "system/settings/SettingsKey.h"
#include "system/xml/XmlPropertyHolder.h"

namespace fs = std::filesystem;

namespace {

// These tests drive CDVDRipInfo without a dialog. They save it to XML items and load it back, let
// it pick the longest title, fill it from a DVD folder written under the test's home path, and
// read its clip length default from a setting. A title is addressed by its zero-based place in
// Titles, while its Number is what the title text shows.
class DVDRipInfoTest : public CHalvoraTest {};

CDVDRipTitle Title(int nNumber, int nDuration, std::initializer_list<const char16_t*> audio)
{
    CDVDRipTitle title;
    title.Number = nNumber;
    title.Duration = nDuration;
    for (const char16_t* psz : audio)
        title.AudioStreamList.Add(psz);
    return title;
}

TEST_F(DVDRipInfoTest, SavedItemsReadBackAndNameTheSelectedTitle)
{
    CDVDRipInfo info;
    // The second title has the most tracks and a duration over an hour, so it exercises both the
    // audio list format and the hours part of the title text.
    info.Titles = {Title(1, 100, {u"AC3 6-ch English"}), Title(2, 6727, {u"AC3 6-ch English", u"AC3 2-ch Francais"})};
    info.Titles[1].SelectedForRip = 1;
    const CWString strXml = info.Save();
    const CXmlPropertyHolder items(strXml);
    EXPECT_EQ(items.Get(u"SelectedForRip00"), CWString(u"0"));
    EXPECT_EQ(items.Get(u"SelectedForRip01"), CWString(u"1"));
    EXPECT_EQ(items.Get(u"NumTitles"), CWString(u"2"));
    // Each track is stored with its length in front: "AC3 6-ch English" has 16 characters and "AC3
    // 2-ch Francais" has 17. The item's suffix is the zero-based index, so 01 belongs to title
    // number 2.
    EXPECT_EQ(items.Get(u"AudioStreamList01"), CWString(u"(16:AC3 6-ch English)(17:AC3 2-ch Francais)"));
    // 6727 seconds is 1 hour (3600), 52 minutes (3120) and 7 seconds.
    EXPECT_EQ(items.Get(u"Text"), CWString(u"Title 2 (AC3 6-ch English) 01:52:07"));

    CDVDRipInfo loaded;
    ASSERT_TRUE(loaded.Load(strXml));
    ASSERT_EQ(loaded.Titles.size(), 2u);
    EXPECT_EQ(loaded.Titles[1].AudioStreamList.GetSize(), 2);
    EXPECT_EQ(loaded.Titles[1].AudioStreamList[1], CWString(u"AC3 2-ch Francais"));
    EXPECT_EQ(loaded.Titles[0].AudioStreamList.GetSize(), 1);
    EXPECT_EQ(loaded.GetSelectedTitle(), 1);
    EXPECT_EQ(loaded.Name, CWString(u"DVD Rip"));
}

TEST_F(DVDRipInfoTest, BadValuesLoadAsTheirDefaults)
{
    CXmlPropertyHolder items;
    // Mode 5 is not accepted and loads as 0. NumTitles alone is enough to create a title, whose
    // unset number and duration read as 0.
    items.SetString(u"RipMode", u"5");
    items.SetString(u"NumTitles", u"1");
    items.SetString(u"AudioStreamList00", u"");
    CDVDRipInfo info;
    ASSERT_TRUE(info.Load(items.ToXml()));
    EXPECT_EQ(info.RipMode, 0);
    ASSERT_EQ(info.Titles.size(), 1u);
    EXPECT_EQ(info.Titles[0].AudioStreamList.GetSize(), 0);
    // With no hours the time is written short, as 0:00, unlike the 01:52:07 form of a long title.
    EXPECT_EQ(info.GetTitleText(info.Titles[0], true), CWString(u"Title 0 (No audio) 0:00"));
    // A failed load also drops the titles of the earlier successful one.
    EXPECT_FALSE(info.Load(u"not a list"));
    EXPECT_TRUE(info.Titles.empty());
}

TEST_F(DVDRipInfoTest, TheLongestTitleIsTheFirstOfTheGreatestDuration)
{
    CDVDRipInfo info;
    EXPECT_FALSE(info.SelectLongestTitle());
    info.Titles = {Title(1, 100, {}), Title(2, 300, {}), Title(3, 300, {})};
    // The shortest title is marked first, to show that the selection moves: the tie at 300 goes to
    // index 1, the mark on index 0 is cleared and the mode becomes 1.
    info.Titles[0].SelectedForRip = 1;
    ASSERT_TRUE(info.SelectLongestTitle());
    EXPECT_EQ(info.GetSelectedTitle(), 1);
    EXPECT_EQ(info.Titles[0].SelectedForRip, 0);
    EXPECT_EQ(info.RipMode, 1);
}

TEST_F(DVDRipInfoTest, ScanningADiscListsItsTitlesWithAudioLines)
{
    const fs::path disc = HomePath() / "disc";
    ASSERT_TRUE(dvdtest::WriteDVDFolder(disc, {{4}, {4, 4}}));
    CDVDRipInfo info;
    ASSERT_TRUE(info.ScanDisc(CWString::FromUtf8((disc / "VIDEO_TS" / "VIDEO_TS.IFO").string())));
    ASSERT_EQ(info.Titles.size(), 2u);
    EXPECT_EQ(info.Titles[1].Number, 2);
    EXPECT_EQ(info.Titles[1].Duration, 120);
    EXPECT_EQ(info.Titles[0].AudioStreamList[1], CWString(u"AC3 2-ch Francais"));
    // A missing IFO file still counts as a completed scan; it only leaves the list empty,
    // replacing the two titles found before.
    ASSERT_TRUE(info.ScanDisc(CWString::FromUtf8((disc / "none.IFO").string())));
    EXPECT_TRUE(info.Titles.empty());
}

TEST_F(DVDRipInfoTest, TheClipLengthDefaultsFromItsSetting)
{
    // The setting has to be written before the object is constructed, because the default is taken
    // at construction.
    CDVDRipInfo::WriteClipSetting(300);
    EXPECT_EQ(CDVDRipInfo().ClipSeconds, 300);
    CDVDRipInfo::WriteClipSetting(0);
    EXPECT_EQ(CDVDRipInfo().ClipSeconds, 0);
}

} // namespace
