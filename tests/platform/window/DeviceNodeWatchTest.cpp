// The watch of a folder's device nodes that tells the hidraw reader when to look again: a node
// of the prefix that comes, is made readable or goes is told at once; other names are not.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/window/HidRawDevices.h"
#include "support/HalvoraTest.h"

namespace fs = std::filesystem;

namespace {

class DeviceNodeWatchTest : public CHalvoraTest {};

// Whether the watch was woken within a second and its events tell a change.
bool WokenWithChange(CDeviceNodeWatch& watch)
{
    pollfd ready{watch.GetFd(), POLLIN, 0};
    return poll(&ready, 1, 1000) == 1 && watch.TakeChanges();
}

TEST_F(DeviceNodeWatchTest, TellsTheNodesOfItsPrefixAsTheyComeChangeAndGo)
{
    const fs::path folder = HomePath() / "dev";
    fs::create_directory(folder);
    CDeviceNodeWatch watch(folder.string(), "hidraw");
    ASSERT_TRUE(watch.IsWatching());
    EXPECT_FALSE(watch.TakeChanges());

    const fs::path node = folder / "hidraw3";
    struct SCase {
        const char* pszStep;
        std::function<void()> fnStep;
        bool bTold;
    };
    const SCase aCases[] = {
        {"another device's node comes", [&] { std::ofstream(folder / "tty7").put('x'); }, false},
        {"a node comes", [&] { std::ofstream(node).put('x'); }, true},
        {"its access changes", [&] { chmod(node.c_str(), 0660); }, true},
        {"another node goes", [&] { fs::remove(folder / "tty7"); }, false},
        {"the node goes", [&] { fs::remove(node); }, true},
        {"a node is moved in",
         [&] {
             std::ofstream(folder / ".new").put('x');
             (void)watch.TakeChanges();
             fs::rename(folder / ".new", folder / "hidraw0");
         },
         true},
    };
    for (const SCase& c : aCases) {
        c.fnStep();
        EXPECT_EQ(WokenWithChange(watch), c.bTold) << c.pszStep;
    }
}

TEST_F(DeviceNodeWatchTest, AFolderThatCannotBeWatchedIsSaid)
{
    CDeviceNodeWatch watch((HomePath() / "none").string(), "hidraw");
    EXPECT_FALSE(watch.IsWatching());
    EXPECT_EQ(watch.GetFd(), -1);
}

} // namespace
