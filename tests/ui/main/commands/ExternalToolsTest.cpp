// External tools: the stored form, one start per file with its own arguments built from the
// template, values with quotes and shell characters kept in one argument, and a real start
// through posix_spawn.

#include "ui/main/commands/ExternalTools.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "system/settings/SettingsKey.h"
#include "ui/framework/filelist/FileListTestSupport.h"

namespace {

// Runs stored tools through RunExternalTool with a launcher that only records, so the built
// arguments can be checked without starting a program; the last test starts a real one. Tools are
// written through one CExternalToolStore and read through another, so they pass through the stored
// settings text on the way. An entry of m_astrPrograms and the entry of m_aArguments at the same
// index belong to the same start.
class CRecordingLauncher final : public IExternalToolLauncher {
public:
    bool Launch(const CWString& strProgram, const std::vector<CWString>& aArguments) override
    {
        m_astrPrograms.push_back(strProgram);
        m_aArguments.push_back(aArguments);
        return true;
    }
    std::vector<CWString> m_astrPrograms;
    std::vector<std::vector<CWString>> m_aArguments;
};

class ExternalToolsTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        m_spLibrary = std::make_unique<filelist_test::CFileListTestLibrary>(HomePath());
        m_spLibrary->AddFiles(3);
        m_files = m_spLibrary->AllFiles();
        // The blanks in "My Song 0.mp3" would show if a path were split into several arguments.
        for (int i = 0; i < m_files.GetCount(); ++i)
            m_files.GetFileAt(i)->SetString(u"Filename", CWString::FormatNew(u"/music/My Song %d.mp3", i), false);
    }
    void AddTool(const CWString& strName, const CWString& strParameters)
    {
        CExternalToolStore store;
        ASSERT_TRUE(store.Write({strName, u"/usr/bin/tagger", strParameters}));
    }

    std::unique_ptr<filelist_test::CFileListTestLibrary> m_spLibrary;
    CMediaInfoArray m_files;
    CRecordingLauncher m_launcher;
};

TEST_F(ExternalToolsTest, EachFileStartsTheToolOnceWithItsOwnPath)
{
    AddTool(u"Tagger", kDefaultExternalToolParameters);
    CExternalToolStore store;
    EXPECT_EQ(store.GetText(u"Tagger"), CWString(u"/usr/bin/tagger|\"[Filename]\"|"));
    // The result counts the started files, here 3; a tool that cannot be run gives -1 instead.
    EXPECT_EQ(RunExternalTool(store, m_launcher, u"Tagger", m_files), 3);
    ASSERT_EQ(m_launcher.m_aArguments.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m_launcher.m_astrPrograms[i], CWString(u"/usr/bin/tagger"));
        EXPECT_EQ(m_launcher.m_aArguments[i], std::vector<CWString>{m_files.GetFieldByNameAt(i, u"Filename")})
            << "the path arrives whole, without its quotes";
    }
}

TEST_F(ExternalToolsTest, TagValuesWithQuotesAndShellCharactersStayOneArgument)
{
    // The template has [Artist] without quotes, so the value stays whole only if its own blanks
    // and quotes do not take part in splitting the template.
    const CWString strHostile = u"O\"Brien & \"Sons\"; rm -rf ~ | cat $(id) `x`";
    m_files.GetFileAt(0)->SetString(u"Artist", strHostile, false);
    AddTool(u"Tagger", u"--artist [Artist] \"[Filename]\"");
    CExternalToolStore store;
    EXPECT_EQ(RunExternalTool(store, m_launcher, u"Tagger", m_files), 3);
    ASSERT_FALSE(m_launcher.m_aArguments.empty());
    EXPECT_EQ(m_launcher.m_aArguments[0],
              (std::vector<CWString>{u"--artist", strHostile, m_files.GetFieldByNameAt(0, u"Filename")}));
}

TEST_F(ExternalToolsTest, AToolWithoutSeparatorsOrNameIsNotRunnable)
{
    CExternalToolStore store;
    ASSERT_TRUE(store.GetNames().IsEmpty());
    EXPECT_EQ(RunExternalTool(store, m_launcher, u"Missing", m_files), -1);
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(kExternalToolsKey, key, kSettingsCreate));
    // The text has no "|" at all, so it cannot be taken apart into program and parameters.
    ASSERT_TRUE(key.WriteString(u"Broken", u"/usr/bin/tagger"));
    EXPECT_EQ(RunExternalTool(store, m_launcher, u"Broken", m_files), -1);
    EXPECT_TRUE(m_launcher.m_aArguments.empty());

    // A separator closes a part: "a||" gives "a" and an empty part, and no third one after the
    // last "|".
    EXPECT_EQ(CExternalToolStore::SplitText(u"a||").GetCount(), 2);
    // A tool that cannot be run is still listed, so it can be removed by its name.
    EXPECT_EQ(store.GetNames().GetCount(), 1);
    EXPECT_TRUE(store.Remove(u"Broken"));
    EXPECT_TRUE(store.GetNames().IsEmpty());
}

TEST_F(ExternalToolsTest, AProgramStartsWithItsArgumentsAndNoShell)
{
    // A shell would act on the quotes, the semicolon and "$(x)"; the file appears under exactly
    // this name only when the argument is passed on untouched.
    const std::filesystem::path target = HomePath() / "made by 'touch' \"here\" ; $(x).txt";
    ASSERT_TRUE(StartProgramWithArguments(u"touch", {CWString::FromUtf8(target.string())}));
    // The started program runs on its own, so the file may appear only after the call has
    // returned.
    EXPECT_TRUE(WaitUntil([&target] { return std::filesystem::exists(target); }));
    EXPECT_FALSE(StartProgramWithArguments(u"/no/such/program", {}));
}

} // namespace
