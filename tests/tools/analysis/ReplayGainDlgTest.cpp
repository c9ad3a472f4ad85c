// The Analyze Audio dialog with fake workers: how many start, what the progress text says, the
// halt after ten errors in a row, a stop that queues the unfinished files again, and the skip
// check box.

#include "tools/analysis/ReplayGainDlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/Button.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "support/ToneFixtures.h"
#include "system/modules/FieldNames.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "tools/analysis/AnalysisFields.h"
#include "tools/library/LibraryToolTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Drives the Analyze Audio dialog without analysing anything: the workers only report that they
// were made and deleted, and the test decides when each one ends and with what status. MakeTones
// supplies the list, Open stores the thread count and installs the worker maker, and OnAnalyze
// then makes the dialog ask for workers. FinishOldest plays the part of a worker's end, which lets
// the dialog start the next file. The start list, the live count and the worker pointers belong to
// the fixture, which therefore has to outlive the dialog.
class CFakeWorker final : public IAudioAnalyzerWorker {
public:
    // Making a worker counts as starting it: the row is noted in order of creation, and the live
    // count falls again only in the destructor. That is how the tests see that the dialog has
    // deleted a worker.
    CFakeWorker(int nRow, std::vector<int>& anStarted, int& nLive) : m_nRow(nRow), m_nLive(nLive)
    {
        anStarted.push_back(nRow);
        ++m_nLive;
    }
    ~CFakeWorker() override { --m_nLive; }
    int GetRow() const override { return m_nRow; }
    // No end is reported in answer, so a stop must not depend on the worker calling back.
    void RequestStop() override { m_bStopped = true; }

private:
    int m_nRow;
    int& m_nLive;
    bool m_bStopped = false;
};

class ReplayGainDlgTest : public CLibraryToolTest {
protected:
    // n tones, imported, as the dialog's list.
    CMediaInfoArray MakeTones(int nCount)
    {
        fs::create_directories(Music());
        CMediaInfoArray files(m_spCore->GetDatabase());
        std::vector<fs::path> aPaths;
        for (int i = 0; i < nCount; ++i) {
            // Four buffers make a very short tone; the dialog needs imported records here, not
            // sound worth measuring.
            aPaths.push_back(Music() / ("tone " + std::to_string(i) + ".wav"));
            EXPECT_TRUE(MakeToneWav(aPaths.back(), kToneVolumeHalf, 4));
        }
        ImportAndWait(Paths({Music()}));
        // The list follows the order in which the tones were made and not that of the import, so
        // row n is "tone n.wav".
        for (const fs::path& path : aPaths) {
            CMediaFile* pRecord = Find(path);
            // An ASSERT macro cannot be used in a function that returns a value, so a missing
            // record is reported here and then left out of the list.
            EXPECT_NE(pRecord, nullptr) << path;
            if (pRecord)
                files.Append(pRecord->GetKey());
        }
        return files;
    }
    std::unique_ptr<CReplayGainDlg> Open(const CMediaInfoArray& files, int nThreads)
    {
        CSettingsKey key;
        EXPECT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
        // The thread count is stored before the dialog is constructed, so the dialog finds it
        // whenever it reads the setting.
        EXPECT_TRUE(key.WriteInt(kAnalyzeAudioThreadsSetting, nThreads));
        auto spDialog = std::make_unique<CReplayGainDlg>(files);
        // The maker has to be in place before OnAnalyze, or the dialog would not use the fake
        // workers.
        spDialog->SetWorkerMaker([this](IAudioAnalysisListener*, CMediaFile*, int nRow) {
            auto spWorker = std::make_unique<CFakeWorker>(nRow, m_anStarted, m_nLive);
            // Only a plain pointer is kept; the dialog owns the worker. An entry is valid until
            // the dialog deletes that worker.
            m_apWorkers.push_back(spWorker.get());
            return std::unique_ptr<IAudioAnalyzerWorker>(std::move(spWorker));
        });
        EXPECT_TRUE(spDialog->CreateModeless(nullptr));
        return spDialog;
    }
    // The oldest running fake worker finishes with the status.
    void FinishOldest(CReplayGainDlg& dialog, const char16_t* pszStatus)
    {
        ASSERT_FALSE(m_apWorkers.empty());
        IAudioAnalyzerWorker* pWorker = m_apWorkers.front();
        // The entry is removed before the dialog is told, because that call deletes the worker and
        // may start another, which the maker appends to this same vector.
        m_apWorkers.erase(m_apWorkers.begin());
        dialog.AudioAnalyzerThread_Finished(pWorker, pszStatus);
    }
    static std::string Text(const CWString& str) { return str.ToUtf8(); }

    std::vector<int> m_anStarted;
    std::vector<IAudioAnalyzerWorker*> m_apWorkers;
    int m_nLive = 0;
};

TEST_F(ReplayGainDlgTest, FiveFilesOnTwoWorkersStartTwoAndEachEndStartsTheNext)
{
    const CMediaInfoArray files = MakeTones(5);
    auto spDialog = Open(files, 2);
    EXPECT_EQ("5 files queued", Text(spDialog->GetProgressText()));
    spDialog->OnAnalyze();
    EXPECT_TRUE(spDialog->IsRunning());
    // Workers are given rows from the top of the list, and no more of them than the setting
    // allows.
    EXPECT_EQ((std::vector<int>{0, 1}), m_anStarted);
    EXPECT_EQ("0 / 5 completed", Text(spDialog->GetProgressText()));
    for (int n = 1; n <= 5; ++n) {
        FinishOldest(*spDialog, u"Done");
        // After the first end four files remain and two workers run; after the fourth one runs,
        // and after the fifth none. The count is already right when the finish call returns.
        EXPECT_EQ(std::min(2, 5 - n), m_nLive) << n;
    }
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), m_anStarted);
    EXPECT_FALSE(spDialog->IsRunning());
    // The fake stored nothing: every file is queued again for the next run.
    EXPECT_EQ("5 files queued", Text(spDialog->GetProgressText()));
}

TEST_F(ReplayGainDlgTest, TheTenthErrorInARowHaltsTheRunAndADoneBetweenResetsTheStreak)
{
    // Fourteen files are nine errors, one success and four errors: thirteen failures in all, but
    // never ten in a row.
    const CMediaInfoArray files = MakeTones(14);
    auto spDialog = Open(files, 1);
    spDialog->OnAnalyze();
    // Nine errors, a success, then errors until the run halts.
    for (int n = 0; n < 9; ++n)
        FinishOldest(*spDialog, u"Error");
    EXPECT_EQ(9, spDialog->GetErrorStreak());
    FinishOldest(*spDialog, u"Done");
    EXPECT_EQ(0, spDialog->GetErrorStreak());
    EXPECT_TRUE(Boxes(u"Information").empty());
    for (int n = 0; n < 4; ++n)
        FinishOldest(*spDialog, u"Error");
    EXPECT_EQ(14U, m_anStarted.size()) << "the list ran out before ten errors in a row";

    const CMediaInfoArray more = MakeTones(12);
    // The start list belongs to the fixture and would otherwise still hold the fourteen rows of
    // the first run.
    m_anStarted.clear();
    // The first dialog is destroyed before another one is opened on the same settings and
    // counters.
    spDialog.reset();
    spDialog = Open(more, 1);
    spDialog->OnAnalyze();
    for (int n = 0; n < 10; ++n)
        FinishOldest(*spDialog, u"Error");
    // Two of the twelve files are left over, so it was the halt that ended the run and not the end
    // of the list.
    EXPECT_EQ(10U, m_anStarted.size()) << "nothing starts after the tenth error";
    EXPECT_EQ(0, m_nLive);
    EXPECT_FALSE(spDialog->IsRunning());
    const auto aTexts = Boxes(u"Information");
    ASSERT_EQ(1U, aTexts.size());
    EXPECT_EQ(u"The last several files have caused errors.  Processing has been halted.", aTexts.front());
}

TEST_F(ReplayGainDlgTest, StopQueuesTheUnfinishedFilesAgain)
{
    const CMediaInfoArray files = MakeTones(4);
    auto spDialog = Open(files, 2);
    spDialog->OnAnalyze();
    // The first file is analysed for real enough: its gain is stored.
    ASSERT_TRUE(files.GetFileAt(0)->SetNumber(kFieldReplayGain, kAnalysedZeroGain, 4, false));
    // This ends the worker of row 0, so the front of m_apWorkers is now the worker of row 1, the
    // row whose progress is checked next.
    FinishOldest(*spDialog, u"Done");
    spDialog->AudioAnalyzerThread_Progress(m_apWorkers.front(), 40);
    EXPECT_EQ("40%", Text(spDialog->GetStatusText(1)));
    // While a run is under way this command stops it. The pointers left in m_apWorkers are dead
    // afterwards and must not be used.
    spDialog->OnExitOrStop();
    EXPECT_EQ(0, m_nLive) << "the stop deletes every worker";
    EXPECT_FALSE(spDialog->IsRunning());
    EXPECT_EQ("Done", Text(spDialog->GetStatusText(0)));
    // Rows 1 and 2 had a worker and row 3 had none yet; all three return to the queue, and only
    // row 0 with its stored gain stays out.
    for (int nRow = 1; nRow < 4; ++nRow)
        EXPECT_EQ("Queued", Text(spDialog->GetStatusText(nRow))) << nRow;
    EXPECT_EQ("3 files queued", Text(spDialog->GetProgressText()));
}

TEST_F(ReplayGainDlgTest, TheSkipCheckBoxDecidesWhetherAnalysedFilesAreQueued)
{
    const CMediaInfoArray files = MakeTones(3);
    // The gain is stored before the dialog opens, so the first count already leaves this file out:
    // 3 - 1 = 2.
    ASSERT_TRUE(files.GetFileAt(1)->SetNumber(kFieldReplayGain, -3.5, 4, false));
    auto spDialog = Open(files, 2);
    EXPECT_EQ("2 files queued", Text(spDialog->GetProgressText()));
    EXPECT_EQ("Done", Text(spDialog->GetStatusText(1)));
    ::SendMessageW(::GetDlgItem(spDialog->GetSafeHwnd(), kAnalyzeAudioSkipId), BM_SETCHECK, BST_UNCHECKED, 0);
    // BM_SETCHECK changes the box without sending a click notification, so the test passes
    // BN_CLICKED to the dialog itself.
    spDialog->OnCmdMsg(kAnalyzeAudioSkipId, BN_CLICKED);
    EXPECT_EQ("3 files queued", Text(spDialog->GetProgressText()));
    EXPECT_EQ("Queued", Text(spDialog->GetStatusText(1)));
}

} // namespace
