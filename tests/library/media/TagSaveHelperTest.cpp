// The tag save queue: what an item prepares, the worker thread writing tags and pictures into
// generated MP3, FLAC, Ogg Vorbis and M4A files, moves and renames, read-only and locked files.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/ScopedLock.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/media/FileImageHelper.h"
#include "library/media/PendingTagWrites.h"
#include "library/media/TagSaveHelper.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/LibraryTest.h"
#include "platform/base/ThreadId.h"
#include "platform/base/Waitable.h"
#include "platform/window/Message.h"
#include "support/AudioFixtures.h"
#include "support/GeneratedTags.h"
#include "system/commands/HVCommand.h"
#include "system/files/FilesInUse.h"
#include "system/folders/ProcessInfo.h"
#include "system/modules/ModuleLoader.h"
#include "system/settings/SettingsKey.h"
#include "system/threads/ThreadTestSupport.h"
#include "system/tools/AnalyzerHelper.h"
#include "system/tools/MessageBox.h"

namespace {

namespace fs = std::filesystem;
using thread_test::Eventually;

// With the four formats this gives the twenty files of the first test when all of them can be
// made.
constexpr int kCopiesPerFormat = 5;
// Starts like a JPEG and goes on as plain text, so it is not a picture that could be decoded; the
// tests only compare its bytes.
const std::string kJpegBytes = std::string("\xFF\xD8\xFF\xE0", 4) + "cover of the album";

CWString ToText(const fs::path& path)
{
    return CWString::FromUtf8(path.string());
}

// A file that cannot be opened reads as an empty string.
std::string ReadMediaBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A tag value as another program reads it (TagLib), by the library field's name.
CWString ReadTag(const fs::path& path, const CWString& strName)
{
    // Only the three fields the fixture saves in tags have a key here. Another name gives a text
    // that no test expects, so a forgotten entry fails the comparison instead of passing for an
    // empty tag.
    static const std::map<std::u16string, std::string> s_mapKeys = {
        {u"Artist", "ARTIST"}, {u"Album", "ALBUM"}, {u"Name", "TITLE"}};
    const auto it = s_mapKeys.find(std::u16string(strName.GetString()));
    if (it == s_mapKeys.end())
        return CWString(u"<no TagLib key>");
    // Several values are joined with "; ". A tag that is absent gives an empty text, which is how
    // the tests see that nothing was written.
    std::string strJoined;
    for (const std::string& strValue : ReadTagLibValues(path, it->second))
        strJoined += (strJoined.empty() ? "" : "; ") + strValue;
    return CWString::FromUtf8(strJoined);
}

// A value of the file as this program's analyzer reads it (file properties).
CWString ReadInfo(const fs::path& path, const CWString& strName)
{
    CAnalyzerHelper reader(ToText(path));
    return reader.Open(false) ? reader.GetInfoString(strName) : CWString(u"<unreadable>");
}

// Runs the tag save queue against real files in a temporary library. A test changes a record and
// marks it, and FlushPendingTagWrites hands the marked records to the saver's thread. What the
// program would show or send to its host is collected in lists under m_mutex, because it may come
// from that thread while the test reads them.
class TagSaveHelperTest : public CLibraryTest {
protected:
    // One file of each format that can be made, shared by the suite; tests copy them.
    static void SetUpTestSuite()
    {
        // The process id keeps test processes that run side by side out of each other's folder.
        s_fixtureFolder = fs::temp_directory_path() / ("halvora-tagsave-" + std::to_string(::getpid()));
        fs::create_directories(s_fixtureFolder);
        for (const SAudioFormat& format : AudioFormats()) {
            const std::string strMissing = MissingGstElement(format);
            // Each extension ends up in exactly one of the two maps. A missing encoder does not
            // fail the suite; the tests ask Skipped and leave the format out.
            if (strMissing.empty() && MakeAudioFile(s_fixtureFolder, format))
                s_mapMade[format.m_pszExtension] = s_fixtureFolder / (std::string("tone.") + format.m_pszExtension);
            else
                s_mapMissing[format.m_pszExtension] = strMissing.empty() ? "gst-launch-1.0 failed" : strMissing;
        }
    }
    static void TearDownTestSuite()
    {
        // The error code version does not throw, so a folder that cannot be removed does not fail
        // the suite.
        std::error_code error;
        fs::remove_all(s_fixtureFolder, error);
    }

    void SetUp() override
    {
        CLibraryTest::SetUp();
        // Only Name, Artist and Album go into tags. The fields added after them are given no such
        // mark here; they describe the file to the saver.
        AddCommonFields();
        for (const char16_t* pszName : {u"Name", u"Artist", u"Album"})
            AddField(pszName)->m_bSavedInTag = true;
        for (const char16_t* pszName : {u"Media Type", u"File Type", u"Image File", u"Playback Range"})
            AddField(pszName);
        // The test's own thread takes the part of the main thread; the previous id is kept for
        // TearDown.
        m_nOldMainThread = CProcessInfo::Instance().GetMainThreadId();
        CProcessInfo::Instance().SetMainThreadId(GetCurrentThreadId());
        // Every box is answered with No at once, so no test stops at a dialog, and its text is
        // kept for BoxesMention.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            std::lock_guard lock(m_mutex);
            m_aBoxes.push_back(request.m_strText);
            SMessageBoxAnswer answer;
            answer.m_nResult = IDNO;
            return answer;
        });
        Db().SetHostCallback(&TagSaveHelperTest::OnHost, this);
        fs::create_directories(Music());
    }
    void TearDown() override
    {
        // The saver has to stop first: its thread may still use the host callback, the box
        // responder and the analyzer factory, which refer to this fixture or to locals of the test
        // and are taken away next.
        FileMap().StopTagSaveHelper();
        Db().SetHostCallback(nullptr, nullptr);
        SetMessageBoxResponder({});
        SetTagAnalyzerFactory({});
        CProcessInfo::Instance().SetMainThreadId(m_nOldMainThread);
        // Messages still waiting are thrown away without being dispatched, so that they do not
        // reach the next test.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        CLibraryTest::TearDown();
    }

    // Stands in for the host program. Status texts arrive as a pointer in nValue1 and are copied;
    // notifications are kept as a pair of code and value. The zone question is answered from
    // m_bZoneActive, and everything else gets 0.
    static int64_t OnHost(void* pContext, int nCode, intptr_t nValue1, intptr_t nValue2)
    {
        auto* pThis = static_cast<TagSaveHelperTest*>(pContext);
        std::lock_guard lock(pThis->m_mutex);
        if (nCode == eHostStatusText)
            pThis->m_aStatusTexts.emplace_back(reinterpret_cast<const char16_t*>(nValue1));
        if (nCode == eHostPostNotification)
            pThis->m_aNotifications.emplace_back(static_cast<int>(nValue1), nValue2);
        if (nCode == eHostIsZoneActive)
            return pThis->m_bZoneActive ? 1 : 0;
        return 0;
    }

    fs::path Music() const { return HomePath() / "Music"; }

    // A copy of the suite's file of that format; skips the test when it cannot be made.
    fs::path CopyFixture(const std::string& strExtension, const std::string& strName)
    {
        // A format that was not made gives an empty path and does not itself end the test, so
        // callers ask Skipped first. Tests work on copies because the suite's file has to stay
        // untagged for the others.
        const auto it = s_mapMade.find(strExtension);
        if (it == s_mapMade.end())
            return {};
        const fs::path path = Music() / strName;
        fs::create_directories(path.parent_path());
        fs::copy_file(it->second, path, fs::copy_options::overwrite_existing);
        return path;
    }
    bool Skipped(const std::string& strExtension, std::string& strReason) const
    {
        // True means the format could not be made, with the text for the skip message in
        // strReason; otherwise strReason is left alone.
        const auto it = s_mapMissing.find(strExtension);
        if (it == s_mapMissing.end())
            return false;
        strReason = "no " + strExtension + " file: GStreamer element " + it->second + " is missing";
        return true;
    }

    // The path needs an extension: File Type is the extension without its dot, "mp3" for
    // "song.mp3", and substr(1) throws on an empty one. The record is not marked, so nothing is
    // written until the test does that.
    CMediaFile* AddMediaRecord(const fs::path& path, const CWString& strMediaType = u"Audio")
    {
        CMediaFile* pRecord = AddRecord();
        pRecord->SetString(u"Filename", ToText(path), false);
        pRecord->SetString(u"Media Type", strMediaType, false);
        pRecord->SetString(u"File Type", CWString::FromUtf8(path.extension().string().substr(1)), false);
        return pRecord;
    }
    // A user's rename: the new name in the library, the old one in the marker.
    static void Rename(CMediaFile* pRecord, const fs::path& newPath)
    {
        // The old name has to be read before the field is overwritten, because the saver needs it
        // to find the file on disk. The 0 for the changes asks for a move without a tag write.
        const CWString strOld = pRecord->GetString(u"Filename");
        pRecord->SetString(u"Filename", ToText(newPath), false);
        pRecord->MarkPendingTagWrite(strOld, 0);
    }
    static void SetArtist(CMediaFile* pRecord, const CWString& strArtist)
    {
        // The empty old name means that no move is wanted; kTagChangeOther asks for the tags to be
        // written.
        pRecord->SetString(u"Artist", strArtist, false);
        pRecord->MarkPendingTagWrite(CWString(), kTagChangeOther);
    }

    // Hands the marked records to the saver and waits for them.
    void FlushAndWait() { ASSERT_TRUE(FileMap().FlushPendingTagWrites(true, 1)); }

    // Returns a copy, so callers can walk through it without holding the lock.
    std::vector<std::u16string> Boxes()
    {
        std::lock_guard lock(m_mutex);
        return m_aBoxes;
    }
    bool BoxesMention(const CWString& strText)
    {
        // Boxes() takes the mutex itself. Taking it here as well would lock a mutex that is not
        // recursive twice on one thread.
        for (const std::u16string& strBox : Boxes()) {
            if (strBox.find(strText.View()) != std::u16string::npos)
                return true;
        }
        return false;
    }
    bool StatusShown(const CWString& strText)
    {
        std::lock_guard lock(m_mutex);
        // Compares the whole text, unlike BoxesMention, which looks for a part of it.
        for (const std::u16string& str : m_aStatusTexts) {
            if (str == strText.View())
                return true;
        }
        return false;
    }

    // Dispatches what waits for this thread and returns when the queue is empty. A test has no
    // message loop of its own, so one that depends on posted messages has to call this while it
    // waits.
    static void PumpNotifications()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }

    static inline fs::path s_fixtureFolder;
    // The suite's finished file by extension, such as "mp3".
    static inline std::map<std::string, fs::path> s_mapMade;
    // Why an extension has no file: the missing GStreamer element, or the failed run of
    // gst-launch-1.0.
    static inline std::map<std::string, std::string> s_mapMissing;

    // Guards the three lists below, which the box responder and OnHost fill.
    std::mutex m_mutex;
    std::vector<std::u16string> m_aBoxes;
    std::vector<std::u16string> m_aStatusTexts;
    std::vector<std::pair<int, intptr_t>> m_aNotifications;
    // The answer to eHostIsZoneActive; true makes the current file of a zone count as playing.
    bool m_bZoneActive = false;
    DWORD m_nOldMainThread = 0;
};

TEST_F(TagSaveHelperTest, ThreadWritesNewArtistIntoTwentyFilesOfFourFormats)
{
    std::vector<std::pair<fs::path, CMediaFile*>> aFiles;
    for (const SAudioFormat& format : AudioFormats()) {
        std::string strReason;
        if (Skipped(format.m_pszExtension, strReason)) {
            std::cout << "[ SKIPPED  ] " << strReason << "\n";
            continue;
        }
        for (int i = 0; i < kCopiesPerFormat; ++i) {
            const fs::path path = CopyFixture(format.m_pszExtension,
                                              "tone " + std::to_string(i) + "." + format.m_pszExtension);
            CMediaFile* pRecord = AddMediaRecord(path);
            // Each file gets an artist made from its own name, so a tag written into the wrong
            // file is noticed.
            SetArtist(pRecord, CWString::FromUtf8(std::string("Artist of ") + path.filename().string()));
            aFiles.emplace_back(path, pRecord);
        }
    }
    if (aFiles.empty())
        GTEST_SKIP() << "no audio file could be made";
    // All records are marked before the one flush, so the saver gets them together.
    FlushAndWait();

    EXPECT_EQ(FileMap().GetTagSaveHelper(), nullptr) << "a saver without work is deleted";
    for (const auto& [path, pRecord] : aFiles) {
        EXPECT_EQ(ReadTag(path, u"Artist"), CWString::FromUtf8("Artist of " + path.filename().string())) << path;
        // The marker is gone and the queued flag is cleared: both have to happen, or the record
        // would still count as waiting.
        EXPECT_EQ(pRecord->GetPendingTagWrite(), nullptr);
        EXPECT_EQ(pRecord->GetStateFlags() & kStateQueuedForTags, 0u) << path;
    }
    EXPECT_TRUE(Boxes().empty()) << "no tagging errors";
    EXPECT_TRUE(StatusShown(u"Saving tag changes..."));
}

TEST_F(TagSaveHelperTest, AfterTheSaveTheViewsAreToldToReadTheFilesNewSizeAndTime)
{
    const SAudioFormat& format = AudioFormats().front();
    std::string strReason;
    if (Skipped(format.m_pszExtension, strReason))
        GTEST_SKIP() << strReason;
    const fs::path path = CopyFixture(format.m_pszExtension, std::string("sized.") + format.m_pszExtension);
    CMediaFile* pRecord = AddMediaRecord(path);
    // A long value, so that the tag needs clearly more room than in the untagged file.
    SetArtist(pRecord, CWString(std::u16string(300, u'a').c_str()));
    FlushAndWait();

    // Makes sure that the write took place; otherwise a missing notification below would say
    // nothing.
    ASSERT_EQ(ReadTag(path, u"Artist").GetLength(), 300);
    std::lock_guard lock(m_mutex);
    // Both numbers have to match: the command HVC_UPDATE_VIEW with the value 2.
    EXPECT_NE(std::find(m_aNotifications.begin(), m_aNotifications.end(), std::pair<int, intptr_t>(HVC_UPDATE_VIEW, 2)),
              m_aNotifications.end())
        << "no view was told that the files' values changed";
}

TEST_F(TagSaveHelperTest, ThreadMovesRenamedFilesIncludingCaseOnlyRenames)
{
    std::string strReason;
    if (Skipped("mp3", strReason))
        GTEST_SKIP() << strReason;
    struct SCase {
        const char* m_pszOld;
        const char* m_pszNew;
        bool m_bMovedFirst; // moved on disk (a drop on a folder) before the record followed
    };
    // The first case needs a folder that does not exist yet. In the second only the case of the
    // letters differs, which must not be taken for a target already in use. In the third the old
    // file is already gone and the new one is there, which counts as a move that was made.
    const SCase cases[] = {
        {"a/song.mp3", "b/new folder/moved.mp3", false},
        {"a/case.mp3", "a/CASE.mp3", false},
        {"a/dropped.mp3", "c/dropped.mp3", true},
    };
    std::vector<CMediaFile*> apRecords;
    for (const SCase& test : cases) {
        CMediaFile* pRecord = AddMediaRecord(CopyFixture("mp3", test.m_pszOld));
        if (test.m_bMovedFirst) {
            fs::create_directories((Music() / test.m_pszNew).parent_path());
            fs::rename(Music() / test.m_pszOld, Music() / test.m_pszNew);
        }
        // The record follows only after the file was moved on disk, so the saver meets a marker
        // whose old name no longer exists.
        Rename(pRecord, Music() / test.m_pszNew);
        apRecords.push_back(pRecord);
    }
    FlushAndWait();
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_FALSE(fs::exists(Music() / cases[i].m_pszOld)) << cases[i].m_pszOld;
        EXPECT_TRUE(fs::exists(Music() / cases[i].m_pszNew)) << cases[i].m_pszNew;
        EXPECT_EQ(apRecords[i]->GetString(u"Filename"), ToText(Music() / cases[i].m_pszNew));
        // The mark for a file on the move has to be gone as well, not just the file.
        EXPECT_FALSE(Db().IsFileMoving(ToText(Music() / cases[i].m_pszOld)));
    }
    EXPECT_TRUE(Boxes().empty() || !BoxesMention(u"Tagging error: "));
}

TEST_F(TagSaveHelperTest, ThreadFailedMovesRestoreTheFilenameAndReportErrors)
{
    std::string strReason;
    if (Skipped("mp3", strReason))
        GTEST_SKIP() << strReason;
    // An existing target is never replaced.
    const fs::path source = CopyFixture("mp3", "source.mp3");
    const fs::path target = Music() / "target.mp3";
    // The content differs from any audio file, so a replaced target is seen in its bytes.
    std::ofstream(target, std::ios::binary) << "the other file";
    CMediaFile* pBlocked = AddMediaRecord(source);
    Rename(pBlocked, target);
    // A source that is gone is an error, not a success.
    const fs::path missing = Music() / "missing.mp3";
    CMediaFile* pMissing = AddMediaRecord(missing);
    Rename(pMissing, Music() / "found.mp3");

    FlushAndWait();
    EXPECT_EQ(ReadMediaBytes(target), "the other file");
    EXPECT_TRUE(fs::exists(source));
    // Both records go back to the old name, also the one whose file does not exist: after a failed
    // move the library does not keep a name that was never given to a file.
    EXPECT_EQ(pBlocked->GetString(u"Filename"), ToText(source));
    EXPECT_EQ(pMissing->GetString(u"Filename"), ToText(missing));
    EXPECT_FALSE(fs::exists(Music() / "found.mp3"));
    // The errors name the old path, not the one the user asked for.
    EXPECT_TRUE(BoxesMention(u"Tagging error: " + ToText(source)));
    EXPECT_TRUE(BoxesMention(u"Tagging error: " + ToText(missing)));
}

TEST_F(TagSaveHelperTest, ThreadDropsReadOnlyFilesAndKeepsTheLibraryValue)
{
    std::string strReason;
    if (Skipped("flac", strReason))
        GTEST_SKIP() << strReason;
    const fs::path path = CopyFixture("flac", "read only.flac");
    // Takes the write permission from owner, group and others and leaves reading as it was, so the
    // tag can still be checked.
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    CMediaFile* pRecord = AddMediaRecord(path);
    SetArtist(pRecord, u"Never Written");
    FlushAndWait();
    EXPECT_TRUE(BoxesMention(u"File read-only: " + ToText(path)));
    // The file has no artist, but the library keeps the user's value; a failed move, in contrast,
    // puts the old name back. The item also leaves the queue instead of being tried again.
    EXPECT_EQ(ReadTag(path, u"Artist"), CWString());
    EXPECT_EQ(pRecord->GetString(u"Artist"), CWString(u"Never Written"));
    EXPECT_EQ(pRecord->GetStateFlags() & kStateQueuedForTags, 0u);
}

TEST_F(TagSaveHelperTest, AResumedWriteWritesAFieldOnlyWhereTheFileStillHoldsItsOldValue)
{
    std::string strReason;
    if (Skipped("flac", strReason))
        GTEST_SKIP() << strReason;
    const fs::path path = CopyFixture("flac", "resumed.flac");
    // Sets up the three states a file can be in after a run was killed. Artist is not written, so
    // it still equals the old empty value; Album holds neither the old nor the new value; Name
    // already holds the new one.
    ASSERT_TRUE(WriteTagLibProperties(path, {{"ALBUM", {"Theirs"}}, {"TITLE", {"Written"}}}));
    CMediaFile* pRecord = AddMediaRecord(path);
    // The edits as a killed run's list has them, each with the value it had before.
    struct SEdit {
        const char16_t* m_pszField;
        const char16_t* m_pszOld;
        const char16_t* m_pszNew;
        const char16_t* m_pszInFile; // afterwards, also in the library
    };
    const SEdit aEdits[] = {
        {u"Artist", u"", u"Ours", u"Ours"},        // the file still holds the old value
        {u"Album", u"Old", u"Ours", u"Theirs"},    // another program wrote its own since
        {u"Name", u"Old", u"Written", u"Written"}, // the killed run had written it
    };
    // The three edits gather in one marker, each field with its own old value. For Album the file
    // has "Theirs" where the marker has "Old", so the file wins and the library takes over
    // "Theirs".
    for (const SEdit& edit : aEdits) {
        pRecord->SetString(edit.m_pszField, edit.m_pszNew, false);
        pRecord->MarkPendingTagWrite(CWString(), kTagChangeOther, edit.m_pszField, edit.m_pszOld);
    }
    // Set by hand because the marker was not loaded from a saved list here. The expected results
    // for Album depend on it: an ordinary edit is written whatever the file holds.
    pRecord->GetPendingTagWrite()->m_bResumed = true;
    FlushAndWait();
    for (const SEdit& edit : aEdits) {
        EXPECT_EQ(ReadTag(path, edit.m_pszField), CWString(edit.m_pszInFile)) << CWString(edit.m_pszField).ToUtf8();
        EXPECT_EQ(pRecord->GetString(edit.m_pszField), CWString(edit.m_pszInFile))
            << CWString(edit.m_pszField).ToUtf8();
    }
    EXPECT_EQ(pRecord->GetPendingTagWrite(), nullptr);
}

TEST_F(TagSaveHelperTest, PictureOnlyChangeOfAnAudioFileWritesTheTagsWithThePicture)
{
    std::string strReason;
    if (Skipped("mp3", strReason))
        GTEST_SKIP() << strReason;
    // The setting is static and outlives a test, so it is set here and not assumed.
    CFileImageHelper::SetSaveImageInsideFile(true);
    const fs::path path = CopyFixture("mp3", "with cover.mp3");
    std::ofstream(Music() / "cover.jpg", std::ios::binary) << kJpegBytes;
    CMediaFile* pRecord = AddMediaRecord(path);
    pRecord->SetString(u"Artist", u"Cover Artist", false);
    pRecord->SetString(u"Image File", ToText(Music() / "cover.jpg"), false);
    // Only the picture is marked as changed; the artist was set without a mark of its own and has
    // to reach the file all the same.
    pRecord->MarkPendingTagWrite(CWString(), kTagChangePicture);

    FlushAndWait();
    EXPECT_EQ(ReadTag(path, u"Artist"), CWString(u"Cover Artist")) << "the full tag goes with the picture";
    EXPECT_EQ(ReadTagLibPictures(path), std::vector<std::string>{kJpegBytes}) << "TagLib reads the picture back";
    // Once the picture is inside the file, the field no longer names cover.jpg but holds the word
    // INTERNAL.
    EXPECT_EQ(pRecord->GetString(u"Image File"), CWString(u"INTERNAL"));
}

// With "Tagging - Save Image Inside File" off an external picture stays outside the file, and
// a picture that was taken away is removed from the file's tag.
TEST_F(TagSaveHelperTest, PictureKeptOutsideWhenNotSavedInsideAndRemovedWhenCleared)
{
    std::string strReason;
    if (Skipped("mp3", strReason))
        GTEST_SKIP() << strReason;
    // The first step puts a picture into the file, so that the later ones have something to keep
    // and something to remove.
    CFileImageHelper::SetSaveImageInsideFile(true);
    const fs::path path = CopyFixture("mp3", "cover off.mp3");
    std::ofstream(Music() / "inside.jpg", std::ios::binary) << kJpegBytes;
    CMediaFile* pRecord = AddMediaRecord(path);
    pRecord->SetString(u"Image File", ToText(Music() / "inside.jpg"), false);
    pRecord->MarkPendingTagWrite(CWString(), kTagChangePicture);
    FlushAndWait();
    ASSERT_EQ(ReadTagLibPictures(path), std::vector<std::string>{kJpegBytes});

    CFileImageHelper::SetSaveImageInsideFile(false);
    // Other bytes than the first cover, so that the check can tell a kept picture from a replaced
    // one.
    const std::string strOther = std::string("\xFF\xD8\xFF\xE0", 4) + "another cover";
    std::ofstream(Music() / "outside.jpg", std::ios::binary) << strOther;
    pRecord->SetString(u"Image File", ToText(Music() / "outside.jpg"), false);
    pRecord->MarkPendingTagWrite(CWString(), kTagChangePicture);
    FlushAndWait();
    EXPECT_EQ(ReadTagLibPictures(path), std::vector<std::string>{kJpegBytes}) << "the file's own picture stays";
    EXPECT_EQ(pRecord->GetString(u"Image File"), ToText(Music() / "outside.jpg"));

    // The setting is still off here: it keeps outside pictures out of the file, but does not stop
    // a removal.
    pRecord->SetString(u"Image File", CWString(), false);
    pRecord->MarkPendingTagWrite(CWString(), kTagChangePicture);
    FlushAndWait();
    EXPECT_TRUE(ReadTagLibPictures(path).empty()) << "a cleared picture leaves the file";
    // Switched on again because the setting is shared by all tests in the process.
    CFileImageHelper::SetSaveImageInsideFile(true);
}

// Without the tools module nothing can be written: the edit stays queued, unreported, and
// reaches the file with the next submission once the module is there.
TEST_F(TagSaveHelperTest, WithoutTheToolsModuleTheQueueWaitsForALaterRun)
{
    std::string strReason;
    if (Skipped("mp3", strReason))
        GTEST_SKIP() << strReason;
    const fs::path path = CopyFixture("mp3", "no module.mp3");
    CMediaFile* pRecord = AddMediaRecord(path);
    // With no analyzer supplied by the test, the saver depends on the tools module, and the folder
    // it is sent to is empty.
    SetTagAnalyzerFactory({});
    const fs::path noModules = HomePath() / "no-modules";
    fs::create_directories(noModules);
    CModuleLoader::SetModuleFolderForTests(ToText(noModules));
    SetArtist(pRecord, u"Waiting Artist");
    FlushAndWait();
    // The real folder has to be back before the second flush below, which is expected to write.
    CModuleLoader::SetModuleFolderForTests(CWString());

    EXPECT_EQ(ReadTag(path, u"Artist"), CWString());
    EXPECT_TRUE(Boxes().empty()) << "nothing failed: nothing was tried";
    // In contrast to a finished queue the saver stays alive, because it still holds the item; the
    // record keeps its queued flag for the same reason.
    ASSERT_NE(FileMap().GetTagSaveHelper(), nullptr);
    EXPECT_EQ(FileMap().GetTagSaveHelper()->GetQueuedKeys(), std::vector<int>{pRecord->GetKey()});
    EXPECT_NE(pRecord->GetStateFlags() & kStateQueuedForTags, 0u);

    // This edit touches only the album. The artist still has to arrive with it, which shows that
    // the waiting item was not lost when the record was submitted again.
    pRecord->SetString(u"Album", u"Waiting Album", false);
    pRecord->MarkPendingTagWrite(CWString(), kTagChangeOther);
    FlushAndWait();
    EXPECT_EQ(ReadTag(path, u"Artist"), CWString(u"Waiting Artist"));
    EXPECT_EQ(ReadTag(path, u"Album"), CWString(u"Waiting Album"));
    EXPECT_EQ(FileMap().GetTagSaveHelper(), nullptr);
}

// What Prepare decides, by kind of file, marker and settings.
TEST_F(TagSaveHelperTest, PrepareDecidesWhatToWriteAndMove)
{
    struct SCase {
        const char* m_pszLabel;
        const char16_t* m_pszMediaType;
        const char* m_pszName; // the file's name; a rename adds "renamed " before it
        bool m_bRename;
        int m_nChanges;
        bool m_bRange;
        bool m_bUpdateTags;
        // What Prepare returns: in the cases below 1 when there is something to write or to move,
        // and 0 when neither applies.
        int m_nResult;
        bool m_bWriteTags;
        bool m_bMove;
    };
    // Turning tags off stops the writing but not a rename, and an mp4 video is likewise moved
    // without being tagged. A range track gives 0 even with a rename and an edit, as it is only a
    // part of a larger file. The capital letters in "p.JPG" check that the case of the extension
    // does not matter.
    const SCase cases[] = {
        {"audio edit", u"Audio", "a.mp3", false, kTagChangeOther, false, true, 1, true, false},
        {"audio rename only", u"Audio", "a.mp3", true, 0, false, true, 1, false, true},
        {"audio picture only", u"Audio", "a.mp3", false, kTagChangePicture, false, true, 1, true, false},
        {"range track", u"Audio", "a.flac;2", true, kTagChangeOther, true, true, 0, false, false},
        {"tags off: moves only", u"Audio", "a.mp3", true, kTagChangeOther, false, false, 1, false, true},
        {"tags off, no rename", u"Audio", "a.mp3", false, kTagChangeAll, false, false, 0, false, false},
        {"mp4 video moved, not tagged", u"Video", "v.mp4", true, kTagChangeOther, false, true, 1, false, true},
        {"wmv video tagged", u"Video", "v.wmv", false, kTagChangeOther, false, true, 1, true, false},
        {"jpeg image tagged", u"Image", "p.JPG", false, kTagChangeAll, false, true, 1, true, false},
        {"png image not tagged", u"Image", "p.png", false, kTagChangeAll, false, true, 0, false, false},
        {"data file", u"Data", "d.txt", false, kTagChangeAll, false, true, 0, false, false},
    };
    // No file is created for any case, so the decisions have to come from the record, its marker
    // and the settings alone.
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.m_pszLabel);
        CSettingsKey key;
        ASSERT_TRUE(key.Open(u"Properties", kSettingsCreate));
        // Written for every case, so that none depends on the value the case before it left.
        key.WriteInt(u"Tagging - Update Tags", test.m_bUpdateTags ? 1 : 0);
        const CWString strName = ToText(Music() / test.m_pszName);
        CMediaFile* pRecord = AddRecord();
        pRecord->SetString(u"Filename", strName, false);
        pRecord->SetString(u"Media Type", test.m_pszMediaType, false);
        // For "a.flac;2" the extension without its dot is "flac;2", and cutting at the semicolon
        // leaves "flac". Without a semicolon find gives npos and the whole text stays.
        const std::string strType = fs::path(test.m_pszName).extension().string().substr(1);
        pRecord->SetString(u"File Type", CWString::FromUtf8(strType.substr(0, strType.find(';'))), false);
        if (test.m_bRange)
            pRecord->SetString(u"Playback Range", u"1000-2000", false);
        if (test.m_bRename)
            pRecord->SetString(u"Filename", ToText(Music() / ("renamed " + std::string(test.m_pszName))), false);
        // strName still holds the first name, so after a rename the marker has the old name and
        // the record the new one.
        pRecord->MarkPendingTagWrite(test.m_bRename ? strName : CWString(), test.m_nChanges);

        CTagSaveItem item;
        // Prepare is given the name the file has on disk, not the new name from the record.
        EXPECT_EQ(item.Prepare(&Db(), pRecord, strName, true), test.m_nResult);
        EXPECT_EQ(item.IsWriteTags(), test.m_bWriteTags);
        EXPECT_EQ(item.IsMove(), test.m_bMove);
        // The old name counts as moving from Prepare until ApplyToLibrary, which has to clear it
        // even though nothing was moved here.
        EXPECT_EQ(Db().IsFileMoving(strName), test.m_bMove);
        item.ApplyToLibrary();
        EXPECT_FALSE(Db().IsFileMoving(strName));
    }
}

TEST_F(TagSaveHelperTest, ThreadSameFileSubmittedTwiceKeepsOneItemInTheFirstPlace)
{
    // The first file's writer holds the thread until the queue is inspected.
    std::promise<void> release;
    // The factory waits on this shared future, so set_value lets the writer go on, and a wait
    // after that returns at once.
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> bHeld{false};
    const CWString strHeld = ToText(Music() / "held.mp3");
    // Holds the thread only for held.mp3. The null result means that there is no analyzer, so
    // every tag write in this test fails.
    SetTagAnalyzerFactory([&](const CWString& strFileName, bool) -> std::unique_ptr<CTagAnalyzer> {
        if (strFileName == strHeld) {
            bHeld = true;
            released.wait();
        }
        return nullptr;
    });
    for (const char* pszName : {"held.mp3", "first.mp3", "second.mp3"})
        std::ofstream(Music() / pszName) << "not really audio";
    CMediaFile* pHeld = AddMediaRecord(Music() / "held.mp3");
    CMediaFile* pFirst = AddMediaRecord(Music() / "first.mp3");
    CMediaFile* pSecond = AddMediaRecord(Music() / "second.mp3");
    SetArtist(pHeld, u"Held");
    // This must not wait until finished: the writer is held until release is set further down, so
    // a waiting flush would never return.
    ASSERT_TRUE(FileMap().FlushPendingTagWrites(false, 0));
    CTagSaveHelper* pSaver = FileMap().GetTagSaveHelper();
    ASSERT_NE(pSaver, nullptr);
    // From here on the thread is stuck inside the first file, so the queue changes only through
    // the submissions below.
    ASSERT_TRUE(Eventually([&] { return bHeld.load(); }));

    SetArtist(pFirst, u"Edited");
    ASSERT_TRUE(FileMap().FlushPendingTagWrites(false, 0));
    SetArtist(pSecond, u"Edited");
    ASSERT_TRUE(FileMap().FlushPendingTagWrites(false, 0));
    // The same record again, now with a rename. It has to join the item already waiting instead of
    // getting a second one behind second.mp3.
    Rename(pFirst, Music() / "first renamed.mp3");
    ASSERT_TRUE(FileMap().FlushPendingTagWrites(false, 0));
    {
        // The pointers refer to items owned by the queue, so the lock is held for as long as they
        // are used.
        CScopedLock lock(pSaver->GetQueueLock());
        EXPECT_EQ(pSaver->GetQueuedKeys(), (std::vector<int>{pFirst->GetKey(), pSecond->GetKey()}));
        const std::vector<const CTagSaveItem*> apItems = pSaver->FindWaitingItems(pFirst->GetKey());
        ASSERT_EQ(apItems.size(), 1u);
        const CTagSaveItem* pItem = apItems[0];
        EXPECT_TRUE(pItem->IsWriteTags()) << "the first submission's flag";
        EXPECT_TRUE(pItem->IsMove()) << "the second submission's flag";
        // The item keeps the name the file has on disk, although the library already shows the new
        // one.
        EXPECT_EQ(pItem->GetFileName(), ToText(Music() / "first.mp3"));
    }
    // The file being written counts here but is not among the queued keys: held, first and second
    // make 3, while the keys above are two.
    EXPECT_EQ(pSaver->GetRemaining(), 3);
    EXPECT_NE(pFirst->GetStateFlags() & kStateQueuedForTags, 0u);
    // Has to come before the waiting flush, which would otherwise wait for a thread that is still
    // held.
    release.set_value();
    FlushAndWait();
    // The writer failed (no analyzer), but the move was still made.
    EXPECT_TRUE(fs::exists(Music() / "first renamed.mp3"));
    EXPECT_EQ(pFirst->GetStateFlags() & kStateQueuedForTags, 0u);
}

TEST_F(TagSaveHelperTest, AFileBeingWrittenWhenTheLibraryIsSavedIsListedWithTheFieldItsEditNamed)
{
    // The writer holds the thread while the library saves its waiting writes.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> bHeld{false};
    // Holds every file, as there is just one, and then lets its write fail for want of an
    // analyzer.
    SetTagAnalyzerFactory([&](const CWString&, bool) -> std::unique_ptr<CTagAnalyzer> {
        bHeld = true;
        released.wait();
        return nullptr;
    });
    std::ofstream(Music() / "held.mp3") << "not really audio";
    CMediaFile* pRecord = AddMediaRecord(Music() / "held.mp3");
    pRecord->SetString(u"Artist", u"New", false);
    // Names the field and its old value in the marker; these are the details that must survive the
    // save.
    pRecord->MarkPendingTagWrite(CWString(), kTagChangeOther, u"Artist", u"Old");
    ASSERT_TRUE(FileMap().FlushPendingTagWrites(false, 0));
    ASSERT_TRUE(Eventually([&] { return bHeld.load(); }));
    // The result is kept and checked only after the release, so a failed save does not end the
    // test while the writer is held.
    const bool bSaved = SavePendingTagWrites(Db(), LibraryFolder());
    release.set_value();
    FlushAndWait();
    ASSERT_TRUE(bSaved);

    // The next run writes that field alone, where the file still holds the old value.
    ASSERT_EQ(ResumePendingTagWrites(Db(), LibraryFolder()), 1);
    const SPendingTagWrite* pMarker = pRecord->GetPendingTagWrite();
    ASSERT_NE(pMarker, nullptr);
    EXPECT_EQ(pMarker->m_nChanges, kTagChangeOther);
    EXPECT_EQ(pMarker->m_aFields, std::vector<CWString>{u"Artist"});
    EXPECT_EQ(pMarker->m_aOldValues, std::vector<CWString>{u"Old"});
}

TEST_F(TagSaveHelperTest, ThreadWaitsForAFileInUseAndDropsItAfterFourHours)
{
    std::string strReason;
    if (Skipped("ogg", strReason))
        GTEST_SKIP() << strReason;
    const fs::path path = CopyFixture("ogg", "playing.ogg");
    CMediaFile* pRecord = AddMediaRecord(path);
    // Zone 0 plays the file.
    Db().SetZoneCount(1);
    // The record is the current entry of zone 0 and the zone is reported as active; together with
    // the file in use this makes it the playing file.
    Db().GetCPLDB(0)->GetList().Append(pRecord->GetKey());
    Db().GetCPLDB(0)->GetList().SetCurrent(0);
    m_bZoneActive = true;
    // This is what makes the saver see the file as locked. It has to be taken back at the end of
    // the test, because the list of files in use is not part of the fixture.
    RegisterFileInUse(ToText(path));
    SetArtist(pRecord, u"Later");
    // The saver sleeps out each pass on the test's clock: the clock may move only while it
    // sleeps, or a pass starting just after the move would wait for a move that never comes.
    const size_t nOtherSleepers = GetBlockedWaiterCount();
    auto advanceWhileAsleep = [&](uint64_t nMilliseconds) {
        ASSERT_TRUE(WaitForBlockedWaiters(nOtherSleepers + 1, thread_test::kRealLimit));
        Clock().Advance(nMilliseconds);
    };
    // Not waiting until finished, so that the locked file stays queued; with a waiting flush it
    // would be dropped at once, as the next test shows.
    ASSERT_TRUE(FileMap().FlushPendingTagWrites(false, 1));
    CTagSaveHelper* pSaver = FileMap().GetTagSaveHelper();
    ASSERT_NE(pSaver, nullptr);
    // The tick at which the saver first found the file locked, or 0 when it has not yet done so or
    // no item is waiting.
    auto lockedSince = [&] {
        CScopedLock lock(pSaver->GetQueueLock());
        const std::vector<const CTagSaveItem*> apItems = pSaver->FindWaitingItems(pRecord->GetKey());
        return apItems.empty() ? 0 : apItems.back()->GetFirstLockTick();
    };
    // The first pass has noted the lock but does not yet speak of a playing file; that takes the
    // later pass started by the move of the clock.
    ASSERT_TRUE(Eventually([&] { return lockedSince() != 0; }));
    EXPECT_FALSE(pSaver->IsPlayingFileWaiting());

    // Six seconds on the test's clock end the sleep and start another pass.
    advanceWhileAsleep(6000);
    ASSERT_TRUE(Eventually([&] { return pSaver->IsPlayingFileWaiting(); }));
    // Messages are dispatched on every try, since nothing else on this thread would deliver them
    // while it waits for the text.
    EXPECT_TRUE(Eventually([&] {
        PumpNotifications();
        return StatusShown(u"Saving tag changes (playing file remaining -- stop playback to finish)");
    }));
    EXPECT_EQ(pSaver->GetRemaining(), 1) << "still queued";

    // Four hours are 4 * 3600 * 1000 = 14,400,000 ms. With the six seconds before, the file has
    // now been locked for longer than the limit.
    advanceWhileAsleep(4ULL * 3600 * 1000);
    ASSERT_TRUE(Eventually([&] { return pSaver->GetRemaining() == 0; }));
    // Waits for the saver to finish, so that its report is there before the boxes are read.
    FlushAndWait();
    EXPECT_TRUE(BoxesMention(u"File locked: " + ToText(path)));
    EXPECT_EQ(ReadTag(path, u"Artist"), CWString());
    UnregisterFileInUse(ToText(path));
}

TEST_F(TagSaveHelperTest, ThreadDropsAFileInUseAtOnceWhileWaitingUntilFinished)
{
    std::string strReason;
    if (Skipped("m4a", strReason))
        GTEST_SKIP() << strReason;
    const fs::path path = CopyFixture("m4a", "busy.m4a");
    CMediaFile* pRecord = AddMediaRecord(path);
    Rename(pRecord, Music() / "busy renamed.m4a");
    RegisterFileInUse(ToText(path));
    // The file is released only after this call, on this same thread, so a flush that waited for
    // the lock would never return.
    FlushAndWait();
    UnregisterFileInUse(ToText(path));
    EXPECT_TRUE(BoxesMention(u"File locked: " + ToText(path)));
    EXPECT_TRUE(fs::exists(path)) << "not moved";
    EXPECT_EQ(pRecord->GetString(u"Filename"), ToText(path)) << "the name goes back to the file's";
    // The dropped move must not leave the old name marked as moving.
    EXPECT_FALSE(Db().IsFileMoving(ToText(path)));
}

TEST_F(TagSaveHelperTest, RecordWriteTagsWritesAtOnceAndListsFailures)
{
    std::string strReason;
    if (Skipped("flac", strReason))
        GTEST_SKIP() << strReason;
    const fs::path path = CopyFixture("flac", "now.flac");
    CMediaFile* pRecord = AddMediaRecord(path);
    SetArtist(pRecord, u"Written Now");
    CWStringArray aErrors;
    // Returns 1 with the tag already in the file: no flush is needed, and the call has finished
    // the write when it returns.
    EXPECT_EQ(pRecord->WriteTags(&aErrors, 1), 1);
    EXPECT_EQ(aErrors.GetCount(), 0);
    EXPECT_EQ(ReadTag(path, u"Artist"), CWString(u"Written Now"));

    // A rename onto an existing file fails: the name goes back and is listed.
    std::ofstream(Music() / "taken.flac") << "taken";
    Rename(pRecord, Music() / "taken.flac");
    // Failure gives 0, and the error list, still empty after the first call, gets one entry: the
    // path the file really has, not the name that was refused.
    EXPECT_EQ(pRecord->WriteTags(&aErrors, 1), 0);
    ASSERT_EQ(aErrors.GetCount(), 1);
    EXPECT_EQ(aErrors[0], ToText(path));
    EXPECT_EQ(pRecord->GetString(u"Filename"), ToText(path));
    EXPECT_FALSE(Db().IsFileMoving(ToText(path)));
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(ReadMediaBytes(Music() / "taken.flac"), "taken");
}

TEST_F(TagSaveHelperTest, WriteTagsToFileCopiesTheRecordsTagsIntoAnotherFile)
{
    std::string strReason;
    if (Skipped("mp3", strReason))
        GTEST_SKIP() << strReason;
    AddField(u"Bitrate", TypeInteger, FlagAllMedia | FlagFileProperty);
    const fs::path original = CopyFixture("mp3", "original.mp3");
    // Both files come from the same untagged source, so a tag found in one of them afterwards can
    // only have been written by this test.
    const fs::path copy = CopyFixture("mp3", "converted copy.mp3");
    CMediaFile* pRecord = AddMediaRecord(original);
    pRecord->SetString(u"Artist", u"Copied Artist", false);
    pRecord->SetString(u"Album", u"Copied Album", false);
    // A second record for the copy, without artist or album; it is there to receive the file
    // properties.
    CMediaFile* pTarget = AddMediaRecord(copy);

    // The tags come from pRecord, but the file written is the one named in the call. No record was
    // marked, so the queue has no part in this.
    EXPECT_EQ(pRecord->WriteTagsToFile(ToText(copy), 2, pTarget), 1);
    EXPECT_EQ(ReadTag(copy, u"Artist"), CWString(u"Copied Artist"));
    EXPECT_EQ(ReadTag(copy, u"Album"), CWString(u"Copied Album"));
    EXPECT_EQ(ReadTag(original, u"Artist"), CWString()) << "the record's own file is untouched";
    EXPECT_EQ(pTarget->GetString(u"Bitrate"), ReadInfo(copy, u"Bitrate")) << "file properties from the copy";
    EXPECT_EQ(pTarget->GetString(u"Filename"), ToText(copy));
    // A file that does not exist gives 0; this call also passes no target record.
    EXPECT_EQ(pRecord->WriteTagsToFile(ToText(Music() / "missing.mp3"), 2, nullptr), 0);
}

} // namespace
