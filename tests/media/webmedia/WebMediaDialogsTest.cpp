// The web media dialogs as made from their templates: the website's fields and Remove Entry,
// the link choices (cover art only with files to put it on, the folder only for a download,
// the kept answer) and the stream choices (recording only where streams can be recorded).

#include "media/webmedia/WebMediaDialogs.h"

#include <gtest/gtest.h>

#include "platform/controls/Button.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"

namespace {

// Creates the dialogs from their templates without running them modally, and works their controls
// by identifier through window messages. A test sets controls, calls OnOK, and then reads the
// result from the dialog's getters. The remembered answers and the stream recorder are shared by
// the whole process, so a test may set them before creating a dialog, and they are put back after
// each test.
class WebMediaDialogsTest : public CHalvoraTest {
protected:
    // Without this reset a remembered choice or a recorder from one test would change which
    // controls the next test's dialogs offer.
    void TearDown() override
    {
        GetWebMediaAnswers() = SWebMediaAnswers();
        SetStreamRecorder({});
        CHalvoraTest::TearDown();
    }
    // Reads the control's own style bit. IsWindowVisible would also require visible parents, so
    // its answer would depend on whether the dialog itself is on screen. The control must exist in
    // the template, as its pointer is not checked.
    static bool IsShown(const CDialog& dialog, int nId)
    {
        return (::GetWindowLongW(dialog.GetDlgItem(nId)->GetSafeHwnd(), GWL_STYLE) & WS_VISIBLE) != 0;
    }
    static bool IsChecked(const CDialog& dialog, int nId)
    {
        return dialog.GetDlgItem(nId)->SendMessage(BM_GETCHECK) == BST_CHECKED;
    }
    // BM_SETCHECK does not notify the dialog and does not clear other buttons. Where the dialog
    // must react, the tests send BN_CLICKED themselves.
    static void Check(const CDialog& dialog, int nId, bool bChecked)
    {
        dialog.GetDlgItem(nId)->SendMessage(BM_SETCHECK, bChecked ? BST_CHECKED : BST_UNCHECKED);
    }
};

TEST_F(WebMediaDialogsTest, TheWebsiteDialogEditsNameAndAddressAndRemovesOnlyWhereAllowed)
{
    CWebMediaWebSiteDlg add(u"", u"http://radio.example/", false);
    ASSERT_TRUE(add.Create(kWebMediaWebSiteDlgId));
    EXPECT_FALSE(IsShown(add, 2083));
    add.SetDlgItemText(2084, u"My Radio");
    // The box is ticked although it is hidden, to show that the result depends on the dialog's
    // mode and not only on the box.
    Check(add, 2083, true);
    add.OnOK();
    EXPECT_EQ(add.GetName().ToUtf8(), "My Radio");
    EXPECT_EQ(add.GetUrl().ToUtf8(), "http://radio.example/");
    EXPECT_FALSE(add.GetRemove()) << "no removing while adding";
    add.DestroyWindow();

    CWebMediaWebSiteDlg edit(u"My Radio", u"http://radio.example/", true);
    ASSERT_TRUE(edit.Create(kWebMediaWebSiteDlgId));
    EXPECT_TRUE(IsShown(edit, 2083));
    EXPECT_EQ(edit.GetDlgItemText(2084).ToUtf8(), "My Radio");
    Check(edit, 2083, true);
    edit.OnOK();
    EXPECT_TRUE(edit.GetRemove());
    edit.DestroyWindow();
}

TEST_F(WebMediaDialogsTest, TheLinkChoicesOfferCoverArtForFilesAndTheFolderForADownload)
{
    // Set before Create, because the dialog picks its initial button from the remembered answer.
    // Choice n belongs to control 100 + n: 4 selects 104, and 102 below gives 2.
    GetWebMediaAnswers().nLinkChoice = 4;
    CWebMediaLinkChoicesDlg dialog(CWString(), u"/home/u/My Web Media/", u"Greatest Hits");
    ASSERT_TRUE(dialog.Create(kWebMediaLinkChoicesDlgId));
    EXPECT_EQ(dialog.GetWindowText().ToUtf8(), "Media Options");
    EXPECT_TRUE(IsShown(dialog, 101));
    EXPECT_EQ(dialog.GetDlgItemText(101).ToUtf8(), "Use the file as the cover art for Greatest Hits");
    EXPECT_TRUE(IsChecked(dialog, 104)) << "the remembered choice";
    EXPECT_TRUE(dialog.GetDlgItem(110)->IsWindowEnabled());
    // The old choice is cleared by hand, since setting 102 by message would leave both buttons
    // checked.
    Check(dialog, 104, false);
    Check(dialog, 102, true);
    dialog.OnCmdMsg(102, BN_CLICKED);
    EXPECT_FALSE(dialog.GetDlgItem(110)->IsWindowEnabled()) << "the folder is only for a download";
    // Control 112 asks to keep the answer; OnOK then stores both the choice and the request to
    // keep it.
    Check(dialog, 112, true);
    dialog.OnOK();
    EXPECT_EQ(dialog.GetChoice(), 2);
    EXPECT_EQ(GetWebMediaAnswers().nLinkChoice, 2);
    EXPECT_TRUE(GetWebMediaAnswers().bKeepLinkAnswer);
    dialog.DestroyWindow();

    // Without files the cover art is not offered, and a remembered cover-art choice is not
    // preselected.
    GetWebMediaAnswers().nLinkChoice = 1;
    // The empty third argument means there are no files for cover art. The remembered choice 1
    // would select the hidden button 101, so the dialog falls back to 100.
    CWebMediaLinkChoicesDlg noFiles(u"Video", CWString(), CWString());
    ASSERT_TRUE(noFiles.Create(kWebMediaLinkChoicesDlgId));
    EXPECT_EQ(noFiles.GetWindowText().ToUtf8(), "Video");
    EXPECT_FALSE(IsShown(noFiles, 101));
    EXPECT_TRUE(IsChecked(noFiles, 100));
    noFiles.DestroyWindow();
}

TEST_F(WebMediaDialogsTest, TheStreamChoicesOfferRecordingOnlyWithARecorder)
{
    CWebMediaStreamChoicesDlg dialog(u"SomaFM", u"Groove Salad");
    ASSERT_TRUE(dialog.Create(kWebMediaStreamChoicesDlgId));
    EXPECT_EQ(dialog.GetWindowText().ToUtf8(), "SomaFM");
    // Playing is chosen from the start, so the test only ticks 1780 and still gets both the play
    // and the add bit.
    EXPECT_TRUE(IsChecked(dialog, 2009));
    EXPECT_FALSE(IsShown(dialog, 2010));
    EXPECT_EQ(dialog.GetDlgItemText(2007).ToUtf8(), "Groove Salad");
    EXPECT_EQ(dialog.GetDlgItemText(1073).ToUtf8(), "60");
    Check(dialog, 1780, true);
    dialog.OnOK();
    EXPECT_EQ(dialog.GetBits(), kStreamPlay | kStreamAdd);
    dialog.DestroyWindow();

    SetStreamRecorder([](const CWString&, const CWString&, int, const CWString&) { return true; });
    CWebMediaStreamChoicesDlg recording(CWString(), u"Groove Salad");
    ASSERT_TRUE(recording.Create(kWebMediaStreamChoicesDlgId));
    EXPECT_EQ(recording.GetWindowText().ToUtf8(), "Media Options");
    EXPECT_TRUE(IsShown(recording, 2010));
    Check(recording, 2010, true);
    // The click makes the dialog change the label of 2009, as playing now goes along with
    // recording.
    recording.OnCmdMsg(2010, BN_CLICKED);
    EXPECT_EQ(recording.GetDlgItemText(2009).ToUtf8(), "Auto Play while Recording");
    recording.SetDlgItemText(1073, u"0");
    recording.OnOK();
    // The test does not tick 1780 in this dialog, yet the add bit is part of the result together
    // with recording.
    EXPECT_EQ(recording.GetBits(), kStreamPlay | kStreamAdd | kStreamRecord);
    // The field's "0" is not a usable length and is raised to the minimum of one minute.
    EXPECT_EQ(StreamRecordingMinutes(recording.GetMinutesText()), 1);
    recording.DestroyWindow();
}

} // namespace
