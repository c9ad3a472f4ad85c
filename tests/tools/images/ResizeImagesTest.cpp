// Resize Images: the stored size value, and the run over library pictures: a picture already
// inside the box is skipped, a JPEG is replaced by its whole smaller copy, another type becomes
// a JPEG beside it that the record follows, and a file that does not load is a failure.

#include <filesystem>
#include <functional>
#include <string>

#include "core/NumberText.h"
#include "library/storage/MediaDatabase.h"
#include "platform/controls/Button.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "system/settings/Preferences.h"
#include "system/tools/Image.h"
#include "system/tools/MessageBox.h"
#include "tools/images/ResizeImagesDlg.h"
#include "tools/library/LibraryToolTestSupport.h"

namespace {

namespace fs = std::filesystem;

TEST(ResizeImageSettingsTest, TheSizeValueIsCountedTokensOfVersionOne)
{
    SResizeImageSettings settings;
    // Each token is a character count, a colon and that many characters, so (3:500) is the three
    // characters 500. The first token is the version and the second the mode; the sizes follow
    // only for a custom size.
    EXPECT_EQ(CWString(u"(1:1)(1:0)"), settings.FormatSizeValue());
    settings.nMode = kResizeCustom;
    settings.nCustomWidth = 500;
    settings.nCustomHeight = 400;
    EXPECT_EQ(CWString(u"(1:1)(1:3)(3:500)(3:400)"), settings.FormatSizeValue());

    struct SCase {
        const char16_t* pszValue;
        int nWidth;
        int nHeight;
        const char* szWhy;
    };
    // The fourth row names mode 2, which reads as 1024 x 768 under version 1, yet gives 320 x 240.
    // The version therefore decides before the mode does.
    const SCase kCases[] = {
        {u"(1:1)(1:3)(3:500)(3:400)", 500, 400, "custom"},
        {u"(1:1)(1:4)", 80, 60, "thumbnail"},
        {u"(1:1)(1:2)", 1024, 768, "large"},
        {u"(1:2)(1:2)", 320, 240, "another version reads as Small"},
        {u"", 320, 240, "empty reads as Small"},
        {u"(1:1)(1:9)", 320, 240, "an unknown mode reads as Small"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // A new object for each row, so a size left by the row before cannot pass for a fallback.
        SResizeImageSettings read;
        read.ParseSizeValue(c.pszValue);
        EXPECT_EQ(c.nWidth, read.GetWidth());
        EXPECT_EQ(c.nHeight, read.GetHeight());
    }
    // Pairs of quality index and JPEG quality. Index 7 is out of range and gets 75, the same as
    // index 1.
    const int kQualities[][2] = {{0, 50}, {1, 75}, {2, 90}, {7, 75}};
    for (const auto& quality : kQualities) {
        settings.nQualityIndex = quality[0];
        EXPECT_EQ(quality[1], settings.GetJpegQuality());
    }
}

class ResizeImagesTest : public CLibraryToolTest {
protected:
    void SetUp() override
    {
        CLibraryToolTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
    }
    void TearDown() override
    {
        ClosePreferencesKey();
        CLibraryToolTest::TearDown();
    }

    // A picture of the size written as JPEG or PNG and added to the library.
    int AddPicture(const fs::path& path, int nWidth, int nHeight)
    {
        fs::create_directories(path.parent_path());
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        EXPECT_TRUE(spImage && spImage->CreateBlank(nWidth, nHeight, RGB(20, 120, 200), 255));
        if (!spImage)
            return -1;
        // The extension picks the encoder: .png is saved as PNG and any other name as JPEG.
        const bool bPng = path.extension() == ".png";
        EXPECT_TRUE(bPng ? spImage->SavePng(Utf(path).View()) : spImage->SaveJpeg(Utf(path).View(), 90));
        return AddFile(path);
    }
    // Gives the key only when exactly one record was added and -1 otherwise, which the callers'
    // check for a key above zero catches.
    int AddFile(const fs::path& path)
    {
        CMediaInfoArray added(m_spCore->GetDatabase());
        EXPECT_TRUE(m_spCore->GetDatabase()->GetMFDB()->AddFile(Utf(path), &added, kSavedInLibrary, kListModeAppend,
                                                                false, true, kAnalyzeNew, 0, 0, 0, false));
        return added.GetCount() == 1 ? added.GetKeyAt(0) : -1;
    }
    // Measures the file on disk, not the record. A file that does not load gives 0 x 0, so the
    // comparison fails with both sizes in its message.
    static std::pair<int, int> SizeOf(const fs::path& path)
    {
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        if (!spImage || !spImage->LoadFile(Utf(path).View()))
            return {0, 0};
        return {spImage->GetWidth(), spImage->GetHeight()};
    }
    // Runs the tool without its dialog. The context only points to the local file list, which
    // lives until the counts are returned.
    SResizeImageCounts Resize(const std::vector<int>& anKeys, const SResizeImageSettings& settings)
    {
        CMediaInfoArray files(m_spCore->GetDatabase());
        for (int nKey : anKeys)
            files.Append(nKey);
        CLibraryToolContext context;
        context.pFiles = &files;
        return ResizeImageFiles(context, settings);
    }
    fs::path Pictures() const { return HomePath() / "Pictures"; }
};

TEST_F(ResizeImagesTest, EachPictureIsResizedSkippedOrCountedAsFailed)
{
    const fs::path small = Pictures() / "small.jpg";
    const fs::path large = Pictures() / "large.jpg";
    const fs::path png = Pictures() / "drawing.png";
    const fs::path broken = Pictures() / "broken.jpg";
    const int nSmall = AddPicture(small, 200, 150);
    const int nLarge = AddPicture(large, 1000, 750);
    const int nPng = AddPicture(png, 800, 600);
    Write(broken, "no picture at all");
    // The name says JPEG but the content is text. The library still takes it in, as the key check
    // below confirms, so the failure comes from the resize run.
    const int nBroken = AddFile(broken);
    ASSERT_GT(nSmall, 0);
    ASSERT_GT(nLarge, 0);
    ASSERT_GT(nPng, 0);
    ASSERT_GT(nBroken, 0);

    SResizeImageSettings settings;
    settings.nMode = kResizeSmall;
    // The box is 320 x 240. 200 x 150 already fits and is skipped, 1000 x 750 shrinks by 0.32 and
    // 800 x 600 by 0.4, both to exactly 320 x 240, and the text file fails: 4 attempted, 2
    // succeeded, 1 skipped, 1 failed.
    const SResizeImageCounts counts = Resize({nSmall, nLarge, nPng, nBroken}, settings);
    EXPECT_EQ(4, counts.nAttempted);
    EXPECT_EQ(2, counts.nSucceeded);
    EXPECT_EQ(1, counts.nSkipped);
    EXPECT_EQ(1, counts.GetFailed());

    EXPECT_EQ(std::make_pair(200, 150), SizeOf(small)) << "inside the box without enlarging";
    EXPECT_EQ(std::make_pair(320, 240), SizeOf(large)) << "replaced in place";
    // The smaller copy takes over the old name, so the record needs no change, unlike the PNG's
    // record below.
    EXPECT_EQ(Utf(large), FileMap()->GetFile(nLarge)->GetString(u"Filename"));
    const fs::path converted = Pictures() / "drawing.jpg";
    EXPECT_FALSE(fs::exists(png));
    EXPECT_EQ(std::make_pair(320, 240), SizeOf(converted));
    EXPECT_EQ(Utf(converted), FileMap()->GetFile(nPng)->GetString(u"Filename"));
    // A picture that cannot be loaded is left with its content unchanged.
    EXPECT_EQ("no picture at all", std::string(std::istreambuf_iterator<char>(std::ifstream(broken).rdbuf()), {}));
    // The four expected files are small.jpg, large.jpg, drawing.jpg and broken.jpg; the PNG gave
    // way to its JPEG, so the number stays the same as before the run.
    size_t nFiles = 0;
    for (const auto& entry : fs::directory_iterator(Pictures()))
        nFiles += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(4u, nFiles) << "no temporary or aside file is left";

    // The whole list of boxes is compared, so the run has to end in a single summary and may not
    // show a box for the broken file.
    EXPECT_EQ(std::vector<std::u16string>{u"Attempted to resize 4 images.\r\n\r\n2 succeeded\r\n1 skipped\r\n1 failed"},
              Boxes(u"Information"));
    // One update for the whole run, although two pictures changed.
    EXPECT_EQ(std::vector<int>{3}, m_aViewUpdates);
}

TEST_F(ResizeImagesTest, EnlargingIsAllowedOnlyWhenAsked)
{
    const fs::path small = Pictures() / "small.jpg";
    const int nSmall = AddPicture(small, 200, 150);
    SResizeImageSettings settings;
    settings.nMode = kResizeMedium;
    // The medium box is 640 x 480. 200 x 150 has the same proportions and grows by 3.2 to fill it;
    // without this flag a picture inside the box is skipped.
    settings.bAllowEnlarge = true;
    EXPECT_EQ(1, Resize({nSmall}, settings).nSucceeded);
    EXPECT_EQ(std::make_pair(640, 480), SizeOf(small));
    EXPECT_TRUE(m_aViewUpdates.size() == 1);
}

TEST_F(ResizeImagesTest, NothingResizedPostsNoViewUpdate)
{
    // 60 x 40 fits even the thumbnail box of 80 x 60, so there is nothing to shrink, and enlarging
    // was not asked for.
    const int nSmall = AddPicture(Pictures() / "small.jpg", 60, 40);
    SResizeImageSettings settings;
    EXPECT_EQ(1, Resize({nSmall}, settings).nSkipped);
    EXPECT_TRUE(m_aViewUpdates.empty());
}

// The dialog on the headless desktop, driven through its controls inside its own loop.
class ResizeImagesDlgTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(OpenPreferencesKey());
        // Answers message boxes in place of a user and keeps their texts. It captures this
        // fixture, so TearDown removes it before anything else.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_aMessages.push_back(CWString(request.m_strText).ToUtf8());
            return SMessageBoxAnswer{};
        });
    }
    void TearDown() override
    {
        SetMessageBoxResponder(nullptr);
        ClosePreferencesKey();
        DetachUiThread();
        CHalvoraTest::TearDown();
    }

    // Runs the dialog; the script acts inside its loop and Cancel follows unless it ended it.
    INT_PTR Run(const std::function<bool(HWND)>& fnScript, CResizeImagesDlg& dialog)
    {
        // Posted before DoModal, because that call returns only after the dialog has closed; the
        // script then runs from the dialog's own message loop. The function is captured by value,
        // so the posted call has its own copy.
        EXPECT_TRUE(PostToUiThread([fnScript] {
            const HWND hDialog = ::FindWindowW(nullptr, u"Resize Images");
            ASSERT_NE(nullptr, hDialog);
            if (!fnScript(hDialog))
                Click(hDialog, IDCANCEL);
        }));
        return dialog.DoModal();
    }
    // Sent, not posted: the click has been handled when this returns, so a script can check its
    // effect on the next line.
    static void Click(HWND hDialog, int nId) { ::SendMessageW(::GetDlgItem(hDialog, nId), BM_CLICK, 0, 0); }
    static bool IsChecked(HWND hDialog, int nId)
    {
        return ::SendMessageW(::GetDlgItem(hDialog, nId), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }

    std::vector<std::string> m_aMessages;
};

TEST_F(ResizeImagesDlgTest, ACustomSizeOutsideOneTo4000IsRefusedAndTheDialogStays)
{
    // Both limits belong to the range: 1 and 4000 pass, while 0, 4001 and 5000 do not. One bad
    // edit is enough, in the width or in the height.
    const struct {
        const char16_t* pszWidth;
        const char16_t* pszHeight;
        bool bAccepted;
    } kCases[] = {
        {u"0", u"100", false},    {u"5000", u"100", false}, {u"100", u"4001", false},
        {u"4000", u"4000", true}, {u"1", u"1", true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.pszWidth).ToUtf8() + " x " + CWString(c.pszHeight).ToUtf8());
        m_aMessages.clear();
        CResizeImagesDlg dialog;
        // A refused size leaves the dialog open: a size in range then ends it.
        const INT_PTR nResult = Run(
            [&](HWND hDialog) {
                Click(hDialog, 1775);
                EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hDialog, 1656))) << "Custom: enables the edits";
                ::SetDlgItemTextW(hDialog, 1656, c.pszWidth);
                ::SetDlgItemTextW(hDialog, 1657, c.pszHeight);
                Click(hDialog, IDOK);
                // After a refusal 640 x 480 is typed and OK pressed again. That both ends the loop
                // and shows that the dialog was still usable.
                if (!c.bAccepted) {
                    ::SetDlgItemTextW(hDialog, 1656, u"640");
                    ::SetDlgItemTextW(hDialog, 1657, u"480");
                    Click(hDialog, IDOK);
                }
                return true;
            },
            dialog);
        // Both kinds of row end with OK, so the recorded messages are what tells a refusal from an
        // acceptance.
        EXPECT_EQ(IDOK, nResult);
        // A refused row has exactly one message, since the second OK passes without one.
        EXPECT_EQ(c.bAccepted ? std::vector<std::string>{}
                              : std::vector<std::string>{"The width and height must be numbers between 1 and 4000"},
                  m_aMessages);
        EXPECT_EQ(kResizeCustom, dialog.m_settings.nMode);
        // A refused row must end with the 640 x 480 typed afterwards and keep nothing of the
        // refused numbers.
        EXPECT_EQ(c.bAccepted ? ParseLeadingInt(c.pszWidth) : 640, dialog.m_settings.GetWidth());
        EXPECT_EQ(c.bAccepted ? ParseLeadingInt(c.pszHeight) : 480, dialog.m_settings.GetHeight());
    }
}

TEST_F(ResizeImagesDlgTest, AStoredSizeOfAnotherVersionOpensOnSmallWithTheEditsDisabled)
{
    // Saves valid settings with Large first, then overwrites just the size value. Opening on Large
    // would mean the old value was read, and opening on Custom that the version was ignored.
    SResizeImageSettings stored;
    stored.nMode = kResizeLarge;
    stored.Save();
    // Version 2 of the value, "Custom 500 x 400" in its layout.
    ASSERT_TRUE(g_PreferencesKey.WriteString(u"Resize Images - Size", u"(1:2)(1:3)(3:500)(3:400)"));
    CResizeImagesDlg dialog;
    // The three flags start as the opposite of what is expected, so the test also fails if the
    // script never ran.
    bool bSmall = false;
    bool bOthers = true;
    bool bEditsOff = false;
    (void)Run(
        [&](HWND hDialog) {
            // The controls exist only while the dialog runs, so their states are copied out here
            // and checked after Run returns.
            bSmall = IsChecked(hDialog, 1772);
            bOthers = IsChecked(hDialog, 1943) || IsChecked(hDialog, 1773) || IsChecked(hDialog, 1774) ||
                      IsChecked(hDialog, 1775);
            bEditsOff = !::IsWindowEnabled(::GetDlgItem(hDialog, 1656)) &&
                        !::IsWindowEnabled(::GetDlgItem(hDialog, 1657));
            // The script did not close the dialog, so Run has to click Cancel.
            return false;
        },
        dialog);
    EXPECT_TRUE(bSmall);
    EXPECT_FALSE(bOthers);
    EXPECT_TRUE(bEditsOff);
}

} // namespace
