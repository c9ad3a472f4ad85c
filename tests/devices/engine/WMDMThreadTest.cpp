// The enumeration thread on the settable clock with a stand-in helper (a script that records its
// runs and answers a prepared result): a burst of requests makes one pass, a failed or missing
// helper keeps the list, an empty result empties it, a stop ends a running helper, and the
// device map connects what a pass found, named and looked up in the device table.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "devices/engine/HHDeviceMap.h"
#include "devices/engine/WMDMThread.h"
#include "support/HalvoraTest.h"
#include "system/files/TextFile.h"
#include "system/folders/Folders.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/window/MessagePump.h"
#include "system/xml/XmlPropertyHolder.h"

namespace fs = std::filesystem;

namespace {

// Tests the device enumeration thread and the device map with a shell script as the helper
// program. A request makes the thread wait on the test clock, write an input file, run the helper
// and read its result file; a notice then comes back through the message pump. Tests therefore
// have to move the clock and pump messages while they wait, which AdvanceUntil does. The files
// "runs", "seen-input.xml" and "result.xml" in the home folder are how the script and a test talk
// to each other.
CWString DeviceBag(const char16_t* pszUID, const char16_t* pszName)
{
    CXmlPropertyHolder device;
    device.SetString(u"DeviceUID", pszUID);
    device.SetString(u"WMDMName", pszName);
    device.SetString(u"DeviceName", pszName);
    device.SetInt(u"DeviceType", 2);
    return device.ToXml();
}

class WMDMThreadTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        (void)CThreadNotificationWindow::EnsureCreated();
        // Gives each test a helper that answers at once. A test that needs a slower one writes the
        // script again.
        WriteWorker(0);
    }
    void TearDown() override
    {
        // The program path is static and would otherwise carry over into the next test.
        CWMDMThread::SetWorkerProgram(CWString());
        CHalvoraTest::TearDown();
    }
    fs::path Worker() const { return HomePath() / "fake-worker"; }
    fs::path Runs() const { return HomePath() / "runs"; }
    fs::path Seen() const { return HomePath() / "seen-input.xml"; }
    fs::path Result() const { return HomePath() / "result.xml"; }
    // The stand-in: records the run and its input, waits when asked, answers the result.
    void WriteWorker(int nSleepSeconds) const
    {
        // The first argument is logged as one line per run, the second is the input file and the
        // third is where the answer goes. The input is copied because the thread deletes its own
        // files after the pass. The run is logged before any sleep, so a test can tell that the
        // helper is busy. The final copy sets the exit status, so a missing result.xml makes the
        // helper fail.
        std::ofstream(Worker()) << "#!/bin/sh\n"
                                << "echo \"$1\" >> '" << Runs().string() << "'\n"
                                << "cp \"$2\" '" << Seen().string() << "'\n"
                                << (nSleepSeconds > 0 ? "sleep " + std::to_string(nSleepSeconds) + "\n" : "") << "cp '"
                                << Result().string() << "' \"$3\"\n";
        // A newly written file is not executable, and the helper could not be started without
        // this.
        fs::permissions(Worker(), fs::perms::owner_all);
        CWMDMThread::SetWorkerProgram(CWString::FromUtf8(Worker().string()));
    }
    void WriteResult(const CWStringArray& astrDevices) const
    {
        CXmlPropertyHolder result;
        result.SetString(u"Devices", astrDevices.SaveToText());
        // Saved in the ANSI form, so an accented letter is a single byte and the thread must not
        // read the result as UTF-8.
        ASSERT_TRUE(SaveTextFile(result.ToXml(), CWString::FromUtf8(Result().string()), eTextFileAnsi));
    }
    int RunCount() const
    {
        // Before the first run the file does not exist; reading it then yields no lines and the
        // count is 0.
        std::ifstream in(Runs());
        int nRuns = 0;
        for (std::string strLine; std::getline(in, strLine);)
            ++nRuns;
        return nRuns;
    }
    template <typename TCondition>
    static bool WaitUntilPumping(TCondition condition)
    {
        // Gives up after 2000 rounds of 5 ms, which is at least 10 seconds of real time, so a
        // notice that never comes fails the test instead of hanging it.
        for (int i = 0; i < 2000 && !condition(); ++i) {
            PumpWindowMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return condition();
    }
    // The clock moves on in steps while the thread's waits catch up with it.
    template <typename TCondition>
    bool AdvanceUntil(TCondition condition)
    {
        // Each round moves the test clock by 20 ms and real time by about 5 ms, so a full wait
        // covers up to 40 seconds of test time. Small steps let the thread notice each change.
        return WaitUntilPumping([&] {
            Clock().Advance(20);
            return condition();
        });
    }
    static bool TempHasPassFiles()
    {
        std::error_code error;
        // With the error code, a temp folder that cannot be read counts as empty instead of
        // throwing.
        for (const auto& entry : fs::directory_iterator(GetTempFolder().ToUtf8(), error)) {
            if (entry.path().filename().string().starts_with("Devices ("))
                return true;
        }
        return false;
    }
};

TEST_F(WMDMThreadTest, ABurstOfRequestsMakesOnePassAfterTheQuietTime)
{
    CWStringArray astrDevices;
    astrDevices.Add(DeviceBag(u"U1", u"Player A"));
    astrDevices.Add(u"no bag");
    astrDevices.Add(DeviceBag(u"U2", u"Player \u00e9"));
    WriteResult(astrDevices);
    int nDone = 0;
    CWMDMThread thread([&] { ++nDone; });
    // The requests fall at 0, 1000 and 2000 ms and the loop ends at 3000. The next step leads to
    // 4400 ms, which is 2.4 s after the last request but 4.4 s after the first, so the check there
    // shows that each request starts the quiet time again.
    for (int i = 0; i < 3; ++i) {
        (void)thread.RequestEnumeration(CWStringArray());
        Clock().Advance(1000);
    }
    Clock().Advance(1400);
    PumpWindowMessages();
    EXPECT_EQ(0, RunCount()) << "2.4 s after the last request";
    ASSERT_TRUE(AdvanceUntil([&] { return nDone > 0; }));
    EXPECT_EQ(1, RunCount()) << "one pass for the three requests";
    EXPECT_EQ(1, nDone);
    // Reads the script's copy, since the thread's own input file is gone by now.
    const CXmlPropertyHolder request(LoadTextFromFileOrUrl(CWString::FromUtf8(Seen().string())));
    // The list passed in was empty, yet the helper is still given a text for it.
    EXPECT_EQ(CWString(u"(1:1)(1:0)"), request.Get(u"IgnoredDevices"));
    std::vector<CHHDeviceDescription> aDevices;
    (void)thread.GetDevices(aDevices);
    ASSERT_EQ(2u, aDevices.size()) << "the text that is no bag is left out";
    EXPECT_EQ(CWString(u"Player A"), aDevices[0].GetWMDMName());
    EXPECT_EQ(CWString(u"Player \u00e9"), aDevices[1].GetWMDMName()) << "the result is Windows-1252";
    EXPECT_FALSE(TempHasPassFiles()) << "both files are gone";

    // An empty list empties; a helper that fails keeps what there is.
    WriteResult(CWStringArray());
    (void)thread.RequestEnumeration(CWStringArray());
    // The counter runs on through the test, so the limit rises by one for each further pass.
    ASSERT_TRUE(AdvanceUntil([&] { return nDone > 1; }));
    (void)thread.GetDevices(aDevices);
    EXPECT_TRUE(aDevices.empty());
    WriteResult(astrDevices);
    // Changed while the thread is alive, so the path has to be looked up again for the next pass.
    CWMDMThread::SetWorkerProgram(CWString::FromUtf8((HomePath() / "missing-worker").string()));
    (void)thread.RequestEnumeration(CWStringArray());
    ASSERT_TRUE(AdvanceUntil([&] { return nDone > 2; })) << "a failed pass still tells the map";
    (void)thread.GetDevices(aDevices);
    EXPECT_TRUE(aDevices.empty()) << "the list of the last pass that worked";
}

TEST_F(WMDMThreadTest, ARequestDuringAPassGivesASecondPassAndOneNotice)
{
    WriteResult(CWStringArray());
    // The stand-in holds its pass until the test opens the gate.
    const fs::path gate = HomePath() / "gate";
    // Overwriting the file keeps its permissions and its path, so what SetUp arranged still holds.
    // The script polls the gate in real time and is not tied to the test clock.
    std::ofstream(Worker()) << "#!/bin/sh\n"
                            << "echo \"$1\" >> '" << Runs().string() << "'\n"
                            << "while [ ! -f '" << gate.string() << "' ]; do sleep 0.05; done\n"
                            << "cp '" << Result().string() << "' \"$3\"\n";
    int nDone = 0;
    CWMDMThread thread([&] { ++nDone; });
    (void)thread.RequestEnumeration(CWStringArray());
    // One logged run means that the helper is now waiting at the gate, so the next request is sure
    // to arrive during the pass.
    ASSERT_TRUE(AdvanceUntil([&] { return RunCount() == 1; }));
    (void)thread.RequestEnumeration(CWStringArray());
    // The gate stays open, so the second pass does not stop at it.
    std::ofstream(gate) << "open";
    ASSERT_TRUE(AdvanceUntil([&] { return nDone > 0; }));
    EXPECT_EQ(2, RunCount()) << "the request made during the pass had its own";
    // Ten more seconds of test time give a surplus notice the chance to arrive before the count is
    // checked.
    Clock().Advance(10000);
    PumpWindowMessages();
    EXPECT_EQ(1, nDone) << "one notice, after the second pass";
}

TEST_F(WMDMThreadTest, AStopEndsARunningHelperAndTellsNothing)
{
    WriteResult(CWStringArray());
    // The sleep is 30 real seconds, well above the 10 allowed below, so a quick return can only
    // mean that the helper did not run to its end.
    WriteWorker(30);
    int nDone = 0;
    auto spThread = std::make_unique<CWMDMThread>([&] { ++nDone; });
    (void)spThread->RequestEnumeration(CWStringArray());
    ASSERT_TRUE(AdvanceUntil([&] { return RunCount() == 1; }));
    // Measured on the real clock because the script's sleep does not follow the test clock.
    const auto start = std::chrono::steady_clock::now();
    spThread.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "the helper was ended";
    // Delivers anything still queued, so a notice posted just before the stop would be counted.
    PumpWindowMessages();
    EXPECT_EQ(0, nDone);
    EXPECT_FALSE(TempHasPassFiles());
}

TEST_F(WMDMThreadTest, TheMapConnectsAFoundDeviceWithItsNameAndTableEntry)
{
    ASSERT_TRUE(OpenPreferencesKey());
    CWStringArray astrDevices;
    astrDevices.Add(DeviceBag(u"U7", u"Acme Pocket"));
    WriteResult(astrDevices);
    {
        CHHDeviceMap map;
        map.Init();
        // Must come before the enumeration, because the ignored names are part of the input the
        // helper is given.
        map.IgnoreDevice(u"Old Player");
        map.ReenumerateDevices();
        // The manager appears once the pass's notice has been handled, which happens inside the
        // pumping wait.
        ASSERT_TRUE(AdvanceUntil([&] { return map.FindManager(u"U7") != nullptr; }));
        CHHManager* pDevice = map.FindManager(u"U7");
        EXPECT_TRUE(pDevice->IsConnected());
        EXPECT_EQ(CWString(u"Acme Pocket"), pDevice->GetDisplayableName(false));
        const CXmlPropertyHolder request(LoadTextFromFileOrUrl(CWString::FromUtf8(Seen().string())));
        CWStringArray astrIgnored;
        // Read back as a list, so the check does not depend on how the names are written in the
        // text.
        ASSERT_TRUE(astrIgnored.LoadFromText(request.Get(u"IgnoredDevices")));
        ASSERT_EQ(1, astrIgnored.GetCount());
        EXPECT_EQ(CWString(u"Old Player"), astrIgnored[0]);
    }
    ClosePreferencesKey();
}

TEST_F(WMDMThreadTest, UnsupportedDevicesAndPlainCamerasAreRemovedAndIgnored)
{
    ASSERT_TRUE(OpenPreferencesKey());
    const fs::path camera = HomePath() / "camera";
    // The folder name is in lower case, and the device must still be recognised as a camera.
    fs::create_directories(camera / "dcim");
    // Starts from the common bag and replaces its device type. A plain folder serves as the
    // camera's drive, with its path given as the drive letter.
    CXmlPropertyHolder snapshots(DeviceBag(u"U3", u"Snap Cam"));
    snapshots.SetInt(u"DeviceType", 0);
    snapshots.SetInt(u"IsDrive", 1);
    snapshots.SetString(u"DriveLetter", CWString::FromUtf8(camera.string()));
    CWStringArray astrDevices;
    astrDevices.Add(DeviceBag(u"U1", u"Acme Pocket"));
    astrDevices.Add(DeviceBag(u"U2", u"Broken Player"));
    astrDevices.Add(snapshots.ToXml());
    WriteResult(astrDevices);
    {
        CHHDeviceMap map;
        map.Init();
        // The user chose to have the player ignored (under the setting's older name).
        CSettingsKey key;
        // The setting belongs to one device and is stored under its UID. It is written after Init
        // but before the enumeration, so the map has to read it when the device turns up.
        ASSERT_TRUE(key.Open(CWString(kHHDevicesKey) + u"\\U2", kSettingsCreate));
        ASSERT_TRUE(key.WriteInt(u"Forced Setting - Ignore Device", 1));
        // Closed by hand because the object lives until the end of the block, past the point where
        // the map uses the setting.
        key.Close();
        map.ReenumerateDevices();
        // Waits for the first device only. The checks on the other two rely on the map handling
        // the whole list of a pass before the condition is tested again.
        ASSERT_TRUE(AdvanceUntil([&] { return map.FindManager(u"U1") != nullptr; }));
        EXPECT_TRUE(map.FindManager(u"U1")->IsConnected());
        EXPECT_EQ(nullptr, map.FindManager(u"U2"));
        EXPECT_EQ(nullptr, map.FindManager(u"U3")) << "a camera without MEDIA or MUSIC folders";
        // Devices are ignored by name and not by UID, which is why the names are looked for here.
        EXPECT_TRUE(map.GetIgnoredDevices().ContainsNoCase(u"Broken Player"));
        EXPECT_TRUE(map.GetIgnoredDevices().ContainsNoCase(u"Snap Cam"));
        EXPECT_FALSE(map.GetIgnoredDevices().ContainsNoCase(u"Acme Pocket"));
    }
    ClosePreferencesKey();
}

// The vendor is left out when the product already contains it, whatever the case: "ACME" and "Acme
// Pocket" give "Acme Pocket". Otherwise the two are joined and repeated spaces shrink to one, so
// "Player  2" becomes "Acme Player 2". Without a product the result is empty, as a vendor alone
// makes no name.
TEST(FormDriveNameTest, TheProductAloneWhenItNamesTheVendor)
{
    EXPECT_EQ(CWString(u"Acme Pocket"), FormDriveName(u"ACME", u"Acme Pocket"));
    EXPECT_EQ(CWString(u"Acme Player 2"), FormDriveName(u"Acme", u"Player  2"));
    EXPECT_EQ(CWString(), FormDriveName(u"Acme", u""));
}

} // namespace
