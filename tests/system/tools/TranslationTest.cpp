/*
 * Checks the translation service with language catalogues written to the application data folder.
 * The path runs from the XML files through the list of languages and SwitchLanguage to Translate,
 * and on to core's FormatCount, which reaches the chosen language through a hook. English needs no
 * file here and gives texts back as they are.
 */
#include <filesystem>
#include <fstream>

#include "core/TextFormat.h"
#include "system/folders/Folders.h"
#include "system/tools/Translation.h"
#include "ToolsTestSupport.h"

namespace {

class TranslationTest : public CToolsTest {
protected:
    void WriteCatalogue(const std::string& strFile, const std::string& strXml)
    {
        const std::filesystem::path folder = std::filesystem::path(GetApplicationDataFolder().ToUtf8()) / "Languages";
        std::filesystem::create_directories(folder);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before a test reads it.
        std::ofstream(folder / strFile) << strXml;
    }
    // Each test calls this before it first uses the translation service, so the files are there
    // whenever the list is read. Just the first two are usable; the others fail on version, XML
    // syntax and root element.
    void WriteCatalogues()
    {
        WriteCatalogue("Spanish.xml",
                       R"(<Translation version="1" language="Spanish" link="Traducido">)"
                       R"(<Entry from="Information" to="Información"/><Entry from="Yes|No" to="Sí|No"/>)"
                       R"(<Entry from="minutes" to="minutos"/><Entry from="Artist" to=""/></Translation>)");
        WriteCatalogue(
            "German.xml",
            R"(<Translation version="1" language="German"><Entry from="Information" to="Hinweis"/></Translation>)");
        WriteCatalogue("Future.xml", R"(<Translation version="2" language="Klingon"/>)");
        WriteCatalogue("Broken.xml", R"(<Translation version="1" language="Broken"><Entry)");
        WriteCatalogue("Other.xml", R"(<Strings version="1" language="Other"/>)");
    }
};

TEST_F(TranslationTest, IdentityUntilALanguageIsChosen)
{
    WriteCatalogues();
    EXPECT_EQ(CWString(u"Information"), Translate(CWString(u"Information")));
    EXPECT_EQ(CWString(), Translate(CWString()));
    CTranslationHelper* pHelper = GetTranslationHelper();
    ASSERT_NE(nullptr, pHelper);
    EXPECT_EQ(u"English", pHelper->GetLanguageName());
    EXPECT_EQ(0, pHelper->GetCurrentLanguageIndex());
    EXPECT_EQ(u"", pHelper->GetLinkText());
}

TEST_F(TranslationTest, LanguagesListsOnlyReadableCatalogues)
{
    WriteCatalogues();
    CTranslationHelper* pHelper = GetTranslationHelper();
    ASSERT_NE(nullptr, pHelper);
    // The list is in name order although Spanish was written first. Counted from 0, it gives the
    // index 2 that the next test expects for Spanish.
    EXPECT_EQ(u"English|German|Spanish", pHelper->GetLanguages()) << "newer, broken and foreign files are skipped";
    EXPECT_FALSE(pHelper->SwitchLanguage(u"Klingon"));
    EXPECT_FALSE(pHelper->SwitchLanguage(u"../../etc/passwd")) << "a name never becomes a path";
    EXPECT_EQ(u"English", pHelper->GetLanguageName());
}

TEST_F(TranslationTest, SwitchingChangesTranslationsAndTheCoreHook)
{
    WriteCatalogues();
    CTranslationHelper* pHelper = GetTranslationHelper();
    ASSERT_NE(nullptr, pHelper);
    // The name is matched without regard to case, and GetLanguageName then gives the catalogue's
    // own spelling.
    ASSERT_TRUE(pHelper->SwitchLanguage(u"spanish"));
    EXPECT_EQ(u"Spanish", pHelper->GetLanguageName());
    EXPECT_EQ(2, pHelper->GetCurrentLanguageIndex());
    EXPECT_EQ(u"Traducido", pHelper->GetLinkText());
    EXPECT_EQ(CWString(u"Información"), Translate(CWString(u"Information")));
    EXPECT_EQ(CWString(u"Sí|No"), Translate(CWString(u"Yes|No"))) << "a choice list is one text";
    EXPECT_EQ(CWString(u"Missing"), Translate(CWString(u"Missing")));
    EXPECT_EQ(CWString(u"Artist"), Translate(CWString(u"Artist"))) << "an empty translation never blanks a text";
    // "minute" and "s" are joined to "minutes" before the lookup, which is why the catalogue holds
    // the plural and has no entry for "minute".
    EXPECT_EQ(CWString(u"2 minutos"), FormatCount(2, CWString(u"minute"), CWString(u"s")))
        << "core translates through the hook";

    ASSERT_TRUE(pHelper->SwitchLanguage(u"German"));
    EXPECT_EQ(CWString(u"Hinweis"), Translate(CWString(u"Information")));
    ASSERT_TRUE(pHelper->SwitchLanguage(u"English"));
    EXPECT_EQ(CWString(u"Information"), Translate(CWString(u"Information")));
}

} // namespace
