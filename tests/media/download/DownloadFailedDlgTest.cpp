// "Download Failed": the item, its artist and the error code, the labels of empty values
// hidden, and one OK button in the middle.

#include "media/download/DownloadFailedDlg.h"

#include <gtest/gtest.h>

#include "platform/window/Window.h"
#include "support/HalvoraTest.h"

namespace {

class DownloadFailedDlgTest : public CHalvoraTest {
protected:
    static bool IsShown(const CDialog& dialog, int nId)
    {
        // Reads the control's own WS_VISIBLE bit. IsWindowVisible would also need every parent to
        // be visible, so the answer would depend on whether the dialog itself is on the screen.
        return (::GetWindowLongW(dialog.GetDlgItem(nId)->GetSafeHwnd(), GWL_STYLE) & WS_VISIBLE) != 0;
    }
    // The rectangle is in screen coordinates, so it must go through ScreenToClient before it is
    // compared with a client rectangle.
    static RECT Rect(const CDialog& dialog, int nId)
    {
        RECT rc{};
        dialog.GetDlgItem(nId)->GetWindowRect(&rc);
        return rc;
    }
};

TEST_F(DownloadFailedDlgTest, TheItemAndTheCodeShowWithOneCentredButton)
{
    // The empty artist is what hides label 1929 below, while the name given keeps 1928 shown.
    CDownloadFailedDlg dialog(-1200, u"Blue Song", CWString());
    ASSERT_TRUE(dialog.Create(kDownloadFailedDlgId));
    EXPECT_EQ(dialog.GetDlgItemText(1932).ToUtf8(), "Error Code: -1200");
    EXPECT_EQ(dialog.GetDlgItemText(1893).ToUtf8(), "Download Failed");
    EXPECT_EQ(dialog.GetDlgItemText(1894), CDownloadFailedDlg::GetMessageText());
    EXPECT_EQ(dialog.GetDlgItemText(1930).ToUtf8(), "Blue Song");
    EXPECT_EQ(dialog.GetDlgItemText(1928).ToUtf8(), "Name:");
    EXPECT_TRUE(IsShown(dialog, 1928));
    EXPECT_FALSE(IsShown(dialog, 1929)) << "no artist: no \"by:\"";
    EXPECT_FALSE(IsShown(dialog, IDCANCEL));
    EXPECT_EQ(dialog.GetDlgItemText(IDOK).ToUtf8(), "OK");
    RECT rcDialog{};
    ::GetClientRect(dialog.GetSafeHwnd(), &rcDialog);
    RECT rcOk = Rect(dialog, IDOK);
    dialog.ScreenToClient(&rcOk);
    // Both midpoints are in client coordinates by now; the tolerance of 4 leaves room for integer
    // halving and layout rounding.
    EXPECT_NEAR((rcOk.left + rcOk.right) / 2, (rcDialog.left + rcDialog.right) / 2, 4);
    dialog.DestroyWindow();

    // The mirror case: with no name but an artist, the two labels swap their visibility.
    CDownloadFailedDlg noName(5, CWString(), u"The Band");
    ASSERT_TRUE(noName.Create(kDownloadFailedDlgId));
    EXPECT_FALSE(IsShown(noName, 1928));
    EXPECT_TRUE(IsShown(noName, 1929));
    noName.DestroyWindow();
}

} // namespace
