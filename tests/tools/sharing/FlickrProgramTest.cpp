// The built program sends three pictures of its library to the photo site: with the pictures
// selected in the start view, the file list's Send To > Email / Web > Gallery > "Flickr..."
// opens the authorisation popup; the user closes it (Alt+F4) and confirms the settings with
// Enter. The loopback site receives three signed uploads, last to first, each
// file's "Flickr Info" holds its photo id, the photos page opens through the desktop, and the
// login token is in no log line.

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/startup/AppCommandLineActions.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Keyboard.h"
#include "support/ProgramProcess.h"
#include "system/log/DebugLog.h"
#include "system/modules/FieldNames.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Image.h"
#include "system/xml/XmlPropertyHolder.h"
#include "tools/sharing/FlickrFake.h"
#include "tools/sharing/photosites/FlickrUploader.h"
#include "tools/sharing/SendToProgramTest.h"

namespace {

namespace fs = std::filesystem;

class FlickrProgramTest : public CSendToProgramTest {
protected:
    fs::path Opened() const { return HomePath() / "opened.txt"; }

    // A stand-in for the desktop's opener: it notes what it was asked to open.
    fs::path MakeOpener() const
    {
        const fs::path bin = HomePath() / "bin";
        fs::create_directories(bin);
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << Opened().string() << "'\n";
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        return bin;
    }

    CFlickrFake m_fake;
};

TEST_F(FlickrProgramTest, SendToFlickrUploadsTheSelectedPicturesLastToFirst)
{
    const std::vector<std::string> aNames = {"a.jpg", "b.jpg", "c.jpg"};
    ASSERT_TRUE(MakeAndImportPictures(aNames));
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(kFlickrApiHostSetting, CWString::FromUtf8(m_fake.Host())));
        ASSERT_TRUE(key.Flush());
    }
    const pid_t nProgram = StartWithPicturesSelected(aNames.size(), {{"PATH", MakeOpener().string()}});
    ASSERT_GT(nProgram, 0);
    size_t nMark = ProgramLogMark();
    const bool bChosen = ChooseFromFileListMenu({"Send To", "Email / Web", "Gallery", "Flickr..."});
    // The authorisation page shows in its popup (headless it stays empty); the user closes its
    // window, then confirms the settings.
    const bool bPage = bChosen && WaitForProgramLogAfter(nMark, "\"Authorize\"");
    const bool bClosed = bPage && WriteProgramInput(Input(), "press " + std::to_string(VK_MENU) + "\ntype " +
                                                                 std::to_string(VK_F4) + "\nrelease " +
                                                                 std::to_string(VK_MENU) + '\n');
    const bool bSettings = bClosed && WaitForProgramLogAfter(nMark, "\"Flickr Uploader\"") &&
                           WriteProgramInput(Input(), "type " + std::to_string(VK_RETURN) + '\n');
    const bool bUploaded = bSettings && WaitUntil([&] { return m_fake.CallsOf("upload").size() == aNames.size(); });
    const bool bOpened = bUploaded && WaitUntil([&] { return !ReadTextFile(Opened()).empty(); });
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bChosen) << "Send To > Flickr... could not be chosen";
    ASSERT_TRUE(bPage) << "the authorisation page did not show";
    ASSERT_TRUE(bSettings) << "the settings dialog did not open";
    ASSERT_TRUE(bUploaded) << m_fake.CallsOf("upload").size() << " uploads";
    EXPECT_TRUE(bOpened) << "the photos page was not opened";
    EXPECT_EQ(m_fake.strPhotosUrl + "\n", ReadTextFile(Opened()));

    const std::vector<CFlickrFake::SCall> aUploads = m_fake.CallsOf("upload");
    std::vector<std::string> aSent;
    for (const CFlickrFake::SCall& upload : aUploads) {
        EXPECT_TRUE(upload.bSignatureGood) << upload.strFileName;
        EXPECT_EQ(m_fake.strToken, upload.parameters.at("auth_token"));
        aSent.push_back(upload.strFileName);
    }
    EXPECT_EQ((std::vector<std::string>{"c.jpg", "b.jpg", "a.jpg"}), aSent) << "last to first";

    HVDB library(kDefaultLibraryName, CWString::FromUtf8((HomePath() / "data" / "Library").string() + "/"));
    ASSERT_TRUE(library.Load());
    for (size_t n = 0; n < aSent.size(); ++n) {
        SCOPED_TRACE(aSent[n]);
        CMediaFile* pRecord = library.GetFileMap()->FindFileByFilename(
            CWString::FromUtf8((Pictures() / aSent[n]).string()), kSavedInLibrary);
        ASSERT_NE(nullptr, pRecord);
        const CXmlPropertyHolder info(pRecord->GetString(kFieldFlickrInfo));
        EXPECT_EQ(CWString::FromUtf8(std::to_string(1000 + n)), info.Get(u"FlickrPhotoId"));
    }
    const std::string strLog = ReadTextFile(GetLogFilePath().ToUtf8());
    EXPECT_EQ(std::string::npos, strLog.find(m_fake.strToken)) << "the token reached the log";
}

} // namespace
