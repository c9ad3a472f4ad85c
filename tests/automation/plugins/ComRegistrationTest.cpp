// Plug-in classes registered on demand, with the test's interface plug-in library: its own
// registration fills the class table and its entry; the same file reached through a symbolic
// link counts as registered, a file whose name differs in case does not; a second process waits
// on the class's lock; an activated class makes objects, and an unused library is unloaded.

#include "automation/plugins/ComRegistration.h"

#include <filesystem>

#include "platform/com/Dispatch.h"
#include "support/ChildProcess.h"
#include "support/HalvoraTest.h"
#include "system/settings/PluginKeys.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

// Takes one plug-in class through registration, locking and activation, using a private copy of
// the test library in the home folder. RegisterComDll fills the class table,
// EnsureComClassRegistered registers again where the wanted file is not the registered one and
// hands back the class lock, and CreateRegisteredInstance goes on to an object and gives the lock
// up. The id here has to equal the one the library registers for itself, since the lookups go by
// it. Objects have to be released before their library can be unloaded.
constexpr CLSID kTestPluginClsid = {0x4C1D7E20, 0x5A31, 0x4B8E, {0x9F, 0x02, 0x6E, 0x11, 0x3A, 0x7C, 0x52, 0x90}};

class ComRegistrationTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // A private copy lets the tests put a link and a second file beside it.
        m_plugin = HomePath() / "plug-ins" / "a.so";
        fs::create_directories(m_plugin.parent_path());
        fs::copy_file(HALVORA_TEST_INTERFACE_PLUGIN, m_plugin);
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    }
    void TearDown() override
    {
        // Libraries are let go while COM is still initialised, hence before CoUninitialize.
        FreeUnusedPluginLibraries();
        CoUninitialize();
        CloseSettingsRegistry();
        CHalvoraTest::TearDown();
    }
    static CWString Wide(const fs::path& path) { return CWString::FromUtf8(path.string()); }

    fs::path m_plugin;
};

TEST_F(ComRegistrationTest, TheLibrarysOwnRegistrationFillsTheClassTableAndItsEntry)
{
    EXPECT_EQ(0, RegisterComDll(u"plug-ins/a.so")) << "a relative path is refused";
    ASSERT_EQ(1, RegisterComDll(Wide(m_plugin)));
    EXPECT_EQ(Wide(m_plugin), GetRegisteredServerPath(false, kTestPluginClsid));
    // The first argument selects the table: this registration fills the one read with false and
    // leaves the other without a path.
    EXPECT_TRUE(GetRegisteredServerPath(true, kTestPluginClsid).IsEmpty());
    std::unique_ptr<CSettingsKey> spEntry = OpenPluginKey(u"Interface", u"Test Interface Plugin", 1);
    ASSERT_NE(nullptr, spEntry);
    EXPECT_EQ(Wide(m_plugin), spEntry->ReadString(u"Path"));
    // The text follows the fields of kTestPluginClsid: the first three numbers make the first
    // three groups, the bytes 9F 02 the fourth, and the remaining six bytes the last.
    EXPECT_EQ(CWString(u"{4C1D7E20-5A31-4B8E-9F02-6E113A7C5290}"), spEntry->ReadString(u"CLSID"));
    EXPECT_EQ(CWString(u"Vantrel Shared COM Control Lock {4C1D7E20-5A31-4B8E-9F02-6E113A7C5290}"),
              GetComClassLockName(kTestPluginClsid));
}

TEST_F(ComRegistrationTest, ALinkToTheRegisteredFileCountsButANameInAnotherCaseIsAnotherFile)
{
    const fs::path link = HomePath() / "plug-ins" / "link.so";
    fs::create_symlink(m_plugin, link);
    const fs::path upper = HomePath() / "plug-ins" / "A.so";
    // This needs a file system that tells a.so from A.so; otherwise the target would already exist
    // and the copy would fail.
    fs::copy_file(m_plugin, upper);
    ASSERT_EQ(1, RegisterComDll(Wide(m_plugin)));

    struct SCase {
        fs::path path;
        fs::path registeredAfter;
    };
    // The order matters, as the cases share one registration: the link leaves a.so in place, A.so
    // replaces it, and the last case changes it back.
    const SCase kCases[] = {{link, m_plugin}, {upper, upper}, {m_plugin, m_plugin}};
    for (const SCase& test : kCases) {
        // A new mutex object per case, so IsHeld() speaks for this call alone.
        CNamedMutex lock;
        EXPECT_EQ(1, EnsureComClassRegistered(false, lock, Wide(test.path), kTestPluginClsid)) << test.path;
        EXPECT_TRUE(lock.IsHeld()) << "the lock is handed to the caller";
        EXPECT_EQ(Wide(test.registeredAfter), GetRegisteredServerPath(false, kTestPluginClsid)) << test.path;
    }
    CNamedMutex lock;
    EXPECT_EQ(1, EnsureComClassRegistered(false, lock, CWString(), kTestPluginClsid));
    EXPECT_FALSE(lock.IsHeld()) << "an empty path takes no lock";
}

TEST_F(ComRegistrationTest, ASecondProcessWaitsOnTheClassLockUntilItIsReleased)
{
    CNamedMutex lock;
    ASSERT_EQ(1, EnsureComClassRegistered(false, lock, Wide(m_plugin), kTestPluginClsid));
    const CWString strName = GetComClassLockName(kTestPluginClsid);
    // The result becomes the child's exit code, so it is turned round: 0 means the lock was
    // obtained, 1 that it was not. The timeout of 0 makes it a single try.
    const auto fnTryLock = [&] {
        CNamedMutex other;
        return other.Acquire(strName, 0, nullptr) == 1 ? 0 : 1;
    };
    // The try is made in another process because one from the holder itself would not prove that
    // others are kept out.
    EXPECT_EQ(1, RunInChildProcess(fnTryLock)) << "the class is locked while the first holder creates";
    lock.Release();
    EXPECT_EQ(0, RunInChildProcess(fnTryLock));
}

TEST_F(ComRegistrationTest, AnActivatedClassMakesObjectsAndItsLibraryGoesWhenUnused)
{
    CNamedMutex lock;
    CComPtr<IDispatch> spPlugin;
    ASSERT_EQ(1, CreateRegisteredInstance(Wide(m_plugin), ComOut(spPlugin), kTestPluginClsid, IID_IDispatch, lock));
    ASSERT_TRUE(spPlugin);
    // Unlike EnsureComClassRegistered, creating an instance does not leave the lock with the
    // caller.
    EXPECT_FALSE(lock.IsHeld());
    DISPID nInit = 0;
    EXPECT_EQ(S_OK, GetDispatchId(spPlugin.Get(), CWString(u"init"), &nInit));
    EXPECT_EQ(1, GetLoadedPluginLibraryCount());
    FreeUnusedPluginLibraries();
    EXPECT_EQ(1, GetLoadedPluginLibraryCount()) << "a library with a living object stays";
    // Dropping the last reference unloads nothing by itself; the next call to
    // FreeUnusedPluginLibraries does, and the count falls from 1 to 0.
    spPlugin = nullptr;
    FreeUnusedPluginLibraries();
    EXPECT_EQ(0, GetLoadedPluginLibraryCount());
}

} // namespace
