// Image acquisition from a camera mounted as a drive: which removable drives count as cameras,
// the dated destination, the chunked copy that only reports a whole, flushed copy, and the
// acquisition that copies the camera's pictures into the library and never loses an original.

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "system/settings/Preferences.h"
#include "system/tools/Image.h"
#include "tools/acquire/AcquireDrives.h"
#include "tools/acquire/AcquireImagesHelper.h"
#include "tools/import/ImportTestSupport.h"

namespace {

namespace fs = std::filesystem;

// 5 April 2009, noon UTC.
constexpr int64_t kAprilFifth2009 = 1238932800LL * 1000000;

class AcquireImagesHelperTest : public CImportTest {
protected:
    void SetUp() override
    {
        CImportTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        Clock().SetUnixTimeMicroseconds(kAprilFifth2009);
        m_fnOldLister = InstallAcquireDriveLister([this] { return m_aDrives; });
    }
    void TearDown() override
    {
        (void)InstallAcquireDriveLister(std::move(m_fnOldLister));
        ClosePreferencesKey();
        CImportTest::TearDown();
    }

    fs::path Camera() const { return HomePath() / "media" / "CAMERA"; }
    fs::path Pictures() const { return HomePath() / "Pictures" / "Acquired"; }

    // A camera drive at Camera() with a DCIM folder.
    void PlugCamera(uint64_t nBytes = 2ULL << 30)
    {
        fs::create_directories(Camera() / "DCIM");
        m_aDrives = {{Utf(Camera()), u"CAMERA", u"Kodak", u"EasyShare C310", nBytes}};
    }

    static void WriteJpeg(const fs::path& path, int nWidth)
    {
        fs::create_directories(path.parent_path());
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        ASSERT_NE(nullptr, spImage);
        ASSERT_TRUE(spImage->CreateBlank(nWidth, 30, RGB(200, 40, 40), 255));
        ASSERT_TRUE(spImage->SaveJpeg(Utf(path).View(), 85));
    }

    static std::string ReadBytes(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::unique_ptr<CAcquireImagesHelper> MakeHelper()
    {
        auto spHelper = std::make_unique<CAcquireImagesHelper>();
        spHelper->SetFolder(Utf(Pictures()) + u"/[Date]");
        return spHelper;
    }

    std::vector<SAcquireDrive> m_aDrives;
    AcquireDriveLister m_fnOldLister;
};

TEST_F(AcquireImagesHelperTest, OnlyRemovableDrivesWithDcimAndMoreThanEightMillionBytesAreCameras)
{
    struct SCase {
        bool bDcim;
        uint64_t nBytes;
        bool bListed;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {false, 4ULL << 30, false, "a 4 GB card without DCIM"},
        {true, kAcquireMinimumCameraBytes, false, "DCIM on exactly 8,000,000 bytes"},
        {true, kAcquireMinimumCameraBytes + 1, true, "DCIM on one byte more"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        fs::remove_all(HomePath() / "media");
        fs::create_directories(Camera());
        if (c.bDcim)
            fs::create_directories(Camera() / "DCIM");
        m_aDrives = {{Utf(Camera()), u"CAMERA", u"Kodak", u"Kodak EasyShare  C310 ", c.nBytes}};
        CAcquireImagesHelper helper;
        const std::vector<CWString> aNames = helper.ListDevices();
        std::vector<CWString> aExpected;
        if (c.bListed)
            aExpected.push_back(u"Kodak EasyShare C310 (" + Utf(Camera()) + u")");
        else
            aExpected.push_back(u"Camera Not Found");
        aExpected.push_back(u"Copy From Clipboard");
        EXPECT_EQ(aExpected, aNames);
    }
}

TEST(AcquireDriveNameTest, VendorJoinsTheProductUnlessItIsThere)
{
    EXPECT_EQ(CWString(u"Canon PowerShot A70"), AcquireDriveDisplayName(u" Canon ", u"PowerShot  A70  "));
    EXPECT_EQ(CWString(u"CANON PowerShot"), AcquireDriveDisplayName(u"Canon", u"CANON PowerShot"));
    EXPECT_EQ(CWString(u"Generic"), AcquireDriveDisplayName(u"Generic", u""));
    EXPECT_EQ(CWString(), AcquireDriveDisplayName(u"", u"  "));
}

TEST_F(AcquireImagesHelperTest, TheDateInTheFolderRuleIsTodaysDate)
{
    CAcquireImagesHelper helper;
    helper.SetFolder(Utf(Pictures()) + u"/[Date]");
    EXPECT_EQ(Utf(Pictures()) + u"/2009-04-05/", helper.ExpandFolderRule(true));
    helper.SetFolder(Utf(Pictures()) + u"/[Year]/x");
    EXPECT_EQ(Utf(Pictures()) + u"/2009/x/", helper.ExpandFolderRule(true));
    EXPECT_EQ(Utf(Pictures()) + u"/[Year]/x/", helper.ExpandFolderRule(false));
}

TEST_F(AcquireImagesHelperTest, AStoredSourceFolderOutsideTheDeviceIsIgnored)
{
    PlugCamera();
    CAcquireImagesHelper helper;
    (void)helper.ListDevices();
    helper.SelectSource(helper.GetDeviceNames()[0]);
    EXPECT_EQ(Utf(Camera()) + u"/", helper.GetSourceFolder());
    helper.SetSourceFolder(Utf(Camera() / "DCIM"));
    EXPECT_EQ(Utf(Camera() / "DCIM") + u"/", helper.GetSourceFolder());
    helper.SetSourceFolder(Utf(HomePath() / "media" / "CAMERA2" / "DCIM"));
    EXPECT_EQ(Utf(Camera()) + u"/", helper.GetSourceFolder());
}

TEST_F(AcquireImagesHelperTest, CopyingOntoAnExistingTargetCopiesNothing)
{
    const fs::path source = HomePath() / "a.jpg";
    const fs::path target = HomePath() / "b.jpg";
    Write(source, std::string(200000, 'a'));
    Write(target, "old");
    EXPECT_EQ(0, CAcquireImagesHelper::CopyFileChunked(Utf(source), Utf(target), nullptr));
    EXPECT_EQ("old", ReadBytes(target));
    fs::remove(target);
    EXPECT_EQ(1, CAcquireImagesHelper::CopyFileChunked(Utf(source), Utf(target), nullptr));
    EXPECT_EQ(ReadBytes(source), ReadBytes(target));
}

TEST_F(AcquireImagesHelperTest, ACopyThatFailsMidwayIsNoSuccessAndKeepsTheCameraOriginal)
{
    PlugCamera();
    const fs::path original = Camera() / "DCIM" / "100KODAK" / "IMG_0001.JPG";
    WriteJpeg(original, 40);
    // Padding after the picture makes the file larger than the writes this process may make.
    std::ofstream(original, std::ios::binary | std::ios::app) << std::string(300000, '\0');
    const std::string strOriginal = ReadBytes(original);

    auto spHelper = MakeHelper();
    spHelper->m_nDeleteSource = 1;
    (void)spHelper->ListDevices();
    // The disk fills after 100,000 bytes: writes past that fail (EFBIG) instead of signalling.
    struct rlimit old {};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old));
    const sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 100000;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    const int nResult = spHelper->Acquire(nullptr, spHelper->GetDeviceNames()[0]);
    (void)setrlimit(RLIMIT_FSIZE, &old);
    (void)signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(1, nResult);
    EXPECT_EQ(strOriginal, ReadBytes(original)) << "the original is kept whole";
    EXPECT_FALSE(fs::exists(Pictures() / "2009-04-05" / "IMG_0001.JPG")) << "no partial copy is left";
    EXPECT_EQ(0, spHelper->GetAcquiredFiles().GetCount());
}

TEST_F(AcquireImagesHelperTest, TheCamerasPicturesGoIntoTheDatedFolderAndTheLibraryOnce)
{
    PlugCamera();
    const fs::path first = Camera() / "DCIM" / "100KODAK" / "IMG_0001.JPG";
    const fs::path second = Camera() / "DCIM" / "101KODAK" / "IMG_0002.jpg";
    WriteJpeg(first, 40);
    WriteJpeg(second, 50);
    Write(Camera() / "DCIM" / "100KODAK" / "notes.txt", "not a picture");

    auto spHelper = MakeHelper();
    (void)spHelper->ListDevices();
    ASSERT_EQ(1, spHelper->Acquire(nullptr, spHelper->GetDeviceNames()[0]));
    const fs::path dated = Pictures() / "2009-04-05";
    EXPECT_EQ(ReadBytes(first), ReadBytes(dated / "IMG_0001.JPG"));
    EXPECT_EQ(ReadBytes(second), ReadBytes(dated / "IMG_0002.jpg"));
    EXPECT_FALSE(fs::exists(dated / "notes.txt"));
    EXPECT_EQ(2, spHelper->GetAcquiredFiles().GetCount());
    EXPECT_NE(nullptr, Find(dated / "IMG_0001.JPG"));
    EXPECT_TRUE(fs::exists(first)) << "sources stay unless asked";

    // Skipping what the library has: a second run copies nothing more.
    ASSERT_EQ(1, spHelper->Acquire(nullptr, spHelper->GetDeviceNames()[0]));
    EXPECT_EQ(0, spHelper->GetAcquiredFiles().GetCount());
    EXPECT_FALSE(fs::exists(dated / "IMG_0001 (1).JPG"));

    // Asked to, a run copies again (under a new name) and deletes each verified original.
    spHelper->m_nSkipAlreadyImported = 0;
    spHelper->m_nDeleteSource = 1;
    ASSERT_EQ(1, spHelper->Acquire(nullptr, spHelper->GetDeviceNames()[0]));
    EXPECT_EQ(2, spHelper->GetAcquiredFiles().GetCount());
    EXPECT_TRUE(fs::exists(dated / "IMG_0001 (1).JPG"));
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
}

TEST_F(AcquireImagesHelperTest, ACameraWithoutPicturesSaysSo)
{
    PlugCamera();
    auto spHelper = MakeHelper();
    (void)spHelper->ListDevices();
    EXPECT_EQ(0, spHelper->Acquire(nullptr, spHelper->GetDeviceNames()[0]));
    EXPECT_NE(-1, spHelper->GetLastError().Find(u" was unable to find any image files on your digital camera."));
}

TEST_F(AcquireImagesHelperTest, TheSettingsAreRememberedAndAScannerSourceIsForgotten)
{
    {
        CAcquireImagesHelper helper;
        EXPECT_EQ(CWString(u"jpg;mpg;avi;3gp"), helper.m_strFileTypes);
        EXPECT_EQ(1, helper.m_nSkipAlreadyImported);
        EXPECT_EQ(CWString(u"New Picture.jpg"), helper.m_strFileName);
        helper.m_nDeleteSource = 1;
        helper.SetFolder(u"/pics/[Date]");
        helper.SelectSource(u"Generic Scanner");
    }
    CAcquireImagesHelper helper;
    EXPECT_EQ(1, helper.m_nDeleteSource);
    EXPECT_EQ(CWString(u"/pics/[Date]/"), helper.GetFolder());
    EXPECT_EQ(CWString(u"Generic Scanner"), g_PreferencesKey.ReadString(u"Acquire Image - Source Name"));
    helper.SaveSettings();
    EXPECT_EQ(CWString(), g_PreferencesKey.ReadString(u"Acquire Image - Source Name"));
}

} // namespace
