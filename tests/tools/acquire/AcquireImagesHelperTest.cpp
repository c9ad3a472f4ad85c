// Image acquisition from a camera mounted as a drive: which removable drives count as cameras,
// the dated destination, the chunked copy that only reports a whole, flushed copy, and the
// acquisition that copies the camera's pictures into the library and never loses an original.
// Cameras over libgphoto2 and the scanner are fakes of their seams: a camera's bands are held
// to the size it announced.

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/controls/ComboBox.h"
#include "platform/imaging/Cameras.h"
#include "platform/imaging/Scanners.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HttpTestServer.h"
#include "system/settings/Preferences.h"
#include "system/tools/Image.h"
#include "system/tools/MessageBox.h"
#include "tools/acquire/AcquireDrives.h"
#include "tools/acquire/AcquireImagesHelper.h"
#include "tools/acquire/AcquireImagesOptionsDlg.h"
#include "tools/acquire/ScannerChoice.h"
#include "tools/import/ImportTestSupport.h"
#include "ui/main/editors/SmartlistRuleRows.h"

namespace {

namespace fs = std::filesystem;

// Cameras over libgphoto2: each file's data comes in the bands it was given (one whole band
// when none), and deleted files go.
class CFakeCameras final : public ICameras {
public:
    // The listing hands out file with its announced size, while reading delivers strData. The two
    // are set separately, so a test can make a camera announce a size that its data does not have.
    struct SFile {
        SCameraFile file;
        std::string strData;
        std::vector<std::pair<uint64_t, size_t>> aBands; // offset and length into strData
    };
    // Open compares both the model and the port with this entry, so a session is only given for
    // exactly the camera that was listed.
    SCameraInfo m_camera{u"Canon PowerShot A70", u"usb:001,004"};
    std::vector<SFile> m_aFiles;
    // Off by default, so the drive tests see no libgphoto2 camera. A test that wants one sets this
    // before it lists or acquires.
    bool m_bPlugged = false;

    std::vector<SCameraInfo> ListCameras() override
    {
        return m_bPlugged ? std::vector<SCameraInfo>{m_camera} : std::vector<SCameraInfo>();
    }
    std::unique_ptr<ICameraSession> Open(const SCameraInfo& camera) override
    {
        if (!m_bPlugged || camera.strModel != m_camera.strModel || camera.strPort != m_camera.strPort)
            return nullptr;
        // The session works on this object's own m_aFiles through a reference. A deletion is
        // therefore still visible to the test after the session is gone, and the fake must outlive
        // its sessions.
        return std::make_unique<CSession>(*this);
    }

private:
    class CSession final : public ICameraSession {
    public:
        explicit CSession(CFakeCameras& cameras) : m_cameras(cameras) {}
        bool ListFiles(std::vector<SCameraFile>& aFiles) override
        {
            // Entries are appended to the caller's vector without clearing it, each with the size
            // its test announced, right or wrong.
            for (const SFile& file : m_cameras.m_aFiles)
                aFiles.push_back(file.file);
            return true;
        }
        bool ReadFile(const SCameraFile& wanted, const CameraBandSink& fnSink) override
        {
            const SFile* pFile = Find(wanted);
            if (!pFile)
                return false;
            // Works on a copy, because the default band for a file without bands is added here and
            // must not change the stored file.
            std::vector<std::pair<uint64_t, size_t>> aBands = pFile->aBands;
            if (aBands.empty())
                aBands.emplace_back(0, pFile->strData.size());
            for (const auto& [nOffset, nSize] : aBands) {
                // Only the pointer and the length are clipped to the data; the sink still gets the
                // raw offset. For an offset of ~0ULL - 10, nFrom becomes the data's size and the
                // length 0, so no memory outside strData is touched while the receiver sees the
                // impossible offset.
                const size_t nFrom = std::min<size_t>(nOffset, pFile->strData.size());
                // A sink that returns false ends the transfer at once and makes the whole read
                // fail, so a receiver can refuse a file in the middle.
                if (!fnSink(nOffset, reinterpret_cast<const uint8_t*>(pFile->strData.data()) + nFrom,
                            std::min(nSize, pFile->strData.size() - nFrom)))
                    return false;
            }
            return true;
        }
        bool DeleteFile(const SCameraFile& wanted) override
        {
            // Files are matched by folder and name, not by size. erase_if returns how many entries
            // went, so the result is false when the file was not there, and also when several
            // entries shared one name.
            return std::erase_if(m_cameras.m_aFiles, [&](const SFile& file) {
                       return file.file.strFolder == wanted.strFolder && file.file.strName == wanted.strName;
                   }) == 1;
        }

    private:
        // The result points into m_aFiles, so it is valid only until DeleteFile or a test changes
        // that vector. Null means that no file has this folder and name.
        const SFile* Find(const SCameraFile& wanted) const
        {
            for (const SFile& file : m_cameras.m_aFiles)
                if (file.file.strFolder == wanted.strFolder && file.file.strName == wanted.strName)
                    return &file;
            return nullptr;
        }
        CFakeCameras& m_cameras;
    };
};

// A scanner that delivers one gray page, or none at all.
class CFakeScanners final : public IScanners {
public:
    // Plugged in by default, unlike the camera fake. The width and line count below are copied
    // into a page when a session is opened, so a test must set them before it acquires.
    bool m_bPlugged = true;
    int m_nWidth = 40;
    int m_nLines = 30;

    std::vector<SScannerInfo> ListScanners() override
    {
        return m_bPlugged ? std::vector<SScannerInfo>{{u"fake:0", u"Acme", u"Flatbed"}} : std::vector<SScannerInfo>();
    }
    std::unique_ptr<IScannerSession> Open(const CWString& strName) override
    {
        // Each call that succeeds makes a new page with its read count at zero, so two scans in
        // one test both deliver a full page.
        return m_bPlugged && strName == u"fake:0" ? std::make_unique<CPage>(m_nWidth, m_nLines) : nullptr;
    }

private:
    class CPage final : public IScannerSession {
    public:
        CPage(int nWidth, int nLines) : m_nWidth(nWidth), m_nLines(nLines) {}
        bool StartFrame(SScanFrame& frame) override
        {
            // The same number serves for pixels and bytes because the page is gray at one byte per
            // pixel, with no padding at the end of a line.
            frame.nPixelsPerLine = frame.nBytesPerLine = m_nWidth;
            frame.nLines = m_nLines;
            return true;
        }
        int Read(uint8_t* pData, int nMax) override
        {
            // Delivers what is left of the page, at most nMax bytes, and 0 once it is used up. The
            // default page has 40 * 30 = 1200 bytes, so reads of up to 1000 return 1000, then 200,
            // then 0.
            const int nCount = std::min(nMax, m_nWidth * m_nLines - m_nRead);
            std::fill_n(pData, nCount, 128);
            m_nRead += nCount;
            return nCount;
        }

    private:
        int m_nWidth;
        int m_nLines;
        int m_nRead = 0;
    };
};

// 5 April 2009, noon UTC.
constexpr int64_t kAprilFifth2009 = 1238932800LL * 1000000;

// Replaces the clock, the drive list, the cameras and the scanners, so the results do not depend
// on what is attached to the machine or on the day the tests run. Tests change the members below
// and then drive a helper, which meets them through the installed seams.
class AcquireImagesHelperTest : public CImportTest {
protected:
    void SetUp() override
    {
        CImportTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        // The dated folder in the tests comes from this time. Noon UTC is still 5 April in time
        // zones from UTC-12 to just short of UTC+12, so the expected 2009-04-05 does not hang on
        // the local zone there.
        Clock().SetUnixTimeMicroseconds(kAprilFifth2009);
        // The lister reads m_aDrives anew on each call, so a test can plug in or swap a drive
        // between two listings. What was installed before is kept here, and likewise for cameras
        // and scanners, to be put back in TearDown.
        m_fnOldLister = InstallAcquireDriveLister([this] { return m_aDrives; });
        m_pOldCameras = InstallCameras(&m_cameras);
        m_pOldScanners = InstallScanners(&m_scanners);
    }
    // The seams refer to members of this fixture, so the earlier ones must be back in place before
    // the object is destroyed. Otherwise a later test could reach a dead fixture.
    void TearDown() override
    {
        (void)InstallScanners(m_pOldScanners);
        (void)InstallCameras(m_pOldCameras);
        (void)InstallAcquireDriveLister(std::move(m_fnOldLister));
        ClosePreferencesKey();
        CImportTest::TearDown();
    }

    fs::path Camera() const { return HomePath() / "media" / "CAMERA"; }
    fs::path Pictures() const { return HomePath() / "Pictures" / "Acquired"; }

    // A camera drive at Camera() with a DCIM folder.
    void PlugCamera(uint64_t nBytes = 2ULL << 30)
    {
        // The folder is really created on disk, because a drive without DCIM is not listed as a
        // camera whatever its size.
        fs::create_directories(Camera() / "DCIM");
        // Replaces the whole list, so exactly one drive is plugged in afterwards. The default of 2
        // GiB is 2,147,483,648 bytes, far above the 8,000,000 a camera must exceed.
        m_aDrives = {{Utf(Camera()), u"CAMERA", u"Kodak", u"EasyShare C310", nBytes}};
    }

    // The height and colour are fixed, so the width is what makes one test picture differ from
    // another.
    static void WriteJpeg(const fs::path& path, int nWidth)
    {
        fs::create_directories(path.parent_path());
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        // A failed ASSERT returns only from this helper. The calling test goes on, and its own
        // checks then run without the picture.
        ASSERT_NE(nullptr, spImage);
        ASSERT_TRUE(spImage->CreateBlank(nWidth, 30, RGB(200, 40, 40), 255));
        ASSERT_TRUE(spImage->SaveJpeg(Utf(path).View(), 85));
    }

    // A file that cannot be opened reads as an empty string, so comparing two results proves a
    // copy only when the expected one has content.
    static std::string ReadBytes(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::unique_ptr<CAcquireImagesHelper> MakeHelper()
    {
        auto spHelper = std::make_unique<CAcquireImagesHelper>();
        // Sets the folder rule on the new helper, in place of the one it starts with. The [Date]
        // keyword is left for the helper to expand when it acquires.
        spHelper->SetFolder(Utf(Pictures()) + u"/[Date]");
        return spHelper;
    }

    std::vector<SAcquireDrive> m_aDrives;
    AcquireDriveLister m_fnOldLister;
    CFakeCameras m_cameras;
    CFakeScanners m_scanners;
    ICameras* m_pOldCameras = nullptr;
    IScanners* m_pOldScanners = nullptr;
};

TEST_F(AcquireImagesHelperTest, OnlyRemovableDrivesWithDcimAndMoreThanEightMillionBytesAreCameras)
{
    struct SCase {
        bool bDcim;
        uint64_t nBytes;
        bool bListed;
        const char* szWhy;
    };
    // The limit is exclusive: exactly kAcquireMinimumCameraBytes is refused and one byte more is
    // accepted. The first case is far above the limit, so the missing DCIM folder alone decides
    // it.
    const SCase kCases[] = {
        {false, 4ULL << 30, false, "a 4 GB card without DCIM"},
        {true, kAcquireMinimumCameraBytes, false, "DCIM on exactly 8,000,000 bytes"},
        {true, kAcquireMinimumCameraBytes + 1, true, "DCIM on one byte more"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Starts every case from an empty media folder, so a DCIM folder made for one case cannot
        // make the next one pass.
        fs::remove_all(HomePath() / "media");
        fs::create_directories(Camera());
        if (c.bDcim)
            fs::create_directories(Camera() / "DCIM");
        // The double and trailing spaces are deliberate: the listed name must have them tidied.
        // The product already begins with the vendor, so the name must be "Kodak EasyShare C310"
        // and not "Kodak Kodak EasyShare C310".
        m_aDrives = {{Utf(Camera()), u"CAMERA", u"Kodak", u"Kodak EasyShare  C310 ", c.nBytes}};
        CAcquireImagesHelper helper;
        const std::vector<CWString> aNames = helper.ListDevices();
        std::vector<CWString> aExpected;
        // A listed drive shows its path after the name. With no camera at all, a placeholder takes
        // that first place, and the other three sources follow in the same order either way.
        if (c.bListed)
            aExpected.push_back(u"Kodak EasyShare C310 (" + Utf(Camera()) + u")");
        else
            aExpected.push_back(u"Camera Not Found");
        aExpected.push_back(u"Generic Scanner");
        aExpected.push_back(u"Copy From Clipboard");
        aExpected.push_back(u"Webpage");
        EXPECT_EQ(aExpected, aNames);
    }
}

TEST(AcquireDriveNameTest, VendorJoinsTheProductUnlessItIsThere)
{
    // Outer spaces are trimmed and inner runs become one space before the two parts are joined
    // with a single space.
    EXPECT_EQ(CWString(u"Canon PowerShot A70"), AcquireDriveDisplayName(u" Canon ", u"PowerShot  A70  "));
    // The vendor is looked for without regard to case, and the product's own spelling is kept.
    EXPECT_EQ(CWString(u"CANON PowerShot"), AcquireDriveDisplayName(u"Canon", u"CANON PowerShot"));
    // With an empty product the vendor stands alone, without a trailing space. When both parts are
    // blank, as in the next check, the name is empty.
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
    // With false the keywords stay as written, but the closing slash is still added. This form
    // suits showing or storing the rule, the expanded one writing files.
    EXPECT_EQ(Utf(Pictures()) + u"/[Year]/x/", helper.ExpandFolderRule(false));
}

TEST_F(AcquireImagesHelperTest, AStoredSourceFolderOutsideTheDeviceIsIgnored)
{
    PlugCamera();
    CAcquireImagesHelper helper;
    (void)helper.ListDevices();
    // Selecting a drive sets the source folder to the root of that drive, which the next check
    // expects with a closing slash.
    helper.SelectSource(helper.GetDeviceNames()[0]);
    EXPECT_EQ(Utf(Camera()) + u"/", helper.GetSourceFolder());
    helper.SetSourceFolder(Utf(Camera() / "DCIM"));
    EXPECT_EQ(Utf(Camera() / "DCIM") + u"/", helper.GetSourceFolder());
    // CAMERA2 begins with the same letters as CAMERA, so a plain prefix comparison without the
    // slash would accept it. The folder must lie inside the device, and when it does not, the
    // source falls back to the device's root.
    helper.SetSourceFolder(Utf(HomePath() / "media" / "CAMERA2" / "DCIM"));
    EXPECT_EQ(Utf(Camera()) + u"/", helper.GetSourceFolder());
}

TEST_F(AcquireImagesHelperTest, CopyingOntoAnExistingTargetCopiesNothing)
{
    const fs::path source = HomePath() / "a.jpg";
    const fs::path target = HomePath() / "b.jpg";
    Write(source, std::string(200000, 'a'));
    Write(target, "old");
    // 0 means that nothing was copied. The check after it makes sure the old target was not
    // truncated before the copy was refused.
    EXPECT_EQ(0, CAcquireImagesHelper::CopyFileChunked(Utf(source), Utf(target), nullptr));
    EXPECT_EQ("old", ReadBytes(target));
    // With the target gone the same call succeeds, which shows that the existing file was the only
    // reason for the refusal.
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
    // Read before the limit is set, so the later comparison shows whether the acquisition changed
    // the original in any way.
    const std::string strOriginal = ReadBytes(original);

    auto spHelper = MakeHelper();
    // Deletion is switched on so that the test means something: the original must survive because
    // its copy failed, not because nobody asked to delete it.
    spHelper->m_nDeleteSource = 1;
    (void)spHelper->ListDevices();
    // The disk fills after 100,000 bytes: writes past that fail (EFBIG) instead of signalling.
    struct rlimit old {};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old));
    // By default SIGXFSZ ends the process. With the signal ignored, the write returns an error
    // that the copy has to handle.
    const sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft
    // limit again afterwards without special rights.
    struct rlimit small = old;
    small.rlim_cur = 100000;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    // Nothing but the acquisition runs under the limit, because it holds for every file this
    // process writes. The source has more than 300,000 bytes, so its copy must break off at
    // 100,000.
    const int nResult = spHelper->Acquire(nullptr, spHelper->GetDeviceNames()[0]);
    (void)setrlimit(RLIMIT_FSIZE, &old);
    (void)signal(SIGXFSZ, oldHandler);

    // A file that fails does not make the whole run fail: Acquire still returns 1. The empty list
    // of acquired files is what shows that nothing was taken.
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
    // Pictures from 100KODAK and 101KODAK end up side by side in one dated folder; the camera's
    // subfolders are not repeated there.
    EXPECT_EQ(ReadBytes(first), ReadBytes(dated / "IMG_0001.JPG"));
    EXPECT_EQ(ReadBytes(second), ReadBytes(dated / "IMG_0002.jpg"));
    EXPECT_FALSE(fs::exists(dated / "notes.txt"));
    EXPECT_EQ(2, spHelper->GetAcquiredFiles().GetCount());
    EXPECT_NE(nullptr, Find(dated / "IMG_0001.JPG"));
    EXPECT_TRUE(fs::exists(first)) << "sources stay unless asked";

    // Skipping what the library has: a second run copies nothing more.
    ASSERT_EQ(1, spHelper->Acquire(nullptr, spHelper->GetDeviceNames()[0]));
    // The list describes the latest run only. It is 0 here, not the 2 of the first run.
    EXPECT_EQ(0, spHelper->GetAcquiredFiles().GetCount());
    EXPECT_FALSE(fs::exists(dated / "IMG_0001 (1).JPG"));

    // Asked to, a run copies again (under a new name) and deletes each verified original.
    spHelper->m_nSkipAlreadyImported = 0;
    // Both settings are needed for this run: with skipping still on, as in the run before, no
    // copies would be made.
    spHelper->m_nDeleteSource = 1;
    ASSERT_EQ(1, spHelper->Acquire(nullptr, spHelper->GetDeviceNames()[0]));
    EXPECT_EQ(2, spHelper->GetAcquiredFiles().GetCount());
    // The first run's file still holds the plain name, so the number goes in before the extension
    // and nothing is overwritten.
    EXPECT_TRUE(fs::exists(dated / "IMG_0001 (1).JPG"));
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
}

TEST_F(AcquireImagesHelperTest, ACameraWithoutPicturesSaysSo)
{
    PlugCamera();
    // PlugCamera made an empty DCIM folder, so the drive counts as a camera but has nothing to
    // offer. That is reported as a failure with a message, not as a run that copied nothing.
    auto spHelper = MakeHelper();
    (void)spHelper->ListDevices();
    EXPECT_EQ(0, spHelper->Acquire(nullptr, spHelper->GetDeviceNames()[0]));
    EXPECT_NE(-1, spHelper->GetLastError().Find(u" was unable to find any image files on your digital camera."));
}

TEST_F(AcquireImagesHelperTest, TheSettingsAreRememberedAndAScannerSourceIsForgotten)
{
    {
        // The inner block ends this helper's life before the second one is made. SaveSettings is
        // not called here, so the values must have reached the preferences by the time the helper
        // is gone.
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
    // The first helper's choice is still stored at this point, even though a second helper has
    // been made. Only the save that follows empties it.
    EXPECT_EQ(CWString(u"Generic Scanner"), g_PreferencesKey.ReadString(u"Acquire Image - Source Name"));
    helper.SaveSettings();
    EXPECT_EQ(CWString(), g_PreferencesKey.ReadString(u"Acquire Image - Source Name"));
}

TEST_F(AcquireImagesHelperTest, ACameraOverLibgphoto2IsListedOnceEvenWhenItIsAlsoADrive)
{
    m_cameras.m_bPlugged = true;
    CAcquireImagesHelper helper;
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // the macro's arguments.
    EXPECT_EQ((std::vector<CWString>{u"Canon PowerShot A70", u"Generic Scanner", u"Copy From Clipboard", u"Webpage"}),
              helper.ListDevices());
    fs::create_directories(Camera() / "DCIM");
    // Vendor and product join to "Canon PowerShot A70", the same name the libgphoto2 camera has.
    // The two become one entry, and it is the drive's, with its path.
    m_aDrives = {{Utf(Camera()), u"CAMERA", u"Canon", u"PowerShot A70", 2ULL << 30}};
    EXPECT_EQ((std::vector<CWString>{u"Canon PowerShot A70 (" + Utf(Camera()) + u")", u"Generic Scanner",
                                     u"Copy From Clipboard", u"Webpage"}),
              helper.ListDevices());
}

TEST_F(AcquireImagesHelperTest, ACamerasFilesAreTakenOnlyWhenTheyArriveWholeWithinTheirAnnouncedSize)
{
    const fs::path picture = HomePath() / "picture.jpg";
    WriteJpeg(picture, 40);
    const std::string strJpeg = ReadBytes(picture);
    const size_t n = strJpeg.size();
    // Each file made here carries the same JPEG bytes. Only the announced size and the bands
    // differ, so these alone decide whether a file is taken.
    auto File = [&](const char16_t* pszName, uint64_t nAnnounced, std::vector<std::pair<uint64_t, size_t>> aBands) {
        return CFakeCameras::SFile{{u"/store_00010001/DCIM/100CANON", pszName, nAnnounced}, strJpeg, std::move(aBands)};
    };
    m_cameras.m_bPlugged = true;
    // With n bytes of data, IMG_0002 announces n - 10 and its one band runs 10 bytes past that;
    // IMG_0005 announces n + 5 and ends 5 bytes short. Both are refused. IMG_0006 announces 0,
    // which counts as unknown, so there is no size to hold it to and it is taken.
    m_cameras.m_aFiles = {
        File(u"IMG_0001.JPG", n, {{0, 100}, {100, n - 100}}),
        File(u"IMG_0002.JPG", n - 10, {}),                                  // a band past the announced end
        File(u"IMG_0003.JPG", n, {{0, 1000}, {2000, n - 2000}}),            // a gap
        File(u"IMG_0004.JPG", n, {{0, 1000}, {~0ULL - 10, 20}}),            // an offset that wraps
        File(u"IMG_0005.JPG", n + 5, {}),                                   // fewer bytes than announced
        File(u"IMG_0006.JPG", 0, {}),                                       // no size announced
        {{u"/store_00010001/DCIM/100CANON", u"notes.txt", 5}, "notes", {}}, // not a listed type
    };
    auto spHelper = MakeHelper();
    // With deletion on, the files still on the camera afterwards show exactly which ones were not
    // accepted.
    spHelper->m_nDeleteSource = 1;
    (void)spHelper->ListDevices();
    ASSERT_EQ(1, spHelper->Acquire(nullptr, u"Canon PowerShot A70"));
    const fs::path dated = Pictures() / "2009-04-05";
    std::vector<std::string> aTaken;
    for (const auto& entry : fs::directory_iterator(dated)) {
        aTaken.push_back(entry.path().filename().string());
        EXPECT_EQ(strJpeg, ReadBytes(entry.path())) << entry.path();
    }
    // A directory is read in no fixed order, so the names are sorted before they are compared.
    std::sort(aTaken.begin(), aTaken.end());
    EXPECT_EQ((std::vector<std::string>{"IMG_0001.JPG", "IMG_0006.JPG"}), aTaken);
    EXPECT_EQ(2, spHelper->GetAcquiredFiles().GetCount());
    EXPECT_EQ(2, spHelper->GetTransferCount());
    // Only the verified copies' originals left the camera.
    std::vector<CWString> aLeft;
    for (const CFakeCameras::SFile& file : m_cameras.m_aFiles)
        aLeft.push_back(file.file.strName);
    EXPECT_EQ((std::vector<CWString>{u"IMG_0002.JPG", u"IMG_0003.JPG", u"IMG_0004.JPG", u"IMG_0005.JPG", u"notes.txt"}),
              aLeft);
    EXPECT_TRUE(fs::is_empty(HomePath() / "data" / "Temp")) << "nothing received is left behind";

    // An unplugged camera cannot be opened.
    m_cameras.m_bPlugged = false;
    // The helper still knows the camera from the earlier listing, but the fake's Open now returns
    // null, so the run fails with a message.
    EXPECT_EQ(0, spHelper->Acquire(nullptr, u"Canon PowerShot A70"));
    EXPECT_EQ(CWString(u"Failed to create WIA interface."), spHelper->GetLastError());
}

TEST_F(AcquireImagesHelperTest, TheScannersPageIsSavedAsTheNextNewPicture)
{
    auto spHelper = MakeHelper();
    spHelper->m_nSizeIndex = 1; // at most 480 pixels
    // A page of 960 by 100 pixels must be halved to meet the limit of 480. Its height follows in
    // proportion, 100 to 50, as the checks below expect.
    m_scanners.m_nWidth = 960;
    m_scanners.m_nLines = 100;
    (void)spHelper->ListDevices();
    ASSERT_EQ(1, spHelper->Acquire(nullptr, u"Generic Scanner"));
    // The second scan finds "New Picture.jpg" taken and must choose "New Picture (1).jpg" instead
    // of replacing the first page.
    ASSERT_EQ(1, spHelper->Acquire(nullptr, u"Generic Scanner"));
    const fs::path dated = Pictures() / "2009-04-05";
    for (const char* pszName : {"New Picture.jpg", "New Picture (1).jpg"}) {
        SCOPED_TRACE(pszName);
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        ASSERT_TRUE(spImage->LoadFile(Utf(dated / pszName).View()));
        EXPECT_EQ(480, spImage->GetWidth());
        EXPECT_EQ(50, spImage->GetHeight());
        EXPECT_NE(nullptr, Find(dated / pszName));
    }
    m_scanners.m_bPlugged = false;
    EXPECT_EQ(0, spHelper->Acquire(nullptr, u"Generic Scanner"));
    EXPECT_EQ(CWString(u"No scanner was found."), spHelper->GetLastError());
}

// Web pages answer from a loopback server; the user's answer to the address question is typed.
class AcquireFromTheWebTest : public AcquireImagesHelperTest {
protected:
    void SetUp() override
    {
        AcquireImagesHelperTest::SetUp();
        // Stands in for the user. Only prompts are recorded and answered from the members; any
        // other message box gets a default answer. m_strTyped and m_bAnswer are read at each
        // prompt, so a test may change them between two runs.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            SMessageBoxAnswer answer;
            if (request.m_bPrompt) {
                m_astrAsked.push_back(CWString(request.m_strCaption) + u": " + CWString(request.m_strText));
                answer.m_nResult = m_bAnswer ? IDOK : IDCANCEL;
                answer.m_strInput = m_strTyped.View();
            }
            return answer;
        });
    }
    void TearDown() override
    {
        // The responder holds a pointer to this fixture, so it has to go before the fixture does.
        SetMessageBoxResponder({});
        AcquireImagesHelperTest::TearDown();
    }
    // A page of two pictures and a "picture" that is text.
    std::string ServePage()
    {
        // The served pictures also stay on disk under the home folder, so that a test can compare
        // the downloads with them byte for byte.
        const fs::path picture = HomePath() / "served.jpg";
        WriteJpeg(picture, 60);
        m_server.AddFile("a.jpg", ReadBytes(picture));
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        EXPECT_TRUE(spImage->CreateBlank(20, 10, RGB(1, 2, 3), 255));
        EXPECT_TRUE(spImage->SavePng(Utf(HomePath() / "served.png").View()));
        m_server.AddFile("b.png", ReadBytes(HomePath() / "served.png"));
        // The name promises a JPEG but the content is text. Such a link counts as found, yet it
        // must not be saved.
        m_server.AddFile("c.jpg", "<html>not found</html>");
        // The links cover double quotes, single quotes and no quotes, and both relative and
        // absolute paths. Served as /files/page.html, "a.jpg" leads to /files/a.jpg. That picture
        // is linked twice on purpose.
        return "<html><img src=\"a.jpg\"><a href=\"/files/b.png\">b</a><img src='c.jpg'><img src=a.jpg></html>";
    }

    CHttpTestServer m_server;
    std::vector<CWString> m_astrAsked;
    CWString m_strTyped;
    bool m_bAnswer = true;
};

TEST_F(AcquireFromTheWebTest, AWebPagesPicturesAreDownloadedIntoTheDatedFolderAndTheLibrary)
{
    m_server.AddFile("page.html", ServePage());
    auto spHelper = MakeHelper();
    const std::vector<CWString> aNames = spHelper->ListDevices();
    ASSERT_NE(aNames.end(), std::find(aNames.begin(), aNames.end(), CWString(u"Webpage")));
    EXPECT_EQ(aNames.end(), std::find(aNames.begin(), aNames.end(), CWString(u"Google Images")))
        << "no search without the service's address";

    m_strTyped = CWString::FromUtf8(m_server.Url("/files/page.html"));
    ASSERT_EQ(1, spHelper->Acquire(nullptr, u"Webpage"));
    EXPECT_EQ(std::vector<CWString>{u"Acquire From Webpage: What URL would you like to acquire media from?"},
              m_astrAsked);
    EXPECT_EQ(1, spHelper->GetPagesSearched());
    // The page has four links, but a.jpg appears twice, so three different files are found. Two of
    // them are saved, because c.jpg is text.
    EXPECT_EQ(3, spHelper->GetFilesFound());
    const fs::path dated = Pictures() / "2009-04-05";
    // Downloads are named by number, not after the file on the server; the second is "Image 2.png"
    // and keeps the type of its picture.
    EXPECT_EQ(ReadBytes(HomePath() / "served.jpg"), ReadBytes(dated / "Image 1.jpg"));
    EXPECT_EQ(ReadBytes(HomePath() / "served.png"), ReadBytes(dated / "Image 2.png"));
    EXPECT_FALSE(fs::exists(dated / "Image 3.jpg")) << "text is no picture";
    EXPECT_EQ(2, spHelper->GetAcquiredFiles().GetCount());
    EXPECT_NE(nullptr, Find(dated / "Image 1.jpg"));
    EXPECT_TRUE(fs::is_empty(HomePath() / "data" / "Temp"));

    // A local file is no web page; a cancelled question fetches nothing.
    const int nRequests = m_server.GetRequestCount();
    m_strTyped = u"file:///etc/passwd";
    EXPECT_EQ(0, spHelper->Acquire(nullptr, u"Webpage"));
    EXPECT_NE(-1, spHelper->GetLastError().Find(u"http or https"));
    m_bAnswer = false;
    // A good address is typed again, so that only the cancelled question can be what stops this
    // run.
    m_strTyped = CWString::FromUtf8(m_server.Url("/files/page.html"));
    EXPECT_EQ(0, spHelper->Acquire(nullptr, u"Webpage"));
    EXPECT_EQ(nRequests, m_server.GetRequestCount());
    EXPECT_EQ(0, spHelper->GetAcquiredFiles().GetCount());
}

TEST_F(AcquireFromTheWebTest, AnImageSearchAsksTheServiceAtTheSettingsAddress)
{
    const std::string strPage = ServePage();
    // The space in the typed "red cars" has to arrive as %20. The server answers at that path, so
    // an unescaped term would not reach this page.
    m_server.SetAnswer("/search/red%20cars", "<html><img src=\"/files/a.jpg\"><a href=/files/b.png>b</a></html>");
    // The search term takes the place of %s in the stored address. The service is thus set by the
    // preferences, and here it is the loopback server.
    ASSERT_TRUE(g_PreferencesKey.WriteString(u"Acquire Image - Search Address",
                                             CWString::FromUtf8(m_server.Url("/search/%s"))));
    auto spHelper = MakeHelper();
    (void)spHelper->ListDevices();
    m_strTyped = u"red cars";
    ASSERT_EQ(1, spHelper->Acquire(nullptr, u"Google Images"));
    EXPECT_EQ(std::vector<CWString>{u"Search Term: What search term would you like to use?"}, m_astrAsked);
    EXPECT_EQ(2, spHelper->GetAcquiredFiles().GetCount());
    EXPECT_TRUE(fs::exists(Pictures() / "2009-04-05" / "Image 2.png"));
}

// "Acquire Images Options" for the kind of each source: which settings it shows, the help
// text of today's date, OK saving and Cancel leaving every setting as it was.
class AcquireImagesOptionsTest : public AcquireFromTheWebTest {
protected:
    void SetUp() override
    {
        AcquireFromTheWebTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
    }
    void TearDown() override
    {
        // Undone in reverse order: the window thread goes first, and then the responder and the
        // seams that the base fixtures installed.
        DetachUiThread();
        AcquireFromTheWebTest::TearDown();
    }
    // The dialog made for the source; the test closes it.
    VXWndPtr<CAcquireImagesOptionsDlg> Open(CAcquireImagesHelper& helper, const CWString& strSource)
    {
        // The source must be chosen before the dialog is created, because it decides which
        // controls the dialog makes.
        helper.SelectSource(strSource);
        auto spDialog = MakeVXWnd<CAcquireImagesOptionsDlg>(helper);
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. A failed
        // creation is reported, and the dialog is still returned.
        EXPECT_TRUE(spDialog->Create(false, VXWndRef(), VXSize(0, 0)));
        return spDialog;
    }
};

TEST_F(AcquireImagesOptionsTest, EachKindOfSourceShowsItsOwnSettings)
{
    PlugCamera();
    auto spHelper = MakeHelper();
    const std::vector<CWString> aNames = spHelper->ListDevices();
    ASSERT_FALSE(aNames.empty());
    // The controls that depend on the source. The folder and the help text are not in this list,
    // because the loop below expects them for each source.
    const std::vector<int> anAll = {kAcquireOptionsSourceId, kAcquireOptionsTypesId,  kAcquireOptionsDeleteId,
                                    kAcquireOptionsSkipId,   kAcquireOptionsNameId,   kAcquireOptionsQualityId,
                                    kAcquireOptionsSizeId,   kAcquireOptionsScannerId};
    struct SCase {
        CWString strSource;
        std::vector<int> anShown;
    };
    const SCase kCases[] = {
        {aNames.front(),
         {kAcquireOptionsSourceId, kAcquireOptionsTypesId, kAcquireOptionsDeleteId, kAcquireOptionsSkipId}},
        {u"Generic Scanner",
         {kAcquireOptionsNameId, kAcquireOptionsQualityId, kAcquireOptionsSizeId, kAcquireOptionsScannerId}},
        {u"Copy From Clipboard", {kAcquireOptionsNameId, kAcquireOptionsQualityId, kAcquireOptionsSizeId}},
        {u"Webpage", {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.strSource.ToUtf8());
        auto spDialog = Open(*spHelper, c.strSource);
        for (const int nId : anAll) {
            const bool bWanted = std::find(c.anShown.begin(), c.anShown.end(), nId) != c.anShown.end();
            // A setting that does not apply has no control at all: Control returns null for it,
            // rather than a hidden window.
            EXPECT_EQ(bWanted, spDialog->Control(nId) != nullptr) << "control " << nId;
        }
        EXPECT_EQ(Utf(Pictures()) + u"/[Date]/", GetControlText(spDialog->Control(kAcquireOptionsFolderId)))
            << "the keywords stay unexpanded";
        EXPECT_NE(-1, GetControlText(spDialog->Control(kAcquireOptionsHelpId)).Find(u"(i.e. 2009-04-05)"));
        spDialog->OnCancel();
    }
}

TEST_F(AcquireImagesOptionsTest, OkSavesTheValuesAndCancelKeepsEverySetting)
{
    auto spHelper = MakeHelper();
    (void)spHelper->ListDevices();
    // Stores the current values first, so that the comparison after Cancel is made against real
    // entries and not against missing ones, which would read as -1 or empty text.
    spHelper->SaveSettings();
    const auto fnStored = [] {
        return std::make_tuple(g_PreferencesKey.ReadString(u"Acquire Image - File"),
                               g_PreferencesKey.ReadInt(u"Acquire Image - Quality", -1),
                               g_PreferencesKey.ReadInt(u"Acquire Image - Size", -1),
                               g_PreferencesKey.ReadString(u"Acquire Image - Folder"));
    };
    const auto before = fnStored();
    {
        auto spDialog = Open(*spHelper, u"Generic Scanner");
        ::SetWindowTextW(spDialog->Control(kAcquireOptionsNameId), u"Scan.jpg");
        ::SendMessageW(spDialog->Control(kAcquireOptionsSizeId), CB_SETCURSEL, 3, 0);
        spDialog->OnCancel();
    }
    EXPECT_EQ(before, fnStored());
    // Cancel must leave the helper itself unchanged as well as the preferences, since a later save
    // would otherwise store the rejected name.
    EXPECT_EQ(CWString(u"New Picture.jpg"), spHelper->m_strFileName);

    auto spDialog = Open(*spHelper, u"Generic Scanner");
    ::SetWindowTextW(spDialog->Control(kAcquireOptionsNameId), u"Scan.jpg");
    ::SendMessageW(spDialog->Control(kAcquireOptionsSizeId), CB_SETCURSEL, 3, 0);
    ::SendMessageW(spDialog->Control(kAcquireOptionsQualityId), CB_SETCURSEL, 2, 0);
    ::SetWindowTextW(spDialog->Control(kAcquireOptionsFolderId), u"/pictures/[Year]/");
    spDialog->OnOK();
    // The tuple holds the quality before the size, so the 2 is the chosen quality and the 3 the
    // chosen size. The folder is stored with its keyword unexpanded.
    EXPECT_EQ(std::make_tuple(CWString(u"Scan.jpg"), 2, 3, CWString(u"/pictures/[Year]/")), fnStored());
}

TEST_F(AcquireImagesOptionsTest, TheChosenScannerIsTheOneScannedWith)
{
    // With no scanner present the result is empty, even though a name was stored.
    EXPECT_EQ(CWString(), PickScanner({}, u"fake:1"));
    const std::vector<SScannerInfo> aScanners = {{u"fake:0", u"Acme", u"Flatbed"}, {u"fake:1", u"Acme", u"Sheet"}};
    // The stored scanner is the second in the list, so this cannot pass by simply taking the
    // first.
    EXPECT_EQ(CWString(u"fake:1"), PickScanner(aScanners, u"fake:1"));
    // When the stored name is no longer found, the first scanner in the list is used instead of
    // none.
    EXPECT_EQ(CWString(u"fake:0"), PickScanner(aScanners, u"gone:9")) << "a scanner no longer there";
}

} // namespace
