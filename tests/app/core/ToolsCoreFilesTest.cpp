/*
 * Tests deleting, describing and tagging files through the tools core, against a library and real
 * files made under the test's home path. AddFile writes a file and creates its record, ListOf
 * turns records into a list of keys, and Tools() runs the operation under test. Message boxes and
 * the delete dialog are replaced by functions that store each request and answer from fixture
 * members, so a test sets the answer first and checks the stored requests afterwards. Results are
 * checked twice, in the library by key and on the disk by name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/core/ToolsCore.h"
#include "core/TextFormat.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/HalvoraTest.h"
#include "system/tools/MessageBox.h"

namespace fs = std::filesystem;

namespace {

class ToolsCoreFilesTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        fs::create_directories(HomePath() / "Library");
        m_spDatabase = std::make_unique<HVDB>(u"Test", CWString::FromUtf8((HomePath() / "Library").string() + "/"));
        m_spDatabase->SetMergeBuiltInFields(false);
        AddField(u"Filename", TypePath);
        for (const char16_t* pszName : {u"Name", u"File Type", u"Media Type"})
            AddField(pszName, TypeString);
        AddField(u"File Size", TypeInteger);
        AddField(u"Duration", TypeDecimal);
        // Captures the fixture and reads m_nAnswer when a box is shown, so a test can change the
        // answer between two calls.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_aBoxes.push_back(request);
            SMessageBoxAnswer answer;
            answer.m_nResult = m_nAnswer;
            return answer;
        });
        CHVToolsCore::SetDeleteFilesDialog([this](const SDeleteFilesRequest& request, SDeleteFilesAnswer& answer) {
            m_aDialogs.push_back(request);
            answer.m_nMode = m_nDialogMode;
            // The return value says whether the dialog was accepted: mode 0 or 1 gives true, the
            // default -1 gives false, which counts as cancelled.
            return m_nDialogMode >= 0;
        });
    }
    void TearDown() override
    {
        // The tools go first, then the two functions that capture this fixture, then the database.
        // The static dialog hook would otherwise keep a pointer to a fixture that no longer
        // exists.
        m_spTools.reset();
        CHVToolsCore::SetDeleteFilesDialog({});
        SetMessageBoxResponder({});
        m_spDatabase.reset();
        CHalvoraTest::TearDown();
    }

    void AddField(const char16_t* pszName, int nType)
    {
        auto* pField = new CLibraryField(m_spDatabase.get());
        pField->m_strName = pszName;
        pField->m_strDisplayName = pszName;
        pField->m_nDataType = nType;
        // The field is handed over as a raw pointer, and nothing here deletes it afterwards.
        m_spDatabase->GetFieldArray()->AddField(pField, MergeNone);
    }

    // A library record of a file on the disk.
    CMediaFile* AddFile(const std::string& strName, const CWString& strType = u"mp3")
    {
        const fs::path path = HomePath() / "music" / strName;
        fs::create_directories(path.parent_path());
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before the record is made. It holds four bytes, whatever size a test later
        // gives the record.
        std::ofstream(path) << "tune";
        CMediaFile* pRecord = m_spDatabase->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        pRecord->SetString(u"Filename", CWString::FromUtf8(path.string()), false);
        pRecord->SetString(u"Name", CWString::FromUtf8(strName), false);
        pRecord->SetString(u"File Type", strType, false);
        return pRecord;
    }

    // Takes a key, not a pointer, because a record may be gone after a deletion. A missing record
    // and one without the library flag both count as not in the library.
    bool InLibrary(int nKey)
    {
        CMediaFile* pRecord = m_spDatabase->GetFileMap()->GetFile(nKey);
        return pRecord && (pRecord->GetSavedFlags() & kSavedInLibrary);
    }

    static bool OnDisk(const std::string& strName, const fs::path& home)
    {
        return fs::exists(home / "music" / strName);
    }

    // Stores keys, so the pointers must be valid and not null when this is called. An empty vector
    // gives an empty list.
    CMediaInfoArray ListOf(const std::vector<CMediaFile*>& apFiles)
    {
        CMediaInfoArray list(m_spDatabase.get());
        for (CMediaFile* pFile : apFiles)
            list.Append(pFile->GetKey());
        return list;
    }

    // Created on first use and kept for the rest of the test, so several calls in one test share
    // the same object.
    CHVToolsCore& Tools()
    {
        if (!m_spTools)
            m_spTools = std::make_unique<CHVPlayerAppToolsCore>();
        return *m_spTools;
    }

    std::unique_ptr<HVDB> m_spDatabase;
    std::unique_ptr<CHVToolsCore> m_spTools;
    std::vector<SMessageBoxRequest> m_aBoxes;
    std::vector<SDeleteFilesRequest> m_aDialogs;
    int m_nAnswer = IDYES;
    int m_nDialogMode = -1; // -1: the dialog is cancelled
};

} // namespace

TEST_F(ToolsCoreFilesTest, DeleteFilesModeMinusOneWithoutAskingRemovesFromTheLibraryOnly)
{
    // Only the keys are kept, since they can still be looked up after the records are removed.
    const int nA = AddFile("a.mp3")->GetKey();
    const int nB = AddFile("b.mp3")->GetKey();
    CMediaInfoArray list = ListOf({m_spDatabase->GetFileMap()->GetFile(nA), m_spDatabase->GetFileMap()->GetFile(nB)});

    // The fifth argument is the ask flag. With it off, the ask mode falls back to removing from
    // the library. The dialog would cancel here, m_nDialogMode being -1, so the true result also
    // shows that it was not consulted.
    EXPECT_TRUE(Tools().DeleteFiles(list, nullptr, true, false, false, CWString(u"Delete?"), kDeleteFilesAsk));
    EXPECT_TRUE(m_aDialogs.empty()) << "no dialog without asking";
    EXPECT_TRUE(m_aBoxes.empty());
    EXPECT_FALSE(InLibrary(nA));
    EXPECT_FALSE(InLibrary(nB));
    EXPECT_TRUE(OnDisk("a.mp3", HomePath()));
    EXPECT_TRUE(OnDisk("b.mp3", HomePath()));
}

TEST_F(ToolsCoreFilesTest, DeleteFilesAsksOnlyForModeMinusOneAndRemovesAsTheModeSays)
{
    struct SCase {
        int nMode;
        bool bAsk;
        int nDialogMode; // the dialog's choice; -1 cancels
        bool bResult;
        int nDialogs;
        bool bInLibrary;
        bool bOnDisk;
        const char* szWhy;
    };
    // The fifth row, for example: mode -1 with asking opens one dialog, which answers 1 and
    // returns true as 1 >= 0, so DeleteFiles returns true and both record and file are gone. In
    // the first three rows the dialog is set to cancel, so opening it by mistake would show in the
    // count.
    const SCase kCases[] = {
        {1, true, -1, true, 0, false, false, "a given mode shows no dialog: mode 1 deletes from the disk"},
        {0, true, -1, true, 0, false, true, "mode 0: library only"},
        {2, false, -1, true, 0, false, false, "mode 2: to the trash"},
        {-1, true, -1, false, 1, true, true, "the dialog cancelled: nothing happens"},
        {-1, true, 1, true, 1, false, false, "the dialog chose deletion"},
        {-1, true, 0, true, 1, false, true, "the dialog chose the library only"},
    };
    int nFile = 0;
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Cleared for each case so that the count below covers one call. The file name is new each
        // time too, file1.mp3 to file6.mp3, because some cases leave their file behind.
        m_aDialogs.clear();
        m_nDialogMode = c.nDialogMode;
        const std::string strName = "file" + std::to_string(++nFile) + ".mp3";
        CMediaFile* pFile = AddFile(strName);
        const int nKey = pFile->GetKey();
        CMediaInfoArray list = ListOf({pFile});
        EXPECT_EQ(Tools().DeleteFiles(list, nullptr, false, false, c.bAsk, CWString(u"Delete?"), c.nMode), c.bResult);
        EXPECT_EQ(static_cast<int>(m_aDialogs.size()), c.nDialogs);
        if (!m_aDialogs.empty()) {
            EXPECT_EQ(m_aDialogs.front().m_strQuestion, u"Delete?");
            EXPECT_EQ(m_aDialogs.front().m_nFileCount, 1);
        }
        EXPECT_EQ(InLibrary(nKey), c.bInLibrary);
        EXPECT_EQ(OnDisk(strName, HomePath()), c.bOnDisk);
    }
    // An empty list is refused: there is nothing to delete, so the result is false.
    CMediaInfoArray empty(m_spDatabase.get());
    EXPECT_FALSE(Tools().DeleteFiles(empty, nullptr, false, false, false, CWString(), 0));
}

TEST_F(ToolsCoreFilesTest, TelevisionRecordingsAreAskedAboutOnceBeforeTheTrash)
{
    CMediaFile* pFirst = AddFile("show1.zaz", u"zaz");
    CMediaFile* pSecond = AddFile("show2.doz", u"DOZ");
    const int nFirst = pFirst->GetKey();
    // Two recordings in one list, with the type in lower case for one and upper case for the
    // other.
    CMediaInfoArray list = ListOf({pFirst, pSecond});

    m_nAnswer = IDNO;
    EXPECT_FALSE(Tools().DeleteFiles(list, nullptr, false, false, false, CWString(), kDeleteFilesToTrash));
    // One box for two files, and it appears although the ask flag is off. Answering No makes the
    // call return false with the record and the file untouched.
    ASSERT_EQ(m_aBoxes.size(), 1u);
    EXPECT_EQ(m_aBoxes.front().m_strCaption, u"Confirm Action");
    EXPECT_NE(m_aBoxes.front().m_strText.find(u"Television recording files can not be easily restored"),
              std::u16string::npos);
    EXPECT_TRUE(InLibrary(nFirst));
    EXPECT_TRUE(OnDisk("show1.zaz", HomePath()));

    m_nAnswer = IDYES;
    EXPECT_TRUE(Tools().DeleteFiles(list, nullptr, false, false, false, CWString(), kDeleteFilesToTrash));
    // The boxes were not cleared, so 2 means one from the refused call and one from this call.
    EXPECT_EQ(m_aBoxes.size(), 2u);
    EXPECT_FALSE(InLibrary(nFirst));
    EXPECT_FALSE(OnDisk("show1.zaz", HomePath()));
}

TEST_F(ToolsCoreFilesTest, DescribeFilesCountsAlbumsFilesSizeAndDuration)
{
    std::vector<CMediaFile*> apFiles;
    for (int i = 0; i < 20; ++i) {
        CMediaFile* pFile = AddFile("t" + std::to_string(i) + ".mp3");
        // Twenty files of 1048576 bytes add up to 20971520, and twenty durations of 180 to 3600.
        // The files on the disk are four bytes each, so the expected total can come only from
        // these fields.
        pFile->SetString(u"File Size", u"1048576", false);
        pFile->SetString(u"Duration", u"180", false);
        apFiles.push_back(pFile);
    }
    const CMediaInfoArray list = ListOf(apFiles);
    // The expected text uses the same formatters, so this test checks the sums and the layout, not
    // how a size or duration is written.
    const CWString strSize = FormatByteSize(20 * 1048576LL);
    const CWString strDuration = FormatDuration(3600);
    // The last argument is the album count: 2 gives the plural, 1 the singular, and -1 drops the
    // albums and starts with the number of files.
    EXPECT_EQ(Tools().DescribeFiles(list, false, 2),
              CWString::FormatNew(u"2 albums (20 Files - %s - %s)", strSize, strDuration));
    EXPECT_EQ(Tools().DescribeFiles(list, false, 1).Left(9), u"1 album (");
    EXPECT_EQ(Tools().DescribeFiles(list, false, -1), CWString::FormatNew(u"20 Files (%s - %s)", strSize, strDuration));

    CMediaFile* pOne = apFiles.front();
    // Removes the file but keeps its record, so the description of this single file must begin
    // with its name and end with the note that it was not found.
    fs::remove(HomePath() / "music" / "t0.mp3");
    const CWString strOne = Tools().DescribeFiles(ListOf({pOne}), true, -1);
    EXPECT_EQ(strOne.Left(11), u"t0.mp3 (MP3");
    EXPECT_EQ(strOne.Right(17), u" (file not found)");
}

TEST_F(ToolsCoreFilesTest, TagFilesWithFieldAsksWithTheCommonValueAndSetsTheTypedOne)
{
    AddField(u"Genre", TypeString);
    CMediaFile* pA = AddFile("a.mp3");
    CMediaFile* pB = AddFile("b.mp3");
    CMediaFile* pC = AddFile("c.mp3");
    for (CMediaFile* pFile : {pA, pB})
        pFile->SetString(u"Genre", u"Jazz", false);
    pC->SetString(u"Genre", u"Blues", false);
    std::u16string strButton = u"Save Changes";
    std::u16string strTyped = u"Swing";
    // Replaces the responder from SetUp. It holds the button and the typed text by reference, so
    // assigning to those variables later changes the next answer.
    SetMessageBoxResponder([&](const SMessageBoxRequest& request) {
        m_aBoxes.push_back(request);
        SMessageBoxAnswer answer;
        answer.m_strButton = strButton;
        answer.m_strInput = strTyped;
        return answer;
    });
    struct SCase {
        std::vector<CMediaFile*> apFiles;
        const char16_t* pszText;
        const char16_t* pszOffered;
    };
    // The order matters, as each case starts from the values the last one left. First a and b
    // share "Jazz", which is offered, and both become "Swing". Then c still has "Blues", so there
    // is no common value and the box starts empty. Setting all three makes c "Swing", which the
    // last case offers, naming the file instead of counting.
    const std::vector<SCase> aCases = {
        {{pA, pB}, u"Enter Genre value for 2 files:", u"Jazz"},
        {{pA, pB, pC}, u"Enter Genre value for 3 files:", u""},
        {{pC}, u"Enter Genre value for c.mp3:", u"Swing"},
    };
    for (const SCase& c : aCases) {
        m_aBoxes.clear();
        EXPECT_TRUE(Tools().TagFilesWithField(ListOf(c.apFiles), u"Genre"));
        ASSERT_EQ(1U, m_aBoxes.size());
        EXPECT_EQ(std::u16string(c.pszText), m_aBoxes[0].m_strText);
        EXPECT_TRUE(m_aBoxes[0].m_bPrompt);
        EXPECT_EQ(std::u16string(c.pszOffered), m_aBoxes[0].m_strDefaultInput);
        EXPECT_EQ((std::vector<std::u16string>{u"Save Changes", u"Cancel"}), m_aBoxes[0].m_astrButtons);
        for (CMediaFile* pFile : c.apFiles)
            EXPECT_EQ(CWString(u"Swing"), pFile->GetString(u"Genre"));
        // The second case made c "Swing" as well: only what was chosen changes.
        if (c.apFiles.size() == 2)
            EXPECT_EQ(CWString(u"Blues"), pC->GetString(u"Genre"));
    }

    // Cancel changes nothing; nor do a field or files that are not there.
    strButton = u"Cancel";
    // A value no file has yet, so finding "Swing" afterwards shows that the typed text was dropped
    // on Cancel.
    strTyped = u"Polka";
    EXPECT_FALSE(Tools().TagFilesWithField(ListOf({pA}), u"Genre"));
    EXPECT_EQ(CWString(u"Swing"), pA->GetString(u"Genre"));
    // Drops the box of the cancelled call, so the final check proves that an unknown field and an
    // empty list are refused before any box is shown.
    m_aBoxes.clear();
    EXPECT_FALSE(Tools().TagFilesWithField(ListOf({pA}), u"No Such Field"));
    EXPECT_FALSE(Tools().TagFilesWithField(ListOf({}), u"Genre"));
    EXPECT_TRUE(m_aBoxes.empty());
}
