// The built program sends three pictures of its library to a Gallery server and to the social
// network, the way a user does: with the pictures selected in the start view, the file list's
// Send To > Email / Web > Gallery > "Menalto Gallery..." or "Facebook...", then the dialogs
// through the keyboard. Loopback stand-ins take the uploads; no password or session reaches
// the log or the settings.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/window/Keyboard.h"
#include "support/ProgramProcess.h"
#include "system/log/DebugLog.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "tools/sharing/FacebookFake.h"
#include "tools/sharing/GalleryFake.h"
#include "tools/sharing/photosites/FacebookClient.h"
#include "tools/sharing/SendToProgramTest.h"

namespace {

namespace fs = std::filesystem;

class ServiceUploadProgramTest : public CSendToProgramTest {
protected:
    // Every file under the home's settings, as one text.
    std::string SettingsText() const
    {
        std::string strAll;
        for (const auto& entry : fs::recursive_directory_iterator(HomePath()))
            if (entry.is_regular_file() && entry.path().string().find("Secrets") == std::string::npos &&
                entry.path().extension() != ".jpg" && entry.file_size() < 4 * 1024 * 1024)
                strAll += ReadTextFile(entry.path());
        return strAll;
    }

    bool AltF4()
    {
        return WriteProgramInput(Input(), "press " + std::to_string(VK_MENU) + "\ntype " + std::to_string(VK_F4) +
                                              "\nrelease " + std::to_string(VK_MENU) + '\n');
    }

    const std::vector<std::string> m_aNames = {"a.jpg", "b.jpg", "c.jpg"};
};

TEST_F(ServiceUploadProgramTest, SendToMenaltoGalleryAddsTheSelectedPicturesToTheAlbum)
{
    CGalleryFake fake;
    ASSERT_TRUE(MakeAndImportPictures(m_aNames));
    {
        // The server and login from an earlier run; the password is typed, the album found.
        const std::string strUrl = fake.Url();
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(
            key.WriteString(u"Gallery Upload - Address", CWString::FromUtf8(strUrl.substr(0, strUrl.rfind('/')))));
        ASSERT_TRUE(key.WriteString(u"Gallery Upload - Path", u"gallery"));
        ASSERT_TRUE(key.WriteString(u"Gallery Upload - Login", CWString::FromUtf8(fake.strUser)));
        ASSERT_TRUE(key.WriteInt(u"Gallery Upload - Version 2", 1));
        ASSERT_TRUE(key.Flush());
    }
    const pid_t nProgram = StartWithPicturesSelected(m_aNames.size(), {});
    ASSERT_GT(nProgram, 0);
    const size_t nMark = ProgramLogMark();
    const bool bChosen = ChooseFromFileListMenu({"Send To", "Email / Web", "Gallery", "Menalto Gallery..."});
    // Address, Path, Login, then the password; "Gallery Version 2", "Find Albums" (Space), the
    // album list (Down picks its first row); Enter is OK.
    const bool bDialog = bChosen && WaitForProgramLogAfter(nMark, "\"Gallery Upload\"") && TypeKey(VK_TAB) &&
                         TypeKey(VK_TAB) && TypeKey(VK_TAB) && TypeText(fake.strPassword) && TypeKey(VK_TAB) &&
                         TypeKey(VK_TAB) && TypeKey(VK_SPACE);
    const bool bFound = bDialog && WaitForProgramLogAfter(nMark, "Gallery\tSuccess") && TypeKey(VK_TAB) &&
                        TypeKey(VK_DOWN) && TypeKey(VK_RETURN);
    const bool bUploaded = bFound && WaitUntil([&] { return fake.CallsOf("add-item").size() == m_aNames.size(); });
    const bool bReported = bUploaded && WaitForProgramLogAfter(nMark, "Upload finished");
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bChosen) << "Send To > Menalto Gallery... could not be chosen";
    ASSERT_TRUE(bDialog) << "the upload dialog did not open";
    ASSERT_TRUE(bFound) << "Find Albums did not list the albums";
    ASSERT_TRUE(bUploaded) << fake.CallsOf("add-item").size() << " pictures arrived";
    EXPECT_TRUE(bReported);

    // One login for "Find Albums", one for the upload.
    ASSERT_EQ(2u, fake.CallsOf("login").size());
    EXPECT_EQ("main.php", fake.CallsOf("login")[0].strScript);
    CSettingsKey key;
    ASSERT_TRUE(key.Open(kPreferencesKeyName));
    EXPECT_EQ(u"trips", key.ReadString(u"Gallery Upload - Album Names")) << "the writable albums are remembered";
    EXPECT_EQ(u"trips", key.ReadString(u"Gallery Upload - Album"));
    std::vector<std::string> aSent;
    for (const CGalleryFake::SCall& add : fake.CallsOf("add-item")) {
        EXPECT_EQ("trips", add.form.at("set_albumName"));
        EXPECT_NE(std::string::npos, add.strQuery.find("g2_authToken=" + fake.strToken));
        EXPECT_EQ("\xFF\xD8", add.strFileBytes.substr(0, 2));
        aSent.push_back(add.strFileName);
    }
    EXPECT_EQ(m_aNames, aSent) << "in the list's order";
    EXPECT_EQ(std::string::npos, ReadTextFile(GetLogFilePath().ToUtf8()).find(fake.strPassword));
    EXPECT_EQ(std::string::npos, SettingsText().find(fake.strPassword)) << "the password is not a setting";
}

TEST_F(ServiceUploadProgramTest, SendToFacebookLogsInAndUploadsIntoTheChosenAlbum)
{
    CFacebookFake fake;
    ASSERT_TRUE(MakeAndImportPictures(m_aNames));
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(kFacebookApiHostSetting, CWString::FromUtf8(fake.Host())));
        ASSERT_TRUE(key.WriteString(kFacebookLoginHostSetting, CWString::FromUtf8(fake.Host())));
        ASSERT_TRUE(key.Flush());
    }
    const pid_t nProgram = StartWithPicturesSelected(m_aNames.size(), {});
    ASSERT_GT(nProgram, 0);
    const size_t nMark = ProgramLogMark();
    const bool bChosen = ChooseFromFileListMenu({"Send To", "Email / Web", "Gallery", "Facebook..."});
    // The login page shows in its popup (headless it stays empty); the user closes it, then
    // takes the album the sorted list selects first.
    const bool bPage = bChosen && WaitForProgramLogAfter(nMark, "\"Login\"") && AltF4();
    const bool bDialog = bPage && WaitForProgramLogAfter(nMark, "\"Facebook Uploader\"") && TypeKey(VK_RETURN);
    const bool bUploaded = bDialog &&
                           WaitUntil([&] { return fake.CallsOf("facebook.photos.upload").size() == m_aNames.size(); });
    const bool bDone = bUploaded && WaitForProgramLogAfter(nMark, "3 photos uploaded");
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bChosen) << "Send To > Facebook... could not be chosen";
    ASSERT_TRUE(bPage) << "the login page did not show";
    ASSERT_TRUE(bDialog) << "the album dialog did not open";
    ASSERT_TRUE(bUploaded) << fake.CallsOf("facebook.photos.upload").size() << " uploads";
    EXPECT_TRUE(bDone);

    std::vector<std::string> aSent;
    for (const CFacebookFake::SCall& upload : fake.CallsOf("facebook.photos.upload")) {
        EXPECT_TRUE(upload.bSignatureGood);
        EXPECT_EQ("aid-1", upload.parameters.at("aid")) << "Beach comes first in the sorted list";
        EXPECT_EQ("\xFF\xD8", upload.strFileBytes.substr(0, 2)) << "sent as a JPEG";
        const size_t nName = upload.strFileHeaders.find("filename=\"");
        aSent.push_back(nName == std::string::npos ? std::string() : upload.strFileHeaders.substr(nName + 10, 5));
    }
    EXPECT_EQ(m_aNames, aSent);
    const std::string strLog = ReadTextFile(GetLogFilePath().ToUtf8());
    EXPECT_EQ(std::string::npos, strLog.find(fake.strSessionKey)) << "the session reached the log";
    EXPECT_EQ(std::string::npos, strLog.find(fake.strSessionSecret));
}

} // namespace
