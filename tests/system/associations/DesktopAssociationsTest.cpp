/*
 * Checks how file types and URL schemes are associated with the program on a Linux desktop,
 * through a desktop file and mimeapps.list in the test's home. Registering makes halvora.desktop
 * the default for a type, and removing gives back the earlier default unless the user has chosen
 * another since. Changes between BeginFileAssociationChanges and FinishFileAssociationChanges
 * reach the disk together at the end. The last test goes in through the file type settings, which
 * must survive saving and lead to the same associations.
 */
#include "system/associations/DesktopAssociations.h"

#include <fstream>
#include <sstream>

#include "support/HalvoraTest.h"
#include "system/associations/FileAssociations.h"
#include "system/associations/FileTypeSettings.h"

namespace {

// A missing file reads as an empty string, so a comparison with expected text fails without an
// exception.
std::string ReadDesktopFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class DesktopAssociationsTest : public CHalvoraTest {
protected:
    std::filesystem::path DesktopFile() const { return HomePath() / "applications" / "halvora.desktop"; }
    std::filesystem::path MimeApps() const { return HomePath() / "mimeapps.list"; }
};

TEST_F(DesktopAssociationsTest, FilesLieInsideTheHome)
{
    EXPECT_EQ(CWString::FromUtf8(DesktopFile().string()), GetDesktopFilePath());
    EXPECT_EQ(CWString::FromUtf8(MimeApps().string()), GetMimeAppsListPath());
}

TEST_F(DesktopAssociationsTest, RegisteringWritesBothFilesAndRemovingRestores)
{
    // Holds a comment, a default that will be taken over, one that will not, and a section
    // unrelated to defaults. After the removal below the file must match this text byte for byte,
    // order and blank line included.
    const std::string strOriginal =
        "# mine\n[Default Applications]\naudio/mpeg=vlc.desktop;\ntext/plain=gedit.desktop;\n\n[Added Associations]\nimage/png=eog.desktop;\n";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // registration reads it.
    std::ofstream(MimeApps()) << strOriginal;

    BeginFileAssociationChanges();
    EXPECT_TRUE(RegisterProtocolHandlers(u"audio/mpeg", true));
    EXPECT_TRUE(RegisterProtocolHandlers(u"vxstore://", true));
    EXPECT_TRUE(RegisterProtocolHandlers(u"Application/AA-DHelper", true));
    EXPECT_FALSE(std::filesystem::exists(DesktopFile())) << "nothing is written before Finish";
    EXPECT_TRUE(FinishFileAssociationChanges());

    const std::string strDesktop = ReadDesktopFile(DesktopFile());
    EXPECT_NE(std::string::npos,
              strDesktop.find("MimeType=audio/mpeg;x-scheme-handler/vxstore;application/aa-dhelper;\n"));
    EXPECT_NE(std::string::npos, strDesktop.find("Exec=\""));
    const std::string strTaken = ReadDesktopFile(MimeApps());
    // This replaces vlc.desktop, which has to be remembered somehow, because the removal must put
    // it back.
    EXPECT_NE(std::string::npos, strTaken.find("audio/mpeg=halvora.desktop;\n"));
    EXPECT_NE(std::string::npos, strTaken.find("x-scheme-handler/vxstore=halvora.desktop;\n"));
    EXPECT_NE(std::string::npos, strTaken.find("text/plain=gedit.desktop;\n"));
    EXPECT_NE(std::string::npos, strTaken.find("[Added Associations]\nimage/png=eog.desktop;\n"));
    EXPECT_TRUE(IsMimeTypeAssociated(u"AUDIO/MPEG"));
    EXPECT_TRUE(IsMimeTypeAssociated(u"vxstore"));
    EXPECT_FALSE(IsMimeTypeAssociated(u"text/plain"));

    BeginFileAssociationChanges();
    EXPECT_TRUE(RegisterProtocolHandlers(u"audio/mpeg", false));
    EXPECT_TRUE(RegisterProtocolHandlers(u"vxstore:", false));
    EXPECT_TRUE(RegisterProtocolHandlers(u"application/aa-dhelper", false));
    EXPECT_TRUE(FinishFileAssociationChanges());
    EXPECT_EQ(strOriginal, ReadDesktopFile(MimeApps()));
    EXPECT_FALSE(std::filesystem::exists(DesktopFile()));
}

TEST_F(DesktopAssociationsTest, RemovingLeavesADefaultTheUserChangedSince)
{
    EXPECT_TRUE(RegisterProtocolHandlers(u"video/webm", true));
    // Plays the user choosing another player after the registration. The removal must look at the
    // present default and leave it alone when it is not halvora.desktop.
    std::ofstream(MimeApps()) << "[Default Applications]\nvideo/webm=mpv.desktop;\n";
    EXPECT_TRUE(RegisterProtocolHandlers(u"video/webm", false));
    EXPECT_EQ("[Default Applications]\nvideo/webm=mpv.desktop;\n", ReadDesktopFile(MimeApps()));
}

TEST_F(DesktopAssociationsTest, NamesThatCouldAddLinesAreRefused)
{
    // These names end up in line-based key=value files. "audio/mpeg\nx=y" would add a line of its
    // own, and '=' would split the key in the wrong place. "1http" fails because a URL scheme
    // starts with a letter.
    const char16_t* const kBad[] = {u"",      u"audio/", u"audio/mpeg\nx=y", u"a/b/c",
                                    u"1http", u"ht tp",  u"audio/mp eg",     u"x=y"};
    for (const char16_t* pszBad : kBad) {
        SCOPED_TRACE(CWString(pszBad).ToUtf8());
        EXPECT_FALSE(RegisterProtocolHandlers(pszBad, true));
    }
    EXPECT_FALSE(std::filesystem::exists(DesktopFile()));
    EXPECT_FALSE(std::filesystem::exists(MimeApps()));
}

TEST_F(DesktopAssociationsTest, FileTypeSettingsSurviveAReopenAndApplyAssociates)
{
    ReloadFileAssociationTable();
    CFileTypeSettingsArray array;
    array.Load();
    ASSERT_GT(array.GetCount(), 0);
    CFileTypeSettings* pMp3 = nullptr;
    for (int i = 0; i < array.GetCount(); ++i) {
        // The semicolon makes this match the whole extension "mp3", not a longer one that begins
        // with it. The pointer found leads into the array, which must outlive its use.
        if (array.GetAt(i)->GetString(u"Extensions").StartsWith(u"mp3;", ECase::Sensitive))
            pMp3 = array.GetAt(i);
    }
    ASSERT_NE(nullptr, pMp3);
    // An index one past the end gives null instead of reading outside the array.
    EXPECT_EQ(nullptr, array.GetAt(array.GetCount()));
    EXPECT_EQ(CWString(u"Audio"), pMp3->GetGroupName(1));
    EXPECT_EQ(0, pMp3->GetInt(u"Associate", 5));
    EXPECT_TRUE(pMp3->IsPlaybackMethodAllowed(1));
    EXPECT_FALSE(pMp3->IsPlaybackMethodAllowed(3));
    EXPECT_FALSE(pMp3->IsPlaybackMethodAllowed(9));

    pMp3->SetInt(u"Playback Type", 8);
    pMp3->SetString(u"External Program Executable", u"/usr/bin/player");
    pMp3->SetString(u"External Program Arguments", u"\"[Filename]\"");
    pMp3->SetInt(u"Associate", 1);
    // The edited settings are handed back to the array before Save and Apply. Together these
    // associate audio/mpeg without the test calling RegisterProtocolHandlers itself.
    array.SetType(pMp3);
    EXPECT_TRUE(array.Save());
    EXPECT_TRUE(array.Apply());
    EXPECT_TRUE(IsMimeTypeAssociated(u"audio/mpeg"));

    // A second array with its own Load must find the values, so edits kept only in the first array
    // would fail here.
    CFileTypeSettingsArray reopened;
    reopened.Load();
    // The extension is compared without regard to case, so .MP3 finds the mp3 type. A name without
    // an extension gives null, as checked below.
    auto spFile = reopened.GetSettingsForFile(u"/music/song.MP3");
    ASSERT_NE(nullptr, spFile);
    EXPECT_EQ(8, spFile->GetInt(u"Playback Type"));
    EXPECT_EQ(CWString(u"External Program (custom)"), spFile->GetPlaybackMethodText());
    EXPECT_EQ(CWString(u"/usr/bin/player"), spFile->GetString(u"External Program Executable"));
    EXPECT_EQ(CWString(u"\"[Filename]\""), spFile->GetString(u"External Program Arguments"));
    EXPECT_EQ(1, spFile->GetInt(u"Associate"));
    EXPECT_EQ(nullptr, reopened.GetSettingsForFile(u"/music/noextension"));
    ReloadFileAssociationTable();
}

} // namespace
