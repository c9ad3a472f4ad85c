// The import job on generated trees: what becomes a record, what is skipped, the playlists
// found, and the summary the user reads.

#include "tools/import/SynchronizeDatabaseProcess.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <string>

#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "system/modules/FieldNames.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/ToolsModule.h"
#include "tools/import/ImportTestSupport.h"

namespace {

namespace fs = std::filesystem;

class SynchronizeDatabaseProcessTest : public CImportTest {
protected:
    // A test that loads a product definition leaves none to the next, even when it fails.
    void TearDown() override
    {
        CToolsModule::ResetForTests();
        CImportTest::TearDown();
    }
    fs::path Tree() const { return HomePath() / "media"; }

    // Music, a cover, a hidden file, a playlist, a DVD folder, case twins, a FIFO, a link loop.
    void MakeTree()
    {
        Write(Tree() / "Album" / "01 One.mp3", Mp3("One"));
        Write(Tree() / "Album" / "02 Two.flac", Flac("Two"));
        Write(Tree() / "Album" / "folder.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(100, 'x'));
        Write(Tree() / "Album" / ".hidden.mp3", Mp3("Hidden"));
        Write(Tree() / "Pictures" / "photo.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(100, 'x'));
        Write(Tree() / ".HiddenFolder" / "x.mp3", Mp3("X"));
        Write(Tree() / "Case" / "a.mp3", Mp3("a"));
        Write(Tree() / "Case" / "A.mp3", Mp3("A"));
        Write(Tree() / "Lists" / "Mix.m3u",
              (Tree() / "Album" / "01 One.mp3").string() + "\n" + (Tree() / "Album" / "02 Two.flac").string() + "\n");
        Write(Tree() / "Movie" / "VIDEO_TS" / "VIDEO_TS.IFO", std::string("DVDVIDEO-VMG") + std::string(500, '\0'));
        Write(Tree() / "Movie" / "VIDEO_TS" / "VTS_01_1.VOB", std::string(100, '\0'));
        ASSERT_EQ(0, mkfifo((Tree() / "Album" / "pipe.mp3").c_str(), 0600));
        fs::create_directory_symlink(Tree(), Tree() / "Album" / "loop");
    }

    // The entries of the playlist imported under the name; -1 when there is none.
    int ImportedPlaylistCount(const CWString& strName)
    {
        HVDB* pDatabase = m_spCore->GetDatabase();
        CRefPtr<CPlaylistEx> spList = pDatabase->GetPLDB()->GetPlaylistByPath(u"Imported Playlists\\" + strName);
        if (!spList)
            return -1;
        CMediaInfoArray entries(pDatabase);
        pDatabase->GetPLDB()->GetPlaylistFiles(spList->GetID(), entries);
        return entries.GetCount();
    }
};

TEST_F(SynchronizeDatabaseProcessTest, ATreeImportsEachFileOnceWithItsPlaylistAndSummary)
{
    MakeTree();
    ImportAndWait(Paths({Tree()}));

    for (const char* pszFile :
         {"Album/01 One.mp3", "Album/02 Two.flac", "Case/a.mp3", "Case/A.mp3", "Pictures/photo.jpg"})
        EXPECT_NE(nullptr, Find(Tree() / pszFile)) << pszFile;
    for (const char* pszSkipped : {"Album/.hidden.mp3", ".HiddenFolder/x.mp3", "Album/pipe.mp3", "Album/folder.jpg",
                                   "Movie/VIDEO_TS/VTS_01_1.VOB"})
        EXPECT_EQ(nullptr, Find(Tree() / pszSkipped)) << pszSkipped;
    // The link loop reached the tree again: still one record per file.
    EXPECT_EQ(nullptr, Find(Tree() / "Album" / "loop" / "Album" / "01 One.mp3"));
    EXPECT_EQ(u"Two", Find(Tree() / "Album" / "02 Two.flac")->GetString(u"Name"));
    // The DVD folder is one item, named after the folder that holds it.
    CMediaFile* pDVD = Find(Tree() / "Movie" / "VIDEO_TS" / "VIDEO_TS.IFO");
    ASSERT_NE(nullptr, pDVD);
    EXPECT_EQ(u"Movie", pDVD->GetString(u"Name"));

    EXPECT_EQ(2, ImportedPlaylistCount(u"Mix"));

    ASSERT_EQ(1, m_nSummaries);
    EXPECT_NE(-1, m_strSummary.Find(u"Imported ")) << m_strSummary.ToUtf8();
    EXPECT_NE(-1, m_strDetails.Find(u"Imported:\r\n    ")) << m_strDetails.ToUtf8();
    EXPECT_EQ(0, m_spImport->GetJobCount());

    // A second run finds nothing new.
    const int nRecords = LibraryCount();
    ImportAndWait(Paths({Tree()}));
    EXPECT_EQ(nRecords, LibraryCount());
    EXPECT_NE(-1, m_strSummary.Find(u"\r\n\r\nImported 0 new files.")) << m_strSummary.ToUtf8();
}

TEST_F(SynchronizeDatabaseProcessTest, OneNewFileIsCountedInTheSingular)
{
    Write(Tree() / "One" / "song.mp3", Mp3("Song"));
    ImportAndWait(Paths({Tree() / "One"}));
    EXPECT_NE(-1, m_strSummary.Find(u"Imported 1 new file.")) << m_strSummary.ToUtf8();
    EXPECT_TRUE(m_strSummary.StartsWith(u"Library now has 1 file. Search and update took ", ECase::Sensitive))
        << m_strSummary.ToUtf8();
}

// More files than the tag readers may run ahead of the adding: they stop and go on several
// times, and each record still gets its own file's tags, and the thumbnail state of a lone add.
TEST_F(SynchronizeDatabaseProcessTest, AFolderLargerThanTheReadAheadGetsEachFilesOwnTags)
{
    constexpr int kFiles = 2 * kImportReadAhead + kImportReadAhead / 2;
    for (int i = 0; i < kFiles; ++i)
        Write(Tree() / "Many" / ("song" + std::to_string(i) + ".mp3"), Mp3("Song " + std::to_string(i)));
    ImportAndWait(Paths({Tree() / "Many"}));

    ASSERT_EQ(kFiles, LibraryCount());
    for (int i = 0; i < kFiles; ++i) {
        CMediaFile* pRecord = Find(Tree() / "Many" / ("song" + std::to_string(i) + ".mp3"));
        ASSERT_NE(nullptr, pRecord) << i;
        EXPECT_EQ(CWString::FromUtf8("Song " + std::to_string(i)), pRecord->GetString(u"Name")) << i;
    }
    const fs::path alone = Tree() / "Alone" / "song0.mp3";
    Write(alone, Mp3("Song 0"));
    ASSERT_TRUE(m_spCore->GetDatabase()->GetMFDB()->AddFile(Utf(alone), nullptr, kSavedInLibrary, kListModeNewSources,
                                                            false, true, kAnalyzeNew, 0, 0, 0, false));
    ASSERT_NE(nullptr, Find(alone));
    for (const char16_t* pszField : {u"Thumbnail Info", u"Thumbnail Info (Local)"})
        EXPECT_EQ(Find(alone)->GetString(pszField), Find(Tree() / "Many" / "song0.mp3")->GetString(pszField));
}

// With the product's "Recently imported" list, the new records of an import join it in the
// order they were added, across the runs added together, and a reload finds it so.
TEST_F(SynchronizeDatabaseProcessTest, NewRecordsJoinRecentlyImportedInTheirOrder)
{
    CToolsModule::ResetForTests();
    CProductInfo* pInfo = GetProductInfo(1);
    ASSERT_NE(nullptr, pInfo);
    ASSERT_TRUE(pInfo->LoadText(u"<ProductDefinition version=\"1\"><Options><Option id=\"69\" value=\"1\"/></Options>"
                                u"<Texts><Text id=\"21\">Fresh</Text></Texts></ProductDefinition>"));
    constexpr int kFiles = 150; // more than one run of adds
    for (int i = 0; i < kFiles; ++i)
        Write(Tree() / "Recent" / ("song" + std::to_string(i) + ".mp3"), Mp3("Song " + std::to_string(i)));
    ImportAndWait(Paths({Tree() / "Recent"}));
    ASSERT_EQ(kFiles, LibraryCount());

    const auto listedKeys = [this] {
        HVDB* pDatabase = m_spCore->GetDatabase();
        CMediaInfoArray files(pDatabase);
        pDatabase->GetPLDB()->GetPlaylistFiles(kPlaylistRecentlyImported, files);
        std::vector<int> anKeys;
        for (int i = 0; i < files.GetCount(); ++i)
            anKeys.push_back(files.GetKeyAt(i));
        return anKeys;
    };
    // Keys are given in the order the records are made.
    std::vector<int> anMade;
    for (int i = 0; i < kFiles; ++i)
        anMade.push_back(Find(Tree() / "Recent" / ("song" + std::to_string(i) + ".mp3"))->GetKey());
    std::sort(anMade.begin(), anMade.end());
    EXPECT_EQ(u"Fresh", m_spCore->GetDatabase()->GetPLDB()->GetPlaylistPath(kPlaylistRecentlyImported));
    EXPECT_EQ(anMade, listedKeys());

    m_spImport.reset();
    m_spCore.reset();
    m_spCore = std::make_unique<CHVDBCore>();
    ASSERT_EQ(eLibraryLoaded, m_spCore->LoadLibrary(u"Test", Utf(HomePath() / "Library") + u"/", false, -1));
    EXPECT_EQ(anMade, listedKeys());
}

// Files added together in runs, MP3 and FLAC mixed (each kind with fields of its own, some
// with tagging and custom fields, one without a title) and a playlist among them, beside the
// folder's cover: each file becomes one record, in the order the files were added, and a record
// made with others holds what a lone add of the same file gives, its cover among its values.
TEST_F(SynchronizeDatabaseProcessTest, FilesAddedTogetherHoldWhatALoneAddGives)
{
    const auto mp3 = [](int i) {
        return Id3v23Tag(Id3v2TextFrame("TIT2", "Song " + std::to_string(i)) + Id3v2TextFrame("TPE1", "Artist") +
                         Id3v2TextFrame("TALB", "Album " + std::to_string(i % 3)) +
                         Id3v2TextFrame("TRCK", std::to_string(i % 12 + 1)) + Id3v2TextFrame("TYER", "1999")) +
               MpegFrames(8);
    };
    constexpr int kUntitled = 5;
    const auto flac = [](int i) {
        std::vector<std::string> aComments = {"ARTIST=Artist", "ALBUM=Album " + std::to_string(i % 3),
                                              "TRACKNUMBER=" + std::to_string(i % 12 + 1), "DATE=2004-05-06"};
        if (i != kUntitled)
            aComments.push_back("TITLE=Song " + std::to_string(i));
        if (i % 4 == 1)
            aComments.insert(aComments.end(),
                             {"MOOD=Calm " + std::to_string(i), "CUSTOM 2=Custom " + std::to_string(i)});
        return "fLaC" + FlacBlock(0, false, FlacStreamInfo()) + FlacBlock(4, true, FlacComments(aComments));
    };
    constexpr int kFiles = 150;
    const auto name = [](int i) { return "song" + std::to_string(i) + (i % 2 ? ".flac" : ".mp3"); };
    const auto title = [&](int i) {
        return CWString::FromUtf8(i == kUntitled ? "song" + std::to_string(i) : "Song " + std::to_string(i));
    };
    const std::string strCover = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(100, 'x');
    for (int i = 0; i < kFiles; ++i)
        Write(Tree() / "Mixed" / name(i), i % 2 ? flac(i) : mp3(i));
    Write(Tree() / "Mixed" / "folder.jpg", strCover);
    Write(Tree() / "Alone" / "folder.jpg", strCover);
    Write(Tree() / "Mixed" / "Mix.m3u",
          (Tree() / "Mixed" / name(1)).string() + "\n" + (Tree() / "Mixed" / name(2)).string() + "\n");
    ImportAndWait(Paths({Tree() / "Mixed"}));

    for (int i = 0; i < kFiles; ++i) {
        CMediaFile* pRecord = Find(Tree() / "Mixed" / name(i));
        ASSERT_NE(nullptr, pRecord) << i;
        EXPECT_EQ(title(i), pRecord->GetString(u"Name")) << i;
    }
    EXPECT_EQ(kFiles, LibraryCount());
    EXPECT_NE(-1, m_strSummary.Find(CWString::FromUtf8("Imported " + std::to_string(kFiles + 1) + " new files.")))
        << m_strSummary.ToUtf8();
    EXPECT_EQ(2, ImportedPlaylistCount(u"Mix"));
    HVDB* pDatabase = m_spCore->GetDatabase();
    CMediaDatabase* pMFDB = pDatabase->GetMFDB();
    // The same bytes under another name, each added alone.
    for (int i : {0, 1, 3, kUntitled}) {
        const fs::path alone = Tree() / "Alone" / name(i);
        Write(alone, i % 2 ? flac(i) : mp3(i));
        ASSERT_TRUE(pMFDB->AddFile(Utf(alone), nullptr, kSavedInLibrary, kListModeNewSources, false, true, kAnalyzeNew,
                                   0, 0, 0, false));
        CMediaFile* pTogether = Find(Tree() / "Mixed" / name(i));
        CMediaFile* pAlone = Find(alone);
        ASSERT_NE(nullptr, pTogether);
        ASSERT_NE(nullptr, pAlone);
        CFieldArray* pFields = pDatabase->GetFieldArray();
        int nCompared = 0;
        for (int nField = 0; nField < pFields->GetCount(); ++nField) {
            CLibraryField* pField = pFields->GetAt(nField);
            // What the file's place and the album's other files decide is left out.
            if (pField->m_bCalculated || pField->HasFlag(FlagFileProperty | FlagFileDate) ||
                pField->m_strName == kFieldFilename || pField->m_strName == kFieldDateImported ||
                pField->m_strName == u"Complete Album")
                continue;
            EXPECT_EQ(pAlone->GetValueOfField(pField), pTogether->GetValueOfField(pField))
                << name(i) << ": " << pField->m_strName.ToUtf8();
            nCompared += pAlone->GetValueOfField(pField).IsNotEmpty();
        }
        EXPECT_LE(5, nCompared) << name(i);
        if (i % 4 == 1) {
            EXPECT_EQ(CWString::FromUtf8("Calm " + std::to_string(i)), pTogether->GetString(u"Mood"));
            EXPECT_EQ(CWString::FromUtf8("Custom " + std::to_string(i)), pTogether->GetString(u"Custom 2"));
        }
        EXPECT_NE(-1, pTogether->GetString(kFieldImageFile).Find(u"folder.jpg"))
            << pTogether->GetString(kFieldImageFile).ToUtf8();
        // The file's own size and time, left out above as they differ between the copies.
        struct stat st {};
        ASSERT_EQ(0, ::stat((Tree() / "Mixed" / name(i)).c_str(), &st));
        EXPECT_EQ(int64_t(st.st_size), pTogether->GetInt64(kFieldFileSize)) << name(i);
        EXPECT_EQ(int64_t(st.st_mtim.tv_sec), pTogether->GetInt64(kFieldDateModified)) << name(i);
    }
}

// A playlist of a path import reads the files it lists that the library held before the run
// again, but not a file the same run has just added: that one is read once, as a lone add.
TEST_F(SynchronizeDatabaseProcessTest, APlaylistReadsAgainOnlyTheFilesTheLibraryHeldBeforeTheRun)
{
    const fs::path known = Tree() / "Known" / "old.mp3";
    Write(known, Mp3("Before"));
    CMediaDatabase* pMFDB = m_spCore->GetDatabase()->GetMFDB();
    ASSERT_TRUE(pMFDB->AddFile(Utf(known), nullptr, kSavedInLibrary, kListModeNewSources, false, true, kAnalyzeNew, 0,
                               0, 0, false));
    Write(known, Mp3("After"));
    const fs::path added = Tree() / "Lists" / "new.mp3";
    Write(added, Mp3("New"));
    Write(Tree() / "Lists" / "Mix.m3u", known.string() + "\n" + added.string() + "\n");
    ImportAndWait(Paths({Tree() / "Lists"}));

    ASSERT_NE(nullptr, Find(known));
    EXPECT_EQ(u"After", Find(known)->GetString(u"Name"));
    EXPECT_EQ(2, ImportedPlaylistCount(u"Mix"));
    const fs::path alone = Tree() / "Alone" / "new.mp3";
    Write(alone, Mp3("New"));
    ASSERT_TRUE(pMFDB->AddFile(Utf(alone), nullptr, kSavedInLibrary, kListModeNewSources, false, true, kAnalyzeNew, 0,
                               0, 0, false));
    ASSERT_NE(nullptr, Find(added));
    ASSERT_NE(nullptr, Find(alone));
    for (const char16_t* pszField : {u"Thumbnail Info", u"Thumbnail Info (Local)"})
        EXPECT_EQ(Find(alone)->GetString(pszField), Find(added)->GetString(pszField)) << CWString(pszField).ToUtf8();
}

TEST_F(SynchronizeDatabaseProcessTest, ANamedPathThatIsNotThereIsReportedAsFailed)
{
    ImportAndWait(Paths({Tree() / "missing.mp3"}));
    EXPECT_NE(-1, m_strSummary.Find(u"Failed to import 1 file.")) << m_strSummary.ToUtf8();
    EXPECT_TRUE(m_strDetails.StartsWith(u"Failed to import:\r\n    " + Utf(Tree() / "missing.mp3"), ECase::Sensitive))
        << m_strDetails.ToUtf8();
}

TEST_F(SynchronizeDatabaseProcessTest, SummaryAndDetailsFollowTheRun)
{
    CSynchronizeDatabaseProcess job(std::make_unique<CImportSettings>(), nullptr);
    SImportRun run(m_spCore->GetDatabase());
    EXPECT_EQ(u"Library now has 0 files. Search and update took 0:05.\r\n\r\nImported 0 new files.",
              job.BuildSummary(run, false, 5).Join(u"\r\n"));

    run.failed.Add(u"/a.mp3");
    run.nSkipped = 1;
    run.nFixed = 2;
    const CWString strSummary = job.BuildSummary(run, true, 0).Join(u"\r\n");
    EXPECT_TRUE(strSummary.StartsWith(u"Search and update canceled.\r\n\r\n", ECase::Sensitive));
    EXPECT_NE(-1, strSummary.Find(u"Failed to import 1 file."));
    EXPECT_NE(-1, strSummary.Find(u"Skipped 1 file previously deleted from library."));
    EXPECT_NE(-1, strSummary.Find(u"Fixed 2 broken links. (2 fixed, 0 removed)"));

    for (int i = 0; i < kImportMaxDetailLines + 1; ++i)
        run.failed.Add(u"/f.mp3");
    const CWStringArray astrDetails = job.BuildDetails(run);
    EXPECT_EQ(u"Failed to import:", astrDetails[0]);
    EXPECT_EQ(u"    <too many items to display>", astrDetails[kImportMaxDetailLines + 1]);
}

// A progress page whose user pressed Cancel.
class CCancelledProgress : public CSynchronizeProgress {
public:
    void Close() override {}
    CWString GetCaption() override { return CWString(); }
    void SetCaption(const CWString& /*strCaption*/) override {}
    void SetDetail(const CWString& /*strDetail*/) override {}
    void Cancel() override {}
    bool IsCancelled() override { return true; }
    void EnableCancel() override {}
    void DisableCancel() override {}
};

// A progress page whose user presses Cancel as the adding begins, while the walk goes on.
class CCancelAtAddingProgress : public CCancelledProgress {
public:
    void SetCaption(const CWString& strCaption) override
    {
        if (strCaption == u"Adding files to library...")
            m_bCancelled = true;
    }
    bool IsCancelled() override { return m_bCancelled; }

private:
    std::atomic<bool> m_bCancelled{false};
};

TEST_F(SynchronizeDatabaseProcessTest, ACancelAsTheAddingBeginsEndsTheWalkAndAddsNoMore)
{
    for (int nFolder = 0; nFolder < 8; ++nFolder)
        for (int i = 0; i < 50; ++i)
            Write(Tree() / ("Album " + std::to_string(nFolder)) / ("song" + std::to_string(i) + ".mp3"),
                  Mp3("Song " + std::to_string(i)));
    CCancelAtAddingProgress progress;
    SImportServices services = GetImportServices();
    services.fnOpenProgressPage = [&progress]() -> CSynchronizeProgress* { return &progress; };
    SetImportServices(services);
    ImportAndWait(Paths({Tree()}));

    // The file taken as the cancel came is the last one added.
    EXPECT_EQ(1, LibraryCount());
    EXPECT_TRUE(m_strSummary.StartsWith(u"Search and update canceled.\r\n\r\n", ECase::Sensitive))
        << m_strSummary.ToUtf8();
    EXPECT_NE(-1, m_strSummary.Find(u"Imported 1 new file.")) << m_strSummary.ToUtf8();
}

// A progress page whose showing of one text runs out of memory, once.
class COutOfMemoryProgress : public CCancelledProgress {
public:
    explicit COutOfMemoryProgress(const CWString& strFailing) : m_strFailing(strFailing) {}
    void SetCaption(const CWString& strCaption) override { FailAt(strCaption); }
    void SetDetail(const CWString& strDetail) override { FailAt(strDetail); }
    bool IsCancelled() override { return false; }

private:
    void FailAt(const CWString& strText)
    {
        if (strText.StartsWith(m_strFailing, ECase::Sensitive) && !m_bFailed.exchange(true))
            throw std::bad_alloc();
    }

    CWString m_strFailing;
    std::atomic<bool> m_bFailed{false};
};

TEST_F(SynchronizeDatabaseProcessTest, AJobOutOfMemoryEndsWithAMessageAndTheNextRunWorks)
{
    Write(Tree() / "Album" / "01 One.mp3", Mp3("One"));
    Write(Tree() / "Album" / "02 Two.mp3", Mp3("Two"));
    const struct {
        const char16_t* szFailing;
        const char* szWhere;
    } kCases[] = {
        {u"Searching: ", "the folder walk's thread"},
        {u"Adding files to library...", "the job's own thread"},
    };
    const SImportServices original = GetImportServices();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhere);
        COutOfMemoryProgress progress(c.szFailing);
        SImportServices services = original;
        services.fnOpenProgressPage = [&progress]() -> CSynchronizeProgress* { return &progress; };
        SetImportServices(services);
        const int nSummaries = m_nSummaries;
        ImportAndWait(Paths({Tree()}));
        EXPECT_EQ(m_nSummaries, nSummaries + 1);
        EXPECT_NE(-1, m_strSummary.Find(u"ran out of memory")) << m_strSummary.ToUtf8();
        EXPECT_EQ(0, m_spImport->GetJobCount());
    }
    SetImportServices(original);
    ImportAndWait(Paths({Tree()}));
    EXPECT_EQ(2, LibraryCount());
    EXPECT_EQ(-1, m_strSummary.Find(u"ran out of memory")) << m_strSummary.ToUtf8();
}

// Auto-import runs over the tree, which repair and remove broken links by the library's settings.
class AutoImportTest : public SynchronizeDatabaseProcessTest {
protected:
    void SetUp() override
    {
        SynchronizeDatabaseProcessTest::SetUp();
        CImportFolderSettingsArray aEntries;
        aEntries.push_back(std::make_unique<CImportFolderSettings>());
        aEntries.back()->SetString(kImportFolder, Utf(Tree()));
        aEntries.back()->SetString(kImportFileTypes, u"mp3");
        SaveWatchFolders(aEntries);
    }

    // A foreground auto-import that waits for its end and its finish.
    void AutoImportAndWait()
    {
        auto spSettings = std::make_unique<CImportSettings>();
        spSettings->Load(false);
        spSettings->m_bWaitForFinish = true;
        if (!m_spImport)
            m_spImport = std::make_unique<CSynchronizeDatabaseImpl>();
        m_spImport->Import(std::move(spSettings));
    }
};

TEST_F(AutoImportTest, AMovedFileKeepsItsRecordAndAFileGoneIsRemoved)
{
    Write(Tree() / "Album" / "song.mp3", Mp3("Song"));
    Write(Tree() / "Album" / "gone.mp3", Mp3("Gone"));
    AutoImportAndWait();
    CMediaFile* pRecord = Find(Tree() / "Album" / "song.mp3");
    ASSERT_NE(nullptr, pRecord);
    const int nKey = pRecord->GetKey();
    pRecord->SetInt64(kFieldNumberPlays, 7, false);

    fs::create_directories(Tree() / "Moved");
    fs::rename(Tree() / "Album" / "song.mp3", Tree() / "Moved" / "song.mp3");
    fs::remove(Tree() / "Album" / "gone.mp3");
    AutoImportAndWait();

    CMediaFile* pMoved = Find(Tree() / "Moved" / "song.mp3");
    ASSERT_NE(nullptr, pMoved);
    EXPECT_EQ(nKey, pMoved->GetKey());
    EXPECT_EQ(7, pMoved->GetInt(kFieldNumberPlays));
    EXPECT_EQ(nullptr, Find(Tree() / "Album" / "song.mp3"));
    EXPECT_EQ(nullptr, Find(Tree() / "Album" / "gone.mp3"));
    EXPECT_EQ(1, LibraryCount());
    EXPECT_NE(-1, m_strSummary.Find(u"Imported 0 new files.\r\nFixed 2 broken links. (1 fixed, 1 removed)"))
        << m_strSummary.ToUtf8();
    EXPECT_NE(-1, m_strDetails.Find(u"Removed from library:\r\n    " + Utf(Tree() / "Album" / "gone.mp3")))
        << m_strDetails.ToUtf8();
}

// The folder walk reads a known file's size and time only for its record: a file changed on
// the disk is read again, an unchanged one is left alone.
TEST_F(AutoImportTest, AFileChangedOnTheDiskIsReadAgain)
{
    Write(Tree() / "Album" / "changed.mp3", Mp3("Before"));
    Write(Tree() / "Album" / "same.mp3", Mp3("Same"));
    AutoImportAndWait();
    ASSERT_NE(nullptr, Find(Tree() / "Album" / "changed.mp3"));

    Write(Tree() / "Album" / "changed.mp3", Mp3("After, with a longer title"));
    fs::last_write_time(Tree() / "Album" / "changed.mp3",
                        fs::last_write_time(Tree() / "Album" / "changed.mp3") + std::chrono::hours(1));
    AutoImportAndWait();

    EXPECT_EQ(u"After, with a longer title", Find(Tree() / "Album" / "changed.mp3")->GetString(u"Name"));
    EXPECT_EQ(u"Same", Find(Tree() / "Album" / "same.mp3")->GetString(u"Name"));
    EXPECT_NE(-1, m_strSummary.Find(u"Updated 1 file that had external changes.")) << m_strSummary.ToUtf8();
}

TEST_F(AutoImportTest, ACancelledRunRemovesNothing)
{
    Write(Tree() / "song.mp3", Mp3("Song"));
    AutoImportAndWait();
    fs::remove(Tree() / "song.mp3");

    CCancelledProgress progress;
    SImportServices services = GetImportServices();
    services.fnOpenProgressPage = [&progress]() -> CSynchronizeProgress* { return &progress; };
    SetImportServices(services);
    AutoImportAndWait();

    EXPECT_NE(nullptr, Find(Tree() / "song.mp3"));
    EXPECT_TRUE(m_strSummary.StartsWith(u"Search and update canceled.\r\n\r\n", ECase::Sensitive))
        << m_strSummary.ToUtf8();
    EXPECT_EQ(-1, m_strSummary.Find(u"broken link")) << m_strSummary.ToUtf8();
}

} // namespace
