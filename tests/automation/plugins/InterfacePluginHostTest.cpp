// The interface plug-in host's lists and states from registration entries: the machine-wide
// entry stands in for a user entry of another version, the filters (switched on, always
// active, other makers') and switching other makers' plug-ins off.

#include "automation/plugins/InterfacePluginHost.h"

#include <vector>

#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "system/settings/PluginKeys.h"
#include "system/settings/SettingsKey.h"

namespace {

// Writes registration entries directly into the user's and the machine's part of the settings and
// asks a host object for lists and states. Register leaves out a mode or active state given as
// negative, which lets a test show what a missing value counts as, and List copies the host's
// names into a vector that can be compared whole. The tests write their entries before they make
// the host. The container test needs a window, so it attaches the UI thread itself.
class InterfacePluginHostTest : public CHalvoraTest {
protected:
    void TearDown() override
    {
        CloseSettingsRegistry();
        CHalvoraTest::TearDown();
    }
    struct SEntry {
        const char16_t* pszName;
        int nVersion;
        int nMode;   // -1: not written
        int nActive; // -1: not written
        const char16_t* pszCompany;
    };
    static void Register(HKEY hive, const SEntry& entry)
    {
        // The two hives keep their plug-ins under different root keys; below them the path is the
        // same.
        const CWString strPath = CWString(hive == HKEY_LOCAL_MACHINE ? kMachinePluginsKeyName : kPluginsKeyName) +
                                 u"\\Interface\\" + entry.pszName;
        auto spKey = OpenRegistrySettingsKey(hive, strPath, kSettingsCreate);
        ASSERT_NE(nullptr, spKey);
        spKey->WriteInt(u"IVersion", entry.nVersion);
        if (entry.nMode >= 0)
            spKey->WriteInt(u"PluginMode", entry.nMode);
        if (entry.nActive >= 0)
            spKey->WriteInt(u"Active", entry.nActive);
        spKey->WriteString(u"Company", entry.pszCompany);
    }
    // The names come in the host's own order, and the comparisons depend on it.
    static std::vector<CWString> List(const CInterfacePluginHost& host, bool bActive, bool bAlways, bool bForeign)
    {
        CWStringArray aNames;
        EXPECT_EQ(1, host.GetPluginList(aNames, bActive, bAlways, bForeign));
        std::vector<CWString> aList;
        for (int i = 0; i < aNames.GetCount(); ++i)
            aList.push_back(aNames[i]);
        return aList;
    }
};

TEST_F(InterfacePluginHostTest, ListsFilterByStateModeAndMaker)
{
    // No active state is written, and Clock still appears among the switched-on plug-ins: a
    // missing value counts as on.
    Register(HKEY_CURRENT_USER, {u"Clock", 1, 1, -1, u"VANTREL Labs"});
    // Switched off and of mode 2, Lyrics fails both the active and the always-active filter and
    // shows up in the unfiltered list alone.
    Register(HKEY_CURRENT_USER, {u"Lyrics", 1, 2, 0, u""});
    Register(HKEY_CURRENT_USER, {u"Sleep", 1, 1, 1, u"Other Maker"});
    // Version 3 is not the host's, and no machine-wide entry stands in, so Old is missing even
    // from the unfiltered list.
    Register(HKEY_CURRENT_USER, {u"Old", 3, 1, 1, u""});
    // The user's entry is of another version: the machine-wide one, of version 1, counts.
    Register(HKEY_CURRENT_USER, {u"Shared", 2, -1, 1, u""});
    Register(HKEY_LOCAL_MACHINE, {u"Shared", 1, 1, -1, u""});

    CInterfacePluginHost host;
    struct SCase {
        bool bActive, bAlways, bForeign;
        std::vector<CWString> aExpected;
    };
    // A flag that is set narrows the list. With bActive and bForeign, Lyrics drops out as switched
    // off and Clock for its company, which leaves Sleep and Shared; an empty company, as in
    // Shared, counts as another maker's. The machine-wide entry is listed last.
    const SCase kCases[] = {
        {false, false, false, {u"Clock", u"Lyrics", u"Sleep", u"Shared"}},
        {true, false, false, {u"Clock", u"Sleep", u"Shared"}},
        {true, true, false, {u"Clock", u"Sleep", u"Shared"}},
        {false, true, false, {u"Clock", u"Sleep", u"Shared"}},
        {true, false, true, {u"Sleep", u"Shared"}},
    };
    for (const SCase& test : kCases)
        EXPECT_EQ(test.aExpected, List(host, test.bActive, test.bAlways, test.bForeign))
            << test.bActive << test.bAlways << test.bForeign;

    SInterfacePluginState state;
    ASSERT_EQ(1, host.ReadPluginState(u"Shared", state));
    EXPECT_EQ(kPluginModeAlwaysActive, state.nMode) << "the mode comes from the machine-wide entry";
    // An empty name is refused with 0.
    EXPECT_EQ(0, host.ReadPluginState(CWString(), state));
}

TEST_F(InterfacePluginHostTest, SwitchingOffOtherMakersKeepsTheMakersOwnPluginsOn)
{
    Register(HKEY_CURRENT_USER, {u"Clock", 1, 1, 1, u"VANTREL Labs"});
    // Without a company name Lyrics counts as another maker's, so it is the one switched off.
    Register(HKEY_CURRENT_USER, {u"Lyrics", 1, 2, 1, u""});
    CInterfacePluginHost host;
    EXPECT_EQ(1, host.DeactivateForeignPlugins());
    EXPECT_EQ(1, host.IsPluginActive(u"Clock"));
    EXPECT_EQ(0, host.IsPluginActive(u"Lyrics"));
    // The call returns 1 when it switched a plug-in off; a repeat finds Lyrics already off and
    // returns 0.
    EXPECT_EQ(0, host.DeactivateForeignPlugins()) << "none is left to switch off";
    EXPECT_EQ(1, host.IsPluginActive(u"Unknown")) << "a plug-in without entry counts as switched on";
}

} // namespace

namespace {

// A plug-in's container is made hidden under its own class and name, and goes with its object.
TEST_F(InterfacePluginHostTest, TheContainerIsMadeHiddenUnderItsClassAndGoesWithItsObject)
{
    ASSERT_TRUE(AttachUiThread());
    // Declared outside the block so that the handle can still be tested after its object is gone.
    HWND hContainer = nullptr;
    {
        const CInterfacePluginContainerWnd container(nullptr);
        hContainer = container.GetHwnd();
        ASSERT_NE(nullptr, hContainer);
        char16_t szClass[128] = {};
        ASSERT_GT(GetClassNameW(hContainer, szClass, 128), 0);
        EXPECT_EQ(CWString(szClass), CWString(kPluginContainerClass));
        EXPECT_FALSE(IsWindowVisible(hContainer));
        EXPECT_NE(0, GetWindowLongPtrW(hContainer, GWL_STYLE) & WS_CLIPCHILDREN);
        // Without a control there is nothing to size.
        EXPECT_TRUE(SetWindowPos(hContainer, nullptr, 0, 0, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE));
    }
    // The handle was valid inside the block, so the object's destructor is what ended the window.
    EXPECT_FALSE(IsWindow(hContainer));
    DetachUiThread();
}

} // namespace
