/*
 * Checks the help texts of the expression functions, both as separate pieces fetched by function
 * id and as the single marked-up text built from them. Fetching fills the caller's description,
 * parameter and example buffers, and reports through its return value whether the id is known and
 * through an optional flag whether the function is hidden. The translation test first writes a
 * catalogue to disk and loads it, then fetches, so the texts must be looked up at the time of the
 * call. The remaining tests compare with the English texts, down to their line breaks.
 */
#include "library/expressions/ExpressionHelp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "library/expressions/Expression.h"
#include "library/fields/FieldsTestSupport.h"
#include "system/folders/Folders.h"
#include "system/tools/Translation.h"

namespace {

// The fixture's own catalogue is about field texts; this one translates help texts.
class ExpressionHelpTest : public CTranslatedLibraryTest {
protected:
    // A catalogue that translates FixCase's texts, one mode line and one example; false when
    // the tools module is missing.
    bool UseHelpCatalogue()
    {
        const std::filesystem::path folder = std::filesystem::path(GetApplicationDataFolder().ToUtf8()) / "Languages";
        std::filesystem::create_directories(folder);
        // The stream is a temporary and closes at the end of the statement, so the catalogue is
        // complete before the folder is loaded. Each "from" text has to match the English help
        // text exactly. The example has an entry too, so that leaving it in English is shown to be
        // deliberate.
        std::ofstream(folder / "Spanish.xml")
            << R"x(<Translation version="1" language="Spanish">)x"
               R"x(<Entry from="Changes the case of a string." to="Cambia mayúsculas."/>)x"
               R"x(<Entry from="Mode: case mode (optional: defaults to title case)" to="Modo"/>)x"
               R"x(<Entry from="1: all words" to="1: todas"/>)x"
               R"x(<Entry from="FixCase([File Type], 3)" to="Traducido"/>)x"
               R"x(</Translation>)x";
        CTranslationHelper* pHelper = GetTranslationHelper();
        if (!pHelper)
            return false;
        // Loading takes the whole folder, and the switch then picks a catalogue by its language
        // name. If the switch fails the caller skips its test, just as it does without a helper.
        pHelper->LoadLanguages(CWString::FromUtf8(folder.string()).View());
        return pHelper->SwitchLanguage(u"Spanish");
    }
};

TEST_F(ExpressionHelpTest, HiddenAndUnknownIdsGiveNoTexts)
{
    struct SCase {
        int nId;
        int nResult;
        int nHidden;
        const char* pszWhy;
    };
    // A hidden function is still a known one: it returns 1 with the flag set, while an unknown id
    // returns 0 with the flag cleared. Neither gives any text.
    const SCase kCases[] = {
        {eFunctionTrackNumber, 1, 1, "TrackNumber is hidden"},
        {eExpressionFunctionCount, 0, 0, "one past the last function"},
        {-1, 0, 0, "a negative id"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        // The buffers start with old content and the flag with -1, so the checks prove that the
        // call clears or writes them even when it has nothing to give.
        CWString strDescription = u"left over";
        CWStringArray aParameters;
        CWStringArray aExamples;
        aParameters.Add(u"left over");
        aExamples.Add(u"left over");
        int nHidden = -1;
        EXPECT_EQ(c.nResult, GetExpressionFunctionHelp(c.nId, strDescription, aParameters, aExamples, &nHidden));
        EXPECT_EQ(c.nHidden, nHidden);
        EXPECT_TRUE(strDescription.IsEmpty());
        EXPECT_TRUE(aParameters.IsEmpty());
        EXPECT_TRUE(aExamples.IsEmpty());
        EXPECT_TRUE(FormatExpressionFunctionHelp(u"Name", c.nId).IsEmpty());
    }
}

TEST_F(ExpressionHelpTest, EveryVisibleFunctionHasTextsInIdOrder)
{
    for (int nId = 0; nId < eExpressionFunctionCount; ++nId) {
        // This is the hidden function, whose texts are empty by design. Hiding another one means
        // skipping it here as well.
        if (nId == eFunctionTrackNumber)
            continue;
        SCOPED_TRACE(nId);
        CWString strDescription;
        CWStringArray aParameters;
        CWStringArray aExamples;
        int nHidden = -1;
        EXPECT_EQ(1, GetExpressionFunctionHelp(nId, strDescription, aParameters, aExamples, &nHidden));
        EXPECT_EQ(0, nHidden);
        EXPECT_FALSE(strDescription.IsEmpty());
        EXPECT_FALSE(aExamples.IsEmpty());
    }

    // The first example names its function, so a shifted row shows here.
    struct SCase {
        int nId;
        const char16_t* pszFirstExample;
        int nParameters;
        int nExamples;
    };
    // The rows are samples from different places in the table. Now() is shown inside FormatDate,
    // so its first example starts with another function's name.
    const SCase kCases[] = {
        {eFunctionField, u"Field(Artist)", 2, 2},
        {eFunctionCustomData, u"CustomData(#)", 1, 2},
        {eFunctionTag, u"Tag(Artist)", 1, 2},
        {eFunctionListItem, u"ListItem([People], 0)", 3, 2},
        {eFunctionFormatNumber, u"FormatNumber(3.123224, 0)", 5, 3},
        {eFunctionNow, u"FormatDate(Now(), Year)", 0, 1},
        {eFunctionMath, u"Math(3 + 4)", 1, 4},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nId);
        CWString strDescription;
        CWStringArray aParameters;
        CWStringArray aExamples;
        // The flag pointer may be null. The assertion also guards the read of the first example
        // below.
        ASSERT_EQ(1, GetExpressionFunctionHelp(c.nId, strDescription, aParameters, aExamples, nullptr));
        EXPECT_EQ(CWString(c.pszFirstExample), aExamples[0]);
        EXPECT_EQ(c.nParameters, aParameters.GetCount());
        EXPECT_EQ(c.nExamples, aExamples.GetCount());
    }
}

TEST_F(ExpressionHelpTest, ModeLinesStandIndentedUnderTheirParameter)
{
    CWString strDescription;
    CWStringArray aParameters;
    CWStringArray aExamples;
    ASSERT_EQ(1, GetExpressionFunctionHelp(eFunctionIsEqual, strDescription, aParameters, aExamples, nullptr));
    ASSERT_EQ(3, aParameters.GetCount());
    EXPECT_EQ(CWString(u"Value 1: the first value"), aParameters[0]);
    const CWString& strCompare = aParameters[2];
    EXPECT_TRUE(strCompare.StartsWith(
        u"Compare type: the mode to compare (optional: defaults to case-sensitive string compare)\r\n\t0: "
        u"case-sensitive string compare for equality\r\n\t1: ",
        ECase::Sensitive));
    // Replace returns how many places it changed, here one for each of the modes 0 to 8. It works
    // on a copy because it alters the string.
    EXPECT_EQ(9, CWString(strCompare).Replace(u"\r\n\t", u""));
    // A result of 0 means that the end matches, so mode 8 is the last line and no line break
    // follows it.
    EXPECT_EQ(0, strCompare.CompareEnd(u"\r\n\t8: substring search (case insensitive)", ECase::Sensitive));

    // An empty line separates the sections, and each mode line keeps its tab in the combined text.
    EXPECT_EQ(CWString(u"<b>IsEmpty: </b>Tests to see if a value is empty and outputs a \"1\" if the value is "
                       u"empty, and \"0\" if it's not empty.\r\n\r\n"
                       u"<i>Parameters:</i>\r\n"
                       u"Value: the value to test\r\n"
                       u"Mode: the testing mode (options: defaults to 0)\r\n"
                       u"\t0: string style, so \"\" is empty\r\n"
                       u"\t1: number style, so \"\" or 0 is empty\r\n\r\n"
                       u"<i>Examples:</i>\r\n"
                       u"IsEmpty([Artist])\r\n"
                       u"IsEmpty([Duration, 0], 1)"),
              FormatExpressionFunctionHelp(u"IsEmpty", eFunctionIsEmpty));
}

TEST_F(ExpressionHelpTest, FunctionWithoutParametersHasOnlyExamples)
{
    // With no parameters the Parameters heading is left out too, so the description is followed
    // directly by the examples.
    EXPECT_EQ(CWString(u"<b>AlbumKey: </b>Returns a unique album key for the file.\r\n\r\n"
                       u"<i>Examples:</i>\r\nAlbumKey()"),
              FormatExpressionFunctionHelp(u"AlbumKey", eFunctionAlbumKey));
    // The caller's name is used as given.
    EXPECT_TRUE(
        FormatExpressionFunctionHelp(u"Keyed", eFunctionAlbumKey).StartsWith(u"<b>Keyed: </b>", ECase::Sensitive));
}

TEST_F(ExpressionHelpTest, DescriptionsParametersAndModesAreTranslatedExamplesAreNot)
{
    if (!UseHelpCatalogue())
        GTEST_SKIP() << "the tools module is not built";
    CWString strDescription;
    CWStringArray aParameters;
    CWStringArray aExamples;
    ASSERT_EQ(1, GetExpressionFunctionHelp(eFunctionFixCase, strDescription, aParameters, aExamples, nullptr));
    EXPECT_EQ(CWString(u"Cambia mayúsculas."), strDescription);
    ASSERT_EQ(2, aParameters.GetCount());
    // Only the heading line and mode 1 have entries, and the other modes stay in English. Each
    // line is therefore translated by itself before the lines are joined; looking up the joined
    // text would find no entry.
    EXPECT_EQ(CWString(u"Modo\r\n\t0: title case\r\n\t1: todas\r\n\t2: first word\r\n\t3: all uppercase\r\n\t4: all "
                       u"lowercase"),
              aParameters[1]);
    ASSERT_EQ(2, aExamples.GetCount());
    EXPECT_EQ(CWString(u"FixCase([File Type], 3)"), aExamples[1]);
}

} // namespace
