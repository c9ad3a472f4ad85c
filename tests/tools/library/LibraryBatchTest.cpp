// The library batch and the tool runner over the current library: one change group, one
// confirmation by threshold, one view update, and a progress window that can cancel.

#include "tools/library/LibraryBatch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/base/ThreadId.h"
#include "support/HalvoraTest.h"
#include "system/folders/ProcessInfo.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/tools/MessageBox.h"
#include "tools/library/ToolProgressFake.h"

namespace {

// Drives RunLibraryTool over records made in a fresh library core and checks what the user and the
// views get to see. The fixture replaces three outside parts with recorders: message boxes are
// counted and answered Yes, view updates store their parameter, and progress windows are fakes
// that log their texts and can cancel. Files makes records with the artist Old, ArtistTool turns
// them to New, and CountArtist tells how far a run got. The core has to exist before fields or
// records are added, and the hooks are removed before it is destroyed.
class LibraryBatchTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        m_nOldMainThread = CProcessInfo::Instance().GetMainThreadId();
        // The test's thread counts as the main thread while the core lives; the old id is put back
        // only after the core is gone.
        CProcessInfo::Instance().SetMainThreadId(GetCurrentThreadId());
        m_spCore = std::make_unique<CHVDBCore>();
        HVDB* pDatabase = GetHVDB();
        pDatabase->SetMergeBuiltInFields(false);
        for (const char16_t* pszName : {u"Filename", u"Artist"}) {
            auto* pField = new CLibraryField(pDatabase);
            pField->m_strName = pField->m_strDisplayName = pszName;
            pDatabase->GetFieldArray()->AddField(pField, MergeNone);
        }
        SetMessageBoxResponder([this](const SMessageBoxRequest&) {
            ++m_nQuestions;
            SMessageBoxAnswer answer;
            answer.m_nResult = IDYES;
            return answer;
        });
        SetLibraryBatchViewUpdater([this](int nParam) { m_aUpdates.push_back(nParam); });
        // m_nCancelAt is read when a window is made, so a test can still set it after SetUp.
        SetLibraryToolProgressMaker(
            [this](HWND, const CWString&) { return std::make_unique<CToolTestProgress>(m_aProgress, m_nCancelAt); });
    }
    void TearDown() override
    {
        // The three hooks capture this fixture and would otherwise outlive it.
        SetLibraryToolProgressMaker(nullptr);
        SetLibraryBatchViewUpdater(nullptr);
        SetMessageBoxResponder(nullptr);
        m_spCore.reset();
        CProcessInfo::Instance().SetMainThreadId(m_nOldMainThread);
        CHalvoraTest::TearDown();
    }

    CMediaInfoArray Files(int nCount)
    {
        CMediaInfoArray files(GetHVDB());
        for (int i = 0; i < nCount; ++i) {
            // Each call adds records to the same library, but the returned list holds only the new
            // ones, so the counts of a later case leave out earlier files.
            CMediaFile* pRecord = GetCurrentFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
            pRecord->SetString(u"Artist", u"Old", false);
            files.Append(pRecord->GetKey());
        }
        return files;
    }

    static SLibraryTool ArtistTool(int nThreshold)
    {
        SLibraryTool tool;
        tool.strTitle = u"Set Artist";
        tool.nConfirmThreshold = nThreshold;
        tool.fnApply = [](CMediaFile* pRecord) { pRecord->SetString(u"Artist", u"New", true); };
        return tool;
    }

    int CountArtist(const CMediaInfoArray& files, const CWString& strArtist)
    {
        int nCount = 0;
        for (int i = 0; i < files.GetCount(); ++i)
            nCount += files.GetFileAt(i)->GetString(u"Artist") == strArtist ? 1 : 0;
        return nCount;
    }

    std::unique_ptr<CHVDBCore> m_spCore;
    DWORD m_nOldMainThread = 0;
    int m_nQuestions = 0;
    // At -1 a run goes through to its last file.
    int m_nCancelAt = -1;
    std::vector<int> m_aUpdates;
    std::vector<std::u16string> m_aProgress;
};

TEST_F(LibraryBatchTest, WithoutAFileListNothingBegins)
{
    CLibraryToolContext context;
    EXPECT_EQ(0, BeginLibraryBatchUpdate(context));
    EXPECT_FALSE(GetCurrentFileMap()->IsChangeGroupOpen());
    EXPECT_FALSE(RunLibraryTool(context, ArtistTool(100)));
}

TEST_F(LibraryBatchTest, TheThresholdDecidesWhetherTheUserIsAskedOnce)
{
    // Twenty files stay under the default threshold and 150 reach it; 500 files with
    // kLibraryToolNeverConfirm still ask nothing.
    const struct {
        int nFiles;
        int nThreshold;
        int nQuestions;
    } kCases[] = {{150, kLibraryToolConfirmThreshold, 1},
                  {500, kLibraryToolNeverConfirm, 0},
                  {20, kLibraryToolConfirmThreshold, 0}};
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.nFiles);
        // The cases share one fixture, so the recorders are emptied for each.
        m_nQuestions = 0;
        m_aUpdates.clear();
        CMediaInfoArray files = Files(test.nFiles);
        CLibraryToolContext context;
        context.pFiles = &files;
        ASSERT_TRUE(RunLibraryTool(context, ArtistTool(test.nThreshold)));
        EXPECT_EQ(test.nQuestions, m_nQuestions);
        EXPECT_EQ(test.nFiles, CountArtist(files, u"New"));
        // One update for the whole run, even with 500 files changed.
        EXPECT_EQ(std::vector<int>{2}, m_aUpdates);
        EXPECT_FALSE(GetCurrentFileMap()->IsChangeGroupOpen());
    }
}

TEST_F(LibraryBatchTest, ACancelAfterThreeFilesKeepsThoseAndEndsTheBatch)
{
    CMediaInfoArray files = Files(10);
    CLibraryToolContext context;
    context.pFiles = &files;
    m_nCancelAt = 3;

    // A cancelled run still returns true, unlike one without a file list.
    ASSERT_TRUE(RunLibraryTool(context, ArtistTool(kLibraryToolConfirmThreshold)));

    // The cancel undoes nothing: the three records already changed keep their new artist.
    EXPECT_EQ(3, CountArtist(files, u"New"));
    EXPECT_EQ(std::u16string(u"Set Artist (3 of 10)..."), m_aProgress.back());
    EXPECT_FALSE(GetCurrentFileMap()->IsChangeGroupOpen());
    EXPECT_EQ(std::vector<int>{2}, m_aUpdates);
}

TEST_F(LibraryBatchTest, AlbumChangesUpdateTheViewsEvenWithoutChangedRecords)
{
    CMediaInfoArray files(GetHVDB());
    CLibraryToolContext context;
    context.pFiles = &files;
    SLibraryTool tool = ArtistTool(kLibraryToolConfirmThreshold);
    // An empty list is still a successful run, but with no record changed no view is updated.
    EXPECT_TRUE(RunLibraryTool(context, tool));
    EXPECT_TRUE(m_aUpdates.empty());

    tool.fnAlbumsChanged = [] { return true; };
    EXPECT_TRUE(RunLibraryTool(context, tool));
    // The parameter is 3 here, where changed records alone gave 2.
    EXPECT_EQ(std::vector<int>{3}, m_aUpdates);
}

} // namespace
