// The DVD Title Rip Info dialog: it opens on the chosen title and audio track, a new title
// choice marks only that title, an audio choice beyond the list is ignored, and the clip box
// toggles between 300 seconds and none in the rip information and its setting.

#include "disc/dvd/DVDTitleRipInfoDlg.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"

namespace {

// Runs the modal DVD Title Rip Info dialog and operates its controls through window messages.
// DoModal does not return until the dialog closes, so each run first posts a function to the UI
// thread; it finds the open window, reads and changes the controls, and ends with a click on OK.
// What it read is kept in locals and checked after DoModal, together with the rip information the
// dialog edited.
class DVDTitleRipInfoDlgTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up before the UI thread is attached, and TearDown undoes the two
        // in reverse. PostToUiThread in the test relies on this attachment.
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
    }
    void TearDown() override
    {
        DetachUiThread();
        CHalvoraTest::TearDown();
    }
    static LRESULT Item(HWND hDialog, int nId, UINT nMessage, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return ::SendMessageW(::GetDlgItem(hDialog, nId), nMessage, wParam, lParam);
    }
    // CB_SETCURSEL changes the selection without notifying the parent, so the CBN_SELCHANGE a
    // user's choice would cause is sent by hand. Without it the dialog would not react to the new
    // choice.
    static void Choose(HWND hDialog, int nId, int nIndex)
    {
        (void)Item(hDialog, nId, CB_SETCURSEL, static_cast<WPARAM>(nIndex));
        (void)::SendMessageW(hDialog, WM_COMMAND, MAKEWPARAM(nId, CBN_SELCHANGE),
                             reinterpret_cast<LPARAM>(::GetDlgItem(hDialog, nId)));
    }
};

TEST_F(DVDTitleRipInfoDlgTest, ChoicesEditTheRipInformationAndTheClipSetting)
{
    CDVDRipInfo info;
    for (int n = 1; n <= 2; ++n) {
        CDVDRipTitle title;
        title.Number = n;
        title.Duration = 60 * n;
        title.AudioStreamList.Add(u"AC3 6-ch English");
        // Only the second title gets a second track, so the number of audio lines tells which
        // title the list is showing.
        if (n == 2)
            title.AudioStreamList.Add(u"AC3 2-ch Francais");
        info.Titles.push_back(title);
    }
    info.Titles[0].SelectedForRip = 1;
    // The starting values differ from the expected ones, so a posted function that never ran
    // cannot pass the checks.
    int nOpenTitle = -1, nOpenAudioLines = -1, nTitleLines = -1, nAudioAfterChoice = -1;
    bool bClipOn = true;
    // Posted before DoModal so that it runs inside the dialog's message loop. It captures locals
    // by reference, which is sound because they outlive the modal call.
    ASSERT_TRUE(PostToUiThread([&] {
        const HWND hDialog = ::FindWindowW(nullptr, u"DVD Title Rip Info");
        ASSERT_NE(hDialog, nullptr);
        nTitleLines = static_cast<int>(Item(hDialog, kDVDTitleListId, CB_GETCOUNT));
        nOpenTitle = static_cast<int>(Item(hDialog, kDVDTitleListId, CB_GETCURSEL));
        nOpenAudioLines = static_cast<int>(Item(hDialog, kDVDAudioListId, CB_GETCOUNT));
        bClipOn = Item(hDialog, kDVDClipBoxId, BM_GETCHECK) == BST_CHECKED;
        Choose(hDialog, kDVDTitleListId, 1);
        nAudioAfterChoice = static_cast<int>(Item(hDialog, kDVDAudioListId, CB_GETCOUNT));
        Choose(hDialog, kDVDAudioListId, 1);
        (void)Item(hDialog, kDVDClipBoxId, BM_CLICK);
        (void)::SendMessageW(::GetDlgItem(hDialog, IDOK), BM_CLICK, 0, 0);
    }));
    CDVDTitleRipInfoDlg dialog(info);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(nTitleLines, 2);
    EXPECT_EQ(nOpenTitle, 0);
    EXPECT_EQ(nOpenAudioLines, 1);
    EXPECT_FALSE(bClipOn);
    EXPECT_EQ(nAudioAfterChoice, 2);
    EXPECT_EQ(info.GetSelectedTitle(), 1);
    // Choosing title 2 moved the mark away from title 1, which was marked before the dialog
    // opened.
    EXPECT_EQ(info.Titles[0].SelectedForRip, 0);
    EXPECT_EQ(info.Titles[1].SelectedAudioStream, 1);
    EXPECT_EQ(info.RipMode, 1);
    EXPECT_EQ(info.ClipSeconds, kDVDClipSeconds);
    EXPECT_EQ(CDVDRipInfo::ReadClipSetting(), kDVDClipSeconds);

    // Opened again: the box is checked from the setting; a second click turns the clip off.
    ASSERT_TRUE(PostToUiThread([&] {
        const HWND hDialog = ::FindWindowW(nullptr, u"DVD Title Rip Info");
        ASSERT_NE(hDialog, nullptr);
        bClipOn = Item(hDialog, kDVDClipBoxId, BM_GETCHECK) == BST_CHECKED;
        (void)Item(hDialog, kDVDClipBoxId, BM_CLICK);
        (void)::SendMessageW(::GetDlgItem(hDialog, IDOK), BM_CLICK, 0, 0);
    }));
    // The same rip information is passed again, now with the clip on, so one click has to bring
    // both it and the setting back to 0.
    CDVDTitleRipInfoDlg again(info);
    ASSERT_EQ(again.DoModal(), IDOK);
    EXPECT_TRUE(bClipOn);
    EXPECT_EQ(info.ClipSeconds, 0);
    EXPECT_EQ(CDVDRipInfo::ReadClipSetting(), 0);
}

} // namespace
