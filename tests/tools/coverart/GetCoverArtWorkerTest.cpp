// The cover-art lookup against a loopback server: one result list per album, the sources
// and what they are asked, candidates that do not decode dropped, the library picture found
// on the server by its checksum, downloads kept inside their folder, and the choice stored
// into the file or its failure dated.

#include "tools/coverart/GetCoverArtWorker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include "core/ByteBuffer.h"
#include "core/Crc64.h"
#include "core/DateTime.h"
#include "library/filelists/MediaInfoArray.h"
#include "system/xml/XmlPropertyHolder.h"
#include "tools/coverart/CoverArtTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Follows the worker through its life: LookupFile gathers candidates for the album of one file,
// GetResults hands out that album's list, and ApplyChoice writes the selected picture or a failure
// date into a file. The online sources are stood in for by m_services, whose Kordex answer is a
// list of addresses separated by "|" and whose recorded calls the tests count. The pictures behind
// those addresses come from m_server, so its request count shows what was downloaded.
// PrepareFileList and GetOneFilePerAlbum, which narrow a file list before any lookup, are tested
// on their own.
class GetCoverArtWorkerTest : public CCoverArtTest {
protected:
    // The date is one value inside an XML property text kept in a single field. It is returned as
    // text, not as a number, so that a test can check its decimals; empty means no failure was
    // dated.
    CWString LastFailedDate(CMediaFile* pFile)
    {
        return CXmlPropertyHolder(pFile->GetString(kFieldGetCoverArtInfo)).Get(kLastFailedDateValue);
    }
    // Replaces the whole property text with one that holds only the date, so other values in the
    // field would be lost.
    void SetLastFailedDate(CMediaFile* pFile, double dDate)
    {
        CXmlPropertyHolder info;
        CWString strDate;
        // Five decimals of a day are steps of 0.864 seconds, the same precision ApplyChoice is
        // expected to write.
        strDate.SetDouble(dDate, 5);
        info.SetString(kLastFailedDateValue, strDate);
        pFile->SetString(kFieldGetCoverArtInfo, info.ToXml(), false);
    }
};

TEST_F(GetCoverArtWorkerTest, TheSecondTrackOfAnAlbumAsksNoSourceAndSharesTheFirstTracksList)
{
    CMediaFile* pFirst = AddSong("one", u"Band", u"Record");
    CMediaFile* pSecond = AddSong("two", u"Band", u"Record");
    m_services.strKordexAnswer = Serve("cover.jpg", PictureBytes(40, 40));
    CGetCoverArtWorker worker(kRequesterBackgroundThread);
    int nLookedUp = 0;
    EXPECT_EQ(1, worker.LookupFile(pFirst, false, false, &nLookedUp));
    EXPECT_EQ(1, nLookedUp);
    // Taken after the first lookup, so an equal count later proves that neither a search nor a
    // picture was fetched for the second track.
    const int nRequests = m_server.GetRequestCount();
    EXPECT_EQ(1, worker.LookupFile(pSecond, false, false));
    EXPECT_EQ(1U, m_services.aKordexCalls.size()) << "the second track asked the service again";
    EXPECT_EQ(nRequests, m_server.GetRequestCount());
    // The pointers are compared, not the contents: both tracks must reach the same list object, so
    // that a choice made through one track holds for the whole album.
    EXPECT_EQ(worker.GetResults(pFirst), worker.GetResults(pSecond));
    EXPECT_EQ(1, worker.LockGetAlbumCount());
}

TEST_F(GetCoverArtWorkerTest, TheSearchSplitsTheAlbumKeyAndKeepsMultipleArtistsForTheServer)
{
    struct SCase {
        const char16_t* pszArtist;
        const char16_t* pszAlbum;
        const char16_t* pszAlbumArtist;
        const char16_t* pszSearchArtist;
        const char16_t* pszSearchAlbum;
        const char* szWhy;
    };
    // The artist ends at the first " - " of the key. "One - Hits - Live" must give "One" and "Hits
    // - Live"; a split at the last separator would give "One - Hits" and "Live".
    const SCase kCases[] = {
        {u"Band", u"Record", u"", u"Band", u"Record", "artist and album"},
        {u"Band", u"", u"", u"Band", u"", "a key without \" - \" is the artist alone"},
        {u"One", u"Mix", u"(Multiple Artists)", u"(Multiple Artists)", u"Mix", "a mix album"},
        {u"One", u"Hits - Live", u"", u"One", u"Hits - Live", "the album keeps its own separator"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The recorded calls outlive a pass of the loop, so they are cleared for the count of one
        // below to hold in each case.
        m_services.aKordexCalls.clear();
        CGetCoverArtWorker worker(kRequesterCoverArtDialog);
        (void)worker.LookupFile(AddSong("s", c.pszArtist, c.pszAlbum, c.pszAlbumArtist), false, false);
        // Must stop the test on failure, because the next lines read element 0.
        ASSERT_EQ(1U, m_services.aKordexCalls.size());
        EXPECT_EQ(CWString(c.pszSearchArtist), m_services.aKordexCalls[0].first);
        EXPECT_EQ(CWString(c.pszSearchAlbum), m_services.aKordexCalls[0].second);
    }
}

TEST_F(GetCoverArtWorkerTest, AnAutomaticRunStopsAfterTheFirstCandidateThatLoadsAndTheChooserTakesAllThatDecode)
{
    // Served with a .jpg name and a normal answer, so only the attempt to decode it can show that
    // it is no picture.
    const CWString strGarbage = Serve("garbage.jpg", std::string(600, 'x'));
    const CWString strJpeg = Serve("big.jpg", PictureBytes(50, 40));
    const CWString strPng = Serve("small.png", PictureBytes(20, 20, true));
    // The order carries the test: the unreadable entry comes before the first good one, and
    // another good one follows.
    m_services.strKordexAnswer = strGarbage + u"|" + strJpeg + u"|" + strPng;

    CGetCoverArtWorker automatic(kRequesterAutoImport);
    ASSERT_EQ(1, automatic.LookupFile(AddSong("a", u"Band", u"Auto"), false, false));
    // This second song was never looked up itself; its list is found through the album it shares
    // with the first.
    CCoverArtResults* pAuto = automatic.GetResults(AddSong("b", u"Band", u"Auto"));
    ASSERT_NE(nullptr, pAuto);
    ASSERT_EQ(1, pAuto->GetCount());
    EXPECT_EQ(strJpeg, pAuto->GetAt(0)->m_strSource);
    // Two requests are the garbage, which has to be fetched to be rejected, and the JPEG that
    // loads and ends the run.
    EXPECT_EQ(2, m_server.GetRequestCount()) << "the PNG after the first loadable JPEG was downloaded";

    // A new worker and a new album, so that the short list of the automatic run cannot answer this
    // lookup.
    CGetCoverArtWorker chooser(kRequesterCoverArtDialog);
    CMediaFile* pSong = AddSong("c", u"Band", u"Chooser");
    ASSERT_EQ(1, chooser.LookupFile(pSong, true, false));
    CCoverArtResults* pAll = chooser.GetResults(pSong);
    ASSERT_EQ(2, pAll->GetCount()) << "the garbage is dropped, the others kept";
    EXPECT_EQ(strJpeg, pAll->GetAt(0)->m_strSource);
    EXPECT_EQ(strPng, pAll->GetAt(1)->m_strSource);
    for (int i = 0; i < pAll->GetCount(); ++i) {
        const fs::path local(pAll->GetAt(i)->m_strLocalFile.ToUtf8());
        EXPECT_TRUE(fs::exists(local));
        // The folder's text ends in a slash, so parent_path only strips that slash and yields the
        // folder itself. The file's parent_path must be the same folder, not one below or above
        // it.
        EXPECT_EQ(fs::path(chooser.GetDownloadsFolder().ToUtf8()).parent_path(), local.parent_path());
    }
    // Only the seven characters of the size are compared; what follows them in the description is
    // left open.
    EXPECT_EQ(u"50 x 40", pAll->GetAt(0)->GetDescription().Left(7));
}

TEST_F(GetCoverArtWorkerTest, AServerAnswerNamingALocalFileIsNotRead)
{
    // A real picture that would decode, so a result of 0 means the address was refused and not
    // that the content was bad.
    const CWString strLocal = WritePicture(HomePath() / "private" / "secret.jpg", 30, 30);
    m_services.strKordexAnswer = strLocal + u"|file://" + strLocal;
    CGetCoverArtWorker worker(kRequesterCoverArtDialog);
    CMediaFile* pSong = AddSong("a", u"Band", u"Record");
    EXPECT_EQ(0, worker.LookupFile(pSong, true, false));
}

TEST_F(GetCoverArtWorkerTest, TheLibraryPictureOnTheServerIsFoundByItsChecksumAndNotDownloadedAgain)
{
    const std::string strLibraryBytes = PictureBytes(30, 30);
    const uint64_t nCrc = Crc64(strLibraryBytes.data(), strLibraryBytes.size());
    // The server's name for a picture is the upper and the lower 32 bits of its checksum as
    // decimal numbers, joined by "-". A checksum of 0x0000000200000005 would give "2-5.JPG".
    const std::string strName = std::to_string(static_cast<uint32_t>(nCrc >> 32)) + "-" +
                                std::to_string(static_cast<uint32_t>(nCrc & 0xFFFFFFFFU)) + ".JPG";
    const CWString strOnServer = Serve(strName, strLibraryBytes);
    const CWString strLarger = Serve("larger.jpg", PictureBytes(60, 60));

    struct SCase {
        bool bServerFirst;
        int nExpectedChoice;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {true, 0, "the server's first result is the library's own picture: it stays chosen"},
        {false, 1, "the library picture is on the server but not first: the larger one wins"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The same two addresses are given in both cases and only their order changes, so the
        // different choice can come from nothing else.
        m_services.strKordexAnswer = c.bServerFirst ? strOnServer + u"|" + strLarger : strLarger + u"|" + strOnServer;
        CMediaFile* pSong = AddSong(c.bServerFirst ? "first" : "second", u"Band", c.bServerFirst ? u"A" : u"B");
        // The exact bytes are written, since a picture saved anew could differ in a byte and so
        // have another checksum. The temporary stream closes at the end of the statement, before
        // the worker can read the file.
        std::ofstream(HomePath() / "media" / "cover.jpg", std::ios::binary) << strLibraryBytes;
        pSong->SetString(kFieldImageFile, Utf(HomePath() / "media" / "cover.jpg"), false);
        CGetCoverArtWorker worker(kRequesterCoverArtDialog);
        // The server goes on counting over both cases, so only the difference says what this
        // lookup fetched.
        const int nBefore = m_server.GetRequestCount();
        ASSERT_EQ(1, worker.LookupFile(pSong, true, true));
        CCoverArtResults* pResults = worker.GetResults(pSong);
        // The library picture and its copy on the server merge into one entry; without the match
        // by checksum there would be three.
        ASSERT_EQ(2, pResults->GetCount());
        // The library's entry stands at index 0 wherever the server listed it. It takes over the
        // server's address as its source, and m_bServerFirst keeps what its place in the answer
        // was.
        const CCoverArtCandidate* pLibrary = pResults->GetAt(0);
        EXPECT_TRUE(pLibrary->m_bFromLibrary);
        EXPECT_EQ(strOnServer, pLibrary->m_strSource);
        EXPECT_EQ(c.bServerFirst, pLibrary->m_bServerFirst);
        EXPECT_EQ(strLarger, pResults->GetAt(1)->m_strSource);
        EXPECT_EQ(1, m_server.GetRequestCount() - nBefore) << "the library picture was downloaded again";
        EXPECT_EQ(c.nExpectedChoice, pResults->GetSelected());
    }
}

TEST_F(GetCoverArtWorkerTest, WithGracenoteOnlyGracenoteIsAskedEvenWhenItFindsNothing)
{
    SetProductOptions({100, 139});
    CGetCoverArtWorker worker(kRequesterAutoImport);
    CMediaFile* pSong = AddSong("a", u"Band", u"Record");
    // No Gracenote picture is set yet, so the source is asked and finds nothing. This is the
    // moment when falling back to Kordex would show up as a recorded call.
    EXPECT_EQ(0, worker.LookupFile(pSong, false, false));
    EXPECT_EQ(1, m_services.nGracenoteCalls);
    EXPECT_TRUE(m_services.aKordexCalls.empty());

    m_services.strGracenoteBytes = PictureBytes(25, 25);
    // Another album, because the first one has been looked up already and its empty result could
    // stand in for a new request.
    CMediaFile* pOther = AddSong("b", u"Band", u"Other");
    EXPECT_EQ(1, worker.LookupFile(pOther, false, false));
    EXPECT_TRUE(m_services.aKordexCalls.empty());
}

TEST_F(GetCoverArtWorkerTest, WithoutTheKordexOptionNoOnlineSourceIsAsked)
{
    SetProductOptions({});
    CGetCoverArtWorker worker(kRequesterAutoImport);
    EXPECT_EQ(0, worker.LookupFile(AddSong("a", u"Band", u"Record"), false, false));
    EXPECT_TRUE(m_services.aKordexCalls.empty());
    EXPECT_EQ(0, m_services.nGracenoteCalls);
}

TEST_F(GetCoverArtWorkerTest, ADvdTitleSearchSkipsGenericNames)
{
    // The calls pile up over all five names, and the single call expected after the loop is the
    // one for "Big Film". The others cover upper and lower case, an added word and a name of one
    // blank.
    for (const char16_t* pszName : {u"DVD Video", u"dvd", u"DVD Volume", u" ", u"Big Film"}) {
        CMediaFile* pFile = Library()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        pFile->SetString(kFieldFilename, Utf(HomePath() / "film" / "VIDEO_TS.dvd"), false);
        pFile->SetString(kFieldMediaType, u"Video", false);
        pFile->SetString(kFieldName, pszName, false);
        CGetCoverArtWorker worker(kRequesterCoverArtDialog);
        (void)worker.LookupFile(pFile, false, false);
    }
    ASSERT_EQ(1U, m_services.aDVDCalls.size());
    EXPECT_EQ(CWString(u"Big Film"), m_services.aDVDCalls[0]);
}

TEST_F(GetCoverArtWorkerTest, DownloadsStayInsideTheirFolderWhateverTheAddressSays)
{
    CGetCoverArtWorker worker(kRequesterCoverArtDialog);
    const CWString strFolder = worker.GetDownloadsFolder();
    // CompareEnd gives 0 on a match. The closing slash matters, as file names are appended to the
    // folder text without adding one.
    ASSERT_EQ(0, strFolder.CompareEnd(u"Downloaded Images/", ECase::Sensitive)) << strFolder.ToUtf8();
    struct SCase {
        const char16_t* pszEntry;
        const char16_t* pszName;
    };
    // The name is built as "Image" and never taken from the address; at most the extension is. A
    // query is cut off before the extension is read, so "a.PNG?size=/../../x" still gives "PNG" in
    // its own case. Endings with slashes, backslashes or escapes, unknown ones and missing ones
    // all become "img".
    const SCase kCases[] = {
        {u"http://h/a.jpg", u"Image.jpg"},
        {u"http://h/a.PNG?size=/../../x", u"Image.PNG"},
        {u"http://h/a.jpg/..", u"Image.img"},
        {u"http://h/a.j/../../../../tmp/evil", u"Image.img"},
        {u"http://h/x.jpg%2F..%2F..%2Fevil", u"Image.img"},
        {u"http://h/x.j\\..\\..\\evil", u"Image.img"},
        {u"http://h/x.jpegxx", u"Image.img"},
        {u"http://h/noextension", u"Image.img"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(CWString(c.pszEntry).ToUtf8());
        EXPECT_EQ(strFolder + c.pszName, MakeCoverArtDownloadTarget(strFolder, c.pszEntry));
    }
    // A name taken already is counted up, still in the folder.
    std::ofstream((strFolder + u"Image.jpg").ToUtf8()) << "x";
    // The address says b.jpg, yet it maps to Image.jpg as well, so it meets the file just written.
    const CWString strNext = MakeCoverArtDownloadTarget(strFolder, u"http://h/b.jpg");
    EXPECT_NE(strFolder + u"Image.jpg", strNext);
    EXPECT_EQ(fs::path(strFolder.ToUtf8()).parent_path(), fs::path(strNext.ToUtf8()).parent_path());
    // The file was put there by the test and belongs to no candidate; left behind, it would keep
    // the folder from being empty when the worker goes.
    fs::remove((strFolder + u"Image.jpg").ToUtf8());
}

TEST_F(GetCoverArtWorkerTest, AFailureBlocksAutomaticRunsForLessThan365Days)
{
    struct SCase {
        const char16_t* pszDate;
        bool bRecent;
        const char* szWhy;
    };
    // All dates are measured against 45000.5. 45000.5 - 44635.5 is exactly 365 and no longer
    // recent, while 44635.50001 is 0.00001 days, or about 0.9 seconds, short of it and still
    // blocks. Text that is empty, zero or no number counts as no failure.
    const SCase kCases[] = {
        {u"", false, "empty"},
        {u"0", false, "the date 0"},
        {u"44635.51000", true, "364.99 days ago"},
        {u"44635.50001", true, "a second short of 365 days"},
        {u"44635.50000", false, "exactly 365 days ago"},
        {u"44000.50000", false, "long ago"},
        {u"not a date", false, "unreadable"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.bRecent, IsCoverArtFailureRecent(c.pszDate, 45000.5));
    }
    const double dNow = GetLocalTimeAsDate().GetValue();

    CMediaFile* pRecent = AddSong("recent", u"A", u"1");
    CMediaFile* pOld = AddSong("old", u"A", u"2");
    CMediaFile* pNever = AddSong("never", u"A", u"3");
    SetLastFailedDate(pRecent, dNow - 10);
    SetLastFailedDate(pOld, dNow - 365);
    CMediaInfoArray files(Library());
    for (CMediaFile* pFile : {pRecent, pOld, pNever})
        files.Append(pFile->GetKey());
    CGetCoverArtWorker worker(kRequesterAutoImport);
    // PrepareFileList removes entries from the array it is given, so each run gets its own copy of
    // the three files.
    CMediaInfoArray honoured(files);
    EXPECT_EQ(1, worker.PrepareFileList(honoured, true, true));
    EXPECT_EQ(2, honoured.GetCount());
    EXPECT_EQ(-1, honoured.FindKey(pRecent->GetKey()));
    // With the last argument false the failure dates are ignored, and the file that failed 10 days
    // ago stays in the list.
    CMediaInfoArray all(files);
    (void)worker.PrepareFileList(all, true, false);
    EXPECT_EQ(3, all.GetCount());
}

TEST_F(GetCoverArtWorkerTest, PreparingKeepsAudioWithoutPictureAndSortsByAlbum)
{
    // Album B is added before album A, so the order checked below can only come from sorting.
    CMediaFile* pB2 = AddSong("b2", u"Band", u"B");
    CMediaFile* pA1 = AddSong("a1", u"Band", u"A");
    CMediaFile* pPictured = AddSong("pictured", u"Band", u"C");
    pPictured->SetString(kFieldImageFile, WritePicture(HomePath() / "media" / "c.jpg", 8, 8), false);
    CMediaFile* pVideo = AddSong("video", u"Band", u"D");
    pVideo->SetString(kFieldMediaType, u"Video", false);
    CMediaInfoArray files(Library());
    for (CMediaFile* pFile : {pB2, pA1, pPictured, pVideo})
        files.Append(pFile->GetKey());
    CGetCoverArtWorker worker(kRequesterAutoImport);
    (void)worker.PrepareFileList(files, false, true);
    ASSERT_EQ(2, files.GetCount());
    EXPECT_EQ(pA1->GetKey(), files.GetKeyAt(0));
    EXPECT_EQ(pB2->GetKey(), files.GetKeyAt(1));

    CMediaInfoArray albums(Library());
    // Differs from the song b2 only in letter case. The three files a1, b2 and b3 therefore make
    // two albums, not three.
    CMediaFile* pB3 = AddSong("b3", u"band", u"b");
    files.Append(pB3->GetKey());
    EXPECT_EQ(1, worker.GetOneFilePerAlbum(files, albums));
    EXPECT_EQ(2, albums.GetCount()) << "album keys are compared without case";
}

TEST_F(GetCoverArtWorkerTest, ApplyingStoresTheChosenPictureOrDatesTheFailureWithFiveDecimals)
{
    m_services.strKordexAnswer = Serve("chosen.jpg", PictureBytes(64, 64));
    CMediaFile* pSong = AddSong("a", u"Band", u"Record");
    CGetCoverArtWorker worker(kRequesterBackgroundThread);
    ASSERT_EQ(1, worker.LookupFile(pSong, false, true));
    // The third argument of LookupFile puts an entry for the library at index 0 even when the file
    // has no picture, so the first download is index 1.
    EXPECT_EQ(1, worker.GetResults(pSong)->GetSelected()) << "the library has no picture: the download wins";
    EXPECT_EQ(1, worker.ApplyChoice(pSong));
    const CWString strImage = pSong->GetString(kFieldImageFile);
    EXPECT_TRUE(strImage.IsNotEmpty());
    EXPECT_TRUE(LastFailedDate(pSong).IsEmpty());

    // The choice is changed through the first song and applied to the second, which works because
    // both share the album's list.
    worker.GetResults(pSong)->Choose(eChooseYourLibrary);
    CMediaFile* pSecond = AddSong("b", u"Band", u"Record");
    EXPECT_EQ(0, worker.ApplyChoice(pSecond)) << "the library picture chosen stores nothing";
    const std::string strDate = LastFailedDate(pSecond).ToUtf8();
    EXPECT_TRUE(std::regex_match(strDate, std::regex("[0-9]+\\.[0-9]{5}"))) << strDate;
    // The tolerance of 0.01 days is 14.4 minutes, enough for the time that passes between the two
    // readings of the clock.
    EXPECT_NEAR(GetLocalTimeAsDate().GetValue(), std::stod(strDate), 0.01);

    // No lookup was made for this album, so there is no list to choose from; that is dated as a
    // failure too.
    CMediaFile* pUnlooked = AddSong("c", u"Other", u"Album");
    EXPECT_EQ(0, worker.ApplyChoice(pUnlooked));
    EXPECT_FALSE(LastFailedDate(pUnlooked).IsEmpty());
}

TEST_F(GetCoverArtWorkerTest, TheProgramsServiceObjectAsksTheKordexServerOfTheSettings)
{
    SetInternetImageFactory(nullptr);
    const CWString strCover = Serve("served.jpg", PictureBytes(33, 22));
    // The answer ends with a line break, as the last comparison needs the address without it: the
    // break has to be trimmed off.
    m_server.SetAnswer("/cgi-bin/CoverArtSearch.cgi", strCover.ToUtf8() + "\r\n");
    {
        // The key lives only in this block, so it is gone before the worker is built.
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kKordexSettingsKey, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(kKordexServerSetting, CWString::FromUtf8(m_server.Url(""))));
    }
    CGetCoverArtWorker worker(kRequesterCoverArtDialog);
    // An ampersand sent as it is would end the artist's value in a query string.
    CMediaFile* pSong = AddSong("a", u"Band & Co", u"Record");
    ASSERT_EQ(1, worker.LookupFile(pSong, true, false));
    EXPECT_EQ(strCover, worker.GetResults(pSong)->GetAt(0)->m_strSource);
}

TEST_F(GetCoverArtWorkerTest, TheDownloadsFolderGoesWithTheWorkerWhenEmpty)
{
    // Declared outside the block, because the path is needed after the worker has been destroyed.
    CWString strFolder;
    {
        m_services.strKordexAnswer = Serve("gone.jpg", PictureBytes(10, 10));
        CGetCoverArtWorker worker(kRequesterCoverArtDialog);
        strFolder = worker.GetDownloadsFolder();
        ASSERT_EQ(1, worker.LookupFile(AddSong("a", u"Band", u"Record"), true, false));
        // Checked while the worker lives; otherwise a folder that was never made would pass the
        // last check.
        EXPECT_TRUE(fs::exists(strFolder.ToUtf8()));
    }
    EXPECT_FALSE(fs::exists(strFolder.ToUtf8())) << "the candidates' files or their folder were left";
}

} // namespace

namespace {

// Another thread's cancel ends a download that hangs, and no later address is fetched.
TEST_F(GetCoverArtWorkerTest, CancelFromAnotherThreadEndsTheRunningDownload)
{
    // A good picture, so that a worker which goes on after the cancel would both fetch and keep
    // it.
    const CWString strAfter = Serve("after.jpg", PictureBytes(20, 20));
    m_services.strKordexAnswer = CWString::FromUtf8(m_server.Url("/slow")) + u"|" + strAfter;
    CGetCoverArtWorker worker(kRequesterCoverArtDialog);
    std::thread canceller([&] {
        // Waits until the server has seen the slow request, so the cancel meets a running download
        // and not a worker that has yet to start. 6000 waits of 10 ms end the loop after about a
        // minute if the request never comes.
        for (int i = 0; i < 6000 && m_server.GetLastRequest().strPath != "/slow"; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        worker.Cancel();
    });
    CMediaFile* pSong = AddSong("a", u"Band", u"Record");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(0, worker.LookupFile(pSong, true, false));
    // The thread uses the worker by reference and must have ended before the worker goes;
    // destroying a std::thread not yet joined would end the program.
    canceller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(50)) << "the download ran to its time-out";
    EXPECT_EQ(1, m_server.GetRequestCount()) << "an address after the cancel was fetched";
    EXPECT_TRUE(worker.IsCancelled());
    // A cancelled lookup still leaves a list for the album, only an empty one.
    EXPECT_EQ(0, worker.GetResults(pSong)->GetCount());
}

} // namespace
