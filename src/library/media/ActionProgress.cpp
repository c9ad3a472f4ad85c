/*
 * Gives background jobs a progress page and keeps it for as long as its holder lives. Opening a
 * page asks the installed factory first and falls back to a headless page that only stores its
 * texts and closed state. The holder passes the job's texts to the page and treats a closed page
 * as a cancelled one. The factory is shared by the whole process and guarded by its own mutex,
 * while each headless page has a separate one.
 */
#include "library/media/ActionProgress.h"

#include <mutex>

#include "system/threads/Thread.h"

namespace {

// Records what the page was told; tests cancel or close it through their own factory.
class CHeadlessProgressPage final : public CActionProgress {
public:
    void SetStatusText(const CWString& strText) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_strStatus = strText;
    }
    CWString GetStatusText() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_strStatus;
    }
    void SetButtonText(const CWString& strText) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_strButton = strText;
    }
    CWString GetButtonText() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_strButton;
    }
    bool IsCancelled() const override { return false; }
    // Nobody can press a headless page's button: once it offers "Close", the page is done.
    bool IsOpen() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return !m_bClosed && m_strButton != u"Close";
    }
    void Close() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bClosed = true;
    }

private:
    mutable std::mutex m_mutex;
    CWString m_strStatus;
    CWString m_strButton = u"Cancel";
    bool m_bClosed = false;
};

std::mutex g_mutexFactory;
ActionProgressPageFactory g_fnFactory;

} // namespace

std::unique_ptr<CActionProgress> OpenActionProgressPage(const CWString& strTitle)
{
    // The factory is copied under the lock and called outside it, so a factory that itself opens a
    // page or installs another factory does not deadlock.
    ActionProgressPageFactory fnFactory;
    {
        std::lock_guard<std::mutex> lock(g_mutexFactory);
        fnFactory = g_fnFactory;
    }
    // A factory may return null; the headless page then steps in, which lets the holder use its
    // page without a null check.
    if (fnFactory)
        if (std::unique_ptr<CActionProgress> spPage = fnFactory(strTitle))
            return spPage;
    return std::make_unique<CHeadlessProgressPage>();
}

void SetActionProgressPageFactory(ActionProgressPageFactory fnFactory)
{
    std::lock_guard<std::mutex> lock(g_mutexFactory);
    g_fnFactory = std::move(fnFactory);
}

CActionWindowProgress::CActionWindowProgress(const CWString& strTitle) : m_spPage(OpenActionProgressPage(strTitle))
{
}

CActionWindowProgress::~CActionWindowProgress()
{
    if (m_spPage->IsOpen())
        m_spPage->Close();
}

void CActionWindowProgress::SetText(const CWString& strText)
{
    m_spPage->SetStatusText(strText);
}

bool CActionWindowProgress::IsCancelled() const
{
    return !m_spPage->IsOpen() || m_spPage->IsCancelled();
}

void CActionWindowProgress::Finish(const CWString& strText, const CWString& strButton, CThread& job)
{
    SetText(strText);
    if (IsCancelled())
        return;
    m_spPage->SetButtonText(strButton);
    // A headless page given "Close" counts as closed at once, so the loop is not entered. With
    // another button text it stays open, and only a stop request ends the wait.
    while (!IsCancelled() && !job.IsStopRequested())
        (void)job.WaitForWakeOrExit(c_nWaitStepMs);
}
