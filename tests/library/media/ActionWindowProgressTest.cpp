/*
 * Checks how a progress holder finishes and closes its page, using a page that writes what it is
 * told to a shared log. The fixture installs a factory returning such pages, so the log outlives
 * the page and can be read once the holder is gone. One test runs Finish on a job thread and waits
 * for the button text to change before looking; the other calls it directly on a page already
 * cancelled.
 */
#include <future>
#include <memory>
#include <mutex>

#include <gtest/gtest.h>

#include "library/media/ActionProgress.h"
#include "system/threads/Thread.h"

namespace {

// What a page was told, kept past the page's own life.
struct SActionWindowPageLog {
    std::mutex mutex;
    CWString strStatus;
    CWString strButton = u"Cancel";
    bool bCancelled = false;
    bool bClosed = false;
    // Set by SetButtonText. A promise takes a value once, so a second button change on the same
    // log would throw.
    std::promise<void> buttonChanged;
};

class CActionWindowLoggedPage final : public CActionProgress {
public:
    explicit CActionWindowLoggedPage(std::shared_ptr<SActionWindowPageLog> spLog) : m_spLog(std::move(spLog)) {}
    void SetStatusText(const CWString& strText) override
    {
        std::lock_guard<std::mutex> lock(m_spLog->mutex);
        m_spLog->strStatus = strText;
    }
    CWString GetStatusText() const override
    {
        std::lock_guard<std::mutex> lock(m_spLog->mutex);
        return m_spLog->strStatus;
    }
    void SetButtonText(const CWString& strText) override
    {
        std::lock_guard<std::mutex> lock(m_spLog->mutex);
        m_spLog->strButton = strText;
        m_spLog->buttonChanged.set_value();
    }
    CWString GetButtonText() const override
    {
        std::lock_guard<std::mutex> lock(m_spLog->mutex);
        return m_spLog->strButton;
    }
    bool IsCancelled() const override
    {
        std::lock_guard<std::mutex> lock(m_spLog->mutex);
        return m_spLog->bCancelled;
    }
    bool IsOpen() const override
    {
        std::lock_guard<std::mutex> lock(m_spLog->mutex);
        return !m_spLog->bClosed;
    }
    void Close() override
    {
        std::lock_guard<std::mutex> lock(m_spLog->mutex);
        m_spLog->bClosed = true;
    }

private:
    std::shared_ptr<SActionWindowPageLog> m_spLog;
};

// A job whose body finishes its page with "Close".
class CActionWindowFinishingJob final : public CThread {
public:
    explicit CActionWindowFinishingJob(CActionWindowProgress& progress) : m_progress(progress) {}
    // Stops the thread while this object is still whole, since Thread() is virtual and uses
    // m_progress.
    ~CActionWindowFinishingJob() override { Stop(); }

protected:
    int Thread() override
    {
        m_progress.Finish(u"Complete", u"Close", *this);
        return 1;
    }

private:
    CActionWindowProgress& m_progress;
};

class ActionWindowProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetActionProgressPageFactory(
            [this](const CWString&) { return std::unique_ptr<CActionProgress>(new CActionWindowLoggedPage(m_spLog)); });
    }
    // The factory captures the fixture, so it is removed before the fixture is destroyed.
    void TearDown() override { SetActionProgressPageFactory({}); }

    std::shared_ptr<SActionWindowPageLog> m_spLog = std::make_shared<SActionWindowPageLog>();
};

TEST_F(ActionWindowProgressTest, ThreadFinishWaitsOnTheButtonUntilTheJobStopsAndThePageClosesWithTheHolder)
{
    {
        CActionWindowProgress progress(u"Building cache...");
        progress.SetText(u"Building cache (1 of 2)");
        EXPECT_EQ(m_spLog->strStatus, u"Building cache (1 of 2)");
        EXPECT_FALSE(progress.IsCancelled());
        // Declared after progress, so it is destroyed first and the thread never outlives the
        // holder it refers to.
        CActionWindowFinishingJob job(progress);
        std::future<void> buttonChanged = m_spLog->buttonChanged.get_future();
        ASSERT_TRUE(job.Start());
        buttonChanged.wait();
        EXPECT_EQ(progress.GetPage()->GetButtonText(), u"Close");
        // Holds only if Finish sets the status before the button, because the wait above ends at
        // the button change.
        EXPECT_EQ(progress.GetPage()->GetStatusText(), u"Complete");
        // Nobody presses the button: only the stop ends the wait.
        EXPECT_TRUE(job.Stop());
        // The end of the job leaves the page open; leaving this block destroys the holder, and
        // that closes it.
        EXPECT_FALSE(m_spLog->bClosed);
    }
    EXPECT_TRUE(m_spLog->bClosed);
}

TEST_F(ActionWindowProgressTest, AFinishAfterACancelShowsTheTextAndKeepsTheButton)
{
    CActionWindowProgress progress(u"Building cache...");
    m_spLog->bCancelled = true;
    EXPECT_TRUE(progress.IsCancelled());
    CActionWindowFinishingJob job(progress);
    // The job was never started. Finish runs on the test's own thread and must return at once
    // here, as no stop or button press would end a wait.
    progress.Finish(u"Complete", u"Close", job);
    EXPECT_EQ(m_spLog->strStatus, u"Complete");
    EXPECT_EQ(m_spLog->strButton, u"Cancel");

    // A page the user closed counts as cancelled.
    m_spLog->bCancelled = false;
    progress.GetPage()->Close();
    EXPECT_TRUE(progress.IsCancelled());
}

} // namespace
