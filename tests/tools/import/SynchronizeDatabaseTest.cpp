// The import control's rules: which imports may run together, and what the user is told.

#include "tools/import/SynchronizeDatabase.h"

#include "system/tools/MessageBox.h"
#include "tools/import/ImportTestSupport.h"

namespace {

// Checks which import runs the control lets exist side by side, and whether a refusal shows a
// message. The fixture puts one song in the media folder and answers message boxes itself, storing
// each text so that a test can count them. Neither test delivers UI notifications after starting a
// job, so a started job is still listed when the next request is judged.
class SynchronizeDatabaseTest : public CImportTest {
protected:
    void SetUp() override
    {
        CImportTest::SetUp();
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrMessages.push_back(CWString(request.m_strText));
            return SMessageBoxAnswer{};
        });
        Write(HomePath() / "media" / "song.mp3", Mp3("Song"));
    }
    void TearDown() override
    {
        // The responder captures this fixture, so it has to go before the fixture does.
        SetMessageBoxResponder({});
        CImportTest::TearDown();
    }

    std::vector<CWString> m_astrMessages;
};

TEST_F(SynchronizeDatabaseTest, AutoImportFromTheMenuIsRefusedOnceWhileAPathImportRuns)
{
    CSynchronizeDatabaseImpl control;
    // Listed until its finish is delivered on the UI thread.
    control.ImportPath(Paths({HomePath() / "media"}), false, false, false);
    // A refusal returns 0 and adds no job; the path import stays the only one listed.
    EXPECT_EQ(0, control.ImportAutoImport(false));
    ASSERT_EQ(1U, m_astrMessages.size());
    EXPECT_TRUE(m_astrMessages[0].StartsWith(u"There is already an import process running.\r\n\r\nPlease wait",
                                             ECase::Sensitive));
    EXPECT_EQ(1, control.GetJobCount());
    EXPECT_FALSE(control.IsJobRunning(kImportKindAutoForeground));
}

TEST_F(SynchronizeDatabaseTest, ABackgroundRunIsRestartedButNeverReplacesAForegroundRun)
{
    CSynchronizeDatabaseImpl control;
    EXPECT_EQ(1, control.ImportAutoImport(true));
    EXPECT_EQ(1, control.ImportAutoImport(true));
    EXPECT_EQ(1, control.GetJobCount()) << "the second background run replaced the first";

    EXPECT_EQ(1, control.ImportAutoImport(false));
    EXPECT_TRUE(control.IsJobRunning(kImportKindAutoForeground));
    EXPECT_FALSE(control.IsJobRunning(kImportKindAutoBackground));
    // The foreground run stays, and this refusal, unlike the menu's, shows no message.
    EXPECT_EQ(0, control.ImportAutoImport(true));
    EXPECT_EQ(1, control.GetJobCount());
    EXPECT_TRUE(m_astrMessages.empty());
}

} // namespace
