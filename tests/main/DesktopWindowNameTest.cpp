// The main window as X tools see it: its WM_NAME decodes to "Halvora", so window lists and
// `xdotool search --name Halvora` find it.

#include "DesktopTest.h"

namespace {

class DesktopWindowNameTest : public CDesktopTest {};

TEST_F(DesktopWindowNameTest, TheMainWindowsNameReadsHalvoraToXTools)
{
    ASSERT_TRUE(StartOnDesktop());
    EXPECT_TRUE(Desktop().HasReadableName("Halvora")) << "no top-level window's WM_NAME decodes to the title";
}

} // namespace
