// "/ExportToXML" on a library the program imported: the file holds every record of the library
// with its stored fields, its texts escaped, and a path that cannot be written leaves nothing.

#include <filesystem>
#include <fstream>
#include <string>

#include "app/startup/CommandLine.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"

namespace fs = std::filesystem;

namespace {

class ExportToXmlProcessTest : public CHalvoraTest {};

int CountOf(const std::string& strText, const std::string& strPart)
{
    int nCount = 0;
    for (size_t nAt = strText.find(strPart); nAt != std::string::npos; nAt = strText.find(strPart, nAt + 1))
        ++nCount;
    return nCount;
}

TEST_F(ExportToXmlProcessTest, TheWholeLibraryIsWrittenWithItsFields)
{
    const fs::path music = HomePath() / "music";
    fs::create_directories(music);
    const std::string aNames[] = {"Rock & Roll", "Quiet <Song>", "Plain"};
    for (int i = 0; i < 3; ++i)
        std::ofstream(music / ("song" + std::to_string(i) + ".mp3"), std::ios::binary)
            << Id3v23Tag(Id3v2TextFrame("TIT2", aNames[i]) + Id3v2TextFrame("TPE1", "Artist")) + MpegFrames(2);
    const pid_t nImport = StartProgram({"/SilentImport", music.string()});
    ASSERT_GT(nImport, 0);
    ASSERT_EQ(0, ProgramExitCode(nImport));

    const fs::path exported = HomePath() / "out folder" / "library.xml";
    const pid_t nExport = StartProgram({"/ExportToXML", exported.string()});
    ASSERT_GT(nExport, 0);
    ASSERT_EQ(0, ProgramExitCode(nExport));
    const std::string strXml = ReadTextFile(exported);
    ASSERT_FALSE(strXml.empty()) << "no file was written";
    EXPECT_NE(strXml.find("<MPL Version=\"2.0\" Title=\"Library\">"), std::string::npos) << strXml.substr(0, 200);
    EXPECT_EQ(3, CountOf(strXml, "<Item>"));
    EXPECT_EQ(3, CountOf(strXml, "<Field Name=\"Artist\">Artist</Field>"));
    EXPECT_NE(strXml.find("<Field Name=\"Name\">Rock &amp; Roll</Field>"), std::string::npos);
    EXPECT_NE(strXml.find("<Field Name=\"Name\">Quiet &lt;Song&gt;</Field>"), std::string::npos);
    EXPECT_NE(strXml.find("<Field Name=\"Filename\">" + (music / "song2.mp3").string() + "</Field>"),
              std::string::npos);

    // A folder where the file should go cannot be replaced by it.
    const fs::path blocked = HomePath() / "blocked.xml";
    fs::create_directories(blocked / "inside");
    SProgramStart start;
    start.errorFile = HomePath() / "stderr.txt";
    const pid_t nBlocked = StartProgram({"/ExportToXML", blocked.string()}, start);
    ASSERT_GT(nBlocked, 0);
    // The run that could not write what it was asked to says so, on the terminal and in its code.
    EXPECT_EQ(kCommandLineExitNotSaved, ProgramExitCode(nBlocked));
    EXPECT_NE(ReadTextFile(start.errorFile).find("halvora: The library could not be exported to " + blocked.string()),
              std::string::npos)
        << ReadTextFile(start.errorFile);
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
}

} // namespace
