// The C interface other programs link, against an automation server in the test: the root,
// members by name with values of each type, objects as results, and errors.

#include <string>

#include "automation/capi/HalvoraAutomation.h"
#include "automation/client/AutomationPaths.h"
#include "automation/objects/ZNAutomation.h"
#include "automation/server/AutomationServer.h"
#include "support/HalvoraTest.h"

namespace {

class HalvoraAutomationThreadTest : public CHalvoraTest {};

TEST_F(HalvoraAutomationThreadTest, TheCInterfaceCallsMembersByNameAndHandsOutObjects)
{
    // One client: its calls run one after another on its connection's thread.
    CAutomationServer server([] { return CComPtr<IDispatch>::Adopt(new CZNAutomation(false, false)); },
                             [](std::function<void()> fnTask) {
                                 fnTask();
                                 return true;
                             });
    ASSERT_TRUE(server.Start(GetAutomationSocketPath()));

    HalvoraAutomation* pConnection = halvora_connect(0);
    ASSERT_TRUE(pConnection);
    const HalvoraObject nRoot = halvora_root(pConnection);
    ASSERT_NE(0u, nRoot);

    HalvoraValue value = {};
    EXPECT_EQ(0, halvora_invoke(pConnection, nRoot, "IVersion", HALVORA_CALL, nullptr, 0, &value));
    EXPECT_EQ(HALVORA_INT, value.type);
    EXPECT_EQ(2, value.integer);
    HalvoraValue nine = {};
    nine.type = HALVORA_INT;
    nine.integer = 9;
    EXPECT_EQ(0, halvora_invoke(pConnection, nRoot, "ivERSION", HALVORA_PUT, &nine, 1, nullptr));
    EXPECT_EQ(0, halvora_invoke(pConnection, nRoot, "IVersion", HALVORA_CALL, nullptr, 0, &value));
    EXPECT_EQ(9, value.integer);

    HalvoraValue version = {};
    EXPECT_EQ(0, halvora_invoke(pConnection, nRoot, "GetVersion", HALVORA_CALL, nullptr, 0, &version));
    ASSERT_EQ(HALVORA_OBJECT, version.type);
    HalvoraValue text = {};
    EXPECT_EQ(0, halvora_invoke(pConnection, version.object, "Version", HALVORA_CALL, nullptr, 0, &text));
    ASSERT_EQ(HALVORA_TEXT, text.type);
    EXPECT_FALSE(std::string(text.text).empty());
    halvora_value_clear(&text);
    EXPECT_EQ(nullptr, text.text);

    // An object the caller let go, and a member that does not exist, are errors.
    halvora_release(pConnection, version.object);
    EXPECT_NE(0, halvora_invoke(pConnection, version.object, "Version", HALVORA_CALL, nullptr, 0, &text));
    EXPECT_LT(halvora_invoke(pConnection, nRoot, "NoSuchMember", HALVORA_CALL, nullptr, 0, &text), 0);

    halvora_release(pConnection, nRoot);
    halvora_disconnect(pConnection);
    server.Stop();
}

} // namespace
