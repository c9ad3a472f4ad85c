// The Cover Art menu's tools on library records: paste (an image, or an address downloaded
// once into a temporary file that is deleted), remove with the question about the files,
// save to the external location (a picture inside the file stays "INTERNAL"), quick find and
// add from a file (only the latter submits by itself), and copy of a file without picture.

#include "tools/coverart/CoverArtTools.h"

#include <gtest/gtest.h>

#include <cstring>

#include "library/filelists/MediaInfoArray.h"
#include "library/media/FileImageHelper.h"
#include "library/media/PictureFiles.h"
#include "platform/base/GlobalMemory.h"
#include "platform/window/Clipboard.h"
#include "system/files/FileName.h"
#include "system/folders/Folders.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/settings/Preferences.h"
#include "system/tools/AnalyzerHelper.h"
#include "system/tools/MessageBox.h"
#include "tools/coverart/CoverArtTestSupport.h"
#include "tools/library/LibraryBatch.h"

namespace {

namespace fs = std::filesystem;

// Takes the place of the progress window: it shows nothing and never reports a cancel, so a tool
// runs through all its files without waiting for anyone.
class CSilentProgress final : public CBusyDisplay {
public:
    void SetText(std::u16string_view) override {}
    void SetSubText(std::u16string_view) override {}
    void SetPercent(int) override {}
    bool IsCancelled() const override { return false; }
    void Destroy(int) override {}
    std::u16string GetText() const override { return {}; }
    std::u16string GetSubText() const override { return {}; }
    int GetPercent() const override { return 0; }
    int GetDelayMs() const override { return 0; }
    bool IsOpen() const override { return false; }
    bool HasCancelButton() const override { return false; }
    bool PressCancel() override { return false; }
};

// Embeds one picture: extraction hands out a copy of it.
class CEmbeddedPictureInfo final : public CAnalyzerInfo {
public:
    explicit CEmbeddedPictureInfo(const CWString& strPicture) : m_strPicture(strPicture) {}
    CWString GetFileName() const override { return CWString(); }
    CWString GetInfoString(const CWString&) const override { return CWString(); }
    void SetInfoString(const CWString&, const CWString&) override {}
    // The copy lands beside the source, so embedded.jpg gives embedded.jpg.out.jpg. The caller has
    // to delete it, which the external location test checks by that name. Overwriting lets the
    // same picture be extracted more than once.
    CWString ExtractPictureToFile() override
    {
        const CWString strOut = m_strPicture + u".out.jpg";
        fs::copy_file(m_strPicture.ToUtf8(), strOut.ToUtf8(), fs::copy_options::overwrite_existing);
        return strOut;
    }

private:
    CWString m_strPicture;
};

// Reports one entry with the same picture for whatever file it is asked about, and claims success
// on saving without writing anything.
class CEmbeddedPictureAnalyzer final : public CTagAnalyzer {
public:
    explicit CEmbeddedPictureAnalyzer(const CWString& strPicture) : m_strPicture(strPicture) {}
    int GetEntryCount() const override { return 1; }
    std::unique_ptr<CAnalyzerInfo> GetInfo(int) override
    {
        return std::make_unique<CEmbeddedPictureInfo>(m_strPicture);
    }
    bool SaveInfo(CAnalyzerInfo&) override { return true; }

private:
    CWString m_strPicture;
};

class CoverArtToolsTest : public CCoverArtTest {
protected:
    void SetUp() override
    {
        CCoverArtTest::SetUp();
        // Answers each message box at once and keeps its text. m_nAnswer is read when the box
        // comes up, so a test can change the answer between two calls.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrMessages.push_back(request.m_strText);
            SMessageBoxAnswer answer;
            answer.m_nResult = m_nAnswer;
            return answer;
        });
        SetLibraryBatchViewUpdater([](int) {});
        SetLibraryToolProgressMaker([](HWND, const CWString&) { return std::make_unique<CSilentProgress>(); });
        SCoverArtToolServices services;
        // Submissions are recorded, not started: the number of files and whether the run would be
        // automatic.
        services.fnStartSubmitTask = [this](const CMediaInfoArray& files, bool bAutomatic) {
            m_aSubmissions.emplace_back(files.GetCount(), bAutomatic);
        };
        // Stands for the file dialog. An empty m_strChosenFile returns false, as if the user had
        // cancelled.
        services.fnChooseImageFile = [this](CWString& strPath, const CWString&) {
            strPath = m_strChosenFile;
            return strPath.IsNotEmpty();
        };
        SetCoverArtToolServices(std::move(services));
    }
    void TearDown() override
    {
        // The services and the message box responder capture the fixture, so they are removed
        // while it is still whole and before the base class takes the library down.
        SetCoverArtToolServices({});
        SetTagAnalyzerFactory(nullptr);
        SetLibraryToolProgressMaker(nullptr);
        SetLibraryBatchViewUpdater(nullptr);
        SetMessageBoxResponder(nullptr);
        CCoverArtTest::TearDown();
    }
    // Keeps the order of the arguments, which matters to tools that work from the first file.
    CMediaInfoArray Files(std::initializer_list<CMediaFile*> apFiles)
    {
        CMediaInfoArray files(Library());
        for (CMediaFile* pFile : apFiles)
            files.Append(pFile->GetKey());
        return files;
    }
    static void SetClipboardText(const std::u16string& strText)
    {
        ASSERT_TRUE(OpenClipboard(nullptr));
        // Clears all formats, so an image left by an earlier test can't be pasted in place of the
        // text.
        ASSERT_TRUE(EmptyClipboard());
        // CF_UNICODETEXT needs its terminating zero, so "kept" takes (4 + 1) * 2 = 10 bytes.
        const size_t nBytes = (strText.size() + 1) * sizeof(char16_t);
        HGLOBAL hData = GlobalAlloc(GMEM_MOVEABLE, nBytes);
        std::memcpy(GlobalLock(hData), strText.c_str(), nBytes);
        GlobalUnlock(hData);
        // The clipboard requires movable memory and owns it once this call succeeds, so the block
        // is not freed here.
        ASSERT_NE(nullptr, SetClipboardData(CF_UNICODETEXT, hData));
        CloseClipboard();
    }
    // Counts the .dat files in the temporary folder. With the error overload a folder that doesn't
    // exist counts as 0 and doesn't throw.
    static int CountTemporaryDownloads()
    {
        int nCount = 0;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(GetTempFolder().ToUtf8(), error))
            nCount += entry.path().extension() == ".dat" ? 1 : 0;
        return nCount;
    }

    // What the tools asked or said, in order. A test that calls a tool several times clears it to
    // check each call by itself.
    std::vector<std::u16string> m_astrMessages;
    int m_nAnswer = IDYES;
    // One pair per submission: file count, then the automatic flag.
    std::vector<std::pair<int, bool>> m_aSubmissions;
    CWString m_strChosenFile;
};

TEST_F(CoverArtToolsTest, PastingAnAddressDownloadsItOnceForEveryFileAndDeletesTheDownload)
{
    CMediaFile* pA = AddSong("a", u"Band", u"Record");
    CMediaFile* pB = AddSong("b", u"Band", u"Record");
    CMediaFile* pC = AddSong("c", u"Other", u"Album");
    // Puts the picture's address on the clipboard as plain text, so the tool has to recognise it
    // as an address.
    SetClipboardText(std::u16string(Serve("pasted.jpg", PictureBytes(36, 24)).View()));
    CMediaInfoArray files = Files({pA, pB, pC});
    CLibraryToolContext context;
    context.pFiles = &files;
    // The result is 1 for three files as well, so it tells that the tool did its work, not how
    // many files it changed.
    EXPECT_EQ(1, PasteCoverArt(context));
    EXPECT_EQ(1, m_server.GetRequestCount()) << "the address was downloaded more than once";
    CFileImageHelper helper(Library());
    for (CMediaFile* pFile : {pA, pB, pC}) {
        // The field may hold a bare name relative to the song, so the helper turns it into a full
        // path before the check on disk.
        const CWString strPicture = helper.ResolveImageFile(pFile);
        EXPECT_TRUE(fs::exists(strPicture.ToUtf8())) << strPicture.ToUtf8();
    }
    EXPECT_EQ(0, CountTemporaryDownloads()) << "the temporary download was left";
    // The three files go out in one submission, not one each.
    ASSERT_EQ(1U, m_aSubmissions.size());
    EXPECT_TRUE(m_aSubmissions[0].second) << "a pasted picture is submitted automatically";
}

TEST_F(CoverArtToolsTest, PastingAnImageFromTheClipboardSetsIt)
{
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    ASSERT_TRUE(spImage->CreateBlank(20, 10, RGB(10, 200, 10), 255));
    // Puts the image itself on the clipboard, so no request may reach the server.
    ASSERT_TRUE(CopyImageToClipboard(*spImage));
    CMediaFile* pA = AddSong("a", u"Band", u"Record");
    CMediaInfoArray files = Files({pA});
    CLibraryToolContext context;
    context.pFiles = &files;
    EXPECT_EQ(1, PasteCoverArt(context));
    EXPECT_EQ(0, m_server.GetRequestCount());
    EXPECT_TRUE(pA->GetString(kFieldImageFile).IsNotEmpty());
}

TEST_F(CoverArtToolsTest, PastingPlainTextSaysThereIsNoImage)
{
    // Text that is neither an address nor the name of a picture file. The tool must say so once,
    // return 0 and leave the record alone.
    SetClipboardText(u"just some words");
    CMediaFile* pA = AddSong("a", u"Band", u"Record");
    CMediaInfoArray files = Files({pA});
    CLibraryToolContext context;
    context.pFiles = &files;
    EXPECT_EQ(0, PasteCoverArt(context));
    ASSERT_EQ(1U, m_astrMessages.size());
    EXPECT_EQ(u"No image found on clipboard. (must be image or URL / filename of image)", m_astrMessages[0]);
    EXPECT_TRUE(pA->GetString(kFieldImageFile).IsEmpty());
}

TEST_F(CoverArtToolsTest, RemovingAsksOnceAndDeletesThePictureFilesOnlyOnYes)
{
    for (const int nAnswer : {IDNO, IDYES}) {
        SCOPED_TRACE(nAnswer == IDYES ? "yes" : "no");
        m_nAnswer = nAnswer;
        m_astrMessages.clear();
        // Both passes share one library and home folder; the suffix gives each its own songs and
        // pictures, so the deletions of one can't affect the other.
        const std::string strSuffix = nAnswer == IDYES ? "yes" : "no";
        CMediaFile* pA = AddSong("a" + strSuffix, u"Band", u"Record");
        CMediaFile* pB = AddSong("b" + strSuffix, u"Band", u"Record");
        const CWString strPictureA = WritePicture(HomePath() / "pictures" / ("a" + strSuffix + ".jpg"), 8, 8);
        const CWString strPictureB = WritePicture(HomePath() / "pictures" / ("b" + strSuffix + ".jpg"), 8, 8);
        pA->SetString(kFieldImageFile, strPictureA, false);
        pB->SetString(kFieldImageFile, strPictureB, false);
        CMediaInfoArray files = Files({pA, pB});
        CLibraryToolContext context;
        context.pFiles = &files;
        // The answer decides about the files alone. On "no" the tool still succeeds and both
        // records lose their picture.
        EXPECT_EQ(1, RemoveCoverArt(context));
        ASSERT_EQ(1U, m_astrMessages.size());
        EXPECT_EQ(u"Do you also want to permanently delete the cover art files from your hard disk?",
                  m_astrMessages[0]);
        EXPECT_TRUE(pA->GetString(kFieldImageFile).IsEmpty());
        EXPECT_TRUE(pB->GetString(kFieldImageFile).IsEmpty());
        // The comparison is the expected state: true, so the file must exist, after "no", and
        // false after "yes".
        EXPECT_EQ(nAnswer == IDNO, fs::exists(strPictureA.ToUtf8()));
        EXPECT_EQ(nAnswer == IDNO, fs::exists(strPictureB.ToUtf8()));
    }
    // m_aSubmissions is not cleared between the passes, so this covers both answers.
    EXPECT_TRUE(m_aSubmissions.empty()) << "a removal submits nothing";
}

TEST_F(CoverArtToolsTest, SavingToTheExternalLocationKeepsAPictureInsideTheFileInternal)
{
    const CWString strEmbedded = WritePicture(HomePath() / "embedded.jpg", 12, 12);
    // The file name is ignored: the fake analyzer hands out the same embedded picture for any
    // file.
    SetTagAnalyzerFactory(
        [strEmbedded](const CWString&, bool) { return std::make_unique<CEmbeddedPictureAnalyzer>(strEmbedded); });
    CMediaFile* pInside = AddSong("inside", u"Inner", u"Album");
    // Marks the picture as lying inside the song, so the tool has to extract it before it can save
    // it.
    pInside->SetString(kFieldImageFile, u"INTERNAL", false);
    CMediaFile* pOutside = AddSong("outside", u"Outer", u"Album");
    const CWString strElsewhere = WritePicture(HomePath() / "elsewhere" / "art.jpg", 9, 9);
    pOutside->SetString(kFieldImageFile, strElsewhere, false);
    CMediaInfoArray files = Files({pInside, pOutside});
    CLibraryToolContext context;
    context.pFiles = &files;
    EXPECT_EQ(1, SaveCoverArtToExternalLocation(context));

    CFileImageHelper helper(Library());
    // Asks the helper for the location from the song's folder and image title. The test thus
    // checks that the tool and the helper agree, not one fixed path.
    const auto fnLocation = [&](CMediaFile* pFile) {
        CFileName name;
        pFile->GetFileNameObject(name, 0);
        return helper.GetImageLocation(name.GetPath(), pFile->GetImageTitle(), false, u"jpg");
    };
    EXPECT_TRUE(fs::exists(fnLocation(pInside).ToUtf8())) << "the extracted picture was not saved";
    // The saved file is an extra copy for this song: its field must not change. The song with an
    // outside picture is moved over to the new location.
    EXPECT_EQ(CWString(u"INTERNAL"), pInside->GetString(kFieldImageFile));
    EXPECT_TRUE(fs::exists(fnLocation(pOutside).ToUtf8()));
    EXPECT_EQ(fnLocation(pOutside), helper.ResolveImageFile(pOutside));
    EXPECT_FALSE(fs::exists((strEmbedded + u".out.jpg").ToUtf8())) << "the extracted copy was left";
}

TEST_F(CoverArtToolsTest, QuickFindSubmitsNothingAndAddingFromAFileDoes)
{
    CMediaFile* pA = AddSong("a", u"Band", u"Record");
    // AddSong puts its files in "media", so this picture lies right beside the song, where the
    // quick find picks it up.
    const CWString strFolderPicture = WritePicture(HomePath() / "media" / "folder.jpg", 10, 10);
    CMediaInfoArray files = Files({pA});
    CLibraryToolContext context;
    context.pFiles = &files;
    EXPECT_EQ(1, AddCoverArtFromFile(context, true));
    // A picture in the song's own folder is stored by its bare name, not by its full path.
    EXPECT_EQ(CWString(u"folder.jpg"), pA->GetString(kFieldImageFile));
    EXPECT_TRUE(m_aSubmissions.empty());

    m_strChosenFile = WritePicture(HomePath() / "chosen" / "new.jpg", 14, 14);
    // Declines the copy, so the record must point to the chosen file where it lies.
    m_nAnswer = IDNO;
    EXPECT_EQ(1, AddCoverArtFromFile(context, false));
    EXPECT_EQ(m_strChosenFile, CFileImageHelper(Library()).ResolveImageFile(pA))
        << "without copying, the file is referenced";
    // The quick find above left the list empty, so this one entry comes from the chosen file.
    ASSERT_EQ(1U, m_aSubmissions.size());
    EXPECT_TRUE(m_aSubmissions[0].second);
    CSettingsKey key;
    ASSERT_TRUE(key.Open(kPreferencesKeyName));
    // The folder of the chosen file is remembered, with its trailing slash.
    EXPECT_EQ(Utf(HomePath() / "chosen") + u"/", key.ReadString(u"Directory - Last Tag Image"));
}

TEST_F(CoverArtToolsTest, CopyingTheFirstFilesPictureWithoutOneDoesNothing)
{
    // Text put there beforehand shows whether the tool touches the clipboard. A tool that emptied
    // it before looking for a picture would lose the text and fail the last check.
    SetClipboardText(u"kept");
    CMediaFile* pA = AddSong("a", u"Band", u"Record");
    CMediaInfoArray files = Files({pA});
    CLibraryToolContext context;
    context.pFiles = &files;
    EXPECT_EQ(0, CopyCoverArtToClipboard(context));
    EXPECT_EQ(CWString(u"kept"), PasteTextFromClipboard());
}

} // namespace
