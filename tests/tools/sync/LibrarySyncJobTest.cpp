// The library sync against a loopback library server: the other library is served as a zip,
// its files under "/files/"; the job merges them into the fixture's library.

#include "tools/sync/LibrarySyncJob.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "library/filelists/MediaInfoArray.h"
#include "library/media/ActionProgress.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/LibraryTest.h"
#include "support/HttpTestServer.h"
#include "system/archive/Zip.h"
#include "system/tools/MessageBox.h"
#include "tools/sync/SyncFromLibraryServerDlg.h"
#include "ui/framework/lists/PropertyList.h"

namespace {

namespace fs = std::filesystem;

// Every "/GetVersion" answer in this file has an empty body, so the job learns both versions from
// these headers alone.
const std::string kVersionHeaders = "X-Server-Version: 1.0\r\nX-Database-Version: 18\r\n";

// The progress page: keeps its texts, and its user presses the button once it reads "Close".
class CSyncTestPage final : public CActionProgress {
public:
    explicit CSyncTestPage(std::shared_ptr<std::vector<CWString>> spTexts) : m_spTexts(std::move(spTexts)) {}
    void SetStatusText(const CWString& strText) override
    {
        // The lock covers calls on this page only. The tests read the same vector without it,
        // which holds because RunSync looks at it only after WaitForExit has returned.
        std::lock_guard lock(m_mutex);
        m_spTexts->push_back(strText);
    }
    CWString GetStatusText() const override
    {
        std::lock_guard lock(m_mutex);
        return m_spTexts->empty() ? CWString() : m_spTexts->back();
    }
    void SetButtonText(const CWString& strText) override
    {
        std::lock_guard lock(m_mutex);
        m_strButton = strText;
    }
    CWString GetButtonText() const override
    {
        std::lock_guard lock(m_mutex);
        return m_strButton;
    }
    // Turns true as soon as the button text becomes "Close", so a job that waits for its page to
    // be dismissed ends with nobody there. The text is fetched through GetButtonText, which takes
    // the lock itself; locking here as well would lock a non-recursive mutex twice.
    bool IsCancelled() const override { return GetButtonText() == u"Close"; }
    bool IsOpen() const override { return true; }
    void Close() override {}

private:
    mutable std::mutex m_mutex;
    // Shared with the fixture, so the texts can still be read once the page is destroyed. Pages of
    // later runs append to the same vector.
    std::shared_ptr<std::vector<CWString>> m_spTexts;
    // Has to start as something other than "Close", or the first IsCancelled would already stop
    // the job.
    CWString m_strButton{u"Cancel"};
};

// One row of the other library. The name needs an extension: Serve drops the dot with substr(1),
// which throws on an empty string.
struct SRemoteFile {
    std::string strName; // under "/files/"
    const char16_t* szArtist;
    const char16_t* szAlbum;
    const char16_t* szMediaType;
    std::string strContent;
};

// One database plays both sides in turn: Serve fills it as the other library, zips it, clears it
// and loads it again as the local one. A test that syncs calls Serve first, then adds local
// records or changes m_options, then calls RunSync.
class LibrarySyncJobTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        m_spTexts = std::make_shared<std::vector<CWString>>();
        SetActionProgressPageFactory([this](const CWString&) { return std::make_unique<CSyncTestPage>(m_spTexts); });
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_aMessages.push_back(CWString(request.m_strText));
            // Starts from the default answer and replaces only the result, and only if a test has
            // set m_nAnswer. The member is read at each box, so a test can change its answer
            // between two commands.
            SMessageBoxAnswer answer = DefaultMessageBoxAnswer(request);
            if (m_nAnswer)
                answer.m_nResult = m_nAnswer;
            return answer;
        });
        m_options.strServerAddress = CWString::FromUtf8("d01o://" + m_server.Url("/").substr(7));
        m_options.bMergeFiles = true;
        // Audio and video use rules with fields, images and data a fixed folder. Each location
        // ends in "/" because the file's name is put straight after it.
        m_options.astrLocations[eSyncAudio] = Utf(Synced()) + u"/[Artist]/[Album]/";
        m_options.astrLocations[eSyncImages] = Utf(Synced()) + u"/Images/";
        m_options.astrLocations[eSyncVideo] = Utf(Synced()) + u"/Video/[Album]/";
        m_options.astrLocations[eSyncData] = Utf(Synced()) + u"/Data/";
    }

    void TearDown() override
    {
        // Both hooks capture the fixture, so they are emptied here; one left in place would point
        // at a destroyed object when the next test runs.
        SetActionProgressPageFactory({});
        SetMessageBoxResponder({});
        CLibraryTest::TearDown();
    }

    static CWString Utf(const fs::path& path) { return CWString::FromUtf8(path.string()); }
    fs::path Synced() const { return HomePath() / "Synced"; }

    void AddLibraryFields()
    {
        // Media Type is the field the sync's search selects by, see BuildMediaTypeSearch. Comment
        // holds a text that only the server's records have, which shows where a merged value came
        // from.
        AddCommonFields();
        AddField(u"Media Type");
        AddField(u"File Type");
        AddField(u"Comment");
    }

    // The other library with the files, served as the server does; the fixture's library is
    // then an empty local one with the same fields.
    void Serve(const std::vector<SRemoteFile>& aFiles)
    {
        // A failing ASSERT leaves Serve only, not the test that called it: the failure is recorded
        // and the test body goes on.
        ASSERT_TRUE(Db().Load());
        AddLibraryFields();
        for (const SRemoteFile& file : aFiles) {
            CMediaFile* pRecord = AddRecord();
            // The relative name "files/one.mp3" corresponds to the path "/files/one.mp3" that the
            // job later requests.
            pRecord->SetString(u"Filename", CWString::FromUtf8("files/" + file.strName), false);
            pRecord->SetString(u"Name", CWString::FromUtf8(file.strName), false);
            pRecord->SetString(u"Artist", file.szArtist, false);
            pRecord->SetString(u"Album", file.szAlbum, false);
            pRecord->SetString(u"Media Type", file.szMediaType, false);
            // The extension comes with its dot, so ".mp3" is stored as "mp3".
            pRecord->SetString(u"File Type", CWString::FromUtf8(fs::path(file.strName).extension().string().substr(1)),
                               false);
            pRecord->SetString(u"Comment", u"from the server", false);
            // A file without content is one the server no longer has.
            if (!file.strContent.empty())
                m_server.AddFile(file.strName, file.strContent);
        }
        // The records have to be written out before the zip is made, because ZipFolder packs what
        // is in the folder and not what is in memory.
        ASSERT_TRUE(Db().Save(false, true));
        Db().Unload(false);
        const fs::path zip = HomePath() / "server.zip";
        ASSERT_EQ(1, ZipFolder(LibraryFolder(), u"*.*", Utf(zip), 0));
        std::ifstream in(zip, std::ios::binary);
        // Built from iterators over a binary stream, so zero bytes inside the archive are kept.
        m_server.SetAnswer("/GetLibrary", std::string(std::istreambuf_iterator<char>(in), {}));
        m_server.SetAnswer("/GetVersion", "", kVersionHeaders);
        // Only after the archive has been read can the folder be emptied. Without this step the
        // server's records would already be local ones and the sync would have nothing new to
        // merge.
        ASSERT_TRUE(HVDB::ClearLibraryFolder(LibraryFolder()));
        ASSERT_TRUE(Db().Load());
        AddLibraryFields();
    }

    // Runs the job to its end; the last text on its page.
    CWString RunSync(std::unique_ptr<CLibrarySyncJob>* pspJob = nullptr)
    {
        // The job merges into Db(), so the library has to be loaded before this call; Serve does
        // that, and a test without Serve does it itself.
        auto spJob = std::make_unique<CLibrarySyncJob>(m_options, &Db());
        EXPECT_TRUE(spJob->Launch());
        spJob->WaitForExit();
        // With no text at all this gives an empty string, so the caller's StartsWith check fails
        // instead of back() being called on an empty vector.
        const CWString strLast = m_spTexts->empty() ? CWString() : m_spTexts->back();
        // Handing the job over lets a test ask for its results after the run; otherwise it is
        // destroyed on return.
        if (pspJob)
            *pspJob = std::move(spJob);
        return strLast;
    }

    // Looks at records and not at the disk: null means that the library has no record for the
    // path, whether or not a file is there.
    CMediaFile* Local(const fs::path& path) { return Db().GetMFDB()->FindFile(Utf(path), kSavedInLibrary); }

    // A missing file reads as an empty string, so comparing the result with non-empty content also
    // proves that the file exists.
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    CHttpTestServer m_server;
    SLibrarySyncOptions m_options;
    std::shared_ptr<std::vector<CWString>> m_spTexts;
    std::vector<CWString> m_aMessages;
    // 0 leaves the default answer of each message box in force.
    int m_nAnswer = 0;
};

TEST_F(LibrarySyncJobTest, NewFilesArriveUnderTheirRuleWithTheServersFields)
{
    // Only a record is made for this path, never a file; the list of files not in sync is expected
    // to name it all the same.
    const fs::path kept = HomePath() / "local" / "kept.mp3";
    Serve({{"one.mp3", u"Tessel", u"Harbour", u"Audio", std::string(3000, 'a')},
           {"two.flac", u"Tessel", u"Harbour", u"Audio", std::string(5000, 'b')},
           {"pic.jpg", u"", u"", u"Image", "JPEGDATA"}});
    // Added after Serve, since Serve clears the library and would take an earlier record with it.
    CMediaFile* pKept = AddRecord();
    pKept->SetString(u"Filename", Utf(kept), false);
    pKept->SetString(u"Media Type", u"Audio", false);

    std::unique_ptr<CLibrarySyncJob> spJob;
    const CWString strLast = RunSync(&spJob);
    // Only the beginning is compared, as the text after the parenthesis depends on the run.
    EXPECT_TRUE(strLast.StartsWith(u"Complete (", ECase::Sensitive)) << strLast.ToUtf8();
    EXPECT_TRUE(spJob->WasLoaded());
    EXPECT_EQ(3, spJob->GetMergedCount());

    const fs::path album = Synced() / "Tessel" / "Harbour";
    // Each file has its own letter and length, so swapped or cut-off downloads would show.
    EXPECT_EQ(std::string(3000, 'a'), Read(album / "one.mp3"));
    EXPECT_EQ(std::string(5000, 'b'), Read(album / "two.flac"));
    EXPECT_EQ("JPEGDATA", Read(Synced() / "Images" / "pic.jpg"));
    for (const fs::path& path : {album / "one.mp3", album / "two.flac"}) {
        CMediaFile* pRecord = Local(path);
        ASSERT_NE(nullptr, pRecord) << path;
        EXPECT_EQ(u"Tessel", pRecord->GetString(u"Artist"));
        EXPECT_EQ(u"from the server", pRecord->GetString(u"Comment"));
        // The ".dat" file holds a download in progress and must be gone once the file is complete.
        EXPECT_FALSE(fs::exists(path.string() + ".dat"));
    }
    // The local file the server lacks is listed.
    CRefPtr<CPlaylistEx> spList = Db().GetPLDB()->GetPlaylistByPath(u"Library Sync - Files Not In Sync");
    ASSERT_TRUE(spList);
    CMediaInfoArray listed(&Db());
    Db().GetPLDB()->GetPlaylistFiles(spList->GetID(), listed);
    // An ASSERT, because the next line reads the first key and needs the list to have one.
    ASSERT_EQ(1, listed.GetCount());
    EXPECT_EQ(pKept->GetKey(), listed.GetKeyAt(0));

    // A second run finds the files in place: nothing is downloaded again.
    const int nRequests = m_server.GetRequestCount();
    m_spTexts->clear();
    (void)RunSync();
    EXPECT_EQ(nRequests + 2, m_server.GetRequestCount()) << "only the version and the library";
}

TEST_F(LibrarySyncJobTest, RemoteValuesStayUnderTheLocation)
{
    // Three ways a value could lead out of the location: climbing with "..", starting at the root,
    // and using backslashes as separators.
    Serve({{"up.mp3", u"../..", u"../x", u"Audio", "UP"},
           {"abs.mp3", u"/etc", u"/tmp/x", u"Audio", "ABS"},
           {"back.mp3", u"a\\..\\..", u"..", u"Audio", "BACK"}});
    const CWString strLast = RunSync();
    EXPECT_TRUE(strLast.StartsWith(u"Complete (", ECase::Sensitive)) << strLast.ToUtf8();
    int nFound = 0;
    // Walks the whole home folder and not just Synced(), so a file that landed beside the location
    // is found and reported with its path.
    for (const auto& entry : fs::recursive_directory_iterator(HomePath())) {
        const std::string strName = entry.path().filename().string();
        if (strName != "up.mp3" && strName != "abs.mp3" && strName != "back.mp3")
            continue;
        ++nFound;
        // A file at Synced()/x/up.mp3 gives "x/up.mp3", while one directly in the home folder
        // gives "../up.mp3", whose first part is "..". The empty case is tested first because an
        // empty path has no first part to read.
        const fs::path relative = entry.path().lexically_relative(Synced());
        EXPECT_FALSE(relative.empty() || *relative.begin() == "..") << entry.path();
    }
    // Without this count the loop would pass with no file found, and a file that ended up above
    // the home folder would go unnoticed.
    EXPECT_EQ(3, nFound);
    EXPECT_FALSE(fs::exists("/tmp/x/abs.mp3"));
}

TEST_F(LibrarySyncJobTest, AFailedDownloadLeavesThatFileOutAndResumesFromItsDat)
{
    // The server lost one file; another arrived in part before.
    Serve({{"gone.mp3", u"A", u"B", u"Audio", ""}, {"half.mp3", u"A", u"B", u"Audio", std::string(4000, 'h')}});
    const fs::path album = Synced() / "A" / "B";
    // The folder must exist first, as an output stream creates a file but not the folders above
    // it.
    fs::create_directories(album);
    // The stream is a temporary that closes at the end of this statement, so the 1000 bytes are on
    // disk before the job starts.
    std::ofstream(album / "half.mp3.dat", std::ios::binary) << std::string(1000, 'h');
    const CWString strLast = RunSync();
    // One file that cannot be fetched does not fail the run: the job still reports that it is
    // complete.
    EXPECT_TRUE(strLast.StartsWith(u"Complete (", ECase::Sensitive)) << strLast.ToUtf8();
    // Appending the whole file to the partial one would give 5000 bytes. As all the bytes are
    // alike, the content cannot tell a resumed download from a fresh one; the range check below
    // does.
    EXPECT_EQ(std::string(4000, 'h'), Read(album / "half.mp3"));
    bool bRanged = false;
    // "bytes=1000-" asks for everything from offset 1000, here the remaining 3000 of 4000 bytes.
    // The header is looked up in lower case, and count goes before at because at throws when the
    // header is absent.
    for (const CHttpTestServer::SRequest& request : m_server.GetRequests())
        bRanged |= request.strPath == "/files/half.mp3" && request.headers.count("range") &&
                   request.headers.at("range") == "bytes=1000-";
    EXPECT_TRUE(bRanged) << "the download did not go on from the partial file";
    EXPECT_NE(nullptr, Local(album / "half.mp3"));
    // The lost file must leave no trace: no record, no target file and no partial file.
    EXPECT_EQ(nullptr, Local(album / "gone.mp3"));
    EXPECT_FALSE(fs::exists(album / "gone.mp3"));
    EXPECT_FALSE(fs::exists(album / "gone.mp3.dat"));
}

TEST_F(LibrarySyncJobTest, AnUnloadableLibraryIsReportedAsAFailure)
{
    // Serve is not used here; the version is answered as usual, so the only thing wrong is the
    // library archive.
    ASSERT_TRUE(Db().Load());
    m_server.SetAnswer("/GetVersion", "", kVersionHeaders);
    m_server.SetAnswer("/GetLibrary", "not a zip archive");
    std::unique_ptr<CLibrarySyncJob> spJob;
    const CWString strLast = RunSync(&spJob);
    EXPECT_FALSE(spJob->WasLoaded());
    EXPECT_TRUE(strLast.StartsWith(u"Failed: ", ECase::Sensitive)) << strLast.ToUtf8();
    // Looks through all the texts, since a "Complete" shown before the failure would not be seen
    // in the last one.
    for (const CWString& strText : *m_spTexts)
        EXPECT_FALSE(strText.StartsWith(u"Complete", ECase::Sensitive));
    // Nothing was compared, so the list that a completed run makes must not exist.
    EXPECT_FALSE(Db().GetPLDB()->GetPlaylistByPath(u"Library Sync - Files Not In Sync"));
}

TEST_F(LibrarySyncJobTest, ConvertedFilesAskTheServerWithAnEncodedQuery)
{
    // The server does not convert anything: it hands out the stored "CONVERTED" for
    // "/files/song.flac" whatever the query says. The test is about the request and the target's
    // name.
    Serve({{"song.flac", u"A", u"B", u"Audio", "CONVERTED"}, {"song2.mp3", u"A", u"B", u"Audio", "MP3"}});
    // The name and the settings contain "&", "=" and spaces, which would break up the query if
    // they were sent as they are.
    m_options.strEncoderName = u"MP3 & More";
    m_options.strEncoderExtension = u"mp3";
    m_options.strEncoderSettings = u"q=2&x y";
    m_options.nConvertMode = kSyncConvertIfNecessary;
    (void)RunSync();
    // The target takes the encoder's extension, so song.flac arrives as song.mp3. song2.mp3
    // already has that extension and is fetched without a query.
    EXPECT_EQ("CONVERTED", Read(Synced() / "A" / "B" / "song.mp3"));
    EXPECT_EQ("MP3", Read(Synced() / "A" / "B" / "song2.mp3"));
    std::vector<std::string> aQueries;
    // rfind with position 0 tests for a prefix, which leaves out the version and library requests.
    // strQuery brings its own "?" and adds nothing when there is no query.
    for (const CHttpTestServer::SRequest& request : m_server.GetRequests())
        if (request.strPath.rfind("/files/", 0) == 0)
            aQueries.push_back(request.strPath + request.strQuery);
    // A space becomes %20, "&" becomes %26 and "=" becomes %3d with a lower-case digit, while the
    // "&" between codec and settings stays as the separator. Comparing vectors also fixes the
    // order of the requests.
    EXPECT_EQ((std::vector<std::string>{"/files/song.flac?codec=MP3%20%26%20More&settings=q%3d2%26x%20y",
                                        "/files/song2.mp3"}),
              aQueries);
}

TEST_F(LibrarySyncJobTest, ARuleSeesThePathOnTheOtherPCAndTheRecordKeepsItsAddress)
{
    // Set before Load; the tests that do this use Artist and the other fields without calling
    // AddLibraryFields.
    Db().SetMergeBuiltInFields(true);
    ASSERT_TRUE(Db().Load());
    // Differs from the path given to BuildTargetPath, so the results show which of the two a rule
    // has read.
    const CWString strAddress = u"http://127.0.0.1:5555/files/clip.mp4";
    CMediaFile* pRemote = AddRecord();
    pRemote->SetString(u"Filename", strAddress, false);
    pRemote->SetString(u"Artist", u"Tessel", false);
    // Rules that read the file name directly or through a calculated field, and one that does not;
    // a value's "/" becomes "_" as in every path rule.
    const struct {
        const char16_t* pszRule;
        const char16_t* pszExpected;
    } aCases[] = {
        {u"/s/[Artist]/", u"/s/Tessel/clip"},
        {u"/s/[Filename (name)]/", u"/s/clip.mp4/clip"},
        {u"/s/[Filename (path)]/", u"/s/_music_Clips_/clip"},
        {u"/s/[Filename]/", u"/s/_music_Clips_clip.mp4/clip"},
    };
    // "/music/Clips/" as a value turns into "_music_Clips_", with no part of the address in it.
    // The result ends in "clip" without an extension. One record serves all the cases, so a file
    // name left changed by one call would also disturb the next.
    for (const auto& c : aCases) {
        EXPECT_EQ(CWString(c.pszExpected),
                  CLibrarySyncJob::BuildTargetPath(pRemote, u"/music/Clips/clip.mp4", c.pszRule))
            << CWString(c.pszRule).ToUtf8();
        EXPECT_EQ(strAddress, pRemote->GetString(u"Filename"));
    }
}

TEST(LibrarySyncOptions, MediaTypeSearchAndOkChecks)
{
    SLibrarySyncOptions options;
    options.strServerAddress = u"d01o://host:80";
    EXPECT_EQ(u"[Media Type]=[Audio],[Image],[Video],[Data]", options.BuildMediaTypeSearch());
    // Check gives null when the options are in order and otherwise the message for the user.
    EXPECT_EQ(nullptr, options.Check());
    // The flags stand in the order audio, image, video, data, so the second and the fourth give
    // [Image],[Data].
    options.abIncluded = {false, true, false, true};
    EXPECT_EQ(u"[Media Type]=[Image],[Data]", options.BuildMediaTypeSearch());
    options.abIncluded = {false, false, false, false};
    EXPECT_EQ(u"[Media Type]=[]", options.BuildMediaTypeSearch());
    // The address is still valid here, so the message can only be about the media types. Wrapping
    // both sides in CWString compares the texts and not the pointers.
    EXPECT_EQ(CWString(u"Please select at least one media type in the file location area."), CWString(options.Check()));
    // One type is switched on again, which leaves the address as the only thing Check can object
    // to.
    options.abIncluded[eSyncData] = true;
    for (const char16_t* pszAddress : {u"", u"D01O://host:80", u"http://host:80", u"d01o:/host"}) {
        options.strServerAddress = pszAddress;
        EXPECT_EQ(CWString(u"Please enter a valid server address. (valid addresses must start with 'd01o://')"),
                  CWString(options.Check()))
            << CWString(pszAddress).ToUtf8();
    }
}

TEST_F(LibrarySyncJobTest, LocationRowsKeepAnUncheckedLocationAndResetAsksFirst)
{
    CEncoderManager encoders(CWString(), kSyncDontConvert, kLibrarySyncEncoderSection);
    // The model writes its changes into this object, where the checks below read them; m_options
    // stays as it was. It is declared before the model and so outlives it.
    SLibrarySyncOptions options = m_options;
    CSyncOptionRows model(options, encoders);
    auto spRows = MakeVXWnd<VXPropertyList>();
    model.Fill(*spRows);
    const CWString strAudio = CSyncOptionRows::LocationRowPath(eSyncAudio);
    const CWString strRule = options.astrLocations[eSyncAudio];

    // The user clears the box: the type is left out and its location kept.
    (void)spRows->AddCheckEditRow(strAudio, 0, strRule);
    // Changing a row touches only the list; the options follow when this call takes the rows over,
    // so it is repeated after each change.
    model.UpdateLocationRows(*spRows, true);
    EXPECT_FALSE(options.abIncluded[eSyncAudio]);
    EXPECT_EQ(strRule, options.astrLocations[eSyncAudio]);
    // Checked again, the row holds the old location.
    int bChecked = 0;
    // The text is read from the row and put back with the box checked. Had clearing the box
    // emptied the row, an empty location would come back and the comparison with strRule would
    // fail.
    CWString strText;
    (void)spRows->GetCheckEditValue(strAudio, bChecked, strText);
    (void)spRows->AddCheckEditRow(strAudio, 1, strText);
    model.UpdateLocationRows(*spRows, true);
    (void)spRows->GetCheckEditValue(strAudio, bChecked, strText);
    EXPECT_EQ(1, bChecked);
    EXPECT_EQ(strRule, strText);
    EXPECT_TRUE(options.abIncluded[eSyncAudio]);

    // Reset answered No keeps the locations; Yes brings the defaults.
    m_nAnswer = IDNO;
    // True in both cases, for No as well as for Yes: it says that the command was handled, not
    // that anything was reset.
    EXPECT_TRUE(model.OnCommand(*spRows, u"File Locations\\Reset locations to default..."));
    EXPECT_EQ(strRule, options.astrLocations[eSyncAudio]);
    ASSERT_EQ(1u, m_aMessages.size());
    EXPECT_EQ(u"Are you sure you want to reset the file locations to the defaults?", m_aMessages[0]);
    m_nAnswer = IDYES;
    EXPECT_TRUE(model.OnCommand(*spRows, u"File Locations\\Reset locations to default..."));
    // The defaults themselves are not spelled out; it is enough that the rule has changed and
    // still ends in the "/" that a file name can follow.
    EXPECT_NE(strRule, options.astrLocations[eSyncAudio]);
    EXPECT_EQ(u"/", options.astrLocations[eSyncAudio].Right(1));
}

} // namespace

// Files of one folder come one after another, and awkward values and names in each: every
// target is the one the rule gives each file alone.
TEST_F(LibrarySyncJobTest, AnalysisGivesEachFileOfAFolderItsOwnSafeTarget)
{
    Db().SetMergeBuiltInFields(true);
    ASSERT_TRUE(Db().Load());
    // Blanks around a name and leading dots go, so " b .mp3" becomes "b.mp3" and ".c.mp3" becomes
    // "c.mp3". A folder loses its trailing dots and blanks, ":" and "*" become "_", a tab becomes
    // a blank, an empty album reads "Unknown Album", and the extension is put in lower case.
    const struct {
        const char16_t* pszArtist;
        const char16_t* pszAlbum;
        const char16_t* pszName;     // under "/files/"
        const char16_t* pszExpected; // under the synced folder; empty: skipped
    } aCases[] = {
        {u"Lumen", u"One", u"a.mp3", u"/Lumen/One/a.mp3"},
        {u"Lumen", u"One", u" b .mp3", u"/Lumen/One/b.mp3"},
        {u"Lumen", u"One", u".c.mp3", u"/Lumen/One/c.mp3"},
        {u"Lumen", u"One", u"d:e*.flac", u"/Lumen/One/d_e_.flac"},
        {u"Lumen", u"One", u"..", u""},
        {u"Dots.", u"Two. .", u"f.mp3", u"/Dots/Two/f.mp3"},
        {u"Dots.", u"Two. .", u"g.mp3", u"/Dots/Two/g.mp3"},
        {u" Lead", u"", u"h.mp3", u"/Lead/Unknown Album/h.mp3"},
        {u"a/b", u"c\\d", u"i.mp3", u"/a_b/c_d/i.mp3"},
        {u"Tab\tbed", u"One", u"k.mp3", u"/Tab bed/One/k.mp3"},
        {u"Lumen", u"One", u"l.MP3", u"/Lumen/One/l.mp3"},
        {u"Lumen", u"One", u"m.mp3", u"/Lumen/One/m.mp3"},
    };
    CMediaInfoArray files(&Db());
    for (const auto& c : aCases) {
        CMediaFile* pRemote = AddRecord();
        pRemote->SetString(u"Filename", u"http://127.0.0.1:5555/files/" + CWString(c.pszName), false);
        pRemote->SetString(u"Artist", c.pszArtist, false);
        pRemote->SetString(u"Album", c.pszAlbum, false);
        pRemote->SetString(u"Media Type", u"Audio", false);
        files.Append(pRemote->GetKey());
    }
    // The job is never launched: AnalyzeFiles is called directly on records made here, so nothing
    // is requested from the server.
    CLibrarySyncJob job(m_options, &Db());
    std::vector<CLibrarySyncJob::SMergeFile> aExisting;
    std::vector<CLibrarySyncJob::SMergeFile> aNew;
    job.AnalyzeFiles(files, aExisting, aNew);
    // Nothing has been created under the synced folder, so no target can count as already there.
    EXPECT_TRUE(aExisting.empty());
    // Of the twelve rows the one named ".." is skipped, which leaves eleven targets, in the order
    // of the rows.
    std::vector<CWString> astrExpected;
    for (const auto& c : aCases)
        if (*c.pszExpected)
            astrExpected.push_back(Utf(Synced()) + c.pszExpected);
    std::vector<CWString> astrTargets;
    for (const auto& file : aNew)
        astrTargets.push_back(file.strLocalPath);
    EXPECT_EQ(astrExpected, astrTargets);
}

// Files already on this PC and files whose folder is there or not, or is a file, over more
// files than one look-up in the local library takes: each file is sorted as a look at it alone
// would sort it, in the order of the other library, and paired with the local record of its
// target where there is one, whether or not the file is on disk.
TEST_F(LibrarySyncJobTest, AnalysisSortsEachFileByWhetherItIsOnThisPC)
{
    Db().SetMergeBuiltInFields(true);
    ASSERT_TRUE(Db().Load());
    // Of the folders in the table only Lumen/One exists, so the rows that write a file must name
    // this one.
    fs::create_directories(Synced() / "Lumen" / "One");
    // A plain file where the artist's folder would be: a look for Plain/Z/e0.mp3 has to pass
    // through something that is not a folder.
    std::ofstream(Synced() / "Plain") << "not a folder";
    const struct {
        const char* pszArtist;
        const char* pszAlbum;
        const char* pszName;
        bool bOnDisk;
    } aCases[] = {
        {"Lumen", "One", "a", true},  {"Lumen", "Two", "b", false}, // its album's folder is missing
        {"Gone", "X", "c", false},                                  // its artist's folder is missing
        {"Gone", "Y", "d", false},    {"Plain", "Z", "e", false},   // its artist's folder is a file
        {"Lumen", "One", "f", false},                               // its folder is there, the file is not
        {"Lumen", "One", "g", true},
    };
    CMediaInfoArray files(&Db());
    std::vector<std::pair<CWString, int>> aExpectedExisting;
    std::vector<std::pair<CWString, int>> aExpectedNew;
    std::vector<std::pair<int, int>> aExpectedPairs; // remote key, local key or -1
    // Seven rows times 40 rounds make 280 files, more than the 256 of one look-up. The round
    // number goes into each name, from a0.mp3 to a39.mp3, so no two targets are the same.
    for (int nRound = 0; nRound < 40; ++nRound) {
        for (const auto& c : aCases) {
            const std::string strName = c.pszName + std::to_string(nRound) + ".mp3";
            CMediaFile* pRemote = AddRecord();
            pRemote->SetString(u"Filename", u"http://127.0.0.1:5555/files/" + CWString::FromUtf8(strName), false);
            pRemote->SetString(u"Artist", CWString::FromUtf8(c.pszArtist), false);
            pRemote->SetString(u"Album", CWString::FromUtf8(c.pszAlbum), false);
            pRemote->SetString(u"Media Type", u"Audio", false);
            files.Append(pRemote->GetKey());
            const fs::path target = Synced() / c.pszArtist / c.pszAlbum / strName;
            if (c.bOnDisk)
                std::ofstream(target) << "on this PC";
            (c.bOnDisk ? aExpectedExisting : aExpectedNew).emplace_back(Utf(target), pRemote->GetKey());
            // Every third round some targets have records here, the last ones past the first
            // look-up's 256 files.
            int nLocalKey = -1;
            // Rounds 0, 3 and so on up to 39 make 14 rounds with two local records each. Row "a"
            // is on disk and row "f" is not, which shows that pairing does not depend on the file.
            // Round 39 begins at file 273 counted from 0, well into the second look-up.
            if (nRound % 3 == 0 && (c.pszName[0] == 'a' || c.pszName[0] == 'f')) {
                CMediaFile* pLocal = AddRecord();
                pLocal->SetString(u"Filename", Utf(target), false);
                nLocalKey = pLocal->GetKey();
            }
            aExpectedPairs.emplace_back(pRemote->GetKey(), nLocalKey);
        }
    }
    // Guards the test itself: with fewer rows or rounds a single look-up would do and the boundary
    // would no longer be crossed.
    ASSERT_GT(files.GetCount(), 256);
    CLibrarySyncJob job(m_options, &Db());
    std::vector<CLibrarySyncJob::SMergeFile> aExisting;
    std::vector<CLibrarySyncJob::SMergeFile> aNew;
    job.AnalyzeFiles(files, aExisting, aNew);
    // Reduces each entry to its target and remote key, so that one comparison covers content and
    // order.
    const auto fnTargets = [](const std::vector<CLibrarySyncJob::SMergeFile>& aFiles) {
        std::vector<std::pair<CWString, int>> aTargets;
        for (const auto& file : aFiles)
            aTargets.emplace_back(file.strLocalPath, file.nRemoteKey);
        return aTargets;
    };
    EXPECT_EQ(aExpectedExisting, fnTargets(aExisting));
    EXPECT_EQ(aExpectedNew, fnTargets(aNew));
    for (const auto& [nRemoteKey, nLocalKey] : aExpectedPairs) {
        // -1 is the answer for a file without a local record. The way back is checked only where
        // there is a pair.
        EXPECT_EQ(nLocalKey, job.GetLocalKey(nRemoteKey)) << nRemoteKey;
        if (nLocalKey >= 0)
            EXPECT_EQ(nRemoteKey, job.GetRemoteKey(nLocalKey)) << nLocalKey;
    }
}
