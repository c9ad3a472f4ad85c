/*
 * Checks the options page against the settings store and a temporary skins folder: values written
 * under their stored names must come back through the page's getters, and values set on the page
 * must reach the store. Stored values are written before the page that should show them is built,
 * or one page saves and a new one reads. The font goes through static load and save calls on a
 * binary record, so it needs no page. The skins folder and the font chooser are set through free
 * functions and outlive a page, so they are put back after use.
 */
#include "ui/fullscreen/DivantaOptionsPage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/HalvoraTest.h"
#include "system/settings/SettingsKey.h"
#include "ui/fullscreen/DivantaFontDlg.h"

namespace fs = std::filesystem;

namespace {

class CDivantaOptionsPageTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        m_skins = HomePath() / "FullSkins";
        fs::create_directories(m_skins);
        SetDivantaSkinsFolderForTest(CWString::FromUtf8(m_skins.string() + "/"));
    }
    void TearDown() override
    {
        // Replaces the folder set in SetUp before the base class tears down, so this test's path
        // does not carry over into the next one.
        SetDivantaSkinsFolderForTest(CWString());
        CHalvoraTest::TearDown();
    }
    // Makes a skin folder holding only a main.xml with a single root element. strRoot is pasted in
    // as that element's attributes, which is how a test varies the version or marks a base skin.
    void WriteSkin(const std::string& strName, const std::string& strRoot = "Version=\"2.3\"")
    {
        fs::create_directories(m_skins / strName);
        std::ofstream(m_skins / strName / "main.xml") << "<ZNFS " << strRoot << "/>";
    }
    // One key object is shared by all tests but reopened on each call, so it follows the settings
    // in force for the running test. The result of opening is dropped here; a failure shows in the
    // caller's asserted write or read.
    static CSettingsKey& Key()
    {
        static CSettingsKey key;
        (void)OpenSettingsKey(kDivantaSettingsSection, key);
        return key;
    }

    fs::path m_skins;
};

TEST_F(CDivantaOptionsPageTest, SettingsReadTheirDefaultsAndClampToTheirRanges)
{
    {
        CDivantaOptionsPage page;
        EXPECT_DOUBLE_EQ(page.GetSize(), 1.0);
        EXPECT_EQ(page.UsesStandardNavigation(), 1);
        EXPECT_EQ(page.GetFramerate(), 60);
        EXPECT_EQ(page.GetPauseVideo(), 1);
        EXPECT_EQ(page.GetHighQualityDrawing(), 1);
        EXPECT_EQ(page.GetEnterKeyAction(), 1);
        EXPECT_EQ(page.GetJumpOnPlayVideo(), 3);
        EXPECT_EQ(page.GetSwitchToZone(), 0);
        EXPECT_EQ(page.GetFileCaption(), CWString(u"[Name]"));
        EXPECT_EQ(page.GetTagMenuFields(eDivantaTagMenuImage).Join(u"|"), CWString(u"Name|Album|Keywords|Rating"));
        // Video's own list is Name|Keywords|Rating, as the next test reads it back, yet the merged
        // list holds Name and Rating once and puts Keywords at the end.
        EXPECT_EQ(page.GetMergedTagMenuFields(eDivantaTagMenuAudio | eDivantaTagMenuVideo).Join(u"|"),
                  CWString(u"Name|Artist|Album|Genre|Rating|Keywords"));
    }
    // The size is stored in percent, so 500 would be 5.0 and is cut to the upper bound of 2.0; the
    // frame rate of 1 is raised to 5.
    ASSERT_TRUE(Key().WriteInt(u"Size", 500));
    ASSERT_TRUE(Key().WriteInt(u"Target Framerate (1)", 1));
    // The stored flag has the opposite sense of the getter: 1 here makes UsesStandardNavigation
    // return 0.
    ASSERT_TRUE(Key().WriteInt(u"Alternate Navigation", 1));
    // The lists are stored as empty rather than left out, so the defaults seen above do not come
    // back and the merge falls to Name alone.
    for (const char16_t* pszName : {u"Tag Menu Fields (Audio)", u"Tag Menu Fields (Image)", u"Tag Menu Fields (Video)"})
        ASSERT_TRUE(Key().WriteString(pszName, u""));
    CDivantaOptionsPage page;
    EXPECT_DOUBLE_EQ(page.GetSize(), 2.0);
    EXPECT_EQ(page.GetFramerate(), 5);
    EXPECT_EQ(page.UsesStandardNavigation(), 0);
    EXPECT_EQ(page.GetMergedTagMenuFields(7).Join(u"|"), CWString(u"Name")) << "all empty gives Name";
}

TEST_F(CDivantaOptionsPageTest, SizeRoundsHalfAwayAndSavesWhatTheRowsHold)
{
    CDivantaOptionsPage page;
    struct SCase {
        double fFraction;
        int nStored;
    };
    // 2.5 is cut to 200. 0.494 is 49.4 percent, which rounding alone would make 49, so the lower
    // bound lifts it to 50. 1.505 gives 150.5 and rounds up to 151.
    for (const SCase& c : {SCase{2.5, 200}, SCase{0.494, 50}, SCase{1.505, 151}, SCase{1.5, 150}}) {
        ASSERT_EQ(page.SetSize(c.fFraction), 1);
        EXPECT_EQ(Key().ReadInt(u"Size", 0), c.nStored) << c.fFraction;
    }
    page.GetRows().SetRowValueNumber(CDivantaOptionsPage::RowPath(u"Behavior", u"Play sounds"), 1);
    ASSERT_EQ(page.Save(), 1);
    EXPECT_EQ(Key().ReadInt(u"Sounds", 0), 1);
    EXPECT_EQ(CDivantaOptionsPage().GetPlaySounds(), 1) << "a new page reads what the last one saved";
    // This setting was not touched above, so Save writes the rows that still hold their defaults
    // as well as the changed one.
    EXPECT_EQ(Key().ReadString(u"Tag Menu Fields (Video)"), CWString(u"Name|Keywords|Rating"));
}

TEST_F(CDivantaOptionsPageTest, SkinsAreTheValidFoldersWithTheChosenOneCurrent)
{
    WriteSkin("Zeta");
    CDivantaOptionsPage one;
    CWStringArray astrNames;
    int nCurrent = -1;
    ASSERT_EQ(one.ListSkins(astrNames, nCurrent), 1);
    EXPECT_EQ(astrNames.Join(u","), CWString(u"Zeta"));
    EXPECT_EQ(nCurrent, 0) << "the only skin is current when none matches";

    WriteSkin("alpha");
    WriteSkin("Base", "Version=\"2.3\" Base=\"1\"");
    WriteSkin("Old", "Version=\"2.2\"");
    // A folder without a main.xml is no skin and must stay out of the list.
    fs::create_directories(m_skins / "Empty");
    ASSERT_EQ(one.SetSkinPath(CDivantaOptionsPage::GetSkinFilePath(u"ZETA")), 1);
    // The path is stored in the case it was given, not in that of the folder on disk, so the match
    // further down has to ignore case.
    EXPECT_EQ(Key().ReadString(u"Skin Path (2)"), CDivantaOptionsPage::GetSkinFilePath(u"ZETA"));
    CDivantaOptionsPage two;
    ASSERT_EQ(two.ListSkins(astrNames, nCurrent), 1);
    EXPECT_EQ(astrNames.Join(u","), CWString(u"alpha,Zeta"))
        << "sorted ignoring case; base and old skins are not offered";
    EXPECT_EQ(nCurrent, 1) << "the stored path matches ignoring case";

    fs::remove_all(m_skins);
    // A missing folder still returns 1: callers must look at the list and at the index of -1, not
    // at the result. The array is reused from the call before, so the old names have to be
    // cleared.
    ASSERT_EQ(two.ListSkins(astrNames, nCurrent), 1);
    EXPECT_TRUE(astrNames.IsEmpty());
    EXPECT_EQ(nCurrent, -1);
}

TEST_F(CDivantaOptionsPageTest, TheFontIsA92ByteRecordAndAnythingElseGivesTheDefault)
{
    SDivantaLogFont font = CDivantaOptionsPage::LoadDivantaFont();
    EXPECT_EQ(font.nWeight, 700);
    EXPECT_EQ(font.nHeight, -16);
    EXPECT_NE(font.szFaceName[0], 0) << "the font service's default face";

    SDivantaLogFont chosen;
    // Deliberately unlike the default of -16, to show below that the height does not survive a
    // load.
    chosen.nHeight = -30;
    chosen.nWeight = 400;
    chosen.nItalic = 1;
    const std::u16string strFace = u"Liberation Serif";
    std::copy(strFace.begin(), strFace.end(), chosen.szFaceName);
    ASSERT_TRUE(CDivantaOptionsPage::SaveDivantaFont(chosen));
    uint8_t abStored[200] = {};
    // The buffer is larger than the record, so the returned 92 is the true stored length and not a
    // cut at the buffer's end. The face name's 64 bytes from offset 28 hold 32 UTF-16 units.
    ASSERT_EQ(Key().ReadBinary(u"Font", abStored, int(sizeof(abStored))), 92);
    // 400 is 0x190, so its low byte is 0x90.
    EXPECT_EQ(abStored[16], 0x90) << "the weight, little-endian, after four numbers";
    EXPECT_EQ(abStored[20], 1) << "the italic byte";
    EXPECT_EQ(abStored[28], 'L') << "the face name in UTF-16 from byte 28";
    EXPECT_EQ(abStored[29], 0);
    font = CDivantaOptionsPage::LoadDivantaFont();
    EXPECT_EQ(std::u16string(font.szFaceName), strFace);
    EXPECT_EQ(font.nWeight, 400);
    EXPECT_EQ(font.nItalic, 1);
    EXPECT_EQ(font.nHeight, -16) << "the height is always the interface's";

    // The first 50 bytes of the good record still hold the weight of 400; getting 700 back shows
    // that a wrong length discards the whole record.
    ASSERT_TRUE(Key().WriteBinary(u"Font", abStored, 50));
    EXPECT_EQ(CDivantaOptionsPage::LoadDivantaFont().nWeight, 700) << "a short record is not a font";
}

TEST_F(CDivantaOptionsPageTest, SelectFontStoresTheChosenFontAndCancelKeepsTheStoredOne)
{
    CDivantaOptionsPage page;
    const CWString strRow = CDivantaOptionsPage::RowPath(u"Appearance", u"Select Font...");
    int nAsked = 0;
    bool bConfirm = false;
    // The chooser captures this test's locals by reference, so it must be cleared before they go
    // out of scope.
    SetDivantaFontChooser([&](SDivantaLogFont& font, const VXWndRef&) {
        ++nAsked;
        EXPECT_EQ(font.nWeight, 700) << "the chooser starts from the interface's font";
        const std::u16string strFace = u"Chosen Face";
        std::fill(std::begin(font.szFaceName), std::end(font.szFaceName), u'\0');
        std::copy(strFace.begin(), strFace.end(), font.szFaceName);
        // The font is changed even when the choice is then cancelled, so the first call proves
        // that the page ignores the edited copy.
        font.nWeight = 400;
        return bConfirm;
    });
    uint8_t abStored[92] = {};
    (void)page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommand, strRow);
    EXPECT_EQ(Key().ReadBinary(u"Font", abStored, int(sizeof(abStored))), 0) << "a cancelled choice stores nothing";
    bConfirm = true;
    (void)page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommand, CDivantaOptionsPage::RowPath(u"Behavior", u"Sounds"));
    (void)page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommand, strRow);
    SetDivantaFontChooser(nullptr);
    EXPECT_EQ(nAsked, 2) << "only the font row opens the chooser";
    const SDivantaLogFont font = CDivantaOptionsPage::LoadDivantaFont();
    EXPECT_EQ(std::u16string(font.szFaceName), u"Chosen Face");
    EXPECT_EQ(font.nWeight, 400);
}

// What playing a file in the interface reads for its jump: the page's stored choice, else the
// caller's default.
TEST_F(CDivantaOptionsPageTest, TheJumpOnPlayRowsAreReadAsStoredForPlayingInTheInterface)
{
    const CWString strVideo(u"Behavior\\Jump on play (video)");
    const CWString strAudio(u"Behavior\\Jump on play (audio)");
    EXPECT_EQ(3, ReadDivantaChoice(strVideo, 3)) << "nothing stored";
    EXPECT_EQ(0, ReadDivantaChoice(strAudio, 0)) << "nothing stored";
    ASSERT_TRUE(Key().WriteInt(u"Jump On Play Mode Video", 0));
    ASSERT_TRUE(Key().WriteInt(u"Jump On Play Mode Audio", 1));
    // A stored 0 is a real choice and must win over the caller's default of 3.
    EXPECT_EQ(0, ReadDivantaChoice(strVideo, 3));
    EXPECT_EQ(1, ReadDivantaChoice(strAudio, 0));
    CDivantaOptionsPage page;
    EXPECT_EQ(page.GetJumpOnPlayVideo(), ReadDivantaChoice(strVideo, 3)) << "the page shows what is read";
    EXPECT_EQ(7, ReadDivantaChoice(u"Behavior\\Sounds", 7)) << "not a choice row";
    EXPECT_EQ(7, ReadDivantaChoice(u"Jump on play (video)", 7)) << "a row without its section";
}

} // namespace
