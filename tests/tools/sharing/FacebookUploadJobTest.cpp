// The social-network upload job: only images go, each as a JPEG within 600 by 600 into the
// album the dialog chose (an existing one, or a new one when the account has none), and the
// copies made for the upload are gone afterwards.

#include <filesystem>

#include "library/filelists/MediaInfoArray.h"
#include "platform/controls/Button.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/folders/Folders.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Image.h"
#include "tools/import/ImportTestSupport.h"
#include "tools/sharing/FacebookFake.h"
#include "tools/sharing/photosites/FacebookClient.h"
#include "tools/sharing/photosites/FacebookUploadJob.h"
#include "tools/sharing/ServiceTestSupport.h"

namespace {

namespace fs = std::filesystem;

// What the user does in the windows the job opens: closes the login page; in the album dialog
// notes its state, types a new album's name when one is given, and presses OK.
struct SDialogUser {
    // Empty leaves the dialog's name field as it is.
    std::u16string strNewAlbum;
    // Set at the first activation of the album dialog, so that a second activation neither
    // overwrites the notes nor presses OK again.
    bool bSeen = false;
    bool bExistingChecked = false;
    bool bNewChecked = false;
    bool bListEnabled = false;
    std::u16string strListText;
};
// A Windows hook is a plain function without a context argument, so the fixture hands its user
// over through this pointer. Null makes the hook pass everything on.
SDialogUser* g_pUser = nullptr;

LRESULT CALLBACK ActAsUser(int nCode, WPARAM wParam, LPARAM lParam)
{
    // The system reports this code when a window is about to be activated, with the window's
    // handle in wParam.
    if (nCode == HCBT_ACTIVATE && g_pUser) {
        const HWND hWnd = reinterpret_cast<HWND>(wParam);
        const CWString strCaption = ActivatedCaption(wParam);
        if (strCaption == u"Login") {
            // Posted rather than sent: the window is still in the middle of its activation here,
            // and the message waits until its loop runs.
            PostMessageW(hWnd, WM_CLOSE, 0, 0);
        } else if (strCaption == u"Facebook Uploader" && !g_pUser->bSeen) {
            g_pUser->bSeen = true;
            // The dialog's controls are reached by id: 2105 is the choice of an existing album,
            // 2107 that of a new one, 2109 the album list and 2106 the new album's name.
            g_pUser->bExistingChecked = SendMessageW(GetDlgItem(hWnd, 2105), BM_GETCHECK, 0, 0) == BST_CHECKED;
            g_pUser->bNewChecked = SendMessageW(GetDlgItem(hWnd, 2107), BM_GETCHECK, 0, 0) == BST_CHECKED;
            g_pUser->bListEnabled = IsWindowEnabled(GetDlgItem(hWnd, 2109)) != FALSE;
            WCHAR szText[64] = {};
            (void)GetWindowTextW(GetDlgItem(hWnd, 2109), szText, 64);
            g_pUser->strListText = szText;
            // The name has to be in place before OK is posted, as the dialog reads its fields when
            // it closes.
            if (!g_pUser->strNewAlbum.empty())
                (void)SetWindowTextW(GetDlgItem(hWnd, 2106), g_pUser->strNewAlbum.c_str());
            PostMessageW(hWnd, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

// Joins the import test's library with the fake network and a scripted user. SetUp has to write
// the two host settings before a test creates its job, so that the calls and the login page go to
// the loopback server.
class FacebookUploadJobTest : public CImportTest {
protected:
    void SetUp() override
    {
        CImportTest::SetUp();
        // Set before the hooks are installed, so the first window already finds its user.
        g_pUser = &m_user;
        m_spHooks = std::make_unique<CServiceTestHooks>(m_astrBoxes, ActAsUser);
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(kFacebookApiHostSetting, CWString::FromUtf8(m_fake.Host())));
        ASSERT_TRUE(key.WriteString(kFacebookLoginHostSetting, CWString::FromUtf8(m_fake.Host())));
    }
    void TearDown() override
    {
        // The hooks go first, while the user and the box list they work with still exist.
        m_spHooks.reset();
        g_pUser = nullptr;
        CImportTest::TearDown();
    }

    // A 500 x 400 PNG, a 1200 x 900 JPEG and a song, imported; the list in that order.
    CMediaInfoArray ImportSelection()
    {
        const fs::path pictures = HomePath() / "Pictures";
        fs::create_directories(pictures);
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        // This picture already fits into 600 by 600 and tests the change of format; the 1200 x 900
        // one below tests the shrinking.
        EXPECT_TRUE(spImage && spImage->CreateBlank(500, 400, RGB(200, 40, 40), 255));
        EXPECT_TRUE(spImage->SavePng(Utf(pictures / "small.png").View()));
        EXPECT_TRUE(spImage->CreateBlank(1200, 900, RGB(40, 200, 40), 255));
        EXPECT_TRUE(spImage->SaveJpeg(Utf(pictures / "large.jpg").View(), 90));
        Write(pictures / "song.mp3", Mp3("Song"));
        ImportAndWait(Paths({pictures}));
        CMediaInfoArray files(m_spCore->GetDatabase());
        // The song stands between the two pictures, so the job has to skip it and still go on to
        // the next file. A file that was not imported is left out here and shows up in the count
        // below.
        for (const char* pszName : {"small.png", "song.mp3", "large.jpg"})
            if (CMediaFile* pFile = Find(pictures / pszName))
                files.Append(pFile->GetKey());
        EXPECT_EQ(3, files.GetCount());
        return files;
    }

    // The width and height of an uploaded JPEG.
    std::pair<int, int> SizeOf(const std::string& strBytes)
    {
        const fs::path path = HomePath() / "uploaded.jpg";
        Write(path, strBytes);
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        // Bytes that cannot be read as an image give {0, 0}, which fails the caller's comparison
        // instead of stopping the test.
        if (!spImage || !spImage->LoadFile(Utf(path).View()))
            return {0, 0};
        return {spImage->GetWidth(), spImage->GetHeight()};
    }

    void Run(CFacebookUploadJob& job)
    {
        // A failed assertion leaves this helper but not the test that called it.
        ASSERT_TRUE(job.Start());
        job.WaitForExit();
        PumpAll();
    }

    CFacebookFake m_fake;
    SDialogUser m_user;
    // Declared before the hooks, which write into it: members are destroyed in reverse order, so
    // the list outlives them.
    std::vector<std::string> m_astrBoxes;
    std::unique_ptr<CServiceTestHooks> m_spHooks;
};

TEST_F(FacebookUploadJobTest, ImagesGoAsJpegsWithin600IntoTheChosenAlbumAndTheCopiesGo)
{
    const CMediaInfoArray files = ImportSelection();
    CFacebookUploadJob job(files);
    // The constructor has already gone through login and the album dialog, so the user's choice is
    // settled before Start.
    ASSERT_TRUE(job.IsConfirmed());
    Run(job);
    EXPECT_TRUE(m_user.bExistingChecked);
    EXPECT_TRUE(m_user.bListEnabled);
    // The fake lists "Zoo" before "Beach", so finding "Beach" here shows that the dialog sorts.
    // Its id "aid-1" is therefore the one expected in the uploads below.
    EXPECT_EQ(u"Beach", m_user.strListText) << "the sorted list selects its first album";

    const std::vector<CFacebookFake::SCall> aUploads = m_fake.CallsOf("facebook.photos.upload");
    ASSERT_EQ(2u, aUploads.size()) << "the song is not sent";
    EXPECT_EQ((std::pair<int, int>(500, 400)), SizeOf(aUploads[0].strFileBytes)) << "a PNG goes as a JPEG";
    // 1200 x 900 is halved so that the longer side becomes 600, which keeps the proportions and
    // gives 600 x 450.
    EXPECT_EQ((std::pair<int, int>(600, 450)), SizeOf(aUploads[1].strFileBytes)) << "shrunk into 600 by 600";
    for (const CFacebookFake::SCall& upload : aUploads) {
        EXPECT_EQ("aid-1", upload.parameters.at("aid"));
        EXPECT_TRUE(upload.bSignatureGood);
    }
    // The name sent follows the new format: small.png travels as small.jpg.
    EXPECT_NE(std::string::npos, aUploads[0].strFileHeaders.find("filename=\"small.jpg\""));
    EXPECT_EQ((std::vector<std::string>{"Information: Images Uploaded."}), m_astrBoxes);
    for (const char* pszName : {"small.jpg", "large.jpg"})
        EXPECT_FALSE(fs::exists(fs::path(GetTempFolder().ToUtf8()) / pszName)) << pszName << " was left behind";
}

TEST_F(FacebookUploadJobTest, WithoutAlbumsTheDialogMakesANewOne)
{
    // Has to happen before the job is created, because its constructor reads the albums.
    m_fake.aAlbums.clear();
    m_user.strNewAlbum = u"Trip & Tour";
    const CMediaInfoArray files = ImportSelection();
    CFacebookUploadJob job(files);
    Run(job);
    EXPECT_FALSE(m_user.bExistingChecked) << "no album to choose from";
    EXPECT_TRUE(m_user.bNewChecked);
    EXPECT_FALSE(m_user.bListEnabled);
    ASSERT_EQ(1u, m_fake.CallsOf("facebook.photos.createAlbum").size());
    // The ampersand is removed and the spaces on both sides of it stay, hence two spaces in the
    // middle.
    EXPECT_EQ("Trip  Tour", m_fake.CallsOf("facebook.photos.createAlbum")[0].parameters.at("name"));
    CSettingsKey key;
    ASSERT_TRUE(key.Open(kPreferencesKeyName));
    EXPECT_EQ(u"Trip  Tour", key.ReadString(u"Facebook - Album Name"));
    const std::vector<CFacebookFake::SCall> aUploads = m_fake.CallsOf("facebook.photos.upload");
    ASSERT_EQ(2u, aUploads.size());
    // The fake numbers new albums from 10, so this id proves that the uploads went into the album
    // just made.
    EXPECT_EQ("aid-10", aUploads[0].parameters.at("aid"));
}

TEST_F(FacebookUploadJobTest, ARefusedUploadEndsTheRunAndASelectionWithoutImagesIsRefused)
{
    // The login and the album calls still succeed; the fake answers just the upload with this
    // code.
    m_fake.nUploadError = 324;
    const CMediaInfoArray files = ImportSelection();
    CFacebookUploadJob job(files);
    Run(job);
    EXPECT_EQ(1u, m_fake.CallsOf("facebook.photos.upload").size()) << "no file after the refused one";
    // Two boxes in this order: the first names the code the network gave, the second reports the
    // end of the whole run.
    EXPECT_EQ((std::vector<std::string>{"Error Uploading Photo!: Facebook Error Code: 324", "Error!: Upload Failed"}),
              m_astrBoxes);

    // Removes the boxes of the first run, so the final comparison sees those of the second job
    // alone.
    m_astrBoxes.clear();
    CMediaInfoArray songs(m_spCore->GetDatabase());
    songs.Append(Find(HomePath() / "Pictures" / "song.mp3")->GetKey());
    CFacebookUploadJob none(songs);
    EXPECT_FALSE(none.IsConfirmed());
    // A job that was refused can still be started and waited for; it ends without adding a second
    // box.
    Run(none);
    EXPECT_EQ((std::vector<std::string>{"Information: Please select at least one image file."}), m_astrBoxes);
}

} // namespace
