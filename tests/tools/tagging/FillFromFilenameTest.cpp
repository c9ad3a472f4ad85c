// Fields filled from a file's path by a naming template, and the dialog that makes the template.

#include "tools/tagging/FillFromFilename.h"

#include <gtest/gtest.h>

#include "platform/controls/Button.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "tools/tagging/FillFromFilenameDlg.h"
#include "tools/tagging/TaggingTestSupport.h"

namespace {

// Adds nothing to the base; TEST_F takes the suite name from the class.
class FillFromFilenameTest : public CTaggingTest {};

TEST_F(FillFromFilenameTest, TemplatesFillTheFieldsTheyName)
{
    struct SCase {
        const char16_t* szPath;
        const char16_t* szTemplate;
        // Lists only the fields to check. Some rows expect the sample values "Abba", "Gold" or
        // "Dancing Queen", which shows that the field was not written.
        CValues mapExpected;
        const char* szWhy;
    };
    // Template components are matched with the path from the file name upwards. For /m/Z/Y/X -
    // T.mp3 the name first sets Artist to "X" and Name to "T", then Y sets Album, and last Z
    // replaces the Artist. Within a component, the literal after a field ends its value: " - " is
    // looked for first, then "-", so "A-B" still splits but "A_B" does not. In "x[[Artist]" the
    // literal is "x[", so the value starts at "A]".
    const SCase kCases[] = {
        {u"/m/A - B - C.mp3",
         u"[Artist] - [Name]",
         {{kFieldArtist, u"A"}, {u"Name", u"B - C"}},
         "the first literal splits; the last field takes the rest"},
        {u"/m/Whole.mp3",
         u"[Artist][Name]",
         {{kFieldArtist, u"Whole"}, {u"Name", u""}},
         "two fields side by side: the first takes all"},
        {u"/m/07 Title.mp3",
         u"[Track #] [Name]",
         {{kFieldTrackNumber, u"7"}, {u"Name", u"Title"}},
         "an integer field reads the number"},
        {u"/m/A-B.mp3",
         u"[Artist] - [Name]",
         {{kFieldArtist, u"A"}, {u"Name", u"B"}},
         "a literal not found as it is is found trimmed"},
        {u"/m/Z/Y/X - T.mp3",
         u"[Artist]\\[Album]\\[Artist] - [Name]",
         {{kFieldArtist, u"Z"}, {u"Album", u"Y"}, {u"Name", u"T"}},
         "the highest folder sets a field last"},
        {u"/m/Z/Y/X - T.mp3",
         u"[Genre]/[Album\\[Name]",
         {{u"Genre", u"Z"}, {u"Name", u"X - T"}, {u"Album", u"Gold"}},
         "a component with a \"[\" and no \"]\" applies nothing; the others do"},
        {u"/m/A_B.mp3",
         u"[Artist] - [Name]",
         {{kFieldArtist, u"Abba"}, {u"Name", u"Dancing Queen"}},
         "a missing literal stops the component before its field is set"},
        {u"/m/A - B.mp3",
         u"[Artist] - [No Such Field]",
         {{kFieldArtist, u"A"}, {u"Name", u"Dancing Queen"}},
         "a field that is not in the library is skipped"},
        {u"/m/x[A] - B.mp3",
         u"x[[Artist] - [Name]",
         {{kFieldArtist, u"A]"}, {u"Name", u"B"}},
         "only the \"[\" nearest the \"]\" opens a field"},
        {u"/m/Queen - Bohemian.flac",
         u"[artist] - [NAME]",
         {{kFieldArtist, u"Queen"}, {u"Name", u"Bohemian"}},
         "field names match in any case"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Every row starts from the sample values again, so what one row filled in cannot help the
        // next.
        CMediaFile* pRecord = Record(c.szPath);
        FillFieldsFromFilename(c.szPath, pRecord, c.szTemplate);
        // Values are compared as text, so the integer field has to read "7": the leading zero of
        // "07" is gone once it is stored as a number.
        for (const auto& [strName, strValue] : c.mapExpected)
            EXPECT_EQ(CWString(strValue), pRecord->GetString(CWString(strName))) << CWString(strName).ToUtf8();
    }
}

TEST_F(FillFromFilenameTest, TheDialogJoinsTheRulesThatAreOnAndKeepsItsChoices)
{
    CFillFromFilenameDlg dialog;
    ASSERT_TRUE(dialog.Create(kFillFromFilenameDlgId));
    // At first the file-name rule alone is on.
    EXPECT_EQ(BST_CHECKED, dialog.GetDlgItem(kFillUseFilenameId)->SendMessage(BM_GETCHECK));
    EXPECT_EQ(BST_UNCHECKED, dialog.GetDlgItem(kFillUseDirectoryId)->SendMessage(BM_GETCHECK));
    // The directory rule is off at first and would be left out of the template, so it is switched
    // on before OK.
    dialog.GetDlgItem(kFillUseDirectoryId)->SendMessage(BM_SETCHECK, BST_CHECKED);
    dialog.GetDirectoryBox().SetText(u"[Artist]\\[Album]");
    dialog.GetFilenameBox().SetText(u"[Track #] - [Name]");
    dialog.OnOK();
    // The two rules are joined by one backslash, which makes three levels: the upper folder gives
    // Artist, the lower one Album, and the file name the track and Name.
    EXPECT_EQ(CWString(u"[Artist]\\[Album]\\[Track #] - [Name]"), dialog.GetTemplate());
    CSettingsKey key;
    ASSERT_TRUE(key.Open(kPreferencesKeyName));
    // Neither switch can be -1, so this fallback makes a missing setting fail.
    EXPECT_EQ(1, key.ReadInt(u"Fill From Filename - Use Directory Rule", -1));
    EXPECT_EQ(1, key.ReadInt(u"Fill From Filename - Use Filename Rule", -1));
    // The second argument differs from the text typed above, so getting "[Track #] - [Name]" back
    // shows that OK stored it as the current preset.
    EXPECT_EQ(CWString(u"[Track #] - [Name]"),
              CKeywordWnd::GetCurrentPreset(u"FFF Template Filename", u"[Artist] - [Name]"));
    dialog.DestroyWindow();
}

} // namespace
