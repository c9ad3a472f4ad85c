// The MTP device plug-in (MTPDevices.so) over a fake device: it lists the device's files by
// their device paths, sends a file, deletes one, and a device that goes away mid-call gives an
// error at once and for every later call.

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/WString.h"
#include "support/HalvoraTest.h"
#include "system/modules/IMTPDevice.h"
#include "system/modules/IPortableDrive.h"
#include "system/modules/ModuleLoader.h"

namespace {

// Drives the MTP plug-in through its IPortableDrive interface while a fake IMTPDevice takes the
// place of the hardware. The fake keeps nothing itself: it answers from, and records into, a state
// struct owned by the fixture, so a test can still change the device's behaviour and read what
// reached it after the drive has been given the fake. File names go in and out through a list
// object that the drive fills or edits in place. A test starts with two objects, ids 11 and 12,
// and a drive that is already initialized.
struct SFakeDeviceState {
    std::vector<SMTPObject> aObjects;
    std::vector<uint32_t> anDeleted;
    std::u16string strSentPath;
    uint64_t nSentSize = 0;
    int nFailWith = 0; // returned by every call once set
    int nCalls = 0;
};

class CFakeMTPDevice final : public IMTPDevice {
public:
    explicit CFakeMTPDevice(SFakeDeviceState& state) : m_state(state) {}
    int ListFiles(std::vector<SMTPObject>& aFiles) override
    {
        ++m_state.nCalls;
        // The list is filled even when the call then reports a failure, so the drive has to go by
        // the returned code and not by whether files arrived.
        aFiles = m_state.aObjects;
        return m_state.nFailWith;
    }
    int SendFile(const std::string&, const std::u16string& strDevicePath, uint64_t nSize, uint32_t& nNewId) override
    {
        ++m_state.nCalls;
        m_state.strSentPath = strDevicePath;
        m_state.nSentSize = nSize;
        nNewId = 99;
        return m_state.nFailWith;
    }
    int DeleteObject(uint32_t nId) override
    {
        ++m_state.nCalls;
        // The id is recorded before the result is returned, so a failing delete would show up here
        // too.
        m_state.anDeleted.push_back(nId);
        return m_state.nFailWith;
    }
    int GetCapacity(int64_t& nTotal, int64_t& nFree) override
    {
        ++m_state.nCalls;
        nTotal = 8000;
        nFree = 3000;
        return m_state.nFailWith;
    }

private:
    // Only a reference is held, so the state has to outlive the fake and the drive that uses it.
    SFakeDeviceState& m_state;
};

class CFileList final : public IPortableDriveFiles {
public:
    int GetCount() const override { return static_cast<int>(m_aFiles.size()); }
    std::u16string GetFilename(int nIndex) const override { return m_aFiles[static_cast<size_t>(nIndex)].first; }
    // The field name is ignored: a file has one value slot, and a later SetField overwrites it
    // whatever field it names. Reading it as the size works as long as the size is the last field
    // the drive sets.
    std::u16string GetField(int nIndex, const std::u16string&) const override
    {
        return m_aFiles[static_cast<size_t>(nIndex)].second;
    }
    int AddFile(const std::u16string& strFilename) override
    {
        m_aFiles.emplace_back(strFilename, std::u16string());
        return GetCount() - 1;
    }
    void SetField(int nIndex, const std::u16string&, const std::u16string& strValue) override
    {
        m_aFiles[static_cast<size_t>(nIndex)].second = strValue;
    }
    // Later entries move down by one, so a caller that removes while walking forward must not
    // advance its index after a removal.
    void RemoveFile(int nIndex) override { m_aFiles.erase(m_aFiles.begin() + nIndex); }

    std::vector<std::pair<std::u16string, std::u16string>> m_aFiles; // name, size
};

class MTPDriveTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        m_state.aObjects = {{11, u"\\Music\\a.mp3", 1200}, {12, u"\\Music\\b.mp3", 3400}};
        using FEntry = IPortableDrive* (*)(IPortableDriveHost*, IMTPDevice*);
        // The cast accepts any signature, so FEntry has to be kept equal to the exported function
        // by hand.
        auto fnCreate = reinterpret_cast<FEntry>(
            CModuleLoader::GetEntryPoint(kMTPDevicesModule, kMTPDriveOverDeviceEntry));
        // A fatal failure here ends SetUp and skips the test body, so a null entry point is never
        // called.
        ASSERT_NE(nullptr, fnCreate) << "MTPDevices.so is not in the module folder";
        m_spDrive.reset(fnCreate(nullptr, new CFakeMTPDevice(m_state)));
        std::u16string strInfo = u"(1:0)";
        ASSERT_EQ(0, m_spDrive->Initialize(strInfo));
    }

    // Declared before the drive on purpose: members are destroyed in reverse order, so the state
    // is still there while the drive is torn down.
    SFakeDeviceState m_state;
    std::unique_ptr<IPortableDrive> m_spDrive;
};

TEST_F(MTPDriveTest, ListsSendsAndDeletesByDevicePath)
{
    CFileList listed;
    intptr_t nCount = 0;
    ASSERT_EQ(0, m_spDrive->StoreFileInfoForRetrieval(std::u16string(), &listed, &nCount));
    EXPECT_EQ(2, nCount);
    ASSERT_EQ(2u, listed.m_aFiles.size());
    EXPECT_EQ(u"\\Music\\a.mp3", listed.m_aFiles[0].first);
    EXPECT_EQ(u"3400", listed.m_aFiles[1].second) << "the file's size";

    const std::filesystem::path local = HomePath() / "song.mp3";
    // The temporary stream is closed at the end of this statement, so all 777 bytes are on disk
    // before the drive looks at the file.
    std::ofstream(local, std::ios::binary) << std::string(777, 'x');
    CFileList upload;
    upload.AddFile(std::u16string(CWString::FromUtf8(local.string()).View()));
    // The text is the target path on the device, while the list passed as an integer carries the
    // local source path.
    EXPECT_EQ(0, m_spDrive->ProcessCommand(u"\\Music\\New\\song.mp3", kPortableDriveUploadFile,
                                           reinterpret_cast<intptr_t>(&upload), 0, 0));
    EXPECT_EQ(u"\\Music\\New\\song.mp3", m_state.strSentPath);
    EXPECT_EQ(777u, m_state.nSentSize);

    CFileList doomed;
    doomed.AddFile(u"\\Music\\b.mp3");
    // The first path belongs to object 12. This one belongs to no object, so no id may reach the
    // fake for it.
    doomed.AddFile(u"\\Music\\unknown.mp3");
    std::u16string strError;
    int nError = 0;
    // The three integers carry pointers to the list, the error text and the error value. The call
    // itself returns 0 although one of the two files fails.
    EXPECT_EQ(0, m_spDrive->ProcessCommand(std::u16string(), kPortableDriveDelete, reinterpret_cast<intptr_t>(&doomed),
                                           reinterpret_cast<intptr_t>(&strError), reinterpret_cast<intptr_t>(&nError)));
    EXPECT_EQ(std::vector<uint32_t>{12}, m_state.anDeleted);
    ASSERT_EQ(1u, doomed.m_aFiles.size()) << "only the deleted file stays in the list";
    EXPECT_EQ(u"\\Music\\b.mp3", doomed.m_aFiles[0].first);
    EXPECT_EQ(1, nError) << "a file the device does not have is an error";
}

TEST_F(MTPDriveTest, ADeviceGoneMidCallGivesAnErrorAtOnceFromThenOn)
{
    // Set after SetUp, so the drive was initialized against a working device and the failure first
    // shows in the listing.
    m_state.nFailWith = ENODEV;
    CFileList listed;
    EXPECT_NE(0, m_spDrive->StoreFileInfoForRetrieval(std::u16string(), &listed, nullptr));
    std::u16string strError;
    ASSERT_EQ(0, m_spDrive->GetLastError(strError));
    EXPECT_EQ(u"The device was disconnected.", strError);
    // The count is taken after the failed listing. The fake would answer ENODEV again if asked, so
    // the error code alone could not show that the drive remembers the loss; an unchanged count
    // does.
    const int nCalls = m_state.nCalls;
    int64_t nTotal = 0;
    int64_t nFree = 0;
    int32_t nMemoryError = 0;
    EXPECT_NE(0, m_spDrive->GetMemoryInfo(std::u16string(), nTotal, nFree, nMemoryError));
    EXPECT_EQ(ENODEV, nMemoryError);
    EXPECT_EQ(nCalls, m_state.nCalls) << "a gone device is not asked again";
}

} // namespace
