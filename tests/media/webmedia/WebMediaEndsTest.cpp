// The media end and the stream-link end of the web-media handlers over a library in the test's
// home, with the choices answered by the test: what each choice leaves in the library, the
// download target's name, the station name a stream playlist gives, and the remembered answers.

#include "media/webmedia/WebMediaEnds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/CoreHooks.h"
#include "core/ScopedLock.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/webmedia/WebMediaDialogs.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "system/folders/Folders.h"
#include "system/net/HttpRequest.h"
#include "system/settings/Preferences.h"
#include "tools/library/LibraryBatch.h"
#include "tools/library/ToolProgressFake.h"

namespace fs = std::filesystem;

namespace {

// Replaces the two questions that the web-media ends would put to the user, so the tests run the
// real handling without any dialog. A test sets the answers in the public fields, calls
// AddWebMediaToLibrary or HandleStreamLink, and then looks at the records left in the library. The
// playlists and pictures come from a local HTTP server owned by the fixture.
class CAnsweringEnds final : public CWebMediaEnds {
public:
    int nLinkAction = kWebMediaAddLink;
    int nStreamBits = kStreamAdd;
    // Makes both questions return false, as a cancelled dialog does; the answers are filled in all
    // the same.
    bool bCancel = false;
    // Records what the stream question was asked with. It stays empty until the first question, so
    // an empty value also proves that nothing was asked.
    CWString strStationAsked;
    CWString strCaptionAsked;

protected:
    bool AskLinkChoice(const CWString&, int& nAction, CWString&) override
    {
        nAction = nLinkAction;
        return !bCancel;
    }
    // Hands the suggested station name back unchanged, as a user would who accepts the dialog as
    // it stands.
    bool AskStreamChoices(const CWString& strCaption, const CWString& strStation, int& nBits, CWString& strName,
                          CWString& strMinutes) override
    {
        strCaptionAsked = strCaption;
        strStationAsked = strStation;
        nBits = nStreamBits;
        strName = strStation;
        strMinutes = u"60";
        return !bCancel;
    }
};

// Opens a real library in the test's home and connects the handlers to the answering ends.
class WebMediaEndsTest : public CHalvoraTest {
protected:
    // The order matters: the preferences are opened before the core is made, and the library's
    // folder must exist before LoadLibrary is given its path. The handlers come last, when there
    // is a library for them to work on.
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        m_spCore = std::make_unique<CHVDBCore>();
        fs::create_directories(HomePath() / "Library");
        ASSERT_EQ(
            m_spCore->LoadLibrary(u"Main", CWString::FromUtf8((HomePath() / "Library").string() + "/"), false, -1),
            eLibraryLoaded);
        // The list keeps working with m_ends through this pointer, so m_ends has to outlive it.
        m_list = std::make_unique<CWebMediaPluginList>(&m_ends);
        // Stream playlists are read from the server, as the program reads them.
        m_oldHooks = GetCoreHooks();
        // This changes the process-wide hooks, which is why they are saved just before and
        // restored in TearDown.
        InstallHttpUrlLoader();
    }
    // Undoes SetUp backwards: the handlers go before the core they work on, and the preferences
    // are closed only after the core is gone. The Ctrl state and the answers are process-wide and
    // would otherwise reach the next test.
    void TearDown() override
    {
        InstallCoreHooks(m_oldHooks);
        m_list.reset();
        m_spCore.reset();
        SetWebMediaCtrlState({});
        GetWebMediaAnswers() = SWebMediaAnswers();
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }

    // Counts records with this address that have all bits of nFlag. With 0 the flag test is true
    // for every record, so the address alone decides; the tests use that to show that no record
    // exists at all.
    int RecordsWithUrl(const CWString& strUrl, uint32_t nFlag) const
    {
        int nCount = 0;
        HVDB* pDatabase = GetHVDB();
        // ForEachFileLocked expects its caller to hold the database lock for the whole walk.
        CScopedLock lock(pDatabase->GetLock());
        pDatabase->GetFileMap()->ForEachFileLocked([&](const CMediaFile* pFile) {
            if (const_cast<CMediaFile*>(pFile)->GetString(u"Web Media URL") == strUrl &&
                (pFile->GetSavedFlags() & nFlag) == nFlag)
                ++nCount;
        });
        return nCount;
    }

    CHttpTestServer m_server;
    CAnsweringEnds m_ends;
    std::unique_ptr<CHVDBCore> m_spCore;
    // Declared after m_ends and m_spCore, so it would also be destroyed before them.
    std::unique_ptr<CWebMediaPluginList> m_list;
    SCoreHooks m_oldHooks;
};

// The three answers are tried on one address, with the adding one last, so each earlier check
// still finds no record. The return value does not tell whether a record was made: a cancelled
// choice and an added link both return 1.
TEST_F(WebMediaEndsTest, EachLinkChoiceLeavesItsRecord)
{
    const CWString strUrl = u"http://media.example/clip.flv";
    m_ends.nLinkAction = kWebMediaShowPage;
    EXPECT_EQ(m_ends.AddWebMediaToLibrary(kWebMediaAsk, strUrl, u"Clip", u"Video", u"flv", nullptr), 0);
    EXPECT_EQ(RecordsWithUrl(strUrl, 0), 0) << "showing the page makes no record";
    m_ends.bCancel = true;
    EXPECT_EQ(m_ends.AddWebMediaToLibrary(kWebMediaAsk, strUrl, u"Clip", u"Video", u"flv", nullptr), 1);
    EXPECT_EQ(RecordsWithUrl(strUrl, 0), 0) << "a cancelled choice makes no record";
    m_ends.bCancel = false;
    m_ends.nLinkAction = kWebMediaAddLink;
    EXPECT_EQ(m_ends.AddWebMediaToLibrary(kWebMediaAsk, strUrl, u"Clip", u"Video", u"flv", nullptr), 1);
    EXPECT_EQ(RecordsWithUrl(strUrl, kSavedInLibrary), 1);
    // The temporary and explorer flags are not carried over; the result is just the in-library
    // flag.
    EXPECT_EQ(OrdinaryLibraryFlags(kSavedTemporary | kSavedExplorer), kSavedInLibrary);
}

// A one-pixel PNG, written byte by byte.
std::string OnePixelPng()
{
    static const unsigned char kPng[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00,
        0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0x64, 0x60, 0xF8, 0x5F, 0x0F, 0x00, 0x02, 0x87, 0x01, 0x80,
        0xEB, 0x47, 0xBA, 0x92, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    // The data contains zero bytes, so the length is passed; a string made from the pointer alone
    // would end at the first of them.
    return std::string(reinterpret_cast<const char*>(kPng), sizeof(kPng));
}

TEST_F(WebMediaEndsTest, AFoundImageBecomesTheCoverArtOfTheFilesOnlyWhenItDecodes)
{
    // Receives the progress texts. The maker below captures it by reference, so it must live as
    // long as that maker is installed.
    std::vector<std::u16string> aProgress;
    SetLibraryToolProgressMaker(
        [&](HWND, const CWString&) { return std::make_unique<CToolTestProgress>(aProgress, -1); });
    SetLibraryBatchViewUpdater([](int) {});
    m_server.AddFile("cover.png", OnePixelPng());
    m_server.AddFile("broken.png", "this is no picture");
    CMediaInfoArray files(GetHVDB());
    // Three records, each with a file that exists on disk. The contents are no real audio; only
    // the records' image field matters here.
    for (int i = 0; i < 3; ++i) {
        const fs::path song = HomePath() / "Music" / ("Song " + std::to_string(i) + ".mp3");
        fs::create_directories(song.parent_path());
        std::ofstream(song) << "x";
        CMediaFile* pRecord = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        (void)pRecord->SetString(u"Filename", CWString::FromUtf8(song.string()), false);
        (void)pRecord->SetString(u"Media Type", u"Audio", false);
        (void)pRecord->SetString(u"Album", u"Greatest Hits", false);
        files.Append(pRecord->GetKey());
    }
    // Reads the record again at every call, so the same helper serves before and after the update.
    const auto imageOf = [&](int i) { return files.GetFileAt(i)->GetString(u"Image File").ToUtf8(); };

    m_ends.nLinkAction = kWebMediaCoverArt;
    EXPECT_EQ(m_ends.AddWebMediaToLibrary(kWebMediaAsk, CWString::FromUtf8(m_server.Url("/files/broken.png")),
                                          u"broken", u"Image", u"png", &files),
              1);
    // No progress text means the picture was refused before the work on the files began.
    EXPECT_TRUE(aProgress.empty());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(imageOf(i), "") << "a picture that does not decode is not set";

    EXPECT_EQ(m_ends.AddWebMediaToLibrary(kWebMediaAsk, CWString::FromUtf8(m_server.Url("/files/cover.png")), u"cover",
                                          u"Image", u"png", &files),
              1);
    // One text is expected for each file, numbered from 1. The size is asserted first because the
    // next lines index into the vector.
    ASSERT_EQ(aProgress.size(), 3u);
    EXPECT_EQ(CWString(aProgress[0]).ToUtf8(), "Updating Image (1 of 3)...");
    EXPECT_EQ(CWString(aProgress[2]).ToUtf8(), "Updating Image (3 of 3)...");
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(imageOf(i), "") << i;
    // The maker refers to this test's local vector, so it is removed before the vector goes out of
    // scope.
    SetLibraryToolProgressMaker(nullptr);
    SetLibraryBatchViewUpdater(nullptr);
}

TEST_F(WebMediaEndsTest, TheDownloadTargetIsASafeNameMadeUnique)
{
    // A folder of the test's own is set as the download path, so the names depend only on what the
    // test puts there.
    const fs::path folder = HomePath() / "downloads";
    fs::create_directories(folder);
    (void)g_PreferencesKey.WriteString(kWebMediaDownloadPathSetting, CWString::FromUtf8(folder.string()));
    // This gives only a name and creates no file. The test writes "Clip.mp4" itself, and that
    // makes the next call move on to "Clip (1).mp4".
    EXPECT_EQ(MakeWebMediaTarget(u"Clip", u"mp4").ToUtf8(), (folder / "Clip.mp4").string());
    std::ofstream(folder / "Clip.mp4") << "first";
    EXPECT_EQ(MakeWebMediaTarget(u"Clip", u"mp4").ToUtf8(), (folder / "Clip (1).mp4").string());
    // A title from a page never leaves the folder.
    EXPECT_EQ(MakeWebMediaTarget(u"../../etc/passwd", u"mp4").ToUtf8(), (folder / "_.._etc_passwd.mp4").string());
    // A title of dots alone leaves nothing usable and becomes "Web Media". The extension gets the
    // same cleaning: "../x" loses its leading dots and its slash turns into an underscore, giving
    // "_x".
    EXPECT_EQ(MakeWebMediaTarget(u"..", u"../x").ToUtf8(), (folder / "Web Media._x").string());
    (void)g_PreferencesKey.WriteString(kWebMediaDownloadPathSetting, CWString());
    // With the setting empty, the target falls back to "My Web Media" in the documents folder.
    EXPECT_EQ(MakeWebMediaTarget(u"Clip", u"mp4"), GetMyDocumentsFolder() + u"My Web Media/Clip.mp4");
}

TEST_F(WebMediaEndsTest, AStreamPlaylistIsNamedByItsFirstEntry)
{
    // pszTitle is what the playlist says and pszName is what must be left of it as the station's
    // name.
    struct SCase {
        const char* pszPath;
        const char* pszTitle;
        const char* pszName;
    };
    // The "(#3 - 12/50)" prefix is removed only when the address contains shoutcast.com; the third
    // row keeps it with another address. The second row's trailing spaces go as well. The last row
    // is cut after 32 characters, in the middle of a word.
    const SCase aCases[] = {
        {"/radio.pls", "Jazz Radio", "Jazz Radio"},
        {"/shoutcast.com/tune.pls", "(#3 - 12/50) Blues Radio  ", "Blues Radio"},
        {"/other.pls", "(#3 - 12/50) Blues Radio", "(#3 - 12/50) Blues Radio"},
        {"/long.pls", "A Station Name Of Forty Characters Long", "A Station Name Of Forty Characte"},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.pszPath);
        // Each case has its own path on the server, since the path is part of what decides the
        // name.
        m_server.SetAnswer(c.pszPath,
                           std::string("[playlist]\r\nNumberOfEntries=1\r\nFile1=http://127.0.0.1:9/live\r\nTitle1=") +
                               c.pszTitle + "\r\nLength1=-1\r\n",
                           "Content-Type: audio/x-scpls\r\n");
        EXPECT_EQ(ReadStationName(CWString::FromUtf8(m_server.Url(c.pszPath))).ToUtf8(), c.pszName);
    }
    EXPECT_EQ(ReadStationName(u"http://192.168.1.20:8000").ToUtf8(), "");
}

// A link passes two checks before the question is asked: it must be a stream, and the handler must
// be one for audio. Each check is failed once before a link gets through.
TEST_F(WebMediaEndsTest, TheStreamEndTakesStreamsOnlyForAudioHandlers)
{
    m_server.SetAnswer("/radio.pls",
                       "[playlist]\nNumberOfEntries=1\nFile1=http://127.0.0.1:9/live\nTitle1=Jazz Radio\n",
                       "Content-Type: audio/x-scpls\r\n");
    const CWString strLink = CWString::FromUtf8(m_server.Url("/radio.pls"));
    CWebMediaPlugin* pAudio = m_list->GetAt(0);
    CWebMediaPlugin* pImages = m_list->FindByName(u"Google Images");
    EXPECT_FALSE(m_ends.HandleStreamLink(-1, *pAudio, u"http://a.example/page.html", CWString(), false));
    // Even a refused link is remembered by the handler as its last one.
    EXPECT_EQ(pAudio->GetLastLink().ToUtf8(), "http://a.example/page.html");
    EXPECT_FALSE(m_ends.HandleStreamLink(-1, *pImages, strLink, CWString(), false));
    // Still empty, so neither refusal reached the question.
    EXPECT_TRUE(m_ends.strStationAsked.IsEmpty());

    ASSERT_TRUE(m_ends.HandleStreamLink(-1, *pAudio, strLink, CWString(), false));
    // The station name was read from the playlist's Title1. With no caption passed in, the
    // handler's own name is used; the last call below passes "Radio" and gets it back.
    EXPECT_EQ(m_ends.strStationAsked.ToUtf8(), "Jazz Radio");
    EXPECT_EQ(m_ends.strCaptionAsked, pAudio->GetName());
    // The record carries the playlist's address and not the File1 entry inside it.
    EXPECT_EQ(RecordsWithUrl(strLink, kSavedInLibrary), 1);
    // A numeric address with a port is a stream of its own: its record is the address's.
    EXPECT_TRUE(m_ends.HandleStreamLink(-1, *pAudio, u"http://192.168.1.20:8000", CWString(), false));
    EXPECT_EQ(RecordsWithUrl(u"http://192.168.1.20:8000", kSavedInLibrary), 1);
    // A cancelled choice still takes the link.
    m_ends.bCancel = true;
    // The true result tells the caller that the link is dealt with, so it must not be read as "a
    // record was added".
    EXPECT_TRUE(m_ends.HandleStreamLink(-1, *pAudio, strLink, u"Radio", false));
    EXPECT_EQ(m_ends.strCaptionAsked.ToUtf8(), "Radio");
}

TEST_F(WebMediaEndsTest, KeptAnswersApplyUntilCtrlIsHeld)
{
    // The callback reads this variable by reference, so changing it acts as pressing or releasing
    // the key for the dialogs made afterwards.
    bool bCtrl = false;
    SetWebMediaCtrlState([&] { return bCtrl; });
    // A reference to the shared answers, so each change applies to the next dialog without another
    // call.
    SWebMediaAnswers& answers = GetWebMediaAnswers();
    answers.nLinkChoice = kWebMediaDownload;
    answers.bKeepLinkAnswer = true;
    EXPECT_TRUE(CWebMediaLinkChoicesDlg(CWString(), CWString(), CWString()).UsesRememberedAnswer());
    // A kept cover-art answer needs files to put the art on.
    answers.nLinkChoice = kWebMediaCoverArt;
    // The two calls differ only in the third argument: empty means no files and the dialog has to
    // ask, "Album" lets the kept answer apply.
    EXPECT_FALSE(CWebMediaLinkChoicesDlg(CWString(), CWString(), CWString()).UsesRememberedAnswer());
    EXPECT_TRUE(CWebMediaLinkChoicesDlg(CWString(), CWString(), u"Album").UsesRememberedAnswer());
    bCtrl = true;
    // The same dialog as the line before the key went down, so Ctrl alone brings the question
    // back.
    EXPECT_FALSE(CWebMediaLinkChoicesDlg(CWString(), CWString(), u"Album").UsesRememberedAnswer());

    // The stream dialog answers at once with the kept bits.
    bCtrl = false;
    answers.nStreamBits = kStreamPlay | kStreamAdd;
    answers.bKeepStreamAnswer = true;
    CWebMediaStreamChoicesDlg dialog(CWString(), u"Station");
    // Nobody presses a button here: DoModal can return only because the kept answer stands in for
    // the user.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetBits(), kStreamPlay | kStreamAdd);

    // Text that is no number, zero and negative values all become 1, so a recording has at least
    // one minute; 15 passes through unchanged.
    for (const auto& [pszText, nMinutes] :
         {std::pair{u"0", 1}, std::pair{u"abc", 1}, std::pair{u"-5", 1}, std::pair{u"15", 15}}) {
        SCOPED_TRACE(CWString(pszText).ToUtf8());
        EXPECT_EQ(StreamRecordingMinutes(pszText), nMinutes);
    }
}

} // namespace
