/*
 * Checks how the player bar's text templates are loaded, expanded and tidied, and how bitrate,
 * sample rate, volume and library name are turned into display text. The expansion tests feed
 * pseudo-field values from a table that also logs every request, so they can compare both the
 * resulting text and the fields asked for. Templates come from the settings: a value stored by a
 * test counts after the next Load, which also drops the compiled texts.
 */
#include <clocale>
#include <string>
#include <vector>

#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "playback/dialogs/KeywordEdit.h"
#include "PlayerBarTestSupport.h"
#include "system/settings/SettingsKey.h"
#include "ui/main/playerbar/PlayerBarTemplates.h"

namespace {

// Answers every pseudo-field from a table and records which were asked.
class CTableSource final : public IPlayerBarFieldSource {
public:
    // The name is logged before the lookup, so requests for fields missing from the table are
    // recorded too. A missing name returns false and leaves strValue as it was; an entry with an
    // empty text returns true.
    bool GetPseudoFieldValue(const CWString& strName, CWString& strValue) override
    {
        m_aAsked.push_back(strName.ToUtf8());
        const auto it = m_mapValues.find(strName.ToUtf8());
        if (it == m_mapValues.end())
            return false;
        strValue = CWString::FromUtf8(it->second);
        return true;
    }
    std::map<std::string, std::string> m_mapValues;
    std::vector<std::string> m_aAsked;
};

void StoreKeywords(const char16_t* pszName, const char16_t* pszValue)
{
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(kKeywordsSettingsKey, key, kSettingsCreate));
    key.WriteString(pszName, pszValue);
}

using CPlayerBarTemplatesTest = CPlayerBarTest;

} // namespace

TEST_F(CPlayerBarTemplatesTest, TheFirstPresetOfEachTemplateIsInUse)
{
    CPlayerBarTemplates templates;
    templates.Load();
    EXPECT_EQ(u"[Name] ([Album])", templates.GetTitle(ePlayerTemplateNormal));
    EXPECT_EQ(u"[Elapsed Time] // [Total Time] - [Bitrate (labeled)]   [PN Position] of [PN Tracks]  [Zone]",
              templates.GetStatus(ePlayerTemplateNormal));
    EXPECT_EQ(u"[Name] ([Artist] - [Album])", templates.GetTitle(ePlayerTemplateAlternate));
    EXPECT_EQ(u"[App Name]", templates.GetTitle(ePlayerTemplateStopped));
    EXPECT_EQ(u"[Library] - [Zone] - [View Filter]", templates.GetStatus(ePlayerTemplateStopped));

    // A stored value that begins with the separator gives the first of its presets.
    StoreKeywords(u"Player Template Title", u"|[Artist]: [Name]|[Name]");
    // The stored value splits at the separators into an empty part, "[Artist]: [Name]" and
    // "[Name]"; the empty one is passed over and the next is used.
    templates.Load();
    EXPECT_EQ(u"[Artist]: [Name]", templates.GetTitle(ePlayerTemplateNormal));
}

TEST_F(CPlayerBarTemplatesTest, ExpandsFieldsAndPseudoFieldsAndTidiesEmptyValues)
{
    CMediaFile* pFile = AddFile(u"/music/a.flac", u"Blue", u"Ann", u"");
    CPlayerBarTemplates templates;
    templates.Load();
    CTableSource source;
    source.m_mapValues = {
        {"Name", "Blue"},          {"Album", ""},        {"Elapsed Time", "0:42"}, {"Total Time", "3:00"},
        {"Bitrate (Labeled)", ""}, {"PN Position", "1"}, {"PN Tracks", "1"},       {"Zone", ""}};
    CWString strTitle;
    CWString strStatus;
    // "/" escapes the next character in the expression language: "//" shows one.
    templates.Expand(&Db(), pFile, u"[Name] ([Album])", source, strTitle);
    // With the bitrate and zone empty, the raw text is "0:42 / 3:00 - " followed by several
    // spaces, "1 of 1" and trailing spaces. Runs of spaces shrink to one and the end is trimmed.
    // In the title above, the empty album takes its parentheses with it.
    templates.Expand(&Db(), pFile, templates.GetStatus(ePlayerTemplateNormal), source, strStatus);
    EXPECT_EQ(u"Blue", strTitle);
    EXPECT_EQ(u"0:42 / 3:00 - 1 of 1", strStatus);

    // A name that ends in an empty pseudo-field and a dangling " -" is trimmed.
    source.m_mapValues = {{"Name", "Blue"}, {"Bitrate", ""}};
    // No file record is needed here, because both fields are answered by the source.
    templates.Expand(&Db(), nullptr, u"[Name] - [Bitrate]", source, strTitle);
    EXPECT_EQ(u"Blue", strTitle);
}

TEST_F(CPlayerBarTemplatesTest, CompilesEachTextOnceAndAsksOnlyForTheFieldsItUses)
{
    CPlayerBarTemplates templates;
    templates.Load();
    CTableSource source;
    source.m_mapValues = {{"Zone", "Kitchen"}};
    CWString strOut;
    templates.Expand(&Db(), nullptr, u"[Zone] [Elapsed Time]", source, strOut);
    templates.Expand(&Db(), nullptr, u"[Zone] [Elapsed Time]", source, strOut);
    EXPECT_EQ(1, templates.GetCompiledCount());
    // Two expansions of two fields make four requests: the compiled form is reused, but values are
    // fetched anew each time, so a changing time stays current.
    EXPECT_EQ((std::vector<std::string>{"Zone", "Elapsed Time", "Zone", "Elapsed Time"}), source.m_aAsked);
    EXPECT_EQ(u"Kitchen", strOut);

    templates.Load();
    EXPECT_EQ(0, templates.GetCompiledCount());
}

TEST_F(CPlayerBarTemplatesTest, BitrateTexts)
{
    struct SCase {
        int nKbps;
        const char16_t* pszBitrate;
        const char16_t* pszLabeled;
    };
    // 10000 and 10001 are not shown as rates: they select fixed texts, the same with and without
    // the label. Zero gives two empty texts.
    const SCase kCases[] = {
        {0, u"", u""},
        {192, u"192", u"192 kbps"},
        {10000, u"Analog (CD)", u"Analog (CD)"},
        {10001, u"Digital (CD)", u"Digital (CD)"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nKbps);
        CWString strBitrate;
        CWString strLabeled;
        FormatBitrateTexts(c.nKbps, strBitrate, strLabeled);
        EXPECT_EQ(c.pszBitrate, strBitrate);
        EXPECT_EQ(c.pszLabeled, strLabeled);
    }
}

TEST_F(CPlayerBarTemplatesTest, SampleRateReadsWithAPointInAGermanLocale)
{
    // The name is copied into a string because the buffer setlocale returns may be overwritten by
    // the next call.
    const std::string strOld = std::setlocale(LC_NUMERIC, nullptr);
    const bool bGerman = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    const CWString strRate = FormatSampleRate(44100);
    // The old locale is put back before any check or skip can leave the test, so later tests do
    // not run with a decimal comma.
    std::setlocale(LC_NUMERIC, strOld.c_str());
    if (!bGerman)
        GTEST_SKIP() << "no de_DE locale on this machine";
    EXPECT_EQ(u"44.1", strRate);
    // A whole number of kilohertz keeps its decimal: 48000 reads 48.0, not 48.
    EXPECT_EQ(u"48.0", FormatSampleRate(48000));
}

TEST_F(CPlayerBarTemplatesTest, VolumeAndLibraryTexts)
{
    EXPECT_EQ(u"50%", FormatVolumeText(false, false, 0.5));
    EXPECT_EQ(u"Muted", FormatVolumeText(false, true, 0.5));
    // The first flag outranks the muted one: with both set the text is N/A, and the volume of 0.5
    // shows as 50% only when neither is.
    EXPECT_EQ(u"N/A", FormatVolumeText(true, true, 0.5));

    Db().SetLibraryName(u"Default");
    // A library named Default is shown as an empty text, while another name such as Jazz is shown
    // unchanged.
    EXPECT_EQ(u"", GetDisplayLibraryName(&Db()));
    Db().SetLibraryName(u"Jazz");
    EXPECT_EQ(u"Jazz", GetDisplayLibraryName(&Db()));
}
