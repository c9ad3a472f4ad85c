// The Options page "Encoding" over fake encoder sections: the rows of each purpose, the
// fallback to the default encoder for one that does not work, an encoder configured as soon as
// it is chosen, simultaneous encoding as the encoder allows it, normalisation refused beside
// it, a purpose switch storing the purpose left, and the encoder's rows reloaded once the
// encoder was configured.

#include "ui/main/options/EncodingPage.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../../framework/KitTestSupport.h"
#include "system/commands/HVCommand.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"
#include "ui/main/options/OptionsEncoders.h"

namespace {

// One fake encoder: its name, whether it works, its configurable level, buffer input.
struct SFakeEncoder {
    const char16_t* pszName;
    bool bReady;
    // 0 cannot be configured, 1 is configured on request, and 2 is configured as soon as the
    // encoder is chosen.
    int nConfigurable;
    // Without buffer input an encoder cannot run beside a recording, whatever the stored choice
    // says.
    bool bBufferInput;
};

// What a section stores.
struct SStoredSection {
    // An index into the encoder list; -1 means that no encoder is chosen.
    int nCurrent = -1;
    bool bNormalize = false;
    // Shows up in the row's text, as in "Normalize to 95% before encoding".
    int nLevel = 95;
    bool bDeleteWave = true;
    bool bSimultaneous = true;
    int nSaves = 0;
};

// Works on its own copy of the stored values and writes them back only in Save, so a test can tell
// a value merely changed on the page from one that was stored.
class CFakeEncoderSection : public IOptionsEncoderSection {
public:
    // The encoders are copied, but the stored values and the counter are held by reference and
    // must outlive the section.
    CFakeEncoderSection(const std::vector<SFakeEncoder>& aEncoders, SStoredSection& stored, int& nConfigured)
        : m_aEncoders(aEncoders), m_stored(stored), m_state(stored), m_nConfigured(nConfigured)
    {
    }
    std::vector<CWString> GetEncoderNames() const override
    {
        std::vector<CWString> astrNames;
        for (const SFakeEncoder& encoder : m_aEncoders)
            astrNames.push_back(encoder.pszName);
        return astrNames;
    }
    int GetCurrentIndex() const override { return m_state.nCurrent; }
    void SetCurrentIndex(int nIndex) override
    {
        // An index outside the list is ignored and the current encoder stays; with no encoders the
        // index therefore remains -1.
        if (nIndex >= 0 && nIndex < static_cast<int>(m_aEncoders.size()))
            m_state.nCurrent = nIndex;
    }
    void SelectEncoder(const CWString& strName) override
    {
        // A name that is not in the list leaves the current encoder as it was.
        for (size_t i = 0; i < m_aEncoders.size(); ++i) {
            if (strName == m_aEncoders[i].pszName)
                m_state.nCurrent = static_cast<int>(i);
        }
    }
    int GetConvertMode() const override { return 0; }
    void SetConvertMode(int) override {}
    CWString GetCurrentExtension() const override { return CWString(); }
    CWString GetCurrentSettings() const override { return CWString(); }
    // Having no encoder chosen counts as not ready, the same as one that does not work.
    bool IsCurrentReady() override { return Current() && Current()->bReady; }
    int GetConfigurableLevel() override { return Current() ? Current()->nConfigurable : 0; }
    bool Configure(HWND) override
    {
        // Fails without an encoder or at level 0. Only a configuration that really ran is counted,
        // in one counter shared by the sections of all purposes.
        if (!Current() || Current()->nConfigurable == 0)
            return false;
        ++m_nConfigured;
        return true;
    }
    bool GetNormalize() const override { return m_state.bNormalize; }
    int GetNormalizeLevel() const override { return m_state.nLevel; }
    void SetNormalize(bool bOn, int nLevel) override
    {
        m_state.bNormalize = bOn;
        m_state.nLevel = nLevel;
    }
    bool GetDeleteWaveFiles() const override { return m_state.bDeleteWave; }
    void SetDeleteWaveFiles(bool bOn) override { m_state.bDeleteWave = bOn; }
    bool GetSimultaneous() const override { return m_state.bSimultaneous; }
    bool GetEffectiveSimultaneous() const override
    {
        // The stored wish and what is possible are kept apart: for "Setup", which takes no buffer
        // input, this is false while GetSimultaneous may still be true. Without an encoder the
        // wish alone decides.
        return m_state.bSimultaneous && (!Current() || Current()->bBufferInput);
    }
    void SetSimultaneous(bool bOn) override { m_state.bSimultaneous = bOn; }
    void Save() override
    {
        // The copy in m_state still has the save count from when the section was made. Taking the
        // count from the stored values and putting it back after the assignment keeps it rising;
        // otherwise a second save would leave it at 1 instead of 2.
        const int nSaves = m_stored.nSaves + 1;
        m_stored = m_state;
        m_stored.nSaves = nSaves;
    }

private:
    const SFakeEncoder* Current() const
    {
        // Only -1 is caught here, so an index a test puts into the store must fit the encoder
        // list.
        return m_state.nCurrent >= 0 ? &m_aEncoders[static_cast<size_t>(m_state.nCurrent)] : nullptr;
    }
    std::vector<SFakeEncoder> m_aEncoders;
    SStoredSection& m_stored;
    SStoredSection m_state;
    int& m_nConfigured;
};

// Feeds the page fake sections and collects the message boxes it raises. Each test sets up
// m_mapStored and m_aEncoders first, calls Show, and reads the store afterwards.
class EncodingPageTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 700, 600)));
        // Answers each message box at once with a default answer, so no test waits for a user, and
        // keeps the text for the checks.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrMessages.push_back(CWString(request.m_strText).ToUtf8());
            return SMessageBoxAnswer{};
        });
        SetOptionsEncoderSectionMaker([this](const CWString& strSection) -> std::unique_ptr<IOptionsEncoderSection> {
            // The first request for a section creates its entry with the default values.
            // References into a std::map stay valid when entries are added, so sections of several
            // purposes can hold theirs side by side.
            return std::make_unique<CFakeEncoderSection>(m_aEncoders, m_mapStored[strSection.ToUtf8()], m_nConfigured);
        });
    }
    void TearDown() override
    {
        // Both hooks capture this fixture and must be removed before it is gone.
        SetOptionsEncoderSectionMaker(nullptr);
        SetMessageBoxResponder(nullptr);
        m_spPage.reset();
        m_spParent.reset();
        Pump();
        ClosePreferencesKey();
        CKitTest::TearDown();
    }
    // Without a purpose the page works on the "Ripping" section. A new call replaces the last
    // page, but the stored sections stay as they are.
    CPropertiesEncodingDlg& Show(const CWString& strPurpose = CWString())
    {
        m_spPage = MakeVXWnd<CPropertiesEncodingDlg>(strPurpose);
        EXPECT_TRUE(m_spPage->CreatePage(VXWndRef::FromWnd(m_spParent.get())));
        Pump();
        return *m_spPage;
    }
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> astrRows;
        // A std::function, because the lambda calls itself. Each row is listed before its
        // children, giving the order in which the open tree reads from top to bottom.
        std::function<void(VXViewItem*)> walk = [&](VXViewItem* pParent) {
            for (int i = 0; i < pParent->GetChildCount(); ++i) {
                astrRows.push_back(pParent->GetChild(i)->GetText(0).ToUtf8());
                walk(pParent->GetChild(i));
            }
        };
        walk(m_spPage->GetRows().GetRoot());
        return astrRows;
    }
    // Plays a user's choice: the value is put into the row first, then the page gets the change
    // notice and finds it there. Setting a row without the notice leaves the page unaware.
    void Choose(const CWString& strPath, int nValue)
    {
        m_spPage->GetRows().SetRowValueNumber(strPath, nValue);
        (void)m_spPage->OnOptionsTreeCtrlEvent(kVXPropertyNoticeChanged, strPath);
    }
    static CWString Options(const char16_t* pszLabel) { return CPropertiesEncodingDlg::RowPath(u"Options", pszLabel); }

    // The tests choose encoders by position: 0 works and has no configuration, 1 is configured on
    // request, 2 does not work, and 3 is configured at once but takes no buffer input.
    std::vector<SFakeEncoder> m_aEncoders = {
        {u"FLAC", true, 0, true}, {u"MP3", true, 1, true}, {u"Broken", false, 0, true}, {u"Setup", true, 2, false}};
    std::map<std::string, SStoredSection> m_mapStored;
    int m_nConfigured = 0;
    std::vector<std::string> m_astrMessages;
    VXWndPtr<kit_test::CRecordingWnd> m_spParent;
    VXWndPtr<CPropertiesEncodingDlg> m_spPage;
};

const CWString kEncoderPath = CPropertiesEncodingDlg::RowPath(u"Encoder", u"Encoder");
// Row paths use the label with its placeholder, although the row shows the level in its place.
constexpr char16_t kNormalize[] = u"Normalize to %s% before encoding";
constexpr char16_t kSimultaneous[] = u"Record and encode simultaneously";

} // namespace

TEST_F(EncodingPageTest, EachPurposeShowsItsOwnRows)
{
    // The store's keys differ from the names shown: "Sound Recorder" is kept under "Recording" and
    // "CD Ripping" under "Ripping". Each gets a working encoder, so that no message is raised.
    m_mapStored["Ripping"].nCurrent = 0;
    m_mapStored["Recording"].nCurrent = 0;
    m_mapStored["File Conversion"].nCurrent = 0;
    Show(u"Sound Recorder");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Encoding for: Sound Recorder", "Encoder", "Encoder: FLAC",
                                                "Encoder settings...", "Options", "Normalize to 95% before encoding",
                                                "Delete temporary wave files when encoding is done",
                                                "Record and encode simultaneously"}));
    Show(u"CD Ripping");
    // The eight rows of the recorder less the simultaneous one.
    EXPECT_EQ(Rows().size(), 7u) << "no simultaneous row for ripping";
    Show(u"File Conversion");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Encoding for: File Conversion", "Encoder", "Encoder: FLAC",
                                                "Encoder settings..."}));
    EXPECT_TRUE(m_astrMessages.empty());
}

TEST_F(EncodingPageTest, AnEncoderThatDoesNotWorkFallsBackToTheDefaultAndOneOfLevelTwoIsConfiguredAtOnce)
{
    m_mapStored["Ripping"].nCurrent = 0;
    Show();
    // Position 2 is the encoder that does not work, which must raise one message and bring the
    // default.
    Choose(kEncoderPath, 2);
    ASSERT_EQ(m_astrMessages.size(), 1u);
    EXPECT_NE(m_astrMessages[0].find("The default encoder has been automatically selected."), std::string::npos);
    CWString strShown;
    (void)m_spPage->GetRows().GetRowValueText(kEncoderPath, strShown, 1);
    EXPECT_EQ(strShown, CWString(kDefaultEncoderName));
    EXPECT_EQ(m_nConfigured, 0);
    Choose(kEncoderPath, 3);
    EXPECT_EQ(m_nConfigured, 1) << "level 2 opens its configuration once chosen";
    Choose(kEncoderPath, 1);
    EXPECT_EQ(m_nConfigured, 1) << "level 1 waits for Encoder settings...";
    (void)m_spPage->OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommand,
                                           CPropertiesEncodingDlg::RowPath(u"Encoder", u"Encoder settings..."));
    EXPECT_EQ(m_nConfigured, 2);
    // This encoder has level 0, so the settings command can only answer with a message and the
    // counter stays at 2.
    Choose(kEncoderPath, 0);
    (void)m_spPage->OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommand,
                                           CPropertiesEncodingDlg::RowPath(u"Encoder", u"Encoder settings..."));
    EXPECT_EQ(m_astrMessages.back(), "The current encoder is not configurable.");
    EXPECT_EQ(1, m_spPage->OnOK(0, 0));
    EXPECT_EQ(m_mapStored["Ripping"].nCurrent, 0);
}

TEST_F(EncodingPageTest, SimultaneousEncodingFollowsTheEncoderAndRefusesNormalisation)
{
    m_mapStored["Recording"].nCurrent = 3; // takes no buffer input
    m_mapStored["Recording"].bSimultaneous = true;
    Show(u"Sound Recorder");
    // The store says true, but encoder 3 takes no buffer input, so the row must show what is
    // possible and not what is stored.
    EXPECT_EQ(m_spPage->GetRows().GetRowValueNumber(Options(kSimultaneous)), 0);
    // Encoder 0 takes buffer input, which allows the simultaneous row to be switched on.
    Choose(kEncoderPath, 0);
    // Set without a notice, so the conflict with normalisation is not looked for yet.
    m_spPage->GetRows().SetRowValueNumber(Options(kSimultaneous), 1);
    int bChecked = 0;
    CWString strLevel;
    CWString strValue;
    // The row holds two counted parts in this order: the check mark as 1, then the level "90".
    strValue.AppendCountedInt(1);
    strValue.AppendCountedToken(u"90");
    m_spPage->GetRows().SetRowValueText(Options(kNormalize), strValue);
    (void)m_spPage->OnOptionsTreeCtrlEvent(kVXPropertyNoticeEdited, Options(kNormalize));
    EXPECT_TRUE(m_astrMessages.empty()) << "the end of a level edit runs no check";
    // A change to an unrelated row makes the page run its check. Normalisation is then unchecked
    // with one message, while the level typed stays at 90.
    Choose(Options(u"Delete temporary wave files when encoding is done"), 0);
    (void)m_spPage->GetRows().GetCheckEditValue(Options(kNormalize), bChecked, strLevel);
    EXPECT_EQ(bChecked, 0);
    EXPECT_EQ(strLevel, CWString(u"90"));
    ASSERT_EQ(m_astrMessages.size(), 1u);
    EXPECT_NE(m_astrMessages[0].find("Normalization is not possible"), std::string::npos);
}

TEST_F(EncodingPageTest, SwitchingPurposesStoresThePurposeLeftAndReloadsTheOther)
{
    m_mapStored["Ripping"].nCurrent = 0;
    m_mapStored["File Conversion"].nCurrent = 0;
    Show();
    Choose(kEncoderPath, 1);
    // Purpose 1 is "File Conversion". No OK is pressed in this test, so the one save counted below
    // comes from the switch.
    Choose(CPropertiesEncodingDlg::PurposePath(), 1);
    EXPECT_EQ(m_spPage->GetPurposeKey(), CWString(u"File Conversion"));
    EXPECT_EQ(m_mapStored["Ripping"].nCurrent, 1) << "the purpose left is stored at once";
    EXPECT_EQ(m_mapStored["Ripping"].nSaves, 1);
    Choose(CPropertiesEncodingDlg::PurposePath(), 0);
    // Encoder 1 can only come back from the store here, as the page showed the other purpose in
    // between.
    EXPECT_EQ(m_spPage->GetRows().GetRowValueNumber(kEncoderPath), 1);
}

TEST_F(EncodingPageTest, WithoutEncodersTheProblemIsToldOnceAndNoEncoderIsStored)
{
    // Must come before Show, because each section copies the encoder list when it is made.
    m_aEncoders.clear();
    Show();
    EXPECT_EQ(m_astrMessages.size(), 1u);
    EXPECT_EQ(1, m_spPage->OnOK(0, 0));
    EXPECT_EQ(m_mapStored["Ripping"].nCurrent, -1);
    // OK still saves the section once, with the index left at -1.
    EXPECT_EQ(m_mapStored["Ripping"].nSaves, 1);
}

TEST_F(EncodingPageTest, AnEncoderConfiguredElsewhereReloadsTheEncoderRows)
{
    m_mapStored["Recording"].nCurrent = 1;
    Show(u"Sound Recorder");
    VXPropertyList& rows = m_spPage->GetRows();
    // Both rows are changed without a notice, so the page's section still has encoder 1 and
    // simultaneous encoding on. SendMessageW returns only after the message was handled, and the
    // rows must then show the section's values again.
    rows.SetRowValueNumber(Options(kSimultaneous), 0);
    rows.SetRowValueNumber(kEncoderPath, 3);
    (void)::SendMessageW(m_spPage->GetHwnd(), WM_HVCOMMAND, HVC_ENCODER_CONFIGURED, 0);
    EXPECT_EQ(rows.GetRowValueNumber(kEncoderPath), 1);
    EXPECT_EQ(rows.GetRowValueNumber(Options(kSimultaneous)), 1);
}
