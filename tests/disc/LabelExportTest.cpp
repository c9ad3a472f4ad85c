// The disc label export: "VOVozover.inf" as the label program reads it (title and artist worked
// out, one cover per distinct picture, the track lines), the picture comparison, and the label
// program started with the file only when a setting names one.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "disc/burn/LabelExport.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "system/folders/Folders.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"
#include "ui/main/handlers/HandlerServices.h"

namespace fs = std::filesystem;

namespace label_export_test {

// Each test runs with the preferences key open and a player core whose library lies under the
// test's home folder, because Track creates its files in the core's database. Message boxes go to
// a responder that keeps their text and answers at once, so a test can check what the user would
// have been told.
class LabelExportTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        g_pCore.Reset(new CHVPlayerAppCore);
        ASSERT_TRUE(g_pCore->Create());
        const fs::path library = HomePath() / "Library";
        fs::create_directories(library);
        ASSERT_EQ(eLibraryLoaded,
                  g_pCore->GetDBCore()->LoadLibrary(u"Main", CWString::FromUtf8(library.string() + "/"), false, -1));
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(CWString(request.m_strText.c_str()).ToUtf8());
            return SMessageBoxAnswer{};
        });
    }
    void TearDown() override
    {
        // The responder captured this fixture, so it is taken away first, while m_astrBoxes still
        // exists. The rest undoes SetUp backwards: the core goes while the preferences key is
        // still open.
        SetMessageBoxResponder(nullptr);
        DestroyHVCore();
        ResetFactoryMakers();
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }
    // Album, duration and size are the same for each track, so the tests differ in name, artist
    // and picture alone. An empty image path leaves "Image File" unset instead of storing an empty
    // string.
    CMediaFile* Track(const char* pszName, const char* pszArtist, const fs::path& image)
    {
        CMediaFile* pFile = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        (void)pFile->SetString(u"Filename", CWString::FromUtf8((HomePath() / pszName).string()), false);
        (void)pFile->SetString(u"Name", CWString::FromUtf8(pszName), false);
        (void)pFile->SetString(u"Artist", CWString::FromUtf8(pszArtist), false);
        (void)pFile->SetString(u"Album", u"Night Songs", false);
        (void)pFile->SetInt64(u"Duration", 185, false);
        (void)pFile->SetInt64(u"File Size", 3000000, false);
        if (!image.empty())
            (void)pFile->SetString(u"Image File", CWString::FromUtf8(image.string()), false);
        return pFile;
    }
    void Picture(const fs::path& path, const std::string& strBytes)
    {
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before the caller compares or exports it. Plain text will do, since the tests
        // need equal or different contents and not a real image.
        std::ofstream(path, std::ios::binary) << strBytes;
    }

    std::vector<std::string> m_astrBoxes;
};

TEST_F(LabelExportTest, TheLabelerFileNamesTheDiscTracksAndOnePicturePerCover)
{
    const fs::path a = HomePath() / "a.jpg";
    const fs::path same = HomePath() / "same.jpg";
    const fs::path other = HomePath() / "other.jpg";
    Picture(a, "cover one");
    Picture(same, "cover one");
    Picture(other, "cover two");
    CVOVozoverExport labels;
    // The path handed to AddTrack differs from the "Filename" stored by Track, and the expected
    // lines show the path given here. The three tracks share one album, which becomes the title,
    // while Ann and Bo together make the artist "Various".
    labels.AddTrack(u"/m/1.mp3", Track("One", "Ann", a));
    labels.AddTrack(u"/m/2.mp3", Track("Two", "Ann", same));
    labels.AddTrack(u"/m/3.mp3", Track("Three", "Bo", other));
    labels.SetAudio(false);
    const fs::path inf = HomePath() / "VOVozover.inf";
    ASSERT_TRUE(labels.WriteLabelerFile(CWString::FromUtf8(inf.string())));
    // Binary mode keeps the "\r\n" line ends as written, so the comparison covers them too.
    std::ifstream in(inf, std::ios::binary);
    const std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // same.jpg holds the same bytes as a.jpg, so three pictures give two covers, and the first
    // path met stands for the pair. Style=Data comes from SetAudio(false); the second export
    // leaves that call out and gets Style=Audio.
    EXPECT_EQ(strText, "[Media Labeler]\r\nTitle=Night Songs\r\nArtist=Various\r\nRunWizard=No\r\nStyle=Data\r\n"
                       "NumberOfTracks=3\r\nTrack1=/m/1.mp3;One;Ann;185;3000000;0;0\r\n"
                       "Track2=/m/2.mp3;Two;Ann;185;3000000;0;0\r\nTrack3=/m/3.mp3;Three;Bo;185;3000000;0;0\r\n"
                       "NumberOfCoverArtFiles=2\r\nCoverArt1=" +
                           a.string() + "\r\nCoverArt2=" + other.string() + "\r\n");

    // An artist set empty stays empty.
    CVOVozoverExport named;
    named.AddTrack(u"/m/1.mp3", Track("One", "Ann", {}));
    named.SetArtist(CWString());
    ASSERT_TRUE(named.WriteLabelerFile(CWString::FromUtf8(inf.string())));
    std::ifstream again(inf, std::ios::binary);
    const std::string strAgain((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_NE(strAgain.find("Artist=\r\n"), std::string::npos);
    EXPECT_NE(strAgain.find("Style=Audio\r\n"), std::string::npos);
}

TEST_F(LabelExportTest, APictureThatCannotBeReadMatchesNothing)
{
    const fs::path a = HomePath() / "a.jpg";
    Picture(a, "cover one");
    // Starts false so that the true expected below must have been set by CompareFiles.
    bool bMissing = false;
    EXPECT_FALSE(CVOVozoverExport::CompareFiles(CWString::FromUtf8(a.string()), u"/nonexistent/x.jpg", bMissing));
    EXPECT_TRUE(bMissing);
    CWStringArray astrCollected;
    astrCollected.Add(u"/nonexistent/x.jpg");
    EXPECT_TRUE(CVOVozoverExport::FindSameImage(CWString::FromUtf8(a.string()), astrCollected).IsEmpty());
    // The unreadable path now comes before a match. The search has to pass over it and go on,
    // instead of stopping at the first picture it cannot open.
    astrCollected.Add(CWString::FromUtf8(a.string()));
    EXPECT_EQ(CVOVozoverExport::FindSameImage(CWString::FromUtf8(a.string()), astrCollected),
              CWString::FromUtf8(a.string()));
}

TEST_F(LabelExportTest, TheLabelProgramIsStartedOnlyWhenASettingNamesOne)
{
    CVOVozoverExport labels;
    labels.AddTrack(u"/m/1.mp3", Track("One", "Ann", {}));
    // No setting names a program yet, so Run fails with one message box. The labeler file is still
    // written to the shared data folder, as the check below shows.
    EXPECT_FALSE(labels.Run());
    ASSERT_EQ(m_astrBoxes.size(), 1u);
    EXPECT_NE(m_astrBoxes[0].find("No disc label program is installed"), std::string::npos);
    const CWString strInf = GetSharedDataFolder() + kLabelerFileName;
    EXPECT_TRUE(fs::exists(strInf.ToUtf8()));

    const fs::path program = HomePath() / "labeler";
    const fs::path out = HomePath() / "argv.txt";
    // The script prints each argument on its own line into a ".tmp" file and then renames it. The
    // output name therefore appears with its contents complete, and waiting for the file to exist
    // is enough before reading it.
    std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + out.string() + ".tmp' && mv '" + out.string() +
                                  ".tmp' '" + out.string() + "'\n";
    // A file made by ofstream has no execute permission, so the script could not be started
    // without this.
    ASSERT_EQ(chmod(program.c_str(), 0700), 0);
    g_PreferencesKey.WriteString(kLabelProgramSetting, CWString::FromUtf8(program.string()));
    EXPECT_TRUE(labels.Run());
    // A true result from Run says nothing about the script being finished, so the test waits for
    // its output.
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(out); }));
    // printf repeats its format for each argument, so a second argument would add a line. The
    // exact match proves that the file's path was the one argument passed.
    EXPECT_EQ(ReadTextFile(out), strInf.ToUtf8() + "\n");
}

TEST_F(LabelExportTest, TheToolsCommandsFilesGoToTheLabelProgramInTheirOrder)
{
    CMediaFile* pFirst = Track("First", "Ann", {});
    CMediaFile* pSecond = Track("Second", "Ann", {});
    // The list runs against the order in which the tracks were created, so an export that followed
    // the library's order would fail the comparison of positions below.
    const std::vector<SHandlerFile> aFiles{{pSecond->GetKey(), u"/m/2.mp3"}, {pFirst->GetKey(), u"/m/1.mp3"}};
    EXPECT_FALSE(ExportDiscLabels(aFiles)) << "no label program is named";
    const std::string strInf = ReadTextFile((GetSharedDataFolder() + kLabelerFileName).ToUtf8());
    const size_t nSecond = strInf.find("/m/2.mp3");
    ASSERT_NE(nSecond, std::string::npos);
    EXPECT_LT(nSecond, strInf.find("/m/1.mp3"));
    // The list gives just a key and a path for each file, so the artist must have been looked up
    // in the library by the key.
    EXPECT_NE(strInf.find("Ann"), std::string::npos);
}

} // namespace label_export_test
