/*
 * Checks the file chooser presenter where no dialog can be shown, and the parsing of the list an
 * open dialog returns. The first test posts a message to its own window and then asks for each
 * kind of chooser. If a chooser ran a modal loop, the message would reach the window procedure and
 * set a flag, so a clear flag shows that the calls returned at once. The second test feeds
 * FileDialogPathsOf lists separated by NUL characters.
 */
#include <string>
#include <vector>

#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBoxPresenter.h"
#include "ToolsTestSupport.h"

namespace {

constexpr const char16_t* kFileChooserPresenterClass = u"Halvora File Chooser Presenter Test";

// The window procedure is a free function without access to the fixture, so the flag is shared
// through this function.
bool& FileChooserPresenterLoopRan()
{
    static bool s_bRan = false;
    return s_bRan;
}

LRESULT FileChooserPresenterProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_APP)
        FileChooserPresenterLoopRan() = true;
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

class FileChooserPresenterTest : public CToolsTest {};

TEST_F(FileChooserPresenterTest, HeadlessEveryChooserIsCancelledWithoutAModalLoop)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = FileChooserPresenterProc;
    wc.lpszClassName = kFileChooserPresenterClass;
    RegisterClassW(&wc);
    const HWND hWnd = CreateWindowExW(0, kFileChooserPresenterClass, u"shown", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                      320, 240, nullptr, nullptr, nullptr, nullptr);
    // The flag is static and outlives a test, so it is cleared before the message is posted.
    FileChooserPresenterLoopRan() = false;
    // A modal loop would dispatch it.
    PostMessageW(hWnd, WM_APP, 0, 0);
    for (EFileDialogMode eMode :
         {EFileDialogMode::Open, EFileDialogMode::OpenMultiple, EFileDialogMode::Save, EFileDialogMode::Folder}) {
        SFileDialogRequest request;
        request.m_eMode = eMode;
        request.m_hOwner = hWnd;
        SFileDialogAnswer answer;
        EXPECT_FALSE(PresentFileDialog(request, answer));
        EXPECT_FALSE(answer.m_bChosen);
    }
    // Through the module (the presenter installed, no responder): cancelled.
    EXPECT_TRUE(BrowseForFolder(hWnd, u"Title", u"/").IsEmpty());
    EXPECT_TRUE(RunFileDialog(EFileDialogMode::Open, u"/", u"All (*.*)|*.*||", u"").IsEmpty());
    EXPECT_FALSE(FileChooserPresenterLoopRan());
    // The window goes first, because a class cannot be unregistered while a window of it exists.
    DestroyWindow(hWnd);
    UnregisterClassW(kFileChooserPresenterClass, nullptr);
}

TEST_F(FileChooserPresenterTest, AnOpenDialogsAnswerBecomesPaths)
{
    struct SCase {
        std::u16string strFiles;
        std::vector<std::u16string> astrPaths;
    };
    // The lengths are given because the strings hold NULs that would otherwise end them early. One
    // entry is a full path. With more, the first is the folder and the rest are names, and the
    // folder "/" must give "/a", not "//a".
    const SCase kCases[] = {
        {std::u16string(u"/music/a.mp3\0", 13), {u"/music/a.mp3"}},
        {std::u16string(u"/music\0a.mp3\0b.mp3\0\0", 20), {u"/music/a.mp3", u"/music/b.mp3"}},
        {std::u16string(u"/\0a\0b\0\0", 7), {u"/a", u"/b"}},
        {std::u16string(u"\0", 1), {}},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(FileDialogPathsOf(c.strFiles.c_str()), c.astrPaths);
}

} // namespace
