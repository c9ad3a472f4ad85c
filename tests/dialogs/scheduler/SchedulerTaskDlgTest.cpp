// The task dialog on the headless desktop: a new task switched to "Record Stream" shows the
// default name in its editor and stores the window and the editor's fields on OK; a command
// line task keeps its program and arguments.

#include <gtest/gtest.h>

#include "core/NumberText.h"
#include "dialogs/scheduler/SchedulerTaskDlg.h"
#include "dialogs/scheduler/TaskActions.h"
#include "dialogs/streamrecorder/RecordStreamTaskAction.h"
#include "platform/controls/Button.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "system/settings/Preferences.h"

namespace {

// The tests drive the modal task dialog from inside its own message loop. Each one posts a lambda
// to the UI thread before calling DoModal, so the lambda runs once the dialog is up, works its
// child controls through window messages and ends by clicking OK. That click makes DoModal return,
// and the test then reads the results from the task the dialog was built on. The fixture opens the
// preferences and attaches the UI thread before it installs the task actions, and takes these down
// in reverse order.
class SchedulerTaskDlgTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        ASSERT_TRUE(AttachUiThread());
        InstallTaskActions();
        InstallStreamRecorder();
    }
    void TearDown() override
    {
        // The maker registry outlives a single test, so the recording type gets an empty maker
        // again before the thread and the preferences go.
        SetTaskActionMaker(kTaskTypeRecordStream, {});
        DetachUiThread();
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }
};

CWString ChildText(HWND hParent, int nId)
{
    // The zeroed buffer gives an empty string when no text is written, and longer texts are cut to
    // 255 characters plus the terminator.
    char16_t szText[256] = {};
    ::GetWindowTextW(::GetDlgItem(hParent, nId), szText, 256);
    return szText;
}

} // namespace

TEST_F(SchedulerTaskDlgTest, ARecordingTaskStoresItsWindowAndItsEditor)
{
    CSchedulerTask task;
    CSchedulerTaskDlg dialog(task);
    CWString strShownName;
    // Posting has to come first, because DoModal blocks until OK is clicked. The captured locals
    // outlive the lambda, since it runs during DoModal.
    ASSERT_TRUE(PostToUiThread([&] {
        const HWND hDialog = dialog.GetSafeHwnd();
        ASSERT_NE(hDialog, nullptr);
        dialog.SelectType(2);
        ASSERT_NE(dialog.GetEditor(), nullptr);
        const HWND hEditor = dialog.GetEditor()->GetSafeHwnd();
        // The name is read while the editor window exists and is not edited afterwards, so the
        // same default must turn up in the stored task.
        strShownName = ChildText(hEditor, 1008);
        ::SetWindowTextW(::GetDlgItem(hEditor, 1009), u"http://127.0.0.1/radio");
        ::SendMessageW(::GetDlgItem(hDialog, kTaskNowId), BM_SETCHECK, BST_CHECKED, 0);
        ::SetWindowTextW(::GetDlgItem(hDialog, kTaskDurationId), u"45");
        ::SendMessageW(::GetDlgItem(hDialog, IDOK), BM_CLICK, 0, 0);
    }));
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(u"Internet Stream", strShownName);
    EXPECT_EQ(u"Record Stream", task.GetProperty(kTaskType));
    EXPECT_EQ(u"http://127.0.0.1/radio", task.GetProperty(kRecordStreamUrl));
    EXPECT_EQ(u"Internet Stream", task.GetProperty(kRecordStreamName));
    // The field takes minutes and the task stores seconds: 45 * 60 = 2700.
    EXPECT_EQ(u"2700", task.GetProperty(kTaskDuration));
    EXPECT_EQ(u"Once", task.GetProperty(kTaskOccurrenceType));
    const double dStart = TextToDouble(task.GetProperty(kTaskStartTime));
    // Dates count in days, so 1 / 86400 is one second and the start may differ from the present by
    // two.
    EXPECT_NEAR(double(GetLocalTimeAsDate()), dStart, 1.0 / 86400.0 * 2) << "Now starts it at once";
}

TEST_F(SchedulerTaskDlgTest, ACommandLineTaskKeepsItsProgramAndReoccurs)
{
    CSchedulerTask task;
    task.SetProperty(kTaskType, kTaskTypeCommandLine);
    task.SetProperty(kCommandLineProgram, u"/usr/bin/backup");
    task.SetProperty(kCommandLineArguments, u"--all \"$(x)\"");
    CDateTime start;
    ASSERT_TRUE(start.SetParts(2024, 3, 5, 20, 0, 0));
    // The start time is kept as the text of a day number, the form that TextToDouble reads back in
    // the test above.
    task.SetProperty(kTaskStartTime, DoubleToText(start));
    CSchedulerTaskDlg dialog(task);
    ASSERT_TRUE(PostToUiThread([&] {
        const HWND hDialog = dialog.GetSafeHwnd();
        ::SendMessageW(::GetDlgItem(hDialog, kTaskReoccurId), BM_SETCHECK, BST_CHECKED, 0);
        ::SendMessageW(::GetDlgItem(hDialog, kTaskOnceId), BM_SETCHECK, BST_UNCHECKED, 0);
        ::SendMessageW(::GetDlgItem(hDialog, kTaskFirstDayId + 2), BM_SETCHECK, BST_CHECKED, 0);
        ::SendMessageW(::GetDlgItem(hDialog, IDOK), BM_CLICK, 0, 0);
    }));
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(u"Command Line", task.GetProperty(kTaskType));
    EXPECT_EQ(u"/usr/bin/backup", task.GetProperty(kCommandLineProgram));
    EXPECT_EQ(u"--all \"$(x)\"", task.GetProperty(kCommandLineArguments));
    // The test never sets a description, so this text is a default.
    EXPECT_EQ(u"Command Line", task.GetProperty(kCommandLineDescription));
    EXPECT_EQ(u"Reoccur", task.GetProperty(kTaskOccurrenceType));
    // The box at kTaskFirstDayId + 2 stands for bit 2 of the day mask, and 1 << 2 is 4.
    EXPECT_EQ(u"4", task.GetProperty(kTaskReoccurDays));
    EXPECT_EQ(u"60", task.GetProperty(kTaskDuration)) << "a task without duration";
}
