#pragma once
// A library fixture with a small Spanish catalogue, so that tests can tell translated texts
// from untranslated ones. The tools module is loaded afresh for each test and dropped after.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "library/support/LibraryTest.h"
#include "system/folders/Folders.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/ToolsModule.h"
#include "system/tools/Translation.h"

class CTranslatedLibraryTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        CToolsModule::ResetForTests();
    }
    void TearDown() override
    {
        CToolsModule::ResetForTests();
        CloseSettingsRegistry();
        CLibraryTest::TearDown();
    }

    // Switches the program to the catalogue; false when the tools module is missing.
    bool UseSpanish()
    {
        const std::filesystem::path folder = std::filesystem::path(GetApplicationDataFolder().ToUtf8()) / "Languages";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "Spanish.xml") << R"(<Translation version="1" language="Spanish">)"
                                                 R"(<Entry from="Artist" to="Intérprete"/>)"
                                                 R"(<Entry from="Unknown %s" to="%s desconocido"/>)"
                                                 R"(<Entry from="Inside File" to="Dentro del archivo"/>)"
                                                 R"(<Entry from=" avg" to=" media"/>)"
                                                 R"(<Entry from=" stars" to=" estrellas"/>)"
                                                 R"(<Entry from="?" to="¿?"/>)"
                                                 R"(</Translation>)";
        CTranslationHelper* pHelper = GetTranslationHelper();
        if (!pHelper)
            return false;
        pHelper->LoadLanguages(CWString::FromUtf8(folder.string()).View());
        return pHelper->SwitchLanguage(u"Spanish");
    }
};
