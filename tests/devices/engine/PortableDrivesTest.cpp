// The "Portable Drives" plug-in (PortableDrives.so) on a folder: it lists the folder's files
// (hidden ones left out), takes an upload by its device path ("\" between components) and never
// writes or deletes outside the device's folder.

#include <filesystem>
#include <fstream>
#include <memory>

#include "core/PropertyObject.h"
#include "support/HalvoraTest.h"
#include "system/modules/IPortableDrive.h"
#include "system/modules/ModuleLoader.h"

namespace fs = std::filesystem;

namespace {

// Runs the folder-based drive plug-in on real files below the test's home folder. The fixture
// builds a "device" folder with a visible and a hidden part and puts one more file beside it, then
// hands the folder's path to the drive as property text. The test lists, uploads and deletes
// through a plain list of names, and checks both the drive's answers and what is left on disk.
class CNameList final : public IPortableDriveFiles {
public:
    int GetCount() const override { return static_cast<int>(m_aNames.size()); }
    std::u16string GetFilename(int nIndex) const override { return m_aNames[static_cast<size_t>(nIndex)]; }
    // Fields are neither kept nor returned, since these checks look at names alone.
    std::u16string GetField(int, const std::u16string&) const override { return {}; }
    int AddFile(const std::u16string& strFilename) override
    {
        m_aNames.push_back(strFilename);
        return GetCount() - 1;
    }
    void SetField(int, const std::u16string&, const std::u16string&) override {}
    void RemoveFile(int nIndex) override { m_aNames.erase(m_aNames.begin() + nIndex); }
    // The interface takes UTF-16, so a local path goes through UTF-8 on its way into the list.
    void Add(const fs::path& path) { m_aNames.emplace_back(CWString::FromUtf8(path.string()).View()); }

    std::vector<std::u16string> m_aNames;
};

class PortableDrivesTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        fs::create_directories(Device() / "Music");
        // The file in here has an ordinary name, so it can be left out of the listing only because
        // of its folder.
        fs::create_directories(Device() / ".hidden");
        std::ofstream(Device() / "Music" / "a.mp3") << "a";
        std::ofstream(Device() / ".hidden" / "b.mp3") << "b";
        // Lies next to the device folder, one level above its root, where the escaping paths below
        // lead.
        std::ofstream(HomePath() / "outside.mp3") << "o";
        auto fnCreate = reinterpret_cast<PortableDriveEntry>(
            CModuleLoader::GetEntryPoint("PortableDrives.so", kPortableDriveEntry));
        ASSERT_NE(nullptr, fnCreate);
        m_spDrive.reset(fnCreate(nullptr));
        CPropertyObject info;
        // Initialize takes its settings as the text form of a property object; DrivePath names the
        // folder that acts as the device's root.
        info.SetString(u"DrivePath", CWString::FromUtf8(Device().string()));
        CWString strInfo;
        info.SaveToText(strInfo);
        std::u16string strText(strInfo.View());
        ASSERT_EQ(0, m_spDrive->Initialize(strText));
    }
    fs::path Device() const { return HomePath() / "device"; }

    std::unique_ptr<IPortableDrive> m_spDrive;
};

TEST_F(PortableDrivesTest, ListsUploadsByDevicePathAndStaysInsideTheFolder)
{
    CNameList listed;
    ASSERT_EQ(0, m_spDrive->StoreFileInfoForRetrieval(std::u16string(), &listed, nullptr));
    ASSERT_EQ(1u, listed.m_aNames.size()) << "hidden folders are not the device's media";

    CNameList source;
    source.Add(HomePath() / "outside.mp3");
    // The "New" folder does not exist yet, so the upload has to create it. The source may lie
    // outside the device, as it is only read.
    EXPECT_EQ(0, m_spDrive->ProcessCommand(u"\\Music\\New\\c.mp3", kPortableDriveUploadFile,
                                           reinterpret_cast<intptr_t>(&source), 0, 0));
    EXPECT_TRUE(fs::exists(Device() / "Music" / "New" / "c.mp3"));
    // From the device's root, ".." leads to the home folder, so this would create escaped.mp3
    // there. The return value and the disk are both checked.
    EXPECT_NE(0, m_spDrive->ProcessCommand(u"\\..\\escaped.mp3", kPortableDriveUploadFile,
                                           reinterpret_cast<intptr_t>(&source), 0, 0));
    EXPECT_FALSE(fs::exists(HomePath() / "escaped.mp3"));

    CNameList doomed;
    doomed.Add(Device() / "Music" / "a.mp3");
    doomed.Add(HomePath() / "outside.mp3");
    // Its text begins with the device's folder, but the two ".." climb from Music past the root to
    // outside.mp3. Comparing path prefixes without resolving the dots would take it for a file on
    // the device.
    doomed.Add(Device() / "Music" / ".." / ".." / "outside.mp3");
    std::u16string strError;
    int nError = 0;
    // Delete takes full local paths here, unlike the upload's device path, and returns 0 although
    // two of the three files are refused.
    EXPECT_EQ(0, m_spDrive->ProcessCommand(std::u16string(), kPortableDriveDelete, reinterpret_cast<intptr_t>(&doomed),
                                           reinterpret_cast<intptr_t>(&strError), reinterpret_cast<intptr_t>(&nError)));
    EXPECT_FALSE(fs::exists(Device() / "Music" / "a.mp3"));
    EXPECT_TRUE(fs::exists(HomePath() / "outside.mp3")) << "a file outside the device is never deleted";
    EXPECT_EQ(1u, doomed.m_aNames.size()) << "only the deleted file stays in the list";
    // Two files were refused but the value is 1, so it tells that something failed and not how
    // many files did.
    EXPECT_EQ(1, nError);
}

} // namespace
