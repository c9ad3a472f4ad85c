// Making one file's thumbnails: the cost of a request, the embedded picture, the worker
// program (a script standing in for it, and the real VXWorker on a generated video) and what
// its metadata may write.

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "core/FileDescriptor.h"
#include "core/RefCounted.h"
#include "library/media/ThumbnailWorkerTestSupport.h"
#include "system/folders/Folders.h"
#include "system/process/RunProgram.h"
#include "system/tools/AnalyzerHelper.h"

namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives an empty list instead of an error, so a caller has to check
// the number of lines before it reads one. A newline at the end of the file adds no empty line.
std::vector<std::string> ReadLines(const fs::path& path)
{
    std::ifstream in(path);
    std::vector<std::string> aLines;
    for (std::string strLine; std::getline(in, strLine);)
        aLines.push_back(strLine);
    return aLines;
}

// A tag analyzer whose files all carry an embedded picture, taken out into a new JPEG.
class CPictureInfo final : public CAnalyzerInfo {
public:
    // Both strings are taken by value and moved in, so the object keeps its own copies and doesn't
    // depend on the analyzer that made it.
    CPictureInfo(CWString strFile, fs::path pathPicture)
        : m_strFile(std::move(strFile)), m_pathPicture(std::move(pathPicture))
    {
    }
    CWString GetFileName() const override { return m_strFile; }
    // The answer is empty whatever field is asked for, so the embedded picture is the one thing a
    // request can get from this analyzer.
    CWString GetInfoString(const CWString&) const override { return CWString(); }
    void SetInfoString(const CWString&, const CWString&) override {}
    // The JPEG is written at the moment of the call, so the file exists only if the picture was
    // really asked for. An empty path stands for a failed write. Whoever calls this is left with
    // the file, and the audio test checks that it gets deleted.
    CWString ExtractPictureToFile() override
    {
        return CThumbnailWorkerTest::WriteJpeg(m_pathPicture) ? CThumbnailWorkerTest::ToText(m_pathPicture)
                                                              : CWString();
    }

private:
    CWString m_strFile;
    fs::path m_pathPicture;
};

// Presents one entry, index 0, and gives a null pointer for other indexes. Each call of GetInfo
// makes a new info object that the caller owns, built from copies of the two paths.
class CPictureAnalyzer final : public CTagAnalyzer {
public:
    CPictureAnalyzer(CWString strFile, fs::path pathPicture)
        : m_strFile(std::move(strFile)), m_pathPicture(std::move(pathPicture))
    {
    }
    int GetEntryCount() const override { return 1; }
    std::unique_ptr<CAnalyzerInfo> GetInfo(int nEntry) override
    {
        return nEntry == 0 ? std::make_unique<CPictureInfo>(m_strFile, m_pathPicture) : nullptr;
    }
    bool SaveInfo(CAnalyzerInfo&) override { return false; }

private:
    CWString m_strFile;
    fs::path m_pathPicture;
};

// Runs a program with arguments and waits; true when it ended with 0.
bool RunAndWait(const CWString& strProgram, const CWString& strParameters)
{
    // The exit code is read only after the run itself reported success, since && stops at a failed
    // start. The limit of 60000 ms keeps a hanging tool from blocking the test program for good.
    SRunOptions options;
    options.m_bWait = true;
    options.m_nTimeoutMs = 60000;
    return RunProgramWithOptions(strProgram, strParameters, options) && options.m_nExitCode == 0;
}

class ThumbnailCacheInfoTest : public CThumbnailWorkerTest {
protected:
    // The grabber and the analyzer factory are set for the whole process, not for one test, so
    // both must go back here. The factory set by the audio test refers to local variables of that
    // test, which no longer exist when this runs; a later call through it would use dead
    // references.
    void TearDown() override
    {
        SetThumbnailGrabberForTests(CWString(), -1);
        SetTagAnalyzerFactory(nullptr);
        CThumbnailWorkerTest::TearDown();
    }

    CRefPtr<CThumbnailCacheInfo> MakeRequest(CMediaFile* pFile, const CWString& strSource)
    {
        // The source path is set apart from the record's own file name because it selects the way
        // the picture is made. In these tests a plain path is read as a picture, while one
        // starting with kInternalImagePrefix leads to the embedded picture for audio and to the
        // worker program for video.
        auto spRequest = CRefPtr<CThumbnailCacheInfo>::Adopt(new CThumbnailCacheInfo(pFile, &Db(), 1));
        spRequest->SetSourcePath(strSource);
        return spRequest;
    }

    // A video record whose picture a fake worker makes: the script's body runs with the
    // worker's arguments ($1 "/Thumbnail", $2 media, $3 picture, $4 metadata).
    CRefPtr<CThumbnailCacheInfo> VideoRequestWithWorker(const std::string& strBody, int nTimeoutMs = 20000)
    {
        // The name holds a blank on purpose, so the program path has to survive the launch too.
        // Each call writes the same script file again: a request must have run before the next one
        // is made, or it would run the later body.
        const fs::path pathScript = TempPath("fake worker.sh");
        WriteScript(pathScript, strBody);
        SetThumbnailGrabberForTests(ToText(pathScript), nTimeoutMs);
        // No such video has to exist, since the script decides by itself what it writes and never
        // opens $2.
        CMediaFile* pFile = MakeFile(u"Video", u"/videos/clip.mkv");
        return MakeRequest(pFile, CWString(kInternalImagePrefix) + u"/videos/clip.mkv");
    }

    // The JPEG is made now, in the test, and the script merely copies it to the place the library
    // chose. Both paths are quoted for the shell; the target needs it because its name contains a
    // blank, as in "Video Image".
    std::string CopyPictureCommand()
    {
        const fs::path pathPicture = TempPath("frame.jpg");
        EXPECT_TRUE(WriteJpeg(pathPicture));
        return "cp '" + pathPicture.string() + "' \"$3\"\n";
    }

    // Makes a 320x240 video of a second for the real worker; skips when GStreamer cannot.
    void MakeTestVideo(const fs::path& pathVideo)
    {
        // A skip or a failed ASSERT leaves this function only, not the test that called it.
        // Callers therefore have to look at IsSkipped() and HasFatalFailure() before they use the
        // video.
        if (!RunAndWait(u"gst-inspect-1.0", u"--exists theoraenc") ||
            !RunAndWait(u"gst-inspect-1.0", u"--exists oggmux"))
            GTEST_SKIP() << "gst-launch-1.0 with theoraenc and oggmux is needed to make the test video";
        ASSERT_TRUE(fs::exists(GetInstallFolder().ToUtf8() + "VXWorker")) << "VXWorker is built next to the tests";
        // 30 frames at 30 per second make the one second of video. The location is quoted because
        // callers pass names with a blank, such as "test clip.ogv".
        ASSERT_TRUE(RunAndWait(u"gst-launch-1.0",
                               u"-q videotestsrc num-buffers=30 ! video/x-raw,width=320,height=240,framerate=30/1 "
                               u"! theoraenc ! oggmux ! filesink \"location=" +
                                   ToText(pathVideo) + u"\""));
        // The real worker under a sanitizer on a busy machine: room to finish, not a time limit test.
        SetThumbnailGrabberForTests(CWString(), 180000);
    }

    // Runs the real worker for the record and checks the frame and size it gave.
    static void ExpectGrabbedFrame(CThumbnailCacheInfo& request)
    {
        // A grab that worked replaces the request's source path with the path of the new frame, so
        // the path must be read after this call. Calling the grabber directly also leaves the
        // frame on disk, where CreateThumbnail would remove it after storing; that is why the
        // helper unlinks it at the end.
        ASSERT_EQ(request.CreateThumbnailUsingCommandLineGrabber(), 1);
        const CWString strPicture = request.GetSourcePath();
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        ASSERT_TRUE(spImage && spImage->LoadFile(strPicture.GetString()));
        EXPECT_EQ(spImage->GetWidth(), 320);
        EXPECT_EQ(spImage->GetHeight(), 240);
        // The record was made without a size, so these two numbers can only have come from the
        // metadata the worker wrote.
        EXPECT_EQ(request.GetFile()->GetInt(u"Width"), 320);
        EXPECT_EQ(request.GetFile()->GetInt(u"Height"), 240);
        ::unlink(strPicture.ToUtf8().c_str());
    }
};

// The expected costs fit this rule: 100 per 10 x 1024 x 1024 pixels, at least 100, doubled for a
// raw picture, halved for an http source, 1000 at most. 4000 x 3000 gives 114.44, so 114 as JPEG,
// 228.88 or 229 as CR2, and 57.22 or 57 for the remote JPEG. 2560 x 2048 would give 50 and is
// raised to 100; 20000 x 20000 would give about 3815 and is cut to 1000. Video counts 200 and
// audio 100 before the halving.
TEST_F(ThumbnailCacheInfoTest, CostFollowsSizeTypeAndRemoteness)
{
    struct SCase {
        const char16_t* pszType;
        const char16_t* pszName;
        int nWidth;
        int nHeight;
        int nCost;
    };
    // The raw extension appears in both cases, CR2 and cr2, so the comparison must not depend on
    // upper or lower case.
    const SCase aCases[] = {
        {u"Image", u"/p/big.jpg", 4000, 3000, 114},      {u"Image", u"/p/big.CR2", 4000, 3000, 229},
        {u"Image", u"/p/small.nef", 1000, 1000, 200},    {u"Image", u"/p/five.jpg", 2560, 2048, 100},
        {u"Video", u"/v/clip.mkv", 0, 0, 200},           {u"Audio", u"/a/song.mp3", 0, 0, 100},
        {u"Image", u"http://h/big.jpg", 4000, 3000, 57}, {u"Image", u"http://h/big.cr2", 4000, 3000, 114},
        {u"Video", u"http://h/clip.mkv", 0, 0, 100},     {u"Audio", u"http://h/song.mp3", 0, 0, 50},
        {u"Image", u"/p/huge.jpg", 20000, 20000, 1000},
    };
    for (const SCase& c : aCases) {
        CMediaFile* pFile = MakeFile(c.pszType, c.pszName, c.nWidth, c.nHeight);
        EXPECT_EQ(CThumbnailCacheInfo::ComputeCost(pFile), c.nCost) << CWString(c.pszName).ToUtf8();
        EXPECT_EQ(MakeRequest(pFile, u"")->GetCost(), c.nCost);
    }
}

// The picture is real and readable, so without the flag this request would succeed. Only
// kThumbRequestAttempted can be the cause of the 0, and neither the state nor the count of
// failures may move.
TEST_F(ThumbnailCacheInfoTest, AttemptedRequestReturnsAtOnceAndChangesNothing)
{
    const fs::path pathPicture = TempPath("cover.jpg");
    ASSERT_TRUE(WriteJpeg(pathPicture));
    CMediaFile* pFile = MakeFile(u"Image", ToText(pathPicture));
    auto spRequest = MakeRequest(pFile, ToText(pathPicture));
    spRequest->AddFlags(kThumbRequestAttempted);

    EXPECT_EQ(spRequest->CreateThumbnail(nullptr, nullptr), 0);
    EXPECT_TRUE(pFile->NeedsThumbnails());
    EXPECT_EQ(ThumbnailState(pFile), std::make_pair(0, 0));
    EXPECT_EQ(spRequest->GetFlags(), kThumbRequestAttempted);
}

TEST_F(ThumbnailCacheInfoTest, PictureFileIsStoredAndSecondCallDoesNothing)
{
    const fs::path pathPicture = TempPath("cover.jpg");
    ASSERT_TRUE(WriteJpeg(pathPicture));
    CMediaFile* pFile = MakeFile(u"Image", ToText(pathPicture));
    auto spRequest = MakeRequest(pFile, ToText(pathPicture));

    EXPECT_NE(spRequest->CreateThumbnail(nullptr, nullptr), 0);
    EXPECT_TRUE(HasThumbnails(pFile));
    // The state flag marks a file being worked on. If it stayed set after the work, later requests
    // for the file would be refused, as the cache's tests show.
    EXPECT_FALSE(pFile->GetStateFlags() & kStateMakingThumbnail);
    // Compared for equality, not as a bit test, so a flag left over from the work would fail here
    // as well. This flag is also what makes the second call below return 0.
    EXPECT_EQ(spRequest->GetFlags(), kThumbRequestAttempted);
    EXPECT_TRUE(spRequest->IsInterruptible());
    EXPECT_TRUE(fs::exists(pathPicture)) << "the user's own picture stays";
    EXPECT_EQ(spRequest->CreateThumbnail(nullptr, nullptr), 0);
}

TEST_F(ThumbnailCacheInfoTest, AudioWithInternalPrefixUsesEmbeddedPictureAndDeletesIt)
{
    const fs::path pathExtracted = TempPath("extracted picture.jpg");
    CWString strOpened;
    // The lambda notes the path it is opened with, which shows that the internal prefix has been
    // taken off before the analyzer sees the file name.
    SetTagAnalyzerFactory([&](const CWString& strFile, bool) -> std::unique_ptr<CTagAnalyzer> {
        strOpened = strFile;
        return std::make_unique<CPictureAnalyzer>(strFile, pathExtracted);
    });
    CMediaFile* pFile = MakeFile(u"Audio", u"/music/song.mp3");
    auto spRequest = MakeRequest(pFile, CWString(kInternalImagePrefix) + u"/music/song.mp3");

    EXPECT_NE(spRequest->CreateThumbnail(nullptr, nullptr), 0);
    EXPECT_EQ(strOpened, u"/music/song.mp3");
    EXPECT_TRUE(HasThumbnails(pFile));
    // The extracted JPEG is a temporary copy and goes once the thumbnails are stored, unlike the
    // user's own picture in the test before.
    EXPECT_FALSE(fs::exists(pathExtracted));
}

TEST_F(ThumbnailCacheInfoTest, AudioWithoutEmbeddedPictureCountsAFailedAttempt)
{
    SetTagAnalyzerFactory([](const CWString&, bool) -> std::unique_ptr<CTagAnalyzer> { return nullptr; });
    CMediaFile* pFile = MakeFile(u"Audio", u"/music/song.mp3");
    auto spRequest = MakeRequest(pFile, CWString(kInternalImagePrefix) + u"/music/song.mp3");

    EXPECT_EQ(spRequest->CreateThumbnail(nullptr, nullptr), 0);
    // The pair is the thumbnail state and the number of failed attempts. State 3 after a first
    // failure still lets the file ask for thumbnails, so a new request may try again, although
    // this request object is now used up.
    EXPECT_EQ(ThumbnailState(pFile), std::make_pair(3, 1));
    EXPECT_TRUE(pFile->NeedsThumbnails());
}

TEST_F(ThumbnailCacheInfoTest, VideoRunsTheWorkerWithThreeQuotedPaths)
{
    const fs::path pathArguments = TempPath("arguments.txt");
    // Each argument is appended on a line of its own, so the lines of the file can be counted and
    // compared one by one. The copy command follows so that the run also ends with a picture.
    const std::string strBody = "for a in \"$@\"; do echo \"$a\" >> '" + pathArguments.string() + "'; done\n" +
                                CopyPictureCommand();
    const fs::path pathScript = TempPath("fake worker.sh");
    WriteScript(pathScript, strBody);
    SetThumbnailGrabberForTests(ToText(pathScript), 20000);
    // Blanks, a quote and a trailing backslash must reach the worker unchanged.
    const CWString strMedia = u"/videos/my \"best\" clip\\";
    CMediaFile* pFile = MakeFile(u"Video", strMedia);
    auto spRequest = MakeRequest(pFile, CWString(kInternalImagePrefix) + strMedia);

    EXPECT_NE(spRequest->CreateThumbnail(nullptr, nullptr), 0);
    const std::vector<std::string> aArguments = ReadLines(pathArguments);
    // If the backslash at the end of the media path escaped its closing quote, that argument would
    // run into the next one and fewer than four lines would arrive. The check must be an ASSERT
    // because the indexes below rely on it.
    ASSERT_EQ(aArguments.size(), 4u);
    EXPECT_EQ(aArguments[0], "/Thumbnail");
    EXPECT_EQ(aArguments[1], strMedia.ToUtf8());
    const std::string strTemp = GetTempFolder().ToUtf8();
    // With 0 as the start position, rfind can only match at the very beginning, so this is a test
    // for the prefix and doesn't search the rest of the path.
    EXPECT_EQ(aArguments[2].rfind(strTemp + "Video Image", 0), 0u) << aArguments[2];
    EXPECT_EQ(fs::path(aArguments[2]).extension(), ".jpg");
    EXPECT_EQ(aArguments[3].rfind(strTemp + "Video Metadata", 0), 0u) << aArguments[3];
    EXPECT_EQ(fs::path(aArguments[3]).extension(), ".xml");
    EXPECT_TRUE(HasThumbnails(pFile));
    EXPECT_FALSE(fs::exists(aArguments[2])) << "the grabbed frame is removed once stored";
}

// The picture counts, not the exit code: a worker that ends with 1 but left a frame is accepted,
// and one that ends with 0 without a frame is not. Running out of time overrides both, since a
// frame from a worker that was stopped may be incomplete.
TEST_F(ThumbnailCacheInfoTest, WorkerOutcomeDecidesTheThumbnails)
{
    struct SCase {
        const char* pszName;
        bool bPicture;
        std::string strTail;
        int nTimeoutMs;
        bool bStored;
    };
    const std::vector<SCase> aCases = {
        {"exit 1 with a picture", true, "exit 1\n", 20000, true},
        {"exit 0 without a picture", false, "exit 0\n", 20000, false},
        {"exit 1 without a picture", false, "exit 1\n", 20000, false},
        {"picture, then out of time", true, "sleep 10\n", 300, false},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.pszName);
        auto spRequest = VideoRequestWithWorker((c.bPicture ? CopyPictureCommand() : std::string()) + c.strTail,
                                                c.nTimeoutMs);
        // Calling the grabber directly doesn't mark the request as attempted, so the same request
        // can still go through CreateThumbnail further down.
        const int nGrabbed = spRequest->CreateThumbnailUsingCommandLineGrabber();
        EXPECT_EQ(nGrabbed != 0, c.bPicture && c.bStored);
        EXPECT_EQ(spRequest->GetSourcePath().IsEmpty(), !(c.bPicture && c.bStored));
        if (!c.bPicture || !c.bStored)
            continue;
        // The direct call left the frame's path as the source. The prefixed path has to be put
        // back, or the next call would read that frame as a plain picture and never start the
        // worker again.
        spRequest->SetSourcePath(CWString(kInternalImagePrefix) + u"/videos/clip.mkv");
        EXPECT_NE(spRequest->CreateThumbnail(nullptr, nullptr), 0);
        EXPECT_TRUE(HasThumbnails(spRequest->GetFile()));
    }
}

// The same time-out seen from CreateThumbnail: the copied frame is ignored, and the file gets the
// same state and failure count as audio without an embedded picture.
TEST_F(ThumbnailCacheInfoTest, TimedOutWorkerYieldsNoThumbnails)
{
    auto spRequest = VideoRequestWithWorker(CopyPictureCommand() + "sleep 10\n", 300);
    EXPECT_EQ(spRequest->CreateThumbnail(nullptr, nullptr), 0);
    EXPECT_EQ(ThumbnailState(spRequest->GetFile()), std::make_pair(3, 1));
}

TEST_F(ThumbnailCacheInfoTest, WorkerMetadataWritesOnlyWidthAndHeight)
{
    // The second name is written "height" in lower case and still has to reach the field Height.
    // Filename and Artist are there to be refused: a worker that could change Filename would make
    // the record point to another file.
    const std::string strXml = "<XMLPH version=\"1.0\"><Item Name=\"Width\">640</Item><Item Name=\"height\">360</Item>"
                               "<Item Name=\"Filename\">/etc/passwd</Item><Item Name=\"Artist\">Nobody</Item>"
                               "</XMLPH>";
    auto spRequest = VideoRequestWithWorker(CopyPictureCommand() + "printf '%s' '" + strXml + "' > \"$4\"\n");
    CMediaFile* pFile = spRequest->GetFile();
    // Artist gets a value first, so that both overwriting it and clearing it would be noticed.
    pFile->SetString(u"Artist", u"Someone", false);

    EXPECT_EQ(spRequest->CreateThumbnailUsingCommandLineGrabber(), 1);
    EXPECT_EQ(pFile->GetInt(u"Width"), 640);
    EXPECT_EQ(pFile->GetInt(u"Height"), 360);
    EXPECT_EQ(pFile->GetString(u"Filename"), u"/videos/clip.mkv");
    EXPECT_EQ(pFile->GetString(u"Artist"), u"Someone");
}

// Bad metadata costs only the metadata. The frame is still accepted, so the grabber returns 1,
// while text that is no number, a negative size and a file that isn't XML leave the size fields
// empty. The first request runs before the second is made, because both share one script file.
TEST_F(ThumbnailCacheInfoTest, WorkerMetadataThatIsNoNumberOrNoBagIsIgnored)
{
    auto spRequest = VideoRequestWithWorker(CopyPictureCommand() +
                                            "printf '%s' '<XMLPH version=\"1.0\"><Item Name=\"Width\">wide</Item>"
                                            "<Item Name=\"Height\">-5</Item></XMLPH>' > \"$4\"\n");
    EXPECT_EQ(spRequest->CreateThumbnailUsingCommandLineGrabber(), 1);
    EXPECT_TRUE(spRequest->GetFile()->IsFieldEmpty(u"Width"));
    EXPECT_TRUE(spRequest->GetFile()->IsFieldEmpty(u"Height"));

    auto spOther = VideoRequestWithWorker(CopyPictureCommand() + "echo 'not xml' > \"$4\"\n");
    EXPECT_EQ(spOther->CreateThumbnailUsingCommandLineGrabber(), 1);
    EXPECT_TRUE(spOther->GetFile()->IsFieldEmpty(u"Width"));
}

TEST_F(ThumbnailCacheInfoTest, RealWorkerGrabsAFrameAndTheVideoSize)
{
    const fs::path pathVideo = TempPath("test clip.ogv");
    MakeTestVideo(pathVideo);
    if (IsSkipped() || HasFatalFailure())
        return;
    CMediaFile* pFile = MakeFile(u"Video", ToText(pathVideo));
    // The temporary request lives until the end of the whole statement, so the reference passed to
    // the helper stays valid throughout the call.
    ExpectGrabbedFrame(*MakeRequest(pFile, CWString(kInternalImagePrefix) + ToText(pathVideo)));

    auto spAudio = MakeRequest(MakeFile(u"Video", u"/nowhere/missing.ogv"),
                               CWString(kInternalImagePrefix) + u"/nowhere/missing.ogv");
    EXPECT_EQ(spAudio->CreateThumbnailUsingCommandLineGrabber(), 0) << "a file that does not play gives no frame";
}

// A disc spinning up, a share waking: the video's bytes come only 15 s after the worker opens
// it, half the library's limit. The worker has no limit of its own and waits as long as the
// library lets it, here as on a busy machine that leaves it, at idle priority, little time to run.
TEST_F(ThumbnailCacheInfoTest, RealWorkerWaitsForAVideoThatArrivesLate)
{
    const fs::path pathVideo = TempPath("test clip.ogv");
    MakeTestVideo(pathVideo);
    if (IsSkipped() || HasFatalFailure())
        return;
    std::ifstream in(pathVideo, std::ios::binary);
    // The braces matter: with parentheses, the two iterators could be read as the declaration of a
    // function instead of a string with the file's bytes.
    const std::string strVideo{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const fs::path pathSlow = TempPath("slow clip.ogv");
    ASSERT_EQ(::mkfifo(pathSlow.c_str(), 0600), 0);
    // A named pipe needs a writer at the same time as the reader, hence the second thread. It
    // refers to local variables of the test, so it must be joined before they go. A failed ASSERT
    // inside ends just this thread's function.
    std::thread writer([&] {
        // A worker gone before the write makes it fail, not signal the whole test program.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        // The open waits for the worker's, so the pause falls in its wait for the video.
        CFileDescriptor pipe(::open(pathSlow.c_str(), O_WRONLY | O_CLOEXEC));
        ASSERT_TRUE(pipe.IsValid());
        // Room for the whole video, so that the write never waits for the reader.
        ASSERT_GE(::fcntl(pipe.Get(), F_SETPIPE_SZ, static_cast<int>(strVideo.size())),
                  static_cast<int>(strVideo.size()));
        // The bytes are held back while the pipe is already open, so the worker sees a file that
        // exists but gives nothing yet. MakeTestVideo has set the limit to 180 s, far more than
        // this pause.
        std::this_thread::sleep_for(std::chrono::seconds(15));
        EXPECT_TRUE(WriteAllToFd(pipe.Get(), strVideo.data(), strVideo.size()));
    });

    CMediaFile* pFile = MakeFile(u"Video", ToText(pathSlow));
    ExpectGrabbedFrame(*MakeRequest(pFile, CWString(kInternalImagePrefix) + ToText(pathSlow)));
    // A worker that never opened the pipe leaves the writer waiting for a reader: be one.
    const CFileDescriptor reader(::open(pathSlow.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    // Joined while the reader is still open, so a writer stuck in its open can go on. The helper's
    // ASSERTs return only from the helper, so this line is reached even when the grab failed;
    // destroying a thread that was not joined would end the program.
    writer.join();
}

} // namespace
