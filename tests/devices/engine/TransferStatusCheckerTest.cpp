// The transfer status checker by kind of check: what an audio CD, a data disc and a device
// without a manager accept, files never submitted, and a submission that is analysed once.

#include <filesystem>
#include <fstream>
#include <memory>

#include "devices/engine/TransferStatusChecker.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/HalvoraTest.h"

namespace fs = std::filesystem;

namespace {

// Puts records from a real library through CTransferStatusChecker and compares the status and text
// it gives for them. The fixture removes the checker's pauses and loads an empty library folder,
// and its Record helper makes the file and the database record that a check looks at. A test then
// submits the record, lets the analysis finish and asks for the status. The checker depends on the
// mode it is created with, so each row of the table gets its own.
class TransferStatusCheckerTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        STransferCheckerPauses pauses;
        pauses.nStartMs = 0;
        pauses.nBetweenFilesMs = 0;
        pauses.nIdleTurns = 0;
        // The pauses are shared by the whole process, so they are set before a checker exists and
        // put back to their defaults in TearDown.
        SetTransferCheckerPauses(pauses);
        m_spCore = std::make_unique<CHVDBCore>();
        fs::create_directories(HomePath() / "Library");
        ASSERT_EQ(eLibraryLoaded, m_spCore->LoadLibrary(
                                      u"Main", CWString::FromUtf8((HomePath() / "Library").string() + "/"), false, -1));
    }
    void TearDown() override
    {
        // Done here because the member's own destructor would run only after the base class has
        // torn down its part.
        m_spCore.reset();
        SetTransferCheckerPauses(STransferCheckerPauses());
        CHalvoraTest::TearDown();
    }
    // A record of that name (a file made on disk unless it is an address), with its fields.
    CMediaFile* Record(const std::string& strName, const char16_t* pszMediaType, const char16_t* pszDuration)
    {
        std::string strPath = strName;
        // An address gets no file on disk, so the "File not local" case works without a network.
        // Other names become real files in the home folder.
        if (strName.find("://") == std::string::npos) {
            strPath = (HomePath() / strName).string();
            // The content is no real media, so the type and duration the checks go by have to come
            // from the record's fields set below.
            std::ofstream(strPath) << "x";
        }
        CMediaFile* pFile = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        EXPECT_NE(nullptr, pFile);
        (void)pFile->SetString(u"Filename", CWString::FromUtf8(strPath), false);
        (void)pFile->SetString(u"Media Type", pszMediaType, false);
        (void)pFile->SetString(u"Duration", pszDuration, false);
        return pFile;
    }

    std::unique_ptr<CHVDBCore> m_spCore;
};

TEST_F(TransferStatusCheckerTest, EachKindOfCheckAcceptsItsOwnFiles)
{
    struct SCase {
        const char* szName;
        const char16_t* szMediaType;
        const char16_t* szDuration;
        int nMode;
        const char16_t* szExpected;
    };
    // The mode decides, not the file alone: a .cda track is accepted for an audio CD and refused
    // for a data disc, and for pictures it is the other way round. The duration counts for the
    // audio CD, where 200 passes and 2 is too short.
    const SCase kCases[] = {
        {"song.mp3", u"Audio", u"200", kTransferCheckAudioCD, u"In Queue"},
        {"Track 01.cda", u"Audio", u"200", kTransferCheckAudioCD, u"In Queue"},
        {"short.mp3", u"Audio", u"2", kTransferCheckAudioCD, u"Less than minimum duration"},
        {"picture.jpg", u"Image", u"", kTransferCheckAudioCD, u"Data file not supported"},
        {"http://example.invalid/stream", u"Audio", u"200", kTransferCheckAudioCD, u"File not local"},
        {"Track 02.cda", u"Audio", u"200", kTransferCheckDataDisc, u"CDA not supported"},
        {"photo.jpg", u"Image", u"", kTransferCheckDataDisc, u"In Queue"},
        {"clip.avi", u"Video", u"20", kTransferCheckDevice, u"In Queue"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szName);
        CTransferStatusChecker checker(c.nMode, nullptr);
        CMediaFile* pFile = Record(c.szName, c.szMediaType, c.szDuration);
        CMediaInfoArray files = CMediaInfoArray::ConstructFromFile(pFile);
        // The status is asked for right after this without WaitForAnalysis, so the answer must
        // already be final at that point.
        ASSERT_TRUE(checker.FinalSubmit(files));
        CWString strText;
        const int nStatus = checker.GetFileStatus(pFile, c.nMode, strText, false);
        EXPECT_EQ(CWString(c.szExpected), strText);
        // The text and the number must agree: "In Queue" goes with ready, and the other texts in
        // the table go with refused.
        EXPECT_EQ(strText == u"In Queue" ? kTransferStatusReady : kTransferStatusRefused, nStatus);
    }
}

TEST_F(TransferStatusCheckerTest, UnknownFilesAreUnknownAndAGoneFileIsMissing)
{
    CTransferStatusChecker checker(kTransferCheckDevice, nullptr);
    CMediaFile* pFile = Record("song.mp3", u"Audio", u"200");
    CWString strText;
    // The last argument decides what a file that was never submitted gets: with false it is
    // unknown with an empty text, with true it is not ready and shows "Analyzing".
    EXPECT_EQ(kTransferStatusUnknown, checker.GetFileStatus(pFile, kTransferCheckDevice, strText, false));
    EXPECT_TRUE(strText.IsEmpty());
    EXPECT_EQ(kTransferStatusNotReady, checker.GetFileStatus(pFile, kTransferCheckDevice, strText, true));
    EXPECT_EQ(CWString(u"Analyzing"), strText);
    // A null file is allowed and is reported like one that is gone from disk.
    EXPECT_EQ(kTransferStatusRefused, checker.GetFileStatus(nullptr, kTransferCheckDevice, strText, false));
    EXPECT_EQ(CWString(u"File missing"), strText);

    ASSERT_TRUE(checker.SubmitFile(pFile->GetKey()));
    ASSERT_TRUE(checker.SubmitFile(pFile->GetKey())) << "a second submission is no new item";
    // Submitting only queues the file, so the pending count can be relied on after this wait and
    // not before it.
    ASSERT_TRUE(checker.WaitForAnalysis());
    EXPECT_EQ(0, checker.GetPendingCount());
    // The file is removed after the analysis has ended, so the refusal below cannot come from that
    // analysis. The status query has to look at the disk again.
    fs::remove(HomePath() / "song.mp3");
    EXPECT_EQ(kTransferStatusRefused, checker.GetFileStatus(pFile, kTransferCheckDevice, strText, false));
    EXPECT_EQ(CWString(u"File missing"), strText);
}

} // namespace
