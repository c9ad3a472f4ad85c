// The Options page "Burning" over fake writer lists of none, one and two writers: which groups
// show for audio and data burning, direct decoding as the writer and the effects allow it, the
// speeds stored per writer, and a writer found by "Redetect...".

#include "ui/main/options/BurningPage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../framework/KitTestSupport.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsHelper.h"
#include "ui/main/options/OptionsDlgHelper.h"

namespace {

// One writer as the page sees it: speeds are plain multiples, so 16 is shown as "16 X", and a
// selected speed of 0 stands for "Max".
struct SFakeWriter {
    CWString strName;
    int nMaximum;
    int nSelected;
};

// Keeps the writers in memory and counts scans and saves. What a scan finds and where a save goes
// are vectors owned by the test, reached through pointers that may be null.
class CFakeWriterList : public IOptionsWriterList {
public:
    std::vector<CWString> GetDriveNames() const override
    {
        std::vector<CWString> astrNames;
        for (const SFakeWriter& writer : m_aWriters)
            astrNames.push_back(writer.strName);
        return astrNames;
    }
    std::vector<CWString> GetSpeedChoices(int nDrive) const override
    {
        // "Max" holds index 0, then come the speeds up to the writer's maximum: a maximum of 8
        // gives Max, 1, 2, 4, 8, so "8 X" has index 4.
        std::vector<CWString> astrChoices{u"Max"};
        for (int nSpeed : {1, 2, 4, 8, 16, 24, 32, 48})
            if (nSpeed <= m_aWriters[size_t(nDrive)].nMaximum)
                astrChoices.push_back(CWString::FormatNew(u"%d X", nSpeed));
        return astrChoices;
    }
    int GetSpeedChoice(int nDrive) const override
    {
        const std::vector<CWString> astrChoices = GetSpeedChoices(nDrive);
        // Starts at 1 to skip "Max". A selected speed that is not offered, such as 3, matches
        // nothing and falls back to index 0.
        for (size_t i = 1; i < astrChoices.size(); ++i)
            if (astrChoices[i] == CWString::FormatNew(u"%d X", m_aWriters[size_t(nDrive)].nSelected))
                return static_cast<int>(i);
        return 0;
    }
    // Takes the speed itself, not an index into the choices, and stores it unchecked.
    void SetDriveSpeed(int nDrive, int nSpeed) override { m_aWriters[size_t(nDrive)].nSelected = nSpeed; }
    bool HasUnderrunProtection() const override { return m_bUnderrunProtection; }
    void DetectDrives() override
    {
        // Counted even when the scan finds nothing new, so a test can tell that the page asked.
        ++m_nDetections;
        // A scan finds what the test put in reach, else what was there.
        if (m_pFound && !m_pFound->empty())
            m_aWriters = *m_pFound;
    }
    // Direct decoding is only ever withdrawn here, never switched on: a false bDirect stays false.
    bool AllowsDirectDecodingWithEffects(bool bDirect) override { return bDirect && !m_bEffectsChangeLength; }
    // Acts like a dialog that was left without a change; the flag passed in is not touched.
    bool RunEffectsDialog(bool&) override { return false; }
    bool RunIsoOptions(int& nLevel) override
    {
        // Plays a user who picks level 2 and confirms, which the page must then show and store.
        nLevel = 2;
        return true;
    }
    bool SaveSettings() override
    {
        ++m_nSaves;
        // The copy lands in the test's own vector, so the result can still be read after the list
        // itself is gone.
        if (m_pSaved)
            *m_pSaved = m_aWriters;
        return true;
    }

    std::vector<SFakeWriter> m_aWriters;
    const std::vector<SFakeWriter>* m_pFound = nullptr;
    std::vector<SFakeWriter>* m_pSaved = nullptr;
    bool m_bUnderrunProtection = true;
    bool m_bEffectsChangeLength = false;
    int m_nDetections = 0;
    int m_nSaves = 0;
};

// Opens the preferences and a parent window for each test; Show then puts a page over fake writers
// into that window.
class BurningPageTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 700, 600)));
    }
    void TearDown() override
    {
        // The page goes before the parent window it stands in, and the messages left over are
        // pumped while the preferences are still open.
        m_spPage.reset();
        m_spParent.reset();
        Pump();
        ClosePreferencesKey();
        CKitTest::TearDown();
    }
    // Makes a new page in place of the last one. The page takes over the writer list, so
    // m_pWriters is valid only until the next Show or TearDown, while m_aSaved and m_aFound belong
    // to the fixture and outlast each page.
    CPropertiesCDWriterDlg& Show(std::vector<SFakeWriter> aWriters, bool bAudio = true, bool bData = true)
    {
        auto spWriters = std::make_unique<CFakeWriterList>();
        spWriters->m_aWriters = std::move(aWriters);
        spWriters->m_pSaved = &m_aSaved;
        // The fake follows the pointer at scan time. While m_aFound is empty, the scan made by the
        // new page keeps the writers given here; filling it later changes what the next scan
        // finds.
        spWriters->m_pFound = &m_aFound;
        m_pWriters = spWriters.get();
        m_spPage = MakeVXWnd<CPropertiesCDWriterDlg>(std::move(spWriters), bAudio, bData);
        EXPECT_TRUE(m_spPage->CreatePage(VXWndRef::FromWnd(m_spParent.get())));
        Pump();
        return *m_spPage;
    }
    // Reads only the top level of the tree, in its order; the rows inside the groups are left out.
    std::vector<std::string> Groups() const
    {
        std::vector<std::string> astrGroups;
        VXViewItem* pRoot = m_spPage->GetRows().GetRoot();
        for (int i = 0; i < pRoot->GetChildCount(); ++i)
            astrGroups.push_back(pRoot->GetChild(i)->GetText(0).ToUtf8());
        return astrGroups;
    }
    // For a row with choices the number is the index of the choice, not the speed: 16 X on a 48 X
    // writer reads as 5.
    int Value(const char16_t* pszGroup, const char16_t* pszLabel) const
    {
        return m_spPage->GetRows().GetRowValueNumber(CPropertiesCDWriterDlg::RowPath(pszGroup, pszLabel));
    }

    VXWndPtr<kit_test::CRecordingWnd> m_spParent;
    VXWndPtr<CPropertiesCDWriterDlg> m_spPage;
    CFakeWriterList* m_pWriters = nullptr;
    std::vector<SFakeWriter> m_aSaved;
    std::vector<SFakeWriter> m_aFound;
};

} // namespace

TEST_F(BurningPageTest, PreferenceRowsShowOnlyWithAWriterAndForTheDiscKindAsked)
{
    struct SCase {
        size_t nWriters;
        bool bAudio;
        bool bData;
        std::vector<std::string> astrGroups;
    };
    // The second writer's speed of 3 is not among the choices on purpose, to see what the page
    // makes of it.
    const std::vector<SFakeWriter> aTwo = {{u"/dev/sr0 ACME Burner", 48, 16}, {u"/dev/sr1 Other", 16, 3}};
    const SCase aCases[] = {
        {0, true, true, {"Drives"}},
        {1, true, true, {"General", "Audio Burning", "Data Burning", "Drives"}},
        {2, true, false, {"General", "Audio Burning", "Drives"}},
        {2, false, true, {"General", "Data Burning", "Drives"}},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.nWriters);
        // Takes the first nWriters of the two, so 0 gives a page without a writer.
        Show(std::vector<SFakeWriter>(aTwo.begin(), aTwo.begin() + static_cast<ptrdiff_t>(c.nWriters)), c.bAudio,
             c.bData);
        EXPECT_EQ(Groups(), c.astrGroups);
        EXPECT_EQ(m_pWriters->m_nDetections, 1) << "the page scans for writers when it is made";
        // Saving in each round overwrites m_aSaved, so the checks after the loop see the last
        // case, the one with both writers.
        EXPECT_EQ(1, m_spPage->OnOK(0, 0));
    }
    // A speed not in the list shows "Max" and goes back as 0; the others as they are.
    EXPECT_EQ(Value(u"Drives", u"/dev/sr0 ACME Burner"), 5);
    EXPECT_EQ(Value(u"Drives", u"/dev/sr1 Other"), 0);
    // Stops the test here if a writer is missing, since the next lines index both.
    ASSERT_EQ(m_aSaved.size(), 2u);
    EXPECT_EQ(m_aSaved[0].nSelected, 16);
    EXPECT_EQ(m_aSaved[1].nSelected, 0);
}

TEST_F(BurningPageTest, DirectDecodingNeedsUnderrunProtectionAndEffectsThatKeepTheLength)
{
    // Setting 58 is read by the direct decoding row and setting 55 is written by the effects row,
    // as the checks after OK show.
    ASSERT_TRUE(GetSettingsHelper().SetInt(58, 1));
    auto& page = Show({{u"/dev/sr0 Plain", 16, 0}});
    EXPECT_EQ(Value(u"Audio Burning", u"Decode files directly to disc"), 1);
    // Changed only once the page stands, so the row starts at 1 and must drop to 0 through the
    // notice alone.
    m_pWriters->m_bEffectsChangeLength = true;
    const CWString strEffects = CPropertiesCDWriterDlg::RowPath(u"Audio Burning", u"Apply cross-fade and DSP effects");
    // The value is set before the notice is sent, since setting it here is not what makes the page
    // check direct decoding again.
    page.GetRows().SetRowValueNumber(strEffects, 1);
    (void)page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeChanged, strEffects);
    EXPECT_EQ(Value(u"Audio Burning", u"Decode files directly to disc"), 0);
    EXPECT_EQ(1, page.OnOK(0, 0));
    EXPECT_EQ(GetSettingsHelper().GetInt(58), 0);
    EXPECT_EQ(GetSettingsHelper().GetInt(55), 1);

    // The OK above left 58 at 0 and 55 at 1. Both are put back so that the effects cannot be what
    // turns direct decoding off this time.
    ASSERT_TRUE(GetSettingsHelper().SetInt(58, 1));
    ASSERT_TRUE(GetSettingsHelper().SetInt(55, 0));
    Show({{u"/dev/sr0 Old", 4, 0}});
    // Takes effect on the page with "Redetect...", which keeps the same writer because m_aFound is
    // empty.
    m_pWriters->m_bUnderrunProtection = false;
    (void)m_spPage->OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommand,
                                           CPropertiesCDWriterDlg::RowPath(u"Drives", u"Redetect..."));
    EXPECT_EQ(Value(u"Audio Burning", u"Decode files directly to disc"), 0) << "no underrun protection";
}

TEST_F(BurningPageTest, RedetectFindsANewWriterAndTheIsoLevelComesFromItsDialog)
{
    auto& page = Show({});
    EXPECT_EQ(Groups(), (std::vector<std::string>{"Drives"}));
    // Filled after the page made its own scan, so only the "Redetect..." below can bring the
    // writer in.
    m_aFound = {{u"/dev/sr0 New", 8, 8}};
    (void)page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommand,
                                      CPropertiesCDWriterDlg::RowPath(u"Drives", u"Redetect..."));
    EXPECT_EQ(Groups(), (std::vector<std::string>{"General", "Audio Burning", "Data Burning", "Drives"}));
    EXPECT_EQ(Value(u"Drives", u"/dev/sr0 New"), 4);
    (void)page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommand,
                                      CPropertiesCDWriterDlg::RowPath(u"Data Burning", u"Advanced ISO Options..."));
    EXPECT_EQ(page.GetIsoLevel(), 2);
    EXPECT_EQ(1, page.OnOK(0, 0));
    // The dialog's level reaches setting 54 with OK.
    EXPECT_EQ(GetSettingsHelper().GetInt(54), 2);
}

TEST_F(BurningPageTest, ThePageIsListedOnceAWriterListIsInstalled)
{
    // The list of pages depends on the installed maker, which is shared by the whole program; the
    // test removes it again so that later tests start without the page.
    EXPECT_FALSE(IsOptionsPageRegistered(128));
    SetOptionsWriterListMaker([] { return std::make_unique<CFakeWriterList>(); });
    EXPECT_TRUE(IsOptionsPageRegistered(128));
    SetOptionsWriterListMaker(nullptr);
    EXPECT_FALSE(IsOptionsPageRegistered(128));
}
