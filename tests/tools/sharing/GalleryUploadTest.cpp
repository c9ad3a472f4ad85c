// "Menalto Gallery...": the upload command with its dialog answered as a user would, against a
// loopback Gallery server: size limits, the JPEG conversion, failures reported per picture, a
// refused login, and the password kept out of the settings.

#include <filesystem>

#include "library/filelists/MediaInfoArray.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/folders/Folders.h"
#include "system/secrets/SecretStore.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Image.h"
#include "tools/import/ImportTestSupport.h"
#include "tools/sharing/GalleryFake.h"
#include "tools/sharing/photosites/GalleryUploadDlg.h"
#include "tools/sharing/ServiceTestSupport.h"

namespace {

namespace fs = std::filesystem;

// The user's answers in the dialog: the fields typed (by control id), then OK.
std::vector<std::pair<int, std::u16string>>* g_pTyped = nullptr;

// A CBT hook that plays the user: when the dialog with the expected caption is activated, it fills
// in the fields and presses OK. Without g_pTyped it does nothing, and in every case it passes the
// call on, so other hooks still see it.
LRESULT CALLBACK AnswerGalleryDialog(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HCBT_ACTIVATE && g_pTyped) {
        const HWND hWnd = reinterpret_cast<HWND>(wParam);
        if (ActivatedCaption(wParam) == u"Gallery Upload") {
            for (const auto& [nId, strText] : *g_pTyped)
                (void)SetWindowTextW(GetDlgItem(hWnd, nId), strText.c_str());
            // Posted, not sent, so the dialog handles OK from its message loop after the
            // activation is over and the fields are filled, instead of closing inside the hook.
            PostMessageW(hWnd, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

// A test adjusts m_aTyped or the fake server and then calls UploadToGallery, which the hook lets
// run through its dialog unattended. The outcome is read from the calls that the fake recorded,
// from the box texts in m_astrBoxes and from the stored settings.
class GalleryUploadTest : public CImportTest {
protected:
    void SetUp() override
    {
        CImportTest::SetUp();
        const std::string strUrl = m_fake.Url();
        // The fake's address is split as the dialog wants it: everything before the last slash
        // goes into one field, the path into another, here with extra slashes that the command has
        // to remove. The password must stay at index 3, where the refused login test replaces it.
        m_aTyped = {{2019, CWString::FromUtf8(strUrl.substr(0, strUrl.rfind('/'))).GetString()},
                    {2015, u"/gallery/"},
                    {2016, CWString::FromUtf8(m_fake.strUser).GetString()},
                    {2017, CWString::FromUtf8(m_fake.strPassword).GetString()}};
        // Set before the hooks are installed, and TearDown goes the other way round, so the hook
        // does not see a pointer to a list that is gone. It points at the member itself, so
        // entries a test adds later are typed too.
        g_pTyped = &m_aTyped;
        m_spHooks = std::make_unique<CServiceTestHooks>(m_astrBoxes, AnswerGalleryDialog);
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
        // The album is not typed; the dialog takes it from this setting.
        ASSERT_TRUE(key.WriteString(u"Gallery Upload - Album", u"trips"));
    }
    void TearDown() override
    {
        m_spHooks.reset();
        g_pTyped = nullptr;
        CImportTest::TearDown();
    }

    // 800 x 300 and 400 x 900 PNGs, a 400 x 300 JPEG and a song, imported; the list in that order.
    CMediaInfoArray ImportSelection()
    {
        const fs::path pictures = HomePath() / "Pictures";
        fs::create_directories(pictures);
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        EXPECT_TRUE(spImage && spImage->CreateBlank(800, 300, RGB(200, 40, 40), 255));
        EXPECT_TRUE(spImage->SavePng(Utf(pictures / "wide.png").View()));
        EXPECT_TRUE(spImage->CreateBlank(400, 900, RGB(40, 200, 40), 255));
        EXPECT_TRUE(spImage->SavePng(Utf(pictures / "tall.png").View()));
        EXPECT_TRUE(spImage->CreateBlank(400, 300, RGB(40, 40, 200), 255));
        EXPECT_TRUE(spImage->SaveJpeg(Utf(pictures / "exact.jpg").View(), 90));
        // The song is no picture and must be passed over. It stands second in the list, so the
        // pictures after it show that the upload goes on.
        Write(pictures / "song.mp3", Mp3("Song"));
        ImportAndWait(Paths({pictures}));
        CMediaInfoArray files(m_spCore->GetDatabase());
        for (const char* pszName : {"wide.png", "song.mp3", "tall.png", "exact.jpg"})
            if (CMediaFile* pFile = Find(pictures / pszName))
                files.Append(pFile->GetKey());
        // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT. A
        // file that was not imported is left out of the list and shows up in this count.
        EXPECT_EQ(4, files.GetCount());
        return files;
    }

    // Name, width and height of each picture the server received.
    std::vector<std::tuple<std::string, int, int>> Received()
    {
        std::vector<std::tuple<std::string, int, int>> aReceived;
        for (const CGalleryFake::SCall& add : m_fake.CallsOf("add-item")) {
            const fs::path path = HomePath() / "received";
            // The same scratch file is overwritten for each picture. It has no extension, so the
            // format must be recognised from the bytes that arrived.
            Write(path, add.strFileBytes);
            std::unique_ptr<CVXImage> spImage = CreateVXImage();
            const bool bRead = spImage && spImage->LoadFile(Utf(path).View());
            // Bytes that cannot be read as a picture give 0 x 0, which fails the comparison in the
            // test instead of stopping it.
            aReceived.emplace_back(add.strFileName, bRead ? spImage->GetWidth() : 0, bRead ? spImage->GetHeight() : 0);
        }
        return aReceived;
    }

    CGalleryFake m_fake;
    std::vector<std::pair<int, std::u16string>> m_aTyped;
    std::vector<std::string> m_astrBoxes;
    std::unique_ptr<CServiceTestHooks> m_spHooks;
};

TEST_F(GalleryUploadTest, OnlyAWidthLimitShrinksWiderPicturesAndTheRestGoAsTheyAre)
{
    m_aTyped.emplace_back(1951, u"400");
    // A height that is no size is no limit (rather than a limit of 0).
    m_aTyped.emplace_back(1952, u"tall");
    UploadToGallery(ImportSelection());
    using R = std::tuple<std::string, int, int>;
    // Only the 800 wide picture exceeds 400: it is halved to 400 x 150 and goes out as a JPEG. The
    // other two are exactly 400 wide, which is within the limit, so they keep format and size; had
    // "tall" been read as a height of 0, they could not have.
    EXPECT_EQ((std::vector<R>{R("wide.jpg", 400, 150), R("tall.png", 400, 900), R("exact.jpg", 400, 300)}), Received());
    EXPECT_EQ((std::vector<std::string>{"Information: Upload Success."}), m_astrBoxes);
    for (const CGalleryFake::SCall& add : m_fake.CallsOf("add-item"))
        EXPECT_EQ("gallery_remote2.php", add.strScript);
    EXPECT_FALSE(fs::exists(fs::path(GetTempFolder().ToUtf8()) / "wide.jpg")) << "the copy was left behind";

    // What was typed is remembered, with the slashes around the path gone; the password is a
    // secret, not a setting.
    CSettingsKey key;
    ASSERT_TRUE(key.Open(kPreferencesKeyName));
    EXPECT_EQ(u"gallery", key.ReadString(u"Gallery Upload - Path"));
    EXPECT_EQ(u"400", key.ReadString(u"Gallery Upload - Max Width"));
    // A missing setting reads as an empty string, so this checks that no password was written
    // there, while the next line finds it in the secret store.
    EXPECT_EQ(u"", key.ReadString(u"Gallery Upload - PWD"));
    EXPECT_EQ(CWString::FromUtf8(m_fake.strPassword), LoadSecret(kGalleryPasswordSecret));
}

TEST_F(GalleryUploadTest, ConversionMakesJpegsAndFailuresAreReportedPerPicture)
{
    {
        // The block closes the key before the command runs and reads the setting.
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(key.WriteInt(u"Gallery Upload - Convert", 1));
    }
    // The fake still records what it refuses, so Received lists all three pictures although each
    // upload fails.
    m_fake.bFailUploads = true;
    UploadToGallery(ImportSelection());
    using R = std::tuple<std::string, int, int>;
    EXPECT_EQ((std::vector<R>{R("wide.jpg", 800, 300), R("tall.jpg", 400, 900), R("exact.jpg", 400, 300)}), Received());
    ASSERT_EQ(3u, m_astrBoxes.size()) << "one message per picture, no success";
    // Index 1 is the second picture, as the song causes no message. The text names the converted
    // file, tall.jpg, and the address with a slash added.
    EXPECT_EQ("Information: Failed to upload tall.jpg to gallery.\nMake sure the URL, username/password and album "
              "are correct.\nurl:" +
                  m_fake.Url() + "/\n",
              m_astrBoxes[1]);
}

TEST_F(GalleryUploadTest, ARefusedLoginSendsNothing)
{
    // Replaces the typed password, entry 3 of the list from SetUp. The login fails before any
    // picture is sent, so there is one message in total and not one per picture.
    m_aTyped[3].second = u"wrong";
    UploadToGallery(ImportSelection());
    EXPECT_TRUE(m_fake.CallsOf("add-item").empty());
    EXPECT_EQ((std::vector<std::string>{"Information: Unable to login to gallery."}), m_astrBoxes);
}

} // namespace
